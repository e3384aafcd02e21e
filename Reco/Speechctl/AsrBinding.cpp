/*
 * Loads the speech engine library for one version, binds its operations by name into one table,
 * and publishes that table through an atomic pointer. Readers through GetAsrApi and
 * IsAsrEngineLoaded take no lock, while loads and unloads serialise on g_lock. For a version with
 * a registry key, the key's "directory" is pointed at the settings file's folder before the
 * library loads, put back exactly if the load fails, and restored from "directory.backup" after an
 * unload. Two further functions report a settings folder that cannot be listed and remove a
 * settings lock file left behind.
 */
#include "AsrBinding.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "CRegistry.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "FileAndSystemUtilities.h"
#include "ModuleLoader.h"
#include "PathMap.h"
#include "SystemFolders.h"
#include "Win32Error.h"

namespace {

std::mutex g_lock;
HMODULE g_module = nullptr;  // guarded by g_lock
AsrApi g_api;                // filled under g_lock before it is published
// Points at g_api only while a module is loaded. The default sequentially consistent store made
// after g_api is filled lets a thread that loads the pointer see the whole table.
std::atomic<const AsrApi*> g_published{nullptr};

// Looks each operation up by its exported name (the ordinal is unused) and keeps going after a
// miss. It answers false if any operation was missing.
bool Bind(HMODULE module, AsrApi& api)
{
    bool complete = true;
#define ASR_BIND(ordinal, name, parameters)                                          \
    api.name = reinterpret_cast<name##_t>(GetProcAddress(module, #name));            \
    if (!api.name) complete = false;
    ASR_OPERATIONS(ASR_BIND)
#undef ASR_BIND
    return complete;
}

// The two values of a version's key as they were before a load.
struct EngineDirectory {
    bool open = false;
    bool hadDirectory = false, hadBackup = false;
    CString directory, backup;
};

// "directory" of the version's key pointed at folder, the old value kept
// in "directory.backup" unless one is kept already. Returns what was there.
EngineDirectory SwapEngineDirectory(int version, const CString& folder)
{
    EngineDirectory before;
    const CString key = GetAsrRegistryKey(version);
    if (key.IsEmpty()) return before;
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!registry.Open(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS)) return before;
    before.open = true;
    before.hadBackup = registry.QueryString("directory.backup", before.backup);
    before.hadDirectory = registry.QueryString("directory", before.directory);
    // The backup is written only when none with a value exists, so a second load before an unload
    // keeps the first original. E.g. directory A with no backup becomes backup A with directory
    // folder; a reload then leaves backup A alone.
    if ((!before.hadBackup || before.backup.IsEmpty()) && before.hadDirectory && !before.directory.IsEmpty())
        (void)registry.SetString("directory.backup", before.directory);
    (void)registry.SetString("directory", folder);
    return before;
}

// A load that failed leaves the key as it found it.
void RevertEngineDirectory(int version, const EngineDirectory& before)
{
    // open is false when the version has no key or the key did not open; then nothing was swapped.
    // Values that did not exist before are deleted rather than emptied.
    if (!before.open) return;
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!registry.Open(HKEY_LOCAL_MACHINE, GetAsrRegistryKey(version), KEY_ALL_ACCESS)) return;
    if (before.hadDirectory) (void)registry.SetString("directory", before.directory);
    else (void)registry.DeleteValue("directory");
    if (before.hadBackup) (void)registry.SetString("directory.backup", before.backup);
    else (void)registry.DeleteValue("directory.backup");
}

void RestoreEngineDirectory(int version)
{
    const CString key = GetAsrRegistryKey(version);
    if (key.IsEmpty()) return;
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!registry.Open(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS)) return;
    CString backup;
    if (!registry.QueryString("directory.backup", backup)) return;
    // The backup is removed only once its value is back in "directory", so a failed write keeps it
    // for a later unload. With no backup, "directory" stays as it is.
    if (registry.SetString("directory", backup)) (void)registry.DeleteValue("directory.backup");
}

}  // namespace

CString GetAsrDllPath(const CString& folder, int version)
{
    switch (version) {
    case 1602: return folder + "Asr1602\\asr3234.so";
    case 1600: return folder + "asr32313.so";
    case 1500: return folder + "asrapi.so";
    default: return CString();
    }
}

CString GetAsrIniPath(const CString& folder, int version)
{
    switch (version) {
    case 1602: return folder + "Asr1602\\LhAsrBin\\asrapi.ini";
    case 1600: return folder + "Asr1600\\asrapi.ini";
    case 1500: {
        const CString ini = folder + "Asr1500\\asrapi.ini";
        // Version 1500 prefers the file in its own subfolder and falls back to the one at the top
        // of the engine folder.
        return FileExists(ini) ? ini : folder + "asrapi.ini";
    }
    default: return CString();
    }
}

CString GetAsrRegistryKey(int version)
{
    switch (version) {
    case 1600: return "SOFTWARE\\L&H\\ASR\\V3.1.3";
    case 1500: return "SOFTWARE\\L&H\\ASR\\V3.1.1";
    default: return CString();
    }
}

void KillStaleAsrWindow() {}

BOOL LoadAsrEngine(const CString& folder, int version)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // A second load, of any version, fails until the first is unloaded.
    if (g_module) return FALSE;
    const CString path = GetAsrDllPath(folder, version);
    if (path.IsEmpty()) return FALSE;
    // The key is swapped before LoadLibrary, and every failure below reverts it, so a failed load
    // leaves the key as found. For 1602 the key is empty and nothing is touched.
    const EngineDirectory before = SwapEngineDirectory(version, GetFileDir(GetAsrIniPath(folder, version)));
    HMODULE module = LoadLibrary(path);
    if (!module) {
        RevertEngineDirectory(version, before);
        return FALSE;
    }
    AsrApi api;
    if (!Bind(module, api)) {
        (void)FreeLibrary(module);
        RevertEngineDirectory(version, before);
        return FALSE;
    }
    g_module = module;
    g_api = api;
    g_published = &g_api;
    return TRUE;
}

BOOL UnloadAsrEngine(int version)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_module) return TRUE;
    if (version == 1500) KillStaleAsrWindow();
    // Unpublished before freeing, so AsrCall answers 0 from now on instead of calling into the
    // library.
    g_published = nullptr;
    bool freed = false;
    // Up to ten attempts are made, sleeping 20, 30, … 110 ms after each, even after a successful
    // free. Ten failures sleep 650 ms in all; then the table is published again and the module
    // stays loaded.
    for (int attempt = 0; attempt < 10 && !freed; ++attempt) {
        freed = FreeLibrary(g_module) != FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * attempt));
    }
    if (!freed) {
        g_published = &g_api;
        return FALSE;
    }
    g_module = nullptr;
    g_api = AsrApi();
    RestoreEngineDirectory(version);
    return TRUE;
}

bool IsAsrEngineLoaded() { return g_published.load() != nullptr; }

const AsrApi* GetAsrApi() { return g_published.load(); }

std::string UnreadableAsrSettingsFolder(int& err)
{
    err = 0;
    const CString windows = GetWindowsFolder();
    if (windows.IsEmpty()) return {};
    const std::string top = MapPath(windows.c_str());
    // The Windows folder is checked before its Asr1602 subfolder. If the top folder is missing,
    // the function returns at once.
    for (const std::string& folder : {top, top + "/Asr1602"}) {
        DIR* dir = ::opendir(folder.c_str());
        // A missing folder holds nothing yet.
        if (!dir && (errno == ENOENT || errno == ENOTDIR)) return {};
        if (dir) {
            // readdir answers null both at the end and on an error, so errno is zeroed first; a
            // nonzero value afterwards means the listing failed.
            errno = 0;
            while (::readdir(dir)) {
            }
            err = errno;
            ::closedir(dir);
        } else {
            err = errno;
        }
        if (err) return folder;
    }
    return {};
}

std::string RemoveLeftAsrSettingsLock()
{
    const CString settings = AsrUserSettingsPath();
    if (settings.IsEmpty()) return {};
    int err = 0;
    if (const std::string folder = UnreadableAsrSettingsFolder(err); !folder.empty())
        return folder + ": cannot read the folder of the speech engine's settings to remove a lock file left there: " +
               DescribeSystemError(Win32ErrorFromErrno(err, folder));
    // The lock file as the control makes it, without a search of its folder.
    const CString lockPath = AsrSettingsLockPath(settings);
    // The Linux path of the lock file, which sits beside the settings file in Asr1602 under the
    // name that AsrSettingsLockPath gives it.
    const std::string linuxLock =
        MapPath(GetWindowsFolder().c_str()) + "/Asr1602/" + GetFileName(lockPath).str();
    struct stat st;
    // lstat does not follow a symbolic link, so a link of that name counts as present.
    if (::lstat(linuxLock.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return linuxLock + ": cannot look for the speech engine's lock file left there: " +
               DescribeSystemError(Win32ErrorFromErrno(errno, linuxLock));
    }
    // Held by another run: that run removes it.
    FolderLock lock;
    // A zero wait: the exclusive lock is tried once.
    if (!lock.Lock(lockPath, FolderLock::exclusive, 0)) return {};
    // Held by this run alone, as its last holder: letting go removes it.
    if (lock.Release()) return {};
    // Taken before lstat, which may change the error. If the file is gone anyway, nothing is
    // reported.
    const DWORD why = GetLastError();
    if (::lstat(linuxLock.c_str(), &st) != 0) return {};
    return linuxLock + ": the speech engine's lock file cannot be removed: " + DescribeSystemError(why);
}
