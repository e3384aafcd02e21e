#include "CTraceDlg.h"

#include <vector>

#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CException.h"
#include "CFile.h"
#include "CListBox.h"
#include "CSaveFile.h"
#include "ProbebenchTemplates.h"
#include "TextMode.h"

namespace {

constexpr ULONGLONG kTrimAbove = 1048576;
constexpr UINT kTrimKeep = 524288;
constexpr int kMostLines = 500;  // an index above it drops the first line

// Appends text to path in text mode (each LF written as CR LF); skipped when
// the file cannot be opened or written.
void Append(CAppendFile& file, const CString& path, const CString& text)
{
    const std::string bytes = TextModeBytes(std::string_view(text.c_str(), static_cast<size_t>(text.GetLength())));
    (void)file.Append(path.c_str(), bytes.data(), static_cast<UINT>(bytes.size()));
}

unsigned TraceLevel(CDiagnosisInt* engine)
{
    CDiagnosisParms* parms = engine ? engine->GetDiagParameters() : nullptr;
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
    if (CListBox* list = GetControl<CListBox>(static_cast<int>(m_nListId))) list->SetHorizontalExtent(1024);
    return TRUE;
}

void CTraceDlg::PostNcDestroy()
{
    m_actFile.Close();
    m_traceFile.Close();
    CDialog::PostNcDestroy();
}

void CTraceDlg::SetTestInstance(CString folder, CDiagnosisInt* engine)
{
    m_pEngine = engine;
    SetFolder(folder);
}

void CTraceDlg::SetFolder(CString folder)
{
    if (folder == m_strFolder) return;
    m_actFile.Close();
    m_traceFile.Close();
    m_strFolder = folder;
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
    for (const char* mark : {"Activity found", "Activity done", "UpdateRelevantExoList", "Error", "error"})
        if (text.Find(mark) >= 0) return true;
    return false;
}

void CTraceDlg::Trace(CString text)
{
    if (!m_hWnd || !m_pEngine || text.IsEmpty()) return;
    if (m_pCaptionWnd && m_pCaptionWnd->m_hWnd) m_pCaptionWnd->SetWindowText(CString("Rerorovid : ") + text);
    const unsigned level = TraceLevel(m_pEngine);
    if (level == 0) return;
    const bool activity = IsActivityLine(text);
    if (text[text.GetLength() - 1] != '\n') text += "\n";
    if (activity) Append(m_actFile, m_strFolder + "ActTrace.dgn", text);
    if (!activity && level < 2) return;
    Append(m_traceFile, m_strFolder + "Trace.dgn", text);
    CListBox* list = GetControl<CListBox>(static_cast<int>(m_nListId));
    if (!list || !list->m_hWnd) return;
    const int index = list->AddString(text.c_str());
    if (index > kMostLines) list->DeleteString(0);
    RECT client{};
    list->GetClientRect(&client);
    const int itemHeight = list->GetItemHeight(index);
    if (itemHeight <= 0) return;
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
    std::vector<char> tail(kTrimKeep);
    try {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary | CFile::modeRegularOnly)) return;
        if (file.GetLength() <= kTrimAbove) return;
        file.Seek(-static_cast<LONGLONG>(kTrimKeep), CFile::end);
        UINT got = 0;
        while (got < kTrimKeep) {
            const UINT n = file.Read(tail.data() + got, kTrimKeep - got);
            if (n == 0) return;
            got += n;
        }
        file.Close();
    } catch (const CFileException&) {
        return;
    }
    (void)SaveFileWhole(path.c_str(), tail.data(), tail.size());
}
