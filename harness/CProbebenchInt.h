// The harness's facade: static members only. The host makes its windows,
// binds an engine and shows the bar; the engine and the learner profile feed
// the windows through the trace members (the sink the library installs in
// Rerorovid forwards to them). Every member does nothing where its window
// does not exist. All of it runs on the host's user-interface thread.
#pragma once

#include "Export.h"

#include "CActCompetences.h"
#include "CCompetence.h"
#include "CString.h"
#include "CTime.h"
#include "FailureCause.h"
#include "Types.h"

class CDiagnosisInt;
class CLessonsData;

class VELMORA_EXPORT CProbebenchInt {
public:
    // The navigation bar, the expected-profile-updates view, the
    // profile-updates view and the trace window, hidden, in this order.
    static void CreateWindows();
    static void DestroyWindows();
    // Shows the bar in place (true) or hides it; nothing without the bar.
    static void Activate(bool show);
    static bool IsActive();
    // Binds the engine: the trace window's engine and trace folder (folder +
    // "Diag\"), the bar's engine.
    static void NewTestInstance(CDiagnosisInt* engine, CString folder);
    // The bound engine only: unbound, the bar's buttons disabled, and the
    // trace window and the bar forget it (no window reads it once deleted).
    static void DeleteTestInstance(CDiagnosisInt* engine);
    static void SetLessonsData(const CLessonsData* lessons);
    // false while bound: buttons 611, 613, 609 enabled; else all disabled.
    static void UpdateNavBarButtons(bool flag);

    static void Trace(const char* text);
    // printf-style, any length.
    static void TraceFormat(const char* format, ...);
    static void TraceWork(DWORD id1, DWORD id2, DWORD id3, CCompetence::TYPE type, CTime exposure, CTime test,
                          CCompetence::TST_RESULT result);
    static void TraceExpectedWork(DWORD id1, DWORD id2, DWORD id3, CActCompetences::LEARNING_MODE mode, WORD level,
                                  DWORD code, CCompetence::TYPE type);
    static void ResetTraceList();
    // The trace window's first line that could not be appended to its file
    // (its file and the cause), empty when none; and its files put back as
    // they were when the engine was bound, for a run that failed (false when
    // one cannot be: the cause then in TraceFailure).
    static FailureCause TraceFailure();
    static bool RestoreTraceFiles();
    static void ResetWorkTraces();
    static void ResetExpectedWorkTraces();
};
