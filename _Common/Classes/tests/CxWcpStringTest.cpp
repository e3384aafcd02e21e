/*
 * Tests for CxWcpString, a UTF-16 text tagged with a 16-bit code page, and for CxWcpStringArray, a
 * list of them. Each test builds values with the helpers below, runs one operation, and compares
 * plain (page, text) pairs. The text tests cover construction, copying, case changes, a
 * "page|text" text form and the archive form. The array tests cover search, sorting with a
 * permutation, range extraction, equality, resizing and loading damaged archives.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CxWcpString.h"
#include "CxWcpStringArray.h"
#include "TextTestUtil.h"

using namespace texttest;

namespace {

using Item = std::pair<WORD, std::u16string>;

// Builds a value from UTF-16 text, so tests can state the exact code units they expect without
// going through any code-page conversion.
CxWcpString Make(WORD cp, const std::u16string& text) { return CxWcpString(CxWString(text.c_str()), cp); }

void Fill(CxWcpStringArray& a, const std::vector<Item>& items)
{
    for (const Item& i : items) a.AddCopy(Make(i.first, i.second));
}

// Copies every element out as a (page, text) pair so that whole arrays compare with one EXPECT_EQ
// and print readably when they differ.
std::vector<Item> Items(const CxWcpStringArray& a)
{
    std::vector<Item> out;
    for (DWORD i = 0; i < a.GetSize(); ++i) {
        CxWcpString e = a.GetAt(i);
        out.emplace_back(e.m_CodePage, e.m_Text.GetString());
    }
    return out;
}

}  // namespace

TEST(CxWcpString, ConstructionAndCopies)
{
    CxWcpString empty;
    // A default value carries page 1252, not 0; later tests rely on this for padding and
    // out-of-range reads.
    EXPECT_EQ(empty.m_CodePage, 1252);
    EXPECT_TRUE(empty.m_Text.IsEmpty());
    // Narrow input is decoded with the given page, and ToMultiByte below must give back the same
    // bytes and report the page through its out parameter.
    CxWcpString cyr("\xCF\xF0\xE8", 1251);
    EXPECT_EQ(std::u16string(cyr.m_Text.GetString()), u"\u041F\u0440\u0438");
    CxWcpString copy(cyr);
    EXPECT_EQ(copy.m_CodePage, 1251);
    EXPECT_EQ(copy.m_Text, cyr.m_Text);
    WORD cp = 0;
    EXPECT_EQ(copy.ToMultiByte(&cp).str(), "\xCF\xF0\xE8");
    EXPECT_EQ(cp, 1251);
    // The page is cut to 16 bits, so 0x10000 + 1250 becomes 1250 rather than being rejected.
    CxWcpString wide("x", 0x10000 + 1250);
    EXPECT_EQ(wide.m_CodePage, 1250);  // kept in 16 bits
    // A count running past the end is clamped: from index 1 of three characters only two remain,
    // and the page carries over.
    CxWcpString piece = Make(1253, u"\u03B1\u03B2\u03B3").Mid(1, 5);
    EXPECT_EQ(piece.m_CodePage, 1253);
    EXPECT_EQ(std::u16string(piece.m_Text.GetString()), u"\u03B2\u03B3");
    CxWcpString cased = Make(1252, u"a\u00E9Z");
    // The expected text keeps U+00E9 unchanged under both case changes; only Z and a move.
    cased.MakeUpper();
    EXPECT_EQ(std::u16string(cased.m_Text.GetString()), u"A\u00E9Z");
    cased.MakeLower();
    EXPECT_EQ(std::u16string(cased.m_Text.GetString()), u"a\u00E9z");
    CxWcpString none;
    none.MakeUpper();
    EXPECT_TRUE(none.m_Text.IsEmpty());
}

TEST(CxWcpString, TextForm)
{
    // The text form is the decimal page, a bar, then the text as UTF-8.
    EXPECT_EQ(Hex(Make(1252, u"\u00E9").ToText().str()), Hex(std::string("1252|\xC3\xA9")));
    EXPECT_EQ(Make(65001, u"").ToText().str(), "65001|");

    struct Case { const char* name; const char* text; WORD cp; std::u16string want; };
    const Case cases[] = {
        {"no bar", "abc", 1252, u""},
        {"two bars", "1251|a|b", 1251, u"a|b"},
        {"UTF-8 text", "1252|\xC3\xA9t\xC3\xA9", 1252, u"\u00E9t\u00E9"},
        {"number not read", "x|y", 0, u"y"},
        {"kept in 16 bits", "70000|z", 4464, u"z"},
        {"negative", "-1|q", 65535, u"q"},
        {"blanks before the number", "  932|", 932, u""},
        {"bar first", "|abc", 0, u"abc"},
        {"overflowing number", "99999999999999|a", 65535, u"a"},
    };
    for (const Case& c : cases) {
        CxWcpString s = CxWcpString::FromText(CString(c.text));
        EXPECT_EQ(s.m_CodePage, c.cp) << c.name;
        EXPECT_EQ(std::u16string(s.m_Text.GetString()), c.want) << c.name;
    }

    // Round trips include a bar inside the text, a surrogate pair and page 0, none of which may be
    // lost or altered.
    const Item roundTrips[] = {{1251, u"\u041F|x"}, {936, u"\u4E2D"}, {1252, u"\xD83D\xDE00"}, {0, u""}};
    for (const Item& i : roundTrips) {
        CxWcpString back = CxWcpString::FromText(Make(i.first, i.second).ToText());
        EXPECT_EQ(back.m_CodePage, i.first);
        EXPECT_EQ(std::u16string(back.m_Text.GetString()), i.second);
    }
}

TEST(CxWcpString, ArchiveForm)
{
    CxWcpString s = Make(1251, u"a");
    Bytes bytes = Store([&](CArchive& ar) { s.Serialize(ar); });
    // The expected bytes pin the stored layout, so any change to field order or widths in
    // Serialize fails here.
    EXPECT_EQ(Hex(bytes), "E3 04 01 00 00 00 61 00");
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CxWcpString back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_CodePage, 1251);
    EXPECT_EQ(back.m_Text, s.m_Text);
}

TEST(CxWcpStringArray, Find)
{
    CxWcpStringArray a;
    Fill(a, {{1251, u"abc"}, {1252, u"Abc"}, {1252, u"x"}});
    // Matching ignores letter case but needs the same page, and the lowest matching index is
    // reported. The index starts at 99 and is checked only when something was found.
    struct Case { const char* name; Item key; bool found; unsigned index; };
    const Case cases[] = {
        {"another case, same page", {1252, u"ABC"}, true, 1},
        {"same letters, another page", {1250, u"abc"}, false, 0},
        {"first page that matches", {1251, u"ABC"}, true, 0},
        {"missing", {1252, u"y"}, false, 0},
    };
    for (const Case& c : cases) {
        unsigned index = 99;
        EXPECT_EQ(a.Find(Make(c.key.first, c.key.second), &index), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
}

TEST(CxWcpStringArray, Sort)
{
    struct Case { const char* name; std::vector<Item> items; std::vector<Item> sorted; std::vector<unsigned> order; };
    const Case cases[] = {
        {"page first, then text ignoring case",
         {{1251, u"b"}, {1252, u"a"}, {1251, u"A"}},
         {{1251, u"A"}, {1251, u"b"}, {1252, u"a"}},
         {2, 0, 1}},
        {"one element", {{1252, u"z"}}, {{1252, u"z"}}, {0}},
        {"none", {}, {}, {}},
        {"reversed",
         {{1252, u"e"}, {1252, u"d"}, {1252, u"c"}, {1252, u"b"}, {1252, u"a"}},
         {{1252, u"a"}, {1252, u"b"}, {1252, u"c"}, {1252, u"d"}, {1252, u"e"}},
         {4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        CxWcpStringArray a;
        Fill(a, c.items);
        CxArray<unsigned int> order;
        // The stray 77 must be gone afterwards, so Sort replaces the order array rather than
        // appending to it.
        order.Add(77);
        a.Sort(&order);
        EXPECT_EQ(Items(a), c.sorted) << c.name;
        std::vector<unsigned> got(order.GetData(), order.GetData() + order.GetSize());
        EXPECT_EQ(got, c.order) << c.name;
    }
    CxWcpStringArray unordered;
    Fill(unordered, {{1252, u"b"}, {1252, u"a"}});
    // A null order pointer still sorts the elements.
    unordered.Sort(nullptr);
    EXPECT_EQ(Items(unordered), (std::vector<Item>{{1252, u"a"}, {1252, u"b"}}));
}

TEST(CxWcpStringArray, ExtractRange)
{
    struct Case {
        const char* name;
        std::vector<Item> source;
        unsigned first, last;
        std::vector<Item> pieces;
        unsigned result;
    };
    const Case cases[] = {
        {"across two texts", {{1251, u"abc"}, {1252, u"def"}}, 2, 4, {{1251, u"c"}, {1252, u"de"}}, 2},
        {"element ending at first adds an empty piece", {{1251, u"abc"}, {1252, u"def"}}, 3, 4,
         {{1251, u""}, {1252, u"de"}}, 2},
        {"inside the first text", {{1250, u"abc"}, {1252, u"def"}, {1252, u"ghi"}}, 0, 0, {{1250, u"a"}}, 1},
        {"range ends before the texts do", {{1252, u"abc"}, {1252, u"def"}, {1252, u"ghi"}}, 1, 4,
         {{1252, u"bc"}, {1252, u"de"}}, 5},
        {"range beyond the texts", {{1252, u"ab"}}, 5, 9, {}, 1},
        {"open end", {{1252, u"ab"}, {1252, u"cd"}}, 1, 0xFFFFFFFF, {{1252, u"b"}, {1252, u"cd"}}, 2},
        {"empty source", {}, 0, 3, {}, 0},
    };
    for (const Case& c : cases) {
        CxWcpStringArray source, target;
        Fill(source, c.source);
        // None of the expected pieces contain "old", so ExtractRange replaces what the target
        // held.
        Fill(target, {{1252, u"old"}});
        EXPECT_EQ(target.ExtractRange(source, c.first, c.last), c.result) << c.name;
        EXPECT_EQ(Items(target), c.pieces) << c.name;
    }
}

TEST(CxWcpStringArray, EqualityAndSize)
{
    CxWcpStringArray a, b, c;
    Fill(a, {{1251, u"x"}, {1252, u"y"}});
    Fill(b, {{1250, u"x"}, {932, u"y"}});
    Fill(c, {{1251, u"X"}, {1252, u"y"}});
    // Equality compares only the texts, in order and with case, plus the element count.
    EXPECT_TRUE(a == b);  // pages are not compared
    EXPECT_FALSE(a == c);  // texts are, with their case
    // Growing pads with default values (page 1252, empty); shrinking keeps the leading elements.
    b.SetSize(3);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(Items(b).back(), (Item{1252, u""}));
    b.SetSize(1);
    EXPECT_EQ(Items(b), (std::vector<Item>{{1250, u"x"}}));
    EXPECT_EQ(b.GetAt(5).m_CodePage, 1252);  // out of range: an empty string
}

TEST(CxWcpStringArray, ArchiveForm)
{
    CxWcpStringArray a;
    Fill(a, {{1251, u"a"}, {1252, u""}});
    Bytes bytes = Store([&](CArchive& ar) { ar << a; });
    // Writing with operator<< and calling Serialize must give the same bytes.
    EXPECT_EQ(Hex(bytes), "02 00 00 00 E3 04 01 00 00 00 61 00 E4 04 00 00 00 00");
    EXPECT_EQ(Hex(Store([&](CArchive& ar) { a.Serialize(ar); })), Hex(bytes));

    struct Case { const char* name; Bytes bytes; bool throws; std::vector<Item> items; };
    Bytes cut = bytes;
    // Dropping the last three bytes cuts the second element short.
    cut.resize(bytes.size() - 3);
    const Case cases[] = {
        {"whole", bytes, false, {{1251, u"a"}, {1252, u""}}},
        {"ends early, elements read kept", cut, true, {{1251, u"a"}}},
        {"huge count", FromHex("FF FF FF FF E3 04 00 00 00 00"), true, {{1251, u""}}},
    };
    for (const Case& c : cases) {
        CxWcpStringArray back;
        // Every case expects "old" to be gone, so loading clears the array first, even when the
        // load later fails.
        Fill(back, {{1250, u"old"}});
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        bool threw = false;
        try {
            back.Serialize(ar);
        } catch (const CArchiveException& e) {
            threw = true;
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.name;
        }
        EXPECT_EQ(threw, c.throws) << c.name;
        EXPECT_EQ(Items(back), c.items) << c.name;
    }
}

// The count of a stored array never sizes anything: elements are appended as
// they are read.
TEST(CxWcpStringArray, LoadNeverSizesFromTheCount)
{
    struct Case { const char* name; const char* bytes; };
    const Case cases[] = {
        {"count 01000000, one element", "00 00 00 01 E3 04 01 00 00 00 61 00"},
        {"count 7FFFFFFF, one element", "FF FF FF 7F E3 04 01 00 00 00 61 00"},
    };
    for (const Case& c : cases) {
        CxWcpStringArray back;
        CMemFile file(FromHex(c.bytes));
        bool threw = false;
        // Records the largest single allocation during the load. Anything sized from the stored
        // count would far exceed 64 KiB, while one element needs only a few bytes.
        std::size_t largest = LargestAllocationDuring([&] {
            try {
                CArchive ar(&file, CArchive::load);
                ar >> back;
            } catch (const CArchiveException& e) {
                // Only an end-of-file archive error counts as the expected failure; any other
                // exception leaves threw false and fails the row.
                threw = e.m_cause == CArchiveException::endOfFile;
            } catch (...) {
                // any other exception is a fault of this row
            }
        });
        EXPECT_TRUE(threw) << c.name;
        EXPECT_LT(largest, 65536u) << c.name;
        EXPECT_EQ(Items(back), (std::vector<Item>{{1251, u"a"}})) << c.name;
    }
}
