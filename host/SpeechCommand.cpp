#include "SpeechCommand.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AsrBinding.h"
#include "CRegistry.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "IDuze1602.h"
#include "ModuleLoader.h"
#include "RegistryStore.h"
#include "PathMap.h"
#include "Process.h"
#include "RecordingFile.h"
#include "ScratchFolder.h"
#include "TerminalText.h"
#include "Win32Error.h"

namespace {

std::u16string Wide(const std::string& text) { return TerminalToUtf16(text); }

std::string Narrow(const std::u16string& text) { return Utf16ToTerminal(text); }

// The words of items ('|' between) that the engine's pronouncing dictionary
// lacks, quoted, ", " between.
std::string UnknownWords(IDuze1602& reco, const std::string& items)
{
    std::string unknown;
    std::string word;
    const auto check = [&] {
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.front()))) word.erase(0, 1);
        if (word.empty()) return;
        std::u16string phones;
        if (reco.GetTranscription(Wide(word), &phones) != S_OK || phones.empty() || phones == u"*** ERREUR ***")
            unknown += (unknown.empty() ? "\"" : ", \"") + word + "\"";
        word.clear();
    };
    for (char c : items) {
        if (c == '|' || c == ' ') check();
        else word += c;
    }
    check();
    return unknown;
}

// The events the road waits for.
class RoadSink : public _IDuze1602Events {
public:
    void ResultatExiste(const std::u16string&) override { result = true; }
    void DebutDeParole() override { speech = true; }
    void TimeOut() override { timeOut = true; }
    void Attention(const std::u16string& text) override
    {
        if (std::getenv("COURSEHOST_SPEECH_TRACE")) std::fprintf(stderr, "%s\n", Narrow(text).c_str());
    }
    void InitialisationOK() override {}
    void PlusLeFocus() override {}
    void EndOfDiffusion() override {}
    bool result = false, speech = false, timeOut = false;
};

// The speech control, loaded by path as the course page loads it.
class SpeechControl {
public:
    SpeechControl()
    {
        m_module = LoadLibrary(GetPluginPath("Speechctl"));
        if (!m_module) return;
        auto create = GetProcAddressAs<CreateDuze1602Function>(m_module, kCreateDuze1602Export);
        m_object = create ? create(kDuze1602ClassId) : nullptr;
        if (m_object) (void)m_object->Advise(&sink, &m_cookie);
    }
    ~SpeechControl()
    {
        if (m_object) {
            (void)m_object->FermerMoteur();
            (void)m_object->Unadvise(m_cookie);
            delete m_object;
        }
        if (m_module) (void)FreeLibrary(m_module);
    }
    SpeechControl(const SpeechControl&) = delete;
    SpeechControl& operator=(const SpeechControl&) = delete;

    IDuze1602* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    std::string Error() const
    {
        std::u16string text;
        (void)m_object->GetError(&text);
        return Narrow(text);
    }
    RoadSink sink;

private:
    HMODULE m_module = nullptr;
    IDuze1602* m_object = nullptr;
    DWORD m_cookie = 0;
};

}  // namespace

namespace {

// Why the settings store could not be written: its folder, or the part of
// it that could not be made, and the system's reason.
std::string SettingsStoreProblem()
{
    namespace fs = std::filesystem;
    const std::string folder = GetRegistryStoreFolder();
    const std::string advice = " (set HOME, or VELMORA_REGISTRY_DIR, to a folder of yours)";
    if (folder.empty()) return "no folder for the settings: HOME is not set" + advice;
    std::error_code ec;
    fs::path part;
    for (const auto& piece : fs::path(folder)) {
        part /= piece;
        const fs::file_status status = fs::status(part, ec);
        if (fs::is_directory(status)) continue;
        if (fs::exists(status))
            return "cannot make the settings folder " + folder + ": " + part.string() + " is a file" + advice;
        // The store made what it could: this part is the one it could not.
        if (!fs::create_directory(part, ec) && ec)
            return "cannot make the settings folder " + folder + ": " + part.string() + ": " + ec.message() + advice;
    }
    const std::string reason = DescribeSystemError(GetLastError());
    return "cannot write the settings in " + folder + (reason.empty() ? "" : ": " + reason) + advice;
}

}  // namespace

// The engine folder beside the host (Asr1602) is the one the control uses.
std::string RegisterEngineBesideHost(std::string* madeGood)
{
    const CString folder = AddBackslash(GetPluginFolder());
    const std::string engine = MapPath((folder + "Asr1602").c_str());
    if (!std::filesystem::is_directory(engine + "/Mic1602")) return "no speech engine beside coursehost (" + engine + ")";
    (void)TakeRegistryStoreFault();
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        CRegistry registry(root, KEY_ALL_ACCESS);
        if (registry.Open(root, "", KEY_ALL_ACCESS) && registry.CreateSubKey("Software\\Velmora\\LH1602") &&
            registry.SetString("EnginePath", folder)) {
            // Committed: a failure on the way that the store made good is a warning.
            const std::string fault = TakeRegistryStoreFault();
            if (madeGood) *madeGood = fault;
            return "";
        }
        // The store's code carries the system's cause for SettingsStoreProblem.
        const DWORD code = registry.m_LastError;
        SetLastError(code);
        // Only the machine's settings refused to this user leave the user's to
        // try; a failed write is told.
        const int err = GetLastErrno();
        const bool refused = code == ERROR_ACCESS_DENIED || err == EACCES || err == EPERM || err == EROFS;
        if (root != HKEY_LOCAL_MACHINE || !refused) break;
    }
    return "the speech engine cannot be made known to the speech control: " + SettingsStoreProblem();
}

void PrintSpeechHelp()
{
    std::printf(
        "usage: coursehost speech WAVE WORDS... [--lang CODE]\n"
        "\n"
        "Runs the pronunciation exercise on a recording as the course page drives the\n"
        "speech control: WAVE (16-bit mono at 11025, 22050 or 44100 Hz) is recognised\n"
        "among WORDS, the expected words or sentences: each an argument (apple orange\n"
        "banana, \"good morning\" \"good night\") or several in one with '|' between\n"
        "them (\"apple|orange|banana\"). CODE is the course language: AME (the default)\n"
        "or ANG, the engine has English only. It prints the index of the recognised item,\n"
        "its text and the score from 1 to 7. Silence, noise, or a word or sentence that\n"
        "is none of the items gives index -1, the text Unrecognized and no score, unless\n"
        "it sounds close to an item: then it is taken for that item and scored.\n"
        "WAVE itself is not changed.\n"
        "The speech engine is the one beside coursehost (Asr1602, over PocketSphinx).\n"
        "\n"
        "exit status: 0 done (recognised or not); 1 the engine, the language or the\n"
        "file failed (the reason on standard error); 2 bad usage.\n");
}

namespace {

std::string RunSpeechRoadOnce(const std::string& wave, const std::string& words, const std::string& code, bool details,
                              const std::string& heading, const std::string& who)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wave, ec)) return "no wave file " + wave;
    // The copy goes where the control keeps its own recordings, so that it is
    // trimmed after the result as a recording made on the page is; the
    // control never changes a file it did not record. The scratch folder is
    // the user's private one, removed at the end and on an interrupt.
    ScratchFolder folder("speech");
    const std::filesystem::path scratch = MapPath(folder.path.c_str());
    if (!folder.made)
        return "cannot make a scratch folder " + scratch.string() + ": " + DescribeSystemError(GetLastError());
    std::string madeGood;
    if (const std::string problem = RegisterEngineBesideHost(&madeGood); !problem.empty()) return problem;
    if (!madeGood.empty())
        std::fprintf(stderr, "%s: warning: the settings were stored after a failure: %s\n", who.c_str(),
                     madeGood.c_str());
    SpeechControl reco;
    if (!reco) return "the speech control (Speechctl) cannot be loaded from " + std::string(GetPluginFolder().c_str());
    LONG result = 0;
    ClearFailureCause();
    if (reco->Initialisation(&result) != S_OK || result == 0) {
        // Where the control records the cause (the engine's settings it writes), that is told.
        const FailureCause cause = GetFailureCause();
        if (!cause.IsEmpty())
            return "the speech engine is not ready: " + ToTerminal(CString(MapPath(cause.file.c_str()).c_str())) + ": " +
                   cause.reason;
        return "the speech engine is not ready (the speech control says: " + reco.Error() + ")";
    }
    (void)reco->put_RecoDepuisBuffer(1);
    (void)reco->put_TimeOut(8000);
    (void)reco->put_VocaAvecTranscriptions(0);
    LONG ok = 0;
    if (reco->IsLanguageOk(Wide(code), &ok) != S_OK || ok == 0 || reco->put_CodeLangue(Wide(code)) != S_OK)
        return "language " + code + " unsupported on this system: speech recognition disabled (the engine has AME and ANG)";
    (void)reco->DetruireVocabulaire();
    if (reco->InitialisationVocabulaire(Wide(words), &result) != S_OK || result == 0) {
        const std::string unknown = UnknownWords(*reco.operator->(), words);
        if (!unknown.empty()) return "the engine cannot expect " + words + ": not in its pronouncing dictionary: " + unknown;
        return "the engine cannot expect " + words + " (the speech control says: " + reco.Error() + ")";
    }
    // The control's recordings folder is the one folder it makes in scratch.
    SetLastError(ERROR_SUCCESS);
    if (reco->SetTempDirectory(Wide(UnmapPath(scratch.string()).str())) != S_OK) {
        // The control's own words, or the system's where it has none.
        const std::string why = GetLastError() != ERROR_SUCCESS ? DescribeSystemError(GetLastError()) : reco.Error();
        return "the speech control cannot keep its recordings in " + scratch.string() + ": " + why;
    }
    std::filesystem::path recordings;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ec))
        if (entry.is_directory(ec)) recordings = entry.path();
    if (recordings.empty() || !std::filesystem::copy_file(wave, recordings / "said.wav", ec))
        return "cannot copy " + wave + " to a scratch folder: " + ec.message();
    const CString said = UnmapPath((recordings / "said.wav").string());
    ClearFailureCause();
    const bool recognised = reco->ReconnaissanceFrom(Wide(said.str()), &result) == S_OK && result != 0;
    // A copy the control could not read or trim gives another result, or none.
    const auto copyFailed = [&](const std::string& why) {
        return "cannot recognise " + wave + ": the copy in " + recordings.string() + ": " + why;
    };
    if (const FailureCause cause = GetFailureCause(); !cause.IsEmpty() && cause.file == said)
        return copyFailed(cause.reason);
    if (!recognised) {
        // The control names the scratch copy: the person knows the file given.
        std::string why = reco.Error();
        for (size_t at = 0; (at = why.find(said.str(), at)) != std::string::npos; at += wave.size())
            why.replace(at, static_cast<size_t>(said.GetLength()), wave);
        return "cannot recognise " + wave + " (the speech control says: " + why + ")";
    }
    if (!reco.sink.result) return "the engine gave no result for " + wave;
    LONG index = 0, score = 0;
    std::u16string text, waveText, pitch;
    int duration = 0;
    (void)reco->GetIndexResultat(&index);
    (void)reco->GetChaineResultat(&text);
    (void)reco->GetScoreResultat(&score);
    // The details come from the copy: one that cannot be read gives none.
    if (details) {
        if (reco->GetSoundDuration(u"", &duration) != S_OK) {
            std::string why = reco.Error();
            if (why.compare(0, static_cast<size_t>(said.GetLength()) + 2, said.str() + ": ") == 0)
                why.erase(0, static_cast<size_t>(said.GetLength()) + 2);
            return copyFailed(why);
        }
        (void)reco->GetWaveBuffer(200, 99, &waveText);
        (void)reco->GetF0Buffer(200, 99, &pitch);
    }
    if (!heading.empty()) std::printf("%s\n", heading.c_str());
    // Nothing recognised (silence, noise, or none of the items said): no score.
    if (index < 0)
        std::printf("result: index -1, text %s, no score\n", Narrow(text).c_str());
    else
        std::printf("result: index %ld, text %s, score %ld\n", static_cast<long>(index), Narrow(text).c_str(),
                    static_cast<long>(score));
    if (details)
        std::printf("recording: %d ms after trimming, waveform %zu digits, pitch %zu digits\n", duration,
                    waveText.size(), pitch.size());
    return "";
}

}  // namespace

void WarnOfLeftSpeechLock(const std::string& who)
{
    const std::string why = RemoveLeftAsrSettingsLock();
    if (why.empty()) return;
    const std::string lock = MapPath(AsrSettingsLockPath(AsrUserSettingsPath()).c_str());
    std::fprintf(stderr, "%s: warning: %s: the speech engine's lock file cannot be removed: %s\n", who.c_str(),
                 lock.c_str(), why.c_str());
}

std::string RunSpeechRoad(const std::string& wave, const std::string& words, const std::string& code, bool details,
                          const std::string& heading, const std::string& who)
{
    const std::string failed = RunSpeechRoadOnce(wave, words, code, details, heading, who);
    WarnOfLeftSpeechLock(who);
    return failed;
}

int SpeechCommand(int argc, char** argv)
{
    std::vector<std::string> operands;
    std::string code = "AME";
    bool optionsEnd = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnd) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            PrintSpeechHelp();
            return 0;
        }
        if (arg == "--lang") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "coursehost speech: --lang needs a CODE (see coursehost speech --help)\n");
                return 2;
            }
            code = argv[++i];
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "coursehost speech: unknown option %s (see coursehost speech --help)\n", arg.c_str());
            return 2;
        }
        operands.push_back(arg);
    }
    if (operands.size() < 2) {
        std::fprintf(stderr, "coursehost speech: WAVE and WORDS expected (see coursehost speech --help)\n");
        return 2;
    }
    // A file that is not a recording the speech control takes is named with
    // its cause before the control starts (a missing one is told below).
    // The speech control takes names in code page 1252: another name would be another file.
    if (std::string ansi; !CommandLinePath(operands[0], ansi)) {
        std::fprintf(stderr, "coursehost speech: the recording %s\n", UnwritablePath(operands[0]).c_str());
        return 1;
    }
    std::error_code ec;
    if (std::filesystem::status(operands[0], ec).type() != std::filesystem::file_type::not_found) {
        Recording checked;
        const std::string why = ReadRecording(operands[0], checked);
        if (!why.empty()) {
            std::fprintf(stderr, "coursehost speech: %s\n", why.c_str());
            return 1;
        }
    }
    std::string words;
    for (size_t i = 1; i < operands.size(); ++i) words += (i > 1 ? "|" : "") + operands[i];
    const std::string heading = "\"" + operands[0] + "\" recognised among " + words + " (" + code + "):";
    const std::string failed = RunSpeechRoad(operands[0], words, code, true, heading, "coursehost speech");
    if (failed.empty()) return 0;
    std::fprintf(stderr, "coursehost speech: %s\n", failed.c_str());
    return 1;
}
