#include "CMoviePrinter.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <climits>
#include <cstring>

#include "CCairoDC.h"
#include "CMemoryDC.h"
#include "CNotifier.h"
#include "PrxTrace.h"

namespace {

constexpr char kSource[] = "MoviePrinter";

std::uint32_t Word(const BYTE* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

void PutWord(BYTE* at, std::uint32_t word)
{
    std::memcpy(at, &word, 4);
}

// A row of 24-bit pixels back into 32-bit ones (the fourth byte 0), twelve
// bytes into four pixels at a time.
void UnpackRow(const BYTE* from, BYTE* to, int width)
{
    const int quads = width / 4;
    for (int q = 0; q < quads; ++q, from += 12, to += 16) {
        const std::uint32_t w0 = Word(from), w1 = Word(from + 4), w2 = Word(from + 8);
        PutWord(to, w0 & 0xFFFFFFu);
        PutWord(to + 4, (w0 >> 24) | ((w1 & 0xFFFFu) << 8));
        PutWord(to + 8, (w1 >> 16) | ((w2 & 0xFFu) << 16));
        PutWord(to + 12, w2 >> 8);
    }
    for (int x = quads * 4; x < width; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0;
    }
}

}  // namespace

// The printer chosen in the print setup.
struct CMoviePrinter::Printer {
    CPrintSetupRequest request;
};

CMoviePrinter::CMoviePrinter(int mode, CWnd* parent) : m_pParent(parent), m_nMode(mode)
{
    if (!Acquire()) return;
    m_bReady = true;
}

CMoviePrinter::~CMoviePrinter() = default;

bool CMoviePrinter::Acquire()
{
    // Mode 0 asks once, now; mode 1 asks at every print.
    if (m_nMode != 0) return true;
    auto chosen = std::make_unique<Printer>();
    chosen->request.documentName = m_strDocumentName;
    if (!GetNotifier().PrintSetup(chosen->request)) {
        m_nLastError = PRINT_NO_PRINTER;
        return false;
    }
    m_pChosen = std::move(chosen);
    return true;
}

long long CMoviePrinter::RowSize(long long width)
{
    return ((width * 24 + 31) / 8) & ~3LL;
}

SIZE CMoviePrinter::PrintedSize(int printableWidth, int printableHeight, int captureWidth, int captureHeight)
{
    if (captureWidth <= 0 || captureHeight <= 0 || printableWidth <= 0 || printableHeight <= 0) return SIZE{0, 0};
    const int a = printableWidth / captureWidth, b = printableHeight / captureHeight;
    if (a == 0 || b == 0) {
        // Larger than the page: scaled down to fit, aspect kept.
        const long long pw = printableWidth, ph = printableHeight, cw = captureWidth, ch = captureHeight;
        if (pw * ch <= ph * cw) return SIZE{printableWidth, static_cast<LONG>(std::max(1LL, ch * pw / cw))};
        return SIZE{static_cast<LONG>(std::max(1LL, cw * ph / ch)), printableHeight};
    }
    if (a < b) return SIZE{printableWidth, a * (printableHeight / b)};
    return SIZE{b * (printableWidth / a), printableHeight};
}

bool CMoviePrinter::Capture(CDC* source, int width, int height, bool givenOver)
{
    if (width <= 0 || height <= 0 || !source) {
        m_nLastError = PRINT_NO_CAPTURE;
        return false;
    }
    const long long row = RowSize(width);
    if (DibImageSize(width, height, 32) < 0 || row * height > kMaxRasterBytes) {
        m_nLastError = PRINT_NO_CAPTURE;
        return false;
    }
    // A source that is an image of its own (the page drawn into a context,
    // as every page site gives): its pixels go straight into the capture,
    // without a bitmap copy in between (fresh memory is what costs here).
    if (PackImage(source, width, height, givenOver)) return true;
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    CMemoryDC memory;
    if (!bitmap || !memory.CreateCompatibleDC(source)) {
        if (bitmap) DeleteObject(bitmap);
        m_nLastError = PRINT_NO_CAPTURE;
        return false;
    }
    HBITMAP previous = memory.SelectBitmap(bitmap);
    if (!memory.GetCurrentBitmap()) {
        DeleteObject(bitmap);
        m_nLastError = PRINT_SELECT_FAILED;
        return false;
    }
    bool ok = memory.BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
    if (!ok) m_nLastError = PRINT_COPY_FAILED;
    // The bitmap's 32-bit pixels, packed straight into the 24-bit bottom-up
    // capture (no copy of the whole bitmap in between).
    if (ok) {
        const DibView from = BitmapView(*bitmap);
        ok = from.bits && from.bpp == 32 && from.width == width && from.height == height;
        if (!ok) m_nLastError = PRINT_READ_FAILED;
    }
    if (ok) {
        const DibView from = BitmapView(*bitmap);
        const BYTE* top = from.Row(0);
        Pack(top, height > 1 ? from.Row(1) - top : 0, width, height, nullptr);
    }
    memory.SelectBitmap(previous);
    if (!DeleteObject(bitmap) && ok) {
        m_nLastError = PRINT_DELETE_FAILED;
        ok = false;
    }
    if (!ok) {
        m_capture.reset();
        return false;
    }
    Describe(width, height);
    return true;
}

void CMoviePrinter::Pack(const BYTE* top, std::ptrdiff_t stride, int width, int height, BYTE* back)
{
    static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
    const size_t row = static_cast<size_t>(RowSize(width));
    // Every byte is written below (the pixels, then the row's padding): no
    // clearing pass over fresh memory first.
    m_capture = std::make_unique_for_overwrite<BYTE[]>(row * static_cast<size_t>(height));
    const int quads = width / 4;
    for (int y = 0; y < height; ++y) {
        const BYTE* from = top + static_cast<std::ptrdiff_t>(y) * stride;
        BYTE* const packed = m_capture.get() + static_cast<size_t>(height - 1 - y) * row;
        BYTE* to = packed;
        // Four 32-bit pixels (B, G, R, unused) into twelve bytes at a time.
        for (int q = 0; q < quads; ++q, from += 16, to += 12) {
            const std::uint32_t p0 = Word(from), p1 = Word(from + 4), p2 = Word(from + 8), p3 = Word(from + 12);
            PutWord(to, (p0 & 0xFFFFFFu) | (p1 << 24));
            PutWord(to + 4, ((p1 >> 8) & 0xFFFFu) | (p2 << 16));
            PutWord(to + 8, ((p2 >> 16) & 0xFFu) | (p3 << 8));
        }
        for (int x = quads * 4; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        std::memset(to, 0, row - static_cast<size_t>(width) * 3);
        // The row back into its place at once, while it is in the cache.
        if (back) UnpackRow(packed, back + static_cast<std::ptrdiff_t>(y) * stride, width);
    }
}

void CMoviePrinter::Describe(int width, int height)
{
    m_bmi = BITMAPINFOHEADER{40, width, height, 1, 24, BI_RGB, static_cast<DWORD>(RowSize(width) * height), 0, 0, 0, 0};
    m_nWidth = width;
    m_nHeight = height;
}

bool CMoviePrinter::PackImage(CDC* source, int width, int height, bool givenOver)
{
    auto* image = dynamic_cast<CCairoDC*>(source);
    if (!image) return false;
    const POINT origin = image->GetViewportOrg();
    cairo_surface_t* surface = image->GetSurface();
    if (origin.x != 0 || origin.y != 0 || !surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    BYTE* data = cairo_image_surface_get_data(surface);
    const int imageWidth = cairo_image_surface_get_width(surface), imageHeight = cairo_image_surface_get_height(surface);
    if ((format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) || !data || imageWidth < width ||
        imageHeight < height)
        return false;
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(surface);
    // An image given over, of 24-bit pixels and of the capture's size, takes
    // the capture back row by row and is what the printer prints: no other
    // image of the page is made.
    const bool back = givenOver && format == CAIRO_FORMAT_RGB24 && imageWidth == width && imageHeight == height;
    Pack(data, stride, width, height, back ? data : nullptr);
    if (back) {
        cairo_surface_mark_dirty(surface);
        m_pPrintImage = image;
    }
    Describe(width, height);
    return true;
}

void CMoviePrinter::Print(CDC* source, const RECT& rect)
{
    Print(source, nullptr, rect);
}

void CMoviePrinter::Print(std::unique_ptr<CDC> source, const RECT& rect)
{
    CDC* dc = source.get();
    Print(dc, &source, rect);
}

void CMoviePrinter::Print(CDC* source, std::unique_ptr<CDC>* owned, const RECT& rect)
{
    m_nLastError = PRINT_OK;
    // In every case the capture's pixels are freed at the end.
    struct FreeCapture {
        CMoviePrinter& printer;
        ~FreeCapture()
        {
            printer.m_capture.reset();
        }
    } freeCapture{*this};
    if (!m_bReady) {
        if (!Acquire()) return;
        m_bReady = true;
    }
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) {
        m_nLastError = PRINT_NO_CAPTURE;
        return;
    }
    m_pPrintImage = nullptr;
    const bool captured = Capture(source, static_cast<int>(width), static_cast<int>(height), owned != nullptr);
    // A source given over goes now, unless it holds the capture for the printer.
    CCairoDC* image = captured ? m_pPrintImage : nullptr;
    m_pPrintImage = nullptr;
    if (owned && !image) owned->reset();
    if (!captured) return;

    CPrintSetupRequest request;
    if (m_nMode != 0) {
        request.documentName = m_strDocumentName;
        if (!GetNotifier().PrintSetup(request)) {
            m_nLastError = PRINT_CANCELLED;
            return;
        }
    } else if (m_pChosen) {
        request = m_pChosen->request;
    } else {
        m_nLastError = PRINT_NO_PRINTER;
        return;
    }
    if ((request.pdfPath.empty() && !request.printer) || request.printableWidth <= 0 || request.printableHeight <= 0) {
        m_nLastError = PRINT_NO_PRINTER;
        return;
    }
    // A printer other than a PDF file takes the document written whole.
    const std::string document = request.printer ? request.printer->NewDocument() : request.pdfPath;
    if (document.empty()) {
        PrxTrace(2, kSource, __LINE__, "No document can be made for the printer %s", request.printer->GetName().c_str());
        m_nLastError = PRINT_NO_PRINTER;
        return;
    }
    m_pPrinterDC = std::make_unique<CCairoDC>(
        CCairoDC::Pdf{document, request.printableWidth, request.printableHeight, std::max(request.resolution, 1)});
    CCairoDC& printer = *m_pPrinterDC;
    bool written = false;
    if (!printer.IsValid()) {
        m_nLastError = PRINT_NO_PRINTER;
    } else if (!printer.StartDoc(m_strDocumentName)) {
        m_nLastError = PRINT_START_DOC;
        printer.AbortDoc();
    } else if (!printer.StartPage()) {
        m_nLastError = PRINT_START_PAGE;
        printer.AbortDoc();
    } else {
        const SIZE printed = PrintedSize(printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES), m_nWidth, m_nHeight);
        if (image) {
            (void)printer.DrawImage(0, 0, printed.cx, printed.cy, *image, m_nWidth, m_nHeight);
            owned->reset();  // the printer holds the image itself
        } else {
            BITMAPINFO info{};
            info.bmiHeader = m_bmi;
            printer.StretchDIBits(0, 0, printed.cx, printed.cy, 0, 0, m_nWidth, m_nHeight, m_capture.get(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
        }
        // The printer holds the pixels now: the capture's memory goes back
        // before the page is written out, which needs as much again.
        m_capture.reset();
        if (!printer.EndPage()) {
            m_nLastError = PRINT_END_PAGE;
            printer.AbortDoc();
        } else if (!printer.EndDoc()) {
            m_nLastError = PRINT_END_DOC;
            printer.AbortDoc();
        } else {
            written = true;
        }
    }
    m_pPrinterDC.reset();
    if (!request.printer) return;
    std::string reason;
    if (!written) {
        request.printer->Discard(document);
    } else if (!request.printer->Submit(document, m_strDocumentName, &reason)) {
        PrxTrace(2, kSource, __LINE__, "The printer %s did not take the page: %s", request.printer->GetName().c_str(),
                 reason.c_str());
        m_nLastError = PRINT_END_DOC;
    }
}
