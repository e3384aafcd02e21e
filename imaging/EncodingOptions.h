// How an image is or is to be stored: readers report it (given a record,
// possibly null), writers follow it. Each codec touches only `format` and its
// own group of fields.
#pragma once

#include "Export.h"

#include <vector>

#include "Types.h"

struct VELMORA_EXPORT EncodingOptions {
    int format = 0;  // 0 BMP, 1 PNG, 2 JPEG, 3 GIF, 4 PCX

    int bmpCompression = 0;  // 0 none, 1 run-length (RLE8 / RLE4), 2 the 12-byte header
    BYTE bmpFlags = 0;       // bit 0 rows top-down; bit 1 no file header (a bare DIB)

    BYTE jpegCompression = 0;    // 0 .. 100; the writer's quality is 100 minus this
    BYTE jpegBitsPerPixel = 24;  // 24 or 32

    COLORREF pngBackground = 0x00FFFFFF;  // what alpha is flattened onto at 24 bits
    BYTE pngBitsPerPixel = 24;            // 24 or 32
    std::vector<BYTE> pngAlpha;           // palette alpha values
    std::vector<COLORREF> pngTransparent; // transparent colours of grey or true-colour files

    int gifVersion = 0;        // 0 GIF87a, 1 GIF89a
    short gifTransparent = -1; // transparent index, -1 none
};
