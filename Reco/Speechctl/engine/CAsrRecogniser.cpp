#include "CAsrRecogniser.h"

#include <pocketsphinx.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/genrand.h>
#include <sphinxbase/jsgf.h>

#include <algorithm>
#include <cmath>

#include "AsrEngineErrors.h"
#include "Clock.h"
#include "WaveDevice.h"

namespace {

// Decoders are made one at a time: the library's log setting is process-wide.
Mutex g_decoderInit;

// Queued audio beyond 30 s, and utterances beyond 60 s, are refused or ended.
constexpr size_t kMaxQueuedSamples = 30 * CAsrResampler::kInRate;
constexpr size_t kMaxUtteranceSamples = 60 * CAsrResampler::kOutRate;
constexpr size_t kMaxResults = 5;
// Audio goes to the decoder in 20 ms pieces, as a sound card gives them:
// speech that starts and ends within one long buffer is heard too.
constexpr size_t kPiece = 320;
constexpr int kMaxHypotheses = 20;

constexpr char kVocabularySearch[] = "vocabulary";
constexpr char kAlignmentSearch[] = "alignment";

constexpr char kCloudPrefix[] = "cloud_";
// Words of the cloud, spread over the language's sounds.
constexpr const char* kCloudWords[] = {
    "house",  "money",  "people", "little", "number",  "paper",   "music",  "doctor", "problem", "city",
    "table",  "teacher", "picture", "children", "letter", "summer", "winter", "shoulder", "kettle", "basket",
    "button", "pocket", "medicine", "island", "animal", "machine", "family", "minute", "country", "answer",
    "question", "weather", "mother", "father", "sister", "office", "flower", "dinner", "bottle", "cushion",
    "engine", "tiger",  "zebra",  "salad",  "soldier", "puzzle", "wallet", "needle", "feather", "ocean",
    "rocket", "thumb",  "cheese", "shoe",   "bread",   "milk",   "sugar",  "fish",   "chair",   "boat",
    "key",    "box",    "good",   "big",    "hat",     "sun",    "thing",  "voice",  "judge",   "lamp"};

// "word(2)" -> "word".
std::string BaseName(const char* word)
{
    std::string name(word ? word : "");
    const size_t open = name.rfind('(');
    if (open != std::string::npos && open > 0 && name.back() == ')') name.resize(open);
    return name;
}

// The dither's noise starts over with each utterance: the same recording
// scores the same on each run.
constexpr unsigned long kDitherSeed = 1602;

bool StartUtterance(ps_decoder_t* decoder)
{
    genrand_seed(kDitherSeed);
    return ps_start_utt(decoder) >= 0;
}

// Makes the public rule of a JSGF text the search name (ps_set_jsgf_string
// would keep the parsed grammar for good).
bool SetGrammar(ps_decoder_t* decoder, const char* name, const std::string& text)
{
    jsgf_t* grammar = jsgf_parse_string(text.c_str(), nullptr);
    if (!grammar) return false;
    bool set = false;
    if (jsgf_rule_t* rule = jsgf_get_public_rule(grammar)) {
        const float32 weight = cmd_ln_float32_r(ps_get_config(decoder), "-lw");
        if (fsg_model_t* fsg = jsgf_build_fsg(grammar, rule, ps_get_logmath(decoder), weight)) {
            set = ps_set_fsg(decoder, name, fsg) >= 0;
            (void)fsg_model_free(fsg);
        }
    }
    jsgf_grammar_free(grammar);
    return set;
}

}  // namespace

CAsrRecogniser::CAsrRecogniser(DWORD handle, const Callbacks& callbacks, HWND window, NotificationMaker& notifications)
    : m_handle(handle), m_callbacks(callbacks), m_window(window), m_notifications(notifications)
{
    m_thread = std::thread([this] { ThreadMain(); });
    MutexLock hold(m_lock);
    Post(kAsrStatusMessage, m_state, 0);
}

CAsrRecogniser::~CAsrRecogniser()
{
    CloseOwnInput();
    {
        MutexLock hold(m_lock);
        m_quit = true;
        m_queue.clear();
        m_queuedSamples = 0;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    MutexLock hold(m_decoderLock);
    FreeDecoder();
}

void CAsrRecogniser::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)PostMessage(m_window, message, wParam, lParam);
}

void CAsrRecogniser::PostError(uint64_t generation, DWORD code)
{
    MutexLock hold(m_lock);
    if (generation == m_generation) Post(kAsrErrorMessage, code, 0);
}

DWORD CAsrRecogniser::RestState() const { return m_vocabulary ? kAsrIdle : kAsrEmptyIdle; }

void CAsrRecogniser::SetMode(DWORD mode)
{
    MutexLock hold(m_lock);
    m_mode = mode;
}

void CAsrRecogniser::SetParam(DWORD parameter, LONG value)
{
    MutexLock hold(m_lock);
    m_params[parameter] = value;
}

DWORD CAsrRecogniser::OpenAcquisition(const WAVEFORMATEX& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels != 1 || format.wBitsPerSample != 16 ||
        format.nSamplesPerSec != CAsrResampler::kInRate || format.nBlockAlign != 2)
        return kAsrAudioFormat;
    MutexLock hold(m_lock);
    m_acquisition = true;
    return 0;
}

struct CAsrRecogniser::OwnInput {
    static constexpr int kBuffers = 10;
    static constexpr DWORD kBytes = 441;  // 20 ms at 11025 Hz, rounded to samples below
    HWAVEIN device = nullptr;
    WAVEHDR headers[kBuffers] = {};
    char data[kBuffers][kBytes + 1] = {};
    std::atomic<bool> stop{false};
    std::thread reader;
};

DWORD CAsrRecogniser::OpenOwnInput()
{
    CloseOwnInput();
    auto input = std::make_unique<OwnInput>();
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, CAsrResampler::kInRate, 2 * CAsrResampler::kInRate, 2, 16, 0};
    if (waveInOpen(&input->device, WAVE_MAPPER, &format, 0, 0, 0) != MMSYSERR_NOERROR) return kAsrNoSoundInput;
    for (int i = 0; i < OwnInput::kBuffers; ++i) {
        WAVEHDR& h = input->headers[i];
        h.lpData = input->data[i];
        h.dwBufferLength = OwnInput::kBytes - OwnInput::kBytes % 2;
        if (waveInPrepareHeader(input->device, &h, sizeof h) != MMSYSERR_NOERROR ||
            waveInAddBuffer(input->device, &h, sizeof h) != MMSYSERR_NOERROR) {
            (void)waveInReset(input->device);
            for (int j = 0; j <= i; ++j) (void)waveInUnprepareHeader(input->device, &input->headers[j], sizeof(WAVEHDR));
            (void)waveInClose(input->device);
            return kAsrNoSoundInput;
        }
    }
    if (waveInStart(input->device) != MMSYSERR_NOERROR) {
        (void)waveInReset(input->device);
        for (WAVEHDR& h : input->headers) (void)waveInUnprepareHeader(input->device, &h, sizeof h);
        (void)waveInClose(input->device);
        return kAsrNoSoundInput;
    }
    {
        MutexLock hold(m_lock);
        m_acquisition = true;
    }
    OwnInput* in = input.get();
    in->reader = std::thread([this, in] {
        int next = 0;
        while (!in->stop) {
            WAVEHDR& h = in->headers[next];
            if (!(WaveHeaderFlags(&h) & WHDR_DONE)) {
                Sleep(2);
                continue;
            }
            (void)Feed(h.lpData, h.dwBytesRecorded);
            (void)waveInAddBuffer(in->device, &h, sizeof h);
            next = (next + 1) % OwnInput::kBuffers;
        }
    });
    m_input = std::move(input);
    return 0;
}

void CAsrRecogniser::CloseOwnInput()
{
    if (!m_input) return;
    m_input->stop = true;
    if (m_input->reader.joinable()) m_input->reader.join();
    (void)waveInReset(m_input->device);
    for (WAVEHDR& h : m_input->headers) (void)waveInUnprepareHeader(m_input->device, &h, sizeof h);
    (void)waveInClose(m_input->device);
    m_input.reset();
}

DWORD CAsrRecogniser::CloseAcquisition()
{
    CloseOwnInput();
    (void)Break();
    MutexLock hold(m_lock);
    m_acquisition = false;
    return 0;
}

DWORD CAsrRecogniser::Feed(const void* samples, DWORD bytes)
{
    const size_t count = bytes / 2;
    if (count > 0 && !samples) return kAsrBadArgument;
    {
        MutexLock hold(m_lock);
        if (!m_acquisition) return kAsrNoAcquisition;
        if (count == 0 || m_state != kAsrRun || m_stopping) return 0;
        if (count > kMaxQueuedSamples - m_queuedSamples) return kAsrOverflow;
        const auto* first = static_cast<const int16_t*>(samples);
        m_queue.push_back({Command::kAudio, m_generation, std::vector<int16_t>(first, first + count)});
        m_queuedSamples += count;
    }
    m_wake.notify_all();
    return 0;
}

DWORD CAsrRecogniser::SetVocabularyPresent(bool present)
{
    MutexLock hold(m_lock);
    if (m_state == kAsrRun) return kAsrBusy;
    m_vocabulary = present;
    if (m_state != RestState()) {
        m_state = RestState();
        Post(kAsrStatusMessage, m_state, 0);
    }
    return 0;
}

DWORD CAsrRecogniser::Start(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words,
                            const std::string& grammar)
{
    {
        MutexLock hold(m_lock);
        if (m_state == kAsrRun) return kAsrBusy;
        if (!m_vocabulary || words.empty()) return kAsrNoVocabulary;
        if (!m_acquisition) return kAsrNoAcquisition;
    }
    {
        MutexLock hold(m_decoderLock);
        const DWORD prepared = Prepare(model, words, grammar);
        if (prepared != 0) return prepared;
    }
    {
        MutexLock hold(m_lock);
        if (m_state == kAsrRun) return kAsrBusy;
        ++m_generation;
        m_state = kAsrRun;
        m_stopping = false;
        m_speechHeard = false;
        m_queue.push_back({Command::kStart, m_generation, {}});
        Post(kAsrStatusMessage, kAsrRun, 0);
    }
    m_wake.notify_all();
    return 0;
}

DWORD CAsrRecogniser::Stop()
{
    {
        MutexLock hold(m_lock);
        if (m_state != kAsrRun || m_stopping) return 0;
        m_stopping = true;
        m_queue.push_back({Command::kStop, m_generation, {}});
    }
    m_wake.notify_all();
    return 0;
}

DWORD CAsrRecogniser::Break()
{
    {
        MutexLock hold(m_lock);
        if (m_state != kAsrRun) return 0;
        // What is queued for the run is dropped; its reports are not posted.
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [](const Command& c) { return c.kind == Command::kAudio; }),
                      m_queue.end());
        m_queuedSamples = 0;
        m_queue.push_back({Command::kBreak, m_generation, {}});
        ++m_generation;
        m_stopping = false;
        m_speechHeard = false;
        m_state = RestState();
        Post(kAsrStatusMessage, m_state, 0);
    }
    m_wake.notify_all();
    return 0;
}

DWORD CAsrRecogniser::State() const
{
    MutexLock hold(m_lock);
    return m_state;
}

DWORD CAsrRecogniser::Detail() const
{
    if (m_delivering) return m_deliveringDetail;
    MutexLock hold(m_lock);
    return m_state == kAsrRun && m_speechHeard ? 1 : 0;
}

void CAsrRecogniser::DeliverStatus(DWORD state, DWORD detail)
{
    if (!m_callbacks.onStatus) return;
    m_deliveringDetail = detail;
    m_delivering = true;
    m_callbacks.onStatus(m_handle, state, detail);
    m_delivering = false;
}

void CAsrRecogniser::DeliverError(DWORD code)
{
    if (m_callbacks.onError) m_callbacks.onError(0, 0, code);
}

void CAsrRecogniser::DeliverNotification(DWORD notification, DWORD kind)
{
    if (m_callbacks.onNotify) (void)m_callbacks.onNotify(notification, m_handle, kind, 0, m_callbacks.userData);
}

// --- The decoding thread ----------------------------------------------------------

void CAsrRecogniser::ThreadMain()
{
    for (;;) {
        Command command;
        {
            MutexLock hold(m_lock);
            while (!m_quit && m_queue.empty()) m_lock.Wait(m_wake);
            if (m_quit) return;
            command = std::move(m_queue.front());
            m_queue.pop_front();
            if (command.kind == Command::kAudio) m_queuedSamples -= command.samples.size();
        }
        MutexLock hold(m_decoderLock);
        Run(command);
    }
}

void CAsrRecogniser::Run(Command& command)
{
    const bool current = m_utteranceOpen && command.generation == m_utteranceGeneration;
    switch (command.kind) {
    case Command::kStart:
        if (m_utteranceOpen) (void)ps_end_utt(m_decoder);
        m_utteranceOpen = StartUtterance(m_decoder);
        m_utteranceGeneration = command.generation;
        m_resampler.Reset(m_fillBand);
        if (!m_kindMean[m_fillBand].empty()) {
            cmn_t* live = ps_get_feat(m_decoder)->cmn_struct;
            if (live && int(m_kindMean[m_fillBand].size()) == live->veclen) cmn_live_set(live, m_kindMean[m_fillBand].data());
        }
        m_utterance.clear();
        m_utteranceMean.clear();
        m_alignerSettled = m_loopSettled = false;
        m_heard = false;
        if (!m_utteranceOpen) {
            PostError(command.generation, kAsrDecoderFailed);
            Finish(command.generation, {});
        }
        return;
    case Command::kAudio: {
        if (!current) return;
        std::vector<int16_t> resampled;
        m_resampler.Process(command.samples.data(), command.samples.size(), resampled);
        const size_t room = kMaxUtteranceSamples - m_utterance.size();
        const bool full = resampled.size() >= room;
        if (full) resampled.resize(room);
        m_utterance.insert(m_utterance.end(), resampled.begin(), resampled.end());
        // The end of speech is decided at the end of each buffer given: a
        // pause inside a recording given whole does not cut it short.
        bool inSpeech = false;
        for (size_t at = 0; at < resampled.size(); at += kPiece) {
            const size_t count = std::min(kPiece, resampled.size() - at);
            if (ps_process_raw(m_decoder, resampled.data() + at, count, FALSE, FALSE) < 0) {
                PostError(command.generation, kAsrDecoderFailed);
                EndUtterance(command.generation, false);
                return;
            }
            inSpeech = ps_get_in_speech(m_decoder) != 0;
            if (inSpeech && !m_heard) {
                m_heard = true;
                MutexLock hold(m_lock);
                if (command.generation == m_generation && m_state == kAsrRun) {
                    m_speechHeard = true;
                    Post(kAsrStatusMessage, kAsrRun, 1);
                }
            }
        }
        if (full || (m_heard && !inSpeech)) EndUtterance(command.generation, m_heard);
        return;
    }
    case Command::kStop:
        // A recording given whole and ended without speech is answered too:
        // nothing was recognised in it.
        if (current && m_heard) EndUtterance(command.generation, true);
        else if (current) {
            (void)ps_end_utt(m_decoder);
            m_utteranceOpen = false;
            Finish(command.generation, {{kNothingRecognised, 0}});
        } else {
            Finish(command.generation, {});
        }
        return;
    case Command::kBreak:
        if (current) {
            (void)ps_end_utt(m_decoder);
            m_utteranceOpen = false;
        }
        return;
    }
}

void CAsrRecogniser::EndUtterance(uint64_t generation, bool withResults)
{
    (void)ps_end_utt(m_decoder);
    m_utteranceOpen = false;
    {
        // A run broken off meanwhile wants nothing more.
        MutexLock hold(m_lock);
        if (generation != m_generation) return;
    }
    if (withResults && m_utterancesHeard[m_fillBand]++ == 0) SearchAgain();
    std::vector<AsrResult> results;
    if (withResults) {
        results = CollectResults();
        if (results.empty()) results.push_back({kNothingRecognised, 0});
    }
    Finish(generation, std::move(results));
}

void CAsrRecogniser::SearchAgain()
{
    if (!StartUtterance(m_decoder)) return;
    for (size_t at = 0; at < m_utterance.size(); at += kPiece) {
        const size_t count = std::min(kPiece, m_utterance.size() - at);
        if (ps_process_raw(m_decoder, m_utterance.data() + at, count, FALSE, FALSE) < 0) break;
    }
    (void)ps_end_utt(m_decoder);
}

void CAsrRecogniser::Finish(uint64_t generation, std::vector<AsrResult> results)
{
    const DWORD notification = results.empty() ? 0 : m_notifications.Add(m_handle, std::move(results));
    bool posted = false;
    {
        MutexLock hold(m_lock);
        if (generation == m_generation && m_state == kAsrRun) {
            if (notification != 0) Post(kAsrNotifyMessage, notification, 1);
            posted = true;
            m_state = RestState();
            m_stopping = false;
            m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                         [generation](const Command& c) { return c.generation == generation; }),
                          m_queue.end());
            m_queuedSamples = 0;
            for (const Command& c : m_queue) m_queuedSamples += c.samples.size();
            Post(kAsrStatusMessage, m_state, 0);
        }
    }
    if (!posted && notification != 0) m_notifications.Drop(notification);
}

std::vector<AsrResult> CAsrRecogniser::CollectResults()
{
    // The candidates: the search's best hypothesis and its alternatives.
    std::vector<std::pair<std::string, std::string>> candidates;  // text, dictionary words said
    const auto propose = [&](const std::vector<std::string>& tokens) {
        std::string said;
        const std::string text = WordsOf(tokens, &said);
        if (text.empty()) return;
        for (const auto& c : candidates)
            if (c.first == text) return;
        candidates.emplace_back(text, said);
    };
    {
        std::vector<std::string> tokens;
        int32 score = 0;
        if (!ps_get_hyp(m_decoder, &score)) return {};
        for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) tokens.push_back(ps_seg_word(seg));
        propose(tokens);
    }
    int count = 0;
    for (ps_nbest_t* nbest = ps_nbest(m_decoder); nbest; nbest = ps_nbest_next(nbest)) {
        // An iteration left before its end is freed.
        if (++count > kMaxHypotheses || candidates.size() >= kMaxResults) {
            ps_nbest_free(nbest);
            break;
        }
        int32 score = 0;
        if (!ps_nbest_hyp(nbest, &score)) continue;
        std::vector<std::string> tokens;
        for (ps_seg_t* seg = ps_nbest_seg(nbest); seg; seg = ps_seg_next(seg)) tokens.push_back(ps_seg_word(seg));
        propose(tokens);
    }
    (void)ps_set_search(m_decoder, kVocabularySearch);
    const cmn_t* live = ps_get_feat(m_decoder)->cmn_struct;
    m_kindMean[m_fillBand].assign(live->cmn_mean, live->cmn_mean + live->veclen);
    // Each candidate aligned on the whole utterance, normalised by its own
    // cepstral mean (the searches keep the live mean they carry from one
    // utterance to the next). PocketSphinx scores each frame against the
    // frame's best senone, so the path's score per frame of the words is the
    // goodness of pronunciation against a free loop of the model's sounds:
    // near 0 for the expected text said as expected, far below for anything
    // else, such as a word that is not among the answers. The search's choice
    // first, then the checks that may reject it, then its alternatives: each
    // decode follows the same ones for the same utterance.
    std::vector<AsrResult> results;
    if (candidates.empty()) return results;
    const std::optional<std::pair<double, double>> first = Align(candidates[0].second);
    // No alignment of the search's choice at all: it cannot be scored on the
    // scale of the others (the search's own score is relative to the best
    // senone it kept active, far above), so nothing is taken.
    if (!first) return results;
    const double chosen = first->first / first->second;
    // The cloud's words, none of the answers, and the free loop of the
    // model's phones, as they fit what was heard: per frame of the choice's
    // words, above it.
    const auto cloudAbove = [&]() -> std::optional<double> {
        if (m_cloudRule.empty()) return std::nullopt;
        const std::optional<std::pair<double, double>> cloud = Align(m_cloudRule);
        if (!cloud || cloud->second <= 0) return std::nullopt;
        return cloud->first / cloud->second - chosen;
    };
    const auto loopAbove = [&]() -> std::optional<double> {
        const std::optional<double> loop = PhoneLoopAcoustic();
        if (!loop) return std::nullopt;
        return (*loop - first->first) / first->second;
    };
    // Nothing expected was said: the search's choice is too far from what was heard.
    if (chosen < m_model->rejectBelow) return results;
    // A choice that fits this well is taken as it is; below, words of the
    // cloud that fit what was heard clearly better reject it, and so does the
    // free phone loop when it fits far better: its sounds are not the choice's.
    bool doubtful = false;
    if (chosen < m_model->checkBelow) {
        if (const auto cloud = cloudAbove(); cloud && *cloud > m_model->cloudMargin) return results;
        const bool sentence = candidates[0].second.find(' ') != std::string::npos;
        const double phoneMargin = sentence ? m_model->sentencePhoneMargin : m_model->phoneMargin;
        if (const auto loop = loopAbove(); loop) {
            if (*loop > phoneMargin) return results;
            // A word the loop still fits clearly better stands, doubted.
            doubtful = !sentence && *loop > m_model->phoneDoubt;
        }
    }
    std::vector<std::optional<double>> perFrame{chosen};
    double rival = -HUGE_VAL;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const std::optional<std::pair<double, double>> aligned = Align(candidates[i].second);
        perFrame.push_back(aligned ? std::optional<double>(aligned->first / aligned->second) : std::nullopt);
        if (perFrame.back()) rival = std::max(rival, *perFrame.back());
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        WORD score = perFrame[i] ? MapScore(*perFrame[i], m_model->scoreFloor, m_model->scoreCeiling) : WORD(1);
        // Another answer fits what was heard better than the choice (or
        // within answerMargin of it), or the loop left a word in doubt: the
        // alignment doubts the search.
        if (i == 0 && (doubtful || chosen - rival < m_model->answerMargin))
            score = std::min(score, m_model->ambiguousScore);
        AsrResult result{candidates[i].first, score};
        // An alternative lost the search: it never outscores the result.
        if (i > 0 && result.score >= results[0].score) result.score = WORD(std::max(1, results[0].score - 1));
        results.push_back(result);
    }
    return results;
}

std::optional<std::pair<double, double>> CAsrRecogniser::PathAcoustic(ps_decoder_s* decoder)
{
    long long acoustic = 0;
    long long frames = 0;
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        (void)ps_seg_prob(seg, &ascr, &lscr, &lback);
        acoustic += ascr;
        const std::string word = ps_seg_word(seg);
        if (!m_tokenWords.count(word) && word.rfind(kCloudPrefix, 0) != 0) continue;  // silences and fillers
        int start = 0, end = 0;
        ps_seg_frames(seg, &start, &end);
        frames += end >= start ? end - start + 1 : 0;
    }
    if (frames == 0) return std::nullopt;
    return std::make_pair(static_cast<double>(acoustic), static_cast<double>(frames));
}

std::string CAsrRecogniser::WordsOf(const std::vector<std::string>& tokens, std::string* said)
{
    std::string text;
    std::string entries;
    size_t last = SIZE_MAX;
    for (const std::string& token : tokens) {
        const auto found = m_tokenWords.find(token);
        if (found == m_tokenWords.end()) continue;  // silences and fillers
        entries += (entries.empty() ? "" : " ") + BaseName(token.c_str());
        if (found->second.first == last) continue;
        last = found->second.first;
        text += (text.empty() ? "" : " ") + m_words[last].name;
    }
    if (said) *said = entries;
    return text;
}

std::optional<std::pair<double, double>> CAsrRecogniser::Align(const std::string& said)
{
    // The dictionary words themselves, so that each phone is scored with the
    // same context-dependent models as in the search.
    if (said.empty() || m_utterance.empty()) return std::nullopt;
    const std::string grammar = "#JSGF V1.0;\ngrammar alignment;\npublic <said> = " + said + " ;\n";
    if (!SetGrammar(m_aligner, kAlignmentSearch, grammar)) return std::nullopt;
    // The cepstral mean of this utterance alone: the live mean, which the
    // searches carry from one utterance to the next, would make the same
    // recording score differently on each run. In pieces as the search takes
    // it (given whole at once, the library's batch decode finds no path for
    // about one utterance in ten, and leaves its buffers sized for that
    // utterance, which changes how the next ones score); else with the
    // search's own mean, with which it found the words.
    if (ps_set_search(m_aligner, kAlignmentSearch) < 0) return std::nullopt;
    if (!m_alignerSettled) Settle(m_aligner);
    m_alignerSettled = true;
    int32 score = 0;
    if (!UtteranceMean() || !DecodeWhole(m_aligner, m_utteranceMean) || !ps_get_hyp(m_aligner, &score)) {
        if (!DecodeWhole(m_aligner, m_kindMean[m_fillBand]) || !ps_get_hyp(m_aligner, &score)) return std::nullopt;
    }
    // The whole path's acoustic score (its frames each scored against the
    // frame's best senone) over the frames of the words: speech that the
    // words leave to silences and fillers counts against them, so a word
    // squeezed onto part of another word's speech scores low.
    return PathAcoustic(m_aligner);
}

bool CAsrRecogniser::UtteranceMean()
{
    if (!m_utteranceMean.empty()) return true;
    fe_t* fe = ps_get_fe(m_aligner);
    if (!fe || m_utterance.empty()) return false;
    // The mean of the frames with energy, as the library's own per-utterance
    // mean takes them, over every stretch of speech the voice detection keeps.
    const int size = fe_get_output_size(fe);
    std::vector<double> sum(size, 0.0);
    long counted = 0;
    std::vector<mfcc_t> cep(size_t(size) * 64);
    std::vector<mfcc_t*> rows(64);
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = cep.data() + r * size;
    const auto add = [&](int32 frames) {
        for (int32 i = 0; i < frames; ++i) {
            if (rows[i][0] < 0) continue;
            for (int j = 0; j < size; ++j) sum[j] += rows[i][j];
            ++counted;
        }
    };
    genrand_seed(kDitherSeed);
    fe_start_stream(fe);
    if (fe_start_utt(fe) < 0) return false;
    for (size_t at = 0; at < m_utterance.size(); at += kPiece) {
        const int16* piece = m_utterance.data() + at;
        size_t left = std::min(kPiece, m_utterance.size() - at);
        while (left > 0) {
            int32 frames = int32(rows.size());
            if (fe_process_frames(fe, &piece, &left, rows.data(), &frames, nullptr) < 0) return false;
            add(frames);
            if (frames == 0 && left > 0) return false;
        }
    }
    int32 tail = 0;
    (void)fe_end_utt(fe, rows[0], &tail);
    add(tail);
    if (counted == 0) return false;
    m_utteranceMean.resize(size);
    for (int j = 0; j < size; ++j) m_utteranceMean[j] = mfcc_t(sum[j] / counted);
    return true;
}

void CAsrRecogniser::Settle(ps_decoder_s* decoder)
{
    // A sound of its own, made once: silence, a tone, silence.
    static const std::vector<int16_t> sound = [] {
        std::vector<int16_t> samples(5600, 0);
        for (size_t k = 2400; k < 4800; ++k)
            samples[k] = int16_t(8000 * std::sin(double(k) * 0.12) + 3000 * std::sin(double(k) * 0.71));
        return samples;
    }();
    feat_t* feat = ps_get_feat(decoder);
    if (!feat || !feat->cmn_struct) return;
    const std::vector<mfcc_t> none(size_t(feat->cmn_struct->veclen), mfcc_t(0));
    feat->cmn = CMN_LIVE;
    cmn_live_set(feat->cmn_struct, none.data());
    if (ps_start_stream(decoder) < 0 || !StartUtterance(decoder)) return;
    for (size_t at = 0; at < sound.size(); at += kPiece)
        if (ps_process_raw(decoder, sound.data() + at, std::min(kPiece, sound.size() - at), FALSE, FALSE) < 0) break;
    (void)ps_end_utt(decoder);
}

bool CAsrRecogniser::DecodeWhole(ps_decoder_s* decoder, const std::vector<float>& mean)
{
    feat_t* feat = ps_get_feat(decoder);
    if (!feat || !feat->cmn_struct || int(mean.size()) != feat->cmn_struct->veclen || m_utterance.empty()) return false;
    feat->cmn = CMN_LIVE;
    cmn_live_set(feat->cmn_struct, mean.data());
    // A stream of its own: the voice detection's noise level starts over too.
    if (ps_start_stream(decoder) < 0 || !StartUtterance(decoder)) return false;
    bool processed = true;
    for (size_t at = 0; at < m_utterance.size() && processed; at += kPiece)
        processed = ps_process_raw(decoder, m_utterance.data() + at, std::min(kPiece, m_utterance.size() - at), FALSE,
                                   FALSE) >= 0;
    (void)ps_end_utt(decoder);
    return processed;
}

std::optional<double> CAsrRecogniser::PhoneLoopAcoustic()
{
    if (!m_phoneLoop || m_utterance.empty()) return std::nullopt;
    if (!m_loopSettled) Settle(m_phoneLoop);
    m_loopSettled = true;
    // The cepstral mean of this utterance alone, as in Align.
    int32 score = 0;
    if (!UtteranceMean() || !DecodeWhole(m_phoneLoop, m_utteranceMean) || !ps_get_hyp(m_phoneLoop, &score))
        return std::nullopt;
    long long acoustic = 0;
    for (ps_seg_t* seg = ps_seg_iter(m_phoneLoop); seg; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        (void)ps_seg_prob(seg, &ascr, &lscr, &lback);
        acoustic += ascr;
    }
    return static_cast<double>(acoustic);
}

WORD CAsrRecogniser::MapScore(double perFrame, double floor, double ceiling)
{
    if (!(ceiling > floor) || std::isnan(perFrame)) return 1;
    const double scaled = 10000.0 * (perFrame - floor) / (ceiling - floor);
    return static_cast<WORD>(std::clamp(std::lround(scaled), 1L, 10000L));
}

std::string CAsrRecogniser::TokenName(const AsrGrammarWord& word, size_t token)
{
    return word.key + "t" + std::to_string(token);
}

std::string CAsrRecogniser::GrammarText(const std::vector<AsrGrammarWord>& words)
{
    std::string alternatives;
    for (const AsrGrammarWord& word : words) {
        std::string sequence;
        for (size_t t = 0; t < word.tokens.size(); ++t) sequence += (sequence.empty() ? "" : " ") + TokenName(word, t);
        if (sequence.empty()) continue;
        alternatives += (alternatives.empty() ? "" : " | ") + sequence;
    }
    return "#JSGF V1.0;\ngrammar vocabulary;\npublic <item> = " + alternatives + " ;\n";
}

DWORD CAsrRecogniser::Prepare(const std::shared_ptr<const AsrModelInfo>& model, const std::vector<AsrGrammarWord>& words,
                              const std::string& sentences)
{
    if (!model || !model->lexicon) return kAsrModelFailed;
    if (m_utteranceOpen) {
        (void)ps_end_utt(m_decoder);
        m_utteranceOpen = false;
    }
    if (m_model != model) {
        FreeDecoder();
        MutexLock init(g_decoderInit);
        // Every word comes from our own lexicon: the decoder's dictionary starts empty.
        // Wide beams: the vocabularies are small, and the input holds nothing
        // above 5.5 kHz, which the model was trained with. No spectral noise
        // subtraction: its noise estimate runs on from one utterance to the
        // next, so the same recording would score differently on a rerun.
        // Dither: stretches of exact zeros, as files and some sound cards
        // give for silence, would otherwise upset the voice detection and
        // the cepstral mean as no microphone's quiet does.
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model->acousticModel.c_str(), "-dict", "/dev/null",
                               "-beam", "1e-80", "-pbeam", "1e-80", "-wbeam", "1e-60", "-cmn", "batch", "-remove_noise",
                               "no", "-dither", "yes", "-seed", "1602", "-logfn", "/dev/null", nullptr);
        // The aligner that scores a result scores every senone in every
        // frame: a frame's scores are relative to its best senone, which must
        // be the model's best, not the best of the few that one answer keeps
        // active, or anything said fits the answer about as well as the
        // answer itself.
        m_alignerConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model->acousticModel.c_str(), "-dict",
                                      "/dev/null", "-beam", "1e-80", "-pbeam", "1e-80", "-wbeam", "1e-60", "-cmn", "batch",
                                      "-remove_noise", "no", "-dither", "yes", "-seed", "1602", "-compallsen", "yes",
                                      "-logfn", "/dev/null", nullptr);
        m_aligner = m_alignerConfig ? ps_init(m_alignerConfig) : nullptr;
        m_decoder = m_config ? ps_init(m_config) : nullptr;
        // The free phone loop: context-independent phones (fast), the phone
        // language model weighed lightly, so that the acoustics choose.
        if (!model->phoneModel.empty()) {
            m_phoneConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model->acousticModel.c_str(), "-dict",
                                        "/dev/null", "-allphone", model->phoneModel.c_str(), "-allphone_ci", "yes", "-lw",
                                        "4.0", "-cmn", "batch", "-remove_noise", "no", "-dither", "yes", "-seed", "1602",
                                        "-compallsen", "yes", "-logfn", "/dev/null", nullptr);
            m_phoneLoop = m_phoneConfig ? ps_init(m_phoneConfig) : nullptr;
        }
        if (!m_decoder || !m_aligner || (!model->phoneModel.empty() && !m_phoneLoop)) {
            FreeDecoder();
            return kAsrModelFailed;
        }
        m_model = model;
        // The cloud: everyday words that compete with the answers for what
        // was heard, in the aligner's dictionary only.
        m_cloudRule.clear();
        for (const char* word : kCloudWords) {
            const std::vector<std::string> phones = model->lexicon->Lookup(word);
            if (phones.empty()) continue;
            const std::string entry = std::string(kCloudPrefix) + word;
            if (ps_add_word(m_aligner, entry.c_str(), phones[0].c_str(), FALSE) < 0) continue;
            m_cloudRule += (m_cloudRule.empty() ? "" : " | ") + entry;
        }
        if (!m_cloudRule.empty()) m_cloudRule = "( " + m_cloudRule + " )+";
    }
    m_tokenWords.clear();
    for (size_t w = 0; w < words.size(); ++w) {
        for (size_t t = 0; t < words[w].tokens.size(); ++t) {
            const std::string name = TokenName(words[w], t);
            const std::vector<std::string>& variants = words[w].tokens[t];
            for (size_t v = 0; v < variants.size(); ++v) {
                const std::string entry = v == 0 ? name : name + "(" + std::to_string(v + 1) + ")";
                m_tokenWords[entry] = {w, variants[v]};
                if (m_dictionaryWords.count(entry)) continue;
                if (ps_add_word(m_decoder, entry.c_str(), variants[v].c_str(), FALSE) < 0 ||
                    ps_add_word(m_aligner, entry.c_str(), variants[v].c_str(), FALSE) < 0)
                    return kAsrGrammarFailed;
                m_dictionaryWords.insert(entry);
            }
        }
    }
    m_words = words;
    m_fillBand = !sentences.empty() ||
                 std::any_of(words.begin(), words.end(), [](const AsrGrammarWord& w) { return w.tokens.size() > 1; });
    const std::string grammar = sentences.empty() ? GrammarText(words) : sentences;
    if (grammar != m_grammar) {
        m_grammar.clear();
        if (!SetGrammar(m_decoder, kVocabularySearch, grammar)) return kAsrGrammarFailed;
        m_grammar = grammar;
    }
    if (ps_set_search(m_decoder, kVocabularySearch) < 0) return kAsrGrammarFailed;
    return 0;
}

void CAsrRecogniser::FreeDecoder()
{
    if (m_decoder) {
        if (m_utteranceOpen) (void)ps_end_utt(m_decoder);
        (void)ps_free(m_decoder);
    }
    if (m_config) (void)cmd_ln_free_r(m_config);
    if (m_aligner) (void)ps_free(m_aligner);
    if (m_alignerConfig) (void)cmd_ln_free_r(m_alignerConfig);
    if (m_phoneLoop) {
        // The phone search keeps its last utterance's phones until the next
        // utterance, and its free leaves them: an empty one lets them go.
        if (StartUtterance(m_phoneLoop)) (void)ps_end_utt(m_phoneLoop);
        (void)ps_free(m_phoneLoop);
    }
    if (m_phoneConfig) (void)cmd_ln_free_r(m_phoneConfig);
    m_phoneLoop = nullptr;
    m_phoneConfig = nullptr;
    m_decoder = nullptr;
    m_config = nullptr;
    m_aligner = nullptr;
    m_alignerConfig = nullptr;
    m_model.reset();
    m_dictionaryWords.clear();
    m_grammar.clear();
    m_tokenWords.clear();
    m_utteranceOpen = false;
    m_utterancesHeard[0] = m_utterancesHeard[1] = 0;
    m_kindMean[0].clear();
    m_kindMean[1].clear();
}
