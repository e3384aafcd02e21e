// The word morphology on a small lexicon written by the test (lexbuild with
// the committed TEMPI.TXT): the ladder, the participles, the enclitic
// pronouns, the inflections and the derivations, and bounded work on
// hostile words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitTokenTable.h"
#include "GramitTestSupport.h"
#include "GramitVerbCodes.h"
#include "TestFolder.h"

namespace {

const char* const kMorphLessico =
    "parlare verb aux=a\n"
    "andare verb aux=e\n"
    "dare verb aux=a irr\n"
    "porre verb aux=a\n"
    "comporre verb aux=a irr\n"
    "pongo link inf=porre mood=I tense=0 person=1\n"
    "poni link inf=porre mood=I tense=0 person=2 ; link inf=porre mood=M tense=0 person=2\n"
    "dormire verb aux=a\n"
    "mangiare verb aux=a\n"
    "vendere verb aux=a\n"
    "credere verb aux=a\n"
    "fare verb aux=a irr or3=40\n"
    "mettere verb aux=a irr or3=40\n"
    "fatto link inf=fare mood=P tense=1 person=1\n"
    "messo link inf=mettere mood=P tense=1 person=1\n"
    "dai link inf=dare mood=I tense=0 person=2\n"
    "ragazzo noun m s pl=0 fem\n"
    "banca noun f s pl=6\n"
    "parola noun f s pl=1\n"
    "fuoco noun m s pl=5\n"
    "attore noun m s pl=0 fem\n"
    "arancio noun m s pl=3\n"
    "arancia noun f s pl=4\n"
    "lento adj fs=7 mp=0 fp=1 mente\n"
    "rosso adj fs=7 mp=0 fp=1\n"
    "libro noun m s pl=0 nocorr\n"
    "partire verb aux=e\n"
    "parte noun f s pl=0\n"
    "parti link inf=partire mood=I tense=0 person=2\n";

// Builds the lexicon in t and opens it; prefixes: list B in its place when
// not empty.
bool MorphOpen(TestFolder& t, WORD& session, const std::string& prefixes = std::string())
{
    namespace fs = std::filesystem;
    t.MakeFolder("src");
    for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
        fs::copy_file(e.path(), t.Linux("src/" + e.path().filename().string()));
    if (!prefixes.empty()) {
        std::string tenses = t.Get("src/TEMPI.TXT");
        const size_t b = tenses.find("[B]\n"), c = tenses.find("[C]\n");
        if (b == std::string::npos || c == std::string::npos) return false;
        t.Put("src/TEMPI.TXT", tenses.substr(0, b + 4) + prefixes + tenses.substr(c));
    }
    t.Put("src/LESSICO.TXT", kMorphLessico);
    t.Put("src/FORME.TXT", "andare I 0 0 vado\nporre I 0 0 pongo\nporre I 0 1 poni\nporre M 0 0 poni\ncomporre P 5 0 composto\ndare M 0 0 dai\nfare P 5 0 fatto\nmettere P 5 0 messo\n");
    t.Put("src/SPELLS.TXT", "*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*\n");
    t.Put("src/SPELLSI.TXT", "*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*,*\n");
    CLexBuilder builder;
    if (!builder.Build(t.Linux("src"), t.Linux("Grammar.lex"))) {
        ADD_FAILURE() << builder.Error();
        return false;
    }
    return GramitOpenSession(&session, nullptr, nullptr, nullptr) == 0 &&
           GramitOpenContainer(t.Win("Grammar.lex").c_str()) == 0;
}

LONG MorphEntry(const char* word)
{
    char copy[32];
    std::strcpy(copy, word);
    return GramitLookupWord(copy);
}

}  // namespace

class GramitMorphology : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        g_bSpellLookup = 0;
        g_cWordLastChar = 0;
        ASSERT_TRUE(MorphOpen(m_t, m_session));
    }
    void TearDown() override
    {
        g_bSpellLookup = 0;
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
    }
    LONG Analyse(const char* word)
    {
        char copy[64];
        std::strcpy(copy, word);
        return GramitAnalyseWord(copy);
    }
    TestFolder m_t;
    WORD m_session = 0;
};

TEST_F(GramitMorphology, Ladder)
{
    struct Case {
        const char* word;
        const char* lemma;  // null: `special` is the result
        LONG special;
        LONG offset;
        int hint;
        int verbForm;  // -1 not checked
        int flags;     // -1 not checked
        int clitic;
    };
    const Case cases[] = {
        {"parlare", "parlare", 0, 0, 0, 0, 0, 0},
        {"andar", "andare", 0, 0, 0, 0, 0, 0},
        {"attor", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},  // attore has no verb reading
        {"parlante", "parlare", 0, 0, 1, 0x30, 0x10, 0},
        {"parlavano", "parlare", 0, 0, 1, 0xC4, 0x10, 0},
        {"ragazze", "ragazzo", 0, 0x10000, 1, -1, -1, 0},
        {"ragazza", "ragazzo", 0, 0x10000, 0, -1, -1, 0},
        {"banche", "banca", 0, 0, 1, -1, -1, 0},
        {"fuochi", "fuoco", 0, 0, 1, -1, -1, 0},
        {"attrici", "attore", 0, 0x10000, 1, -1, -1, 0},
        {"arance", "arancia", 0, 0, 1, -1, -1, 0},
        {"rosse", "rosso", 0, 0, 3, -1, -1, 0},
        {"lentamente", "lento", 0, 0x20000, 0, -1, 0x20, 0},
        {"x", nullptr, kGramitSingleLetter, 0, 0x80, -1, -1, 0},
        {"7", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        {"", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        {"parlareparlareparlareparlareee", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        {"ventenni", nullptr, kGramitAgeWord, 0, 0x81, -1, -1, 0},
        {"quarantesima", nullptr, kGramitOrdinalWord, 0, 2, -1, -1, 0},
        {"quarantesimu", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        // super is item 8 of list B: entry + 25 x 0x10000; on a feminine
        // read from a masculine noun (entry + 0x10000), + 44 x 0x10000 more.
        {"superparlare", "parlare", 0, 25 * 0x10000, 0, -1, 0x40, 0},
        {"superragazza", "ragazzo", 0, 45 * 0x10000, 0, -1, 0x40, 0},
        // Item 17 of list A (accio), and its -e form of the plural
        // (accie is none): entry + 7 x 0x10000.
        {"parolaccia", "parola", 0, 7 * 0x10000, 0, -1, 0x40, 0},
        {"parolacce", "parola", 0, 7 * 0x10000, 0x81, -1, 0x40, 0},
        {"parolaccie", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
        // A found word behind a prefix of two letters stays unknown.
        {"riparlare", nullptr, kGramitNotFound, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const LONG expected = c.lemma ? MorphEntry(c.lemma) + c.offset : c.special;
        ASSERT_TRUE(!c.lemma || MorphEntry(c.lemma) != kGramitNotFound);
        EXPECT_EQ(Analyse(c.word), expected);
        if (expected == kGramitNotFound) continue;
        EXPECT_EQ(g_nReadingHint, c.hint);
        if (c.verbForm >= 0) {
            EXPECT_EQ(g_nVerbFormCode & 0xFF, c.verbForm);
        }
        if (c.flags >= 0) {
            EXPECT_EQ(g_nDerivationFlags, c.flags);
        }
        EXPECT_EQ(g_nSuffixMark, c.clitic);
    }
}

// A word listed only as a verb form that is also the plural of a listed
// noun takes the noun's reading first, with the noun's entry; a form that
// is no plural keeps its links alone.
TEST_F(GramitMorphology, VerbFormThatIsAPlural)
{
    const struct Case {
        const char* word;
        const char* entry;
        int hint;
        std::vector<BYTE> classes;
    } cases[] = {
        {"parti", "parte", 1, {0xC0, 0x40}},
        {"pongo", "pongo", 0, {0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Analyse(c.word), MorphEntry(c.entry));
        EXPECT_EQ(g_nReadingHint, c.hint);
        std::vector<BYTE> classes;
        for (WORD at = 0; at < g_nWordAnalysisLength;) {
            classes.push_back(g_aWordAnalysis[at] & 0xE0);
            const WORD size = GramitReadingSize(g_aWordAnalysis, at, g_nWordAnalysisLength);
            if (size == 0) break;
            at = static_cast<WORD>(at + size);
        }
        EXPECT_EQ(classes, c.classes);
    }
}

TEST_F(GramitMorphology, RefusedEndings)
{
    // Only the one-letter ending a matches: refused (no infinitive of its
    // stem), the search ends with no ending code and no flag 0x10.
    EXPECT_EQ(Analyse("bzzva"), kGramitNotFound);
    EXPECT_EQ(g_nEndingCode, 0);
    EXPECT_EQ(g_nDerivationFlags & 0x10, 0);
    // The last ending of more than two letters whose infinitives are all
    // missing leaves its code: avano (0xC4), then ano (0x84, indicative
    // present, third plural).
    EXPECT_EQ(Analyse("bzzvavano"), kGramitNotFound);
    EXPECT_EQ(g_nEndingCode, 0x84);
    // A list A suffix below item 17 (ezza) on a found base: unknown, its
    // flag left set.
    EXPECT_EQ(Analyse("lentezza"), kGramitNotFound);
    EXPECT_EQ(g_nDerivationFlags, 0x40);
    // The look-up flag that the morphology's filter refused it by; the next
    // word clears it.
    EXPECT_NE(g_cLookupFlag, 0);
    EXPECT_EQ(Analyse("parlare"), MorphEntry("parlare"));
    EXPECT_EQ(g_cLookupFlag, 0);
}

TEST_F(GramitMorphology, SingleLetterAndEndingCodes)
{
    EXPECT_EQ(Analyse("x"), kGramitSingleLetter);
    ASSERT_EQ(g_nWordAnalysisLength, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g_aWordAnalysis), 4), std::string("\xD4\x0B\x10\x00", 4));
    EXPECT_EQ(Analyse("parlante"), MorphEntry("parlare"));
    EXPECT_EQ(g_nEndingCode, 48);
    EXPECT_STREQ(g_szBaseForm, "parlare");
    // -iente is no present participle.
    EXPECT_NE(Analyse("dormiente"), MorphEntry("dormire"));
    EXPECT_NE(g_nVerbFormCode & 0xFF, 0x30);
    // The values are reset by the next word.
    EXPECT_EQ(Analyse("parlare"), MorphEntry("parlare"));
    EXPECT_EQ(g_nEndingCode, 0);
    EXPECT_EQ(g_nDerivationFlags, 0);
}

TEST_F(GramitMorphology, EncliticPronouns)
{
    const LONG dare = MorphEntry("dare"), porre = MorphEntry("porre");
    EXPECT_EQ(Analyse("darlo"), dare);
    EXPECT_EQ(g_nReadingHint, 2);
    EXPECT_EQ(g_nSuffixMark, 2);
    EXPECT_STREQ(g_szBaseForm, "dare");
    EXPECT_EQ(Analyse("porlo"), porre);
    EXPECT_EQ(g_nReadingHint, 3);
    EXPECT_EQ(g_nVerbFormCode & 0xFF, 0x10);
    EXPECT_STREQ(g_szBaseForm, "porre");
    // dammi: the imperative dai (a link of dare) with mi.
    EXPECT_EQ(Analyse("dammi"), MorphEntry("dai"));
    EXPECT_EQ(g_nReadingHint, 3);
    EXPECT_EQ(g_nSuffixMark, 2);
    EXPECT_STREQ(g_szBaseForm, "dare");
}

// The per-ending conditions of the clitic pass: the pronouns stand after an
// imperative, a third person with si or a gerund.
TEST_F(GramitMorphology, EndingConditionsOfTheCliticPass)
{
    struct Case {
        const char* word;
        const char* lemma;  // null: unknown
        int verbForm;       // -1 not checked
    };
    const Case cases[] = {
        {"parlalo", "parlare", 0x7C},     // a: the imperative of tu
        {"credilo", "credere", 0x7C},     // i: the imperative of tu
        {"parlateci", "parlare", 0x76},   // ate: the imperative of voi
        {"parlatelo", "parlare", 0x7C},   // parla + telo
        {"crediamoci", "credere", 0x78},  // iamo: the imperative of noi
        {"vendesi", "vendere", 0x8A},     // e: the third person with si
        {"vendonsi", "vendere", 0x84},    // ono, the rest vendon read as vendono
        {"parlandogli", "parlare", 0x4E}, // ando: the gerund
        {"credelo", nullptr, -1},         // e: no imperative
        {"parlavalo", nullptr, -1},       // no imperative ends in -ava
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const LONG expected = c.lemma ? MorphEntry(c.lemma) : kGramitNotFound;
        EXPECT_EQ(Analyse(c.word), expected);
        if (c.verbForm >= 0 && expected != kGramitNotFound) {
            EXPECT_EQ(g_nVerbFormCode & 0xFF, c.verbForm);
        }
    }
}

// A listed participle refused by the clitic test: with a fourth-last 't'
// the ladder ends (the pronoun count stays), otherwise it goes on.
TEST_F(GramitMorphology, RefusedParticipleWithPronoun)
{
    EXPECT_EQ(Analyse("fattolo"), kGramitNotFound);
    EXPECT_EQ(g_nSuffixMark, 2);
    EXPECT_EQ(Analyse("messolo"), kGramitNotFound);
    EXPECT_EQ(g_nSuffixMark, 0);
}

// Prefix 0 of list B on a feminine read from a masculine noun: class 37
// (the test data's item 0, ri, has two letters and gives no result, so
// this lexicon puts pre first).
TEST_F(GramitMorphology, PrefixZeroOnAFeminine)
{
    (void)GramitCloseLexicon(m_session);
    GramitResetEngine();
    TestFolder other;
    ASSERT_TRUE(MorphOpen(other, m_session,
                          "pre\nra\nri\nstra\nsotto\nsopra\ncontro\nanti\nsuper\niper\ninter\nextra\nmicro\n"
                          "macro\nauto\nsemi\nmulti\npost\ndis\nex\nneo\n"));
    EXPECT_EQ(Analyse("preragazza"), MorphEntry("ragazzo") + 37 * 0x10000);
    EXPECT_EQ(g_nDerivationFlags, 0x40);
}

// Prefix list D: an irregular verb's listed form behind a prefix.
TEST_F(GramitMorphology, PrefixListD)
{
    const LONG comporre = MorphEntry("comporre");
    ASSERT_NE(comporre, kGramitNotFound);
    EXPECT_EQ(Analyse("compongo"), comporre);
    EXPECT_EQ(g_nReadingHint, 3);  // the prefix's length
    EXPECT_STREQ(g_szBaseForm, "comporre");
    ASSERT_GE(g_nWordAnalysisLength, 3);
    EXPECT_EQ(g_aWordAnalysis[0] & 0xE0, 0x40);  // pongo's link
    EXPECT_EQ(g_bCliticFlag, 0);
    // In the clitic pass: componi + lo, the imperative of comporre.
    EXPECT_EQ(Analyse("componilo"), comporre);
    EXPECT_EQ(g_nSuffixMark, 2);
    EXPECT_EQ(g_bCliticFlag, 1);
    EXPECT_STREQ(g_szBaseForm, "comporre");
    // A regular verb (parlare) or an unlisted remainder is no case of list D.
    EXPECT_EQ(Analyse("conparlo"), kGramitNotFound);
    EXPECT_EQ(Analyse("comvado"), kGramitNotFound);
    // Words of four letters or starting with z are not tried.
    EXPECT_EQ(Analyse("zapongo"), kGramitNotFound);
}

TEST_F(GramitMorphology, CorrectionMode)
{
    EXPECT_EQ(Analyse("libro"), MorphEntry("libro"));
    g_bSpellLookup = 1;
    EXPECT_EQ(Analyse("libro"), kGramitNotFound);
    EXPECT_EQ(Analyse("parlare"), MorphEntry("parlare"));
}

TEST_F(GramitMorphology, HostileWordsEndInBoundedSteps)
{
    std::string words[] = {std::string(29, 'z'), std::string(29, '\''), std::string(29, '\xE8'),
                           "darglielogliene", "mela", "glielaglielagliela", "visivisivisivisi",
                           std::string("\x80\x81\xFF\xFEnte"), "aaaaaaaaaaaaaaaaaaaaaaaaaaaate",
                           "iscisciscisca", "chiarissimamente", "abilissimabile"};
    for (const std::string& w : words) {
        SCOPED_TRACE(w);
        char copy[64] = {};
        std::strncpy(copy, w.c_str(), sizeof copy - 1);
        const LONG r = GramitAnalyseWord(copy);
        EXPECT_TRUE(r == kGramitNotFound || r >= 0);
        EXPECT_LE(g_nWordAnalysisLength, kGramitWordAnalysisSize);
        EXPECT_LT(std::strlen(g_szBaseForm), sizeof g_szBaseForm);
    }
}

TEST_F(GramitMorphology, ShortFormLemma)
{
    struct Case {
        char kind;
        const char* text;
        DWORD number;
        const char* full;    // the text after the call
        const char* lemma;   // null: `expected` is the number
        DWORD expected;
    };
    const Case cases[] = {
        {'o', "dall", 7, "dall", nullptr, 64007},
        {'o', "dazz", 7, "dazz", nullptr, 64008},
        {'a', "l", 5, "l", nullptr, 64005},
        {'p', "ragazzx", 0, "ragazzo", "ragazzo", 0},
        {'p', "lx", 0, "li", nullptr, static_cast<DWORD>(kGramitNotFound)},
        {'r', "attorx", 0, "attore", "attore", 0},
        {'r', "lentx", 0, "lento", "lento", 0},
        {'r', "bancx", 3, "bancx", nullptr, 64003},
        {'s', "dai", 0, "dado", nullptr, static_cast<DWORD>(kGramitNotFound)},
        {'s', "rosx", 0, "rosa", nullptr, static_cast<DWORD>(kGramitNotFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.text);
        const BYTE reading[4] = {static_cast<BYTE>(c.kind), 0x88, 'n', 0};
        std::memcpy(g_aWordAnalysis, reading, 4);
        g_nWordAnalysisLength = 4;
        char text[16] = {};
        std::strcpy(text, c.text);
        DWORD number = c.number;
        const DWORD expected = c.lemma ? static_cast<DWORD>(MorphEntry(c.lemma)) : c.expected;
        std::memcpy(g_aWordAnalysis, reading, 4);
        g_nWordAnalysisLength = 4;
        EXPECT_EQ(GramitShortFormLemma(&number, text), expected);
        EXPECT_EQ(number, expected);
        EXPECT_STREQ(text, c.full);
        // The readings are as they were.
        ASSERT_EQ(g_nWordAnalysisLength, 4);
        EXPECT_EQ(std::memcmp(g_aWordAnalysis, reading, 4), 0);
    }
    // 'c': the morphology's reading of the full form, and 0xFA00.
    const BYTE conjunction[4] = {'c', 'c', 'n', 0};
    std::memcpy(g_aWordAnalysis, conjunction, 4);
    g_nWordAnalysisLength = 4;
    char text[16] = "parlarx";
    DWORD number = 3;
    EXPECT_EQ(GramitShortFormLemma(&number, text), 0xFA00u);
    EXPECT_EQ(g_aWordAnalysis[0], 'c');
    EXPECT_STREQ(text, "parlare");
    EXPECT_EQ(number, static_cast<DWORD>(MorphEntry("parlare")));
}
