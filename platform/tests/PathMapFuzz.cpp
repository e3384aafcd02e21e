// Arbitrary path text through the path layer: mapping, unmapping, case-blind
// look-ups and searches, inside a private folder that is the only drive.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "PathMap.h"

namespace {

// The private temporary root, set once by Setup; Inside checks mapped paths against it.
std::string g_root;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// True for the root itself or anything below it. The '/' check keeps a sibling whose name merely
// starts with the root's text from passing as inside.
bool Inside(const std::string& path)
{
    return path.compare(0, g_root.size(), g_root) == 0 && (path.size() == g_root.size() || path[g_root.size()] == '/');
}

// Builds a small tree with mixed case, a non-ASCII name and a dotted name. It then clears the
// drive setting and every drive, maps only C to the root, and makes the root the current folder so
// relative paths land inside too.
void Setup()
{
    char pattern[] = "/tmp/velmora-pathfuzz-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr, "mkdtemp");
    g_root = pattern;
    for (const char* d : {"/Diag", "/Diag/Sub", "/EXERCICE", "/caf\xc3\xa9"}) ::mkdir((g_root + d).c_str(), 0700);
    for (const char* f : {"/Diag/AI1.dgn", "/EXERCICE/exercice.ini", "/caf\xc3\xa9/Le\xc3\xa7on.txt", "/x.y.z"}) {
        if (FILE* out = std::fopen((g_root + f).c_str(), "w")) std::fclose(out);
    }
    ::unsetenv("VELMORA_DRIVES");
    ResetDriveMap();
    for (char d = 'A'; d <= 'Z'; ++d) RemoveDriveMapping(d);
    SetDriveMapping('C', g_root, DRIVE_FIXED);
    Check(::chdir(g_root.c_str()) == 0, "chdir");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer runs Setup for the first input only.
    static const bool ready = (Setup(), true);
    (void)ready;
    // Inputs over 4096 bytes are ignored.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* path = text.c_str();  // up to the first zero byte, as the system passes it

    bool refused = false;
    const std::string mapped = MapPath(path, &refused);
    // For every input, mapping must report refusal exactly when it returns empty text.
    Check(refused == mapped.empty(), "refused exactly when empty");
    if (!refused && !mapped.empty() && mapped[0] == '/') {
        Check(Inside(mapped), "an absolute path stays on its drive");
        Check(!UnmapPath(mapped).IsEmpty(), "a mapped path unmaps");
    }
    (void)UnmapPath(text.substr(0, text.find('\0')));

    std::u16string wide;
    // Each pair of bytes forms one little-endian UTF-16 unit, and an odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2) wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    bool refusedW = false;
    const std::string mappedW = MapPathW(wide.c_str(), &refusedW);
    Check(refusedW == mappedW.empty(), "wide: refused exactly when empty");
    if (!refusedW && mappedW[0] == '/') Check(Inside(mappedW), "wide: an absolute path stays on its drive");

    // Read-only calls by path.
    (void)GetFileAttributes(path);
    FileInfo info;
    (void)GetFileStatus(path, info);
    std::vector<FileInfo> found;
    if (FindFiles(path, found)) Check(!found.empty(), "a search that succeeds finds something");

    // Text before the first '|' is the pattern and the rest is the name, and both are case-folded
    // before matching.
    const size_t half = text.find('|');
    if (half != std::string::npos) {
        const std::u32string pattern = FoldName(text.substr(0, half));
        const std::u32string name = FoldName(text.substr(half + 1));
        (void)WildcardMatch(pattern, name);
        Check(WildcardMatch(U"*", name), "'*' matches every name");
        if (name.find_first_of(U"*?") == std::u32string::npos) Check(WildcardMatch(name, name), "a plain name matches itself");
    }
    return 0;
}
