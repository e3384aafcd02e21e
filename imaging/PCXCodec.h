// The PCX reader and writer (1, 4, 8 and 24 bits per pixel). Failures are
// Img::Exception: 6 unreadable data or a depth the writer does not take, 7 a
// write that failed, 3 or 4 from Img::Create.
#pragma once

#include "Export.h"

#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

struct VELMORA_EXPORT PCXHeader {
    BYTE manufacturer;
    BYTE version;
    BYTE encoding;
    BYTE bitsPerPixel;
    short xMin, yMin, xMax, yMax;
    short hRes, vRes;
    BYTE colorMap[48];
    BYTE reserved;
    BYTE planes;
    short bytesPerLine;
    short paletteInfo;
    BYTE filler[58];
};

class VELMORA_EXPORT PCXDecoder {
public:
    // 1, 4 (four planes of 1 bit), 8 and 24 (three planes of 8 bits) bits per pixel.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);

protected:
    // Up to count bytes at position (from the start) into buffer; the number read.
    unsigned int ReadBuffer(ImgDataSrc& src, unsigned char* buffer, int count, unsigned int position);
    // Decodes count bytes of a scan line from data (dataSize bytes, read at
    // position); advances position by the bytes consumed. Missing data gives 0.
    void ReadLine(ImgDataSrc& src, unsigned char* line, unsigned char* data, unsigned int dataSize, int count,
                  unsigned int& position, unsigned char& runLeft, unsigned char& runValue);
    void Load_1(Img& img, ImgDataSrc& src, const PCXHeader& header);
    void Load_4(Img& img, ImgDataSrc& src, const PCXHeader& header);
    void Load_8(Img& img, ImgDataSrc& src, const PCXHeader& header);
    void Load_24(Img& img, ImgDataSrc& src, const PCXHeader& header);

private:
    // The scan lines (bytes per line x planes each) decoded in turn to each row by store.
    template <class Store>
    void LoadLines(Img& img, ImgDataSrc& src, const PCXHeader& header, Store store);
};

class VELMORA_EXPORT PCXEncoder {
public:
    // Depths 1, 4, 8 and 24 as a version-5 PCX (16 and 32 throw 6).
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);

protected:
    // Run-length codes count bytes of line and writes them with one write (buffer holds bufferSize bytes).
    void WriteLine(ImgDataSink& sink, unsigned char* line, unsigned char* buffer, int count, int bufferSize);
    void Save_1(ImgDataSink& sink, Img& img, PCXHeader& header);
    void Save_4(ImgDataSink& sink, Img& img, PCXHeader& header);
    void Save_8(ImgDataSink& sink, Img& img, PCXHeader& header);
    void Save_24(ImgDataSink& sink, Img& img, PCXHeader& header);
};
