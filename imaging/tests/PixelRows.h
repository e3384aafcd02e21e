// Small images for the tests of the pixel operations between stores: made
// from pixel values or raw row bytes, read back the same ways.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Img.h"
#include "ImgIterator.h"

// An image whose rows hold the given pixel values (as ImgIteratorN::SetPixel
// takes them: indices, or red | green << 8 | blue << 16 [| alpha << 24]).
inline std::unique_ptr<Img> FromPixels(int bpp, const std::vector<std::vector<DWORD>>& rows)
{
    auto img = std::make_unique<Img>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), bpp, false);
    std::unique_ptr<ImgIteratorN> it(img->CreateIterator());
    for (const auto& row : rows)
        for (DWORD v : row) {
            it->SetPixel(v);
            it->NextStep();
        }
    return img;
}

// The pixel values of an image, row after row.
inline std::vector<DWORD> PixelsOf(Img& img)
{
    std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
    std::vector<DWORD> out;
    do {
        out.push_back(it->GetPixel());
    } while (it->NextStep());
    return out;
}

// Every byte of every row set to b.
inline void FillBytes(Img& img, unsigned char b)
{
    ImgIterator it(img);
    do {
        std::memset(it.GetRow(), b, static_cast<size_t>(img.GetBytesPerLine()));
    } while (it.NextRow());
}

// Row y's bytes (the whole padded row).
inline unsigned char* RowOf(Img& img, int y)
{
    ImgIterator it(img);
    it.SetY(y);
    return it.GetRow();
}

inline std::vector<unsigned char> BytesOf(Img& img)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < img.GetHeight(); ++y)
        out.insert(out.end(), RowOf(img, y), RowOf(img, y) + img.GetBytesPerLine());
    return out;
}

// A pseudo-random byte pattern in every row.
inline void Noise(Img& img, unsigned seed)
{
    for (int y = 0; y < img.GetHeight(); ++y) {
        unsigned char* row = RowOf(img, y);
        for (int i = 0; i < img.GetBytesPerLine(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            row[i] = static_cast<unsigned char>(seed >> 24);
        }
    }
}

template <class T>
std::string Join(const std::vector<T>& v)
{
    std::string s;
    for (const T& x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}
