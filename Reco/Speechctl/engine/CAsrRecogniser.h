// One recogniser of the engine: a PocketSphinx decoder searching the active
// vocabulary as a JSGF grammar, fed through a queue by its own decoding
// thread. Its reports (status, errors, results) are posted to a window of
// the thread that opened it and run there as the opener's callbacks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AsrEngine.h"
#include "CAsrLexicon.h"
#include "CAsrResampler.h"
#include "ThreadSafety.h"
#include "WindowMessages.h"

struct cmd_ln_s;
struct ps_decoder_s;

// A language model of the engine, read-only once made.
struct AsrModelInfo {
    std::string section;        // its section of asrapi.ini
    std::string acousticModel;  // Linux folder
    std::string dictionary;     // Linux file
    // The score of a result is its goodness of pronunciation: its forced
    // alignment's acoustic score (each frame against the frame's best senone
    // of the whole model, a free loop of the model's sounds, which takes
    // whatever was said) per frame of its words: the value that gives 0, and
    // 10000. Below rejectBelow the loop fits far better than the words:
    // nothing expected was said. Chosen on espeak-ng's voices of the
    // accuracy test's tuning and first two held-out sets (not kHeldOut3
    // or kHeldOut4).
    double scoreFloor = -334;
    double scoreCeiling = -94;
    double rejectBelow = -210;
    // A result is rejected too when a loop of the cloud's words (none of
    // the answers) fits what was heard better than it by more than this,
    // per frame.
    double cloudMargin = 150;
    // The model's phone language model (Linux file; empty: none). A free
    // loop of the model's phones decodes what was heard too; a result is
    // rejected when the loop's whole-path acoustic score beats the
    // result's alignment by more than phoneMargin per frame of its words;
    // a sentence's alignment (more than one dictionary word) stays closer
    // to the loop than a word's, and its margin is sentencePhoneMargin.
    std::string phoneModel;
    double phoneMargin = 76;
    double sentencePhoneMargin = 66;
    // A word that the loop beats by more than phoneDoubt, but not by more
    // than phoneMargin, is kept and scores at most ambiguousScore. Chosen on
    // the tuning voices, the first three held-out sets and the further
    // voices the accuracy test names (not kHeldOut4 or kHeldOut5).
    double phoneDoubt = 66;
    // Those two checks only for a result that fits below this per frame:
    // none above it was rejected by them on the tuning voices.
    double checkBelow = -120;
    // A result that another of the answers fits nearly as well (less than
    // answerMargin per frame worse) or better scores at most ambiguousScore
    // (3 of 7 in the speech control's mapping): the alignment doubts it.
    double answerMargin = 0;
    WORD ambiguousScore = 6700;
    std::shared_ptr<const CAsrLexicon> lexicon;
};

// A word of the active vocabulary: its name as added, and each of its
// dictionary tokens' pronunciations (the main one first).
struct AsrGrammarWord {
    std::string key;  // unique among every word the process ever added
    std::string name;
    std::vector<std::vector<std::string>> tokens;
};

// One result of a recognition: the words as added, single spaces between,
// and the score 0 to 10000; kNothingRecognised (score 0) when the utterance
// held no speech or nothing expected.
struct AsrResult {
    std::string text;
    WORD score = 0;
};

constexpr char kNothingRecognised[] = "---";

// The reports' window messages: status (state, detail), error (code),
// notification (handle, kind).
constexpr UINT kAsrStatusMessage = WM_APP + 0x560;
constexpr UINT kAsrErrorMessage = WM_APP + 0x561;
constexpr UINT kAsrNotifyMessage = WM_APP + 0x562;

// Engine states as the status callback reports them.
constexpr DWORD kAsrEmptyIdle = 1, kAsrIdle = 4, kAsrRun = 6;

class CAsrRecogniser {
public:
    struct Callbacks {
        AsrErrorCallback onError = nullptr;
        AsrStatusCallback onStatus = nullptr;
        AsrNotifyCallback onNotify = nullptr;
        void* userData = nullptr;
    };
    // Makes results notifications for the thread: a handle for the results
    // of this recogniser, and its removal when it is not posted.
    struct NotificationMaker {
        virtual DWORD Add(DWORD recogniser, std::vector<AsrResult> results) = 0;
        virtual void Drop(DWORD notification) = 0;

    protected:
        ~NotificationMaker() = default;
    };

    CAsrRecogniser(DWORD handle, const Callbacks& callbacks, HWND window, NotificationMaker& notifications);
    // Stops the thread, frees the decoder.
    ~CAsrRecogniser();
    CAsrRecogniser(const CAsrRecogniser&) = delete;
    CAsrRecogniser& operator=(const CAsrRecogniser&) = delete;

    DWORD Handle() const { return m_handle; }
    HWND Window() const { return m_window; }

    // The stored mode and parameters (kept; they change nothing here).
    void SetMode(DWORD mode);
    void SetParam(DWORD parameter, LONG value);

    // Buffers of 16-bit mono PCM at 11025 Hz only.
    [[nodiscard]] DWORD OpenAcquisition(const WAVEFORMATEX& format);
    [[nodiscard]] DWORD CloseAcquisition();
    // The engine's own sound input: the wave input at 11025 Hz read by a
    // thread of its own and fed as the buffers fill; kAsrNoSoundInput
    // without one. Closed with the acquisition.
    [[nodiscard]] DWORD OpenOwnInput();
    void CloseOwnInput();
    // Queued for the run in progress; dropped (0) when none runs.
    [[nodiscard]] DWORD Feed(const void* samples, DWORD bytes);

    // A vocabulary is active (Idle) or none is (Empty Idle); refused while running.
    [[nodiscard]] DWORD SetVocabularyPresent(bool present);
    // Starts a run on words, of model: any one of them, or the sentences of
    // grammar (a JSGF text over their token names) when it is not empty.
    [[nodiscard]] DWORD Start(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words,
                              const std::string& grammar = "");
    // Ends the run with the audio queued so far: results when speech was heard.
    [[nodiscard]] DWORD Stop();
    // Ends the run at once, without results.
    [[nodiscard]] DWORD Break();
    DWORD State() const;
    // The status detail: of the status being delivered, else whether the
    // run in progress heard speech.
    DWORD Detail() const;

    // On the opener's thread, from the window: the callbacks.
    void DeliverStatus(DWORD state, DWORD detail);
    void DeliverError(DWORD code);
    void DeliverNotification(DWORD notification, DWORD kind);

    // The score of a per-frame alignment score in 0..10000 (at least 1).
    static WORD MapScore(double perFrame, double floor, double ceiling);
    // The JSGF text of a vocabulary: one alternative per word, its tokens'
    // dictionary names in order.
    static std::string GrammarText(const std::vector<AsrGrammarWord>& words);
    // The dictionary name of token t of a word.
    static std::string TokenName(const AsrGrammarWord& word, size_t token);

private:
    struct Command {
        enum Kind { kStart, kAudio, kStop, kBreak } kind;
        uint64_t generation;
        std::vector<int16_t> samples;
    };

    // Reports are posted under m_lock, in the order of the state changes.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) REQUIRES(m_lock);
    // An error of the run of generation, unless it was broken off.
    void PostError(uint64_t generation, DWORD code) EXCLUDES(m_lock);
    DWORD RestState() const REQUIRES(m_lock);
    void ThreadMain();
    void Run(Command& command) REQUIRES(m_decoderLock);
    // Ends the utterance; its results when speech was heard.
    void EndUtterance(uint64_t generation, bool withResults) REQUIRES(m_decoderLock);
    void Finish(uint64_t generation, std::vector<AsrResult> results) EXCLUDES(m_lock);
    // The utterance searched again whole: a decoder's
    // live cepstral mean starts from the model's, far from most speakers and
    // microphones, and has taken their speech in only after its first utterance.
    void SearchAgain() REQUIRES(m_decoderLock);
    std::vector<AsrResult> CollectResults() REQUIRES(m_decoderLock);
    // The vocabulary's words a hypothesis's dictionary words stand for, single
    // spaces between; said gets those dictionary words (variants as their base).
    std::string WordsOf(const std::vector<std::string>& tokens, std::string* said) REQUIRES(m_decoderLock);
    // The acoustic score of the dictionary words said, aligned on the
    // utterance with its own cepstral mean: the whole path's, per frame of
    // the words.
    // The acoustic score of the decoder's path and the frames of its words
    // (not silences and fillers); none when no word has a frame.
    std::optional<std::pair<double, double>> PathAcoustic(ps_decoder_s* decoder) REQUIRES(m_decoderLock);
    // Its total and the number of frames of the words.
    std::optional<std::pair<double, double>> Align(const std::string& said) REQUIRES(m_decoderLock);
    // Decodes the utterance with decoder, in pieces as the search does (the
    // voice detection keeps every stretch of speech), its frames normalised
    // by mean (a cepstral mean).
    bool DecodeWhole(ps_decoder_s* decoder, const std::vector<float>& mean) REQUIRES(m_decoderLock);
    // Decodes a fixed sound, before a decoder's first decode of each
    // utterance: PocketSphinx's acoustic scoring of a decode depends on the
    // decode before it (the same recording scored a few points apart after
    // different ones), so every utterance starts after the same one.
    void Settle(ps_decoder_s* decoder) REQUIRES(m_decoderLock);
    // m_utteranceMean, computed once per utterance; false when it has no frame.
    bool UtteranceMean() REQUIRES(m_decoderLock);
    // The whole-path acoustic score of the free phone loop on the utterance.
    std::optional<double> PhoneLoopAcoustic() REQUIRES(m_decoderLock);

    // Decoder made for model, words in its dictionary, the vocabulary's search set.
    [[nodiscard]] DWORD Prepare(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words,
                                const std::string& grammar)
        REQUIRES(m_decoderLock);
    void FreeDecoder() REQUIRES(m_decoderLock);

    const DWORD m_handle;
    const Callbacks m_callbacks;
    const HWND m_window;
    NotificationMaker& m_notifications;

    // The run as the operations see it.
    mutable Mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Command> m_queue GUARDED_BY(m_lock);
    size_t m_queuedSamples GUARDED_BY(m_lock) = 0;
    DWORD m_state GUARDED_BY(m_lock) = kAsrEmptyIdle;
    bool m_vocabulary GUARDED_BY(m_lock) = false;
    bool m_acquisition GUARDED_BY(m_lock) = false;
    bool m_stopping GUARDED_BY(m_lock) = false;
    bool m_speechHeard GUARDED_BY(m_lock) = false;
    uint64_t m_generation GUARDED_BY(m_lock) = 0;  // of the run; a break starts a new one
    bool m_quit GUARDED_BY(m_lock) = false;
    DWORD m_mode GUARDED_BY(m_lock) = 0;
    std::map<DWORD, LONG> m_params GUARDED_BY(m_lock);

    std::atomic<bool> m_delivering{false};
    std::atomic<DWORD> m_deliveringDetail{0};

    // The decoder and the utterance, used by the thread and Start.
    Mutex m_decoderLock;
    cmd_ln_s* m_config GUARDED_BY(m_decoderLock) = nullptr;
    ps_decoder_s* m_decoder GUARDED_BY(m_decoderLock) = nullptr;
    // The decoder of the alignments that score results.
    cmd_ln_s* m_alignerConfig GUARDED_BY(m_decoderLock) = nullptr;
    ps_decoder_s* m_aligner GUARDED_BY(m_decoderLock) = nullptr;
    // The free phone loop (every senone scored, as the aligner), or none.
    cmd_ln_s* m_phoneConfig GUARDED_BY(m_decoderLock) = nullptr;
    ps_decoder_s* m_phoneLoop GUARDED_BY(m_decoderLock) = nullptr;
    // The alignment rule of the cloud's words; empty when the dictionary has none.
    std::string m_cloudRule GUARDED_BY(m_decoderLock);
    std::shared_ptr<const AsrModelInfo> m_model GUARDED_BY(m_decoderLock);
    std::set<std::string> m_dictionaryWords GUARDED_BY(m_decoderLock);
    std::string m_grammar GUARDED_BY(m_decoderLock);
    // Dictionary word -> (index in m_words, phones).
    std::map<std::string, std::pair<size_t, std::string>> m_tokenWords GUARDED_BY(m_decoderLock);
    std::vector<AsrGrammarWord> m_words GUARDED_BY(m_decoderLock);
    CAsrResampler m_resampler GUARDED_BY(m_decoderLock);
    // A vocabulary of sentences is heard with the input's empty high band
    // filled: the search then picks the right sentence more often. Single
    // words are not: their absent ones were rejected less often with it.
    bool m_fillBand GUARDED_BY(m_decoderLock) = false;
    std::vector<int16_t> m_utterance GUARDED_BY(m_decoderLock);  // at 16 kHz
    std::vector<float> m_utteranceMean GUARDED_BY(m_decoderLock);  // its cepstral mean, once known
    // Whether the aligner and the phone loop were settled for the utterance.
    bool m_alignerSettled GUARDED_BY(m_decoderLock) = false;
    bool m_loopSettled GUARDED_BY(m_decoderLock) = false;
    uint64_t m_utteranceGeneration GUARDED_BY(m_decoderLock) = 0;
    bool m_utteranceOpen GUARDED_BY(m_decoderLock) = false;
    bool m_heard GUARDED_BY(m_decoderLock) = false;
    // Per kind (high band filled or not): utterances with speech ended by
    // this decoder (the first is searched twice), and the search's live
    // cepstral mean after the last one, the utterance being scored included
    // (the two kinds' means lie far apart).
    unsigned m_utterancesHeard[2] GUARDED_BY(m_decoderLock) = {0, 0};
    std::vector<float> m_kindMean[2] GUARDED_BY(m_decoderLock);

    std::thread m_thread;

    // The own sound input.
    struct OwnInput;
    std::unique_ptr<OwnInput> m_input;
};
