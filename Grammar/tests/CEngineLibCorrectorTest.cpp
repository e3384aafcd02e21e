// GrammarMulti's adapter on the scripted engine library (ScriptedEngineLib.cpp):
// which library it loads and from where, what it makes of the engine's
// answers, and how it ends the engine.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CEngineLibCorrector.h"
#include "GrammarTestSupport.h"
#include "ModuleLoader.h"
#include "TestFolder.h"

namespace {

// The adapter with its sentence ranges in view.
class CRangesCorrector : public CEngineLibCorrector {
public:
    using CEngineLibCorrector::CEngineLibCorrector;
    // Copies each sentence range the last Check recorded as a {start, end} pair, so tests can
    // compare them.
    std::vector<std::vector<int>> Ranges() const
    {
        std::vector<std::vector<int>> out;
        for (const SSentenceRange& r : m_aSentences) out.push_back({r.start, r.end});
        return out;
    }
};

// Turns each error into {start, length, code} in order, for comparison with expected tables.
std::vector<std::vector<int>> Errors(CGrammaticalCorrector& c)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

}  // namespace

class EngineLibCorrector : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted library is copied under all three engine names, so each language opens the
        // same scripted engine.
        for (const char* name : {"MoteurFrancais.so", "MoteurEspagnol.so", "MoteurAnglais.so"})
            std::filesystem::copy_file(SCRIPTED_ENGINE, m_folder.Linux(name));
        ::setenv("VELMORA_PLUGIN_DIR", m_folder.Linux().c_str(), 1);
        GrammarTestSupport::ClearEvents();
        // An empty script and cleared events keep one test's answers from reaching the next.
        GrammarTestSupport::SetScript("");
    }
    void TearDown() override { GrammarTestSupport::SetScript(""); }

    TestFolder m_folder;
};

TEST_F(EngineLibCorrector, OpenByLanguage)
{
    struct Case {
        const char* name;
        int language;
        const char* library;      // what the plug-in folder holds under that name
        const char* libraryName;  // its name there
        bool opens;
        int status;
        std::vector<std::string> events;
    };
    const std::vector<std::string> started = {"loaded", "InitInterfaceCorrection"};
    const std::vector<std::string> refused = {"loaded", "unloaded"};
    // Each case gives a language, a library placed under a file name, and the expected open
    // result, status and loader events. A missing entry point means the library was loaded and
    // then unloaded again. A wrong name, a file that is not a library, or an unsupported language
    // logs nothing at all.
    const Case cases[] = {
        {"French", GC_LANG_FRA, SCRIPTED_ENGINE, "MoteurFrancais.so", true, CS_OK, started},
        {"default is French", GC_LANG_DEFAULT, SCRIPTED_ENGINE, "MoteurFrancais.so", true, CS_OK, started},
        {"Spanish", GC_LANG_ESP, SCRIPTED_ENGINE, "MoteurEspagnol.so", true, CS_OK, started},
        {"English", GC_LANG_ANG, SCRIPTED_ENGINE, "MoteurAnglais.so", true, CS_OK, started},
        {"no library", GC_LANG_FRA, nullptr, nullptr, false, CS_ENGINE_DLL_MISSING, {}},
        {"not a library", GC_LANG_FRA, "/etc/passwd", "MoteurFrancais.so", false, CS_ENGINE_DLL_MISSING, {}},
        {"another engine's name", GC_LANG_FRA, SCRIPTED_ENGINE, "MoteurEspagnol.so", false, CS_ENGINE_DLL_MISSING, {}},
        {"no InitInterfaceCorrection", GC_LANG_FRA, ENGINE_WITHOUT_0, "MoteurFrancais.so", false,
         CS_ENGINE_ENTRY_MISSING, refused},
        {"no AnalyseGrammaticale", GC_LANG_ESP, ENGINE_WITHOUT_17, "MoteurEspagnol.so", false,
         CS_ENGINE_ENTRY_MISSING, refused},
        {"no DetruisContexte", GC_LANG_ANG, ENGINE_WITHOUT_36, "MoteurAnglais.so", false, CS_ENGINE_ENTRY_MISSING,
         refused},
        {"American", GC_LANG_AME, SCRIPTED_ENGINE, "MoteurAnglais.so", false, CS_BAD_LANGUAGE, {}},
        {"British -ize", GC_LANG_ANG_IZE, SCRIPTED_ENGINE, "MoteurAnglais.so", false, CS_BAD_LANGUAGE, {}},
        {"Italian", GC_LANG_ITA, SCRIPTED_ENGINE, "MoteurFrancais.so", false, CS_BAD_LANGUAGE, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestFolder plugins;
        // A fresh folder per case, so no library from an earlier case stays visible.
        if (k.library) std::filesystem::copy_file(k.library, plugins.Linux(k.libraryName));
        ::setenv("VELMORA_PLUGIN_DIR", plugins.Linux().c_str(), 1);
        GrammarTestSupport::ClearEvents();
        {
            CEngineLibCorrector c(k.language);
            EXPECT_EQ(c.Open(), k.opens);
            EXPECT_EQ(c.IsOpen(), k.opens);
            EXPECT_EQ(c.GetLastStatus(), k.status);
            EXPECT_EQ(GrammarTestSupport::Events(), k.events);
        }
        // Leaving the block destroys the corrector. An opened one must have ended its engine and
        // unloaded the library after the events of opening.
        if (k.opens) {
            const std::vector<std::string> ended = {"loaded", "InitInterfaceCorrection", "FermeInterfaceCorrection",
                                                    "unloaded"};
            EXPECT_EQ(GrammarTestSupport::Events(), ended);
        }
    }
}

TEST_F(EngineLibCorrector, ALibraryInTheCurrentFolderNeverLoads)
{
    TestFolder current, empty;
    std::filesystem::copy_file(SCRIPTED_ENGINE, current.Linux("MoteurFrancais.so"));
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(current.Linux().c_str()), 0);
    struct Case {
        const char* name;
        const char* pluginDir;  // null: unset
    };
    // A plug-in folder without the library, the relative setting "." and an unset variable all
    // leave the copy in the current folder unfound.
    const Case cases[] = {{"plug-in folder without it", empty.Linux().c_str()}, {"a relative setting", "."},
                          {"no setting", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.pluginDir) ::setenv("VELMORA_PLUGIN_DIR", k.pluginDir, 1);
        else ::unsetenv("VELMORA_PLUGIN_DIR");
        GrammarTestSupport::ClearEvents();
        CEngineLibCorrector c(GC_LANG_FRA);
        EXPECT_FALSE(c.Open());
        EXPECT_EQ(c.GetLastStatus(), CS_ENGINE_DLL_MISSING);
        // No event at all means the library in the current folder was never even loaded.
        EXPECT_TRUE(GrammarTestSupport::Events().empty());
    }
    // The working folder is restored so later tests resolve paths as before.
    ASSERT_EQ(::chdir(here), 0);
}

TEST_F(EngineLibCorrector, AnalysesSentenceBySentence)
{
    const std::string head = "\nCorrecteur : Machina Sapiens\n";
    struct Case {
        const char* name;
        std::string script;
        std::string text;
        bool result;
        int status;
        std::vector<std::vector<int>> errors;
        std::vector<std::string> messages;
        std::vector<std::vector<int>> filtered;
        std::vector<std::vector<int>> ranges;
        int sentences;
    };
    // Scripts and expected errors are in hex: code 0x18 comes back as Genre and Nombre, and 0x100
    // as Majuscule. When only suggestion kinds are given, the code is 0x2000000, which
    // FilterErrors drops. "kind 0 skipped" expects the kind-0 descriptor to leave no error. "no
    // explanation" expects a sentence with no descriptors to become one error of code 0 spanning
    // it, 0 to 6. "last far past the end" expects a span up to INT_MAX with no overflow.
    const Case cases[] = {
        {"Genre and Nombre", "sentence 9 1 4 6 18 0", "Les enfant", true, CS_OK, {{4, 6, 0x18}},
         {head + "Erreurs : -  Genre -  Nombre -  \nSuggestions : -  \n"}, {{4, 6, 0x18}}, {{0, 9}}, 1},
        {"Confusion and Syntaxe", "sentence 9 1 0 3 1 c", "Les enfant", true, CS_OK, {{0, 3, 0x2000000}},
         {head + "Erreurs : -  Mode -  \nSuggestions : -  Confusion -  Syntaxe -  \n"}, {}, {{0, 9}}, 1},
        {"every name", "sentence 3 1 0 1 1fffff 3ff", "abcd", true, CS_OK, {{0, 1, static_cast<int>(0x80000000u)}},
         {head +
          "Erreurs : -  Mode -  Temps -  Personne -  Genre -  Nombre -  Euphonisation -  Elision -  Ajout-ET -  "
          "Majuscule -  Union -  Contraction -  Espacement -  Virgule -  Comparatif-Superlatif -  G\xE9nitif -  "
          "Enclitique -  Accent -  Phon\xE9tique -  Rejet -  Alerte -  Correction-manuelle-requise -  \n"
          "Suggestions : -  G\xE9n\xE9rique -  Niveau-langue -  Confusion -  Syntaxe -  N\xE9ologisme -  "
          "Typographie -  Accords -  Nom-propre -  R\xE9gime-s\xE9mantique -  Concordance-mode-temps -  \n"},
         {}, {{0, 3}}, 1},
        {"kind 0 skipped", "sentence 3 1 0 1 0 4 1 2 100 0", "abcd", true, CS_OK, {{1, 2, 0x100}},
         {head + "Erreurs : -  Majuscule -  \nSuggestions : -  \n"}, {{1, 2, 0x100}}, {{0, 3}}, 1},
        {"kinds the filter drops", "sentence 3 1 0 1 200 0 1 1 800 0 2 1 8000 0 3 1 40000 0 0 4 80000 0", "abcd", true,
         CS_OK, {{0, 1, 0x200}, {1, 1, 0x800}, {2, 1, 0x8000}, {3, 1, 0x40000}, {0, 4, 0x80000}},
         {}, {}, {{0, 3}}, 1},
        {"no explanation", "sentence 5 0\nsentence 10 1 7 2 10 0", "Xqzt. Il va.", true, CS_OK,
         {{0, 6, 0}, {7, 2, 0x10}}, {head + "Texte sans aucun sens.\n", head + "Erreurs : -  Nombre -  \nSuggestions : -  \n"},
         {{0, 6, 0}, {7, 2, 0x10}}, {{0, 5}, {6, 10}, {11, 11}}, 2},
        {"no descriptors", "sentence 3 1 nodescriptors", "abcd", true, CS_OK, {}, {}, {}, {{0, 3}}, 1},
        {"empty text", "", "", true, CS_OK, {}, {}, {}, {}, 0},
        {"no context", "context null", "abcd", false, CS_NO_CONTEXT, {}, {}, {}, {}, 0},
        {"no result", "sentence 1 1 0 1 10 0\nresult null", "ab cd", false, CS_ENGINE_ERROR, {{0, 1, 0x10}}, {}, {{0, 1, 0x10}},
         {{0, 1}}, 1},
        // Would loop for ever on the same position.
        {"a sentence ending before it starts", "sentence 1 1\nsentence 1 1", "ab cd", false, CS_ENGINE_ERROR, {}, {}, {},
         {{0, 1}}, 1},
        {"last below the start", "sentence -5 1", "ab cd", false, CS_ENGINE_ERROR, {}, {}, {}, {}, 0},
        // Past the text: the text ends there, no overflow.
        {"last far past the end", "sentence 2147483647 0", "ab", true, CS_OK, {{0, INT_MAX, 0}},
         {head + "Texte sans aucun sens.\n"}, {{0, INT_MAX, 0}}, {{0, INT_MAX}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrammarTestSupport::SetScript(k.script);
        CRangesCorrector c(GC_LANG_FRA);
        // Opening happens before the events are cleared, so only the events of Check are counted.
        ASSERT_TRUE(c.Open());
        GrammarTestSupport::ClearEvents();
        EXPECT_EQ(c.Check(k.text.c_str(), nullptr, 0), k.result);
        EXPECT_EQ(c.GetLastStatus(), k.status);
        EXPECT_EQ(Errors(c), k.errors);
        for (size_t i = 0; i < k.messages.size(); ++i) EXPECT_EQ(std::string(c.GetErrorMessage(static_cast<int>(i))), k.messages[i]);
        EXPECT_EQ(c.Ranges(), k.ranges);
        EXPECT_EQ(c.GetSentenceCount(), k.sentences);
        // Every context made is destroyed, every result released.
        const std::vector<std::string> events = GrammarTestSupport::Events();
        int contexts = 0, destroyed = 0, results = 0, released = 0;
        for (const std::string& e : events) {
            // With "context null" the create call is logged but no context exists, so there is
            // nothing to destroy.
            contexts += e == "CreeContexte" && k.status != CS_NO_CONTEXT;
            destroyed += e == "DetruisContexte";
            results += e.rfind("AnalyseGrammaticale", 0) == 0;
            released += e == "DetruisResultatAnalyse";
        }
        EXPECT_EQ(destroyed, contexts);
        // With "result null" the last analysis gives no result, so one fewer release is expected.
        EXPECT_EQ(released, k.script.find("result null") != std::string::npos ? results - 1 : results);
        // FilterErrors runs after the checks above, so the errors are compared both before and
        // after filtering.
        c.FilterErrors();
        EXPECT_EQ(Errors(c), k.filtered);
        GrammarTestSupport::SetScript("");
    }
}

TEST_F(EngineLibCorrector, WhatTheEngineIsGiven)
{
    // Only two sentences are scripted. The expected events show a third analysis at position 10,
    // after the last end 9 plus one.
    GrammarTestSupport::SetScript("sentence 5 1\nsentence 9 1");
    CEngineLibCorrector c(GC_LANG_ESP);
    ASSERT_TRUE(c.Open());
    GrammarTestSupport::ClearEvents();
    ASSERT_TRUE(c.Check("Hola. Si.  ", nullptr, 0));
    // Each analysis gets the whole text and its length 11, then a start position: 0, then 5+1=6,
    // then 9+1=10. After each analysis the descriptors, the string and the result are released.
    const std::vector<std::string> expected = {
        "CreeContexte",
        "AnalyseGrammaticale Hola. Si.   11 0 0", "DetruisDescripteursErreurs", "DetruisChaine", "DetruisResultatAnalyse",
        "AnalyseGrammaticale Hola. Si.   11 6 6", "DetruisDescripteursErreurs", "DetruisChaine", "DetruisResultatAnalyse",
        "AnalyseGrammaticale Hola. Si.   11 10 10", "DetruisDescripteursErreurs", "DetruisChaine",
        "DetruisResultatAnalyse", "DetruisContexte"};
    EXPECT_EQ(GrammarTestSupport::Events(), expected);
    EXPECT_EQ(c.GetSentenceCount(), 3);
    EXPECT_EQ(c.GetWordCount(), 2);
    // Two words over three sentences gives 0 words per sentence.
    EXPECT_EQ(c.GetWordsPerSentence(), 0);
}

TEST_F(EngineLibCorrector, ErrorsAddUpTheRangesDoNot)
{
    CRangesCorrector c(GC_LANG_FRA);
    ASSERT_TRUE(c.Open());
    GrammarTestSupport::SetScript("sentence 3 1 0 2 10 0");
    ASSERT_TRUE(c.Check("abcd", nullptr, 0));
    GrammarTestSupport::SetScript("sentence 1 1 1 1 8 0\nsentence 4 1");
    ASSERT_TRUE(c.Check("ab de", nullptr, 0));
    // The second Check adds its error to the first one's instead of replacing it.
    EXPECT_EQ(Errors(c), (std::vector<std::vector<int>>{{0, 2, 0x10}, {1, 1, 0x8}}));
    // The ranges hold only those of the last text, "ab de".
    EXPECT_EQ(c.Ranges(), (std::vector<std::vector<int>>{{0, 1}, {2, 4}}));
    EXPECT_EQ(c.GetSentenceCount(), 2);
    EXPECT_EQ(std::string(c.GetErrorText(0)), "ab");
    ASSERT_TRUE(c.ClearErrors());
    EXPECT_EQ(c.GetErrorCount(), 0);
}

TEST_F(EngineLibCorrector, CloseAndLanguage)
{
    struct Case {
        const char* name;
        bool close;
        bool open;
        int status;
    };
    const Case cases[] = {{"close then check", true, false, CS_ENGINE_NOT_LOADED},
                          {"close, open again, check", true, true, CS_OK},
                          {"never opened", false, false, CS_NOT_OPEN}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CEngineLibCorrector c(GC_LANG_FRA);
        if (k.close) {
            ASSERT_TRUE(c.Open());
            GrammarTestSupport::ClearEvents();
            // Close answers false yet ends the engine and unloads the library, and IsOpen stays
            // true. A check after it therefore fails with CS_ENGINE_NOT_LOADED rather than
            // CS_NOT_OPEN.
            EXPECT_FALSE(c.Close());
            EXPECT_EQ(GrammarTestSupport::Events(), (std::vector<std::string>{"FermeInterfaceCorrection", "unloaded"}));
            EXPECT_TRUE(c.IsOpen());
        }
        if (k.open) {
            ASSERT_TRUE(c.Open());
        }
        EXPECT_EQ(c.Check("abc", nullptr, 0), k.status == CS_OK);
        EXPECT_EQ(c.GetLastStatus(), k.status);
        // The language is fixed at construction: SetLanguage refuses and GetLanguage keeps French.
        EXPECT_FALSE(c.SetLanguage(GC_LANG_ESP));
        EXPECT_EQ(c.GetLanguage(), GC_LANG_FRA);
    }
    // A second Open ends the engine of the first.
    CEngineLibCorrector c(GC_LANG_FRA);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Open());
    GrammarTestSupport::ClearEvents();
    EXPECT_FALSE(c.Close());
    // Only one end and one unload remain, since the second Open already ended the first engine.
    EXPECT_EQ(GrammarTestSupport::Events(), (std::vector<std::string>{"FermeInterfaceCorrection", "unloaded"}));
}

TEST_F(EngineLibCorrector, ThroughThePlugin)
{
    HMODULE plugin = LoadLibrary(GRAMMAR_MULTI_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    const auto create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName);
    ASSERT_NE(create, nullptr);
    struct Case {
        const char* code;
        bool made;
    };
    // Codes are matched regardless of case. The -ize variant, American, Italian and an empty code
    // make no corrector.
    const Case cases[] = {{"fra", true}, {"ESP", true}, {"Ang", true}, {"ANG_IZE", false}, {"AME", false},
                          {"ITA", false}, {"", false}};
    int opened = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        CGrammaticalCorrector* c = create(k.code);
        ASSERT_EQ(c != nullptr, k.made);
        if (c) {
            ASSERT_TRUE(c->Open());
            ++opened;
        }
    }
    // Unloading deletes the correctors: each ends its engine, and no engine
    // library goes before its engine has ended (the loader may keep one
    // until the others go).
    GrammarTestSupport::ClearEvents();
    EXPECT_TRUE(FreeLibrary(plugin));
    int ended = 0, unloaded = 0;
    for (const std::string& e : GrammarTestSupport::Events()) {
        ended += e == "FermeInterfaceCorrection";
        unloaded += e == "unloaded";
        // At every point the unloads seen so far must not outnumber the ends seen so far.
        EXPECT_LE(unloaded, ended) << e;
    }
    EXPECT_EQ(ended, opened);
    EXPECT_EQ(unloaded, opened);
}
