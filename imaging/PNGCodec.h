// The PNG reader and writer, over libpng (the reader takes the common 8-bit
// files a quicker way, PNGPlainReader, and libpng the rest). Failures are
// Img::Exception: 6 for any libpng error (unreadable data, a stream failure
// while reading or writing, a 16-bit image to write), 3 or 4 from
// Img::Create (depth 2 among them). No C++ exception crosses a libpng call:
// libpng's errors jump back to the adapter, which throws only after the
// library has returned.
#pragma once

#include "Export.h"

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

// What the adapter throws (and turns into Img::Exception 6) after a libpng error.
struct PNGException {};

class VELMORA_EXPORT PNGDecoder {
public:
    // Grey, palette and true colour of 1 to 16 bits per sample, interlaced or
    // not. True colour becomes 24 bits, or 32 when options ask
    // (`pngBitsPerPixel`); alpha at 24 bits is flattened onto `pngBackground`.
    // 16-bit grey becomes 8-bit grey with the grey ramp. Options may be null.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
    // The same read always through libpng (Read takes the common files a
    // quicker way; the tests compare the two). Options are taken as Read
    // leaves them.
    static void ReadWithLibpng(Img& img, ImgDataSrc& src, EncodingOptions* options);

    // The reader's default palette (256 entries): the first and last ten are
    // the system colours, entries 10 .. 245 an even grey ramp.
    static const RGBQUAD* DefaultPalette() { return _palette; }

    static bool _init;  // true once Init has run (when the library is loaded)

private:
    static bool Init();
    static RGBQUAD _palette[256];
};

class VELMORA_EXPORT PNGEncoder {
public:
    // Depths 1, 4 and 8 as palette files (with `pngAlpha` as their tRNS), 24
    // as RGB and 32 as RGB with alpha, 8 bits per sample; 16 throws 6.
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);
};
