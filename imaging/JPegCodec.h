// The JPEG reader and writer, over libjpeg-turbo. Failures are
// Img::Exception: 6 for a library error while reading (an empty source
// among them) or a depth the writer does not take, 7 for a library error
// while writing (a failing sink among them), 3 or 4 from Img::Create. No C++
// exception crosses a libjpeg call: the library's fatal errors jump back to
// the adapter, which throws only after the library has returned. Warnings
// (a file that ends early) do not stop a read.
#pragma once

#include "Export.h"

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

// A fatal libjpeg error: the library's own message text.
class VELMORA_EXPORT JPegError {
public:
    explicit JPegError(const char* message);
    const char* Message() const { return _message; }

private:
    char _message[200];
};

class VELMORA_EXPORT JPegDecoder {
public:
    // Any JPEG the library reads as RGB, at 24 bits or at 32 (alpha 255) as
    // `jpegBitsPerPixel` asks (24 without options).
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
};

class VELMORA_EXPORT JPegEncoder {
public:
    // A baseline JPEG of a 24 or 32-bit image at quality 100 minus
    // `jpegCompression` (above 100 it becomes 10).
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);
};
