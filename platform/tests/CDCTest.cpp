/*
 * Tests the device-context layer in three parts: the MulDiv and CFont helpers; CRecordingDC, whose
 * metrics are simple fractions of the font height and which logs each drawing call with the state
 * it ran under; and CCairoDC, which measures and draws DejaVu fonts into an image that GetPixel
 * reads back. A replaceable factory decides which context CreateScreenDC returns. The later tests
 * check that a context which keeps fonts it has realised gives, for each selection, the same
 * metrics, widths and pixels as a new context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CFont.h"
#include "CRecordingDC.h"
#include "ScreenDC.h"

namespace {

// The LOGFONT is zero-filled first and at most LF_FACESIZE - 1 bytes of the face are copied, so
// the name is always terminated and a longer face is cut short. In the tests a negative height
// asks for a character height, a positive one for a cell height, and 0 for the default.
LOGFONT MakeLogFont(LONG height, const char* face = "", BYTE charSet = ANSI_CHARSET, LONG weight = FW_NORMAL)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Pixels of exactly this colour inside the rectangle.
int CountPixels(const CCairoDC& dc, const RECT& r, COLORREF color)
{
    // The rectangle is half-open, so its right column and bottom row are excluded. Only exact
    // colour matches count, so blended edge pixels of text are left out.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (dc.GetPixel(x, y) == color) ++n;
    return n;
}

}  // namespace

TEST(CDC, MulDiv)
{
    struct Case { int a, b, c, want; };
    // Results round to nearest, with halves away from zero: 10*96/72 = 13.33 gives 13, 1*1/2 gives
    // 1 and -1*1/2 gives -1. A zero divisor gives -1, and so does a quotient that does not fit in
    // 32 bits. A product wider than 32 bits whose quotient fits is still exact (0x40000000*4/4),
    // while INT_MIN*-1/1 gives -1.
    const Case cases[] = {
        {12, 96, 72, 16}, {10, 96, 72, 13}, {-10, 96, 72, -13}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {5, 5, 0, -1},
        {0x40000000, 4, 2, -1},  // 2^31 does not fit: the overflow result
        {0x40000000, 4, 4, 0x40000000}, {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1}, {-0x7FFFFFFF - 1, -1, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CDC, FontObject)
{
    CFont font;
    LOGFONT lf = MakeLogFont(-20, "DejaVu Serif");
    LOGFONT out{};
    // Before creation GetLogFont copies nothing and answers 0; afterwards it answers the size of a
    // LOGFONT. A second CreateFontIndirect on a created font fails, so an object must be deleted
    // before it can be made again.
    EXPECT_EQ(font.GetLogFont(&out), 0);
    EXPECT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_FALSE(font.CreateFontIndirect(&lf));
    EXPECT_EQ(font.GetLogFont(&out), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(out.lfHeight, -20);
    EXPECT_STREQ(out.lfFaceName, "DejaVu Serif");
    EXPECT_TRUE(font.DeleteObject());
    EXPECT_FALSE(font.IsCreated());
}

TEST(CRecordingDC, MetricsFollowTheFontHeight)
{
    struct Case { const char* name; LONG lfHeight; BYTE charSet; LONG height, ascent, leading, charWidth; BYTE realized; };
    // The expected numbers follow one pattern. The height is 16 when 0 and at most 16384. The
    // ascent is four fifths of it rounded up (12.8 to 13, 13107.2 to 13108). The external leading
    // is a tenth rounded down (1.6 to 1, 0.7 to 0). The character width is half rounded up (3.5 to
    // 4, 0.5 to 1). DEFAULT_CHARSET is realised as ANSI_CHARSET.
    const Case cases[] = {
        {"character height 20", -20, ANSI_CHARSET, 20, 16, 2, 10, ANSI_CHARSET},
        {"cell height 30", 30, SHIFTJIS_CHARSET, 30, 24, 3, 15, SHIFTJIS_CHARSET},
        {"height 0", 0, DEFAULT_CHARSET, 16, 13, 1, 8, ANSI_CHARSET},
        {"odd height 7", 7, HANGUL_CHARSET, 7, 6, 0, 4, HANGUL_CHARSET},
        {"height 1", -1, ANSI_CHARSET, 1, 1, 0, 1, ANSI_CHARSET},
        {"height beyond the limit", -2000000000, ANSI_CHARSET, 16384, 13108, 1638, 8192, ANSI_CHARSET},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        CFont font;
        LOGFONT lf = MakeLogFont(c.lfHeight, "", c.charSet);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(dc.GetTextMetrics(&tm)) << c.name;
        EXPECT_EQ(tm.tmHeight, c.height) << c.name;
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.name;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.name;
        EXPECT_EQ(tm.tmExternalLeading, c.leading) << c.name;
        EXPECT_EQ(tm.tmCharSet, c.realized) << c.name;
        EXPECT_EQ(dc.GetTextCharset(), c.realized) << c.name;
        SIZE size{};
        // Two half-width characters, so the extent is twice the table's width and as high as the
        // cell.
        dc.GetTextExtentPoint32W(u"ab", 2, &size);
        EXPECT_EQ(size.cx, 2 * c.charWidth) << c.name;
        EXPECT_EQ(size.cy, c.height) << c.name;
    }
}

TEST(CRecordingDC, ExtentsOfTextAndCharacterExtra)
{
    struct Case { const char* name; BYTE charSet; const char* bytes; const char16_t* wide; int extra; LONG cx; };
    // At height 20 a half-width character is 10 wide and a full-width one 20. The extra is added
    // once per character, never per byte or code unit: the four Shift-JIS bytes are two
    // characters, so extra 3 adds 6 (40 to 46). The surrogate pair is one half-width character, so
    // it gives 10 plus 1. Empty text stays 0 whatever the extra.
    const Case cases[] = {
        {"8-bit Latin", ANSI_CHARSET, "abc", nullptr, 0, 30},
        {"8-bit with extra", ANSI_CHARSET, "abc", nullptr, 2, 36},
        {"1252 letter is one character", ANSI_CHARSET, "l\xE0", nullptr, 0, 20},
        {"Shift-JIS pair is one full-width character", SHIFTJIS_CHARSET, "\x93\xFA\x96\x7B", nullptr, 0, 40},
        {"Shift-JIS with extra counts characters", SHIFTJIS_CHARSET, "\x93\xFA\x96\x7B", nullptr, 3, 46},
        {"UTF-16 ideographs", ANSI_CHARSET, nullptr, u"\u65E5\u672C", 0, 40},
        {"UTF-16 surrogate pair is one character", ANSI_CHARSET, nullptr, u"\U0001F600", 1, 11},
        {"empty", ANSI_CHARSET, "", nullptr, 5, 0},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        CFont font;
        LOGFONT lf = MakeLogFont(-20, "", c.charSet);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetTextCharacterExtra(c.extra);
        SIZE size{};
        if (c.bytes)
            ASSERT_TRUE(dc.GetTextExtentPoint32A(c.bytes, static_cast<int>(std::strlen(c.bytes)), &size)) << c.name;
        else
            ASSERT_TRUE(dc.GetTextExtentPoint32W(c.wide, -1, &size)) << c.name;
        EXPECT_EQ(size.cx, c.cx) << c.name;
        EXPECT_EQ(size.cy, 20) << c.name;
    }
}

TEST(CRecordingDC, LogsCallsWithTheirState)
{
    CRecordingDC dc;
    CFont font;
    LOGFONT lf = MakeLogFont(-20, "", SHIFTJIS_CHARSET);
    font.CreateFontIndirect(&lf);
    // A new context already has a font selected, and SelectObject hands it back.
    CFont* previous = dc.SelectObject(&font);
    ASSERT_NE(previous, nullptr);
    // Selecting null answers null and leaves the font in place: the log below still shows height
    // -20, and the last SelectObject gets this font back.
    EXPECT_EQ(dc.SelectObject(nullptr), nullptr);
    EXPECT_EQ(dc.SetTextColor(RGB(255, 0, 0)), 0u);
    // Each setter answers the previous value. The background was white, and the new value is
    // logged with its top byte exactly as given.
    EXPECT_EQ(dc.SetBkColor(0x02FFFFFF), 0xFFFFFFu);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // An unknown mode is refused with 0 and TRANSPARENT stays in force, as the logged call shows.
    EXPECT_EQ(dc.SetBkMode(7), 0);
    EXPECT_EQ(dc.SetTextCharacterExtra(4), 0);
    EXPECT_TRUE(dc.TextOutA(5, 6, "\x93\xFA\x96\x7B", 4));
    RECT r{1, 2, 3, 4};
    EXPECT_TRUE(dc.FillRect(&r, RGB(0, 255, 0)));
    EXPECT_EQ(dc.SelectObject(previous), &font);

    // Each logged call carries its arguments plus the colours, mode, extra and font in force when
    // it ran. The A call also stores its bytes and their UTF-16 form, converted under the selected
    // character set.
    std::vector<CRecordingDC::Call> texts = dc.GetCalls("TextOutA");
    ASSERT_EQ(texts.size(), 1u);
    const CRecordingDC::Call& t = texts[0];
    EXPECT_EQ(t.args, (std::vector<LONG>{5, 6, 4}));
    EXPECT_EQ(t.bytes, "\x93\xFA\x96\x7B");
    EXPECT_EQ(t.text, u"\u65E5\u672C");
    EXPECT_EQ(t.textColor, RGB(255, 0, 0));
    EXPECT_EQ(t.bkColor, 0x02FFFFFFu);
    EXPECT_EQ(t.bkMode, TRANSPARENT);
    EXPECT_EQ(t.charExtra, 4);
    EXPECT_EQ(t.fontHeight, -20);
    EXPECT_EQ(t.charSet, SHIFTJIS_CHARSET);
    std::vector<CRecordingDC::Call> fills = dc.GetCalls("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args, (std::vector<LONG>{1, 2, 3, 4, static_cast<LONG>(RGB(0, 255, 0))}));
    // All three SelectObject calls are logged, the one with null included.
    EXPECT_EQ(dc.GetCalls("SelectObject").size(), 3u);
    EXPECT_TRUE(dc.GetCalls("GetTextCharset").empty());  // the A calls convert without logging more
}

TEST(CDC, MappingAndDeviceCaps)
{
    // 640 by 480 at 96 dots per inch in both directions.
    CRecordingDC dc(640, 480);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 480);
    POINT points[2] = {{1, 2}, {-3, 4}};
    EXPECT_TRUE(dc.LPtoDP(points, 2));
    EXPECT_EQ(points[0], (POINT{1, 2}));
    dc.SetViewportOrg(10, 20);
    // The viewport origin is added to each point ({1, 2} to {11, 22}, {-3, 4} to {7, 24}), and
    // DPtoLP takes it off again.
    EXPECT_TRUE(dc.LPtoDP(points, 2));
    EXPECT_EQ(points[0], (POINT{11, 22}));
    EXPECT_EQ(points[1], (POINT{7, 24}));
    EXPECT_TRUE(dc.DPtoLP(points, 2));
    EXPECT_EQ(points[1], (POINT{-3, 4}));
    SIZE size{5, 6};
    // A size is a distance, so the origin does not move it.
    EXPECT_TRUE(dc.LPtoDP(&size));
    EXPECT_EQ(size, (SIZE{5, 6}));
}

TEST(ScreenDC, FactoryCanBeReplaced)
{
    // SetScreenDCFactory answers the factory it replaces. Putting that one back keeps later
    // CreateScreenDC calls on the Cairo context checked below.
    ScreenDCFactory before = SetScreenDCFactory([] { return std::make_unique<CRecordingDC>(); });
    std::unique_ptr<CDC> fake = CreateScreenDC();
    EXPECT_NE(dynamic_cast<CRecordingDC*>(fake.get()), nullptr);
    SetScreenDCFactory(before);
    std::unique_ptr<CDC> screen = CreateScreenDC();
    EXPECT_NE(dynamic_cast<CCairoDC*>(screen.get()), nullptr);
    EXPECT_EQ(screen->GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(CCairoDC, DejaVuMetrics)
{
    struct Case { const char* name; LOGFONT lf; };
    // Every font, including a face that is not installed and a zero height, must give positive
    // ascent, descent and average width, a height equal to ascent plus descent, and text extents
    // that grow with the text and are as high as the font.
    const Case cases[] = {
        {"DejaVu Sans, character height 24", MakeLogFont(-24, "DejaVu Sans")},
        {"DejaVu Sans, cell height 24", MakeLogFont(24, "DejaVu Sans")},
        {"bold", MakeLogFont(-18, "DejaVu Sans", ANSI_CHARSET, FW_BOLD)},
        {"DejaVu Serif", MakeLogFont(-18, "DejaVu Serif")},
        {"face not installed", MakeLogFont(-18, "No Such Face")},
        {"no face, default height", MakeLogFont(0, "")},
    };
    for (const Case& c : cases) {
        CCairoDC dc(10, 10);
        CFont font;
        font.CreateFontIndirect(&c.lf);
        dc.SelectObject(&font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(dc.GetTextMetrics(&tm)) << c.name;
        EXPECT_GT(tm.tmAscent, 0) << c.name;
        EXPECT_GT(tm.tmDescent, 0) << c.name;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << c.name;
        EXPECT_GE(tm.tmExternalLeading, 0) << c.name;
        EXPECT_GT(tm.tmAveCharWidth, 0) << c.name;
        SIZE shortText{}, longText{};
        dc.GetTextExtentPoint32A("Hello", 5, &shortText);
        dc.GetTextExtentPoint32A("Hello, world", 12, &longText);
        EXPECT_GT(shortText.cx, 0) << c.name;
        EXPECT_GT(longText.cx, shortText.cx) << c.name;
        EXPECT_EQ(shortText.cy, tm.tmHeight) << c.name;
    }
}

TEST(CCairoDC, FontHeightsAndFallback)
{
    // Each measurement uses a new context, so no font realised earlier can affect it. It fills tm
    // and returns the width of one fixed text.
    auto measure = [](const LOGFONT& lf, TEXTMETRIC* tm) {
        CCairoDC dc(10, 10);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.GetTextMetrics(tm);
        SIZE size{};
        dc.GetTextExtentPoint32W(u"Velmora text", -1, &size);
        return size.cx;
    };
    TEXTMETRIC cell{}, character{}, dejavu{}, missing{};
    measure(MakeLogFont(24, "DejaVu Sans"), &cell);
    measure(MakeLogFont(-24, "DejaVu Sans"), &character);
    // A cell height is the whole height; a character height leaves the internal leading on top.
    EXPECT_NEAR(cell.tmHeight, 24, 1);
    EXPECT_GT(character.tmHeight, 24);
    EXPECT_GT(character.tmInternalLeading, 0);
    // Face names match without regard to case. An unknown or empty face falls back to DejaVu Sans,
    // so a missing face measures the same as DejaVu Sans at the same height.
    EXPECT_EQ(CCairoDC::ResolveFace("dejavu serif"), "DejaVu Serif");
    EXPECT_EQ(CCairoDC::ResolveFace("Arial"), "DejaVu Sans");
    EXPECT_EQ(CCairoDC::ResolveFace(""), "DejaVu Sans");
    LONG a = measure(MakeLogFont(-20, "DejaVu Sans"), &dejavu);
    LONG b = measure(MakeLogFont(-20, "Times New Roman"), &missing);
    EXPECT_EQ(a, b);
    EXPECT_EQ(dejavu.tmHeight, missing.tmHeight);
}

TEST(CCairoDC, EmptyFaceFollowsPitchAndFamily)
{
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* family;
    };
    // With an empty face the pitch-and-family byte decides. A low bit of 1 gives the mono face
    // even with 0x30 above it, 0x10 in the high bits gives the serif face, and anything else gives
    // the sans face. A named face ignores the byte.
    const Case cases[] = {
        {"", 0x00, "DejaVu Sans"},       {"", 0x01, "DejaVu Sans Mono"}, {"", 0x31, "DejaVu Sans Mono"},
        {"", 0x12, "DejaVu Serif"},      {"", 0x10, "DejaVu Serif"},     {"", 0x20, "DejaVu Sans"},
        {"Arial", 0x01, "DejaVu Sans"},  {"dejavu serif", 0x01, "DejaVu Serif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCairoDC::ResolveFace(c.face, c.pitchAndFamily), c.family)
            << "'" << c.face << "' " << int(c.pitchAndFamily);
}

TEST(CCairoDC, DrawsTextAndFills)
{
    CCairoDC dc(300, 100);
    // A new image is white, and any point outside it, at x = width or negative, reads as
    // CLR_INVALID.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(300, 0), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(-1, 5), CLR_INVALID);

    RECT fill{10, 10, 20, 15};
    dc.FillRect(&fill, RGB(0, 128, 0));
    // The fill covers 10 by 5 = 50 pixels; x = 20 and y = 15 lie just outside it and stay white.
    EXPECT_EQ(CountPixels(dc, fill, RGB(0, 128, 0)), 50);
    EXPECT_EQ(dc.GetPixel(20, 12), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 255, 255));

    CFont font;
    LOGFONT lf = MakeLogFont(-32, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    const COLORREF blue = RGB(0, 0, 255);
    dc.SetTextColor(blue);
    dc.SetBkMode(TRANSPARENT);
    SIZE size{};
    dc.GetTextExtentPoint32A("HIH", 3, &size);
    ASSERT_TRUE(dc.TextOutA(30, 20, "HIH", 3));
    RECT box{30, 20, 30 + size.cx, 20 + size.cy};
    // There are at least 20 blue pixels inside the measured extent and none in the three regions
    // outside it checked below. The left strip starts at y 16, four rows above the text.
    EXPECT_GT(CountPixels(dc, box, blue), 20);
    // Nothing left of, above or below the text's extent.
    EXPECT_EQ(CountPixels(dc, RECT{0, 16, 30, 100}, blue), 0);
    EXPECT_EQ(CountPixels(dc, RECT{0, 0, 300, 20}, blue), 0);
    EXPECT_EQ(CountPixels(dc, RECT{0, box.bottom, 300, 100}, blue), 0);

    // Opaque mode fills the extent with the background colour first.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 0));
    dc.GetTextExtentPoint32A("I", 1, &size);
    dc.TextOutA(200, 20, "I", 1);
    // Only the extent takes the background: its first and last pixels are yellow, and the pixel
    // just right of it stays white.
    EXPECT_EQ(dc.GetPixel(200, 20), RGB(255, 255, 0));
    EXPECT_EQ(dc.GetPixel(200 + size.cx - 1, 20 + size.cy - 1), RGB(255, 255, 0));
    EXPECT_EQ(dc.GetPixel(200 + size.cx, 20), RGB(255, 255, 255));
}

TEST(CCairoDC, ImageTooLargeForCairoAnswersWithoutPixels)
{
    // Calls still succeed on a context too large to hold pixels, but every point reads as
    // CLR_INVALID, even points inside its size.
    CCairoDC dc(40000, 3);  // beyond the largest image Cairo makes
    CFont font;
    LOGFONT lf = MakeLogFont(-20, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    RECT r{0, 0, 5, 2};
    EXPECT_TRUE(dc.FillRect(&r, RGB(0, 0, 0)));
    EXPECT_TRUE(dc.TextOutA(0, 0, "abc", 3));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
}

TEST(CCairoDC, CharacterExtraWidensTextAndDrawing)
{
    CCairoDC dc(400, 60);
    CFont font;
    LOGFONT lf = MakeLogFont(-24, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    SIZE plain{}, spaced{};
    dc.GetTextExtentPoint32A("IIII", 4, &plain);
    dc.SetTextCharacterExtra(10);
    dc.GetTextExtentPoint32A("IIII", 4, &spaced);
    // An extra of 10 on four characters widens the extent by exactly 40, and drawing spreads the
    // same way, so ink appears past plain.cx + 5.
    EXPECT_EQ(spaced.cx, plain.cx + 40);
    dc.TextOutA(0, 0, "IIII", 4);
    // The last stroke lies beyond the unspaced extent.
    EXPECT_GT(CountPixels(dc, RECT{plain.cx + 5, 0, spaced.cx, spaced.cy}, RGB(0, 0, 0)), 0);
}

namespace {

// What a context gives for its selected font: metrics, widths of a few
// texts (8-bit ones converted in the font's character set) and the pixels of
// a drawn text.
struct FontFace {
    // The twelve TEXTMETRIC fields that FaceOf reads, in a fixed order.
    std::vector<LONG> metrics;
    // Width and height of each UTF-16 text, then the width alone of each 8-bit text: 5 × 2 + 2 =
    // 12 values.
    std::vector<LONG> widths;
    // Every pixel of the image, row by row: 160 × 50 = 8000 values.
    std::vector<COLORREF> pixels;
};

constexpr int kFaceWidth = 160;
constexpr int kFaceHeight = 50;

FontFace FaceOf(CCairoDC& dc)
{
    FontFace face;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    face.metrics = {tm.tmHeight,        tm.tmAscent,     tm.tmDescent,    tm.tmInternalLeading,
                    tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth, tm.tmWeight,
                    tm.tmItalic,        tm.tmUnderlined, tm.tmStruckOut,  tm.tmCharSet};
    const char16_t* wide[] = {u"Hello", u"Wolfgang AV", u"\u00E9t\u00E9", u"\u65E5\u672C", u" "};
    for (const char16_t* text : wide) {
        SIZE size{};
        // A count of -1 measures up to each text's terminating null.
        dc.GetTextExtentPoint32W(text, -1, &size);
        face.widths.push_back(size.cx);
        face.widths.push_back(size.cy);
    }
    const char* bytes[] = {"Hello", "\x93\xFA\x96\x7B"};  // 1252 quotes and a dash, or Shift-JIS ideographs
    for (const char* text : bytes) {
        SIZE size{};
        dc.GetTextExtentPoint32A(text, -1, &size);
        face.widths.push_back(size.cx);
    }
    // Painting the whole image white first keeps earlier drawing on a reused context out of the
    // pixels. The background mode set here stays on the context after FaceOf returns.
    RECT all{0, 0, kFaceWidth, kFaceHeight};
    dc.FillRect(&all, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOutW(4, 6, u"Hxg_\u00E9", -1);
    for (int y = 0; y < kFaceHeight; ++y)
        for (int x = 0; x < kFaceWidth; ++x) face.pixels.push_back(dc.GetPixel(x, y));
    return face;
}

// The same on a context that has never realised another font.
FontFace FreshFaceOf(const LOGFONT& lf)
{
    // Sized like FaceOf's image, so both pixel vectors have the same length.
    CCairoDC dc(kFaceWidth, kFaceHeight);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    return FaceOf(dc);
}

// The LOGFONT is taken by value, so the change applies to a copy and the original is left as it
// was.
LOGFONT Changed(LOGFONT lf, void (*change)(LOGFONT&))
{
    change(lf);
    return lf;
}

}  // namespace

// A context keeps the fonts it realised: every selection, of a font seen
// before or of one that differs in a single field, gives what a new context gives.
TEST(CCairoDC, FontsKeptRealisedGiveWhatNewContextsGive)
{
    const LOGFONT a = MakeLogFont(-20, "DejaVu Sans");
    const LOGFONT b = MakeLogFont(24, "DejaVu Serif", ANSI_CHARSET, FW_BOLD);
    std::vector<LOGFONT> heights;
    for (LONG h = -8; h >= -28; --h) heights.push_back(MakeLogFont(h, "DejaVu Sans"));  // more than a context keeps
    // Twenty-one heights, -8 through -28, run forward, backward and forward again, 63 selections
    // in all, so fonts let go earlier must be realised again and still match.
    std::vector<LOGFONT> heightsTwice = heights;
    heightsTwice.insert(heightsTwice.end(), heights.rbegin(), heights.rend());
    heightsTwice.insert(heightsTwice.end(), heights.begin(), heights.end());

    struct Case { const char* name; std::vector<LOGFONT> fonts; bool sameObject; };
    const Case cases[] = {
        {"two fonts alternating", {a, b, a, b, a, a, b}, false},
        {"height changed", {a, Changed(a, [](LOGFONT& f) { f.lfHeight = -21; }), a}, false},
        {"character height and cell height", {a, Changed(a, [](LOGFONT& f) { f.lfHeight = 20; }), a}, false},
        {"weight changed", {a, Changed(a, [](LOGFONT& f) { f.lfWeight = FW_BOLD; }), a}, false},
        {"italic changed", {a, Changed(a, [](LOGFONT& f) { f.lfItalic = 1; }), a}, false},
        {"face changed", {a, Changed(a, [](LOGFONT& f) { std::strcpy(f.lfFaceName, "DejaVu Serif"); }), a}, false},
        {"face changed in case only", {a, Changed(a, [](LOGFONT& f) { std::strcpy(f.lfFaceName, "dejavu sans"); }), a},
         false},
        {"character set changed", {a, Changed(a, [](LOGFONT& f) { f.lfCharSet = SHIFTJIS_CHARSET; }), a}, false},
        {"underline and strike-out come and go",
         {Changed(a, [](LOGFONT& f) { f.lfUnderline = 1; }), a, Changed(a, [](LOGFONT& f) { f.lfStrikeOut = 1; }), a},
         false},
        {"more fonts than the context keeps, and back", heightsTwice, false},
        {"one font object deleted and made again", {a, b, Changed(a, [](LOGFONT& f) { f.lfWeight = FW_BOLD; }), a},
         true},
    };
    // The face of the font a context starts with, used to check that reselecting the previous font
    // restores it.
    const FontFace defaultFace = FreshFaceOf(MakeLogFont(16, "", DEFAULT_CHARSET));
    for (const Case& c : cases) {
        CCairoDC dc(kFaceWidth, kFaceHeight);
        CFont reused;
        // Each case uses one context for all its fonts. Each step is compared with a fresh context
        // for the same LOGFONT in metrics, widths and every pixel.
        for (size_t i = 0; i < c.fonts.size(); ++i) {
            const LOGFONT& lf = c.fonts[i];
            CFont fresh;  // made at the same address at every step
            // With sameObject a single CFont is deleted and remade at each step. A context that
            // tied what it kept to the object rather than to its font would then give the old
            // font's face.
            CFont& font = c.sameObject ? reused : fresh;
            // Deleting first lets CreateFontIndirect succeed on the reused object.
            font.DeleteObject();
            font.CreateFontIndirect(&lf);
            CFont* previous = dc.SelectObject(&font);
            FontFace got = FaceOf(dc);
            FontFace want = FreshFaceOf(lf);
            EXPECT_EQ(got.metrics, want.metrics) << c.name << ", font " << i;
            EXPECT_EQ(got.widths, want.widths) << c.name << ", font " << i;
            EXPECT_TRUE(got.pixels == want.pixels) << c.name << ", font " << i << ": the drawn text differs";
            // The context's default font back between two selections.
            dc.SelectObject(previous);
            // Widths of the default font are checked on even steps only. On those steps FaceOf
            // also realises the default font between two selections.
            if (i % 2 == 0) {
                EXPECT_EQ(FaceOf(dc).widths, defaultFace.widths) << c.name << ", after font " << i;
            }
        }
    }
}

// A width kept for a text is the width without character extra: the extra
// of the moment is added to it.
TEST(CCairoDC, CharacterExtraOnWidthsMeasuredBefore)
{
    CCairoDC dc(10, 10);
    CFont font;
    LOGFONT lf = MakeLogFont(-24, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    SIZE plain{};
    // Measured with extra 0, before any extra is set.
    ASSERT_TRUE(dc.GetTextExtentPoint32A("IIII", 4, &plain));
    struct Case { int extra; const char* bytes; const char16_t* wide; LONG more; };
    // Each case adds extra × 4 to plain.cx for four characters, through either entry point, and -1
    // takes 4 off. The cases mix 8-bit and UTF-16 calls, so a width kept from an earlier call must
    // still get the current extra.
    const Case cases[] = {
        {10, "IIII", nullptr, 40}, {10, nullptr, u"IIII", 40}, {0, "IIII", nullptr, 0}, {-1, "IIII", nullptr, -4},
        {3, nullptr, u"IIII", 12}, {0, nullptr, u"IIII", 0},
    };
    for (const Case& c : cases) {
        dc.SetTextCharacterExtra(c.extra);
        SIZE size{};
        if (c.bytes)
            dc.GetTextExtentPoint32A(c.bytes, -1, &size);
        else
            dc.GetTextExtentPoint32W(c.wide, -1, &size);
        EXPECT_EQ(size.cx, plain.cx + c.more) << "extra " << c.extra << (c.bytes ? ", 8-bit" : ", UTF-16");
    }
}

// The metrics follow the selected font when two fonts take turns, and a
// font object deleted and made again gives its new font.
TEST(CRecordingDC, FontsTakingTurnsKeepTheirMetrics)
{
    CRecordingDC dc;
    CFont small, large;
    LOGFONT smallLf = MakeLogFont(-10, "", ANSI_CHARSET);
    LOGFONT largeLf = MakeLogFont(30, "", SHIFTJIS_CHARSET);
    small.CreateFontIndirect(&smallLf);
    large.CreateFontIndirect(&largeLf);
    struct Step { CFont* font; LONG height; BYTE charSet; };
    // The null step keeps the small font selected, and selecting the large font twice in a row
    // changes nothing.
    const Step steps[] = {{&small, 10, ANSI_CHARSET},   {&large, 30, SHIFTJIS_CHARSET}, {&small, 10, ANSI_CHARSET},
                          {nullptr, 10, ANSI_CHARSET}, {&large, 30, SHIFTJIS_CHARSET}, {&large, 30, SHIFTJIS_CHARSET},
                          {&small, 10, ANSI_CHARSET}};
    int n = 0;
    for (const Step& s : steps) {
        dc.SelectObject(s.font);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        EXPECT_EQ(tm.tmHeight, s.height) << "step " << n;
        EXPECT_EQ(tm.tmCharSet, s.charSet) << "step " << n;
        SIZE size{};
        dc.GetTextExtentPoint32A("\x93\xFA", 2, &size);  // one ideograph in Shift-JIS, two characters in 1252
        // Shift-JIS at height 30 gives one full-width character, 2 × 15; ANSI at height 10 gives
        // two half-width characters, 2 × 5.
        EXPECT_EQ(size.cx, s.charSet == SHIFTJIS_CHARSET ? 30 : 10) << "step " << n;
        ++n;
    }
    // The object is remade at height -14, and selecting it must give 14, not the 10 it held
    // before.
    small.DeleteObject();
    LOGFONT remade = MakeLogFont(-14, "", ANSI_CHARSET);
    small.CreateFontIndirect(&remade);
    dc.SelectObject(&small);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 14);
}
