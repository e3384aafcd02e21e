/*
 * These tests cover keyed collections that pair each key with an owned record. The stored form is
 * a count, a sorted byte, the keys and then the records, and the tests check that loading
 * reproduces it. The sorted byte decides the lookup: a nonzero byte makes Find use a binary
 * search, while zero means a linear scan that returns the first match. Load reports how many bytes
 * a load consumed. LoadKeys stores a collection, overwrites its sorted byte and loads it back,
 * which lets keys sit in any order under either flag. Further tests cover FindFrom and the plain
 * owning array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CDisciplineInfo.h"
#include "CKeyedObArray.h"
#include "CMediaRef.h"
#include "CMemFile.h"
#include "CMultiLangText.h"

namespace {

using RefCollection = CKeyedObArray<DWORD, CMediaRef>;

// Loads the collection from bytes; the number of bytes the load took.
template <typename T>
ULONGLONG Load(T& object, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    ar.Close();
    // The file position after Close is the number of bytes the load took. Tests use it to check
    // that a load stops at the collection's end.
    return file.GetPosition();
}

// A collection of the keys, stored with the sorted byte given, loaded back.
void LoadKeys(RefCollection& c, const std::vector<DWORD>& keys, BYTE sortedByte)
{
    RefCollection made;
    // Each record's media id is its key times 10, so a found record can be traced back to its key.
    // For example, key 5 holds 50.
    for (DWORD k : keys) made.AddNew(k)->m_dwMediaId = k * 10;
    Bytes bytes = Store(made);
    // Byte 4 is the sorted byte, the fifth of the five bytes an empty collection stores.
    // Overwriting it lets the flag claim any order whatever the keys are.
    bytes[4] = sortedByte;
    Load(c, bytes);
}

}  // namespace

TEST(CKeyedObArray, EmptyCollectionBytes)
{
    struct Case {
        const char* name;
        bool removeAll;
        Bytes bytes;
        bool sorted;
    };
    const Case cases[] = {
        {"new collection", false, {0, 0, 0, 0, 0}, false},
        {"after RemoveAll", true, {0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMultiLangText text;
        if (c.removeAll) {
            text.Add(3);
            text.RemoveAll();
        }
        EXPECT_EQ(text.IsSorted(), c.sorted);
        EXPECT_EQ(Store(text), c.bytes);
        // What follows the five bytes would be keys in CxArray form: none is read.
        Bytes withMore = c.bytes;
        withMore.insert(withMore.end(), {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9});
        CMultiLangText back;
        // back holds one text before the load, so the load must also discard existing content, not
        // just append.
        back.Add(1)->m_CodePage = 1250;
        // Exactly five bytes are consumed. A zero count ends the read before the appended bytes.
        EXPECT_EQ(Load(back, withMore), 5u);
        EXPECT_EQ(back.GetCount(), 0u);
        EXPECT_EQ(back.GetKeys().GetSize(), 0u);
        EXPECT_EQ(back.IsSorted(), c.sorted);
    }
}

// The disciplines that cgGetDisciplines lists store nothing of their own: a
// collection of them keeps its count, sorted byte and keys, and loads back
// whole from those bytes alone.
TEST(CKeyedObArray, RecordsThatStoreNothingKeepTheirKeys)
{
    CKeyedObArray<DWORD, CDisciplineInfo> made;
    made.AddNew(7)->m_byType = 1;
    made.AddNew(3);
    const Bytes bytes = Store(made);
    EXPECT_EQ(bytes, Bytes({2, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0}));
    CKeyedObArray<DWORD, CDisciplineInfo> back;
    EXPECT_EQ(Load(back, bytes), bytes.size());
    ASSERT_EQ(back.GetCount(), 2u);
    // Keys come back in stored order, 7 before 3, and are not re-sorted by the load.
    EXPECT_EQ(back.GetKeyAt(0), 7u);
    EXPECT_EQ(back.GetKeyAt(1), 3u);
    EXPECT_EQ(back.GetAt(0)->m_byType, 0);  // not stored: a new record's
    // Storing the loaded copy gives the same bytes, so these records round-trip even though they
    // store nothing of their own.
    EXPECT_EQ(Store(back), bytes);
}

TEST(CKeyedObArray, Lookups)
{
    struct Case {
        const char* name;
        std::vector<DWORD> keys;
        BYTE sortedByte;  // as stored in the file
        DWORD key;
        bool found;
        DWORD index;
    };
    // index is the expected position. In a sorted collection the binary search returns the first
    // of equal keys: with 3,5,5,9 key 5 is found at 1, and with 5,5,5,9 at 0.
    const Case cases[] = {
        {"sorted: first of two equal keys", {3, 5, 5, 9}, 1, 5, true, 1},
        {"sorted: first of three equal keys", {5, 5, 5, 9}, 1, 5, true, 0},
        {"sorted: the last key", {3, 5, 5, 9}, 1, 9, true, 3},
        {"sorted: a key between", {3, 5, 5, 9}, 1, 4, false, 0},
        {"sorted: below the first", {3, 5, 5, 9}, 1, 1, false, 0},
        {"sorted: one key", {4}, 1, 4, true, 0},
        {"sorted: empty", {}, 1, 4, false, 0},
        // Keys out of order under the flag: the binary search misses what a linear one finds.
        {"sorted byte 2 reads as sorted", {9, 5, 3}, 2, 9, false, 0},
        {"sorted byte 1, keys out of order", {9, 5, 3}, 1, 5, true, 1},
        {"unsorted: the same keys", {9, 5, 3}, 0, 9, true, 0},
        {"unsorted: first match", {5, 3, 5}, 0, 5, true, 0},
        {"unsorted: a later key", {5, 3, 5}, 0, 3, true, 1},
        {"unsorted: missing", {5, 3, 5}, 0, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefCollection keyed;
        LoadKeys(keyed, c.keys, c.sortedByte);
        // Any nonzero sorted byte reads as sorted, for example 2.
        EXPECT_EQ(keyed.IsSorted(), c.sortedByte != 0);
        // 0xDEAD is a sentinel. A miss must leave the out index as it was.
        DWORD index = 0xDEAD;
        ASSERT_EQ(keyed.Find(c.key, &index), c.found);
        if (!c.found) {
            EXPECT_EQ(index, 0xDEADu);
            EXPECT_EQ(keyed.Find(c.key), nullptr);
            continue;
        }
        EXPECT_EQ(index, c.index);
        // Find without an index returns the same record as GetAt at the found position.
        ASSERT_EQ(keyed.Find(c.key), keyed.GetAt(c.index));
        EXPECT_EQ(keyed.GetKeyAt(index), c.key);
        // The media id confirms that key and record stay paired after the load.
        EXPECT_EQ(keyed.GetAt(index)->m_dwMediaId, c.keys[c.index] * 10);
    }
}

TEST(CKeyedObArray, AddNewClearsTheSortedFlag)
{
    struct Case {
        const char* name;
        std::vector<DWORD> keys;
        DWORD added;
    };
    const Case cases[] = {
        {"largest key", {3, 5}, 9},
        {"smallest key", {3, 5}, 1},
        {"empty collection", {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefCollection keyed;
        LoadKeys(keyed, c.keys, 1);
        ASSERT_TRUE(keyed.IsSorted());
        // AddNew appends at the end and clears the flag even when the new key is the largest.
        // Store then writes sorted byte 0.
        CMediaRef* record = keyed.AddNew(c.added);
        EXPECT_FALSE(keyed.IsSorted());
        ASSERT_EQ(keyed.GetCount(), c.keys.size() + 1);
        EXPECT_EQ(keyed.GetAt(keyed.GetCount() - 1), record);
        EXPECT_EQ(keyed.GetKeyAt(keyed.GetCount() - 1), c.added);
        // The appended key is still found once the flag is cleared, through the unsorted search.
        EXPECT_EQ(keyed.Find(c.added), record);
        EXPECT_EQ(Store(keyed)[4], 0);
    }
}

// FindFrom searches from start onward. With keys 5,3,5, key 5 from start 1 is found at 2. A start
// at or past the count finds nothing and leaves the index untouched. A null index pointer is
// accepted.
TEST(CKeyedObArray, FindFrom)
{
    struct Case {
        const char* name;
        std::vector<DWORD> keys;
        DWORD key, start;
        bool found;
        DWORD index;
    };
    const Case cases[] = {
        {"from 0", {5, 3, 5}, 5, 0, true, 0},
        {"from 1", {5, 3, 5}, 5, 1, true, 2},
        {"from the match", {5, 3, 5}, 5, 2, true, 2},
        {"start at the count", {5, 3, 5}, 5, 3, false, 0},
        {"start past the count", {5, 3, 5}, 5, 100, false, 0},
        {"no match after start", {5, 3, 5}, 3, 2, false, 0},
        {"empty", {}, 5, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefCollection keyed;
        // Keys added with AddNew leave the collection unsorted, so FindFrom is checked on the
        // insertion order.
        for (DWORD k : c.keys) keyed.AddNew(k);
        DWORD index = 0xDEAD;
        EXPECT_EQ(keyed.FindFrom(c.key, &index, c.start), c.found);
        EXPECT_EQ(index, c.found ? c.index : 0xDEADu);
        EXPECT_EQ(keyed.FindFrom(c.key, nullptr, c.start), c.found);
    }
}

TEST(COwningObArray, GetAtAndRemoveAll)
{
    COwningObArray<CMediaRef> refs;
    CMediaRef* first = refs.AddNew();
    // Add returns the new element's index, which is 1 here because AddNew took index 0.
    EXPECT_EQ(refs.Add(new CMediaRef(2, 40, 7)), 1u);
    EXPECT_EQ(refs.GetAt(0), first);
    EXPECT_EQ(refs.GetAt(1)->m_dwMediaId, 7u);
    // GetAt outside the range returns null, even for the largest DWORD index.
    EXPECT_EQ(refs.GetAt(2), nullptr);
    EXPECT_EQ(refs.GetAt(0xFFFFFFFF), nullptr);
    refs.RemoveAll();
    EXPECT_EQ(refs.GetCount(), 0u);
    EXPECT_EQ(refs.GetAt(0), nullptr);
    // An emptied owning array stores four zero bytes, one fewer than a keyed collection's five.
    EXPECT_EQ(Store(refs), (Bytes{0, 0, 0, 0}));
}
