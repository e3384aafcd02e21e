// A device context for tests: it paints nothing, logs every call with the
// state it was made in, and has fixed metrics proportional to the font height.
// Cell height H: -lfHeight or lfHeight (16 for 0); ascent H - H/5, descent
// H/5, no internal leading, external leading H/10. A character is (H + 1) / 2
// wide; a full-width one (CJK ideographs, kana, Hangul, full-width forms) H.
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "CDC.h"

class VELMORA_EXPORT CRecordingDC : public CDC {
public:
    struct Call {
        std::string name;        // "TextOutW", "SetBkColor"...
        std::vector<LONG> args;  // the numeric arguments in order (colours as 32-bit values)
        std::string bytes;       // the 8-bit text of the A calls
        std::u16string text;     // the text of the text calls, as drawn (A calls converted)
        // State when the call was made.
        COLORREF textColor = 0;
        COLORREF bkColor = 0;
        int bkMode = 0;
        int charExtra = 0;
        LONG fontHeight = 0;  // lfHeight of the selected font
        BYTE charSet = 0;     // its realised character set
    };

    explicit CRecordingDC(int width = 1024, int height = 768);

    const std::vector<Call>& GetCalls() const { return m_calls; }
    std::vector<Call> GetCalls(const char* name) const;
    void ClearCalls() { m_calls.clear(); }

    static LONG CellHeight(LONG lfHeight);
    static LONG CharWidth(LONG cellHeight, WCHAR c);

    CFont* SelectObject(CFont* font) override;
    BOOL GetTextMetrics(TEXTMETRIC* tm) override;
    int GetTextCharset() override;
    BOOL GetTextExtentPoint32A(LPCSTR text, int count, SIZE* size) override;
    BOOL GetTextExtentPoint32W(LPCWSTR text, int count, SIZE* size) override;
    BOOL TextOutA(int x, int y, LPCSTR text, int count) override;
    BOOL TextOutW(int x, int y, LPCWSTR text, int count) override;
    int SetTextCharacterExtra(int extra) override;
    int SetBkMode(int mode) override;
    COLORREF SetBkColor(COLORREF color) override;
    COLORREF SetTextColor(COLORREF color) override;
    BOOL FillRect(const RECT* rect, COLORREF color) override;
    BOOL LPtoDP(POINT* points, int count = 1) override;
    BOOL LPtoDP(SIZE* size) override;
    BOOL DPtoLP(POINT* points, int count = 1) override;
    int GetDeviceCaps(int index) override;
    // The bitmap calls are logged and draw nothing (they return success);
    // bits and headers are logged as 0 or 1 (given or not).
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) override;
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop) override;
    int SetDIBitsToDevice(int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT lines,
                          const void* bits, const BITMAPINFO* bmi, UINT usage) override;
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) override;
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground) override;
    UINT RealizePalette() override;

protected:
    void RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm) override;
    LONG MeasureText(const std::u16string& text) override;
    void PaintText(int, int, const std::u16string&, int, COLORREF) override {}
    void PaintRect(const RECT&, COLORREF) override {}
    SIZE GetDeviceSize() const override { return m_size; }

private:
    Call& Log(const char* name, std::vector<LONG> args);

    SIZE m_size;
    std::vector<Call> m_calls;
};
