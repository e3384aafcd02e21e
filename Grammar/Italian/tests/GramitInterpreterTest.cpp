// The rule interpreter on rule files lexbuild assembles: ordinals and
// switches, searches and restarts, spans, groups, windows, jumps, skipped
// sections and the rule reference; the opening's check of a rule file and
// the interpreter's bounds on files it was never given checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GramitInterpreter.h"
#include "GramitRuleSupport.h"
#include "GramitSentenceSupport.h"
#include "GramitInterface.h"
#include "GramitSteps.h"

namespace {

// The fixture's lexicon: a few words the opening needs.
const char kGinLessico[] =
    "casa noun f s pl=1\n"
    "parlare verb aux=a\n";

// LEXRUL.RL3 (rule numbers 1000 + ordinal); message 999 does not exist, so
// the message names the rule's number; template 6 is "[]".
const std::string kGinRules3 =
    "rule 10 msg=999 tpl=6 : *aa \\\n"                          // 1
    "rule 11 msg=999 tpl=6 : *aa \\\n"                          // 2
    "rule 12 msg=999 tpl=6 : *dd \\\n"                          // 3
    "rule 13 msg=999 tpl=6 : ',' *ee \\\n"                      // 4
    "rule 14 msg=999 tpl=6 : @|= *ff \\\n"                      // 5
    "rule 15 msg=999 tpl=6 : *gg *hh \\\n"                      // 6
    "rule 16 msg=999 tpl=6 : } *gg *hh \\\n"                    // 7
    "rule 17 msg=999 tpl=6 : @\"ii|jj\" *kk \\\n"               // 8
    "rule 18 msg=999 tpl=913 : *ll @>3\"mm\" \\\n"              // 9
    "rule 19 msg=999 tpl=6 : *nn *oo @<1\"oo\" \\\n"            // 10
    "rule 20 msg=999 tpl=6 : =>J *zz \\\n"                      // 11
    "rule 20 msg=999 tpl=6 : *pp \\\n"                          // 12
    "rule 20 msg=999 tpl=6 label=J : *pp \\\n"                  // 13
    "rule 21 msg=999 tpl=6 : @!-\"rr\" @+\"qq\" \\\n"           // 14
    "rule 22 msg=911 tpl=6 : *ss \\\n"                          // 15
    "rule 22 msg=912 tpl=6 : *ss *tt \\\n"                      // 16
    "rule 23 msg=999 tpl=6 : *uu { *vv *ww } \\\n"              // 17
    "rule 24 msg=999 tpl=6 : *xa _ *xb \\\n"                    // 18
    "rule 25 msg=999 tpl=6 : *xc*" + std::string(79, 'z') + " \\\n"  // 19: a 91-byte body
    "rule 26 msg=999 tpl=6 : *il ' ' @|N \\\n";                 // 20
// Both lower rule files hold one rule in group 0, and no test of this fixture switches group 0 on,
// so with its switch left at 0 they report nothing and every report comes from LEXRUL.RL3.
const char kGinRules2[] = "rule 0 msg=999 tpl=6 : *aa \\\n";
const char kGinRules1[] = "rule 0 msg=999 tpl=6 : *aa \\\n";

// Reads the committed MESSAGGI.TXT whole (empty if it cannot be opened) and appends three
// numbered, tab-separated messages: 911 and 912 let the two rules of group 22 be told apart by
// their text, and 913 is rule 18's template.
std::string GinMessages()
{
    std::ifstream in(std::string(GRAMIT_TEST_SOURCES_DIR) + "/MESSAGGI.TXT");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 913: the words a window passed over.
    return text + "911\tPrima.\n912\tSeconda.\n913\t[\xC2\xA3]\n";
}

// The sources GrBuildContainer assembles, by file name; only the third rule file varies, so a test
// can build a container from rule text of its own.
std::vector<std::pair<std::string, std::string>> GinSources(const std::string& rules3)
{
    return {{"LESSICO.TXT", kGinLessico}, {"REGOLE3.TXT", rules3}, {"REGOLE2.TXT", kGinRules2},
            {"REGOLE1.TXT", kGinRules1}, {"MESSAGGI.TXT", GinMessages()}};
}

// The rule starts of a plain rule file.
std::vector<size_t> GinRuleStarts(const std::string& plain)
{
    std::vector<size_t> starts;
    // Each rule is a length byte, a group byte and that many body bytes, so the next rule starts 2
    // + length further on; the walk ends at the 0xFF end mark or at the string's end. A rule with
    // a 5-byte body at 0 puts the next one at 7.
    for (size_t at = 0; at < plain.size() && static_cast<BYTE>(plain[at]) != 0xFF; at += 2u + static_cast<BYTE>(plain[at]))
        starts.push_back(at);
    return starts;
}

}  // namespace

// Each test runs on a container built from kGinRules3 and opened, with the scripted sentence steps
// in place of the engine's; TearDown frees the last sentence's errors, puts the saved steps back
// and closes what is still open before checking that no block or file is left.
class GramitInterpreter : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        std::string error;
        ASSERT_TRUE(GrBuildContainer(m_t, GinSources(kGinRules3), &error)) << error;
        // The steps in force before are kept in m_steps for TearDown to restore.
        m_steps = GramitSetSentenceSteps(GsScriptedSteps());
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 0);
    }
    void TearDown() override
    {
        (void)GramitFreeErrors(m_session, &m_sentence);
        GsCurrentScript() = nullptr;
        GramitSetSentenceSteps(m_steps);
        // The container is closed only while one is open, since a test may end with none.
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }

    // Runs the words (entry i at position 10 i) with the given groups
    // switched as given; each report as "number:text@start", the number
    // read from the fallback message, else the message's first word.
    std::vector<std::string> Reports(const std::string& words, const std::map<int, BYTE>& groups)
    {
        // One script item per word, with its text, its position and its attributes.
        GsScript script;
        for (size_t i = 0; const GrWord& w : GrWords(words)) {
            script.items.push_back({w.text, static_cast<WORD>(10 * i), w.attr});
            ++i;
        }
        // The report hook indexes the word table, which the rules search.
        script.report = [] { GramitIndexWordTable(); };
        // Every switch is cleared first so only the groups in the map run; a group left at 0 runs
        // no rule, yet its rules still take their ordinals, as "a rule switched off still counts"
        // shows.
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        for (const auto& [group, value] : groups) g_aProfileSwitches[group] = value;
        GsCurrentScript() = &script;
        // The request text is only a short sentence; the words the rules see come from the script.
        m_text = "x.";
        GramitRequest request{static_cast<WORD>(m_text.size()), 0, 1, m_text.data()};
        static const BYTE kCheck[3] = {0, 0, 1};
        const WORD result = GramitAnalyseSentence(m_session, 1, kCheck, &request, &m_sentence);
        std::vector<std::string> out;
        // A result above 1 becomes a single entry, so the comparison fails showing the code; 0 and
        // 1 both go on to read the errors.
        if (result > 1) return {"analysis " + std::to_string(result)};
        const GsBlock block(m_sentence);
        // The three kinds of error are read as one run, at most GRAMIT_MAX_ERRORS of them.
        const int count = m_sentence.spellingCount + m_sentence.typographyCount + m_sentence.otherCount;
        for (int i = 0; i < count && i < GRAMIT_MAX_ERRORS; ++i) {
            const std::string message = block.Message(i);
            std::string head;
            unsigned number = 0;
            // The fallback message "Violata regola 1003 ..." gives "1003"; a message of its own
            // such as "Prima." gives its first word, "Prima.".
            if (std::sscanf(message.c_str(), "Violata regola %u", &number) == 1) head = std::to_string(number);
            else head = message.substr(0, message.find(' '));
            // The flagged text lies between the first '{' and the first '}'; when either is
            // missing, or '}' comes first, it is "?".
            const size_t open = message.find('{'), close = message.find('}');
            const std::string text = open < close && close != std::string::npos ? message.substr(open + 1, close - open - 1) : "?";
            // Errors of kind 2 add their alternatives after '=', as rule 18's window does in
            // "1009:llxxyymm@0=xxyy".
            const std::string alternatives = block.Kind(i) == 2 ? "=" + block.Alternatives(i) : "";
            // The first span's start is its first word's position, 10 times the entry, so "@20"
            // names entry 2.
            out.push_back(head + ":" + text + "@" + std::to_string(block.SpanStart(i, 0)) + alternatives);
        }
        return out;
    }

    TestFolder m_t;
    WORD m_session = 0;
    GramitSentenceSteps m_steps{};
    std::string m_text;
    GramitSentence m_sentence{};
};

TEST_F(GramitInterpreter, RulesOfAnAssembledFile)
{
    using V = std::vector<std::string>;
    // A rule's number is 1000 plus its ordinal among all rules of LEXRUL.RL3, counted whether its
    // group runs or not: rule 10 is 1001 and the three rules of group 20 are 1011 to 1013, so a
    // report of 1013 in "a failed rule's jump" shows the jump from 1011 passed over 1012.
    const struct {
        const char* name;
        std::string words;
        std::map<int, BYTE> groups;
        V reports;
    } cases[] = {
        {"the first rule is 1, the rule at 0 read", "aa", {{10, 1}}, V{"1001:aa@0"}},
        {"a rule switched off still counts", "aa", {{11, 1}}, V{"1002:aa@0"}},
        {"a switch of 2 runs no rule", "aa", {{10, 2}, {11, 2}}, V{}},
        {"two reports, one number", "dd xx dd", {{12, 1}}, V{"1003:dd@0", "1003:dd@20"}},
        {"the second match after the first's first word", "dd dd", {{12, 1}}, V{"1003:dd@0", "1003:dd@10"}},
        {"a punctuation literal never matches entry 0", ", ee , ee", {{13, 1}}, V{"1004:,ee@20"}},
        {"'=' anchors before entry 0, once", "ff gg ff", {{14, 1}}, V{"1005:ff@0"}},
        {"'=' and no first word to match", "gg ff", {{14, 1}}, V{}},
        {"the span from the first match to the cursor", "aa gg hh", {{15, 1}}, V{"1006:gghh@10"}},
        {"a '}' before the match raised to its first word", "aa gg hh", {{16, 1}}, V{"1007:gg@10"}},
        {"a group re-entered at its next alternative", "jj kk ii zz", {{17, 1}}, V{"1008:jjkk@0"}},
        {"the first alternative where it fits", "ii kk", {{17, 1}}, V{"1008:iikk@0"}},
        {"a window of 3 and the words it passed", "ll xx yy mm", {{18, 1}}, V{"1009:llxxyymm@0=xxyy"}},
        {"a window that passed no word", "ll mm", {{18, 1}}, V{"1009:llmm@0="}},
        {"a window past its width", "ll xx yy zz mm", {{18, 1}}, V{}},
        {"a window stops at a comma", "ll , mm", {{18, 1}}, V{}},
        {"'<1' moves the cursor back", "nn oo", {{19, 1}}, V{"1010:nnoo@0"}},
        {"a failed rule's jump", "pp", {{20, 1}}, V{"1013:pp@0"}},
        {"'@-' opens, '@+' closes", "qq", {{21, 1}}, V{"1014:qq@0"}},
        {"a failed search in a skipped section", "rr", {{21, 1}}, V{}},
        {"each rule's own reference", "ss tt", {{22, 1}}, V{"Prima.:ss@0", "Seconda.:sstt@0"}},
        {"'{' and '}'", "uu vv ww xx", {{23, 1}}, V{"1017:vvww@10"}},
        {"'_'", "xa xb", {{24, 1}}, V{"1018:xa@0"}},
        {"a 91-byte body", "xcq", {{25, 1}}, V{"1019:xcq@0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Reports(c.words, c.groups), c.reports) << c.name;
}

TEST_F(GramitInterpreter, ReportsSetTheErrorDescription)
{
    // The last report of "il studente": rule 20, the last of LEXRUL.RL3,
    // over a noun after a blank; the other files are not run.
    GramitSentenceSteps steps = GsScriptedSteps();
    steps.runRuleFile = [] { return g_pRuleCode == g_pRules3 ? GramitRunRuleFile() : 1; };
    // Nor the coded passes, which write the description too.
    steps.passA = [] {};
    steps.passB = [](WORD) {};
    steps.passC = [] {};
    GramitSetSentenceSteps(steps);
    GsScript script;
    // Entries as the tokenizer would give "il studente.": "il" at 0, a blank at 2 and "studente"
    // at 3, which rule 26's pattern *il ' ' @|N covers.
    script.items = {{"il", 0, GrRecord({1, 0, 0x88})}, {" ", 2, GrRecord({9, 0}), false},
                    {"studente", 3, GrRecord({3, 0, 0x88, 0})}};
    script.report = [] { GramitIndexWordTable(); };
    std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
    // Group 26 holds one rule, the 20th of the file, so its number is 1000 + 20.
    g_aProfileSwitches[26] = 1;
    GsCurrentScript() = &script;
    m_text = "il studente.";
    GramitRequest request{static_cast<WORD>(m_text.size()), 0, 1, m_text.data()};
    static const BYTE kCheck[3] = {0, 0, 1};
    ASSERT_EQ(GramitAnalyseSentence(m_session, 1, kCheck, &request, &m_sentence), 1);
    // The globals the last report left: entry 0 as the first match, the cursor on entry 2 past the
    // blank, and the offset of the 20th rule's length byte, index 19 of GinRuleStarts.
    EXPECT_EQ(g_nRuleGroup, 26);
    EXPECT_EQ(g_nRuleNumber, 1020);
    EXPECT_EQ(g_nFirstMatch, 0);
    EXPECT_EQ(g_nReportCursor, 2);
    const std::string plain = GrSubFile(m_t.Linux("Grammar.lex"), "LEXRUL.RL3");
    EXPECT_EQ(g_nRuleOffset, GinRuleStarts(plain).at(19));
    EXPECT_EQ(g_nSpanFirst, kGramitSpanUnset);
    // Message 999 does not exist, so the text is the fallback naming rule 1020 with the words from
    // the first match up to the cursor.
    EXPECT_EQ(GsBlock(m_sentence).Message(0), "Violata regola 1020  Controllare {il studente}.");
}

TEST_F(GramitInterpreter, LexbuildRefusesRulesTheInterpreterWouldMisread)
{
    const std::string pattern86(86, 'a');
    const struct {
        const char* name;
        std::string rules;
        const char* error;
    } cases[] = {
        {"a report in a skipped section", "rule 10 msg=1 tpl=2 : *aa @-\"bb\" \\\n", "REGOLE3.TXT:1:"},
        {"a '[' before the reference", "rule 10 msg=1 tpl=2 : *aa #5B \\\n", "REGOLE3.TXT:1:"},
        {"a jump to offset 91", "rule 10 : *" + pattern86 + "\nrule 10 msg=1 tpl=2 label=J : *bb \\\nrule 10 msg=1 tpl=2 : =>J *cc \\\n",
         "REGOLE3.TXT:3:"},
    };
    // Each case gets a fresh folder, so no container from an earlier case remains.
    for (const auto& c : cases) {
        TestFolder t;
        std::string error;
        EXPECT_FALSE(GrBuildContainer(t, GinSources(c.rules), &error)) << c.name;
        // The error names the source file and the line of the refused rule.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // A refused build writes no container at all.
        EXPECT_FALSE(std::filesystem::exists(t.Linux("Grammar.lex"))) << c.name;
    }
    // Closed by '@+', the same report is taken.
    TestFolder t;
    std::string error;
    EXPECT_TRUE(GrBuildContainer(t, GinSources("rule 10 msg=1 tpl=2 : *aa @-\"bb\" @+\"cc\" \\\n"), &error)) << error;
}

TEST_F(GramitInterpreter, BadRuleFilesFailTheOpening)
{
    (void)GramitCloseLexicon(m_session);
    const std::string path = m_t.Linux("Grammar.lex");
    DWORD offset = 0;
    // offset receives where LEXRUL.RL3 lies in the container, so GrPutSubFile can write the
    // patched bytes over it in place.
    const std::string plain = GrSubFile(path, "LEXRUL.RL3", &offset);
    const std::vector<size_t> starts = GinRuleStarts(plain);
    ASSERT_EQ(starts.size(), 20u);
    // The rule with the 91-byte body has a length byte of 92, one byte of padding more.
    EXPECT_EQ(static_cast<BYTE>(plain[starts[18]]), 92) << "the 91-byte body is padded";
    // Inside rule 11, the bytes after the 0xB1 jump code hold its target offset, low byte first;
    // writing F0 FF there makes it 65520, past the file's end.
    const size_t jump = plain.find('\xB1', starts[10]);
    // The first '"' of rule 8 past its first four bytes opens the "ii|jj" group; overwriting it
    // with 'x' gives the case of a group without its closing quote.
    const size_t quote = plain.find('"', starts[7] + 4);
    // Both finds must fall inside the intended rule, or the patch would hit another.
    ASSERT_LT(jump, starts[11]);
    ASSERT_LT(quote, starts[8]);
    // The last case overwrites the NUL after rule 1's "aa": head at 0 and 1, '*' at 2, length at
    // 3, letters at 4 and 5, NUL at 6.
    const struct {
        const char* name;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"a length past the file", starts[19], "\xFE"},
        {"a jump past the end", jump + 1, "\xF0\xFF"},
        {"a group without its closing quote", quote, "x"},
        {"no end mark", plain.size() - 1, "\x01"},
        {"a pattern without its NUL", starts[0] + 6, "a"},
    };
    for (const auto& c : cases) {
        std::string bad = plain;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        // A patch that left the bytes unchanged would test nothing.
        ASSERT_NE(bad, plain) << c.name;
        // The checker refuses each patched file with 0 and, at the end, accepts the original with
        // 1.
        EXPECT_EQ(GramitCheckRuleFile(reinterpret_cast<const BYTE*>(bad.data()), static_cast<DWORD>(bad.size())), 0)
            << c.name;
        // The patched file goes into the container, and opening it must fail with 1, leaving
        // neither a container handle nor the third rule file.
        GrPutSubFile(path, offset, bad);
        EXPECT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 1) << c.name;
        EXPECT_EQ(g_hContainer, GRAMIT_INVALID_FILE) << c.name;
        EXPECT_EQ(g_pRules3, nullptr) << c.name;
    }
    // The original goes back so the last opening succeeds and TearDown has a container to close.
    GrPutSubFile(path, offset, plain);
    EXPECT_EQ(GramitCheckRuleFile(reinterpret_cast<const BYTE*>(plain.data()), static_cast<DWORD>(plain.size())), 1);
    ASSERT_EQ(GramitOpenContainer(m_t.Win("Grammar.lex").c_str()), 0);
}

// Rule files the opening would refuse, run as they are.
class GramitUncheckedRules : public GrTableTest {};

TEST_F(GramitUncheckedRules, EndWithinTheLimits)
{
    TestFolder t;
    std::string error;
    ASSERT_TRUE(GrBuildContainer(t, GinSources(kGinRules3), &error)) << error;
    const std::string plain = GrSubFile(t.Linux("Grammar.lex"), "LEXRUL.RL3");
    const std::vector<size_t> starts = GinRuleStarts(plain);
    ASSERT_EQ(starts.size(), 20u);
    // Each patch works on a copy of the plain rule file, so the cases stay independent.
    const auto patched = [&](size_t at, const std::string& bytes) {
        std::string bad = plain;
        bad.replace(at, bytes.size(), bytes);
        return bad;
    };
    // A rule record: body length, group, body, the layout GinRuleStarts walks.
    const auto rule = [](int group, const std::string& body) {
        return GrRecord({static_cast<int>(body.size()), group}) + body;
    };
    const std::string nul = GrRecord({0});
    // A lone rule that jumps to offset 0, its own head, and looks for "zz", which the table lacks;
    // a failed rule takes its jump, so failing and jumping could repeat without end.
    const std::string cycle = rule(10, GrRecord({0xB1, 0, 0, 0, 0}) + "*" + GrRecord({3}) + "zz" + nul + "\\xxx") + "\xFF";
    // Two jumps to offset 0 and no element that can match.
    const std::string abandon = rule(10, GrRecord({0xB1, 0, 0, 0, 0, 0xB1, 0, 0, 0, 0})) + "\xFF";
    // A match, a jump back to its own first element, a failing element.
    const std::string restart = rule(10, "*" + GrRecord({3}) + "aa" + nul + GrRecord({0xB1, 2, 0, 0, 0}) + "*" +
                                             GrRecord({3}) + "zz" + nul + "\\xxx") +
                                "\xFF";
    // The last two cases are a head naming a 5-byte body that is not there, and a pattern whose
    // length byte 0xF0 runs past the file's four bytes.
    const struct {
        const char* name;
        std::string code;
        int result;
    } cases[] = {
        {"a length past the file", patched(starts[19], "\xFE"), 0},
        {"a jump past the end", patched(plain.find('\xB1', starts[10]) + 1, "\xF0\xFF"), 0},
        {"a group without its closing quote", patched(plain.find('"', starts[7] + 4), "x"), 1},
        {"a jump cycle between failing rules", cycle, 0},
        {"a jump cycle of abandoned rules", abandon, 0},
        {"a jump back after every restart", restart, -1},
        {"a lone end mark", "\xFF", 1},
        {"nothing but a header", std::string("\x05\x0A", 2), 0},
        {"a pattern's length past the file", std::string("\x05\x0A*\xF0", 4), 0},
    };
    // The table holds a word for each pattern of kGinRules3, and "aa" twice.
    GrFillTable(GrWords("aa dd , ee ff gg hh jj kk ii ll mm nn oo pp qq ss tt uu vv ww xa xb aa"));
    for (const auto& c : cases) {
        Code(c.code);
        const int result = GramitRunRuleFile();
        // -1 leaves the result unchecked; the bound on rule starts is checked in every case.
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result) << c.name;
        }
        EXPECT_LE(g_nRuleOrdinal, kGramitRuleStartLimit) << c.name;
    }
}

namespace {

// The entries the tokenizer makes of a sentence: words (an apostrophe
// stays with its word), one blank entry per run of blanks, one entry per
// sign; the words' records by a small table of the test words.
std::vector<GsItem> GinSentence(const std::string& text)
{
    // Words get records by their lower-case form; a word not listed gets the last record.
    const auto record = [](const std::string& w) {
        std::string lower;
        // Only ASCII capitals are lowered; bytes from 0x80 up are kept as they are.
        for (char c : w) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower == "il" || lower == "lo") return GrRecord({1, 0, 0x88});
        if (lower == "da" || lower == "di" || lower == "in" || lower == "a") return GrRecord({2, 0, 0, 's', 0});
        if (lower == "dal") return GrRecord({2, 0, 0, 'a', 'd', 'a', 0});
        if (lower == "me" || lower == "mi") return GrRecord({8, 0, 0x08, 0, '1', 'n', 'n'});
        if (lower == "tuo" || lower == "qual" || lower == "qual'") return GrRecord({4, 0, 0x08, 0});
        if (lower == "legge" || lower == "piace" || lower == "vado" || lower == "\xE8") return GrVerb("verbo");
        return GrRecord({3, 0, 0x88, 0});
    };
    std::vector<GsItem> items;
    for (size_t i = 0; i < text.size();) {
        const auto letter = [&](size_t k) {
            const BYTE c = static_cast<BYTE>(text[k]);
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
        };
        size_t j = i + 1;
        // A run of blanks becomes one " " entry at the run's first position, marked false like the
        // signs.
        if (text[i] == ' ') {
            while (j < text.size() && text[j] == ' ') ++j;
            items.push_back({" ", static_cast<WORD>(i), GrRecord({9, 0}), false});
        } else if (letter(i)) {
            while (j < text.size() && letter(j)) ++j;
            // One apostrophe right after the letters joins the word, so "Qual'\xE8" gives "Qual'"
            // and then "\xE8", a letter of its own since 0xE8 is at least 0xC0.
            if (j < text.size() && text[j] == '\'') ++j;
            const std::string w = text.substr(i, j - i);
            items.push_back({w, static_cast<WORD>(i), record(w)});
        } else {
            // Any other byte, such as '.' or '?', is an entry of its own.
            items.push_back({text.substr(i, 1), static_cast<WORD>(i), GrRecord({9, 0}), false});
        }
        i = j;
    }
    return items;
}

}  // namespace

// The test lexicon's rules on learners' sentences, the word table filled as
// the tokenizer fills it.
class GramitLearnerRules : public GsSentenceTest {};

TEST_F(GramitLearnerRules, FindingsOfTheTestRuleSet)
{
    using V = std::vector<std::string>;
    const struct {
        const char* sentence;
        V findings;  // category, flagged text, proposal
    } cases[] = {
        {"Il studente legge.", V{"8 Il -> Lo"}},
        {"Qual'\xE8 il tuo nome?", V{"8 Qual'\xE8 -> Qual \xE8"}},
        {"A me mi piace il mare.", V{"3 A me mi -> A me"}},
        {"Vado da il medico.", V{"8 da il -> dal"}},
        {"Lo studente legge.", V{}},
        {"Qual \xE8 il tuo nome?", V{}},
        {"Mi piace il mare.", V{}},
        {"Vado dal medico.", V{}},
    };
    for (const auto& c : cases) {
        // Every group is switched on, so the whole rule set runs.
        std::memset(g_aProfileSwitches, 1, sizeof g_aProfileSwitches);
        GsScript script;
        script.items = GinSentence(c.sentence);
        // The script ends at the last byte, the sentence's final sign: 15 for "Vado dal medico.".
        script.end = static_cast<long>(std::strlen(c.sentence)) - 1;
        script.report = [] { GramitIndexWordTable(); };
        const WORD result = Analyse(c.sentence, script);
        // 0 and 1 both count as an analysis that ran.
        ASSERT_LE(result, 1) << c.sentence;
        V findings;
        const GsBlock block(m_sentence);
        const int count = m_sentence.spellingCount + m_sentence.typographyCount + m_sentence.otherCount;
        // Each finding joins the rule's category, the text its first span covers and its
        // alternatives, as in "8 da il -> dal".
        for (int i = 0; i < count && i < GRAMIT_MAX_ERRORS; ++i)
            findings.push_back(std::to_string(GramitRuleCategory(block.Rule(i))) + " " +
                               m_text.substr(block.SpanStart(i, 0), block.SpanLength(i, 0)) + " -> " +
                               block.Alternatives(i));
        EXPECT_EQ(findings, c.findings) << c.sentence;
    }
}
