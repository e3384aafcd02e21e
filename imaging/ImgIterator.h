// Cursors over the pixels of a store. ImgIterator walks rows and bytes;
// ImgIteratorN reads and writes one pixel as a number, implemented per depth.
// A cursor copies its store's geometry when made and is valid while the image
// keeps that store. Moves change the position first and report validity
// after: pixel and row access do not check the position (callers test ItOK).
//
// Pixel values: 1, 4 and 8 bits the palette index; 16 bits red, green, blue
// in bytes 0, 1, 2, each channel's 5 bits at the top of its byte; 24 bits
// red | green << 8 | blue << 16; 32 bits the same with alpha in bits 24-31.
#pragma once

#include "Export.h"

#include <cstddef>
#include <cstring>

#include "Img.h"
#include "ImgImpl.h"

// Keeps a pointer to the current row beside the column, and every pixel cursor reads at _row and
// _x, so each move that changes _y must also move _row.
class VELMORA_EXPORT ImgIterator {
public:
    // An Img with no store gives a cursor of size zero, on which ItOK is false at every position.
    explicit ImgIterator(Img& img) : ImgIterator(img._impl) {}
    explicit ImgIterator(ImgImpl& impl) : ImgIterator(&impl) {}
    ImgIterator(const ImgIterator&) = default;
    ImgIterator& operator=(const ImgIterator&) = default;

    // Back to column 0, byte 0 and row 0; SetY recomputes _row from the store's bits.
    void Reset()
    {
        _x = 0;
        _byte = 0;
        SetY(0);
    }
    // To the start of the last row.
    void Upset()
    {
        _x = 0;
        _byte = 0;
        // On a store of height 0 this is row -1, so ItOK is false.
        SetY(_height - 1);
    }
    // Checks only the pixel position; the byte offset is checked by AdvBytes alone.
    bool ItOK() const { return _x >= 0 && _x < _width && _y >= 0 && _y < _height; }
    bool SetX(int x)
    {
        _x = x;
        return ItOK();
    }
    // _row is the store's bits plus y lines, computed even for a y out of range; for example, y 3
    // with 100 bytes a line puts _row 300 bytes in.
    bool SetY(int y)
    {
        _y = y;
        _row = _impl ? _impl->GetBits() + static_cast<std::ptrdiff_t>(y) * _bytesPerLine : nullptr;
        return ItOK();
    }
    // x is set before SetY so that its ItOK sees both new coordinates.
    bool SetPos(int x, int y)
    {
        _x = x;
        return SetY(y);
    }
    // Row 0 is at GetBits, so rows lie upward in memory as y grows; _x and _byte stay as they
    // were.
    bool NextRow()
    {
        ++_y;
        _row += _bytesPerLine;
        return ItOK();
    }
    bool PrevRow()
    {
        --_y;
        _row -= _bytesPerLine;
        return ItOK();
    }
    // x by step x; past the right edge to column 0 of the row step y below.
    bool NextStep()
    {
        _x += _stepX;
        if (_x >= _width) {
            _y += _stepY;
            _row += static_cast<std::ptrdiff_t>(_stepY) * _bytesPerLine;
            _x = 0;
        }
        return ItOK();
    }
    // x by step x; past the right edge to column 0 of the row step y above.
    bool PrevStep()
    {
        _x += _stepX;
        if (_x >= _width) {
            _y -= _stepY;
            _row -= static_cast<std::ptrdiff_t>(_stepY) * _bytesPerLine;
            _x = 0;
        }
        return ItOK();
    }
    // NextStep and PrevStep use these as given; step y 2 visits every other row.
    void SetSteps(int stepX, int stepY)
    {
        _stepX = stepX;
        _stepY = stepY;
    }
    void GetSteps(int& stepX, int& stepY) const
    {
        stepX = _stepX;
        stepY = _stepY;
    }
    unsigned char* GetRow() { return _row; }
    // Copies from the start of the row whatever _x and _byte are; count is not checked against
    // GetBytesPerLine.
    void GetRow(unsigned char* buffer, int count) { std::memcpy(buffer, _row, static_cast<size_t>(count)); }
    void SetRow(const unsigned char* buffer, int count) { std::memcpy(_row, buffer, static_cast<size_t>(count)); }
    // _byte is an offset in bytes, independent of _x, and row moves keep it.
    unsigned char* GetByte() { return _row + _byte; }
    bool NextByte() { return AdvBytes(1); }
    bool PrevByte() { return AdvBytes(-1); }
    // Valid only when the pixel position is valid and the offset lies within the line: with 12
    // bytes a line, offsets 0 to 11.
    bool AdvBytes(int n)
    {
        _byte += n;
        return ItOK() && _byte >= 0 && _byte < _bytesPerLine;
    }
    int GetBytesPerLine() const { return _bytesPerLine; }
    CSize GetSize() const { return CSize(_width, _height); }

protected:
    // The palette of the store, for the palettised cursors.
    const RGBQUAD* Colors() const { return _impl->GetColors(); }
    // The palette entry's fourth byte is dropped, so the result matches the 24-bit layout.
    static DWORD ColorOf(const RGBQUAD& q) { return DWORD(q.rgbRed) | DWORD(q.rgbGreen) << 8 | DWORD(q.rgbBlue) << 16; }

    int _x = 0;
    int _y = 0;
    // Steps of 1 make NextStep visit every pixel, row by row.
    int _stepX = 1;
    int _stepY = 1;
    ImgImpl* _impl = nullptr;
    unsigned char* _row = nullptr;
    // The geometry is copied from the store at construction and never read again, so a store
    // resized later is not seen.
    int _bytesPerLine = 0;
    int _width = 0;
    int _height = 0;
    int _byte = 0;

private:
    // The only constructor that reads the store; a null store leaves width, height and line length
    // 0 and _row null.
    explicit ImgIterator(ImgImpl* impl)
        : _impl(impl),
          _bytesPerLine(impl ? impl->GetBytesPerLine() : 0),
          _width(impl ? impl->GetWidth() : 0),
          _height(impl ? impl->GetHeight() : 0)
    {
        Reset();
    }
};

class VELMORA_EXPORT ImgIteratorN : public ImgIterator {
public:
    explicit ImgIteratorN(Img& img) : ImgIterator(img) {}
    explicit ImgIteratorN(ImgImpl& impl) : ImgIterator(impl) {}
    ImgIteratorN(const ImgIteratorN&) = default;
    ImgIteratorN& operator=(const ImgIteratorN&) = default;

    virtual void SetPixel(DWORD value) = 0;
    virtual DWORD GetPixel() const = 0;
    // The pixel's colour as a COLORREF (red | green << 8 | blue << 16).
    virtual DWORD GetPixelColor() const = 0;
    // Cursors from Img::CreateIterator are deleted through this class.
    virtual ~ImgIteratorN() = default;
};

// Eight pixels a byte, the leftmost in the high bit.
class VELMORA_EXPORT ImgIterator1 : public ImgIteratorN {
public:
    explicit ImgIterator1(Img& img) : ImgIteratorN(img) {}
    explicit ImgIterator1(ImgImpl& impl) : ImgIteratorN(impl) {}
    ImgIterator1(const ImgIterator1&) = default;
    ImgIterator1& operator=(const ImgIterator1&) = default;

    void SetPixel(DWORD value) override
    {
        // Any nonzero value sets the bit; x 10 is byte 1 with mask 0x20.
        if (value)
            _row[_x >> 3] |= _mask[_x & 7];
        else
            _row[_x >> 3] &= _maskI[_x & 7];
    }
    DWORD GetPixel() const override { return (_row[_x >> 3] & _mask[_x & 7]) ? 1 : 0; }
    // The palette index is 0 or 1.
    DWORD GetPixelColor() const override { return ColorOf(Colors()[GetPixel()]); }

private:
    static const unsigned char _mask[8];
    static const unsigned char _maskI[8];
};

class VELMORA_EXPORT ImgIterator4 : public ImgIteratorN {
public:
    explicit ImgIterator4(Img& img) : ImgIteratorN(img) {}
    explicit ImgIterator4(ImgImpl& impl) : ImgIteratorN(impl) {}
    ImgIterator4(const ImgIterator4&) = default;
    ImgIterator4& operator=(const ImgIterator4&) = default;

    void SetPixel(DWORD value) override
    {
        unsigned char& b = _row[_x >> 1];
        // Even x is the high nibble and odd x the low; x 5 is the low nibble of byte 2, and only
        // the value's low 4 bits are kept, so 0x1A stores 0xA.
        if (_x & 1)
            b = static_cast<unsigned char>((b & 0xF0) | (value & 0x0F));
        else
            b = static_cast<unsigned char>((b & 0x0F) | (value & 0x0F) << 4);
    }
    DWORD GetPixel() const override { return (_x & 1) ? _row[_x >> 1] & 0x0F : _row[_x >> 1] >> 4; }
    DWORD GetPixelColor() const override { return ColorOf(Colors()[GetPixel()]); }
};

class VELMORA_EXPORT ImgIterator8 : public ImgIteratorN {
public:
    explicit ImgIterator8(Img& img) : ImgIteratorN(img) {}
    explicit ImgIterator8(ImgImpl& impl) : ImgIteratorN(impl) {}
    ImgIterator8(const ImgIterator8&) = default;
    ImgIterator8& operator=(const ImgIterator8&) = default;

    // Only the value's low byte is stored.
    void SetPixel(DWORD value) override { _row[_x] = static_cast<unsigned char>(value); }
    DWORD GetPixel() const override { return _row[_x]; }
    DWORD GetPixelColor() const override { return ColorOf(Colors()[GetPixel()]); }
};

class VELMORA_EXPORT ImgIterator16 : public ImgIteratorN {
public:
    explicit ImgIterator16(Img& img) : ImgIteratorN(img) {}
    ImgIterator16(const ImgIterator16&) = default;
    ImgIterator16& operator=(const ImgIterator16&) = default;

    void SetPixel(DWORD value) override
    {
        // Byte 0 of value goes to bits 10-14, byte 1 to bits 5-9 and byte 2 to bits 0-4, each cut
        // to its top 5 bits, and the word is stored low byte first: 0x00FF8040 gives 8 << 10 | 16
        // << 5 | 31 = 0x221F, stored as 0x1F, 0x22.
        const unsigned w = ((value & 0xFF) >> 3) << 10 | ((value >> 8 & 0xFF) >> 3) << 5 | (value >> 16 & 0xFF) >> 3;
        _row[2 * _x] = static_cast<unsigned char>(w);
        _row[2 * _x + 1] = static_cast<unsigned char>(w >> 8);
    }
    DWORD GetPixel() const override
    {
        const unsigned w = _row[2 * _x] | unsigned(_row[2 * _x + 1]) << 8;
        // Reverses SetPixel with the low 3 bits of each channel zero and bit 15 ignored: 0x221F
        // reads back as 0x00F88040.
        return DWORD(w >> 10 & 31) << 3 | DWORD(w >> 5 & 31) << 11 | DWORD(w & 31) << 19;
    }
    // GetPixel already has the colour layout, so no palette is used.
    DWORD GetPixelColor() const override { return GetPixel(); }
};

class VELMORA_EXPORT ImgIterator24 : public ImgIteratorN {
public:
    explicit ImgIterator24(Img& img) : ImgIteratorN(img) {}
    explicit ImgIterator24(ImgImpl& impl) : ImgIteratorN(impl) {}
    ImgIterator24(const ImgIterator24&) = default;
    ImgIterator24& operator=(const ImgIterator24&) = default;

    void SetPixel(DWORD value) override
    {
        // Memory holds blue, green, red: 0x00336699 stores 0x33, 0x66, 0x99.
        unsigned char* p = _row + 3 * _x;
        p[0] = static_cast<unsigned char>(value >> 16);
        p[1] = static_cast<unsigned char>(value >> 8);
        p[2] = static_cast<unsigned char>(value);
    }
    DWORD GetPixel() const override
    {
        const unsigned char* p = _row + 3 * _x;
        return DWORD(p[2]) | DWORD(p[1]) << 8 | DWORD(p[0]) << 16;
    }
    DWORD GetPixelColor() const override { return GetPixel(); }
};

class VELMORA_EXPORT ImgIterator32 : public ImgIteratorN {
public:
    explicit ImgIterator32(Img& img) : ImgIteratorN(img) {}
    explicit ImgIterator32(ImgImpl& impl) : ImgIteratorN(impl) {}
    ImgIterator32(const ImgIterator32&) = default;
    ImgIterator32& operator=(const ImgIterator32&) = default;

    void SetPixel(DWORD value) override
    {
        // Same order as 24 bits, with the value's top byte in the fourth byte.
        unsigned char* p = _row + 4 * _x;
        p[0] = static_cast<unsigned char>(value >> 16);
        p[1] = static_cast<unsigned char>(value >> 8);
        p[2] = static_cast<unsigned char>(value);
        p[3] = static_cast<unsigned char>(value >> 24);
    }
    DWORD GetPixel() const override
    {
        const unsigned char* p = _row + 4 * _x;
        return DWORD(p[2]) | DWORD(p[1]) << 8 | DWORD(p[0]) << 16 | DWORD(p[3]) << 24;
    }
    // Masks out the top byte so that only the colour is returned.
    DWORD GetPixelColor() const override { return GetPixel() & 0x00FFFFFF; }
};
