// What the tests of a sentence's analysis share: a scripted tokenizer that
// ends the sentence where the script says, fills the word table and files
// the script's reports, and readers of the error block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GramitDriver.h"
#include "GramitLexicon.h"
#include "GramitReporter.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTestSupport.h"
#include "PathMap.h"

// An entry of the word table: its text as written, its position and its
// attribute record; lexical entries are the sentence's tokens.
struct GsItem {
    std::string text;
    WORD position;
    std::string attr;
    bool token = true;
};

// What the scripted tokenizer does for one sentence.
struct GsScript {
    // The sentence's last character; -1: the end-of-text mark; -2: the
    // first '.' from the start (or the mark).
    long end = -2;
    WORD outcome = 0;
    std::vector<GsItem> items;
    std::function<void()> report;
    // Seen by the tokenizer: the work buffer's text and switch 52.
    std::string seenText;
    int seenSpelling = -1;
};

inline GsScript*& GsCurrentScript()
{
    static GsScript* script = nullptr;
    return script;
}

inline void GsTokenize()
{
    GsScript& s = *GsCurrentScript();
    GramitResetWordTable();
    g_nRule7Count = 0;
    g_nLastToken = -1;
    for (const GsItem& item : s.items) {
        char text[256] = {};
        std::memcpy(text, item.text.data(), item.text.size());
        if (!GramitAddWord(item.position, text, reinterpret_cast<const BYTE*>(item.attr.data()),
                           static_cast<BYTE>(item.text.size()), static_cast<BYTE>(item.attr.size())))
            break;
        if (item.token) {
            g_aTokenRecord[++g_nLastToken] = static_cast<WORD>(g_nWordTableCount - 1);
            // The token's kind is its record's class; no sign, no reference.
            g_aTokenKind[g_nLastToken] = item.attr.empty() ? 0 : static_cast<BYTE>(item.attr[0]);
            g_aTokenPunct[g_nLastToken] = 0;
            g_aWordLexRef[g_nLastToken] = 16000000;
        }
    }
    g_aTokenKind[g_nLastToken + 1] = 255;
    const char* text = reinterpret_cast<const char*>(g_pWorkBuffer);
    s.seenText.assign(text, std::strchr(text, 26) ? std::strchr(text, 26) - text + 2 : 0);
    s.seenSpelling = g_aRuleSwitches[52];
    DWORD end = g_nSentenceStart;
    if (s.end >= 0) {
        end = static_cast<DWORD>(s.end);
    } else {
        while (text[end] != 26 && (s.end == -1 || text[end] != '.')) ++end;
    }
    g_nSentenceEnd = end;
    g_nTokenizerOutcome = s.outcome;
    if (s.report) s.report();
}

inline GramitSentenceSteps GsScriptedSteps()
{
    GramitSentenceSteps steps = GramitEngineSentenceSteps();
    steps.tokenize = GsTokenize;
    return steps;
}

// A finding of the tokenizer: the text from start to end (excluded).
inline void GsReport0(BYTE group, WORD start, WORD end, const char* correction, WORD message = 121,
                      WORD number = 2551)
{
    g_nPhase = 0;
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::strcpy(g_szCorrection, correction);
    g_nErrTextStart = start;
    g_nErrTextEnd = end;
    (void)GramitReportAndContinue();
}

// A finding over entries first to last in phase 5 (or 1).
inline void GsReportItems(WORD phase, BYTE group, short first, short last, const char* correction,
                          WORD message = 121, WORD number = 2900)
{
    g_nPhase = phase;
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::strcpy(g_szCorrection, correction);
    g_nSpanFirst = first;
    g_nSpanLast = last;
    GramitApplyRules();
}

// Attribute records of the word table.
inline std::string GsNoun(BYTE agreement) { return std::string{3, 0, static_cast<char>(agreement), 0}; }
inline std::string GsAdjective(BYTE agreement) { return std::string{4, 0, static_cast<char>(agreement), 0}; }
inline std::string GsSign() { return std::string("\x09\x00", 2); }
inline std::string GsVerb(char person, char mood, BYTE tense, const std::string& lemma, char kind = 0,
                          char aux = 'a', BYTE flags = 0)
{
    std::string a{5, 0, person, aux, 0, static_cast<char>(flags), kind, mood, static_cast<char>(tense), 'N'};
    return a + lemma + '\0';
}

// Readers of a sentence's error block.
class GsBlock {
public:
    explicit GsBlock(const GramitSentence& sentence)
    {
        if (!sentence.errors) return;
        const auto* p = static_cast<const BYTE*>(GramitGlobalLock(sentence.errors));
        m_bytes.assign(p, p + kGramitErrorBlockSize);
        GramitGlobalUnlock(sentence.errors);
    }
    bool Empty() const { return m_bytes.empty(); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    int Rule(int i) const { return m_bytes[i]; }
    int SpanCount(int i) const { return m_bytes[kGramitErrorSpanCounts + i]; }
    int Kind(int i) const { return m_bytes[kGramitErrorKinds + i]; }
    int U16(DWORD at) const { return m_bytes[at] | m_bytes[at + 1] << 8; }
    std::string Text(DWORD at) const { return reinterpret_cast<const char*>(m_bytes.data() + at); }
    std::string Message(int i) const { return Text(kGramitErrorTextArea + U16(kGramitErrorMessages + 2 * i)); }
    DWORD SpanAt(int i, int s) const { return kGramitErrorSpanArea + U16(kGramitErrorSpans + 2 * i) + 8 * s; }
    int SpanStart(int i, int s) const { return U16(SpanAt(i, s)); }
    int SpanLength(int i, int s) const { return U16(SpanAt(i, s) + 2); }
    DWORD SpanTextOffset(int i, int s) const
    {
        const DWORD at = SpanAt(i, s) + 4;
        return m_bytes[at] | m_bytes[at + 1] << 8 | m_bytes[at + 2] << 16 | DWORD{m_bytes[at + 3]} << 24;
    }
    std::string SpanText(int i, int s) const { return SpanTextOffset(i, s) ? Text(SpanTextOffset(i, s)) : ""; }
    // The stored alternatives of error i, joined by '|'.
    std::string Alternatives(int i) const
    {
        std::string all;
        for (int s = 0; s < SpanCount(i); ++s) all += (s ? "|" : "") + SpanText(i, s);
        return all;
    }

private:
    std::vector<BYTE> m_bytes;
};

inline std::string GsTestLexicon() { return std::string(GRAMIT_TEST_LEXICON_DIR) + "/Grammar.lex"; }

// The engine with a session open on the test lexicon and the scripted
// tokenizer in place; Analyse runs one sentence of a text.
class GsSentenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        m_steps = GramitSetSentenceSteps(GsScriptedSteps());
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(UnmapPath(GsTestLexicon())), 0)
            << GsTestLexicon() << " (the fixture gramit_test_lexicon makes it)";
        // The limits of the default profile, as a selected profile leaves them.
        const BYTE limits[4] = {18, 99, 40, 22};
        std::memcpy(g_aProfileLimits, limits, sizeof limits);
    }
    void TearDown() override
    {
        (void)GramitFreeErrors(m_session, &m_sentence);
        GsCurrentScript() = nullptr;
        GramitSetSentenceSteps(m_steps);
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    WORD Analyse(const std::string& text, GsScript& script, WORD start = 0)
    {
        GsCurrentScript() = &script;
        m_text = text;
        m_request.text = m_text.data();
        m_request.textLength = static_cast<WORD>(text.size());
        m_request.startPosition = start;
        m_request.moreText = 1;
        static const BYTE kCheck[3] = {0, 0, 1};
        return GramitAnalyseSentence(m_session, 1, kCheck, &m_request, &m_sentence);
    }

    WORD m_session = 0;
    GramitSentenceSteps m_steps{};
    std::string m_text;
    GramitRequest m_request{};
    GramitSentence m_sentence{};
};
