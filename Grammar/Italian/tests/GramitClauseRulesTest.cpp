// The clause pass over scripted sentences: depths and clause kinds, the
// sentence-structure rules and the sequence of tenses with their
// conjugated proposals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GramitClauses.h"
#include "GramitRulePassSupport.h"
#include "GramitRulePasses.h"
#include "GramitTenses.h"
#include "GramitVerbRules.h"

namespace {

// A verb: text, infinitive, mood, tense number, person, use ('S' plain,
// 'A' essere or avere alone, 'C' auxiliary, 'V' participle), auxiliary
// letter, mood government ('s' the subjunctive), byte 5, byte 1.
GrpWord GclVerb(const std::string& t, const std::string& infinitive, char mood = 'I', int tense = 0, char person = '3',
                char use = 'S', char aux = 'a', char government = 'n', int flags5 = 0, int flags1 = 0)
{
    // Byte 1 takes flags1 (in the cases below 0x80 marks a verb outside the lexicon and 0x08 a
    // pronominal one), byte 2 the person, 3 the auxiliary, 4 the government, 5 flags5, 6 the use,
    // 7 the mood and 8 the tense; byte 9 'N' goes with no enclitic, and the infinitive follows
    // with its NUL.
    return {t, GrpBytes({5, flags1, person, aux, government, flags5, use, mood, tense, 'N'}) + infinitive +
                   std::string(1, '\0')};
}
// A pronoun: text, type letter, person, gender-number byte, byte 5.
GrpWord GclPronoun(const std::string& t, char type, char person = '3', int agreement = 0, char b5 = 'n')
{
    // Bytes 8, 0, the agreement, the person, the type and byte 5; no infinitive follows.
    return {t, GrpBytes({8, 0, agreement, person, type, b5})};
}
// Takes the word by value and returns the copy: a lead of "(" puts it in brackets, a double quote
// or a guillemet opens a quote before it.
GrpWord GclLead(GrpWord w, const std::string& lead)
{
    w.lead = lead;
    return w;
}

// Verbs and key words the tests conjugate or name, beyond the frame's.
const char kGclLexicon[] =
    "arrivare verb aux=e\n"
    "avere verb aux=a\n"
    "essere verb aux=e\n"
    "nessuno adj fs=7 mp=5 fp=6\n"
    "partire verb aux=e\n"
    "potere verb aux=a\n"
    "quale adj fs=0 mp=1 fp=1\n"
    "quali adj fs=0 mp=0 fp=0\n"
    "quanto adv\n"
    "senza adv\n"
    "stare verb aux=e\n"
    "vendere verb aux=a\n"
    "venire verb aux=e\n";
// FORME.TXT is UTF-8.
const char kGclForms[] =
    "avere I 0 0 ho\n"
    "avere I 0 2 ha\n"
    "avere C 1 7 avessi\n"
    "avere C 1 2 avesse\n"
    "avere P 5 0 avuto\n"
    "essere I 0 0 sono\n"
    "essere I 0 1 sei\n"
    "essere I 0 2 \xC3\xA8\n"
    "essere I 0 3 siamo\n"
    "essere I 0 4 siete\n"
    "essere I 0 5 sono\n"
    "essere I 1 2 era\n"
    "essere I 3 2 sar\xC3\xA0\n"
    "essere C 0 6 sia\n"
    "essere C 1 7 fossi\n"
    "essere C 1 2 fosse\n"
    "essere P 5 0 stato\n"
    "potere I 0 0 posso\n"
    "potere N 0 0 potrei\n"
    "potere C 1 7 potessi\n"
    "potere P 5 0 potuto\n";

}  // namespace

class GramitClauseRules : public GrpPassTest {
protected:
    std::vector<std::pair<std::string, std::string>> ContainerFiles() const override
    {
        // Appends the clause verbs and key words to the frame's lexicon and supplies the forms the
        // conjugated proposals are drawn from.
        return {{"LESSICO.TXT", std::string(GrpLexicon()) + kGclLexicon}, {"FORME.TXT", kGclForms}};
    }
    // The flagged text of error i.
    std::string Flagged(int i) const
    {
        const GsBlock block(m_sentence);
        // Span 0 only: a rule with several spans is checked by its first.
        return m_text.substr(static_cast<size_t>(block.SpanStart(i, 0)), static_cast<size_t>(block.SpanLength(i, 0)));
    }
    struct Case {
        const char* name;
        int group;
        std::vector<GrpWord> words;
        const char* flagged;  // null: no error
        const char* alternatives;
        // 0 is given to the row named a question, where quando alone must not be reported.
        BYTE complete = 1;
    };
    // With only the case's switch on: one error over flagged with these
    // alternatives, or none.
    void Expect(const Case& c)
    {
        // With every switch cleared, the row's group is the only one that can report.
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(c.group, 1);
        // Set on every call, so a row with 0 does not carry over to the rows after it.
        m_complete = c.complete;
        const std::vector<std::string> errors = Analyse(c.words);
        if (!c.flagged) {
            EXPECT_TRUE(errors.empty()) << c.name << GrpJoin(errors);
            return;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name << GrpJoin(errors);
        // The group is the text before ':', compared with the row's group as a decimal string.
        EXPECT_EQ(errors[0].substr(0, errors[0].find(':')), std::to_string(c.group)) << c.name << GrpJoin(errors);
        EXPECT_EQ(Flagged(0), c.flagged) << c.name << GrpJoin(errors);
        // An error without proposals compares equal to "", as the rows with an empty alternatives
        // expect.
        EXPECT_EQ(Alternatives(0), c.alternatives) << c.name;
    }
    // The length comes from g_nClauseCount, not from a NUL.
    std::string Kinds() const { return std::string(g_aClauseKind, static_cast<size_t>(g_nClauseCount)); }
};

TEST_F(GramitClauseRules, DepthsAndClauseKinds)
{
    const GrpWord che = GclPronoun("che", 'u');
    // verbs holds each clause's verb as a token index. In openers 1000 stands for a clause with no
    // opening word; in these rows the conjunction Se at index 0 is stored as 0, while the pronoun
    // che at index 1 is stored as 1 + 1001.
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        const char* kinds;
        std::vector<int> verbs;
        std::vector<int> openers;
    } cases[] = {
        {"Penso che tu sia stanco",
         {GclVerb("Penso", "pensare", 'I', 0, '1', 'S', 'a', 's'), che, GclPronoun("tu", 'p', '2'),
          GclVerb("sia", "essere", 'C', 0, '2', 'A', 'e'), GrpAdjective("stanco", 0x88)},
         "CS", {0, 3}, {1000, 1 + 1001}},
        {"Se piove, resto a casa",
         {GrpConjunction("Se", 's'), GrpSigned(GclVerb("piove", "piovere"), ','), GclVerb("resto", "restare", 'I', 0, '1'),
          GrpPreposition("a"), GrpNoun("casa", 0x48)},
         "RC", {1, 2}, {0, 1000}},
        {"Lui canta e lei balla",
         {GclPronoun("Lui", 's'), GclVerb("canta", "cantare"), GrpConjunction("e"), GclPronoun("lei", 's'),
          GclVerb("balla", "ballare")},
         "CC", {1, 4}, {1000, 1000}},
        {"a verb in brackets makes no clause",
         {GclPronoun("Lui", 's'), GrpSigned(GclLead(GclVerb("dice", "dire"), "("), ')'), GclVerb("canta", "cantare")},
         "C", {2}, {1000}},
        {"a verb not in the lexicon makes no clause",
         {GclPronoun("Lui", 's'), GclVerb("cantta", "cantare", 'I', 0, '3', 'S', 'a', 'n', 0, 0x80)}, "", {}, {}},
        {"a sentence inside guillemets",
         {GclLead(GclPronoun("Lui", 's'), "\xAB"), GrpSigned(GclVerb("canta", "cantare"), '\xBB')}, "C", {1}, {1000}},
        {"an unclosed quote",
         {GclPronoun("Lui", 's'), GclVerb("dice", "dire"), GclLead(GclVerb("vieni", "venire", 'M', 0, '2'), "\""),
          GrpAdverb("subito")},
         "CC", {1, 2}, {1000, 1000}},
    };
    for (const auto& c : cases) {
        (void)Analyse(c.words);
        EXPECT_EQ(Kinds(), c.kinds) << c.name;
        for (int w = 0; w <= g_nLastToken; ++w) {
            // Only a word whose own lead is "(" is at depth 1; the guillemets and the unclosed
            // quote leave every word at depth 0.
            const bool bracketed = c.words[static_cast<size_t>(w)].lead == "(";
            EXPECT_EQ(g_aWordDepth[w], bracketed ? 1 : 0) << c.name << " word " << w;
        }
        // A verb in brackets or outside the lexicon makes no clause, so those rows have fewer
        // clauses than verbs.
        ASSERT_EQ(static_cast<size_t>(g_nClauseCount), c.verbs.size()) << c.name;
        for (int k = 0; k < g_nClauseCount; ++k) {
            EXPECT_EQ(g_aClauseVerb[k], c.verbs[static_cast<size_t>(k)]) << c.name << " clause " << k;
            EXPECT_EQ(g_aClauseOpener[k], c.openers[static_cast<size_t>(k)]) << c.name << " clause " << k;
        }
    }
}

TEST_F(GramitClauseRules, FiftyClausesAndVerbsPastWord255)
{
    std::vector<GrpWord> verbs;
    // Sixty finite verbs in a row, more verbs than the clause table holds.
    for (int i = 0; i < 60; ++i) verbs.push_back(GclVerb("canta", "cantare"));
    for (int g = 0; g < kGramitRuleCount; ++g) Switch(g, 1);
    (void)Analyse(verbs, 0, true);
    // The count stops at kGramitMaxClauses, and the last clause kept has the verb of the same
    // index: one clause per verb from the first, the rest dropped.
    EXPECT_EQ(g_nClauseCount, kGramitMaxClauses);
    EXPECT_EQ(g_aClauseVerb[kGramitMaxClauses - 1], kGramitMaxClauses - 1);

    // 259 nouns put the two verbs at indices 259 and 261, past what one byte holds; read through a
    // byte they would give 3 and 5.
    std::vector<GrpWord> late(259, GrpNoun("casa", 0x48));
    late.push_back(GclVerb("canta", "cantare"));
    late.push_back(GrpConjunction("e"));
    late.push_back(GclVerb("balla", "ballare"));
    (void)Analyse(late, 0, true);
    ASSERT_EQ(g_nClauseCount, 2);
    EXPECT_EQ(g_aClauseVerb[0], 259);
    EXPECT_EQ(g_aClauseVerb[1], 261);
}

TEST_F(GramitClauseRules, SentenceStructure)
{
    const auto milano = [](char sign) {
        // Quando sono arrivato alla stazione di Milano, il treno era già partito: the opening
        // subordinate ends at Milano, and sign puts its comma there or, at 0, leaves it out.
        return std::vector<GrpWord>{GrpConjunction("Quando", 's'),
                                    GclVerb("sono", "essere", 'I', 0, '1', 'C', 'e'),
                                    GclVerb("arrivato", "arrivare", 'P', 1, '1', 'V', 'e'),
                                    GrpJoined("alla", 0x48, "a"),
                                    GrpNoun("stazione", 0x48),
                                    GrpPreposition("di"),
                                    GrpSigned(GrpNoun("Milano", 0x88), sign),
                                    GrpArticle("il", 0x88),
                                    GrpNoun("treno", 0x88),
                                    GclVerb("era", "essere", 'I', 5, '3', 'C', 'e'),
                                    GrpAdverb("gi\xE0"),
                                    GclVerb("partito", "partire", 'P', 1, '3', 'V', 'e')};
    };
    const auto two = [](int tense) {
        // tense is the second verb's tense number: 6, which the rows name the future, passes after
        // the present; 2 and 4, the passato remoto and the imperfect, are flagged.
        return std::vector<GrpWord>{GclVerb("Mangio", "mangiare", 'I', 0, '1'), GrpConjunction("e"),
                                    GclVerb("bevo", "bere", 'I', tense, '1')};
    };
    // A subordinate with no main clause after it.
    const std::vector<GrpWord> quando = {GrpConjunction("Quando", 's'), GclVerb("piove", "piovere")};
    // Two clauses with no link between them, each verb with its own object.
    const std::vector<GrpWord> mela = {GclVerb("Mangio", "mangiare", 'I', 0, '1'), GrpArticle("la", 0x48),
                                       GrpNoun("mela", 0x48), GclVerb("bevo", "bere", 'I', 0, '1'),
                                       GrpArticle("il", 0x88), GrpNoun("latte", 0x88)};
    std::vector<GrpWord> linked = mela;
    // e goes in at index 3, between mela and bevo, which takes away the run-together finding of
    // group 36.
    linked.insert(linked.begin() + 3, GrpConjunction("e"));
    // Group 36 covers both the missing comma, proposing the word with its comma, and clauses run
    // together, which it flags from the first verb to the second.
    const Case cases[] = {
        {"an opening subordinate without its comma", 36, milano(0), "Milano", "Milano,"},
        {"the comma in place", 36, milano(','), nullptr, ""},
        {"present then future", 39, two(6), nullptr, ""},
        {"present then passato remoto", 39, two(2), "bevo", ""},
        {"present then imperfect", 39, two(4), "bevo", ""},
        // Message 151 asks to check the text: no span of its own is kept.
        {"quando alone", 35, quando, "", ""},
        {"quando alone, a question", 35, quando, nullptr, "", 0},
        {"clauses run together", 36, mela, "Mangio la mela bevo", ""},
        {"clauses linked by e", 36, linked, nullptr, ""},
    };
    for (const Case& c : cases) Expect(c);
    // 2617 covers the sentence from its first entry to its last word.
    Expect(cases[5]);
    EXPECT_EQ(g_nRuleNumber, 2617);
    EXPECT_EQ(g_nSpanFirst, 0);
    // GramitRuleEntry(1) is the entry of piove, the sentence's last word.
    EXPECT_EQ(g_nSpanLast, GramitRuleEntry(1));
}

TEST_F(GramitClauseRules, SequenceOfTenses)
{
    const GrpWord che = GclPronoun("che", 'u');
    const GrpWord cheLink = GrpConjunction("che", 's');
    // Each row runs group 41 alone. The arrivava row shows a form equal to one of its own
    // proposals left unreported: arrivava is among the proposals the arrivò row gets under the
    // same Sapevo. A subordinate opened by a bracketed che and closed by a bracket after è is not
    // checked.
    const Case cases[] = {
        {"Penso che lui \xE8 stanco", 41,
         {GclVerb("Penso", "pensare", 'I', 0, '1', 'S', 'a', 's'), che, GclPronoun("lui", 's'),
          GclVerb("\xE8", "essere", 'I', 0, '3', 'A', 'e'), GrpAdjective("stanco", 0x88)},
         "\xE8", "sia|sar\xE0"},
        {"Credo che sia partito", 41,
         {GclVerb("Credo", "credere", 'I', 0, '1', 'S', 'a', 's'), che, GclVerb("sia", "essere", 'C', 1, '3', 'C', 'e'),
          GclVerb("partito", "partire", 'P', 1, '3', 'V', 'e')},
         nullptr, ""},
        {"Sapevo che lui arriver\xE0", 41,
         {GclVerb("Sapevo", "sapere", 'I', 4, '1'), cheLink, GclPronoun("lui", 's'),
          GclVerb("arriver\xE0", "arrivare", 'I', 6, '3', 'S', 'e')},
         "arriver\xE0", "arrivava|era arrivato|arriv\xF2|\xE8 arrivato|sarebbe arrivato"},
        {"a passato remoto equal to a proposal", 41,
         {GclVerb("Sapevo", "sapere", 'I', 5, '1'), cheLink, GclPronoun("lui", 's'),
          GclVerb("arrivava", "arrivare", 'I', 2, '3', 'S', 'e')},
         nullptr, ""},
        {"a passato remoto", 41,
         {GclVerb("Sapevo", "sapere", 'I', 5, '1'), cheLink, GclPronoun("lui", 's'),
          GclVerb("arriv\xF2", "arrivare", 'I', 2, '3', 'S', 'e')},
         "arriv\xF2", "era arrivato|arrivava|arriva|sarebbe arrivato"},
        {"Se potrei, verrei", 41,
         {GrpConjunction("Se", 's'), GrpSigned(GclVerb("potrei", "potere", 'N', 0, '1'), ','),
          GclVerb("verrei", "venire", 'N', 0, '1', 'S', 'e')},
         "potrei", "potessi|avessi potuto"},
        {"Parla come se fosse vero", 41,
         {GclVerb("Parla", "parlare"), GrpAdverb("come"), GrpConjunction("se", 's'),
          GclVerb("fosse", "essere", 'C', 4, '3', 'A', 'e'), GrpAdjective("vero", 0x88)},
         nullptr, ""},
        {"Parla come se \xE8 vero", 41,
         {GclVerb("Parla", "parlare"), GrpAdverb("come"), GrpConjunction("se", 's'),
          GclVerb("\xE8", "essere", 'I', 0, '3', 'A', 'e'), GrpAdjective("vero", 0x88)},
         "\xE8", "fosse|fosse stato"},
        {"a subordinate in brackets", 41,
         {GclVerb("Penso", "pensare", 'I', 0, '1', 'S', 'a', 's'), GclLead(che, "("), GclPronoun("lui", 's'),
          GrpSigned(GclVerb("\xE8", "essere", 'I', 0, '3', 'A', 'e'), ')')},
         nullptr, ""},
    };
    for (const Case& c : cases) Expect(c);
}

TEST_F(GramitClauseRules, AlternativesStayInTheirBuffer)
{
    (void)Analyse({GclVerb("Parlo", "parlare", 'I', 0, '1'), GrpAdverb("molto")});
    BYTE codes[200];
    // A repeating pattern of 200 codes, every third one with 0x80 set, far more than a rule's
    // proposals; the result must still hold its NUL and its closing bracket within the buffer.
    for (int i = 0; i < 200; ++i) codes[i] = static_cast<BYTE>(i % 3 == 0 ? 0x80 | (i % 8) : i % 3 == 1 ? 0x44 : 0x21);
    char buffer[32] = "parlare";
    // The span start is set to word 0's entry before the call.
    g_nSpanFirst = GramitRuleEntry(0);
    GramitTenseAlternatives(200, codes, 7, buffer, 0);
    const size_t n = std::strlen(g_szCorrection);
    // strlen below the buffer's size shows the NUL is inside it.
    ASSERT_LT(n, sizeof g_szCorrection);
    EXPECT_EQ(g_szCorrection[0], '[');
    EXPECT_EQ(g_szCorrection[n - 1], ']');
    EXPECT_EQ(g_cPreferredAuxiliary, 0);
    // Person 7 gives the third, second and first persons of each code.
    EXPECT_EQ(std::string(g_szCorrection).substr(0, 19), "[parla|parli|parlo|");
    // Parlo matches parlo in the list, so the match ignores the capital.
    EXPECT_EQ(GramitWordInAlternatives(0), 1);
    std::strcpy(g_szCorrection, "[]");
    // An empty list "[]" holds no word.
    EXPECT_EQ(GramitWordInAlternatives(0), 0);
}

namespace {

// A pronominal verb (flag 0x08).
GrpWord GclPronominal(const std::string& t, const std::string& infinitive, char mood, char person)
{
    return GclVerb(t, infinitive, mood, 0, person, 'S', 'e', 'n', 0, 0x08);
}
// A verb with its enclitic pronoun after the infinitive (byte 9 'S').
GrpWord GclEnclitic(const std::string& t, const std::string& infinitive, const std::string& clitic, char mood,
                    char person, int flags1 = 0)
{
    // The clitic follows the infinitive's NUL with its own NUL; the other bytes stay fixed:
    // auxiliary 'a', government 'n', use 'S', tense 0.
    return {t, GrpBytes({5, flags1, person, 'a', 'n', 0, 'S', mood, 0, 'S'}) + infinitive + std::string(1, '\0') +
                   clitic + std::string(1, '\0')};
}

}  // namespace

TEST_F(GramitClauseRules, ReflexivePronouns)
{
    const char* expected[] = {"i", "mi", "ti", "si", "ci", "vi", "si", "si", "mi", "i"};
    for (WORD p = 0; p <= 9; ++p) {
        // Filled first, so a result of fewer than three letters must bring its own NUL; the values
        // 0, 7, 8 and 9 beside the six persons are pinned as well.
        char out[4] = "xyz";
        GramitReflexivePronoun(p, out);
        EXPECT_STREQ(out, expected[p]) << p;
    }
}

TEST_F(GramitClauseRules, VerbForms)
{
    const GrpWord andato = GclVerb("andato", "andare", 'P', 1, '1', 'V', 'e');
    // Group 42 except the Vendesi rows under 30. After Esco, in the first person, a gerund alone
    // gets lavandosi and lavandomi; with no finite verb before it, only lavandosi. A reflexive
    // pronoun before avere makes sono the proposal, and the participle of an essere verb after Ho
    // proposes Sono.
    const Case cases[] = {
        {"a clitic of the same person", 42, {GclPronoun("Mi", 'p', '1'), GclPronominal("lavo", "lavarsi", 'I', '1')},
         nullptr, ""},
        {"a clitic of another person", 42, {GclPronoun("Ti", 'p', '2'), GclPronominal("lavo", "lavarsi", 'I', '1')},
         "lavo", "mi lavo"},
        {"a gerund after stare", 42,
         {GclVerb("Sto", "stare", 'I', 0, '1', 'S', 'e'), GclPronominal("lavando", "lavarsi", 'G', '1')}, "Sto lavando",
         "Mi sto lavando"},
        {"stare with its clitic", 42,
         {GclPronoun("Mi", 'p', '1'), GclVerb("sto", "stare", 'I', 0, '1', 'S', 'e'),
          GclPronominal("lavando", "lavarsi", 'G', '1')},
         nullptr, ""},
        {"a gerund with its clitic", 42,
         {GclVerb("Sto", "stare", 'I', 0, '1', 'S', 'e'), GclEnclitic("lavandomi", "lavare", "mi", 'G', '1', 0x08)},
         nullptr, ""},
        {"a gerund alone", 42,
         {GclVerb("Esco", "uscire", 'I', 0, '1', 'S', 'e'), GclPronominal("lavando", "lavarsi", 'G', '1')}, "lavando",
         "lavandosi|lavandomi"},
        {"a gerund with no finite verb before it", 42,
         {GrpNoun("casa", 0x48), GclPronominal("lavando", "lavarsi", 'G', '1')}, "lavando", "lavandosi"},
        {"ne before the verb", 42, {GclPronoun("Io", 's', '1'), GclPronoun("ne", 'p'), GclPronominal("vado", "andarsene", 'I', '1')},
         "ne vado", "me ne vado"},
        {"me ne", 42, {GclPronoun("Me", 'p', '1'), GclPronoun("ne", 'p'), GclPronominal("vado", "andarsene", 'I', '1')},
         nullptr, ""},
        {"a reflexive pronoun before avere", 42,
         {GclPronoun("Mi", 'p', '1', 0, 'r'), GclVerb("ho", "avere", 'I', 1, '1', 'C'),
          GclVerb("lavato", "lavare", 'P', 1, '1', 'V', 'a'), GrpArticle("le", 0x44), GrpNoun("mani", 0x44)},
         "ho", "sono"},
        {"the enclitic si with a plural noun", 30,
         {GclEnclitic("Vendesi", "vendere", "si", 'I', '3'), GrpNoun("case", 0x44)}, "Vendesi case",
         "Vendonsi case|Si vendono case"},
        {"the enclitic si with a singular noun", 30,
         {GclEnclitic("Vendesi", "vendere", "si", 'I', '3'), GrpNoun("casa", 0x48)}, nullptr, ""},
        {"an essere participle after avere", 42, {GclVerb("Ho", "avere", 'I', 1, '1', 'C'), andato}, "Ho andato",
         "Sono andato"},
        {"after essere", 42, {GclVerb("Sono", "essere", 'I', 1, '1', 'C', 'e'), andato}, nullptr, ""},
        {"an avere participle after essere, the scan ended", 42,
         {GclVerb("Sono", "essere", 'I', 1, '1', 'C', 'e'), GclVerb("corsa", "correre", 'P', 1, '1', 'V', 't', 'n', 0x40),
          GrpConjunction("e"), GclVerb("ho", "avere", 'I', 1, '1', 'C'), andato},
         "Sono corsa", "Ho corso"},
    };
    for (const Case& c : cases) Expect(c);
}

TEST_F(GramitClauseRules, PassiveWithVenireRewritesTheTable)
{
    // Switch 34 at 2 is the value under which the rule reports; the first sentence has lodato in
    // mood I, not a participle.
    Switch(34, 2);
    const std::vector<std::string> errors =
        Analyse({GclVerb("Viene", "venire", 'I', 0, '3', 'S', 'e'), GclVerb("lodato", "lodare", 'I', 0, '3')});
    ASSERT_EQ(errors.size(), 0u) << GrpJoin(errors);  // no participle: nothing
    // With mi between them and lodato a participle, Viene is flagged and E' proposed.
    const std::vector<std::string> found = Analyse(
        {GclVerb("Viene", "venire", 'I', 0, '3', 'S', 'e'), GclPronoun("mi", 'p'), GclVerb("lodato", "lodare", 'P', 1, '1')});
    ASSERT_EQ(found.size(), 1u) << GrpJoin(found);
    EXPECT_EQ(Flagged(0), "Viene");
    EXPECT_EQ(Alternatives(0), "E'");
    // Besides reporting, the rule rewrites the table: word 0 gains 0x10 in byte 5, mi's type byte
    // turns from 'p' to 'a', and lodato's use byte from 'S' to 'V', with mood 'P' and tense 1 as
    // given.
    EXPECT_EQ(GramitRuleByte(0, 5) & 0x10, 0x10);
    EXPECT_EQ(GramitRuleByte(1, 4), 'a');
    EXPECT_EQ(GramitRuleByte(2, 6), 'V');
    EXPECT_EQ(GramitRuleByte(2, 7), 'P');
    EXPECT_EQ(GramitRuleByte(2, 8), 1);
    // At 1 the plain Viene lodato gives nothing.
    Switch(34, 1);
    EXPECT_TRUE(Analyse({GclVerb("Viene", "venire", 'I', 0, '3', 'S', 'e'), GclVerb("lodato", "lodare", 'P', 1, '1')})
                    .empty());
}

TEST_F(GramitClauseRules, SentenceWithoutFiniteVerb)
{
    const auto nouns = [](int n, const char* first) {
        // The first noun takes its own text, so a row can start with "1." as a heading.
        std::vector<GrpWord> w{GrpNoun(first, 0x48)};
        for (int i = 1; i < n; ++i) w.push_back(GrpNoun("casa", 0x48));
        return w;
    };
    const auto run = [&](const std::vector<GrpWord>& words, WORD start, BYTE complete) {
        // Only group 35 on and m_complete as the row says; start goes to Analyse as the sentence's
        // offset in m_text.
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(35, 1);
        m_complete = complete;
        return Analyse(words, start);
    };
    // Seven nouns after ten characters of other text: one error, 2614, with g_bCheckComplete
    // cleared.
    std::vector<std::string> errors = run(nouns(7, "Casa"), 10, 1);
    ASSERT_EQ(errors.size(), 1u) << GrpJoin(errors);
    EXPECT_EQ(g_nRuleNumber, 2614);
    EXPECT_EQ(g_bCheckComplete, 0);
    // Over the whole sentence, its full stop included.
    EXPECT_EQ(g_nErrTextStart, 10);
    // The end is the text's length, so the span takes in the full stop that ends the text.
    EXPECT_EQ(g_nErrTextEnd, m_text.size());
    EXPECT_EQ(m_text.substr(10), "Casa casa casa casa casa casa casa.");

    // complete at 0 stops the report on the same seven words.
    EXPECT_TRUE(run(nouns(7, "Casa"), 10, 0).empty()) << "not a candidate";
    // After other text seven words are reported and six are not.
    EXPECT_TRUE(run(nouns(6, "Casa"), 10, 1).empty()) << "six words";
    // At offset 0 more is needed: eleven nouns pass, twelve are reported.
    EXPECT_TRUE(run(nouns(11, "Casa"), 0, 1).empty()) << "the short first sentence";
    EXPECT_EQ(run(nouns(12, "Casa"), 0, 1).size(), 1u) << "a long first sentence";
    // The same twelve words with "1." first count as a numbered heading.
    EXPECT_TRUE(run(nouns(12, "1."), 0, 1).empty()) << "a numbered heading";
    std::vector<GrpWord> dash = nouns(7, "Casa");
    // A dash lead on the first of seven words.
    dash[0].lead = "-";
    EXPECT_TRUE(run(dash, 10, 1).empty()) << "a short dash item";
    std::vector<GrpWord> verb = nouns(7, "Casa");
    // One finite verb among the nouns stops the report.
    verb[3] = GclVerb("canta", "cantare");
    EXPECT_TRUE(run(verb, 10, 1).empty()) << "a finite verb";
}

TEST_F(GramitClauseRules, PronounsNegationsAndComparatives)
{
    const GrpWord quale = GrpAdjective("quale", 0xC8);
    const GrpWord nessuno = GclPronoun("nessuno", 'u');
    const GrpWord venuto = GclVerb("venuto", "venire", 'P', 1, '3', 'V', 'e');
    const GrpWord piu = GrpAdverb("pi\xF9");
    const GrpWord bello = GrpAdjective("bello", 0x88);
    const GrpWord e = GclVerb("\xE8", "essere", 'I', 0, '3', 'A', 'e');
    // Group 38: per se becomes sé, con ti te, me before a verb mi and mi before ne me; quale's
    // antecedent is cleared by a comma or a verb but kept across brackets, and the proposal keeps
    // the capitals. Group 32 drops non after a negative word or asks for it before the verb or its
    // clitic, but not in a question or with non within three words. Group 40 chooses between che
    // and di after più.
    const Case cases[] = {
        {"se stesso", 38, {GclVerb("Pensa", "pensare"), GrpPreposition("per"), GclPronoun("se", 's'), GrpAdjective("stesso", 0x88)},
         nullptr, ""},
        {"per se", 38, {GclVerb("Lo", "fare"), GrpPreposition("per"), GclPronoun("se", 's'), GrpAdverb("ora")}, "se",
         "s\xE9"},
        {"a third person without s", 38, {GclVerb("Parla", "parlare"), GrpPreposition("per"), GclPronoun("gli", 'p')},
         nullptr, ""},
        {"con ti", 38, {GclVerb("Vengo", "venire"), GrpPreposition("con"), GclPronoun("ti", 'p', '2')}, "ti", "te"},
        {"a subject form after its verb", 38, {GclVerb("Vado", "andare", 'I', 0, '1'), GclPronoun("me", 'v', '1')}, "me",
         "io|mi"},
        {"me before a verb", 38, {GclPronoun("Me", 'p', '1'), GclVerb("piace", "piacere")}, "Me", "Mi"},
        {"mi before ne", 38, {GclPronoun("Mi", 'p', '1'), GclPronoun("ne", 'p'), GclVerb("vado", "andare", 'I', 0, '1')},
         "Mi", "Me"},
        {"il quale after a feminine plural", 38,
         {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpArticle("le", 0x44), GrpNoun("case", 0x44), GrpArticle("il", 0x88),
          quale, GclVerb("crollano", "crollare")},
         "il quale", "le quali"},
        {"un quale after a feminine singular", 38,
         {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpNoun("casa", 0x48), GrpArticle("un", 0x88), quale}, "un quale",
         "una quale"},
        {"capitals kept", 38,
         {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpNoun("case", 0x44), GrpArticle("IL", 0x88), quale}, "IL quale",
         "LE quali"},
        {"quale without an article", 38, {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpNoun("case", 0x44), quale}, nullptr,
         ""},
        {"a comma clears the antecedent", 38,
         {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpSigned(GrpNoun("case", 0x44), ','), GrpArticle("il", 0x88), quale},
         nullptr, ""},
        {"a verb clears the antecedent", 38,
         {GrpNoun("Case", 0x44), GclVerb("vedo", "vedere", 'I', 0, '1'), GrpArticle("il", 0x88), quale}, nullptr, ""},
        {"the antecedent before brackets is used after them", 38,
         {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpSigned(GrpNoun("case", 0x44), '('),
          GrpSigned(GrpNoun("gatto", 0x88), ')'), GrpArticle("il", 0x88), quale},
         "il quale", "le quali"},
        {"non after a negative word", 32, {GclPronoun("Nessuno", 'u'), GrpAdverb("non"), e, venuto}, "Nessuno non",
         "Nessuno"},
        {"a question", 32, {GclPronoun("Nessuno", 'u'), GrpAdverb("non"), e, GrpSigned(venuto, '?')}, nullptr, ""},
        {"non moved to the auxiliary", 32,
         {GclVerb("Ho", "avere", 'I', 1, '1', 'C'), GclVerb("visto", "vedere", 'P', 1, '1', 'V'), nessuno}, "Ho",
         "Non ho"},
        {"non before the verb's clitic", 32,
         {GclPronoun("Lo", 't'), GclVerb("vedo", "vedere", 'I', 0, '1'), GrpAdverb("mai")}, "Lo vedo", "Non lo vedo"},
        {"non within three words", 32,
         {GrpAdverb("Non"), GclVerb("ho", "avere", 'I', 1, '1', 'C'), GclVerb("visto", "vedere", 'P', 1, '1', 'V'),
          nessuno},
         nullptr, ""},
        {"Non \xE8 venuto nessuno", 32, {GrpAdverb("Non"), e, venuto, nessuno}, nullptr, ""},
        {"non right before a negative word", 32, {GrpAdverb("Non"), nessuno, GclVerb("viene", "venire")}, "Non nessuno",
         "Nessuno"},
        {"che with an article", 40,
         {GrpArticle("Il", 0x88), GrpNoun("mare", 0x88), e, piu, bello, GclPronoun("che", 'u'), GrpArticle("la", 0x48),
          GrpNoun("montagna", 0x48)},
         "che la", "della"},
        {"di before a verb", 40, {e, piu, bello, GrpPreposition("di"), GclVerb("correre", "correre", 'F')}, "di", "che"},
        {"che before a noun", 40,
         {e, piu, bello, GclPronoun("che", 'u'), GrpNoun("Roma", 0x48), GrpAdverb("oggi")}, "che", "di"},
        {"a comma interrupts", 40,
         {e, piu, GrpSigned(bello, ','), GclPronoun("che", 'u'), GrpArticle("la", 0x48), GrpNoun("montagna", 0x48)},
         nullptr, ""},
    };
    for (const Case& c : cases) Expect(c);
}

// Switch 38 at 2 runs neither pronoun rule: sentences each rule reports at 1
// give nothing.
TEST_F(GramitClauseRules, PronounRulesRunOnlyAtSwitchOne)
{
    // per se and un quale, each reported by its rule with switch 38 at 1.
    const std::vector<GrpWord> sentences[] = {
        {GclVerb("Lo", "fare"), GrpPreposition("per"), GclPronoun("se", 's'), GrpAdverb("ora")},
        {GclVerb("Vedo", "vedere", 'I', 0, '1'), GrpNoun("casa", 0x48), GrpArticle("un", 0x88),
         GrpAdjective("quale", 0xC8)},
    };
    for (const auto& words : sentences) {
        for (const BYTE value : {BYTE(1), BYTE(2)}) {
            std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
            Switch(38, value);
            m_complete = 1;
            const std::vector<std::string> errors = Analyse(words);
            // The same sentence at 1 and at 2: one report at 1, none at 2.
            EXPECT_EQ(errors.size(), value == 1 ? 1u : 0u) << "switch 38 at " << int(value) << GrpJoin(errors);
        }
    }
}

// The learner sentences of these rules on tables filled as the tokenizer
// will fill them, every grammar group on: one finding each, or none.
TEST_F(GramitClauseRules, LearnerSentencesOnFilledTables)
{
    const GrpWord che = GclPronoun("che", 'u');
    const GrpWord e = GclVerb("\xE8", "essere", 'I', 0, '3', 'A', 'e');
    // Index 3 is e: leaving it out gives the run-together row, keeping it gives the clean one.
    const GrpWord mela[] = {GclVerb("Mangio", "mangiare", 'I', 0, '1'), GrpArticle("la", 0x48), GrpNoun("mela", 0x48),
                            GrpConjunction("e"), GclVerb("bevo", "bere", 'I', 0, '1'), GrpArticle("il", 0x88),
                            GrpNoun("latte", 0x88)};
    // lavato takes avere; after sono the reflexive row is clean, after ho group 42 proposes sono.
    const GrpWord lavato = GclVerb("lavato", "lavare", 'P', 1, '1', 'V', 'a');
    const GrpWord mani[] = {GrpArticle("le", 0x44), GrpNoun("mani", 0x44)};
    const struct {
        std::vector<GrpWord> words;
        const char* found;  // "group: " and the flagged text, or null
        const char* alternatives;
    } cases[] = {
        {{GclVerb("Penso", "pensare", 'I', 0, '1', 'S', 'a', 's'), che, GclPronoun("lui", 's'), e,
          GrpAdjective("stanco", 0x88)},
         "41: \xE8", "sia|sar\xE0"},
        {{GrpConjunction("Se", 's'), GrpSigned(GclVerb("potrei", "potere", 'N', 0, '1'), ','),
          GclVerb("verrei", "venire", 'N', 0, '1', 'S', 'e')},
         "41: potrei", "potessi|avessi potuto"},
        {{mela[0], mela[1], mela[2], mela[4], mela[5], mela[6]}, "36: Mangio la mela bevo", ""},
        {{GclPronoun("Mi", 'p', '1', 0, 'r'), GclVerb("ho", "avere", 'I', 1, '1', 'C'), lavato, mani[0], mani[1]},
         "42: ho", "sono"},
        {{GrpArticle("Il", 0x88), GrpNoun("mare", 0x88), e, GrpAdverb("pi\xF9"), GrpAdjective("bello", 0x88),
          GclPronoun("che", 'u'), GrpArticle("la", 0x48), GrpNoun("montagna", 0x48)},
         "40: che la", "della"},
        {{GclPronoun("Nessuno", 'u'), GrpAdverb("non"), e, GclVerb("venuto", "venire", 'P', 1, '3', 'V', 'e')},
         "32: Nessuno non", "Nessuno"},
        {{GclVerb("Credo", "credere", 'I', 0, '1', 'S', 'a', 's'), che, GclVerb("sia", "essere", 'C', 1, '3', 'C', 'e'),
          GclVerb("partito", "partire", 'P', 1, '3', 'V', 'e')},
         nullptr, ""},
        {{GclVerb("Parla", "parlare"), GrpAdverb("come"), GrpConjunction("se", 's'),
          GclVerb("fosse", "essere", 'C', 4, '3', 'A', 'e'), GrpAdjective("vero", 0x88)},
         nullptr, ""},
        {{mela[0], mela[1], mela[2], mela[3], mela[4], mela[5], mela[6]}, nullptr, ""},
        {{GclPronoun("Mi", 'p', '1', 0, 'r'), GclVerb("sono", "essere", 'I', 1, '1', 'C', 'e'), lavato, mani[0], mani[1]},
         nullptr, ""},
        {{GrpAdverb("Non"), e, GclVerb("venuto", "venire", 'P', 1, '3', 'V', 'e'), GclPronoun("nessuno", 'u')}, nullptr,
         ""},
    };
    for (const auto& c : cases) {
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        // Groups 26 to 51 all on, so a sentence must give one finding only, from the group its row
        // names, and a clean sentence none from any group.
        for (int g = 26; g < 52; ++g) Switch(g, 1);
        m_complete = 1;
        const std::vector<std::string> errors = Analyse(c.words);
        // The sentence's text names the failing row in the messages.
        const std::string name = m_text;
        if (!c.found) {
            EXPECT_TRUE(errors.empty()) << name << GrpJoin(errors);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << name << GrpJoin(errors);
        // The error text up to and with its first space, such as "41: ", joined with the flagged
        // span.
        EXPECT_EQ(errors[0].substr(0, errors[0].find(' ') + 1) + Flagged(0), c.found) << name;
        EXPECT_EQ(Alternatives(0), c.alternatives) << name;
    }
}
