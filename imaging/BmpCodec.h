// The BMP reader and writer (BMP files, bare DIBs, RLE8, RLE4, the 12-byte
// header). Failures are Img::Exception: 6 unreadable data, 7 a write that
// failed, 3 or 4 from Img::Create.
#pragma once

#include "Export.h"

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

class VELMORA_EXPORT BmpDecoder {
public:
    // A BMP file, or a bare DIB when the record's bmpFlags bit 1 is set.
    // Leaves the source's throw flag set.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);

protected:
    // Decompress the pixel data into the image just made (rows in file order).
    void DecodeRLE8(Img& img, ImgDataSrc& src);
    void DecodeRLE4(Img& img, ImgDataSrc& src);
};

class VELMORA_EXPORT BmpEncoder {
public:
    // bmpCompression 0 plain, 1 run-length (kept at 4 and 8 bits only), 2 the
    // 12-byte header (not at 16 or 32 bits, nor top-down); what is dropped
    // becomes 0. bmpFlags bit 0 writes the rows top-down.
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);

protected:
    void EncodeRLE8(Img& img, ImgDataSink& sink, EncodingOptions& options);
    void EncodeRLE4(Img& img, ImgDataSink& sink, EncodingOptions& options);
};
