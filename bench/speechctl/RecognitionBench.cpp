// The recognition of a pronunciation exercise as the course page drives it:
// InitialisationVocabulaire of 3, 10 or 50 words, then ReconnaissanceFrom of
// espeak-ng's "apple", "orange" and "banana" (16-bit mono, 11025 Hz, in a
// disk folder), each with its index and score, on the real engine (the
// engine folder the build makes, over PocketSphinx).
// Reference: PocketSphinx alone doing the same searches for the same words:
// the vocabulary as a JSGF grammar, the decoding of the same speech in 20 ms
// pieces up to the end of the speech heard, its n-best texts and a forced
// alignment of each as a grammar of that text over the whole utterance at
// once on its own cepstral mean, with the engine's settings (beams, no noise
// subtraction). It is given
// the very 16 kHz samples the engine decodes (the engine's resampler run on
// the 11025 Hz samples before the clock starts): other samples (sox's) give
// another lattice, whose n-best list holds fewer distinct words, and so fewer
// alignments than the engine makes. The decoder and the model load before the
// rounds on both sides. Rounds taken in turns. Also the real-time factor of
// ours: seconds of work per second of speech (goal 0.1).
#include <pocketsphinx.h>
#include <sphinxbase/feat.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BstrText.h"
#include "CAsrResampler.h"
#include "CINIFile.h"
#include "CReco.h"
#include "CRegistry.h"
#include "CWaveFile.h"
#include "PathMap.h"
#include "RegistryStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 7;
constexpr int kSizes[] = {3, 10, 50};
constexpr double kRtfGoal = 0.1;

// The spoken words lead every vocabulary; the rest are other words of the dictionary.
const char* const kWords[50] = {
    "apple",  "orange", "banana", "cherry", "lemon",  "peach",   "grape",  "melon",  "plum",    "pear",
    "carrot", "potato", "tomato", "onion",  "garlic", "pepper",  "bread",  "butter", "cheese",  "water",
    "coffee", "table",  "chair",  "window", "garden", "flower",  "river",  "mountain", "forest", "island",
    "yellow", "purple", "silver", "golden", "winter", "summer",  "autumn", "morning", "evening", "kitchen",
    "pencil", "letter", "doctor", "teacher", "market", "station", "ticket", "mother",  "father",  "sister"};
const char* const kSpoken[3] = {"apple", "orange", "banana"};

const std::string& Folder()
{
    static const std::string* folder = [] {
        std::string pattern = "/var/tmp/velmora-reco-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        BENCH_EXPECT(made != nullptr, "a folder in /var/tmp");
        auto* kept = new std::string(made ? made : "");
        if (made) std::atexit([] { fs::remove_all(Folder()); });
        return kept;
    }();
    return *folder;
}

bool Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<short> ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
}

// A word as espeak-ng says it, 0.3 s of silence before and 0.5 s after, at
// 11025 Hz (ours; sox's dither made repeatable) and, from those samples, at
// 16000 Hz as the engine brings them to the model's rate (the reference's).
struct Speech {
    std::vector<short> at11025, at16000;
};

Speech Say(const std::string& word)
{
    const std::string base = Folder() + "/" + word;
    Speech s;
    if (!Run("espeak-ng -v en-us -w '" + base + ".wav' '" + word + "'") ||
        !Run("sox -R '" + base + ".wav' -r 11025 -c 1 -b 16 -e signed-integer -t raw '" + base + ".11k' pad 0.3 0.5"))
        return s;
    s.at11025 = ReadRaw(base + ".11k");
    CAsrResampler resampler;
    resampler.Process(s.at11025.data(), s.at11025.size(), s.at16000);
    return s;
}

std::string Vocabulary(int size, const char* separator)
{
    std::string text;
    for (int i = 0; i < size; ++i) text += (i ? separator : "") + std::string(kWords[i]);
    return text;
}

// The control over the engine folder the build made, copied into the
// bench's folder with a private registry naming it.
class Ours {
public:
    bool ready = false;

    Ours()
    {
        const fs::path built = ASR_ENGINE_DIR;
        const std::string engine = Folder() + "/engine";
        std::error_code ec;
        fs::create_directories(engine, ec);
        fs::copy(built, engine + "/Asr1602", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        BENCH_EXPECT(!ec, "the engine folder copied from " + built.string());
        fs::create_directories(Folder() + "/temp", ec);
        ::setenv("VELMORA_REGISTRY_DIR", (Folder() + "/registry").c_str(), 1);
        ::setenv("VELMORA_TEMP", (Folder() + "/temp").c_str(), 1);
        ResetRegistryStore();
        CRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
        const bool named = reg.Open(HKEY_LOCAL_MACHINE, "", KEY_ALL_ACCESS) &&
                           reg.CreateSubKey("Software\\Velmora\\LH1602") &&
                           reg.SetString("EnginePath", UnmapPath(engine) + "\\");
        BENCH_EXPECT(named, "the engine's path in the private registry");
        m_reco = std::make_unique<CReco>();
        ready = named && m_reco->put_CodeLangue(u"AME") == S_OK;
        BENCH_EXPECT(ready, "the control opens the engine in American English: " + m_reco->m_Erreur.str());
    }

    // The vocabulary, then each word from its file; the results' sum of
    // index + 1 and score. heard: the words recognised.
    long Recognise(int size, const std::vector<Speech>& speech, double& seconds, std::vector<std::string>* heard = nullptr)
    {
        seconds = 0;
        long sum = 0;
        LONG res = 0;
        const std::u16string vocabulary = ToBstr(Vocabulary(size, "|").c_str());
        seconds += BenchSeconds([&] { BENCH_EXPECT(m_reco->InitialisationVocabulaire(vocabulary, &res) == S_OK, "the vocabulary"); });
        for (size_t w = 0; w < speech.size(); ++w) {
            // The trimming rewrites the file: written again before each run.
            const std::string file = Folder() + "/said" + std::to_string(w) + ".wav";
            BENCH_EXPECT(WriteWaveFile(UnmapPath(file), MonoPcm16(11025), speech[w].at11025.data(),
                                       static_cast<DWORD>(speech[w].at11025.size())),
                         "the word's file");
            const std::u16string path = ToBstr(UnmapPath(file));
            LONG index = -1, score = 0;
            seconds += BenchSeconds([&] {
                res = 0;
                (void)m_reco->ReconnaissanceFrom(path, &res);
                (void)m_reco->GetIndexResultat(&index);
                (void)m_reco->GetScoreResultat(&score);
            });
            BENCH_EXPECT(res == 1 && index >= 0 && index < size, "a word of the vocabulary recognised");
            sum += index + 1 + score;
            if (heard) heard->push_back(index >= 0 && index < size ? kWords[index] : "");
        }
        (void)m_reco->ReinitHistory();
        return sum;
    }

private:
    std::unique_ptr<CReco> m_reco;
};

class Ref {
public:
    bool ready = false;

    Ref()
    {
        CINIFile ini;
        if (!ini.Load(UnmapPath(std::string(ASR_ENGINE_DIR) + "/LhAsrBin/asrapi.ini")) || !ini.SetSection("en-us")) {
            BENCH_EXPECT(false, "asrapi.ini names the model");
            return;
        }
        const std::string hmm = ini.GetString("AcousticModel").str(), dict = ini.GetString("Dictionary").str();
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-beam", "1e-80",
                               "-pbeam", "1e-80", "-wbeam", "1e-60", "-cmn", "batch", "-remove_noise", "no", "-logfn", "/dev/null",
                               nullptr);
        m_decoder = m_config ? ps_init(m_config) : nullptr;
        ready = m_decoder != nullptr;
        BENCH_EXPECT(ready, "PocketSphinx loads " + hmm);
    }
    ~Ref()
    {
        if (m_decoder) (void)ps_free(m_decoder);
        if (m_config) (void)cmd_ln_free_r(m_config);
    }

    // The grammar, then each word: the search, its n-best texts (five at
    // most, as the engine reports) and the alignment of each; the count of
    // texts aligned. heard: the best text of each word.
    long Recognise(int size, const std::vector<Speech>& speech, double& seconds, std::vector<std::string>* heard = nullptr)
    {
        long aligned = 0;
        seconds = BenchSeconds([&] {
            const std::string grammar = "#JSGF V1.0;\ngrammar vocabulary;\npublic <item> = " + Vocabulary(size, " | ") + " ;\n";
            BENCH_EXPECT(ps_set_jsgf_string(m_decoder, "vocabulary", grammar.c_str()) >= 0, "the grammar");
            for (const Speech& s : speech) {
                (void)ps_set_search(m_decoder, "vocabulary");
                Decode(s.at16000);
                // As the engine does, the decoder's first utterance searched again,
                // on the cepstral mean it has taken in.
                if (!m_warm) Decode(s.at16000);
                m_warm = true;
                std::vector<std::string> texts;
                int32 score = 0;
                if (const char* hyp = ps_get_hyp(m_decoder, &score); hyp && *hyp) texts.push_back(hyp);
                int count = 0;
                for (ps_nbest_t* n = ps_nbest(m_decoder); n; n = ps_nbest_next(n)) {
                    if (++count > 20 || texts.size() >= 5) {
                        ps_nbest_free(n);
                        break;
                    }
                    const char* hyp = ps_nbest_hyp(n, &score);
                    if (hyp && *hyp && std::find(texts.begin(), texts.end(), hyp) == texts.end()) texts.push_back(hyp);
                }
                BENCH_EXPECT(!texts.empty(), "PocketSphinx hears a word");
                if (heard) heard->push_back(texts.empty() ? "" : texts[0]);
                // Alignments on the utterance's own cepstral mean, the live one kept for the searches.
                feat_t* feat = ps_get_feat(m_decoder);
                const cmn_type_t liveType = feat->cmn;
                const std::vector<mfcc_t> liveMean(feat->cmn_struct->cmn_mean,
                                                   feat->cmn_struct->cmn_mean + feat->cmn_struct->veclen);
                for (const std::string& text : texts) {
                    const std::string align = "#JSGF V1.0;\ngrammar alignment;\npublic <said> = " + text + " ;\n";
                    if (ps_set_jsgf_string(m_decoder, "alignment", align.c_str()) < 0 ||
                        ps_set_search(m_decoder, "alignment") < 0)
                        continue;
                    feat->cmn = CMN_BATCH;
                    Decode(s.at16000, true);
                    long long acoustic = 0;
                    for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
                        int32 ascr = 0, lscr = 0, lback = 0;
                        (void)ps_seg_prob(seg, &ascr, &lscr, &lback);
                        acoustic += ascr;
                    }
                    aligned += acoustic < 0;
                }
                std::copy(liveMean.begin(), liveMean.end(), feat->cmn_struct->cmn_mean);
                feat->cmn = liveType;
            }
        });
        return aligned;
    }

private:
    // One utterance in 20 ms pieces as a sound card gives them, ended when
    // the speech heard ends (as pocketsphinx_continuous ends its utterances),
    // or whole (an alignment of what was heard, as a user aligns a file).
    void Decode(const std::vector<short>& samples, bool whole = false)
    {
        (void)ps_start_utt(m_decoder);
        if (whole) (void)ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, TRUE);
        bool heard = false;
        for (size_t at = 0; !whole && at < samples.size(); at += 320) {
            (void)ps_process_raw(m_decoder, samples.data() + at, std::min<size_t>(320, samples.size() - at), FALSE, FALSE);
            const bool speech = ps_get_in_speech(m_decoder) != 0;
            if (heard && !speech) break;
            heard = heard || speech;
        }
        (void)ps_end_utt(m_decoder);
    }

    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
    bool m_warm = false;
};

struct Measured {
    std::map<int, BenchRounds> rounds;
    double speechSeconds = 1;
};

const Measured& Measure()
{
    static const Measured measured = [] {
        Measured m;
        std::vector<Speech> speech;
        size_t samples = 0;
        for (const char* word : kSpoken) {
            speech.push_back(Say(word));
            BENCH_EXPECT(!speech.back().at11025.empty() && !speech.back().at16000.empty(), "espeak-ng and sox say " + std::string(word));
            samples += speech.back().at11025.size();
        }
        m.speechSeconds = std::max(1.0, double(samples)) / 11025.0;
        Ours ours;
        Ref ref;
        if (!ours.ready || !ref.ready || samples == 0) {
            for (int size : kSizes) m.rounds[size] = BenchRounds{{1.0}, {1.0}};
            return m;
        }
        for (int size : kSizes) {
            double seconds = 0;
            // Untimed first runs: the decoders made, the caches warm; both hear
            // the same words.
            std::vector<std::string> oursHeard, refHeard;
            (void)ours.Recognise(size, speech, seconds, &oursHeard);
            (void)ref.Recognise(size, speech, seconds, &refHeard);
            BENCH_EXPECT(oursHeard == refHeard, "the engine and PocketSphinx hear the same words");
            m.rounds[size] = TimeRounds(
                [&] {
                    double s = 0;
                    (void)ours.Recognise(size, speech, s);
                    return s;
                },
                [&] {
                    double s = 0;
                    (void)ref.Recognise(size, speech, s);
                    return s;
                },
                kRounds);
        }
        return m;
    }();
    return measured;
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const int size : kSizes) {
        const std::string work = "vocabulary_and_reco_of_3_words_" + std::to_string(size) + "_items";
        benchmark::RegisterBenchmark(("ours/" + work).c_str(), [size](benchmark::State& state) {
            const Measured& m = Measure();
            ReportRounds(state, m.rounds.at(size), true, 1.1);
            state.counters["rtf"] = BenchMedian(m.rounds.at(size).ours) / m.speechSeconds;
            state.counters["rtf_goal"] = kRtfGoal;
        })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ref/" + work).c_str(), [size](benchmark::State& state) {
            ReportRounds(state, Measure().rounds.at(size), false, 1.1);
        })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
