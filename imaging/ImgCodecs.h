// The readers and writers of Rasterly. A reader fills an Img from a source
// and, given an EncodingOptions record (it may be null), reports how the data
// was stored; a writer writes an Img to a sink as the record asks. Every
// failure is an Img::Exception: 6 unreadable data (stream failures while
// reading included), 7 a write that failed (6 for the GIF writer), 8 a named
// file that would not open, 3 or 4 from Img::Create. The codec objects hold
// nothing.
#pragma once

#include "CString.h"
#include "EncodingOptions.h"
#include "Img.h"
#include "ImgData.h"

class BmpDecoder {
public:
    // A BMP file, or a bare DIB when the record's bmpFlags bit 1 is set.
    // Leaves the source's throw flag set.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);

protected:
    // Decompress the pixel data into the image just made (rows in file order).
    void DecodeRLE8(Img& img, ImgDataSrc& src);
    void DecodeRLE4(Img& img, ImgDataSrc& src);
};

class BmpEncoder {
public:
    // bmpCompression 0 plain, 1 run-length (kept at 4 and 8 bits only), 2 the
    // 12-byte header (not at 16 or 32 bits, nor top-down); what is dropped
    // becomes 0. bmpFlags bit 0 writes the rows top-down.
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);

protected:
    void EncodeRLE8(Img& img, ImgDataSink& sink, EncodingOptions& options);
    void EncodeRLE4(Img& img, ImgDataSink& sink, EncodingOptions& options);
};

class GIFDecoder {
public:
    // The first image of a GIF87a or GIF89a stream, as an 8-bit image. A
    // stream that ends (its trailer) before any image leaves img as it was.
    // The source's throw flag is left as found; with it clear, data missing
    // after the image descriptor is not an error.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);

protected:
    void Decode(Img& img, ImgDataSrc& src, bool interlaced);
};

class GIFEncoder {
public:
    // An 8-bit image (others throw 6 before anything is written) as GIF87a
    // (gifVersion 0, or any value but 1) or GIF89a with its transparent index.
    void Write(Img& img, ImgDataSink& sink, EncodingOptions& options);

protected:
    void Encode(Img& img, ImgDataSink& sink, bool interlaced);
};

struct PCXHeader {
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

class PCXDecoder {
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

class PCXEncoder {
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

// The PNG and JPEG readers; until their adapters exist they accept nothing (6).
class PNGDecoder {
public:
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
};

class JPegDecoder {
public:
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
};

class AnyDecoder {
public:
    enum A_DECODER { ANY = 0, PNG = 1, BMP = 2, JPEG = 3, PCX = 4, GIF = 5 };

    // The extensions in the order they are tried, ending with null, and their readers.
    static const char* const _extensions[8];
    static const A_DECODER _decoder[8];

    // name + each extension in table order: the first that is a file; "" when none.
    static CString LookForFile(const char* name);
    // The reader of the name's extension (case ignored); 0 for none or a name of 3 characters or fewer.
    static A_DECODER ChooseBestDecoder(const char* name);

    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options);
    // Reader 0 tries PNG, BMP, JPEG, PCX, GIF in turn from the source's
    // position, another only that one; when none reads, the source goes back
    // to its position and 6 is thrown. Exceptions other than Img::Exception
    // pass through.
    void Read(Img& img, ImgDataSrc& src, EncodingOptions* options, A_DECODER reader);
    CString Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options);
    // Opens name (or, with lookForFile, what LookForFile finds; 8 when nothing)
    // and reads it by its extension, or trying all when tryAll is not 0; the path read.
    CString Read(Img& img, const char* name, bool lookForFile, EncodingOptions* options, int tryAll);
};
