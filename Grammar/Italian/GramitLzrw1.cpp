// LZRW1 block compression (Ross Williams' published algorithm) in the
// engine's block form: a 32-bit size of the data, then the LZRW1 output with
// its 4-byte flag header (0 compressed, 1 stored).
#include <cstring>

#include "GramitServices.h"

namespace {

constexpr DWORD kFlagBytes = 4;
constexpr BYTE kFlagCompress = 0;
constexpr BYTE kFlagCopy = 1;
// The longest copy item; its length minus 1 fits in 4 bits.
constexpr DWORD kItemMax = 16;

void PutSize(BYTE* at, DWORD n)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(n >> (8 * i));
}

DWORD GetSize(const BYTE* at)
{
    return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24;
}

// LZRW1 output of src (n bytes) into dst (room for n + 256 bytes); its size.
DWORD Compress(const BYTE* src, DWORD n, BYTE* dst)
{
    // Each of the 4096 slots keeps the last position whose three-byte hash fell there, with -1 for
    // none.
    long hash[4096];
    for (long& h : hash) h = -1;
    DWORD s = 0, d = 0;
    const DWORD dstPost = n;
    dst[0] = kFlagCompress;
    dst[1] = dst[2] = dst[3] = 0;
    d = kFlagBytes;
    DWORD control = d;
    // Two bytes are reserved for each group's control word; its bits flag copy items (1) and
    // literals (0), with the first item in bit 0.
    d += 2;
    unsigned word = 0, bits = 0;
    for (;;) {
        // Once the output passes n bytes, the data is stored instead under flag 1, as 4 + n bytes.
        if (d > dstPost) {
            dst[0] = kFlagCopy;
            if (n) std::memcpy(dst + kFlagBytes, src, n);
            return n + kFlagBytes;
        }
        unsigned unroll = 16;
        // Near the end, one item is emitted per pass, so the overrun check runs after each item.
        if (n - s <= 16 * kItemMax) unroll = 1;
        bool done = false;
        while (unroll--) {
            // The last 16 bytes are always literals, so a match never reads past the input.
            if (n - s <= kItemMax) {
                if (s == n) {
                    done = true;
                    break;
                }
                dst[d++] = src[s++];
                word >>= 1;
                ++bits;
                continue;
            }
            const unsigned key = ((((unsigned{src[s]} << 4) ^ src[s + 1]) << 4) ^ src[s + 2]) & 0xFFFF;
            const unsigned index = ((40543u * key) >> 4) & 0xFFF;
            const long p = hash[index];
            hash[index] = static_cast<long>(s);
            const DWORD offset = p < 0 ? 0 : s - static_cast<DWORD>(p);
            if (p < 0 || offset > 4095 || offset == 0 || src[p] != src[s] || src[p + 1] != src[s + 1] ||
                src[p + 2] != src[s + 2]) {
                dst[d++] = src[s++];
                word >>= 1;
                ++bits;
            } else {
                DWORD len = 3;
                while (len < kItemMax && src[p + len] == src[s + len]) ++len;
                // A copy item is two bytes: the offset's top 4 bits with len - 1, then its low
                // byte. For example, offset 0x123 with length 5 gives 0x14 then 0x23.
                dst[d++] = static_cast<BYTE>(((offset & 0xF00) >> 4) + (len - 1));
                dst[d++] = static_cast<BYTE>(offset & 0xFF);
                s += len;
                word = (word >> 1) | 0x8000;
                ++bits;
            }
            if (bits == 16) break;
        }
        if (bits == 16) {
            dst[control] = static_cast<BYTE>(word & 0xFF);
            dst[control + 1] = static_cast<BYTE>(word >> 8);
            control = d;
            d += 2;
            word = bits = 0;
        }
        if (done) break;
    }
    // The last control word is shifted so its first item sits in bit 0.
    word >>= 16 - bits;
    dst[control] = static_cast<BYTE>(word & 0xFF);
    dst[control + 1] = static_cast<BYTE>(word >> 8);
    // A final control word with no items after it is dropped.
    if (control + 2 == d) d -= 2;
    return d;
}

// Expands src (after the size) into dst of exactly room bytes; false for
// anything that is not a sound block of that size.
bool Expand(const BYTE* src, DWORD n, BYTE* dst, DWORD room)
{
    if (n < kFlagBytes) return false;
    if (src[0] == kFlagCopy) {
        if (n - kFlagBytes != room) return false;
        if (room) std::memcpy(dst, src + kFlagBytes, room);
        return true;
    }
    if (src[0] != kFlagCompress) return false;
    DWORD s = kFlagBytes, d = 0;
    unsigned word = 0, bits = 0;
    while (s != n) {
        if (bits == 0) {
            if (n - s < 2) return false;
            word = src[s] | unsigned{src[s + 1]} << 8;
            s += 2;
            bits = 16;
            if (s == n) break;  // a control word with no items
        }
        if (word & 1) {
            if (n - s < 2) return false;
            const DWORD offset = ((src[s] & 0xF0u) << 4) + src[s + 1];
            DWORD len = (src[s] & 0xFu) + 1;
            s += 2;
            // A copy must start inside the output written so far and must fit in the room left.
            // The byte-by-byte loop lets an offset shorter than the length repeat bytes.
            if (offset == 0 || offset > d || len > room - d) return false;
            for (; len; --len, ++d) dst[d] = dst[d - offset];
        } else {
            if (d == room) return false;
            dst[d++] = src[s++];
        }
        word >>= 1;
        --bits;
    }
    return d == room;
}

}  // namespace

int GramitCompress(const void* data, DWORD n, BYTE** block)
{
    if (!block || (!data && n) || n > 0x7FFFFF00u) return -1;
    // The 264 extra bytes cover the size field, the flag header and the overrun Compress allows
    // before it falls back to storing.
    auto* work = static_cast<BYTE*>(GramitHeapAlloc(size_t{n} + 264));
    if (!work) return -1;
    PutSize(work, n);
    const DWORD size = 4 + Compress(static_cast<const BYTE*>(data), n, work + 4);
    BYTE* shrunk = static_cast<BYTE*>(GramitHeapRealloc(work, size));
    if (!shrunk) return -1;
    *block = shrunk;
    return static_cast<int>(size);
}

int GramitExpand(const BYTE* block, DWORD blockSize, BYTE* out)
{
    if (!block || blockSize < 4 + kFlagBytes) return -1;
    // out must hold the size stated in the block's first four bytes.
    const DWORD size = GetSize(block);
    if (size > 0x7FFFFFFFu || (size && !out)) return -1;
    if (!Expand(block + 4, blockSize - 4, out, size)) return -1;
    return static_cast<int>(size);
}

int GramitExpandNew(const BYTE* block, DWORD blockSize, BYTE** out)
{
    if (!block || !out || blockSize < 4 + kFlagBytes) return -1;
    const DWORD size = GetSize(block);
    // LZRW1 expands at most 16 bytes per 17 bits of items: a stated size far
    // above that is not sound, and is refused before any allocation.
    if (size > (blockSize - 4) * 8 + 16) return -1;
    // One byte more than the stated size is allocated.
    auto* data = static_cast<BYTE*>(GramitHeapAlloc(size_t{size} + 1));
    if (!data) return -1;
    const int n = GramitExpand(block, blockSize, data);
    if (n < 0) {
        GramitHeapFree(data);
        return -1;
    }
    *out = data;
    return n;
}
