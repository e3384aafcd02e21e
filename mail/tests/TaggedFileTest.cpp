// The tagged field file: its exact bytes, every field kind, sections, and
// hostile files refused without large allocations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CArchive.h"
#include "CMailItemMessage.h"
#include "Clock.h"
#include "CxCRC32.h"
#include "CxTaggedFile.h"
#include "FailureCause.h"
#include "MailTestSupport.h"

namespace {

// Prints each byte as two uppercase hex digits followed by a space, then drops the last space.
// Empty input gives an empty string. `b` holds "XX " plus the NUL.
std::string TaggedHex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Little-endian: 0x1234 appends 0x34 then 0x12.
void TaggedPutWord(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// Writes the low word first, so the four bytes run least significant first.
void TaggedPutDWord(std::string& s, unsigned v)
{
    TaggedPutWord(s, v & 0xFFFF);
    TaggedPutWord(s, v >> 16);
}

// A whole file: header with the right CRC, the data area and the table.
std::string TaggedFileBytes(const std::string& data, const std::string& table)
{
    // The CRC covers everything after the header, so changing header bytes later leaves it
    // correct.
    const std::string body = data + table;
    CxCRC32 crc;
    (void)crc.Update(body.data(), static_cast<DWORD>(body.size()));
    // The explicit length keeps the trailing NUL of "AMS\0". The header is 4 + 2 + 4 × 4 = 22
    // bytes: magic, the word 100, the data offset 22, the table offset, the total length and the
    // CRC.
    std::string head("AMS\0", 4);
    TaggedPutWord(head, 100);
    TaggedPutDWord(head, 22);
    TaggedPutDWord(head, 22 + static_cast<unsigned>(data.size()));
    TaggedPutDWord(head, 22 + static_cast<unsigned>(body.size()));
    TaggedPutDWord(head, crc.m_dwCrc);
    return head + body;
}

// A table of one root section holding the entries given.
std::string TaggedRootTable(const std::vector<CxTaggedEntry>& entries)
{
    // A section count of 1, the entry count, then 8 bytes per entry: id word, type word, value
    // dword. For example, entry {7, 1, 1} gives 01 00 01 00 07 00 01 00 01 00 00 00.
    std::string t;
    TaggedPutWord(t, 1);
    TaggedPutWord(t, static_cast<unsigned>(entries.size()));
    for (const CxTaggedEntry& e : entries) {
        TaggedPutWord(t, e.id);
        TaggedPutWord(t, e.type);
        TaggedPutDWord(t, e.value);
    }
    return t;
}

}  // namespace

class TaggedFileTest : public ::testing::Test {
protected:
    MailSandbox m_sandbox;
    // A short name for the sandbox folder that the tests write files into.
    const TestFolder& F() const { return m_sandbox.Folder(); }
};

TEST_F(TaggedFileTest, NewFileBytesAndReopen)
{
    {
        CxTaggedFile file;
        ASSERT_TRUE(file.Open(F().Win("a.tag"), false, true));
        ASSERT_TRUE(file.AddDWord(7, 1));
        ASSERT_TRUE(file.Close());
    }
    // 34 bytes in all: the 22-byte header with an empty data area, and a 12-byte table holding the
    // one inline DWord. Bytes 18 to 21 store the CRC least significant byte first.
    const std::string bytes = F().Get("a.tag");
    EXPECT_EQ(TaggedHex(bytes), "41 4D 53 00 64 00 16 00 00 00 16 00 00 00 22 00 00 00 6F DF 87 C6 01 00 01 00 07 "
                                "00 01 00 01 00 00 00");
    CxTaggedFile again;
    ASSERT_TRUE(again.Open(F().Win("a.tag"), true, false));
    DWORD v = 0;
    EXPECT_TRUE(again.GetDWord(7, v));
    EXPECT_EQ(v, 1u);
}

// The header's CRC is crcmod's CRC-32 of the bytes after it.
TEST_F(TaggedFileTest, CrcIsCrcmods)
{
    // Needs python3 with the crcmod module. The assertion message names the missing package.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import crcmod' >/dev/null 2>&1"), 0) << "python3-crcmod is missing";
    // These 12 bytes are a.tag's table. C687DF6F is the CRC stored as 6F DF 87 C6 in the header
    // above.
    const std::string cmd = "/usr/bin/python3 -c \"import crcmod; f = crcmod.mkCrcFun(0x104C11DB7, 0, False, 0); "
                            "print('%08X' % f(bytes([1,0,1,0,7,0,1,0,1,0,0,0])))\"";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    ::pclose(p);
    EXPECT_EQ(std::string(line).substr(0, 8), "C687DF6F");
}

TEST_F(TaggedFileTest, DamagedFilesDoNotOpen)
{
    {
        CxTaggedFile file;
        ASSERT_TRUE(file.Open(F().Win("good.tag"), false, true));
        ASSERT_TRUE(file.AddDWord(7, 1));
        ASSERT_TRUE(file.AddWString(8, CxWString(u"text")));
        ASSERT_TRUE(file.Close());
    }
    const std::string good = F().Get("good.tag");
    struct Row {
        const char* name;
        size_t at;  // byte flipped
    };
    // Each row flips one bit (XOR 0x40) in the magic, the CRC field, the data area, the table or
    // the last byte.
    const Row rows[] = {{"magic", 0}, {"magic zero byte", 3}, {"crc", 20}, {"first data byte", 22},
                        {"table count", 22 + 12}, {"last byte", good.size() - 1}};
    for (const Row& row : rows) {
        std::string bad = good;
        bad[row.at] = static_cast<char>(bad[row.at] ^ 0x40);
        F().Put("bad.tag", bad);
        CxTaggedFile file;
        // Cleared first so the cause checked below comes from this Open alone.
        ClearFailureCause();
        EXPECT_FALSE(file.Open(F().Win("bad.tag"), true, false)) << row.name;
        EXPECT_FALSE(file.IsOpen()) << row.name;
        // Damage, not this machine's failure: named with what is wrong.
        EXPECT_FALSE(file.IoFailed()) << row.name;
        EXPECT_EQ(GetFailureCause().file, F().Win("bad.tag")) << row.name;
        EXPECT_FALSE(GetFailureCause().reason.empty()) << row.name;
    }
    {
        // A file another program holds alone cannot be opened: a local failure, never damage.
        CFile held;
        // The exclusive share mode makes the later Open fail for a local reason, not because the
        // file is damaged.
        ASSERT_TRUE(held.Open(F().Win("good.tag"), CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
        CxTaggedFile file;
        ClearFailureCause();
        EXPECT_FALSE(file.Open(F().Win("good.tag"), false, false));
        EXPECT_TRUE(file.IoFailed());
        EXPECT_EQ(GetFailureCause().file, F().Win("good.tag"));
        EXPECT_FALSE(GetFailureCause().reason.empty());
        // Abort releases the handle so the sandbox can clean up.
        held.Abort();
    }
    // Opening a missing file with these flags must fail without creating it.
    CxTaggedFile missing;
    EXPECT_FALSE(missing.Open(F().Win("none.tag"), false, false));
    EXPECT_FALSE(F().Has("none.tag"));
}

TEST_F(TaggedFileTest, EmptyCodePagedText)
{
    {
        CxTaggedFile file;
        ASSERT_TRUE(file.Open(F().Win("e.tag"), false, true));
        ASSERT_TRUE(file.AddWcpString(5, CxWcpString("", 1251)));
        ASSERT_TRUE(file.AddDWord(6, 9));
        ASSERT_TRUE(file.Close());
    }
    const std::string bytes = F().Get("e.tag");
    EXPECT_EQ(TaggedHex(bytes.substr(22, 6)), "06 00 00 00 00 00");
    CxTaggedFile file;
    ASSERT_TRUE(file.Open(F().Win("e.tag"), true, false));
    // Starts as "x" with code page 1250 to show that GetWcpString overwrites both. The empty text
    // comes back with 1252, not the 1251 it was added with.
    CxWcpString text("x", 1250);
    ASSERT_TRUE(file.GetWcpString(5, text));
    EXPECT_EQ(text.m_CodePage, 1252);
    EXPECT_TRUE(text.m_Text.IsEmpty());
}

TEST_F(TaggedFileTest, EveryFieldKindRoundTrips)
{
    // The explicit length 15 keeps the embedded NUL.
    F().Put("src.bin", std::string("content \0 bytes", 15));
    const CTime when(1700000000);
    {
        CxTaggedFile file;
        ASSERT_TRUE(file.Open(F().Win("f.tag"), false, true));
        EXPECT_TRUE(file.AddDWord(1, 0xDEADBEEF));
        EXPECT_TRUE(file.AddTime(2, when));
        EXPECT_TRUE(file.AddByte(3, 200));
        EXPECT_TRUE(file.AddWString(4, CxWString(u"wide \u00e9")));
        CMailItemValue value;
        value.m_Value = 77;
        EXPECT_TRUE(file.AddObject(5, value));
        EXPECT_TRUE(file.AddWcpString(6, CxWcpString(CxWString(u"\u0416\u0418"), 1251)));
        EXPECT_TRUE(file.AddFile(7, F().Win("src.bin"), CxWcpString("src.bin", 1252)));
        // Id 1 inside section 8 is separate from root id 1. The reads below get 5 there and
        // 0xDEADBEEF at the root.
        ASSERT_TRUE(file.CreateSection(8));
        EXPECT_TRUE(file.AddDWord(1, 5));
        file.LeaveSection();
        ASSERT_TRUE(file.Close());
    }
    CxTaggedFile file;
    ASSERT_TRUE(file.Open(F().Win("f.tag"), true, false));
    DWORD d = 0;
    EXPECT_TRUE(file.GetDWord(1, d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    CTime t;
    EXPECT_TRUE(file.GetTime(2, t));
    EXPECT_EQ(t, when);
    BYTE b = 0;
    EXPECT_TRUE(file.GetByte(3, b));
    EXPECT_EQ(b, 200);
    CxWString w;
    EXPECT_TRUE(file.GetWString(4, w));
    EXPECT_EQ(w.Compare(u"wide \u00e9"), 0);
    CMailItemValue value;
    EXPECT_TRUE(file.GetObject(5, value));
    EXPECT_EQ(value.m_Value, 77u);
    CxWcpString cp;
    EXPECT_TRUE(file.GetWcpString(6, cp));
    EXPECT_EQ(cp.m_CodePage, 1251);
    EXPECT_EQ(cp.m_Text.Compare(u"\u0416\u0418"), 0);
    CxWcpString name;
    DWORD length = 0;
    EXPECT_TRUE(file.GetFileInfo(7, &name, &length));
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(std::string(name.ToMultiByte().c_str()), "src.bin");
    EXPECT_TRUE(file.ExtractFile(7, F().Win("out.bin"), false));
    EXPECT_EQ(F().Get("out.bin"), F().Get("src.bin"));
    // The destination already exists and the last argument is false, so nothing is written.
    EXPECT_FALSE(file.ExtractFile(7, F().Win("out.bin"), false));  // exists, no overwrite
    ASSERT_TRUE(file.EnterSection(8));
    EXPECT_TRUE(file.GetDWord(1, d));
    EXPECT_EQ(d, 5u);
    // Wrong types are plain false results.
    file.LeaveSection();
    // Reading with the wrong type fails: id 1 is a DWord, 1 is not a section, and id 6 is
    // code-paged text.
    EXPECT_FALSE(file.GetByte(1, b));
    EXPECT_FALSE(file.EnterSection(1));
    EXPECT_FALSE(file.GetWString(6, w));
}

TEST_F(TaggedFileTest, InlineFieldsAndSections)
{
    // The fixed clock shows the default a missed GetTime writes: 1600000000 below.
    SetTestCurrentTime(1600000000);
    CxTaggedFile file;
    ASSERT_TRUE(file.Open(F().Win("s.tag"), false, true));
    EXPECT_TRUE(file.AddDWord(1, 1));
    // A second Add with the same id is refused and the first value kept. Replacing it takes
    // SetDWord.
    EXPECT_FALSE(file.AddDWord(1, 2));
    DWORD d = 0;
    EXPECT_TRUE(file.GetDWord(1, d));
    EXPECT_EQ(d, 1u);
    EXPECT_TRUE(file.SetDWord(1, 3));
    EXPECT_TRUE(file.GetDWord(1, d));
    EXPECT_EQ(d, 3u);
    CTime t;
    EXPECT_FALSE(file.GetTime(99, t));
    EXPECT_EQ(t.GetTime(), 1600000000);
    // A failed read resets `d` from 3 to 0.
    EXPECT_FALSE(file.GetDWord(98, d));
    EXPECT_EQ(d, 0u);
    F().Put("empty.bin", "");
    // An empty source file is refused and leaves no entry behind.
    EXPECT_FALSE(file.AddFile(4, F().Win("empty.bin"), CxWcpString("e", 1252)));
    EXPECT_FALSE(file.FindEntry(4));
    // The root stays current at the root; an existing section is entered.
    file.LeaveSection();
    EXPECT_EQ(file.GetDepth(), 1u);
    ASSERT_TRUE(file.CreateSection(10));
    EXPECT_TRUE(file.AddByte(1, 1));
    file.LeaveSection();
    // Creating section 10 again enters the existing one: the count is unchanged and its byte entry
    // is found.
    const DWORD sections = file.GetSectionCount();
    ASSERT_TRUE(file.CreateSection(10));
    EXPECT_EQ(file.GetSectionCount(), sections);
    EXPECT_TRUE(file.FindEntry(1));
    file.LeaveSection();
    // A section without entries closes and opens again.
    ASSERT_TRUE(file.CreateSection(11));
    file.LeaveSection();
    EXPECT_TRUE(file.Close());
    // Cleared after Close so later code in this test reads the real clock.
    ClearTestCurrentTime();
    CxTaggedFile again;
    ASSERT_TRUE(again.Open(F().Win("s.tag"), false, false));
    EXPECT_TRUE(again.EnterSection(11));
    // The empty section survives the reopen with size 0.
    EXPECT_EQ(again.GetCurrentSection()->GetSize(), 0u);
    again.LeaveSection();
    EXPECT_TRUE(again.Close());
    EXPECT_TRUE(again.Open(F().Win("s.tag"), true, false));
}

TEST_F(TaggedFileTest, HostileFilesAreRefusedWithoutLargeAllocations)
{
    // A WString record at 22 claiming size, then the table.
    auto record = [](unsigned size) {
        std::string d;
        TaggedPutDWord(d, size);
        d += "ab";
        return d;
    };
    // A dword size, a name-length word, the word 1252, then four bytes.
    auto fileRecord = [](unsigned size, unsigned nameLength) {
        std::string d;
        TaggedPutDWord(d, size);
        TaggedPutWord(d, nameLength);
        TaggedPutWord(d, 1252);
        d += "xyz!";
        return d;
    };
    struct Row {
        const char* name;
        std::string bytes;
        WORD id;  // the field read after a successful open
        WORD type;
    };
    // Claims 65535 sections but has only 10 bytes after the count.
    std::string manySections;
    {
        std::string t;
        TaggedPutWord(t, 65535);
        t += std::string(10, '\0');
        manySections = TaggedFileBytes("", t);
    }
    std::string manyEntries;
    {
        std::string t;
        TaggedPutWord(t, 1);
        TaggedPutWord(t, 65535);
        t += std::string(10, '\0');
        manyEntries = TaggedFileBytes("", t);
    }
    std::string tablePastEnd = TaggedFileBytes("", TaggedRootTable({}));
    {
        // The table offset past the end, the CRC still right.
        tablePastEnd[10] = static_cast<char>(0xF0);
        tablePastEnd[13] = static_cast<char>(0x7F);
    }
    const Row rows[] = {
        {"size past the end", TaggedFileBytes(record(4000), TaggedRootTable({{1, 8, 22}})), 1, 8},
        {"size 0xFFFFFFF0", TaggedFileBytes(record(0xFFFFFFF0), TaggedRootTable({{1, 8, 22}})), 1, 8},
        {"object past the end", TaggedFileBytes(record(0xFFFFFFF0), TaggedRootTable({{1, 10, 22}})), 1, 10},
        {"code-paged past the end", TaggedFileBytes(record(0x7FFFFFF0), TaggedRootTable({{1, 13, 22}})), 1, 13},
        {"record offset past the end", TaggedFileBytes(record(6), TaggedRootTable({{1, 8, 0xFFFFFFF0}})), 1, 8},
        {"name longer than its record", TaggedFileBytes(fileRecord(12, 30000), TaggedRootTable({{1, 15, 22}})), 1, 15},
        {"file past the end", TaggedFileBytes(fileRecord(0xFFFFFFF0, 2), TaggedRootTable({{1, 15, 22}})), 1, 15},
        {"65535 sections, 10 bytes left", manySections, 0, 0},
        {"65535 entries, 10 bytes left", manyEntries, 0, 0},
        {"table past the end", tablePastEnd, 0, 0},
        {"cut header", std::string("AMS\0d\0", 6), 0, 0},
    };
    for (const Row& row : rows) {
        F().Put("h.tag", row.bytes);
        bool result = true;
        // The open and the read both run inside the lambda, so buffers sized from a hostile length
        // would show as the largest allocation.
        const size_t largest = LargestAllocationDuring([&] {
            CxTaggedFile file;
            if (!file.Open(F().Win("h.tag"), true, false)) {
                result = false;
                return;
            }
            CxWString w;
            CxWcpString cp;
            CMailItemValue value;
            DWORD length = 0;
            switch (row.type) {
            case 8: result = file.GetWString(row.id, w); break;
            case 10: result = file.GetObject(row.id, value); break;
            case 13: result = file.GetWcpString(row.id, cp); break;
            case 15:
                // File entries must fail both for reading the name and length and for extraction.
                result = file.GetFileInfo(row.id, &cp, &length) ||
                         file.ExtractFile(row.id, F().Win("x.out"), true);
                break;
            default: break;
            }
        });
        EXPECT_FALSE(result) << row.name;
        EXPECT_LE(largest, 1024u * 1024) << row.name;  // the CRC pass reads in blocks of 256 KiB
        EXPECT_FALSE(F().Has("x.out")) << row.name;
    }
}

// A copy cut short (the file shrank while open) leaves no destination.
TEST_F(TaggedFileTest, CutExtractionLeavesNothing)
{
    // 100,000 bytes, so cutting c.tag to 50,000 below leaves the stored copy short.
    F().Put("big.bin", std::string(100000, 'q'));
    {
        CxTaggedFile file;
        ASSERT_TRUE(file.Open(F().Win("c.tag"), false, true));
        ASSERT_TRUE(file.AddFile(1, F().Win("big.bin"), CxWcpString("big.bin", 1252)));
        ASSERT_TRUE(file.Close());
    }
    CxTaggedFile file;
    ASSERT_TRUE(file.Open(F().Win("c.tag"), true, false));
    // Shrinks the archive while it is still open, after its table has been read.
    std::filesystem::resize_file(F().Linux("c.tag"), 50000);
    EXPECT_FALSE(file.ExtractFile(1, F().Win("cut.bin"), true));
    EXPECT_FALSE(F().Has("cut.bin"));
    // An existing destination stays as it was.
    F().Put("cut.bin", "old");
    // A failed extraction with overwrite allowed must leave the existing file untouched.
    EXPECT_FALSE(file.ExtractFile(1, F().Win("cut.bin"), true));
    EXPECT_EQ(F().Get("cut.bin"), "old");
}
