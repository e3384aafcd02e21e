/*
 * Tests the storage of CResMedia2000Entry records in a DWORD-keyed list, the language lookup in
 * GetName, and CopyFrom. MakeTwo builds two entries, and kTwoEntries holds their stored bytes
 * written out by hand. The round-trip test stores the list, loads those bytes back through a
 * CMemFile archive, checks the fields and stores them again to get the same bytes. The CopyFrom
 * test compares stored bytes too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CKeyedObArray.h"
#include "CMemFile.h"
#include "CResMedia2000Entry.h"

namespace {

using EntryList = CKeyedObArray<DWORD, CResMedia2000Entry>;

// The text units are copied into a u16string so they can be compared directly.
std::u16string Units(const CxWcpString& s) { return std::u16string(s.m_Text.GetString()); }

// The bytes are read into any CObject through a load-mode archive over a memory file.
void LoadEntries(CObject& object, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

void AddText(CResMedia2000Entry& e, BYTE language, const char16_t* text, WORD codePage)
{
    // Add returns the new string for the language, and this function then sets its code page and
    // text.
    CxWcpString* s = e.m_Name.Add(language);
    s->m_CodePage = codePage;
    s->m_Text = text;
}

// Two entries: key 0x11, group 3, texts for languages 2 ("ab", cp 1252) and
// 7 (omega, cp 1253), a video of type 2000; key 0x22, group 0, no text, a picture.
void MakeTwo(EntryList& list)
{
    CResMedia2000Entry* a = list.AddNew(0x11);
    a->m_byGroup = 3;
    AddText(*a, 2, u"ab", 1252);
    AddText(*a, 7, u"\u03A9", 1253);
    // A CMediaRef takes kind, type and id; it is stored as 1 byte, 2 bytes and 4 bytes, all
    // little-endian, so 2000 is D0 07 and 0x00100005 is 05 00 10 00.
    a->m_Media = CMediaRef(3, 2000, 0x00100005);
    CResMedia2000Entry* b = list.AddNew(0x22);
    b->m_Media = CMediaRef(2, 1005, 0x00200001);
}

// 0xE4 0x04 is code page 1252 and 0xE5 0x04 is 1253; a unit count DWORD is followed by UTF-16LE
// units (A9 03 is U+03A9). An empty name is only a count and a flag, with no key array.
const Bytes kTwoEntries = {
    0x02, 0, 0, 0,                                    // record count
    0x00,                                             // sorted flag
    0x04, 0, 0, 0, 0x02, 0, 0, 0, 0x14, 0, 0, 0,      // keys: element size, count, grow-by 20
    0x11, 0, 0, 0, 0x22, 0, 0, 0,                     // the keys
    // first entry
    0x03,                                             // group
    0x02, 0, 0, 0, 0x00,                              // name: count, sorted flag
    0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x14, 0, 0, 0,      // language keys
    0x02, 0x07,
    0xE4, 0x04, 0x02, 0, 0, 0, 'a', 0, 'b', 0,        // cp 1252, two units
    0xE5, 0x04, 0x01, 0, 0, 0, 0xA9, 0x03,            // cp 1253, one unit
    0x03, 0xD0, 0x07, 0x05, 0, 0x10, 0,               // video, type 2000, id
    // second entry
    0x00,                                             // group
    0, 0, 0, 0, 0x00,                                 // empty name
    0x02, 0xED, 0x03, 0x01, 0, 0x20, 0,               // picture, type 1005, id
};

}  // namespace

TEST(CResMedia2000Entry, CollectionBytesAndRoundTrip)
{
    EntryList list;
    MakeTwo(list);
    ASSERT_EQ(Store(list), kTwoEntries);

    EntryList back;
    LoadEntries(back, kTwoEntries);
    ASSERT_EQ(back.GetCount(), 2u);
    // The stored sorted flag is 0, so the loaded list is not sorted and keeps the keys in file
    // order.
    EXPECT_FALSE(back.IsSorted());
    EXPECT_EQ(back.GetKeyAt(0), 0x11u);
    EXPECT_EQ(back.GetKeyAt(1), 0x22u);
    const CResMedia2000Entry& a = *back.GetAt(0);
    EXPECT_EQ(a.m_byGroup, 3);
    ASSERT_EQ(a.m_Name.GetCount(), 2u);
    EXPECT_EQ(a.m_Name.GetKeyAt(1), 7);
    EXPECT_EQ(a.m_Name.GetAt(1)->m_CodePage, 1253);
    EXPECT_EQ(Units(*a.m_Name.GetAt(1)), u"\u03A9");
    EXPECT_EQ(a.m_Media.m_byKind, 3);
    EXPECT_EQ(a.m_Media.m_wType, 2000);
    EXPECT_EQ(a.m_Media.m_dwMediaId, 0x00100005u);
    EXPECT_EQ(back.GetAt(1)->m_Name.GetCount(), 0u);
    EXPECT_EQ(back.GetAt(1)->m_Media.m_wType, 1005);
    // Storing the loaded list again must give the same bytes, so nothing is lost in loading.
    EXPECT_EQ(Store(back), kTwoEntries);
}

TEST(CResMedia2000Entry, GetName)
{
    struct Case {
        const char* name;
        bool withTexts;
        BYTE language;
        WORD codePage;
        std::u16string text;
    };
    // The text of an exact language is returned; otherwise the first text is returned. Language 5
    // is missing here, so the result is "ab" with code page 1250. With no text at all, the result
    // is empty with code page 1252.
    const Case cases[] = {
        {"language of the second text", true, 7, 1253, u"\u03A9"},
        {"language of the first text", true, 2, 1250, u"ab"},
        {"missing language: the first text", true, 5, 1250, u"ab"},
        {"no text: empty, code page 1252", false, 2, 1252, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResMedia2000Entry e;
        if (c.withTexts) {
            AddText(e, 2, u"ab", 1250);
            AddText(e, 7, u"\u03A9", 1253);
        }
        const CxWcpString name = e.GetName(c.language);
        EXPECT_EQ(name.m_CodePage, c.codePage);
        EXPECT_EQ(Units(name), c.text);
    }
}

TEST(CResMedia2000Entry, CopyFrom)
{
    struct Case {
        const char* name;
        bool sourceTexts;
        BYTE nameFlag;  // the copy's sorted flag: emptying sets it, adding clears it
    };
    const Case cases[] = {{"source with texts", true, 0}, {"source without text", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResMedia2000Entry source;
        source.m_byGroup = 9;
        if (c.sourceTexts) {
            AddText(source, 7, u"seven", 1253);
            AddText(source, 2, u"two", 1250);
        }
        source.m_Media = CMediaRef(1, 40, 0x00300004);
        source.m_Media.m_strPath = "C:\\from\\source";

        CResMedia2000Entry copy;
        AddText(copy, 4, u"old", 1252);
        copy.m_Media.m_strPath = "kept";
        // The old text for language 4 is replaced, while m_strPath keeps "kept", which the
        // source's path does not match.
        copy.CopyFrom(source);
        // Group, keys, code pages, texts, kind, type and id.
        Bytes want = Store(source);
        // Byte 0 is the group and bytes 1 to 4 are the name count, so byte 5 is the name's sorted
        // flag.
        want[5] = c.nameFlag;
        EXPECT_EQ(Store(copy), want);
        EXPECT_EQ(copy.m_Media.m_strPath, CString("kept"));
        if (c.sourceTexts) {
            // The copy holds its own text objects, not the source's pointers.
            EXPECT_NE(copy.m_Name.GetAt(0), source.m_Name.GetAt(0));
            EXPECT_EQ(copy.GetName(2).m_CodePage, 1250);
        }
        // Copying from itself must leave the stored bytes unchanged.
        copy.CopyFrom(copy);
        EXPECT_EQ(Store(copy), want);
    }
}
