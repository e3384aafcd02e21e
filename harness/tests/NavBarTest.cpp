/*
 * Drives the harness windows through their public entry points and checks what a user would see.
 * BenchTester, installed as the notifier by BenchTesterScope, records message boxes, menus, folder
 * requests and modal runs and answers them from its fields. The Bench fixture creates the windows,
 * binds an engine to a scratch folder and arms the bar. Tests press bar buttons with Press, then
 * compare bar states, visible windows, list contents and folder snapshots with expected values.
 * Some tests bind a fresh or loaded engine through Bind and unbind it before it is deleted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CActReport.h"
#include "CButton.h"
#include "CDiagActTypes.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CDialog.h"
#include "CDirDialog.h"
#include "CDoneActivity.h"
#include "CImageList.h"
#include "CListCtrl.h"
#include "CMenu.h"
#include "CNotifier.h"
#include "CProbebenchInt.h"
#include "CStringArray.h"
#include "FileFaults.h"
#include "LearnerRoad.h"
#include "ReportTable.h"
#include "TestFolder.h"

namespace {

}  // namespace

// A tester at the harness's windows: answers menus, the folder chooser and
// modal dialogs as the test says, and records what was shown.
class BenchTester : public CNotifier {
public:
    // Each message box's text, or an empty string for a null text.
    std::vector<std::string> boxes;
    std::vector<std::string> menus;  // "x,y:id text|id text..."
    // TrackPopupMenu takes the answers from the front; with none left it answers 0, which chooses
    // nothing.
    std::vector<UINT> choices;       // the menus' answers, in turn
    // Every folder request, kept even when cancelled.
    std::vector<CFolderRequest> folders;
    // false makes ChooseFolder cancel; true hands back folder.
    bool chooseFolder = false;
    CString folder;
    // Runs in place of a modal loop; it must click OK or Cancel to end the dialog.
    std::function<void(CDialog&)> modal;
    int modalRuns = 0;
    int waitCursors = 0;

    int MessageBox(const char* text, const char*, UINT type) override
    {
        boxes.emplace_back(text ? text : "");
        // The answer comes from DefaultAnswer for the box's type.
        return DefaultAnswer(type);
    }
    bool ChooseFolder(CFolderRequest& request) override
    {
        folders.push_back(request);
        if (!chooseFolder) return false;
        request.path = folder;
        return true;
    }
    UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd*) override
    {
        // For example "175,62:1 ...|2 ...|", with the entries in menu order.
        std::string shown = std::to_string(x) + "," + std::to_string(y) + ":";
        for (const CMenuEntry& e : menu.GetEntries()) shown += std::to_string(e.id) + " " + e.text.c_str() + "|";
        menus.push_back(shown);
        if (choices.empty()) return 0;
        const UINT choice = choices.front();
        choices.erase(choices.begin());
        return choice;
    }
    void RunModal(CDialog& dialog) override
    {
        ++modalRuns;
        if (modal) modal(dialog);
    }
    void BeginWaitCursor() override { ++waitCursors; }
};

struct BenchTesterScope {
    // Installs the tester for the scope's life and clears it after, so no later code reaches a
    // destroyed tester.
    explicit BenchTesterScope(BenchTester& t) { SetNotifier(&t); }
    ~BenchTesterScope() { SetNotifier(nullptr); }
};

namespace {

// A harness window by its template id: a top-level one, or a pop-up the bar owns.
CWnd* BenchWindow(UINT id)
{
    CWnd probe;
    // A probe window that the walk below skips.
    if (!probe.CreateEx(0, nullptr, "probe", 0, RECT{0, 0, 0, 0}, nullptr, 0)) return nullptr;
    CWnd* found = nullptr;
    // Walks the top-level windows in Z order; a window matches by its own id, or the bar (600)
    // matches by holding a child of that id.
    for (HWND h = GetTopWindow(nullptr); h && !found; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h == probe.m_hWnd) continue;
        if (GetDlgCtrlID(h) == static_cast<int>(id)) found = CWnd::FromHandle(h);
        else if (GetDlgCtrlID(h) == 600 && GetDlgItem(h, static_cast<int>(id)))
            found = CWnd::FromHandle(GetDlgItem(h, static_cast<int>(id)));
    }
    return found;
}

void Press(UINT button)
{
    CWnd* bar = BenchWindow(600);
    // On failure ASSERT_NE returns from Press, so no click happens.
    ASSERT_NE(bar, nullptr);
    auto* b = dynamic_cast<CButton*>(bar->GetDlgItem(static_cast<int>(button)));
    ASSERT_NE(b, nullptr);
    b->Click();
}

// "e" / "-" per bar button, in the order 606 608 614 607 611 613 609.
std::string BarStates()
{
    CWnd* bar = BenchWindow(600);
    if (!bar) return "no bar";
    std::string out;
    for (UINT id : {606u, 608u, 614u, 607u, 611u, 613u, 609u})
        out += bar->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() ? "e" : "-";
    return out;
}

// The visible harness windows among 300, 800, 1000, 200.
std::string Visible()
{
    std::string out;
    for (UINT id : {300u, 800u, 1000u, 200u}) {
        CWnd* w = BenchWindow(id);
        // The ids are separated by one space; the string is empty when none is visible.
        if (w && w->IsWindowVisible()) out += (out.empty() ? "" : " ") + std::to_string(id);
    }
    return out;
}

// The list's columns and rows: "A|B" then "x|y" per row, joined by "; ".
std::string TableOf(CListCtrl& list)
{
    std::string out;
    for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
        out += (c ? "|" : "") + std::string(list.GetColumnHeading(c).c_str());
    for (int r = 0; r < list.GetItemCount(); ++r) {
        out += "; ";
        // At least column 0 is read, so items in a list without columns still show.
        for (int c = 0; c < std::max(1, list.GetHeaderCtrl()->GetItemCount()); ++c)
            out += (c ? "|" : "") + std::string(list.GetItemText(r, c).c_str());
    }
    return out;
}

// The names that differ between two snapshots; empty when none does.
std::string Changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::string out;
    for (const auto& [name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes) out += name + " ";
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) out += name + " (gone) ";
    return out;
}

// The sample learner loaded by an engine, the sample course open meanwhile.
struct LoadedLearner {
    LoadedLearner()
    {
        if (!CopyFolderTree(VELMORA_EXAMPLES, scratch.Linux().c_str())) return;
        const CString course = scratch.Win("course") + "\\";
        learner = scratch.Win("learner") + "\\";
        // An early return leaves loaded false, and engine may still be null; the destructor calls
        // cgClose either way.
        if (!cgOpen_Database(course.c_str(), 0) || !cgOpenDiagData(1, 0, 0)) return;
        CDisciplineKey key;
        key.m_dwDisciplineId = 1;
        CLessonsData* lessons = cgGetDiagLessonsData(&key);
        CTestableData* testable = cgGetDiagTestableData(&key);
        CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
        if (!lessons || !testable || !cgGetDisciplines(course.c_str(), &disciplines) || !disciplines.Find(1)) return;
        const BYTE language = static_cast<BYTE>(disciplines.Find(1)->m_dwParam);
        engine = CDiagnosisInt::NewDiagnosis();
        // With a null harness pointer the engine traces nowhere.
        loaded = engine->Load(learner, language, language, 2, testable, lessons, nullptr);
    }
    ~LoadedLearner()
    {
        // The engine is deleted before the database closes.
        if (engine) CDiagnosisInt::DeleteDiagnosis(engine);
        cgClose();
    }
    TestFolder scratch;
    CString learner;
    CDiagnosisInt* engine = nullptr;
    bool loaded = false;
};

}  // namespace

// Windows made, an engine bound and the buttons armed for one test.
class Bench : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creation, activation and binding happen in this order; Bind then arms the buttons.
        CProbebenchInt::CreateWindows();
        CProbebenchInt::Activate(true);
        Bind(engine);
    }
    void TearDown() override
    {
        // The engine is unbound before the windows go and before it is deleted, so no window holds
        // a deleted engine.
        CProbebenchInt::DeleteTestInstance(bound);
        CProbebenchInt::DestroyWindows();
        if (engine) CDiagnosisInt::DeleteDiagnosis(engine);
    }
    void Bind(CDiagnosisInt* e)
    {
        // The previous engine is unbound first, so only one is bound at a time.
        CProbebenchInt::DeleteTestInstance(bound);
        bound = e;
        CProbebenchInt::NewTestInstance(e, folder.WinFolder());
        // false arms the bar: 611, 613 and 609 enabled, the rest disabled.
        CProbebenchInt::UpdateNavBarButtons(false);
    }
    CActReport& Report() { return engine->GetEngine()->GetActReport(); }

    CDiagnosisInt* engine = CDiagnosisInt::NewDiagnosis();
    CDiagnosisInt* bound = nullptr;
    TestFolder folder;
    BenchTester tester;
    // Declared after tester, so it is built after the tester and torn down before it.
    BenchTesterScope scope{tester};
};

// The bar: OnInitDialog disables its seven buttons and makes the counts
// window; armed, 606, 607, 608 and 614 stay disabled; the test-window menu
// below its button shows the windows in place; the student menu's choices
// change nothing.
TEST_F(Bench, BarAndMenus)
{
    CWnd* counts = BenchWindow(200);
    ASSERT_NE(counts, nullptr);
    CString caption;
    counts->GetWindowText(caption);
    // The counts window exists, hidden, before any command.
    EXPECT_EQ(caption, CString("Relevant exercices counts"));
    EXPECT_FALSE(counts->IsWindowVisible());
    CProbebenchInt::UpdateNavBarButtons(true);
    EXPECT_EQ(BarStates(), "-------");
    CProbebenchInt::UpdateNavBarButtons(false);
    EXPECT_EQ(BarStates(), "----eee");

    CWnd* bar = BenchWindow(600);
    // The menu corners follow from this move: 100 + 75 (left of 613) = 175 and 50 + 12 (bottom of
    // the buttons) = 62; 611 at 31 gives 131.
    bar->MoveWindow(100, 50, 260, 20);
    const std::string testMenu = ":1 Modifications du profil attendues|2 Derni\xE8res modifications du profil|3 Trace|"
                                 "4 Nb exo pertinents aux niveaux actuels|5 Exporter la liste des exos|"
                                 "6 Exporter les nombres d'exo pertinents|7 Temps pass\xE9 dans exo|";
    const std::string studentMenu = ":1 Profil synth\xE9tique|2 Objectif|";
    struct Step {
        const char* name;
        UINT button;
        UINT choice;
        std::string menu;  // as shown, its corner first
        std::string visible;
    };
    // Windows stay shown from step to step, so the visible list only grows.
    const Step steps[] = {
        {"nothing chosen", 613, 0, "175,62" + testMenu, ""},
        {"1: the expected updates", 613, 1, "175,62" + testMenu, "300"},
        {"2: the profile updates", 613, 2, "175,62" + testMenu, "300 800"},
        {"3: the trace window", 613, 3, "175,62" + testMenu, "300 800 1000"},
        {"student menu, 1", 611, 1, "131,62" + studentMenu, "300 800 1000"},
        {"student menu, 2", 611, 2, "131,62" + studentMenu, "300 800 1000"},
    };
    for (const Step& s : steps) {
        tester.menus.clear();
        // One answer per press, taken by the single menu shown.
        tester.choices = {s.choice};
        Press(s.button);
        EXPECT_EQ(tester.menus, std::vector<std::string>{s.menu}) << s.name;
        EXPECT_EQ(Visible(), s.visible) << s.name;
        EXPECT_EQ(BarStates(), "----eee") << s.name;
        EXPECT_TRUE(tester.boxes.empty()) << s.name;
        EXPECT_TRUE(tester.folders.empty()) << s.name;
        EXPECT_EQ(tester.modalRuns, 0) << s.name;
    }
    // Shown in place: where they were, as big as they were.
    RECT place{};
    BenchWindow(300)->GetWindowRect(&place);
    // The expected-updates window keeps its template rectangle.
    EXPECT_EQ(place, (RECT{0, 0, 325, 241}));
    // No command here wrote a file into the bound folder.
    EXPECT_TRUE(folder.List().empty());
}

// The counts as a table over given lines.
TEST(BenchReports, TableOverGivenLines)
{
    // A counts window built from its own template, with list 201 as in the real one.
    const DialogTemplate counts{200, "", WS_POPUP, {0, 0, 331, 178}, {{"SysListView32", "", 201, LVS_REPORT, {0, 20, 331, 177}}}};
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::string table;
    };
    const Case cases[] = {
        {"two fields, no final tab: the first only", {"Activity\tL1\t", "Dialogue\t3  (1.0)"}, "Activity|L1; Dialogue|"},
        {"with the final tab: both", {"Activity\tL1\t", "Dialogue\t3  (1.0)\t"}, "Activity|L1; Dialogue|3  (1.0)"},
        {"a title line alone: columns, no item", {"Activity\tv001\t2\t"}, "Activity|v001|2"},
        {"more fields than columns", {"A\t", "x\ty\tz\t"}, "A; x"},
        {"no tab at all: no field", {"Activity", "Dialogue"}, ""},
        {"no line: the earlier content stays", {}, "Activity|L1; Dialogue|3  (1.0)"},
    };
    CDialog window(counts);
    ASSERT_TRUE(window.Create());
    CListCtrl& list = *window.GetControl<CListCtrl>(201);
    const Case* earlier = nullptr;
    for (const Case& c : cases) {
        // Before the empty case the list is filled with case 1's lines, which must then survive.
        if (c.lines.empty() && earlier) {
            CStringArray previous;
            for (const char* line : cases[1].lines) previous.Add(line);
            FillReportTable(list, previous);
        }
        CStringArray lines;
        for (const char* line : c.lines) lines.Add(line);
        FillReportTable(list, lines);
        EXPECT_EQ(TableOf(list), c.table) << c.name;
        for (int col = 0; col < list.GetHeaderCtrl()->GetItemCount(); ++col) {
            EXPECT_EQ(list.GetColumnWidth(col), 50) << c.name;
            EXPECT_EQ(list.GetColumnFormat(col), LVCFMT_LEFT) << c.name;
        }
        earlier = &c;
    }
}

// Command 7: one line per activity type with time, then the total; both
// conjugation rows show the time of their shared place.
TEST_F(Bench, TimeSpent)
{
    struct Case {
        const char* name;
        std::vector<std::pair<CDiagActTypes::ID, int>> spent;  // lesson 1
        std::string box;
    };
    // 3725 s is 3600 + 120 + 5, hence 1h, 2min, 5sec.
    const Case cases[] = {
        {"no time: an empty box", {}, ""},
        {"3725 s of dialogue", {{CDiagActTypes::Dialogue, 3725}},
         "Dialogue : 1h, 2min, 5sec\n\nTotal : 1h, 2min, 5sec"},
        {"conjugation", {{CDiagActTypes::Conjugation, 65}},
         "Conjugaison : 0h, 1min, 5sec\nConjugaison du verbe : 0h, 1min, 5sec\n\nTotal : 0h, 1min, 5sec"},
    };
    for (const Case& c : cases) {
        CDiagnosisInt* fresh = CDiagnosisInt::NewDiagnosis();
        // Times are set on the fresh engine before it is bound.
        for (const auto& [type, seconds] : c.spent) fresh->GetEngine()->GetActReport().AddActivityTime(1, type, seconds);
        Bind(fresh);
        tester.boxes.clear();
        tester.choices = {7};
        Press(613);
        EXPECT_EQ(tester.boxes, std::vector<std::string>{c.box}) << c.name;
        // The fresh engine is unbound before deletion, and bound is cleared so TearDown does not
        // unbind it again.
        CProbebenchInt::DeleteTestInstance(fresh);
        bound = nullptr;
        CDiagnosisInt::DeleteDiagnosis(fresh);
    }
}

// Command 4: the counts window shown in place with the engine's report.
TEST_F(Bench, RelevantCounts)
{
    tester.choices = {4};
    Press(613);
    EXPECT_EQ(Visible(), "200");
    CStringArray lines;
    engine->GetRelevantActReport(&lines);
    ASSERT_GT(lines.GetSize(), 0);
    auto* list = dynamic_cast<CListCtrl*>(BenchWindow(200)->GetDlgItem(201));
    ASSERT_NE(list, nullptr);
    // The title line becomes the columns, so there is one item fewer than there are lines.
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(lines.GetSize()) - 1);
    EXPECT_EQ(list->GetColumnHeading(0), CString("Activity"));
    EXPECT_EQ(list->GetItemText(0, 0), CString("Dialogue"));
}

// Commands 5 and 6: the picker's text; "ActReport.txt" holds what the
// engine exports; "NbRelExo.txt" the report lines ended by CR LF; a cancel
// does nothing; a folder that cannot be written is said, nothing changes.
TEST_F(Bench, Exports)
{
    // A done activity makes the exported report non-empty.
    ASSERT_NE(Report().AddRecord(CDoneActivity(1, CDiagActTypes::Dialogue, 5, CDoneActivity::WON, CTime(1000000)), true,
                                 false),
              nullptr);
    folder.MakeFolder("out");
    // A plain file where a folder is chosen makes the write fail.
    folder.Put("file", "a file where the folder should be");
    ASSERT_TRUE(engine->ExportActReportInFile(folder.Win("expected.txt")));
    const std::string activities = folder.Get("expected.txt");
    ASSERT_FALSE(activities.empty());
    CStringArray lines;
    engine->GetRelevantActReport(&lines);
    std::string counts;
    // The expected bytes of NbRelExo.txt: each report line ended by CR LF.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) counts += std::string(lines[i].c_str()) + "\r\n";

    struct Case {
        const char* name;
        UINT command;
        bool choose;
        const char* sub;       // the folder chosen
        bool old;              // an old file there
        bool failing;          // writes and commits fail
        const char* file;      // written there, "" for none
        std::string bytes;
        std::vector<std::string> boxes;
    };
    const auto cannot = [&](const char* sub, const char* name) {
        return "Cannot write the file: " + folder.Win(sub).str() + "\\" + name;
    };
    const Case cases[] = {
        {"activities", 5, true, "out", false, false, "out/ActReport.txt", activities, {}},
        {"counts", 6, true, "out", false, false, "out/NbRelExo.txt", counts, {}},
        {"activities over an old file", 5, true, "out", true, false, "out/ActReport.txt", activities, {}},
        {"counts over an old file", 6, true, "out", true, false, "out/NbRelExo.txt", counts, {}},
        {"activities, cancelled", 5, false, "out", true, false, "", "", {}},
        {"counts, cancelled", 6, false, "out", true, false, "", "", {}},
        {"activities, no such folder", 5, true, "file", false, false, "", "", {cannot("file", "ActReport.txt")}},
        {"counts, no such folder", 6, true, "file", false, false, "", "", {cannot("file", "NbRelExo.txt")}},
        {"activities, a failed write keeps the old file", 5, true, "out", true, true, "", "",
         {cannot("out", "ActReport.txt")}},
        {"counts, a failed write keeps the old file", 6, true, "out", true, true, "", "",
         {cannot("out", "NbRelExo.txt")}},
    };
    for (const Case& c : cases) {
        // Each case starts with no output files, or with old ones when c.old is set.
        std::filesystem::remove(folder.Linux("out/ActReport.txt"));
        std::filesystem::remove(folder.Linux("out/NbRelExo.txt"));
        if (c.old) {
            folder.Put("out/ActReport.txt", "old");
            folder.Put("out/NbRelExo.txt", "old");
        }
        const auto before = folder.Snapshot();
        // With faults on, every write and commit fails from the first.
        if (c.failing) {
            FileFaults::FailWritesAfter(0);
            FileFaults::FailCommitsAfter(0);
        }
        tester.boxes.clear();
        tester.folders.clear();
        tester.chooseFolder = c.choose;
        tester.folder = folder.Win(c.sub);
        tester.choices = {c.command};
        Press(613);
        // Faults are turned off right after the command, so the checks below can read files.
        FileFaults::Off();
        // Exactly one folder request per command, even when it is cancelled or the write fails.
        ASSERT_EQ(tester.folders.size(), 1u) << c.name;
        EXPECT_EQ(tester.folders[0].title, CString("Select the directory that will contain the file.")) << c.name;
        EXPECT_TRUE(tester.folders[0].root.IsEmpty()) << c.name;
        EXPECT_EQ(tester.boxes, c.boxes) << c.name;
        auto expected = before;
        // Only the named file may differ from the snapshot taken before.
        if (*c.file) expected[c.file] = c.bytes;
        EXPECT_EQ(Changed(expected, folder.Snapshot()), "") << c.name;
        if (*c.file) {
            EXPECT_EQ(folder.Get(c.file), c.bytes) << c.name;
        }
    }
}

// The picker: the selection as the chooser gets it, the folder as it comes
// back; a root that maps to no folder gives false without asking; a cancel
// leaves m_strPath.
TEST(BenchPicker, DoBrowse)
{
    BenchTester tester;
    BenchTesterScope scope(tester);
    TestFolder folder;
    struct Case {
        const char* name;
        std::string initDir;
        const char* selDir;
        const char* title;
        bool choose;
        bool result;
        int asked;
        const char* selection;  // as the chooser got it
        const char* path;       // m_strPath after
    };
    const std::string root = folder.Win().str();
    // The chooser always answers "C:\\"; "before" marks a path left untouched.
    const Case cases[] = {
        {"a root selection keeps its backslash", "", "C:\\", "", true, true, 1, "C:\\", "C:\\"},
        {"a longer one loses it", "", "C:\\data\\", "t", true, true, 1, "C:\\data", "C:\\"},
        {"no selection", "", "", "t", true, true, 1, "", "C:\\"},
        {"a root that is a folder", root, "", "t", true, true, 1, "", "C:\\"},
        {"cancelled", "", "", "t", false, false, 1, "", "before"},
        {"an unmapped drive: not asked", "Q:\\nowhere", "", "t", true, false, 0, "", "before"},
        {"a UNC root: not asked", "\\\\server\\share", "", "t", true, false, 0, "", "before"},
        {"a missing folder: not asked", root + "\\missing", "", "t", true, false, 0, "", "before"},
    };
    for (const Case& c : cases) {
        tester.folders.clear();
        tester.chooseFolder = c.choose;
        tester.folder = "C:\\";
        CDirDialog picker;
        picker.m_strPath = "before";
        // A successful browse must reset it to 0.
        picker.m_iImageIndex = 5;
        picker.m_strInitDir = c.initDir.c_str();
        picker.m_strSelDir = c.selDir;
        picker.m_strTitle = c.title;
        EXPECT_EQ(picker.DoBrowse(nullptr), c.result) << c.name;
        EXPECT_EQ(picker.m_strPath, CString(c.path)) << c.name;
        // Roots that map to no folder return false without asking the chooser.
        ASSERT_EQ(static_cast<int>(tester.folders.size()), c.asked) << c.name;
        if (c.asked) {
            EXPECT_EQ(tester.folders[0].selection, CString(c.selection)) << c.name;
            EXPECT_EQ(tester.folders[0].title, CString(c.title)) << c.name;
            EXPECT_EQ(tester.folders[0].root, CString(c.initDir.c_str())) << c.name;
        }
        if (c.result) {
            EXPECT_EQ(picker.m_iImageIndex, 0) << c.name;
        }
    }
}

// The parameters dialog over the bound engine: its 41 rows; the bounds
// checked as each edit ends; OK stores kinds 0 and 1 and saves the file;
// Cancel stores nothing; a failed save is said, the values kept in the set.
TEST_F(Bench, Parameters)
{
    // No bound engine: nothing.
    CProbebenchInt::DeleteTestInstance(bound);
    // With no bound engine, the Parameters button opens no dialog.
    Press(609);
    EXPECT_EQ(tester.modalRuns, 0);

    LoadedLearner sample;
    ASSERT_TRUE(sample.loaded);
    Bind(sample.engine);
    CDiagnosisParms& parms = *sample.engine->GetDiagParameters();
    const std::string file = "learner/Diag/Paramtrs.dgn";

    // The rows as OnInitDialog makes them.
    tester.modal = [&](CDialog& dialog) {
        auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(2015));
        ASSERT_NE(list, nullptr);
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, CString("Rerorovid : Parameters"));
        ASSERT_EQ(list->GetItemCount(), 41);
        EXPECT_EQ(list->GetColumnHeading(0), CString("Value"));
        EXPECT_EQ(list->GetColumnWidth(0), 50);
        EXPECT_EQ(list->GetColumnHeading(1), CString("Name"));
        int widest = 0;
        for (int i = 0; i < 41; ++i) {
            const auto id = static_cast<CDiagnosisParms::PARM_ID>(i);
            const int kind = CDiagnosisParms::GetType(id);
            CString value;
            value.Format("%d", static_cast<int>(parms.GetVal(id)));
            // Kind 3 rows show "unused", and every row shows its kind as its image index.
            EXPECT_EQ(list->GetItemText(i, 0), kind == 3 ? CString("unused") : value) << i;
            EXPECT_EQ(list->GetItemText(i, 1), CDiagnosisParms::GetStr(id)) << i;
            EXPECT_EQ(list->GetItemImage(i), kind) << i;
            widest = std::max(widest, list->GetStringWidth(CDiagnosisParms::GetStr(id).c_str()));
        }
        // The name column is half again as wide as its widest name: 200 pixels give 300.
        EXPECT_EQ(list->GetColumnWidth(1), widest * 3 / 2);
        CImageList* images = list->GetImageList(LVSIL_SMALL);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->GetImageCount(), 2);
        EXPECT_EQ(images->GetPixels(0)[0], 0x00FFFFFFu);         // the white corner is the mask
        EXPECT_EQ(images->GetPixels(0)[6 * 12 + 6], 0xFF0000FFu);  // a blue disc
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDCANCEL))->Click();
    };
    Press(609);
    EXPECT_EQ(tester.modalRuns, 1);

    // Edits, each as the user ends it.
    struct Edit {
        const char* name;
        int row;
        const char* text;
        bool taken;
        std::string box;
    };
    // An accepted value becomes the label; a rejected one keeps the old label and may show a
    // bounds message. A value too big for an int is refused on a row bounded 1 to 100 and stored
    // as INT_MAX on a row with no bound.
    const Edit edits[] = {
        {"-1 on a row of 0 to 3", CDiagnosisParms::TraceLevel, "-1", false, "Invalid parameter (min=0, max=3) !"},
        {"4 on TraceLevel", CDiagnosisParms::TraceLevel, "4", false, "Invalid parameter (min=0, max=3) !"},
        {"3 on TraceLevel", CDiagnosisParms::TraceLevel, "3", true, ""},
        {"empty: the old label", CDiagnosisParms::GoodOnAvailablePct, "", false, ""},
        {"cancelled", CDiagnosisParms::GoodOnAvailablePct, nullptr, false, ""},
        {"12abc", CDiagnosisParms::Coef_CE, "12abc", true, ""},
        {"99999999999 on a bounded row", CDiagnosisParms::GoodOnAvailablePct, "99999999999", false,
         "Invalid parameter (min=1, max=100) !"},
        {"99999999999 on an unbounded row", CDiagnosisParms::NotionCountMinForSemFam, "99999999999", true, ""},
        {"an internal row takes a label", CDiagnosisParms::VoiceSpeed, "5", true, ""},
    };
    const auto edit = [&](CListCtrl& list) {
        for (const Edit& e : edits) {
            tester.boxes.clear();
            const CString before = list.GetItemText(e.row, 0);
            // A null text stands for a cancelled edit.
            EXPECT_EQ(list.EndLabelEdit(e.row, e.text) != FALSE, e.taken) << e.name;
            EXPECT_EQ(list.GetItemText(e.row, 0), e.taken ? CString(e.text) : before) << e.name;
            EXPECT_EQ(tester.boxes, e.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{e.box})
                << e.name;
        }
    };

    // Cancel: the set and the file as they were.
    const unsigned traceLevel = parms.GetVal(CDiagnosisParms::TraceLevel);
    // A snapshot of the scratch folder, for the Cancel and failed-save cases.
    auto before = sample.scratch.Snapshot();
    tester.modal = [&](CDialog& dialog) {
        edit(*dynamic_cast<CListCtrl*>(dialog.GetDlgItem(2015)));
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDCANCEL))->Click();
    };
    tester.boxes.clear();
    Press(609);
    EXPECT_EQ(Changed(before, sample.scratch.Snapshot()), "");
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::TraceLevel), traceLevel);

    // A failed save: said; the values stay set; the file unchanged.
    tester.modal = [&](CDialog& dialog) {
        edit(*dynamic_cast<CListCtrl*>(dialog.GetDlgItem(2015)));
        // Cleared so that only the save's box is left to check.
        tester.boxes.clear();
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDOK))->Click();
    };
    // Every write and commit fails, so the save fails.
    FileFaults::FailCommitsAfter(0);
    FileFaults::FailWritesAfter(0);
    Press(609);
    FileFaults::Off();
    EXPECT_EQ(tester.boxes, std::vector<std::string>{"Cannot save the parameters."});
    EXPECT_EQ(Changed(before, sample.scratch.Snapshot()), "");
    // The values were set before the save failed, and they stay set.
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::TraceLevel), 3u);

    // OK: kinds 0 and 1 stored (12abc as 12), the file written.
    parms.SetVal(CDiagnosisParms::TraceLevel, traceLevel, false);
    const unsigned voiceSpeed = parms.GetVal(CDiagnosisParms::VoiceSpeed);
    tester.modal = [&](CDialog& dialog) {
        edit(*dynamic_cast<CListCtrl*>(dialog.GetDlgItem(2015)));
        tester.boxes.clear();
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDOK))->Click();
    };
    const int cursors = tester.waitCursors;
    Press(609);
    EXPECT_TRUE(tester.boxes.empty());
    // Saving shows one wait cursor.
    EXPECT_EQ(tester.waitCursors, cursors + 1);
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::TraceLevel), 3u);
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::Coef_CE), 12u);
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::NotionCountMinForSemFam), static_cast<unsigned>(INT_MAX));
    // The internal row's edited label is not stored.
    EXPECT_EQ(parms.GetVal(CDiagnosisParms::VoiceSpeed), voiceSpeed);
    const std::string saved = sample.scratch.Get(file);
    EXPECT_NE(saved.find("TraceLevel=3\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Coef_CE=12\r\n"), std::string::npos) << saved;
    // Internal rows are not written to the file.
    EXPECT_EQ(saved.find("VoiceSpeed"), std::string::npos) << saved;
    // Unbound before sample destroys its engine.
    CProbebenchInt::DeleteTestInstance(sample.engine);
    bound = nullptr;
}
