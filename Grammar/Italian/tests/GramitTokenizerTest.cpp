// The tokenizer's first three steps on the test lexicon: where sentences
// end, the word, sign and blank records with the typographic findings, the
// analysis entries of the words; the learner-sentence table through the
// engine's surface; hostile texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GramitInterface.h"
#include "GramitSentenceSupport.h"
#include "GramitState.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"
#include "TestFolder.h"

namespace {

// A finding as the error block keeps it: rule, span and the message with
// its proposals ("msg  Sostituire {x} con \x02[y]." read as "msg -> y").
struct GtFinding {
    int rule;
    // Both start and length are -1 when the finding has no span, as Findings fills them, so
    // GtDescribe prints "@-1+-1" for a finding that covers the whole sentence.
    int start;
    int length;
    std::string message;
};

// The proposals of a stored message joined by '|', "none" for a check.
std::string GtProposals(const std::string& message)
{
    // Each proposal is the text between a "\x02[" marker and the next ']'. For example, "x \x02[a]
    // y \x02[b]" gives "a|b", and a message with no marker gives "none".
    std::string all;
    bool any = false;
    // The next search starts two bytes past the marker just found, so the same marker is never
    // read twice. If a marker has no ']' after it, close is npos and substr takes the rest of the
    // message.
    for (size_t at = message.find("\x02["); at != std::string::npos; at = message.find("\x02[", at + 2)) {
        const size_t close = message.find(']', at + 2);
        all += (any ? "|" : "") + message.substr(at + 2, close - at - 2);
        any = true;
    }
    return any ? all : "none";
}

// The message before its correction part.
std::string GtMessageHead(const std::string& message)
{
    // The marks are tried in list order and the first one present wins, even when a later mark
    // sits earlier in the text. "Testo.  Sostituire {x} con ..." is cut at "  Sostituire", which
    // leaves "Testo.".
    for (const char* mark : {"  Controllare", "  Sostituire", " {"})
        if (const size_t at = message.find(mark); at != std::string::npos) return message.substr(0, at);
    return message;
}

// A tokenizer whose sentence is the whole text: steps 2 and 3 only.
void GtWindowTokenize()
{
    // The end comes from the first NUL in the work buffer, two bytes back. A NUL inside the text
    // would therefore shorten the window.
    g_nSentenceEnd = static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(g_pWorkBuffer))) - 2;
    g_bTextStarted = 1;
    g_bExactMatchOnly = 1;
    g_bSpellingFinding = 0;
    g_bEndedAtLineEnd = 0;
    // Short-circuit evaluation means GramitLookUpWords does not run when splitting fails. Either
    // failure sets the outcome to 1.
    if (!GramitSplitWords(0) || !GramitLookUpWords()) g_nTokenizerOutcome = 1;
}

// Builds "rule @start+length head -> proposals", for example "58 @5+2 Punti esclamativi ripetuti.
// -> !". The test tables compare against this exact form.
std::string GtDescribe(const GtFinding& f)
{
    return std::to_string(f.rule) + " @" + std::to_string(f.start) + "+" + std::to_string(f.length) + " " +
           GtMessageHead(f.message) + " -> " + GtProposals(f.message);
}

}  // namespace

// The engine's own steps on a session over the test lexicon; every rule on.
class GramitTokenizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        // Installs the engine's own steps and keeps the ones in force, so TearDown can restore
        // them. A test that swaps a single step, as LookUp does, therefore starts from the
        // engine's set.
        m_steps = GramitSetSentenceSteps(GramitEngineSentenceSteps());
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(UnmapPath(GsTestLexicon())), 0)
            << GsTestLexicon() << " (the fixture gramit_test_lexicon makes it)";
        // Sets every byte of the switch table to 1, so every rule is on in each test of this
        // fixture.
        std::memset(g_aRuleSwitches, 1, sizeof g_aRuleSwitches);
        // The limits of the default profile, as a selected profile leaves them.
        const BYTE limits[4] = {18, 99, 40, 22};
        std::memcpy(g_aProfileLimits, limits, sizeof limits);
    }
    void TearDown() override
    {
        (void)GramitFreeErrors(m_session, &m_sentence);
        GramitSetSentenceSteps(m_steps);
        // The lexicon is closed only when a container handle exists, so a SetUp whose open failed
        // does not close anything. The release check afterwards catches any block or file the test
        // left behind.
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }
    // Analyses the sentence at start (switches unchanged: mode 0).
    WORD Analyse(const std::string& text, WORD start = 0)
    {
        // The request points into m_text, so the copy must outlive the analysis and the later
        // Findings calls. Calls of the form Analyse(m_text, n) re-read the last text from a later
        // position, and assigning a string to itself leaves it unchanged.
        m_text = text;
        m_request.text = m_text.data();
        // The length is stored as a WORD, so only texts of up to 65535 bytes are represented.
        // Every text in these tests is under 10000 bytes.
        m_request.textLength = static_cast<WORD>(text.size());
        m_request.startPosition = start;
        m_request.moreText = 1;
        static const BYTE kCheck[3] = {0, 0, 1};
        return GramitAnalyseSentence(m_session, 0, kCheck, &m_request, &m_sentence);
    }
    std::vector<std::string> Findings() const
    {
        std::vector<std::string> out;
        const GsBlock block(m_sentence);
        // Reads the findings the last analysis counted, capped at GRAMIT_MAX_ERRORS. A finding
        // without spans gets -1 for both start and length.
        for (int i = 0; i < g_nErrorCount && i < GRAMIT_MAX_ERRORS; ++i) {
            const GtFinding f{block.Rule(i), block.SpanCount(i) ? block.SpanStart(i, 0) : -1,
                              block.SpanCount(i) ? block.SpanLength(i, 0) : -1, block.Message(i)};
            out.push_back(GtDescribe(f));
        }
        return out;
    }
    // The word buffer: records as "text" (blanks as '_', line ends as '^'),
    // '|' between.
    static std::string Records()
    {
        std::string out;
        // Each next record is found by turning Next() into an offset from g_pWords. The walk ends
        // when the record tests false.
        for (GramitWordRecord r = GramitFirstWordRecord(); r; r = GramitWordRecordAt(static_cast<DWORD>(r.Next().p - g_pWords))) {
            std::string t(r.Text(), r.Length());
            for (char& c : t)
                if (c == ' ') c = '_';
                else if (static_cast<unsigned char>(c) < 32) c = '^';
            out += (out.empty() ? "" : "|") + t;
        }
        return out;
    }
    // The entry of the word record whose text is word.
    static GramitAnalysisEntry EntryOf(const std::string& word, GramitWordRecord* record = nullptr)
    {
        // Only the first record with matching text is used, so a word that appears twice resolves
        // to its first occurrence. When no record matches, a default entry is returned.
        for (GramitWordRecord r = GramitFirstWordRecord(); r; r = GramitWordRecordAt(static_cast<DWORD>(r.Next().p - g_pWords)))
            if (std::string(r.Text(), r.Length()) == word) {
                if (record) *record = r;
                return GramitAnalysisAt(r.Analysis());
            }
        return {};
    }
    static std::string Hex(const BYTE* p, size_t n)
    {
        std::string out;
        char b[4];
        for (size_t i = 0; i < n; ++i) {
            // Writes two upper-case hex digits per byte, blank-separated, so {0x9C, 0x08} gives
            // "9C 08". The four-byte buffer holds a blank, two digits and the NUL.
            std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", p[i]);
            out += b;
        }
        return out;
    }

    WORD m_session = 0;
    // Holds the steps SetUp replaced; TearDown puts them back.
    GramitSentenceSteps m_steps{};
    std::string m_text;
    GramitRequest m_request{};
    // Filled by GramitAnalyseSentence on each Analyse and freed once, in TearDown.
    GramitSentence m_sentence{};
};

TEST_F(GramitTokenizer, SentenceEnds)
{
    // With its stop this run is 62 characters and is refused with 4. The 60-character run plus its
    // stop passes with 1.
    const std::string longRun(61, 'x');
    // 2301 characters up to their stop (a blank and a capital after it).
    std::string words2301;
    // Alternates "bella " and "abbastanza " until at least 2300 bytes exist, then cuts to 2300.
    // The last byte is forced to a letter, so ". Poi." puts the stop at character 2301. words2302
    // adds one byte in front and is refused.
    for (int i = 0; words2301.size() < 2300; ++i) words2301 += i % 2 ? "abbastanza " : "bella ";
    words2301.resize(2300);
    words2301.back() = 'a';
    words2301 += ". Poi.";
    const std::string words2302 = "a" + words2301;
    const struct Case {
        const char* name;
        std::string text;
        WORD start;
        WORD result;
        int sentenceStart;
        int sentenceLength;
        std::vector<std::string> findings;
    } cases[] = {
        {"leading stops skipped", "...Ciao.", 0, 0, 3, 5, {}},
        {"two '!' then a capital", "Vieni!! Subito.", 0, 1, 0, 7, {"58 @5+2 Punti esclamativi ripetuti. -> !"}},
        {"two '?'", "Vieni?? Subito.", 0, 1, 0, 7, {"59 @5+2 Punti interrogativi ripetuti. -> ?"}},
        {"detached '?' before lower case goes on", "Che cosa ? no", 0, 0, 0, 13, {}},
        {"detached '?' before a capital ends", "Che cosa ? No", 0, 1, 0, 10, {"57 @8+2 Spazio prima del segno finale. -> ?"}},
        {"two stops", "Dunque.. basta", 0, 1, 0, 14, {"53 @6+2 Due punti di fila. -> .|..."}},
        {"an ellipsis", "Dunque... basta", 0, 0, 0, 15, {}},
        {"five stops", "Dunque..... basta", 0, 1, 0, 17, {"53 @6+5 Troppi punti. -> ..."}},
        {"an empty line", "\n", 0, 0, 0, 1, {}},
        {"a line of blanks and signs", "  --\nCiao.", 0, 0, 0, 5, {}},
        {"a run of 61 characters", longRun + ".", 0, 4, 0, 1, {}},
        {"a run of 60 characters", std::string(60, 'x') + ".", 0, 1, 0, 61, {"54 @0+1 Maiuscola a inizio frase. -> X"}},
        {"2302 characters", words2302, 0, 4, 0, 1, {}},
        {"2301 characters", words2301, 0, 1, 0, 2301,
         {"54 @0+1 Maiuscola a inizio frase. -> B", "1 @-1+-1 Frase lunga con poche pause: aggiungere punteggiatura o dividerla. -> none",
          "3 @-1+-1 Frase troppo lunga: dividerla in frasi pi\xF9 brevi. -> none"}},
        {"'!' inside brackets", "(che bello! davvero)\nPoi.", 0, 0, 0, 21, {}},
        {"a quote opening a sentence", "Poi disse \xABVieni\xBB e parti.", 0, 0, 0, 10, {}},
        {"the second sentence", "Vado. Torno.", 5, 0, 5, 7, {}},
        {"the text's end without a stop", "Vado a casa", 0, 0, 0, 11, {}},
    };
    for (const Case& c : cases) {
        const WORD result = Analyse(c.text, c.start);
        EXPECT_EQ(result, c.result) << c.name;
        // Start and length are compared only when the sentence was not refused with 4.
        if (result != 4) {
            EXPECT_EQ(m_sentence.start, c.sentenceStart) << c.name;
            EXPECT_EQ(m_sentence.length, c.sentenceLength) << c.name;
        }
        EXPECT_EQ(Findings(), c.findings) << c.name;
    }
    // An empty line ends a paragraph and leaves an empty sentence: nothing
    // of the sentence before it reaches the rule passes.
    ASSERT_EQ(Analyse("Vado a casa.\n\nTorno.", 0), 0);
    ASSERT_NE(g_pWords[0], 0);
    // Position 12 is the first of the two line feeds that follow "Vado a casa.".
    ASSERT_EQ(Analyse(m_text, 12), 0);
    EXPECT_EQ(g_bParagraphEnd, 1);
    EXPECT_EQ(g_pWords[0], 0);
    EXPECT_EQ(g_nWordIndex, -1);
    EXPECT_EQ(g_nWordTableCount, 0);
    EXPECT_EQ(g_nLastToken, -1);
    EXPECT_TRUE(Findings().empty());
}

// GramitIsSentenceEnd on texts put in the work buffer: the stop at stop,
// the run before it as the scan collects it.
TEST_F(GramitTokenizer, FullStops)
{
    const struct Case {
        const char* name;
        std::string text;
        long stop;
        int run;       // stops in the run (1 or 2-6)
        const char* word;
        WORD result;
        long end;      // g_nSentenceEnd when the result is 1
        int textEnded;
        long scanAfter;  // *scanPos after a 0; -1 unchanged
    } cases[] = {
        {"a stop before a line feed", "Vado a casa.\n", 11, 1, "casa.", 1, 12, 1, -1},
        {"a stop, a closing quote, a blank", "Disse \xABvado.\xBB Poi", 11, 1, "vado.", 1, 12, 0, -1},
        {"a numbered item at the text's head", "1. Introduzione", 1, 1, "1.", 0, 0, 0, -1},
        {"sig. listed", "Vedo il sig. Rossi oggi", 11, 1, "sig.", 0, 0, 0, -1},
        {"an unlisted abbreviation", "Vedo il sog. Rossi oggi", 11, 1, "sog.", 1, 11, 0, -1},
        {"an initial and an unknown name", "Lo scrisse A. Manzoni ieri", 12, 1, "A.", 0, 0, 0, -1},
        {"an initial, a known word, lower case", "Lo scrisse A. Non vado", 12, 1, "A.", 1, 12, 0, -1},
        {"an initial and a 40-letter word", "Lo scrisse A. " + std::string(40, 'B') + " vado", 12, 1, "A.", 0, 0, 0, -1},
        {"a decimal number", "Sono 3.5 metri", 6, 1, "3.", 0, 0, 0, 8},
        {"no blank after the stop", "Vado a casa.Poi esco", 11, 1, "casa.", 1, 11, 0, -1},
        {"two stops, a blank, a capital", "Dunque.. Basta", 7, 2, "Dunque.", 0, 0, 0, -1},
        {"four stops, a blank", "Dunque.... Basta", 9, 4, "Dunque.", 0, 0, 0, -1},
        {"six stops, a blank", "Dunque...... Basta", 11, 6, "Dunque.", 0, 0, 0, -1},
        {"a known word before a capital", "Vado a casa. Poi", 11, 1, "casa.", 1, 11, 0, -1},
        {"a dotted name", "Vedo S.Pietro", 6, 1, "S.", 0, 0, 0, -1},
        {"pounds", "Costa \xA3" "3. Poi", 8, 1, "\xA3" "3.", 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // Clears the buffer up to the words area, so no byte of an earlier case remains after this
        // text.
        std::memset(g_pWorkBuffer, 0, kGramitWordsOffset);
        std::memcpy(g_pWorkBuffer, c.text.data(), c.text.size());
        // The text is followed by byte 26, then by the zeros the memset left.
        g_pWorkBuffer[c.text.size()] = 26;
        g_nSentenceStart = 0;
        g_nSentenceEnd = 0;
        // The run before the stop, as the scan would have gathered it. strcpy relies on every
        // case's word fitting in kGramitRunSize.
        char word[kGramitRunSize] = {};
        std::strcpy(word, c.word);
        WORD scan = static_cast<WORD>(c.stop);
        BYTE ended = 0;
        // The position after the stop is passed in, together with 1 for a run of two or more
        // stops. scan starts at the stop. For "Sono 3.5 metri" the stop is at 6, and scan is
        // expected to end at 8, the blank after "3.5".
        const WORD r = GramitIsSentenceEnd(static_cast<short>(c.stop + 1), c.run >= 2 ? 1 : 0, &scan, &ended, word);
        EXPECT_EQ(r, c.result) << c.name;
        // The sentence end is compared only for a 1. For example, "Vado a casa.\n" ends at 12 with
        // the text-ended flag set, while "Vado a casa. Poi" ends at 11.
        if (r == 1) { EXPECT_EQ(static_cast<long>(g_nSentenceEnd), c.end) << c.name; }
        EXPECT_EQ(ended, c.textEnded) << c.name;
        if (r == 0 && c.scanAfter >= 0) { EXPECT_EQ(scan, c.scanAfter) << c.name; }
        // No case may leave the spelling lookup flag set.
        EXPECT_EQ(g_bSpellLookup, 0) << c.name;
    }
}

TEST_F(GramitTokenizer, CapitalsAndHeadings)
{
    const struct {
        BYTE notFirst;
        const char* word;
        short result;
    } capitals[] = {{1, "G.", 0}, {1, "Roma", 1}, {0, "Roma", 0}, {0, "G.", 0}, {1, "roma", 1},
                    {1, "GB.", 1}, {1, "Gb.", 0}, {1, "Gs", 1}, {1, "G.B.", 1}, {1, "Gs.s", 1}};
    // The same word is checked with both flag values. For instance, "Roma" gives 1 with flag 1 and
    // 0 with flag 0.
    for (const auto& c : capitals) EXPECT_EQ(GramitAcceptCapitalised(c.notFirst, c.word), c.result) << c.word << c.notFirst;

    const struct {
        const char* text;
        BYTE previous;
        WORD weight;
    } headings[] = {
        {"- Primo punto del testo", 1, 7}, {"ABCDEF ghi", 1, 6}, {"1) Primo", 1, 5},   {"Vado a casa", 1, 1},
        {"- Primo punto del testo", 0, 0}, {"ABCDEF ghi", 0, 0},
    };
    for (const auto& h : headings) {
        // Each text becomes the whole sentence, from 0 to its length. The previous sentence's flag
        // is set by hand. In the table, every case with the flag at 0 weighs 0.
        std::memset(g_pWorkBuffer, 0, kGramitWordsOffset);
        std::strcpy(reinterpret_cast<char*>(g_pWorkBuffer), h.text);
        g_nSentenceStart = 0;
        g_nSentenceEnd = static_cast<DWORD>(std::strlen(h.text));
        g_bCheckComplete = h.previous;
        EXPECT_EQ(GramitHeadingWeight(6), h.weight) << h.text << int{h.previous};
    }

    // The weight reads the flag the sentence before left.
    ASSERT_EQ(Analyse("ABCDEFGHI la prima riga del testo senza il suo punto\nABCDEFGHI la seconda riga del testo senza punto\n", 0), 1);
    // ABCDEFGHI is no word: the spelling report flags it.
    EXPECT_EQ(Findings(), (std::vector<std::string>{"57 @52+0 Manca il punto finale. -> .", "52 @0+9 Parola sconosciuta. -> none"}));
    // This flag, left by the first line, is what the second line's heading weight reads.
    EXPECT_EQ(g_bCheckComplete, 1);
    // A heading weight of 6 now; eight words without a verb are incomplete.
    ASSERT_EQ(Analyse(m_text, 53), 1);
    EXPECT_EQ(Findings(), (std::vector<std::string>{"52 @53+9 Parola sconosciuta. -> none", "35 @-1+-1 La frase sembra incompleta: manca un verbo principale. -> none"}));
    // The empty string counts as plain lower case, while a text with byte 0xE0 does not.
    EXPECT_EQ(GramitIsPlainLower(""), 1u);
    EXPECT_EQ(GramitIsPlainLower("citt\xE0"), 0u);
}

TEST_F(GramitTokenizer, Splitting)
{
    // The two lines differ only in "ecc." against "sera". Only the line without a stop before its
    // bracket gets the missing-final-stop finding, at 62, its line feed.
    const std::string para = "Ho letto tutto il libro che tu hai dato ieri ecc. (vedi sopra)\n";
    const std::string paraNoStop = "Ho letto tutto il libro che tu hai dato ieri sera (vedi sopra)\n";
    const struct Case {
        const char* name;
        std::string text;
        const char* records;  // empty: not compared
        std::vector<std::string> findings;
    } cases[] = {
        {"a repeated word", "Vedo la la casa.", "Vedo|_|la|_|la|_|casa|.|^", {"56 @4+6 Parola ripetuta. -> la"}},
        {"an allowed repetition", "Vado piano piano a casa.", "", {}},
        // The word table keeps one blank of a run in its record (the rest NUL).
        {"two blanks", "Vado  a casa.", "Vado|_^|a|_|casa|.|^", {"56 @4+2 Doppio spazio. ->  "}},
        {"three blanks", "Vado   a casa.", "Vado|_^_|a|_|casa|.|^", {}},
        {"two commas", "Ciao ,, amico.", "Ciao|_|,|,|_|amico|.|^", {"56 @5+2 Segno ripetuto. -> ,"}},
        {"a list item at the start", "a) prima voce.", "a|)|_|prima|_|voce|.|^", {}},
        {"a blank before an apostrophe", "Vedo l 'uomo.", "Vedo|_|l|_|'|uomo|.|^", {"57 @6+1 Spazio prima dell'apostrofo. -> none"}},
        {"an elision", "Vedo l'uomo.", "Vedo|_|l'|uomo|.|^", {}},
        {"a decimal comma", "Ho 3,5 kg.", "Ho|_|3,5|_|kg|.|^", {}},
        {"an abbreviation inside", "Vedi ecc. e altro.", "Vedi|_|ecc.|_|e|_|altro|.|^", {}},
        {"a bracket after a stop ends a paragraph", para, "", {}},
        {"a bracket ends a paragraph", paraNoStop, "", {"57 @62+0 Manca il punto finale. -> ."}},
        {"\xE8 at the start", "\xE8 bello.", "", {"54 @0+1 Maiuscola a inizio frase. -> E'"}},
        {"a capital at the start", "io vado.", "", {"54 @0+1 Maiuscola a inizio frase. -> I"}},
        {"a leading blank", " Vado a casa.", "", {"57 @0+1 Spazio a inizio testo. -> none"}},
        {"a blank before the final stop", "Vado a casa .", "", {"57 @11+2 Spazio prima del segno finale. -> ."}},
        {"an unclosed bracket", "Vado (a casa.", "", {"55 @13+0 Parentesi tonda non chiusa. -> none"}},
        {"an unmatched bracket", "Vado a casa).", "", {"55 @11+1 Parentesi chiusa senza apertura. -> none"}},
        {"an unclosed square bracket", "Vado [a casa.", "", {"55 @13+0 Parentesi quadra non chiusa. -> none"}},
        {"an unmatched square bracket", "Vado a casa].", "", {"55 @11+1 Parentesi chiusa senza apertura. -> none"}},
        {"an unclosed brace", "Vado {a casa.", "", {"55 @13+0 Parentesi graffa non chiusa. -> none"}},
        {"an unmatched brace", "Vado a casa}.", "", {"55 @11+1 Parentesi chiusa senza apertura. -> none"}},
        {"an odd quote", "Vado \"a casa.", "", {"62 @13+0 Virgolette non bilanciate. -> none"}},
        {"balanced quotes", "Vado \"a\" casa.", "", {}},
        {"a second colon", "Vado: a casa: poi.", "", {"57 @12+1 Due punti di troppo. -> none"}},
    };
    for (const Case& c : cases) {
        // Every case must be analysed with 0 or 1. The records are compared only when the case
        // gives them.
        ASSERT_LE(Analyse(c.text), 1) << c.name;
        if (*c.records) { EXPECT_EQ(Records(), c.records) << c.name; }
        EXPECT_EQ(Findings(), c.findings) << c.name;
    }
}

TEST_F(GramitTokenizer, LookUp)
{
    const struct Case {
        const char* name;
        std::string text;
        const char* word;
        char kind;
        const char* bytes;  // the analysis bytes (F, M, E); empty: not compared
        int formKind;       // -1: not compared
        LONG lexRef;        // 0: not compared
        std::vector<std::string> findings;
    } cases[] = {
        {"wrong capitals mid-sentence", "Vado in ITalia domani.", "ITalia", 'V', "", -1, kGramitNoLexRef,
         {"54 @8+6 Parola scritta o collocata in modo scorretto. -> Italia"}},
        // A roman numeral reads as a singular (an ordinal).
        {"a roman numeral mid-sentence", "Vedo il XIV secolo.", "XIV", 'F', "95 15 00 00", 0, kGramitNoLexRef, {}},
        // Its reading is singular: not before a plural noun.
        {"a roman numeral after its noun", "Leggo il capitolo XIV oggi.", "XIV", 'F', "95 15 00 00", 0, kGramitNoLexRef, {}},
        {"a roman numeral first", "XIV soldati.", "XIV", 'T', "", -1, 0, {"52 @0+3 Parola sconosciuta. -> none"}},
        {"a number with a stop", "Costa 1.000 euro.", "1.000", 'F', "9C 08 00 08", 0x40, kGramitNoLexRef, {}},
        {"a decimal number", "Ho letto 3,5 pagine.", "3,5", 'F', "9C 08 00 08", 0x40, kGramitNoLexRef, {}},
        {"a listed abbreviation", "Vedi ecc. e poi.", "ecc.", 'V', "", -1, kGramitNoLexRef, {}},
        {"a capital second", "Vedo aB oggi.", "aB", 'T', "", -1, 0,
         {"54 @5+2 Parola scritta o collocata in modo scorretto. -> Ab", "52 @5+2 Parola sconosciuta. -> none"}},
        {"a capital inside", "Vedo la casA oggi.", "casA", 'F', "", -1, 0, {"54 @8+4 Parola scritta o collocata in modo scorretto. -> casa"}},
        // ex and ministro are words of the lexicon: read as the second half.
        {"a known compound prefix", "Vedo un ex-ministro oggi.", "ex-ministro", 'F', "", -1, 0, {}},
        {"a badly divided word", "Vedo la cas-a oggi.", "cas-a", 'F', "", -1, 0, {"60 @8+5 Parola composta divisa male. -> none"}},
        {"a mini-dictionary word", "Vedo la casa.", "la", 'M', "", 0, 64000 + 0, {}},
        {"an elision tries o first", "Parlo dell'uomo.", "dell'", 'F', "", 0, 0, {}},
        {"un' tries a first", "Vedo ciascun'altra.", "ciascun'", 'F', "", 0, 0, {}},
        // nessun' (form kind 2: feminine) before a masculine: the noun
        // group's rule flags it.
        {"un' then o", "Vedo nessun'altro.", "nessun'", 'F', "", 2, 0,
         {"29 @5+12 Le parole del gruppo nominale non concordano in genere e numero. -> nessuno altro",
          "32 @0+4 Con una parola negativa dopo il verbo, davanti al verbo ci vuole non. -> Non vedo"}},
        {"a known word", "Vedo la casa.", "casa", 'F', "", -1, 0, {}},
    };
    for (const Case& c : cases) {
        ASSERT_LE(Analyse(c.text), 1) << c.name;
        GramitWordRecord record;
        const GramitAnalysisEntry e = EntryOf(c.word, &record);
        // The word's record must exist. If it does not, the failure message lists all records.
        ASSERT_TRUE(e) << c.name << ": " << Records();
        EXPECT_EQ(e.Kind(), static_cast<BYTE>(c.kind)) << c.name;
        if (*c.bytes) { EXPECT_EQ(Hex(e.Readings(), e.ReadingLength()), c.bytes) << c.name; }
        if (c.formKind >= 0) { EXPECT_EQ(e.FormKind(), c.formKind) << c.name; }
        EXPECT_EQ(Findings(), c.findings) << c.name;
        if (c.lexRef) {
            // The word's number among the sentence's words.
            short n = -1;
            for (GramitWordRecord r = GramitFirstWordRecord(); r; r = GramitWordRecordAt(static_cast<DWORD>(r.Next().p - g_pWords))) {
                if (r.Analysis() != kGramitNoAnalysis) ++n;
                if (r.p == record.p) break;
            }
            // For a mini-dictionary word, only the lower bound of 64000 is checked.
            if (c.kind == 'M') {
                EXPECT_GE(g_aWordLexRef[n], 64000) << c.name;
            } else {
                EXPECT_EQ(g_aWordLexRef[n], c.lexRef) << c.name;
            }
        }
    }
    // dell' read as dello: a four-byte reading of its first byte.
    ASSERT_LE(Analyse("Parlo dell'uomo."), 1);
    const GramitAnalysisEntry dell = EntryOf("dell'");
    ASSERT_TRUE(dell);
    ASSERT_EQ(dell.ReadingLength(), 4);
    // Only the bits of the first byte under the mask 0xE2 are compared.
    EXPECT_EQ(dell.Readings()[0] & 0xE2, 0x80);
    EXPECT_EQ(dell.Readings()[1], 0xC5);
    EXPECT_EQ(dell.Readings()[2], 0x08);

    // A dotted word with a missing blank, inside a sentence the scan would
    // end at its stop: steps 2 and 3 on the whole text.
    GramitSentenceSteps steps = GramitEngineSentenceSteps();
    // Only the tokenize step is swapped. The steps are restored right after the call and before
    // any assertion, so a failing ASSERT that returns early still leaves the engine's steps for
    // TearDown.
    steps.tokenize = GtWindowTokenize;
    const GramitSentenceSteps engine = GramitSetSentenceSteps(steps);
    const WORD result = Analyse("Vedo fine.Inizio oggi");
    GramitSetSentenceSteps(engine);
    ASSERT_EQ(result, 1);
    // Because the whole text is one sentence, "fine.Inizio" stays a single record and is not cut
    // at its stop.
    EXPECT_EQ(Records(), "Vedo|_|fine.Inizio|_|oggi");
    EXPECT_EQ(EntryOf("fine.Inizio").Kind(), 'V');
    EXPECT_EQ(g_bSpellingFinding, 1);
    EXPECT_EQ(Findings(), (std::vector<std::string>{"12 @5+11 Manca lo spazio dopo il punto. -> fine. Inizio"}));
}

// Texts no writer would make: refused (4) or read, never past a buffer.
TEST_F(GramitTokenizer, HostileTexts)
{
    std::string oneLetters;
    while (oneLetters.size() < 4600) oneLetters += "a ";
    std::string signs(9998, ',');
    std::string words301;
    // Builds 301 words of "ab " and a stop. substr(3) drops the first word, giving 300.
    for (int i = 0; i < 301; ++i) words301 += "ab ";
    words301 += ".";
    std::string high;
    // Builds the 128 bytes from 0x80 to 0xFF, in order.
    for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
    std::string withNul = "Vado a ";
    // std::string keeps the embedded NUL, and the request's length counts it.
    withNul += '\0';
    withNul += "casa.";
    std::string longWords;
    // Each chunk is 21 letters, each followed by a hyphen, so 42 bytes. Forty chunks make 1680
    // bytes, and substr(0, 2000) keeps all of them.
    for (int i = 0; i < 40; ++i) longWords += "a-b-c-d-e-f-g-h-i-l-m-n-o-p-q-r-s-t-u-v-z-";
    const struct {
        const char* name;
        std::string text;
        std::vector<WORD> results;
    } cases[] = {
        {"2300 one-letter words", oneLetters.substr(0, 4600), {4}},
        // The scan reaches the text's end: one sentence of signs, or refused.
        {"9998 commas", signs, {0, 4}},
        {"301 words", words301, {4}},
        {"300 words", words301.substr(3), {0, 1, 2}},
        {"every high byte", high + ".", {0, 1, 4}},
        {"a NUL inside", withNul, {0, 1, 3}},
        {"a long word after an initial", "Vedo A. " + std::string(40, 'B') + " oggi.", {0, 1}},
        {"a word of hyphens", longWords.substr(0, 2000) + ".", {0, 1, 4}},
        {"stops and digits", std::string(3000, '.') + "1.2.3.4", {0, 1, 3, 4}},
        {"blanks", std::string(3000, ' '), {0, 1, 3, 4}},
        {"apostrophes", std::string(500, '\''), {0, 1, 3, 4}},
    };
    for (const auto& c : cases) {
        const WORD r = Analyse(c.text);
        bool expected = false;
        // A case passes if the result equals any of its listed values.
        for (WORD e : c.results) expected = expected || e == r;
        EXPECT_TRUE(expected) << c.name << ": " << r;
        // A refused text must leave the word buffer empty.
        if (r == 4) {
            EXPECT_EQ(g_pWords[0], 0) << c.name;
        }
    }
}

// The learner-sentence table: each sentence's findings through the
// engine's surface.
class GramitSentences : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        // Points the environment setting at the test folder's path before GramitInit reads
        // anything. GramitInit must return 1 for the fixture to go on.
        m_windows = std::make_unique<GramitEnvSetting>("VELMORA_WINDOWS_DIR", m_t.Linux().c_str());
        ASSERT_EQ(GramitInit(&m_handle, UnmapPath(GsTestLexicon())), 1)
            << GsTestLexicon() << " (the fixture gramit_test_lexicon makes it)";
    }
    void TearDown() override
    {
        // The handle is ended and freed only when GramitInit set it.
        if (m_handle) {
            (void)GramitTerm(m_handle);
            GramitHeapFree(m_handle);
        }
        GramitResetEngine();
        EXPECT_TRUE(GramitAllReleased()) << "blocks or files left";
    }

    // Members are destroyed in reverse order, so m_windows goes before the folder it names.
    TestFolder m_t;
    std::unique_ptr<GramitEnvSetting> m_windows;
    GramitHandle* m_handle = nullptr;
};

namespace {

// Indexed by each record's category; there are nine names.
const char* const kGtCategories[] = {"Ortografia", "Punteggiatura", "Frasi",       "AggettiviPronomi", "Avverbi",
                                     "Congiunzioni", "Concordanza",   "Verbi",       "Altri Errori"};

// "\xHH" of the table's texts.
std::string GtUnescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Replaces a backslash, 'x' and two hex digits with that byte, so "citt\xE0" becomes five
        // bytes ending in 0xE0. The i+3 test makes sure the second digit exists.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'x' && i + 3 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

TEST_F(GramitSentences, LearnerSentenceTable)
{
    // The table is read from the parent of the test data folder.
    std::ifstream in(std::string(GRAMIT_TEST_DATA_DIR) + "/../sentences.tsv");
    ASSERT_TRUE(in) << "tests/sentences.tsv";
    std::string line;
    int rows = 0, correct = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        ASSERT_GE(fields.size(), 1u) << line;
        // A row is the sentence followed by triples of category, flagged text and proposal.
        ASSERT_EQ((fields.size() - 1) % 3, 0u) << "sentence, then category, text, proposal: " << line;
        const std::string sentence = GtUnescape(fields[0]);
        std::vector<std::string> expected;
        for (size_t i = 1; i + 2 < fields.size(); i += 3)
            expected.push_back(fields[i] + " \"" + GtUnescape(fields[i + 1]) + "\" -> " + GtUnescape(fields[i + 2]));
        ++rows;
        // A row with no triples expects no finding and counts as correct.
        if (expected.empty()) ++correct;

        std::vector<std::string> got;
        LONG position = 0;
        std::vector<GramitError> records(100);
        // Every sentence of the row, in turn.
        for (int guard = 0; position >= 0 && guard < 20; ++guard) {
            const int n = GramitCheck(m_handle, sentence.c_str(), &position, records.data(), 100);
            ASSERT_GE(n, 0) << sentence;
            for (int i = 0; i < n; ++i) {
                // The proposal from the engine's full error.
                alignas(GramitErrorInfo) BYTE info[4096];
                std::string proposal = "none";
                // GramitGetError is called with k = 0, 1, 2 and so on until it stops returning 0.
                // An error matches a record when its first span starts at the record's start and
                // its message head equals the record's message. With no break, the last match
                // wins.
                for (WORD k = 0; GramitGetError(m_handle->session, &m_handle->request, &m_handle->sentence, k, info,
                                                sizeof info) == 0;
                     ++k) {
                    const auto* e = reinterpret_cast<const GramitErrorInfo*>(info);
                    if (e->spanCount && e->spans[0].start == records[i].start &&
                        GtMessageHead(e->message) == records[i].message)
                        proposal = GtProposals(e->message).substr(0, GtProposals(e->message).find('|'));
                }
                // The flagged text runs from the record's start up to its end.
                const std::string flagged = sentence.substr(static_cast<size_t>(records[i].start),
                                                            static_cast<size_t>(records[i].end - records[i].start));
                got.push_back(std::string(kGtCategories[records[i].category]) + " \"" + flagged + "\" -> " + proposal);
            }
        }
        EXPECT_EQ(got, expected) << sentence;
    }
    EXPECT_GE(rows, 9);
    // At least half of the rows must expect no finding.
    EXPECT_GE(correct * 2, rows) << "at least as many correct rows as rows with errors";
}
