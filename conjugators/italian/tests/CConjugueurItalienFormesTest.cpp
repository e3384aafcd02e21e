// The form rules of the three groups: the irregular simple tenses, their
// second and third forms, and the end of the variant loop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurItalien.h"
#include "CConjugueurItalienListes.h"
#include "ConjuTestSupport.h"

namespace {

// The inflected forms of a flat tense, persons joined by " | ", the forms
// of one person by "/": "credei/credetti | credesti | ...".
std::string Formes(const char* verbe, int temps)
{
    // A fresh conjugator for every call, so no field set by a previous verb or tense can carry
    // into the next expected string.
    CConjugueurItalien c;
    // On failure the string "false" is returned, so a refused verb shows up as an ordinary
    // mismatch that carries its verb and tense.
    if (!c.ConjugueIndex(verbe, temps, 2, 2, CONJU_FORMES_FLECHIES | CONJU_SANS_MESSAGE)) return "false";
    std::string out;
    // Walks every person the conjugator reports. The expected strings show six for finite tenses
    // and one for the Gerundio, Infinito and Participio rows, as in "facendo" for fare, tense 15.
    for (int p = 0; p < c.NombrePersonnes(); ++p) {
        if (p) out += " | ";
        // Forms of one person are separated by '/' in the order the conjugator gives them, so
        // "credei/credetti" asserts the order as well as the set.
        for (int f = 0; f < c.NombreFormes(p); ++f) {
            if (f) out += '/';
            std::string forme;
            // The elements of one form are joined with no separator; with the inflected-forms
            // flag, each form in these expectations is a single word.
            for (int e = 0; e < c.NombreElements(p, f); ++e) forme += c.AccesElementChaine(p, f, e).str();
            // An empty form is written "...", so an empty form and a form that is itself "..."
            // read the same in the expected text.
            out += forme.empty() ? "..." : forme;
        }
    }
    // For cercare, tense 0, the result is "cerco | cerchi | cerca | cerchiamo | cercate |
    // cercano".
    return out;
}

// One expectation: the verb, its flat tense index as in ReglesItaliennes (0 presente, 2 passato
// remoto, 3 futuro, 8 congiuntivo presente, 12 condizionale, 14 imperativo), and the string Formes
// must return.
struct Cas {
    const char* verbe;
    int temps;
    const char* attendu;
};

void Verifie(const std::vector<Cas>& cas)
{
    // EXPECT_EQ rather than ASSERT, so every case of a table runs even after one fails, and each
    // failure names its verb and tense.
    for (const Cas& k : cas) EXPECT_EQ(Formes(k.verbe, k.temps), k.attendu) << k.verbe << " " << k.temps;
}

}  // namespace

// Hard c and g keep their sound with an inserted h (cerchi, paghi). -ciare and -giare lose their i
// before e (comincerò, mangerò). A stressed i stays (invii, invierò) while an unstressed one
// merges (studi). andare, dare and stare take their own stems. In the Imperativo rows only tu and
// voi have forms; the other four persons are "...".
TEST(ItalienFormes, Group1)
{
    // Each row runs through Formes on its own conjugator; for example {"dare", 2, ...} expects two
    // forms for io, egli and essi and one for each other person.
    Verifie({
        {"cercare", 0, "cerco | cerchi | cerca | cerchiamo | cercate | cercano"},
        {"cercare", 3, "cercherò | cercherai | cercherà | cercheremo | cercherete | cercheranno"},
        {"cercare", 12, "cercherei | cercheresti | cercherebbe | cercheremmo | cerchereste | cercherebbero"},
        {"accecare", 0, "accieco | acciechi | accieca | accechiamo | accecate | acciecano"},
        {"pagare", 0, "pago | paghi | paga | paghiamo | pagate | pagano"},
        {"cominciare", 3, "comincerò | comincerai | comincerà | cominceremo | comincerete | cominceranno"},
        {"mangiare", 3, "mangerò | mangerai | mangerà | mangeremo | mangerete | mangeranno"},
        {"studiare", 0, "studio | studi | studia | studiamo | studiate | studiano"},
        {"inviare", 0, "invio | invii | invia | inviamo | inviate | inviano"},
        {"inviare", 3, "invierò | invierai | invierà | invieremo | invierete | invieranno"},
        {"odiare", 0, "odio | odi | odia | odiamo | odiate | odiano"},
        {"odiare", 8, "odi | odi | odi | odiamo | odiate | odino"},
        // varare is of the list but has no i to lose.
        {"varare", 0, "varo | vari | vara | variamo | varate | varano"},
        {"rotare", 0, "ruoto | ruoti | ruota | rotiamo | rotate | ruotano"},
        // tonare is conjugated on its current stem tuon, which has its "uo" already.
        {"tonare", 0, "tuono | tuoni | tuona | tuoniamo | tuonate | tuonano"},
        {"andare", 0, "vado | vai | va | andiamo | andate | vanno"},
        {"andare", 8, "vada | vada | vada | andiamo | andiate | vadano"},
        {"andare", 14, "... | va'/vai | ... | ... | andate | ..."},
        {"andare", 3, "andrò | andrai | andrà | andremo | andrete | andranno"},
        {"riandare", 0, "rivado | rivai | rivà | riandiamo | riandate | rivanno"},
        {"dare", 0, "do | dai | dà | diamo | date | danno"},
        {"dare", 2, "diedi/detti | desti | diede/dette | demmo | deste | diedero/dettero"},
        {"dare", 9, "dessi | dessi | desse | dessimo | deste | dessero"},
        {"dare", 8, "dia | dia | dia | diamo | diate | diano"},
        {"dare", 14, "... | da'/dai | ... | ... | date | ..."},
        {"dare", 3, "darò | darai | darà | daremo | darete | daranno"},
        {"stare", 8, "stia | stia | stia | stiamo | stiate | stiano"},
        {"stare", 2, "stetti | stesti | stette | stemmo | steste | stettero"},
        {"stare", 9, "stessi | stessi | stesse | stessimo | steste | stessero"},
        {"stare", 0, "sto | stai | sta | stiamo | state | stanno"},
        {"stare", 14, "... | sta'/stai | ... | ... | state | ..."},
        {"sottostare", 14, "... | sottosta'/sottostai | ... | ... | sottostate | ..."},
        {"parlare", 0, "parlo | parli | parla | parliamo | parlate | parlano"},
        {"sognare", 0, "sogno | sogni | sogna | sogniamo | sognate/sogniate | sognano"},
        {"insegnare", 0, "insegno | insegni | insegna | insegniamo | insegnate | insegnano"},
    });
}

// Sub-group 15, step 3 wrote "che egli dessi"; desse is the form.
TEST(ItalienFormes, DareCongiuntivoImperfettoOfEgli)
{
    // Flags 0 here, so each person comes with its pronoun and, in the Congiuntivo, "che", as the
    // Dump text shows.
    CConjugueurItalien c;
    ASSERT_TRUE(c.ConjugueIndex("dare", 9, 2, 2, 0));
    EXPECT_EQ(Dump(c.m_Resultat), "{che io dessi} | {che tu dessi} | {che egli desse} | {che noi dessimo} | "
                                  "{che voi deste} | {che essi dessero}");
    // For ridare only the conjugator's success is asserted on c; its forms are then compared
    // through Formes, which builds its own conjugator.
    ASSERT_TRUE(c.ConjugueIndex("ridare", 9, 2, 2, 0));
    EXPECT_EQ(Formes("ridare", 9), "ridessi | ridessi | ridesse | ridessimo | rideste | ridessero");
}

// Covers strong passati remoti in io, egli and essi, with weak forms beside them where a verb has
// both (credere, bere), and up to three forms a person (risolvere, perdere). Contracted
// infinitives (bere, dire, porre, trarre, condurre) keep their infinitive in tense 17. The
// inserted g appears in tengo, valgo and pongo. Some rows have every person "...": dovere and
// potere in the Imperativo, solere in the Futuro, Condizionale and Imperativo.
TEST(ItalienFormes, Group2)
{
    Verifie({
        {"prendere", 2, "presi | prendesti | prese | prendemmo | prendeste | presero"},
        {"credere", 2, "credei/credetti | credesti | credé/credette | credemmo | credeste | crederono/credettero"},
        {"bere", 0, "bevo | bevi | beve | beviamo | bevete | bevono"},
        {"bere", 3, "berrò | berrai | berrà | berremo | berrete | berranno"},
        {"bere", 2, "bevvi/bevetti | bevesti | bevve/bevette | bevemmo | beveste | bevvero/bevettero"},
        {"bere", 17, "bere"},
        {"dire", 0, "dico | dici | dice | diciamo | dite | dicono"},
        {"dire", 14, "... | di'/di | ... | ... | dite | ..."},
        {"dire", 3, "dirò | dirai | dirà | diremo | direte | diranno"},
        {"dire", 17, "dire"},
        {"cogliere", 0, "colgo | cogli | coglie | cogliamo | cogliete | colgono"},
        {"cogliere", 2, "colsi | cogliesti | colse | cogliemmo | coglieste | colsero"},
        {"dovere", 0, "devo/debbo | devi | deve | dobbiamo | dovete | devono/debbono"},
        {"dovere", 14, "... | ... | ... | ... | ... | ..."},
        {"essere", 1, "ero | eri | era | eravamo | eravate | erano"},
        {"riavere", 0, "ho | hai | ha | abbiamo | avete | hanno"},
        {"fare", 0, "faccio | fai | fa | facciamo | fate | fanno"},
        {"fare", 1, "facevo | facevi | faceva | facevamo | facevate | facevano"},
        {"fare", 2, "feci | facesti | fece | facemmo | faceste | fecero"},
        {"fare", 3, "farò | farai | farà | faremo | farete | faranno"},
        {"fare", 8, "faccia | faccia | faccia | facciamo | facciate | facciano"},
        {"fare", 14, "... | fa | ... | ... | fate | ..."},
        {"fare", 15, "facendo"},
        {"fare", 17, "fare"},
        {"porre", 0, "pongo | poni | pone | poniamo | ponete | pongono"},
        {"porre", 2, "posi | ponesti | pose | ponemmo | poneste | posero"},
        {"porre", 3, "porrò | porrai | porrà | porremo | porrete | porranno"},
        {"porre", 17, "porre"},
        {"porsi", 17, "porsi"},
        {"potere", 0, "posso | puoi | può | possiamo | potete | possono"},
        {"potere", 14, "... | ... | ... | ... | ... | ..."},
        {"sapere", 0, "so | sai | sa | sappiamo | sapete | sanno"},
        {"sapere", 8, "sappia | sappia | sappia | sappiamo | sappiate | sappiano"},
        {"sapere", 14, "... | sappi | ... | ... | sappiate | ..."},
        {"sapere", 2, "seppi | sapesti | seppe | sapemmo | sapeste | seppero"},
        {"savere", 0, "so | sai | sa | sappiamo | sapete | sanno"},
        {"volere", 0, "voglio | vuoi | vuole | vogliamo | volete | vogliono"},
        {"volere", 3, "vorrò | vorrai | vorrà | vorremo | vorrete | vorranno"},
        {"solere", 0, "soglio | suoli | suole | sogliamo | solete | sogliono"},
        {"solere", 3, "... | ... | ... | ... | ... | ..."},
        {"solere", 12, "... | ... | ... | ... | ... | ..."},
        {"solere", 14, "... | ... | ... | ... | ... | ..."},
        {"tenere", 0, "tengo | tieni | tiene | teniamo | tenete | tengono"},
        {"tenere", 2, "tenni | tenesti | tenne | tenemmo | teneste | tennero"},
        {"tenere", 3, "terrò | terrai | terrà | terremo | terrete | terranno"},
        {"vedere", 2, "vidi | vedesti | vide | vedemmo | vedeste | videro"},
        {"vedere", 3, "vedrò | vedrai | vedrà | vedremo | vedrete | vedranno"},
        {"vedere", 8, "veda | veda/vegga | veda/vegga | vediamo | vediate | vedano"},
        {"uccidere", 2, "uccisi | uccidesti | uccise | uccidemmo | uccideste | uccisero"},
        {"benedire", 0, "benedico | benedici | benedice | benediciamo | benedite | benedicono"},
        {"benedire", 1, "benedicevo/benedivo | benedicevi/benedivi | benediceva/benediva | "
                        "benedicevamo/benedivamo | benedicevate/benedivate | benedicevano/benedivano"},
        {"benedire", 2, "benedissi/benedii | benedicesti/benedisti | benedisse/benedì | benedicemmo/benedimmo | "
                        "benediceste/benediste | benedissero/benedirono"},
        {"benedire", 3, "benedirò | benedirai | benedirà | benediremo | benedirete | benediranno"},
        {"benedire", 14, "... | benedi'/benedi | ... | ... | benedite | ..."},
        {"benedire", 20, "benedetto"},
        {"stramaledire", 1, "stramaledicevo/stramaledivo | stramaledicevi/stramaledivi | "
                            "stramalediceva/stramalediva | stramaledicevamo/stramaledivamo | "
                            "stramaledicevate/stramaledivate | stramaledicevano/stramaledivano"},
        {"risolvere", 2, "risolsi/risolvetti/risolvei | risolvesti | risolse | risolvemmo | risolveste | "
                         "risolsero/risolvettero/risolverono"},
        {"perdere", 2, "persi/perdei/perdetti | perdesti | perse/perdé/perdette | perdemmo | perdeste | "
                       "persero/perderono/perdettero"},
        {"compiere", 0, "compio/compisco | compi/compisci | compie/compisce | compiamo | compite | "
                        "compiono/compiscono"},
        {"compiere", 2, "compiei/compii | compiesti/compisti | compié/compì | compiemmo/compimmo | compieste/compiste | "
                        "compierono/compirono"},
        {"empiere", 3, "empirò/empierò | empirai/empierai | empirà/empierà | empiremo/empieremo | "
                       "empirete/empierete | empiranno/empieranno"},
        {"cuocere", 0, "cuocio | cuoci | cuoce | cociamo | cocete | cuociono"},
        {"muovere", 0, "muovo | muovi | muove | moviamo | movete | muovono"},
        {"trarre", 0, "traggo | trai | trae | traiamo | traete | traggono"},
        {"trarre", 3, "trarrò | trarrai | trarrà | trarremo | trarrete | trarranno"},
        {"condurre", 0, "conduco | conduci | conduce | conduciamo | conducete | conducono"},
        {"condurre", 2, "condussi | conducesti | condusse | conducemmo | conduceste | condussero"},
        {"parere", 0, "paio | pari | pare | paiamo | parete | paiono"},
        {"piacere", 0, "piaccio | piaci | piace | piacciamo | piacete | piacciono"},
        {"rimanere", 3, "rimarrò | rimarrai | rimarrà | rimarremo | rimarrete | rimarranno"},
        {"sedere", 0, "siedo | siedi | siede | sediamo | sedete | siedono"},
        {"valere", 0, "valgo | vali | vale | valiamo | valete | valgono"},
        {"dolere", 0, "dolgo | duoli | duole | doliamo | dolete | dolgono"},
        {"nascere", 2, "nacqui | nascesti | nacque | nascemmo | nasceste | nacquero"},
        {"scegliere", 0, "scelgo | scegli | sceglie | scegliamo | scegliete | scelgono"},
        {"piovere", 2, "... | ... | piovve | ... | ... | ..."},
    });
}

// Covers -isc- verbs with the inserted form only (finire), with none (sentire), or with both in
// either order (applaudo/applaudisco, aborrisco/aborro). The Participio presente, tense 19, has
// two forms (dormente/dormiente). The stem changes of venire, morire, uscire, apparire, salire and
// udire are also checked.
TEST(ItalienFormes, Group3)
{
    Verifie({
        {"finire", 0, "finisco | finisci | finisce | finiamo | finite | finiscono"},
        {"sentire", 0, "sento | senti | sente | sentiamo | sentite | sentono"},
        {"applaudire", 0, "applaudo/applaudisco | applaudi/applaudisci | applaude/applaudisce | applaudiamo | "
                          "applaudite | applaudono/applaudiscono"},
        {"aborrire", 0, "aborrisco/aborro | aborrisci/aborri | aborrisce/aborre | aborriamo | aborrite | "
                        "aborriscono/aborrono"},
        {"partire", 0, "parto/partisco | parti/partisci | parte/partisce | partiamo | partite | partono/partiscono"},
        {"dormire", 19, "dormente/dormiente"},
        {"venire", 0, "vengo | vieni | viene | veniamo | venite | vengono"},
        {"venire", 2, "venni | venisti | venne | venimmo | veniste | vennero"},
        {"venire", 3, "verrò | verrai | verrà | verremo | verrete | verranno"},
        {"convenire", 19, "convenente/conveniente"},
        {"morire", 0, "muoio | muori | muore | moriamo | morite | muoiono"},
        {"morire", 3, "morirò/morrò | morirai/morrai | morirà/morrà | moriremo/morremo | morirete/morrete | "
                      "moriranno/morranno"},
        {"uscire", 0, "esco | esci | esce | usciamo | uscite | escono"},
        {"riuscire", 8, "riesca | riesca | riesca | riusciamo | riusciate | riescano"},
        {"offrire", 2, "offrii/offersi | offristi | offrì/offerse | offrimmo | offriste | offrirono/offersero"},
        {"aprire", 2, "aprii | apristi | aprì | aprimmo | apriste | aprirono"},
        {"aprire", 0, "apro | apri | apre | apriamo | aprite | aprono"},
        {"apparire", 0, "appaio/apparisco | appari/apparisci | appare/apparisce | appariamo | apparite | "
                        "appaiono/appariscono"},
        {"apparire", 2, "apparvi/apparii | apparisti | apparve/apparì | apparimmo | appariste | apparvero/apparirono"},
        {"cucire", 0, "cucio | cuci | cuce | cuciamo | cucite | cuciono"},
        {"salire", 0, "salgo | sali | sale | saliamo | salite | salgono"},
        {"udire", 0, "odo | odi | ode | udiamo | udite | odono"},
        {"ardire", 15, "ardando"},
        {"atterrire", 0, "atterrisco | atterrisci | atterrisce | spaventiamo | atterrite | atterriscono"},
        {"sparire", 15, "scomparendo"},
    });
}

// Every verb of the word lists, in every tense: at most three forms a
// person, no form twice, no "..." beside a real form.
TEST(ItalienFormes, TheVariantLoopAlwaysEnds)
{
    using namespace ListesItaliennes;
    // Seeds verbs with several forms that the lists below may not hold. The set drops verbs found
    // in more than one list and orders them, so each verb is conjugated once.
    std::set<std::string> verbes = {"dare", "andare", "bere", "dire", "fare", "benedire", "perdere", "risolvere",
                                    "elidere", "compiere", "empiere", "morire", "savere", "porsi"};
    // Only column 0 is read: for a pair list such as participes2, Mot(i) is the verb, never its
    // second participle.
    for (const CListeMots* l :
         {&meteo, &troisiemePersonne, &troisiemeReflechi, &participe2Restreint, &ireGroupe2, &essere1, &essere2,
          &impersonnels, &sovrabbondanti, &defectifs, &archaiques, &participes2, &sansIsc, &groupe1SousGroupe11,
          &groupe1SousGroupe13, &groupe1SousGroupe16, &participesTto, &iscSecondeForme, &sansIscSecondeForme,
          &groupe2SousGroupe53})
        for (int i = 0; i < l->Nombre(); ++i) verbes.insert(l->Mot(i));
    // One conjugator serves every verb and tense, so this loop also checks that one conjugation
    // leaves nothing that changes the next.
    CConjugueurItalien c;
    int formes = 0;
    // For each verb and tense, the checks below run on every person and every form.
    for (const std::string& v : verbes) {
        // Flat tenses 0 to 20, the last being kParticipioPassato.
        for (int t = 0; t < 21; ++t) {
            // "incancherae", of the archaic list, has no group.
            if (!c.ConjugueIndex(v.c_str(), t, 2, 2, CONJU_SANS_MESSAGE)) {
                // A refusal of any other verb fails the test; the break then skips that verb's
                // remaining tenses.
                EXPECT_EQ(v, "incancherae");
                break;
            }
            for (int p = 0; p < c.NombrePersonnes(); ++p) {
                const int n = c.NombreFormes(p);
                // ASSERT ends the test at the first person without any form.
                ASSERT_GE(n, 1) << v << " " << t << " " << p;
                EXPECT_LE(n, 3) << v << " " << t << " " << p;
                // No group-1 verb has a third form.
                if (c.m_nGroupe == 1) {
                    EXPECT_LE(n, 2) << v << " " << t << " " << p;
                }
                // Forms of one person are compared as text with each element followed by a space.
                // Two forms that split the same letters into different elements stay distinct:
                // "abc " versus "a bc ".
                std::set<std::string> vues;
                for (int f = 0; f < n; ++f) {
                    std::string texte;
                    for (int e = 0; e < c.NombreElements(p, f); ++e) texte += c.AccesElementChaine(p, f, e).str() + " ";
                    EXPECT_TRUE(vues.insert(texte).second) << v << " " << t << " " << p << ": " << texte;
                    // "..." is allowed only as the sole form of a person; a person given
                    // "vado/..." would fail here.
                    if (n > 1) {
                        EXPECT_EQ(texte.find("..."), std::string::npos) << v << " " << t << " " << p;
                    }
                    ++formes;
                }
            }
        }
    }
    // A floor on the total: if the lists shrank or most conjugations were refused, the loops could
    // pass with few forms checked.
    EXPECT_GT(formes, 50000);
    // The variant numbers beyond the rules' are "...".
    for (int variante : {1, 2, 3, 7}) {
        // No ConjugueIndex runs here. The members the form rules read are set by hand on the
        // conjugator left by the last loop: tense 0, stem "parl", sub-group 0.
        // PrepareFormePersonne(0) is then called before each rule call.
        c.m_nIndexTemps = 0;
        for (int groupe : {1, 2, 3}) {
            c.m_nGroupe = groupe;
            c.m_nSousGroupe = 0;
            c.m_strRadicalInfinitif = "parl";
            c.PrepareFormePersonne(0);
            if (groupe == 1) c.FormesGroupe1(0, variante + 1);
            else if (groupe == 2) c.FormesGroupe2(0, variante + 2);
            else c.FormesGroupe3(0, variante + 1);
            // Each of these twelve calls, four variants by three groups, must leave a "..." form
            // for person 0.
            EXPECT_TRUE(c.FormeContientInexistante()) << groupe << " " << variante;
        }
    }
}

TEST(ItalienFormes, BadInputGivesAResultOrFalse)
{
    // longue is 10000 'a' followed by "ere", 10003 characters. The list also holds the empty verb,
    // bare endings, and 10000 'b' with no ending.
    const std::string longue = std::string(10000, 'a') + "ere";
    for (const std::string& v : {std::string(""), std::string("ere"), std::string("rsi"), std::string("fare"), longue,
                                 std::string("are"), std::string("ire"), std::string("rre"), std::string("orsi"),
                                 std::string(10000, 'b')}) {
        for (int t = 0; t < 21; ++t) {
            // A fresh conjugator per call, so a refused or odd input cannot affect the next one.
            CConjugueurItalien c;
            const bool ok = c.ConjugueIndex(v.c_str(), t, 2, 2, CONJU_SANS_MESSAGE);
            // A refusal is an accepted outcome; only accepted results are checked.
            if (!ok) continue;
            // The failure message logs the length, not the verb, which keeps the 10000-character
            // inputs out of the output.
            for (int p = 0; p < c.NombrePersonnes(); ++p) EXPECT_LE(c.NombreFormes(p), 3) << v.size() << " " << t;
        }
    }
}

// Classes of wrong forms found over the whole it_IT vocabulary: each class
// its first example and two more.
TEST(ItalienFormes, WholeVocabularyClasses)
{
    struct Classe {
        const char* classe;
        const char* verbe;
        int temps;
        const char* attendu;
    };
    // Some verbs end like a compound of an irregular verb (-fare, -tessere, -morire) but conjugate
    // regularly; they sit beside a true compound (liquefare). Other verbs keep their own stem
    // beside an archaic or contracted one, which gives the current stem (corre, savere).
    const Classe cas[] = {
        {"-fare, not a compound of fare", "stufare", 0, "stufo | stufi | stufa | stufiamo | stufate | stufano"},
        {"-fare, not a compound of fare", "beffare", 3,
         "befferò | befferai | befferà | befferemo | befferete | befferanno"},
        {"-fare, not a compound of fare", "apostrofare", 2,
         "apostrofai | apostrofasti | apostrofò | apostrofammo | apostrofaste | apostrofarono"},
        {"-fare, compound of fare", "liquefare", 20, "liquefatto"},
        {"current verb, own stem", "ruotare", 0, "ruoto | ruoti | ruota | ruotiamo | ruotate | ruotano"},
        {"current verb, own stem", "imbracare", 3,
         "imbracherò | imbracherai | imbracherà | imbracheremo | imbracherete | imbracheranno"},
        {"current verb, own stem", "areare", 1, "areavo | areavi | areava | areavamo | areavate | areavano"},
        {"old spelling with another front, own stem", "istallare", 0,
         "istallo | istalli | istalla | istalliamo | istallate | istallano"},
        {"old spelling with another front, own stem", "mendare", 3,
         "menderò | menderai | menderà | menderemo | menderete | menderanno"},
        {"old spelling with another front, own stem", "obbedire", 0,
         "obbedisco | obbedisci | obbedisce | obbediamo | obbedite | obbediscono"},
        {"old spelling with another front, own stem", "inscrivere", 2,
         "inscrissi | inscrivesti | inscrisse | inscrivemmo | inscriveste | inscrissero"},
        {"old spelling with another front, own stem", "affigliare", 0,
         "affiglio | affigli | affiglia | affigliamo | affigliate | affigliano"},
        {"old spelling with another front, own stem", "stacciare", 3,
         "staccerò | staccerai | staccerà | stacceremo | staccerete | stacceranno"},
        {"old spelling with another front, own stem", "devenire", 0,
         "devengo | devieni | deviene | deveniamo | devenite | devengono"},
        {"old spelling with another front, own stem", "sopraintendere", 20, "soprainteso"},
        {"contraction, the current stem", "corre", 0,
         "colgo | cogli | coglie | cogliamo | cogliete | colgono"},
        {"contraction, the current stem", "savere", 0, "so | sai | sa | sappiamo | sapete | sanno"},
        {"-tessere, not a compound of essere", "tessere", 1,
         "tessevo | tessevi | tesseva | tessevamo | tessevate | tessevano"},
        {"-tessere, not a compound of essere", "intessere", 20, "intessuto"},
        {"-tessere, not a compound of essere", "ritessere", 2,
         "ritessei/ritessetti | ritessesti | ritessé/ritessette | ritessemmo | ritesseste | ritesserono/ritessettero"},
        {"-morire, not a compound of morire", "intimorire", 3,
         "intimorirò | intimorirai | intimorirà | intimoriremo | intimorirete | intimoriranno"},
    };
    // Each failure reports the class and the verb, so a regression points at its whole class.
    for (const Classe& k : cas) EXPECT_EQ(Formes(k.verbe, k.temps), k.attendu) << k.classe << ": " << k.verbe;

    // Motion and change of state: essere.
    for (const char* verbe : {"emigrare", "sfociare", "avvizzire"}) {
        CConjugueurItalien c;
        // Tense 4 is the passato prossimo and person 2 is egli, read in form 0. Without flags, the
        // elements include the pronoun.
        ASSERT_TRUE(c.ConjugueIndex(verbe, 4, 2, 2, CONJU_SANS_MESSAGE)) << verbe;
        std::string forme;
        for (int e = 0; e < c.NombreElements(2, 0); ++e) forme += c.AccesElementChaine(2, 0, e).str() + " ";
        // Elements are joined with a space each. Searching for a space from offset 5 skips the one
        // after "egli", so the cut falls after the auxiliary: "egli è emigrato " gives "egli è",
        // and the participle is ignored.
        EXPECT_EQ(forme.substr(0, forme.find(' ', 5)), "egli è") << verbe;
    }
}

// Forms no speaker writes, by class (flat tense 2 is the passato remoto, 4
// the passato prossimo, 20 the participio passato); the controls stay.
TEST(ItalienFormes, FormsNoSpeakerWrites)
{
    struct Classe {
        const char* classe;
        const char* verbe;
        int temps;
        const char* attendu;
    };
    // Each class is listed with controls: emergere, tergere and aspergere keep -so beside the erto
    // of ergere, and credere keeps -uto beside the -ciuto class.
    const Classe cas[] = {
        {"ergere: erto", "ergere", 20, "erto"},
        {"ergere: erto", "adergere", 20, "aderto"},
        {"ergere: erto", "riergere", 20, "rierto"},
        {"ergere: erto", "ergere", 2, "ersi | ergesti | erse | ergemmo | ergeste | ersero"},
        {"ergere: erto", "emergere", 20, "emerso"},
        {"ergere: erto", "tergere", 20, "terso"},
        {"ergere: erto", "aspergere", 20, "asperso"},
        {"defective: no passato remoto, no participle", "vigere", 2, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto, no participle", "vigere", 20, "..."},
        {"defective: no passato remoto, no participle", "vigere", 4, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto, no participle", "vigere", 0, "vigo | vigi | vige | vigiamo | vigete | vigono"},
        {"defective: no passato remoto, no participle", "lucere", 2, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto, no participle", "lucere", 20, "..."},
        {"defective: no passato remoto, no participle", "rilucere", 20, "..."},
        {"defective: no passato remoto, no participle", "rilucere", 4, "... | ... | ... | ... | ... | ..."},
        {"-cere: -ciuto", "tralucere", 20, "traluciuto"},
        {"-cere: -ciuto", "recere", 20, "reciuto"},
        {"-cere: -ciuto", "piacere", 20, "piaciuto"},
        {"-cere: -ciuto", "tacere", 20, "taciuto"},
        {"-cere: -ciuto", "credere", 20, "creduto"},
        {"defective: no participle", "prudere", 20, "..."},
        {"defective: no participle", "urgere", 20, "..."},
        {"defective: no participle", "divergere", 20, "..."},
        {"defective: no participle", "tangere", 20, "..."},
        {"defective: no participle", "angere", 20, "..."},
        {"defective: no participle", "delinquere", 20, "..."},
        {"defective: no participle", "algere", 20, "..."},
        {"defective: no participle", "competere", 20, "..."},
        {"defective: no participle", "concernere", 20, "..."},
        {"defective: no participle", "discernere", 20, "..."},
        {"defective: no participle", "incombere", 20, "..."},
        {"defective: no participle", "vertere", 20, "..."},
        {"defective: no participle", "fervere", 20, "..."},
        {"defective: no participle", "indulgere", 20, "..."},
        {"defective: no participle", "inerire", 20, "..."},
        {"defective: no participle", "prudere", 4, "... | ... | ... | ... | ... | ..."},
        {"defective: no participle", "incombere", 4, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto", "urgere", 2, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto", "divergere", 2, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto", "tangere", 2, "... | ... | ... | ... | ... | ..."},
        {"defective: no passato remoto", "angere", 2, "... | ... | ... | ... | ... | ..."},
        {"prudere: weak passato remoto", "prudere", 2, "prudei/prudetti | prudesti | prudé/prudette | prudemmo | prudeste | pruderono/prudettero"},
        {"old participle", "arrogere", 20, "arroto"},
        {"controls", "convergere", 20, "converso"},
        {"controls", "chiudere", 2, "chiusi | chiudesti | chiuse | chiudemmo | chiudeste | chiusero"},
        {"controls", "splendere", 20, "..."},
        {"controls", "emergere", 2, "emersi | emergesti | emerse | emergemmo | emergeste | emersero"},
    };
    // As above, a failure names its class and verb.
    for (const Classe& k : cas) EXPECT_EQ(Formes(k.verbe, k.temps), k.attendu) << k.classe << ": " << k.verbe;

    // A verb made of fuori-, fuor-, ri- or ad- and a verb that takes essere
    // takes it too; rispettare, and verbs whose base takes avere, keep avere.
    const std::pair<const char*, const char*> ausiliari[] = {
        {"fuoriuscire", "egli è fuoriuscito"}, {"fuoruscire", "egli è fuoruscito"},
        {"ridiventare", "egli è ridiventato"}, {"riemergere", "egli è riemerso"},
        {"riaffiorare", "egli è riaffiorato"}, {"risvenire", "egli è risvenuto"},
        {"scomparire", "egli è scomparso"},    {"uscire", "egli è uscito"},
        {"riuscire", "egli è riuscito"},       {"rispettare", "egli ha rispettato"},
        {"riconvenire", "egli ha riconvenuto"}, {"rifare", "egli ha rifatto"},
        {"ricantare", "egli ha ricantato"},    {"addivenire", "egli è addivenuto"},
        {"addormire", "egli ha addormito"},
    };
    // Each verb gets a fresh conjugator; tense 4 is conjugated and the first form for egli is
    // compared whole: pronoun, auxiliary and participle.
    for (const auto& [verbe, attendu] : ausiliari) {
        CConjugueurItalien c;
        ASSERT_TRUE(c.ConjugueIndex(verbe, 4, 2, 2, CONJU_SANS_MESSAGE)) << verbe;
        std::string forme;
        for (int e = 0; e < c.NombreElements(2, 0); ++e) {
            const CString mot = c.AccesElementChaine(2, 0, e);
            // Empty elements are skipped and the rest joined with single spaces, so an empty
            // element adds no doubled space to the compared text.
            if (!mot.IsEmpty()) forme += (forme.empty() ? "" : " ") + mot.str();
        }
        EXPECT_EQ(forme, attendu) << verbe;
    }
}
