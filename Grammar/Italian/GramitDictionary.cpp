/*
 * Keeps paged word lists from a container in per-slot heap caches and finds a word by a halving
 * search inside the page of its two-letter bucket. GramitSetDictionary names a slot, and
 * GramitOpenDictionary must run next: it checks the signatures of the page and index files, loads
 * the index of page end offsets and allocates the cache. GramitLoadPage then makes a bucket's page
 * resident, and GramitLookupDictionary searches that page with a key from GramitPackExtended. The
 * cache begins with a bitmap of resident buckets, a page count and per-page tables of bucket,
 * offset, room and score, and page bytes start at offset 788.
 */
#include "GramitDictionary.h"

#include <cstring>

#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitServices.h"
#include "GramitState.h"

namespace {

// One bucket for each pair of first letters a–z, 26 × 26. A word starting "ca" falls in bucket 2 ×
// 26 + 0 = 52.
constexpr int kBuckets = 676;
constexpr int kIndexEntries = 1014;
constexpr DWORD kIndexBytes = 4 * kIndexEntries;
constexpr int kMaxPages = 100;
constexpr WORD kCacheStart = 788;
constexpr WORD kCacheSpare = 256;
constexpr int kCountAt = 86, kBucketsAt = 88, kOffsetsAt = 288, kRoomsAt = 488, kScoresAt = 687;

WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
DWORD U32(const BYTE* at) { return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24; }
void PutU16(BYTE* at, DWORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kGramitDictionarySlots; }

// The page of bucket k: its start in the page file (after the 8-byte head)
// and size; false when the index puts it outside the file.
bool PageOf(const GramitDictionarySlot& d, int k, DWORD& start, DWORD& size)
{
    // Index entry k is where bucket k's page ends, so the page starts at the previous entry, or at
    // 0 for bucket 0. With index[0] = 300 and index[1] = 750, bucket 1 is 450 bytes from offset
    // 300.
    start = k == 0 ? 0 : d.index[k - 1];
    const DWORD end = d.index[k];
    // The sum is taken in 64 bits, so an end near the DWORD limit cannot wrap past the length
    // check.
    if (end < start || 8ull + end > d.pageFileLength) return false;
    size = end - start;
    return true;
}

// Largest page a cache holds beside its tables and spare bytes.
DWORD Capacity(const GramitDictionarySlot& d) { return d.cacheSize - kCacheStart - kCacheSpare; }

// Bucket k's residency bit is bit k % 8 of byte k / 8 at the cache start, so bucket 52 is bit 4 of
// byte 6.
void SetBit(BYTE* cache, int k, bool on)
{
    if (on) cache[k / 8] = static_cast<BYTE>(cache[k / 8] | 1 << (k % 8));
    else cache[k / 8] = static_cast<BYTE>(cache[k / 8] & ~(1 << (k % 8)));
}

// Reads the page into cached page i and makes it bucket k's.
void Install(GramitDictionarySlot& d, int i, int k, DWORD start, DWORD size)
{
    // The caller has already set page i's offset. Clearing the area first leaves zeros wherever
    // the read, whose result is ignored, supplies no bytes.
    BYTE* c = d.cache;
    SetBit(c, k, true);
    PutU16(c + kBucketsAt + 2 * i, static_cast<DWORD>(k));
    std::memset(c + U16(c + kOffsetsAt + 2 * i), 0, size);
    (void)GramitReadContainer(d.pageFileOffset + 8 + start, c + U16(c + kOffsetsAt + 2 * i), size);
    ++d.pageReads;
    // A fresh page starts at score 5. Hits raise the score to at most 255, and eviction scans
    // lower it.
    c[kScoresAt + i] = 5;
}

}  // namespace

// Each character takes five bits, most significant first, from bit 0x80 of out[0]. Letters a–z
// become 1–26, the listed accented letters and the hyphen 27–32, and any other byte keeps its own
// value. Bit j of the value goes to bit 5m + 4 − j, so "b" at m = 0 sets bit 3 and out[0] becomes
// 0x10.
int GramitPackExtended(const char* text, BYTE out[15])
{
    // Bits are only ORed in, so the key must start from zero, and its unused bytes stay zero for
    // the byte-wise compare.
    std::memset(out, 0, 15);
    int m = 0;
    for (; text[m] && m < 24; ++m) {
        const BYTE c = static_cast<BYTE>(text[m]);
        unsigned v = c;
        if (c >= 'a' && c <= 'z') v = c - 96u;
        else if (c == 0xE0) v = 27;
        else if (c == 0xE8 || c == 0xE9) v = 28;
        else if (c == 0xEC) v = 29;
        else if (c == 0xF2) v = 30;
        else if (c == 0xF9) v = 31;
        else if (c == '-') v = 32;
        for (int j = 0; j < 8; ++j) {
            const int bit = 5 * m + 4 - j;
            if ((v >> j & 1) && bit >= 0) out[bit / 8] = static_cast<BYTE>(out[bit / 8] | 0x80 >> (bit % 8));
        }
    }
    // The bytes covered by 5m bits, rounded up. Three characters take 15 bits, so 2 bytes, and 24
    // characters fill all 15.
    return (5 * m + 7) / 8;
}

// Keeps at most 8 characters of the name, zero-padded, and marks the slot closed, so the next
// GramitOpenDictionary reads the files again.
void GramitSetDictionary(int slot, const char* name, int inContainer)
{
    if (!ValidSlot(slot)) return;
    GramitDictionarySlot& d = g_aDictionaries[slot];
    std::memset(d.name, 0, sizeof d.name);
    std::memcpy(d.name, name, strnlen(name, 8));
    d.open = 0;
    d.inContainer = static_cast<BYTE>(inContainer != 0);
}

// Returns 1 at once for an open slot. Otherwise it returns 0 at the first failing step: not in the
// container, missing sub-file, bad signature, unknown kind, short index, oversized page or failed
// allocation.
int GramitOpenDictionary(int slot)
{
    if (!ValidSlot(slot)) return 0;
    GramitDictionarySlot& d = g_aDictionaries[slot];
    if (d.open) return 1;
    if (!d.inContainer) return 0;
    char upper[16], odc[16], odx[16];
    std::strcpy(upper, d.name);
    for (char* c = upper; *c; ++c) *c = static_cast<char>(GramitToUpper(static_cast<BYTE>(*c)));
    std::strcpy(odc, upper);
    std::strcat(odc, ".ODC");
    std::strcpy(odx, upper);
    std::strcat(odx, ".ODX");
    const WORD pages = GramitFindSubFile(odc), index = GramitFindSubFile(odx);
    if (pages >= kGramitSubFileCount || index >= kGramitSubFileCount) return 0;
    d.pageFileOffset = g_aSubFiles[pages].offset;
    d.pageFileLength = g_aSubFiles[pages].length;
    d.indexOffset = g_aSubFiles[index].offset;
    d.indexLength = g_aSubFiles[index].length;
    BYTE head[8];
    if (d.pageFileLength < 8 || !GramitReadContainer(d.pageFileOffset, head, 5) ||
        U32(head) != kGramitDictionarySignature)
        return 0;
    d.kind = head[4];
    // The kind byte at offset 4 of the page file sets the cache size: 12000 bytes for kinds 1 and
    // 4, 20000 for kinds 2 and 3.
    if (d.kind == 1 || d.kind == 4) d.cacheSize = 12000;
    else if (d.kind == 2 || d.kind == 3) d.cacheSize = 20000;
    else return 0;
    // The index must hold its signature, the 1014 entries and a 2-byte largest page size, so at
    // least 4 + 4056 + 2 = 4062 bytes.
    if (d.indexLength < 4 + kIndexBytes + 2 || !GramitReadContainer(d.indexOffset, head, 4) ||
        U32(head) != kGramitDictionarySignature)
        return 0;
    auto* raw = static_cast<BYTE*>(GramitHeapAlloc(kIndexBytes));
    if (!raw || !GramitReadContainer(d.indexOffset + 4, raw, kIndexBytes) ||
        !GramitReadContainer(d.indexOffset + 4 + kIndexBytes, head, 2)) {
        GramitHeapFree(raw);
        return 0;
    }
    // With a 12000-byte cache, the largest page may be 12000 − 788 − 256 = 10956 bytes.
    d.maxPageSize = U16(head);
    // A cache must hold the largest page.
    if (d.maxPageSize > Capacity(d)) {
        GramitHeapFree(raw);
        return 0;
    }
    d.index = reinterpret_cast<DWORD*>(raw);
    // Each entry is decoded from the same four bytes it then overwrites, so the raw buffer becomes
    // the DWORD index in place.
    for (int k = 0; k < kIndexEntries; ++k) d.index[k] = U32(raw + 4 * k);
    d.cache = static_cast<BYTE*>(GramitHeapAlloc(d.cacheSize));
    if (!d.cache) {
        GramitHeapFree(d.index);
        d.index = nullptr;
        return 0;
    }
    std::memset(d.cache, 0, 86);
    d.cacheNext = kCacheStart;
    d.lookUps = d.pageReads = 0;
    d.open = 1;
    return 1;
}

void GramitCloseDictionary(int slot)
{
    if (!ValidSlot(slot) || !g_aDictionaries[slot].open) return;
    GramitDictionarySlot& d = g_aDictionaries[slot];
    GramitHeapFree(d.index);
    GramitHeapFree(d.cache);
    d.index = nullptr;
    d.cache = nullptr;
    d.open = 0;
}

void GramitOpenErrata()
{
    GramitSetDictionary(1, "errata00", 1);
    (void)GramitOpenDictionary(1);
}

void GramitCloseErrata() { GramitCloseDictionary(1); }

// Returns the cache page number that holds bucket k. A resident page is found through its bit and
// a linear search. Otherwise the page is appended in new space, or written over a lower-scored
// page, or written over space freed from the end of the cache.
int GramitLoadPage(int slot, int k)
{
    if (!ValidSlot(slot) || k < 0 || k >= kBuckets) return kGramitNoPage;
    GramitDictionarySlot& d = g_aDictionaries[slot];
    if (!d.open) return kGramitNoPage;
    BYTE* c = d.cache;
    ++d.lookUps;
    int count = c[kCountAt];
    if (c[k / 8] & 1 << (k % 8)) {
        for (int i = 0; i < count; ++i)
            if (U16(c + kBucketsAt + 2 * i) == k) {
                if (c[kScoresAt + i] < 255) ++c[kScoresAt + i];
                return i;
            }
    }
    DWORD start = 0, s = 0;
    // A page larger than a cache holds is not found.
    if (!PageOf(d, k, start, s) || s == 0 || s > Capacity(d)) return kGramitNoPage;
    // Each appended page reserves at least the largest page size, so any later page fits in its
    // place. A 300-byte page with maxPageSize 2000 reserves 2000.
    const DWORD room = s > d.maxPageSize ? s : d.maxPageSize;
    // In a 12000-byte cache, appending goes on while cacheNext + room ≤ 11744 and fewer than 100
    // pages exist.
    if (d.cacheNext + room <= DWORD{d.cacheSize} - kCacheSpare && count < kMaxPages) {
        const int i = count;
        PutU16(c + kOffsetsAt + 2 * i, d.cacheNext);
        PutU16(c + kRoomsAt + 2 * i, room);
        Install(d, i, k, start, s);
        d.cacheNext = static_cast<WORD>(d.cacheNext + room);
        c[kCountAt] = static_cast<BYTE>(count + 1);
        return i;
    }
    // Replace the lowest-scored page with room; pages passed over lose a point.
    int best = -1;
    for (int i = 0; i < count; ++i) {
        if (U16(c + kRoomsAt + 2 * i) >= s && (best < 0 || c[kScoresAt + i] < c[kScoresAt + best])) {
            best = i;
        } else if (c[kScoresAt + i] > 0) {
            --c[kScoresAt + i];
        }
    }
    // The reused page keeps its offset and room, so only the old bucket's bit and the bucket table
    // change.
    if (best >= 0) {
        SetBit(c, U16(c + kBucketsAt + 2 * best), false);
        Install(d, best, k, start, s);
        return best;
    }
    // Free pages from the end until their room passes the page's size.
    int j = count - 1;
    DWORD total = 0;
    bool enough = false;
    // Page 0 is never freed here. Example: with five pages, where pages 4 and 3 have room 2000
    // each, and s = 3000, the total is 2000 after page 4 and 4000 after page 3, so j stops at 3
    // and the count becomes 4.
    for (; j >= 1; --j) {
        SetBit(c, U16(c + kBucketsAt + 2 * j), false);
        total += U16(c + kRoomsAt + 2 * j);
        if (total > s) {
            enough = true;
            break;
        }
    }
    if (!enough) j = count >= 2 ? 1 : 0;
    // Too little freed: the cache is cleared first.
    if (j == 0 || U16(c + kOffsetsAt + 2 * j) + room > DWORD{d.cacheSize} - kCacheSpare) {
        std::memset(c, 0, 86);
        j = 0;
        PutU16(c + kOffsetsAt, kCacheStart);
    }
    // The room becomes the page's own size, while cacheNext still moves past the reserved room.
    PutU16(c + kRoomsAt + 2 * j, s);
    c[kCountAt] = static_cast<BYTE>(j + 1);
    Install(d, j, k, start, s);
    d.cacheNext = static_cast<WORD>(U16(c + kOffsetsAt + 2 * j) + room);
    return j;
}

// Selector 255 searches every open slot, any other value only the slot of that number, and 10
// searches none.
LONG GramitLookupDictionary(const char* word)
{
    if (!word || g_bDictionarySelector == 10) return kGramitNotFound;
    // The second letter is read only when the first is not the terminator, so reading never goes
    // past a one-character word.
    const int a = GramitToLower(static_cast<BYTE>(word[0]));
    const int b = a ? GramitToLower(static_cast<BYTE>(word[1])) : 0;
    if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return kGramitNotFound;
    char rest[32];
    const size_t n = std::strlen(word + 2);
    if (n > 24) return kGramitNotFound;
    for (size_t i = 0; i <= n; ++i) rest[i] = static_cast<char>(GramitToLower(static_cast<BYTE>(word[2 + i])));
    BYTE key[15];
    const int m = GramitPackExtended(rest, key);
    const int bucket = (a - 'a') * 26 + (b - 'a');
    for (int slot = 0; slot < kGramitDictionarySlots; ++slot) {
        if (g_bDictionarySelector != 255 && slot != g_bDictionarySelector) continue;
        GramitDictionarySlot& d = g_aDictionaries[slot];
        if (!d.open) continue;
        const int i = GramitLoadPage(slot, bucket);
        if (i == kGramitNoPage) continue;
        DWORD start = 0, size = 0;
        (void)PageOf(d, bucket, start, size);
        // A page holds a 2-byte entry count and that many 2-byte entry offsets. Each entry is a
        // character count, the packed characters and one data byte.
        const BYTE* page = d.cache + U16(d.cache + kOffsetsAt + 2 * i);
        const int count = size >= 2 ? U16(page) : 0;
        if (count == 0 || 2u + 2u * count > size) continue;
        // The search starts at the middle entry, and after each comparison the step halves,
        // rounding up. Once the step is below 2, each comparison counts a miss, and the second
        // miss ends the search. With 20 entries, p starts at 10 and the steps run 5, 3, 2, 1.
        int p = count / 2, step = count / 2, misses = 0;
        while (misses < 2) {
            const DWORD at = U16(page + 2 + 2 * p);
            // A five-character entry takes (25 + 7) / 8 = 4 bytes. A bad offset or length ends the
            // search in this slot.
            const int bytes = at < size ? (5 * page[at] + 7) / 8 : 0;
            if (at >= size || bytes > 15 || at + 1 + bytes + 1 > size) break;
            int diff = 0;
            // Only the entry's own bytes are compared. Equal bytes with a different length mean a
            // prefix match, so the search moves one entry on.
            for (int x = 0; x < bytes && !diff; ++x) diff = key[x] - page[at + 1 + x];
            if (step < 2) {
                step = 0;
                ++misses;
            } else {
                step = (step + 1) / 2;
            }
            if (diff == 0) {
                if (bytes == m) {
                    if (slot == 1) {
                        g_aWordAnalysis[0] = page[at + 1 + bytes];
                        g_nWordAnalysisLength = 1;
                    }
                    return kGramitDictionaryFound;
                }
                p += 1;
            } else if (diff > 0) {
                p += step ? step : 1;
            } else if (step == 0 && p == 1) {
                p = 0;
            } else if (step == 0) {
                ++misses;
            } else {
                p -= step;
            }
            if (p < 0) p = 0;
            if (p > count - 1) p = count - 1;
        }
    }
    return kGramitNotFound;
}

// The selector stays at 1 for every later lookup.
short GramitIsErrataWord(const char* word)
{
    g_bDictionarySelector = 1;
    return GramitLookupDictionary(word) == kGramitDictionaryFound ? 1 : 0;
}

void GramitGetDictionaryForm(int /*slot*/, LONG /*value*/, char* out)
{
    if (out) out[0] = 0;
}
