// The recogniser's audio side: recording into temporary wave files, the
// history of recordings, playback, and the members that read them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "BstrText.h"
#include "CPlayer.h"
#include "CReco.h"
#include "CRecordSink.h"
#include "CRecorder.h"
#include "CWaveFile.h"
#include "Clock.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "OutputStorage.h"
#include "Process.h"
#include "RecoTrace.h"

namespace {

const char kTraceUnit[] = "Duze1602.cpp";

// Formats a value as "0x" and hex digits: 16 digits when it needs more than 32 bits, otherwise 8.
// For example, 0x1F gives "0x0000001F".
CString Hex(std::uintptr_t value)
{
    CString text;
    if (value > 0xFFFFFFFFu) text.Format("0x%016llX", static_cast<unsigned long long>(value));
    else text.Format("0x%08X", static_cast<UINT>(value));
    return text;
}

// Builds one tab-indented dump line: the device status in hex, then the multimedia library's text
// for that status.
CString DeviceStatus(MMRESULT status)
{
    return "\tDevice Status = " + Hex(status) + " : " + GetMultimediaErrorText(status) + "\r\n";
}

// The format a file plays with: the recording format at the file's rate and channels.
WAVEFORMATEX PlayFormat(const WAVEFORMATEX& recording, const WAVEFORMATEX& file)
{
    // Starts from the recording format. It takes the file's rate only when that rate is nonzero,
    // and the file's channels only when there are 1 or 2. It then works out the block size and
    // byte rate again. For example, a 16-bit recording format with a 22050 Hz stereo file gives
    // nBlockAlign 2*16/8 = 4 and nAvgBytesPerSec 22050*4 = 88200. The bit depth always stays the
    // recording's.
    WAVEFORMATEX f = recording;
    if (file.nSamplesPerSec != 0) f.nSamplesPerSec = file.nSamplesPerSec;
    if (file.nChannels == 1 || file.nChannels == 2) f.nChannels = file.nChannels;
    f.nBlockAlign = WORD(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

}  // namespace

// --- Sink and source ------------------------------------------------------------------

CRecordSink::CRecordSink(CReco* reco, const CString& path, bool createNew) : m_Reco(reco)
{
    // An empty path makes no file. The result of Create is kept in m_created. StartRecording
    // passes createNew as true, so a name that is already taken fails with ERROR_FILE_EXISTS and
    // is never written through.
    if (!path.IsEmpty()) m_created = m_File.Create(path, createNew);
}

// Writes the recogniser's input format as the header before the data begins. Because of &&,
// BeginData is not tried when the format write fails.
bool CRecordSink::Open() { return m_File.WriteFormat(m_Reco->m_WaveFormatIn) && m_File.BeginData(); }

DWORD CRecordSink::Transfer(BYTE* memory, DWORD count)
{
    // A negative count means the write failed. The failure is noted, and the engine still gets the
    // samples through OnRecordedBuffer. The recorder is told 0 bytes in place of a negative count.
    const LONG written = m_File.WriteData(memory, count);
    if (written < 0) NoteFailure();
    m_Reco->OnRecordedBuffer(memory, count);
    return written < 0 ? 0 : DWORD(written);
}

void CRecordSink::Close()
{
    // The file is ended and closed before the write error is checked. Then the recorder's device
    // is closed. NoteFailure may run again here after Transfer already ran it; that is harmless
    // because only the first failure is kept.
    if (!m_File.EndData()) RECO_TRACE('W', "Can't end WaveData");
    m_File.Close();
    NoteFailure();
    if (m_Reco->_theRecorder) (void)m_Reco->_theRecorder->Close();
}

void CRecordSink::NoteFailure()
{
    // The recognition's recording is not whole: its result is not told as one.
    if (m_File.GetWriteError() != ERROR_SUCCESS)
        m_Reco->NoteRecordingFailure(m_File.GetPath(),
                                     "cannot write the recording: " + DescribeSystemError(m_File.GetWriteError()));
}

OutputStorage::OutputStorage(CReco* owner, const CString& path) : m_Owner(owner)
{
    // An empty path, or a file that cannot be opened, returns before any read.
    if (path.IsEmpty()) return;
    CWaveFile file;
    if (!file.OpenRead(path)) return;
    m_Format = file.ReadFormat();
    DWORD count = 0;
    SampleStats stats;
    m_read = file.ReadData(m_Samples, count, &stats) != FALSE;
    // The size is the byte count only when ReadData succeeded; otherwise it is 0, so Transfer
    // gives nothing.
    m_Size = m_read ? count : 0;
    NormalizeSamples(reinterpret_cast<short*>(m_Samples.get()), m_Size, stats);
    file.Close();
}

DWORD OutputStorage::Transfer(BYTE* memory, DWORD count)
{
    // Copies at most what remains past the position. For example, with size 1000, position 900 and
    // count 256, it copies 100 and the position becomes 1000. The next call returns 0, which ends
    // the playback.
    if (m_Position >= m_Size || !m_Samples) return 0;
    const DWORD n = std::min(count, m_Size - m_Position);
    std::memcpy(memory, m_Samples.get() + m_Position, n);
    m_Position += n;
    return n;
}

// Empties the data, then closes its owner's current player, if there is one.
void OutputStorage::Close()
{
    m_Size = m_Position = 0;
    m_Samples.reset();
    if (m_Owner && m_Owner->_thePlayer) (void)m_Owner->_thePlayer->Close();
}

// Takes the other storage's samples and state. The other is left with size and position 0, so its
// Transfer returns 0. Play uses this to keep the one source object it hands to the player.
void OutputStorage::TakeOver(OutputStorage& other)
{
    m_Samples = std::move(other.m_Samples);
    m_Size = other.m_Size;
    m_Position = other.m_Position;
    m_Owner = other.m_Owner;
    m_Format = other.m_Format;
    m_read = other.m_read;
    other.m_Size = other.m_Position = 0;
}

// --- Recording ------------------------------------------------------------------------

void CReco::StartRecording()
{
    RECO_TRACE('M', "---> StartRecording");
    DWORD freeKB = 0;
    // No recordings folder (it could not be made): no place to record in.
    if (m_WavesDir.IsEmpty()) {
        NoteRecordingFailure(GetTempDir(), "cannot make the speech control's recordings folder in it: " +
                                               (m_WavesError != ERROR_SUCCESS ? DescribeSystemError(m_WavesError)
                                                                              : std::string("no folder was made")));
        TraceErrorWithDump(kTraceUnit, __LINE__, "Can't get disk space on " + m_WavesDir);
        return;
    }
    // Either the call's result or the free space it reports being 0xFFFFFFFF counts as unknown
    // space.
    if (GetDiskSpaceKB(m_WavesDir, &freeKB) == 0xFFFFFFFF || freeKB == 0xFFFFFFFF) {
        NoteRecordingFailure(m_WavesDir, "cannot find the free space of its disk: " + DescribeSystemError(GetLastError()));
        TraceErrorWithDump(kTraceUnit, __LINE__, "Can't get disk space on " + m_WavesDir);
        return;
    }
    if (freeKB < 1024) {
        NoteRecordingFailure(m_WavesDir, "its disk is full: no room for a recording");
        TraceErrorWithDump(kTraceUnit, __LINE__, "Disk full (" + m_WavesDir.Left(2) + "), can't record.");
        return;
    }
    // The lock covers making the recorder, choosing the file and starting, so the dumps,
    // CloseAudio and StopRecording never see half of it.
    std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
    if (!_theRecorder) _theRecorder = new CRecorder;
    // A recorder that is already active keeps its current file; nothing new is made.
    if (!_theRecorder->IsActive()) {
        // Kept so that the current recording can be restored if nothing gets recorded.
        const CString previous = m_WavFileName;
        // The first free name, made exclusively: a name taken meanwhile, or
        // by a link, is passed over and never written through.
        delete m_RecordSink;
        m_RecordSink = nullptr;
        // Tries ~AT0, ~AT1 and so on. Names that exist are skipped. A create that fails with
        // ERROR_FILE_EXISTS (the name was taken meanwhile) moves on to the next n. Any other error
        // notes a failure and stops. For example, with ~AT0 and ~AT1 present, the recording goes
        // to ~AT2.
        for (LONG n = 0; n < 0x7FFFFFFF; ++n) {
            CString name;
            name.Format("%s~AT%ld.wav", m_WavesDir.c_str(), n);
            if (FileExists(name)) continue;
            auto* sink = new CRecordSink(this, name, true);
            if (sink->IsCreated()) {
                m_RecordSink = sink;
                m_WavFileName = name;
                break;
            }
            // The error is read right after the failed create, before the delete, so that nothing
            // else overwrites it.
            const DWORD error = GetLastError();
            delete sink;
            if (error != ERROR_FILE_EXISTS) {
                NoteRecordingFailure(name, "cannot make the recording: " + DescribeSystemError(error));
                break;
            }
        }
        if (!m_RecordSink) {
            RECO_TRACE('W', "Can't create a recording file in " + m_WavesDir);
        } else {
            int retries = 0;
            // Tries to open the device up to 51 times, 100 ms apart, which is about 5 seconds in
            // all.
            while (!_theRecorder->OpenDevice(m_WaveFormatIn, 0, 0) && retries < 50) {
                RECO_TRACE('W', "Can't opendev");
                Sleep(100);
                ++retries;
            }
            // Starts only when the device status reports no error; the result of OpenDevice is not
            // checked directly.
            if (_theRecorder->GetDeviceStatus() != MMSYSERR_NOERROR)
                TraceErrorWithDump(kTraceUnit, __LINE__, "Device Status Error...");
            else
                (void)_theRecorder->Start(m_RecordSink);
        }
        // The recorder did not start: the new file's sink is deleted, the empty file is removed,
        // and m_WavFileName goes back to the earlier recording.
        if (!_theRecorder->IsActive() && m_RecordSink) {
            // Nothing recorded: the new file goes, the current recording stays.
            const CString made = m_WavFileName;
            delete m_RecordSink;
            m_RecordSink = nullptr;
            (void)DeleteFile(made);
            m_WavFileName = previous;
        }
    }
    // This also covers a recorder that was not started because no file could be made.
    if (!_theRecorder->IsActive()) {
        m_Erreur = "Recorder busy.";
        TraceErrorWithDump(kTraceUnit, __LINE__, "Recorder busy.");
        return;
    }
    RECO_TRACE('M', "<--- StartRecording");
}

// Keeps only the first failure. Later ones are dropped until TakeRecordingFailure empties the
// slot. The lock lets the recorder's thread and the caller's thread both use it.
void CReco::NoteRecordingFailure(const CString& file, const std::string& reason)
{
    MutexLock hold(m_FailureLock);
    if (!m_FailureReason.empty()) return;
    m_FailureFile = file;
    m_FailureReason = reason;
}

// Hands back the kept failure and clears it, so each failure is told once.
bool CReco::TakeRecordingFailure(CString& file, std::string& reason)
{
    MutexLock hold(m_FailureLock);
    file = m_FailureFile;
    reason = m_FailureReason;
    m_FailureFile.Empty();
    m_FailureReason.clear();
    return !reason.empty();
}

void CReco::TellRecordingFailure()
{
    // The cause is cleared first, so that a cause from an earlier event does not carry over to an
    // event with no failure.
    ClearFailureCause();
    CString file;
    std::string reason;
    if (!TakeRecordingFailure(file, reason)) return;
    SetFailureCause(file, reason);
    // The error text names the file, then the reason.
    m_Erreur = (file + ": " + reason.c_str());
    RECO_TRACE('W', m_Erreur);
}

void CReco::StopRecording()
{
    // Only stops the transfer; the recorder object and its device are left in place for the next
    // StartRecording.
    std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
    if (_theRecorder && _theRecorder->IsActive()) _theRecorder->StopTransfer();
}

HRESULT CReco::IsRecording(LONG* recording)
{
    return Guarded("IsRecording", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
        // A null pointer is skipped; the call still returns S_OK.
        if (recording) *recording = _theRecorder && _theRecorder->IsActive() ? 1 : 0;
        return S_OK;
    });
}

HRESULT CReco::GetError(std::u16string* chaineErreur)
{
    return Guarded("GetError", [&]() -> HRESULT {
        if (chaineErreur) *chaineErreur = ToBstr(m_Erreur);
        return S_OK;
    });
}

HRESULT CReco::GetTempDirectory(std::u16string* dirname)
{
    return Guarded("GetTempDirectory", [&]() -> HRESULT {
        // This is the system temporary folder with a trailing backslash, not the recordings folder
        // m_WavesDir.
        if (dirname) *dirname = ToBstr(AddBackslash(GetTempDir()));
        return S_OK;
    });
}

// The recorder is closed under its own lock, then the players under theirs. The two locks are
// taken one after the other and never held together.
void CReco::CloseAudio()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
        if (_theRecorder) {
            if (_theRecorder->IsActive()) _theRecorder->StopTransfer();
            (void)_theRecorder->Close();
            delete _theRecorder;
            _theRecorder = nullptr;
        }
        delete m_RecordSink;
        m_RecordSink = nullptr;
    }
    std::lock_guard<std::recursive_mutex> hold(m_PlayerLock);
    // Handles the current player and the retired one in the same way: stop, close, delete.
    for (CPlayer** player : {&_thePlayer, &m_RetiredPlayer}) {
        if (!*player) continue;
        if ((*player)->IsActive()) (*player)->StopTransfer();
        (void)(*player)->Close();
        delete *player;
        *player = nullptr;
    }
    delete m_PlaySource;
    m_PlaySource = nullptr;
}

CString CReco::DumpRecorder()
{
    std::lock_guard<std::recursive_mutex> hold(m_RecorderLock);
    CString d = m_bSoundCardOk ? "Can play and Record" : "Can't play nor record";
    d += "\r\n_theRecorder = " + Hex(reinterpret_cast<std::uintptr_t>(_theRecorder));
    if (!_theRecorder) return d + " (No Recorder)\r\n";
    d += "\r\n";
    if (_theRecorder->IsActive()) d += "\tIs recording\r\n";
    if (_theRecorder->IsStopping()) d += "\tIs stopping\r\n";
    // The mixer id is shown only while the recorder's device is open; the player's dump always
    // shows it.
    if (_theRecorder->IsDeviceOpen()) d += "\tDevice opened\r\n\tMixerId = " + Hex(_theRecorder->GetMixerId()) + "\r\n";
    return d + DeviceStatus(_theRecorder->GetDeviceStatus());
}

CString CReco::DumpPlayer()
{
    std::lock_guard<std::recursive_mutex> hold(m_PlayerLock);
    CString d = "_thePlayer = " + Hex(reinterpret_cast<std::uintptr_t>(_thePlayer));
    if (!_thePlayer) return d + " (No Player)\r\n";
    d += "\r\n";
    if (_thePlayer->IsActive()) d += "\tIs playing\r\n";
    if (_thePlayer->IsStopping()) d += "\tIs stopping\r\n";
    if (_thePlayer->IsDeviceOpen()) d += "\tDevice opened\r\n";
    d += "\tMixerId = " + Hex(_thePlayer->GetMixerId()) + "\r\n";
    return d + DeviceStatus(_thePlayer->GetDeviceStatus());
}

// --- History ---------------------------------------------------------------------------------

void CReco::AddHistoryEntry(const CString& waveFile)
{
    // Appends the entry and makes it the position. For example, a third entry gives position 2.
    // Entries after the old position stay.
    auto entry = std::make_unique<RecoHistoryEntry>();
    entry->_WaveFile = waveFile;
    m_History.push_back(std::move(entry));
    m_CurHistoryPos = static_cast<LONG>(m_History.size()) - 1;
}

HRESULT CReco::HistoryBack(LONG* pRes)
{
    // With a null pointer, the result goes to a local, so the body can always write it.
    LONG local = 0;
    LONG& res = pRes ? *pRes : local;
    return Guarded("HistoryBack", [&]() -> HRESULT {
        // The result is 0 before StopEngine, so an exception thrown there leaves it at 0.
        res = 0;
        StopEngine();
        // At position 0 or -1 there is nothing before it: S_FALSE, with no trace.
        if (m_CurHistoryPos <= 0) return S_FALSE;
        // Searches backwards and skips entries whose file is gone. For example, at position 3,
        // with entry 2's file deleted and entry 1's present, the position becomes 1. The min keeps
        // the search inside the vector.
        for (LONG i = std::min<LONG>(m_CurHistoryPos, LONG(m_History.size())) - 1; i >= 0; --i) {
            const RecoHistoryEntry* entry = m_History[size_t(i)].get();
            if (entry && FileExists(entry->_WaveFile)) {
                m_CurHistoryPos = i;
                m_WavFileName = entry->_WaveFile;
                res = 1;
                return S_OK;
            }
        }
        RECO_TRACE('W', "Impossible de remonter dans l'historique... ");
        return S_FALSE;
    });
}

HRESULT CReco::HistoryForward(LONG* pRes)
{
    LONG local = 0;
    LONG& res = pRes ? *pRes : local;
    return Guarded("HistoryForward", [&]() -> HRESULT {
        res = 0;
        StopEngine();
        const LONG size = LONG(m_History.size());
        // At the last entry, or with no entries at all, there is nothing after it: S_FALSE.
        if (m_CurHistoryPos >= size - 1) return S_FALSE;
        // The max makes a position of -1 start the search at entry 0. Entries whose file is gone
        // are skipped, as in HistoryBack.
        for (LONG i = std::max<LONG>(m_CurHistoryPos + 1, 0); i < size; ++i) {
            const RecoHistoryEntry* entry = m_History[size_t(i)].get();
            if (entry && FileExists(entry->_WaveFile)) {
                m_CurHistoryPos = i;
                m_WavFileName = entry->_WaveFile;
                res = 1;
                return S_OK;
            }
        }
        RECO_TRACE('W', "Impossible d'avancer dans l'historique... ");
        return S_FALSE;
    });
}

HRESULT CReco::HistoryGoTo(int pos)
{
    return Guarded("HistoryGoTo", [&]() -> HRESULT {
        // Unlike Back and Forward, this neither stops the engine nor needs the file to exist. A
        // missing file is only traced as a warning, and the call still returns S_OK.
        if (pos < 0 || size_t(pos) >= m_History.size() || !m_History[size_t(pos)]) return S_FALSE;
        m_CurHistoryPos = pos;
        m_WavFileName = m_History[size_t(pos)]->_WaveFile;
        if (!FileExists(m_WavFileName))
            RECO_TRACE('W', "Le fichier " + m_WavFileName + " de l'historique n'existe pas.");
        return S_OK;
    });
}

HRESULT CReco::ReinitHistory()
{
    return Guarded("ReinitHistory", [&]() -> HRESULT {
        ClearHistory();
        return S_OK;
    });
}

HRESULT CReco::GetSoundDuration(const std::u16string& waveFilename, int* r)
{
    int local = 0;
    int& duration = r ? *r : local;
    return Guarded("GetSoundDuration", [&]() -> HRESULT {
        CString path = FromBstr(waveFilename);
        RECO_TRACE('M', "---> GetSoundDuration(" + path + ")");
        // The 2000 preset stays on the failure paths, such as a missing file.
        duration = 2000;
        // An empty name means the current history entry's file, or m_WavFileName when no entry is
        // selected.
        if (path.IsEmpty()) {
            if (m_CurHistoryPos >= 0 && size_t(m_CurHistoryPos) < m_History.size() && m_History[size_t(m_CurHistoryPos)]) {
                RECO_TRACE('M', " WaveName is empty, use reco history");
                path = m_History[size_t(m_CurHistoryPos)]->_WaveFile;
            } else {
                RECO_TRACE('M', " WaveName is empty, use current wave");
                path = m_WavFileName;
            }
        }
        // A missing file is a failure, as an unreadable one is.
        if (!FileExists(path)) {
            TraceErrorWithDump(kTraceUnit, __LINE__, "<--- GetSoundDuration failed, file " + path + " doesn't exist.");
            return S_FALSE;
        }
        CWaveFile file;
        // The error text names the file and why it cannot be read.
        const auto unread = [&](DWORD error) {
            m_Erreur = path + ": " + (error != ERROR_SUCCESS ? "cannot read it: " + DescribeSystemError(error)
                                                             : std::string("not a WAVE file"))
                                         .c_str();
            TraceErrorWithDump(kTraceUnit, __LINE__, "<--- GetSoundDuration Can't open sound " + path);
            return S_FALSE;
        };
        if (!file.OpenRead(path)) return unread(GetLastError());
        const WAVEFORMATEX format = file.ReadFormat();
        std::unique_ptr<BYTE[]> data;
        DWORD count = 0;
        (void)file.ReadData(data, count);
        file.Close();
        // The read error is taken from the file itself after Close; ReadData's own result is
        // ignored.
        if (file.GetReadError() != ERROR_SUCCESS) return unread(file.GetReadError());
        const ULONGLONG per = ULONGLONG(format.wBitsPerSample) * format.nSamplesPerSec;
        // A zero byte count, bit depth or rate gives 0 ms with S_OK; this also avoids a division
        // by zero.
        if (count == 0 || per == 0) {
            duration = 0;
            RECO_TRACE('W', "<--- GetSoundDuration : empty file.");
            return S_OK;
        }
        // Bytes times 8 bits times 1000 ms, divided by bits times rate; the stereo factor of 4000
        // halves this for two channels. For example, 22050 bytes at 16 bits and 11025 Hz mono
        // gives 22050*8000/176400 = 1000 ms. ULONGLONG keeps the product from overflowing.
        duration = int(ULONGLONG(count) * (format.nChannels == 2 ? 4000 : 8000) / per);
        CString text;
        text.Format("<--- GetSoundDuration : %ld ms", LONG(duration));
        RECO_TRACE('M', text);
        return S_OK;
    });
}

// --- Playback ----------------------------------------------------------------------------------

void CReco::OnEndOfDiffusion(void* reco)
{
    // reco is the pointer that Play passes to SetCompletion; a null one does nothing.
    if (reco) static_cast<CReco*>(reco)->FireEndOfDiffusion();
}

HRESULT CReco::Play(const std::u16string& filename)
{
    return Guarded("Play", [&]() -> HRESULT {
        const CString given = FromBstr(filename);
        RECO_TRACE('M', "---> Play(\"" + given + "\")");
        // Without a sound card, nothing plays, yet the call returns S_OK.
        if (!m_bSoundCardOk) {
            RECO_TRACE('W', "<--- Play : SoundCard not ready");
            return S_OK;
        }
        m_Erreur = "---> Debut de play";
        CString path = given;
        if (path.IsEmpty()) {
            RECO_TRACE('M', "Check history");
            if (m_CurHistoryPos >= 0 && size_t(m_CurHistoryPos) < m_History.size() && m_History[size_t(m_CurHistoryPos)]) {
                path = m_History[size_t(m_CurHistoryPos)]->_WaveFile;
            } else {
                TraceErrorWithDump(kTraceUnit, __LINE__, "Play called without history");
                path = m_WavFileName;
            }
        }
        RECO_TRACE('M', "Play file : " + path);
        // A file that cannot be read plays nothing and starts nothing.
        auto fresh = std::make_unique<OutputStorage>(this, path);
        if (!fresh->IsRead()) {
            m_Erreur = "Impossible de lire le fichier " + path;
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
        std::lock_guard<std::recursive_mutex> hold(m_PlayerLock);
        RECO_TRACE('M', CString("Create Player ? ") + (_thePlayer ? "No" : "Yes"));
        // A player retired by StopPlaying on its own thread is deleted here, but only from a
        // different thread.
        if (m_RetiredPlayer && GetCurrentThreadId() != m_RetiredPlayer->GetThreadId()) {
            delete m_RetiredPlayer;
            m_RetiredPlayer = nullptr;
        }
        if (!_thePlayer) _thePlayer = new CPlayer;
        const bool playing = _thePlayer->IsActive();
        RECO_TRACE('M', CString("IsPlaying ? ") + (playing ? "Yes" : "No"));
        if (playing) _thePlayer->StopTransfer();
        // The first source is kept as it is. Later sources move their data into that same object,
        // and the emptied fresh one is destroyed at the end of the call.
        if (!m_PlaySource) m_PlaySource = fresh.release();
        else m_PlaySource->TakeOver(*fresh);
        // The device takes the file's rate and channels.
        const WAVEFORMATEX format = PlayFormat(m_WaveFormatIn, m_PlaySource->Format());
        RECO_TRACE('M', "Device Free ?");
        // An open device is reopened when its rate or channel count differs from the file's; the
        // bit depth is not compared.
        if (_thePlayer->IsDeviceOpen()) {
            const WAVEFORMATEX open = _thePlayer->GetFormat();
            if (open.nSamplesPerSec != format.nSamplesPerSec || open.nChannels != format.nChannels)
                (void)_thePlayer->Close();
        }
        if (!_thePlayer->IsDeviceOpen()) {
            RECO_TRACE('M', "Device not opened");
            const DWORD first = GetTickCount();
            // Retries every 10 ms for up to 3 s while the device reports MMSYSERR_ALLOCATED, that
            // is, while it is busy. Any other failure stops at once. The unsigned subtraction
            // stays right when the tick count wraps.
            while (!_thePlayer->OpenDevice(format, 0, 0) && _thePlayer->GetDeviceStatus() == MMSYSERR_ALLOCATED &&
                   GetTickCount() - first < 3000) {
                RECO_TRACE('M', "Wait for device free");
                Sleep(10);
            }
            if (!_thePlayer->IsDeviceOpen()) {
                m_Erreur.Format("Ouverture audio play impossible. Status du device MMRESULT = %d",
                                static_cast<int>(_thePlayer->GetDeviceStatus()));
                RECO_TRACE('W', m_Erreur);
                return S_FALSE;
            }
        }
        // The completion is set before Start, so the end of even a short file reaches
        // OnEndOfDiffusion.
        _thePlayer->SetCompletion(&CReco::OnEndOfDiffusion, this);
        _thePlayer->Start(m_PlaySource);
        m_Erreur = "OK";
        RECO_TRACE('M', "<--- Play");
        return S_OK;
    });
}

HRESULT CReco::StopPlaying()
{
    return Guarded("StopPlaying", [&]() -> HRESULT {
        RECO_TRACE('M', "---> StopPlaying");
        std::lock_guard<std::recursive_mutex> hold(m_PlayerLock);
        if (_thePlayer) {
            if (_thePlayer->IsActive()) {
                _thePlayer->StopTransfer();
                (void)_thePlayer->Close();
            }
            RECO_TRACE('W', "The Player set to NULL");
            // On the player's own thread, the player is kept as the retired one and an earlier
            // retired player is deleted; from any other thread it is deleted at once.
            if (GetCurrentThreadId() == _thePlayer->GetThreadId()) {
                // Called from the player's own thread (its completion): it
                // cannot end itself; another thread destroys it later.
                (void)_thePlayer->Close();
                delete m_RetiredPlayer;
                m_RetiredPlayer = _thePlayer;
            } else {
                delete _thePlayer;
            }
            _thePlayer = nullptr;
        }
        RECO_TRACE('M', "<--- StopPlaying");
        return S_OK;
    });
}

HRESULT CReco::AttendrePlayerPret(LONG* ready)
{
    LONG local = 0;
    LONG& answer = ready ? *ready : local;
    return Guarded("AttendrePlayerPret", [&]() -> HRESULT {
        std::lock_guard<std::recursive_mutex> hold(m_PlayerLock);
        // A probe of the device: any playback is stopped, the input format is opened, waiting up
        // to 3 s while the device is busy, and the device is then closed again. The answer is 1
        // only when the open succeeded.
        if (!_thePlayer) _thePlayer = new CPlayer;
        if (_thePlayer->IsActive()) _thePlayer->StopTransfer();
        const DWORD first = GetTickCount();
        while (!_thePlayer->OpenDevice(m_WaveFormatIn, 0, 0) && _thePlayer->GetDeviceStatus() == MMSYSERR_ALLOCATED &&
               GetTickCount() - first < 3000)
            Sleep(10);
        const bool opened = _thePlayer->IsDeviceOpen();
        (void)_thePlayer->Close();
        answer = opened ? 1 : 0;
        RECO_TRACE('M', CString("<--- AttendrePlayerPret : ") + (opened ? "true" : "false"));
        return S_OK;
    });
}
