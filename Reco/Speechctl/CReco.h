// The speech-recognition object Duze1602: one engine session, the vocabulary
// of the exercise, the recorder and player of the learner's voice and the
// history of recordings, reported to its clients as _IDuze1602Events.
// Every member returns S_OK when it ran to its end and S_FALSE on an error
// or an exception, which it traces.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CException.h"
#include "CRecoConnectionPoint.h"
#include "CString.h"
#include "CStringArray.h"
#include "IDuze1602.h"
#include "RecoHistoryEntry.h"
#include "RecoTrace.h"
#include "RecoWaveFormat.h"
#include "ThreadSafety.h"
#include "Types.h"
#include "WindowMessages.h"

class CRecorder;
class CPlayer;
class CWaveFile;
class CRecordSink;
class OutputStorage;
class CMixerSettings;
class CSignalAnalyser;

// An engine object: database, recogniser or context; 0 when none.
using ASRHANDLE = DWORD;

class CReco : public IDuze1602, public CRecoTraceSink {
public:
    CReco();
    ~CReco() override;
    CReco(const CReco&) = delete;
    CReco& operator=(const CReco&) = delete;

    // --- IDuze1602 ---
    HRESULT VersionMajor(std::u16string* major) override;
    HRESULT VersionMinor(std::u16string* minor) override;
    HRESULT IsLanguageOk(const std::u16string& lang, LONG* ok) override;
    HRESULT Initialisation(LONG* pRes) override;
    HRESULT InitialisationVocabulaire(const std::u16string& vocabulaire, LONG* pRes) override;
    HRESULT InitialisationVocaAvecNug(const std::u16string& transcription, const std::u16string& nug,
                                      LONG* pRes) override;
    HRESULT Reconnaissance(LONG* pRes) override;
    HRESULT ReconnaissanceFrom(const std::u16string& file, LONG* pRes) override;
    HRESULT GetIndexResultat(LONG* index) override;
    HRESULT GetScoreResultat(LONG* score) override;
    HRESULT GetChaineResultat(std::u16string* chaine) override;
    HRESULT LocalisationErreur(const std::u16string& key, const ScriptTextArray* mots, const ScriptTextArray* trous,
                               LONG* mot) override;
    HRESULT LocalisationErreurFrom(const std::u16string& fichier, const std::u16string& key,
                                   const ScriptTextArray* mots, const ScriptTextArray* trous, LONG* mot) override;
    HRESULT LocalisationErreurStrings(const std::u16string& key, const std::u16string& mots,
                                      const std::u16string& trous, LONG* mot) override;
    HRESULT GetTranscription(const std::u16string& mot, std::u16string* transcription) override;
    HRESULT DetruireVocabulaire() override;
    HRESULT FermerMoteur() override;
    HRESULT GetEngineState(LONG* state) override;
    HRESULT IsRecording(LONG* recording) override;
    HRESULT GetError(std::u16string* chaineErreur) override;
    HRESULT HistoryBack(LONG* pRes) override;
    HRESULT HistoryForward(LONG* pRes) override;
    HRESULT HistoryGoTo(int pos) override;
    HRESULT ReinitHistory() override;
    HRESULT GetWaveBuffer(LONG longueur, LONG hauteur, std::u16string* wave) override;
    HRESULT GetF0Buffer(LONG longueur, LONG hauteur, std::u16string* f0) override;
    HRESULT GetWaveBufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur,
                              std::u16string* wave) override;
    HRESULT GetF0BufferFrom(const std::u16string& filename, LONG longueur, LONG hauteur, std::u16string* f0) override;
    HRESULT GetSoundDuration(const std::u16string& waveFilename, int* r) override;
    HRESULT Play(const std::u16string& filename) override;
    HRESULT StopPlaying() override;
    HRESULT AttendrePlayerPret(LONG* ready) override;
    HRESULT Dump(std::u16string* r) override;
    HRESULT GetTempDirectory(std::u16string* dirname) override;
    HRESULT get_RecoDepuisBuffer(LONG* value) override;
    HRESULT put_RecoDepuisBuffer(LONG value) override;
    HRESULT get_CodeLangue(std::u16string* value) override;
    HRESULT put_CodeLangue(const std::u16string& value) override;
    HRESULT get_VocaAvecTranscriptions(LONG* value) override;
    HRESULT put_VocaAvecTranscriptions(LONG value) override;
    HRESULT get_TimeOut(LONG* value) override;
    HRESULT put_TimeOut(LONG value) override;
    HRESULT get_HistoryPos(LONG* value) override;
    HRESULT get_HistorySize(LONG* value) override;
    HRESULT SetTempDirectory(const std::u16string& newTempDir) override;
    HRESULT TestAndSetSampleRate(LONG sampleRate, LONG* r) override;
    HRESULT Advise(_IDuze1602Events* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    // --- Own operations ---
    // True for 0 and for a value above 200 (a handle).
    [[nodiscard]] virtual bool IsAsrSuccess(DWORD code);
    // After an engine call: TRUE on success; otherwise m_Erreur =
    // apiName + " : " + the engine's text of the error (or "Error Nb %d").
    [[nodiscard]] virtual BOOL FormatAsrError(const char* apiName, DWORD code);
    // Fills m_VersionMajor and m_VersionMinor from the product version.
    virtual void GetProductVersion();
    // Stops a running recognition: no more result events, the engine broken
    // off when it runs, then a wait until it is idle.
    void StopEngine();
    // Starts recognising: recording (from buffers), the time-out, the engine.
    void StartEngine();
    // Lets the thread's messages run until the engine reaches target (-1:
    // until it is idle, at once when it is in states 0 to 3), at most
    // m_StateWaitMs (or timeoutMs); FALSE (traced) when that time ran out.
    BOOL WaitForState(LONG target);
    BOOL WaitForState(LONG target, DWORD timeoutMs);
    // The time-out timer of this thread: killed (m_IdTimer 0), and armed for
    // m_TimeOut ms unless it is armed or m_TimeOut is 0 or less.
    void KillTimeOutTimer();
    void ArmTimeOutTimer();
    // The active vocabulary made of m_Vocabulaire (by spelling, or by
    // transcription when m_VocaAvecTranscriptions) and activated.
    virtual BOOL CreateVocabulary();
    // The transcription header of the course language + text + ")".
    virtual CString GetTranscriptionHeader(const CString& text);
    // The cloud texts of the course language's ".nug" file, each with its
    // header; FALSE when the file cannot be read or is cut short.
    BOOL ReadNug(CStringArray& texts);
    // The cloud context, made once per database and language.
    BOOL CreateNugVocabulary();
    // The texts of a ".nug" file's bytes: a 16-bit count, then that many
    // texts each after its length byte. FALSE when the bytes are cut short.
    static BOOL ParseNug(const std::string& bytes, CStringArray& texts);
    // Opens the recogniser (m_hAsr) on the database with the engine callbacks.
    BOOL InitEngine();
    // The database's users hold name.
    virtual BOOL UserExists(const CString& name);
    // Makes the engine user name for m_Langue unless it exists; the name, or
    // "" on failure.
    virtual CString CreateUser(const CString& name);
    // Error localisation: the grammar of key compiled into _ErrLocCtx
    // (kept for the same key), the second recogniser, and a run over the
    // samples (16-bit mono at rate) that sets _ErrLocMalPrononce.
    void CompileLocalisationGrammar(const CString& key, const CStringArray& mots, const CStringArray& trous);
    BOOL OpenLocalisationRecogniser();
    BOOL PreparePourLocalisation(const CString& key, const CStringArray& mots, const CStringArray& trous,
                                 const BYTE* samples, DWORD bytes, DWORD rate);
    // The three entry points' shared steps, after their cache and list checks.
    HRESULT Localise(const char* name, const CString& key, const CStringArray& mots, const CStringArray& trous,
                     const CString& wave, bool cache, bool strings, LONG& mot);
    // A results notification, and a signal-quality one (its quality code).
    virtual void QueryResult(DWORD notification);
    virtual LONG ReportSignalQuality(DWORD notification);
    // The engine language, isolated-word syntax and engine user of a course
    // code; i_Langue takes the code's number in the language table. FALSE
    // for a code the engine is not set up for: Erreur says which (traced
    // with the state) and the three outputs stay.
    virtual BOOL GetLanguageInfo(const CString& code, CString& langue, CString& syntax, CString& user);
    // Lists the control's database, Nom_base_donnees in dbFolder, in the
    // engine's settings file below enginePath: an entry of that name gets
    // the folder, else a new entry is added; keys without a value go.
    [[nodiscard]] virtual BOOL RegisterDatabase(const CString& enginePath, const CString& dbFolder);

    // The whole state as "\r\n"-ended lines.
    CString BuildStateDump();
    // Deletes every history entry with its wave file; no entry selected.
    void ClearHistory();
    // path lies in m_WavesDir: a recording this object made, which it may
    // cut and delete. A file given by the caller is never changed.
    bool IsOwnRecording(const CString& path) const;

    // --- Audio: recording, history and playback ---
    // Records into a new "~AT<n>.wav" of m_WavesDir, which becomes m_WavFileName.
    void StartRecording();
    void StopRecording();
    // Each recorded buffer, on the recorder's thread.
    virtual void OnRecordedBuffer(const BYTE* samples, DWORD byteCount);
    // 16-bit mono samples at rate (0: WaveFormatIn's) to recogniser (0:
    // m_hAsr), decimated to the engine's rate through that recogniser's history.
    void FeedEngine(const BYTE* samples, DWORD byteCount, ASRHANDLE recogniser, DWORD rate = 0);
    // The decimation filter: the outputs of n samples at factor 2 or 4,
    // history the 8 samples before them (updated).
    static std::vector<short> Decimate(const short* samples, DWORD n, DWORD factor, short history[8]);
    // A history entry for waveFile, which becomes the position.
    void AddHistoryEntry(const CString& waveFile);
    // A failure of this object's own recording files (the recordings folder,
    // a recording's file, its trimmed copy), on any thread: the first one
    // since the recording began is kept, and told with the result.
    void NoteRecordingFailure(const CString& file, const std::string& reason);
    // The failure kept, now forgotten; false when there is none.
    bool TakeRecordingFailure(CString& file, std::string& reason);
    // Before a result or a time-out is fired: the thread's failure cause is
    // the recording's failure kept (the event's receiver tells it in place
    // of the result), else empty.
    void TellRecordingFailure();
    // Cuts path to its voiced part (2 % kept each side); BufferIn gets the samples.
    void RemovePrePostVoice(const CString& path);
    // The normalised samples of path (owned by the caller), their count and rate; null when none.
    BYTE* ComputeBufferIn(const CString& path, LONG* count, DWORD* rate = nullptr);
    // The display text of kind 0 (waveform) or 1 (pitch) of samples at rate;
    // from analyser when given (made over those samples), else from one of its own.
    bool ComputeDisplayBuffer(const BYTE* samples, LONG count, DWORD rate, LONG length, LONG height, CString& text, LONG kind,
                              CSignalAnalyser* analyser = nullptr);
    HRESULT DisplayBuffer(LONG length, LONG height, std::u16string* out, LONG kind);
    HRESULT DisplayBufferFrom(const std::u16string& filename, LONG length, LONG height, std::u16string* out, LONG kind);
    // The player's completion: EndOfDiffusion to every client.
    static void OnEndOfDiffusion(void* reco);
    // Destruction's step 3: recorder, recording file, player, playback data.
    void CloseAudio();
    // The dump lines of the recorder and of the player (under their locks).
    CString DumpRecorder();
    CString DumpPlayer();

    // Fires an event to every connected client, on the calling thread.
    void FireResultatExiste(const CString& waveFile);
    void FireDebutDeParole();
    void FireTimeOut();
    void FireAttention(const CString& message) override;
    bool TracesEverything() const override { return m_bTrace; }
    void FireEndOfDiffusion();

    // Traces an error (kind 'E') followed by a warning with the state dump.
    void TraceErrorWithDump(const char* sourcePath, int line, const CString& text);

    // The state the state dump shows (names as it prints them).
    BOOL m_bSoundCardOk = TRUE;
    CRecorder* _theRecorder = nullptr;
    CPlayer* _thePlayer = nullptr;
    CWaveFile* m_RecordFile = nullptr;
    CRecordSink* m_RecordSink = nullptr;
    OutputStorage* m_PlaySource = nullptr;
    // A player stopped from its own thread, destroyed from another one.
    CPlayer* m_RetiredPlayer = nullptr;
    BOOL m_bSendEventRE = FALSE;
    LONG m_SampleRate = 11025;
    LONG m_engineState = 0;
    LONG m_VocaAvecTranscriptions = 0;
    CString m_CodeLangue;
    LONG m_RecoDepuisBuffer = 1;
    LONG m_TimeOut = 5000;
    LONG m_bUseNBest = 0;
    CString m_Nom_base_donnees = "Velnet";
    CString m_Erreur;
    LONG m_asrError = 0;
    ASRHANDLE m_hDb = 0;
    ASRHANDLE m_hAsr = 0;
    ASRHANDLE m_hCtx = 0;
    ASRHANDLE m_hCtxNug = 0;
    CString m_User;
    CString m_Langue;
    CString m_Syntax;
    CString m_EnginePath;
    CString m_DBPath;
    BYTE i_Langue = 0;
    UINT m_IdTimer = 0;
    CStringArray m_Vocabulaire;
    CString m_Chaine = "---";
    LONG m_ScoreLH = 0;
    LONG m_Index = 0;
    CString m_VersionMajor;
    CString m_VersionMinor;
    ASRHANDLE _ErrLocAsr = 0;
    ASRHANDLE _ErrLocCtx = 0;
    CString _ErrLocKey;
    BOOL _ErrLocFini = FALSE;
    LONG _ErrLocMalPrononce = -1;
    WAVEFORMATEX m_WaveFormatLH = MonoPcm16(11025);
    WAVEFORMATEX m_WaveFormatIn = MonoPcm16(11025);
    std::atomic<bool> m_bTrace{false};
    LONG m_NoiseToVoiceJump = 1500;
    CString m_WavesDir;
    DWORD m_WavesError = 0;  // why m_WavesDir could not be made
    CString m_WavFileName;
    CString m_MixerStateFile;
    std::unique_ptr<CMixerSettings> m_Mixer;
    BYTE* m_BufferIn = nullptr;
    LONG _BufferInLength = 0;
    CString m_BufferInFile;    // the file BufferIn was read from
    DWORD m_BufferInRate = 0;  // and its sample rate
    // The analysis of BufferIn, made once for both curves; reset with BufferIn.
    std::unique_ptr<CSignalAnalyser> m_BufferInAnalyser;
    LONG m_CurHistoryPos = -1;
    // The longest wait for an engine state, in ms.
    DWORD m_StateWaitMs = 10000;
    std::vector<std::unique_ptr<RecoHistoryEntry>> m_History;
    // Decimation histories of m_hAsr and of _ErrLocAsr, zeroed when a
    // recording or a feed starts.
    short m_FeedHistory[8] = {};
    short m_LocFeedHistory[8] = {};

    std::recursive_mutex m_RecorderLock;
    std::recursive_mutex m_PlayerLock;
    Mutex m_FailureLock;
    CString m_FailureFile GUARDED_BY(m_FailureLock);
    std::string m_FailureReason GUARDED_BY(m_FailureLock);

protected:
    // A client connected before the construction's own traces run.
    explicit CReco(_IDuze1602Events* early);

    // Runs a member's body under the exception policy: a platform exception
    // is traced "<--- " + name + " uncaught Exception : " + its text, any
    // other "<--- " + name + " Unexpected error... ", both as warnings and
    // ending the member with S_FALSE.
    template <typename Body>
    HRESULT Guarded(const char* name, Body body);
    void TraceCaught(const char* name, const CString* exceptionText);

private:
    // Step 4 of destruction: every engine object closed, the user deleted.
    void CloseEngineObjects();
    // Step 5 of construction: the engine folder registered when no key has one.
    void RegisterEngineFolder();
    // Step 6: EnginePath and DBPath from the key.
    void ReadEnginePath();

    CRecoConnectionPoint m_Connections;
};

// The process's recogniser: set by construction, cleared by destruction;
// the engine callbacks, the timer and the trace sink reach it through this.
extern std::atomic<CReco*> TheCurrentReco;

// The time-out timer's callback, run on the thread that armed it: stops
// the engine and fires TimeOut when a result was awaited.
void TimeOutTimerProc(HWND window, UINT message, UINT_PTR id, DWORD ticks);

// The product version compiled into the library.
inline constexpr char kSpeechctlProductVersion[] = "2, 11, c, 0";

template <typename Body>
HRESULT CReco::Guarded(const char* name, Body body)
{
    try {
        return body();
    } catch (const CException& e) {
        const CString text = e.GetErrorMessage();
        TraceCaught(name, &text);
    } catch (...) {
        TraceCaught(name, nullptr);
    }
    return S_FALSE;
}
