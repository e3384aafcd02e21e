/*
 * Tests the edit box's copy, cut and paste through the system clipboard, and the CClipboardData
 * wrapper under them. A copy writes a private format holding tagged UTF-16, CF_UNICODETEXT,
 * CF_TEXT, "DwHt" with HTML-escaped text, and "HTML Format". A paste takes the private format
 * first, then Unicode, then 8-bit text. The helpers read a format back as raw bytes, or replace
 * the whole clipboard, so each case states exactly what is offered and what ends up there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClipboardData.h"
#include "Clipboard.h"
#include "CxUnicodeEdit.h"
#include "UnicodeEditTestSupport.h"

using namespace unicodeedittest;

namespace {

using Bytes = std::vector<BYTE>;

// The bytes of s only, with no terminator unless s counts one. For example, std::string("kept", 5)
// includes its zero.
Bytes B(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes ClipboardBytes(UINT format)
{
    Bytes data;
    // Two 0xEE bytes mark an absent format, so that "missing" differs from empty data.
    if (!GetClipboardData(format, data)) return {0xEE, 0xEE};  // stands for "none"
    return data;
}

// RegisterClipboardFormat returns the same id for the same name, so this reads what the box wrote
// under that name.
Bytes ClipboardBytes(const char* name)
{
    return ClipboardBytes(RegisterClipboardFormat(name));
}

// Replaces the clipboard's content.
void PutOnClipboard(const std::vector<std::pair<UINT, Bytes>>& content)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& entry : content)
        ASSERT_TRUE(SetClipboardData(entry.first, entry.second.data(), DWORD(entry.second.size())));
    ASSERT_TRUE(CloseClipboard());
}

// Little-endian UTF-16, low byte first; zero appends a two-byte terminator. For example, u"a"
// gives {0x61, 0, 0, 0}.
Bytes Utf16(const std::u16string& s, bool zero = true)
{
    Bytes b;
    for (char16_t c : s) {
        b.push_back(BYTE(c & 0xFF));
        b.push_back(BYTE(c >> 8));
    }
    if (zero) b.insert(b.end(), {0, 0});
    return b;
}

}  // namespace

TEST(EditClipboard, CopyWritesFiveFormats)
{
    UserLanguage english("en_US.UTF-8");
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"a\\<b"));
    EXPECT_EQ(Narrow(box->GetText()), "a<b");
    box->Select(0, -1);
    // The result is the length of the tagged text copied: "a\<b" is 4 characters. The private
    // format stores that text, keeping the escaping backslash 0x5C, while the Unicode and 8-bit
    // formats hold the plain "a<b".
    EXPECT_EQ(box->CopyToClipboard(), 4);
    EXPECT_EQ(ClipboardBytes("xUnicodeEdit Format"), (Bytes{0x61, 0, 0x5C, 0, 0x3C, 0, 0x62, 0, 0, 0}));
    EXPECT_EQ(ClipboardBytes(CF_UNICODETEXT), (Bytes{0x61, 0, 0x3C, 0, 0x62, 0, 0, 0}));
    EXPECT_EQ(ClipboardBytes(CF_TEXT), B(std::string("a<b", 4)));
    // "DwHt" holds the HTML-escaped text, and "HTML Format" wraps that same escaped text with
    // FormatHtml, plus a zero.
    EXPECT_EQ(ClipboardBytes("DwHt"), B(std::string("a&lt;b", 7)));
    const Bytes html = ClipboardBytes("HTML Format");
    const std::string text(html.begin(), html.end());
    EXPECT_EQ(text, std::string(CClipboardData::FormatHtml("a&lt;b")) + std::string(1, '\0'));
}

// The header's six-digit offsets must match positions in the produced text. The 10-character
// fragment starts at 242, so EndFragment is 252, and the wrapper adds 280 characters around it.
TEST(EditClipboard, HtmlFormatOffsets)
{
    const std::string fragment = "0123456789";
    const std::string text(CClipboardData::FormatHtml(fragment.c_str()));
    EXPECT_NE(text.find("EndHTML:000291\r\n"), std::string::npos);
    EXPECT_NE(text.find("EndFragment:000252\r\n"), std::string::npos);
    EXPECT_EQ(text.find("<html>"), 89u);
    EXPECT_EQ(text.find(fragment), 242u);
    EXPECT_EQ(text.size(), 10u + 280u);
    EXPECT_EQ(text.substr(text.size() - 9), "</html>\r\n");
}

TEST(EditClipboard, EmptySelection)
{
    // The 5-byte string includes its zero. An empty selection copies nothing, returns 0, and must
    // leave the earlier clipboard content untouched; -1 means a format is absent.
    PutOnClipboard({{CF_TEXT, B(std::string("kept", 5))}});
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"abc"));
    box->Select(1, 1);
    EXPECT_EQ(box->CopyToClipboard(), 0);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), B(std::string("kept", 5)));
    EXPECT_EQ(GetClipboardDataSize(CF_UNICODETEXT), -1);

    // A run in another style copies its tag alone.
    auto bold = MakeBox(kEditStyle, 200, 100);
    bold->SetTaggedText(W(u"<B700>abc"));
    bold->Select(1, 1);
    EXPECT_EQ(bold->CopyToClipboard(), 6);
    EXPECT_EQ(ClipboardBytes("xUnicodeEdit Format"), Utf16(u"<B700>"));
    EXPECT_EQ(ClipboardBytes(CF_UNICODETEXT), Utf16(u""));
    EXPECT_EQ(ClipboardBytes(CF_TEXT), Bytes{0});
}

TEST(EditClipboard, Paste)
{
    UserLanguage english("en_US.UTF-8");
    // The same name gives the same id the box writes and reads, so the cases can offer the private
    // format directly.
    const UINT privateFormat = RegisterClipboardFormat("xUnicodeEdit Format");
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::pair<UINT, Bytes>> content;
        int result;
        std::u16string tagged;  // the box's after pasting into "xy" between x and y
    };
    // The result is the byte size of the format taken. Utf16(u"<B700>p") is 7 units plus a
    // terminator, 16 bytes; the "a\r\nb\tc" case is 6 units plus one, 14 bytes. A read-only box
    // still reports 4 but inserts nothing. An odd trailing byte or a lone byte is not a whole
    // UTF-16 unit and is dropped. Private text stops at the first zero unit, and the <B0> after
    // the pasted p restores the box's own attributes for y.
    const std::vector<Case> cases = {
        {"private first",
         kEditStyle,
         {{CF_TEXT, B(std::string("t", 2))}, {CF_UNICODETEXT, Utf16(u"u")}, {privateFormat, Utf16(u"<B700>p")}},
         16,
         u"x<B700>p<B0>y"},
        {"then unicode", kEditStyle, {{CF_TEXT, B(std::string("t", 2))}, {CF_UNICODETEXT, Utf16(u"u")}}, 4, u"xuy"},
        {"then 8-bit", kEditStyle, {{CF_TEXT, B(std::string("\xE9t", 3))}}, 3, u"x\u00E9ty"},
        {"nothing", kEditStyle, {{5, Bytes{1, 2}}}, 0, u"xy"},
        {"line ends and tabs", kEditStyle, {{CF_UNICODETEXT, Utf16(u"a\r\nb\tc")}}, 14, u"xa\nb      cy"},
        {"read-only", kTextBoxStyle, {{CF_UNICODETEXT, Utf16(u"u")}}, 4, u"xy"},
        {"private unterminated and odd", kEditStyle, {{privateFormat, Bytes{'a', 0, 'b', 0, 'c'}}}, 5, u"xaby"},
        {"private stops at zero", kEditStyle, {{privateFormat, Bytes{'a', 0, 0, 0, 'b', 0}}}, 6, u"xay"},
        {"unicode one byte", kEditStyle, {{CF_UNICODETEXT, Bytes{'a'}}}, 1, u"xy"},
        {"8-bit unterminated", kEditStyle, {{CF_TEXT, B("ab")}}, 2, u"xaby"},
    };
    // Each case offers fresh clipboard content and pastes into a new box holding "xy", with the
    // caret between x and y.
    for (const Case& c : cases) {
        PutOnClipboard(c.content);
        auto box = MakeBox(c.style, 200, 100);
        box->SetTaggedText(W(u"xy"));
        box->Select(1, 1);
        EXPECT_EQ(box->PasteFromClipboard(), c.result) << c.name;
        EXPECT_EQ(Narrow(Tagged(*box)), Narrow(c.tagged)) << c.name;
    }
}

TEST(EditClipboard, CopyBetweenBoxesKeepsAttributes)
{
    // The text mixes colours, weights, heights, italic and underline, and code page tags, so a
    // private-format round trip can be checked tag for tag.
    const std::u16string styled = u"<TCo0,0,255B700>a<BCo0,255,0H-30>b<Cp1251I1U1>\u0410<Cp1252H-16B0I0U0>c";
    auto from = MakeBox(kTextBoxStyle, 200, 100);
    from->SetTaggedText(W(styled));
    ASSERT_EQ(Narrow(Tagged(*from)), Narrow(styled));
    from->Select(0, -1);
    EXPECT_GT(from->CopyToClipboard(), 0);
    // Cut in a read-only box returns 0 and keeps all 4 characters, although the copy before it
    // succeeded.
    EXPECT_EQ(from->Cut(), 0);  // read-only: copied, not deleted
    EXPECT_EQ(from->GetText().size(), 4u);

    auto to = MakeBox(kEditStyle, 200, 100);
    // The private format is preferred, so pasting into an empty box gives back exactly the
    // source's tagged text.
    EXPECT_GT(to->PasteFromClipboard(), 0);
    EXPECT_EQ(Narrow(Tagged(*to)), Narrow(styled));

    // The same text offered only as Unicode takes the typing attributes.
    PutOnClipboard({{CF_UNICODETEXT, Utf16(u"ab\u0410c")}});
    auto plain = MakeBox(kEditStyle, 200, 100);
    plain->PasteFromClipboard();
    EXPECT_EQ(Narrow(Tagged(*plain)), Narrow(u"ab\u0410c"));

    // Cut in an editable box deletes the selection.
    to->Select(1, 3);
    EXPECT_EQ(to->Cut(), 1);
    EXPECT_EQ(Narrow(to->GetText()), "ac");
}

TEST(EditClipboard, ClipboardData)
{
    // Entries are queued by Add and AddRegistered and counted. Write puts them all on the
    // clipboard and clears the queue, so the count drops from 2 to 0. An empty format name is
    // refused.
    CClipboardData clip(nullptr);
    const char text[] = "abc";
    EXPECT_TRUE(clip.AddRegistered("Some Format", text, 4));
    EXPECT_FALSE(clip.AddRegistered("", text, 4));
    clip.Add(CF_TEXT, text, 2);
    EXPECT_EQ(clip.GetCount(), 2);
    EXPECT_TRUE(clip.Write());
    EXPECT_EQ(clip.GetCount(), 0);
    // Registered names match without regard to case, so "some format" finds the entry written as
    // "Some Format".
    EXPECT_EQ(clip.GetSize("some format"), 4);
    EXPECT_EQ(clip.GetSize(CF_TEXT), 2);
    EXPECT_EQ(clip.GetSize(CF_UNICODETEXT), -1);
    // length goes in as the buffer's size and comes back as the bytes copied. A limit of 2 reads
    // only "ab" of the stored "abc\0", and the zeroed buffer ends the string there. A missing
    // format returns false with length 0.
    char buffer[8] = {};
    DWORD length = 2;
    EXPECT_TRUE(clip.Read("Some Format", buffer, &length));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(buffer), "ab");
    length = 8;
    EXPECT_TRUE(clip.Read(CF_TEXT, buffer, &length));
    EXPECT_EQ(length, 2u);
    length = 8;
    EXPECT_FALSE(clip.Read(CF_UNICODETEXT, buffer, &length));
    EXPECT_EQ(length, 0u);

    // Another owner holding it open makes a write fail.
    ASSERT_TRUE(OpenClipboard(&length));
    CClipboardData other(nullptr);
    other.Add(CF_TEXT, text, 4);
    EXPECT_FALSE(other.Write());
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(clip.GetSize(CF_TEXT), 2);
}
