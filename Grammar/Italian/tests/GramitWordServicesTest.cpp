// The engine's word services on a small container built here: suggestions,
// roman numerals and capitals, number words, string edits, addresses and
// agreement, articles, the conjugator, the lexicon's text codes and the
// word-form helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "GramitArticles.h"
#include "GramitConjugation.h"
#include "GramitLetters.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitNumberWords.h"
#include "GramitSyllables.h"
#include "GramitTestSupport.h"
#include "GramitTextCodes.h"
#include "GramitTextServices.h"
#include "GramitVerbCodes.h"
#include "GramitWordChecks.h"
#include "GramitWordForms.h"
#include "TestFolder.h"

namespace {

// The fixture lexicon (LESSICO.TXT syntax) and the verbs' irregular forms.
const char kWsvLessico[] =
    "casa noun f s pl=1\n"
    "bianco adj fs=7 mp=5 fp=6\n"
    "caff\xC3\xA8 noun m x pl=8\n"
    "perch\xC3\xA9 adv kind=q\n"
    "ab noun m s pl=0\n"
    "abc adj fs=1 mp=0 fp=0\n"
    "ragazzo noun m s pl=0 fem\n"
    "capostazione noun m s pl=8 or2=60\n"
    "cercare verb aux=a\n"
    "mangiare verb aux=a stemi\n"
    "finire verb aux=a isc\n"
    "andare verb aux=e\n"
    "parlare verb aux=a\n"
    "correre verb aux=t\n"
    "fare verb aux=a\n"
    "rifare verb aux=a derived=fare\n"
    "urgere verb aux=none defect=z\n"
    "aaxare verb aux=a derived=bbxare\n"
    "bbxare verb aux=a derived=aaxare\n"
    "sono link inf=essere mood=I tense=0 person=1\n";
// Each line gives a lemma, a mood letter, a tense, a zero-based person and the form. "andare I 0 0
// vado" is what GramitVerbForm("andare", out, 'I', 0, 1) returns, so the file's person 0 is the
// caller's person 1. The row for person 5, "vanno", is the sixth line of andare's present table.
const char kWsvForme[] =
    "andare I 0 0 vado\n"
    "andare I 0 1 vai\n"
    "andare I 0 2 va\n"
    "andare I 0 5 vanno\n"
    "fare I 0 0 faccio\n"
    "correre P 5 0 corso\n";
// LEX.020: the committed list's words and a group of T words whose scores
// against "torimo" are 169 (Torimi, Torima), 167 (Torino, Toriso), 163
// (Tosimo), 159 (Torini), 146 (Torrimo), 136 (Toimo), 135 (Tarimo).
const char kWsvLex020[] =
    "Roma\nMilano\nONU\nNATO\nDante\n"
    "Torini\nTorimi\nTosimo\nTorrimo\nTorino\nToriso\nTorima\nToimo\nTarimo\n";

}  // namespace

// The engine with a session open and the fixture container opened.
class GramitWordServices : public ::testing::Test {
protected:
    // The container is rebuilt for every test. The shipped sources are copied into "src" and the
    // fixture files replace those of the same name. CLexBuilder then compiles "src" into
    // Grammar.lex, and only after that are the session and the container opened. Tests that damage
    // loaded tables or set globals therefore do not reach the next test, provided TearDown runs.
    void SetUp() override
    {
        // Clears whatever an earlier test left in the engine before this one opens anything.
        GramitResetEngine();
        namespace fs = std::filesystem;
        m_t.MakeFolder("src");
        // copy_file with default options fails when the target exists, so this loop relies on
        // "src" holding no files yet.
        for (const auto& e : fs::directory_iterator(GRAMIT_TEST_SOURCES_DIR))
            fs::copy_file(e.path(), m_t.Linux("src/" + e.path().filename().string()));
        // Put runs after the copy, so the lexicon, forms, LEX.020 list and spell tables come from
        // this file rather than from the shipped sources.
        m_t.Put("src/LESSICO.TXT", kWsvLessico);
        m_t.Put("src/FORME.TXT", kWsvForme);
        m_t.Put("src/LEX020.TXT", kWsvLex020);
        std::string all;
        // i = 0 writes "*" and every later i appends ",*", giving 26 asterisks separated by 25
        // commas.
        for (int i = 0; i < 26; ++i) all += i ? ",*" : "*";
        m_t.Put("src/SPELLS.TXT", all + "\n");
        m_t.Put("src/SPELLSI.TXT", "*,a\n");
        CLexBuilder builder;
        // A failed build stops SetUp here with the builder's error text. The session is then never
        // opened, and TearDown's g_hContainer check skips the close.
        ASSERT_TRUE(builder.Build(m_t.Linux("src"), m_t.Linux("Grammar.lex"))) << builder.Error();
        // GramitOpenSession writes the session number into m_session, which GramitCloseLexicon
        // later takes; 0 is the success result.
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        // The engine is given the Win() form of the path, while the builder was handed Linux()
        // paths for the same folder.
        ASSERT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 0);
    }
    // Clears the three globals the tests switch on and closes the lexicon only when a container
    // handle is set. After resetting the engine it asks GramitAllReleased whether any block or
    // file is still held, so a leak fails the test that caused it.
    void TearDown() override
    {
        g_bSpellLookup = 0;
        g_bExactMatchOnly = 0;
        g_cPreferredAuxiliary = 0;
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }

    TestFolder m_t;
    WORD m_session = 0;
};

namespace {

// On success this returns the form. On failure it returns "0:" plus whatever is in out, so
// "0:untouched" shows that GramitVerbForm failed without writing, while a partial write would show
// after "0:".
std::string WsvConjugate(const char* lemma, int mood, int tense, int person)
{
    char out[64] = "untouched";
    return GramitVerbForm(lemma, out, mood, tense, person) ? std::string(out) : "0:" + std::string(out);
}

}  // namespace

TEST_F(GramitWordServices, SuggestionsFromTheWordList)
{
    // Per the cases, the result is 0 for a word listed as written. It is 1 when only letter case
    // differs, with the listed spelling as correction, and 2 with a '|'-separated list of similar
    // words. It is 3 when nothing applies: one letter, 19 letters, a digit, a byte outside a to z,
    // or a start with no letter group.
    const struct {
        const char* word;
        short result;
        const char* correction;
    } cases[] = {
        {"Roma", 0, "[]"},
        {"ROMA", 1, "[Roma]"},
        {"onu", 1, "[ONU]"},
        {"nAtO", 1, "[NATO]"},
        {"Rom\xE8", 3, "[]"},               // an accented letter is no letter here
        {"R", 3, "[]"},                     // one letter
        {"Rommmmmmmmmmmmmmmmm", 3, "[]"},   // 19 letters
        {"Roma2", 3, "[]"},                 // a digit
        {"torimo", 2, "[Torimi|Torima|Torino|Toriso|Tosimo|Torini]"},
        {"Dantr", 2, "[Dante]"},
        {"zzzz", 3, "[]"},                  // a letter without words
        {"Xyz", 3, "[]"},
        {".oma", 3, "[]"},                  // '.' heads no letter group
    };
    // For "torimo" the list follows the scores in the LEX.020 comment, highest first. Equal scores
    // keep their LEX020.TXT order, so Torimi precedes Torima and Torino precedes Toriso. Torini at
    // 159 is the last shown; Torrimo at 146, Toimo and Tarimo are left out.
    for (const auto& c : cases) {
        // Nine bytes copy "old text" with its terminator, so every call must rewrite
        // g_szCorrection. An expected "[]" proves the call emptied it.
        std::memcpy(g_szCorrection, "old text", 9);
        EXPECT_EQ(GramitSuggest(c.word), c.result) << c.word;
        EXPECT_STREQ(g_szCorrection, c.correction) << c.word;
    }
    // Exact matches only: no similar words.
    g_bExactMatchOnly = 1;
    // The flag switches off the scored suggestions, so "torimo" gets 3 and no list. The case-only
    // correction still works, as "roma" shows.
    EXPECT_EQ(GramitSuggest("torimo"), 3);
    EXPECT_STREQ(g_szCorrection, "[]");
    EXPECT_EQ(GramitSuggest("roma"), 1);
    EXPECT_STREQ(g_szCorrection, "[Roma]");
}

TEST_F(GramitWordServices, SuggestionsNeverWriteTheCallersWord)
{
    // A buffer of exactly its length + 1 bytes (ASan watches the next byte).
    for (const char* word : {"torimo", "Roma", "onu", "R", "zz"}) {
        // The word sits in a heap block of exactly strlen + 1 bytes, so any access past its
        // terminator lands outside the allocation.
        const size_t n = std::strlen(word) + 1;
        std::unique_ptr<char[]> buffer(new char[n]);
        std::memcpy(buffer.get(), word, n);
        (void)GramitSuggest(buffer.get());
        // The comparison includes the terminator, so changing the word in place, for instance
        // upper-casing "onu" to "ONU" as its correction reads, also fails.
        EXPECT_EQ(std::memcmp(buffer.get(), word, n), 0) << word;
    }
}

TEST_F(GramitWordServices, RomanNumeralsAndCapitals)
{
    const struct {
        const char* word;
        short roman;
    } numerals[] = {{"XIV", 1},  {"MCMXCIX", 1}, {"XL", 1},   {"I", 1},  {"MMXXVI", 1}, {"IIX", 0},
                    {"VX", 0},   {"IC", 0},      {"VV", 0},   {"IIII", 0}, {"DM", 0},   {"xiv", 0},
                    {"XIIV", 1}, {"LC", 0},      {"XXC", 0},  {"CD", 1},  {"CCD", 0},  {"", 1}};
    // Cases to note: the empty string returns 1 and lower-case "xiv" returns 0. "CD" is accepted
    // while "CCD" and "DM" are not.
    for (const auto& c : numerals) EXPECT_EQ(GramitIsRomanNumeral(c.word), c.roman) << c.word;
    const struct {
        const char* word;
        short capital;
    } capitals[] = {{" Roma", 1}, {"ONU", 2}, {"roma", 0}, {"\xC8ra", 0}, {"R", 1}, {"", 0}, {" ", 0}, {"  Roma", 0}};
    // 1 is one leading capital, allowing one leading space but not two (" Roma" against "  Roma"),
    // and the single letter "R" also gives 1. 2 is an all-capital word such as "ONU". A word
    // starting with byte 0xC8, an empty word or a lone space gives 0.
    for (const auto& c : capitals) EXPECT_EQ(GramitCapitalClass(c.word), c.capital) << '"' << c.word << '"';
}

TEST_F(GramitWordServices, NumberWordsMeasuresAndMonths)
{
    // A function pointer lets the three predicates share one table; name is only printed on
    // failure.
    const struct {
        short (*test)(const char*);
        const char* name;
        const char* word;
        short expected;
    } cases[] = {
        {GramitIsNumberWord, "number", "duemilatrecentoquarantacinque", 1},
        {GramitIsNumberWord, "number", "unmilione", 1},
        {GramitIsNumberWord, "number", "tremiliardiduecento", 1},
        {GramitIsNumberWord, "number", "centottantotto", 1},
        {GramitIsNumberWord, "number", "ventuno", 1},
        {GramitIsNumberWord, "number", "ventotto", 1},
        {GramitIsNumberWord, "number", "ventitre", 1},
        {GramitIsNumberWord, "number", "unocento", 0},
        {GramitIsNumberWord, "number", "ventiuno", 0},
        {GramitIsNumberWord, "number", "ventiotto", 0},
        {GramitIsNumberWord, "number", "mille", 1},
        {GramitIsNumberWord, "number", "duemila", 1},
        {GramitIsNumberWord, "number", "mila", 0},
        {GramitIsNumberWord, "number", "diciassette", 1},
        {GramitIsNumberWord, "number", "dieci", 1},
        {GramitIsNumberWord, "number", "casa", 0},
        {GramitIsNumberWord, "number", "", 0},
        {GramitIsNumberStem, "stem", "ventesimo", 1},
        {GramitIsNumberStem, "stem", "trentatreesimo", 1},
        {GramitIsNumberStem, "stem", "centesimo", 1},
        {GramitIsNumberStem, "stem", "ventenne", 1},
        {GramitIsNumberStem, "stem", "trentenni", 1},
        {GramitIsNumberStem, "stem", "ventixesimo", 0},
        {GramitIsNumberStem, "stem", "casesimo", 0},
        {GramitIsMeasureOrMonth, "measure", "chilometri", 1},
        {GramitIsMeasureOrMonth, "measure", "millilitro", 1},
        {GramitIsMeasureOrMonth, "measure", "grammo", 1},
        {GramitIsMeasureOrMonth, "measure", "kg", 1},
        {GramitIsMeasureOrMonth, "measure", "kg.", 1},
        {GramitIsMeasureOrMonth, "measure", "hg", 1},
        {GramitIsMeasureOrMonth, "measure", "dam", 1},
        {GramitIsMeasureOrMonth, "measure", "marzo", 1},
        {GramitIsMeasureOrMonth, "measure", "quintali", 1},
        {GramitIsMeasureOrMonth, "measure", "chilo", 0},
        {GramitIsMeasureOrMonth, "measure", "parametro", 0},
        {GramitIsMeasureOrMonth, "measure", "", 0},
    };
    // Compounds drop the vowel before "uno" and "otto" ("ventuno" passes, "ventiuno" fails) but
    // keep it before "tre". "mila" needs a multiplier in front of it. "kg." with its period is a
    // measure, but "chilo" is not.
    for (const auto& c : cases) EXPECT_EQ(c.test(c.word), c.expected) << c.name << " " << c.word;

    // Every number from 0 to 99 in words, each a number word but zero.
    const char* const some[][2] = {{"21", "ventuno"}, {"38", "trentotto"}, {"40", "quaranta"}, {"7", "sette"},
                                   {"15", "quindici"}, {"0", "zero"},     {"10", "dieci"},     {"99", "novantanove"},
                                   {"100", ""}};
    char out[32];
    for (const auto& c : some) {
        // The converter is checked only up to 99: "0" gives "zero" and "100" gives an empty
        // string, not a word.
        GramitNumberToWords(c[0], out);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
    for (int v = 1; v < 100; ++v) {
        // Every output from 1 to 99 must satisfy GramitIsNumberWord, so converter and recognizer
        // must keep one spelling. For example, 21 becomes "ventuno", which the recognizer accepts
        // while it rejects "ventiuno".
        GramitNumberToWords(std::to_string(v).c_str(), out);
        EXPECT_EQ(GramitIsNumberWord(out), 1) << v << " " << out;
    }
}

TEST_F(GramitWordServices, StringEditsAddressesAndAgreement)
{
    char out[64];
    // The result is built in out: index 1 removes the 'a' of "casa", giving "csa", while index 9,
    // past the end, copies the word unchanged.
    EXPECT_STREQ(GramitDeleteCharAt(out, "casa", 1), "csa");
    EXPECT_STREQ(GramitDeleteCharAt(out, "casa", 9), "casa");
    // From here out is both source and destination. Position 0 prepends and a position equal to
    // the length appends: "xcasa" has 5 letters, so 5 gives "xcasay". Position 9 on the 6-letter
    // word changes nothing.
    std::strcpy(out, "casa");
    EXPECT_STREQ(GramitInsertChar(out, out, 'x', 0), "xcasa");
    EXPECT_STREQ(GramitInsertChar(out, out, 'y', 5), "xcasay");
    EXPECT_STREQ(GramitInsertChar(out, out, 'z', 9), "xcasay");
    // Inserting "s" at 2 turns "caa" into "casa". An empty string changes nothing, and so does
    // position 5 on a 4-letter word.
    std::strcpy(out, "caa");
    EXPECT_STREQ(GramitInsertString(out, "s", 2), "casa");
    EXPECT_STREQ(GramitInsertString(out, "", 2), "casa");
    EXPECT_STREQ(GramitInsertString(out, "x", 5), "casa");
    // The first n letters are kept and the tail appended. n = 5 keeps "bianc", giving "bianchi",
    // and n = 4 gives "bianhi". The 3-letter "bia", shorter than n, is copied as it is.
    EXPECT_STREQ(GramitReplaceTail(out, "bianco", "hi", 5), "bianchi");
    EXPECT_STREQ(GramitReplaceTail(out, "bianco", "hi", 4), "bianhi");
    EXPECT_STREQ(GramitReplaceTail(out, "bia", "hi", 4), "bia");
    std::strcpy(out, "citt\xE0");
    // Each byte found in the first table becomes the byte at the same place in the second.
    // "citt\xE0" ends in the first table's first byte, so it becomes "citt{", with out as both
    // input and output.
    GramitTranslateChars(out, out, "\xE0\xE8\xE9\xEC\xF2\xF9", "{||}~\x7F");
    EXPECT_STREQ(out, "citt{");
    const struct {
        const char* s;
        const char* sub;
        WORD at;
    } finds[] = {{"casa", "casa", 0}, {"casa", "sa", 2}, {"casa", "", 65535}, {"", "a", 65535},
                 {"ca", "casa", 65535}, {"casa", "x", 65535}};
    // Positions are zero-based and 65535 means not found. An empty pattern, an empty text and a
    // pattern longer than the text all give 65535, so an empty pattern is never found at 0.
    for (const auto& f : finds) EXPECT_EQ(GramitFindString(f.s, f.sub), f.at) << f.s << " " << f.sub;
    // Lengths are explicit, so NUL is an ordinary byte and "\0c" is found at 2. An empty needle
    // gives 65535. A length of 2 keeps the 'c' at index 2 of "abc" out of range.
    EXPECT_EQ(GramitFindBytes("ab\0cd", 5, "\0c", 2), 2);
    EXPECT_EQ(GramitFindBytes("abc", 3, "", 0), 65535);
    EXPECT_EQ(GramitFindBytes("abc", 2, "c", 1), 65535);
    EXPECT_EQ(GramitFindCharIndex("casa", 's'), 2);
    EXPECT_EQ(GramitFindCharIndex("casa", 'x'), 65535);

    const struct {
        BYTE a, b;
        short agree;
    } pairs[] = {{0x88, 0x00, 1}, {0x88, 0x44, 0}, {0x80, 0x04, 1}, {0x48, 0x48, 1},
                 {0x48, 0x88, 0}, {0x84, 0x88, 0}, {0xC4, 0x44, 1}, {0x4C, 0x84, 0}};
    // Cases to note: 0x00 agrees with 0x88, and 0x80 agrees with 0x04 though they share no set
    // bit, yet 0x88 and 0x44 disagree. 0xC4 agrees with 0x44, but 0x4C does not agree with 0x84.
    for (const auto& p : pairs) EXPECT_EQ(GramitCodesAgree(p.a, p.b), p.agree) << std::hex << int{p.a} << " " << int{p.b};
    const struct {
        BYTE a, b, c;
        short agree;
    } triples[] = {{0x44, 0x40, 0x80, 0}, {0x84, 0x40, 0x40, 0}, {0x84, 0x80, 0x40, 1},
                   {0x44, 0x40, 0x40, 1}, {0x88, 0x80, 0x80, 0}};
    // Cases to note: 0x84 agrees with 0x80 and 0x40 but not with 0x40 and 0x40. 0x44 agrees with
    // 0x40 and 0x40 but not with 0x40 and 0x80.
    for (const auto& t : triples)
        EXPECT_EQ(GramitCodesAgreeTriple(t.a, t.b, t.c), t.agree) << std::hex << int{t.a} << " " << int{t.b} << " " << int{t.c};

    const struct {
        const char* word;
        short kind;
    } addresses[] = {{"mario.rossi@posta.it", 1}, {"mailto:mario@posta.it", 1}, {"http:mario@posta.it", 0},
                     {"mario@posta", 0},          {"www.posta.it", 2},          {"WWW.Posta.IT/a/b", 2},
                     {"posta.it", 0},             {"ftp.posta.it", 3},          {"http://a.b.c/x", 2},
                     {"gopher://a.b.c", 4},       {"gopher://www.b.c", 0},      {"news://a.b.c", 0},
                     {"www.posta", 0},            {"mailto:a.b.c", 0},          {"www.a.b.c", 0}};
    for (const auto& a : addresses) EXPECT_EQ(GramitAddressKind(a.word), a.kind) << a.word;
}

TEST_F(GramitWordServices, ArticlesAndArticulatedPrepositions)
{
    const struct {
        BYTE code;
        const char* next;
        const char* definite;
        const char* indefinite;
    } cases[] = {
        {0x88, "studente", "lo", "uno"},  {0x88, "sole", "il", "un"},      {0x88, "uomo", "l'", "un"},
        {0x88, "iodio", "lo", "uno"},     {0x88, "inverno", "l'", "un"},   {0x88, "pneumatico", "lo", "uno"},
        {0x88, "zio", "lo", "uno"},       {0x84, "amici", "gli", "degli"}, {0x84, "libri", "i", "dei"},
        {0x84, "zii", "gli", "degli"},    {0x48, "amica", "l'", "un'"},    {0x48, "casa", "la", "una"},
        {0x44, "case", "le", "delle"},    {0x00, "sole", "il", "un"},      {0xCC, "zio", "lo", "uno"},
        {0x80, "psicologo", "lo", "uno"}, {0x08, "Studente", "lo", "uno"}, {0x88, "", "il", "un"},
    };
    char out[32];
    // The next word picks the form: "studente", "zio", "pneumatico", "psicologo" and "iodio" take
    // "lo", while "uomo" and "inverno" take "l'". "Studente" is read like the lower-case word, and
    // an empty word falls back to "il" and "un". Plural indefinites come out as "degli", "dei",
    // "delle".
    for (const auto& c : cases) {
        // "old" is written first, so each expected article proves the call replaced the text.
        std::strcpy(out, "old");
        EXPECT_EQ(GramitDefiniteArticle(c.code, c.next, out), 1);
        EXPECT_STREQ(out, c.definite) << std::hex << int{c.code} << " " << c.next;
        EXPECT_EQ(GramitIndefiniteArticle(c.code, c.next, out), 1);
        EXPECT_STREQ(out, c.indefinite) << std::hex << int{c.code} << " " << c.next;
    }
    const char* const merged[][3] = {{"di", "il", "del"},   {"su", "gli", "sugli"},  {"in", "l'", "nell'"},
                                     {"di", "un", "di un"}, {"oltre", "la", "della"}, {"con", "le", "con le"},
                                     {"a", "lo", "allo"},   {"fra", "xx", "fra"},    {"da", "un'", "da un'"}};
    for (const auto& m : merged) {
        // Definite articles merge ("di" + "il" gives "del", "in" + "l'" gives "nell'"), while
        // indefinite ones stay apart ("di un"). "con" keeps its article separate, and "oltre" +
        // "la" yields "della". The unknown article "xx" leaves the preposition alone.
        EXPECT_EQ(GramitArticulatedPreposition(m[0], m[1], out), 1);
        EXPECT_STREQ(out, m[2]) << m[0] << " + " << m[1];
    }
    // Byte 0xE8 counts, but '|', which GramitEncodeAccents makes of it, does not.
    EXPECT_EQ(GramitIsArticleChar('\''), 1);
    EXPECT_EQ(GramitIsArticleChar(0xE8), 1);
    EXPECT_EQ(GramitIsArticleChar('|'), 0);
    EXPECT_EQ(GramitIsArticleChar(0), 0);
}

TEST_F(GramitWordServices, ConjugationOfTheFixtureVerbs)
{
    // Moods are letters, tenses numbers and persons 1 to 6. The verbs cover regular endings
    // (parlare), stems that change spelling (cercare, mangiare), "isc" forms (finire), FORME.TXT
    // irregulars (andare, fare, rifare) and the defective urgere.
    const struct {
        const char* lemma;
        int mood, tense, person;
        const char* form;
    } cases[] = {
        {"cercare", 'I', 6, 1, "cercher\xF2"},
        {"mangiare", 'I', 0, 2, "mangi"},
        {"mangiare", 'I', 6, 1, "manger\xF2"},
        {"mangiare", 'C', 0, 3, "mangi"},
        {"finire", 'I', 0, 3, "finisce"},
        {"finire", 'I', 0, 4, "finiamo"},
        {"finire", 'M', 0, 2, "finisci"},
        {"finire", 'C', 0, 1, "finisca"},
        {"finire", 'C', 0, 3, "finisca"},
        {"finire", 'C', 0, 4, "finiamo"},
        {"finire", 'C', 0, 6, "finiscano"},
        {"andare", 'I', 1, 4, "siamo andati"},
        {"andare", 'I', 1, 1, "sono andato"},
        {"andare", 'I', 0, 1, "vado"},
        {"andare", 'I', 0, 4, "andiamo"},
        {"andare", 'C', 5, 6, "fossero andati"},
        {"andare", 'F', 1, 1, "essere andato"},
        {"andare", 'G', 1, 3, "essendo andato"},
        {"parlare", 'C', 0, 1, "parli"},
        {"parlare", 'C', 0, 2, "parli"},
        {"parlare", 'C', 0, 3, "parli"},
        {"parlare", 'C', 4, 1, "parlassi"},
        {"parlare", 'M', 0, 2, "parla"},
        {"parlare", 'M', 0, 5, "parlate"},
        {"parlare", 'I', 150, 1, "parlo"},
        {"parlare", 'I', 7, 6, "avranno parlato"},
        {"parlare", 'N', 1, 2, "avresti parlato"},
        {"parlare", 'F', 0, 1, "parlare"},
        {"parlare", 'P', 0, 1, "parlante"},
        {"parlare", 'P', 1, 4, "parlato"},
        {"parlare", 'G', 0, 1, "parlando"},
        {"parlare", 'I', 2, 3, "parl\xF2"},
        {"parlare", 4, 0, 1, "parlare"},
        {"parlare", 'I', 9, 1, "(mancante)"},
        {"parlare", 'M', 0, 3, "(mancante)"},
        {"urgere", 'I', 2, 1, "(mancante)"},
        {"urgere", 'I', 1, 1, "(mancante)"},
        {"urgere", 'I', 0, 3, "urge"},
        {"rifare", 'I', 0, 1, "rifaccio"},
        {"rifare", 4, 0, 1, "fare"},
        {"casa", 'I', 0, 1, "0:untouched"},
        {"aaxare", 'I', 0, 1, "0:untouched"},
        {"", 'I', 0, 1, "0:untouched"},
    };
    // Tense 150 gives the same "parlo" as tense 0, while tense 9 gives "(mancante)". Mood 4
    // returns the infinitive, or for rifare the "fare" it derives from. aaxare and bbxare derive
    // from each other, yet the call returns 0 without touching out, like "casa" and the empty
    // lemma.
    for (const auto& c : cases)
        EXPECT_EQ(WsvConjugate(c.lemma, c.mood, c.tense, c.person), c.form)
            << c.lemma << " " << static_cast<char>(c.mood) << " " << c.tense << " " << c.person;

    // The auxiliary left for the templates.
    const struct {
        const char* lemma;
        BYTE preferred;
        const char* form;
        BYTE auxiliary;
    } auxiliaries[] = {
        {"andare", 0, "sono andato", 'e'},  {"parlare", 0, "ho parlato", 'a'},   {"correre", 0, "sono corso", 't'},
        {"correre", 'a', "ho corso", 'a'},  {"urgere", 0, "(mancante)", 'a'},    {"andare", 'a', "sono andato", 'e'},
        {"urgere", 0, "(mancante)", 'e'},
    };
    // g_cPreferredAuxiliary is set before each call and g_cAuxiliary read after it. correre
    // (aux=t) leaves 't' unless 'a' is preferred, and andare ignores the preference. For urgere
    // the expected value matches what the previous row left: 'a' after correre, 'e' after andare.
    // These rows must therefore keep this order.
    for (const auto& a : auxiliaries) {
        g_cPreferredAuxiliary = a.preferred;
        EXPECT_EQ(WsvConjugate(a.lemma, 'I', 1, 1), a.form) << a.lemma;
        EXPECT_EQ(g_cAuxiliary, a.auxiliary) << a.lemma << " " << a.preferred;
    }
}

TEST_F(GramitWordServices, ConjugationListsAndBadLemmas)
{
    // The session holds the lists; each conjugation loads and frees them.
    const int blocks = g_nLiveBlocks;
    // Lookups are zero-based: pronoun 2 is "egli", the third line of the tense tables, and 6 is
    // past the six pronouns, giving nullptr. Out-of-range ending indexes also give nullptr.
    EXPECT_STREQ(GramitPronoun(2), "egli");
    EXPECT_STREQ(GramitAuxiliaryForm(1, 0, 0, 2), "\xE8");
    EXPECT_STREQ(GramitAuxiliaryForm(0, 6, 1, 0), "avendo avuto");
    EXPECT_STREQ(GramitRegularEnding(1, 1, 0, 6), "a");
    EXPECT_EQ(GramitRegularEnding(0, 3, 0, 2), nullptr);
    EXPECT_EQ(GramitRegularEnding(3, 0, 0, 0), nullptr);
    EXPECT_EQ(GramitPronoun(6), nullptr);
    // Each pair maps both ways, e.g. code 1 to index 5 and back and code 7 to 8, while 0 and 9 map
    // to themselves. GramitMoodIndex also passes 9 through unchanged.
    for (const auto& [code, index] : std::vector<std::pair<int, int>>{{0, 0}, {1, 5}, {2, 2}, {3, 7}, {4, 1}, {5, 6}, {6, 3}, {7, 8}, {9, 9}}) {
        EXPECT_EQ(GramitTenseIndex(code), index) << code;
        EXPECT_EQ(GramitTenseCode(index), code) << index;
    }
    EXPECT_EQ(GramitMoodIndex('P'), 5);
    EXPECT_EQ(GramitMoodLetter(5), 'P');
    EXPECT_EQ(GramitMoodIndex(9), 9);
    char text[64] = "sono x";
    EXPECT_EQ(GramitTableForm(g_pVerbTable, g_pDerivedTable, text, 0, 0, 0), 0);

    // Long, odd and hostile lemmas.
    const std::string longest(200, 'a');
    // None of these lemmas is in the fixture lexicon: 203 letters, the bare ending "are", one
    // letter and two high bytes. Each must return 0 for every mood and tense, including -1, 11,
    // mood 0 and mood 200, and out must keep "untouched".
    for (const std::string& lemma : {longest, longest + "are", std::string("\xFF\xFE"), std::string("are"), std::string("a")}) {
        char out[64] = "untouched";
        for (int mood : std::initializer_list<int>{'I', 'C', 'N', 'M', 'F', 'P', 'G', 4, 0, 200})
            for (int tense = -1; tense < 12; ++tense)
                EXPECT_EQ(GramitVerbForm(lemma.c_str(), out, mood, tense, 3), 0) << lemma;
        EXPECT_STREQ(out, "untouched");
    }
    // Every mood, tense and person of a verb: a form, never a write past out.
    for (int mood : std::initializer_list<int>{'I', 'C', 'N', 'M', 'F', 'P', 'G', 0, 200})
        for (int tense : {-5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 30000})
            for (int person : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
                char out[64];
                EXPECT_EQ(GramitVerbForm("andare", out, mood, tense, person), 1);
                EXPECT_LT(std::strlen(out), 40u);
            }
    // Matching the earlier count shows that the lists loaded for each conjugation were freed after
    // success and failure alike.
    EXPECT_EQ(g_nLiveBlocks, blocks);
}

TEST_F(GramitWordServices, TextCodesAndWordsFromIds)
{
    const struct {
        const char* letters;  // each letter's code + 96
        const char* text;
    } unpacked[] = {{"casa", "casa"}, {"perch|", "perch|"}, {"", ""}, {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"}};
    // 24 letters fit the 15-byte buffer, so at most 5 bits per letter: 24 × 5 = 120 bits = 15
    // bytes. '|' is code 124 - 96 = 28, within that range. out is filled with 'x' so a missing
    // terminator fails the comparison.
    for (const auto& u : unpacked) {
        BYTE packed[15];
        GramitPackLetters(u.letters, packed);
        char out[32];
        std::memset(out, 'x', sizeof out);
        GramitUnpackLetters(packed, out, static_cast<short>(std::strlen(u.letters)));
        EXPECT_STREQ(out, u.text);
    }
    const struct {
        const char* word;
        short code;
        const char* result;
    } endings[] = {{"bianco", 5, "bianchi"}, {"bianca", 6, "bianche"}, {"casa", 2, "cas"},   {"casa", 0, "casi"},
                   {"casa", 1, "case"},      {"arancio", 3, "aranci"},  {"arancia", 4, "arance"}, {"casa", 7, "casa"},
                   {"caso", 7, "casa"},      {"casa", 9, "caso"},       {"uomo", 10, "uomoi"},  {"bue", 12, "buei"},
                   {"casa", 8, "casa"},      {"casa", 11, "casa"},      {"casa", -1, "casa"},   {"casa", 13, "casa"},
                   {"", 5, ""},              {"a", 3, ""}};
    for (const auto& e : endings) {
        char word[16];
        std::strcpy(word, e.word);
        // Code 5 turns "bianco" into "bianchi" and 6 turns "bianca" into "bianche". 2 drops the
        // last letter, 0 and 1 replace it with 'i' and 'e', 7 and 9 end the word in 'a' and 'o',
        // and 10 and 12 append 'i'. Codes 8, 11, -1 and 13 change nothing, and "a" with 3 becomes
        // empty.
        GramitSetEnding(word, e.code);
        EXPECT_STREQ(word, e.result) << e.word << " " << e.code;
    }
    const struct {
        BYTE bits;
        const char* stem;
        const char* infinitive;
    } infinitives[] = {{6, "parl", "parlare"}, {4, "cred", "credere"}, {2, "dorm", "dormire"}, {0, "po", "porre"}};
    for (const auto& i : infinitives) {
        // The entry is made by hand: byte 0 is 0x40, byte 1 holds the bits, byte 2 the stem
        // length, and the packed stem starts at byte 3. Bits 6, 4 and 2 give "parlare", "credere"
        // and "dormire", and 0 gives "porre" from "po".
        BYTE entry[32] = {0x40, i.bits, static_cast<BYTE>(std::strlen(i.stem))};
        GramitPackLetters(i.stem, entry + 3);
        char out[32];
        GramitInfinitive(entry, out);
        EXPECT_STREQ(out, i.infinitive);
    }

    // Every entry's text from its number (mode 0), and its tail (mode 1).
    const struct {
        const char* letters;
        const char* word;
        const char* tail;
    } words[] = {{"casa", "casa", ""},          {"bianco", "bianco", "co"},   {"caff|", "caff\xE8", "|"},
                 {"perch|", "perch\xE9", "h|"}, {"ab", "ab", ""},             {"abc", "abc", ""},
                 {"ragazzo", "ragazzo", "zzo"}, {"finire", "finire", "re"},   {"capostazione", "capo-stazione", "stazione"}};
    g_cWordLastChar = 0xE8;
    for (const auto& w : words) {
        // A packed '|' comes back as the byte in g_cWordLastChar, so it is set for each word: 0xE9
        // for "perch|", 0xE8 otherwise, which gives "caff\xE8". The assignment before the loop is
        // overwritten on the first pass.
        g_cWordLastChar = std::strcmp(w.letters, "perch|") == 0 ? 0xE9 : 0xE8;
        const LONG id = GramitLookupWord(w.letters);
        ASSERT_NE(id, kGramitNotFound) << w.letters;
        char out[32];
        std::memset(out, 'x', sizeof out);
        // Mode 0 returns the length written. "capostazione", whose entry carries or2=60, comes
        // back as "capo-stazione", 13 bytes with the hyphen. Mode 1 writes only a tail: "stazione"
        // here, empty for "casa", "ab" and "abc".
        EXPECT_EQ(GramitWordFromId(static_cast<WORD>(id), out, 0), static_cast<short>(std::strlen(w.word)));
        EXPECT_STREQ(out, w.word);
        std::memset(out, 'x', sizeof out);
        GramitWordFromId(static_cast<WORD>(id), out, 1);
        EXPECT_STREQ(out, w.tail);
    }

    // Provisional numbers: MINI.DIC records classed 's' and above.
    char sono[] = "sono", il[] = "il", e[] = "\xE8";
    const DWORD sonoRecord = static_cast<DWORD>(GramitLookupMiniWord(sono));
    const DWORD ilRecord = static_cast<DWORD>(GramitLookupMiniWord(il));
    const DWORD eRecord = static_cast<DWORD>(GramitLookupMiniWord(e));
    // Below 1000, 64000 + sonoRecord stays well under 65535. Only "sono", a link in LESSICO.TXT,
    // resolves to its main-lexicon number; "il", "\xE8" and the other numbers come back unchanged.
    ASSERT_LT(sonoRecord, 1000u);
    const struct {
        DWORD id, resolved;
    } ids[] = {{0, 0},
               {63999, 63999},
               {64000 + sonoRecord, static_cast<DWORD>(GramitLookupWord("sono"))},
               {64000 + ilRecord, 64000 + ilRecord},
               {64000 + eRecord, 64000 + eRecord},
               {65535, 65535},
               {65536, 65536},
               {10000000, 10000000}};
    for (const auto& i : ids) {
        DWORD id = i.id;
        GramitResolveDerivedId(&id);
        EXPECT_EQ(id, i.resolved) << i.id;
    }
}

TEST_F(GramitWordServices, CorruptPointerEntriesAreEmptyWords)
{
    const LONG bianco = GramitLookupWord("bianco");
    ASSERT_NE(bianco, kGramitNotFound);
    // The entry for id lies at byte 126 + 2 × id, and the writes below put its high byte first.
    BYTE* entry = g_pParole + 126 + 2 * bianco;
    // T[16] is read little-endian from bytes 32 and 33, so the first case points one past it,
    // split into high and low byte. Both cases must yield an empty word and 0. The damage stays in
    // this test, since SetUp builds and opens a new container each time.
    const WORD t16 = static_cast<WORD>(g_pParole[32] | g_pParole[33] << 8);
    const struct {
        const char* name;
        BYTE high, low;
    } cases[] = {
        {"above T[16]", static_cast<BYTE>((t16 + 1) >> 8), static_cast<BYTE>(t16 + 1)},
        {"the largest code", 0x7F, 0xFF},
    };
    for (const auto& c : cases) {
        entry[0] = c.high;
        entry[1] = c.low;
        char out[32];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(GramitWordFromId(static_cast<WORD>(bianco), out, 0), 0) << c.name;
        EXPECT_STREQ(out, "") << c.name;
    }
    // A class whose base lies past RESTI.DIC.
    entry[0] = static_cast<BYTE>((g_pParole[0] | g_pParole[1] << 8) >> 8);
    entry[1] = static_cast<BYTE>((g_pParole[0] | g_pParole[1] << 8) + 1);
    for (int k = 0; k < 16; ++k) std::memset(g_pParole + 54 + 4 * (1 + k), 0xFF, 4);
    char out[32];
    EXPECT_EQ(GramitWordFromId(static_cast<WORD>(bianco), out, 0), 0);
    // Numbers past the entry table.
    for (WORD id : {WORD{60000}, WORD{65535}}) {
        // Ids 60000 and 65535 lie past this small container's entry table and yield an empty word.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(GramitWordFromId(id, out, 0), 0) << id;
        EXPECT_STREQ(out, "");
    }
}

TEST_F(GramitWordServices, WordFormHelpers)
{
    // A token record of length 7 for "perche'".
    ASSERT_NE(g_pWords, nullptr);
    // The token record at index 100 holds 7, the length of "perche'". The elided spelling must
    // encode to the same bytes as the accented one.
    g_pWords[100] = 7;
    char elided[] = "perche'";
    GramitEncodeElision(elided, 100);
    char accented[] = "perch\xE9";
    GramitEncodeAccents(accented);
    EXPECT_STREQ(elided, accented);
    EXPECT_STREQ(accented, "perch|");
    const struct {
        const char* text;
        const char* encoded;
    } accents[] = {{"\xE8", "|"}, {"casa", "casa"}, {"", ""}, {"\xE0\xE8\xE9\xEC\xF2\xF9", "{||}~\x7F"}};
    for (const auto& a : accents) {
        char text[16];
        std::strcpy(text, a.text);
        GramitEncodeAccents(text);
        EXPECT_STREQ(text, a.encoded);
    }
    // A token length that does not fit the word changes nothing.
    g_pWords[100] = 40;
    char shorter[] = "po'";
    GramitEncodeElision(shorter, 100);
    EXPECT_STREQ(shorter, "po'");
    g_pWords[100] = 3;
    GramitEncodeElision(shorter, 100);
    EXPECT_STREQ(shorter, "p~");

    char foreign[] = "\xEE\xEF\xF4\xF6\xE4\xFC\xE8x";
    // Each call handles one position, so eight calls cover the string. The six leading bytes
    // become "iiooau", while 0xE8 and 'x' stay.
    for (short i = 0; i < 8; ++i) GramitPlainForeignVowel(foreign, i);
    EXPECT_STREQ(foreign, "iiooau\xE8x");
    const struct {
        const char* text;
        short foreign;
    } foreigns[] = {{"citt\xE0", 0}, {"Espa\xF1" "a", 1}, {"gar\xE7on", 1}, {"", 0}, {"na\xEFve", 0}, {"\xFF", 1}};
    for (const auto& f : foreigns) EXPECT_EQ(GramitHasForeignChar(f.text), f.foreign) << f.text;

    // SPELLSI: 'a' takes every second letter, 'b' only 'a'; SPELLS: all.
    for (char x = 'a'; x <= 'z'; ++x) {
        const std::string a = std::string("a") + x + "a", b = std::string("b") + x + "a";
        EXPECT_EQ(GramitPlausibleStart(a.c_str()), 1) << a;
        EXPECT_EQ(GramitPlausibleStart(b.c_str()), x == 'a' ? 1 : 0) << b;
    }
    // The other starts all fail: '{' or 0x7F in third place, only two letters, an empty word, or a
    // capital.
    for (const char* odd : {"a{b", "ab", "", "A", "ab\x7F"}) EXPECT_EQ(GramitPlausibleStart(odd), 0) << odd;

    const struct {
        const char* word;
        WORD known;
    } prefixes[] = {{"ex-ministro", 1}, {"riforma", 1}, {"rixyz", 1}, {"rixy", 0}, {"rix", 0},
                    {"casa", 0},        {"neonato", 1}, {"neo", 0},   {"", 0},     {"ex", 0}};
    // "ri" counts before "forma" and "xyz" but not before "xy" or "x", and "neo" or "ex" alone
    // fail. Per these cases, a prefix needs at least three letters after it; "ex-ministro" passes
    // with its hyphen.
    for (const auto& p : prefixes) EXPECT_EQ(GramitHasKnownPrefix(p.word), p.known) << p.word;

    // Only these exact words may repeat: case matters ("Via"), another form ("vie") is an error,
    // and so is the empty word.
    for (const char* allowed : {"via", "aut", "tran", "sotto", "piano"}) EXPECT_EQ(GramitRepeatIsError(allowed), 0) << allowed;
    for (const char* error : {"casa", "Via", "vie", ""}) EXPECT_EQ(GramitRepeatIsError(error), 1) << error;

    const struct {
        const char* word;
        BYTE length;
        short reject;
    } determiners[] = {{"tanto", 5, 0}, {"dento", 5, 1}, {"quanto", 6, 0}, {"qualche", 7, 0}, {"quale", 5, 1},
                       {"molto", 5, 1}, {"nt", 2, 1},    {"tanto", 40, 1}};
    for (const auto& d : determiners) {
        // The token length must match the word: "tanto" with 5 is kept, with 40 rejected. "quale",
        // "molto", "dento" and "nt" are rejected even with their right lengths.
        g_pWords[100] = d.length;
        EXPECT_EQ(GramitRejectDeterminerReading(d.word, 100), d.reject) << d.word;
    }
}

TEST_F(GramitWordServices, LongWordsToEveryService)
{
    const std::string word(200, 'a');
    // Both strings are 200 bytes. The mixed one is 100 + 7 + 93, the seven being 0xE8, 0xFF and
    // the marks ' - . @ :.
    const std::string mixed = std::string(100, 'z') + "\xE8\xFF'-.@:" + std::string(93, 'q');
    for (const std::string& w : {word, mixed}) {
        // Each service gets a writable copy, since GramitEncodeElision and GramitEncodeAccents
        // rewrite the text in place.
        std::vector<char> buffer(w.begin(), w.end());
        buffer.push_back(0);
        char* text = buffer.data();
        EXPECT_EQ(GramitSuggest(text), 3);
        (void)GramitIsRomanNumeral(text);
        (void)GramitCapitalClass(text);
        EXPECT_EQ(GramitIsNumberWord(text), 0);
        EXPECT_EQ(GramitIsNumberStem(text), 0);
        (void)GramitIsMeasureOrMonth(text);
        char out[64];
        GramitNumberToWords(text, out);
        (void)GramitAddressKind(text);
        (void)GramitFindString(text, "zq");
        (void)GramitFindCharIndex(text, '@');
        char article[32];
        (void)GramitDefiniteArticle(0x88, text, article);
        (void)GramitIndefiniteArticle(0x48, text, article);
        (void)GramitArticulatedPreposition(text, text, article);
        // With the long text as both preposition and article, the merged result is "di".
        EXPECT_STREQ(article, "di");
        (void)GramitHasForeignChar(text);
        (void)GramitPlausibleStart(text);
        (void)GramitHasKnownPrefix(text);
        (void)GramitRepeatIsError(text);
        // 200 matches the word's length, so the helpers taking index 0 see a token record that
        // fits the text.
        g_pWords[0] = 200;
        (void)GramitRejectDeterminerReading(text, 0);
        GramitEncodeElision(text, 0);
        GramitEncodeAccents(text);
        EXPECT_EQ(GramitVerbForm(text, out, 'I', 0, 1), 0);
        DWORD id = 64000;
        GramitResolveDerivedId(&id);
    }
}

TEST_F(GramitWordServices, WholeTensesOfTheLastVerb)
{
    char form[64];
    // GramitTenseTable reads the verb left by the last GramitVerbForm call through g_pVerbTable
    // and g_pDerivedTable, so parlare is conjugated first.
    ASSERT_EQ(GramitVerbForm("parlare", form, 'I', 0, 1), 1);
    const struct {
        int mood, tense, reflexive, defect;
        const char* lines;
    } cases[] = {
        {'I', 0, 0, 0, "io parlo\ntu parli\negli parla\nnoi parliamo\nvoi parlate\nessi parlano\n"},
        {'C', 0, 1, 0, "che io mi parli\nche tu ti parli\nche egli si parli\nche noi ci parliamo\nche voi vi parliate\nche essi si parlino\n"},
        {'I', 1, 0, 0, "io ho parlato\ntu hai parlato\negli ha parlato\nnoi abbiamo parlato\nvoi avete parlato\nessi hanno parlato\n"},
        {'M', 0, 0, 0, "parla\nparlate\n"},
        {'M', 0, 0, 'i', "(mancante)\n(mancante)\n"},
        {'F', 0, 1, 0, "parlarsi\n"},
        {'G', 0, 1, 0, "parlandosi\n"},
        {'P', 1, 0, 0, "parlato\n"},
        {'I', 2, 0, 'z', "(mancante)\n(mancante)\n(mancante)\n(mancante)\n(mancante)\n(mancante)\n"},
    };
    for (const auto& c : cases) {
        char out[600];
        // Lines end in newlines. The reflexive flag adds the pronouns ("che io mi parli",
        // "parlarsi", "parlandosi"). Defects 'i' and 'z' turn the imperative and tense 2 into
        // "(mancante)". The imperative has two lines and the non-finite moods one.
        GramitTenseTable(g_pVerbTable, g_pDerivedTable, out, 0, c.mood, c.tense, c.reflexive, c.defect);
        EXPECT_STREQ(out, c.lines) << static_cast<char>(c.mood) << " " << c.tense << " " << c.reflexive;
    }
    // The last verb's own table: andare's present.
    ASSERT_EQ(GramitVerbForm("andare", form, 'I', 0, 1), 1);
    char out[600];
    GramitTenseTable(g_pVerbTable, g_pDerivedTable, out, 0, 'I', 0, 0, 0);
    EXPECT_STREQ(out, "io vado\ntu vai\negli va\nnoi andiamo\nvoi andate\nessi vanno\n");
}

TEST_F(GramitWordServices, VerbFormCodes)
{
    const struct {
        const char* tag;  // an ending record from its flag digit
        WORD before, after;
    } tags[] = {{"11ip3x1", 0, 0x8A}, {"11if1x4", 0, 0xEE}, {"11im2x1", 0, 0x7C}, {"11cr7x1", 0, 0xF2},
                {"11ge8x1", 0, 0x40}, {"11zz3x1", 0x30, 0x3A}, {"11ci6x2", 0, 0x54}};
    for (const auto& t : tags) {
        // "11zz3x1" starts from 0x30 and ends at 0x3A, keeping the preset bits and gaining the
        // 0x0A that "11ip3x1" adds, alongside 0x80, from zero.
        g_nVerbFormCode = t.before;
        GramitSetVerbFormCode(t.tag);
        EXPECT_EQ(g_nVerbFormCode, t.after) << t.tag;
    }
    const struct {
        BYTE code;
        BYTE decoded[3];
    } codes[] = {{0x8A, {'I', '3', 0}}, {0xEE, {'I', '1', 6}}, {0x30, {'P', '8', 0}}, {0x5C, {'C', '2', 4}},
                 {0xF2, {'N', '7', 0}}, {0x00, {0x00, '8', 0xEE}}, {0x9A, {0x9A, '3', 0xEE}},
                 {0xB2, {0xB2, '7', 0xEE}}, {0xD6, {0xD6, '5', 0xEE}}, {0x10, {'F', '8', 0}}, {0x20, {'P', '8', 1}}};
    for (const auto& c : codes) {
        // Bytes 1 and 2 start as 0xEE so untouched bytes show. For 0x00, 0x9A, 0xB2 and 0xD6 the
        // first byte stays, byte 1 becomes a digit and byte 2 keeps 0xEE.
        BYTE bytes[3] = {c.code, 0xEE, 0xEE};
        GramitDecodeVerbFormCode(bytes);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), std::string(reinterpret_cast<const char*>(c.decoded), 3))
            << std::hex << int{c.code};
    }
    const struct {
        const char* text;
        unsigned plain;
    } words[] = {{"", 1}, {"casa", 1}, {"perch|", 1}, {"citt\xE0", 0}, {"Casa", 0}, {"a b", 0}, {"a\x7F", 1}, {"\x80", 0}};
    // '|', byte 0x7F and the empty string count as plain lower-case. 0xE0, a capital, a space and
    // 0x80 do not.
    for (const auto& w : words) EXPECT_EQ(GramitIsPlainLower(w.text), w.plain) << w.text;
}

TEST_F(GramitWordServices, SyllablesAndHyphenation)
{
    const struct {
        const char* word;
        const char* divided;
        short count;
    } cases[] = {{"pasta", "pa-sta", 2},      {"terra", "ter-ra", 2},     {"campo", "cam-po", 2},
                 {"atleta", "at-le-ta", 3},   {"aereo", "a-e-re-o", 4},   {"piano", "pia-no", 2},
                 {"str", "str", 1},           {"sport", "sport", 1},      {"cassa", "cas-sa", 2},
                 {"ca-ssa", "cas-sa", 2},     {"", "", 0},                {"---", "", 0},
                 {"capostazione", "ca-po-sta-zio-ne", 5}, {"caff\xE8", "caf-f\xE8", 2}, {"casa", "ca-sa", 2}};
    for (const auto& c : cases) {
        // Two bytes per letter plus two leave room for a hyphen after each letter and the
        // terminator.
        char out[2 * kGramitMaxDividedWord + 2];
        // Hyphens already present are ignored, so "ca-ssa" is divided afresh as "cas-sa". A word
        // of hyphens only gives an empty result and 0.
        EXPECT_EQ(GramitDivideSyllables(c.word, out), c.count) << c.word;
        EXPECT_STREQ(out, c.divided) << c.word;
    }
    const struct {
        const char* word;
        short accepted;
        const char* correction;
    } checks[] = {{"cas-sa", 1, nullptr},  {"cassa", 1, nullptr},   {"ca-ssa", 0, "[cas-sa]"},
                  {"at-le-ta", 1, nullptr}, {"at-let-a", 0, "[at-leta|atle-ta|]"}, {"atl-eta", 0, "[at-leta|atle-ta]"},
                  {"a-tleta", 0, "[at-leta]"}, {"atlet-a", 0, "[atle-ta]"}};
    for (const auto& c : checks) {
        // g_szCorrection starts as "[]". Rejected words must list the allowed divisions as
        // bracketed alternatives separated by '|', and "at-let-a" ends with an empty one.
        std::strcpy(g_szCorrection, "[]");
        EXPECT_EQ(GramitCheckHyphenation(c.word), c.accepted) << c.word;
        if (c.correction) {
            EXPECT_STREQ(g_szCorrection, c.correction) << c.word;
        }
    }
    // Long and odd words: bounded, no write past out.
    char out[2 * kGramitMaxDividedWord + 2];
    const std::string longest(kGramitMaxDividedWord, 'a'), longer(200, 'a');
    // Exactly kGramitMaxDividedWord letters are still divided, each 'a' a syllable, while 200
    // letters give 0. The hyphen check accepts the over-long word.
    EXPECT_EQ(GramitDivideSyllables(longest.c_str(), out), kGramitMaxDividedWord);
    EXPECT_EQ(GramitDivideSyllables(longer.c_str(), out), 0);
    EXPECT_EQ(GramitCheckHyphenation((longer + "-a").c_str()), 1);
    EXPECT_EQ(GramitDivideSyllables("\xFF\xFE'x--y", out), 1);
}

TEST_F(GramitWordServices, CliticChecksAndInflections)
{
    // A verb reading whose byte 3 asks for the clitic tests.
    const BYTE reading[8] = {0x20, 0x40, 0x00, 0x40};
    g_bAcceptAll = 0;
    g_bCliticFlag = 0;
    // With this reading and selector 4, all four verbs pass for every word, the nonsense "x" and
    // the empty word included, and for every mark.
    for (const char* verb : {"stare", "andare", "venire", "essere"})
        for (const char* word : {"starlo", "andarsene", "x", ""}) {
            std::strcpy(g_szVerbText, verb);
            std::strcpy(g_szCliticText, word);
            for (BYTE mark : {0, 2, 4, 6}) {
                g_nSuffixMark = mark;
                EXPECT_EQ(GramitVerbTakesClitic(0, reading, 4), 1) << verb << " " << word << " " << int{mark};
            }
        }
    const struct {
        const char* verb;
        const char* word;
        BYTE mark;
        WORD selector;
        BYTE byte3;
        int accepted;
    } cases[] = {
        {"parlare", "parlarmelo", 4, 4, 0x40, 1}, {"parlare", "parlarmelo", 4, 3, 0x40, 0},
        {"parlare", "parlargliene", 6, 4, 0x40, 0}, {"parlare", "parlargli", 3, 4, 0x40, 1},
        {"parlare", "parlarlo", 2, 4, 0x41, 0},  {"parlare", "parlarlo", 2, 4, 0x00, 1},
        {"parlare", "parlarti", 2, 4, 0x40, 1},  {"parlare", "parlarle", 2, 4, 0x48, 0},
        {"parlare", "parlarlo", 2, 4, 0x70, 0},  {"parlare", "parlarsi", 2, 4, 0x70, 0},
    };
    for (const auto& c : cases) {
        BYTE r[8] = {0x20, 0x40, 0x00, c.byte3};
        std::strcpy(g_szVerbText, c.verb);
        std::strcpy(g_szCliticText, c.word);
        g_nSuffixMark = c.mark;
        // "parlarmelo" passes with selector 4 but not 3. "parlarlo" passes with byte 3 at 0x00 but
        // not at 0x41 or 0x70, and "parlarle" fails with 0x48.
        EXPECT_EQ(GramitVerbTakesClitic(0, r, c.selector), c.accepted) << c.word << " " << std::hex << int{c.byte3};
    }
    // Bit 0 of byte 0 accepts the rest.
    const BYTE marked[4] = {0x21, 0x40, 0x00, 0x41};
    g_nSuffixMark = 2;
    EXPECT_EQ(GramitVerbTakesClitic(0, marked, 4), 1);
    // -visi: every reading by bit 0 of byte 3.
    g_bAcceptAll = 1;
    // With g_bAcceptAll set, bit 0 of byte 3 decides in the reverse sense: 0x41 passes and 0x40
    // fails. The ending check below returns 0 for input that gives 1 once the flag is cleared.
    const BYTE odd[4] = {0x20, 0x40, 0x00, 0x41}, even[4] = {0x20, 0x40, 0x00, 0x40};
    EXPECT_EQ(GramitVerbTakesClitic(0, odd, 4), 1);
    EXPECT_EQ(GramitVerbTakesClitic(0, even, 4), 0);
    EXPECT_EQ(GramitCheckCliticEnding("abcxyz", "ate"), 0);
    g_bAcceptAll = 0;
    // Mode 1 looks the verb up: andare's reading asks nothing more.
    g_nSuffixMark = 2;
    std::strcpy(g_szCliticText, "andarci");
    // Mode 1 takes a lemma instead of a reading: the verb is looked up and copied into
    // g_szVerbText, and "casa", not a verb, gives 0.
    EXPECT_EQ(GramitVerbTakesClitic(1, "andare", 4), 1);
    EXPECT_STREQ(g_szVerbText, "andare");
    EXPECT_EQ(GramitVerbTakesClitic(1, "casa", 4), 0);

    const struct {
        const char* word;
        const char* ending;
        BYTE mark;
        WORD result, flag;
    } endings[] = {
        {"abcxyz", "ate", 2, 1, 0},    {"abctyz", "ate", 2, 0, 0},   {"abcdefgh", "abiamo", 2, 1, 0},
        {"abcdefzh", "abiamo", 2, 0, 0}, {"abcsi", "la", 2, 1, 1},   {"bbcsi", "la", 2, 0, 0},
        {"absia", "la", 2, 2, 0},      {"abvxx", "la", 2, 0, 0},     {"absix", "le", 2, 2, 0},
        {"asixx", "no", 2, 2, 0},      {"abcdef", "xo", 2, 0, 0},    {"ab", "abc", 2, 0, 0},
    };
    for (const auto& e : endings) {
        g_nSuffixMark = e.mark;
        // The flag is preset to 7 so every row shows the call writing it: only "abcsi" with "la"
        // leaves 1. Results run from 0 to 2; "absia" and "asixx" give 2.
        g_bCliticFlag = 7;
        EXPECT_EQ(GramitCheckCliticEnding(e.word, e.ending), e.result) << e.word << " " << e.ending;
        EXPECT_EQ(g_bCliticFlag, e.flag) << e.word << " " << e.ending;
    }

    // Inflections by the codes of the analysis's first reading.
    const struct {
        std::vector<BYTE> analysis;
        const char* base;
        const char* text;
        short matches;
        BYTE hint;
        WORD length;
    } inflections[] = {
        {{0x80, 7, 0, 1}, "rosso", "rossa", 1, 2, 4},
        {{0x80, 7, 0, 1}, "rosso", "rossi", 1, 1, 4},
        {{0x80, 7, 0, 1}, "rosso", "rosse", 1, 3, 4},
        {{0x80, 7, 0, 1}, "rosso", "rossu", 0, 9, 4},
        {{0x80, 0x17, 0, 1}, "rosso", "rossa", 0, 9, 4},
        {{0x80, 7, 0, 1, 0x60}, "lento", "lenta", 1, 2, 4},
        {{0x80, 7, 0, 1, 0xC0, 0, 0, 0}, "rosso", "rossi", 1, 1, 8},
        {{0x80, 7, 0, 1, 0xC0, 5, 0, 0}, "rosso", "rossi", 1, 1, 4},
        {{0xC0, 1, 0, 0}, "casa", "case", 1, 10, 4},
        {{0xC0, 0, 0, 0, 0xC0, 0, 0, 0}, "cane", "cani", 1, 10, 4},
        {{0xC0, 0, 0, 0, 0xC0, 0, 0, 0}, "cano", "cani", 1, 10, 8},
        {{0xC0, 0, 0, 0}, "cane", "cane", 0, 9, 4},
        {{0x20, 0x40, 0, 0}, "parlare", "parlare", 0, 9, 4},
    };
    for (const auto& i : inflections) {
        // Each row's bytes replace the start of g_aWordAnalysis. g_nReadingHint is preset to 9,
        // which stays when nothing matches.
        std::memcpy(g_aWordAnalysis, i.analysis.data(), i.analysis.size());
        g_nWordAnalysisLength = static_cast<WORD>(i.analysis.size());
        g_nReadingHint = 9;
        // "rossa", "rossi" and "rosse" give hints 2, 1 and 3, and the 0xC0 readings give 10. The
        // length drops from 8 to 4 when a second reading's byte 1 is 5, or when both "cane"
        // readings match, but stays 8 for "cano". Byte 1 at 0x17 stops any match.
        EXPECT_EQ(GramitMatchInflection(i.base, i.text), i.matches) << i.base << " " << i.text;
        EXPECT_EQ(g_nReadingHint, i.hint) << i.base << " " << i.text;
        EXPECT_EQ(g_nWordAnalysisLength, i.length) << i.base << " " << i.text;
    }
    EXPECT_EQ(GramitMatchInflection(std::string(200, 'a').c_str(), "a"), 0);
}

TEST_F(GramitWordServices, ImperativesTakingClitics)
{
    // Links to parlare ("parl" packed): byte 0 the person field, byte 1 the
    // mood and tense bits with the ending "are".
    const auto link = [](BYTE person, BYTE mood) {
        // 18 bytes hold the packer's 15 after byte 3, then the vector is trimmed to 6: three
        // header bytes plus "parl" packed into 3. Byte 2 is the stem length 4, and the 6 is the
        // bit value that gave "-are" in the infinitive cases.
        std::vector<BYTE> r(18, 0);  // room for the packer's 15 bytes
        r[0] = static_cast<BYTE>(0x40 | person);
        r[1] = static_cast<BYTE>(mood | 0x18 | 6);
        r[2] = 4;
        GramitPackLetters("parl", r.data() + 3);
        r.resize(6);
        return r;
    };
    const struct {
        std::vector<std::vector<BYTE>> readings;
        char clitic;
        BYTE mark;
        const char* text;
        WORD accepted, position;
    } cases[] = {
        {{link(0x14, 0xE0)}, 'l', 2, "parla", 1, 0},            // egli parla, read as the imperative parla
        {{link(0x14, 0xE0)}, 'l', 2, "parli", 0, 0},
        {{link(0x14, 0xE0)}, 's', 2, "parla", 1, 0},            // si: accepted at once
        {{link(0x14, 0xE0)}, 's', 3, "parla", 0, 0},
        {{link(0x18, 0x40)}, 'l', 2, "x", 1, 0},                // an imperative link
        {{link(0x18, 0x40)}, 'v', 2, "x", 0, 0},
        {{link(0x10, 0xE0)}, 'c', 2, "x", 1, 0},                // noi: ci, gli, lo, ne
        {{link(0x10, 0xE0)}, 'm', 2, "x", 0, 0},
        {{link(0x0C, 0xE0)}, 'l', 2, "parlate", 1, 0},          // voi parlate
        {{link(0x0C, 0xE0)}, 't', 2, "parlate", 0, 0},
        {{link(0x1C, 0xE0)}, 'l', 2, "parlo", 0, 0},            // io: none
        {{link(0x18, 0x60)}, 's', 2, "x", 1, 0},                // a gerund
        {{link(0x18, 0xA0)}, 'l', 2, "x", 0, 0},                // a conditional
        {{link(0x14, 0xC0), link(0x14, 0xE0)}, 'l', 2, "parla", 1, 6},  // a subjunctive link stepped over
    };
    // Readings are joined end to end. position stays 0 with one reading and becomes 6, the start
    // of the second, when the 6-byte subjunctive link is stepped over. With 's', mark 2 accepts
    // and mark 3 does not.
    for (const auto& c : cases) {
        std::vector<BYTE> all;
        for (const auto& r : c.readings) all.insert(all.end(), r.begin(), r.end());
        std::memcpy(g_aWordAnalysis, all.data(), all.size());
        g_nWordAnalysisLength = static_cast<WORD>(all.size());
        g_nSuffixMark = c.mark;
        WORD position = 0;
        EXPECT_EQ(GramitImperativeTakesClitic(g_aWordAnalysis, c.clitic, &position, c.text), c.accepted)
            << c.text << " " << c.clitic << " " << std::hex << int{c.readings[0][0]} << " " << int{c.readings[0][1]};
        EXPECT_EQ(position, c.position) << c.text;
    }
    // A position past the analysis reads nothing.
    WORD position = 200;
    g_nWordAnalysisLength = 6;
    EXPECT_EQ(GramitImperativeTakesClitic(g_aWordAnalysis, 'l', &position, "parla"), 0);
}
