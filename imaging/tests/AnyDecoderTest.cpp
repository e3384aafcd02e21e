/*
 * Tests AnyDecoder: how it picks a reader from a file extension, how it finds a file from a name
 * without an extension, and how it reads files and sources with and without a named reader. The
 * tests also check the format it records and that exceptions of other kinds pass through. A last
 * test checks the sizes that the GIF and PCX writers accept. In every case an expected code of -1
 * goes with a completed read whose width is checked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CodecTestSupport.h"
#include "JpegTestSupport.h"
#include "PngTestSupport.h"
#include "TestFolder.h"

namespace {

// A source whose reads fail with an exception of no stream kind.
class FailingSource : public ImgMemoryDataSrc {
public:
    FailingSource(unsigned char* data, unsigned int size) : ImgMemoryDataSrc(data, size) {}

protected:
    // Throws a standard exception rather than a stream one, so the test can show that Read lets
    // such errors through.
    unsigned int ReadB(void*, unsigned int) override { throw std::runtime_error("device gone"); }
};

// Each decoding case starts from real bytes: a 6 × 4 image filled at the given depth and written
// by Encoder.
template <class Encoder>
Bytes Encoded(int bpp, EncodingOptions options = EncodingOptions())
{
    Img img;
    FillImage(img, 6, 4, bpp);
    return WriteBytes<Encoder>(img, options);
}

}  // namespace

TEST(AnyDecoder, Tables)
{
    struct Case {
        const char* name;
        int reader;
    };
    // Reader numbers are 1 for PNG, 2 for BMP and DIB, 3 for JPEG, 4 for PCX and 5 for GIF; 0
    // means none. Case is ignored, only the last extension counts (x.gif.txt gives 0), a bare .gif
    // matches but gif without its dot does not, and full paths work.
    const Case cases[] = {
        {"x.JPEG", 3}, {"x.Gif", 5}, {"x.tif", 0}, {"abc", 0}, {"x.png", 1}, {"C:\\a\\b.BMP", 2}, {"b.dib", 2},
        {"x.jpg", 3},  {"x.pcx", 4}, {".gif", 5},  {"gif", 0},  {"", 0},      {"x.gif.txt", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AnyDecoder::ChooseBestDecoder(c.name), c.reader) << c.name;
    EXPECT_EQ(AnyDecoder::ChooseBestDecoder(nullptr), 0);
    const char* order[] = {".png", ".bmp", ".dib", ".jpg", ".jpeg", ".pcx", ".gif"};
    // The two tables run in parallel in search order; the extension list ends in a null pointer
    // and the reader list in 0.
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(AnyDecoder::_extensions[i], order[i]);
    EXPECT_EQ(AnyDecoder::_extensions[7], nullptr);
    const int readers[] = {1, 2, 2, 3, 3, 4, 5, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AnyDecoder::_decoder[i], readers[i]);
}

TEST(AnyDecoder, FilesByName)
{
    TestFolder folder;
    const Bytes gif = Encoded<GIFEncoder>(8);
    folder.Put("x.jpg", "not really a JPEG");
    folder.Put("x.gif", std::string(gif.begin(), gif.end()));
    folder.MakeFolder("y.png");
    folder.Put("y.pcx", "");
    folder.Put("g.bmp", std::string(gif.begin(), gif.end()));

    // Both x.jpg and x.gif exist, and .jpg comes earlier in the table, so it wins. y.png is a
    // folder and is passed over, and an empty y.pcx still counts as found.
    EXPECT_EQ(std::string(AnyDecoder::LookForFile(folder.Win("x"))), folder.Win("x.jpg").str());
    EXPECT_EQ(std::string(AnyDecoder::LookForFile(folder.Win("y"))), folder.Win("y.pcx").str());
    EXPECT_EQ(std::string(AnyDecoder::LookForFile(folder.Win("z"))), "");

    Img img;
    EncodingOptions options;
    // g.bmp holds a GIF. The BMP reader alone refuses it with 6. A last argument of 1 lets Read
    // try the other readers, return the name it read, and record format 3.
    EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, folder.Win("g.bmp"), false, &options); }), 6);
    CString read;
    EXPECT_EQ(CodeOf([&] { read = AnyDecoder().Read(img, folder.Win("g.bmp"), false, &options, 1); }), -1);
    EXPECT_EQ(std::string(read), folder.Win("g.bmp").str());
    // Format numbers differ from reader numbers: format 3 here is GIF, while reader 3 is JPEG.
    EXPECT_EQ(options.format, 3);
    EXPECT_EQ(img.GetWidth(), 6);

    // The lookup settles on x.jpg and does not move on to x.gif when x.jpg fails to decode.
    EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, folder.Win("x"), true, nullptr); }), 6);  // x.jpg is no JPEG
    // The code is 8 when no file is found, whether by lookup or by a full name.
    EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, folder.Win("z"), true, nullptr); }), 8);
    EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, folder.Win("z.gif"), false, nullptr); }), 8);
    EXPECT_EQ(CodeOf([&] { read = AnyDecoder().Read(img, folder.Win("x.gif"), false, nullptr); }), -1);
}

TEST(AnyDecoder, Sources)
{
    EncodingOptions bmpOptions;
    bmpOptions.bmpCompression = 1;
    struct Case {
        const char* what;
        Bytes bytes;
        int reader;
        int code;
        int format;
    };
    const Case cases[] = {
        {"BMP, any", Encoded<BmpEncoder>(8, bmpOptions), 0, -1, 0},
        {"PCX, any", Encoded<PCXEncoder>(24), 0, -1, 4},
        {"GIF, any", Encoded<GIFEncoder>(8), 0, -1, 3},
        {"GIF asked as GIF", Encoded<GIFEncoder>(8), 5, -1, 3},
        {"GIF asked as BMP", Encoded<GIFEncoder>(8), 2, 6, 0},
        {"BMP asked as PNG", Encoded<BmpEncoder>(8), 1, 6, 1},
        {"BMP asked as JPEG", Encoded<BmpEncoder>(8), 3, 6, 2},
        {"nothing", Bytes(40, 0x55), 0, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five filler bytes and a seek past them show that each reader starts at the source's
        // current position, and that a refused read puts the position back.
        Bytes block(5, 0xEE);  // the image starts at 5
        block.insert(block.end(), c.bytes.begin(), c.bytes.end());
        ImgMemoryDataSrc src(block.data(), unsigned(block.size()));
        src.Seek(5, 0);
        Img img;
        EncodingOptions options;
        // -9 is no format, so each case proves the record was written. A refused read records the
        // format of the reader it was asked for, or 3 when no reader was named.
        options.format = -9;
        EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, src, &options, AnyDecoder::A_DECODER(c.reader)); }), c.code);
        EXPECT_EQ(options.format, c.format);
        if (c.code == -1)
            EXPECT_EQ(img.GetWidth(), 6);
        else
            EXPECT_EQ(src.GetPosition(), 5u);
    }

    // Another exception reaches the caller.
    Bytes bytes = Encoded<BmpEncoder>(8);
    FailingSource failing(bytes.data(), unsigned(bytes.size()));
    Img img;
    EXPECT_THROW(AnyDecoder().Read(img, failing, nullptr), std::runtime_error);

    // One record through a BMP and a GIF: the BMP's fields stay.
    EncodingOptions options;
    Bytes bmp = Encoded<BmpEncoder>(8, bmpOptions);
    Bytes gif = Encoded<GIFEncoder>(8);
    ImgMemoryDataSrc a(bmp.data(), unsigned(bmp.size())), b(gif.data(), unsigned(gif.size()));
    // The GIF read sets format but leaves the BMP fields alone, so a shared record keeps
    // bmpCompression 1 from the first read.
    AnyDecoder().Read(img, a, &options);
    AnyDecoder().Read(img, b, &options);
    EXPECT_EQ(options.format, 3);
    EXPECT_EQ(options.bmpCompression, 1);
    EXPECT_EQ(options.bmpFlags & 1, 0);
    a.Seek(0, 0);
    EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, a, nullptr); }), -1);  // a null record
}

TEST(AnyDecoder, PNGAndJPEGFiles)
{
    TestFolder folder;
    PngLayout layout;
    layout.width = 7, layout.height = 5, layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.rows.assign(PngRowSize(layout) * 5, 0x5A);
    const Bytes png = MakePng(layout);
    const Bytes jpeg = BareJpeg(Bytes(9 * 6 * 3, 0x80), 9, 6, 90);
    folder.Put("x.bmp", std::string(png.begin(), png.end()));
    folder.Put("p.jpg", std::string(jpeg.begin(), jpeg.end()));
    // q.dat and r carry no known extension, yet both are read by their content with tryAll 0.
    // x.bmp, whose extension names the wrong reader, needs tryAll 1.
    folder.Put("q.dat", std::string(jpeg.begin(), jpeg.end()));
    folder.Put("r", std::string(png.begin(), png.end()));

    struct Case {
        const char* name;
        bool lookForFile;
        int tryAll;
        int code, format, width;
    };
    const Case cases[] = {
        {"x.bmp", false, 0, 6, 0, 0},  {"x.bmp", false, 1, -1, 1, 7}, {"x", true, 0, 6, 0, 0},
        {"p.jpg", false, 0, -1, 2, 9}, {"p", true, 0, -1, 2, 9},       {"q.dat", false, 0, -1, 2, 9},
        {"r", false, 0, -1, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " tryAll " + std::to_string(c.tryAll));
        Img img;
        EncodingOptions options;
        EXPECT_EQ(CodeOf([&] { AnyDecoder().Read(img, folder.Win(c.name), c.lookForFile, &options, c.tryAll); }), c.code);
        if (c.code == -1) {
            EXPECT_EQ(options.format, c.format);
            EXPECT_EQ(img.GetWidth(), c.width);
        }
    }
}

// The writers whose headers hold sizes in 16 bits (GIF's width and height,
// PCX's signed bytes per line) write the largest image they can hold, which
// reads back alike, and refuse a larger one before writing a byte.
TEST(Encoders, SizesTheirHeadersHold)
{
    using Write = std::function<void(Img&, ImgDataSink&, EncodingOptions&)>;
    using Read = std::function<int(Img&, const Bytes&)>;
    const Write gif = [](Img& i, ImgDataSink& s, EncodingOptions& o) { GIFEncoder().Write(i, s, o); };
    const Write pcx = [](Img& i, ImgDataSink& s, EncodingOptions& o) { PCXEncoder().Write(i, s, o); };
    const Read gifBack = [](Img& i, const Bytes& b) { return ReadBytes<GIFDecoder>(i, b); };
    const Read pcxBack = [](Img& i, const Bytes& b) { return ReadBytes<PCXDecoder>(i, b); };
    struct Case {
        const char* format;
        const Write& write;
        const Read& read;
        int bpp, width, height, code;
    };
    // Sizes on each side of a limit. GIF stops at 65535 in either direction. PCX's limit moves
    // with depth: 8 bits is refused from 32767 wide, 24 bits from 32768 and 1 bit from 32769,
    // while 4 bits takes 32768.
    const Case cases[] = {
        {"GIF", gif, gifBack, 8, 65535, 1, -1},   {"GIF", gif, gifBack, 8, 1, 65535, -1},
        {"GIF", gif, gifBack, 8, 65536, 1, 6},    {"GIF", gif, gifBack, 8, 1, 65536, 6},
        {"GIF", gif, gifBack, 8, 70000, 2, 6},    {"PCX", pcx, pcxBack, 8, 32766, 1, -1},
        {"PCX", pcx, pcxBack, 8, 32767, 1, 6},    {"PCX", pcx, pcxBack, 8, 32768, 1, 6},
        {"PCX", pcx, pcxBack, 24, 32767, 1, -1},  {"PCX", pcx, pcxBack, 24, 32768, 1, 6},
        {"PCX", pcx, pcxBack, 4, 32768, 1, -1},   {"PCX", pcx, pcxBack, 1, 32768, 1, -1},
        {"PCX", pcx, pcxBack, 1, 32769, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ", depth " + std::to_string(c.bpp) + ", " + std::to_string(c.width) +
                     " x " + std::to_string(c.height));
        Img img(c.width, c.height, c.bpp, false);
        EncodingOptions options;
        VectorSink sink;
        ASSERT_EQ(CodeOf([&] { c.write(img, sink, options); }), c.code);
        if (c.code != -1) {
            // A refused write must leave the sink without a byte.
            EXPECT_TRUE(sink.bytes.empty());
            continue;
        }
        Img back;
        ASSERT_EQ(c.read(back, sink.bytes), -1);
        EXPECT_EQ(back.GetWidth(), c.width);
        EXPECT_EQ(back.GetHeight(), c.height);
        EXPECT_EQ(back.GetBitsPerPixel(), c.bpp);
    }
}
