/*
 * Checks the module loader, which offers Windows-style LoadLibrary, GetProcAddress and FreeLibrary
 * over shared libraries, and its header check ElfImageWhole. A sample plugin is loaded both by its
 * Linux path and by the Windows path that UnmapPath gives for it. Loads are counted, so each
 * LoadLibrary must be matched by a FreeLibrary. Bad paths and files cut short must fail with a set
 * last error before anything is mapped. The last test checks that the plugin folder comes from an
 * environment setting when one is set, and otherwise from the executable's folder, in Windows
 * form.
 */
#include "ModuleLoader.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PathMap.h"
#include "TestFolder.h"

namespace {

// Both path spellings in the first test and the cut copies in the third start from this Linux
// path.
const char* SamplePath() { return PLUGIN_SAMPLE; }

TEST(ModuleLoader, LoadsByFullPathAndFindsOwnExports)
{
    const CString winPath = UnmapPath(SamplePath());
    // The same checks run for both spellings, so both must reach the one loaded module and its
    // exports.
    for (const char* path : {SamplePath(), winPath.c_str()}) {
        SCOPED_TRACE(path);
        HMODULE module = LoadLibrary(path);
        ASSERT_NE(module, nullptr);
        auto answer = GetProcAddressAs<int (*)()>(module, "PluginSampleAnswer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        // What the library links is not its export.
        EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr);
        // A symbol the library only links against is not found and sets the not-found error, so
        // lookups are confined to the module's own exports.
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
        // Counted loads: one more load, two frees.
        HMODULE again = LoadLibrary(path);
        EXPECT_EQ(again, module);
        EXPECT_TRUE(FreeLibrary(again));
        // After one of two frees the module is still loaded, so a lookup through the first handle
        // keeps working.
        EXPECT_NE(GetProcAddress(module, "PluginSampleAnswer"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    // Freeing a null handle fails rather than crashing.
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleLoader, RefusesWhatIsNotAFullPathToALibrary)
{
    TestFolder folder;
    folder.Put("text.so", "not a library");
    folder.MakeFolder("dir.so");
    // Only the file name is kept, for the bare and relative cases; these are refused as bad
    // parameters because no search path is used.
    const std::string name = LinuxNameOf(SamplePath());
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {"", ERROR_INVALID_PARAMETER},
        {name, ERROR_INVALID_PARAMETER},                 // bare name: no search path
        {"sub\\" + name, ERROR_INVALID_PARAMETER},       // relative
        {folder.Linux() + "/missing.so", ERROR_MOD_NOT_FOUND},
        {folder.Linux() + "/dir.so", ERROR_MOD_NOT_FOUND},
        {folder.Linux() + "/text.so", ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing the error first shows that each failed load sets its own code.
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

// A library cut short is refused before it is mapped: touching the part
// that is missing would kill the process.
TEST(ModuleLoader, RefusesALibraryCutShort)
{
    std::ifstream in(SamplePath(), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 8192u);
    TestFolder folder;
    // The lengths run from inside the ELF header to half the file, and each cut copy must be
    // refused with a bad-format error instead of being mapped.
    for (const size_t length : {size_t(40), size_t(100), size_t(5000), whole.size() / 2}) {
        SCOPED_TRACE(length);
        const std::string path = folder.Linux() + "/cut" + std::to_string(length) + ".so";
        std::ofstream(path, std::ios::binary) << whole.substr(0, length);
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    }
    const std::string path = folder.Linux() + "/whole.so";
    std::ofstream(path, std::ios::binary) << whole;
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

// The header checks themselves, on a made 64-bit header with one loadable segment.
TEST(ModuleLoader, ElfImageWholeChecksTheHeadersAndSegments)
{
    struct Image {
        Elf64_Ehdr header{};
        Elf64_Phdr segment{};
    };
    // Builds a valid little-endian 64-bit header, followed at once by one loadable segment of 1000
    // file bytes at offset 0, and lets each case change one field.
    const auto make = [](auto change) {
        Image image;
        std::memcpy(image.header.e_ident, ELFMAG, SELFMAG);
        image.header.e_ident[EI_CLASS] = ELFCLASS64;
        image.header.e_ident[EI_DATA] = ELFDATA2LSB;
        image.header.e_phoff = sizeof(Elf64_Ehdr);
        image.header.e_phentsize = sizeof(Elf64_Phdr);
        image.header.e_phnum = 1;
        image.segment.p_type = PT_LOAD;
        image.segment.p_offset = 0;
        image.segment.p_filesz = 1000;
        change(image);
        return image;
    };
    // head is how many image bytes the checker may read, and file is the file's size. In the base
    // image a segment ending at byte 1000 fits a 1000-byte file but not a 999-byte one. An offset
    // near the top overflows when added to the size. A segment that is not loaded is ignored even
    // at 1 GiB. Images that are not 64-bit or not ELF pass, so the system loader decides on them.
    struct Case {
        const char* what;
        Image image;
        size_t head;              // bytes of the image given
        unsigned long long file;  // the file's size
        bool whole;
    } cases[] = {
        {"whole", make([](Image&) {}), sizeof(Image), 1000, true},
        {"segment past the end", make([](Image&) {}), sizeof(Image), 999, false},
        {"segment offset past the end", make([](Image& i) { i.segment.p_offset = 5000; }), sizeof(Image), 1000, false},
        {"offset and size overflow", make([](Image& i) { i.segment.p_offset = ~0ull - 10; }), sizeof(Image), 1000, false},
        {"a segment not loaded", make([](Image& i) { i.segment.p_type = PT_NOTE; i.segment.p_filesz = 1u << 30; }),
         sizeof(Image), 1000, true},
        {"program headers past the head", make([](Image&) {}), sizeof(Image) - 1, 1000, false},
        {"program headers far off", make([](Image& i) { i.header.e_phoff = ~0ull; }), sizeof(Image), 1000, false},
        {"odd program header size", make([](Image& i) { i.header.e_phentsize = 32; }), sizeof(Image), 1000, false},
        {"header cut short", make([](Image&) {}), sizeof(Elf64_Ehdr) - 1, 1000, false},
        {"32-bit: left to the loader", make([](Image& i) { i.header.e_ident[EI_CLASS] = ELFCLASS32; }), 20, 20, true},
        {"not ELF: left to the loader", make([](Image& i) { i.header.e_ident[1] = 'X'; }), 20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ElfImageWhole(reinterpret_cast<const unsigned char*>(&c.image), c.head, c.file), c.whole);
    }
}

TEST(ModuleLoader, PluginFolderFromSettingElseProgramFolder)
{
    // The current setting is saved here and put back at the end, so later tests see it as it was.
    const char* old = std::getenv("VELMORA_PLUGIN_DIR");
    const std::string saved = old ? old : "";
    TestFolder folder;
    setenv("VELMORA_PLUGIN_DIR", folder.Linux().c_str(), 1);
    // The folder comes back in Windows form, and a plugin's path is that folder followed by the
    // name and ".so".
    EXPECT_EQ(std::string(GetPluginFolder().c_str()), std::string(folder.WinFolder().c_str()));
    EXPECT_EQ(std::string(GetPluginPath("VerbsItalian").c_str()),
              std::string(folder.WinFolder().c_str()) + "VerbsItalian.so");
    unsetenv("VELMORA_PLUGIN_DIR");
    const CString folderOfProgram = GetPluginFolder();
    ASSERT_FALSE(folderOfProgram.IsEmpty());
    EXPECT_EQ(folderOfProgram[folderOfProgram.GetLength() - 1], '\\');
    // Without the setting, the folder maps back to the running executable's folder, read through
    // /proc/self/exe.
    EXPECT_TRUE(std::filesystem::equivalent(MapPath(folderOfProgram.c_str()),
                                            std::filesystem::read_symlink("/proc/self/exe").parent_path()));
    if (old) setenv("VELMORA_PLUGIN_DIR", saved.c_str(), 1);
}

}  // namespace
