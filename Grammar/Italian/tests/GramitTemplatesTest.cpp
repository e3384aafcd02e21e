// The correction templates on words of the test lexicon: conditions, case
// classes, brace references, the escapes, alternatives stored once, and
// references to entries that do not exist.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GramitAgreement.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"

namespace {

// One template case: items are the sentence's words, first and last the reported item range,
// expected the stored alternatives joined by '|', and setup optional work run just before
// reporting.
struct GtmCase {
    const char* name;
    std::vector<GsItem> items;
    short first, last;
    const char* templates;
    std::string expected;
    std::function<void()> setup = nullptr;
};

// A word item at a character position; without attr it gets the noun record GsNoun(0x88).
GsItem GtmWord(const std::string& text, WORD position, const std::string& attr = GsNoun(0x88))
{
    return {text, position, attr};
}

// A blank between words, as a sign item whose last field is false.
GsItem GtmBlank(WORD position) { return {" ", position, GsSign(), false}; }

}  // namespace

class GramitTemplates : public GsSentenceTest {
protected:
    // The alternatives stored for a phase-5 report over first to last.
    std::string Expand(const GtmCase& c, int* spans = nullptr)
    {
        GsScript script;
        script.items = c.items;
        // The setup runs inside the report callback, right before GsReportItems, so the globals it
        // sets (g_bKeepCase, g_nFirstMatch, the window) hold while the templates expand.
        script.report = [&c] {
            if (c.setup) c.setup();
            // Reports over items first to last with the case's templates; the other arguments are
            // the same for every case.
            GsReportItems(5, 26, c.first, c.last, c.templates, 999, 2900);
        };
        // A case that yields no single error returns a text that no expected value holds, so the
        // failure names the case.
        if (Analyse("Testo.", script) != 1) return "(no error)";
        const GsBlock block(m_sentence);
        // spans is optional; only the check of alternatives stored once reads it.
        if (spans) *spans = block.SpanCount(0);
        return block.Alternatives(0);
    }
};

TEST_F(GramitTemplates, ConditionsCaseAndBraces)
{
    // A capitalised word (class 1) capitalises each alternative's first letter, an all-caps word
    // (class 2) uppercases all of it, and a lowercase word (class 0) keeps the text; an accented
    // letter in upper case becomes the plain letter plus an apostrophe. <IL> is compared with the
    // word ignoring case and must match its length too.
    const GtmCase cases[] = {
        {"condition met ignoring case", {GtmWord("Il", 0)}, 0, 0, "[<IL>Lo|gli]", "Lo|Gli"},
        {"condition not met", {GtmWord("Un", 0)}, 0, 0, "[<IL>Lo|gli]", "Gli"},
        {"condition of another length", {GtmWord("Il", 0)}, 0, 0, "[<ILL>Lo|gli]", "Gli"},
        {"class 1", {GtmWord("Sono", 0)}, 0, 0, "[sto|via Roma]", "Sto|Via Roma"},
        {"class 1: an accented first letter", {GtmWord("Sono", 0)}, 0, 0, "[\xE8]", "E'"},
        {"class 1 after a blank", {GtmWord("Sono", 0)}, 0, 0, "[ essere]", " Essere"},
        {"class 2", {GtmWord("SONO", 0)}, 0, 0, "[\xE8 vero|perch\xE9]", "E' VERO|PERCHE'"},
        {"class 0 keeps the text", {GtmWord("sono", 0)}, 0, 0, "[\xE8 Vero]", "\xE8 Vero"},
        {"keep case", {GtmWord("SONO", 0)}, 0, 0, "[\xE8]", "\xE8", [] { g_bKeepCase = 1; }},
        {"no case adjustment spares the first", {GtmWord("Sono", 0)}, 0, 0, "[\xE8|\xE8 vero]", "\xE8|E' vero",
         [] { g_bNoCaseAdjust = 1; }},
        {"{1} and {}", {GtmWord("Il", 0), GtmWord("il", 3), GtmWord("gatto", 6)}, 2, 2, "[{} {1}]", "il gatto"},
        {"{&} and {\xA3}", {GtmWord("il", 0), GtmWord("cane", 3)}, 0, 0, "[{&}-{\xA3}|{\xC6}]", "cane-il|il",
         [] { g_nFirstMatch = 1; g_nReportCursor = 0; }},
        {"a brace naming entry 2000", {GtmWord("il", 0)}, 0, 0, "[a{2001}b]", "ab"},
        {"a brace naming entry -1", {GtmWord("il", 0)}, 0, 0, "[a{}b]", "ab"},
        {"'#'", {GtmWord("\xE8 vero", 0)}, 0, 0, "[#]", "E' vero"},
        {"0xB0", {GtmWord("CASA", 0)}, 0, 0, "[\xB0|x]", "casa|X"},
        {"equal alternatives stored once", {GtmWord("casa", 0)}, 0, 0, "[casa|casa|{1}]", "casa"},
    };
    for (const GtmCase& c : cases) EXPECT_EQ(Expand(c), c.expected) << c.name;
    int spans = 0;
    // Row 16 is '[casa|casa|{1}]', where {1} is item 1's text casa: three equal alternatives are
    // stored once, with a single span.
    EXPECT_EQ(Expand(cases[16], &spans), "casa");
    EXPECT_EQ(spans, 1);
}

TEST_F(GramitTemplates, Escapes)
{
    // '*3{3}' expands to the article that fits the third item, followed by that item's text: 'lo
    // studente' here, 'l'amico' for theFriend.
    const std::vector<GsItem> theStudent = {GtmWord("il", 0), GtmBlank(2), GtmWord("studente", 3, GsNoun(0x88))};
    const std::vector<GsItem> theFriend = {GtmWord("il", 0), GtmBlank(2), GtmWord("amico", 3, GsNoun(0x88))};
    // A third-person verb record for parla with infinitive parlare; '+', '=', ':', '@', '_S' and
    // '_P' conjugate other verbs into its form.
    const std::string parla = GsVerb('3', 'I', 0, "parlare");
    const GtmCase cases[] = {
        {"'*' before s + consonant", theStudent, 0, 2, "[*3{3}]", "lo studente"},
        {"'*' before a vowel", theFriend, 0, 2, "[*3{3}]", "l'amico"},
        {"'*' naming no entry", theFriend, 0, 2, "[x*-5y]", "xy"},
        {"0xE7 with h before the ending", {GtmWord("ricchissima", 0)}, 0, 0, "[\xE7]", "ricca"},
        {"0xE7 keeps a plural's i", {GtmWord("lunghissimi", 0)}, 0, 0, "[\xE7]", "lunghi"},
        {"0xE7 on an adjective in -e", {GtmWord("grandissima", 0)}, 0, 0, "[\xE7]", "grande"},
        {"0xE7 naming no entry", {GtmWord("ricchissima", 0)}, 0, 0, "[\xE7" "2]", ""},
        {"'+'", {GtmWord("parla", 0, parla)}, 0, 0, "[+mangiare]", "mangia"},
        {"'=' reflexive", {GtmWord("parla", 0, parla)}, 0, 0, "[=lavare]", "si lava"},
        {"':' before a letter", {GtmWord("parla", 0, parla)}, 0, 0, "[:mangiare|a: b]", "mangia|a: b"},
        {"'+' on no verb", {GtmWord("casa", 0)}, 0, 0, "[x+mangiare]", "x"},
        {"'+' naming no entry", {GtmWord("parla", 0, parla)}, 0, 0, "[x+9mangiare]", "x"},
        {"a missing form is dropped", {GtmWord("parla", 0, GsVerb('3', 'X', 0, "parlare"))}, 0, 0, "[+parlare|no]",
         "no"},
        {"'@' gerund", {GtmWord("parla", 0, parla)}, 0, 0, "[@]", "parlando"},
        {"'@' with attached pronouns",
         {GtmWord("dandocelo", 0, std::string{5, 0, '3', 'a', 0, 0, 0, 'G', 0, 'S'} + "dare" + '\0' + "celo" + '\0')}, 0, 0,
         "[@]", "ce lo dando"},
        {"0x85", {GtmWord("casx", 0)}, 0, 0, "[\x85]", "case"},
        {"0x85 when no ending is known", {GtmWord("qqqx", 0)}, 0, 0, "[a\x85]", "a"},
        {"'_S' and '_P'", {GtmWord("parla", 0, parla)}, 0, 0, "[_S|_P]", "parla|parlano"},
        {"'%'", {GtmWord("gatti", 0)}, 0, 0, "[gatt%1ino|50%]", "gattini|50%"},
        {"0xA7", theStudent, 0, 2, "[\xA7" "3di {3}]", "dello studente"},
        {"0xA3 joins the window", theStudent, 0, 2, "[\xA3]", "il studente",
         [] { g_nWindowFirst = 0; g_nWindowLast = 2; }},
        {"0xA3 without a window", theStudent, 0, 2, "[e \xA3]", "e", [] { g_nWindowFirst = g_nWindowLast = 0; }},
        {"'&' on an articulated preposition", {GtmWord("del", 0, std::string("\x02\x00\x88" "adi\0il\0\0\0", 12))}, 0, 0,
         "[x &]", "x il"},
        {"'&' with an empty second string", {GtmWord("del", 0, std::string("\x02\x00\x88" "adi\0\0\0\0\0", 12))}, 0, 0,
         "[xy&z]", "xz"},
        {"'&' on another item cuts the alternative", {GtmWord("casa", 0)}, 0, 0, "[ab&cd|e]", "a|e"},
        {"'_C' with a plural second item",
         {GtmWord("parla", 0, parla), GtmBlank(5), GtmWord("case", 6, GsNoun(0x44))}, 0, 2, "[_C1 3|_C]", "parlino|parli"},
        {"'$' on a word of no token", {GtmWord("paese", 0), GtmWord("bello", 6)}, 0, 0, "[$citt\xE0]", "citt\xE0"},
        {"'$' on the last token", {GtmWord("case", 0, GsNoun(0x44)), GtmBlank(4), GtmWord("bella", 5, GsAdjective(0x44))},
         0, 2, "[{1} $3bello]", "case belle"},
    };
    for (const GtmCase& c : cases) EXPECT_EQ(Expand(c), c.expected) << c.name;
}

// GramitInflectToAgree rewrites the word in place to match byte 2 of the record: bello becomes
// belle, bella, belli and bello for 0x44, 0x48, 0x84 and 0x88. An unknown ending stays and still
// returns 1, while a hand-built record with 5 in byte 0 returns 0x04 and leaves the word alone.
TEST_F(GramitTemplates, InflectionHelpers)
{
    const struct {
        const char* word;
        std::string attr;
        const char* expected;
        WORD result;
    } cases[] = {
        {"bello", GsAdjective(0x44), "belle", 1},
        {"bello", GsAdjective(0x48), "bella", 1},
        {"bello", GsAdjective(0x84), "belli", 1},
        {"bello", GsAdjective(0x88), "bello", 1},
        {"zzzzq", GsAdjective(0x44), "zzzzq", 1},
        {"bello", std::string{5, 0, 0x44, 0}, "bello", 0x04},
    };
    for (const auto& c : cases) {
        // A zeroed 32-byte buffer leaves room for a form longer than the input and keeps it
        // NUL-terminated.
        char word[32] = {};
        std::strcpy(word, c.word);
        EXPECT_EQ(GramitInflectToAgree(word, reinterpret_cast<const BYTE*>(c.attr.data())), c.result) << c.word;
        EXPECT_STREQ(word, c.expected) << c.word << " " << int{static_cast<BYTE>(c.attr[2])};
    }
    // Mode 6 makes no form; it only cuts a grave accent in third place.
    const struct {
        const char* in;
        const char* out;
    } cuts[] = {{"ab`cd", "ab"}, {"abc`d", "abc`d"}, {"a", "a"}, {"", ""}};
    for (const auto& c : cuts) {
        char word[32] = {};
        std::strcpy(word, c.in);
        // Mode 6 returns 0 and cuts the word only at a grave accent at index 2: 'ab`cd' becomes
        // 'ab', while 'abc`d', 'a' and the empty word stay.
        EXPECT_EQ(GramitInflectWord(0, 0x44, 6, 0, word), 0) << c.in;
        EXPECT_STREQ(word, c.out) << c.in;
    }
}

TEST_F(GramitTemplates, AuxiliaryPassOfACompoundTense)
{
    // "ha andato": the participle's verb takes essere, so the auxiliary is
    // conjugated again and the error's start moves to it.
    const std::vector<GsItem> items = {GtmWord("ha", 0, GsVerb('3', 'I', 1, "avere", 'C', 'a')), GtmBlank(2),
                                       GtmWord("andato", 3, GsVerb('3', 'P', 1, "andare", 'V', 'e'))};
    GsScript script;
    script.items = items;
    // The report covers only item 2 (andato) with ':andare', yet the stored alternative starts
    // with the reconjugated auxiliary, and its span starts at 0, where ha stands.
    script.report = [] { GsReportItems(5, 34, 2, 2, "[:andare]", 999, 2900); };
    ASSERT_EQ(Analyse("ha andato.", script), 1);
    const GsBlock block(m_sentence);
    EXPECT_EQ(block.Alternatives(0), "\xE8 andato");
    EXPECT_EQ(block.SpanStart(0, 0), 0);
    EXPECT_EQ(block.SpanLength(0, 0), 6);
}
