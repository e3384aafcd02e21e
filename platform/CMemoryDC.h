// A memory device context: it draws into the bitmap selected into it (a
// 32-bit bitmap; a DIB section of another depth can only be a source). Text
// is measured as on the screen DC and not drawn.
#pragma once

#include "Export.h"

#include <memory>

#include "CDC.h"
#include "CFont.h"

class VELMORA_EXPORT CMemoryDC : public CDC {
public:
    CMemoryDC();  // holds no device until CreateCompatibleDC
    ~CMemoryDC() override;

    // Makes the memory device (compatible with dc, the screen when null).
    BOOL CreateCompatibleDC(CDC* dc);
    // Ends the memory device; the selected bitmap stays its owner's.
    BOOL DeleteDC();

    HBITMAP SelectBitmap(HBITMAP bitmap) override;
    HBITMAP GetCurrentBitmap() const override { return m_bitmap; }

protected:
    void RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm) override;
    LONG MeasureText(const std::u16string& text) override;
    void PaintText(int, int, const std::u16string&, int, COLORREF) override {}
    void PaintRect(const RECT& rect, COLORREF color) override;
    SIZE GetDeviceSize() const override;
    bool LockRaster(DibView& view) override;

private:
    HBITMAP m_bitmap = nullptr;
    std::unique_ptr<CDC> m_measure;  // the screen DC that measures text
    CFont m_font;                    // the font realised on it
};
