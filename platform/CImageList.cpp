/*
 * Stores images of one fixed size as ARGB pixel vectors. Create fixes the size and flags once. Add
 * reads a 32-bit bitmap of exactly that size through GetDIBits and sets each pixel's alpha.
 * GetPixels hands back a stored image by index.
 */
#include "CImageList.h"

#include "Dib.h"

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    if (m_created || cx <= 0 || cy <= 0) return FALSE;
    m_created = true;
    m_cx = cx;
    m_cy = cy;
    m_flags = flags;
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    if (!m_created || !bitmap || !bitmap->m_hObject) return -1;
    BITMAP bm{};
    if (!bitmap->GetBitmap(&bm) || bm.bmWidth != m_cx || bm.bmHeight != m_cy) return -1;
    // Read as a 32-bit top-down DIB of the bitmap's own depth when it is 32.
    if (bm.bmBitsPixel * bm.bmPlanes != 32) return -1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_cx;
    // The negative height is what makes GetDIBits return rows top down, e.g. -16 for a list 16
    // pixels high.
    info.bmiHeader.biHeight = -m_cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(m_cx) * static_cast<size_t>(m_cy));
    if (GetDIBits(nullptr, static_cast<HBITMAP>(bitmap->m_hObject), 0, static_cast<UINT>(m_cy), pixels.data(), &info,
                  DIB_RGB_COLORS) != m_cy)
        return -1;
    // Turns the COLORREF into the 0x00RRGGBB layout of the read pixels, e.g. red 255, green 0,
    // blue 255 gives 0x00FF00FF.
    const DWORD maskRgb = (static_cast<DWORD>(GetRValue(mask)) << 16) | (static_cast<DWORD>(GetGValue(mask)) << 8) |
                          GetBValue(mask);
    for (DWORD& p : pixels) {
        p &= 0x00FFFFFF;
        if (!(m_flags & ILC_MASK) || p != maskRgb) p |= 0xFF000000;
    }
    m_images.push_back(std::move(pixels));
    return static_cast<int>(m_images.size()) - 1;
}

const std::vector<DWORD>& CImageList::GetPixels(int index) const
{
    // Out of range the caller gets a reference to this shared empty vector.
    static const std::vector<DWORD> kNone;
    if (index < 0 || index >= static_cast<int>(m_images.size())) return kNone;
    return m_images[static_cast<size_t>(index)];
}
