// Entry point of every test program: a fixed time zone, the repository root for
// fixtures, and the leak checker told about libraries that keep caches to the end.
#include <gtest/gtest.h>

#include <cstdlib>

// Visible: the sanitizer runtime looks it up in the program.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    // Fontconfig keeps its cached patterns behind encoded offsets that the leak
    // checker cannot follow; the caches live until the process ends.
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    setenv("TZ", "UTC", 1);
    setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
