/*
 * Checks how CMapSer archives a map: a 4-byte little-endian count, then each key and value in
 * ascending key order, with nested maps written in place. Loading replaces the map's contents. On
 * damaged or lying input it throws an end-of-file CArchiveException, leaves the map empty and
 * makes no large allocation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "ArchiveBytes.h"
#include "AllocationWatch.h"
#include "CMapSer.h"
#include "CMemFile.h"
#include "LyingFile.h"

namespace {

// Reads bytes into a map through an in-memory file and a loading CArchive.
template <typename M>
void Load(M& map, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    map.Serialize(ar);
}

enum class Kind : unsigned { A = 1, B = 0x102 };

}  // namespace

TEST(CMapSer, StoresPairsInKeyOrder)
{
    using Pairs = std::vector<std::pair<WORD, BYTE>>;
    struct Case { const char* name; Pairs inserted; };
    const Case cases[] = {
        {"larger key first", {{5, 1}, {3, 2}}},
        {"smaller key first", {{3, 2}, {5, 1}}},
    };
    for (const Case& c : cases) {
        CMapSer<WORD, BYTE> m;
        for (const auto& [k, v] : c.inserted) m[k] = v;
        // Whatever the insertion order, the count 2 is followed by key 3 as 03 00 with value 02,
        // then key 5 as 05 00 with value 01.
        EXPECT_EQ(Store(m), (Bytes{0x02, 0, 0, 0, 0x03, 0x00, 0x02, 0x05, 0x00, 0x01})) << c.name;
    }

    CMapSer<WORD, BYTE> m;
    m[5] = 1;

    CMapSer<WORD, BYTE> empty;
    EXPECT_EQ(Store(empty), (Bytes{0, 0, 0, 0}));
    // m held key 5, so loading a count of 0 must clear it.
    Load(m, {0, 0, 0, 0});
    EXPECT_TRUE(m.empty());
}

TEST(CMapSer, KeyEncodings)
{
    CMapSer<Kind, WORD> byKind;
    byKind[Kind::B] = 0x0304;  // only the low byte of the type is kept
    // Kind::B is 0x102 yet is written as the single byte 0x02; the WORD value 0x0304 follows as 04
    // 03.
    EXPECT_EQ(Store(byKind), (Bytes{1, 0, 0, 0, 0x02, 0x04, 0x03}));
    CMapSer<DWORD, BYTE> wide;
    wide[0x01020304] = 9;
    // A DWORD key takes four little-endian bytes: 0x01020304 is written as 04 03 02 01.
    EXPECT_EQ(Store(wide), (Bytes{1, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x09}));
}

TEST(CMapSer, NestedMapsRoundTrip)
{
    CMapSer<DWORD, CMapSer<WORD, BYTE>> m;
    m[7][2] = 3;
    Bytes bytes = Store(m);
    // Outer count, DWORD key 7, inner count, WORD key 2 and BYTE value 3 give 4 + 4 + 4 + 2 + 1 =
    // 15 bytes.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 2 + 1);
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3}));

    CMapSer<DWORD, CMapSer<WORD, BYTE>> back;
    back[1][1] = 1;  // loading replaces what was there
    Load(back, bytes);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[7].size(), 1u);
    EXPECT_EQ(back[7][2], 3);
}

TEST(CMapSer, DamagedInputLeavesTheMapEmpty)
{
    struct Case { const char* name; Bytes bytes; };
    // The first count claims 0x7FFFFFFF entries; the second file ends inside its second entry; the
    // third claims 65535 inner entries but holds bytes for one.
    const Case cases[] = {
        {"count far beyond the data", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 9, 9}},
        {"inner map cut", {2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 8, 0, 0, 0, 5, 0, 0, 0, 1}},
        {"inner count too large", {1, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0, 0, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        CMapSer<DWORD, CMapSer<WORD, BYTE>> m;
        m[1][1] = 1;
        int cause = -1;
        const size_t largest = LargestAllocationDuring([&] {
            try {
                Load(m, c.bytes);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        EXPECT_LT(largest, 65536u) << c.name;
        EXPECT_TRUE(m.empty()) << c.name;
    }
}

// Counts that a file claiming 3 GB seems to hold: end of file, nothing large
// allocated, the map left empty.
TEST(CMapSer, CountsThatALyingFileVouchesForFailAsEndOfFile)
{
    struct Case { const char* name; Bytes bytes; };
    const Case cases[] = {
        {"count 4 GB - 1", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 9, 0, 0, 0}},
        {"count 2^31", {0x00, 0x00, 0x00, 0x80, 1, 0, 0, 0, 9, 0, 0, 0}},
        {"count 2^28", {0x00, 0x00, 0x00, 0x10, 1, 0, 0, 0, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CMapSer<DWORD, DWORD> m;
        m[1] = 1;
        int cause = -1;
        const size_t largest = LargestAllocationDuring([&] {
            LyingFile file(c.bytes);
            // bNoFlushOnDelete keeps the archive from flushing when it is destroyed after the
            // exception.
            CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
            try {
                m.Serialize(ar);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        // A count near 4 G entries must not turn into an allocation of 1 MiB or more.
        EXPECT_LT(largest, size_t(1) << 20) << c.name;
        EXPECT_TRUE(m.empty()) << c.name;
    }
}
