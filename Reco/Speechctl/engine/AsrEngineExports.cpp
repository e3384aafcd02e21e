// The engine library's operations, exported by name with C linkage.
#include "AsrEngine.h"
#include "AsrEngineErrors.h"
#include "CAsrEngine.h"

#include <type_traits>

// Gives each operation C linkage and default visibility so whoever loads the library finds it by
// its plain name.
#define ASR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Every export forwards to the single function-local engine, so all handles live in one set of
// tables whichever export created them.
CAsrEngine& Engine() { return CAsrEngine::Instance(); }
}  // namespace

ASR_EXPORT ASRRESULT asrDbOpen(const char* database) { return Engine().DbOpen(database); }
ASR_EXPORT ASRRESULT asrDbClose(DWORD db) { return Engine().DbClose(db); }
ASR_EXPORT ASRRESULT asrDbQuery(DWORD db, DWORD item, void* buffer, DWORD* size)
{
    return Engine().DbQuery(db, item, buffer, size);
}
ASR_EXPORT ASRRESULT asrDbQueryLanguage(DWORD db, const char* language, DWORD item, void* buffer, DWORD* size)
{
    return Engine().DbQueryLanguage(db, language, item, buffer, size);
}
ASR_EXPORT ASRRESULT asrUsrCreate(DWORD db, const char* user) { return Engine().UsrCreate(db, user); }
// The third argument is accepted for the signature and dropped; registration depends only on
// database, user and language.
ASR_EXPORT ASRRESULT asrUsrRegister(DWORD db, const char* user, DWORD, const char* language)
{
    return Engine().UsrRegister(db, user, language);
}
ASR_EXPORT ASRRESULT asrUsrEnable(DWORD db, const char* user, const char* language, DWORD enable)
{
    return Engine().UsrEnable(db, user, language, enable);
}
ASR_EXPORT ASRRESULT asrUsrDelete(DWORD db, const char* user) { return Engine().UsrDelete(db, user); }
// The second and third arguments are dropped. The three callbacks and userData travel as one
// Callbacks value, which RecOpen refuses if any callback is null.
ASR_EXPORT ASRRESULT asrRecOpenEx(DWORD db, const char*, DWORD, AsrErrorCallback onError, AsrStatusCallback onStatus,
                                  AsrNotifyCallback onNotify, void* userData)
{
    return Engine().RecOpen(db, CAsrRecogniser::Callbacks{onError, onStatus, onNotify, userData});
}
ASR_EXPORT ASRRESULT asrRecClose(DWORD recogniser) { return Engine().RecClose(recogniser); }
ASR_EXPORT ASRRESULT asrRecSetMode(DWORD recogniser, DWORD mode) { return Engine().RecSetMode(recogniser, mode); }
ASR_EXPORT ASRRESULT asrRecSetParam(DWORD recogniser, DWORD parameter, const void* value, DWORD size)
{
    return Engine().RecSetParam(recogniser, parameter, value, size);
}
// kAsrOwnInput as format with source 2 selects the engine's own input; any other call needs a real
// format with source 0.
ASR_EXPORT ASRRESULT asrRecAcqOpenEx(DWORD recogniser, const WAVEFORMATEX* format, DWORD source)
{
    return Engine().RecAcqOpen(recogniser, format, source);
}
ASR_EXPORT ASRRESULT asrRecAcqClose(DWORD recogniser) { return Engine().RecAcqClose(recogniser); }
ASR_EXPORT ASRRESULT asrRecAcqWaveBuffer(DWORD recogniser, const void* samples, DWORD bytes)
{
    return Engine().RecAcqWaveBuffer(recogniser, samples, bytes);
}
// Both trailing arguments are ignored, because start takes its vocabulary from the contexts
// activated earlier with asrRecCtxActivate.
ASR_EXPORT ASRRESULT asrRecStart(DWORD recogniser, DWORD, DWORD) { return Engine().RecStart(recogniser); }
ASR_EXPORT ASRRESULT asrRecStop(DWORD recogniser) { return Engine().RecStop(recogniser); }
ASR_EXPORT ASRRESULT asrRecBreak(DWORD recogniser) { return Engine().RecBreak(recogniser); }
ASR_EXPORT ASRRESULT asrRecGetState(DWORD recogniser, DWORD* state) { return Engine().RecGetState(recogniser, state); }
// The last argument is ignored; the engine refuses more than 64 contexts or a null list with a
// nonzero count.
ASR_EXPORT ASRRESULT asrRecCtxActivate(DWORD recogniser, const AsrActivation* list, DWORD count, DWORD)
{
    return Engine().RecCtxActivate(recogniser, list, count);
}
// The two middle arguments are ignored. names is a run of null-terminated names closed by an empty
// one.
ASR_EXPORT ASRRESULT asrRecSetActiveWords(DWORD recogniser, DWORD context, DWORD, DWORD, const char* names)
{
    return Engine().RecSetActiveWords(recogniser, context, names);
}
ASR_EXPORT ASRRESULT asrCtxOpenTemp(DWORD db, const char* user, const char* language, const char* syntax)
{
    return Engine().CtxOpenTemp(db, user, language, syntax);
}
// The second argument is ignored; only the context handle matters.
ASR_EXPORT ASRRESULT asrCtxClose(DWORD context, DWORD) { return Engine().CtxClose(context); }
// The two arguments after word are ignored. A null transcription makes the engine spell the word
// from its lexicon, and a null class means "Word".
ASR_EXPORT ASRRESULT asrCtxAddWordEx(DWORD context, DWORD dictionary, const char* className, const char* word, DWORD,
                                     DWORD, const char* transcription, DWORD transcriptionSize)
{
    return Engine().CtxAddWord(context, dictionary, className, word, transcription, transcriptionSize);
}
ASR_EXPORT ASRRESULT asrCtxGetTranscription(DWORD context, const char* className, const char* word, char* buffer,
                                            DWORD* size)
{
    return Engine().CtxGetTranscription(context, className, word, buffer, size);
}
// The trailing argument is ignored, and only the dictionary name STANDARD is accepted.
ASR_EXPORT ASRRESULT asrDictOpen(DWORD db, const char* language, const char* name, DWORD)
{
    return Engine().DictOpen(db, language, name);
}
ASR_EXPORT ASRRESULT asrNotifyQuery(DWORD notification, DWORD item, const void* request, DWORD requestSize,
                                    void* buffer, DWORD* size)
{
    return Engine().NotifyQuery(notification, item, request, requestSize, buffer, size);
}
ASR_EXPORT ASRRESULT asrNotifyRelease(DWORD notification) { return Engine().NotifyRelease(notification); }
// Error texts need no engine state, so this calls the static ErrorText directly and ignores the
// first two arguments.
ASR_EXPORT ASRRESULT asrErrorText(DWORD, DWORD, DWORD code, char* buffer, DWORD* size)
{
    return CAsrEngine::ErrorText(code, buffer, size);
}
ASR_EXPORT ASRRESULT asrStatusDetail(DWORD recogniser, DWORD* detail) { return Engine().StatusDetail(recogniser, detail); }

ASR_EXPORT ASRRESULT asrCtxOpen(DWORD db, const char* user, const char* context, DWORD)
{
    return Engine().CtxOpen(db, user, context);
}
ASR_EXPORT ASRRESULT asrCtxDelete(DWORD db, const char* user, const char* context)
{
    return Engine().CtxDelete(db, user, context);
}
ASR_EXPORT ASRRESULT asrCtxAddClassWord(DWORD context, const char* className, const char* word)
{
    return Engine().CtxAddClassWord(context, className, word);
}
// The fourth and fifth arguments are ignored. path names the grammar file, which is read and
// parsed before any handle is checked.
ASR_EXPORT ASRRESULT asrCtxCompileGrammar(DWORD db, const char* user, const char* language, DWORD, const char*,
                                          const char* path, const char* context, DWORD)
{
    return Engine().CtxCompileGrammar(db, user, language, path, context);
}

// Each operation has the type the binding gives it.
#define ASR_CHECK(ordinal, name, parameters) static_assert(std::is_same_v<decltype(&::name), name##_t>, #name);
// ASR_OPERATIONS hands ordinal, name and parameters of each operation to ASR_CHECK, which asserts
// that the export's type equals name##_t. A signature that drifts here or in the binding then
// fails to compile.
ASR_OPERATIONS(ASR_CHECK)
#undef ASR_CHECK
