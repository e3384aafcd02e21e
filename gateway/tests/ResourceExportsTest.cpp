// cgGetResource, cgGetResourceInfos and cgGetMediaPath over course trees
// written by the tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CResource.h"
#include "CResourceInfos.h"
#include "FileContentAndFolderTrees.h"
#include "GatewayTestSupport.h"
#include "ResourceId.h"

using namespace gatewaytest;

namespace {

// A type-5 resource holding a value and one picture.
class CTestResource : public CResource {
public:
    // cgGetResource gets the r0000005 folder from this number, since kResource carries only the
    // course and the resource number.
    DWORD GetTypeId() const override { return 5; }
    void Serialize(CArchive& ar) override
    {
        // The base part comes first in the bytes, so the value and the picture follow it in both
        // directions.
        CResource::Serialize(ar);
        // Storing and loading must keep the same order of value, then picture; a change to one
        // branch has to be made to the other too.
        if (ar.IsStoring()) ar << m_dwValue;
        else ar >> m_dwValue;
        m_Media.Serialize(ar);
    }
    // The key's root kind and preferred quality decide where the picture is looked for. With root
    // kind 0, or with withMedia false, the tests expect the path to stay empty even when the file
    // exists.
    void ResolveMediaPaths(const CDisciplineKey* key, const CString& folder, const CString& root) override
    {
        // A picture found nowhere keeps an empty path.
        static_cast<void>(m_Media.ResolvePath(folder, key->m_dwRootKind, root, key->m_byPreferredQuality));
    }

    // Stays 0 unless a load succeeds; the rows compare it with 11 from an .ars file or 22 from an
    // .arh file.
    DWORD m_dwValue = 0;
    // Its m_strPath is what the rows compare after a load; it is empty unless a root kind of 1 or
    // 2 found the file.
    CMediaRef m_Media;
};

// Number 7 names the r0000007 file, and course 1 names the C0001 folder.
constexpr DWORD kResource = 0x00100007;  // course 1, number 7
// File 3 names p0000003.swf, which the rows put in Q1 or Q2.
constexpr DWORD kPicture = 0x00100003;   // course 1, file 3

// The file of a type-5 resource with the value.
std::string ResourceFile(DWORD value)
{
    CTestResource resource;
    resource.m_dwValue = value;
    // Uses type 5, so the picture is looked up under the r0000005 folder like the resource itself.
    resource.m_Media = CMediaRef(CMediaRef::KIND_PICTURE, 5, kPicture);
    // Stored bytes become a std::string so folder.Put can write them, and the failing rows can cut
    // or alter them.
    return Text(Store(resource));
}

// A course whose discipline 1 has its own roots: the Local root is the
// default folder (course\D001\), UNC and URL are texts.
void WriteCourse(CourseTree& tree)
{
    // The UNC text has no trailing backslash, yet resolved paths read \\srv\d1\C0001…, while the
    // URL text already ends in a slash and gets none doubled.
    tree.Ini(Section(1, "1", "0", "14", {"UNC=\\\\srv\\d1", "URL=http://h/d1/"}));
    tree.Discipline(1);
    // Both quality folders exist in every row. Each media row puts the picture in just one of
    // them, so the expected path shows which folder was searched.
    tree.folder.MakeFolder("course/D001/C0001/r0000005/Q1");
    tree.folder.MakeFolder("course/D001/C0001/r0000005/Q2");
}

}  // namespace

TEST(cgGetResource, Loading)
{
    // Each row builds a fresh tree and opens it anew, so one row's files never reach another row.
    const struct {
        const char* name;
        std::function<void(CourseTree&)> files;
        DWORD id;         // the key's discipline
        // When true, nullptr is passed in place of the resource, and the call must fail.
        bool nullResource;
        DWORD rootKind;
        bool withMedia;
        bool result;
        DWORD value;      // read from the file
        std::string path; // the picture's path; <unc> and <url> stand for those roots
    } cases[] = {
        {"the .ars file",
         [](CourseTree& t) { t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11)); }, 1, false,
         0, false, true, 11, ""},
        {"the .arh file in place of the .ars",
         [](CourseTree& t) {
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11));
             // With both files present, the .arh value 22 wins over the .ars value 11.
             t.folder.Put("course/D001/C0001/r0000005/r0000007.arh", ResourceFile(22));
         },
         1, false, 0, false, true, 22, ""},
        {"the .arh file alone",
         [](CourseTree& t) { t.folder.Put("course/D001/C0001/r0000005/r0000007.arh", ResourceFile(22)); }, 1, false,
         0, false, true, 22, ""},
        {"an unknown discipline",
         [](CourseTree& t) { t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11)); }, 2, false,
         0, false, false, 0, ""},
        {"a null resource",
         [](CourseTree& t) { t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11)); }, 1, true, 0,
         false, false, 0, ""},
        {"no file", [](CourseTree&) {}, 1, false, 0, false, false, 0, ""},
        {"a wrong magic",
         [](CourseTree& t) {
             std::string bytes = ResourceFile(11);
             // Spoiling the first byte of the head makes the load fail, rather than yield a
             // resource.
             bytes[0] = 'X';
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", bytes);
         },
         1, false, 0, false, false, 0, ""},
        {"a file cut short",
         [](CourseTree& t) {
             // Twenty bytes end inside the data. The read runs out, and the call returns false.
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11).substr(0, 20));
         },
         1, false, 0, false, false, 0, ""},
        {"root kind 0 with media: true, no path",
         [](CourseTree& t) {
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11));
             // The picture exists in Q1, but root kind 0 still leaves the path empty while the
             // load succeeds.
             t.folder.Put("course/D001/C0001/r0000005/Q1/p0000003.swf", "swf");
         },
         1, false, 0, true, true, 11, ""},
        {"root kind 2 with media",
         [](CourseTree& t) {
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11));
             // The picture is only in Q2. Root kind 2 joins the UNC root and the folders with
             // backslashes.
             t.folder.Put("course/D001/C0001/r0000005/Q2/p0000003.swf", "swf");
         },
         1, false, 2, true, true, 11, "<unc>C0001\\r0000005\\Q2\\p0000003.swf"},
        {"root kind 1 with media",
         [](CourseTree& t) {
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11));
             // Root kind 1 gives the URL root, with forward slashes between the parts.
             t.folder.Put("course/D001/C0001/r0000005/Q1/p0000003.swf", "swf");
         },
         1, false, 1, true, true, 11, "<url>C0001/r0000005/Q1/p0000003.swf"},
        {"root kind 2 without media",
         [](CourseTree& t) {
             t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11));
             // withMedia false: the file exists, yet the path stays empty.
             t.folder.Put("course/D001/C0001/r0000005/Q1/p0000003.swf", "swf");
         },
         1, false, 2, false, true, 11, ""},
        {"a media file found nowhere",
         [](CourseTree& t) { t.folder.Put("course/D001/C0001/r0000005/r0000007.ars", ResourceFile(11)); }, 1, false,
         2, true, true, 11, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CourseTree tree;
        WriteCourse(tree);
        // Runs after WriteCourse, so the row's files land in folders that already exist.
        c.files(tree);
        CloseAtEnd close;
        ASSERT_TRUE(cgOpen(tree.Root(), 0));
        // Snapshots taken before and after the call must match: loading never writes, moves or
        // removes a file, whatever the outcome.
        const auto before = tree.folder.Snapshot();
        const CDisciplineKey key = Key(c.id, c.rootKind);
        CTestResource resource;
        EXPECT_EQ(cgGetResource(&key, kResource, c.nullResource ? nullptr : &resource, c.withMedia), c.result);
        EXPECT_EQ(tree.folder.Snapshot(), before);
        // After a failure, the resource's contents are not checked.
        if (!c.result) continue;
        EXPECT_EQ(resource.m_dwValue, c.value);
        std::string path = c.path;
        // rfind at position 0 tests for a prefix. For example,
        // "<unc>C0001\r0000005\Q2\p0000003.swf" becomes "\\srv\d1\C0001\r0000005\Q2\p0000003.swf".
        if (path.rfind("<unc>", 0) == 0) path.replace(0, 5, "\\\\srv\\d1\\");
        if (path.rfind("<url>", 0) == 0) path.replace(0, 5, "http://h/d1/");
        EXPECT_EQ(std::string(resource.m_Media.m_strPath.c_str()), path);
    }
    const CDisciplineKey key = Key(1);
    CTestResource resource;
    // A null key fails even while a course is open.
    EXPECT_FALSE(cgGetResource(nullptr, kResource, &resource, false));
    // Outside the loop no course is open, so a valid key and resource still fail.
    EXPECT_FALSE(cgGetResource(&key, kResource, &resource, false)) << "no course open";
}

TEST(cgGetMediaPath, Resolution)
{
    // A type of 0, or a file number one past kPicture, makes the lookup fail. Root kinds other
    // than 1 and 2 fail as well.
    const struct {
        const char* name;
        DWORD id;
        DWORD rootKind;
        BYTE quality;
        CMediaRef media;
        bool nullPath;
        bool result;
        std::string path;  // "untouched" when it must stay so
    } cases[] = {
        {"root kind 0: false though the file exists", 1, 0, 1, CMediaRef(2, 5, kPicture), false, false, "untouched"},
        {"root kind 2", 1, 2, 1, CMediaRef(2, 5, kPicture), false, true,
         "\\\\srv\\d1\\C0001\\r0000005\\Q2\\p0000003.swf"},
        {"root kind 1, quality 2 first", 1, 1, 2, CMediaRef(2, 5, kPicture), false, true,
         "http://h/d1/C0001/r0000005/Q2/p0000003.swf"},
        {"another root kind", 1, 3, 1, CMediaRef(2, 5, kPicture), false, false, "untouched"},
        {"an unknown discipline", 2, 2, 1, CMediaRef(2, 5, kPicture), false, false, "untouched"},
        {"no such file", 1, 2, 1, CMediaRef(2, 5, kPicture + 1), false, false, "untouched"},
        {"type 0", 1, 2, 1, CMediaRef(2, 0, kPicture), false, false, "untouched"},
        {"a null path", 1, 2, 1, CMediaRef(2, 5, kPicture), true, false, "untouched"},
    };
    CourseTree tree;
    WriteCourse(tree);
    // Only Q2 holds the picture. A preferred quality of 1 still resolves to Q2, which the root
    // kind 2 row expects.
    tree.folder.Put("course/D001/C0001/r0000005/Q2/p0000003.swf", "swf");
    CloseAtEnd close;
    // Opened once; all rows share this open course and its single file.
    ASSERT_TRUE(cgOpen(tree.Root(), 0));
    const auto before = tree.folder.Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CDisciplineKey key = Key(c.id, c.rootKind, c.quality);
        // The sentinel shows that a failing call leaves the caller's string as it was.
        CString path = "untouched";
        EXPECT_EQ(cgGetMediaPath(&key, c.media, c.nullPath ? nullptr : &path), c.result);
        EXPECT_EQ(std::string(path.c_str()), c.path);
    }
    CString path = "untouched";
    EXPECT_FALSE(cgGetMediaPath(nullptr, CMediaRef(2, 5, kPicture), &path));
    EXPECT_EQ(path, "untouched");
    // No call across the rows wrote to the tree.
    EXPECT_EQ(tree.folder.Snapshot(), before);
}

TEST(cgGetResourceInfos, Lending)
{
    CourseTree tree;
    tree.Ini(Join({Section(1, "1", "0"), Section(2, "2", "0")}));
    tree.Names(1, {{3, 1, u"x"}});
    tree.folder.Put("course/D001/r0000001.ari", PlainFile({{1, {7, 3}}, {2, {9}}}));
    tree.Discipline(2);
    const CDisciplineKey one = Key(1), two = Key(2), unknown = Key(3);
    // Before cgOpen, even a known discipline gives no table.
    EXPECT_EQ(cgGetResourceInfos(&one), nullptr) << "no course open";
    CloseAtEnd close;
    ASSERT_TRUE(cgOpen(tree.Root(), 0));
    EXPECT_EQ(cgGetResourceInfos(&unknown), nullptr);
    EXPECT_EQ(cgGetResourceInfos(nullptr), nullptr);
    CResourceInfos* infos = cgGetResourceInfos(&one);
    ASSERT_NE(infos, nullptr);
    // The gateway keeps the table and hands back the same pointer each time, so the caller must
    // not delete it.
    EXPECT_EQ(cgGetResourceInfos(&one), infos) << "lent, not made again";
    CxArray<DWORD> types;
    EXPECT_TRUE(infos->GetTypeIds(types));
    ASSERT_EQ(types.GetSize(), 2u);
    EXPECT_EQ(types[0], 1u);
    // The ids come back as 1, then 2000.
    EXPECT_EQ(types[1], 2000u);
    // A discipline folder without info files: an empty table, still lent.
    CResourceInfos* none = cgGetResourceInfos(&two);
    ASSERT_NE(none, nullptr);
    // An empty table reports false and also empties the array, which still held two ids from the
    // call above.
    EXPECT_FALSE(none->GetTypeIds(types));
    EXPECT_EQ(types.GetSize(), 0u);
}
