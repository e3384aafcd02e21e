/*
 * Checks CxArray and CxByteArray: growth of the capacity, resizing, insertion, the archive form,
 * runtime class names and Find. The largest group loads damaged or oversized archive bytes through
 * LoadDamaged. Each load starts from an array that holds one element and records the exception
 * cause, the biggest allocation made and what is left in the array. A failed load must throw end
 * of file, allocate nothing near the claimed count and leave the array empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "AllocationWatch.h"
#include "CMemFile.h"
#include "CxArray.h"
#include "LyingFile.h"

namespace {

// Loads bytes into a fresh array holding one element; the archive cause (-1: none, -2: another),
// the largest allocation meanwhile, and the size and block left.
template <typename T>
struct DamagedLoad {
    int cause = -1;
    size_t largest = 0;
    DWORD size = 0;
    const T* data = nullptr;
};

// lying: the bytes come from a file that claims to hold 3 GB.
template <typename T>
DamagedLoad<T> LoadDamaged(const Bytes& bytes, bool lying = false)
{
    // The element 42 is there so that the later checks of size 0 and a null block show that the
    // failed load cleared old contents and did not merely skip them.
    DamagedLoad<T> r;
    CxArray<T> a;
    a.Add(42);
    // The file and the archive are built inside the measured lambda, so their own buffers count
    // toward the largest allocation as well.
    r.largest = LargestAllocationDuring([&] {
        CMemFile memory(bytes);
        LyingFile liar(bytes);
        CFile& file = lying ? static_cast<CFile&>(liar) : memory;
        CArchive ar(&file, lying ? UINT(CArchive::load | CArchive::bNoFlushOnDelete) : UINT(CArchive::load));
        try {
            a.Serialize(ar);
        } catch (const CArchiveException& e) {
            r.cause = e.m_cause;
        } catch (const CException&) {
            r.cause = -2;  // another failure, such as running out of memory
        }
    });
    // Read after the archive is gone, so this is the state a caller would see once the exception
    // has been handled.
    r.size = a.GetSize();
    r.data = a.GetData();
    return r;
}

}  // namespace

TEST(CxArray, CapacitiesWhileGrowingOneByOne)
{
    CxArray<unsigned int> a;
    std::vector<DWORD> capacities;
    for (unsigned i = 0; i < 45; ++i) {
        a.Add(i);
        if (capacities.empty() || capacities.back() != a.GetCapacity()) capacities.push_back(a.GetCapacity());
    }
    // The expected list implies a step of the count divided by eight, with four as the least: from
    // 1 to 37 the step is 4, and at 41 it is 41 / 8 = 5, giving 46.
    EXPECT_EQ(capacities, (std::vector<DWORD>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46}));  // 41 / 8 = 5 from 41 on
    for (unsigned i = 0; i < 45; ++i) ASSERT_EQ(a[i], i);
}

TEST(CxArray, GrowthSteps)
{
    struct Case { const char* name; DWORD size; DWORD growBy; DWORD want; };
    const Case cases[] = {
        {"an eighth of 100", 100, 0, 112},
        {"an eighth just below 8200", 8199, 0, 8199 + 1024},
        {"1024 from 8200 on", 10000, 0, 11024},
        {"stored grow-by", 10, 3, 13},
    };
    for (const Case& c : cases) {
        CxArray<unsigned char> a;
        // SetSize sets the capacity to exactly the size, so only the following Add grows by a
        // step: 100 / 8 = 12 gives 112, 8199 / 8 = 1024 gives 9223, 10000 is held at a step of
        // 1024, and a stored grow-by of 3 gives 13.
        a.SetSize(c.size, static_cast<int>(c.growBy));
        ASSERT_EQ(a.GetCapacity(), c.size) << c.name;
        a.Add(1);
        EXPECT_EQ(a.GetCapacity(), c.want) << c.name;
        EXPECT_EQ(a.GetSize(), c.size + 1) << c.name;
    }
    // The step comes from the count, not from the size asked for.
    CxArray<unsigned char> b;
    // With 2 elements the step would be only 4, yet the capacity becomes exactly 100, because the
    // size asked for is more than the count plus the step.
    b.SetSize(2);
    b.SetSize(100);
    EXPECT_EQ(b.GetCapacity(), 100u);
}

TEST(CxArray, ResizeKeepsOldValuesAndZeroFills)
{
    CxArray<unsigned int> a;
    a.SetSize(4);
    for (unsigned i = 0; i < 4; ++i) a[i] = i + 10;
    // Shrinking keeps the block. Growing back within the capacity does not clear it, but
    // SetSize(0) frees it, and a fresh SetSize(3) starts from a zeroed block.
    a.SetSize(1);
    a.SetSize(4);
    EXPECT_EQ(a[3], 13u);  // shrink and regrow within the capacity shows the old values
    a.SetSize(0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 0u);
    a.SetSize(3);
    EXPECT_EQ(a.GetCapacity(), 3u);
    EXPECT_EQ(a[0] + a[1] + a[2], 0u);
}

TEST(CxArray, InsertSetAtGrowSwap)
{
    CxArray<unsigned int> a;
    a.Add(1);
    a.Add(2);
    // InsertAt(index, value, count) inserts count copies. An index past the end first pads the
    // array with zeros. SetAtGrow does the same when it writes past the end.
    a.InsertAt(1, 7, 2);  // 1 7 7 2
    a.InsertAt(6, 9);     // past the end: 1 7 7 2 0 0 9
    a.SetAtGrow(8, 5);    // 1 7 7 2 0 0 9 0 5
    a.Swap(0, 8);
    std::vector<unsigned> got(a.GetData(), a.GetData() + a.GetSize());
    EXPECT_EQ(got, (std::vector<unsigned>{5, 7, 7, 2, 0, 0, 9, 0, 1}));
    // Add returns the index of the new element, 9 after the nine elements above.
    EXPECT_EQ(a.Add(4), 9u);
}

TEST(CxArray, ArchiveForm)
{
    CxArray<unsigned char> a;
    a.Add(1);
    a.Add(2);
    a.Add(3);
    Bytes bytes = Store(a);
    // The header is three little-endian DWORDs: element size 1, count 3 and grow-by 0. The three
    // element bytes follow.
    EXPECT_EQ(bytes, (Bytes{0x01, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03}));

    CxArray<unsigned int> b;
    b.SetSize(0, 7);
    // Element size 4, count 2, grow-by FF FF FF FF, then the two elements 1 and 2. The load gives
    // a capacity of exactly 2 and keeps the grow-by of 7 set before it.
    Bytes ints = {0x04, 0, 0, 0, 0x02, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0};
    CMemFile file(ints);
    CArchive ar(&file, CArchive::load);
    b.Serialize(ar);
    EXPECT_EQ(b.GetGrowBy(), 7u);  // FF FF FF FF keeps the array's own
    EXPECT_EQ(b.GetSize(), 2u);
    EXPECT_EQ(b.GetCapacity(), 2u);
    EXPECT_EQ(b[1], 2u);
}

TEST(CxArray, DamagedCountThrowsBeforeAllocating)
{
    struct Case { const char* name; bool bytes; Bytes data; };
    // The first two claim 0x7FFFFFFF elements against 10 bytes. The next two are one element or
    // one byte short, and the last ends inside the header. Each must fail as end of file.
    const Case cases[] = {
        {"2^31 elements, 10 bytes left", false,
         {0x04, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"2^31 bytes, 10 bytes left", true,
         {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"one element short", false, {0x04, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}},
        {"one byte short", true, {0x01, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"header cut", false, {0x04, 0, 0, 0, 0x02, 0}},
    };
    for (const Case& c : cases) {
        int cause;
        size_t largest;
        DWORD size;
        const void* data;
        if (c.bytes) {
            const auto r = LoadDamaged<unsigned char>(c.data);
            cause = r.cause, largest = r.largest, size = r.size, data = r.data;
        } else {
            const auto r = LoadDamaged<unsigned int>(c.data);
            cause = r.cause, largest = r.largest, size = r.size, data = r.data;
        }
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        // A count read from the header must not be allocated before its bytes are known to be
        // there, so every allocation stays under 64 KiB.
        EXPECT_LT(largest, 65536u) << c.name << ": allocated for the claimed count";
        EXPECT_EQ(size, 0u) << c.name;
        EXPECT_EQ(data, nullptr) << c.name;
    }
}

// A count that a file claiming 3 GB seems to hold: one no array holds (2^31
// bytes or more) is end of file at once; a smaller one grows with the bytes
// that arrive and ends there.
TEST(CxArray, CountsThatALyingFileVouchesForFailAsEndOfFile)
{
    struct Case { const char* name; bool bytes; Bytes data; };
    // Counts 0x80000000, 0xBFFFFFFF and 0x7FFFFFFF bytes, and 0x20000000, 0x1FFFFFFF and
    // 0x40000000 elements of 4 bytes (2^31, just under 2^31 and 2^32 bytes). Only 3 bytes really
    // follow.
    const Case cases[] = {
        {"2^31 bytes", true, {0x01, 0, 0, 0, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0, 1, 2, 3}},
        {"3 GB - 1 bytes", true, {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xBF, 0, 0, 0, 0, 1, 2, 3}},
        {"2^31 - 1 bytes", true, {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 2, 3}},
        {"2^29 elements of 4 bytes", false, {0x04, 0, 0, 0, 0x00, 0x00, 0x00, 0x20, 0, 0, 0, 0, 1, 2, 3}},
        {"2^29 - 1 elements of 4 bytes", false, {0x04, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x1F, 0, 0, 0, 0, 1, 2, 3}},
        {"2^30 elements of 4 bytes", false, {0x04, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        int cause;
        size_t largest;
        DWORD size;
        if (c.bytes) {
            const auto r = LoadDamaged<unsigned char>(c.data, true);
            cause = r.cause, largest = r.largest, size = r.size;
        } else {
            const auto r = LoadDamaged<unsigned int>(c.data, true);
            cause = r.cause, largest = r.largest, size = r.size;
        }
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        // The array may grow with the few bytes that arrive, so the bound here is 1 MiB and not
        // the 64 KiB used for an honest file.
        EXPECT_LT(largest, size_t(1) << 20) << c.name << ": allocated for the claimed count";
        EXPECT_EQ(size, 0u) << c.name;
    }
}

TEST(CxArray, RunTimeClassNames)
{
    struct Case { const CObject& array; const char* name; };
    const CxArray<unsigned char> bytes;
    const CxByteArray byteArray;
    const CxArray<unsigned int> numbers;
    const CxArray<CxWString*> wide;
    const CxArray<CxWcpString*> paged;
    const Case cases[] = {
        {bytes, "CxArray<unsigned char>"},
        {byteArray, "CxArray<unsigned char>"},
        {numbers, "CxArray<unsigned int>"},
        {wide, "CxArray<CxWString*>"},
        {paged, "CxArray<CxWcpString*>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.array.GetRuntimeClass()->m_lpszClassName, c.name) << c.name;
        EXPECT_TRUE(c.array.IsKindOf(RUNTIME_CLASS(CObject))) << c.name;
    }
}

TEST(CxByteArray, Find)
{
    CxByteArray a;
    unsigned index = 99;
    EXPECT_FALSE(a.Find(1, &index, 0));
    for (unsigned char v : {5, 6, 5}) a.Add(v);
    struct Case { unsigned char value; unsigned start; bool found; unsigned index; };
    // Find(value, index, start) searches from start on. The 6 at index 1 is not found from 2, a
    // start equal to the size finds nothing, and the second 5 is found at 2 when the search starts
    // at 1.
    const Case cases[] = {{5, 0, true, 0}, {5, 1, true, 2}, {6, 2, false, 0}, {5, 3, false, 0}, {9, 0, false, 0}};
    for (const Case& c : cases) {
        unsigned got = 1234;
        EXPECT_EQ(a.Find(c.value, &got, c.start), c.found) << int(c.value) << "@" << c.start;
        if (c.found) {
            EXPECT_EQ(got, c.index);
        }
    }
    // A null index pointer is allowed when only the found result matters.
    EXPECT_TRUE(a.Find(6, nullptr, 0));
}
