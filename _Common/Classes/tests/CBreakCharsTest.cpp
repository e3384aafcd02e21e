/*
 * Checks the code lists that CBreakChars builds and hands out for each character set. Each list
 * letter from 'A' to 'N' must give a fixed number of distinct codes, and 'Z' must give none.
 * Sample codes must be in or out of their lists. Get().ForCharset maps a character-set number to
 * three list sets: codes to break at, codes not to end a line with and codes not to start one
 * with. Each is compared with a set that Lists builds from letters.
 */
#include <gtest/gtest.h>

#include <string>

#include "CBreakChars.h"

namespace {

// Adds BuildList of each letter in order, so Lists("AB") holds lists A and B, and an empty string
// gives an empty set.
CBreakChars::CSet Lists(const std::string& letters)
{
    CBreakChars::CSet set;
    for (char letter : letters) set.Add(CBreakChars::BuildList(letter));
    return set;
}

}  // namespace

TEST(CBreakChars, EveryListHasItsNumberOfDistinctCodes)
{
    struct Case { char list; int count; };
    const Case cases[] = {
        {'A', 40}, {'B', 7}, {'C', 4}, {'D', 12}, {'E', 10}, {'F', 21}, {'G', 43},
        {'H', 38}, {'I', 26}, {'J', 60}, {'K', 26}, {'L', 44}, {'M', 17}, {'N', 35},
    };
    for (const Case& c : cases) EXPECT_EQ(CBreakChars::BuildList(c.list).GetCount(), c.count) << "list " << c.list;
    // 'Z' is not a list letter in the table above and gives a list of zero codes.
    EXPECT_EQ(CBreakChars::BuildList('Z').GetCount(), 0);
}

TEST(CBreakChars, ListsHoldTheCodesOfTheirCodePages)
{
    // A double-byte code is one WORD with its first byte high, as the case names show: "81 40" is
    // looked up as 0x8140.
    struct Case { const char* name; char list; WORD code; bool in; };
    const Case cases[] = {
        {"inverted question mark in 1252", 'B', 0xBF, true},
        {"degree sign in 1252", 'B', 0xB0, true},
        {"full-width zero in 932", 'E', 0x824F, true},
        {"full-width nine in 932", 'E', 0x8258, true},
        {"half-width opening bracket A2", 'F', 0xA2, true},
        {"ideographic space 81 40", 'F', 0x8140, true},
        {"yen sign 81 8F", 'F', 0x818F, true},
        {"half-width full stop A1", 'G', 0xA1, true},
        {"per mille 81 F1", 'G', 0x81F1, true},
        {"half-width small a A7", 'H', 0xA7, true},
        {"half-width prolonged sound B0", 'H', 0xB0, true},
        {"ideographic comma in 950", 'J', 0xA142, true},
        {"ideographic comma in 936", 'L', 0xA1A2, true},
        {"won sign in 949", 'M', 0xA3DC, true},
        {"tab in the common list", 'A', 0x09, true},
        {"carriage return is no break character", 'A', 0x0D, false},
        {"apostrophe is no break character", 'A', '\'', false},
        {"hyphen is no break character", 'A', '-', false},
    };
    for (const Case& c : cases) EXPECT_EQ(CBreakChars::BuildList(c.list).Contains(c.code), c.in) << c.name;
}

TEST(CBreakChars, CharacterSetsGetTheirSets)
{
    struct Case { BYTE charSet; const char* breaks; const char* notAtEnd; const char* notAtStart; };
    // Rows 0, 238, 130 and 1 all get the western lists A and B, C and D, while 128, 129, 134 and
    // 136 each get their own pair of lists.
    const Case cases[] = {
        {128, "AEFG", "F", "GH"}, {129, "AMN", "M", "N"}, {134, "AKL", "K", "L"}, {136, "AIJ", "I", "J"},
        {0, "AB", "C", "D"},      {238, "AB", "C", "D"}, {130, "AB", "C", "D"},  {1, "AB", "C", "D"},
    };
    const CBreakChars& sets = CBreakChars::Get();
    for (const Case& c : cases) {
        CBreakChars::Rules rules = sets.ForCharset(c.charSet);
        // The rules hold pointers, so each is dereferenced and compared by value with the set
        // built from letters.
        EXPECT_TRUE(*rules.breaks == Lists(c.breaks)) << int(c.charSet);
        EXPECT_TRUE(*rules.notAtLineEnd == Lists(c.notAtEnd)) << int(c.charSet);
        EXPECT_TRUE(*rules.notAtLineStart == Lists(c.notAtStart)) << int(c.charSet);
    }
    // The western rules point at the very object WesternBreaks returns, not at a copy of it.
    EXPECT_EQ(&sets.WesternBreaks(), sets.ForCharset(0).breaks);
}
