/*
 * Tests the word list, which splits UTF-16 text into items of inclusive position ranges with a
 * kind, and the set of line-break characters. Each word-list case inserts text, edits it by a
 * second insert or a range delete, calls Merge, and compares the items as rendered text. The
 * break-set cases check the set's size, sample members, and the characters given as code-page 949
 * byte pairs. Kind 0 is a word and 2 a line feed; 3 is the value of CWordItem::BREAK_CHAR, as
 * InsertItemSplitsAndShifts shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBreakCharSet.h"
#include "CWordList.h"
#include "CodePage.h"

namespace {

// One expected item; start and end are both inclusive, so "ab" at 0 is {0, 1, 0}.
struct Item {
    LONG start, end;
    int kind;
    bool operator==(const Item& o) const { return start == o.start && end == o.end && kind == o.kind; }
};

// Renders items as "[start,end,kind]" runs, e.g. "[0,1,0][2,2,3]", so a failing EXPECT_EQ prints
// both whole lists.
std::string Show(const std::vector<Item>& items)
{
    std::string s;
    for (const Item& i : items)
        s += "[" + std::to_string(i.start) + "," + std::to_string(i.end) + "," + std::to_string(i.kind) + "]";
    return s;
}

std::vector<Item> ItemsOf(const CWordList& list)
{
    std::vector<Item> r;
    for (const CWordItem& i : list.GetItems()) r.push_back({i.start, i.end, i.kind});
    return r;
}

int InsertU(CWordList& list, LONG at, const std::u16string& text)
{
    // The length is passed explicitly, so no terminator is inserted; the result is InsertText's
    // count of the items it made.
    return list.InsertText(at, text.data(), static_cast<int>(text.size()));
}

}  // namespace

TEST(WordList, InsertTextAndMerge)
{
    struct Case {
        const char* name;
        std::u16string first;
        LONG at;
        std::u16string second;  // inserted at `at` after the first, then merged
        std::vector<Item> expected;
    };
    const std::vector<Case> cases = {
        {"words and blank", u"ab cd", 0, u"", {{0, 1, 0}, {2, 2, 3}, {3, 4, 0}}},
        {"comma line feed", u"a,\nb", 0, u"", {{0, 0, 0}, {1, 1, 3}, {2, 2, 2}, {3, 3, 0}}},
        {"letter inside word", u"abcd", 2, u"x", {{0, 4, 0}}},
        {"blank inside word", u"abcd", 2, u" ", {{0, 1, 0}, {2, 2, 3}, {3, 4, 0}}},
        {"ideographs and brackets", u"\u65e5\u672c\u8a9e(\u4e2d)", 0, u"",
         {{0, 2, 0}, {3, 3, 3}, {4, 4, 0}, {5, 5, 3}}},
        {"insert at start", u"cd", 0, u"ab ", {{0, 1, 0}, {2, 2, 3}, {3, 4, 0}}},
        {"insert at end", u"ab", 2, u" cd", {{0, 1, 0}, {2, 2, 3}, {3, 4, 0}}},
        {"empty text", u"", 0, u"", {}},
        {"degree sign breaks", u"5\u2103x", 0, u"", {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}}},
    };
    // Each case starts from a new list, and an empty second text adds no items. E.g. "abcd" with
    // "x" at 2 becomes "abxcd", which Merge joins back into the single word {0, 4, 0}.
    for (const Case& c : cases) {
        CWordList list;
        InsertU(list, 0, c.first);
        InsertU(list, c.at, c.second);
        list.Merge();
        EXPECT_EQ(Show(ItemsOf(list)), Show(c.expected)) << c.name;
    }
}

TEST(WordList, InsertTextCountsItems)
{
    CWordList list;
    EXPECT_EQ(InsertU(list, 0, u""), 0);
    // "ab cd" gives two words and the blank between them; the line feed appended at 5 is one item
    // of its own.
    EXPECT_EQ(InsertU(list, 0, u"ab cd"), 3);
    EXPECT_EQ(InsertU(list, 5, u"\n"), 1);
}

TEST(WordList, DeleteRange)
{
    struct Case {
        const char* name;
        std::u16string text;
        LONG first, last;
        std::vector<Item> expected;  // after Merge
    };
    const std::vector<Case> cases = {
        {"across items", u"ab cd ef", 1, 4, {{0, 0, 0}, {1, 1, 3}, {2, 3, 0}}},
        {"the blank joins words", u"ab cd", 2, 2, {{0, 3, 0}}},
        {"inside a word", u"abcdef", 2, 3, {{0, 3, 0}}},
        {"everything", u"ab cd", 0, 4, {}},
        {"head of a word", u"ab cdef", 3, 4, {{0, 1, 0}, {2, 2, 3}, {3, 4, 0}}},
        {"line feed", u"a\nb", 1, 1, {{0, 1, 0}}},
    };
    // Both first and last are deleted: "ab cd" less 2..2 is "abcd", which Merge makes one word {0,
    // 3, 0}.
    for (const Case& c : cases) {
        CWordList list;
        InsertU(list, 0, c.text);
        list.DeleteRange(c.first, c.last);
        list.Merge();
        EXPECT_EQ(Show(ItemsOf(list)), Show(c.expected)) << c.name;
    }
}

TEST(WordList, InsertItemSplitsAndShifts)
{
    CWordList list;
    InsertU(list, 0, u"abcd e");
    CWordItem item;
    item.start = 2;
    item.end = 3;
    item.kind = CWordItem::BREAK_CHAR;
    // The 2-wide item at 2 splits "abcd" into {0,1} and {4,5}, moved up by 2. The blank and "e"
    // shift from 4 and 5 to 6 and 7.
    list.InsertItem(item);
    EXPECT_EQ(Show(ItemsOf(list)), Show({{0, 1, 0}, {2, 3, 3}, {4, 5, 0}, {6, 6, 3}, {7, 7, 0}}));
    // Find answers the index of the item holding a position (3 lies in item 1, {2,3}) and -1 past
    // the last item.
    EXPECT_EQ(list.Find(3), 1);
    EXPECT_EQ(list.Find(8), -1);
}

TEST(BreakCharSet, HoldsTheListsAndNoYiSyllable)
{
    CBreakCharSet set;
    LineBreakRules(set);
    EXPECT_EQ(set.GetCount(), 179);
    const std::vector<WCHAR> some = {0x0020, 0x0009, 0x000A, 0x3000, 0x0040, 0x002F, 0x003E, 0x2133, 0x30F6,
                                     0x2574, 0x301E, 0xFF40, 0x2103, 0xFF5D, 0x3001, 0x003C, 0xFFE1, 0x2035,
                                     0xFF19, 0xFFE6, 0x005C};
    for (WCHAR c : some) EXPECT_TRUE(set.Contains(c)) << std::hex << int(c);
    for (WCHAR c : set.GetValues()) EXPECT_FALSE(c >= 0xA000 && c <= 0xA4CF) << std::hex << int(c);
    EXPECT_FALSE(set.Contains(u'a'));
    EXPECT_FALSE(set.Contains(0x65E5));
}

TEST(BreakCharSet, KoreanPunctuationIsTheCodePageDecoding)
{
    // The Korean closing punctuation is given as code-page 949 byte pairs.
    const WORD pairs[] = {0xA1A2, 0xA1AF, 0xA1B1, 0xA1B3, 0xA1B5, 0xA1B7, 0xA1B9, 0xA1BB, 0xA1BD,
                          0xA1C6, 0xA1C7, 0xA1C8, 0xA1C9, 0xA1CB, 0xA3A1, 0xA3A5, 0xA3A9, 0xA3AC,
                          0xA3AE, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3DC, 0xA3DD, 0xA3FD};
    CBreakCharSet set;
    LineBreakRules(set);
    // Each pair is decoded under code page 949 with MB_ERR_INVALID_CHARS and must give exactly one
    // UTF-16 unit. The set holds that unit, not the raw pair value.
    for (WORD pair : pairs) {
        const char bytes[2] = {char(pair >> 8), char(pair & 0xFF)};
        WCHAR c = 0;
        ASSERT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, bytes, 2, &c, 1), 1) << std::hex << pair;
        EXPECT_TRUE(set.Contains(c)) << std::hex << pair << " -> " << int(c);
        EXPECT_FALSE(set.Contains(pair)) << std::hex << pair;
    }
}
