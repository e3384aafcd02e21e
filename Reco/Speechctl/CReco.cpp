/*
 * Wraps a speech-recognition engine that is loaded as a library and driven through AsrCall. The
 * constructor prepares a temporary folder for recordings, the engine's registry entry, the
 * settings and the saved mixer state. Initialisation loads the engine, registers the database in
 * the engine's ini file, and opens the database, the recogniser and the acquisition. The
 * vocabulary members then build temporary contexts and activate them, and StopEngine and
 * CloseEngineObjects take them down again. Engine callbacks and the time-out timer reach the
 * object through the global TheCurrentReco, and most public members run inside Guarded, leaving
 * the last error text in m_Erreur and the last engine result in m_asrError.
 */
#include "CReco.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "AsrBinding.h"
#include "BstrText.h"
#include "CINIFile.h"
#include "CMixerSettings.h"
#include "CRecoSettings.h"
#include "CSignalAnalyser.h"
#include "CRegistry.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "LanguageTable.h"
#include "PathMap.h"
#include "RecoMessagePump.h"
#include "RecoTrace.h"
#include "SystemMessages.h"
#include "Win32Error.h"
#include "WindowMessages.h"

namespace {

// Every TraceErrorWithDump call in this file reports this unit name together with its __LINE__.
const char kTraceUnit[] = "Duze1602.cpp";

// The longest text taken from the engine.
constexpr DWORD kMaxEngineText = 65536;

// A handle or an address as the dump shows it: 0x%08X, or sixteen digits
// for an address wider than 32 bits.
CString Hex(std::uintptr_t value)
{
    CString text;
    // Values that fit in 32 bits get eight digits and wider ones get sixteen. For example, 0x1234
    // prints as 0x00001234, and 0x100000000 prints as 0x0000000100000000.
    if (value > 0xFFFFFFFFu) text.Format("0x%016llX", static_cast<unsigned long long>(value));
    else text.Format("0x%08X", static_cast<UINT>(value));
    return text;
}

// A null entry prints as 0x00000000, which is how empty history slots show up in the dump.
CString Hex(const void* address) { return Hex(reinterpret_cast<std::uintptr_t>(address)); }

CString Number(LONG value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

// Only spaces are trimmed, not tabs. For example, "  3 " becomes "3". The copy is taken by value,
// so the caller's text stays as it was.
CString Trimmed(CString text)
{
    text.TrimLeft(' ');
    text.TrimRight(' ');
    return text;
}

}  // namespace

// Engine callbacks and the timer procedure can only find the object through this global, because
// they receive no object pointer from the timer. The object constructed last is the one they
// reach.
std::atomic<CReco*> TheCurrentReco{nullptr};

CReco::CReco() : CReco(nullptr) {}

CReco::CReco(_IDuze1602Events* early)
{
    // The sink is connected before any other step. Its cookie is not kept, so the caller cannot
    // Unadvise it by cookie.
    if (early) {
        DWORD cookie = 0;
        (void)m_Connections.Advise(early, &cookie);
    }
    // Set before the engine or the mixer is touched, so traces and callbacks during construction
    // already reach this object.
    TheCurrentReco = this;
    SetRecoTraceSink(this);
    GetProductVersion();
    // On failure the folder stays empty and the error is kept. IsOwnRecording then answers false
    // everywhere, so no recording gets deleted.
    m_WavesDir = CreateUniqueTempDir(GetTempDir());
    if (m_WavesDir.IsEmpty()) {
        m_WavesError = GetLastError();
        RECO_TRACE('E', "Can't create the recordings folder in " + GetTempDir());
    }
    m_bSendEventRE = FALSE;
    ClearHistory();
    // The mixer state file gets a fresh name here, because SaveAndApply never writes over an
    // existing file.
    m_MixerStateFile = GetUniqueFileName();
    RegisterEngineFolder();
    ReadEnginePath();
    // Unread settings keep their defaults.
    (void)CRecoSettings::Load();
    m_SampleRate = CRecoSettings::GetSampleRate();
    m_NoiseToVoiceJump = CRecoSettings::GetNoiseToVoiceJump();
    m_bTrace = CRecoSettings::TraceAll();
    m_Mixer = std::make_unique<CMixerSettings>();
    // Short-circuit order: if the first save fails, nothing has changed. Restore then puts the
    // controls back and deletes the file, which the second SaveAndApply needs because it only
    // creates a new file. If any step fails, the ones after it are skipped and only a warning
    // remains.
    if (!m_Mixer->SaveAndApply(m_MixerStateFile) || !m_Mixer->Restore(m_MixerStateFile) ||
        !m_Mixer->SaveAndApply(m_MixerStateFile))
        RECO_TRACE('W', "Can't keep the mixer settings in " + m_MixerStateFile);
}

CReco::~CReco()
{
    RECO_TRACE('M', "---> Destruction de CReco qui impl\xE9" "mente CReco (fermeture moteur)");
    // Order matters. The recogniser is stopped first, which also kills the timer, then buffers and
    // audio are freed, then engine objects are closed. The engine library is unloaded only after
    // that, because CloseEngineObjects still calls into it.
    StopEngine();
    m_BufferInAnalyser.reset();
    delete[] m_BufferIn;
    m_BufferIn = nullptr;
    _BufferInLength = 0;
    CloseAudio();
    CloseEngineObjects();
    // Restore also deletes the state file, so nothing of it remains after a successful restore.
    if (m_Mixer && !m_Mixer->Restore(m_MixerStateFile)) RECO_TRACE('W', "Can't restore the mixer settings from " + m_MixerStateFile);
    if (!UnloadAsrEngine(kAsrVersion)) {
        CString text;
        text.Format("Can't unload recoDll : %s.", FormatSystemMessage(GetLastError()).c_str());
        RECO_TRACE('W', text);
    }
    ClearHistory();
    // Only the folder this object made, never an empty path.
    if (!m_WavesDir.IsEmpty()) {
        if (!DeleteTree(m_WavesDir, true)) RECO_TRACE('W', "Can't delete " + m_WavesDir);
        m_WavesDir.Empty();
    }
    RECO_TRACE('M', "<--- Destruction de CReco qui impl\xE9" "mente CReco OK");
    // compare_exchange clears the global only while it still points here, so a newer CReco
    // registered in the meantime keeps its place.
    CReco* self = this;
    TheCurrentReco.compare_exchange_strong(self, nullptr);
    // The trace sink is detached last, so every trace of this destructor still reaches this
    // object.
    ClearRecoTraceSink(this);
}

// Closes engine handles in dependency order: deactivate contexts, close contexts, close
// acquisition and recogniser, then the error-location pair, and finally delete the user and close
// the database. Failures are only traced. Every handle is zeroed at the end regardless, so a
// second call does nothing.
void CReco::CloseEngineObjects()
{
    auto check = [this](const char* name, ASRRESULT result) {
        if (!FormatAsrError(name, result)) RECO_TRACE('W', m_Erreur);
    };
    // Deactivation is asrRecCtxActivate called with an empty list and a count of 0, which is why
    // the messages name it "asrRecCtxDeactivate".
    const auto* none = static_cast<const AsrActivation*>(nullptr);
    if (m_hAsr != 0) check("asrRecCtxDeactivate", AsrCall(&AsrApi::asrRecCtxActivate, m_hAsr, none, DWORD(0), DWORD(0)));
    if (m_hCtx != 0) check("asrCtxClose", AsrCall(&AsrApi::asrCtxClose, m_hCtx, DWORD(0)));
    if (m_hCtxNug != 0) check("asrCtxClose", AsrCall(&AsrApi::asrCtxClose, m_hCtxNug, DWORD(0)));
    if (m_hAsr != 0) {
        check("asrRecAcqClose", AsrCall(&AsrApi::asrRecAcqClose, m_hAsr));
        check("asrRecClose", AsrCall(&AsrApi::asrRecClose, m_hAsr));
    }
    if (_ErrLocAsr != 0) {
        check("asrRecBreak", AsrCall(&AsrApi::asrRecBreak, _ErrLocAsr));
        check("asrRecCtxDeactivate", AsrCall(&AsrApi::asrRecCtxActivate, _ErrLocAsr, none, DWORD(0), DWORD(0)));
        check("asrRecAcqClose", AsrCall(&AsrApi::asrRecAcqClose, _ErrLocAsr));
        check("asrRecClose", AsrCall(&AsrApi::asrRecClose, _ErrLocAsr));
    }
    if (_ErrLocCtx != 0) {
        check("asrCtxClose", AsrCall(&AsrApi::asrCtxClose, _ErrLocCtx, DWORD(0)));
        // The context is deleted by name through m_hDb, so this must run before the database is
        // closed below.
        check("asrCtxDelete", AsrCall(&AsrApi::asrCtxDelete, m_hDb, m_User.c_str(), "LocErreur"));
    }
    if (m_hDb != 0) {
        // The engine user is deleted only when a name was set, and always before asrDbClose.
        if (!m_User.IsEmpty()) check("asrUsrDelete", AsrCall(&AsrApi::asrUsrDelete, m_hDb, m_User.c_str()));
        check("asrDbClose", AsrCall(&AsrApi::asrDbClose, m_hDb));
    }
    // Zeroed together, so later checks such as m_hAsr != 0 in StopEngine see nothing left to
    // close.
    m_hAsr = m_hCtx = m_hCtxNug = _ErrLocAsr = _ErrLocCtx = m_hDb = 0;
}

// If the engine key already exists under HKLM or HKCU, nothing is written. Otherwise "Software" is
// ensured under HKLM, or HKCU as a fallback, and a folder holding the microphone folder is stored
// as the engine path. That folder is this module's folder first, else the Windows folder.
void CReco::RegisterEngineFolder()
{
    CRegistry probe(HKEY_LOCAL_MACHINE, KEY_READ);
    if (probe.Open(HKEY_LOCAL_MACHINE, RecoText::EngineSettingsKey, KEY_READ) ||
        probe.Open(HKEY_CURRENT_USER, RecoText::EngineSettingsKey, KEY_READ))
        return;
    // "Software" is made where a new store lacks it.
    CRegistry software(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
    if (!(software.Open(HKEY_LOCAL_MACHINE, "", KEY_ALL_ACCESS) && software.CreateSubKey("Software")) &&
        !(software.Open(HKEY_CURRENT_USER, "", KEY_ALL_ACCESS) && software.CreateSubKey("Software")))
        return;
    // An address inside this module is passed, so the folder the module sits in is tried first.
    CString folder = AddBackslash(GetModuleDir(reinterpret_cast<const void*>(&TheCurrentReco)));
    if (folder.IsEmpty() || !DirectoryExists(folder + RecoText::MicrophoneFolder)) {
        folder = AddBackslash(GetWindowsDir());
        // With neither folder holding the microphone folder, no value is written and
        // ReadEnginePath later finds none.
        if (folder.IsEmpty() || !DirectoryExists(folder + RecoText::MicrophoneFolder)) return;
    }
    // The path is written only when both subkeys are created. A failed write is ignored.
    if (software.CreateSubKey("Velmora") && software.CreateSubKey("LH1602"))
        (void)software.SetString(RecoText::EnginePathValue, folder);
}

// HKLM is read first, then HKCU. A missing key or value leaves m_EnginePath and m_DBPath empty,
// which Initialisation reports as "ASR not found in registry.".
void CReco::ReadEnginePath()
{
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!registry.Open(HKEY_LOCAL_MACHINE, RecoText::EngineSettingsKey, KEY_READ) &&
        !registry.Open(HKEY_CURRENT_USER, RecoText::EngineSettingsKey, KEY_READ)) {
        RECO_TRACE('W', "Registry does not contain reco infos...");
        return;
    }
    CString path;
    if (!registry.QueryString(RecoText::EnginePathValue, path)) return;
    m_EnginePath = AddBackslash(path);
    m_DBPath = AddBackslash(m_EnginePath + RecoText::MicrophoneFolder);
}

// Splits the comma-separated product version. For example, "3, 1, 0, 5" gives major "3" and minor
// "1", "4,2" gives "4" and "2", and "7" gives "7" with an empty minor.
void CReco::GetProductVersion()
{
    const CString version(kSpeechctlProductVersion);
    const int first = version.Find(',');
    if (first < 0) {
        m_VersionMajor = Trimmed(version);
        m_VersionMinor.Empty();
        return;
    }
    const int second = version.Find(',', first + 1);
    m_VersionMajor = Trimmed(version.Left(first));
    // Without a second comma the minor is everything after the first comma; with one, it is only
    // the text between the two commas.
    m_VersionMinor = Trimmed(second < 0 ? version.Mid(first + 1) : version.Mid(first + 1, second - first - 1));
}

namespace {

// The languages the engine is set up for, by their number in the language table.
struct SpeechLanguage {
    BYTE number;
    const char* langue;
    const char* user;
    const char* syntax;
};
const SpeechLanguage kSpeechLanguages[] = {
    {18, "Deutsch", "d", "Isolierte W\xF6rter"},
    {17, "Fran\xE7" "ais", "f", "Mots Isol\xE9s"},
    {33, "Espa\xF1ol Castellano", "e", "Palabras aisladas"},
    {14, "British English", "GB", "Isolated Words"},
    {15, "American English", "USA", "Isolated Words"},
    {13, "Nederlands", "NDL", "Geisoleerde Woorden"},
    {23, "Italiano", "it", "Parole Isolate"},
    {43, "Nihongo", "Jp", "koritsu suru kotoba"},
    {42, "Mandarin Chinese", "CS", "Isolated Words"},
};

// The number is set even when no entry matches, so callers can still name the unsupported language
// in their message.
const SpeechLanguage* FindSpeechLanguage(const CString& code, BYTE& number)
{
    number = GetLanguageFromCode(code);
    for (const SpeechLanguage& l : kSpeechLanguages)
        if (l.number == number) return &l;
    return nullptr;
}

}  // namespace

// Sets i_Langue, which GetTranscriptionHeader later reads. For an unsupported code i_Langue
// becomes 0, the three outputs stay untouched, and the error is traced with a dump.
BOOL CReco::GetLanguageInfo(const CString& code, CString& langue, CString& syntax, CString& user)
{
    BYTE number = 0;
    const SpeechLanguage* l = FindSpeechLanguage(code, number);
    i_Langue = number;
    if (l) {
        langue = l->langue;
        syntax = l->syntax;
        user = l->user;
        m_Erreur = "OK";
        return TRUE;
    }
    i_Langue = 0;
    // The table is indexed with whatever number GetLanguageFromCode returned for the code,
    // including for codes not in kSpeechLanguages.
    m_Erreur.Format("ERROR : Unsupported Language : %s (%ld)", LanguageTable[number].name, static_cast<LONG>(number));
    TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
    return FALSE;
}

// Adds or updates this database's entry in the [Databases] section of the engine's ini file. The
// entry is a count plus DBDir<n>Name and DBDir<n> pairs. Every failure sets m_Erreur and returns
// FALSE, and most of them also record a failure cause naming the file or folder.
BOOL CReco::RegisterDatabase(const CString& enginePath, const CString& dbFolder)
{
    // The registration goes to the user's own settings of the engine, never
    // into the program's folder (which may be read-only).
    const CString path = kAsrVersion == 1602 ? AsrUserSettingsPath() : GetAsrIniPath(enginePath, kAsrVersion);
    CINIFile ini;
    ClearFailureCause();
    // An empty path means there is no user folder to write to, so the method stops before touching
    // the disk.
    if (path.IsEmpty()) {
        SetFailureCause(CString("asrapi.ini"), "the user has no folder for it (HOME is not set)");
        m_Erreur = "Impossible d'ouvrir le fichier asrapi.ini";
        return FALSE;
    }
    // A folder that is there but cannot be read is not taken as missing:
    // looked at before the folder is made, and once it is there.
    const auto unreadable = [&] {
        // For versions other than 1602 the folder is never reported unreadable. The errno-style
        // code is mapped to a Win32 error before it is described.
        int err = 0;
        const std::string folder = kAsrVersion == 1602 ? UnreadableAsrSettingsFolder(err) : std::string();
        if (folder.empty()) return false;
        SetFailureCause(UnmapPath(folder),
                        "cannot read the folder: " + DescribeSystemError(Win32ErrorFromErrno(err, folder)));
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return true;
    };
    if (unreadable()) return FALSE;
    const CString folder = GetFileDir(path);
    // A missing folder is created with all its parents. A failure here stops the registration.
    if (!DirectoryExists(folder) && !CreateDirectoryPath(folder)) {
        SetFailureCause(folder, "cannot make the folder: " + DescribeSystemError(GetLastError()));
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return FALSE;
    }
    if (unreadable()) return FALSE;
    // Other runs read and register at the same time: one at a time, and the
    // file is replaced only when its entries change.
    FolderLock lock;
    // The lock file sits beside the ini file. Every return below leaves with the lock object still
    // held in this scope.
    if (!lock.Lock(AsrSettingsLockPath(path), FolderLock::exclusive)) {
        SetFailureCause(path, "cannot take its lock: " + DescribeSystemError(GetLastError()));
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return FALSE;
    }
    const bool exists = FileExists(path);
    // An existing file must load. A missing file fails only for versions other than 1602; for 1602
    // an empty ini is started and saved below.
    if (exists ? !ini.Load(path) : kAsrVersion != 1602) {
        SetFailureCause(path, "cannot read the file: " + DescribeSystemError(GetLastError()));
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return FALSE;
    }
    // The whole text, one line per entry, is compared before and after the edits to decide whether
    // saving is needed.
    const auto lines = [&ini] {
        CString text;
        for (LONG i = 0; i < ini.m_LineCount; ++i) text += ini.m_Lines[i] + "\n";
        return text;
    };
    const CString before = lines();
    // Without the section the file gets a new one, so a new file starts with just [Databases].
    if (!ini.SetSection("Databases")) (void)ini.AddSection("Databases");
    CStringArray keys;
    ini.GetKeys(keys);
    for (int i = 0; i < keys.GetSize(); ++i)
        if (ini.GetString(keys[i]).IsEmpty()) (void)ini.DeleteKey(keys[i]);
    // A negative count becomes 0. The upper bound keeps count + 1 below the largest LONG, so the
    // new entry number cannot overflow.
    const LONG count = std::clamp<LONG>(ini.GetInt("NbrOfDatabases"), 0, 0x7FFFFFFE);
    // No entry lies past the file's last line, whatever the count says.
    const LONG listed = std::min(count, ini.m_LineCount);
    LONG entry = 0;
    // The first entry whose name equals m_Nom_base_donnees wins. Later duplicates are left as they
    // are.
    for (LONG i = 1; i <= listed && entry == 0; ++i) {
        CString name;
        name.Format("DBDir%ldName", i);
        if (ini.GetString(name) == m_Nom_base_donnees) entry = i;
    }
    CString key;
    if (entry == 0) {
        // For example, a count of 3 with no match gives entry 4, NbrOfDatabases=4 and DBDir4Name
        // set to the database name.
        entry = count + 1;
        CString number;
        number.Format("%ld", entry);
        key.Format("DBDir%ldName", entry);
        if (!ini.SetString("NbrOfDatabases", number) || !ini.SetString(key, m_Nom_base_donnees)) {
            m_Erreur = "Impossible d'ouvrir le fichier " + path;
            return FALSE;
        }
    }
    // The folder is rewritten for an existing entry too, so a moved folder replaces the old one.
    key.Format("DBDir%ld", entry);
    if (!ini.SetString(key, dbFolder)) {
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return FALSE;
    }
    // Lines as they were: the file stays, not replaced under its readers.
    if ((!exists || lines() != before) && !ini.Save(path)) {
        SetFailureCause(path, "cannot write the file: " + DescribeSystemError(GetLastError()));
        m_Erreur = "Impossible d'ouvrir le fichier " + path;
        return FALSE;
    }
    // Registered: a lock file that stays is the cause left for the caller,
    // the registration kept.
    if (!lock.Release())
        SetFailureCause(AsrSettingsLockPath(path),
                        "the lock file could not be removed after use: " + DescribeSystemError(GetLastError()));
    // Reached even when the lock file stayed behind. In that case the failure cause is kept, but
    // the result is still success.
    m_Erreur = "OK";
    return TRUE;
}

// Open calls return handles, and those pass through here as well, so any value above 200 counts as
// success, just like 0.
bool CReco::IsAsrSuccess(DWORD code) { return code == 0 || code > 200; }

// On success, m_Erreur is left as it was. On failure, the engine's text for the low word of the
// code is fetched in two calls, size first and then text. Afterwards m_asrError holds that text
// call's result, not the code itself.
BOOL CReco::FormatAsrError(const char* apiName, DWORD code)
{
    if (code == 0 || code > 200 || IsAsrSuccess(code)) return TRUE;
    CString prefix;
    prefix.Format("%s : ", apiName ? apiName : "");
    // The engine's text of the error, else its number.
    CString text;
    DWORD size = 0;
    const ASRRESULT sized = AsrCall(&AsrApi::asrErrorText, DWORD(0), DWORD(0), DWORD(LOWORD(code)), nullptr, &size);
    m_asrError = static_cast<LONG>(sized);
    // The size is bounded before allocating, so a faulty size answer cannot request an oversized
    // buffer.
    if (sized == 0 && size > 0 && size <= kMaxEngineText) {
        std::string buffer(size, '\0');
        m_asrError = static_cast<LONG>(
            AsrCall(&AsrApi::asrErrorText, DWORD(0), DWORD(0), DWORD(LOWORD(code)), buffer.data(), &size));
        text = CString(buffer.c_str());
    }
    // For example, code 57 with no usable text gives "asrDbOpen : Error Nb 57". A text shorter
    // than two characters counts as no text.
    if (sized != 0 || text.GetLength() < 2) text.Format("Error Nb %d", static_cast<int>(code));
    m_Erreur = prefix + text;
    return FALSE;
}

// Walks the history from newest to oldest. A wave file is deleted only when it lies inside this
// object's recordings folder. Each entry is reset before its slot is freed, and the list is then
// emptied with no current position.
void CReco::ClearHistory()
{
    m_CurHistoryPos = -1;
    for (auto it = m_History.rbegin(); it != m_History.rend(); ++it) {
        RecoHistoryEntry* entry = it->get();
        if (!entry) continue;
        if (IsOwnRecording(entry->_WaveFile) && FileExists(entry->_WaveFile)) (void)DeleteFileForce(entry->_WaveFile);
        entry->_WaveFile.Empty();
        entry->_WavBuffer.Empty();
        entry->_F0Buffer.Empty();
        entry->_Score = -1;
        entry->_LOKATPos = -2;
        it->reset();
    }
    m_History.clear();
}

bool CReco::IsOwnRecording(const CString& path) const
{
    if (path.IsEmpty() || m_WavesDir.IsEmpty()) return false;
    // A non-empty path from the recordings folder to the file is taken as meaning the file lies
    // inside it.
    return !GetRelativePath(NormalizePath(m_WavesDir), NormalizePath(path)).IsEmpty();
}

// --- Events ---------------------------------------------------------------------

void CReco::FireResultatExiste(const CString& waveFile)
{
    // The text is converted once, before being delivered to every connected sink.
    const std::u16string message = ToBstr(waveFile);
    m_Connections.Fire([&](_IDuze1602Events& s) { s.ResultatExiste(message); });
}

void CReco::FireDebutDeParole()
{
    m_Connections.Fire([](_IDuze1602Events& s) { s.DebutDeParole(); });
}

void CReco::FireTimeOut()
{
    m_Connections.Fire([](_IDuze1602Events& s) { s.TimeOut(); });
}

void CReco::FireAttention(const CString& message)
{
    const std::u16string text = ToBstr(message);
    m_Connections.Fire([&](_IDuze1602Events& s) { s.Attention(text); });
}

void CReco::FireEndOfDiffusion()
{
    m_Connections.Fire([](_IDuze1602Events& s) { s.EndOfDiffusion(); });
}

// Connection bookkeeping is left entirely to m_Connections, and the cookie it returns is the one
// Unadvise takes.
HRESULT CReco::Advise(_IDuze1602Events* sink, DWORD* cookie) { return m_Connections.Advise(sink, cookie); }

HRESULT CReco::Unadvise(DWORD cookie) { return m_Connections.Unadvise(cookie); }

// --- Traces -------------------------------------------------------------------------

void CReco::TraceCaught(const char* name, const CString* exceptionText)
{
    CString text = CString("<--- ") + name;
    // The exception text is cut to 4095 characters before it is appended.
    if (exceptionText) text += RecoText::UncaughtException + exceptionText->Left(4095);
    else text += RecoText::UnexpectedError;
    RECO_TRACE('W', text);
}

void CReco::TraceErrorWithDump(const char* sourcePath, int line, const CString& text)
{
    // Two traces with the same source and line: first the error itself, then the whole state dump
    // as a warning.
    RecoTrace('E', sourcePath, line, GetCurrentThreadId(), text);
    RecoTrace('W', sourcePath, line, GetCurrentThreadId(), "Reco dump after error : \r\n" + BuildStateDump());
}

// --- State dump ---------------------------------------------------------------------

CString CReco::BuildStateDump()
{
    // The recorder and player dumps come first. After them each field gets its own CRLF-ended
    // line, and the vocabulary and history appear as braced lists with a comma after every element
    // but the last.
    CString d = "<*** Reco General State ***>\r\n";
    d += DumpRecorder();
    d += DumpPlayer();
    auto line = [&d](const CString& text) { d += text + "\r\n"; };
    auto format = [](const WAVEFORMATEX& f) {
        CString text;
        text.Format("{%ld, %ld, %ld, %ld, %ld}", static_cast<LONG>(f.wFormatTag), static_cast<LONG>(f.nChannels),
                    static_cast<LONG>(f.nSamplesPerSec), static_cast<LONG>(f.nAvgBytesPerSec),
                    static_cast<LONG>(f.nBlockAlign));
        return text;
    };
    line(CString("m_bSendEventRE = ") + (m_bSendEventRE ? "TRUE : Send 'RESULTAT EXISTE' events"
                                                        : "FALSE : Does not send 'RESULTAT EXISTE' events"));
    line("m_engineState = " + Number(m_engineState) + " : " + GetEngineStateName(m_engineState));
    line(CString("m_VocaAvecTranscriptions = ") +
         (m_VocaAvecTranscriptions ? "TRUE : Voca with transcriptions" : "FALSE : Voca without transcriptions"));
    line("m_CodeLangue = " + m_CodeLangue);
    line(CString("m_RecoDepuisBuffer = ") + (m_RecoDepuisBuffer ? "TRUE" : "FALSE"));
    line("m_TimeOut = " + Number(m_TimeOut) + "ms");
    line(CString("m_bUseNBest = ") + (m_bUseNBest ? "TRUE : Use severals alternatives (nuages)"
                                                  : "FALSE : Does not use severals alternatives (nuages)"));
    line("m_Nom_base_donnees = " + m_Nom_base_donnees);
    line("m_Erreur = " + m_Erreur);
    line("m_asrError = " + Number(m_asrError));
    line("m_hDb = " + Hex(m_hDb) + " (Base de donn\xE9" "es)");
    line("m_hAsr = " + Hex(m_hAsr) + " (Moteur)");
    line("m_hCtx = " + Hex(m_hCtx) + " (Contexte)");
    line("m_hCtxNug = " + Hex(m_hCtxNug) + " (Contexte Nuage)");
    line("m_WaveFormatLH = " + format(m_WaveFormatLH));
    line("m_WaveFormatIn = " + format(m_WaveFormatIn));
    line("m_User = " + m_User);
    line("m_Langue = " + m_Langue);
    line("m_Syntax = " + m_Syntax);
    line("m_EnginePath = " + m_EnginePath);
    line("m_DBPath = " + m_DBPath);
    line("i_Langue = " + Number(i_Langue) + " (Id lesson Language)");
    line("m_IdTimer = " + Number(static_cast<LONG>(m_IdTimer)));
    d += "m_Vocabulaire = {\r\n";
    for (int i = 0; i < m_Vocabulaire.GetSize(); ++i)
        line("\t" + m_Vocabulaire[i] + (i + 1 < m_Vocabulaire.GetSize() ? "," : ""));
    d += "}\r\n";
    line("m_Chaine = " + m_Chaine);
    line("m_ScoreLH = " + Number(m_ScoreLH));
    line("m_Index = " + Number(m_Index));
    line("m_VersionMajor = " + m_VersionMajor);
    line("m_VersionMinor = " + m_VersionMinor);
    line("_ErrLocAsr = " + Hex(_ErrLocAsr));
    line("_ErrLocCtx = " + Hex(_ErrLocCtx));
    line("_ErrLocKey = " + _ErrLocKey);
    line(CString("_ErrLocFini = ") + (_ErrLocFini ? "TRUE" : "FALSE"));
    line("_ErrLocMalPrononce = " + Number(_ErrLocMalPrononce));
    // The global may point at another CReco than this one, so it is printed as it stands.
    line("m_TheCurrentReco = " + Hex(TheCurrentReco.load()));
    line("m_WavesDir = " + m_WavesDir);
    line("m_WavFileName = " + m_WavFileName);
    line("m_BufferIn = " + Hex(m_BufferIn));
    line("_BufferInLength = " + Number(_BufferInLength));
    line("m_CurHistoryPos = " + Number(m_CurHistoryPos));
    d += "m_History = {\r\n";
    const size_t slots = m_History.size();
    for (size_t i = 0; i < slots; ++i) {
        const RecoHistoryEntry* entry = m_History[i].get();
        CString label;
        label.Format("%ld. ", static_cast<LONG>(i));
        label += Hex(entry);
        const char* comma = i + 1 < slots ? "," : "";
        if (!entry) {
            // An empty slot shows only its number, its null address and {}.
            line("\t" + label + "{}" + comma);
            continue;
        }
        line("\t" + label + " : {");
        line("\t\t_WaveFile = " + entry->_WaveFile);
        line("\t\t_WavBuffer = " + entry->_WavBuffer);
        line("\t\t_F0Buffer = " + entry->_F0Buffer);
        line("\t\t_Score = " + Number(entry->_Score));
        line("\t\t_LOKATPos = " + Number(entry->_LOKATPos));
        line(CString("\t}") + comma);
    }
    d += "}\r\n";
    d += "</*** Reco General State ***>\r\n";
    return d;
}

// --- Members of this part ------------------------------------------------------------

HRESULT CReco::VersionMajor(std::u16string* major)
{
    // A null output pointer gives S_FALSE and changes nothing.
    return Guarded("VersionMajor", [&] {
        if (!major) return S_FALSE;
        *major = ToBstr(m_VersionMajor);
        return S_OK;
    });
}

HRESULT CReco::VersionMinor(std::u16string* minor)
{
    return Guarded("VersionMinor", [&] {
        if (!minor) return S_FALSE;
        *minor = ToBstr(m_VersionMinor);
        return S_OK;
    });
}

// Not run through Guarded: a plain read of the position, with -1 meaning no current entry.
HRESULT CReco::get_HistoryPos(LONG* value)
{
    if (!value) return S_FALSE;
    *value = m_CurHistoryPos;
    return S_OK;
}

HRESULT CReco::get_HistorySize(LONG* value)
{
    // The count includes slots whose entry was reset.
    if (!value) return S_FALSE;
    *value = static_cast<LONG>(m_History.size());
    return S_OK;
}

HRESULT CReco::Dump(std::u16string* r)
{
    return Guarded("Dump", [&] {
        if (!r) return S_FALSE;
        *r = ToBstr(BuildStateDump());
        return S_OK;
    });
}

// Moves recordings to a new unique folder under the given parent, falling back to the temp folder
// for an empty one. The new folder is made first, then the old folder and its recordings are
// deleted.
HRESULT CReco::SetTempDirectory(const std::u16string& newTempDir)
{
    return Guarded("SetTempDirectory", [&] {
        CString parent = AddBackslash(FromBstr(newTempDir));
        if (parent.IsEmpty()) parent = GetTempDir();
        // The new folder is made before the old one goes: a folder that
        // cannot be made leaves the old one in use. One inside the old
        // folder would go with it.
        const CString oldDir = NormalizePath(m_WavesDir), newParent = NormalizePath(parent);
        // For example, with the old folder C:\T\a1, a parent of C:\T\a1 or C:\T\a1\x is refused,
        // because deleting the old folder would take the new one with it.
        if (!oldDir.IsEmpty() &&
            (newParent.CompareNoCase(oldDir) == 0 || !GetRelativePath(oldDir, newParent).IsEmpty())) {
            TraceErrorWithDump(kTraceUnit, __LINE__, "SetTempDirectory : " + parent + " is inside " + m_WavesDir);
            return S_FALSE;
        }
        const CString made = CreateUniqueTempDir(parent);
        if (made.IsEmpty()) {
            TraceErrorWithDump(kTraceUnit, __LINE__, "SetTempDirectory : Can't create a folder in " + parent);
            return S_FALSE;
        }
        if (!m_WavesDir.IsEmpty() && !DeleteTree(m_WavesDir, true)) RECO_TRACE('W', "Can't delete " + m_WavesDir);
        m_WavesDir = made;
        return S_OK;
    });
}

// --- Engine session ----------------------------------------------------------------

namespace {

// Engine status callback. It records the state, then stores the result of the detail query in
// m_asrError.
void StatusHandler(DWORD recogniser, DWORD state, DWORD detail)
{
    CReco* reco = TheCurrentReco.load();
    if (!reco) {
        RECO_TRACE('W', "StatusHandler, but no more reco!");
        return;
    }
    reco->m_engineState = static_cast<LONG>(state);
    RECO_TRACE('M', GetEngineStateName(reco->m_engineState));
    // asrStatusDetail is handed the address of detail, so the check below reads detail as that
    // call left it.
    reco->m_asrError = static_cast<LONG>(AsrCall(&AsrApi::asrStatusDetail, recogniser, &detail));
    if (state == 6 && detail != 0) {
        // The time-out counts from the start of speech.
        reco->KillTimeOutTimer();
        reco->ArmTimeOutTimer();
        if (reco->m_bSendEventRE) reco->FireDebutDeParole();
        else RECO_TRACE('M', "D\xE9" "but de parole not sent");
    }
}

void ErrorHandler(DWORD a, DWORD b, DWORD code)
{
    CReco* reco = TheCurrentReco.load();
    if (!reco) {
        RECO_TRACE('W', "ErrorHandler, but no more reco!");
        return;
    }
    // The buffer is 256 bytes, and its last byte is forced to 0 so the trace stops inside it,
    // whatever the engine wrote.
    char text[256] = {};
    DWORD size = sizeof text;
    reco->m_asrError = static_cast<LONG>(AsrCall(&AsrApi::asrErrorText, a, b, code, text, &size));
    text[sizeof text - 1] = '\0';
    RECO_TRACE('W', text);
}

// Dispatches on the low word of kind, but only when userData is the current object, which is the
// user data InitEngine registered.
DWORD ExNotifyHandler(DWORD notification, DWORD, DWORD kind, DWORD, void* userData)
{
    CReco* reco = TheCurrentReco.load();
    if (!reco) {
        RECO_TRACE('E', "ExNotifyHandler, but no more reco!");
    } else if (userData != reco) {
        reco->TraceErrorWithDump(kTraceUnit, __LINE__, "Notification with object problem !");
    } else {
        switch (LOWORD(kind)) {
        case 1: reco->QueryResult(notification); break;
        case 2: RECO_TRACE('W', "No Learning"); break;
        case 4: (void)reco->ReportSignalQuality(notification); break;
        default: break;
        }
    }
    (void)AsrCall(&AsrApi::asrNotifyRelease, notification);
    return 0;
}

}  // namespace

// Fires once the speech time-out elapses. It stops the engine, records "Time Out" with no current
// history entry, reports the failure and fires TimeOut if events were on. Finally it deletes the
// current recording, but only one inside the recordings folder.
void TimeOutTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    CReco* reco = TheCurrentReco.load();
    if (!reco) {
        RECO_TRACE('W', "Timer callback called without object");
        return;
    }
    // StopEngine clears m_bSendEventRE, so the flag is saved here and restored afterwards; the
    // event decision uses the saved value.
    const BOOL send = reco->m_bSendEventRE;
    reco->StopEngine();
    reco->m_bSendEventRE = send;
    reco->m_Chaine = "Time Out";
    reco->m_CurHistoryPos = -1;  // no entry: nothing of a previous one answers
    reco->TellRecordingFailure();
    if (send) reco->FireTimeOut();
    else RECO_TRACE('M', "TimeOut not sent");
    if (reco->IsOwnRecording(reco->m_WavFileName)) (void)DeleteFile(reco->m_WavFileName);
    reco->m_WavFileName.Empty();
}

// Opens the recogniser with the three handlers and this object as user data. The handle is also
// kept in m_asrError, and the state is reset to 0. On failure the handle is cleared, so later code
// sees no recogniser.
BOOL CReco::InitEngine()
{
    RECO_TRACE('M', "---> Init du moteur");
    m_hAsr = AsrCall(&AsrApi::asrRecOpenEx, m_hDb, "Win32", DWORD(0), &ErrorHandler, &StatusHandler, &ExNotifyHandler,
                     static_cast<void*>(this));
    m_asrError = static_cast<LONG>(m_hAsr);
    m_engineState = 0;
    if (m_hAsr == 0 || !FormatAsrError("asrRecOpenEx", m_hAsr)) {
        // A zero handle passes FormatAsrError as success, so its message is set here instead.
        if (m_hAsr == 0) m_Erreur = "asrRecOpenEx : no recogniser";
        RECO_TRACE('W', m_Erreur);
        m_hAsr = 0;
        return FALSE;
    }
    RECO_TRACE('M', "<--- Init du moteur OK");
    return TRUE;
}

// Looks the name up in the database's user list, fetched in two calls: size, then list. For
// example, the list "anna\0bob\0\0" with the name "bob" gives TRUE. A name with no terminating 0
// byte is not accepted.
BOOL CReco::UserExists(const CString& name)
{
    DWORD size = 0;
    m_asrError = static_cast<LONG>(AsrCall(&AsrApi::asrDbQuery, m_hDb, DWORD(2), nullptr, &size));
    // A failed query, an empty answer or one above kMaxEngineText is treated as no such user.
    if (m_asrError != 0 || size == 0 || size > kMaxEngineText) return FALSE;
    std::string list(size, '\0');
    m_asrError = static_cast<LONG>(AsrCall(&AsrApi::asrDbQuery, m_hDb, DWORD(2), static_cast<void*>(list.data()), &size));
    if (m_asrError != 0) return FALSE;
    // Names each ending with a 0 byte, the list with an empty one.
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        const std::string entry = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.empty()) break;
        if (end != std::string::npos && entry == name.str()) return TRUE;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return FALSE;
}

// An empty name gives an empty result, and an existing user is returned unchanged. Otherwise the
// user is created, registered and enabled for m_Langue, stopping at the first failure. m_Langue
// must therefore be set before this call.
CString CReco::CreateUser(const CString& name)
{
    if (name.IsEmpty()) {
        RECO_TRACE('W', "Utilisateur = NULL ou \"\"");
        return CString();
    }
    if (UserExists(name)) {
        CString text;
        text.Format("Utilisateur %s existant", name.c_str());
        RECO_TRACE('M', text);
        return name;
    }
    bool ok = FormatAsrError("asrUsrCreate", AsrCall(&AsrApi::asrUsrCreate, m_hDb, name.c_str()));
    ok = ok && FormatAsrError("asrUsrRegister",
                              AsrCall(&AsrApi::asrUsrRegister, m_hDb, name.c_str(), DWORD(0), m_Langue.c_str()));
    ok = ok && FormatAsrError("asrUsrEnable",
                              AsrCall(&AsrApi::asrUsrEnable, m_hDb, name.c_str(), m_Langue.c_str(), DWORD(1)));
    if (ok) return name;
    RECO_TRACE('W', m_Erreur);
    // The engine's own text has already been traced, so m_Erreur now carries only the name that
    // failed.
    m_Erreur.Format("ERREUR : creation user %s", name.c_str());
    return CString();
}

// Opens the database once, and the recogniser and acquisition once; later calls return 1 with
// nothing redone. Without a ready sound card it answers S_OK with 0. The history is cleared on
// every call that gets past the sound-card check.
HRESULT CReco::Initialisation(LONG* pRes)
{
    LONG local = 0;
    // A null out pointer writes into a local instead, so the code below needs no null checks.
    LONG& res = pRes ? *pRes : local;
    return Guarded("Initialisation", [&]() -> HRESULT {
        res = 0;
        m_Erreur.Empty();
        RECO_TRACE('M', "---> Initialisation()");
        if (!m_bSoundCardOk) {
            RECO_TRACE('W', "<--- Initialisation : SoundCard not ready");
            return S_OK;
        }
        ClearHistory();
        if (m_hDb == 0) {
            if (m_EnginePath.IsEmpty()) {
                m_Erreur = "ASR not found in registry.";
                TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
                return S_FALSE;
            }
            // The library is loaded only once; later calls reuse it.
            if (!IsAsrEngineLoaded() && !LoadAsrEngine(m_EnginePath, kAsrVersion)) {
                m_Erreur = "Can't load DLL L&H1602 (" + m_EnginePath + ")";
                TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
                return S_FALSE;
            }
            if (!RegisterDatabase(m_EnginePath, m_DBPath)) {
                m_Erreur = "Probl\xE8" "me mise \xE0 jour Moteur/DB dans Fichier ini";
                RECO_TRACE('W', m_Erreur);
                return S_FALSE;
            }
            // The cause is saved before the open, so only a cause the engine set during asrDbOpen
            // gets appended to the message.
            const FailureCause before = GetFailureCause();
            m_hDb = AsrCall(&AsrApi::asrDbOpen, m_Nom_base_donnees.c_str());
            m_asrError = static_cast<LONG>(m_hDb);
            if (m_hDb == 0 || !FormatAsrError("asrDbOpen", m_hDb)) {
                if (m_hDb == 0) m_Erreur = "asrDbOpen : no database";
                // The file the engine could not use and why, where it says.
                const FailureCause cause = GetFailureCause();
                if (!cause.IsEmpty() && (cause.file != before.file || cause.reason != before.reason))
                    m_Erreur += CString((": " + MapPath(cause.file.c_str()) + ": " + cause.reason).c_str());
                TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
                m_hDb = 0;
                return S_FALSE;
            }
        }
        // With the recogniser already open, mode, parameters and acquisition are all skipped.
        if (m_hAsr != 0) {
            res = 1;
            return S_OK;
        }
        if (!InitEngine()) {
            m_Erreur = "Failed to initialize engine";
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        if (!FormatAsrError("asrRecSetMode", AsrCall(&AsrApi::asrRecSetMode, m_hAsr, DWORD(2)))) {
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
        // Pairs of parameter id and value. Each result lands in m_asrError and is overwritten by
        // the next one; none of them stops initialisation.
        const LONG parameters[][2] = {{9, 18}, {13, 0}, {6, m_NoiseToVoiceJump}, {4, 500}, {8, 40},
                                      {12, 0}, {1, 0},  {5, 0},                  {11, 2000}, {7, 0}};
        for (const auto& p : parameters) {
            const LONG value = p[1];
            m_asrError = static_cast<LONG>(
                AsrCall(&AsrApi::asrRecSetParam, m_hAsr, DWORD(p[0]), static_cast<const void*>(&value), DWORD(4)));
        }
        m_WaveFormatLH = MonoPcm16(11025);
        m_WaveFormatIn = m_WaveFormatLH;
        // The input format differs only in rate and bytes per second. For example, with 2-byte
        // blocks, 22050 gives 44100 bytes per second.
        m_WaveFormatIn.nSamplesPerSec = static_cast<DWORD>(m_SampleRate);
        m_WaveFormatIn.nAvgBytesPerSec = static_cast<DWORD>(m_SampleRate) * m_WaveFormatIn.nBlockAlign;
        // When reading from a buffer, the engine is given the 11025 format. Otherwise it is given
        // its own input.
        const ASRRESULT acquisition =
            m_RecoDepuisBuffer ? AsrCall(&AsrApi::asrRecAcqOpenEx, m_hAsr, static_cast<const WAVEFORMATEX*>(&m_WaveFormatLH), DWORD(0))
                               : AsrCall(&AsrApi::asrRecAcqOpenEx, m_hAsr, kAsrOwnInput, DWORD(2));
        if (!FormatAsrError("asrRecAcqOpenEx", acquisition)) {
            RECO_TRACE('W', m_Erreur);
            return S_FALSE;
        }
        RECO_TRACE('M', "<--- Initialisation : OK");
        res = 1;
        m_Erreur = "OK";
        return S_OK;
    });
}

// Answers 1 only when the engine answers the language query and a .nug file named after the code
// exists in m_DBPath. An unknown code answers 0 with S_OK. A missing database triggers
// Initialisation first.
HRESULT CReco::IsLanguageOk(const std::u16string& lang, LONG* ok)
{
    LONG local = 0;
    LONG& answer = ok ? *ok : local;
    return Guarded("IsLanguageOk", [&]() -> HRESULT {
        answer = 0;
        const CString code = FromBstr(lang);
        RECO_TRACE('M', "---> IsLanguageOk(" + code + ")");
        if (m_hDb == 0) {
            LONG initialised = 0;
            (void)Initialisation(&initialised);
            if (initialised == 0) return S_FALSE;
        }
        // Asking changes nothing of the object's language.
        BYTE number = 0;
        const SpeechLanguage* language = FindSpeechLanguage(code, number);
        if (!language) return S_OK;
        DWORD size = 0;
        m_asrError = static_cast<LONG>(
            AsrCall(&AsrApi::asrDbQueryLanguage, m_hDb, language->langue, DWORD(6), nullptr, &size));
        if (m_asrError != 0) {
            RECO_TRACE('W', "Big problem with IsLanguageOK, L&H have no answer");
            return S_OK;
        }
        // The buffer is bounded by kMaxEngineText, and the second call is given that bound as its
        // size.
        std::string data(std::min(size, kMaxEngineText), '\0');
        DWORD dataSize = static_cast<DWORD>(data.size());
        m_asrError = static_cast<LONG>(AsrCall(&AsrApi::asrDbQueryLanguage, m_hDb, language->langue, DWORD(6),
                                               static_cast<void*>(data.data()), &dataSize));
        answer = m_asrError == 0 && FileExists(m_DBPath + code + ".nug") ? 1 : 0;
        RECO_TRACE('M', CString("---> IsLanguageOk() : ") + (answer ? "true" : "false"));
        return S_OK;
    });
}

HRESULT CReco::GetEngineState(LONG* state)
{
    return Guarded("GetEngineState", [&]() -> HRESULT {
        RECO_TRACE('M', "---> GetEngineState()");
        // A null pointer still gets S_OK, with only the traces done.
        if (state) *state = m_engineState;
        RECO_TRACE('M', CString("<--- GetEngineState : ") + GetEngineStateName(m_engineState));
        return S_OK;
    });
}

BOOL CReco::WaitForState(LONG target) { return WaitForState(target, m_StateWaitMs); }

// A target of -1 accepts states 0 to 4. Messages are pumped while waiting, so the engine callbacks
// that change m_engineState can run.
BOOL CReco::WaitForState(LONG target, DWORD timeoutMs)
{
    const auto reached = [this, target] {
        const LONG state = m_engineState;
        return target == -1 ? (state == 4 || (state >= 0 && state <= 3)) : state == target;
    };
    if (reached() || PumpRecoMessages(reached, timeoutMs)) return TRUE;
    const LONG state = m_engineState;
    CString text;
    text.Format("WaitForState(%ld) : time out in state %ld (%s)", target, state, GetEngineStateName(state));
    RECO_TRACE('W', text);
    return FALSE;
}

void CReco::KillTimeOutTimer()
{
    // Id 0 means no timer is set.
    if (m_IdTimer == 0) return;
    (void)KillTimer(nullptr, m_IdTimer);
    m_IdTimer = 0;
}

void CReco::ArmTimeOutTimer()
{
    // A time-out of 0 or below arms nothing. If SetTimer fails it returns 0, which leaves no
    // timer.
    if (m_TimeOut <= 0 || m_IdTimer != 0) return;
    m_IdTimer = static_cast<UINT>(SetTimer(nullptr, 0, static_cast<UINT>(m_TimeOut), &TimeOutTimerProc));
}

// Always turns events off and kills the timer, even without a recogniser. With one, it breaks
// recognition in states 5 to 7, stops recording from the buffer, and waits for a state that
// WaitForState(-1) accepts.
void CReco::StopEngine()
{
    RECO_TRACE('M', "---> Arret du moteur");
    m_bSendEventRE = FALSE;
    KillTimeOutTimer();
    if (m_hAsr == 0) return;
    // Without the engine library no report can come to wait for.
    const bool engine = IsAsrEngineLoaded();
    DWORD state = 0;
    if (engine) {
        if (!FormatAsrError("asrRecGetState", AsrCall(&AsrApi::asrRecGetState, m_hAsr, &state))) {
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
        } else if (state == 5 || state == 6 || state == 7) {
            if (!FormatAsrError("asrRecBreak : ", AsrCall(&AsrApi::asrRecBreak, m_hAsr)))
                RECO_TRACE('W', "==== Rien compris===" + m_Erreur);
        }
    }
    if (m_RecoDepuisBuffer) StopRecording();
    if (engine) (void)WaitForState(-1);
    RECO_TRACE('M', "<--- Arret du moteur OK");
}

// Only stops recognition. Handles stay open until CloseEngineObjects runs.
HRESULT CReco::FermerMoteur()
{
    return Guarded("FermerMoteur", [&]() -> HRESULT {
        RECO_TRACE('M', "---> FermerMoteur()");
        StopEngine();
        m_Erreur = "OK";
        RECO_TRACE('M', "<--- FermerMoteur");
        return S_OK;
    });
}

// An empty word list returns at once, without closing any context. Otherwise recognition is
// stopped, contexts are deactivated, and the cloud and main contexts are closed.
HRESULT CReco::DetruireVocabulaire()
{
    return Guarded("DetruireVocabulaire", [&]() -> HRESULT {
        RECO_TRACE('M', "---> DetruireVocabulaire()");
        if (m_Vocabulaire.GetSize() == 0) {
            RECO_TRACE('M', "<--- DetruireVocabulaire");
            return S_OK;
        }
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- DetruireVocabulaire ERROR");
                return S_FALSE;
            }
        }
        StopEngine();
        if (!FormatAsrError("asrRecCtxDeactivate", AsrCall(&AsrApi::asrRecCtxActivate, m_hAsr,
                                                           static_cast<const AsrActivation*>(nullptr), DWORD(0), DWORD(0))))
            RECO_TRACE('W', m_Erreur);
        if (m_hCtxNug != 0) {
            const ASRRESULT closed = AsrCall(&AsrApi::asrCtxClose, m_hCtxNug, DWORD(0));
            // A result of 0 is skipped before FormatAsrError, so only non-zero failures are
            // formatted.
            if (closed != 0 && !FormatAsrError("asrCtxClose", closed)) RECO_TRACE('W', m_Erreur);
            m_hCtxNug = 0;
        }
        if (!FormatAsrError("asrCtxClose", AsrCall(&AsrApi::asrCtxClose, m_hCtx, DWORD(0)))) RECO_TRACE('W', m_Erreur);
        m_hCtx = 0;
        // Emptying the list is what lets a later call return early.
        m_Vocabulaire.RemoveAll();
        m_Erreur = "OK";
        RECO_TRACE('M', "<--- DetruireVocabulaire");
        return S_OK;
    });
}

HRESULT CReco::get_CodeLangue(std::u16string* value)
{
    return Guarded("get_CodeLangue", [&]() -> HRESULT {
        if (value) *value = ToBstr(m_CodeLangue);
        m_Erreur = "OK";
        return S_OK;
    });
}

// Switches the language: the old user is deleted with its vocabulary, and a user for the new
// language is created. The same code returns at once. m_CodeLangue changes only once the new user
// exists.
HRESULT CReco::put_CodeLangue(const std::u16string& value)
{
    return Guarded("put_CodeLangue", [&]() -> HRESULT {
        const CString code = FromBstr(value);
        RECO_TRACE('M', "---> put_CodeLangue(" + code + ")");
        if (code == m_CodeLangue) {
            RECO_TRACE('M', "<--- put_CodeLangue OK (inchang\xE9)");
            return S_OK;
        }
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- put_CodeLangue ERROR");
                return S_FALSE;
            }
        }
        // A language neither the table nor the engine has changes nothing.
        BYTE number = 0;
        const SpeechLanguage* language = FindSpeechLanguage(code, number);
        DWORD size = 0;
        if (language) {
            m_asrError = static_cast<LONG>(
                AsrCall(&AsrApi::asrDbQueryLanguage, m_hDb, language->langue, DWORD(6), nullptr, &size));
        }
        // The table and the engine must both know the language. A non-zero answer to the size
        // query counts as unknown.
        if (!language || m_asrError != 0) {
            m_Erreur.Format("ERROR : Unsupported Language : %s (%ld)", LanguageTable[number].name,
                            static_cast<LONG>(number));
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        // The old user is deleted only when it exists in the database. StopEngine and
        // DetruireVocabulaire run first because its contexts depend on it.
        if (!m_User.IsEmpty() && UserExists(m_User)) {
            StopEngine();
            (void)DetruireVocabulaire();
            if (!FormatAsrError("asrUsrDelete", AsrCall(&AsrApi::asrUsrDelete, m_hDb, m_User.c_str())))
                RECO_TRACE('W', m_Erreur);
        }
        (void)GetLanguageInfo(code, m_Langue, m_Syntax, m_User);
        if (CreateUser(m_User).IsEmpty()) {
            m_Erreur = "PAS OK";
            RECO_TRACE('W', "<--- put_CodeLangue ERROR");
            return S_FALSE;
        }
        m_CodeLangue = code;
        m_Erreur = "OK";
        RECO_TRACE('M', "<--- put_CodeLangue OK");
        return S_OK;
    });
}

// --- Vocabularies ----------------------------------------------------------------------

namespace {

// Transcription headers by the number of the course language.
const struct {
    BYTE number;
    const char* header;
} kTranscriptionHeaders[] = {
    {18, "([L=Ger,C=d,T=\"Pm(L&H+)\"]"},  {17, "([L=Fre,C=f,T=\"Pm(L&H+)\"]"},
    {33, "([L=Spa,C=e,T=\"Pm(L&H+)\"]"},  {14, "([L=Eng,C=GB,T=\"Pm(L&H+)\"]"},
    {15, "([L=Eng,C=USA,T=\"Pm(L&H+)\"]"}, {13, "([L=nl,C=NDL,T=\"Pm(L&H+)\"]"},
    {23, "([L=Ita,C=it,T=\"Pm(L&H+)\"]"},  {43, "([T=\"A(L&H+)\"]"},
    {42, "([T=\"Pm(L&H+)\"]"},
};

// The largest ".nug" file: a count and 65535 texts of 255 bytes.
constexpr DWORD kMaxNugSize = 2 + 65535u * 256u;

}  // namespace

// The last entry matching i_Langue wins. With none, the result is just the text followed by ")".
// For example, i_Langue 17 and "abc" give the 17 header, then abc, then ")".
CString CReco::GetTranscriptionHeader(const CString& text)
{
    CString header;
    for (const auto& h : kTranscriptionHeaders)
        if (h.number == i_Langue) header = h.header;
    return header + text + ")";
}

// The layout is a two-byte little-endian count, then each text as one length byte followed by its
// bytes. For example, 02 00 03 a b c 01 x gives "abc" and "x". Texts are appended only when all of
// them read; bytes past the last text are ignored.
BOOL CReco::ParseNug(const std::string& bytes, CStringArray& texts)
{
    if (bytes.size() < 2) return FALSE;
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    const unsigned count = byte(0) | (byte(1) << 8);
    size_t at = 2;
    CStringArray read;
    for (unsigned i = 0; i < count; ++i) {
        if (at >= bytes.size()) return FALSE;
        const size_t length = byte(at++);
        // Compared as a remaining length, so a length past the end fails instead of reading beyond
        // the bytes.
        if (bytes.size() - at < length) return FALSE;
        read.Add(CString(bytes.data() + at, static_cast<int>(length)));
        at += length;
    }
    texts.Append(read);
    return TRUE;
}

BOOL CReco::ReadNug(CStringArray& texts)
{
    const CString path = m_DBPath + m_CodeLangue + ".nug";
    const DWORD size = GetFileSizeByName(path);
    CString bytes;
    // 0xFFFFFFFF is taken as a failed size query. Sizes above kMaxNugSize are refused before
    // reading.
    if (size == 0xFFFFFFFF || size > kMaxNugSize || !ReadBinaryFile(path, bytes)) return FALSE;
    CStringArray read;
    if (!ParseNug(bytes.str(), read)) return FALSE;
    for (int i = 0; i < read.GetSize(); ++i) texts.Add(GetTranscriptionHeader(read[i]));
    return TRUE;
}

// The file is read even when the cloud context already exists; then it is kept and TRUE is
// returned. Words are named Nug000, Nug001 and so on by position, the names
// InitialisationVocaAvecNug activates.
BOOL CReco::CreateNugVocabulary()
{
    CStringArray texts;
    if (!ReadNug(texts)) return FALSE;
    if (m_hCtxNug != 0) return TRUE;
    m_hCtxNug = AsrCall(&AsrApi::asrCtxOpenTemp, m_hDb, m_User.c_str(), m_Langue.c_str(), m_Syntax.c_str());
    if (m_hCtxNug == 0 || !FormatAsrError("asrCtxOpenTemp", m_hCtxNug)) {
        if (m_hCtxNug == 0) m_Erreur = "asrCtxOpenTemp : no context";
        RECO_TRACE('W', m_Erreur);
        m_hCtxNug = 0;
        return FALSE;
    }
    for (int i = 0; i < texts.GetSize(); ++i) {
        CString name;
        name.Format("Nug%03d", i);
        const ASRRESULT added = AsrCall(&AsrApi::asrCtxAddWordEx, m_hCtxNug, DWORD(0), "Word", name.c_str(), DWORD(0),
                                        DWORD(0), texts[i].c_str(), DWORD(texts[i].GetLength() + 1));
        // A word that fails is only traced, and the rest are still added.
        if (!FormatAsrError("asrCtxAddWordEx", added)) RECO_TRACE('W', m_Erreur);
    }
    return TRUE;
}

// Opens a temporary context, adds each word, activates the context alone and sets three
// parameters. With transcriptions, words are named by index ("0", "1", …) and wrapped with the
// language header; without, the word text is its own name.
BOOL CReco::CreateVocabulary()
{
    RECO_TRACE('M', "---> Cr\xE9" "ation du vocabulaire");
    m_hCtx = AsrCall(&AsrApi::asrCtxOpenTemp, m_hDb, m_User.c_str(), m_Langue.c_str(), m_Syntax.c_str());
    if (m_hCtx == 0 || !FormatAsrError("asrCtxOpenTemp", m_hCtx)) {
        if (m_hCtx == 0) m_Erreur = "asrCtxOpenTemp : no context";
        RECO_TRACE('W', m_Erreur + " [user : " + m_User + ", langue : " + m_Langue + ", syntaxe : " + m_Syntax + "]");
        m_hCtx = 0;
        return FALSE;
    }
    for (int i = 0; i < m_Vocabulaire.GetSize(); ++i) {
        ASRRESULT added = 0;
        if (m_VocaAvecTranscriptions) {
            CString name;
            name.Format("%d", i);
            const CString transcription = GetTranscriptionHeader(m_Vocabulaire[i]);
            added = AsrCall(&AsrApi::asrCtxAddWordEx, m_hCtx, DWORD(0), "Word", name.c_str(), DWORD(0), DWORD(0),
                            transcription.c_str(), DWORD(transcription.GetLength() + 1));
        } else {
            added = AsrCall(&AsrApi::asrCtxAddWordEx, m_hCtx, DWORD(0), "Word", m_Vocabulaire[i].c_str(), DWORD(0),
                            DWORD(0), static_cast<const char*>(nullptr), DWORD(0));
        }
        // The first word that fails stops the build with FALSE, naming its index and text.
        if (!FormatAsrError("asrCtxAddWordEx", added)) {
            CString where;
            where.Format("Transcription : [ i=%ld, Voca[i]=%s ]\r\n", static_cast<LONG>(i), m_Vocabulaire[i].c_str());
            RECO_TRACE('W', m_Erreur + where);
            return FALSE;
        }
    }
    AsrActivation activation{m_hCtx, {}};
    if (!FormatAsrError("asrRecCtxActivate", AsrCall(&AsrApi::asrRecCtxActivate, m_hAsr,
                                                     static_cast<const AsrActivation*>(&activation), DWORD(1), DWORD(0)))) {
        RECO_TRACE('W', m_Erreur);
        return FALSE;
    }
    const LONG parameters[][2] = {{2, 150}, {0, 600}, {3, 30}};
    for (const auto& p : parameters) {
        const LONG value = p[1];
        m_asrError = static_cast<LONG>(
            AsrCall(&AsrApi::asrRecSetParam, m_hAsr, DWORD(p[0]), static_cast<const void*>(&value), DWORD(4)));
    }
    RECO_TRACE('M', "<--- Cr\xE9" "ation du vocabulaire OK");
    m_Erreur = "OK";
    return TRUE;
}

// Replaces the vocabulary with the bar-separated words and empties the recordings folder. For
// example, "chat | chien" becomes "chat | chien|", which gives "chat" and "chien". An empty text
// gives one empty word.
HRESULT CReco::InitialisationVocabulaire(const std::u16string& vocabulaire, LONG* pRes)
{
    LONG local = 0;
    LONG& res = pRes ? *pRes : local;
    return Guarded("InitialisationVocabulaire", [&]() -> HRESULT {
        res = 0;
        const CString given = FromBstr(vocabulaire);
        RECO_TRACE('M', "---> InitialisationVocabulaire(" + given + ")");
        if (!m_bSoundCardOk) {
            RECO_TRACE('W', "<--- InitialisationVocabulaire : SoundCard not ready");
            return S_OK;
        }
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- InitialisationVocabulaire ERROR");
                return S_FALSE;
            }
        }
        ClearHistory();
        // The folder is deleted and made again, so recordings of the previous vocabulary go with
        // it.
        if (!m_WavesDir.IsEmpty()) {
            (void)DeleteTree(m_WavesDir, true);
            if (!CreateDirectoryPath(m_WavesDir)) RECO_TRACE('W', "Can't create " + m_WavesDir);
        }
        (void)DetruireVocabulaire();
        CString text = given;
        text.Trim();
        if (text.Right(1) != "|") text += "|";
        while (!text.IsEmpty()) {
            const int bar = text.Find('|');
            CString item = text.Left(bar);
            item.TrimLeft(' ');
            item.TrimRight(' ');
            RECO_TRACE('M', item);
            m_Vocabulaire.Add(item);
            text = text.Mid(bar + 1);
        }
        // Plain vocabularies use no alternatives.
        m_bUseNBest = 0;
        if (!CreateVocabulary()) {
            TraceErrorWithDump(kTraceUnit, __LINE__, "Can't create vocabulary\r\n[" + given + "]\r\n" + m_Erreur);
            return S_FALSE;
        }
        // These run after CreateVocabulary, so they replace the values it set for ids 0 and 3.
        const LONG parameters[][2] = {{2, 150}, {0, 2000}, {3, 75}};
        for (const auto& p : parameters) {
            const LONG value = p[1];
            m_asrError = static_cast<LONG>(
                AsrCall(&AsrApi::asrRecSetParam, m_hAsr, DWORD(p[0]), static_cast<const void*>(&value), DWORD(4)));
        }
        res = 1;
        RECO_TRACE('M', "<--- InitialisationVocabulaire OK");
        m_Erreur = "OK";
        return S_OK;
    });
}

// Builds two active contexts: one with the expected transcription as a single word, and the cloud
// context from the .nug file, limited to the numbered words. For example, nug "3;12" activates
// Nug003 and Nug012.
HRESULT CReco::InitialisationVocaAvecNug(const std::u16string& transcription, const std::u16string& nug, LONG* pRes)
{
    LONG local = 0;
    LONG& res = pRes ? *pRes : local;
    return Guarded("InitialisationVocaAvecNug", [&]() -> HRESULT {
        res = 0;
        const CString expected = FromBstr(transcription), numbers = FromBstr(nug);
        RECO_TRACE('M', "---> InitialisationVocaAvecNug(" + expected + ", " + numbers + ")");
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- InitialisationVocaAvecNug ERROR");
                return S_FALSE;
            }
        }
        ClearHistory();
        (void)DetruireVocabulaire();
        std::string names;
        CString rest = numbers + ";";
        while (!rest.IsEmpty()) {
            const int semicolon = rest.Find(';');
            CString piece = rest.Left(semicolon);
            while (piece.GetLength() < 3) piece = "0" + piece;
            names += "Nug" + piece.str() + '\0';
            rest = rest.Mid(semicolon + 1);
        }
        // The final 0 byte ends the list of 0-terminated names.
        names += '\0';
        if (!CreateNugVocabulary()) {
            m_Erreur = "Can't read 'nuage'";
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        m_bUseNBest = 1;
        m_hCtx = AsrCall(&AsrApi::asrCtxOpenTemp, m_hDb, m_User.c_str(), m_Langue.c_str(), m_Syntax.c_str());
        if (m_hCtx == 0 || !FormatAsrError("asrCtxOpenTemp", m_hCtx)) {
            if (m_hCtx == 0) m_Erreur = "asrCtxOpenTemp : no context";
            if (m_bTrace) {
                RECO_TRACE('W', "user " + m_User);
                RECO_TRACE('W', "langue " + m_Langue);
                RECO_TRACE('W', "syntaxe " + m_Syntax);
            }
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            m_hCtx = 0;
            return S_FALSE;
        }
        m_Vocabulaire.Add(expected);
        const CString wrapped = GetTranscriptionHeader(expected);
        if (!FormatAsrError("asrCtxAddWordEx",
                            AsrCall(&AsrApi::asrCtxAddWordEx, m_hCtx, DWORD(0), "Word", RecoText::SingleWord, DWORD(0),
                                    DWORD(0), wrapped.c_str(), DWORD(wrapped.GetLength() + 1)))) {
            RECO_TRACE('M', "transcription " + wrapped + "\n");
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        // Both contexts are activated together, the main one first.
        const AsrActivation activations[2] = {{m_hCtx, {}}, {m_hCtxNug, {}}};
        if (!FormatAsrError("asrRecCtxActivate", AsrCall(&AsrApi::asrRecCtxActivate, m_hAsr,
                                                         static_cast<const AsrActivation*>(activations), DWORD(2), DWORD(0)))) {
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        if (!FormatAsrError("asrRecSetActiveWords", AsrCall(&AsrApi::asrRecSetActiveWords, m_hAsr, m_hCtxNug, DWORD(2),
                                                            DWORD(0), names.c_str()))) {
            TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
            return S_FALSE;
        }
        const LONG parameters[][2] = {{2, 150}, {0, 2000}, {3, 75}};
        for (const auto& p : parameters) {
            const LONG value = p[1];
            m_asrError = static_cast<LONG>(
                AsrCall(&AsrApi::asrRecSetParam, m_hAsr, DWORD(p[0]), static_cast<const void*>(&value), DWORD(4)));
        }
        m_Erreur = "OK";
        res = 1;
        return S_OK;
    });
}

// Looks up the engine's transcription of one word through a temporary context and the STANDARD
// dictionary. Without a database or user, or when the lookup fails, the answer stays "*** ERREUR
// ***". It always returns S_OK.
HRESULT CReco::GetTranscription(const std::u16string& mot, std::u16string* transcription)
{
    return Guarded("GetTranscription", [&]() -> HRESULT {
        const CString word = FromBstr(mot);
        RECO_TRACE('M', "---> GetTranscription(" + word + ")");
        CString answer = "*** ERREUR ***";
        if (m_hDb != 0 && !m_User.IsEmpty()) {
            RECO_TRACE('M', m_User);
            auto check = [this](const char* name, ASRRESULT result) {
                const bool ok = FormatAsrError(name, result);
                if (!ok) RECO_TRACE('W', m_Erreur);
                return ok;
            };
            const ASRRESULT context =
                AsrCall(&AsrApi::asrCtxOpenTemp, m_hDb, m_User.c_str(), m_Langue.c_str(), m_Syntax.c_str());
            (void)check("asrCtxOpenTemp", context);
            const ASRRESULT dictionary = AsrCall(&AsrApi::asrDictOpen, m_hDb, m_Langue.c_str(), "STANDARD", DWORD(0));
            (void)check("asrDictOpen", dictionary);
            (void)check("asrCtxAddWordEx", AsrCall(&AsrApi::asrCtxAddWordEx, context, dictionary, "Word", word.c_str(),
                                                   DWORD(0), DWORD(0), static_cast<const char*>(nullptr), DWORD(0)));
            DWORD size = 0;
            // The size is asked first, and a size of 0 or above kMaxEngineText is treated as no
            // answer.
            if (check("asrCtxGetTranscription",
                      AsrCall(&AsrApi::asrCtxGetTranscription, context, "Word", word.c_str(), static_cast<char*>(nullptr), &size)) &&
                size != 0 && size <= kMaxEngineText) {
                std::string buffer(size, '\0');
                if (check("asrCtxGetTranscription", AsrCall(&AsrApi::asrCtxGetTranscription, context, "Word",
                                                            word.c_str(), buffer.data(), &size))) {
                    answer = CString(buffer.c_str());
                    RECO_TRACE('M', answer);
                }
            }
            // The temporary context is closed even when the lookup failed.
            if (!FormatAsrError("asrCtxGetTranscription", AsrCall(&AsrApi::asrCtxClose, context, DWORD(0))))
                TraceErrorWithDump(kTraceUnit, __LINE__, m_Erreur);
        }
        RECO_TRACE('M', "<--- GetTranscription : " + answer);
        if (transcription) *transcription = ToBstr(answer);
        return S_OK;
    });
}

HRESULT CReco::get_VocaAvecTranscriptions(LONG* value)
{
    // Not run through Guarded, and it sets m_Erreur even when the pointer is null.
    if (value) *value = m_VocaAvecTranscriptions;
    m_Erreur = "OK";
    return S_OK;
}

HRESULT CReco::put_VocaAvecTranscriptions(LONG value)
{
    return Guarded("put_VocaAvecTranscriptions", [&]() -> HRESULT {
        RECO_TRACE('M', CString("---> put_VocaAvecTranscriptions(") + (value ? "true" : "false") + ")");
        if (m_hAsr == 0) {
            LONG initialised = 0;
            if (Initialisation(&initialised) != S_OK || initialised == 0) {
                RECO_TRACE('W', "<--- put_VocaAvecTranscriptions ERROR");
                return S_FALSE;
            }
        }
        if (value != m_VocaAvecTranscriptions) {
            m_VocaAvecTranscriptions = value;
            // Only a context handle above 200, a value IsAsrSuccess counts as a handle, makes the
            // vocabulary get destroyed. The next InitialisationVocabulaire then rebuilds it with
            // the new naming.
            if (m_hCtx > 200) (void)DetruireVocabulaire();
        }
        RECO_TRACE('M', "<--- put_VocaAvecTranscriptions OK");
        m_Erreur = "OK";
        return S_OK;
    });
}
