/*
 * Tests CTexte: how SetText and GetWordSpans cut text into words, how Layout builds, aligns,
 * shrinks and cuts lines, how gaps and hit tests map to rectangles, and how Draw writes to a
 * context. Most layout tests run on CRecordingDC, whose metrics are fixed, so expected positions
 * can be worked out by hand. The CTexteCairo tests use CCairoDC with real fonts and check only
 * pixels and consistency. CTexte reaches its measuring context through the screen-DC factory, so
 * every test that lays out on the fake first installs a CRecordingDC factory and puts the previous
 * one back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CRecordingDC.h"
#include "CTexte.h"
#include "CodePage.h"
#include "ScreenDC.h"

namespace {

using Words = std::vector<std::string>;

// UTF-16 text in a code page.
std::string Mb(UINT codePage, const char16_t* text)
{
    // The 512-byte buffer caps the converted text. Because the length is given as -1,
    // WideCharToMultiByte also writes and counts the terminating null, so n - 1 drops it. A failed
    // conversion returns 0 and gives an empty string.
    char buffer[512] = {};
    int n = WideCharToMultiByte(codePage, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

// Converts each UTF-16 piece on its own, so the expected list lines up one to one with the words
// that SetText or Layout should produce.
Words MbList(UINT codePage, std::initializer_list<const char16_t*> texts)
{
    Words words;
    for (const char16_t* t : texts) words.push_back(Mb(codePage, t));
    return words;
}

Words ToWords(const CStringArray& array)
{
    Words words;
    for (const CString& s : array) words.push_back(s.str());
    return words;
}

Words LineTexts(const CTexte& texte, size_t line)
{
    Words words;
    // Reads m_Lines[line] without a bounds check; every caller first asserts that there are enough
    // lines.
    for (const CTexte::CLigne::CMot& w : texte.m_Lines[line].m_Words) words.push_back(w.m_Text.str());
    return words;
}

std::vector<LONG> LineXs(const CTexte& texte, size_t line)
{
    std::vector<LONG> xs;
    // m_X is the left edge of a word inside the box. On the fake, the first word of a left-aligned
    // line sits at 2, just past the left margin.
    for (const CTexte::CLigne::CMot& w : texte.m_Lines[line].m_Words) xs.push_back(w.m_X);
    return xs;
}

// snprintf cuts the face name to LF_FACESIZE - 1 characters and always ends it with a null. The
// default empty face leaves the font choice to the context.
LOGFONT MakeLogFont(LONG height, BYTE charSet = ANSI_CHARSET, const char* face = "")
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charSet;
    snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return lf;
}

}  // namespace

// Lays text out on the recording fake: 20-pixel font, a character 10 wide,
// external leading 2.
class CTexteFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the factory that was installed before, so TearDown can put it back and later tests
        // start from the same state.
        m_previous = SetScreenDCFactory([] { return std::make_unique<CRecordingDC>(); });
        LOGFONT lf = MakeLogFont(20);
        // The fixture font has height 20. On the fake it measures 10 pixels per character, and its
        // lines are 22 apart.
        m_font.CreateFontIndirect(&lf);
    }
    void TearDown() override { SetScreenDCFactory(m_previous); }

    ScreenDCFactory m_previous;
    CFont m_font;
};

// Each case runs SetText on an array that already holds "kept". Finding "kept" still in front
// afterwards shows that SetText appends to the array and does not clear it.
TEST(CTexteWords, CuttingTable)
{
    struct Case { const char* name; std::string text; BYTE charSet; BOOL charMode; BOOL wordsOnly; Words want; };
    const Case cases[] = {
        {"French, true words", "L'enfant est-il l\xE0 ? 3 ans_x.", 0, FALSE, TRUE,
         {"L'enfant", "est-il", "l\xE0", "ans", "x"}},
        {"French, every word", "L'enfant est-il l\xE0 ? 3 ans_x.", 0, FALSE, FALSE,
         {"L'enfant", " ", "est-il", " ", "l\xE0", " ", "?", " ", "3", " ", "ans", "_", "x", "."}},
        {"a run of spaces is one blank", "a   b", 0, FALSE, FALSE, {"a", " ", "b"}},
        {"carriage return stays with the word", "a\r\nb", 0, FALSE, FALSE, {"a\r", "\n", "b"}},
        {"carriage return before a line feed", "a \r\nb", 0, FALSE, FALSE, {"a", " ", "\r\n", "b"}},
        {"break characters make one run", "Oui!?! (non)", 0, FALSE, FALSE, {"Oui", "!?!", " ", "(", "non", ")"}},
        {"Western additions", "\xBFQu\xE9?", 0, FALSE, FALSE, {"\xBF", "Qu\xE9", "?"}},
        {"empty text", "", 0, FALSE, FALSE, {}},
        {"character mode needs a double-byte set", "ab cd", 0, TRUE, FALSE, {"ab", " ", "cd"}},
        {"ideographic space is a blank in Shift-JIS", Mb(932, u"あ　い"), 128, FALSE, FALSE,
         MbList(932, {u"あ", u"　", u"い"})},
        {"81 40 is a character in GB2312", "\xB0\xA1\x81\x40", 134, FALSE, FALSE, {"\xB0\xA1\x81\x40"}},
        {"Japanese, character mode off", Mb(932, u"日本語、東京（とうきょう）です。"), 128, FALSE, FALSE,
         MbList(932, {u"日本語", u"、", u"東京", u"（", u"とうきょう", u"）", u"です", u"。"})},
        {"Japanese, character mode off, true words", Mb(932, u"日本語、東京（とうきょう）です。"), 128, FALSE, TRUE,
         MbList(932, {u"日本語", u"東京", u"とうきょう", u"です"})},
        {"Japanese, character mode on", Mb(932, u"日本語、東京（とうきょう）です。"), 128, TRUE, FALSE,
         MbList(932, {u"日", u"本", u"語、", u"東", u"京", u"（と", u"う", u"きょ", u"う）", u"で", u"す。"})},
        {"Japanese, character mode: an opening bracket does not swallow a line feed", Mb(932, u"（\nあ（\r\nい"),
         128, TRUE, FALSE, MbList(932, {u"（", u"\n", u"あ", u"（\r", u"\n", u"い"})},
        {"Japanese pieces are no true words", Mb(932, u"日本"), 128, TRUE, TRUE, {}},
        {"Simplified Chinese, character mode on", Mb(936, u"《中文》，好"), 134, TRUE, FALSE,
         MbList(936, {u"《中", u"文》，", u"好"})},
        {"Traditional Chinese, character mode on", Mb(950, u"「中文」。好"), 136, TRUE, FALSE,
         MbList(950, {u"「中", u"文」。", u"好"})},
        {"Korean, character mode on", Mb(949, u"(가나)다"), 129, TRUE, FALSE, MbList(949, {u"(가", u"나)", u"다"})},
        {"Johab, character mode on, Western sets", Mb(1361, u"(가나)다"), 130, TRUE, FALSE,
         MbList(1361, {u"(가", u"나)", u"다"})},
        {"Johab, character mode off, Western breaks", Mb(1361, u"가나 다,"), 130, FALSE, FALSE,
         MbList(1361, {u"가나", u" ", u"다", u","})},
    };
    for (const Case& c : cases) {
        CTexte texte;
        CStringArray words;
        words.Add("kept");
        // SetText records the character set and the character-mode flag on the object. The
        // assertions below check that it does this without laying out any line.
        texte.SetText(c.text.c_str(), words, c.charMode, c.charSet, c.wordsOnly);
        Words want = c.want;
        want.insert(want.begin(), "kept");
        EXPECT_EQ(ToWords(words), want) << c.name;
        EXPECT_EQ(texte.m_Font.m_CharSet, c.charSet) << c.name;
        EXPECT_EQ(texte.m_CharBreak, c.charMode ? 1 : 0) << c.name;
        // m_Lines stays empty because SetText only cuts the text. Lines come only from Layout.
        EXPECT_TRUE(texte.m_Lines.empty()) << c.name;
    }
}

// Maps each character set to its double-byte flag and its code page. Sets 2 and 255 are not in the
// mapping, and the expected code page for them is 0.
TEST(CTexteWords, CharacterSetFields)
{
    struct Case { BYTE charSet; BYTE doubleByte; UINT codePage; };
    const Case cases[] = {
        {0, 0, 1252}, {238, 0, 1250}, {204, 0, 1251}, {128, 1, 932}, {129, 1, 949},
        {130, 1, 1361}, {134, 1, 936}, {136, 1, 950}, {2, 0, 0}, {255, 0, 0},
    };
    for (const Case& c : cases) {
        CTexte texte;
        CStringArray words;
        texte.SetText("x", words, FALSE, c.charSet, FALSE);
        EXPECT_EQ(texte.m_Font.m_DoubleByte, c.doubleByte) << int(c.charSet);
        EXPECT_EQ(texte.m_Font.m_CodePage, c.codePage) << int(c.charSet);
    }
}

// The 99 put in first is gone from the result, so GetWordSpans clears its output arrays. Only true
// words get the numbers 0, 1 and 2. Blanks and punctuation get 0xFFFF. As in the cutting table,
// the carriage return stays with "d" (offset 8, length 2).
TEST(CTexteWords, WordSpans)
{
    CTexte texte;
    CxArray<WORD> offsets, lengths, numbers;
    offsets.Add(99);
    texte.GetWordSpans("a   bc, d\r\n", 0, offsets, lengths, numbers, FALSE);
    auto list = [](const CxArray<WORD>& a) { return std::vector<WORD>(a.GetData(), a.GetData() + a.GetSize()); };
    EXPECT_EQ(list(offsets), (std::vector<WORD>{0, 1, 4, 6, 7, 8, 10}));
    EXPECT_EQ(list(lengths), (std::vector<WORD>{1, 1, 2, 1, 1, 2, 1}));
    EXPECT_EQ(list(numbers), (std::vector<WORD>{0, 0xFFFF, 1, 0xFFFF, 0xFFFF, 2, 0xFFFF}));
}

TEST_F(CTexteFake, ExtraBreakCharactersLastOneLayout)
{
    CTexte texte;
    // The break characters given to this call split "l'homme" at the apostrophe. The expected
    // results also show that Layout stores the tag 7 in m_Tag.
    texte.Layout("l'homme", &m_font, 7, FALSE, nullptr, "'", 1);
    ASSERT_EQ(texte.m_Lines.size(), 1u);
    EXPECT_EQ(LineTexts(texte, 0), (Words{"l", "'", "homme"}));
    EXPECT_EQ(texte.m_Tag, 7u);

    CStringArray words;
    // The extra break characters do not carry over. Neither this SetText nor the next Layout,
    // which is called without them, splits the word.
    texte.SetText("l'homme", words, FALSE, 0, FALSE);
    EXPECT_EQ(ToWords(words), (Words{"l'homme"}));
    // A null font keeps the font from the previous Layout.
    texte.Layout("l'homme", nullptr, 0, FALSE);
    EXPECT_EQ(LineTexts(texte, 0), (Words{"l'homme"}));
}

TEST_F(CTexteFake, TooWideWordsAreCut)
{
    struct Piece { const char* text; LONG number; LONG offset; LONG cx; };
    // Width 104 minus the two 2-pixel margins leaves 100 inner pixels, which is ten characters of
    // 10 pixels on the fake.
    struct Case { const char* name; LONG width; const char* text; std::vector<std::vector<Piece>> lines; };
    const Case cases[] = {
        {"pieces that fit the inner width", 104, "abcdefghijklmnopqrstuvwxy z",
         {{{"abcdefghij", 0, 0, 100}},
          {{"klmnopqrst", 0, 10, 100}},
          {{"uvwxy", 0, 20, 50}, {" ", -1, 25, 10}, {"z", 1, 26, 10}}}},
        {"a box narrower than one character", 9, "abc",
         {{{"a", 0, 0, 10}}, {{"b", 0, 1, 10}}, {{"c", 0, 2, 10}}}},
        {"double-width piece", 34, "abcde", {{{"abc", 0, 0, 30}}, {{"de", 0, 3, 20}}}},
    };
    for (const Case& c : cases) {
        CTexte texte;
        texte.SetLayout(c.width, 768, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
        texte.Layout(c.text, &m_font, 0, FALSE);
        ASSERT_EQ(texte.m_Lines.size(), c.lines.size()) << c.name;
        for (size_t l = 0; l < c.lines.size(); ++l) {
            const auto& words = texte.m_Lines[l].m_Words;
            ASSERT_EQ(words.size(), c.lines[l].size()) << c.name << " line " << l;
            for (size_t w = 0; w < words.size(); ++w) {
                const Piece& p = c.lines[l][w];
                EXPECT_EQ(words[w].m_Text.str(), p.text) << c.name << " line " << l << " word " << w;
                EXPECT_EQ(words[w].m_Number, p.number) << c.name << " " << p.text;
                EXPECT_EQ(words[w].m_Offset, p.offset) << c.name << " " << p.text;
                EXPECT_EQ(words[w].m_Cx, p.cx) << c.name << " " << p.text;
            }
        }
    }
}

TEST_F(CTexteFake, LineBuildingRules)
{
    struct Case {
        const char* name;
        BYTE charSet;
        BOOL charMode;
        BOOL measureBlanks;
        LONG inner;
        std::string text;
        std::vector<Words> lines;
        // Left edges of the words on the first line, with the 2-pixel margin included. For "b aaaa
        // c" the values are 2, 12 and 22.
        std::vector<LONG> xs;  // of the first line; empty: not checked
    };
    const Case cases[] = {
        {"a blank before a not-at-line-start character does not end the run", ANSI_CHARSET, FALSE, TRUE, 60,
         "bb aaa !?", {{"bb"}, {"aaa", " ", "!?"}}, {}},
        {"a blank after a not-at-line-end character does not end the run", ANSI_CHARSET, FALSE, TRUE, 50,
         "bb ( aaa", {{"bb"}, {"(", " ", "aaa"}}, {}},
        {"a run fits once its closing blank is left out", ANSI_CHARSET, FALSE, TRUE, 60, "b aaaa c",
         {{"b", " ", "aaaa"}, {"c"}}, {2, 12, 22}},
        {"a run too wide for an empty line is placed word by word", ANSI_CHARSET, FALSE, TRUE, 50, "aaaa !?",
         {{"aaaa"}, {"!?"}}, {}},
        {"line feeds end lines, an empty line stays", ANSI_CHARSET, FALSE, TRUE, 100, "a\n\nb",
         {{"a", "\n"}, {"\n"}, {"b"}}, {}},
        {"blanks measured", ANSI_CHARSET, FALSE, TRUE, 40, "aa bb", {{"aa"}, {"bb"}}, {2}},
        {"blanks not measured take no room", ANSI_CHARSET, FALSE, FALSE, 40, "aa bb", {{"aa", " ", "bb"}},
         {2, 22, 22}},
        {"Japanese: a blank before a closing bracket does not end the run", SHIFTJIS_CHARSET, FALSE, TRUE, 70,
         Mb(932, u"か あい 」"), {MbList(932, {u"か"}), MbList(932, {u"あい", u" ", u"」"})}, {}},
        {"Japanese, character mode: every piece is a run", SHIFTJIS_CHARSET, TRUE, TRUE, 50, Mb(932, u"あいう"),
         {MbList(932, {u"あ", u"い"}), MbList(932, {u"う"})}, {2, 22}},
        {"Japanese, character mode: a line feed after an opening bracket ends the line", SHIFTJIS_CHARSET, TRUE,
         TRUE, 100, Mb(932, u"あ（\nい"), {MbList(932, {u"あ", u"（", u"\n"}), MbList(932, {u"い"})}, {2, 22, 42}},
        {"Japanese, character mode off: one word, cut", SHIFTJIS_CHARSET, FALSE, TRUE, 50, Mb(932, u"あいう"),
         {MbList(932, {u"あい"}), MbList(932, {u"う"})}, {2}},
    };
    for (const Case& c : cases) {
        CFont font;
        LOGFONT lf = MakeLogFont(20, c.charSet);
        font.CreateFontIndirect(&lf);
        CTexte texte;
        // Adding 4 to the inner width makes room for the 2-pixel margins on each side.
        texte.SetLayout(c.inner + 4, 768, c.charMode, CTexte::ALIGN_LEFT, FALSE, TRUE, c.measureBlanks);
        texte.Layout(c.text.c_str(), &font, 0, FALSE);
        ASSERT_EQ(texte.m_Lines.size(), c.lines.size()) << c.name;
        for (size_t l = 0; l < c.lines.size(); ++l) EXPECT_EQ(LineTexts(texte, l), c.lines[l]) << c.name << " line " << l;
        if (!c.xs.empty()) {
            EXPECT_EQ(LineXs(texte, 0), c.xs) << c.name;
        }
    }
}

TEST_F(CTexteFake, ShrinksTwoLinesIntoOne)
{
    CTexte texte;
    // The sixth argument, FALSE, asks for a single line. "aaaa bbbb" needs 90 pixels at height 20,
    // but only 60 are free inside the margins.
    texte.SetLayout(64, 100, FALSE, CTexte::ALIGN_LEFT, FALSE, FALSE, TRUE);
    // With shrinking, the font drops to height 12, 6 pixels per character. The whole text then
    // measures 9 × 6 = 54 pixels and fits on one line.
    SIZE size = texte.Layout("aaaa bbbb", &m_font, 0, TRUE);
    ASSERT_EQ(texte.m_Lines.size(), 1u);
    EXPECT_EQ(texte.m_Font.m_pFont->GetLogFontRef().lfHeight, 12);
    EXPECT_EQ(texte.GetFontParam(), 12);
    EXPECT_EQ(size.cx, 54);
    // Shrinking works on a copy, so the caller's CFont keeps height 20.
    EXPECT_EQ(m_font.GetLogFontRef().lfHeight, 20);  // the caller's font is not touched

    // Without the shrink flag the two lines stay when they fit in height.
    CTexte plain;
    plain.SetLayout(64, 100, FALSE, CTexte::ALIGN_LEFT, FALSE, FALSE, TRUE);
    plain.Layout("aaaa bbbb", &m_font, 0, FALSE);
    // Both lines fit in a box 100 pixels high, so the layout keeps two lines and does not shrink.
    EXPECT_EQ(plain.m_Lines.size(), 2u);
    EXPECT_EQ(plain.GetFontParam(), 20);
}

TEST_F(CTexteFake, TextThatFitsAtNoSizeEndsWithTheSmallestFont)
{
    struct Case { const char* name; LONG height; LONG boxHeight; LONG finalHeight; size_t lines; };
    // A box 4 pixels wide leaves no inner width, so no font size makes the text fit and shrinking
    // runs to the smallest size. A positive height ends at 1, a negative one at -1, and a height
    // of 0 is treated as -1.
    const Case cases[] = {
        {"cell height", 20, 768, 1, 6},
        {"character height", -20, 768, -1, 6},
        {"height 0", 0, 768, -1, 6},
        {"lines dropped at the smallest font", 20, 3, 1, 3},
    };
    for (const Case& c : cases) {
        CFont font;
        LOGFONT lf = MakeLogFont(c.height);
        font.CreateFontIndirect(&lf);
        CTexte texte;
        texte.SetLayout(4, c.boxHeight, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
        texte.Layout("abc def", &font, 0, TRUE);
        EXPECT_EQ(texte.m_Font.m_pFont->GetLogFontRef().lfHeight, c.finalHeight) << c.name;
        EXPECT_EQ(texte.m_Lines.size(), c.lines) << c.name;
    }
}

TEST(CTexteFont, ShrinkFontMovesTowardZeroAndStops)
{
    // This test does not use the fixture, so it installs the recording factory itself and restores
    // it at the end.
    ScreenDCFactory previous = SetScreenDCFactory([] { return std::make_unique<CRecordingDC>(); });
    struct Case { LONG from; LONG to; };
    // Each call moves the height one step toward zero. It stops at 1 or -1, turns 0 into -1 and
    // limits large values to ±16383 either way.
    const Case cases[] = {{5, 4},   {-5, -4}, {2, 1},           {-2, -1},
                          {1, 1},   {-1, -1}, {0, -1},          {100000, 16383},
                          {-100000, -16383}};
    for (const Case& c : cases) {
        CFont font;
        LOGFONT lf = MakeLogFont(c.from);
        font.CreateFontIndirect(&lf);
        CTexte texte;
        texte.SetFont(&font);
        EXPECT_TRUE(texte.ShrinkFont());
        EXPECT_EQ(texte.m_Font.m_pFont->GetLogFontRef().lfHeight, c.to) << c.from;
        // After shrinking, GetFontParam reports the fake's cell height for the new font size.
        EXPECT_EQ(texte.GetFontParam(), CRecordingDC::CellHeight(c.to)) << c.from;
    }
    CTexte none;
    // ShrinkFont returns TRUE even when no font has been set.
    EXPECT_TRUE(none.ShrinkFont());
    SetScreenDCFactory(previous);
}

TEST_F(CTexteFake, SetFontOnlyWithoutLines)
{
    CFont small;
    LOGFONT lf = MakeLogFont(-10, RUSSIAN_CHARSET);
    small.CreateFontIndirect(&lf);
    CTexte texte;
    // SetFont stores a copy of the font and takes its character set and code page. A height of -10
    // gives 5 pixels per character on the fake, so "abc" measures 15.
    texte.SetFont(&small);
    EXPECT_EQ(texte.GetFontParam(), 10);
    EXPECT_EQ(texte.m_Font.m_CharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(texte.m_Font.m_CodePage, 1251u);
    EXPECT_NE(texte.m_Font.m_pFont.get(), &small);  // a copy
    texte.Layout("abc", nullptr, 0, FALSE);
    EXPECT_EQ(texte.m_Lines[0].m_Words[0].m_Cx, 15);
    // Once lines exist, SetFont changes nothing. Only after Reset does a new font take effect,
    // including its character set.
    texte.SetFont(&m_font);  // lines are there: ignored
    EXPECT_EQ(texte.GetFontParam(), 10);
    texte.Reset();
    texte.SetFont(&m_font);
    EXPECT_EQ(texte.GetFontParam(), 20);
    EXPECT_EQ(texte.m_Font.m_CharSet, ANSI_CHARSET);
}

TEST_F(CTexteFake, JustifiedLines)
{
    CTexte texte;
    // Width 107 leaves 103 inner pixels.
    texte.SetLayout(107, 768, FALSE, CTexte::ALIGN_JUSTIFY, FALSE, TRUE, TRUE);
    SIZE size = texte.Layout("aa bb cc dd ee ff\ngg hh ii jj", &m_font, 0, FALSE);
    ASSERT_EQ(texte.m_Lines.size(), 4u);
    // The widest line fills all 103 inner pixels because it is justified.
    EXPECT_EQ(size.cx, 103);
    EXPECT_EQ(LineTexts(texte, 0), (Words{"aa", " ", "bb", " ", "cc"}));
    EXPECT_EQ(LineXs(texte, 0), (std::vector<LONG>{2, 22, 44, 64, 85}));  // 23 free: blanks 10 + 12 and 10 + 11
    EXPECT_EQ(LineTexts(texte, 1), (Words{"dd", " ", "ee", " ", "ff", "\n"}));
    // This line ends with a line feed, so it keeps natural spacing: each blank is 10 pixels and
    // the "\n" starts at 82, just after "ff".
    EXPECT_EQ(LineXs(texte, 1), (std::vector<LONG>{2, 22, 32, 52, 62, 82}));  // ends with a line feed
    EXPECT_EQ(LineXs(texte, 2), (std::vector<LONG>{2, 22, 44, 64, 85}));
    EXPECT_EQ(LineXs(texte, 3), (std::vector<LONG>{2}));  // the last line
}

TEST_F(CTexteFake, HorizontalAlignment)
{
    struct Case { const char* name; LONG align; const char* text; LONG x; LONG cx; };
    // 100 inner pixels. Centring "abc" (30 pixels) gives 2 + (100 - 30) / 2 = 37, and centring
    // "ab" gives 2 + 40 = 42. Right alignment gives 2 + 100 - 30 = 72 and, for "ab c", 2 + 60 =
    // 62.
    const Case cases[] = {
        {"left", CTexte::ALIGN_LEFT, "abc", 2, 30},
        {"centred", CTexte::ALIGN_CENTER, "abc", 37, 30},
        {"centred, even", CTexte::ALIGN_CENTER, "ab", 42, 20},
        {"right", CTexte::ALIGN_RIGHT, "abc", 72, 30},
        {"right, two words", CTexte::ALIGN_RIGHT, "ab c", 62, 40},
        {"justified single line is left", CTexte::ALIGN_JUSTIFY, "ab c", 2, 100},
    };
    for (const Case& c : cases) {
        CTexte texte;
        texte.SetLayout(104, 768, FALSE, c.align, FALSE, TRUE, TRUE);
        SIZE size = texte.Layout(c.text, &m_font, 0, FALSE);
        ASSERT_EQ(texte.m_Lines.size(), 1u) << c.name;
        EXPECT_EQ(texte.m_Lines[0].m_Words[0].m_X, c.x) << c.name;
        EXPECT_EQ(size.cx, c.cx) << c.name;
    }
}

TEST_F(CTexteFake, VerticalPlacement)
{
    struct Case { const char* name; LONG height; BOOL spread; RECT margins; LONG y0, y1, cy; };
    const Case cases[] = {
        {"spread, gap capped at 0.2 x height, centred", 200, TRUE, {2, 0, 2, 0}, 78, 102, 200},
        {"spread, with margins", 200, TRUE, {2, 5, 2, 5}, 78, 102, 200},
        {"spread, small gap", 50, TRUE, {2, 0, 2, 0}, 3, 26, 49},
        {"not spread: the external leading", 200, FALSE, {2, 0, 2, 0}, 2, 24, 46},
    };
    for (const Case& c : cases) {
        CTexte texte;
        texte.m_Margins = c.margins;
        texte.SetLayout(104, c.height, FALSE, CTexte::ALIGN_LEFT, c.spread, TRUE, TRUE);
        SIZE size = texte.Layout("aa\nbb", &m_font, 0, FALSE);
        ASSERT_EQ(texte.m_Lines.size(), 2u) << c.name;
        EXPECT_EQ(texte.m_Lines[0].m_Y, c.y0) << c.name;
        EXPECT_EQ(texte.m_Lines[1].m_Y, c.y1) << c.name;
        EXPECT_EQ(size.cy, c.cy) << c.name;
    }
}

TEST_F(CTexteFake, EmptyTextAndLinesDroppedWithoutShrink)
{
    CTexte texte;
    // Empty text and text made only of blanks both give a size of 0 × 0 and no lines.
    EXPECT_EQ(texte.Layout("", &m_font, 3, FALSE), (SIZE{0, 0}));
    EXPECT_TRUE(texte.m_Lines.empty());
    EXPECT_EQ(texte.Layout("   ", &m_font, 3, FALSE), (SIZE{0, 0}));
    // Three lines in a box two lines high: the third is dropped.
    texte.SetLayout(104, 50, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
    // Lines start at y 2, 24 and 46. In a box 50 high, the third line (46 to 66) would overrun the
    // box.
    texte.Layout("aa\nbb\ncc", &m_font, 0, FALSE);
    EXPECT_EQ(texte.m_Lines.size(), 2u);
}

TEST_F(CTexteFake, GapsRectanglesAndHitTest)
{
    CTexte texte;
    texte.SetLayout(204, 768, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
    CStringArray answers;
    answers.Add("abc");
    answers.Add("abcdefg");
    // With answers, each "___" is widened to a run of underscores. The expected values here and
    // below show two more underscores than the longest answer: 7 + 2 = 9.
    texte.Layout("Il ___ mange ___ pomme.", &m_font, 0, FALSE, &answers);
    ASSERT_EQ(texte.m_Lines.size(), 2u);
    EXPECT_EQ(LineTexts(texte, 0), (Words{"Il", " ", "_________", " ", "mange"}));
    EXPECT_EQ(LineTexts(texte, 1), (Words{"_________", " ", "pomme", "."}));
    EXPECT_TRUE(texte.m_Flags & CTexte::GAP_MODE);

    struct GapCase { int gap; RECT want; };
    const GapCase gaps[] = {
        {0, {32, 2, 122, 22}}, {1, {2, 24, 92, 44}}, {2, {0, 0, 0, 0}}, {-1, {0, 0, 0, 0}},
    };
    for (const GapCase& g : gaps) {
        RECT r{9, 9, 9, 9};
        EXPECT_EQ(texte.GetGapRect(g.gap, &r), 1) << g.gap;
        EXPECT_EQ(r, g.want) << g.gap;
    }

    struct HitCase { const char* name; int x, y; POINT want; };
    const HitCase hits[] = {
        {"on a word", 10, 10, {0, 0}},
        {"on the blank between two words", 25, 10, {-1, -1}},
        {"on a gap", 50, 10, {-1, -1}},
        {"on the fifth word", 150, 10, {4, 0}},
        {"between the lines, upper half", 150, 23, {4, 0}},
        {"second line", 120, 30, {2, 1}},
        {"right of the words", 500, 10, {-1, -1}},
        {"below the lines", 10, 700, {-1, -1}},
    };
    for (const HitCase& h : hits) EXPECT_EQ(texte.HitTest(h.x, h.y), h.want) << h.name;

    // Word 4 is "mange". It starts at 132 after the gap (32 + 90) and a blank, and it is 50 wide.
    EXPECT_EQ(texte.GetWordRect(4, 0), (RECT{132, 2, 182, 23}));
    struct OutCase { int word, line; };
    // These word and line indexes are out of range in each direction. They give an empty
    // rectangle, an empty string and a cleared selection.
    const OutCase outs[] = {{5, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const OutCase& o : outs) {
        EXPECT_EQ(texte.GetWordRect(o.word, o.line), (RECT{0, 0, 0, 0})) << o.word << "," << o.line;
        EXPECT_STREQ(texte.SelectWord(o.word, o.line), "") << o.word << "," << o.line;
        EXPECT_EQ(texte.m_SelWord, -1);
        EXPECT_EQ(texte.m_SelLine, -1);
    }
    EXPECT_STREQ(texte.SelectWord(4, 0), "mange");
    EXPECT_EQ(texte.m_SelWord, 4);

    // A new layout without answers leaves gap mode and the gaps.
    texte.Layout("___ x", nullptr, 0, FALSE);
    EXPECT_FALSE(texte.m_Flags & CTexte::GAP_MODE);
    EXPECT_EQ(texte.GetGapRect(0, nullptr), -1);
    EXPECT_EQ(LineTexts(texte, 0), (Words{"___", " ", "x"}));
}

TEST_F(CTexteFake, GapsOfDroppedLinesAreNotReported)
{
    struct Case { const char* name; LONG boxHeight; size_t lines; int lastGap; };
    const Case cases[] = {
        {"both lines kept", 100, 2, 1},
        {"the second line dropped", 30, 1, 0},
        {"no line kept", 10, 0, -1},
    };
    for (const Case& c : cases) {
        CTexte texte;
        // Lines are 22 pixels high. A box 30 high holds only the first line, and a box 10 high
        // holds none. GetGapRect(0, nullptr) returns the number of the last gap it can report, or
        // -1 when there is none.
        texte.SetLayout(204, c.boxHeight, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
        CStringArray answers;
        answers.Add("x");
        texte.Layout("a ___\nb ___", &m_font, 0, FALSE, &answers);
        EXPECT_EQ(texte.m_Lines.size(), c.lines) << c.name;
        EXPECT_EQ(texte.GetGapRect(0, nullptr), c.lastGap) << c.name;
        for (int g = 0; g <= c.lastGap; ++g) {
            RECT r{};
            texte.GetGapRect(g, &r);
            // Each gap begins after "a" and a blank, at x 22, and is three underscores (30 pixels)
            // wide. Each line is 22 pixels below the one before.
            EXPECT_EQ(r, (RECT{22, 2 + 22 * g, 52, 22 + 22 * g})) << c.name << " gap " << g;
        }
    }
}

TEST_F(CTexteFake, AGapCutToFitKeepsOneGapNumber)
{
    // Font 16: a character 8 wide; box 100: 12 characters inside the margins.
    struct Case {
        const char* name;
        const char* answer;
        const char* text;
        std::vector<Words> lines;
        std::vector<RECT> gaps;  // gap k of the text, the rectangle of its first piece
    };
    const Case cases[] = {
        {"a 14-letter answer: each gap cut in two", "abcdefghijklmn", "a ___ b ___",
         {{"a"}, {"____________"}, {"____", " ", "b"}, {"____________"}, {"____"}},
         {{2, 18, 98, 34}, {2, 52, 98, 68}}},
        {"a gap that fits is not cut", "abcdefghij", "___ b ___",
         {{"____________"}, {"b"}, {"____________"}},
         {{2, 1, 98, 17}, {2, 35, 98, 51}}},
        {"a 30-letter answer: each gap cut in three", "abcdefghijklmnopqrstuvwxyzabcd", "___ ___",
         {{"____________"}, {"____________"}, {"________"}, {"____________"}, {"____________"}, {"________"}},
         {{2, 1, 98, 17}, {2, 52, 98, 68}}},
    };
    LOGFONT lf = MakeLogFont(16);
    CFont font;
    font.CreateFontIndirect(&lf);
    for (const Case& c : cases) {
        CTexte texte;
        texte.SetLayout(100, 768, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
        CStringArray answers;
        answers.Add(c.answer);
        answers.Add("x");
        texte.Layout(c.text, &font, 0, FALSE, &answers);
        std::vector<Words> lines;
        for (size_t l = 0; l < texte.m_Lines.size(); ++l) lines.push_back(LineTexts(texte, l));
        EXPECT_EQ(lines, c.lines) << c.name;
        // GetGapRect returns the last gap number, so the count of gaps is this value plus one.
        ASSERT_EQ(texte.GetGapRect(0, nullptr), static_cast<int>(c.gaps.size()) - 1) << c.name;
        for (size_t g = 0; g < c.gaps.size(); ++g) {
            RECT r{};
            texte.GetGapRect(static_cast<int>(g), &r);
            EXPECT_EQ(r, c.gaps[g]) << c.name << " gap " << g;
        }
        // Every piece of a gap is hidden like the gap.
        CRecordingDC dc;
        texte.Draw(&dc, 0, 0);
        // No recorded call draws an underscore, so no piece of any gap is written.
        for (const CRecordingDC::Call& call : dc.GetCalls()) EXPECT_EQ(call.bytes.find('_'), std::string::npos) << c.name;
    }
}

TEST_F(CTexteFake, DrawingRecorded)
{
    const COLORREF navy = RGB(0, 0, 128);
    const COLORREF yellow = RGB(255, 255, 0);
    const COLORREF red = RGB(255, 0, 0);
    struct Drawn { std::string text; LONG x, y; int bkMode; COLORREF bk, color; };
    struct Case {
        const char* name;
        COLORREF back;
        int selWord;
        bool highlight;
        std::vector<LONG> fill;
        std::vector<Drawn> drawn;
    };
    // Draw at (10, 20) shifts every word by that offset. "Il" at x 2, y 2 in the box is drawn at
    // 12, 22. Gaps are never drawn, which is why there is no call between the two blanks.
    const Case cases[] = {
        {"no background, nothing selected", CTexte::NO_COLOR, -1, false, {},
         {{"Il", 12, 22, TRANSPARENT, 0, navy},
          {" ", 32, 22, TRANSPARENT, 0, navy},
          {" ", 132, 22, TRANSPARENT, 0, navy},
          {"mange", 142, 22, TRANSPARENT, 0, navy},
          {" ", 102, 44, TRANSPARENT, 0, navy},
          {"pomme", 112, 44, TRANSPARENT, 0, navy},
          {".", 162, 44, TRANSPARENT, 0, navy}}},
        {"background, selected word", yellow, 4, false, {10, 20, 214, 788, static_cast<LONG>(yellow)},
         {{"Il", 12, 22, TRANSPARENT, 0, navy},
          {" ", 32, 22, TRANSPARENT, 0, navy},
          {" ", 132, 22, TRANSPARENT, 0, navy},
          {"mange", 142, 22, OPAQUE, navy, yellow},
          {" ", 102, 44, TRANSPARENT, 0, navy},
          {"pomme", 112, 44, TRANSPARENT, 0, navy},
          {".", 162, 44, TRANSPARENT, 0, navy}}},
        {"selected word without background, highlight", CTexte::NO_COLOR, 4, true, {},
         {{"Il", 12, 22, TRANSPARENT, 0, navy},
          {" ", 32, 22, TRANSPARENT, 0, navy},
          {" ", 132, 22, TRANSPARENT, 0, navy},
          {"mange", 142, 22, OPAQUE, navy, CTexte::PALETTE_WHITE},
          {" ", 102, 44, TRANSPARENT, 0, navy},
          {"pomme", 112, 44, TRANSPARENT, 0, red},
          {".", 162, 44, TRANSPARENT, 0, red}}},
    };
    for (const Case& c : cases) {
        CTexte texte;
        texte.SetLayout(204, 768, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
        texte.m_TextColor = navy;
        texte.m_BackColor = c.back;
        CStringArray answers;
        answers.Add("abc");
        answers.Add("abcdefg");
        texte.Layout("Il ___ mange ___ pomme.", &m_font, 0, FALSE, &answers);
        if (c.selWord >= 0) texte.SelectWord(c.selWord, 0);
        if (c.highlight) {
            texte.AddHighlightRange(0, 12, RGB(0, 255, 0), FALSE);
            texte.AddHighlightRange(17, 22, red, TRUE);           // drops the first range
            texte.AddHighlightRange(-1, 5, RGB(9, 9, 9), FALSE);  // ignored
        }
        CRecordingDC dc;
        EXPECT_TRUE(texte.Draw(&dc, 10, 20));
        std::vector<CRecordingDC::Call> fills = dc.GetCalls("FillRect");
        if (c.fill.empty()) {
            EXPECT_TRUE(fills.empty()) << c.name;
        } else {
            ASSERT_EQ(fills.size(), 1u) << c.name;
            EXPECT_EQ(fills[0].args, c.fill) << c.name;
        }
        // The text uses an ANSI font, so it is drawn byte for byte with TextOutA and never with
        // TextOutW.
        EXPECT_TRUE(dc.GetCalls("TextOutW").empty()) << c.name;
        std::vector<CRecordingDC::Call> texts = dc.GetCalls("TextOutA");
        ASSERT_EQ(texts.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < texts.size(); ++i) {
            const Drawn& d = c.drawn[i];
            EXPECT_EQ(texts[i].bytes, d.text) << c.name << " #" << i;
            EXPECT_EQ(texts[i].args[0], d.x) << c.name << " " << d.text;
            EXPECT_EQ(texts[i].args[1], d.y) << c.name << " " << d.text;
            EXPECT_EQ(texts[i].bkMode, d.bkMode) << c.name << " " << d.text;
            if (d.bkMode == OPAQUE) {
                EXPECT_EQ(texts[i].bkColor, d.bk) << c.name << " " << d.text;
            }
            EXPECT_EQ(texts[i].textColor, d.color) << c.name << " " << d.text;
            EXPECT_EQ(texts[i].fontHeight, 20) << c.name << " " << d.text;
        }
    }
}

TEST_F(CTexteFake, DrawingPutsTheContextBack)
{
    CTexte texte;
    texte.m_CharExtra = 3;
    texte.m_TextColor = RGB(1, 1, 1);
    texte.Layout("aa\nbb", &m_font, 0, FALSE);
    texte.SelectWord(0, 0);
    CRecordingDC dc;
    CFont other;
    LOGFONT lf = MakeLogFont(-9);
    other.CreateFontIndirect(&lf);
    // This font and state are set on the context before Draw and are checked again afterwards.
    // They show that Draw puts back the font, the character extra, the background mode and the
    // colours it changed.
    dc.SelectObject(&other);
    dc.SetTextCharacterExtra(1);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(4, 5, 6));
    dc.SetTextColor(RGB(7, 8, 9));
    dc.ClearCalls();
    texte.Draw(&dc, 0, 0);
    std::vector<CRecordingDC::Call> texts = dc.GetCalls("TextOutA");
    ASSERT_EQ(texts.size(), 2u);  // the line feed is not drawn
    EXPECT_EQ(texts[0].bytes, "aa");
    EXPECT_EQ(texts[1].bytes, "bb");
    EXPECT_EQ(texts[0].charExtra, 3);
    EXPECT_EQ(texts[1].fontHeight, 20);
    EXPECT_EQ(dc.GetTextCharacterExtra(), 1);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetBkColor(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetTextColor(), RGB(7, 8, 9));
    EXPECT_EQ(dc.GetCurrentFont(), &other);
    // The character extra also widens the measured words.
    EXPECT_EQ(texte.m_Lines[0].m_Words[0].m_Cx, 26);

    // Nothing laid out: nothing drawn, nothing changed.
    CTexte empty;
    dc.ClearCalls();
    EXPECT_TRUE(empty.Draw(&dc, 0, 0));
    EXPECT_TRUE(dc.GetCalls().empty());
}

TEST_F(CTexteFake, DoubleByteDrawing)
{
    struct Case { const char* name; std::string text; std::u16string drawn; LONG cx; };
    const Case cases[] = {
        {"valid Shift-JIS draws as UTF-16", Mb(932, u"あい"), u"あい", 40},
        // Measured with the default character for the bad lead byte, then the space.
        {"an invalid sequence draws nothing", "\x82\xA0\x81\x20", u"", 50},
    };
    for (const Case& c : cases) {
        CFont font;
        LOGFONT lf = MakeLogFont(20, SHIFTJIS_CHARSET);
        font.CreateFontIndirect(&lf);
        CTexte texte;
        // m_CharBreak is set directly, so Layout keeps Shift-JIS words whole.
        texte.m_CharBreak = 0;
        texte.Layout(c.text.c_str(), &font, 0, FALSE);
        EXPECT_EQ(texte.m_Font.m_CharSet, SHIFTJIS_CHARSET) << c.name;
        EXPECT_EQ(texte.m_Font.m_DoubleByte, 1) << c.name;
        EXPECT_EQ(texte.m_Font.m_CodePage, 932u) << c.name;
        CRecordingDC dc;
        texte.Draw(&dc, 0, 0);
        // A double-byte font is drawn only with TextOutW, after the text is converted to UTF-16
        // through code page 932.
        EXPECT_TRUE(dc.GetCalls("TextOutA").empty()) << c.name;
        std::vector<CRecordingDC::Call> texts = dc.GetCalls("TextOutW");
        if (c.drawn.empty()) {
            EXPECT_TRUE(texts.empty()) << c.name;
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(texts[0].text, c.drawn) << c.name;
        }
        // Measuring converts with replacement characters.
        CRecordingDC measure;
        EXPECT_EQ(texte.GetTextExtent(&measure, c.text.c_str()).cx, c.cx) << c.name;
        // Each GetTextExtent call here makes exactly one LPtoDP call.
        EXPECT_EQ(measure.GetCalls("LPtoDP").size(), 1u) << c.name;
    }
}

TEST_F(CTexteFake, DrawingInTheContextCharacterSet)
{
    struct Case { const char* name; BYTE charSet; std::string text; BOOL result; std::u16string drawn; };
    // DrawTextInDCCharset converts with the character set of the font selected in the context.
    // When conversion fails it returns FALSE and draws nothing. Empty text returns TRUE and also
    // draws nothing.
    const Case cases[] = {
        {"empty text", SHIFTJIS_CHARSET, "", TRUE, u""},
        {"Shift-JIS", SHIFTJIS_CHARSET, Mb(932, u"あ"), TRUE, u"あ"},
        {"invalid in Shift-JIS", SHIFTJIS_CHARSET, "\x81\x20", FALSE, u""},
        {"Cyrillic", RUSSIAN_CHARSET, "\xC4\xE0", TRUE, u"Да"},
        {"1252", ANSI_CHARSET, "\x80", TRUE, u"€"},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        CFont font;
        LOGFONT lf = MakeLogFont(20, c.charSet);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.ClearCalls();
        EXPECT_EQ(DrawTextInDCCharset(&dc, 3, 4, c.text.c_str()), c.result) << c.name;
        std::vector<CRecordingDC::Call> texts = dc.GetCalls("TextOutW");
        if (c.drawn.empty()) {
            EXPECT_TRUE(texts.empty()) << c.name;
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(texts[0].text, c.drawn) << c.name;
            // The recorded arguments are x, y and the length in UTF-16 units, not bytes.
            EXPECT_EQ(texts[0].args, (std::vector<LONG>{3, 4, static_cast<LONG>(c.drawn.size())})) << c.name;
            LONG width = 0;
            for (char16_t ch : c.drawn) width += CRecordingDC::CharWidth(20, ch);
            // The measured width is the sum of the fake's widths for the converted characters.
            EXPECT_EQ(GetTextExtentInDCCharset(&dc, c.text.c_str()).cx, width) << c.name;
        }
    }
}

TEST(CTexteCairo, WordsHoldTextPixelsAndGapsNone)
{
    CFont font;
    LOGFONT lf = MakeLogFont(-24, ANSI_CHARSET, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    CTexte texte;
    texte.SetLayout(300, 200, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
    texte.m_TextColor = RGB(0, 0, 255);
    CStringArray answers;
    answers.Add("chat");
    // Real metrics from a DejaVu Sans font laid out on the Cairo context. Gap rectangles come from
    // layout alone, and GetGapRect(0, nullptr) reports 1, the last of the two gaps.
    SIZE size = texte.Layout("Le ___ mange une souris, le ___ dort.", &font, 0, FALSE, &answers);
    ASSERT_GE(texte.m_Lines.size(), 2u);
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(texte.GetFontParam(), 24);
    ASSERT_EQ(texte.GetGapRect(0, nullptr), 1);

    CCairoDC dc(300, 200);
    texte.Draw(&dc, 0, 0);
    // Counts the pixels of exactly the text colour inside a rectangle. Anti-aliased edges in other
    // shades are not counted.
    auto count = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (dc.GetPixel(x, y) == RGB(0, 0, 255)) ++n;
        return n;
    };
    int words = 0;
    for (size_t l = 0; l < texte.m_Lines.size(); ++l)
        for (size_t w = 0; w < texte.m_Lines[l].m_Words.size(); ++w) {
            // Only numbered words are checked for ink. Words numbered -1 are skipped.
            if (texte.m_Lines[l].m_Words[w].m_Number == -1) continue;
            ++words;
            EXPECT_GT(count(texte.GetWordRect(static_cast<int>(w), static_cast<int>(l))), 0)
                << texte.m_Lines[l].m_Words[w].m_Text.str();
        }
    EXPECT_EQ(words, 6);
    for (int g = 0; g < 2; ++g) {
        RECT r{};
        texte.GetGapRect(g, &r);
        EXPECT_GT(r.right - r.left, 0) << g;
        // Each gap has a width but no pixel in the text colour, because Draw leaves gaps blank.
        EXPECT_EQ(count(r), 0) << g;
    }
}

namespace {

// Every word of a layout: line, text, left edge, width, top.
std::vector<std::string> Placement(const CTexte& texte)
{
    // Turns each word into one string holding its line, text, left edge, width and line top. Two
    // layouts can then be compared with a single equality that names any word that differs.
    std::vector<std::string> out;
    for (size_t l = 0; l < texte.m_Lines.size(); ++l)
        for (const CTexte::CLigne::CMot& w : texte.m_Lines[l].m_Words)
            out.push_back(std::to_string(l) + " '" + w.m_Text.str() + "' x" + std::to_string(w.m_X) + " cx" +
                          std::to_string(w.m_Cx) + " y" + std::to_string(texte.m_Lines[l].m_Y));
    return out;
}

}  // namespace

// Shrinking realises font after font on one context: the layout it ends with
// is the one that font gives at once.
TEST(CTexteCairo, ShrunkLayoutIsTheLayoutOfItsLastFont)
{
    struct Case { const char* name; LONG height; LONG width, boxHeight; BOOL multiLines; const char* text; };
    const Case cases[] = {
        {"character height, lines too many", -30, 220, 60, TRUE,
         "Le chat mange une souris pendant que l'enfant regarde la t\xE9l\xE9vision."},
        {"cell height, one line", 40, 200, 200, FALSE, "Extraordinairement long mot"},
        {"a word wider than the box", -36, 90, 200, TRUE, "Biblioth\xE8ques et gar\xE7ons"},
    };
    for (const Case& c : cases) {
        CFont font;
        LOGFONT lf = MakeLogFont(c.height, ANSI_CHARSET, "DejaVu Sans");
        font.CreateFontIndirect(&lf);
        CTexte shrunk;
        shrunk.SetLayout(c.width, c.boxHeight, FALSE, CTexte::ALIGN_JUSTIFY, FALSE, c.multiLines, TRUE);
        SIZE shrunkSize = shrunk.Layout(c.text, &font, 0, TRUE);
        // The font the shrink loop ended with.
        LOGFONT last = shrunk.m_Font.m_pFont->GetLogFontRef();
        EXPECT_NE(last.lfHeight, c.height) << c.name << ": the font shrank";

        CFont lastFont;
        // Builds that same font afresh and lays out the same text with it, without shrinking. Any
        // state left by the earlier, larger fonts on the shared context would show up as a
        // difference.
        lastFont.CreateFontIndirect(&last);
        CTexte direct;
        direct.SetLayout(c.width, c.boxHeight, FALSE, CTexte::ALIGN_JUSTIFY, FALSE, c.multiLines, TRUE);
        SIZE directSize = direct.Layout(c.text, &lastFont, 0, FALSE);
        EXPECT_EQ(Placement(shrunk), Placement(direct)) << c.name;
        EXPECT_EQ(shrunkSize, directSize) << c.name;
        EXPECT_EQ(shrunk.GetFontParam(), direct.GetFontParam()) << c.name;
    }
}

// Two layouts with their own fonts measuring in turn on one context measure
// as each does on a context of its own, with and without character extra.
TEST(CTexteCairo, LayoutsTakingTurnsOnOneContext)
{
    CFont sans, serif;
    LOGFONT sansLf = MakeLogFont(-18, ANSI_CHARSET, "DejaVu Sans");
    LOGFONT serifLf = MakeLogFont(26, EASTEUROPE_CHARSET, "DejaVu Serif");
    sansLf.lfItalic = 1;
    sans.CreateFontIndirect(&sansLf);
    serif.CreateFontIndirect(&serifLf);
    CTexte first, second;
    // Each object keeps its own font: one italic with a negative height, the other using a
    // different character set with a positive height.
    first.SetFont(&sans);
    second.SetFont(&serif);
    const char* words[] = {"Wolfgang", " ", "\x8A\xE9", "AV", "Wolfgang", "t\xE9l\xE9"};
    CCairoDC shared(10, 10);
    for (int extra : {0, 3}) {
        // The extra is set on the shared context and again on each fresh context, so both sides
        // measure with the same spacing.
        shared.SetTextCharacterExtra(extra);
        for (const char* word : words)
            for (CTexte* texte : {&first, &second}) {
                CCairoDC own(10, 10);
                own.SetTextCharacterExtra(extra);
                // If one object's measuring left its font or settings selected, the next object's
                // measurement on the shared context would differ from the one on its own fresh
                // context.
                EXPECT_EQ(texte->GetTextExtent(&shared, word), texte->GetTextExtent(&own, word))
                    << word << (texte == &first ? ", sans" : ", serif") << ", extra " << extra;
            }
    }
}
