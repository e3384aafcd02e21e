// The GIF87a / GIF89a reader and writer with their LZW coder. Failures are
// Img::Exception: 6 unreadable data or a write that failed, 3 or 4 from
// Img::Create.
#pragma once

#include "Export.h"

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

class VELMORA_EXPORT GIFDecoder {
public:
    // The first image of a GIF87a or GIF89a stream, as an 8-bit image. A
    // stream that ends (its trailer) before any image leaves img as it was.
    // The source's throw flag is left as found; with it clear, data missing
    // after the image descriptor is not an error.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);

protected:
    void Decode(Img& img, ImgDataSrc& src, bool interlaced);
};

class VELMORA_EXPORT GIFEncoder {
public:
    // An 8-bit image (others throw 6 before anything is written) as GIF87a
    // (gifVersion 0, or any value but 1) or GIF89a with its transparent index.
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);

protected:
    void Encode(Img& img, ImgDataSink& sink, bool interlaced);
};
