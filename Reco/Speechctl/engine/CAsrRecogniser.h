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
#include "WindowMessages.h"

struct cmd_ln_s;
struct ps_decoder_s;

// A language model of the engine, read-only once made.
struct AsrModelInfo {
    std::string section;        // its section of asrapi.ini
    std::string acousticModel;  // Linux folder
    std::string dictionary;     // Linux file
    // Acoustic score per frame of a forced alignment that gives score 0, and 10000.
    double scoreFloor = -60;
    double scoreCeiling = 0;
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
// and the score 0 to 10000.
struct AsrResult {
    std::string text;
    WORD score = 0;
};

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
    DWORD OpenAcquisition(const WAVEFORMATEX& format);
    DWORD CloseAcquisition();
    // Queued for the run in progress; dropped (0) when none runs.
    DWORD Feed(const void* samples, DWORD bytes);

    // A vocabulary is active (Idle) or none is (Empty Idle); refused while running.
    DWORD SetVocabularyPresent(bool present);
    // Starts a run on words, of model.
    DWORD Start(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words);
    // Ends the run with the audio queued so far: results when speech was heard.
    DWORD Stop();
    // Ends the run at once, without results.
    DWORD Break();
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

    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    DWORD RestState() const;
    void ThreadMain();
    void Run(Command& command);
    // Ends the utterance; its results when speech was heard.
    void EndUtterance(uint64_t generation, bool withResults);
    void Finish(uint64_t generation, std::vector<AsrResult> results);
    std::vector<AsrResult> CollectResults();
    // The per-frame acoustic score of phones aligned on the utterance.
    std::optional<double> Align(const std::string& phones);
    // Decoder made for model, words in its dictionary, the vocabulary's search set.
    DWORD Prepare(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words);
    void FreeDecoder();

    const DWORD m_handle;
    const Callbacks m_callbacks;
    const HWND m_window;
    NotificationMaker& m_notifications;

    // The run as the operations see it.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Command> m_queue;   // guarded by m_lock
    size_t m_queuedSamples = 0;    // guarded by m_lock
    DWORD m_state = kAsrEmptyIdle; // guarded by m_lock
    bool m_vocabulary = false;     // guarded by m_lock
    bool m_acquisition = false;    // guarded by m_lock
    bool m_stopping = false;       // guarded by m_lock
    bool m_speechHeard = false;    // guarded by m_lock
    uint64_t m_generation = 0;     // guarded by m_lock
    bool m_quit = false;           // guarded by m_lock
    DWORD m_mode = 0;              // guarded by m_lock
    std::map<DWORD, LONG> m_params; // guarded by m_lock

    std::atomic<bool> m_delivering{false};
    std::atomic<DWORD> m_deliveringDetail{0};

    // The decoder and the utterance, used by the thread and Start.
    std::mutex m_decoderLock;
    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    std::shared_ptr<const AsrModelInfo> m_model;
    std::set<std::string> m_dictionaryWords;
    std::string m_grammar;
    std::map<std::string, std::pair<size_t, std::string>> m_tokenWords;  // dictionary word -> (word, phones)
    std::vector<AsrGrammarWord> m_words;
    CAsrResampler m_resampler;
    std::vector<int16_t> m_utterance;  // at 16 kHz
    uint64_t m_utteranceGeneration = 0;
    bool m_utteranceOpen = false;
    bool m_heard = false;

    std::thread m_thread;
};
