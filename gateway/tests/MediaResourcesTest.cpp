/*
 * Tests CxByteArray::Copy and three resource classes (media item, dictation and media list)
 * against bytes built by the MediaResourceBytes helpers rather than by the classes themselves.
 * Bytes reach a class in one of two ways: through an archive over a memory file, or through
 * SerializeFile on a file in a TestFolder. Store then turns the object back into bytes for
 * comparison. Beyond round trips, the tests check how the reference form and the flag byte are
 * read, that wrong type ids are refused, and which versions storing writes. They also check that
 * cut files and oversized counts are refused without a large allocation, and how ResolveMediaPaths
 * fills paths from a course tree and a CDisciplineKey.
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
#include "CResDictation.h"
#include "CResMedia1005.h"
#include "CResMediaList.h"
#include "CxArray.h"
#include "FileContentAndFolderTrees.h"
#include "MediaResourceBytes.h"
#include "TestFolder.h"

using namespace media;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;
using Make = std::function<std::unique_ptr<CResource>()>;
// Factories rather than shared objects, so each case can build a fresh, unloaded resource as often
// as it needs; the refusal tests call make() once per attempt.
const Make kMedia1005 = [] { return std::make_unique<CResMedia1005>(); };
const Make kDictation = [] { return std::make_unique<CResDictation>(); };
const Make kMediaList = [] { return std::make_unique<CResMediaList>(); };

// Loads the bytes through an archive in memory; false when it threw.
bool LoadBytes(CObject& object, const Bytes& bytes)
{
    CMemFile file(bytes);
    // The archive lives inside the try, so a throw from its construction, from Serialize or from
    // Close all count as a refusal; only CException-derived throws are caught, anything else
    // escapes the test.
    try {
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

// A full media item: tags, text with a part, two translations, a further
// text of the given length, two byte lists.
Item FullItem(size_t furtherLength, DWORD version = 1)
{
    Item i;
    i.version = version;
    // One tag and a reference number of 9 are set even though the item is not in reference form,
    // so a later test can tell the number read from the bytes apart from a referencing number of
    // 7.
    i.tags = {{3, 1002, 9}};
    i.reference = 9;
    i.media = {1, 1005, 0x00100003};
    i.text = u"Hallo";
    i.parts = {{{2, 7, 0}, 0, 4}};
    i.translations = {{2, u"ab"}, {7, u"\u00e9t\u00e9"}};
    // The length is a parameter so the round-trip cases can put the further text at 254, 255 and
    // 70000 bytes, on both sides of the points where the string's length prefix changes width (the
    // 0xFF then 0xFFFF escapes are spelled out in the truncation cases).
    i.further = std::string(furtherLength, 'f');
    i.first = {1, 2, 3};
    // An empty second list still writes its array header with count 0, so that path of the reader
    // is covered as well.
    i.second = {};
    return i;
}

// A media list: one item with a full media item, a part in each list
// (elements at version 1, own items at the resource's version), references
// and tags.
Bytes RichMediaList(DWORD version)
{
    // Part elements are pinned to version 1 while each part's own item follows the resource
    // version, matching what storing is expected to write; StoringSetsVersions relies on this
    // split.
    ListPart first{5, 1, {WithMedia({1, 1005, 4}, "a", 1), Reference(12, 1)}, WithMedia({2, 1005, 5}, "", version)};
    ListPart second{6, 0, {}, Reference(13, version)};
    ListItem item{FullItem(3, version), {first}, {second}, {{1, 40, 0x00100001}, {3, 40, 2}}, {{3, 1002, 0}, {1, 2, 3}}};
    // The second list item is in reference form, so its media item contributes only head, number
    // and flag, and the list mixes both item shapes; the resource head carries one tag and group
    // 9.
    return MediaList({item, ListItem{Reference(7, version), {}, {}, {}, {}}}, 9, version, {{3, 1003, 4}});
}

}  // namespace

TEST(CxByteArray, Copy)
{
    struct Case {
        const char* name;
        Bytes bytes;
        DWORD capacity, growBy;
    };
    const Case cases[] = {
        {"3 bytes, capacity 8, grow-by 20", {1, 2, 3}, 8, 20},
        {"empty, capacity 0", {}, 0, 0},
        {"empty, capacity 8", {}, 8, 4},
        {"full", {9, 8, 7, 6}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxByteArray source;
        // SetSize with 0 elements sets only the grow-by; the optional step below then fixes the
        // capacity.
        source.SetSize(0, int(c.growBy));
        if (c.capacity) {
            // Growing to the capacity and removing the tail leaves size equal to the byte count
            // while the buffer stays; for example 3 bytes with capacity 8 become SetSize(8) then
            // RemoveAt(3, 5). The assert below checks that RemoveAt did not shrink the buffer.
            source.SetSize(c.capacity);
            source.RemoveAt(DWORD(c.bytes.size()), c.capacity - DWORD(c.bytes.size()));
        }
        for (DWORD i = 0; i < c.bytes.size(); ++i) source[i] = c.bytes[i];
        ASSERT_EQ(source.GetCapacity(), c.capacity);

        CxByteArray copy;
        // The target starts with 30 elements and grow-by 5, so Copy has to replace size, capacity
        // and grow-by rather than keep any of its own.
        copy.SetSize(30, 5);
        copy.Copy(source);
        EXPECT_EQ(copy.GetSize(), c.bytes.size());
        EXPECT_EQ(copy.GetCapacity(), c.capacity);
        EXPECT_EQ(copy.GetGrowBy(), c.growBy);
        // The data pointer is null exactly when the capacity is 0, so "empty, capacity 8" must
        // still own a buffer after the copy.
        EXPECT_EQ(copy.GetData() == nullptr, c.capacity == 0);
        EXPECT_EQ(Bytes(copy.GetData(), copy.GetData() + copy.GetSize()), c.bytes);
        // A copy onto itself must leave the content unchanged.
        copy.Copy(copy);
        EXPECT_EQ(Bytes(copy.GetData(), copy.GetData() + copy.GetSize()), c.bytes);
    }
}

// Files written by the tests load, through files, and store back to the same bytes.
TEST(MediaResources, RoundTripsFromWrittenBytes)
{
    // Dropping tags and translations covers the empty-tag head and the translation block that
    // holds only a count of 0 and the sorted flag.
    Item shortItem = FullItem(3);
    shortItem.tags = {};
    shortItem.translations = {};
    struct Case {
        const char* name;
        Bytes bytes;
        Make make;
    };
    // The dictation cases go past 255 units in a text (300) and reach exactly 255 in the caption,
    // and the empty dictation and empty list check lists with a count of 0.
    const Case cases[] = {
        {"1005, full record", ItemBytes(FullItem(3)), kMedia1005},
        {"1005, no tags or translations", ItemBytes(shortItem), kMedia1005},
        {"1005, further text of 254 bytes", ItemBytes(FullItem(254)), kMedia1005},
        {"1005, further text of 255 bytes", ItemBytes(FullItem(255)), kMedia1005},
        {"1005, further text of 70000 bytes", ItemBytes(FullItem(70000)), kMedia1005},
        {"1005, reference form", ItemBytes(Reference(7)), kMedia1005},
        {"dictation, linked and own sentences",
         Dictation({{0x00100005, {u"one", u"two"}, {}}, {0, {u"three"}, {1, 5, 0x00100006}}}, 4, {{3, 1002, 0}}, u"Titel"),
         kDictation},
        {"dictation, a text of 300 units",
         Dictation({{0, {std::u16string(300, u'x')}, {1, 5, 1}}}, 0, {}, std::u16string(255, u'c')), kDictation},
        {"dictation, no sentence", Dictation({}), kDictation},
        {"media list, items with parts, references and tags", RichMediaList(3), kMediaList},
        {"media list, no item", MediaList({}, 2), kMediaList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Put("r.ars", Text(c.bytes));
        std::unique_ptr<CResource> resource = c.make();
        // False loads from the file and true (below) stores to it; the in-memory Store between
        // them must already give the written bytes back.
        ASSERT_TRUE(SerializeFile(folder.Win("r.ars"), false, *resource));
        EXPECT_EQ(Store(*resource), c.bytes);
        ASSERT_TRUE(SerializeFile(folder.Win("back.ars"), true, *resource));
        EXPECT_EQ(folder.Get("back.ars"), Text(c.bytes));
    }
}

TEST(CResMedia1005, ReferenceFormAndFlagByte)
{
    // Head, number, 01: the rest of a new item stays empty.
    const Bytes reference = ItemBytes(Reference(7));
    // The reference form is only head, number and flag byte 1, with none of the later fields
    // present.
    ASSERT_EQ(reference, Cat({Head(1), Dword(7), Byte(1)}));
    CResMedia1005 item;
    ASSERT_TRUE(LoadBytes(item, reference));
    EXPECT_EQ(item.m_dwReference, 7u);
    EXPECT_EQ(item.m_byReference, 1);
    // A new item read in reference form keeps its defaults: empty text with code page 1252, media
    // id 0, no translations, further text or byte lists.
    EXPECT_EQ(item.m_Text.m_Text.GetLength(), 0);
    EXPECT_EQ(item.m_Text.m_CodePage, 1252);
    EXPECT_EQ(item.m_Media.m_dwMediaId, 0u);
    EXPECT_EQ(item.m_Translations.GetCount(), 0u);
    EXPECT_TRUE(item.m_strFurtherText.IsEmpty());
    EXPECT_EQ(item.m_FirstBytes.GetSize() + item.m_SecondBytes.GetSize(), 0u);

    // Into an item that holds content: the fields after the flag stay.
    CResMedia1005 filled;
    // Reading the reference form into an item that already holds content stops after the flag and
    // clears nothing, so the media id and both translations from the first load remain.
    ASSERT_TRUE(LoadBytes(filled, ItemBytes(FullItem(3))));
    ASSERT_TRUE(LoadBytes(filled, reference));
    EXPECT_EQ(filled.m_byReference, 1);
    EXPECT_EQ(filled.m_Media.m_dwMediaId, 0x00100003u);
    EXPECT_EQ(filled.m_Translations.GetCount(), 2u);

    // Flag byte 2: not in reference form, the whole record read; stored with 0.
    Bytes two = ItemBytes(FullItem(3));
    // The flag sits after the head and the 4-byte reference number.
    const size_t flagAt = Head(1, FullItem(3).tags).size() + 4;
    ASSERT_EQ(two[flagAt], 0);
    // Only 1 selects the reference form, so value 2 makes the whole record be read; the flag is
    // then held as 0, and Store gives exactly the unmodified bytes.
    two[flagAt] = 2;
    CResMedia1005 read;
    ASSERT_TRUE(LoadBytes(read, two));
    EXPECT_EQ(read.m_byReference, 0);
    EXPECT_EQ(read.m_dwReference, 9u);
    EXPECT_EQ(std::string(read.m_strFurtherText.c_str()), "fff");
    ASSERT_EQ(read.m_FirstBytes.GetSize(), 3u);
    EXPECT_EQ(read.m_FirstBytes[2], 3);
    EXPECT_EQ(Store(read), ItemBytes(FullItem(3)));
}

TEST(MediaResources, WrongTypeIdRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        Make make;
    };
    const Case cases[] = {
        {"dictation holding 40", Dictation({{0, {u"a"}, {}}}, 0, {}, u"", 40), kDictation},
        {"dictation holding 1", Dictation({}, 0, {}, u"", 1), kDictation},
        {"media list holding 5", MediaList({}, 0, 1, {}, 5), kMediaList},
        {"media list holding 0", MediaList({}, 0, 1, {}, 0), kMediaList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CResource> resource = c.make();
        // Loading directly must throw a CFileException with cause invalidFile and OS error -1; if
        // nothing is thrown the case fails, and another exception type would escape the test.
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
        // Through SerializeFile the same bytes give false, and the snapshot shows the folder
        // unchanged: nothing is written, replaced or removed.
        const auto before = folder.Snapshot();
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *c.make()));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// Storing a media list gives each item's media item and each part's own item
// the resource's version, and the parts' media items version 1.
TEST(CResMediaList, StoringSetsVersions)
{
    CResMediaList list;
    ASSERT_TRUE(LoadBytes(list, RichMediaList(3)));
    // Raising the resource version and planting wrong versions at every level (50, 51, 52) shows
    // that Store overwrites them all. It writes 8 for list items and parts' own items and 1 for
    // part elements, which is exactly RichMediaList(8).
    list.m_dwVersion = 8;
    for (DWORD i = 0; i < list.m_Items.GetCount(); ++i) {
        CResMediaListItem& item = *list.m_Items.GetAt(i);
        item.m_MediaItem.m_dwVersion = 50;
        for (CResMediaListPartList* parts : {&item.m_FirstParts, &item.m_SecondParts})
            for (DWORD p = 0; p < parts->GetCount(); ++p) {
                parts->GetAt(p)->m_MediaItem.m_dwVersion = 51;
                for (DWORD m = 0; m < parts->GetAt(p)->m_MediaItems.GetCount(); ++m)
                    parts->GetAt(p)->m_MediaItems.GetAt(m)->m_dwVersion = 52;
            }
    }
    EXPECT_EQ(Store(list), RichMediaList(8));
}

// Damaged files: every cut of each type's file and counts past the bytes
// are refused with no large allocation; a refused file changes nothing on disk.
TEST(MediaResources, TruncatedFilesAndCountsPastTheBytes)
{
    // A count far beyond the 64 or 200 filler bytes that follow; a reader that sized its storage
    // from the count before reading would allocate far more than the limit checked below.
    const DWORD huge = 0x7FFFFFF0;
    struct Case {
        const char* name;
        Bytes bytes;
        Make make;
        bool cuts;  // every shorter cut is refused too
    };
    // Each non-cut case is a valid prefix up to one count or length field, which claims huge
    // elements, followed by a short filler. The 1005 translation case does this twice, in the
    // collection count and in the keys' array count.
    const Case cases[] = {
        {"1005", ItemBytes(FullItem(300)), kMedia1005, true},
        {"1005, reference form", ItemBytes(Reference(3)), kMedia1005, true},
        {"dictation", Dictation({{5, {u"one"}, {}}, {0, {u"two", u"x"}, {1, 5, 6}}}, 2, {{3, 1002, 0}}, u"c"), kDictation,
         true},
        {"media list", RichMediaList(2), kMediaList, true},
        {"1005, byte list count past the bytes",
         Cat({Head(1), Dword(0), Byte(0), RefBytes({}), Tagged(u""), Translations({}), CStr(""), Dword(1), Dword(huge),
              Dword(0), Bytes(64, 1)}),
         kMedia1005, false},
        {"1005, translation count past the bytes",
         Cat({Head(1), Dword(0), Byte(0), RefBytes({}), Tagged(u""), Dword(huge), Byte(0), Dword(1), Dword(huge), Dword(20),
              Bytes(64, 2)}),
         kMedia1005, false},
        {"1005, further text longer than the bytes",
         Cat({Head(1), Dword(0), Byte(0), RefBytes({}), Tagged(u""), Translations({}), Byte(0xFF), Word(0xFFFF),
              Dword(huge), Bytes(64, 'a')}),
         kMedia1005, false},
        {"dictation, sentence count past the bytes", Cat({Head(1), Dword(5), Byte(0), Wcp(u""), Dword(huge), Bytes(64, 0)}),
         kDictation, false},
        {"dictation, text count past the bytes",
         Cat({Head(1), Dword(5), Byte(0), Wcp(u""), Dword(1), Dword(0), Dword(huge), Bytes(64, 0)}), kDictation, false},
        {"dictation, caption longer than the bytes", Cat({Head(1), Dword(5), Byte(0), Word(1252), Dword(huge), Bytes(64, 0)}),
         kDictation, false},
        {"media list, item count past the bytes", Cat({Head(1), Dword(40), Byte(0), Dword(huge), Bytes(200, 0)}), kMediaList,
         false},
        {"media list, part count past the bytes",
         Cat({Head(1), Dword(40), Byte(0), Dword(1), ItemBytes(Reference(1)), Dword(huge), Bytes(200, 0)}), kMediaList,
         false},
        {"media list, part item count past the bytes",
         Cat({Head(1), Dword(40), Byte(0), Dword(1), ItemBytes(Reference(1)), Dword(1), Word(0), Byte(0), Dword(huge),
              Bytes(200, 0)}),
         kMediaList, false},
        {"media list, reference count past the bytes",
         Cat({Head(1), Dword(40), Byte(0), Dword(1), ItemBytes(Reference(1)), Dword(0), Dword(0), Dword(huge),
              Bytes(200, 0)}),
         kMediaList, false},
        {"media list, item tag count past the bytes",
         Cat({Head(1), Dword(40), Byte(0), Dword(1), ItemBytes(Reference(1)), Dword(0), Dword(0), Dword(0), Dword(16),
              Dword(huge), Dword(0), Bytes(200, 0)}),
         kMediaList, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cuts) {
            // The whole file must load first, so that a refused cut can only come from the
            // cutting.
            ASSERT_TRUE(LoadBytes(*c.make(), c.bytes));
            // Every prefix from 0 bytes up to one byte short must be refused, which includes cuts
            // that end exactly at a field boundary.
            for (size_t n = 0; n < c.bytes.size(); ++n) {
                const Bytes cut(c.bytes.begin(), c.bytes.begin() + long(n));
                if (LoadBytes(*c.make(), cut)) ADD_FAILURE() << "a cut of " << n << " bytes loaded";
            }
        } else {
            // Loading must fail, and the largest allocation seen while it runs must stay under 64
            // KiB.
            const size_t largest = LargestAllocationDuring([&] { EXPECT_FALSE(LoadBytes(*c.make(), c.bytes)); });
            EXPECT_LT(largest, size_t(64 * 1024));
        }
        // Through a file: refused, the folder as it was.
        TestFolder folder;
        // Cut cases put the file one byte short through the file path; the others put the damaged
        // bytes as they are.
        folder.Put("r.ars", Text(c.cuts ? Bytes(c.bytes.begin(), c.bytes.end() - 1) : c.bytes));
        const auto before = folder.Snapshot();
        EXPECT_FALSE(SerializeFile(folder.Win("r.ars"), false, *c.make()));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

namespace {

CDisciplineKey UncKey(BYTE quality)
{
    // Discipline 1, the given preferred quality and a UNC root; the dictation test overrides the
    // root kind per case.
    CDisciplineKey key;
    key.m_dwDisciplineId = 1;
    key.m_byPreferredQuality = quality;
    key.m_dwRootKind = CDisciplineKey::ROOT_UNC;
    return key;
}

// The root that resolved paths start with in the UNC cases.
const char* const kRoot = "\\\\server\\course\\";

}  // namespace

// A media item in reference form takes the referenced file's content only
// when that file loads whole; otherwise it keeps its reference.
TEST(CResMedia1005, ResolveTakesTheReferencedFileOnlyWhole)
{
    const Bytes full = ItemBytes(FullItem(3));
    // The file is cut 3 bytes into the text: after the head, the 4-byte number, the flag byte and
    // the 7-byte media reference.
    const size_t cutAt = Head(1, FullItem(3).tags).size() + 4 + 1 + 7 + 3;  // inside the text
    Bytes badMagic = full;
    badMagic[0] = 'X';
    struct Case {
        const char* name;
        Files files;
        DWORD reference;
        BYTE flag;
        DWORD mediaId;
        std::string path;  // below the root
    };
    // The media file for the whole-file case; with preferred quality 1 its path below the root is
    // the one that case expects.
    const std::string sound = MediaFile(1, 1005, 1, "s0000003.swf");
    const Case cases[] = {
        {"the file loads whole", {{ResourceFile(0, 1005, 7), Text(full)}, {sound, "S"}}, 9, 0, 0x00100003,
         "C0001\\r0001005\\Q1\\s0000003.swf"},
        {"the file is cut", {{ResourceFile(0, 1005, 7), Text(Bytes(full.begin(), full.begin() + long(cutAt)))}}, 7, 1, 0,
         ""},
        {"the file is missing", {}, 7, 1, 0, ""},
        {"the file has a wrong magic", {{ResourceFile(0, 1005, 7), Text(badMagic)}}, 7, 1, 0, ""},
        {"the file names itself", {{ResourceFile(0, 1005, 7), Text(ItemBytes(Reference(7)))}}, 7, 1, 0, ""},
        {"a reference in the file is not followed",
         {{ResourceFile(0, 1005, 7), Text(ItemBytes(Reference(8)))}, {ResourceFile(0, 1005, 8), Text(full)}}, 8, 1, 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (const auto& [rel, bytes] : c.files) Put(folder, rel, bytes);
        CResMedia1005 item;
        ASSERT_TRUE(LoadBytes(item, ItemBytes(Reference(7))));
        const CDisciplineKey key = UncKey(1);
        item.ResolveMediaPaths(&key, folder.WinFolder(), kRoot);
        EXPECT_EQ(item.m_dwReference, c.reference);
        EXPECT_EQ(item.m_byReference, c.flag);
        EXPECT_EQ(item.m_Media.m_dwMediaId, c.mediaId);
        EXPECT_EQ(std::string(item.m_Media.m_strPath.c_str()), c.path.empty() ? "" : kRoot + c.path);
        // Storing confirms what was taken: the full record when resolved, otherwise the reference
        // form with the number that remains.
        EXPECT_EQ(Store(item), c.flag == 0 ? full : ItemBytes(Reference(c.reference)));
    }

    // No key: nothing.
    TestFolder folder;
    Put(folder, ResourceFile(0, 1005, 7), Text(full));
    CResMedia1005 item;
    ASSERT_TRUE(LoadBytes(item, ItemBytes(Reference(7))));
    // With a null key nothing is resolved, and the item stores as the same reference form.
    item.ResolveMediaPaths(nullptr, folder.WinFolder(), kRoot);
    EXPECT_EQ(Store(item), ItemBytes(Reference(7)));
}

TEST(CResDictation, ResolveMediaPaths)
{
    TestFolder folder;
    // File 9 carries media whose file exists only at quality 2; the dictation's own media file
    // exists only at quality 1, in course 1, type 5.
    Put(folder, ResourceFile(0, 1005, 9), ItemBytes(WithMedia({1, 1005, 0x11})));
    Put(folder, MediaFile(0, 1005, 2, "s0000017.swf"), "S");
    Put(folder, MediaFile(1, 5, 1, "s0000006.swf"), "S");
    // Sentence one links to item 9, sentence two links to a missing item 10 despite having its own
    // media, and sentence three has only its own media.
    const Bytes bytes = Dictation({{9, {u"a"}, {}}, {10, {u"b"}, {1, 5, 0x00100006}}, {0, {u"c"}, {1, 5, 0x00100006}}});
    struct Case {
        const char* name;
        DWORD rootKind;
        const char* root;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"UNC", CDisciplineKey::ROOT_UNC, "\\\\srv\\c\\",
         {"\\\\srv\\c\\C0000\\r0001005\\Q2\\s0000017.swf", "", "\\\\srv\\c\\C0001\\r0000005\\Q1\\s0000006.swf"}},
        {"URL", CDisciplineKey::ROOT_URL, "http://h/c/",
         {"http://h/c/C0000/r0001005/Q2/s0000017.swf", "", "http://h/c/C0001/r0000005/Q1/s0000006.swf"}},
        {"Local: no paths", CDisciplineKey::ROOT_LOCAL, "x", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResDictation dictation;
        ASSERT_TRUE(LoadBytes(dictation, bytes));
        // Quality 2 is preferred, yet sentence three's expected path names Q1, the only quality
        // put for it; the local root kind gives no path at all.
        CDisciplineKey key = UncKey(2);
        key.m_dwRootKind = c.rootKind;
        dictation.ResolveMediaPaths(&key, folder.WinFolder(), c.root);
        // The linked sentence takes its item's reference; one whose item is missing the empty one.
        const CMediaRef& linked = dictation.m_Sentences.GetAt(0)->m_Media;
        EXPECT_EQ(linked.m_byKind, 1);
        EXPECT_EQ(linked.m_wType, 1005);
        EXPECT_EQ(linked.m_dwMediaId, 0x11u);
        // A link to a missing item replaces the sentence's own media reference with an empty one
        // rather than keeping it.
        const CMediaRef& missing = dictation.m_Sentences.GetAt(1)->m_Media;
        EXPECT_EQ(missing.m_byKind, 0);
        EXPECT_EQ(missing.m_dwMediaId, 0u);
        for (DWORD i = 0; i < 3; ++i)
            EXPECT_EQ(std::string(dictation.m_Sentences.GetAt(i)->m_Media.m_strPath.c_str()), c.paths[i]) << i;
    }

    CResDictation dictation;
    ASSERT_TRUE(LoadBytes(dictation, bytes));
    // A null key leaves the dictation storing the same bytes and sets no path.
    dictation.ResolveMediaPaths(nullptr, folder.WinFolder(), kRoot);
    EXPECT_EQ(Store(dictation), bytes);
    EXPECT_TRUE(dictation.m_Sentences.GetAt(2)->m_Media.m_strPath.IsEmpty());
}

TEST(CResMediaList, ResolveMediaPaths)
{
    TestFolder folder;
    Put(folder, MediaFile(1, 40, 3, "s0000004.swf"), "S");
    Put(folder, ResourceFile(0, 1005, 9), ItemBytes(WithMedia({1, 1005, 0x11}, "nine")));
    Put(folder, MediaFile(0, 1005, 1, "s0000017.swf"), "S");
    Put(folder, ResourceFile(0, 1005, 10), ItemBytes(WithMedia({}, "ten")));
    CResMediaList list;
    // Numbers 9 and 10 exist in the tree while 11 and 0 do not, and the list's own reference
    // points to media that exists only at quality 3 while the key prefers 1.
    ASSERT_TRUE(LoadBytes(list, MediaList({ListItem{Reference(9), {ListPart{1, 1, {Reference(11)}, Reference(10)}},
                                                    {ListPart{2, 0, {Reference(9)}, Reference(0)}},
                                                    {{1, 40, 0x00100004}}, {}}})));
    const CDisciplineKey key = UncKey(1);
    list.ResolveMediaPaths(&key, folder.WinFolder(), kRoot);
    const CResMediaListItem& item = *list.m_Items.GetAt(0);
    // The list reference resolves to Q3, the quality that exists, not the preferred 1.
    EXPECT_EQ(std::string(item.m_MediaRefs.GetAt(0)->m_strPath.c_str()),
              std::string(kRoot) + "C0001\\r0000040\\Q3\\s0000004.swf");
    // The item's media item takes file 9 whole, including its further text and the path of its
    // media.
    EXPECT_EQ(item.m_MediaItem.m_byReference, 0);
    EXPECT_EQ(std::string(item.m_MediaItem.m_strFurtherText.c_str()), "nine");
    EXPECT_EQ(std::string(item.m_MediaItem.m_Media.m_strPath.c_str()),
              std::string(kRoot) + "C0000\\r0001005\\Q1\\s0000017.swf");
    const CResMediaListPart& first = *item.m_FirstParts.GetAt(0);
    // The first part's own item takes file 10 even though that file's media reference is empty.
    EXPECT_EQ(std::string(first.m_MediaItem.m_strFurtherText.c_str()), "ten");
    EXPECT_EQ(first.m_MediaItems.GetAt(0)->m_byReference, 1);  // no file 11
    EXPECT_EQ(first.m_MediaItems.GetAt(0)->m_dwReference, 11u);
    const CResMediaListPart& second = *item.m_SecondParts.GetAt(0);
    // The same number 9 resolves again inside the second part's element list.
    EXPECT_EQ(std::string(second.m_MediaItems.GetAt(0)->m_strFurtherText.c_str()), "nine");
    EXPECT_EQ(second.m_MediaItem.m_byReference, 1);  // no file 0
}
