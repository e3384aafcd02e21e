/*
 * Tests dialogs built from a DialogTemplate: one control object per template row, button clicks
 * and radio groups, list boxes and list views, modal runs, label editing, image lists, pop-up
 * menus and top-window lookup. Two test dialogs record what reaches them, clicks in OnCommand and
 * label-edit notifications in OnNotify. A scripted CNotifier stands in for anything that would
 * wait on a user, such as running a modal dialog or tracking a menu. ScriptNotifierScope installs
 * it for one scope and puts null back on exit, which the tests relying on the default notifier
 * need.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CBitmap.h"
#include "CButton.h"
#include "CDialog.h"
#include "CImageList.h"
#include "CMenu.h"
#include "CNotifier.h"
#include "CListBox.h"
#include "CListCtrl.h"

namespace {

// Radios 10 to 12 form one group because the WS_GROUP on 13 ends it, and 14 starts disabled; the
// children follow this row order.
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
        // Runs after the controls exist. Each BUTTON, LISTBOX and SysListView32 row gives its own
        // control class, while the STATIC row is a window but not a CButton.
        controlsAtInit = GetControl<CButton>(10) && GetControl<CListBox>(15) && GetControl<CListCtrl>(16) &&
                         GetDlgItem(17) && !GetControl<CButton>(17);
        CheckRadioButton(10, 12, 10);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Only BN_CLICKED is recorded, with the control id taken from the low word of wParam.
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
    // No window exists until Create, and a second Create on a made dialog fails.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.Create());
    EXPECT_TRUE(dialog.controlsAtInit);
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    // WS_POPUP without WS_VISIBLE leaves the dialog hidden after Create.
    EXPECT_FALSE(dialog.IsWindowVisible());
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, CString("Sample"));
    CString note;
    dialog.GetDlgItem(17)->GetWindowText(note);
    EXPECT_EQ(note, CString("note"));
    dialog.MoveWindow(30, 40, 200, 100);
    // SWP_NOMOVE and SWP_NOSIZE keep the place MoveWindow gave, so the rectangle runs from 30, 40
    // to 230, 140.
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
    // Destroying the dialog destroys its children too, so the list's old handle is no longer a
    // window.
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
    // The cases run in order on one dialog, so each starts from the checks the previous one left.
    // For example, the box case toggles 13 on and the next toggles it off. Button 14 is disabled
    // by its template, so its case enables it first.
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
        // Click acts as a user click: an auto radio checks itself and clears the rest of its
        // group, an auto box toggles, and each enabled button reports BN_CLICKED. CheckRadioButton
        // changes the checks without a report.
        if (c.click) dialog.GetControl<CButton>(c.click)->Click();
        std::vector<UINT> checks;
        for (int id = 10; id <= 13; ++id) checks.push_back(dialog.IsDlgButtonChecked(id));
        EXPECT_EQ(checks, c.checks) << c.name;
        EXPECT_EQ(dialog.clicked, c.clicked) << c.name;
    }
    CButton* box = dialog.GetControl<CButton>(13);
    box->SetCheck(BST_CHECKED);
    EXPECT_EQ(box->GetCheck(), BST_CHECKED);
    // The style comes back as BS_AUTOCHECKBOX alone, without the WS_GROUP of the template row.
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
    // Each row gives the answer, then the count and top index after it. AddString answers the new
    // index. SetTopIndex answers 0, or LB_ERR for an index outside 0..count-1. DeleteString
    // answers the count left. Deleting item 0 with top 2 moves the top to 1, and deleting item 1
    // when two remain brings it to 0. SetItemHeight refuses 0.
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
    // SetExtendedStyle answers the previous style, 0 on a new list.
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT), 0u);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.InsertColumn(0, "FN / Pt gram", LVCFMT_LEFT, 90), 0);
    // An index past the end appends, here at 1. A negative index fails with -1, and a missing
    // column has width 0.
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
    // Cases run in order on one list. Each row shows its two cells joined by |, and a cell never
    // set reads empty.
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
    // Repeated until it fails, which happens once no column is left.
    while (list.DeleteColumn(0)) {
    }
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);
}

namespace {

// List 16 allows label editing and list 17 does not; after OnInitDialog each has one column and
// item "1".
const DialogTemplate kModalSample{
    710,
    "Modal",
    WS_POPUP,
    {0, 0, 100, 60},
    {
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, {0, 0, 20, 10}},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, {20, 0, 40, 10}},
        {"SysListView32", "", 16, LVS_REPORT | LVS_EDITLABELS, {0, 10, 100, 60}},
        {"SysListView32", "", 17, LVS_REPORT, {0, 10, 100, 60}},
    },
};

// A dialog whose list 16 takes labels that start with a digit.
class ModalSampleDialog : public CDialog {
public:
    ModalSampleDialog() : CDialog(kModalSample) {}
    std::vector<std::string> asked;  // the texts LVN_ENDLABELEDIT brought ("(null)" for a cancel)

protected:
    BOOL OnInitDialog() override
    {
        for (int id : {16, 17}) {
            GetControl<CListCtrl>(id)->InsertColumn(0, "Value");
            GetControl<CListCtrl>(id)->InsertItem(0, "1");
        }
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
        // Only LVN_ENDLABELEDIT from list 16 is handled; every other notification gets FALSE.
        if (wParam != 16 || info->hdr.code != LVN_ENDLABELEDIT || info->hdr.idFrom != 16) return FALSE;
        asked.push_back(info->item.pszText ? info->item.pszText : "(null)");
        *result = info->item.pszText && info->item.pszText[0] >= '0' && info->item.pszText[0] <= '9';
        return TRUE;
    }
};

// A notifier that runs modal dialogs and answers menus as the test says.
class ScriptNotifier : public CNotifier {
public:
    std::function<void(CDialog&)> modal;
    UINT menuChoice = 0;
    std::vector<std::string> menus;  // the entries each menu showed, "id:text" joined by ","
    POINT menuAt{};

    void RunModal(CDialog& dialog) override
    {
        if (modal) modal(dialog);
    }
    UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd*) override
    {
        std::string shown;
        // Each menu is flattened to id:text pairs; a separator shows as 0 with no text.
        for (const CMenuEntry& e : menu.GetEntries())
            shown += (shown.empty() ? "" : ",") + std::to_string(e.id) + ":" + e.text.c_str();
        menus.push_back(shown);
        menuAt = POINT{x, y};
        return menuChoice;
    }
};

struct ScriptNotifierScope {
    // Installs the notifier for the life of the scope. The destructor passes null, which the tests
    // treat as a return to the default notifier, even when an ASSERT leaves early.
    explicit ScriptNotifierScope(CNotifier& n) { SetNotifier(&n); }
    ~ScriptNotifierScope() { SetNotifier(nullptr); }
};

}  // namespace

// A modal run: the dialog is made and shown while the notifier runs it, ends
// with what EndDialog, OK, Cancel or WM_CLOSE gave, and is destroyed after;
// the default notifier cancels it.
TEST(CDialog, ModalRuns)
{
    ScriptNotifier notifier;
    struct Case {
        const char* name;
        bool install;
        std::function<void(CDialog&)> run;
        INT_PTR result;
    };
    // Without a notifier the run is cancelled. With one, a run that ends no other way is
    // cancelled, WM_CLOSE cancels, and only the first EndDialog value counts, so 7 and not 8.
    const Case cases[] = {
        {"the default notifier cancels", false, nullptr, IDCANCEL},
        {"a run that does not end is cancelled", true, [](CDialog&) {}, IDCANCEL},
        {"OK", true, [](CDialog& d) { dynamic_cast<CButton*>(d.GetDlgItem(IDOK))->Click(); }, IDOK},
        {"Cancel", true, [](CDialog& d) { dynamic_cast<CButton*>(d.GetDlgItem(IDCANCEL))->Click(); }, IDCANCEL},
        {"closed", true, [](CDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL},
        {"EndDialog's value, the first one only", true, [](CDialog& d) {
             d.EndDialog(7);
             d.EndDialog(8);
         }, 7},
    };
    for (const Case& c : cases) {
        ModalSampleDialog dialog;
        bool shownWhileRun = false, modalWhileRun = false, endedAfter = false;
        // Records during the run that the dialog is already shown, is the object DoModal was
        // called on, and is modal.
        notifier.modal = [&](CDialog& d) {
            shownWhileRun = d.IsWindowVisible() && &d == &dialog;
            modalWhileRun = d.IsModal();
            if (c.run) c.run(d);
            endedAfter = d.HasEnded();
        };
        INT_PTR result = 0;
        if (c.install) {
            ScriptNotifierScope scope(notifier);
            result = dialog.DoModal();
        } else {
            result = dialog.DoModal();
        }
        EXPECT_EQ(result, c.result) << c.name;
        // Whatever the outcome, DoModal destroys the window and clears the modal state before it
        // returns.
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << c.name;
        EXPECT_FALSE(dialog.IsModal()) << c.name;
        if (c.install) {
            EXPECT_TRUE(shownWhileRun) << c.name;
            EXPECT_TRUE(modalWhileRun) << c.name;
        }
    }
    // Modeless: ending hides it, and it stays made.
    ModalSampleDialog modeless;
    ASSERT_TRUE(modeless.Create());
    modeless.ShowWindow(SW_SHOW);
    modeless.SendMessage(WM_CLOSE);
    EXPECT_FALSE(modeless.IsWindowVisible());
    EXPECT_TRUE(IsWindow(modeless.m_hWnd));
    EXPECT_EQ(modeless.DoModal(), -1);  // already made
}

// Label editing: the parent decides; a cancel or a refusal keeps the label;
// a list without LVS_EDITLABELS takes no edit. Image indexes follow the rows.
TEST(CDialog, ListCtrlLabelEditing)
{
    ModalSampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CListCtrl& list = *dialog.GetControl<CListCtrl>(16);
    struct Case {
        const char* name;
        int list;
        int item;
        const char* text;
        BOOL taken;
        const char* label;  // after
        std::vector<std::string> asked;
    };
    // Cases run in order on one dialog. The first sets the label to "42abc", and the later refused
    // and cancelled edits keep it. An out-of-range row and list 17 are refused without asking the
    // parent.
    const Case cases[] = {
        {"taken", 16, 0, "42abc", TRUE, "42abc", {"42abc"}},
        {"refused", 16, 0, "x", FALSE, "42abc", {"x"}},
        {"cancelled", 16, 0, nullptr, FALSE, "42abc", {"(null)"}},
        {"no such row: not asked", 16, 3, "5", FALSE, "42abc", {}},
        {"a list without LVS_EDITLABELS", 17, 0, "5", FALSE, "1", {}},
    };
    for (const Case& c : cases) {
        dialog.asked.clear();
        CListCtrl& target = *dialog.GetControl<CListCtrl>(c.list);
        EXPECT_EQ(target.EndLabelEdit(c.item, c.text), c.taken) << c.name;
        EXPECT_EQ(target.GetItemText(0, 0), CString(c.label)) << c.name;
        EXPECT_EQ(dialog.asked, c.asked) << c.name;
    }
    EXPECT_EQ(list.GetItemImage(0), -1);
    EXPECT_EQ(list.InsertItem(0, "first", 1), 0);
    // With three rows present, InsertItem at 5 appends at 2. A row inserted without an image, and
    // an index past the last row, both read -1.
    EXPECT_EQ(list.InsertItem(5, "last", 0), 2);
    EXPECT_EQ((std::vector<int>{list.GetItemImage(0), list.GetItemImage(1), list.GetItemImage(2), list.GetItemImage(3)}),
              (std::vector<int>{1, -1, 0, -1}));
    EXPECT_TRUE(list.DeleteItem(0));
    // Deleting row 0 moves the rows up, so the image 0 of "last" now sits at row 1.
    EXPECT_EQ(list.GetItemImage(1), 0);
    EXPECT_GT(list.GetStringWidth("TraceLevel"), list.GetStringWidth("Trace"));
    EXPECT_EQ(list.GetStringWidth(""), 0);
    EXPECT_TRUE(list.SetColumnWidth(0, 77));
    EXPECT_EQ(list.GetColumnWidth(0), 77);
    // Column 4 does not exist; the list has one column.
    EXPECT_FALSE(list.SetColumnWidth(4, 77));

    // The image list: masked pixels are transparent, the others opaque.
    CImageList images;
    // A zero image width is refused.
    EXPECT_FALSE(images.Create(0, 12, ILC_MASK, 2, 0));
    ASSERT_TRUE(images.Create(2, 1, ILC_MASK | ILC_COLOR32, 2, 0));
    const DWORD pixels[2] = {0x00FFFFFF, 0x000000FF};
    CBitmap bitmap, wrongSize;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 1, 1, 32, pixels));
    ASSERT_TRUE(wrongSize.CreateBitmap(3, 1, 1, 32, nullptr));
    // A pixel equal to the mask colour keeps a zero alpha, and any other gets 0xFF in its top
    // byte, so 0x000000FF becomes 0xFF0000FF. A bitmap that is not 2 by 1 is refused with -1 and
    // adds no image.
    EXPECT_EQ(images.Add(&bitmap, RGB(255, 255, 255)), 0);
    EXPECT_EQ(images.Add(&wrongSize, RGB(255, 255, 255)), -1);
    EXPECT_EQ(images.GetPixels(0), (std::vector<DWORD>{0x00FFFFFF, 0xFF0000FF}));
    EXPECT_TRUE(images.GetPixels(1).empty());
    // SetImageList answers the list it replaces, none on a new control.
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
}

// A pop-up menu: the notifier sees its entries and the corner; with
// TPM_RETURNCMD the choice comes back, else it reaches the owner; a choice
// that is no enabled entry counts as none.
TEST(CDialog, PopupMenus)
{
    ScriptNotifier notifier;
    ScriptNotifierScope scope(notifier);
    CMenu unmade;
    // Before CreatePopupMenu the menu takes no entries, and tracking answers 0 without reaching
    // the notifier.
    EXPECT_FALSE(unmade.AppendMenu(MF_STRING, 1, "x"));
    EXPECT_EQ(unmade.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0u);
    EXPECT_TRUE(notifier.menus.empty());

    std::vector<UINT> commands;
    CWnd owner;
    // Records the command id of each WM_COMMAND the owner receives.
    owner.SetHandler([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_COMMAND) commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return 0;
    });
    struct Case {
        const char* name;
        UINT choice;
        UINT flags;
        UINT answer;
        std::vector<UINT> commands;
    };
    // Every case tracks the same four entries. With TPM_RETURNCMD the choice comes back when it is
    // an enabled entry, else 0 (9 is no entry, 3 is grayed). Without that flag the answer is TRUE
    // and WM_COMMAND goes to the owner unless TPM_NONOTIFY is set. When nothing was chosen the
    // answer is FALSE and nothing is sent.
    const Case cases[] = {
        {"returned", 2, TPM_RETURNCMD, 2, {}},
        {"none", 0, TPM_RETURNCMD, 0, {}},
        {"not an entry", 9, TPM_RETURNCMD, 0, {}},
        {"a grayed entry", 3, TPM_RETURNCMD, 0, {}},
        {"sent to the owner", 1, 0, TRUE, {1}},
        {"not sent with TPM_NONOTIFY", 1, TPM_NONOTIFY, TRUE, {}},
        {"nothing sent for none", 0, 0, FALSE, {}},
    };
    for (const Case& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 1, "One");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 2, "Two");
        menu.AppendMenu(MF_STRING | MF_GRAYED, 3, "Three");
        EXPECT_EQ(menu.GetMenuItemCount(), 4);
        // The separator at position 1 has id 0.
        EXPECT_EQ(menu.GetMenuItemID(1), 0u);
        commands.clear();
        notifier.menus.clear();
        notifier.menuChoice = c.choice;
        EXPECT_EQ(menu.TrackPopupMenu(c.flags, 12, 34, &owner), c.answer) << c.name;
        EXPECT_EQ(commands, c.commands) << c.name;
        EXPECT_EQ(notifier.menus, (std::vector<std::string>{"1:One,0:,2:Two,3:Three"})) << c.name;
        EXPECT_EQ(notifier.menuAt.x, 12) << c.name;
        EXPECT_EQ(notifier.menuAt.y, 34) << c.name;
        EXPECT_TRUE(menu.DestroyMenu());
        // A destroyed menu reports -1 entries.
        EXPECT_EQ(menu.GetMenuItemCount(), -1);
    }
}

// The folder chooser of the default notifier cancels.
TEST(CDialog, DefaultFolderChooserCancels)
{
    CFolderRequest request;
    request.title = "t";
    // No notifier is installed here, so the default one answers: it refuses and leaves the path
    // empty.
    EXPECT_FALSE(GetNotifier().ChooseFolder(request));
    EXPECT_TRUE(request.path.IsEmpty());
}

// GetTopWindow: a window's first child; with null, a top-level window; a
// stale handle has none.
TEST(CDialog, TopWindow)
{
    ModalSampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // The dialog's first child is the OK button, its first template row; the button itself has no
    // child.
    EXPECT_EQ(GetTopWindow(dialog.m_hWnd), dialog.GetDlgItem(IDOK)->m_hWnd);
    EXPECT_EQ(GetTopWindow(dialog.GetDlgItem(IDOK)->m_hWnd), nullptr);
    // With null, a top-level window comes back, one with no parent.
    const HWND top = GetTopWindow(nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(GetParent(top), nullptr);
    const HWND gone = dialog.m_hWnd;
    dialog.DestroyWindow();
    // After DestroyWindow the old handle gives null.
    EXPECT_EQ(GetTopWindow(gone), nullptr);
}
