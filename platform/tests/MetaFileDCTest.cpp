// Metafiles: calls kept in order, text measured on the attribute context,
// playback into another context that keeps its own state; SVG contexts.
#include <gtest/gtest.h>

#include <cstring>

#include "CRecordingDC.h"
#include "MetaFileDC.h"
#include "TestFolder.h"

namespace {

// Every other field is zero-filled, so the fonts in these tests differ only in the height that
// they read back as lfHeight.
LOGFONT Font(LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    return lf;
}

TEST(MetaFileDC, KeepsCallsAndPlaysThemBack)
{
    CRecordingDC attrib;
    CMetaFileDC meta;
    ASSERT_TRUE(meta.Create());
    // A second Create on a metafile that is already recording fails.
    EXPECT_FALSE(meta.Create());
    // With an attribute context set, measuring goes to it, as the extent checks below show; the
    // next test measures without one.
    meta.SetAttribDC(attrib);
    CFont big;
    const LOGFONT lf = Font(-20);
    big.CreateFontIndirect(&lf);
    // The previous font is kept so it can be selected back before closing, and that reselect
    // becomes the sixth record.
    CFont* previous = meta.SelectObject(&big);
    meta.SetTextColor(RGB(1, 2, 3));
    meta.SetBkMode(TRANSPARENT);
    SIZE size{};
    // Measured on the attribute context's fake metrics: 10 pixels a character.
    ASSERT_TRUE(meta.GetTextExtentPoint32A("abc", 3, &size));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    // The attribute context keeps its own font.
    EXPECT_EQ(attrib.GetCurrentFont()->GetLogFontRef().lfHeight, 16);
    meta.TextOutA(5, 7, "abc", 3);
    RECT r{0, 0, 4, 4};
    meta.FillRect(&r, RGB(9, 9, 9));
    meta.SelectObject(previous);
    // Closing hands back the recorded metafile; a second Close returns null because nothing is
    // recording any more.
    HMETAFILE mf = CloseMetaFile(&meta);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(meta.Close(), nullptr);

    const auto& records = GetMetaFileRecords(mf);
    // Each drawing or state call made while recording appears once, in call order; the extent
    // query leaves no record.
    const MetaRecord::Kind kinds[] = {MetaRecord::SelectFont, MetaRecord::SetTextColor, MetaRecord::SetBkMode,
                                      MetaRecord::TextOut, MetaRecord::FillRect, MetaRecord::SelectFont};
    ASSERT_EQ(records.size(), std::size(kinds));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].kind, kinds[i]) << i;

    CRecordingDC target;
    // Setting a text color before playback lets the test tell the played state apart from the
    // target's own state.
    target.SetTextColor(RGB(7, 7, 7));
    ASSERT_TRUE(PlayMetaFile(&target, mf));
    const auto texts = target.GetCalls("TextOutW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args[0], 5);
    EXPECT_EQ(texts[0].args[1], 7);
    EXPECT_EQ(texts[0].text, u"abc");
    // The played text call sees the font, color and mode recorded before it, not the target's.
    EXPECT_EQ(texts[0].fontHeight, -20);
    EXPECT_EQ(texts[0].textColor, RGB(1, 2, 3));
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    EXPECT_EQ(target.GetCalls("FillRect").size(), 1u);
    // Its own state afterwards.
    EXPECT_EQ(target.GetTextColor(), RGB(7, 7, 7));
    EXPECT_EQ(target.GetBkMode(), OPAQUE);
    EXPECT_EQ(target.GetCurrentFont()->GetLogFontRef().lfHeight, 16);

    // A null context or a null handle makes playback fail, deleting null fails, and a null handle
    // has no records.
    EXPECT_FALSE(PlayMetaFile(nullptr, mf));
    EXPECT_FALSE(PlayMetaFile(&target, nullptr));
    EXPECT_TRUE(DeleteMetaFile(mf));
    EXPECT_FALSE(DeleteMetaFile(nullptr));
    EXPECT_TRUE(GetMetaFileRecords(nullptr).empty());
}

TEST(MetaFileDC, MeasuresOnItsRecordingWithoutAttributeContext)
{
    CMetaFileDC meta;
    ASSERT_TRUE(meta.Create());
    CFont font;
    const LOGFONT lf = Font(-16);
    font.CreateFontIndirect(&lf);
    meta.SelectObject(&font);
    SIZE narrow{}, wide{};
    ASSERT_TRUE(meta.GetTextExtentPoint32A("ii", 2, &narrow));
    ASSERT_TRUE(meta.GetTextExtentPoint32A("MMMMMMMM", 8, &wide));
    EXPECT_GT(narrow.cx, 0);
    // With a fixed width per character, eight characters would measure exactly four times two, so
    // exceeding that shows the measurement depends on the glyphs.
    EXPECT_GT(wide.cx, narrow.cx * 4);
    EXPECT_TRUE(DeleteMetaFile(meta.Close()));
}

TEST(CairoDC, WritesSvgFiles)
{
    TestFolder folder;
    {
        // The SVG file is complete once the context is destroyed at the closing brace, so it is
        // read after that.
        CCairoDC svg(folder.Linux("a.svg").c_str(), 120, 40);
        ASSERT_TRUE(svg.IsValid());
        CFont font;
        const LOGFONT lf = Font(-16);
        font.CreateFontIndirect(&lf);
        svg.SelectObject(&font);
        svg.SetTextColor(RGB(0, 0, 255));
        svg.TextOutA(2, 2, "Hello", 5);
    }
    const std::string text = folder.Get("a.svg");
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"120"), std::string::npos);
    // Colors are written as percentages, so blue 255 appears as 100%.
    EXPECT_NE(text.find("rgb(0%,0%,100%)"), std::string::npos);
    // A path into a missing folder gives a context that reports itself invalid.
    CCairoDC bad((folder.Linux("no/such/folder/b.svg")).c_str(), 10, 10);
    EXPECT_FALSE(bad.IsValid());
}

}  // namespace
