// GrammarEnglish on our English engine library (link-grammar and hunspell):
// the errors a learner's sentences give, filtered as the host filters them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CGrammaticalCorrector.h"
#include "ModuleLoader.h"
#include "WindowMessages.h"

// Fixture for every EnglishEngine test. The plug-in library is loaded once for the whole suite,
// and each test makes its own correctors through the factory the library exports.
class EnglishEngine : public ::testing::Test {
protected:
    // Runs once before the first test. The plug-in directory variable is overwritten (third
    // argument 1) before the load, so the library sees this build's directory whatever the
    // environment held.
    static void SetUpTestSuite()
    {
        ::setenv("VELMORA_PLUGIN_DIR", PLUGIN_DIR, 1);
        // PLUGIN_DIR and the file name are joined by string literal concatenation at compile time.
        s_plugin = LoadLibrary(PLUGIN_DIR "/GrammarEnglish.so");
        ASSERT_NE(s_plugin, nullptr);
        // Looks the factory up by its exported name and casts it to the factory type. A null
        // result means the symbol is absent.
        s_create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(s_plugin, kNewGrammaticalCorrectorName);
        ASSERT_NE(s_create, nullptr);
    }
    // Runs once after the last test. The module is freed only if it was loaded, and the handle is
    // reset so the static never keeps a freed handle.
    static void TearDownTestSuite()
    {
        if (s_plugin) (void)FreeLibrary(s_plugin);
        s_plugin = nullptr;
    }

    // Both members are static, so one loaded module and one factory pointer serve every test in
    // the suite.
    static HMODULE s_plugin;
    static NewGrammaticalCorrectorFunction s_create;
};

HMODULE EnglishEngine::s_plugin = nullptr;
NewGrammaticalCorrectorFunction EnglishEngine::s_create = nullptr;

namespace {

// Runs the corrector's own filter, then flattens what remains into {start, length, code} triples.
// Whole result lists can then be compared with EXPECT_EQ and printed on a mismatch. The count is
// read after FilterErrors, so only kept findings appear.
std::vector<std::vector<int>> Filtered(CGrammaticalCorrector& c)
{
    c.FilterErrors();
    std::vector<std::vector<int>> out;
    for (int i = 0; i < c.GetErrorCount(); ++i) out.push_back({c.GetErrorStart(i), c.GetErrorLength(i), c.GetErrorCode(i)});
    return out;
}

}  // namespace

TEST_F(EnglishEngine, LearnersSentences)
{
    // One sentence with its expected filtered findings: american is expected from AME, british
    // from both ANG and ANG_IZE.
    struct Case {
        const char* text;
        std::vector<std::vector<int>> american;
        std::vector<std::vector<int>> british;
    };
    const Case cases[] = {
        {"He go to school every day.", {{3, 2, 110}}, {{3, 2, 110}}},
        {"I have two cat.", {{11, 3, 50}}, {{11, 3, 50}}},
        {"He has went home.", {{7, 4, 109}}, {{7, 4, 109}}},
        {"I saw a elephant.", {{6, 1, 6}}, {{6, 1, 6}}},
        {"I like the the cinema.", {{11, 3, 4}}, {{11, 3, 4}}},
        {"I recieve many letters.", {{2, 7, 1}}, {{2, 7, 1}}},
        // The word the parse leaves out, alone.
        {"Where you live?", {{0, 5, 117}}, {{0, 5, 117}}},
        {"I like the colour red.", {{11, 6, 1}}, {}},
        {"He goes to school every day.", {}, {}},
        {"The children are playing in the garden.", {}, {}},
        {"Where do you live?", {}, {}},
        {"the cat sleeps.", {{0, 3, 3}}, {{0, 3, 3}}},
        {"An cat sleeps.", {{0, 2, 6}}, {{0, 2, 6}}},
        {"I have an hour.", {}, {}},
        {"", {}, {}},
        {"I am here. He go home.", {{14, 2, 110}}, {{14, 2, 110}}},
        // British spellings: unknown in American English, right in British.
        {"We realised that the colour was wrong.", {{3, 8, 1}, {21, 6, 1}}, {}},
        {"She apologised to her friend.", {{4, 10, 1}}, {}},
        {"The organisation of the centre was criticised.", {{4, 12, 1}, {24, 6, 1}, {35, 10, 1}}, {}},
        // Two errors: each word at fault with its class.
        {"He go to school every days.", {{3, 2, 110}, {22, 4, 50}}, {{3, 2, 110}, {22, 4, 50}}},
        {"He have two cat.", {{3, 4, 110}, {12, 3, 50}}, {{3, 4, 110}, {12, 3, 50}}},
        // Agreement of a contraction, a modal with "to", do-support, a
        // double comparative: the word at fault.
        {"She don't like coffee.", {{4, 5, 110}}, {{4, 5, 110}}},
        {"He must to leave now.", {{8, 2, 109}}, {{8, 2, 109}}},
        {"She did not went home.", {{12, 4, 109}}, {{12, 4, 109}}},
        {"Does she likes coffee?", {{9, 5, 109}}, {{9, 5, 109}}},
        {"This box is more heavier.", {{12, 4, 39}}, {{12, 4, 39}}},
        {"He is the most tallest boy.", {{10, 4, 39}}, {{10, 4, 39}}},
        {"She doesn't like coffee.", {}, {}},
        {"He must leave now.", {}, {}},
        {"She did not go home.", {}, {}},
        {"This box is heavier than that one.", {}, {}},
        {"They do things together.", {}, {}},
        {"He has more water than me.", {}, {}},
        // A noun subject: the verb is at fault, not the noun; "My" is no
        // interjection before its noun.
        {"My father work in an office.", {{10, 4, 110}}, {{10, 4, 110}}},
        {"The boy work in an office.", {{8, 4, 110}}, {{8, 4, 110}}},
        {"My brother don't like tea.", {{11, 5, 110}}, {{11, 5, 110}}},
        {"Does your sister likes chocolate?", {{17, 5, 109}}, {{17, 5, 109}}},
        {"I have saw that film.", {{7, 3, 109}}, {{7, 3, 109}}},
        {"He work in an office.", {{3, 4, 110}}, {{3, 4, 110}}},
        {"He don't like tea.", {{3, 5, 110}}, {{3, 5, 110}}},
        {"My father works in an office.", {}, {}},
        {"The boys work in an office.", {}, {}},
        {"My brother doesn't like tea.", {}, {}},
        {"Does your sister like chocolate?", {}, {}},
        {"Do your sisters like chocolate?", {}, {}},
        {"I have seen that film.", {}, {}},
        {"I saw that film.", {}, {}},
        {"My, what a big house.", {}, {}},
        {"We have rose bushes in the garden.", {}, {}},
    };
    // Both British codes are held to the british column, so ANG_IZE must accept exactly what ANG
    // accepts.
    for (const char* code : {"AME", "ANG", "ANG_IZE"}) {
        // One corrector per dialect serves all of its cases in turn.
        CGrammaticalCorrector* c = s_create(code);
        ASSERT_NE(c, nullptr);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(code) + ": " + k.text);
            // Open is called before every case because an ANG corrector is not closed here after
            // its check. The last status is streamed so a failure shows its cause.
            ASSERT_TRUE(c->Open()) << c->GetLastStatus();
            ASSERT_TRUE(c->Check(k.text, nullptr, 0)) << c->GetLastStatus();
            EXPECT_EQ(c->GetLastStatus(), CS_OK);
            const std::vector<std::vector<int>> found = Filtered(*c);
            EXPECT_EQ(found, std::string(code) == "AME" ? k.american : k.british);
            // Every finding inside the text, none twice.
            for (size_t i = 0; i < found.size(); ++i) {
                // Every span must lie inside the text. For "He go to school every day." the
                // finding {3, 2, 110} ends at 5, within the text's 26 characters.
                EXPECT_TRUE(found[i][0] >= 0 && found[i][1] >= 0 &&
                            found[i][0] + found[i][1] <= static_cast<int>(std::strlen(k.text)))
                    << found[i][0] << "+" << found[i][1];
                // Each finding is compared with every earlier one, so the same triple reported
                // twice fails.
                for (size_t j = 0; j < i; ++j) EXPECT_NE(found[i], found[j]);
            }
            // Only non-ANG correctors are closed and must report success. ANG is left as its check
            // left it and reopened at the next case.
            if (std::string(code) != "ANG") {
                EXPECT_TRUE(c->Close());
            }
        }
    }
}

TEST_F(EnglishEngine, MessagesNameTheRepair)
{
    CGrammaticalCorrector* c = s_create("AME");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Open());
    ASSERT_TRUE(c->Check("He has went home.", nullptr, 0));
    ASSERT_EQ(c->GetErrorCount(), 1);
    // The whole message is compared byte for byte, line breaks included. The literal is split
    // right after the escape so the hex escape ends there and "109" stays three plain digits.
    EXPECT_STREQ(c->GetErrorMessage(0),
                 "\nCorrecteur : L&H\nError n\xB0" "109 : \n[G_VG_CONSIST        Verb group consistency              ]\n"
                 "The verb form does not fit the verb group.\nDid you mean \"gone\"?\n");
    // The error text is the span's own word: {7, 4} in "He has went home." is "went". Error text
    // and message are used here as C strings and elsewhere through str(), so both forms must keep
    // working.
    EXPECT_STREQ(c->GetErrorText(0), "went");
    EXPECT_TRUE(c->Close());
}

// The repair a finding's message offers.
TEST_F(EnglishEngine, RepairsOfVerbs)
{
    struct Case {
        const char* text;
        const char* word;
        const char* repair;
    };
    // Each case names the word at fault and the form its message must suggest.
    const Case cases[] = {
        {"My father work in an office.", "work", "works"},
        {"The boy work in an office.", "work", "works"},
        {"My brother don't like tea.", "don't", "doesn't"},
        {"Does your sister likes chocolate?", "likes", "like"},
        {"Does she likes coffee?", "likes", "like"},
        {"She did not went home.", "went", "go"},
        {"I have saw that film.", "saw", "seen"},
        {"He go to school every day.", "go", "goes"},
    };
    for (const char* code : {"AME", "ANG"}) {
        CGrammaticalCorrector* c = s_create(code);
        ASSERT_NE(c, nullptr);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(code) + ": " + k.text);
            ASSERT_TRUE(c->Open());
            ASSERT_TRUE(c->Check(k.text, nullptr, 0));
            // FilterErrors is never called in this test, so each sentence must give exactly one
            // finding in the raw list.
            ASSERT_EQ(c->GetErrorCount(), 1);
            EXPECT_EQ(c->GetErrorText(0).str(), k.word);
            // The repair must appear as Did you mean "<form>"? with quotes and question mark. The
            // full message is printed on a miss.
            EXPECT_NE(c->GetErrorMessage(0).str().find(std::string("Did you mean \"") + k.repair + "\"?"), std::string::npos)
                << c->GetErrorMessage(0).str();
            if (std::string(code) != "ANG") {
                EXPECT_TRUE(c->Close());
            }
        }
    }
}

// Correctors of two dialects live in one process. The American one is opened once and stays open
// through both rounds.
TEST_F(EnglishEngine, TwoDialectsOpenAtOnce)
{
    CGrammaticalCorrector* american = s_create("AME");
    CGrammaticalCorrector* british = s_create("ANG");
    ASSERT_TRUE(american && british);
    ASSERT_TRUE(american->Open());
    // A second round shows that a repeated British close and reopen also leaves the American
    // corrector untouched.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A British check closes its corrector (it checks again in -ize):
        // the American one keeps working, in its own dialect.
        ASSERT_TRUE(british->Open());
        // American checks run both before and after the British one. "colour" gives one finding
        // each time, so the British check has not switched the American corrector's dialect.
        ASSERT_TRUE(american->Check("I like the colour red.", nullptr, 0));
        EXPECT_EQ(american->GetErrorCount(), 1);
        ASSERT_TRUE(british->Check("I like the colour red.", nullptr, 0));
        // The same sentence is clean in British.
        EXPECT_EQ(british->GetErrorCount(), 0);
        ASSERT_TRUE(american->Check("I like the colour red.", nullptr, 0));
        EXPECT_EQ(american->GetErrorCount(), 1);
    }
    // Closing the American one leaves the British one working.
    ASSERT_TRUE(british->Open());
    EXPECT_TRUE(american->Close());
    // In British "colour" is accepted, so only "go" at offset 26 is found, with the same code as
    // the "He go" cases above.
    ASSERT_TRUE(british->Check("I like the colour red. He go home.", nullptr, 0));
    EXPECT_EQ(british->GetErrorCount(), 1);
    EXPECT_EQ(british->GetErrorCode(0), 110);
    // A closed corrector can be opened again. It still checks in its own dialect, so the American
    // spelling "color" is clean.
    ASSERT_TRUE(american->Open());
    ASSERT_TRUE(american->Check("I like the color red.", nullptr, 0));
    EXPECT_EQ(american->GetErrorCount(), 0);
    EXPECT_TRUE(american->Close());
}

TEST_F(EnglishEngine, CountsSentencesAndWords)
{
    CGrammaticalCorrector* c = s_create("AME");
    ASSERT_TRUE(c->Open());
    // Leading and trailing spaces plus a newline between sentences. The text must count three
    // sentences (ending at "!", at "?" and the final "Yes") and seven words: I, am, here, Are,
    // you, there, Yes.
    ASSERT_TRUE(c->Check("  I am here! Are you there?\nYes  ", nullptr, 0));
    EXPECT_EQ(c->GetSentenceCount(), 3);
    EXPECT_EQ(c->GetWordCount(), 7);
    // Words per sentence is a whole number: 7 words over 3 sentences comes out as 2.
    EXPECT_EQ(c->GetWordsPerSentence(), 2);
    EXPECT_TRUE(c->Close());
}

namespace {

// Handles nothing itself and passes every message to default handling. The window exists only to
// receive the completion message.
LRESULT QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST_F(EnglishEngine, CheckOnAWorkerThread)
{
    // Registers the class with the procedure above under the name used below. Only the window
    // creation is checked, not the registration.
    const WNDCLASS wc = {0, QuietWindowProc, "EnglishEngineTestWindow"};
    (void)RegisterClass(&wc);
    const HWND window = CreateWindowEx(0, "EnglishEngineTestWindow", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    CGrammaticalCorrector* c = s_create("AME");
    ASSERT_TRUE(c->Open());
    // A number in the application's own message range, so the completion cannot be confused with a
    // system message.
    const UINT done = WM_APP + 7;
    // Given a window and a message, Check starts the analysis and returns; the completion is
    // posted to that window.
    ASSERT_TRUE(c->Check("He go to school every day.", window, done));
    MSG msg{};
    // The filter range done..done makes GetMessage block until that message arrives for this
    // window. The error list is therefore read only after the worker has finished.
    ASSERT_TRUE(GetMessage(&msg, window, done, done));
    // A successful check reports wParam 1, and lParam 0 here.
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 0);
    ASSERT_EQ(c->GetErrorCount(), 1);
    EXPECT_EQ(c->GetErrorCode(0), 110);
    EXPECT_STREQ(c->GetErrorText(0), "go");
    EXPECT_TRUE(c->Close());
    // A closed corrector's check fails on the worker: wParam 0.
    ASSERT_TRUE(c->Check("He goes home.", window, done));
    ASSERT_TRUE(GetMessage(&msg, window, done, done));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(c->GetLastStatus(), CS_NOT_OPEN);
    EXPECT_TRUE(DestroyWindow(window));
}

namespace {

// One corpus row. error is set for rows labelled err, and only those rows also carry the word at
// fault and its repair.
struct HeldOutRow {
    bool error = false;
    std::string text, word, repair;
};

// Reads a tab-separated corpus. Blank lines and lines starting with # are skipped. A row labelled
// err must have four fields (label, text, word, repair) and any other row two (label, text).
// Example: err<TAB>He go home.<TAB>go<TAB>goes gives an error row with word go and repair goes. A
// missing file or a wrongly sized row fails an expectation; the row is dropped and reading goes
// on.
std::vector<HeldOutRow> ReadHeldOut(const std::string& path)
{
    std::vector<HeldOutRow> rows;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "no corpus " << path;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream is(line);
        // Splits on tabs only, so a sentence may hold spaces and punctuation freely.
        for (std::string f; std::getline(is, f, '\t');) fields.push_back(f);
        HeldOutRow row;
        row.error = fields[0] == "err";
        EXPECT_EQ(fields.size(), row.error ? 4u : 2u) << line;
        if (fields.size() != (row.error ? 4u : 2u)) continue;
        row.text = fields[1];
        if (row.error) {
            row.word = fields[2];
            row.repair = fields[3];
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// Sentences written for measuring only (never used to choose a change): a
// correct one gets no finding; a wrong one is found on the word at fault,
// its message offering the repair. Held: 95% of the correct ones clean, 85%
// of the wrong ones found with their repair.
TEST_F(EnglishEngine, HeldOutSentences)
{
    const std::vector<HeldOutRow> rows = ReadHeldOut(ENGLISH_CORPUS_DIR "/english-heldout.tsv");
    // At least 40 rows are required so the percentages below rest on a real sample. A missing file
    // yields no rows and stops the test here.
    ASSERT_GE(rows.size(), 40u);
    for (const char* code : {"AME", "ANG"}) {
        CGrammaticalCorrector* c = s_create(code);
        ASSERT_NE(c, nullptr);
        // correct and clean count the sentences without fault; errors counts the faulty ones.
        // atWord counts faulty rows where the word at fault was flagged, and repaired those whose
        // finding also offered the repair. atWord is only printed, never held to a threshold.
        int correct = 0, clean = 0, errors = 0, atWord = 0, repaired = 0;
        std::string misses;
        for (const HeldOutRow& row : rows) {
            // Reopened before every row, as in LearnersSentences.
            ASSERT_TRUE(c->Open()) << c->GetLastStatus();
            ASSERT_TRUE(c->Check(row.text.c_str(), nullptr, 0)) << c->GetLastStatus();
            // Only filtered findings count, as the host would show them.
            c->FilterErrors();
            if (!row.error) {
                ++correct;
                if (c->GetErrorCount() == 0) ++clean;
                else misses += "  flagged: " + row.text + " (" + c->GetErrorText(0).str() + ")\n";
            } else {
                ++errors;
                bool found = false, offered = false;
                for (int i = 0; i < c->GetErrorCount(); ++i) {
                    // A finding counts only when its text is exactly the row's word. Findings on
                    // other words are ignored for this row.
                    if (row.word != c->GetErrorText(i).str()) continue;
                    found = true;
                    // The repair must appear in double quotes anywhere in the message, and any
                    // finding on the word may supply it.
                    offered = offered || c->GetErrorMessage(i).str().find("\"" + row.repair + "\"") != std::string::npos;
                }
                atWord += found;
                repaired += offered;
                // For an unrepaired row every finding's text is listed, possibly none, to show
                // what was flagged instead.
                if (!offered) {
                    misses += "  missed: " + row.text + " (";
                    for (int i = 0; i < c->GetErrorCount(); ++i) misses += std::string(i ? ", " : "") + c->GetErrorText(i).str();
                    misses += ")\n";
                }
            }
            // A British check leaves its corrector closed.
            if (std::string(code) != "ANG") {
                EXPECT_TRUE(c->Close());
            }
        }
        // The summary and the misses are printed whatever the outcome, so a passing run still
        // shows its rates.
        std::printf("%s held-out: %d of %d correct sentences clean, %d of %d errors found at the word, %d with the "
                    "repair\n%s",
                    code, clean, correct, atWord, errors, repaired, misses.c_str());
        // The integer form of clean/correct >= 95% avoids division. 38 clean of 40 gives 3800 >=
        // 3800 and passes; 37 gives 3700 and fails.
        EXPECT_GE(clean * 100, correct * 95) << code << ": fewer than 95% of the correct sentences clean";
        // The same rule at 85% for repairs: with 20 faulty rows, 17 repaired gives 1700 >= 1700.
        EXPECT_GE(repaired * 100, errors * 85) << code << ": fewer than 85% of the errors found with their repair";
    }
}
