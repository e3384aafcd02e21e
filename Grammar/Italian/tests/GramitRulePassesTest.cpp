// The coded rule passes over scripted sentences: which rules each pass runs
// under which switches, the checks of numbers, "mica", "a", openers, "per
// poco", repetitions and courtesy forms, the noun-group agreement rule and
// the style and punctuation rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GramitChecks.h"
#include "GramitLookup.h"
#include "GramitRulePassSupport.h"
#include "GramitRulePasses.h"
#include "GramitStyle.h"
#include "GramitSteps.h"

namespace {

// Passes that run one stage of pass B, for the frame's tests.
void GrpStage0() { GramitRulePassB(0); }
void GrpStage1() { GramitRulePassB(1); }
// An empty step. Installed as passA or passC, it keeps that pass from running, so any report must
// come from the pass B stage under test.
void GrpNothing() {}
// Installed as passB, it receives the stage number from the sentence-step driver and forwards only
// stage 0. Stage 1's rules therefore stay silent.
void GrpOnlyStage0(WORD stage)
{
    if (stage == 0) GrpStage0();
}
// The counterpart of GrpOnlyStage0: only the driver's call with stage 1 reaches pass B, so stage
// 0's noun-group rule never runs.
void GrpOnlyStage1(WORD stage)
{
    if (stage == 1) GrpStage1();
}
// Runs the mica check alone, and only on the stage 1 call. This isolates it from the other stage 1
// rules, so a report count can be charged to it.
void GrpMicaOnly(WORD stage)
{
    if (stage == 1) GramitCheckMica();
}

// n nouns "casa" (the sentence's words 0 to n - 1).
std::vector<GrpWord> GrpNouns(int n)
{
    std::vector<GrpWord> w;
    // Every word is the same noun with the same agreement code. The tests that use this vary only
    // the count, or marks they put on single words afterwards.
    for (int i = 0; i < n; ++i) w.push_back(GrpNoun("casa", 0x48));
    return w;
}

}  // namespace

// A fixture adding nothing to GrpPassTest. Its Switch, Analyse and Steps helpers set a group's
// switch value, run a scripted sentence and return the report strings, and give the current
// sentence steps.
class GramitRulePasses : public GrpPassTest {};

TEST_F(GramitRulePasses, OneWordRunsOnlyTheConnectivesAndOpeningsRules)
{
    // Every rule group is set to 1, so any rule able to fire on a one-word sentence would add to
    // the report count.
    for (int g = 0; g < kGramitRuleCount; ++g) Switch(g, 1);
    // At 2, switch 1 runs the connectives-opening check. The second half of this test shows that
    // at 1 it does not.
    Switch(1, 2);
    g_aProfileLimits[2] = 0;  // the long-sentence rule would report any sentence
    // The sentence is a single conjunction. Exactly one report is expected: the opening one,
    // prefixed with group number 1.
    std::vector<std::string> errors = Analyse({GrpConjunction("Per\xF2")});
    ASSERT_EQ(errors.size(), 1u) << GrpJoin(errors);
    EXPECT_TRUE(GrpHas(errors, {"1: Inizio di frase da evitare."})) << GrpJoin(errors);
    // The openings rule records the first word lower-cased in slot 0 and moves the slot counter on
    // to 1.
    EXPECT_STREQ(g_aOpenings[0], "per\xF2");
    EXPECT_EQ(g_nOpeningSlot, 1);

    // Switch 1 at 1 runs no connectives check, 15 at 0 no openings rule.
    Switch(1, 1);
    // Switch 1 drops back to 1 and the openings group goes to 0. The same word then gives no
    // report, and slot 0, filled by the first run, is found empty.
    Switch(15, 0);
    errors = Analyse({GrpConjunction("Per\xF2")});
    EXPECT_TRUE(errors.empty()) << GrpJoin(errors);
    EXPECT_STREQ(g_aOpenings[0], "");
}

TEST_F(GramitRulePasses, VarietySwitchChoosesRepetitionsOverOpenings)
{
    // A fresh conjunction word is built on each call, so the three uses of "che" below are
    // separate tokens.
    const auto che = [] { return GrpConjunction("che"); };
    // "che" sits at tokens 1, 2 and 4. With three uses, one report is expected, not two.
    const std::vector<GrpWord> words = {GrpNoun("Dico", 0x48), che(), che(), GrpNoun("so", 0x48), che()};
    // At 2 the variety group runs the repetition check and leaves the openings table alone; the
    // openings rule is exercised with this group at 1.
    Switch(15, 2);
    std::vector<std::string> errors = Analyse(words);
    // Only one report, even though "che" appears three times among five tokens.
    ASSERT_EQ(errors.size(), 1u) << GrpJoin(errors);
    EXPECT_TRUE(GrpHas(errors, {"15: Parola ripetuta a breve distanza."})) << GrpJoin(errors);
    EXPECT_STREQ(g_aOpenings[0], "") << "the openings rule did not run";

    // Beyond four tokens the first "che" is forgotten.
    errors = Analyse({che(), GrpNoun("a", 0x48), GrpNoun("b", 0x48), GrpNoun("c", 0x48), che(), che()});
    // Here "che" sits at tokens 0, 4 and 5, and no report is expected. The first sentence, with
    // "che" at 1, 2 and 4, gave one.
    EXPECT_TRUE(errors.empty()) << GrpJoin(errors);
}

TEST_F(GramitRulePasses, StageZeroRunsOnlyTheNounGroupRule)
{
    // All groups go on, so the one expected report must be the only thing the chosen stage finds.
    for (int g = 0; g < kGramitRuleCount; ++g) Switch(g, 1);
    // The sentence holds a disagreeing noun group, "La casa bianco", and a "mica" after a verb.
    // Each stage of pass B has one thing to report.
    const std::vector<GrpWord> words = {GrpArticle("La", 0x48), GrpNoun("casa", 0x48),
                                        GrpSigned(GrpAdjective("bianco", 0x88), ','), GrpVerb("ho", "avere"),
                                        GrpAdverb("mica"), GrpNoun("fame", 0x48)};
    GramitSentenceSteps steps = Steps();
    // Passes A and C are emptied and pass B forwards only stage 0. The single report can then only
    // come from that stage.
    steps.passA = GrpNothing;
    steps.passC = GrpNothing;
    steps.passB = GrpOnlyStage0;
    // GramitSentenceSteps is held by value, so editing the local copy changes nothing until
    // GramitSetSentenceSteps installs it.
    GramitSetSentenceSteps(steps);
    std::vector<std::string> errors = Analyse(words);
    ASSERT_EQ(errors.size(), 1u) << GrpJoin(errors);
    // Group 29 is the noun-group agreement rule exercised by the GramitNounGroups tests.
    EXPECT_EQ(errors[0].substr(0, 4), "29: ");

    // With stage 1 installed instead, the same words give a single group 28 report from "mica"
    // after "ho".
    steps.passB = GrpOnlyStage1;
    GramitSetSentenceSteps(steps);
    errors = Analyse(words);
    ASSERT_EQ(errors.size(), 1u) << GrpJoin(errors);
    EXPECT_EQ(errors[0].substr(0, 4), "28: ");
}

TEST_F(GramitRulePasses, RuleWithItsGroupOffReportsOnceAndStops)
{
    // "mica" occurs twice, each time after a form of avere. The first has a comma after it.
    const std::vector<GrpWord> words = {GrpVerb("Ho", "avere"), GrpSigned(GrpAdverb("mica"), ','), GrpVerb("ho", "avere"),
                                        GrpAdverb("mica"), GrpNoun("fame", 0x48)};
    GramitSentenceSteps steps = Steps();
    steps.passA = GrpNothing;
    steps.passC = GrpNothing;
    // Only the mica check runs, so the report count below is its own.
    steps.passB = GrpMicaOnly;
    GramitSetSentenceSteps(steps);
    const struct {
        BYTE sw;
        size_t reports;
    } cases[] = {{0, 1}, {1, 2}};
    for (const auto& c : cases) {
        // The group's switch is the only thing changed between the two runs of the same words.
        Switch(28, c.sw);
        const std::vector<std::string> errors = Analyse(words);
        EXPECT_EQ(errors.size(), c.reports) << "switch " << int{c.sw} << GrpJoin(errors);
    }
}

TEST_F(GramitRulePasses, NoWordsNoMatch)
{
    for (int g = 0; g < kGramitRuleCount; ++g) Switch(g, 1);
    Switch(1, 2);
    g_aProfileLimits[2] = 0;
    // With the same settings as the one-word test, including profile limit 2 at 0, an empty
    // sentence gives no report at all.
    const std::vector<std::string> errors = Analyse({});
    EXPECT_TRUE(errors.empty()) << GrpJoin(errors);
}

// A fixture for the single checks. Each test sets the group it needs before running its sentences.
class GramitChecks : public GrpPassTest {};

TEST_F(GramitChecks, NumbersInDigits)
{
    // Every non-number word in these cases is a noun with code 0x88. Only the number tokens and
    // their neighbours vary.
    const auto word = [](const char* t) { return GrpNoun(t, 0x88); };
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        std::vector<std::string> alternatives;
    } cases[] = {
        {"ho 3 anni", {GrpVerb("Ho", "avere"), GrpNumber("3"), word("anni")}, {"tre"}},
        {"the digit mark in byte 3", {GrpVerb("Ho", "avere"), {"3", GrpBytes({3, 0, 1, 2})}, word("anni")}, {"tre"}},
        {"no digit mark", {GrpVerb("Ho", "avere"), {"3", GrpBytes({3, 0, 1, 0})}, word("anni")}, {}},
        {"a separator without digits", {GrpVerb("Ho", "avere"), GrpNumber(","), word("anni")}, {}},
        {"a sentence's first token is not checked", {GrpNumber("3"), word("anni")}, {}},
        {"ore 3", {GrpPreposition("Alle"), word("ore"), GrpNumber("3"), GrpVerb("parto", "partire")}, {}},
        {"n. 3", {GrpVerb("Vedi", "vedere"), word("n."), GrpNumber("3")}, {}},
        {"3 maggio", {GrpArticle("Il", 0x88), GrpNumber("3"), word("maggio")}, {}},
        {"3 metri", {GrpVerb("Corro", "correre"), GrpNumber("3"), word("metri")}, {}},
        {"Luigi 3", {GrpPreposition("Con"), word("Luigi"), GrpNumber("3")}, {}},
        {"3,5", {GrpVerb("Ho", "avere"), GrpNumber("3,5"), word("euro")}, {}},
        {"125", {GrpVerb("Ho", "avere"), GrpNumber("125"), word("anni")}, {}},
        {"a number glued to an unknown word",
         {GrpVerb("Ho", "avere"), {"xyz", GrpBytes({3, 0, 1, 0})}, GrpGlued(GrpNumber("3"))}, {}},
        {"a number glued to one the check has not seen",
         {GrpVerb("Ho", "avere"), GrpNumber("3"), GrpGlued({"4", GrpBytes({3, 0, 1, 0})})}, {}},
        {"four numbers in a row: two reports",
         {GrpVerb("Conto", "contare"), GrpNumber("1"), GrpNumber("2"), GrpNumber("3"), GrpNumber("4"), word("volte")},
         {"uno", "due"}},
        {"3 e 4 anni", {GrpVerb("Ho", "avere"), GrpNumber("3"), GrpConjunction("e"), GrpNumber("4"), word("anni")},
         {"tre", "quattro"}},
        {"ore 3 e 4: the earlier number stays, so does the later",
         {word("Ore"), GrpNumber("3"), GrpConjunction("e"), GrpNumber("4")}, {}},
    };
    // Group 61 is the digits check. Per the cases, a single digit after a word gets its
    // spelled-out name. Decimals, three-digit numbers, a sentence's first token, and digits after
    // "ore" or "n." or before "maggio" or "metri" do not.
    Switch(61, 1);
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Analyse(c.words);
        // The number of reports must equal the number of expected alternatives. A case with an
        // empty list expects silence.
        ASSERT_EQ(errors.size(), c.alternatives.size()) << c.name << GrpJoin(errors);
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].substr(0, 4), "61: ") << c.name;
            // Alternatives(i) returns the i-th report's proposed text. In "3 e 4 anni" the two
            // reports come in sentence order, with "tre" then "quattro".
            EXPECT_EQ(Alternatives(static_cast<int>(i)), c.alternatives[i]) << c.name;
        }
    }
    // With group 61 off, the first case ("ho 3 anni"), which reported above, reports nothing.
    Switch(61, 0);
    EXPECT_TRUE(Analyse(cases[0].words).empty());
}

TEST_F(GramitChecks, WordsAndForms)
{
    // Nouns share one code, and verbs share the lemma "x". Only each word's text and kind matter
    // to these checks.
    const auto noun = [](const char* t) { return GrpNoun(t, 0x48); };
    const auto verb = [](const char* t) { return GrpVerb(t, "x"); };
    const struct {
        const char* name;
        int group;
        BYTE value;
        std::vector<GrpWord> words;
        const char* found;  // null: nothing
        const char* alternatives;
    } cases[] = {
        {"faccia a faccia", 14, 1,
         {GrpPronoun("Ci", 'r'), verb("siamo"), verb("visti"), noun("faccia"), GrpPreposition("a"), noun("faccia")},
         "14: Uso errato della preposizione \"a\".", "a faccia a faccia"},
        {"da faccia a faccia", 14, 1,
         {verb("Parlano"), GrpPreposition("da"), noun("faccia"), GrpPreposition("a"), noun("faccia")}, nullptr, ""},
        {"faccia a faccia, switch 14 at 2", 14, 2,
         {verb("Visti"), noun("faccia"), GrpPreposition("a"), noun("faccia")}, nullptr, ""},
        {"per\xF2 first", 1, 2, {GrpAdverb("Per\xF2"), verb("piove")}, "1: Inizio di frase", ""},
        {"quindi first", 1, 2, {GrpAdverb("Quindi"), verb("piove")}, "1: Inizio di frase", ""},
        {"a conjunction first", 1, 2, {GrpConjunction("Ma"), verb("piove")}, "1: Inizio di frase", ""},
        {"per\xF2 first, switch 1 at 1", 1, 1, {GrpAdverb("Per\xF2"), verb("piove")}, nullptr, ""},
        {"per poco cadevo", 28, 1,
         {GrpPreposition("Per"), GrpAdverb("poco"), verb("cadevo"), GrpJoined("dalla", 0x48, "da"), noun("sedia")},
         "28: Uso di \"per poco\".", ""},
        {"per poco non cadevo", 28, 1,
         {GrpPreposition("Per"), GrpAdverb("poco"), GrpAdverb("non"), verb("cadevo"), GrpJoined("dalla", 0x48, "da"),
          noun("sedia")},
         nullptr, ""},
        {"per poco non mi cadeva", 28, 1,
         {GrpPreposition("Per"), GrpAdverb("poco"), GrpAdverb("non"), GrpPronoun("mi", 'r'), verb("cadeva")}, nullptr,
         ""},
        {"Lei then Voi", 13, 1,
         {GrpPronoun("Lei", 's'), verb("sa"), GrpConjunction("che"), GrpPronoun("Voi", 's'), verb("sapete")},
         "13: Uso della persona di cortesia", ""},
        {"Lei twice", 13, 1, {GrpPronoun("Lei", 's'), verb("sa"), GrpConjunction("che"), GrpPronoun("Lei", 's')},
         nullptr, ""},
        {"lei and voi in lower case", 13, 1,
         {GrpPronoun("lei", 's'), verb("sa"), GrpConjunction("che"), GrpPronoun("voi", 's')}, nullptr, ""},
        {"Le then a verb with Vi", 13, 1,
         {GrpPronoun("Le", 't'), verb("dico"), {"dirVi", GrpBytes({5, 0, '1', 'a', 0, 0, 'V', 'F', 0, 'S'}) + "dire" +
                                                          std::string(1, '\0') + "Vi" + std::string(1, '\0')}},
         "13: Uso della persona di cortesia", ""},
        {"mica after a verb", 28, 1, {verb("Ho"), GrpAdverb("mica"), noun("fame")}, "28: Uso di \"mica\".", ""},
        {"non ... mica", 28, 1, {GrpAdverb("Non"), verb("ho"), GrpAdverb("mica"), noun("fame")}, nullptr, ""},
        {"non mi ... mica", 28, 1, {GrpAdverb("Non"), GrpPronoun("mi", 'r'), verb("piace"), GrpAdverb("mica")}, nullptr,
         ""},
        {"non, then mica", 28, 1,
         {GrpSigned(GrpAdverb("Non"), ','), verb("ho"), GrpAdverb("mica"), noun("fame")}, "28: Uso di \"mica\".", ""},
    };
    // Each case gives a group, its switch value, the words, the report text expected (null for
    // none) and the alternatives. ExpectOne runs the words and checks them against these.
    for (const auto& c : cases) ExpectOne(c.name, c.group, c.value, c.words, c.found, c.alternatives);
}

TEST_F(GramitChecks, ReportCheckAnswersByTheGroupsSwitch)
{
    const std::vector<GrpWord> words = {GrpVerb("Ho", "avere"), GrpAdverb("mica"), GrpNoun("fame", 0x48)};
    (void)Analyse(words);  // a sentence in the table for the reports below
    // The last-token marker goes to -1 and every rule switch is cleared. Only group 28 is then
    // given value 2, so each answer below depends on one switch.
    g_nLastToken = -1;
    std::memset(g_aRuleSwitches, 0, sizeof g_aRuleSwitches);
    g_aRuleSwitches[28] = 2;
    const struct {
        BYTE group;
        int answer;
    } cases[] = {{28, 0}, {29, 1}, {200, 0}};
    for (const auto& c : cases) {
        // The check takes its group from the global g_nRuleGroup, not from an argument, so the
        // global must be set before each call.
        g_nRuleGroup = c.group;
        EXPECT_EQ(GramitReportCheck(), c.answer) << int{c.group};
    }
}

class GramitNounGroups : public GrpPassTest {
protected:
    void SetUp() override
    {
        GrpPassTest::SetUp();
        // Group 29 is switched on after the base setup, so every test in this fixture starts with
        // the agreement rule able to report.
        Switch(29, 1);
    }
    // The word with the lexicon reference of its lemma.
    static GrpWord Lemma(GrpWord w, const char* lemma)
    {
        // GramitLookupWord supplies the lemma's lexicon reference in place of the word's own.
        // Cases that use it get alternatives in both agreements, such as "Il gatto bianco|La gatta
        // bianca".
        w.reference = GramitLookupWord(lemma);
        return w;
    }
};

TEST_F(GramitNounGroups, CorrectionsOfADisagreeingGroup)
{
    // A verb with lemma essere, built fresh for each case that needs it.
    const auto verb = [] { return GrpVerb("\xE8", "essere"); };
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        const char* alternatives;  // null: no report
    } cases[] = {
        {"la casa bianco",
         {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), GrpAdjective("bianco", 0x88), verb(),
          GrpAdjective("grande", 0x08)},
         "La casa bianca"},
        {"la casa bianca", {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), GrpAdjective("bianca", 0x48), verb()}, nullptr},
        {"one alternative per agreement found",
         {GrpArticle("Il", 0x88), GrpNoun("gatto", 0x88), Lemma(GrpAdjective("bianca", 0x48), "bianco")},
         "Il gatto bianco|La gatta bianca"},
        {"an alternative that leaves a word as written is dropped",
         {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), GrpAdjective("grande", 0x88)}, ""},
        {"an elided article joins the next word",
         {GrpArticle("La", 0x48), Lemma(GrpNoun("amica", 0x48), "amico"), GrpAdjective("bello", 0x88)},
         "L'amica bella|L'amico bello"},
        {"an elided article that is no longer elided",
         {GrpArticle("Un'", 0x48), GrpGlued(GrpNoun("amico", 0x88))}, "Un'amica|Un amico"},
        {"no alternative repeats the group as written",
         {GrpArticle("L'", 0xC8), GrpGlued(GrpNoun("amico", 0x88)), Lemma(GrpAdjective("bella", 0x48), "bello")},
         "L'amico bello|L'amica bella"},
        {"four counted words: no proposal",
         {GrpArticle("La", 0x48), GrpAdjective("bello", 0x88), GrpAdjective("grande", 0x88), GrpNoun("casa", 0x48)}, ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Analyse(c.words);
        // A null alternatives field means the sentence must produce no report at all.
        if (!c.alternatives) {
            EXPECT_TRUE(errors.empty()) << c.name << GrpJoin(errors);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name << GrpJoin(errors);
        // Every report here must come from group 29, whatever its wording.
        EXPECT_EQ(errors[0].substr(0, 4), "29: ") << c.name;
        // Alternatives are joined with "|", one per agreement found. An alternative that
        // reproduces the words as written is left out, which can leave the string empty.
        EXPECT_EQ(Alternatives(0), c.alternatives) << c.name << GrpJoin(errors);
    }
    // The four-counted-words case, which proposes nothing, reports rule 2502. The three-word
    // disagreement of cases[0] reports rule 2503.
    const std::vector<std::string> four = Analyse(cases[7].words);
    EXPECT_TRUE(GrpHas(four, {"Violata regola 2502"})) << GrpJoin(four);
    const std::vector<std::string> three = Analyse(cases[0].words);
    EXPECT_TRUE(GrpHas(three, {"Violata regola 2503"})) << GrpJoin(three);
}

TEST_F(GramitNounGroups, VoteAndFilling)
{
    // The agreement a group votes shows in the gender and number it gives
    // the word "grande" (singular, no gender) at its end.
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        int last;
        int filled;
    } cases[] = {
        {"article and adjective against a noun: a tie, masculine",
         {GrpArticle("il", 0x88), GrpAdjective("bello", 0x88), GrpNoun("casa", 0x48), GrpAdjective("grande", 0x08)}, 3,
         0x88},
        {"an adjective alone against a noun: feminine",
         {GrpAdjective("bello", 0x88), GrpNoun("casa", 0x48), GrpAdjective("grande", 0x08)}, 2, 0x48},
        {"only the first noun votes",
         {GrpArticle("la", 0x48), GrpNoun("casa", 0x48), GrpNoun("gatto", 0x88), GrpAdjective("grande", 0x08)}, 3, 0x48},
        {"a word with neither takes both", {GrpArticle("le", 0x44), GrpNoun("case", 0x44), GrpAdjective("grandi", 0)}, 2,
         0x44},
    };
    // With group 29 at 0, nothing is reported. The pass still fills the trailing word's agreement,
    // and that filled value shows which side the group voted for.
    Switch(29, 0);
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Analyse(c.words);
        EXPECT_TRUE(errors.empty()) << c.name << GrpJoin(errors);
        // For example, with article and adjective at 0x88 against the noun's 0x48 (a tie), the
        // last word gets 0x88. With the adjective alone against the noun, it gets 0x48.
        EXPECT_EQ(Agreement(c.last), c.filled) << c.name;
    }
    // Switch 29 on: the second noun is neither counted nor reported.
    Switch(29, 1);
    // With 29 back at 1, the case with two nouns still gives no report and fills 0x48. The second
    // noun, "gatto", neither votes nor counts as a disagreement.
    const std::vector<std::string> errors = Analyse(cases[2].words);
    EXPECT_TRUE(errors.empty()) << GrpJoin(errors);
    EXPECT_EQ(Agreement(3), 0x48);
}

TEST_F(GramitNounGroups, OnlyTheFirst150GroupsAreFilled)
{
    // 140 one-noun groups, then 80 groups of an article and a noun without
    // gender: the 10th of these is group 150, the last one filled.
    std::vector<GrpWord> words;
    // Tokens 0 to 139 are single nouns, each ended by a comma, which makes 140 one-word groups.
    for (int i = 0; i < 140; ++i) words.push_back(GrpSigned(GrpNoun("casa", 0x48), ','));
    // Pair k (counting from 0) puts an article at 140 + 2k and a noun with code 0x08 at 141 + 2k,
    // and is group 141 + k.
    for (int i = 0; i < 80; ++i) {
        words.push_back(GrpArticle("il", 0x88));
        words.push_back(GrpSigned(GrpNoun("x", 0x08), ','));
    }
    // 140 + 2 × 80 = 300 tokens, indices 0 to 299.
    ASSERT_EQ(words.size(), 300u);
    const std::vector<std::string> errors = Analyse(words, 0, true);
    EXPECT_TRUE(errors.empty()) << GrpJoin(errors);
    // The whole sentence was read, up to its last token.
    EXPECT_EQ(g_nLastToken, 299);
    // Pair 9 is group 150. Its noun at 159 takes the article's 0x88. Pair 10 is group 151, so its
    // noun at 161 keeps its own 0x08, and so does the last noun at 299.
    EXPECT_EQ(Agreement(141 + 2 * 9), 0x88);
    EXPECT_EQ(Agreement(141 + 2 * 10), 0x08);
    EXPECT_EQ(Agreement(299), 0x08);
}

class GramitStyle : public GrpPassTest {};

TEST_F(GramitStyle, LongSentences)
{
    Switch(3, 1);
    const struct {
        int words;
        size_t reports;
    } cases[] = {{40, 0}, {41, 1}};
    for (const auto& c : cases) {
        const std::vector<std::string> errors = Analyse(GrpNouns(c.words));
        ASSERT_EQ(errors.size(), c.reports) << c.words << GrpJoin(errors);
        if (c.reports) {
            // The message is checked in full, group prefix included.
            EXPECT_EQ(errors[0], "3: Violata regola 2637") << c.words;
        }
    }
    // At 2 the group no longer reports a 41-word sentence.
    Switch(3, 2);
    EXPECT_TRUE(Analyse(GrpNouns(41)).empty());
}

TEST_F(GramitStyle, OpeningsOverOneTextsSentences)
{
    // At 1 the variety group runs the openings check across sentences.
    Switch(15, 1);
    const auto sentence = [](const char* first) {
        // Each sentence is a two-word sentence, so the first word is the only thing that differs
        // between runs.
        return std::vector<GrpWord>{GrpAdverb(first), GrpVerb("piove", "piovere")};
    };
    // Sentences of one text start after position 0; a new text starts at 0.
    const struct {
        const char* first;
        WORD start;
        size_t reports;
    } steps[] = {
        {"Poi", 0, 0},  {"Poi", 20, 0}, {"Ora", 40, 0},  {"Poi", 60, 1}, {"poi", 80, 1},
        {"Poi", 0, 0},  {"Poi", 20, 0}, {"Poi", 40, 1},
    };
    int i = 0;
    // "Poi" opens the sentences at 0, 20 and 60 with "Ora" between, and only the third "Poi" (at
    // 60) is reported. Lower-case "poi" at 80 counts as the same opening. The start at 0 empties
    // the table, so only the third "Poi" after it is reported again.
    for (const auto& s : steps) {
        // The second argument is the sentence's start position. A start of 0 begins a new text.
        const std::vector<std::string> errors = Analyse(sentence(s.first), s.start);
        EXPECT_EQ(errors.size(), s.reports) << "sentence " << i << GrpJoin(errors);
        if (s.reports) {
            EXPECT_TRUE(GrpHas(errors, {"15: Violata regola 2638"})) << GrpJoin(errors);
        }
        ++i;
    }
    // A first word of 40 characters is cut to 30 in its slot.
    const std::string long40(40, 'a');
    (void)Analyse(sentence(long40.c_str()), 0);
    // Slot 0 keeps only the first 30 of the 40 characters.
    EXPECT_EQ(std::string(g_aOpenings[0]), std::string(30, 'a'));
}

TEST_F(GramitStyle, JunctionsAndCommas)
{
    // Verbs default to kind 'V'. The auxiliary case passes 'C' for "ho".
    const auto verb = [](const char* t, char kind = 'V') { return GrpVerb(t, "x", kind); };
    const struct {
        const char* name;
        int group;
        std::vector<GrpWord> words;
        const char* found;  // null: nothing
        const char* alternatives;
    } cases[] = {
        {"infatti opening a sentence", 57, {GrpConjunction("Infatti"), verb("piove")}, "57: Violata regola 2647", "Infatti,"},
        {"infatti inside a sentence", 57, {verb("Piove"), GrpConjunction("infatti"), GrpAdverb("forte")},
         "57: Violata regola 2647", ", infatti,"},
        {"infatti between commas", 57,
         {GrpSigned(verb("Piove"), ','), GrpSigned(GrpConjunction("infatti"), ','), GrpAdverb("forte")}, nullptr, ""},
        {"in effetti without a comma", 57, {GrpPreposition("In"), GrpNoun("effetti", 0x84), verb("piove")},
         "57: Violata regola 2647", "In effetti,"},
        {"in effetti, with its comma", 57,
         {GrpPreposition("In"), GrpSigned(GrpNoun("effetti", 0x84), ','), verb("piove")}, nullptr, ""},
        {"a comma between auxiliary and participle", 57,
         {GrpPronoun("Io", 's'), GrpSigned(verb("ho", 'C'), ','), verb("mangiato")}, "57: Violata regola 2623", " "},
        {"a comma after an article", 57, {GrpSigned(GrpArticle("Il", 0x88), ','), GrpNoun("gatto", 0x88), verb("dorme")},
         "57: Violata regola 2624", " "},
        {"two prepositions", 37, {verb("Vado"), GrpJoined("nel", 0x88, "in"), GrpArticle("il", 0x88), GrpNoun("bosco", 0x88)},
         "37: ", ""},
        {"a verb after a preposition", 42, {GrpPreposition("Per"), verb("mangia"), GrpNoun("pane", 0x88)},
         "42: ", ""},
        {"a verb after il that reads as a noun", 42,
         {GrpArticle("Il", 0x88), GrpVerb("canto", "cantare", 'V', 0, 0x10), GrpAdverb("piace")}, nullptr, ""},
        {"the same after un", 42, {GrpArticle("Un", 0x88), GrpVerb("canto", "cantare", 'V', 0, 0x10), GrpAdverb("piace")},
         "42: ", ""},
        {"a capital after a colon", 54, {GrpSigned(verb("Dico"), ':'), GrpAdverb("Sempre"), verb("piove")},
         "54: Violata regola 2625", "sempre"},
        {"a listed name after a colon", 54, {GrpSigned(verb("Dico"), ':'), GrpNoun("Mario", 0x89), verb("piove")}, nullptr,
         ""},
        {"a noun and the article after it", 29,
         {verb("Vedo"), GrpConjunction("e"), GrpNoun("gatto", 0x88), GrpArticle("la", 0x48), GrpNoun("casa", 0x48)},
         "29: Violata regola 2645", ""},
    };
    // Every case runs with its group at 1. The alternatives show the repair: a comma added after
    // "Infatti" or "In effetti", commas around an inner "infatti", a space in place of a misplaced
    // comma, and a lower-case first word after a colon.
    for (const auto& c : cases) ExpectOne(c.name, c.group, 1, c.words, c.found, c.alternatives);
}

TEST_F(GramitStyle, WordStyle)
{
    // The subtype is ORed into the noun code 0x88. The cases pass 1 or 2.
    const auto noun = [](const char* t, int subtype) { return GrpNoun(t, 0x88 | subtype); };
    const auto verb = [](const char* t) { return GrpVerb(t, "x"); };
    // The same form "fu", of kind 'C' with flag 0x10, is shared by both passive cases and by the
    // span checks at the end.
    const auto passive = GrpVerb("fu", "essere", 'C', 0x10);
    const struct {
        const char* name;
        int group;
        std::vector<GrpWord> words;
        std::vector<std::string> found;
        const char* alternatives;
    } cases[] = {
        {"surname before first name", 14, {noun("Rossi", 2), noun("Mario", 1), verb("parla")},
         {"14: Violata regola 2626"}, "Mario Rossi"},
        {"Via before a name", 14, {noun("Via", 2), noun("Mario", 1), verb("parte")}, {}, ""},
        {"a name the lexicon knows", 14, {noun("Rossi", 2), noun("Giulia", 1), verb("parla")}, {}, ""},
        {"a name the lexicon knows, after an article", 14, {GrpArticle("la", 0x48), noun("Giulia", 1), verb("parla")}, {},
         ""},
        {"an article before a first name", 14, {GrpArticle("il", 0x88), noun("Mario", 1), verb("parla")},
         {"14: Violata regola 2629"}, "Mario"},
        {"a joined preposition before a first name", 14,
         {verb("Parlo"), GrpJoined("della", 0x48, "di"), noun("Francesca", 1)}, {"14: Violata regola 2630"},
         "di Francesca"},
        {"-izzazione", 11, {GrpArticle("La", 0x48), GrpNoun("ottimizzazione", 0x48), verb("serve")},
         {"11: Violata regola 2627"}, ""},
        {"organizzazione", 11, {GrpArticle("La", 0x48), GrpNoun("organizzazione", 0x48), verb("serve")}, {}, ""},
        {"de-...-izzare", 34, {GrpVerb("Demonizzano", "demonizzare"), GrpVerb("destabilizzano", "destabilizzare")},
         {"34: Violata regola 2628"}, ""},
        {"a noun three times", 15,
         {GrpNoun("Casa", 0x48), verb("dice"), GrpNoun("casa", 0x48), verb("fa"), GrpNoun("casa", 0x48)},
         {"15: Violata regola 2632", "15: Violata regola 2632"}, ""},
        {"a passive form up to its verb", 2,
         {GrpPronoun("Io", 's'), passive, GrpAdverb("molto"), GrpVerb("amato", "amare"), GrpNoun("oggi", 0x88)},
         {"2: Violata regola 2633"}, ""},
        {"a passive form at the sentence's end", 2, {GrpPronoun("Io", 's'), passive}, {"2: Violata regola 2633"}, ""},
        {"a foreign adjective", 10, {GrpNoun("Casa", 0x48), {"chic", GrpBytes({4, 0x08, 0x48, 0}), 0, false, 100}},
         {"10: Violata regola 2646"}, ""},
    };
    for (const auto& c : cases) {
        // Every profile switch is zeroed before each case and only the case's group is turned on,
        // so other groups cannot add to the count.
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(c.group, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        ASSERT_EQ(errors.size(), c.found.size()) << c.name << GrpJoin(errors);
        for (size_t i = 0; i < errors.size(); ++i) {
            // Reports are matched by prefix, since each case gives only the start of the message.
            EXPECT_EQ(errors[i].substr(0, c.found[i].size()), c.found[i]) << c.name << GrpJoin(errors);
            // Only the first report's alternatives are compared. The noun-repetition case produces
            // two reports with the same text.
            if (i == 0) {
                EXPECT_EQ(Alternatives(0), c.alternatives) << c.name;
            }
        }
    }
    // The passive's span ends at its main verb, or at the last word.
    Switch(2, 1);
    (void)Analyse(cases[10].words);
    // When a main verb follows, the span of the passive report covers "fu molto amato", 14
    // characters.
    EXPECT_EQ(GsBlock(m_sentence).SpanLength(0, 0), static_cast<int>(std::string("fu molto amato").size()));
    (void)Analyse(cases[11].words);
    // With no main verb after "fu", the span stops at the last word, giving the 2 characters of
    // "fu".
    EXPECT_EQ(GsBlock(m_sentence).SpanLength(0, 0), 2);
}

TEST_F(GramitStyle, SentenceMeasures)
{
    const auto mente = [] { return GrpAdverb("lentamente"); };
    // The sentence has last + 1 nouns, with -mente adverbs at 1 and 3. The adverb check reports at
    // last index 12 but not at 14.
    const auto withMente = [&](int last) {
        std::vector<GrpWord> w = GrpNouns(last + 1);
        w[1] = mente();
        w[3] = mente();
        return w;
    };
    // Commas are placed after words 5, 10, and so on. With 25 words, two commas fall on words 5
    // and 10.
    const auto withCommas = [](int words, int commas) {
        std::vector<GrpWord> w = GrpNouns(words);
        for (int i = 0; i < commas; ++i) w[5 + 5 * i].sign = ',';
        return w;
    };
    const struct {
        const char* name;
        int group;
        std::vector<GrpWord> words;
        size_t reports;
    } cases[] = {
        {"two -mente adverbs, last index 12", 4, withMente(12), 1},
        {"two -mente adverbs, last index 14", 4, withMente(14), 0},
        {"24 words without commas", 1, withCommas(24, 0), 0},
        {"25 words without commas", 1, withCommas(25, 0), 1},
        {"25 words with two commas", 1, withCommas(25, 2), 0},
    };
    for (const auto& c : cases) {
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(c.group, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        // A 25-word sentence without commas is reported, while 24 words, or 25 words with two
        // commas, are not.
        EXPECT_EQ(errors.size(), c.reports) << c.name << GrpJoin(errors);
    }
    // With P0 at 0 neither commas nor S2.
    g_aProfileLimits[0] = 0;
    // The same 25-word sentence that reported above is silent with profile limit 0 at 0.
    EXPECT_TRUE(Analyse(withCommas(25, 0)).empty());
}

TEST_F(GramitStyle, OMenoAndListsOfGroups)
{
    const struct {
        const char* name;
        int group;
        std::vector<GrpWord> words;
        const char* found;
        const char* alternatives;
    } cases[] = {
        {"o meno after a verb", 28, {GrpVerb("Viene", "venire"), GrpConjunction("o"), GrpAdverb("meno")},
         "28: Violata regola 2642", "o no"},
        {"meno for tranne", 28, {GrpVerb("Vengono", "venire"), GrpNoun("tutti", 0x84), GrpAdverb("meno"), GrpNoun("Rossi", 0x8B, 3)},
         "28: Violata regola 2649", "tranne|fuorch\xE9"},
        {"two noun groups side by side", 4,
         {GrpArticle("Il", 0x88), GrpNoun("gatto", 0x88), GrpArticle("il", 0x88), GrpNoun("cane", 0x88),
          GrpVerb("dormono", "dormire")},
         "4: Violata regola 2640", "gatto, il|gatto e il"},
    };
    // Profile switches are cleared, the case's group is set to 1, and exactly one report with the
    // given rule and alternatives must follow.
    for (const auto& c : cases) {
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(c.group, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        ASSERT_EQ(errors.size(), 1u) << c.name << GrpJoin(errors);
        EXPECT_TRUE(GrpHas(errors, {c.found})) << c.name << GrpJoin(errors);
        // Alternatives join several proposals with "|", as in "tranne|fuorch\xE9" for "meno".
        EXPECT_EQ(Alternatives(0), c.alternatives) << c.name;
    }
}

// Two noun groups side by side: a first noun that the agreement pass marked
// as a verb's object is no list of groups.
TEST_F(GramitStyle, NounGroupsAfterTheObjectMarks)
{
    // The two noun groups "il gatto" and "il cane" are appended after the head words, so only what
    // comes before them changes from case to case.
    const auto groups = [](std::vector<GrpWord> head) {
        for (GrpWord w : {GrpArticle("il", 0x88), GrpNoun("gatto", 0x88), GrpArticle("il", 0x88), GrpNoun("cane", 0x88)})
            head.push_back(w);
        return head;
    };
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        bool reported;
    } cases[] = {
        {"before the verb: not marked", [&] {
             // Groups before the verb are not marked as its object, so the list-of-groups rule
             // reports them.
             std::vector<GrpWord> w = groups({});
             w.push_back(GrpVerb("dormono", "dormire"));
             return w;
         }(), true},
        {"after the verb: its object", groups({GrpVerb("Vedo", "vedere")}), false},
        {"after a verb and a comma: no object", groups({GrpSigned(GrpVerb("Dorme", "dormire"), ',')}), true},
    };
    // Only group 4 is on. Each case checks just whether rule 2640 appears.
    for (const auto& c : cases) {
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(4, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        EXPECT_EQ(GrpHas(errors, {"4: Violata regola 2640"}), c.reported) << c.name << GrpJoin(errors);
    }
}

// Rule 2643, a pronoun of type p without its verb: each condition.
TEST_F(GramitStyle, PronounWithoutItsVerb)
{
    GrpWord che = GrpPronoun("che", 'v');
    // The reference is taken from entry 7 of g_aFunctionWordCodes. With it, the "before che" case
    // expects a report.
    che.reference = g_aFunctionWordCodes[7];
    const GrpWord me = GrpPronoun("me", 'p');
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        bool reported;
    } cases[] = {
        {"before a noun", {GrpVerb("Parla", "parlare"), me, GrpNoun("casa", 0x48), GrpAdverb("ora")}, true},
        {"before a verb", {GrpNoun("Lei", 0x48), me, GrpVerb("parla", "parlare"), GrpAdverb("ora")}, false},
        {"the last word", {GrpVerb("Parla", "parlare"), GrpAdverb("ora"), me}, false},
        {"before the adverb non", {GrpVerb("Parla", "parlare"), me, GrpAdverb("non", 'l'), GrpNoun("casa", 0x48)}, false},
        {"before another adverb", {GrpVerb("Parla", "parlare"), me, GrpAdverb("ora"), GrpNoun("casa", 0x48)}, true},
        {"before che", {GrpVerb("Parla", "parlare"), me, che, GrpNoun("casa", 0x48)}, true},
        {"before another pronoun", {GrpVerb("Parla", "parlare"), me, GrpPronoun("lo", 't'), GrpNoun("casa", 0x48)}, false},
        {"a pronoun of type t", {GrpVerb("Parla", "parlare"), GrpPronoun("lo", 't'), GrpNoun("casa", 0x48), GrpAdverb("ora")}, false},
    };
    for (const auto& c : cases) {
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(51, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        // Message 176 flags the pronoun and the word after it.
        EXPECT_EQ(GrpHas(errors, {"51: ", "{me "}), c.reported) << c.name << GrpJoin(errors);
        // A reported case gives exactly one report, and a non-reported case gives none, so no
        // other rule of group 51 interferes.
        EXPECT_EQ(errors.size(), c.reported ? 1u : 0u) << c.name << GrpJoin(errors);
        if (c.reported) {
            // The report proposes nothing: its alternatives string is empty.
            EXPECT_EQ(Alternatives(0), "") << c.name;
        }
    }
    // With the spelling switch 52 off the check reports nothing.
    ASSERT_EQ(Analyse(cases[0].words).size(), 1u);
    // The count is taken after the first case's run has reported once.
    const int before = g_nErrorCount;
    g_aRuleSwitches[52] = 0;
    // The rule is called directly, outside Analyse, on the sentence left by the call above. The
    // error count is compared before and after the call.
    GramitRuleMenoAndLists();
    EXPECT_EQ(g_nErrorCount, before);
}
