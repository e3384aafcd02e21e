/*
 * Tests the process-wide trace sink. RerorovidTrace calls reach the sink set by SetTraceSink only
 * when both a non-null harness pointer and a sink are present. Engine work-list calls reach only
 * sinks that override them. SetTraceSink returns the previous sink and waits until any call in
 * flight on it has ended, so the caller may delete it at once. A sink may also remove itself from
 * inside its own call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CTraceSink.h"

namespace {

// Prefixes each line with the entry point that produced it, so one list shows which calls arrived
// and in what order.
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
    // The 5000-character text checks that formatted output is not cut to a fixed buffer.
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
        // Passing null removes any sink.
        SetTraceSink(c.installed ? &sink : nullptr);
        const CProbebenchInt* h = c.harness ? Harness() : nullptr;
        RerorovidTrace::Trace(h, "plain %d");
        RerorovidTrace::TraceFormat(h, "lesson %lu level %d %s", DWORD(210023000), 2, longText.c_str());
        RerorovidTrace::TraceWork(h, 12, 34, 56, CCompetence::TYPE(2), CTime(1000), CTime(0), CCompetence::GOOD);
        EXPECT_EQ(sink.lines, c.expected) << c.name;
    }
    // The last case left no sink installed, so the previous sink returned is null.
    EXPECT_EQ(SetTraceSink(nullptr), nullptr);
}

}  // namespace

namespace {

// Overrides the engine's reset and expected-work calls that RecordingSink leaves to the base
// class.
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
    // Counts calls to any of its three overrides, so zero proves the engine calls were not routed
    // into them.
    int calls = 0;
    void Trace(const char*) override { ++calls; }
    void TraceFormat(const char*) override { ++calls; }
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override { ++calls; }
};

void EngineCalls(const CProbebenchInt* h)
{
    RerorovidTrace::ResetTraceList(h);
    RerorovidTrace::ResetWorkTraces(h);
    RerorovidTrace::ResetExpectedWorkTraces(h);
    // Extreme values, an item above 2^31, level 65535 and type 9, check that the arguments reach
    // the sink unchanged. BOTH arrives as 3.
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
    EXPECT_EQ(old.calls, 0);
    // The sink returned is the one installed just before.
    EXPECT_EQ(SetTraceSink(nullptr), &old);
}

}  // namespace

namespace {

// Touches its own members on every call, so that a call on a deleted one is
// a use after free.
struct BusySink : CTraceSink {
    // The 64-character string is likely stored outside the object, so Touch reads freed memory
    // when the sink has been deleted. Each call adds 64 to calls.
    std::string name = std::string(64, 's');
    std::atomic<long> calls{0};
    void Touch()
    {
        const std::string copy = name;
        // Yielding between the read and the update widens the window in which a deletion could
        // overlap a call.
        std::this_thread::yield();
        calls += static_cast<long>(copy.size());
    }
    void Trace(const char*) override { Touch(); }
    void TraceFormat(const char*) override { Touch(); }
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override { Touch(); }
    void ResetTraceList() override { Touch(); }
};

// Holds Trace until opened.
struct GateSink : CTraceSink {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, open = false;
    void Trace(const char*) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // The predicate guards against spurious wakeups and against Open running before the wait.
        changed.wait(lock, [&] { return open; });
    }
    void TraceFormat(const char*) override {}
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override {}
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Removes itself from inside a call.
struct LeavingSink : CTraceSink {
    int calls = 0;
    void Trace(const char*) override
    {
        ++calls;
        // Removing from inside its own call must not wait on that same call to end.
        SetTraceSink(nullptr);
    }
    void TraceFormat(const char*) override {}
    void TraceWork(DWORD, DWORD, DWORD, CCompetence::TYPE, CTime, CTime, CCompetence::TST_RESULT) override {}
};

// Threads tracing while this one removes or replaces the sink and deletes
// the old one at once: no call runs on a deleted sink (the sanitizer sees
// every use after free).
TEST(CTraceSink, CallsNeverOutliveTheirSink)
{
    struct Case {
        const char* name;
        bool replaced;  // by a new sink, else removed
    };
    const Case cases[] = {{"removed, then deleted", false}, {"replaced, then deleted", true}};
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        std::atomic<long> traces{0};
        std::vector<std::thread> tracers;
        // Three tracers drive all four calls continuously while the main thread swaps sinks.
        for (int i = 0; i < 3; ++i) {
            tracers.emplace_back([&] {
                while (!stop.load()) {
                    RerorovidTrace::Trace(Harness(), "line");
                    RerorovidTrace::TraceFormat(Harness(), "lesson %lu", DWORD(210023000));
                    RerorovidTrace::TraceWork(Harness(), 1, 2, 3, CCompetence::TYPE(1), CTime(0), CTime(0),
                                              CCompetence::GOOD);
                    RerorovidTrace::ResetTraceList(Harness());
                    ++traces;
                }
            });
        }
        long reached = 0;
        // At least 1000 rounds, and on until the tracers have run and (when
        // removing) reached a sink: a loaded machine may start them late.
        auto enough = [&](int i) { return i >= 1000 && traces.load() > 0 && (c.replaced || reached > 0); };
        // The 10,000,000 round cap ends the loop if the tracers never reach a sink.
        for (int i = 0; !enough(i) && i < 10000000; ++i) {
            auto* sink = new BusySink;
            // The returned previous sink is deleted immediately. This is valid only because
            // SetTraceSink has already waited for calls on it.
            delete SetTraceSink(sink);
            std::this_thread::yield();
            if (!c.replaced) {
                EXPECT_EQ(SetTraceSink(nullptr), sink) << c.name;
                // calls grows by 64 per call, so any positive total proves a tracer reached this
                // sink.
                reached += sink->calls.load();
                delete sink;
            }
        }
        stop = true;
        for (std::thread& t : tracers) t.join();
        // The tracers are joined, so the last installed sink can be removed and deleted.
        delete SetTraceSink(nullptr);
        EXPECT_GT(traces.load(), 0) << c.name;
        if (!c.replaced) {
            EXPECT_GT(reached, 0) << c.name << ": no trace reached a sink";
        }
    }
}

// SetTraceSink returns once the call in flight on the sink it replaces has
// ended; a sink may remove itself from inside a call.
TEST(CTraceSink, SetTraceSinkWaitsForTheCallInFlight)
{
    GateSink gate;
    SetTraceSink(&gate);
    // The tracer blocks inside GateSink::Trace until Open.
    std::thread tracer([] { RerorovidTrace::Trace(Harness(), "held"); });
    gate.WaitEntered();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        EXPECT_EQ(SetTraceSink(nullptr), &gate);
        removed = true;
    });
    // The 100 ms pause gives the remover time to return early if SetTraceSink did not wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(removed.load()) << "returned while a call was in flight";
    // Removal hides the sink from new calls before it waits for the call in flight.
    EXPECT_FALSE(GetTraceSink()) << "new calls find no sink meanwhile";
    gate.Open();
    remover.join();
    tracer.join();
    EXPECT_TRUE(removed.load());

    LeavingSink leaving;
    SetTraceSink(&leaving);
    RerorovidTrace::Trace(Harness(), "first");
    // After removing itself during the first call, the sink is no longer reached by the second
    // call.
    RerorovidTrace::Trace(Harness(), "second");
    EXPECT_EQ(leaving.calls, 1) << "removed by its own call";
    EXPECT_EQ(SetTraceSink(nullptr), nullptr);
}

}  // namespace
