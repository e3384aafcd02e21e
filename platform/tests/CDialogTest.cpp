#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CButton.h"
#include "CDialog.h"
#include "CListBox.h"
#include "CListCtrl.h"

namespace {

const DialogTemplate kSample{
    700,
    "Sample",
    WS_POPUP,
    {0, 0, 200, 100},
    {
        {"BUTTON", "&All", 10, BS_AUTORADIOBUTTON | WS_GROUP, {0, 0, 20, 10}},
        {"BUTTON", "&Lexical", 11, BS_AUTORADIOBUTTON, {20, 0, 40, 10}},
        {"BUTTON", "&Grammatical", 12, BS_AUTORADIOBUTTON, {40, 0, 60, 10}},
        {"BUTTON", "Show test only", 13, BS_AUTOCHECKBOX | WS_GROUP, {60, 0, 80, 10}},
        {"BUTTON", "Export", 14, BS_PUSHBUTTON | WS_DISABLED, {80, 0, 100, 10}},
        {"LISTBOX", "", 15, 0, {0, 10, 200, 50}},
        {"SysListView32", "", 16, 0, {0, 50, 200, 90}},
        {"STATIC", "note", 17, 0, {0, 90, 200, 100}},
    },
};

// A dialog that records what it is told: its controls as OnInitDialog finds
// them, and the clicks its buttons report.
class SampleDialog : public CDialog {
public:
    SampleDialog() : CDialog(kSample) {}
    bool controlsAtInit = false;
    std::vector<int> clicked;

protected:
    BOOL OnInitDialog() override
    {
        controlsAtInit = GetControl<CButton>(10) && GetControl<CListBox>(15) && GetControl<CListCtrl>(16) &&
                         GetDlgItem(17) && !GetControl<CButton>(17);
        CheckRadioButton(10, 12, 10);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) clicked.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    }
};

}  // namespace

// A dialog made from its template: hidden, its caption, one control of the
// right kind per row; shown in place it keeps its place and size.
TEST(CDialog, MadeFromItsTemplate)
{
    SampleDialog dialog;
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.Create());
    EXPECT_TRUE(dialog.controlsAtInit);
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    EXPECT_FALSE(dialog.IsWindowVisible());
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, CString("Sample"));
    CString note;
    dialog.GetDlgItem(17)->GetWindowText(note);
    EXPECT_EQ(note, CString("note"));
    dialog.MoveWindow(30, 40, 200, 100);
    EXPECT_TRUE(dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.GetControl<CListBox>(15)->IsWindowVisible() == FALSE);  // no WS_VISIBLE of its own
    RECT rect{};
    dialog.GetWindowRect(&rect);
    EXPECT_EQ(rect, (RECT{30, 40, 230, 140}));
    EXPECT_TRUE(dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Siblings in template order.
    EXPECT_EQ(dialog.GetWindow(GW_CHILD), dialog.GetDlgItem(10));
    EXPECT_EQ(dialog.GetDlgItem(10)->GetWindow(GW_HWNDNEXT), dialog.GetDlgItem(11));
    EXPECT_EQ(dialog.GetDlgItem(11)->GetWindow(GW_HWNDPREV), dialog.GetDlgItem(10));
    EXPECT_EQ(dialog.GetDlgItem(10)->GetWindow(GW_HWNDLAST), dialog.GetDlgItem(17));
    EXPECT_EQ(dialog.GetDlgItem(17)->GetWindow(GW_HWNDNEXT), nullptr);
    const HWND list = dialog.GetDlgItem(15)->m_hWnd;
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(IsWindow(list));
    // Made again.
    ASSERT_TRUE(dialog.Create());
    EXPECT_NE(dialog.GetControl<CListBox>(15), nullptr);
}

// Buttons: clicks as the user makes them, in order; radio groups end at the
// next WS_GROUP; a disabled button ignores clicks.
TEST(CDialog, ButtonClicks)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    struct Case {
        const char* name;
        int click;  // 0: none, else the button clicked
        std::function<void()> before;
        std::vector<UINT> checks;  // of 10, 11, 12, 13 after
        std::vector<int> clicked;  // reported to the dialog
    };
    const Case cases[] = {
        {"after OnInitDialog: the first radio", 0, nullptr, {1, 0, 0, 0}, {}},
        {"another radio of the group", 12, nullptr, {0, 0, 1, 0}, {12}},
        {"the box, in a group of its own", 13, nullptr, {0, 0, 1, 1}, {13}},
        {"the box again", 13, nullptr, {0, 0, 1, 0}, {13}},
        {"a radio checked twice stays checked", 12, nullptr, {0, 0, 1, 0}, {12}},
        {"disabled: nothing", 11, [&] { dialog.GetDlgItem(11)->EnableWindow(FALSE); }, {0, 0, 1, 0}, {}},
        {"enabled again", 11, [&] { dialog.GetDlgItem(11)->EnableWindow(TRUE); }, {0, 1, 0, 0}, {11}},
        {"set by the program: no report", 0, [&] { dialog.CheckRadioButton(10, 12, 10); }, {1, 0, 0, 0}, {}},
        {"a push button reports its click", 14, [&] { dialog.GetDlgItem(14)->EnableWindow(); }, {1, 0, 0, 0}, {14}},
    };
    for (const Case& c : cases) {
        dialog.clicked.clear();
        if (c.before) c.before();
        if (c.click) dialog.GetControl<CButton>(c.click)->Click();
        std::vector<UINT> checks;
        for (int id = 10; id <= 13; ++id) checks.push_back(dialog.IsDlgButtonChecked(id));
        EXPECT_EQ(checks, c.checks) << c.name;
        EXPECT_EQ(dialog.clicked, c.clicked) << c.name;
    }
    CButton* box = dialog.GetControl<CButton>(13);
    box->SetCheck(BST_CHECKED);
    EXPECT_EQ(box->GetCheck(), BST_CHECKED);
    EXPECT_EQ(box->GetButtonStyle(), BS_AUTOCHECKBOX);
}

TEST(CDialog, ListBox)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CListBox& list = *dialog.GetControl<CListBox>(15);
    enum Op { Add, Delete, Top, Height };
    struct Step {
        Op op;
        int value;      // text number, index, top index or height
        int answer;
        int count;      // after
        int top;        // after
    };
    const Step steps[] = {
        {Add, 0, 0, 1, 0},       {Add, 1, 1, 2, 0},      {Add, 2, 2, 3, 0},   {Top, 2, 0, 3, 2},
        {Top, 3, LB_ERR, 3, 2},  {Top, -1, LB_ERR, 3, 2}, {Delete, 0, 2, 2, 1}, {Delete, 5, LB_ERR, 2, 1},
        {Height, 0, LB_ERR, 2, 1}, {Height, 13, 0, 2, 1}, {Delete, 1, 1, 1, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        int got = 0;
        switch (s.op) {
        case Add: got = list.AddString(("line " + std::to_string(s.value)).c_str()); break;
        case Delete: got = list.DeleteString(static_cast<UINT>(s.value)); break;
        case Top: got = list.SetTopIndex(s.value); break;
        case Height: got = list.SetItemHeight(0, static_cast<UINT>(s.value)); break;
        }
        EXPECT_EQ(got, s.answer) << "step " << i;
        EXPECT_EQ(list.GetCount(), s.count) << "step " << i;
        EXPECT_EQ(list.GetTopIndex(), s.top) << "step " << i;
    }
    CString text;
    EXPECT_EQ(list.GetText(0, text), 6);
    EXPECT_EQ(text, CString("line 1"));
    EXPECT_EQ(list.GetText(1, text), LB_ERR);
    EXPECT_EQ(text, CString(""));
    EXPECT_EQ(list.GetItemHeight(0), 13);
    list.SetHorizontalExtent(1024);
    EXPECT_EQ(list.GetHorizontalExtent(), 1024);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CDialog, ListCtrl)
{
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CListCtrl& list = *dialog.GetControl<CListCtrl>(16);
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT), 0u);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.InsertColumn(0, "FN / Pt gram", LVCFMT_LEFT, 90), 0);
    EXPECT_EQ(list.InsertColumn(5, "Date", LVCFMT_LEFT, 170), 1);
    EXPECT_EQ(list.InsertColumn(-1, "x"), -1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnHeading(1), CString("Date"));
    EXPECT_EQ(list.GetColumnWidth(0), 90);
    EXPECT_EQ(list.GetColumnWidth(2), 0);
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        BOOL answer;
        std::vector<std::string> rows;  // "cell0|cell1" after
    };
    const Case cases[] = {
        {"append", [&] { return list.InsertItem(0, "a") == 0; }, TRUE, {"a|"}},
        {"past the end appends", [&] { return list.InsertItem(9, "b") == 1; }, TRUE, {"a|", "b|"}},
        {"a cell", [&] { return list.SetItemText(1, 1, "b1"); }, TRUE, {"a|", "b|b1"}},
        {"no such column", [&] { return list.SetItemText(1, 2, "x"); }, FALSE, {"a|", "b|b1"}},
        {"no such row", [&] { return list.SetItemText(2, 0, "x"); }, FALSE, {"a|", "b|b1"}},
        {"insert first", [&] { return list.InsertItem(0, "c") == 0; }, TRUE, {"c|", "a|", "b|b1"}},
        {"delete one", [&] { return list.DeleteItem(1); }, TRUE, {"c|", "b|b1"}},
        {"delete out of range", [&] { return list.DeleteItem(2); }, FALSE, {"c|", "b|b1"}},
        {"delete all", [&] { return list.DeleteAllItems(); }, TRUE, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.answer) << c.name;
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(std::string(list.GetItemText(i, 0).c_str()) + "|" + list.GetItemText(i, 1).c_str());
        EXPECT_EQ(rows, c.rows) << c.name;
    }
    while (list.DeleteColumn(0)) {
    }
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);
}
