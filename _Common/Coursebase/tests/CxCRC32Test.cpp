#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CFile.h"
#include "CrcTestSupport.h"
#include "CxCRC32.h"

namespace {

bool HaveCrcOracle()
{
    return std::system("/usr/bin/python3 -c 'import crcmod' >/dev/null 2>&1") == 0;
}

// CRCs of data[a:b] (b empty: to the end) from python3-crcmod, one per range.
std::vector<DWORD> OracleCrcs(const TestFolder& folder, const std::string& dataFile, const std::vector<std::string>& ranges)
{
    const std::string script =
        "import sys, crcmod\n"
        "f = crcmod.mkCrcFun(0x104C11DB7, 0, False, 0)\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "with open(sys.argv[2], 'w') as out:\n"
        "    for r in sys.argv[3:]:\n"
        "        a, b = r.split(':')\n"
        "        out.write('%d\\n' % f(d[int(a):(int(b) if b else None)]))\n";
    folder.Put("oracle.py", script);
    std::string command = "/usr/bin/python3 '" + folder.Linux("oracle.py") + "' '" + folder.Linux(dataFile) + "' '" +
                          folder.Linux("oracle.txt") + "'";
    for (const std::string& r : ranges) command += " " + r;
    if (std::system(command.c_str()) != 0) return {};
    std::istringstream in(folder.Get("oracle.txt"));
    std::vector<DWORD> crcs;
    for (unsigned long long v; in >> v;) crcs.push_back(static_cast<DWORD>(v));
    return crcs;
}

}  // namespace

TEST(CxCRC32, KnownValuesAndTable)
{
    struct Case { const char* name; std::vector<std::string> pieces; DWORD want; };
    const Case cases[] = {
        {"abc", {"abc"}, 0x2C17398C},
        {"digits at once", {"123456789"}, 0x89A1897F},
        {"digits in two pieces", {"1234", "56789"}, 0x89A1897F},
        {"nothing", {}, 0},
        {"an empty piece changes nothing", {"abc", ""}, 0x2C17398C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxCRC32 crc;
        for (const std::string& p : c.pieces) crc.Update(p.data(), static_cast<DWORD>(p.size()));
        EXPECT_EQ(crc.m_dwCrc, c.want);
    }
    EXPECT_EQ(CxCRC32::OfString("123456789"), 0x89A1897Fu);
    EXPECT_EQ(CxCRC32::OfString(""), 0u);

    CxCRC32 crc;
    EXPECT_EQ(crc.m_pTable[0], 0u);
    EXPECT_EQ(crc.m_pTable[1], 0x04C11DB7u);
    EXPECT_EQ(crc.m_pTable[128], 0x690CE0EEu);
    EXPECT_EQ(crc.m_pTable[255], 0xB1F740B4u);
}

TEST(CxCRC32, RefusedUpdatesLeaveTheRegister)
{
    struct Case { const char* name; const void* buffer; DWORD count; };
    const char data[] = "xyz";
    const Case cases[] = {
        {"null buffer", nullptr, 3},
        {"null buffer, no bytes", nullptr, 0},
        {"no bytes", data, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxCRC32 crc;
        crc.m_dwCrc = 0x12345678;
        EXPECT_FALSE(crc.Update(c.buffer, c.count));
        EXPECT_EQ(crc.m_dwCrc, 0x12345678u);
    }
}

TEST(CxCRC32, FilesAgreeWithTheOracle)
{
    if (!HaveCrcOracle()) GTEST_SKIP() << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod): no CRC oracle";
    TestFolder folder;
    constexpr DWORD kSize = 1 << 20;
    std::string data(kSize, '\0');
    std::mt19937 gen(20240611);
    for (char& b : data) b = static_cast<char>(gen() & 0xFF);
    folder.Put("random.bin", data);
    const CString path = folder.Win("random.bin");

    enum Kind { FromOffset, Range, PathFromOffset, PathRange };
    struct Case { const char* name; Kind kind; DWORD first; DWORD end; std::string oracle; };
    const Case cases[] = {
        {"whole file", FromOffset, 0, 0, "0:"},
        {"from an offset", FromOffset, 12345, 0, "12345:"},
        {"from the last block", FromOffset, kSize - 7, 0, "1048569:"},
        {"range inside", Range, 1000, 500000, "1000:500000"},
        {"range of one block", Range, 0, 10000, "0:10000"},
        {"range across a block edge", Range, 9999, 10001, "9999:10001"},
        {"range of one byte", Range, 5, 6, "5:6"},
        {"range past the end gives the bytes to the end", Range, kSize - 100, kSize + 5000, "1048476:"},
        {"whole file through the range", Range, 0, kSize, "0:"},
        {"path from an offset", PathFromOffset, 777, 0, "777:"},
        {"path range", PathRange, 20000, 20001 + 30000, "20000:50001"},
    };
    std::vector<std::string> ranges;
    for (const Case& c : cases) ranges.push_back(c.oracle);
    const std::vector<DWORD> want = OracleCrcs(folder, "random.bin", ranges);
    ASSERT_EQ(want.size(), std::size(cases));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        CxCRC32 crc;
        bool ok = false;
        if (c.kind == PathFromOffset) {
            ok = crc.UpdateFromFile(path, c.first);
        } else if (c.kind == PathRange) {
            ok = crc.UpdateFromFileRange(path, c.first, c.end);
        } else {
            CFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
            ok = c.kind == FromOffset ? crc.UpdateFromCFile(file, c.first) : crc.UpdateFromCFileRange(file, c.first, c.end);
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(crc.m_dwCrc, want[i]);
    }
}

TEST(CxCRC32, FileEdges)
{
    TestFolder folder;
    folder.Put("digits.txt", "123456789");
    const CString path = folder.Win("digits.txt");
    struct Case { const char* name; int kind; DWORD first; DWORD end; bool ok; DWORD want; };
    // kind 0: UpdateFromCFile, 1: UpdateFromCFileRange, 2: UpdateFromFile of a missing path, 3: its range form
    const Case cases[] = {
        {"first equal to end", 1, 4, 4, false, 0x5A5A5A5A},
        {"first beyond end", 1, 5, 4, false, 0x5A5A5A5A},
        {"offset at the end of the file", 0, 9, 0, true, 0x5A5A5A5A},
        {"offset beyond the end of the file", 0, 50, 0, true, 0x5A5A5A5A},
        {"missing path", 2, 0, 0, false, 0x5A5A5A5A},
        {"missing path, range", 3, 0, 5, false, 0x5A5A5A5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxCRC32 crc;
        crc.m_dwCrc = 0x5A5A5A5A;
        bool ok;
        if (c.kind >= 2) {
            const CString missing = folder.Win("missing.bin");
            ok = c.kind == 2 ? crc.UpdateFromFile(missing, c.first) : crc.UpdateFromFileRange(missing, c.first, c.end);
        } else {
            CFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
            ok = c.kind == 0 ? crc.UpdateFromCFile(file, c.first) : crc.UpdateFromCFileRange(file, c.first, c.end);
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(crc.m_dwCrc, c.want);
    }

    // A register that was not reset keeps accumulating: "1234" then the file from 4.
    CxCRC32 crc;
    crc.Update("1234", 4);
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
    EXPECT_TRUE(crc.UpdateFromCFile(file, 4));
    EXPECT_EQ(crc.m_dwCrc, 0x89A1897Fu);
}
