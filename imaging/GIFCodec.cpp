/*
 * Reads the first image of a GIF stream, and writes an 8-bit image as a one-image GIF, each
 * through an LZW coder. Read parses the header, tables and extensions through a GifInput that is
 * strict until the image is created. Decode then unpacks codes from a new GifInput into a
 * PixelSink, which places rows in order or by interlace pass. Write sends the header, a 256-entry
 * table and the descriptor, and Encode hashes prefix-byte pairs into codes that CodeWriter packs
 * into sub-blocks.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "GIFCodec.h"
#include "ImgIterator.h"
#include "ImgSinkGuard.h"
#include "ImgSrcBuffer.h"

namespace {

// GIF codes are at most 12 bits, so the tables hold codes 0..4095.
constexpr int kMaxCodes = 4096;

// The bytes of a GIF stream. Missing bytes are an error before the image is
// made, and after it only when the source's throw flag is set.
class GifInput {
public:
    GifInput(ImgDataSrc& src, bool strict) : _in(src), _strict(strict) {}
    // The next byte; false at the end of the data (an error where strict).
    bool Get(unsigned char& b)
    {
        if (_in.Get(b)) return true;
        if (_strict) throw Img::Exception(6);
        // Not strict: the byte reads as 0, which loops on Next treat as a terminator.
        b = 0;
        return false;
    }
    unsigned char Next()
    {
        unsigned char b;
        Get(b);
        return b;
    }
    unsigned Word()
    {
        const unsigned lo = Next();
        return lo | unsigned(Next()) << 8;
    }
    // count bytes into out; what is missing is 0.
    bool Take(unsigned char* out, size_t count)
    {
        const size_t got = _in.Take(out, count);
        if (got == count) return true;
        if (_strict) throw Img::Exception(6);
        std::memset(out + got, 0, count - got);
        return false;
    }
    bool Skip(size_t count)
    {
        if (_in.Skip(count) == count) return true;
        if (_strict) throw Img::Exception(6);
        return false;
    }
    void SetStrict(bool strict) { _strict = strict; }
    void Release() { _in.Release(); }

private:
    ImgSrcBuffer _in;
    bool _strict;
};

// A colour table of n entries (red, green, blue each) as RGBQUADs.
std::vector<RGBQUAD> ReadTable(GifInput& in, int n)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(n) * 3);
    in.Take(bytes.data(), bytes.size());
    std::vector<RGBQUAD> table(static_cast<size_t>(n));
    // File order is red, green, blue, while RGBQUAD holds blue first.
    for (int i = 0; i < n; ++i) table[size_t(i)] = RGBQUAD{bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i], 0};
    return table;
}

// Skips data sub-blocks up to the zero-length one; false at the end of the data.
bool SkipBlocks(GifInput& in)
{
    for (;;) {
        unsigned char n;
        if (!in.Get(n)) return false;
        if (n == 0) return true;
        if (!in.Skip(n)) return false;
    }
}

// Where decoded pixels go: rows in order, or the four interlace passes.
class PixelSink {
public:
    PixelSink(Img& img, bool interlaced)
        : _width(img.GetWidth()), _height(img.GetHeight()), _bytesPerLine(img.GetBytesPerLine()), _interlaced(interlaced)
    {
        ImgIterator it(img);
        _base = it.GetRow();
        _row = _base;
        // _left counts the pixels still to place; once it reaches 0, Put drops the rest.
        _left = static_cast<long long>(_width) * _height;
    }
    bool Done() const { return _left == 0; }
    // Puts up to n pixels from p (in order); the number put.
    void Put(const unsigned char* p, int n)
    {
        while (n > 0 && _left > 0) {
            const int k = std::min(n, _width - _x);
            std::memcpy(_row + _x, p, static_cast<size_t>(k));
            p += k;
            n -= k;
            _x += k;
            _left -= k;
            if (_x == _width) NextRow();
        }
    }

private:
    void NextRow()
    {
        // Four passes: every 8th row from 0, every 8th from 4, every 4th from 2, and every 2nd
        // from 1.
        static const int kStep[4] = {8, 8, 4, 2};
        static const int kStart[4] = {0, 4, 2, 1};
        _x = 0;
        if (!_interlaced) {
            ++_y;
        } else {
            // For height 5 the rows come as 0, 4, 2, 1, 3.
            _y += kStep[_pass];
            while (_y >= _height && _pass < 3) _y = kStart[++_pass];
        }
        if (_y >= _height) {
            _left = 0;
            return;
        }
        // Row y is reached from row 0 by the stride, so rows are taken as top first and equally
        // spaced.
        _row = _base + static_cast<std::ptrdiff_t>(_y) * _bytesPerLine;
    }

    int _width, _height, _bytesPerLine;
    bool _interlaced;
    unsigned char* _base;
    unsigned char* _row;
    int _x = 0, _y = 0, _pass = 0;
    long long _left;
};

}  // namespace

void GIFDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    // Reads the throw flag by clearing it and then restoring the value returned.
    const bool strict = src.SetThrowError(false);
    src.SetThrowError(strict);
    try {
        if (options) options->format = 3;
        GifInput in(src, true);
        unsigned char head[13];
        in.Take(head, 13);
        if (std::memcmp(head, "GIF87", 5) != 0 && std::memcmp(head, "GIF89", 5) != 0) throw Img::Exception(6);
        if (options) options->gifVersion = head[4] == '9' ? 1 : 0;
        std::vector<RGBQUAD> global;
        // Bit 7 of the packed byte marks a global table of 2 << n entries, where n is its low 3
        // bits: 7 gives 256 and 0 gives 2.
        if (head[10] & 0x80) global = ReadTable(in, 2 << (head[10] & 7));
        if (options) options->gifTransparent = -1;

        for (;;) {
            // 0x3B is the trailer, 0x21 an extension and 0x2C an image. Other bytes are passed
            // over one at a time, and running out of data throws, since the input is strict here.
            const unsigned char block = in.Next();
            if (block == 0x3B) return;
            if (block == 0x21) {
                const unsigned char label = in.Next();
                // Graphic control: in its first sub-block, bit 0 of byte 0 flags transparency and
                // byte 3 is the index. A later flagged block overrides an earlier one.
                if (label == 0xF9) {
                    bool first = true;
                    for (unsigned char n = in.Next(); n; n = in.Next()) {
                        unsigned char data[255];
                        in.Take(data, n);
                        if (first && n >= 4 && (data[0] & 1) && options) options->gifTransparent = data[3];
                        first = false;
                    }
                } else {
                    SkipBlocks(in);
                }
                continue;
            }
            if (block != 0x2C) continue;

            unsigned char d[9];
            in.Take(d, 9);
            // The offsets in d[0..3] are ignored; width and height are little-endian.
            const int width = int(d[4] | d[5] << 8), height = int(d[6] | d[7] << 8);
            img.Create(width, height, 8);
            // Strictness is relaxed only after Create, so a truncated image still has its full
            // size.
            in.SetStrict(strict);
            // Bit 7 of d[8] marks a local table and bit 6 interlacing. With no table at all, the
            // palette stays as Create made it.
            if (d[8] & 0x80) {
                const int n = 2 << (d[8] & 7);
                const std::vector<RGBQUAD> local = ReadTable(in, n);
                img.SetPalette(local.data(), n, 0);
            } else if (!global.empty()) {
                img.SetPalette(global.data(), int(global.size()), 0);
            }
            in.Release();
            Decode(img, src, (d[8] & 0x40) != 0);
            return;
        }
    } catch (const CFileException&) {
        src.SetThrowError(strict);
        throw Img::Exception(6);
    }
}

void GIFDecoder::Decode(Img& img, ImgDataSrc& src, bool interlaced)
{
    const bool strict = src.SetThrowError(false);
    src.SetThrowError(strict);
    GifInput in(src, strict);
    const int minSize = in.Next();
    // The first code width is minSize + 1, so a value above 11 would make codes wider than 12
    // bits.
    if (minSize > 11) throw Img::Exception(6);

    // With minSize 8: clear is 256, end is 257, the first free code is 258, and codes are 9 bits.
    const int clear = 1 << minSize, end = clear + 1;
    std::vector<unsigned short> prefix(kMaxCodes, 0);
    std::vector<unsigned char> suffix(kMaxCodes, 0);
    std::vector<unsigned char> stack(kMaxCodes + 1);
    // Root codes decode to their own byte.
    for (int i = 0; i < clear; ++i) suffix[size_t(i)] = static_cast<unsigned char>(i);
    PixelSink pixels(img, interlaced);

    int width = minSize + 1, nextFree = clear + 2;
    int previous = -1;
    unsigned char firstChar = 0;
    unsigned long bits = 0;
    int bitCount = 0;
    unsigned char block[256];
    int blockLeft = 0, blockAt = 0;

    while (!pixels.Done()) {
        // The next code, least significant bit first across sub-blocks.
        while (bitCount < width) {
            if (blockAt == blockLeft) {
                unsigned char n;
                // End of data or a zero-length sub-block ends decoding; pixels not yet placed are
                // not written.
                if (!in.Get(n) || n == 0) goto finished;
                in.Take(block, n);
                blockLeft = n;
                blockAt = 0;
            }
            bits |= static_cast<unsigned long>(block[blockAt++]) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bits & ((1UL << width) - 1));
        bits >>= width;
        bitCount -= width;

        // A code beyond nextFree, or the end code, stops decoding without an error.
        if (code > nextFree || code == end) break;
        if (code == clear) {
            width = minSize + 1;
            nextFree = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            firstChar = suffix[size_t(code)];
            pixels.Put(&firstChar, 1);
            previous = code;
            continue;
        }
        // Strings are walked last byte first, so filling downwards leaves them in order at
        // stack[top..].
        int top = kMaxCodes + 1;  // the stack fills downwards
        int walk = code;
        // This step defines this very code: previous's string plus its first byte, which goes in
        // last.
        if (code == nextFree) {
            stack[size_t(--top)] = firstChar;
            walk = previous;
        }
        // top > 1 keeps the walk inside the stack if a chain never reaches a root.
        while (walk >= clear && top > 1) {
            stack[size_t(--top)] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        firstChar = suffix[size_t(walk)];
        stack[size_t(--top)] = firstChar;
        if (nextFree >= kMaxCodes) break;
        pixels.Put(stack.data() + top, kMaxCodes + 1 - top);
        // The new entry is previous's string followed by this string's first byte.
        prefix[size_t(nextFree)] = static_cast<unsigned short>(previous);
        suffix[size_t(nextFree)] = firstChar;
        ++nextFree;
        // With minSize 8, reaching 512 widens codes to 10 bits; from 2048 on they stay at 12.
        if (nextFree < kMaxCodes && (nextFree & (nextFree - 1)) == 0) ++width;
        previous = code;
    }
finished:
    in.Release();
}

// --- Writing ----------------------------------------------------------------

namespace {

// Packs codes least significant bit first into sub-blocks of 254 bytes.
class CodeWriter {
public:
    explicit CodeWriter(ImgDataSink& sink) : _sink(sink) { _out.reserve(1 << 16); }
    void Put(int code, int width)
    {
        // Fewer than 8 bits are held between calls, so at most 19 bits are ever pending.
        _bits |= static_cast<unsigned long>(code) << _count;
        _count += width;
        while (_count >= 8) {
            Byte(static_cast<unsigned char>(_bits));
            _bits >>= 8;
            _count -= 8;
        }
    }
    void Finish()
    {
        if (_count > 0) Byte(static_cast<unsigned char>(_bits));
        _bits = 0;
        _count = 0;
        if (_blockSize) CloseBlock();
        _out.push_back(0);
        Flush();
    }

private:
    void Byte(unsigned char b)
    {
        if (_blockSize == 0) {
            // Writes a placeholder length byte, which CloseBlock fills in.
            _blockAt = _out.size();
            _out.push_back(0);
        }
        _out.push_back(b);
        if (++_blockSize == 254) CloseBlock();
    }
    void CloseBlock()
    {
        _out[_blockAt] = static_cast<unsigned char>(_blockSize);
        _blockSize = 0;
        // Flushing only when a block closes means no placeholder is pending when the buffer is
        // cleared.
        if (_out.size() >= (1 << 16) - 512) Flush();
    }
    void Flush()
    {
        if (!_out.empty()) _sink.Write(_out.data(), static_cast<unsigned int>(_out.size()));
        _out.clear();
    }

    ImgDataSink& _sink;
    std::vector<unsigned char> _out;
    unsigned long _bits = 0;
    int _count = 0;
    int _blockSize = 0;
    size_t _blockAt = 0;
};

}  // namespace

void GIFEncoder::Write(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const ImgSinkGuard guard(sink);
    options.format = 3;
    if (options.gifVersion != 0 && options.gifVersion != 1) options.gifVersion = 0;
    if (!img.IsOK() || img.GetBitsPerPixel() != 8) throw Img::Exception(6);
    // Width and height are 16-bit fields.
    if (img.GetWidth() > 0xFFFF || img.GetHeight() > 0xFFFF) throw Img::Exception(6);
    try {
        const int width = img.GetWidth(), height = img.GetHeight();
        std::vector<unsigned char> head(options.gifVersion ? "GIF89a" : "GIF87a",
                                        (options.gifVersion ? "GIF89a" : "GIF87a") + 6);
        // -1 becomes 255, which is used as the background index and as GIF89a's index with its
        // flag clear.
        const unsigned char transparent = static_cast<unsigned char>(options.gifTransparent);
        // 0xF7 means a global table, 8-bit colour resolution and 2 << 7 = 256 entries.
        head.insert(head.end(), {BYTE(width), BYTE(width >> 8), BYTE(height), BYTE(height >> 8), 0xF7, transparent, 0});
        const RGBQUAD* palette = img.GetPalette();
        for (int i = 0; i < 256; ++i) head.insert(head.end(), {palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
        if (options.gifVersion == 1)
            head.insert(head.end(), {0x21, 0xF9, 4, BYTE(options.gifTransparent >= 0 ? 1 : 0), 100, 0, transparent, 0});
        // Descriptor at 0, 0 with no local table and no interlacing, followed by the minimum code
        // size 8.
        head.insert(head.end(), {0x2C, 0, 0, 0, 0, BYTE(width), BYTE(width >> 8), BYTE(height), BYTE(height >> 8), 0, 8});
        sink.Write(head.data(), static_cast<unsigned int>(head.size()));
        Encode(img, sink, false);
        const unsigned char trailer = 0x3B;
        sink.Write(&trailer, 1);
        guard.Commit(6);
    } catch (const CFileException&) {
        throw Img::Exception(6);
    }
}

void GIFEncoder::Encode(Img& img, ImgDataSink& sink, bool interlaced)
{
    // 5003 is prime, so the nonzero probe step reaches every slot.
    constexpr int kSlots = 5003;
    constexpr int kClear = 256, kEnd = 257, kFirst = 258;
    // Code 0 marks a free slot; real entries start at 258.
    std::vector<int> keys(kSlots, -1);
    std::vector<unsigned short> codes(kSlots, 0);
    CodeWriter out(sink);

    int width = 9, largest = 511, nextFree = kFirst;
    out.Put(kClear, width);
    // Widens after a code when the table has outgrown the width.
    auto emit = [&](int code) {
        out.Put(code, width);
        // Passing largest widens the codes: nextFree 512 gives 10 bits and largest 1023. At 12
        // bits, largest is 4096, which nextFree never passes.
        if (nextFree > largest) {
            ++width;
            largest = width == 12 ? kMaxCodes : (1 << width) - 1;
        }
    };

    const int imgWidth = img.GetWidth(), imgHeight = img.GetHeight();
    ImgIterator it(img);
    static const int kStep[4] = {8, 8, 4, 2};
    static const int kStart[4] = {0, 4, 2, 1};
    int pass = 0, y = 0;
    int current = -1;
    for (int rowsDone = 0; rowsDone < imgHeight; ++rowsDone) {
        it.SetY(y);
        const unsigned char* row = it.GetRow();
        for (int x = 0; x < imgWidth; ++x) {
            const int c = row[x];
            if (current < 0) {
                current = c;
                continue;
            }
            // The byte goes above the 12-bit prefix code: c = 5 and current = 300 give key 20780
            // and first slot 380.
            const int key = c << 12 | current;
            int slot = c * 16 + current;
            // c * 16 + current is at most 8175, which is under twice kSlots, so one subtraction
            // suffices.
            if (slot >= kSlots) slot -= kSlots;
            const int back = slot == 0 ? 1 : kSlots - slot;
            while (codes[size_t(slot)] != 0 && keys[size_t(slot)] != key) {
                slot -= back;
                if (slot < 0) slot += kSlots;
            }
            if (codes[size_t(slot)] != 0) {
                current = codes[size_t(slot)];
                continue;
            }
            // No entry found: send the match, restart from c and record the pair.
            emit(current);
            current = c;
            if (nextFree < kMaxCodes) {
                codes[size_t(slot)] = static_cast<unsigned short>(nextFree++);
                keys[size_t(slot)] = key;
            } else {
                std::fill(codes.begin(), codes.end(), 0);
                std::fill(keys.begin(), keys.end(), -1);
                out.Put(kClear, width);
                width = 9;
                largest = 511;
                nextFree = kFirst;
            }
        }
        if (!interlaced) {
            ++y;
        } else {
            y += kStep[pass];
            while (y >= imgHeight && pass < 3) y = kStart[++pass];
        }
    }
    // Sends the string still pending after the last pixel.
    emit(current);
    out.Put(kEnd, width);
    out.Finish();
}
