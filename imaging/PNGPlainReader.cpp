#include "PNGPlainReader.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CodecRows.h"
#include "ImgSrcBuffer.h"

namespace {

using V16 = unsigned char __attribute__((vector_size(16)));
using S8 = short __attribute__((vector_size(16)));
using B8 = unsigned char __attribute__((vector_size(8)));

uint32_t BigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

constexpr uint32_t Tag(const char (&t)[5]) { return uint32_t(BYTE(t[0])) << 24 | uint32_t(BYTE(t[1])) << 16 | uint32_t(BYTE(t[2])) << 8 | BYTE(t[3]); }

bool Letters(uint32_t tag)
{
    for (int i = 0; i < 4; ++i) {
        const unsigned c = (tag >> (8 * i)) & 0xFF;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// Ancillary chunks that libpng, as the adapter sets it up, passes over or
// keeps without changing the pixels read, and whose damage it only warns of.
bool Harmless(uint32_t tag)
{
    static const uint32_t tags[] = {Tag("tEXt"), Tag("zTXt"), Tag("iTXt"), Tag("iCCP"), Tag("sPLT"), Tag("pCAL"),
                                    Tag("sCAL"), Tag("eXIf"), Tag("hIST"), Tag("gAMA"), Tag("cHRM"), Tag("sRGB"),
                                    Tag("pHYs"), Tag("tIME"), Tag("sBIT"), Tag("oFFs"), Tag("bKGD")};
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// No ancillary chunk of a plain file is longer (libpng refuses some past 8 MB).
constexpr uint32_t kLongestAncillary = 1u << 20;

// --- Unfiltering, in place over a row of n bytes ------------------------------
// Pixels of 3 and 4 bytes go one pixel per step in the low lanes of a vector,
// the fourth lane 0 for 3-byte pixels; a pixel is read 4 bytes wide (each row
// has a byte after it) and stored as wide as it is, so that no store overlaps
// the next read.

using U4 = uint32_t __attribute__((vector_size(16)));

V16 Load4(const unsigned char* p)
{
    const U4 v = {Load32(p), 0, 0, 0};
    return std::bit_cast<V16>(v);
}
template <int B>
void StorePixel(unsigned char* p, V16 v)
{
    const uint32_t w = std::bit_cast<U4>(v)[0];
    std::memcpy(p, &w, B);
}

template <int B>
V16 LaneMask()
{
    V16 m = {};
    for (int i = 0; i < B; ++i) m[i] = 0xFF;
    return m;
}

void Up(unsigned char* row, const unsigned char* prior, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        V16 a, b;
        std::memcpy(&a, row + i, 16);
        std::memcpy(&b, prior + i, 16);
        a += b;
        std::memcpy(row + i, &a, 16);
    }
    for (; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
}

template <int B>
void Sub(unsigned char* row, size_t n)
{
    if constexpr (B == 1) {
        for (size_t i = 1; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - 1]);
    } else {
        const V16 mask = LaneMask<B>();
        V16 left = {};
        for (size_t i = 0; i < n; i += B) {
            const V16 sum = Load4(row + i) + left;
            StorePixel<B>(row + i, sum);
            left = sum & mask;
        }
    }
}

template <int B>
void Average(unsigned char* row, const unsigned char* prior, size_t n)
{
    if constexpr (B == 1) {
        unsigned left = 0;
        for (size_t i = 0; i < n; ++i) left = row[i] = static_cast<unsigned char>(row[i] + ((left + prior[i]) >> 1));
    } else {
        const V16 mask = LaneMask<B>();
        V16 left = {};
        for (size_t i = 0; i < n; i += B) {
            const V16 up = Load4(prior + i) & mask;
            const V16 sum = Load4(row + i) + ((left & up) + ((left ^ up) >> 1));
            StorePixel<B>(row + i, sum);
            left = sum & mask;
        }
    }
}

unsigned char PaethOf(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

S8 Widen(V16 v)
{
    B8 low;
    std::memcpy(&low, &v, 8);
    return __builtin_convertvector(low, S8);
}
S8 Abs(S8 v)
{
    const S8 sign = v >> 15;
    return (v ^ sign) - sign;
}

template <int B>
void Paeth(unsigned char* row, const unsigned char* prior, size_t n)
{
    if constexpr (B == 1) {
        int left = 0, upLeft = 0;
        for (size_t i = 0; i < n; ++i) {
            const int up = prior[i];
            left = row[i] = static_cast<unsigned char>(row[i] + PaethOf(left, up, upLeft));
            upLeft = up;
        }
    } else {
        const V16 mask = LaneMask<B>();
        S8 a = {}, c = {};
        for (size_t i = 0; i < n; i += B) {
            const S8 b = Widen(Load4(prior + i) & mask);
            const S8 pa = Abs(b - c), pb = Abs(a - c), pc = Abs(a + b - c - c);
            const S8 takeA = (pa <= pb) & (pa <= pc);
            const S8 takeB = pb <= pc;
            const S8 predictor = (takeA & a) | (~takeA & ((takeB & b) | (~takeB & c)));
            const S8 sum = (Widen(Load4(row + i)) + predictor) & S8{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const B8 bytes = __builtin_convertvector(sum, B8);
            V16 wide = {};
            std::memcpy(&wide, &bytes, 8);
            StorePixel<B>(row + i, wide);
            a = sum;
            c = b;
        }
    }
}

// Row filter f over row (n bytes) with the row above; false for an unknown filter.
template <int B>
bool Unfilter(int f, unsigned char* row, const unsigned char* prior, size_t n)
{
    switch (f) {
    case 0: return true;
    case 1: Sub<B>(row, n); return true;
    case 2: Up(row, prior, n); return true;
    case 3: Average<B>(row, prior, n); return true;
    case 4: Paeth<B>(row, prior, n); return true;
    default: return false;
    }
}

// --- From file order into the store's ----------------------------------------
// Whole pixels are moved as 32-bit words in the machine's byte order.
static_assert(std::endian::native == std::endian::little);

enum class Layout { kCopy, kBgr, kBgrx, kBgra };

void Store(Layout layout, const unsigned char* from, unsigned char* to, int width)
{
    switch (layout) {
    case Layout::kCopy: std::memcpy(to, from, size_t(width)); break;
    case Layout::kBgr: {
        int x = 0;
        // Four bytes a pixel, the fourth overwritten by the next pixel.
        for (; x + 1 < width; ++x) Store32(to + 3 * x, __builtin_bswap32(Load32(from + 3 * x)) >> 8);
        for (; x < width; ++x) to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
        break;
    }
    case Layout::kBgrx:
        // The rows have a byte after them: the fourth byte read is never used.
        for (int x = 0; x < width; ++x) Store32(to + 4 * x, __builtin_bswap32(Load32(from + 3 * x)) >> 8 | 0xFF000000u);
        break;
    case Layout::kBgra:
        for (int x = 0; x < width; ++x) {
            const uint32_t v = Load32(from + 4 * x);
            Store32(to + 4 * x, (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | ((v >> 16) & 0xFFu));
        }
        break;
    }
}

// --- The file -----------------------------------------------------------------

class Reader {
public:
    Reader(Img& img, ImgDataSrc& src, int bpp) : _img(img), _in(src), _bpp(bpp) {}
    ~Reader()
    {
        if (_zlibOpen) inflateEnd(&_z);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Read()
    {
        static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        unsigned char head[8];
        if (_in.Take(head, 8) != 8 || std::memcmp(head, signature, 8) != 0) return false;
        if (!Header() || !BeforeImage() || !Image() || !AfterImage()) return false;
        _in.Release();
        return true;
    }

private:
    // The next chunk's length and type; the CRC starts over the type.
    bool Chunk()
    {
        unsigned char b[8];
        if (_in.Take(b, 8) != 8) return false;
        _length = BigEndian(b);
        _tag = BigEndian(b + 4);
        _crc = crc32(0, b + 4, 4);
        return _length <= 0x7FFFFFFFu && Letters(_tag);
    }
    bool CrcMatches()
    {
        unsigned char b[4];
        return _in.Take(b, 4) == 4 && BigEndian(b) == _crc;
    }
    bool TakeData(unsigned char* to, size_t n)
    {
        if (_in.Take(to, n) != n) return false;
        _crc = crc32(_crc, to, static_cast<uInt>(n));
        return true;
    }
    // An ancillary chunk passed over; its CRC is libpng's to warn of.
    bool PassOver() { return Harmless(_tag) && _length <= kLongestAncillary && _in.Skip(size_t(_length) + 4) == size_t(_length) + 4; }

    bool Header()
    {
        unsigned char h[13];
        if (!Chunk() || _tag != Tag("IHDR") || _length != 13 || !TakeData(h, 13) || !CrcMatches()) return false;
        const uint32_t width = BigEndian(h), height = BigEndian(h + 4);
        // libpng's default limits on either side.
        if (width == 0 || height == 0 || width > 1000000 || height > 1000000) return false;
        if (h[8] != 8 || h[10] != 0 || h[11] != 0 || h[12] != 0) return false;
        _width = static_cast<int>(width);
        _height = static_cast<int>(height);
        _type = h[9];
        switch (_type) {
        case 0: _channels = 1, _layout = Layout::kCopy, _depth = 8; break;
        case 3: _channels = 1, _layout = Layout::kCopy, _depth = 8; break;
        case 2: _channels = 3, _layout = _bpp == 32 ? Layout::kBgrx : Layout::kBgr, _depth = _bpp == 32 ? 32 : 24; break;
        case 6:
            // At 24 bits libpng composes the alpha on the background.
            if (_bpp != 32) return false;
            _channels = 4, _layout = Layout::kBgra, _depth = 32;
            break;
        default: return false;
        }
        return true;
    }

    // The chunks up to the first IDAT.
    bool BeforeImage()
    {
        bool palette = false;
        for (;;) {
            if (!Chunk()) return false;
            if (_tag == Tag("IDAT")) break;
            if (_tag == Tag("PLTE") && _type == 3 && !palette) {
                if (_length == 0 || _length > 768 || _length % 3 != 0) return false;
                unsigned char colours[768];
                if (!TakeData(colours, _length) || !CrcMatches()) return false;
                _colours.assign(colours, colours + _length);
                palette = true;
            } else if (!PassOver()) {
                return false;
            }
        }
        return _type != 3 || palette;
    }

    // Takes input for zlib from the IDAT chunks; false when they end.
    bool Feed()
    {
        while (_length == 0) {
            if (!CrcMatches() || !Chunk() || _tag != Tag("IDAT")) return false;
        }
        size_t n = 0;
        const unsigned char* p = _in.Peek(n);
        n = std::min<size_t>(n, _length);
        if (n == 0) return false;
        _crc = crc32(_crc, p, static_cast<uInt>(n));
        _in.Advance(n);
        _length -= static_cast<uint32_t>(n);
        _z.next_in = const_cast<Bytef*>(p);
        _z.avail_in = static_cast<uInt>(n);
        return true;
    }

    // Inflates into out until it is full; ended tells whether the stream ended
    // there.
    bool Inflate(unsigned char* out, size_t n, bool& ended)
    {
        _z.next_out = out;
        _z.avail_out = static_cast<uInt>(n);
        ended = false;
        while (_z.avail_out > 0) {
            if (_z.avail_in == 0 && !Feed()) return false;
            const int ret = inflate(&_z, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                ended = true;
                return _z.avail_out == 0;
            }
            if (ret != Z_OK) return false;
        }
        return true;
    }

    bool Image()
    {
        try {
            _img.Create(_width, _height, _depth);
        } catch (const Img::Exception&) {
            return false;
        }
        for (size_t i = 0; i + 2 < _colours.size(); i += 3)
            _img.SetPaletteEntry(static_cast<unsigned char>(i / 3), _colours[i], _colours[i + 1], _colours[i + 2]);

        // Window size from the stream's header, as libpng takes it. zlib
        // checks the stream's Adler-32 at its end: a CRC made over wrong
        // compressed bytes does not make them right.
        std::memset(&_z, 0, sizeof _z);
        if (inflateInit2(&_z, 0) != Z_OK) return false;
        _zlibOpen = true;

        const size_t stride = size_t(_width) * _channels + 1;
        const size_t batch = std::max<size_t>(1, (size_t(1) << 17) / stride);
        // Each row has a byte after it (the next filter byte, or this).
        std::vector<unsigned char> rows(batch * stride + 1);
        std::vector<unsigned char> prior(stride + 1, 0);
        const unsigned char* above = prior.data() + 1;
        unsigned char* const top = RowOf(_img, 0);
        const std::ptrdiff_t step = _height > 1 ? RowOf(_img, 1) - top : 0;
        bool ended = false;
        for (int y = 0; y < _height;) {
            const int count = static_cast<int>(std::min<size_t>(batch, size_t(_height - y)));
            if (ended || !Inflate(rows.data(), size_t(count) * stride, ended)) return false;
            for (int i = 0; i < count; ++i, ++y) {
                unsigned char* row = rows.data() + size_t(i) * stride;
                const bool known = _channels == 1   ? Unfilter<1>(row[0], row + 1, above, stride - 1)
                                   : _channels == 3 ? Unfilter<3>(row[0], row + 1, above, stride - 1)
                                                    : Unfilter<4>(row[0], row + 1, above, stride - 1);
                if (!known) return false;
                Store(_layout, row + 1, top + step * y, _width);
                above = row + 1;
            }
            // The last row of the batch is the next batch's row above.
            std::memcpy(prior.data() + 1, above, stride - 1);
            above = prior.data() + 1;
        }
        // The stream ends with the last row, in the last byte of the IDAT chunks.
        if (!ended) {
            unsigned char spare;
            _z.next_out = &spare;
            _z.avail_out = 1;
            for (;;) {
                if (_z.avail_in == 0 && !Feed()) return false;
                const int ret = inflate(&_z, Z_NO_FLUSH);
                if (ret == Z_STREAM_END) break;
                if (ret != Z_OK || _z.avail_out == 0) return false;
            }
            if (_z.avail_out != 1) return false;
        }
        return _z.avail_in == 0 && _length == 0 && CrcMatches();
    }

    bool AfterImage()
    {
        for (;;) {
            if (!Chunk()) return false;
            if (_tag == Tag("IEND")) return _length == 0 && CrcMatches();
            if (!PassOver()) return false;
        }
    }

    Img& _img;
    ImgSrcBuffer _in;
    const int _bpp;
    z_stream _z{};
    bool _zlibOpen = false;
    uint32_t _length = 0, _tag = 0;
    uLong _crc = 0;
    int _width = 0, _height = 0, _type = 0, _channels = 0, _depth = 0;
    Layout _layout = Layout::kCopy;
    std::vector<unsigned char> _colours;
};

}  // namespace

bool PNGPlainReader::Read(Img& img, ImgDataSrc& src, int bpp)
{
    try {
        return Reader(img, src, bpp).Read();
    } catch (...) {
        return false;
    }
}
