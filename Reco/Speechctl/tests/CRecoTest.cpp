// The speech object's shell: construction and destruction, the engine
// folder in the registry, the recordings folder, versions, the engine-result
// check, events and the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CReco.h"
#include "CRecoSettings.h"
#include "FileAndSystemUtilities.h"
#include "PathMap.h"
#include "RecoTestSupport.h"

// A client connected before the construction's traces.
class EarlyReco : public CReco {
public:
    // Makes the CReco constructor that takes a sink available, so tests can see attentions traced
    // while the object is being built, such as the registry warning.
    explicit EarlyReco(_IDuze1602Events* sink) : CReco(sink) {}
};

namespace {

// Formats a pointer the way the state dump prints it: 8 hex digits when it fits in 32 bits,
// otherwise 16. For example, 0x1234 gives "0x00001234".
std::string HexAddress(const void* p)
{
    char text[32];
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    if (v > 0xFFFFFFFFu) std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    else std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

// rel with backslashes for its slashes.
std::string Backslashed(std::string rel)
{
    for (char& ch : rel)
        if (ch == '/') ch = '\\';
    return rel;
}

std::vector<std::string> Texts(const RecordingSink& sink)
{
    std::vector<std::string> texts;
    // Turns each attention record into "kind text", for example "W Registry does not contain reco
    // infos...", so it can be compared whole.
    for (const std::string& record : sink.Attentions()) texts.push_back(ParseRecord(record).kind + " " + ParseRecord(record).text);
    return texts;
}

}  // namespace

// Where the engine folder comes from: the registry, or registered from the
// Windows folder that holds the microphone folder.
TEST(CReco, EngineFolderAtConstruction)
{
    // Each setup is a different place the engine path can come from. The table states whether the
    // constructor writes it to the machine key and whether it warns.
    enum Setup { nothing, windowsHoldsEngine, windowsLowerCase, machineKey, userKey, keyWithoutValue };
    const struct {
        const char* name;
        Setup setup;
        bool registered;  // "EnginePath" written under HKEY_LOCAL_MACHINE
        bool warned;      // "Registry does not contain reco infos..."
    } cases[] = {
        {"nothing anywhere", nothing, false, true},
        {"Windows folder holds Asr1602\\Mic1602", windowsHoldsEngine, true, false},
        {"Windows folder holds asr1602\\mic1602", windowsLowerCase, true, false},
        {"key of the machine", machineKey, false, false},
        {"key of the user", userKey, false, false},
        {"key without its value", keyWithoutValue, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        std::string expected;
        switch (c.setup) {
        case nothing:
            break;
        case windowsHoldsEngine:
        case windowsLowerCase:
            sandbox.Folder().MakeFolder(c.setup == windowsHoldsEngine ? "windows/Asr1602/Mic1602" : "windows/asr1602/mic1602");
            // When only the Windows folder holds the engine, the expected engine path is that
            // folder with a trailing backslash.
            expected = sandbox.Folder().Win("windows").str() + "\\";
            break;
        case machineKey:
            // InstallEngine returns the engine path it registered, so the expected value equals
            // what the key holds.
            expected = sandbox.InstallEngine(nullptr, HKEY_LOCAL_MACHINE);
            break;
        case userKey:
            expected = sandbox.InstallEngine(nullptr, HKEY_CURRENT_USER);
            break;
        case keyWithoutValue:
            // A key with no value yields no path but also no warning. Only the "nothing anywhere"
            // row warns.
            RecoSandbox::SetEnginePath(HKEY_LOCAL_MACHINE, nullptr);
            break;
        }
        const std::string userBefore = RecoSandbox::EnginePath(HKEY_CURRENT_USER);
        // The registry is read before construction, so the checks can show that the user key is
        // never written. The machine key changes only in the Windows-folder rows.
        const std::string machineBefore = RecoSandbox::EnginePath(HKEY_LOCAL_MACHINE);
        RecordingSink sink;
        EarlyReco reco(&sink);
        EXPECT_EQ(reco.m_EnginePath.str(), expected);
        // m_DBPath is the engine path followed by Asr1602\Mic1602\, and is empty whenever no
        // engine path was found.
        EXPECT_EQ(reco.m_DBPath.str(), expected.empty() ? "" : expected + "Asr1602\\Mic1602\\");
        EXPECT_EQ(RecoSandbox::EnginePath(HKEY_LOCAL_MACHINE), c.registered ? expected : machineBefore);
        EXPECT_EQ(RecoSandbox::EnginePath(HKEY_CURRENT_USER), userBefore);
        const std::vector<std::string> texts = Texts(sink);
        // The warning text must match exactly, kind letter included.
        const bool warned = std::find(texts.begin(), texts.end(), "W Registry does not contain reco infos...") != texts.end();
        EXPECT_EQ(warned, c.warned);
    }
}

// Config.ini is read at construction; versions, history and defaults.
TEST(CReco, SettingsVersionsAndDefaults)
{
    // With no engine the defaults match kUnread. A NoiseToVoiceJump of 5000 is capped at 4000. A
    // rejected rate of 16000 falls back to 11025, and because the section exists without the key,
    // the jump reads 0 instead of 1500.
    const struct {
        const char* config;
        LONG rate, noise;
        bool trace;
    } cases[] = {
        {nullptr, 11025, 1500, false},
        {"[RECO]\nSampleRate=22050\nNoiseToVoiceJump=5000\nTrace=TRUE\n", 22050, 4000, true},
        {"[RECO]\nSampleRate=16000\n", 11025, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no engine");
        RecoSandbox sandbox;
        if (c.config) sandbox.InstallEngine(c.config);
        CReco reco;
        EXPECT_EQ(reco.m_SampleRate, c.rate);
        EXPECT_EQ(reco.m_NoiseToVoiceJump, c.noise);
        EXPECT_EQ(reco.m_bTrace.load(), c.trace);
        std::u16string major, minor;
        EXPECT_EQ(reco.VersionMajor(&major), S_OK);
        EXPECT_EQ(reco.VersionMinor(&minor), S_OK);
        EXPECT_EQ(major, u"2");
        EXPECT_EQ(minor, u"11");
        // pos and size start at values the calls must overwrite, so the expected -1 and 0 prove
        // the outputs were written.
        LONG pos = 0, size = -1;
        EXPECT_EQ(reco.get_HistoryPos(&pos), S_OK);
        EXPECT_EQ(reco.get_HistorySize(&size), S_OK);
        EXPECT_EQ(pos, -1);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(reco.m_Chaine, "---");
        EXPECT_EQ(reco.m_Nom_base_donnees, "Velnet");
        EXPECT_EQ(reco.m_TimeOut, 5000);
        EXPECT_EQ(reco.m_RecoDepuisBuffer, 1);
        // A member of the parts still to come answers S_FALSE with an empty out value.
        LONG res = 7;
        EXPECT_EQ(reco.Initialisation(&res), S_FALSE);
        EXPECT_EQ(res, 0);
    }
}

// The first table gives which engine codes count as success: 0, 201 and codes with the high bit
// set pass, while 1, 5 and 200 fail.
TEST(CReco, EngineResults)
{
    RecoSandbox sandbox;
    CReco reco;
    const struct {
        DWORD code;
        bool success;
    } codes[] = {{0, true}, {201, true}, {0xFFFFFFFF, true}, {0x80000000, true}, {1, false}, {5, false}, {200, false}};
    for (const auto& c : codes) EXPECT_EQ(reco.IsAsrSuccess(c.code), c.success) << "code " << c.code;

    const struct {
        const char* api;
        DWORD code;
        BOOL result;
        const char* erreur;
    } checks[] = {
        {"asrDbOpen", 5, FALSE, "asrDbOpen : Error Nb 5"},
        {"asrRecGetState : ", 200, FALSE, "asrRecGetState :  : Error Nb 200"},
        {"asrCtxClose", 0, TRUE, "kept"},
        {"asrRecOpen", 201, TRUE, "kept"},
        {"asrRecOpen", 0xFFFFFFFF, TRUE, "kept"},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(std::string(c.api) + " " + std::to_string(c.code));
        // m_Erreur is preset to "kept" so the test can tell whether a check left it untouched.
        // Successful codes return TRUE and leave it as it was.
        reco.m_Erreur = "kept";
        // A failure writes "<api> : Error Nb <code>" with the api text unchanged, so
        // "asrRecGetState : " yields a double colon. It then returns FALSE.
        EXPECT_EQ(reco.FormatAsrError(c.api, c.code), c.result);
        EXPECT_EQ(reco.m_Erreur.str(), c.erreur);
    }
}

// Events go to the sinks in connection order; a new client makes the others
// lose the focus; an unadvised sink hears nothing more.
TEST(CReco, EventsAndConnections)
{
    RecoSandbox sandbox;
    std::vector<std::string> log;
    RecordingSink a("A", &log), b("B", &log), c("C", &log);
    CReco reco;
    DWORD ca = 0, cb = 0, cc = 0;
    ASSERT_EQ(reco.Advise(&a, &ca), S_OK);
    ASSERT_EQ(reco.Advise(&b, &cb), S_OK);
    EXPECT_NE(ca, 0u);
    // Cookies are nonzero and differ per connection, so 0 can serve as an invalid cookie below.
    EXPECT_NE(ca, cb);
    reco.FireAttention("x");
    reco.FireResultatExiste("C:\\w\\~AT0.wav");
    reco.FireDebutDeParole();
    reco.FireTimeOut();
    reco.FireEndOfDiffusion();
    // A.PlusLeFocus comes from B's Advise. After that, each event reaches A and then B, in
    // connection order.
    EXPECT_EQ(log, (std::vector<std::string>{"A.PlusLeFocus", "A.Attention:x", "B.Attention:x",
                                             "A.ResultatExiste:C:\\w\\~AT0.wav", "B.ResultatExiste:C:\\w\\~AT0.wav",
                                             "A.DebutDeParole", "B.DebutDeParole", "A.TimeOut", "B.TimeOut",
                                             "A.EndOfDiffusion", "B.EndOfDiffusion"}));
    log.clear();
    EXPECT_EQ(reco.Unadvise(ca), S_OK);
    // A second Unadvise of the same cookie fails just like the never-issued cookie 0.
    EXPECT_EQ(reco.Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(reco.Unadvise(0), CONNECT_E_NOCONNECTION);
    reco.FireAttention("y");
    ASSERT_EQ(reco.Advise(&c, &cc), S_OK);
    reco.FireAttention("z");
    // "y" reaches only B. C's Advise then takes the focus from B, the one sink still connected,
    // and "z" reaches B before C.
    EXPECT_EQ(log, (std::vector<std::string>{"B.Attention:y", "B.PlusLeFocus", "B.Attention:z", "C.Attention:z"}));

    DWORD cookie = 5;
    // A null sink or a null cookie pointer is refused with E_POINTER.
    EXPECT_EQ(reco.Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(reco.Advise(&a, nullptr), E_POINTER);
    // Advise never sends InitialisationOK to any of the three sinks.
    for (const RecordingSink* s : {&a, &b, &c})
        for (const std::string& e : s->Events()) EXPECT_NE(e, "InitialisationOK");
}

// A sink unadvised by another sink while an event is being fired is passed over.
TEST(CReco, SinkUnadvisedDuringFiring)
{
    RecoSandbox sandbox;
    struct Unadvising : RecordingSink {
        CReco* reco = nullptr;
        DWORD other = 0;
        void Attention(const std::u16string& m) override
        {
            RecordingSink::Attention(m);
            // This sink removes the other sink from inside its own Attention handler, while the
            // event is still being delivered.
            EXPECT_EQ(reco->Unadvise(other), S_OK);
        }
    } first;
    RecordingSink second;
    CReco reco;
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(reco.Advise(&first, &c1), S_OK);
    ASSERT_EQ(reco.Advise(&second, &c2), S_OK);
    first.reco = &reco;
    // The second cookie is known only after its Advise, so the link between the sinks is set last.
    first.other = c2;
    reco.FireAttention("once");
    EXPECT_EQ(first.Attentions(), std::vector<std::string>{"once"});
    // The second sink was connected when firing began, yet it receives nothing.
    EXPECT_TRUE(second.Events().empty());
}

// The recordings folder: made at construction in the temporary folder,
// replaced by SetTempDirectory, removed at destruction.
TEST(CReco, RecordingsFolderAtConstruction)
{
    // The folder takes the name ~ATn with the first n not in use. Anything already called ~AT0 (a
    // file, a folder, a link, or a dangling link) makes it ~AT1.
    const struct {
        const char* name;
        const char* occupied;  // what already stands as "~AT0" in the temporary folder
        const char* expected;
    } cases[] = {
        {"empty folder", nullptr, "~AT0"},
        {"a file ~AT0", "file", "~AT1"},
        {"a folder ~AT0", "folder", "~AT1"},
        {"a link ~AT0 to a folder", "link", "~AT1"},
        {"a dangling link ~AT0", "dangling", "~AT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        const std::string occupied = c.occupied ? c.occupied : "";
        if (occupied == "file") f.Put("temp/~AT0", "x");
        if (occupied == "folder") f.MakeFolder("temp/~AT0");
        if (occupied == "link" || occupied == "dangling") {
            if (occupied == "link") f.MakeFolder("elsewhere");
            // In the dangling case the link points at "elsewhere", which is never created.
            std::filesystem::create_directory_symlink(f.Linux("elsewhere"), f.Linux("temp/~AT0"));
        }
        {
            // The inner scope ends the object's life before the checks below. rec.wav is placed in
            // the folder to show that destruction removes the folder together with its content.
            CReco reco;
            EXPECT_EQ(reco.m_WavesDir.str(), f.Win("temp").str() + "\\" + c.expected + "\\");
            ASSERT_TRUE(std::filesystem::is_directory(f.Linux(std::string("temp/") + c.expected)));
            f.Put(std::string("temp/") + c.expected + "/rec.wav", "RIFF");
        }
        EXPECT_FALSE(f.Has(std::string("temp/") + c.expected)) << "removed with its content at destruction";
        if (c.occupied) {
            // Destruction leaves whatever was at ~AT0 in place, and for a link it does not touch
            // the link's target either.
            EXPECT_TRUE(f.Has("temp/~AT0")) << "what stood there stays";
        }
        if (occupied == "link") {
            EXPECT_TRUE(f.Has("elsewhere"));
        }
    }
}

TEST(CReco, SetTempDirectory)
{
    // SetTempDirectory accepts an existing folder or one it can create, parents included, and
    // picks the first free ~ATn inside it. It refuses a file, a path it cannot create, the current
    // recordings folder, and anything inside that folder.
    enum Target { existing, missing, withAT0, aFile, underAFile, theCurrentFolder, insideTheCurrentFolder };
    const struct {
        const char* name;
        Target target;
        HRESULT result;
        const char* made;  // the new folder, relative to the test folder; null: none
    } cases[] = {
        {"an existing folder", existing, S_OK, "d/~AT0"},
        {"a folder still to make", missing, S_OK, "new/sub/~AT0"},
        {"a folder that holds ~AT0", withAT0, S_OK, "d/~AT1"},
        {"a file, not a folder", aFile, S_FALSE, nullptr},
        {"a folder that cannot be made", underAFile, S_FALSE, nullptr},
        {"the recordings folder itself", theCurrentFolder, S_FALSE, nullptr},
        {"a folder inside it", insideTheCurrentFolder, S_FALSE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        RecordingSink sink;
        CReco reco;
        DWORD cookie = 0;
        ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
        const CString old = reco.m_WavesDir;
        ASSERT_EQ(old.str(), f.Win("temp\\~AT0").str() + "\\");
        // A file in the old folder lets the success rows show that the old folder is removed with
        // its content.
        f.Put("temp/~AT0/rec.wav", "RIFF");
        std::string target;
        switch (c.target) {
        case existing:
            f.MakeFolder("d");
            target = f.Win("d").str();
            break;
        case missing:
            target = f.Win("new\\sub").str();
            break;
        case withAT0:
            f.MakeFolder("d/~AT0");
            f.Put("d/~AT0/kept.wav", "kept");
            target = f.Win("d").str();
            break;
        case aFile:
            f.Put("d", "file");
            target = f.Win("d").str();
            break;
        case underAFile:
            f.Put("d", "file");
            target = f.Win("d\\sub").str();
            break;
        case theCurrentFolder:
            target = f.Win("temp\\~AT0").str();
            break;
        case insideTheCurrentFolder:
            target = f.Win("temp\\~AT0\\inner").str();
            break;
        }
        const auto before = f.Snapshot("temp");
        const auto files = f.List();
        // The folder snapshot, the file list and the dump are taken just before the call. A
        // refusal must leave the disk as it was and trace exactly this dump.
        const std::string dumpBefore = reco.BuildStateDump().str();
        EXPECT_EQ(reco.SetTempDirectory(ToBstr(CString(target.c_str()))), c.result);
        if (c.made) {
            const std::string made(c.made);
            EXPECT_EQ(reco.m_WavesDir.str(), f.Win(Backslashed(made)).str() + "\\");
            EXPECT_TRUE(std::filesystem::is_directory(f.Linux(made)));
            EXPECT_FALSE(f.Has("temp/~AT0")) << "the old folder goes with its content";
            if (c.target == withAT0) {
                // An existing ~AT0 is skipped, not reused: it stays along with its file while the
                // new folder becomes ~AT1.
                EXPECT_EQ(f.Get("d/~AT0/kept.wav"), "kept");
            }
            continue;
        }
        // Refused: the old folder stays in use, nothing on disk changed, and
        // the error is traced with the state.
        EXPECT_EQ(reco.m_WavesDir, old);
        EXPECT_EQ(f.Snapshot("temp"), before);
        EXPECT_EQ(f.List(), files);
        if (c.target == aFile || c.target == underAFile) {
            EXPECT_EQ(f.Get("d"), "file");
        }
        const std::vector<std::string> texts = sink.Attentions();
        // A refusal traces exactly two attentions: an error, then a warning carrying "Reco dump
        // after error : \r\n" and the state dump.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(ParseRecord(texts[0]).kind, "E");
        EXPECT_EQ(ParseRecord(texts[1]).kind, "W");
        EXPECT_EQ(ParseRecord(texts[1]).text, "Reco dump after error : \r\n" + dumpBefore);
    }
}

// Without a temporary folder the object has no recordings folder: it deletes
// nothing, and SetTempDirectory gives it one.
TEST(CReco, NoRecordingsFolder)
{
    RecoSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    ::setenv("VELMORA_TEMP", "/proc/velmora-no-such-folder", 1);
    f.MakeFolder("cwd");
    f.Put("cwd/file", "kept");
    const std::filesystem::path cwd = std::filesystem::current_path();
    // Running from a folder that holds a file means an empty m_WavesDir, resolved against the
    // current folder, would be caught if it deleted anything.
    std::filesystem::current_path(f.Linux("cwd"));
    {
        RecordingSink sink;
        EarlyReco reco(&sink);
        EXPECT_EQ(reco.m_WavesDir, "");
        ASSERT_FALSE(sink.Attentions().empty());
        // Failing to make the recordings folder is traced as an error while the object is built.
        EXPECT_EQ(ParseRecord(sink.Attentions()[0]).kind, "E");
        EXPECT_EQ(reco.SetTempDirectory(ToBstr(f.Win("d"))), S_OK);
        EXPECT_EQ(reco.m_WavesDir.str(), f.Win("d\\~AT0").str() + "\\");
        // m_WavesDir is emptied again before destruction, so the destructor removes nothing. That
        // is why d/~AT0 still exists afterwards.
        reco.m_WavesDir.Empty();
    }
    // The test's working folder is restored before the checks, which use paths built by the test
    // folder.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(f.Get("cwd/file"), "kept");
    EXPECT_TRUE(f.Has("d/~AT0"));
}

// The state dump of a fresh object, line for line.
TEST(CReco, DumpOfAFreshObject)
{
    RecoSandbox sandbox;
    const std::string engine = sandbox.InstallEngine("[RECO]\nSampleRate=22050\n");
    CReco reco;
    const std::string dir = reco.m_WavesDir.str();
    const std::string expected =
        "<*** Reco General State ***>\r\n"
        "Can play and Record\r\n"
        "_theRecorder = 0x00000000 (No Recorder)\r\n"
        "_thePlayer = 0x00000000 (No Player)\r\n"
        "m_bSendEventRE = FALSE : Does not send 'RESULTAT EXISTE' events\r\n"
        "m_engineState = 0 : Boot\r\n"
        "m_VocaAvecTranscriptions = FALSE : Voca without transcriptions\r\n"
        "m_CodeLangue = \r\n"
        "m_RecoDepuisBuffer = TRUE\r\n"
        "m_TimeOut = 5000ms\r\n"
        "m_bUseNBest = FALSE : Does not use severals alternatives (nuages)\r\n"
        "m_Nom_base_donnees = Velnet\r\n"
        "m_Erreur = \r\n"
        "m_asrError = 0\r\n"
        "m_hDb = 0x00000000 (Base de donn\xE9" "es)\r\n"
        "m_hAsr = 0x00000000 (Moteur)\r\n"
        "m_hCtx = 0x00000000 (Contexte)\r\n"
        "m_hCtxNug = 0x00000000 (Contexte Nuage)\r\n"
        "m_WaveFormatLH = {1, 1, 11025, 22050, 2}\r\n"
        "m_WaveFormatIn = {1, 1, 11025, 22050, 2}\r\n"
        "m_User = \r\n"
        "m_Langue = \r\n"
        "m_Syntax = \r\n"
        "m_EnginePath = " + engine + "\r\n"
        "m_DBPath = " + engine + "Asr1602\\Mic1602\\\r\n"
        "i_Langue = 0 (Id lesson Language)\r\n"
        "m_IdTimer = 0\r\n"
        "m_Vocabulaire = {\r\n"
        "}\r\n"
        "m_Chaine = ---\r\n"
        "m_ScoreLH = 0\r\n"
        "m_Index = 0\r\n"
        "m_VersionMajor = 2\r\n"
        "m_VersionMinor = 11\r\n"
        "_ErrLocAsr = 0x00000000\r\n"
        "_ErrLocCtx = 0x00000000\r\n"
        "_ErrLocKey = \r\n"
        "_ErrLocFini = FALSE\r\n"
        "_ErrLocMalPrononce = -1\r\n"
        "m_TheCurrentReco = " + HexAddress(&reco) + "\r\n"
        "m_WavesDir = " + dir + "\r\n"
        "m_WavFileName = \r\n"
        "m_BufferIn = 0x00000000\r\n"
        "_BufferInLength = 0\r\n"
        "m_CurHistoryPos = -1\r\n"
        "m_History = {\r\n"
        "}\r\n"
        "</*** Reco General State ***>\r\n";
    // A fresh object's dump has null handles, an empty vocabulary and history, and its own address
    // as m_TheCurrentReco. Each line ends in CRLF.
    EXPECT_EQ(reco.BuildStateDump().str(), expected);
    std::u16string text;
    EXPECT_EQ(reco.Dump(&text), S_OK);
    EXPECT_EQ(text, ToBstr(CString(expected.c_str())));
    // The literal was split after \xE9 because a hex escape would otherwise swallow the following
    // "e". Dump turns that byte into é in its UTF-16 text.
    EXPECT_NE(text.find(u"(Base de donn\u00e9es)"), std::u16string::npos);
}

// The lines that change with the state: flags, handles, vocabulary and history.
TEST(CReco, DumpOfAWorkingObject)
{
    RecoSandbox sandbox;
    CReco reco;
    reco.m_bSoundCardOk = FALSE;
    reco.m_bSendEventRE = TRUE;
    reco.m_engineState = 6;
    reco.m_VocaAvecTranscriptions = 1;
    reco.m_RecoDepuisBuffer = 0;
    reco.m_bUseNBest = 1;
    reco.m_hAsr = 0xABCDEF01;
    reco.m_asrError = -3;
    reco.i_Langue = 14;
    reco._ErrLocFini = TRUE;
    reco.m_Vocabulaire.Add("apple");
    reco.m_Vocabulaire.Add("orange");
    reco.m_Vocabulaire.Add("banana");
    reco.m_History.push_back(std::make_unique<RecoHistoryEntry>());
    reco.m_History.back()->_WaveFile = "C:\\t\\~AT0\\~AT0.wav";
    reco.m_History.back()->_WavBuffer = "0102";
    // A null history entry is allowed: the dump prints it as "0x00000000{}".
    reco.m_History.push_back(nullptr);
    reco.m_History.push_back(std::make_unique<RecoHistoryEntry>());
    reco.m_CurHistoryPos = 2;
    const std::string dump = reco.BuildStateDump().str();
    const RecoHistoryEntry* e0 = reco.m_History[0].get();
    const RecoHistoryEntry* e2 = reco.m_History[2].get();
    const std::string parts[] = {
        "<*** Reco General State ***>\r\nCan't play nor record\r\n_theRecorder = 0x00000000 (No Recorder)\r\n",
        "m_bSendEventRE = TRUE : Send 'RESULTAT EXISTE' events\r\n",
        "m_engineState = 6 : Run\r\n",
        "m_VocaAvecTranscriptions = TRUE : Voca with transcriptions\r\n",
        "m_RecoDepuisBuffer = FALSE\r\n",
        "m_bUseNBest = TRUE : Use severals alternatives (nuages)\r\n",
        "m_asrError = -3\r\n",
        "m_hAsr = 0xABCDEF01 (Moteur)\r\n",
        "i_Langue = 14 (Id lesson Language)\r\n",
        "m_Vocabulaire = {\r\n\tapple,\r\n\torange,\r\n\tbanana\r\n}\r\n",
        "_ErrLocFini = TRUE\r\n",
        "m_CurHistoryPos = 2\r\nm_History = {\r\n"
        "\t0. " + HexAddress(e0) + " : {\r\n"
        "\t\t_WaveFile = C:\\t\\~AT0\\~AT0.wav\r\n\t\t_WavBuffer = 0102\r\n\t\t_F0Buffer = \r\n"
        "\t\t_Score = -1\r\n\t\t_LOKATPos = -2\r\n\t},\r\n"
        "\t1. 0x00000000{},\r\n"
        "\t2. " + HexAddress(e2) + " : {\r\n"
        "\t\t_WaveFile = \r\n\t\t_WavBuffer = \r\n\t\t_F0Buffer = \r\n"
        "\t\t_Score = -1\r\n\t\t_LOKATPos = -2\r\n\t}\r\n"
        "}\r\n</*** Reco General State ***>\r\n",
    };
    // Each part is searched for from where the previous one ended, so a part that is missing or
    // out of order fails the test.
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = dump.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << part;
        at = found + part.size();
    }
    LONG size = 0;
    EXPECT_EQ(reco.get_HistorySize(&size), S_OK);
    // The null entry counts toward the history size, making 3.
    EXPECT_EQ(size, 3);
}

// Clearing the history deletes the recordings of its entries, those the
// object made in its recordings folder; a file the caller gave stays.
TEST(CReco, ClearHistoryDeletesTheRecordings)
{
    RecoSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    CReco reco;
    // Builds a path inside the recordings folder, whose name already ends with a backslash.
    const auto own = [&reco](const char* name) { return reco.m_WavesDir + name; };
    for (const char* name : {"a.wav", "b.wav"}) std::ofstream(MapPath(own(name))) << "RIFF";
    f.Put("given.wav", "RIFF");
    // The history mixes files the object owns, a missing file, and a caller's file outside the
    // recordings folder. A null entry follows.
    for (const CString& path : {own("a.wav"), own("missing.wav"), own("b.wav"), CString(f.Win("given.wav"))}) {
        reco.m_History.push_back(std::make_unique<RecoHistoryEntry>());
        reco.m_History.back()->_WaveFile = path;
    }
    reco.m_History.push_back(nullptr);
    reco.m_CurHistoryPos = 1;
    reco.m_WavFileName = own("a.wav");
    // ClearHistory also copes with the missing file and the null entry, and it resets the position
    // to -1.
    reco.ClearHistory();
    EXPECT_TRUE(reco.m_History.empty());
    EXPECT_EQ(reco.m_CurHistoryPos, -1);
    EXPECT_FALSE(FileExists(own("a.wav")));
    EXPECT_FALSE(FileExists(own("b.wav")));
    EXPECT_TRUE(f.Has("given.wav"));
    // m_WavFileName keeps its text even though the file it names was deleted.
    EXPECT_EQ(reco.m_WavFileName, own("a.wav"));
}
