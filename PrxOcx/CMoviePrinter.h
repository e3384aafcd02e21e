// Prints the page as it shows: the rectangle of a device context copied into
// a 24-bit bottom-up bitmap, enlarged by a whole factor on one page of the
// printer the user chooses in the notifier's print setup (a PDF file).
#pragma once

#include <cstddef>
#include <memory>

#include "CString.h"
#include "Dib.h"
#include "GdiTypes.h"

class CCairoDC;
class CDC;
class CWnd;

class CMoviePrinter {
public:
    // The last error codes.
    enum {
        PRINT_OK = 0,
        PRINT_CANCELLED = 1,
        PRINT_NO_CAPTURE = 2,        // the capture bitmap or its memory context failed (or zero size)
        PRINT_SELECT_FAILED = 3,
        PRINT_COPY_FAILED = 4,
        PRINT_NO_PRINTER = 5,        // memory, the dialog or the printer's context
        PRINT_READ_FAILED = 6,
        PRINT_DELETE_FAILED = 7,
        PRINT_START_DOC = 9,
        PRINT_START_PAGE = 10,
        PRINT_END_PAGE = 11,
        PRINT_END_DOC = 12,
    };

    // mode 1: print setup at every print; 0: asked once, when the printer is
    // first acquired.
    CMoviePrinter(int mode, CWnd* parent);
    ~CMoviePrinter();
    CMoviePrinter(const CMoviePrinter&) = delete;
    CMoviePrinter& operator=(const CMoviePrinter&) = delete;

    void SetDocumentName(const CString& name) { m_strDocumentName = name; }
    const CString& GetDocumentName() const { return m_strDocumentName; }
    // Prints rect's size from the origin of source; the outcome is GetLastError.
    void Print(CDC* source, const RECT& rect);
    // The same with the source given over: an image context of its own
    // takes the capture back as the image the printer prints (no other copy
    // of the page is made); any other source is released as soon as its
    // pixels are captured.
    void Print(std::unique_ptr<CDC> source, const RECT& rect);
    int GetLastError() const { return m_nLastError; }

    // The description of the last capture.
    const BITMAPINFOHEADER& GetBitmapInfo() const { return m_bmi; }

    // Bytes in a row of 24-bit pixels: ((width x 24 + 31) / 8) & ~3.
    static long long RowSize(long long width);
    // The printed size of a capture on a printable area: a whole factor of
    // the capture, or, when it does not fit at 1x, scaled down to fit with
    // its aspect kept.
    static SIZE PrintedSize(int printableWidth, int printableHeight, int captureWidth, int captureHeight);

private:
    void Print(CDC* source, std::unique_ptr<CDC>* owned, const RECT& rect);
    bool Acquire();
    // givenOver: the source is the printer's to change (Print's owned one).
    bool Capture(CDC* source, int width, int height, bool givenOver);
    // The capture from a source image's own pixels; false when the source
    // is no image of its own. An image given over that can hold the capture
    // takes it back and becomes m_pPrintImage.
    bool PackImage(CDC* source, int width, int height, bool givenOver);
    // The 24-bit bottom-up capture from 32-bit rows, the top one first, each
    // stride bytes after the one above it; with back, each packed row goes
    // back as 32-bit pixels to the same place from back.
    void Pack(const BYTE* top, std::ptrdiff_t stride, int width, int height, BYTE* back);
    void Describe(int width, int height);

    bool m_bReady = false;
    int m_nLastError = 0;
    CString m_strDocumentName;
    CWnd* m_pParent;
    int m_nMode;
    bool m_bChosen = false;  // a printer chosen in mode 0
    struct Printer;
    std::unique_ptr<Printer> m_pChosen;
    int m_nWidth = 0, m_nHeight = 0;
    std::unique_ptr<CCairoDC> m_pPrinterDC;
    std::unique_ptr<BYTE[]> m_capture;
    CCairoDC* m_pPrintImage = nullptr;  // the given image holding the capture, while Print runs
    BITMAPINFOHEADER m_bmi{};
};
