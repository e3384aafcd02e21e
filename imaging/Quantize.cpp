/*
 * Builds a palette of at most 256 colours, either taken as given or chosen from images by median
 * cut, and keeps a grid of cells indexed by red/4, green/4 and blue/8 that serves two uses in
 * turn. MedianCut first fills the grid with pixel counts through GenerateHistogramRGB while
 * collecting distinct colours. When those colours fit the free entries they are used as they are;
 * otherwise MCSelectColorsRGB splits boxes of cells and averages each box into one entry. Each
 * Init that succeeds ends by clearing the grid, and FillInverseCmapRgb then reuses it as an
 * inverse colour map, holding the nearest entry plus one so that 0 means not yet computed.
 */
#include "Quantize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Img.h"
#include "ImgIterator.h"

namespace {

// Scaled side lengths of a box: 4 colour units per red or green cell and 8
// per blue cell, each times the channel weight 30.
constexpr int kRedScale = 120;
constexpr int kGreenScale = 120;
constexpr int kBlueScale = 240;
constexpr int kWeight = 30;

// Sum of the squared scaled sides; for the whole grid that is 7560² + 7560² + 7440² = 169,660,800,
// which still fits an int.
int Volume(const MCBox& b)
{
    const int r = (b.rMax - b.rMin) * kRedScale, g = (b.gMax - b.gMin) * kGreenScale,
              bl = (b.bMax - b.bMin) * kBlueScale;
    return r * r + g * g + bl * bl;
}

}  // namespace

Quantize::Quantize() = default;

// Goes through operator=, so the grid, whether it holds counts or inverse-map entries, is copied
// along with the palette.
Quantize::Quantize(const Quantize& other) { *this = other; }

Quantize& Quantize::operator=(const Quantize& other)
{
    if (&other == this) return *this;
    _nColors = other._nColors;
    _nUsed = other._nUsed;
    std::memcpy(_palette, other._palette, sizeof _palette);
    std::memcpy(_histogram, other._histogram, sizeof _histogram);
    _nDistinct = other._nDistinct;
    _tooMany = other._tooMany;
    return *this;
}

Quantize::~Quantize() = default;

// Zero is both an empty histogram cell and an inverse-map cell not yet filled, so this is called
// after counting is done and whenever the palette changes.
void Quantize::ClearGrid() { std::memset(_histogram, 0, sizeof _histogram); }

bool Quantize::Init(const RGBQUAD* colors, int count)
{
    if (count < 1 || count > 256 || !colors) return false;
    // A given palette has every entry in use.
    _nColors = _nUsed = count;
    std::memcpy(_palette, colors, static_cast<size_t>(count) * sizeof(RGBQUAD));
    ClearGrid();
    return true;
}

bool Quantize::Init(const PALETTEENTRY* entries, int count)
{
    if (count < 1 || count > 256 || !entries) return false;
    RGBQUAD colors[256];
    // RGBQUAD is laid out blue, green, red, reserved.
    for (int i = 0; i < count; ++i) colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return Init(colors, count);
}

bool Quantize::Init(HPALETTE palette)
{
    PALETTEENTRY entries[256];
    // A failed read returns 0 entries, which the count check below rejects.
    const UINT read = GetPaletteEntries(palette, 0, 256, entries);
    return Init(entries, static_cast<int>(read));
}

bool Quantize::Init(const Img& image)
{
    // 0 means the image has no palette, and nothing is changed.
    const int count = image.GetNumOfColors();
    if (count == 0) return false;
    return Init(image.GetPalette(), count);
}

bool Quantize::Init(const Img* images, int imageCount, int nColors, Method method, const RGBQUAD* fixedColors,
                    const bool* fixedFlags)
{
    // Any other method leaves the palette as it was and only clears the grid.
    if (method == MEDIAN_CUT && !MedianCut(images, imageCount, nColors, method, fixedColors, fixedFlags)) return false;
    ClearGrid();
    return true;
}

bool Quantize::Init(const Img& image, int nColors, Method method, const RGBQUAD* fixedColors, const bool* fixedFlags)
{
    return Init(&image, 1, nColors, method, fixedColors, fixedFlags);
}

bool Quantize::MedianCut(const Img* images, int imageCount, int nColors, Method, const RGBQUAD* fixedColors,
                         const bool* fixedFlags)
{
    if (nColors < 1 || nColors > 256 || (imageCount > 0 && !images)) return false;
    static const bool kAllFree[256] = {};
    // Both arrays are needed for fixed entries; with only one of them, every entry counts as free.
    const bool fixedGiven = fixedColors && fixedFlags;
    if (!fixedGiven) fixedFlags = kAllFree;

    _tooMany = false;
    _nDistinct = 0;
    _nColors = nColors;
    // freeCount is how many entries are left for chosen colours, e.g. nColors 16 with 2 fixed
    // gives 14.
    int freeCount = nColors;
    for (int i = 0; i < nColors; ++i)
        if (fixedFlags[i]) --freeCount;
    ClearGrid();

    // Red, green, blue of each distinct colour in order of first appearance.
    unsigned char distinct[256 * 3];
    // One histogram and one distinct list cover all the images together, so the palette fits them
    // jointly.
    for (int i = 0; i < imageCount; ++i) GenerateHistogramRGB(images[i], freeCount, distinct);
    _nUsed = _nDistinct;

    // Fixed entries hold the caller's colour; free ones too when given, else
    // black until a colour is chosen for them.
    for (int j = 0; j < nColors; ++j) _palette[j] = fixedGiven ? fixedColors[j] : RGBQUAD{0, 0, 0, 0};

    if (_tooMany) {
        MCSelectColorsRGB(freeCount, fixedFlags);
    } else {
        // Free entries take the exact colours in order of first appearance; any free entries left
        // over stay as set above.
        for (int j = 0, k = 0; j < nColors && k < _nDistinct; ++j) {
            if (fixedFlags[j]) continue;
            _palette[j].rgbRed = distinct[3 * k];
            _palette[j].rgbGreen = distinct[3 * k + 1];
            _palette[j].rgbBlue = distinct[3 * k + 2];
            ++k;
        }
    }
    return true;
}

void Quantize::GenerateHistogramRGB(const Img& image, int freeCount, unsigned char* distinct)
{
    // The cursor only reads the pixels.
    std::unique_ptr<ImgIteratorN> it(const_cast<Img&>(image).CreateIterator());
    if (!it) return;
    // The last colour found among the distinct ones (runs of one colour are common).
    DWORD last = 0xFFFFFFFF;
    do {
        const DWORD c = it->GetPixelColor();
        // The pixel colour holds red in its low byte and blue in the third.
        const int red = c & 0xFF, green = c >> 8 & 0xFF, blue = c >> 16 & 0xFF;
        // For example, colour (200, 100, 50) counts in cell [50][25][6].
        int& cell = _histogram[red >> 2][green >> 2][blue >> 3];
        // The count is kept in unsigned arithmetic, so it wraps rather than overflowing a signed
        // int.
        cell = static_cast<int>(static_cast<unsigned>(cell) + 1u);
        // Counting goes on over every pixel, but the distinct list stops growing once it has
        // overflowed.
        if (_tooMany || c == last) continue;
        last = c;
        bool known = false;
        for (int k = 0; k < _nDistinct && !known; ++k)
            known = distinct[3 * k] == red && distinct[3 * k + 1] == green && distinct[3 * k + 2] == blue;
        if (known) continue;
        // The list holds at most freeCount colours (at most 256), so the buffer of 256 × 3 bytes
        // is enough; one colour more sets _tooMany and ends the exact path.
        if (++_nDistinct > freeCount) {
            _tooMany = true;
            continue;
        }
        unsigned char* to = distinct + 3 * (_nDistinct - 1);
        to[0] = static_cast<unsigned char>(red);
        to[1] = static_cast<unsigned char>(green);
        to[2] = static_cast<unsigned char>(blue);
    } while (it->NextStep());
}

void Quantize::MCSelectColorsRGB(int freeCount, const bool* fixedFlags)
{
    if (freeCount <= 0) return;
    std::vector<MCBox> boxes(static_cast<size_t>(freeCount));
    // One box spans the whole grid before it is shrunk to the cells in use.
    boxes[0] = MCBox{0, 63, 0, 63, 0, 31, 0, 0};
    UpdateBoxRgb(&boxes[0]);
    _nUsed = MedianCutRgb(boxes.data(), 1, freeCount);
    // Boxes go to the free entries in order; if fewer boxes were made than there are free entries,
    // the rest keep their earlier colour.
    for (int j = 0, i = 0; j < _nColors && i < _nUsed; ++j) {
        if (fixedFlags[j]) continue;
        ComputeColorRgb(&boxes[static_cast<size_t>(i)], j);
        ++i;
    }
}

// Shrinks each side that spans more than one cell to the first and last slice holding a count; a
// box with no counts keeps its bounds.
void Quantize::UpdateBoxRgb(MCBox* box)
{
    auto any = [this](int r0, int r1, int g0, int g1, int b0, int b1) {
        for (int r = r0; r <= r1; ++r)
            for (int g = g0; g <= g1; ++g)
                for (int b = b0; b <= b1; ++b)
                    if (_histogram[r][g][b]) return true;
        return false;
    };
    MCBox& x = *box;
    if (x.rMax > x.rMin) {
        for (int r = x.rMin; r <= x.rMax; ++r)
            if (any(r, r, x.gMin, x.gMax, x.bMin, x.bMax)) {
                x.rMin = r;
                break;
            }
        for (int r = x.rMax; r >= x.rMin; --r)
            if (any(r, r, x.gMin, x.gMax, x.bMin, x.bMax)) {
                x.rMax = r;
                break;
            }
    }
    if (x.gMax > x.gMin) {
        for (int g = x.gMin; g <= x.gMax; ++g)
            if (any(x.rMin, x.rMax, g, g, x.bMin, x.bMax)) {
                x.gMin = g;
                break;
            }
        for (int g = x.gMax; g >= x.gMin; --g)
            if (any(x.rMin, x.rMax, g, g, x.bMin, x.bMax)) {
                x.gMax = g;
                break;
            }
    }
    if (x.bMax > x.bMin) {
        for (int b = x.bMin; b <= x.bMax; ++b)
            if (any(x.rMin, x.rMax, x.gMin, x.gMax, b, b)) {
                x.bMin = b;
                break;
            }
        for (int b = x.bMax; b >= x.bMin; --b)
            if (any(x.rMin, x.rMax, x.gMin, x.gMax, b, b)) {
                x.bMax = b;
                break;
            }
    }
    x.volume = Volume(x);
    // colorCount is the number of occupied cells, not of pixels.
    int count = 0;
    for (int r = x.rMin; r <= x.rMax; ++r)
        for (int g = x.gMin; g <= x.gMax; ++g)
            for (int b = x.bMin; b <= x.bMax; ++b)
                if (_histogram[r][g][b]) ++count;
    x.colorCount = count;
}

int Quantize::MedianCutRgb(MCBox* boxes, int boxCount, int wanted)
{
    while (boxCount < wanted) {
        // By population while at most half the boxes exist, then by volume;
        // the earliest of equal boxes.
        MCBox* chosen = nullptr;
        int largest = 0;
        // For example, with 8 boxes wanted, the splits that make boxes 2 to 5 go by population and
        // those that make 6 to 8 go by volume.
        const bool byPopulation = 2 * boxCount <= wanted;
        for (int i = 0; i < boxCount; ++i) {
            const MCBox& b = boxes[i];
            if (byPopulation) {
                // A box of a single cell has volume 0 and cannot be split.
                if (b.colorCount > largest && b.volume > 0) {
                    chosen = &boxes[i];
                    largest = b.colorCount;
                }
            } else if (b.volume > largest) {
                chosen = &boxes[i];
                largest = b.volume;
            }
        }
        // Stops early when every box is a single cell, so fewer boxes than wanted may come back.
        if (!chosen) break;
        MCBox& added = boxes[boxCount];
        added = *chosen;
        // Sides are compared after scaling, so a blue cell counts twice as long as a red one; the
        // whole grid gives red 7560, green 7560 and blue 7440, so green is cut first.
        const int red = (chosen->rMax - chosen->rMin) * kRedScale;
        const int green = (chosen->gMax - chosen->gMin) * kGreenScale;
        const int blue = (chosen->bMax - chosen->bMin) * kBlueScale;
        // Ties favour green, then red, blue last.
        int axis = 1, longest = green;
        if (red > longest) axis = 0, longest = red;
        if (blue > longest) axis = 2;
        switch (axis) {
        case 0: {
            // The chosen box keeps [min, m] and the new one takes [m + 1, max]; red 0..63 splits
            // into 0..31 and 32..63.
            const int m = (chosen->rMin + chosen->rMax) / 2;
            chosen->rMax = m;
            added.rMin = m + 1;
            break;
        }
        case 1: {
            const int m = (chosen->gMin + chosen->gMax) / 2;
            chosen->gMax = m;
            added.gMin = m + 1;
            break;
        }
        default: {
            const int m = (chosen->bMin + chosen->bMax) / 2;
            chosen->bMax = m;
            added.bMin = m + 1;
            break;
        }
        }
        UpdateBoxRgb(chosen);
        UpdateBoxRgb(&added);
        ++boxCount;
    }
    return boxCount;
}

void Quantize::ComputeColorRgb(MCBox* box, int entry)
{
    long long total = 0, red = 0, green = 0, blue = 0;
    for (int r = box->rMin; r <= box->rMax; ++r)
        for (int g = box->gMin; g <= box->gMax; ++g)
            for (int b = box->bMin; b <= box->bMax; ++b) {
                const long long c = static_cast<unsigned>(_histogram[r][g][b]);
                if (c == 0) continue;
                total += c;
                // Each cell contributes its centre in colour units: red cell r spans 4r..4r+3 and
                // blue cell b spans 8b..8b+7.
                red += (r * 4 + 2) * c;
                green += (g * 4 + 2) * c;
                blue += (b * 8 + 4) * c;
            }
    RGBQUAD& to = _palette[entry];
    if (total == 0) {
        to.rgbRed = to.rgbGreen = to.rgbBlue = 0;
        return;
    }
    // The mean is rounded to nearest; cells r = 10 (count 3) and r = 11 (count 1) give (126 + 46 +
    // 2) / 4 = 43.
    to.rgbRed = static_cast<BYTE>((red + total / 2) / total);
    to.rgbGreen = static_cast<BYTE>((green + total / 2) / total);
    to.rgbBlue = static_cast<BYTE>((blue + total / 2) / total);
}

void Quantize::FillInverseCmapRgb(int redCell, int greenCell, int blueCell) const
{
    // These values align the cell to its block of 8 × 8 × 4 cells; red cell 21 gives r0 = 16 and
    // minRed = 66, which is the centre of cell 16 (16 × 4 + 2).
    const int r0 = redCell & ~7, g0 = greenCell & ~7, b0 = blueCell & ~3;
    // Centre of the box's first cell, in colour units.
    const int minRed = (redCell >> 3) * 32 + 2, minGreen = (greenCell >> 3) * 32 + 2,
              minBlue = (blueCell >> 2) * 32 + 4;
    int candidates[256];
    const int count = FindNearbyColors(minRed, minGreen, minBlue, candidates);
    int best[8 * 8 * 4];
    FindBestColors(minRed, minGreen, minBlue, count, candidates, best);
    const int* from = best;
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) _histogram[r0 + r][g0 + g][b0 + b] = *from++ + 1;
}

int Quantize::FindNearbyColors(int minRed, int minGreen, int minBlue, int* candidates) const
{
    const int mins[3] = {minRed, minGreen, minBlue};
    // The last cell centre of the block lies 7 × 4 units further along red and green and 3 × 8
    // units along blue.
    const int maxs[3] = {minRed + 28, minGreen + 28, minBlue + 24};
    int minDist[256];
    int limit = 0x7FFFFFFF;
    for (int i = 0; i < _nColors; ++i) {
        const int values[3] = {_palette[i].rgbRed, _palette[i].rgbGreen, _palette[i].rgbBlue};
        int near = 0, far = 0;
        for (int a = 0; a < 3; ++a) {
            const int x = values[a], lo = mins[a], hi = maxs[a], centre = (lo + hi) >> 1;
            int n, f;
            if (x < lo) {
                n = (x - lo) * kWeight;
                f = (x - hi) * kWeight;
            } else if (x > hi) {
                n = (x - hi) * kWeight;
                f = (x - lo) * kWeight;
            } else {
                n = 0;
                // Inside the range on an axis, the farthest point is the end on the other side of
                // the centre.
                f = (x <= centre ? x - hi : x - lo) * kWeight;
            }
            near += n * n;
            far += f * f;
        }
        minDist[i] = near;
        // limit is the smallest distance to a farthest corner; some entry lies within it of every
        // cell, so an entry whose nearest distance exceeds it can never be chosen.
        limit = std::min(limit, far);
    }
    int count = 0;
    // The entry that sets limit always passes this test, so at least one candidate remains.
    for (int i = 0; i < _nColors; ++i)
        if (minDist[i] <= limit) candidates[count++] = i;
    return count;
}

void Quantize::FindBestColors(int minRed, int minGreen, int minBlue, int candidateCount, int* candidates,
                              int* best) const
{
    int bestDist[8 * 8 * 4];
    std::fill(std::begin(bestDist), std::end(bestDist), 0x7FFFFFFF);
    std::fill(best, best + 8 * 8 * 4, 0);
    for (int c = 0; c < candidateCount; ++c) {
        const int i = candidates[c];
        const int dr = (minRed - _palette[i].rgbRed) * kWeight;
        const int dg = (minGreen - _palette[i].rgbGreen) * kWeight;
        const int db = (minBlue - _palette[i].rgbBlue) * kWeight;
        int dist0 = dr * dr + dg * dg + db * db;
        // One red step moves the centre 4 units (120 weighted), so the squared distance grows by
        // 240·dr + 120², and each later step by 28800 more.
        int incRed = dr * 240 + 14400;
        int cell = 0;
        for (int r = 0; r < 8; ++r) {
            int dist1 = dist0, incGreen = dg * 240 + 14400;
            for (int g = 0; g < 8; ++g) {
                // Blue steps are 8 units (240 weighted): 480·db + 240², rising by 115200 each
                // step.
                int dist2 = dist1, incBlue = db * 480 + 57600;
                for (int b = 0; b < 4; ++b, ++cell) {
                    // A strict comparison keeps the earliest candidate on a tie, and candidates
                    // come in palette order.
                    if (dist2 < bestDist[cell]) {
                        bestDist[cell] = dist2;
                        best[cell] = i;
                    }
                    dist2 += incBlue;
                    incBlue += 115200;
                }
                dist1 += incGreen;
                incGreen += 28800;
            }
            dist0 += incRed;
            incRed += 28800;
        }
    }
}
