/*
 * Unit tests for the Img image class, mostly run once with a heap store and once with a DIB
 * section. ImgPixelBytes reads every row through ImgIterator, FillRows stamps each row with its
 * own byte, and ImgCodeOf turns an Img::Exception into its code. The tests cover refused sizes
 * (with a bound on the largest allocation), the default image, line stride and palette size, grey
 * ramps, row flipping, self-assignment and copies, palette writes, alpha handling, the cleared
 * image and per-depth iterators.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "Img.h"
#include "ImgImpl.h"
#include "ImgIterator.h"

namespace {

// Reads the header of a store.
struct HeaderProbe : ImgImpl8 {
    using ImgImpl8::ImgImpl8;
    using ImgImpl::GetBitmapInfo;
};

// The pixel bytes of an image, row after row.
std::vector<unsigned char> ImgPixelBytes(Img& img)
{
    std::vector<unsigned char> out;
    // An image that isn't OK gives an empty vector, so a cleared image compares as having no
    // bytes.
    if (!img.IsOK()) return out;
    ImgIterator it(img);
    // GetBytesPerLine includes the row padding, so padding bytes are gathered and compared too.
    const int n = img.GetBytesPerLine();
    // The do-while reads the current row before NextRow is called, so a one-row image still yields
    // its row.
    do {
        out.insert(out.end(), it.GetRow(), it.GetRow() + n);
    } while (it.NextRow());
    return out;
}

void FillRows(Img& img)
{
    ImgIterator it(img);
    int y = 0;
    do {
        // Row y is filled with 0x10 + y, so rows can be told apart after a flip; row 2 holds 0x12.
        std::memset(it.GetRow(), 0x10 + y++, static_cast<size_t>(img.GetBytesPerLine()));
    } while (it.NextRow());
}

// Returns the code of a thrown Img::Exception, or -1 when body returns normally; other exceptions
// pass through.
int ImgCodeOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Img::Exception& e) {
        return e.code;
    }
    return -1;
}

}  // namespace

TEST(Img, CreationRefusals)
{
    struct Case {
        const char* name;
        int width, height, bpp;
        int code;
    };
    // Code 3 covers non-positive sizes and unsupported depths, and code 4 covers stores too large
    // to size. 16384 x 16385 x 4 bytes is 1,073,807,360, just over 2^30. 0x7FFFFFF0 bits fits in
    // an int, but that line rounded up to a multiple of 4 bytes does not.
    const Case cases[] = {
        {"zero width", 0, 5, 8, 3},
        {"negative height", 5, -1, 8, 3},
        {"depth 2", 5, 5, 2, 3},
        {"depth 0", 5, 5, 0, 3},
        {"70000 x 70000 x 32", 70000, 70000, 32, 4},
        {"width 2^31 - 1 at 32 bits", 0x7FFFFFFF, 1, 32, 4},
        {"width x depth past an int", 0x7FFFFFF0, 1, 1, 4},
        {"just over 1 GiB", 16384, 16385, 32, 4},
    };
    for (bool dib : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dib ? " (DIB section)" : " (heap)"));
            Img img(dib);
            ASSERT_TRUE(img.IsOK());
            int code = -1;
            // The largest single allocation must stay under 64 KiB, so the refusal comes before
            // any pixel store is allocated.
            const size_t largest = LargestAllocationDuring([&] { code = ImgCodeOf([&] { img.Create(c.width, c.height, c.bpp); }); });
            EXPECT_EQ(code, c.code);
            // A failed Create leaves the image not OK; it does not keep its earlier 1 x 1 store.
            EXPECT_FALSE(img.IsOK());
            EXPECT_LT(largest, size_t(1) << 16);
            // The sizing constructor must throw the same code as Create.
            EXPECT_EQ(ImgCodeOf([&] { Img other(c.width, c.height, c.bpp, dib); }), c.code);
        }
}

TEST(Img, DefaultImage)
{
    for (bool dib : {false, true}) {
        SCOPED_TRACE(dib ? "DIB section" : "heap");
        Img img(dib);
        ASSERT_TRUE(img.IsOK());
        EXPECT_EQ(img.GetWidth(), 1);
        EXPECT_EQ(img.GetHeight(), 1);
        EXPECT_EQ(img.GetBitsPerPixel(), 8);
        EXPECT_EQ(img.GetNbPlanes(), 1);
        EXPECT_EQ(img.GetNumOfColors(), 256);
        EXPECT_EQ(img.GetSize(), CSize(1, 1));
        EXPECT_EQ(img.GetTransparentColor(), Img::COPAQUE);
        // Only a DIB-section image has an HBITMAP; the heap store returns null.
        EXPECT_EQ(img.GetHBitmap() != nullptr, dib);
        const RGBQUAD* p = img.GetPalette();
        for (int i = 0; i < 256; ++i) {
            // The default palette is a grey ramp in which entry i is grey i, with reserved bytes
            // zero.
            const int v = i == 255 ? 255 : i;
            ASSERT_TRUE(p[i].rgbRed == v && p[i].rgbGreen == v && p[i].rgbBlue == v && p[i].rgbReserved == 0) << i;
        }
    }
    EXPECT_EQ(Img::GetVersion(), 200);
}

TEST(Img, Geometry)
{
    struct Case {
        int width, bpp;
        int bytesPerLine, colours;
    };
    // The stride is width x depth in bits, rounded up to whole bytes and then to a multiple of 4.
    // For example, 33 pixels at 1 bit is 5 bytes, padded to 8, and 9 pixels at 4 bits is 5 bytes,
    // also padded to 8. Depths up to 8 have 2^bpp colours and deeper ones have 0.
    const Case cases[] = {
        {1, 1, 4, 2}, {33, 1, 8, 2}, {3, 24, 12, 0}, {5, 16, 12, 0}, {9, 4, 8, 16},
        {4, 8, 4, 256}, {5, 8, 8, 256}, {3, 32, 12, 0}, {1, 24, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " at " + std::to_string(c.bpp));
        Img img(c.width, 3, c.bpp, false);
        EXPECT_EQ(img.GetBytesPerLine(), c.bytesPerLine);
        EXPECT_EQ(img.GetNumOfColors(), c.colours);
        EXPECT_EQ(img.GetBitsPerPixel(), c.bpp);
    }
    // The header of a store.
    HeaderProbe probe(7, 5, false);
    // HeaderProbe exposes the protected GetBitmapInfo. The negative biHeight marks a top-down DIB,
    // and biSizeImage is 5 rows x 8 bytes, since 7 pixels at 8 bits are padded to 8.
    const BITMAPINFOHEADER& h = probe.GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 7);
    EXPECT_EQ(h.biHeight, -5);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 5u * 8u);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(probe.GetHeight(), 5);
}

TEST(Img, GreyRamps)
{
    struct Case {
        int bpp;
        std::vector<int> last;  // the last entries
    };
    // Only the last entries are checked. The 4-bit ramp steps by 16, so entries 13 and 14 are 208
    // and 224, but the top entry is 255 rather than 240.
    const Case cases[] = {{1, {0, 255}}, {4, {208, 224, 255}}, {8, {253, 254, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Img img(2, 2, c.bpp, false);
        const int n = img.GetNumOfColors();
        const RGBQUAD* p = img.GetPalette();
        for (size_t i = 0; i < c.last.size(); ++i) {
            // Index n - size + i picks the last size entries of the n-colour palette.
            const RGBQUAD& q = p[n - static_cast<int>(c.last.size()) + static_cast<int>(i)];
            EXPECT_EQ(q.rgbRed, c.last[i]);
            EXPECT_EQ(q.rgbGreen, c.last[i]);
            EXPECT_EQ(q.rgbBlue, c.last[i]);
        }
    }
}

TEST(Img, FlipAndCopies)
{
    for (bool dib : {false, true}) {
        SCOPED_TRACE(dib ? "DIB section" : "heap");
        Img img(3, 5, 24, dib);
        FillRows(img);
        const std::vector<unsigned char> before = ImgPixelBytes(img);
        // FlipHorizontal reverses the row order, so row y must match the earlier row 4 - y;
        // flipping twice restores the bytes.
        img.FlipHorizontal();
        std::vector<unsigned char> flipped = ImgPixelBytes(img);
        const size_t n = static_cast<size_t>(img.GetBytesPerLine());
        for (size_t y = 0; y < 5; ++y)
            EXPECT_TRUE(std::equal(flipped.begin() + static_cast<long>(y * n), flipped.begin() + static_cast<long>((y + 1) * n),
                                   before.begin() + static_cast<long>((4 - y) * n)))
                << "row " << y;
        img.FlipHorizontal();
        EXPECT_EQ(ImgPixelBytes(img), before);

        // Assigning an image to itself keeps its store.
        HBITMAP section = img.GetHBitmap();
        CDC* dc = img.GetDC();
        Img& self = img;
        // Self-assignment goes through a reference. The HBITMAP and DC checks below show the store
        // is kept, not rebuilt.
        img = self;
        EXPECT_EQ(ImgPixelBytes(img), before);
        EXPECT_EQ(img.GetHBitmap(), section);
        EXPECT_EQ(img.GetDC(), dc);

        // A copy takes the bytes and the target's own pixel choice.
        for (bool targetDib : {false, true}) {
            Img copy(targetDib);
            copy.SetTransparentColor(5);
            // Giving the source and the target different transparent colours shows that assignment
            // copies the source's value.
            img.SetTransparentColor(0x123456);
            // Assignment takes the pixels, depth and transparent colour, but the target keeps its
            // own heap-or-DIB choice. The copy constructor instead follows the source's choice.
            copy = img;
            EXPECT_EQ(ImgPixelBytes(copy), before);
            EXPECT_EQ(copy.GetBitsPerPixel(), 24);
            EXPECT_EQ(copy.GetHBitmap() != nullptr, targetDib);
            EXPECT_EQ(copy.GetTransparentColor(), 0x123456u);
            Img constructed(img);
            EXPECT_EQ(ImgPixelBytes(constructed), before);
            EXPECT_EQ(constructed.GetHBitmap() != nullptr, dib);
        }
    }
    // Odd height: the middle row stays.
    Img odd(1, 3, 8, false);
    FillRows(odd);
    odd.FlipHorizontal();
    // A 1 x 3 image at 8 bits has a 4-byte stride. Byte 4 starts the middle row, which keeps 0x11,
    // and byte 0 now holds the old last row, 0x12.
    EXPECT_EQ(ImgPixelBytes(odd)[4], 0x11);
    EXPECT_EQ(ImgPixelBytes(odd)[0], 0x12);
}

TEST(Img, PaletteCopies)
{
    for (bool dib : {false, true}) {
        SCOPED_TRACE(dib ? "DIB section" : "heap");
        Img eight(2, 2, 8, dib);
        // Entry i becomes red i, green 255 - i and blue 7, so every entry is distinct.
        for (int i = 0; i < 256; ++i) eight.SetPaletteEntry(static_cast<unsigned char>(i), RGB(BYTE(i), BYTE(255 - i), 7));
        EXPECT_EQ(eight.GetPalette()[1].rgbRed, 1);
        EXPECT_EQ(eight.GetPalette()[1].rgbGreen, 254);
        EXPECT_EQ(eight.GetPalette()[1].rgbBlue, 7);

        Img one(2, 2, 1, dib);
        // Copying from a 256-entry palette writes only as many entries as the target holds. Entry
        // 0 gets green 255 from the source's entry 0.
        one.SetPalette(eight);  // the two entries a 1-bit store has
        EXPECT_EQ(one.GetPalette()[0].rgbGreen, 255);
        EXPECT_EQ(one.GetPalette()[1].rgbRed, 1);
        EXPECT_EQ(one.GetPalette()[1].rgbGreen, 254);

        Img four(2, 2, 4, dib);
        std::vector<RGBQUAD> many(256, RGBQUAD{1, 2, 3, 4});
        // The count is clipped to the 16 entries a 4-bit store has; with start 14, only entries 14
        // and 15 are written.
        four.SetPalette(many.data(), 256, 0);     // only 16 are written
        four.SetPalette(many.data(), 4, 14);      // 14 and 15
        // An index beyond the palette is ignored without an exception.
        four.SetPaletteEntry(200, RGB(9, 9, 9));  // beyond: dropped
        four.SetPaletteEntry(100, 9, 9, 9);
        // rgbReserved 4 shows entries are copied whole, including the reserved byte.
        EXPECT_EQ(four.GetPalette()[15].rgbReserved, 4);
        Img twentyFour(2, 2, 24, dib);
        // A 24-bit store has no palette, so these calls write nothing and it still reports 0
        // colours.
        twentyFour.SetPalette(eight);  // nothing to write
        twentyFour.SetPalette(many.data(), 256, 0);
        EXPECT_EQ(twentyFour.GetNumOfColors(), 0);
    }
}

TEST(Img, Alpha)
{
    struct Case {
        int bpp;
        bool handling;
    };
    // Only 32-bit images accept HandleAlpha(true).
    const Case cases[] = {{1, false}, {4, false}, {8, false}, {16, false}, {24, false}, {32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Img img(3, 2, c.bpp, false);
        img.HandleAlpha(true);
        EXPECT_EQ(img.IsHandlingAlpha(), c.handling);
        // Turning alpha on sets the transparent colour to 0 at every depth, even where
        // IsHandlingAlpha stays false; turning it off restores COPAQUE.
        EXPECT_EQ(img.GetTransparentColor(), 0u);
        img.HandleAlpha(false);
        EXPECT_FALSE(img.IsHandlingAlpha());
        EXPECT_EQ(img.GetTransparentColor(), Img::COPAQUE);
        const std::vector<unsigned char> before = ImgPixelBytes(img);
        img.SetAlpha(0x80);
        const std::vector<unsigned char> after = ImgPixelBytes(img);
        if (c.bpp != 32) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Three 32-bit pixels make 12 bytes with no padding, so byte i % 4 == 3 is each alpha
        // byte. SetAlpha writes only those bytes, and the rest stay 0.
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], i % 4 == 3 ? 0x80 : 0) << i;
    }
}

TEST(Img, EmptyImage)
{
    Img img(4, 4, 8, false);
    // Clear leaves an image that isn't OK. Its accessors return null or zero, and Draw,
    // FlipHorizontal and SetAlpha must return without touching a store.
    img.Clear();
    EXPECT_FALSE(img.IsOK());
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetBitsPerPixel(), 0);
    EXPECT_EQ(img.GetPalette(), nullptr);
    EXPECT_EQ(img.CreateIterator(), nullptr);
    EXPECT_EQ(img.CreatePalette(), nullptr);
    EXPECT_EQ(img.MakeBitmap(), nullptr);
    EXPECT_EQ(img.GetDC(), nullptr);
    img.Draw(nullptr, 0, 0, SRCCOPY);
    img.FlipHorizontal();
    img.SetAlpha(1);
    ImgIterator it(img);
    EXPECT_FALSE(it.ItOK());
    // Assigning an empty image empties the target; copying from it changes nothing.
    Img target(2, 2, 24, true);
    Img before(target);
    // Copying bits from an empty source leaves the target's bytes as they were, unlike assignment
    // below, which empties it.
    target.CopyBits(img, nullptr);
    target.LogicalCopyBits(img, SRCCOPY);
    EXPECT_EQ(ImgPixelBytes(target), ImgPixelBytes(before));
    target = img;
    EXPECT_FALSE(target.IsOK());
    Img copy(img);
    EXPECT_FALSE(copy.IsOK());
}

TEST(Img, IteratorsByDepth)
{
    const int depths[] = {1, 4, 8, 16, 24, 32};
    for (int bpp : depths) {
        Img img(9, 2, bpp, false);
        // The unique_ptr takes ownership of the iterator CreateIterator returns for each depth.
        std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
        ASSERT_NE(it, nullptr) << bpp;
        // Writing white and reading a non-zero pixel back checks that each depth's iterator writes
        // and reads the same pixel.
        it->SetPixel(0xFFFFFF);
        EXPECT_NE(it->GetPixel(), 0u) << bpp;
    }
}
