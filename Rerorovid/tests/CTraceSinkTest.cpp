/*
 * Checks that the RerorovidTrace functions reach the installed CTraceSink only when both a
 * non-null harness pointer and a sink are present, and otherwise drop the call. Format strings are
 * expanded before the sink sees them, while Trace passes its text unchanged. SetTraceSink returns
 * the sink it replaces. A sink that overrides only the three learner calls sees none of the
 * engine's work-list calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTraceSink.h"

namespace {

// Tags each call kind (T:, F:, W:) so one list shows both the order and the kind of the calls
// received.
struct RecordingSink : CTraceSink {
    std::vector<std::string> lines;
    void Trace(const char* text) override { lines.push_back(std::string("T:") + text); }
    void TraceFormat(const char* text) override { lines.push_back(std::string("F:") + text); }
    void TraceWork(DWORD item, DWORD form1, DWORD form2, CCompetence::TYPE type, CTime exposure, CTime test,
                   CCompetence::TST_RESULT result) override
    {
        lines.push_back("W:" + std::to_string(item) + "," + std::to_string(form1) + "," + std::to_string(form2) +
                        "," + std::to_string(int(type)) + "," + std::to_string(exposure.GetTime()) + "," +
                        std::to_string(test.GetTime()) + "," + std::to_string(int(result)));
    }
};

// Any non-null pointer says that tracing is wanted; the harness is never dereferenced.
const CProbebenchInt* Harness() { return reinterpret_cast<const CProbebenchInt*>(&Harness); }

TEST(CTraceSink, ReachesTheSinkOnlyWithHarnessAndSink)
{
    // The 5000-character argument must arrive whole, so TraceFormat cannot cut the text to a short
    // buffer.
    const std::string longText(5000, 'x');
    RecordingSink sink;
    struct Case {
        const char* name;
        bool harness, installed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"harness and sink", true, true,
         {"T:plain %d", "F:lesson 210023000 level 2 " + longText, "W:12,34,56,2,1000,0,1"}},
        {"no harness", false, true, {}},
        {"no sink", true, false, {}},
    };
    for (const Case& c : cases) {
        sink.lines.clear();
        SetTraceSink(c.installed ? &sink : nullptr);
        const CProbebenchInt* h = c.harness ? Harness() : nullptr;
        // "%d" with no argument reaches the sink as written, because Trace does not format.
        RerorovidTrace::Trace(h, "plain %d");
        RerorovidTrace::TraceFormat(h, "lesson %lu level %d %s", DWORD(210023000), 2, longText.c_str());
        RerorovidTrace::TraceWork(h, 12, 34, 56, CCompetence::TYPE(2), CTime(1000), CTime(0), CCompetence::GOOD);
        EXPECT_EQ(sink.lines, c.expected) << c.name;
    }
    // The last case installed nullptr, so replacing it again returns nullptr.
    EXPECT_EQ(SetTraceSink(nullptr), nullptr);
}

}  // namespace

namespace {

// Records the three reset calls and the expected-work calls by name and values, and ignores the
// learner calls.
struct WorkListSink : CTraceSink {
    std::vector<std::string> lines;
    void Trace(const char*) override {}
    void TraceFormat(const char*) override {}
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override {}
    void TraceExpectedWork(DWORD item, DWORD form1, DWORD form2, CActCompetences::LEARNING_MODE mode, WORD level,
                           DWORD code, CCompetence::TYPE type) override
    {
        lines.push_back("E:" + std::to_string(item) + "," + std::to_string(form1) + "," + std::to_string(form2) +
                        "," + std::to_string(int(mode)) + "," + std::to_string(level) + "," + std::to_string(code) +
                        "," + std::to_string(int(type)));
    }
    void ResetTraceList() override { lines.push_back("reset traces"); }
    void ResetWorkTraces() override { lines.push_back("reset work"); }
    void ResetExpectedWorkTraces() override { lines.push_back("reset expected"); }
};

// A sink that knows only the learner model's calls.
struct OldSink : CTraceSink {
    int calls = 0;
    void Trace(const char*) override { ++calls; }
    void TraceFormat(const char*) override { ++calls; }
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override { ++calls; }
};

// The values sit at the edges of their types: an item above INT_MAX and level 65535, the largest
// WORD. The expected text then shows no narrowing, and BOTH arriving as 3.
void EngineCalls(const CProbebenchInt* h)
{
    RerorovidTrace::ResetTraceList(h);
    RerorovidTrace::ResetWorkTraces(h);
    RerorovidTrace::ResetExpectedWorkTraces(h);
    RerorovidTrace::TraceExpectedWork(h, 4000000000u, 2, 3, CActCompetences::BOTH, 65535, 210023001,
                                      CCompetence::TYPE(9));
}

TEST(CTraceSink, EngineWorkLists)
{
    WorkListSink sink;
    struct Case {
        const char* name;
        bool harness, installed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"harness and sink", true, true,
         {"reset traces", "reset work", "reset expected", "E:4000000000,2,3,3,65535,210023001,9"}},
        {"no harness", false, true, {}},
        {"no sink", true, false, {}},
    };
    for (const Case& c : cases) {
        sink.lines.clear();
        SetTraceSink(c.installed ? &sink : nullptr);
        EngineCalls(c.harness ? Harness() : nullptr);
        EXPECT_EQ(sink.lines, c.expected) << c.name;
    }
    OldSink old;
    SetTraceSink(&old);
    EngineCalls(Harness());
    // The engine calls fall back to the base class, which reaches none of the three learner calls
    // the old sink counts.
    EXPECT_EQ(old.calls, 0);
    // Returns the sink installed above, proving it was still current.
    EXPECT_EQ(SetTraceSink(nullptr), &old);
}

}  // namespace
