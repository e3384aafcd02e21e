// Shared by the stream and codec tests: byte builders, a growing sink, reads
// and writes that answer with the Img::Exception code, and the image tools
// used as oracles (ImageMagick, giflib's tools), which fail the test when
// they are missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgCodecs.h"
#include "ImgData.h"
#include "ImgIterator.h"

using Bytes = std::vector<unsigned char>;

inline void Add8(Bytes& b, unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
inline void Add16(Bytes& b, unsigned v)
{
    Add8(b, v);
    Add8(b, v >> 8);
}
inline void Add32(Bytes& b, std::uint32_t v)
{
    Add16(b, v & 0xFFFF);
    Add16(b, v >> 16);
}
inline void AddAll(Bytes& b, std::initializer_list<unsigned> values)
{
    for (unsigned v : values) Add8(b, v);
}

// The parts one after another.
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes as "0A FF ...", for failure messages.
inline std::string Hex(const Bytes& b)
{
    std::string s;
    char t[4];
    for (unsigned char c : b) {
        std::snprintf(t, sizeof t, "%02X ", c);
        s += t;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// A sink of the caller's kind: a growing vector.
class VectorSink : public ImgDataSink {
public:
    Bytes bytes;
    void Flush() override {}
    void Write(const void* buffer, unsigned int count) override
    {
        if (position + count > bytes.size()) bytes.resize(position + count);
        if (count) std::memcpy(bytes.data() + position, buffer, count);
        position += count;
    }
    unsigned int GetPosition() override { return position; }
    unsigned int Seek(unsigned int offset, unsigned int origin) override
    {
        position = origin == 0 ? offset : origin == 1 ? position + offset : unsigned(bytes.size()) + offset;
        return position;
    }
    unsigned int position = 0;
};

// A growing vector that fails (disk full) once a write would pass a number of bytes.
class FailingSink : public VectorSink {
public:
    explicit FailingSink(size_t limit) : _limit(limit) {}
    void Write(const void* buffer, unsigned int count) override
    {
        if (bytes.size() + count > _limit) throw CFileException(CFileException::diskFull);
        VectorSink::Write(buffer, count);
    }

private:
    size_t _limit;
};

// The Img::Exception code of body, -1 when it throws nothing.
inline int CodeOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Img::Exception& e) {
        return e.code;
    }
    return -1;
}

template <class Decoder>
int ReadBytes(Img& img, Bytes bytes, EncodingOptions* options = nullptr)
{
    ImgMemoryDataSrc src(bytes.data(), static_cast<unsigned int>(bytes.size()));
    return CodeOf([&] { Decoder().Read(img, src, options); });
}

template <class Encoder>
Bytes WriteBytes(Img& img, EncodingOptions& options)
{
    VectorSink sink;
    Encoder().Write(img, sink, options);
    return sink.bytes;
}

// The store's pixel bytes of row y (the row's meaningful bytes only).
inline Bytes RowBytes(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    const int n = (img.GetWidth() * img.GetBitsPerPixel() + 7) / 8;
    return Bytes(it.GetRow(), it.GetRow() + n);
}

// All meaningful pixel bytes, rows from the top (unused bits of a last byte masked).
inline Bytes PixelBytes(Img& img)
{
    Bytes out;
    const int bits = img.GetWidth() * img.GetBitsPerPixel();
    for (int y = 0; y < img.GetHeight(); ++y) {
        Bytes row = RowBytes(img, y);
        if (bits % 8) row.back() &= static_cast<unsigned char>(0xFF00 >> (bits % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// An image of the depth with varied pixels and, up to 8 bits, a coloured palette.
inline void FillImage(Img& img, int width, int height, int bpp, unsigned seed = 7)
{
    img.Create(width, height, bpp);
    for (int i = 0; i < img.GetNumOfColors(); ++i)
        img.SetPaletteEntry(static_cast<unsigned char>(i), static_cast<unsigned char>(i * 3), static_cast<unsigned char>(255 - i),
                            static_cast<unsigned char>(i * 7));
    for (int y = 0; y < height; ++y) {
        ImgIterator it(img);
        it.SetY(y);
        for (int b = 0; b < img.GetBytesPerLine(); ++b) {
            seed = seed * 1103515245u + 12345u;
            // Runs of equal bytes now and then, so run-length coders have work.
            it.GetRow()[b] = static_cast<unsigned char>(((seed >> 16) & 3) == 0 ? 0x11 : seed >> 24);
        }
    }
    if (bpp == 16)  // the store's 5-5-5 leaves bit 15 clear
        for (int y = 0; y < height; ++y) {
            ImgIterator it(img);
            it.SetY(y);
            for (int x = 0; x < width; ++x) it.GetRow()[2 * x + 1] &= 0x7F;
        }
}

// The path of a tool; fails the running test when it is not installed.
inline std::string Tool(const char* name)
{
    const std::string path = std::string("/usr/bin/") + name;
    if (std::system(("test -x " + path).c_str()) != 0) {
        ADD_FAILURE() << name << " is missing (scripts/install-deps installs it)";
        return std::string();
    }
    return path;
}

// Runs a shell command; its standard output, and its exit status in *status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = rc;
    return out;
}
