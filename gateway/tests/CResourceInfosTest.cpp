/*
 * Tests CResourceInfos, which loads the info file of each known type from one folder into a list
 * of that type's class. The files are written with the Plain, Index and Put helpers. The tests
 * check which types load and in what order, that Find returns an object of the class NewList
 * makes, that GetResourceByte reads each kind of list, and that loading leaves the folder's
 * snapshot unchanged.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CDictationIndex.h"
#include "CResDictationInfos.h"
#include "CResInfoList.h"
#include "CResPlainInfos.h"
#include "CResourceInfos.h"
#include "CWordOrderIndex.h"
#include "InfoFileSupport.h"
#include "TestFolder.h"

using namespace infofile;

namespace {

std::vector<DWORD> TypeIds(const CResourceInfos& infos, bool* any = nullptr)
{
    CxArray<DWORD> ids;
    const bool got = infos.GetTypeIds(ids);
    // any receives GetTypeIds' own result, which the table test expects to be true exactly when
    // some type loaded.
    if (any) *any = got;
    return std::vector<DWORD>(ids.GetData(), ids.GetData() + ids.GetSize());
}

// Two groups keyed 7 and 9, holding the numbers 7, 3 and 9, 2.
const Bytes kGroups = Plain({{7, {7, 3}}, {9, {9, 2}}});

}  // namespace

TEST(CResourceInfos, TableOfAFolder)
{
    const Bytes wordOrderIndex = Index<CWordOrderIndexFlags>({{7, {1, 0}}, {3, {0, 1}}});
    const Bytes byteIndex = Index<BYTE>({{7, 4}});
    // The cut comes after the five-byte start, the 12-byte key-array header and one key byte, so
    // the second key is missing.
    const Bytes cutInKeys(kGroups.begin(), kGroups.begin() + 5 + 12 + 1);
    struct Case {
        const char* name;
        std::map<DWORD, Bytes> files;  // written in reverse type order
        std::vector<DWORD> types;
    };
    // Types load in the fixed order shown, whatever the write order. A file cut short loads
    // nothing for its type, but later types still load. Types 7 and 12 need an index after the
    // groups, type 15 does not, and types 6 and 11 have no list.
    const Case cases[] = {
        {"no info file", {}, {}},
        {"only the dictations", {{5, Cat({kGroups, Index<CDictationIndexRecord>({{7, {0, 3}}})})}}, {5}},
        {"the loading order, not the folder's",
         {{1005, Plain({})},
          {2000, Plain({})},
          {1003, Plain({})},
          {1006, Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {40, Cat({kGroups, Index<DWORD>({{7, 0x03000000}})})},
          {21, Plain({})},
          {1, kGroups},
          {2, Cat({kGroups, wordOrderIndex})}},
         {1, 2, 21, 40, 1006, 1003, 2000, 1005}},
        {"an empty list of five bytes is present", {{1, Bytes{0, 0, 0, 0, 0}}}, {1}},
        {"a file cut in its keys is left out, later types load",
         {{1, cutInKeys}, {2, Cat({kGroups, wordOrderIndex})}, {4, kGroups}},
         {2, 4}},
        {"types without an index file ending after the groups",
         {{7, kGroups}, {12, kGroups}, {15, kGroups}, {8, Cat({kGroups, byteIndex})}},
         {8, 15}},
        {"types 6 and 11 have no list", {{6, kGroups}, {11, kGroups}, {10, kGroups}}, {10}},
        {"an empty file", {{3, Bytes{}}, {4, kGroups}}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // Files are written in reverse type order so that any order taken from the folder would
        // differ from the loading order.
        for (auto it = c.files.rbegin(); it != c.files.rend(); ++it) Put(folder, it->first, it->second);
        const auto before = Snapshot(folder);

        CResourceInfos infos(folder.WinFolder());
        bool any = true;
        EXPECT_EQ(TypeIds(infos, &any), c.types);
        EXPECT_EQ(any, !c.types.empty());
        // Every known type must be found exactly when it loaded, and its list must be of the same
        // class NewList makes for that type.
        for (DWORD type : CResourceInfos::TYPE_IDS) {
            const bool listed = std::find(c.types.begin(), c.types.end(), type) != c.types.end();
            CResInfoList* list = infos.Find(type);
            EXPECT_EQ(list != nullptr, listed) << "type " << type;
            if (list) {
                // The list is of the type's own class.
                CResInfoList* fresh = CResourceInfos::NewList(type);
                EXPECT_STREQ(list->GetRuntimeClass()->m_lpszClassName, fresh->GetRuntimeClass()->m_lpszClassName);
                delete fresh;
            }
        }
        EXPECT_EQ(infos.Find(6), nullptr);
        EXPECT_EQ(infos.Find(0), nullptr);
        // Reading changed nothing on disk.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(CResourceInfos, ListsReadInPlace)
{
    TestFolder folder;
    Put(folder, 1, Bytes{0, 0, 0, 0, 0});
    Put(folder, 5, Cat({kGroups, Index<CDictationIndexRecord>({{7, {1, 12}}, {3, {0, 2}}})}));
    Put(folder, 15, kGroups);
    Put(folder, 12, kGroups);
    Put(folder, 13, Cat({kGroups, Index<BYTE>({{9, 5}})}));
    CResourceInfos infos(folder.WinFolder());

    // The five-byte file gives a plain list with no groups.
    auto* empty = dynamic_cast<CResPlainInfos*>(infos.Find(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_Infos.GetCount(), 0u);

    struct Case {
        const char* name;
        DWORD type;
        DWORD id;
        BYTE expected;
    };
    // Dictations give the second value of their index record, and word boxes give their item
    // count; an unknown number gives 0. Type 15 gives 1 for any number, and a plain list gives 1.
    const Case cases[] = {
        {"dictation: sentence count", 5, 7, 12},
        {"dictation: second number", 5, 3, 2},
        {"dictation: unknown number", 5, 8, 0},
        {"text to text without index: any number", 15, 7, 1},
        {"word box: item count", 13, 9, 5},
        {"word box: unknown number", 13, 7, 0},
        {"plain list: the base", 1, 12345, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResInfoList* list = infos.Find(c.type);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetResourceByte(c.id), c.expected);
    }
    // Type 12 was written with groups only, so it has no list.
    EXPECT_EQ(infos.Find(12), nullptr);

    auto* dictations = dynamic_cast<CResDictationInfos*>(infos.Find(5));
    ASSERT_NE(dictations, nullptr);
    CxArray<DWORD> ids;
    EXPECT_TRUE(dictations->GetIds(0, &ids));
    // The numbers of both groups come out in group order: 7, 3, then 9, 2.
    EXPECT_EQ(std::vector<DWORD>(ids.GetData(), ids.GetData() + ids.GetSize()), (std::vector<DWORD>{7, 3, 9, 2}));
}
