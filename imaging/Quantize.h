// A colour map of up to 256 entries and the nearest-entry look-up. The map is
// set directly or built from the pixels of images by median cut over a grid of
// 64 x 64 x 32 cells (6 bits of red, 6 of green, 5 of blue), some entries
// fixed by the caller. The same grid then caches the inverse map: a look-up
// that meets an empty cell fills its block of 8 x 8 x 4 cells at once.
//
// More than 512 KiB: keep it on the heap. The look-ups are const but fill the
// cache, so one object serves one thread at a time.
#pragma once

#include "Export.h"

#include "Dib.h"

class Img;

// One box of the median cut, bounds inclusive, in cells.
struct VELMORA_EXPORT MCBox {
    int rMin, rMax;
    int gMin, gMax;
    int bMin, bMax;
    int volume;      // squared scaled lengths of the three sides, summed
    int colorCount;  // non-empty cells inside
};

class VELMORA_EXPORT Quantize {
public:
    // MEDIAN_CUT builds the map from the images; any other value keeps it.
    enum Method : int { MEDIAN_CUT = 0, KEEP_CMAP = 1 };

    Quantize();
    Quantize(const Quantize& other);
    Quantize& operator=(const Quantize& other);
    virtual ~Quantize();

    // The map as given; false (nothing changed) for a count outside 1..256.
    bool Init(const RGBQUAD* colors, int count);
    bool Init(const PALETTEENTRY* entries, int count);
    bool Init(HPALETTE palette);
    // The image's palette; false for 16, 24 and 32 bits.
    bool Init(const Img& image);
    // Builds the map from imageCount consecutive images (MEDIAN_CUT) or keeps
    // it; with fixedColors and fixedFlags, the flagged entries keep the given
    // colour and the others are chosen. Free entries that get no colour are
    // black when no fixed colours are given. False, nothing changed, when
    // nColors is outside 1..256.
    bool Init(const Img* images, int imageCount, int nColors, Method method, const RGBQUAD* fixedColors,
              const bool* fixedFlags);
    bool Init(const Img& image, int nColors, Method method, const RGBQUAD* fixedColors, const bool* fixedFlags);

    RGBQUAD GetColor(int index) const { return _palette[index]; }
    const RGBQUAD* GetPalette() const { return _palette; }

    // The entry nearest to a colour (index 0 while no map is set).
    unsigned char GetIndex(DWORD colorref) const
    {
        return Lookup(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF);
    }
    unsigned char GetIndex(PALETTEENTRY entry) const { return Lookup(entry.peRed, entry.peGreen, entry.peBlue); }
    unsigned char GetIndex(RGBQUAD quad) const { return Lookup(quad.rgbRed, quad.rgbGreen, quad.rgbBlue); }
    // Channels outside 0..255 count as their nearest end.
    unsigned char GetIndex(short red, short green, short blue) const
    {
        return Lookup(Clamp(red), Clamp(green), Clamp(blue));
    }
    // A 16-bit pixel (5 bits each of red, green, blue in a little-endian word).
    unsigned char GetIndex16(const unsigned char* pixel) const
    {
        const unsigned w = pixel[0] | unsigned(pixel[1]) << 8;
        return LookupCell(static_cast<int>(w >> 10 & 31) * 2, static_cast<int>(w >> 5 & 31) * 2,
                          static_cast<int>(w & 31));
    }
    // A 24- or 32-bit pixel: blue, green, red from its first byte.
    unsigned char GetIndex24(const unsigned char* pixel) const { return Lookup(pixel[2], pixel[1], pixel[0]); }
    unsigned char GetIndex32(const unsigned char* pixel) const { return GetIndex24(pixel); }

private:
    // Tests reach the build steps.
    friend struct QuantizeProbe;

    static int Clamp(short v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
    unsigned char Lookup(int red, int green, int blue) const { return LookupCell(red >> 2, green >> 2, blue >> 3); }
    unsigned char LookupCell(int redCell, int greenCell, int blueCell) const
    {
        if (_nColors <= 0) return 0;
        const int& cell = _histogram[redCell][greenCell][blueCell];
        if (cell == 0) FillInverseCmapRgb(redCell, greenCell, blueCell);
        return static_cast<unsigned char>(cell - 1);
    }

    bool MedianCut(const Img* images, int imageCount, int nColors, Method method, const RGBQUAD* fixedColors,
                   const bool* fixedFlags);
    void GenerateHistogramRGB(const Img& image, int freeCount, unsigned char* distinct);
    void MCSelectColorsRGB(int freeCount, const bool* fixedFlags);
    void UpdateBoxRgb(MCBox* box);
    int MedianCutRgb(MCBox* boxes, int boxCount, int wanted);
    void ComputeColorRgb(MCBox* box, int entry);
    void FillInverseCmapRgb(int redCell, int greenCell, int blueCell) const;
    int FindNearbyColors(int minRed, int minGreen, int minBlue, int* candidates) const;
    void FindBestColors(int minRed, int minGreen, int minBlue, int candidateCount, int* candidates, int* best) const;
    void ClearGrid();

    int _nColors = 0;
    int _nUsed = 0;
    RGBQUAD _palette[256] = {};
    // Pixel counts while a map is built; afterwards the inverse-map cache:
    // 0 not yet computed, else the entry + 1.
    mutable int _histogram[64][64][32];
    int _nDistinct = 0;
    bool _tooMany = false;
};
