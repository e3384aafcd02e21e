/*
 * Tests drawing `Img` images onto device contexts, and converting them to and from `CBitmap` and
 * `CPalette`. `MakeImage` fills every palette entry and pixel with values that vary with position.
 * `ColourAt` reads a pixel's displayed colour back through the depth's own iterator. `MakeDC`
 * gives a Cairo-backed DC painted with `kBackground`, so untouched pixels stay recognisable. Pixel
 * tests compare every DC pixel with the expected image colour, combined by the rop where one
 * applies. `CRecordingDC` tests check which device call each store kind issues and with which
 * arguments. The interchange tests round-trip images and check the exception codes thrown for
 * unsupported depths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CMemoryDC.h"
#include "CRecordingDC.h"
#include "Img.h"
#include "ImgImpl.h"
#include "ImgIterator.h"

namespace {

// Depths every loop runs over; most tests build each one both as a heap store and as a DIB
// section.
const int kDepths[] = {1, 4, 8, 16, 24, 32};

// A distinct value for each pixel, spread over the depth's range.
DWORD ValueAt(int bpp, int x, int y)
{
    // Steps of 7 across and 13 down keep neighbours apart; for example (1, 2) gives v = 34, so 0
    // at 1 bit, 2 at 4 bits and (34 * 37) & 255 = 234 at 8 bits.
    const DWORD v = static_cast<DWORD>(x * 7 + y * 13 + 1);
    switch (bpp) {
    case 1: return v & 1;
    case 4: return v & 15;
    case 8: return (v * 37) & 255;
    // Above 8 bits the value is a colour with top byte 0xA5; the `BYTE` casts wrap each channel
    // into 0..255.
    default: return RGB(BYTE(v * 40), BYTE(255 - v * 17), BYTE(v * 91)) | 0xA5000000u;
    }
}

// An image of the depth with a palette of distinct colours and distinct pixels.
std::unique_ptr<Img> MakeImage(int width, int height, int bpp, bool dib)
{
    auto img = std::make_unique<Img>(width, height, bpp, dib);
    // `GetNumOfColors` bounds the loop, so only the palette entries the depth has are set; the
    // channel expressions wrap through `BYTE` for large i.
    for (int i = 0; i < img->GetNumOfColors(); ++i)
        img->SetPaletteEntry(static_cast<unsigned char>(i), RGB(BYTE(i * 3 + 1), BYTE(200 - i), BYTE(i * 11)));
    // One cursor of the depth's own iterator type, freed by the `unique_ptr`, positioned anew for
    // each pixel.
    std::unique_ptr<ImgIteratorN> it(img->CreateIterator());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            it->SetPos(x, y);
            it->SetPixel(ValueAt(bpp, x, y));
        }
    return img;
}

// `GetPixelColor` turns indices into palette colours, so palette depths compare as the colour the
// device shows, not the raw index.
COLORREF ColourAt(Img& img, int x, int y)
{
    std::unique_ptr<ImgIteratorN> it(img.CreateIterator());
    it->SetPos(x, y);
    return it->GetPixelColor();
}

std::string Name(int bpp, bool dib) { return std::to_string(bpp) + (dib ? " bits, DIB section" : " bits, heap"); }

const COLORREF kBackground = RGB(0xF0, 0x0F, 0x5A);

std::unique_ptr<CCairoDC> MakeDC(int width, int height)
{
    auto dc = std::make_unique<CCairoDC>(width, height);
    RECT all{0, 0, width, height};
    // A known destination is needed because `SRCAND` and `SRCINVERT` results depend on it.
    dc->FillRect(&all, kBackground);
    return dc;
}

}  // namespace

// Draw(dc, x, y, rop) places every pixel, combined by the rop, for every depth
// and both kinds of store; Draw(dc, r, rop) draws the part r of the image at r.
TEST(ImgDraw, PlacesEveryPixel)
{
    const DWORD rops[] = {SRCCOPY, SRCAND, SRCINVERT, NOTSRCCOPY};
    // Models each tested rop on `COLORREF`s; `NOTSRCCOPY` masks to 24 bits because `~s` also sets
    // the top byte.
    auto combine = [](DWORD rop, COLORREF s, COLORREF d) -> COLORREF {
        switch (rop) {
        case SRCAND: return s & d;
        case SRCINVERT: return s ^ d;
        case NOTSRCCOPY: return ~s & 0xFFFFFF;
        default: return s;
        }
    };
    for (int bpp : kDepths)
        for (bool dib : {false, true})
            for (DWORD rop : rops) {
                SCOPED_TRACE(Name(bpp, dib) + ", rop " + std::to_string(rop));
                std::unique_ptr<Img> img = MakeImage(7, 5, bpp, dib);
                auto dc = MakeDC(12, 10);
                // A 7 x 5 image at (2, 3) covers DC columns 2..8 and rows 3..7, the bounds tested
                // below; DC pixel (x, y) shows image pixel (x - 2, y - 3).
                img->Draw(dc.get(), 2, 3, rop);
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 12; ++x) {
                        const bool inside = x >= 2 && x < 9 && y >= 3 && y < 8;
                        const COLORREF want = inside ? combine(rop, ColourAt(*img, x - 2, y - 3), kBackground) : kBackground;
                        ASSERT_EQ(dc->GetPixel(x, y), want) << "at " << x << ", " << y;
                    }
                auto part = MakeDC(12, 10);
                // `r` serves as both the source part and the destination, so DC pixel (x, y) shows
                // image pixel (x, y); right and bottom are exclusive, giving columns 1..3 and rows
                // 2..4.
                const CRect r(1, 2, 4, 5);
                img->Draw(part.get(), r, rop);
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 12; ++x) {
                        const COLORREF want =
                            r.PtInRect(CPoint(x, y)) ? combine(rop, ColourAt(*img, x, y), kBackground) : kBackground;
                        ASSERT_EQ(part->GetPixel(x, y), want) << "part at " << x << ", " << y;
                    }
            }
}

// The calls a store makes: heap stores pass the rop to StretchDIBits, DIB
// sections to BitBlt (each form).
TEST(ImgDraw, CallsMade)
{
    // `call` names the only device call the case expects; heap `SRCCOPY` goes through
    // `SetDIBitsToDevice`, every other case through a call that carries the rop.
    struct Case {
        const char* name;
        bool dib;
        DWORD rop;
        const char* call;
    };
    const Case cases[] = {
        {"heap SRCCOPY", false, SRCCOPY, "SetDIBitsToDevice"},
        {"heap SRCAND", false, SRCAND, "StretchDIBits"},
        {"DIB section SRCCOPY", true, SRCCOPY, "BitBlt"},
        {"DIB section SRCAND", true, SRCAND, "BitBlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img img(4, 3, 24, c.dib);
        CRecordingDC dc;
        // The three `Draw` forms, one after another on the same recording DC.
        img.Draw(&dc, CRect(0, 0, 4, 3), c.rop);
        img.Draw(&dc, 5, 6, c.rop);
        img.Draw(&dc, CRect(1, 1, 3, 3), 1, 0, c.rop);
        const std::vector<CRecordingDC::Call> calls = dc.GetCalls(c.call);
        // Exactly one call of the named kind per `Draw` form.
        ASSERT_EQ(calls.size(), 3u);
        for (const CRecordingDC::Call& call : calls) {
            if (std::string(c.call) == "SetDIBitsToDevice") continue;  // no rop there
            // The rop is checked as the last recorded argument.
            EXPECT_EQ(static_cast<DWORD>(call.args.back()), c.rop);
        }
        // No other calls were recorded, so each `Draw` makes a single device call.
        EXPECT_EQ(dc.GetCalls().size(), 3u);
    }
}

TEST(ImgDraw, Stretch)
{
    for (int bpp : kDepths)
        for (bool dib : {false, true}) {
            SCOPED_TRACE(Name(bpp, dib));
            std::unique_ptr<Img> img = MakeImage(3, 2, bpp, dib);
            auto dc = MakeDC(8, 6);
            // 3 x 2 stretched into a 6 x 4 area at (1, 1), so each source pixel fills a 2 x 2
            // block; for example DC (4, 3) shows source ((4 - 1) / 2, (3 - 1) / 2) = (1, 1).
            img->Stretch(dc.get(), CRect(1, 1, 7, 5), CRect(0, 0, 3, 2), SRCCOPY);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
                    const COLORREF want = inside ? ColourAt(*img, (x - 1) / 2, (y - 1) / 2) : kBackground;
                    ASSERT_EQ(dc->GetPixel(x, y), want) << "at " << x << ", " << y;
                }
            // A part of the image, halved.
            auto half = MakeDC(4, 4);
            // Source part (1, 0)-(3, 2) shrunk to one pixel; the test accepts any of the four
            // source pixels as the sample and only checks that nothing spills into (1, 0).
            img->Stretch(half.get(), CRect(0, 0, 1, 1), CRect(1, 0, 3, 2), SRCCOPY);
            const COLORREF sampled = half->GetPixel(0, 0);
            EXPECT_TRUE(sampled == ColourAt(*img, 1, 0) || sampled == ColourAt(*img, 2, 1) ||
                        sampled == ColourAt(*img, 1, 1) || sampled == ColourAt(*img, 2, 0));
            EXPECT_EQ(half->GetPixel(1, 0), kBackground);
        }
}

// A 10 x 10 image tiled over (0, 0, 25, 25) with offset (5, 5): nine clipped
// tiles, grid lines at 5 and 15.
TEST(ImgDraw, Tiles)
{
    for (bool dib : {false, true}) {
        SCOPED_TRACE(dib ? "DIB section" : "heap");
        std::unique_ptr<Img> img = MakeImage(10, 10, 24, dib);
        auto dc = MakeDC(30, 30);
        // Offset (5, 5) means DC (0, 0) shows image (5, 5); tiles start at 0, 5 and 15 on each
        // axis, the first 5 wide, the middle 10, the last clipped at 25.
        img->DrawTiled(dc.get(), CRect(0, 0, 25, 25), CPoint(5, 5));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const COLORREF want = x < 25 && y < 25 ? ColourAt(*img, (x + 5) % 10, (y + 5) % 10) : kBackground;
                ASSERT_EQ(dc->GetPixel(x, y), want) << "at " << x << ", " << y;
            }
        CRecordingDC recording;
        img->DrawTiled(&recording, CRect(0, 0, 25, 25), CPoint(5, 5));
        // `args[0]` and `args[1]` are read as each tile's destination left and top.
        const auto calls = recording.GetCalls(dib ? "BitBlt" : "SetDIBitsToDevice");
        ASSERT_EQ(calls.size(), 9u);
        std::vector<LONG> lefts, tops;
        for (const auto& call : calls) {
            lefts.push_back(call.args[0]);
            tops.push_back(call.args[1]);
        }
        // Nine tiles in row order: left varies fastest within each band of tops.
        EXPECT_EQ(lefts, (std::vector<LONG>{0, 5, 15, 0, 5, 15, 0, 5, 15}));
        EXPECT_EQ(tops, (std::vector<LONG>{0, 0, 0, 5, 5, 5, 15, 15, 15}));
        // Negative positions tile the same grid.
        auto shifted = MakeDC(30, 30);
        // Adding 10 before the second `%` turns C++'s negative remainders into image positions;
        // for example x = 0 gives (-3 + 10) % 10 = 7.
        img->DrawTiled(shifted.get(), CRect(0, 0, 25, 25), CPoint(-13, -2));
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_EQ(shifted->GetPixel(x, y), ColourAt(*img, ((x - 13) % 10 + 10) % 10, ((y - 2) % 10 + 10) % 10));
    }
}

// Drawing into a memory DC's bitmap, the layer MakeBitmap builds on.
TEST(ImgDraw, MemoryDC)
{
    std::unique_ptr<Img> img = MakeImage(4, 3, 8, false);
    CMemoryDC memory;
    // A fresh `CMemoryDC` has no device; the following `Draw` is expected to do nothing and not
    // fail.
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);
    img->Draw(&memory, 0, 0, SRCCOPY);  // no device yet: nothing
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 4, 3));
    // `SelectBitmap` is expected to return the previously selected bitmap, which is null on a new
    // DC.
    EXPECT_EQ(memory.SelectBitmap(bitmap), nullptr);
    img->Draw(&memory, 0, 0, SRCCOPY);
    auto dc = MakeDC(4, 3);
    // Copying the memory bitmap into a Cairo DC is how its pixels are read back.
    dc->BitBlt(0, 0, 4, 3, &memory, 0, 0, SRCCOPY);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dc->GetPixel(x, y), ColourAt(*img, x, y)) << x << ", " << y;
    memory.DeleteDC();
}

TEST(ImgInterchange, BitmapsAndPalettes)
{
    for (int bpp : kDepths)
        for (bool dib : {false, true}) {
            SCOPED_TRACE(Name(bpp, dib));
            std::unique_ptr<Img> img = MakeImage(5, 4, bpp, dib);
            // `MakeBitmap` is expected to give 32 bits per pixel whatever the image's depth.
            std::unique_ptr<CBitmap> bitmap(img->MakeBitmap());
            ASSERT_NE(bitmap, nullptr);
            BITMAP bm{};
            ASSERT_TRUE(bitmap->GetBitmap(&bm));
            EXPECT_EQ(bm.bmWidth, 5);
            EXPECT_EQ(bm.bmHeight, 4);
            EXPECT_EQ(bm.bmBitsPixel, 32);
            Img back(true);
            // Reading a 32-bit bitmap back, with no palette.
            back.CreateFromBitmap(*bitmap, nullptr);
            EXPECT_EQ(back.GetBitsPerPixel(), 32);
            EXPECT_EQ(back.GetHBitmap(), nullptr);  // pixels on the heap from now on
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) ASSERT_EQ(ColourAt(back, x, y), ColourAt(*img, x, y)) << x << ", " << y;
            Img constructed(*bitmap, nullptr);
            EXPECT_EQ(ColourAt(constructed, 4, 3), ColourAt(*img, 4, 3));
        }

    // A depth no store has: code 5, the image keeps its store.
    std::unique_ptr<Img> img = MakeImage(3, 3, 8, false);
    CBitmap twoBits;
    ASSERT_TRUE(twoBits.CreateBitmap(4, 4, 1, 2, nullptr));
    int code = 0;
    try {
        img->CreateFromBitmap(twoBits, nullptr);
    } catch (const Img::Exception& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 5);
    ASSERT_TRUE(img->IsOK());
    EXPECT_EQ(img->GetWidth(), 3);
    EXPECT_EQ(ColourAt(*img, 2, 2), RGB(BYTE(ValueAt(8, 2, 2) * 3 + 1), BYTE(200 - ValueAt(8, 2, 2)), BYTE(ValueAt(8, 2, 2) * 11)));

    // A store of another depth than the bitmap's: code 3.
    CBitmap screen;
    // The test expects the screen-compatible bitmap's depth to differ from 24, so building a
    // 24-bit store from it throws code 3.
    ASSERT_TRUE(screen.CreateCompatibleBitmap(nullptr, 2, 2));
    code = 0;
    try {
        ImgImpl24 store(screen, nullptr, false);
    } catch (const Img::Exception& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 3);

    // A device bitmap of 8 bits takes the colours of the palette given.
    CBitmap eight;
    const unsigned char indices[4] = {0, 1, 2, 3};
    ASSERT_TRUE(eight.CreateBitmap(2, 2, 1, 8, indices));
    // A one-entry palette, version 0x300, whose only entry is (10, 20, 30).
    LOGPALETTE lp{0x300, 1, {{10, 20, 30, 0}}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&lp));
    Img fromEight(eight, &palette);
    EXPECT_EQ(fromEight.GetBitsPerPixel(), 8);
    EXPECT_EQ(ColourAt(fromEight, 0, 0), RGB(10, 20, 30));
    Img fromEightDefault(eight, nullptr);
    // With no palette given, index 1 is expected to read RGB(128, 0, 0).
    EXPECT_EQ(ColourAt(fromEightDefault, 1, 0), RGB(128, 0, 0));
}

TEST(ImgInterchange, Palettes)
{
    struct Case {
        int bpp;
        int entries;  // 0: no palette
    };
    // Palette depths expect 2^bpp entries; deeper images must give a null `CPalette`.
    const Case cases[] = {{1, 2}, {4, 16}, {8, 256}, {16, 0}, {24, 0}, {32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        std::unique_ptr<Img> img = MakeImage(2, 2, c.bpp, false);
        std::unique_ptr<CPalette> palette(img->CreatePalette());
        if (c.entries == 0) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->GetEntryCount(), c.entries);
        std::vector<PALETTEENTRY> entries(static_cast<size_t>(c.entries));
        EXPECT_EQ(palette->GetPaletteEntries(0, static_cast<UINT>(c.entries), entries.data()), static_cast<UINT>(c.entries));
        for (int i = 0; i < c.entries; ++i) {
            const RGBQUAD& q = img->GetPalette()[i];
            // Each `PALETTEENTRY` must match the image's `RGBQUAD` channel by channel, with
            // `peFlags` 0.
            ASSERT_TRUE(entries[size_t(i)].peRed == q.rgbRed && entries[size_t(i)].peGreen == q.rgbGreen &&
                        entries[size_t(i)].peBlue == q.rgbBlue && entries[size_t(i)].peFlags == 0)
                << i;
        }
        // The palette read back into a fresh image of the depth.
        Img other(2, 2, c.bpp, true);
        // Feeding the `CPalette` back must reproduce the `RGBQUAD` table byte for byte, 4 bytes
        // per entry.
        other.SetPalette(palette.get());
        EXPECT_EQ(std::memcmp(other.GetPalette(), img->GetPalette(), 4 * static_cast<size_t>(c.entries)), 0);
    }
}
