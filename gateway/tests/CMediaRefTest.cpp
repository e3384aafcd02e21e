/*
 * These tests check how a media reference is stored and how its file is found. A reference stores
 * its kind, type and media id, but never its resolved path. ResolvePath searches the data folder
 * on disk for the course folder, the type folder and a quality folder. It then writes into
 * m_strPath the same relative path under the given root, using '/' for root kind 1 and '\'
 * otherwise. The tests fix the order in which qualities and extensions are tried, the upper-case
 * naming, and the error set on refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CMediaRef.h"
#include "CMediaRefList.h"
#include "CMemFile.h"
#include "TestFolder.h"

namespace {

// kUrlRoot is used with root kind 1 and '/' separators. kUncRoot is used with kind 2 and '\'.
const char* const kUrlRoot = "http://example.org/course/";
const char* const kUncRoot = "\\\\server\\share\\D001\\";

// The root written for a root kind, and its separator.
std::string Root(DWORD rootKind) { return rootKind == 1 ? kUrlRoot : kUncRoot; }
std::string Sep(DWORD rootKind) { return rootKind == 1 ? "/" : "\\"; }

void PutFiles(const TestFolder& folder, const std::vector<std::string>& files)
{
    for (const std::string& f : files) {
        // Each file's parent folder is created first. The paths use '/' and are relative to the
        // test folder.
        folder.MakeFolder(f.substr(0, f.rfind('/')));
        folder.Put(f, "media");
    }
}

}  // namespace

TEST(CMediaRefList, Bytes)
{
    CMediaRefList list;
    list.Add(new CMediaRef(1, 40, 0x00100002));
    list.Add(new CMediaRef(3, 1003, 0xFFF00007));
    list.GetAt(0)->m_strPath = "not stored";
    const Bytes want = {0x02, 0, 0, 0,                             // count
                        0x01, 0x28, 0x00, 0x02, 0x00, 0x10, 0x00,  // sound, type 40
                        0x03, 0xEB, 0x03, 0x07, 0x00, 0xF0, 0xFF};  // video, type 1003
    // Each reference is its constructor arguments written little-endian after the count. For
    // example, type 40 becomes 0x28 0x00 and id 0x00100002 becomes 02 00 10 00. The path set above
    // adds nothing.
    EXPECT_EQ(Store(list), want);

    CMediaRefList back;
    // back already holds one reference, so the load must replace its content. The count afterwards
    // is 2, and element 0 is a new one with an empty path.
    back.AddNew();
    CMemFile file(want);
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetAt(1)->m_byKind, 3);
    EXPECT_EQ(back.GetAt(1)->m_wType, 1003);
    EXPECT_EQ(back.GetAt(1)->m_dwMediaId, 0xFFF00007u);
    EXPECT_TRUE(back.GetAt(0)->m_strPath.IsEmpty());
    // GetAt past the end returns null.
    EXPECT_EQ(back.GetAt(2), nullptr);
    EXPECT_EQ(Store(back), want);
}

// Kinds 1 to 3 x preferred quality x root kinds 1 and 2, over media of type
// 40 in course 1: sound 1 in Q2 and Q3, picture 2 in Q1 and Q3, video 3 as
// .swf in Q1 and as .mpg and .avi in Q3, sound 5 in Q1 only.
TEST(CMediaRef, ResolvePathQualities)
{
    TestFolder folder;
    PutFiles(folder, {"C0001/r0000040/Q2/s0000001.swf", "C0001/r0000040/Q3/s0000001.swf",
                 "C0001/r0000040/Q1/p0000002.swf", "C0001/r0000040/Q3/p0000002.swf",
                 "C0001/r0000040/Q1/v0000003.swf", "C0001/r0000040/Q3/v0000003.mpg",
                 "C0001/r0000040/Q3/v0000003.avi", "C0001/r0000040/Q1/s0000005.swf"});
    struct Case {
        const char* name;
        BYTE kind;
        DWORD number;
        BYTE preferred;
        int quality;
        const char* file;
    };
    // The cases fix the search order: the preferred quality first, then the higher ones, then the
    // lower. For example, preference 2 for picture 2 finds no Q2 and takes Q3 even though Q1
    // exists. Within one folder .swf is found first, then .mpg before .avi. Preferences outside 1
    // to 3 start from Q1.
    const Case cases[] = {
        {"sound, prefer 1: Q1 missing, Q2", 1, 1, 1, 2, "s0000001.swf"},
        {"sound, prefer 2", 1, 1, 2, 2, "s0000001.swf"},
        {"sound, prefer 3", 1, 1, 3, 3, "s0000001.swf"},
        {"picture, prefer 1", 2, 2, 1, 1, "p0000002.swf"},
        {"picture, prefer 2: Q2 missing, Q3 before Q1", 2, 2, 2, 3, "p0000002.swf"},
        {"picture, prefer 3", 2, 2, 3, 3, "p0000002.swf"},
        {"video, prefer 1", 3, 3, 1, 1, "v0000003.swf"},
        {"video, prefer 2: Q3, .mpg before .avi", 3, 3, 2, 3, "v0000003.mpg"},
        {"video, prefer 3", 3, 3, 3, 3, "v0000003.mpg"},
        {"sound only in Q1, prefer 2", 1, 5, 2, 1, "s0000005.swf"},
        {"sound only in Q1, prefer 3", 1, 5, 3, 1, "s0000005.swf"},
        {"preference 0 tried as 1", 2, 2, 0, 1, "p0000002.swf"},
        {"preference 7 tried as 1", 2, 2, 7, 1, "p0000002.swf"},
    };
    for (const Case& c : cases) {
        for (DWORD rootKind : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.name) + ", root kind " + std::to_string(rootKind));
            // The id (1 << 20) | number puts course 1 in the upper bits, which becomes folder
            // C0001. The number becomes the seven digits after the kind's letter, as in s0000001.
            CMediaRef ref(c.kind, 40, (1u << 20) | c.number);
            // The file is searched for under WinFolder(), but the path written starts with the
            // root string, so the result depends on the root only for its prefix and separators.
            ASSERT_TRUE(ref.ResolvePath(folder.WinFolder(), rootKind, Root(rootKind).c_str(), c.preferred));
            const std::string s = Sep(rootKind);
            EXPECT_EQ(std::string(ref.m_strPath.c_str()),
                      Root(rootKind) + "C0001" + s + "r0000040" + s + "Q" + std::to_string(c.quality) + s + c.file);
        }
    }
}

TEST(CMediaRef, ResolvePathCases)
{
    TestFolder folder;
    // The c0002 and q1 folders are in lower case. The written path still uses C0002 and Q1, as the
    // expected string shows.
    PutFiles(folder, {"C0001/r0001003/Q2/v0000003.avi", "C0001/r0001003/Q2/v0000003.swf",
                 "C0001/r0001003/Q3/v0000004.swf", "c0002/r0001003/q1/v0000006.mpg"});
    struct Case {
        const char* name;
        CMediaRef ref;
        DWORD rootKind;
        BYTE preferred;
        const char* path;  // null: refused
        DWORD error;
    };
    const Case cases[] = {
        {"video in Q2, UNC root", {3, 1003, (1 << 20) | 3}, 2, 2, "\\\\server\\share\\D001\\C0001\\r0001003\\Q2\\v0000003.avi", 0},
        {"video in Q2, URL root", {3, 1003, (1 << 20) | 3}, 1, 2, "http://example.org/course/C0001/r0001003/Q2/v0000003.avi", 0},
        {"only in Q3, prefer 1", {3, 1003, (1 << 20) | 4}, 2, 1, "\\\\server\\share\\D001\\C0001\\r0001003\\Q3\\v0000004.swf", 0},
        {"stored in lower case", {3, 1003, (2 << 20) | 6}, 2, 1, "\\\\server\\share\\D001\\C0002\\r0001003\\Q1\\v0000006.mpg", 0},
        {"root kind 0", {3, 1003, (1 << 20) | 3}, 0, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"root kind 7", {3, 1003, (1 << 20) | 3}, 7, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"type 0", {3, 0, (1 << 20) | 3}, 2, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"kind 4", {4, 1003, (1 << 20) | 3}, 2, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"kind 0", {0, 1003, (1 << 20) | 3}, 2, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"in no quality folder", {3, 1003, (1 << 20) | 5}, 2, 2, nullptr, ERROR_FILE_NOT_FOUND},
        {"sound of a video's number", {1, 1003, (1 << 20) | 3}, 2, 2, nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaRef ref = c.ref;
        // The path is preset so that a refused call can be shown to leave it unchanged.
        ref.m_strPath = "before";
        const CString root = c.rootKind == 1 ? kUrlRoot : kUncRoot;
        // The error is cleared first so the check below sees only what ResolvePath set.
        SetLastError(0);
        const bool resolved = ref.ResolvePath(folder.WinFolder(), c.rootKind, root, c.preferred);
        EXPECT_EQ(resolved, c.path != nullptr);
        EXPECT_EQ(std::string(ref.m_strPath.c_str()), c.path ? c.path : "before");
        if (!c.path) {
            // Root kinds 0 and 7, type 0, and kinds 0 and 4 give ERROR_INVALID_PARAMETER. Valid
            // input with no matching file gives ERROR_FILE_NOT_FOUND, as does a sound with a
            // video's number, because the kind letter chooses the file name.
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}
