// The agreement pass over token tables the tests fill: object marks, the
// subject search, subject-verb agreement, the participle after essere and
// avere, and the predicate's number and gender.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GramitAgreementRules.h"
#include "GramitClauses.h"
#include "GramitRulePassSupport.h"
#include "GramitRulePasses.h"

namespace {

// A verb: text, infinitive, person, use ('S' plain, 'A' essere alone, 'C'
// auxiliary, 'V' participle), byte 5, mood, tense.
GrpWord GarVerb(const std::string& t, const std::string& infinitive, char person = '3', char use = 'S', int flags5 = 0,
                char mood = 'I', int tense = 0)
{
    // Bytes 0 to 9 as GrpBytes lays them, then the infinitive with its NUL: person in byte 2, byte
    // 5, use in byte 6, mood and tense in 7 and 8. Byte 9 'N' goes with no enclitic; the
    // object-marked case sets it to 'S' and adds the clitic after the infinitive.
    return {t, GrpBytes({5, 0, person, 'a', 0, flags5, use, mood, tense, 'N'}) + infinitive + std::string(1, '\0')};
}
GrpWord GarParticiple(const std::string& t, const std::string& infinitive) { return GarVerb(t, infinitive, '3', 'V', 0, 'P'); }
// A pronoun: text, kind letter, person, agreement, byte 5.
GrpWord GarPronoun(const std::string& t, char kind, char person, int agreement = 0, char b5 = 'n')
{
    // The agreement byte uses the same codes the articles and nouns take; as the case names show,
    // 0x48 is a feminine singular, 0x04 a plural without gender and 0x08 a subject without gender.
    return {t, GrpBytes({8, 0, agreement, person, kind, b5})};
}

const char kGarLexicon[] =
    "andare verb aux=e\n"
    "avere verb aux=a\n"
    "correre verb aux=a\n"
    "essere verb aux=e\n"
    "fare verb aux=a\n"
    "guardare verb aux=a\n"
    "lavare verb aux=a\n"
    "stanco adj fs=7 mp=5 fp=6\n"
    "vedere verb aux=a\n"
    "venire verb aux=e\n";
// The proposals andiamo and viene in the cases below are the rows of andare and venire given here.
const char kGarForms[] =
    "andare I 0 3 andiamo\n"
    "andare I 0 5 vanno\n"
    "essere I 0 2 \xC3\xA8\n"
    "essere I 0 5 sono\n"
    "venire I 0 2 viene\n"
    "venire I 0 5 vengono\n";

}  // namespace

class GramitAgreementRules : public GrpPassTest {
protected:
    std::vector<std::pair<std::string, std::string>> ContainerFiles() const override
    {
        // Adds the agreement verbs and stanco to the frame's lexicon text and gives FORME.TXT the
        // forms the proposals need.
        return {{"LESSICO.TXT", std::string(GrpLexicon()) + kGarLexicon}, {"FORME.TXT", kGarForms}};
    }
    std::string Flagged(int i) const
    {
        const GsBlock block(m_sentence);
        // Only the error's first span is cut from m_text.
        return m_text.substr(static_cast<size_t>(block.SpanStart(i, 0)), static_cast<size_t>(block.SpanLength(i, 0)));
    }
    // alternatives is compared only when flagged is set; in a no-error row rule still matters,
    // because 2608 turns group 29 on.
    struct Case {
        const char* name;
        std::vector<GrpWord> words;
        int rule;              // the error's rule (group 29 for 2608, else 30)
        const char* flagged;   // null: no error
        const char* alternatives;
    };
    // With switch 30 on (and 29 for rule 2608): one error of the rule over
    // flagged, or none.
    void Expect(const Case& c, BYTE agreement = 1)
    {
        // All switches are cleared first, so only group 30 runs, with 29 added for 2608; agreement
        // is the value switch 30 gets, and 0 shows the pass silent.
        std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
        Switch(30, agreement);
        if (c.rule == 2608) Switch(29, 1);
        const std::vector<std::string> errors = Analyse(c.words);
        if (!c.flagged) {
            EXPECT_TRUE(errors.empty()) << c.name << GrpJoin(errors);
            return;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name << GrpJoin(errors);
        // Each error text starts with its group before ':'; 2608 is the one rule reported under
        // group 29.
        EXPECT_EQ(errors[0].substr(0, errors[0].find(':')), c.rule == 2608 ? "29" : "30") << c.name << GrpJoin(errors);
        // The rule number follows "regola " in the error text.
        EXPECT_NE(errors[0].find("regola " + std::to_string(c.rule)), std::string::npos) << c.name << GrpJoin(errors);
        EXPECT_EQ(Flagged(0), c.flagged) << c.name << GrpJoin(errors);
        EXPECT_EQ(Alternatives(0), c.alternatives) << c.name;
    }
};

TEST_F(GramitAgreementRules, SubjectVerbAgreement)
{
    const GrpWord io = GarPronoun("Io", 's', '1'), tu = GarPronoun("tu", 's', '2');
    GrpWord inBrackets = GarVerb("corre", "correre");
    // ragazzi opens a bracket with its sign '(' and the verb closes it with ')', so the verb has
    // no subject outside the brackets.
    inBrackets.sign = ')';
    // A row of rule 30 with a null flagged expects no error at all; 2609 flags a plural verb after
    // subjects joined by o and proposes the singular.
    const Case cases[] = {
        {"Io e tu andiamo: the coordination gives '4'", {io, GrpConjunction("e"), tu, GarVerb("andiamo", "andare", '4')}, 30,
         nullptr, ""},
        {"Io e tu vanno", {io, GrpConjunction("e"), tu, GarVerb("vanno", "andare", '6')}, 2600, "vanno", "andiamo"},
        {"I ragazzi corre", {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84), GarVerb("corre", "correre")}, 2600, "corre",
         "corrono"},
        {"I ragazzi corrono", {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84), GarVerb("corrono", "correre", '6')}, 30,
         nullptr, ""},
        {"Il gatto o il cane vengono: 2609",
         {GrpArticle("Il", 0x88), GrpNoun("gatto", 0x88), GrpConjunction("o"), GrpArticle("il", 0x88),
          GrpNoun("cane", 0x88), GarVerb("vengono", "venire", '6')},
         2609, "vengono", "viene"},
        {"a verb in brackets takes no subject",
         {GrpArticle("I", 0x84), GrpSigned(GrpNoun("ragazzi", 0x84), '('), inBrackets}, 30, nullptr, ""},
        {"no subject chosen", {GrpAdverb("Ieri"), GarVerb("corre", "correre")}, 30, nullptr, ""},
        {"a clitic of a person before its verb is no subject",
         {GarPronoun("Mi", 'p', '1', 0x08), GarVerb("piace", "piacere"), GrpArticle("il", 0x88), GrpNoun("mare", 0x88)},
         30, nullptr, ""},
        {"an object-marked noun is never a candidate",
         {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84),
          [] {
              GrpWord w = GarVerb("guardalo", "guardare");
              // Byte 9 'S' and the clitic lo after the infinitive give the verb an enclitic; the
              // plural ragazzi before the singular guardalo is then not reported.
              w.attr[9] = 'S';
              w.attr += std::string("lo") + '\0';
              return w;
          }()},
         30, nullptr, ""},
    };
    for (const Case& c : cases) Expect(c);
    // A form the same in the subject's person ("sono" of io and of loro):
    // nothing reported, the verb takes the subject's person.
    Expect({"sono in '1' after a plural subject",
            {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84), GarVerb("sono", "essere", '1'), GrpAdverb("qui")}, 30,
            nullptr, ""});
    // The pass rewrote the verb's person: sono came in as '1' and reads '6' after the plural
    // subject.
    EXPECT_EQ(Agreement(2), '6');
    // With the pass's switch off nothing is reported.
    Expect({"switch 30 off", cases[2].words, 30, nullptr, ""}, 0);
}

TEST_F(GramitAgreementRules, VerbsAtDepthAreNotReported)
{
    GrpWord verb = GarVerb("corre", "correre");
    verb.lead = "\"";
    // The lead and the sign '"' put the verb inside quotes; the same sentence reports 2600 at
    // depth 0.
    verb.sign = '"';
    Expect({"a verb in quotes", {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84), verb}, 30, nullptr, ""});
    // The depth shows the quotes were seen, so the silence comes from the depth and not from a
    // missing subject.
    EXPECT_GT(g_aWordDepth[2], 0);
}

TEST_F(GramitAgreementRules, ParticipleAgreement)
{
    // Use 'C': è is the auxiliary here, unlike the predicate cases, where essere stands alone with
    // use 'A'.
    const GrpWord e = GarVerb("\xE8", "essere", '3', 'C');
    const GrpWord ho = GarVerb("ho", "avere", '1', 'C');
    // 2601 is the participle after essere, 2604 after avere with no object before it, 2605 after
    // avere with an object clitic before it. A subject without gender gets both plural forms,
    // masculine first.
    const Case cases[] = {
        {"\xE8 andato after a feminine singular subject",
         {GrpArticle("La", 0x48), GrpNoun("ragazza", 0x48), e, GarParticiple("andato", "andare")}, 2601, "andato", "andata"},
        {"\xE8 andata", {GrpArticle("La", 0x48), GrpNoun("ragazza", 0x48), e, GarParticiple("andata", "andare")}, 30,
         nullptr, ""},
        {"sono visto after a plural without gender",
         {GarPronoun("Essi", 's', '6', 0x04), GarVerb("sono", "essere", '6', 'C'), GarParticiple("visto", "vedere")}, 2601,
         "visto", "visti|viste"},
        {"\xE8 stato fatta: stato agrees, fatta does not",
         {GrpArticle("Il", 0x88), GrpNoun("libro", 0x88), e, GarParticiple("stato", "essere"),
          GarParticiple("fatta", "fare")},
         2601, "fatta", "fatto"},
        // A reflexive's participle agrees with its subject as after essere
        // alone; with si as the only subject nothing is checked.
        {"si \xE8 lavato after a feminine subject",
         {GarPronoun("Lei", 's', '3', 0x48), GarPronoun("si", 'p', '3', 0, 'r'), e, GarParticiple("lavato", "lavare")}, 2601,
         "lavato", "lavata"},
        {"si \xE8 lavata",
         {GarPronoun("Lei", 's', '3', 0x48), GarPronoun("si", 'p', '3', 0, 'r'), e, GarParticiple("lavata", "lavare")}, 30,
         nullptr, ""},
        {"si \xE8 lavato with si alone", {GarPronoun("Si", 'p', '3', 0, 'r'), e, GarParticiple("lavato", "lavare")}, 30,
         nullptr, ""},
        {"si sono lavate le mani: the participle may agree with the object",
         {GrpArticle("I", 0x84), GrpNoun("bambini", 0x84), GarPronoun("si", 'p', '6', 0, 'r'),
          GarVerb("sono", "essere", '6', 'C'), GarParticiple("lavate", "lavare"), GrpArticle("le", 0x44),
          GrpNoun("mani", 0x44)},
         30, nullptr, ""},
        {"ho vista", {GarPronoun("Io", 's', '1'), ho, GarParticiple("vista", "vedere")}, 2604, "vista", "visto"},
        {"li ho visto",
         {GarPronoun("Li", 't', '6'), ho, GarParticiple("visto", "vedere"), GrpAdverb("ieri")}, 2605, "visto", "visti"},
        {"li ho visti", {GarPronoun("Li", 't', '6'), ho, GarParticiple("visti", "vedere"), GrpAdverb("ieri")}, 30, nullptr,
         ""},
    };
    for (const Case& c : cases) Expect(c);
}

TEST_F(GramitAgreementRules, PredicateAgreement)
{
    // These forms of essere stand alone, with use 'A' and byte 5 at 6, unlike the auxiliary è of
    // the participle cases.
    const GrpWord sono = GarVerb("sono", "essere", '6', 'A', 6);
    const GrpWord e = GarVerb("\xE8", "essere", '3', 'A', 6);
    const GrpWord ragazzi[] = {GrpArticle("I", 0x84), GrpNoun("ragazzi", 0x84)};
    // 2607 flags verb and adjective together and 2606 adds the preposition between them, both with
    // no proposal; 2608 spans subject, verb and adjective. Rows of 2608 with a null flagged still
    // run group 29, so they show it silent.
    const Case cases[] = {
        {"I ragazzi sono stanco: 2607", {ragazzi[0], ragazzi[1], sono, GrpAdjective("stanco", 0x88)}, 2607, "sono stanco", ""},
        {"I ragazzi sono stanchi", {ragazzi[0], ragazzi[1], sono, GrpAdjective("stanchi", 0x84)}, 30, nullptr, ""},
        {"a complement preposition passed: 2606",
         {ragazzi[0], ragazzi[1], sono, GrpJoined("dei", 0x84, "di"), GrpAdjective("stanco", 0x88)}, 2606,
         "sono dei stanco", ""},
        {"La casa \xE8 bello: 2608", {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), e, GrpAdjective("bello", 0x88)}, 2608,
         "casa \xE8 bello", "casa \xE8 bella"},
        {"La casa \xE8 bella", {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), e, GrpAdjective("bella", 0x48)}, 2608,
         nullptr, ""},
        {"an adjective with no form: no proposal of itself",
         {GrpArticle("La", 0x48), GrpNoun("casa", 0x48), e, GrpAdjective("strano", 0x88)}, 2608, nullptr, ""},
        {"a subject without gender", {GrpNoun("gente", 0x08), e, GrpAdjective("bello", 0x88)}, 2608, nullptr, ""},
        {"a verb then a comma", {ragazzi[0], ragazzi[1], GrpSigned(sono, ','), GrpAdjective("stanco", 0x88)}, 30, nullptr,
         ""},
    };
    for (const Case& c : cases) Expect(c);
}

TEST_F(GramitAgreementRules, ObjectMarks)
{
    // Every switch, 30 included, is off for all sentences below.
    std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
    // Switch 30 off: the marks are still made, nothing is reported.
    EXPECT_TRUE(Analyse({GarPronoun("Li", 't', '6'), GarVerb("ho", "avere", '1', 'C'), GarParticiple("visto", "vedere"),
                         GrpAdverb("ieri")})
                    .empty());
    // Li is marked as an object although nothing is reported.
    EXPECT_EQ(g_aObjectMark[0], 1);
    // A clitic of kind 'p' is paired with the verb's own person.
    const struct {
        const char* name;
        std::vector<GrpWord> words;
        int clitic;
        int mark;
    } cases[] = {
        {"Domani mi lavo", {GrpAdverb("Domani"), GarPronoun("mi", 'p', '1'), GarVerb("lavo", "lavare", '1')}, 1, 0},
        {"Lui ti vede", {GarPronoun("Lui", 's', '3'), GrpAdverb("ora"), GarPronoun("ti", 'p', '2'), GarVerb("vede", "vedere")},
         2, 1},
        {"Domani ti lavi", {GrpAdverb("Domani"), GarPronoun("ti", 'p', '2'), GarVerb("lavi", "lavare", '2')}, 1, 0},
    };
    for (const auto& c : cases) {
        (void)Analyse(c.words);
        // clitic is the pronoun's token index within its sentence.
        EXPECT_EQ(g_aObjectMark[c.clitic], c.mark) << c.name;
    }
}

TEST_F(GramitAgreementRules, CandidateListHoldsTen)
{
    std::memset(g_aProfileSwitches, 0, sizeof g_aProfileSwitches);
    Switch(30, 1);
    std::vector<GrpWord> words;
    // Fourteen subjects before one verb, more than the candidate list holds; all are third
    // singular like corre, so nothing is reported.
    for (int n = 0; n < 14; ++n) words.push_back(GarPronoun("egli", 's', '3'));
    words.push_back(GarVerb("corre", "correre"));
    EXPECT_TRUE(Analyse(words).empty());
    // The count stops at the list's size instead of reaching 14.
    EXPECT_EQ(g_nSubjectCandidateCount, kGramitSubjectCandidates);
}
