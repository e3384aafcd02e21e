/*
 * Tests the field store: creating and opening files, the exact header, table and record bytes it
 * writes, typed entries, nested sections, records for text, binary data, objects and files,
 * copying sections, and the refusal of damaged or oversized files. MakeStore builds whole files by
 * hand: a 24-byte header of six little-endian words (kind, version, header size, table offset,
 * file length, CRC of everything after the header), then the data records, then the tables. Each
 * test works in its own TestFolder. Open with 1 gives a read-only store (STATE_READONLY) and 0 a
 * writable one, and the third argument lets a missing file be made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CxCRC32.h"
#include "CxFieldFile.h"
#include "TestFolder.h"

namespace {

constexpr DWORD kKind = 0x12345678;

// Each int keeps only its low eight bits, so values are meant to lie in 0..255.
std::string FieldBytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// Little-endian word: Le32(0x12345678) gives 78 56 34 12, the first four bytes of the store in
// StoreBytes.
std::string Le32(DWORD v) { return FieldBytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }

// One Update over the whole string; this is the value a store keeps in header bytes 20..23 for the
// bytes after the header.
DWORD Crc(const std::string& bytes)
{
    CxCRC32 crc;
    crc.Update(bytes.data(), static_cast<DWORD>(bytes.size()));
    return crc.m_dwCrc;
}

// A whole store file: header with a matching CRC, data, tables.
std::string MakeStore(const std::string& data, const std::vector<std::vector<CxFieldEntry>>& sections, DWORD kind = kKind)
{
    // Tables are a section count, then for each section its entry count followed by key, type and
    // value words; one section with one entry takes 4 + 4 + 12 = 20 bytes.
    std::string tables = Le32(static_cast<DWORD>(sections.size()));
    for (const auto& s : sections) {
        tables += Le32(static_cast<DWORD>(s.size()));
        for (const auto& e : s) tables += Le32(e.key) + Le32(e.type) + Le32(e.value);
    }
    const std::string body = data + tables;
    // The table offset is where the data ends, 24 + data size, and the file length also counts the
    // header; with no data and the 20 table bytes above, these are 24 and 44.
    return Le32(kind) + Le32(1) + Le32(24) + Le32(24 + static_cast<DWORD>(data.size())) +
           Le32(24 + static_cast<DWORD>(body.size())) + Le32(Crc(body)) + body;
}

// A small archived object: a count and that many bytes.
class Blob : public CObject {
public:
    std::vector<BYTE> bytes;
    // The stored form is a count word then the bytes, so {1, 2, 3} archives to 7 bytes, which is
    // the object size and the extracted bytes the Records test expects.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << static_cast<DWORD>(bytes.size());
            if (!bytes.empty()) ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        } else {
            DWORD n;
            ar >> n;
            // The count is judged against what the archive holds before resize, so a damaged count
            // stops before a large allocation; a short read then throws end of file.
            ar.CheckAvailable(n);
            bytes.resize(n);
            if (n && ar.Read(bytes.data(), n) != n) ar.ThrowEndOfFile();
        }
    }
};

}  // namespace

TEST(CxFieldFile, StoreBytes)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    EXPECT_TRUE(store.AddDWord(7, 1));
    EXPECT_TRUE(store.Close());
    // One section holding one entry: key 7, type 1, and the DWORD value 1 itself, so a DWORD needs
    // no data record.
    const std::string tables = FieldBytes({1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // Header words: the kind, version 1, header size 24, table offset 24 because there is no data,
    // and file length 0x2C = 44, that is 24 + 20 table bytes.
    const std::string want =
        FieldBytes({0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0, 0x18, 0, 0, 0, 0x18, 0, 0, 0, 0x2C, 0, 0, 0}) + Le32(Crc(tables)) +
        tables;
    EXPECT_EQ(t.Get("s.fld"), want);

    ASSERT_TRUE(store.Open(t.Win("s.fld"), 1, false, kKind));
    DWORD v = 0;
    EXPECT_TRUE(store.GetDWord(7, v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(store.Close());
    EXPECT_EQ(t.Get("s.fld"), want);  // read-only: nothing written

    // Reopened for writing and closed without change: the same bytes.
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, false, kKind));
    EXPECT_TRUE(store.Close());
    EXPECT_EQ(t.Get("s.fld"), want);
}

TEST(CxFieldFile, OpenRefuses)
{
    TestFolder t;
    {
        CxFieldFile store;
        ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
        store.AddDWord(7, 1);
        store.AddDWord(8, 2);
        ASSERT_TRUE(store.Close());
    }
    const std::string good = t.Get("s.fld");
    struct Case {
        const char* name;
        std::function<std::string(std::string)> change;
        DWORD kind;
        bool opens;
    };
    // Only the kind, the CRC and a whole 24-byte header decide here: version, header size and file
    // length bytes can change and the file still opens, while the CRC covers everything from byte
    // 24, so flipping the first or last body byte, or the CRC itself, is refused.
    const std::vector<Case> cases = {
        {"unchanged", [](std::string s) { return s; }, kKind, true},
        {"other kind", [](std::string s) { return s; }, kKind + 1, false},
        {"version changed", [](std::string s) { s[4] = 9; return s; }, kKind, true},
        {"header size changed", [](std::string s) { s[8] = 9; return s; }, kKind, true},
        {"file length changed", [](std::string s) { s[16] = 9; return s; }, kKind, true},
        {"byte 24 flipped", [](std::string s) { s[24] ^= 1; return s; }, kKind, false},
        {"last byte flipped", [](std::string s) { s.back() ^= 0x80; return s; }, kKind, false},
        {"crc changed", [](std::string s) { s[20] ^= 1; return s; }, kKind, false},
        {"truncated header", [](std::string s) { return s.substr(0, 23); }, kKind, false},
        {"empty file", [](std::string) { return std::string(); }, kKind, false},
    };
    for (const Case& c : cases) {
        t.Put("c.fld", c.change(good));
        CxFieldFile store;
        // Each case uses a fresh store, and a refused Open must leave it closed.
        EXPECT_EQ(store.Open(t.Win("c.fld"), 1, false, c.kind), c.opens) << c.name;
        EXPECT_EQ(store.GetState(), c.opens ? CxFieldFile::STATE_READONLY : CxFieldFile::STATE_CLOSED) << c.name;
    }
    CxFieldFile store;
    // Without the third argument a missing file fails and is not made.
    EXPECT_FALSE(store.Open(t.Win("missing.fld"), 0, false, kKind));
    EXPECT_FALSE(t.Has("missing.fld"));
}

TEST(CxFieldFile, SmallKinds)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    EXPECT_TRUE(store.AddDWord(7, 1));
    EXPECT_FALSE(store.AddLong(7, 2));  // a duplicate, whatever its kind
    EXPECT_TRUE(store.AddWord(8, 65535));
    // SetLong replaces both the value and the type; afterwards key 7 is listed after 8, though it
    // was added first.
    EXPECT_TRUE(store.SetLong(7, 2));
    CxArray<DWORD> keys, types;
    store.Enumerate(&keys, &types);
    ASSERT_EQ(keys.GetSize(), 2u);
    EXPECT_EQ(keys[1], 7u);
    EXPECT_EQ(types[1], DWORD(CxFieldFile::TYPE_LONG));
    DWORD d = 99;
    // A getter of another kind fails and still zeroes its output.
    EXPECT_FALSE(store.GetDWord(7, d));
    EXPECT_EQ(d, 0u);
    LONG l = 0;
    EXPECT_TRUE(store.GetLong(7, l));
    EXPECT_EQ(l, 2);

    const CTime before = CTime::GetCurrentTime();
    CTime time(0);
    // A missing time fails but sets the output to now, hence the check against the time taken just
    // before.
    EXPECT_FALSE(store.GetTime(1, time));
    EXPECT_GE(time.GetTime(), before.GetTime());
    EXPECT_TRUE(store.AddTime(1, CTime(1706662800)));
    EXPECT_TRUE(store.GetTime(1, time));
    EXPECT_EQ(time.GetTime(), 1706662800);

    BYTE b = 0;
    // Any nonzero bool is stored as 1.
    EXPECT_TRUE(store.AddBool(2, 5));
    EXPECT_TRUE(store.GetBool(2, b));
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(store.AddByte(3, 200));
    EXPECT_TRUE(store.GetByte(3, b));
    EXPECT_EQ(b, 200);
    WORD w = 0;
    EXPECT_TRUE(store.GetWord(8, w));
    EXPECT_EQ(w, 65535);
    DWORD type = 77;
    // A missing key leaves GetType's output as it was.
    EXPECT_FALSE(store.GetType(99, type));
    EXPECT_EQ(type, 77u);
    // Removing an absent key is harmless.
    store.Remove(99);
    store.Remove(8);
    EXPECT_FALSE(store.Find(8));
    EXPECT_TRUE(store.Close());

    // Reopened read-only, the entries are read back from the file, including key 7's change to a
    // long.
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 1, false, kKind));
    EXPECT_TRUE(store.GetBool(2, b));
    EXPECT_TRUE(store.GetLong(7, l));
    EXPECT_EQ(l, 2);
    EXPECT_TRUE(store.Close());
}

TEST(CxFieldFile, Sections)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    store.AddDWord(1, 10);
    EXPECT_TRUE(store.OpenSection(1) == false);  // key 1 is not a section
    EXPECT_EQ(store.GetCurrentSectionIndex(), 0u);
    // Sections are numbered in the order they are made, with the root as 0: key 5 becomes 1, and
    // key 6, opened inside 5, becomes 2.
    EXPECT_TRUE(store.OpenSection(5));
    EXPECT_EQ(store.GetCurrentSectionIndex(), 1u);
    store.AddDWord(1, 20);
    EXPECT_TRUE(store.OpenSection(6));
    EXPECT_EQ(store.GetCurrentSectionIndex(), 2u);
    store.AddDWord(1, 30);
    store.ResetToRoot();
    DWORD v = 0;
    EXPECT_TRUE(store.GetDWord(1, v));
    EXPECT_EQ(v, 10u);
    // SelectSection jumps straight to an index; LeaveSection then climbs to the parent, 2 to 1 to
    // 0, and stays at the root once there.
    EXPECT_TRUE(store.SelectSection(2));
    EXPECT_TRUE(store.GetDWord(1, v));
    EXPECT_EQ(v, 30u);
    store.LeaveSection();
    EXPECT_EQ(store.GetCurrentSectionIndex(), 1u);
    store.LeaveSection();
    EXPECT_EQ(store.GetCurrentSectionIndex(), 0u);
    store.LeaveSection();
    EXPECT_EQ(store.GetCurrentSectionIndex(), 0u);
    EXPECT_TRUE(store.OpenSection(5));  // enters, creates nothing
    EXPECT_EQ(store.GetSectionCount(), 3u);
    store.LeaveSection();
    // EnterSection only goes into an existing section and, unlike OpenSection, makes none.
    EXPECT_FALSE(store.EnterSection(7));
    DWORD index = 99;
    EXPECT_TRUE(store.GetSectionIndex(5, index));
    EXPECT_EQ(index, 1u);
    // Key 1 in the root holds a DWORD, not a section.
    EXPECT_FALSE(store.GetSectionIndex(1, index));
    EXPECT_FALSE(store.SelectSection(3));
    EXPECT_TRUE(store.Close());

    // The tables keep no parent field, only each section's entry inside its parent, yet after
    // reopening, leaving section 2 still reaches 1.
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 1, false, kKind));
    EXPECT_TRUE(store.SelectSection(2));
    EXPECT_TRUE(store.GetDWord(1, v));
    EXPECT_EQ(v, 30u);
    store.LeaveSection();
    EXPECT_EQ(store.GetCurrentSectionIndex(), 1u);
    EXPECT_TRUE(store.Close());
}

TEST(CxFieldFile, EmptySectionSurvivesClose)
{
    struct Case {
        const char* name;
        std::function<void(CxFieldFile&)> fill;
    };
    // Three ways to close with an empty section: the root never filled, a new section left empty,
    // and the root emptied by Remove.
    const std::vector<Case> cases = {
        {"nothing added", [](CxFieldFile&) {}},
        {"section left empty",
         [](CxFieldFile& s) {
             s.AddDWord(1, 1);
             s.OpenSection(2);
         }},
        {"last entry removed",
         [](CxFieldFile& s) {
             s.AddDWord(1, 1);
             s.Remove(1);
         }},
    };
    for (const Case& c : cases) {
        TestFolder t;
        CxFieldFile store;
        ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind)) << c.name;
        c.fill(store);
        const DWORD sections = store.GetSectionCount();
        EXPECT_TRUE(store.Close()) << c.name;
        // Reopening writable must give the same section count and still accept an entry, which a
        // later read-only open finds.
        ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, false, kKind)) << c.name;
        EXPECT_EQ(store.GetSectionCount(), sections) << c.name;
        EXPECT_TRUE(store.AddDWord(9, 9)) << c.name;
        EXPECT_TRUE(store.Close()) << c.name;
        ASSERT_TRUE(store.Open(t.Win("s.fld"), 1, false, kKind)) << c.name;
        DWORD v = 0;
        EXPECT_TRUE(store.GetDWord(9, v)) << c.name;
        store.Close();
    }
}

TEST(CxFieldFile, Records)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    struct Case {
        const char* name;
        std::function<bool()> add;
        std::string record;  // the bytes written at the data end
    };
    const WCHAR cyr[] = {0x0430, 0x0431, 0x0432, 0};
    // Each record starts with a size word that counts itself: empty wide text is just 4, "ab" is 4
    // + 2 UTF-16 units = 8, binary is 4 + 10 = 14, and three cp-1251 characters are 4 + the code
    // page word E3 04 (1251) + 6 = 12.
    const std::vector<Case> cases = {
        {"empty wide text", [&] { return store.AddWString(1, CxWString()); }, FieldBytes({4, 0, 0, 0})},
        {"wide text", [&] { return store.AddWString(2, CxWString(u"ab")); }, FieldBytes({8, 0, 0, 0, 'a', 0, 'b', 0})},
        {"empty cp-1251 text", [&] { return store.AddWcpString(3, CxWcpString(CxWString(), 1251)); },
         FieldBytes({6, 0, 0, 0})},
        {"three cp-1251 characters", [&] { return store.AddWcpString(4, CxWcpString(CxWString(cyr), 1251)); },
         FieldBytes({0x0C, 0, 0, 0, 0xE3, 0x04, 0x30, 0x04, 0x31, 0x04, 0x32, 0x04})},
        {"binary", [&] { return store.AddBinary(5, "0123456789", 10); }, FieldBytes({14, 0, 0, 0}) + "0123456789"},
    };
    // Each record is looked for at the data end read just before the add; Close puts it in the
    // file, and the writable reopen carries on with the next case.
    for (const Case& c : cases) {
        const DWORD at = store.GetDataEnd();
        ASSERT_TRUE(c.add()) << c.name;
        store.Close();
        const std::string file = t.Get("s.fld");
        EXPECT_EQ(file.substr(at, c.record.size()), c.record) << c.name;
        ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, false, kKind)) << c.name;
    }
    CxWString w(u"junk");
    EXPECT_TRUE(store.GetWString(1, w));
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_TRUE(store.GetWString(2, w));
    EXPECT_EQ(w.ToUTF8(), "ab");
    CxWcpString cp(CxWString(u"x"), 1251);
    EXPECT_TRUE(store.GetWcpString(3, cp));
    // Empty text added with code page 1251 reads back with 1252.
    EXPECT_EQ(cp.m_CodePage, 1252);
    EXPECT_TRUE(cp.m_Text.IsEmpty());
    EXPECT_TRUE(store.GetWcpString(4, cp));
    EXPECT_EQ(cp.m_CodePage, 1251);
    EXPECT_EQ(cp.m_Text.GetLength(), 3);
    EXPECT_FALSE(store.GetWString(4, w));  // another kind

    char buffer[16] = {};
    DWORD read = 0;
    // Offset 8 of the 10 bytes with 5 asked gives only the last 2, "89"; offset 10, at the very
    // end, fails.
    EXPECT_TRUE(store.ReadBinary(5, buffer, 8, 5, &read));
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_FALSE(store.ReadBinary(5, buffer, 10, 1, &read));
    DWORD size = 0;
    // The size is the payload, 10, not the record's 14.
    EXPECT_TRUE(store.GetBinarySize(5, size));
    EXPECT_EQ(size, 10u);

    // Objects.
    Blob blob;
    blob.bytes = {1, 2, 3};
    EXPECT_TRUE(store.AddObject(6, blob));
    Blob back;
    EXPECT_TRUE(store.GetObject(6, back));
    EXPECT_EQ(back.bytes, blob.bytes);
    EXPECT_TRUE(store.GetObjectSize(6, size));
    // 7 is the count word plus the three bytes.
    EXPECT_EQ(size, 7u);
    EXPECT_TRUE(store.ExtractObject(6, t.Win("obj.bin")));
    EXPECT_EQ(t.Get("obj.bin"), FieldBytes({3, 0, 0, 0, 1, 2, 3}));

    // Files.
    t.Put("hundred", std::string(100, 'h'));
    t.Put("empty", "");
    DWORD at = store.GetDataEnd();
    // An empty source file is refused and leaves the data end where it was.
    EXPECT_FALSE(store.AddFile(7, t.Win("empty"), CxWString(u"e")));
    EXPECT_EQ(store.GetDataEnd(), at);
    EXPECT_FALSE(store.AddFile(7, t.Win("missing"), CxWString(u"e")));
    EXPECT_TRUE(store.AddFile(7, t.Win("hundred"), CxWString(u"hello")));
    // 116 = a 4-byte size word + a 2-byte name length + "hello" as 5 UTF-16 units (10) + 100 bytes
    // of content.
    EXPECT_EQ(store.GetDataEnd() - at, 116u);
    CxWString name;
    EXPECT_TRUE(store.GetFileInfo(7, &name, &size));
    EXPECT_EQ(name.ToUTF8(), "hello");
    EXPECT_EQ(size, 100u);
    // From offset 98 of 100 with 10 asked, only 2 come back.
    EXPECT_TRUE(store.ReadFileBytes(7, buffer, 98, 10, &read));
    EXPECT_EQ(read, 2u);

    t.Put("ro", "old");
    t.ReadOnly("ro");
    // Without the overwrite flag a read-only target is refused and left as it was; with the flag
    // it is replaced.
    EXPECT_FALSE(store.ExtractFile(7, t.Win("ro"), false));
    EXPECT_EQ(t.Get("ro"), "old");
    EXPECT_TRUE(store.ExtractFile(7, t.Win("ro"), true));
    EXPECT_EQ(t.Get("ro"), std::string(100, 'h'));
    EXPECT_TRUE(store.Close());
}

TEST(CxFieldFile, FailedAddLeavesNoRecord)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    store.AddDWord(1, 1);
    const DWORD at = store.GetDataEnd();
    // A write made partway through AddBinary fails; the failed add must leave neither an entry nor
    // a moved data end.
    FileFaults::FailWritesAfter(6);
    EXPECT_FALSE(store.AddBinary(2, "0123456789", 10));
    FileFaults::Off();
    EXPECT_EQ(store.GetDataEnd(), at);
    EXPECT_FALSE(store.Find(2));
    EXPECT_TRUE(store.AddBinary(3, "abc", 3));
    CxFieldEntry e{};
    EXPECT_TRUE(store.Find(3, &e));
    // The next record takes the same offset, and a binary entry's value is its record's offset.
    EXPECT_EQ(e.value, at);
    EXPECT_TRUE(store.Close());
}

TEST(CxFieldFile, CopySection)
{
    TestFolder t;
    t.Put("file", "file bytes");
    CxFieldFile from, to;
    ASSERT_TRUE(from.Open(t.Win("a.fld"), 0, true, kKind));
    ASSERT_TRUE(to.Open(t.Win("b.fld"), 0, true, kKind));
    from.OpenSection(4);
    from.AddDWord(1, 11);
    from.AddWString(2, CxWString(u"text"));
    from.AddBinary(3, "blk", 3);
    from.AddFile(5, t.Win("file"), CxWString(u"name"));
    from.AddDWord(6, 66);
    from.OpenSection(7);
    from.AddWord(1, 77);
    from.ResetToRoot();
    to.OpenSection(4);
    to.AddDWord(6, 5);  // kept
    to.ResetToRoot();

    // All of section 4 goes over with its data records, its file and the nested section 7; key 6,
    // already in the target's section 4, keeps its value 5.
    EXPECT_TRUE(from.CopySection(4, to));
    // A key with no section fails, and after either call both stores are back at the root.
    EXPECT_FALSE(from.CopySection(99, to));
    EXPECT_EQ(from.GetCurrentSectionIndex(), 0u);
    EXPECT_EQ(to.GetCurrentSectionIndex(), 0u);
    ASSERT_TRUE(to.Close());
    // Reopened read-only, so the copy is checked from the written file.
    ASSERT_TRUE(to.Open(t.Win("b.fld"), 1, false, kKind));
    ASSERT_TRUE(to.EnterSection(4));
    DWORD d = 0;
    EXPECT_TRUE(to.GetDWord(1, d));
    EXPECT_EQ(d, 11u);
    EXPECT_TRUE(to.GetDWord(6, d));
    EXPECT_EQ(d, 5u);
    CxWString w;
    EXPECT_TRUE(to.GetWString(2, w));
    EXPECT_EQ(w.ToUTF8(), "text");
    char buffer[16] = {};
    EXPECT_TRUE(to.ReadBinary(3, buffer, 0, 3));
    EXPECT_EQ(std::string(buffer, 3), "blk");
    CxWString name;
    DWORD size = 0;
    EXPECT_TRUE(to.GetFileInfo(5, &name, &size));
    EXPECT_EQ(name.ToUTF8(), "name");
    EXPECT_EQ(size, 10u);
    ASSERT_TRUE(to.EnterSection(7));
    WORD word = 0;
    EXPECT_TRUE(to.GetWord(1, word));
    EXPECT_EQ(word, 77);
    to.Close();
    from.Close();
}

TEST(CxFieldFile, SaveCopyAs)
{
    TestFolder t;
    CxFieldFile store;
    ASSERT_TRUE(store.Open(t.Win("s.fld"), 0, true, kKind));
    store.AddBinary(1, "abc", 3);
    store.OpenSection(2);
    store.AddDWord(3, 4);
    const CxFieldFileHeader before = store.GetHeader();
    // The copy is written while the store stays open, and the store's own header CRC does not
    // change.
    EXPECT_TRUE(store.SaveCopyAs(t.Win("copy.fld")));
    EXPECT_EQ(store.GetHeader().crc, before.crc);
    EXPECT_TRUE(store.Close());
    CxFieldFile copy;
    ASSERT_TRUE(copy.Open(t.Win("copy.fld"), 1, false, kKind));
    DWORD size = 0;
    EXPECT_TRUE(copy.GetBinarySize(1, size));
    EXPECT_EQ(size, 3u);
    // Section 2 was the first one made, so in the copy it has index 1.
    ASSERT_TRUE(copy.SelectSection(1));
    DWORD v = 0;
    EXPECT_TRUE(copy.GetDWord(3, v));
    EXPECT_EQ(v, 4u);
    copy.Close();
}

TEST(CxFieldFile, DamagedStoresFailCleanly)
{
    struct Case {
        const char* name;
        std::string file;
        std::function<bool(CxFieldFile&)> probe;  // what must fail on the opened store
        bool opens;
    };
    // A size or count near 2^32, far past any test file.
    const std::string big = Le32(0xFFFFFF00);
    // Sections 1 and 2 name each other and the root names neither; section entries here have type
    // 12, and their value is a section index.
    const std::vector<Case> cases = {
        {"sections in a circle", MakeStore("", {{{1, 1, 0}}, {{2, 12, 2}}, {{3, 12, 1}}}),
         [](CxFieldFile& s) { return s.SelectSection(2); }, true},
        {"section index past the list", MakeStore("", {{{1, 12, 9}}}),
         [](CxFieldFile& s) { return s.EnterSection(1) || s.OpenSection(1); }, true},
        {"object reading past its record",
         MakeStore(Le32(8) + Le32(4) + Le32(8) + Le32(1), {{{1, 10, 24}, {2, 9, 32}}}),
         [](CxFieldFile& s) {
             // The record at 24 has size 8 and count 4, so the count fills the record and its four
             // bytes would have to come from the next record at 32.
             Blob b;
             return s.GetObject(1, b);
         },
         true},
        {"size word past the end", MakeStore(big, {{{1, 9, 24}, {2, 8, 24}, {3, 10, 24}, {4, 13, 24}}}),
         [](CxFieldFile& s) {
             CxWString w;
             CxWcpString c;
             char b[4];
             DWORD n;
             // Every entry points at offset 24, where a size word of 0xFFFFFF00 sits.
             return s.ReadBinary(1, b, 0, 4) || s.GetBinarySize(1, n) || s.GetWString(2, w) ||
                    s.ExtractObject(3, "x") || s.GetWcpString(4, c);
         },
         true},
        {"file size below 6 + 2n", MakeStore(Le32(8) + FieldBytes({10, 0, 'a', 0}), {{{1, 11, 24}}}),
         [](CxFieldFile& s) {
             DWORD n;
             // Size word 8 is below 6 + 2 × 10 for a name length of 10.
             return s.GetFileInfo(1, nullptr, &n);
         },
         true},
        {"size word below its minimum", MakeStore(Le32(2), {{{1, 8, 24}, {2, 13, 24}, {3, 11, 24}}}),
         [](CxFieldFile& s) {
             CxWString w;
             CxWcpString c;
             // A size word of 2 is smaller than the size word itself.
             return s.GetWString(1, w) || s.GetWcpString(2, c) || s.GetFileInfo(3, nullptr, nullptr);
         },
         true},
        {"record offset past the end", MakeStore("", {{{1, 9, 4000}}}),
         [](CxFieldFile& s) {
             DWORD n;
             // Offset 4000 lies past the end of the file.
             return s.GetBinarySize(1, n);
         },
         true},
        {"section count past the end", MakeStore("", {}).substr(0, 24) + big, nullptr, false},
        {"entry count past the end", MakeStore("", {{}}).substr(0, 28) + big, nullptr, false},
        {"table offset past the end", "", nullptr, false},
    };
    for (const Case& c : cases) {
        TestFolder t;
        std::string file = c.file;
        if (file.empty()) {
            // With no file given, a valid store gets a table offset of 5000, far past its end.
            file = MakeStore("", {{{1, 1, 1}}});
            file.replace(12, 4, Le32(5000));
        }
        // Headers cut from a whole store get their CRC again.
        if (file.size() >= 24) file.replace(20, 4, Le32(Crc(file.substr(24))));
        t.Put("d.fld", file);
        CxFieldFile store;
        // With a matching CRC, whether Open succeeds depends on the damage itself, and the probes
        // then run into it.
        ASSERT_EQ(store.Open(t.Win("d.fld"), 1, false, kKind), c.opens) << c.name;
        if (c.probe) {
            // Each probe joins its reads with ||, so any single read that succeeds fails the case.
            EXPECT_FALSE(c.probe(store)) << c.name;
        }
        store.Close();
    }
}

namespace {

// Read calls this process has made so far (from /proc/self/io).
unsigned long long ReadCalls()
{
    // Counts read system calls from the Linux per-process I/O file, reading key and value pairs
    // until "syscr:".
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    ADD_FAILURE() << "no read count in /proc/self/io";
    return 0;
}

}  // namespace

// Opening reads the header and the tables in blocks: the read calls do not
// grow with the entries and sections (one read per entry or section count
// took over 20,000 calls here).
TEST(CxFieldFile, OpenReadsTablesInBlocks)
{
    std::vector<CxFieldEntry> many;
    // Keys run from 1 to 20000 with type 1, so the last key enumerated equals the entry count.
    for (DWORD i = 0; i < 20000; ++i) many.push_back({i + 1, 1, i});
    const std::vector<std::vector<CxFieldEntry>> empties(20000);
    struct Case {
        const char* name;
        std::string file;
        DWORD sections;
        DWORD entries;  // in the first section
    };
    const std::vector<Case> cases = {
        {"one section of 20,000 entries", MakeStore("", {many}), 1, 20000},
        {"20,000 empty sections", MakeStore("", empties), 20000, 0},
        {"both", MakeStore(std::string(100000, 'x'), [&] {
             auto s = empties;
             s[0] = many;
             return s;
         }()),
         20000, 20000},
    };
    for (const Case& c : cases) {
        TestFolder t;
        t.Put("big.fld", c.file);
        CxFieldFile store;
        const unsigned long long before = ReadCalls();
        ASSERT_TRUE(store.Open(t.Win("big.fld"), 1, false, kKind)) << c.name;
        const unsigned long long calls = ReadCalls() - before;
        // The bound holds whatever the counts, for all three cases.
        EXPECT_LT(calls, 100u) << c.name;
        EXPECT_EQ(store.GetSectionCount(), c.sections) << c.name;
        CxArray<DWORD> keys;
        store.Enumerate(&keys, nullptr);
        ASSERT_EQ(keys.GetSize(), c.entries) << c.name;
        if (c.entries) {
            // The last key shows the whole table was read.
            EXPECT_EQ(keys[c.entries - 1], c.entries) << c.name;
        }
        store.Close();
    }
}
