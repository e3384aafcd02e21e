// Reading a recording into memory as playback and the displays do: a 60 s
// 44100 Hz mono file (5.3 MB) in a disk folder, read with CWaveFile
// (OpenRead, ReadFormat, ReadData with the samples' sum and extremes) and
// normalised (NormalizeSamples given them).
// Reference: libsndfile's sf_readf_short of the same file, the call a user
// would pick to get the samples. Both take the file from the page cache.
// libsndfile does not normalise: the read alone is timed too, beside the
// same reference, to show what the normalisation adds.
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CWaveFile.h"
#include "PathMap.h"

namespace {

constexpr int kRounds = 9;
constexpr DWORD kSamples = 60 * 44100;

// The bench's folder on disk (/var/tmp, not a memory file system), removed at exit.
const std::string& Folder()
{
    // Kept alive past the static destructors, for the removal at exit.
    static const std::string* folder = [] {
        std::string pattern = "/var/tmp/velmora-speechctl-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        BENCH_EXPECT(made != nullptr, "a folder in /var/tmp");
        auto* kept = new std::string(made ? made : "");
        if (made) std::atexit([] { std::filesystem::remove_all(Folder()); });
        return kept;
    }();
    return *folder;
}

const std::string& WaveFile()
{
    static const std::string path = [] {
        std::vector<short> samples(kSamples);
        unsigned v = 1;
        for (short& s : samples) {
            v = v * 1103515245u + 12345u;
            s = short((v >> 16) % 20001 - 10000);
        }
        const std::string p = Folder() + "/speech.wav";
        BENCH_EXPECT(WriteWaveFile(UnmapPath(p), MonoPcm16(44100), samples.data(), kSamples), "the file is written");
        return p;
    }();
    return path;
}

using Clock = std::chrono::steady_clock;

double Ours(bool normalise, DWORD& count, long long& checksum)
{
    const Clock::time_point start = Clock::now();
    CWaveFile file;
    std::unique_ptr<BYTE[]> data;
    SampleStats stats;
    count = 0;
    if (file.OpenRead(UnmapPath(WaveFile()))) {
        (void)file.ReadFormat();
        if (!file.ReadData(data, count, normalise ? &stats : nullptr)) count = 0;
        if (normalise) NormalizeSamples(reinterpret_cast<short*>(data.get()), count, stats);
        file.Close();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    checksum = 0;
    const short* s = reinterpret_cast<const short*>(data.get());
    for (DWORD i = 0; i < count / 2; i += 997) checksum += s[i];
    return seconds;
}

double Ref(DWORD& count)
{
    const Clock::time_point start = Clock::now();
    SF_INFO info{};
    SNDFILE* f = sf_open(WaveFile().c_str(), SFM_READ, &info);
    std::vector<short> samples;
    count = 0;
    if (f) {
        samples.resize(size_t(info.frames) * size_t(info.channels));
        count = DWORD(sf_readf_short(f, samples.data(), info.frames)) * 2;
        sf_close(f);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

BenchRounds Measure(bool normalise)
{
    BenchRounds r;
    for (int round = -1; round < kRounds; ++round) {
        DWORD ours = 0, ref = 0;
        long long checksum = 0;
        double o, f;
        if (round % 2 == 0) {
            o = Ours(normalise, ours, checksum);
            f = Ref(ref);
        } else {
            f = Ref(ref);
            o = Ours(normalise, ours, checksum);
        }
        BENCH_EXPECT(ours == kSamples * 2 && ref == kSamples * 2, "both read every sample");
        if (round < 0) continue;
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

const BenchRounds& Rounds(bool normalise)
{
    static const BenchRounds read = Measure(false), normalised = Measure(true);
    return normalise ? normalised : read;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const bool normalise : {true, false}) {
        const std::string work = normalise ? "read and normalise 60 s at 44100 Hz" : "read 60 s at 44100 Hz";
        for (const bool ours : {true, false})
            benchmark::RegisterBenchmark(((ours ? "ours/" : "ref/") + work).c_str(), [normalise, ours](benchmark::State& state) {
                ReportRounds(state, Rounds(normalise), ours, 1.2);
            })->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
    }
    return true;
}();

}  // namespace
