// A device context over Cairo and Pango on an image of 24-bit pixels, 96 dpi,
// filled white when made. Fonts come from the installed faces; a face that is
// not installed (or none) is DejaVu Sans.
#pragma once

#include "Export.h"

#include <memory>
#include <string>

#include "CDC.h"

typedef struct _cairo_surface cairo_surface_t;

class VELMORA_EXPORT CCairoDC : public CDC {
public:
    // An image of width x height pixels (at least 1 x 1).
    CCairoDC(int width, int height);
    ~CCairoDC() override;

    int GetWidth() const { return m_size.cx; }
    int GetHeight() const { return m_size.cy; }
    // The colour (0x00BBGGRR) of a device pixel; CLR_INVALID outside the image.
    COLORREF GetPixel(int x, int y) const;

    // The family a face name resolves to ("DejaVu Sans" for a face not
    // installed). An empty name follows the pitch-and-family byte: fixed
    // pitch gives DejaVu Sans Mono, the roman family DejaVu Serif.
    static std::string ResolveFace(const char* faceName, BYTE pitchAndFamily = 0);

    // An SVG file of width x height pixels (at least 1 x 1), transparent, written
    // when the context is destroyed; IsValid is false when the file cannot be made.
    CCairoDC(const char* svgPath, int width, int height);
    // A PDF file of width x height device pixels (at least 1 x 1) at
    // resolution pixels an inch: one page for each StartPage .. EndPage. The
    // file gets its name only when EndDoc commits it whole (a printer's
    // output: not flushed to disk first); until then, and after AbortDoc or
    // a failure, nothing is written in its place.
    struct Pdf {
        std::string path;
        int width = 0, height = 0, resolution = 72;
    };
    explicit CCairoDC(const Pdf& pdf);
    // Document and pages of a PDF context; false when it cannot (or is not one).
    bool StartDoc(const char* title);
    bool StartPage();
    bool EndPage();
    bool EndDoc();
    void AbortDoc();
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) override;
    // The top-left srcWidth x srcHeight pixels of an image context, scaled
    // into (x, y, width, height) without smoothing, with no copy of them
    // made here: a PDF context holds the image until it is destroyed, so
    // its pixels must not change before then. False when image is none.
    bool DrawImage(int x, int y, int width, int height, const CCairoDC& image, int srcWidth, int srcHeight);

    // A recording surface without bounds: it keeps what is drawn.
    struct Recording {};
    explicit CCairoDC(Recording);
    bool IsValid() const;
    // The Cairo surface drawn on, for a window that shows it; flushed.
    cairo_surface_t* GetSurface() const;

protected:
    void RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm) override;
    LONG MeasureText(const std::u16string& text) override;
    void PaintText(int x, int y, const std::u16string& text, int charExtra, COLORREF color) override;
    void PaintRect(const RECT& rect, COLORREF color) override;
    SIZE GetDeviceSize() const override { return m_size; }
    int GetLogPixels() const override;
    bool LockRaster(DibView& view) override;
    void UnlockRaster(bool changed) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    SIZE m_size;
};
