/*
 * Exercises CxWStringArray: element access and insertion, case-insensitive lookup, blank trimming
 * with removal of empty entries, and the archive form that Serialize writes and reads. Two local
 * helpers fill an array with copies and read it back as std::u16string values, so whole contents
 * compare in one expectation. Load tests start from a non-empty array, which shows that a load
 * replaces old elements and that a load cut short keeps the elements read so far. Allocation is
 * measured during loads so a stored element count cannot size a buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CxWStringArray.h"
#include "TextTestUtil.h"

using namespace texttest;

namespace {

// Uses AddCopy, so each temporary CxWString built from a text is not kept by the array.
void Fill(CxWStringArray& a, const std::vector<std::u16string>& texts)
{
    for (const std::u16string& t : texts) a.AddCopy(CxWString(t.c_str()));
}

std::vector<std::u16string> Texts(const CxWStringArray& a)
{
    std::vector<std::u16string> out;
    // Walks indices 0 to GetSize, so the vector keeps the array's order.
    for (DWORD i = 0; i < a.GetSize(); ++i) out.emplace_back(a.GetAt(i).GetString());
    return out;
}

}  // namespace

TEST(CxWStringArray, ElementsAndOwnership)
{
    CxWStringArray a;
    EXPECT_EQ(a.GetSize(), 0u);
    // The test never deletes this pointer after Add; it stays as element 0 until RemoveAll. Add
    // returns the new index (0), and AddCopy then returns 1.
    CxWString* owned = new CxWString(u"one");
    EXPECT_EQ(a.Add(owned), 0u);
    EXPECT_EQ(a.AddCopy(CxWString(u"two")), 1u);
    // Inserting into m_Array at index 1 shifts "two" to index 2, which the next two checks rely
    // on.
    a.m_Array.InsertAt(1, new CxWString(u"between"));
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"one", u"between", u"two"}));
    EXPECT_EQ(std::u16string(a[2].GetString()), u"two");
    // Any index at or past GetSize, even the largest DWORD, yields an empty string rather than
    // failing.
    EXPECT_TRUE(a.GetAt(3).IsEmpty());  // out of range
    EXPECT_TRUE(a.GetAt(0xFFFFFFFF).IsEmpty());
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0u);
}

TEST(CxWStringArray, FindNoCase)
{
    CxWStringArray a;
    Fill(a, {u"Alpha", u"beta", u"BETA", u"\u00E9t\u00E9"});
    struct Case { const char* name; std::u16string text; bool found; unsigned index; };
    // "Beta" matches both "beta" and "BETA", but the lower index, 1, is reported. The accented
    // entry is stored lower-case, so an upper-case accented query misses while a query differing
    // only in A-Z matches.
    const Case cases[] = {
        {"same case", u"Alpha", true, 0},
        {"other case, first match", u"Beta", true, 1},
        {"letters beyond A-Z keep their case", u"\u00C9t\u00C9", false, 0},
        {"exact accented", u"\u00E9T\u00E9", true, 3},
        {"missing", u"gamma", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 means an unset output would fail the check. The second call passes
        // nullptr to show that the index output is optional.
        unsigned index = 99;
        EXPECT_EQ(a.FindNoCase(CxWString(c.text.c_str()), &index), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.name;
        }
        EXPECT_EQ(a.FindNoCase(CxWString(c.text.c_str()), nullptr), c.found) << c.name;
    }
    CxWStringArray empty;
    EXPECT_FALSE(empty.FindNoCase(CxWString(u""), nullptr));
}

TEST(CxWStringArray, TrimAndRemoveEmpty)
{
    CxWStringArray a;
    Fill(a, {u"  a ", u"", u"   ", u"b  "});
    // Both trims return 4 although the right trim changes only two entries, so the value matches
    // the element count. Entries of only blanks become empty but stay in the array.
    EXPECT_EQ(a.TrimLeftBlanks(), 4);
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a ", u"", u"", u"b  "}));
    EXPECT_EQ(a.TrimRightBlanks(), 4);
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"", u"", u"b"}));
    a.RemoveEmpty();
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(CxWStringArray, ArchiveForm)
{
    CxWStringArray a;
    Fill(a, {u"ab", u"", u"c"});
    Bytes bytes = Store([&](CArchive& ar) { a.Serialize(ar); });
    // A 32-bit little-endian count (3), then each element as a 32-bit unit count and its UTF-16LE
    // units: 2 with "ab", 0, then 1 with "c".
    EXPECT_EQ(Hex(bytes), "03 00 00 00 02 00 00 00 61 00 62 00 00 00 00 00 01 00 00 00 63 00");

    struct Case { const char* name; const char* bytes; bool throws; std::vector<std::u16string> texts; };
    // In "ends early" the count says 3, but only two elements and two stray bytes follow, so
    // endOfFile is thrown after "a" and "b" were appended.
    const Case cases[] = {
        {"whole", "02 00 00 00 01 00 00 00 61 00 01 00 00 00 62 00", false, {u"a", u"b"}},
        {"empty", "00 00 00 00", false, {}},
        {"ends early, elements read kept", "03 00 00 00 01 00 00 00 61 00 01 00 00 00 62 00 05 00", true, {u"a", u"b"}},
        {"huge count", "FF FF FF FF 01 00 00 00 61 00", true, {u"a"}},
    };
    for (const Case& c : cases) {
        CxWStringArray back;
        // The "old" element never survives a load, even a load that throws.
        Fill(back, {u"old"});
        CMemFile file(FromHex(c.bytes));
        CArchive ar(&file, CArchive::load);
        bool threw = false;
        try {
            back.Serialize(ar);
        } catch (const CArchiveException& e) {
            threw = true;
            // Only endOfFile is accepted; any other exception type escapes the try and fails the
            // test.
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.name;
        }
        EXPECT_EQ(threw, c.throws) << c.name;
        EXPECT_EQ(Texts(back), c.texts) << c.name;
    }
}

// The count of a stored array never sizes anything: elements are appended as
// they are read.
TEST(CxWStringArray, LoadNeverSizesFromTheCount)
{
    struct Case { const char* name; const char* bytes; };
    // Little-endian counts of 16,777,216 and 2,147,483,647, each followed by a single element.
    const Case cases[] = {
        {"count 01000000, one element", "00 00 00 01 01 00 00 00 61 00"},
        {"count 7FFFFFFF, one element", "FF FF FF 7F 01 00 00 00 61 00"},
    };
    for (const Case& c : cases) {
        CxWStringArray back;
        CMemFile file(FromHex(c.bytes));
        bool threw = false;
        // The archive is constructed inside the measured lambda, so its own allocations count
        // toward the limit below.
        std::size_t largest = LargestAllocationDuring([&] {
            try {
                CArchive ar(&file, CArchive::load);
                back.Serialize(ar);
            } catch (const CArchiveException& e) {
                threw = e.m_cause == CArchiveException::endOfFile;
            } catch (...) {
                // any other exception is a fault of this row
            }
        });
        EXPECT_TRUE(threw) << c.name;
        // 65536 bytes is far below what either count would need as a pointer table.
        EXPECT_LT(largest, 65536u) << c.name;
        EXPECT_EQ(Texts(back), (std::vector<std::u16string>{u"a"})) << c.name;
    }
}
