/*
 * Img owns one ImgImpl store, picked by depth 1, 4, 8, 16, 24 or 32, and forwards most calls to
 * it. When there is no store, those calls return 0 or null, or do nothing. Create,
 * CreateFromBitmap and assignment replace the store and map failures to Exception codes: 4 for
 * allocation, 3 for a bad size or depth in Create, and 5 for an unsupported depth when copying.
 * CopyBits picks the store's CopyBitsN by the source's depth and hands it the source's transparent
 * colour, while LogicalCopyBits hands it the destination's.
 */
#include "Img.h"

#include <algorithm>
#include <new>

#include "ImgImpl.h"

namespace {

// A new store of the given depth; null for another depth.
template <class... Args>
ImgImpl* NewStore(int bpp, Args&&... args)
{
    // Returning null for any other depth lets each caller choose its code: Create throws 3 and
    // CreateFromBitmap throws 5.
    switch (bpp) {
    case 1: return new ImgImpl1(args...);
    case 4: return new ImgImpl4(args...);
    case 8: return new ImgImpl8(args...);
    case 16: return new ImgImpl16(args...);
    case 24: return new ImgImpl24(args...);
    case 32: return new ImgImpl32(args...);
    default: return nullptr;
    }
}

}  // namespace

// A new Img starts as a 1 by 1 8-bit store rather than empty.
Img::Img(bool useDIBSection) : _useDIB(useDIBSection) { Create(1, 1, 8); }

Img::Img(int width, int height, int bpp, bool useDIBSection) : _useDIB(useDIBSection) { Create(width, height, bpp); }

// _useDIB is taken first, so the copied store follows the source's choice.
Img::Img(const Img& src) : _useDIB(src._useDIB) { *this = src; }

Img::Img(const CBitmap& bitmap, CPalette* palette) { CreateFromBitmap(bitmap, palette); }

Img::~Img() { Clear(); }

Img& Img::operator=(const Img& src)
{
    // Without this check, Clear would free the store being copied.
    if (&src == this) return *this;
    // The old store goes first, so a failed copy leaves the image empty, not unchanged.
    Clear();
    _transparent = src._transparent;
    // An empty source still hands over its transparent colour.
    if (!src._impl) return *this;
    ImgImpl* s = src._impl;
    try {
        switch (s->GetBitsPerPixel()) {
        case 1: _impl = new ImgImpl1(static_cast<const ImgImpl1&>(*s), _useDIB); break;
        case 4: _impl = new ImgImpl4(static_cast<const ImgImpl4&>(*s), _useDIB); break;
        case 8: _impl = new ImgImpl8(static_cast<const ImgImpl8&>(*s), _useDIB); break;
        case 16: _impl = new ImgImpl16(static_cast<const ImgImpl16&>(*s), _useDIB); break;
        case 24: _impl = new ImgImpl24(static_cast<const ImgImpl24&>(*s), _useDIB); break;
        case 32: _impl = new ImgImpl32(static_cast<const ImgImpl32&>(*s), _useDIB); break;
        // The store stays null, as Clear left it.
        default: throw Exception(5);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc from the store becomes 4, again leaving the image empty.
        throw Exception(4);
    }
    return *this;
}

void Img::Clear()
{
    delete _impl;
    _impl = nullptr;
}

void Img::Create(int width, int height, int bpp)
{
    // Cleared first, so any throw below leaves no store: Create(0, 10, 8) throws 3 with the image
    // empty.
    Clear();
    if (width <= 0 || height <= 0) throw Exception(3);
    try {
        _impl = NewStore(bpp, width, height, _useDIB);
    } catch (const std::bad_alloc&) {
        throw Exception(4);
    }
    // An unsupported depth such as 2 gives null, and so 3.
    if (!_impl) throw Exception(3);
}

void Img::CreateFromBitmap(const CBitmap& bitmap, CPalette* palette)
{
    // Always false here, whatever the constructor chose; images copy-constructed from this one
    // inherit it.
    _useDIB = false;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // One plane of 24 bits gives 24; any product outside the six depths throws 5.
    const int bpp = bm.bmPlanes * bm.bmBitsPixel;
    ImgImpl* store = nullptr;
    try {
        store = NewStore(bpp, bitmap, palette, false);
    } catch (const std::bad_alloc&) {
        throw Exception(4);
    }
    if (!store) throw Exception(5);
    // The new store is built before Clear, so on failure the old one stays.
    Clear();
    _impl = store;
}

int Img::GetNbPlanes() const { return _impl ? _impl->GetNbPlanes() : 0; }
int Img::GetBitsPerPixel() const { return _impl ? _impl->GetBitsPerPixel() : 0; }
int Img::GetWidth() const { return _impl ? _impl->GetWidth() : 0; }
int Img::GetHeight() const { return _impl ? _impl->GetHeight() : 0; }
CSize Img::GetSize() const { return CSize(GetWidth(), GetHeight()); }
int Img::GetBytesPerLine() const { return _impl ? _impl->GetBytesPerLine() : 0; }
int Img::GetNumOfColors() const { return _impl ? _impl->GetNumOfColors() : 0; }

void Img::SetGrayPalette()
{
    if (_impl) _impl->SetGrayPalette();
}

void Img::SetPalette(const RGBQUAD* colors, int count, int start)
{
    if (_impl) _impl->SetPalette(colors, count, start);
}

void Img::SetPalette(CPalette* palette)
{
    if (_impl) _impl->SetPalette(palette);
}

void Img::SetPalette(const Img& src)
{
    const int n = src.GetNumOfColors();
    // Nothing happens when this image has no store or the source has no palette colours.
    if (!_impl || n == 0) return;
    // Copies as many entries as both have: a 256-colour source into a 16-colour image sets 16.
    _impl->SetPalette(src.GetPalette(), std::min(n, GetNumOfColors()), 0);
}

void Img::SetPaletteEntry(unsigned char index, unsigned char red, unsigned char green, unsigned char blue)
{
    if (_impl) _impl->SetPaletteEntry(index, red, green, blue);
}

void Img::SetPaletteEntry(unsigned char index, DWORD colorref)
{
    if (_impl) _impl->SetPaletteEntry(index, colorref);
}

const RGBQUAD* Img::GetPalette() const { return _impl ? _impl->GetPalette() : nullptr; }

CPalette* Img::CreatePalette() const { return _impl ? _impl->CreatePalette() : nullptr; }

void Img::Draw(HDC dc, const CRect& r, DWORD rop)
{
    if (_impl) _impl->Draw(dc, r, rop);
}

void Img::Draw(HDC dc, const CRect& r, int xs, int ys, DWORD rop)
{
    if (_impl) _impl->Draw(dc, r, xs, ys, rop);
}

void Img::Draw(HDC dc, int x, int y, DWORD rop)
{
    if (_impl) _impl->Draw(dc, x, y, rop);
}

void Img::Stretch(HDC dc, const CRect& d, const CRect& s, DWORD rop)
{
    if (_impl) _impl->Stretch(dc, d, s, rop);
}

void Img::DrawTiled(HDC dc, const CRect& rect, CPoint offset)
{
    if (_impl) _impl->DrawTiled(dc, rect, offset);
}

void Img::FlipHorizontal()
{
    if (_impl) _impl->FlipHorizontal();
}

void Img::CopyBits(const CPoint& dstOrigin, const Img& src, const CRect& srcRect, ColorsOptions* options)
{
    if (!_impl || !src._impl) return;
    ImgImpl* s = src._impl;
    switch (s->GetBitsPerPixel()) {
    case 1: _impl->CopyBits1(dstOrigin, s, srcRect, src._transparent, options); break;
    case 4: _impl->CopyBits4(dstOrigin, s, srcRect, src._transparent, options); break;
    case 8: _impl->CopyBits8(dstOrigin, s, srcRect, src._transparent, options); break;
    case 16: _impl->CopyBits16(dstOrigin, s, srcRect, src._transparent, options); break;
    case 24: _impl->CopyBits24(dstOrigin, s, srcRect, src._transparent, options); break;
    case 32: _impl->CopyBits32(dstOrigin, s, srcRect, src._transparent, options); break;
    default: break;
    }
}

void Img::CopyBits(const CRect& dst, const Img& src, const CPoint& srcOrigin, ColorsOptions* options)
{
    // The source rectangle starts at srcOrigin and has the destination's size.
    CopyBits(dst.TopLeft(), src, CRect(srcOrigin, dst.Size()), options);
}

void Img::CopyBits(const Img& src, ColorsOptions* options)
{
    CopyBits(CPoint(0, 0), src, CRect(0, 0, src.GetWidth(), src.GetHeight()), options);
}

void Img::LogicalCopyBits(const CPoint& dstOrigin, const Img& src, const CRect& srcRect, DWORD rop)
{
    if (_impl && src._impl) _impl->LogicalCopyBits(dstOrigin, src._impl, srcRect, _transparent, rop);
}

void Img::LogicalCopyBits(const CRect& dst, const Img& src, const CPoint& srcOrigin, DWORD rop)
{
    LogicalCopyBits(dst.TopLeft(), src, CRect(srcOrigin, dst.Size()), rop);
}

void Img::LogicalCopyBits(const Img& src, DWORD rop)
{
    LogicalCopyBits(CPoint(0, 0), src, CRect(0, 0, src.GetWidth(), src.GetHeight()), rop);
}

void Img::Scale(const CRect& dst, const Img& src, const CRect& srcRect, Scale::Type type)
{
    if (_impl && src._impl) _impl->Scale(dst, src._impl, srcRect, type);
}

HBITMAP Img::GetHBitmap() { return _impl ? _impl->GetHBitmap() : nullptr; }

CDC* Img::GetDC() { return _impl ? _impl->GetDC() : nullptr; }

CBitmap* Img::MakeBitmap() const { return _impl ? _impl->MakeBitmap(nullptr) : nullptr; }

void Img::SetAlpha(unsigned char alpha)
{
    // Only 32-bit stores carry an alpha byte; other stores are left alone.
    if (!_impl || _impl->GetBitsPerPixel() != 32) return;
    const int width = GetWidth(), height = GetHeight(), bytes = GetBytesPerLine();
    unsigned char* row = _impl->GetBits();
    // Sets byte 3 of every 4-byte pixel; stepping by the stride skips row padding.
    for (int y = 0; y < height; ++y, row += bytes)
        for (int x = 0; x < width; ++x) row[4 * x + 3] = alpha;
}

bool Img::IsHandlingAlpha() const { return GetBitsPerPixel() == 32 && _transparent != COPAQUE; }
