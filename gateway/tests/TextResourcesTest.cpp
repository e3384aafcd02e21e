/*
 * Tests how ten text resource types load from and store to archive bytes. Each Sample joins a
 * head, a type id and a body, and pairs them with a check on the loaded fields. The tests confirm
 * that the samples match the resource type table and that files round-trip byte for byte through
 * SerializeFile and Store. New objects must store fixed defaults. Wrong type ids, truncated files
 * and oversized counts must be refused without changing the folder or making large allocations.
 * The media operations must resolve, copy and report nothing for these types.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationWatch.h"
#include "CException.h"
#include "CMemFile.h"
#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExerciseInfos.h"
#include "CResGrammaticalNatureInfos.h"
#include "CResInfoWriter.h"
#include "CResMysteriousPhraseInfos.h"
#include "CResRightWordInfos.h"
#include "CResTextToTextInfos.h"
#include "CResType18Infos.h"
#include "CResWordAssociationInfos.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrderInfos.h"
#include "FileContentAndFolderTrees.h"
#include "ResourceFileBytes.h"
#include "ResourceTypeTable.h"
#include "TestFolder.h"

using namespace ars;

namespace {

// Casts each UTF-16 unit to char, so it only gives comparable text for ASCII; the checks narrow
// only ASCII strings.
std::string Narrow(const CxWString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

// A resource file as the tests write it: the head, the type id, the rest.
struct Sample {
    DWORD type;
    Bytes head;
    Bytes body;
    // What the loaded object holds.
    std::function<void(const CResource&)> check;

    // Places any type id between head and body, so the same body can be offered under a wrong id.
    Bytes With(DWORD typeId) const { return Cat({head, Dword(typeId), body}); }
    Bytes All() const { return With(type); }
};

// The order must equal ResourceTypes() exactly, since EveryTypeHasASample compares the two id
// lists as vectors.
std::vector<Sample> Samples()
{
    std::vector<Sample> s;
    s.push_back({1,
                 Head(3, {{3, 1002, 7}, {1, 5, 0}}, 20),
                 Cat({Dword(0xDEADBEEF), Byte(9),
                      List({Tagged(u"src", 1252, {{{2, 1, 0}, 0, 2}}), Tagged(u"")}),
                      List({Tagged(u"dst\u00e9", 1250, {}, {{4, 1, 2}})})}),
                 [](const CResource& base) {
                     // Version 3 and the two tags come from Head(3, ...); the lists come from the
                     // two List calls, the first with an empty text as its second entry.
                     const auto& r = static_cast<const CResWordAssociation&>(base);
                     EXPECT_EQ(r.m_dwVersion, 3u);
                     EXPECT_EQ(r.m_Tags.GetSize(), 2u);
                     EXPECT_EQ(r.m_dwValue, 0xDEADBEEFu);
                     EXPECT_EQ(r.m_byGroup, 9);
                     ASSERT_EQ(r.m_First.GetCount(), 2u);
                     EXPECT_EQ(Narrow(r.m_First.GetAt(0)->m_Text), "src");
                     EXPECT_EQ(r.m_First.GetAt(0)->m_Parts.GetSize(), 1u);
                     ASSERT_EQ(r.m_Second.GetCount(), 1u);
                     EXPECT_EQ(r.m_Second.GetAt(0)->m_CodePage, 1250);
                     EXPECT_EQ(r.m_Second.GetAt(0)->m_Tags[0].GetSecondValue(), 2u);
                 }});
    s.push_back({2, Head(),
                 Cat({Byte(4), Tagged(u"The cat sat", 1252, {{{1, 0, 0}, 0, 2}, {{1, 1, 0}, 4, 6}}),
                      CStrArray({"", "the cat", std::string(254, 'a'), std::string(255, 'b'), std::string(300, 'c')})}),
                 [](const CResource& base) {
                     // The phrase lengths 254, 255 and 300 sit on both sides of where a one-byte
                     // length stops fitting, as the 0xFF marker in CountsPastTheBytes shows.
                     const auto& r = static_cast<const CResWordOrder&>(base);
                     EXPECT_EQ(r.m_byGroup, 4);
                     EXPECT_EQ(Narrow(r.m_Sentence.m_Text), "The cat sat");
                     ASSERT_EQ(r.m_Phrases.GetSize(), 5);
                     EXPECT_EQ(r.m_Phrases[1], CString("the cat"));
                     EXPECT_EQ(r.m_Phrases[3].GetLength(), 255);
                     EXPECT_EQ(r.m_Phrases[4].GetLength(), 300);
                 }});
    s.push_back({3, Head(1, {{3, 1002, 0}}), Cat({Byte(0), List({Tagged(u"a ___ b"), Tagged(u"c")})}),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResFillInTheBlanks&>(base);
                     EXPECT_EQ(r.m_byGroup, 0);
                     ASSERT_EQ(r.m_Texts.GetCount(), 2u);
                     EXPECT_EQ(Narrow(r.m_Texts.GetAt(1)->m_Text), "c");
                 }});
    s.push_back({4, Head(), Cat({Byte(200), Wcp(u"caption", 1251), Tagged(u"title"), Tagged(u"text", 1252, {}, {{9, 1, 1}})}),
                 [](const CResource& base) {
                     // Group 200 checks that the group byte is read unsigned.
                     const auto& r = static_cast<const CResMysteriousPhrase&>(base);
                     EXPECT_EQ(r.m_byGroup, 200);
                     EXPECT_EQ(r.m_Caption.m_CodePage, 1251);
                     EXPECT_EQ(Narrow(r.m_Caption.m_Text), "caption");
                     EXPECT_EQ(Narrow(r.m_Title.m_Text), "title");
                     EXPECT_EQ(r.m_Text.m_Tags.GetSize(), 1u);
                 }});
    s.push_back({7, Head(),
                 Cat({CStr(std::string(255, 's')), Byte(1), Tagged(u"right"), List({Tagged(u"r"), Tagged(u"ight")}),
                      CStrArray({"x", std::string(70000, 'y')})}),
                 [](const CResource& base) {
                     // A 255-character string and a 70000-character string reach the longer length
                     // prefixes; 70000 exceeds any 16-bit length.
                     const auto& r = static_cast<const CResRightWord&>(base);
                     EXPECT_EQ(r.m_String.GetLength(), 255);
                     EXPECT_EQ(r.m_byGroup, 1);
                     EXPECT_EQ(Narrow(r.m_Text.m_Text), "right");
                     EXPECT_EQ(r.m_Parts.GetCount(), 2u);
                     ASSERT_EQ(r.m_Strings.GetSize(), 2);
                     EXPECT_EQ(r.m_Strings[1].GetLength(), 70000);
                 }});
    s.push_back({12, Head(),
                 Cat({Dword(77), Byte(2), Tagged(u"ex"), List({Tagged(u"sol")}),
                      List({Cat({Tagged(u"p1"), List({})}), Cat({Tagged(u"p2"), List({Tagged(u"t1"), Tagged(u"t2")})})}),
                      Wcp(u"cap")}),
                 [](const CResource& base) {
                     // The two parts hold zero and two texts, so an empty inner list followed by a
                     // full one is checked.
                     const auto& r = static_cast<const CResGrammarExercise&>(base);
                     EXPECT_EQ(r.m_dwValue, 77u);
                     EXPECT_EQ(r.m_byGroup, 2);
                     EXPECT_EQ(Narrow(r.m_Example.m_Text.m_Text), "ex");
                     EXPECT_EQ(r.m_Example.m_Texts.GetCount(), 1u);
                     ASSERT_EQ(r.m_Parts.GetCount(), 2u);
                     EXPECT_EQ(r.m_Parts.GetAt(0)->m_Texts.GetCount(), 0u);
                     EXPECT_EQ(r.m_Parts.GetAt(1)->m_Texts.GetCount(), 2u);
                     EXPECT_EQ(Narrow(r.m_Caption.m_Text), "cap");
                 }});
    s.push_back({13, Head(),
                 Cat({Dword(5), Byte(3), Tagged(u"box"), List({Tagged(u"w")}), List({Cat({Tagged(u"i1"), List({})})}),
                      Wcp(u"c")}),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResWordBox&>(base);
                     EXPECT_EQ(r.m_dwValue, 5u);
                     EXPECT_EQ(r.m_byGroup, 3);
                     EXPECT_EQ(Narrow(r.m_Box.m_Text.m_Text), "box");
                     EXPECT_EQ(r.m_Box.m_Words.GetCount(), 1u);
                     ASSERT_EQ(r.m_Items.GetCount(), 1u);
                     EXPECT_EQ(Narrow(r.m_Items.GetAt(0)->m_Text.m_Text), "i1");
                     EXPECT_EQ(Narrow(r.m_Caption.m_Text), "c");
                 }});
    s.push_back({15, Head(),
                 Cat({Dword(8), Byte(6), Wcp(u"cap"),
                      List({Cat({Dword(1), Tagged(u"part"),
                                 List({Cat({Tagged(u"e"), CxArr(2, 2, 5, Cat({Word(1), Word(0xFFFF)}))})})}),
                            Cat({Dword(2), Tagged(u""), List({})})})}),
                 [](const CResource& base) {
                     // The entry array is written with element size 2, count 2 and grow-by 5. The
                     // check shows the grow-by is read back and 0xFFFF survives as a full 16-bit
                     // value.
                     const auto& r = static_cast<const CResTextToText&>(base);
                     EXPECT_EQ(r.m_dwValue, 8u);
                     EXPECT_EQ(r.m_byGroup, 6);
                     ASSERT_EQ(r.m_Parts.GetCount(), 2u);
                     const CTextToTextPart& p = *r.m_Parts.GetAt(0);
                     EXPECT_EQ(p.m_dwValue, 1u);
                     ASSERT_EQ(p.m_Entries.GetCount(), 1u);
                     ASSERT_EQ(p.m_Entries.GetAt(0)->m_Values.GetSize(), 2u);
                     EXPECT_EQ(p.m_Entries.GetAt(0)->m_Values[1], 0xFFFF);
                     EXPECT_EQ(p.m_Entries.GetAt(0)->m_Values.GetGrowBy(), 5u);
                 }});
    s.push_back({16, Head(), Cat({Dword(0x01020304), Byte(10), Tagged(u"nature")}), [](const CResource& base) {
                     const auto& r = static_cast<const CResGrammaticalNature&>(base);
                     // Four distinct bytes in the value catch a wrong byte order.
                     EXPECT_EQ(r.m_dwValue, 0x01020304u);
                     EXPECT_EQ(r.m_byGroup, 10);
                     EXPECT_EQ(Narrow(r.m_Text.m_Text), "nature");
                 }});
    // The group byte before the value: 02 07 00 00 00 after DWORD 18.
    s.push_back({18, Head(), Bytes{0x02, 0x07, 0x00, 0x00, 0x00}, [](const CResource& base) {
                     const auto& r = static_cast<const CResType18&>(base);
                     EXPECT_EQ(r.m_byGroup, 2);
                     EXPECT_EQ(r.m_dwValue, 7u);
                 }});
    return s;
}

// Loads bytes through a memory archive; rethrows what the load throws.
void LoadFromMemory(CResource& r, const Bytes& bytes)
{
    // No exception is caught here; callers either expect a throw or expect the load to succeed.
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    r.Serialize(ar);
}

}  // namespace

TEST(TextResources, EveryTypeHasASample)
{
    // Checks both membership and order against the type table, then that each table factory makes
    // an object reporting its own id.
    std::vector<DWORD> sampled;
    for (const Sample& s : Samples()) sampled.push_back(s.type);
    std::vector<DWORD> types;
    for (const ResourceType& t : ResourceTypes()) types.push_back(t.id);
    EXPECT_EQ(sampled, types);
    for (const ResourceType& t : ResourceTypes()) EXPECT_EQ(t.make()->GetTypeId(), t.id);
}

// Files written by the tests load, hold what was written and store the same bytes.
TEST(TextResources, RoundTripFromWrittenBytes)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE("type " + std::to_string(s.type));
        TestFolder folder;
        const Bytes bytes = s.All();
        folder.Put("r.ars", Text(bytes));
        std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
        // false loads the file, true stores it, as the copy below shows.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *r));
        s.check(*r);
        EXPECT_EQ(Store(*r), bytes);
        ASSERT_TRUE(SerializeFile(folder.Win("copy.ars"), true, *r));
        EXPECT_EQ(folder.Get("copy.ars"), Text(bytes));
        // A second load into the same object replaces what it held.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *r));
        EXPECT_EQ(Store(*r), bytes);
        s.check(*r);
    }
}

TEST(TextResources, NewResourcesStore)
{
    // Expected bytes of a freshly made object: the head with version 0, the id, then default
    // fields. Empty lists store a zero DWORD count, and empty string arrays store a zero WORD
    // count, as in types 2 and 7.
    struct Case {
        DWORD type;
        Bytes body;  // after the head and the type id
    };
    const Bytes emptyTagged = Tagged(u"");
    const Case cases[] = {
        {1, Cat({Dword(0), Byte(0), Dword(0), Dword(0)})},
        {2, Cat({Byte(0), emptyTagged, Word(0)})},
        {3, Cat({Byte(0), Dword(0)})},
        {4, Cat({Byte(0), Wcp(u""), emptyTagged, emptyTagged})},
        {7, Cat({Byte(0), Byte(0), emptyTagged, Dword(0), Word(0)})},
        {12, Cat({Dword(0), Byte(0), emptyTagged, Dword(0), Dword(0), Wcp(u"")})},
        {13, Cat({Dword(0), Byte(0), emptyTagged, Dword(0), Dword(0), Wcp(u"")})},
        {15, Cat({Dword(0), Byte(0), Wcp(u""), Dword(0)})},
        {16, Cat({Dword(0), Byte(0), emptyTagged})},
        {18, Cat({Byte(0), Dword(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        EXPECT_EQ(Store(*MakeResourceOfType(c.type)), Cat({Head(0), Dword(c.type), c.body}));
    }
}

// Another type's id is refused as a wrong magic is, and the load through a
// file fails without touching the folder.
TEST(TextResources, WrongTypeIdRefused)
{
    for (const Sample& s : Samples()) {
        // Wrong ids: zero, the next id, another real type, and the right id with a high byte set,
        // which a comparison of low bits only would accept.
        for (DWORD other : {DWORD(0), s.type + 1, s.type == 1 ? DWORD(2) : DWORD(1), DWORD(0x01000000) | s.type}) {
            SCOPED_TRACE("type " + std::to_string(s.type) + " holding " + std::to_string(other));
            std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
            try {
                LoadFromMemory(*r, s.With(other));
                ADD_FAILURE() << "loaded";
            } catch (const CFileException& e) {
                // A memory load reports an invalid file with OS error -1 and no file name.
                EXPECT_EQ(e.m_cause, CFileException::invalidFile);
                EXPECT_EQ(e.m_lOsError, -1);
                EXPECT_TRUE(e.m_strFileName.IsEmpty());
            }
            TestFolder folder;
            folder.Put("r.ars", Text(s.With(other)));
            const auto before = folder.Snapshot();
            // The same bytes through a file must give false and leave the folder unchanged.
            EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *r));
            EXPECT_EQ(folder.Snapshot(), before);
        }
    }
}

// Every prefix of a file is refused with the archive's exception, never a
// crash; through a file the load answers false and changes nothing.
TEST(TextResources, TruncatedFilesRefused)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE("type " + std::to_string(s.type));
        const Bytes bytes = s.All();
        std::vector<size_t> lengths;
        // Every length below 700 and within 700 bytes of the end is tried, and the long middle of
        // type 7's 70000-byte string is stepped by 997. The full length itself is excluded.
        for (size_t n = 0; n < bytes.size(); n += (n < 700 || bytes.size() - n < 700) ? 1 : 997) lengths.push_back(n);
        for (size_t n : lengths) {
            std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            bool refused = false;
            try {
                LoadFromMemory(*r, cut);
            } catch (const CException&) {
                refused = true;
            }
            EXPECT_TRUE(refused) << "length " << n;
        }
        TestFolder folder;
        // Dropping only the last byte gives the shortest cut through the file path.
        folder.Put("r.ars", Text(Bytes(bytes.begin(), bytes.end() - 1)));
        const auto before = folder.Snapshot();
        std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *r));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Counts and lengths past the bytes are end of file before anything large
// is allocated.
TEST(TextResources, CountsPastTheBytes)
{
    // Each body declares a count or length far beyond the bytes that follow. For example, "type
    // 15, entry values" announces 0x7FFFFFFF two-byte values with none present.
    struct Case {
        const char* name;
        DWORD type;
        Bytes body;
    };
    const Bytes t = Tagged(u"x");
    const Case cases[] = {
        {"type 1, first list", 1, Cat({Dword(0), Byte(0), Dword(0x7FFFFFF0), t})},
        {"type 1, second list", 1, Cat({Dword(0), Byte(0), Dword(0), Dword(0xFFFFFFFF), t})},
        {"type 1, text units", 1, Cat({Dword(0), Byte(0), Dword(1), Word(1252), Dword(0x7FFFFFFF), Word('a')})},
        {"type 1, text parts", 1, Cat({Dword(0), Byte(0), Dword(1), Wcp(u"a"), Dword(24), Dword(0x40000000), Dword(0)})},
        {"type 2, phrase count", 2, Cat({Byte(0), t, Word(0xFFFF), Dword(0x7FFFFFFF), CStr("a")})},
        {"type 2, phrase length", 2, Cat({Byte(0), t, Word(1), Byte(0xFF), Word(0xFFFF), Dword(0xFFFFFFF0), Bytes(10, 'a')})},
        {"type 3, texts", 3, Cat({Byte(0), Dword(0x10000000), t})},
        {"type 4, caption", 4, Cat({Byte(0), Word(1252), Dword(0x7FFFFFFF)})},
        {"type 7, string", 7, Cat({Byte(0xFF), Word(0xFFFF), Dword(0x7FFFFFFF), Bytes(8, 'a')})},
        {"type 7, parts", 7, Cat({CStr("s"), Byte(0), t, Dword(0x7FFFFFFF), t})},
        {"type 12, parts", 12, Cat({Dword(0), Byte(0), t, Dword(0), Dword(0x7FFFFFFF), t, Dword(0)})},
        {"type 12, part texts", 12, Cat({Dword(0), Byte(0), t, Dword(0x7FFFFFFF), t})},
        {"type 13, items", 13, Cat({Dword(0), Byte(0), t, Dword(0), Dword(0x7FFFFFFF), t, Dword(0)})},
        {"type 13, words", 13, Cat({Dword(0), Byte(0), t, Dword(0x7FFFFFFF), t})},
        {"type 15, parts", 15, Cat({Dword(0), Byte(0), Wcp(u""), Dword(0x7FFFFFFF), Dword(1), t, Dword(0)})},
        {"type 15, entries", 15, Cat({Dword(0), Byte(0), Wcp(u""), Dword(1), Dword(1), t, Dword(0x7FFFFFFF), t})},
        {"type 15, entry values", 15,
         Cat({Dword(0), Byte(0), Wcp(u""), Dword(1), Dword(1), t, Dword(1), t, Dword(2), Dword(0x7FFFFFFF), Dword(0)})},
        {"type 16, text", 16, Cat({Dword(0), Byte(0), Word(1252), Dword(0xFFFFFFFF)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Cat({Head(), Dword(c.type), c.body});
        TestFolder folder;
        folder.Put("r.ars", Text(bytes));
        const auto before = folder.Snapshot();
        std::unique_ptr<CResource> r = MakeResourceOfType(c.type);
        bool loaded = true;
        // Records the largest single allocation made while the load runs.
        const size_t largest = LargestAllocationDuring([&] { loaded = SerializeFile(folder.Win("r.ars"), false, *r); });
        EXPECT_FALSE(loaded);
        // The limit is 1 MiB (1 << 20): far below what any declared count would need, but above
        // what the real bytes require.
        EXPECT_LT(largest, size_t(1) << 20);
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// No type has media: nothing is resolved or copied, the check passes with an
// empty report.
TEST(TextResources, MediaOperationsAndCheck)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE("type " + std::to_string(s.type));
        TestFolder folder;
        // A file at a course, resource and quality path gives a copy or resolve step something to
        // act on, which would show up in the snapshot.
        folder.MakeFolder("from/C0001/r0000001/Q1");
        folder.Put("from/C0001/r0000001/Q1/s0000001.swf", "sound");
        folder.MakeFolder("to");
        const auto before = folder.Snapshot();
        std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
        LoadFromMemory(*r, s.All());
        const CDisciplineKey key{17, 1, 3, 2};
        // Resolved once with a key and a server prefix and once with neither. The stored bytes
        // must stay equal to the sample afterwards.
        r->ResolveMediaPaths(&key, folder.Win("from") + "\\", "\\\\server\\");
        r->ResolveMediaPaths(nullptr, folder.Win("from") + "\\", "");
        EXPECT_EQ(Store(*r), s.All());
        CxArray<BYTE> qualities;
        for (BYTE q : {1, 2, 3}) qualities.Add(q);
        EXPECT_TRUE(r->CopyMediaFiles(folder.Win("to") + "\\", 0x00100001, qualities, folder.Win("from") + "\\"));
        // The report starts non-empty, so the empty check below shows CheckContent clears it.
        CString report = "\t\tleft from before\n";
        EXPECT_TRUE(r->CheckContent(folder.Win("from") + "\\", qualities, &report, 0x00100001));
        EXPECT_TRUE(report.IsEmpty());
        // Nothing is copied into "to" and nothing changes under "from".
        EXPECT_EQ(folder.Snapshot(), before);
    }
}
