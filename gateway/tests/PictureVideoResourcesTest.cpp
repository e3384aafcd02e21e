/*
 * Tests for the picture and video resource types: the type table, loading and storing through
 * files and in-memory archives, the stored forms of new objects and single records, refusal of
 * wrong type ids, truncated bytes and oversized counts, and media path resolution. Sample bytes
 * are built with the byte helpers and paired with checks that cast the loaded base object to its
 * concrete class. PictureVideoSamples builds a new list on each call, and the tests walk it
 * repeatedly. WithTypeId patches one sample's type id so that refusal can be tested on otherwise
 * valid bytes. Every test that loads through a file also compares folder snapshots to show the
 * load left the folder unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CArchive.h"
#include "CException.h"
#include "CMemFile.h"
#include "CResCulturalCard.h"
#include "CResMedia1006.h"
#include "CResPatchWork.h"
#include "CResPicturePositions.h"
#include "CResPictureWordAssociation.h"
#include "CResVideoPicture.h"
#include "CResVideoQuestions.h"
#include "FileContentAndFolderTrees.h"
#include "PictureVideoBytes.h"
#include "ResourceTypeTable.h"
#include "TestFolder.h"

// Names of this file's own, apart from the other test files of the program.
namespace picvid_resources_test {

using ars::Byte;
using ars::Cat;
using ars::CStr;
using ars::CStrArray;
using ars::CxArr;
using ars::Dword;
using ars::Head;
using ars::Tag;
using ars::Tagged;
using ars::Text;
using ars::Wcp;
using ars::Word;
using picvid::CardEntry;
using picvid::CulturalCard;
using picvid::DwordBytes;
using picvid::Media1006;
using picvid::Names;
using picvid::Paragraph;
using picvid::ParagraphTag;
using picvid::PatchWork;
using picvid::PicturePositions;
using picvid::PictureWordAssociation;
using picvid::Tile;
using picvid::Position;
using picvid::PositionList;
using picvid::Question;
using picvid::Ref;
using picvid::RefBytes;
using picvid::VideoPicture;
using picvid::VideoQuestions;

// Narrows each unit with a plain char cast, which keeps only its low 8 bits, so comparisons
// through it are meaningful only for ASCII text such as "Wer?" or "Eins".
std::string NarrowOf(const CxWString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

// Loads the bytes through an archive in memory; false when it threw.
bool LoadPictureVideoBytes(CObject& object, const Bytes& bytes)
{
    // The archive reads from this memory file, so no folder is touched on this path.
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        // Close is inside the try, so a failure while closing also counts as a refused load.
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

// A file of a type as the tests write it, with what the loaded object holds.
struct PictureVideoSample {
    // Used as the SCOPED_TRACE label, so a failure names the sample it came from.
    const char* name;
    DWORD type;
    Bytes bytes;
    // Null for the empty samples, and callers test it before calling it; when set, it casts the
    // base object to the class that matches type.
    std::function<void(const CResource&)> check;
};

// Each type has at least one full sample and one empty sample, so both the filled and the empty
// forms are loaded and stored.
std::vector<PictureVideoSample> PictureVideoSamples()
{
    std::vector<PictureVideoSample> s;
    // The second question has empty text, no tags and no first answers, and its one second answer
    // is 300 units long, more than a single byte can count.
    s.push_back({"8, questions with paragraph tags and answers", 8,
                 VideoQuestions({{u"Wer?", {ParagraphTag(2, 12), {1, 5, 6}}, {u"er", u"sie"}, {u"es"}},
                                 {u"", {}, {}, {std::u16string(300, u'x')}}},
                                {Names(1003, 12), {1, 2, 3}}, 6, 8, 4),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResVideoQuestions&>(base);
                     // The version 4 and group 6 come from the builder's last and first trailing
                     // arguments.
                     EXPECT_EQ(r.m_dwVersion, 4u);
                     EXPECT_EQ(r.m_byGroup, 6);
                     ASSERT_EQ(r.m_Tags.GetSize(), 2u);
                     // Names(1003, 12) gives the resource its tags; the check at 99 expects two of
                     // them.
                     EXPECT_EQ(r.m_Tags[0].GetFirstValue(), 1003u);
                     ASSERT_EQ(r.m_Questions.GetCount(), 2u);
                     const CVideoQuestion& q = *r.m_Questions.GetAt(0);
                     EXPECT_EQ(NarrowOf(q.m_Question.m_Text), "Wer?");
                     ASSERT_EQ(q.m_Question.m_Tags.GetSize(), 2u);
                     // The paragraph tag keeps 2 in the high word and 1003 in the low word: (2 <<
                     // 16) | 1003 = 131072 + 1003 = 132075.
                     EXPECT_EQ(q.m_Question.m_Tags[0].GetFirstValue(), (2u << 16) | 1003);
                     EXPECT_EQ(q.m_Question.m_Tags[0].GetSecondValue(), 12u);
                     EXPECT_EQ(q.m_FirstAnswers.GetCount(), 2u);
                     EXPECT_EQ(NarrowOf(q.m_SecondAnswers.GetAt(0)->m_Text), "es");
                     // The 300-unit answer loads back at its full length, not cut at a byte count.
                     EXPECT_EQ(r.m_Questions.GetAt(1)->m_SecondAnswers.GetAt(0)->m_Text.GetLength(), 300);
                 }});
    s.push_back({"8, no question", 8, VideoQuestions({}), nullptr});
    // The first paragraph's translations are keyed 7 and then 2; the second paragraph is empty and
    // has none.
    s.push_back({"1003, paragraphs with translations", 1003,
                 VideoPicture({{u"Eins", {{7, u"one"}, {2, u"un"}}}, {u"", {}}}, {3, 1003, 0x00100004},
                              {2, 1003, 0x00100005}, u"Titel \u00e9", {Names(8, 12)}, 1003, 1250),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResVideoPicture&>(base);
                     ASSERT_EQ(r.m_Paragraphs.GetCount(), 2u);
                     EXPECT_EQ(NarrowOf(r.m_Paragraphs.GetAt(0)->m_Text.m_Text), "Eins");
                     ASSERT_EQ(r.m_Paragraphs.GetAt(0)->m_Translations.GetCount(), 2u);
                     // Key 2 stays at index 1, so translations keep their written order rather
                     // than being sorted by key.
                     EXPECT_EQ(r.m_Paragraphs.GetAt(0)->m_Translations.GetKeyAt(1), 2);
                     EXPECT_EQ(r.m_Video.m_byKind, 3);
                     EXPECT_EQ(r.m_Video.m_dwMediaId, 0x00100004u);
                     EXPECT_EQ(r.m_Title.m_CodePage, 1250);
                     EXPECT_EQ(r.m_Picture.m_dwMediaId, 0x00100005u);
                 }});
    s.push_back({"1003, no paragraph", 1003, VideoPicture({}, {}, {}), nullptr});
    // Lengths 254, 255 and 70000 cross the one-byte, 0xFF-escaped and 0xFFFF-escaped length forms
    // that the "9, string length" case spells out byte by byte.
    s.push_back({"9, texts, strings of 254, 255 and 70000 bytes, media", 9,
                 PictureWordAssociation({2, 9, 0x00200003}, {"", "Hund", std::string(254, 'a'), std::string(255, 'b'),
                                                            std::string(70000, 'c')},
                                        5, {u"chien", u"dog"}, {Names(1002, 0)}),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResPictureWordAssociation&>(base);
                     EXPECT_EQ(r.m_byGroup, 5);
                     EXPECT_EQ(r.m_Texts.GetCount(), 2u);
                     // All five strings load back, including the empty first one.
                     ASSERT_EQ(r.m_Strings.GetSize(), 5);
                     EXPECT_EQ(r.m_Strings[4].GetLength(), 70000);
                     EXPECT_EQ(r.m_Media.m_wType, 9);
                     EXPECT_EQ(r.m_Media.m_dwMediaId, 0x00200003u);
                 }});
    // The first list holds key 5 with three values and grow-by 4, then key 6 with no values and
    // grow-by 0; the second list holds key 7 with grow-by 20.
    s.push_back({"17, entries with and without values", 17,
                 CulturalCard({{5, {1, 2, 3}, 4}, {6, {}, 0}}, {{7, {}, 20}}, 3),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResCulturalCard&>(base);
                     EXPECT_EQ(r.m_byGroup, 3);
                     ASSERT_EQ(r.m_EntriesA.GetCount(), 2u);
                     EXPECT_EQ(r.m_EntriesA.GetAt(0)->m_dwKey, 5u);
                     EXPECT_EQ(r.m_EntriesA.GetAt(0)->m_Values.GetSize(), 3u);
                     // The grow-by survives the round trip, so it is part of the stored form even
                     // when there are values.
                     EXPECT_EQ(r.m_EntriesA.GetAt(0)->m_Values.GetGrowBy(), 4u);
                     ASSERT_EQ(r.m_EntriesB.GetCount(), 1u);
                     EXPECT_EQ(r.m_EntriesB.GetAt(0)->m_Values.GetGrowBy(), 20u);
                 }});
    // The positions list holds 4 twice, so duplicates are kept; three entries come back.
    s.push_back({"19, positions and strings", 19, PicturePositions(0x00000007, {4, 9, 4}, 2, {"x", "y"}, 0xCAFE, 19, 20),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResPicturePositions&>(base);
                     EXPECT_EQ(r.m_dwValue, 0xCAFEu);
                     EXPECT_EQ(r.m_dwPicture, 7u);
                     EXPECT_EQ(r.m_byGroup, 2);
                     ASSERT_EQ(r.m_Positions.GetSize(), 3u);
                     EXPECT_EQ(r.m_Positions[1], 9u);
                     EXPECT_EQ(r.m_Strings.GetSize(), 2);
                 }});
    // The second tile refers to type 20, id 3, with empty text.
    s.push_back({"20, tiles", 20, PatchWork({{{2, 1008, 0x00100009}, u"eins"}, {{2, 20, 3}, u""}}, 4, 77),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResPatchWork&>(base);
                     EXPECT_EQ(r.m_dwValue, 77u);
                     EXPECT_EQ(r.m_byGroup, 4);
                     ASSERT_EQ(r.m_Pieces.GetCount(), 2u);
                     EXPECT_EQ(r.m_Pieces.GetAt(0)->m_Media.m_wType, 1008);
                     EXPECT_EQ(NarrowOf(r.m_Pieces.GetAt(0)->m_Text.m_Text), "eins");
                 }});
    // Keys are written as 4 then 2 with the sorted flag 0, and loading must not reorder them.
    s.push_back({"1006, positions 4, 2 unsorted", 1006,
                 Media1006({2, 1006, 0x00100001}, {{4, 1, 2, u"vier", 3, 4, 5}, {2, 6, 7, u"zwei", 8, 9, 10}}, 0, u"Bild",
                           {"s"}),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResMedia1006&>(base);
                     EXPECT_EQ(r.m_Picture.m_dwMediaId, 0x00100001u);
                     ASSERT_EQ(r.m_Positions.GetCount(), 2u);
                     EXPECT_EQ(r.m_Positions.GetKeyAt(0), 4u);
                     EXPECT_EQ(r.m_Positions.GetKeyAt(1), 2u);
                     EXPECT_FALSE(r.m_Positions.IsSorted());
                     // GetAt(1) is the key-2 position; its values 6, 7, "zwei", 8, 9 and 10 land
                     // in first, second, label, third, fourth and fifth.
                     const CPicturePosition& p = *r.m_Positions.GetAt(1);
                     EXPECT_EQ(p.m_dwFirst, 6u);
                     EXPECT_EQ(p.m_dwSecond, 7u);
                     EXPECT_EQ(NarrowOf(p.m_Label.m_Text), "zwei");
                     EXPECT_EQ(p.m_wThird, 8);
                     EXPECT_EQ(p.m_dwFourth, 9u);
                     EXPECT_EQ(p.m_dwFifth, 10u);
                     EXPECT_EQ(NarrowOf(r.m_Text.m_Text), "Bild");
                 }});
    // The sorted flag 1 is taken as written even though the keys 4, 2 do not ascend.
    s.push_back({"1006, positions 4, 2 with the sorted flag", 1006,
                 Media1006({2, 1006, 1}, {{4, 0, 0, u"", 0, 0, 0}, {2, 0, 0, u"", 0, 0, 0}}, 1),
                 [](const CResource& base) {
                     const auto& r = static_cast<const CResMedia1006&>(base);
                     EXPECT_TRUE(r.m_Positions.IsSorted());
                     // Key 4 stays first, so setting the flag does not sort the entries on load.
                     EXPECT_EQ(r.m_Positions.GetKeyAt(0), 4u);
                 }});
    s.push_back({"1006, no position", 1006, Media1006({}), nullptr});
    return s;
}

// The bytes of a sample with another type id in its place.
Bytes WithTypeId(const PictureVideoSample& s, DWORD typeId)
{
    // A copy, so the sample's own bytes stay valid for later tests.
    Bytes bytes = s.bytes;
    // Magic, version, the tag list's element size, count and grow-by, then 16 bytes per tag.
    const DWORD tags = DWORD(bytes[12]) | DWORD(bytes[13]) << 8;
    // Head with no tag gives the length of everything before the tags. For sample 8, whose check
    // expects two tags, the type id sits 32 bytes past that length.
    const size_t typeAt = Head(1, {}).size() + 16 * tags;
    // Writes the id low byte first, over the four bytes of the old id.
    for (int i = 0; i < 4; ++i) bytes[typeAt + size_t(i)] = BYTE(typeId >> (8 * i));
    return bytes;
}

}  // namespace picvid_resources_test

namespace picvid_resources_test {

// The table must list exactly these ids in this order, each factory must make an object that
// reports its own id, and each id needs a sample.
TEST(PictureVideoResources, TableAndSamples)
{
    std::vector<DWORD> types;
    for (const ResourceType& t : PictureVideoResourceTypes()) {
        types.push_back(t.id);
        EXPECT_EQ(t.make()->GetTypeId(), t.id);
    }
    EXPECT_EQ(types, (std::vector<DWORD>{8, 1003, 9, 17, 19, 20, 1006}));
    for (DWORD type : types) {
        bool sampled = false;
        // Stops testing once one sample of the type is found; a type with no sample fails with its
        // id in the message.
        for (const PictureVideoSample& s : PictureVideoSamples()) sampled = sampled || s.type == type;
        EXPECT_TRUE(sampled) << type;
    }
}

// Files written by the tests load through files, hold what was written and
// store the same bytes; a second load into the same object replaces it.
TEST(PictureVideoResources, RoundTripFromWrittenBytes)
{
    for (const PictureVideoSample& s : PictureVideoSamples()) {
        SCOPED_TRACE(s.name);
        TestFolder folder;
        folder.Put("r.ars", Text(s.bytes));
        // MakeResourceOfType gives an empty object of the sample's concrete class for the check to
        // cast.
        std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
        // The false flag loads and the true flag at 243 stores, as the steps around them show.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *r));
        if (s.check) s.check(*r);
        // Storing to memory must reproduce the input exactly, so every field read, including
        // grow-bys and flags, is written back.
        EXPECT_EQ(Store(*r), s.bytes);
        ASSERT_TRUE(SerializeFile(folder.Win("back.ars"), true, *r));
        EXPECT_EQ(folder.Get("back.ars"), Text(s.bytes));
        // Loads every sample of the same type into the one object, ending with a sample whose
        // content differs from s when the type has two.
        for (const PictureVideoSample& other : PictureVideoSamples()) {
            if (other.type == s.type) {
                ASSERT_TRUE(LoadPictureVideoBytes(*r, other.bytes));
            }
        }
        // Reloading r.ars and matching s.bytes again shows that a load replaces what the object
        // held rather than merging into it.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *r));
        EXPECT_EQ(Store(*r), s.bytes);
    }
}

// New objects store the empty forms: version 0, no tag, the type's fields
// empty (a new position list has the sorted flag 0).
TEST(PictureVideoResources, NewResourcesStore)
{
    // The empty media reference, shared by the 1003, 9 and 1006 bodies.
    const Bytes noMedia = RefBytes({});
    struct Case {
        DWORD type;
        Bytes body;  // after the head and the type id
    };
    const Case cases[] = {
        {8, Cat({Byte(0), Dword(0)})},
        {1003, Cat({Dword(0), noMedia, Wcp(u""), noMedia})},
        {9, Cat({Byte(0), Dword(0), Word(0), noMedia})},
        {17, Cat({Byte(0), Dword(0), Dword(0)})},
        {19, Cat({Dword(0), Dword(0), Byte(0), CxArr(4, 0, 0, {}), Word(0)})},
        {20, Cat({Dword(0), Byte(0), Dword(0)})},
        {1006, Cat({noMedia, Dword(0), Byte(0), Wcp(u""), Word(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // Head(0) is version 0 with no tag, and the type id follows it.
        EXPECT_EQ(Store(*MakeResourceOfType(c.type)), Cat({Head(0), Dword(c.type), c.body}));
    }
}

// Records stored from objects made in code, byte for byte.
TEST(PictureVideoResources, RecordForms)
{
    // A type-17 entry with no values: its key, then element size 4, count 0 and the grow-by.
    CResCulturalCard card;
    card.m_dwVersion = 1;
    CCulturalCardEntry* entry = card.m_EntriesA.AddNew();
    entry->m_dwKey = 0x01020304;
    // Count 0 with grow-by 7 gives the entry no values, while the grow-by still appears in its
    // stored form.
    entry->m_Values.SetSize(0, 7);
    // The eight bytes are the element size 4 and the count 0, each as a four-byte little-endian
    // value, and the grow-by 7 follows.
    EXPECT_EQ(Store(*entry), Cat({Dword(0x01020304), Bytes{4, 0, 0, 0, 0, 0, 0, 0}, Dword(7)}));
    // The card stores the one entry in its first list, and its second list is empty.
    EXPECT_EQ(Store(card), CulturalCard({{0x01020304, {}, 7}}));

    // Positions added as 4 then 2 keep that order and the flag 0; a sorted flag set stays.
    CResMedia1006 picture;
    picture.m_dwVersion = 1;
    picture.m_Picture = CMediaRef(2, 1006, 5);
    CPicturePosition* four = picture.m_Positions.AddNew(4);
    four->m_Label = CxWcpString(CxWString(u"vier"), 1252);
    four->m_dwFirst = 1;
    four->m_dwSecond = 2;
    four->m_wThird = 3;
    four->m_dwFourth = 4;
    four->m_dwFifth = 5;
    // The key-2 position keeps zero fields and an empty label.
    picture.m_Positions.AddNew(2);
    const std::vector<Position> stored = {{4, 1, 2, u"vier", 3, 4, 5}, {2, 0, 0, u"", 0, 0, 0}};
    EXPECT_EQ(Store(picture), Media1006({2, 1006, 5}, stored, 0));
    // Setting the flag changes only the stored flag byte; the 4, 2 order is stored unchanged.
    picture.m_Positions.SetSorted(true);
    EXPECT_EQ(Store(picture), Media1006({2, 1006, 5}, stored, 1));
    // A position's own form: first, second, label, third, fourth, fifth.
    EXPECT_EQ(Store(*four), Cat({Dword(1), Dword(2), Wcp(u"vier"), Word(3), Dword(4), Dword(5)}));

    // A question: text, then the two answer lists.
    CVideoQuestion question;
    question.m_Question.m_Text = CxWString(u"q");
    question.m_SecondAnswers.AddNew()->m_Text = CxWString(u"b");
    // The first answers store only their count 0; the second answers store count 1 and then the
    // tagged text "b".
    EXPECT_EQ(Store(question), Cat({Tagged(u"q"), Dword(0), Dword(1), Tagged(u"b")}));

    // A paragraph: text, then its translations.
    CVideoParagraph paragraph;
    paragraph.m_Translations.Add(9)->m_Text = CxWString(u"t");
    // The paragraph's text is empty but still written in tagged form, ahead of the one translation
    // keyed 9.
    EXPECT_EQ(Store(paragraph), Cat({Tagged(u""), picvid::Translations({{9, u"t"}})}));

    // A tile: media, then text.
    CPatchWorkPiece tile;
    tile.m_Media = CMediaRef(2, 1008, 3);
    // The tile's empty text is still written, after the media reference.
    EXPECT_EQ(Store(tile), Cat({RefBytes({2, 1008, 3}), Tagged(u"")}));
}

// Another type's id is refused as a wrong magic is: CFileException
// invalidFile, OS error -1, no file name; through a file the load answers
// false and the folder stays as it was.
TEST(PictureVideoResources, WrongTypeIdRefused)
{
    for (const PictureVideoSample& s : PictureVideoSamples()) {
        // The wrong ids are 0, the next id, another table id, and the right id with 1 set in the
        // high word, for example 8 becomes 0x00010008 = 65544, so comparing only the low 16 bits
        // would not pass.
        for (DWORD other : {DWORD(0), s.type + 1, s.type == 8 ? DWORD(1003) : DWORD(8), DWORD(0x00010000) | s.type}) {
            SCOPED_TRACE(std::string(s.name) + ", holding " + std::to_string(other));
            const Bytes bytes = WithTypeId(s, other);
            std::unique_ptr<CResource> r = MakeResourceOfType(s.type);
            try {
                CMemFile file(bytes);
                CArchive ar(&file, CArchive::load);
                r->Serialize(ar);
                // Reached only when Serialize returned without throwing.
                ADD_FAILURE() << "loaded";
            } catch (const CFileException& e) {
                EXPECT_EQ(e.m_cause, CFileException::invalidFile);
                EXPECT_EQ(e.m_lOsError, -1);
                EXPECT_TRUE(e.m_strFileName.IsEmpty());
            }
            TestFolder folder;
            folder.Put("r.ars", Text(bytes));
            const auto before = folder.Snapshot();
            // A fresh object is used, and the file path must report false instead of throwing.
            EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *MakeResourceOfType(s.type)));
            // A refused load must not create, change or remove any file.
            EXPECT_EQ(folder.Snapshot(), before);
        }
    }
}

// Every prefix of each sample is refused; through a file the load answers
// false and changes nothing.
TEST(PictureVideoResources, TruncatedFilesRefused)
{
    for (const PictureVideoSample& s : PictureVideoSamples()) {
        SCOPED_TRACE(s.name);
        const Bytes& bytes = s.bytes;
        // Each length within 700 bytes of either end is tried, and every 997th length in between.
        // For the 70000-byte sample the loop steps by 1 up to 700, then by 997, then by 1 again
        // once it is within 700 of the end.
        for (size_t n = 0; n < bytes.size(); n += (n < 700 || bytes.size() - n < 700) ? 1 : 997) {
            // Prefixes run from empty up to one byte short of the whole sample.
            const Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            if (LoadPictureVideoBytes(*MakeResourceOfType(s.type), cut)) ADD_FAILURE() << "a cut of " << n << " bytes loaded";
        }
        TestFolder folder;
        // Through a file, only the sample less its last byte is tried.
        folder.Put("r.ars", Text(Bytes(bytes.begin(), bytes.end() - 1)));
        const auto before = folder.Snapshot();
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *MakeResourceOfType(s.type)));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Counts and lengths that claim more than the bytes hold are end of file
// before anything large is allocated; the folder stays as it was.
TEST(PictureVideoResources, CountsPastTheBytes)
{
    // 0x7FFFFFF0 = 2147483632 elements or bytes, far beyond the 64-byte pad that follows each
    // claim.
    const DWORD huge = 0x7FFFFFF0;
    const Bytes t = Tagged(u"x");
    // The trailing bytes leave some input after each claimed count, so only a size check against
    // the remaining bytes, not an immediate end of input, can refuse it.
    const Bytes pad(64, 0);
    struct Case {
        const char* name;
        DWORD type;
        Bytes body;  // after the head and the type id
    };
    // Each case is valid up to one oversized count or length at the field it names, so each reader
    // path is reached separately.
    const Case cases[] = {
        {"8, questions", 8, Cat({Byte(0), Dword(huge), t, pad})},
        {"8, first answers", 8, Cat({Byte(0), Dword(1), t, Dword(huge), t, pad})},
        {"8, second answers", 8, Cat({Byte(0), Dword(1), t, Dword(0), Dword(0xFFFFFFFF), t, pad})},
        {"8, question text units", 8, Cat({Byte(0), Dword(1), Word(1252), Dword(0x7FFFFFFF), pad})},
        {"8, question tags", 8, Cat({Byte(0), Dword(1), Wcp(u"a"), CxArr(24, 0, 0, {}), Dword(16), Dword(0x10000000),
                                     Dword(0), pad})},
        {"1003, paragraphs", 1003, Cat({Dword(huge), t, pad})},
        {"1003, translations", 1003, Cat({Dword(1), t, Dword(huge), Byte(0), CxArr(1, huge, 20, {}), pad})},
        {"1003, translation keys", 1003, Cat({Dword(1), t, Dword(2), Byte(0), CxArr(1, huge, 20, {}), pad})},
        {"1003, title", 1003, Cat({Dword(0), RefBytes({}), Word(1252), Dword(huge), pad})},
        {"9, texts", 9, Cat({Byte(0), Dword(huge), t, pad})},
        {"9, strings", 9, Cat({Byte(0), Dword(0), Word(0xFFFF), Dword(huge), CStr("a"), pad})},
        {"9, string length", 9, Cat({Byte(0), Dword(0), Word(1), Byte(0xFF), Word(0xFFFF), Dword(huge), pad})},
        {"17, first entries", 17, Cat({Byte(0), Dword(huge), pad})},
        {"17, second entries", 17, Cat({Byte(0), Dword(0), Dword(huge), pad})},
        {"17, entry values", 17, Cat({Byte(0), Dword(1), Dword(5), CxArr(4, huge, 0, {}), pad})},
        {"19, positions", 19, Cat({Dword(0), Dword(0), Byte(0), CxArr(4, huge, 0, {}), pad})},
        {"19, strings", 19, Cat({Dword(0), Dword(0), Byte(0), CxArr(4, 0, 0, {}), Word(0xFFFF), Dword(huge), pad})},
        {"20, tiles", 20, Cat({Dword(0), Byte(0), Dword(huge), RefBytes({}), t, pad})},
        {"20, tile text", 20, Cat({Dword(0), Byte(0), Dword(1), RefBytes({}), Word(1252), Dword(huge), pad})},
        {"1006, positions", 1006, Cat({RefBytes({}), Dword(huge), Byte(0), CxArr(4, huge, 20, {}), pad})},
        {"1006, position ids past their count", 1006, Cat({RefBytes({}), Dword(1), Byte(0), CxArr(4, huge, 20, {}), pad})},
        {"1006, position label", 1006,
         Cat({RefBytes({}), Dword(1), Byte(0), CxArr(4, 1, 20, DwordBytes({4})), Dword(0), Dword(0), Word(1252),
              Dword(huge), pad})},
        {"1006, strings", 1006, Cat({RefBytes({}), PositionList({}), Wcp(u""), Word(0xFFFF), Dword(huge), pad})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Cat({Head(), Dword(c.type), c.body});
        TestFolder folder;
        folder.Put("r.ars", Text(bytes));
        const auto before = folder.Snapshot();
        std::unique_ptr<CResource> r = MakeResourceOfType(c.type);
        bool loaded = true;
        // The load must refuse before any large buffer exists: the check at 425 requires the
        // largest allocation seen during the load to stay under 64 KiB.
        const size_t largest = LargestAllocationDuring([&] { loaded = SerializeFile(folder.Win("r.ars"), false, *r); });
        EXPECT_FALSE(loaded);
        EXPECT_LT(largest, size_t(64) * 1024);
        EXPECT_EQ(folder.Snapshot(), before);
        // The in-memory path must refuse the same bytes as the file path.
        EXPECT_FALSE(LoadPictureVideoBytes(*MakeResourceOfType(c.type), bytes));
    }
}

// Media paths for the key's root; no key, or the Local root: none.
TEST(PictureVideoResources, ResolveMediaPaths)
{
    TestFolder folder;
    // Writes the one-byte content "M" at the media file path for the course, type, quality and
    // name.
    const auto put = [&](DWORD course, DWORD type, int quality, const std::string& name) {
        media::Put(folder, media::MediaFile(course, type, quality, name), "M");
    };
    put(1, 1003, 2, "v0000004.avi");
    put(1, 1003, 3, "p0000005.swf");
    put(0, 9, 1, "p0000003.swf");
    put(2, 1008, 3, "p0000009.swf");
    put(0, 1006, 2, "p0000001.swf");
    const CString root = "\\\\srv\\c\\";
    struct Case {
        const char* name;
        DWORD type;
        Bytes bytes;
        std::vector<std::string> paths;  // below the root, in the type's media order; "" for none
    };
    // The key prefers quality 3, yet the video is expected under Q2, the only quality where its
    // file exists.
    const Case cases[] = {
        {"1003: video, then picture", 1003, VideoPicture({}, {3, 1003, 0x00100004}, {2, 1003, 0x00100005}),
         {"C0001\\r0001003\\Q2\\v0000004.avi", "C0001\\r0001003\\Q3\\p0000005.swf"}},
        {"1003: a picture found nowhere", 1003, VideoPicture({}, {3, 1003, 0x00100004}, {2, 1003, 0x00100006}),
         {"C0001\\r0001003\\Q2\\v0000004.avi", ""}},
        {"9", 9, PictureWordAssociation({2, 9, 3}), {"C0000\\r0000009\\Q1\\p0000003.swf"}},
        {"20: every tile", 20, PatchWork({{{2, 1008, 0x00200009}, u""}, {{2, 20, 1}, u""}}),
         {"C0002\\r0001008\\Q3\\p0000009.swf", ""}},
        {"1006", 1006, Media1006({2, 1006, 1}), {"C0000\\r0001006\\Q2\\p0000001.swf"}},
    };
    // Collects the resolved path fields by concrete class, in the order each case lists them; the
    // other types give an empty list.
    const auto pathsOf = [](const CResource& r) {
        std::vector<std::string> paths;
        if (const auto* v = dynamic_cast<const CResVideoPicture*>(&r)) paths = {v->m_Video.m_strPath.c_str(), v->m_Picture.m_strPath.c_str()};
        if (const auto* p = dynamic_cast<const CResPictureWordAssociation*>(&r)) paths = {p->m_Media.m_strPath.c_str()};
        if (const auto* w = dynamic_cast<const CResPatchWork*>(&r))
            for (DWORD i = 0; i < w->m_Pieces.GetCount(); ++i) paths.push_back(w->m_Pieces.GetAt(i)->m_Media.m_strPath.c_str());
        if (const auto* m = dynamic_cast<const CResMedia1006*>(&r)) paths = {m->m_Picture.m_strPath.c_str()};
        return paths;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = folder.Snapshot();
        // Each case resolves once with the UNC root kind and once with the Local root kind, on a
        // freshly loaded object each time.
        for (DWORD rootKind : {CDisciplineKey::ROOT_UNC, CDisciplineKey::ROOT_LOCAL}) {
            std::unique_ptr<CResource> r = MakeResourceOfType(c.type);
            ASSERT_TRUE(LoadPictureVideoBytes(*r, c.bytes));
            CDisciplineKey key;
            key.m_dwDisciplineId = 1;
            key.m_byPreferredQuality = 3;
            key.m_dwRootKind = rootKind;
            r->ResolveMediaPaths(&key, folder.WinFolder(), root);
            std::vector<std::string> want;
            for (const std::string& p : c.paths)
                want.push_back(p.empty() || rootKind != CDisciplineKey::ROOT_UNC ? "" : std::string(root.c_str()) + p);
            EXPECT_EQ(pathsOf(*r), want) << rootKind;
            // Resolving paths must not change the stored bytes.
            EXPECT_EQ(Store(*r), c.bytes);
        }
        std::unique_ptr<CResource> r = MakeResourceOfType(c.type);
        ASSERT_TRUE(LoadPictureVideoBytes(*r, c.bytes));
        // With no key, every media path is expected empty.
        r->ResolveMediaPaths(nullptr, folder.WinFolder(), root);
        EXPECT_EQ(pathsOf(*r), std::vector<std::string>(c.paths.size(), ""));
        // Resolution only reads the folder: the snapshot after all three runs matches the one
        // taken before.
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

}  // namespace picvid_resources_test
