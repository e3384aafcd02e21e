// The recognition run: start and stop of the engine, the results and the
// signal reports it notifies, the time-out, and the result getters.
#include <algorithm>
#include <cstring>
#include <string>

#include "AsrBinding.h"
#include "BstrText.h"
#include "CReco.h"
#include "CWaveFile.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "LanguageTable.h"
#include "RecoTrace.h"

namespace {

// Name used to tag the error traces written in this file.
const char kTraceUnit[] = "Duze1602.cpp";

// The largest result record taken from the engine.
constexpr DWORD kMaxResultRecord = 65536;
// A result record: its score at 18, its text from 20.
constexpr DWORD kResultScoreAt = 18, kResultTextAt = 20;

// The result text shown when nothing in the vocabulary was recognised. It is also compared against
// in QueryResult.
const char kUnrecognized[] = "Unrecognized";

// The vocabulary position a transcription result names: the decimal number
// its text starts with; -1 without digits or past count.
LONG TranscriptionIndex(const CString& text, int count)
{
    const std::string& s = text.str();
    size_t at = 0;
    long long value = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && value <= count) value = value * 10 + (s[at++] - '0');
    if (at == 0 || value >= count) return -1;
    return static_cast<LONG>(value);
}

}  // namespace

void CReco::StartEngine()
{
    RECO_TRACE('M', "---> Start du moteur");
    // In buffer mode the recording is started here, and the engine is fed elsewhere.
    if (m_RecoDepuisBuffer) {
        // The recorder is stopped: its filter history starts from silence.
        std::fill(std::begin(m_FeedHistory), std::end(m_FeedHistory), short(0));
        CString file;
        std::string reason;
        // A failure left over from an earlier recording is discarded, so only this start's failure
        // is seen below.
        static_cast<void>(TakeRecordingFailure(file, reason));  // of an earlier recording, told then
        StartRecording();
        // No file to record in: nothing is recognised; the caller tells why.
        TellRecordingFailure();
        // An early return leaves m_Erreur as the caller set it.
        if (!GetFailureCause().IsEmpty()) return;
    } else {
        m_WavFileName.Empty();
    }
    if (m_TimeOut > 0) ArmTimeOutTimer();
    if (m_hAsr == 0) {
        m_Erreur = "Engine Unavailable";
        RECO_TRACE('W', m_Erreur);
        return;
    }
    DWORD state = 0;
    if (!FormatAsrError("asrRecGetState", AsrCall(&AsrApi::asrRecGetState, m_hAsr, &state))) {
        RECO_TRACE('W', m_Erreur);
        return;
    }
    // The engine is started only from state 4 or state 1. Any other state is taken to mean it is
    // already running.
    if (state != 4 && state != 1) {
        RECO_TRACE('W', "Engine already running");
        return;
    }
    if (!FormatAsrError("asrRecStart", AsrCall(&AsrApi::asrRecStart, m_hAsr, DWORD(0), DWORD(0)))) {
        RECO_TRACE('W', m_Erreur);
        return;
    }
    // Reconnaissance reads this "OK" as its success flag.
    m_Erreur = "OK";
    RECO_TRACE('M', "<--- Start moteur OK");
}

// Starts a live recognition. Success only means the engine started; the result arrives later
// through QueryResult. *pRes is 1 on a good start and 0 otherwise.
HRESULT CReco::Reconnaissance(LONG* pRes)
{
    return Guarded("Reconnaissance", [&]() -> HRESULT {
        RECO_TRACE('M', "---> Reconnaissance");
        // Returns S_OK without touching *pRes.
        if (!m_bSoundCardOk) {
            RECO_TRACE('W', "<--- Reconnaissance : SoundCard not ready");
            return S_OK;
        }
        if (m_hAsr == 0) return S_FALSE;
        // The previous run is stopped, and the result fields reset. "###" means that no result has
        // arrived yet.
        StopEngine();
        m_bSendEventRE = TRUE;
        m_ScoreLH = 0;
        m_Chaine = "###";
        m_Index = 0;
        m_Erreur = "OK";
        m_WavFileName.Empty();
        if (pRes) *pRes = 0;
        StartEngine();
        if (m_Erreur == "OK") {
            if (pRes) *pRes = 1;
            RECO_TRACE('M', "<--- Reconnaissance OK");
            return S_OK;
        }
        TraceErrorWithDump(kTraceUnit, __LINE__, "<--- Reconnaissance Error : " + m_Erreur);
        // Both outcomes return S_OK; the failure shows only in *pRes and m_Erreur.
        return S_OK;
    });
}

// Recognises a wave file instead of the microphone, synchronously: it feeds the whole file, waits
// for the engine, and leaves the result set when it returns.
HRESULT CReco::ReconnaissanceFrom(const std::u16string& file, LONG* pRes)
{
    LONG local = 0;
    LONG& res = pRes ? *pRes : local;
    return Guarded("ReconnaissanceFrom", [&]() -> HRESULT {
        const CString path = FromBstr(file);
        RECO_TRACE('M', "---> ReconnaissanceFrom(" + path + ")");
        res = 0;
        // Only allowed in buffer mode, with the engine open.
        if (m_hAsr == 0 || m_RecoDepuisBuffer == 0) return S_FALSE;
        // The file is read first: one the engine cannot take changes nothing.
        CWaveFile wave;
        std::unique_ptr<BYTE[]> samples;
        DWORD bytes = 0;
        WAVEFORMATEX format{};
        const bool read = wave.OpenRead(path) && ((format = wave.ReadFormat()), wave.ReadData(samples, bytes) != FALSE);
        wave.Close();
        if (!read) {
            m_Erreur = "Impossible de lire le fichier " + path;
            RECO_TRACE('W', "<--- ReconnaissanceFrom : " + m_Erreur);
            return S_FALSE;
        }
        const DWORD rate = format.nSamplesPerSec;
        // Only 16-bit mono PCM at one of the three listed rates is accepted.
        if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels != 1 || format.wBitsPerSample != 16 ||
            (rate != 11025 && rate != 22050 && rate != 44100)) {
            m_Erreur.Format("%s: %u Hz, %u channel(s), %u bits; 16-bit mono PCM at 11025, 22050 or 44100 Hz expected",
                            path.c_str(), unsigned(rate), unsigned(format.nChannels), unsigned(format.wBitsPerSample));
            RECO_TRACE('W', "<--- ReconnaissanceFrom : " + m_Erreur);
            return S_FALSE;
        }
        StopEngine();
        m_bSendEventRE = TRUE;
        m_ScoreLH = 0;
        m_Chaine = "###";
        m_Index = 0;
        m_Erreur = "OK";
        m_WavFileName = path;
        if (m_TimeOut > 0) ArmTimeOutTimer();
        DWORD state = 0;
        if (!FormatAsrError("asrRecGetState", AsrCall(&AsrApi::asrRecGetState, m_hAsr, &state))) {
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        if (state != 4 && state != 1) {
            RECO_TRACE('W', "Engine already running...");
            return S_FALSE;
        }
        if (!FormatAsrError("asrRecStart", AsrCall(&AsrApi::asrRecStart, m_hAsr, DWORD(0), DWORD(0)))) {
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        // The file starts from silence, not from the history of an earlier recording.
        std::fill(std::begin(m_FeedHistory), std::end(m_FeedHistory), short(0));
        FeedEngine(samples.get(), bytes, 0, rate);
        samples.reset();
        // The engine takes the whole recording before it answers: the wait
        // grows with it (the state wait for each second begun), and a run
        // whose wait ran out with no answer is no result (not the first item
        // with the lowest score).
        const DWORD seconds = std::max<DWORD>(1, DWORD((ULONGLONG(bytes) / 2 + rate - 1) / rate));
        const DWORD wait = DWORD(std::min<ULONGLONG>(ULONGLONG(m_StateWaitMs) * seconds, 0x7FFFFFFF));
        const bool ran = WaitForState(6, wait) != FALSE;
        if (!FormatAsrError("asrRecStop", AsrCall(&AsrApi::asrRecStop, m_hAsr))) RECO_TRACE('W', m_Erreur);
        // The wait for state 4 runs even when the wait for state 6 timed out. Both outcomes feed
        // the decision below.
        const bool idle = WaitForState(4, wait) != FALSE;
        if (m_Chaine == "###" && m_Erreur == "OK") {
            // No results came: a run that ended without them (no speech
            // heard) recognised nothing; one that did not end is an error.
            m_Index = -1;
            if (ran && idle) m_Chaine = kUnrecognized;
            else m_Erreur.Format("the engine gave no result in %lu ms", static_cast<unsigned long>(wait));
        }
        if (_ErrLocAsr != 0) (void)AsrCall(&AsrApi::asrRecAcqClose, _ErrLocAsr);
        // Both outcomes return S_OK. Failure is reported through res and m_Erreur.
        if (m_Erreur == "OK") {
            res = 1;
            RECO_TRACE('M', "<--- ReconnaissanceFrom OK");
            return S_OK;
        }
        TraceErrorWithDump(kTraceUnit, __LINE__, "<--- ReconnaissanceFrom" + m_Erreur);
        return S_OK;
    });
}

// Handles a result notification. It picks one result text and maps it to a vocabulary index. It
// then stops the time-out and recording, adds a history entry when something was recognised, and
// fires ResultatExiste unless m_bSendEventRE is false.
void CReco::QueryResult(DWORD notification)
{
    BYTE info[6] = {};
    DWORD size = sizeof info;
    if (!FormatAsrError("asrNotifyQuery : ", AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(3),
                                                  static_cast<const void*>(nullptr), DWORD(0), static_cast<void*>(info), &size))) {
        RECO_TRACE('W', m_Erreur);
        return;
    }
    // The result count is little-endian in bytes 4 and 5, as in the localisation handler.
    const unsigned count = info[4] | (info[5] << 8);
    CString text;
    text.Format("Nb results : %d", static_cast<int>(count));
    RECO_TRACE('M', text);
    m_ScoreLH = 0;
    for (unsigned i = 0; i < count; ++i) {
        const WORD request[3] = {static_cast<WORD>(i), 0, 0};
        DWORD needed = 0;
        // A record must be longer than its 20-byte header and no larger than the cap. Otherwise
        // the remaining results are skipped, not only this one.
        if (AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request), DWORD(sizeof request),
                    static_cast<void*>(nullptr), &needed) != 0 ||
            needed <= kResultTextAt || needed > kMaxResultRecord)
            break;
        std::string record(needed, '\0');
        DWORD got = needed;
        if (AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(4), static_cast<const void*>(request), DWORD(sizeof request),
                    static_cast<void*>(record.data()), &got) != 0)
            break;
        // Trimmed to the bytes actually returned; a short reply is refused by the check that
        // follows.
        record.resize(std::min(got, needed));
        if (record.size() <= kResultTextAt) break;
        const auto byte = [&record](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(record[at])); };
        // The score is the unsigned 16-bit little-endian value in bytes 18 and 19: bytes 0x10 and
        // 0x27 give 10000.
        const LONG score = static_cast<LONG>(byte(kResultScoreAt) | (byte(kResultScoreAt + 1) << 8));
        const size_t end = record.find('\0', kResultTextAt);
        const CString resultText(record.substr(kResultTextAt, end == std::string::npos ? std::string::npos : end - kResultTextAt).c_str());
        text.Format("Result %u : %s (%ld)", i, resultText.c_str(), score);
        RECO_TRACE('M', text);
        if (resultText == "###" || resultText == "---") continue;
        // In n-best mode only a RecoText::SingleWord result is taken, and the last one wins.
        // Otherwise the strictly highest score wins, and on a tie the earlier result stays.
        if (m_bUseNBest) {
            if (resultText != RecoText::SingleWord) continue;
        } else if (score <= m_ScoreLH) {
            continue;
        }
        m_ScoreLH = score;
        m_Chaine = resultText;
    }
    // The recognition ends with its result: no time-out can follow it (nor
    // delete its recording), and the file is whole before it is read.
    KillTimeOutTimer();
    if (m_RecoDepuisBuffer) StopRecording();
    // Zero means no result was accepted, or the accepted one scored 0.
    if (m_ScoreLH == 0) {
        m_Index = -1;
        m_Chaine = kUnrecognized;
        // No entry: the score and curves asked next are not a previous entry's.
        m_CurHistoryPos = -1;
        if (m_bSendEventRE) {
            if (IsOwnRecording(m_WavFileName)) RemovePrePostVoice(m_WavFileName);
            TellRecordingFailure();
            FireResultatExiste(m_WavFileName);
        } else {
            RECO_TRACE('M', "ScoreLH == 0 => ResultatExiste not sent...");
            if (IsOwnRecording(m_WavFileName)) (void)DeleteFile(m_WavFileName);
            m_WavFileName.Empty();
        }
        return;
    }
    const int items = m_Vocabulaire.GetSize();
    if (m_bUseNBest) {
        // In n-best mode the single-word result stands for the first vocabulary item. An empty
        // vocabulary gives an empty string with index 0.
        if (m_Chaine == RecoText::SingleWord) {
            m_Chaine = items > 0 ? m_Vocabulaire[0] : CString();
            m_Index = 0;
        } else {
            m_Index = -1;
        }
    } else if (m_VocaAvecTranscriptions) {
        // With transcriptions, the result text starts with the item's number and is replaced by
        // the item itself.
        m_Index = TranscriptionIndex(m_Chaine, items);
        if (m_Index >= 0) m_Chaine = m_Vocabulaire[m_Index];
    } else {
        m_Index = -1;
        // Otherwise the index is that of the first item equal to the text.
        for (int i = 0; i < items && m_Index < 0; ++i)
            if (m_Vocabulaire[i] == m_Chaine) m_Index = i;
    }
    if (m_Index < 0) {
        // A result that names no item of the vocabulary.
        m_ScoreLH = 0;
        m_Chaine = kUnrecognized;
    }
    // With events off, the recording this object made is deleted and no history entry is added.
    if (!m_bSendEventRE) {
        RECO_TRACE('M', " ResultatExiste not sent... (SendEventRE false)");
        if (IsOwnRecording(m_WavFileName)) (void)DeleteFile(m_WavFileName);
        m_WavFileName.Empty();
        return;
    }
    // Only a recognised result gets a history entry. GetScoreResultat and localisation then work
    // on that entry.
    if (m_ScoreLH != 0 && m_Chaine != kUnrecognized) AddHistoryEntry(m_WavFileName);
    else m_CurHistoryPos = -1;
    if (IsOwnRecording(m_WavFileName)) RemovePrePostVoice(m_WavFileName);
    TellRecordingFailure();
    FireResultatExiste(m_WavFileName);
}

LONG CReco::ReportSignalQuality(DWORD notification)
{
    DWORD size = 0;
    if (!FormatAsrError("asrNotifyQuery : ", AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(3),
                                                  static_cast<const void*>(nullptr), DWORD(0), static_cast<void*>(nullptr), &size))) {
        RECO_TRACE('W', m_Erreur);
        return 0;
    }
    // The reply must hold at least the 2-byte code, and no more than the cap.
    if (size < 2 || size > kMaxResultRecord) return 0;
    std::string data(size, '\0');
    if (!FormatAsrError("asrNotifyQuery : ", AsrCall(&AsrApi::asrNotifyQuery, notification, DWORD(3),
                                                  static_cast<const void*>(nullptr), DWORD(0), static_cast<void*>(data.data()), &size))) {
        RECO_TRACE('W', m_Erreur);
        return 0;
    }
    // The code is little-endian 16-bit. Codes 0 to 5 select a message, any other code the generic
    // one, and the raw code is returned either way.
    const LONG code = static_cast<LONG>(static_cast<unsigned char>(data[0]) | (static_cast<unsigned char>(data[1]) << 8));
    static const char* const kTexts[] = {"Mauvais rapport Signal/Bruit", "Trop fort", "Trop faible", "Pas de signal",
                                         "Bruits parasites", "Micro de mauvaise qualit\xE9"};
    const char* text = code >= 0 && code < 6 ? kTexts[code] : "Autre difficult\xE9";
    RECO_TRACE('W', CString("Attention : ") + text);
    return code;
}

HRESULT CReco::GetIndexResultat(LONG* index)
{
    return Guarded("GetIndexResultat", [&]() -> HRESULT {
        RECO_TRACE('M', "---> GetIndexResultat()");
        if (index) *index = m_Index;
        CString text;
        text.Format("<--- GetIndexResultat : %ld", m_Index);
        RECO_TRACE('M', text);
        return S_OK;
    });
}

HRESULT CReco::GetChaineResultat(std::u16string* chaine)
{
    return Guarded("GetChaineResultat", [&]() -> HRESULT {
        RECO_TRACE('M', "---> GetChaineResultat");
        if (chaine) *chaine = ToBstr(m_Chaine);
        RECO_TRACE('M', "---> GetChaineResultat : " + m_Chaine);
        return S_OK;
    });
}

HRESULT CReco::get_TimeOut(LONG* value)
{
    // Reads the field directly, with no trace and no engine check.
    if (value) *value = m_TimeOut;
    return S_OK;
}

HRESULT CReco::put_TimeOut(LONG value)
{
    return Guarded("put_TimeOut", [&]() -> HRESULT {
        CString text;
        text.Format("---> put_TimeOut(%ld)", value);
        RECO_TRACE('M', text);
        // An engine not yet open is initialised first. If that fails, the time-out is left
        // unchanged.
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- put_TimeOut ERROR");
                return S_FALSE;
            }
        }
        m_TimeOut = value;
        m_Erreur = "OK";
        RECO_TRACE('M', "<--- put_TimeOut OK");
        return S_OK;
    });
}

// --- Score -----------------------------------------------------------------------------

namespace {

// One language's score thresholds. The row with a null code must be last, because the search stops
// at the first match.
struct ScoreRow {
    const char* code;  // null: any other language
    DWORD thresholds[6];
};
// Used when m_bUseNBest is set; kPlainRows below otherwise.
const ScoreRow kCloudRows[] = {
    {"ESP", {2200, 5800, 6800, 7500, 8400, 9400}},
    {"ITA", {2200, 5900, 6800, 7500, 8400, 9400}},
    {"PIN", {2200, 4500, 5000, 5500, 6000, 7200}},
    {nullptr, {2200, 5800, 6800, 7500, 8100, 9500}},
};
const ScoreRow kPlainRows[] = {
    {"ESP", {4500, 5400, 6300, 7000, 7500, 8500}},
    {"ITA", {4700, 5800, 6700, 7500, 8200, 8900}},
    {"ANG", {5000, 6000, 7000, 7700, 8700, 9400}},
    {"PIN", {3500, 4500, 5200, 6200, 7200, 8400}},
    {nullptr, {4500, 5700, 6700, 7400, 8400, 9100}},
};

}  // namespace

HRESULT CReco::GetScoreResultat(LONG* score)
{
    return Guarded("GetScoreResultat", [&]() -> HRESULT {
        RECO_TRACE('M', "---> GetScoreResultat");
        // A current entry keeps its score, so later calls return it without working it out again.
        RecoHistoryEntry* entry = m_CurHistoryPos >= 0 && size_t(m_CurHistoryPos) < m_History.size()
                                      ? m_History[size_t(m_CurHistoryPos)].get()
                                      : nullptr;
        CString text;
        if (entry && entry->_Score >= 0) {
            if (score) *score = entry->_Score;
            m_Erreur = "Ok";
            text.Format("<--- GetScoreResultat : %ld", entry->_Score);
            RECO_TRACE('M', text);
            return S_OK;
        }
        const ScoreRow* row = nullptr;
        const ScoreRow* first = m_bUseNBest ? std::begin(kCloudRows) : std::begin(kPlainRows);
        const ScoreRow* last = m_bUseNBest ? std::end(kCloudRows) : std::end(kPlainRows);
        // The first row whose code maps to i_Langue is used. Otherwise the null-code default row
        // is used, and because each table ends with one, row is never null.
        for (const ScoreRow* r = first; r != last; ++r)
            if (!r->code || (i_Langue != 0 && GetLanguageFromCode(r->code) == i_Langue)) {
                row = r;
                break;
            }
        LONG result = 1;
        // The score is 1 plus the number of thresholds strictly below m_ScoreLH, so it ranges from
        // 1 to 7. With the plain default row, 7000 passes 4500, 5700 and 6700, giving 4, while
        // exactly 6700 gives 3.
        for (const DWORD threshold : row->thresholds)
            if (threshold < static_cast<DWORD>(m_ScoreLH)) ++result;
        // The result is stored on the entry, so the next call takes the cached path above.
        if (entry) entry->_Score = result;
        if (score) *score = result;
        text.Format("*Score = %d et Score L&H==%d", static_cast<int>(result), static_cast<int>(m_ScoreLH));
        RECO_TRACE('M', text);
        m_Erreur = "Ok";
        text.Format("<--- GetScoreResultat : %ld", result);
        RECO_TRACE('M', text);
        return S_OK;
    });
}
