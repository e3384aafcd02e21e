/*
 * Reads and writes BMP images. The decoder takes a 14-byte file header (left out when bmpFlags
 * holds the value 2), a 12- or 40-byte info header, the palette, the masks of compression 3, and
 * then raw rows or RLE8/RLE4 data, recording what it found in options. Rows go into the store in
 * file order, and a bottom-up image is passed to FlipHorizontal afterwards; the encoder writes
 * bottom-up rows last first to match. File errors become Img::Exception 6 on reading and 7 on
 * writing.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "BmpCodec.h"
#include "CodecRows.h"
#include "ImgSinkGuard.h"
#include "ImgSrcBuffer.h"

namespace {

// Little-endian readers and writers for the header fields.
unsigned U16(const BYTE* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
DWORD U32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
void Put16(BYTE* p, unsigned v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

// The first two bytes of a BMP file, read and written as a little-endian 16-bit value.
constexpr unsigned kBM = 0x4D42;

// The compressed pixel data of the RLE decoders, read past the end as an error.
class RleInput {
public:
    explicit RleInput(ImgDataSrc& src) : _in(src) {}
    ~RleInput() = default;
    unsigned char Next()
    {
        unsigned char b;
        if (!_in.Get(b)) throw Img::Exception(6);
        return b;
    }
    void Take(unsigned char* out, size_t n)
    {
        if (_in.Take(out, n) != n) throw Img::Exception(6);
    }
    void Skip(size_t n)
    {
        if (_in.Skip(n) != n) throw Img::Exception(6);
    }
    void Release() { _in.Release(); }

private:
    ImgSrcBuffer _in;
};

// The 16-bit pixels of a 5-6-5 file in the store's 5-5-5.
void From565(Img& img)
{
    const int width = img.GetWidth(), height = img.GetHeight();
    for (int y = 0; y < height; ++y) {
        unsigned char* p = RowOf(img, y);
        for (int x = 0; x < width; ++x, p += 2) {
            const unsigned w = U16(p);
            Put16(p, (w >> 11) << 10 | ((w >> 6) & 31) << 5 | (w & 31));
        }
    }
}

}  // namespace

void BmpDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    try {
        // Reads past the end then raise an exception, which the catch at the end turns into 6.
        src.SetThrowError(true);
        if (options) options->format = 0;
        const unsigned int p0 = src.GetPosition();
        // With the value 2 in bmpFlags, the source starts at the info header and the data offset
        // is worked out instead of read.
        const bool bare = options && (options->bmpFlags & 2);
        DWORD offBits = 0;
        if (!bare) {
            BYTE file[14];
            src.Read(file, 14);
            if (U16(file) != kBM) throw Img::Exception(6);
            offBits = U32(file + 10);
        }
        const unsigned int p1 = src.GetPosition();
        // The first 4 bytes of the header give its size; the source goes back so that the whole
        // header is read below.
        BYTE sizeBytes[4];
        src.Read(sizeBytes, 4);
        src.Seek(p1, 0);
        const DWORD headerSize = U32(sizeBytes);
        long long width = 0, height = 0;
        unsigned planes = 0, bits = 0;
        DWORD compression = 0, colorsUsed = 0;
        bool oldHeader = false;
        // The 12-byte header has unsigned 16-bit sizes, so its image is never top-down;
        // bmpCompression 2 records this header, and the encoder writes it again for that value.
        if (headerSize == 12) {
            BYTE h[12];
            src.Read(h, 12);
            width = U16(h + 4);
            height = U16(h + 6);
            planes = U16(h + 8);
            bits = U16(h + 10);
            oldHeader = true;
            if (options) options->bmpCompression = 2;
        } else if (headerSize == 40) {
            BYTE h[40];
            src.Read(h, 40);
            // Read as signed 32-bit, so a negative height means rows stored top first.
            width = static_cast<LONG>(U32(h + 4));
            height = static_cast<LONG>(U32(h + 8));
            planes = U16(h + 12);
            bits = U16(h + 14);
            compression = U32(h + 16);
            colorsUsed = U32(h + 32);
        } else {
            throw Img::Exception(6);
        }
        const bool topDown = height < 0;
        const long long rows = topDown ? -height : height;
        // A height of -2147483648 gives 2147483648 rows, one past INT_MAX, and throws 3.
        if (rows > INT_MAX) throw Img::Exception(3);
        // A 64-bit product, since planes and bits may each be up to 65535.
        const long long depth = static_cast<long long>(planes) * bits;

        long long colors = 0;
        if (depth >= 1 && depth <= 8) {
            // 2^bits entries, whatever the planes: bits <= depth here.
            colors = 1LL << bits;
            // Only the 40-byte header may shrink the palette: 8 bits with colorsUsed 16 gives 16
            // entries of 4 bytes, 64 bytes in all.
            if (!oldHeader && colorsUsed != 0 && colorsUsed < colors) colors = colorsUsed;
        }
        const long long paletteBytes = colors * (oldHeader ? 3 : 4);
        // Without a file header the palette follows the header, and for compression 3 the 12 bytes
        // of masks follow the palette; a bare 40-byte, 8-bit header with 256 colours puts the data
        // 40 + 1024 = 1064 bytes after the start.
        const long long dataAt = bare ? p0 + static_cast<long long>(headerSize) + paletteBytes + (compression == 3 ? 12 : 0)
                                      : p0 + static_cast<long long>(offBits);

        // Uncompressed rows must all be there: a short file is refused before
        // its store is made.
        const long long storeBytes = DibImageSize(width, rows, depth);
        const bool storeDepth = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
        // RLE data has no fixed length, so only raw data of a depth the store takes is checked
        // against the end of the source, found by seeking to it and back.
        if ((compression == 0 || compression == 3) && storeDepth && width > 0 && rows > 0 && storeBytes > 0) {
            const unsigned int here = src.GetPosition();
            const long long end = src.Seek(0, 2);
            src.Seek(here, 0);
            if (dataAt + storeBytes > end) throw Img::Exception(6);
        }

        // Widths past INT_MAX are clipped, and depths over 32 are passed as 0.
        img.Create(static_cast<int>(std::min<long long>(width, INT_MAX)), static_cast<int>(rows),
                   depth > 32 ? 0 : static_cast<int>(depth));

        if (colors > 0) {
            std::vector<BYTE> table(static_cast<size_t>(paletteBytes));
            src.Read(table.data(), static_cast<unsigned int>(table.size()));
            std::vector<RGBQUAD> entries(static_cast<size_t>(colors));
            const int step = oldHeader ? 3 : 4;
            for (long long i = 0; i < colors; ++i) {
                const BYTE* e = table.data() + i * step;
                // Each entry keeps its blue, green and red; the fourth byte of a 40-byte header's
                // entry is dropped and reserved is set to 0.
                entries[static_cast<size_t>(i)] = RGBQUAD{e[0], e[1], e[2], 0};
            }
            img.SetPalette(entries.data(), static_cast<int>(colors), 0);
        }

        bool from565 = false;
        if (compression == 3) {
            if (depth != 16 && depth != 32) throw Img::Exception(6);
            BYTE m[12];
            src.Read(m, 12);
            const DWORD red = U32(m), green = U32(m + 4), blue = U32(m + 8);
            // Only three mask layouts are taken: 16-bit 5-6-5, converted after reading, and 16-bit
            // 5-5-5 and 32-bit 8-8-8, which match the store as they are; any other throws 6.
            if (depth == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F)
                from565 = true;
            else if (!(depth == 16 && red == 0x7C00 && green == 0x03E0 && blue == 0x001F) &&
                     !(depth == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF))
                throw Img::Exception(6);
        }

        // Seek takes an unsigned int, so a larger offset is refused instead of wrapped.
        if (dataAt > UINT_MAX) throw Img::Exception(6);
        src.Seek(static_cast<unsigned int>(dataAt), 0);
        switch (compression) {
        case 0:
        case 3: {
            // The whole store is filled in one read, rows in file order from its first.
            const long long n = static_cast<long long>(img.GetBytesPerLine()) * img.GetHeight();
            src.Read(RowOf(img, 0), static_cast<unsigned int>(n));
            if (from565) From565(img);
            // The 12-byte header keeps its bmpCompression of 2.
            if (options && !oldHeader) options->bmpCompression = 0;
            break;
        }
        case 1:
            // Compression 1 is RLE8 and 2 is RLE4, each only at its own depth; both are recorded
            // as bmpCompression 1, and the encoder picks RLE8 or RLE4 by depth again.
            if (depth != 8) throw Img::Exception(6);
            DecodeRLE8(img, src);
            if (options) options->bmpCompression = 1;
            break;
        case 2:
            if (depth != 4) throw Img::Exception(6);
            DecodeRLE4(img, src);
            if (options) options->bmpCompression = 1;
            break;
        default: throw Img::Exception(6);
        }

        // The value 1 in bmpFlags records top-down, so writing with the same options keeps the row
        // order.
        if (!topDown) {
            img.FlipHorizontal();
            if (options) options->bmpFlags &= ~1;
        } else if (options) {
            options->bmpFlags |= 1;
        }
    } catch (const CFileException&) {
        throw Img::Exception(6);
    }
}

namespace {

// RLE8 or RLE4 pixel data. Rows are taken in file order from the store's
// first; runs, literals and deltas are clipped at the row's end.
template <int Bits>
void DecodeRle(Img& img, ImgDataSrc& src)
{
    RleInput in(src);
    const int width = img.GetWidth(), height = img.GetHeight();
    unsigned char literal[256];
    int x = 0, y = 0;
    // Decoding starts at the store's first row and moves down one stride at each end of line.
    unsigned char* row = RowOf(img, 0);
    const int bytesPerLine = img.GetBytesPerLine();
    // An even x is the high nibble of its byte and an odd x the low one.
    auto put4 = [&](int at, unsigned pixel) {
        unsigned char& b = row[at >> 1];
        b = (at & 1) ? BYTE((b & 0xF0) | pixel) : BYTE((b & 0x0F) | pixel << 4);
    };
    while (y < height) {
        const unsigned count = in.Next();
        const unsigned value = in.Next();
        if (count) {
            // A run is clipped at the end of the row: width 10, x 8 and count 5 put 2 pixels, so x
            // never passes width.
            const int n = std::min(int(count), width - x);
            if constexpr (Bits == 8) {
                std::memset(row + x, int(value), size_t(n));
            } else {
                // A run of 4-bit pixels alternates the byte's two nibbles, high first.
                const unsigned pixels[2] = {value >> 4, value & 15};
                for (int i = 0; i < n; ++i) put4(x + i, pixels[i & 1]);
            }
            x += n;
            continue;
        }
        // 0 0 ends a row, 0 1 ends the bitmap, and 0 2 moves by the next two bytes; a move onto or
        // past the row after the last throws 6, and a move does not reset x.
        if (value == 0) {
            x = 0;
            ++y;
            row += bytesPerLine;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int dx = in.Next();
            const int dy = in.Next();
            if (y + dy >= height) throw Img::Exception(6);
            y += dy;
            row += static_cast<std::ptrdiff_t>(dy) * bytesPerLine;
            x = std::min(x + dx, width);
        } else {
            // A literal of value pixels, padded to a whole number of words.
            const unsigned bytes = Bits == 8 ? value : (value + 1) / 2;
            // The padding is read and dropped: an RLE4 literal of 5 pixels takes 3 bytes and reads
            // 4, and the longest, 255 RLE8 pixels, reads 256, the buffer's size.
            in.Take(literal, bytes + (bytes & 1));
            const int n = std::min(int(value), width - x);
            if constexpr (Bits == 8) {
                std::memcpy(row + x, literal, size_t(n));
            } else {
                // Same nibble order as runs: pixel i comes from byte i / 2, the high nibble for an
                // even i.
                for (int i = 0; i < n; ++i) put4(x + i, (i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4);
            }
            x += n;
        }
    }
    in.Release();
}

}  // namespace

void BmpDecoder::DecodeRLE8(Img& img, ImgDataSrc& src) { DecodeRle<8>(img, src); }

void BmpDecoder::DecodeRLE4(Img& img, ImgDataSrc& src) { DecodeRle<4>(img, src); }

// --- Writing ----------------------------------------------------------------

void BmpEncoder::Write(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    // The guard is committed only once the whole file, with its size patched in, has been written.
    const ImgSinkGuard guard(sink);
    try {
        options.format = 0;
        if (!img.IsOK()) throw Img::Exception(7);
        const int bpp = img.GetBitsPerPixel();
        const int width = img.GetWidth(), height = img.GetHeight();
        const bool topDown = options.bmpFlags & 1;
        // The compression is made one the image can take: RLE only at 4 or 8 bits; the 12-byte
        // header (2) not at 16 or 32 bits, not top-down and not with sizes over 16 bits; anything
        // else 0. For example, 24 bits with 1 becomes 0.
        if (options.bmpCompression == 1 && bpp != 4 && bpp != 8) options.bmpCompression = 0;
        if (options.bmpCompression == 2 && (bpp == 16 || bpp == 32 || topDown || width > 0xFFFF || height > 0xFFFF))
            options.bmpCompression = 0;
        if (options.bmpCompression != 1 && options.bmpCompression != 2) options.bmpCompression = 0;
        const bool oldHeader = options.bmpCompression == 2;
        const bool rle = options.bmpCompression == 1;

        const unsigned int p0 = sink.GetPosition();
        // 1 << bpp palette entries up to 8 bits, so 256 at 8 bits.
        const int colors = bpp <= 8 ? 1 << bpp : 0;
        BYTE file[14] = {};
        Put16(file, kBM);
        // The data offset is 14 + 12 + 3 per entry, or 14 + 40 + 4 per entry; that gives 1078 for
        // 8 bits with the 40-byte header.
        Put32(file + 10, oldHeader ? 26 + 3 * colors : 54 + 4 * colors);
        sink.Write(file, 14);

        const int bytesPerLine = img.GetBytesPerLine();
        if (oldHeader) {
            BYTE h[12];
            Put32(h, 12);
            Put16(h + 4, unsigned(width));
            Put16(h + 6, unsigned(height));
            Put16(h + 8, 1);
            Put16(h + 10, unsigned(bpp));
            sink.Write(h, 12);
        } else {
            BYTE h[40] = {};
            Put32(h, 40);
            Put32(h + 4, DWORD(width));
            Put32(h + 8, DWORD(topDown ? -height : height));
            Put16(h + 12, 1);
            Put16(h + 14, unsigned(bpp));
            // 1 for RLE8 and 2 for RLE4, the values the decoder's switch takes.
            Put32(h + 16, rle ? (bpp == 4 ? 2 : 1) : 0);
            // The image size field holds the uncompressed size even when RLE is written.
            Put32(h + 20, DWORD(height) * DWORD(bytesPerLine));
            sink.Write(h, 40);
        }

        if (colors) {
            const RGBQUAD* palette = img.GetPalette();
            std::vector<BYTE> table;
            for (int i = 0; i < colors; ++i) {
                // Entries go out in blue, green, red order, with the fourth byte only for the
                // 40-byte header.
                table.insert(table.end(), {palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed});
                if (!oldHeader) table.push_back(palette[i].rgbReserved);
            }
            sink.Write(table.data(), static_cast<unsigned int>(table.size()));
        }

        if (rle) {
            if (bpp == 8)
                EncodeRLE8(img, sink, options);
            else
                EncodeRLE4(img, sink, options);
        } else if (topDown) {
            // Top-down files match the store's row order; the others take its last row first.
            sink.Write(RowOf(img, 0), static_cast<unsigned int>(static_cast<long long>(bytesPerLine) * height));
        } else {
            for (int y = height - 1; y >= 0; --y) sink.Write(RowOf(img, y), static_cast<unsigned int>(bytesPerLine));
        }

        // The file size is known only now, so the file header is written a second time with the
        // size at offset 2.
        const unsigned int end = sink.GetPosition();
        Put32(file + 2, end - p0);
        sink.Seek(p0, 0);
        sink.Write(file, 14);
        guard.Commit(7);
    } catch (const CFileException&) {
        throw Img::Exception(7);
    }
}

// Each row from its own first pixel (bottom row first unless top-down), runs
// of at most 255 equal pixels, a row ended by 0 0, the bitmap by 0 1.
void BmpEncoder::EncodeRLE8(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const int width = img.GetWidth(), height = img.GetHeight();
    const bool topDown = options.bmpFlags & 1;
    std::vector<BYTE> out;
    out.reserve(static_cast<size_t>(width) * 2 + 4);
    for (int i = 0; i < height; ++i) {
        const unsigned char* row = RowOf(img, topDown ? i : height - 1 - i);
        out.clear();
        for (int x = 0; x < width;) {
            const BYTE v = row[x];
            int n = 1;
            while (n < 255 && x + n < width && row[x + n] == v) ++n;
            out.push_back(BYTE(n));
            out.push_back(v);
            x += n;
        }
        // Every row ends with 0 0, and the last one also with 0 1, the marks the decoder reads.
        out.insert(out.end(), {0, 0});
        if (i == height - 1) out.insert(out.end(), {0, 1});
        sink.Write(out.data(), static_cast<unsigned int>(out.size()));
    }
}

// The same over pairs of pixels (runs of at most 127 bytes, 254 pixels); the
// last pixel of an odd width is a run of one.
void BmpEncoder::EncodeRLE4(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const int width = img.GetWidth(), height = img.GetHeight();
    const bool topDown = options.bmpFlags & 1;
    // Whole bytes of two pixels each are compared, so a run of n bytes is a count of 2n pixels, up
    // to 254.
    const int pairs = width / 2;
    std::vector<BYTE> out;
    out.reserve(static_cast<size_t>(width) + 8);
    for (int i = 0; i < height; ++i) {
        const unsigned char* row = RowOf(img, topDown ? i : height - 1 - i);
        out.clear();
        for (int x = 0; x < pairs;) {
            const BYTE v = row[x];
            int n = 1;
            while (n < 127 && x + n < pairs && row[x + n] == v) ++n;
            out.push_back(BYTE(2 * n));
            out.push_back(v);
            x += n;
        }
        // The last pixel of an odd width is the high nibble of byte pairs, written as a run of one
        // with the low nibble cleared; width 5 gives 2 pairs, then byte 2.
        if (width & 1) out.insert(out.end(), {1, BYTE(row[pairs] & 0xF0)});
        out.insert(out.end(), {0, 0});
        if (i == height - 1) out.insert(out.end(), {0, 1});
        sink.Write(out.data(), static_cast<unsigned int>(out.size()));
    }
}
