// The Dutch conjugator: its tables, the verb analysis (particles, prefixes,
// classes), the driver's choices, the independence of one conjugation
// from the one before, bad input, the all-forms listing and the exports.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "CConjugueurNeerlandais.h"
#include "ConjuContrat.h"
#include "NeerlandaisTables.h"
#include "NeerlandaisTestSupport.h"
#include "NotifierLog.h"

using namespace neerlandais;

namespace {

// Converts a CStringArray into a std::vector<std::string> through str(), so that gtest can compare
// whole lists at once and print both lists when they differ.
std::vector<std::string> Liste(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(a[i].str());
    return v;
}

// Runs the tables' own consistency check, then checks the counts and names the conjugator reports,
// which spellings it accepts, and how a mode and tense pair maps to one flat position and a name.
TEST(NeerlandaisTables, NamesNumberingAndConjugable)
{
    CString why;
    // Verifie writes the reason for a failure into why, and the failure message prints that
    // reason.
    EXPECT_TRUE(kTables.Verifie(&why)) << why.str();
    CConjugueurNeerlandais c;
    EXPECT_EQ(c.GetLangue(), "DUT");
    EXPECT_EQ(c.NombreVoix(), 3);
    EXPECT_EQ(c.NombreAuxiliaires(), 2);
    EXPECT_EQ(c.NombreModes(), 5);
    EXPECT_EQ(c.NombreTemps(), 12);

    struct {
        const char* verbe;
        bool conjugable;
    } const cas[] = {{"gaan", true},  {"zijn", true}, {"skiën", true},      {"WERKEN", true},
                     {"zich wassen", true}, {"doe", false}, {"werken ", false}, {"", false}};
    // A trailing space ("werken ") and the empty string are refused, while upper case ("WERKEN"),
    // a diaeresis ("skiën") and a reflexive "zich " prefix are accepted.
    for (const auto& k : cas) EXPECT_EQ(c.Conjugable(k.verbe), k.conjugable) << k.verbe;

    // The same array is passed to every Enumere call, so each expected list shows that the call
    // replaces what the array held; nothing is added to it.
    CStringArray a;
    c.EnumereModes(&a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Aantonende wijs", "Gebiedende wijs", "Onbepaalde wijs",
                                                   "Tegenwoordig deelwoord", "Voltooid deelwoord"}));
    c.EnumereTemps(0, &a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{
                            "Onvoltooid tegenwoordige tijd", "Onvoltooid verleden tijd",
                            "Onvoltooid tegenwoordig toekomende tijd", "Onvoltooid verleden toekomende tijd",
                            "Voltooid tegenwoordige tijd", "Voltooid verleden tijd",
                            "Voltooid tegenwoordig toekomende tijd", "Voltooid verleden toekomende tijd"}));
    // The four modes after the indicative each have a single tense named "-". Mode 5 is past the
    // five modes and gives an empty list.
    c.EnumereTemps(3, &a);
    EXPECT_EQ(Liste(a), std::vector<std::string>{"-"});
    c.EnumereTemps(5, &a);
    EXPECT_TRUE(Liste(a).empty());
    // The flat list holds the indicative's 8 tenses and then one entry for each of the 4 other
    // modes, 12 entries in all. Index 8 is therefore "Gebiedende wijs -" and index 11 is the last
    // mode.
    c.EnumereModesTemps(&a);
    ASSERT_EQ(a.GetSize(), 12);
    EXPECT_EQ(a[0], "Aantonende wijs Onvoltooid tegenwoordige tijd");
    EXPECT_EQ(a[8], "Gebiedende wijs -");
    EXPECT_EQ(a[11], "Voltooid deelwoord -");
    // All three voices carry the same name, "?".
    c.EnumereVoix(&a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"?", "?", "?"}));
    // Only two auxiliaries exist, so index 2 returns an empty string.
    EXPECT_EQ(c.AccesAuxiliaire(0), "hebben");
    EXPECT_EQ(c.AccesAuxiliaire(1), "zijn");
    EXPECT_EQ(c.AccesAuxiliaire(2), "");
    // IndexTemps flattens a (mode, tense) pair. Mode 4 tense 0 gives 8 + 3 = 11, because modes 1
    // to 3 each take one slot after the indicative's eight. A mode out of range gives 0 rather
    // than an error value.
    EXPECT_EQ(c.IndexTemps(4, 0), 11);
    EXPECT_EQ(c.IndexTemps(0, 6), 6);
    EXPECT_EQ(c.IndexTemps(5, 0), 0);
    // An out-of-range mode or tense gives an empty name, not "-".
    EXPECT_EQ(c.NomTemps(0, 5), "Voltooid verleden tijd");
    EXPECT_EQ(c.NomTemps(2, 0), "-");
    EXPECT_EQ(c.NomTemps(5, 0), "");
    EXPECT_EQ(c.NomTemps(0, 8), "");
    // Six entries are checked, one past the last mode, so the table also covers the count for a
    // mode that does not exist.
    const int tempsParMode[] = {8, 1, 1, 1, 1, 0};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(c.NombreTempsMode(m), tempsParMode[m]) << m;

    // Positions outside the lists: false, an empty result, no message.
    NotifierLog log;
    // This first call succeeds, so the zero person counts below show that a refused position also
    // clears the previous result.
    ASSERT_TRUE(c.Conjugue("werken", 0, 0, 0, 2, 2, 0));
    c.m_astrInformations.RemoveAll();
    // The pairs are a mode past the end, the ninth indicative tense, a second tense for the
    // imperative (which has only one), and negative values for each argument.
    for (auto [mode, temps] : {std::pair{5, 0}, {0, 8}, {1, 1}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(c.Conjugue("werken", 0, mode, temps, 2, 2, 0)) << mode << " " << temps;
        EXPECT_EQ(c.NombrePersonnes(), 0);
    }
    // NotifierLog collects messages while it exists. It stays empty here, so a bad position fails
    // without a message, unlike an unconjugable verb in VerbWithoutGroup.
    EXPECT_TRUE(log.texts.empty());
}

// Checks the size of each verb list used by the analysis, together with its first and last entry.
TEST(NeerlandaisListes, CountsAndEnds)
{
    struct {
        const char* nom;
        std::size_t taille, attendu;
        const char *premier, *dernier;
    } const cas[] = {
        {"prefixes", std::size(kPrefixesInseparables), 6, kPrefixesInseparables[0], kPrefixesInseparables[5]},
        {"false prefixes", std::size(kFauxPrefixes), 12, kFauxPrefixes[0], kFauxPrefixes[11]},
        {"particles", std::size(kParticules), 72, kParticules[0], kParticules[71]},
        {"not separable", std::size(kNonSeparables), 24, kNonSeparables[0], kNonSeparables[23]},
        {"inseparable compounds", std::size(kComposesInseparables), 56, kComposesInseparables[0],
         kComposesInseparables[55]},
        {"both ways", std::size(kDeuxLectures), 11, kDeuxLectures[0], kDeuxLectures[10]},
        {"zijn", std::size(kVerbesZijn), 168, kVerbesZijn[0], kVerbesZijn[167]},
        {"either auxiliary", std::size(kDeuxAuxiliaires), 47, kDeuxAuxiliaires[0], kDeuxAuxiliaires[46]},
        {"long strong", std::size(kVoyelleLongueForte), 25, kVoyelleLongueForte[0], kVoyelleLongueForte[24]},
        {"long mixed", std::size(kVoyelleLongueMixte), 8, kVoyelleLongueMixte[0], kVoyelleLongueMixte[7]},
        {"long weak", std::size(kVoyelleLongueFaible), 168, kVoyelleLongueFaible[0], kVoyelleLongueFaible[167]},
        {"plural doubled", std::size(kRedoublePluriel), 2, kRedoublePluriel[0], kRedoublePluriel[1]},
        {"double strong", std::size(kConsonneDoubleForte), 14, kConsonneDoubleForte[0], kConsonneDoubleForte[13]},
        {"double weak", std::size(kConsonneDoubleFaible), 124, kConsonneDoubleFaible[0], kConsonneDoubleFaible[123]},
        {"mixed", std::size(kMixtes), 12, kMixtes[0], kMixtes[11]},
        {"impersonal", std::size(kImpersonnels), 8, kImpersonnels[0], kImpersonnels[7]},
        {"weather", std::size(kMeteo), 5, kMeteo[0], kMeteo[4]},
        {"third persons", std::size(kTroisiemesSeules), 4, kTroisiemesSeules[0], kTroisiemesSeules[3]},
    };
    // Row i holds the expected first and last entries of cas[i], so the two tables must stay in
    // the same order.
    const char* const bouts[][2] = {
        {"be", "ver"},          {"bellen", "verven"},      {"aan", "zoek"},       {"bijten", "zoeken"},
        {"aanbidden", "weerstreven"}, {"doorbladeren", "overzien"}, {"aankomen", "zwichten"}, {"afslaan", "zwemmen"},
        {"blazen", "zweren"},   {"braden", "wreken"},      {"accepteren", "zweven"}, {"spinnen", "winnen"},
        {"bakken", "zwemmen"},  {"bannen", "zwellen"},     {"bakken", "wassen"},  {"blijken", "spijten"},
        {"blijken", "spijten"}, {"duren", "omvliegen"},
    };
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const auto& k = cas[i];
        // taille comes from std::size of the array itself, so this catches a change in the array's
        // declared length.
        EXPECT_EQ(k.taille, k.attendu) << k.nom;
        // Every entry is there: none left empty by a short initialiser.
        EXPECT_STREQ(k.premier, bouts[i][0]) << k.nom;
        EXPECT_STREQ(k.dernier, bouts[i][1]) << k.nom;
    }
    // Longer particles stand before the shorter ones they begin with.
    for (std::size_t i = 0; i < std::size(kParticules); ++i)
        for (std::size_t j = i + 1; j < std::size(kParticules); ++j)
            EXPECT_NE(std::string(kParticules[j]).rfind(kParticules[i], 0), 0u)
                << kParticules[j] << " after " << kParticules[i];
}

// Conjugates each verb and then reads the analysis fields the conjugator exposes. m_strVerbe keeps
// an inseparable prefix or compound ("vergeten", "onderbreken"), while VerbeNu() strips it as
// well. "voortrekken" must split as "voor" + "trekken" but "voortgaan" as "voort" + "gaan".
TEST(NeerlandaisAnalyse, ParticlesAndPrefixes)
{
    struct {
        const char* verbe;
        const char* particule;
        const char* reste;
        bool compose;
        const char* prefixeCompose;
        const char* prefixe;
        const char* nu;
    } const cas[] = {
        {"opbellen", "op", "bellen", false, "", "", "bellen"},
        {"openen", "", "openen", false, "", "", "openen"},
        {"informeren", "", "informeren", false, "", "", "informeren"},
        {"voortrekken", "voor", "trekken", false, "", "", "trekken"},
        {"voortgaan", "voort", "gaan", false, "", "", "gaan"},
        {"onderbreken", "", "onderbreken", true, "onder", "", "breken"},
        {"opbergen", "op", "bergen", false, "", "", "bergen"},
        {"vergeten", "", "vergeten", false, "", "ver", "geten"},
        {"beginnen", "", "beginnen", false, "", "be", "ginnen"},
        {"aan", "", "aan", false, "", "", "aan"},
        {"aankomen", "aan", "komen", false, "", "", "komen"},
        {"gebeuren", "", "gebeuren", false, "", "ge", "beuren"},
        {"herbergen", "", "herbergen", false, "", "", "herbergen"},
        {"ontmoeten", "", "ontmoeten", false, "", "ont", "moeten"},
    };
    // One conjugator is reused for every case, so each case also checks that every field is
    // overwritten by the new verb.
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.verbe);
        ASSERT_TRUE(c.Conjugue(k.verbe, 0, 0, 0, 2, 2, 8));
        EXPECT_EQ(c.m_strParticule, k.particule);
        // The separated flag is expected to be set exactly when the expected particle is
        // non-empty.
        EXPECT_EQ(c.m_bParticuleSeparee, k.particule[0] != 0);
        EXPECT_EQ(c.m_strVerbe, k.reste);
        EXPECT_EQ(c.m_bComposeInseparable, k.compose);
        EXPECT_EQ(c.m_strPrefixeCompose, k.prefixeCompose);
        EXPECT_EQ(c.m_strPrefixeInseparable, k.prefixe);
        EXPECT_EQ(c.VerbeNu(), k.nu);
    }
    // Stem flags of the bare verb; the auxiliary of the full verb.
    ASSERT_TRUE(c.Conjugue("vergeten", 0, 0, 0, 2, 2, 8));
    EXPECT_TRUE(c.m_bVoyelleLongueForte);
    ASSERT_TRUE(c.Conjugue("beginnen", 0, 0, 0, 2, 2, 8));
    EXPECT_TRUE(c.m_bConsonneDoubleForte);
    EXPECT_TRUE(c.m_bAuxiliaireEtre);
    // Tense 4 is the present perfect. Both verbs carry a particle, and the auxiliary flag is
    // expected for the full verb.
    for (const char* v : {"aankomen", "opstaan"}) {
        ASSERT_TRUE(c.Conjugue(v, 0, 0, 4, 2, 2, 8));
        EXPECT_TRUE(c.m_bAuxiliaireEtre) << v;
    }
    // "gaan" and "zijn" fall in different groups, and their stems are cut differently: "ga" and
    // "z".
    ASSERT_TRUE(c.Conjugue("gaan", 0, 0, 0, 2, 2, 8));
    EXPECT_EQ(c.m_nGroupe, 2);
    EXPECT_EQ(c.m_strRadical, "ga");
    ASSERT_TRUE(c.Conjugue("zijn", 0, 0, 0, 2, 2, 8));
    EXPECT_EQ(c.m_nGroupe, 3);
    EXPECT_EQ(c.m_strRadical, "z");
    // The part before the hyphen goes to m_strPrefixeTrait, and only "werken" is analysed and
    // conjugated.
    ASSERT_TRUE(c.Conjugue("x-werken", 0, 0, 0, 2, 2, 8));
    EXPECT_TRUE(c.m_bTrait);
    EXPECT_EQ(c.m_strPrefixeTrait, "x");
    EXPECT_EQ(c.m_strVerbe, "werken");
}

// Checks the class number and the irregular number chosen for each verb. The table holds near
// pairs that must land apart: "rijden" 110 and "wijden" 200, "vertrekken" 131 and "uitstrekken"
// 200, "creëren" 390 and "recreëren" 200.
TEST(NeerlandaisAnalyse, Classes)
{
    struct {
        const char* verbe;
        int classe, numero;
    } const cas[] = {
        {"rijden", 110, 0},     {"schrijven", 110, 0},  {"bijten", 110, 0},    {"lijmen", 200, 0},
        {"wijden", 200, 0},     {"begrijpen", 110, 0},  {"rijpen", 200, 0},    {"prijzen", 370, 34},
        {"stijven", 370, 37},   {"bieden", 120, 0},     {"verbieden", 120, 0}, {"sluiten", 121, 0},
        {"huilen", 200, 0},     {"schuilen", 370, 26},  {"zingen", 130, 0},    {"drinken", 130, 0},
        {"klimmen", 130, 0},    {"springen", 130, 0},   {"zwemmen", 131, 0},   {"ringen", 200, 0},
        {"schrikken", 370, 36}, {"vertrekken", 131, 0}, {"uitstrekken", 200, 0}, {"nemen", 140, 0},
        {"eten", 150, 0},       {"heten", 360, 19},     {"weten", 350, 17},    {"zweten", 200, 0},
        {"vergeten", 150, 0},   {"zitten", 151, 0},     {"spitten", 200, 0},   {"vallen", 160, 0},
        {"bevallen", 160, 0},   {"houden", 160, 0},     {"beschouwen", 200, 0}, {"slaan", 170, 0},
        {"gaan", 310, 2},       {"zijn", 310, 5},       {"kopen", 320, 10},    {"lachen", 330, 0},
        {"vertrouwen", 200, 0}, {"ontmoeten", 200, 0},  {"moeten", 402, 0},    {"skiën", 500, 0},
        {"creëren", 390, 40},   {"recreëren", 200, 0},  {"delven", 370, 25},   {"jagen", 340, 0},
        {"zullen", 380, 38},    {"kunnen", 401, 0},     {"mogen", 403, 0},     {"willen", 404, 0},
        {"vangen", 350, 13},    {"verlangen", 200, 0},  {"waaien", 370, 31},   {"zwaaien", 200, 0},
        {"barbecuen", 390, 39}, {"doen", 310, 1},       {"hebben", 310, 3},    {"ontstaan", 310, 4},
    };
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        // Tense 1 is the simple past in the indicative list.
        ASSERT_TRUE(c.Conjugue(k.verbe, 0, 0, 1, 2, 2, 8)) << k.verbe;
        EXPECT_EQ(c.m_nSousGroupe, k.classe) << k.verbe;
        EXPECT_EQ(c.m_nIrregulier, k.numero) << k.verbe;
    }
    // "slaan" has class 170 but is expected in group 2, the same group as "gaan".
    ASSERT_TRUE(c.Conjugue("slaan", 0, 0, 1, 2, 2, 8));
    EXPECT_EQ(c.m_nGroupe, 2);
}

// The driver's readings, auxiliaries, persons and information.
TEST(NeerlandaisConjugue, ChoicesAndPersons)
{
    // flat is a position in the 12-entry mode and tense list. personne runs from 0 ("ik") to 6
    // ("zij"). attendu separates two forms with " ; " and uses "..." for a person that has no
    // form.
    struct {
        const char* verbe;
        int flat, aux, variantes, personne;
        const char* attendu;
    } const cas[] = {
        // Both readings, separable first; one reading each with 4 and 3.
        {"doorlopen", kPresent, 2, 2, 0, "ik loop door ; ik doorloop"},
        {"doorlopen", kPresent, 2, 4, 0, "ik loop door"},
        {"doorlopen", kPresent, 2, 3, 0, "ik doorloop"},
        {"doorlopen", kParfait, 2, 2, 3, "hij/zij/het heeft doorgelopen ; hij/zij/het heeft doorlopen"},
        {"doorlopen", kParfait, 2, 4, 3, "hij/zij/het heeft doorgelopen"},
        {"doorlopen", kParfait, 2, 3, 3, "hij/zij/het heeft doorlopen"},
        {"doorlopen", kPasse, 2, 2, 4, "wij liepen door ; wij doorliepen"},
        // Everything weak with choixVariantes 0.
        {"lopen", kPasse, 2, 0, 0, "ik lopte"},
        {"lopen", kPasse, 2, 0, 5, "jullie lopten"},
        {"lopen", kParfait, 2, 0, 0, "ik heb gelopt ; ik ben gelopt"},
        {"lopen", kPasse, 2, 2, 0, "ik liep"},
        // choixVariantes 1: the weak forms go where there are others.
        {"waaien", kPasse, 2, 2, 3, "hij/zij/het waaide ; hij/zij/het woei"},
        {"waaien", kPasse, 2, 1, 3, "hij/zij/het woei"},
        {"waaien", kPasse, 2, 1, 4, "wij woeien"},
        {"willen", kPasse, 2, 1, 0, "ik wou"},
        {"willen", kPasse, 2, 1, 4, "wij wilden"},
        // Either auxiliary: "zijn" then "hebben", or the one asked for.
        {"fietsen", kParfait, 2, 2, 0, "ik ben gefietst ; ik heb gefietst"},
        {"fietsen", kParfait, 1, 2, 0, "ik heb gefietst"},
        {"fietsen", kParfait, 0, 2, 0, "ik ben gefietst"},
        {"fietsen", kParfait, 2, 1, 0, "ik ben gefietst ; ik heb gefietst"},
        {"fietsen", kPresent, 2, 2, 0, "ik fiets"},
        {"zich wassen", kParfait, 2, 2, 0, "ik heb me gewassen"},
        // Weather and third-person verbs.
        {"regenen", kPresent, 2, 2, 0, "..."},
        {"regenen", kPresent, 2, 2, 3, "het regent"},
        {"regenen", kPasse, 2, 2, 6, "..."},
        {"regenen", kInfinitif, 2, 2, 0, "regenen"},
        {"gebeuren", kPasse, 2, 2, 3, "het gebeurde"},
        {"gebeuren", kPasse, 2, 2, 6, "zij gebeurden"},
        {"gebeuren", kPasse, 2, 2, 0, "..."},
        {"gebeuren", kParfait, 2, 2, 3, "het is gebeurd"},
        {"gebeuren", kImperatif, 2, 2, 2, "..."},
        {"gebeuren", kImperatif, 2, 2, 5, "..."},
        {"zich afspelen", kPresent, 2, 2, 3, "het speelt zich af"},
        {"zich afspelen", kPresent, 2, 2, 0, "..."},
        // zullen.
        {"zullen", kImperatif, 2, 2, 1, "..."},
        {"zullen", kParticipePresent, 2, 2, 0, "..."},
        {"zullen", kPasse, 2, 2, 2, "u zou ; u zoudt"},
        {"zullen", kPasse, 2, 2, 1, "jij zou"},
        {"zullen", kFutur, 2, 2, 0, "..."},
        {"zullen", kParfait, 2, 2, 0, "..."},
        {"zullen", kInfinitif, 2, 2, 0, "zullen"},
        // Hyphenated first part.
        {"x-werken", kPresent, 2, 2, 0, "ik werk x"},
        {"x-werken", kParfait, 2, 2, 0, "ik heb x-gewerkt"},
    };
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " flat " + std::to_string(k.flat) + " aux " + std::to_string(k.aux) +
                     " variants " + std::to_string(k.variantes));
        // ConjugueIndex takes the flat position in place of a separate mode and tense.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, k.aux, k.variantes, 0));
        // Flat positions from kInfinitif onward (infinitive and participles) give a single person;
        // every other position gives seven.
        ASSERT_EQ(c.NombrePersonnes(), k.flat >= kInfinitif ? 1 : 7);
        EXPECT_EQ(TextePersonne(c, k.personne), k.attendu);
    }
}

// Checks the information lines each verb produces: group, class, and then "Impersonnel" or
// "Auxiliaire être" when they apply.
TEST(NeerlandaisConjugue, Information)
{
    struct {
        const char* verbe;
        int flat, variantes;
        std::vector<std::string> infos;
    } const cas[] = {
        {"zich wassen", kPresent, 2, {"Groupe 1", "Sous-Groupe 330"}},
        {"regenen", kPresent, 2, {"Groupe 1", "Sous-Groupe 200", "Impersonnel"}},
        {"gebeuren", kPasse, 2, {"Groupe 1", "Sous-Groupe 200", "Impersonnel", "Auxiliaire être"}},
        {"gaan", kParfait, 2, {"Groupe 2", "Sous-Groupe 310", "Auxiliaire être"}},
        {"zijn", kPresent, 2, {"Groupe 3", "Sous-Groupe 310", "Auxiliaire être"}},
        {"waaien", kPasse, 1, {"Groupe 1", "Sous-Groupe 370"}},
        {"lopen", kPasse, 0, {"Groupe 1", "Sous-Groupe 200"}},
    };
    CConjugueurNeerlandais c;
    for (const auto& k : cas) {
        // Auxiliary choice 2 is used for every case; only the variant choice differs between
        // cases.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.flat, 2, k.variantes, 0)) << k.verbe;
        std::vector<std::string> infos;
        for (int i = 0; i < c.NombreInformations(); ++i) infos.push_back(c.AccesInformation(i).str());
        EXPECT_EQ(infos, k.infos) << k.verbe;
        // SpecialInformation is expected to return the same value for every verb in the table.
        EXPECT_EQ(c.SpecialInformation(), 8) << k.verbe;
    }
    // zich wassen: seven persons, each with its reflexive pronoun.
    ASSERT_TRUE(c.ConjugueIndex("zich wassen", kPresent, 2, 2, 0));
    const char* const reflechis[] = {"me", "je", "u/zich", "zich", "ons", "je", "zich"};
    ASSERT_EQ(c.NombrePersonnes(), 7);
    for (int p = 0; p < 7; ++p) {
        // ChercheTypeElement returns the index of the first element of type 5 in form 0 of person
        // p, or a negative value when no such element exists.
        const int r = c.ChercheTypeElement(5, p, 0);
        ASSERT_GE(r, 0) << p;
        EXPECT_EQ(c.AccesElementChaine(p, 0, r), reflechis[p]) << p;
    }
}

// A conjugation depends on its arguments only, never on the one before.
TEST(NeerlandaisConjugue, IndependentOfTheCallBefore)
{
    // Appel holds one call's arguments; a is the call made before and b is the call under test.
    struct Appel {
        const char* verbe;
        int flat, aux, variantes;
    };
    struct {
        Appel a, b;
    } const cas[] = {
        {{"zwemmen", kPasse, 2, 2}, {"delven", kPasse, 2, 2}},
        {{"zwemmen", kParfait, 2, 2}, {"delven", kParfait, 2, 2}},
        {{"werken", kPasse, 2, 2}, {"delven", kPasse, 2, 1}},
        {{"onderbreken", kPresent, 2, 2}, {"doorlopen", kPresent, 2, 3}},
        {{"onderbreken", kParfait, 2, 2}, {"doorlopen", kParfait, 2, 3}},
        {{"opbellen", kPresent, 2, 2}, {"doorlopen", kPresent, 2, 3}},
        {{"doorlopen", kPresent, 2, 4}, {"doorlopen", kPresent, 2, 3}},
        {{"doorlopen", kParfait, 2, 3}, {"doorlopen", kParfait, 2, 2}},
        {{"overwegen", kPasse, 2, 2}, {"overwegen", kPasse, 2, 4}},
        {{"opbellen", kPresent, 2, 2}, {"bellen", kPresent, 2, 2}},
        {{"zich wassen", kPresent, 2, 2}, {"wassen", kPresent, 2, 2}},
        {{"waaien", kPasse, 2, 2}, {"werken", kPasse, 2, 2}},
        {{"willen", kPasse, 2, 2}, {"zullen", kPasse, 2, 2}},
        {{"zullen", kPasse, 2, 2}, {"willen", kPasse, 2, 2}},
        {{"regenen", kPresent, 2, 2}, {"werken", kPresent, 2, 2}},
        {{"gebeuren", kPasse, 2, 2}, {"werken", kPasse, 2, 2}},
        {{"fietsen", kParfait, 2, 2}, {"lopen", kParfait, 2, 2}},
        {{"fietsen", kParfait, 0, 2}, {"fietsen", kParfait, 2, 1}},
        {{"x-werken", kPasse, 2, 2}, {"werken", kPasse, 2, 2}},
        {{"lopen", kPasse, 2, 0}, {"lopen", kPasse, 2, 2}},
        {{"beginnen", kParfait, 2, 2}, {"werken", kParfait, 2, 2}},
        {{"zijn", kImperatif, 2, 2}, {"kunnen", kImperatif, 2, 2}},
        {{"doe", kPresent, 2, 2}, {"werken", kPresent, 2, 2}},
        {{"werken", kPresent, 2, 2}, {"", kPresent, 2, 2}},
        // The same verb in another tense or with other choices.
        {{"doorlopen", kPresent, 2, 2}, {"doorlopen", kParfait, 2, 2}},
        {{"doorlopen", kPresent, 2, 4}, {"doorlopen", kImperatif, 2, 2}},
        {{"fietsen", kParfait, 1, 2}, {"fietsen", kParfait, 2, 2}},
        {{"fietsen", kParfait, 2, 2}, {"fietsen", kPlusQueParfait, 0, 2}},
        {{"zich wassen", kPresent, 2, 2}, {"zich wassen", kImperatif, 2, 2}},
        {{"WERKEN", kPasse, 2, 2}, {"werken", kPasse, 2, 2}},
        {{"lopen", kPresent, 2, 2}, {"lopen", kPasse, 2, 0}},
        {{"zullen", kPresent, 2, 2}, {"zullen", kPasse, 2, 2}},
        {{"doe", kPresent, 2, 2}, {"doe", kPasse, 2, 2}},
    };
    // Each case conjugates b on a fresh object and again on an object that has already run a. Any
    // field left over from a would make the two results differ.
    for (const auto& k : cas) {
        SCOPED_TRACE(std::string(k.a.verbe) + " then " + k.b.verbe + " flat " + std::to_string(k.b.flat) +
                     " aux " + std::to_string(k.b.aux) + " variants " + std::to_string(k.b.variantes));
        CConjugueurNeerlandais seul;
        const bool r1 = seul.ConjugueIndex(k.b.verbe, k.b.flat, k.b.aux, k.b.variantes, 8);
        CConjugueurNeerlandais apres;
        // The result of a is ignored, because only the state it leaves behind matters. Some a
        // calls fail, such as "doe".
        apres.ConjugueIndex(k.a.verbe, k.a.flat, k.a.aux, k.a.variantes, 8);
        const bool r2 = apres.ConjugueIndex(k.b.verbe, k.b.flat, k.b.aux, k.b.variantes, 8);
        EXPECT_EQ(r1, r2);
        if (r1) {
            // ToutLeResultat captures the whole result, so every person, form and element is
            // compared.
            EXPECT_EQ(ToutLeResultat(apres), ToutLeResultat(seul));
        } else {
            // A failing b must not leave a's persons visible.
            EXPECT_EQ(apres.NombrePersonnes(), 0);
        }
    }
}

// An unconjugable verb is reported once through the log, empties the persons, and leaves the
// information list and SpecialInformation exactly as the previous call set them.
TEST(NeerlandaisConjugue, VerbWithoutGroup)
{
    CConjugueurNeerlandais c;
    NotifierLog log;
    ASSERT_TRUE(c.ConjugueIndex("regenen", kPresent, 2, 2, 0));
    const std::vector<std::string> avant = {"Groupe 1", "Sous-Groupe 200", "Impersonnel"};
    auto infos = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < c.NombreInformations(); ++i) v.push_back(c.AccesInformation(i).str());
        return v;
    };
    EXPECT_FALSE(c.ConjugueIndex("doe", kPresent, 2, 2, 0));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], CString("Verbe non conjugable (groupe non défini): doe").str());
    EXPECT_EQ(c.NombrePersonnes(), 0);
    EXPECT_EQ(infos(), avant);
    EXPECT_EQ(c.SpecialInformation(), 8);
    // The same call with options 8 adds no message, so the log still holds only the first one.
    EXPECT_FALSE(c.ConjugueIndex("doe", kPresent, 2, 2, 8));
    EXPECT_EQ(log.texts.size(), 1u);
    // The verb the message names is what is left of it.
    EXPECT_FALSE(c.ConjugueIndex("zich x-doe", kPresent, 2, 2, 0));
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[1], CString("Verbe non conjugable (groupe non défini): doe").str());
}

// Feeds degenerate, very long and high-byte verbs through every flat position, variant choice and
// auxiliary choice. A call may succeed or fail, but a failure must leave zero persons, and no call
// may log a message.
TEST(NeerlandaisConjugue, BadInputGivesAResultOrFalse)
{
    std::vector<CString> verbes = {"", "zich ", "-", "zich -", "--en", "-en", "en", "ën", "aan", "ijn", "zich en",
                                   "a-", "...en", "x-zullen", "zich zullen", "zich doorlopen", "doorlopen-en"};
    // Three strings of 10000 characters: a bare run, one ending in "en", and one ending in "n".
    verbes.push_back(CString('a', 10000));
    verbes.push_back(CString('a', 10000) + "en");
    verbes.push_back(CString('o', 10000) + "n");
    CString hauts;
    // hauts holds each byte from 0x80 to 0xFF once, 128 bytes in total.
    for (int b = 0x80; b <= 0xFF; ++b) hauts += static_cast<char>(b);
    verbes.push_back(hauts);
    verbes.push_back(hauts + "en");
    verbes.push_back("zich " + hauts + "-" + hauts + "en");
    CConjugueurNeerlandais c;
    NotifierLog log;
    for (const CString& v : verbes) {
        // Verbs longer than 1000 characters run only with variants 2 and aux 2, one call per flat
        // position instead of fifteen.
        const bool long_ = v.GetLength() > 1000;
        for (int flat = 0; flat < 12; ++flat)
            for (int variantes : {0, 1, 2, 3, 4})
                for (int aux : {0, 1, 2}) {
                    if (long_ && (variantes != 2 || aux != 2)) continue;
                    // Bit 8 is always set in the options, and the low three bits follow flat, so
                    // the options differ from one position to the next.
                    const bool ok = c.ConjugueIndex(v, flat, aux, variantes, 8 | (flat & 7));
                    if (!ok) {
                        EXPECT_EQ(c.NombrePersonnes(), 0) << v.Left(20).str();
                    }
                }
    }
    EXPECT_TRUE(log.texts.empty());
}

// Lists every inflected form of "regenen" in ascending order, one entry per form.
TEST(NeerlandaisFormesFlechies, AllForms)
{
    CConjugueurNeerlandais c;
    NotifierLog log;
    CStringArray formes;
    c.EnumereFormesFlechies("regenen", &formes);
    EXPECT_EQ(Liste(formes), (std::vector<std::string>{"geregend", "regende", "regenen", "regenend", "regent"}));
    // A second call into the same, already filled array still gives 5 entries, so the list is
    // replaced and not appended.
    c.EnumereFormesFlechies("regenen", &formes);
    EXPECT_EQ(formes.GetSize(), 5);
    CStringArray vide;
    // An unconjugable verb gives an empty list, logs nothing, and leaves no persons in the
    // conjugator.
    c.EnumereFormesFlechies("doe", &vide);
    EXPECT_EQ(vide.GetSize(), 0);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(c.NombrePersonnes(), 0);
}

TEST(NeerlandaisBibliotheque, Contract)
{
    // Each call passes the library path and code with one verb that must conjugate and one that
    // must not.
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "opbellen", "doe");
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "zich wassen", "werken ");
}

}  // namespace
