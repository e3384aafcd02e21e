// Printing the page: the capture, its size on the page, and the PDF the
// printer of the tests writes, read back with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CBitmap.h"
#include "CCairoDC.h"
#include "CMemoryDC.h"
#include "CMoviePrinter.h"
#include "CNotifier.h"
#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"
#include "TestFolder.h"

namespace {

// The print setup of the tests: answers with a PDF printer, or cancels.
class PrintNotifier : public CNotifier {
public:
    bool cancel = false;
    CPrintSetupRequest printer;
    std::vector<std::string> asked;  // the document names
    // Constructing installs this notifier and destroying it uninstalls it, so it must outlive
    // every print in its test.
    PrintNotifier() { SetNotifier(this); }
    ~PrintNotifier() override { SetNotifier(nullptr); }
    // Records each document name asked for; when cancel is set it refuses, otherwise it replaces
    // the whole request with the test printer but keeps the caller's document name.
    bool PrintSetup(CPrintSetupRequest& request) override
    {
        asked.push_back(request.documentName.str());
        if (cancel) return false;
        const CString name = request.documentName;
        request = printer;
        request.documentName = name;
        return true;
    }
};

std::string PrnRun(const std::string& command)
{
    std::string out;
    // stderr is merged into the output; a nonzero exit prefixes "FAILED: ", and if popen fails the
    // result is empty.
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        if (::pclose(pipe) != 0) out = "FAILED: " + out;
    }
    return out;
}

// The value of "Key:" in pdfinfo's report.
std::string PrnInfo(const std::string& pdf, const std::string& key)
{
    // A newline is put in front so that a key on pdfinfo's first line is found by the same
    // "\nKey:" search.
    const std::string out = "\n" + PrnRun("pdfinfo '" + pdf + "'");
    const size_t at = out.find("\n" + key + ":");
    if (at == std::string::npos) return out.rfind("\nFAILED", 0) == 0 ? out : "<none>";
    // at + key.size() + 2 skips the newline, the key and its colon; the value starts after the
    // padding spaces.
    size_t start = out.find_first_not_of(' ', at + key.size() + 2);
    return out.substr(start, out.find('\n', start) - start);
}

// The images of the PDF: "width x height at x-ppi x y-ppi", one a line.
std::string PrnImages(const std::string& pdf)
{
    const std::string out = PrnRun("pdfimages -list '" + pdf + "'");
    if (out.rfind("FAILED", 0) == 0) return out;
    std::string result;
    size_t line = out.find("\n---");
    // Parsing starts after the line of dashes under the table head; with no such line, line
    // becomes out.size() and nothing is read.
    line = line == std::string::npos ? out.size() : out.find('\n', line + 1);
    while (line != std::string::npos && line + 1 < out.size()) {
        const size_t end = out.find('\n', line + 1);
        const std::string text = out.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
        int page, num, width, height, comp, bpc, object, generation, xppi, yppi;
        char type[16], color[16], enc[16], interp[16];
        // Only lines with all 14 fields are kept: "1 0 image 800 600 rgb 3 8 image no 7 0 100 100"
        // becomes "800x600 at 100x100".
        if (std::sscanf(text.c_str(), "%d %d %15s %d %d %15s %d %d %15s %15s %d %d %d %d", &page, &num, type, &width,
                        &height, color, &comp, &bpc, enc, interp, &object, &generation, &xppi, &yppi) == 14)
            result += std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(xppi) + "x" +
                      std::to_string(yppi) + "\n";
        line = end;
    }
    return result;
}

std::vector<std::string> PrnListing(const TestFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Linux())) names.push_back(entry.path().filename());
    // Sorted so that listings compare equal whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
}

// A page of distinct pixels.
COLORREF PrnPixel(int x, int y)
{
    // Each channel is cut to a byte: pixel (3, 2) is RGB(23, 6, 1).
    return RGB(static_cast<BYTE>(x * 7 + y), static_cast<BYTE>(y * 3), static_cast<BYTE>(x ^ y));
}

std::unique_ptr<CCairoDC> PrnPage(int width, int height)
{
    auto dc = std::make_unique<CCairoDC>(width, height);
    // Painted one FillRect per pixel, so every pixel holds PrnPixel exactly.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RECT r{x, y, x + 1, y + 1};
            dc->FillRect(&r, PrnPixel(x, y));
        }
    return dc;
}

// The pixels of the PDF's one image (pdfimages, in the folder) that differ
// from PrnPixel; -1 when the image is not there or not width x height.
int PrnWrongPixels(const std::string& pdf, const TestFolder& folder, int width, int height)
{
    // Any output from pdfimages, an error included, counts as failure; on success its first image
    // is img-000.ppm in the folder.
    if (PrnRun("pdfimages '" + pdf + "' '" + folder.Linux("img") + "'") != "") return -1;
    std::ifstream in(folder.Linux("img-000.ppm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != width || h != height) return -1;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    if (!in) return -1;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Every mismatch is counted, but only the first three are reported as failures, so a
            // wholly wrong image does not flood the log.
            if (RGB(p[0], p[1], p[2]) != PrnPixel(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    return wrong;
}

}  // namespace

TEST(PagePrint, RowsAndPrintedSizes)
{
    struct Row {
        long long width, bytes;
    };
    // RowSize is 3 bytes a pixel rounded up to a multiple of 4: width 5 takes 15, so 16; width 4
    // takes exactly 12; width 800 takes 2400.
    for (const Row& r : std::vector<Row>{{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {800, 2400}}) {
        SCOPED_TRACE(r.width);
        EXPECT_EQ(CMoviePrinter::RowSize(r.width), r.bytes);
    }
    struct Size {
        const char* name;
        int pw, ph, cw, ch;
        LONG width, height;
    };
    // Columns are printable width and height, capture width and height, then the expected printed
    // size; in the first row 4800 / 800 = 6 and 6600 / 600 = 11, the smaller factor scales both
    // sides, giving 4800 × 3600.
    const std::vector<Size> sizes = {
        {"a = 6 < b = 11", 4800, 6600, 800, 600, 4800, 3600},
        {"b < a", 6600, 4800, 600, 800, 3600, 4800},
        {"a = b", 1600, 1200, 800, 600, 1600, 1200},
        {"b < a: width b x (printable width / a), as the page divides it", 2000, 2000, 600, 800, 1332, 2000},
        {"wider than the page: fits its width", 400, 600, 800, 600, 400, 300},
        {"taller than the page: fits its height", 600, 300, 400, 600, 200, 300},
        {"larger both ways", 100, 100, 800, 600, 100, 75},
        {"zero capture", 4800, 6600, 0, 600, 0, 0},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        const SIZE printed = CMoviePrinter::PrintedSize(s.pw, s.ph, s.cw, s.ch);
        EXPECT_EQ(printed.cx, s.width);
        EXPECT_EQ(printed.cy, s.height);
    }
}

TEST(PagePrint, ToPdf)
{
    TestFolder folder;
    PrintNotifier notifier;
    notifier.printer.pdfPath = folder.Linux("page.pdf");
    notifier.printer.printableWidth = 4800;
    notifier.printer.printableHeight = 6600;
    notifier.printer.resolution = 600;
    auto page = PrnPage(800, 600);

    // Mode 1: nothing is asked when the printer is made; print setup is asked at each Print.
    CMoviePrinter printer(1, nullptr);
    EXPECT_TRUE(notifier.asked.empty());  // mode 1 asks at each print only
    printer.SetDocumentName("Lesson 3");
    // Given over, as the page dialog gives its capture.
    printer.Print(PrnPage(800, 600), RECT{0, 0, 800, 600});
    EXPECT_EQ(printer.GetLastError(), 0);
    EXPECT_EQ(notifier.asked, std::vector<std::string>{"Lesson 3"});
    // The capture's header describes a bottom-up, 24-bit image whose size is padded rows times
    // height.
    const BITMAPINFOHEADER& bmi = printer.GetBitmapInfo();
    EXPECT_EQ(bmi.biSize, 40u);
    EXPECT_EQ(bmi.biWidth, 800);
    EXPECT_EQ(bmi.biHeight, 600);  // rows bottom-up
    EXPECT_EQ(bmi.biBitCount, 24);
    // RowSize(800) = 2400 bytes a row, times 600 rows.
    EXPECT_EQ(bmi.biSizeImage, 2400u * 600u);

    const std::string pdf = folder.Linux("page.pdf");
    EXPECT_EQ(PrnInfo(pdf, "Pages"), "1");
    EXPECT_EQ(PrnInfo(pdf, "Title"), "Lesson 3");
    // 4800 × 6600 printer pixels at 600 dpi are 8 × 11 inches, which is 576 × 792 points.
    EXPECT_EQ(PrnInfo(pdf, "Page size"), "576 x 792 pts");
    // 800 x 600 pixels over 4800 x 3600 printer pixels at 600 dpi: 100 ppi.
    EXPECT_EQ(PrnImages(pdf), "800x600 at 100x100\n");
    // The pixels as captured.
    EXPECT_EQ(PrnWrongPixels(pdf, folder, 800, 600), 0);

    // A second print asks again; a page only lent prints the same.
    std::filesystem::remove(pdf);
    // Removing the old extraction means only an image from the second print can be read back.
    std::filesystem::remove(folder.Linux("img-000.ppm"));
    // This time the page is passed with get(), so the caller keeps it; setup is asked a second
    // time.
    printer.Print(page.get(), RECT{0, 0, 800, 600});
    EXPECT_EQ(printer.GetLastError(), 0);
    EXPECT_EQ(notifier.asked.size(), 2u);
    EXPECT_EQ(PrnWrongPixels(pdf, folder, 800, 600), 0);
}

TEST(PagePrint, LargerThanThePageFitsWithItsAspect)
{
    TestFolder folder;
    PrintNotifier notifier;
    notifier.printer.pdfPath = folder.Linux("big.pdf");
    notifier.printer.printableWidth = 400;
    notifier.printer.printableHeight = 600;
    notifier.printer.resolution = 72;
    auto page = PrnPage(800, 600);
    CMoviePrinter printer(1, nullptr);
    // 800 × 600 on a 400 × 600 page fits its width: 400 × 300 points, the same case as the "wider
    // than the page" size row.
    printer.Print(page.get(), RECT{0, 0, 800, 600});
    EXPECT_EQ(printer.GetLastError(), 0);
    // 800 pixels over 400 points: 144 ppi both ways.
    EXPECT_EQ(PrnImages(folder.Linux("big.pdf")), "800x600 at 144x144\n");
}

// Widths that are no multiple of four, through every road: an image context
// given over (its image takes the capture back for the printer), one larger
// than the page or only lent (the capture stretched onto the printer), a
// memory context's bitmap: the PDF's image is the page's pixels, each row's
// padding left out.
TEST(PagePrint, EveryWidthKeepsThePixels)
{
    enum Source { given, larger, lent, bitmap };
    struct Case {
        int width, height;
        Source source;
    };
    // None of these widths is a multiple of four, so each row of the capture carries padding that
    // must not reach the PDF.
    const std::vector<Case> cases = {{1, 3, given}, {2, 2, given},  {3, 5, given},  {5, 4, given},
                                     {7, 3, given}, {9, 2, given},  {5, 3, larger}, {7, 2, lent},
                                     {3, 4, bitmap}, {6, 3, bitmap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " source " + std::to_string(c.source));
        TestFolder folder;
        PrintNotifier notifier;
        notifier.printer.pdfPath = folder.Linux("page.pdf");
        notifier.printer.printableWidth = 720;
        notifier.printer.printableHeight = 720;
        notifier.printer.resolution = 72;
        CMoviePrinter printer(1, nullptr);
        if (c.source == bitmap) {
            CMemoryDC memory;
            // A memory context with a compatible bitmap selected stands in for the window's
            // capture; the selection is undone after printing, before both go out of scope.
            ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
            CBitmap bitmap;
            ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, c.width, c.height));
            memory.SelectBitmap(bitmap);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const RECT r{x, y, x + 1, y + 1};
                    memory.FillRect(&r, PrnPixel(x, y));
                }
            printer.Print(&memory, RECT{0, 0, c.width, c.height});
            memory.SelectBitmap(nullptr);
        } else if (c.source == given) {
            printer.Print(PrnPage(c.width, c.height), RECT{0, 0, c.width, c.height});
        } else if (c.source == larger) {
            // The page is 4 columns and 2 rows larger than the rectangle; only the rectangle's
            // part is printed and compared.
            printer.Print(PrnPage(c.width + 4, c.height + 2), RECT{0, 0, c.width, c.height});
        } else {
            const auto page = PrnPage(c.width, c.height);
            printer.Print(page.get(), RECT{0, 0, c.width, c.height});
            EXPECT_EQ(page->GetPixel(c.width - 1, 0), PrnPixel(c.width - 1, 0));  // a lent page is left as it was
        }
        EXPECT_EQ(printer.GetLastError(), 0);
        // Example: width 5, height 4 gives 16 × 4 = 64 bytes.
        EXPECT_EQ(printer.GetBitmapInfo().biSizeImage, CMoviePrinter::RowSize(c.width) * c.height);
        EXPECT_EQ(PrnWrongPixels(folder.Linux("page.pdf"), folder, c.width, c.height), 0);
    }
}

// The printer's context: a stretch into an empty rectangle draws nothing and
// leaves the context drawing what follows.
TEST(PagePrint, EmptyStretchLeavesThePrinterWorking)
{
    TestFolder folder;
    const auto page = PrnPage(4, 3);
    BITMAPINFO info{};
    // A 4 × 3, 24-bit BI_RGB header: 12 bytes a row, already a multiple of 4, so 36 image bytes in
    // all.
    info.bmiHeader = BITMAPINFOHEADER{40, 4, 3, 1, 24, BI_RGB, 36, 0, 0, 0, 0};
    std::vector<BYTE> pixels(36);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF c = PrnPixel(x, y);
            // A positive height means rows are stored bottom-up, hence row 2 - y, with each
            // pixel's bytes in blue, green, red order.
            BYTE* p = &pixels[static_cast<size_t>(2 - y) * 12 + static_cast<size_t>(x) * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    CCairoDC printer(CCairoDC::Pdf{folder.Linux("page.pdf"), 400, 300, 72});
    ASSERT_TRUE(printer.StartDoc("empty"));
    ASSERT_TRUE(printer.StartPage());
    // A drawing 0 points wide is refused.
    EXPECT_FALSE(printer.DrawImage(0, 0, 0, 30, *page, 4, 3));
    // A stretch to height 0, whose result is not checked; the next stretch must still report 3
    // scan lines drawn.
    printer.StretchDIBits(0, 0, 40, 0, 0, 0, 4, 3, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(printer.StretchDIBits(0, 0, 40, 30, 0, 0, 4, 3, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_TRUE(printer.DrawImage(40, 0, 40, 30, *page, 4, 3));
    ASSERT_TRUE(printer.EndPage());
    ASSERT_TRUE(printer.EndDoc());
    // Two 4 × 3 images over 40 × 30 points (40 / 72 inch) come to about 7 pixels an inch each way.
    EXPECT_EQ(PrnImages(folder.Linux("page.pdf")), "4x3 at 7x7\n4x3 at 7x7\n");
}

// Failures write nothing: the folder is as it was.
TEST(PagePrint, FailuresWriteNothing)
{
    struct Case {
        const char* name;
        bool cancel;
        RECT rect;
        const char* pdf;  // in the folder
        int code;
        size_t asked;
    };
    // Columns: rectangle printed, PDF path, expected GetLastError code, and how many times setup
    // was asked; the empty and inverted rectangles fail with code 2 before any setup is asked.
    const std::vector<Case> cases = {
        {"cancelled", true, {0, 0, 80, 60}, "page.pdf", 1, 1},
        {"zero width", false, {10, 0, 10, 60}, "page.pdf", 2, 0},
        {"zero height", false, {0, 0, 80, 0}, "page.pdf", 2, 0},
        {"negative size", false, {80, 60, 0, 0}, "page.pdf", 2, 0},
        {"printer file in a missing folder", false, {0, 0, 80, 60}, "missing/page.pdf", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Put("old.pdf", "old");
        PrintNotifier notifier;
        notifier.cancel = c.cancel;
        notifier.printer.pdfPath = folder.Linux(c.pdf);
        notifier.printer.printableWidth = 800;
        notifier.printer.printableHeight = 600;
        notifier.printer.resolution = 96;
        auto page = PrnPage(80, 60);
        // The listing is taken before printing and must match afterwards, and old.pdf keeps its
        // bytes.
        const auto before = PrnListing(folder);
        CMoviePrinter printer(1, nullptr);
        printer.Print(page.get(), c.rect);
        EXPECT_EQ(printer.GetLastError(), c.code);
        EXPECT_EQ(notifier.asked.size(), c.asked);
        EXPECT_EQ(PrnListing(folder), before);
        EXPECT_EQ(folder.Get("old.pdf"), "old");
    }
}

// "print" from the movie: the page's client area under the document name.
TEST(PagePrint, PrintCommand)
{
    TestFolder folder;
    PrintNotifier notifier;
    notifier.printer.pdfPath = folder.Linux("movie.pdf");
    notifier.printer.printableWidth = 1200;
    notifier.printer.printableHeight = 900;
    // A 400 × 300 window scaled 3 times fills 1200 × 900; 400 pixels over 1200 / 150 = 8 inches is
    // 50 ppi.
    notifier.printer.resolution = 150;
    CTestSite site;
    CPRXOCXCtrl control;
    control.Init(u"page.swf", false);
    control.CreateControlWindow(site, RECT{0, 0, 400, 300});
    site.movie->Send("background.color", "336699");
    site.movie->Send("print", "Exercice 12");
    // The print command leaves its printer on the page, where its last error can be read.
    CMoviePrinter* printer = control.GetPage().GetPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->GetLastError(), 0);
    EXPECT_EQ(notifier.asked, std::vector<std::string>{"Exercice 12"});
    EXPECT_EQ(PrnInfo(folder.Linux("movie.pdf"), "Title"), "Exercice 12");
    // 400 x 300 three times on 1200 x 900 at 150 dpi: 50 ppi.
    EXPECT_EQ(PrnImages(folder.Linux("movie.pdf")), "400x300 at 50x50\n");
}

namespace {

// A printer that takes documents: it keeps a copy of each one it is given,
// or refuses them.
class PrnDestination : public CPrintDestination {
public:
    // m_folder is only referenced, so the test folder must outlive this destination.
    explicit PrnDestination(const TestFolder& folder) : m_folder(folder) {}
    bool refuse = false;
    int made = 0, discarded = 0;
    std::vector<std::string> titles;
    std::string GetName() const override { return "test-printer"; }
    // Each new document is an empty docN.pdf in the folder, counted from 1.
    std::string NewDocument() override
    {
        const std::string path = m_folder.Linux("doc" + std::to_string(++made) + ".pdf");
        std::ofstream(path).flush();
        return path;
    }
    // The title is recorded either way; a taken document is kept as printedN.pdf, and the made
    // document is removed whether it is taken or refused.
    bool Submit(const std::string& document, const CString& title, std::string* reason) override
    {
        titles.push_back(title.str());
        if (!refuse) std::filesystem::copy_file(document, m_folder.Linux("printed" + std::to_string(titles.size()) + ".pdf"));
        std::filesystem::remove(document);
        if (refuse && reason) *reason = "the printer is stopped";
        return !refuse;
    }
    void Discard(const std::string& document) override
    {
        // Discarded documents are counted and removed.
        ++discarded;
        std::filesystem::remove(document);
    }

private:
    const TestFolder& m_folder;
};

}  // namespace

TEST(PagePrint, ToAPrinterThatTakesTheDocument)
{
    struct Case {
        const char* name;
        bool refuse;
        bool capture;  // a page to capture (else nothing to print: no document)
        int error;
        std::vector<std::string> files;  // what the folder holds afterwards
    };
    // Columns: refuse, whether there is a capture, the expected error, and the folder's files
    // afterwards; a refused job ends in PRINT_END_DOC with no file left.
    const std::vector<Case> cases = {
        {"printed", false, true, CMoviePrinter::PRINT_OK, {"printed1.pdf"}},
        {"the printer refuses the job", true, true, CMoviePrinter::PRINT_END_DOC, {}},
        {"nothing captured: no document is made", false, false, CMoviePrinter::PRINT_NO_CAPTURE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PrintNotifier notifier;
        // The destination is shared with the setup answer, so the test can still read its counters
        // after printing.
        auto destination = std::make_shared<PrnDestination>(folder);
        destination->refuse = c.refuse;
        notifier.printer.printer = destination;
        notifier.printer.printableWidth = 2400;
        notifier.printer.printableHeight = 3300;
        notifier.printer.resolution = 300;
        CMoviePrinter printer(1, nullptr);
        printer.SetDocumentName("Lesson 4");
        auto page = PrnPage(80, 60);
        // An empty rectangle means nothing is captured, so no document may be made.
        printer.Print(page.get(), c.capture ? RECT{0, 0, 80, 60} : RECT{0, 0, 0, 0});
        EXPECT_EQ(printer.GetLastError(), c.error);
        // The document the printer got is gone from where it was made; no
        // other file is left.
        EXPECT_EQ(PrnListing(folder), c.files);
        if (c.capture) {
            EXPECT_EQ(destination->titles, std::vector<std::string>{"Lesson 4"});
        } else {
            EXPECT_EQ(destination->made, 0);
        }
        if (c.error == CMoviePrinter::PRINT_OK) {
            const std::string pdf = folder.Linux("printed1.pdf");
            EXPECT_EQ(PrnInfo(pdf, "Pages"), "1");
            // 2400 × 3300 at 300 dpi is 8 × 11 inches, 576 × 792 points.
            EXPECT_EQ(PrnInfo(pdf, "Page size"), "576 x 792 pts");
            EXPECT_EQ(PrnWrongPixels(pdf, folder, 80, 60), 0);
        }
    }
}
