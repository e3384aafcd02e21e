// The engine binding: where each version's files are, loading by full path
// with every operation bound, and the registry swap of the older versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AsrBinding.h"
#include "FolderLock.h"
#include "RecoTestSupport.h"

namespace {

// The scripted engine copied to rel inside the test folder.
void PutEngine(const TestFolder& f, const std::string& rel, const char* built)
{
    // The parent folders are made first because std::filesystem::copy_file does not create them;
    // each case uses a fresh sandbox, so the target file does not exist yet.
    const std::filesystem::path target = f.Linux(rel);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(built, target);
}

std::string Value(HKEY root, const char* key, const char* name)
{
    CRegistry reg(root, KEY_READ);
    CString text;
    if (!reg.Open(root, key, KEY_READ) || !reg.QueryString(name, text)) return "<none>";
    return text.str();
}

}  // namespace

TEST(AsrBinding, PathsOfEachVersion)
{
    RecoSandbox sandbox;
    // The folder ends in a backslash, and the expected paths show each function appending its
    // parts directly after it.
    const CString e = "C:\\Engine\\";
    const struct {
        int version;
        const char *dll, *ini, *key;
    } cases[] = {
        {1602, "C:\\Engine\\Asr1602\\asr3234.so", "C:\\Engine\\Asr1602\\LhAsrBin\\asrapi.ini", ""},
        {1600, "C:\\Engine\\asr32313.so", "C:\\Engine\\Asr1600\\asrapi.ini", "SOFTWARE\\L&H\\ASR\\V3.1.3"},
        {1500, "C:\\Engine\\asrapi.so", "C:\\Engine\\asrapi.ini", "SOFTWARE\\L&H\\ASR\\V3.1.1"},
        {1601, "", "", ""},
    };
    // Version 1601 is not a known version, so all three answers are empty; 1602 has files but no
    // registry key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(GetAsrDllPath(e, c.version).str(), c.dll);
        EXPECT_EQ(GetAsrIniPath(e, c.version).str(), c.ini);
        EXPECT_EQ(GetAsrRegistryKey(c.version).str(), c.key);
    }
    // Version 1500 takes its own folder's settings file when there is one.
    sandbox.Folder().MakeFolder("Asr1500");
    // The file is empty, so only its presence in the Asr1500 subfolder moves the answer away from
    // the table's C:\Engine\asrapi.ini.
    sandbox.Folder().Put("Asr1500/asrapi.ini", "");
    const CString folder = sandbox.Folder().WinFolder();
    EXPECT_EQ(GetAsrIniPath(folder, 1500), folder + "Asr1500\\asrapi.ini");
}

TEST(AsrBinding, LoadAndUnload)
{
    enum Setup { complete, none, lacking };
    const struct {
        const char* name;
        Setup setup;
        BOOL loaded;
    } cases[] = {
        {"the engine library", complete, TRUE},
        {"no library", none, FALSE},
        {"a library without asrDbClose", lacking, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        if (c.setup == complete) PutEngine(f, "engine/Asr1602/asr3234.so", SCRIPTED_ENGINE);
        if (c.setup == lacking) PutEngine(f, "engine/Asr1602/asr3234.so", SCRIPTED_ENGINE_LACKING);
        // Same shape as the folder above: the Windows path of "engine" with a trailing backslash,
        // under which PutEngine placed Asr1602\asr3234.so, the 1602 library path.
        const CString folder = f.Win("engine").str().c_str() + CString("\\");
        // ASSERT stops the case outright, since an engine left loaded would make every later
        // expectation in it meaningless.
        ASSERT_FALSE(IsAsrEngineLoaded());
        // Nothing loaded: a call answers 0 without calling.
        EXPECT_EQ(AsrCall(&AsrApi::asrDbOpen, "Velnet"), 0u);
        EXPECT_EQ(LoadAsrEngine(folder, kAsrVersion), c.loaded);
        EXPECT_EQ(IsAsrEngineLoaded(), c.loaded != FALSE);
        if (c.loaded) {
            // The call reaches the scripted library and its answer comes back unchanged; that same
            // value is then handed to asrDbClose.
            EXPECT_EQ(AsrCall(&AsrApi::asrDbOpen, "Velnet"), 1001u);
            EXPECT_EQ(AsrCall(&AsrApi::asrDbClose, 1001u), 0u);
            EXPECT_EQ(LoadAsrEngine(folder, kAsrVersion), FALSE) << "loaded already";
        }
        // Unloading answers TRUE even after a failed load, and again when nothing is loaded.
        EXPECT_EQ(UnloadAsrEngine(kAsrVersion), TRUE);
        EXPECT_FALSE(IsAsrEngineLoaded());
        EXPECT_EQ(AsrCall(&AsrApi::asrDbOpen, "Velnet"), 0u);
        EXPECT_EQ(UnloadAsrEngine(kAsrVersion), TRUE) << "nothing to unload";
        // Version 1602 has no registry key to touch.
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\L&H\\ASR\\V3.1.3", "directory"), "<none>");
    }
}

// The older versions point their key's "directory" at their settings folder
// while loaded; a load that fails leaves the key as it was.
TEST(AsrBinding, RegistrySwapOfTheOlderVersions)
{
    const char* key = "SOFTWARE\\L&H\\ASR\\V3.1.3";
    const struct {
        const char* name;
        bool library;
        const char* directory;  // before; null: no value
        const char* backup;
    } cases[] = {
        {"loaded", true, "D:\\Old\\", nullptr},
        {"loaded, a backup kept already", true, "D:\\Old\\", "E:\\Kept\\"},
        {"loaded, no directory before", true, nullptr, nullptr},
        {"no library", false, "D:\\Old\\", nullptr},
        {"no library, a backup kept already", false, "D:\\Old\\", "E:\\Kept\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        {
            // The block ends reg's life before the load, so the binding works on the values
            // written here.
            CRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
            ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "", KEY_ALL_ACCESS));
            ASSERT_TRUE(reg.CreateSubKey(key));
            if (c.directory) {
                ASSERT_TRUE(reg.SetString("directory", c.directory));
            }
            if (c.backup) {
                ASSERT_TRUE(reg.SetString("directory.backup", c.backup));
            }
        }
        // The 1600 library sits directly in the engine folder, matching the table's
        // C:\Engine\asr32313.so.
        if (c.library) PutEngine(f, "engine/asr32313.so", SCRIPTED_ENGINE);
        const CString folder = f.Win("engine").str().c_str() + CString("\\");
        const std::string none = "<none>";
        const std::string before = c.directory ? c.directory : none;
        // An existing backup wins over the current directory. For example, with "D:\Old\" and
        // backup "E:\Kept\", the load keeps "E:\Kept\" as the backup, and unloading restores it as
        // the directory.
        const std::string kept = c.backup ? c.backup : before;
        EXPECT_EQ(LoadAsrEngine(folder, 1600), c.library ? TRUE : FALSE);
        // A failed load must leave both values exactly as they were, including a backup that was
        // already there.
        if (!c.library) {
            EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory"), before);
            EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory.backup"), c.backup ? c.backup : none);
            continue;
        }
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory"), (folder + "Asr1600\\").str());
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory.backup"), kept);
        EXPECT_EQ(UnloadAsrEngine(1600), TRUE);
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory"), kept == none ? folder.str() + "Asr1600\\" : kept);
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "directory.backup"), none);
    }
}

// A lock file of the engine settings left behind is removed unless another
// holder has it; none, or a folder not made yet, is nothing to do.
TEST(AsrBinding, RemoveLeftSettingsLock)
{
    enum Setup { noFolder, noLock, leftLock, heldLock };
    const struct {
        const char* name;
        Setup setup;
        bool lockAfter;
    } cases[] = {
        {"no folder", noFolder, false},
        {"no lock", noLock, false},
        {"left lock", leftLock, false},
        {"held by another", heldLock, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        // The test relies on this file being the one AsrSettingsLockPath(AsrUserSettingsPath())
        // names inside the sandbox.
        const std::filesystem::path lock = sandbox.Folder().Linux("windows/Asr1602/.asrapi.lock");
        if (c.setup != noFolder) sandbox.Folder().MakeFolder("windows/Asr1602");
        if (c.setup == leftLock) sandbox.Folder().Put("windows/Asr1602/.asrapi.lock", "");
        // Declared outside the if so that the shared lock stays held through the removal below and
        // ends only with the iteration.
        FolderLock other;
        if (c.setup == heldLock) {
            ASSERT_TRUE(other.Lock(AsrSettingsLockPath(AsrUserSettingsPath()), FolderLock::shared));
        }
        // An empty answer means no error in every case, including a lock another holder keeps.
        EXPECT_EQ(RemoveLeftAsrSettingsLock(), "");
        EXPECT_EQ(std::filesystem::exists(lock), c.lockAfter);
        // Preset to -1 so the check proves UnreadableAsrSettingsFolder wrote 0 itself.
        int err = -1;
        EXPECT_EQ(UnreadableAsrSettingsFolder(err), "");
        EXPECT_EQ(err, 0);
    }
}
