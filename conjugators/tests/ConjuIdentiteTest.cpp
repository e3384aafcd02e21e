// The identity check's rule: which words are built on the verb asked.
#include <gtest/gtest.h>

#include "ConjuIdentite.h"

namespace {

// Each rule set lists the infinitive endings, the syllables that may be set aside, and the listed
// alternations. For riscrivere, "ere" is taken off to leave "riscriv", and the stem up to its last
// vowel is "riscr". So "riscrissi" passes and "scrivo" fails.
const ReglesIdentite kItalien{{"are", "ere", "ire", "rre"}, {}, {{"gliere", {"lg", "ls", "lt"}}}};
// The German "ge" and "zu" are set aside: for aufstehen the stem is "aufst", and "aufgestanden"
// with "ge" removed reads "aufstanden", which begins with it.
const ReglesIdentite kAllemand{{"en", "n"}, {"ge", "zu"}, {{"sein", {"bin", "bist", "ist", "war", "wär", "wes"}}}};
const ReglesIdentite kNeerlandais{{"en", "n"}, {"ge-", "ge"}, {{"zijn", {"ben", "bent", "is", "was", "war", "wees"}}}};
const ReglesIdentite kFrancais{{"oir", "er", "ir", "re"}, {}, {}};
const ReglesIdentite kEspagnol{{"ar", "er", "ir", "ír"}, {}, {{"ser", {"er", "es", "fu"}}, {"caber", {"quep"}}}};
const ReglesIdentite kAnglais{{"e"}, {}, {{"be", {"am", "is", "are", "was", "were"}}, {"go", {"went"}}}};

TEST(ConjuIdentite, WordsBuiltOnTheVerb)
{
    struct {
        const ReglesIdentite* regles;
        const char* verbe;
        const char* forme;
        bool attendu;
    } lignes[] = {
        // Another verb's words: a prefix dropped or added, another spelling, a false compound.
        {&kItalien, "riscrivere", "scrivo", false},
        {&kItalien, "mendare", "emendo", false},
        {&kItalien, "obbedire", "ubbidisco", false},
        {&kItalien, "tessere", "ero", false},
        {&kItalien, "riavere", "ho", false},
        {&kAllemand, "handhaben", "habe", false},
        {&kFrancais, "mécroire", "mécus", false},
        {&kEspagnol, "deshacer", "hice", false},
        {&kAnglais, "undertake", "took", false},
        {&kNeerlandais, "opstaan", "stond", false},
        // The verb's own words: stem-vowel changes, consonant changes after the last vowel.
        {&kItalien, "riscrivere", "riscrissi", true},
        {&kItalien, "sedere", "siedo", true},
        {&kItalien, "distinguere", "distinse", true},
        {&kItalien, "cogliere", "colgo", true},
        {&kItalien, "raccogliere", "raccolto", true},
        {&kItalien, "riuscire", "riesco", true},
        {&kAllemand, "aufstehen", "aufstand", true},
        {&kAllemand, "aufstehen", "aufgestanden", true},
        {&kAllemand, "aufstehen", "aufzustehen", true},
        {&kAllemand, "sein", "war", true},
        {&kAllemand, "sein", "gewesen", true},
        {&kAllemand, "handhaben", "gehandhabt", true},
        {&kNeerlandais, "eren", "geëerd", true},
        {&kNeerlandais, "e-mailen", "ge-e-maild", true},
        {&kNeerlandais, "mee-eten", "meeat", true},
        {&kNeerlandais, "zijn", "geweest", true},
        {&kFrancais, "recevoir", "reçois", true},
        {&kFrancais, "avoir", "eus", true},
        {&kFrancais, "mécroire", "mécrus", true},
        {&kEspagnol, "seguir", "sigo", true},
        {&kEspagnol, "ser", "fui", true},
        {&kEspagnol, "caber", "quepo", true},
        {&kEspagnol, "reunir", "reúno", true},
        {&kAnglais, "arise", "arose", true},
        {&kAnglais, "undergo", "underwent", true},
        {&kAnglais, "be", "was", true},
        {&kAnglais, "hand-knit", "hand-knitted", true},
        {&kAnglais, "cry", "cried", true},
    };
    for (const auto& l : lignes)
        EXPECT_EQ(FormeDuVerbe(l.verbe, l.forme, *l.regles), l.attendu) << l.verbe << " " << l.forme;
}

// For riavere the fixed stem is "r", so "riebbi" passes while "abbia" and "ho" fail. rifare (stem
// "r") and cogliere (stem "cogl") pass all their words. Failures come in set order, so "abbia"
// comes before "ho", and all three verbs count as checked.
TEST(ConjuIdentite, CountsVerbsAndListsTheirForeignWords)
{
    const std::map<std::string, std::set<std::string>> formes = {
        {"cogliere", {"colgo", "colsi", "cogliamo"}},
        {"riavere", {"ho", "riebbi", "abbia"}},
        {"rifare", {"rifaccio"}},
    };
    const BilanIdentite b = VerifieIdentite(formes, kItalien);
    EXPECT_EQ(b.verbes, 3u);
    ASSERT_EQ(b.echecs.size(), 1u);
    EXPECT_EQ(b.echecs.begin()->first, "riavere");
    EXPECT_EQ(b.echecs.begin()->second, (std::vector<std::string>{"abbia", "ho"}));
}

}  // namespace
