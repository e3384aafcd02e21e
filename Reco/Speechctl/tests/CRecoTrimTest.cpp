// Trimming a recording to its voiced part: the cut, the rewritten file and
// BufferIn, and a failed write that keeps the recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CReco.h"
#include "CSignalAnalyser.h"
#include "CWaveFile.h"
#include "FileFaults.h"
#include "RecoTestSupport.h"

namespace {

// Builds silence with a 180 Hz sine of amplitude 12000 between from and to. At 11025 samples/s
// over 2.0 s that is 22050 samples, voiced from sample 8820 to about 14332.
std::vector<short> BurstRecording(int rate, double seconds, double from, double to)
{
    std::vector<short> s(static_cast<size_t>(rate * seconds), 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t >= from && t < to) s[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 180 * t));
    }
    return s;
}

// Returns an empty vector when the file cannot be opened. Otherwise the data bytes are read two at
// a time as 16-bit samples.
std::vector<short> ReadSamples(const std::string& path)
{
    CWaveFile file;
    std::vector<short> out;
    if (!file.OpenRead(path.c_str())) return out;
    (void)file.ReadFormat();
    std::unique_ptr<BYTE[]> data;
    DWORD bytes = 0;
    if (file.ReadData(data, bytes) && data) {
        out.resize(bytes / 2);
        std::memcpy(out.data(), data.get(), out.size() * 2);
    }
    file.Close();
    return out;
}

}  // namespace

// The rows show the clamping. Start 150 cuts from sample 0. End 9850 of 10000 runs to the last
// sample, since 2800 + 7199 = 9999. When start equals end, nothing is cut.
TEST(RecoTrim, CutTable)
{
    struct Row {
        int start, end;
        DWORD count;
        bool cut;
        DWORD first, length;
    } rows[] = {
        {3000, 6000, 22050, true, 6174, 7497},
        {150, 6000, 10000, true, 0, 6200},
        {3000, 9850, 10000, true, 2800, 7199},
        {0, 0, 10000, false, 0, 0},
        {4000, 4000, 10000, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + ".." + std::to_string(r.end));
        DWORD first = 0, length = 0;
        ASSERT_EQ(TrimmedRange(r.start, r.end, r.count, &first, &length), r.cut);
        // first and length are checked only when a cut was made.
        if (!r.cut) continue;
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(length, r.length);
    }
}

TEST(RecoTrim, RewritesTheVoicedPart)
{
    RecoSandbox sandbox;
    CReco reco;
    const int rate = 11025;
    struct Row {
        const char* name;
        std::vector<short> samples;
        bool cut;
    } rows[] = {
        {"burst", BurstRecording(rate, 2.0, 0.8, 1.3), true},
        {"silence", std::vector<short>(2 * rate, 0), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = sandbox.Folder().Win(std::string(r.name) + ".wav").str();
        ASSERT_TRUE(WriteWaveFile(path.c_str(), MonoPcm16(rate), r.samples.data(), DWORD(r.samples.size())));
        const std::string before = sandbox.Folder().Get(std::string(r.name) + ".wav");
        reco.RemovePrePostVoice(path.c_str());
        if (!r.cut) {
            // A silent recording is not rewritten: the file stays the same byte for byte.
            EXPECT_EQ(sandbox.Folder().Get(std::string(r.name) + ".wav"), before);
            continue;
        }
        // The trimmed file holds the normalised samples of the cut, and BufferIn equals them.
        std::vector<short> normalised = r.samples;
        NormalizeSamples(normalised.data(), DWORD(normalised.size() * 2));
        int start = 0, end = 0;
        CSignalAnalyser analyser(rate, normalised.data(), LONG(normalised.size()), &start, &end);
        DWORD first = 0, length = 0;
        ASSERT_TRUE(TrimmedRange(start, end, DWORD(normalised.size()), &first, &length));
        const std::vector<short> want(normalised.begin() + first, normalised.begin() + first + length);
        EXPECT_EQ(ReadSamples(path), want);
        ASSERT_EQ(reco._BufferInLength, LONG(length));
        EXPECT_EQ(std::memcmp(reco.m_BufferIn, want.data(), length * 2), 0);
        // The trimmed file must be shorter than the original recording.
        EXPECT_LT(length, r.samples.size());
    }
}

// A write that fails leaves the recording byte for byte and BufferIn as it was.
TEST(RecoTrim, FailedWriteKeepsTheRecording)
{
    RecoSandbox sandbox;
    CReco reco;
    const auto samples = BurstRecording(11025, 2.0, 0.8, 1.3);
    const std::string path = sandbox.Folder().Win("take.wav").str();
    ASSERT_TRUE(WriteWaveFile(path.c_str(), MonoPcm16(11025), samples.data(), DWORD(samples.size())));
    const auto before = sandbox.Folder().Snapshot();
    for (int fault = 0; fault < 2; ++fault) {
        SCOPED_TRACE(fault == 0 ? "write" : "commit");
        // The first pass fails writes after 10, and the second fails the commit immediately.
        // Neither pass may change the file.
        if (fault == 0) FileFaults::FailWritesAfter(10);
        else FileFaults::FailCommitsAfter(0);
        reco.RemovePrePostVoice(path.c_str());
        // Faults are switched off before the checks, so the snapshot is read normally.
        FileFaults::Off();
        EXPECT_EQ(sandbox.Folder().Snapshot(), before);
        // After a failed rewrite, BufferIn stays unset with length 0.
        EXPECT_EQ(reco.m_BufferIn, nullptr);
        EXPECT_EQ(reco._BufferInLength, 0);
    }
}
