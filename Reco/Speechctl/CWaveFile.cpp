/*
 * Reads and writes RIFF WAVE files, and computes and applies the peak normalisation of 16-bit
 * samples. For reading, OpenRead checks the 12-byte RIFF head and WalkChunks lists the chunk heads
 * once; Descend, ReadFormat and ReadData then look chunks up in that list, so they need a file
 * opened for reading. For writing, Create puts down a RIFF head, and each CreateChunk appends a
 * head with a zero size. AscendChunk, reached through WriteFormat and EndData, patches that size,
 * and Close patches the RIFF size. WriteWaveFile writes a complete file with a 44-byte head in one
 * go. AddSampleStats and NormalizeSamples share vector paths that are chosen once per process and
 * can be capped by tests.
 */
#include "CWaveFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMORA_WAVE_X86 1
#endif

#include <sys/mman.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "RecoTrace.h"

namespace {

const char kTraceUnit[] = "Wave.cpp";

constexpr DWORD kRiff = FourCC("RIFF");
constexpr DWORD kWave = FourCC("WAVE");
constexpr DWORD kFmt = FourCC("fmt ");
constexpr DWORD kData = FourCC("data");

// Set in the dwFlags of m_riff and m_chunk while their size field on disk is still a placeholder.
// AscendChunk refuses a chunk without this flag, and clearing it marks the size as written.
constexpr DWORD kChunkBeingWritten = 0x20;  // the chunk's size is not written yet

// Little-endian reads and writes, whatever the host's byte order: Le32 of the bytes 01 02 03 04 is
// 0x04030201.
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
    // Fields go in WAVEFORMATEX order at offsets 0, 2, 4, 8, 12, 14 and 16; ReadFormat decodes the
    // same offsets.
    Put16(p, f.wFormatTag);
    Put16(p + 2, f.nChannels);
    Put32(p + 4, f.nSamplesPerSec);
    Put32(p + 8, f.nAvgBytesPerSec);
    Put16(p + 12, f.nBlockAlign);
    Put16(p + 14, f.wBitsPerSample);
    Put16(p + 16, f.cbSize);
}

// Adds count samples to stats.
void AddSampleStats(SampleStats& stats, const short* samples, DWORD count);

// The cause of a read or a write that threw (the file layer sets the last error).
DWORD ReadErrorOf()
{
    const DWORD code = GetLastError();
    // A throw that left no code still reports a failure rather than ERROR_SUCCESS.
    return code != ERROR_SUCCESS ? code : ERROR_READ_FAULT;
}

DWORD WriteErrorOf()
{
    const DWORD code = GetLastError();
    return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
}

}  // namespace

// A file still open is closed here, so a writer dropped without Close still gets its RIFF size
// patched.
CWaveFile::~CWaveFile()
{
    if (m_file.IsOpen()) Close();
}

BOOL CWaveFile::OpenRead(const char* path)
{
    if (m_file.IsOpen()) Close();
    // All read state is reset first, so a failed open keeps no chunk list from an earlier file.
    m_riff = MMCKINFO{};
    m_chunk = MMCKINFO{};
    m_chunks.clear();
    m_tooManyChunks = false;
    m_readError = ERROR_SUCCESS;
    // Other writers are denied while the file is open for reading, because the chunk list is taken
    // once and its offsets are then relied on.
    if (!path || !m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::modeRegularOnly)) return FALSE;
    DWORD why = ERROR_SUCCESS;  // read whole, but not a RIFF WAVE file
    try {
        m_length = m_file.GetLength();
        BYTE head[12];
        // The head is RIFF, a 4-byte size, then WAVE. The size is kept as read and is bounded by
        // the file length only in WalkChunks.
        if (m_file.Read(head, sizeof head) == sizeof head && Le32(head) == kRiff && Le32(head + 8) == kWave) {
            m_riff.ckid = kRiff;
            m_riff.cksize = Le32(head + 4);
            m_riff.fccType = kWave;
            m_riff.dwDataOffset = 8;
            m_path = path;
            m_writing = false;
            WalkChunks();
            // A walk that threw leaves m_readError set, which turns the open into a failure. A
            // walk that stopped early on a short read or at the chunk limit still succeeds.
            if (m_readError == ERROR_SUCCESS) return TRUE;
            why = m_readError;
        }
    } catch (const CException&) {
        why = ReadErrorOf();
    }
    // Each failure after the file opened ends here. The file is dropped without flushing, and the
    // cause goes to both m_readError and the last error; a file that read fine but is not RIFF
    // WAVE reports ERROR_SUCCESS.
    m_file.Abort();
    m_riff = MMCKINFO{};
    m_chunks.clear();
    m_readError = why;
    SetLastError(why);
    return FALSE;
}

void CWaveFile::NoteWriteError()
{
    // Keeps only the first write failure; later failures do not overwrite its code.
    if (m_writeError == ERROR_SUCCESS) m_writeError = WriteErrorOf();
}

void CWaveFile::WalkChunks()
{
    m_chunks.clear();
    m_tooManyChunks = false;
    // Children lie between the form type and the end of the RIFF chunk, or
    // of the file when the RIFF size claims more.
    const ULONGLONG end = std::min<ULONGLONG>(ULONGLONG(m_riff.dwDataOffset) + m_riff.cksize, m_length);
    // The first child head follows the 4-byte form type, at offset 12 when the RIFF data begins at
    // 8.
    ULONGLONG at = ULONGLONG(m_riff.dwDataOffset) + 4;
    // The heads of small chunks come from one block read; a large chunk's
    // data is passed over by a seek.
    BYTE block[4096];
    ULONGLONG blockAt = 0;
    size_t blockLength = 0;
    bool format = false, data = false;
    try {
        // Stops at a head that would not fit before end, at one past the 32-bit offsets MMCKINFO
        // can hold, or once both fmt and data are listed, so later chunks are never read.
        while (at + 8 <= end && at + 8 <= 0xFFFFFFFFu && !(format && data)) {
            // At kMaxChunks heads the walk gives up. The flag marks the file only when no data
            // chunk was reached, since a data chunk already listed can still be read.
            if (m_chunks.size() == kMaxChunks) {
                m_tooManyChunks = !data;
                return;
            }
            // A head is taken from the block only when all 8 of its bytes lie inside it. Otherwise
            // a new block is read from the head onward, up to end at most.
            if (at < blockAt || at + 8 > blockAt + blockLength) {
                m_file.Seek(LONGLONG(at), CFile::begin);
                blockAt = at;
                blockLength = m_file.Read(block, UINT(std::min<ULONGLONG>(sizeof block, end - at)));
                // Fewer than 8 bytes means the file ends inside a head, and the walk stops without
                // an error.
                if (blockLength < 8) return;
            }
            const BYTE* head = block + (at - blockAt);
            MMCKINFO chunk;
            chunk.ckid = Le32(head);
            chunk.cksize = Le32(head + 4);
            chunk.dwDataOffset = DWORD(at + 8);
            m_chunks.push_back(chunk);
            format = format || chunk.ckid == kFmt;
            data = data || chunk.ckid == kData;
            // Chunks are padded to an even length: a 5-byte chunk at 12 moves the next head to 12
            // + 8 + 5 + 1 = 26.
            at += 8 + ULONGLONG(chunk.cksize) + (chunk.cksize & 1);
        }
    } catch (const CException&) {
        m_readError = ReadErrorOf();
    }
}

bool CWaveFile::Descend(DWORD id, MMCKINFO& found) const
{
    // Finds the first listed chunk with that id. It is always false while writing, because chunks
    // being written are not listed.
    if (!m_file.IsOpen() || m_writing) return false;
    for (const MMCKINFO& chunk : m_chunks) {
        if (chunk.ckid != id) continue;
        found = chunk;
        return true;
    }
    return false;
}

WAVEFORMATEX CWaveFile::ReadFormat()
{
    WAVEFORMATEX format = MonoPcm16(11025);
    MMCKINFO chunk;
    // The default format is returned on any failure, including a fmt chunk over 18 bytes.
    if (m_writing || !Descend(kFmt, chunk) || chunk.cksize > 18) return format;
    BYTE bytes[18];
    // The default is encoded first, so a short chunk keeps the default's values for the fields it
    // lacks: a 16-byte chunk leaves cbSize at the default's.
    PutFormat(bytes, format);
    try {
        m_file.Seek(chunk.dwDataOffset, CFile::begin);
        // A short read also returns the default, with m_readError left untouched.
        if (m_file.Read(bytes, chunk.cksize) != chunk.cksize) return format;
    } catch (const CException&) {
        m_readError = ReadErrorOf();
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

namespace {

// Maps the pages of a large new buffer in one call, not one fault per page
// as the read writes them. Pages already mapped are left as they are; a
// kernel without the call leaves them to the faults.
void PrefaultForWrite(BYTE* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    // Only whole pages inside the buffer are touched, because first rounds up and end rounds down.
    // With 4096-byte pages, a 100000-byte buffer at an aligned address covers 24 pages.
    const uintptr_t first = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    // Buffers of 16 whole pages or fewer are left to the faults.
    if (end <= first + 16 * page) return;
    // Memory the allocator reuses is mapped already: walking it again costs more than it saves.
    unsigned char mapped = 0;
    // Only the first page is sampled; if it is resident, the whole range is taken as mapped.
    if (::mincore(reinterpret_cast<void*>(first), page, &mapped) == 0 && (mapped & 1)) return;
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

BOOL CWaveFile::ReadData(std::unique_ptr<BYTE[]>& buffer, DWORD& count, SampleStats* stats)
{
    // The outputs are cleared first, so every FALSE leaves an empty buffer, a count of 0 and zero
    // stats.
    buffer.reset();
    count = 0;
    if (stats) *stats = SampleStats{};
    MMCKINFO chunk;
    if (m_writing || !Descend(kData, chunk)) return FALSE;
    // A size past the end of the file is refused before anything is allocated.
    if (ULONGLONG(chunk.dwDataOffset) + chunk.cksize > m_length) return FALSE;
    // An empty data chunk succeeds with no buffer.
    if (chunk.cksize == 0) return TRUE;
    try {
        std::unique_ptr<BYTE[]> bytes(new BYTE[chunk.cksize]);
        PrefaultForWrite(bytes.get(), chunk.cksize);
        m_file.Seek(chunk.dwDataOffset, CFile::begin);
        // With stats, read in blocks and sum each while it is in the cache.
        const DWORD block = stats ? 256 * 1024 : chunk.cksize;
        SampleStats gathered;
        DWORD got = 0, summed = 0;
        while (got < chunk.cksize) {
            // A short read is taken as it comes and the loop goes on. A read of 0 ends the loop
            // early, and the size check below then fails the call.
            const UINT read = m_file.Read(bytes.get() + got, std::min(block, chunk.cksize - got));
            if (read == 0) break;
            got += read;
            if (stats) {
                // Only whole samples are summed. After 7 bytes, three samples are added and the
                // odd byte joins the next read's sum; a final odd byte is never summed.
                const DWORD whole = got & ~1u;
                AddSampleStats(gathered, reinterpret_cast<const short*>(bytes.get() + summed), (whole - summed) / 2);
                summed = whole;
            }
        }
        // A truncated read fails without setting m_readError, and the partly filled bytes are
        // freed on return.
        if (got != chunk.cksize) return FALSE;
        buffer = std::move(bytes);
        // count is in bytes, not samples.
        count = got;
        if (stats) *stats = gathered;
        return TRUE;
    } catch (const CException&) {
        m_readError = ReadErrorOf();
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
    m_writeError = ERROR_SUCCESS;
    // With createNew, an existing path makes the open fail; otherwise an existing file is
    // truncated.
    const UINT mode = CFile::modeReadWrite | CFile::shareDenyWrite | (createNew ? CFile::modeCreateNew : CFile::modeCreate);
    if (!path || !m_file.Open(path, mode)) return FALSE;
    BYTE head[12];
    Put32(head, kRiff);
    // The RIFF size starts at 4, covering only the form type; Close writes the real one.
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
    // m_length is not updated by the writes that follow; it stays at the head's 12 bytes until
    // Close clears it.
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
        // Heads are always appended at the end of the file, so chunks follow one another in call
        // order.
        const ULONGLONG at = m_file.SeekToEnd();
        m_file.Write(head, sizeof head);
        m_chunk = MMCKINFO{};
        m_chunk.ckid = id;
        // dwDataOffset is where the data begins; AscendChunk patches the size 4 bytes before it.
        m_chunk.dwDataOffset = DWORD(at + 8);
        m_chunk.dwFlags = kChunkBeingWritten;
        return true;
    } catch (const CException&) {
        NoteWriteError();
        return false;
    }
}

bool CWaveFile::AscendChunk()
{
    if (!m_file.IsOpen() || !m_writing || !(m_chunk.dwFlags & kChunkBeingWritten)) return false;
    try {
        const ULONGLONG end = m_file.SeekToEnd();
        // Sizes above 0xFFFFFFF0 are refused, which leaves the placeholder size and the flag in
        // place.
        if (end - m_chunk.dwDataOffset > 0xFFFFFFF0u) return false;
        m_chunk.cksize = DWORD(end - m_chunk.dwDataOffset);
        // The pad byte follows the data but is not counted. Five bytes of data starting at 44 give
        // a size of 5, written at offset 40, and a file ending at 50.
        if (m_chunk.cksize & 1) {
            const BYTE pad = 0;
            m_file.Write(&pad, 1);
        }
        BYTE size[4];
        Put32(size, m_chunk.cksize);
        m_file.Seek(LONGLONG(m_chunk.dwDataOffset) - 4, CFile::begin);
        m_file.Write(size, sizeof size);
        // The position goes back to the end, so the next write appends.
        m_file.SeekToEnd();
        // With the flag cleared, a second AscendChunk on the same chunk is refused.
        m_chunk.dwFlags = 0;
        return true;
    } catch (const CException&) {
        NoteWriteError();
        return false;
    }
}

BOOL CWaveFile::WriteFormat(const WAVEFORMATEX& format)
{
    if (!CreateChunk(kFmt)) return FALSE;
    BYTE bytes[18];
    // Always writes all 18 bytes, cbSize included, as a complete fmt chunk.
    PutFormat(bytes, format);
    try {
        m_file.Write(bytes, sizeof bytes);
    } catch (const CException&) {
        NoteWriteError();
        return FALSE;
    }
    return AscendChunk() ? TRUE : FALSE;
}

BOOL CWaveFile::BeginData()
{
    // m_written counts only the bytes of the current data chunk; WriteData adds to it.
    m_written = 0;
    return CreateChunk(kData) ? TRUE : FALSE;
}

LONG CWaveFile::WriteData(const void* bytes, DWORD count)
{
    // Writes over 0x7FFFFFFF bytes are refused, so the returned count fits a LONG; -1 marks every
    // failure.
    if (!m_file.IsOpen() || !m_writing || !bytes || count > 0x7FFFFFFFu) return -1;
    try {
        m_file.Write(bytes, count);
    } catch (const CException&) {
        NoteWriteError();
        return -1;
    }
    m_written += count;
    return LONG(count);
}

BOOL CWaveFile::EndData()
{
    // Only a data chunk is closed here. A successful EndData clears the flag, so a second call
    // returns FALSE.
    if (!m_file.IsOpen() || m_chunk.ckid != kData) return FALSE;
    return AscendChunk() ? TRUE : FALSE;
}

void CWaveFile::Close()
{
    if (!m_file.IsOpen()) return;
    if (m_writing) {
        bool ascended = false;
        try {
            // The RIFF size is everything after the RIFF chunk's own 8-byte head, so a 44-byte
            // file gets 36. A size beyond 32 bits is left unwritten, and a trace records it.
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
            NoteWriteError();
        }
        if (!ascended) RECO_TRACE('W', "Close, Ascend failed");
        try {
            // The flush runs even when the size patch failed, so written data still reaches the
            // file.
            m_file.Flush();
        } catch (const CException&) {
            NoteWriteError();
            RECO_TRACE('W', "Close, Flush failed");
        }
    }
    try {
        // A failing close is followed by Abort, which releases the file; for a reader, the failure
        // is only traced.
        m_file.Close();
    } catch (const CException&) {
        if (m_writing) NoteWriteError();
        RECO_TRACE('W', "Close, close failed");
        m_file.Abort();
    }
    // Read and write state is cleared in every case, while m_writeError and m_readError stay for
    // the caller to read.
    m_writing = false;
    m_length = 0;
    m_chunks.clear();
    m_tooManyChunks = false;
}

BOOL WriteWaveFile(const char* path, const WAVEFORMATEX& format, const short* samples, DWORD count)
{
    // The limit keeps 36 + 2 x count, and the 44-byte total, within 32 bits.
    if (!path || count == 0 || !samples || count > (0xFFFFFFFFu - 44) / 2) return FALSE;
    const DWORD dataBytes = count * 2;
    BYTE head[44];
    Put32(head, kRiff);
    // 1000 samples make 2000 data bytes and a RIFF size of 36 + 2000 = 2036, which is the file
    // length less 8.
    Put32(head + 4, 36 + dataBytes);
    Put32(head + 8, kWave);
    Put32(head + 12, kFmt);
    // This fmt chunk is 16 bytes, and cbSize is not written, unlike the 18 bytes WriteFormat
    // writes.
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
    // A refused or empty mapping fails without setting the last error.
    if (refused || target.empty()) return FALSE;
    // Nothing is named until the whole file is written; a failure leaves its
    // code in the last error.
    AtomicFile out;
    // Each step runs only when all the steps before it succeeded, so code holds the first
    // failure's code.
    DWORD code = out.Begin(target, true, false);
    if (code == ERROR_SUCCESS) code = out.Write(head, sizeof head);
    if (code == ERROR_SUCCESS) code = out.Write(samples, dataBytes);
    if (code == ERROR_SUCCESS) code = out.Commit(false, AtomicFile::Flush::byCaller);
    if (code == ERROR_SUCCESS) return TRUE;
    SetLastError(code);
    return FALSE;
}

namespace {

// The processor's vector width, asked once, within the tests' limit.
enum class Vectors { plain, avx2, avx512 };
// 0 is plain, 1 is AVX2 and 2 is AVX-512. The default of 2 means no cap until a test lowers it.
std::atomic<int> g_vectorLimit{2};

Vectors VectorsFound()
{
#if defined(VELMORA_WAVE_X86)
    // AVX-512 is taken only when the processor has both BW and VNNI, because StatsAvx512 uses the
    // VNNI dot product.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vnni")) return Vectors::avx512;
    if (__builtin_cpu_supports("avx2")) return Vectors::avx2;
#endif
    return Vectors::plain;
}

Vectors VectorsHere()
{
    // The processor is asked once, on first use, but the cap is read on each call, so a test can
    // change it at any time.
    static const Vectors found = VectorsFound();
    // Takes the lesser of what was found and the cap: a cap of 1 on an AVX-512 processor gives
    // avx2.
    return Vectors(std::min(int(found), g_vectorLimit.load(std::memory_order_relaxed)));
}

#if defined(VELMORA_WAVE_X86)
// The least of n lanes of lows and the greatest of n lanes of highs.
void FoldLanes(const short* lows, const short* highs, int n, int& lowest, int& highest)
{
    lowest = *std::min_element(lows, lows + n);
    highest = *std::max_element(highs, highs + n);
}

// Sum and extremes of whole vectors of samples; returns the count done. A
// 32-bit lane adds two samples a step: 16384 steps stay within int.
__attribute__((target("avx2"))) DWORD StatsAvx2(const short* samples, DWORD count, long long& sum, int& lowest,
                                                int& highest)
{
    DWORD i = 0;
    // With fewer than 16 samples nothing is done, and the caller's plain loop takes them all.
    if (count < 16) return 0;
    // The extremes start from a real sample rather than 0, which might lie outside the data.
    __m256i vlo = _mm256_set1_epi16(samples[0]), vhi = vlo;
    const __m256i ones = _mm256_set1_epi16(1);
    long long total = 0;
    while (count - i >= 16) {
        const DWORD steps = std::min<DWORD>((count - i) / 16, 16384);
        __m256i part = _mm256_setzero_si256();
        for (DWORD k = 0; k < steps; ++k, i += 16) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
            vlo = _mm256_min_epi16(vlo, x);
            vhi = _mm256_max_epi16(vhi, x);
            // madd with ones adds each pair of adjacent samples into a 32-bit lane. That is at
            // most 65536 in size per step, so 16384 steps reach 2^30 at most.
            part = _mm256_add_epi32(part, _mm256_madd_epi16(x, ones));
        }
        alignas(32) int lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), part);
        // Each batch is flushed into the 64-bit total before its lanes could overflow.
        for (int k = 0; k < 8; ++k) total += lanes[k];
    }
    alignas(32) short l[16], h[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), vlo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), vhi);
    FoldLanes(l, h, 16, lowest, highest);
    sum = total;
    // i is a multiple of 16; the rest is left to the caller.
    return i;
}

// Four sums and two pairs of extremes in flight, as the sum's add waits
// for the one before.
__attribute__((target("avx512bw,avx512vnni"))) DWORD StatsAvx512(const short* samples, DWORD count, long long& sum,
                                                                 int& lowest, int& highest)
{
    DWORD i = 0;
    if (count < 128) return 0;
    __m512i lo0 = _mm512_set1_epi16(samples[0]), lo1 = lo0, hi0 = lo0, hi1 = lo0;
    // 0x10001 puts 1 in both 16-bit halves of each 32-bit lane, so dpwssd adds each pair of
    // samples, as madd with ones does in StatsAvx2.
    const __m512i ones = _mm512_set1_epi32(0x10001);
    long long total = 0;
    while (count - i >= 128) {
        const DWORD steps = std::min<DWORD>((count - i) / 128, 16384);
        __m512i s0 = _mm512_setzero_si512(), s1 = s0, s2 = s0, s3 = s0;
        // Each step takes 128 samples, 32 in each of four vectors; as in StatsAvx2, 16384 steps
        // keep each lane within int.
        for (DWORD k = 0; k < steps; ++k, i += 128) {
            const __m512i x0 = _mm512_loadu_si512(samples + i);
            const __m512i x1 = _mm512_loadu_si512(samples + i + 32);
            const __m512i x2 = _mm512_loadu_si512(samples + i + 64);
            const __m512i x3 = _mm512_loadu_si512(samples + i + 96);
            s0 = _mm512_dpwssd_epi32(s0, x0, ones);
            s1 = _mm512_dpwssd_epi32(s1, x1, ones);
            s2 = _mm512_dpwssd_epi32(s2, x2, ones);
            s3 = _mm512_dpwssd_epi32(s3, x3, ones);
            lo0 = _mm512_min_epi16(lo0, _mm512_min_epi16(x0, x1));
            lo1 = _mm512_min_epi16(lo1, _mm512_min_epi16(x2, x3));
            hi0 = _mm512_max_epi16(hi0, _mm512_max_epi16(x0, x1));
            hi1 = _mm512_max_epi16(hi1, _mm512_max_epi16(x2, x3));
        }
        alignas(64) int lanes[4][16];
        _mm512_store_si512(lanes[0], s0);
        _mm512_store_si512(lanes[1], s1);
        _mm512_store_si512(lanes[2], s2);
        _mm512_store_si512(lanes[3], s3);
        for (const auto& part : lanes)
            for (const int lane : part) total += lane;
    }
    alignas(64) short l[32], h[32];
    // The two pairs of extremes are merged before the 32 lanes are folded.
    _mm512_store_si512(l, _mm512_min_epi16(lo0, lo1));
    _mm512_store_si512(h, _mm512_max_epi16(hi0, hi1));
    FoldLanes(l, h, 32, lowest, highest);
    sum = total;
    return i;
}
#endif

#if defined(VELMORA_WAVE_X86)
// Samples before the first cache line boundary, done in plain code so that
// whole vectors never straddle two lines.
DWORD LineHead(const short* samples, DWORD count)
{
    // Gives the bytes to the next 64-byte boundary, halved. Samples 34 bytes past a boundary give
    // 30 bytes, so 15 samples; an aligned pointer gives 0, and the result never exceeds count.
    return std::min<DWORD>(count, DWORD((64 - (uintptr_t(samples) & 63)) & 63) / 2);
}
#endif

void AddSampleStats(SampleStats& stats, const short* samples, DWORD count)
{
    if (count == 0) return;
    long long sum = 0;
    // lo and hi start at the first sample, so the merge below never compares with a value that was
    // not read.
    int lo = samples[0], hi = samples[0];
    DWORD i = 0;
    const auto plainly = [&](DWORD end) {
        for (; i < end; ++i) {
            const int s = samples[i];
            sum += s;
            lo = s < lo ? s : lo;
            hi = s > hi ? s : hi;
        }
    };
#if defined(VELMORA_WAVE_X86)
    // A plain head runs up to a cache line boundary, then whole vectors, then the plain tail. A
    // vector pass that did nothing leaves i for the tail.
    if (VectorsHere() != Vectors::plain) {
        plainly(LineHead(samples, count));
        long long vectorSum = 0;
        int vectorLow = 0, vectorHigh = 0;
        const DWORD done = VectorsHere() == Vectors::avx512
                               ? StatsAvx512(samples + i, count - i, vectorSum, vectorLow, vectorHigh)
                               : StatsAvx2(samples + i, count - i, vectorSum, vectorLow, vectorHigh);
        if (done > 0) {
            sum += vectorSum;
            lo = std::min(lo, vectorLow);
            hi = std::max(hi, vectorHigh);
            i += done;
        }
    }
#endif
    plainly(count);
    // Empty stats take the extremes as found; otherwise the extremes are widened. sum and count
    // accumulate, so calls on consecutive blocks give the stats of the whole.
    if (stats.count == 0) {
        stats.lowest = lo;
        stats.highest = hi;
    } else {
        stats.lowest = std::min(stats.lowest, lo);
        stats.highest = std::max(stats.highest, hi);
    }
    stats.sum += sum;
    stats.count += count;
}

// One sample as the scaling defines it: (value - mean) x scale in double,
// rounded half away from zero (the fraction left by truncation is exact).
short ScaledPlainly(int value, double mean, double scale)
{
    const double v = (value - mean) * scale;
    // Truncates towards zero, then steps away from zero when the fraction reaches one half: 2.5
    // gives 3, -2.5 gives -3 and 2.4 gives 2.
    int r = int(v);
    const double fraction = v - r;
    r += (fraction >= 0.5) - (fraction <= -0.5);
    return short(r);
}

// The scaling in 16-bit integer lanes, in units of 2^-16. With y = value -
// lowest (0..65535), T = y x A + B approximates (v + 0.5) x 2^32 + b x 2^16,
// where v is the double result of ScaledPlainly and b a bias: A = scale x
// 2^32 rounded (below 2^48: scale is at most 40000), B = ((lowest - mean)
// x scale + 0.5) x 2^32 rounded, plus the bias. The lanes compute T's bits
// 16 to 47 mod 2^48, leaving out the lowest 16 bits of y x A and of B (at
// most 2 units, downwards); A's rounding moves T by at most 65535 x 0.5 /
// 2^16, half a unit, and v's double rounding far less. With b = 4, when the
// fraction word w (bits 16 to 31) is 8 or more, T's integer part (bits 32
// to 47) is v rounded half away from zero, v being no tie. Lanes with w
// below 8 (one in 8192) take ScaledPlainly. The tests compare every value
// of many ranges with ScaledPlainly.
struct FixedScale {
    // lowest is subtracted from every sample. a0 to a2 are A's three 16-bit words from low to
    // high, and b1 and b2 are B's words 1 and 2; B's lowest word is left out.
    WORD lowest;
    WORD a0, a1, a2, b1, b2;
    // False when the constants do not fit the lane arithmetic; NormalizeSamples then scales
    // plainly.
    bool usable;
};

FixedScale MakeFixedScale(int lowest, int highest, double mean, double scale)
{
    FixedScale f{};
    const double a = std::nearbyint(std::ldexp(scale, 32));
    const double c = (lowest - mean) * scale + 0.5;
    // Usable only when A fits in 48 bits, the constant term is below 2^15 in size, and every y
    // fits in 16 bits.
    f.usable = a >= 0 && a < 0x1p48 && std::fabs(c) < 0x1p15 && highest - lowest < 65536;
    if (!f.usable) return f;
    const uint64_t A = uint64_t(a);
    // A negative c wraps modulo 2^64, which leaves the result unchanged because the lanes work
    // modulo 2^48. The bias adds 4 to word 1, the fraction word.
    const uint64_t B = uint64_t(std::llround(std::ldexp(c, 32))) + (uint64_t(4) << 16);
    // Stored in 16 bits. Subtracting it in 16-bit lanes still gives value - lowest modulo 2^16,
    // which the range check keeps within 0..65535.
    f.lowest = WORD(lowest);
    f.a0 = WORD(A);
    f.a1 = WORD(A >> 16);
    f.a2 = WORD(A >> 32);
    f.b1 = WORD(B >> 16);
    f.b2 = WORD(B >> 32);
    return f;
}

#if defined(VELMORA_WAVE_X86)
// Whole vectors of samples scaled in place; returns the count done.
__attribute__((target("avx512bw"))) DWORD ScaleAvx512(short* samples, DWORD count, const FixedScale& f, double mean,
                                                      double scale)
{
    const __m512i low = _mm512_set1_epi16(short(f.lowest));
    const __m512i a0 = _mm512_set1_epi16(short(f.a0)), a1 = _mm512_set1_epi16(short(f.a1)),
                  a2 = _mm512_set1_epi16(short(f.a2));
    const __m512i b1 = _mm512_set1_epi16(short(f.b1)), b2 = _mm512_set1_epi16(short(f.b2));
    const __m512i one = _mm512_set1_epi16(1), eight = _mm512_set1_epi16(8);
    DWORD i = 0;
    for (; count - i >= 32; i += 32) {
        const __m512i x = _mm512_loadu_si512(samples + i);
        // y = value - lowest, and its product with A is built from 16-bit halves. Word 1 of the
        // result takes hi(y x a0) and lo(y x a1); word 2 takes hi(y x a1) and lo(y x a2).
        const __m512i y = _mm512_sub_epi16(x, low);
        const __m512i p0h = _mm512_mulhi_epu16(y, a0);
        const __m512i p1l = _mm512_mullo_epi16(y, a1);
        const __m512i p1h = _mm512_mulhi_epu16(y, a1);
        const __m512i p2l = _mm512_mullo_epi16(y, a2);
        // w is the fraction word of T; h collects word 2 and the two carries out of word 1.
        const __m512i w1 = _mm512_add_epi16(p1l, p0h);
        const __m512i w = _mm512_add_epi16(w1, b1);
        __m512i h = _mm512_add_epi16(_mm512_add_epi16(p2l, p1h), b2);
        // An unsigned sum that is below one of its addends has wrapped, and each wrap carries 1
        // into h.
        h = _mm512_mask_add_epi16(h, _mm512_cmplt_epu16_mask(w1, p1l), h, one);
        h = _mm512_mask_add_epi16(h, _mm512_cmplt_epu16_mask(w, b1), h, one);
        // Every lane is stored. Lanes with w below 8 are then overwritten with ScaledPlainly,
        // computed from the saved inputs.
        _mm512_storeu_si512(samples + i, h);
        const __mmask32 near = _mm512_cmplt_epu16_mask(w, eight);
        if (near) {
            alignas(64) short in[32];
            _mm512_store_si512(in, x);
            // Visits each set bit of the mask, lowest first, clearing it with m & (m - 1).
            for (unsigned m = near; m; m &= m - 1) {
                const int k = __builtin_ctz(m);
                samples[i + k] = ScaledPlainly(in[k], mean, scale);
            }
        }
    }
    return i;
}

__attribute__((target("avx2"))) DWORD ScaleAvx2(short* samples, DWORD count, const FixedScale& f, double mean,
                                                double scale)
{
    const __m256i low = _mm256_set1_epi16(short(f.lowest));
    const __m256i a0 = _mm256_set1_epi16(short(f.a0)), a1 = _mm256_set1_epi16(short(f.a1)),
                  a2 = _mm256_set1_epi16(short(f.a2));
    // The carries come as "no carry" masks of -1: 2 more in B's top word.
    const __m256i b1 = _mm256_set1_epi16(short(f.b1)), b2 = _mm256_set1_epi16(short(f.b2 + 2));
    const __m256i seven = _mm256_set1_epi16(7);
    DWORD i = 0;
    for (; count - i >= 16; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
        const __m256i y = _mm256_sub_epi16(x, low);
        const __m256i p0h = _mm256_mulhi_epu16(y, a0);
        const __m256i p1l = _mm256_mullo_epi16(y, a1);
        const __m256i p1h = _mm256_mulhi_epu16(y, a1);
        const __m256i p2l = _mm256_mullo_epi16(y, a2);
        const __m256i w1 = _mm256_add_epi16(p1l, p0h);
        // AVX2 has no unsigned compare, so w1 >= p1l is tested as max(w1, p1l) == w1; a lane with
        // no carry gets -1.
        const __m256i noCarry1 = _mm256_cmpeq_epi16(_mm256_max_epu16(w1, p1l), w1);
        const __m256i w = _mm256_add_epi16(w1, b1);
        const __m256i noCarry2 = _mm256_cmpeq_epi16(_mm256_max_epu16(w, b1), w);
        __m256i h = _mm256_add_epi16(_mm256_add_epi16(p2l, p1h), b2);
        // Adds -1 for each absent carry. With the extra 2 in b2, two carries add 2, one carry adds
        // 1 and none adds 0.
        h = _mm256_add_epi16(h, _mm256_add_epi16(noCarry1, noCarry2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + i), h);
        // max(w, 7) == 7 means w <= 7, which picks the same lanes as w < 8 in ScaleAvx512.
        const __m256i near = _mm256_cmpeq_epi16(_mm256_max_epu16(w, seven), seven);
        if (!_mm256_testz_si256(near, near)) {
            alignas(32) short in[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(in), x);
            // movemask gives two bits per 16-bit lane, so lane k is tested at bit 2k.
            const unsigned m = unsigned(_mm256_movemask_epi8(near));
            for (int k = 0; k < 16; ++k)
                if (m & (1u << (2 * k))) samples[i + k] = ScaledPlainly(in[k], mean, scale);
        }
    }
    return i;
}
#endif

}  // namespace

// Caps the vector width at widest, clamped to 0..2, and returns the width now in use, which also
// cannot exceed what the processor has.
int LimitSampleVectorsForTests(int widest)
{
    g_vectorLimit.store(std::clamp(widest, 0, 2));
    return int(VectorsHere());
}

void NormalizeSamples(short* samples, DWORD byteLength)
{
    // An odd final byte is ignored and left unchanged.
    const DWORD count = byteLength / 2;
    if (!samples || count == 0) return;
    SampleStats stats;
    AddSampleStats(stats, samples, count);
    NormalizeSamples(samples, byteLength, stats);
}

void NormalizeSamples(short* samples, DWORD byteLength, const SampleStats& given)
{
    const DWORD count = byteLength / 2;
    if (!samples || count == 0) return;
    // Stats for another count are not used. They are gathered afresh, and that call comes back
    // here with a matching count.
    if (given.count != count) {
        NormalizeSamples(samples, byteLength);
        return;
    }
    const int lowest = given.lowest;
    const double mean = double(given.sum) / count;
    // The amplitude is the larger distance from the mean to an extreme, and it is mapped to 20000.
    // Lowest -1000, highest 3000 and mean 1000 give an amplitude of 2000 and a scale of 10, so
    // 3000 becomes 20000 and -1000 becomes -20000.
    const double amplitude = std::max(given.highest - mean, mean - lowest);
    // Samples that are all equal (amplitude 0), or a NaN amplitude, give silence.
    if (!(amplitude > 0)) {
        std::fill(samples, samples + count, short(0));
        return;
    }
    const double scale = 20000.0 / amplitude;
    DWORD i = 0;
#if defined(VELMORA_WAVE_X86)
    const Vectors here = VectorsHere();
    const FixedScale fixed = MakeFixedScale(lowest, given.highest, mean, scale);
    // Vectors are used only when the fixed-point constants fit, and the plain head first reaches a
    // cache line boundary.
    if (fixed.usable && here != Vectors::plain) {
        for (const DWORD head = LineHead(samples, count); i < head; ++i)
            samples[i] = ScaledPlainly(samples[i], mean, scale);
        i += here == Vectors::avx512 ? ScaleAvx512(samples + i, count - i, fixed, mean, scale)
                                     : ScaleAvx2(samples + i, count - i, fixed, mean, scale);
    }
#endif
    // Scales the tail, or the whole buffer on the plain path, one sample at a time.
    for (; i < count; ++i) samples[i] = ScaledPlainly(samples[i], mean, scale);
}
