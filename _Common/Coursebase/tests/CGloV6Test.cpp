/*
 * Unit tests for the glossary's static sort helpers and for single CGloV6Impl methods: sort keys,
 * parenthesis notices, writing order, first letters, case and accent folds, spellability, FN
 * descriptions and blank counts. CompareWritings and the SortedFNSet comparator read the static
 * CGloV6::m_SortWritings map and m_SortLanguage. Each sort case therefore clears and refills that
 * map and sets the language back to 0 afterward. Instance tests fill a CGloV6Impl's members
 * directly with the support helpers W, N, Lang, Fn, AddWords and Comment, then check one method's
 * outputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClassV6Impl.h"
#include "CGloTestSupport.h"
#include "CrcTestSupport.h"

using namespace glotest;

// The key drops the language's leading article or particle ("l'", "the", "der", "'s"), a leading
// "to", a leading parenthesised group or number, and a spare space. It turns a hyphen into a
// space. A lone "la" and Italian "la casa" keep their words, and a stray ")" after text stays.
TEST(CGloV6, SortKeys)
{
    struct Case {
        const char* language;
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"FRA", "l'arbre", "arbre"},
        {"FRA", "(se) laver", "laver"},
        {"FRA", "la", "la"},
        {"FRA", "les  maisons", "maisons"},
        {"ANG", "to go", "go"},
        {"ANG", "the (big) house", "house"},
        {"ANG", "to the house", "the house"},
        {"ANG", "3 Musketeers", "Musketeers"},
        // A writing wholly in parentheses keeps its closing one.
        {"ANG", "(abc)", "abc)"},
        {"ANG", "a-b", "a b"},
        {"ITA", "la casa", "la casa"},
        {"ALL", "der Hund", "Hund"},
        {"ESP", "los perros", "perros"},
        {"DUT", "'s avonds", "avonds"},
        {"ANG", "a ) b", "a ) b"},
    };
    for (const Case& c : cases) {
        // The trace names language and text, so a failing row in the loop can be told apart.
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        EXPECT_EQ(N(CGloV6::GetSortKey(W(c.text), Lang(c.language))), c.key);
    }
}

TEST(CGloV6, UnbalancedParenthesesAreNotified)
{
    struct Case {
        const char* text;
        const char* message;
        const char* key;
    };
    const Case cases[] = {
        {"a (b", "a (b : Parenthesis Error !", "a (b"},
        {"a) (b", "a) (b : Parenthesis Error !", "a) (b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One message box, of type MB_OK, is expected per unbalanced text, and the key still comes
        // back with the parentheses untouched.
        RecordingNotifier notifier;
        EXPECT_EQ(N(CGloV6::GetSortKey(W(c.text), Lang("ANG"))), c.key);
        ASSERT_EQ(notifier.texts.size(), 1u);
        EXPECT_EQ(notifier.texts[0], c.message);
        EXPECT_EQ(notifier.types[0], MB_OK);
    }
}

namespace {

// True when the FN of writing a sorts before the one of writing b.
bool Before(BYTE language, const char* a, const char* b, WORD idA = 1, WORD idB = 2)
{
    // The comparison reads writings and language only from static members. The map is rebuilt on
    // each call, and the language is reset to 0 so that later tests start from the default.
    CGloV6::m_SortWritings.clear();
    CGloV6::m_SortWritings[idA] = W(a);
    CGloV6::m_SortWritings[idB] = W(b);
    CGloV6::m_SortLanguage = language;
    CGloFN fa(idA), fb(idB);
    fa.m_wWritingId = idA;
    fb.m_wWritingId = idB;
    const bool before = CGloV6::CompareWritings(fa, fb);
    CGloV6::m_SortLanguage = 0;
    return before;
}

}  // namespace

TEST(CGloV6, CompareWritings)
{
    struct Case {
        const char* name;
        const char* language;
        const char* a;
        const char* b;
        WORD idA, idB;
        bool before;
    };
    // Folded keys decide first. Ties fall back to the raw writing, then to the id. An FN never
    // sorts before itself, as an ordered set needs. Accents only break ties between equal base
    // letters: "ecole" < "école" < "ecoles". Case alone never orders "Banane" before "arbre".
    const Case cases[] = {
        {"equal keys by the raw writing", "ANG", "house", "the house", 1, 2, true},
        {"equal keys by the raw writing, reversed", "ANG", "the house", "house", 1, 2, false},
        {"identical writings by id", "ANG", "house", "house", 1, 2, true},
        {"identical writings by id, reversed", "ANG", "house", "house", 2, 1, false},
        {"not before itself", "ANG", "house", "house", 1, 1, false},
        {"case ignored, then raw", "FRA", "Arbre", "arbre", 1, 2, true},
        {"accent after the plain letter", "FRA", "ecole", "\xe9" "cole", 1, 2, true},
        {"accent before the next letter", "FRA", "\xe9" "cole", "ecoles", 1, 2, true},
        {"article skipped", "FRA", "l'arbre", "banane", 1, 2, true},
        {"case does not order", "FRA", "Banane", "arbre", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Before(Lang(c.language), c.a, c.b, c.idA, c.idB), c.before);
    }
}

// A comparison that cannot be made (no collator for the language) counts as
// equal: the writings and ids decide, and no FN of a set is lost.
TEST(CGloV6, FailedComparisonsLoseNoFN)
{
    struct Case {
        const char* name;
        BYTE language;
    };
    // Language 200 has no collator. Each comparison then counts as equal, and the raw-writing and
    // id fallbacks still order the set.
    const Case cases[] = {{"French", Lang("FRA")}, {"no collator (outside the language table)", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGloV6::m_SortWritings.clear();
        // Every seventh id gets the writing "same", and ids 50 apart share "w<n>", so many keys
        // tie. Size 300 after 300 inserts shows the id tie-break keeps every FN.
        for (WORD id = 1; id <= 300; ++id) CGloV6::m_SortWritings[id] = W(id % 7 == 0 ? "same" : ("w" + std::to_string(id % 50)).c_str());
        CGloV6::m_SortLanguage = c.language;
        CGloV6::SortedFNSet set;
        for (WORD id = 1; id <= 300; ++id) set.insert(Fn(id));
        CGloV6::m_SortLanguage = 0;
        EXPECT_EQ(set.size(), 300u);
    }
}

TEST(CGloV6, LetterOfWriting)
{
    struct Case {
        const char* language;
        const char* writing;  // null: not in the sort writings
        char letter;
    };
    // The letter is the uppercased base of the first letter after any article: "l'été" gives 'E'.
    // ß stays ß, and æ becomes Æ. A writing absent from the sort map gives 0.
    const Case cases[] = {
        {"FRA", "\xe9lan", 'E'}, {"ANG", "\xe9lan", 'E'}, {"FRA", "l'\xe9t\xe9", 'E'},
        {"ANG", "the house", 'H'}, {"FRA", nullptr, 0}, {"ALL", "\xdf" "a", '\xdf'},
        {"FRA", "\xe6on", '\xc6'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writing ? c.writing : "(none)");
        CGloV6::m_SortWritings.clear();
        if (c.writing) CGloV6::m_SortWritings[1] = W(c.writing);
        CGloV6Impl g;
        g.m_Language = Lang(c.language);
        CGloFN fn = Fn(1);
        EXPECT_EQ(g.GetLetterOfWriting(fn), c.letter);
    }
}

TEST(CGloV6, Folds)
{
    // UpperBaseLetter drops the accent and uppercases (ÿ → Y) but leaves ß and Š as they are.
    // LowerBaseLetter lowercases and drops accents (É → e, Ø → o), while Æ only changes case.
    EXPECT_EQ(CGloV6::UpperBaseLetter(u'\u00ff'), u'Y');
    EXPECT_EQ(CGloV6::UpperBaseLetter(u'\u00df'), u'\u00df');
    EXPECT_EQ(CGloV6::UpperBaseLetter(u'\u0160'), u'\u0160');
    EXPECT_EQ(CGloV6::LowerBaseLetter(u'\u00c9'), u'e');
    EXPECT_EQ(CGloV6::LowerBaseLetter(u'\u00d8'), u'o');
    EXPECT_EQ(CGloV6::LowerBaseLetter(u'\u00c6'), u'\u00e6');
    EXPECT_EQ(CGloV6::LowerBaseLetter(u'Q'), u'q');
}

TEST(CGloV6, IsSpellable)
{
    struct Case {
        const char* language;
        std::string text;
        bool spellable;
        WORD length;
        std::string textAfter;
    };
    // Longer than a WORD holds: the length comes back cut, the word is still too long.
    const std::string huge(65538, 'a');
    // After its article is stripped, a writing is spellable at 2 to 15 letters, with no apostrophe
    // and only the language's letters; ß counts only in German. The length and stripped text come
    // back either way. Empty text is spellable with length 0. A length of 65538 wraps to 2 in the
    // WORD, yet the result stays false.
    const Case cases[] = {
        {"ANG", "to go", true, 2, "go"},
        {"ANG", "a", false, 1, "a"},
        {"ANG", "abcdefghijklmnop", false, 16, "abcdefghijklmnop"},
        {"ANG", "abcdefghijklmno", true, 15, "abcdefghijklmno"},
        {"ANG", "don't", false, 5, "don't"},
        {"ALL", "Stra\xdf" "e", true, 6, "Stra\xdf" "e"},
        {"ANG", "Stra\xdf" "e", false, 6, "Stra\xdf" "e"},
        {"FRA", "to go", false, 5, "to go"},
        {"FRA", "\xe9t\xe9", true, 3, "\xe9t\xe9"},
        {"ANG", "", true, 0, ""},
        {"ANG", huge, false, WORD(65538), huge},
        {"ANG", huge.substr(0, 65537), false, WORD(65537), huge.substr(0, 65537)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text.substr(0, 20));
        CGloV6Impl g;
        g.m_Language = Lang(c.language);
        CxWString text = W(c.text.c_str());
        // The value 99 is overwritten in every case, so a stale length cannot pass.
        WORD length = 99;
        EXPECT_EQ(g.IsSpellable(text, length), c.spellable);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(N(text), c.textAfter);
    }
}

TEST(CGloV6, IsSpellableFN)
{
    CGloV6Impl g;
    g.m_Language = Lang("ANG");
    AddWords(g, {"to go", "x"});
    // One sound offset per word added. FN 1 "to go" reports length 2 and writing "go", and FN 2
    // "x" is too short. With Japanese, FN 2 returns true with an empty writing.
    g.m_SoundOffsets = {0xFFFFFFFF, 8};
    WORD length = 0;
    bool hasSound = false, spellable = false;
    CxWString writing;
    EXPECT_TRUE(g.IsSpellableFN(1, length, hasSound, spellable, writing));
    EXPECT_EQ(length, 2);
    EXPECT_TRUE(hasSound);
    EXPECT_TRUE(spellable);
    EXPECT_EQ(N(writing), "go");
    EXPECT_FALSE(g.IsSpellableFN(2, length, hasSound, spellable, writing));
    EXPECT_FALSE(spellable);
    EXPECT_FALSE(hasSound);
    g.m_Language = Lang("JPN");
    EXPECT_TRUE(g.IsSpellableFN(2, length, hasSound, spellable, writing));
    EXPECT_TRUE(writing.IsEmpty());
}

TEST(CGloV6, Descriptions)
{
    CClassV6Impl classes;
    CClassGramCategory noun(10000), verb(50000);
    // Both categories take their name from slot 2 of m_strNames, which is the one the French
    // descriptions read.
    noun.m_strNames[2] = W("noun");
    verb.m_strNames[2] = W("verb");
    classes.AddGramCategories({noun, verb});
    CGloV6Impl g;
    g.m_Language = Lang("FRA");
    g.m_FNs.insert(Fn(1, 0, {10000, 50000}));
    g.m_FNs.insert(Fn(2));
    g.m_FNs.insert(Fn(3, 0, {10000, 20000}));
    g.m_Comments.insert(Comment(1, 1, "fam."));
    g.m_Comments.insert(Comment(2, 1, "fam."));
    struct Case {
        const char* name;
        bool classification;
        DWORD id;
        const char* description;
        const char* categoryText;
    };
    // The description puts categories in braces and the comment in parentheses. The category text
    // uses parentheses for both. Without a classification, the category text keeps an empty pair.
    // Only ids of listed categories are named, so 20000 adds no name. An unknown FN gives empty
    // strings.
    const Case cases[] = {
        {"categories and a comment", true, 1, "{noun, verb} (fam.)", "(noun, verb) (fam.)"},
        {"the comment alone", true, 2, "(fam.)", "(fam.)"},
        {"no classification", false, 1, "(fam.)", "(, ) (fam.)"},
        {"only the listed ranges", true, 3, "{noun, }", "(noun)"},
        {"unknown FN", true, 9, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.m_pClassification = c.classification ? &classes : nullptr;
        EXPECT_EQ(N(g.GetFNDescription(c.id)), c.description);
        EXPECT_EQ(N(g.GetFNCategoryText(c.id)), c.categoryText);
    }
}

TEST(CGloV6, ErrorsAndInterfaceBodies)
{
    CGloV6Impl g;
    // GetErrors ends every entry with a newline and is empty when there are none.
    EXPECT_EQ(std::string(g.GetErrors().c_str()), "");
    g.m_Errors.Add("a");
    g.m_Errors.Add("b");
    EXPECT_EQ(std::string(g.GetErrors().c_str()), "a\nb\n");
    // The editing slots are the interface's: nothing is written, true.
    AddWords(g, {"b", "a"});
    // The editing slots belong to the interface, so RebuildSortedLists reports success without
    // filling m_SortedFNs.
    EXPECT_TRUE(g.RebuildSortedLists());
    EXPECT_TRUE(g.m_SortedFNs.empty());
    EXPECT_EQ(g.Reserved73(1, 2, 3), 0);
    EXPECT_FALSE(g.LoadAllTables());
    // None of these calls may leave the static sort language set.
    EXPECT_EQ(CGloV6::m_SortLanguage.load(), 0);
}

TEST(CGloV6, CountBlanks)
{
    CGloV6Impl g;
    g.m_Language = Lang("AME");
    AddWords(g, {"to be or not"});
    CGloFN fn = Fn(1, 0, {50301});
    // The record AddWords made is erased first, so the one carrying category 50301 takes its
    // place.
    g.m_FNs.erase(fn);
    g.m_FNs.insert(fn);
    bool cat5 = false, english = false;
    // "to be or not" has three blanks. Category 50301 sets the category-5 flag, and the AME
    // language sets the English one.
    EXPECT_EQ(g.CountBlanks(1, cat5, english), 3);
    EXPECT_TRUE(cat5);
    EXPECT_TRUE(english);
}
