/*
 * Runs the parameters dialog. OnInitDialog lists every parameter of the set as a row whose index
 * is its PARM_ID. OnNotify sends each finished in-place edit to OnEndLabelEdit for a bounds check,
 * and OnOK reads the labels back into the set and saves it. LeadingNumber parses both for the
 * check and for the read-back, so a label is judged and stored the same way.
 */
#include "CDiagnosisParmsDlg.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "CBitmap.h"
#include "CDiagnosisParms.h"
#include "CListCtrl.h"
#include "CNotifier.h"
#include "ProbebenchTemplates.h"

namespace {

constexpr int kImageSize = 12;

// A disc of colour on white, 12 x 12, as a 32-bit bitmap.
bool MakeDisc(CBitmap& bitmap, DWORD rgb)
{
    std::vector<DWORD> pixels(kImageSize * kImageSize, 0x00FFFFFF);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            // Pixel centres are measured in half-pixel units, so dx and dy take the odd values -11
            // to 11 and the radius is 10: at y = 5, x = 0 gives 121 + 1 > 100 and stays white,
            // while x = 1 gives 81 + 1 <= 100 and takes the colour.
            const int dx = 2 * x + 1 - kImageSize, dy = 2 * y + 1 - kImageSize;
            if (dx * dx + dy * dy <= (kImageSize - 2) * (kImageSize - 2)) pixels[y * kImageSize + x] = rgb;
        }
    return bitmap.CreateBitmap(kImageSize, kImageSize, 1, 32, pixels.data()) != FALSE;
}

}  // namespace

CDiagnosisParmsDlg::CDiagnosisParmsDlg(CDiagnosisParms* parms, CWnd* parent)
    : CDialog(*ProbebenchTemplate(700), parent), m_pParms(parms)
{
}

CListCtrl* CDiagnosisParmsDlg::GetList() const { return GetControl<CListCtrl>(IDC_PARMS_LIST); }

int CDiagnosisParmsDlg::LeadingNumber(const char* text)
{
    // A null text reads as 0; then spaces and the characters tab to carriage return are skipped,
    // as isspace does in the C locale.
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    // At most one sign is taken, and only a minus negates.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Holding the magnitude at INT_MAX + 1 keeps long digit runs from overflowing and still
        // lets "-2147483648" reach INT_MIN; "99999999999" ends as INT_MAX, and "12abc" gives 12.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) value = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

BOOL CDiagnosisParmsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListCtrl* list = GetList();
    // Without the list or a set, the dialog opens empty.
    if (!list || !m_pParms) return TRUE;
    list->InsertColumn(0, "Value", LVCFMT_LEFT, 50);
    list->InsertColumn(1, "Name");
    // White is the mask colour, so each disc's background is transparent; the image given to each
    // row is chosen by the parameter's type.
    if (m_ImageList.Create(kImageSize, kImageSize, ILC_MASK | ILC_COLOR32, 2, 0)) {
        CBitmap blue, green;
        if (MakeDisc(blue, 0x000000FF)) (void)m_ImageList.Add(&blue, RGB(255, 255, 255));
        if (MakeDisc(green, 0x0000A000)) (void)m_ImageList.Add(&green, RGB(255, 255, 255));
        list->SetImageList(&m_ImageList, LVSIL_SMALL);
    }
    int widest = 0;
    for (int i = 0; i < CDiagnosisParms::kCount; ++i) {
        const auto id = static_cast<CDiagnosisParms::PARM_ID>(i);
        const CDiagnosisParms::PARM_TYPE kind = CDiagnosisParms::GetType(id);
        // Internal parameters show "unused" instead of a value; OnOK skips those rows, so their
        // label is never read back.
        CString label;
        if (kind != CDiagnosisParms::PARM_INTERNAL)
            label.Format("%d", static_cast<int>(m_pParms->GetVal(id)));
        else
            label = "unused";
        // Rows are inserted at index i, so row i is parameter i; OnOK and OnEndLabelEdit both rely
        // on that.
        const int row = list->InsertItem(i, label.c_str(), static_cast<int>(kind));
        const CString name = CDiagnosisParms::GetStr(id);
        list->SetItemText(row, 1, name.c_str());
        const int width = list->GetStringWidth(name.c_str());
        if (width > widest) widest = width;
    }
    // The name column gets half again the width of the widest name.
    list->SetColumnWidth(1, (widest * 3) / 2);
    return TRUE;
}

BOOL CDiagnosisParmsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // wParam carries the sending control's id; only the end of a label edit in the list is
    // handled.
    if (!header || wParam != IDC_PARMS_LIST || header->code != LVN_ENDLABELEDIT) return FALSE;
    OnEndLabelEdit(header, result);
    return TRUE;
}

void CDiagnosisParmsDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
    *result = FALSE;
    const char* text = info->item.pszText;
    // A null text (edit cancelled) or an empty one leaves result FALSE, so the old label stays.
    if (!text || !*text) return;
    // A negative number becomes a large unsigned value and is compared as such against the row's
    // bounds.
    const auto value = static_cast<unsigned>(LeadingNumber(text));
    const auto id = static_cast<CDiagnosisParms::PARM_ID>(info->item.iItem);
    const unsigned min = CDiagnosisParms::GetMin(id);
    const unsigned max = CDiagnosisParms::GetMax(id);
    // TRUE makes the list keep the new label; the value reaches the set only at OnOK.
    if (value >= min && value <= max) {
        *result = TRUE;
        return;
    }
    CString message;
    message.Format("Invalid parameter (min=%u, max=%u) !", min, max);
    (void)AfxMessageBox(message.c_str());
}

void CDiagnosisParmsDlg::OnOK()
{
    CListCtrl* list = GetList();
    if (m_pParms && list) {
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const auto id = static_cast<CDiagnosisParms::PARM_ID>(i);
            if (CDiagnosisParms::GetType(id) == CDiagnosisParms::PARM_INTERNAL) continue;
            // Reads column 0, the label as last accepted, for each non-internal row.
            m_pParms->SetVal(id, static_cast<unsigned>(LeadingNumber(list->GetItemText(i, 0).c_str())), false);
        }
        // The set keeps the values when the file cannot be written: say so.
        m_bSaved = m_pParms->Save();
        if (!m_bSaved) (void)AfxMessageBox("Cannot save the parameters.", MB_OK | MB_ICONERROR);
    }
    // The dialog closes even when the save failed; Saved tells the caller which happened.
    CDialog::OnOK();
}
