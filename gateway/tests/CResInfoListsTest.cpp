/*
 * These tests cover the resource info lists that CResourceInfos::NewList creates for each type.
 * Each list is loaded from bytes written as that type's info file in a temporary folder. They
 * check what GetResourceByte returns for each type, how index lookups behave, and that damaged or
 * truncated files are refused. Further tests cover the group and id queries of the plain lists,
 * the ExchangeSort helper, and the lists of types 2000, 1005, 21, 1010, 1003 and 1006. The
 * builders Plain, Index, Cat, Dword and Store compose the file bytes. A separate test bounds the
 * largest allocation made while loading inflated counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "CDictationIndex.h"
#include "CMemFile.h"
#include "CResByteIndex.h"
#include "CResMedia1005Infos.h"
#include "CResMedia1006Infos.h"
#include "CResMedia2000Infos.h"
#include "CResMediaListIndex.h"
#include "CResPicturesInfos.h"
#include "CResPlainInfos.h"
#include "CResRiddleInfos.h"
#include "CResVideoPictureEntry.h"
#include "CResVideoPictureInfos.h"
#include "CResourceInfos.h"
#include "CRightWordIndex.h"
#include "CWordOrderIndex.h"
#include "ExchangeSort.h"
#include "InfoFileSupport.h"
#include "AllocationWatch.h"
#include "TestFolder.h"

using namespace infofile;

namespace {

// Copies a CxArray's elements into a vector so gtest can compare and print them.
std::vector<DWORD> Ids(const CxArray<DWORD>& a) { return std::vector<DWORD>(a.GetData(), a.GetData() + a.GetSize()); }

// The list of the type loaded from bytes written as its info file; null when
// the load failed.
std::unique_ptr<CResInfoList> LoadAs(DWORD type, const Bytes& bytes)
{
    TestFolder folder;
    Put(folder, type, bytes);
    std::unique_ptr<CResInfoList> list(CResourceInfos::NewList(type));
    // Null covers two failures: a type NewList gives no list for, and a file Load refuses.
    if (!list || !list->Load(folder.Win(Name(type)))) return nullptr;
    return list;
}

// Two groups: 7 holds ids 7 and 3, and 9 holds 9 and 2. Most typed files below start with these
// groups and continue with an index.
const Bytes kListGroups = Plain({{7, {7, 3}}, {9, {9, 2}}});

}  // namespace

TEST(CResInfoList, GetResourceByte)
{
    struct Case {
        const char* name;
        DWORD type;
        Bytes file;
        DWORD id;
        BYTE expected;
    };
    // The byte index maps id 7 to 4, id 3 to 0 and id 9 to 44.
    const Bytes bytes = Index<BYTE>({{7, 4}, {3, 0}, {9, 44}});
    // Types 8, 28 and 15 return the indexed byte, and unknown ids give 0 for types 8, 12, 13, 28,
    // 5 and 40. Type 15 differs: an unknown id or no index gives 1. Types 1, 2, 3, 7, 9 and 2000
    // return 1 whatever the index holds. Type 40 returns 3, the highest byte of 0x03010001, and
    // type 5 returns 44, the record's second field.
    const Case cases[] = {
        {"type 8: the question count", 8, Cat({kListGroups, bytes}), 9, 44},
        {"type 8: unknown", 8, Cat({kListGroups, bytes}), 5, 0},
        {"type 12: unknown", 12, Cat({kListGroups, bytes}), 5, 0},
        {"type 12: a zero count", 12, Cat({kListGroups, bytes}), 3, 0},
        {"type 13: unknown", 13, Cat({kListGroups, bytes}), 5, 0},
        {"type 28: the sentence count", 28, Cat({kListGroups, bytes}), 7, 4},
        {"type 28: unknown", 28, Cat({kListGroups, bytes}), 5, 0},
        {"type 15: the part count", 15, Cat({kListGroups, bytes}), 9, 44},
        {"type 15: unknown", 15, Cat({kListGroups, bytes}), 5, 1},
        {"type 15: no index, any number", 15, kListGroups, 9, 1},
        {"type 15: an empty index, any number", 15, Cat({kListGroups, Index<BYTE>({})}), 9, 1},
        {"type 3: the base though indexed", 3, Cat({kListGroups, bytes}), 3, 1},
        {"type 9: the base though indexed", 9, Cat({kListGroups, bytes}), 5, 1},
        {"type 2: the base", 2, Cat({kListGroups, Index<CWordOrderIndexFlags>({{7, {0, 0}}})}), 7, 1},
        {"type 7: the base", 7, Cat({kListGroups, Index<CRightWordIndexFlags>({{7, {0, 0}}})}), 8, 1},
        {"type 5: the sentence count", 5, Cat({kListGroups, Index<CDictationIndexRecord>({{7, {1, 44}}})}), 7, 44},
        {"type 5: unknown", 5, Cat({kListGroups, Index<CDictationIndexRecord>({{7, {1, 44}}})}), 8, 0},
        {"type 40: byte 3 of the value", 40, Cat({kListGroups, Index<DWORD>({{7, 0x03010001}})}), 7, 3},
        {"type 40: unknown", 40, Cat({kListGroups, Index<DWORD>({{7, 0x03010001}})}), 8, 0},
        {"the first of a number met twice", 8, Cat({kListGroups, Index<BYTE>({{4, 5}, {6, 1}, {4, 6}})}), 4, 5},
        {"type 1: the base", 1, kListGroups, 77, 1},
        {"type 2000: the base", 2000, Plain({}), 77, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResInfoList> list = LoadAs(c.type, c.file);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetResourceByte(c.id), c.expected);
    }
    CResInfoList base;
    // A bare CResInfoList answers 1 for any id, and its Load fails for a path that does not exist.
    EXPECT_EQ(base.GetResourceByte(5), 1);
    EXPECT_FALSE(base.Load("C:\\nowhere\\r0000001.ari"));
}

// A number appended after the load is found too, at its first position.
TEST(CResInfoList, IndexLookupAfterAppend)
{
    CResByteIndex index;
    const Bytes bytes = Index<BYTE>({{7, 4}, {3, 2}});
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    index.Serialize(ar);
    // Ids and values are appended in pairs so that position i of one matches position i of the
    // other. Id 7 now appears twice, and its lookup still returns the loaded 4.
    index.m_Ids.Add(11);
    index.m_Values.Add(9);
    index.m_Ids.Add(7);
    index.m_Values.Add(1);
    struct Case {
        DWORD id;
        bool found;
        BYTE value;
    } const cases[] = {{7, true, 4}, {3, true, 2}, {11, true, 9}, {8, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BYTE value = 0;
        EXPECT_EQ(index.Lookup(c.id, &value), c.found);
        // On a miss the value keeps its initial 0.
        EXPECT_EQ(value, c.value);
    }
}

TEST(CResInfoList, DamagedIndexes)
{
    // twoIds and oneValue are serialized as separate arrays. Joined, they make an index whose
    // counts disagree: two ids and one value.
    const Bytes twoIds = Store([](CArchive& ar) {
        CxArray<DWORD> ids;
        ids.Add(7);
        ids.Add(3);
        ids.Serialize(ar);
    });
    const Bytes oneValue = Store([](CArchive& ar) {
        CxArray<BYTE> values;
        values.Add(1);
        values.Serialize(ar);
    });
    const Bytes index = Index<BYTE>({{7, 4}, {3, 2}});
    struct Case {
        const char* name;
        DWORD type;
        Bytes file;
        bool loads;
    };
    // A count mismatch, a missing array or a cut file fails the load. Bytes after the last member
    // are accepted for type 13. For type 15, the groups alone load, but a single stray byte after
    // them fails.
    const Case cases[] = {
        {"whole", 8, Cat({kListGroups, index}), true},
        {"fewer values than numbers", 8, Cat({kListGroups, twoIds, oneValue}), false},
        {"no values", 8, Cat({kListGroups, twoIds}), false},
        {"cut in the values", 8, Cat({kListGroups, Bytes(index.begin(), index.end() - 1)}), false},
        {"no index", 12, kListGroups, false},
        {"type 15: fewer values", 15, Cat({kListGroups, twoIds, oneValue}), false},
        {"type 15: a byte after the groups", 15, Cat({kListGroups, Bytes{4}}), false},
        {"bytes after the last member", 13, Cat({kListGroups, index, Bytes{1, 2, 3}}), true},
        {"type 7: fewer flags", 7, Cat({kListGroups, twoIds, oneValue}), false},
        {"type 40: cut value", 40, Cat({kListGroups, twoIds, Bytes{4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadAs(c.type, c.file) != nullptr, c.loads);
    }
}

TEST(CResPlainInfos, GetIds)
{
    struct Case {
        const char* name;
        Bytes file;
        BYTE group;
        std::vector<DWORD> ids;
    };
    Bytes sorted = Plain({{2, {20}}, {5, {50, 51}}, {9, {90}}});
    // Byte 4 is set to mark the plain list as sorted so that GetIds takes the binary search.
    // Groups 2, 5 and 9 are already in ascending order, as that search needs.
    sorted[4] = 1;
    // Group 0 returns the ids of every group in list order. A group keyed 0 is stored like any
    // other, and asking for 0 still returns every group's ids, 4 then 5. An absent or empty group
    // returns true with out left empty.
    const Case cases[] = {
        {"group 0: every group in list order", kListGroups, 0, {7, 3, 9, 2}},
        {"one group", kListGroups, 9, {9, 2}},
        {"an absent group", kListGroups, 8, {}},
        {"group 0 of an empty list", Bytes{0, 0, 0, 0, 0}, 0, {}},
        {"group 0 is an ordinary key too", Plain({{0, {4}}, {3, {5}}}), 0, {4, 5}},
        {"groups 5 then 2", Plain({{5, {1, 2}}, {2, {3}}}), 0, {1, 2, 3}},
        {"a sorted list: the binary search", sorted, 5, {50, 51}},
        {"an empty group", Plain({{4, {}}, {6, {1}}}), 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResInfoList> list = LoadAs(1, c.file);
        ASSERT_TRUE(list);
        auto& plain = dynamic_cast<CResPlainInfos&>(*list);
        CxArray<DWORD> out;
        out.Add(99);  // emptied first
        EXPECT_TRUE(plain.GetIds(c.group, &out));
        EXPECT_EQ(Ids(out), c.ids);
    }
}

// A group's copy keeps the group's room and growth step.
TEST(CResPlainInfos, GetIdsCopiesTheArray)
{
    CResPlainInfos list;
    CxArray<DWORD>* ids = list.m_Infos.AddNew(3);
    // SetSize(0, 7) sets the growth step to 7, SetSize(10) makes room for ten, and SetSize(2)
    // shrinks the size. The copy must report that same room of 10 and step of 7.
    ids->SetSize(0, 7);
    ids->SetSize(10);
    ids->SetSize(2);
    ids->SetAt(0, 5);
    ids->SetAt(1, 6);
    CxArray<DWORD> out;
    EXPECT_TRUE(list.GetIds(3, &out));
    EXPECT_EQ(Ids(out), (std::vector<DWORD>{5, 6}));
    EXPECT_EQ(out.GetCapacity(), 10u);
    EXPECT_EQ(out.GetGrowBy(), 7u);
}

TEST(ExchangeSort, Orders)
{
    struct Case {
        const char* name;
        std::vector<BYTE> values;
        std::vector<BYTE> sorted;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {4}, {4}},
        {"three, one group", {3, 1, 2}, {1, 2, 3}},
        {"descending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"unsigned", {200, 7, 255, 0}, {0, 7, 200, 255}},
        {"equal values", {2, 2, 1, 2}, {1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> v = c.values;
        std::vector<int> companion(v.size());
        for (size_t i = 0; i < v.size(); ++i) companion[i] = int(v[i]) * 10;
        // ExchangeSort orders the values ascending in place and reports each pair of indexes it
        // exchanges. Mirroring the swaps on companion keeps companion[i] equal to v[i] * 10 only
        // if every swap was reported.
        ExchangeSort(v.data(), DWORD(v.size()), [&](DWORD i, DWORD j) { std::swap(companion[i], companion[j]); });
        EXPECT_EQ(v, c.sorted);
        for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(companion[i], int(v[i]) * 10);
    }
    // The tie order of equal values follows the swaps: (order, name) pairs.
    std::vector<DWORD> orders = {30, 10, 20, 10};
    std::vector<char> names = {'a', 'b', 'c', 'd'};
    ExchangeSort(orders.data(), 4, [&](DWORD i, DWORD j) { std::swap(names[i], names[j]); });
    EXPECT_EQ(orders, (std::vector<DWORD>{10, 10, 20, 30}));
    // With orders 30, 10, 20, 10, the names end as b, d, c, a: each name moves with its order, and
    // the two 10s end with b before d.
    EXPECT_EQ(std::string(names.begin(), names.end()), "bdca");
}

namespace {

// Type-2000 entries: number, group, a name per language.
Bytes Media2000(const std::vector<std::tuple<DWORD, BYTE, std::u16string>>& entries)
{
    // Each entry gets a language-2 name with code page 1250, a language-7 name "x", and a kind-2,
    // type-2000 media reference with id set to the entry's id times 3.
    CKeyedObArray<DWORD, CResMedia2000Entry> list;
    for (const auto& [id, group, name] : entries) {
        CResMedia2000Entry* e = list.AddNew(id);
        e->m_byGroup = group;
        CxWcpString* t = e->m_Name.Add(2);
        t->m_Text = name.c_str();
        t->m_CodePage = 1250;
        e->m_Name.Add(7)->m_Text = u"x";
        e->m_Media = CMediaRef(2, 2000, id * 3);
    }
    return Store(list);
}

}  // namespace

TEST(CResMedia2000Infos, GroupsAndEntries)
{
    const Bytes file = Media2000({{11, 3, u"eleven"}, {12, 1, u"twelve"}, {13, 3, u"thirteen"}, {14, 2, u"fourteen"}});
    std::unique_ptr<CResInfoList> list = LoadAs(2000, file);
    ASSERT_TRUE(list);
    auto& infos = dynamic_cast<CResMedia2000Infos&>(*list);

    CxArray<BYTE> groups;
    groups.Add(77);
    // GetGroups clears out first, so the 77 disappears. It returns each distinct group once in
    // ascending order, 1, 2, 3, although the entries hold 3, 1, 3, 2.
    EXPECT_TRUE(infos.GetGroups(&groups));
    EXPECT_EQ(std::vector<BYTE>(groups.GetData(), groups.GetData() + groups.GetSize()), (std::vector<BYTE>{1, 2, 3}));

    struct Case {
        const char* name;
        BYTE group;
        bool withOne;  // out holds an entry before
        std::vector<DWORD> keys;
    };
    // CopyEntries appends copies after what out already holds. Group 0 copies every entry, and an
    // absent group copies nothing yet returns true.
    const Case cases[] = {
        {"group 0: every entry", 0, false, {11, 12, 13, 14}},
        {"group 3", 3, false, {11, 13}},
        {"group 2 after what out holds", 2, true, {99, 14}},
        {"an absent group", 9, true, {99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeyedObArray<DWORD, CResMedia2000Entry> out;
        if (c.withOne) out.AddNew(99)->m_byGroup = 8;
        out.SetSorted(true);
        EXPECT_TRUE(infos.CopyEntries(c.group, &out));
        std::vector<DWORD> keys;
        for (DWORD i = 0; i < out.GetCount(); ++i) keys.push_back(out.GetKeyAt(i));
        EXPECT_EQ(keys, c.keys);
        // out is marked sorted before the copy. Adding any entry clears the flag, so out stays
        // sorted only when nothing was copied.
        EXPECT_EQ(out.IsSorted(), keys.size() == (c.withOne ? 1u : 0u));
        for (DWORD i = c.withOne ? 1 : 0; i < out.GetCount(); ++i) {
            const CResMedia2000Entry& copy = *out.GetAt(i);
            const CResMedia2000Entry& from = *infos.m_Infos.Find(out.GetKeyAt(i));
            // A copy stores the same bytes as its source, names and code pages included.
            EXPECT_EQ(Store(copy), Store(from));
            EXPECT_EQ(copy.GetName(2).m_CodePage, 1250);
        }
    }
    // Loaded entries keep file order, so position 1 holds 12.
    EXPECT_EQ(std::u16string(infos.m_Infos.GetAt(1)->GetName(2).m_Text.GetString()), u"twelve");

    // No entry: no group.
    CResMedia2000Infos empty;
    EXPECT_TRUE(empty.GetGroups(&groups));
    EXPECT_EQ(groups.GetSize(), 0u);
    // No collection to fill: refused.
    EXPECT_FALSE(empty.GetGroups(nullptr));
    EXPECT_FALSE(infos.CopyEntries(0, nullptr));
}

TEST(CResMedia1005Infos, HasTextAndHasMedia)
{
    CKeyedObArray<DWORD, CResMedia1005Entry> made;
    const BYTE flags[] = {0, 1, 2, 3};
    for (DWORD i = 0; i < 4; ++i) {
        CResMedia1005Entry* e = made.AddNew(10 + i);
        // Bit 0 of each flag value gives HasText and bit 1 gives HasMedia. For example, 2 gives
        // text 0 and media 1.
        e->m_byHasText = flags[i] & 1;
        e->m_byHasMedia = flags[i] >> 1;
        e->m_Languages.Add(BYTE(i));
    }
    Bytes file = Store(made);
    // The entry of 13 stored with its other bits set: they are ignored.
    const size_t flagOf13 = 5 + 12 + 16 + 3 * 14;  // entries of 14 bytes
    ASSERT_EQ(file[flagOf13], 3);
    // With every bit of entry 13's byte set, the entry must still read as text 1 and media 1.
    file[flagOf13] = 0xFF;
    std::unique_ptr<CResInfoList> list = LoadAs(1005, file);
    ASSERT_TRUE(list);
    auto& infos = dynamic_cast<CResMedia1005Infos&>(*list);
    struct Case {
        DWORD id;
        bool found;
        BYTE text, media;
    } const cases[] = {{10, true, 0, 0}, {11, true, 1, 0}, {12, true, 0, 1}, {13, true, 1, 1}, {14, false, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // 7 is a sentinel. A missing id leaves both outputs unchanged.
        BYTE text = 7, media = 7;
        EXPECT_EQ(infos.HasText(c.id, &text), c.found);
        EXPECT_EQ(infos.HasMedia(c.id, &media), c.found);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(media, c.media);
        // A null out pointer is accepted, and the found result is still returned.
        EXPECT_EQ(infos.HasText(c.id, nullptr), c.found);
    }
    // Stored again, entry 13 starts with 3, not 0xFF, so only the two read bits survive the load.
    EXPECT_EQ(Store(*infos.m_Infos.GetAt(3)), (Bytes{3, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}));
}

TEST(CResRiddleInfos, TwoLevels)
{
    const Bytes inner3 = Plain({{1, {5}}, {2, {6, 7}}});
    const Bytes inner4 = Plain({{0, {8}}});
    // The riddle file is laid out like a keyed collection: count 2, sorted byte 0 and the key
    // array 3, 4. One inner plain list follows per key, in key order.
    const Bytes file = Cat({Dword(2), Bytes{0}, Store([](CArchive& ar) {
                                CxArray<BYTE> keys;
                                keys.SetSize(0, 20);
                                keys.Add(3);
                                keys.Add(4);
                                keys.Serialize(ar);
                            }),
                            inner3, inner4});
    std::unique_ptr<CResInfoList> list = LoadAs(21, file);
    ASSERT_TRUE(list);
    auto& riddles = dynamic_cast<CResRiddleInfos&>(*list);
    ASSERT_EQ(riddles.m_Infos.GetCount(), 2u);
    const auto* second = riddles.m_Infos.Find(3);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Find(2), nullptr);
    EXPECT_EQ(Ids(*second->Find(2)), (std::vector<DWORD>{6, 7}));
    EXPECT_EQ(Ids(*riddles.m_Infos.Find(4)->Find(0)), (std::vector<DWORD>{8}));
    // A riddle list answers the base value 1.
    EXPECT_EQ(list->GetResourceByte(5), 1);
    // The bytes it was read from are the bytes it stores.
    EXPECT_EQ(Store(riddles.m_Infos), file);
    // Cut inside the second inner list.
    EXPECT_FALSE(LoadAs(21, Bytes(file.begin(), file.end() - 3)));
}

TEST(CResPicturesInfos, SixMembers)
{
    CResPicturesInfos made;
    for (BYTE g : {3, 15, 20, 11}) made.m_GroupOrder.Add(g);
    // The groups in m_Infos are filled in the order 20, 11, 15, 3, which differs from
    // m_GroupOrder.
    Fill(made.m_Infos, {{20, {1}}, {11, {2}}, {15, {3}}, {3, {4}}});
    CResPicturesEntry* e = made.m_Entries.AddNew(1);
    e->m_Title = CxWcpString(CxWString(u"cat"), 1252);
    e->m_Translations.Add(2)->m_Text = u"chat";
    made.m_Entries.AddNew(2)->m_Title.m_Text = u"dog";
    made.m_Words.AddCopy(CxWString(u"Chat"));
    made.m_SimplifiedWords.AddCopy(CxWString(u"chat"));
    made.m_WordPictures.AddNew()->Add(1);
    // The file is the six members serialized one after another, in the order the load reads them.
    const Bytes file = Store([&](CArchive& ar) {
        made.m_GroupOrder.Serialize(ar);
        made.m_Infos.Serialize(ar);
        made.m_Entries.Serialize(ar);
        made.m_Words.Serialize(ar);
        made.m_SimplifiedWords.Serialize(ar);
        made.m_WordPictures.Serialize(ar);
    });
    std::unique_ptr<CResInfoList> list = LoadAs(1010, file);
    ASSERT_TRUE(list);
    auto& pictures = dynamic_cast<CResPicturesInfos&>(*list);
    // The group order is kept as stored, 3, 15, 20, 11, and is not sorted.
    EXPECT_EQ(std::vector<BYTE>(pictures.m_GroupOrder.GetData(), pictures.m_GroupOrder.GetData() + 4),
              (std::vector<BYTE>{3, 15, 20, 11}));
    CxArray<DWORD> ids;
    EXPECT_TRUE(pictures.GetIds(0, &ids));
    // Group 0 follows the stored order of m_Infos, 20, 11, 15, 3, and gives 1, 2, 3, 4, not the
    // order of m_GroupOrder.
    EXPECT_EQ(Ids(ids), (std::vector<DWORD>{1, 2, 3, 4}));
    ASSERT_EQ(pictures.m_Entries.GetCount(), 2u);
    EXPECT_EQ(std::u16string(pictures.m_Entries.Find(1)->m_Translations.GetText(2).m_Text.GetString()), u"chat");
    EXPECT_EQ(std::u16string(pictures.m_Words.GetAt(0).GetString()), u"Chat");
    EXPECT_EQ(std::u16string(pictures.m_SimplifiedWords.GetAt(0).GetString()), u"chat");
    ASSERT_EQ(pictures.m_WordPictures.GetCount(), 1u);
    EXPECT_EQ(Ids(*pictures.m_WordPictures.GetAt(0)), (std::vector<DWORD>{1}));
    EXPECT_EQ(list->GetResourceByte(1), 1);

    // An empty collection: 12 + 5 + 5 + 4 + 4 + 4 bytes; any cut fails.
    const Bytes empty = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(LoadAs(1010, empty));
    // Every shorter prefix fails, including the empty file.
    for (size_t cut = 0; cut < empty.size(); ++cut)
        EXPECT_FALSE(LoadAs(1010, Bytes(empty.begin(), empty.begin() + cut))) << cut;
}

TEST(CResVideoPictureInfos, Entries)
{
    CKeyedObArray<DWORD, CResVideoPictureEntry> made;
    CResVideoPictureEntry* e = made.AddNew(12);
    e->m_Title = CxWcpString(CxWString(u"video"), 1251);
    e->m_Picture = CMediaRef(2, 1003, 0x00100009);
    e->m_Languages.Add(2);
    e->m_Languages.Add(7);
    made.AddNew(13);
    const Bytes file = Store(made);
    // Title, picture and languages of the first entry.
    const Bytes first = {0xE3, 0x04, 5, 0, 0, 0, 'v', 0, 'i', 0, 'd', 0, 'e', 0, 'o', 0,
                         2,    0xEB, 0x03, 9, 0, 0x10, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 7};
    EXPECT_EQ(Bytes(file.begin() + 5 + 12 + 8, file.begin() + 5 + 12 + 8 + first.size()), first);
    std::unique_ptr<CResInfoList> list = LoadAs(1003, file);
    ASSERT_TRUE(list);
    auto& videos = dynamic_cast<CResVideoPictureInfos&>(*list);
    ASSERT_EQ(videos.m_Infos.GetCount(), 2u);
    // The loaded entry 12 stores the same bytes as the entry it was built from.
    EXPECT_EQ(Store(*videos.m_Infos.Find(12)), Store(*e));
    // Entry 13 was given no languages and loads with none.
    EXPECT_EQ(videos.m_Infos.Find(13)->m_Languages.GetSize(), 0u);
}

TEST(CResMedia1006Infos, Numbers)
{
    const Bytes file = {4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    std::unique_ptr<CResInfoList> list = LoadAs(1006, file);
    ASSERT_TRUE(list);
    // Type 1006 is a bare array of ids. Duplicates are kept in order, giving 7, 7, 9.
    EXPECT_EQ(Ids(dynamic_cast<CResMedia1006Infos&>(*list).m_Infos), (std::vector<DWORD>{7, 7, 9}));
    // One byte short of the last id fails the load.
    EXPECT_FALSE(LoadAs(1006, Bytes(file.begin(), file.end() - 1)));
}

// Counts that claim more than the file holds are refused before anything
// is allocated for them, by every list.
TEST(CResInfoList, HugeCountsAllocateLittle)
{
    // 0x7FFFFFF0 is a count far beyond any of these files' sizes.
    const Bytes huge = Dword(0x7FFFFFF0);
    struct Case {
        const char* name;
        DWORD type;  // whose form the bytes break
        Bytes file;
    };
    const Case cases[] = {
        {"groups", 1, Cat({huge, Bytes{0}, Dword(1), huge, Dword(20), Bytes{1, 2, 3}})},
        {"a group's numbers", 1, Cat({Dword(1), Bytes{0}, Dword(1), Dword(1), Dword(20), Bytes{7}, Dword(4), huge,
                                   Dword(0), Bytes{1, 2, 3, 4}})},
        {"index numbers", 8, Cat({kListGroups, Dword(4), huge, Dword(0), Bytes{1, 2, 3, 4}})},
        {"index values", 8, Cat({kListGroups, Store([](CArchive& ar) {
                                  CxArray<DWORD> ids;
                                  ids.Add(1);
                                  ids.Serialize(ar);
                              }),
                              Dword(1), huge, Dword(0), Bytes{1}})},
        {"a bare array", 1006, Cat({Dword(4), huge, Dword(0), Bytes{1, 2, 3, 4}})},
        {"word arrays", 1010, Cat({Bytes(12, 0), Bytes(10, 0), huge, Dword(2), Bytes{'a', 0, 'b', 0}})},
        {"number lists", 1010, Cat({Bytes(12, 0), Bytes(10, 0), Bytes(8, 0), huge, Dword(4), Dword(1), Dword(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Put("r.ari", Text(c.file));
        // Each broken file is loaded by every list type, not only the type whose form it breaks.
        // Every load must keep its largest single allocation under 64 KiB, but only the targeted
        // type is required to fail.
        for (DWORD type : CResourceInfos::TYPE_IDS) {
            std::unique_ptr<CResInfoList> list(CResourceInfos::NewList(type));
            bool loaded = true;
            const size_t largest = LargestAllocationDuring([&] { loaded = list->Load(folder.Win("r.ari")); });
            if (type == c.type) {
                EXPECT_FALSE(loaded);
            }
            EXPECT_LT(largest, 64u * 1024) << "type " << type;
        }
    }
}

TEST(CResInfoList, UnreadableFiles)
{
    TestFolder folder;
    // A folder named like an info file gives no list for id 1. The read-only file for id 4 is
    // still found.
    folder.MakeFolder("r0000001.ari");
    folder.Put("r0000004.ari", Text(kListGroups));
    folder.ReadOnly("r0000004.ari");
    CResourceInfos infos(folder.WinFolder());
    EXPECT_EQ(infos.Find(1), nullptr);
    EXPECT_NE(infos.Find(4), nullptr);
    std::unique_ptr<CResInfoList> list(CResourceInfos::NewList(8));
    // Loading a folder or a missing file fails.
    EXPECT_FALSE(list->Load(folder.Win("r0000001.ari")));
    EXPECT_FALSE(list->Load(folder.Win("missing.ari")));
}
