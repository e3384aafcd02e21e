#include "PNGCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "CodecRows.h"
#include "ImgSinkGuard.h"
#include "PNGPlainReader.h"

bool PNGDecoder::_init = PNGDecoder::Init();
RGBQUAD PNGDecoder::_palette[256];

bool PNGDecoder::Init()
{
    static const BYTE first[10][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const BYTE last[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        _palette[i] = RGBQUAD{first[i][2], first[i][1], first[i][0], 0};
        _palette[246 + i] = RGBQUAD{last[i][2], last[i][1], last[i][0], 0};
    }
    for (int i = 0; i < 236; ++i) {
        const BYTE grey = static_cast<BYTE>(i * 255 / 235);
        _palette[10 + i] = RGBQUAD{grey, grey, grey, 0};
    }
    return true;
}

namespace {

// libpng's error function: back to the adapter's setjmp, never returning into libpng.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}


void OnWrite(png_structp png, png_bytep data, size_t length)
{
    auto* sink = static_cast<ImgDataSink*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        if (length <= UINT_MAX) {
            sink->Write(data, static_cast<unsigned int>(length));
            ok = true;
        }
    } catch (...) {
    }
    if (!ok) png_error(png, "Write Error");
}

void OnFlush(png_structp png)
{
    auto* sink = static_cast<ImgDataSink*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        sink->Flush();
        ok = true;
    } catch (...) {
    }
    if (!ok) png_error(png, "Write Error");
}

// The image data's zlib stream, followed in the bytes libpng reads: libpng
// stops at the last row and does not always reach the stream's Adler-32
// (where its bytes come in image data chunks of their own after the last
// compressed byte, it neither checks nor warns). The stream is inflated here
// to its end, the output dropped; more than the header's image holds is
// damage too, so that the work stays bounded by the image's size.
class ImageDataCheck {
public:
    ImageDataCheck() = default;
    ~ImageDataCheck()
    {
        if (m_open) inflateEnd(&m_z);
    }
    ImageDataCheck(const ImageDataCheck&) = delete;
    ImageDataCheck& operator=(const ImageDataCheck&) = delete;

    // The next bytes of the file, from its signature on.
    void Take(const unsigned char* p, size_t n)
    {
        while (n > 0 && !m_damaged) {
            size_t used = 0;
            switch (m_part) {
            case Part::kSignature: used = Skip(n, Part::kHead); break;
            case Part::kHead:
                used = Collect(p, n, 8);
                if (m_have == 8) {
                    m_left = BigEndian(m_bytes);
                    m_tag = BigEndian(m_bytes + 4);
                    m_have = 0;
                    m_part = m_left > 0 ? Part::kData : Part::kCrc;
                }
                break;
            case Part::kData:
                used = std::min<size_t>(n, m_left);
                if (m_tag == 0x49484452u) Header(p, used);       // IHDR
                else if (m_tag == 0x49444154u) Inflate(p, used);  // IDAT
                m_left -= static_cast<uint32_t>(used);
                if (m_left == 0) m_part = Part::kCrc;
                break;
            case Part::kCrc: used = Skip(n, Part::kHead); break;
            }
            p += used;
            n -= used;
        }
    }
    // True when the stream ended with its check right, within the image's size.
    bool Whole() const { return m_ended && !m_damaged; }

private:
    enum class Part { kSignature, kHead, kData, kCrc };

    static uint32_t BigEndian(const unsigned char* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

    size_t Collect(const unsigned char* p, size_t n, size_t want)
    {
        const size_t used = std::min(n, want - m_have);
        std::memcpy(m_bytes + m_have, p, used);
        m_have += used;
        return used;
    }
    // Passes over the signature (8 bytes) or a CRC (4).
    size_t Skip(size_t n, Part next)
    {
        const size_t want = m_part == Part::kSignature ? 8 : 4;
        const size_t used = std::min(n, want - m_have);
        m_have += used;
        if (m_have == want) {
            m_have = 0;
            m_part = next;
        }
        return used;
    }

    // The size of the filtered rows the header declares, passes and all.
    void Header(const unsigned char* p, size_t n)
    {
        if (m_headerSeen || m_open) return;
        const size_t used = std::min(n, size_t(13) - m_headerHave);
        std::memcpy(m_header + m_headerHave, p, used);
        m_headerHave += used;
        if (m_headerHave < 13) return;
        m_headerSeen = true;
        const uint64_t width = BigEndian(m_header), height = BigEndian(m_header + 4);
        const unsigned depth = m_header[8], type = m_header[9];
        const unsigned channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
        const uint64_t bits = uint64_t(channels) * depth;
        const auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * ((w * bits + 7) / 8 + 1) : 0; };
        if (m_header[12] == 0) {
            m_expected = rows(width, height);
            return;
        }
        static const unsigned adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        m_expected = 0;
        for (const auto& pass : adam7) {
            const uint64_t w = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
            const uint64_t h = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
            m_expected += rows(w, h);
        }
    }

    void Inflate(const unsigned char* p, size_t n)
    {
        // Bytes after the stream's end are libpng's to judge.
        if (m_ended) return;
        if (!m_open) {
            // The window size from the stream's header, as libpng takes it.
            if (!m_headerSeen || inflateInit2(&m_z, 0) != Z_OK) {
                m_damaged = true;
                return;
            }
            m_open = true;
        }
        m_z.next_in = const_cast<Bytef*>(p);
        m_z.avail_in = static_cast<uInt>(n);
        // Until the input is used up with room left for output (none pending).
        for (;;) {
            unsigned char out[16384];
            m_z.next_out = out;
            m_z.avail_out = sizeof out;
            const int ret = inflate(&m_z, Z_NO_FLUSH);
            if (m_z.total_out > m_expected || (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)) {
                m_damaged = true;
                return;
            }
            if (ret == Z_STREAM_END) {
                m_ended = true;
                return;
            }
            if (m_z.avail_in == 0 && m_z.avail_out > 0) return;
            if (ret == Z_BUF_ERROR) {  // no progress with input and room for output
                m_damaged = true;
                return;
            }
        }
    }

    Part m_part = Part::kSignature;
    unsigned char m_bytes[8] = {};
    size_t m_have = 0;
    uint32_t m_left = 0;
    uint32_t m_tag = 0;
    unsigned char m_header[13] = {};
    size_t m_headerHave = 0;
    bool m_headerSeen = false;
    uint64_t m_expected = 0;
    z_stream m_z{};
    bool m_open = false, m_ended = false, m_damaged = false;
};

// The libpng structures of one call, destroyed on every path.
struct ReadState {
    png_structp png = nullptr;
    ImageDataCheck check;
    // zlib found the image data's Adler-32 wrong after the last row, which
    // libpng only warns of.
    bool wrongCheck = false;
    png_infop info = nullptr;
    png_infop end = nullptr;
    Img* img = nullptr;
    ImgDataSrc* src = nullptr;
    EncodingOptions* options = nullptr;
    ReadState() = default;
    ReadState(const ReadState&) = delete;
    ReadState& operator=(const ReadState&) = delete;
    ~ReadState()
    {
        if (png) png_destroy_read_struct(&png, &info, &end);
    }
};

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Img* img = nullptr;
    ImgDataSink* sink = nullptr;
    EncodingOptions* options = nullptr;
    WriteState() = default;
    WriteState(const WriteState&) = delete;
    WriteState& operator=(const WriteState&) = delete;
    ~WriteState()
    {
        if (png) png_destroy_write_struct(&png, &info);
    }
};

// A read's warnings: zlib's "incorrect data check" (a wrong Adler-32) is
// kept; the others concern chunks the reader passes over.
void OnReadWarning(png_structp png, png_const_charp message)
{
    auto* s = static_cast<ReadState*>(png_get_error_ptr(png));
    if (s && message && std::strstr(message, "incorrect data check")) s->wrongCheck = true;
}

void OnRead(png_structp png, png_bytep data, size_t length)
{
    auto* src = static_cast<ImgDataSrc*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = length <= UINT_MAX && src->Read(data, static_cast<unsigned int>(length)) == length;
    } catch (...) {
    }
    if (!ok) png_error(png, "read Error");
    if (auto* s = static_cast<ReadState*>(png_get_error_ptr(png))) s->check.Take(data, length);
}

void AppendAlpha(EncodingOptions& options, const BYTE* alpha, int count) { options.pngAlpha.insert(options.pngAlpha.end(), alpha, alpha + count); }
void AppendTransparent(EncodingOptions& options, COLORREF colour) { options.pngTransparent.push_back(colour); }

// The library calls of a read. A libpng error jumps back to ReadGuarded;
// nothing here owns anything, so the jump skips no destructor. Img::Create
// may throw: that passes as a C++ exception outside any libpng call.
void ReadSteps(ReadState& s)
{
    png_structp png = s.png;
    png_infop info = s.info;
    Img& img = *s.img;
    EncodingOptions* options = s.options;

    png_set_read_fn(png, s.src, OnRead);
    // libpng holds a text, profile or other variable-size ancillary chunk
    // whole in a block of the size its header claims: the reader uses none of
    // them, so they are passed over unread.
    static const png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf\0hIST";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 9);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    const int wanted = options ? options->pngBitsPerPixel : 24;
    int depth = bitDepth;
    bool palette = false;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_strip_alpha(png);
        [[fallthrough]];
    case PNG_COLOR_TYPE_GRAY:
        palette = true;
        if (bitDepth > 8) {
            png_set_strip_16(png);
            depth = 8;
        }
        break;
    case PNG_COLOR_TYPE_RGB:
        if (bitDepth == 16) png_set_strip_16(png);
        depth = 24;
        if (wanted == 32) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            depth = 32;
        }
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        palette = true;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (bitDepth == 16) png_set_strip_16(png);
        depth = 32;
        if (wanted == 24) {
            // The background in the file's sample size: libpng composes
            // before it strips 16-bit samples.
            const COLORREF bg = options ? options->pngBackground : EncodingOptions().pngBackground;
            const int scale = bitDepth == 16 ? 257 : 1;
            png_color_16 colour{};
            colour.red = static_cast<png_uint_16>(GetRValue(bg) * scale);
            colour.green = static_cast<png_uint_16>(GetGValue(bg) * scale);
            colour.blue = static_cast<png_uint_16>(GetBValue(bg) * scale);
            png_set_background(png, &colour, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
            depth = 24;
        }
        png_set_bgr(png);
        break;
    default:
        break;
    }

    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    img.Create(static_cast<int>(width > INT_MAX ? 0 : width), static_cast<int>(height > INT_MAX ? 0 : height), depth);
    // The rows libpng hands out must be the rows of the store.
    if (png_get_rowbytes(png, info) > static_cast<size_t>(img.GetBytesPerLine())) png_error(png, "row size");

    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE) {
            for (int i = 0; i < count && i < 256; ++i)
                img.SetPaletteEntry(static_cast<unsigned char>(i), entries[i].red, entries[i].green, entries[i].blue);
        }
    }
    if (options) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        if (png_get_tRNS(png, info, &alpha, &count, &colour) == PNG_INFO_tRNS) {
            if (alpha && count > 0) AppendAlpha(*options, alpha, count);
            if (colourType != PNG_COLOR_TYPE_PALETTE && colour)
                AppendTransparent(*options, colourType & PNG_COLOR_MASK_COLOR
                                                ? RGB(BYTE(colour->red), BYTE(colour->green), BYTE(colour->blue))
                                                : 0);
        }
    }

    const int rows = img.GetHeight();
    unsigned char* const top = RowOf(img, 0);
    const std::ptrdiff_t stride = rows > 1 ? RowOf(img, 1) - top : 0;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < rows; ++y) png_read_row(png, top + stride * y, nullptr);
    png_read_end(png, s.end);
}

// True when the read ran to its end; false after a libpng error.
bool ReadGuarded(ReadState& s)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    ReadSteps(s);
    return true;
}

void WriteSteps(WriteState& s)
{
    png_structp png = s.png;
    png_infop info = s.info;
    Img& img = *s.img;

    png_set_write_fn(png, s.sink, OnWrite, OnFlush);
    const int bpp = img.GetBitsPerPixel();
    int bitDepth = 8, colourType = PNG_COLOR_TYPE_PALETTE, entries = 0;
    switch (bpp) {
    case 1: bitDepth = 1, entries = 2; break;
    case 4: bitDepth = 4, entries = 16; break;
    case 8: entries = 256; break;
    case 24: png_set_bgr(png), colourType = PNG_COLOR_TYPE_RGB; break;
    case 32: png_set_bgr(png), colourType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: png_error(png, "depth");
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.GetWidth()), static_cast<png_uint_32>(img.GetHeight()), bitDepth,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[256];
        const RGBQUAD* from = img.GetPalette();
        for (int i = 0; i < entries; ++i) colours[i] = png_color{from[i].rgbRed, from[i].rgbGreen, from[i].rgbBlue};
        png_set_PLTE(png, info, colours, entries);
        const std::vector<BYTE>& alpha = s.options->pngAlpha;
        if (!alpha.empty()) {
            png_byte table[256];
            // One value per palette entry at most: libpng writes no tRNS longer than the palette.
            const int count = alpha.size() > size_t(entries) ? entries : static_cast<int>(alpha.size());
            for (int i = 0; i < count; ++i) table[i] = alpha[static_cast<size_t>(i)];
            png_set_tRNS(png, info, table, count, nullptr);
        }
    }
    png_write_info(png, info);
    const int rows = img.GetHeight();
    unsigned char* const top = RowOf(img, 0);
    const std::ptrdiff_t stride = rows > 1 ? RowOf(img, 1) - top : 0;
    for (int y = 0; y < rows; ++y) {
        png_bytep row = top + stride * y;
        png_write_rows(png, &row, 1);
    }
    png_write_end(png, info);
}

bool WriteGuarded(WriteState& s)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    WriteSteps(s);
    return true;
}

}  // namespace

void PNGDecoder::Read(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    if (options) {
        if (options->pngBitsPerPixel != 24 && options->pngBitsPerPixel != 32) options->pngBitsPerPixel = 24;
        options->pngAlpha.clear();
        options->pngTransparent.clear();
        options->format = 1;
    }
    const bool throwFlag = src.SetThrowError(false);
    // The common files the quick way; the others, and any it declines, from
    // their start through libpng.
    bool read = false;
    try {
        const unsigned int start = src.GetPosition();
        read = PNGPlainReader::Read(img, src, options ? options->pngBitsPerPixel : 24);
        if (!read) src.Seek(start, 0);
    } catch (...) {
        src.SetThrowError(throwFlag);
        throw Img::Exception(6);
    }
    src.SetThrowError(throwFlag);
    if (!read) ReadWithLibpng(img, src, options);
}

void PNGDecoder::ReadWithLibpng(Img& img, ImgDataSrc& src, EncodingOptions* options)
{
    const bool throwFlag = src.SetThrowError(false);
    try {
        ReadState s;
        s.img = &img;
        s.src = &src;
        s.options = options;
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnReadWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (s.info) s.end = png_create_info_struct(s.png);
        if (!s.end || !ReadGuarded(s) || s.wrongCheck || !s.check.Whole()) throw PNGException();
    } catch (const PNGException&) {
        src.SetThrowError(throwFlag);
        throw Img::Exception(6);
    } catch (...) {
        src.SetThrowError(throwFlag);
        throw;
    }
    src.SetThrowError(throwFlag);
}

void PNGEncoder::Write(Img& img, ImgDataSink& sink, EncodingOptions& options)
{
    const ImgSinkGuard guard(sink);
    options.format = 1;
    try {
        WriteState s;
        s.img = &img;
        s.sink = &sink;
        s.options = &options;
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.info || !WriteGuarded(s)) throw PNGException();
        guard.Commit(6);
    } catch (const PNGException&) {
        throw Img::Exception(6);
    }
}
