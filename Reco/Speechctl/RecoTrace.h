// The speech control's one trace sink, the name tables its traces use and
// the texts its members share.
#pragma once

#include "CString.h"
#include "Process.h"
#include "Types.h"

// The recogniser as its traces see it: whether it traces everything, and the
// Attention event of its clients.
class CRecoTraceSink {
public:
    virtual bool TracesEverything() const = 0;
    virtual void FireAttention(const CString& message) = 0;

protected:
    ~CRecoTraceSink() = default;
};

// The current recogniser receives the traces: it sets itself when made, and
// clears itself when destroyed unless another has taken its place.
void SetRecoTraceSink(CRecoTraceSink* sink);
void ClearRecoTraceSink(CRecoTraceSink* sink);

// Emits one record: kind 'M', 'W' or 'E', the file name of sourcePath, line,
// thread and text, formatted "%c : |%s|%ld|%ld|%s" and fired as Attention to
// the clients of the current recogniser on the calling thread. Nothing when
// there is no recogniser; 'M' records only when it traces everything.
void RecoTrace(char kind, const char* sourcePath, int line, DWORD threadId, const CString& text);

// A record from the calling place; each source names its unit in kTraceUnit.
#define RECO_TRACE(kind, text) RecoTrace((kind), kTraceUnit, __LINE__, GetCurrentThreadId(), (text))

// The name of an engine state (0 to 9), else "Unknown Status".
const char* GetEngineStateName(LONG state);
// The text of a wave-device result (0 to 20), else "error not referenced".
const char* GetMultimediaErrorText(UINT code);

// Texts the members share.
namespace RecoText {
inline constexpr char EngineSettingsKey[] = "SOFTWARE\\Velmora\\LH1602";
inline constexpr char MicrophoneFolder[] = "Asr1602\\Mic1602\\";
inline constexpr char EnginePathValue[] = "EnginePath";
inline constexpr char Databases[] = "Databases";
inline constexpr char SingleWord[] = "Single_Word";
inline constexpr char Unrecognized[] = "Unrecognized";
inline constexpr char UnexpectedError[] = " Unexpected error... ";
inline constexpr char UncaughtException[] = " uncaught Exception : ";
}  // namespace RecoText
