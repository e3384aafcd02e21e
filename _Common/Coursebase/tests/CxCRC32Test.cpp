/*
 * Tests the CRC register CxCRC32 against a bitwise reference written here, against python3-crcmod
 * run as a subprocess, and against a byte-at-a-time table for large files. One shared table of
 * ranges, kRangeCases, is fed to a fresh register by Feed: from memory in pieces, from an open
 * CFile (from an offset or over a range), or from a path in either form. Covered turns each row
 * into the clamped span of bytes that the references compute over. Other tests pin known values
 * and table entries, show that refused updates leave the register as it was, and cover file
 * offsets at or past the end. They also cover multi-MiB files read through a CFile subclass and
 * reads that throw partway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CFile.h"
#include "CrcTestSupport.h"
#include "CxCRC32.h"

namespace {

// 1 MiB, so the row "from an odd offset near a block edge" and the rows near kDataSize exercise
// both several blocks and the tail.
constexpr DWORD kDataSize = 1 << 20;

// 1 MiB of fixed pseudo-random bytes.
const std::string& RandomData()
{
    // A function-local static is built once, on first use. The fixed seed gives the same bytes on
    // every run, so the register, the bitwise reference and the oracle file all see identical
    // input.
    static const std::string data = [] {
        std::string d(kDataSize, '\0');
        std::mt19937 gen(20240611);
        for (char& b : d) b = static_cast<char>(gen() & 0xFF);
        return d;
    }();
    return data;
}

// The CRC written out bit by bit from its definition: polynomial 0x04C11DB7,
// most significant bit first, no reflection, register starting at 0, no final XOR.
DWORD BitwiseCrc(const std::string& bytes, size_t first = 0, size_t end = std::string::npos)
{
    // Clamping lets callers pass npos or a past-the-end value. With end at or below first, the
    // loop does not run and the result is 0.
    end = std::min(end, bytes.size());
    DWORD crc = 0;
    for (size_t i = first; i < end; ++i) {
        // The next byte enters the top 8 bits of the register, because the CRC is MSB first. Each
        // of the 8 shifts then XORs in the polynomial when a 1 falls out of bit 31. Example: byte
        // 0x01 becomes 0x01000000, reaches 0x80000000 after 7 shifts, and the 8th shift gives
        // 0x04C11DB7, the value the table test expects at entry 1.
        crc ^= DWORD(BYTE(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

bool HaveCrcOracle()
{
    // Exit status 0 only when /usr/bin/python3 can import crcmod. The oracle test asserts on this
    // rather than skipping.
    return std::system("/usr/bin/python3 -c 'import crcmod' >/dev/null 2>&1") == 0;
}

// CRCs of data[a:b] (b empty: to the end) from python3-crcmod, one per range.
std::vector<DWORD> OracleCrcs(const TestFolder& folder, const std::string& dataFile, const std::vector<std::string>& ranges)
{
    // mkCrcFun takes the polynomial with its implicit top bit, then init 0, no reflection and
    // final XOR 0, the same definition as BitwiseCrc. Each "a:b" argument is a Python slice, so an
    // empty b reads to the end.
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
    // On a failed run, an empty vector is returned. The caller's size check then reports "the
    // oracle failed" instead of indexing past the vector.
    if (std::system(command.c_str()) != 0) return {};
    std::istringstream in(folder.Get("oracle.txt"));
    std::vector<DWORD> crcs;
    // Values are read as unsigned long long because Python prints them as unsigned decimals up to
    // 2^32-1. Each is then narrowed to DWORD.
    for (unsigned long long v; in >> v;) crcs.push_back(static_cast<DWORD>(v));
    return crcs;
}

// One way of feeding a range of the random data to a register: from memory in
// pieces of a given size (0: at once), or through a file.
enum Kind { Memory, FromOffset, Range, PathFromOffset, PathRange };
// One row of kRangeCases. For the file kinds, first is the byte offset, and end is the exclusive
// stop used only by the range kinds.
struct RangeCase {
    const char* name;
    Kind kind;
    DWORD first;
    DWORD end;       // ignored by the FromOffset kinds, which read to the end
    DWORD piece = 0;  // Memory only
};

// Rows mix odd starts, odd lengths, single bytes, block edges and ends past the data. For example,
// "range past the end" asks for kDataSize-100 to kDataSize+5000 and must give the CRC of the last
// 100 bytes.
const RangeCase kRangeCases[] = {
    {"memory, whole", Memory, 0, kDataSize},
    {"memory, one byte", Memory, 0, 1},
    {"memory, one odd byte", Memory, 1, 2},
    {"memory, three bytes from an odd start", Memory, 3, 6},
    {"memory, odd start and odd length", Memory, 5, 5 + 4093},
    {"memory, start 7 to 2 bytes before the end", Memory, 7, kDataSize - 2},
    {"memory, odd start in pieces of 1", Memory, 9, 9 + 301, 1},
    {"memory, odd start in pieces of 3", Memory, 11, 11 + 1000, 3},
    {"memory, in pieces of 7", Memory, 0, 65537, 7},
    {"memory, odd start in pieces of 4099", Memory, 13, 13 + 100001, 4099},
    {"memory, the last 15 bytes", Memory, kDataSize - 15, kDataSize},
    {"whole file", FromOffset, 0, 0},
    {"from an offset", FromOffset, 12345, 0},
    {"from the last block", FromOffset, kDataSize - 7, 0},
    {"from an odd offset near a block edge", FromOffset, 19999, 0},
    {"range inside", Range, 1000, 500000},
    {"range of one block", Range, 0, 10000},
    {"range across a block edge", Range, 9999, 10001},
    {"range of one byte", Range, 5, 6},
    {"range of odd start and length across blocks", Range, 3, 3 + 29997},
    {"range past the end gives the bytes to the end", Range, kDataSize - 100, kDataSize + 5000},
    {"whole file through the range", Range, 0, kDataSize},
    {"path from an offset", PathFromOffset, 777, 0},
    {"path range", PathRange, 20000, 20001 + 30000},
};

// The bytes a row covers: [first, end) clamped to the data.
std::pair<DWORD, DWORD> Covered(const RangeCase& c)
{
    // The FromOffset kinds ignore end and always run to the end of the data. "from the last
    // block", with first = kDataSize-7, therefore covers 7 bytes.
    const bool toEnd = c.kind == FromOffset || c.kind == PathFromOffset;
    return {std::min(c.first, kDataSize), toEnd ? kDataSize : std::min(c.end, kDataSize)};
}

// Feeds a row to a fresh register; path is the random data as a file.
DWORD Feed(const RangeCase& c, const CString& path)
{
    CxCRC32 crc;
    const std::string& data = RandomData();
    bool ok = false;
    switch (c.kind) {
    case Memory:
        ok = true;
        // With piece 3 over 1000 bytes, there are 333 calls of 3 bytes, then one call of the
        // single remaining byte. A piece of 0 means a single call of the whole span.
        for (DWORD at = c.first; at < c.end;) {
            const DWORD n = c.piece ? std::min(c.piece, c.end - at) : c.end - at;
            // Update sits left of the && so that it is called for every piece even after one has
            // returned false. ok ends true only if all pieces were accepted.
            ok = crc.Update(data.data() + at, n) && ok;
            at += n;
        }
        break;
    case PathFromOffset:
        ok = crc.UpdateFromFile(path, c.first);
        break;
    case PathRange:
        ok = crc.UpdateFromFileRange(path, c.first, c.end);
        break;
    case FromOffset:
    case Range: {
        CFile file;
        // The CFile kinds need an already-open file. If it cannot be opened, the row fails and
        // Feed returns 0, so the caller's comparison fails too.
        if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) {
            ADD_FAILURE() << "cannot open the data file";
            return 0;
        }
        ok = c.kind == FromOffset ? crc.UpdateFromCFile(file, c.first) : crc.UpdateFromCFileRange(file, c.first, c.end);
        break;
    }
    }
    EXPECT_TRUE(ok);
    // The tests read the register field directly, with no finishing step applied to it.
    return crc.m_dwCrc;
}

}  // namespace

TEST(CxCRC32, KnownValuesAndTable)
{
    struct Case { const char* name; std::vector<std::string> pieces; DWORD want; };
    // The same digits fed at once or in two pieces must give the same value, which shows the
    // register carries state between calls. A register fed nothing stays at 0.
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
        // The return value is not checked here, because the empty piece in the last case is
        // refused by design, as the next test shows.
        for (const std::string& p : c.pieces) crc.Update(p.data(), static_cast<DWORD>(p.size()));
        EXPECT_EQ(crc.m_dwCrc, c.want);
    }
    EXPECT_EQ(CxCRC32::OfString("123456789"), 0x89A1897Fu);
    EXPECT_EQ(CxCRC32::OfString(""), 0u);

    CxCRC32 crc;
    // Entry i is the register after feeding the byte i from 0. Entry 0 stays 0 because no 1 bit
    // ever reaches the top.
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
        // A nonzero value is planted so that a refused update which reset or touched the register
        // would show.
        crc.m_dwCrc = 0x12345678;
        EXPECT_FALSE(crc.Update(c.buffer, c.count));
        EXPECT_EQ(crc.m_dwCrc, 0x12345678u);
    }
}

// Every row against the bitwise reference.
TEST(CxCRC32, AgreesWithTheBitwiseReference)
{
    TestFolder folder;
    folder.Put("random.bin", RandomData());
    const CString path = folder.Win("random.bin");
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        const auto [first, end] = Covered(c);
        // Each row is checked through Feed against the reference over its Covered span, so file
        // reads and memory reads are compared with the same definition.
        EXPECT_EQ(Feed(c, path), BitwiseCrc(RandomData(), first, end));
    }

    struct Text { const char* name; std::string bytes; };
    const Text texts[] = {
        {"nothing", ""},
        {"abc", "abc"},
        {"digits", "123456789"},
        {"zero bytes", std::string(17, '\0')},
        {"high bytes", "\xFF\x80\x7F\x01\xFE"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        CxCRC32 crc;
        crc.Update(t.bytes.data(), static_cast<DWORD>(t.bytes.size()));
        EXPECT_EQ(crc.m_dwCrc, BitwiseCrc(t.bytes));
    }

    // Entry i of the table is the CRC of the byte i.
    CxCRC32 crc;
    // ASSERT stops at the first wrong entry instead of reporting up to 256 failures.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(crc.m_pTable[i], BitwiseCrc(std::string(1, char(i)))) << "entry " << i;
}

// Every row against python3-crcmod, which checks the bitwise reference as well.
TEST(CxCRC32, FilesAgreeWithTheOracle)
{
    // Without the oracle the test fails outright instead of skipping.
    ASSERT_TRUE(HaveCrcOracle()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod): no CRC oracle";
    TestFolder folder;
    folder.Put("random.bin", RandomData());
    const CString path = folder.Win("random.bin");

    // One "first:end" argument per row, in the order of kRangeCases, so that want[i] lines up with
    // row i.
    std::vector<std::string> ranges;
    for (const RangeCase& c : kRangeCases) {
        const auto [first, end] = Covered(c);
        ranges.push_back(std::to_string(first) + ":" + std::to_string(end));
    }
    const std::vector<DWORD> want = OracleCrcs(folder, "random.bin", ranges);
    // Asserted before the loop below, which indexes want by row.
    ASSERT_EQ(want.size(), std::size(kRangeCases)) << "the oracle failed";

    for (size_t i = 0; i < std::size(kRangeCases); ++i) {
        const RangeCase& c = kRangeCases[i];
        SCOPED_TRACE(c.name);
        const auto [first, end] = Covered(c);
        // The reference is checked against the oracle too, so the two independent references must
        // agree before the register is judged.
        EXPECT_EQ(BitwiseCrc(RandomData(), first, end), want[i]) << "bitwise reference";
        EXPECT_EQ(Feed(c, path), want[i]);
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
    // The register held the CRC of "1234", and the file from offset 4 supplies "56789". The result
    // therefore equals the CRC of all nine digits.
    EXPECT_TRUE(crc.UpdateFromCFile(file, 4));
    EXPECT_EQ(crc.m_dwCrc, 0x89A1897Fu);
}

namespace {

// A byte at a time through a table made here bit by bit: for files of many MiB.
DWORD ByteCrc(DWORD crc, const std::string& bytes, size_t first, size_t end)
{
    // The same table CxCRC32 is tested to hold, built here from BitwiseCrc so that the 24 MiB
    // reference does not take eight shifts per byte.
    static const std::vector<DWORD> table = [] {
        std::vector<DWORD> t(256);
        for (int i = 0; i < 256; ++i) t[i] = BitwiseCrc(std::string(1, char(i)));
        return t;
    }();
    end = std::min(end, bytes.size());
    // The top byte of the register, XORed with the input byte, picks the entry. The rest of the
    // register shifts up 8 bits. This is equivalent to eight BitwiseCrc steps and works from any
    // starting register, not only 0.
    for (size_t i = first; i < end; ++i) crc = table[(crc >> 24) ^ BYTE(bytes[i])] ^ (crc << 8);
    return crc;
}

// A file class of its own: its Read must be the one used.
class CountingFile : public CFile {
public:
    // The count of calls lets the test prove that the register reads through the virtual Read
    // rather than bypassing the object.
    UINT Read(void* buffer, UINT count) override
    {
        ++reads;
        return CFile::Read(buffer, count);
    }
    int reads = 0;
};

// Reads normally up to a position, then every read fails.
class FailingFile : public CFile {
public:
    explicit FailingFile(ULONGLONG failAt) : m_failAt(failAt) {}
    UINT Read(void* buffer, UINT count) override
    {
        const ULONGLONG at = GetPosition();
        if (at >= m_failAt) throw CFileException(CFileException::hardIO, 0, GetFilePath());
        // The count is clamped so that a read stops exactly at m_failAt. The next call then starts
        // there and throws, and the bytes fed before the throw are exactly [first, m_failAt).
        return CFile::Read(buffer, static_cast<UINT>(std::min<ULONGLONG>(count, m_failAt - at)));
    }

private:
    ULONGLONG m_failAt;
};

}  // namespace

// Files long enough to be read on several threads (from 16 MiB), from odd
// offsets to odd ends, by path, as a plain CFile and as a class of its own.
TEST(CxCRC32, BigFilesEveryWay)
{
    constexpr DWORD kMiB = 1u << 20;
    // 24 MiB + 5 bytes, so whole-file reads end off any MiB boundary.
    std::string data(24 * kMiB + 5, '\0');
    std::mt19937 gen(77);
    for (char& b : data) b = static_cast<char>(gen() & 0xFF);
    const DWORD size = static_cast<DWORD>(data.size());
    TestFolder folder;
    folder.Put("big.bin", data);
    const CString path = folder.Win("big.bin");

    enum How { ByPath, Plain, OwnClass };
    struct Case { const char* name; How how; bool range; DWORD first; DWORD end; };
    const Case cases[] = {
        {"path, whole", ByPath, false, 0, 0},
        {"path, from an odd offset", ByPath, false, 1, 0},
        {"path, from just below a window edge", ByPath, false, 8 * kMiB - 1, 0},
        {"path, range across windows", ByPath, true, 3, 17 * kMiB + 5},
        {"path, range of two windows", ByPath, true, 8 * kMiB, 24 * kMiB},
        {"path, range past the end", ByPath, true, 11, 40 * kMiB},
        {"plain, whole", Plain, false, 0, 0},
        {"plain, range odd", Plain, true, 13, size - 3},
        {"own class, whole", OwnClass, false, 0, 0},
        {"own class, range odd", OwnClass, true, 5, 20 * kMiB + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range end is clamped to the file size, as the register is expected to do. "path,
        // range past the end" asks for 40 MiB and must give the CRC of bytes 11 to size.
        const DWORD end = c.range ? std::min(c.end, size) : size;
        // A nonzero start value checks that the multi-threaded path continues from the current
        // register instead of starting from 0.
        const DWORD want = ByteCrc(0x31415926, data, c.first, end);
        CxCRC32 crc;
        crc.m_dwCrc = 0x31415926;
        if (c.how == ByPath) {
            EXPECT_TRUE(c.range ? crc.UpdateFromFileRange(path, c.first, c.end) : crc.UpdateFromFile(path, c.first));
        } else {
            CountingFile own;
            CFile plain;
            // Both objects are built, but only the one chosen is opened and fed. The own-class
            // rows reach CountingFile::Read through a CFile reference.
            CFile& file = c.how == OwnClass ? own : plain;
            ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
            EXPECT_TRUE(c.range ? crc.UpdateFromCFileRange(file, c.first, c.end) : crc.UpdateFromCFile(file, c.first));
            // After a range or offset read, the file position must be at the clamped end of the
            // bytes fed.
            EXPECT_EQ(file.GetPosition(), end) << "the file is left where the bytes fed end";
            if (c.how == OwnClass) {
                EXPECT_GT(own.reads, 0) << "the class's own Read was not used";
            }
        }
        EXPECT_EQ(crc.m_dwCrc, want);
    }
}

// A read that fails: false, and the register holds the bytes read before.
TEST(CxCRC32, FailedReadKeepsWhatWasFed)
{
    const std::string& data = RandomData();
    TestFolder folder;
    folder.Put("random.bin", data);
    struct Case { const char* name; bool range; DWORD first; DWORD failAt; };
    const Case cases[] = {
        {"from the offset, fails at once", false, 100, 100},
        {"from the offset, fails at an odd position", false, 3, 300001},
        {"range, fails inside", true, 7, 654321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingFile file(c.failAt);
        ASSERT_TRUE(file.Open(folder.Win("random.bin"), CFile::modeRead | CFile::typeBinary));
        CxCRC32 crc;
        crc.m_dwCrc = 0x27182818;
        // The range ends one byte before the data, and every failAt lies inside it, so the throw
        // always comes before the range is done.
        EXPECT_FALSE(c.range ? crc.UpdateFromCFileRange(file, c.first, kDataSize - 1) : crc.UpdateFromCFile(file, c.first));
        // The expected value is the planted register continued over only the bytes before failAt.
        // This shows that bytes read before the throw stay in the register.
        EXPECT_EQ(crc.m_dwCrc, ByteCrc(0x27182818, data, c.first, c.failAt));
    }
}
