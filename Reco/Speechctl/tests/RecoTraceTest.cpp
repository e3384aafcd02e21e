// The trace sink: which records reach the clients and how they read, the
// exception policy of the members, and the name tables.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CException.h"
#include "CReco.h"
#include "RecoTestSupport.h"
#include "RecoTrace.h"

// GetEngineStateName is expected to name the codes 0 to 9. Code 10, -1 and the largest LONG,
// 0x7FFFFFFF, must each fall back to "Unknown Status".
TEST(RecoNames, EngineStates)
{
    const struct {
        LONG state;
        const char* name;
    } cases[] = {{0, "Boot"},       {1, "Empty Idle"}, {2, "Empty"},   {3, "Mute"},
                 {4, "Idle"},       {5, "Sleep"},      {6, "Run"},     {7, "Recover"},
                 {8, "Prompt"},     {9, "Processing"}, {10, "Unknown Status"}, {-1, "Unknown Status"},
                 {0x7FFFFFFF, "Unknown Status"}};
    // The streamed state is printed with a failure, so a mismatch names the table entry that broke
    // instead of only the loop's line.
    for (const auto& c : cases) EXPECT_STREQ(GetEngineStateName(c.state), c.name) << "state " << c.state;
}

// GetMultimediaErrorText must return the table's entries in order, with the array index standing
// for the error code itself.
TEST(RecoNames, MultimediaErrorTexts)
{
    const char* const texts[] = {"no error",
                                 "unspecified error",
                                 "device ID out of range",
                                 "driver failed enable",
                                 "device already allocated",
                                 "device handle is invalid",
                                 "no device driver present",
                                 "memory allocation error",
                                 "function isn't supported",
                                 "error value out of range",
                                 "invalid flag passed",
                                 "invalid parameter passed",
                                 "handle being used",
                                 "specified alias not found",
                                 "bad registry database",
                                 "registry key not found",
                                 "registry read error",
                                 "registry write error",
                                 "registry delete error",
                                 "registry value not found",
                                 "driver does not call DriverCallback"};
    // std::size(texts) is 21, so the loop checks codes 0 through 20, and code 20 is the last one
    // with its own text.
    for (UINT code = 0; code < std::size(texts); ++code)
        EXPECT_STREQ(GetMultimediaErrorText(code), texts[code]) << "code " << code;
    // 21 is just past the table, 32 is further out and 0xFFFFFFFF is the largest UINT. Each must
    // give the fallback text rather than an entry.
    for (UINT code : {21u, 32u, 0xFFFFFFFFu})
        EXPECT_STREQ(GetMultimediaErrorText(code), "error not referenced") << "code " << code;
}

// Records reach the clients by kind and the trace flag, formatted as
// "%c : |%s|%ld|%ld|%s".
TEST(RecoTrace, KindsAndFormat)
{
    // The sandbox is declared first, so it outlives the sink and the CReco, which are destroyed
    // before it in reverse order.
    RecoSandbox sandbox;
    RecordingSink sink;
    CReco reco;
    DWORD cookie = 0;
    // The sink is advised before any record is made, since a record fired with no client leaves
    // nothing to check.
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    // The expected thread field is the id cast to LONG, matching the %ld of the record format, so
    // a large id prints the way the format prints it.
    const std::string tid = std::to_string(static_cast<LONG>(GetCurrentThreadId()));
    // With m_bTrace false, only 'W' and 'E' records reach clients and 'M' is dropped. With it
    // true, all three kinds arrive.
    const struct {
        bool traceAll;
        char kind;
        bool fired;
    } cases[] = {{false, 'M', false}, {false, 'W', true}, {false, 'E', true},
                 {true, 'M', true},   {true, 'W', true},  {true, 'E', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("trace ") + (c.traceAll ? "TRUE" : "FALSE") + " kind " + c.kind);
        reco.m_bTrace = c.traceAll;
        // The sink is cleared for each case, so a case sees only its own record and never the
        // previous case's one.
        sink.Clear();
        // The path has folders, and the text holds a '|' and a '%'. The record keeps only the name
        // after the last '/' and copies the text verbatim, with the bar unescaped and the percent
        // not read as a format.
        RecoTrace(c.kind, "/some/folder/Player.cpp", 120, GetCurrentThreadId(), "text | with bar 100%");
        const std::vector<std::string> got = sink.Attentions();
        if (!c.fired) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        // For the 'W' case this is "W : |Player.cpp|120|<tid>|text | with bar 100%", where <tid>
        // is the string built above.
        EXPECT_EQ(got[0], std::string(1, c.kind) + " : |Player.cpp|120|" + tid + "|text | with bar 100%");
    }
}

// A record made on another thread is fired to the sinks on that thread.
TEST(RecoTrace, FiredOnTheTracingThread)
{
    RecoSandbox sandbox;
    RecordingSink a, b;
    CReco reco;
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(reco.Advise(&a, &ca), S_OK);
    ASSERT_EQ(reco.Advise(&b, &cb), S_OK);
    // Only a is cleared. Because each sink is then expected to hold exactly one record, b must
    // hold nothing from advising.
    a.Clear();
    std::thread::id worker;
    DWORD workerId = 0;
    // Both ids are taken on the worker: the std id to compare with the thread the sink saw, and
    // the platform id to build the expected text.
    std::thread t([&] {
        worker = std::this_thread::get_id();
        workerId = GetCurrentThreadId();
        RecoTrace('W', "Wave.cpp", 7, GetCurrentThreadId(), "from a worker");
    });
    // The records are checked right after the join, with no message loop run here, so the sinks
    // must have been called on the worker during RecoTrace itself.
    t.join();
    for (const RecordingSink* s : {&a, &b}) {
        ASSERT_EQ(s->Attentions().size(), 1u);
        EXPECT_EQ(s->Attentions()[0], "W : |Wave.cpp|7|" + std::to_string(static_cast<LONG>(workerId)) + "|from a worker");
        // back() is the thread of the latest call into the sink, which must be the worker and not
        // the test thread that advised.
        EXPECT_EQ(s->Threads().back(), worker);
    }
}

// Once the object is gone a record goes nowhere, and the destruction's
// own records came before.
TEST(RecoTrace, DroppedAfterDestruction)
{
    RecoSandbox sandbox;
    RecordingSink sink;
    {
        // The inner block bounds the lifetime of reco, so the global can be checked both while it
        // lives and after its destructor.
        CReco reco;
        DWORD cookie = 0;
        ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
        // Trace is switched on so the destructor's 'M' records reach the sink. With it off, only W
        // and E records would pass.
        reco.m_bTrace = true;
        // TheCurrentReco points at the live object here and is expected back at null once the
        // destructor has run.
        EXPECT_EQ(TheCurrentReco.load(), &reco);
    }
    EXPECT_EQ(TheCurrentReco.load(), nullptr);
    const std::vector<std::string> texts = sink.Attentions();
    // At least the opening and closing destruction records must be there. Others may come between
    // them.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(ParseRecord(texts.front()).text, "---> Destruction de CReco qui impl\xE9" "mente CReco (fermeture moteur)");
    EXPECT_EQ(ParseRecord(texts.back()).text, "<--- Destruction de CReco qui impl\xE9" "mente CReco OK");
    EXPECT_EQ(ParseRecord(texts.back()).kind, "M");
    EXPECT_EQ(ParseRecord(texts.back()).file, "Duze1602.cpp");
    // This record is made after the global is null, and even an error record must leave the sink
    // unchanged.
    RecoTrace('E', "Duze1602.cpp", 1, GetCurrentThreadId(), "late");
    EXPECT_EQ(sink.Attentions().size(), texts.size());
}

// A member whose body throws: traced as a warning, S_FALSE.
class ThrowingReco : public CReco {
public:
    // Forwards to CReco's Guarded, so a test can run any callable under the handling the members
    // use. The name is the one that appears in the trace.
    template <typename Body>
    HRESULT Run(const char* name, Body body)
    {
        return Guarded(name, body);
    }
};

TEST(RecoTrace, ExceptionsInMembers)
{
    RecoSandbox sandbox;
    RecordingSink sink;
    ThrowingReco reco;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    // The expected text comes from a CFileException built with the same arguments, so the test
    // does not rest on that message's wording.
    const CString fileMessage = CFileException(CFileException::fileNotFound, 2, "C:\\x\\y.wav").GetErrorMessage();
    // The message is 5000 characters, but only its first 4095 are expected in the trace text.
    const std::string longText(5000, 'x');
    const struct {
        const char* name;
        int what;  // 0 file exception, 1 long message, 2 other exception, 3 no exception
        std::string trace;
        HRESULT result;
    } cases[] = {
        {"Play", 0, "<--- Play uncaught Exception : " + fileMessage.str(), S_FALSE},
        {"Dump", 1, "<--- Dump uncaught Exception : " + std::string(4095, 'x'), S_FALSE},
        {"GetWaveBuffer", 2, "<--- GetWaveBuffer Unexpected error... ", S_FALSE},
        {"Reconnaissance", 3, "", S_OK},
    };
    // A CException whose message is whatever text is stored in it, used to push an arbitrarily
    // long message through the handler.
    struct LongMessage : CException {
        std::string text;
        CString GetErrorMessage() const override { return CString(text.c_str()); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        // The body throws according to c.what: a CFileException, the long message, a
        // std::runtime_error that is no CException, or nothing at all.
        const HRESULT r = reco.Run(c.name, [&]() -> HRESULT {
            if (c.what == 0) throw CFileException(CFileException::fileNotFound, 2, "C:\\x\\y.wav");
            if (c.what == 1) {
                LongMessage e;
                e.text = longText;
                throw e;
            }
            // A standard exception gives no CException message, so the expected text ends at
            // "Unexpected error... " with its trailing space.
            if (c.what == 2) throw std::runtime_error("any");
            return S_OK;
        });
        // Each thrown case must come back as S_FALSE, while the body that returns normally has its
        // own S_OK passed through.
        EXPECT_EQ(r, c.result);
        const std::vector<std::string> texts = sink.Attentions();
        // An empty expected trace marks the case with no exception, where nothing at all may reach
        // the sink.
        if (c.trace.empty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        // 'W' records pass whatever m_bTrace holds, which is why this test never sets the flag.
        EXPECT_EQ(ParseRecord(texts[0]).kind, "W");
        EXPECT_EQ(ParseRecord(texts[0]).text, c.trace);
    }
}
