/*
 * Keeps one trace sink in an atomic pointer and turns each trace call into a formatted record
 * fired at that sink. Two fixed tables map engine states and wave-device results to text. Setting
 * a sink replaces it outright, while clearing uses compare-and-swap so a recogniser that has
 * already been replaced cannot clear its successor.
 */
#include "RecoTrace.h"

#include <atomic>
#include <iterator>

#include "FileAndSystemUtilities.h"

namespace {

std::atomic<CRecoTraceSink*> g_traceSink{nullptr};

}  // namespace

void SetRecoTraceSink(CRecoTraceSink* sink) { g_traceSink = sink; }

// compare_exchange_strong writes null only while the stored sink is still this one; on a mismatch
// it just overwrites the local copy of sink, which is then discarded.
void ClearRecoTraceSink(CRecoTraceSink* sink) { g_traceSink.compare_exchange_strong(sink, nullptr); }

void RecoTrace(char kind, const char* sourcePath, int line, DWORD threadId, const CString& text)
{
    // The sink is loaded once, so the filter below and FireAttention use the same sink even if
    // another thread sets or clears it meanwhile.
    CRecoTraceSink* reco = g_traceSink.load();
    if (!reco) return;
    // Errors and warnings always pass; every other kind needs a sink that traces everything.
    if (kind != 'E' && kind != 'W' && !reco->TracesEverything()) return;
    CString record;
    // A null sourcePath gives an empty file-name field instead of a crash in GetFileName.
    record.Format("%c : |%s|%ld|%ld|%s", kind, GetFileName(sourcePath ? sourcePath : "").c_str(),
                  static_cast<LONG>(line), static_cast<LONG>(threadId), text.c_str());
    reco->FireAttention(record);
}

const char* GetEngineStateName(LONG state)
{
    static const char* const names[] = {"Boot", "Empty Idle", "Empty", "Mute",    "Idle",
                                        "Sleep", "Run",       "Recover", "Prompt", "Processing"};
    // Negative states and states of 10 or more get the fallback text rather than indexing past the
    // table.
    if (state < 0 || state >= static_cast<LONG>(std::size(names))) return "Unknown Status";
    return names[state];
}

const char* GetMultimediaErrorText(UINT code)
{
    static const char* const texts[] = {"no error",
                                        "unspecified error",
                                        "device ID out of range",
                                        "driver failed enable",
                                        "device already allocated",
                                        "device handle is invalid",
                                        "no device driver present",
                                        "memory allocation error",
                                        "function isn't supported",
                                        "error value out of range",
                                        "invalid flag passed",
                                        "invalid parameter passed",
                                        "handle being used",
                                        "specified alias not found",
                                        "bad registry database",
                                        "registry key not found",
                                        "registry read error",
                                        "registry write error",
                                        "registry delete error",
                                        "registry value not found",
                                        "driver does not call DriverCallback"};
    // UINT cannot be negative, so only codes of 21 or more need this guard.
    if (code >= std::size(texts)) return "error not referenced";
    return texts[code];
}
