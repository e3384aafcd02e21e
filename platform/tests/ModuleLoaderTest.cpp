#include "ModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PathMap.h"
#include "TestFolder.h"

namespace {

const char* SamplePath() { return PLUGIN_SAMPLE; }

TEST(ModuleLoader, LoadsByFullPathAndFindsOwnExports)
{
    const CString winPath = UnmapPath(SamplePath());
    for (const char* path : {SamplePath(), winPath.c_str()}) {
        SCOPED_TRACE(path);
        HMODULE module = LoadLibrary(path);
        ASSERT_NE(module, nullptr);
        auto answer = GetProcAddressAs<int (*)()>(module, "PluginSampleAnswer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        // What the library links is not its export.
        EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
        // Counted loads: one more load, two frees.
        HMODULE again = LoadLibrary(path);
        EXPECT_EQ(again, module);
        EXPECT_TRUE(FreeLibrary(again));
        EXPECT_NE(GetProcAddress(module, "PluginSampleAnswer"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleLoader, RefusesWhatIsNotAFullPathToALibrary)
{
    TestFolder folder;
    folder.Put("text.so", "not a library");
    folder.MakeFolder("dir.so");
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
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(c.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

TEST(ModuleLoader, PluginFolderFromSettingElseProgramFolder)
{
    const char* old = std::getenv("VELMORA_PLUGIN_DIR");
    const std::string saved = old ? old : "";
    TestFolder folder;
    setenv("VELMORA_PLUGIN_DIR", folder.Linux().c_str(), 1);
    EXPECT_EQ(std::string(GetPluginFolder().c_str()), std::string(folder.WinFolder().c_str()));
    EXPECT_EQ(std::string(GetPluginPath("VerbsItalian").c_str()),
              std::string(folder.WinFolder().c_str()) + "VerbsItalian.so");
    unsetenv("VELMORA_PLUGIN_DIR");
    const CString folderOfProgram = GetPluginFolder();
    ASSERT_FALSE(folderOfProgram.IsEmpty());
    EXPECT_EQ(folderOfProgram[folderOfProgram.GetLength() - 1], '\\');
    EXPECT_TRUE(std::filesystem::equivalent(MapPath(folderOfProgram.c_str()),
                                            std::filesystem::read_symlink("/proc/self/exe").parent_path()));
    if (old) setenv("VELMORA_PLUGIN_DIR", saved.c_str(), 1);
}

}  // namespace
