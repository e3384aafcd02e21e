// The display curves of a recording as the speech control makes them: the
// waveform and the pitch texts (one analyser for both curves, GetWave and GetF0 of
// 1000 points, height 255, then the digit text), of 60 s of espeak-ng speech
// at 11025 and 44100 Hz. Reference: aubio's pitch tracker ("yinfft", the
// analyser's window of 512 samples and step of 200) over the same samples,
// the call a user would pick to get a pitch curve. Rounds taken in turns.
// Also 120 s against 60 s of ours: the cost grows with the length (goal 2.2).
#include <aubio/aubio.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CRecoDisplay.h"
#include "CSignalAnalyser.h"

namespace {

constexpr int kRounds = 7;
constexpr int kLength = 1000;
constexpr int kHeight = 255;

// The bench's folder on disk, removed at exit.
const std::string& SpeechFolder()
{
    static const std::string* folder = [] {
        std::string pattern = "/var/tmp/velmora-display-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        BENCH_EXPECT(made != nullptr, "a folder in /var/tmp");
        auto* kept = new std::string(made ? made : "");
        if (made) std::atexit([] { std::filesystem::remove_all(SpeechFolder()); });
        return kept;
    }();
    return *folder;
}

bool Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// espeak-ng reading a text of about 15 s, repeated by sox to seconds of
// speech at rate; empty when espeak-ng or sox fails.
std::vector<short> Speech(int seconds, int rate)
{
    const std::string& folder = SpeechFolder();
    const std::string once = folder + "/once.wav";
    static const bool spoken = Run(
        "espeak-ng -s 150 -w '" + once + "' 'The learner reads a long sentence aloud, and the course page draws "
        "the waveform of the recording and the pitch of the voice beside the model. Then the next sentence "
        "comes, a little higher, and a question rises at its end? Yes, it does, and the curve follows it.'");
    const std::string path = folder + "/speech-" + std::to_string(seconds) + "-" + std::to_string(rate) + ".wav";
    if (!spoken ||
        !Run("sox '" + once + "' -r " + std::to_string(rate) + " -c 1 -b 16 '" + path + "' repeat 20 trim 0 " +
             std::to_string(seconds)))
        return {};
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<short> samples(static_cast<size_t>(info.frames));
    samples.resize(static_cast<size_t>(sf_readf_short(file, samples.data(), info.frames)));
    sf_close(file);
    return samples;
}

// Both curves as the display code makes them; their texts' digit sum as a
// check that the work was done.
long Ours(int rate, const std::vector<short>& samples, double& seconds)
{
    long sum = 0;
    seconds = BenchSeconds([&] {
        CSignalAnalyser analyser(rate, samples.data(), static_cast<LONG>(samples.size()));
        for (int kind = 0; kind < 2; ++kind) {
            std::vector<BYTE> points(kLength, 0);
            if (kind == 0) (void)analyser.GetWave(points.data(), kLength, kHeight);
            else (void)analyser.GetF0(points.data(), kLength, kHeight);
            const CString text = EncodeDisplayText(points.data(), kLength, kHeight);
            for (int i = 0; i < text.GetLength(); ++i) sum += text[i] - '0';
        }
    });
    return sum;
}

// aubio's pitch of every step; the count of voiced steps.
long Ref(int rate, const std::vector<short>& samples, double& seconds)
{
    const uint_t window = 512, step = 200;
    long voiced = 0;
    seconds = BenchSeconds([&] {
        aubio_pitch_t* pitch = new_aubio_pitch("yinfft", window, step, static_cast<uint_t>(rate));
        fvec_t* in = new_fvec(step);
        fvec_t* out = new_fvec(1);
        for (size_t at = 0; at + step <= samples.size(); at += step) {
            for (uint_t i = 0; i < step; ++i) in->data[i] = static_cast<smpl_t>(samples[at + i]) / 32768.0f;
            aubio_pitch_do(pitch, in, out);
            voiced += out->data[0] > 0;
        }
        del_fvec(out);
        del_fvec(in);
        del_aubio_pitch(pitch);
    });
    return voiced;
}

BenchRounds Versus(int seconds, int rate)
{
    const std::vector<short> samples = Speech(seconds, rate);
    BENCH_EXPECT(samples.size() == static_cast<size_t>(seconds) * rate, "espeak-ng and sox make the speech");
    if (samples.empty()) return BenchRounds{{1.0}, {1.0}};
    long wave = 0, voiced = 0;
    BenchRounds r = TimeRounds(
        [&] {
            double s = 0;
            wave = Ours(rate, samples, s);
            return s;
        },
        [&] {
            double s = 0;
            voiced = Ref(rate, samples, s);
            return s;
        },
        kRounds);
    BENCH_EXPECT(wave > 0, "the curves hold points");
    BENCH_EXPECT(voiced > 0, "aubio finds a pitch");
    return r;
}

// Ours at 120 s against ours at 60 s, in turns.
BenchRounds Growth(int rate)
{
    const std::vector<short> longer = Speech(120, rate), shorter = Speech(60, rate);
    if (longer.empty() || shorter.empty()) return BenchRounds{{1.0}, {1.0}};
    return TimeRounds(
        [&] {
            double s = 0;
            (void)Ours(rate, longer, s);
            return s;
        },
        [&] {
            double s = 0;
            (void)Ours(rate, shorter, s);
            return s;
        },
        kRounds);
}

const bool registered = [] {
    for (const int rate : {11025, 44100}) {
        const std::string r = std::to_string(rate);
        RegisterRounds("wave_and_f0_60s_" + r + "_vs_aubio_yinfft", 1.0, [rate] { return Versus(60, rate); });
        RegisterRounds("wave_and_f0_120s_vs_60s_" + r, 2.2, [rate] { return Growth(rate); });
    }
    return true;
}();

}  // namespace
