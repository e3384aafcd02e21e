// GrammarMulti on our engine libraries as built beside the course host:
// French through Grammalecte in a child process, Spanish through hunspell-es,
// British English through the English engine's checker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "CGrammaticalCorrector.h"
#include "ModuleLoader.h"
#include "TestFolder.h"
#include "WindowMessages.h"

namespace {

// Filtered findings as {start, length, code} triples, for whole-list comparison.
std::vector<std::vector<int>> Filtered(CGrammaticalCorrector& c)
{
    c.FilterErrors();
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

// Like Filtered but without FilterErrors, so kinds the filter drops stay visible. "Bonjour ,
// Marie." gives {7, 2, 0x8000000} here and nothing through Filtered.
std::vector<std::vector<int>> All(CGrammaticalCorrector& c)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

// The processes this one started that still exist (zombies included).
int Children()
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    // Returns -1 if /proc cannot be opened.
    if (!proc) return -1;
    const std::string me = std::to_string(::getpid());
    while (dirent* e = ::readdir(proc)) {
        // Only numeric entries are processes.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name sits in parentheses and may itself contain spaces or ')'. Parsing
        // therefore starts after the last ')', where the state letter and the parent id follow.
        const size_t paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // A process counts only if both fields parse and its parent is this process. A zombie
        // keeps its entry, so a child that ended but was not reaped still counts.
        if (std::sscanf(line.c_str() + paren + 1, " %c %d", &state, &parent) == 2 && std::to_string(parent) == me) ++count;
    }
    ::closedir(proc);
    return count;
}

// A Walk case: a text and the filtered triples expected from it.
struct SCase {
    const char* text;
    std::vector<std::vector<int>> filtered;
};

}  // namespace

// Unlike EnglishEngine, the library is loaded and freed around every test, so each test gets a
// fresh load.
class MultiEngine : public ::testing::Test {
protected:
    // The French variables are cleared so a test that set them cannot change how a later test
    // finds its checker.
    void SetUp() override
    {
        ::setenv("VELMORA_PLUGIN_DIR", PLUGIN_DIR, 1);
        for (const char* name : {"VELMORA_FRENCH_PYTHON", "VELMORA_FRENCH_MODULE", "VELMORA_FRENCH_TIMEOUT_MS"})
            ::unsetenv(name);
        m_plugin = LoadLibrary(PLUGIN_DIR "/GrammarMulti.so");
        ASSERT_NE(m_plugin, nullptr);
        m_create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(m_plugin, kNewGrammaticalCorrectorName);
        ASSERT_NE(m_create, nullptr);
    }
    // Frees the library only if the test has not already done so. It then clears the French
    // variables and resets the plug-in directory to the build's.
    void TearDown() override
    {
        if (m_plugin) {
            EXPECT_TRUE(FreeLibrary(m_plugin));
        }
        for (const char* name : {"VELMORA_FRENCH_PYTHON", "VELMORA_FRENCH_MODULE", "VELMORA_FRENCH_TIMEOUT_MS"})
            ::unsetenv(name);
        ::setenv("VELMORA_PLUGIN_DIR", PLUGIN_DIR, 1);
    }

    // Makes one corrector, opens it once and runs every case on it. ClearErrors runs before each
    // Check and must succeed, keeping each case's findings apart.
    void Walk(const char* code, const std::vector<SCase>& cases)
    {
        CGrammaticalCorrector* c = m_create(code);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->Open()) << c->GetLastStatus();
        for (const SCase& k : cases) {
            SCOPED_TRACE(std::string(code) + ": " + k.text);
            ASSERT_TRUE(c->ClearErrors());
            ASSERT_TRUE(c->Check(k.text, nullptr, 0)) << c->GetLastStatus();
            const std::vector<std::vector<int>> found = Filtered(*c);
            EXPECT_EQ(found, k.filtered);
            // Every finding inside the text, none twice.
            for (size_t i = 0; i < found.size(); ++i) {
                EXPECT_TRUE(found[i][0] >= 0 && found[i][1] >= 0 &&
                            found[i][0] + found[i][1] <= static_cast<int>(std::strlen(k.text)))
                    << found[i][0] << "+" << found[i][1];
                for (size_t j = 0; j < i; ++j) EXPECT_NE(found[i], found[j]);
            }
        }
    }

    HMODULE m_plugin = nullptr;
    NewGrammaticalCorrectorFunction m_create = nullptr;
};

TEST_F(MultiEngine, French)
{
    // Offsets count from the start of the whole text. In the two-line case "Ces enfants jouent.\n"
    // takes 20 bytes, so "Il" is at 20 and "sont" at 23: the one-line "Il sont partis." findings
    // shifted by 20. The made-up words give one span over all 17 bytes of "Xqzt blorf vrumm.".
    Walk("FRA", {
                    {"Les enfant mange une pomme.", {{4, 6, 0x10}}},
                    {"Je suis all\xE9 a la plage.", {{13, 1, 0x20000}}},
                    {"Il faut que tu viens demain.", {{15, 5, 0x1}}},
                    {"Il sont partis.", {{0, 2, 0x4}, {3, 4, 0x4}}},
                    {"Xqzt blorf vrumm.", {{0, 17, 0}}},
                    {"Bonjour , Marie.", {}},
                    {"Ces enfants jouent dans le jardin.", {}},
                    {"Je veux que tu viennes demain.", {}},
                    {"", {}},
                    // Two sentences, the second on its own line.
                    {"Ces enfants jouent.\nIl sont partis.", {{20, 2, 0x4}, {23, 4, 0x4}}},
                });
}

// Reads the list without the filter, to see kinds the filter removes.
TEST_F(MultiEngine, FrenchKindsUnfiltered)
{
    CGrammaticalCorrector* c = m_create("FRA");
    ASSERT_TRUE(c->Open());
    struct Case {
        const char* text;
        std::vector<std::vector<int>> all;
    };
    const Case cases[] = {
        {"Bonjour , Marie.", {{7, 2, 0x8000000}}},
        // An unknown word whose suggestion differs only in accents.
        {"Il est tres content.", {{7, 4, 0x10000}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ASSERT_TRUE(c->ClearErrors());
        ASSERT_TRUE(c->Check(k.text, nullptr, 0));
        EXPECT_EQ(All(*c), k.all);
    }
    ASSERT_TRUE(c->ClearErrors());
    ASSERT_TRUE(c->Check("Il sont partis.", nullptr, 0));
    // The two findings are on "Il" and "sont". The sentence and word counts come from the same
    // check.
    ASSERT_EQ(c->GetErrorCount(), 2);
    // The message is compared exactly, line breaks included.
    EXPECT_STREQ(c->GetErrorMessage(0), "\nCorrecteur : Machina Sapiens\nErreurs : -  Personne -  \nSuggestions : -  \n");
    EXPECT_STREQ(c->GetErrorText(1), "sont");
    EXPECT_EQ(c->GetSentenceCount(), 1);
    EXPECT_EQ(c->GetWordCount(), 3);
}

TEST_F(MultiEngine, Spanish)
{
    // "arbol" starts at byte 3 and is 5 long.
    Walk("ESP", {
                    {"El arbol es muy alto.", {{3, 5, 0x10000}}},
                    {"Tengo una ermana.", {{10, 6, 0x100000}}},
                    {"ayer fui al cine.", {{0, 4, 0x100}}},
                    {"\xBF" "D\xF3nde est\xE1 la estaci\xF3n?", {}},
                    {"Ma\xF1" "ana vamos a la playa con mis amigos.", {}},
                    {"Xqzt blorf vrumm.", {{0, 17, 0}}},
                });
}

TEST_F(MultiEngine, BritishEnglish)
{
    // The same sentences and spans as EnglishEngine's table, but with this plug-in's codes. "He go
    // to school every day." gives {3, 2, 0x4} here and {3, 2, 110} there, and the British
    // spellings are clean.
    Walk("ANG", {
                    {"He go to school every day.", {{3, 2, 0x4}}},
                    {"I have two cat.", {{11, 3, 0x10}}},
                    {"He has went home.", {{7, 4, 0x1}}},
                    {"I saw a elephant.", {{6, 1, 0x20}}},
                    {"I like the the cinema.", {{11, 3, 0x100000}}},
                    {"I recieve many letters.", {{2, 7, 0x100000}}},
                    {"I like the colour red.", {}},
                    {"He goes to school every day.", {}},
                    {"The children are playing in the garden.", {}},
                    {"Where do you live?", {}},
                    {"the cat sleeps.", {{0, 3, 0x100}}},
                    {"An cat sleeps.", {{0, 2, 0x20}}},
                    {"I have an hour.", {}},
                    {"I am here. He go home.", {{14, 2, 0x4}}},
                    // British spellings.
                    {"We realised that the colour was wrong.", {}},
                    {"She apologised to her friend.", {}},
                    {"The organisation of the centre was criticised.", {}},
                    // Two errors: each word at fault with its kind.
                    {"He go to school every days.", {{3, 2, 0x4}, {22, 4, 0x10}}},
                    {"He have two cat.", {{3, 4, 0x4}, {12, 3, 0x10}}},
                    {"She don't like coffee.", {{4, 5, 0x4}}},
                    {"He must to leave now.", {{8, 2, 0x1}}},
                    {"She did not went home.", {{12, 4, 0x1}}},
                    {"This box is more heavier.", {{12, 4, 0x100000}}},
                    {"She doesn't like coffee.", {}},
                    {"He must leave now.", {}},
                    {"She did not go home.", {}},
                    {"This box is heavier than that one.", {}},
                });
}

TEST_F(MultiEngine, CorrectorsShareTheirEngine)
{
    // Closing one corrector leaves the engine to the others open.
    struct Case {
        const char* code;
        const char* text;
        int errors;
    };
    // Each language with a text and the unfiltered count expected from it once the other corrector
    // has closed.
    const Case cases[] = {{"ESP", "Tengo una ermana.", 1}, {"ANG", "He go home.", 1}, {"FRA", "Il sont partis.", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        CGrammaticalCorrector* first = m_create(k.code);
        CGrammaticalCorrector* second = m_create(k.code);
        ASSERT_TRUE(first->Open());
        ASSERT_TRUE(second->Open());
        // Close is expected to return false here, and the second corrector must still check after
        // it.
        EXPECT_FALSE(first->Close());
        ASSERT_TRUE(second->Check(k.text, nullptr, 0)) << second->GetLastStatus();
        EXPECT_EQ(second->GetErrorCount(), k.errors);
        // Exactly one child process runs while an FRA corrector is open; the other languages start
        // none.
        EXPECT_EQ(Children(), std::string(k.code) == "FRA" ? 1 : 0);
        EXPECT_FALSE(second->Close());
        // No child remains once the last corrector of the language closes. The French child thus
        // outlives the first close and ends with the second.
        EXPECT_EQ(Children(), 0);
    }
}

TEST_F(MultiEngine, FrenchCheckerMissing)
{
    TestFolder folder;
    struct Case {
        const char* name;
        const char* python;
        const char* module;
    };
    // Three ways to start the checker badly: an interpreter path that does not exist, a bare
    // interpreter name instead of a path, and an unavailable module name.
    const Case cases[] = {{"no interpreter", "/nonexistent/python3", nullptr},
                          {"a relative interpreter", "python3", nullptr},
                          {"no module", nullptr, "velmora_no_such_checker"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.python) ::setenv("VELMORA_FRENCH_PYTHON", k.python, 1);
        else ::unsetenv("VELMORA_FRENCH_PYTHON");
        if (k.module) ::setenv("VELMORA_FRENCH_MODULE", k.module, 1);
        else ::unsetenv("VELMORA_FRENCH_MODULE");
        CGrammaticalCorrector* c = m_create("FRA");
        // Open still succeeds. The failure shows only at Check, with CS_NO_CONTEXT, no findings
        // and no child left behind.
        ASSERT_TRUE(c->Open());
        EXPECT_FALSE(c->Check("Il sont partis.", nullptr, 0));
        EXPECT_EQ(c->GetLastStatus(), CS_NO_CONTEXT);
        EXPECT_EQ(c->GetErrorCount(), 0);
        EXPECT_FALSE(c->Close());
        EXPECT_EQ(Children(), 0);
    }
}

TEST_F(MultiEngine, AFrenchCheckerThatDiesOrHangs)
{
    // The library and its script in a folder of their own, beside a checker
    // module that dies or hangs on the texts that say so.
    TestFolder folder;
    // The library and its script are copied so the plug-in directory can point at a folder that
    // also holds the fake checker module.
    for (const char* name : {"MoteurFrancais.so", "MoteurFrancais.py"})
        std::filesystem::copy_file(std::string(PLUGIN_DIR) + "/" + name, folder.Linux(name));
    // The fake module answers every text except the three trigger words with one finding over
    // bytes 0 to 2, so "Il sont." expects exactly one error. "die" kills its own process, "hang"
    // sleeps an hour and "fail" raises.
    folder.Put("velmora_test_checker.py",
               "import os, signal, time\n"
               "class GrammarChecker:\n"
               "    def __init__(self, lang):\n"
               "        pass\n"
               "    def getParagraphErrors(self, text, bSpellSugg=False):\n"
               "        if text == 'die':\n"
               "            os.kill(os.getpid(), signal.SIGKILL)\n"
               "        if text == 'hang':\n"
               "            time.sleep(3600)\n"
               "        if text == 'fail':\n"
               "            raise ValueError('no')\n"
               "        return [{'nStart': 0, 'nEnd': 2, 'sType': 'conj', 'sMessage': 'x'}], []\n");
    ::setenv("VELMORA_PLUGIN_DIR", folder.Linux().c_str(), 1);
    ::setenv("VELMORA_FRENCH_MODULE", "velmora_test_checker", 1);
    ::setenv("VELMORA_FRENCH_TIMEOUT_MS", "1000", 1);
    // The 1000 ms timeout makes "hang" fail after about a second instead of waiting out the sleep.
    CGrammaticalCorrector* c = m_create("FRA");
    ASSERT_TRUE(c->Open());
    struct Case {
        const char* text;
        bool result;
        int status;
        int errors;
    };
    // Failures alternate with good checks. Each failure returns false with CS_ENGINE_ERROR and no
    // findings, and the next "Il sont." must succeed again, so a dead, hung or failing checker
    // does not spoil the corrector.
    const Case cases[] = {
        {"Il sont.", true, CS_OK, 1},
        {"die", false, CS_ENGINE_ERROR, 0},
        {"Il sont.", true, CS_OK, 1},  // a new checker answers
        {"hang", false, CS_ENGINE_ERROR, 0},
        {"Il sont.", true, CS_OK, 1},
        {"fail", false, CS_ENGINE_ERROR, 0},
        {"Il sont.", true, CS_OK, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ASSERT_TRUE(c->ClearErrors());
        EXPECT_EQ(c->Check(k.text, nullptr, 0), k.result);
        EXPECT_EQ(c->GetLastStatus(), k.status);
        EXPECT_EQ(c->GetErrorCount(), k.errors);
        // At most one child at every step: a killed or hung checker is not left running beside its
        // replacement.
        EXPECT_LE(Children(), 1);
    }
    // Exactly one live checker remains after the last good check.
    EXPECT_EQ(Children(), 1);
    // Unloading with the corrector open ends the checker.
    EXPECT_TRUE(FreeLibrary(m_plugin));
    // Nulled so TearDown does not free the library a second time.
    m_plugin = nullptr;
    EXPECT_EQ(Children(), 0);
}

namespace {

LRESULT QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// The French checker on a worker thread. The error count is read only after the completion message
// arrives with wParam 1.
TEST_F(MultiEngine, FrenchCheckOnAWorkerThread)
{
    const WNDCLASS wc = {0, QuietWindowProc, "MultiEngineTestWindow"};
    (void)RegisterClass(&wc);
    const HWND window = CreateWindowEx(0, "MultiEngineTestWindow", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    CGrammaticalCorrector* c = m_create("FRA");
    ASSERT_TRUE(c->Open());
    const UINT done = WM_APP + 7;
    ASSERT_TRUE(c->Check("Il sont partis.", window, done));
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, window, done, done));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(c->GetErrorCount(), 2);
    // The corrector is not closed; TearDown's unload ends it along with its checker.
    EXPECT_TRUE(DestroyWindow(window));
}
