/*
 * Routes engine trace lines to a caption window, two append files in the bound folder and a capped
 * list box, according to the engine's TraceLevel. SetTestInstance or SetFolder binds a folder and
 * trims its Trace.dgn. Trace then writes through Append, which records each file's size before its
 * first line since binding. RestoreFiles uses those sizes to cut a file back or delete it. The two
 * CAppendFile members stay open between lines and are closed on rebinding, on ForgetEngine, on
 * restore and when the window is destroyed.
 */
#include "CTraceDlg.h"

#include <vector>

#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CException.h"
#include "CFile.h"
#include "CListBox.h"
#include "CSaveFile.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "ProbebenchTemplates.h"
#include "TextMode.h"
#include "Win32Error.h"

namespace {

constexpr ULONGLONG kTrimAbove = 1048576;
constexpr UINT kTrimKeep = 524288;
constexpr int kMostLines = 500;  // an index above it drops the first line

// Cuts the file at path back to size bytes. False, with the last error set,
// when it cannot.
bool CutBack(const CString& path, ULONGLONG size)
{
    try {
        CFile file;
        CFileException error;
        // modeNoTruncate keeps the content; only SetLength below shortens it, and a file already
        // at or under size is left as it is.
        if (!file.Open(path.c_str(), CFile::modeWrite | CFile::modeNoTruncate | CFile::typeBinary, &error)) {
            // An OS error of 0 or less becomes ERROR_WRITE_FAULT, so a false return carries a
            // nonzero last error.
            SetLastError(error.m_lOsError > 0 ? static_cast<DWORD>(error.m_lOsError) : ERROR_WRITE_FAULT);
            return false;
        }
        if (file.GetLength() > size) file.SetLength(size);
        file.Close();
        return true;
    } catch (const CFileException& e) {
        SetLastError(e.m_lOsError > 0 ? static_cast<DWORD>(e.m_lOsError) : ERROR_WRITE_FAULT);
        return false;
    }
}

unsigned TraceLevel(CDiagnosisInt* engine)
{
    CDiagnosisParms* parms = engine ? engine->GetDiagParameters() : nullptr;
    // No engine or no parameter set reads as level 0, which turns the file and list output off.
    return parms ? parms->GetVal(CDiagnosisParms::TraceLevel) : 0;
}

}  // namespace

CTraceDlg::CTraceDlg(CWnd* parent, CWnd* captionWnd, UINT templateId, UINT listId)
    : CDialog(*ProbebenchTemplate(templateId), parent), m_pCaptionWnd(captionWnd), m_nListId(listId)
{
}

BOOL CTraceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A horizontal extent of 1024 pixels lets lines wider than the box scroll sideways.
    if (CListBox* list = GetControl<CListBox>(static_cast<int>(m_nListId))) list->SetHorizontalExtent(1024);
    return TRUE;
}

void CTraceDlg::PostNcDestroy()
{
    // Both append files are closed here, so no handle outlives the window.
    m_actFile.Close();
    m_traceFile.Close();
    CDialog::PostNcDestroy();
}

void CTraceDlg::SetTestInstance(CString folder, CDiagnosisInt* engine)
{
    // The engine is stored first because SetFolder reads its TraceLevel to decide on trimming.
    m_pEngine = engine;
    SetFolder(folder);
}

// Appends text to path in text mode (each LF written as CR LF). A line that
// cannot be appended is skipped, the first one noted for the caller to tell.
void CTraceDlg::Append(CAppendFile& file, const CString& path, const CString& text)
{
    // A line traced about a failure leaves that failure's last error as it is.
    struct KeepLastError {
        // The error state is saved at entry and restored by the destructor at every exit,
        // including after a failed append overwrote it; a saved errno is folded in through
        // Win32ErrorWithErrno.
        DWORD code = GetLastError();
        int err = GetLastErrno();
        ~KeepLastError() { SetLastError(err ? Win32ErrorWithErrno(code, err) : code); }
    } keep;
    bool known = false;
    // A path is recorded once per binding, with its size at the first append or -1 when
    // GetFileStatus finds nothing.
    for (const auto& [started, size] : m_started) known = known || started == path;
    if (!known) {
        FileInfo info;
        const bool present = GetFileStatus(path.c_str(), info);
        m_started.emplace_back(path, present ? static_cast<LONGLONG>(info.size) : -1);
    }
    // TextModeBytes turns each LF into CR LF before the bytes go out.
    const std::string bytes = TextModeBytes(std::string_view(text.c_str(), static_cast<size_t>(text.GetLength())));
    // Only the first failure is kept; later ones leave m_appendFailure as it is.
    if (!file.Append(path.c_str(), bytes.data(), static_cast<UINT>(bytes.size())) && m_appendFailure.IsEmpty())
        m_appendFailure = {path, "cannot append a trace line: " + DescribeSystemError(GetLastError())};
}

bool CTraceDlg::RestoreFiles()
{
    // The append handles are released before the files are cut back or deleted.
    m_actFile.Close();
    m_traceFile.Close();
    bool restored = true;
    for (const auto& [path, size] : m_started) {
        // A file that was missing at binding and is already gone counts as put back.
        const bool done = size < 0 ? DeleteFile(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND
                                   : CutBack(path, static_cast<ULONGLONG>(size));
        // The first path that fails gives the cause, replacing any append failure; later failures
        // only clear the result.
        if (!done && restored)
            m_appendFailure = {path, "cannot be put back as it was: " + DescribeSystemError(GetLastError())};
        restored = restored && done;
    }
    // The list is cleared whatever the outcome, so a second call finds nothing to restore and
    // returns true.
    m_started.clear();
    return restored;
}

void CTraceDlg::SetFolder(CString folder)
{
    // Rebinding the same folder keeps the open files, the starting sizes and any failure.
    if (folder == m_strFolder) return;
    m_actFile.Close();
    m_traceFile.Close();
    m_started.clear();
    m_appendFailure = {};
    m_strFolder = folder;
    // Trimming happens at bind time only, before any line of the new folder is appended, so the
    // recorded starting size is the trimmed one.
    if (TraceLevel(m_pEngine) != 0) TrimTraceFile(m_strFolder + "Trace.dgn");
}

void CTraceDlg::ForgetEngine()
{
    m_pEngine = nullptr;
    m_actFile.Close();
    m_traceFile.Close();
}

bool CTraceDlg::IsActivityLine(const CString& text)
{
    // These are case-sensitive substring matches, hence both spellings of "error".
    for (const char* mark : {"Activity found", "Activity done", "UpdateRelevantExoList", "Error", "error"})
        if (text.Find(mark) >= 0) return true;
    return false;
}

void CTraceDlg::Trace(CString text)
{
    // The caption, files and list all need a window and an engine; dropping an empty line also
    // keeps text[GetLength() - 1] below in range.
    if (!m_hWnd || !m_pEngine || text.IsEmpty()) return;
    // The caption shows every line, even at level 0.
    if (m_pCaptionWnd && m_pCaptionWnd->m_hWnd) m_pCaptionWnd->SetWindowText(CString("Rerorovid : ") + text);
    const unsigned level = TraceLevel(m_pEngine);
    if (level == 0) return;
    const bool activity = IsActivityLine(text);
    if (text[text.GetLength() - 1] != '\n') text += "\n";
    // Activity lines reach ActTrace.dgn at any nonzero level, and Trace.dgn and the list take them
    // too; other lines need level 2 or more.
    if (activity) Append(m_actFile, m_strFolder + "ActTrace.dgn", text);
    if (!activity && level < 2) return;
    Append(m_traceFile, m_strFolder + "Trace.dgn", text);
    CListBox* list = GetControl<CListBox>(static_cast<int>(m_nListId));
    if (!list || !list->m_hWnd) return;
    const int index = list->AddString(text.c_str());
    // Past index 500 the oldest line goes, so the box holds at most 501 lines.
    if (index > kMostLines) list->DeleteString(0);
    RECT client{};
    list->GetClientRect(&client);
    const int itemHeight = list->GetItemHeight(index);
    // A zero item height would divide by zero below, so scrolling is skipped.
    if (itemHeight <= 0) return;
    // fit is the number of visible rows. A client height of 130 with items 13 high gives 10, so
    // after adding index 25 the top becomes 15 and the new line sits at the bottom.
    const int fit = (client.bottom - client.top) / itemHeight;
    if (index >= fit) list->SetTopIndex(index - fit);
}

void CTraceDlg::ResetList()
{
    if (!m_hWnd || !m_pEngine) return;
    if (CListBox* list = GetControl<CListBox>(static_cast<int>(m_nListId))) list->ResetContent();
}

void CTraceDlg::TrimTraceFile(CString path)
{
    // The buffer for the kept tail, sized before the file opens.
    std::vector<char> tail(kTrimKeep);
    try {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary | CFile::modeRegularOnly)) return;
        // A missing file, or one of 1048576 bytes or less, is left alone.
        if (file.GetLength() <= kTrimAbove) return;
        file.Seek(-static_cast<LONGLONG>(kTrimKeep), CFile::end);
        UINT got = 0;
        while (got < kTrimKeep) {
            const UINT n = file.Read(tail.data() + got, kTrimKeep - got);
            // A short read ends the trim without writing, so the file stays whole.
            if (n == 0) return;
            got += n;
        }
        // The file is closed before it is rewritten with only its tail.
        file.Close();
    } catch (const CFileException&) {
        return;
    }
    (void)SaveFileWhole(path.c_str(), tail.data(), tail.size());
}
