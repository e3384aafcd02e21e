// The signal analyser: its constants, its Butterworth filters against scipy,
// the voicing of signals made here, and the curves of flat recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CSignalAnalyser.h"
#include "TestFolder.h"

namespace {

// Runs Debian's python3 (numpy and scipy) with a script over an input file;
// the numbers it prints, one row per line. Fails (never skips) when
// python3, numpy or scipy is missing.
std::vector<std::vector<double>> RunOracle(const TestFolder& folder, const std::string& script, const std::string& input)
{
    folder.Put("oracle.py", script);
    folder.Put("input.txt", input);
    const std::string command = "/usr/bin/python3 " + folder.Linux("oracle.py") + " " + folder.Linux("input.txt") + " 2>&1";
    std::vector<std::vector<double>> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run python3";
        return out;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    const int status = ::pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << "python3 oracle failed (numpy and scipy needed): " << text;
        return out;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> row;
        double v = 0;
        while (values >> v) row.push_back(v);
        out.push_back(row);
    }
    return out;
}

// Each input line "rate pass stop": buttord's order for gains 0.8 and 0.2.
const char* kButtordScript = R"(import sys, math
from scipy import signal
gp, gs = -20 * math.log10(0.8), -20 * math.log10(0.2)
for line in open(sys.argv[1]):
    rate, fp, fs = map(float, line.split())
    n, wn = signal.buttord(fp, fs, gp, gs, fs=rate)
    print(n)
)";

// Each input line "order cutoff kind x0 x1 ...": the Butterworth sections'
// output (cutoff a fraction of the sample rate).
const char* kSosScript = R"(import sys
import numpy as np
from scipy import signal
for line in open(sys.argv[1]):
    f = line.split()
    sos = signal.butter(int(f[0]), 2 * float(f[1]), btype=f[2], output='sos')
    x = np.array([float(v) for v in f[3:]])
    print(' '.join(repr(float(v)) for v in signal.sosfilt(sos, x)))
)";

std::vector<short> Tone(int rate, double seconds, double hz, double amplitude, double from, double to)
{
    std::vector<short> s(static_cast<size_t>(rate * seconds), 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t >= from && t < to) s[i] = static_cast<short>(amplitude * std::sin(2 * M_PI * hz * t));
    }
    return s;
}

}  // namespace

TEST(SignalAnalyser, ConstantsFollowTheRate)
{
    struct Row {
        int rate, decimation, window, step;
    } rows[] = {{11025, 5, 102, 40}, {22050, 11, 46, 18}, {44100, 22, 23, 9}};
    for (const Row& r : rows) {
        for (LONG n : {1000, 22050, 44100, 99999}) {
            const std::vector<short> samples(static_cast<size_t>(n), 0);
            CSignalAnalyser a(r.rate, samples.data(), n);
            SCOPED_TRACE(std::to_string(r.rate) + " Hz, " + std::to_string(n) + " samples");
            EXPECT_EQ(a.Decimation(), r.decimation);
            EXPECT_EQ(a.PitchWindow(), r.window);
            EXPECT_EQ(a.PitchStep(), r.step);
            EXPECT_EQ(a.FrameCount(), (n / r.decimation) / (200 / r.decimation));
        }
    }
}

TEST(SignalAnalyser, DesignGivesScipyOrder)
{
    TestFolder folder;
    struct Row {
        int rate;
        double pass, stop;
    } rows[] = {{11025, 80, 40}, {11025, 800, 960}, {22050, 80, 40}, {22050, 800, 960}, {44100, 80, 40}, {44100, 800, 960}};
    std::ostringstream input;
    for (const Row& r : rows) input << r.rate << " " << r.pass << " " << r.stop << "\n";
    const auto want = RunOracle(folder, kButtordScript, input.str());
    ASSERT_EQ(want.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(std::to_string(r.rate) + " Hz, pass " + std::to_string(r.pass));
        int order = 0;
        double cutoff = 0;
        CSignalAnalyser::DesignButterworth(r.pass / r.rate, 0.8, r.stop / r.rate, 0.2, &order, &cutoff);
        ASSERT_EQ(want[i].size(), 1u);
        EXPECT_EQ(order, static_cast<int>(want[i][0]));
        // The cutoff lies between the edges.
        EXPECT_GT(cutoff, std::min(r.pass, r.stop) / r.rate);
        EXPECT_LT(cutoff, std::max(r.pass, r.stop) / r.rate);
    }
}

TEST(SignalAnalyser, FilterAgreesWithScipySections)
{
    TestFolder folder;
    std::vector<double> impulse(600, 0.0);
    impulse[0] = 1.0;
    std::vector<double> noise(600);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& v : noise) v = uniform(random);
    struct Row {
        int order;
        double cutoff;
        CSignalAnalyser::FilterType type;
    } rows[] = {
        {3, 0.005, CSignalAnalyser::HighPass}, {4, 0.006, CSignalAnalyser::HighPass},
        {5, 0.08, CSignalAnalyser::LowPass},   {8, 0.04, CSignalAnalyser::LowPass},
        {1, 0.1, CSignalAnalyser::LowPass},    {2, 0.02, CSignalAnalyser::HighPass},
    };
    std::ostringstream text;
    text.precision(17);
    for (const Row& r : rows) {
        for (const auto* input : {&impulse, &noise}) {
            text << r.order << " " << r.cutoff << (r.type == CSignalAnalyser::LowPass ? " lowpass" : " highpass");
            for (double v : *input) text << " " << v;
            text << "\n";
        }
    }
    const auto want = RunOracle(folder, kSosScript, text.str());
    ASSERT_EQ(want.size(), 2 * std::size(rows));
    size_t row = 0;
    for (const Row& r : rows) {
        for (const auto* input : {&impulse, &noise}) {
            const bool low = r.type == CSignalAnalyser::LowPass;
            SCOPED_TRACE("order " + std::to_string(r.order) + (low ? " low" : " high") +
                         (input == &impulse ? " impulse" : " noise"));
            std::vector<double> got(input->size());
            CSignalAnalyser::ApplyButterworth(r.order, r.cutoff, r.type, static_cast<LONG>(input->size()),
                                              input->data(), got.data());
            const auto& expected = want[row++];
            ASSERT_EQ(expected.size(), got.size());
            double worst = 0;
            for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - expected[i]));
            EXPECT_LT(worst, 1e-4);
        }
    }
}

TEST(SignalAnalyser, ShortRunsAreRemoved)
{
    struct Row {
        int rate;
        std::vector<int> in, out;
    } rows[] = {
        {11025, {0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {11025, {0, 1, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 0, 0}},
        {22050, {0, 1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {22050, {0, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 1, 1, 1, 0}},
        {11025, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 0, 0, 0, 1, 1}},
    };
    int index = 0;
    for (Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(index++));
        CSignalAnalyser::RemoveShortRuns(r.in, r.rate);
        EXPECT_EQ(r.in, r.out);
    }
}

TEST(SignalAnalyser, VoicingOfMadeSignals)
{
    const int rate = 11025;
    // A 200 Hz burst of 0.5 s inside 2 s of silence.
    {
        const auto s = Tone(rate, 2.0, 200, 20000, 0.75, 1.25);
        int start = 0, end = 0;
        CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()), &start, &end);
        const int frames = a.FrameCount();
        // The frames whose 512-sample window overlaps the burst.
        const int first = (static_cast<int>(0.75 * rate) - 256 + 199) / 200;
        const int last = (static_cast<int>(1.25 * rate) + 255) / 200;
        EXPECT_NEAR(a.FirstVoiced(), first, 1.5);
        EXPECT_NEAR(a.LastVoiced(), last, 1.5);
        EXPECT_EQ(start, a.FirstVoiced() * 10000 / (frames - 1));
        EXPECT_EQ(end, a.LastVoiced() * 10000 / (frames - 1));
    }
    // Noise of the same energy: unvoiced; silence: nothing set.
    {
        std::vector<short> s(static_cast<size_t>(2 * rate), 0);
        std::mt19937 random(3);
        std::uniform_int_distribution<int> uniform(-24000, 24000);
        for (size_t i = static_cast<size_t>(0.75 * rate); i < static_cast<size_t>(1.25 * rate); ++i)
            s[i] = static_cast<short>(uniform(random));
        int start = 0, end = 0;
        CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()), &start, &end);
        EXPECT_EQ(a.FirstVoiced(), -1);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 0);
    }
    {
        const std::vector<short> s(static_cast<size_t>(2 * rate), 0);
        int start = 0, end = 0;
        CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()), &start, &end);
        EXPECT_EQ(a.FirstVoiced(), -1);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 0);
    }
}

// A flat curve (silence, a constant) gives all-zero points instead of a
// division by zero.
TEST(SignalAnalyser, FlatRecordingsGiveZeroPoints)
{
    struct Row {
        const char* name;
        std::vector<short> samples;
    } rows[] = {
        {"silence", std::vector<short>(22050, 0)},
        {"constant", std::vector<short>(22050, 1000)},
        {"one sample", std::vector<short>(1, 500)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int length : {5, 100, 1023}) {
            CSignalAnalyser a(11025, r.samples.data(), static_cast<LONG>(r.samples.size()));
            std::vector<BYTE> wave(static_cast<size_t>(length), 77), f0(static_cast<size_t>(length), 77);
            EXPECT_TRUE(a.GetWave(wave.data(), length, 50));
            if (r.samples.size() > 1000) {
                EXPECT_TRUE(a.GetWave(wave.data(), length, 50));
            }
            (void)a.GetF0(f0.data(), length, 50);
            for (int i = 0; i < length; ++i) {
                EXPECT_EQ(f0[i], 0) << i;
                if (r.samples[0] == 0) {
                    EXPECT_EQ(wave[i], 0) << i;
                }
                EXPECT_LE(wave[i], 50) << i;
            }
        }
    }
}

TEST(SignalAnalyser, PitchFollowsTheTone)
{
    // A low then a high harmonic tone, a pause between: the curve rises.
    const int rate = 11025;
    std::vector<short> s(static_cast<size_t>(3 * rate), 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t < 0.5 || t >= 2.5 || (t >= 1.4 && t < 1.6)) continue;
        const double hz = t < 1.5 ? 120 : 240;
        double v = 0;
        for (int h = 1; h <= 4; ++h) v += std::sin(2 * M_PI * hz * h * t) / h;
        s[i] = static_cast<short>(8000 * v);
    }
    CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()));
    std::vector<BYTE> f0(30, 0);
    ASSERT_TRUE(a.GetF0(f0.data(), 30, 100));
    // Points 7..13 lie in the low part, 17..23 in the high part.
    double low = 0, high = 0;
    for (int i = 7; i <= 13; ++i) low += f0[i];
    for (int i = 17; i <= 23; ++i) high += f0[i];
    EXPECT_GT(high, low);
    EXPECT_EQ(f0[0], 0);
    EXPECT_EQ(f0[29], 0);
}

namespace {

// The samples of "aaaa" spoken by espeak-ng with pitch (0..99), resampled
// by sox to 11025 Hz; empty when either fails.
std::vector<short> Spoken(const TestFolder& folder, int pitch, int* rate)
{
    const std::string path = folder.Linux("spoken" + std::to_string(pitch) + ".wav");
    const std::string command = "espeak-ng -p " + std::to_string(pitch) + " -s 60 --stdout aaaa | sox -t wav - -r 11025 " + path;
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> samples;
    if (bytes.size() < 44) return samples;
    std::memcpy(rate, bytes.data() + 24, 4);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            samples.resize(n);
            std::memcpy(samples.data(), bytes.data() + at + 8, n * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

}  // namespace

// Two sustained vowels, low then high pitch, a pause between: the curve
// rises. The pitch window resolves harmonics from about 100 Hz, hence
// espeak-ng's pitches 75 and 99. Fails when espeak-ng or sox is missing.
TEST(SignalAnalyser, PitchOfSpokenVowelsRises)
{
    TestFolder folder;
    int rate = 0, rateHigh = 0;
    const auto low = Spoken(folder, 75, &rate);
    const auto high = Spoken(folder, 99, &rateHigh);
    ASSERT_FALSE(low.empty()) << "espeak-ng needed";
    ASSERT_FALSE(high.empty()) << "espeak-ng needed";
    ASSERT_EQ(rate, rateHigh);
    std::vector<short> s(low);
    s.insert(s.end(), static_cast<size_t>(rate / 3), 0);
    const size_t middle = s.size();
    s.insert(s.end(), high.begin(), high.end());
    CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()));
    const int length = 100;
    std::vector<BYTE> f0(length, 0);
    ASSERT_TRUE(a.GetF0(f0.data(), length, 100));
    const int split = static_cast<int>(static_cast<double>(middle) * length / s.size());
    double lowSum = 0, highSum = 0;
    int lowCount = 0, highCount = 0;
    for (int i = 0; i < length; ++i) {
        if (f0[i] == 0) continue;
        if (i < split) lowSum += f0[i], ++lowCount;
        else highSum += f0[i], ++highCount;
    }
    ASSERT_GT(lowCount, 0);
    ASSERT_GT(highCount, 0);
    EXPECT_GT(highSum / highCount, lowSum / lowCount);
}

// The filters' vector lanes against the plain filters, where the processor
// has the lanes: the same filtered samples, voicing, edges, pitch values
// and points, for
// tones with pauses of exact silence (where the filters' states fall to
// the smallest doubles), noise, a lone click and short runs, at each rate.
TEST(SignalAnalyser, FilterLanesGiveThePlainResults)
{
    struct Signal {
        const char* name;
        int rate;
        std::vector<short> samples;
    };
    std::vector<Signal> signals;
    std::mt19937 random(5);
    for (const int rate : {8000, 11025, 16000, 22050, 44100, 48000}) {
        std::vector<short> tones(static_cast<size_t>(2 * rate), 0);
        for (size_t i = 0; i < tones.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            if (t < 0.2 || (t > 0.9 && t < 1.3) || t > 1.8) continue;
            tones[i] = static_cast<short>(9000 * std::sin(2 * M_PI * (t < 1 ? 130 : 260) * t) +
                                          2000 * std::sin(2 * M_PI * 1200 * t));
        }
        signals.push_back({"tones and silences", rate, tones});
        std::vector<short> noise(static_cast<size_t>(rate), 0);
        for (short& v : noise) v = static_cast<short>(static_cast<int>(random() % 30001) - 15000);
        signals.push_back({"noise", rate, noise});
        std::vector<short> click(static_cast<size_t>(rate), 0);
        click[click.size() / 3] = 32767;
        signals.push_back({"click", rate, click});
        signals.push_back({"short", rate, std::vector<short>(tones.begin() + rate / 4, tones.begin() + rate / 4 + 777)});
        signals.push_back({"one sample", rate, {1234}});
    }
    for (const Signal& s : signals) {
        SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(s.rate));
        struct Result {
            int start = -1, end = -1;
            std::vector<int> filtered, lowPassed, voicing, pitch;
            std::vector<BYTE> wave, f0;
        } results[2];
        for (const bool lanes : {false, true}) {
            CSignalAnalyser::UseLanesForTests(lanes);
            Result& r = results[lanes];
            CSignalAnalyser a(s.rate, s.samples.data(), static_cast<LONG>(s.samples.size()), &r.start, &r.end);
            r.filtered = a.Filtered();
            r.lowPassed = a.LowPassed();
            r.voicing = a.Voicing();
            r.wave.assign(300, 0);
            r.f0.assign(300, 0);
            (void)a.GetWave(r.wave.data(), 300, 200);
            (void)a.GetF0(r.f0.data(), 300, 200);
            r.pitch = a.Pitch();
        }
        CSignalAnalyser::UseLanesForTests(true);
        EXPECT_EQ(results[0].filtered, results[1].filtered);
        EXPECT_EQ(results[0].lowPassed, results[1].lowPassed);
        EXPECT_EQ(results[0].start, results[1].start);
        EXPECT_EQ(results[0].end, results[1].end);
        EXPECT_EQ(results[0].voicing, results[1].voicing);
        EXPECT_EQ(results[0].pitch, results[1].pitch);
        EXPECT_EQ(results[0].wave, results[1].wave);
        EXPECT_EQ(results[0].f0, results[1].f0);
    }
}

// The spectrum's magnitudes are std::hypot's doubles, bit for bit, and the
// floor's median is nth_element's element, on random pairs over many
// exponents and on the edges of the C library's cases: parts above 2^511,
// below 2^-459, zero, subnormal, one part under 2^-54 of the other, equal
// parts, the turn at h = 2 |y|, infinities and NaN.
TEST(SignalAnalyser, MagnitudesAreTheLibraryHypot)
{
    std::vector<double> pairs;
    const auto add = [&pairs](double x, double y) {
        for (const double sx : {1.0, -1.0})
            for (const double sy : {1.0, -1.0}) {
                pairs.push_back(sx * x);
                pairs.push_back(sy * y);
                pairs.push_back(sy * y);
                pairs.push_back(sx * x);
            }
    };
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const int e = static_cast<int>(random() % 120) - 60;
        const int gap = static_cast<int>(random() % (i % 7 == 0 ? 70 : 8));
        add(std::ldexp(unit(random), e), std::ldexp(unit(random), e - gap));
    }
    for (int i = 0; i < 20000; ++i) {
        // Around the turn: y / x near 1 / sqrt(3), where h = 2 y.
        const double x = std::ldexp(unit(random), static_cast<int>(random() % 40) - 20);
        add(x, x * (0.57735026918962573 + (unit(random) - 0.75) * 1e-6));
    }
    for (const double edge : {0x1p+511, 0x1p-459, 0x1p-54, 0x1p-1022, 0x1p-1074, 0x1p+1023})
        for (const double f : {std::nextafter(1.0, 0.0), 1.0, std::nextafter(1.0, 2.0)})
            for (const double other : {0.0, 1.0, 0x1p-54, 0x1p-55, 0x1p+500, 3.0e-300, edge * f * 0x1p-54})
                add(edge * f, other);
    for (const double x : {0.0, 1.0, 3.0, 1e300, 1e-300, 0x1p-1074})
        for (const double y : {0.0, x, std::nextafter(x, 5.0), HUGE_VAL, std::nan("")}) add(x, y);
    const int count = static_cast<int>(pairs.size() / 2);
    std::vector<double> got(static_cast<size_t>(count));
    CSignalAnalyser::SpectrumMagnitudes(pairs.data(), count, got.data());
    int wrong = 0;
    for (int b = 0; b < count; ++b) {
        const double want = std::hypot(pairs[2 * b], pairs[2 * b + 1]);
        if (std::memcmp(&want, &got[static_cast<size_t>(b)], sizeof want) == 0) continue;
        if (++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "hypot(" << pairs[2 * b] << ", " << pairs[2 * b + 1] << ") = " << want
                          << ", lanes " << got[static_cast<size_t>(b)];
    }
    EXPECT_EQ(wrong, 0);

    for (const int n : {1, 2, 17, 100, 125, 128}) {
        for (int round = 0; round < 300; ++round) {
            std::vector<double> v(static_cast<size_t>(n));
            for (double& x : v) x = round % 3 == 0 ? static_cast<double>(random() % 5) : unit(random) * 1e3;
            std::vector<double> sorted(v);
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(CSignalAnalyser::MedianOf(v), sorted[static_cast<size_t>(n - 1) / 2]) << n;
        }
    }
}

// The filters flush their tiny states only inside the analysis: the
// caller's arithmetic keeps its subnormal values afterwards (compared by
// their bits: a comparison would itself take them for zero while flushed).
TEST(SignalAnalyser, CallersSubnormalsSurviveTheAnalysis)
{
    const auto halfOfTiny = [] {
        volatile double tiny = 0x1p-1030;
        const double half = tiny * 0.5;
        uint64_t bits = 0;
        std::memcpy(&bits, &half, sizeof bits);
        return bits;
    };
    const uint64_t expected = uint64_t{1} << 43;  // 2^-1031
    ASSERT_EQ(halfOfTiny(), expected);
    std::vector<short> s(22050, 0);
    for (size_t i = 2000; i < 9000; ++i) s[i] = static_cast<short>(9000 * std::sin(0.1 * static_cast<double>(i)));
    CSignalAnalyser a(11025, s.data(), static_cast<LONG>(s.size()));
    std::vector<BYTE> points(50, 0);
    EXPECT_TRUE(a.GetF0(points.data(), 50, 100));
    EXPECT_EQ(halfOfTiny(), expected);
}

// Each curve is scaled to its largest point: that point is the height,
// whether the points are interpolated between values or means of them.
TEST(SignalAnalyser, LargestPointIsTheHeight)
{
    const int rate = 11025;
    std::vector<short> tone(static_cast<size_t>(3 * rate), 0);
    for (size_t i = 0; i < tone.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t < 0.5 || t >= 2.5) continue;
        const double hz = t < 1.5 ? 120 + 40 * (t - 0.5) : 200 - 30 * (t - 1.5);
        double v = 0;
        for (int h = 1; h <= 4; ++h) v += std::sin(2 * M_PI * hz * h * t) / h;
        tone[i] = static_cast<short>(8000 * v);
    }
    const std::vector<short> few = {1200, -3000, 7000, 2500, -9000, 4100, -600};
    struct Row {
        const char* name;
        const std::vector<short>* samples;
        bool pitch;
        int length;
    } rows[] = {
        {"wave interpolated", &few, false, 10},
        {"wave interpolated, long", &few, false, 1023},
        {"wave averaged", &tone, false, 97},
        {"pitch interpolated", &tone, true, 1000},
        {"pitch averaged", &tone, true, 50},
        {"pitch averaged, short", &tone, true, 7},
    };
    for (const Row& r : rows) {
        for (const int height : {50, 99, 100, 255}) {
            SCOPED_TRACE(std::string(r.name) + ", height " + std::to_string(height));
            CSignalAnalyser a(rate, r.samples->data(), static_cast<LONG>(r.samples->size()));
            std::vector<BYTE> points(static_cast<size_t>(r.length), 0);
            ASSERT_TRUE(r.pitch ? a.GetF0(points.data(), r.length, height) : a.GetWave(points.data(), r.length, height));
            EXPECT_EQ(*std::max_element(points.begin(), points.end()), height);
        }
    }
}

// A frame takes its peak as its value only when it has one peak; frames of
// several peaks get theirs from a segment's anchor (a second peak at about
// twice the first). Odd harmonics alone (second peak at three times the
// first) give no anchor: such a segment keeps no value and the curve stays
// flat. One harmonic, or the first two, give a curve.
TEST(SignalAnalyser, SeveralPeaksNeedAnAnchor)
{
    const int rate = 11025;
    struct Row {
        const char* name;
        std::vector<int> harmonics;
        bool curve;
    } rows[] = {
        {"one peak", {1}, true},
        {"first two harmonics", {1, 2}, true},
        {"odd harmonics", {1, 3, 5}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<short> s(static_cast<size_t>(2 * rate), 0);
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            if (t < 0.5 || t >= 1.5) continue;
            double v = 0;
            for (const int h : r.harmonics) v += std::sin(2 * M_PI * 150 * h * t) / h;
            s[i] = static_cast<short>(9000 * v);
        }
        CSignalAnalyser a(rate, s.data(), static_cast<LONG>(s.size()));
        ASSERT_GT(a.FirstVoiced(), 0);
        std::vector<BYTE> f0(40, 0);
        ASSERT_TRUE(a.GetF0(f0.data(), 40, 100));
        EXPECT_EQ(*std::max_element(f0.begin(), f0.end()) > 0, r.curve);
    }
}
