// The trace window: each trace line of the engine goes, by the engine's
// TraceLevel, to the caption of a window (the navigation bar), to
// "ActTrace.dgn" and "Trace.dgn" in the learner's "Diag\" folder, and to a
// list of at most 501 lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CAppendFile.h"
#include "CDialog.h"
#include "FailureCause.h"
#include "CString.h"

class CDiagnosisInt;

class CTraceDlg : public CDialog {
public:
    CTraceDlg(CWnd* parent, CWnd* captionWnd, UINT templateId, UINT listId);

    // Stores the engine, then SetFolder.
    void SetTestInstance(CString folder, CDiagnosisInt* engine);
    // A new folder: stored, and its "Trace.dgn" trimmed unless TraceLevel is 0.
    void SetFolder(CString folder);
    void Trace(CString text);
    // Empties the list (with an engine set).
    void ResetList();
    // The engine goes away: nothing reads it and lines go nowhere until the
    // next SetTestInstance.
    void ForgetEngine();

    // The first line that could not be appended since the folder was bound
    // (it is skipped, the lines after it go on): its file and the cause;
    // empty when none.
    const FailureCause& AppendFailure() const { return m_appendFailure; }
    // Puts each trace file back as it was when the folder was bound (cut
    // back, or removed when it was made since): the lines of a run that
    // failed go with it. False, with the cause in AppendFailure, when one
    // cannot be.
    bool RestoreFiles();

    static bool IsActivityLine(const CString& text);
    // Above 1048576 bytes the file keeps its last 524288, saved whole: a
    // failure leaves it as it was.
    static void TrimTraceFile(CString path);

    CString m_strFolder;
    CWnd* m_pCaptionWnd;
    CDiagnosisInt* m_pEngine = nullptr;
    UINT m_nListId;

protected:
    BOOL OnInitDialog() override;
    // The window is gone: the files are let go.
    void PostNcDestroy() override;

private:
    // Appends text to the file at path, noting first what it held.
    void Append(CAppendFile& file, const CString& path, const CString& text);

    // The two files, kept open between lines while the folder stays bound.
    CAppendFile m_actFile;
    CAppendFile m_traceFile;
    // What each file appended to held before its first line since the
    // folder was bound: its path, and its size (-1: it was missing).
    std::vector<std::pair<CString, LONGLONG>> m_started;
    FailureCause m_appendFailure;
};
