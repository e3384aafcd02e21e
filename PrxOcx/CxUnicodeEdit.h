// The Unicode edit window of the course page: text with per-character fonts
// and colours, laid out in lines, drawn off screen into a memory device
// context, edited with the keyboard and the mouse, and copied and pasted
// through the clipboard. The window's messages arrive as calls (OnChar,
// OnKeyDown...), so tests drive it without a display; a GUI presents the
// memory picture and the caret.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CDC.h"
#include "CEditCaret.h"
#include "CFontCache.h"
#include "CRunList.h"
#include "CSegmentList.h"
#include "CWordList.h"
#include "CxWString.h"
#include "GdiTypes.h"
#include "Types.h"

class CxUnicodeEdit {
public:
    // Window styles.
    static constexpr DWORD ES_MULTILINE = 0x4;
    static constexpr DWORD ES_AUTOVSCROLL = 0x40;
    static constexpr DWORD ES_READONLY = 0x800;
    static constexpr DWORD WS_VSCROLL = 0x200000;
    // Virtual keys.
    static constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                          VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                          VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
    // Vertical scroll requests.
    static constexpr UINT SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
                          SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7;
    // The dialog code: every key, the arrows and the characters.
    static constexpr UINT DLGC_CODE = 0x85;
    static constexpr COLORREF SELECTED_TEXT = 0x02FFFFFF;
    static constexpr COLORREF SELECTED_BACK = 0x000000;

    struct ScrollBar {
        bool visible = false;
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
    };

    // Makes the memory device context of a client size; a Cairo image by default.
    using DCFactory = std::function<std::unique_ptr<CDC>(int width, int height)>;

    // The factory makes every memory device context of the window; none: Cairo images.
    explicit CxUnicodeEdit(DCFactory factory = {});
    virtual ~CxUnicodeEdit();
    CxUnicodeEdit(const CxUnicodeEdit&) = delete;
    CxUnicodeEdit& operator=(const CxUnicodeEdit&) = delete;

    // Keeps the rectangle, applies the style, makes the window and takes the
    // default style's height and character set.
    BOOL Create(DWORD style, const RECT& rect, void* parent, UINT id);
    void ApplyStyle(DWORD style);
    // Stores a wanted value of g_DefaultStyle and takes its height and
    // character set for typing.
    void SetDefaultAttribute(DWORD index, LONG value);

    virtual void DisableCaret();
    virtual void EnableCaret();

    // Text in and out.
    int SetTaggedText(const CxWString& tagged);
    int GetTaggedText(CxWString& out, LONG first, LONG last);
    void InsertText(const CxWString& text, bool force);
    void InsertText(const WCHAR* text, int count, bool force);
    void InsertTaggedText(const CxWString& tagged, bool force);
    bool DeleteSelection();
    int Select(LONG anchor, LONG end);
    void Clear();
    void ScrollToTop();

    // The clipboard.
    int CopyToClipboard();
    int Cut();
    int PasteFromClipboard();

    // Typing attributes; each returns the value before.
    WORD SetCodePage(WORD codePage);
    COLORREF SetTypingTextColor(COLORREF color);
    COLORREF SetTypingBkColor(COLORREF color);
    LONG SetTypingHeight(LONG height);
    LONG SetTypingWeight(LONG weight);
    BYTE SetTypingItalic(BYTE italic);
    BYTE SetTypingUnderline(BYTE underline);
    BYTE SetTypingPitchAndFamily(BYTE pitchAndFamily);
    // The backgrounds of a read-only and of an editable window.
    void SetReadOnlyBkColor(COLORREF color) { m_ReadOnlyBkColor = color; }
    void SetEditBkColor(COLORREF color) { m_EditBkColor = color; }

    // Layout and drawing.
    bool Layout();
    void DrawText();
    POINT PointFromIndex(LONG index);
    LONG IndexFromPoint(POINT point, POINT* caretPoint = nullptr);
    void UpdateCaret(bool scrollIntoView, LONG index = -1, const POINT* point = nullptr, bool adopt = false);
    bool GetAttributesAt(LONG index, LOGFONT& font, COLORREF& textColor, COLORREF& bkColor);
    LONG NextWordStart(LONG index) const;
    LONG PrevWordStart(LONG index) const;

    // Window messages.
    void OnSize(int width, int height);
    void OnVScroll(UINT request, int position);
    void OnChar(UINT code);
    void OnImeChar(WORD code);
    // Text committed by an input method, already Unicode: each character is
    // typed like OnChar's (codes below 32 as OnChar, overwrite rule included)
    // without decoding; a surrogate pair is one character.
    void OnUnicodeText(const WCHAR* text, int count);
    void OnKeyDown(UINT key);
    void OnKeyUp(UINT key);
    void OnSetFocus();
    void OnKillFocus();
    void OnInputLangChange(BYTE charSet);
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonDblClk(POINT point);
    UINT OnGetDlgCode() const { return DLGC_CODE; }
    BOOL OnEraseBkgnd() const { return TRUE; }
    // Copies the memory picture to the window's device context.
    void OnPaint(CDC* target);
    // Called after every change of the picture.
    void SetInvalidateHandler(std::function<void()> handler) { m_Invalidate = std::move(handler); }

    // State.
    const std::u16string& GetText() const { return m_Text; }
    LONG GetCaretIndex() const { return m_Caret; }
    LONG GetSelAnchor() const { return m_Anchor; }
    LONG GetSelEnd() const { return m_SelEnd; }
    const CWordList& GetWordList() const { return m_Words; }
    const CRunList& GetRunList() const { return m_Runs; }
    // For checks of the layout's refusal of inconsistent lists.
    CWordList& WordList() { return m_Words; }
    CRunList& RunList() { return m_Runs; }
    const CSegmentList& GetSegmentList() const { return m_Segments; }
    const CFontCache& GetFontCache() const { return m_Fonts; }
    const CEditCaret& GetCaret() const { return m_EditCaret; }
    const ScrollBar& GetScrollBar() const { return m_ScrollBar; }
    CDC* GetMemoryDC() const { return m_pMemDC.get(); }
    LONG GetLineHeight() const { return m_LineHeight; }
    LONG GetLineBreaks() const { return m_LineBreaks; }
    LONG GetFirstVisibleLine() const { return m_FirstVisibleLine; }
    LONG GetVisibleLines() const { return m_VisibleLines; }
    LONG GetHorizontalOffset() const { return m_HorzOffset; }
    const LOGFONT& GetTypingFont() const { return m_TypingFont; }
    COLORREF GetTypingTextColor() const { return m_TypingTextColor; }
    COLORREF GetTypingBkColor() const { return m_TypingBkColor; }
    WORD GetCodePage() const { return m_CodePage; }
    bool IsReadOnly() const { return m_ReadOnly; }
    bool IsMultiLine() const { return m_MultiLine; }
    bool IsInsertMode() const { return m_InsertMode; }
    bool HasFocus() const { return m_Focus; }

private:
    bool HasWrap() const { return m_MultiLine; }
    LONG Length() const { return static_cast<LONG>(m_Text.size()); }
    // Width of count characters from start in the font, selected here.
    LONG Measure(LONG start, LONG count);
    // Characters from start, at least one, that fit after x below the wrap
    // width; count (the whole rest) when it all fits, with its width in *width.
    LONG FitCount(LONG start, LONG count, LONG x, LONG* width);
    void SelectFont(LOGFONT& font, TEXTMETRIC* tm);
    void Invalidate();
    void ComputeVisibleLines();
    void UpdateScrollBar();
    bool LayoutPass(LONG& tallest, LONG& deepest);
    void InsertPlain(const WCHAR* text, int count);
    void AfterEdit(const POINT* point = nullptr);
    // The caret point of an index at the start of a wrapped screen line: its
    // start rather than the end of the line before.
    bool LineStartPoint(LONG index, POINT& point);
    void MoveCaret(LONG index, bool lineStart);
    void DeleteChar(LONG index);
    void TakeDefaultStyle();
    WORD UserCodePage() const;
    WCHAR DecodeByte(BYTE b) const;

    std::u16string m_Text;
    CWordList m_Words;
    CRunList m_Runs;
    CSegmentList m_Segments;
    CFontCache m_Fonts;
    CEditCaret m_EditCaret;
    ScrollBar m_ScrollBar;
    DCFactory m_MakeDC;
    std::unique_ptr<CDC> m_pMemDC;
    std::function<void()> m_Invalidate;

    RECT m_Rect{0, 0, 0, 0};
    RECT m_Client{0, 0, 0, 0};
    bool m_Created = false;
    bool m_MultiLine = true;
    bool m_ReadOnly = false;
    bool m_VScrollStyle = false;
    LONG m_WrapWidth = 0;
    LONG m_LineHeight = 10;
    LONG m_LineBreaks = 0;
    LONG m_FirstVisibleLine = 0;
    LONG m_VisibleLines = 0;
    LONG m_HorzOffset = 0;
    COLORREF m_ReadOnlyBkColor = 0x02B7B7B7;
    COLORREF m_EditBkColor = 0xFFFFFF;

    LONG m_Caret = 0;
    LONG m_Anchor = 0;
    LONG m_SelEnd = 0;
    POINT m_CaretPoint{0, 0};  // where the caret was placed, before its offset
    LOGFONT m_TypingFont{};
    COLORREF m_TypingTextColor = 0x000000;
    COLORREF m_TypingBkColor = 0xFFFFFF;
    WORD m_CodePage = 1252;
    bool m_CaretDisabled = false;
    bool m_InsertMode = true;
    bool m_Extend = false;
    bool m_Control = false;
    bool m_Shift = false;
    bool m_Focus = false;
    bool m_Capture = false;
    LONG m_LastMouseIndex = -1;
};
