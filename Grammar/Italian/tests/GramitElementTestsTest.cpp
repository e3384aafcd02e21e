// The rule elements' tests of a word-table entry: the wildcard language,
// the searches through the letter index, and the category letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GramitElementTests.h"
#include "GramitRuleSupport.h"

// Fixture over a word table. Pattern and Letter write the element code, reset g_nPatternPos to 0
// and set g_bCategoryMode, which tells GramitTestWord and GramitFindWord whether the code is a
// wildcard pattern or a category letter.
class GramitElementTests : public GrTableTest {
protected:
    // A NUL-ended pattern at g_nPatternPos.
    void Pattern(const std::string& pattern)
    {
        Code(pattern + '\0');
        g_nPatternPos = 0;
        g_bCategoryMode = 0;
    }
    // A category letter; name: the counted name of 'p' and 'v'.
    void Letter(char letter, const std::string& name = "")
    {
        // The code is a counted name: one byte for the name's length plus 1, the name, then a NUL.
        // So "di" gives 0x03 'd' 'i' 0x00, and an empty name gives 0x01 0x00.
        Code(std::string(1, static_cast<char>(name.size() + 1)) + name + '\0');
        g_nPatternPos = 0;
        g_bCategoryMode = 1;
        g_cCategory = static_cast<BYTE>(letter);
    }
};

TEST_F(GramitElementTests, WildcardPatterns)
{
    // Each case fills the table with one noun and tests word 0. '*' takes any rest, but without it
    // "tutto" does not match "tuttora". '^' fails on the space of "c sa". '`' lets "cas`" match
    // both "cas" and "casa". A lone "~" holds even for the empty word.
    const struct {
        const char* pattern;
        const char* word;
        bool satisfied;
    } cases[] = {
        {"tutt*", "tutto", true},     {"tutt*", "tutti", true},     {"tutto", "tuttora", false},
        {"tutto", "tutto", true},     {"~r", "studente", true},     {"~r", "zio", true},
        {"~r", "psicologo", true},    {"~r", "gnomo", true},        {"~r", "iato", true},
        {"~r", "sale", false},        {"~r", "amico", false},       {"~t*", "amico", true},
        {"~t*", "uomo", true},        {"~t*", "hotel", true},       {"~t*", "iena", false},
        {"c^sa", "casa", true},       {"c^sa", "c sa", false},      {"cas`", "cas", true},
        {"cas`", "casa", true},       {"~9~9", "42", true},         {"~9~9", "4x", false},
        {"~MARIO", "Mario", true},    {"~M*", "mario", false},      {"~L", "ONU", true},
        {"~L", "Onu", false},         {"~l", "onu", true},          {"~X", "Roma", true},
        {"~X", "ROMA", false},        {"~v*", "ora", true},         {"~c*", "ora", false},
        {"~h*", "hotel", false},      {"~k*", "prato", true},       {"~k*", "scala", false},
        {"~k*", "spola", false},      {"~s", ",", true},            {"~x", " ", true},
        {"~S", "3", true},            {"~m", "\xE8", true},         {"~w*", "Ora", true},
        {"~T", "astro", true},        {"~T", "amore", false},       {"~A", "x", true},
        {"~Q", "\n", true},           {"~Y~v", "a", true},          {"~", "", true},
    };
    for (const auto& c : cases) {
        // Case letters: "~M*" fails on "mario" while "~MARIO" holds for "Mario". "~L" holds for
        // "ONU" but not "Onu", and "~X" holds for "Roma" but not "ROMA".
        GrFillTable({GrNoun(c.word)});
        Pattern(c.pattern);
        EXPECT_EQ(GramitTestWord(0) != 0, c.satisfied) << c.pattern << " " << c.word;
    }
}

TEST_F(GramitElementTests, AnAnchoredWindowStopsAtAComma)
{
    // Words 0 to 3 are "il", ",", "casa", "bella". Testing word 1, the comma, against "casa" fails
    // and lowers a window of 3 to 1. A pattern naming the comma holds there and leaves the window
    // at 3, as does "casa" at word 2.
    GrFillTable(GrWords("il , casa bella"));
    const struct {
        const char* pattern;
        short word;
        WORD window;
        bool satisfied;
        WORD windowAfter;
    } cases[] = {
        {"casa", 1, 3, false, 1},  // the comma word fails the window
        {"casa", 1, 1, false, 1},
        {",", 1, 3, true, 3},      // a comma the pattern names is matched
        {"casa", 2, 3, true, 3},
    };
    for (const auto& c : cases) {
        Pattern(c.pattern);
        // Set before every call because a failing call can lower it.
        g_nWindow = c.window;
        EXPECT_EQ(GramitTestWord(c.word) != 0, c.satisfied) << c.pattern << " " << c.window;
        EXPECT_EQ(g_nWindow, c.windowAfter) << c.pattern << " " << c.window;
    }
}

TEST_F(GramitElementTests, SearchesWalkTheLetterLists)
{
    // Indexes 0 to 7: la, tuttora, tutto, Tutti, the comma, amico, zio, studente. none is the
    // table's count, returned when no word at or after start matches.
    GrFillTable(GrWords("la tuttora tutto Tutti , amico zio studente"));
    const short none = g_nWordTableCount;
    // A search begins at start, so "tutt*" from 2 skips tuttora and finds tutto. Patterns that
    // begin with '~', '*' or ',' find nothing, even "~r", which GramitTestWord accepts for zio.
    // "am~v*", with a literal start, finds amico.
    const struct {
        const char* pattern;
        short start;
        short found;
    } cases[] = {
        {"tutt*", 0, 1}, {"tutt*", 2, 2},    {"tutt*", 3, 3},    {"tutt*", 4, none}, {"tutto", 0, 2},   {"zio", 0, 6},
        {"~r", 0, none}, {"*", 0, none},     {",", 0, none},     {"Tutti", 0, none}, {"am~v*", 0, 5},
        {"s~k~v*", 0, none}, {"st~T*", 0, 7}, {"tutt~L", 0, none}, {"tutt~l", 0, 2},
    };
    for (const auto& c : cases) {
        Pattern(c.pattern);
        EXPECT_EQ(GramitFindWord(c.start), c.found) << c.pattern << " from " << c.start;
        // g_bMatched is 1 exactly when a word was found.
        EXPECT_EQ(g_bMatched, c.found < none ? 1 : 0) << c.pattern;
    }
    // Prefixes: counted texts.
    const struct {
        std::string counted;
        short start;
        short found;
        short tested;
        bool satisfied;
    } prefixes[] = {
        {"\x03tut", 0, 1, 3, true}, {"\x03tut", 2, 2, 0, false}, {"\x02zi", 0, 6, 6, true},
        {std::string("\x00", 1), 0, none, 4, true}, {"\x02,a", 0, none, 4, false},
    };
    // A prefix code starts with its length byte. "\x03tut" finds tuttora from 0 and holds for
    // Tutti at 3 but not for la at 0. The empty prefix finds nothing yet holds for the comma at 4,
    // while ",a" neither finds nor holds.
    for (const auto& p : prefixes) {
        Code(p.counted);
        g_nPatternPos = 0;
        g_bCategoryMode = 0;
        EXPECT_EQ(GramitFindWordPrefix(p.start), p.found) << p.counted;
        EXPECT_EQ(GramitTestWordPrefix(p.tested) != 0, p.satisfied) << p.counted;
    }
}

TEST_F(GramitElementTests, CategoryLetters)
{
    const std::string name;
    // For each letter, word 1 carries a record the letter accepts and word 2 one it refuses; '?'
    // accepts neither. Most pairs differ in one byte, as 'A' takes a first record byte of 4 and
    // refuses 3.
    const struct {
        char letter;
        std::string name;
        GrWord pass, fail;
    } cases[] = {
        {'A', name, {"x", GrRecord({4})}, {"x", GrRecord({3})}},
        {'B', name, {"x", GrRecord({4, 0, 0, 'p'})}, {"x", GrRecord({4, 0, 0, 'a'})}},
        {'C', name, {"x", GrRecord({6})}, {"x", GrRecord({7})}},
        {'D', name, {"x", GrRecord({8})}, {"x", GrRecord({3})}},
        {'E', name, {"x", GrRecord({2, 0, 0, 'a'})}, {"x", GrRecord({2, 0, 0, 's'})}},
        {'F', name, {"x", GrRecord({8, 0, 'D'})}, {"x", GrRecord({3, 0, 0x48})}},
        {'G', name, {"x", GrRecord({4, 0, 0x48})}, {"x", GrRecord({4, 0, 0x88})}},
        {'H', name, {"x", GrRecord({3})}, {"x", GrRecord({8})}},
        {'I', name, {"x", GrVerb("dare", '0', 'F')}, {"x", GrVerb("dare", '3', 'I')}},
        {'J', name, {"x", GrRecord({5, 0, '3', 0, 0, 0x10})}, {"x", GrRecord({5, 0, '3', 0, 0, 0})}},
        {'K', name, {"questo", GrRecord({4, 0, 0, 'p'})}, {"lo", GrRecord({4, 0, 0, 'p'})}},
        {'L', name, {"x", GrRecord({3, 0x60})}, {"x", GrRecord({3, 0x20})}},
        {'M', name, {"x", GrRecord({3, 0, 0x88})}, {"x", GrRecord({3, 0, 0x48})}},
        {'N', name, {"x", GrRecord({3})}, {"x", GrRecord({4})}},
        {'O', name, {"x", GrRecord({8, 0, 0, 0, 's'})}, {"x", GrRecord({8, 0, 0, 0, 'p'})}},
        {'P', name, {"x", GrRecord({2})}, {"x", GrRecord({1})}},
        {'Q', name, {"x", GrRecord({8, 0, 0, 0, 'p'})}, {"x", GrRecord({8, 0, 0, 0, 's'})}},
        {'R', name, {"x", GrRecord({7})}, {"x", GrRecord({6})}},
        {'T', name, {"x", GrRecord({1})}, {"x", GrRecord({2})}},
        {'U', name, {"x", GrVerb("dare", '3', 'C')}, {"x", GrVerb("dare", '3', 'I')}},
        {'V', name, {"x", GrRecord({5})}, {"x", GrRecord({3})}},
        {'W', name, {"x", GrRecord({3, 0, 0x88})}, {"x", GrRecord({3, 0, 0x89})}},
        {'Z', name, {"x", GrVerb("dare", '3', 'I', 6)}, {"x", GrVerb("dare", '3', 'I', 2)}},
        {'b', name, {"x", GrRecord({3, 0x60})}, {"x", GrRecord({4, 0x60})}},
        {'i', name, {"x", GrRecord({4, 0, 0x88})}, {"x", GrRecord({4, 0, 0x84})}},
        {'m', name, {"x", GrVerb("dare", '3', 'I', 0, "Lo")}, {"x", GrVerb("dare", '3', 'I', 0, "lo")}},
        {'n', name, {"x", GrRecord({3, 0, 0x88, 0})}, {"x", GrRecord({3, 0, 0x89, 0})}},
        {'p', "di", {"di", GrRecord({2, 0, 0, 's'})}, {"da", GrRecord({2, 0, 0, 's'})}},
        {'p', "di", {"del", GrRecord({2, 0, 0, 'a', 'd', 'i'})}, {"del", GrRecord({2, 0, 0, 'a', 'd', 'a'})}},
        {'p', "di", {"dx", GrRecord({2, 0, 0, 'a', 'd', 1})}, {"di", GrRecord({3, 0, 0, 's'})}},
        {'q', name, {"x", GrRecord({2, 0, 0, 'a'})}, {"x", GrRecord({2, 0, 0, 's'})}},
        {'r', name, {"x", GrRecord({3, 0, 0x89, 0x03})}, {"x", GrRecord({3, 0, 0x88, 0x03})}},
        {'s', name, {"x", GrVerb("dare", '6')}, {"x", GrVerb("dare", '3')}},
        {'t', name, {"x", GrRecord({5, 0, '3', 0, 0, 0, 'S', 'P'})}, {"x", GrRecord({5, 0, '3', 0, 0, 0, 'S', 'I'})}},
        {'u', name, {"x", GrRecord({4, 0, 0x89})}, {"x", GrRecord({4, 0, 0x88})}},
        {'v', "essere", {"x", GrVerb("essere")}, {"x", GrVerb("avere")}},
        {'x', name, {"x", GrRecord({3, 0x04})}, {"x", GrRecord({3, 0})}},
        {'?', name, {"x", GrRecord({3})}, {"x", GrRecord({3})}},
    };
    for (const auto& c : cases) {
        // "primo" takes index 0, which '=' treats apart from the rest, so each pair sits at
        // indexes 1 and 2.
        GrFillTable({GrNoun("primo"), c.pass, c.fail});
        // With the name "di", 'p' holds for the word "di" and for "del" whose record ends in 'd',
        // 'i'. It does not hold for "da", for "del" ending in 'd', 'a', or for "di" with a first
        // record byte of 3.
        Letter(c.letter, c.name);
        EXPECT_EQ(GramitTestWord(1) != 0, c.letter != '?') << c.letter << " passing record";
        EXPECT_EQ(GramitTestWord(2) != 0, false) << c.letter << " failing record";
    }
    // '=': the first entry only.
    GrFillTable(GrWords("uno due"));
    Letter('=');
    EXPECT_TRUE(GramitTestWord(0));
    EXPECT_FALSE(GramitTestWord(1));
    EXPECT_FALSE(GramitTestWord(2));
}

TEST_F(GramitElementTests, CategoriesOfThePrefixTestAndTheSearch)
{
    GrFillTable({GrNoun("primo"), {"lui", GrRecord({8, 0, 'D'})}, {"bei", GrRecord({4, 0x60})},
                 {"va", GrRecord({5, 0, '3', 0, 0, 0, 'V', 'I'})}, {"e", GrVerb("essere")}});
    const short none = g_nWordTableCount;
    // 'F' holds for lui only in the full test and is never found. 'b' and 't' hold only as prefix
    // tests, yet the search still finds them. 'Z' holds in neither test. '=' is the one search
    // from 0 that returns -1 rather than the count.
    const struct {
        char letter;
        short word;
        bool test, prefix;
        short foundFrom0, foundFrom2;
    } cases[] = {
        {'F', 1, true, false, none, none}, {'b', 2, false, true, 2, 2},  {'t', 3, false, true, 3, 3},
        {'=', 0, true, true, -1, none},    {'V', 3, true, true, 3, 3},   {'Z', 3, false, false, none, none},
    };
    for (const auto& c : cases) {
        Letter(c.letter);
        EXPECT_EQ(GramitTestWord(c.word) != 0, c.test) << c.letter;
        EXPECT_EQ(GramitTestWordPrefix(c.word) != 0, c.prefix) << c.letter;
        EXPECT_EQ(GramitFindWord(0), c.foundFrom0) << c.letter;
        EXPECT_EQ(GramitFindWord(2), c.foundFrom2) << c.letter;
    }
}

TEST_F(GramitElementTests, EssereHoldsForItsFormsOnly)
{
    // Only records of the lemma "essere" hold: sono, era, the infinitive, fui and the 0xE8 form.
    // Casa, ha, the noun record spelled essere and esser, whose lemma is esserei, do not.
    const std::vector<GrWord> words = {
        {"sono", GrVerb("essere", '1')}, {"casa", GrRecord({3, 0, 0x48, 0})}, {"era", GrVerb("essere", '3', 'I', 2)},
        {"ha", GrVerb("avere")},         {"essere", GrVerb("essere", '0', 'F')}, {"essere", GrRecord({3, 0, 0x88, 0})},
        {"fui", GrVerb("essere", '1', 'I', 4)}, {"\xE8", GrVerb("essere")}, {"esser", GrVerb("esserei")},
    };
    GrFillTable(words);
    Letter('v', "essere");
    std::string holds, found;
    for (short n = 0; n < g_nWordTableCount; ++n) holds += GramitTestWord(n) ? '1' : '0';
    EXPECT_EQ(holds, "101010110");
    // n moves one past each hit so the search goes on after it. A result at or past the count ends
    // the loop, and the hits match the words the test accepts.
    for (short n = 0; n < g_nWordTableCount;) {
        n = GramitFindWord(n);
        if (n >= g_nWordTableCount) break;
        found += std::to_string(n) + " ";
        ++n;
    }
    EXPECT_EQ(found, "0 2 4 6 7 ");
}
