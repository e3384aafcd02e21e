// A test engine library: every operation of the engine, each answering 0
// but asrDbOpen, which answers the handle 1001, and counting its calls.
// Built without the one named by SCRIPTED_WITHOUT_DB_CLOSE for the test of
// a library that lacks an operation.
#include <type_traits>

#include "AsrEngine.h"

#define ASR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
DWORD g_calls = 0;
ASRRESULT Answer(ASRRESULT result = 0)
{
    ++g_calls;
    return result;
}
}  // namespace

ASR_EXPORT DWORD ScriptedAsrCalls() { return g_calls; }

ASR_EXPORT ASRRESULT asrDbOpen(const char*) { return Answer(1001); }
#ifndef SCRIPTED_WITHOUT_DB_CLOSE
ASR_EXPORT ASRRESULT asrDbClose(DWORD) { return Answer(); }
#endif
ASR_EXPORT ASRRESULT asrDbQuery(DWORD, DWORD, void*, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrDbQueryLanguage(DWORD, const char*, DWORD, void*, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrUsrCreate(DWORD, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrUsrRegister(DWORD, const char*, DWORD, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrUsrEnable(DWORD, const char*, const char*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrUsrDelete(DWORD, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecOpenEx(DWORD, const char*, DWORD, AsrErrorCallback, AsrStatusCallback, AsrNotifyCallback,
                                  void*)
{
    return Answer();
}
ASR_EXPORT ASRRESULT asrRecClose(DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecSetMode(DWORD, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecSetParam(DWORD, DWORD, const void*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecAcqOpenEx(DWORD, const WAVEFORMATEX*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecAcqClose(DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecAcqWaveBuffer(DWORD, const void*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecStart(DWORD, DWORD, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecStop(DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecBreak(DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecGetState(DWORD, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecCtxActivate(DWORD, const AsrActivation*, DWORD, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrRecSetActiveWords(DWORD, DWORD, DWORD, DWORD, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxOpenTemp(DWORD, const char*, const char*, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxOpen(DWORD, const char*, const char*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxClose(DWORD, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxDelete(DWORD, const char*, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxAddWordEx(DWORD, DWORD, const char*, const char*, DWORD, DWORD, const char*, DWORD)
{
    return Answer();
}
ASR_EXPORT ASRRESULT asrCtxAddClassWord(DWORD, const char*, const char*) { return Answer(); }
ASR_EXPORT ASRRESULT asrCtxCompileGrammar(DWORD, const char*, const char*, DWORD, const char*, const char*, const char*,
                                          DWORD)
{
    return Answer();
}
ASR_EXPORT ASRRESULT asrCtxGetTranscription(DWORD, const char*, const char*, char*, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrDictOpen(DWORD, const char*, const char*, DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrNotifyQuery(DWORD, DWORD, const void*, DWORD, void*, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrNotifyRelease(DWORD) { return Answer(); }
ASR_EXPORT ASRRESULT asrErrorText(DWORD, DWORD, DWORD, char*, DWORD*) { return Answer(); }
ASR_EXPORT ASRRESULT asrStatusDetail(DWORD, DWORD*) { return Answer(); }

// Each operation has the type the binding gives it.
#ifndef SCRIPTED_WITHOUT_DB_CLOSE
#define ASR_CHECK(ordinal, name, parameters) static_assert(std::is_same_v<decltype(&::name), name##_t>, #name);
ASR_OPERATIONS(ASR_CHECK)
#undef ASR_CHECK
#endif
