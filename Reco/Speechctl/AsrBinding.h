// The process's binding to the speech engine library: loaded by full path
// below the engine folder, each operation bound by name into one table.
// A call made while nothing is loaded answers 0 without calling.
#pragma once

#include <string>

#include "AsrEngine.h"
#include "CString.h"
#include "Types.h"

struct AsrApi {
#define ASR_MEMBER(ordinal, name, parameters) name##_t name = nullptr;
    ASR_OPERATIONS(ASR_MEMBER)
#undef ASR_MEMBER
};

// The engine the control uses.
constexpr int kAsrVersion = 1602;

// Loads the library of version from folder (the engine folder, with a
// trailing backslash) and binds every operation. FALSE when one is loaded
// already, when the library does not load, or when it lacks an operation
// (then nothing stays loaded). Versions 1500 and 1600 first point their
// registry key's "directory" at the settings file's folder, keeping the old
// value in "directory.backup".
[[nodiscard]] BOOL LoadAsrEngine(const CString& folder, int version);
// Unloads the library and puts a swapped "directory" back; TRUE when
// nothing was loaded or the library was freed.
[[nodiscard]] BOOL UnloadAsrEngine(int version);
bool IsAsrEngineLoaded();

// The library, settings file and registry key of a version; "" for an
// unknown version (and for the key of 1602).
CString GetAsrDllPath(const CString& folder, int version);
CString GetAsrIniPath(const CString& folder, int version);
CString GetAsrRegistryKey(int version);
// No engine window is left behind on this platform: nothing to close.
void KillStaleAsrWindow();

// The user's engine settings lock file (AsrSettingsLockPath) that a holder
// left behind when its removal failed, removed now unless another run holds
// it: "" when none is left, else the file (or its folder) and why it cannot
// be removed.
[[nodiscard]] std::string RemoveLeftAsrSettingsLock();
// The folder of the user's engine settings, or the Windows folder above it,
// that is there but cannot be listed (Linux path), with its errno in err;
// "" when both can be, or are missing.
[[nodiscard]] std::string UnreadableAsrSettingsFolder(int& err);

// The bound table, null while nothing is loaded.
const AsrApi* GetAsrApi();

// The operation's result, or 0 without calling while nothing is loaded.
template <typename Operation, typename... Args>
ASRRESULT AsrCall(Operation AsrApi::*operation, Args... args)
{
    const AsrApi* api = GetAsrApi();
    if (!api) return 0;
    return (api->*operation)(args...);
}
