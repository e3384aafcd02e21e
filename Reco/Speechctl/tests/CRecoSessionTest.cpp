// The engine session: the course languages, the engine's settings file, the
// vocabularies, and the engine's reports through the opener's queue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AsrBinding.h"
#include "CReco.h"
#include "FailureCause.h"
#include "RecoTestSupport.h"
#include "RecoTrace.h"
#include "WindowMessages.h"

// Runs every course code through GetLanguageInfo on one object. A known code fills the three texts
// and i_Langue and traces nothing. An unknown code leaves the texts as they were, sets i_Langue to
// 0, and traces two records: the error, then a dump. Lowercase "ang" gives the same answers as
// "ANG", so the lookup ignores letter case.
TEST(CRecoSession, CourseLanguages)
{
    // One row per code: whether it is known, the i_Langue it must leave, and the language, user
    // and syntax texts expected back (null for unknown codes).
    const struct {
        const char* code;
        BOOL known;
        BYTE number;
        const char *langue, *user, *syntax;
    } cases[] = {
        {"ALL", TRUE, 18, "Deutsch", "d", "Isolierte W\xF6rter"},
        {"FRA", TRUE, 17, "Fran\xE7" "ais", "f", "Mots Isol\xE9s"},
        {"ESP", TRUE, 33, "Espa\xF1ol Castellano", "e", "Palabras aisladas"},
        {"ANG", TRUE, 14, "British English", "GB", "Isolated Words"},
        {"AME", TRUE, 15, "American English", "USA", "Isolated Words"},
        {"DUT", TRUE, 13, "Nederlands", "NDL", "Geisoleerde Woorden"},
        {"ITA", TRUE, 23, "Italiano", "it", "Parole Isolate"},
        {"KAN", TRUE, 43, "Nihongo", "Jp", "koritsu suru kotoba"},
        {"PIN", TRUE, 42, "Mandarin Chinese", "CS", "Isolated Words"},
        {"ang", TRUE, 14, "British English", "GB", "Isolated Words"},
        {"XYZ", FALSE, 0, nullptr, nullptr, nullptr},
        {"CHI", FALSE, 0, nullptr, nullptr, nullptr},
        {"", FALSE, 0, nullptr, nullptr, nullptr},
    };
    // The sandbox must outlive the CReco declared after it, since members and locals are destroyed
    // in reverse order.
    RecoSandbox sandbox;
    RecordingSink sink;
    CReco reco;
    DWORD cookie = 0;
    // Advising the sink is what lets the test see the attention records that an unknown code
    // produces.
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each code, so the size checks below count only the records of this one call.
        sink.Clear();
        // 99 is not a number of any row, so the check after the call proves that GetLanguageInfo
        // writes i_Langue on every path, including 0 for an unknown code.
        reco.i_Langue = 99;
        // Sentinel values: an unknown code must leave all three outputs exactly "kept", which the
        // branch after continue checks.
        CString langue = "kept", syntax = "kept", user = "kept";
        EXPECT_EQ(reco.GetLanguageInfo(c.code, langue, syntax, user), c.known);
        EXPECT_EQ(reco.i_Langue, c.number);
        if (c.known) {
            EXPECT_EQ(langue.str(), c.langue);
            EXPECT_EQ(user.str(), c.user);
            EXPECT_EQ(syntax.str(), c.syntax);
            EXPECT_EQ(reco.m_Erreur, "OK");
            EXPECT_TRUE(sink.Attentions().empty());
            continue;
        }
        EXPECT_EQ(langue, "kept");
        EXPECT_EQ(syntax, "kept");
        EXPECT_EQ(user, "kept");
        // "CHI" gets its own message naming Chinese with 9, even though the table rejects it and
        // i_Langue ends at 0. Every other unknown code, the empty one included, says "Undefined
        // (0)".
        const std::string expected = std::string(c.code) == "CHI" ? "ERROR : Unsupported Language : Chinese (9)"
                                                                  : "ERROR : Unsupported Language : Undefined (0)";
        EXPECT_EQ(reco.m_Erreur.str(), expected);
        // Exactly two records for a failure. The first parses to kind "E" with the same text as
        // m_Erreur; the second begins with the dump header followed by CRLF.
        ASSERT_EQ(sink.Attentions().size(), 2u);
        EXPECT_EQ(ParseRecord(sink.Attentions()[0]).kind + " " + ParseRecord(sink.Attentions()[0]).text, "E " + expected);
        EXPECT_EQ(ParseRecord(sink.Attentions()[1]).text.rfind("Reco dump after error : \r\n", 0), 0u);
    }
}

// The user's settings of the engine ("Asr1602\asrapi.ini" in the Windows
// folder) list the control's database "Velnet" with the microphone folder;
// the other lines stay as read, and the engine's own settings in the
// program's folder are never written.
TEST(CRecoSession, RegisterDatabase)
{
    // before is the user's settings file as found, or null when there is none. after is the whole
    // file expected once RegisterDatabase has run, with "<db>" standing for the control's database
    // folder. The rows show the rules. An existing "Velnet" entry has its folder replaced and the
    // count kept. Any other set of names gets a new entry at count+1. A name matches only in the
    // same letter case. Keys with an empty value are dropped, and the rewritten folder key moves
    // to the end of the section. A missing section is appended. Line ends come out as CRLF.
    const struct {
        const char* name;
        const char* before;  // null: no file
        const char* after;
    } cases[] = {
        {"Velnet listed under another folder",
         "[General]\nA=1\n[Databases]\nNbrOfDatabases=2\nDBDir1Name=Other\nDBDir1=C:\\Other\\\n"
         "DBDir2Name=Velnet\nDBDir2=C:\\Old\\\n[Next]\nB=2\n",
         "[General]\r\nA=1\r\n[Databases]\r\nNbrOfDatabases=2\r\nDBDir1Name=Other\r\nDBDir1=C:\\Other\\\r\n"
         "DBDir2Name=Velnet\r\nDBDir2=<db>\r\n[Next]\r\nB=2\r\n"},
        {"two others",
         "[Databases]\nNbrOfDatabases=2\nDBDir1Name=One\nDBDir1=C:\\One\\\nDBDir2Name=Two\nDBDir2=C:\\Two\\\n",
         "[Databases]\r\nNbrOfDatabases=3\r\nDBDir1Name=One\r\nDBDir1=C:\\One\\\r\nDBDir2Name=Two\r\nDBDir2=C:\\Two\\\r\n"
         "DBDir3Name=Velnet\r\nDBDir3=<db>\r\n"},
        {"a name in another letter case",
         "[Databases]\nNbrOfDatabases=1\nDBDir1Name=VELNET\nDBDir1=C:\\One\\\n",
         "[Databases]\r\nNbrOfDatabases=2\r\nDBDir1Name=VELNET\r\nDBDir1=C:\\One\\\r\nDBDir2Name=Velnet\r\nDBDir2=<db>\r\n"},
        {"keys without a value",
         "[Databases]\nNbrOfDatabases=1\nEmpty=\nDBDir1Name=Velnet\nDBDir1=\nOther=x\n",
         "[Databases]\r\nNbrOfDatabases=1\r\nDBDir1Name=Velnet\r\nOther=x\r\nDBDir1=<db>\r\n"},
        {"no section", "[General]\nA=1\n",
         "[General]\r\nA=1\r\n[Databases]\r\nNbrOfDatabases=1\r\nDBDir1Name=Velnet\r\nDBDir1=<db>\r\n"},
        {"a count far beyond the entries", "[Databases]\nNbrOfDatabases=2147483647\n",
         "[Databases]\r\nNbrOfDatabases=2147483647\r\nDBDir2147483647Name=Velnet\r\nDBDir2147483647=<db>\r\n"},
        {"no file yet", nullptr, "[Databases]\r\nNbrOfDatabases=1\r\nDBDir1Name=Velnet\r\nDBDir1=<db>\r\n"},
    };
    // Each row gets a fresh sandbox, so the files of one row never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        // The engine install supplies m_EnginePath and m_DBPath to the CReco below; its returned
        // folder is not needed here.
        const std::string engine = sandbox.InstallEngine(nullptr);
        f.MakeFolder("engine/Asr1602/LhAsrBin");
        // The engine's own settings file in the program folder. Its snapshot must be byte-for-byte
        // the same after both calls.
        f.Put("engine/Asr1602/LhAsrBin/asrapi.ini", "[Databases]\nNbrOfDatabases=0\n");
        if (c.before) {
            f.MakeFolder("windows/Asr1602");
            f.Put("windows/Asr1602/asrapi.ini", c.before);
        }
        // Taken before the CReco exists, so anything its constructor or RegisterDatabase wrote
        // under "engine" would show up in the comparison.
        const auto program = f.Snapshot("engine");
        CReco reco;
        // The database folder is copied before the call, so the expected text is built from the
        // same value that was passed in.
        const CString db = reco.m_DBPath;
        EXPECT_EQ(reco.RegisterDatabase(reco.m_EnginePath, db), TRUE);
        EXPECT_EQ(reco.m_Erreur, "OK");
        std::string expected = c.after;
        // Each row's after text has exactly one "<db>" (4 characters), replaced here by the real
        // folder.
        expected.replace(expected.find("<db>"), 4, db.str());
        EXPECT_EQ(f.Get("windows/Asr1602/asrapi.ini"), expected);
        EXPECT_EQ(f.Snapshot("engine"), program) << "the program's folder is left as it was";
        // Registered already: the file is not replaced (another run may be
        // reading it), and no lock file is left.
        struct stat first {}, second {};
        // The inode of the first result. If the second call wrote a new file and renamed it into
        // place, the inode would differ even with identical contents.
        ASSERT_EQ(::stat(f.Linux("windows/Asr1602/asrapi.ini").c_str(), &first), 0);
        // A second registration with the same folder must succeed without touching the file: same
        // inode, same text, and the Asr1602 folder holds only asrapi.ini, so no temporary or lock
        // file remains.
        EXPECT_EQ(reco.RegisterDatabase(reco.m_EnginePath, db), TRUE);
        ASSERT_EQ(::stat(f.Linux("windows/Asr1602/asrapi.ini").c_str(), &second), 0);
        EXPECT_EQ(second.st_ino, first.st_ino) << "the settings were written again";
        EXPECT_EQ(f.Get("windows/Asr1602/asrapi.ini"), expected);
        EXPECT_EQ(f.List("windows/Asr1602"), std::vector<std::string>{"asrapi.ini"});
    }
}

// The user's settings cannot be written (a file stands where their folder
// goes): FALSE, the cause kept with the folder's name, nothing written.
TEST(CRecoSession, RegisterDatabaseWithoutItsFolder)
{
    // No settings file is put in place. The only obstacle is the plain file created where the
    // Asr1602 folder must go.
    RecoSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    (void)sandbox.InstallEngine(nullptr);
    // An empty file named "Asr1602" makes creating the folder fail, which is the failure path
    // under test.
    f.Put("windows/Asr1602", "");
    CReco reco;
    // A snapshot of the whole sandbox; the failed call must leave every file and folder as they
    // were.
    const auto before = f.Snapshot("");
    // Cleared first, so the cause read afterwards can only come from this call.
    ClearFailureCause();
    EXPECT_EQ(reco.RegisterDatabase(reco.m_EnginePath, reco.m_DBPath), FALSE);
    const FailureCause cause = GetFailureCause();
    const std::string folder = cause.file.str();
    // The cause names the folder itself, ending in the 9 characters "\Asr1602\". The length check
    // keeps compare from starting before the string.
    EXPECT_TRUE(folder.size() > 9 && folder.compare(folder.size() - 9, 9, "\\Asr1602\\") == 0) << folder;
    EXPECT_EQ(cause.reason.rfind("cannot make the folder: ", 0), 0u) << cause.reason;
    // Only the prefix is fixed; the rest of m_Erreur carries the path.
    EXPECT_EQ(reco.m_Erreur.str().rfind("Impossible d'ouvrir le fichier ", 0), 0u);
    EXPECT_EQ(f.Snapshot(""), before);
}

namespace {

// An engine folder with the scripted engine, its settings file and the
// course languages' cloud files.
struct EngineSetup {
    // Declared first, so the sandbox is built before folder and engine use it, and destroyed after
    // them.
    RecoSandbox sandbox;
    std::string folder;
    // Stays empty when no library is given. Tests use that to have no engine library at all.
    std::unique_ptr<ScriptedEngine> engine;

    explicit EngineSetup(const char* config = nullptr, const char* library = SCRIPTED_ENGINE)
    {
        const TestFolder& f = sandbox.Folder();
        // config, when given, is passed to the engine install; the Initialisation test uses it for
        // the [RECO] keys.
        folder = sandbox.InstallEngine(config);
        f.MakeFolder("engine/Asr1602/LhAsrBin");
        f.Put("engine/Asr1602/LhAsrBin/asrapi.ini", "[Databases]\nNbrOfDatabases=0\n");
        // Empty cloud files for ANG, AME and FRA only. IsLanguageOk and CloudVocabulary rely on
        // which codes have one.
        f.Put("engine/Asr1602/Mic1602/ANG.nug", "");
        f.Put("engine/Asr1602/Mic1602/AME.nug", "");
        f.Put("engine/Asr1602/Mic1602/FRA.nug", "");
        // The scripted engine library is put at the engine's library path inside the sandbox, so
        // CReco loads it in place of a real engine.
        if (library) engine = std::make_unique<ScriptedEngine>(f, "engine/Asr1602/asr3234.so", library);
    }
};

// The call log of a successful Initialisation, in order: database, recogniser, mode, thirteen
// parameters, then the acquisition. "<noise>" and "<acquisition>" are filled in by Opened.
const char kOpened[] =
    "asrDbOpen(Velnet)\n"
    "asrRecOpenEx(1001,Win32,0,error,status,notify,object)\n"
    "asrRecSetMode(2001,2)\n"
    "asrRecSetParam(2001,9,18,4)\n"
    "asrRecSetParam(2001,13,0,4)\n"
    "asrRecSetParam(2001,6,<noise>,4)\n"
    "asrRecSetParam(2001,4,500,4)\n"
    "asrRecSetParam(2001,8,40,4)\n"
    "asrRecSetParam(2001,12,0,4)\n"
    "asrRecSetParam(2001,1,0,4)\n"
    "asrRecSetParam(2001,5,0,4)\n"
    "asrRecSetParam(2001,11,2000,4)\n"
    "asrRecSetParam(2001,7,0,4)\n"
    "asrRecAcqOpenEx(2001,<acquisition>)\n";

// Replaces the first "<noise>" (7 characters) and the first "<acquisition>" (13 characters).
// kOpened holds exactly one of each.
std::string Opened(const std::string& noise, const std::string& acquisition)
{
    std::string text = kOpened;
    text.replace(text.find("<noise>"), 7, noise);
    text.replace(text.find("<acquisition>"), 13, acquisition);
    return text;
}

}  // namespace

// Initialisation opens the database and the recogniser once, with its
// parameters in order and its acquisition; each failure says why.
TEST(CRecoSession, Initialisation)
{
    // Each value picks one change to the otherwise working setup made by EngineSetup.
    enum Setup { fine, ownInput, noisy, noLibrary, lacking, noSettingsFile, dbFails, modeFails, noEnginePath, noSoundCard };
    const struct {
        const char* name;
        Setup setup;
        HRESULT result;
        LONG res;
        // The expected m_Erreur. The engine folder is known only at run time, so it is substituted
        // into the "<engine>" placeholder.
        std::string erreur;  // "<engine>" stands for the engine folder
        std::string calls;
    } cases[] = {
        {"all fine", fine, S_OK, 1, "OK", Opened("1500", "1/1/11025/22050/2/16,0")},
        {"the engine's own input", ownInput, S_OK, 1, "OK", Opened("1500", "-1,2")},
        {"NoiseToVoiceJump and SampleRate set", noisy, S_OK, 1, "OK", Opened("4000", "1/1/11025/22050/2/16,0")},
        {"no engine library", noLibrary, S_FALSE, 0, "Can't load DLL L&H1602 (<engine>)", ""},
        {"a library without an operation", lacking, S_FALSE, 0, "Can't load DLL L&H1602 (<engine>)", ""},
        {"the user's settings cannot be written", noSettingsFile, S_FALSE, 0,
         "Probl\xE8" "me mise \xE0 jour Moteur/DB dans Fichier ini", ""},
        {"the database does not open", dbFails, S_FALSE, 0, "asrDbOpen : Error Nb 7", "asrDbOpen(Velnet)\nasrErrorText(0,0,7)\n"},
        {"the mode is refused", modeFails, S_FALSE, 0, "asrRecSetMode : Error Nb 9",
         "asrDbOpen(Velnet)\nasrRecOpenEx(1001,Win32,0,error,status,notify,object)\nasrRecSetMode(2001,2)\n"
         "asrErrorText(0,0,9)\n"},
        {"no engine in the registry", noEnginePath, S_FALSE, 0, "ASR not found in registry.", ""},
        {"no sound card", noSoundCard, S_OK, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the noisy case gets a [RECO] section; the others use the install's default
        // settings.
        const char* config = c.setup == noisy ? "[RECO]\nNoiseToVoiceJump=5000\nSampleRate=22050\n" : nullptr;
        // noLibrary installs no library at all; lacking installs one that does not export every
        // operation, and both end in the same "Can't load DLL" text.
        const char* library = c.setup == noLibrary ? nullptr : c.setup == lacking ? SCRIPTED_ENGINE_LACKING : SCRIPTED_ENGINE;
        EngineSetup setup(config, library);
        if (setup.engine) {
            // Checked only when a library was installed; otherwise engine is null.
            ASSERT_TRUE(setup.engine->Ready());
        }
        // A file where the folder of the user's settings of the engine goes.
        if (c.setup == noSettingsFile) setup.sandbox.Folder().Put("windows/Asr1602", "");
        // Answer makes the named operation return the given error code, here 7 for the database
        // and 9 for the mode.
        if (c.setup == dbFails) setup.engine->Answer("asrDbOpen", 7);
        if (c.setup == modeFails) setup.engine->Answer("asrRecSetMode", 9);
        if (c.setup == noEnginePath) {
            // Deleting the EnginePath value leaves Initialisation nothing to find the engine with,
            // so it fails before any engine call.
            CRegistry reg(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS);
            ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, "Software\\Velmora\\LH1602", KEY_ALL_ACCESS));
            ASSERT_TRUE(reg.DeleteValue("EnginePath"));
        }
        CReco reco;
        if (c.setup == ownInput) reco.m_RecoDepuisBuffer = 0;
        if (c.setup == noSoundCard) reco.m_bSoundCardOk = FALSE;
        // Set to 5 so the check below proves Initialisation writes res on every path.
        LONG res = 5;
        EXPECT_EQ(reco.Initialisation(&res), c.result);
        EXPECT_EQ(res, c.res);
        std::string erreur = c.erreur;
        if (erreur.find("<engine>") != std::string::npos) erreur.replace(erreur.find("<engine>"), 8, setup.folder);
        EXPECT_EQ(reco.m_Erreur.str(), erreur);
        // The lacking library's log is not compared: loading stops at the missing operation.
        if (setup.engine && c.setup != lacking) {
            EXPECT_EQ(setup.engine->Calls(), c.calls);
        }
        // Everything below applies only where the recogniser really opened.
        if (c.result != S_OK || c.res != 1) continue;
        // 1001 and 2001 are the handles the scripted engine gives to the database and the
        // recogniser; the kOpened calls use the same numbers.
        EXPECT_EQ(reco.m_hDb, 1001u);
        EXPECT_EQ(reco.m_hAsr, 2001u);
        EXPECT_EQ(reco.m_WaveFormatIn.nSamplesPerSec, c.setup == noisy ? 22050u : 11025u);
        EXPECT_EQ(reco.m_WaveFormatIn.nAvgBytesPerSec, c.setup == noisy ? 44100u : 22050u);
        // Once open, nothing is asked of the engine again.
        res = 0;
        EXPECT_EQ(reco.Initialisation(&res), S_OK);
        EXPECT_EQ(res, 1);
        EXPECT_EQ(setup.engine->Calls(), "");
    }
}

// An engine error is told by the engine's own text when it has one.
TEST(CRecoSession, EngineErrorTexts)
{
    // For codes 5 and 6 the log shows asrErrorText asked twice; for 7, once. Only 5 yields a text,
    // so 6 and 7 fall back to "Error Nb" with the number.
    const struct {
        DWORD code;
        const char* erreur;
        const char* calls;
    } cases[] = {
        {5, "asrDbOpen : database busy", "asrDbOpen(Velnet)\nasrErrorText(0,0,5)\nasrErrorText(0,0,5)\n"},
        {6, "asrDbOpen : Error Nb 6", "asrDbOpen(Velnet)\nasrErrorText(0,0,6)\nasrErrorText(0,0,6)\n"},
        {7, "asrDbOpen : Error Nb 7", "asrDbOpen(Velnet)\nasrErrorText(0,0,7)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EngineSetup setup;
        ASSERT_TRUE(setup.engine->Ready());
        // Only the database open fails; the expected logs show nothing after the error texts.
        setup.engine->Answer("asrDbOpen", c.code);
        CReco reco;
        // Set to 7 so the 0 checked below must have been written by the failing call.
        LONG res = 7;
        EXPECT_EQ(reco.Initialisation(&res), S_FALSE);
        EXPECT_EQ(res, 0);
        EXPECT_EQ(reco.m_Erreur.str(), c.erreur);
        EXPECT_EQ(setup.engine->Calls(), c.calls);
    }
}

// CreateUser queries the user list twice (first with null, then with a buffer). A name not found
// is created, registered under m_Langue and enabled. A name already there costs only the two
// queries, and an empty name costs nothing. The cases share one object and one engine, so each
// depends on the ones before it.
TEST(CRecoSession, EngineUsers)
{
    EngineSetup setup;
    ASSERT_TRUE(setup.engine->Ready());
    CReco reco;
    LONG res = 0;
    ASSERT_EQ(reco.Initialisation(&res), S_OK);
    // Drops the opening calls from the log, so each case compares only its own calls.
    setup.engine->Calls();
    // Registration and enabling pass m_Langue, as the expected calls show.
    reco.m_Langue = "British English";
    // "USA" exists in the engine before any CreateUser, which is what makes the third case a
    // lookup only.
    setup.engine->AddUser("USA");
    const struct {
        const char* name;
        const char* user;
        const char* failing;  // an operation made to fail
        const char* created;  // CreateUser's answer
        const char* calls;
    } cases[] = {
        {"a new user", "GB", nullptr, "GB",
         "asrDbQuery(1001,2,null)\nasrDbQuery(1001,2,buffer)\nasrUsrCreate(1001,GB)\n"
         "asrUsrRegister(1001,GB,0,British English)\nasrUsrEnable(1001,GB,British English,1)\n"},
        {"the same again", "GB", nullptr, "GB", "asrDbQuery(1001,2,null)\nasrDbQuery(1001,2,buffer)\n"},
        {"one the engine had", "USA", nullptr, "USA", "asrDbQuery(1001,2,null)\nasrDbQuery(1001,2,buffer)\n"},
        {"no name", "", nullptr, "", ""},
        {"registration refused", "d", "asrUsrRegister", "",
         "asrDbQuery(1001,2,null)\nasrDbQuery(1001,2,buffer)\nasrUsrCreate(1001,d)\n"
         "asrUsrRegister(1001,d,0,British English)\nasrErrorText(0,0,3)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure is armed for every later call; it is placed in the last case, so it reaches
        // no other.
        if (c.failing) setup.engine->Answer(c.failing, 3);
        EXPECT_EQ(reco.CreateUser(c.user).str(), c.created);
        EXPECT_EQ(setup.engine->Calls(), c.calls);
        if (c.failing) {
            // A refused registration returns an empty name, skips enabling, and names the user in
            // m_Erreur.
            EXPECT_EQ(reco.m_Erreur.str(), std::string("ERREUR : creation user ") + c.user);
        }
    }
    EXPECT_TRUE(reco.UserExists("GB"));
    EXPECT_TRUE(reco.UserExists("USA"));
    EXPECT_FALSE(reco.UserExists("US"));
    // The failed registration deletes nothing: the created "d" is still listed.
    EXPECT_TRUE(reco.UserExists("d")) << "made, but not registered: the engine still lists it";
}

// IsLanguageOk answers from the engine and the cloud files, and changes
// nothing of the object's language.
TEST(CRecoSession, IsLanguageOk)
{
    // IsLanguageOk is only asked about codes; the object's own language is set by hand, so any
    // change to it would show.
    EngineSetup setup;
    ASSERT_TRUE(setup.engine->Ready());
    CReco reco;
    reco.m_CodeLangue = "AME";
    reco.i_Langue = 15;
    reco.m_Langue = "American English";
    reco.m_User = "USA";
    reco.m_Syntax = "Isolated Words";
    const struct {
        const char* code;
        LONG ok;
    } cases[] = {{"ANG", 1}, {"AME", 1}, {"ame", 1}, {"FRA", 0}, {"ALL", 0}, {"ESP", 0}, {"DUT", 0},
                 {"ITA", 0}, {"KAN", 0}, {"PIN", 0}, {"XYZ", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // 7 is neither answer, so each check proves ok was written.
        LONG ok = 7;
        EXPECT_EQ(reco.IsLanguageOk(ToBstr(c.code), &ok), S_OK);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(reco.i_Langue, 15);
        EXPECT_EQ(reco.m_CodeLangue, "AME");
        EXPECT_EQ(reco.m_Langue, "American English");
        EXPECT_EQ(reco.m_User, "USA");
        EXPECT_EQ(reco.m_Syntax, "Isolated Words");
    }
    // Without its cloud file a language the engine knows is not usable.
    std::filesystem::remove(setup.sandbox.Folder().Linux("engine/Asr1602/Mic1602/ANG.nug"));
    LONG ok = 7;
    EXPECT_EQ(reco.IsLanguageOk(u"ANG", &ok), S_OK);
    EXPECT_EQ(ok, 0);

    LONG state = -1;
    // GetEngineState returns m_engineState as it stands.
    reco.m_engineState = 6;
    EXPECT_EQ(reco.GetEngineState(&state), S_OK);
    EXPECT_EQ(state, 6);
    // Put back to 4, a state the stop at destruction does not wait on.
    reco.m_engineState = 4;
}

// Without an engine IsLanguageOk cannot answer.
TEST(CRecoSession, IsLanguageOkWithoutEngine)
{
    // Neither config nor library: there is no engine to load. The answer is S_FALSE with ok
    // written as 0.
    EngineSetup setup(nullptr, nullptr);
    CReco reco;
    LONG ok = 7;
    EXPECT_EQ(reco.IsLanguageOk(u"ANG", &ok), S_FALSE);
    EXPECT_EQ(ok, 0);
}

// The course language: its engine user made on first use and deleted when
// the language changes; a language the table or the engine lacks changes
// nothing.
TEST(CRecoSession, CodeLangue)
{
    // One object goes through the codes in order; each case expects the state the previous ones
    // left.
    EngineSetup setup;
    ASSERT_TRUE(setup.engine->Ready());
    RecordingSink sink;
    CReco reco;
    // Tracing is on so that the success messages, not only the errors, reach the sink.
    reco.m_bTrace = true;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    // The two user-list queries CreateUser makes, reused in the expected logs.
    const std::string query = "asrDbQuery(1001,2,null)\nasrDbQuery(1001,2,buffer)\n";
    const struct {
        const char* code;
        HRESULT result;
        const char *codeAfter, *userAfter, *erreur, *lastTrace;
        // calls of the first case are never compared (see first below): that call also opens the
        // engine, so its log starts with kOpened.
        std::string calls;  // after the first one, which opens the engine
    } cases[] = {
        {"ANG", S_OK, "ANG", "GB", "OK", "<--- put_CodeLangue OK",
         "asrDbQueryLanguage(1001,British English,6,null)\n" + query +
             "asrUsrCreate(1001,GB)\nasrUsrRegister(1001,GB,0,British English)\nasrUsrEnable(1001,GB,British English,1)\n"},
        {"ANG", S_OK, "ANG", "GB", "OK", "<--- put_CodeLangue OK (inchang\xE9)", ""},
        {"AME", S_OK, "AME", "USA", "OK", "<--- put_CodeLangue OK",
         "asrDbQueryLanguage(1001,American English,6,null)\n" + query + "asrRecGetState(2001)\nasrUsrDelete(1001,GB)\n" +
             query + "asrUsrCreate(1001,USA)\nasrUsrRegister(1001,USA,0,American English)\n"
                     "asrUsrEnable(1001,USA,American English,1)\n"},
        {"FRA", S_FALSE, "AME", "USA", "ERROR : Unsupported Language : French (17)", nullptr,
         "asrDbQueryLanguage(1001,Fran\xE7" "ais,6,null)\n"},
        {"XYZ", S_FALSE, "AME", "USA", "ERROR : Unsupported Language : Undefined (0)", nullptr, ""},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sink.Clear();
        EXPECT_EQ(reco.put_CodeLangue(ToBstr(c.code)), c.result);
        const std::string calls = setup.engine->Calls();
        // Skipped for the first case only, whose log includes the engine opening.
        if (!first) {
            EXPECT_EQ(calls, c.calls);
        }
        first = false;
        std::u16string code;
        EXPECT_EQ(reco.get_CodeLangue(&code), S_OK);
        EXPECT_EQ(code, ToBstr(c.codeAfter));
        EXPECT_EQ(reco.m_User.str(), c.userAfter);
        if (c.result == S_OK) {
            EXPECT_EQ(reco.m_Erreur, "OK");
        }
        // A failure's error is the second-last attention record, since a dump follows it.
        if (c.lastTrace) {
            ASSERT_FALSE(sink.Attentions().empty());
            EXPECT_EQ(ParseRecord(sink.Attentions().back()).text, c.lastTrace);
        } else {
            ASSERT_GE(sink.Attentions().size(), 2u);
            EXPECT_EQ(ParseRecord(sink.Attentions()[sink.Attentions().size() - 2]).text, std::string(c.erreur));
        }
    }
    // The user of the language kept is still there and usable.
    EXPECT_TRUE(reco.UserExists("USA"));
    // Changing to AME deleted GB in the engine, and the later refusals did not bring it back or
    // change i_Langue from 15.
    EXPECT_FALSE(reco.UserExists("GB"));
    EXPECT_EQ(reco.m_Langue, "American English");
    EXPECT_EQ(reco.i_Langue, 15);
}

TEST(CRecoSession, VocabularyStopAndWait)
{
    EngineSetup setup;
    ASSERT_TRUE(setup.engine->Ready());
    RecordingSink sink;
    {
        CReco reco;
        DWORD cookie = 0;
        ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
        // No vocabulary: nothing asked of the engine, not even to open.
        EXPECT_EQ(reco.DetruireVocabulaire(), S_OK);
        EXPECT_EQ(setup.engine->Calls(), "");
        // Opens the engine and makes "GB"; the next Calls() throws that log away.
        EXPECT_EQ(reco.put_CodeLangue(u"ANG"), S_OK);
        setup.engine->Calls();
        reco.m_Vocabulaire.Add("apple");
        // Context handles are set by hand; the closes below must name exactly these numbers.
        reco.m_hCtx = 3001;
        reco.m_hCtxNug = 3005;
        EXPECT_EQ(reco.DetruireVocabulaire(), S_OK);
        // The recogniser is deactivated before the contexts close, the cloud context (3005) before
        // the word context (3001). Afterwards the word list and both handles are cleared.
        EXPECT_EQ(setup.engine->Calls(),
                  "asrRecGetState(2001)\nasrRecCtxActivate(2001,0)\nasrCtxClose(3005)\nasrCtxClose(3001)\n");
        EXPECT_EQ(reco.m_Vocabulaire.GetSize(), 0);
        EXPECT_EQ(reco.m_hCtx, 0u);
        EXPECT_EQ(reco.m_hCtxNug, 0u);

        reco.m_bSendEventRE = TRUE;
        // Stopping an idle engine asks only for its state and clears m_bSendEventRE.
        EXPECT_EQ(reco.FermerMoteur(), S_OK);
        EXPECT_EQ(reco.m_bSendEventRE, FALSE);
        EXPECT_EQ(reco.m_Erreur, "OK");
        EXPECT_EQ(setup.engine->Calls(), "asrRecGetState(2001)\n");

        // An engine that never reaches the state: the wait ends at its deadline.
        reco.m_StateWaitMs = 100;
        reco.m_engineState = 6;
        sink.Clear();
        // -1 waits for no particular state. The one trace names the state the engine is stuck in,
        // with its name in parentheses.
        EXPECT_EQ(reco.WaitForState(-1), FALSE);
        ASSERT_EQ(sink.Attentions().size(), 1u);
        EXPECT_EQ(ParseRecord(sink.Attentions()[0]).text, "WaitForState(-1) : time out in state 6 (Run)");
        reco.m_engineState = 4;
        // With state 4 both a wait for -1 and a wait for 4 return TRUE at once.
        EXPECT_EQ(reco.WaitForState(-1), TRUE);
        EXPECT_EQ(reco.WaitForState(4), TRUE);
        setup.engine->Calls();
    }
    // Destruction closes what the engine opened and deletes the user.
    EXPECT_EQ(setup.engine->Calls(),
              "asrRecGetState(2001)\nasrRecCtxActivate(2001,0)\nasrRecAcqClose(2001)\nasrRecClose(2001)\n"
              "asrUsrDelete(1001,GB)\nasrDbClose(1001)\n");
    EXPECT_FALSE(IsAsrEngineLoaded());
}

TEST(CRecoVocabulary, ParseNug)
{
    using namespace std::string_literals;
    // Read from the cases: the count is two bytes, low byte first, then each entry is one length
    // byte and that many bytes of text. "\x02\x00\x00\x03xyz" gives two entries, "" and "xyz". A
    // count of 0xFFFF with a single entry fails. Bytes past the last entry are ignored.
    const struct {
        std::string bytes;
        BOOL parsed;
        std::vector<std::string> texts;
    } cases[] = {
        {"", FALSE, {}},
        {"\x01"s, FALSE, {}},
        {"\x00\x00"s, TRUE, {}},
        {"\x01\x00\x02" "ab"s, TRUE, {"ab"}},
        {"\x02\x00\x00\x03" "xyz"s, TRUE, {"", "xyz"}},
        {"\x02\x00\x01" "a"s, FALSE, {}},
        {"\x01\x00\x05" "abc"s, FALSE, {}},
        {"\xFF\xFF\x01" "a"s, FALSE, {}},
        {"\x01\x00\x01" "a" "rest"s, TRUE, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        CStringArray texts;
        // A text already in the array. The test reads from index 1, so a failed parse must add
        // nothing after it, and a good one must append.
        texts.Add("before");
        EXPECT_EQ(CReco::ParseNug(c.bytes, texts), c.parsed);
        std::vector<std::string> got;
        for (int i = 1; i < texts.GetSize(); ++i) got.push_back(texts[i].str());
        EXPECT_EQ(got, c.texts) << "nothing added unless all is read";
    }
}

namespace {

// An engine opened with the course language "ANG" (user "GB").
struct OpenedEngine : EngineSetup {
    // put_CodeLangue "ANG" opens the engine and makes user "GB". Calls() then empties the log, so
    // tests see only their own calls.
    CReco reco;
    OpenedEngine()
    {
        // The tests using this check Ready themselves, so setup just stops here and leaves the
        // failure to them.
        if (!engine || !engine->Ready()) return;
        (void)reco.put_CodeLangue(u"ANG");
        engine->Calls();
    }
};

// The bracketed header that word calls carry in front of a transcription, exactly as the expected
// logs show it.
std::string Header(const std::string& text) { return "([L=Eng,C=GB,T=\"Pm(L&H+)\"]" + text + ")"; }

// The calls that follow a successful word list: activation, then two groups of three parameter
// settings.
const char kActivated[] =
    "asrRecCtxActivate(2001,1)\nasrRecSetParam(2001,2,150,4)\nasrRecSetParam(2001,0,600,4)\nasrRecSetParam(2001,3,30,4)\n"
    "asrRecSetParam(2001,2,150,4)\nasrRecSetParam(2001,0,2000,4)\nasrRecSetParam(2001,3,75,4)\n";

}  // namespace

TEST(CRecoVocabulary, Items)
{
    const struct {
        const char* text;
        LONG transcriptions;
        HRESULT result;
        std::vector<std::string> items;
        std::string words;  // the asrCtxAddWordEx calls
    } cases[] = {
        {" a | b ", 0, S_OK, {"a", "b"}, "asrCtxAddWordEx(3001,Word,a,(null))\nasrCtxAddWordEx(3001,Word,b,(null))\n"},
        {"a|b|", 0, S_OK, {"a", "b"}, "asrCtxAddWordEx(3001,Word,a,(null))\nasrCtxAddWordEx(3001,Word,b,(null))\n"},
        {"a||b", 0, S_OK, {"a", "", "b"},
         "asrCtxAddWordEx(3001,Word,a,(null))\nasrCtxAddWordEx(3001,Word,,(null))\nasrCtxAddWordEx(3001,Word,b,(null))\n"},
        {"AE P AH L|P EH R", 1, S_OK, {"AE P AH L", "P EH R"},
         "asrCtxAddWordEx(3001,Word,0," + Header("AE P AH L") + ")\nasrCtxAddWordEx(3001,Word,1," + Header("P EH R") + ")\n"},
        {"apple|zzz", 0, S_FALSE, {"apple", "zzz"},
         "asrCtxAddWordEx(3001,Word,apple,(null))\nasrCtxAddWordEx(3001,Word,zzz,(null))\nasrErrorText(0,0,15)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OpenedEngine o;
        ASSERT_TRUE(o.engine->Ready());
        RecordingSink sink;
        DWORD cookie = 0;
        ASSERT_EQ(o.reco.Advise(&sink, &cookie), S_OK);
        if (c.transcriptions) {
            // Switching transcriptions on is done here in its own step, and its calls are dropped
            // from the log.
            EXPECT_EQ(o.reco.put_VocaAvecTranscriptions(1), S_OK);
            o.engine->Calls();
        }
        // 7 is neither answer; res must end at 1 on success and 0 on failure.
        LONG res = 7;
        EXPECT_EQ(o.reco.InitialisationVocabulaire(ToBstr(c.text), &res), c.result);
        EXPECT_EQ(res, c.result == S_OK ? 1 : 0);
        std::vector<std::string> items;
        for (int i = 0; i < o.reco.m_Vocabulaire.GetSize(); ++i) items.push_back(o.reco.m_Vocabulaire[i].str());
        EXPECT_EQ(items, c.items);
        const std::string opened = "asrCtxOpenTemp(1001,GB,British English,Isolated Words)\n";
        EXPECT_EQ(o.engine->Calls(), opened + c.words + (c.result == S_OK ? kActivated : ""));
        if (c.result == S_OK) continue;
        ASSERT_GE(sink.Attentions().size(), 2u);
        // The error is the second-last record; it quotes the whole input between brackets and
        // names the failing call.
        const std::string error = ParseRecord(sink.Attentions()[sink.Attentions().size() - 2]).text;
        EXPECT_EQ(error, std::string("Can't create vocabulary\r\n[") + c.text + "]\r\nasrCtxAddWordEx : Error Nb 15");
    }
}

TEST(CRecoVocabulary, CloudVocabulary)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        const char* nug;  // the ".nug" file; null: none
        HRESULT result;
    } cases[] = {
        {"a cloud file", nullptr, S_OK},
        {"no cloud file", "missing", S_FALSE},
        {"a cut cloud file", "cut", S_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedEngine o;
        ASSERT_TRUE(o.engine->Ready());
        const TestFolder& f = o.sandbox.Folder();
        // A count of 13 ("\x0D\x00"), then 13 entries of length 2: "t" plus 'a' to 'm'. Entry 12
        // is therefore "tm", which the Nug012 check below expects.
        std::string bytes = "\x0D\x00"s;
        for (int i = 0; i < 13; ++i) bytes += "\x02t" + std::string(1, char('a' + i));
        // "cut" drops the last byte, so the final entry is short and parsing fails. "missing"
        // deletes the file. A null nug writes the complete file.
        if (c.nug && std::string(c.nug) == "cut") bytes.resize(bytes.size() - 1);
        if (c.nug && std::string(c.nug) == "missing") std::filesystem::remove(f.Linux("engine/Asr1602/Mic1602/ANG.nug"));
        else f.Put("engine/Asr1602/Mic1602/ANG.nug", bytes);
        LONG res = 7;
        // "3;12" selects entries 3 and 12, which become the active words "Nug003 Nug012"; the
        // transcription becomes the word "Single_Word".
        EXPECT_EQ(o.reco.InitialisationVocaAvecNug(u"AE P AH L", u"3;12", &res), c.result);
        EXPECT_EQ(res, c.result == S_OK ? 1 : 0);
        const std::string calls = o.engine->Calls();
        if (c.result != S_OK) {
            EXPECT_EQ(o.reco.m_Erreur, "Can't read 'nuage'");
            // A cloud file that cannot be read fails before any engine call and sets the m_Erreur
            // text.
            EXPECT_EQ(calls, "");
            continue;
        }
        EXPECT_EQ(o.reco.m_bUseNBest, 1);
        EXPECT_NE(calls.find("asrCtxAddWordEx(3001,Word,Nug012," + Header("tm") + ")\n"), std::string::npos) << calls;
        EXPECT_NE(calls.find("asrCtxAddWordEx(3001,Word,Single_Word," + Header("AE P AH L") + ")\n"), std::string::npos);
        EXPECT_NE(calls.find("asrRecCtxActivate(2001,2)\nasrRecSetActiveWords(2001,3001,2,Nug003 Nug012)\n"),
                  std::string::npos)
            << calls;
    }
}

TEST(CRecoVocabulary, GetTranscription)
{
    OpenedEngine o;
    ASSERT_TRUE(o.engine->Ready());
    const struct {
        const char16_t* word;
        const char16_t* answer;
    } cases[] = {{u"apple", u"AE P AH L"}, {u"zzz", u"*** ERREUR ***"}, {u"pear", u"*** ERREUR ***"}};
    for (const auto& c : cases) {
        std::u16string answer;
        EXPECT_EQ(o.reco.GetTranscription(c.word, &answer), S_OK);
        EXPECT_EQ(answer, c.answer);
    }
}

namespace {

// The trace texts a sink got, in order.
std::vector<std::string> TraceTexts(const RecordingSink& sink)
{
    std::vector<std::string> texts;
    for (const std::string& a : sink.Attentions()) texts.push_back(ParseRecord(a).text);
    return texts;
}

// The number of exact matches of text among the traces.
size_t CountOf(const std::vector<std::string>& texts, const std::string& text)
{
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace

// The engine reports from its own thread; the reports run in order on the
// thread that opened the recogniser, in WaitForState or in the client's loop.
TEST(CRecoQueue, EngineReportsRunOnTheOpener)
{
    // States are posted from another thread while WaitForState(4) runs here, starting from state
    // 2. Each report becomes a trace with the state's name, in posted order. The pair {6, 1} also
    // fires DebutDeParole right after it. Every trace and event is recorded with this thread's id.
    RecordingSink sink;  // outlives the recogniser, which traces to it to the end
    OpenedEngine o;
    ASSERT_TRUE(o.engine->Ready());
    DWORD cookie = 0;
    ASSERT_EQ(o.reco.Advise(&sink, &cookie), S_OK);
    o.reco.m_bTrace = true;
    // With TimeOut 0, speech starting arms no timer; m_IdTimer is checked after the wait.
    o.reco.m_TimeOut = 0;
    o.reco.m_bSendEventRE = TRUE;
    o.reco.m_engineState = 2;
    const DWORD states[][2] = {{5, 0}, {6, 0}, {6, 1}, {7, 0}, {4, 0}};
    std::thread engineThread([&] {
        for (const auto& s : states) EXPECT_TRUE(o.engine->PostStatus(s[0], s[1]));
    });
    EXPECT_EQ(o.reco.WaitForState(4), TRUE);
    engineThread.join();
    std::vector<std::string> expected;
    for (const auto& s : states) {
        // The expected order, built from the same table: each state's name, then DebutDeParole
        // wherever the second value is not 0.
        expected.push_back(GetEngineStateName(static_cast<LONG>(s[0])));
        if (s[1] != 0) expected.push_back("DebutDeParole");
    }
    std::vector<std::string> got;
    for (const std::string& e : sink.Events()) {
        if (e == "DebutDeParole") got.push_back(e);
        else if (e.rfind("Attention:", 0) == 0) got.push_back(ParseRecord(e.substr(10)).text);
    }
    EXPECT_EQ(got, expected);
    const std::string self = std::to_string(static_cast<LONG>(GetCurrentThreadId()));
    for (const std::string& a : sink.Attentions()) EXPECT_EQ(ParseRecord(a).thread, self) << a;
    for (const std::thread::id& t : sink.Threads()) EXPECT_EQ(t, std::this_thread::get_id());
    EXPECT_EQ(o.reco.m_engineState, 4);
    EXPECT_EQ(o.reco.m_IdTimer, 0u) << "no time-out asked for";

    // The client's own message loop runs them as well.
    std::thread again([&] { EXPECT_TRUE(o.engine->PostStatus(6, 0)); });
    again.join();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(o.reco.m_engineState, 6);

    // Errors and notifications take the same road; each notification is
    // released once handled.
    sink.Clear();
    o.engine->Calls();
    std::thread reports([&] {
        // An error report makes the recogniser ask for the error's text. Each notification is
        // released by its handle (7001, 7002). Exactly one "No Learning" trace comes of the two
        // notifications.
        EXPECT_TRUE(o.engine->PostError(5));
        EXPECT_TRUE(o.engine->PostNotify(7001, 2));
        EXPECT_TRUE(o.engine->PostNotify(7002, 9));
    });
    reports.join();
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(o.engine->Calls(), "asrErrorText(0,0,5)\nasrNotifyRelease(7001)\nasrNotifyRelease(7002)\n");
    EXPECT_EQ(CountOf(TraceTexts(sink), "No Learning"), 1u);
    for (const std::thread::id& t : sink.Threads()) EXPECT_EQ(t, std::this_thread::get_id());
}

// A wait that never sees its state ends at its deadline; a thread message
// met meanwhile is handed back once and is there after the wait.
TEST(CRecoQueue, WaitForStateDeadlineKeepsThreadMessages)
{
    RecordingSink sink;  // outlives the recogniser, which traces to it to the end
    OpenedEngine o;
    ASSERT_TRUE(o.engine->Ready());
    DWORD cookie = 0;
    ASSERT_EQ(o.reco.Advise(&sink, &cookie), S_OK);
    o.reco.m_bTrace = true;
    const struct {
        const char* name;
        bool reached;  // the engine reports the awaited state
    } cases[] = {{"the deadline", false}, {"the state reached", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        o.reco.m_StateWaitMs = c.reached ? 10000 : 100;
        o.reco.m_engineState = 6;
        // A message with no window is posted to this thread before the wait. The wait must leave
        // it in the queue, re-posted at most once.
        ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 9, 1, 2));
        std::thread engineThread([&] {
            if (c.reached) {
                EXPECT_TRUE(o.engine->PostStatus(4, 0));
            }
        });
        EXPECT_EQ(o.reco.WaitForState(-1), c.reached ? TRUE : FALSE);
        engineThread.join();
        const std::vector<std::string> texts = TraceTexts(sink);
        // A wait that met the message again and again would trace it each time.
        EXPECT_LE(CountOf(texts, "PostThreadMessage !"), 1u);
        EXPECT_EQ(CountOf(texts, "WaitForState(-1) : time out in state 6 (Run)"), c.reached ? 0u : 1u);
        MSG msg{};
        // A window handle of -1 makes PeekMessage take only messages posted to the thread itself.
        // The second PeekMessage shows the message is there once, not duplicated.
        ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER + 9);
        EXPECT_EQ(msg.wParam, 1u);
        EXPECT_EQ(msg.lParam, 2);
        EXPECT_FALSE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "handed back once";
    }
    // Without a state to wait for (4 or 0 to 3) nothing runs.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 9, 3, 4));
    sink.Clear();
    o.reco.m_engineState = 1;
    EXPECT_EQ(o.reco.WaitForState(-1), TRUE);
    EXPECT_EQ(CountOf(TraceTexts(sink), "PostThreadMessage !"), 0u);
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
}

// The time-out timer: armed again when speech starts (not with TimeOut 0),
// killed by StopEngine; when due it breaks the run off and fires TimeOut.
TEST(CRecoQueue, TimeOutTimer)
{
    RecordingSink sink;  // outlives the recogniser, which traces to it to the end
    OpenedEngine o;
    ASSERT_TRUE(o.engine->Ready());
    DWORD cookie = 0;
    ASSERT_EQ(o.reco.Advise(&sink, &cookie), S_OK);
    CReco& reco = o.reco;
    // Posts a speech start in state 6 and pumps until this thread has handled it; the timer is
    // armed while handling the DebutDeParole report.
    auto speak = [&] {
        EXPECT_TRUE(o.engine->PostStatus(6, 1));
        EXPECT_TRUE(PumpMessagesUntil([&] { return reco.m_engineState == 6; }, 10000));
    };
    // The events other than attention records, in order: here DebutDeParole and TimeOut.
    const auto events = [&] {
        std::vector<std::string> got;
        for (const std::string& e : sink.Events())
            if (e.rfind("Attention:", 0) != 0) got.push_back(e);
        return got;
    };

    // No time-out: no timer.
    reco.m_TimeOut = 0;
    reco.m_bSendEventRE = TRUE;
    speak();
    EXPECT_EQ(reco.m_IdTimer, 0u);
    EXPECT_EQ(reco.FermerMoteur(), S_OK);
    // FermerMoteur breaks the run off and returns with state 4 from the engine's report.
    EXPECT_EQ(reco.m_engineState, 4) << "broken off, the engine reported Idle";

    // Armed at the start of speech, killed by a stop.
    reco.m_TimeOut = 60000;
    reco.m_bSendEventRE = TRUE;
    speak();
    const UINT armed = reco.m_IdTimer;
    EXPECT_NE(armed, 0u);
    EXPECT_EQ(reco.FermerMoteur(), S_OK);
    EXPECT_EQ(reco.m_IdTimer, 0u);
    // KillTimer failing on the saved id shows FermerMoteur killed the timer, not just cleared
    // m_IdTimer.
    EXPECT_EQ(KillTimer(nullptr, armed), FALSE) << "the timer is gone";

    // Due: the run is broken off and TimeOut fired on this thread.
    sink.Clear();
    o.engine->Calls();
    // With 50 ms the timer fires while this thread pumps. Its handler sets m_Chaine to "Time Out",
    // fires TimeOut after DebutDeParole, clears m_IdTimer, and breaks the run off. m_bSendEventRE
    // stays TRUE.
    reco.m_TimeOut = 50;
    reco.m_bSendEventRE = TRUE;
    // "###" is not the time-out text, so the pump condition can only be met by the handler.
    reco.m_Chaine = "###";
    speak();
    EXPECT_TRUE(PumpMessagesUntil([&] { return reco.m_Chaine == "Time Out"; }, 10000));
    EXPECT_EQ(events(), (std::vector<std::string>{"DebutDeParole", "TimeOut"}));
    EXPECT_EQ(reco.m_IdTimer, 0u);
    EXPECT_EQ(reco.m_bSendEventRE, TRUE) << "kept across the stop";
    EXPECT_EQ(reco.m_engineState, 4);
    const std::string calls = o.engine->Calls();
    // The break is asked after a state query, as the call log shows.
    EXPECT_NE(calls.find("asrRecGetState(2001)\nasrRecBreak(2001)\n"), std::string::npos) << calls;
    for (const std::thread::id& t : sink.Threads()) EXPECT_EQ(t, std::this_thread::get_id());
}

// A recogniser handle left while no engine library is loaded (another
// object unloaded it, or a test set it): stopping waits for no report, which
// could never come, and runs no message.
TEST(CRecoQueue, StopWithoutEngineWaitsForNothing)
{
    RecordingSink sink;  // outlives the recogniser, which traces to it to the end
    RecoSandbox sandbox;
    // No engine library is loaded when the test starts.
    ASSERT_FALSE(IsAsrEngineLoaded());
    CReco reco;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    reco.m_bTrace = true;
    // A recogniser handle with no library behind it. With state 6, a stop would otherwise wait up
    // to 100 ms for a report.
    reco.m_hAsr = 0xABCDEF01;
    reco.m_engineState = 6;
    reco.m_StateWaitMs = 100;
    // The thread message must still be queued after StopEngine, showing the stop pumped no
    // messages.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 9, 5, 6));
    reco.StopEngine();
    const std::vector<std::string> texts = TraceTexts(sink);
    EXPECT_EQ(CountOf(texts, "WaitForState(-1) : time out in state 6 (Run)"), 0u);
    EXPECT_EQ(CountOf(texts, "PostThreadMessage !"), 0u);
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    // Cleared so the destructor finds no recogniser handle.
    reco.m_hAsr = 0;
}
