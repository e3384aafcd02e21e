// Trimming a recording to its voiced part.
#include <algorithm>
#include <memory>

#include "CReco.h"
#include "CSignalAnalyser.h"
#include "CWaveFile.h"
#include "FailureCause.h"
#include "RecoTrace.h"

namespace {

const char kTraceUnit[] = "Duze1602.cpp";

}  // namespace

void CReco::RemovePrePostVoice(const CString& path)
{
    RECO_TRACE('M', "---> RemovePrePostVoice(" + path + ")");
    CWaveFile file;
    // A recording that cannot be read stays untrimmed: told with the result.
    const auto unread = [&](DWORD error) {
        NoteRecordingFailure(path, "cannot read the recording: " + DescribeSystemError(error));
    };
    // An open that fails without a system error code returns without recording a failure.
    if (!file.OpenRead(path)) {
        const DWORD error = GetLastError();
        RECO_TRACE('E', "RemovePrePostVoice: can't read " + path);
        if (error != ERROR_SUCCESS) unread(error);
        return;
    }
    const WAVEFORMATEX format = file.ReadFormat();
    std::unique_ptr<BYTE[]> data;
    DWORD bytes = 0;
    SampleStats stats;
    // A failed data read counts as no data, so the recording stays as it is unless the file
    // reports a read error.
    if (!file.ReadData(data, bytes, &stats)) bytes = 0;
    file.Close();
    if (file.GetReadError() != ERROR_SUCCESS) {
        unread(file.GetReadError());
        return;
    }
    // Samples are 16-bit, so an odd trailing byte is ignored.
    const DWORD count = bytes / 2;
    if (count == 0 || !data) return;
    short* samples = reinterpret_cast<short*>(data.get());
    NormalizeSamples(samples, bytes, stats);

    int start = 0, end = 0;
    {
        // The analyser gives start and end in ten-thousandths of the recording while it is built;
        // the braces end it at once.
        CSignalAnalyser analyser(static_cast<int>(format.nSamplesPerSec), samples, static_cast<LONG>(count), &start, &end);
    }
    DWORD first = 0, length = 0;
    // Widens the range by 200 on each side; for example, start 1000, end 8000 and count 20000 give
    // first 1600 and length 14800.
    if (!TrimmedRange(start, end, count, &first, &length)) return;
    if (length == 0 || first + length > count) return;

    // Written beside the recording and renamed over it: a failed write keeps it.
    if (!WriteWaveFile(path, format, samples + first, length)) {
        RECO_TRACE('E', "RemovePrePostVoice: can't write " + path);
        // Told with the result: the recording stays untrimmed.
        NoteRecordingFailure(path, "cannot write the trimmed recording: " + DescribeSystemError(GetLastError()));
        return;
    }
    // The kept buffer is replaced only after the trimmed file has been written.
    auto copy = std::make_unique<BYTE[]>(static_cast<size_t>(length) * 2);
    std::copy(data.get() + static_cast<size_t>(first) * 2, data.get() + (static_cast<size_t>(first) + length) * 2, copy.get());
    // The old buffer's analyser is dropped before that buffer is freed.
    m_BufferInAnalyser.reset();
    delete[] m_BufferIn;
    m_BufferIn = copy.release();
    // The length is in samples, not bytes.
    _BufferInLength = static_cast<LONG>(length);
    m_BufferInFile = path;
    m_BufferInRate = format.nSamplesPerSec;
    RECO_TRACE('M', "<--- RemovePrePostVoice OK");
}
