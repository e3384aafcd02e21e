#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CButton.h"
#include "CDiagnosisInt.h"
#include "CDiagnosisParms.h"
#include "CFile.h"
#include "CGloV6Impl.h"
#include "CLessonsData.h"
#include "CListBox.h"
#include "CListCtrl.h"
#include "CNotifier.h"
#include "CProbebenchInt.h"
#include "CTime.h"
#include "FileFaults.h"
#include "FileSystem.h"
#include "TestFolder.h"
#include "TestTimeLocale.h"

namespace {

const UINT kBarButtons[7] = {606, 608, 614, 607, 611, 613, 609};

// The harness's top-level window made from template id; null when none.
CWnd* HarnessWindow(UINT id)
{
    CWnd probe;  // a top-level window of ours, to walk its siblings
    if (!probe.CreateEx(0, nullptr, "probe", 0, RECT{0, 0, 0, 0}, nullptr, 0)) return nullptr;
    for (HWND h = GetWindow(probe.m_hWnd, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h != probe.m_hWnd && GetDlgCtrlID(h) == static_cast<int>(id)) return CWnd::FromHandle(h);
    return nullptr;
}

// "e" for each enabled bar button, "-" for each disabled one, in kBarButtons order.
std::string BarButtons()
{
    CWnd* bar = HarnessWindow(600);
    if (!bar) return "no bar";
    std::string out;
    for (UINT id : kBarButtons) {
        CWnd* button = bar->GetDlgItem(static_cast<int>(id));
        out += !button ? "?" : button->IsWindowEnabled() ? "e" : "-";
    }
    return out;
}

CString Caption(UINT id)
{
    CString text;
    if (CWnd* window = HarnessWindow(id)) window->GetWindowText(text);
    return text;
}

CListBox* TraceList()
{
    CWnd* trace = HarnessWindow(1000);
    return trace ? dynamic_cast<CListBox*>(trace->GetDlgItem(1001)) : nullptr;
}

std::vector<std::string> ListLines()
{
    std::vector<std::string> out;
    CListBox* list = TraceList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CString line;
        list->GetText(i, line);
        out.emplace_back(line.c_str());
    }
    return out;
}

}  // namespace

// An engine whose parameters the test sets; deleted with the fixture.
struct Engine {
    Engine() : handle(CDiagnosisInt::NewDiagnosis()) {}
    ~Engine()
    {
        if (handle) CDiagnosisInt::DeleteDiagnosis(handle);
    }
    void Set(CDiagnosisParms::PARM_ID id, unsigned value) { handle->GetDiagParameters()->SetVal(id, value, false); }
    CDiagnosisInt* handle;
};

// Windows made for one test and destroyed after it.
class Probebench : public ::testing::Test {
protected:
    void SetUp() override { CProbebenchInt::CreateWindows(); }
    void TearDown() override
    {
        CProbebenchInt::DeleteTestInstance(engine.handle);
        CProbebenchInt::SetLessonsData(nullptr);
        CProbebenchInt::DestroyWindows();
    }
    Engine engine;
    TestFolder folder;
};

// The facade's window and binding members, step by step.
TEST(ProbebenchFacade, WindowsAndBinding)
{
    Engine engine, other;
    TestFolder folder;
    struct Step {
        const char* name;
        std::function<void()> call;
        bool active;
        std::string buttons;
    };
    const Step steps[] = {
        {"before CreateWindows: nothing", [] { CProbebenchInt::Activate(true); }, false, "no bar"},
        {"four hidden windows, buttons disabled", [] { CProbebenchInt::CreateWindows(); }, false, "-------"},
        {"shown", [] { CProbebenchInt::Activate(true); }, true, "-------"},
        {"armed without engine: all disabled", [] { CProbebenchInt::UpdateNavBarButtons(false); }, true, "-------"},
        {"bound and armed", [&] {
             CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
             CProbebenchInt::UpdateNavBarButtons(false);
         }, true, "----eee"},
        {"true disables all", [] { CProbebenchInt::UpdateNavBarButtons(true); }, true, "-------"},
        {"armed again", [] { CProbebenchInt::UpdateNavBarButtons(false); }, true, "----eee"},
        {"another engine deleted: nothing", [&] { CProbebenchInt::DeleteTestInstance(other.handle); }, true,
         "----eee"},
        {"the bound one: disabled", [&] { CProbebenchInt::DeleteTestInstance(engine.handle); }, true, "-------"},
        {"unbound: arming disables", [] { CProbebenchInt::UpdateNavBarButtons(false); }, true, "-------"},
        {"hidden", [] { CProbebenchInt::Activate(false); }, false, "-------"},
        {"destroyed", [] { CProbebenchInt::DestroyWindows(); }, false, "no bar"},
        {"after: every member does nothing", [&] {
             CProbebenchInt::Activate(true);
             CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
             CProbebenchInt::UpdateNavBarButtons(false);
             CProbebenchInt::Trace("Activity found: x");
             CProbebenchInt::TraceWork(1, 2, 3, CCompetence::EE_GRAM, CTime(0), CTime(0), CCompetence::GOOD);
             CProbebenchInt::TraceExpectedWork(1, 2, 3, CActCompetences::TEST, 1, 2, CCompetence::EE_GRAM);
             CProbebenchInt::ResetTraceList();
             CProbebenchInt::ResetWorkTraces();
             CProbebenchInt::ResetExpectedWorkTraces();
             CProbebenchInt::DeleteTestInstance(engine.handle);
         }, false, "no bar"},
    };
    EXPECT_FALSE(CProbebenchInt::IsActive());
    for (const Step& s : steps) {
        s.call();
        EXPECT_EQ(CProbebenchInt::IsActive(), s.active) << s.name;
        EXPECT_EQ(BarButtons(), s.buttons) << s.name;
        if (std::string(s.name) == "four hidden windows, buttons disabled") {
            for (UINT id : {600u, 300u, 800u, 1000u}) {
                ASSERT_NE(HarnessWindow(id), nullptr) << id;
                EXPECT_FALSE(HarnessWindow(id)->IsWindowVisible()) << id;
            }
            EXPECT_EQ(Caption(1000), CString("Rerorovid Trace Window"));
        }
    }
    EXPECT_TRUE(folder.List().empty());  // level 1 and no "Diag": nothing written
}

// Trace lines by level: the caption at every level; activity lines (also
// with a lower-case "error") to both files and the list from level 1, the
// others from level 2; bytes kept, the last LF written as CR LF.
TEST_F(Probebench, TraceByLevel)
{
    const std::vector<std::string> lines = {"Loading user data.", "Activity found:\tDialogue\tin 5ms",
                                            "an error\xE9 here\n", "UpdateRelevantExoList for lesson 3\r\n"};
    struct Case {
        unsigned level;
        std::string act;    // ActTrace.dgn after, "-" for none
        std::string trace;  // Trace.dgn after, "-" for none
        size_t listed;
    };
    const std::string activity = "Activity found:\tDialogue\tin 5ms\r\nan error\xE9 here\r\n"
                                 "UpdateRelevantExoList for lesson 3\r\r\n";
    const Case cases[] = {
        {0, "-", "-", 0},
        {1, activity, activity, 3},
        {2, activity, "Loading user data.\r\n" + activity, 4},
        {3, activity, "Loading user data.\r\n" + activity, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        TestFolder learner;
        learner.MakeFolder("Diag");
        engine.Set(CDiagnosisParms::TraceLevel, c.level);
        CProbebenchInt::NewTestInstance(engine.handle, learner.WinFolder());
        CProbebenchInt::ResetTraceList();
        for (const std::string& line : lines) {
            CProbebenchInt::Trace(line.c_str());
            EXPECT_EQ(Caption(600), CString(("Rerorovid : " + line).c_str()));
        }
        // An empty text changes nothing, not even the caption.
        CProbebenchInt::Trace("");
        EXPECT_EQ(Caption(600), CString(("Rerorovid : " + lines.back()).c_str()));
        EXPECT_EQ(learner.Has("Diag/ActTrace.dgn") ? learner.Get("Diag/ActTrace.dgn") : "-", c.act);
        EXPECT_EQ(learner.Has("Diag/Trace.dgn") ? learner.Get("Diag/Trace.dgn") : "-", c.trace);
        EXPECT_EQ(ListLines().size(), c.listed);
        if (c.listed) {
            EXPECT_EQ(ListLines().back(), "UpdateRelevantExoList for lesson 3\r\n");
        }
    }
}

// The trace files are written in text mode: every line feed of a text, not
// only its last, goes to disk as CR LF; the list keeps the text as it came.
TEST_F(Probebench, TraceFilesInTextMode)
{
    folder.MakeFolder("Diag");
    engine.Set(CDiagnosisParms::TraceLevel, 2);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
    CProbebenchInt::ResetTraceList();
    CProbebenchInt::Trace("Activity found:\tA\nsecond\n\nthird");
    CProbebenchInt::Trace("plain\nline\n");
    EXPECT_EQ(folder.Get("Diag/ActTrace.dgn"), "Activity found:\tA\r\nsecond\r\n\r\nthird\r\n");
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"),
              "Activity found:\tA\r\nsecond\r\n\r\nthird\r\nplain\r\nline\r\n");
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"Activity found:\tA\nsecond\n\nthird\n", "plain\nline\n"}));
}

// The list keeps 501 lines and scrolls so that the last fits; a folder that
// cannot be written skips the files only.
TEST_F(Probebench, TraceListAndUnwritableFolder)
{
    engine.Set(CDiagnosisParms::TraceLevel, 2);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());  // no "Diag" folder
    CListBox* list = TraceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHorizontalExtent(), 1024);
    list->MoveWindow(0, 0, 300, 100);
    list->SetItemHeight(0, 16);
    for (int i = 0; i < 10; ++i) CProbebenchInt::TraceFormat("line %d", i);
    EXPECT_EQ(list->GetTopIndex(), 3);  // index 9, 6 lines fit
    for (int i = 10; i < 502; ++i) CProbebenchInt::TraceFormat("line %d", i);
    const std::vector<std::string> listed = ListLines();
    ASSERT_EQ(listed.size(), 501u);
    EXPECT_EQ(listed.front(), "line 1\n");
    EXPECT_EQ(listed.back(), "line 501\n");
    EXPECT_EQ(list->GetTopIndex(), 501 - 6);  // from the index the line was added at
    EXPECT_TRUE(folder.List().empty());
    // The trace list's reset empties it.
    CProbebenchInt::ResetTraceList();
    EXPECT_EQ(list->GetCount(), 0);
}

// TraceFormat formats any length; bytes 0x80 to 0xFF arrive whole.
TEST_F(Probebench, TraceFormatLong)
{
    folder.MakeFolder("Diag");
    engine.Set(CDiagnosisParms::TraceLevel, 2);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
    std::string text;
    for (int i = 0; i < 10000; ++i) text += static_cast<char>(0x80 + i % 0x80);
    CProbebenchInt::TraceFormat("%s", text.c_str());
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"), text + "\r\n");
    EXPECT_EQ(ListLines(), std::vector<std::string>{text + "\n"});
}

// The trace files stay open between lines, holding nothing against others:
// a file deleted or replaced between two lines gets the next line anew; a
// line is skipped (the list still takes it) while another open holds the file.
TEST_F(Probebench, TraceFilesBetweenLines)
{
    folder.MakeFolder("Diag");
    engine.Set(CDiagnosisParms::TraceLevel, 2);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
    CProbebenchInt::ResetTraceList();
    CProbebenchInt::Trace("one");
    ASSERT_TRUE(DeleteFile(folder.Win("Diag\\Trace.dgn").c_str()));
    CProbebenchInt::Trace("two");
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"), "two\r\n");
    folder.Put("Diag/other", "kept\r\n");
    ASSERT_TRUE(MoveFile(folder.Win("Diag\\Trace.dgn").c_str(), folder.Win("Diag\\old").c_str()));
    ASSERT_TRUE(MoveFile(folder.Win("Diag\\other").c_str(), folder.Win("Diag\\Trace.dgn").c_str()));
    CProbebenchInt::Trace("three");
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"), "kept\r\nthree\r\n");
    {
        CFile other;
        ASSERT_TRUE(other.Open(folder.Win("Diag\\Trace.dgn").c_str(), CFile::modeRead | CFile::shareDenyNone));
        CProbebenchInt::Trace("four");
    }
    CProbebenchInt::Trace("five");
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"), "kept\r\nthree\r\nfive\r\n");
    EXPECT_EQ(folder.Get("Diag/old"), "two\r\n");
    EXPECT_EQ(ListLines().size(), 5u);
}

// A trace line that cannot be appended is told with its file and cause; a
// run that failed puts the trace files back as they were when the engine was
// bound: cut back, or removed when the binding made them.
TEST_F(Probebench, FailedAppendToldAndFilesPutBack)
{
    struct Case {
        const char* name;
        const char* before;  // Trace.dgn at the binding; null: missing
        bool fail;           // the second line's write fails
        const char* written;  // Trace.dgn before the files are put back
        const char* reason;   // "" none
    };
    const Case cases[] = {
        {"a new file", nullptr, false, "one\r\ntwo\r\n", ""},
        {"an old file", "old\r\n", false, "old\r\none\r\ntwo\r\n", ""},
        {"a line that fails", "old\r\n", true, "old\r\none\r\n", "cannot append a trace line: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string user = "u" + std::to_string(n++);
        const std::string diag = user + "/Diag";
        folder.MakeFolder(diag);
        if (c.before) folder.Put(diag + "/Trace.dgn", c.before);
        engine.Set(CDiagnosisParms::TraceLevel, 2);
        CProbebenchInt::NewTestInstance(engine.handle, folder.Win(user) + "\\");
        CProbebenchInt::Trace("one");
        if (c.fail) FileFaults::FailWritesAfter(0);
        CProbebenchInt::Trace("two");
        FileFaults::Off();
        EXPECT_EQ(folder.Get(diag + "/Trace.dgn"), c.written);
        const FailureCause cause = CProbebenchInt::TraceFailure();
        EXPECT_EQ(cause.reason.substr(0, std::strlen(c.reason)), c.reason);
        EXPECT_EQ(cause.reason.size() > std::strlen(c.reason), *c.reason != 0) << cause.reason;
        if (*c.reason) {
            EXPECT_EQ(std::string(cause.file.c_str()), folder.Win(user + "\\Diag\\Trace.dgn").str());
        }
        EXPECT_TRUE(CProbebenchInt::RestoreTraceFiles());
        EXPECT_EQ(folder.Has(diag + "/Trace.dgn"), c.before != nullptr);
        if (c.before) {
            EXPECT_EQ(folder.Get(diag + "/Trace.dgn"), c.before);
        }
    }
}

// Binding trims Trace.dgn above 1048576 bytes to its last 524288, once per
// folder, not at level 0; a failed save leaves the old file whole.
TEST_F(Probebench, TrimOnBinding)
{
    const auto bytes = [](size_t n) {
        std::string s(n, 'x');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
        return s;
    };
    struct Case {
        const char* name;
        size_t size;
        unsigned level;
        bool twice;    // bound to the same folder before the file is put there
        bool failing;  // writes fail
        size_t kept;   // the file's last bytes kept
    };
    const Case cases[] = {
        {"exactly the limit", 1048576, 1, false, false, 1048576},
        {"one byte more", 1048577, 1, false, false, 524288},
        {"level 0", 2000000, 0, false, false, 2000000},
        {"the same folder twice", 2000000, 1, true, false, 2000000},
        {"a failed save", 2000000, 2, false, true, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder learner;
        learner.MakeFolder("Diag");
        engine.Set(CDiagnosisParms::TraceLevel, c.level);
        if (c.twice) CProbebenchInt::NewTestInstance(engine.handle, learner.WinFolder());
        const std::string content = bytes(c.size);
        learner.Put("Diag/Trace.dgn", content);
        const auto before = learner.Snapshot();
        if (c.failing) FileFaults::FailWritesAfter(1000);
        CProbebenchInt::NewTestInstance(engine.handle, learner.WinFolder());
        FileFaults::Off();
        if (c.kept == c.size) {
            EXPECT_EQ(learner.Snapshot(), before);
        } else {
            EXPECT_EQ(learner.Get("Diag/Trace.dgn"), content.substr(c.size - c.kept));
        }
    }
}

// After the bound engine is deleted nothing reads it: traces go nowhere
// until the next binding.
TEST_F(Probebench, DeletedEngineIsNotRead)
{
    folder.MakeFolder("Diag");
    auto doomed = std::make_unique<Engine>();
    doomed->Set(CDiagnosisParms::TraceLevel, 2);
    doomed->Set(CDiagnosisParms::LastWorkListActive, 1);
    CProbebenchInt::NewTestInstance(doomed->handle, folder.WinFolder());
    CProbebenchInt::Trace("before");
    CProbebenchInt::DeleteTestInstance(doomed->handle);
    doomed.reset();  // ASan: any later read of it is caught
    CProbebenchInt::Trace("after");
    CProbebenchInt::TraceWork(1, 2, 3, CCompetence::EE_GRAM, CTime(0), CTime(0), CCompetence::GOOD);
    CProbebenchInt::ResetTraceList();
    EXPECT_EQ(Caption(600), CString("Rerorovid : before"));
    EXPECT_EQ(folder.Get("Diag/Trace.dgn"), "before\r\n");
    EXPECT_EQ(ListLines(), std::vector<std::string>{"before\n"});
}

namespace {

CListCtrl* ViewList(UINT view)
{
    CWnd* window = HarnessWindow(view);
    return window ? dynamic_cast<CListCtrl*>(window->GetDlgItem(view == 800 ? 803 : 303)) : nullptr;
}

// The rows of a view, cells joined by "|".
std::vector<std::string> Rows(UINT view)
{
    std::vector<std::string> out;
    CListCtrl* list = ViewList(view);
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
        std::string row;
        for (int c = 0; c < 7; ++c) row += std::string(c ? "|" : "") + list->GetItemText(i, c).c_str();
        out.push_back(row);
    }
    return out;
}

void Click(UINT view, int id)
{
    CWnd* window = HarnessWindow(view);
    ASSERT_NE(window, nullptr);
    CButton* button = dynamic_cast<CButton*>(window->GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    button->Click();
}

// A glossary of FN 5 written "maison" (writing 7) and writing 8 "house".
class TestGlossary {
public:
    TestGlossary()
    {
        CGloFN fn(5);
        fn.m_wWritingId = 7;
        glossary.m_FNs.insert(fn);
        for (auto [id, text] : {std::pair<WORD, const char*>{7, "maison"}, {8, "house"}}) {
            CGloWriting writing(id);
            writing.m_strText.SetMultiByte(text, 1252);
            glossary.m_Writings.insert(writing);
        }
        lessons = CDiagnosisInt::NewLessonsData();
        (void)lessons->Load(0, "", 0, &glossary, nullptr);  // no lessons: the glossary only
    }
    ~TestGlossary() { CDiagnosisInt::DeleteLessonsData(lessons); }
    CGloV6Impl glossary;
    CLessonsData* lessons;
};

std::string Date(CTime t) { return t.Format("%A, %d %B, %Y").c_str(); }

}  // namespace

// Rows of the profile updates done, through TraceWork: cells through the
// glossary, the radios and the box read when the row comes.
TEST_F(Probebench, ProfileUpdateRows)
{
    TestGlossary words;
    CProbebenchInt::SetLessonsData(words.lessons);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
    const CTime day(86400 * 365);
    const std::string lexName = CCompetence::GetShortName(CCompetence::EE_LEX_ORTHO).c_str();
    const std::string gramName = CCompetence::GetShortName(CCompetence::EE_GRAM).c_str();
    const std::string sentName = CCompetence::GetShortName(CCompetence::CE_SYNTH).c_str();
    struct Case {
        const char* name;
        std::function<void()> before;
        DWORD id1, id2;
        CCompetence::TYPE type;
        CTime exposure, test;
        CCompetence::TST_RESULT result;
        std::vector<std::string> rows;  // the view's rows after (each case starts empty)
    };
    const Case cases[] = {
        {"parameter 27 at 0: no row", [&] { engine.Set(CDiagnosisParms::LastWorkListActive, 0); }, 5, 8,
         CCompetence::EE_LEX_ORTHO, day, CTime(0), CCompetence::BAD, {}},
        {"an exposure", [&] { engine.Set(CDiagnosisParms::LastWorkListActive, 1); }, 5, 8,
         CCompetence::EE_LEX_ORTHO, day, CTime(0), CCompetence::BAD,
         {"maison    (5)|house    (8)||" + lexName + "|Exposing||" + Date(day)}},
        {"both dates 0: a test dated 0", nullptr, 5, 8, CCompetence::EE_LEX_ORTHO, CTime(0), CTime(0),
         CCompetence::GOOD, {"maison    (5)|house    (8)||" + lexName + "|Testing|GOOD|" + Date(CTime(0))}},
        {"unknown FN and writing", nullptr, 99, 98, CCompetence::EE_LEX_ORTHO, CTime(0), day, CCompetence::BAD,
         {"    (99)|    (98)||" + lexName + "|Testing|BAD|" + Date(day)}},
        {"a grammar point", nullptr, 42, 1234, CCompetence::EE_GRAM, CTime(0), day, CCompetence::GOOD,
         {"42|kwd:34||" + gramName + "|Testing|GOOD|" + Date(day)}},
        {"a sentence type", nullptr, 42, 1234, CCompetence::CE_SYNTH, CTime(0), day, CCompetence::GOOD,
         {"|||" + sentName + "|Testing|GOOD|" + Date(day)}},
        {"&Lexical drops a grammar test", [] { Click(800, 2001); }, 42, 1234, CCompetence::EE_GRAM, CTime(0), day,
         CCompetence::GOOD, {}},
        {"&Lexical keeps a sentence type", nullptr, 42, 1234, CCompetence::CE_SYNTH, CTime(0), day,
         CCompetence::GOOD, {"|||" + sentName + "|Testing|GOOD|" + Date(day)}},
        {"&Grammatical drops a lexical exposure", [] { Click(800, 2002); }, 5, 8, CCompetence::EE_LEX_ORTHO, day,
         CTime(0), CCompetence::BAD, {}},
        {"Show test only drops exposures", [] {
             Click(800, 2000);
             Click(800, 2013);
         }, 42, 1, CCompetence::EE_GRAM, day, CTime(0), CCompetence::BAD, {}},
        {"and keeps tests", nullptr, 42, 1, CCompetence::EE_GRAM, CTime(0), day, CCompetence::BAD,
         {"42|kwd:1||" + gramName + "|Testing|BAD|" + Date(day)}},
    };
    for (const Case& c : cases) {
        CProbebenchInt::ResetWorkTraces();
        if (c.before) c.before();
        CProbebenchInt::TraceWork(c.id1, c.id2, 0, c.type, c.exposure, c.test, c.result);
        EXPECT_EQ(Rows(800), c.rows) << c.name;
    }
    // No lesson data: no row.
    CProbebenchInt::SetLessonsData(nullptr);
    CProbebenchInt::TraceWork(42, 1, 0, CCompetence::EE_GRAM, CTime(0), day, CCompetence::BAD);
    EXPECT_EQ(Rows(800).size(), 1u);
    CProbebenchInt::ResetWorkTraces();
    EXPECT_TRUE(Rows(800).empty());
    CListCtrl* list = ViewList(800);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetExtendedStyle(), LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list->GetColumnHeading(6), CString("Date"));
    EXPECT_EQ(list->GetColumnWidth(6), 170);
}

// The date cell names the day and month as LC_TIME gives them, in the ANSI
// code page.
TEST_F(Probebench, ProfileUpdateDateInTheLocale)
{
    TestTimeLocale french("fr_FR");
    ASSERT_TRUE(french.Ready()) << french.Why();
    setenv("TZ", "UTC", 1);
    TestGlossary words;
    CProbebenchInt::SetLessonsData(words.lessons);
    CProbebenchInt::NewTestInstance(engine.handle, folder.WinFolder());
    engine.Set(CDiagnosisParms::LastWorkListActive, 1);
    const std::string lexName = CCompetence::GetShortName(CCompetence::EE_LEX_ORTHO).c_str();
    CProbebenchInt::TraceWork(5, 8, 0, CCompetence::EE_LEX_ORTHO, CTime(2024, 8, 15, 12, 0, 0), CTime(0),
                              CCompetence::BAD);
    CProbebenchInt::TraceWork(5, 8, 0, CCompetence::EE_LEX_ORTHO, CTime(0), CTime(2024, 2, 5, 12, 0, 0),
                              CCompetence::GOOD);
    EXPECT_EQ(Rows(800), (std::vector<std::string>{
                             "maison    (5)|house    (8)||" + lexName + "|Exposing||jeudi, 15 ao\xFBt, 2024",
                             "maison    (5)|house    (8)||" + lexName + "|Testing|GOOD|lundi, 05 f\xE9vrier, 2024"}));
}

// Rows of the expected updates, through TraceExpectedWork.
TEST_F(Probebench, ExpectedUpdateRows)
{
    TestGlossary words;
    CProbebenchInt::SetLessonsData(words.lessons);
    const std::string gramName = CCompetence::GetShortName(CCompetence::EE_GRAM).c_str();
    struct Case {
        const char* name;
        std::function<void()> before;
        CActCompetences::LEARNING_MODE mode;
        DWORD code;
        CCompetence::TYPE type;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"NON", nullptr, CActCompetences::NONE, 255, CCompetence::EE_GRAM, {"42|kwd:34||NON|3|ff|" + gramName}},
        {"EXPO", nullptr, CActCompetences::EXPOSURE, 16, CCompetence::EE_GRAM, {"42|kwd:34||EXPO|3|10|" + gramName}},
        {"TEST", nullptr, CActCompetences::TEST, 0, CCompetence::EE_GRAM, {"42|kwd:34||TEST|3|0|" + gramName}},
        {"BOTH", nullptr, CActCompetences::BOTH, 0xABC, CCompetence::EE_GRAM, {"42|kwd:34||BOTH|3|abc|" + gramName}},
        {"another mode: empty", nullptr, static_cast<CActCompetences::LEARNING_MODE>(7), 1, CCompetence::EE_GRAM,
         {"42|kwd:34|||3|1|" + gramName}},
        {"Show test only drops exposures", [] { Click(300, 2014); }, CActCompetences::EXPOSURE, 1,
         CCompetence::EE_GRAM, {}},
        {"and modes 0", nullptr, CActCompetences::NONE, 1, CCompetence::EE_GRAM, {}},
        {"keeps BOTH", nullptr, CActCompetences::BOTH, 1, CCompetence::EE_GRAM, {"42|kwd:34||BOTH|3|1|" + gramName}},
        {"&Lexical drops grammar", [] { Click(300, 2004); }, CActCompetences::TEST, 1, CCompetence::EE_GRAM, {}},
    };
    for (const Case& c : cases) {
        CProbebenchInt::ResetExpectedWorkTraces();
        if (c.before) c.before();
        CProbebenchInt::TraceExpectedWork(42, 1234, 0, c.mode, 3, c.code, c.type);
        EXPECT_EQ(Rows(300), c.rows) << c.name;
    }
}

namespace {

// Answers the save dialog with a path (empty: cancels) and records message boxes.
class SaveAnswer : public CNotifier {
public:
    std::string answer;
    std::vector<std::string> messages;
    int MessageBox(const char* text, const char*, UINT) override
    {
        messages.emplace_back(text);
        return IDOK;
    }
    bool FileDialog(CFileDialogRequest& request) override
    {
        EXPECT_FALSE(request.open);
        EXPECT_EQ(request.filter, CString("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
        if (answer.empty()) return false;
        request.path = answer.c_str();
        return true;
    }
};

}  // namespace

// The export: cells ended by TAB, rows by LF; ".txt" added unless there in
// any case; cancelled: no file; a failure: the message, the old file kept.
TEST_F(Probebench, Export)
{
    TestGlossary words;
    CProbebenchInt::SetLessonsData(words.lessons);
    SaveAnswer notifier;
    SetNotifier(&notifier);
    struct Case {
        const char* name;
        std::string answer;  // relative to the folder; empty: cancelled
        int rows;
        bool failing;
        std::string file;    // the file that gets the text
        std::string text;    // "-": the folder is unchanged
    };
    const std::string row = "42\tkwd:34\t\tTEST\t3\tff\t" + std::string(CCompetence::GetShortName(CCompetence::EE_GRAM).c_str()) + "\n";
    const Case cases[] = {
        {"a name without extension", "out", 2, false, "out.txt", row + row},
        {"the extension in capitals is kept", "LIST.TXT", 1, false, "LIST.TXT", row},
        {"an empty list: an empty file", "empty", 0, false, "empty.txt", ""},
        {"cancelled: no file", "", 1, false, "", "-"},
        {"a failure keeps the old file", "out.txt", 1, true, "out.txt", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbebenchInt::ResetExpectedWorkTraces();
        for (int i = 0; i < c.rows; ++i)
            CProbebenchInt::TraceExpectedWork(42, 1234, 0, CActCompetences::TEST, 3, 255, CCompetence::EE_GRAM);
        notifier.answer = c.answer.empty() ? "" : std::string(folder.Win(c.answer));
        notifier.messages.clear();
        const auto before = folder.Snapshot();
        if (c.failing) FileFaults::FailWritesAfter(1);
        Click(300, 301);
        FileFaults::Off();
        if (c.text == "-") {
            EXPECT_EQ(folder.Snapshot(), before);
        } else {
            EXPECT_EQ(folder.Get(c.file), c.text);
        }
        EXPECT_EQ(notifier.messages,
                  c.failing ? std::vector<std::string>{"Cannot write the file: " + std::string(folder.Win(c.file))}
                            : std::vector<std::string>{});
    }
    SetNotifier(nullptr);
}
