// PNG files made and read by the bare libpng, for the PNG reader's and
// writer's tests and the adapter's bad-input checks.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodecTestSupport.h"

// A file as the bare library writes it: rows as PNG stores them (samples
// packed from the high bits, 16-bit samples big-endian).
struct PngLayout {
    int width = 1, height = 1, bitDepth = 8, colourType = PNG_COLOR_TYPE_GRAY;
    bool interlace = false;
    std::vector<png_color> palette;
    Bytes trns;                 // palette alpha
    bool trnsColour = false;    // a tRNS colour for grey or RGB
    png_color_16 colour{};
    Bytes rows;                 // height rows of RowSize bytes
    int filters = 0;            // PNG_FILTER_ flags the writer may choose from; 0 its default
};

inline size_t PngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}
inline size_t PngRowSize(const PngLayout& s) { return (size_t(s.width) * PngChannels(s.colourType) * s.bitDepth + 7) / 8; }

namespace png_test {

inline void Append(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
inline void NoFlush(png_structp) {}

struct Input {
    const Bytes* bytes;
    size_t at;
};
inline void Take(png_structp png, png_bytep data, size_t n)
{
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (in->at + n > in->bytes->size()) png_error(png, "short");
    std::memcpy(data, in->bytes->data() + in->at, n);
    in->at += n;
}

// The setjmp frames below own nothing.
inline bool WriteFile(png_structp png, png_infop info, const PngLayout* s, Bytes* out, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, Append, NoFlush);
    png_set_IHDR(png, info, png_uint_32(s->width), png_uint_32(s->height), s->bitDepth, s->colourType,
                 s->interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s->filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, s->filters);
    if (!s->palette.empty()) png_set_PLTE(png, info, s->palette.data(), int(s->palette.size()));
    if (!s->trns.empty()) png_set_tRNS(png, info, s->trns.data(), int(s->trns.size()), nullptr);
    if (s->trnsColour) png_set_tRNS(png, info, nullptr, 1, const_cast<png_color_16p>(&s->colour));
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace png_test

inline Bytes MakePng(const PngLayout& s)
{
    Bytes out;
    std::vector<png_bytep> rows;
    Bytes pixels = s.rows;
    for (int y = 0; y < s.height; ++y) rows.push_back(pixels.data() + y * PngRowSize(s));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = png_test::WriteFile(png, info, &s, &out, rows.data());
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok) << "libpng refused the fixture";
    return out;
}

// What the bare library reads from a file, untransformed.
struct PngRead {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<png_color> palette;
    Bytes trns;
    Bytes rows;
};

namespace png_test {

inline bool ReadFile(png_structp png, png_infop info, Input* in, PngRead* r)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, in, Take);
    png_read_info(png, info);
    png_get_IHDR(png, info, &r->width, &r->height, &r->bitDepth, &r->colourType, nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count)) r->palette.assign(colours, colours + count);
    png_bytep alpha = nullptr;
    if (png_get_tRNS(png, info, &alpha, &count, nullptr) && alpha) r->trns.assign(alpha, alpha + count);
    const size_t rowSize = png_get_rowbytes(png, info);
    r->rows.resize(rowSize * r->height);
    for (png_uint_32 y = 0; y < r->height; ++y) png_read_row(png, r->rows.data() + y * rowSize, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace png_test

inline PngRead ReadPng(const Bytes& bytes)
{
    PngRead r;
    png_test::Input in{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    r.ok = png_test::ReadFile(png, info, &in, &r);
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

// The file with a chunk of the given type and data put before the first chunk
// of type before (its CRC right).
inline Bytes PngWithChunk(const Bytes& file, const char* before, const char* type, const Bytes& data)
{
    size_t at = 8;
    while (at + 8 <= file.size() && std::memcmp(file.data() + at + 4, before, 4) != 0) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        at += length + 12;
    }
    Bytes chunk;
    for (int i = 3; i >= 0; --i) chunk.push_back(BYTE(data.size() >> (8 * i)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
    for (int i = 3; i >= 0; --i) chunk.push_back(BYTE(crc >> (8 * i)));
    Bytes out(file.begin(), file.begin() + long(std::min(at, file.size())));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), file.begin() + long(std::min(at, file.size())), file.end());
    return out;
}

// A PNG of nothing but a header claiming width x height (8-bit grey) and one
// empty IDAT; with a text chunk length, a tEXt chunk claiming that many bytes
// (and holding 8) before the IDAT.
inline Bytes PngHeaderOnly(png_uint_32 width, png_uint_32 height, png_uint_32 textLength = 0)
{
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const Bytes& data) {
        const png_uint_32 n = png_uint_32(data.size());
        for (int i = 3; i >= 0; --i) b.push_back(BYTE(n >> (8 * i)));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        b.insert(b.end(), body.begin(), body.end());
        const uLong crc = crc32(0, body.data(), uInt(body.size()));
        for (int i = 3; i >= 0; --i) b.push_back(BYTE(crc >> (8 * i)));
    };
    Bytes ihdr;
    for (png_uint_32 v : {width, height})
        for (int i = 3; i >= 0; --i) ihdr.push_back(BYTE(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    chunk("IHDR", ihdr);
    if (textLength) {
        for (int i = 3; i >= 0; --i) b.push_back(BYTE(textLength >> (8 * i)));
        b.insert(b.end(), {'t', 'E', 'X', 't', 'k', 'e', 'y', 0, 'v', 'a', 'l', 'u'});
    }
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return b;
}
