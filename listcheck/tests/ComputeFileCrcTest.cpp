/*
 * Tests ComputeFileCrc, which continues a CxCRC32 register over a file's bytes from an offset and
 * returns whether the file was read. A table of cases covers plain, empty, missing and offset
 * reads, a folder and a FIFO. Further checks show that a waiting FIFO writer is never let through,
 * and that the register is continued rather than reset. The register's fast update is compared
 * with a byte-at-a-time table walk, and a 64 MiB result is compared with coreutils cksum.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CXflList.h"
#include "TestFolder.h"

namespace {

// Used for the "offset 3" case, where the expected value is the register over the bytes after the
// offset.
DWORD CrcOf(const std::string& bytes)
{
    CxCRC32 crc;
    crc.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
    return crc.m_dwCrc;
}

}  // namespace

TEST(ComputeFileCrc, Files)
{
    TestFolder folder;
    folder.Put("digits.txt", "123456789");
    folder.Put("empty.bin", "");
    folder.MakeFolder("folder");
    ASSERT_EQ(std::system(("mkfifo '" + folder.Linux("fifo") + "'").c_str()), 0);
    struct Case {
        const char* name;
        const char* file;
        LONG offset;
        bool whole;
        DWORD crc;
    };
    const Case cases[] = {
        {"digits", "digits.txt", 0, true, 0x89A1897F},
        {"empty file", "empty.bin", 0, true, 0},
        {"missing file", "missing.bin", 0, false, 0},
        {"offset past the end: no bytes", "digits.txt", 50, true, 0},
        {"offset at the end", "digits.txt", 9, true, 0},
        {"offset 3", "digits.txt", 3, true, CrcOf("456789")},
        {"negative offset", "digits.txt", -1, false, 0},
        {"a folder", "folder", 0, false, 0},
        {"a FIFO is never opened", "fifo", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxCRC32 crc;
        // Every expected value in the table assumes a register started at 0, so a case that reads
        // no bytes expects 0.
        crc.m_dwCrc = 0;
        EXPECT_EQ(ComputeFileCrc(crc, folder.Win(c.file), c.offset), c.whole);
        EXPECT_EQ(crc.m_dwCrc, c.crc);
    }

    // A writer waiting on the FIFO is not let through: nothing opened it.
    const std::string fifo = folder.Linux("fifo"), marker = folder.Linux("opened");
    // The echo blocks on opening the FIFO until some reader opens it, and only then is the marker
    // touched, so the marker's presence proves ComputeFileCrc opened the FIFO.
    ASSERT_EQ(std::system(("(echo x > '" + fifo + "' && touch '" + marker + "') >/dev/null 2>&1 &").c_str()), 0);
    // Gives the background writer time to reach its blocking open before ComputeFileCrc runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CxCRC32 fifoCrc;
    EXPECT_FALSE(ComputeFileCrc(fifoCrc, folder.Win("fifo"), 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(folder.Has("opened")) << "the FIFO was opened";
    // Lets the writer go.
    ASSERT_EQ(std::system(("cat '" + fifo + "' >/dev/null").c_str()), 0);

    // The register is not reset: "123" then the file from 3.
    CxCRC32 crc;
    crc.Update("123", 3);
    EXPECT_TRUE(ComputeFileCrc(crc, folder.Win("digits.txt"), 3));
    // "123" followed by the file from offset 3 must give the same value as the whole file from 0.
    EXPECT_EQ(crc.m_dwCrc, 0x89A1897Fu);
}

// The register's fast path equals the table, a byte at a time, for every
// length from 0 to 300 at every alignment.
TEST(ComputeFileCrc, FastUpdateEqualsTheTable)
{
    // The 64 extra bytes let every start from 0 to 63 have 300 bytes after it.
    std::vector<BYTE> data(300 + 64);
    std::mt19937 gen(38);
    for (BYTE& b : data) b = static_cast<BYTE>(gen());
    CxCRC32 table;
    for (size_t align = 0; align < 64; ++align) {
        for (DWORD n = 0; n <= 300; ++n) {
            DWORD want = 0x1234567;
            // The reference is the MSB-first table step: index by the high byte XOR the data byte,
            // then XOR with the register shifted left by 8.
            for (DWORD i = 0; i < n; ++i) want = table.m_pTable[(want >> 24) ^ data[align + i]] ^ (want << 8);
            CxCRC32 crc;
            // A nonzero start makes a fast path that reset or ignored the register fail.
            crc.m_dwCrc = 0x1234567;
            crc.Update(data.data() + align, n);
            ASSERT_EQ(crc.m_dwCrc, want) << "alignment " << align << ", length " << n;
        }
    }
}

// On a 64 MiB file, the register continued with the length's bytes (lowest
// first) and inverted is the number cksum prints.
TEST(ComputeFileCrc, AgreesWithCksum)
{
    TestFolder folder;
    std::string data(64u << 20, '\0');
    std::mt19937 gen(64);
    for (size_t i = 0; i < data.size(); i += 4) {
        const unsigned v = gen();
        std::memcpy(&data[i], &v, 4);
    }
    folder.Put("big.bin", data);
    data.clear();
    const std::string out = folder.Linux("cksum.txt");
    ASSERT_EQ(std::system(("cksum '" + folder.Linux("big.bin") + "' > '" + out + "'").c_str()), 0)
        << "cksum (coreutils) is the reference";
    unsigned long long want = 0, length = 0;
    ASSERT_EQ(std::sscanf(folder.Get("cksum.txt").c_str(), "%llu %llu", &want, &length), 2);
    ASSERT_EQ(length, 64ull << 20);

    CxCRC32 crc;
    crc.m_dwCrc = 0;
    ASSERT_TRUE(ComputeFileCrc(crc, folder.Win("big.bin"), 0));
    // Appends the length as cksum does, lowest byte first, stopping when no bits remain: 0x4000000
    // gives the bytes 00 00 00 04.
    for (unsigned long long n = length; n; n >>= 8) {
        const BYTE b = static_cast<BYTE>(n & 0xFF);
        crc.Update(&b, 1);
    }
    // cksum prints the complement of the register.
    EXPECT_EQ(~crc.m_dwCrc, static_cast<DWORD>(want));
}
