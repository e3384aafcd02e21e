// The sentence driver over a scripted tokenizer: the text in the work
// buffer, the sentence's range and status, the switches of a sentence, the
// order of the steps and the driver's failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GramitSentenceSupport.h"
#include "GramitState.h"

namespace {

// Function-local static, so the record outlives each call and each test; a test clears it before
// it records.
std::vector<std::string>& GdrSteps()
{
    static std::vector<std::string> steps;
    return steps;
}

void GdrNote(const std::string& step)
{
    // Each entry carries g_nPhase at the time of the call, so the expected list checks both the
    // order of the steps and the phase each one ran in.
    GdrSteps().push_back(step + " phase " + std::to_string(g_nPhase));
}

// Records the rule-file step: which of the three rule tables g_pRuleCode points at, compared in
// the order 3, 2, 1 with "?" when none match, and the rule base. It always returns 1.
int GdrRuleFile()
{
    const char* file = g_pRuleCode == g_pRules3 ? "RL3" : g_pRuleCode == g_pRules2 ? "RL2" : g_pRuleCode == g_pRules1 ? "RL1" : "?";
    GdrNote(std::string(file) + " base " + std::to_string(g_nRuleBase));
    return 1;
}

}  // namespace

class GramitDriver : public GsSentenceTest {};

TEST_F(GramitDriver, TextInTheWorkBufferKeepsItsOffsets)
{
    // Every byte keeps its offset in the seen buffer: "\r\n" becomes "\n\n", and 0x0F and 0xB7
    // become spaces. So "Ciao\r\nmondo." (12 bytes) is seen as 14 bytes: the same 12, then 0x1A
    // and a NUL.
    const struct {
        std::string text;
        std::string seen;
    } cases[] = {
        {"Ciao\r\nmondo.", std::string("Ciao\n\nmondo.\x1A\0", 14)},
        {"a\x0F" "b\xB7" "c.", std::string("a b c.\x1A\0", 8)},
        {"\r", std::string("\n\x1A\0", 3)},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.end = -1;
        ASSERT_EQ(Analyse(c.text, script), 0) << c.text;
        EXPECT_EQ(script.seenText, c.seen) << c.text;
    }
    // A finding after the line break is at the caller's offset.
    GsScript script;
    // "Ciao\r\n" is 6 bytes, so the span 6 to 11 covers "mondo" in both buffers, and the block
    // gives start 6 and length 11 - 6 = 5.
    script.report = [] { GsReport0(52, 6, 11, "[monde]"); };
    ASSERT_EQ(Analyse("Ciao\r\nmondo.", script), 1);
    const GsBlock block(m_sentence);
    EXPECT_EQ(block.SpanStart(0, 0), 6);
    EXPECT_EQ(block.SpanLength(0, 0), 5);
    EXPECT_EQ(block.Message(0), "Parola sconosciuta.  Sostituire {mondo} con \x02[monde].");
}

TEST_F(GramitDriver, SentenceRangeAndStatus)
{
    // From start 5 the range is " Mondo.", 7 bytes, or 6 bytes without the dot. Tokenizer outcome
    // 1 gives result 4 and status 8. Outcome 2 gives result 3, status 1 and a length of 5 for the
    // 4-byte "Ciao".
    const struct {
        const char* name;
        std::string text;
        WORD start;
        long end;
        WORD outcome;
        WORD result, status, sentenceStart, length;
    } cases[] = {
        {"first sentence", "Ciao. Mondo.", 0, -2, 0, 0, 0, 0, 5},
        {"second sentence", "Ciao. Mondo.", 5, -2, 0, 0, 0, 5, 7},
        {"no final sign: the range ends at the text's end", "Ciao. Mondo", 5, -2, 0, 0, 0, 5, 6},
        {"too long", "Ciao. Mondo.", 0, 3, 1, 4, 8, 0, 4},
        {"end of text", "Ciao", 0, 4, 2, 3, 1, 0, 5},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.end = c.end;
        script.outcome = c.outcome;
        EXPECT_EQ(Analyse(c.text, script, c.start), c.result) << c.name;
        EXPECT_EQ(m_sentence.status, c.status) << c.name;
        EXPECT_EQ(m_sentence.start, c.sentenceStart) << c.name;
        EXPECT_EQ(m_sentence.length, c.length) << c.name;
        EXPECT_EQ(m_sentence.length2, c.length) << c.name;
    }
    // A sentence with errors, then one without: the block is cleared.
    GsScript errors;
    // Two findings give status 2 and an error count of 2. The next clean sentence must reset both
    // the count and every byte of the block.
    errors.report = [] { GsReport0(52, 0, 4, "[]"); GsReport0(52, 0, 2, "[]"); };
    ASSERT_EQ(Analyse("Ciao.", errors), 1);
    EXPECT_EQ(m_sentence.status, 2);
    EXPECT_EQ(g_nErrorCount, 2);
    GsScript none;
    ASSERT_EQ(Analyse("Ciao.", none), 0);
    EXPECT_EQ(g_nErrorCount, 0);
    EXPECT_EQ(GsBlock(m_sentence).Bytes(), std::vector<BYTE>(kGramitErrorBlockSize, 0));
}

TEST_F(GramitDriver, SwitchesOfASentenceArePutBack)
{
    const struct {
        WORD mode;
        int seen52, seen10;
    } cases[] = {{1, 1, 1}, {3, 1, 0}, {4, 0, 0}, {2, 1, 2}};
    for (const auto& c : cases) {
        // Both tables are refilled before each case so that no case inherits what an earlier one
        // left. Rule and profile switch 52 start at 0.
        std::memset(g_aRuleSwitches, 2, sizeof g_aRuleSwitches);
        std::memset(g_aProfileSwitches, 1, sizeof g_aProfileSwitches);
        g_aProfileSwitches[52] = 0;
        g_aRuleSwitches[52] = 0;
        GsScript script;
        int seen10 = -1;
        // Reads rule switch 10 while the tokenizer reports, that is, during the analysis. After
        // the call both switch tables must be back as they were set.
        script.report = [&seen10] { seen10 = g_aRuleSwitches[10]; };
        GsCurrentScript() = &script;
        m_text = "Ciao.";
        m_request = {5, 0, 1, m_text.data()};
        const BYTE check[3] = {0, 0, static_cast<BYTE>(c.seen52)};
        ASSERT_EQ(GramitAnalyseSentence(m_session, c.mode, check, &m_request, &m_sentence), 0) << c.mode;
        EXPECT_EQ(script.seenSpelling, c.seen52) << c.mode;
        EXPECT_EQ(seen10, c.seen10) << c.mode;
        EXPECT_EQ(g_aRuleSwitches[52], 0) << c.mode;
        EXPECT_EQ(g_aRuleSwitches[10], 2) << c.mode;
        EXPECT_EQ(g_aProfileSwitches[52], 0) << c.mode;
        EXPECT_EQ(g_aProfileSwitches[10], 1) << c.mode;
    }
}

TEST_F(GramitDriver, StepsInTheirOrderAndPhases)
{
    GramitSentenceSteps steps = GsScriptedSteps();
    // The expected trace runs the tokenizer in phase 0, then rule tables 3, 2 and 1 in phase 1
    // with bases 1000, 100 and 800. Passes A and B0 follow table 3, B1 follows table 2 and C
    // follows table 1, all in phase 5.
    steps.runRuleFile = GdrRuleFile;
    steps.passA = [] { GdrNote("A"); };
    steps.passB = [](WORD stage) { GdrNote("B" + std::to_string(stage)); };
    steps.passC = [] { GdrNote("C"); };
    GramitSetSentenceSteps(steps);
    GdrSteps().clear();
    GsScript script;
    script.report = [] { GdrNote("tokenizer"); };
    ASSERT_EQ(Analyse("Ciao.", script), 0);
    const std::vector<std::string> expected = {
        "tokenizer phase 0", "RL3 base 1000 phase 1", "A phase 5",   "B0 phase 5",
        "RL2 base 100 phase 1", "B1 phase 5",        "RL1 base 800 phase 1", "C phase 5"};
    EXPECT_EQ(GdrSteps(), expected);
    // A refused sentence runs no rule.
    GdrSteps().clear();
    script.outcome = 1;
    ASSERT_EQ(Analyse("Ciao.", script), 4);
    EXPECT_EQ(GdrSteps(), std::vector<std::string>{"tokenizer phase 0"});
}

TEST_F(GramitDriver, FailuresChangeNothing)
{
    // A sentence with one finding gives m_sentence and its block content to compare against after
    // each refused call.
    GsScript script;
    script.report = [] { GsReport0(52, 0, 4, "[]"); };
    ASSERT_EQ(Analyse("Ciao.", script), 1);
    // Compared field by field. Each refused call must return 6 and leave these fields and the
    // block bytes as they were.
    const GramitSentence before = m_sentence;
    const std::vector<BYTE> block = GsBlock(m_sentence).Bytes();
    const struct {
        const char* name;
        WORD session;
        std::string text;
        WORD start;
    } cases[] = {
        {"no session", 5, "Mondo.", 0},
        {"a text of 9999 bytes", 0, std::string(9999, 'a'), 0},
        {"a start past the text", 0, "Mondo.", 7},
    };
    for (const auto& c : cases) {
        GsScript other;
        GsCurrentScript() = &other;
        std::string text = c.text;
        GramitRequest request{static_cast<WORD>(text.size()), c.start, 1, text.data()};
        const BYTE check[3] = {0, 0, 1};
        EXPECT_EQ(GramitAnalyseSentence(c.session, 1, check, &request, &m_sentence), 6) << c.name;
        EXPECT_TRUE(before.start == m_sentence.start && before.length == m_sentence.length &&
                    before.status == m_sentence.status && before.errors == m_sentence.errors &&
                    before.spellingCount == m_sentence.spellingCount)
            << c.name;
        EXPECT_EQ(GsBlock(m_sentence).Bytes(), block) << c.name;
    }
    // The first analysis cannot make its error block.
    GramitSentence fresh{};
    GsCurrentScript() = &script;
    GramitFailAllocation(1);
    const BYTE check[3] = {0, 0, 1};
    EXPECT_EQ(GramitAnalyseSentence(m_session, 1, check, &m_request, &fresh), 6);
    GramitFailAllocation(0);
    EXPECT_EQ(fresh.errors, nullptr);
}
