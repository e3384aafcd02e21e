// What the tests of the coded rule passes share: a container built from the
// committed sources with a small lexicon of their own, and a scripted
// tokenizer that fills the word table and the token table of a sentence
// (its words, the signs after them and the blanks between them) the way
// the tokenizer leaves them for the passes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GramitDriver.h"
#include "GramitLexicon.h"
#include "GramitRuleSupport.h"
#include "GramitRules.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"
#include "GramitTokenizer.h"

// A word of a scripted sentence: its text as written, its word-table record,
// the sign after it, whether it follows the word before without a blank,
// its lexicon reference (-1: the reference of its lower-case text), and
// the signs before it (each an entry of its own, glued to the word).
struct GrpWord {
    std::string text;
    std::string attr;
    char sign = 0;
    bool glued = false;
    LONG reference = -1;
    std::string lead = {};
};

inline std::string GrpBytes(std::initializer_list<int> bytes) { return GrRecord(bytes); }
inline GrpWord GrpArticle(const std::string& t, int agreement) { return {t, GrpBytes({1, 0, agreement})}; }
inline GrpWord GrpNoun(const std::string& t, int agreement, int b3 = 0, int flags = 0)
{
    return {t, GrpBytes({3, flags, agreement, b3})};
}
inline GrpWord GrpAdjective(const std::string& t, int agreement, int b3 = 0, int flags = 0)
{
    return {t, GrpBytes({4, flags, agreement, b3})};
}
inline GrpWord GrpPreposition(const std::string& t) { return {t, GrpBytes({2, 0, 0, 's', 0})}; }
inline GrpWord GrpJoined(const std::string& t, int agreement, const std::string& simple)
{
    return {t, GrpBytes({2, 0, agreement, 'a'}) + simple + std::string(1, '\0')};
}
inline GrpWord GrpConjunction(const std::string& t, char kind = 'c') { return {t, GrpBytes({6, 0, kind})}; }
inline GrpWord GrpAdverb(const std::string& t, char kind = 'm') { return {t, GrpBytes({7, 0, kind})}; }
inline GrpWord GrpPronoun(const std::string& t, char type, int agreement = 0)
{
    return {t, GrpBytes({8, 0, agreement, '3', type, 'n'})};
}
// A verb: person, mood, its infinitive, its kind ('C' auxiliary, 'V' main),
// byte 5 and byte 1.
inline GrpWord GrpVerb(const std::string& t, const std::string& infinitive, char kind = 'V', int flags5 = 0,
                       int flags1 = 0, char mood = 'I')
{
    std::string r = GrpBytes({5, flags1, '3', 'a', 0, flags5, kind, mood, 0, 'N'});
    return {t, r + infinitive + std::string(1, '\0')};
}
// A number in digits as the number check reads it.
inline GrpWord GrpNumber(const std::string& t) { return {t, GrpBytes({3, 0x02, 0, 0})}; }
inline GrpWord GrpSigned(GrpWord w, char sign)
{
    w.sign = sign;
    return w;
}
inline GrpWord GrpGlued(GrpWord w)
{
    w.glued = true;
    return w;
}

// The sentence the scripted tokenizer makes next; without sign entries and
// blanks when compact (a sentence of many words).
struct GrpSentence {
    std::vector<GrpWord> words;
    bool compact = false;
    BYTE complete = 0;  // g_bCheckComplete as the tokenizer would set it
};

inline GrpSentence*& GrpCurrent()
{
    static GrpSentence* s = nullptr;
    return s;
}

// The text the words make, from position start.
inline std::string GrpText(const std::vector<GrpWord>& words)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i && !words[i].glued) text += ' ';
        text += words[i].lead + words[i].text;
        if (words[i].sign) text += words[i].sign;
    }
    return text + ".";
}

inline void GrpTokenize()
{
    const GrpSentence& s = *GrpCurrent();
    GramitResetWordTable();
    g_nRule7Count = 0;
    g_nLastToken = -1;
    DWORD position = g_nSentenceStart;
    const auto add = [&](const std::string& text, const std::string& attr) {
        char buffer[256] = {};
        std::memcpy(buffer, text.data(), text.size());
        const bool added = GramitAddWord(static_cast<WORD>(position), buffer, reinterpret_cast<const BYTE*>(attr.data()),
                                         static_cast<BYTE>(text.size()), static_cast<BYTE>(attr.size()));
        EXPECT_TRUE(added) << text;
        position += static_cast<DWORD>(text.size());
    };
    for (size_t i = 0; i < s.words.size() && i < kGramitSentenceWords; ++i) {
        const GrpWord& w = s.words[i];
        if (i && !w.glued) {
            if (!s.compact) add(" ", GrpBytes({9, 0}));
            else ++position;
        }
        for (char c : w.lead) add(std::string(1, c), GrpBytes({9, 0}));
        add(w.text, w.attr);
        const short t = ++g_nLastToken;
        g_aTokenRecord[t] = static_cast<WORD>(g_nWordTableCount - 1);
        g_aTokenKind[t] = static_cast<BYTE>(w.attr[0]);
        g_aTokenPunct[t] = static_cast<BYTE>(w.sign);
        std::string lower = w.text;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        g_aWordLexRef[t] = w.reference >= 0 ? w.reference : GramitFunctionWordCode(lower.c_str());
        if (w.sign) {
            if (!s.compact) add(std::string(1, w.sign), GrpBytes({9, 0}));
            else ++position;
        }
    }
    g_aTokenKind[g_nLastToken + 1] = 255;
    g_aTokenKind[g_nLastToken + 2] = 0;
    GramitIndexWordTable();
    g_nSentenceEnd = position;
    g_bCheckComplete = s.complete;
}

// The small lexicon of the tests: nouns and adjectives with their forms, and
// the key words MINI.DIC lacks.
inline const char* GrpLexicon()
{
    return "casa noun f s pl=1\n"
           "sedia noun f s pl=1\n"
           "gatto noun m s pl=0 fem\n"
           "amico noun m s pl=5 fem\n"
           "libro noun m s pl=0\n"
           "bianco adj fs=7 mp=5 fp=6\n"
           "bello adj fs=7 mp=0 fp=1\n"
           "grande adj fs=1 mp=0 fp=0\n"
           "rosso adj fs=7 mp=0 fp=1\n"
           "meno adv\n"
           "fatto noun m s pl=0\n"
           "mezzo noun m s pl=0\n"
           "tutto adj fs=7 mp=0 fp=1\n"
           "effetti noun m p\n"
           "fame noun f s pl=0\n"
           "giulia noun f s pl=0\n"
           "parlare verb aux=a\n";
}

// The test lexicon's messages without the block of the coded rules' texts:
// those findings show "Violata regola" and their rule number, which the
// tests name.
inline std::string GrpMessagesByRuleNumber()
{
    std::ifstream in(std::string(GRAMIT_TEST_SOURCES_DIR) + "/MESSAGGI.TXT", std::ios::binary);
    std::string out, line;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') skipping = line.rfind("# The coded rules' findings.", 0) == 0;
        if (!skipping) out += line + "\n";
    }
    return out;
}

// The engine open on that container, the scripted tokenizer in place, the
// rule files left out and every switch off; Analyse runs the passes over one
// sentence (or the steps a test sets).
class GrpPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        std::string error;
        std::vector<std::pair<std::string, std::string>> files = ContainerFiles();
        if (std::none_of(files.begin(), files.end(), [](const auto& f) { return f.first == "MESSAGGI.TXT"; }))
            files.emplace_back("MESSAGGI.TXT", GrpMessagesByRuleNumber());
        ASSERT_TRUE(GrBuildContainer(m_t, files, &error)) << error;
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 0);
        m_steps = GramitSetSentenceSteps(Steps());
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        const BYTE limits[4] = {18, 99, 40, 22};
        std::memcpy(g_aProfileLimits, limits, sizeof limits);
    }
    void TearDown() override
    {
        (void)GramitFreeErrors(m_session, &m_sentence);
        GrpCurrent() = nullptr;
        GramitSetSentenceSteps(m_steps);
        g_nLastToken = -1;
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    // The test sources the container replaces (LESSICO.TXT among them).
    virtual std::vector<std::pair<std::string, std::string>> ContainerFiles() const
    {
        return {{"LESSICO.TXT", GrpLexicon()}};
    }
    static int NoRuleFile() { return 1; }
    static GramitSentenceSteps Steps()
    {
        GramitSentenceSteps steps = GramitEngineSentenceSteps();
        steps.tokenize = GrpTokenize;
        steps.runRuleFile = NoRuleFile;
        return steps;
    }
    void Switch(int group, BYTE value) { g_aProfileSwitches[group] = value; }
    // Analyses the words as the sentence of a text that starts at start
    // (the text before it is filled with blanks); the errors found.
    std::vector<std::string> Analyse(const std::vector<GrpWord>& words, WORD start = 0, bool compact = false)
    {
        m_current.words = words;
        m_current.compact = compact;
        m_current.complete = m_complete;
        GrpCurrent() = &m_current;
        m_text = std::string(start, ' ') + GrpText(words);
        m_request.text = m_text.data();
        m_request.textLength = static_cast<WORD>(m_text.size());
        m_request.startPosition = start;
        m_request.moreText = 1;
        static const BYTE kCheck[3] = {0, 0, 1};
        const WORD result = GramitAnalyseSentence(m_session, 1, kCheck, &m_request, &m_sentence);
        EXPECT_LE(result, 2);
        return Errors();
    }
    // Per error: "group: message" (the message with its proposal).
    std::vector<std::string> Errors() const
    {
        const GsBlock block(m_sentence);
        std::vector<std::string> out;
        for (int i = 0; i < g_nErrorCount && i < GRAMIT_MAX_ERRORS; ++i)
            out.push_back(std::to_string(block.Rule(i)) + ": " + block.Message(i));
        return out;
    }
    std::string Alternatives(int i) const { return GsBlock(m_sentence).Alternatives(i); }
    // With only switch group at value: one error holding found, with these
    // alternatives; or none when found is null.
    void ExpectOne(const char* name, int group, BYTE value, const std::vector<GrpWord>& words, const char* found,
                   const char* alternatives);
    // Byte 2 of word w's record in the word table after the analysis.
    static int Agreement(int w) { return GramitWordAttr(static_cast<short>(g_aTokenRecord[w]))[2]; }

    TestFolder m_t;
    WORD m_session = 0;
    GramitSentenceSteps m_steps{};
    GrpSentence m_current;
    BYTE m_complete = 0;
    std::string m_text;
    GramitRequest m_request{};
    GramitSentence m_sentence{};
};

inline std::string GrpJoin(const std::vector<std::string>& errors)
{
    std::string all;
    for (const std::string& e : errors) all += "\n  " + e;
    return all;
}

inline void GrpPassTest::ExpectOne(const char* name, int group, BYTE value, const std::vector<GrpWord>& words,
                                   const char* found, const char* alternatives)
{
    std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
    Switch(group, value);
    const std::vector<std::string> errors = Analyse(words);
    if (!found) {
        EXPECT_TRUE(errors.empty()) << name << GrpJoin(errors);
        return;
    }
    ASSERT_EQ(errors.size(), 1u) << name << GrpJoin(errors);
    EXPECT_NE(errors[0].find(found), std::string::npos) << name << GrpJoin(errors);
    EXPECT_EQ(Alternatives(0), alternatives) << name;
}

// Whether one of the errors holds every one of the texts.
inline bool GrpHas(const std::vector<std::string>& errors, std::initializer_list<const char*> texts)
{
    for (const std::string& e : errors) {
        bool all = true;
        for (const char* t : texts) all = all && e.find(t) != std::string::npos;
        if (all) return true;
    }
    return false;
}

