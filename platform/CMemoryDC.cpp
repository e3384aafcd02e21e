/*
 * Backs a memory DC with the bitmap selected into it. CreateCompatibleDC marks the device as made,
 * SelectBitmap swaps bitmaps, and PaintRect fills 32-bit pixels through LockRaster. Fonts are
 * realised and text is measured on a screen DC made on first use.
 */
#include "CMemoryDC.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Dib.h"
#include "ScreenDC.h"

CMemoryDC::CMemoryDC() { m_hDC = nullptr; }

CMemoryDC::~CMemoryDC() = default;

BOOL CMemoryDC::CreateCompatibleDC(CDC*)
{
    if (m_hDC) return FALSE;
    // The object itself stands as the device handle; the dc argument is not used.
    m_hDC = this;
    return TRUE;
}

BOOL CMemoryDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    m_hDC = nullptr;
    m_bitmap = nullptr;
    m_measure.reset();
    return TRUE;
}

HBITMAP CMemoryDC::SelectBitmap(HBITMAP bitmap)
{
    // Without a device, or for a null bitmap, nothing is selected and null is returned.
    if (!m_hDC || !bitmap) return nullptr;
    HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

bool CMemoryDC::LockRaster(DibView& view)
{
    if (!m_hDC || !m_bitmap) return false;
    view = BitmapView(*m_bitmap);
    return true;
}

SIZE CMemoryDC::GetDeviceSize() const
{
    return m_bitmap ? SIZE{m_bitmap->width, m_bitmap->height} : SIZE{1, 1};
}

void CMemoryDC::PaintRect(const RECT& rect, COLORREF color)
{
    DibView v;
    if (!LockRaster(v) || v.bpp != 32) return;
    const std::uint32_t pixel = GetBValue(color) | std::uint32_t(GetGValue(color)) << 8 |
                                std::uint32_t(GetRValue(color)) << 16;
    // The rectangle is clipped to the bitmap: left -5 and right 10 on a width of 8 fill x from 0
    // to 7.
    const int x0 = std::max<int>(rect.left, 0), x1 = std::min<int>(rect.right, v.width);
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, v.height); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(v.Row(y));
        for (int x = x0; x < x1; ++x) row[x] = pixel;
    }
}

void CMemoryDC::RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm)
{
    if (!m_measure) m_measure = CreateScreenDC();
    // The font is deleted first because CreateFontIndirect refuses a font that is already created.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_measure->SelectObject(&m_font);
    m_measure->GetTextMetrics(&tm);
}

LONG CMemoryDC::MeasureText(const std::u16string& text)
{
    CurrentMetrics();
    SIZE size{0, 0};
    m_measure->SetTextCharacterExtra(0);
    m_measure->GetTextExtentPoint32W(text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}
