// The corrector framework on a scripted adapter: the errors it is given are
// what its analysis finds.
#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CGrammaticalCorrectorImpl.h"
#include "FailureCause.h"
#include "GrammarTestSupport.h"
#include "WindowMessages.h"

namespace {

// Tells a scripted corrector what each analysis does: the findings and sentence ranges it adds,
// its result, and whether it waits at the test gate first. A cause is recorded only when the
// result is false and the cause text is not empty.
struct SScript {
    std::vector<CGrammaticalError> errors;
    std::vector<SSentenceRange> ranges;
    bool result = true;
    bool waitAtGate = false;
    std::string cause{};  // a failed analysis records it, with status 6
};

// Codes given to FilterErrors for dropping and for widening. Code 9 is in both lists, and the
// FilterErrors test shows that dropping wins.
const int kDrop[] = {7, 9};
const int kExtend[] = {106, 9};

// The other corrector CrossCheck makes ("SCR") finds the errors of this script.
SScript g_otherScript;

// An adapter whose analysis adds the scripted findings and ranges to the real text. It logs
// "analyse on caller" when it runs on the thread that built the object, and "analyse on worker"
// otherwise.
class CScriptedCorrector : public CGrammaticalCorrectorImpl {
public:
    explicit CScriptedCorrector(SScript script) : m_script(std::move(script))
    {
        m_pDropCodes = kDrop;
        m_nDropCodes = 2;
        m_pExtendCodes = kExtend;
        m_nExtendCodes = 2;
    }
    // Waits for any analysis on a worker, because that analysis runs this object's Analyse.
    ~CScriptedCorrector() override { WaitForCheck(); }

    bool Analyse(const char* text) override
    {
        GrammarTestSupport::Record("analyse on " + std::string(std::this_thread::get_id() == m_caller ? "caller" : "worker"));
        // The gate comes before the open test, so ThreadedCheck can also hold a closed corrector's
        // analysis at the gate.
        if (m_script.waitAtGate) GrammarTestSupport::WaitAtGate();
        if (!m_bOpen) {
            m_nStatus = CS_NOT_OPEN;
            return false;
        }
        m_strText = text;
        m_aSentences.clear();
        m_nSentences = 0;
        // The sentence count comes only from the scripted ranges, not from the text.
        for (const SSentenceRange& r : m_script.ranges) {
            AddSentenceRange(r.start, r.end);
            ++m_nSentences;
        }
        for (const CGrammaticalError& e : m_script.errors) AddError(e.start, e.length, e.code, e.message);
        // Words are counted in the real text, so "The cat. It sleeps all day." gives 6.
        CountWordsOf(m_strText);
        if (!m_script.result && !m_script.cause.empty()) {
            m_nStatus = CS_ENGINE_ERROR;
            SetFailureCause(CString(), m_script.cause);
        }
        return m_script.result;
    }

    // Breaks the count kept beside the list, as a faulty adapter would.
    void MiscountErrors(int delta) { m_nErrors += delta; }
    // Set when the object is built, so it holds the id of the thread that constructed it.
    std::thread::id m_caller = std::this_thread::get_id();

private:
    SScript m_script;
};

// Builds and opens a corrector on the heap. The caller owns it.
CScriptedCorrector* Scripted(std::vector<CGrammaticalError> errors, std::vector<SSentenceRange> ranges = {})
{
    auto* c = new CScriptedCorrector(SScript{std::move(errors), std::move(ranges)});
    EXPECT_TRUE(c->Open());
    return c;
}

std::vector<std::vector<int>> Errors(CGrammaticalCorrector& c)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

}  // namespace

// The factory CrossCheck uses. "scr" and "SCR" give the same key. Each call builds a new corrector
// from a copy of g_otherScript taken at that moment.
CGrammaticalCorrectorImpl* CreateCorrector(const char* languageCode)
{
    if (CGrammaticalCorrectorImpl::LanguageCodeKey(languageCode) == "SCR") return new CScriptedCorrector(g_otherScript);
    return nullptr;
}

// An index outside the list makes each getter return INT_MAX or an empty string, sets CS_BAD_INDEX
// and leaves the list unchanged. GetErrorText returns the span of the text, so start 4 with length
// 2 in "The cat." gives "ca".
TEST(CorrectorFramework, IndexesOutsideTheList)
{
    std::unique_ptr<CScriptedCorrector> c(Scripted({{0, 3, 1, "m0"}, {4, 2, 2, "m1"}}));
    ASSERT_TRUE(c->Check("The cat.", nullptr, 0));
    for (int index : {-1, 2, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(c->GetErrorStart(index), INT_MAX);
        EXPECT_EQ(c->GetLastStatus(), CS_BAD_INDEX);
        // A good GetErrorStart keeps the status; a good GetErrorLength sets 0.
        EXPECT_EQ(c->GetErrorStart(1), 4);
        EXPECT_EQ(c->GetLastStatus(), CS_BAD_INDEX);
        EXPECT_EQ(c->GetErrorLength(1), 2);
        EXPECT_EQ(c->GetLastStatus(), CS_OK);
        EXPECT_EQ(c->GetErrorLength(index), INT_MAX);
        EXPECT_EQ(c->GetErrorCode(index), INT_MAX);
        EXPECT_EQ(c->GetErrorMessage(index), "");
        EXPECT_EQ(c->GetLastStatus(), CS_BAD_INDEX);
        EXPECT_EQ(c->GetErrorText(index), "");
        c->RemoveError(index);
        EXPECT_EQ(c->GetLastStatus(), CS_BAD_INDEX);
        EXPECT_EQ(c->GetErrorCount(), 2);
    }
    EXPECT_EQ(c->GetErrorMessage(0), "m0");
    EXPECT_EQ(c->GetErrorText(0), "The");
    EXPECT_EQ(c->GetErrorText(1), "ca");
}

// All counters read 0 before the first Check. After it, words per sentence is 6 / 2 = 3.
TEST(CorrectorFramework, CountersBeforeAndAfterAnAnalysis)
{
    std::unique_ptr<CScriptedCorrector> c(Scripted({}, {{0, 8}, {9, 20}}));
    EXPECT_EQ(c->GetSentenceCount(), 0);
    EXPECT_EQ(c->GetWordCount(), 0);
    EXPECT_EQ(c->GetWordsPerSentence(), 0);
    ASSERT_TRUE(c->Check("The cat. It sleeps all day.", nullptr, 0));
    EXPECT_EQ(c->GetSentenceCount(), 2);
    EXPECT_EQ(c->GetWordCount(), 6);
    EXPECT_EQ(c->GetWordsPerSentence(), 3);
}

TEST(CorrectorFramework, RemoveErrorKeepsTheOrder)
{
    std::unique_ptr<CScriptedCorrector> c(Scripted({{0, 1, 10}, {2, 1, 11}, {4, 1, 12}}));
    ASSERT_TRUE(c->Check("a b c", nullptr, 0));
    c->RemoveError(0);
    EXPECT_EQ(c->GetLastStatus(), CS_OK);
    EXPECT_EQ(Errors(*c), (std::vector<std::vector<int>>{{2, 1, 11}, {4, 1, 12}}));
}

// Ranges include both ends and lie over a 29-character text. Widening replaces a finding with its
// sentence: {10, 25} gives start 10 and length 16. Two widened findings in one sentence become the
// first one, while repeated findings with other codes all stay. An end past the text is cut back
// to the last character before the trailing blank, giving 10 to 27, length 18. A finding that
// reaches past its sentence is left unchanged.
TEST(CorrectorFramework, FilterErrors)
{
    const std::vector<SSentenceRange> ranges = {{0, 9}, {10, 25}};
    struct Case {
        const char* name;
        std::vector<CGrammaticalError> errors;
        std::vector<std::vector<int>> expected;
        std::vector<SSentenceRange> ranges = {};
    };
    const Case cases[] = {
        {"two drops in a row", {{0, 1, 7}, {2, 1, 7}, {4, 1, 3}}, {{4, 1, 3}}},
        {"a code in both lists is dropped", {{0, 1, 9}, {12, 2, 5}}, {{12, 2, 5}}},
        {"an extend code in sentence 2", {{0, 2, 4}, {14, 3, 106}}, {{0, 2, 4}, {10, 16, 106}}},
        {"an extend code outside every sentence", {{40, 3, 106}}, {{40, 3, 106}}},
        {"the last error dropped", {{0, 1, 4}, {2, 1, 7}}, {{0, 1, 4}}},
        {"two extend codes of one sentence are one", {{12, 2, 106}, {20, 3, 106}, {14, 1, 4}}, {{10, 16, 106}, {14, 1, 4}}},
        {"extend codes of two sentences stay two", {{2, 2, 106}, {20, 3, 106}}, {{0, 10, 106}, {10, 16, 106}}},
        {"other codes at one place stay", {{12, 2, 4}, {12, 2, 4}}, {{12, 2, 4}, {12, 2, 4}}},
        // An engine's last sentence that counts the NUL and the blanks before it.
        {"the last sentence's end past the text", {{14, 3, 106}}, {{10, 18, 106}}, {{0, 9}, {10, 29}}},
        {"a finding past its sentence is not cut", {{14, 10, 106}}, {{14, 10, 106}}, {{0, 9}, {10, 20}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CScriptedCorrector> c(Scripted(k.errors, k.ranges.empty() ? ranges : k.ranges));
        ASSERT_TRUE(c->Check("Some text. Another sentence. ", nullptr, 0));
        c->FilterErrors();
        EXPECT_EQ(Errors(*c), k.expected);
        EXPECT_EQ(c->GetErrorCount(), static_cast<int>(k.expected.size()));
    }
}

// The words match only with the same case. "the" removes starts 0 and 12 but keeps 16 ("The"). The
// GetErrorStart(-1) call first sets CS_BAD_INDEX, so the CS_OK check shows IgnoreWords sets the
// status itself, even for an empty list.
TEST(CorrectorFramework, IgnoreWords)
{
    // "the cat saw the The dog"
    const std::vector<CGrammaticalError> errors = {{0, 3, 1}, {4, 3, 1}, {12, 3, 1}, {16, 3, 1}};
    struct Case {
        const char* name;
        std::vector<const char*> words;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"an empty list", {}, {0, 4, 12, 16}},
        {"a word on two spans", {"the"}, {4, 16}},
        {"another case only", {"THE", "Cat"}, {0, 4, 12, 16}},
        {"two words", {"cat", "The"}, {0, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CScriptedCorrector> c(Scripted(errors));
        ASSERT_TRUE(c->Check("the cat saw the The dog", nullptr, 0));
        (void)c->GetErrorStart(-1);
        CStringArray words;
        for (const char* w : k.words) words.Add(w);
        EXPECT_TRUE(c->IgnoreWords(words));
        EXPECT_EQ(c->GetLastStatus(), CS_OK);
        std::vector<int> starts;
        for (int i = 0; i < c->GetErrorCount(); ++i) starts.push_back(c->GetErrorStart(i));
        EXPECT_EQ(starts, k.starts);
    }
    std::unique_ptr<CScriptedCorrector> none(Scripted({}));
    ASSERT_TRUE(none->Check("x", nullptr, 0));
    (void)none->GetErrorStart(3);
    EXPECT_TRUE(none->IgnoreWords(CStringArray()));
    EXPECT_EQ(none->GetLastStatus(), CS_OK);
}

// CrossCheck gets another corrector by code. For a code the factory does not serve, the findings
// stay as they are. Otherwise only findings whose start the other corrector also found are kept,
// so starts 0 and 10 survive.
TEST(CorrectorFramework, CrossCheck)
{
    struct Case {
        const char* name;
        const char* code;
        std::vector<CGrammaticalError> other;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"a code the plug-in does not know", "XYZ", {}, {0, 5, 10}},
        {"the other finds nothing", "SCR", {}, {}},
        {"the same starts are kept", "scr", {{0, 9, 2}, {10, 1, 3}}, {0, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_otherScript = SScript{k.other, {}};
        std::unique_ptr<CScriptedCorrector> c(Scripted({{0, 2, 1}, {5, 2, 1}, {10, 2, 1}}));
        ASSERT_TRUE(c->Check("one two three", nullptr, 0));
        EXPECT_TRUE(c->CrossCheck(k.code));
        std::vector<int> starts;
        for (int i = 0; i < c->GetErrorCount(); ++i) starts.push_back(c->GetErrorStart(i));
        EXPECT_EQ(starts, k.starts);
    }
}

// The base Close changes nothing: the scripted adapter closes nothing either,
// so "closed" after CrossCheck is the adapter's, shown on the English one.
TEST(CorrectorFramework, ClearErrors)
{
    // ClearErrors checks the kept count against the list. After MiscountErrors(+1) it fails with
    // CS_LIST_MISMATCH and empties the list, but the count stays at 3, so index 0 reads INT_MAX.
    std::unique_ptr<CScriptedCorrector> c(Scripted({{0, 1, 1}, {2, 1, 1}}));
    ASSERT_TRUE(c->Check("a b", nullptr, 0));
    EXPECT_TRUE(c->ClearErrors());
    EXPECT_EQ(c->GetErrorCount(), 0);
    EXPECT_EQ(c->GetLastStatus(), CS_OK);

    ASSERT_TRUE(c->Check("a b", nullptr, 0));
    c->MiscountErrors(+1);
    EXPECT_FALSE(c->ClearErrors());
    EXPECT_EQ(c->GetLastStatus(), CS_LIST_MISMATCH);
    EXPECT_EQ(c->GetErrorCount(), 3);  // the count stays, the list is emptied
    EXPECT_EQ(c->GetErrorStart(0), INT_MAX);
}

namespace {

// Passes every message on to default handling, so the test window does nothing on its own.
LRESULT QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// A window of the calling thread, gone with the object.
class CTestWindow {
public:
    // The class is registered once per process, through a static set up on the first construction.
    // The window belongs to the calling thread, so messages posted to it arrive in that thread's
    // queue.
    CTestWindow()
    {
        static const ATOM registered = [] {
            const WNDCLASS wc = {0, QuietWindowProc, "GrammarTestWindow"};
            return RegisterClass(&wc);
        }();
        (void)registered;
        m_window = CreateWindowEx(0, "GrammarTestWindow", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
        EXPECT_NE(m_window, nullptr);
    }
    ~CTestWindow() { (void)DestroyWindow(m_window); }
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// What is in the calling thread's queue now, taken out.
std::vector<MSG> Queued()
{
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
    return out;
}

}  // namespace

// With a window, Check starts the analysis on a worker and returns true at once, and any Check
// while it runs fails. At the end, one message with the given number is posted to the window:
// wParam is 1 on success and 0 otherwise, and lParam is 0. A closed corrector still analyses on
// the worker, but its analysis fails with wParam 0.
TEST(CorrectorFramework, ThreadedCheck)
{
    struct Case {
        const char* name;
        bool open;
        bool result;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"an analysis that succeeds", true, true, 1},
        {"an analysis that fails", true, false, 0},
        {"a closed corrector", false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CTestWindow window;
        (void)Queued();
        GrammarTestSupport::ClearEvents();
        GrammarTestSupport::CloseGate();
        SScript script{{{0, 3, 1}}, {{0, 7}}, k.result, true};
        CScriptedCorrector c(script);
        if (k.open) {
            ASSERT_TRUE(c.Open());
        }
        // Returns while the analysis waits at the gate.
        ASSERT_TRUE(c.Check("The cat", window.Get(), 0x4321));
        GrammarTestSupport::WaitUntilSomeoneAtGate();
        // Both refused Checks post nothing, whether or not a window is given.
        EXPECT_FALSE(c.Check("Another", window.Get(), 0x4321));
        EXPECT_FALSE(c.Check("Another", nullptr, 0));
        EXPECT_TRUE(Queued().empty());
        GrammarTestSupport::OpenGate();
        MSG p{};
        // Blocks until the worker posts its message, which happens only after the gate opens.
        ASSERT_TRUE(GetMessage(&p, nullptr, 0, 0));
        EXPECT_EQ(p.hwnd, window.Get());
        EXPECT_EQ(p.message, 0x4321u);
        EXPECT_EQ(p.wParam, k.wParam);
        EXPECT_EQ(p.lParam, 0);
        // Waits for the worker to finish before the counts and the log are read.
        c.WaitForCheck();
        EXPECT_TRUE(Queued().empty());
        EXPECT_EQ(GrammarTestSupport::Events(), std::vector<std::string>{"analyse on worker"});
        EXPECT_EQ(c.GetErrorCount(), k.open ? 1 : 0);
        // The next check may start once the message came.
        EXPECT_EQ(c.Check("The dog", nullptr, 0), k.open && k.result);
    }
}

// Without a window, the analysis runs on the calling thread, Check returns its result and nothing
// is posted. The findings stay even when the result is false.
TEST(CorrectorFramework, CheckWithoutWindowRunsHere)
{
    (void)Queued();
    GrammarTestSupport::ClearEvents();
    SScript script{{{0, 3, 1}}, {}, false, false};
    CScriptedCorrector c(script);
    ASSERT_TRUE(c.Open());
    EXPECT_FALSE(c.Check("The cat", nullptr, 0x4321));
    EXPECT_EQ(GrammarTestSupport::Events(), std::vector<std::string>{"analyse on caller"});
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(c.GetErrorCount(), 1);
}

// In each loop, the cause is cleared before GetLastStatus, which shows that GetLastStatus itself
// gives the check's cause again.
TEST(CorrectorFramework, AFailedChecksCauseReachesTheCaller)
{
    // The cause is recorded on the thread that analyses; the caller reads it
    // after GetLastStatus, with or without a worker.
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on a worker" : "on the caller's thread");
        CTestWindow window;
        (void)Queued();
        SScript script{{}, {}, false, false, "sentence 2 could not be checked"};
        CScriptedCorrector c(script);
        ASSERT_TRUE(c.Open());
        ClearFailureCause();
        if (threaded) {
            ASSERT_TRUE(c.Check("The cat", window.Get(), 0x4321));
            MSG p{};
            ASSERT_TRUE(GetMessage(&p, nullptr, 0, 0));
            EXPECT_EQ(p.wParam, 0u);
            c.WaitForCheck();
        } else {
            EXPECT_FALSE(c.Check("The cat", nullptr, 0));
        }
        // Cleared right before GetLastStatus, so the reason read next is the one that call gave.
        ClearFailureCause();
        EXPECT_EQ(c.GetLastStatus(), CS_ENGINE_ERROR);
        EXPECT_EQ(GetFailureCause().reason, "sentence 2 could not be checked");
        // Once the status is another's, the check's cause is not given again.
        EXPECT_EQ(c.GetErrorStart(5), INT_MAX);
        ClearFailureCause();
        EXPECT_EQ(c.GetLastStatus(), CS_BAD_INDEX);
        EXPECT_TRUE(GetFailureCause().IsEmpty());
        // Nor after the corrector opens again.
        (void)c.Check("The cat", nullptr, 0);
        ASSERT_TRUE(c.Open());
        ClearFailureCause();
        (void)c.GetLastStatus();
        EXPECT_TRUE(GetFailureCause().IsEmpty());
    }
}
