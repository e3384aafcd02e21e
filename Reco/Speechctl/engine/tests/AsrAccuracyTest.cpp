// How well the real engine tells the expected answer from a wrong one and
// from what is none of the answers, on speech that espeak-ng makes: words
// and sentences of the sample course said against three expected answers,
// and words and sentences absent from the answers. The engine's settings
// were chosen on the tuning voices and rates; the figures asserted are those
// of held-out voices and rates, each set made after the ones before had been
// used to choose a setting (see the sets below; each held-out voice and rate
// says a share of the items, so that the test stays short). Each set is a
// test of its own suite (a ctest entry of its own, so that the sets run side
// by side), each with a recogniser of its own. The tuning figures are
// measured too, by the first set's test, when ASR_ACCURACY_TUNING is set
// ("only": the tuning set alone). Each recording is recognised from its file
// as `coursehost speech` does; ASR_ACCURACY_ROWS set prints every row, not
// only the misses.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CReco.h"
#include "CWaveFile.h"
#include "RealAsrEngine.h"

namespace {

const std::vector<std::string> kWords = {
    "station", "ticket", "train",  "friend",   "journey", "postcard", "platform", "window", "luggage", "suitcase",
    "passport", "airport", "bicycle", "morning", "evening", "coffee", "breakfast", "hotel", "street", "market",
    "bridge",  "garden", "river",  "mountain", "village", "yellow",   "orange",   "apple",  "water",   "umbrella"};
const std::vector<std::string> kAbsentWords = {
    "banana", "elephant", "guitar", "computer", "pencil",   "tomato",   "chocolate", "dinosaur", "helicopter", "violin",
    "kitchen", "blanket", "pyramid", "penguin", "volcano", "scissors", "butterfly", "telephone", "carpet", "lemon",
    "sandwich", "dragon", "rabbit", "monkey",  "cabbage", "jacket",   "hammer",    "ladder",   "candle",     "pillow"};
const std::vector<std::string> kSentences = {
    "Hello! Where is the station?", "Buy your ticket here.",      "Do you have a ticket?",
    "Yes, I have a ticket.",        "The station is there.",      "The train is there.",
    "Trains stop here.",            "Where is the train?",        "Dear friend, I am on the train.",
    "I would like a cup of tea.",   "How are you?",               "The train leaves at nine.",
    "My suitcase is very heavy.",   "Write to a friend about your journey.", "What does the traveller ask?"};
const std::vector<std::string> kAbsentSentences = {
    "The cat sleeps on the sofa.", "I like to play football.",     "Open the window please.",
    "She reads a long book.",      "We eat pizza on Friday.",      "The dog is in the garden.",
    "It is cold and raining today.", "My brother plays the piano.", "Close the door behind you.",
    "They went to the cinema."};

// The three expected answers from item `first` of list on.
std::string Answers(const std::vector<std::string>& list, size_t first)
{
    std::string text;
    for (size_t k = 0; k < 3; ++k) text += (k ? "|" : "") + list[(first + k) % list.size()];
    return text;
}

struct Tally {
    const char* name;
    double goal;   // what the engine is to reach on the held-out set, in %
    double least;  // asserted on a held-out set, in %: what it reaches now, less a margin
    unsigned good = 0, total = 0;
    double Rate() const { return total ? 100.0 * good / total : 0; }
};

// The voices (espeak-ng voices with their variants) and rates of a set.
struct Speakers {
    const char* name;
    std::vector<const char*> voices;
    std::vector<int> rates;
    // Of the items, those with (item + combination) % share == 0 are said by
    // a combination of voice and rate.
    size_t share;
};

// The settings were chosen on these; their last three changes looked at the
// first two held-out sets below too (the last one at the third as well),
// and at en-us+m3, en-gb+m1, en-029+f2, en-gb-x-rp+m7, en-us-nyc+m4,
// en-gb-scotland+f3 (135, 170) and en-us+f4, en-gb+m5, en-029+m2,
// en-gb-x-gbcwmd+m1, en-us-nyc+m3, en-gb-x-gbclan+f2 (145, 190): none of
// these is held out any more.
const Speakers kTuning = {"tuning",
                          {"en-us", "en-gb-x-rp", "en-us+m1", "en-gb+f3", "en-029+m4", "en-gb-x-gbcwmd+f4"},
                          {140, 210},
                          2};
// Held out until the last three changes, which looked at it.
const Speakers kHeldOut = {"held-out",
                           {"en", "en-gb+m3", "en-us+f2", "en-gb-scotland+m5", "en-us-nyc+f5", "en-gb-x-gbclan+m7"},
                           {130, 160, 195},
                           4};
// A second held-out set, of variants and rates neither list above has: made
// after the first was measured for several candidates; held out until the
// last three changes, which looked at it.
const Speakers kHeldOut2 = {"held-out 2",
                            {"en-us+m2", "en-gb-x-rp+f1", "en-029+m6", "en-gb-scotland+m8", "en-us-nyc+paul",
                             "en-gb-x-gbclan+linda"},
                            {150, 180},
                            4};
// Made after the decision settings' last change was chosen; measured once
// with it and once with the settings before it, to compare the two; the
// doubt of a word (the last change) looked at it.
const Speakers kHeldOut3 = {"held-out 3",
                            {"en-us+robert", "en-gb+Annie", "en-029+david", "en-gb-x-rp+edward", "en-us-nyc+steph",
                             "en-gb-scotland+max"},
                            {155, 185},
                            4};
// Made after sentences were given the high band's fill; measured once with
// it and once without, to compare the two.
const Speakers kHeldOut4 = {"held-out 4",
                            {"en-us+john", "en-gb+Alicia", "en-029+Andy", "en-gb-x-rp+michel", "en-us-nyc+Lee",
                             "en-gb-x-gbcwmd+belinda"},
                            {165, 200},
                            4};
// Made after the doubt of a word the phone loop fits clearly better was
// chosen (on the sets above but the fourth); measured once with it and once
// without, to compare the two.
const Speakers kHeldOut5 = {"held-out 5",
                            {"en-us+Michael", "en-gb+aunty", "en-029+rob", "en-gb-x-rp+benjamin", "en-us-nyc+travis",
                             "en-gb-x-gbclan+shelby"},
                            {158, 188},
                            4};

// The floors asserted on a set's rows, in the order of Accuracy::Measure's
// rows (0: none asserted).
using Floors = std::array<double, 7>;

// What each held-out set's rows reach now, less a margin (see Floors). Two
// were lowered by a point or two when each set got a recogniser of its own
// (its first voice now meets a fresh live cepstral mean) and a run with no
// answer stopped counting as the first answer: the third set's expected
// words (86 before), the fourth's right answers scored 4 or more (69).
const Floors kFloors1 = {95, 93, 64, 81, 93, 90, 0};
const Floors kFloors2 = {85, 95, 68, 80, 96, 84, 0};
const Floors kFloors3 = {84, 86, 69, 75, 90, 84, 0};
const Floors kFloors4 = {74, 62, 81, 90, 93, 68, 0};
const Floors kFloors5 = {73, 62, 71, 82, 86, 63, 0};

// A recogniser over the real engine, and the measurement of a set with it.
class Accuracy {
public:
    Accuracy()
    {
        if (!m_setup.ready) return;
        if (m_reco.put_CodeLangue(u"AME") != S_OK || m_reco.put_VocaAvecTranscriptions(0) != S_OK) {
            ADD_FAILURE() << "the recogniser takes no language: " << m_reco.m_Erreur.str();
            return;
        }
        m_ready = true;
    }
    bool Ready() const { return m_ready; }

    // One recognition of text said by voice at rate (0: espeak-ng's own)
    // among answers: the index and the score; Raw() then gives the engine's.
    std::pair<LONG, LONG> Recognise(const std::string& text, const char* voice, int rate, const std::string& answers)
    {
        const TestFolder& f = m_setup.sandbox.Folder();
        const std::string wav = f.Linux("said.wav");
        std::error_code gone;
        std::filesystem::remove(wav, gone);
        const std::string output = dbtest::RunProgram(
            f, "espeak-ng -v " + std::string(voice) + (rate ? " -s " + std::to_string(rate) : std::string()) + " -w " +
                   dbtest::ShellQuoted(wav) + " " + dbtest::ShellQuoted(text));
        CWaveFile in;
        std::unique_ptr<BYTE[]> data;
        DWORD bytes = 0;
        if (!in.OpenRead(f.Win("said.wav").c_str())) {
            ADD_FAILURE() << "espeak-ng made no recording of " << text << " with voice " << voice << ": " << output;
            return {-2, 0};
        }
        const WAVEFORMATEX format = in.ReadFormat();
        EXPECT_TRUE(in.ReadData(data, bytes));
        in.Close();
        // espeak-ng's 22050 Hz, with 0.3 s of silence before and 0.5 s after.
        std::vector<short> samples(format.nSamplesPerSec * 3 / 10, 0);
        const size_t count = bytes / 2;
        const size_t at = samples.size();
        samples.resize(at + count + format.nSamplesPerSec / 2, 0);
        if (count) std::memcpy(samples.data() + at, data.get(), count * 2);
        const std::string file = f.Win("recording.wav").str();
        EXPECT_TRUE(WriteWaveFile(file.c_str(), format, samples.data(), DWORD(samples.size())));
        LONG res = 0, index = -5, score = 0;
        EXPECT_EQ(m_reco.InitialisationVocabulaire(ToBstr(answers.c_str()), &res), S_OK) << m_reco.m_Erreur.str();
        EXPECT_EQ(m_reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK);
        EXPECT_EQ(res, 1) << m_reco.m_Erreur.str();
        EXPECT_EQ(m_reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(m_reco.GetScoreResultat(&score), S_OK);
        m_raw = m_reco.m_ScoreLH;
        return {index, score};
    }
    LONG Raw() const { return m_raw; }

    // The rows of a set; with least, each row's floor asserted.
    void Measure(const Speakers& set, const Floors* least);

private:
    RealEngine m_setup;
    CReco m_reco;
    bool m_ready = false;
    LONG m_raw = 0;
};

void Accuracy::Measure(const Speakers& set, const Floors* least)
{
    const bool verbose = std::getenv("ASR_ACCURACY_ROWS") != nullptr;
    FILE* rows = verbose ? stderr : stdout;
    const bool assert = least != nullptr;
    const Floors none{};
    const Floors& l = least ? *least : none;
    Tally words{"expected words recognised", 95, l[0]}, sentences{"expected sentences recognised", 92, l[1]},
        absentWords{"absent words given index -1", 90, l[2]},
        absentWordsLow{"absent words index -1 or scored <= 3", 97, l[3]},
        absentSentences{"absent sentences given index -1", 95, l[4]},
        rightHigh{"right answers scored >= 4", 90, l[5]}, wrongLow{"wrong answers chosen scored <= 3", 100, l[6]};
    size_t combination = 0;
    for (const char* voice : set.voices) {
        for (const int rate : set.rates) {
            const size_t c = combination++;
            const auto said = [&](size_t i) { return (i + c) % set.share == 0; };
            const auto expected = [&](const std::vector<std::string>& list, Tally& tally) {
                for (size_t i = 0; i < list.size(); ++i) {
                    if (!said(i)) continue;
                    const auto [index, score] = Recognise(list[i], voice, rate, Answers(list, i));
                    ++tally.total;
                    ++rightHigh.total;
                    if (index == 0) ++tally.good;
                    if (index == 0 && score >= 4) ++rightHigh.good;
                    if (index > 0) {
                        ++wrongLow.total;
                        if (score <= 3) ++wrongLow.good;
                    }
                    if (verbose || index != 0 || score < 4)
                        std::fprintf(rows, "%s %s %d \"%s\": index %ld, score %ld (%ld)%s\n", set.name, voice, rate,
                                     list[i].c_str(), static_cast<long>(index), static_cast<long>(score), static_cast<long>(m_raw),
                                     index != 0 ? "  (missed)" : score < 4 ? "  (scored low)" : "");
                }
            };
            const auto absent = [&](const std::vector<std::string>& list, const std::vector<std::string>& answers,
                                    Tally& tally, Tally* low) {
                for (size_t i = 0; i < list.size(); ++i) {
                    if (!said(i)) continue;
                    const auto [index, score] = Recognise(list[i], voice, rate, Answers(answers, i));
                    ++tally.total;
                    if (index < 0) ++tally.good;
                    if (low) {
                        ++low->total;
                        if (index < 0 || score <= 3) ++low->good;
                    }
                    if (verbose || index >= 0)
                        std::fprintf(rows, "%s %s %d \"%s\" (absent): index %ld, score %ld (%ld)%s\n", set.name, voice,
                                     rate, list[i].c_str(), static_cast<long>(index), static_cast<long>(score), static_cast<long>(m_raw),
                                     index < 0 ? "" : "  (accepted)");
                }
            };
            expected(kWords, words);
            expected(kSentences, sentences);
            absent(kAbsentWords, kWords, absentWords, &absentWordsLow);
            absent(kAbsentSentences, kSentences, absentSentences, nullptr);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
    }
    std::printf("%s voices and rates:", set.name);
    for (const char* voice : set.voices) std::printf(" %s", voice);
    std::printf(" at");
    for (const int rate : set.rates) std::printf(" %d", rate);
    std::printf(" words a minute\n");
    for (const Tally* row : {&words, &sentences, &absentWords, &absentWordsLow, &absentSentences, &rightHigh, &wrongLow}) {
        std::printf("%-9s %-38s %3u of %3u  %5.1f %%", set.name, row->name, row->good, row->total, row->Rate());
        if (assert) std::printf("  (goal %.0f %%, asserted %.0f %%)", row->goal, row->least);
        std::printf("\n");
        if (assert && row->least > 0) {
            EXPECT_GE(row->Rate(), row->least) << set.name << ": " << row->name;
        }
    }
}

// "only": the tuning set alone, while a setting is being chosen.
bool TuningOnly()
{
    const char* tuning = std::getenv("ASR_ACCURACY_TUNING");
    return tuning && std::strcmp(tuning, "only") == 0;
}

// A held-out set, measured with a recogniser of its own.
void MeasureHeldOut(const Speakers& set, const Floors& floors)
{
    if (TuningOnly()) {
        std::printf("%s: not measured (ASR_ACCURACY_TUNING=only)\n", set.name);
        return;
    }
    Accuracy accuracy;
    ASSERT_TRUE(accuracy.Ready());
    // The recogniser first hears the demo's sentence, as the first set's does.
    (void)accuracy.Recognise("I would like a cup of tea.", "en", 0,
                             "I would like a cup of tea.|How are you?|Where is the station?");
    accuracy.Measure(set, &floors);
}

}  // namespace

// The first held-out set, after the demo's sentence in espeak-ng's own voice
// at its own rate among the demo's answers (and the tuning set first when
// ASR_ACCURACY_TUNING is set).
TEST(AsrAccuracyHeldOut1, Rows)
{
    Accuracy accuracy;
    ASSERT_TRUE(accuracy.Ready());
    if (std::getenv("ASR_ACCURACY_TUNING")) accuracy.Measure(kTuning, nullptr);
    if (TuningOnly()) return;
    const auto [index, score] = accuracy.Recognise("I would like a cup of tea.", "en", 0,
                                                   "I would like a cup of tea.|How are you?|Where is the station?");
    std::printf("the demo's sentence, espeak-ng's default voice and rate: index %ld, score %ld\n",
                static_cast<long>(index), static_cast<long>(score));
    EXPECT_EQ(index, 0) << "the demo's sentence in espeak-ng's default voice";
    EXPECT_GE(score, 4) << "the demo's sentence in espeak-ng's default voice";
    accuracy.Measure(kHeldOut, &kFloors1);
}

TEST(AsrAccuracyHeldOut2, Rows) { MeasureHeldOut(kHeldOut2, kFloors2); }
TEST(AsrAccuracyHeldOut3, Rows) { MeasureHeldOut(kHeldOut3, kFloors3); }
TEST(AsrAccuracyHeldOut4, Rows) { MeasureHeldOut(kHeldOut4, kFloors4); }
TEST(AsrAccuracyHeldOut5, Rows) { MeasureHeldOut(kHeldOut5, kFloors5); }
