// The Italian conjugator: its tables, the reading of a verb (group,
// sub-group, markers, archaic stem, participles), the conjugation flow and
// what the library answers through its exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurItalien.h"
#include "ConjuContrat.h"
#include "ConjuTestSupport.h"
#include "NotifierLog.h"

namespace {

// Equals NombreTemps() as checked in the tables test, so looping f from 0 to kTousTemps - 1 visits
// every flat tense index, 0 to 20, exactly once.
constexpr int kTousTemps = 21;

// Conjugates flat tense f (its external mode and position).
std::string Conjugue(const char* verbe, int f, int options = 0, int auxiliaire = 2)
{
    // A new object for each call, so nothing read from an earlier verb can leak into the expected
    // strings. The variant argument is fixed at 2, and a failed call returns the literal "false"
    // so a table mismatch prints readably.
    CConjugueurItalien c;
    if (!c.ConjugueIndex(verbe, f, auxiliaire, 2, options)) return "false";
    return Dump(c.m_Resultat);
}

// The elements of one form: text, type and space flag ("io/1 mi/5 lavo/0", a
// "_" after the type when no space follows).
std::string Elements(CConjugueurItalien& c, int p, int f)
{
    // Builds one string per form so a whole form, with the text, type and space flag of each of
    // its elements, is compared in one expectation.
    std::string out;
    for (int e = 0; e < c.NombreElements(p, f); ++e) {
        if (e) out += ' ';
        out += c.AccesElementChaine(p, f, e).str() + "/" + std::to_string(c.AccesElementType(p, f, e));
        // The flag shows spacing that Dump hides: the imperative "parla/0 (/3_ tu/7_ )/3" has no
        // space after "(" or "tu", while the library's FormeEcrite joins it as "parla (tu)".
        if (!c.AccesElementEspaceApres(p, f, e)) out += '_';
    }
    return out;
}

std::vector<std::string> Informations(CConjugueurItalien& c)
{
    // Keeps the information strings in their index order; the tests compare whole vectors, so both
    // the order and the count are checked.
    std::vector<std::string> out;
    for (int i = 0; i < c.NombreInformations(); ++i) out.push_back(c.AccesInformation(i).str());
    return out;
}

std::vector<std::string> Liste(const CStringArray& a)
{
    // Copies the array into a std::vector so gtest can compare it with a brace list and print both
    // sides on a mismatch.
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(a.GetAt(i).str());
    return out;
}

}  // namespace

TEST(ItalienTables, ModesTensesAndNumbering)
{
    CString why;
    // Verifie writes its reason into why when the tables are inconsistent; it is streamed into the
    // failure message.
    EXPECT_TRUE(CConjugueurItalien::kTables.Verifie(&why)) << why.str();
    CConjugueurItalien c;
    CStringArray a;
    // The same array a is reused for modes and then for tenses; the exact list comparisons expect
    // each Enumere call to replace its contents, not append to them.
    c.EnumereModes(&a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Indicativo", "Congiuntivo", "Condizionale", "Imperativo",
                                                  "Infinito", "Gerundio", "Participio"}));
    c.EnumereTemps(0, &a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Presente", "Imperfetto", "Passato prossimo", "Trapassato prossimo",
                                                  "Passato remoto", "Trapassato remoto", "Futuro semplice",
                                                  "Futuro anteriore"}));
    c.EnumereTemps(4, &a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Presente", "Passato"}));
    std::vector<int> parMode;
    for (int m = 0; m < c.NombreModes(); ++m) parMode.push_back(c.NombreTempsMode(m));
    // 8 + 4 + 2 + 1 + 2 + 2 + 2 = 21, which must agree with NombreTemps() on the next line and
    // with the 21 names from EnumereModesTemps.
    EXPECT_EQ(parMode, (std::vector<int>{8, 4, 2, 1, 2, 2, 2}));
    EXPECT_EQ(c.NombreTemps(), 21);
    EXPECT_EQ(c.GetLangue(), "ITA");
    // Mode 9 lies past the seven modes, so the name is empty rather than a failure.
    EXPECT_EQ(c.NomTemps(9, 0), "");
    EXPECT_EQ(c.AccesAuxiliaire(1), "essere");
    EXPECT_EQ(c.AccesAuxiliaire(2), "");
    c.EnumereModesTemps(&a);
    ASSERT_EQ(a.GetSize(), 21);
    // The flat numbering is not the order of a mode's own list: Passato remoto is at position 4 in
    // Indicativo's list but at flat index 2, which is why flat 3 gives the futuro (parlerò) and
    // flat 4 the passato prossimo elsewhere in these tests.
    EXPECT_EQ(a.GetAt(2).str(), "Indicativo Passato remoto");
    EXPECT_EQ(a.GetAt(16).str(), "Gerundio Passato");

    // Mode 4 (Infinito), tense 1: flat 18, the Infinito passato.
    ASSERT_TRUE(c.Conjugue("parlare", 0, 4, 1, 2, 2, 0));
    EXPECT_EQ(c.m_nIndexTemps, 18);
    // The trailing space comes from the empty last element of a compound form, visible as " /0" in
    // the Elements strings; the auxiliary appears in its short form "aver".
    EXPECT_EQ(Dump(c.m_Resultat), "{aver parlato }");
    ASSERT_TRUE(c.Conjugue("parlare", 0, 5, 1, 2, 2, 0));
    EXPECT_EQ(Dump(c.m_Resultat), "{avendo parlato }");
    // Outside the lists: false and an empty result.
    EXPECT_FALSE(c.Conjugue("parlare", 0, 7, 0, 2, 2, 0));
    // c still held the Gerundio result from the line above, so zero persons here shows that a
    // failing call clears the earlier result.
    EXPECT_EQ(c.NombrePersonnes(), 0);
    EXPECT_FALSE(c.Conjugue("parlare", 0, 0, 8, 2, 2, 0));
    EXPECT_FALSE(c.Conjugue("parlare", 0, -1, 0, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
}

TEST(ItalienTables, RegularEndingsAndAuxiliaries)
{
    struct Cas { int groupe, temps, personne; const char* attendu; };
    // Arguments are group, flat tense and person. Group 3 keeps isc in the present (isco, iscano),
    // compound tenses and the first person of the imperative give "", and any group, tense or
    // person outside the tables (4, 0, 21, 6, -1) gives "" as well.
    const Cas cas[] = {
        {1, 2, 2, "ò"}, {2, 2, 2, "é"}, {3, 2, 2, "ì"}, {3, 0, 0, "isco"}, {3, 8, 5, "iscano"},
        {1, 3, 0, "erò"}, {2, 12, 5, "erebbero"}, {1, 14, 0, ""}, {2, 14, 4, "ete"}, {1, 20, 0, "ato"},
        {2, 20, 0, "uto"}, {3, 20, 0, "ito"}, {1, 4, 0, ""}, {4, 0, 0, ""}, {0, 0, 0, ""}, {1, 21, 0, ""},
        {1, 0, 6, ""}, {1, -1, 0, ""},
    };
    for (const Cas& k : cas)
        EXPECT_STREQ(CConjugueurItalien::TerminaisonReguliere(k.groupe, k.temps, k.personne), k.attendu)
            << k.groupe << " " << k.temps << " " << k.personne;
    // TerminaisonSansIsc gives the group 3 ending without isc: "o" where TerminaisonReguliere gave
    // "isco".
    EXPECT_STREQ(CConjugueurItalien::TerminaisonSansIsc(0, 0), "o");
    // The first argument picks essere (true) or avere (false), then flat tense and person follow:
    // avere's futuro first person is avrò, essere's imperfect subjunctive third plural is fossero.
    EXPECT_STREQ(CConjugueurItalien::FormeAuxiliaire(false, 3, 0), "avrò");
    EXPECT_STREQ(CConjugueurItalien::FormeAuxiliaire(true, 0, 2), "è");
    EXPECT_STREQ(CConjugueurItalien::FormeAuxiliaire(true, 9, 5), "fossero");
    EXPECT_STREQ(CConjugueurItalien::FormeAuxiliaire(false, 14, 1), "abbi");
    // Texts are in code page 1252: one byte per accented letter.
    EXPECT_EQ(std::string(CConjugueurItalien::FormeAuxiliaire(false, 3, 0)), "avr\xF2");
}

TEST(ItalienClassement, GroupSubGroupStemAndParticiple)
{
    struct Cas {
        const char* verbe;
        int groupe;
        int sousGroupe;
        const char* radical;    // after the archaic step; null: the verb without its last three letters
        const char* participe;  // null: not checked
    };
    const Cas cas[] = {
        {"cercare", 1, 7, nullptr, "cercato"}, {"mangiare", 1, 10, nullptr, nullptr},
        {"studiare", 1, 12, nullptr, nullptr}, {"inviare", 1, 11, nullptr, nullptr},
        {"andare", 1, 14, nullptr, "andato"}, {"parlare", 1, 0, nullptr, "parlato"},
        {"dare", 1, 15, nullptr, "dato"}, {"stare", 1, 16, nullptr, "stato"}, {"rotare", 1, 13, nullptr, nullptr},
        {"pagare", 1, 8, nullptr, nullptr}, {"cominciare", 1, 9, nullptr, nullptr},
        {"acciuffare", 1, 0, nullptr, "acciuffato"}, {"fotografare", 1, 0, nullptr, "fotografato"},
        // Not compounds of fare.
        {"tuffare", 1, 0, nullptr, "tuffato"}, {"truffare", 1, 0, nullptr, "truffato"},
        {"sbuffare", 1, 0, nullptr, "sbuffato"}, {"telegrafare", 1, 0, nullptr, "telegrafato"},
        {"radiografare", 1, 0, nullptr, "radiografato"}, {"tonfare", 1, 0, nullptr, "tonfato"},
        {"fare", 2, 52, nullptr, "fatto"}, {"rifare", 2, 52, nullptr, "rifatto"},
        {"contraffare", 2, 52, nullptr, "contraffatto"}, {"soddisfare", 2, 52, nullptr, "soddisfatto"},
        {"prendere", 2, 21, nullptr, "preso"}, {"scendere", 2, 80, nullptr, "sceso"},
        {"vendere", 2, 80, nullptr, "venduto"}, {"spendere", 2, 21, nullptr, "speso"},
        {"porre", 2, 68, nullptr, "posto"}, {"comporre", 2, 68, nullptr, "composto"},
        {"togliere", 2, 32, nullptr, "tolto"}, {"sciogliere", 2, 32, nullptr, "sciolto"},
        {"leggere", 2, 56, nullptr, "letto"}, {"mettere", 2, 57, nullptr, "messo"},
        {"scommettere", 2, 57, nullptr, "scommesso"}, {"riflettere", 2, 53, nullptr, "riflesso"},
        {"crescere", 2, 39, nullptr, "cresciuto"}, {"dovere", 2, 47, nullptr, "dovuto"},
        {"piovere", 2, 66, nullptr, "piovuto"}, {"parere", 2, 61, nullptr, "parso"},
        {"essere", 2, 1, nullptr, "stato"}, {"avere", 2, 2, nullptr, "avuto"}, {"riavere", 2, 2, nullptr, "riavuto"},
        {"volere", 2, 96, nullptr, "voluto"}, {"volgere", 2, 97, nullptr, "volto"},
        {"cadere", 2, 28, nullptr, "caduto"},
        // uccidere is not conjugated like cadere.
        {"uccidere", 2, 74, nullptr, "ucciso"}, {"accidere", 2, 74, nullptr, "acciso"},
        // An old spelling with another front keeps its own stem; a contraction takes the current one.
        {"devenire", 3, 110, nullptr, "devenuto"}, {"obbedire", 3, 0, nullptr, "obbedito"},
        // The form rules make dic and bev the base stems for the rest of the call.
        {"dire", 2, 41, "dic", "detto"}, {"trarre", 2, 91, nullptr, "tratto"}, {"vedere", 2, 93, nullptr, "visto"},
        {"sentire", 3, 99, nullptr, "sentito"}, {"partire", 3, 99, nullptr, nullptr},
        {"mentire", 3, 99, nullptr, nullptr}, {"nutrire", 3, 99, nullptr, nullptr},
        {"finire", 3, 0, nullptr, "finito"}, {"sparire", 3, 114, nullptr, "sparito"},
        {"apparire", 3, 101, nullptr, "apparso"}, {"aprire", 3, 102, nullptr, "aperto"},
        {"offrire", 3, 102, nullptr, "offerto"}, {"morire", 3, 105, nullptr, "morto"},
        {"salire", 3, 106, nullptr, "salito"}, {"udire", 3, 108, nullptr, "udito"},
        {"uscire", 3, 109, nullptr, "uscito"}, {"venire", 3, 110, nullptr, "venuto"},
        {"ardire", 3, 111, nullptr, nullptr}, {"marcire", 3, 112, nullptr, nullptr},
        {"atterrire", 3, 113, nullptr, nullptr},
        // Archaic stems.
        {"abboffare", 1, 0, "abbuff", "abbuffato"}, {"bevere", 2, 27, "bev", "bevuto"},
        // savere ends in "avere" but is sapere's old form, not avere's compound.
        {"savere", 2, 78, "sap", "saputo"}, {"corre", 2, 32, "cogli", "colto"}, {"cogliere", 2, 32, nullptr, "colto"},
        {"redire", 3, 0, "red", "redito"}, {"LAVARSI", 1, 0, nullptr, "LAVato"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.verbe);
        CConjugueurItalien c;
        // Flat tense 20 is the Participio passato, so the classification, the stems and
        // m_strParticipe are all filled by a single call.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, 20, 2, 2, 0));
        EXPECT_EQ(c.m_nGroupe, k.groupe);
        EXPECT_EQ(c.m_nSousGroupe, k.sousGroupe);
        // For every verb of the table, SpecialInformation answers the group number.
        EXPECT_EQ(c.SpecialInformation(), k.groupe);
        // The default is taken from c.m_strVerbe, the verb as rewritten by the call, not from
        // k.verbe: LAVARSI is compared with its non-reflexive infinitive, and its participle
        // "LAVato" keeps the case of the stem.
        const CString radical = k.radical ? CString(k.radical) : c.SansFin(c.m_strVerbe, 3);
        EXPECT_EQ(c.m_strRadicalInfinitif, radical);
        if (k.participe) {
            EXPECT_EQ(c.m_strParticipe, k.participe);
        }
    }
}

TEST(ItalienClassement, ArchaicMarkers)
{
    struct Cas { const char* verbe; bool archaique; const char* radical; };
    const Cas cas[] = {
        {"abboffare", true, "abbuff"},  // replaced stem
        {"redire", true, "red"},        // in the archaic list: flagged, its own stem
        {"compire", true, "comp"},
        {"bevere", true, "bev"},  // b, which the form rules make bev
        {"parlare", false, "parl"},
        {"Abboffare", true, "abbuff"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.verbe);
        CConjugueurItalien c;
        // Flat 0, the present, is enough to fill the archaic flag and the stem.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, 0, 2, 2, 0));
        EXPECT_EQ(c.m_bArchaique, k.archaique);
        EXPECT_EQ(c.m_strRadicalInfinitif, k.radical);
        const auto infos = Informations(c);
        // The "Archaïque" information string must be present exactly when the flag is set, so the
        // flag and the information cannot drift apart.
        EXPECT_EQ(std::find(infos.begin(), infos.end(), "Archaïque") != infos.end(), k.archaique);
    }
    CConjugueurItalien c;
    // Each person of the present uses the replaced stem abbuff, not the written abboff.
    ASSERT_TRUE(c.ConjugueIndex("abboffare", 0, 2, 2, 0));
    EXPECT_EQ(Dump(c.m_Resultat), "{io abbuffo} | {tu abbuffi} | {egli abbuffa} | {noi abbuffiamo} | {voi abbuffate} | "
                                  "{essi abbuffano}");
}

TEST(ItalienParticipes, CasesAndCompoundTenses)
{
    struct Cas { const char* verbe; const char* participe; const char* participe2; };
    // "..." marks a verb with no participle and an empty participle2 marks a verb with only one;
    // compire and compiere list the same two participles in opposite order.
    const Cas cas[] = {
        {"prendere", "preso", ""}, {"mettere", "messo", ""}, {"vedere", "visto", "veduto"}, {"fare", "fatto", ""},
        {"dire", "detto", ""}, {"porre", "posto", ""}, {"trarre", "tratto", ""}, {"essere", "stato", ""},
        {"avere", "avuto", ""}, {"splendere", "...", ""}, {"scandere", "...", ""}, {"dirimere", "...", ""},
        {"esimere", "...", ""}, {"stridere", "...", ""}, {"eccellere", "...", ""}, {"suggere", "...", ""},
        {"distare", "...", ""}, {"instare", "...", ""}, {"istare", "...", ""}, {"cogliere", "colto", ""},
        {"corre", "colto", ""}, {"compiere", "compiuto", "compito"}, {"compire", "compito", "compiuto"},
        {"aprire", "aperto", ""}, {"finire", "finito", ""}, {"sentire", "sentito", ""},
        {"apparire", "apparso", ""}, {"perdere", "perso", "perduto"}, {"fendere", "fenduto", "fesso"},
        {"pendere", "penduto", ""}, {"appendere", "appeso", ""}, {"sospendere", "sospeso", ""},
        {"friggere", "fritto", ""}, {"affiggere", "affisso", ""}, {"espellere", "espulso", ""},
        {"nascere", "nato", ""}, {"pascere", "pasciuto", ""}, {"rimanere", "rimasto", ""},
        {"permanere", "permaso", ""}, {"scegliere", "scelto", ""}, {"vivere", "vissuto", ""},
        {"provvedere", "provveduto", "provvisto"}, {"godere", "goduto", ""}, {"muovere", "mosso", ""},
        {"risolvere", "risolto", ""}, {"evolvere", "evoluto", ""}, {"redimere", "redento", ""},
        {"concedere", "concesso", "" }, {"cedere", "ceduto", ""}, {"rivellere", "rivelto", ""},
        {"revellere", "revulso", ""}, {"trasparire", "trasparito", "trasparso"}, {"guastare", "guastato", "guasto"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.verbe);
        CConjugueurItalien c;
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, 20, 2, 2, 0));
        EXPECT_EQ(c.m_strParticipe, k.participe);
        EXPECT_EQ(c.m_strParticipe2, k.participe2);
        // With no participle, the Participio passato dumps as the single "{...}" rather than a
        // text.
        const bool aucun = std::string(k.participe) == "...";
        // The second participle is a second form of the Participio passato
        // where the sub-group's second-form rule lets one exist there (62:
        // perdere, 93: vedere and its compounds).
        const std::string v = k.verbe;
        const bool deux = v == "vedere" || v == "perdere" || v == "provvedere";
        // Two participles show as two forms of one person, "{a}{b}"; otherwise there is exactly
        // one form.
        EXPECT_EQ(Dump(c.m_Resultat), aucun  ? std::string("{...}")
                                      : deux ? "{" + std::string(k.participe) + "}{" + k.participe2 + "}"
                                             : "{" + std::string(k.participe) + "}");
        // Every compound tense of a verb without participle is "...".
        for (int f : {4, 5, 6, 7, 10, 11, 13, 16, 18}) {
            ASSERT_TRUE(c.ConjugueIndex(k.verbe, f, 2, 2, 0));
            if (aucun) {
                // Each person, and not only the first, must be the single element "..." of type 9.
                for (int p = 0; p < c.NombrePersonnes(); ++p) EXPECT_EQ(Elements(c, p, 0), ".../9") << f << " " << p;
                EXPECT_EQ(c.NombreFormes(0), 1);
            } else {
                // A substring search is enough as long as at least one person carries the
                // participle unchanged, even where plural persons take an agreed ending.
                EXPECT_NE(Dump(c.m_Resultat).find(k.participe), std::string::npos) << f;
            }
        }
    }
}

TEST(ItalienFlux, Conjugable)
{
    struct Cas { const char* verbe; bool attendu; };
    const Cas cas[] = {
        {"parlare", true}, {"credere", true}, {"porre", true}, {"finire", true}, {"lavarsi", true},
        {"porsi", true},   {"PORSI", true},   {"mettersi", true}, {"xyz", false},
        // "ore" only from -orsi: amore is no verb (Conjugue finds no group for it).
        {"amore", false}, {"ore", false}, {"", false}, {"rsi", false}, {"si", false}, {"are", true},
    };
    for (const Cas& k : cas) {
        CConjugueurItalien c;
        // Every verb that Conjugable accepts must also conjugate, so Conjugable never promises
        // more than Conjugue delivers.
        EXPECT_EQ(c.Conjugable(k.verbe), k.attendu) << k.verbe;
        if (k.attendu) {
            EXPECT_TRUE(c.Conjugue(k.verbe, 0, 0, 0, 2, 2, CONJU_SANS_MESSAGE)) << k.verbe;
        }
    }
    // Without CONJU_SANS_MESSAGE, the call on amore must send exactly one message, whose text
    // names the verb.
    NotifierLog log;
    CConjugueurItalien c;
    EXPECT_FALSE(c.Conjugue("amore", 0, 0, 0, 2, 2, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Verbe non conjugable (groupe non défini): amore");
}

TEST(ItalienFlux, FormsOfTheFlow)
{
    struct Cas { const char* verbe; int temps; int auxiliaire; int personne; int forme; const char* elements; };
    // Auxiliary 0 gives "siamo parlati" with an agreed participle and auxiliary 1 gives "abbiamo",
    // while auxiliary 2 lets andare take siamo and parlare abbiamo. A reflexive verb forced to
    // auxiliary 1 also takes avere ("vi avete lavato").
    const Cas cas[] = {
        {"lavarsi", 0, 2, 0, 0, "io/1 mi/5 lavo/0"},
        {"parlare", 14, 2, 1, 0, "parla/0 (/3_ tu/7_ )/3"},
        {"parlare", 14, 2, 4, 0, "parlate/0 (/3_ voi/7_ )/3"},
        {"parlare", 14, 2, 0, 0, ".../9"},
        {"parlare", 14, 2, 2, 0, ".../9"},
        {"parlare", 14, 2, 3, 0, ".../9"},
        {"parlare", 14, 2, 5, 0, ".../9"},
        {"andare", 4, 2, 3, 0, "noi/1 siamo/2 andati/0 /0"},
        {"parlare", 4, 0, 3, 0, "noi/1 siamo/2 parlati/0 /0"},
        {"parlare", 4, 1, 3, 0, "noi/1 abbiamo/2 parlato/0 /0"},
        {"parlare", 4, 2, 3, 0, "noi/1 abbiamo/2 parlato/0 /0"},
        {"parlare", 10, 2, 0, 0, "che/6 io/1 abbia/2 parlato/0 /0"},
        {"parlare", 8, 2, 5, 0, "che/6 essi/1 parlino/0"},
        {"parlare", 7, 2, 2, 0, "egli/1 avrà/2 parlato/0 /0"},
        {"parlare", 13, 2, 4, 0, "voi/1 avreste/2 parlato/0 /0"},
        {"arrivare", 6, 2, 5, 0, "essi/1 furono/2 arrivati/0 /0"},
        {"lavarsi", 15, 2, 0, 0, "lavandosi/0"},
        {"lavarsi", 17, 2, 0, 0, "lavarsi/0"},
        {"lavarsi", 19, 2, 0, 0, "lavantesi/0"},
        {"lavarsi", 20, 2, 0, 0, "lavatosi/0"},
        {"lavarsi", 4, 2, 0, 0, "io/1 mi/5 sono/2 lavato/0 /0"},
        {"lavarsi", 4, 1, 4, 0, "voi/1 vi/5 avete/2 lavato/0 /0"},
        {"lavarsi", 11, 2, 3, 0, "che/6 noi/1 ci/5 fossimo/2 lavati/0 /0"},
        {"lavarsi", 16, 2, 0, 0, "essendosi/2 lavato/0 /0"},
        {"lavarsi", 18, 2, 0, 0, "essersi/2 lavato/0 /0"},
        {"lavarsi", 14, 2, 1, 0, "lavati/0 (/3_ tu/7_ )/3"},
        {"lavarsi", 8, 2, 0, 0, "che/6 io/1 mi/5 lavi/0"},
        {"arrivare", 16, 2, 0, 0, "essendo/2 arrivato/0 /0"},
        {"arrivare", 18, 2, 0, 0, "essere/2 arrivato/0 /0"},
        // Participles that take essere and agree whatever the auxiliary.
        {"perdere", 4, 2, 3, 1, "noi/1 siamo/2 perduti/0 /0"},
        {"perdere", 4, 2, 3, 0, "noi/1 abbiamo/2 perso/0 /0"},
        {"vedere", 4, 2, 0, 0, "io/1 ho/2 visto/0 /0"},
        {"essere", 4, 2, 0, 0, "io/1 sono/2 stato/0 /0"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.verbe) + " " + std::to_string(k.temps) + " " + std::to_string(k.personne));
        CConjugueurItalien c;
        // Each case gets a fresh object so the checked form depends only on its own arguments.
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, k.temps, k.auxiliaire, 2, 0));
        EXPECT_EQ(Elements(c, k.personne, k.forme), k.elements);
    }
    // vedere's second participle serves the Participio passato only; the
    // other verbs of the list give it in every compound tense.
    CConjugueurItalien c;
    ASSERT_TRUE(c.ConjugueIndex("vedere", 4, 2, 2, 0));
    EXPECT_EQ(c.NombreFormes(0), 1);
    ASSERT_TRUE(c.ConjugueIndex("perdere", 4, 2, 2, 0));
    EXPECT_EQ(c.NombreFormes(0), 2);

    // porsi is porre; its Infinito, once the form rules give the ending
    // "rre", drops both r and e before "si".
    ASSERT_TRUE(c.ConjugueIndex("porsi", 17, 2, 2, 0));
    EXPECT_EQ(c.m_strVerbe, "porre");
    EXPECT_TRUE(c.m_bReflechi);
    EXPECT_TRUE(c.m_bAuxiliaireEtre);
    // The result is emptied first, then the stem and ending are set by hand, so person 0 form 0
    // holds only what this one AssembleForme call builds from "po" + "rre".
    c.VideResultat();
    c.m_strRadical = "po";
    c.m_strTerminaison = "rre";
    c.AssembleForme(0, 0, c.m_strParticipe);
    EXPECT_EQ(Elements(c, 0, 0), "porsi/0");
    // A reflexive -arsi verb whose base ends in -arre is read as distrarre, not as a first-group
    // -are verb.
    ASSERT_TRUE(c.ConjugueIndex("distrarsi", 0, 2, 2, 0));
    EXPECT_EQ(c.m_strVerbe, "distrarre");
}

TEST(ItalienFlux, WeatherThirdPersonAndDefectiveVerbs)
{
    struct Cas { const char* verbe; int temps; const char* attendu; };
    // Only persons that exist get a form; the others show "...". piovere keeps egli alone, bastare
    // egli and essi, and bastare's imperative has no person at all, while the Gerundio and
    // Infinito give their single form unchanged.
    const Cas cas[] = {
        {"piovere", 0, "{...} | {...} | {egli piove} | {...} | {...} | {...}"},
        {"piovere", 4, "{...} | {...} | {egli è piovuto } | {...} | {...} | {...}"},
        {"piovere", 15, "{piovendo}"},
        {"bastare", 0, "{...} | {...} | {egli basta} | {...} | {...} | {essi bastano}"},
        {"bastare", 8, "{...} | {...} | {che egli basti} | {...} | {...} | {che essi bastino}"},
        {"bastare", 14, "{...} | {...} | {...} | {...} | {...} | {...}"},
        {"bastare", 17, "{bastare}"},
        {"verificarsi", 0, "{...} | {...} | {egli si verifica} | {...} | {...} | {essi si verificano}"},
        {"concludersi", 0, "{...} | {...} | {egli si conclude} | {...} | {...} | {essi si concludono}"},
        {"concludere", 0, "{io concludo} | {tu concludi} | {egli conclude} | {noi concludiamo} | {voi concludete} | "
                          "{essi concludono}"},
    };
    for (const Cas& k : cas) EXPECT_EQ(Conjugue(k.verbe, k.temps), k.attendu) << k.verbe << " " << k.temps;
}

TEST(ItalienResultats, InformationStrings)
{
    struct Cas { const char* verbe; std::vector<std::string> attendu; int speciale; };
    // The information strings come in the order group, sub-group, then the flags.
    // SpecialInformation still answers the group even when the flags list is long.
    const Cas cas[] = {
        {"parlare", {"Groupe 1", "Sous-Groupe 0"}, 1},
        {"finire", {"Groupe 3", "Sous-Groupe 0"}, 3},
        {"vedere", {"Groupe 2", "Sous-Groupe 93", "2 participes"}, 2},
        {"solere", {"Groupe 2", "Sous-Groupe 98", "Défectif"}, 2},
        {"piovere", {"Groupe 2", "Sous-Groupe 66", "Impersonnel"}, 2},
        {"compire", {"Groupe 2", "Sous-Groupe 33", "2 participes", "Archaïque", "Sovrabbondante"}, 2},
        {"essere", {"Groupe 2", "Sous-Groupe 1", "Impersonnel"}, 2},
        {"cernere", {"Groupe 2", "Sous-Groupe 0", "Défectif", "Sovrabbondante"}, 2},
    };
    for (const Cas& k : cas) {
        CConjugueurItalien c;
        ASSERT_TRUE(c.ConjugueIndex(k.verbe, 0, 2, 2, 0)) << k.verbe;
        EXPECT_EQ(Informations(c), k.attendu) << k.verbe;
        EXPECT_EQ(c.SpecialInformation(), k.speciale) << k.verbe;
    }
    CConjugueurItalien c;
    ASSERT_TRUE(c.ConjugueIndex("solere", 0, 2, 2, 0));
    EXPECT_TRUE(c.m_bDefectif);
    // affare after solere gives 0, so the defective index set by the previous verb is reset on the
    // same object.
    EXPECT_EQ(c.m_nIndexDefectif, 84);
    ASSERT_TRUE(c.ConjugueIndex("affare", 0, 2, 2, 0));
    EXPECT_EQ(c.m_nIndexDefectif, 0);
    ASSERT_TRUE(c.ConjugueIndex("vigere", 0, 2, 2, 0));
    EXPECT_EQ(c.m_nIndexDefectif, 98);
}

TEST(ItalienResultats, EverySimpleTenseOfRegularVerbs)
{
    struct Cas { const char* verbe; int temps; int options; const char* attendu; };
    // The table walks each flat simple tense of one verb of each group; credere's passato remoto
    // shows two forms for io, egli and essi, while the other persons keep one.
    const Cas cas[] = {
        {"parlare", 0, 0, "{io parlo} | {tu parli} | {egli parla} | {noi parliamo} | {voi parlate} | {essi parlano}"},
        {"parlare", 1, 0, "{io parlavo} | {tu parlavi} | {egli parlava} | {noi parlavamo} | {voi parlavate} | "
                          "{essi parlavano}"},
        {"parlare", 2, 0, "{io parlai} | {tu parlasti} | {egli parlò} | {noi parlammo} | {voi parlaste} | "
                          "{essi parlarono}"},
        {"parlare", 3, 0, "{io parlerò} | {tu parlerai} | {egli parlerà} | {noi parleremo} | {voi parlerete} | "
                          "{essi parleranno}"},
        {"parlare", 8, 0, "{che io parli} | {che tu parli} | {che egli parli} | {che noi parliamo} | "
                          "{che voi parliate} | {che essi parlino}"},
        {"parlare", 9, 0, "{che io parlassi} | {che tu parlassi} | {che egli parlasse} | {che noi parlassimo} | "
                          "{che voi parlaste} | {che essi parlassero}"},
        {"parlare", 12, 0, "{io parlerei} | {tu parleresti} | {egli parlerebbe} | {noi parleremmo} | "
                           "{voi parlereste} | {essi parlerebbero}"},
        {"parlare", 14, 0, "{...} | {parla ( tu )} | {...} | {...} | {parlate ( voi )} | {...}"},
        {"parlare", 15, 0, "{parlando}"},
        {"parlare", 17, 0, "{parlare}"},
        {"parlare", 19, 0, "{parlante}"},
        {"parlare", 20, 0, "{parlato}"},
        {"finire", 0, 0, "{io finisco} | {tu finisci} | {egli finisce} | {noi finiamo} | {voi finite} | "
                         "{essi finiscono}"},
        {"finire", 1, 0, "{io finivo} | {tu finivi} | {egli finiva} | {noi finivamo} | {voi finivate} | "
                         "{essi finivano}"},
        {"finire", 2, 0, "{io finii} | {tu finisti} | {egli finì} | {noi finimmo} | {voi finiste} | {essi finirono}"},
        {"finire", 3, 0, "{io finirò} | {tu finirai} | {egli finirà} | {noi finiremo} | {voi finirete} | "
                         "{essi finiranno}"},
        {"finire", 8, 0, "{che io finisca} | {che tu finisca} | {che egli finisca} | {che noi finiamo} | "
                         "{che voi finiate} | {che essi finiscano}"},
        {"finire", 9, 0, "{che io finissi} | {che tu finissi} | {che egli finisse} | {che noi finissimo} | "
                         "{che voi finiste} | {che essi finissero}"},
        {"finire", 12, 0, "{io finirei} | {tu finiresti} | {egli finirebbe} | {noi finiremmo} | {voi finireste} | "
                          "{essi finirebbero}"},
        {"finire", 14, 0, "{...} | {finisci ( tu )} | {...} | {...} | {finite ( voi )} | {...}"},
        {"finire", 15, 0, "{finendo}"},
        {"finire", 17, 0, "{finire}"},
        {"finire", 19, 0, "{finente}"},
        {"finire", 20, 0, "{finito}"},
        {"finire", 5, 0, "{io avevo finito } | {tu avevi finito } | {egli aveva finito } | {noi avevamo finito } | "
                         "{voi avevate finito } | {essi avevano finito }"},
        {"credere", 0, 0, "{io credo} | {tu credi} | {egli crede} | {noi crediamo} | {voi credete} | {essi credono}"},
        {"credere", 2, 0, "{io credei}{io credetti} | {tu credesti} | {egli credé}{egli credette} | {noi credemmo} | "
                          "{voi credeste} | {essi crederono}{essi credettero}"},
        {"credere", 8, 0, "{che io creda} | {che tu creda} | {che egli creda} | {che noi crediamo} | "
                          "{che voi crediate} | {che essi credano}"},
        {"credere", 14, 0, "{...} | {credi ( tu )} | {...} | {...} | {credete ( voi )} | {...}"},
        {"credere", 20, 0, "{creduto}"},
        // Options: 1 keeps the verb forms, 2 factors (one form each: nothing
        // to share), 4 drops the persons that do not exist.
        {"parlare", 0, 1, "{parlo} | {parli} | {parla} | {parliamo} | {parlate} | {parlano}"},
        {"parlare", 4, 1, "{parlato } | {parlato } | {parlato } | {parlato } | {parlato } | {parlato }"},
        {"parlare", 14, 1, "{} | {parla} | {} | {} | {parlate} | {}"},
        {"finire", 8, 1, "{finisca} | {finisca} | {finisca} | {finiamo} | {finiate} | {finiscano}"},
        {"credere", 1, 1, "{credevo} | {credevi} | {credeva} | {credevamo} | {credevate} | {credevano}"},
        {"parlare", 0, 2, "{io parlo} | {tu parli} | {egli parla} | {noi parliamo} | {voi parlate} | {essi parlano}"},
        {"finire", 3, 2, "{io finirò} | {tu finirai} | {egli finirà} | {noi finiremo} | {voi finirete} | "
                         "{essi finiranno}"},
        {"credere", 12, 2, "{io crederei} | {tu crederesti} | {egli crederebbe} | {noi crederemmo} | "
                           "{voi credereste} | {essi crederebbero}"},
        {"parlare", 14, 4, "{parla ( tu )} | {parlate ( voi )}"},
        {"finire", 14, 5, "{finisci} | {finite}"},
        {"piovere", 0, 4, "{egli piove}"},
        {"credere", 0, 4, "{io credo} | {tu credi} | {egli crede} | {noi crediamo} | {voi credete} | {essi credono}"},
    };
    // Options combine as bits: 5 is 1 and 4 together, giving only "finisci" and "finite" without
    // pronouns or parentheses, and with 4 piovere keeps only egli.
    for (const Cas& k : cas)
        EXPECT_EQ(Conjugue(k.verbe, k.temps, k.options), k.attendu) << k.verbe << " " << k.temps << " " << k.options;
}

// One object conjugating verb after verb (it keeps its reading of the last
// verb) answers as a new object would.
TEST(ItalienResultats, OneObjectAnswersAsNewOnes)
{
    struct Appel { const char* verbe; int temps; int auxiliaire; int options; };
    // The calls mix an invalid auxiliary (7), a change of case, a reflexive verb followed by its
    // base verb, a verb without a group under option 8, and options that differ from call to call,
    // so any state kept from the previous verb would show up.
    const Appel appels[] = {
        {"lavarsi", 4, 2, 0}, {"lavarsi", 4, 1, 0}, {"lavarsi", 4, 0, 0}, {"lavarsi", 15, 7, 0}, {"Lavarsi", 4, 2, 0},
        {"lavare", 4, 2, 0},  {"xyz", 0, 2, 8},     {"lavare", 4, 2, 0},  {"vedere", 20, 2, 0}, {"vedere", 4, 2, 0},
        {"perdere", 4, 2, 0}, {"piovere", 0, 2, 0}, {"piovere", 15, 2, 0}, {"bastare", 0, 2, 1}, {"abboffare", 0, 2, 0},
        {"abboffare", 20, 2, 0}, {"porsi", 0, 2, 0}, {"porre", 0, 2, 0},  {"verificarsi", 0, 2, 0},
        {"verificare", 0, 2, 0}, {"compire", 0, 2, 2}, {"parlare", 14, 2, 4},
    };
    NotifierLog log;
    CConjugueurItalien reutilise;
    for (const Appel& a : appels) {
        SCOPED_TRACE(std::string(a.verbe) + " " + std::to_string(a.temps) + " " + std::to_string(a.auxiliaire));
        CConjugueurItalien neuf;
        // The fresh object gives the expected answer; the reused one must match its return value,
        // its result and, on success, its readings.
        const bool attendu = neuf.ConjugueIndex(a.verbe, a.temps, a.auxiliaire, 2, a.options);
        EXPECT_EQ(reutilise.ConjugueIndex(a.verbe, a.temps, a.auxiliaire, 2, a.options), attendu);
        EXPECT_EQ(Dump(reutilise.m_Resultat), Dump(neuf.m_Resultat));
        // Informations and readings are compared only on success, since a failed call leaves only
        // the empty result to compare.
        if (attendu) {
            EXPECT_EQ(Informations(reutilise), Informations(neuf));
            EXPECT_EQ(reutilise.SpecialInformation(), neuf.SpecialInformation());
            EXPECT_EQ(reutilise.m_strVerbe, neuf.m_strVerbe);
            EXPECT_EQ(reutilise.m_strRadicalInfinitif, neuf.m_strRadicalInfinitif);
        }
        // A mode outside the lists in between changes nothing of the next call.
        EXPECT_FALSE(reutilise.Conjugue(a.verbe, 0, 9, 0, a.auxiliaire, 2, a.options));
    }
}

TEST(ItalienResultats, VerbWithoutGroup)
{
    struct Cas { const char* verbe; int options; size_t messages; };
    // Options 8 and 9 silence the message for a verb without a group, amore included; option 0
    // sends one, for rsi as well as for xyz.
    const Cas cas[] = {{"xyz", 0, 1}, {"xyz", 8, 0}, {"xyz", 9, 0}, {"amore", 8, 0}, {"rsi", 0, 1}};
    for (const Cas& k : cas) {
        NotifierLog log;
        CConjugueurItalien c;
        // A successful call first leaves six persons, so NombrePersonnes() == 0 below shows that
        // the failure also empties the previous result.
        ASSERT_TRUE(c.ConjugueIndex("parlare", 0, 2, 2, 0));
        EXPECT_FALSE(c.Conjugue(k.verbe, 0, 0, 0, 2, 2, k.options)) << k.verbe;
        EXPECT_EQ(c.NombrePersonnes(), 0) << k.verbe;
        EXPECT_EQ(log.texts.size(), k.messages) << k.verbe << " " << k.options;
    }
    NotifierLog log;
    CConjugueurItalien c;
    c.Conjugue("xyz", 0, 0, 0, 2, 2, 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Verbe non conjugable (groupe non défini): xyz");
}

TEST(ItalienResultats, BadInputGivesAResultOrFalse)
{
    std::string octets;
    // Every byte from 0x80 to 0xFF, once each, alone and glued before or after an ending.
    for (int b = 0x80; b <= 0xFF; ++b) octets += static_cast<char>(b);
    // 9997 letters plus "are", 10000 bytes in all; it is reused below to check the length of a
    // generated form.
    const std::string longVerbe = std::string(10000 - 3, 'a') + "are";
    const std::vector<std::string> verbes = {
        "", "rsi", "are", "ere", "si", "e", "RSI", "orsi", "distrarsi", longVerbe, std::string(10000, 'z'),
        octets, octets + "are", octets + "rsi", "are" + octets, std::string("pa\0rlare", 8), "...", "...are",
    };
    NotifierLog log;
    for (const std::string& v : verbes) {
        // The explicit length keeps the embedded NUL of "pa\0rlare" and the high bytes in the
        // verb.
        const CString verbe(v.c_str(), static_cast<int>(v.size()));
        for (int f = 0; f < kTousTemps; ++f) {
            for (int options : {0, 8, 15}) {
                CConjugueurItalien c;
                const bool ok = c.ConjugueIndex(verbe, f, 2, 2, options);
                if (!ok) {
                    EXPECT_EQ(c.NombrePersonnes(), 0) << v.size() << " " << f;
                } else {
                    // With CONJU_SANS_NON_CONJUGABLES in the options (15 includes it), a
                    // successful call may leave zero persons; otherwise it must leave at least
                    // one.
                    EXPECT_GE(c.NombrePersonnes(), (options & CONJU_SANS_NON_CONJUGABLES) ? 0 : 1) << v.size();
                }
                // The answer is ignored; the call only has to return after every kind of input.
                c.Conjugable(verbe);
            }
        }
    }
    CConjugueurItalien c;
    ASSERT_TRUE(c.ConjugueIndex(longVerbe.c_str(), 3, 2, 2, 0));
    // Element 1 of person 0 is the verb form after the pronoun "io": 9997 letters of stem plus the
    // three-byte futuro ending "erò" (ò is one byte in code page 1252) gives 10000.
    EXPECT_EQ(c.AccesElementChaine(0, 0, 1).GetLength(), 10000 - 3 + 3);
    ASSERT_TRUE(c.ConjugueIndex("are", 0, 2, 2, 0));
    // The bare ending "are" has an empty stem, so each form is only the pronoun and the ending.
    EXPECT_EQ(Dump(c.m_Resultat), "{io o} | {tu i} | {egli a} | {noi iamo} | {voi ate} | {essi ano}");
}

TEST(ItalienResultats, AllInflectedForms)
{
    CConjugueurItalien c;
    CStringArray formes;
    c.EnumereFormesFlechies("parlare", &formes);
    const auto liste = Liste(formes);
    for (const char* attendu : {"parlo", "parlato", "parlerebbero", "parla", "parlando", "parlante", "parlare"})
        EXPECT_NE(std::find(liste.begin(), liste.end(), attendu), liste.end()) << attendu;
    // The enumeration leaves out the "..." placeholders and the auxiliary forms such as "ho".
    EXPECT_EQ(std::find(liste.begin(), liste.end(), "..."), liste.end());
    EXPECT_EQ(std::find(liste.begin(), liste.end(), "ho"), liste.end());
    const size_t n = liste.size();
    c.EnumereFormesFlechies("parlare", &formes);
    // The second call gives the same count, so the array is replaced, not appended to.
    EXPECT_EQ(static_cast<size_t>(formes.GetSize()), n);
    // Enumerating inflected forms leaves the object with no result.
    EXPECT_EQ(c.NombrePersonnes(), 0);
    CStringArray rien;
    c.EnumereFormesFlechies("xyz", &rien);
    EXPECT_EQ(rien.GetSize(), 0);
}

TEST(ItalienBibliotheque, Contract)
{
    // The shared contract is run on the library file with one verb it must conjugate and one it
    // must refuse.
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "amare", "xyz");
}

TEST(ItalienBibliotheque, ThroughTheExports)
{
    NotifierLog log;
    CConjuBibliotheque b;
    CString why;
    // The library is loaded for the code "ITA", the same code GetLangue answers.
    ASSERT_TRUE(b.Charge(CONJU_LIBRARY_PATH, "ITA", &why)) << why.str();
    CStringArray a;
    b.EnumereModes(&a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Indicativo", "Congiuntivo", "Condizionale", "Imperativo",
                                                  "Infinito", "Gerundio", "Participio"}));
    b.EnumereTemps(0, &a);
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_EQ(a.GetAt(2).str(), "Passato prossimo");
    b.EnumereTemps(4, &a);
    EXPECT_EQ(Liste(a), (std::vector<std::string>{"Presente", "Passato"}));
    ASSERT_TRUE(b.Conjugue("finire", 0, 0, 0, 2, 2, 0));
    EXPECT_EQ(b.SpecialInformation(), 3);
    EXPECT_EQ(b.FormeEcrite(5, 0), "essi finiscono");
    ASSERT_TRUE(b.Conjugue("parlare", 0, 4, 1, 2, 2, 0));
    EXPECT_EQ(b.SpecialInformation(), 1);
    // Through the exports, mode 4 tense 1 gives the written form without the trailing space Dump
    // shows for the empty last element.
    EXPECT_EQ(b.FormeEcrite(0, 0), "aver parlato");
    // Here mode 0 tense 2 is the passato prossimo from Indicativo's own list, the tense that is
    // flat 4 through ConjugueIndex.
    ASSERT_TRUE(b.Conjugue("lavarsi", 0, 0, 2, 2, 2, 0));
    EXPECT_EQ(b.FormeEcrite(0, 0), "io mi sono lavato");
    ASSERT_TRUE(b.Conjugue("parlare", 0, 3, 0, 2, 2, 0));
    // FormeEcrite applies the space flags: no space inside the parentheses, unlike Dump's "parla (
    // tu )".
    EXPECT_EQ(b.FormeEcrite(1, 0), "parla (tu)");
    // Option 8 keeps the failed call silent, which the empty log then confirms.
    EXPECT_FALSE(b.Conjugue("xyz", 0, 0, 0, 2, 2, 8));
    EXPECT_EQ(b.NombrePersonnes(), 0);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_TRUE(b.Conjugable("porsi"));
    EXPECT_FALSE(b.Conjugable("amore"));
}
