// The engine's surface: a handle on the test lexicon, a text checked
// sentence by sentence over a scripted tokenizer, records ordered and cut,
// categories, version, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FailureCause.h"
#include "GramitInterface.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"
#include "TestFolder.h"

namespace {

// Reports every "errore" of the sentence as a spelling finding.
void GifReportErrore()
{
    const char* text = reinterpret_cast<const char*>(g_pWorkBuffer);
    for (DWORD p = g_nSentenceStart; p + 6 <= g_nSentenceEnd + 1; ++p)
        if (std::memcmp(text + p, "errore", 6) == 0) GsReport0(52, static_cast<WORD>(p), static_cast<WORD>(p + 6), "[errori]");
}

}  // namespace

class GramitInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        m_windows = std::make_unique<GramitEnvSetting>("VELMORA_WINDOWS_DIR", m_t.Linux().c_str());
        m_steps = GramitSetSentenceSteps(GsScriptedSteps());
        GsCurrentScript() = &m_script;
        ASSERT_EQ(GramitInit(&m_handle, UnmapPath(GsTestLexicon())), 1)
            << GsTestLexicon() << " (the fixture gramit_test_lexicon makes it)";
    }
    void TearDown() override
    {
        if (m_handle) {
            (void)GramitTerm(m_handle);
            GramitHeapFree(m_handle);
        }
        GsCurrentScript() = nullptr;
        GramitSetSentenceSteps(m_steps);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    // Checks from position; the records' (start, end, category) and messages.
    int Check(const std::string& text, LONG& position, int maxRecords = 20)
    {
        m_records.assign(100, GramitError{-7, -7, -7, nullptr});
        return GramitCheck(m_handle, text.c_str(), &position, m_records.data(), maxRecords);
    }

    TestFolder m_t;
    std::unique_ptr<GramitEnvSetting> m_windows;
    GramitSentenceSteps m_steps{};
    GsScript m_script;
    GramitHandle* m_handle = nullptr;
    std::vector<GramitError> m_records;
};

TEST_F(GramitInterface, ThreeSentencesWithErrorsInTheSecond)
{
    const std::string text = "Uno va. Due errore e errore. Tre va";
    m_script.report = GifReportErrore;
    const struct {
        LONG from, next;
        int count;
        std::vector<LONG> starts;
    } calls[] = {{0, 7, 0, {}}, {7, 28, 2, {12, 21}}, {28, -1, 0, {}}};
    LONG position = 0;
    for (const auto& c : calls) {
        ASSERT_EQ(position, c.from);
        EXPECT_EQ(Check(text, position), c.count) << c.from;
        EXPECT_EQ(position, c.next) << c.from;
        for (int r = 0; r < c.count; ++r) {
            EXPECT_EQ(m_records[r].start, c.starts[r]) << c.from;
            EXPECT_EQ(m_records[r].end, c.starts[r] + 6) << c.from;
            EXPECT_EQ(m_records[r].category, 0) << c.from;
            EXPECT_STREQ(m_records[r].message, "Parola sconosciuta.") << c.from;
        }
    }
    // A text of one sentence without errors.
    position = 0;
    EXPECT_EQ(Check("Va bene.", position), 0);
    EXPECT_EQ(position, -1);
}

TEST_F(GramitInterface, RecordsOrderedByStartAndCut)
{
    // Items whose texts the messages quote: " {x" makes a " {" before
    // "  Sostituire".
    m_script.items = {{"{x", 0, GsNoun(0x88)}};
    m_script.report = [] {
        g_nFirstMatch = 0;
        g_nFocusWord = g_nItemRefC = g_nReportCursor = -1;
        GsReport0(52, 10, 14, "[]", 121);              // cut at "  Controllare"
        GsReport0(53, 5, 9, "[y]", 901);               // " {" first, cut at "  Sostituire"
        GsReport0(26, 10, 10, "[,]", 121);             // an insert: cut at " {"
        GsReport0(57, 2, 4, "[]", 150, 2560);          // no span, nothing to cut
        GsReport0(28, 10, 12, "[]", 121);
    };
    LONG position = 0;
    const std::string text = "Abcde fghi lmno pqrs.";
    ASSERT_EQ(Check(text, position), 5);
    const struct {
        LONG start, end, category;
        const char* message;
    } expected[] = {
        {0, 0, 1, "Frase troppo lunga: dividerla in frasi pi\xF9 brevi."},
        {5, 9, 1, "Tra {x e , poi  e ."},
        {10, 14, 0, "Parola sconosciuta."},
        {10, 10, 3, "Parola sconosciuta."},
        {10, 12, 4, "Parola sconosciuta."},
    };
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(m_records[r].start, expected[r].start) << r;
        EXPECT_EQ(m_records[r].end, expected[r].end) << r;
        EXPECT_EQ(m_records[r].category, expected[r].category) << r;
        EXPECT_STREQ(m_records[r].message, expected[r].message) << r;
    }
    // At most maxRecords, in the engine's order before sorting.
    position = 0;
    ASSERT_EQ(Check(text, position, 2), 2);
    EXPECT_EQ(m_records[0].start, 5);
    EXPECT_EQ(m_records[1].start, 10);
    EXPECT_EQ(m_records[2].start, -7) << "nothing past maxRecords";
}

TEST_F(GramitInterface, RecordsStayInTheText)
{
    // The work buffer's end bytes follow the text: a span over them ends
    // at the text's end, one wholly past it is an insertion there.
    m_script.report = [] {
        g_nFirstMatch = 0;
        g_nFocusWord = g_nItemRefC = g_nReportCursor = -1;
        GsReport0(52, 16, 22, "[]", 121);
        GsReport0(53, 21, 23, "[]", 121);
        GsReport0(28, 6, 10, "[]", 121);
    };
    LONG position = 0;
    ASSERT_EQ(Check("Abcde fghi lmno pqrs", position), 3);
    const std::pair<LONG, LONG> expected[] = {{6, 10}, {16, 20}, {20, 20}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m_records[r].start, expected[r].first) << r;
        EXPECT_EQ(m_records[r].end, expected[r].second) << r;
    }
}

TEST_F(GramitInterface, CategoriesAndVersion)
{
    const struct {
        int rule, category;
    } cases[] = {{52, 0}, {57, 1}, {36, 2}, {40, 3}, {28, 4}, {31, 5}, {29, 6}, {41, 7}, {0, 8},
                 {53, 1}, {55, 1}, {58, 1}, {59, 1}, {3, 2}, {5, 2}, {35, 2}, {26, 3}, {38, 3},
                 {30, 7}, {34, 7}, {39, 7}, {42, 7}, {54, 8}, {77, 8}, {-1, 8}, {1000, 8}};
    for (const auto& c : cases) EXPECT_EQ(GramitRuleCategory(c.rule), c.category) << c.rule;
    WORD v[5] = {};
    EXPECT_EQ(GramitVersion(v), 0);
    EXPECT_EQ(std::vector<WORD>(v, v + 5), (std::vector<WORD>{517, 3, 1, 2300, 4000}));
}

TEST_F(GramitInterface, RefusalsAndFailures)
{
    LONG position = 0;
    // A second handle while one is open.
    GramitHandle* second = reinterpret_cast<GramitHandle*>(0x1);
    EXPECT_EQ(GramitInit(&second, UnmapPath(GsTestLexicon())), 0);
    EXPECT_EQ(second, reinterpret_cast<GramitHandle*>(0x1));

    // A handle that does not start with "head": untouched, position kept.
    GramitHandle bad = *m_handle;
    std::memcpy(bad.head, "hea_", 4);
    position = 3;
    EXPECT_EQ(GramitCheck(&bad, "Ciao.", &position, nullptr, 0), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(GramitTerm(&bad), 0);

    const struct {
        const char* name;
        std::string text;
        LONG from;
        WORD outcome;
        int fail;  // the allocation that fails (0 none)
        int result;
        LONG next;
    } cases[] = {
        {"9999 bytes", std::string(9999, 'a'), 0, 0, 0, -1, -1},
        {"9998 bytes", std::string(9998, 'a'), 0, 0, 0, 0, -1},
        {"a position past the text", "Ciao.", 9, 0, 0, 0, -1},
        {"a negative position", "Ciao.", -3, 0, 0, -1, -1},
        {"a sentence too long moves on", "Ciao. Mondo.", 0, 1, 0, -1, 5},
        {"no memory for the text", "Ciao.", 0, 0, 1, -1, -1},
    };
    for (const auto& c : cases) {
        m_script.outcome = c.outcome;
        m_script.report = nullptr;
        position = c.from;
        GramitFailAllocation(c.fail);
        EXPECT_EQ(Check(c.text, position), c.result) << c.name;
        GramitFailAllocation(0);
        EXPECT_EQ(position, c.next) << c.name;
    }

    // 101 errors: -1, the position moved on.
    m_script.outcome = 0;
    m_script.report = [] {
        for (int r = 0; r < 101; ++r) GsReport0(52, 0, 4, "[]");
    };
    position = 0;
    EXPECT_EQ(Check("Ciao. Mondo.", position), -1);
    EXPECT_EQ(position, 5);
    m_script.report = [] {
        for (int r = 0; r < 100; ++r) GsReport0(52, 0, 4, "[]");
    };
    position = 0;
    EXPECT_EQ(Check("Ciao. Mondo.", position, 100), 100);

    // Terminated once: the second call and a check are refused.
    EXPECT_EQ(GramitTerm(m_handle), 1);
    EXPECT_EQ(GramitTerm(m_handle), 0);
    position = 0;
    EXPECT_EQ(Check("Ciao.", position), 0);
    EXPECT_EQ(position, 0);
}

TEST_F(GramitInterface, EngineStepsEndSentencesAtTheirStops)
{
    // The tokenizer finds the sentences; the rules find nothing yet.
    GramitSetSentenceSteps(GramitEngineSentenceSteps());
    const struct {
        std::string text;
        LONG from;
        LONG next;
    } cases[] = {{"Uno va. Due va.", 0, 7}, {"Uno va. Due va.", 8, -1}, {"Ciao", 0, -1}, {"Riga\r\nRiga", 0, 5}};
    for (const auto& c : cases) {
        LONG position = c.from;
        EXPECT_EQ(Check(c.text, position), 0) << c.text;
        EXPECT_EQ(position, c.next) << c.text;
    }
}

TEST_F(GramitInterface, RefusalsMovePastWhatWasRefusedAndSayWhy)
{
    GramitSetSentenceSteps(GramitEngineSentenceSteps());
    // A run of 70 letters past position 3000, where no line end is looked
    // for: the refused sentence takes in the whole run, not its first byte.
    std::string before;
    while (before.size() < 3100) before += "Uno va. ";
    const std::string run(70, 'a');
    const LONG at = static_cast<LONG>(before.size());
    const struct {
        const char* name;
        std::string text;
        LONG from;
        LONG next;
        const char* cause;
    } cases[] = {
        {"a long run late in the text", before + "Il " + run + " dorme. Due va.", at, at + 3 + 70,
         "it is too long for the checker"},
        {"a long run with a line end in reach", "Il " + run + "\nDue va.", 0, 74, "it is too long for the checker"},
        {"one word of 9000 letters", std::string(9000, 'x'), 0, -1, "it is too long for the checker"},
        {"a text of 9999 bytes", std::string(9999, 'a'), 0, -1,
         "the text is longer than the checker takes: 9999 characters, at most 9998"},
    };
    for (const auto& c : cases) {
        LONG position = c.from;
        ClearFailureCause();
        EXPECT_EQ(Check(c.text, position), -1) << c.name;
        EXPECT_EQ(position, c.next) << c.name;
        EXPECT_EQ(GetFailureCause().reason.rfind(c.cause, 0), 0u) << c.name << ": " << GetFailureCause().reason;
    }
}
