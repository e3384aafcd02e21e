/*
 * Reads and writes PCX images. The 128-byte header is parsed and serialized byte by byte in
 * little-endian order, and the pixel data is run-length decoded or encoded one scan line at a
 * time. Reading checks the header, creates the image at bitsPerPixel times planes bits, and picks
 * a loader by plane layout; each loader gives LoadLines a store step that turns one decoded line
 * (planes placed one after another, bytesPerLine bytes each) into an image row. Writing builds the
 * header from the image's depth, writes it, and then feeds each row to WriteLine through a Save_
 * routine for that depth.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "PCXCodec.h"
#include "CodecRows.h"
#include "ImgSinkGuard.h"

static_assert(sizeof(PCXHeader) == 128, "the PCX header is 128 bytes");

namespace {

// Little-endian signed 16 bits: the bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1.
short S16(const BYTE* p) { return static_cast<short>(p[0] | p[1] << 8); }
void Put16(BYTE* p, int v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// Field by field at fixed offsets, so the result does not depend on the host's byte order.
PCXHeader Parse(const BYTE* b)
{
    PCXHeader h{};
    h.manufacturer = b[0];
    h.version = b[1];
    h.encoding = b[2];
    h.bitsPerPixel = b[3];
    h.xMin = S16(b + 4);
    h.yMin = S16(b + 6);
    h.xMax = S16(b + 8);
    h.yMax = S16(b + 10);
    h.hRes = S16(b + 12);
    h.vRes = S16(b + 14);
    std::memcpy(h.colorMap, b + 16, 48);
    h.reserved = b[64];
    h.planes = b[65];
    h.bytesPerLine = S16(b + 66);
    h.paletteInfo = S16(b + 68);
    std::memcpy(h.filler, b + 70, 58);
    return h;
}

void Serialize(const PCXHeader& h, BYTE* b)
{
    std::memset(b, 0, 128);
    b[0] = h.manufacturer;
    b[1] = h.version;
    b[2] = h.encoding;
    b[3] = h.bitsPerPixel;
    Put16(b + 4, h.xMin);
    Put16(b + 6, h.yMin);
    Put16(b + 8, h.xMax);
    Put16(b + 10, h.yMax);
    Put16(b + 12, h.hRes);
    Put16(b + 14, h.vRes);
    std::memcpy(b + 16, h.colorMap, 48);
    b[64] = h.reserved;
    b[65] = h.planes;
    Put16(b + 66, h.bytesPerLine);
    Put16(b + 68, h.paletteInfo);
    std::memcpy(b + 70, h.filler, 58);
}

}  // namespace

void PCXDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    try {
        if (options) options->format = 4;
        // Before the image exists, a short read raises CFileException, which the catch below turns
        // into Img::Exception(6).
        src.SetThrowError(true);
        BYTE bytes[128];
        src.Read(bytes, 128);
        const PCXHeader header = Parse(bytes);
        const BYTE v = header.version;
        // Only manufacturer 10, run-length encoding 1 and versions 0, 2, 3 and 5 pass.
        if (header.manufacturer != 10 || header.encoding != 1 || !(v == 0 || v == 2 || v == 3 || v == 5))
            throw Img::Exception(6);
        // The bounds are inclusive: xMin 0 and xMax 639 give a width of 640.
        const int width = header.xMax - header.xMin + 1, height = header.yMax - header.yMin + 1;
        // Four planes of 1 bit give depth 4, and three planes of 8 bits give depth 24.
        img.Create(width, height, header.bitsPerPixel * header.planes);
        // With the flag off, a file that ends early gives short reads, and ReadLine fills the rest
        // of the line with zeros.
        src.SetThrowError(false);
        if (header.planes == 1 && header.bitsPerPixel == 1)
            Load_1(img, src, header);
        else if (header.planes == 1 && header.bitsPerPixel == 8)
            Load_8(img, src, header);
        else if (header.planes == 4 && header.bitsPerPixel == 1)
            Load_4(img, src, header);
        else if (header.planes == 3 && header.bitsPerPixel == 8)
            Load_24(img, src, header);
        else
            throw Img::Exception(6);
        src.SetThrowError(true);
    } catch (const CFileException&) {
        throw Img::Exception(6);
    }
}

// Seeks to an absolute position on each call, because LoadLines reads ahead further than ReadLine
// consumes.
unsigned int PCXDecoder::ReadBuffer(ImgDataSrc& src, unsigned char* buffer, int count, unsigned int position)
{
    src.Seek(position, 0);
    return src.Read(buffer, static_cast<unsigned int>(count));
}

// A byte of 0xC0 or more is a count in its low six bits followed by the value; any other byte is
// one literal. For example, C3 41 gives three 0x41 bytes. The run state carries over between
// lines, so a run may cross a line boundary.
void PCXDecoder::ReadLine(ImgDataSrc&, unsigned char* line, unsigned char* data, unsigned int dataSize, int count,
                          unsigned int& position, unsigned char& runLeft, unsigned char& runValue)
{
    unsigned int at = 0;
    int left = runLeft;
    unsigned char value = runValue;
    for (int i = 0; i < count;) {
        if (left == 0) {
            // The data ran out, so the rest of the line is zeros.
            if (at >= dataSize) {
                std::memset(line + i, 0, static_cast<size_t>(count - i));
                break;
            }
            const unsigned char b = data[at++];
            if (b >= 0xC0) {
                left = b - 0xC0;
                if (left == 0) left = 256;
                // A count byte at the very end of the data repeats 0.
                value = at < dataSize ? data[at++] : 0;
            } else {
                left = 1;
                value = b;
            }
        }
        const int n = std::min(left, count - i);
        std::memset(line + i, value, static_cast<size_t>(n));
        i += n;
        left -= n;
    }
    runLeft = static_cast<unsigned char>(left);
    runValue = value;
    // LoadLines seeks here for the next line, so bytes read ahead but not consumed are read again.
    position += at;
}

template <class Store>
void PCXDecoder::LoadLines(Img& img, ImgDataSrc& src, const PCXHeader& header, Store store)
{
    // For 24 bits with bytesPerLine 640, n is 1920. The read-ahead is 2n because each decoded byte
    // takes at most two encoded bytes.
    const int n = header.bytesPerLine * header.planes;
    std::vector<unsigned char> line(static_cast<size_t>(n)), data(2 * static_cast<size_t>(n));
    unsigned int position = src.GetPosition();  // just after the header
    unsigned char runLeft = 0, runValue = 0;
    const int height = img.GetHeight();
    for (int y = 0; y < height; ++y) {
        const unsigned int got = ReadBuffer(src, data.data(), 2 * n, position);
        ReadLine(src, line.data(), data.data(), got, n, position, runLeft, runValue);
        store(RowOf(img, y), line.data());
    }
    // Leaves the source just after the last consumed byte, where Load_8 reads its palette.
    src.Seek(position, 0);
}

namespace {

// A plane must hold the bytes of a row's pixels.
void NeedPlane(const PCXHeader& header, long long bytes)
{
    if (header.bytesPerLine < bytes) throw Img::Exception(6);
}

}  // namespace

void PCXDecoder::Load_1(Img& img, ImgDataSrc& src, const PCXHeader& header)
{
    NeedPlane(header, (img.GetWidth() + 7) / 8);
    // At most the image row's bytes are copied, so line padding beyond the row is dropped.
    const size_t n = std::min<size_t>(size_t(header.bytesPerLine), size_t(img.GetBytesPerLine()));
    LoadLines(img, src, header, [n](unsigned char* row, const unsigned char* line) { std::memcpy(row, line, n); });
}

void PCXDecoder::Load_4(Img& img, ImgDataSrc& src, const PCXHeader& header)
{
    const int width = img.GetWidth();
    NeedPlane(header, (width + 7) / 8);
    const int bpl = header.bytesPerLine;
    LoadLines(img, src, header, [width, bpl](unsigned char* row, const unsigned char* line) {
        for (int x = 0; x < width; ++x) {
            // Bit 7 holds the leftmost pixel. Plane j gives bit j of the colour index, and an even
            // x goes in the high nibble.
            const int byte = x / 8, bit = 7 - x % 8;
            unsigned value = 0;
            for (int j = 0; j < 4; ++j) value |= unsigned((line[j * bpl + byte] >> bit) & 1) << j;
            unsigned char& b = row[x / 2];
            b = (x & 1) ? BYTE((b & 0xF0) | value) : BYTE((b & 0x0F) | value << 4);
        }
    });
    RGBQUAD colors[16];
    // colorMap holds red, green and blue triples, while RGBQUAD is ordered blue, green, red.
    for (int i = 0; i < 16; ++i)
        colors[i] = RGBQUAD{header.colorMap[3 * i + 2], header.colorMap[3 * i + 1], header.colorMap[3 * i], 0};
    img.SetPalette(colors, 16, 0);
}

void PCXDecoder::Load_8(Img& img, ImgDataSrc& src, const PCXHeader& header)
{
    NeedPlane(header, img.GetWidth());
    const size_t n = std::min<size_t>(size_t(header.bytesPerLine), size_t(img.GetBytesPerLine()));
    LoadLines(img, src, header, [n](unsigned char* row, const unsigned char* line) { std::memcpy(row, line, n); });
    // The marker byte (not checked), then 256 entries of red, green, blue.
    unsigned char palette[1 + 768] = {};
    src.Read(palette, sizeof palette);
    RGBQUAD colors[256];
    // The offset of 1 skips the marker byte.
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{palette[1 + 3 * i + 2], palette[1 + 3 * i + 1], palette[1 + 3 * i], 0};
    img.SetPalette(colors, 256, 0);
}

void PCXDecoder::Load_24(Img& img, ImgDataSrc& src, const PCXHeader& header)
{
    const int width = img.GetWidth();
    NeedPlane(header, width);
    const int bpl = header.bytesPerLine;
    LoadLines(img, src, header, [width, bpl](unsigned char* row, const unsigned char* line) {
        const unsigned char* red = line;
        const unsigned char* green = line + bpl;
        const unsigned char* blue = line + 2 * bpl;
        for (int x = 0; x < width; ++x, row += 3) {
            // The planes are red, green and blue; the row is stored as blue, green, red.
            row[0] = blue[x];
            row[1] = green[x];
            row[2] = red[x];
        }
    });
}

// --- Writing ----------------------------------------------------------------

void PCXEncoder::Write(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const ImgSinkGuard guard(sink);
    options.format = 4;
    const int bpp = img.GetBitsPerPixel();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) throw Img::Exception(6);
    const int width = img.GetWidth(), height = img.GetHeight();
    // xMax is width minus 1 in a signed 16-bit field, so 0x8000 is the largest width that fits,
    // and the same holds for height.
    if (width > 0x8000 || height > 0x8000) throw Img::Exception(6);
    PCXHeader header{};
    header.manufacturer = 10;
    header.version = 5;
    header.encoding = 1;
    // Depth 4 is written as four planes of 1 bit each.
    header.bitsPerPixel = bpp == 1 || bpp == 4 ? 1 : 8;
    header.xMax = static_cast<short>(width - 1);
    header.yMax = static_cast<short>(height - 1);
    header.hRes = header.vRes = 150;
    // Only the first 16 entries go into the header; Save_8 appends the full 256-entry palette
    // after the pixel data.
    if (bpp == 4 || bpp == 8) {
        const RGBQUAD* palette = img.GetPalette();
        for (int i = 0; i < 16; ++i) {
            header.colorMap[3 * i] = palette[i].rgbRed;
            header.colorMap[3 * i + 1] = palette[i].rgbGreen;
            header.colorMap[3 * i + 2] = palette[i].rgbBlue;
        }
    }
    header.planes = bpp == 4 ? 4 : bpp == 24 ? 3 : 1;
    // For width 641, depth 1 gives 81 and depth 8 gives 642, rounded up to even. Depth 4 gives 321
    // per plane, more than the 81 a 1-bit plane needs; Save_4 leaves the extra bytes zero.
    const int bpl = bpp == 1 ? (width + 7) / 8 : bpp == 4 ? (width + 1) / 2 : bpp == 8 ? (width + 1) & ~1 : width;
    // Bytes per line is a signed 16-bit field.
    if (bpl > 0x7FFF) throw Img::Exception(6);
    header.bytesPerLine = static_cast<short>(bpl);
    header.paletteInfo = 1;
    try {
        BYTE bytes[128];
        Serialize(header, bytes);
        sink.Write(bytes, 128);
        // The default branch is reached only for depth 24, after the check above.
        switch (bpp) {
        case 1: Save_1(sink, img, header); break;
        case 4: Save_4(sink, img, header); break;
        case 8: Save_8(sink, img, header); break;
        default: Save_24(sink, img, header); break;
        }
        guard.Commit(7);
    } catch (const CFileException&) {
        throw Img::Exception(7);
    }
}

void PCXEncoder::WriteLine(ImgDataSink& sink, unsigned char* line, unsigned char* buffer, int count, int bufferSize)
{
    int out = 0;
    // Each input byte costs at most two output bytes, so a buffer of twice count holds the whole
    // line.
    for (int i = 0; i < count && out + 2 <= bufferSize;) {
        const unsigned char v = line[i];
        int n = 1;
        while (n < 63 && i + n < count && line[i + n] == v) ++n;
        // A lone byte of 0xC0 or more would read as a count, so it is written as a run of 1 (0xC1
        // then the byte). Five zeros become C5 00.
        if (n > 1 || v >= 0xC0) buffer[out++] = static_cast<unsigned char>(0xC0 + n);
        buffer[out++] = v;
        i += n;
    }
    sink.Write(buffer, static_cast<unsigned int>(out));
}

// Each row's first bytesPerLine bytes as they are.
void PCXEncoder::Save_1(ImgDataSink& sink, Img& img, PCXHeader& header)
{
    const int n = header.bytesPerLine;
    std::vector<unsigned char> line(static_cast<size_t>(n)), buffer(2 * static_cast<size_t>(n));
    for (int y = 0; y < img.GetHeight(); ++y) {
        std::memcpy(line.data(), RowOf(img, y), size_t(n));
        WriteLine(sink, line.data(), buffer.data(), n, int(buffer.size()));
    }
}

void PCXEncoder::Save_4(ImgDataSink& sink, Img& img, PCXHeader& header)
{
    const int bpl = header.bytesPerLine, n = 4 * bpl, width = img.GetWidth();
    std::vector<unsigned char> line(static_cast<size_t>(n)), buffer(2 * static_cast<size_t>(n));
    for (int y = 0; y < img.GetHeight(); ++y) {
        std::fill(line.begin(), line.end(), 0);
        const unsigned char* row = RowOf(img, y);
        for (int x = 0; x < width; ++x) {
            // This mirrors Load_4: bit j of the pixel's index sets the bit at 7 - x % 8 in plane
            // j.
            const unsigned value = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
            for (int j = 0; j < 4; ++j)
                if (value >> j & 1) line[size_t(j * bpl + x / 8)] |= BYTE(0x80 >> (x % 8));
        }
        WriteLine(sink, line.data(), buffer.data(), n, int(buffer.size()));
    }
}

// The rows' bytes as at 1 bit, then the marker and the 256-entry palette.
void PCXEncoder::Save_8(ImgDataSink& sink, Img& img, PCXHeader& header)
{
    Save_1(sink, img, header);
    unsigned char palette[1 + 768];
    // Load_8 skips this marker byte without checking its value.
    palette[0] = 0x0C;
    const RGBQUAD* colors = img.GetPalette();
    for (int i = 0; i < 256; ++i) {
        palette[1 + 3 * i] = colors[i].rgbRed;
        palette[2 + 3 * i] = colors[i].rgbGreen;
        palette[3 + 3 * i] = colors[i].rgbBlue;
    }
    sink.Write(palette, sizeof palette);
}

void PCXEncoder::Save_24(ImgDataSink& sink, Img& img, PCXHeader& header)
{
    // For depth 24, bytesPerLine equals the image width, so one plane holds one byte per pixel.
    const int width = header.bytesPerLine, n = 3 * width;
    std::vector<unsigned char> line(static_cast<size_t>(n)), buffer(2 * static_cast<size_t>(n));
    for (int y = 0; y < img.GetHeight(); ++y) {
        const unsigned char* p = RowOf(img, y);
        for (int x = 0; x < width; ++x, p += 3) {
            line[size_t(x)] = p[2];
            line[size_t(width + x)] = p[1];
            line[size_t(2 * width + x)] = p[0];
        }
        WriteLine(sink, line.data(), buffer.data(), n, int(buffer.size()));
    }
}
