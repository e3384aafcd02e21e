// How a conversion into 1, 4 or 8 bits maps colours: the nearest entry of a
// colour map, or Floyd-Steinberg error diffusion against it. The map is a
// Quantize (more than 512 KiB: keep the options on the heap).
#pragma once

#include "Export.h"

#include "Quantize.h"

class VELMORA_EXPORT ColorsOptions {
public:
    // Any other value makes the conversions write nothing.
    enum Method : int { CLOSEST = 0, FLOYD_STEINBERG = 1 };

    explicit ColorsOptions(Method method = CLOSEST) : _method(method) {}
    ColorsOptions(const ColorsOptions&) = default;
    ColorsOptions& operator=(const ColorsOptions&) = default;
    ~ColorsOptions() = default;

    Method GetMethod() const { return _method; }

    bool SetCMap(const Img& image) { return _quantize.Init(image); }
    bool SetCMap(const RGBQUAD* colors, int count) { return _quantize.Init(colors, count); }
    bool SetCMap(const PALETTEENTRY* entries, int count) { return _quantize.Init(entries, count); }
    bool SetCMap(HPALETTE palette) { return _quantize.Init(palette); }
    bool SetCMap(const Img& image, int nColors, Quantize::Method method, const RGBQUAD* fixedColors,
                 const bool* fixedFlags)
    {
        return _quantize.Init(image, nColors, method, fixedColors, fixedFlags);
    }
    bool SetCMap(const Img* images, int imageCount, int nColors, Quantize::Method method, const RGBQUAD* fixedColors,
                 const bool* fixedFlags)
    {
        return _quantize.Init(images, imageCount, nColors, method, fixedColors, fixedFlags);
    }

    unsigned char GetIndex(DWORD colorref) const { return _quantize.GetIndex(colorref); }
    unsigned char GetIndex(PALETTEENTRY entry) const { return _quantize.GetIndex(entry); }
    unsigned char GetIndex(RGBQUAD quad) const { return _quantize.GetIndex(quad); }
    unsigned char GetIndex(short red, short green, short blue) const { return _quantize.GetIndex(red, green, blue); }
    unsigned char GetIndex16(const unsigned char* pixel) const { return _quantize.GetIndex16(pixel); }
    unsigned char GetIndex24(const unsigned char* pixel) const { return _quantize.GetIndex24(pixel); }
    unsigned char GetIndex32(const unsigned char* pixel) const { return _quantize.GetIndex32(pixel); }

    RGBQUAD GetColor(int index) const { return _quantize.GetColor(index); }
    const RGBQUAD* GetPalette() const { return _quantize.GetPalette(); }

private:
    Method _method;
    Quantize _quantize;
};
