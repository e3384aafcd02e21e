// The French engine: its tables and lists through the exports, the
// accent-blind comparison, the elements of each form, the edge cases of the
// spelling rules and classes, the failures and the all-forms listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurFrancais.h"
#include "CompareSansAccent.h"
#include "ConjuContrat.h"
#include "NotifierLog.h"

namespace {

// A form as "texte/type" words, "~" after a word without a space; the
// forms of a person joined by " | ".
std::string Elements(CConjugueurFrancais& c, int p)
{
    // Elements shows every element with its type number, and a "~" wherever
    // AccesElementEspaceApres is false, even on a form's last word, so the expected strings fix
    // both the split into elements and the spacing.
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        if (f > 0) s += " | ";
        for (int e = 0; e < c.NombreElements(p, f); ++e) {
            if (e > 0) s += " ";
            s += c.AccesElementChaine(p, f, e).str() + "/" + std::to_string(c.AccesElementType(p, f, e));
            if (!c.AccesElementEspaceApres(p, f, e)) s += "~";
        }
    }
    return s;
}

// The forms of a person written out (a space after a word that has one),
// joined by " / ".
std::string Ecrit(CConjugueurFrancais& c, int p)
{
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        std::string forme;
        for (int e = 0; e < c.NombreElements(p, f); ++e) {
            forme += c.AccesElementChaine(p, f, e).str();
            // Unlike Elements, this ignores the space flag of the last element, so a written form
            // never ends in a space: "s'/5~ assoyant/0~" writes as "s'assoyant".
            if (c.AccesElementEspaceApres(p, f, e) && e + 1 < c.NombreElements(p, f)) forme += " ";
        }
        s += (f > 0 ? " / " : "") + forme;
    }
    return s;
}

// Everything a conjugation leaves: result, information and special information.
std::string Tout(CConjugueurFrancais& c, bool ok)
{
    std::string s = ok ? "ok" : "false";
    // Tout puts the success flag, each person's elements, each information line and the special
    // value into one string, so two engines can be compared whole.
    for (int p = 0; p < c.NombrePersonnes(); ++p) s += "\n" + Elements(c, p);
    for (int i = 0; i < c.NombreInformations(); ++i) s += "\n" + c.AccesInformation(i).str();
    return s + "\n" + std::to_string(c.SpecialInformation());
}

}  // namespace

TEST(CConjugueurFrancaisTables, ListsThroughTheExports)
{
    CString why;
    // The tables check themselves first, and why carries the reason into the failure message.
    EXPECT_TRUE(CConjugueurFrancais::kTables.Verifie(&why)) << why.str();
    // The common checks of ConjuContrat.h run on the built library with "aimer" and "xyz": one
    // verb that conjugates and one that the Failures test shows to fail.
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "aimer", "xyz");

    CConjuBibliotheque b;
    // From here on, the engine is reached only through the library loaded under the code "FRA", as
    // a caller would reach it.
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "FRA", &why)) << why.str();
    EXPECT_EQ(b.GetLangue(), "FRA");
    CStringArray a;
    b.EnumereModes(&a);
    const std::vector<std::string> modes = {"Indicatif", "Subjonctif", "Impératif", "Participe", "Gérondif",
                                            "Infinitif"};
    ASSERT_EQ(a.GetSize(), static_cast<INT_PTR>(modes.size()));
    for (size_t i = 0; i < modes.size(); ++i) EXPECT_EQ(a[static_cast<INT_PTR>(i)].str(), modes[i]);

    struct Cas {
        int mode;
        std::vector<std::string> temps;
    };
    // External mode numbers run from 0 to 5. The Indicatif carries the three conditional tenses at
    // its positions 8 to 10, which gives it 11 tenses, while 6 and -1 fall outside.
    const Cas cas[] = {
        {0, {"Présent", "Imparfait", "Passé composé", "Plus-que-parfait", "Passé simple", "Futur simple",
             "Passé antérieur", "Futur antérieur", "Conditionnel présent", "Conditionnel passé première forme",
             "Conditionnel passé deuxième forme"}},
        {1, {"Présent", "Imparfait", "Passé", "Plus-que-parfait"}},
        {2, {"Présent", "Passé"}},
        {3, {"Présent", "Passé"}},
        {4, {"Présent", "Passé"}},
        {5, {"Présent", "Passé"}},
        {6, {}},
        {-1, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        // A stale entry goes in before each call, so the size checks prove that EnumereTemps
        // empties the array first, even for the modes that yield no tense.
        a.Add("left over");
        b.EnumereTemps(c.mode, &a);
        ASSERT_EQ(a.GetSize(), static_cast<INT_PTR>(c.temps.size()));
        for (size_t i = 0; i < c.temps.size(); ++i) EXPECT_EQ(a[static_cast<INT_PTR>(i)].str(), c.temps[i]);
    }

    // External positions: what they conjugate, and the refusals.
    struct Position {
        int mode, temps;
        bool ok;
        int personnes;
        const char* premiere;
    };
    // Each row gives an external mode and tense, whether Conjugue succeeds, the person count and
    // the written first form. (3, 1) is the past participle with two persons and (5, 0) the
    // infinitive with one, while tense 11 of the Indicatif and tense 2 of the Impératif are one
    // past the end of their lists.
    const Position positions[] = {
        {0, 8, true, 6, "j'aimerais"},   {0, 2, true, 6, "j'ai aimé"},  {3, 1, true, 2, "aimé"},
        {5, 0, true, 1, "aimer"},        {1, 2, true, 6, "que j'aie aimé"}, {6, 0, false, 0, ""},
        {0, 11, false, 0, ""},           {-1, 0, false, 0, ""},         {2, 2, false, 0, ""},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(std::to_string(p.mode) + " " + std::to_string(p.temps));
        EXPECT_EQ(b.Conjugue("aimer", 0, p.mode, p.temps, 2, 2, 0), p.ok);
        // A refused position must leave no persons, even right after a row that conjugated six.
        EXPECT_EQ(b.NombrePersonnes(), p.personnes);
        if (p.personnes > 0) {
            EXPECT_EQ(b.FormeEcrite(0, 0).str(), p.premiere);
        }
    }

    CConjugueurFrancais c;
    EXPECT_EQ(c.NomTemps(0, 8).str(), "Conditionnel présent");
    EXPECT_EQ(c.NomTemps(0, 11).str(), "");
    EXPECT_EQ(c.NomTemps(6, 0).str(), "");
    EXPECT_EQ(c.NombreVoix(), 3);
    // 23 is the sum over the external modes: 11 + 4 + 2 + 2 + 2 + 2.
    EXPECT_EQ(c.NombreTemps(), 23);
    EXPECT_EQ(c.NombreModes(), 6);
    EXPECT_EQ(c.AccesAuxiliaire(1).str(), "\xEA" "tre");  // être in 1252
    EXPECT_EQ(c.AccesAuxiliaire(2).str(), "");
    CStringArray voix;
    c.EnumereVoix(&voix);
    ASSERT_EQ(voix.GetSize(), 3);
    EXPECT_EQ(voix[2].str(), "Forme pronominale");
    CStringArray tous;
    c.EnumereModesTemps(&tous);
    ASSERT_EQ(tous.GetSize(), 23);
    // EnumereModesTemps lists all 23 tenses in flat order; the conditional entries start at index
    // 12 with a leading dash, and index 22 is the last gerund tense.
    EXPECT_EQ(tous[12].str(), "- Conditionnel présent");
    EXPECT_EQ(tous[22].str(), "Gérondif Passé");
    // With m_bNumerotationExterne cleared, the conditional becomes a mode of its own: mode 2, with
    // three tenses, which raises the number of modes from 6 to 7.
    c.m_bNumerotationExterne = 0;
    EXPECT_EQ(c.NombreModes(), 7);
    EXPECT_EQ(c.NombreTempsMode(2), 3);
    EXPECT_EQ(c.NomTemps(2, 0).str(), "Conditionnel présent");
}

TEST(CConjugueurFrancaisTexte, AccentBlindComparison)
{
    // The fold of 0x80 to 0xFF, by row of 16; 0 keeps the byte.
    const unsigned char kHaut[128] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8C, 0, 0, 'Y',
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        'A', 'A', 'A', 'A', 'A', 'A', 0, 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
        0, 'N', 'O', 'O', 'O', 'O', 'O', 0, 'O', 'U', 'U', 'U', 'U', 'Y', 0, 0,
        'A', 'A', 'A', 'A', 'A', 'A', 0xC6, 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
        0xD0, 'N', 'O', 'O', 'O', 'O', 'O', 0, 'O', 'U', 'U', 'U', 'U', 'Y', 0xDE, 'Y'};
    // The expected fold is rebuilt here without kPlis. ASCII lower case goes to upper case, a high
    // byte takes its kHaut entry when that entry is nonzero, and the result is compared as a
    // signed char, as MajusculeSansAccent returns it.
    for (int b = 0; b < 256; ++b) {
        int attendu = b;
        if (b >= 'a' && b <= 'z') attendu = b - 'a' + 'A';
        if (b >= 0x80 && kHaut[b - 0x80]) attendu = kHaut[b - 0x80];
        EXPECT_EQ(MajusculeSansAccent(static_cast<char>(b)), static_cast<signed char>(attendu)) << "byte " << b;
    }
    struct Cas {
        const char* a;
        const char* b;
        int resultat;
    };
    // A null text counts as empty, and a text that is a prefix of the other compares smaller; the
    // last row is a pair that the fold keeps apart.
    const Cas cas[] = {
        {"Résoudre", "RESOUDRE", 0}, {"ai", "aï", 0},  {"ai", "ais", -1},  {"ais", "ai", 1},
        {"être", "ETRE", 0},         {"Gérer", "GERER", 0}, {"œuvre", "ŒUVRE", 0}, {"b", "a", 1},
        {"", "", 0},                 {nullptr, "", 0},  {"š", "Š", 1},
    };
    CConjugueurFrancais c;
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.a ? k.a : "(null)") + " " + k.b);
        EXPECT_EQ(CompareSansAccent(k.a, k.b), k.resultat);
        // EgalSansCasse gets only the non-null cases and must report equal exactly when
        // CompareSansAccent gives 0.
        if (k.a) {
            EXPECT_EQ(c.EgalSansCasse(k.a, k.b), k.resultat == 0);
        }
    }
}

TEST(CConjugueurFrancaisTables, Conjugable)
{
    struct Cas {
        const char* verbe;
        bool oui;
    };
    // A reflexive prefix and upper case are accepted; a trailing space, a bare "r" and the empty
    // text are not.
    const Cas cas[] = {{"se lever", true}, {"ALLER", true}, {"ouïr", true}, {"être", true},
                       {"aller ", false},  {"xyz", false},  {"", false},    {"r", false}};
    CConjugueurFrancais c;
    for (const Cas& k : cas) EXPECT_EQ(c.Conjugable(k.verbe), k.oui) << k.verbe;
}

TEST(CConjugueurFrancaisFormes, ElementsTypesAndSpaces)
{
    struct Cas {
        const char* verbe;
        int flat;
        int options;
        int personne;
        const char* attendu;
    };
    // Flat tense indices as these cases use them: 0 to 7 the indicative (2 the passé simple, 3 the
    // futur, 4 the passé composé), 8 to 11 the subjunctive, 12 to 14 the conditional, 15 and 16
    // the imperative, 17 and 18 the infinitive, 19 and 20 the participles, 21 and 22 the gerund.
    // Types seen: 0 the verb, 1 the subject, 2 the auxiliary, 5 the reflexive pronoun, 6 que, 8
    // en, 9 the "..." marker.
    const Cas cas[] = {
        {"aimer", 0, 0, 0, "j'/1~ aime/0"},
        {"se lever", 10, 0, 0, "que/6 je/1 me/5 sois/2 levé/0"},
        {"aimer", 10, 0, 2, "qu'/6~ il/1 ait/2 aimé/0"},
        {"se lever", 15, 0, 0, "lève/0~ -toi/5"},
        {"se lever", 15, 0, 1, "levons/0~ -nous/5"},
        {"aimer", 20, 0, 0, "aimé/0"},
        {"aimer", 20, 0, 1, "ayant/2 aimé/0"},
        {"aller", 20, 0, 1, "étant/2 allé/0"},
        {"se lever", 22, 0, 0, "en/8 s'/5~ étant/2 levé/0"},
        {"se lever", 18, 0, 0, "s'/5~ être/2 levé/0"},
        {"se lever", 17, 0, 0, "se/5 lever/0"},
        {"s'asseoir", 19, 0, 0, "s'/5~ asseyant/0 | s'/5~ assoyant/0~"},
        {"aimer", 4, 1, 0, "aimé/0"},
        {"payer", 0, 2, 0, "je/1 paye/0 | paie/0"},
        {"payer", 0, 0, 3, "nous/1 payons/0"},
        {"se lever", 4, 0, 3, "nous/1 nous/5 sommes/2 levés/0"},
        {"s'asseoir", 4, 0, 3, "nous/1 nous/5 sommes/2 assis/0"},
        {"se plaire", 4, 0, 3, "nous/1 nous/5 sommes/2 plu/0"},
        {"pleuvoir", 0, 0, 0, ".../9"},
        {"se lever", 16, 0, 0, ".../9"},
        {"ficher", 20, 0, 0, "fiché/0 | fichu/0"},
    };
    CConjugueurFrancais c;
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " " + std::to_string(k.flat) + " " + std::to_string(k.personne));
        // Options 1 leave the passé composé as the bare participle, and options 2 write an
        // alternative form without repeating the subject, as the two payer rows show.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, k.options));
        EXPECT_EQ(Elements(c, k.personne), k.attendu);
    }
    // Option 4 drops the persons concerner does not have.
    ASSERT_TRUE(c.ConjugueIndex("concerner", 0, 2, 2, CONJU_SANS_NON_CONJUGABLES));
    // Option 4 keeps only the third persons, so the singular and the plural become persons 0 and
    // 1.
    ASSERT_EQ(c.NombrePersonnes(), 2);
    EXPECT_EQ(Ecrit(c, 0), "il concerne");
    EXPECT_EQ(Ecrit(c, 1), "ils concernent");
}

TEST(CConjugueurFrancaisFormes, EdgeCases)
{
    struct Cas {
        const char* verbe;
        int flat;
        int personne;
        const char* attendu;
    };
    // Each case gives a verb, a flat tense, a person and the written forms, with alternatives
    // joined by " / ". "..." stands for a form the verb lacks, such as occire's present or issir's
    // first person.
    const Cas cas[] = {
        // Elision, que, circumflex.
        {"haïr", 0, 0, "je hais"}, {"habiter", 0, 0, "j'habite"}, {"hameçonner", 0, 0, "j'hameçonne"},
        {"s'habiller", 0, 0, "je m'habille"}, {"s'habiller", 4, 2, "il s'est habillé"},
        {"s'habiller", 4, 3, "nous nous sommes habillés"}, {"hydrater", 0, 0, "j'hydrate"},
        {"aimer", 10, 0, "que j'aie aimé"}, {"aimer", 10, 5, "qu'ils aient aimé"},
        {"finir", 2, 3, "nous finîmes"}, {"rendre", 2, 4, "vous rendîtes"}, {"finir", 9, 2, "qu'il finît"},
        {"venir", 9, 2, "qu'il vînt"}, {"venir", 2, 3, "nous vînmes"}, {"aimer", 2, 3, "nous aimâmes"},
        {"aimer", 14, 0, "j'eusse aimé"}, {"aller", 18, 0, "être allé"}, {"aimer", 22, 0, "en ayant aimé"},
        {"occire", 4, 0, "j'ai occis"}, {"occire", 0, 0, "..."}, {"apparoir", 0, 2, "il appert"},
        {"chaloir", 0, 2, "il chaut"}, {"issir", 20, 0, "issu"}, {"issir", 0, 0, "..."}, {"accroire", 19, 0, "..."},
        {"pleuvoir", 0, 2, "il pleut"}, {"pleuvoir", 15, 0, "..."}, {"falloir", 21, 0, "..."},
        // Alternatives.
        {"payer", 0, 0, "je paye / je paie"}, {"payer", 3, 0, "je payerai / je paierai"},
        {"payer", 1, 0, "je payais"}, {"s'asseoir", 0, 0, "je m'assieds / je m'assois"},
        {"s'asseoir", 0, 3, "nous nous asseyons / nous nous assoyons"}, {"s'asseoir", 3, 0, "je m'assiérai / je m'assoirai"},
        {"ficher", 4, 0, "j'ai fiché / j'ai fichu"}, {"pouvoir", 0, 0, "je peux / je puis"},
        {"vouloir", 15, 0, "veux / veuille"}, {"vouloir", 15, 2, "voulez / veuillez"},
        // First group.
        {"placer", 0, 3, "nous plaçons"}, {"placer", 2, 0, "je plaçai"}, {"placer", 1, 3, "nous placions"},
        {"manger", 2, 5, "ils mangèrent"}, {"manger", 19, 0, "mangeant"}, {"commencer", 19, 0, "commençant"},
        {"envoyer", 0, 0, "j'envoie"}, {"envoyer", 3, 0, "j'enverrai"}, {"envoyer", 12, 0, "j'enverrais"},
        {"employer", 3, 0, "j'emploierai"}, {"appeler", 0, 0, "j'appelle"}, {"appeler", 3, 3, "nous appellerons"},
        {"acheter", 0, 0, "j'achète"}, {"geler", 0, 2, "il gèle"}, {"harceler", 0, 2, "il harcelle"},
        {"lever", 3, 0, "je lèverai"}, {"céder", 0, 0, "je cède"}, {"céder", 3, 0, "je céderai"},
        {"régler", 0, 0, "je règle"}, {"créer", 0, 0, "je crée"}, {"célébrer", 0, 0, "je célèbre"},
        {"aller", 0, 0, "je vais"}, {"aller", 0, 5, "ils vont"}, {"aller", 3, 0, "j'irai"},
        {"aller", 8, 0, "que j'aille"}, {"aller", 8, 3, "que nous allions"}, {"aller", 2, 0, "j'allai"},
        {"aller", 15, 0, "va"}, {"savoir", 15, 1, "sachons"},
        {"haïr", 0, 3, "nous haïssons"}, {"haïr", 1, 0, "je haïssais"}, {"haïr", 19, 0, "haïssant"},
        // Third group.
        {"répartir", 0, 3, "nous répartissons"}, {"repartir", 0, 0, "je repars"}, {"se repentir", 0, 0, "je me repens"},
        {"jaillir", 0, 5, "ils jaillissent"}, {"assaillir", 3, 0, "j'assaillirai"}, {"acquérir", 0, 0, "j'acquiers"},
        {"acquérir", 0, 5, "ils acquièrent"}, {"acquérir", 3, 0, "j'acquerrai"}, {"acquérir", 8, 0, "que j'acquière"},
        {"venir", 0, 5, "ils viennent"}, {"venir", 3, 0, "je viendrai"}, {"voir", 3, 0, "je verrai"},
        {"prévoir", 3, 0, "je prévoirai"}, {"pouvoir", 0, 5, "ils peuvent"}, {"pouvoir", 3, 0, "je pourrai"},
        {"pouvoir", 8, 0, "que je puisse"}, {"prendre", 0, 2, "il prend"}, {"prendre", 0, 5, "ils prennent"},
        {"prendre", 2, 3, "nous prîmes"}, {"prendre", 8, 0, "que je prenne"}, {"craindre", 0, 3, "nous craignons"},
        {"vaincre", 0, 2, "il vainc"}, {"vaincre", 0, 3, "nous vainquons"}, {"naître", 2, 0, "je naquis"},
        {"connaître", 0, 2, "il connaît"}, {"connaître", 2, 0, "je connus"}, {"paître", 2, 0, "..."},
        {"faire", 0, 4, "vous faites"}, {"faire", 0, 5, "ils font"}, {"faire", 3, 0, "je ferai"},
        {"faire", 8, 0, "que je fasse"}, {"croître", 0, 2, "il croît"}, {"croître", 2, 0, "je crûs"},
        {"croire", 0, 3, "nous croyons"}, {"croire", 2, 0, "je crus"}, {"résoudre", 0, 0, "je résous"},
        {"résoudre", 0, 3, "nous résolvons"}, {"résoudre", 2, 0, "je résolus"}, {"absoudre", 2, 0, "..."},
        {"dire", 0, 4, "vous dites"}, {"contredire", 0, 4, "vous contredisez"}, {"maudire", 0, 3, "nous maudissons"},
        {"gésir", 0, 2, "il gît"}, {"gésir", 1, 3, "nous gisions"}, {"gésir", 2, 0, "..."},
        {"être", 9, 2, "qu'il fût"}, {"avoir", 12, 5, "ils auraient"}, {"seoir", 0, 2, "il sied"},
        {"boire", 2, 0, "je bus"}, {"boire", 0, 5, "ils boivent"}, {"recevoir", 0, 5, "ils reçoivent"},
        {"mourir", 0, 0, "je meurs"}, {"ouïr", 0, 3, "nous oyons"}, {"bouillir", 0, 0, "je bous"},
        {"clore", 0, 2, "il clôt"}, {"vivre", 2, 0, "je vécus"}, {"lire", 2, 0, "je lus"},
        {"écrire", 0, 3, "nous écrivons"}, {"rire", 2, 3, "nous rîmes"}, {"conduire", 0, 3, "nous conduisons"},
        {"coudre", 0, 3, "nous cousons"}, {"moudre", 2, 0, "je moulus"}, {"valoir", 0, 0, "je vaux"},
        {"falloir", 8, 2, "qu'il faille"}, {"devoir", 0, 5, "ils doivent"}, {"mouvoir", 0, 0, "je meus"},
        {"traire", 0, 3, "nous trayons"}, {"plaire", 0, 2, "il plaît"}, {"battre", 0, 2, "il bat"},
        {"mettre", 2, 0, "je mis"}, {"suivre", 0, 0, "je suis"}, {"fuir", 0, 3, "nous fuyons"},
        // Participles.
        {"prendre", 20, 0, "pris"}, {"prendre", 19, 0, "prenant"}, {"craindre", 19, 0, "craignant"},
        {"faire", 19, 0, "faisant"}, {"boire", 19, 0, "buvant"}, {"croire", 19, 0, "croyant"},
        {"croître", 20, 0, "crû"}, {"croître", 19, 0, "croissant"}, {"naître", 20, 0, "né"},
        {"connaître", 19, 0, "connaissant"}, {"mouvoir", 20, 0, "mû"}, {"émouvoir", 20, 0, "ému"},
        {"asseoir", 19, 0, "asseyant / assoyant"}, {"seoir", 20, 0, "..."}, {"seoir", 19, 0, "séant"},
        {"avoir", 19, 0, "ayant"}, {"être", 20, 0, "été"}, {"falloir", 20, 0, "fallu"}, {"falloir", 19, 0, "..."},
        {"pleuvoir", 19, 0, "pleuvant"}, {"gésir", 19, 0, "gisant"}, {"gésir", 20, 0, "..."},
        // Sourdre has no past participle, so no compound non-personal form.
        {"sourdre", 20, 0, "..."}, {"sourdre", 20, 1, "..."}, {"sourdre", 18, 0, "..."}, {"sourdre", 22, 0, "..."},
        {"sourdre", 0, 2, "il sourd"}, {"faillir", 20, 0, "failli"},
        // concerner: third persons only.
        {"concerner", 0, 0, "..."}, {"concerner", 0, 2, "il concerne"}, {"concerner", 15, 0, "..."},
        {"concerner", 17, 0, "concerner"},
        // Auxiliaries.
        {"se lever", 4, 0, "je me suis levé"}, {"lever", 4, 0, "j'ai levé"}, {"s'agir", 0, 2, "il s'agit"},
        {"s'agir", 0, 0, "..."}, {"agir", 0, 0, "j'agis"},
    };
    CConjugueurFrancais c;
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " " + std::to_string(k.flat) + " " + std::to_string(k.personne));
        // Every case must still conjugate: a missing form shows only as "..." in the written
        // result, never as a false return.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, 0));
        EXPECT_EQ(Ecrit(c, k.personne), k.attendu);
    }
    ASSERT_TRUE(c.ConjugueIndex("se lever", 0, 2, 2, 0));
    // After a pronominal verb, m_strVerbe holds the verb without its reflexive pronoun.
    EXPECT_EQ(c.m_strVerbe.str(), "lever");
}

// Classes of wrong forms found over verbiste's whole list: each class its
// first example and two more.
TEST(CConjugueurFrancaisFormes, WholeVocabularyClasses)
{
    struct Cas {
        const char* classe;
        const char* verbe;
        int flat, personne;
        const char* attendu;
    };
    // The class text only labels the trace; each row is checked with the same Ecrit comparison as
    // in EdgeCases.
    const Cas cas[] = {
        // No è before x, y or w, nor after a vowel.
        {"e before x", "indexer", 0, 2, "il indexe"},
        {"e before x", "vexer", 3, 0, "je vexerai"},
        {"e before x", "annexer", 8, 5, "qu'ils annexent"},
        {"e before y or w, after a vowel", "volleyer", 0, 0, "je volleye"},
        {"e before y or w, after a vowel", "interviewer", 0, 2, "il interviewe"},
        {"e before y or w, after a vowel", "briefer", 0, 5, "ils briefent"},
        // é before a vowel stays.
        {"é before a vowel", "ronéoter", 0, 2, "il ronéote"},
        {"é before a vowel", "perpétuer", 0, 0, "je perpétue"},
        {"é before a vowel", "inféoder", 8, 2, "qu'il inféode"},
        {"é before gu, qu", "alléguer", 0, 2, "il allègue"},
        // e before a consonant and r.
        {"e before vr", "sevrer", 0, 2, "il sèvre"},
        {"e before vr", "sevrer", 3, 0, "je sèvrerai"},
        {"e before vr", "sevrer", 0, 3, "nous sevrons"},
        // Past participles cut short.
        {"participle", "frire", 20, 0, "frit"},
        {"participle", "accroître", 20, 0, "accru"},
        {"participle", "décroître", 20, 0, "décru"},
        {"participle", "recroître", 20, 0, "recrû"},
        {"simple past without û", "accroître", 2, 0, "j'accrus"},
        {"simple past without û", "décroître", 2, 2, "il décrut"},
        // -eler, -eter with è beside the list.
        {"-eler, -eter with è", "remodeler", 0, 2, "il remodèle"},
        {"-eler, -eter with è", "préacheter", 0, 0, "je préachète"},
        {"-eler, -eter with è", "épinceler", 3, 0, "j'épincèlerai"},
        {"-eler, -eter with è", "épinceter", 0, 2, "il épincette"},
        // Second group, stem like sortir or partir.
        {"second group in -sortir, -partir", "assortir", 0, 0, "j'assortis"},
        {"second group in -sortir, -partir", "impartir", 0, 2, "il impartit"},
        {"second group in -sortir, -partir", "réassortir", 0, 3, "nous réassortissons"},
        // ï: only haïr drops it in the singular; amuïr keeps it.
        {"ï", "havir", 0, 3, "nous havissons"},
        {"ï", "amuïr", 0, 0, "j'amuïs"},
        {"ï", "amuïr", 2, 3, "nous amuïmes"},
        {"ï", "haïr", 0, 0, "je hais"},
        // déchoir's plural.
        {"déchoir", "déchoir", 0, 3, "nous déchoyons"},
        {"déchoir", "déchoir", 0, 4, "vous déchoyez"},
        {"déchoir", "déchoir", 0, 2, "il déchoit"},
        // Compounds of croire are croire's, not croître's.
        {"compound of croire", "mécroire", 2, 0, "je mécrus"},
        {"compound of croire", "mécroire", 0, 3, "nous mécroyons"},
        {"compound of croire", "mécroire", 0, 5, "ils mécroient"},
        {"compound of croire", "mécroire", 20, 0, "mécru"},
        {"compound of croire", "croire", 2, 2, "il crut"},
        {"not croire", "croître", 2, 0, "je crûs"},
        {"not croire", "accroître", 0, 3, "nous accroissons"},
    };
    CConjugueurFrancais c;
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.classe) + ": " + k.verbe + " " + std::to_string(k.flat) + " " +
                     std::to_string(k.personne));
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, 2, 0));
        EXPECT_EQ(Ecrit(c, k.personne), k.attendu);
    }
}

TEST(CConjugueurFrancaisDriver, AuxiliaryAndInformation)
{
    struct Cas {
        const char* verbe;
        int auxiliaire;
        const char* passeCompose;
        const char* informations;
        int speciale;
    };
    // For monter, auxiliary 0 forces être and 1 forces avoir, and the information line reports the
    // forced choice. In these rows the special value follows the group, except aller, which gives
    // 3, and être and avoir, which give 0.
    const Cas cas[] = {
        {"monter", 2, "j'ai monté", "Groupe: 1; Auxiliaire: être ou avoir", 1},
        {"monter", 0, "je suis monté", "Groupe: 1; Auxiliaire: être", 1},
        {"monter", 1, "j'ai monté", "Groupe: 1; Auxiliaire: avoir", 1},
        {"aller", 2, "je suis allé", "Groupe: 1; Auxiliaire: être", 3},
        {"finir", 2, "j'ai fini", "Groupe: 2; Auxiliaire: avoir", 2},
        {"prendre", 2, "j'ai pris", "Groupe: 3; Auxiliaire: avoir", 3},
        {"être", 2, "j'ai été", "Groupe: 3; Auxiliaire: avoir", 0},
        {"avoir", 2, "j'ai eu", "Groupe: 3; Auxiliaire: avoir", 0},
        {"habiter", 2, "j'ai habité", "Groupe: 1; Auxiliaire: avoir; H aspiré", 1},
        {"pleuvoir", 2, "...", "Groupe: 3; Auxiliaire: avoir; Impersonnel", 3},
        {"faillir", 2, "j'ai failli", "Groupe: 3; Auxiliaire: être ou avoir; Défectif", 3},
    };
    CConjugueurFrancais c;
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " " + std::to_string(k.auxiliaire));
        // Flat tense 4 is the passé composé, so the first person shows which auxiliary was chosen.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, 4, k.auxiliaire, 2, 0));
        EXPECT_EQ(Ecrit(c, 0), k.passeCompose);
        std::string infos;
        // The information lines are joined by "; " so they can be compared as one string.
        for (int i = 0; i < c.NombreInformations(); ++i) infos += (i ? "; " : "") + c.AccesInformation(i).str();
        EXPECT_EQ(infos, k.informations);
        EXPECT_EQ(c.SpecialInformation(), k.speciale);
    }
}

TEST(CConjugueurFrancaisDriver, Failures)
{
    CConjugueurFrancais c;
    // A successful finir comes first to show what a failure keeps: its persons drop to zero, but
    // its two information lines and its special value 2 stay.
    ASSERT_TRUE(c.ConjugueIndex("finir", 0, 2, 2, 0));
    {
        NotifierLog log;
        EXPECT_FALSE(c.ConjugueIndex("xyz", 0, 2, 2, 0));
        ASSERT_EQ(log.texts.size(), 1u);
        // The message ends with the verb that failed.
        EXPECT_EQ(log.texts[0], "Verbe non conjugable (groupe non d\xE9" "fini): xyz");
        EXPECT_EQ(c.NombrePersonnes(), 0);
        ASSERT_EQ(c.NombreInformations(), 2);
        EXPECT_EQ(c.AccesInformation(0).str(), "Groupe: 2");
        EXPECT_EQ(c.SpecialInformation(), 2);
    }
    {
        NotifierLog log;
        // CONJU_SANS_MESSAGE silences the message but not the failure.
        EXPECT_FALSE(c.ConjugueIndex("xyz", 0, 2, 2, CONJU_SANS_MESSAGE));
        EXPECT_TRUE(log.texts.empty());
        EXPECT_EQ(c.NombrePersonnes(), 0);
    }

    // B after A is B alone, in every tense.
    const char* const paires[][2] = {
        {"faillir", "aimer"}, {"pleuvoir", "se lever"}, {"se lever", "lever"}, {"ficher", "aimer"},
        {"courbaturer", "finir"}, {"résulter", "monter"}, {"s'agir", "agir"}, {"concerner", "aimer"},
        {"xyz", "aimer"}, {"bruire", "finir"}, {"être", "avoir"}, {"asseoir", "payer"}, {"issir", "prendre"},
        {"habiter", "haïr"}};
    // B runs on a fresh engine and again right after A on another engine, in all 23 flat tenses.
    // The whole results must match, so nothing A leaves behind (defective, impersonal, pronominal,
    // variant, H aspiré or failed state) may reach B.
    for (const auto& paire : paires) {
        for (int flat = 0; flat < 23; ++flat) {
            SCOPED_TRACE(std::string(paire[0]) + " then " + paire[1] + " " + std::to_string(flat));
            CConjugueurFrancais seul;
            // Options 8 suppress the message, so the failing xyz stays quiet.
            const std::string attendu = Tout(seul, seul.ConjugueIndex(paire[1], flat, 2, 2, 8));
            CConjugueurFrancais apres;
            apres.ConjugueIndex(paire[0], flat, 2, 2, 8);
            EXPECT_EQ(Tout(apres, apres.ConjugueIndex(paire[1], flat, 2, 2, 8)), attendu);
        }
    }

    // Hostile verbs: a result or false, never a fault.
    std::vector<std::string> hostiles = {"", "se ", "s'", "er", "se er", "s'ir", "re", std::string(10000, 'a'),
                                         std::string(10000, 'a') + "er", std::string(10000, 'e') + "re"};
    std::string hauts;
    // hauts collects the bytes 0x80 to 0xFF in order, while each byte also yields its own -er verb
    // and its own -oir verb.
    for (int b = 0x80; b <= 0xFF; ++b) {
        hauts += static_cast<char>(b);
        hostiles.push_back(std::string(1, static_cast<char>(b)) + "er");
        hostiles.push_back(std::string(1, static_cast<char>(b)) + "oir");
    }
    hostiles.push_back(hauts);
    hostiles.push_back(hauts + "re");
    // The hostile inputs are the empty text, bare pronouns or endings, 10000-character verbs, each
    // high byte before -er and -oir, and all high bytes in one text. One engine serves every call,
    // and the only demand is a return, with zero persons after false.
    for (const std::string& v : hostiles) {
        for (int flat = 0; flat < 23; ++flat) {
            const bool ok = c.ConjugueIndex(CString(v), flat, 2, 2, 8);
            if (!ok) {
                EXPECT_EQ(c.NombrePersonnes(), 0);
            }
        }
    }
}

TEST(CConjugueurFrancaisFormesFlechies, Falloir)
{
    // A conjugation of finir is taken first and compared at the end, so listing the forms of
    // another verb must leave the engine's last result untouched.
    CConjugueurFrancais c;
    ASSERT_TRUE(c.ConjugueIndex("finir", 0, 2, 2, 0));
    const std::string avant = Tout(c, true);
    NotifierLog log;
    CStringArray formes;
    c.EnumereFormesFlechies("falloir", &formes);
    std::string liste;
    for (INT_PTR i = 0; i < formes.GetSize(); ++i) liste += (i ? " " : "") + formes[i].str();
    // The forms are expected in alphabetical order, each one once.
    EXPECT_EQ(liste, "faille fallait falloir fallu fallut fallût faudra faudrait faut");
    // An unknown verb adds nothing and logs nothing, so formes keeps falloir's nine entries.
    c.EnumereFormesFlechies("xyz", &formes);
    EXPECT_EQ(formes.GetSize(), 9);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(Tout(c, true), avant);
}
