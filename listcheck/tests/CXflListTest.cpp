/*
 * Tests the .xfl list reader and writer against files made by an outside Python writer
 * (WriteListWithPython), which is why every test first checks HaveListWriter. Describe turns a
 * list into one string so a whole load result can be compared at once. PutLE32 patches
 * little-endian 32-bit fields into written bytes to build damaged or expected files. The tests
 * cover loading and byte-identical saving, refusing damaged or truncated files without changing
 * the list already loaded or allocating a large block, and saves that fail part way under
 * FileFaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "AllocationWatch.h"
#include "CXflList.h"
#include "FileFaults.h"
#include "ListcheckTestSupport.h"
#include "TestFolder.h"

namespace {

// Unlike the fuzz target's Fields, walks each array by its own size, so lists whose arrays differ
// in length still describe fully.
std::string Describe(const CXflList& list)
{
    std::string out = list.m_name.str() + "|" + std::to_string(list.m_date.GetTime()) + "|" +
                      std::to_string(list.m_totalSize) + "|" + (list.m_relative ? "rel" : "abs");
    for (DWORD i = 0; i < list.m_crcs.GetSize(); ++i) out += "|c" + std::to_string(list.m_crcs[i]);
    for (DWORD i = 0; i < list.m_sizes.GetSize(); ++i) out += "|s" + std::to_string(list.m_sizes[i]);
    for (INT_PTR i = 0; i < list.m_paths.GetSize(); ++i) out += "|p" + list.m_paths[i].str();
    return out;
}

ListLayout TwoFiles()
{
    ListLayout layout;
    layout.flag = 1;
    layout.growBy = 16;
    // Both paths are relative, and the sizes 9 and 3145719 add up to 3145728, the total the cases
    // below expect.
    layout.entries = {{"data\\a.txt", 9, "", 0x89A1897F}, {"..\\b.bin", 3145719, "", 0xDEADBEEF}};
    return layout;
}

void PutLE32(std::string& bytes, size_t at, DWORD v)
{
    // Writes v least significant byte first; at + 4 must not exceed the string's size, since
    // operator[] does no bounds check.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// A list made by the outside writer loads with its fields, and saved again
// gives the same bytes (version 0 comes back as 1).
TEST(CXflList, LoadsWhatTheScriptWritesAndSavesItBack)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    struct Case {
        const char* name;
        unsigned version;
        unsigned flag;
        std::string want;
    };
    // The want strings give the CRCs 0x89A1897F and 0xDEADBEEF in decimal; any flag other than 1
    // is expected to load as absolute.
    const Case cases[] = {
        {"version 1, relative", 1, 1,
         "Course files|1706702400|3145728|rel|c2309065087|c3735928559|s9|s3145719|pdata\\a.txt|p..\\b.bin"},
        {"version 0 reads as 1", 0, 1,
         "Course files|1706702400|3145728|rel|c2309065087|c3735928559|s9|s3145719|pdata\\a.txt|p..\\b.bin"},
        {"flag 0 is absolute", 1, 0,
         "Course files|1706702400|3145728|abs|c2309065087|c3735928559|s9|s3145719|pdata\\a.txt|p..\\b.bin"},
        {"flag 2 is not relative", 1, 2,
         "Course files|1706702400|3145728|abs|c2309065087|c3735928559|s9|s3145719|pdata\\a.txt|p..\\b.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        ListLayout layout = TwoFiles();
        layout.version = c.version;
        layout.flag = c.flag;
        ASSERT_TRUE(WriteListWithPython(folder, "in.xfl", layout));
        CXflList list;
        ASSERT_TRUE(list.Load(folder.Win("in.xfl")));
        EXPECT_EQ(Describe(list), c.want);
        ASSERT_TRUE(list.Save(folder.Win("out.xfl")));
        std::string want = folder.Get("in.xfl");
        // Save writes version 1 at offset 4, so a version 0 input is expected back with 1 there.
        PutLE32(want, 4, 1);
        // Byte 12 holds the flag; a flag above 1 is saved as 0, while 0 and 1 come back unchanged.
        if (c.flag > 1) want[12] = 0;
        EXPECT_EQ(folder.Get("out.xfl"), want);
    }

    // An empty list and an absolute one with a path of 254 characters.
    TestFolder folder;
    ListLayout layout;
    layout.name = "";
    ASSERT_TRUE(WriteListWithPython(folder, "empty.xfl", layout));
    layout.name = "Long";
    // Three characters of drive prefix plus 251 give the 254-character path.
    layout.entries = {{"C:\\" + std::string(251, 'x'), 1, "", 1}};
    ASSERT_TRUE(WriteListWithPython(folder, "long.xfl", layout));
    for (const char* name : {"empty.xfl", "long.xfl"}) {
        SCOPED_TRACE(name);
        CXflList list;
        ASSERT_TRUE(list.Load(folder.Win(name)));
        ASSERT_TRUE(list.Save(folder.Win("again.xfl")));
        EXPECT_EQ(folder.Get("again.xfl"), folder.Get(name));
    }
}

// Damaged lists give false, leave the list loaded before as it was, and
// allocate nothing large.
TEST(CXflList, RefusesDamagedListsAndKeepsTheLoadedOne)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    TestFolder folder;
    ASSERT_TRUE(WriteListWithPython(folder, "good.xfl", TwoFiles()));
    const std::string good = folder.Get("good.xfl");
    // 13 + 1 + 12 + 4 = 30 bytes precede the CRC array, whose header has the element size at +0
    // and the count at +4.
    const size_t crcs = 13 + 1 + std::strlen("Course files") + 4;  // the CRC array's header
    // Each array header is 12 bytes and TwoFiles has two 4-byte entries, so the sizes start at 30
    // + 20 = 50 and the path section at 70.
    const size_t sizes = crcs + 12 + 8;
    const size_t paths = sizes + 12 + 8;

    // A second valid list, different in every field, is loaded before each bad file, so any change
    // a failed Load makes shows in Describe.
    ListLayout other;
    other.name = "Other";
    other.date = 1;
    other.totalSize = 5;
    other.entries = {{"x", 1, "", 7}};
    ASSERT_TRUE(WriteListWithPython(folder, "other.xfl", other));

    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const std::vector<Case> cases = {
        {"version 2", [&] { std::string b = good; PutLE32(b, 4, 2); return b; }},
        {"wrong magic", [&] { std::string b = good; b[3] = 'X'; return b; }},
        {"element size 2 in the CRCs", [&] { std::string b = good; PutLE32(b, crcs, 2); return b; }},
        {"element size 8 in the sizes", [&] { std::string b = good; PutLE32(b, sizes, 8); return b; }},
        {"one size fewer than CRCs",
         [&] {
             std::string b = good;
             // Sets the size count to 1 and drops the second size's four bytes, leaving a
             // consistent sizes array one shorter than the CRCs.
             PutLE32(b, sizes + 4, 1);
             return b.erase(sizes + 12 + 4, 4);
         }},
        {"one path fewer than CRCs",
         [&] {
             std::string b = good;
             // The first byte of the path section is set to 1 where TwoFiles has two paths.
             b[paths] = 1;
             return b;
         }},
        {"a count of 0x7FFFFFFF with 8 bytes left",
         [&] {
             // Keeps the header and both CRCs but claims 0x7FFFFFFF of them, so Load must notice
             // the missing bytes before allocating for that count.
             std::string b = good.substr(0, crcs + 12 + 8);
             PutLE32(b, crcs + 4, 0x7FFFFFFF);
             return b;
         }},
        {"a count of 0xFFFFFFFF in the sizes",
         [&] {
             std::string b = good;
             PutLE32(b, sizes + 4, 0xFFFFFFFF);
             return b;
         }},
        {"empty file", [] { return std::string(); }},
    };
    auto check = [&](const std::string& name, const std::string& bytes) {
        SCOPED_TRACE(name);
        CXflList list;
        ASSERT_TRUE(list.Load(folder.Win("other.xfl")));
        const std::string before = Describe(list);
        folder.Put("bad.xfl", bytes);
        bool loaded = true;
        // LargestAllocationDuring reports the biggest single allocation made while Load runs; 64
        // KiB is far below what any of the huge counts would need.
        const size_t largest = LargestAllocationDuring([&] { loaded = list.Load(folder.Win("bad.xfl")); });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(Describe(list), before);
        EXPECT_LT(largest, 64u * 1024) << "a damaged list allocated a large block";
    };
    for (const Case& c : cases) check(c.name, c.bytes());
    // Every proper prefix of the good file, from empty up to one byte short, must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) check("cut at " + std::to_string(cut), good.substr(0, cut));

    CXflList list;
    EXPECT_FALSE(list.Load(folder.Win("missing.xfl")));
    // A fresh list stays in its default state: empty name, zero date and total, absolute, no
    // entries.
    EXPECT_EQ(Describe(list), "|0|0|abs");
}

// A save that fails leaves the old file whole and reports false.
TEST(CXflList, FailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(HaveListWriter()) << "/usr/bin/python3 lacks crcmod (Debian package python3-crcmod)";
    TestFolder folder;
    ASSERT_TRUE(WriteListWithPython(folder, "list.xfl", TwoFiles()));
    const std::string old = folder.Get("list.xfl");
    CXflList list;
    ASSERT_TRUE(list.Load(folder.Win("list.xfl")));
    // Changing one CRC makes the new contents differ from the old file, so a partly written save
    // would show.
    list.m_crcs[0] = 1;
    for (const ULONGLONG after : {0ull, 10ull, 40ull}) {
        SCOPED_TRACE("writes fail after " + std::to_string(after));
        // Writes fail after 0, 10 and 40 bytes: before anything is written and twice part way.
        FileFaults::FailWritesAfter(after);
        EXPECT_FALSE(list.Save(folder.Win("list.xfl")));
        FileFaults::Off();
        EXPECT_EQ(folder.Get("list.xfl"), old);
        // Only the writer script and the list remain, so a failed save leaves no other file in the
        // folder.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{".writelist.py", "list.xfl"}));
    }
    // A read-only target must also refuse the save and keep its bytes.
    folder.ReadOnly("list.xfl");
    EXPECT_FALSE(list.Save(folder.Win("list.xfl")));
    EXPECT_EQ(folder.Get("list.xfl"), old);
}
