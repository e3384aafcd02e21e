// The analyser's fast path (vector lanes, tiny values flushed in the
// filters, the pruned FFT, the lanes' hypot and median) against its plain
// path over a corpus of speech and of the signals where they could part:
// digital silences, quiet fades, zero runs before, inside and after speech,
// noise. Every voicing decision, cut, display text (both curves, many
// lengths and heights, the "From" forms) and trimmed file must be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BstrText.h"
#include "CReco.h"
#include "CRecoDisplay.h"
#include "CSignalAnalyser.h"
#include "CWaveFile.h"
#include "RecoTestSupport.h"

namespace {

// One named test recording: its sample rate and its 16-bit mono samples.
struct CorpusSignal {
    std::string name;
    int rate;
    std::vector<short> samples;
};

// espeak-ng's speech of text resampled by sox to rate; empty when either fails.
std::vector<short> CorpusSpeech(const TestFolder& folder, const std::string& text, int pitch, int rate)
{
    // The file name carries the pitch and the rate, so each voice and rate pair gets its own raw
    // file in the test folder.
    const std::string path = folder.Linux("speech-" + std::to_string(pitch) + "-" + std::to_string(rate) + ".raw");
    // espeak-ng speaks at 170 words per minute with the given pitch and writes WAV to stdout. sox
    // turns that into headerless signed 16-bit mono at the rate. The text sits inside single
    // quotes for the shell.
    const std::string command = "espeak-ng -s 170 -p " + std::to_string(pitch) + " --stdout '" + text +
                                "' | sox -t wav - -t raw -e signed -b 16 -c 1 -r " + std::to_string(rate) + " " + path;
    // Any non-zero exit status, such as a missing program, gives an empty vector, which the caller
    // treats as failure.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Dividing the byte count by 2 drops an odd trailing byte.
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<CorpusSignal> MakeCorpus(const TestFolder& folder)
{
    std::vector<CorpusSignal> corpus;
    // The fixed seed 23 makes the noise, and so the whole corpus, the same on every run.
    std::mt19937 random(23);
    for (const int rate : {11025, 22050, 44100}) {
        const std::string r = " at " + std::to_string(rate);
        const std::vector<short> speech =
            CorpusSpeech(folder, "Is it raining? No, it is sunny, and the birds sing.", rate == 22050 ? 80 : 40, rate);
        EXPECT_FALSE(speech.empty()) << "espeak-ng and sox needed";
        // EXPECT_FALSE only records the failure, so the rate is skipped here and the remaining
        // rates are still built.
        if (speech.empty()) continue;
        corpus.push_back({"speech" + r, rate, speech});
        // Zero runs of 1.2 s before, inside and after: long enough at each
        // rate for the filters' states to decay below 2^-1022.
        const std::vector<short> zeros(static_cast<size_t>(rate * 12 / 10), 0);
        // The layout is zeros, the first half of the speech, zeros, the second half, then zeros.
        // At 11025, each zero run is 11025*12/10 = 13230 samples.
        std::vector<short> runs(zeros);
        runs.insert(runs.end(), speech.begin(), speech.begin() + static_cast<long>(speech.size() / 2));
        runs.insert(runs.end(), zeros.begin(), zeros.end());
        runs.insert(runs.end(), speech.begin() + static_cast<long>(speech.size() / 2), speech.end());
        runs.insert(runs.end(), zeros.begin(), zeros.end());
        corpus.push_back({"zero runs" + r, rate, runs});
        // A fade over the second half into values of 1 and 0, then silence.
        std::vector<short> fade(speech);
        // From the midpoint, each sample is scaled by exp(-12·n/rate). After half a second that
        // factor is exp(-6), about 0.0025, and truncation toward zero leaves values of 1 and 0.
        for (size_t i = fade.size() / 2; i < fade.size(); ++i)
            fade[i] = static_cast<short>(fade[i] * std::exp(-12.0 * static_cast<double>(i - fade.size() / 2) / rate));
        fade.insert(fade.end(), zeros.begin(), zeros.end());
        corpus.push_back({"fade" + r, rate, fade});
        std::vector<short> quiet(speech);
        // Integer division truncates toward zero, so every sample below 300 in magnitude becomes
        // 0, and 32767 becomes 109.
        for (short& v : quiet) v = static_cast<short>(v / 300);
        corpus.push_back({"quiet" + r, rate, quiet});
        corpus.push_back({"silence" + r, rate, std::vector<short>(static_cast<size_t>(rate), 0)});
        corpus.push_back({"short silence" + r, rate, std::vector<short>(300, 0)});
        for (const int level : {2, 12000}) {
            std::vector<short> noise(static_cast<size_t>(rate));
            // The value random() % (2*level+1) - level lies in [-level, level]. Level 2 gives
            // values from -2 to 2.
            for (short& v : noise) v = static_cast<short>(static_cast<int>(random() % (2 * level + 1)) - level);
            corpus.push_back({"noise " + std::to_string(level) + r, rate, noise});
        }
    }
    // Each rate gets 2 s of tones: silence before 0.2 s and between 0.8 s and 1.0 s. Until 1 s it
    // is 140 Hz plus 1100 Hz, then 230 Hz plus 1100 Hz decaying as exp(-9(t-1)). The peak of
    // 9000+1500 fits in a short.
    for (const int rate : {8000, 16000, 48000}) {
        std::vector<short> tones(static_cast<size_t>(2 * rate), 0);
        for (size_t i = 0; i < tones.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            if (t < 0.2 || (t > 0.8 && t < 1.0)) continue;
            const double gain = t > 1.0 ? std::exp(-(t - 1.0) * 9) : 1.0;
            tones[i] = static_cast<short>(gain * (9000 * std::sin(2 * M_PI * (t < 1 ? 140 : 230) * t) +
                                                  1500 * std::sin(2 * M_PI * 1100 * t)));
        }
        corpus.push_back({"fading tones at " + std::to_string(rate), rate, tones});
    }
    return corpus;
}

// Everything compared between the two paths for one signal. start and end begin at -1 and are
// handed to the analyser by pointer.
struct CorpusResult {
    int start = -1, end = -1;
    bool cut = false;
    DWORD first = 0, length = 0;
    std::vector<int> voicing;
    std::vector<std::string> texts;
};

CorpusResult AnalyseCorpusSignal(const CorpusSignal& s)
{
    CorpusResult r;
    CSignalAnalyser a(s.rate, s.samples.data(), static_cast<LONG>(s.samples.size()), &r.start, &r.end);
    r.voicing = a.Voicing();
    // TrimmedRange turns start and end into a first sample and a length. Its boolean result is
    // kept in cut, which the first test counts as a voiced recording.
    r.cut = TrimmedRange(r.start, r.end, static_cast<DWORD>(s.samples.size()), &r.first, &r.length);
    // There are 5 lengths by 4 heights, 20 pairs, with a wave text and an F0 text for each: 40
    // texts per signal.
    for (const int length : {1, 7, 333, 1000, 1023})
        for (const int height : {1, 99, 100, 255}) {
            std::vector<BYTE> wave(static_cast<size_t>(length), 0), f0(static_cast<size_t>(length), 0);
            (void)a.GetWave(wave.data(), length, height);
            (void)a.GetF0(f0.data(), length, height);
            r.texts.push_back(EncodeDisplayText(wave.data(), length, height).c_str());
            r.texts.push_back(EncodeDisplayText(f0.data(), length, height).c_str());
        }
    return r;
}

}  // namespace

TEST(SignalCorpus, LanesGiveThePlainPathsOutputs)
{
    RecoSandbox sandbox;
    const std::vector<CorpusSignal> corpus = MakeCorpus(sandbox.Folder());
    // Each of the three speech rates adds 8 signals (speech, zero runs, fade, quiet, silence,
    // short silence and two noises), and three tone signals follow: 3×8+3 = 27.
    ASSERT_GE(corpus.size(), 27u);
    int voiced = 0;
    for (const CorpusSignal& s : corpus) {
        SCOPED_TRACE(s.name);
        CorpusResult results[2];
        // The bool indexes the results: false (0) is the plain path and true (1) is the lanes.
        for (const bool lanes : {false, true}) {
            CSignalAnalyser::UseLanesForTests(lanes);
            results[lanes] = AnalyseCorpusSignal(s);
        }
        // Lanes are switched back on, so later tests are not left on the plain path.
        CSignalAnalyser::UseLanesForTests(true);
        EXPECT_EQ(results[0].start, results[1].start);
        EXPECT_EQ(results[0].end, results[1].end);
        EXPECT_EQ(results[0].cut, results[1].cut);
        EXPECT_EQ(results[0].first, results[1].first);
        EXPECT_EQ(results[0].length, results[1].length);
        EXPECT_EQ(results[0].voicing, results[1].voicing);
        ASSERT_EQ(results[0].texts.size(), results[1].texts.size());
        for (size_t i = 0; i < results[0].texts.size(); ++i) EXPECT_EQ(results[0].texts[i], results[1].texts[i]) << i;
        // Only the plain path's cut is counted, since the two paths have just been required to
        // agree.
        voiced += results[0].cut;
    }
    // The corpus holds voiced recordings, not only silence and noise.
    EXPECT_GE(voiced, 9);
}

// Through the control: the "From" texts and the trimmed recording of each
// speech file, by both paths.
TEST(SignalCorpus, FromTextsAndTrimsByBothPaths)
{
    RecoSandbox sandbox;
    const std::vector<CorpusSignal> corpus = MakeCorpus(sandbox.Folder());
    int files = 0;
    for (const CorpusSignal& s : corpus) {
        // Only the "speech at" and "fade at" signals are used, one of each per speech rate, so
        // there are six files when all three rates are generated.
        if (s.name.rfind("speech", 0) != 0 && s.name.rfind("fade", 0) != 0) continue;
        SCOPED_TRACE(s.name);
        std::u16string wave[2], f0[2];
        std::string trimmed[2];
        for (const bool lanes : {false, true}) {
            CSignalAnalyser::UseLanesForTests(lanes);
            // Each path gets its own file name (suffix a or b), so the second path never reads a
            // file already trimmed by the first.
            const std::string name = "corpus" + std::to_string(files) + (lanes ? "b" : "a") + ".wav";
            const std::string path = sandbox.Folder().Win(name).str();
            ASSERT_TRUE(WriteWaveFile(path.c_str(), MonoPcm16(DWORD(s.rate)), s.samples.data(), DWORD(s.samples.size())));
            CReco reco;
            // 700 points of height 180 are asked for. The expected wave text of 2100 characters is
            // three characters per point.
            EXPECT_EQ(reco.GetWaveBufferFrom(ToBstr(path.c_str()), 700, 180, &wave[lanes]), S_OK);
            EXPECT_EQ(reco.GetF0BufferFrom(ToBstr(path.c_str()), 700, 180, &f0[lanes]), S_OK);
            // The trimmed file is then read back under the same name, so the bytes compared are
            // what RemovePrePostVoice left at that path.
            reco.RemovePrePostVoice(path.c_str());
            trimmed[lanes] = sandbox.Folder().Get(name);
        }
        CSignalAnalyser::UseLanesForTests(true);
        EXPECT_EQ(wave[0], wave[1]);
        EXPECT_EQ(f0[0], f0[1]);
        EXPECT_EQ(trimmed[0], trimmed[1]);
        EXPECT_EQ(wave[0].size(), 2100u);
        ++files;
    }
    // Six means speech and fade at each of the three rates. It fails when espeak-ng or sox could
    // not produce speech.
    EXPECT_EQ(files, 6);
}
