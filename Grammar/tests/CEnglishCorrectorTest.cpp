// The English adapter on the recording engine (RecordingEngine.cpp): what it
// writes into the engine's buffers, how it reads the engine's answers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CEnglishCorrector.h"
#include "DynamicExports.h"
#include "FileAndSystemUtilities.h"
#include "GrammarTestSupport.h"
#include "ModuleLoader.h"
#include "TestFolder.h"

// Fixture for every test on the English adapter. Each test starts with the plug-in folder set to
// the recording engine, an empty event log and an empty script, so every engine call gets its
// default answer and is logged as one event string.
class EnglishCorrector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("VELMORA_PLUGIN_DIR", RECORDING_ENGINE_DIR, 1);
        GrammarTestSupport::ClearEvents();
        GrammarTestSupport::SetScript("");
    }
    void TearDown() override { GrammarTestSupport::SetScript(""); }

    // Returns the logged events that begin with prefix, in the order they were logged. compare(0,
    // n, prefix) on an event shorter than prefix compares the whole event with prefix, so it never
    // matches.
    static std::vector<std::string> EventsStarting(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& e : GrammarTestSupport::Events())
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }
};

namespace {

// Turns the findings into {start, length, code} triples in list order, so one EXPECT_EQ compares
// the whole list.
std::vector<std::vector<int>> Errors(CGrammaticalCorrector& c)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

// Gives two lowercase hex digits per byte, high nibble first. For example, bytes {0x07, 0x80} give
// "0780".
std::string Hex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The user buffer's first 80 bytes as the adapter must fill them.
std::string UserBytes(int dialect)
{
    // Each pair is {offset, value}. The value's four bytes are copied as the host stores an int,
    // and every byte not listed stays 0. On a little-endian host, {8, 128} puts "80000000" at byte
    // 8 of the hex string.
    std::vector<unsigned char> user(80, 0);
    user[0] = 7;
    const int ints[][2] = {{4, dialect}, {8, 128}, {12, 2}, {16, 4}, {20, 4}, {24, 35}, {28, 3}, {32, 4}, {36, 2}, {52, 1}};
    for (const auto& i : ints) std::memcpy(&user[static_cast<size_t>(i[0])], &i[1], 4);
    return Hex(user);
}

// Returns the module folder with exactly one trailing backslash, which is added only when it is
// missing, so an empty folder becomes "\". This must match the folder text that ends the logged
// Ginit event.
std::string ModuleFolder()
{
    CString folder = GetModuleDir();
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder.c_str();
}

}  // namespace

// Each language opens with a single Ginit call. Its user block differs only in the dialect int at
// offset 4: languages 0 and 3 both give 64, 2 gives 128 and 4 gives 32. Close then logs a Gterm
// event and leaves the corrector closed.
TEST_F(EnglishCorrector, BuffersByLanguage)
{
    struct Case {
        int language;
        int dialect;
    };
    const Case cases[] = {{0, 64}, {3, 64}, {2, 128}, {4, 32}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        GrammarTestSupport::ClearEvents();
        CEnglishCorrector c(k.language);
        ASSERT_TRUE(c.Open());
        EXPECT_EQ(c.GetLastStatus(), CS_OK);
        EXPECT_EQ(GrammarTestSupport::Events(),
                  std::vector<std::string>{"Ginit mode 1 user " + UserBytes(k.dialect) +
                                           " init0 null init266 2 init400 1 block276 null file gen3men0.dat folder " + ModuleFolder()});
        EXPECT_TRUE(c.Close());
        // Only the last event is checked here, because the Ginit event from Open is still in the
        // log.
        EXPECT_EQ(GrammarTestSupport::Events().back(), "Gterm 1 0 results");
        EXPECT_FALSE(c.IsOpen());
    }
}

// Language 5 is refused before the engine is reached, so no event is logged. A later Check reports
// CS_NOT_OPEN, which replaces the language status.
TEST_F(EnglishCorrector, LanguageNotServed)
{
    CEnglishCorrector c(5);
    EXPECT_FALSE(c.Open());
    EXPECT_EQ(c.GetLastStatus(), CS_BAD_LANGUAGE);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(GrammarTestSupport::Events().empty());
    EXPECT_FALSE(c.Check("He go.", nullptr, 0));
    EXPECT_EQ(c.GetLastStatus(), CS_NOT_OPEN);
}

// The script sets the result of one engine call: "ginit R" sets Ginit's result, and "gcs R L" sets
// GCS's result and a sentence length. Each case gives the outcome of Open, the outcome of Check
// and the final status. For example, "ginit -12" still opens and checks with status 0, while "gcs
// 2 7" opens but fails the check with status 12.
TEST_F(EnglishCorrector, EngineResultsGiveTheStatus)
{
    struct Case {
        const char* script;
        bool opens;
        bool checks;
        int status;
    };
    const Case cases[] = {
        {"ginit 0", true, true, 0},      {"ginit -12", true, true, 0},   {"ginit -63", false, false, 7},
        {"ginit -54", false, false, 8},  {"ginit -11", false, false, 8}, {"ginit -41", false, false, 14},
        {"ginit -40", false, false, 14}, {"ginit -30", false, false, 14}, {"ginit -21", false, false, 14},
        {"ginit -20", false, false, 15}, {"ginit -37", false, false, 17}, {"ginit -15", false, false, 18},
        {"ginit 5", false, false, 6},    {"gcs 3 7", true, true, 0},     {"gcs 1 7", true, true, 0},
        {"gcs -11 7", true, false, 8},   {"gcs -54 7", true, false, 10}, {"gcs 2 7", true, false, 12},
        {"gcs -10 7", true, false, 13},  {"gcs -43 7", true, false, 14}, {"gcs -41 7", true, false, 14},
        {"gcs -40 7", true, false, 14},  {"gcs -52 7", true, false, 15}, {"gcs -42 7", true, false, 15},
        {"gcs -51 7", true, false, 16},  {"gcs -50 7", true, false, 16}, {"gcs -17 7", true, false, 17},
        {"gcs -15 7", true, false, 18},  {"gcs 99 7", true, false, 6},   {"gcs -12 7", true, false, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        GrammarTestSupport::SetScript(k.script);
        CEnglishCorrector c(GC_LANG_AME);
        EXPECT_EQ(c.Open(), k.opens);
        // Check runs only on an opened corrector. When Open fails, the status compared below is
        // the one Ginit's result produced.
        if (k.opens) {
            EXPECT_EQ(c.Check("He go.", nullptr, 0), k.checks);
        }
        EXPECT_EQ(c.GetLastStatus(), k.status);
        // After any failing engine call the corrector is closed.
        EXPECT_EQ(c.IsOpen(), k.checks);
    }
}

// Close maps Gterm's result to a status in the same way Open maps Ginit's. In every case the
// corrector counts as closed, whether Gterm failed or not.
TEST_F(EnglishCorrector, CloseResultsGiveTheStatus)
{
    struct Case {
        const char* script;
        bool closes;
        int status;
    };
    const Case cases[] = {{"gterm 0", true, 0}, {"gterm -60", true, 0}, {"gterm -63", false, 7}, {"gterm -11", false, 8},
                          {"gterm -54", false, 10}, {"gterm -55", false, 14}, {"gterm -15", false, 18}, {"gterm 1", false, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        GrammarTestSupport::SetScript(k.script);
        CEnglishCorrector c(GC_LANG_AME);
        ASSERT_TRUE(c.Open());
        EXPECT_EQ(c.Close(), k.closes);
        EXPECT_EQ(c.GetLastStatus(), k.status);
        EXPECT_FALSE(c.IsOpen());
        // The script is cleared before c goes out of scope, so anything the corrector does as it
        // is destroyed meets the default script, not this case's.
        GrammarTestSupport::SetScript("");
    }
}

// The script's fields are result, length, then the finding's code, start, length and explanation.
// A message is the prefix, the code, the table line for the code in brackets, and then the
// explanation. In the explanation, underscores become spaces, and byte 1 and CR become newlines
// while a tab is kept. A code missing from the table reads "[Unknown Error]". "#null" gives no
// explanation, and "#long" gives one that is cut to 319 characters.
TEST_F(EnglishCorrector, Messages)
{
    const std::string prefix = "\nCorrecteur : L&H\nError n\xB0";
    struct Case {
        const char* name;
        const char* script;
        std::string message;
    };
    const Case cases[] = {
        {"a class outside the table", "gcs 0 7 ; 5 0 2 Go_home", prefix + "5 : \n[Unknown Error]\nGo home\n"},
        {"class 110", "gcs 0 7 ; 110 3 2 Verb",
         prefix + "110 : \n[G_ONE_SUBJ_VERB     Subject verb concord -- general     ]\nVerb\n"},
        {"class 161", "gcs 0 7 ; 161 3 2 x",
         prefix + "161 : \n[GESL_SIMWORDS       Similar words (ESL)\t\t          ]\nx\n"},
        {"class 54", "gcs 0 7 ; 54 3 2 x", prefix + "54 : \n[GESL_PRONOUNS       rrors (ESL)                         ]\nx\n"},
        {"byte 1 and CR", "gcs 0 7 ; 4 0 2 one\\1two\\rthree\\tfour",
         prefix + "4 : \n[G_DOUBLED_WORD      Doubled word                        ]\none\ntwo\nthree\tfour\n"},
        {"no explanation", "gcs 0 7 ; 3 0 2 #null", prefix + "3 : \n[G_CAPITALIZATION    Capitalization                      ]\n\n"},
        {"a long explanation is cut", "gcs 0 7 ; 1 0 2 #long",
         prefix + "1 : \n[G_SPELLING          Spelling                            ]\n" + std::string(319, 'x') + "\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrammarTestSupport::SetScript(k.script);
        CEnglishCorrector c(GC_LANG_AME);
        ASSERT_TRUE(c.Open());
        ASSERT_TRUE(c.Check("He go.", nullptr, 0));
        ASSERT_EQ(c.GetErrorCount(), 1);
        EXPECT_EQ(std::string(c.GetErrorMessage(0).c_str()), k.message);
    }
}

TEST_F(EnglishCorrector, Sentences)
{
    struct Case {
        const char* name;
        const char* text;
        const char* script;
        std::vector<std::string> calls;
        std::vector<std::vector<int>> errors;
        int sentences;
        int words;
    };
    const Case cases[] = {
        {"an empty text", "", "", {"GCS size 1 flag 1 position 0 text "}, {}, 1, 0},
        {"blanks only", " \t \r\n ", "gcs 1 1", {"GCS size 1 flag 1 position 0 text "}, {}, 0, 0},
        {"blanks trimmed", "   He go home.  ", "gcs 0 12 ; 110 3 2 x",
         {"GCS size 12 flag 1 position 0 text He go home."}, {{3, 2, 110}}, 1, 3},
        {"two sentences", "I am. He go home.", "gcs 0 6 ; 1 0 1 x\ngcs 0 12 ; 110 3 2 x",
         {"GCS size 18 flag 1 position 0 text I am. He go home.", "GCS size 18 flag 1 position 6 text I am. He go home."},
         {{0, 1, 1}, {9, 2, 110}}, 2, 5},
        {"a last sentence that ends the text", "I am. Yes", "gcs 0 6\ngcs 1 4",
         {"GCS size 10 flag 1 position 0 text I am. Yes", "GCS size 10 flag 1 position 6 text I am. Yes"}, {}, 1, 3},
        {"an offset the engine makes up", "I am. Yes", "gcs 0 6\ngcs 0 4 ; 1 2147483647 1 x",
         {"GCS size 10 flag 1 position 0 text I am. Yes", "GCS size 10 flag 1 position 6 text I am. Yes"},
         {{INT_MIN + 5, 1, 1}}, 2, 3},
        {"no further step", "I am. Yes", "gcs 3 6\ngcs 0 4",
         {"GCS size 10 flag 1 position 0 text I am. Yes", "GCS size 10 flag 1 position 6 text I am. Yes"}, {}, 1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrammarTestSupport::SetScript(k.script);
        CEnglishCorrector c(GC_LANG_AME);
        ASSERT_TRUE(c.Open());
        GrammarTestSupport::ClearEvents();
        EXPECT_TRUE(c.Check(k.text, nullptr, 0));
        EXPECT_EQ(EventsStarting("GCS"), k.calls);
        EXPECT_EQ(Errors(c), k.errors);
        EXPECT_EQ(c.GetSentenceCount(), k.sentences);
        EXPECT_EQ(c.GetWordCount(), k.words);
        EXPECT_EQ(c.GetLastStatus(), CS_OK);
    }
}

// Check stops with CS_ENGINE_ERROR and closes the corrector when a sentence length would not move
// the position forward, or would pass the size with the NUL, which is 7 for "He go.". For example,
// "gcs 0 3" followed by "gcs 0 5" reaches 3 + 5 = 8, which is more than 7. The calls field counts
// the GCS calls made before the stop.
TEST_F(EnglishCorrector, BadLengthsEndTheAnalysis)
{
    // A length of 0 kept the old loop on one position for ever; one past the
    // size took it beyond the text.
    struct Case {
        const char* name;
        const char* script;
        size_t calls;
    };
    const Case cases[] = {
        {"a length of 0", "gcs 0 0", 1},
        {"a negative length", "gcs 0 -1", 1},
        {"one past the size", "gcs 0 8", 1},
        {"far past the size", "gcs 0 2147483647", 1},
        {"past the size on the second sentence", "gcs 0 3\ngcs 0 5", 2},
        {"0 on a last sentence", "gcs 0 3\ngcs 1 0", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrammarTestSupport::SetScript(k.script);
        CEnglishCorrector c(GC_LANG_AME);
        ASSERT_TRUE(c.Open());
        GrammarTestSupport::ClearEvents();
        EXPECT_FALSE(c.Check("He go.", nullptr, 0));
        EXPECT_EQ(c.GetLastStatus(), CS_ENGINE_ERROR);
        EXPECT_FALSE(c.IsOpen());
        EXPECT_EQ(EventsStarting("GCS").size(), k.calls);
    }
}

// The engine returns 33 findings with starts 0 to 6 repeating, and only the first 32 are kept.
TEST_F(EnglishCorrector, AtMost32Messages)
{
    std::string script = "gcs 0 7";
    for (int i = 0; i < 33; ++i) script += " ; 110 " + std::to_string(i % 7) + " 1 x";
    GrammarTestSupport::SetScript(script);
    CEnglishCorrector c(GC_LANG_AME);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Check("He go.", nullptr, 0));
    EXPECT_EQ(c.GetErrorCount(), 32);
}

// Each script line answers the two Gmessage calls made for one finding. The number of calls shows
// where collecting stopped, and the error count shows how many findings were kept before it
// stopped.
TEST_F(EnglishCorrector, MessageResults)
{
    struct Case {
        const char* gmessage;
        int errors;
        size_t calls;
    };
    // Three messages; each kind 1 is followed by a kind 2.
    const Case cases[] = {
        {"gmessage 0 0", 3, 6},
        {"gmessage -71 -70", 3, 6},
        {"gmessage -1 0", 0, 2},
        {"gmessage 0 -71", 1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gmessage);
        GrammarTestSupport::SetScript(std::string("gcs 0 7 ; 1 0 1 x ; 3 1 1 y ; 4 2 1 z\n") + k.gmessage + "\n" + k.gmessage +
                                      "\n" + k.gmessage);
        CEnglishCorrector c(GC_LANG_AME);
        ASSERT_TRUE(c.Open());
        GrammarTestSupport::ClearEvents();
        ASSERT_TRUE(c.Check("He go.", nullptr, 0));
        EXPECT_EQ(c.GetErrorCount(), k.errors);
        const std::vector<std::string> calls = EventsStarting("Gmessage");
        EXPECT_EQ(calls.size(), k.calls);
        if (!calls.empty()) {
            // The request block is 24 bytes, so its hex form is 8 + 40 = 48 digits. Only the first
            // byte is nonzero.
            EXPECT_EQ(calls[0], "Gmessage 1 request 0e000000" + std::string(40, '0'));
        }
    }
}

// In British English, Check runs a second Ginit with dialect 32, checks again and then closes the
// corrector. Findings whose starts both passes found are kept, and a later Check fails because the
// corrector is not open.
TEST_F(EnglishCorrector, BritishChecksAgainAndCloses)
{
    GrammarTestSupport::SetScript("gcs 0 7 ; 110 3 2 x ; 1 0 2 y");
    CEnglishCorrector c(GC_LANG_ANG);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Check("He go.", nullptr, 0));
    EXPECT_EQ(c.GetLastStatus(), CS_OK);
    EXPECT_FALSE(c.IsOpen());
    // The -ize dialect found the same starts: both stay.
    EXPECT_EQ(Errors(c), (std::vector<std::vector<int>>{{3, 2, 110}, {0, 2, 1}}));
    const std::vector<std::string> inits = EventsStarting("Ginit");
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_NE(inits[1].find(UserBytes(32)), std::string::npos);
    EXPECT_FALSE(c.Check("He go.", nullptr, 0));
    EXPECT_EQ(c.GetLastStatus(), CS_NOT_OPEN);
}

// Codes 7 and 2 are dropped. Codes 106 and 114 are widened to cover their whole sentence, which
// starts at 6. The text has 17 characters, so each widened length is 17 - 6 = 11.
TEST_F(EnglishCorrector, FilterDropsAndWidens)
{
    GrammarTestSupport::SetScript("gcs 0 6 ; 7 0 1 x\ngcs 0 12 ; 106 4 3 y ; 114 0 2 z ; 2 1 1 w");
    CEnglishCorrector c(GC_LANG_AME);
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Check("I am. He go home.", nullptr, 0));
    c.FilterErrors();
    // The engine's last sentence counts the text's NUL: the widened findings
    // end with the text.
    EXPECT_EQ(Errors(c), (std::vector<std::vector<int>>{{6, 11, 106}, {6, 11, 114}}));
}

// When the plug-in folder has no library, or has a copy without the Gmessage export, Open fails
// before any engine call is made, with the matching status.
TEST_F(EnglishCorrector, EngineLibraryMissing)
{
    TestFolder folder;
    struct Case {
        const char* name;
        const char* copy;
        int status;
    };
    const Case cases[] = {{"no library", nullptr, CS_ENGINE_DLL_MISSING}, {"no Gmessage", ENGINE_WITHOUT_GMESSAGE, CS_ENGINE_ENTRY_MISSING}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The first case copies nothing, so the folder stays empty. The second case adds a library
        // that lacks Gmessage.
        if (k.copy) std::filesystem::copy_file(k.copy, folder.Linux("EnglishEngine.so"));
        ::setenv("VELMORA_PLUGIN_DIR", folder.Linux().c_str(), 1);
        CEnglishCorrector c(GC_LANG_AME);
        EXPECT_FALSE(c.Open());
        EXPECT_EQ(c.GetLastStatus(), k.status);
        EXPECT_FALSE(c.IsOpen());
        EXPECT_TRUE(GrammarTestSupport::Events().empty());
    }
}

namespace {

// Replaces the module folder with length - 1 'x' characters and a backslash, so the folder text is
// exactly length characters long.
class CFolderCorrector : public CEnglishCorrector {
public:
    explicit CFolderCorrector(size_t length) : CEnglishCorrector(GC_LANG_AME)
    {
        m_strModuleDir = CString(std::string(length - 1, 'x').c_str()) + "\\";
    }
};

}  // namespace

TEST_F(EnglishCorrector, TheModuleFolderMustFitItsBlock)
{
    // The block holds 260 bytes of folder with its NUL.
    struct Case {
        size_t length;
        bool opens;
    };
    // 259 characters plus the NUL fill the 260-byte block, so Open succeeds. 260 characters would
    // need 261 bytes, so Open fails with CS_ENGINE_15 before Ginit is called, which is why no
    // event is logged.
    const Case cases[] = {{259, true}, {260, false}, {4000, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        GrammarTestSupport::ClearEvents();
        CFolderCorrector c(k.length);
        EXPECT_EQ(c.Open(), k.opens);
        EXPECT_EQ(c.GetLastStatus(), k.opens ? CS_OK : CS_ENGINE_15);
        EXPECT_EQ(c.IsOpen(), k.opens);
        EXPECT_EQ(GrammarTestSupport::Events().size(), k.opens ? 1u : 0u);
    }
}

// The plug-in's factory reads the language code without regard to case, so "ang" and "Ang_Ize" are
// both accepted. Codes it does not serve, such as "ITA" and "ANGX", give null. "ang" logs two
// Ginit events because British checks again; only the first event's dialect is compared.
TEST_F(EnglishCorrector, ThroughThePlugin)
{
    HMODULE plugin = LoadLibrary(GRAMMAR_ENGLISH_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    const auto create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName);
    ASSERT_NE(create, nullptr);
    struct Case {
        const char* code;
        int dialect;  // 0: no corrector
        size_t inits;  // British checks again in -ize
    };
    const Case cases[] = {{"ang", 64, 2}, {"AME", 128, 1}, {"Ang_Ize", 32, 1}, {"ITA", 0, 0}, {"FRA", 0, 0}, {"ANGX", 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        GrammarTestSupport::ClearEvents();
        CGrammaticalCorrector* c = create(k.code);
        ASSERT_EQ(c != nullptr, k.dialect != 0);
        if (!c) continue;
        ASSERT_TRUE(c->Open());
        ASSERT_TRUE(c->Check("He go.", nullptr, 0));
        const std::vector<std::string> inits = EventsStarting("Ginit");
        ASSERT_EQ(inits.size(), k.inits);
        EXPECT_NE(inits[0].find(UserBytes(k.dialect)), std::string::npos);
    }
    EXPECT_TRUE(FreeLibrary(plugin));
}

// The export names are sorted before comparing, so the order DynamicExports returns does not
// matter. Exact equality also rejects any extra export.
TEST(EnglishPlugins, Exports)
{
    struct Case {
        const char* path;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {GRAMMAR_ENGLISH_PLUGIN, {"NewGrammaticalCorrector"}},
        {ENGLISH_ENGINE_LIBRARY, {"GCS", "Ginit", "Gmessage", "Gterm"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        std::vector<std::string> names = DynamicExports(k.path);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, k.names);
    }
}
