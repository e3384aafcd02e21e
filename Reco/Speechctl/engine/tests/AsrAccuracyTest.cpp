// How well the real engine tells the expected answer from a wrong one, on
// speech that espeak-ng makes: two voices at 140, 175 and 210 words a
// minute, words and sentences of the sample course said against three
// expected answers, and words and sentences absent from the answers. The
// figures are printed; the thresholds fail the test. Each recording is
// recognised from its file as `coursehost speech` does; ASR_ACCURACY_ROWS
// set prints every row, not only the misses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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
    unsigned good = 0, total = 0;
    double Rate() const { return total ? 100.0 * good / total : 0; }
};

}  // namespace

TEST(AsrAccuracy, ExpectedAnswersAndAbsentOnes)
{
    RealEngine setup;
    ASSERT_TRUE(setup.ready);
    const TestFolder& f = setup.sandbox.Folder();
    CReco reco;
    ASSERT_EQ(reco.put_CodeLangue(u"AME"), S_OK) << reco.m_Erreur.str();
    ASSERT_EQ(reco.put_VocaAvecTranscriptions(0), S_OK);
    // One recognition of text said by voice at rate: the index and the score.
    const auto recognise = [&](const std::string& text, const char* voice, int rate,
                               const std::string& answers) -> std::pair<LONG, LONG> {
        const std::string wav = f.Linux("said.wav");
        const std::string output = dbtest::RunProgram(
            f, "espeak-ng -v " + std::string(voice) + " -s " + std::to_string(rate) + " -w " + dbtest::ShellQuoted(wav) +
                   " " + dbtest::ShellQuoted(text));
        CWaveFile in;
        std::unique_ptr<BYTE[]> data;
        DWORD bytes = 0;
        if (!in.OpenRead(f.Win("said.wav").c_str())) {
            ADD_FAILURE() << "espeak-ng made no recording of " << text << ": " << output;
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
        EXPECT_EQ(reco.InitialisationVocabulaire(ToBstr(answers.c_str()), &res), S_OK) << reco.m_Erreur.str();
        EXPECT_EQ(reco.ReconnaissanceFrom(ToBstr(file.c_str()), &res), S_OK);
        EXPECT_EQ(res, 1) << reco.m_Erreur.str();
        EXPECT_EQ(reco.GetIndexResultat(&index), S_OK);
        EXPECT_EQ(reco.GetScoreResultat(&score), S_OK);
        return {index, score};
    };
    Tally words{"expected words recognised"}, sentences{"expected sentences recognised"},
        absentWords{"absent words rejected or scored <= 3"}, absentSentences{"absent sentences rejected or scored <= 3"};
    const bool verbose = std::getenv("ASR_ACCURACY_ROWS") != nullptr;
    for (const char* voice : {"en-us", "en-gb"}) {
        for (const int rate : {140, 175, 210}) {
            const auto expected = [&](const std::vector<std::string>& list, Tally& tally) {
                for (size_t i = 0; i < list.size(); ++i) {
                    const auto [index, score] = recognise(list[i], voice, rate, Answers(list, i));
                    ++tally.total;
                    if (index == 0) ++tally.good;
                    if (verbose || index != 0)
                        std::fprintf(verbose ? stderr : stdout, "%s %d \"%s\": index %ld, score %ld%s\n", voice, rate, list[i].c_str(),
                                    static_cast<long>(index), static_cast<long>(score), index == 0 ? "" : "  (missed)");
                }
            };
            const auto absent = [&](const std::vector<std::string>& list, const std::vector<std::string>& answers,
                                    Tally& tally) {
                for (size_t i = 0; i < list.size(); ++i) {
                    const auto [index, score] = recognise(list[i], voice, rate, Answers(answers, i));
                    ++tally.total;
                    const bool rejected = index < 0 || score <= 3;
                    if (rejected) ++tally.good;
                    if (verbose || !rejected)
                        std::fprintf(verbose ? stderr : stdout, "%s %d \"%s\" (absent): index %ld, score %ld%s\n", voice, rate, list[i].c_str(),
                                    static_cast<long>(index), static_cast<long>(score), rejected ? "" : "  (accepted)");
                }
            };
            expected(kWords, words);
            expected(kSentences, sentences);
            absent(kAbsentWords, kWords, absentWords);
            absent(kAbsentSentences, kSentences, absentSentences);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    const struct {
        const Tally& tally;
        double least;
    } rows[] = {{words, 95}, {sentences, 90}, {absentWords, 90}, {absentSentences, 90}};
    for (const auto& row : rows) {
        std::printf("%-42s %3u of %3u  %5.1f %%  (at least %.0f %%)\n", row.tally.name, row.tally.good, row.tally.total,
                    row.tally.Rate(), row.least);
        EXPECT_GE(row.tally.Rate(), row.least) << row.tally.name;
    }
}
