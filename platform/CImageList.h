// An image list without display: images of one size kept as 32-bit ARGB
// pixels, the mask colour of each made transparent. The presentation draws
// them; list controls refer to them by index.
#pragma once

#include "Export.h"

#include <vector>

#include "CBitmap.h"
#include "GdiTypes.h"
#include "Types.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

class VELMORA_EXPORT CImageList {
public:
    CImageList() = default;
    ~CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Images of cx x cy; FALSE when already made or a size is not positive.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The bitmap's pixels (its size must be the list's), those of the mask
    // colour transparent with ILC_MASK; the new image's index, -1 on failure.
    int Add(CBitmap* bitmap, COLORREF mask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int GetWidth() const { return m_cx; }
    int GetHeight() const { return m_cy; }
    // Rows top down, each pixel 0xAARRGGBB; empty out of range.
    const std::vector<DWORD>& GetPixels(int index) const;

private:
    bool m_created = false;
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    std::vector<std::vector<DWORD>> m_images;
};
