// Text layout: cuts a multibyte text into words under the break-character
// rules of its font's character set, lays the words out into lines inside a
// box measured on the screen's device context, shrinks the font to fit,
// aligns and spreads the lines, widens gaps to the longest answer, hit-tests
// and draws with a selected word and highlighted ranges.
#pragma once

#include "Export.h"

#include <memory>
#include <vector>

#include "CBreakChars.h"
#include "CDC.h"
#include "CFont.h"
#include "CString.h"
#include "CStringArray.h"
#include "CxArray.h"
#include "GdiTypes.h"
#include "Types.h"

class VELMORA_EXPORT CTexte {
public:
    // The font of a layout and its metrics.
    class CPolice {
    public:
        std::unique_ptr<CFont> m_pFont;  // a copy of the caller's font
        LONG m_Height = 0;               // text metric height
        LONG m_Leading = 0;              // text metric external leading
        BYTE m_DoubleByte = 0;           // character set 128, 129, 130, 134 or 136
        BYTE m_RightToLeft = 0;          // character set 177 or 178
        BYTE m_CharSet = 0;
        UINT m_CodePage = 0;             // 0: the ANSI code page
    };

    class CLigne {
    public:
        class CMot {
        public:
            CString m_Text;
            LONG m_X = 0;        // left edge in the box
            LONG m_Cx = 0;       // width
            LONG m_Number = -1;  // over the true words from 0; -1 blanks, separators, line feeds, pieces
            BYTE m_IsGap = 0;    // widened gap word: 1, or GAP_PIECE for the later pieces of a cut gap
            LONG m_Offset = 0;   // byte offset in the source text
            CString m_Extra;
        };

        std::vector<CMot> m_Words;
        LONG m_Y = 0;  // top of the line in the box
    };

    enum ALIGN : LONG { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_JUSTIFY = 3 };
    enum FLAGS : DWORD { SPREAD_LINES = 0x1, GAP_MODE = 0x2, MULTI_LINES = 0x4 };
    // m_IsGap of the pieces after the first of a gap cut to fit: drawn as a gap, not one of its own.
    static constexpr BYTE GAP_PIECE = 2;
    static constexpr COLORREF NO_COLOR = 0xFF000000;
    static constexpr COLORREF PALETTE_WHITE = 0x02FFFFFF;

    CTexte();
    virtual ~CTexte();
    CTexte(const CTexte&) = delete;
    CTexte& operator=(const CTexte&) = delete;

    // Measures a word with the layout's font: double-byte texts as UTF-16.
    virtual SIZE GetTextExtent(CDC* dc, LPCSTR text);
    // Draws a word with the layout's font; a double-byte text with an invalid sequence draws nothing.
    virtual void DrawText(CDC* dc, int x, int y, LPCSTR text);
    // Moves the font height one unit toward 0 (0 becomes -1); a height of 1 or -1 stays.
    virtual BOOL ShrinkFont();
    // The font's height (the height of a line without leading).
    virtual LONG GetFontParam();

    SIZE GetTextExtentW(CDC* dc, LPCWSTR text, int count);
    void DrawTextW(CDC* dc, int x, int y, LPCWSTR text, int count);

    // Cuts text into words for a character set and appends them to words (only
    // the numbered words with wordsOnly). charBreak: character mode for double-byte sets.
    void SetText(LPCSTR text, CStringArray& words, BOOL charBreak, BYTE charSet, BOOL wordsOnly);
    // Offset, length and number (-1 as 0xFFFF) of every word of text.
    void GetWordSpans(LPCSTR text, BYTE charSet, CxArray<WORD>& offsets, CxArray<WORD>& lengths,
                      CxArray<WORD>& numbers, BOOL charBreak);
    void Reset();

    // Lays text out; returns the width of the widest line (the inner width when
    // justified) and the height of the block, (0, 0) for an empty text. font
    // null keeps the current font; answers put the layout in gap mode;
    // extraBreaks are further break characters for the Western set of this layout.
    SIZE Layout(LPCSTR text, CFont* font, DWORD tag, BOOL shrink, const CStringArray* answers = nullptr,
                LPCSTR extraBreaks = nullptr, int extraCount = 0);
    BOOL SetLayout(LONG width, LONG height, BOOL charBreak, LONG align, BOOL spreadLines, BOOL multiLines,
                   BOOL measureBlanks);
    // Takes a copy of the font while there are no lines.
    void SetFont(CFont* font);

    CString SelectWord(int word, int line);
    RECT GetWordRect(int word, int line);
    // The gap's rectangle (empty for an index out of range); returns the last gap index.
    int GetGapRect(int gap, RECT* rect);
    // (word index, line index) of the numbered word under the point, else (-1, -1).
    POINT HitTest(int x, int y);
    void AddHighlightRange(int start, int end, COLORREF color, BOOL reset);
    BOOL Draw(CDC* dc, int x, int y);

    std::vector<CLigne> m_Lines;
    CStringArray m_Answers;
    std::vector<POINT> m_Gaps;  // (word index, line index) in reading order
    LONG m_SelWord = -1;
    LONG m_SelLine = -1;
    LONG m_Align = ALIGN_LEFT;
    DWORD m_Flags = MULTI_LINES;
    DWORD m_Tag = 0;
    RECT m_Margins{2, 0, 2, 0};
    LONG m_CharExtra = 0;
    LONG m_Width = 1024;
    LONG m_Height = 768;
    CPolice m_Font;
    COLORREF m_TextColor = 0;
    COLORREF m_BackColor = NO_COLOR;
    COLORREF m_GapColor = 0;
    COLORREF m_HighlightColor = PALETTE_WHITE;
    BYTE m_CharBreak = 1;
    std::vector<WORD> m_HighlightStarts;
    std::vector<WORD> m_HighlightEnds;
    BYTE m_MeasureBlanks = 1;

private:
    using CMot = CLigne::CMot;

    void SetCharSet(BYTE charSet);
    void TakeFont(const LOGFONT& lf);
    void ReadFontMetrics();
    bool CanShrink() const;
    int CharLength(LPCSTR p) const;
    WORD CharCode(LPCSTR p) const;
    WORD FirstCode(const CString& text) const;
    int CountChars(const CString& text) const;
    bool IsBlankWord(const CMot& word) const;
    static bool IsLineFeedWord(const CMot& word);
    bool InHighlight(const CMot& word) const;
    LONG InnerWidth() const { return m_Width - m_Margins.left - m_Margins.right; }

    void CutWords(LPCSTR text, std::vector<CMot>& words, const CBreakChars::CSet* westernBreaks) const;
    void WidenGaps(std::vector<CMot>& words) const;
    LONG MeasureWord(CDC& dc, const CMot& word);
    void MeasureWords(CDC& dc, std::vector<CMot>& words, bool& shrinking);
    void SplitWord(CDC& dc, CMot word, std::vector<CMot>& out);
    void BuildLines(std::vector<CMot>& words);
    bool CheckFit(bool& shrinking);
    void CollectGaps();
    LONG AlignLines();
    LONG PlaceLines();
    void DrawWord(CDC* dc, int x, int y, LPCSTR text);
};

// A blank at p: a space (1 byte), or with a Shift-JIS font the ideographic space 81 40 (2 bytes).
VELMORA_EXPORT bool IsBlankAt(LPCSTR p, const CTexte::CPolice& font, int* length);

// Draw or measure 8-bit text in the code page of the character set of the
// font selected in dc. Drawing "" is true; otherwise false when nothing converts.
VELMORA_EXPORT BOOL DrawTextInDCCharset(CDC* dc, int x, int y, LPCSTR text);
VELMORA_EXPORT SIZE GetTextExtentInDCCharset(CDC* dc, LPCSTR text);
