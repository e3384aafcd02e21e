/*
 * Implements in memory the bitmap, DIB section and palette handles that Dib.h declares, together
 * with the pixel code that draws between them. DibViewOf and BitmapView describe pixels as a
 * DibView. StretchRaster converts a source row into 32-bit pixels through ColourTable and Fetch,
 * then merges them into the destination row with Apply. Every bitmap gets its zeroed pixels from
 * NewBitmap, which caps the size at kMaxRasterBytes; ~BitmapObject frees them. DeleteObject
 * deletes any handle except the stock palette, which lives as long as the process.
 */
#include "Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CDC.h"

namespace {

using Pixel = std::uint32_t;  // 0x00RRGGBB: the bytes B G R x of a 32-bit pixel

// The masks keep the top byte of a pixel at 0 after an operation. For example, NOTSRCCOPY turns
// 0x00112233 into 0xFFEEDDCC, and the mask makes that 0x00EEDDCC.
constexpr Pixel kColourMask = 0x00FFFFFF;

Pixel FromQuad(const RGBQUAD& q) { return Pixel(q.rgbBlue) | Pixel(q.rgbGreen) << 8 | Pixel(q.rgbRed) << 16; }

// The colour table of a palettised view as pixels; entries it lacks are black.
void ColourTable(const DibView& v, Pixel* table)
{
    // Only depths of 8 bits or fewer fill the table, with 2^bpp entries: 256 for 8 bits, which
    // exactly fills the caller's 256-entry table. Deeper views leave it untouched.
    const int n = v.bpp <= 8 ? 1 << v.bpp : 0;
    for (int i = 0; i < n; ++i) table[i] = v.colors && i < v.colorCount ? FromQuad(v.colors[i]) : 0;
}

// Reads n pixels of a row at the columns column(i), as pixels.
template <class Column>
void Fetch(const DibView& v, const BYTE* row, int n, Column column, const Pixel* table, Pixel* out)
{
    // A depth not listed here leaves out unwritten. For 1 bit, the most significant bit is the
    // leftmost pixel: x = 10 reads byte 1, shifted by 5. For 4 bits, an even x is the high nibble.
    switch (v.bpp) {
    case 1:
        for (int i = 0; i < n; ++i) {
            const int x = column(i);
            out[i] = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            const int x = column(i);
            out[i] = table[(x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4];
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i) out[i] = table[row[column(i)]];
        break;
    case 16:
        for (int i = 0; i < n; ++i) {
            const BYTE* p = row + 2 * column(i);
            // The two bytes are little-endian.
            const unsigned w = p[0] | unsigned(p[1]) << 8;
            // Each 5-5-5 field goes to the top of its colour byte, so a full field of 31 gives
            // 248, not 255. Bit 15 is ignored.
            out[i] = Pixel((w >> 10) & 31) << 19 | Pixel((w >> 5) & 31) << 11 | Pixel(w & 31) << 3;
        }
        break;
    case 24:
        for (int i = 0; i < n; ++i) {
            const BYTE* p = row + 3 * column(i);
            out[i] = Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
        }
        break;
    case 32:
        for (int i = 0; i < n; ++i) {
            const BYTE* p = row + 4 * column(i);
            // The fourth byte of a 32-bit pixel is dropped, so each fetched pixel has a top byte
            // of 0.
            out[i] = Pixel(p[0]) | Pixel(p[1]) << 8 | Pixel(p[2]) << 16;
        }
        break;
    default:
        break;
    }
}

template <class Op>
void Combine(Pixel* d, const Pixel* s, int n, Op op)
{
    for (int i = 0; i < n; ++i) d[i] = op(s[i], d[i]) & kColourMask;
}

// An unknown rop leaves d untouched. StretchRaster calls IsKnownRop first, so that case never
// arrives here.
void Apply(DWORD rop, Pixel* d, const Pixel* s, int n)
{
    switch (rop) {
    case SRCCOPY: Combine(d, s, n, [](Pixel a, Pixel) { return a; }); break;
    case SRCPAINT: Combine(d, s, n, [](Pixel a, Pixel b) { return a | b; }); break;
    case SRCAND: Combine(d, s, n, [](Pixel a, Pixel b) { return a & b; }); break;
    case SRCINVERT: Combine(d, s, n, [](Pixel a, Pixel b) { return a ^ b; }); break;
    case SRCERASE: Combine(d, s, n, [](Pixel a, Pixel b) { return a & ~b; }); break;
    case NOTSRCCOPY: Combine(d, s, n, [](Pixel a, Pixel) { return ~a; }); break;
    case NOTSRCERASE: Combine(d, s, n, [](Pixel a, Pixel b) { return ~(a | b); }); break;
    case MERGEPAINT: Combine(d, s, n, [](Pixel a, Pixel b) { return ~a | b; }); break;
    case DSTINVERT: Combine(d, s, n, [](Pixel, Pixel b) { return ~b; }); break;
    case BLACKNESS: Combine(d, s, n, [](Pixel, Pixel) { return Pixel(0); }); break;
    case WHITENESS: Combine(d, s, n, [](Pixel, Pixel) { return ~Pixel(0); }); break;
    default: break;
    }
}

// Source column or row of destination offset i when n source units are
// stretched over m: the one under the centre of i.
int Sample(long long i, long long n, long long m) { return static_cast<int>(((2 * i + 1) * n) / (2 * m)); }

// The memory is zero-filled and has one spare byte past size. It must be freed with std::free, as
// ~BitmapObject does.
BYTE* AllocateZeroed(long long size) { return static_cast<BYTE*>(std::calloc(static_cast<size_t>(size) + 1, 1)); }

// The product of stride and height is checked before allocation. Null means the size was 0,
// negative or over the cap, or the allocation failed. The result owns bits, is marked top-down and
// is not a DIB section.
BitmapObject* NewBitmap(int width, int height, int planes, int bitsPixel, std::ptrdiff_t stride)
{
    const long long size = static_cast<long long>(stride) * height;
    if (size <= 0 || size > kMaxRasterBytes) return nullptr;
    BYTE* bits = AllocateZeroed(size);
    if (!bits) return nullptr;
    auto* b = new BitmapObject;
    b->width = width;
    b->height = height;
    b->planes = planes;
    b->bitsPixel = bitsPixel;
    b->stride = stride;
    b->bits = bits;
    return b;
}

// The 20 static colours of the default palette.
PaletteObject* DefaultPalette()
{
    // The palette is built once, on the first call. Marking it stock makes DeleteObject refuse it,
    // so the same pointer stays valid for every caller.
    static PaletteObject* palette = [] {
        static const BYTE rgb[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
        };
        auto* p = new PaletteObject;
        p->stock = true;
        for (const auto& c : rgb) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        return p;
    }();
    return palette;
}

}  // namespace

// Frees with std::free to match the calloc in AllocateZeroed.
BitmapObject::~BitmapObject() { std::free(bits); }

// Rounds the bits of a row up to whole 32-bit words. Width 3 at 24 bits gives 72 bits, which
// becomes 3 words, or 12 bytes.
long long DibStride(long long width, long long bitCount)
{
    if (width <= 0 || bitCount <= 0 || width * bitCount > 0x7FFFFFFFLL - 31) return -1;  // the padding fits an int
    return (width * bitCount + 31) / 32 * 4;
}

long long DibImageSize(long long width, long long height, long long bitCount)
{
    const long long stride = DibStride(width, bitCount);
    // Height is tested against the cap on its own before the product is formed. Since the stride
    // is below 2^29, stride times height then fits in a long long.
    if (stride < 0 || height <= 0 || height > kMaxRasterBytes || stride * height > kMaxRasterBytes) return -1;
    return stride * height;
}

bool DibViewOf(const BITMAPINFO* bmi, const void* bits, DibView& view)
{
    if (!bmi || !bits) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Because planes other than 1 are refused on the next line, bpp ends up being biBitCount.
    const int bpp = h.biBitCount * std::max<int>(h.biPlanes, 1);
    if (h.biCompression != BI_RGB || h.biPlanes != 1) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (DibImageSize(h.biWidth, height, bpp) < 0) return false;
    view = DibView{};
    // The view can write, so constness is cast away. The caller's pixels must outlive the view.
    view.bits = static_cast<BYTE*>(const_cast<void*>(bits));
    view.width = h.biWidth;
    view.height = static_cast<int>(height);
    view.bpp = bpp;
    view.stride = static_cast<std::ptrdiff_t>(DibStride(h.biWidth, bpp));
    view.topDown = h.biHeight < 0;
    if (bpp <= 8) {
        view.colors = bmi->bmiColors;
        // An 8-bit header with biClrUsed 16 gives 16 entries; with 0, it gives 256. The caller's
        // BITMAPINFO must really hold that many RGBQUADs after the header.
        view.colorCount = h.biClrUsed != 0 && h.biClrUsed < (1u << bpp) ? static_cast<int>(h.biClrUsed) : 1 << bpp;
    }
    return true;
}

// Only a DIB section carries a colour table. A device bitmap of 8 bits or fewer therefore draws as
// black through ColourTable.
DibView BitmapView(const BitmapObject& b)
{
    DibView v;
    v.bits = b.bits;
    v.width = b.width;
    v.height = b.height;
    v.bpp = b.planes * b.bitsPixel;
    v.stride = b.stride;
    v.topDown = b.topDown;
    if (!b.colors.empty()) {
        v.colors = b.colors.data();
        v.colorCount = static_cast<int>(b.colors.size());
    }
    return v;
}

// Lists the same rops Apply handles. PATCOPY is absent, so StretchRaster refuses it.
bool IsKnownRop(DWORD rop)
{
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE: case NOTSRCCOPY:
    case NOTSRCERASE: case MERGEPAINT: case DSTINVERT: case BLACKNESS: case WHITENESS:
        return true;
    default:
        return false;
    }
}

bool StretchRaster(const DibView& dst, int dx, int dy, int dw, int dh, const DibView& src, int sx, int sy, int sw,
                   int sh, DWORD rop)
{
    if (dst.bpp != 32 || !IsKnownRop(rop)) return false;
    // An empty rectangle draws nothing but still counts as success.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
    const bool stretched = dw != sw;
    // Destination columns inside dst whose source column lies inside src.
    long long c0 = std::max<long long>(dx, 0), c1 = std::min<long long>(static_cast<long long>(dx) + dw, dst.width);
    // Source columns never decrease as c grows. Trimming both ends therefore leaves one run whose
    // source columns all lie inside src. For example, with dx = -2, dw = sw = 4, sx = 0, src width
    // 3 and dst width 10, the columns clip to 0..1; column 1 maps to source column 3, so it is
    // trimmed and one pixel is drawn.
    auto sourceColumn = [&](long long c) {
        return stretched ? sx + static_cast<long long>(Sample(c - dx, sw, dw)) : sx + (c - dx);
    };
    while (c0 < c1 && (sourceColumn(c0) < 0 || sourceColumn(c0) >= src.width)) ++c0;
    while (c1 > c0 && (sourceColumn(c1 - 1) < 0 || sourceColumn(c1 - 1) >= src.width)) --c1;
    if (c0 >= c1) return true;
    const int n = static_cast<int>(c1 - c0);
    std::vector<int> columns;
    // Stretched columns are computed once for all rows. An unstretched copy uses first + i
    // instead.
    if (stretched) {
        columns.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) columns[static_cast<size_t>(i)] = static_cast<int>(sourceColumn(c0 + i));
    }
    const int first = static_cast<int>(sourceColumn(c0));
    Pixel table[256] = {};
    ColourTable(src, table);
    // SRCCOPY fetches straight into the destination row. Any other rop needs a separate buffer to
    // merge from.
    std::vector<Pixel> line(rop == SRCCOPY ? 0 : static_cast<size_t>(n));

    const long long r0 = std::max<long long>(dy, 0), r1 = std::min<long long>(static_cast<long long>(dy) + dh, dst.height);
    for (long long r = r0; r < r1; ++r) {
        // Rows whose source row falls outside src are skipped, leaving the destination unchanged
        // there.
        const long long sr = sh == dh ? sy + (r - dy) : sy + static_cast<long long>(Sample(r - dy, sh, dh));
        if (sr < 0 || sr >= src.height) continue;
        const BYTE* from = src.Row(static_cast<int>(sr));
        BYTE* to = dst.Row(static_cast<int>(r));
        // Row returns null for rows the view's scan range does not hold.
        if (!from || !to) continue;
        // Because dst is 32 bits, a row can be addressed as Pixels starting at column c0.
        Pixel* out = reinterpret_cast<Pixel*>(to) + c0;
        Pixel* fetched = rop == SRCCOPY ? out : line.data();
        if (stretched)
            Fetch(src, from, n, [&](int i) { return columns[static_cast<size_t>(i)]; }, table, fetched);
        else
            Fetch(src, from, n, [first](int i) { return first + i; }, table, fetched);
        if (rop != SRCCOPY) Apply(rop, out, fetched, n);
    }
    return true;
}

// Returns the default palette for DEFAULT_PALETTE and null for any other index.
HGDIOBJ GetStockObject(int index) { return index == DEFAULT_PALETTE ? DefaultPalette() : nullptr; }

// The virtual destructor also frees a bitmap's pixels.
BOOL DeleteObject(HGDIOBJ object)
{
    if (!object || object->stock) return FALSE;
    delete object;
    return TRUE;
}

// dynamic_cast picks the kind of object. A bitmap needs room for a whole BITMAP, while a palette
// writes only its entry count as a WORD. The return value is the number of bytes written.
int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    if (!object || !out || size <= 0) return 0;
    if (auto* b = dynamic_cast<BitmapObject*>(object)) {
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = static_cast<LONG>(b->stride);
        bm.bmPlanes = static_cast<WORD>(b->planes);
        bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        bm.bmBits = b->dibSection ? b->bits : nullptr;
        std::memcpy(out, &bm, sizeof bm);
        return sizeof bm;
    }
    if (auto* p = dynamic_cast<PaletteObject*>(object)) {
        if (size < static_cast<int>(sizeof(WORD))) return 0;
        const WORD n = static_cast<WORD>(p->entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    return 0;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (width <= 0 || height <= 0 || planes == 0 || bitCount == 0 || planes * bitCount > 32) return nullptr;
    const long long depth = static_cast<long long>(planes) * bitCount;
    if (static_cast<long long>(width) * depth > 0x7FFFFFFFLL) return nullptr;
    // Rows are padded to 16 bits. Width 3 at depth 1 gives (3 + 15) / 16 × 2 = 2 bytes.
    const long long stride = (width * depth + 15) / 16 * 2;
    BitmapObject* b = NewBitmap(width, height, static_cast<int>(planes), static_cast<int>(bitCount),
                                static_cast<std::ptrdiff_t>(stride));
    // The caller's bits must hold stride × height bytes in this 16-bit-padded layout.
    if (b && bits) std::memcpy(b->bits, bits, static_cast<size_t>(stride * height));
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // The dc is not used. Rows are width × 4 bytes with no padding, and zeroed pixels are black.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * 4 > 0x7FFFFFFFLL) return nullptr;
    return NewBitmap(width, height, 1, 32, static_cast<std::ptrdiff_t>(width) * 4);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, void*, DWORD)
{
    // *bits is cleared first, so that any failure leaves it null.
    if (bits) *bits = nullptr;
    if (!bmi || usage != DIB_RGB_COLORS) return nullptr;
    DibView v;
    static const BYTE placeholder = 0;
    if (!DibViewOf(bmi, &placeholder, v)) return nullptr;
    BitmapObject* b = NewBitmap(v.width, v.height, 1, v.bpp, v.stride);
    if (!b) return nullptr;
    b->dibSection = true;
    b->topDown = v.topDown;
    if (v.bpp <= 8) {
        // The table always holds 2^bpp entries. Entries past colorCount stay black.
        b->colors.assign(static_cast<size_t>(1) << v.bpp, RGBQUAD{0, 0, 0, 0});
        std::copy(v.colors, v.colors + v.colorCount, b->colors.begin());
    }
    if (bits) *bits = b->bits;
    return b;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    HBITMAP b = dc ? dc->GetCurrentBitmap() : nullptr;
    // A selected device bitmap has an empty table, so nothing is set. Likewise, with 16 entries,
    // start 14 and count 5, only 2 are set.
    if (!b || !colors || start >= b->colors.size()) return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
    std::copy(colors, colors + n, b->colors.begin() + start);
    return n;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    HBITMAP b = dc ? dc->GetCurrentBitmap() : nullptr;
    if (!b || !colors || start >= b->colors.size()) return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colors.size()) - start);
    std::copy(b->colors.begin() + start, b->colors.begin() + start + n, colors);
    return n;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage)
{
    if (!bitmap || !bmi || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int bpp = bitmap->planes * bitmap->bitsPixel;
    // A negative biHeight asks for top-down output. Its magnitude must still equal the bitmap's
    // height.
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (h.biBitCount != bpp || h.biWidth != bitmap->width || height != bitmap->height || h.biCompression != BI_RGB)
        return 0;
    const long long stride = DibStride(bitmap->width, bpp);
    if (stride < 0) return 0;
    if (bpp <= 8) {
        const size_t n = size_t(1) << bpp;
        std::vector<RGBQUAD> table(n, RGBQUAD{0, 0, 0, 0});
        if (!bitmap->colors.empty()) {
            std::copy_n(bitmap->colors.begin(), std::min(n, bitmap->colors.size()), table.begin());
        } else if (bpp == 1) {
            table[1] = RGBQUAD{255, 255, 255, 0};
        } else {
            // A palette shorter than 2^bpp leaves the remaining entries black.
            HPALETTE palette = dc && dc->GetCurrentPalette() ? dc->GetCurrentPalette() : DefaultPalette();
            for (size_t i = 0; i < n && i < palette->entries.size(); ++i) {
                const PALETTEENTRY& e = palette->entries[i];
                table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
        std::copy(table.begin(), table.end(), bmi->bmiColors);
    }
    // With no bits buffer, only the colour table and biSizeImage are filled in, and the result is
    // the full height.
    if (!bits) {
        h.biSizeImage = static_cast<DWORD>(stride * height);
        return static_cast<int>(height);
    }
    const DibView from = BitmapView(*bitmap);
    // Only the bytes holding pixels are copied. This lets source and output strides differ: a
    // device bitmap pads rows to 16 bits, the DIB to 32. For width 3 at 1 bit, 1 byte is copied
    // and the 3 padding bytes are zeroed.
    const size_t used = static_cast<size_t>((static_cast<long long>(bitmap->width) * bpp + 7) / 8);
    int copied = 0;
    for (long long s = start; s < static_cast<long long>(start) + lines && s < height; ++s) {
        // Bottom-up output stores the picture's last row first. Output scan s therefore reads
        // picture row height − 1 − s.
        const long long y = h.biHeight < 0 ? s : height - 1 - s;
        BYTE* to = static_cast<BYTE*>(bits) + (s - start) * stride;
        std::memcpy(to, from.Row(static_cast<int>(y)), used);
        std::memset(to + used, 0, static_cast<size_t>(stride) - used);
        ++copied;
    }
    return copied;
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage)
{
    if (!header || usage != DIB_RGB_COLORS) return nullptr;
    const long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    if (header->biWidth <= 0 || height <= 0 || height > 0x7FFFFFFF) return nullptr;
    // The result is always 32 bits deep, so its size is width × 4 × height, whatever depth the
    // source has.
    const long long size = static_cast<long long>(header->biWidth) * 4 * height;
    if (size > kMaxRasterBytes) return nullptr;
    DibView src;
    // Only CBM_INIT reads bmi and bits. Otherwise the bitmap stays black.
    if (init == CBM_INIT && !DibViewOf(bmi, bits, src)) return nullptr;
    HBITMAP b = CreateCompatibleBitmap(nullptr, header->biWidth, static_cast<int>(height));
    if (b && init == CBM_INIT) {
        const DibView dst = BitmapView(*b);
        // An unstretched SRCCOPY converts any source depth to 32 bits. A source smaller than the
        // header is clipped.
        StretchRaster(dst, 0, 0, b->width, b->height, src, 0, 0, b->width, b->height, SRCCOPY);
    }
    return b;
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palVersion != 0x300 || logPalette->palNumEntries == 0 ||
        logPalette->palNumEntries > 256)
        return nullptr;
    auto* p = new PaletteObject;
    // Reads palNumEntries entries past the one declared in LOGPALETTE, so the caller's block must
    // hold them all.
    p->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    return p;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!palette) return 0;
    const UINT size = static_cast<UINT>(palette->entries.size());
    // A null buffer asks for the entry count alone. A start at or past the count copies nothing.
    if (!entries) return size;
    if (start >= size) return 0;
    const UINT n = std::min(count, size - start);
    std::copy(palette->entries.begin() + start, palette->entries.begin() + start + n, entries);
    return n;
}
