#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CFile.h"
#include "Crc32Kernel.h"
#include "TestFolder.h"

namespace {

// The CRC written out bit by bit from its definition: polynomial 0x04C11DB7,
// most significant bit first, no reflection, no final XOR.
DWORD BitwiseCrc(DWORD crc, const BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= DWORD(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The same a byte at a time, through a table made here bit by bit: for the
// inputs of several MiB.
DWORD ByteCrc(DWORD crc, const BYTE* p, size_t n)
{
    static const std::vector<DWORD> table = [] {
        std::vector<DWORD> t(256);
        for (int i = 0; i < 256; ++i) {
            const BYTE b = static_cast<BYTE>(i);
            t[i] = BitwiseCrc(0, &b, 1);
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = table[(crc >> 24) ^ p[i]] ^ (crc << 8);
    return crc;
}

std::vector<BYTE> RandomBytes(size_t n, unsigned seed)
{
    std::vector<BYTE> d(n);
    std::mt19937 gen(seed);
    for (BYTE& b : d) b = static_cast<BYTE>(gen());
    return d;
}

struct PathCase {
    const char* name;
    Crc32Path path;
};
const PathCase kPaths[] = {
    {"portable", Crc32Path::portable},
    {"carry-less", Crc32Path::carryless},
    {"carry-less wide", Crc32Path::carrylessWide},
    {"automatic", Crc32Path::automatic},
};

// Each path must be the kernel it names on this processor, or the tests
// below would check another one twice.
TEST(Crc32Kernel, ThePathsAreThere)
{
    if (Crc32CarrylessBuilt()) {
        ASSERT_TRUE(Crc32HasCarryless()) << "no PCLMULQDQ: the carry-less kernel is untested";
    }
    struct Case { const char* name; Crc32Path set; Crc32Path want; };
    const Crc32Path widest = Crc32HasCarrylessWide() ? Crc32Path::carrylessWide
                             : Crc32HasCarryless()   ? Crc32Path::carryless
                                                     : Crc32Path::portable;
    const Case cases[] = {
        {"automatic takes the widest", Crc32Path::automatic, widest},
        {"portable forced", Crc32Path::portable, Crc32Path::portable},
        {"carry-less forced", Crc32Path::carryless, Crc32HasCarryless() ? Crc32Path::carryless : Crc32Path::portable},
        {"wide forced", Crc32Path::carrylessWide, widest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crc32SetPath(c.set);
        EXPECT_EQ(Crc32ActivePath(), c.want);
    }
    Crc32SetPath(Crc32Path::automatic);
    std::printf("carry-less: %s, wide: %s\n", Crc32HasCarryless() ? "yes" : "no", Crc32HasCarrylessWide() ? "yes" : "no");
}

TEST(Crc32Kernel, TableAndKnownValues)
{
    const DWORD* t = Crc32Table();
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 0x04C11DB7u);
    EXPECT_EQ(t[128], 0x690CE0EEu);
    EXPECT_EQ(t[255], 0xB1F740B4u);
    for (int i = 0; i < 256; ++i) {
        const BYTE b = static_cast<BYTE>(i);
        ASSERT_EQ(t[i], BitwiseCrc(0, &b, 1)) << "entry " << i;
    }
    for (const PathCase& p : kPaths) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Crc32UpdateOn(p.path, 0, "123456789", 9), 0x89A1897Fu);
        EXPECT_EQ(Crc32UpdateOn(p.path, 0x12345678, nullptr, 0), 0x12345678u);
    }
}

// Every start 0..15 and every length 0..300, then lengths around the edges
// of each kernel's blocks (16, 64, 128, 256, 1024 bytes), with a register
// that is not 0: each path against the bitwise definition.
TEST(Crc32Kernel, EveryStartAndLengthAgreesWithTheBitwiseReference)
{
    const std::vector<BYTE> data = RandomBytes(8192, 11);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (size_t edge : {383, 384, 385, 511, 512, 513, 1008, 1023, 1024, 1025, 1039, 1040, 1279, 1280, 1281, 1296,
                        2047, 2048, 2049, 2303, 4111, 8192 - 16})
        lengths.push_back(edge);
    for (const DWORD initial : {0u, 0xDEADBEEFu}) {
        for (size_t start = 0; start < 16; ++start) {
            for (size_t n : lengths) {
                const DWORD want = BitwiseCrc(initial, data.data() + start, n);
                for (const PathCase& p : kPaths) {
                    const DWORD got = Crc32UpdateOn(p.path, initial, data.data() + start, n);
                    if (got != want) {
                        ADD_FAILURE() << p.name << ": start " << start << ", length " << n << ", register "
                                      << std::hex << initial << ": " << got << " instead of " << want;
                        return;
                    }
                }
            }
        }
    }
}

// Several MiB, from odd starts to odd ends, fed at once or in pieces of odd
// sizes (a piece ends inside a fold block, the next starts there).
TEST(Crc32Kernel, BigInputsInPieces)
{
    const std::vector<BYTE> data = RandomBytes((3u << 20) + 37, 12);
    struct Case { const char* name; size_t first; size_t end; size_t piece; };  // piece 0: at once
    const Case cases[] = {
        {"all at once", 0, data.size(), 0},
        {"odd start and end, at once", 7, data.size() - 5, 0},
        {"pieces of 1", 3, 3 + 4099, 1},
        {"pieces of 3", 1, 1 + 70001, 3},
        {"pieces of 15", 0, 1 << 20, 15},
        {"pieces of 17", 9, (1 << 20) + 9, 17},
        {"pieces of 63", 5, data.size(), 63},
        {"pieces of 65", 2, data.size() - 1, 65},
        {"pieces of 129", 0, data.size(), 129},
        {"pieces of 1025", 13, data.size(), 1025},
        {"pieces of 4099", 1, data.size(), 4099},
        {"pieces of 65537", 15, data.size() - 3, 65537},
        {"pieces of 1 MiB + 3", 4, data.size(), (1u << 20) + 3},
    };
    for (const Case& c : cases) {
        const DWORD want = ByteCrc(0x5A5A5A5A, data.data() + c.first, c.end - c.first);
        for (const PathCase& p : kPaths) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            DWORD crc = 0x5A5A5A5A;
            for (size_t at = c.first; at < c.end;) {
                const size_t n = c.piece ? std::min(c.piece, c.end - at) : c.end - at;
                crc = Crc32UpdateOn(p.path, crc, data.data() + at, n);
                at += n;
            }
            EXPECT_EQ(crc, want);
        }
    }
}

// Crc32Update follows the path set, and every setting gives the same register.
TEST(Crc32Kernel, ForcedPathsGiveTheSameRegister)
{
    const std::vector<BYTE> data = RandomBytes((1u << 20) + 3, 13);
    const DWORD want = ByteCrc(0, data.data() + 1, data.size() - 1);
    for (const PathCase& p : kPaths) {
        SCOPED_TRACE(p.name);
        Crc32SetPath(p.path);
        EXPECT_EQ(Crc32Update(0, data.data() + 1, data.size() - 1), want);
    }
    Crc32SetPath(Crc32Path::automatic);
}

TEST(Crc32Kernel, CombineJoinsTwoParts)
{
    const std::vector<BYTE> data = RandomBytes(100000, 14);
    struct Case { const char* name; DWORD initial; size_t split; size_t end; };
    const Case cases[] = {
        {"empty second part", 0x11111111, 500, 500},
        {"empty first part", 0x22222222, 0, 777},
        {"one byte second part", 0, 99, 100},
        {"odd split", 0xFFFFFFFF, 12345, 99999},
        {"second part of a power of two", 7, 3, 3 + 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DWORD first = BitwiseCrc(c.initial, data.data(), c.split);
        const DWORD second = BitwiseCrc(0, data.data() + c.split, c.end - c.split);
        EXPECT_EQ(Crc32Combine(first, second, c.end - c.split), BitwiseCrc(c.initial, data.data(), c.end));
    }
}

// The file's bytes [first, end) by position, on one thread or (from 16 MiB)
// on several: the register and where the file is left.
TEST(Crc32Kernel, FileBytes)
{
    constexpr size_t kMiB = 1u << 20;
    TestFolder folder;
    const std::vector<BYTE> data = RandomBytes(20 * kMiB + 13, 15);
    folder.Put("big.bin", std::string(data.begin(), data.end()));
    struct Case { const char* name; ULONGLONG first; ULONGLONG end; };
    const ULONGLONG size = data.size();
    const Case cases[] = {
        {"whole file", 0, ~0ull},
        {"from an odd offset to the end", 3, ~0ull},
        {"range inside, one thread", 5, 5 + 3 * kMiB},
        {"range inside, across windows", 7, 7 + 25 * kMiB + 1},
        {"range of exactly two windows", 8 * kMiB, 24 * kMiB},
        {"range past the end", 1, size + 100},
        {"the last bytes", size - 10, ~0ull},
        {"at the end", size, ~0ull},
        {"beyond the end", size + 5, ~0ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ULONGLONG end = std::min(c.end, size);
        const DWORD want = c.first < end ? ByteCrc(0x0BADF00D, data.data() + c.first, end - c.first) : 0x0BADF00D;
        CFile file;
        ASSERT_TRUE(file.Open(folder.Win("big.bin"), CFile::modeRead | CFile::typeBinary));
        DWORD crc = 0x0BADF00D;
        EXPECT_TRUE(Crc32UpdateFromFileBytes(file, c.first, c.end, crc));
        EXPECT_EQ(crc, want);
        EXPECT_EQ(file.GetPosition(), std::max<ULONGLONG>(c.first, end));
    }

    // A file that cannot be read (opened for writing only): false, register kept.
    CFile file;
    ASSERT_TRUE(file.Open(folder.Win("big.bin"), CFile::modeWrite | CFile::modeNoTruncate | CFile::typeBinary));
    for (const ULONGLONG end : {ULONGLONG(kMiB), ULONGLONG(30 * kMiB)}) {
        SCOPED_TRACE(end);
        DWORD crc = 0x0BADF00D;
        EXPECT_FALSE(Crc32UpdateFromFileBytes(file, 0, end, crc));
        EXPECT_EQ(crc, 0x0BADF00Du);
    }
    // A closed file likewise.
    CFile closed;
    DWORD crc = 1;
    EXPECT_FALSE(Crc32UpdateFromFileBytes(closed, 0, ~0ull, crc));
    EXPECT_EQ(crc, 1u);
}

}  // namespace
