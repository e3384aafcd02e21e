/*
 * Tests how CxUnicodeEdit turns key presses, typed bytes, mouse actions and input-method text into
 * edits and selections. Each case makes a fresh box with MakeBox, sets tagged text, drives the
 * handlers, then checks the plain text, the caret, and the selection's anchor and end. Other tests
 * cover Select's range checks, tagged text in and out, typing attributes and code pages under a
 * given user language, and the word-boundary helpers behind Ctrl+arrow movement.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CTagVocabulary.h"
#include "CodePage.h"
#include "CxUnicodeEdit.h"
#include "UnicodeEditTestSupport.h"

using namespace unicodeedittest;

namespace {

// Each byte goes through OnChar as if typed. The BYTE cast keeps bytes above 0x7F from becoming
// negative values.
void Type(CxUnicodeEdit& box, const std::string& bytes)
{
    for (char c : bytes) box.OnChar(BYTE(c));
}

void Key(CxUnicodeEdit& box, UINT key, int times = 1)
{
    for (int i = 0; i < times; ++i) box.OnKeyDown(key);
}

}  // namespace

TEST(EditEditing, Cases)
{
    struct Case {
        const char* name;
        DWORD style;
        std::u16string start;  // tagged text set first
        std::function<void(CxUnicodeEdit&)> act;
        std::u16string text;
        LONG caret, anchor, end;
    };
    // Every case starts with the caret at 0 after SetTaggedText. Tab, OnChar(9), inserts six
    // spaces, leaving the caret at 6. A double click at x 30 in "ab cde f" falls in 'c', 8 pixels
    // a character, and selects the word "cde", indices 3 to 6.
    const std::vector<Case> cases = {
        {"read-only box ignores typing", kTextBoxStyle, u"ab",
         [](CxUnicodeEdit& b) {
             b.OnSetFocus();
             Type(b, "xy");
             Key(b, CxUnicodeEdit::VK_BACK);
             Key(b, CxUnicodeEdit::VK_DELETE);
             // 13 is Enter, and it is ignored here along with typing, Backspace and Delete.
             b.OnChar(13);
         },
         u"ab", 0, 0, 0},
        {"typing inserts at the caret", kEditStyle, u"ac",
         [](CxUnicodeEdit& b) {
             Key(b, CxUnicodeEdit::VK_RIGHT);
             Type(b, "b");
         },
         u"abc", 2, 2, 2},
        {"overwrite replaces", kEditStyle, u"abc",
         [](CxUnicodeEdit& b) {
             // Insert switches to overwrite, so "xy" replaces "ab" in "abc".
             Key(b, CxUnicodeEdit::VK_INSERT);
             Type(b, "xy");
         },
         u"xyc", 2, 2, 2},
        {"overwrite at the end appends", kEditStyle, u"ab",
         [](CxUnicodeEdit& b) {
             // Past the last character there is nothing left to replace, so overwrite appends.
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             Key(b, CxUnicodeEdit::VK_INSERT);
             Type(b, "x");
         },
         u"abx", 3, 3, 3},
        {"enter is one line feed", kEditStyle, u"",
         [](CxUnicodeEdit& b) {
             Type(b, "a");
             // Enter inserts a single '\n', not "\r\n", so "a\nb" is 3 characters with the caret
             // at 3.
             b.OnChar(13);
             Type(b, "b");
         },
         u"a\nb", 3, 3, 3},
        {"enter in a single-line box does nothing", kSingleLineStyle, u"",
         [](CxUnicodeEdit& b) {
             Type(b, "a");
             b.OnChar(13);
         },
         u"a", 1, 1, 1},
        {"tab is six spaces", kEditStyle, u"",
         [](CxUnicodeEdit& b) { b.OnChar(9); }, u"      ", 6, 6, 6},
        {"other control codes do nothing", kEditStyle, u"a",
         [](CxUnicodeEdit& b) {
             // 1 and 27 (Escape) are control codes that neither insert anything nor move the
             // caret.
             b.OnChar(1);
             b.OnChar(27);
         },
         u"a", 0, 0, 0},
        {"shift right three times from 2", kEditStyle, u"abcdefg",
         [](CxUnicodeEdit& b) {
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             // Shift stays down until OnKeyUp, so each Right extends the selection: the anchor
             // stays at 2 while the caret and end move to 5.
             Key(b, CxUnicodeEdit::VK_SHIFT);
             Key(b, CxUnicodeEdit::VK_RIGHT, 3);
             b.OnKeyUp(CxUnicodeEdit::VK_SHIFT);
         },
         u"abcdefg", 5, 2, 5},
        {"backspace at 0", kEditStyle, u"ab",
         [](CxUnicodeEdit& b) { Key(b, CxUnicodeEdit::VK_BACK); }, u"ab", 0, 0, 0},
        {"backspace deletes before the caret", kEditStyle, u"abc",
         [](CxUnicodeEdit& b) {
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             Key(b, CxUnicodeEdit::VK_BACK);
         },
         u"ac", 1, 1, 1},
        {"delete at the end", kEditStyle, u"ab",
         [](CxUnicodeEdit& b) {
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             Key(b, CxUnicodeEdit::VK_DELETE);
         },
         u"ab", 2, 2, 2},
        {"delete removes the selection", kEditStyle, u"abcd",
         [](CxUnicodeEdit& b) {
             b.Select(1, 3);
             Key(b, CxUnicodeEdit::VK_DELETE);
         },
         u"ad", 1, 1, 1},
        {"ctrl right and left by words", kEditStyle, u"ab cd  ef",
         [](CxUnicodeEdit& b) {
             // With Ctrl down, Right jumps to word starts 3 and then 7 in "ab cd  ef", and Left
             // goes back to 3.
             Key(b, CxUnicodeEdit::VK_CONTROL);
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             Key(b, CxUnicodeEdit::VK_LEFT);
             b.OnKeyUp(CxUnicodeEdit::VK_CONTROL);
         },
         u"ab cd  ef", 3, 3, 3},
        {"home and end of a line", kEditStyle, u"ab\ncd\nef",
         [](CxUnicodeEdit& b) {
             // Down moves from 0 to 3, the start of "cd", and End stops at 5, before that line's
             // '\n'.
             Key(b, CxUnicodeEdit::VK_DOWN);
             Key(b, CxUnicodeEdit::VK_END);
         },
         u"ab\ncd\nef", 5, 5, 5},
        {"up from the second line", kEditStyle, u"abc\nabc",
         [](CxUnicodeEdit& b) {
             // Down gives 4, two Rights give 6 (column 2), and Up keeps column 2 on the first
             // line: index 2.
             Key(b, CxUnicodeEdit::VK_DOWN);
             Key(b, CxUnicodeEdit::VK_RIGHT, 2);
             Key(b, CxUnicodeEdit::VK_UP);
         },
         u"abc\nabc", 2, 2, 2},
        {"double click selects a word", kEditStyle, u"ab cde f",
         [](CxUnicodeEdit& b) { b.OnLButtonDblClk(POINT{30, 5}); }, u"ab cde f", 5, 3, 6},
        {"a drag selects", kEditStyle, u"abcdef",
         [](CxUnicodeEdit& b) {
             // At 8 pixels a character, x 9 falls in index 1 and x 33 gives 4. The move after the
             // button is released must not change the selection.
             b.OnLButtonDown(POINT{9, 5});
             b.OnMouseMove(POINT{33, 5});
             b.OnLButtonUp(POINT{33, 5});
             b.OnMouseMove(POINT{45, 5});
         },
         u"abcdef", 4, 1, 4},
    };
    for (const Case& c : cases) {
        auto box = MakeBox(c.style, 200, 100);
        box->SetTaggedText(W(c.start));
        c.act(*box);
        EXPECT_EQ(Narrow(box->GetText()), Narrow(c.text)) << c.name;
        EXPECT_EQ(box->GetCaretIndex(), c.caret) << c.name;
        EXPECT_EQ(box->GetSelAnchor(), c.anchor) << c.name;
        EXPECT_EQ(box->GetSelEnd(), c.end) << c.name;
    }
}

TEST(EditEditing, SelectRefusals)
{
    struct Case {
        LONG anchor, end;
        int result;
        LONG selAnchor, selEnd;
    };
    // On "abcd", Select returns end minus anchor: 2 for 1..3, -2 for the reversed 3..1, and 4 for
    // -1, which means the end. Any index below 0 or past 4 is refused with 0 and collapses the
    // selection to 0..0. 4..4 is valid and returns 0 as well.
    const std::vector<Case> cases = {
        {1, 3, 2, 1, 3}, {0, -1, 4, 0, 4}, {-1, 3, 0, 0, 0}, {0, 5, 0, 0, 0},
        {5, 1, 0, 0, 0}, {2, -2, 0, 0, 0}, {3, 1, -2, 3, 1}, {4, 4, 0, 4, 4},
    };
    int row = 0;
    for (const Case& c : cases) {
        auto box = MakeBox(kEditStyle, 200, 100);
        box->SetTaggedText(W(u"abcd"));
        EXPECT_EQ(box->Select(c.anchor, c.end), c.result) << "row " << row;
        EXPECT_EQ(box->GetSelAnchor(), c.selAnchor) << "row " << row;
        EXPECT_EQ(box->GetSelEnd(), c.selEnd) << "row " << row;
        ++row;
    }
}

TEST(EditEditing, TaggedTextInAndOut)
{
    struct Case {
        const char* name;
        std::u16string set;
        std::u16string text;
        std::u16string tagged;
        int setResult;
    };
    // setResult is the length of the box's tagged text after normalizing. "x\ty\r\nz" is 6
    // characters in, but tab becomes six spaces and "\r\n" becomes '\n', giving 10. The escapes
    // "\<" and "\\" stand for '<' and '\'.
    const std::vector<Case> cases = {
        {"plain", u"abc", u"abc", u"abc", 3},
        {"tab and carriage return", u"x\ty\r\nz", u"x      y\nz", u"x      y\nz", 10},
        {"bold run", u"a<B700>b<B0>c", u"abc", u"a<B700>b<B0>c", 13},
        {"escapes", u"a\\<b\\\\c", u"a<b\\c", u"a\\<b\\\\c", 7},
        {"colours and heights", u"<TCo0,0,255BCo0,255,0>x<H-30>y", u"xy", u"<TCo0,0,255BCo0,255,0>x<H-30>y", 30},
    };
    for (const Case& c : cases) {
        auto box = MakeBox(kTextBoxStyle, 200, 100);
        EXPECT_EQ(box->SetTaggedText(W(c.set)), c.setResult) << c.name;
        EXPECT_EQ(Narrow(box->GetText()), Narrow(c.text)) << c.name;
        EXPECT_EQ(Narrow(Tagged(*box)), Narrow(c.tagged)) << c.name;
    }
    auto box = MakeBox(kEditStyle, 200, 100);
    CxWString out;
    // An empty box and ranges that start past the end or below 0 give 0 and an empty string. An
    // end beyond the text is clamped, so (1, 99) on "ab" returns "b".
    EXPECT_EQ(box->GetTaggedText(out, 0, 5), 0);
    box->SetTaggedText(W(u"ab"));
    EXPECT_EQ(box->GetTaggedText(out, 2, 1), 0);
    EXPECT_EQ(U(out), u"");
    EXPECT_EQ(box->GetTaggedText(out, -1, 1), 0);
    EXPECT_EQ(box->GetTaggedText(out, 1, 99), 1);
    EXPECT_EQ(U(out), u"b");
}

TEST(EditEditing, TypingAttributes)
{
    UserLanguage russian("ru_RU.UTF-8");
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"a<B700>b<B0>c"));
    // Focus takes the code page from the user language: 1251 under Russian.
    box->OnSetFocus();
    EXPECT_EQ(box->GetCodePage(), 1251);

    // Inserting tagged text keeps the typing attributes.
    const LOGFONT before = box->GetTypingFont();
    // Inserted tagged text carries its own attributes, so the typing font, the colour and the code
    // page stay as they were.
    box->InsertTaggedText(W(u"<B700TCo0,0,255>bold<B0>"), false);
    EXPECT_TRUE(SameLogFont(box->GetTypingFont(), before));
    EXPECT_EQ(box->GetTypingTextColor(), 0u);
    EXPECT_EQ(box->GetCodePage(), 1251);

    // After a bold character the next typed one is bold, in the keyboard's code page.
    box->SetTaggedText(W(u"a<B700>b<B0>c"));
    box->OnSetFocus();
    // With the caret at 2, after the bold 'b', the typing font takes weight 700 from the character
    // before it.
    Key(*box, CxUnicodeEdit::VK_RIGHT, 2);
    EXPECT_EQ(box->GetTypingFont().lfWeight, 700);
    EXPECT_EQ(box->GetCodePage(), 1251);
    // Decoded in code page 1251, byte 0xC0 gives U+0410. The tagged output marks that character
    // Cp1251 and switches back to Cp1252 for 'c'.
    box->OnChar(0xC0);
    EXPECT_EQ(Narrow(box->GetText()), Narrow(u"ab\u0410c"));
    EXPECT_EQ(Narrow(Tagged(*box)), Narrow(u"a<B700>b<Cp1251>\u0410<Cp1252B0>c"));
}

TEST(EditInput, TypedBytesAndImeCodes)
{
    struct Case {
        const char* name;
        const char* lang;
        int charSet;  // an input-language change first, -1 for none
        std::vector<UINT> chars;
        std::vector<WORD> ime;
        std::u16string text;
    };
    // A charSet of 128 is the Shift-JIS character set. 0x82A0 decodes there as U+3042. 0x81 alone
    // cannot be decoded, so it is kept as U+0081. An IME code of zero inserts nothing.
    const std::vector<Case> cases = {
        {"russian keyboard", "ru_RU.UTF-8", -1, {0xC0}, {}, u"\u0410"},
        {"english keyboard", "en_US.UTF-8", -1, {0xE9}, {}, u"\u00E9"},
        {"japanese input language", "en_US.UTF-8", 128, {}, {0x82A0}, u"\u3042"},
        {"ime single byte", "en_US.UTF-8", -1, {}, {0x0041}, u"A"},
        {"undecodable byte keeps its value", "en_US.UTF-8", 128, {0x81}, {}, u"\u0081"},
        {"ime zero inserts nothing", "en_US.UTF-8", -1, {}, {0x0000}, u""},
    };
    for (const Case& c : cases) {
        UserLanguage language(c.lang);
        auto box = MakeBox(kEditStyle, 200, 100);
        box->OnSetFocus();
        if (c.charSet >= 0) box->OnInputLangChange(BYTE(c.charSet));
        for (UINT ch : c.chars) box->OnChar(ch);
        for (WORD code : c.ime) box->OnImeChar(code);
        EXPECT_EQ(Narrow(box->GetText()), Narrow(c.text)) << c.name;
    }
}

// Input-method text is Unicode: no byte decoding, the overwrite rule and the
// control codes as for typed bytes, a surrogate pair kept whole.
TEST(EditInput, InputMethodText)
{
    struct Case {
        const char* name;
        DWORD style;
        std::u16string start;
        bool overwrite;
        LONG caret;  // where the caret is put first
        std::u16string typed;
        std::u16string text;
        LONG after;
    };
    // Carets count UTF-16 units. U+1F600 takes two units but is one character for overwrite: over
    // "ab" it replaces only 'a', leaving the caret at 2, and one typed 'x' replaces the whole
    // pair. "a\rb\t" becomes "a\nb" plus six spaces, 9 units. The escape-and-zero string needs its
    // explicit length 2 so that the zero is kept.
    const std::vector<Case> cases = {
        {"inserted undecoded", kEditStyle, u"", false, 0, u"h\u00E9llo", u"h\u00E9llo", 5},
        {"cyrillic under an english keyboard", kEditStyle, u"", false, 0, u"\u0410", u"\u0410", 1},
        {"overwrite replaces", kEditStyle, u"abc", true, 0, u"\u00E9x", u"\u00E9xc", 2},
        {"overwrite at the end appends", kEditStyle, u"ab", true, 2, u"\u3042", u"ab\u3042", 3},
        {"a pair is one character", kEditStyle, u"ab", true, 0, u"\U0001F600", u"\U0001F600b", 2},
        {"a pair is overwritten whole", kEditStyle, u"\U0001F600b", true, 0, u"x", u"xb", 1},
        {"carriage return is a line feed, tab six spaces", kEditStyle, u"", false, 0, u"a\rb\t", u"a\nb      ",
         9},
        {"other control codes and zero do nothing", kEditStyle, u"a", false, 1, std::u16string(u"\x1B\0", 2), u"a", 1},
        {"read-only box", kTextBoxStyle, u"a", false, 0, u"x", u"a", 0},
    };
    for (const Case& c : cases) {
        UserLanguage language("en_US.UTF-8");
        auto box = MakeBox(c.style, 200, 100);
        box->SetTaggedText(W(c.start));
        box->OnSetFocus();
        // Overwrite is switched on before Select places the caret, so the case's caret position is
        // the one used.
        if (c.overwrite) Key(*box, CxUnicodeEdit::VK_INSERT);
        box->Select(c.caret, c.caret);
        box->OnUnicodeText(c.typed.data(), static_cast<int>(c.typed.size()));
        EXPECT_EQ(Narrow(box->GetText()), Narrow(c.text)) << c.name;
        EXPECT_EQ(box->GetCaretIndex(), c.after) << c.name;
    }
}

TEST(WordPositions, NextAndPrevWordStart)
{
    struct Case {
        std::u16string text;
        LONG index;
        LONG next, prev;
    };
    // NextWordStart skips the rest of a word and the spaces after it; PrevWordStart goes back to
    // the start of the word before. Punctuation counts as a word: in ", ab", from 1 the next start
    // is 2. A line feed ends a word, so in "ab\ncd" the next start from 2 is 3. An index past the
    // end (9 in a 5-character text) comes back unchanged.
    const std::vector<Case> cases = {
        {u"ab cd", 3, 5, 0},   {u"ab cd", 4, 5, 3},  {u"ab  ", 4, 4, 0},   {u"ab cd", 0, 3, 0},
        {u", ab", 1, 2, 0},    {u", ab", 2, 4, 0},   {u"ab cd", 9, 9, 9},  {u"ab\ncd", 2, 3, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        auto box = MakeBox(kEditStyle, 200, 100);
        box->SetTaggedText(W(c.text));
        EXPECT_EQ(box->NextWordStart(c.index), c.next) << "row " << row;
        EXPECT_EQ(box->PrevWordStart(c.index), c.prev) << "row " << row;
        ++row;
    }
}
