// The reporter: what one report writes into the sentence's error block by
// phase and correction kind, the rule messages and their placeholders, the
// sentence's counters, and reports that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GramitDriver.h"
#include "GramitReporter.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"

namespace {

// Entries of "Il gatto mangia." with the blanks between them.
std::vector<GsItem> GrpCatSentence()
{
    // Positions are offsets into "Il gatto mangia.", so each entry starts where the one before it
    // ends: "Il" at 0 and two long puts the blank at 2 and "gatto" at 3. The tests below use these
    // indexes: 0 is "Il", 2 "gatto", 4 "mangia" and 5 the full stop.
    return {{"Il", 0, std::string{2, 0, '\x88', 's'}},
            {" ", 2, GsSign(), false},
            {"gatto", 3, GsNoun(0x88)},
            {" ", 8, GsSign(), false},
            {"mangia", 9, GsVerb('3', 'I', 0, "mangiare")},
            {".", 15, GsSign()}};
}

}  // namespace

// Adds nothing to GsSentenceTest. The tests use its Analyse, m_sentence, m_session and m_request.
class GramitReporter : public GsSentenceTest {};

// Each case runs one report over the same text on a fresh script and reads error 0 back from the
// sentence's block: its kind, spans, alternatives and message.
TEST_F(GramitReporter, BlockBytesByPhaseAndKind)
{
    // kind, spanCount, spanStarts, spanLengths, alternatives and message are the expected values.
    // The span vectors need at least spanCount entries, since the loop indexes them up to that
    // count.
    struct Case {
        const char* name;
        std::function<void()> report;
        int kind, spanCount;
        std::vector<int> spanStarts, spanLengths;
        std::string alternatives;
        std::string message;
    };
    // "Ciao" covers offsets 0 to 4 and "mondo" 5 to 10. A report from 5 to 10 therefore expects
    // start 5 and length 10 - 5 = 5, while an insert at 4 expects start 4 and length 0.
    const std::string text = "Ciao mondo bello.";
    // The codes 150, 151, 152 and 172 expect no span. A trailing bar in "[monti|mondi|]" still
    // yields two spans, both with start 5 and length 5, one for each alternative. "[|]" falls back
    // to kind 0 and a single check span.
    const Case cases[] = {
        {"insert in phase 0", [] { GsReport0(57, 4, 4, "[,]"); }, 6, 1, {4}, {0}, ",",
         "Parola sconosciuta. {} Inserire \x02[,]."},
        {"insert at offset 0", [] { GsReport0(57, 0, 0, "[\xAB]"); }, 6, 1, {0}, {0}, "\xAB",
         "Parola sconosciuta. {} Inserire \x02[\xAB]."},
        {"check with code 130", [] { GsReport0(57, 0, 4, "[]", 130, 2560); }, 0, 1, {0}, {4}, "",
         "Violata regola 2560  Controllare {Ciao}."},
        {"code 150 has no span", [] { GsReport0(57, 0, 4, "[]", 150, 2560); }, 0, 0, {}, {}, "",
         "Frase troppo lunga: dividerla in frasi pi\xF9 brevi."},
        {"code 151", [] { GsReport0(57, 0, 4, "", 151, 2561); }, 0, 0, {}, {}, "",
         "La frase sembra incompleta: manca un verbo principale."},
        {"code 152", [] { GsReport0(57, 0, 4, "[]", 152, 2562); }, 0, 0, {}, {}, "", "Violata regola 2562"},
        {"code 172", [] { GsReport0(57, 0, 4, "[]", 172, 2563); }, 0, 0, {}, {}, "",
         "Frase lunga con poche pause: aggiungere punteggiatura o dividerla."},
        {"two alternatives and a trailing bar", [] { GsReport0(52, 5, 10, "[monti|mondi|]"); }, 2, 2, {5, 5}, {5, 5},
         "monti|mondi", "Parola sconosciuta.  Sostituire {mondo} con \x02[monti], \x02[mondi]."},
        {"a bar alone proposes nothing", [] { GsReport0(52, 5, 10, "[|]"); }, 0, 1, {5}, {5}, "",
         "Parola sconosciuta.  Controllare {mondo}."},
        {"the message cut before (...[?", [] { GsReport0(1, 0, 4, "[]", 903, 2600); }, 0, 1, {0}, {4}, "",
         "Forma da evitare.  Controllare {Ciao}."},
        {"a full stop before [? keeps it whole", [] { GsReport0(1, 0, 4, "[]", 904, 2600); }, 0, 1, {0}, {4}, "",
         "Forma (vedi sopra. [?])  Controllare {Ciao}."},
    };
    for (const Case& c : cases) {
        GsScript script;
        script.report = c.report;
        // An ASSERT inside the loop stops the whole test at the first failing case, and the case
        // name is streamed so that it shows which case failed.
        ASSERT_EQ(Analyse(text, script), 1) << c.name;
        const GsBlock block(m_sentence);
        EXPECT_EQ(block.Kind(0), c.kind) << c.name;
        // Asserting the count first keeps the loop below from reading spans the block does not
        // hold.
        ASSERT_EQ(block.SpanCount(0), c.spanCount) << c.name;
        for (int s = 0; s < c.spanCount; ++s) {
            EXPECT_EQ(block.SpanStart(0, s), c.spanStarts[s]) << c.name;
            EXPECT_EQ(block.SpanLength(0, s), c.spanLengths[s]) << c.name;
        }
        EXPECT_EQ(block.Alternatives(0), c.alternatives) << c.name;
        EXPECT_EQ(block.Message(0), c.message) << c.name;
    }

    // The bytes of an insert: the alternative, then message and correction.
    GsScript script;
    // Repeats the first case so that the raw bytes of that single insert can be inspected.
    script.report = [] { GsReport0(57, 4, 4, "[,]"); };
    ASSERT_EQ(Analyse(text, script), 1);
    const GsBlock block(m_sentence);
    // The two-byte std::string constructors are needed because a plain literal would stop at its
    // NUL. The expected bytes are the alternative "," with its terminator, then the message, then
    // two NULs.
    const std::string expected =
        std::string(",\0", 2) + "Parola sconosciuta. {} Inserire \x02[,]." + std::string("\0\0", 2);
    // The test places the alternative's text at byte 700 of the block, and SpanTextOffset(0, 0)
    // must report that same offset.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Bytes().data()) + 700, expected.size()), expected);
    EXPECT_EQ(block.SpanTextOffset(0, 0), 700u);
    EXPECT_EQ(block.U16(kGramitErrorMessages), 2);
}

// A phase-5 report over items 0 to 48 keeps a span from the first item to the end of the last one.
// The text in error quoted inside the message's braces is cut shorter.
TEST_F(GramitReporter, PhaseFiveKeepsTheSpanOfALongMatch)
{
    // 25 words of five letters with blanks of two: 25 * 5 + 24 * 2 = 173.
    GsScript script;
    std::string text;
    // Blanks go before every word but the first. This makes 49 items, with the words at even
    // indexes and the 25th word at item 48, starting at 24 * 7 = 168.
    for (int w = 0; w < 25; ++w) {
        if (w) {
            script.items.push_back({"  ", static_cast<WORD>(text.size()), GsSign(), false});
            text += "  ";
        }
        script.items.push_back({"abcde", static_cast<WORD>(text.size()), GsNoun(0x88)});
        text += "abcde";
    }
    text += ".";
    script.report = [] { GsReportItems(5, 57, 0, 48, "[]", 130, 2900); };
    ASSERT_EQ(Analyse(text, script), 1);
    const GsBlock block(m_sentence);
    EXPECT_EQ(block.SpanStart(0, 0), 0);
    // Item 48 ends at 168 + 5 = 173, and the span starts at 0, so its length is 173.
    EXPECT_EQ(block.SpanLength(0, 0), 173);
    // The text in error takes item texts while the running length stays
    // below 100: 14 words and 13 blanks of two make 96; the blanks' further
    // blanks always go in.
    const std::string message = block.Message(0);
    const size_t open = message.find('{'), close = message.find('}');
    ASSERT_NE(close, std::string::npos);
    // The text between the first '{' and the first '}' is the text in error.
    const std::string flagged = message.substr(open + 1, close - open - 1);
    std::string expected;
    for (int w = 0; w < 14; ++w) expected += w ? std::string("  abcde") : std::string("abcde");
    expected += std::string(12, ' ');
    EXPECT_EQ(flagged, expected);

    // Phase 1 takes every text.
    script.report = [] { GsReportItems(1, 57, 0, 4, "[]", 130, 1001); };
    // A phase-1 report reads a rule reference through g_pRuleCode (see
    // RuleReferenceOfAPhaseOneMatch), so the pointer is cleared before this run.
    g_pRuleCode = nullptr;
    ASSERT_EQ(Analyse(text, script), 1);
    // Items 0 to 4 are "abcde", a blank of two, "abcde", a blank of two and "abcde". They end at 5
    // + 2 + 5 + 2 + 5 = 19.
    EXPECT_EQ(GsBlock(m_sentence).SpanLength(0, 0), 19);
}

// Each report spans "Ciao", from 0 to 4, and only its group changes. Group 52 counts as spelling,
// 53 as typography and 26 as other.
TEST_F(GramitReporter, CountersByGroup)
{
    const struct {
        std::vector<BYTE> groups;
        int spelling, typography, other;
    } cases[] = {
        {{52}, 1, 0, 0},
        {{53}, 0, 1, 0},
        {{26}, 0, 0, 1},
        {{52, 53, 26, 77, 0, 51, 52}, 2, 2, 3},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.report = [&c] {
            for (BYTE g : c.groups) GsReport0(g, 0, 4, "[]");
        };
        ASSERT_EQ(Analyse("Ciao mondo.", script), 1);
        EXPECT_EQ(m_sentence.spellingCount, c.spelling) << c.groups.size();
        EXPECT_EQ(m_sentence.typographyCount, c.typography) << c.groups.size();
        EXPECT_EQ(m_sentence.otherCount, c.other) << c.groups.size();
        // Status 2 is expected whether there is one report or seven.
        EXPECT_EQ(m_sentence.status, 2);
    }
}

// The globals are set inside the report callback, during the analysis, just before GsReportItems
// reads them. The message's placeholders then take the texts of the entries they point at.
TEST_F(GramitReporter, MessagePlaceholders)
{
    const struct {
        const char* name;
        WORD message, number;
        short first, last, firstMatch, focus, refC, cursor;
        const char* expected;
    } cases[] = {
        {"& ^ | and the pound sign", 901, 1012, 2, 2, 0, 2, 4, 5, "Tra Il e gatto, poi mangia e .."},
        {"~2, 0xC6 1 and the lemma 0xBB 1", 902, 1012, 1, 4, 0, 0, 0, 0, "Da gatto a Il su mangiare."},
        {"entries that do not exist give nothing", 901, 1012, 2, 2, -1, 300, 2000, 6, "Tra  e , poi  e ."},
        {"an empty message", 999, 1012, 2, 2, 0, 0, 0, 0, "Violata regola 1012"},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.items = GrpCatSentence();
        script.report = [&c] {
            g_nFirstMatch = c.firstMatch;
            g_nFocusWord = c.focus;
            g_nItemRefC = c.refC;
            g_nReportCursor = c.cursor;
            GsReportItems(5, 26, c.first, c.last, "[]", c.message, c.number);
        };
        ASSERT_EQ(Analyse("Il gatto mangia.", script), 1) << c.name;
        const std::string message = GsBlock(m_sentence).Message(0);
        // Only the part before "  Controllare" is compared, because the "[]" report appends a
        // check of the flagged text after the message.
        EXPECT_EQ(message.substr(0, message.find("  Controllare")), c.expected) << c.name;
    }
}

// A phase-1 report and then a phase-5 report run in the same callback. The text of error 0, the
// phase-1 report, comes from the rule reference when one is found; otherwise it falls back to
// "Violata regola" and the number.
TEST_F(GramitReporter, RuleReferenceOfAPhaseOneMatch)
{
    // A rule: length, group, body; the reference after its last report.
    const struct {
        const char* name;
        std::string rule;
        WORD offset;
        const char* message;
    } cases[] = {
        {"message 1, templates 2", std::string("\x07\x1B*x\\\x01\x00[\x02\x00\xFF", 11), 0,
         "Articolo errato.  Sostituire {Il} con \x02[Lo]."},
        {"a code whose low byte is '['", std::string("\x07\x1B*x\\[\x00[\x04\x00\xFF", 11), 0,
         "Violata regola 1001  Sostituire {Il} con \x02[Dal], \x02[Del], \x02[Nel]."},
        {"no reference", std::string("\x03\x1B*x\\\xFF", 6), 0, "Violata regola 1001  Controllare {Il}."},
        {"the offset past the rule's start", std::string("\x07\x1B*x\\\x01\x00[\x02\x00\xFF", 11), 9,
         "Violata regola 1001  Controllare {Il}."},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.items = GrpCatSentence();
        int listed = -1;
        script.report = [&] {
            g_pRuleCode = reinterpret_cast<const BYTE*>(c.rule.data());
            g_nRuleCodeLength = static_cast<DWORD>(c.rule.size());
            g_nRuleOffset = c.offset;
            // With message 999 and no reference, the result is "Violata regola 1001", as the "an
            // empty message" placeholder case also shows for 999.
            g_nMessageIndex = 999;
            GsReportItems(1, 7, 0, 0, "[x]", 999, 1001);
            listed = g_nRule7Count;
            GsReportItems(5, 7, 0, 0, "[]", 999, 2900);
            // The value -2 records that the phase-5 report changed g_nRule7Count; the expectation
            // below wants exactly 1 after phase 1.
            if (g_nRule7Count != listed) listed = -2;
        };
        ASSERT_EQ(Analyse("Il gatto mangia.", script), 1) << c.name;
        EXPECT_EQ(GsBlock(m_sentence).Message(0), c.message) << c.name;
        EXPECT_EQ(listed, 1) << c.name << ": the group-7 list grows in phase 1 only";
    }
    // The rule strings belong to this test's cases, so the global pointer and length are cleared
    // before the test ends.
    g_pRuleCode = nullptr;
    g_nRuleCodeLength = 0;
}

// The snapshot is taken just before the 101st report, at r == 100, so it can be compared with the
// block after that report.
TEST_F(GramitReporter, OneHundredErrorsAndTheHundredAndFirst)
{
    for (const int reports : {100, 101}) {
        GsScript script;
        std::vector<BYTE> before, after;
        script.report = [&] {
            for (int r = 0; r < reports; ++r) {
                if (r == 100) before.assign(g_pErrorBlock, g_pErrorBlock + kGramitErrorBlockSize);
                GsReport0(52, 0, 4, "[Cia]");
            }
            after.assign(g_pErrorBlock, g_pErrorBlock + kGramitErrorBlockSize);
        };
        // One hundred reports return 1, and the 101st turns the result into 2. g_nErrorCount still
        // counts all 101.
        ASSERT_EQ(Analyse("Ciao mondo.", script), reports == 100 ? 1 : 2) << reports;
        EXPECT_EQ(g_nErrorCount, reports);
        if (reports == 101) {
            EXPECT_EQ(before, after) << "the 101st report writes nothing";
        }
        // The alignment lets the byte buffer be read as a GramitErrorInfo.
        alignas(GramitErrorInfo) BYTE info[8192];
        for (WORD n = 0; n < 100; ++n) ASSERT_EQ(GramitGetError(m_session, &m_request, &m_sentence, n, info, sizeof info), 0) << n;
        // Index 100 has no entry and returns 13, the same code a sentence without errors gives.
        EXPECT_EQ(GramitGetError(m_session, &m_request, &m_sentence, 100, info, sizeof info), 13);
    }
}

TEST_F(GramitReporter, ReportsThatDoNotFitAreRefusedWhole)
{
    // Builds "[aa|ab|...]" with 120 two-letter alternatives. For i = 119 the letters are 'a' + 4
    // and 'a' + 15, which gives "ep". The final '|' then becomes ']'.
    std::string twoLetters = "[";
    for (int i = 0; i < 120; ++i)
        twoLetters += std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), '|'};
    twoLetters.back() = ']';
    std::vector<GsItem> longItems;
    // Thirty items of 40 characters placed at 40 * i, with no blanks between them, cover the whole
    // 1200-character text.
    for (int i = 0; i < 30; ++i) longItems.push_back({std::string(40, 'x'), static_cast<WORD>(40 * i), GsNoun(0x88)});
    struct Case {
        const char* name;
        std::string text;
        std::vector<GsItem> items;
        int fills;
        std::function<void()> report;
    };
    const Case cases[] = {
        // Checks of 900 characters take 937 bytes: 20 fit in the message area.
        {"message area", std::string(900, 'a') + ".", {}, 20, [] { GsReport0(52, 0, 900, "[]", 130); }},
        // 120 alternatives each: 10 reports take 1200 of the 1250 spans.
        {"span area", "Ciao mondo.", {}, 10, [&twoLetters] { GsReport0(52, 0, 4, twoLetters.c_str()); }},
        // A phase-1 text of 1200 characters passes the 1000-byte work text.
        {"work text", std::string(1200, 'x'), longItems, 0, [] { GsReportItems(1, 52, 0, 29, "[]", 130); }},
    };
    for (const Case& c : cases) {
        GsScript script;
        script.items = c.items;
        std::vector<BYTE> before, after;
        int countBefore = -1, countAfter = -1;
        script.report = [&] {
            // Fills the chosen area, snapshots the block and the count, then makes one more
            // report. The block and the count must both stay unchanged. With fills at 0, the very
            // first report is the one refused.
            for (int r = 0; r < c.fills; ++r) c.report();
            before.assign(g_pErrorBlock, g_pErrorBlock + kGramitErrorBlockSize);
            countBefore = g_nErrorCount;
            c.report();
            after.assign(g_pErrorBlock, g_pErrorBlock + kGramitErrorBlockSize);
            countAfter = g_nErrorCount;
        };
        // No rule reference is read in the phase-1 "work text" case. The result of Analyse is
        // ignored because the refusal is judged from the block and the count.
        g_pRuleCode = nullptr;
        (void)Analyse(c.text, script);
        EXPECT_EQ(countBefore, c.fills) << c.name;
        EXPECT_EQ(countAfter, c.fills) << c.name << ": a refused report is not counted";
        EXPECT_EQ(before, after) << c.name << ": a refused report writes nothing";
    }
}

TEST_F(GramitReporter, GetErrorBoundsTheCallersBuffer)
{
    GsScript script;
    script.report = [] { GsReport0(52, 5, 10, "[monti|mondi]"); };
    ASSERT_EQ(Analyse("Ciao mondo bello.", script), 1);
    alignas(GramitErrorInfo) BYTE info[512];
    const std::string message = "Parola sconosciuta.  Sostituire {mondo} con \x02[monti], \x02[mondi].";
    // The space needed is the header, two spans, "monti" and "mondi" with their NULs (6 + 6), and
    // the message with its NUL.
    const size_t need = sizeof(GramitErrorInfo) + 2 * sizeof(GramitErrorSpan) + 6 + 6 + message.size() + 1;
    for (const size_t size : {size_t{0}, size_t{16}, need - 1}) {
        // The 0xCC fill shows that a refused call with size 0, 16 or need - 1 returns 1 and writes
        // no byte at all.
        std::memset(info, 0xCC, sizeof info);
        EXPECT_EQ(GramitGetError(m_session, &m_request, &m_sentence, 0, info, size), 1) << size;
        for (size_t b = 0; b < sizeof info; ++b) ASSERT_EQ(info[b], 0xCC) << size << " byte " << b;
    }
    std::memset(info, 0xCC, sizeof info);
    ASSERT_EQ(GramitGetError(m_session, &m_request, &m_sentence, 0, info, need), 0);
    // At exactly need, the call succeeds and leaves every byte past need untouched.
    for (size_t b = need; b < sizeof info; ++b) ASSERT_EQ(info[b], 0xCC) << "byte " << b;
    const auto* e = reinterpret_cast<const GramitErrorInfo*>(info);
    EXPECT_EQ(e->one, 1);
    EXPECT_EQ(e->one2, 1);
    EXPECT_EQ(e->kind, 2);
    // g_nLastErrorRule reads 52, the group that was passed to the report.
    EXPECT_EQ(g_nLastErrorRule, 52);
    ASSERT_EQ(e->spanCount, 2);
    EXPECT_EQ(e->spans[0].start, 5);
    EXPECT_EQ(e->spans[0].length, 5);
    EXPECT_STREQ(e->spans[0].text, "monti");
    EXPECT_STREQ(e->spans[1].text, "mondi");
    EXPECT_EQ(e->message, message);
    // The sentence holds one error, so index 1 returns 13. A session that was never opened returns
    // 1.
    EXPECT_EQ(GramitGetError(m_session, &m_request, &m_sentence, 1, info, sizeof info), 13);
    EXPECT_EQ(GramitGetError(7, &m_request, &m_sentence, 0, info, sizeof info), 1) << "no session 7";

    // An analysis without errors.
    GsScript none;
    ASSERT_EQ(Analyse("Ciao.", none), 0);
    // After an analysis that finds nothing, even index 0 returns 13.
    EXPECT_EQ(GramitGetError(m_session, &m_request, &m_sentence, 0, info, sizeof info), 13);
}

// A kept report leaves an error, so Analyse returns 1; a filtered one leaves none, so it returns
// 0. first and last are item indexes, where 0 is the first word and 2 the word after the blank.
TEST_F(GramitReporter, ExceptionFilter)
{
    const auto word = [](const char* text, WORD position, const std::string& attr = GsNoun(0x88)) {
        return GsItem{text, position, attr};
    };
    const auto blank = [](WORD position) { return GsItem{" ", position, GsSign(), false}; };
    // A noun whose byte 1 has 0x04; byte 3 with or without 0x40.
    const std::string marked{3, 0x04, static_cast<char>(0x88), 0};
    // marked and marked40 differ only in their last byte, 0 or 0x40. The "-a" and "-lo" cases show
    // that this byte reverses which article is filtered.
    const std::string marked40{3, 0x04, static_cast<char>(0x88), 0x40};
    const struct {
        const char* name;
        std::vector<GsItem> items;
        BYTE group;
        WORD number;
        short first, last;
        int kept;
    } cases[] = {
        {"group 4 before hoc", {word("ad", 0), blank(2), word("hoc", 3)}, 4, 2900, 0, 0, 0},
        {"group 5 before hoc", {word("ad", 0), blank(2), word("hoc", 3)}, 5, 2900, 0, 0, 1},
        {"rule 98: per ... meno", {word("per", 0), blank(3), word("lo", 4), blank(6), word("meno", 7)}, 30, 98, 2, 2, 0},
        {"rule 98: per ... pi\xF9", {word("per", 0), blank(3), word("lo", 4), blank(6), word("pi\xF9", 7)}, 30, 98, 2, 2, 0},
        {"rule 98 without per", {word("con", 0), blank(3), word("lo", 4), blank(6), word("meno", 7)}, 30, 98, 2, 2, 1},
        {"rule 99: per ... meno", {word("per", 0), blank(3), word("lo", 4), blank(6), word("meno", 7)}, 30, 99, 2, 2, 1},
        {"group 27 before a roman numeral", {word("il", 0), blank(2), word("XIV", 3)}, 27, 1001, 0, 0, 0},
        {"group 33 before a roman numeral", {word("il", 0), blank(2), word("XIV", 3)}, 33, 1001, 0, 0, 0},
        {"group 27 before a word", {word("il", 0), blank(2), word("Xiv", 3)}, 27, 1001, 0, 0, 1},
        {"group 27: lo before pn", {word("lo", 0), blank(2), word("pneumatico", 3)}, 27, 1001, 0, 0, 0},
        {"group 27: il before pn", {word("il", 0), blank(2), word("pneumatico", 3)}, 27, 1001, 0, 0, 1},
        {"group 27: -o before a marked noun", {word("lo", 0), blank(2), word("zio", 3, marked)}, 27, 1001, 0, 0, 0},
        {"group 27: -a before a marked noun", {word("la", 0), blank(2), word("zio", 3, marked)}, 27, 1001, 0, 0, 1},
        {"group 27: -a before a noun with 0x40", {word("la", 0), blank(2), word("zio", 3, marked40)}, 27, 1001, 0, 0, 0},
        {"group 27: -lo before a noun with 0x40", {word("lo", 0), blank(2), word("zio", 3, marked40)}, 27, 1001, 0, 0, 1},
        {"group 27: a single l", {word("l", 0), blank(1), word("zio", 2, marked)}, 27, 1001, 0, 0, 1},
    };
    for (const auto& c : cases) {
        GsScript script;
        script.items = c.items;
        script.report = [&c] { GsReportItems(5, c.group, c.first, c.last, "[]", 130, c.number); };
        // Every case passes the same text. The filter's decisions rest on the scripted items and
        // on the group and number given to the report.
        EXPECT_EQ(Analyse("Testo.", script), c.kept ? 1 : 0) << c.name;
    }
}
