// RIFF WAVE files of the speech control: the recordings it writes chunk by
// chunk while the recorder runs, and the files it reads whole for playback,
// the displays and the trimming. Never throws: failures are results, and
// only Close traces.
#pragma once

#include <memory>
#include <vector>

#include "CFile.h"
#include "CString.h"
#include "RecoWaveFormat.h"
#include "Types.h"

// A RIFF chunk identifier from its four letters.
constexpr DWORD FourCC(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// Sum and extremes of a run of 16-bit samples (count 0: none), gathered
// while the samples are read so that NormalizeSamples need not pass over
// them again.
struct SampleStats {
    DWORD count = 0;
    long long sum = 0;
    int lowest = 0;
    int highest = 0;
};

// A chunk as the walk finds it: identifier, size, form type (RIFF only),
// offset of its data in the file, and the flag of a chunk being written.
struct MMCKINFO {
    DWORD ckid = 0x20202020;
    DWORD cksize = 0;
    DWORD fccType = 0x20202020;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};

class CWaveFile {
public:
    CWaveFile() = default;
    ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // Opens path for reading; false when it cannot be opened or read (the
    // last error says why) or holds no RIFF chunk of form "WAVE" (the last
    // error ERROR_SUCCESS).
    [[nodiscard]] BOOL OpenRead(const char* path);
    // Creates path (truncating it) with its RIFF chunk of form "WAVE";
    // createNew fails instead when the name is taken (a file or a link).
    [[nodiscard]] BOOL Create(const char* path, bool createNew = false);
    // The format of the "fmt " chunk when it has at most 18 bytes, over
    // 11025 Hz mono 16-bit PCM; that default otherwise.
    WAVEFORMATEX ReadFormat();
    // An 18-byte "fmt " chunk.
    [[nodiscard]] BOOL WriteFormat(const WAVEFORMATEX& format);
    // The "data" chunk whole: buffer and count (buffer null when count is
    // 0). False, no buffer and 0, without an open file, without a "data"
    // chunk, or when the file holds fewer bytes than the chunk declares
    // (checked before anything is allocated). When stats is given, it
    // receives the sum and extremes of the count / 2 samples read.
    [[nodiscard]] BOOL ReadData(std::unique_ptr<BYTE[]>& buffer, DWORD& count, SampleStats* stats = nullptr);
    // Opens the "data" chunk, whose size is fixed by EndData.
    [[nodiscard]] BOOL BeginData();
    // Appends to the open chunk: the count written, -1 without an open
    // file (or when the write fails).
    LONG WriteData(const void* bytes, DWORD count);
    [[nodiscard]] BOOL EndData();
    // Fixes the RIFF size, flushes and closes; each failing step traces.
    void Close();
    // The system's error of the first write, flush or close that failed
    // since Create (ERROR_SUCCESS: none), Close's included: the file written
    // is not whole.
    DWORD GetWriteError() const { return m_writeError; }

    // The first chunk id among the RIFF chunk's children that OpenRead
    // walked: its size and data offset.
    bool FindChunk(DWORD id, MMCKINFO& found) { return Descend(id, found); }
    // The most chunks OpenRead walks to find "fmt " and "data": far more than
    // a recording has before its samples.
    static constexpr size_t kMaxChunks = 64;
    // OpenRead found no "data" chunk among the first kMaxChunks: the file is
    // taken to hold no samples.
    bool HasTooManyChunks() const { return m_tooManyChunks; }
    // The system's error of the last failed read since OpenRead
    // (ERROR_SUCCESS: none): a chunk or format not found for it is unread,
    // not missing.
    DWORD GetReadError() const { return m_readError; }
    bool IsOpen() const { return m_file.IsOpen(); }
    const CString& GetPath() const { return m_path; }
    // Bytes handed to WriteData since BeginData.
    DWORD GetDataWritten() const { return m_written; }

private:
    // Walks the RIFF chunk's children once, reading their heads in blocks,
    // up to "data" and "fmt " both, the end of the file or kMaxChunks.
    void WalkChunks();
    // The first walked chunk id; false when none was found.
    bool Descend(DWORD id, MMCKINFO& found) const;
    // Writes a chunk header and makes it the current chunk.
    bool CreateChunk(DWORD id);
    // Fixes the current chunk's size and pads it to an even length.
    bool AscendChunk();
    // Keeps the last error as the first failed write's, if none is kept.
    void NoteWriteError();

    MMCKINFO m_riff;
    std::vector<MMCKINFO> m_chunks;  // walked by OpenRead, in file order
    bool m_tooManyChunks = false;
    DWORD m_readError = 0;
    DWORD m_writeError = 0;
    CFile m_file;
    MMCKINFO m_chunk;
    CString m_path;
    ULONGLONG m_length = 0;  // of the file read
    bool m_writing = false;
    DWORD m_written = 0;
};

// Writes path whole: the 44-byte header of format (16-byte "fmt ", bits per
// sample 8 x block alignment), then count samples. False, and no file left,
// when count is 0 or the file cannot be written.
[[nodiscard]] BOOL WriteWaveFile(const char* path, const WAVEFORMATEX& format, const short* samples, DWORD count);

// Removes the mean of byteLength / 2 samples and scales them to a peak of
// 20000, rounding half away from zero; equal samples become zeros.
void NormalizeSamples(short* samples, DWORD byteLength);
// The same with the samples' sum and extremes given (as ReadData gives
// them); stats that cover another count are not used.
void NormalizeSamples(short* samples, DWORD byteLength, const SampleStats& stats);

// The widest vectors the sample loops use, 2 (AVX-512), 1 (AVX2) or 0,
// lowered by the tests to run each path on one machine; returns the width
// now used.
int LimitSampleVectorsForTests(int widest);
