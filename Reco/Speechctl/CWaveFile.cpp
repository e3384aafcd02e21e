#include "CWaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMORA_GATHER_AVX2 1
#endif

#include "AtomicFile.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "RecoTrace.h"

namespace {

const char kTraceUnit[] = "Wave.cpp";

constexpr DWORD FourCC(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}
constexpr DWORD kRiff = FourCC("RIFF");
constexpr DWORD kWave = FourCC("WAVE");
constexpr DWORD kFmt = FourCC("fmt ");
constexpr DWORD kData = FourCC("data");

constexpr DWORD kChunkBeingWritten = 0x20;  // the chunk's size is not written yet

DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void Put16(BYTE* p, WORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void Put32(BYTE* p, DWORD v)
{
    Put16(p, WORD(v));
    Put16(p + 2, WORD(v >> 16));
}

// The 18 bytes of a format, as a "fmt " chunk holds them.
void PutFormat(BYTE* p, const WAVEFORMATEX& f)
{
    Put16(p, f.wFormatTag);
    Put16(p + 2, f.nChannels);
    Put32(p + 4, f.nSamplesPerSec);
    Put32(p + 8, f.nAvgBytesPerSec);
    Put16(p + 12, f.nBlockAlign);
    Put16(p + 14, f.wBitsPerSample);
    Put16(p + 16, f.cbSize);
}

}  // namespace

CWaveFile::~CWaveFile()
{
    if (m_file.IsOpen()) Close();
}

BOOL CWaveFile::OpenRead(const char* path)
{
    if (m_file.IsOpen()) Close();
    m_riff = MMCKINFO{};
    m_chunk = MMCKINFO{};
    if (!path || !m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::modeRegularOnly)) return FALSE;
    try {
        m_length = m_file.GetLength();
        BYTE head[12];
        if (m_file.Read(head, sizeof head) == sizeof head && Le32(head) == kRiff && Le32(head + 8) == kWave) {
            m_riff.ckid = kRiff;
            m_riff.cksize = Le32(head + 4);
            m_riff.fccType = kWave;
            m_riff.dwDataOffset = 8;
            m_path = path;
            m_writing = false;
            return TRUE;
        }
    } catch (const CException&) {
    }
    m_file.Abort();
    m_riff = MMCKINFO{};
    return FALSE;
}

bool CWaveFile::Descend(DWORD id, MMCKINFO& found)
{
    if (!m_file.IsOpen() || m_riff.ckid != kRiff) return false;
    // Children lie between the form type and the end of the RIFF chunk, or
    // of the file when the RIFF size claims more.
    const ULONGLONG end = std::min<ULONGLONG>(ULONGLONG(m_riff.dwDataOffset) + m_riff.cksize, m_length);
    ULONGLONG at = ULONGLONG(m_riff.dwDataOffset) + 4;
    try {
        while (at + 8 <= end) {
            BYTE head[8];
            m_file.Seek(LONGLONG(at), CFile::begin);
            if (m_file.Read(head, sizeof head) != sizeof head) return false;
            const DWORD size = Le32(head + 4);
            if (Le32(head) == id) {
                found.ckid = id;
                found.cksize = size;
                found.fccType = 0x20202020;
                found.dwDataOffset = DWORD(at + 8);
                found.dwFlags = 0;
                return true;
            }
            at += 8 + ULONGLONG(size) + (size & 1);
        }
    } catch (const CException&) {
    }
    return false;
}

WAVEFORMATEX CWaveFile::ReadFormat()
{
    WAVEFORMATEX format = MonoPcm16(11025);
    MMCKINFO chunk;
    if (m_writing || !Descend(kFmt, chunk) || chunk.cksize > 18) return format;
    BYTE bytes[18];
    PutFormat(bytes, format);
    try {
        m_file.Seek(chunk.dwDataOffset, CFile::begin);
        if (m_file.Read(bytes, chunk.cksize) != chunk.cksize) return format;
    } catch (const CException&) {
        return format;
    }
    format.wFormatTag = WORD(bytes[0] | bytes[1] << 8);
    format.nChannels = WORD(bytes[2] | bytes[3] << 8);
    format.nSamplesPerSec = Le32(bytes + 4);
    format.nAvgBytesPerSec = Le32(bytes + 8);
    format.nBlockAlign = WORD(bytes[12] | bytes[13] << 8);
    format.wBitsPerSample = WORD(bytes[14] | bytes[15] << 8);
    format.cbSize = WORD(bytes[16] | bytes[17] << 8);
    return format;
}

BOOL CWaveFile::ReadData(std::unique_ptr<BYTE[]>& buffer, DWORD& count)
{
    buffer.reset();
    count = 0;
    MMCKINFO chunk;
    if (m_writing || !Descend(kData, chunk)) return FALSE;
    // A size past the end of the file is refused before anything is allocated.
    if (ULONGLONG(chunk.dwDataOffset) + chunk.cksize > m_length) return FALSE;
    if (chunk.cksize == 0) return TRUE;
    try {
        std::unique_ptr<BYTE[]> bytes(new BYTE[chunk.cksize]);
        m_file.Seek(chunk.dwDataOffset, CFile::begin);
        DWORD got = 0;
        while (got < chunk.cksize) {
            const UINT read = m_file.Read(bytes.get() + got, chunk.cksize - got);
            if (read == 0) break;
            got += read;
        }
        if (got != chunk.cksize) return FALSE;
        buffer = std::move(bytes);
        count = got;
        return TRUE;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}

BOOL CWaveFile::Create(const char* path, bool createNew)
{
    if (m_file.IsOpen()) Close();
    m_riff = MMCKINFO{};
    m_chunk = MMCKINFO{};
    m_written = 0;
    const UINT mode = CFile::modeReadWrite | CFile::shareDenyWrite | (createNew ? CFile::modeCreateNew : CFile::modeCreate);
    if (!path || !m_file.Open(path, mode)) return FALSE;
    BYTE head[12];
    Put32(head, kRiff);
    Put32(head + 4, 4);
    Put32(head + 8, kWave);
    try {
        m_file.Write(head, sizeof head);
    } catch (const CException&) {
        m_file.Abort();
        // Only what this call made goes.
        (void)DeleteFile(path);
        return FALSE;
    }
    m_riff.ckid = kRiff;
    m_riff.fccType = kWave;
    m_riff.dwDataOffset = 8;
    m_riff.dwFlags = kChunkBeingWritten;
    m_path = path;
    m_writing = true;
    m_length = sizeof head;
    return TRUE;
}

bool CWaveFile::CreateChunk(DWORD id)
{
    if (!m_file.IsOpen() || !m_writing) return false;
    BYTE head[8];
    Put32(head, id);
    Put32(head + 4, 0);
    try {
        const ULONGLONG at = m_file.SeekToEnd();
        m_file.Write(head, sizeof head);
        m_chunk = MMCKINFO{};
        m_chunk.ckid = id;
        m_chunk.dwDataOffset = DWORD(at + 8);
        m_chunk.dwFlags = kChunkBeingWritten;
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool CWaveFile::AscendChunk()
{
    if (!m_file.IsOpen() || !m_writing || !(m_chunk.dwFlags & kChunkBeingWritten)) return false;
    try {
        const ULONGLONG end = m_file.SeekToEnd();
        if (end - m_chunk.dwDataOffset > 0xFFFFFFF0u) return false;
        m_chunk.cksize = DWORD(end - m_chunk.dwDataOffset);
        if (m_chunk.cksize & 1) {
            const BYTE pad = 0;
            m_file.Write(&pad, 1);
        }
        BYTE size[4];
        Put32(size, m_chunk.cksize);
        m_file.Seek(LONGLONG(m_chunk.dwDataOffset) - 4, CFile::begin);
        m_file.Write(size, sizeof size);
        m_file.SeekToEnd();
        m_chunk.dwFlags = 0;
        return true;
    } catch (const CException&) {
        return false;
    }
}

BOOL CWaveFile::WriteFormat(const WAVEFORMATEX& format)
{
    if (!CreateChunk(kFmt)) return FALSE;
    BYTE bytes[18];
    PutFormat(bytes, format);
    try {
        m_file.Write(bytes, sizeof bytes);
    } catch (const CException&) {
        return FALSE;
    }
    return AscendChunk() ? TRUE : FALSE;
}

BOOL CWaveFile::BeginData()
{
    m_written = 0;
    return CreateChunk(kData) ? TRUE : FALSE;
}

LONG CWaveFile::WriteData(const void* bytes, DWORD count)
{
    if (!m_file.IsOpen() || !m_writing || !bytes || count > 0x7FFFFFFFu) return -1;
    try {
        m_file.Write(bytes, count);
    } catch (const CException&) {
        return -1;
    }
    m_written += count;
    return LONG(count);
}

BOOL CWaveFile::EndData()
{
    if (!m_file.IsOpen() || m_chunk.ckid != kData) return FALSE;
    return AscendChunk() ? TRUE : FALSE;
}

void CWaveFile::Close()
{
    if (!m_file.IsOpen()) return;
    if (m_writing) {
        bool ascended = false;
        try {
            const ULONGLONG end = m_file.SeekToEnd();
            if (end - 8 <= 0xFFFFFFFFu) {
                BYTE size[4];
                Put32(size, DWORD(end - 8));
                m_file.Seek(4, CFile::begin);
                m_file.Write(size, sizeof size);
                m_riff.cksize = DWORD(end - 8);
                m_riff.dwFlags = 0;
                ascended = true;
            }
        } catch (const CException&) {
        }
        if (!ascended) RECO_TRACE('W', "Close, Ascend failed");
        try {
            m_file.Flush();
        } catch (const CException&) {
            RECO_TRACE('W', "Close, Flush failed");
        }
    }
    try {
        m_file.Close();
    } catch (const CException&) {
        RECO_TRACE('W', "Close, close failed");
        m_file.Abort();
    }
    m_writing = false;
    m_length = 0;
}

BOOL WriteWaveFile(const char* path, const WAVEFORMATEX& format, const short* samples, DWORD count)
{
    if (!path || count == 0 || !samples || count > (0xFFFFFFFFu - 44) / 2) return FALSE;
    const DWORD dataBytes = count * 2;
    BYTE head[44];
    Put32(head, kRiff);
    Put32(head + 4, 36 + dataBytes);
    Put32(head + 8, kWave);
    Put32(head + 12, kFmt);
    Put32(head + 16, 16);
    Put16(head + 20, format.wFormatTag);
    Put16(head + 22, format.nChannels);
    Put32(head + 24, format.nSamplesPerSec);
    Put32(head + 28, format.nAvgBytesPerSec);
    Put16(head + 32, format.nBlockAlign);
    Put16(head + 34, WORD(8 * format.nBlockAlign));
    Put32(head + 36, kData);
    Put32(head + 40, dataBytes);
    bool refused = false;
    const std::string target = MapPath(path, &refused);
    if (refused || target.empty()) return FALSE;
    // Nothing is named until the whole file is written.
    AtomicFile out;
    if (out.Begin(target, true, false) != ERROR_SUCCESS) return FALSE;
    if (out.Write(head, sizeof head) != ERROR_SUCCESS || out.Write(samples, dataBytes) != ERROR_SUCCESS) return FALSE;
    return out.Commit(false, AtomicFile::Flush::byCaller) == ERROR_SUCCESS ? TRUE : FALSE;
}

namespace {

// Sum and extremes of count > 0 samples, exact.
void SampleExtremes(const short* samples, DWORD count, long long& sum, int& lowest, int& highest)
{
    long long total = 0;
    int lo = samples[0], hi = samples[0];
    DWORD i = 0;
#if defined(__SSE2__)
    __m128i vlo = _mm_set1_epi16(samples[0]);
    __m128i vhi = vlo;
    const __m128i ones = _mm_set1_epi16(1);
    while (count - i >= 8) {
        // A lane adds two samples a step: 16384 steps stay within int.
        const DWORD steps = std::min<DWORD>((count - i) / 8, 16384);
        __m128i part = _mm_setzero_si128();
        for (DWORD k = 0; k < steps; ++k, i += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
            vlo = _mm_min_epi16(vlo, x);
            vhi = _mm_max_epi16(vhi, x);
            part = _mm_add_epi32(part, _mm_madd_epi16(x, ones));
        }
        alignas(16) int lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), part);
        total += (long long)lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    alignas(16) short l[8];
    alignas(16) short h[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), vlo);
    _mm_store_si128(reinterpret_cast<__m128i*>(h), vhi);
    for (int k = 0; k < 8; ++k) {
        lo = std::min<int>(lo, l[k]);
        hi = std::max<int>(hi, h[k]);
    }
#endif
    for (; i < count; ++i) {
        const int s = samples[i];
        total += s;
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    sum = total;
    lowest = lo;
    highest = hi;
}

#if defined(VELMORA_GATHER_AVX2)
// Looks up samples[i] - lowest in table, 16 samples a step; returns the
// count done.
__attribute__((target("avx2"))) DWORD LookUpAvx2(short* samples, DWORD count, const int* table, int lowest)
{
    const __m256i low = _mm256_set1_epi32(lowest);
    DWORD i = 0;
    for (; count - i >= 16; i += 16) {
        const __m128i* at = reinterpret_cast<const __m128i*>(samples + i);
        const __m256i x0 = _mm256_sub_epi32(_mm256_cvtepi16_epi32(_mm_loadu_si128(at)), low);
        const __m256i x1 = _mm256_sub_epi32(_mm256_cvtepi16_epi32(_mm_loadu_si128(at + 1)), low);
        const __m256i r0 = _mm256_i32gather_epi32(table, x0, 4);
        const __m256i r1 = _mm256_i32gather_epi32(table, x1, 4);
        // The pack interleaves 128-bit halves; the permute puts them back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(r0, r1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + i), packed);
    }
    return i;
}
#endif

}  // namespace

void NormalizeSamples(short* samples, DWORD byteLength)
{
    const DWORD count = byteLength / 2;
    if (!samples || count == 0) return;
    // Integer sums and extremes (exact), then the scaling in double.
    long long sum = 0;
    int lowest = 0, highest = 0;
    SampleExtremes(samples, count, sum, lowest, highest);
    const double mean = double(sum) / count;
    const double amplitude = std::max(highest - mean, mean - lowest);
    if (!(amplitude > 0)) {
        std::fill(samples, samples + count, short(0));
        return;
    }
    const double scale = 20000.0 / amplitude;
    const auto scaled = [mean, scale](int value) {
        // Half away from zero: the fraction left by truncation is exact.
        const double v = (value - mean) * scale;
        int r = int(v);
        const double fraction = v - r;
        r += (fraction >= 0.5) - (fraction <= -0.5);
        return short(r);
    };
    const size_t range = size_t(highest - lowest) + 1;
    if (count < range) {
        for (DWORD i = 0; i < count; ++i) samples[i] = scaled(samples[i]);
        return;
    }
    // A sample's result depends on its value only: one computation per value
    // in [lowest, highest], then a look-up per sample.
#if defined(VELMORA_GATHER_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        std::vector<int> wide(range);
        for (size_t i = 0; i < range; ++i) wide[i] = scaled(lowest + int(i));
        DWORD i = LookUpAvx2(samples, count, wide.data(), lowest);
        for (; i < count; ++i) samples[i] = short(wide[size_t(samples[i] - lowest)]);
        return;
    }
#endif
    std::vector<short> table(range);
    for (size_t i = 0; i < range; ++i) table[i] = scaled(lowest + int(i));
    for (DWORD i = 0; i < count; ++i) samples[i] = table[size_t(samples[i] - lowest)];
}
