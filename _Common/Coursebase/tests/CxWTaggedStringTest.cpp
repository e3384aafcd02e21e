/*
 * Unit tests for the tagged string: its archive form for a new string and after a round trip,
 * damaged archives that must end in an end-of-file archive exception, and the Split, GetParts,
 * TagRuns and += operations. Strings are built directly through their public fields, then compared
 * as text through Parts and Tags, and through Store and Load, which run Serialize over a memory
 * file. Wt and Nt both use code page 1252, which the expected strings assume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CException.h"
#include "CMemFile.h"
#include "CxWTaggedString.h"

namespace {

CxWString Wt(const char* text) { return CxWString(text, 1252); }
std::string Nt(const CxWString& s) { return s.ToMultiByte(1252).c_str(); }

CxWTaggedString Text(const char* text)
{
    CxWTaggedString s;
    s.m_Text = Wt(text);
    return s;
}

// Start and end are inclusive character indexes: [2,3] covers "cd" of "abcdef".
void AddPart(CxWTaggedString& s, WORD id, DWORD start, DWORD end, LONGLONG value = 0)
{
    CxWTaggedPart p;
    p.m_Tag = CxWTag(id, value);
    p.m_dwStart = start;
    p.m_dwEnd = end;
    s.m_Parts.Add(p);
}

// "[start,end]id=value" for each part.
std::string Parts(const CxWTaggedString& s)
{
    std::string out;
    for (DWORD i = 0; i < s.m_Parts.GetSize(); ++i) {
        const CxWTaggedPart& p = s.m_Parts.GetData()[i];
        out += "[" + std::to_string(p.m_dwStart) + "," + std::to_string(p.m_dwEnd) + "]" + std::to_string(p.m_Tag.m_wId) +
               "=" + std::to_string(p.m_Tag.m_llValue) + " ";
    }
    return out;
}

std::string Tags(const CxWTaggedString& s)
{
    std::string out;
    for (DWORD i = 0; i < s.m_Tags.GetSize(); ++i)
        out += std::to_string(s.m_Tags.GetData()[i].m_wId) + "=" + std::to_string(s.m_Tags.GetData()[i].m_llValue) + " ";
    return out;
}

std::vector<BYTE> Store(CxWTaggedString& s)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    s.Serialize(ar);
    // Close flushes the archive's buffer into the file; without it GetData could miss the last
    // bytes.
    ar.Close();
    return file.GetData();
}

void Load(CxWTaggedString& s, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    s.Serialize(ar);
}

}  // namespace

TEST(CxWTaggedString, NewStringBytesAndRoundTrip)
{
    CxWTaggedString s;
    const std::vector<BYTE> want = {0xE4, 0x04, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0,    0,    0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Store(s), want);
    CxWTaggedString back = Text("x");
    AddPart(back, 1, 0, 0);
    back.m_Tags.Add(CxWTag(3, 4));
    back.m_CodePage = 1250;
    // Load replaces every field rather than merging: the text, part, tag and code page 1250 set
    // above are all gone afterwards.
    Load(back, want);
    EXPECT_EQ(back.m_CodePage, 1252);
    EXPECT_TRUE(back.m_Text.IsEmpty());
    EXPECT_EQ(back.m_Parts.GetSize(), 0u);
    EXPECT_EQ(back.m_Tags.GetSize(), 0u);
}

TEST(CxWTaggedString, ReservedBytesSurviveAndTagViews)
{
    CxWTaggedString s = Text("ab");
    AddPart(s, 7, 0, 1, -2);
    s.m_Tags.Add(CxWTag(9, 0x0000000500000006LL));
    std::vector<BYTE> bytes = Store(s);
    ASSERT_EQ(bytes.size(), 2u + 4 + 4 + 12 + 24 + 12 + 16);
    // Bytes 2 to 7 after partAt and after tagAt are overwritten with values Serialize never wrote;
    // a load-store round trip and the copy constructor must both give them back unchanged.
    const size_t partAt = 2 + 4 + 4 + 12, tagAt = partAt + 24 + 12;
    for (int i = 2; i < 8; ++i) {
        bytes[partAt + i] = BYTE(0xA0 + i);
        bytes[tagAt + i] = BYTE(0xB0 + i);
    }
    CxWTaggedString back;
    Load(back, bytes);
    EXPECT_EQ(Store(back), bytes);
    CxWTaggedString copy(back);
    EXPECT_EQ(Store(copy), bytes);  // a copy keeps them too
    // GetFirstValue answers the low 32 bits of the value and GetSecondValue the high 32 bits:
    // 0x0000000500000006 gives 6 and 5.
    const CxWTag& tag = back.m_Tags.GetData()[0];
    EXPECT_EQ(tag.GetKind(), 9);
    EXPECT_EQ(tag.GetFirstValue(), 6u);
    EXPECT_EQ(tag.GetSecondValue(), 5u);
    EXPECT_EQ(back.m_Parts.GetData()[0].m_Tag.m_llValue, -2);
}

TEST(CxWTaggedString, DamagedArchives)
{
    struct Case { const char* name; std::vector<BYTE> bytes; };
    const Case cases[] = {
        {"text count past the end", {0xE4, 0x04, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 0}},
        {"parts count past the end", {0xE4, 0x04, 0, 0, 0, 0, 0x18, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 1, 2, 3}},
        {"tags count past the end",
         {0xE4, 0x04, 0, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"cut in the parts header", {0xE4, 0x04, 0, 0, 0, 0, 0x18, 0}},
    };
    // Only CArchiveException is caught, so another exception type escapes and fails the test; a
    // normal return is reported by ADD_FAILURE.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxWTaggedString s;
        try {
            Load(s, c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(CxWTaggedString, Split)
{
    struct P { WORD id; DWORD start, end; LONGLONG value; };
    struct Case {
        const char* name;
        const char* text;
        std::vector<P> parts;
        bool ok;
        std::string pieces;  // "text:kind{parts}{tags}|"
    };
    // Split over id 1 orders the id-1 parts by start, equal starts keeping array order. Each
    // part's range becomes a kind-1 piece holding the part's tag, and the text between becomes
    // kind 0. In the first case "cd" carries 1=8, and "ef" keeps the id-2 part [4,5] rebased to
    // [0,1], while the id-2 part [1,2], which crosses a cut, is dropped.
    const Case cases[] = {
        {"part in the middle", "abcdef", {{1, 2, 3, 8}, {2, 4, 5, 0}, {2, 1, 2, 0}}, true,
         "ab:0{}{}|cd:1{}{1=8 }|ef:0{[0,1]2=0 }{}|"},
        {"part at 0, ending at the last character", "abcdef", {{1, 0, 1, 0}, {1, 4, 5, 0}}, true,
         "ab:1{}{1=0 }|cd:0{}{}|ef:1{}{1=0 }|"},
        {"adjacent parts", "abcdef", {{1, 0, 1, 0}, {1, 2, 3, 0}}, true, "ab:1{}{1=0 }|cd:1{}{1=0 }|ef:0{}{}|"},
        {"overlapping parts", "abcdef", {{1, 0, 3, 0}, {1, 2, 5, 0}}, true, "abcd:1{}{1=0 }|ef:1{}{1=0 }|"},
        {"array order kept for equal starts", "abcdef", {{1, 2, 2, 5}, {1, 2, 4, 6}}, true,
         "ab:0{}{}|c:1{}{1=5 }|de:1{}{1=6 }|f:0{}{}|"},
        {"part unordered in the array", "abcdef", {{1, 4, 4, 2}, {1, 1, 1, 1}}, true,
         "a:0{}{}|b:1{}{1=1 }|cd:0{}{}|e:1{}{1=2 }|f:0{}{}|"},
        {"part beyond the text: no empty piece after it", "abc", {{1, 1, 9, 0}}, true, "a:0{}{}|bc:1{}{1=0 }|"},
        {"part that ends before pos gives one character", "abcdef", {{1, 0, 3, 0}, {1, 1, 1, 0}}, true,
         "abcd:1{}{1=0 }|e:1{}{1=0 }|f:0{}{}|"},
        {"unknown id", "abcdef", {{2, 0, 1, 0}}, false, ""},
    };
    // A part starting inside the previous one is clipped to start after it, one ending before that
    // point gives the single character there, and ends past the text stop at its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxWTaggedString s = Text(c.text);
        s.m_CodePage = 1250;
        for (const P& p : c.parts) AddPart(s, p.id, p.start, p.end, p.value);
        CxWTaggedStringArray pieces;
        // The output arrays start non-empty; the expectations show Split clears them, also when it
        // fails for an unknown id.
        pieces.Add(new CxWTaggedString(Text("old")));
        CxByteArray kinds;
        kinds.Add(9);
        EXPECT_EQ(s.Split(1, pieces, kinds), c.ok);
        ASSERT_EQ(pieces.GetSize(), kinds.GetSize());
        std::string got;
        for (DWORD i = 0; i < pieces.GetSize(); ++i) {
            const CxWTaggedString& piece = *pieces.GetAt(i);
            EXPECT_EQ(piece.m_CodePage, 1250);
            got += Nt(piece.m_Text) + ":" + std::to_string(kinds.GetAt(i)) + "{" + Parts(piece) + "}{" + Tags(piece) + "}|";
        }
        EXPECT_EQ(got, c.pieces);
    }
}

TEST(CxWTaggedString, GetParts)
{
    CxWTaggedString s = Text("abcdef");
    AddPart(s, 1, 4, 9, 40);
    AddPart(s, 2, 0, 0, 1);
    AddPart(s, 1, 1, 2, 10);
    AddPart(s, 1, 7, 8, 70);
    CxWcpStringArray pieces;
    CxArray<LONGLONG> values;
    // GetParts keeps array order: [4,9] comes first as "ef", clipped to the text's end, and [7,8],
    // past the text, gives an empty piece whose value 70 is still listed.
    ASSERT_TRUE(s.GetParts(1, pieces, &values));
    ASSERT_EQ(pieces.GetSize(), 3u);
    EXPECT_EQ(Nt(pieces.GetAt(0).m_Text), "ef");
    EXPECT_EQ(Nt(pieces.GetAt(1).m_Text), "bc");
    EXPECT_EQ(Nt(pieces.GetAt(2).m_Text), "");
    ASSERT_EQ(values.GetSize(), 3u);
    EXPECT_EQ(values.GetAt(0), 40);
    EXPECT_EQ(values.GetAt(2), 70);
    // An unknown id answers false and leaves both arrays empty; a null values pointer is accepted.
    EXPECT_FALSE(s.GetParts(5, pieces, &values));
    EXPECT_EQ(pieces.GetSize(), 0u);
    EXPECT_EQ(values.GetSize(), 0u);
    EXPECT_TRUE(s.GetParts(2, pieces, nullptr));
}

TEST(CxWTaggedString, TagRuns)
{
    struct Case { const char* text; const char* set; unsigned runs; std::string parts; };
    // TagRuns splits the text into maximal runs, value 1 for characters in the set and 0 for the
    // rest, and answers their count: "ab cd" gives [0,1]=0, [2,2]=1, [3,4]=0.
    const Case cases[] = {
        {"ab cd", " ", 3, "[0,1]4=0 [2,2]4=1 [3,4]4=0 "},
        {" ab", " ", 2, "[0,0]4=1 [1,2]4=0 "},
        {"abcde", "", 1, "[0,4]4=0 "},
        {"", " ", 0, ""},
        {"a", "xa", 1, "[0,0]4=1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CxWTaggedString s = Text(c.text);
        EXPECT_EQ(s.TagRuns(4, Wt(c.set)), c.runs);
        EXPECT_EQ(Parts(s), c.parts);
    }
}

TEST(CxWTaggedString, Append)
{
    CxWTaggedString a = Text("ab");
    AddPart(a, 1, 0, 1);
    a.m_Tags.Add(CxWTag(5, 5));
    CxWTaggedString b = Text("cd");
    AddPart(b, 2, 0, 0);
    b.m_Tags.Add(CxWTag(6, 6));
    b.m_CodePage = 1250;
    // += appends b's text and shifts its parts by a's length, so [0,0] becomes [2,2]; a keeps its
    // code page, and the tags of both sides are dropped.
    a += b;
    EXPECT_EQ(Nt(a.m_Text), "abcd");
    EXPECT_EQ(a.m_CodePage, 1252);
    EXPECT_EQ(Parts(a), "[0,1]1=0 [2,2]2=0 ");
    EXPECT_EQ(Tags(a), "");
    // Appending a string to itself doubles text and parts, the copies shifted by 4.
    a += a;
    EXPECT_EQ(Nt(a.m_Text), "abcdabcd");
    EXPECT_EQ(Parts(a), "[0,1]1=0 [2,2]2=0 [4,5]1=0 [6,6]2=0 ");
    CxWcpString plain("xy", 1252);
    EXPECT_EQ(Nt(plain.GetWString()), "xy");
}
