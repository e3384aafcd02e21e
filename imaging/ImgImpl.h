// The pixel store of an image: a DIB header with a top-down height, the
// palette (2^bpp entries up to 8 bits, the grey ramp when made) and rows of
// pixels padded to 32 bits, held in a DIB section selected into a memory DC
// or in a heap block. One class per depth.
//
// Pixel x of a row: 1 bit, bit 7 - x % 8 of byte x / 8; 4 bits, byte x / 2,
// even x in the high nibble; 8 bits, byte x; 16 bits, word x (blue bits 0-4,
// green 5-9, red 10-14); 24 bits, bytes 3x .. 3x + 2 blue, green, red; 32
// bits, bytes 4x .. 4x + 3 blue, green, red, alpha.
#pragma once

#include "Export.h"

#include "CBitmap.h"
#include "CDC.h"
#include "CMemoryDC.h"
#include "CPalette.h"
#include "CRect.h"
#include "Dib.h"
#include "ImgTypes.h"

class ColorsOptions;

class VELMORA_EXPORT ImgImpl {
public:
    virtual ~ImgImpl();
    // Conversions from a store of the named depth into this store's depth.
    virtual void CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                           ColorsOptions* options) = 0;
    virtual void CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                           ColorsOptions* options) = 0;
    virtual void CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                           ColorsOptions* options) = 0;
    virtual void CopyBits16(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                            ColorsOptions* options) = 0;
    virtual void CopyBits24(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                            ColorsOptions* options) = 0;
    virtual void CopyBits32(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                            ColorsOptions* options) = 0;
    virtual void LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,
                                 DWORD rop) = 0;
    virtual void Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type type) = 0;

    ImgImpl(const ImgImpl&) = delete;
    ImgImpl& operator=(const ImgImpl&) = delete;

    int GetNbPlanes() const { return _bmi->bmiHeader.biPlanes; }
    int GetBitsPerPixel() const { return _bmi->bmiHeader.biBitCount; }
    int GetWidth() const { return _bmi->bmiHeader.biWidth; }
    int GetHeight() const { return _bmi->bmiHeader.biHeight < 0 ? -_bmi->bmiHeader.biHeight : _bmi->bmiHeader.biHeight; }
    CSize GetSize() const { return CSize(GetWidth(), GetHeight()); }
    int GetNumOfColors() const { return GetBitsPerPixel() <= 8 ? 1 << GetBitsPerPixel() : 0; }
    int GetBytesPerLine() const { return (GetWidth() * GetBitsPerPixel() + 31) / 32 * 4; }
    HBITMAP GetHBitmap() const { return _hBitmap; }

    // The palette: entries 0 .. 2^bpp - 1; nothing there above 8 bits.
    const RGBQUAD* GetPalette() const { return GetColors(); }
    // The palette operations do nothing above 8 bits; entries beyond the
    // store's own are not written.
    void SetGrayPalette();
    void SetPalette(const RGBQUAD* colors, int count, int start);
    void SetPalette(CPalette* palette);
    void SetPaletteEntry(unsigned char index, unsigned char red, unsigned char green, unsigned char blue);
    void SetPaletteEntry(unsigned char index, DWORD colorref);
    // Mirrors the rows top to bottom.
    void FlipHorizontal();

    // Drawing into a device context; each honours the raster operation.
    void Draw(HDC dc, const CRect& r, DWORD rop);
    void Draw(HDC dc, const CRect& r, int xs, int ys, DWORD rop);
    void Draw(HDC dc, int x, int y, DWORD rop);
    void Stretch(HDC dc, const CRect& d, const CRect& s, DWORD rop);
    void DrawTiled(HDC dc, const CRect& rect, CPoint offset);
    // A new screen-compatible (32-bit) bitmap of the image, or null.
    CBitmap* MakeBitmap(CPalette* palette) const;
    // A new palette of the store's entries (null above 8 bits).
    CPalette* CreatePalette() const;

protected:
    ImgImpl(int width, int height, int bpp, bool useDIBSection);
    ImgImpl(const ImgImpl& src, bool useDIBSection);
    ImgImpl(int bpp, const CBitmap& bitmap, CPalette* palette, bool useDIBSection);

    void Create(int width, int height, int bpp, bool useDIBSection);

    RGBQUAD* GetColors() { return reinterpret_cast<RGBQUAD*>(reinterpret_cast<unsigned char*>(_bmi) + 40); }
    const RGBQUAD* GetColors() const
    {
        return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const unsigned char*>(_bmi) + 40);
    }
    unsigned char* GetBits() { return _bits; }
    const unsigned char* GetBits() const { return _bits; }
    BITMAPINFO* GetBitmapInfo() { return _bmi; }
    const BITMAPINFO* GetBitmapInfo() const { return _bmi; }
    CDC* GetDC() { return &_dc; }

    // A palette as 32-bit pixels (red << 16 | green << 8 | blue) and as 16-bit ones.
    void RGBQUAD2RGB(DWORD* out, const RGBQUAD* in, int count);
    void RGBQUAD2RGB16(unsigned short* out, const RGBQUAD* in, int count);
    // The options' index for entry `index` of src's palette, kept in cache[index]
    // (one entry per source palette entry, 0xFFFF until looked up).
    unsigned char GetCIndex(unsigned char index, ImgImpl& src, ColorsOptions& options, unsigned short* cache);
    // Another store's pixels, for the conversions between depths.
    static unsigned char* BitsOf(ImgImpl* store) { return store->_bits; }

private:
    friend class Img;
    friend class ImgIterator;

    // Frees what Create made (the destructor's work), leaving no store.
    void Release();

    BITMAPINFO* _bmi = nullptr;
    unsigned char* _bits = nullptr;
    HBITMAP _hBitmap = nullptr;
    CMemoryDC _dc;
};

// The depth classes. Scale and LogicalCopyBits work between stores of the
// same depth; a source of another depth changes nothing.
#define RASTERLY_STORE_MEMBERS(Class)                                                                                  \
public:                                                                                                                \
    Class(int width, int height, bool useDIBSection);                                                                  \
    Class(const Class& src, bool useDIBSection);                                                                       \
    Class(const CBitmap& bitmap, CPalette* palette, bool useDIBSection);                                               \
    ~Class() override;                                                                                                 \
    void CopyBits1(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                     \
                   ColorsOptions* options) override;                                                                   \
    void CopyBits4(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                     \
                   ColorsOptions* options) override;                                                                   \
    void CopyBits8(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                     \
                   ColorsOptions* options) override;                                                                   \
    void CopyBits16(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                    \
                    ColorsOptions* options) override;                                                                  \
    void CopyBits24(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                    \
                    ColorsOptions* options) override;                                                                  \
    void CopyBits32(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent,                    \
                    ColorsOptions* options) override;                                                                  \
    void LogicalCopyBits(const CPoint& dstOrigin, ImgImpl* src, const CRect& srcRect, DWORD transparent, DWORD rop)    \
        override;                                                                                                      \
    void Scale(const CRect& dst, ImgImpl* src, const CRect& srcRect, Scale::Type type) override;

class VELMORA_EXPORT ImgImpl1 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl1)
    // The bit of pixel x in its byte (x % 8), and its complement.
    static const unsigned char _mask[8];
    static const unsigned char _maskI[8];
};

class VELMORA_EXPORT ImgImpl4 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl4)
};

class VELMORA_EXPORT ImgImpl8 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl8)
};

class VELMORA_EXPORT ImgImpl16 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl16)
};

class VELMORA_EXPORT ImgImpl24 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl24)
    virtual void Scale_BM(const CRect& dst, ImgImpl* src, const CRect& srcRect);
};

class VELMORA_EXPORT ImgImpl32 : public ImgImpl {
    RASTERLY_STORE_MEMBERS(ImgImpl32)
    virtual void Scale_BM(const CRect& dst, ImgImpl* src, const CRect& srcRect);
};

#undef RASTERLY_STORE_MEMBERS
