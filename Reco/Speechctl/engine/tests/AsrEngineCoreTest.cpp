// The engine's own pieces: the resampler to 16 kHz, the pronouncing
// dictionary and transcriptions, the grammar text and the score scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CAsrLexicon.h"
#include "CAsrRecogniser.h"
#include "CAsrResampler.h"

namespace {

// Builds count samples of amplitude·cos(2π·frequency·i/rate), each rounded to the nearest integer.
// A frequency of 0 gives a constant level equal to amplitude, and an amplitude of 0 gives silence.
std::vector<int16_t> Tone(double frequency, double amplitude, size_t count, double rate)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::cos(2 * 3.14159265358979 * frequency * i / rate)));
    return samples;
}

// The entries are chosen to exercise the parser: an alternate pronunciation "orange(2)", a ";;"
// comment, an apostrophe, doubled and trailing spaces in banana, and a blank line. The tests
// expect all of these to be accepted.
const char kDictionary[] =
    "apple AE P AH L\n"
    "orange AO R AH N JH\n"
    "orange(2) AO R IH N JH\n"
    ";; a comment line\n"
    "what's W AH T S\n"
    "banana  B AH N AE N AH \n"
    "\n"
    "zebra Z IY B R AH\n";

}  // namespace

// A tone keeps its frequency and level at 16 kHz, whatever the blocks it
// comes in; the output follows the input at 16000 / 11025 samples per sample.
TEST(CAsrResampler, TonesKeepFrequencyAndLevel)
{
    // The cases are silence, a constant level (0 Hz), and two tones. The error bound below is 1%
    // of the amplitude plus 1, so silence must come out within 1 of zero.
    const struct {
        const char* name;
        double frequency;
        double amplitude;
    } cases[] = {{"silence", 0, 0}, {"steady level", 0, 1000}, {"440 Hz", 440, 8000}, {"3000 Hz", 3000, 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One second of input. At 11025 Hz it should give 16000 − 16·16000/11025 ≈ 15976.8
        // outputs, within 2.
        const std::vector<int16_t> in = Tone(c.frequency, c.amplitude, CAsrResampler::kInRate, CAsrResampler::kInRate);
        CAsrResampler whole, blocks;
        std::vector<int16_t> once, pieces;
        whole.Process(in.data(), in.size(), once);
        // Each 220-sample block is 20 ms at 11025 Hz. Since 11025 = 50·220 + 25, the last block
        // holds only 25 samples, so a short final block is covered too.
        for (size_t at = 0; at < in.size(); at += 220) blocks.Process(in.data() + at, std::min<size_t>(220, in.size() - at), pieces);
        EXPECT_EQ(once, pieces) << "blocks change nothing";
        // All but the last 16 input samples' worth.
        EXPECT_NEAR(static_cast<double>(once.size()), 16000.0 - 16 * 16000.0 / 11025, 2);
        // Away from the start, each output is the tone at its time.
        double worst = 0;
        // Skips the first 200 outputs, which are the filter's start-up. Output n is compared with
        // the tone at n/16000 s, so the output must carry no time shift relative to the input.
        for (size_t n = 200; n < once.size(); ++n) {
            const double expected = c.amplitude * std::cos(2 * 3.14159265358979 * c.frequency * n / 16000.0);
            worst = std::max(worst, std::fabs(once[n] - expected));
        }
        EXPECT_LE(worst, 0.01 * c.amplitude + 1) << "largest error";
    }
}

// A new utterance starts from silence again.
TEST(CAsrResampler, ResetForgetsTheUtterance)
{
    // A 0 Hz tone at amplitude 20000 is a constant loud level. Any filter history that Reset
    // failed to clear would leak it into the silent utterance that follows.
    const std::vector<int16_t> loud = Tone(0, 20000, 1000, CAsrResampler::kInRate);
    const std::vector<int16_t> quiet(1000, 0);
    CAsrResampler resampler, fresh;
    std::vector<int16_t> first, second, expected;
    resampler.Process(loud.data(), loud.size(), first);
    resampler.Reset();
    resampler.Process(quiet.data(), quiet.size(), second);
    fresh.Process(quiet.data(), quiet.size(), expected);
    EXPECT_EQ(second, expected);
}

// The high band's fill: noise above 5.8 kHz only, the same for each
// utterance; the tone below it keeps its level.
TEST(CAsrResampler, FillOccupiesOnlyTheHighBand)
{
    // The power of x at frequency f (16 kHz), by one DFT bin over a Hann window.
    const auto power = [](const std::vector<int16_t>& x, double f) {
        // The Hann window keeps the strong 1 kHz tone from spilling into the other bins measured.
        // Dividing by n makes powers from equal-length signals comparable.
        double re = 0, im = 0;
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * 3.14159265358979 * i / n);
            re += w * x[i] * std::cos(2 * 3.14159265358979 * f * i / 16000.0);
            im += w * x[i] * std::sin(2 * 3.14159265358979 * f * i / 16000.0);
        }
        return (re * re + im * im) / n;
    };
    const std::vector<int16_t> in = Tone(1000, 8000, CAsrResampler::kInRate, CAsrResampler::kInRate);
    CAsrResampler plain, filled;
    std::vector<int16_t> bare, out, again;
    plain.Process(in.data(), in.size(), bare);
    // Reset(true) turns the high-band fill on. The plain Reset() calls below leave it off.
    filled.Reset(true);
    filled.Process(in.data(), in.size(), out);
    // A second Reset(true) before the same input must reproduce the output exactly, so the fill's
    // noise restarts identically for each utterance.
    filled.Reset(true);
    filled.Process(in.data(), in.size(), again);
    EXPECT_EQ(out, again) << "the same fill for each utterance";
    ASSERT_EQ(out.size(), bare.size());
    // Both signals drop the same 200-sample start-up before their spectra are compared.
    const std::vector<int16_t> b(bare.begin() + 200, bare.end()), o(out.begin() + 200, out.end());
    EXPECT_NEAR(power(o, 1000) / power(b, 1000), 1.0, 0.01) << "the tone keeps its level";
    for (const double f : {6500.0, 7000.0, 7500.0}) {
        // The +1 keeps the bound above zero where the bare output has no power at that frequency.
        // The fill must exceed the bare power there a thousandfold.
        EXPECT_GT(power(o, f), 1000 * (power(b, f) + 1)) << f << " Hz filled";
    }
    for (const double f : {2000.0, 4000.0, 5000.0}) {
        // Below the band the fill may add at most the bare power again plus 1000, so low
        // frequencies stay essentially untouched.
        EXPECT_LT(power(o, f), 2 * power(b, f) + 1000) << f << " Hz left alone";
    }
    plain.Reset();
    std::vector<int16_t> unfilled;
    plain.Process(in.data(), in.size(), unfilled);
    EXPECT_EQ(unfilled, bare) << "no fill unless asked";
}

TEST(CAsrLexicon, LookupAndPhones)
{
    // A null result means the text gave no usable dictionary, as the checks below show.
    const auto lexicon = CAsrLexicon::FromText(kDictionary);
    ASSERT_TRUE(lexicon);
    const struct {
        const char* word;
        std::vector<std::string> pronunciations;
    } cases[] = {
        {"apple", {"AE P AH L"}},
        {"orange", {"AO R AH N JH", "AO R IH N JH"}},
        {"banana", {"B AH N AE N AH"}},
        {"what's", {"W AH T S"}},
        {"Apple", {}},
        {"pear", {}},
        {"orange(2)", {}},
    };
    // Lookup is case-sensitive ("Apple" finds nothing) and returns orange's two pronunciations in
    // file order. The variant key "orange(2)" is not an entry in its own right.
    for (const auto& c : cases) EXPECT_EQ(lexicon->Lookup(c.word), c.pronunciations) << c.word;
    // Phones returns every phone in the dictionary, sorted and without duplicates. IH comes only
    // from orange(2), and IY only from zebra.
    EXPECT_EQ(lexicon->Phones(), (std::vector<std::string>{"AE", "AH", "AO", "B", "IH", "IY", "JH", "L", "N", "P", "R",
                                                           "S", "T", "W", "Z"}));
    // A text holding only comments and blank lines yields no lexicon, and so does a file that
    // cannot be opened.
    EXPECT_FALSE(CAsrLexicon::FromText(";; only a comment\n\n"));
    EXPECT_FALSE(CAsrLexicon::Load("/nonexistent/velmora.dict"));
}

TEST(CAsrLexicon, Transcriptions)
{
    const auto lexicon = CAsrLexicon::FromText(kDictionary);
    ASSERT_TRUE(lexicon);
    const struct {
        const char* text;
        const char* phones;
    } cases[] = {
        {"([L=Eng,C=USA,T=\"Pm(L&H+)\"]AE P AH L)", "AE P AH L"},
        {"([T=\"Pm(L&H+)\"] ae  p\tah l )", "AE P AH L"},
        {"AO R IH N JH", "AO R IH N JH"},
        {"([L=Eng,C=GB,T=\"Pm(L&H+)\"]AE P AH L", ""},  // no closing ")"
        {"(AE P AH L)", ""},                             // no header
        {"([L=Eng,C=GB,T=\"Pm(L&H+)\"])", ""},            // no phone
        {"AE QQ L", ""},                                  // a phone the model lacks
        {"", ""},
    };
    // The bracketed header form and the bare form both give the same phones, which are uppercased
    // and joined by single spaces. A missing ")", a missing header, no phones, or a phone outside
    // the lexicon all yield "".
    for (const auto& c : cases) EXPECT_EQ(TranscriptionPhones(*lexicon, c.text), c.phones) << c.text;
}

TEST(CAsrLexicon, SpellingTokens)
{
    const struct {
        const char* item;
        std::vector<std::string> tokens;
    } cases[] = {
        {"Apple", {"apple"}},
        {"  Good   Morning ", {"good", "morning"}},
        {"What's that?", {"what's", "that"}},
        {"\"Hello,\" -- world!", {"hello", "world"}},
        {"...", {}},
        {"", {}},
    };
    // Items are lowercased, split on whitespace, and stripped of surrounding punctuation. An inner
    // apostrophe is kept, and a punctuation-only item yields no tokens.
    for (const auto& c : cases) EXPECT_EQ(SpellingTokens(c.item), c.tokens) << c.item;
}

TEST(CAsrRecogniser, GrammarText)
{
    const std::vector<AsrGrammarWord> words = {
        {"k1", "apple", {{"AE P AH L"}}},
        {"k2", "good morning", {{"G UH D"}, {"M AO R N IH NG"}}},
        {"k3", "none", {}},
    };
    // Each token becomes its key plus "t" plus its index, and the words become alternatives
    // separated by "|". k3 has no tokens, so it is absent from the rule.
    EXPECT_EQ(CAsrRecogniser::GrammarText(words),
              "#JSGF V1.0;\ngrammar vocabulary;\npublic <item> = k1t0 | k2t0 k2t1 ;\n");
}

TEST(CAsrRecogniser, ScoreScale)
{
    // The scale places perFrame between floor and ceiling on 1..10000. For example, −30 in −60..0
    // is halfway and gives 5000, and −6 is nine tenths of the way and gives 9000. The floor or
    // anything below it gives 1, anything above the ceiling gives 10000, and NaN or an empty range
    // (0..0) gives 1.
    const struct {
        double perFrame, floor, ceiling;
        WORD score;
    } cases[] = {
        {0, -60, 0, 10000}, {-30, -60, 0, 5000}, {-60, -60, 0, 1},  {-90, -60, 0, 1},
        {12, -60, 0, 10000}, {-6, -60, 0, 9000}, {-10, 0, 0, 1},     {NAN, -60, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAsrRecogniser::MapScore(c.perFrame, c.floor, c.ceiling), c.score)
            << c.perFrame << " in " << c.floor << ".." << c.ceiling;
}
