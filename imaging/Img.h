// An image of Rasterly: a handle owning one pixel store (ImgImpl.h) of 1, 4,
// 8, 16, 24 or 32 bits per pixel, with the transparent colour and the choice
// of keeping the pixels in a DIB section or on the heap. Failures are thrown
// as Img::Exception. An empty image (after Clear or a failed Create) answers
// 0 or null; drawing it or copying from it does nothing.
#pragma once

#include "Export.h"

#include "CBitmap.h"
#include "CDC.h"
#include "CPalette.h"
#include "CRect.h"
#include "Dib.h"
#include "ImgTypes.h"

class ImgImpl;
class ImgIterator;
class ImgIteratorN;
class ColorsOptions;

class VELMORA_EXPORT Img {
public:
    // The library's exception (ImgTypes.h).
    using Exception = ImgException;

    // No transparent colour.
    static constexpr DWORD COPAQUE = kImgOpaque;

    // A 1 x 1 image of 8 bits with the grey palette.
    explicit Img(bool useDIBSection = false);
    Img(int width, int height, int bpp, bool useDIBSection);
    Img(const Img& src);
    Img(const CBitmap& bitmap, CPalette* palette);

    virtual void LogicalCopyBits(const Img& src, DWORD rop);
    virtual void LogicalCopyBits(const CRect& dst, const Img& src, const CPoint& srcOrigin, DWORD rop);
    virtual void LogicalCopyBits(const CPoint& dstOrigin, const Img& src, const CRect& srcRect, DWORD rop);
    virtual ~Img();

    // A copy of src's store under this image's DIB-section choice; src empty
    // empties this image.
    Img& operator=(const Img& src);
    void Clear();
    bool IsOK() const { return _impl != nullptr; }
    void Create(int width, int height, int bpp);
    // The store read from a device bitmap (of 1, 4, 8, 16, 24 or 32 bits, else
    // code 5); on failure the image keeps its store. Pixels go on the heap from now on.
    void CreateFromBitmap(const CBitmap& bitmap, CPalette* palette);
    static int GetVersion() { return 200; }

    int GetNbPlanes() const;
    int GetBitsPerPixel() const;
    int GetWidth() const;
    int GetHeight() const;
    CSize GetSize() const;
    int GetBytesPerLine() const;
    int GetNumOfColors() const;

    // Palette entries outside the store's 2^bpp are not written.
    void SetGrayPalette();
    void SetPalette(const RGBQUAD* colors, int count, int start);
    void SetPalette(CPalette* palette);
    // Copies the smaller of the two palettes' counts from entry 0.
    void SetPalette(const Img& src);
    void SetPaletteEntry(unsigned char index, unsigned char red, unsigned char green, unsigned char blue);
    void SetPaletteEntry(unsigned char index, DWORD colorref);
    const RGBQUAD* GetPalette() const;
    CPalette* CreatePalette() const;

    void Draw(HDC dc, const CRect& r, DWORD rop);
    void Draw(HDC dc, const CRect& r, int xs, int ys, DWORD rop);
    void Draw(HDC dc, int x, int y, DWORD rop);
    void Stretch(HDC dc, const CRect& d, const CRect& s, DWORD rop);
    void DrawTiled(HDC dc, const CRect& rect, CPoint offset);

    // Mirrors the image top to bottom.
    void FlipHorizontal();
    // A new cursor of the image's depth, the caller's to delete; null when empty.
    ImgIteratorN* CreateIterator();

    void CopyBits(const CPoint& dstOrigin, const Img& src, const CRect& srcRect, ColorsOptions* options);
    void CopyBits(const CRect& dst, const Img& src, const CPoint& srcOrigin, ColorsOptions* options);
    void CopyBits(const Img& src, ColorsOptions* options);
    void Scale(const CRect& dst, const Img& src, const CRect& srcRect, Scale::Type type);

    HBITMAP GetHBitmap();
    CDC* GetDC();
    CBitmap* MakeBitmap() const;

    // The fourth byte of every pixel (32 bits; other depths are left alone).
    void SetAlpha(unsigned char alpha);
    void SetTransparentColor(DWORD color) { _transparent = color; }
    DWORD GetTransparentColor() const { return _transparent; }
    void HandleAlpha(bool on) { _transparent = on ? 0 : COPAQUE; }
    bool IsHandlingAlpha() const;

private:
    friend class ImgIterator;

    ImgImpl* _impl = nullptr;
    bool _useDIB = false;
    DWORD _transparent = COPAQUE;
};
