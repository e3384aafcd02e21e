#include "Crc32Kernel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr DWORD kPolynomial = 0x04C11DB7;
constexpr int kSlices = 32;  // bytes per round of the table path

using Tables = std::array<std::array<DWORD, 256>, kSlices>;

// Table k, entry v: the register after the byte v followed by k zero bytes.
constexpr Tables MakeTables()
{
    Tables t{};
    for (DWORD i = 0; i < 256; ++i) {
        DWORD value = i << 24;
        for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        t[0][i] = value;
    }
    for (int k = 1; k < kSlices; ++k)
        for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr Tables kTables = MakeTables();

inline DWORD LoadBigEndian32(const BYTE* p)
{
    return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]);
}

// The four bytes of word, the first of them followed by k + 3 zero bytes.
inline DWORD Slice(DWORD word, int k)
{
    const auto& t = kTables;
    return t[k + 3][word >> 24] ^ t[k + 2][(word >> 16) & 0xFF] ^ t[k + 1][(word >> 8) & 0xFF] ^ t[k][word & 0xFF];
}

// Only the first word of a round depends on the register, so the look-ups of
// the others overlap with the previous round.
DWORD UpdatePortable(DWORD crc, const BYTE* p, size_t n)
{
    for (; n >= kSlices; n -= kSlices, p += kSlices) {
        DWORD next = Slice(crc ^ LoadBigEndian32(p), kSlices - 4);
        for (int i = 4; i < kSlices; i += 4) next ^= Slice(LoadBigEndian32(p + i), kSlices - 4 - i);
        crc = next;
    }
    for (; n > 0; --n, ++p) crc = kTables[0][(crc >> 24) ^ *p] ^ (crc << 8);
    return crc;
}

// a * b mod P, both below x^32.
constexpr DWORD MultiplyModulo(DWORD a, DWORD b)
{
    DWORD r = 0;
    for (int i = 31; i >= 0; --i) {
        r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
        if ((b >> i) & 1) r ^= a;
    }
    return r;
}

// Entry k: x^(8 * 2^k) mod P, what 2^k zero bytes multiply a register by.
constexpr std::array<DWORD, 64> MakeZeroBytePowers()
{
    std::array<DWORD, 64> powers{};
    powers[0] = 0x100;
    for (size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModulo(powers[k - 1], powers[k - 1]);
    return powers;
}

constexpr std::array<DWORD, 64> kZeroBytePowers = MakeZeroBytePowers();

#if defined(__x86_64__)

// x^n mod P.
constexpr DWORD PowerOfX(int n)
{
    DWORD r = 1;
    for (int i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    return r;
}

// A 128-bit block H*x^64 + L moved d bits further down the message stays
// congruent modulo P to H*(x^(d+64) mod P) + L*(x^d mod P), which fits in 95
// bits: each fold is two carry-less products.
struct FoldConstants {
    long long high;  // x^(d+64) mod P
    long long low;   // x^d mod P
};
constexpr FoldConstants MakeFold(int d)
{
    return {static_cast<long long>(PowerOfX(d + 64)), static_cast<long long>(PowerOfX(d))};
}

constexpr int kLanes = 8;                 // blocks in flight in the main loop
constexpr size_t kStride = 16 * kLanes;   // bytes per round of the main loop
constexpr size_t kWideStride = 256;       // bytes per round of the wide main loop
constexpr FoldConstants kBy128 = MakeFold(128);
constexpr FoldConstants kByLanes = MakeFold(128 * kLanes);
constexpr FoldConstants kBy512 = MakeFold(512);
constexpr FoldConstants kByWideRound = MakeFold(8 * kWideStride);
constexpr size_t kPrefetch = 1024;        // how far ahead the main loop asks for memory
constexpr size_t kCarrylessMinimum = 64;  // below this the table is as fast

// 16 bytes with the first one highest.
__attribute__((target("pclmul,sse4.1"))) inline __m128i LoadReversed(const BYTE* at, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

// The message is taken 16 bytes at a time as a polynomial of degree below
// 128 (bytes reversed, so that the first byte is the highest). The register
// goes into its first 32 bits; the blocks are folded down to one, whose bytes
// and the tail then go through the table: CRC(block bytes) is block * x^32 mod P.
// n is at least 16.
__attribute__((target("pclmul,sse4.1"))) DWORD UpdateCarryless(DWORD crc, const BYTE* p, size_t n)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by1 = _mm_set_epi64x(kBy128.high, kBy128.low);

    __m128i x = _mm_xor_si128(LoadReversed(p, reverse), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    p += 16;
    n -= 16;
    if (n >= kStride - 16) {
        const __m128i byLanes = _mm_set_epi64x(kByLanes.high, kByLanes.low);
        __m128i lane[kLanes];
        lane[0] = x;
        for (int i = 1; i < kLanes; ++i) lane[i] = LoadReversed(p + 16 * (i - 1), reverse);
        p += kStride - 16;
        n -= kStride - 16;
        for (; n >= kStride; n -= kStride, p += kStride) {
            // A hint only: it never faults, even past the end of the buffer.
            _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetch), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetch + 64), _MM_HINT_T0);
            for (int i = 0; i < kLanes; ++i) lane[i] = _mm_xor_si128(Fold(lane[i], byLanes), LoadReversed(p + 16 * i, reverse));
        }
        x = lane[0];
        for (int i = 1; i < kLanes; ++i) x = _mm_xor_si128(Fold(x, by1), lane[i]);
    }
    for (; n >= 16; n -= 16, p += 16) x = _mm_xor_si128(Fold(x, by1), LoadReversed(p, reverse));

    alignas(16) BYTE block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), _mm_shuffle_epi8(x, reverse));
    return UpdatePortable(UpdatePortable(0, block, 16), p, n);
}

// The same fold on 512-bit registers (four blocks each), four registers in
// flight: 256 bytes a round. n is at least kWideMinimum.
constexpr size_t kWideMinimum = 1024;
#define CRC32_WIDE_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,sse4.1")))

alignas(64) constexpr BYTE kReverse64[64] = {
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
};

CRC32_WIDE_TARGET inline __m512i LoadReversedWide(const BYTE* at, __m512i reverse)
{
    return _mm512_shuffle_epi8(_mm512_loadu_si512(at), reverse);
}

// Fold(x) XOR next, in each of the four blocks.
CRC32_WIDE_TARGET inline __m512i FoldWide(__m512i x, __m512i k, __m512i next)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x11), _mm512_clmulepi64_epi128(x, k, 0x00), next,
                                     0x96);
}

CRC32_WIDE_TARGET inline __m512i FoldConstantsWide(FoldConstants k)
{
    return _mm512_set_epi64(k.high, k.low, k.high, k.low, k.high, k.low, k.high, k.low);
}

CRC32_WIDE_TARGET DWORD UpdateCarrylessWide(DWORD crc, const BYTE* p, size_t n)
{
    const __m512i reverse = _mm512_load_si512(kReverse64);
    const __m512i byRound = FoldConstantsWide(kByWideRound);
    const __m512i byRegister = FoldConstantsWide(kBy512);

    const __m512i first = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc), 0, 0, 0);
    __m512i z0 = _mm512_xor_si512(LoadReversedWide(p, reverse), first);
    __m512i z1 = LoadReversedWide(p + 64, reverse);
    __m512i z2 = LoadReversedWide(p + 128, reverse);
    __m512i z3 = LoadReversedWide(p + 192, reverse);
    p += kWideStride;
    n -= kWideStride;
    for (; n >= kWideStride; n -= kWideStride, p += kWideStride) {
        for (size_t line = 0; line < kWideStride; line += 64)
            _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetch + line), _MM_HINT_T0);
        z0 = FoldWide(z0, byRound, LoadReversedWide(p, reverse));
        z1 = FoldWide(z1, byRound, LoadReversedWide(p + 64, reverse));
        z2 = FoldWide(z2, byRound, LoadReversedWide(p + 128, reverse));
        z3 = FoldWide(z3, byRound, LoadReversedWide(p + 192, reverse));
    }
    z3 = FoldWide(FoldWide(FoldWide(z0, byRegister, z1), byRegister, z2), byRegister, z3);

    // Blocks 0 to 3 of the last register, the first one highest.
    alignas(64) BYTE blocks[64];
    _mm512_store_si512(blocks, z3);
    const __m128i by1 = _mm_set_epi64x(kBy128.high, kBy128.low);
    __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(blocks));
    for (int i = 1; i < 4; ++i) x = _mm_xor_si128(Fold(x, by1), _mm_load_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)));
    const __m128i reverse16 = _mm_load_si128(reinterpret_cast<const __m128i*>(kReverse64));
    for (; n >= 16; n -= 16, p += 16) x = _mm_xor_si128(Fold(x, by1), LoadReversed(p, reverse16));

    alignas(16) BYTE block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), _mm_shuffle_epi8(x, reverse16));
    return UpdatePortable(UpdatePortable(0, block, 16), p, n);
}

bool DetectCarryless()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool DetectCarrylessWide()
{
    __builtin_cpu_init();
    return DetectCarryless() && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw");
}

#endif

bool HasCarryless()
{
#if defined(__x86_64__)
    static const bool has = DetectCarryless();
    return has;
#else
    return false;
#endif
}

bool HasCarrylessWide()
{
#if defined(__x86_64__)
    static const bool has = DetectCarrylessWide();
    return has;
#else
    return false;
#endif
}

std::atomic<Crc32Path> g_path{Crc32Path::automatic};

// ---- Files ------------------------------------------------------------------

constexpr size_t kReadBlock = 256 * 1024;              // stays in the cache between read and CRC
constexpr ULONGLONG kWindow = 8ull * 1024 * 1024;      // the share of one thread at a time
constexpr ULONGLONG kParallelMinimum = 2 * kWindow;    // shorter ranges are read on one thread
constexpr unsigned kMaxThreads = 4;

std::unique_ptr<BYTE[]> NewBlock()
{
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[kReadBlock]);
}

// Feeds crc with [at, end) read by position; stops at the end of the file.
// fed counts the bytes fed; false on a read error.
bool FeedSerial(int fd, BYTE* block, ULONGLONG at, ULONGLONG end, DWORD& crc, ULONGLONG& fed)
{
    fed = 0;
    while (at < end) {
        const size_t want = static_cast<size_t>(std::min<ULONGLONG>(kReadBlock, end - at));
        const ssize_t got = ::pread(fd, block, want, static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        crc = Crc32Update(crc, block, static_cast<size_t>(got));
        at += static_cast<ULONGLONG>(got);
        fed += static_cast<ULONGLONG>(got);
    }
    return true;
}

struct Window {
    DWORD crc = 0;       // of the bytes fed, from 0
    ULONGLONG fed = 0;
    bool failed = false;
};

// [first, stop) in windows, each fed from 0 by whichever thread takes it
// (the caller's among them), then joined in order. Stops at the first window
// that failed or ended early (the file got shorter); at then is where the
// bytes fed end. False when a read failed.
bool FeedParallel(int fd, BYTE* callerBlock, ULONGLONG first, ULONGLONG stop, DWORD& crc, ULONGLONG& at,
                  bool& complete)
{
    const size_t count = static_cast<size_t>((stop - first + kWindow - 1) / kWindow);
    std::vector<Window> windows(count);
    std::atomic<size_t> next{0};
    std::atomic<bool> halt{false};
    auto work = [&](BYTE* block) {
        for (size_t i; !halt.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
            const ULONGLONG begin = first + i * kWindow;
            const ULONGLONG end = std::min(stop, begin + kWindow);
            Window& w = windows[i];
            w.failed = !FeedSerial(fd, block, begin, end, w.crc, w.fed);
            if (w.failed || w.fed < end - begin) halt.store(true, std::memory_order_relaxed);
        }
    };

    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads && t < count; ++t) {
        try {
            helpers.emplace_back([&] {
                const std::unique_ptr<BYTE[]> block = NewBlock();
                if (block) work(block.get());
            });
        } catch (const std::exception&) {
            break;  // fewer helpers; the caller takes what is left
        }
    }
    work(callerBlock);
    for (std::thread& helper : helpers) helper.join();

    at = first;
    complete = false;
    for (size_t i = 0; i < count; ++i) {
        const Window& w = windows[i];
        crc = Crc32Combine(crc, w.crc, w.fed);
        at += w.fed;
        if (w.failed) return false;
        if (w.fed < std::min(stop, first + (i + 1) * kWindow) - (first + i * kWindow)) return true;
    }
    complete = true;
    return true;
}

}  // namespace

DWORD Crc32UpdateOn(Crc32Path path, DWORD crc, const void* data, size_t n)
{
    const BYTE* p = static_cast<const BYTE*>(data);
#if defined(__x86_64__)
    const bool wide = path == Crc32Path::automatic || path == Crc32Path::carrylessWide;
    if (wide && n >= kWideMinimum && HasCarrylessWide()) return UpdateCarrylessWide(crc, p, n);
    if (path != Crc32Path::portable && n >= kCarrylessMinimum && HasCarryless()) return UpdateCarryless(crc, p, n);
#else
    (void)path;
#endif
    return UpdatePortable(crc, p, n);
}

DWORD Crc32Update(DWORD crc, const void* data, size_t n)
{
    return Crc32UpdateOn(g_path.load(std::memory_order_relaxed), crc, data, n);
}

DWORD Crc32Combine(DWORD crcFirst, DWORD crcSecond, ULONGLONG secondLength)
{
    for (size_t k = 0; secondLength != 0; ++k, secondLength >>= 1)
        if (secondLength & 1) crcFirst = MultiplyModulo(crcFirst, kZeroBytePowers[k]);
    return crcFirst ^ crcSecond;
}

const DWORD* Crc32Table()
{
    return kTables[0].data();
}

bool Crc32CarrylessBuilt()
{
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

bool Crc32HasCarryless()
{
    return HasCarryless();
}

bool Crc32HasCarrylessWide()
{
    return HasCarrylessWide();
}

void Crc32SetPath(Crc32Path path)
{
    g_path.store(path, std::memory_order_relaxed);
}

Crc32Path Crc32ActivePath()
{
    const Crc32Path path = g_path.load(std::memory_order_relaxed);
    if ((path == Crc32Path::automatic || path == Crc32Path::carrylessWide) && HasCarrylessWide())
        return Crc32Path::carrylessWide;
    if (path != Crc32Path::portable && HasCarryless()) return Crc32Path::carryless;
    return Crc32Path::portable;
}

bool Crc32UpdateFromFileBytes(CFile& file, ULONGLONG first, ULONGLONG end, DWORD& crc)
{
    const int fd = file.GetDescriptor();
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return false;
    const std::unique_ptr<BYTE[]> block = NewBlock();
    if (!block) return false;

    ULONGLONG at = first;
    const ULONGLONG stop = std::min(end, static_cast<ULONGLONG>(st.st_size));
    bool ok = true;
    bool more = true;  // the bytes after stop may still be read (a file that grew)
    if (stop > first && stop - first >= kParallelMinimum) {
        try {
            ok = FeedParallel(fd, block.get(), first, stop, crc, at, more);
        } catch (const std::bad_alloc&) {
            // No room for the windows' list: nothing was fed, one thread reads it all.
            at = first;
            more = true;
        }
    }
    if (ok && more && at < end) {
        ULONGLONG fed = 0;
        ok = FeedSerial(fd, block.get(), at, end, crc, fed);
        at += fed;
    }
    if (!ok) return false;
    try {
        file.Seek(static_cast<LONGLONG>(at), CFile::begin);
    } catch (const CException&) {
        return false;
    }
    return true;
}
