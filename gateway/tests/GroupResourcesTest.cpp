// The pictures (1010), phonetics (10), sentences (28), riddle (21),
// composition (14) and named group entry (2000): records from written bytes,
// refusals, damaged files, media resolution and GetNumberList.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CArchive.h"
#include "CException.h"
#include "CMemFile.h"
#include "CResComposition.h"
#include "CResMedia2000.h"
#include "CResPhonetics.h"
#include "CResPictures.h"
#include "CResRiddle.h"
#include "CResSentences.h"
#include "FileContentAndFolderTrees.h"
#include "GroupResourceBytes.h"
#include "ResourceTypeTable.h"
#include "TestFolder.h"

using namespace grpbytes;

namespace {

using GrpMake = std::function<std::unique_ptr<CResource>()>;
// Factories, so every case and every cut of a file gets a fresh object of the class under test.
const GrpMake kGrpPictures = [] { return std::make_unique<CResPictures>(); };
const GrpMake kGrpPhonetics = [] { return std::make_unique<CResPhonetics>(); };
const GrpMake kGrpSentences = [] { return std::make_unique<CResSentences>(); };
const GrpMake kGrpRiddle = [] { return std::make_unique<CResRiddle>(); };
const GrpMake kGrpComposition = [] { return std::make_unique<CResComposition>(); };
const GrpMake kGrpNamed = [] { return std::make_unique<CResMedia2000>(); };

// Loads the bytes through an archive in memory; false when it threw.
bool GrpLoad(CObject& object, const Bytes& bytes)
{
    // Reads the bytes from memory. A throw from Serialize skips Close and yields false; only
    // CException-derived throws are caught, so any other exception ends the test.
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::string GrpNarrow(const CxWString& text)
{
    std::string out;
    // Narrows each WCHAR by a plain cast, which keeps only the low byte, so it is used only on
    // ASCII texts; a null buffer gives "".
    for (const WCHAR* p = text; p && *p; ++p) out += char(*p);
    return out;
}

// A picture with every field set.
Picture GrpFullPicture()
{
    // The 300-character second text, the empty third text, the empty translation set and the empty
    // keyword exercise long, empty and zero-count fields.
    Picture p;
    p.group = 17;
    p.texts = {u"chat", std::u16string(300, u'x'), u"", u"quatre"};
    p.translations = {Texts{{2, u"cat"}, {7, u"Katze"}}, Texts{}, Texts{{3, u"gatto"}}, Texts{{1, u"kot"}}};
    p.picture = {2, 1010, 0x00100005};
    p.keywords = {u"Chat", u"animal", u""};
    p.firstCodePage = 1250;
    return p;
}

Composition GrpFullComposition()
{
    // Each field gets distinct byte values, so a field read in the wrong order or width shows up.
    // The 256-character second text is long, lists[1] is empty, and lists[0] holds an empty array.
    Composition c;
    c.value = 0x01020304;
    c.first = 0x0506;
    c.second = 0x0708;
    c.group = 9;
    c.firstText = u"premier";
    c.secondText = std::u16string(256, u'y');
    c.texts = {u"a", u"", u"c"};
    c.lists[0] = {{u"x", u"y"}, {}};
    c.lists[1] = {};
    c.lists[2] = {{u"z"}};
    c.media = {{2, 14, 0x00100003}, {3, 14, 4}};
    c.tagged = u"tagged";
    return c;
}

Named GrpFullNamed()
{
    // Key 1002 appears twice, key 5 has an empty list with grow-by 0, and the names hold two
    // languages.
    Named n;
    n.group = 4;
    n.order = 0x00010002;
    n.names = {{2, u"Lektion"}, {1, u"Le\u00e7on"}};
    n.media = {2, 2000, 0x00100008};
    n.lists = {{1002, {7, 8, 9}, 5}, {5, {}, 0}, {1002, {1}, 0}};
    return n;
}

std::vector<PhWord> GrpWords()
{
    // The first word holds one media item in place and a reference to 9. The second word has empty
    // strings and no media, so empty fields and an empty list are read too.
    return {PhWord{1, u"ba", u"[ba]", u"bateau", {WithMedia({1, 1005, 3}, "a"), Reference(9)}},
            PhWord{0, u"", u"", u"", {}}};
}

}  // namespace

TEST(GroupResources, EveryTypeInTheTable)
{
    // Checks the order of GroupResourceTypes, that each table factory builds an object reporting
    // that same id, and that MakeResourceOfType knows every id.
    std::vector<DWORD> ids;
    for (const ResourceType& t : GroupResourceTypes()) {
        ids.push_back(t.id);
        EXPECT_EQ(t.make()->GetTypeId(), t.id);
        EXPECT_NE(MakeResourceOfType(t.id), nullptr);
    }
    EXPECT_EQ(ids, (std::vector<DWORD>{1010, 10, 28, 21, 14, 2000}));
}

// Files written by the tests load, hold what was written and store the same
// bytes, through files too; a second load into the same object replaces what it held.
TEST(GroupResources, RoundTripsFromWrittenBytes)
{
    struct Case {
        const char* name;
        Bytes bytes;
        GrpMake make;
        std::function<void(const CResource&)> check;
    };
    const Case cases[] = {
        {"1010, every field", PicturesFile(GrpFullPicture(), {{3, 1006, 12}}), kGrpPictures,
         [](const CResource& base) {
             const auto& r = static_cast<const CResPictures&>(base);
             EXPECT_EQ(r.m_byGroup, 17);
             EXPECT_EQ(r.m_FirstText.m_CodePage, 1250);
             EXPECT_EQ(GrpNarrow(r.m_FirstText.m_Text), "chat");
             // The 300-character text must come back with its full length.
             EXPECT_EQ(r.m_SecondText.m_Text.GetLength(), 300);
             ASSERT_EQ(r.m_FirstTranslations.GetCount(), 2u);
             EXPECT_EQ(r.m_FirstTranslations.GetKeyAt(1), 7);
             EXPECT_EQ(r.m_SecondTranslations.GetCount(), 0u);
             EXPECT_EQ(r.m_ThirdTranslations.GetKeyAt(0), 3);
             EXPECT_EQ(GrpNarrow(r.m_FourthText.m_Text), "quatre");
             EXPECT_EQ(GrpNarrow(r.m_FourthTranslations.GetAt(0)->m_Text), "kot");
             EXPECT_EQ(r.m_Picture.m_byKind, 2);
             EXPECT_EQ(r.m_Picture.m_wType, 1010);
             EXPECT_EQ(r.m_Picture.m_dwMediaId, 0x00100005u);
             ASSERT_EQ(r.m_Keywords.GetCount(), 3u);
             EXPECT_EQ(GrpNarrow(r.m_Keywords.GetAt(0)->m_Text), "Chat");
             ASSERT_EQ(r.m_Tags.GetSize(), 1u);
             // 12 is the third value of the tag {3, 1006, 12} given to PicturesFile.
             EXPECT_EQ(r.m_Tags[0].GetSecondValue(), 12u);
         }},
        {"1010, nothing set", PicturesFile(Picture{}), kGrpPictures,
         [](const CResource& base) {
             const auto& r = static_cast<const CResPictures&>(base);
             EXPECT_EQ(r.m_Keywords.GetCount(), 0u);
             EXPECT_EQ(r.m_Picture.m_dwMediaId, 0u);
         }},
        {"10, words with media items in place and by reference", PhoneticsFile(GrpWords(), 6, {{3, 1004, 5}}, u"rule"),
         kGrpPhonetics,
         [](const CResource& base) {
             const auto& r = static_cast<const CResPhonetics&>(base);
             EXPECT_EQ(r.m_byGroup, 6);
             EXPECT_EQ(GrpNarrow(r.m_RuleName.m_Text), "rule");
             ASSERT_EQ(r.m_Words.GetCount(), 2u);
             const CPhoneticsWord& w = *r.m_Words.GetAt(0);
             EXPECT_EQ(w.m_byFlag, 1);
             EXPECT_EQ(w.m_FirstWord.m_CodePage, 1250);
             EXPECT_EQ(GrpNarrow(w.m_FirstWord.m_Text), "ba");
             EXPECT_EQ(GrpNarrow(w.m_SecondWord.m_Text), "[ba]");
             EXPECT_EQ(GrpNarrow(w.m_Text.m_Text), "bateau");
             ASSERT_EQ(w.m_Media.GetCount(), 2u);
             EXPECT_EQ(w.m_Media.GetAt(0)->m_Media.m_dwMediaId, 3u);
             // The second media item is Reference(9): reference flag 1 and number 9, left as a
             // reference by loading alone.
             EXPECT_EQ(w.m_Media.GetAt(1)->m_byReference, 1);
             EXPECT_EQ(w.m_Media.GetAt(1)->m_dwReference, 9u);
             EXPECT_EQ(r.m_Words.GetAt(1)->m_Media.GetCount(), 0u);
         }},
        {"10, no word", PhoneticsFile({}), kGrpPhonetics,
         [](const CResource& base) { EXPECT_TRUE(static_cast<const CResPhonetics&>(base).m_Words.IsEmpty()); }},
        {"28, sentences", SentencesFile({Reference(4), WithMedia({1, 1005, 2}, "s"), Reference(0x00200005)}, 3),
         kGrpSentences,
         [](const CResource& base) {
             const auto& r = static_cast<const CResSentences&>(base);
             EXPECT_EQ(r.m_byGroup, 3);
             ASSERT_EQ(r.m_Sentences.GetCount(), 3u);
             // 0x00200005 comes back whole, so the reference number is read as a full DWORD.
             EXPECT_EQ(r.m_Sentences.GetAt(2)->m_dwReference, 0x00200005u);
             EXPECT_EQ(std::string(r.m_Sentences.GetAt(1)->m_strFurtherText.c_str()), "s");
         }},
        {"28, no sentence", SentencesFile({}), kGrpSentences, nullptr},
        {"21, clues with and without media",
         RiddleFile({{u"clue", {1, 21, 0x00100002}}, {u"", {}}}, 3, 200, {{3, 1010, 4}}, u"caption"), kGrpRiddle,
         [](const CResource& base) {
             const auto& r = static_cast<const CResRiddle&>(base);
             EXPECT_EQ(r.m_byFirstGroup, 3);
             EXPECT_EQ(r.m_bySecondGroup, 200);
             EXPECT_EQ(r.m_Caption.m_CodePage, 1251);
             EXPECT_EQ(GrpNarrow(r.m_Caption.m_Text), "caption");
             EXPECT_EQ(GrpNarrow(r.m_FirstText.m_Text), "first");
             EXPECT_EQ(r.m_SecondText.m_CodePage, 1250);
             ASSERT_EQ(r.m_Clues.GetCount(), 2u);
             EXPECT_EQ(GrpNarrow(r.m_Clues.GetAt(0)->m_Text.m_Text), "clue");
             EXPECT_EQ(r.m_Clues.GetAt(0)->m_Media.m_dwMediaId, 0x00100002u);
             EXPECT_EQ(r.m_Clues.GetAt(1)->m_Media.m_dwMediaId, 0u);
         }},
        {"21, no clue", RiddleFile({}), kGrpRiddle, nullptr},
        // The numbers and the group come right after the value, before the texts.
        {"14, numbers and group before the texts", CompositionFile(GrpFullComposition(), {{3, 1002, 0}}),
         kGrpComposition,
         [](const CResource& base) {
             const auto& r = static_cast<const CResComposition&>(base);
             EXPECT_EQ(r.m_dwValue, 0x01020304u);
             EXPECT_EQ(r.m_wFirstNumber, 0x0506);
             EXPECT_EQ(r.m_wSecondNumber, 0x0708);
             EXPECT_EQ(r.m_byGroup, 9);
             EXPECT_EQ(GrpNarrow(r.m_FirstText.m_Text), "premier");
             EXPECT_EQ(r.m_SecondText.m_Text.GetLength(), 256);
             ASSERT_EQ(r.m_Texts.GetCount(), 3u);
             // m_Texts yields values through GetAt, while m_FirstArrays yields pointers to the
             // inner arrays.
             EXPECT_EQ(GrpNarrow(r.m_Texts.GetAt(2).m_Text), "c");
             ASSERT_EQ(r.m_FirstArrays.GetCount(), 2u);
             EXPECT_EQ(r.m_FirstArrays.GetAt(0)->GetCount(), 2u);
             EXPECT_EQ(r.m_FirstArrays.GetAt(1)->GetCount(), 0u);
             EXPECT_EQ(r.m_SecondArrays.GetCount(), 0u);
             EXPECT_EQ(GrpNarrow(r.m_ThirdArrays.GetAt(0)->GetAt(0).m_Text), "z");
             ASSERT_EQ(r.m_Media.GetCount(), 2u);
             EXPECT_EQ(r.m_Media.GetAt(1)->m_byKind, 3);
             EXPECT_EQ(GrpNarrow(r.m_TaggedText.m_Text), "tagged");
         }},
        {"14, nothing set", CompositionFile(Composition{}), kGrpComposition, nullptr},
        {"2000, names, media and number lists", NamedFile(GrpFullNamed()), kGrpNamed,
         [](const CResource& base) {
             const auto& r = static_cast<const CResMedia2000&>(base);
             EXPECT_EQ(r.m_byGroup, 4);
             EXPECT_EQ(r.m_dwOrder, 0x00010002u);
             ASSERT_EQ(r.m_Names.GetCount(), 2u);
             EXPECT_EQ(r.m_Names.GetKeyAt(0), 2);
             EXPECT_EQ(r.m_Media.m_dwMediaId, 0x00100008u);
             ASSERT_EQ(r.m_NumberLists.GetCount(), 3u);
             // The key and grow-by 5 come from the first of the two lists keyed 1002.
             EXPECT_EQ(r.m_NumberLists.GetKeyAt(0), 1002u);
             EXPECT_EQ(r.m_NumberLists.GetAt(0)->GetGrowBy(), 5u);
         }},
        {"2000, nothing set", NamedFile(Named{}), kGrpNamed, nullptr},
    };
    // Per case: load from disk, check the fields, store to memory and to a file and compare both
    // with the written bytes, then load r.ars again into the same object and repeat. A second load
    // that added to lists instead of replacing them would change the stored bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Put("r.ars", Text(c.bytes));
        std::unique_ptr<CResource> resource = c.make();
        // The bool picks the direction: false loads r.ars, and true writes back.ars, as the
        // following Get of back.ars shows.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *resource));
        if (c.check) c.check(*resource);
        EXPECT_EQ(Store(*resource), c.bytes);
        ASSERT_TRUE(SerializeFile(folder.Win("back.ars"), true, *resource));
        EXPECT_EQ(folder.Get("back.ars"), Text(c.bytes));
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *resource));
        EXPECT_EQ(Store(*resource), c.bytes);
        if (c.check) c.check(*resource);
    }

    // Each type's part right after the head, as laid out: composition 14.
    const Bytes composition = CompositionFile(GrpFullComposition());
    // 13 bytes after the head: type id 4, value 4, two WORDs 2 + 2, group 1.
    const Bytes after = Bytes(composition.begin() + long(Head().size()), composition.begin() + long(Head().size()) + 13);
    EXPECT_EQ(after, Cat({Dword(14), Dword(0x01020304), Word(0x0506), Word(0x0708), Byte(9)}));
}

// Storing sentences and phonetics words gives their media items version 1.
TEST(GroupResources, StoredMediaItemsHaveVersion1)
{
    // The item's version is set to 9, yet the stored bytes equal the file built with Reference(4,
    // 1), so the stored item carries 1, not the field's value.
    CResSentences sentences;
    ASSERT_TRUE(GrpLoad(sentences, SentencesFile({Reference(4)})));
    sentences.m_Sentences.GetAt(0)->m_dwVersion = 9;
    sentences.m_dwVersion = 1;
    EXPECT_EQ(Store(sentences), SentencesFile({Reference(4, 1)}));

    // Same for phonetics: a 7 put into the second word's referenced item does not reach the bytes,
    // which equal the file as loaded.
    CResPhonetics phonetics;
    ASSERT_TRUE(GrpLoad(phonetics, PhoneticsFile(GrpWords())));
    phonetics.m_Words.GetAt(0)->m_Media.GetAt(1)->m_dwVersion = 7;
    EXPECT_EQ(Store(phonetics), PhoneticsFile(GrpWords()));
}

TEST(GroupResources, WrongTypeIdRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        GrpMake make;
    };
    // Each file is the class's own layout with only the trailing type id argument changed.
    const Case cases[] = {
        {"1010 holding 1006", PicturesFile(Picture{}, {}, 1006), kGrpPictures},
        {"10 holding 28", PhoneticsFile({}, 0, {}, u"", 28), kGrpPhonetics},
        {"28 holding 10", SentencesFile({}, 0, {}, 10), kGrpSentences},
        {"21 holding 0", RiddleFile({}, 0, 0, {}, u"", 0), kGrpRiddle},
        {"14 holding 15", CompositionFile(Composition{}, {}, 15), kGrpComposition},
        {"2000 holding 1005", NamedFile(Named{}, {}, 1005), kGrpNamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResource> resource = c.make();
        // The load must throw CFileException with invalidFile and OS error -1. ADD_FAILURE is
        // reached only when Serialize returns normally, and any other exception type escapes and
        // fails the test.
        try {
            CMemFile file(c.bytes);
            CArchive ar(&file, CArchive::load);
            resource->Serialize(ar);
            ADD_FAILURE() << "loaded";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::invalidFile);
            EXPECT_EQ(e.m_lOsError, -1);
        }
        TestFolder folder;
        folder.Put("r.ars", Text(c.bytes));
        const auto before = folder.Snapshot();
        // Through the file path the refusal shows as false, and the file on disk stays as it was.
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *c.make()));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Damaged files: every cut of each type's file and counts past the bytes
// are refused with no large allocation; a refused file changes nothing on disk.
TEST(GroupResources, TruncatedFilesAndCountsPastTheBytes)
{
    // A count whose allocation would be far above the 64 KiB limit checked below. 256 zero bytes
    // follow each hand-built file, so bytes remain after the count.
    const DWORD huge = 0x7FFFFFF0;
    const Bytes pad(256, 0);
    // The start of a pictures file up to its first text. noTexts is one empty text with no
    // translations, the pair PicturesFile writes for each of its four texts.
    const Bytes pictureStart = Cat({Head(), Dword(1010), Byte(0)});
    const Bytes noTexts = Cat({Tagged(u""), Translations({})});
    struct Case {
        const char* name;
        Bytes bytes;
        GrpMake make;
        bool cuts;  // every shorter cut is refused too
    };
    // Cut cases are full valid files. The others follow the layouts of GroupResourceBytes.h up to
    // one count the following bytes cannot hold, or a key array shorter than the list count.
    const Case cases[] = {
        {"1010", PicturesFile(GrpFullPicture(), {{3, 1006, 1}}), kGrpPictures, true},
        {"10", PhoneticsFile(GrpWords(), 1, {{3, 1004, 2}}, u"r"), kGrpPhonetics, true},
        {"28", SentencesFile({Reference(1), WithMedia({1, 1005, 2})}), kGrpSentences, true},
        {"21", RiddleFile({{u"c", {1, 21, 2}}, {u"d", {}}}, 1, 2, {}, u"cap"), kGrpRiddle, true},
        {"14", CompositionFile(GrpFullComposition()), kGrpComposition, true},
        {"2000", NamedFile(GrpFullNamed()), kGrpNamed, true},
        {"1010, keyword list past the file",
         Cat({pictureStart, noTexts, noTexts, noTexts, RefBytes({}), noTexts, Dword(huge), pad}), kGrpPictures, false},
        {"1010, translation count past the file", Cat({pictureStart, Tagged(u""), Dword(huge), Byte(0), pad}),
         kGrpPictures, false},
        {"10, word count past the file", Cat({Head(), Dword(10), Byte(0), Tagged(u""), Dword(huge), pad}), kGrpPhonetics,
         false},
        {"10, media count past the file",
         Cat({Head(), Dword(10), Byte(0), Tagged(u""), Dword(1), Byte(0), Wcp(u""), Wcp(u""), Tagged(u""), Dword(huge),
              pad}),
         kGrpPhonetics, false},
        {"10, word string longer than the file",
         Cat({Head(), Dword(10), Byte(0), Tagged(u""), Dword(1), Byte(0), Word(1252), Dword(huge), pad}), kGrpPhonetics,
         false},
        {"28, sentence count past the file", Cat({Head(), Dword(28), Byte(0), Dword(huge), pad}), kGrpSentences, false},
        {"21, clue count past the file",
         Cat({Head(), Dword(21), Byte(0), Byte(0), Wcp(u""), Tagged(u""), Tagged(u""), Dword(huge), pad}), kGrpRiddle,
         false},
        {"14, text array count past the file",
         Cat({Head(), Dword(14), Dword(0), Word(0), Word(0), Byte(0), Wcp(u""), Wcp(u""), Dword(huge), pad}),
         kGrpComposition, false},
        {"14, array list count past the file",
         Cat({Head(), Dword(14), Dword(0), Word(0), Word(0), Byte(0), Wcp(u""), Wcp(u""), Dword(0), Dword(huge), pad}),
         kGrpComposition, false},
        {"14, media count past the file",
         Cat({Head(), Dword(14), Dword(0), Word(0), Word(0), Byte(0), Wcp(u""), Wcp(u""), Dword(0), Dword(0), Dword(0),
              Dword(0), Dword(huge), pad}),
         kGrpComposition, false},
        {"2000, list count past the file",
         Cat({Head(), Dword(2000), Byte(0), Dword(0), Translations({}), RefBytes({}), Dword(huge), Byte(0), pad}),
         kGrpNamed, false},
        {"2000, numbers past the file",
         Cat({Head(), Dword(2000), Byte(0), Dword(0), Translations({}), RefBytes({}), Dword(1), Byte(0),
              CxArr(4, 1, 20, Dword(1002)), Dword(4), Dword(huge), Dword(0), pad}),
         kGrpNamed, false},
        {"2000, a key count other than the list count",
         Cat({Head(), Dword(2000), Byte(0), Dword(0), Translations({}), RefBytes({}), Dword(2), Byte(0),
              CxArr(4, 1, 20, Dword(1002)), CxArr(4, 0, 0, {}), CxArr(4, 0, 0, {}), pad}),
         kGrpNamed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole file must load, then every prefix from 0 bytes to one short of full length
        // must fail.
        if (c.cuts) {
            ASSERT_TRUE(GrpLoad(*c.make(), c.bytes));
            for (size_t n = 0; n < c.bytes.size(); ++n) {
                const Bytes cut(c.bytes.begin(), c.bytes.begin() + long(n));
                if (GrpLoad(*c.make(), cut)) ADD_FAILURE() << "a cut of " << n << " bytes loaded";
            }
        } else {
            // Passes only if the load fails without any single allocation of 64 KiB or more, so no
            // room may be reserved by the huge count.
            const size_t largest = LargestAllocationDuring([&] { EXPECT_FALSE(GrpLoad(*c.make(), c.bytes)); });
            EXPECT_LT(largest, size_t(64 * 1024));
        }
        TestFolder folder;
        // For cut cases the file on disk is the valid file minus its last byte.
        folder.Put("r.ars", Text(c.cuts ? Bytes(c.bytes.begin(), c.bytes.end() - 1) : c.bytes));
        const auto before = folder.Snapshot();
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *c.make()));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// The list under a key, as the partial grammar reads key 1002.
TEST(CResMedia2000, GetNumberList)
{
    struct Case {
        const char* name;
        std::vector<NumberList> lists;
        DWORD key;
        bool found;
        std::vector<DWORD> numbers;
        DWORD growBy;
    };
    const Case cases[] = {
        {"1002 with its grow-by", {{5, {1}, 0}, {1002, {7, 8, 9}, 5}}, 1002, true, {7, 8, 9}, 5},
        {"the first of two equal keys", {{1002, {1}, 3}, {1002, {2}, 0}}, 1002, true, {1}, 3},
        {"an empty list", {{1002, {}, 9}}, 1002, true, {}, 9},
        {"an absent key", {{5, {1}, 0}}, 1002, false, {}, 0},
        {"no list", {}, 1002, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Named named;
        named.lists = c.lists;
        CResMedia2000 resource;
        ASSERT_TRUE(GrpLoad(resource, NamedFile(named)));
        // out starts with 12 entries, grow-by 4 and a 99 in front. The checks then show it is
        // replaced rather than added to, and emptied when the key is absent.
        CxArray<DWORD> out;
        out.SetSize(12, 4);
        out[0] = 99;
        EXPECT_EQ(resource.GetNumberList(c.key, &out), c.found);
        ASSERT_EQ(out.GetSize(), c.numbers.size());
        for (DWORD i = 0; i < out.GetSize(); ++i) EXPECT_EQ(out[i], c.numbers[i]) << i;
        // A found list is copied with its grow-by and a capacity equal to its size; a missing key
        // leaves out with no capacity. Example: the first case gives 7, 8, 9 with grow-by 5 and
        // capacity 3, and the second shows the first of two equal keys wins.
        if (c.found) {
            EXPECT_EQ(out.GetGrowBy(), c.growBy);
            EXPECT_EQ(out.GetCapacity(), DWORD(c.numbers.size()));
        } else {
            EXPECT_EQ(out.GetCapacity(), 0u);
        }
    }

    // A list made in memory: its room is copied too, also when it holds nothing.
    CResMedia2000 resource;
    // A list built by AddNew and Add rather than loaded. Its capacity follows the grow-by of 6 and
    // need not equal its size, and GetNumberList copies that capacity.
    CxArray<DWORD>* list = resource.m_NumberLists.AddNew(1002);
    list->SetSize(0, 6);
    for (DWORD n : {4u, 5u, 6u}) list->Add(n);
    CxArray<DWORD> out;
    ASSERT_TRUE(resource.GetNumberList(1002, &out));
    EXPECT_EQ(out.GetSize(), 3u);
    EXPECT_EQ(out.GetCapacity(), list->GetCapacity());
    EXPECT_EQ(out.GetGrowBy(), 6u);
    EXPECT_EQ(out[2], 6u);
    // After RemoveAt the list is empty but keeps its room, and the copy still matches that room.
    list->RemoveAt(0, 3);
    ASSERT_TRUE(resource.GetNumberList(1002, &out));
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_EQ(out.GetCapacity(), list->GetCapacity());
    // A null out pointer yields false even though key 1002 exists.
    EXPECT_FALSE(resource.GetNumberList(1002, nullptr));
}

namespace {

CDisciplineKey GrpKey(BYTE quality, DWORD rootKind = CDisciplineKey::ROOT_UNC)
{
    // Discipline 1 and the given preferred quality, with the UNC root kind unless another is
    // passed.
    CDisciplineKey key;
    key.m_dwDisciplineId = 1;
    key.m_byPreferredQuality = quality;
    key.m_dwRootKind = rootKind;
    return key;
}

// Passed as the root prefix; every expected non-empty path is this string followed by its part
// below the root.
const char* const kGrpRoot = "\\\\server\\course\\";

std::string GrpPath(const CMediaRef& media) { return media.m_strPath.c_str(); }

}  // namespace

// Each type's media paths for the key's root; nothing without a key.
TEST(GroupResources, ResolveMediaPaths)
{
    // Media files lie in different course folders and quality directories. References to 9 resolve
    // through the resource 1005 stored here, whose media item is expected as s0000017.swf at Q1;
    // no resource 8 exists.
    TestFolder folder;
    Put(folder, MediaFile(1, 1010, 2, "p0000005.swf"), "P");
    Put(folder, MediaFile(1, 21, 3, "s0000002.swf"), "S");
    Put(folder, MediaFile(1, 14, 1, "p0000003.swf"), "P");
    Put(folder, MediaFile(0, 14, 2, "v0000004.avi"), "V");
    Put(folder, MediaFile(0, 1005, 1, "s0000017.swf"), "S");
    Put(folder, ResourceFile(0, 1005, 9), ItemBytes(WithMedia({1, 1005, 0x11}, "nine")));
    Put(folder, MediaFile(0, 1005, 3, "s0000003.swf"), "S");
    const std::string root = kGrpRoot;
    struct Case {
        const char* name;
        Bytes bytes;
        GrpMake make;
        std::function<std::vector<std::string>(const CResource&)> paths;
        std::vector<std::string> resolved;  // below the root; with no key all are empty
    };
    // The key prefers quality 2, and the picture is found at Q2. Several other media exist only at
    // Q1 or Q3 and are still expected there, while ids with no file anywhere and id 0 stay empty.
    const Case cases[] = {
        {"1010: the picture", PicturesFile(GrpFullPicture()), kGrpPictures,
         [](const CResource& r) { return std::vector<std::string>{GrpPath(static_cast<const CResPictures&>(r).m_Picture)}; },
         {"C0001\\r0001010\\Q2\\p0000005.swf"}},
        {"21: clues with media; one found nowhere and one with id 0 stay empty",
         RiddleFile({{u"a", {1, 21, 0x00100002}}, {u"b", {1, 21, 0x00100009}}, {u"c", {1, 21, 0}}}), kGrpRiddle,
         [](const CResource& r) {
             std::vector<std::string> out;
             const auto& riddle = static_cast<const CResRiddle&>(r);
             for (DWORD i = 0; i < riddle.m_Clues.GetCount(); ++i) out.push_back(GrpPath(riddle.m_Clues.GetAt(i)->m_Media));
             return out;
         },
         {"C0001\\r0000021\\Q3\\s0000002.swf", "", ""}},
        {"14: every media reference", [] {
             Composition c;
             c.media = {{2, 14, 0x00100003}, {3, 14, 4}, {2, 14, 5}};
             return CompositionFile(c);
         }(),
         kGrpComposition,
         [](const CResource& r) {
             std::vector<std::string> out;
             const auto& composition = static_cast<const CResComposition&>(r);
             for (DWORD i = 0; i < composition.m_Media.GetCount(); ++i) out.push_back(GrpPath(*composition.m_Media.GetAt(i)));
             return out;
         },
         {"C0001\\r0000014\\Q1\\p0000003.swf", "C0000\\r0000014\\Q2\\v0000004.avi", ""}},
        {"10: every word's media items, one named by reference taken in place",
         PhoneticsFile({PhWord{0, u"", u"", u"", {Reference(9), WithMedia({1, 1005, 3})}}, PhWord{0, u"", u"", u"", {Reference(8)}}}),
         kGrpPhonetics,
         [](const CResource& r) {
             std::vector<std::string> out;
             const auto& phonetics = static_cast<const CResPhonetics&>(r);
             for (DWORD w = 0; w < phonetics.m_Words.GetCount(); ++w) {
                 const CPartMediaList& media = phonetics.m_Words.GetAt(w)->m_Media;
                 for (DWORD m = 0; m < media.GetCount(); ++m) out.push_back(GrpPath(media.GetAt(m)->m_Media));
             }
             return out;
         },
         {"C0000\\r0001005\\Q1\\s0000017.swf", "C0000\\r0001005\\Q3\\s0000003.swf", ""}},
        {"28: every sentence", SentencesFile({Reference(9), Reference(8), WithMedia({1, 1005, 3})}), kGrpSentences,
         [](const CResource& r) {
             std::vector<std::string> out;
             const auto& sentences = static_cast<const CResSentences&>(r);
             for (DWORD i = 0; i < sentences.m_Sentences.GetCount(); ++i)
                 out.push_back(GrpPath(sentences.m_Sentences.GetAt(i)->m_Media));
             return out;
         },
         {"C0000\\r0001005\\Q1\\s0000017.swf", "", "C0000\\r0001005\\Q3\\s0000003.swf"}},
        {"2000: nothing is resolved", NamedFile(GrpFullNamed()), kGrpNamed,
         [](const CResource& r) { return std::vector<std::string>{GrpPath(static_cast<const CResMedia2000&>(r).m_Media)}; },
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResource> resource = c.make();
        ASSERT_TRUE(GrpLoad(*resource, c.bytes));
        // Resolves with a key, then compares each path to kGrpRoot plus its expected part, with
        // empty entries staying empty.
        const CDisciplineKey key = GrpKey(2);
        resource->ResolveMediaPaths(&key, folder.WinFolder(), kGrpRoot);
        std::vector<std::string> want;
        for (const std::string& p : c.resolved) want.push_back(p.empty() ? "" : root + p);
        EXPECT_EQ(c.paths(*resource), want);

        // No key: nothing resolved, nothing taken in place.
        std::unique_ptr<CResource> untouched = c.make();
        ASSERT_TRUE(GrpLoad(*untouched, c.bytes));
        untouched->ResolveMediaPaths(nullptr, folder.WinFolder(), kGrpRoot);
        EXPECT_EQ(c.paths(*untouched), std::vector<std::string>(c.resolved.size()));
        EXPECT_EQ(Store(*untouched), c.bytes);
    }
}
