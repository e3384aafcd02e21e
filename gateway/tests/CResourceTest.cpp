/*
 * Tests for how resource ids map to file paths, how the CResource head is stored (magic, version,
 * tag array), how a wrong magic is refused, the default results of the base class slots,
 * CCheckReport, and how damaged files are loaded. ResCat and ResDword build the expected bytes,
 * and ResSnapshot captures the test folder so the tests can check that a failed load changed
 * nothing. The damage tests load through SerializeFile and watch the largest single allocation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CCheckReport.h"
#include "CException.h"
#include "CKeyedObArray.h"
#include "CMediaRefList.h"
#include "CMemFile.h"
#include "CMultiLangText.h"
#include "CResMedia2000Entry.h"
#include "CResource.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceId.h"
#include "TestFolder.h"

namespace {

// A resource of its own type whose file is the head alone.
class CTestResource : public CResource {
public:
    // Type 99 with nothing beyond the head, so its file is the head alone.
    DWORD GetTypeId() const override { return 99; }
};

// Every file and folder under the test folder with its content.
std::map<std::string, std::string> ResSnapshot(const TestFolder& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder.Linux())) {
        const std::string name = fs::relative(e.path(), folder.Linux()).string();
        // Folders map to "/" so that a new folder also changes the snapshot.
        files[name] = e.is_directory() ? "/" : folder.Get(name);
    }
    return files;
}

std::string ResText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes ResCat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Little-endian, so 0x11223344 becomes 44 33 22 11.
Bytes ResDword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

}  // namespace

TEST(ResourceId, GetResourceFilePath)
{
    struct Case {
        const char* name;
        DWORD type, id;
        const char* path;
    };
    // The course is in the high 12 bits of the id and the number in the low 20 bits, so 0x00100007
    // is course 1, number 7, and 0xFFFFFFFF is course 4095, number 1048575. Each is zero-padded
    // into the path.
    const Case cases[] = {
        {"course 1, type 5, number 7", 5, 0x00100007, "C:\\course\\D001\\C0001\\r0000005\\r0000007.ars"},
        {"course 1, number 12", 5, MakeResourceId(1, 12), "C:\\course\\D001\\C0001\\r0000005\\r0000012.ars"},
        {"course 0", 40, 3, "C:\\course\\D001\\C0000\\r0000040\\r0000003.ars"},
        {"largest course and number", 2000, 0xFFFFFFFF, "C:\\course\\D001\\C4095\\r0002000\\r1048575.ars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(GetResourceFilePath("C:\\course\\D001\\", c.type, c.id).c_str()), c.path);
    }
    EXPECT_EQ(GetCourseNumber(0x00100007), 1u);
    EXPECT_EQ(GetResourceNumber(0x00100007), 7u);
}

TEST(CResource, HeadBytesAndRoundTrip)
{
    CTestResource r;
    r.m_dwVersion = 3;
    r.m_Tags.Add(CxWTag(3, (LONGLONG(7) << 32) | 1002));
    r.m_Tags.Add(CxWTag(1, 5));
    // Each 16-byte tag is stored as an 8-byte kind, then the first value, then the second, so (7
    // << 32) | 1002 is stored as 1002 then 7.
    const Bytes want = ResCat({{0x41, 0x52, 0x53, 0x00},        // "ARS" and a zero byte
                            ResDword(3),                        // version
                            ResDword(16), ResDword(2), ResDword(0),   // tags: element size, count, grow-by
                            {3, 0, 0, 0, 0, 0, 0, 0}, ResDword(1002), ResDword(7),
                            {1, 0, 0, 0, 0, 0, 0, 0}, ResDword(5), ResDword(0)});
    ASSERT_EQ(Store(r), want);

    TestFolder folder;
    const CString path = folder.Win("r0000099.ars");
    folder.Put("r0000099.ars", ResText(want));
    CTestResource back;
    // A tag added before loading must be replaced, so exactly two tags remain.
    back.m_Tags.Add(CxWTag(8, 8));
    ASSERT_TRUE(SerializeFile(path, false, back));
    EXPECT_EQ(back.m_dwVersion, 3u);
    ASSERT_EQ(back.m_Tags.GetSize(), 2u);
    EXPECT_EQ(back.m_Tags[0].GetKind(), 3);
    EXPECT_EQ(back.m_Tags[0].GetFirstValue(), 1002u);
    EXPECT_EQ(back.m_Tags[0].GetSecondValue(), 7u);
    EXPECT_EQ(Store(back), want);
    // Stored whole through a file.
    ASSERT_TRUE(SerializeFile(folder.Win("copy.ars"), true, back));
    EXPECT_EQ(folder.Get("copy.ars"), ResText(want));
}

TEST(CResource, WrongMagicRefused)
{
    struct Case {
        const char* name;
        Bytes magic;
    };
    // Only exactly 41 52 53 00 is accepted; byte order, case and the last byte all matter.
    const Case cases[] = {
        {"last byte not zero", {0x41, 0x52, 0x53, 0x01}},
        {"big-endian", {0x00, 0x53, 0x52, 0x41}},
        {"lower case", {0x61, 0x72, 0x73, 0x00}},
        {"zero", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = ResCat({c.magic, ResDword(1), ResDword(16), ResDword(0), ResDword(0)});
        CTestResource r;
        try {
            CMemFile file(bytes);
            CArchive ar(&file, CArchive::load);
            r.Serialize(ar);
            ADD_FAILURE() << "loaded";
        } catch (const CFileException& e) {
            // The exception carries invalidFile, OS error -1 and no file name.
            EXPECT_EQ(e.m_cause, CFileException::invalidFile);
            EXPECT_EQ(e.m_lOsError, -1);
            EXPECT_TRUE(e.m_strFileName.IsEmpty());
        }
        TestFolder folder;
        folder.Put("r.ars", ResText(bytes));
        const auto before = ResSnapshot(folder);
        // SerializeFile turns the refusal into false and leaves the folder as it was.
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, r));
        EXPECT_EQ(ResSnapshot(folder), before);
    }
}

TEST(CResource, DefaultSlotsAndReport)
{
    CTestResource r;
    CxByteArray qualities;
    qualities.Add(1);
    CDisciplineKey key;
    key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
    // The base class slots do nothing here and report success, and CheckContent leaves a report
    // that held old text empty.
    r.ResolveMediaPaths(&key, "C:\\course\\", "\\\\server\\course\\");
    EXPECT_TRUE(r.Reserved(nullptr));
    EXPECT_TRUE(r.CopyMediaFiles("C:\\to\\", 7, qualities, "C:\\from\\"));
    CString report = "\t\tleft from before\n";
    EXPECT_TRUE(r.CheckContent("C:\\course\\", qualities, &report, 7));
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_TRUE(r.CheckContent("C:\\course\\", qualities, nullptr, 7));

    // A check that finds a problem: its line as given, and the check fails.
    CString lines = "old";
    CCheckReport check(&lines);
    EXPECT_TRUE(check.Passed());
    // The format string is split after \xB0 so that the hex escape cannot take in the digit 7.
    check.AddFormat("\t\tNo media found for Item n\xB0%d!\n", 7);
    EXPECT_FALSE(check.Passed());
    // Adding a line makes the check fail and replaces the report's "old" text with that line.
    EXPECT_EQ(std::string(lines.c_str()), "\t\tNo media found for Item n\xB0" "7!\n");
}

// Damaged files loaded through SerializeFile: false, nothing written, no
// large allocation, and what the collection keeps is whole.
TEST(CourseResources, DamagedInput)
{
    // Group 1, no name, a sound.
    const Bytes entry = {0x01, 0, 0, 0, 0, 0x00, 0x01, 0x28, 0x00, 0x02, 0x00, 0x10, 0x00};
    using EntryList = CKeyedObArray<DWORD, CResMedia2000Entry>;
    // The claim is 200000 texts, then a flag, then a key array of element size 1, count 200000 and
    // grow-by 20, then 200000 key bytes.
    Bytes manyLanguages = ResCat({ResDword(200000), {0}, ResDword(1), ResDword(200000), ResDword(20)});
    manyLanguages.resize(manyLanguages.size() + 200000, 2);
    // One empty text, then one whose unit count passes the end; the bytes left
    // could hold every text, so only the second text's read stops the load.
    manyLanguages.insert(manyLanguages.end(), {0xE4, 0x04, 0, 0, 0, 0, 0xE4, 0x04, 0xFF, 0xFF, 0xFF, 0x0F});
    manyLanguages.resize(manyLanguages.size() + 7 * 200000, 0);

    struct Case {
        const char* name;
        Bytes bytes;
        std::function<CObject*()> make;
        DWORD keptRecords;  // for the DWORD-keyed entry lists
    };
    const auto entries = [] { return new EntryList; };
    // Each record is 13 bytes: group 1, an empty name (count and flag), then kind 1, type 40 and
    // id 0x00100002. Key counts that differ from the record count keep nothing. In the cut record,
    // a text claims 256 units with only two bytes left, so only the first record is kept.
    const Case cases[] = {
        {"key count 1 with n = 2", ResCat({ResDword(2), {0}, ResDword(4), ResDword(1), ResDword(20), ResDword(0x11), entry, entry}), entries, 0},
        {"key count 3 with n = 2",
         ResCat({ResDword(2), {0}, ResDword(4), ResDword(3), ResDword(20), ResDword(0x11), ResDword(0x22), ResDword(0x33), entry, entry}), entries, 0},
        {"a record cut short",
         ResCat({ResDword(2), {0}, ResDword(4), ResDword(2), ResDword(20), ResDword(0x11), ResDword(0x22), entry,
              {1}, ResDword(1), {0}, ResDword(1), ResDword(1), ResDword(20), {2}, {0xE4, 0x04}, ResDword(256), {'a', 0}}),
         entries, 1},
        {"n = 0xFFFFFFFF with 10 bytes left", ResCat({ResDword(0xFFFFFFFF), {0}, Bytes(10, 0)}), entries, 0},
        {"n = 0x7FFFFFFF with 10 bytes left", ResCat({ResDword(0x7FFFFFFF), {0}, Bytes(10, 0)}), entries, 0},
        {"key count past the file", ResCat({ResDword(1), {0}, ResDword(4), ResDword(0x10000000), ResDword(20), ResDword(0x11)}), entries, 0},
        {"texts made one at a time as read", manyLanguages, [] { return new CMultiLangText; }, 0},
        {"reference count past the file", ResCat({ResDword(0x40000000), Bytes(20, 1)}), [] { return new CMediaRefList; }, 0},
        {"tag count past the file", ResCat({{0x41, 0x52, 0x53, 0x00}, ResDword(1), ResDword(16), ResDword(0x08000000), ResDword(0), Bytes(16, 0)}),
         [] { return new CTestResource; }, 0},
        {"resource cut in its head", {0x41, 0x52, 0x53, 0x00, 1, 0}, [] { return new CTestResource; }, 0},
    };
    // Without the allocation watch the size check below would have nothing to measure.
    ASSERT_TRUE(CanWatchAllocations());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Put("damaged.bin", ResText(c.bytes));
        const auto before = ResSnapshot(folder);
        std::unique_ptr<CObject> object(c.make());
        bool loaded = true;
        // The largest single allocation must stay under 1 MiB, so no count read from a file, such
        // as 0x40000000 references or 0x08000000 tags, can size a buffer before its bytes are
        // read.
        const size_t largest = LargestAllocationDuring([&] { loaded = SerializeFile(folder.Win("damaged.bin"), false, *object); });
        EXPECT_FALSE(loaded);
        EXPECT_LT(largest, size_t(1) << 20);
        EXPECT_EQ(ResSnapshot(folder), before);
        // For entry lists, both the records and the keys must hold only the whole records that
        // were kept.
        if (auto* list = dynamic_cast<EntryList*>(object.get())) {
            EXPECT_EQ(list->GetCount(), c.keptRecords);
            EXPECT_EQ(list->GetKeys().GetSize(), c.keptRecords);
        }
    }
}
