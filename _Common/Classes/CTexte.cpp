/*
 * Lays words out in a box and draws them. Layout resets the state, then loops: CutWords splits the
 * text into words, WidenGaps turns underscore words into answer-sized gaps, and MeasureWords
 * measures, cuts or shrinks the font. BuildLines then fills m_Lines under the charset's break
 * rules, and CheckFit accepts, trims, or shrinks the font and starts again. AlignLines and
 * PlaceLines finally set each word's x and each line's y, which HitTest, GetWordRect, GetGapRect
 * and Draw read. Double-byte charsets are measured and drawn as UTF-16 converted through the
 * font's code page.
 */
#include "CTexte.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CodePage.h"
#include "ScreenDC.h"

namespace {

// Multibyte text to UTF-16; with MB_ERR_INVALID_CHARS an invalid sequence gives nothing.
std::u16string ToWide(UINT codePage, DWORD flags, LPCSTR text, int length)
{
    // Null or empty input gives an empty string; the first call only asks for the needed length.
    if (!text || length <= 0) return {};
    int n = MultiByteToWideChar(codePage, flags, text, length, nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    n = MultiByteToWideChar(codePage, flags, text, length, wide.data(), n);
    // If the second conversion fails the result is emptied rather than left as zeros.
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

int Length(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Selects a font for the time of a call.
class FontSelection {
public:
    // With no font nothing is selected, and the destructor then restores nothing.
    FontSelection(CDC* dc, CFont* font) : m_dc(dc), m_old(font ? dc->SelectObject(font) : nullptr) {}
    ~FontSelection()
    {
        if (m_old) m_dc->SelectObject(m_old);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    CDC* m_dc;
    CFont* m_old;
};

}  // namespace

bool IsBlankAt(LPCSTR p, const CTexte::CPolice& font, int* length)
{
    int n = 0;
    // An ASCII space is a one-byte blank; with the Shift-JIS charset the pair 0x81 0x40 is a
    // two-byte blank. p[1] is read only when p[0] is nonzero, so at worst it is the terminator.
    if (p[0] == ' ')
        n = 1;
    else if (font.m_CharSet == SHIFTJIS_CHARSET && BYTE(p[0]) == 0x81 && BYTE(p[1]) == 0x40)
        n = 2;
    if (length) *length = n;
    return n != 0;
}

CTexte::CTexte() = default;

CTexte::~CTexte() { Reset(); }

// ---- font ----------------------------------------------------------------

void CTexte::SetCharSet(BYTE charSet)
{
    m_Font.m_CharSet = charSet;
    // Only these five charsets count as double-byte; a charset the system cannot translate leaves
    // code page 0.
    m_Font.m_DoubleByte = (charSet == SHIFTJIS_CHARSET || charSet == HANGUL_CHARSET || charSet == JOHAB_CHARSET ||
                           charSet == GB2312_CHARSET || charSet == CHINESEBIG5_CHARSET)
                              ? 1
                              : 0;
    CHARSETINFO info{};
    m_Font.m_CodePage = TranslateCharsetInfo(DWORD(charSet), &info, TCI_SRCCHARSET) ? info.ciACP : 0;
}

void CTexte::ReadFontMetrics()
{
    std::unique_ptr<CDC> dc = CreateScreenDC();
    TEXTMETRIC tm{};
    {
        FontSelection selection(dc.get(), m_Font.m_pFont.get());
        dc->GetTextMetrics(&tm);
    }
    m_Font.m_Height = tm.tmHeight;
    m_Font.m_Leading = tm.tmExternalLeading;
    // The charset and code page follow the font actually realised, not the one requested.
    SetCharSet(tm.tmCharSet);
    m_Font.m_RightToLeft = (tm.tmCharSet == HEBREW_CHARSET || tm.tmCharSet == ARABIC_CHARSET) ? 1 : 0;
}

void CTexte::TakeFont(const LOGFONT& lf)
{
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    m_Font.m_pFont = std::move(font);
    ReadFontMetrics();
}

void CTexte::SetFont(CFont* font)
{
    LOGFONT lf;
    // The font cannot change while laid-out lines exist, since their widths were measured with the
    // old one; Layout calls Reset first and then TakeFont directly.
    if (!m_Lines.empty() || !font || !font->GetLogFont(&lf)) return;
    TakeFont(lf);
}

bool CTexte::CanShrink() const
{
    if (!m_Font.m_pFont || !m_Font.m_pFont->IsCreated()) return false;
    LONG h = m_Font.m_pFont->GetLogFontRef().lfHeight;
    // Heights of 1 and -1 are the floor that ShrinkFont stops at.
    return h != 1 && h != -1;
}

BOOL CTexte::ShrinkFont()
{
    // Returns TRUE even when it changes nothing; callers test CanShrink to see the floor.
    if (!CanShrink()) return TRUE;
    LOGFONT lf = m_Font.m_pFont->GetLogFontRef();
    // A height beyond what fonts are realised at first comes down to that limit.
    lf.lfHeight = std::clamp(lf.lfHeight, -CDC::MAX_FONT_HEIGHT, CDC::MAX_FONT_HEIGHT);
    // One unit toward zero, keeping the sign: -12 becomes -11, 12 becomes 11, and 0 becomes -1.
    lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight + 1 : lf.lfHeight > 0 ? lf.lfHeight - 1 : -1;
    TakeFont(lf);
    return TRUE;
}

LONG CTexte::GetFontParam() { return m_Font.m_Height; }

// ---- measuring and drawing words -----------------------------------------

SIZE CTexte::GetTextExtent(CDC* dc, LPCSTR text)
{
    SIZE size{0, 0};
    if (!dc || !text) return size;
    FontSelection selection(dc, m_Font.m_pFont.get());
    if (m_Font.m_DoubleByte) {
        // Flags 0 lets invalid bytes be replaced, so a bad sequence still gets a width, whereas
        // DrawWord draws nothing for it.
        std::u16string wide = ToWide(m_Font.m_CodePage, 0, text, Length(text));
        dc->GetTextExtentPoint32W(wide.c_str(), static_cast<int>(wide.size()), &size);
        dc->LPtoDP(&size);
    } else {
        dc->GetTextExtentPoint32A(text, Length(text), &size);
    }
    return size;
}

SIZE CTexte::GetTextExtentW(CDC* dc, LPCWSTR text, int count)
{
    SIZE size{0, 0};
    if (!dc || !text) return size;
    FontSelection selection(dc, m_Font.m_pFont.get());
    dc->GetTextExtentPoint32W(text, count, &size);
    dc->LPtoDP(&size);
    return size;
}

void CTexte::DrawText(CDC* dc, int x, int y, LPCSTR text)
{
    if (!dc || !text || !*text) return;
    FontSelection selection(dc, m_Font.m_pFont.get());
    DrawWord(dc, x, y, text);
}

void CTexte::DrawWord(CDC* dc, int x, int y, LPCSTR text)
{
    // DrawWord expects the font to be selected already, as DrawText does.
    if (m_Font.m_DoubleByte) {
        std::u16string wide = ToWide(m_Font.m_CodePage, MB_ERR_INVALID_CHARS, text, Length(text));
        if (!wide.empty()) dc->TextOutW(x, y, wide.c_str(), static_cast<int>(wide.size()));
    } else {
        dc->TextOutA(x, y, text, Length(text));
    }
}

void CTexte::DrawTextW(CDC* dc, int x, int y, LPCWSTR text, int count)
{
    if (!dc || !text) return;
    FontSelection selection(dc, m_Font.m_pFont.get());
    dc->TextOutW(x, y, text, count);
}

BOOL DrawTextInDCCharset(CDC* dc, int x, int y, LPCSTR text)
{
    // Unlike the member functions, these use the code page of the DC's current charset; empty text
    // counts as drawn.
    if (!text || !*text) return TRUE;
    if (!dc) return FALSE;
    UINT codePage = CDC::CodePageOfCharset(static_cast<BYTE>(dc->GetTextCharset()));
    std::u16string wide = ToWide(codePage, MB_ERR_INVALID_CHARS, text, Length(text));
    if (wide.empty()) return FALSE;
    dc->TextOutW(x, y, wide.c_str(), static_cast<int>(wide.size()));
    return TRUE;
}

SIZE GetTextExtentInDCCharset(CDC* dc, LPCSTR text)
{
    SIZE size{0, 0};
    if (!dc || !text) return size;
    UINT codePage = CDC::CodePageOfCharset(static_cast<BYTE>(dc->GetTextCharset()));
    std::u16string wide = ToWide(codePage, 0, text, Length(text));
    dc->GetTextExtentPoint32W(wide.c_str(), static_cast<int>(wide.size()), &size);
    return size;
}

// ---- characters and words --------------------------------------------------

int CTexte::CharLength(LPCSTR p) const
{
    // A lead byte counts as two bytes only when a trail byte follows, so a lead byte just before
    // the terminator is one character.
    return (p[1] != '\0' && IsDBCSLeadByteEx(m_Font.m_CodePage, BYTE(p[0]))) ? 2 : 1;
}

WORD CTexte::CharCode(LPCSTR p) const
{
    // The lead byte is the high byte: 0x81 0x40 gives 0x8140.
    return CharLength(p) == 2 ? MAKEWORD(BYTE(p[1]), BYTE(p[0])) : WORD(BYTE(p[0]));
}

WORD CTexte::FirstCode(const CString& text) const { return text.IsEmpty() ? 0 : CharCode(text); }

int CTexte::CountChars(const CString& text) const
{
    int n = 0;
    for (LPCSTR p = text; *p; p += CharLength(p)) ++n;
    return n;
}

bool CTexte::IsLineFeedWord(const CMot& word)
{
    int n = word.m_Text.GetLength();
    return n > 0 && word.m_Text[n - 1] == '\n';
}

bool CTexte::IsBlankWord(const CMot& word) const
{
    // Leading carriage returns are skipped, so a word cut as "\r " is still blank.
    LPCSTR p = word.m_Text;
    while (*p == '\r') ++p;
    return IsBlankAt(p, m_Font, nullptr);
}

void CTexte::CutWords(LPCSTR text, std::vector<CMot>& words, const CBreakChars::CSet* westernBreaks) const
{
    words.clear();
    if (!text) return;
    CBreakChars::Rules rules = CBreakChars::Get().ForCharset(m_Font.m_CharSet);
    // The caller's set, with its extra break characters, replaces only the Western set; other
    // charsets keep their own.
    const CBreakChars::CSet& breaks = (westernBreaks && rules.breaks == &CBreakChars::Get().WesternBreaks())
                                          ? *westernBreaks
                                          : *rules.breaks;
    const bool charMode = m_Font.m_DoubleByte && m_CharBreak;
    // Only runs of non-break characters get a number; SetText with wordsOnly and HitTest skip
    // words whose number stays -1.
    LONG number = 0;
    LPCSTR p = text;
    while (*p) {
        CMot word;
        word.m_Offset = static_cast<LONG>(p - text);
        LPCSTR start = p;
        LPCSTR end;
        int blank = 0;
        while (*p == '\r') ++p;  // a carriage return stays with what follows
        if (!*p) {
            end = p;
        } else if (IsBlankAt(p, m_Font, &blank)) {
            // The word's text holds the first blank only, but p skips all that follow, so three
            // spaces give a one-space word and the next word's offset starts after all three.
            p += blank;
            end = p;
            int more = 0;
            while (IsBlankAt(p, m_Font, &more)) p += more;
        } else if (*p == '\n') {
            // A line feed ends its word, so "\r\n" is one word ending in LF.
            end = ++p;
        } else if (charMode) {
            // One character per word, except that a character barred from line ends, or followed
            // by one barred from line starts, pulls the next one in.
            for (;;) {
                WORD current = CharCode(p);
                p += CharLength(p);
                if (!*p || *p == '\n') break;  // a line feed stays a word of its own
                if (!rules.notAtLineEnd->Contains(current) && !rules.notAtLineStart->Contains(CharCode(p))) break;
            }
            end = p;
        } else if (!breaks.Contains(CharCode(p))) {
            while (*p && !breaks.Contains(CharCode(p))) p += CharLength(p);
            end = p;
            word.m_Number = number++;
        } else {
            // A run of break characters, stopping at a blank or line feed, forms an unnumbered
            // word.
            while (*p && *p != '\n' && !IsBlankAt(p, m_Font, nullptr) && breaks.Contains(CharCode(p)))
                p += CharLength(p);
            end = p;
        }
        // The word text keeps its leading carriage returns while m_Offset points at the first of
        // them.
        word.m_Text = CString(start, static_cast<int>(end - start));
        words.push_back(std::move(word));
    }
}

void CTexte::SetText(LPCSTR text, CStringArray& words, BOOL charBreak, BYTE charSet, BOOL wordsOnly)
{
    m_CharBreak = charBreak ? 1 : 0;
    SetCharSet(charSet);
    std::vector<CMot> cut;
    CutWords(text, cut, nullptr);
    // Appends to words without clearing it.
    for (const CMot& word : cut)
        if (!wordsOnly || word.m_Number != -1) words.Add(word.m_Text);
}

void CTexte::GetWordSpans(LPCSTR text, BYTE charSet, CxArray<WORD>& offsets, CxArray<WORD>& lengths,
                          CxArray<WORD>& numbers, BOOL charBreak)
{
    m_CharBreak = charBreak ? 1 : 0;
    SetCharSet(charSet);
    offsets.RemoveAll();
    lengths.RemoveAll();
    numbers.RemoveAll();
    std::vector<CMot> cut;
    CutWords(text, cut, nullptr);
    for (const CMot& word : cut) {
        // Values are stored as WORD, so offsets above 65535 wrap and a number of -1 becomes 65535.
        offsets.Add(static_cast<WORD>(word.m_Offset));
        lengths.Add(static_cast<WORD>(word.m_Text.GetLength()));
        numbers.Add(static_cast<WORD>(word.m_Number));
    }
}

void CTexte::Reset()
{
    m_SelWord = m_SelLine = -1;
    m_Lines.clear();
    m_Answers.RemoveAll();
    m_Gaps.clear();
    m_Tag = 0;
    // Font, layout settings and highlight ranges survive a Reset; only the laid-out result,
    // selection and gap mode are cleared.
    m_Flags &= ~DWORD(GAP_MODE);
}

// ---- layout ---------------------------------------------------------------

BOOL CTexte::SetLayout(LONG width, LONG height, BOOL charBreak, LONG align, BOOL spreadLines, BOOL multiLines,
                       BOOL measureBlanks)
{
    m_Width = width;
    m_Height = height;
    m_CharBreak = charBreak ? 1 : 0;
    m_Align = align;
    m_Flags = spreadLines ? (m_Flags | SPREAD_LINES) : (m_Flags & ~DWORD(SPREAD_LINES));
    m_Flags = multiLines ? (m_Flags | MULTI_LINES) : (m_Flags & ~DWORD(MULTI_LINES));
    m_MeasureBlanks = measureBlanks ? 1 : 0;
    return TRUE;
}

void CTexte::WidenGaps(std::vector<CMot>& words) const
{
    int longest = 0;
    // Every gap becomes as many underscores as the longest answer has characters, plus two:
    // answers "cat" and "horse" give seven.
    for (INT_PTR i = 0; i < m_Answers.GetSize(); ++i) longest = std::max(longest, CountChars(m_Answers[i]));
    for (CMot& word : words)
        if (word.m_Text.GetLength() > 0 && word.m_Text[0] == '_') {
            word.m_Text = CString('_', longest + 2);
            word.m_IsGap = 1;
        }
}

LONG CTexte::MeasureWord(CDC& dc, const CMot& word)
{
    // Line feeds have no width, and blanks none unless m_MeasureBlanks is set.
    if (IsLineFeedWord(word)) return 0;
    if (!m_MeasureBlanks && IsBlankWord(word)) return 0;
    return GetTextExtent(&dc, word.m_Text).cx;
}

void CTexte::SplitWord(CDC& dc, CMot word, std::vector<CMot>& out)
{
    // Pieces of the longest runs of whole characters that fit, at least one character each.
    for (;;) {
        const CString text = word.m_Text;
        LPCSTR s = text;
        // The first character is always kept, so every piece makes progress even when one
        // character is wider than the box.
        int cut = CharLength(s);
        while (s[cut]) {
            int next = cut + CharLength(s + cut);
            if (GetTextExtent(&dc, text.Left(next)).cx > InnerWidth()) break;
            cut = next;
        }
        if (!s[cut]) {
            out.push_back(std::move(word));
            return;
        }
        CMot piece = word;
        piece.m_Text = text.Left(cut);
        piece.m_Cx = GetTextExtent(&dc, piece.m_Text).cx;
        out.push_back(std::move(piece));
        // A gap keeps one number: the pieces after its first are not gaps of their own.
        if (word.m_IsGap) word.m_IsGap = GAP_PIECE;
        word.m_Text = text.Mid(cut);
        // The remainder's offset moves by the bytes cut, so InHighlight still matches it against
        // the text.
        word.m_Offset += cut;
        word.m_Cx = MeasureWord(dc, word);
        if (word.m_Cx <= InnerWidth()) {
            out.push_back(std::move(word));
            return;
        }
    }
}

void CTexte::MeasureWords(CDC& dc, std::vector<CMot>& words, bool& shrinking)
{
    const LONG inner = InnerWidth();
    size_t widest = words.size();
    LONG widestCx = 0;
    std::vector<CMot> measured;
    measured.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        CMot& word = words[i];
        word.m_Cx = MeasureWord(dc, word);
        if (word.m_Cx > inner && shrinking && word.m_Cx > widestCx) {
            widest = i;
            widestCx = word.m_Cx;
        }
        if (word.m_Cx > inner && !shrinking)
            SplitWord(dc, std::move(word), measured);
        else
            measured.push_back(std::move(word));
    }
    words.swap(measured);
    // In shrinking mode nothing was split, so widest still indexes the same word after the swap;
    // the font shrinks until that word fits.
    if (!shrinking || widest == words.size()) return;
    while (MeasureWord(dc, words[widest]) > inner) {
        if (!CanShrink()) {
            // The smallest font: go on as without shrinking, cutting what is too wide.
            shrinking = false;
            MeasureWords(dc, words, shrinking);
            return;
        }
        ShrinkFont();
    }
    // The font changed, so every width is measured again.
    for (CMot& word : words) word.m_Cx = MeasureWord(dc, word);
}

void CTexte::BuildLines(std::vector<CMot>& words)
{
    const LONG inner = InnerWidth();
    const bool charMode = m_Font.m_DoubleByte && m_CharBreak;
    CBreakChars::Rules rules = CBreakChars::Get().ForCharset(m_Font.m_CharSet);
    const size_t n = words.size();
    size_t i = 0;
    // Each pass skips leading blanks, then fills one line.
    for (;;) {
        while (i < n && IsBlankWord(words[i])) ++i;
        if (i >= n) break;
        m_Lines.emplace_back();
        CLigne& line = m_Lines.back();
        LONG lineCx = 0;
        while (i < n) {
            // The next unbreakable run, i to j - 1.
            size_t j = i;
            LONG runCx = 0;
            bool lineFeed = false;
            bool blankEnds = false;
            // A run grows word by word until a line feed, or a blank where breaking is allowed:
            // the word before it is not barred from line ends and the word after it not from line
            // starts. In character mode each word is a run of its own.
            while (j < n) {
                const CMot& word = words[j++];
                runCx += word.m_Cx;
                if (IsLineFeedWord(word)) {
                    lineFeed = true;
                    break;
                }
                if (charMode) break;
                if (!IsBlankWord(word)) continue;
                if (j == n) {
                    blankEnds = true;
                    break;
                }
                // words[j - 1] is the blank, j - 2 the word before it and j the word after it.
                WORD before = j >= 2 ? FirstCode(words[j - 2].m_Text) : 0;
                WORD after = FirstCode(words[j].m_Text);
                if (!rules.notAtLineEnd->Contains(before) && !rules.notAtLineStart->Contains(after)) {
                    blankEnds = true;
                    break;
                }
            }
            bool fits = lineCx + runCx <= inner;
            // A blank ending the run may hang past the edge, since trailing blanks are removed
            // below.
            if (!fits && blankEnds && IsBlankWord(words[j - 1])) fits = lineCx + runCx - words[j - 1].m_Cx <= inner;
            if (fits) {
                for (size_t k = i; k < j; ++k) line.m_Words.push_back(words[k]);
                lineCx += runCx;
                i = j;
                if (lineFeed) break;
                continue;
            }
            // A run wider than an empty line is placed word by word as far as it fits, at least
            // one word, so each pass places something; a run too wide for a started line goes to
            // the next line.
            if (line.m_Words.empty()) {
                line.m_Words.push_back(words[i]);
                lineCx += words[i].m_Cx;
                for (++i; i < j && lineCx + words[i].m_Cx <= inner; ++i) {
                    line.m_Words.push_back(words[i]);
                    lineCx += words[i].m_Cx;
                }
            }
            break;
        }
        while (!line.m_Words.empty() && IsBlankWord(line.m_Words.back())) line.m_Words.pop_back();
        // A line holding only blanks is dropped.
        if (line.m_Words.empty()) m_Lines.pop_back();
    }
}

bool CTexte::CheckFit(bool& shrinking)
{
    const LONG lineHeight = GetFontParam() + m_Font.m_Leading;
    const LONG innerHeight = m_Height - m_Margins.top - m_Margins.bottom;
    if (m_Lines.empty() || lineHeight <= 0) return true;
    const LONGLONG count = static_cast<LONGLONG>(m_Lines.size());
    if (count * lineHeight < innerHeight && (count == 1 || (m_Flags & MULTI_LINES))) return true;
    if (shrinking && !CanShrink()) shrinking = false;
    if (!shrinking) {
        // Trims to whole lines: an inner height of 60 keeps 3, so the three lines of that example
        // stay.
        LONG keep = std::max<LONG>(0, innerHeight / lineHeight);
        if (count > keep) m_Lines.resize(static_cast<size_t>(keep));
        return true;
    }
    ShrinkFont();
    // Cleared lines and a false return make Layout cut and measure again with the smaller font.
    m_Lines.clear();
    return false;
}

void CTexte::CollectGaps()
{
    m_Gaps.clear();
    if (!(m_Flags & GAP_MODE)) return;
    // Only m_IsGap 1 counts, so the later pieces of a split gap add no entry; x is the word index
    // and y the line index.
    for (size_t l = 0; l < m_Lines.size(); ++l)
        for (size_t w = 0; w < m_Lines[l].m_Words.size(); ++w)
            if (m_Lines[l].m_Words[w].m_IsGap == 1) m_Gaps.push_back(POINT{static_cast<LONG>(w), static_cast<LONG>(l)});
}

LONG CTexte::AlignLines()
{
    const LONG inner = InnerWidth();
    LONG widest = 0;
    for (size_t l = 0; l < m_Lines.size(); ++l) {
        std::vector<CMot>& words = m_Lines[l].m_Words;
        LONG lineCx = 0;
        LONG blanks = 0;
        for (const CMot& word : words) {
            lineCx += word.m_Cx;
            if (IsBlankWord(word)) ++blanks;
        }
        widest = std::max(widest, lineCx);
        LONG x = m_Margins.left;
        switch (m_Align) {
        case ALIGN_CENTER:
            x = m_Margins.left + (inner - lineCx) / 2;
            break;
        case ALIGN_RIGHT:
            x = (m_Width - m_Margins.right) - lineCx;
            break;
        case ALIGN_JUSTIFY: {
            bool last = l + 1 == m_Lines.size();
            bool endsWithLineFeed = !words.empty() && IsLineFeedWord(words.back());
            LONG free = inner - lineCx;
            // The last line, lines ending in a line feed, lines without blanks and full lines stay
            // left-aligned.
            if (last || endsWithLineFeed || blanks == 0 || free <= 0) break;
            LONG share = free / blanks;
            // Free width is spread over the blanks, the first ones taking one extra unit each: 10
            // over 3 blanks gives 4, 3, 3.
            LONG remainder = free % blanks;
            for (CMot& word : words) {
                if (!IsBlankWord(word)) continue;
                word.m_Cx += share + (remainder > 0 ? 1 : 0);
                if (remainder > 0) --remainder;
            }
            break;
        }
        default:
            break;
        }
        for (CMot& word : words) {
            word.m_X = x;
            x += word.m_Cx;
        }
    }
    // Justified text reports the full inner width, otherwise the widest line.
    return m_Align == ALIGN_JUSTIFY ? inner : widest;
}

LONG CTexte::PlaceLines()
{
    if (m_Lines.empty()) return 0;
    const LONG h = GetFontParam();
    const LONG n = static_cast<LONG>(m_Lines.size());
    const LONG top = m_Margins.top;
    const LONG bottom = m_Height - m_Margins.bottom;
    LONG gap;
    LONG y;
    if (m_Flags & SPREAD_LINES) {
        // The free height is split into n + 1 gaps; when that exceeds a fifth of a line height it
        // is capped and the block is centred. Top 0, bottom 100, h 20, two lines: 20 is capped to
        // 4 and the lines go at 28 and 52.
        gap = (bottom - n * h - top) / (n + 1);
        if (gap > 0.2 * h) {
            gap = static_cast<LONG>(0.2 * h);
            y = top + (bottom - gap * (n - 1) - n * h - top) / 2;
        } else {
            y = top + gap;
        }
    } else {
        gap = m_Font.m_Leading;
        y = top + gap;
    }
    for (CLigne& line : m_Lines) {
        line.m_Y = y;
        y += h + gap;
    }
    // The height counts the top offset twice, as an equal margin below: 52 + 28 + 20 = 100 in that
    // example.
    return m_Lines.back().m_Y + m_Lines.front().m_Y + h;
}

SIZE CTexte::Layout(LPCSTR text, CFont* font, DWORD tag, BOOL shrink, const CStringArray* answers,
                    LPCSTR extraBreaks, int extraCount)
{
    Reset();
    m_Tag = tag;
    LOGFONT lf;
    // The font is taken before the empty-text check, so it stays set even when nothing is laid
    // out.
    if (font && font->GetLogFont(&lf)) TakeFont(lf);
    if (!text || !*text) return SIZE{0, 0};
    if (answers) {
        m_Flags |= GAP_MODE;
        m_Answers.Copy(*answers);
    }
    // The extra break characters go into this layout's own copy of the Western set.
    CBreakChars::CSet westernBreaks;
    const CBreakChars::CSet* western = nullptr;
    if (extraBreaks && extraCount > 0) {
        westernBreaks = CBreakChars::Get().WesternBreaks();
        for (int i = 0; i < extraCount; ++i) westernBreaks.Add(BYTE(extraBreaks[i]));
        western = &westernBreaks;
    }
    std::unique_ptr<CDC> dc = CreateScreenDC();
    // Character spacing is applied to the measuring DC so widths match Draw, which sets the same
    // spacing.
    if (m_CharExtra != 0) dc->SetTextCharacterExtra(m_CharExtra);
    bool shrinking = shrink != FALSE;
    std::vector<CMot> words;
    // Repeats only when CheckFit has shrunk the font.
    for (;;) {
        CutWords(text, words, western);
        if (m_Flags & GAP_MODE) WidenGaps(words);
        MeasureWords(*dc, words, shrinking);
        BuildLines(words);
        if (CheckFit(shrinking)) break;
    }
    CollectGaps();
    SIZE size;
    size.cx = AlignLines();
    size.cy = PlaceLines();
    return size;
}

// ---- queries --------------------------------------------------------------

CString CTexte::SelectWord(int word, int line)
{
    if (line >= 0 && static_cast<size_t>(line) < m_Lines.size() && word >= 0 &&
        static_cast<size_t>(word) < m_Lines[static_cast<size_t>(line)].m_Words.size()) {
        m_SelWord = word;
        m_SelLine = line;
        return m_Lines[static_cast<size_t>(line)].m_Words[static_cast<size_t>(word)].m_Text;
    }
    // An index out of range clears the selection.
    m_SelWord = m_SelLine = -1;
    return CString();
}

RECT CTexte::GetWordRect(int word, int line)
{
    if (line < 0 || static_cast<size_t>(line) >= m_Lines.size()) return RECT{0, 0, 0, 0};
    const CLigne& l = m_Lines[static_cast<size_t>(line)];
    if (word < 0 || static_cast<size_t>(word) >= l.m_Words.size()) return RECT{0, 0, 0, 0};
    const CMot& w = l.m_Words[static_cast<size_t>(word)];
    // The word rectangle is one unit taller than the font height; the gap rectangle is not.
    return RECT{w.m_X, l.m_Y, w.m_X + w.m_Cx, l.m_Y + GetFontParam() + 1};
}

int CTexte::GetGapRect(int gap, RECT* rect)
{
    // Returns the last gap's index, -1 when there are none; an out-of-range gap gives an empty
    // rectangle.
    const int last = static_cast<int>(m_Gaps.size()) - 1;
    if (!rect) return last;
    *rect = RECT{0, 0, 0, 0};
    if (gap < 0 || gap > last) return last;
    POINT at = m_Gaps[static_cast<size_t>(gap)];
    if (at.y < 0 || static_cast<size_t>(at.y) >= m_Lines.size()) return last;
    const CLigne& l = m_Lines[static_cast<size_t>(at.y)];
    if (at.x < 0 || static_cast<size_t>(at.x) >= l.m_Words.size()) return last;
    const CMot& w = l.m_Words[static_cast<size_t>(at.x)];
    *rect = RECT{w.m_X, l.m_Y, w.m_X + w.m_Cx, l.m_Y + GetFontParam()};
    return last;
}

POINT CTexte::HitTest(int x, int y)
{
    const LONG h = m_Font.m_Height;
    const size_t n = m_Lines.size();
    for (size_t i = 0; i < n; ++i) {
        const CLigne& line = m_Lines[i];
        // A line's band reaches half a height above and below it, clipped at the midpoints to its
        // neighbours: h 20 and lines at 10 and 40 give bands 0 to 35 and 35 to 70 (or m_Height).
        // The earlier line wins at a shared edge.
        LONG middleAbove = i == 0 ? 0 : (m_Lines[i - 1].m_Y + h + line.m_Y) / 2;
        LONG upper = std::max(line.m_Y - h / 2, middleAbove);
        LONG middleBelow = i + 1 == n ? m_Height : (line.m_Y + h + m_Lines[i + 1].m_Y) / 2;
        LONG lower = std::min(line.m_Y + (3 * h) / 2, middleBelow);
        if (y < upper || y > lower) continue;
        for (size_t w = 0; w < line.m_Words.size(); ++w) {
            const CMot& word = line.m_Words[w];
            if (x < word.m_X || x > word.m_X + word.m_Cx) continue;
            // Unnumbered words return no hit, as does a y inside a band with no word under x.
            if (word.m_Number == -1) return POINT{-1, -1};
            return POINT{static_cast<LONG>(w), static_cast<LONG>(i)};
        }
        return POINT{-1, -1};
    }
    return POINT{-1, -1};
}

// ---- drawing ---------------------------------------------------------------

void CTexte::AddHighlightRange(int start, int end, COLORREF color, BOOL reset)
{
    if (reset) {
        m_HighlightStarts.clear();
        m_HighlightEnds.clear();
    }
    // A negative bound only resets; one colour serves all ranges, the last one given winning.
    if (start >= 0 && end >= 0) {
        m_HighlightStarts.push_back(static_cast<WORD>(start));
        m_HighlightEnds.push_back(static_cast<WORD>(end));
        m_HighlightColor = color;
    }
}

bool CTexte::InHighlight(const CMot& word) const
{
    LONG first = word.m_Offset;
    // Bounds are inclusive byte offsets and a word must lie wholly inside one range: 0 to 4 covers
    // "hello" at offset 0.
    LONG last = word.m_Offset + word.m_Text.GetLength() - 1;
    size_t n = std::min(m_HighlightStarts.size(), m_HighlightEnds.size());
    for (size_t i = 0; i < n; ++i)
        if (m_HighlightStarts[i] <= first && last <= m_HighlightEnds[i]) return true;
    return false;
}

BOOL CTexte::Draw(CDC* dc, int x, int y)
{
    if (!dc || m_Lines.empty()) return TRUE;
    // The DC's spacing, mode and colours are saved here and put back at the end.
    const bool extra = m_CharExtra != 0;
    int oldExtra = extra ? dc->SetTextCharacterExtra(m_CharExtra) : 0;
    int oldMode = dc->GetBkMode();
    COLORREF oldBack = dc->GetBkColor();
    COLORREF oldText = dc->GetTextColor();

    if (m_BackColor != NO_COLOR) {
        RECT box{x, y, x + m_Width, y + m_Height};
        dc->FillRect(&box, m_BackColor);
    }
    for (size_t l = 0; l < m_Lines.size(); ++l) {
        const CLigne& line = m_Lines[l];
        for (size_t w = 0; w < line.m_Words.size(); ++w) {
            const CMot& word = line.m_Words[w];
            // Line feeds are never drawn, nor gaps in gap mode.
            if (IsLineFeedWord(word) || ((m_Flags & GAP_MODE) && word.m_IsGap)) continue;
            // The selected word is drawn inverted: the text colour behind it, and the back colour
            // or white as its ink.
            if (static_cast<LONG>(l) == m_SelLine && static_cast<LONG>(w) == m_SelWord) {
                dc->SetBkMode(OPAQUE);
                dc->SetBkColor(m_TextColor);
                dc->SetTextColor(m_BackColor != NO_COLOR ? m_BackColor : PALETTE_WHITE);
            } else {
                dc->SetBkMode(TRANSPARENT);
                // Gap colour takes precedence over highlight, and highlight over the plain text
                // colour.
                dc->SetTextColor(word.m_IsGap ? m_GapColor : InHighlight(word) ? m_HighlightColor : m_TextColor);
            }
            DrawText(dc, x + word.m_X, y + line.m_Y, word.m_Text);
        }
    }

    if (extra) dc->SetTextCharacterExtra(oldExtra);
    dc->SetBkMode(oldMode);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
    return TRUE;
}
