/*
 * Tests CxUnicodeEdit's line layout, hit testing, scrolling and drawing. Layout splits the text
 * into segments, each giving an inclusive index range and the x, y of its first character. The
 * expected numbers show an 8-pixel character width and 16-pixel lines in the default font. Drawing
 * is checked either through the calls a recording DC saw, or through the pixels a Cairo DC
 * rendered, for boxes made with MakeBox's last argument false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CxUnicodeEdit.h"
#include "UnicodeEditTestSupport.h"

using namespace unicodeedittest;

namespace {

// start and end are both inclusive, so a one-character segment has start equal to end.
struct Seg {
    LONG start, end, x, y;
};

// Both overloads print the same form, so a failed comparison shows the two lists side by side.
std::string ShowSegs(const CxUnicodeEdit& box)
{
    std::string s;
    for (const CLineSegment& g : box.GetSegmentList().GetSegments())
        s += "[" + std::to_string(g.start) + "-" + std::to_string(g.end) + "@" + std::to_string(g.x) + "," +
             std::to_string(g.y) + "]";
    return s;
}

std::string ShowSegs(const std::vector<Seg>& segs)
{
    std::string s;
    for (const Seg& g : segs)
        s += "[" + std::to_string(g.start) + "-" + std::to_string(g.end) + "@" + std::to_string(g.x) + "," +
             std::to_string(g.y) + "]";
    return s;
}

}  // namespace

TEST(EditLayout, Segments)
{
    struct Case {
        const char* name;
        DWORD style;
        int width;
        std::u16string tagged;
        std::vector<Seg> expected;
        LONG lineBreaks;
        LONG lineHeight;
    };
    // At 8 pixels a character, "ab" sits at 0, the space at 16 and "cd" at 24. When wrapping at
    // width 100, "aaaa bbbb " ends at x 80 and "cccc" would reach 112, so it moves to y 16. A
    // 50-pixel box holds 6 characters of a long word. A 5-pixel box still places one character a
    // line. A line feed is its own segment at the end of its line. A final line feed counts as a
    // break but starts no segment. The 32-high 'c' is 16 wide, so the '\n' after it sits at 32 and
    // the next line at y 32.
    const std::vector<Case> cases = {
        {"fits on one line", kEditStyle, 200, u"ab cd", {{0, 1, 0, 0}, {2, 2, 16, 0}, {3, 4, 24, 0}}, 0, 16},
        {"wraps before a word",
         kEditStyle,
         100,
         u"aaaa bbbb cccc",
         {{0, 3, 0, 0}, {4, 4, 32, 0}, {5, 8, 40, 0}, {9, 9, 72, 0}, {10, 13, 0, 16}},
         1,
         16},
        {"a word wider than the window", kEditStyle, 50, u"abcdefghijkl", {{0, 5, 0, 0}, {6, 11, 0, 16}}, 1, 16},
        {"one character a line at least",
         kEditStyle,
         5,
         u"abc",
         {{0, 0, 0, 0}, {1, 1, 0, 16}, {2, 2, 0, 32}},
         2,
         16},
        {"line feeds", kEditStyle, 200, u"a\n\nb", {{0, 0, 0, 0}, {1, 1, 8, 0}, {2, 2, 0, 16}, {3, 3, 0, 32}}, 2,
         16},
        {"final line feed", kEditStyle, 200, u"ab\n", {{0, 1, 0, 0}, {2, 2, 16, 0}}, 1, 16},
        {"two heights share the taller line",
         kEditStyle,
         200,
         u"ab<H-32>c\nd",
         {{0, 1, 0, 0}, {2, 2, 16, 0}, {3, 3, 32, 0}, {4, 4, 0, 32}},
         1,
         32},
        {"single line: only line feeds break",
         kSingleLineStyle,
         20,
         u"abcd efgh",
         {{0, 3, 0, 0}, {4, 4, 32, 0}, {5, 8, 40, 0}},
         0,
         16},
    };
    for (const Case& c : cases) {
        auto box = MakeBox(c.style, c.width, 200);
        box->SetTaggedText(W(c.tagged));
        EXPECT_EQ(ShowSegs(*box), ShowSegs(c.expected)) << c.name;
        EXPECT_EQ(box->GetLineBreaks(), c.lineBreaks) << c.name;
        EXPECT_EQ(box->GetLineHeight(), c.lineHeight) << c.name;
    }
}

TEST(EditLayout, RefusesInconsistentLists)
{
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"ab cd"));
    EXPECT_TRUE(box->Layout());
    // With the word list emptied, or the run list emptied or starting after the words' end, the
    // lists disagree, and Layout returns false instead of placing segments.
    box->WordList().Clear();
    EXPECT_FALSE(box->Layout());

    auto runs = MakeBox(kEditStyle, 200, 100);
    runs->SetTaggedText(W(u"ab cd"));
    runs->RunList().Clear();
    EXPECT_FALSE(runs->Layout());

    auto shifted = MakeBox(kEditStyle, 200, 100);
    shifted->SetTaggedText(W(u"ab cd"));
    shifted->RunList().DeleteRange(0, 0);  // the runs now start after the words' end
    CTextRun late;
    late.start = 5;
    late.end = 5;
    shifted->RunList().InsertRun(late);
    shifted->RunList().DeleteRange(0, 0);
    EXPECT_FALSE(shifted->Layout());
}

TEST(EditLayout, PointAndIndexAgree)
{
    // A 60-pixel width forces wrapping, and the text mixes two heights and empty lines, so wrapped
    // lines, taller lines and lone line feeds are all crossed.
    auto box = MakeBox(kEditStyle, 60, 200);
    box->SetTaggedText(W(u"ab cdefgh ijklmnopqr\nst<H-24>uv w\n\nx"));
    const LONG length = static_cast<LONG>(box->GetText().size());
    for (LONG i = 0; i <= length; ++i) {
        const POINT p = box->PointFromIndex(i);
        POINT caret{-1, -1};
        // One pixel below the point keeps the lookup inside the line. Every index, the end
        // included, must come back as itself with the same caret x.
        const LONG back = box->IndexFromPoint(POINT{p.x, p.y + 1}, &caret);
        EXPECT_EQ(back, i) << "index " << i << " at (" << p.x << "," << p.y << ")";
        EXPECT_EQ(caret.x, p.x) << "index " << i;
    }
    // Outside the text.
    EXPECT_EQ(box->IndexFromPoint(POINT{30, 0}), 0);
    EXPECT_EQ(box->IndexFromPoint(POINT{-5, 3}), 0);
    EXPECT_EQ(box->IndexFromPoint(POINT{500, 190}), length);
}

TEST(EditLayout, CaretAtFinalLineFeedAndScrolling)
{
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"ab\n"));
    box->OnSetFocus();
    // After a final line feed the caret goes to x 0 on the next, empty line, at y 16.
    box->UpdateCaret(true, 3);
    EXPECT_EQ(box->GetCaret().GetPos().x, 0);
    EXPECT_EQ(box->PointFromIndex(3).y, 16);

    // Two visible lines: the caret at the end scrolls down, back onto the
    // first visible line scrolls up by one.
    auto two = MakeBox(kEditStyle, 200, 32);
    two->SetTaggedText(W(u"a\nb\nc\nd"));
    two->OnSetFocus();
    // A height of 32 shows two 16-pixel lines. "a\nb\nc\nd" has 7 characters on four lines, so at
    // the end the first visible line is 2.
    EXPECT_EQ(two->GetVisibleLines(), 2);
    two->OnKeyDown(CxUnicodeEdit::VK_CONTROL);
    two->OnKeyDown(CxUnicodeEdit::VK_END);
    two->OnKeyUp(CxUnicodeEdit::VK_CONTROL);
    for (int i = 0; i < 7; ++i) two->OnKeyDown(CxUnicodeEdit::VK_RIGHT);
    EXPECT_EQ(two->GetCaretIndex(), 7);
    EXPECT_EQ(two->GetFirstVisibleLine(), 2);
    EXPECT_TRUE(two->GetScrollBar().visible);
    two->OnKeyDown(CxUnicodeEdit::VK_LEFT);
    EXPECT_EQ(two->GetFirstVisibleLine(), 2);
    two->OnKeyDown(CxUnicodeEdit::VK_LEFT);
    EXPECT_EQ(two->GetFirstVisibleLine(), 1);
    EXPECT_EQ(two->GetScrollBar().pos, 1);
}

TEST(EditLayout, SingleLineScrollsHorizontally)
{
    auto box = MakeBox(kSingleLineStyle, 50, 20);
    box->OnSetFocus();
    for (char c : std::string("abcdefghij")) box->OnChar(BYTE(c));
    EXPECT_EQ(box->GetCaretIndex(), 10);
    // The 10 characters are 80 pixels wide in a 50-pixel box. The text is shifted so the caret
    // stays 10 pixels inside the right edge: offset 80 - 50 + 10 = 40, caret x 40.
    EXPECT_EQ(box->GetHorizontalOffset(), 80 - 50 + 10);
    EXPECT_EQ(box->GetCaret().GetPos().x, 50 - 10);
    // Home goes to the start of what is shown, then of the text.
    box->OnKeyDown(CxUnicodeEdit::VK_HOME);
    // An offset of 40 means the first shown character is 40 / 8 = 5. The first Home goes there and
    // scrolls to 0; the second goes to index 0.
    EXPECT_EQ(box->GetCaretIndex(), 5);
    EXPECT_EQ(box->GetHorizontalOffset(), 0);
    box->OnKeyDown(CxUnicodeEdit::VK_HOME);
    EXPECT_EQ(box->GetCaretIndex(), 0);
}

TEST(EditLayout, VerticalScrollRequests)
{
    auto box = MakeBox(kEditStyle, 200, 32);
    box->SetTaggedText(W(u"1\n2\n3\n4\n5\n6"));
    EXPECT_EQ(box->GetLineBreaks(), 5);
    struct Case {
        UINT request;
        int position;
        LONG expected;
    };
    // Six lines give a first visible line from 0 to 5. LINEUP at 0 and LINEDOWN at 5 stay put, and
    // a thumb position of 99 is clamped to 5. THUMBPOSITION leaves the line at 3, so only
    // THUMBTRACK moves it to the given position.
    const std::vector<Case> cases = {
        {CxUnicodeEdit::SB_LINEDOWN, 0, 1}, {CxUnicodeEdit::SB_LINEUP, 0, 0},     {CxUnicodeEdit::SB_LINEUP, 0, 0},
        {CxUnicodeEdit::SB_BOTTOM, 0, 5},   {CxUnicodeEdit::SB_LINEDOWN, 0, 5},   {CxUnicodeEdit::SB_TOP, 0, 0},
        {CxUnicodeEdit::SB_THUMBTRACK, 3, 3}, {CxUnicodeEdit::SB_THUMBPOSITION, 1, 3},
        {CxUnicodeEdit::SB_THUMBTRACK, 99, 5},
    };
    int row = 0;
    for (const Case& c : cases) {
        box->OnVScroll(c.request, c.position);
        EXPECT_EQ(box->GetFirstVisibleLine(), c.expected) << "row " << row;
        ++row;
    }
}

TEST(EditDraw, Recorded)
{
    struct Case {
        const char* name;
        DWORD style;
        std::u16string tagged;
        LONG anchor, end;
        bool focus;
        std::vector<std::u16string> texts;  // the TextOutW calls in order
        std::vector<COLORREF> textColors;
        COLORREF fill;
    };
    // With focus, the selected part is drawn as its own TextOutW in SELECTED_TEXT on a 0
    // background, between the unselected parts. Without focus the line is a single call. Line
    // feeds produce no call. Each draw fills the background once, in a different colour for a
    // read-only box.
    const std::vector<Case> cases = {
        {"selection while focused", kEditStyle, u"abcd", 1, 3, true, {u"a", u"bc", u"d"},
         {0, 0x02FFFFFF, 0}, 0xFFFFFF},
        {"no highlight without focus", kEditStyle, u"abcd", 1, 3, false, {u"abcd"}, {0}, 0xFFFFFF},
        {"line feeds are not drawn", kEditStyle, u"a\nb", 0, 0, true, {u"a", u"b"}, {0, 0}, 0xFFFFFF},
        {"read-only background", kTextBoxStyle, u"<TCo0,0,255>x", 0, 0, false, {u"x"}, {255}, 0x02B7B7B7},
    };
    for (const Case& c : cases) {
        auto box = MakeBox(c.style, 200, 100);
        box->SetTaggedText(W(c.tagged));
        if (c.focus) box->OnSetFocus();
        box->Select(c.anchor, c.end);
        // Calls recorded while the text was set are discarded, so only the calls of this DrawText
        // are counted.
        Recorder(*box).ClearCalls();
        box->DrawText();
        const auto fills = Recorder(*box).GetCalls("FillRect");
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_EQ(COLORREF(fills[0].args.back()), c.fill) << c.name;
        const auto outs = Recorder(*box).GetCalls("TextOutW");
        ASSERT_EQ(outs.size(), c.texts.size()) << c.name;
        for (size_t i = 0; i < outs.size(); ++i) {
            EXPECT_EQ(outs[i].text, c.texts[i]) << c.name << " call " << i;
            EXPECT_EQ(outs[i].textColor, c.textColors[i]) << c.name << " call " << i;
            EXPECT_EQ(outs[i].bkMode, OPAQUE) << c.name;
            if (outs[i].textColor == CxUnicodeEdit::SELECTED_TEXT) {
                EXPECT_EQ(outs[i].bkColor, 0u) << c.name;
            }
        }
    }
}

TEST(EditDraw, TwoHeightsShareTheBaseLine)
{
    auto box = MakeBox(kEditStyle, 200, 100);
    box->SetTaggedText(W(u"ab<H-32>cd"));
    Recorder(*box).ClearCalls();
    box->DrawText();
    const auto outs = Recorder(*box).GetCalls("TextOutW");
    ASSERT_EQ(outs.size(), 2u);
    // Cell 16: ascent 13; cell 32: ascent 26, descent 6; line height 32.
    auto baseLine = [](const CRecordingDC::Call& call) {
        const LONG h = call.fontHeight < 0 ? -call.fontHeight : call.fontHeight;
        return call.args[1] + (h - h / 5);
    };
    EXPECT_EQ(outs[0].args[1], 32 - 13 - 6);
    EXPECT_EQ(outs[1].args[1], 0);
    EXPECT_EQ(baseLine(outs[0]), baseLine(outs[1]));
    EXPECT_EQ(outs[1].args[0], 16);
}

TEST(EditDraw, CairoSelectionIsWhiteOnBlack)
{
    // The last argument false gives a real Cairo DC, so actual pixels are counted instead of
    // recorded calls.
    auto box = MakeBox(kEditStyle, 200, 40, false);
    box->SetTaggedText(W(u"MMMM MMMM"));
    box->OnSetFocus();
    box->Select(0, 4);
    box->DrawText();
    auto* dc = static_cast<CCairoDC*>(box->GetMemoryDC());
    const POINT end = box->PointFromIndex(4);
    const LONG lh = box->GetLineHeight();
    int black = 0, white = 0, other = 0;
    // Inside the selected "MMMM" the background is black and the glyphs white, so black pixels
    // must outnumber white and some white must be drawn.
    for (int y = 0; y < lh; ++y)
        for (int x = 0; x < end.x; ++x) {
            const COLORREF c = dc->GetPixel(x, y);
            if (c == 0) {
                ++black;
            } else if (c == 0xFFFFFF) {
                ++white;
            } else {
                ++other;
            }
        }
    EXPECT_GT(black, white);
    EXPECT_GT(white, 0);
    // After the selection: dark glyphs on white.
    int afterWhite = 0, afterBlack = 0;
    // The scan starts 12 pixels past the selection's end to stay clear of its edge. Dark glyphs on
    // white there mean the unselected text keeps normal colours.
    for (int y = 0; y < lh; ++y)
        for (int x = end.x + 12; x < 190; ++x) {
            const COLORREF c = dc->GetPixel(x, y);
            if (c == 0xFFFFFF) ++afterWhite;
            if (c == 0) ++afterBlack;
        }
    EXPECT_GT(afterWhite, afterBlack);
}

TEST(EditDraw, HugeHeightAndLongText)
{
    auto box = MakeBox(kEditStyle, 300, 200, false);
    // The largest negative height is kept through the tagged-text round trip, and drawing with it
    // must still return.
    box->SetTaggedText(W(u"<H-2147483647>x"));
    EXPECT_EQ(box->GetText(), u"x");
    EXPECT_EQ(Tagged(*box), u"<H-2147483647>x");
    box->DrawText();

    std::u16string big;
    while (big.size() < 1000000) big += u"lorem ipsum dolor sit amet, ";
    auto large = MakeBox(kEditStyle, 300, 200, false);
    large->SetTaggedText(W(big));
    EXPECT_EQ(large->GetText().size(), big.size());
    EXPECT_GT(large->GetLineBreaks(), 1000);
    large->OnVScroll(CxUnicodeEdit::SB_BOTTOM, 0);
    large->DrawText();
}
