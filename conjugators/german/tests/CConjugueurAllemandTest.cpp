// The German conjugator: tables, word lists, classes and participles, the
// simple tenses, the analysis of the verb, the assembly of the forms and the
// results, on the class and through the library's exports.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "AllemandListes.h"
#include "CConjugueurAllemand.h"
#include "ConjuContrat.h"
#include "ConjuTexte.h"
#include "NotifierLog.h"

namespace {

// Joins the strings of a CStringArray with "|" into one std::string, so a whole enumeration can be
// checked with a single EXPECT_EQ. An empty array gives "", and the two auxiliaries give
// "haben|sein".
std::string Joint(const CStringArray& a)
{
    std::string s;
    // The separator goes only before the second and later entries, so the result never starts or
    // ends with "|".
    for (INT_PTR i = 0; i < a.GetSize(); ++i) s += (i ? "|" : "") + a[i].str();
    return s;
}

// Every element of every form of person p: text, ":" type, "+" when a space
// follows; elements joined by "|", forms by " / ".
std::string Elements(CConjugueur& c, int p)
{
    // Builds one string for one person of the last result. For example, aufstehen at flat 0,
    // person 0, gives "ich:1+|stehe:0+|auf:4": three elements, a space after the first two and
    // none after the particle. An empty element still shows its type, as in "kaufen:0+|:0".
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        // " / " goes before every form but the first. A person with two readings, such as
        // umfahren's du, renders as "A / B", while a person with a single form has no separator.
        if (f) s += " / ";
        for (int e = 0; e < c.NombreElements(p, f); ++e) {
            // Inside a form only "|" splits the elements. The "+" of the space flag follows the
            // type directly, so ":4" and ":4+" count as different results.
            if (e) s += "|";
            // Each element is read through the three accessors with the same (p, f, e) triple. The
            // type prints as its integer, which is why the expectations write types as numbers
            // such as 0 or 9.
            s += c.AccesElementChaine(p, f, e).str() + ":" + std::to_string(c.AccesElementType(p, f, e)) +
                 (c.AccesElementEspaceApres(p, f, e) ? "+" : "");
        }
    }
    return s;
}

// The inflected words (type 0, not empty) of each form of person p, forms
// joined by "/"; "..." for a form without one.
std::string Mots(CConjugueur& c, int p)
{
    // Keeps only the elements of type teFormeFlechie. Of "ich:1+|bin:2+|aufgestanden:0+|:0" only
    // "aufgestanden" survives, so pronouns, auxiliaries, reflexive pronouns, particles and
    // punctuation play no part in a Mots comparison.
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        // mot is rebuilt for each form, so each form yields exactly one "/"-separated entry.
        // Several inflected words in one form are joined by a space inside that entry.
        std::string mot;
        // Empty type-0 elements, such as the trailing ":0" after a participle, are skipped so they
        // add no stray space.
        for (int e = 0; e < c.NombreElements(p, f); ++e)
            if (c.AccesElementType(p, f, e) == teFormeFlechie && !c.AccesElementChaine(p, f, e).IsEmpty())
                mot += (mot.empty() ? "" : " ") + c.AccesElementChaine(p, f, e).str();
        // A form without a non-empty inflected word prints "...". This covers both the "...:9+"
        // element and any other form lacking such a word, so Mots cannot tell these apart while
        // Elements can. For example, kaufen at flat 14, person 0, is "...:9+" in Elements and
        // "..." here.
        s += (f ? "/" : "") + (mot.empty() ? std::string("...") : mot);
    }
    return s;
}

// Conjugates the flat tense (internal numbering: mode and tense of the split).
bool Conjugue(CConjugueurAllemand& c, const char* verbe, int flat, int aux = 2, int variantes = 2, int options = 0)
{
    // Both outputs start at 0 so they hold a defined value before DecoupeIndexTemps writes them.
    int mode = 0;
    int temps = 0;
    // Splits a flat tense into the internal mode and tense. IndexTemps is the reverse:
    // IndexTemps(5, 1) is 18, the Partizip Perfekt, and IndexTemps(3, 0) is 14, the Imperativ. So
    // flat 18 comes back as mode 5, tense 1.
    c.DecoupeIndexTemps(flat, &mode, &temps);
    // The split yields internal positions, so the object reads internal numbering for this one
    // call. Under external numbering modes 4 and 5 are read swapped (ModeInterne(4) is 5), which
    // would turn an Infinitiv request into a Partizip one.
    c.m_bNumerotationExterne = 0;
    const bool ok = c.Conjugue(verbe, 0, mode, temps, aux, variantes, options);
    // Reset to 1 whether the call succeeded or not. Tests that then call Conjugue or ConjugueIndex
    // directly on the same object therefore see external numbering again.
    c.m_bNumerotationExterne = 1;
    // Returns Conjugue's own result, so a failure surfaces as false in the caller's ASSERT_TRUE.
    return ok;
}

// A class of faults: what rendu (Mots or Elements) gives for one person of
// one flat tense.
struct CasClasse {
    // Label of the group the case belongs to. It appears only in the failure message, so many
    // cases share it.
    const char* classe;
    const char* verbe;
    // flat is a position in the 19-entry list of EnumereModesTemps, 0 to 18. personne indexes the
    // persons of the result, 0 to 5 in the six-person tenses and 0 for the Infinitiv and Partizip.
    int flat, personne;
    // The exact string rendu must return for that person; the whole string is compared.
    const char* attendu;
};

// Runs each case on a new CConjugueurAllemand, so nothing an earlier verb left in an object can
// change a later result. An ASSERT failure returns from this helper, skipping the rest of the
// list, while EXPECT mismatches let the loop go on.
void VerifieClasses(std::string (*rendu)(CConjugueur&, int), std::initializer_list<CasClasse> cas)
{
    for (const CasClasse& k : cas) {
        CConjugueurAllemand c;
        // A failed conjugation leaves no persons to render, so the list stops there instead of
        // reporting a string of follow-on mismatches.
        ASSERT_TRUE(Conjugue(c, k.verbe, k.flat)) << k.verbe;
        // The rendu passed in decides how strict the case is. Mots compares only the inflected
        // words; Elements compares every element with its type and spacing.
        EXPECT_EQ(rendu(c, k.personne), k.attendu)
            << k.classe << ": " << k.verbe << " flat " << k.flat << " person " << k.personne;
    }
}

}  // namespace

// Checks the static tables and both numberings. One is the external one of EnumereModes and the
// library. The other is the flat list 0 to 18, in which the Infinitiv comes before the Partizip.
TEST(Allemand, TablesAndNumbering)
{
    CConjugueurAllemand c;
    CString why;
    // Verifie checks the static kTables and fills why on failure; why is streamed into the test
    // message.
    EXPECT_TRUE(CConjugueurAllemand::kTables.Verifie(&why)) << why.str();
    CStringArray a;
    c.EnumereModes(&a);
    // The external mode order puts the Partizip at position 4 and the Infinitiv at 5.
    EXPECT_EQ(Joint(a), "Indikativ|Konjunktiv|Konditional|Imperativ|Partizip|Infinitiv");
    c.EnumereTemps(0, &a);
    EXPECT_EQ(Joint(a), "Präsens|Präteritum|Perfekt|Plusquamperfekt|Futur I|Futur II");
    // After this call a holds only the Konditional's two tenses, so each Enumere call replaces the
    // array's contents rather than appending to them.
    c.EnumereTemps(2, &a);
    EXPECT_EQ(Joint(a), "Konditional I|Konditional II");
    c.EnumereTemps(3, &a);
    // The Imperativ has a single tense, and its name is "-".
    EXPECT_EQ(Joint(a), "-");
    c.EnumereTemps(4, &a);
    // External mode 4, the Partizip, has Präsens and Perfekt.
    EXPECT_EQ(Joint(a), "Präsens|Perfekt");
    c.EnumereModesTemps(&a);
    // The flat list holds 19 entries, the sum of the per-mode counts checked below (6 + 6 + 2 + 1
    // + 2 + 2).
    ASSERT_EQ(a.GetSize(), 19);
    EXPECT_EQ(a[0], "Indikativ Präsens");
    EXPECT_EQ(a[14], "Imperativ -");
    // In the flat list the Infinitiv follows the Imperativ at 15 and 16, and the Partizip ends it
    // at 17 and 18, the reverse of EnumereModes' order. So flat 15 is "Infinitiv Präsens" and flat
    // 18 is "Partizip Perfekt".
    EXPECT_EQ(a[15], "Infinitiv Präsens");
    EXPECT_EQ(a[18], "Partizip Perfekt");
    c.EnumereVoix(&a);
    // Three voices, each named "?".
    EXPECT_EQ(Joint(a), "?|?|?");
    const int comptes[] = {6, 6, 2, 1, 2, 2};
    // comptes follows the external order of EnumereModes. Index 4 (Partizip) and index 5
    // (Infinitiv) both have 2, so the swap between numberings cannot change these counts. Their
    // sum, 19, is NombreTemps.
    for (int m = 0; m < 6; ++m) EXPECT_EQ(c.NombreTempsMode(m), comptes[m]) << m;
    // Modes out of range, above or below, give a count of 0 rather than failing.
    EXPECT_EQ(c.NombreTempsMode(6), 0);
    EXPECT_EQ(c.NombreTempsMode(-1), 0);
    EXPECT_EQ(c.NombreTemps(), 19);
    EXPECT_EQ(c.NombreModes(), 6);
    EXPECT_EQ(c.NombreVoix(), 3);
    EXPECT_EQ(c.NombreAuxiliaires(), 2);
    // Auxiliary 0 is haben and 1 is sein. Any other index, such as 2 or -1, gives an empty string.
    EXPECT_EQ(c.AccesAuxiliaire(0), "haben");
    EXPECT_EQ(c.AccesAuxiliaire(1), "sein");
    EXPECT_EQ(c.AccesAuxiliaire(2), "");
    EXPECT_EQ(c.AccesAuxiliaire(-1), "");
    // "ALL" is also the language code the library tests pass to Charge.
    EXPECT_EQ(c.GetLangue(), "ALL");
    // IndexTemps takes the internal mode: (5, 1) is 18, the Partizip Perfekt, and (3, 0) is 14,
    // the Imperativ. The unknown mode 6 gives 0, the same value as the Indikativ Präsens, so 0
    // alone does not signal an error.
    EXPECT_EQ(c.IndexTemps(5, 1), 18);
    EXPECT_EQ(c.IndexTemps(3, 0), 14);
    EXPECT_EQ(c.IndexTemps(6, 0), 0);
    struct {
        int temps, mode, tempsInterne, modeInterne;
    } lignes[] = {{1, 4, 1, 5}, {0, 5, 0, 4}, {0, 3, 0, 3}, {1, 2, 1, 2}, {5, 1, 5, 1}};
    for (const auto& l : lignes) {
        // -7 is no valid position, so an output that ModeTempsInternes left unwritten would show
        // up in the checks.
        int t = -7;
        int m = -7;
        c.ModeTempsInternes(l.temps, l.mode, &t, &m);
        EXPECT_EQ(m, l.modeInterne) << l.mode << " " << l.temps;
        EXPECT_EQ(t, l.tempsInterne) << l.mode << " " << l.temps;
    }
    // ModeInterne swaps 4 and 5 in both directions.
    EXPECT_EQ(c.ModeInterne(4), 5);
    EXPECT_EQ(c.ModeInterne(5), 4);
    // NomTemps(3, 0) gives the Imperativ's "-", while the unknown mode 6 gives an empty name.
    EXPECT_EQ(c.NomTemps(3, 0), "-");
    EXPECT_EQ(c.NomTemps(6, 0), "");
    // ConjugueIndex: flat 15 is the Infinitiv Präsens; 19 is no tense.
    ASSERT_TRUE(c.ConjugueIndex("kaufen", 15, 2, 2, 0));
    // Person 0 of the Infinitiv Präsens is the infinitive followed by an empty type-0 element.
    EXPECT_EQ(Elements(c, 0), "kaufen:0+|:0");
    // 19 is one past the last flat tense. The failed call leaves no persons even though the object
    // held kaufen's Infinitiv just before, so a failure clears the previous result.
    EXPECT_FALSE(c.ConjugueIndex("kaufen", 19, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    // A negative flat tense fails as well.
    EXPECT_FALSE(c.ConjugueIndex("kaufen", -1, 2, 2, 0));
    // Mode 6 lies outside the six modes in either numbering, so the numbering flag does not matter
    // here.
    EXPECT_FALSE(c.Conjugue("kaufen", 0, 6, 0, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    // Mode 3, the Imperativ, has only tense 0, so tense 1 fails.
    EXPECT_FALSE(c.Conjugue("kaufen", 0, 3, 1, 2, 2, 0));
}

// RemplaceDerniereSuite(s, x, y) returns s with x replaced by y, or s unchanged. The rows pin its
// limits. "kenn" becomes "kann" and "müss" becomes "muß". "geeilt" loses its "ge", but "geerntet"
// and "GEErklärt" keep theirs. Matching ignores case, so "xGEe" gives "xy". An empty s or an empty
// x leaves s as it is.
TEST(Allemand, RemplaceDerniereSuite)
{
    CConjugueurAllemand c;
    struct {
        const char *s, *x, *y, *attendu;
    } lignes[] = {
        {"müss", "üss", "uß", "muß"}, {"kenn", "e", "a", "kann"}, {"geeilt", "gee", "e", "eilt"},
        {"geerntet", "gee", "e", "geerntet"}, {"abc", "xc", "y", "abc"}, {"", "e", "a", ""},
        {"gesen", "", "a", "gesen"},   {"GEErklärt", "gee", "e", "GEErklärt"}, {"xGEe", "gee", "y", "xy"},
    };
    // Compared as text through str(), with s and x named in the failure message.
    for (const auto& l : lignes)
        EXPECT_EQ(c.RemplaceDerniereSuite(l.s, l.x, l.y).str(), l.attendu) << l.s << " " << l.x;
}

// Pins the size of every word list and the presence of the entries kept as written. Adding,
// removing or changing an entry in any list fails here before it can change a conjugation.
TEST(Allemand, WordListsHoldTheirEntries)
{
    struct {
        const char* nom;
        // The list is held by reference, so each row reads the global list itself.
        const ListeMots& liste;
        // The expected count of entries for that list.
        int taille;
    } lignes[] = {
        {"particles", kParticulesSeparables, 268},    {"not split", kVerbesNonSepares, 338 + 1},
        {"two readings", kVerbesDeuxLectures, 79 + 1}, {"prefixes", kPrefixesInseparables, 16},
        {"look prefixed", kVerbesFauxPrefixes, 25},    {"sein 1", kVerbesEtre1, 230 + 1},
        {"sein 2", kVerbesEtre2, 85},                  {"separated sein 1", kVerbesEtreSepares1, 690 + 4},
        {"separated sein 2", kVerbesEtreSepares2, 203 + 2}, {"two auxiliaries", kVerbesDeuxAuxiliaires, 2},
        {"impersonal", kVerbesImpersonnels, 3},        {"es", kVerbesEs, 9},
        {"es whole", kVerbesEsEntiers, 2},             {"es/sie", kVerbesEsSie, 1},
        {"missing forms", kVerbesDefectifs, 4},        {"dative", kVerbesReflechisDatif, 19},
        {"reciprocal", kVerbesReciproques, 9},         {"A", kTroisiemesPersonnesA, 12},
        {"B", kTroisiemesPersonnesB, 7},               {"C", kTroisiemesPersonnesC, 17},
        {"D", kTroisiemesPersonnesD, 28},              {"class 7", kVerbesClasse7, 394 + 5},
        {"class 19", kVerbesClasse19, 52},             {"class 22", kVerbesClasse22, 38},
        {"class 33", kVerbesClasse33, 31},
    };
    // Taille must match exactly. Only the total of each sum in the table counts: 338 + 1 is 339,
    // and 690 + 4 is 694.
    for (const auto& l : lignes) EXPECT_EQ(l.liste.Taille(), l.taille) << l.nom;
    // 30 and 8, less the invented participles of hallen, hinken, nagen,
    // schaben, seihen and waten and hallen's exclusion.
    EXPECT_EQ(kParticipes2Verbe.size(), 24u);
    // Seven exclusions remain for the second participles.
    EXPECT_EQ(kParticipes2Exclus.size(), 7u);
    EXPECT_EQ(kParticipes2Entier.size(), 5u);
    // Two pairs of particles.
    EXPECT_EQ(kPairesParticules.size(), 2u);
    // Entries kept as written, with the spelling meant beside them.
    struct {
        // Both ecrit and voulu must be found in the same list: the spelling as it stands and the
        // spelling meant sit side by side.
        const ListeMots& liste;
        const char *ecrit, *voulu;
    } paires[] = {
        {kVerbesClasse7, "laüten", "läuten"},        {kVerbesClasse7, "beschriffen", "beschriften"},
        {kVerbesClasse7, "beurkuden", "beurkunden"}, {kVerbesClasse7, "überfrenden", "überfremden"},
        {kVerbesClasse7, "gebädern", "gebärden"},    {kVerbesNonSepares, "wiiderstreben", "widerstreben"},
        {kVerbesDeuxLectures, "durchtoßen", "durchstoßen"}, {kVerbesEtre1, "entschüpfen", "entschlüpfen"},
        {kVerbesEtreSepares1, "anwackel", "anwackeln"},     {kVerbesEtreSepares1, "hineinschlüpfn", "hineinschlüpfen"},
        {kVerbesEtreSepares1, "umhersclendern", "umherschlendern"},
        {kVerbesEtreSepares1, "herumsolzieren", "herumstolzieren"},
        {kVerbesEtreSepares2, "schelchtgehen", "schlechtgehen"}, {kVerbesEtreSepares2, "einpraseln", "einprasseln"},
    };
    // Contient is tried once with the written spelling and once with the intended one, each named
    // in its failure message.
    for (const auto& p : paires) {
        EXPECT_TRUE(p.liste.Contient(p.ecrit)) << p.ecrit;
        EXPECT_TRUE(p.liste.Contient(p.voulu)) << p.voulu;
    }
    // Case-blind; an entry that stands twice matches as one.
    EXPECT_TRUE(kVerbesEtre2.Contient("DRINGEN"));
    int dringen = 0;
    // Mots() gives the entries as stored, so "dringen" is counted at each of its two places, while
    // Contient treats them as one match.
    for (const char* mot : kVerbesEtre2.Mots()) dringen += CString(mot) == "dringen";
    EXPECT_EQ(dringen, 2);
    // Capitals with umlauts fold as A to Z do.
    EXPECT_TRUE(kVerbesClasse7.Contient("LÄUTEN"));
    EXPECT_TRUE(kVerbesEtre1.Contient("ENTSCHÜPFEN"));
    EXPECT_TRUE(kVerbesEs.Contient("Regnen"));
    // Contient matches whole entries: "regne", a shortened "regnen", is not found although
    // "Regnen" is.
    EXPECT_FALSE(kVerbesEs.Contient("regne"));
}

// Conjugates flat 0 of each verb and reads the analysis members left on the object: the class in
// m_nSousGroupe, the participle, a second participle where there is one, and the present
// participle.
TEST(Allemand, ClassesAndParticiples)
{
    struct {
        const char* verbe;
        // choixVariantes passed to Conjugue. Only singen and senden are tried with two values.
        int variantes;
        int classe;
        // participe2 is "" for a verb with a single participle. Of these rows only senden and
        // winken carry a second one.
        const char *participe, *participe2, *present;
    } lignes[] = {
        {"singen", 0, 6, "gesingt", "", "singend"},
        {"singen", 2, 50, "gesungen", "", "singend"},
        {"senden", 0, 7, "gesendet", "gesendet", "sendend"},
        {"senden", 2, 10, "gesandt", "gesendet", "sendend"},
        {"trennen", 2, 6, "getrennt", "", "trennend"},
        {"kennen", 2, 9, "gekannt", "", "kennend"},
        {"bringen", 2, 11, "gebracht", "", "bringend"},
        {"denken", 2, 11, "gedacht", "", "denkend"},
        {"gehen", 2, 51, "gegangen", "", "gehend"},
        {"begehen", 2, 51, "begangen", "", "begehend"},
        {"verlorengehen", 2, 51, "verlorengegangen", "", "verlorengehend"},
        {"erklären", 2, 6, "erklärt", "", "erklärend"},
        {"eilen", 2, 6, "geeilt", "", "eilend"},
        {"ernten", 2, 7, "geerntet", "", "erntend"},
        {"studieren", 2, 8, "studiert", "", "studierend"},
        {"gestikulieren", 2, 8, "gestikuliert", "", "gestikulierend"},
        {"notlanden", 2, 7, "notgelandet", "", "notlandend"},
        {"fassen", 2, 6, "gefaßt", "", "fassend"},
        {"essen", 2, 31, "gegessen", "", "essend"},
        {"obliegen", 2, 42, "oblegen", "", "obliegend"},
        {"tun", 2, 28, "getan", "", "tuend"},
        {"sein", 2, 1, "gewesen", "", "seiend"},
        {"machen", 2, 6, "gemacht", "", "machend"},
        {"winken", 2, 6, "gewinkt", "gewunken", "winkend"},
        {"zuwinken", 2, 6, "gewinkt", "", "winkend"},
        {"werden", 2, 3, "geworden", "", "werdend"},
        {"reißen", 2, 20, "gerissen", "", "reißend"},
        {"schreien", 2, 19, "geschrien", "", "schreiend"},
        {"ziehen", 2, 22, "gezogen", "", "ziehend"},
        {"fließen", 2, 26, "geflossen", "", "fließend"},
        {"schnauben", 2, 25, "geschnaubt", "", "schnaubend"},
        {"stehen", 2, 29, "gestanden", "", "stehend"},
        {"sammeln", 2, 60, "gesammelt", "", "sammelnd"},
        {"wandern", 2, 61, "gewandert", "", "wandernd"},
        {"knien", 2, 62, "gekniet", "", "kniend"},
        {"gebären", 2, 45, "geboren", "", "gebärend"},
        {"müssen", 2, 14, "gemußt", "", "müssend"},
        {"wissen", 2, 18, "gewußt", "", "wissend"},
        {"hängen", 2, 41, "gehangen", "", "hängend"},
        {"läuten", 2, 7, "geläutet", "", "läutend"},
        {"lügen", 2, 24, "gelogen", "", "lügend"},
        {"pflügen", 2, 6, "gepflügt", "", "pflügend"},
        {"erschrecken", 2, 47, "erschrocken", "", "erschreckend"},
        {"erblinden", 2, 7, "erblindet", "", "erblindend"},
        {"schinden", 2, 50, "geschunden", "", "schindend"},
        {"durchpflügen", 2, 6, "durchpflügt", "", "durchpflügend"},
    };
    for (const auto& l : lignes) {
        CConjugueurAllemand c;
        // Every row uses flat 0 and auxiliary choice 2; only variantes changes. For singen, 0
        // gives class 6 with the weak "gesingt" and 2 gives class 50 with "gesungen". For senden,
        // 0 gives class 7 and 2 gives class 10 with "gesandt" first.
        ASSERT_TRUE(Conjugue(c, l.verbe, 0, 2, l.variantes)) << l.verbe;
        EXPECT_EQ(c.m_nSousGroupe, l.classe) << l.verbe << " " << l.variantes;
        // The members do not always carry the front of the verb. zuwinken holds the bare "gewinkt"
        // and "winkend" and no second participle, while verlorengehen keeps "verlorengegangen" and
        // "verlorengehend".
        EXPECT_EQ(c.m_strParticipe.str(), l.participe) << l.verbe << " " << l.variantes;
        EXPECT_EQ(c.m_strParticipe2.str(), l.participe2) << l.verbe << " " << l.variantes;
        EXPECT_EQ(c.m_strParticipePresent.str(), l.present) << l.verbe << " " << l.variantes;
    }
    // The participle element of fassen follows the ss rule; the member keeps "ß".
    CConjugueurAllemand c;
    // Flat 2, the Perfekt. Mots shows only the participle, because the auxiliary is not of the
    // inflected type.
    ASSERT_TRUE(Conjugue(c, "fassen", 2));
    // The element is written "gefasst" while m_strParticipe still holds "gefaßt", so the two may
    // differ in ß.
    EXPECT_EQ(Mots(c, 0), "gefasst");
    EXPECT_EQ(c.m_strParticipe, "gefaßt");
    ASSERT_TRUE(Conjugue(c, "senden", 2));
    // senden's two participles become two forms of person 0, gesandt first and gesendet second,
    // matching m_strParticipe and m_strParticipe2 above.
    EXPECT_EQ(Mots(c, 0), "gesandt/gesendet");
    ASSERT_TRUE(Conjugue(c, "zuwinken", 18));
    // Flat 18, the Partizip Perfekt. The element carries the particle with ge after it,
    // "zugewinkt", though the member held only "gewinkt".
    EXPECT_EQ(Mots(c, 0), "zugewinkt");
}

// Compares the inflected words of all six persons in one flat tense per row. Pronouns, auxiliaries
// and particles play no part, so the rows test stems and endings alone.
TEST(Allemand, SimpleTenses)
{
    // verb, flat tense, choixVariantes, the words of persons 0 to 5 ("/"
    // between forms) after the ss rule.
    struct {
        const char* verbe;
        // flat 0 is the Präsens, 1 the Präteritum, 6 and 7 the Konjunktiv's first two tenses, and
        // 14 the Imperativ. For gären, variantes 2 gives "gor/gärte" and 1 gives only "gor".
        int flat, variantes;
        // Six strings, one per person. In Imperativ rows persons 0, 2 and 3 show "..." because
        // they have no inflected word, and "/" separates long and short forms such as "bade/bad".
        // müssen has six "...".
        std::vector<std::string> personnes;
    } lignes[] = {
        {"fassen", 0, 2, {"fasse", "fasst", "fasst", "fassen", "fasst", "fassen"}},
        {"reisen", 0, 2, {"reise", "reist", "reist", "reisen", "reist", "reisen"}},
        {"arbeiten", 0, 2, {"arbeite", "arbeitest", "arbeitet", "arbeiten", "arbeitet", "arbeiten"}},
        {"arbeiten", 1, 2, {"arbeitete", "arbeitetest", "arbeitete", "arbeiteten", "arbeitetet", "arbeiteten"}},
        {"arbeiten", 14, 2, {"...", "arbeite", "...", "...", "arbeitet", "arbeiten"}},
        {"baden", 14, 2, {"...", "bade/bad", "...", "...", "badet", "baden"}},
        {"kaufen", 14, 2, {"...", "kaufe/kauf", "...", "...", "kauft", "kaufen"}},
        {"kennen", 1, 2, {"kannte", "kanntest", "kannte", "kannten", "kanntet", "kannten"}},
        {"kennen", 7, 2, {"kennte", "kenntest", "kennte", "kennten", "kenntet", "kennten"}},
        {"bringen", 1, 2, {"brachte", "brachtest", "brachte", "brachten", "brachtet", "brachten"}},
        {"bringen", 7, 2, {"brächte", "brächtest", "brächte", "brächten", "brächtet", "brächten"}},
        {"denken", 1, 2, {"dachte", "dachtest", "dachte", "dachten", "dachtet", "dachten"}},
        {"müssen", 0, 2, {"muss", "musst", "muss", "müssen", "müsst", "müssen"}},
        {"müssen", 1, 2, {"musste", "musstest", "musste", "mussten", "musstet", "mussten"}},
        {"müssen", 14, 2, {"...", "...", "...", "...", "...", "..."}},
        {"sammeln", 0, 2, {"sammle", "sammelst", "sammelt", "sammeln", "sammelt", "sammeln"}},
        {"sammeln", 14, 2, {"...", "sammle", "...", "...", "sammelt", "sammeln"}},
        {"sammeln", 6, 2, {"sammele", "sammelest", "sammele", "sammeln", "sammelet", "sammeln"}},
        {"wandern", 0, 2, {"wandere", "wanderst", "wandert", "wandern", "wandert", "wandern"}},
        {"wandern", 14, 2, {"...", "wandere/wander/wandre", "...", "...", "wandert", "wandern"}},
        {"bleiben", 1, 2, {"blieb", "bliebst", "blieb", "blieben", "bliebt", "blieben"}},
        {"bleiben", 7, 2, {"bliebe", "bliebest", "bliebe", "blieben", "bliebet", "blieben"}},
        {"schreien", 1, 2, {"schrie", "schriest", "schrie", "schrien", "schriet", "schrien"}},
        {"schreien", 7, 2, {"schriee", "schrieest", "schriee", "schrieen", "schrieet", "schrieen"}},
        {"preisen", 0, 2, {"preise", "preist", "preist", "preisen", "preist", "preisen"}},
        {"preisen", 1, 2, {"pries", "priest", "pries", "priesen", "priest", "priesen"}},
        {"greifen", 1, 2, {"griff", "griffst", "griff", "griffen", "grifft", "griffen"}},
        {"leiden", 1, 2, {"litt", "littest", "litt", "litten", "littet", "litten"}},
        {"reiten", 1, 2, {"ritt", "rittest", "ritt", "ritten", "rittet", "ritten"}},
        {"reißen", 1, 2, {"riss", "risst", "riss", "rissen", "risst", "rissen"}},
        {"reißen", 0, 2, {"reiße", "reißt", "reißt", "reißen", "reißt", "reißen"}},
        {"geben", 0, 2, {"gebe", "gibst", "gibt", "geben", "gebt", "geben"}},
        {"geben", 14, 2, {"...", "gib", "...", "...", "gebt", "geben"}},
        {"sehen", 0, 2, {"sehe", "siehst", "sieht", "sehen", "seht", "sehen"}},
        {"lesen", 0, 2, {"lese", "liest", "liest", "lesen", "lest", "lesen"}},
        {"treten", 0, 2, {"trete", "trittst", "tritt", "treten", "tretet", "treten"}},
        {"treten", 14, 2, {"...", "tritt", "...", "...", "tretet", "treten"}},
        {"backen", 1, 2, {"backte", "backtest", "backte", "backten", "backtet", "backten"}},
        {"backen", 7, 2, {"büke", "bükest", "büke", "büken", "büket", "büken"}},
        {"wachsen", 1, 2, {"wuchs", "wuchst/wuchsest", "wuchs", "wuchsen", "wuchst", "wuchsen"}},
        {"lassen", 0, 2, {"lasse", "lässt", "lässt", "lassen", "lasst", "lassen"}},
        {"lassen", 14, 2, {"...", "lasse/lass", "...", "...", "lasst", "lassen"}},
        {"halten", 0, 2, {"halte", "hältst", "hält", "halten", "haltet", "halten"}},
        {"stehlen", 0, 2, {"stehle", "stiehlst", "stiehlt", "stehlen", "stehlt", "stehlen"}},
        {"stehlen", 1, 2, {"stahl", "stahlst", "stahl", "stahlen", "stahlt", "stahlen"}},
        {"stehlen", 7, 2, {"stähle/stöhle", "stählest/stöhlest", "stähle/stöhle", "stählen/stöhlen", "stählet/stöhlet",
                           "stählen/stöhlen"}},
        {"gebären", 0, 2, {"gebäre", "gebierst/gebärst", "gebiert/gebärt", "gebären", "gebärt", "gebären"}},
        {"bersten", 0, 2, {"berste", "berstest/birst", "berstet/birst", "bersten", "berstet", "bersten"}},
        {"gelten", 0, 2, {"gelte", "giltst", "gilt", "gelten", "geltet", "gelten"}},
        {"gehen", 1, 2, {"ging", "gingst", "ging", "gingen", "gingt", "gingen"}},
        {"gehen", 7, 2, {"ginge", "gingest", "ginge", "gingen", "ginget", "gingen"}},
        {"gehen", 14, 2, {"...", "gehe/geh", "...", "...", "geht", "gehen"}},
        {"umgehen", 14, 2, {"...", "gehe", "...", "...", "geht", "gehen"}},
        {"gären", 1, 2, {"gor/gärte", "gorst/gärtest", "gor/gärte", "goren/gärten", "gort/gärtet", "goren/gärten"}},
        {"gären", 1, 1, {"gor", "gorst", "gor", "goren", "gort", "goren"}},
        {"sein", 0, 2, {"bin", "bist", "ist", "sind", "seid", "sind"}},
        {"haben", 7, 2, {"hätte", "hättest", "hätte", "hätten", "hättet", "hätten"}},
        {"wissen", 0, 2, {"weiß", "weißt", "weiß", "wissen", "wisst", "wissen"}},
        {"tun", 1, 2, {"tat", "tatest", "tat", "taten", "tatet", "taten"}},
        {"läuten", 0, 2, {"läute", "läutest", "läutet", "läuten", "läutet", "läuten"}},
        {"pflügen", 1, 2, {"pflügte", "pflügtest", "pflügte", "pflügten", "pflügtet", "pflügten"}},
        {"erschrecken", 1, 2, {"erschrak", "erschrakst", "erschrak", "erschraken", "erschrakt", "erschraken"}},
        {"erschrecken", 0, 2, {"erschrecke", "erschrickst", "erschrickt", "erschrecken", "erschreckt", "erschrecken"}},
        {"erblinden", 1, 2, {"erblindete", "erblindetest", "erblindete", "erblindeten", "erblindetet", "erblindeten"}},
        {"schinden", 1, 2, {"schund", "schundest", "schund", "schunden", "schundet", "schunden"}},
    };
    // A new object for each row. A failed ASSERT here ends the whole test, so later rows go
    // unchecked.
    for (const auto& l : lignes) {
        CConjugueurAllemand c;
        ASSERT_TRUE(Conjugue(c, l.verbe, l.flat, 2, l.variantes)) << l.verbe;
        // Every row must give exactly six persons, including the Imperativ rows where three or
        // more are "...".
        ASSERT_EQ(c.NombrePersonnes(), 6) << l.verbe;
        // The message names verb, flat, variants and person, so a single mismatching person is
        // easy to find.
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(Mots(c, p), l.personnes[static_cast<size_t>(p)])
                << l.verbe << " flat " << l.flat << " variants " << l.variantes << " person " << p;
    }
}

// Compares every element of one person. Types, spaces, separated particles, reflexive pronouns and
// the lone "..." of a missing form are all fixed by the rows.
TEST(Allemand, AnalysisAndAssembly)
{
    // verb, flat, person, choixAuxiliaire, choixVariantes, elements
    // ("text:type", "+" when a space follows; forms joined by " / ").
    struct {
        const char* verbe;
        // aux is choixAuxiliaire and variantes is choixVariantes, both passed straight to
        // Conjugue. passieren's person 0 is "...:9+" with aux 2 but has its forms with aux 1.
        // bummeln's Perfekt gives both bin and habe with aux 2 but only bin with aux 3.
        int flat, personne, aux, variantes;
        // A person without the form is the single element "...:9+", as for regnen's person 0 or
        // kaufen's Imperativ person 0. Two readings, as for umfahren and durchstoßen, appear as
        // two forms of one person.
        const char* elements;
    } lignes[] = {
        {"aufstehen", 0, 0, 2, 2, "ich:1+|stehe:0+|auf:4"},
        {"aufstehen", 2, 0, 2, 2, "ich:1+|bin:2+|aufgestanden:0+|:0"},
        {"aufstehen", 0, 0, 2, 0, "ich:1+|aufstehe:0+|:4"},
        {"aufstehen", 15, 0, 2, 2, "aufstehen:0+|:0"},
        {"aufstehen", 17, 0, 2, 2, "aufstehend:0+|:0"},
        {"aufstehen", 5, 1, 2, 2, "du:1+|wirst:2+|aufgestanden:0+|sein:2+|:0"},
        {"aufstehen", 12, 3, 2, 2, "wir:1+|würden:2+|aufstehen:0+|:0"},
        {"aufstehen", 16, 0, 2, 2, "aufgestanden:0+|sein:2+|:0"},
        {"anfangen", 0, 1, 2, 2, "du:1+|fängst:0+|an:4"},
        {"angeln", 0, 1, 2, 2, "du:1+|angelst:0+|:4"},
        {"fallen", 0, 2, 2, 2, "er/sie/es:1+|fällt:0+|:4"},
        {"bauen", 0, 2, 2, 2, "er/sie/es:1+|baut:0+|:4"},
        {"wiederaufbauen", 0, 0, 2, 2, "ich:1+|baue:0+|wieder auf:4"},
        {"umfahren", 0, 1, 2, 2, "du:1+|fährst:0+|um:4 / du:1+|umfährst:0+|:4"},
        {"umfahren", 2, 0, 2, 2, "ich:1+|habe:2+|umgefahren:0+|:0 / ich:1+|habe:2+|umfahren:0+|:0"},
        {"regnen", 0, 0, 2, 2, "...:9+"},
        {"regnen", 0, 2, 2, 2, "es:1+|regnet:0+|:4"},
        {"Regnen", 0, 2, 2, 2, "es:1+|Regnet:0+|:4"},
        {"regnen", 15, 0, 2, 2, "regnen:0+|:0"},
        {"verlaufen", 0, 0, 2, 2, "...:9+"},
        {"verlaufen", 0, 2, 2, 2, "er/sie/es:1+|verläuft:0+|:4"},
        {"sich verlaufen", 0, 0, 2, 2, "ich:1+|verlaufe:0+|mich:5+|:4"},
        {"passieren", 0, 0, 2, 2, "...:9+"},
        {"passieren", 0, 0, 1, 2, "ich:1+|passiere:0+|:4"},
        {"passieren", 2, 2, 2, 2, "er/sie/es:1+|ist:2+|passiert:0+|:0"},
        {"fließen", 14, 1, 2, 2, "...:9+"},
        {"fließen", 14, 5, 2, 2, "...:9+"},
        {"dauern", 14, 5, 2, 2, "...:9+"},
        {"bummeln", 2, 0, 2, 2, "ich:1+|bin:2+|gebummelt:0+|:0 / ich:1+|habe:2+|gebummelt:0+|:0"},
        {"bummeln", 2, 0, 3, 2, "ich:1+|bin:2+|gebummelt:0+|:0"},
        // Pruning keeps a person's forms when all of them are regular.
        {"bummeln", 2, 0, 2, 1, "ich:1+|bin:2+|gebummelt:0+|:0 / ich:1+|habe:2+|gebummelt:0+|:0"},
        {"gären", 2, 0, 2, 1, "ich:1+|habe:2+|gegoren:0+|:0"},
        {"sich waschen", 2, 1, 2, 2, "du:1+|hast:2+|dich:5+|gewaschen:0+"},
        {"sich waschen", 15, 0, 2, 2, "sich:5+|waschen:0+|:0+"},
        {"sich waschen", 18, 0, 2, 2, "gewaschen:0+"},
        {"sich waschen", 14, 1, 2, 2, "wasche:0+|:7+|dich:5+|:4|!:3+ / wasch:0+|:7+|dich:5+|:4|!:3+"},
        {"sich begegnen", 0, 0, 2, 2, "...:9+"},
        {"sich begegnen", 2, 2, 2, 2, "...:9+"},
        {"sich begegnen", 0, 3, 2, 2, "wir:1+|begegnen:0+|uns:5+|:4"},
        {"sich begegnen", 15, 0, 2, 2, "sich:5+|begegnen:0+|:0+"},
        {"sich reuen", 0, 2, 2, 2, "es:1+|reut:0+|mich:5+|:4"},
        {"sich reuen", 0, 1, 2, 2, "...:9+"},
        {"sich merken", 0, 1, 2, 2, "du:1+|merkst:0+|dir:5+|:4"},
        {"kaufen", 14, 0, 2, 2, "...:9+"},
        {"kaufen", 14, 1, 2, 2, "kaufe:0+|:7+|:4|!:3+ / kauf:0+|:7+|:4|!:3+"},
        {"kaufen", 14, 3, 2, 2, "...:9+"},
        {"kaufen", 14, 5, 2, 2, "kaufen:0+|Sie:7+|:4|!:3+"},
        {"stammen", 2, 0, 2, 2, "...:9+"},
        {"stammen", 8, 3, 2, 2, "...:9+"},
        {"stammen", 1, 0, 2, 2, "ich:1+|stammte:0+|:4"},
        {"sonnenbaden", 0, 0, 2, 2, "...:9+"},
        {"sonnenbaden", 15, 0, 2, 2, "sonnenbaden:0+|:0"},
        {"sonnenbaden", 17, 0, 2, 2, "sonnenbadend:0+|:0"},
        {"sonnenbaden", 16, 0, 2, 2, "...:9+"},
        {"tauen", 0, 5, 2, 2, "sie:1+|tauen:0+|:4"},
        {"tauen", 0, 3, 2, 2, "...:9+"},
        {"widerstreben", 0, 0, 2, 2, "ich:1+|widerstrebe:0+|:4"},
        {"herumstolzieren", 2, 2, 2, 2, "er/sie/es:1+|ist:2+|herumstolziert:0+|:0"},
        {"läuten", 2, 0, 2, 2, "ich:1+|habe:2+|geläutet:0+|:0"},
        {"entschlüpfen", 2, 0, 2, 2, "ich:1+|bin:2+|entschlüpft:0+|:0"},
        {"einprasseln", 2, 2, 2, 2, "er/sie/es:1+|ist:2+|eingeprasselt:0+|:0"},
        {"durchstoßen", 2, 0, 2, 2,
         "ich:1+|habe:2+|durchgestoßen:0+|:0 / ich:1+|habe:2+|durchstoßen:0+|:0"},
        // The split reading (fließen) has third persons only; the unsplit
        // one has every person, and its forms stand alone, without a "...".
        {"durchfließen", 0, 0, 2, 2, "ich:1+|durchfließe:0+|:4"},
        {"durchfließen", 0, 2, 2, 2, "er/sie/es:1+|fließt:0+|durch:4 / er/sie/es:1+|durchfließt:0+|:4"},
        {"durchfließen", 2, 4, 2, 2, "ihr:1+|habt:2+|durchflossen:0+|:0"},
        {"durchfließen", 14, 1, 2, 2, "durchfließe:0+|:7+|:4|!:3+ / durchfließ:0+|:7+|:4|!:3+"},
        {"durchfließen", 14, 0, 2, 2, "...:9+"},
    };
    // A new object for each row, so no row depends on the one before.
    for (const auto& l : lignes) {
        CConjugueurAllemand c;
        ASSERT_TRUE(Conjugue(c, l.verbe, l.flat, l.aux, l.variantes)) << l.verbe;
        // The message carries all five inputs of the row.
        EXPECT_EQ(Elements(c, l.personne), l.elements)
            << l.verbe << " flat " << l.flat << " person " << l.personne << " aux " << l.aux << " variants "
            << l.variantes;
    }
    // Every person of every flat tense of a third-person verb's Imperativ holds "...".
    CConjugueurAllemand c;
    // Every person of verlaufen's Imperativ is a lone "...:9+", where an ordinary verb such as
    // kaufen has forms for persons 1, 4 and 5.
    ASSERT_TRUE(Conjugue(c, "verlaufen", 14));
    for (int p = 0; p < 6; ++p) EXPECT_EQ(Elements(c, p), "...:9+") << p;
    // Dropping the persons without a form keeps the six of durchfließen,
    // which its unsplit reading gives.
    ASSERT_TRUE(Conjugue(c, "durchfließen", 0, 2, 2, CONJU_SANS_NON_CONJUGABLES));
    EXPECT_EQ(c.NombrePersonnes(), 6);
    // seilspringen: flat 15 only.
    ASSERT_TRUE(Conjugue(c, "sonnenbaden", 2));
    // sonnenbaden's Perfekt still gives six persons, each a lone "...:9+". In the rows above the
    // verb has forms only at flat 15 and 17.
    EXPECT_EQ(c.NombrePersonnes(), 6);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(Elements(c, p), "...:9+") << p;
}

// Checks what a conjugation reports beyond its forms: Conjugable, the information lines, the
// special information, the message sent on failure, and the list of every inflected form. log
// collects the messages so their number can be counted.
TEST(Allemand, Results)
{
    NotifierLog log;
    CConjugueurAllemand c;
    // "sei" lacks the final n and is refused, as is the empty string. A leading "sich " and
    // capital letters are accepted.
    EXPECT_FALSE(c.Conjugable("sei"));
    EXPECT_TRUE(c.Conjugable("sich waschen"));
    EXPECT_TRUE(c.Conjugable("tun"));
    EXPECT_TRUE(c.Conjugable("TUN"));
    EXPECT_FALSE(c.Conjugable(""));

    ASSERT_TRUE(Conjugue(c, "bummeln", 2));
    CStringArray infos;
    for (int i = 0; i < c.NombreInformations(); ++i) infos.Add(c.AccesInformation(i));
    // Information lines for bummeln: group, class 60 (the class ClassesAndParticiples gives it),
    // and the auxiliary. SpecialInformation is read from the same result.
    EXPECT_EQ(Joint(infos), "Groupe 2|Sous-Groupe 60|Auxiliaire être");
    EXPECT_EQ(c.SpecialInformation(), 8);
    ASSERT_TRUE(Conjugue(c, "singen", 0));
    infos.RemoveAll();
    for (int i = 0; i < c.NombreInformations(); ++i) infos.Add(c.AccesInformation(i));
    // singen has no auxiliary line, only group and class.
    EXPECT_EQ(Joint(infos), "Groupe 1|Sous-Groupe 50");
    ASSERT_TRUE(Conjugue(c, "dünken", 2));
    infos.RemoveAll();
    for (int i = 0; i < c.NombreInformations(); ++i) infos.Add(c.AccesInformation(i));
    // dünken adds two lines, four in all. The failure checks below expect these four to remain.
    EXPECT_EQ(Joint(infos), "Groupe 1|Sous-Groupe 6|Impersonnel|2 participes");

    // A verb without final n: false, one message without option 8, none
    // with it; the information of the last success stays.
    c.m_nInformationSpeciale = 5;
    // Without option 8 the failure sends exactly one message, naming the verb.
    EXPECT_FALSE(Conjugue(c, "sei", 0, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Verbe non conjugable (groupe non défini): sei");
    // Option 8 silences the message, so the log still holds one text.
    EXPECT_FALSE(Conjugue(c, "sich sei", 0, 2, 2, 8));
    EXPECT_EQ(log.texts.size(), 1u);
    // The special information and dünken's four lines survive both failures; only the persons are
    // cleared.
    EXPECT_EQ(c.SpecialInformation(), 5);
    EXPECT_EQ(c.NombreInformations(), 4);
    EXPECT_EQ(c.AccesInformation(3), "2 participes");

    // Degenerate verbs give a result or false, never a crash.
    const std::string longVerbe = std::string(10000, 'a') + "n";
    // Each degenerate verb runs in all 19 flat tenses and four variant choices: 8 × 19 × 4 = 608
    // conjugations, all with option 8.
    for (const char* verbe : {"n", "sich ", "sich n", "en", "sich en", "N", "ßn", longVerbe.c_str()})
        for (int flat = 0; flat < 19; ++flat)
            for (int variantes : {0, 1, 2, 4}) {
                CConjugueurAllemand d;
                // Success must come with at least one person, and failure with none.
                if (Conjugue(d, verbe, flat, 2, variantes, 8)) {
                    EXPECT_GT(d.NombrePersonnes(), 0) << verbe;
                } else {
                    EXPECT_EQ(d.NombrePersonnes(), 0) << verbe;
                }
            }
    // Still one message, so option 8 kept all 608 calls quiet.
    EXPECT_EQ(log.texts.size(), 1u);

    // Every inflected form once, sorted case-blind, no "...".
    CStringArray formes;
    formes.Add("Aufstehe");
    c.EnumereFormesFlechies("aufstehen", &formes);
    // More than 20 forms are expected for aufstehen.
    ASSERT_GT(formes.GetSize(), 20);
    for (INT_PTR i = 0; i < formes.GetSize(); ++i) {
        EXPECT_NE(formes[i], "...");
        EXPECT_FALSE(formes[i].IsEmpty());
        if (i) {
            // Each entry compares strictly below the next, case-blind. This shows both the sorting
            // and the absence of duplicates, including duplicates that differ only in case.
            EXPECT_LT(ConjuCompareSansCasse(formes[i - 1], formes[i]), 0) << formes[i].str();
        }
    }
    // Pipes at both ends let find match whole entries only, so "|stand|" cannot match inside a
    // longer form.
    const std::string tout = "|" + Joint(formes) + "|";
    for (const char* f : {"|Aufstehe|", "|aufgestanden|", "|stehst|", "|stand|", "|stünde|", "|ständen|", "|aufstehend|"})
        EXPECT_NE(tout.find(f), std::string::npos) << f;
    // The lowercase "aufstehe" is absent: it counts as the same form as the seeded "Aufstehe",
    // which keeps its capital.
    EXPECT_EQ(tout.find("|aufstehe|"), std::string::npos);
    const INT_PTR avant = formes.GetSize();
    c.EnumereFormesFlechies("aufstehen", &formes);
    // A second call with the same verb adds nothing.
    EXPECT_EQ(formes.GetSize(), avant);
    c.EnumereFormesFlechies("sei", &formes);
    // A verb that is not conjugable adds nothing to the list.
    EXPECT_EQ(formes.GetSize(), avant);
    // It also sends no message, though option 8 is not given here.
    EXPECT_EQ(log.texts.size(), 1u);
}

// The two readings of a two-way verb: a "..." is a person's only form, never
// one beside the forms of the other reading, in every tense and choice.
TEST(Allemand, TwoReadingsLeaveNoDotsBesideForms)
{
    // One object is reused over every verb of kVerbesDeuxLectures, all 19 flat tenses and three
    // choices each of auxiliary and variants. State left by one call could therefore also show up
    // in the next.
    CConjugueurAllemand c;
    for (const char* verbe : kVerbesDeuxLectures.Mots())
        for (int flat = 0; flat < 19; ++flat)
            for (int aux : {0, 1, 2})
                for (int variantes : {1, 2, 4}) {
                    // Every two-reading verb must conjugate in all these tenses and choices.
                    ASSERT_TRUE(Conjugue(c, verbe, flat, aux, variantes)) << verbe;
                    for (int p = 0; p < c.NombrePersonnes(); ++p)
                        for (int f = 0; f < c.NombreFormes(p); ++f)
                            for (int e = 0; e < c.NombreElements(p, f); ++e)
                                if (c.AccesElementType(p, f, e) == teNonConjugable) {
                                    // The product is 1 only when the person has one form and that
                                    // form one element. A "..." beside another form or another
                                    // element therefore fails.
                                    EXPECT_EQ(c.NombreFormes(p) * c.NombreElements(p, f), 1)
                                        << verbe << " flat " << flat << " person " << p << " variants " << variantes;
                                }
                }
}

// Drives the library through its exports instead of the class, where mode and tense use the
// external numbering.
TEST(Allemand, ExportsKeepTheContract)
{
    // ExpectConjuContrat gets the library path and code, one conjugable verb and the
    // non-conjugable "sei".
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "aufstehen", "sei");
    CConjuBibliotheque b;
    CString why;
    // Charge loads the library for the code "ALL", the one GetLangue gives, and fills why on
    // failure.
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "ALL", &why)) << why.str();
    // External positions: mode 4 is Partizip, mode 5 Infinitiv.
    ASSERT_TRUE(b.Conjugue("sich waschen", 0, 4, 1, 2, 2, 0));
    EXPECT_EQ(b.FormeEcrite(0, 0).str(), "gewaschen");
    // External mode 5, tense 0 is the Infinitiv Präsens, written with its pronoun: "sich waschen".
    ASSERT_TRUE(b.Conjugue("sich waschen", 0, 5, 0, 2, 2, 0));
    EXPECT_EQ(b.FormeEcrite(0, 0).str(), "sich waschen");
    ASSERT_TRUE(b.Conjugue("läuten", 0, 0, 0, 2, 2, 0));
    // FormeEcrite(person, form) writes pronoun and verb with one space between them.
    EXPECT_EQ(b.FormeEcrite(1, 0).str(), "du läutest");
    // läuten gets the same special information as bummeln above.
    EXPECT_EQ(b.SpecialInformation(), 8);
}

// In each iteration the same request runs on the reused object and on a new one. The two must
// agree on success, on the number of persons and on every element.
TEST(Allemand, OneObjectConjugatesAsFreshObjectsDo)
{
    // The library's object conjugates one verb after another; what it keeps
    // from the last conjugation must change nothing.
    CConjugueurAllemand reutilise;
    // The list includes "sei", which fails, and ends with "aufstehen" again, so the last runs
    // start from state left by all the verbs before.
    const char* verbes[] = {"aufstehen", "umfahren", "sich waschen", "regnen", "wiederaufbauen", "Regnen", "bummeln",
                            "passieren", "sich begegnen", "sei", "senden", "aufstehen"};
    int essais = 0;
    for (const char* verbe : verbes)
        for (int aux : {2, 1, 0})
            for (int variantes : {2, 0, 1, 4})
                for (int flat = 0; flat < 19; ++flat) {
                    CConjugueurAllemand neuf;
                    // Option 8 keeps the failures of "sei" from logging messages.
                    const bool a = Conjugue(reutilise, verbe, flat, aux, variantes, 8);
                    const bool b = Conjugue(neuf, verbe, flat, aux, variantes, 8);
                    // ASSERT rather than EXPECT, so the first difference ends the test instead of
                    // producing a cascade of messages that follow from it.
                    ASSERT_EQ(a, b) << verbe;
                    ASSERT_EQ(reutilise.NombrePersonnes(), neuf.NombrePersonnes()) << verbe << " " << flat;
                    for (int p = 0; p < neuf.NombrePersonnes(); ++p)
                        ASSERT_EQ(Elements(reutilise, p), Elements(neuf, p))
                            << verbe << " flat " << flat << " aux " << aux << " variants " << variantes;
                    // Information lines are compared only on success. A failure leaves the last
                    // success's lines in place, and the new object has no earlier success while
                    // the reused one does.
                    if (a) {
                        ASSERT_EQ(reutilise.NombreInformations(), neuf.NombreInformations()) << verbe;
                        for (int i = 0; i < neuf.NombreInformations(); ++i)
                            ASSERT_EQ(reutilise.AccesInformation(i).str(), neuf.AccesInformation(i).str()) << verbe;
                    }
                    ++essais;
                }
    // 12 verbs × 3 auxiliaries × 4 variant choices × 19 flats = 2736 runs, which shows that no
    // loop was cut short.
    EXPECT_EQ(essais, 12 * 3 * 4 * 19);
}

TEST(Allemand, OneObjectConjugatesAsFreshObjectsDoBackwards)
{
    // The tenses from the last to the first: the other tenses analyse a verb
    // before the simple ones, which write a particle of the pairs as two
    // words.
    CConjugueurAllemand reutilise;
    // wiederaufbauen and wiederherstellen carry two particles; wiederaufbauen comes first and
    // again last.
    const char* verbes[] = {"wiederaufbauen", "wiederherstellen", "aufstehen", "sich waschen", "umfahren",
                            "wiederaufbauen"};
    for (const char* verbe : verbes)
        for (int variantes : {2, 4})
            for (int flat = 18; flat >= 0; --flat) {
                CConjugueurAllemand neuf;
                // Every run must succeed, in every tense, for both objects.
                ASSERT_TRUE(Conjugue(reutilise, verbe, flat, 2, variantes, 8)) << verbe << " " << flat;
                ASSERT_TRUE(Conjugue(neuf, verbe, flat, 2, variantes, 8)) << verbe << " " << flat;
                ASSERT_EQ(reutilise.NombrePersonnes(), neuf.NombrePersonnes()) << verbe << " " << flat;
                for (int p = 0; p < neuf.NombrePersonnes(); ++p)
                    ASSERT_EQ(Elements(reutilise, p), Elements(neuf, p))
                        << verbe << " flat " << flat << " variants " << variantes;
            }
    // After the whole backward sweep, the Präsens still gives "wieder auf" as a single particle
    // element.
    ASSERT_TRUE(Conjugue(reutilise, "wiederaufbauen", 0));
    EXPECT_EQ(Elements(reutilise, 0), "ich:1+|baue:0+|wieder auf:4");
}

// Classes of wrong forms found over the whole de_DE vocabulary: each class
// its first example and two more (flat tense, person, inflected words).
TEST(Allemand, WholeVocabularyClasses)
{
    // Uses Mots, so each row fixes only the inflected words. For example, "ausbuchten" Präsens
    // person 2 is "buchtet" without the particle, and "qualmen" keeps both imperatives
    // "qualme/qualm" where "atmen" has one.
    VerifieClasses(Mots, {
        {"e after d or t, m or n after a consonant", "kreiden", 1, 0, "kreidete"},
        {"e after d or t, m or n after a consonant", "ausbuchten", 0, 2, "buchtet"},
        {"e after d or t, m or n after a consonant", "beheimaten", 1, 1, "beheimatetest"},
        {"e after d or t, m or n after a consonant", "verduften", 1, 0, "verduftete"},
        {"no particle without a vowel after it", "zurren", 0, 0, "zurre"},
        {"no particle without a vowel after it", "daddeln", 18, 0, "gedaddelt"},
        {"no particle without a vowel after it", "hinken", 0, 0, "hinke"},
        {"no particle without a vowel after it", "beichten", 0, 0, "beichte"},
        {"inseparable prefix, no ge", "übersäuern", 18, 0, "übersäuert"},
        {"inseparable prefix, no ge", "unterkellern", 18, 0, "unterkellert"},
        {"inseparable prefix, no ge", "überdachen", 18, 0, "überdacht"},
        {"inseparable prefix, no ge", "umgarnen", 0, 2, "umgarnt"},
        {"weak verb, not a strong class", "rügen", 1, 0, "rügte"},
        {"weak verb, not a strong class", "hinken", 1, 2, "hinkte"},
        {"weak verb, not a strong class", "rechen", 1, 0, "rechte"},
        {"weak verb, not a strong class", "ausbreiten", 18, 0, "ausgebreitet"},
        {"weak verb, not a strong class", "befreien", 1, 0, "befreite"},
        {"weak verb, not a strong class", "betrügen", 1, 0, "betrog"},
        {"no short du-imperative after a consonant and m", "atmen", 14, 1, "atme"},
        {"no short du-imperative after a consonant and m", "widmen", 14, 1, "widme"},
        {"no short du-imperative after a consonant and m", "qualmen", 14, 1, "qualme/qualm"},
        {"ß after a long vowel", "büßen", 1, 0, "büßte"},
        {"ß after a long vowel", "mäßigen", 18, 0, "gemäßigt"},
        {"ß after a long vowel", "fassen", 0, 2, "fasst"},
    });
}

// More classes of wrong forms over the de_DE vocabulary, each with three
// verbs or more: the forms the list names (flat tense, person, inflected words).
TEST(Allemand, WholeVocabularyClassesMore)
{
    // Also through Mots. "herüberziehen" in the Präteritum gives only "zog", and
    // "aufrechterhalten" at flat 18 gives "aufrechterhalten" with no ge added.
    VerifieClasses(Mots, {
        {"a verb ending in schaben is no haben", "abschaben", 0, 0, "schabe"},
        {"a verb ending in schaben is no haben", "schaben", 1, 2, "schabte"},
        {"a verb ending in schaben is no haben", "ausschaben", 0, 2, "schabt"},
        {"compound of a listed strong verb", "befahren", 1, 0, "befuhr"},
        {"compound of a listed strong verb", "entbieten", 1, 0, "entbot"},
        {"compound of a listed strong verb", "verbleiben", 18, 0, "verblieben"},
        {"compound of a listed strong verb", "herüberziehen", 1, 0, "zog"},
        {"weak verb, not a strong or mixed class", "flennen", 1, 0, "flennte"},
        {"weak verb, not a strong or mixed class", "preschen", 1, 0, "preschte"},
        {"weak verb, not a strong or mixed class", "siechen", 1, 0, "siechte"},
        {"weak verb, not a strong or mixed class", "umringen", 1, 0, "umringte"},
        {"weak verb, not a strong or mixed class", "verschrecken", 1, 0, "verschreckte"},
        {"weak verb, not a strong or mixed class", "entgraten", 1, 0, "entgratete"},
        {"weak verb, not a strong or mixed class", "beschalten", 1, 0, "beschaltete"},
        {"weak verb, not a strong or mixed class", "chiffrieren", 1, 0, "chiffrierte"},
        {"weak verb, not a strong or mixed class", "beauftragen", 1, 0, "beauftragte"},
        {"strong verb, not weak", "spinnen", 1, 0, "spann"},
        {"strong verb, not weak", "anspinnen", 18, 0, "angesponnen"},
        {"strong verb, not weak", "erschaffen", 1, 0, "erschuf"},
        {"an -ieren verb keeps the ge it begins with", "genieren", 18, 0, "geniert"},
        {"an -ieren verb keeps the ge it begins with", "generieren", 18, 0, "generiert"},
        {"an -ieren verb keeps the ge it begins with", "generalisieren", 18, 0, "generalisiert"},
        {"no e after rr", "beirren", 1, 0, "beirrte"},
        {"no e after rr", "beirren", 0, 1, "beirrst"},
        {"no e after rr", "beirren", 18, 0, "beirrt"},
        {"separable first part beyond the particle list", "raufschieben", 1, 0, "schob"},
        {"separable first part beyond the particle list", "warmhalten", 18, 0, "warmgehalten"},
        {"separable first part beyond the particle list", "aufrechterhalten", 18, 0, "aufrechterhalten"},
        {"separable first part beyond the particle list", "wiedereinstellen", 18, 0, "wiedereingestellt"},
        {"inseparable prefix, no ge", "übersättigen", 18, 0, "übersättigt"},
        {"inseparable prefix, no ge", "übervorteilen", 18, 0, "übervorteilt"},
        {"inseparable prefix, no ge", "unterschreiten", 18, 0, "unterschritten"},
        {"inseparable prefix, no ge", "überzeichnen", 1, 0, "überzeichnete"},
    });
}

// Engine faults the vocabulary showed after the classes above: a strong verb
// with an inseparable prefix has no weak Präteritum beside its strong one
// (the class rule gives zeihen and wägen one; bezeihen stands for any such
// compound), and a stem in w after a consonant takes the e (verwitwete;
// witwen and entwitwen follow the rule).
TEST(Allemand, WholeVocabularyEngineFaults)
{
    // Through Mots. zeihen and abwägen keep two Präteritum forms, strong first and weak second
    // ("zieh/zeihte", "wog/wägte"), while verzeihen has only "verzieh".
    VerifieClasses(Mots, {
        {"strong with an inseparable prefix, no weak Präteritum", "verzeihen", 1, 0, "verzieh"},
        {"strong with an inseparable prefix, no weak Präteritum", "erwägen", 1, 4, "erwogt"},
        {"strong with an inseparable prefix, no weak Präteritum", "bezeihen", 1, 1, "beziehst"},
        {"the weak Präteritum stays without the prefix", "zeihen", 1, 0, "zieh/zeihte"},
        {"the weak Präteritum stays without the prefix", "abwägen", 1, 0, "wog/wägte"},
        {"e after a consonant and w", "verwitwen", 1, 0, "verwitwete"},
        {"e after a consonant and w", "witwen", 0, 1, "witwest"},
        {"e after a consonant and w", "entwitwen", 0, 4, "entwitwet"},
        {"e after a consonant and w", "verwitwen", 18, 0, "verwitwet"},
    });
}

// The written imperative: no double space and no space before "!".
TEST(Allemand, WrittenImperative)
{
    // The library is loaded again for this test, with the same code as in the exports test.
    CConjuBibliotheque b;
    CString why;
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "ALL", &why)) << why.str();
    struct Cas {
        const char* verbe;
        int personne;
        const char* attendu;
    };
    // Persons 1 and 5 only; the other Imperativ persons have no form.
    const Cas cas[] = {
        {"probieren", 1, "probiere!"}, {"sich waschen", 1, "wasche dich!"}, {"aufstehen", 1, "stehe auf!"},
        {"probieren", 5, "probieren Sie!"},
    };
    for (const Cas& k : cas) {
        // External mode 3, the Imperativ, tense 0, with choices 2 and 2 and no options.
        ASSERT_TRUE(b.Conjugue(k.verbe, 0, 3, 0, 2, 2, 0)) << k.verbe;
        // For kaufen, Elements shows the verb, empty elements and "!" ("kaufen:0+|:7+|:4|!:3+").
        // The written form expected here has one space between words, none before "!", and "Sie"
        // for person 5.
        EXPECT_EQ(b.FormeEcrite(k.personne, 0).str(), k.attendu) << k.verbe;
    }
}

// Compares full elements, so the rows fix both whether a leading particle splits off in the
// Präsens and where ge goes in the participle.
TEST(Allemand, ParticlesSplitOnlyBeforeAVerb)
{
    // verb, flat, person, inflected words (the separated particle apart).
    struct {
        const char* verbe;
        int flat, personne;
        // Expected Elements rendering of that person; a separated particle is the last, type-4
        // element.
        const char* elements;
    } lignes[] = {
        // A leading particle before no verb stays on the verb.
        {"abstrahieren", 0, 0, "ich:1+|abstrahiere:0+|:4"},
        {"abstrahieren", 2, 0, "ich:1+|habe:2+|abstrahiert:0+|:0"},
        {"anthropomorphisieren", 0, 0, "ich:1+|anthropomorphisiere:0+|:4"},
        {"anthropomorphisieren", 2, 2, "er/sie/es:1+|hat:2+|anthropomorphisiert:0+|:0"},
        {"absolvieren", 0, 1, "du:1+|absolvierst:0+|:4"},
        {"abonnieren", 0, 0, "ich:1+|abonniere:0+|:4"},
        {"ausdiskutieren", 0, 3, "wir:1+|diskutieren:0+|aus:4"},
        {"garantieren", 0, 0, "ich:1+|garantiere:0+|:4"},
        {"garnieren", 2, 0, "ich:1+|habe:2+|garniert:0+|:0"},
        // Before an -ieren verb it splits.
        {"abkassieren", 0, 0, "ich:1+|kassiere:0+|ab:4"},
        {"abkassieren", 2, 0, "ich:1+|habe:2+|abkassiert:0+|:0"},
        {"ausprobieren", 1, 2, "er/sie/es:1+|probierte:0+|aus:4"},
        {"einfrieren", 0, 1, "du:1+|frierst:0+|ein:4"},
        {"herumstolzieren", 0, 0, "ich:1+|stolziere:0+|herum:4"},
        {"einquartieren", 0, 0, "ich:1+|quartiere:0+|ein:4"},
        {"eingravieren", 2, 0, "ich:1+|habe:2+|eingraviert:0+|:0"},
        {"reinstallieren", 0, 0, "ich:1+|reinstalliere:0+|:4"},
        {"reinvestieren", 0, 2, "er/sie/es:1+|reinvestiert:0+|:4"},
        {"unterminieren", 0, 0, "ich:1+|unterminiere:0+|:4"},
        {"standardisieren", 0, 0, "ich:1+|standardisiere:0+|:4"},
        // Adjectives as particles: split, ge- after the adjective.
        {"feinschleifen", 0, 0, "ich:1+|schleife:0+|fein:4"},
        {"feinschleifen", 2, 0, "ich:1+|habe:2+|feingeschliffen:0+|:0"},
        {"querlegen", 2, 2, "er/sie/es:1+|hat:2+|quergelegt:0+|:0"},
        {"querlegen", 1, 3, "wir:1+|legten:0+|quer:4"},
        {"blankputzen", 2, 0, "ich:1+|habe:2+|blankgeputzt:0+|:0"},
        {"grobhacken", 18, 0, "grobgehackt:0+|:0"},
        {"flachdrücken", 0, 2, "er/sie/es:1+|drückt:0+|flach:4"},
        {"garkochen", 18, 0, "gargekocht:0+|:0"},
        {"festhalten", 2, 0, "ich:1+|habe:2+|festgehalten:0+|:0"},
        {"hochheben", 0, 0, "ich:1+|hebe:0+|hoch:4"},
        {"schwarzfahren", 2, 0, "ich:1+|bin:2+|schwarzgefahren:0+|:0"},
        {"weiterreden", 18, 0, "weitergeredet:0+|:0"},
        {"feinden", 0, 0, "ich:1+|feinde:0+|:4"},
        // An adjective before a verb with its own particle takes it along.
        {"feineinstellen", 0, 0, "ich:1+|stelle:0+|fein ein:4"},
        {"feineinstellen", 18, 0, "feineingestellt:0+|:0"},
        {"feineinstellen", 2, 2, "er/sie/es:1+|hat:2+|feineingestellt:0+|:0"},
        // haben's own words for haben and its separable compounds; handhaben keeps its front and is weak.
        {"handhaben", 0, 2, "er/sie/es:1+|handhabt:0+|:4"},
        {"handhaben", 1, 0, "ich:1+|handhabte:0+|:4"},
        {"handhaben", 18, 0, "gehandhabt:0+|:0"},
        {"innehaben", 0, 2, "er/sie/es:1+|hat:0+|inne:4"},
        {"teilhaben", 1, 0, "ich:1+|hatte:0+|teil:4"},
        {"haben", 0, 1, "du:1+|hast:0+|:4"},
        {"schaben", 1, 2, "er/sie/es:1+|schabte:0+|:4"},
    };
    // A new object for each row, with auxiliary and variant choice 2 and no options.
    for (const auto& l : lignes) {
        CConjugueurAllemand c;
        ASSERT_TRUE(Conjugue(c, l.verbe, l.flat)) << l.verbe;
        // The message names verb, flat and person.
        EXPECT_EQ(Elements(c, l.personne), l.elements) << l.verbe << " flat " << l.flat << " person " << l.personne;
    }
}

// A particle is one only where a verb remains after it: a verb the
// conjugator knows or can build, beginning as a word begins (no da-nksagen,
// no mal-ochen, no schi-elen). Otherwise the verb is conjugated whole.
// Beside each, verbs with the same first letters whose rest is a verb,
// which still split, some of them on a verb beginning with a vowel.
TEST(Allemand, ParticleOnlyWhereAVerbRemains)
{
    // Uses Elements, so a verb kept whole shows an empty last element (":4"), while a split one
    // shows its particle there. Compare "danksagen" with "dasitzen".
    VerifieClasses(Elements, {
        {"no verb after the particle: whole", "danksagen", 0, 0, "ich:1+|danksage:0+|:4"},
        {"no verb after the particle: whole", "danksagen", 1, 2, "er/sie/es:1+|danksagte:0+|:4"},
        {"no verb after the particle: whole", "danksagen", 2, 0, "ich:1+|habe:2+|gedanksagt:0+|:0"},
        {"no verb after the particle: whole", "danksagen", 3, 3, "wir:1+|hatten:2+|gedanksagt:0+|:0"},
        {"no verb after the particle: whole", "danksagen", 14, 1, "danksage:0+|:7+|:4|!:3+ / danksag:0+|:7+|:4|!:3+"},
        {"no verb after the particle: whole", "malochen", 0, 0, "ich:1+|maloche:0+|:4"},
        {"no verb after the particle: whole", "malochen", 0, 2, "er/sie/es:1+|malocht:0+|:4"},
        {"no verb after the particle: whole", "malochen", 1, 0, "ich:1+|malochte:0+|:4"},
        {"no verb after the particle: whole", "malochen", 18, 0, "malocht:0+|:0"},
        {"no verb after the particle: whole", "malochen", 2, 2, "er/sie/es:1+|hat:2+|malocht:0+|:0"},
        {"no verb after the particle: whole", "maledeien", 0, 2, "er/sie/es:1+|maledeit:0+|:4"},
        {"no verb after the particle: whole", "maledeien", 1, 0, "ich:1+|maledeite:0+|:4"},
        {"no verb after the particle: whole", "schielen", 0, 0, "ich:1+|schiele:0+|:4"},
        {"no verb after the particle: whole", "schielen", 18, 0, "geschielt:0+|:0"},
        {"no verb after the particle: whole", "schienen", 0, 2, "er/sie/es:1+|schient:0+|:4"},
        {"no verb after the particle: whole", "abenteuern", 0, 0, "ich:1+|abenteuere:0+|:4"},
        {"no verb after the particle: whole", "abenteuern", 18, 0, "geabenteuert:0+|:0"},
        {"no verb after the particle: whole", "mitteln", 0, 0, "ich:1+|mittle:0+|:4"},
        {"no verb after the particle: whole", "schilpen", 18, 0, "geschilpt:0+|:0"},
        {"no verb after the particle: whole", "malträtieren", 0, 0, "ich:1+|malträtiere:0+|:4"},
        {"no verb after the longer particle: the shorter one", "vorherrschen", 0, 2, "er/sie/es:1+|herrscht:0+|vor:4"},
        {"no verb after the longer particle: the shorter one", "vorherrschen", 18, 0, "vorgeherrscht:0+|:0"},
        {"a verb after the particle: split", "dasitzen", 0, 0, "ich:1+|sitze:0+|da:4"},
        {"a verb after the particle: split", "darlegen", 18, 0, "dargelegt:0+|:0"},
        {"a verb after the particle: split", "malnehmen", 0, 0, "ich:1+|nehme:0+|mal:4"},
        {"a verb after the particle: split", "schifahren", 0, 0, "ich:1+|fahre:0+|schi:4"},
        {"a verb after the particle: split", "anrufen", 0, 0, "ich:1+|rufe:0+|an:4"},
        {"a verb after the particle: split", "anrufen", 18, 0, "angerufen:0+|:0"},
        {"a verb after the particle: split", "abfahren", 2, 0, "ich:1+|bin:2+|abgefahren:0+|:0"},
        {"a verb after the particle: split", "mitmachen", 0, 3, "wir:1+|machen:0+|mit:4"},
        {"a verb after the particle: split", "zumachen", 1, 0, "ich:1+|machte:0+|zu:4"},
        {"a verb after the particle: split", "anfeinden", 0, 0, "ich:1+|feinde:0+|an:4"},
        {"a verb after the particle: split", "einheimsen", 0, 0, "ich:1+|heimse:0+|ein:4"},
        {"a verb after the particle: split", "hinkriegen", 18, 0, "hingekriegt:0+|:0"},
        {"a verb after the particle: split", "kundtun", 0, 0, "ich:1+|tue:0+|kund:4"},
        {"a verb beginning with a vowel after the particle: split", "anordnen", 0, 0, "ich:1+|ordne:0+|an:4"},
        {"a verb beginning with a vowel after the particle: split", "anordnen", 18, 0, "angeordnet:0+|:0"},
        {"a verb beginning with a vowel after the particle: split", "aufessen", 1, 0, "ich:1+|aß:0+|auf:4"},
        {"a verb beginning with a vowel after the particle: split", "nachahmen", 0, 0, "ich:1+|ahme:0+|nach:4"},
        {"a verb beginning with a vowel after the particle: split", "nachäffen", 18, 0, "nachgeäfft:0+|:0"},
        {"a verb beginning with a vowel after the particle: split", "einölen", 0, 0, "ich:1+|öle:0+|ein:4"},
        {"a verb beginning with a vowel after the particle: split", "ausarbeiten", 18, 0, "ausgearbeitet:0+|:0"},
        {"a verb beginning with a vowel after the particle: split", "einäschern", 0, 0, "ich:1+|äschere:0+|ein:4"},
        {"a verb beginning with a vowel after the particle: split", "ausufern", 0, 2, "er/sie/es:1+|ufert:0+|aus:4"},
        {"a prefixed verb after the particle: split", "anerkennen", 0, 0, "ich:1+|erkenne:0+|an:4"},
        {"a prefixed verb after the particle: split", "anerkennen", 18, 0, "anerkannt:0+|:0"},
        {"a prefixed verb after the particle: split", "vorenthalten", 0, 0, "ich:1+|enthalte:0+|vor:4"},
        {"a prefixed verb after the particle: split", "zurückerobern", 0, 0, "ich:1+|erobere:0+|zurück:4"},
        {"a prefixed verb after the particle: split", "weiterempfehlen", 18, 0, "weiterempfohlen:0+|:0"},
    });
}

// After a common particle (ab, an, auf, aus, durch, ein, herum, um, and r
// before one: rum) a remainder with a verb's shape is a verb, whatever
// letter it begins with: it splits, ge- after the particle. Verbs none of the
// conjugator's lists hold. Beside them, the rare particles before a vowel
// (mal-ochen, mal-edeien, schi-elen), a particle before a prefix before no
// verb (ab-ent-euern) and inseparable prefixes before such a verb stay whole.
TEST(Allemand, CommonParticleBeforeAnyVerb)
{
    // Uses Elements. For example, "ausixen" at flat 2 gives "hat" plus "ausgeixt", so ge goes
    // after the particle even before a vowel.
    VerifieClasses(Elements, {
        {"common particle, verb beginning with a vowel", "herumeiern", 0, 0, "ich:1+|eiere:0+|herum:4"},
        {"common particle, verb beginning with a vowel", "herumeiern", 18, 0, "herumgeeiert:0+|:0"},
        {"common particle, verb beginning with a vowel", "ausästen", 0, 0, "ich:1+|äste:0+|aus:4"},
        {"common particle, verb beginning with a vowel", "ausästen", 18, 0, "ausgeästet:0+|:0"},
        {"common particle, verb beginning with a vowel", "einigeln", 0, 2, "er/sie/es:1+|igelt:0+|ein:4"},
        {"common particle, verb beginning with a vowel", "einigeln", 18, 0, "eingeigelt:0+|:0"},
        {"common particle, verb beginning with a vowel", "anulken", 1, 0, "ich:1+|ulkte:0+|an:4"},
        {"common particle, verb beginning with a vowel", "anulken", 18, 0, "angeulkt:0+|:0"},
        {"common particle, verb beginning with a vowel", "anäugeln", 0, 0, "ich:1+|äugle:0+|an:4"},
        {"common particle, verb beginning with a vowel", "anäugeln", 18, 0, "angeäugelt:0+|:0"},
        {"common particle, verb beginning with a vowel", "ausixen", 0, 0, "ich:1+|ixe:0+|aus:4"},
        {"common particle, verb beginning with a vowel", "ausixen", 2, 2, "er/sie/es:1+|hat:2+|ausgeixt:0+|:0"},
        {"common particle, verb beginning with a vowel", "herumalbern", 0, 3, "wir:1+|albern:0+|herum:4"},
        {"common particle, verb beginning with a vowel", "herumalbern", 18, 0, "herumgealbert:0+|:0"},
        {"common particle, verb beginning with a vowel", "durchochsen", 0, 0, "ich:1+|ochse:0+|durch:4"},
        {"common particle, verb beginning with a vowel", "durchochsen", 18, 0, "durchgeochst:0+|:0"},
        {"common particle, verb beginning with a vowel", "abaschen", 1, 2, "er/sie/es:1+|aschte:0+|ab:4"},
        {"common particle, verb beginning with a vowel", "abaschen", 18, 0, "abgeascht:0+|:0"},
        {"common particle, verb beginning with a vowel", "rumeiern", 0, 0, "ich:1+|eiere:0+|rum:4"},
        {"common particle, verb beginning with a vowel", "rumeiern", 18, 0, "rumgeeiert:0+|:0"},
        {"a verb of the vocabulary, as before", "abebben", 18, 0, "abgeebbt:0+|:0"},
        {"a verb of the vocabulary, as before", "anöden", 0, 0, "ich:1+|öde:0+|an:4"},
        {"a verb of the vocabulary, as before", "aufessen", 18, 0, "aufgegessen:0+|:0"},
        {"rare particle before a vowel: whole", "malochen", 0, 0, "ich:1+|maloche:0+|:4"},
        {"rare particle before a vowel: whole", "malochen", 18, 0, "malocht:0+|:0"},
        {"rare particle before a vowel: whole", "maledeien", 18, 0, "maledeit:0+|:0"},
        {"rare particle before a vowel: whole", "schielen", 0, 0, "ich:1+|schiele:0+|:4"},
        {"no verb after a particle: whole", "danksagen", 0, 0, "ich:1+|danksage:0+|:4"},
        {"no verb after the prefix after the particle: whole", "abenteuern", 0, 0, "ich:1+|abenteuere:0+|:4"},
        {"no verb after the prefix after the particle: whole", "abenteuern", 18, 0, "geabenteuert:0+|:0"},
        {"inseparable prefix before such a verb", "verulken", 0, 0, "ich:1+|verulke:0+|:4"},
        {"inseparable prefix before such a verb", "verulken", 18, 0, "verulkt:0+|:0"},
        {"inseparable prefix before such a verb", "entölen", 18, 0, "entölt:0+|:0"},
        {"inseparable prefix before such a verb", "umarmen", 18, 0, "umarmt:0+|:0"},
    });
}

// A verb whose stem begins with e keeps the ge of its participle, alone or
// after a particle (geehrt, abgeebbt, eingeengt); only an inseparable
// prefix drops it (erklärt, anerkannt), and eilen and ernten stay as they were.
TEST(Allemand, StemBeginningWithEKeepsGe)
{
    // Uses Elements. "ehren" gives "geehrt" and "abebben" gives "abgeebbt" with ist, while
    // "erklären" and "anerkennen" drop ge.
    VerifieClasses(Elements, {
        {"stem beginning with e", "ehren", 18, 0, "geehrt:0+|:0"},
        {"stem beginning with e", "erben", 18, 0, "geerbt:0+|:0"},
        {"stem beginning with e", "eichen", 2, 0, "ich:1+|habe:2+|geeicht:0+|:0"},
        {"stem beginning with e", "einen", 18, 0, "geeint:0+|:0"},
        {"stem beginning with e", "ebben", 18, 0, "geebbt:0+|:0"},
        {"after a particle", "abebben", 2, 2, "er/sie/es:1+|ist:2+|abgeebbt:0+|:0"},
        {"after a particle", "einengen", 18, 0, "eingeengt:0+|:0"},
        {"after a particle", "anecken", 2, 0, "ich:1+|habe:2+|angeeckt:0+|:0"},
        {"after a particle", "loseisen", 18, 0, "losgeeist:0+|:0"},
        {"as before", "eilen", 18, 0, "geeilt:0+|:0"},
        {"as before", "hineilen", 18, 0, "hingeeilt:0+|:0"},
        {"as before", "ernten", 18, 0, "geerntet:0+|:0"},
        {"as before", "einigen", 18, 0, "geeinigt:0+|:0"},
        {"inseparable prefix, no ge", "erklären", 18, 0, "erklärt:0+|:0"},
        {"inseparable prefix, no ge", "entdecken", 2, 0, "ich:1+|habe:2+|entdeckt:0+|:0"},
        {"inseparable prefix, no ge", "empfehlen", 18, 0, "empfohlen:0+|:0"},
        {"inseparable prefix, no ge", "anerkennen", 18, 0, "anerkannt:0+|:0"},
    });
}

// Forms no speaker writes, by class: the verb asked, its flat tense and
// person, and the elements of that person (text:type, + for a space after).
// The controls at the end of each class stay as they were.
TEST(Allemand, FormsNoSpeakerWrites)
{
    // Uses Elements across many classes. Each row is one flat tense and person, and the auxiliary
    // rows show whether bin or habe is chosen for the Perfekt.
    VerifieClasses(Elements, {
        {"adverb or nested particle", "abseitsstehen", 0, 0, "ich:1+|stehe:0+|abseits:4"},
        {"adverb or nested particle", "abseitsstehen", 18, 0, "abseitsgestanden:0+|:0"},
        {"adverb or nested particle", "beiseitelegen", 0, 0, "ich:1+|lege:0+|beiseite:4"},
        {"adverb or nested particle", "beiseitelegen", 18, 0, "beiseitegelegt:0+|:0"},
        {"adverb or nested particle", "abhandenkommen", 0, 0, "ich:1+|komme:0+|abhanden:4"},
        {"adverb or nested particle", "abhandenkommen", 2, 2, "er/sie/es:1+|ist:2+|abhandengekommen:0+|:0"},
        {"adverb or nested particle", "querschießen", 0, 0, "ich:1+|schieße:0+|quer:4"},
        {"adverb or nested particle", "querschießen", 2, 0, "ich:1+|habe:2+|quergeschossen:0+|:0"},
        {"adverb or nested particle", "umhinkommen", 0, 0, "ich:1+|komme:0+|umhin:4"},
        {"adverb or nested particle", "vorwegnehmen", 0, 0, "ich:1+|nehme:0+|vorweg:4"},
        {"adverb or nested particle", "vorwegnehmen", 18, 0, "vorweggenommen:0+|:0"},
        {"adverb or nested particle", "vorliebnehmen", 1, 2, "er/sie/es:1+|nahm:0+|vorlieb:4"},
        {"adverb or nested particle", "abwärtsgehen", 2, 0, "ich:1+|bin:2+|abwärtsgegangen:0+|:0"},
        {"adverb or nested particle", "aufwärtsgehen", 0, 2, "er/sie/es:1+|geht:0+|aufwärts:4"},
        {"adverb or nested particle", "feineinstellen", 0, 0, "ich:1+|stelle:0+|fein ein:4"},
        {"adverb or nested particle", "abkassieren", 0, 0, "ich:1+|kassiere:0+|ab:4"},
        {"adverb or nested particle", "abstrahieren", 0, 0, "ich:1+|abstrahiere:0+|:4"},
        {"verb + lassen", "blickenlassen", 0, 0, "ich:1+|lasse:0+|blicken:4"},
        {"verb + lassen", "blickenlassen", 2, 0, "ich:1+|habe:2+|blickengelassen:0+|:0"},
        {"verb + lassen", "liegenlassen", 0, 0, "ich:1+|lasse:0+|liegen:4"},
        {"verb + lassen", "liegenlassen", 2, 0, "ich:1+|habe:2+|liegengelassen:0+|:0"},
        {"verb + lassen", "bleibenlassen", 0, 1, "du:1+|lässt:0+|bleiben:4"},
        {"verb + lassen", "spielenlassen", 18, 0, "spielengelassen:0+|:0"},
        {"verb + lassen", "fliegenlassen", 1, 0, "ich:1+|ließ:0+|fliegen:4"},
        {"verb + lassen", "hängenlassen", 2, 0, "ich:1+|habe:2+|hängengelassen:0+|:0"},
        {"verb + lassen", "fallenlassen", 0, 0, "ich:1+|lasse:0+|fallen:4"},
        {"verb + lassen", "offenlassen", 0, 0, "ich:1+|lasse:0+|offen:4"},
        {"verb + lassen", "entlassen", 0, 0, "ich:1+|entlasse:0+|:4"},
        {"noun particle, ge after it", "inlineskaten", 18, 0, "inlinegeskatet:0+|:0"},
        {"noun particle, ge after it", "brustschwimmen", 18, 0, "brustgeschwommen:0+|:0"},
        {"noun particle, ge after it", "bruchlanden", 18, 0, "bruchgelandet:0+|:0"},
        {"noun particle, ge after it", "fallschirmspringen", 18, 0, "fallschirmgesprungen:0+|:0"},
        {"noun particle, ge after it", "bungeespringen", 18, 0, "bungeegesprungen:0+|:0"},
        {"noun particle, ge after it", "radfahren", 18, 0, "radgefahren:0+|:0"},
        {"unstressed first syllable, no ge", "promoten", 18, 0, "promotet:0+|:0"},
        {"unstressed first syllable, no ge", "recyceln", 2, 0, "ich:1+|habe:2+|recycelt:0+|:0"},
        {"unstressed first syllable, no ge", "trompeten", 18, 0, "trompetet:0+|:0"},
        {"unstressed first syllable, no ge", "posaunen", 18, 0, "posaunt:0+|:0"},
        {"unstressed first syllable, no ge", "ausposaunen", 18, 0, "ausposaunt:0+|:0"},
        {"unstressed first syllable, no ge", "frohlocken", 18, 0, "frohlockt:0+|:0"},
        {"unstressed first syllable, no ge", "kredenzen", 18, 0, "kredenzt:0+|:0"},
        {"unstressed first syllable, no ge", "designen", 18, 0, "designt:0+|:0"},
        {"unstressed first syllable, no ge", "stibitzen", 18, 0, "stibitzt:0+|:0"},
        {"unstressed first syllable, no ge", "managen", 18, 0, "gemanagt:0+|:0"},
        {"native -ieren, ge", "schmieren", 18, 0, "geschmiert:0+|:0"},
        {"native -ieren, ge", "zieren", 2, 0, "ich:1+|habe:2+|geziert:0+|:0"},
        {"native -ieren, ge", "gieren", 18, 0, "gegiert:0+|:0"},
        {"native -ieren, ge", "stieren", 18, 0, "gestiert:0+|:0"},
        {"native -ieren, ge", "vollschmieren", 0, 0, "ich:1+|schmiere:0+|voll:4"},
        {"native -ieren, ge", "vollschmieren", 18, 0, "vollgeschmiert:0+|:0"},
        {"native -ieren, ge", "einschmieren", 18, 0, "eingeschmiert:0+|:0"},
        {"native -ieren, ge", "verzieren", 18, 0, "verziert:0+|:0"},
        {"native -ieren, ge", "beschmieren", 18, 0, "beschmiert:0+|:0"},
        {"native -ieren, ge", "überschmieren", 0, 0, "ich:1+|überschmiere:0+|:4"},
        {"native -ieren, ge", "überschmieren", 18, 0, "überschmiert:0+|:0"},
        {"native -ieren, ge", "frieren", 18, 0, "gefroren:0+|:0"},
        {"native -ieren, ge", "studieren", 18, 0, "studiert:0+|:0"},
        {"-alzen, weak participle", "walzen", 18, 0, "gewalzt:0+|:0"},
        {"-alzen, weak participle", "aufwalzen", 18, 0, "aufgewalzt:0+|:0"},
        {"-alzen, weak participle", "falzen", 18, 0, "gefalzt:0+|:0"},
        {"-alzen, weak participle", "balzen", 18, 0, "gebalzt:0+|:0"},
        {"-alzen, weak participle", "schnalzen", 18, 0, "geschnalzt:0+|:0"},
        {"-alzen, weak participle", "salzen", 18, 0, "gesalzen:0+|:0"},
        {"-alzen, weak participle", "mahlen", 18, 0, "gemahlen:0+|:0"},
        {"class 35, Präteritum ihr", "raten", 1, 4, "ihr:1+|rietet:0+|:4"},
        {"class 35, Präteritum ihr", "braten", 1, 4, "ihr:1+|brietet:0+|:4"},
        {"class 35, Präteritum ihr", "beraten", 1, 4, "ihr:1+|berietet:0+|:4"},
        {"class 35, Präteritum ihr", "geraten", 1, 4, "ihr:1+|gerietet:0+|:4"},
        {"class 35, Präteritum ihr", "verraten", 1, 4, "ihr:1+|verrietet:0+|:4"},
        {"class 35, Präteritum ihr", "raten", 0, 4, "ihr:1+|ratet:0+|:4"},
        {"class 35, Präteritum ihr", "schlafen", 1, 4, "ihr:1+|schlieft:0+|:4"},
        {"no invented second participle", "hallen", 18, 0, "gehallt:0+|:0"},
        {"no invented second participle", "hinken", 18, 0, "gehinkt:0+|:0"},
        {"no invented second participle", "nagen", 18, 0, "genagt:0+|:0"},
        {"no invented second participle", "schaben", 18, 0, "geschabt:0+|:0"},
        {"no invented second participle", "waten", 18, 0, "gewatet:0+|:0"},
        {"no invented second participle", "seihen", 18, 0, "geseiht:0+|:0"},
        {"no invented second participle", "winken", 18, 0, "gewinkt:0+|:0 / gewunken:0+|:0"},
        {"no invented second participle", "senden", 18, 0, "gesandt:0+|:0 / gesendet:0+|:0"},
        {"no short du-imperative", "öden", 14, 1, "öde:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "kreiden", 14, 1, "kreide:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "berücksichtigen", 14, 1, "berücksichtige:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "schmieden", 14, 1, "schmiede:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "beneiden", 14, 1, "beneide:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "beschäftigen", 14, 1, "beschäftige:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "entschuldigen", 14, 1, "entschuldige:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "baden", 14, 1, "bade:0+|:7+|:4|!:3+ / bad:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "kaufen", 14, 1, "kaufe:0+|:7+|:4|!:3+ / kauf:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "zeigen", 14, 1, "zeige:0+|:7+|:4|!:3+ / zeig:0+|:7+|:4|!:3+"},
        {"no short du-imperative", "melden", 14, 1, "melde:0+|:7+|:4|!:3+ / meld:0+|:7+|:4|!:3+"},
        {"sein of the verb inherited", "zusammengeraten", 2, 0, "ich:1+|bin:2+|zusammengeraten:0+|:0"},
        {"sein of the verb inherited", "abhandenkommen", 3, 3, "wir:1+|waren:2+|abhandengekommen:0+|:0"},
        {"sein of the verb inherited", "heimkommen", 2, 0, "ich:1+|bin:2+|heimgekommen:0+|:0"},
        {"sein of the verb inherited", "geraten", 2, 0, "ich:1+|bin:2+|geraten:0+|:0"},
        {"sein of the verb inherited", "abraten", 2, 0, "ich:1+|habe:2+|abgeraten:0+|:0"},
        {"sein of the verb inherited", "umrennen", 2, 0, "ich:1+|habe:2+|umgerannt:0+|:0"},
        {"sein of the verb inherited", "einschiffen", 2, 0, "ich:1+|habe:2+|eingeschifft:0+|:0"},
        {"sein of the verb inherited", "herannahen", 2, 2, "er/sie/es:1+|ist:2+|herangenaht:0+|:0"},
        {"sein of the verb inherited", "hinabsteigen", 2, 0, "ich:1+|bin:2+|hinabgestiegen:0+|:0"},
        {"sein of the verb inherited", "hineilen", 2, 0, "ich:1+|bin:2+|hingeeilt:0+|:0"},
        {"sein of the verb inherited", "weiterreisen", 2, 0, "ich:1+|bin:2+|weitergereist:0+|:0"},
        {"sein of the verb inherited", "aufstehen", 2, 0, "ich:1+|bin:2+|aufgestanden:0+|:0"},
    });
}

// Classes given forms no speaker writes, each mended by its rule: no ge
// where the stress falls after the first syllable, a fused front before the
// verb's own participle, nouns and adverbs that stand as particles, a verb
// before lassen, sein kept by a particle of direction, native -ieren.
TEST(Allemand, FrontsStressAndLassen)
{
    // Uses Elements. Rows at flat 18 pin where ge goes or whether it is left out. Rows at flat 0
    // pin whether a front part splits off: "liebhaben" splits to "lieb", while "lobpreisen" stays
    // whole.
    VerifieClasses(Elements, {
        {"stressed after the first syllable, no ge", "prophezeien", 18, 0, "prophezeit:0+|:0"},
        {"stressed after the first syllable, no ge", "krakeelen", 18, 0, "krakeelt:0+|:0"},
        {"stressed after the first syllable, no ge", "kasteien", 18, 0, "kasteit:0+|:0"},
        {"stressed after the first syllable, no ge", "palavern", 18, 0, "palavert:0+|:0"},
        {"stressed after the first syllable, no ge", "scharwenzeln", 18, 0, "scharwenzelt:0+|:0"},
        {"stressed after the first syllable, no ge", "scharmützeln", 18, 0, "scharmützelt:0+|:0"},
        {"stressed after the first syllable, no ge", "benedeien", 18, 0, "benedeit:0+|:0"},
        {"stressed after the first syllable, no ge", "maledeien", 18, 0, "maledeit:0+|:0"},
        {"stressed after the first syllable, no ge", "liebkosen", 18, 0, "liebkost:0+|:0"},
        {"stressed after the first syllable, no ge", "konterfeien", 18, 0, "konterfeit:0+|:0"},
        {"stressed after the first syllable, no ge", "offenbaren", 18, 0, "offenbart:0+|:0"},
        {"stressed after the first syllable, no ge", "willfahren", 18, 0, "willfahrt:0+|:0"},
        {"stressed after the first syllable, no ge", "salbadern", 18, 0, "salbadert:0+|:0"},
        {"stressed after the first syllable, no ge", "herumscharwenzeln", 18, 0, "herumscharwenzelt:0+|:0"},
        {"stressed after the first syllable, no ge", "herumkrakeelen", 18, 0, "herumkrakeelt:0+|:0"},
        {"stressed after the first syllable, no ge", "schreien", 18, 0, "geschrien:0+|:0"},
        {"stressed after the first syllable, no ge", "verschreien", 18, 0, "verschrien:0+|:0"},
        {"stressed after the first syllable, no ge", "anschreien", 18, 0, "angeschrien:0+|:0"},
        {"stressed after the first syllable, no ge", "befreien", 18, 0, "befreit:0+|:0"},
        {"stressed after the first syllable, no ge", "freien", 18, 0, "gefreit:0+|:0"},
        {"stressed after the first syllable, no ge", "speien", 18, 0, "gespien:0+|:0"},
        {"stressed after the first syllable, no ge", "maledeien", 0, 0, "ich:1+|maledeie:0+|:4"},
        {"stressed after the first syllable, no ge", "liebkosen", 0, 0, "ich:1+|liebkose:0+|:4"},
        {"stressed after the first syllable, no ge", "kasteien", 0, 0, "ich:1+|kasteie:0+|:4"},
        {"stressed after the first syllable, no ge", "anschreien", 0, 0, "ich:1+|schreie:0+|an:4"},
        {"stressed after the first syllable, no ge", "liebhaben", 0, 0, "ich:1+|habe:0+|lieb:4"},
        {"noun or adjective fused in front, the verb's participle behind it", "zwangsversteigern", 18, 0, "zwangsversteigert:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "zwangsernähren", 18, 0, "zwangsernährt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "strafversetzen", 18, 0, "strafversetzt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "uraufführen", 18, 0, "uraufgeführt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "lobpreisen", 18, 0, "lobgepriesen:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "rückverfolgen", 18, 0, "rückverfolgt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "rückabwickeln", 18, 0, "rückabgewickelt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "zweckentfremden", 18, 0, "zweckentfremdet:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "krankenversichern", 18, 0, "krankenversichert:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "endlagern", 18, 0, "endgelagert:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "doppelklicken", 18, 0, "doppelgeklickt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "schreibschützen", 18, 0, "schreibgeschützt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "wertschätzen", 18, 0, "wertgeschätzt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "rückführen", 18, 0, "rückgeführt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "lobsingen", 18, 0, "lobgesungen:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "strafverfolgen", 18, 0, "strafverfolgt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "zwangsräumen", 18, 0, "zwangsgeräumt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "urteilen", 18, 0, "geurteilt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "rückwärtsfahren", 18, 0, "rückwärtsgefahren:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "loben", 18, 0, "gelobt:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "strafen", 18, 0, "gestraft:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "enden", 18, 0, "geendet:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "notlanden", 18, 0, "notgelandet:0+|:0"},
        {"noun or adjective fused in front, the verb's participle behind it", "lobpreisen", 0, 0, "ich:1+|lobpreise:0+|:4"},
        {"noun or adjective fused in front, the verb's participle behind it", "zwangsversteigern", 0, 0, "ich:1+|zwangsversteigere:0+|:4"},
        {"noun or adjective fused in front, the verb's participle behind it", "uraufführen", 0, 0, "ich:1+|uraufführe:0+|:4"},
        {"noun or adjective fused in front, the verb's participle behind it", "lobpreisen", 1, 2, "er/sie/es:1+|lobpries:0+|:4"},
        {"noun particle, separable, ge after it", "skifahren", 0, 0, "ich:1+|fahre:0+|ski:4"},
        {"noun particle, separable, ge after it", "skifahren", 2, 0, "ich:1+|bin:2+|skigefahren:0+|:0"},
        {"noun particle, separable, ge after it", "achtgeben", 0, 0, "ich:1+|gebe:0+|acht:4"},
        {"noun particle, separable, ge after it", "achtgeben", 18, 0, "achtgegeben:0+|:0"},
        {"noun particle, separable, ge after it", "schlittschuhlaufen", 0, 0, "ich:1+|laufe:0+|schlittschuh:4"},
        {"noun particle, separable, ge after it", "schlittschuhlaufen", 2, 0, "ich:1+|bin:2+|schlittschuhgelaufen:0+|:0"},
        {"noun particle, separable, ge after it", "rollschuhlaufen", 18, 0, "rollschuhgelaufen:0+|:0"},
        {"noun particle, separable, ge after it", "skilaufen", 18, 0, "skigelaufen:0+|:0"},
        {"noun particle, separable, ge after it", "achthaben", 18, 0, "achtgehabt:0+|:0"},
        {"noun particle, separable, ge after it", "zwischenlanden", 0, 0, "ich:1+|lande:0+|zwischen:4"},
        {"noun particle, separable, ge after it", "zwischenlanden", 18, 0, "zwischengelandet:0+|:0"},
        {"noun particle, separable, ge after it", "zwischenlagern", 18, 0, "zwischengelagert:0+|:0"},
        {"noun particle, separable, ge after it", "achten", 0, 0, "ich:1+|achte:0+|:4"},
        {"noun particle, separable, ge after it", "zuteilen", 0, 0, "ich:1+|teile:0+|zu:4"},
        {"noun particle, separable, ge after it", "zuteilen", 18, 0, "zugeteilt:0+|:0"},
        {"verb + lassen", "lebenlassen", 0, 0, "ich:1+|lasse:0+|leben:4"},
        {"verb + lassen", "lebenlassen", 18, 0, "lebengelassen:0+|:0"},
        {"verb + lassen", "sehenlassen", 0, 0, "ich:1+|lasse:0+|sehen:4"},
        {"verb + lassen", "sehenlassen", 18, 0, "sehengelassen:0+|:0"},
        {"verb + lassen", "hörenlassen", 0, 0, "ich:1+|lasse:0+|hören:4"},
        {"verb + lassen", "hörenlassen", 18, 0, "hörengelassen:0+|:0"},
        {"verb + lassen", "baumelnlassen", 0, 0, "ich:1+|lasse:0+|baumeln:4"},
        {"verb + lassen", "baumelnlassen", 18, 0, "baumelngelassen:0+|:0"},
        {"verb + lassen", "stehenlassen", 0, 0, "ich:1+|lasse:0+|stehen:4"},
        {"verb + lassen", "stehenlassen", 18, 0, "stehengelassen:0+|:0"},
        {"verb + lassen", "sitzenlassen", 0, 0, "ich:1+|lasse:0+|sitzen:4"},
        {"verb + lassen", "sitzenlassen", 18, 0, "sitzengelassen:0+|:0"},
        {"verb + lassen", "gehenlassen", 0, 0, "ich:1+|lasse:0+|gehen:4"},
        {"verb + lassen", "gehenlassen", 18, 0, "gehengelassen:0+|:0"},
        {"verb + lassen", "kommenlassen", 0, 0, "ich:1+|lasse:0+|kommen:4"},
        {"verb + lassen", "kommenlassen", 18, 0, "kommengelassen:0+|:0"},
        {"verb + lassen", "zappelnlassen", 0, 0, "ich:1+|lasse:0+|zappeln:4"},
        {"verb + lassen", "zappelnlassen", 18, 0, "zappelngelassen:0+|:0"},
        {"verb + lassen", "mitgehenlassen", 0, 0, "ich:1+|lasse:0+|mitgehen:4"},
        {"verb + lassen", "weglassen", 0, 0, "ich:1+|lasse:0+|weg:4"},
        {"verb + lassen", "zulassen", 0, 0, "ich:1+|lasse:0+|zu:4"},
        {"verb + lassen", "veranlassen", 0, 0, "ich:1+|veranlasse:0+|:4"},
        {"verb + lassen", "veranlassen", 18, 0, "veranlasst:0+|:0"},
        {"verb + lassen", "überlassen", 0, 0, "ich:1+|überlasse:0+|:4"},
        {"verb + lassen", "entlassen", 0, 0, "ich:1+|entlasse:0+|:4"},
        {"adverb with a particle in it", "hintanstellen", 0, 0, "ich:1+|stelle:0+|hintan:4"},
        {"adverb with a particle in it", "hintanstellen", 18, 0, "hintangestellt:0+|:0"},
        {"adverb with a particle in it", "hintansetzen", 18, 0, "hintangesetzt:0+|:0"},
        {"adverb with a particle in it", "zuteilwerden", 0, 2, "er/sie/es:1+|wird:0+|zuteil:4"},
        {"adverb with a particle in it", "zuteilwerden", 2, 2, "er/sie/es:1+|ist:2+|zuteilgeworden:0+|:0"},
        {"sein of the verb inherited", "emporwachsen", 2, 0, "ich:1+|bin:2+|emporgewachsen:0+|:0"},
        {"sein of the verb inherited", "emporschnellen", 2, 0, "ich:1+|bin:2+|emporgeschnellt:0+|:0"},
        {"sein of the verb inherited", "emporquellen", 2, 2, "er/sie/es:1+|ist:2+|emporgequollen:0+|:0"},
        {"sein of the verb inherited", "emporfliegen", 2, 0, "ich:1+|bin:2+|emporgeflogen:0+|:0"},
        {"sein of the verb inherited", "hinaufreiten", 2, 0, "ich:1+|bin:2+|hinaufgeritten:0+|:0"},
        {"sein of the verb inherited", "herabtropfen", 2, 0, "ich:1+|bin:2+|herabgetropft:0+|:0"},
        {"sein of the verb inherited", "hinausschwimmen", 2, 0, "ich:1+|bin:2+|hinausgeschwommen:0+|:0"},
        {"sein of the verb inherited", "zurückschwimmen", 2, 0, "ich:1+|bin:2+|zurückgeschwommen:0+|:0"},
        {"sein of the verb inherited", "emporheben", 2, 0, "ich:1+|habe:2+|emporgehoben:0+|:0"},
        {"sein of the verb inherited", "emporragen", 2, 0, "ich:1+|habe:2+|emporgeragt:0+|:0"},
        {"sein of the verb inherited", "abkassieren", 2, 0, "ich:1+|habe:2+|abkassiert:0+|:0"},
        {"sein of the verb inherited", "abkassieren", 0, 0, "ich:1+|kassiere:0+|ab:4"},
        {"sein of the verb inherited", "überholen", 2, 0, "ich:1+|habe:2+|überholt:0+|:0"},
        {"sein of the verb inherited", "überholen", 0, 0, "ich:1+|überhole:0+|:4"},
        {"native -ieren, ge", "fieren", 18, 0, "gefiert:0+|:0"},
        {"native -ieren, ge", "abfieren", 18, 0, "abgefiert:0+|:0"},
        {"native -ieren, ge", "garnieren", 18, 0, "garniert:0+|:0"},
        {"native -ieren, ge", "skizzieren", 18, 0, "skizziert:0+|:0"},
        {"native -ieren, ge", "datieren", 18, 0, "datiert:0+|:0"},
        {"native -ieren, ge", "einfrieren", 18, 0, "eingefroren:0+|:0"},
    });
}
