// The speech engine's operations as the engine library exports them (C
// linkage, looked up by name), with the ordinal each had in the engine the
// control was made for. A result is 0 on success, 1 to 200 an error code,
// and above 200 a handle (database, recogniser, context, dictionary,
// notification): handles are 32-bit numbers, never addresses.
#pragma once

#include <cstdint>

#include "CString.h"
#include "RecoWaveFormat.h"
#include "SystemFolders.h"
#include "Types.h"

using ASRRESULT = DWORD;

// The engine settings that the control writes (the databases it registers):
// "Asr1602\asrapi.ini" in the user's Windows folder, since the program's
// folder may be read-only; the engine reads them there before its own file.
// Empty when the user has no Windows folder.
inline CString AsrUserSettingsPath()
{
    const CString folder = GetWindowsFolder();
    return folder.IsEmpty() ? CString() : folder + "\\Asr1602\\asrapi.ini";
}

// The lock of a settings file of the engine (FolderLock, beside it): the
// control holds it exclusive while it registers its database, the engine
// shared while it reads the file, so that runs at once never meet a file
// being replaced.
inline CString AsrSettingsLockPath(const CString& settingsPath)
{
    return settingsPath.Left(settingsPath.ReverseFind('\\') + 1) + ".asrapi.lock";
}

// A context to activate: its handle and a name (empty here).
struct AsrActivation {
    DWORD context;
    char name[100];
};

// The callbacks a recogniser is opened with; the engine calls them on the
// thread that opened it.
extern "C" {
using AsrErrorCallback = void (*)(DWORD a, DWORD b, DWORD code);
using AsrStatusCallback = void (*)(DWORD recogniser, DWORD state, DWORD detail);
using AsrNotifyCallback = DWORD (*)(DWORD notification, DWORD recogniser, DWORD kind, DWORD reserved, void* userData);
}

// X(ordinal, name, parameters) for each operation the control calls.
// asrRecAcqOpenEx takes (the wave format, 0) to be fed from buffers, or
// (kAsrOwnInput, 2) to record from the engine's own sound input.
#define ASR_OPERATIONS(X)                                                                                            \
    X(21, asrDbOpen, (const char* database))                                                                         \
    X(15, asrDbClose, (DWORD db))                                                                                    \
    X(11, asrDbQuery, (DWORD db, DWORD item, void* buffer, DWORD* size))                                             \
    X(34, asrDbQueryLanguage, (DWORD db, const char* language, DWORD item, void* buffer, DWORD* size))               \
    X(66, asrUsrCreate, (DWORD db, const char* user))                                                                \
    X(80, asrUsrRegister, (DWORD db, const char* user, DWORD reserved, const char* language))                        \
    X(77, asrUsrEnable, (DWORD db, const char* user, const char* language, DWORD enable))                            \
    X(76, asrUsrDelete, (DWORD db, const char* user))                                                                \
    X(42, asrRecOpenEx,                                                                                              \
      (DWORD db, const char* platform, DWORD reserved, AsrErrorCallback onError, AsrStatusCallback onStatus,         \
       AsrNotifyCallback onNotify, void* userData))                                                                  \
    X(35, asrRecClose, (DWORD recogniser))                                                                           \
    X(58, asrRecSetMode, (DWORD recogniser, DWORD mode))                                                             \
    X(59, asrRecSetParam, (DWORD recogniser, DWORD parameter, const void* value, DWORD size))                        \
    X(29, asrRecAcqOpenEx, (DWORD recogniser, const WAVEFORMATEX* format, DWORD source))                             \
    X(22, asrRecAcqClose, (DWORD recogniser))                                                                        \
    X(39, asrRecAcqWaveBuffer, (DWORD recogniser, const void* samples, DWORD bytes))                                 \
    X(50, asrRecStart, (DWORD recogniser, DWORD reserved1, DWORD reserved2))                                         \
    X(55, asrRecStop, (DWORD recogniser))                                                                            \
    X(31, asrRecBreak, (DWORD recogniser))                                                                           \
    X(53, asrRecGetState, (DWORD recogniser, DWORD* state))                                                          \
    X(36, asrRecCtxActivate, (DWORD recogniser, const AsrActivation* list, DWORD count, DWORD reserved))             \
    X(57, asrRecSetActiveWords, (DWORD recogniser, DWORD context, DWORD kind, DWORD reserved, const char* names))    \
    X(12, asrCtxOpenTemp, (DWORD db, const char* user, const char* language, const char* syntax))                   \
    X(9, asrCtxOpen, (DWORD db, const char* user, const char* context, DWORD mode))                                  \
    X(4, asrCtxClose, (DWORD context, DWORD reserved))                                                               \
    X(70, asrCtxDelete, (DWORD db, const char* user, const char* context))                                           \
    X(3, asrCtxAddWordEx,                                                                                            \
      (DWORD context, DWORD dictionary, const char* className, const char* word, DWORD reserved1, DWORD reserved2,   \
       const char* transcription, DWORD transcriptionSize))                                                          \
    X(5, asrCtxAddClassWord, (DWORD context, const char* className, const char* word))                               \
    X(67, asrCtxCompileGrammar,                                                                                      \
      (DWORD db, const char* user, const char* language, DWORD reserved1, const char* compiler, const char* path,    \
       const char* context, DWORD reserved2))                                                                        \
    X(85, asrCtxGetTranscription, (DWORD context, const char* className, const char* word, char* buffer, DWORD* size)) \
    X(32, asrDictOpen, (DWORD db, const char* language, const char* name, DWORD reserved))                           \
    X(93, asrNotifyQuery,                                                                                            \
      (DWORD notification, DWORD item, const void* request, DWORD requestSize, void* buffer, DWORD* size))           \
    X(92, asrNotifyRelease, (DWORD notification))                                                                    \
    X(48, asrErrorText, (DWORD a, DWORD b, DWORD code, char* buffer, DWORD* size))                                   \
    X(49, asrStatusDetail, (DWORD recogniser, DWORD* detail))

// The format argument of asrRecAcqOpenEx for the engine's own sound input.
inline const WAVEFORMATEX* const kAsrOwnInput = reinterpret_cast<const WAVEFORMATEX*>(~static_cast<std::uintptr_t>(0));

extern "C" {
#define ASR_DECLARE_TYPE(ordinal, name, parameters) using name##_t = ASRRESULT(*) parameters;
ASR_OPERATIONS(ASR_DECLARE_TYPE)
#undef ASR_DECLARE_TYPE
}
