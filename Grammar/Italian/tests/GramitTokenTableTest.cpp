// The token table, its record builders and the context passes on the test
// lexicon: kinds and records of real sentences, the builders' bytes for
// hand-made readings, the helpers and scans over hand-made tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GramitContext.h"
#include "GramitGuess.h"
#include "GramitInterface.h"
#include "GramitLexicon.h"
#include "GramitMorphology.h"
#include "GramitRulePasses.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"
#include "TestFolder.h"

namespace {

// Which of the tokenizer's later steps the test tokenizer runs.
int& TtPasses()
{
    static int passes = 0;
    return passes;
}

// Steps 2 to 4 (and the context passes when asked) on the whole text.
void TtTokenize()
{
    g_nSentenceEnd = static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(g_pWorkBuffer))) - 2;
    g_bTextStarted = 1;
    g_bExactMatchOnly = 1;
    g_bSpellingFinding = 0;
    g_bEndedAtLineEnd = 0;
    g_nLastToken = -1;
    if (!GramitSplitWords(0) || !GramitLookUpWords() || !GramitBuildTokenTable() ||
        (TtPasses() && !GramitRunContextPasses()))
        g_nTokenizerOutcome = 1;
}

std::string TtHex(const BYTE* p, size_t n)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", p[i]);
        out += b;
    }
    return out;
}

}  // namespace

class GramitTokenTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        m_steps = GramitEngineSentenceSteps();
        GramitSentenceSteps steps = m_steps;
        steps.tokenize = TtTokenize;
        m_steps = GramitSetSentenceSteps(steps);
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(UnmapPath(GsTestLexicon())), 0)
            << GsTestLexicon() << " (the fixture gramit_test_lexicon makes it)";
        std::memset(g_aRuleSwitches, 1, sizeof g_aRuleSwitches);
        // The limits of the default profile, as a selected profile leaves them.
        const BYTE limits[4] = {18, 99, 40, 22};
        std::memcpy(g_aProfileLimits, limits, sizeof limits);
        TtPasses() = 0;
    }
    void TearDown() override
    {
        (void)GramitFreeErrors(m_session, &m_sentence);
        GramitSetSentenceSteps(m_steps);
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    // The table of text: 0 or 1 when it was made.
    WORD Tokens(const std::string& text, bool passes)
    {
        TtPasses() = passes ? 1 : 0;
        m_text = text;
        m_request.text = m_text.data();
        m_request.textLength = static_cast<WORD>(text.size());
        m_request.startPosition = 0;
        m_request.moreText = 1;
        static const BYTE kCheck[3] = {0, 0, 1};
        return GramitAnalyseSentence(m_session, 0, kCheck, &m_request, &m_sentence);
    }
    // The token whose word is word, -1 when none.
    static short TokenOf(const std::string& word)
    {
        char w[260];
        for (short t = 0; t <= g_nLastToken; ++t) {
            GramitTokenWord(t, w);
            if (word == w) return t;
        }
        return -1;
    }
    // Token t: "kind: record bytes" (n bytes of its record).
    static std::string Describe(short t, int n)
    {
        BYTE r[64] = {};
        for (int i = 0; i < n && i < 64; ++i) r[i] = GramitTokenByte(t, i);
        return std::to_string(GramitTokenKind(t)) + ": " + TtHex(r, static_cast<size_t>(n));
    }
    static std::string Dump()
    {
        std::string out;
        char w[260];
        for (short t = 0; t <= g_nLastToken; ++t) {
            GramitTokenWord(t, w);
            const GramitTokenEntry e = GramitTokenAnalysis(t);
            out += std::string(w) + " [" + static_cast<char>(e.kind ? e.kind : '?') + " fk" +
                   std::to_string(e.formKind) + " " + TtHex(e.a, e.n) + "] " + Describe(t, 14) + " sign " +
                   std::to_string(GramitTokenSign(t)) + "\n";
        }
        return out;
    }

    WORD m_session = 0;
    GramitSentenceSteps m_steps{};
    std::string m_text;
    GramitRequest m_request{};
    GramitSentence m_sentence{};
};

// Part of a hand-made sentence: a word with its analysis entry (kind 'F',
// 'M', 'T', 'V'; for 'T' the bytes are the flags and ending code) or a
// sign (kind 0).
struct TtWord {
    std::string text;
    char kind;
    BYTE formKind;
    std::vector<BYTE> bytes;
};

// Writes the word buffer and the analysis buffer of a hand-made sentence.
void TtWrite(const std::vector<TtWord>& words)
{
    DWORD w = 0, a = 0;
    g_nWordIndex = -1;
    for (const TtWord& x : words) {
        BYTE* r = g_pWords + w;
        r[0] = static_cast<BYTE>(x.text.size());
        std::memcpy(r + kGramitWordHeader, x.text.data(), x.text.size());
        r[5] = static_cast<BYTE>(w);
        r[6] = 0;
        GramitWordRecord rec{r};
        if (!x.kind) {
            rec.SetAnalysis(kGramitNoAnalysis);
        } else {
            rec.SetAnalysis(static_cast<WORD>(a));
            BYTE* e = g_pAnalyses + a;
            e[0] = static_cast<BYTE>(x.kind);
            if (x.kind == 'T') {
                e[1] = x.bytes.size() > 0 ? x.bytes[0] : 0;
                e[2] = x.bytes.size() > 1 ? x.bytes[1] : 0;
                a += 3;
            } else if (x.kind == 'V') {
                a += 1;
            } else {
                e[1] = static_cast<BYTE>(x.bytes.size());
                e[2] = x.formKind;
                std::memcpy(e + 3, x.bytes.data(), x.bytes.size());
                a += 3 + static_cast<DWORD>(x.bytes.size());
            }
            if (++g_nWordIndex < kGramitSentenceWords) g_aWordLexRef[g_nWordIndex] = kGramitNoLexRef;
        }
        w += kGramitWordHeader + static_cast<DWORD>(x.text.size());
    }
    g_pWords[w] = 0;
}

TEST_F(GramitTokenTable, TableOfRealSentences)
{
    const struct Case {
        const char* name;
        std::string text;
        const char* word;
        std::string record;  // kind: record bytes (as many as given)
        int sign;            // -1: not compared
        std::string lemma;   // from byte 11; empty: not compared
    } cases[] = {
        {"one word and '!'", "Ciao!", "Ciao", "", '!', ""},
        {"a bracket then a comma", "(casa), e poi.", "casa", "3: 00 03 00 48", ',', ""},
        {"a bracket kept", "(casa) e poi.", "casa", "", ')', ""},
        {"a full stop replaces nothing", "Vedo (casa). E poi.", "casa", "", ')', ""},
        {"a truncated infinitive (form kind 0)", "Vado ad andar via.", "andar", "5: 00 05 00 31", 0, "andare"},
        {"an inflected form (form kind 1)", "Ho mangiato una mela.", "mangiato", "5: 00 05 00 31 61 6E 00 53 50 01 4E", 0, "mangiare"},
        {"an enclitic infinitive (form kind 2)", "Voglio mangiarlo oggi.", "mangiarlo", "5: 00 05 00 31 61 6E 00 53 46 00 53", 0, "mangiare"},
        {"an enclitic gerund (form kind 3)", "Sto mangiandolo ora.", "mangiandolo", "5: 00 05 00 00 61 6E 00 53 47 00 53", 0, "mangiare"},
        {"an enclitic imperative (form kind 3)", "Tu mangialo ora.", "mangialo", "5: 00 05 00 32 61 6E 00 53 4D 00 53", 0, "mangiare"},
        {"an auxiliary of the mini dictionary", "Ho fame.", "Ho", "5: 00 05 00 31 61 6E 00 41 49 00 4E", 0, "avere"},
        {"an unknown word", "Vado in ITalia domani.", "ITalia", "3: 00 03 00 02 00", 0, ""},
        {"an article", "Vedo la casa.", "la", "1: 00 01 00 48", 0, ""},
        {"a subject pronoun of the mini dictionary", "Lui dorme.", "Lui", "8: 00 08 00 08 33 73 6E", 0, ""},
        {"an adjective after a verb's form keeps its number", "Penso che lui \xE8 stanco.", "stanco", "4: 00 04 00 88", 0, ""},
    };
    for (const Case& c : cases) {
        ASSERT_LE(Tokens(c.text, false), 1) << c.name;
        const short t = TokenOf(c.word);
        ASSERT_GE(t, 0) << c.name << "\n" << Dump();
        if (!c.record.empty()) {
            const int n = static_cast<int>((c.record.size() - c.record.find(':')) / 3);
            EXPECT_EQ(Describe(t, n), c.record) << c.name;
        }
        if (c.sign >= 0) { EXPECT_EQ(GramitTokenSign(t), c.sign) << c.name; }
        if (!c.lemma.empty()) {
            char lemma[64];
            GramitTokenText(t, 11, lemma, sizeof lemma);
            EXPECT_EQ(lemma, c.lemma) << c.name;
            if (std::string(c.word) == "mangiarlo" || std::string(c.word) == "mangiandolo") {
                char pronoun[16];
                GramitTokenText(t, 12 + static_cast<int>(c.lemma.size()), pronoun, sizeof pronoun);
                EXPECT_STREQ(pronoun, "lo") << c.name;
            }
        }
        // The cells around the table.
        EXPECT_EQ(GramitTokenKind(static_cast<short>(g_nLastToken + 1)), 255) << c.name;
        EXPECT_EQ(GramitTokenKind(static_cast<short>(g_nLastToken + 2)), 0) << c.name;
        EXPECT_EQ(GramitTokenKind(-1), 0) << c.name;
        EXPECT_EQ(GramitTokenLexRef(-1), static_cast<LONG>(0xFFFFFFFF)) << c.name;
        EXPECT_EQ(GramitTokenByte(static_cast<short>(g_nLastToken + 3), 1), 0) << c.name;
    }
}

// Hand-made entries: the kinds of ambiguous and fixed readings, and the
// records of unknown and guessed words.
TEST_F(GramitTokenTable, KindsOfHandMadeEntries)
{
    const struct Case {
        const char* name;
        TtWord word;
        std::string record;
        char entryKind;  // the entry's kind afterwards
    } cases[] = {
        {"a noun and an adjective", {"rosso", 'F', 0, {0xCC, 0x07, 0, 0, 0x8C, 0x07, 0, 1}}, "100: 02 03 04", 'F'},
        {"a noun that is an adjective too", {"rosso", 'F', 0, {0xCE, 0x07, 0, 0}}, "100: 02 03 04", 'E'},
        {"a determiner that is a pronoun too", {"certo", 'F', 0, {0x82, 0x07, 0, 0}}, "100: 02 04 08", 'E'},
        {"a noun and a verb form marked", {"porta", 'F', 0, {0xCC, 0x01, 0, 0, 0x5C, 0xF8, 0x03, 0x84, 0x7A}}, "100: 02 03 05 C7", 'F'},
        {"a participle after an adjective: no mark", {"amato", 'F', 0, {0x8C, 0, 0, 0, 0x5C, 0x8E, 0x03, 0x84, 0x7A}}, "100: 02 04 05", 'F'},
        {"an adverb and more", {"bene", 'F', 0, {0x68, 0xCC, 0x01, 0, 0}}, "100: 02 07 03", 'F'},
        {"an adverb", {"bene", 'F', 0, {0x68}}, "7: 00 07 00 61", 'F'},
        {"a guess of every class", {"zumpo", 'T', 0, {0, 0}}, "100: 03 03 04 05", 'T'},
        {"a guess of nouns and adjectives", {"zumpo", 'T', 0, {0x40, 0}}, "100: 02 03 04", 'T'},
        {"a guess of adjectives and nouns", {"zumpo", 'T', 0, {0x80, 0}}, "100: 02 04 03", 'T'},
        {"a guessed adverb", {"zumpamente", 'T', 0, {0x20, 0}}, "7: 00 07 80 00 00", 'T'},
        {"a guessed verb", {"zumpava", 'T', 0, {0x10, 0xCA}}, "5: 00 05 80 33 00 00 00 00 49 04", 'T'},
        {"another guess", {"zumpo", 'T', 0, {0x11, 0}}, "100: 01 05", 'T'},
        {"unknown with a digit", {"a1b", 'V', 0, {}}, "3: 00 03 00 01 02", 'V'},
        {"unknown with a symbol", {"a#b", 'V', 0, {}}, "3: 00 03 00 03 00", 'V'},
        {"unknown", {"xyz", 'V', 0, {}}, "3: 00 03 00 02 00", 'V'},
    };
    for (const Case& c : cases) {
        TtWrite({c.word, {".", 0, 0, {}}});
        ASSERT_EQ(GramitBuildTokenTable(), 1) << c.name;
        ASSERT_EQ(g_nLastToken, 0) << c.name;
        const int n = static_cast<int>((c.record.size() - c.record.find(':')) / 3);
        EXPECT_EQ(Describe(0, n), c.record) << c.name;
        EXPECT_EQ(GramitTokenAnalysis(0).kind, c.entryKind) << c.name;
        EXPECT_EQ(GramitTokenSign(0), 0) << c.name;
    }
    // A guessed word marks the sentence.
    TtWrite({{"zumpo", 'T', 0, {0, 0}}});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(g_bGuessedWord, 1);
}

// Over 300 tokens or 18000 bytes of records: refused, nothing written past
// the tables.
TEST_F(GramitTokenTable, Capacity)
{
    std::vector<TtWord> words;
    for (int i = 0; i < 300; ++i) words.push_back({"ab", 'V', 0, {}});
    TtWrite(words);
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(g_nLastToken, 299);
    EXPECT_EQ(GramitTokenKind(300), 255);
    EXPECT_EQ(GramitTokenKind(302), 0);
    words.push_back({"ab", 'V', 0, {}});
    // 301 words cannot come out of the look-up; the table refuses them too.
    TtWrite(words);
    g_nTokenizerOutcome = 0;
    EXPECT_EQ(GramitBuildTokenTable(), 0);
    EXPECT_EQ(g_nTokenizerOutcome, 1);

    // Records: one that would pass the buffer's end writes nothing and
    // marks the buffer full.
    TtWrite({{"andare", 'F', 0, {0x28, 0x40, 0, 0}}});
    std::memset(g_pTokens + kGramitTokenRecordRoom - 16, 0xAB, 16);
    g_bTokenRecordsFull = 0;
    g_nReadingHint = 0;
    BYTE reading[4] = {0x28, 0x40, 0, 0};
    EXPECT_EQ(GramitBuildWordAttr(0x20, static_cast<WORD>(kGramitTokenRecordRoom - 10), reading, 0, 0), 18);
    EXPECT_EQ(g_bTokenRecordsFull, 1);
    for (DWORD i = kGramitTokenRecordRoom - 16; i < kGramitTokenRecordRoom; ++i) ASSERT_EQ(g_pTokens[i], 0xAB) << i;
    g_bTokenRecordsFull = 0;
    EXPECT_EQ(GramitBuildWordAttr(0x20, static_cast<WORD>(kGramitTokenRecordRoom - 18), reading, 0, 0), 18);
    EXPECT_EQ(g_bTokenRecordsFull, 0);
}

// The builders' bytes by reading kind, text code and coded word.
TEST_F(GramitTokenTable, RecordBuilders)
{
    TtWrite({{"bellissimo", 'V', 0, {}}, {"lo", 'V', 0, {}}, {"Andare", 'V', 0, {}}, {"parlava", 'V', 0, {}},
             {"dimmelo", 'V', 0, {}}, {"verso", 'V', 0, {}}, {"casa", 'V', 0, {}}});
    // Word offsets: bellissimo 0, lo 17, Andare 26, parlava 39, dimmelo 53.
    const WORD kBell = 0, kLo = 17, kAndare = 26, kParlava = 39, kDimmelo = 53;
    const struct Case {
        const char* name;
        BYTE kind;  // 0: a text code
        std::vector<BYTE> reading;
        const char* code;
        WORD word;
        BYTE hint, wanted;
        int length;
        const char* bytes;
    } cases[] = {
        {"adverb z", 0x60, {0x64}, nullptr, kBell, 0, 0, 4, "00 07 00 7A"},
        {"adverb q", 0x60, {0x7C}, nullptr, kBell, 0, 0, 4, "00 07 00 71"},
        {"adverb without a letter", 0x60, {0x60}, nullptr, kBell, 0, 0, 4, "00 07 00 60"},
        {"pronoun, person 1, masculine singular", 0xE0, {0xFF, 0x1E}, nullptr, kLo, 0, 8, 7, "00 08 00 88 31 70 6E"},
        {"pronoun, person 6, plural, strong", 0xE0, {0xEA, 0x37}, nullptr, kLo, 0, 8, 7, "00 08 00 44 36 73 73"},
        {"pronoun, hint 1", 0xE0, {0xFF, 0x1E}, nullptr, kLo, 1, 8, 7, "00 08 00 84 36 70 6E"},
        {"determiner as pronoun, hint 0", 0x80, {0x80, 0x11, 0, 0}, nullptr, kLo, 0, 8, 7, "00 08 00 88 33 61 6E"},
        {"determiner, hint 1 same codes", 0x80, {0x80, 0x01, 0x05, 0x05}, nullptr, kLo, 1, 4, 5, "00 04 00 04 00"},
        {"determiner, hint 1", 0x80, {0x80, 0x01, 0x05, 0x06}, nullptr, kLo, 1, 4, 5, "00 04 00 84 00"},
        {"determiner, hint 2", 0x80, {0x84, 0x01, 0, 0}, nullptr, kLo, 2, 4, 5, "00 04 00 48 70"},
        {"determiner, hint 3", 0x80, {0x88, 0x01, 0, 0}, nullptr, kLo, 3, 4, 5, "00 04 00 44 69"},
        {"determiner, hint 4", 0x9C, {0x9C, 0x01, 0xC0, 0}, nullptr, kLo, 4, 4, 5, "00 04 0C 04 63"},
        {"adjective, superlative", 0x80, {0x94, 0x07, 0, 0}, nullptr, kBell, 0, 4, 5, "00 04 00 89 61"},
        {"noun singular", 0xC0, {0xDC, 0x00, 0x00, 0x00}, nullptr, kBell, 0, 3, 5, "00 03 00 88 00"},
        {"noun plural", 0xC0, {0xC8, 0x00, 0x04, 0x40}, nullptr, kBell, 0, 3, 5, "00 03 04 44 44"},
        {"noun without number", 0xC0, {0xD0, 0x00, 0x00, 0x00}, nullptr, kBell, 0, 3, 5, "00 03 00 80 80"},
        {"noun read as adjective, superlative", 0xC0, {0xDC, 0x00, 0x00, 0x00}, nullptr, kBell, 0, 4, 5, "00 04 00 89 61"},
        {"verb base form", 0x20, {0x2D, 0x40, 0x00, 0x00}, nullptr, kAndare, 0, 5, 18, "00 05 00 31 65 6E 40 53 46 00 4E 61 6E 64 61 72 65 00"},
        {"verb base form, hint 250", 0x20, {0x2D, 0x40, 0x00, 0x00}, nullptr, kAndare, 250, 5, 0, "00 05 00 00 65 6E 40 53"},
        {"verb flags", 0x20, {0x28, 0x40, 0xB0, 0x28}, nullptr, kAndare, 250, 5, 0, "00 05 08 00 61 6E 06 53"},
        {"inflected form", 0x40, {0x54, 0xDE, 0x04, 0x82, 0x0D, 0x60}, nullptr, kParlava, 0, 5, 20, "00 05 00 33 00 00 00 53 43 00 4E 70 68 66 76 61 72 65 00 00"},
        {"inflected form with clitics", 0x40, {0x54, 0xFE, 0x04, 0x82, 0x0D, 0x60}, nullptr, kDimmelo, 0xA0, 5, 22, "00 05 00 32 00 00 00 53 4D 00 53 70 68 66 76 61 72 65 00 6C 6F 00"},
        {"code a, article", 0, {}, "a\x48n", kLo, 0, 1, 4, "00 01 00 48"},
        {"code a, pronoun", 0, {}, "a\x44n", kLo, 0, 8, 7, "00 08 00 40 36 74 73"},
        {"code c, adverb", 0, {}, "ccn", kLo, 0, 7, 4, "00 07 00 61"},
        {"code c, conjunction", 0, {}, "cax", kLo, 0, 6, 4, "00 06 01 63"},
        {"code o", 0, {}, "oss", kLo, 0, 2, 5, "00 02 00 73 73"},
        {"code o, articulated", 0, {}, "osa\x88il", kLo, 0, 2, 12, "00 02 00 73 61 88 69 6C 00 00 00 00"},
        {"code p", 0, {}, "pn4p", kLo, 0, 8, 7, "00 08 00 04 34 70 6E"},
        {"code r, adverb", 0, {}, "rtn", kLo, 0, 7, 4, "00 07 00 74"},
        {"code r, adjective", 0, {}, "rqx", kLo, 0, 4, 5, "00 04 00 00 6E"},
        {"code s, noun", 0, {}, "s\x88x", kLo, 0, 3, 5, "00 03 00 88 10"},
        {"code s, adjective", 0, {}, "s\x88x", kLo, 0, 4, 5, "00 04 00 88 61"},
        {"code v, essere", 0, {}, "v3I\0essere", kLo, 0, 5, 18, "00 05 00 33 65 6E 8E 41 49 00 4E 65 73 73 65 72 65 00"},
        {"code z, a preposition", 0, {}, "zoss2", kLo, 0, 2, 5, "00 02 00 73 73"},
    };
    for (const Case& c : cases) {
        std::memset(g_pTokens, 0xEE, 64);
        g_nReadingHint = c.hint;
        g_nWantedClass = c.wanted;
        g_bMarkedReading = 0;
        g_nSuffixMark = 0;
        int n;
        if (c.code) {
            std::string code = c.code;
            if (std::string(c.name) == "code v, essere") code.assign("v3I\0essere", 10);
            code.push_back(0);
            n = GramitBuildWordAttrFromText(0, code.data(), c.word, 1);
        } else {
            std::vector<BYTE> reading = c.reading;
            reading.resize(16);
            n = GramitBuildWordAttr(c.kind & 0xE0, 0, reading.data(), c.word, 1);
        }
        EXPECT_EQ(n, c.length) << c.name;
        const std::string expected = c.bytes;
        EXPECT_EQ(TtHex(g_pTokens, (expected.size() + 1) / 3), expected) << c.name;
    }
    // A kind outside the table writes nothing and gives 0.
    std::memset(g_pTokens, 0xEE, 16);
    BYTE odd[4] = {0x00, 0, 0, 0};
    EXPECT_EQ(GramitBuildWordAttr(0x00, 0, odd, kLo, 1), 0);
    EXPECT_EQ(g_pTokens[0], 0xEE);
    // The mark flag sets bit 0x10 of byte 2.
    g_bMarkedReading = 1;
    g_nWantedClass = 3;
    g_nReadingHint = 0;
    BYTE noun[4] = {0xDC, 0, 0, 0};
    EXPECT_EQ(GramitBuildWordAttr(0xC0, 0, noun, kLo, 1), 5);
    EXPECT_EQ(g_pTokens[2], 0x10);
    g_bMarkedReading = 0;
    g_nWantedClass = 0;
}

// Coded words: the next token of the table, single or ambiguous.
TEST_F(GramitTokenTable, CodedWords)
{
    TtWrite({{"lo", 'V', 0, {}}});
    const struct Case {
        std::string code;
        BYTE kind;
        const char* bytes;
    } cases[] = {
        {"a\x88n", 1, "00 01 00 88"},
        {"a\x88x", 100, "02 01 08"},
        {"cvx", 100, "02 07 06"},
        {"can", 6, "00 06 01 63"},
        {"rax", 100, "02 04 07"},
        {"s\x88x", 100, "02 03 04"},
        {"s\x88n", 3, "00 03 00 88 10"},
        {"pn4p", 8, "00 08 00 04 34 70 6E"},
        {"zosa234", 100, "03 02 03 04"},
        {"zc2137", 100, "02 06 03"},
        {"zx2137", 100, "02 00 03"},
    };
    for (const Case& c : cases) {
        g_nTokenCount = 0;
        g_nLastToken = -1;
        WORD free = 100;
        std::memset(g_pTokens + 100, 0xEE, 32);
        GramitAddCodedWord(c.code.c_str(), &free, 0);
        EXPECT_EQ(g_nTokenCount, 1) << c.code;
        EXPECT_EQ(g_aTokenKind[0], c.kind) << c.code;
        EXPECT_EQ(g_aTokenRecord[0], 100) << c.code;
        const std::string expected = c.bytes;
        const size_t n = (expected.size() + 1) / 3;
        EXPECT_EQ(free, 100 + n) << c.code;
        EXPECT_EQ(TtHex(g_pTokens + 100, n), expected) << c.code;
        EXPECT_EQ(GramitWordRecordAt(0).TokenRecord(), 100) << c.code;
    }
}

// Pass A on sentences of the test lexicon: compound forms.
TEST_F(GramitTokenTable, CompoundForms)
{
    ASSERT_LE(Tokens("Ho mangiato una mela.", true), 1);
    short aux = TokenOf("Ho"), part = TokenOf("mangiato");
    ASSERT_GE(part, 0) << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 7), 'C') << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 9), 1) << Dump();
    EXPECT_EQ(GramitTokenByte(part, 7), 'V') << Dump();
    EXPECT_EQ(GramitTokenKind(TokenOf("una")), 1) << Dump();
    EXPECT_EQ(GramitTokenKind(TokenOf("mela")), 3) << Dump();
    EXPECT_EQ(GramitTokenAnalysis(TokenOf("mela")).kind, 'F') << Dump();

    // stata: essere's own participle record.
    ASSERT_LE(Tokens("\xC8 stata vista.", true), 1);
    aux = TokenOf("\xC8");
    part = TokenOf("stata");
    EXPECT_EQ(Describe(part, 18), "5: 00 05 00 31 65 6E 86 56 50 01 4E 65 73 73 65 72 65 00") << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 7), 'C') << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 9), 1) << Dump();
    // vista is vedere's, which takes avere: a passive.
    EXPECT_EQ(GramitTokenByte(aux, 6) & 0x10, 0x10) << Dump();

    // A passive: essere with a verb that takes avere keeps its tense.
    ASSERT_LE(Tokens("\xC8 amato.", true), 1);
    aux = TokenOf("\xC8");
    part = TokenOf("amato");
    EXPECT_EQ(GramitTokenByte(aux, 6) & 0x10, 0x10) << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 7), 'C') << Dump();
    EXPECT_EQ(GramitTokenByte(aux, 9), 0) << Dump();
    EXPECT_EQ(GramitTokenByte(part, 7), 'V') << Dump();

    // A sign between ends the search.
    ASSERT_LE(Tokens("Ho, mangiato.", true), 1);
    EXPECT_EQ(GramitTokenByte(TokenOf("Ho"), 7), 'A') << Dump();
    EXPECT_EQ(GramitTokenByte(TokenOf("Ho"), 9), 0) << Dump();
}

namespace {

// Entries of hand-made tables.
const std::vector<BYTE> kTtVerb3 = {0x54, 0xFE, 0x00};  // a third person present
const std::vector<BYTE> kTtVerb1 = {0x5C, 0xFE, 0x00};  // a first person present
const std::vector<BYTE> kTtNounVerb = {0xCC, 0x01, 0, 0, 0x54, 0xFE, 0x00};  // {3, 5}, vb 0xF8
const std::vector<BYTE> kTtAdjNoun = {0x8C, 0x07, 0, 0, 0xCC, 0x07, 0, 0};   // {4, 3}
const std::vector<BYTE> kTtAdjVerb = {0x8C, 0x07, 0, 0, 0x54, 0xFE, 0x00};   // {4, 5}, vb 0xF8

}  // namespace

// Pass B on hand-made tables: the fixed rules and the choice.
TEST_F(GramitTokenTable, AmbiguousTokens)
{
    const auto build = [](const std::vector<TtWord>& words) {
        TtWrite(words);
        g_nTokenizerOutcome = 0;
        return GramitBuildTokenTable() == 1;
    };
    // ci before essere: an adverb of place.
    ASSERT_TRUE(build({{"Ci", 'M', 0, {'p', 'r', '4', 'p'}}, {" ", 0, 0, {}}, {"sono", 'M', 0, {'v', '1', 'I', 0, 'e', 's', 's', 'e', 'r', 'e'}}}));
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(Describe(0, 4), "7: 00 07 00 6C") << Dump();

    // The clitic byte: mi, si with the verb's person.
    const struct {
        const char* name;
        const char* pronoun;
        std::vector<BYTE> verb;
        BYTE clitic;
    } clitics[] = {
        {"si lava", "si", kTtVerb3, 'r'},
        {"mi lava", "mi", kTtVerb3, 'n'},
        {"mi lavo", "mi", kTtVerb1, 'r'},
    };
    for (const auto& c : clitics) {
        // An adverb and a pronoun reading: {7, 8}.
        ASSERT_TRUE(build({{c.pronoun, 'F', 0, {0x60, 0xFF, 0x1E}}, {" ", 0, 0, {}}, {"lava", 'F', 0, c.verb}}));
        ASSERT_EQ(GramitTokenKind(0), 100) << c.name;
        ASSERT_EQ(GramitRunContextPasses(), 1) << c.name;
        EXPECT_EQ(GramitTokenKind(0), 8) << c.name << "\n" << Dump();
        EXPECT_EQ(GramitTokenByte(0, 6), c.clitic) << c.name << "\n" << Dump();
    }

    // {4, 3} più {4, 3}: the first keeps its noun, the last its adjective.
    ASSERT_TRUE(build({{"bianco", 'F', 0, kTtAdjNoun}, {" ", 0, 0, {}}, {"pi\xF9", 'M', 0, {'r', 'p', 'x'}},
                       {" ", 0, 0, {}}, {"nero", 'F', 0, kTtAdjNoun}, {" ", 0, 0, {}}, {"ieri", 'M', 0, {'r', 't', 'n'}}}));
    g_aWordLexRef[1] = g_aFunctionWordCodes[4];
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(GramitTokenKind(0), 3) << Dump();
    EXPECT_EQ(GramitTokenKind(1), 7) << Dump();
    EXPECT_EQ(GramitTokenKind(2), 4) << Dump();

    // {2, 3, 5} after a finite verb loses its verb.
    ASSERT_TRUE(build({{"lui", 'M', 0, {'p', 'n', '3', 'p'}}, {" ", 0, 0, {}}, {"dorme", 'F', 0, kTtVerb3}, {" ", 0, 0, {}},
                       {"zeta", 'M', 0, {'z', 'o', 'x', 'a', '2', '3', '5'}}, {" ", 0, 0, {}}, {"casa", 'V', 0, {}}}));
    const WORD list = g_aTokenRecord[2];
    ASSERT_EQ(TtHex(g_pTokens + list, 4), "03 02 03 05");
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_pTokens[list + 3], 0x85) << Dump();

    // A list starting with 2 before a comma loses its 2.
    ASSERT_TRUE(build({{"zeta", 'M', 0, {'z', 'o', 'x', 'a', '2', '3', '5'}}, {",", 0, 0, {}}, {"casa", 'V', 0, {}}}));
    const WORD list2 = g_aTokenRecord[0];
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_pTokens[list2 + 1], 0x82) << Dump();

    // Every reading excluded: the first is kept.
    ASSERT_TRUE(build({{"bianco", 'F', 0, kTtAdjNoun}, {" ", 0, 0, {}}, {"casa", 'V', 0, {}}}));
    GramitSetTokenByte(0, 1, 0x84);
    GramitSetTokenByte(0, 2, 0x83);
    GramitContextPassB();
    EXPECT_EQ(GramitTokenKind(0), 4) << Dump();
}

// The noun-or-verb and adjective-or-verb decisions.
TEST_F(GramitTokenTable, NounOrVerb)
{
    const auto build = [](const std::vector<TtWord>& words) {
        TtWrite(words);
        return GramitBuildTokenTable() == 1;
    };
    const std::vector<TtWord> tail = {{" ", 0, 0, {}}, {"bene", 'M', 0, {'r', 'a', 'n'}}, {" ", 0, 0, {}},
                                      {"il", 'M', 0, {'a', 0x88, 'n'}}, {" ", 0, 0, {}}, {"cappello", 'V', 0, {}}};
    // lui non porta bene: non before it keeps the verb (rule 6).
    std::vector<TtWord> words = {{"lui", 'M', 0, {'p', 'n', '3', 'p'}}, {" ", 0, 0, {}}, {"non", 'M', 0, {'r', 'n', 'n'}},
                                 {" ", 0, 0, {}}, {"porta", 'F', 0, kTtNounVerb}};
    words.insert(words.end(), tail.begin(), tail.end());
    ASSERT_TRUE(build(words));
    g_aWordLexRef[1] = g_aFunctionWordCodes[3];
    WORD list = g_aTokenRecord[2];
    ASSERT_EQ(TtHex(g_pTokens + list, 3), "02 03 05");
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_pTokens[list + 1], 0x83) << Dump();
    EXPECT_EQ(GramitTokenKind(2), 5) << Dump();
    // At the sentence start rule 6 does not apply: the noun is not excluded.
    words.erase(words.begin(), words.begin() + 2);
    ASSERT_TRUE(build(words));
    g_aWordLexRef[0] = g_aFunctionWordCodes[3];
    list = g_aTokenRecord[1];
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_pTokens[list + 1], 0x03) << Dump();
    EXPECT_EQ(GramitTokenKind(1), 5) << Dump();

    // sei as {4, 5} sets the repeat flag: pass A runs again.
    ASSERT_TRUE(build({{"tu", 'M', 0, {'p', 'n', '2', 'p'}}, {" ", 0, 0, {}}, {"sei", 'F', 0, kTtAdjVerb}}));
    g_aWordLexRef[1] = g_aFunctionWordCodes[37];
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_bRepeatPassA, 1);
    ASSERT_TRUE(build({{"tu", 'M', 0, {'p', 'n', '2', 'p'}}, {" ", 0, 0, {}}, {"sai", 'F', 0, kTtAdjVerb}}));
    ASSERT_EQ(GramitRunContextPasses(), 1);
    EXPECT_EQ(g_bRepeatPassA, 0);
}

namespace {

// A hand-made word of a mini-dictionary code, and a sign.
TtWord TtM(const char* text, const std::string& code) { return {text, 'M', 0, std::vector<BYTE>(code.begin(), code.end())}; }
TtWord TtSign(const char* sign) { return {sign, 0, 0, {}}; }

// A hand-made table of words separated by blanks (a word's sign follows it
// when given after it); false when it was not made.
bool TtTable(const std::vector<TtWord>& words)
{
    std::vector<TtWord> all;
    for (const TtWord& w : words) {
        if (!all.empty() && w.kind) all.push_back(TtSign(" "));
        all.push_back(w);
    }
    TtWrite(all);
    return GramitBuildTokenTable() == 1;
}

const std::string kTtNoun = std::string("s\x88n");
const std::string kTtFemNoun = std::string("s\x48n");
const std::string kTtVerb = std::string("v3I\0arrivare", 12);

}  // namespace

// The word-record helpers.
TEST_F(GramitTokenTable, WordRecordHelpers)
{
    EXPECT_EQ(GramitVowelAgreement('u'), 'u');
    EXPECT_EQ(GramitVowelAgreement('o'), 0x88);
    EXPECT_EQ(GramitVowelAgreement('a'), 0x48);

    // GramitMakePronoun: "ogni" is left alone; another word gets 7 bytes.
    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("ogni", "rqn"), TtM("altre", std::string("s\x88x"))}));
    const LONG ogni = g_aFunctionWordCodes[59];
    g_aFunctionWordCodes[59] = 12345;
    g_aWordLexRef[1] = 12345;
    WORD free = g_nWordAttrFree;
    GramitMakePronoun(1, 255, &free);
    EXPECT_EQ(free, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenKind(1), 7);
    g_aFunctionWordCodes[59] = ogni;
    GramitMakePronoun(1, 255, &free);
    EXPECT_EQ(free, g_nWordAttrFree + 7);
    EXPECT_EQ(Describe(1, 7), "8: 00 08 00 44 36 61 6E");
    GramitMakePronoun(0, 0, &free);
    EXPECT_EQ(free, g_nWordAttrFree + 14);
    EXPECT_EQ(Describe(0, 7), "8: 00 08 00 44 36 61 6E");

    // GramitCheckFinalVowel after la: case clashes, casa does not; with
    // nothing before that has a gender and a number, nothing to compare.
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("case", kTtFemNoun)}));
    EXPECT_EQ(GramitCheckFinalVowel(1), 1);
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("casa", kTtFemNoun)}));
    EXPECT_EQ(GramitCheckFinalVowel(1), 2);
    ASSERT_TRUE(TtTable({TtM("il", std::string("a\x01n", 3)), TtM("di", "oss"), TtM("case", kTtFemNoun)}));
    EXPECT_EQ(GramitCheckFinalVowel(2), 0);

    // GramitFindDeterminer: le belle case at case gives le's agreement.
    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("belle", std::string("s\x44x")), TtM("case", kTtFemNoun)}));
    g_aTokenKind[1] = 4;
    BYTE g = 0, n = 0;
    EXPECT_EQ(GramitFindDeterminer(2, &g, &n), 1);
    EXPECT_EQ(g, 0x40);
    EXPECT_EQ(n, 0x04);
    // A noun right after a verb: none, unless an adjective follows.
    ASSERT_TRUE(TtTable({TtM("arriva", kTtVerb), TtM("casa", kTtFemNoun), TtM("oggi", "rtn")}));
    EXPECT_EQ(GramitFindDeterminer(1, &g, &n), 0);

    // GramitArticleKind ignores case; l' before an adverb of place.
    EXPECT_EQ(GramitArticleKind("LA", 9, 0), 2);
    EXPECT_EQ(GramitArticleKind("gli", 9, 0), 3);
    EXPECT_EQ(GramitArticleKind("un", 9, 0), 9);

    // GramitPronounToArticle: lo as a pronoun of type 't'.
    ASSERT_TRUE(TtTable({TtM("lo", "pnn3t"), TtM("vedo", kTtVerb)}));
    GramitSetTokenByte(0, 5, 't');
    GramitPronounToArticle(0);
    EXPECT_EQ(Describe(0, 4), "1: 00 01 00 88");

    // GramitVowelMismatch, GramitNumberIdInRange, GramitSpecialTokenClass.
    EXPECT_EQ(GramitVowelMismatch(28, 'o'), 0);
    EXPECT_EQ(GramitVowelMismatch(24, 'o'), 1);
    EXPECT_EQ(GramitVowelMismatch(12, 'x'), 0);
    EXPECT_EQ(GramitNumberIdInRange(0x40001), 0x40001);
    EXPECT_EQ(GramitNumberIdInRange(0x50001), kGramitNoLexRef);
    EXPECT_EQ(GramitSpecialTokenClass(0x30), 7);
    EXPECT_EQ(GramitSpecialTokenClass(0x01), 1);
}

// The look-up helpers.
TEST_F(GramitTokenTable, LookupHelpers)
{
    // A reading whose person bits are 0x10 gives its number.
    TtWrite({{"parla", 'F', 0, {0x50, 0xFE, 0x00}}});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(GramitReadingProperty(0, 1, 1), 1);
    EXPECT_EQ(GramitReadingProperty(0, 1, 0), 'I');
    // An unknown word: not found, the hint kept.
    g_nReadingHint = 77;
    EXPECT_EQ(GramitLookupAdjusted("zzqx"), kGramitNotFound);
    EXPECT_EQ(g_nReadingHint, 77);
    g_nReadingHint = 0;
    // A word after an article stays as it is.
    ASSERT_TRUE(TtTable({TtM("il", std::string("a\x88n")), {"essere", 'F', 0, {0xCC, 0, 0, 0, 0x2C, 0x40, 0, 0}}}));
    EXPECT_EQ(GramitResolveVerbReading(1, 500), 500);
    EXPECT_EQ(GramitTokenKind(1), 100);
    // After an adverb it becomes a verb.
    ASSERT_TRUE(TtTable({TtM("non", "rnn"), {"essere", 'F', 0, {0xCC, 0, 0, 0, 0x2C, 0x40, 0, 0}}}));
    EXPECT_EQ(GramitResolveVerbReading(1, 500), 518);
    EXPECT_EQ(GramitTokenKind(1), 5);
    EXPECT_EQ(GramitTokenByte(1, 7), 'A');
}

// The look-up filter: each of its conditions refuses, the rest pass the id.
TEST_F(GramitTokenTable, LookupFilter)
{
    struct Case {
        const char* name;
        BYTE flag, hint;
        std::vector<BYTE> analysis;
        LONG result;
    };
    const Case cases[] = {
        {"the look-up flag set (4)", 4, 0, {0xC8, 0x01, 0x00, 0x00}, kGramitNotFound},
        {"the look-up flag set (6), a participle", 6, 0, {0x5C, 0x88, 0x02, 0x00}, kGramitNotFound},
        {"a verb base form with a hint", 0, 2, {0x20, 0x40, 0x00, 0x00}, kGramitNotFound},
        {"a verb base form without one", 0, 0, {0x20, 0x40, 0x00, 0x00}, 1234},
        {"an inflected form, not a participle", 0, 0, {0x5C, 0xC8, 0x02, 0x00}, kGramitNotFound},
        {"an inflected form, a participle", 0, 0, {0x5C, 0x88, 0x02, 0x00}, 1234},
        {"a participle with a hint", 0, 3, {0x5C, 0x88, 0x02, 0x00}, 1234},
        {"a noun", 0, 5, {0xC8, 0x01, 0x00, 0x00}, 1234},
        {"no reading", 0, 0, {}, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.analysis.empty()) std::memcpy(g_aWordAnalysis, c.analysis.data(), c.analysis.size());
        g_nWordAnalysisLength = static_cast<WORD>(c.analysis.size());
        g_cLookupFlag = c.flag;
        g_nReadingHint = c.hint;
        EXPECT_EQ(GramitFilterLookup(1234), c.result);
    }
    g_cLookupFlag = 0;
    g_nReadingHint = 0;

}

// The clause scans.
TEST_F(GramitTokenTable, ClauseScans)
{
    const auto withSign = [](TtWord w, const char* sign) { return std::vector<TtWord>{w, TtSign(sign)}; };
    (void)withSign;
    EXPECT_EQ(GramitFiniteVerbAfter(3, 2), 0);

    // ..., che arriva, ...: the comma phrase holds a verb; the forward scan
    // goes on after it.
    TtWrite({TtM("libro", kTtNoun), TtSign(","), TtSign(" "), TtM("che", "csn"), TtSign(" "), TtM("arriva", kTtVerb),
             TtSign(","), TtSign(" "), TtM("poi", "rtn"), TtSign(" "), TtM("arriva", kTtVerb)});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(GramitFiniteVerbAfter(0, g_nLastToken), 10);
    EXPECT_EQ(GramitFiniteVerbAfter(3, 3), 0);

    // ..., forse, ...: one word without a verb, skipped both ways.
    TtWrite({TtM("arriva", kTtVerb), TtSign(" "), TtM("libro", kTtNoun), TtSign(","), TtSign(" "), TtM("forse", "rqn"),
             TtSign(","), TtSign(" "), TtM("bene", "ran")});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(GramitFiniteVerbBefore(3, 3), 10);
    TtWrite({TtM("libro", kTtNoun), TtSign(","), TtSign(" "), TtM("forse", "rqn"), TtSign(","), TtSign(" "),
             TtM("arriva", kTtVerb)});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    EXPECT_EQ(GramitFiniteVerbAfter(0, g_nLastToken), 10);

    // A sentence that begins with chi: 5 in mode 3.
    ASSERT_TRUE(TtTable({TtM("chi", "pn3s"), TtM("libro", kTtNoun), TtM("bene", "ran")}));
    g_aWordLexRef[0] = g_aFunctionWordCodes[47];
    EXPECT_EQ(GramitFiniteVerbBefore(2, 3), 5);
    EXPECT_EQ(GramitFiniteVerbBefore(-1, 3), 0);

    // Mode 4: a coordinating conjunction between two nouns is passed, a
    // subordinating one ends the scan.
    ASSERT_TRUE(TtTable({TtM("arriva", kTtVerb), TtM("libro", kTtNoun), TtM("e", "can"), TtM("quaderno", kTtNoun), TtM("bene", "ran")}));
    EXPECT_EQ(GramitFiniteVerbBefore(4, 4), 10);
    ASSERT_TRUE(TtTable({TtM("arriva", kTtVerb), TtM("libro", kTtNoun), TtM("se", "csn"), TtM("quaderno", kTtNoun), TtM("bene", "ran")}));
    EXPECT_EQ(GramitFiniteVerbBefore(4, 4), 0);

    // Across a bracket and quotes.
    TtWrite({TtM("vedo", kTtVerb), TtSign("("), TtM("la", std::string("a\x48n")), TtSign(" "), TtM("casa", kTtFemNoun),
             TtSign(")"), TtSign(" "), TtM("bene", "ran")});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    WORD cut = 0;
    EXPECT_EQ(GramitClassAfterPunct(0, &cut), 7);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(GramitClassBeforePunct(3, &cut), 5);
    EXPECT_EQ(GramitClassBeforePunct(0, &cut), 0xFF);
    EXPECT_EQ(GramitClassAfterPunct(g_nLastToken, &cut), 0xFF);
    TtWrite({TtM("dice", kTtVerb), TtSign("\""), TtM("ciao", "rtn"), TtSign("\""), TtSign(" "), TtM("poi", "rtn")});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    cut = 0;
    EXPECT_EQ(GramitClassAfterPunct(0, &cut), 7);
    EXPECT_EQ(cut, 0);
    TtWrite({TtM("dice", kTtVerb), TtSign(";"), TtSign(" "), TtM("poi", "rtn")});
    ASSERT_EQ(GramitBuildTokenTable(), 1);
    cut = 0;
    EXPECT_EQ(GramitClassAfterPunct(0, &cut), 7);
    EXPECT_EQ(cut, 1);
}

// Reads around both ends of tables of one and of 300 tokens stay inside
// the arrays and give the cells' values.
TEST_F(GramitTokenTable, EdgesOfTheTable)
{
    for (int count : {1, 300}) {
        std::vector<TtWord> words;
        for (int i = 0; i < count; ++i) words.push_back(TtM("ab", "ccx"));
        TtWrite(words);
        ASSERT_EQ(GramitBuildTokenTable(), 1) << count;
        for (short t : {short(-2), short(-1), short(count), short(count + 1), short(count + 2)}) {
            EXPECT_EQ(GramitTokenKind(t), t == count ? 255 : 0) << count << " " << t;
            EXPECT_EQ(GramitTokenSign(t), 0);
            EXPECT_EQ(GramitTokenLexRef(t), static_cast<LONG>(0xFFFFFFFF));
            EXPECT_EQ(GramitTokenByte(t, 3), 0);
            EXPECT_EQ(g_aTokenKind[t], t == count ? 255 : 0);
        }
        ASSERT_EQ(GramitRunContextPasses(), 1) << count;
        for (short t : {short(0), short(count - 1)}) {
            WORD cut = 0;
            (void)GramitClassAfterPunct(t, &cut);
            (void)GramitClassBeforePunct(t, &cut);
            (void)GramitFiniteVerbBefore(t, 4);
            (void)GramitFiniteVerbAfter(t, g_nLastToken);
            (void)GramitCheckFinalVowel(t);
            (void)GramitNounNumberHint(t);
            (void)GramitMarkReading(t, 1, 2);
            BYTE g, n;
            (void)GramitFindDeterminer(t, &g, &n);
        }
    }
}

// The decisions on real sentences and hand-made tables: the kind a {3, 5}
// or {4, 5} token ends with.
TEST_F(GramitTokenTable, DecisionsByContext)
{
    const struct {
        const char* name;
        std::string text;
        const char* word;
        BYTE kind;
    } sentences[] = {
        {"after non", "Lui non porta bene il cappello.", "porta", 5},
        {"after an article", "La porta \xE8 aperta.", "porta", 3},
    };
    for (const auto& c : sentences) {
        ASSERT_LE(Tokens(c.text, true), 1) << c.name;
        const short t = TokenOf(c.word);
        ASSERT_GE(t, 0) << c.name;
        EXPECT_EQ(GramitTokenKind(t), c.kind) << c.name << "\n" << Dump();
    }

    const TtWord porta = {"porta", 'F', 0, kTtNounVerb};
    const TtWord alta = {"alta", 'F', 0, kTtAdjVerb};
    const struct {
        const char* name;
        std::vector<TtWord> words;
        short token;
        int excluded;  // the reading excluded, 0 none
    } tables[] = {
        {"an adverb after a noun: the noun", {TtM("casa", kTtNoun), TtM("sempre", "rtn"), porta, TtM("via", "rln")}, 2, 2},
        {"ne before it: the verb", {TtM("lui", "pn3p"), TtM("ne", "pn3a"), porta, TtM("via", "rln")}, 2, 1},
        {"an infinitive after it: the verb", {TtM("lui", "pn3p"), porta, TtM("andare", std::string("v1F\0andare", 10))}, 1, 1},
        {"two after an auxiliary: the adjective", {TtM("ha", std::string("v3I\0avere", 9)), TtM("molto", "rqn"), alta, TtM("via", "rln")}, 2, 2},
        {"after a preposition: the adjective", {TtM("lui", "pn3p"), TtM("di", "oss"), alta, TtM("via", "rln")}, 2, 2},
    };
    for (const auto& c : tables) {
        ASSERT_TRUE(TtTable(c.words)) << c.name;
        for (short t = 0; t <= g_nLastToken; ++t) {
            char w[64];
            GramitTokenWord(t, w);
            if (std::string(w) == "ne") g_aWordLexRef[t] = g_aFunctionWordCodes[32];
            if (std::string(w) == "sempre" || std::string(w) == "via") g_aWordLexRef[t] = kGramitNoLexRef;
        }
        const WORD list = g_aTokenRecord[c.token];
        ASSERT_EQ(GramitTokenKind(c.token), 100) << c.name;
        ASSERT_EQ(GramitRunContextPasses(), 1) << c.name;
        std::string marks;
        for (int k = 1; k <= g_pTokens[list]; ++k)
            if (g_pTokens[list + k] & 0x80) marks += std::to_string(k);
        EXPECT_EQ(marks, c.excluded ? std::to_string(c.excluded) : "") << c.name << "\n" << Dump();
    }
}

// Records appended by the passes past the buffer's end: the sentence is
// refused, nothing written past the buffer.
TEST_F(GramitTokenTable, PassesFillingTheRecordBuffer)
{
    ASSERT_TRUE(TtTable({{"bianco", 'F', 0, kTtAdjNoun}, {"nero", 'F', 0, kTtAdjNoun}, TtM("ieri", "rtn")}));
    g_nWordAttrFree = static_cast<WORD>(kGramitTokenRecordRoom - 3);
    std::memset(g_pTokens + kGramitTokenRecordRoom - 3, 0xAB, 3);
    EXPECT_EQ(GramitRunContextPasses(), 0);
    EXPECT_EQ(g_bTokenRecordsFull, 1);
    for (DWORD i = kGramitTokenRecordRoom - 3; i < kGramitTokenRecordRoom; ++i) EXPECT_EQ(g_pTokens[i], 0xAB);
    EXPECT_LE(g_nWordAttrFree, kGramitTokenRecordRoom);

    // Through the engine: a long sentence of verbs.
    std::string text;
    for (int i = 0; i < 280; ++i) text += "arriva ";
    text += ".";
    const WORD result = Tokens(text, true);
    EXPECT_LE(result, 4);
}

// The attributes guessed for unknown words from their endings.
TEST_F(GramitTokenTable, GuessedAttributes)
{
    const struct {
        const char* word;
        const char* record;  // bytes 3 to 10 of the verb record
        const char* infinitive;
    } verbs[] = {
        {"parlavamo", "34 61 6E 00 00 49 04 4E", "parlare"},
        {"ano", "31 61 6E 00 00 49 00 4E", "anare"},
        {"parl", "33 61 6E 00 00 49 00 4E", "parlare"},
        {"cantasse", "33 61 6E 00 00 43 04 4E", "cantare"},
        {"amato", "00 61 6E 00 00 50 01 4E", "amare"},
        {"zumpiter\xF2", "31 61 6E 00 00 49 06 4E", "zumpitare"},
        {"zz\xF9", "00 61 6E 00 00 00 00 4E", ""},
    };
    for (const auto& c : verbs) {
        TtWrite({{c.word, 'T', 0, {0x10, 0}}});
        ASSERT_EQ(GramitBuildTokenTable(), 1) << c.word;
        GramitGuessUnknownWords();
        BYTE r[8];
        for (int i = 0; i < 8; ++i) r[i] = GramitTokenByte(0, 3 + i);
        EXPECT_EQ(TtHex(r, 8), c.record) << c.word;
        char inf[64];
        GramitTokenText(0, 11, inf, sizeof inf);
        if (*c.infinitive) { EXPECT_STREQ(inf, c.infinitive) << c.word; }
        EXPECT_EQ(GramitTokenByte(0, 2), 0x80) << c.word;
    }
    char inf[64];
    EXPECT_EQ(GramitMatchVerbEnding("parlavamo", inf), 9);
    EXPECT_EQ(GramitMatchVerbEnding("ano", inf), 0);
    EXPECT_EQ(GramitMatchVerbEnding("cantasse", inf), 32);
    EXPECT_EQ(GramitMatchVerbEnding("amato", inf), 45);
    EXPECT_EQ(GramitMatchVerbEnding("zz\xF9", inf), 65535);
    EXPECT_STREQ(inf, "zz\xF9");

    // Nouns and adjectives: by the article before, or by the last letter.
    const struct {
        const char* name;
        std::vector<TtWord> words;
        BYTE agreement;
    } nouns[] = {
        {"a noun after le", {TtM("le", std::string("a\x44n")), {"zumpo", 'T', 0, {0x40, 0}}}, 0x44},
        {"a noun in -o", {TtM("lui", "pn3p"), {"zumpo", 'T', 0, {0x40, 0}}}, 0x88},
        {"a noun in -i", {TtM("lui", "pn3p"), {"zumpi", 'T', 0, {0x40, 0}}}, 0x04},
        {"an adjective in -e after il", {TtM("il", std::string("a\x88n")), {"zumpe", 'T', 0, {0x81, 0}}}, 0x88},
        {"an adjective in -e after la", {TtM("la", std::string("a\x48n")), {"zumpe", 'T', 0, {0x81, 0}}}, 0x44},
        {"an adjective in -i after gli", {TtM("gli", std::string("a\x84n")), {"zumpi", 'T', 0, {0x81, 0}}}, 0x84},
        {"an adjective in -a", {TtM("lui", "pn3p"), {"zumpa", 'T', 0, {0x81, 0}}}, 0x48},
    };
    for (const auto& c : nouns) {
        ASSERT_TRUE(TtTable(c.words)) << c.name;
        ASSERT_EQ(GramitRunContextPasses(), 1) << c.name;
        ASSERT_EQ(GramitTokenByte(1, 2) & 0x80, 0x80) << c.name << "\n" << Dump();
        GramitGuessUnknownWords();
        EXPECT_EQ(GramitTokenByte(1, 3), c.agreement) << c.name << "\n" << Dump();
    }
    // A known word is left alone.
    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("case", std::string("s\x48n"))}));
    GramitGuessUnknownWords();
    EXPECT_EQ(Describe(1, 5), "3: 00 03 00 48 10");
}

// The wrong-forms list: an entry's start only, empty and shared entries.
TEST_F(GramitTokenTable, WrongForms)
{
    BYTE* saved = g_pSpellList;
    const WORD savedLen = g_nSpellListLen;
    std::string list = "|x|y;z||vuoto|||propio|proprio||proprio|propio|||";
    g_pSpellList = reinterpret_cast<BYTE*>(list.data());
    g_nSpellListLen = static_cast<WORD>(list.size());
    const struct {
        const char* word;
        short found;
        const char* correction;
    } cases[] = {
        {"x", 1, "[y|z]"},
        {"vuoto", 1, "[]"},
        {"propio", 1, "[proprio]"},
        {"proprio", 1, "[propio]"},
        {"y", 0, ""},
        {"z", 0, ""},
        {"", 0, ""},
        {"prop", 0, ""},
    };
    for (const auto& c : cases) {
        g_szCorrection[0] = 0;
        EXPECT_EQ(GramitCheckWrongForm(c.word), c.found) << c.word;
        if (c.found) { EXPECT_STREQ(g_szCorrection, c.correction) << c.word; }
    }
    // A word listed only as a correction is no wrong form.
    list = "|pultroppo|purtroppo|";
    g_nSpellListLen = static_cast<WORD>(list.size());
    g_pSpellList = reinterpret_cast<BYTE*>(list.data());
    EXPECT_EQ(GramitCheckWrongForm("purtroppo"), 0);
    // A list without its closing bar ends the search.
    list = "|a|b";
    g_pSpellList = reinterpret_cast<BYTE*>(list.data());
    g_nSpellListLen = static_cast<WORD>(list.size());
    EXPECT_EQ(GramitCheckWrongForm("a"), 0);
    g_pSpellList = saved;
    g_nSpellListLen = savedLen;
}

// The spelling report through the engine's own tokenizer.
TEST_F(GramitTokenTable, SpellingReport)
{
    GramitSetSentenceSteps(GramitEngineSentenceSteps());
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> findings;  // "group start+length message-index correction"
    } cases[] = {
        {"an unknown word", "Io ho una machina rossa.", {"52 10+7 "}},
        {"a listed wrong form", "Lui parla propio bene.", {"34 10+6 [proprio]"}},
        {"\xE9 alone", "Lui \xE9 stanco.", {"52 4+1 [\xE8]"}},
        {"known words", "Ho mangiato una mela.", {}},
    };
    for (const auto& c : cases) {
        m_text = c.text;
        m_request.text = m_text.data();
        m_request.textLength = static_cast<WORD>(m_text.size());
        m_request.startPosition = 0;
        m_request.moreText = 1;
        static const BYTE kCheck[3] = {0, 0, 1};
        ASSERT_LE(GramitAnalyseSentence(m_session, 0, kCheck, &m_request, &m_sentence), 1) << c.name;
        const GsBlock block(m_sentence);
        std::vector<std::string> found;
        for (int i = 0; i < g_nErrorCount && i < GRAMIT_MAX_ERRORS; ++i) {
            const std::string message = block.Message(i);
            const size_t open = message.find('[');
            found.push_back(std::to_string(block.Rule(i)) + " " + std::to_string(block.SpanStart(i, 0)) + "+" +
                            std::to_string(block.SpanLength(i, 0)) + " " +
                            (open == std::string::npos ? "" : message.substr(open, message.find(']', open) - open + 1)));
        }
        EXPECT_EQ(found, c.findings) << c.name;
        (void)GramitFreeErrors(m_session, &m_sentence);
    }
    // A word of a loaded user list is no finding; freed, it is again.
    TestFolder lists;
    lists.Put("mine.txt", "zebrone\r\nmachina\r\n");
    const std::string mine = lists.Win("mine.txt").c_str();
    const auto findings = [&]() {
        m_text = "Io ho una machina rossa.";
        m_request.text = m_text.data();
        m_request.textLength = static_cast<WORD>(m_text.size());
        static const BYTE kCheck[3] = {0, 0, 1};
        EXPECT_LE(GramitAnalyseSentence(m_session, 0, kCheck, &m_request, &m_sentence), 1);
        const int n = g_nErrorCount;
        (void)GramitFreeErrors(m_session, &m_sentence);
        return n;
    };
    GramitWordListFiles files{1, {mine.c_str()}};
    ASSERT_EQ(GramitLoadWordLists(m_session, &files), 0);
    EXPECT_EQ(findings(), 0);
    ASSERT_EQ(GramitFreeWordLists(m_session), 0);
    EXPECT_EQ(findings(), 1);

    // Switch 52 off: nothing.
    g_aRuleSwitches[52] = 0;
    m_text = "Io ho una machina rossa.";
    m_request.text = m_text.data();
    m_request.textLength = static_cast<WORD>(m_text.size());
    static const BYTE kNoSpelling[3] = {0, 0, 0};
    ASSERT_LE(GramitAnalyseSentence(m_session, 0, kNoSpelling, &m_request, &m_sentence), 1);
    EXPECT_EQ(g_nErrorCount, 0);
}

namespace {

// Marks token t as key word k (a code of its own when the test lexicon
// lacks the word).
void TtKey(short t, int k)
{
    if (g_aFunctionWordCodes[k] == kGramitNotFound || g_aFunctionWordCodes[k] == 0) g_aFunctionWordCodes[k] = 900000 + k;
    g_aWordLexRef[t] = g_aFunctionWordCodes[k];
}

// Gives token t the class c, in the per-word array and in its record.
void TtSetClass(short t, BYTE c)
{
    g_aTokenKind[t] = c;
    GramitSetTokenByte(t, 1, c);
}

}  // namespace

// Disambiguation pass A on hand-made tables.
TEST_F(GramitTokenTable, DisambiguationA)
{
    const std::string essere6 = std::string("v6I\0essere", 10);
    // io sono: the first person.
    ASSERT_TRUE(TtTable({TtM("io", "pn1s"), TtM("sono", essere6), TtM("stanco", std::string("s\x88x"))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenByte(1, 3), '1') << Dump();
    // i ragazzi sono: unchanged.
    ASSERT_TRUE(TtTable({TtM("i", std::string("a\x84n")), TtM("ragazzi", std::string("s\x84n")), TtM("sono", essere6),
                         TtM("stanchi", std::string("s\x84x"))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenByte(2, 3), '6') << Dump();

    // sia il padre sia la madre: both conjunctions.
    const std::string sia = std::string("v3C\0essere", 10);
    ASSERT_TRUE(TtTable({TtM("sia", sia), TtM("il", std::string("a\x88n")), TtM("padre", std::string("s\x88n")), TtM("sia", sia),
                         TtM("la", std::string("a\x48n")), TtM("madre", std::string("s\x48n"))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(Describe(3, 4), "6: 00 06 00 63") << Dump();
    EXPECT_EQ(GramitTokenKind(0), 6) << Dump();

    // l'era moderna: a feminine singular noun.
    ASSERT_TRUE(TtTable({TtM("l'", std::string("a\xC8n")), TtM("era", essere6), TtM("moderna", std::string("s\x48x"))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenKind(1), 3) << Dump();
    EXPECT_EQ(GramitTokenByte(1, 3), 0x48) << Dump();

    // le case amate: a past participle.
    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("case", std::string("s\x44n")), TtM("amate", std::string("v5I\0amare", 9))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenByte(2, 8), 'P') << Dump();
    EXPECT_EQ(GramitTokenByte(2, 9), 1) << Dump();

    // An -are verb's participle in -ate with enclitics (portatemi), a noun
    // after it past its article: the imperative of voi. Before no noun, or
    // with a clitic that is not listed (portatela), it stays a participle.
    const struct {
        const char* name;
        std::vector<TtWord> words;
        BYTE mood, person;
    } enclitics[] = {
        {"before a noun", {TtM("portatemi", std::string("v3I\0portare\0mi", 15)), TtM("il", std::string("a\x88n")),
                           TtM("libro", std::string("s\x88n"))}, 'M', '5'},
        {"four clitic letters in l and a vowel", {TtM("portateglielo", std::string("v3I\0portare\0glielo", 19)),
                                                  TtM("subito", "rtn")}, 'M', '5'},
        {"before an adverb alone", {TtM("portatemi", std::string("v3I\0portare\0mi", 15)), TtM("subito", "rtn")}, 'P', '3'},
        {"la is not listed", {TtM("portatela", std::string("v3I\0portare\0la", 15)), TtM("il", std::string("a\x88n")),
                              TtM("libro", std::string("s\x88n"))}, 'P', '3'},
    };
    for (const auto& e : enclitics) {
        ASSERT_TRUE(TtTable(e.words)) << e.name;
        // The participle's record: its infinitive, then its clitics.
        const std::string clitics = e.words[0].text.substr(7);
        std::string record = std::string("\0\x05\0" "3an\0SP\x01S", 11) + "portare" + '\0' + clitics + '\0';
        ASSERT_TRUE(GramitStoreRecord(g_nWordAttrFree, reinterpret_cast<const BYTE*>(record.data()),
                                      static_cast<DWORD>(record.size())));
        GramitSetTokenRecord(0, g_nWordAttrFree);
        g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + record.size());
        char lemma[16] = {};
        GramitTokenText(0, 11, lemma, sizeof lemma);
        ASSERT_STREQ(lemma, "portare") << e.name << Dump();
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenByte(0, 8), e.mood) << e.name << Dump();
        EXPECT_EQ(GramitTokenByte(0, 3), e.person) << e.name << Dump();
    }

    // essi stessi: 0x84 whatever the sixth letter.
    ASSERT_TRUE(TtTable({TtM("essi", "pn6s"), TtM("stessi", std::string("v2C\0stare", 9))}));
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(Describe(1, 5), "4: 00 04 10 84 61") << Dump();

    // "che" after a comma and an article-led noun phrase, before a verb: a
    // pronoun of 7 bytes with the phrase's agreement.
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("casa", std::string("s\x48n")), TtSign(","), TtM("che", "csn"),
                         TtM("vedo", std::string("v1I\0vedere", 10))}));
    TtKey(2, 7);
    WORD before = g_nWordAttrFree;
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(Describe(2, 7), "8: 00 08 00 48 33 61 6E") << Dump();
    EXPECT_EQ(g_nWordAttrFree, before + 7);
    // After an article and a noun, before a verb: a pronoun too.
    ASSERT_TRUE(TtTable({TtM("il", std::string("a\x88n")), TtM("libro", std::string("s\x88n")), TtM("che", "csn"),
                         TtM("vedo", std::string("v1I\0vedere", 10))}));
    TtKey(2, 7);
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(Describe(2, 7), "8: 00 08 00 88 33 61 6E") << Dump();
    // Two antecedents joined by e, a verb of the sixth person: feminine
    // plural when both are feminine.
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("casa", std::string("s\x48n")), TtM("e", "can"),
                         TtM("la", std::string("a\x48n")), TtM("strada", std::string("s\x48n")), TtM("che", "csn"),
                         TtM("vedono", std::string("v6I\0vedere", 10))}));
    TtKey(2, 27);
    TtKey(5, 7);
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(Describe(5, 5), "8: 00 08 00 44 36") << Dump();
    // Without a verb after it: a conjunction still.
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("casa", std::string("s\x48n")), TtSign(","), TtM("che", "csn"),
                         TtM("bella", std::string("s\x48x"))}));
    TtKey(2, 7);
    before = g_nWordAttrFree;
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenKind(2), 6) << Dump();
    EXPECT_EQ(g_nWordAttrFree, before);

    // se stesso: the reflexive pronoun.
    ASSERT_TRUE(TtTable({TtM("pensa", std::string("v3I\0pensare", 11)), TtM("a", "oss"), TtM("se", "csn"), TtM("stesso", std::string("s\x88x"))}));
    TtKey(2, 21);
    before = g_nWordAttrFree;
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenKind(2), 8) << Dump();
    EXPECT_EQ(GramitTokenByte(2, 5), 'p');
    EXPECT_EQ(GramitTokenByte(2, 6), 'r');
    EXPECT_EQ(g_nWordAttrFree, before + 7);
}

// Disambiguation pass B on hand-made tables.
TEST_F(GramitTokenTable, DisambiguationB)
{
    // le amate after non: the verb amare and the pronoun le.
    ASSERT_TRUE(TtTable({TtM("non", "rnn"), TtM("le", std::string("a\x44n")), TtM("amate", std::string("s\x44n"))}));
    TtKey(0, 3);
    GramitDisambiguateB();
    EXPECT_EQ(GramitTokenKind(2), 5) << Dump();
    EXPECT_EQ(GramitTokenByte(2, 3), '5') << Dump();
    EXPECT_EQ(GramitTokenByte(2, 8), 'I') << Dump();
    EXPECT_EQ(Describe(1, 7), "8: 00 08 00 44 36 74 6E") << Dump();
    // vi amate: the verb, and the clitic of the second plural reflexive.
    ASSERT_TRUE(TtTable({TtM("vi", "pn5p"), TtM("amate", std::string("s\x44n"))}));
    GramitDisambiguateB();
    EXPECT_EQ(GramitTokenKind(1), 5) << Dump();
    EXPECT_EQ(Describe(0, 7), "8: 00 08 00 04 35 70 72") << Dump();
    // ci amate: a clitic of another person stays as it is.
    ASSERT_TRUE(TtTable({TtM("ci", "pn4p"), TtM("amate", std::string("s\x44n"))}));
    GramitDisambiguateB();
    EXPECT_EQ(GramitTokenKind(1), 5) << Dump();
    EXPECT_EQ(Describe(0, 7), "8: 00 08 00 04 34 70 6E") << Dump();

    // salvo che: a preposition.
    ASSERT_TRUE(TtTable({TtM("salvo", std::string("v1I\0salvare", 11)), TtM("che", "csn"), TtM("viene", std::string("v3I\0venire", 10))}));
    TtKey(1, 7);
    GramitDisambiguateB();
    EXPECT_EQ(Describe(0, 5), "2: 00 02 00 00 73") << Dump();

    // le anche: the noun anca, with a new record.
    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("anche", "ran")}));
    TtKey(1, 57);
    WORD before = g_nWordAttrFree;
    GramitDisambiguateB();
    EXPECT_EQ(GramitTokenKind(1), 3) << Dump();
    EXPECT_GT(g_nWordAttrFree, before);

    // due anni fa.: an adverb.
    ASSERT_TRUE(TtTable({TtM("due", std::string("s\x84x")), TtM("anni", std::string("s\x84n")), TtM("fa", std::string("v3I\0fare", 8))}));
    GramitDisambiguateB();
    EXPECT_EQ(Describe(2, 4), "7: 00 07 00 61") << Dump();

    // ora at the start before a verb: an adverb of time.
    ASSERT_TRUE(TtTable({TtM("ora", std::string("s\x48n")), TtM("vado", std::string("v1I\0andare", 10))}));
    GramitDisambiguateB();
    EXPECT_EQ(Describe(0, 4), "7: 00 07 00 74") << Dump();

    // considerato che after a feminine noun: a conjunction.
    ASSERT_TRUE(TtTable({TtM("casa", std::string("s\x48n")), TtM("considerato", std::string("s\x88n")), TtM("che", "csn")}));
    TtKey(2, 7);
    GramitDisambiguateB();
    EXPECT_EQ(Describe(1, 4), "6: 00 06 00 73") << Dump();

    // No key word: nothing changes.
    ASSERT_TRUE(TtTable({TtM("la", std::string("a\x48n")), TtM("casa", std::string("s\x48n")), TtM("bianca", std::string("s\x48x"))}));
    std::vector<BYTE> records(g_pTokens, g_pTokens + 64);
    before = g_nWordAttrFree;
    GramitDisambiguateB();
    EXPECT_EQ(std::vector<BYTE>(g_pTokens, g_pTokens + 64), records);
    EXPECT_EQ(g_nWordAttrFree, before);
}

// Pass A's clitic before a word that may be a noun: an article, unless it
// is "li", whose unstressed type is set only after that rule has passed it.
TEST_F(GramitTokenTable, DisambiguationCliticBeforeANoun)
{
    struct Row {
        const char* name;
        const char* clitic;
        const char* code;
        int key;
        int kind;  // the clitic's class after the pass
    };
    const std::vector<Row> rows = {
        {"lo porto", "lo", "pn3t", 54, 1},
        {"li porto", "li", "pn6p", 45, 8},
        {"li porto, typed t", "li", "pn6t", 45, 1},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable({TtM(r.clitic, r.code), TtM("porto", kTtNoun)})) << r.name;
        TtKey(0, r.key);
        GramitSetTokenByte(1, 2, static_cast<BYTE>(GramitTokenByte(1, 2) | 0x10));
        ASSERT_EQ(GramitTokenKind(1), 3) << r.name << "\n" << Dump();
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenKind(0), r.kind) << r.name << "\n" << Dump();
    }
}

// Pass A's cardinals taking their agreement from the noun before them, or
// at the head of the text from the capitalised word after them.
TEST_F(GramitTokenTable, DisambiguationCardinalsByTheirNeighbours)
{
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        short cardinal;
        int nounByte4;  // byte 4 given to the word before the cardinal, or -1
        int agreement;  // of the cardinal after the pass
    };
    const std::vector<Row> rows = {
        {"libri due oggi", {TtM("libri", std::string("s\x84n")), TtM("due", "s\x04n"), TtM("oggi", "rtn")}, 1, 0x0C,
         0x84},
        {"libri due oggi, another noun", {TtM("libri", std::string("s\x84n")), TtM("due", "s\x04n"), TtM("oggi", "rtn")},
         1, 0x10, 0x04},
        {"Tre Moschettieri", {TtM("Tre", "s\x04n"), TtM("Moschettieri", std::string("s\x84n"))}, 0, -1, 0x84},
        {"Tre moschettieri", {TtM("Tre", "s\x04n"), TtM("moschettieri", std::string("s\x84n"))}, 0, -1, 0x04},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable(r.words)) << r.name;
        TtSetClass(r.cardinal, 4);
        GramitSetTokenByte(r.cardinal, 2, 0x02);
        GramitSetTokenByte(r.cardinal, 4, 'c');
        if (r.nounByte4 >= 0) GramitSetTokenByte(static_cast<short>(r.cardinal - 1), 4, static_cast<BYTE>(r.nounByte4));
        g_nSentenceStart = 0;
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenByte(r.cardinal, 3), r.agreement) << r.name << "\n" << Dump();
    }
}

// Pass A's "uno" standing for its noun before an adjective that qualifies
// nothing.
TEST_F(GramitTokenTable, DisambiguationUnoBeforeAnAdjective)
{
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        std::vector<short> adjectives;  // words made adjectives before the pass
        int kind;                       // the class of "uno" after the pass
    };
    const std::vector<Row> rows = {
        {"uno bello", {TtM("uno", "a\x88n"), TtM("bello", kTtNoun)}, {1}, 8},
        {"uno bello, grande", {TtM("uno", "a\x88n"), TtM("bello", kTtNoun), TtSign(","), TtM("grande", kTtNoun)},
         {1, 2}, 8},
        {"uno bello libro", {TtM("uno", "a\x88n"), TtM("bello", kTtNoun), TtM("libro", kTtNoun)}, {1}, 1},
        {"uno bello grande", {TtM("uno", "a\x88n"), TtM("bello", kTtNoun), TtM("grande", kTtNoun)}, {1, 2}, 1},
        {"una bella", {TtM("una", "a\x48n"), TtM("bella", kTtFemNoun)}, {1}, 1},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable(r.words)) << r.name;
        TtKey(0, r.words[0].text == std::string("una") ? 40 : 5);
        for (short a : r.adjectives) TtSetClass(a, 4);
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenKind(0), r.kind) << r.name << "\n" << Dump();
    }
}

// Pass A's second persons plural read as past participles by what stands
// before them.
TEST_F(GramitTokenTable, DisambiguationSecondPluralAsParticiple)
{
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        char mood;  // of the last word after the pass
    };
    const std::string amate = std::string("v5I\0amare", 9);
    const std::string fem = std::string("s\x44n");
    const std::vector<Row> rows = {
        {"vanno amate", {TtM("vanno", std::string("v6I\0andare", 10)), TtM("amate", amate)}, 'P'},
        {"vanno poi amate", {TtM("vanno", std::string("v6I\0andare", 10)), TtM("poi", "rtn"), TtM("amate", amate)}, 'P'},
        {"sanno amate", {TtM("sanno", std::string("v6I\0sapere", 10)), TtM("amate", amate)}, 'I'},
        {"andare amate", {TtM("andare", std::string("v1F\0andare", 10)), TtM("amate", amate)}, 'I'},
        {"mele rosse e amate",
         {TtM("mele", fem), TtM("rosse", "r\x44n"), TtM("e", "ccn"), TtM("amate", amate)}, 'P'},
        {"mele e amate", {TtM("mele", fem), TtM("e", "ccn"), TtM("amate", amate)}, 'I'},
        {"le due amate", {TtM("le", std::string("a\x44n")), TtM("due", "r\x04n"), TtM("amate", amate)}, 'I'},
        {"le belle amate", {TtM("le", std::string("a\x44n")), TtM("belle", "r\x44n"), TtM("amate", amate)}, 'P'},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable(r.words)) << r.name;
        const short last = static_cast<short>(r.words.size() - 1);
        for (short k = 0; k < last; ++k)
            if (r.words[k].bytes[0] == 'r' && r.words[k].bytes[1] != 't') {
                // An adjective of the given agreement.
                TtSetClass(k, 4);
                GramitSetTokenByte(k, 3, r.words[k].bytes[1]);
            }
        if (r.words[last - 1].text == "e") TtKey(static_cast<short>(last - 1), 27);
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenByte(last, 8), r.mood) << r.name << "\n" << Dump();
    }
}

// Pass A's "se" read as the reflexive pronoun before a clitic and a verb.
TEST_F(GramitTokenTable, DisambiguationSeBeforeAClitic)
{
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        short se;
        std::vector<std::pair<short, int>> keys;
        int kind;  // of "se" after the pass
    };
    const std::string fa = std::string("v3I\0fare", 8);
    const std::string facesse = std::string("v3C\x04" "fare", 8);
    const TtWord lo = TtM("lo", "pn3t");
    const std::vector<Row> rows = {
        {"lui se lo fa", {TtM("lui", "pn3s"), TtM("se", "csn"), lo, TtM("fa", fa)}, 1, {}, 8},
        {"dice, se lo fa", {TtM("dice", fa), TtSign(","), TtM("se", "csn"), lo, TtM("fa", fa)}, 1, {}, 6},
        {"come se lo fa", {TtM("come", "csn"), TtM("se", "csn"), lo, TtM("fa", fa)}, 1, {{0, 22}}, 6},
        {"lui se lo fanno", {TtM("lui", "pn3s"), TtM("se", "csn"), lo, TtM("fanno", std::string("v2I\0fare", 8))}, 1, {},
         6},
        {"se lui se lo facesse",
         {TtM("se", "csn"), TtM("lui", "pn3s"), TtM("se", "csn"), lo, TtM("facesse", facesse)}, 2, {{0, 21}}, 8},
        {"quando lui se lo facesse",
         {TtM("quando", "csn"), TtM("lui", "pn3s"), TtM("se", "csn"), lo, TtM("facesse", facesse)}, 2, {}, 6},
        {"se ne va", {TtM("se", "csn"), TtM("ne", "rnn"), TtM("va", std::string("v3I\0andare", 10))}, 0, {{1, 32}}, 8},
        {"se ne ha", {TtM("se", "csn"), TtM("ne", "rnn"), TtM("ha", std::string("v3I\0avere", 9))}, 0, {{1, 32}}, 6},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable(r.words)) << r.name;
        TtKey(r.se, 21);
        for (const auto& [t, k] : r.keys) TtKey(t, k);
        if (std::string(r.name) == "se ne ha") GramitSetTokenByte(2, 7, 'A');
        const WORD before = g_nWordAttrFree;
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenKind(r.se), r.kind) << r.name << "\n" << Dump();
        if (r.kind == 8) {
            EXPECT_EQ(g_nWordAttrFree, before + 7) << r.name;
            EXPECT_EQ(Describe(r.se, 7).substr(0, 3) + Describe(r.se, 7).substr(18), "8: 70 72") << r.name;
        }
    }
}

// Pass B's words re-read as adverbs or conjunctions by their neighbours.
TEST_F(GramitTokenTable, DisambiguationRereadWords)
{
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        std::vector<std::pair<short, int>> keys;
        short adjective;  // a word made an adjective before the pass, or -1
        short word;
        const char* record;  // class: bytes 0 to 3 after the pass
    };
    const std::string noun = std::string("s\x88n");
    const std::vector<Row> rows = {
        {"secondo before noi", {TtM("secondo", noun), TtM("noi", "pn4s")}, {}, -1, 0, "7: 00 07 00 61"},
        {"secondo before cui", {TtM("secondo", noun), TtM("cui", "pn3r")}, {{1, 33}}, -1, 0, "7: 00 07 00 61"},
        {"secondo before me", {TtM("secondo", noun), TtM("me", "pn1u")}, {}, -1, 0, "3: 00 03 00 88"},
        {"a volte strani", {TtM("a", "oss"), TtM("volte", "s\x44n"), TtM("strani", "s\x84n")}, {{1, 14}}, 2, 1,
         "7: 00 07 00 61"},
        {"a volte strane", {TtM("a", "oss"), TtM("volte", "s\x44n"), TtM("strane", "s\x44n")}, {{1, 14}}, 2, 1,
         "3: 00 03 00 44"},
        {"cosa at the start", {TtM("cosa", "s\x48n"), TtM("fai", std::string("v2I\0fare", 8))}, {}, -1, 0,
         "6: 00 06 00 73"},
        {"la cosa", {TtM("la", "a\x48n"), TtM("cosa", "s\x48n"), TtM("resta", std::string("v3I\0restare", 11))}, {},
         -1, 1, "3: 00 03 00 48"},
        {"o cosa before a verb",
         {TtM("dimmi", std::string("v2M\0dire", 8)), TtM("o", "csn"), TtM("cosa", "s\x48n"),
          TtM("vuoi", std::string("v2I\0volere", 10))},
         {{1, 28}}, -1, 2, "6: 00 06 00 73"},
        {"cosa before a pronoun and a verb",
         {TtM("so", std::string("v1I\0sapere", 10)), TtM("cosa", "s\x48n"), TtM("ti", "pn2p"),
          TtM("serve", std::string("v3I\0servire", 11))},
         {}, -1, 1, "6: 00 06 00 73"},
        {"quanto before an adverb", {TtM("quanto", noun), TtM("prima", "rtn")}, {}, -1, 0, "6: 00 06 00 76"},
        {"in quanto before a noun", {TtM("in", "oss"), TtM("quanto", noun), TtM("donne", "s\x44n")}, {}, -1, 1,
         "6: 00 06 00 76"},
        {"in quanto before a masculine noun", {TtM("in", "oss"), TtM("quanto", noun), TtM("uomo", noun)}, {}, -1, 1,
         "3: 00 03 00 88"},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(TtTable(r.words)) << r.name;
        for (const auto& [t, k] : r.keys) TtKey(t, k);
        if (r.adjective >= 0) TtSetClass(r.adjective, 4);
        GramitDisambiguateB();
        EXPECT_EQ(Describe(r.word, 4), r.record) << r.name << "\n" << Dump();
    }
}

// A record buffer filled before the disambiguation passes: their rules that
// would append a record are skipped, nothing written past the buffer.
TEST_F(GramitTokenTable, DisambiguationWithAFullBuffer)
{
    ASSERT_TRUE(TtTable({TtM("pensa", std::string("v3I\0pensare", 11)), TtM("a", "oss"), TtM("se", "csn"), TtM("stesso", std::string("s\x88x"))}));
    TtKey(2, 21);
    const WORD free = static_cast<WORD>(kGramitTokenRecordRoom - 4);
    std::memset(g_pTokens + free, 0xAB, 4);
    GramitDisambiguateA(g_nLastToken, free);
    EXPECT_EQ(g_nWordAttrFree, free);
    EXPECT_EQ(GramitTokenKind(2), 6);
    for (DWORD i = free; i < kGramitTokenRecordRoom; ++i) EXPECT_EQ(g_pTokens[i], 0xAB);

    ASSERT_TRUE(TtTable({TtM("le", std::string("a\x44n")), TtM("anche", "ran")}));
    TtKey(1, 57);
    g_nWordAttrFree = free;
    GramitDisambiguateB();
    EXPECT_EQ(g_nWordAttrFree, free);
    EXPECT_EQ(GramitTokenKind(1), 7);
    for (DWORD i = free; i < kGramitTokenRecordRoom; ++i) EXPECT_EQ(g_pTokens[i], 0xAB);
}

// Further single-word rules of the two passes: the word's record after.
TEST_F(GramitTokenTable, DisambiguationRules)
{
    const struct {
        const char* name;
        std::vector<TtWord> words;
        std::vector<std::pair<short, int>> keys;
        bool passA;
        short token;
        const char* record;
    } cases[] = {
        {"loro after dal", {TtM("dal", std::string("o\x88\x61il")), TtM("loro", "pn6p")}, {}, true, 1, "8: 00 08 00 08 33 61"},
        {"an infinitive after il", {TtM("il", std::string("a\x88n")), TtM("mangiare", std::string("v1F\0mangiare", 12))}, {}, true, 1, "3: 00 03 01 88"},
        {"cui after le", {TtM("le", std::string("a\x44n")), TtM("cui", "pn3s")}, {}, true, 1, "8: 00 08 00 44 36"},
        {"a possessive", {TtM("il", std::string("a\x88n")), TtM("suo", "pn3p"), {"bel", 'F', 0, {0x8C, 0x07, 0, 0}}, TtM("libro", std::string("s\x88n"))}, {}, true, 1, "4: 00 04 00 88 70"},
        {"ogni before a cardinal", {TtM("ogni", std::string("s\x48x")), {"tre", 'F', 0, {0x9C, 0x06, 0, 0}}}, {{0, 59}}, false, 0, "100: 02 03"},
        {"mezzo after e", {TtM("casa", std::string("s\x48n")), TtM("e", "can"), TtM("mezzo", std::string("s\x88n"))}, {{1, 27}, {2, 19}}, false, 2, "7: 00 07 00 71"},
        {"piano terra", {TtM("piano", std::string("s\x88x")), TtM("terra", std::string("s\x48n"))}, {{0, 36}}, false, 0, "100: 02 03 04"},
        {"a participle after a noun", {TtM("la", std::string("a\x48n")), TtM("porta", std::string("s\x48n")), TtM("chiusa", std::string("v1P\x01" "chiudere", 11))}, {}, true, 2, "4: 00 04 60 48 61"},
        {"a second singular after io", {TtM("io", "pn1s"), TtM("parli", std::string("v2I\0parlare", 11))}, {}, true, 1, "5: 00 05 00 31 61 6E 00 53 43"},
        {"uno before a verb", {TtM("uno", std::string("a\x88n")), TtM("viene", std::string("v3I\0venire", 10))}, {{0, 5}}, true, 0, "8: 00 08 00 88 33 61 6E"},
        {"quegli before a third person", {TtM("quegli", "pn6s"), TtM("viene", std::string("v3I\0venire", 10))}, {{0, 35}}, false, 0, "8: 00 08 00 88 33"},
        {"a cardinal between an article and a noun", {TtM("i", std::string("a\x84n")), {"tre", 'F', 0, {0x9C, 0x06, 0, 0}}, TtM("libri", std::string("s\x84n"))}, {}, true, 1, "4: 00 04 00 84 63"},
        {"an adjective in brackets before a noun", {TtM("vedo", std::string("v1I\0vedere", 10)), TtSign("("), {"bel", 'F', 0, {0x8C, 0x07, 0, 0}}, TtM("libro", std::string("s\x88n"))}, {}, true, 1, "3: 00 03 00 88 10"},
        {"a determiner before a comma", {TtM("il", std::string("a\x88n")), {"mio", 'F', 0, {0x84, 0x01, 0, 0}}, TtSign(","), TtM("poi", "rtn")}, {}, true, 1, "8: 00 08 00 88 33 61 6E"},
        {"a numeral after a verb and a preposition", {TtM("vado", std::string("v1I\0andare", 10)), TtM("a", "oss"), {"tre", 'F', 0, {0x98, 0x06, 0, 0}}}, {}, true, 2, "8: 00 08 00"},
        {"an adjective after an article with no noun", {TtM("vedo", std::string("v1I\0vedere", 10)), TtM("il", std::string("a\x88n")), {"bello", 'F', 0, {0x8C, 0x07, 0, 0}}}, {}, true, 2, "3: 00 03 00 88 10"},
        {"two adjectives with no noun", {TtM("vedo", std::string("v1I\0vedere", 10)), {"bello", 'F', 0, {0x8C, 0x07, 0, 0}}, {"grande", 'F', 0, {0x8C, 0x01, 0, 0}}}, {}, true, 1, "3: 00 03 00 88 10"},
        {"le onde", {TtM("le", std::string("a\x44n")), TtM("onde", "rln")}, {}, false, 1, "3: 00 03 00 44 00"},
        {"le fosse", {TtM("le", std::string("a\x44n")), TtM("fosse", std::string("v3C\0essere", 10))}, {}, false, 1, "3: 00 03 00 44 00"},
        // An adjective between a preposition and a conjunction: a noun.
        {"an adjective after a preposition, before e", {TtM("vedo", std::string("v1I\0vedere", 10)), TtM("di", "oss"), {"bello", 'F', 0, {0x8C, 0x07, 0, 0}}, TtM("e", "can"), TtM("poi", "rtn")}, {}, true, 2, "3: 00 03 00"},
        // An adjective after an article, before a preposition: a noun.
        {"an adjective after an article, before a preposition", {TtM("vedo", std::string("v1I\0vedere", 10)), TtM("il", std::string("a\x88n")), {"bello", 'F', 0, {0x8C, 0x07, 0, 0}}, TtM("di", "oss"), TtM("casa", std::string("s\x48n"))}, {}, true, 2, "3: 00 03 00"},
        // A determiner after an article, last word: a pronoun.
        {"a determiner last after an article", {TtM("vedo", std::string("v1I\0vedere", 10)), TtM("il", std::string("a\x88n")), {"mio", 'F', 0, {0x84, 0x01, 0, 0}}}, {}, true, 2, "8: 00 08 00"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TtTable(c.words)) << c.name;
        for (const auto& [t, k] : c.keys) TtKey(t, k);
        if (c.passA) GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        else GramitDisambiguateB();
        const std::string expected = c.record;
        const int n = static_cast<int>((expected.size() - expected.find(':')) / 3);
        EXPECT_EQ(Describe(c.token, n), expected) << c.name << "\n" << Dump();
    }
}

// Pass B: a noun before a noun that may be an adjective, after an article,
// becomes the adjective when its first reading allows it.
TEST_F(GramitTokenTable, DisambiguationNounBeforeNoun)
{
    const struct {
        const char* name;
        TtWord before;        // the word before the first noun
        std::vector<BYTE> first;  // the first noun's reading
        BYTE firstFlags;      // its record's flags
        std::vector<TtWord> after;  // words after the second noun
        bool adjective;
    } cases[] = {
        {"after an article, an adjective reading", TtM("il", std::string("a\x88n")), {0x8C, 0x07, 0, 0}, 0, {}, true},
        {"after an article, a noun reading with bit 0x02", TtM("il", std::string("a\x88n")), {0xCE, 0x00, 0, 0}, 0, {}, true},
        {"a noun reading without bit 0x02", TtM("il", std::string("a\x88n")), {0xCC, 0x00, 0, 0}, 0, {}, false},
        {"flags bit 0x01", TtM("il", std::string("a\x88n")), {0x8C, 0x07, 0, 0}, 0x01, {}, false},
        {"after a simple preposition, nothing after", TtM("di", "oss"), {0x8C, 0x07, 0, 0}, 0, {}, true},
        {"after a simple preposition, a noun after", TtM("di", "oss"), {0x8C, 0x07, 0, 0}, 0, {TtM("casa", std::string("s\x48n"))}, false},
        {"after a verb", TtM("vedo", std::string("v1I\0vedere", 10)), {0x8C, 0x07, 0, 0}, 0, {}, false},
    };
    for (const auto& c : cases) {
        std::vector<TtWord> words = {c.before, {"campo", 'F', 0, c.first}, TtM("base", std::string("s\x48n"))};
        words.insert(words.end(), c.after.begin(), c.after.end());
        ASSERT_TRUE(TtTable(words)) << c.name;
        // Word 1 a noun, word 2 a noun also readable as an adjective.
        GramitSetTokenByte(1, 1, 3);
        GramitSetTokenByte(1, 2, c.firstFlags);
        GramitSetTokenByte(1, 3, 0x88);
        GramitSetTokenByte(2, 2, static_cast<BYTE>(GramitTokenByte(2, 2) | 0x10));
        g_aTokenKind[1] = 3;
        g_aTokenKind[2] = 3;
        GramitDisambiguateB();
        EXPECT_EQ(GramitTokenKind(1), c.adjective ? 4 : 3) << c.name << "\n" << Dump();
        if (c.adjective) {
            EXPECT_EQ(GramitTokenByte(1, 4), 'q') << c.name;
            EXPECT_EQ(GramitTokenByte(1, 3), 0x88) << c.name;
        }
    }
}

// A participle after a passive auxiliary, before che: an adjective; an
// article before a verb that may be a noun, before a noun: an adjective.
TEST_F(GramitTokenTable, ParticiplesAfterAuxiliaries)
{
    ASSERT_TRUE(TtTable({TtM("\xE8", std::string("v3I\0essere", 10)), TtM("amato", std::string("v1P\x01" "amare", 8)), TtM("che", "csn"),
                         TtM("viene", std::string("v3I\0venire", 10))}));
    TtKey(2, 7);
    GramitSetTokenByte(0, 7, 'C');
    GramitSetTokenByte(0, 6, static_cast<BYTE>(GramitTokenByte(0, 6) | 0x10));
    GramitSetTokenByte(1, 7, 'V');
    GramitDisambiguateB();
    EXPECT_EQ(GramitTokenKind(1), 4) << Dump();
    EXPECT_EQ(GramitTokenByte(1, 3), 0x88) << Dump();
    EXPECT_EQ(GramitTokenByte(0, 7), 'A') << Dump();
    EXPECT_EQ(GramitTokenByte(0, 6) & 0x10, 0) << Dump();

    ASSERT_TRUE(TtTable({TtM("il", std::string("a\x88n")), TtM("mangiare", std::string("v1F\0mangiare", 12)),
                         TtM("libro", std::string("s\x88n"))}));
    GramitSetTokenByte(1, 2, 0x10);
    GramitDisambiguateB();
    EXPECT_EQ(Describe(1, 5), "4: 00 04 10 88 71") << Dump();
}

// Rule B1 of pass A, its second branch: "me", "te", "ce", "ve" before "ne"
// or an l-clitic become reflexive when the verb two words on has their
// person; the verb then loses its open object slot (byte 6 bit 0x10) and
// its byte 9 grows by one.
TEST_F(GramitTokenTable, DisambiguationCliticPairs)
{
    const std::string vado = std::string("v1I\0andare", 10), vai = std::string("v2I\0andare", 10);
    const std::string dico = std::string("v1I\0dire", 8), dici = std::string("v2I\0dire", 8);
    const std::string andiamo = std::string("v4I\0andare", 10), andate = std::string("v5I\0andare", 10);
    const std::string either = std::string("v8I\0andare", 10);
    struct Row {
        const char* name;
        std::vector<TtWord> words;
        int neKey;        // token 1 is key word 32 "ne"
        bool reflexive;   // token 0 marked 'r', the verb's slot closed
    };
    const std::vector<Row> rows = {
        {"me ne vado", {TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("vado", vado)}, 1, true},
        {"ce ne andiamo", {TtM("ce", "pn4p"), TtM("ne", "pn3t"), TtM("andiamo", andiamo)}, 1, true},
        {"ve ne andate", {TtM("ve", "pn5p"), TtM("ne", "pn3t"), TtM("andate", andate)}, 1, true},
        {"te lo dici", {TtM("te", "pn2u"), TtM("lo", "pn3t"), TtM("dici", dici)}, 0, true},
        {"me la dico, an l-clitic", {TtM("me", "pn1u"), TtM("la", "pn3t"), TtM("dico", dico)}, 0, true},
        {"me ne with a person 8 verb", {TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("vado", either)}, 1, true},
        // Te lo dico: "te" is no reflexive of "dico" (first person).
        {"te lo dico", {TtM("te", "pn2u"), TtM("lo", "pn3t"), TtM("dico", dico)}, 0, false},
        {"me ne vai", {TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("vai", vai)}, 1, false},
        {"ne not a key word", {TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("vado", vado)}, 0, false},
        {"a clitic not in l", {TtM("me", "pn1u"), TtM("ti", "pn2p"), TtM("vado", vado)}, 0, false},
        {"no verb two words on", {TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("casa", std::string("s\x48n"))}, 1, false},
        {"mi, no pair", {TtM("mi", "pn1p"), TtM("ne", "pn3t"), TtM("vado", vado)}, 1, false},
        {"a word of three letters", {TtM("mee", "pn1u"), TtM("ne", "pn3t"), TtM("vado", vado)}, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(TtTable(r.words));
        if (r.neKey) TtKey(1, 32);
        GramitSetTokenByte(2, 6, 0x91);
        const BYTE tense = GramitTokenByte(2, 9);
        const WORD free = g_nWordAttrFree;
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenByte(0, 6) == 'r', r.reflexive) << Dump();
        EXPECT_EQ(GramitTokenByte(2, 6), r.reflexive ? 0x81 : 0x91) << Dump();
        EXPECT_EQ(GramitTokenByte(2, 9), r.reflexive ? tense + 1 : tense) << Dump();
        EXPECT_EQ(g_nWordAttrFree, free);
    }

    // A verb without the open slot keeps its bytes; the clitic is marked.
    ASSERT_TRUE(TtTable({TtM("ce", "pn4p"), TtM("ne", "pn3t"), TtM("andiamo", andiamo)}));
    TtKey(1, 32);
    GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
    EXPECT_EQ(GramitTokenByte(0, 6), 'r');
    EXPECT_EQ(GramitTokenByte(2, 6), 0);
    EXPECT_EQ(GramitTokenByte(2, 9), 0);
    // The member on its own: nothing for a record offset of none.
    ASSERT_TRUE(TtTable({TtM("me", "pn1u"), TtM("ne", "pn3t"), TtM("vado", vado)}));
    GramitCliticPairPerson(0, kGramitNoRecord);
    EXPECT_EQ(GramitTokenByte(0, 6), 'n');
    EXPECT_EQ(g_bTokenRecordsFull, 0);
    GramitCliticPairPerson(0, g_aTokenRecord[0]);
    EXPECT_EQ(GramitTokenByte(0, 6), 'r');
}

// The same sentences through the tokenizer and pass A on the test lexicon.
TEST_F(GramitTokenTable, DisambiguationCliticPairsInSentences)
{
    struct Row { const char* text; bool reflexive; };
    const Row rows[] = {
        {"Me ne vado.", true},
        {"Ce ne andiamo.", true},
        {"Te lo dico.", false},
        {"Me ne vai.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ASSERT_LE(Tokens(r.text, true), 1);
        ASSERT_GE(g_nLastToken, 2) << Dump();
        GramitGuessUnknownWords();
        GramitDisambiguateA(g_nLastToken, g_nWordAttrFree);
        EXPECT_EQ(GramitTokenByte(0, 6) == 'r', r.reflexive) << Dump();
        EXPECT_EQ(GramitTokenKind(2), 5) << Dump();
    }

    // The whole analysis: the rule passes read the mark in the word table
    // (byte 5 of its copy) and find nothing to report.
    const GramitSentenceSteps tokenizer = GramitSetSentenceSteps(m_steps);
    for (const char* text : {"Me ne vado.", "Ce ne andiamo."}) {
        SCOPED_TRACE(text);
        ASSERT_LE(Tokens(text, true), 1);
        EXPECT_EQ(GramitRuleByte(0, 5), 'r');
        EXPECT_EQ(GramitRuleClass(2), 5);
        EXPECT_EQ(g_nErrorCount, 0);
        (void)GramitFreeErrors(m_session, &m_sentence);
    }
    GramitSetSentenceSteps(tokenizer);
}
