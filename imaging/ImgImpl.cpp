/*
 * Makes, copies and frees the pixel store that every depth class shares. Create checks the size
 * and depth and sizes the image with DibImageSize. It then allocates a header with room for 2^bpp
 * palette entries and puts the pixels either in a zeroed heap block or in a DIB section selected
 * into the member DC. Whether _hBitmap is set decides who owns _bits, and so what Release frees.
 * The palette setters write the entries that follow the 40-byte header, and some of them also push
 * the entries into a section's colour table through that DC.
 */
#include "ImgImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// These are the six depths that have a store class. Create rejects every other depth, so 2, 15 or
// 48 bits throw ImgException(3) before anything is allocated.
bool IsStoreDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

// Indexed by x % 8 for pixel x of a 1-bit row. For x = 10 the pixel is in byte 1 and _mask[2] =
// 0x20 selects bit 5, while _maskI[2] clears that bit and keeps the other seven.
const unsigned char ImgImpl1::_mask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const unsigned char ImgImpl1::_maskI[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

ImgImpl::ImgImpl(int width, int height, int bpp, bool useDIBSection) { Create(width, height, bpp, useDIBSection); }

ImgImpl::ImgImpl(const ImgImpl& src, bool useDIBSection)
{
    // Create builds a fresh store of the source's size and depth, and then the source's whole
    // header is copied over the one Create wrote.
    Create(src.GetWidth(), src.GetHeight(), src.GetBitsPerPixel(), useDIBSection);
    std::memcpy(_bmi, src._bmi, sizeof(BITMAPINFOHEADER));
    // Rows are padded to 32 bits, so height times bytes per line covers every row with its
    // padding.
    std::memcpy(_bits, src._bits, static_cast<size_t>(GetHeight()) * static_cast<size_t>(GetBytesPerLine()));
    SetPalette(src.GetPalette(), GetNumOfColors(), 0);
}

ImgImpl::~ImgImpl() { Release(); }

void ImgImpl::Release()
{
    // With a section, _bits points into the bitmap, so the DC is deleted first and then the
    // bitmap. Without one, _bits is a heap block. Both pointers are nulled either way.
    if (_hBitmap) {
        _dc.DeleteDC();
        DeleteObject(_hBitmap);
        _hBitmap = nullptr;
    } else {
        std::free(_bits);
    }
    _bits = nullptr;
    std::free(_bmi);
    _bmi = nullptr;
}

void ImgImpl::Create(int width, int height, int bpp, bool useDIBSection)
{
    if (width <= 0 || height <= 0 || !IsStoreDepth(bpp)) throw ImgException(3);
    // In 64 bits, before anything is allocated: a header claiming a size
    // beyond the largest block refuses at once.
    const long long size = DibImageSize(width, height, bpp);
    if (size < 0) throw ImgException(4);
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    auto* bmi = static_cast<BITMAPINFO*>(std::malloc(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colours)));
    if (!bmi) throw ImgException(4);
    if (!useDIBSection) {
        // One byte beyond the image is allocated, and the memset clears only the image.
        _bits = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
        if (!_bits) {
            std::free(bmi);
            throw ImgException(4);
        }
        std::memset(_bits, 0, static_cast<size_t>(size));
    }
    _bmi = bmi;
    BITMAPINFOHEADER& h = _bmi->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    // The negative height makes the DIB top-down, so row 0 comes first in memory; GetHeight
    // returns the absolute value.
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(size);
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    SetGrayPalette();
    if (useDIBSection) {
        void* pixels = nullptr;
        HBITMAP section = nullptr;
        if (_dc.CreateCompatibleDC(nullptr))
            section = CreateDIBSection(&_dc, _bmi, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!section) {
            _dc.DeleteDC();
            std::free(_bmi);
            _bmi = nullptr;
            throw ImgException(4);
        }
        _hBitmap = section;
        _bits = static_cast<unsigned char*>(pixels);
        // SetDIBColorTable acts on the DIB selected into the DC, so this selection is what lets
        // the palette setters reach the section's colour table through &_dc.
        _dc.SelectBitmap(section);
        std::memset(_bits, 0, static_cast<size_t>(size));
    }
}

void ImgImpl::SetGrayPalette()
{
    const int n = GetNumOfColors();
    if (n == 0) return;
    RGBQUAD* colors = GetColors();
    // With 16 entries the step is 16, giving 0, 16, ..., 224, and the last entry is forced to 255.
    // With 2 entries the ramp is 0 and 255.
    const int step = 256 / n;
    for (int i = 0; i < n - 1; ++i) {
        const BYTE v = static_cast<BYTE>(i * step);
        colors[i] = RGBQUAD{v, v, v, 0};
    }
    colors[n - 1] = RGBQUAD{255, 255, 255, 0};
}

void ImgImpl::SetPalette(const RGBQUAD* colors, int count, int start)
{
    const int n = GetNumOfColors();
    if (n == 0 || !colors || count <= 0) return;
    // Only the store's own entries: [max(start, 0), min(start + count, n)).
    const long long first = std::max<long long>(start, 0);
    // In a 1-bit store, start = -2 and count = 5 give first 0 and end 2. colors[2] and colors[3]
    // fill entries 0 and 1, and the other three are ignored.
    const long long end = std::min<long long>(static_cast<long long>(start) + count, n);
    if (first >= end) return;
    const RGBQUAD* from = colors + (first - start);
    std::memcpy(GetColors() + first, from, static_cast<size_t>(end - first) * sizeof(RGBQUAD));
    if (_hBitmap) SetDIBColorTable(&_dc, static_cast<UINT>(first), static_cast<UINT>(end - first), from);
}

void ImgImpl::SetPalette(CPalette* palette)
{
    const int n = GetNumOfColors();
    if (!palette || n == 0) return;
    PALETTEENTRY entries[256];
    const UINT read = palette->GetPaletteEntries(0, 256, entries);
    const int count = std::min<int>(n, static_cast<int>(read));
    RGBQUAD* colors = GetColors();
    for (int i = 0; i < count; ++i) colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    if (_hBitmap) SetDIBColorTable(&_dc, 0, 256, colors);
}

void ImgImpl::SetPaletteEntry(unsigned char index, unsigned char red, unsigned char green, unsigned char blue)
{
    if (index >= GetNumOfColors()) return;
    RGBQUAD& entry = GetColors()[index];
    entry.rgbRed = red;
    entry.rgbGreen = green;
    entry.rgbBlue = blue;
}

void ImgImpl::SetPaletteEntry(unsigned char index, DWORD colorref)
{
    if (index >= GetNumOfColors()) return;
    RGBQUAD& entry = GetColors()[index];
    entry = RGBQUAD{GetBValue(colorref), GetGValue(colorref), GetRValue(colorref), 0};
    if (_hBitmap) SetDIBColorTable(&_dc, index, 1, &entry);
}

void ImgImpl::FlipHorizontal()
{
    const size_t bytes = static_cast<size_t>(GetBytesPerLine());
    std::vector<unsigned char> buffer(bytes + 1);
    unsigned char* top = _bits;
    unsigned char* bottom = _bits + (static_cast<size_t>(GetHeight()) - 1) * bytes;
    while (top < bottom) {
        std::memcpy(buffer.data(), top, bytes);
        std::memcpy(top, bottom, bytes);
        std::memcpy(bottom, buffer.data(), bytes);
        top += bytes;
        bottom -= bytes;
    }
}

void ImgImpl::RGBQUAD2RGB(DWORD* out, const RGBQUAD* in, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = DWORD(in[i].rgbRed) << 16 | DWORD(in[i].rgbGreen) << 8 | in[i].rgbBlue;
}

void ImgImpl::RGBQUAD2RGB16(unsigned short* out, const RGBQUAD* in, int count)
{
    // Each channel keeps its top 5 bits, so (255, 128, 0) becomes 31 << 10 | 16 << 5 | 0 = 0x7E00,
    // with bit 15 left at 0.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<unsigned short>((in[i].rgbRed >> 3) << 10 | (in[i].rgbGreen >> 3) << 5 | in[i].rgbBlue >> 3);
}

// The depth classes' constructors (their conversions, raster operations and
// scaling are in ImgImplConvert8.cpp, ImgImplConvert16.cpp, ImgImplRop.cpp and
// ImgImplScale.cpp).
#define RASTERLY_STORE_BODIES(Class, Bits)                                                                            \
    Class::Class(int width, int height, bool useDIBSection) : ImgImpl(width, height, Bits, useDIBSection) {}         \
    Class::Class(const Class& src, bool useDIBSection) : ImgImpl(src, useDIBSection) {}                              \
    Class::Class(const CBitmap& bitmap, CPalette* palette, bool useDIBSection)                                       \
        : ImgImpl(Bits, bitmap, palette, useDIBSection) {}                                                           \
    Class::~Class() = default;

RASTERLY_STORE_BODIES(ImgImpl1, 1)
RASTERLY_STORE_BODIES(ImgImpl4, 4)
RASTERLY_STORE_BODIES(ImgImpl8, 8)
RASTERLY_STORE_BODIES(ImgImpl16, 16)
RASTERLY_STORE_BODIES(ImgImpl24, 24)
RASTERLY_STORE_BODIES(ImgImpl32, 32)
#undef RASTERLY_STORE_BODIES
