/*
 * Implements a styled, editable text box drawn into an off-screen device context. The text lives
 * in m_Text as UTF-16 units, m_Words cuts it into words, line feeds and break characters, and
 * m_Runs gives each stretch its font and colours, all three in one index space. Edits change all
 * three together; then Layout places the pieces as line segments with x and y, UpdateCaret scrolls
 * and places the caret, DrawText renders into the memory DC, and Invalidate asks the host to
 * repaint through OnPaint. Layout has to run before UpdateCaret, DrawText, PointFromIndex and
 * IndexFromPoint, which read the segments.
 */
#include "CxUnicodeEdit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "CCairoDC.h"
#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CTagVocabulary.h"
#include "CTaggedTextWriter.h"
#include "CodePage.h"
#include "CxWStringArray.h"
#include "Dib.h"
#include "LanguageTable.h"
#include "NormalizeEditText.h"
#include "SystemMetrics.h"

namespace {

constexpr LONG kInsideRightEdge = 10;  // the caret's distance from the right edge of a scrolled line
constexpr int kTabSpaces = 6;

// Limits a 64-bit coordinate to half the int range, so adding two clamped values cannot pass the
// int range.
LONG Clamp(int64_t v)
{
    if (v > INT_MAX / 2) return INT_MAX / 2;
    if (v < INT_MIN / 2) return INT_MIN / 2;
    return static_cast<LONG>(v);
}

bool SameColoursAndFont(const LOGFONT& a, COLORREF ta, COLORREF ba, const LOGFONT& b, COLORREF tb, COLORREF bb)
{
    return ta == tb && ba == bb && SameLogFont(a, b);
}

}  // namespace

// Without a factory the memory DC is a CCairoDC; it starts at 1 by 1 pixels so font metrics work
// before OnSize gives it the client size.
CxUnicodeEdit::CxUnicodeEdit(DCFactory factory) : m_MakeDC(std::move(factory))
{
    if (!m_MakeDC)
        m_MakeDC = [](int width, int height) -> std::unique_ptr<CDC> {
            return std::make_unique<CCairoDC>(width, height);
        };
    m_TypingFont.lfHeight = -10;
    std::strcpy(m_TypingFont.lfFaceName, "Arial");
    m_CodePage = UserCodePage();
    m_TypingFont.lfCharSet = GetCharsetOfCodePage(m_CodePage);
    m_pMemDC = m_MakeDC(1, 1);
    m_Fonts.SetDC(m_pMemDC.get());
}

CxUnicodeEdit::~CxUnicodeEdit()
{
    m_Fonts.SetDC(nullptr);
}

WORD CxUnicodeEdit::UserCodePage() const
{
    return LanguageTable[GetUserLanguage()].codePage;
}

// Keeps the rectangle and a client area of its size at the origin, with negative sizes made 0;
// parent and id are ignored and the result is always TRUE. OnSize at the end does the first layout
// and drawing.
BOOL CxUnicodeEdit::Create(DWORD style, const RECT& rect, void* /*parent*/, UINT /*id*/)
{
    m_Rect = rect;
    m_Client = RECT{0, 0, std::max<LONG>(0, rect.right - rect.left), std::max<LONG>(0, rect.bottom - rect.top)};
    ApplyStyle(style);
    m_Created = true;
    m_EditCaret.Create(this, 0);
    TakeDefaultStyle();
    OnSize(m_Client.right, m_Client.bottom);
    return TRUE;
}

void CxUnicodeEdit::ApplyStyle(DWORD style)
{
    m_MultiLine = (style & ES_MULTILINE) != 0;
    m_VScrollStyle = m_MultiLine && (style & WS_VSCROLL) != 0;
    m_ReadOnly = (style & ES_READONLY) != 0;
    m_CodePage = UserCodePage();
    // The wrap width leaves room for a vertical scroll bar when the style asks for one; OnSize
    // later sets it to the full client width in a multi-line box.
    m_WrapWidth = m_Client.right - (m_VScrollStyle ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// The line height is the default font's ascent plus descent, at least 1, so divisions by it stay
// defined.
void CxUnicodeEdit::TakeDefaultStyle()
{
    m_TypingFont.lfHeight = g_DefaultStyle.GetWanted(CTagVocabulary::H);
    m_TypingFont.lfCharSet = GetCharsetOfCodePage(WORD(g_DefaultStyle.GetWanted(CTagVocabulary::CP)));
    TEXTMETRIC tm{};
    SelectFont(m_TypingFont, &tm);
    m_LineHeight = std::max<LONG>(1, tm.tmAscent + tm.tmDescent);
    m_EditCaret.SetHeight(m_LineHeight, m_LineHeight);
    if (m_CaretDisabled) m_EditCaret.Hide();
}

void CxUnicodeEdit::SetDefaultAttribute(DWORD index, LONG value)
{
    g_DefaultStyle.SetAttribute(index, value, CStyledText::WANTED);
    TakeDefaultStyle();
}

void CxUnicodeEdit::DisableCaret()
{
    m_CaretDisabled = true;
    m_EditCaret.Hide();
}

void CxUnicodeEdit::EnableCaret()
{
    m_CaretDisabled = false;
    m_EditCaret.Show();
}

void CxUnicodeEdit::Invalidate()
{
    if (m_Invalidate) m_Invalidate();
}

// The font comes from m_Fonts; when it has none, the metrics are those of the font the memory DC
// already holds.
void CxUnicodeEdit::SelectFont(LOGFONT& font, TEXTMETRIC* tm)
{
    CFont* f = m_Fonts.GetFont(font, true);
    if (f) m_pMemDC->SelectObject(f);
    if (tm) m_pMemDC->GetTextMetrics(tm);
}

// Measures in the font last selected into the memory DC, so callers select the segment's or run's
// font first.
LONG CxUnicodeEdit::Measure(LONG start, LONG count)
{
    if (count <= 0) return 0;
    SIZE size{0, 0};
    m_pMemDC->GetTextExtentPoint32W(m_Text.data() + start, count, &size);
    return size.cx;
}

// Returns how many units from start fit before m_WrapWidth when drawn from x, with their width in
// width. Example: count 10 where 4 units fit and 8 don't: doubling tries 1, 2, 4 and 8, then
// halving tries 6 (fits) and 7 (doesn't), giving 6.
LONG CxUnicodeEdit::FitCount(LONG start, LONG count, LONG x, LONG* width)
{
    // Doubling, then halving: the cost follows the characters that fit.
    auto fits = [&](LONG n, LONG& w) {
        w = Measure(start, n);
        return int64_t(x) + w < m_WrapWidth;
    };
    LONG good = 0, goodWidth = 0, bad = -1;
    for (LONG n = 1;; n = std::min<LONG>(count, n * 2)) {
        LONG w;
        if (fits(n, w)) {
            good = n;
            goodWidth = w;
            if (n == count) break;
        } else {
            bad = n;
            break;
        }
    }
    if (bad > 0) {
        while (bad - good > 1) {
            LONG mid = good + (bad - good) / 2, w;
            if (fits(mid, w)) {
                good = mid;
                goodWidth = w;
            } else {
                bad = mid;
            }
        }
    }
    // When nothing fits, one unit is taken anyway, so the cutting loop in LayoutPass always moves
    // on.
    if (good == 0) {
        good = 1;
        goodWidth = Measure(start, 1);
    }
    // Keep a surrogate pair whole.
    if (good < count && good > 1 && m_Text[size_t(start + good - 1)] >= 0xD800 &&
        m_Text[size_t(start + good - 1)] < 0xDC00) {
        // This only runs when good is above 1, so the forced single unit is never taken back to 0.
        --good;
        goodWidth = Measure(start, good);
    }
    *width = goodWidth;
    return good;
}

// Walks words and runs together, each step taking the overlap of the current word and run. That
// overlap must start exactly at next, so a gap, an overlap or a range past the text fails the
// pass. Example: a word 0-9 under runs 0-3 and 4-9 gives pieces 0-3 and 4-9, and only the second
// step moves past the word.
bool CxUnicodeEdit::LayoutPass(LONG& tallest, LONG& deepest)
{
    m_Segments.Clear();
    int64_t x = 0;
    LONG y = 0;
    m_LineBreaks = 0;
    tallest = deepest = 0;
    const LONG lh = m_LineHeight;
    int wi = 0, ri = 0;
    LONG next = 0;  // the first character not yet laid out
    const int nw = m_Words.GetCount(), nr = m_Runs.GetCount();
    // Segment y values are whole multiples of the line height, which IndexFromPoint divides by to
    // find lines.
    auto newLine = [&]() {
        x = 0;
        y = Clamp(int64_t(y) + lh);
        ++m_LineBreaks;
    };
    while (wi < nw && ri < nr) {
        const CWordItem& w = m_Words.GetAt(wi);
        CTextRun& r = m_Runs.GetAt(ri);
        const LONG s = std::max(w.start, r.start), e = std::min(w.end, r.end);
        if (s != next || s > e || e >= Length()) return false;  // a gap or an overlap
        next = e + 1;
        TEXTMETRIC tm{};
        SelectFont(r.font, &tm);
        tallest = std::max(tallest, tm.tmAscent + tm.tmDescent);
        deepest = std::max(deepest, tm.tmDescent);
        CLineSegment seg;
        seg.font = r.font;
        seg.textColor = r.textColor;
        seg.bkColor = r.bkColor;
        seg.kind = w.kind;
        auto add = [&](LONG a, LONG b) {
            seg.start = a;
            seg.end = b;
            seg.x = Clamp(x);
            seg.y = y;
            m_Segments.Add(seg);
        };
        // A line feed gets its own segment at the end of its line, then the line breaks; DrawText
        // skips such segments.
        if (w.kind == CWordItem::LINE_FEED) {
            add(s, e);
            newLine();
        } else {
            const LONG n = e - s + 1;
            if (!HasWrap()) {
                add(s, e);
                x += Measure(s, n);
            } else {
                LONG width = Measure(s, n);
                if (int64_t(x) + width < m_WrapWidth) {
                    add(s, e);
                    x += width;
                } else if (width < m_WrapWidth) {
                    newLine();
                    add(s, e);
                    x = width;
                } else {
                    // Wider than a line: cut it, at least one character a line.
                    LONG pos = s;
                    for (;;) {
                        const LONG rest = e - pos + 1;
                        const LONG fit = FitCount(pos, rest, Clamp(x), &width);
                        if (fit == rest) {
                            add(pos, e);
                            x += width;
                            break;
                        }
                        add(pos, pos + fit - 1);
                        newLine();
                        pos += fit;
                    }
                }
            }
        }
        // A piece ending both the word and the run advances both indexes.
        const bool wordEnds = w.end == e, runEnds = r.end == e;
        if (wordEnds) ++wi;
        if (runEnds) ++ri;
    }
    return next == Length();
}

// Merging first gives as few pieces as possible. Layout fails when either list is empty or doesn't
// start at 0.
bool CxUnicodeEdit::Layout()
{
    if (m_Text.empty()) {
        m_Segments.Clear();
        m_LineBreaks = 0;
        return true;
    }
    m_Words.Merge();
    m_Runs.Merge();
    if (m_Words.IsEmpty() || m_Runs.IsEmpty() || m_Words.GetAt(0).start != 0 || m_Runs.GetAt(0).start != 0)
        return false;
    // The line height follows the fonts in use: a second pass when it changed.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass lays out with the font heights from the last pass; when a pass measures other
        // maxima, they are stored and the lines are placed again, at most three times.
        if (m_Fonts.GetMaxHeight() != 0) m_LineHeight = m_Fonts.GetMaxHeight();
        LONG tallest = 0, deepest = 0;
        if (!LayoutPass(tallest, deepest)) return false;
        // Keeps the first visible line on an existing line after lines went away.
        if (m_LineBreaks > 0 && m_FirstVisibleLine > m_LineBreaks - 1) m_FirstVisibleLine = m_LineBreaks - 1;
        if (tallest == m_Fonts.GetMaxHeight() && deepest == m_Fonts.GetMaxDescent()) break;
        m_Fonts.SetMaxima(tallest, deepest);
    }
    return true;
}

void CxUnicodeEdit::DrawText()
{
    CDC& dc = *m_pMemDC;
    dc.FillRect(&m_Client, m_ReadOnly ? m_ReadOnlyBkColor : m_EditBkColor);
    if (m_Text.empty() || m_Segments.IsEmpty() || m_VisibleLines <= 0) return;
    const int64_t top = int64_t(m_FirstVisibleLine) * m_LineHeight;
    const auto& segs = m_Segments.GetSegments();
    // Segments are in order of y, so the binary search finds the first one on the first visible
    // line.
    auto it = std::lower_bound(segs.begin(), segs.end(), top,
                               [](const CLineSegment& s, int64_t t) { return s.y < t; });
    const LONG lo = std::min(m_Anchor, m_SelEnd), hi = std::max(m_Anchor, m_SelEnd);
    // The selection, a half-open range from lo to hi, is drawn only while focused.
    const bool selecting = m_Focus && lo >= 0 && lo < hi;
    dc.SetBkMode(OPAQUE);
    for (; it != segs.end(); ++it) {
        if (int64_t(it->y) - top >= m_Client.bottom) break;  // below the window
        if (m_Text[size_t(it->start)] == 10) continue;
        LOGFONT font = it->font;
        TEXTMETRIC tm{};
        SelectFont(font, &tm);
        // All fonts share one baseline at the line height minus the largest descent. Example: line
        // height 20, largest descent 5, ascent 12: the text's top is 3 below the line top and its
        // baseline at 15.
        const LONG yDraw = Clamp(int64_t(it->y) + m_LineHeight - tm.tmAscent - m_Fonts.GetMaxDescent() - top);
        LONG xDraw = it->x - m_HorzOffset;
        auto part = [&](LONG a, LONG b, COLORREF text, COLORREF back) {
            if (a > b) return;
            dc.SetTextColor(text);
            dc.SetBkColor(back);
            dc.TextOutW(xDraw, yDraw, m_Text.data() + a, b - a + 1);
            xDraw = Clamp(int64_t(xDraw) + Measure(a, b - a + 1));
        };
        // A segment touching the selection is drawn in up to three parts, each moving xDraw on by
        // its own measured width; the a > b test skips empty parts.
        if (selecting && it->end >= lo && it->start < hi) {
            const LONG a = std::max(it->start, lo), b = std::min(it->end, hi - 1);
            part(it->start, a - 1, it->textColor, it->bkColor);
            part(a, b, SELECTED_TEXT, SELECTED_BACK);
            part(b + 1, it->end, it->textColor, it->bkColor);
        } else {
            part(it->start, it->end, it->textColor, it->bkColor);
        }
    }
}

// The caret before index sits right after unit index - 1, so that unit's segment is measured up to
// index. Index 0 or -1, or no layout, gives the top left; after a line feed the caret starts the
// next line. y is the line's top relative to the first visible line.
POINT CxUnicodeEdit::PointFromIndex(LONG index)
{
    if (index == 0 || index == -1 || m_Text.empty() || m_Segments.IsEmpty()) return POINT{0, 0};
    const int k = m_Segments.Find(index - 1);
    if (k < 0) return POINT{0, 0};
    const CLineSegment& seg = m_Segments.GetAt(k);
    const int64_t top = int64_t(m_FirstVisibleLine) * m_LineHeight;
    if (m_Text[size_t(index - 1)] == 10) return POINT{0, Clamp(int64_t(seg.y) + m_LineHeight - top)};
    LOGFONT font = seg.font;
    SelectFont(font, nullptr);
    return POINT{Clamp(int64_t(seg.x) + Measure(seg.start, index - seg.start)), Clamp(seg.y - top)};
}

// Maps a window point to the caret index it hits, and optionally to that caret's point. The line
// is (y - 1) / line height from the first visible line: with height 20, y 1-20 is that line and y
// 21 the next; y 0 or less gives index 0.
LONG CxUnicodeEdit::IndexFromPoint(POINT point, POINT* caretPoint)
{
    POINT out{0, 0};
    LONG result = 0;
    const int64_t x = int64_t(point.x) + m_HorzOffset;
    if (!m_Text.empty() && point.y > 0 && !m_Segments.IsEmpty()) {
        const LONG lh = std::max<LONG>(1, m_LineHeight);
        const int64_t line = (int64_t(point.y) - 1) / lh + m_FirstVisibleLine;
        const int64_t top = int64_t(m_FirstVisibleLine) * lh;
        const auto& segs = m_Segments.GetSegments();
        const int64_t lastLine = segs.back().y / lh;
        if (line == m_FirstVisibleLine && x < 0) {
            // left of the text on the first visible line
        } else if (line > lastLine && m_Text.back() == 10) {
            // the empty line after a final line feed
            result = Length();
            out = POINT{0, Clamp((lastLine + 1) * lh - top)};
        } else {
            // A point below the text falls on the last line.
            const int64_t lineTop = std::min(line, lastLine) * lh;
            auto first = std::lower_bound(segs.begin(), segs.end(), lineTop,
                                          [](const CLineSegment& s, int64_t t) { return s.y < t; });
            auto end = std::upper_bound(first, segs.end(), lineTop,
                                        [](int64_t t, const CLineSegment& s) { return t < s.y; });
            if (first != end) {
                auto seg = first;
                // The chosen segment is the last one on the line that starts at or left of x, else
                // the line's first segment.
                for (auto s = first; s != end; ++s)
                    if (s->x <= x) seg = s;
                LOGFONT font = seg->font;
                SelectFont(font, nullptr);
                // The first character whose right edge lies beyond x.
                const LONG n = seg->end - seg->start + 1;
                LONG good = 0, bad = n + 1;
                // Finds the first unit whose right edge passes x; the caret goes before it.
                // Example: units 10 wide from x 0 and x 25: two units end at 20 and three at 30,
                // so the caret lands before the third unit, at 20. When no unit passes x, the
                // caret goes after the segment.
                while (bad - good > 1) {
                    LONG mid = good + (bad - good) / 2;
                    if (int64_t(seg->x) + Measure(seg->start, mid) > x)
                        bad = mid;
                    else
                        good = mid;
                }
                result = bad <= n ? seg->start + bad - 1 : seg->end + 1;
                out = POINT{Clamp(int64_t(seg->x) + Measure(seg->start, result - seg->start)),
                            Clamp(seg->y - top)};
            }
        }
    }
    if (caretPoint) *caretPoint = out;
    return result;
}

// Reads the style of the unit before index, or unit 0 for index 0. With no segment there, only the
// colours are set, to the typing colours, and false is returned.
bool CxUnicodeEdit::GetAttributesAt(LONG index, LOGFONT& font, COLORREF& textColor, COLORREF& bkColor)
{
    const int k = m_Segments.Find(index == 0 ? 0 : index - 1);
    if (k < 0) {
        textColor = m_TypingTextColor;
        bkColor = m_TypingBkColor;
        return false;
    }
    const CLineSegment& seg = m_Segments.GetAt(k);
    font = seg.font;
    textColor = seg.textColor;
    bkColor = seg.bkColor;
    return true;
}

// A single-line box always shows one line. Example: 100 pixels high with line height 20 shows 5.
void CxUnicodeEdit::ComputeVisibleLines()
{
    if (m_Fonts.GetMaxHeight() != 0) m_LineHeight = m_Fonts.GetMaxHeight();
    if (m_LineHeight <= 0) m_LineHeight = 1;
    m_VisibleLines = m_MultiLine ? m_Client.bottom / m_LineHeight : 1;
}

// The bar appears only when the line breaks reach the visible lines. Example: 12 breaks and 5
// visible lines give a range 0 to 8 and a page of 2.
void CxUnicodeEdit::UpdateScrollBar()
{
    if (m_LineBreaks < m_VisibleLines) {
        m_ScrollBar.visible = false;
        m_ScrollBar.min = m_ScrollBar.max = 0;
        m_ScrollBar.page = 0;
    } else {
        m_ScrollBar.visible = true;
        m_ScrollBar.min = 0;
        m_ScrollBar.max = m_LineBreaks - m_VisibleLines + 1;
        m_ScrollBar.page = m_VisibleLines > 0 ? m_LineBreaks / m_VisibleLines : 0;
    }
    m_ScrollBar.pos = m_FirstVisibleLine;
}

// Places the caret at index (-1: the current caret) or at point, scrolls when scrollIntoView, and
// with adopt takes the style at the caret as the typing style. It redraws only when the scroll
// changed, so callers that edited text call DrawText themselves.
void CxUnicodeEdit::UpdateCaret(bool scrollIntoView, LONG index, const POINT* point, bool adopt)
{
    // Each round scrolls by lines; a round that scrolled runs again. The
    // picture is rendered once at the end.
    const LONG firstBefore = m_FirstVisibleLine, offsetBefore = m_HorzOffset;
    for (int round = 0; round < 1 << 24; ++round) {
        ComputeVisibleLines();
        if (m_Text.empty()) {
            m_CaretPoint = POINT{0, 0};
            m_EditCaret.SetPos(m_CaretPoint);
            break;
        }
        const LONG at = index == -1 ? std::max<LONG>(0, m_Caret) : index;
        POINT pt = point ? *point : PointFromIndex(at);
        // The typing style follows the unit before the caret but keeps its own character set,
        // which tracks the input language.
        if (adopt) {
            LOGFONT font = m_TypingFont;
            COLORREF text = m_TypingTextColor, back = m_TypingBkColor;
            if (GetAttributesAt(at, font, text, back)) {
                font.lfCharSet = m_TypingFont.lfCharSet;
                if (!SameColoursAndFont(font, text, back, m_TypingFont, m_TypingTextColor, m_TypingBkColor)) {
                    m_TypingFont = font;
                    m_TypingTextColor = text;
                    m_TypingBkColor = back;
                }
            }
        }
        if (!m_Segments.IsEmpty()) {
            LOGFONT font = m_TypingFont;
            COLORREF text, back;
            if (!adopt) GetAttributesAt(at, font, text, back);
            TEXTMETRIC tm{};
            SelectFont(font, &tm);
            TEXTMETRIC typing{};
            SelectFont(m_TypingFont, &typing);
            const LONG height = tm.tmAscent + tm.tmDescent;
            m_EditCaret.SetHeight(height, m_LineHeight);
            // With the typing font at the caret, this puts the caret's top where DrawText puts
            // that font's text top: line height minus largest descent minus ascent.
            m_EditCaret.SetOffset(m_LineHeight - height - (m_Fonts.GetMaxDescent() - typing.tmDescent));
        }
        const LONG before = m_FirstVisibleLine;
        if (scrollIntoView) {
            int64_t y = pt.y;
            // A caret on or above the top visible line, with lines hidden above, scrolls the view
            // up until its y is positive.
            if (y <= 0 && m_FirstVisibleLine > 0) {
                while (y <= 0 && m_FirstVisibleLine > 0) {
                    --m_FirstVisibleLine;
                    y += m_LineHeight;
                }
            } else if (m_VisibleLines >= 2) {
                while (y + m_LineHeight > int64_t(m_VisibleLines) * m_LineHeight && m_FirstVisibleLine < m_LineBreaks) {
                    ++m_FirstVisibleLine;
                    y -= m_LineHeight;
                }
            } else {
                while (y > m_LineHeight && m_FirstVisibleLine < m_LineBreaks) {
                    ++m_FirstVisibleLine;
                    y -= m_LineHeight;
                }
            }
            if (m_FirstVisibleLine != before) {
                // When all lines fit, no scroll is kept.
                if (m_LineBreaks < m_VisibleLines) m_FirstVisibleLine = 0;
                UpdateScrollBar();
            }
        }
        if (!HasWrap()) {
            // Without wrapping, the text scrolls sideways so a caret past the right edge sits
            // kInsideRightEdge pixels inside it. Example: right edge 200, caret at 250: offset 60,
            // caret drawn at 190.
            m_HorzOffset = pt.x >= m_Client.right ? Clamp(int64_t(pt.x) - m_Client.right + kInsideRightEdge) : 0;
            pt.x = Clamp(int64_t(pt.x) - m_HorzOffset);
        }
        m_CaretPoint = pt;
        m_EditCaret.SetPos(pt);
        if (m_FirstVisibleLine == before) break;
        point = nullptr;  // the point given was for the old scroll position
    }
    if (m_FirstVisibleLine != firstBefore || m_HorzOffset != offsetBefore) DrawText();
    // The caret shows only with focus, when enabled and with no selection.
    if (m_Anchor != m_SelEnd || m_CaretDisabled || !m_Focus)
        m_EditCaret.Hide();
    else
        m_EditCaret.Show();
}

// Gives the start of the next word item after the one holding index. With none after it, the
// result is the text's end; an index no item holds is returned unchanged.
LONG CxUnicodeEdit::NextWordStart(LONG index) const
{
    const int k = m_Words.Find(index);
    if (k < 0) return index;
    for (int i = k + 1; i < m_Words.GetCount(); ++i)
        if (m_Words.GetAt(i).kind == CWordItem::WORD_ITEM) return m_Words.GetAt(i).start;
    return Length();
}

// Looks backwards from the item holding index - 1, that item included. Inside a word it goes to
// that word's start; from a word's start it passes the break characters before it and goes to the
// previous word's start.
LONG CxUnicodeEdit::PrevWordStart(LONG index) const
{
    const int k = m_Words.Find(index - 1);
    if (k < 0) return index;
    for (int i = k; i >= 0; --i)
        if (m_Words.GetAt(i).kind == CWordItem::WORD_ITEM) return m_Words.GetAt(i).start;
    return 0;
}

// Size and scrolling.

void CxUnicodeEdit::OnSize(int width, int height)
{
    // A resize makes a new memory DC of the client size, at least 1 by 1, and rebinds the font
    // cache to it before anything measures.
    m_Client = RECT{0, 0, std::max(0, width), std::max(0, height)};
    if (m_Fonts.GetMaxHeight() != 0) m_LineHeight = m_Fonts.GetMaxHeight();
    if (m_MultiLine) m_WrapWidth = m_Client.right;
    m_pMemDC = m_MakeDC(std::max<LONG>(1, m_Client.right), std::max<LONG>(1, m_Client.bottom));
    m_Fonts.SetDC(m_pMemDC.get());
    ComputeVisibleLines();
    // When the lines nearly fit, the view returns to the top.
    if (m_LineBreaks <= m_VisibleLines + 1) {
        m_FirstVisibleLine = 0;
        m_ScrollBar.min = m_ScrollBar.max = 0;
    }
    // A failed layout leaves the old picture and caret.
    if (!Layout()) return;
    DrawText();
    UpdateCaret(true);
    Invalidate();
}

void CxUnicodeEdit::OnVScroll(UINT request, int position)
{
    LONG line = m_FirstVisibleLine;
    // Line steps move one line and page steps two, within the line breaks or the scroll bar range;
    // a thumb drag takes the given line, kept within 0 to the line breaks; other requests do
    // nothing.
    switch (request) {
    case SB_LINEUP: line = std::max<LONG>(0, line - 1); break;
    case SB_LINEDOWN: line = std::min<LONG>(m_LineBreaks, line + 1); break;
    case SB_PAGEUP: line = std::max<LONG>(m_ScrollBar.min, line - 2); break;
    case SB_PAGEDOWN: line = std::max<LONG>(0, std::min<LONG>(m_ScrollBar.max, line + 2)); break;
    case SB_THUMBTRACK: line = std::clamp<LONG>(position, 0, m_LineBreaks); break;
    case SB_TOP: line = 0; break;
    case SB_BOTTOM: line = m_LineBreaks; break;
    default: return;
    }
    m_FirstVisibleLine = line;
    m_ScrollBar.pos = line;
    DrawText();
    Invalidate();
    // The caret follows the new scroll without scrolling back to itself.
    UpdateCaret(false);
}

void CxUnicodeEdit::OnPaint(CDC* target)
{
    if (target) target->BitBlt(0, 0, m_Client.right, m_Client.bottom, m_pMemDC.get(), 0, 0, SRCCOPY);
}

// Editing.

void CxUnicodeEdit::InsertPlain(const WCHAR* text, int count)
{
    // Typing replaces the selection. The text, word list and runs get the same insertion at the
    // same index so they stay aligned; the new run carries the typing style and the caret ends
    // after it with no selection.
    if (m_Caret < 0) m_Caret = 0;
    DeleteSelection();
    if (count > 0) {
        const LONG at = std::min(m_Caret, Length());
        m_Text.insert(size_t(at), text, size_t(count));
        m_Words.InsertText(at, text, count);
        SelectFont(m_TypingFont, nullptr);
        CTextRun run;
        run.start = at;
        run.end = at + count - 1;
        run.font = m_TypingFont;
        run.textColor = m_TypingTextColor;
        run.bkColor = m_TypingBkColor;
        m_Runs.InsertRun(run);
        m_Caret = at + count;
    }
    m_Anchor = m_SelEnd = m_Caret;
}

void CxUnicodeEdit::AfterEdit(const POINT* point)
{
    // Layout comes first because the caret and the drawing read the new segments; adopt makes the
    // typing style follow the text at the new caret.
    Layout();
    UpdateCaret(true, -1, point, true);
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::InsertText(const WCHAR* text, int count, bool force)
{
    // A read-only box takes text only when force is set.
    if (m_ReadOnly && !force) return;
    if (count < 0 || (count > 0 && !text)) return;
    if (int64_t(Length()) + count > INT_MAX / 2) return;  // indexes stay 32-bit
    InsertPlain(text, count);
    AfterEdit();
}

void CxUnicodeEdit::InsertText(const CxWString& text, bool force)
{
    InsertText(text.GetString(), text.GetLength(), force);
}

// Returns the previous code page; the typing font's character set follows the new one.
WORD CxUnicodeEdit::SetCodePage(WORD codePage)
{
    const WORD before = m_CodePage;
    m_CodePage = codePage;
    m_TypingFont.lfCharSet = GetCharsetOfCodePage(codePage);
    SelectFont(m_TypingFont, nullptr);
    return before;
}

// The typing setters each return the value they replace.
COLORREF CxUnicodeEdit::SetTypingTextColor(COLORREF color)
{
    std::swap(m_TypingTextColor, color);
    return color;
}

COLORREF CxUnicodeEdit::SetTypingBkColor(COLORREF color)
{
    std::swap(m_TypingBkColor, color);
    return color;
}

LONG CxUnicodeEdit::SetTypingHeight(LONG height)
{
    std::swap(m_TypingFont.lfHeight, height);
    SelectFont(m_TypingFont, nullptr);
    return height;
}

LONG CxUnicodeEdit::SetTypingWeight(LONG weight)
{
    std::swap(m_TypingFont.lfWeight, weight);
    SelectFont(m_TypingFont, nullptr);
    return weight;
}

BYTE CxUnicodeEdit::SetTypingItalic(BYTE italic)
{
    std::swap(m_TypingFont.lfItalic, italic);
    SelectFont(m_TypingFont, nullptr);
    return italic;
}

BYTE CxUnicodeEdit::SetTypingUnderline(BYTE underline)
{
    std::swap(m_TypingFont.lfUnderline, underline);
    SelectFont(m_TypingFont, nullptr);
    return underline;
}

BYTE CxUnicodeEdit::SetTypingPitchAndFamily(BYTE pitchAndFamily)
{
    std::swap(m_TypingFont.lfPitchAndFamily, pitchAndFamily);
    SelectFont(m_TypingFont, nullptr);
    return pitchAndFamily;
}

// Splits the tagged text into parallel style and text lists and inserts each piece with its style
// as the typing style; an attribute a piece leaves unset keeps the previous piece's value. Layout
// runs once at the end, the caret adopts the last style, and then the caller's typing style and
// code page are restored.
void CxUnicodeEdit::InsertTaggedText(const CxWString& tagged, bool force)
{
    if (m_ReadOnly && !force) return;
    CStyledTextArray styles;
    CxWStringArray texts;
    tagged.SplitTaggedText(styles, texts, true);
    if (m_Caret < 0) m_Caret = 0;
    DeleteSelection();
    const LOGFONT font = m_TypingFont;
    const COLORREF text = m_TypingTextColor, back = m_TypingBkColor;
    const DWORD count = std::min(styles.GetSize(), texts.GetSize());
    for (DWORD i = 0; i < count; ++i) {
        const CStyledText& style = *styles.GetAt(i);
        auto value = [&](CTagVocabulary::ATTRIBUTE a, LONG fallback) {
            const LONG v = style.GetWanted(a);
            return v == CTaggedValues::UNSET ? fallback : v;
        };
        m_CodePage = WORD(value(CTagVocabulary::CP, m_CodePage));
        m_TypingFont.lfCharSet = GetCharsetOfCodePage(m_CodePage);
        m_TypingTextColor = COLORREF(value(CTagVocabulary::TCO, LONG(m_TypingTextColor)));
        m_TypingBkColor = COLORREF(value(CTagVocabulary::BCO, LONG(m_TypingBkColor)));
        m_TypingFont.lfWeight = value(CTagVocabulary::B, m_TypingFont.lfWeight);
        m_TypingFont.lfUnderline = BYTE(value(CTagVocabulary::U, m_TypingFont.lfUnderline));
        m_TypingFont.lfItalic = BYTE(value(CTagVocabulary::I, m_TypingFont.lfItalic));
        m_TypingFont.lfPitchAndFamily = BYTE(value(CTagVocabulary::P, m_TypingFont.lfPitchAndFamily));
        m_TypingFont.lfHeight = value(CTagVocabulary::H, m_TypingFont.lfHeight);
        const CxWString run = texts.GetAt(i);
        // Stops at the first piece that would pass the length limit; earlier pieces stay.
        if (int64_t(Length()) + run.GetLength() > INT_MAX / 2) break;
        InsertPlain(run.GetString(), run.GetLength());
    }
    Layout();
    UpdateCaret(true, -1, nullptr, true);
    m_TypingFont = font;
    m_TypingTextColor = text;
    m_TypingBkColor = back;
    m_CodePage = GetCodePageOfCharset(font.lfCharSet);
    DrawText();
    Invalidate();
}

int CxUnicodeEdit::SetTaggedText(const CxWString& tagged)
{
    // Inserts even into a read-only box and returns the normalised length.
    Clear();
    const CxWString normal = NormalizeEditText(tagged);
    InsertTaggedText(normal, true);
    ScrollToTop();
    return normal.GetLength();
}

// Writes the units from first to last, inclusive and clamped to the text, as tagged text, one
// styled piece per format run, starting at the run holding first. A first outside the text gives
// an empty result and 0.
int CxUnicodeEdit::GetTaggedText(CxWString& out, LONG first, LONG last)
{
    out.Empty();
    if (m_Text.empty()) return 0;
    if (first < 0 || first >= Length()) return 0;
    last = std::min(last, Length() - 1);
    const LONG stop = std::max(first, last);
    CStyledText style;
    style.ResetToDefaults();
    CTaggedTextWriter writer;
    for (int k = m_Runs.Find(first); k >= 0 && k < m_Runs.GetCount(); ++k) {
        const CTextRun& run = m_Runs.GetAt(k);
        style.SetAttribute(CTagVocabulary::CP, GetCodePageOfCharset(run.font.lfCharSet), CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::H, run.font.lfHeight, CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::TCO, LONG(run.textColor), CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::BCO, LONG(run.bkColor), CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::I, run.font.lfItalic, CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::P, run.font.lfPitchAndFamily, CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::U, run.font.lfUnderline, CStyledText::WANTED);
        style.SetAttribute(CTagVocabulary::B, run.font.lfWeight, CStyledText::WANTED);
        const LONG a = std::max(first, run.start), b = std::min(last, run.end);
        std::u16string piece;
        if (a <= b) piece.assign(m_Text, size_t(a), size_t(b - a + 1));
        // A zero unit would end the run early; it stands for nothing here.
        piece.erase(std::remove(piece.begin(), piece.end(), u'\0'), piece.end());
        writer.AppendRun(style, piece.data(), static_cast<int>(piece.size()));
        // Stops after the run that reaches the last unit asked for.
        if (run.end >= stop) break;
    }
    out = writer.GetText();
    return out.GetLength();
}

// The selection is the half-open range between anchor and end, with its end clamped to the length;
// false when it is empty or no caret is set. The three lists lose the same units, lo to hi - 1
// inclusive.
bool CxUnicodeEdit::DeleteSelection()
{
    const LONG lo = std::min(m_Anchor, m_SelEnd), hi = std::min(std::max(m_Anchor, m_SelEnd), Length());
    if (lo < 0 || lo >= hi) return false;
    m_Text.erase(size_t(lo), size_t(hi - lo));
    m_Words.DeleteRange(lo, hi - 1);
    m_Runs.DeleteRange(lo, hi - 1);
    m_Caret = m_Anchor = m_SelEnd = lo;
    return true;
}

int CxUnicodeEdit::Select(LONG anchor, LONG end)
{
    // An anchor of -1 collapses the selection to the caret, and 0 with -1 selects all; any other
    // out-of-range pair changes nothing and returns 0. The caret goes to end, and the count
    // returned is negative for a backward selection.
    if (anchor == -1) {
        m_Anchor = m_SelEnd = m_Caret;
        DrawText();
        Invalidate();
        return 0;
    }
    if (anchor == 0 && end == -1) end = Length();
    if (end < 0 || anchor < 0 || anchor > Length() || end > Length()) return 0;
    m_Anchor = anchor;
    m_SelEnd = end;
    m_Caret = end;
    DrawText();
    Invalidate();
    return end - anchor;
}

void CxUnicodeEdit::Clear()
{
    m_Text.clear();
    m_Runs.Clear();
    m_Words.Clear();
    m_Segments.Clear();
    // -1 marks that there is no caret; Layout on empty text clears the lines.
    m_Caret = m_Anchor = m_SelEnd = -1;
    Layout();
    DrawText();
    UpdateCaret(false);
    Invalidate();
}

void CxUnicodeEdit::ScrollToTop()
{
    // The scroll bar is reset unless the line breaks exceed the visible lines by more than one.
    if (m_LineBreaks > m_VisibleLines + 1) {
        m_ScrollBar.pos = 0;
    } else {
        m_ScrollBar = ScrollBar{};
    }
    m_Caret = m_Anchor = m_SelEnd = 0;
    m_FirstVisibleLine = 0;
    UpdateCaret(true, 0);
    DrawText();
    Invalidate();
}

// Typed input.

WCHAR CxUnicodeEdit::DecodeByte(BYTE b) const
{
    // Decodes one byte in the current code page; a byte that doesn't convert alone is taken as its
    // own code unit.
    const char byte = static_cast<char>(b);
    WCHAR c = 0;
    if (MultiByteToWideChar(m_CodePage, MB_ERR_INVALID_CHARS, &byte, 1, &c, 1) != 1) c = b;
    return c;
}

void CxUnicodeEdit::OnChar(UINT code)
{
    if (m_ReadOnly) return;
    if (code >= 32) {
        const WCHAR c = DecodeByte(BYTE(code & 0xFF));
        // In overwrite mode with no selection, the unit after the caret is selected so the insert
        // replaces it; at the end of the text the select fails and the unit is just added.
        if (!m_InsertMode && m_Anchor == m_SelEnd) Select(std::max<LONG>(0, m_Caret), std::max<LONG>(0, m_Caret) + 1);
        InsertText(&c, 1, false);
    } else if (code == 13) {
        if (m_MultiLine) InsertText(u"\n", 1, false);
    } else if (code == 9) {
        InsertText(u"      ", kTabSpaces, false);
    }
}

void CxUnicodeEdit::OnImeChar(WORD code)
{
    const BYTE high = BYTE(code >> 8), low = BYTE(code & 0xFF);
    WCHAR out[2] = {0, 0};
    int n = 0;
    // A zero high byte means a single-byte character; otherwise both bytes are decoded together,
    // and a pair that fails converts to nothing.
    if (high == 0) {
        out[0] = DecodeByte(low);
        n = 1;
    } else {
        const char bytes[2] = {static_cast<char>(high), static_cast<char>(low)};
        n = MultiByteToWideChar(m_CodePage, MB_ERR_INVALID_CHARS, bytes, 2, out, 2);
        if (n < 0) n = 0;
    }
    // A zero unit would end the text of a tagged copy.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (out[i] != 0) out[kept++] = out[i];
    if (kept > 0) InsertText(out, kept, false);
}

void CxUnicodeEdit::OnUnicodeText(const WCHAR* text, int count)
{
    if (m_ReadOnly || !text) return;
    auto isHigh = [](WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; };
    for (int i = 0; i < count;) {
        const WCHAR c = text[i];
        // Control codes go to OnChar, so Enter and Tab work as if typed.
        if (c < 32) {
            OnChar(c);
            ++i;
            continue;
        }
        // A surrogate pair goes in as one insertion, and in overwrite mode it replaces a whole
        // pair at the caret.
        const int units = isHigh(c) && i + 1 < count && isLow(text[i + 1]) ? 2 : 1;
        if (!m_InsertMode && m_Anchor == m_SelEnd) {
            const LONG at = std::max<LONG>(0, m_Caret);
            const bool pair = at + 1 < Length() && isHigh(m_Text[size_t(at)]) && isLow(m_Text[size_t(at) + 1]);
            Select(at, at + (pair ? 2 : 1));
        }
        InsertText(text + i, units, false);
        i += units;
    }
}

void CxUnicodeEdit::OnSetFocus()
{
    // The caret is remade at the line height, and the code page then follows the user's default
    // language.
    m_EditCaret.Create(this, m_LineHeight);
    m_Focus = true;
    UpdateCaret(false);
    const BYTE language = GetLanguageFromLangIdNear(GetUserDefaultLangID());
    m_CodePage = LanguageTable[language].codePage;
    m_TypingFont.lfCharSet = GetCharsetOfCodePage(m_CodePage);
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::OnKillFocus()
{
    m_EditCaret.Hide();
    m_Focus = false;
    // Shift, Control and selection extension all end with focus.
    m_Extend = m_Shift = m_Control = false;
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::OnInputLangChange(BYTE charSet)
{
    // OnSetFocus sets the code page from the user language, so it runs first and the lines below
    // override it.
    if (!m_Focus) OnSetFocus();
    m_TypingFont.lfCharSet = charSet;
    m_CodePage = GetCodePageOfCharset(charSet);
}

// Keys.

bool CxUnicodeEdit::LineStartPoint(LONG index, POINT& point)
{
    // True only when index starts a wrapped line: the unit before isn't a line feed, and the
    // segment holding index begins at it at x 0. The point is that line's start, where
    // PointFromIndex would give the end of the line before.
    if (index <= 0 || index > Length() || m_Text[size_t(index - 1)] == 10) return false;
    const int k = m_Segments.Find(index);
    if (k < 0) return false;
    const CLineSegment& seg = m_Segments.GetAt(k);
    if (seg.start != index || seg.x != 0) return false;
    point = POINT{0, Clamp(int64_t(seg.y) - int64_t(m_FirstVisibleLine) * m_LineHeight)};
    return true;
}

void CxUnicodeEdit::MoveCaret(LONG index, bool lineStart)
{
    m_Caret = std::clamp<LONG>(index, 0, Length());
    // While extending, only the selection end moves.
    if (m_Extend)
        m_SelEnd = m_Caret;
    else
        m_Anchor = m_SelEnd = m_Caret;
    POINT start;
    const bool atStart = lineStart && LineStartPoint(m_Caret, start);
    UpdateCaret(true, m_Caret, atStart ? &start : nullptr, true);
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::DeleteChar(LONG index)
{
    if (index < 0 || index >= Length()) return;
    m_Anchor = index;
    m_SelEnd = index + 1;
    DeleteSelection();
}

void CxUnicodeEdit::OnKeyDown(UINT key)
{
    const LONG caret = std::max<LONG>(0, m_Caret);
    const LONG lh = m_LineHeight;
    const LONG lineTop = m_CaretPoint.y;
    switch (key) {
    case VK_SHIFT:
        m_Shift = m_Extend = true;
        return;
    case VK_CONTROL:
        m_Control = true;
        return;
    case VK_LEFT:
        MoveCaret(m_Control ? PrevWordStart(caret) : std::max<LONG>(0, caret - 1), true);
        return;
    case VK_RIGHT:
        MoveCaret(m_Control ? NextWordStart(caret) : std::min(Length(), caret + 1), true);
        return;
    // Up and Down aim at the caret's x, half a line above the caret's line or half a line into the
    // next.
    case VK_UP:
        MoveCaret(IndexFromPoint(POINT{m_CaretPoint.x, lineTop - lh / 2}), false);
        return;
    case VK_DOWN:
        MoveCaret(IndexFromPoint(POINT{m_CaretPoint.x, Clamp(int64_t(lineTop) + lh + lh / 2)}), false);
        return;
    // Home aims at x 1 in the middle of the caret's line.
    case VK_HOME:
        MoveCaret(IndexFromPoint(POINT{1, Clamp(int64_t(lineTop) + lh / 2)}), true);
        return;
    case VK_END: {
        // End aims past the line's right edge, which lands after its last segment; after a line
        // feed that is the next line, so it steps back before the line feed.
        const LONG x = HasWrap() ? Clamp(int64_t(m_WrapWidth) + 10) : INT_MAX / 2;
        LONG index = IndexFromPoint(POINT{x, Clamp(int64_t(lineTop) + 10)});
        if (index > 0 && m_Text[size_t(index - 1)] == 10) --index;
        MoveCaret(index, false);
        return;
    }
    case VK_BACK:
        if (m_ReadOnly || m_Text.empty()) return;
        // Backspace deletes the selection, else the unit before the caret; at the start,
        // DeleteChar ignores -1.
        if (!DeleteSelection()) DeleteChar(caret - 1);
        AfterEdit();
        return;
    case VK_DELETE:
        if (m_ReadOnly) return;
        // Shift+Delete cuts.
        if (m_Shift) {
            Cut();
            return;
        }
        if (!DeleteSelection()) DeleteChar(caret);
        AfterEdit();
        return;
    case VK_INSERT:
        // Ctrl+Insert copies, Shift+Insert pastes, and Insert alone toggles overwrite.
        if (m_Control)
            CopyToClipboard();
        else if (m_Shift)
            PasteFromClipboard();
        else
            m_InsertMode = !m_InsertMode;
        return;
    default:
        break;
    }
    // Keys the first switch leaves are Ctrl shortcuts; Ctrl+R lays out and redraws.
    if (!m_Control) return;
    switch (key) {
    case 'C': CopyToClipboard(); break;
    case 'V': PasteFromClipboard(); break;
    case 'X': Cut(); break;
    case 'R':
        Layout();
        DrawText();
        Invalidate();
        break;
    default: break;
    }
}

void CxUnicodeEdit::OnKeyUp(UINT key)
{
    if (key == VK_SHIFT) m_Shift = m_Extend = false;
    if (key == VK_CONTROL) m_Control = false;
}

// Mouse.

void CxUnicodeEdit::OnLButtonDown(POINT point)
{
    // A press focuses, puts the caret and anchor at the point hit without scrolling, and starts
    // extending so mouse moves drag the selection end.
    m_Capture = true;
    if (!m_Focus) OnSetFocus();
    POINT at;
    const LONG index = IndexFromPoint(point, &at);
    m_Caret = m_Anchor = m_SelEnd = index;
    m_LastMouseIndex = index;
    UpdateCaret(false, index, &at);
    m_Extend = true;
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::OnLButtonUp(POINT /*point*/)
{
    m_Capture = false;
    m_Extend = false;
}

void CxUnicodeEdit::OnMouseMove(POINT point)
{
    // Acts only while a press or Shift is extending; the same index as last time does nothing.
    if (!m_Extend) return;
    const LONG index = IndexFromPoint(point);
    if (index == m_LastMouseIndex) return;
    m_LastMouseIndex = index;
    m_Caret = m_SelEnd = index;
    UpdateCaret(true, index);
    DrawText();
    Invalidate();
}

void CxUnicodeEdit::OnLButtonDblClk(POINT point)
{
    // A double click selects the whole item under the point, which may be a word, a break
    // character or a line feed, with the caret on its last unit.
    const int k = m_Words.Find(IndexFromPoint(point));
    if (k < 0) return;
    const CWordItem& item = m_Words.GetAt(k);
    m_Anchor = item.start;
    m_SelEnd = item.end + 1;
    m_Caret = item.end;
    m_Extend = true;
    UpdateCaret(false);
    DrawText();
    Invalidate();
}
