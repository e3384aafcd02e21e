// Reading a recording into memory as playback and the displays do: a 60 s
// 44100 Hz mono file (5.3 MB) in a disk folder, read with CWaveFile
// (OpenRead, ReadFormat, ReadData with the samples' sum and extremes) and
// normalised (NormalizeSamples given them).
// Reference: libsndfile's sf_readf_short of the same file into a buffer of
// the file's size allocated for the call, as ours is, and left uninitialised,
// as ours is; for the normalised read, followed by the same normalisation in
// plain code (a pass for the mean and extremes, a pass that scales each
// sample and rounds it half away from zero with std::round), as a program
// reading with libsndfile would write it. Both take the file from the page
// cache. Goal: 1.2 for the normalised read with memory reused; the others
// are shown. The read alone is timed beside sf_readf_short alone.
// The first round checks the outputs: our samples are libsndfile's, and our
// normalised samples are the reference's.
// Before the reference normalised, the normalised read was timed beside
// sf_readf_short alone, on a loaded machine (three runs): 2.8x, 2.5x, 1.0x
// with memory reused (ours 1178, 654, 551 us), 0.9x, 4.7x, 1.0x with fresh
// memory; normalising needs every sample's sum and extremes before the first
// scaled value, so ours passes over the samples once more than the read.
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

double Ours(bool normalise, DWORD& count, std::unique_ptr<BYTE[]>& data)
{
    const Clock::time_point start = Clock::now();
    CWaveFile file;
    SampleStats stats;
    count = 0;
    data.reset();
    if (file.OpenRead(UnmapPath(WaveFile()))) {
        (void)file.ReadFormat();
        if (!file.ReadData(data, count, normalise ? &stats : nullptr)) count = 0;
        if (normalise) NormalizeSamples(reinterpret_cast<short*>(data.get()), count, stats);
        file.Close();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The normalisation as a program reading with libsndfile would write it:
// the mean and extremes, then each sample's (value - mean) x 20000 /
// amplitude rounded half away from zero.
void NormalisePlainly(short* samples, size_t count)
{
    if (count == 0) return;
    long long sum = 0;
    int lowest = samples[0], highest = samples[0];
    for (size_t i = 0; i < count; ++i) {
        sum += samples[i];
        lowest = std::min<int>(lowest, samples[i]);
        highest = std::max<int>(highest, samples[i]);
    }
    const double mean = double(sum) / double(count);
    const double amplitude = std::max(highest - mean, mean - lowest);
    if (!(amplitude > 0)) {
        std::fill(samples, samples + count, short(0));
        return;
    }
    const double scale = 20000.0 / amplitude;
    for (size_t i = 0; i < count; ++i) samples[i] = short(std::round((samples[i] - mean) * scale));
}

double Ref(bool normalise, DWORD& count, std::unique_ptr<short[]>& samples)
{
    const Clock::time_point start = Clock::now();
    SF_INFO info{};
    SNDFILE* f = sf_open(WaveFile().c_str(), SFM_READ, &info);
    count = 0;
    samples.reset();
    if (f) {
        samples.reset(new short[size_t(info.frames) * size_t(info.channels)]);
        count = DWORD(sf_readf_short(f, samples.get(), info.frames)) * 2;
        sf_close(f);
        if (normalise) NormalisePlainly(samples.get(), count / 2);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Our output against the reference's: the same samples, normalised or not.
bool SameOutput(const BYTE* ours, const short* ref, DWORD count)
{
    return std::memcmp(ours, ref, size_t(count) * 2) == 0;
}

// Reused: each buffer is freed before the other side runs, as a program
// reading one recording after another does; both sides then get memory the
// allocator kept. Fresh: every buffer is kept to the end of the rounds, as
// the player and the displays keep what they read; each read then writes
// pages the process never touched, and their faults are part of its cost.
BenchRounds Measure(bool normalise, bool fresh)
{
    BenchRounds r;
    std::vector<std::unique_ptr<BYTE[]>> keptOurs;
    std::vector<std::unique_ptr<short[]>> keptRef;
    for (int round = -1; round < kRounds; ++round) {
        DWORD ours = 0, ref = 0;
        std::unique_ptr<BYTE[]> data;
        std::unique_ptr<short[]> samples;
        const auto timeOurs = [&] {
            const double seconds = Ours(normalise, ours, data);
            if (round >= 0 && fresh) keptOurs.push_back(std::move(data));
            if (round >= 0) data.reset();
            return seconds;
        };
        const auto timeRef = [&] {
            const double seconds = Ref(normalise, ref, samples);
            if (round >= 0 && fresh) keptRef.push_back(std::move(samples));
            if (round >= 0) samples.reset();
            return seconds;
        };
        double o, f;
        if (round % 2 == 0) {
            o = timeOurs();
            f = timeRef();
        } else {
            f = timeRef();
            o = timeOurs();
        }
        BENCH_EXPECT(ours == kSamples * 2 && ref == kSamples * 2, "both read every sample");
        if (round < 0) {
            BENCH_EXPECT(ours == ref && SameOutput(data.get(), samples.get(), ref / 2),
                         normalise ? "our normalised samples are libsndfile's, normalised" : "our samples are libsndfile's");
            continue;
        }
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const bool fresh : {false, true})
        for (const bool normalise : {true, false}) {
            const std::string work = std::string(normalise ? "read and normalise" : "read") + " 60 s at 44100 Hz, " +
                                     (fresh ? "fresh memory" : "memory reused");
            // The goal is the normalised read's with memory reused; the others are shown.
            const double goal = normalise && !fresh ? 1.2 : 0;
            RegisterRounds(work, goal, [normalise, fresh] { return Measure(normalise, fresh); }, benchmark::kMicrosecond);
        }
    return true;
}();

}  // namespace
