// The engine session: the course languages and the engine's settings file.
#include <gtest/gtest.h>

#include <string>

#include "CReco.h"
#include "RecoTestSupport.h"

TEST(CRecoSession, CourseLanguages)
{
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
    RecoSandbox sandbox;
    RecordingSink sink;
    CReco reco;
    DWORD cookie = 0;
    ASSERT_EQ(reco.Advise(&sink, &cookie), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sink.Clear();
        reco.i_Langue = 99;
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
        const std::string expected = std::string(c.code) == "CHI" ? "ERROR : Unsupported Language : Chinese (9)"
                                                                  : "ERROR : Unsupported Language : Undefined (0)";
        EXPECT_EQ(reco.m_Erreur.str(), expected);
        ASSERT_EQ(sink.Attentions().size(), 2u);
        EXPECT_EQ(ParseRecord(sink.Attentions()[0]).kind + " " + ParseRecord(sink.Attentions()[0]).text, "E " + expected);
        EXPECT_EQ(ParseRecord(sink.Attentions()[1]).text.rfind("Reco dump after error : \r\n", 0), 0u);
    }
}

// The engine's settings file lists the control's database "Velnet" with the
// microphone folder; the other lines stay as read.
TEST(CRecoSession, RegisterDatabase)
{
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecoSandbox sandbox;
        const TestFolder& f = sandbox.Folder();
        const std::string engine = sandbox.InstallEngine(nullptr);
        f.MakeFolder("engine/Asr1602/LhAsrBin");
        f.Put("engine/Asr1602/LhAsrBin/asrapi.ini", c.before);
        CReco reco;
        const CString db = reco.m_DBPath;
        EXPECT_EQ(reco.RegisterDatabase(reco.m_EnginePath, db), TRUE);
        EXPECT_EQ(reco.m_Erreur, "OK");
        std::string expected = c.after;
        expected.replace(expected.find("<db>"), 4, db.str());
        EXPECT_EQ(f.Get("engine/Asr1602/LhAsrBin/asrapi.ini"), expected);
    }
}

TEST(CRecoSession, RegisterDatabaseWithoutItsFile)
{
    RecoSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    const std::string engine = sandbox.InstallEngine(nullptr);
    CReco reco;
    const auto before = f.Snapshot("engine");
    EXPECT_EQ(reco.RegisterDatabase(reco.m_EnginePath, reco.m_DBPath), FALSE);
    EXPECT_EQ(reco.m_Erreur.str(), "Impossible d'ouvrir le fichier " + engine + "Asr1602\\LhAsrBin\\asrapi.ini");
    EXPECT_EQ(f.Snapshot("engine"), before);
}
