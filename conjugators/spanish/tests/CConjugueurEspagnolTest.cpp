// The Spanish engine: tables, folding, sub-groups, the driver and the
// rules, through the class and through the library's exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurEspagnol.h"
#include "ConjuContrat.h"
#include "EspagnolListes.h"
#include "NotifierLog.h"

namespace {

// Conjugates verbe in flat tense flat (internal numbering) on c.
bool ConjugueFlat(CConjugueurEspagnol& c, const char* verbe, int flat, int options = 0)
{
    int voix = 0;
    int mode = 0;
    int temps = 0;
    // DecomposeIndexTemps accepts flat indices 0 to 23 and returns a negative value otherwise (24
    // and -1 give -1); the helper then reports failure without calling Conjugue.
    if (CConjugueurEspagnol::DecomposeIndexTemps(flat, &voix, &mode, &temps) < 0) return false;
    // While m_bNumerotationExterne is 0, Conjugue reads positions in internal order, where flat 1
    // is the indicative imperfect (ir gives iba), whereas external (0, 1) is the perfect, flat 5.
    // The flag is set back to 1 afterwards, not to its earlier value.
    c.m_bNumerotationExterne = 0;
    const bool ok = c.Conjugue(verbe, voix, mode, temps, 2, 2, options);
    c.m_bNumerotationExterne = 1;
    return ok;
}

// A form as written: its elements, a space after those that ask for one.
std::string Forme(CConjugueur& c, int p, int f)
{
    // Rebuilds the written form: for the lavarse imperative, "lávate" (space after), "(" and "tú"
    // (no space) and ")" give "lávate (tú)"; the last element asks for a space, hence the trim
    // below.
    std::string s;
    for (int e = 0; e < c.NombreElements(p, f); ++e) {
        s += c.AccesElementChaine(p, f, e).str();
        if (c.AccesElementEspaceApres(p, f, e)) s += ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The forms of a person, " | " between them.
std::string Personne(CConjugueur& c, int p)
{
    std::string s;
    // Joins the forms of person p with " | ", so yacer's present first person reads "yo yazco | yo
    // yazgo | yo yago"; a person with no form gives an empty string.
    for (int f = 0; f < c.NombreFormes(p); ++f) s += (f ? " | " : "") + Forme(c, p, f);
    return s;
}

// Joins every person of the last conjugation with ", "; after a refusal there is no person and the
// result is empty, which lets NothingCarriesOver compare refusals too.
std::string Personnes(CConjugueur& c)
{
    std::string s;
    for (int p = 0; p < c.NombrePersonnes(); ++p) s += (p ? ", " : "") + Personne(c, p);
    return s;
}

}  // namespace

// Pins what the engine publishes: 6 modes holding 10, 8, 1, 2, 2 and 1 tenses, 24 in all, 3 voices
// and one auxiliary, haber.
TEST(EspagnolTables, NamesAndNumbering)
{
    std::string why;
    CString erreur;
    // Verifie must accept the static tables; on failure erreur carries the text printed beside the
    // expectation.
    EXPECT_TRUE(CConjugueurEspagnol::kTables.Verifie(&erreur)) << erreur.str();
    CConjugueurEspagnol c;
    EXPECT_EQ(c.GetLangue(), "ESP");
    EXPECT_EQ(c.NombreModes(), 6);
    EXPECT_EQ(c.NombreTemps(), 24);
    EXPECT_EQ(c.NombreVoix(), 3);
    EXPECT_EQ(c.NombreAuxiliaires(), 1);
    EXPECT_EQ(c.AccesAuxiliaire(0), "haber");
    // An auxiliary index past the count gives an empty string rather than failing.
    EXPECT_EQ(c.AccesAuxiliaire(1), "");
    CStringArray a;
    c.EnumereVoix(&a);
    ASSERT_EQ(a.GetSize(), 3);
    // Each of the three voices is named "?".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], "?");
    // Seven entries for six modes: mode 6 lies past the list and must count 0 tenses, as must -1
    // below.
    const int parMode[] = {10, 8, 1, 2, 2, 1, 0};
    for (int m = 0; m < 7; ++m) EXPECT_EQ(c.NombreTempsMode(m), parMode[m]) << m;
    EXPECT_EQ(c.NombreTempsMode(-1), 0);

    // Tense names of each mode in the order EnumereTemps returns them, which is the external
    // numbering that Conjugue takes by default.
    const std::vector<std::vector<std::string>> temps = {
        {"Presente", "Pretérito perfecto", "Pretérito imperfecto", "Pretérito pluscuamperfecto",
         "Pretérito indefinido", "Pretérito anterior", "Futuro", "Futuro perfecto", "Condicional simple",
         "Condicional compuesto"},
        {"Presente", "Pretérito perfecto", "Pretérito imperfecto (1ra forma)", "Pretérito imperfecto (2da forma)",
         "Pretérito pluscuamperfecto (1ra forma)", "Pretérito pluscuamperfecto (2da forma)", "Futuro",
         "Futuro perfecto"},
        {"-"}, {"Simple", "Compuesto"}, {"Simple", "Compuesto"}, {"-"}};
    const char* const modes[] = {"Indicativo", "Subjuntivo", "Imperativo", "Infinitivo", "Gerundio", "Participio"};
    c.EnumereModes(&a);
    ASSERT_EQ(a.GetSize(), 6);
    CStringArray tout;
    c.EnumereModesTemps(&tout);
    // The combined listing holds "mode tense" for all 24 tenses in mode order and, within a mode,
    // in EnumereTemps order; entree walks both together.
    ASSERT_EQ(tout.GetSize(), 24);
    int entree = 0;
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(a[m], modes[m]);
        CStringArray t;
        c.EnumereTemps(m, &t);
        ASSERT_EQ(t.GetSize(), static_cast<INT_PTR>(temps[static_cast<size_t>(m)].size())) << m;
        for (int i = 0; i < t.GetSize(); ++i, ++entree) {
            SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(i));
            EXPECT_EQ(t[i].str(), temps[static_cast<size_t>(m)][static_cast<size_t>(i)]);
            EXPECT_EQ(c.NomTemps(m, i), t[i]);
            EXPECT_EQ(tout[entree].str(), std::string(modes[m]) + " " + t[i].str());
        }
    }
    // An out-of-range mode, tense position or negative mode yields an empty name, not a failure.
    EXPECT_EQ(c.NomTemps(6, 0), "");
    EXPECT_EQ(c.NomTemps(0, 10), "");
    EXPECT_EQ(c.NomTemps(-1, 0), "");
    // IndexTemps works in internal positions: the 10 indicative tenses come first and subjunctive
    // position 3 is its future, so 10 + 3 = 13, the flat index that external (1, 6) also reaches
    // below.
    EXPECT_EQ(c.IndexTemps(1, 3), 13);
    // A mode past the last gives 0, the same value as the indicative present, so 0 alone does not
    // show the input was valid.
    EXPECT_EQ(c.IndexTemps(6, 0), 0);
    EXPECT_EQ(c.ModeInterne(4), 4);
}

// A fresh engine takes external positions, and m_nIndexTemps records the flat index each call
// resolved to.
TEST(EspagnolTables, ExternalPositionsAndIndex)
{
    CConjugueurEspagnol c;
    // (0, 1) is the perfect (flat 5), (1, 6) the subjunctive future (flat 13).
    ASSERT_TRUE(c.Conjugue("hablar", 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(c.m_nIndexTemps, 5);
    EXPECT_EQ(Personne(c, 0), "yo he hablado");
    ASSERT_TRUE(c.Conjugue("hablar", 0, 1, 6, 0, 0, 0));
    EXPECT_EQ(c.m_nIndexTemps, 13);
    EXPECT_EQ(Personne(c, 0), "yo hablare");
    // ConjugueIndex takes a position in the combined listing: entry 1 is "Indicativo Pretérito
    // perfecto", hence flat 5 again.
    ASSERT_TRUE(c.ConjugueIndex("hablar", 1, 0, 0, 0));
    EXPECT_EQ(c.m_nIndexTemps, 5);
    // Every entry of the listing conjugates its own tense.
    CStringArray tout;
    c.EnumereModesTemps(&tout);
    // For each entry, the names found at the resolved m_nMode and m_nIndexTemps must rebuild that
    // entry's text, which ties kTables.temps to flat indices.
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(c.ConjugueIndex("hablar", i, 0, 0, 0)) << i;
        EXPECT_EQ(CString(CConjugueurEspagnol::kTables.modes[static_cast<size_t>(c.m_nMode)]) + " " +
                      CConjugueurEspagnol::kTables.temps[static_cast<size_t>(c.m_nIndexTemps)],
                  tout[i])
            << i;
    }
    // Refused: flat index 24 or -1, mode 6, a position past the mode.
    int v = 7, m = 7, t = 7;
    // Flat indices run 0 to 23; 24 and -1 are refused with -1.
    EXPECT_EQ(CConjugueurEspagnol::DecomposeIndexTemps(24, &v, &m, &t), -1);
    EXPECT_EQ(CConjugueurEspagnol::DecomposeIndexTemps(-1, &v, &m, &t), -1);
    // The refused calls left all three outputs at their starting 7.
    EXPECT_EQ(v + m + t, 21);
    // Flat 20 lies in voice 0, mode 3, the infinitive; the elements test shows it as the compound
    // "haberse lavado".
    EXPECT_EQ(CConjugueurEspagnol::DecomposeIndexTemps(20, &v, &m, &t), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(m, 3);
    // A successful call first, so the refusals that follow are seen to clear its six persons
    // rather than find them already empty.
    ASSERT_TRUE(c.Conjugue("hablar", 0, 0, 0, 0, 0, 0));
    // The log must stay empty: with options 0 these refusals still emit no message.
    NotifierLog log;
    EXPECT_FALSE(c.ConjugueIndex("hablar", 24, 0, 0, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    ASSERT_TRUE(c.Conjugue("hablar", 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(c.Conjugue("hablar", 0, 6, 0, 0, 0, 0));
    EXPECT_EQ(c.NombrePersonnes(), 0);
    // Mode 2, the imperative, has a single tense, so position 1 lies past it and is refused.
    EXPECT_FALSE(c.Conjugue("hablar", 0, 2, 1, 0, 0, 0));
    EXPECT_FALSE(c.Conjugue("hablar", 0, -1, 0, 0, 0, 0));
    // A bad index, mode or position is refused silently, whereas a verb without group logs a
    // message even with options 0.
    EXPECT_TRUE(log.texts.empty());
}

// The expectations accept any casing and a trailing se, even "arse", an ending with no stem; "se"
// alone, "a", "salut", "cantor" and the empty string are refused.
TEST(EspagnolTables, Conjugable)
{
    CConjugueurEspagnol c;
    const struct {
        const char* verbe;
        bool oui;
    } cas[] = {{"lavarse", true}, {"LAVAR", true}, {"reír", true}, {"oír", true}, {"comer", true},
               {"vivirSE", true}, {"se", false}, {"salut", false}, {"", false}, {"a", false}, {"arse", true},
               {"cantor", false}};
    for (const auto& k : cas) EXPECT_EQ(c.Conjugable(k.verbe), k.oui) << k.verbe;
}

// Builds the expected fold for each of the 256 byte values from the two letter tables, then checks
// the three single-byte mappings against it.
TEST(EspagnolFolding, Latin1TablesOverAllBytes)
{
    for (int b = 0; b < 256; ++b) {
        int sans = b;
        // The first character of each group is the plain letter the others fold to; a byte found
        // in no group must map to itself.
        const char* grandes[] = {"AÀÁÂÃÄÅ", "CÇ", "EÈÉÊË", "IÌÍÎÏ", "NÑ", "OÒÓÔÕÖØø", "UÙÚÛÜ", "YÝŸ"};
        const char* petites[] = {"aàáâãäå", "cç", "eèéêë", "iìíîï", "nñ", "oòóôõö", "uùúûü", "yýÿ"};
        // "ø" sits in the capital O group, so it folds to "O", checked again below.
        for (const char* g : grandes)
            for (const char* q = g + 1; *q; ++q)
                if (static_cast<unsigned char>(*q) == b) sans = g[0];
        for (const char* g : petites)
            for (const char* q = g + 1; *q; ++q)
                if (static_cast<unsigned char>(*q) == b) sans = g[0];
        EXPECT_EQ(CConjugueurEspagnol::SansAccentLatin1(b), sans) << b;
        int petite = b;
        // Lowering adds 32 to A–Z and to 0xC0..0xDE, raising subtracts 32 from a–z and 0xE0..0xFE,
        // and the two extra pairs 0x9F/0xFF and 0x8C/0x9C map both ways.
        if ((b >= 0xC0 && b <= 0xDE) || (b >= 'A' && b <= 'Z')) petite = b + 32;
        if (b == 0x9F) petite = 0xFF;
        if (b == 0x8C) petite = 0x9C;
        EXPECT_EQ(CConjugueurEspagnol::MinusculeLatin1(b), petite) << b;
        int grande = b;
        if ((b >= 0xE0 && b <= 0xFE) || (b >= 'a' && b <= 'z')) grande = b - 32;
        if (b == 0xFF) grande = 0x9F;
        if (b == 0x9C) grande = 0x8C;
        EXPECT_EQ(CConjugueurEspagnol::MajusculeLatin1(b), grande) << b;
    }
    // Spot checks of the entries that fall outside the plain ranges.
    EXPECT_EQ(CConjugueurEspagnol::SansAccentLatin1(0xF8), 'O');
    EXPECT_EQ(CConjugueurEspagnol::MinusculeLatin1(0x9F), 0xFF);
    EXPECT_EQ(CConjugueurEspagnol::MajusculeLatin1(0xFF), 0x9F);
    EXPECT_EQ(CConjugueurEspagnol::MinusculeLatin1(0x8C), 0x9C);
    EXPECT_EQ(CConjugueurEspagnol::MajusculeLatin1(0x9C), 0x8C);
}

// ConvertitCasse rewrites in place: here casse 0 and 2 lower-case, 1 lowers all but the first
// letter, which keeps its case ("ÁRBOL" to "Árbol", "árbol" to "arbol"), 3 upper-cases; accents
// false also strips the marks (Ñ to n, ó to o).
TEST(EspagnolFolding, ConvertitCasseAndComparison)
{
    const struct {
        const char* avant;
        int casse;
        bool accents;
        const char* apres;
    } cas[] = {{"ÁRBOL Ñu", 2, false, "arbol nu"}, {"ÁRBOL Ñu", 0, true, "árbol ñu"}, {"ÁRBOL", 1, true, "Árbol"},
               {"árbol", 1, false, "arbol"}, {"cañón", 3, true, "CAÑÓN"}, {"cañón", 3, false, "CANON"},
               {"ø", 2, false, "o"}, {"ÿ", 3, true, "\x9F"}, {"", 2, false, ""}};
    for (const auto& k : cas) {
        CString s = k.avant;
        // The empty string stays empty, and upper-casing "ÿ" with accents kept gives the single
        // byte 0x9F.
        CConjugueurEspagnol::ConvertitCasse(&s, k.casse, k.accents);
        EXPECT_EQ(s, k.apres) << k.avant << " " << k.casse;
    }
    CConjugueurEspagnol c;
    // EgalSansCasse compares after dropping case and accents, so ñ equals n and "Reír" equals
    // "REIR"; the shorter "rei" does not match "reir".
    EXPECT_TRUE(c.EgalSansCasse("ñ", "n"));
    EXPECT_TRUE(c.EgalSansCasse("é", "E"));
    EXPECT_TRUE(c.EgalSansCasse("ü", "u"));
    EXPECT_TRUE(c.EgalSansCasse("Reír", "REIR"));
    EXPECT_FALSE(c.EgalSansCasse("reir", "rei"));
}

// Pins the declared sizes of several lists and that kListeC names sarmentar twice, then the
// sub-group each verb resolves to.
TEST(EspagnolSousGroupes, ListsAndChains)
{
    EXPECT_EQ(NombreEntrees(kListeA), 17);
    EXPECT_EQ(NombreEntrees(kListeB), 136);
    EXPECT_EQ(NombreEntrees(kListeC), 141);
    EXPECT_EQ(NombreEntrees(kListeD), 44);
    EXPECT_EQ(NombreEntrees(kListeE), 63);
    EXPECT_EQ(NombreEntrees(kListeJ), 98);
    EXPECT_EQ(NombreEntrees(kImpersonnels), 93);
    EXPECT_EQ(NombreEntrees(kImperatifVosotros), 85);
    int sarmentar = 0;
    for (const char* v : kListeC) sarmentar += std::string(v) == "sarmentar";
    EXPECT_EQ(sarmentar, 2);

    const struct {
        const char* verbe;
        int sousGroupe;
    } cas[] = {{"preterir", 8},   {"predecir", 50},  {"bendecir", 50}, {"maldecir", 50}, {"contradecir", 50},
               {"desdecir", 50},  {"decir", 22},     {"redecir", 22},  {"ceñir", 56},    {"tañer", 64},
               {"poner", 49},     {"sobredar", 21},  {"dar", 21},      {"andar", 11},    {"desandar", 11},
               {"CONTAR", 30},    {"hablar", 0},     {"comer", 0},     {"vivir", 0},     {"abolir", 8},
               {"pensar", 45},    {"estar", 2},      {"jugar", 37},    {"enviar", 84},   {"actuar", 72},
               {"ser", 1},        {"haber", 3},      {"detener", 4},   {"caber", 15},    {"caer", 16},
               {"conocer", 19},   {"leer", 20},      {"hacer", 34},    {"oler", 42},     {"poder", 47},
               {"soler", 63},     {"mover", 39},     {"placer", 46},   {"satisfacer", 60}, {"yacer", 71},
               {"nacer", 40},     {"querer", 52},    {"traer", 65},    {"raer", 53},     {"roer", 57},
               {"saber", 58},     {"valer", 67},     {"volver", 70},   {"ver", 69},      {"crecer", 43},
               {"vencer", 85},    {"ir", 36},        {"oír", 41},      {"reír", 55},     {"embaír", 28},
               {"pudrir", 48},    {"salir", 59},     {"venir", 68},    {"seguir", 61},   {"sentir", 62},
               {"pedir", 44},     {"construir", 35}, {"erguir", 31},   {"elegir", 27},   {"dormir", 26},
               {"bullir", 14},    {"traducir", 51},  {"prohibir", 87}, {"reunir", 88},   {"lucir", 38},
               {"asir", 12},      {"adquirir", 9},   {"discernir", 25}, {"Reír", 55},    {"reir", 0},
               {"tanér", 0},      {"desosar", 24},   {"errar", 32},    {"almorzar", 33}, {"colgar", 18},
               {"avergonzar", 13}, {"agorar", 10},   {"comenzar", 29}, {"negar", 54},    {"volcar", 66},
               {"aislar", 74},    {"aunar", 75},     {"ahincar", 73},  {"cabrahigar", 77}, {"enraizar", 83}};
    CConjugueurEspagnol c;
    NotifierLog log;
    for (const auto& k : cas) {
        // Each verb is conjugated in the present; m_nSousGroupe must hold its sub-group and
        // information string 1 spell it as "Sous-Groupe N". Case does not matter (CONTAR, Reír)
        // but the accent does: "reir" and "tanér" fall to 0. preterir resolves to 8 like abolir,
        // though it also appears in kListeE beside sentir's 62.
        ASSERT_TRUE(c.Conjugue(k.verbe, 0, 0, 0, 0, 0, 0)) << k.verbe;
        EXPECT_EQ(c.m_nSousGroupe, k.sousGroupe) << k.verbe;
        EXPECT_EQ(c.AccesInformation(1).str(), "Sous-Groupe " + std::to_string(k.sousGroupe)) << k.verbe;
    }
}

// Persons of one tense, as written: forms " | ", persons ", ".
TEST(EspagnolReglas, EdgeCases)
{
    // Each case gives a verb, an internal flat index (0 present, 1 imperfect, 2 preterite, 3
    // future, 4 conditional, 10 present subjunctive, 11 its first imperfect, 18 imperative, 19
    // infinitive, 21 gerund, 23 participle) and every person as Personnes writes it; "..." marks a
    // person with no form, such as the imperative first person.
    const struct {
        const char* verbe;
        int flat;
        const char* personnes;
    } cas[] = {
        {"hablar", 0, "yo hablo, tú hablas, él habla, nosotros hablamos, vosotros habláis, ellos hablan"},
        {"buscar", 2, "yo busqué, tú buscaste, él buscó, nosotros buscamos, vosotros buscasteis, ellos buscaron"},
        {"buscar", 10, "yo busque, tú busques, él busque, nosotros busquemos, vosotros busquéis, ellos busquen"},
        {"pagar", 2, "yo pagué, tú pagaste, él pagó, nosotros pagamos, vosotros pagasteis, ellos pagaron"},
        {"averiguar", 2, "yo averigüé, tú averiguaste, él averiguó, nosotros averiguamos, vosotros averiguasteis, ellos averiguaron"},
        {"cazar", 2, "yo cacé, tú cazaste, él cazó, nosotros cazamos, vosotros cazasteis, ellos cazaron"},
        {"dar", 0, "yo doy, tú das, él da, nosotros damos, vosotros dais, ellos dan"},
        {"dar", 10, "yo dé, tú des, él dé, nosotros demos, vosotros deis, ellos den"},
        {"dar", 2, "yo di, tú diste, él dio, nosotros dimos, vosotros disteis, ellos dieron"},
        {"dar", 11, "yo diera, tú dieras, él diera, nosotros diéramos, vosotros dierais, ellos dieran"},
        {"jugar", 0, "yo juego, tú juegas, él juega, nosotros jugamos, vosotros jugáis, ellos juegan"},
        {"jugar", 10, "yo juegue, tú juegues, él juegue, nosotros juguemos, vosotros juguéis, ellos jueguen"},
        {"jugar", 2, "yo jugué, tú jugaste, él jugó, nosotros jugamos, vosotros jugasteis, ellos jugaron"},
        {"avergonzar", 0, "yo avergüenzo, tú avergüenzas, él avergüenza, nosotros avergonzamos, vosotros avergonzáis, ellos avergüenzan"},
        {"avergonzar", 10, "yo avergüence, tú avergüences, él avergüence, nosotros avergoncemos, vosotros avergoncéis, ellos avergüencen"},
        {"avergonzar", 18, "..., avergüenza (tú), avergüence (él), avergoncemos (nosotros), avergonzad (vosotros), avergüencen (ellos)"},
        {"errar", 0, "yo yerro, tú yerras, él yerra, nosotros erramos, vosotros erráis, ellos yerran"},
        {"estar", 0, "yo estoy, tú estás, él está, nosotros estamos, vosotros estáis, ellos están"},
        {"estar", 18, "..., está (tú), esté (él), estemos (nosotros), estad (vosotros), estén (ellos)"},
        {"enviar", 0, "yo envío, tú envías, él envía, nosotros enviamos, vosotros enviáis, ellos envían"},
        {"tener", 0, "yo tengo, tú tienes, él tiene, nosotros tenemos, vosotros tenéis, ellos tienen"},
        {"tener", 18, "..., ten (tú), tenga (él), tengamos (nosotros), tened (vosotros), tengan (ellos)"},
        {"detener", 18, "..., detén (tú), detenga (él), detengamos (nosotros), detened (vosotros), detengan (ellos)"},
        {"detener", 2, "yo detuve, tú detuviste, él detuvo, nosotros detuvimos, vosotros detuvisteis, ellos detuvieron"},
        {"tener", 3, "yo tendré, tú tendrás, él tendrá, nosotros tendremos, vosotros tendréis, ellos tendrán"},
        {"hacer", 0, "yo hago, tú haces, él hace, nosotros hacemos, vosotros hacéis, ellos hacen"},
        {"hacer", 2, "yo hice, tú hiciste, él hizo, nosotros hicimos, vosotros hicisteis, ellos hicieron"},
        {"hacer", 3, "yo haré, tú harás, él hará, nosotros haremos, vosotros haréis, ellos harán"},
        {"hacer", 11, "yo hiciera, tú hicieras, él hiciera, nosotros hiciéramos, vosotros hicierais, ellos hicieran"},
        {"hacer", 18, "..., haz (tú), haga (él), hagamos (nosotros), haced (vosotros), hagan (ellos)"},
        {"satisfacer", 0, "yo satisfago, tú satisfaces, él satisface, nosotros satisfacemos, vosotros satisfacéis, ellos satisfacen"},
        {"satisfacer", 2, "yo satisfice, tú satisficiste, él satisfizo, nosotros satisficimos, vosotros satisficisteis, ellos satisficieron"},
        {"satisfacer", 3, "yo satisfaré, tú satisfarás, él satisfará, nosotros satisfaremos, vosotros satisfaréis, ellos satisfarán"},
        {"yacer", 0, "yo yazco | yo yazgo | yo yago, tú yaces, él yace, nosotros yacemos, vosotros yacéis, ellos yacen"},
        {"yacer", 18, "..., yace (tú) | yaz (tú), yazca (él) | yazga (él) | yaga (él), yazcamos (nosotros) | yazgamos (nosotros) | yagamos (nosotros), yaced (vosotros), yazcan (ellos) | yazgan (ellos) | yagan (ellos)"},
        {"raer", 0, "yo rao | yo raigo | yo rayo, tú raes, él rae, nosotros raemos, vosotros raéis, ellos raen"},
        {"raer", 2, "yo raí, tú raíste, él rayó, nosotros raímos, vosotros raísteis, ellos rayeron"},
        {"raer", 10, "yo raiga | yo raya, tú raigas | tú rayas, él raiga | él raya, nosotros raigamos | nosotros rayamos, vosotros raigáis | vosotros rayáis, ellos raigan | ellos rayan"},
        {"roer", 0, "yo roo | yo roigo | yo royo, tú roes, él roe, nosotros roemos, vosotros roéis, ellos roen"},
        {"roer", 2, "yo roí, tú roíste, él royó, nosotros roímos, vosotros roísteis, ellos royeron"},
        {"placer", 2, "yo plací, tú placiste, él plació | él plugo, nosotros placimos, vosotros placisteis, ellos placieron | ellos pluguieron"},
        {"placer", 10, "yo plazca, tú plazcas, él plazca | él plegue, nosotros plazcamos, vosotros plazcáis, ellos plazcan"},
        {"placer", 11, "yo placiera, tú placieras, él placiera | él pluguiera, nosotros placiéramos, vosotros placierais, ellos placieran"},
        {"pudrir", 19, "pudrir | podrir"},
        {"pudrir", 2, "yo pudrí | yo podrí, tú pudriste, él pudrió, nosotros pudrimos, vosotros pudristeis, ellos pudrieron"},
        {"pudrir", 23, "podrido"},
        {"ir", 0, "yo voy, tú vas, él va, nosotros vamos, vosotros vais, ellos van"},
        {"ir", 1, "yo iba, tú ibas, él iba, nosotros íbamos, vosotros ibais, ellos iban"},
        {"ir", 2, "yo fui, tú fuiste, él fue, nosotros fuimos, vosotros fuisteis, ellos fueron"},
        {"ir", 10, "yo vaya, tú vayas, él vaya, nosotros vayamos, vosotros vayáis, ellos vayan"},
        {"ir", 18, "..., ve (tú), vaya (él), vayamos (nosotros), id (vosotros), vayan (ellos)"},
        {"ir", 21, "yendo"},
        {"ir", 3, "yo iré, tú irás, él irá, nosotros iremos, vosotros iréis, ellos irán"},
        {"ir", 11, "yo fuera, tú fueras, él fuera, nosotros fuéramos, vosotros fuerais, ellos fueran"},
        {"reír", 0, "yo río, tú ríes, él ríe, nosotros reímos, vosotros reís, ellos ríen"},
        {"reír", 2, "yo reí, tú reíste, él rió, nosotros reímos, vosotros reísteis, ellos rieron"},
        {"reír", 10, "yo ría, tú rías, él ría, nosotros riamos, vosotros riáis, ellos rían"},
        {"reír", 11, "yo riera, tú rieras, él riera, nosotros riéramos, vosotros rierais, ellos rieran"},
        {"reír", 18, "..., ríe (tú), ría (él), riamos (nosotros), reíd (vosotros), rían (ellos)"},
        {"reír", 19, "reír"},
        {"reír", 21, "riendo"},
        {"oír", 0, "yo oigo, tú oyes, él oye, nosotros oímos, vosotros oís, ellos oyen"},
        {"oír", 2, "yo oí, tú oíste, él oyó, nosotros oímos, vosotros oísteis, ellos oyeron"},
        {"oír", 18, "..., oye (tú), oiga (él), oigamos (nosotros), oíd (vosotros), oigan (ellos)"},
        {"abolir", 0, "..., ..., ..., nosotros abolimos, vosotros abolís, ..."},
        {"decir", 0, "yo digo, tú dices, él dice, nosotros decimos, vosotros decís, ellos dicen"},
        {"decir", 2, "yo dije, tú dijiste, él dijo, nosotros dijimos, vosotros dijisteis, ellos dijeron"},
        {"decir", 18, "..., di (tú), diga (él), digamos (nosotros), decid (vosotros), digan (ellos)"},
        {"decir", 3, "yo diré, tú dirás, él dirá, nosotros diremos, vosotros diréis, ellos dirán"},
        {"decir", 21, "diciendo"},
        {"decir", 23, "dicho"},
        {"poner", 18, "..., pon (tú), ponga (él), pongamos (nosotros), poned (vosotros), pongan (ellos)"},
        {"componer", 18, "..., compón (tú), componga (él), compongamos (nosotros), componed (vosotros), compongan (ellos)"},
        {"poner", 2, "yo puse, tú pusiste, él puso, nosotros pusimos, vosotros pusisteis, ellos pusieron"},
        {"poner", 3, "yo pondré, tú pondrás, él pondrá, nosotros pondremos, vosotros pondréis, ellos pondrán"},
        {"poner", 23, "puesto"},
        {"volver", 23, "vuelto"},
        {"abrir", 23, "abierto"},
        {"escribir", 23, "escrito"},
        {"romper", 23, "roto"},
        {"morir", 23, "muerto"},
        {"ver", 23, "visto"},
        {"ver", 0, "yo veo, tú ves, él ve, nosotros vemos, vosotros veis, ellos ven"},
        {"ver", 2, "yo vi, tú viste, él vio, nosotros vimos, vosotros visteis, ellos vieron"},
        {"prever", 0, "yo preveo, tú prevés, él prevé, nosotros prevemos, vosotros prevéis, ellos prevén"},
        {"prever", 18, "..., prevé (tú), prevea (él), preveamos (nosotros), preved (vosotros), prevean (ellos)"},
        {"prever", 2, "yo preví, tú previste, él previó, nosotros previmos, vosotros previsteis, ellos previeron"},
        {"dormir", 2, "yo dormí, tú dormiste, él durmió, nosotros dormimos, vosotros dormisteis, ellos durmieron"},
        {"sentir", 10, "yo sienta, tú sientas, él sienta, nosotros sintamos, vosotros sintáis, ellos sientan"},
        {"pedir", 0, "yo pido, tú pides, él pide, nosotros pedimos, vosotros pedís, ellos piden"},
        {"construir", 0, "yo construyo, tú construyes, él construye, nosotros construimos, vosotros construís, ellos construyen"},
        {"erguir", 0, "yo irgo | yo yergo, tú irgues | tú yergues, él irgue | él yergue, nosotros erguimos, vosotros erguís, ellos irguen | ellos yerguen"},
        {"tañer", 2, "yo tañí, tú tañiste, él tañó, nosotros tañimos, vosotros tañisteis, ellos tañeron"},
        {"ceñir", 21, "ciñendo"},
        {"traducir", 0, "yo traduzco, tú traduces, él traduce, nosotros traducimos, vosotros traducís, ellos traducen"},
        {"traducir", 2, "yo traduje, tú tradujiste, él tradujo, nosotros tradujimos, vosotros tradujisteis, ellos tradujeron"},
        {"distinguir", 0, "yo distingo, tú distingues, él distingue, nosotros distinguimos, vosotros distinguís, ellos distinguen"},
        {"coger", 0, "yo cojo, tú coges, él coge, nosotros cogemos, vosotros cogéis, ellos cogen"},
        {"delinquir", 0, "yo delinco, tú delinques, él delinque, nosotros delinquimos, vosotros delinquís, ellos delinquen"},
        {"hablar", 18, "..., habla (tú), hable (él), hablemos (nosotros), hablad (vosotros), hablen (ellos)"},
        // Sub-group 28: the future and conditional are the regular ones.
        {"embaír", 3, "yo embairé, tú embairás, él embairá, nosotros embairemos, vosotros embairéis, ellos embairán"},
        {"embaír", 4, "yo embairía, tú embairías, él embairía, nosotros embairíamos, vosotros embairíais, ellos embairían"},
        {"embaír", 0, "..., ..., ..., nosotros embaímos, vosotros embaís, ..."},
        {"embaír", 2, "yo embaí, tú embaíste, él embayó, nosotros embaímos, vosotros embaísteis, ellos embayeron"},
        {"embaír", 11, "yo embayera, tú embayeras, él embayera, nosotros embayéramos, vosotros embayerais, ellos embayeran"},
        {"embaír", 18, "..., ..., ..., ..., embaíd (vosotros), ..."},
        {"embaír", 19, "embaír"},
        {"embaír", 21, "embayendo"},
        {"embaír", 23, "embaído"},
    };
    // One engine serves every case, so each conjugation must fully replace the one before; ASSERT
    // stops at the first verb refused.
    CConjugueurEspagnol c;
    for (const auto& k : cas) {
        ASSERT_TRUE(ConjugueFlat(c, k.verbe, k.flat)) << k.verbe << " " << k.flat;
        EXPECT_EQ(Personnes(c), k.personnes) << k.verbe << " " << k.flat;
    }
}

// For these -ar verbs, IrregulariteAR with 1, applied after PrepareFormeReguliere resets person p,
// must leave "..." as stem plus ending (m_strRadicalTravail and m_strTerminaison) in every person
// of each checked tense.
TEST(EspagnolReglas, ArVariantIsMissing)
{
    CConjugueurEspagnol c;
    for (const char* verbe : {"hablar", "dar", "estar", "contar", "enviar"})
        for (int flat : {0, 1, 2, 3, 4, 10, 11, 12, 13, 18, 19, 21}) {
            ASSERT_TRUE(ConjugueFlat(c, verbe, flat));
            // The imperative (flat 18) starts at person 1 since person 0 has no form; flats up to
            // 18 have six persons, the infinitive and gerund (19, 21) only person 0.
            for (int p = flat == 18 ? 1 : 0; p < (flat <= 18 ? 6 : 1); ++p) {
                c.PrepareFormeReguliere(p);
                c.IrregulariteAR(p, 1);
                EXPECT_EQ(c.m_strRadicalTravail + c.m_strTerminaison, "...") << verbe << flat << p;
            }
        }
}

namespace {

// Elements of one form: text and type, "|" when no space follows.
std::string Elements(CConjugueur& c, int p, int f)
{
    // Writes each element as "text/type", space-separated, with "|" after one that asks for no
    // space, so type and spacing show in one string.
    std::string s;
    for (int e = 0; e < c.NombreElements(p, f); ++e) {
        s += (e ? " " : "") + c.AccesElementChaine(p, f, e).str() + "/" + std::to_string(c.AccesElementType(p, f, e));
        if (!c.AccesElementEspaceApres(p, f, e)) s += "|";
    }
    return s;
}

}  // namespace

// In these expectations the subject pronoun has type 1, the reflexive 5, the auxiliary 2, the verb
// 0, parentheses 8 and a lone "..." 9. Reflexive imperatives join the pronoun to the verb (lávate,
// lavaos), and infinitive and gerund compounds attach it to the auxiliary (haberse, habiéndose).
TEST(EspagnolDriver, ElementsOfReflexiveVerbs)
{
    const struct {
        const char* verbe;
        int flat;
        int personne;
        int forme;
        const char* elements;
    } cas[] = {
        {"lavarse", 0, 0, 0, "yo/1 me/5 lavo/0"},
        {"lavarse", 5, 0, 0, "yo/1 me/5 he/2 lavado/0"},
        {"lavarse", 18, 1, 0, "lávate/0 (/8| tú/1| )/8"},
        {"lavarse", 18, 2, 0, "lávese/0 (/8| él/1| )/8"},
        {"lavarse", 18, 3, 0, "lavémonos/0 (/8| nosotros/1| )/8"},
        {"lavarse", 18, 4, 0, "lavaos/0 (/8| vosotros/1| )/8"},
        {"lavarse", 18, 5, 0, "lávense/0 (/8| ellos/1| )/8"},
        {"lavarse", 18, 0, 0, "..."  "/9"},
        {"lavarse", 19, 0, 0, "lavarse/0"},
        {"lavarse", 20, 0, 0, "haberse/2 lavado/0"},
        {"lavarse", 21, 0, 0, "lavándose/0"},
        {"lavarse", 22, 0, 0, "habiéndose/2 lavado/0"},
        {"lavarse", 23, 0, 0, "lavado/0"},
        {"comerse", 21, 0, 0, "comiéndose/0"},
        {"irse", 18, 4, 0, "idos/0 (/8| vosotros/1| )/8"},
        {"hacerse", 18, 1, 0, "hazte/0 (/8| tú/1| )/8"},
        {"caerse", 18, 2, 0, "cáigase/0 (/8| él/1| )/8"},
        {"afeitarse", 18, 1, 0, "aféitate/0 (/8| tú/1| )/8"},
        {"distinguirse", 18, 1, 0, "distínguete/0 (/8| tú/1| )/8"},
        {"distinguirse", 18, 4, 0, "distinguíos/0 (/8| vosotros/1| )/8"},
        {"hablar", 18, 1, 0, "habla/0 (/8| tú/1| )/8"},
        {"hablar", 0, 0, 0, "yo/1 hablo/0"},
        {"hablar", 9, 5, 0, "ellos/1 habrían/2 hablado/0"},
        {"hablar", 15, 3, 0, "nosotros/1 hubiéramos/2 hablado/0"},
        {"imprimir", 23, 0, 0, "imprimido/0"},
        {"imprimir", 23, 0, 1, "impreso/0"},
        {"imprimir", 5, 0, 0, "yo/1 he/2 imprimido/0"},
        {"imprimir", 5, 0, 1, "yo/1 he/2 impreso/0"},
        {"llover", 0, 2, 0, "llueve/0"},
        {"llover", 0, 0, 0, "..."  "/9"},
        {"llover", 5, 2, 0, "ha/2 llovido/0"},
        {"bastar", 18, 2, 0, "baste/0"},
        {"bastar", 18, 5, 0, "basten/0"},
        {"bastar", 18, 1, 0, "..."  "/9"},
        {"soler", 0, 0, 0, "yo/1 suelo/0"},
        {"soler", 3, 0, 0, "..."  "/9"},
        {"soler", 5, 0, 0, "..."  "/9"},
        {"soler", 21, 0, 0, "..."  "/9"},
        {"soler", 19, 0, 0, "soler/0"},
    };
    // A person or tense a verb lacks still holds one element, "...", rather than none: llover
    // person 0, bastar's imperative second person, soler's future, perfect and gerund.
    CConjugueurEspagnol c;
    for (const auto& k : cas) {
        ASSERT_TRUE(ConjugueFlat(c, k.verbe, k.flat)) << k.verbe;
        EXPECT_EQ(Elements(c, k.personne, k.forme), k.elements) << k.verbe << " " << k.flat << " " << k.personne;
    }
    // imprimir has two forms only where a participle is written (flat 23 alone or after the
    // auxiliary); its simple present keeps one.
    ASSERT_TRUE(ConjugueFlat(c, "imprimir", 23));
    EXPECT_EQ(c.NombreFormes(0), 2);
    ASSERT_TRUE(ConjugueFlat(c, "imprimir", 0));
    EXPECT_EQ(c.NombreFormes(0), 1);
}

// Reduces each person to "f" for a real form and "." for the lone non-conjugable element: llover
// keeps only the third singular, bastar the third singular and plural, soler its present,
// imperfect and second subjunctive imperfect, abolir's imperative only vosotros.
TEST(EspagnolDriver, PersonPatterns)
{
    const struct {
        const char* verbe;
        int flat;
        const char* motif;  // per person: f a form, . the single "..."
    } cas[] = {
        {"llover", 0, "..f..."}, {"llover", 18, "......"}, {"llover", 2, "..f..."}, {"llover", 19, "f"},
        {"bastar", 18, "..f..f"}, {"bastar", 0, "..f..f"}, {"bastar", 10, "..f..f"},
        {"soler", 1, "ffffff"},  {"soler", 3, "......"},  {"soler", 13, "......"}, {"soler", 18, "......"},
        {"soler", 12, "ffffff"}, {"soler", 14, "......"}, {"abolir", 18, "....f."}, {"haber", 0, "ffffff"},
        {"lavarse", 18, ".fffff"},
    };
    CConjugueurEspagnol c;
    for (const auto& k : cas) {
        ASSERT_TRUE(ConjugueFlat(c, k.verbe, k.flat)) << k.verbe;
        std::string motif;
        // Only the first element of form 0 is inspected, so "." requires that form to hold exactly
        // one element.
        for (int p = 0; p < c.NombrePersonnes(); ++p)
            motif += c.AccesElementType(p, 0, 0) == teNonConjugable && c.NombreElements(p, 0) == 1 ? '.' : 'f';
        EXPECT_EQ(motif, k.motif) << k.verbe << " " << k.flat;
    }
}

// Through the external listing, for each of the 24 entries and these reflexive, impersonal and
// defective verbs, every person must have at least one form and no element may be empty.
TEST(EspagnolDriver, NoEmptyElementAnywhere)
{
    CConjugueurEspagnol c;
    for (const char* verbe : {"lavarse", "irse", "llover", "bastar", "soler", "imprimir", "hablar", "ir", "oírse"})
        for (int i = 0; i < 24; ++i) {
            ASSERT_TRUE(c.ConjugueIndex(verbe, i, 2, 2, 0));
            for (int p = 0; p < c.NombrePersonnes(); ++p) {
                ASSERT_GT(c.NombreFormes(p), 0);
                for (int f = 0; f < c.NombreFormes(p); ++f)
                    for (int e = 0; e < c.NombreElements(p, f); ++e)
                        EXPECT_FALSE(c.AccesElementChaine(p, f, e).IsEmpty()) << verbe << i << p << f << e;
            }
        }
}

// The group follows the infinitive's ending (-ar 1, -er 2, -ir 3) and SpecialInformation returns
// it in these cases; the strings then add the sub-group and, in this order, Impersonnel, Défectif
// and "2 participes".
TEST(EspagnolDriver, InformationStrings)
{
    const struct {
        const char* verbe;
        const char* infos;
        int speciale;
    } cas[] = {{"hablar", "Groupe 1,Sous-Groupe 0", 1},
               {"comer", "Groupe 2,Sous-Groupe 0", 2},
               {"vivir", "Groupe 3,Sous-Groupe 0", 3},
               {"llover", "Groupe 2,Sous-Groupe 39,Impersonnel", 2},
               {"abolir", "Groupe 3,Sous-Groupe 8,Défectif", 3},
               {"imprimir", "Groupe 3,Sous-Groupe 0,2 participes", 3},
               {"acaecer", "Groupe 2,Sous-Groupe 43,Impersonnel,Défectif", 2}};
    CConjugueurEspagnol c;
    for (const auto& k : cas) {
        ASSERT_TRUE(c.Conjugue(k.verbe, 0, 0, 0, 0, 0, 0));
        std::string infos;
        for (int i = 0; i < c.NombreInformations(); ++i) infos += (i ? "," : "") + c.AccesInformation(i).str();
        EXPECT_EQ(infos, k.infos) << k.verbe;
        EXPECT_EQ(c.SpecialInformation(), k.speciale) << k.verbe;
    }
}

// A verb without group is refused: with options 0 exactly one message names it, and either way no
// person remains.
TEST(EspagnolDriver, VerbWithoutGroup)
{
    CConjugueurEspagnol c;
    ASSERT_TRUE(c.Conjugue("comer", 0, 0, 0, 0, 0, 0));
    {
        NotifierLog log;
        EXPECT_FALSE(c.Conjugue("cantor", 0, 0, 0, 0, 0, 0));
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_EQ(log.texts[0], "Verbe non conjugable (groupe non défini): cantor");
        EXPECT_EQ(c.NombrePersonnes(), 0);
        // The information strings and special value still describe comer, conjugated before; a
        // refusal does not reset them.
        EXPECT_EQ(c.AccesInformation(0), "Groupe 2");
        EXPECT_EQ(c.SpecialInformation(), 2);
    }
    {
        NotifierLog log;
        // Options 8 keeps the same refusal silent.
        EXPECT_FALSE(c.Conjugue("cantor", 0, 0, 0, 0, 0, 8));
        EXPECT_TRUE(log.texts.empty());
        EXPECT_EQ(c.NombrePersonnes(), 0);
    }
}

// For each of the 24 entries and each ordered pair of verbs (13 × 13 × 24 runs), an engine that
// first conjugated a must answer b exactly as a fresh engine: same success and same persons.
TEST(EspagnolDriver, NothingCarriesOver)
{
    const char* const verbes[] = {"lavarse", "llover", "imprimir", "yacer", "soler", "ir", "hablar", "bastar",
                                  "embaír", "pudrir", "cantor", "distinguirse", "abolir"};
    for (int i = 0; i < 24; ++i)
        for (const char* a : verbes)
            for (const char* b : verbes) {
                CConjugueurEspagnol seul;
                CConjugueurEspagnol apres;
                const bool ok = seul.ConjugueIndex(b, i, 2, 2, 8);
                // (i + 7) % 24 puts the earlier call on another tense; its result is ignored since
                // a may be refused.
                apres.ConjugueIndex(a, (i + 7) % 24, 2, 2, 8);
                EXPECT_EQ(apres.ConjugueIndex(b, i, 2, 2, 8), ok);
                EXPECT_EQ(Personnes(apres), Personnes(seul)) << a << " then " << b << " " << i;
                // A refused verb leaves the information strings of the one before.
                if (ok) {
                    EXPECT_EQ(apres.NombreInformations(), seul.NombreInformations()) << a << " then " << b;
                }
            }
}

// Empty, pronoun-only, 10000-byte and high-byte verbs go through every entry and the all-forms
// listing; each refusal must leave no person, and the listing's result is not checked.
TEST(EspagnolDriver, HostileVerbs)
{
    std::string octets;
    for (int b = 0x80; b <= 0xFF; ++b) octets += static_cast<char>(b);
    const std::vector<std::string> verbes = {"", "se", std::string(10000, 'a'), std::string(10000, 'a') + "r",
                                             octets, octets + "ar", "\xED" "r", "ír", "ar", "arse", "sese"};
    CConjugueurEspagnol c;
    for (const std::string& v : verbes) {
        for (int i = 0; i < 24; ++i) {
            const bool ok = c.ConjugueIndex(CString(v), i, 2, 2, 8);
            if (!ok) {
                EXPECT_EQ(c.NombrePersonnes(), 0);
            }
        }
        CStringArray formes;
        c.EnumereFormesFlechies(CString(v), &formes);
    }
}

// The all-forms listing of llover holds twelve forms: infinitive, participle, gerund and the third
// singular of each simple tense, with no form built on haber and no imperative.
TEST(EspagnolFormes, AllFormsOfLlover)
{
    CConjugueurEspagnol c;
    CStringArray formes;
    c.EnumereFormesFlechies("llover", &formes);
    std::string s;
    for (int i = 0; i < formes.GetSize(); ++i) s += (i ? ", " : "") + formes[i].str();
    EXPECT_EQ(s, "llover, lloverá, llovería, llovido, lloviendo, lloviera, lloviere, lloviese, llovió, llovía, "
                 "llueva, llueve");
    const INT_PTR n = formes.GetSize();
    // A second call on the same array gives the same count, so the listing replaces the array's
    // content rather than appending.
    c.EnumereFormesFlechies("llover", &formes);
    EXPECT_EQ(formes.GetSize(), n);
    CStringArray rien;
    NotifierLog log;
    // A verb without group gives an empty listing and, unlike Conjugue with options 0, logs
    // nothing.
    c.EnumereFormesFlechies("cantor", &rien);
    EXPECT_EQ(rien.GetSize(), 0);
    EXPECT_TRUE(log.texts.empty());
}

// Loads the built library by path and code and drives it through its exports; ExpectConjuContrat
// is given an accepted verb, hablar, and a refused one, cantor.
TEST(EspagnolLibrary, ThroughTheExports)
{
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "hablar", "cantor");
    CConjuBibliotheque lib;
    CString erreur;
    ASSERT_TRUE(lib.Charge(CONJU_LIBRARY_PATH, CONJU_CODE, &erreur)) << erreur.str();
    EXPECT_EQ(lib.GetLangue(), "ESP");
    // Through the library positions are external: mode 2 tense 0 is the imperative, mode 0 tense 1
    // the perfect.
    ASSERT_TRUE(lib.Conjugue("lavarse", 0, 2, 0, 0, 0, 0));
    ASSERT_EQ(lib.NombrePersonnes(), 6);
    // FormeEcrite writes one form as text, elements and spacing included, so person 1 of the
    // imperative reads "lávate (tú)".
    EXPECT_EQ(lib.FormeEcrite(1, 0), "lávate (tú)");
    // Special information 1 matches the -ar group of lavarse.
    EXPECT_EQ(lib.SpecialInformation(), 1);
    ASSERT_TRUE(lib.Conjugue("hablar", 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(lib.FormeEcrite(0, 0), "yo he hablado");
    // A refused mode clears the persons through the library as it does on the class.
    EXPECT_FALSE(lib.Conjugue("hablar", 0, 6, 0, 0, 0, 0));
    EXPECT_EQ(lib.NombrePersonnes(), 0);
}

// Classes of plainly wrong forms that the es_ES vocabulary showed: the
// first and third persons of a tense (0 present, 10 present subjunctive).
TEST(EspagnolReglas, WholeVocabularyClasses)
{
    // Each case conjugates one tense (0 present, 10 present subjunctive) on a fresh engine and
    // compares the first and third singular persons.
    const struct {
        const char* verbe;
        int flat;
        const char* personnes;
    } cas[] = {
        // o to ue after g takes the diaeresis.
        {"degollar", 0, "yo degüello, él degüella"},
        {"regoldar", 0, "yo regüeldo, él regüelda"},
        {"engorar", 10, "yo engüere, él engüere"},
        // -errar names errar only: its rhymes are regular.
        {"berrar", 0, "yo berro, él berra"},
        {"emperrar", 0, "yo emperro, él emperra"},
        {"desbecerrar", 0, "yo desbecerro, él desbecerra"},
        {"errar", 0, "yo yerro, él yerra"},
        // -orzar names forzar and almorzar only; joder is no poder.
        {"orzar", 0, "yo orzo, él orza"},
        {"escorzar", 0, "yo escorzo, él escorza"},
        {"alforzar", 10, "yo alforce, él alforce"},
        {"almorzar", 0, "yo almuerzo, él almuerza"},
        {"joder", 0, "yo jodo, él jode"},
        // A stressed i or u keeps its accent.
        {"taquigrafiar", 0, "yo taquigrafío, él taquigrafía"},
        {"rociar", 0, "yo rocío, él rocía"},
        {"estriar", 10, "yo estríe, él estríe"},
        {"graduar", 0, "yo gradúo, él gradúa"},
        {"consensuar", 0, "yo consensúo, él consensúa"},
        {"interactuar", 10, "yo interactúe, él interactúe"},
        {"averiguar", 0, "yo averiguo, él averigua"},
        {"sahumar", 0, "yo sahúmo, él sahúma"},
        {"reuntar", 0, "yo reúnto, él reúnta"},
        {"rehundir", 0, "yo rehúndo, él rehúnde"},
        // Compounds of verbs that change their stem.
        {"encomenzar", 0, "yo encomienzo, él encomienza"},
        {"asentar", 0, "yo asiento, él asienta"},
        {"empedrar", 10, "yo empiedre, él empiedre"},
        {"reencontrar", 0, "yo reencuentro, él reencuentra"},
        {"discordar", 0, "yo discuerdo, él discuerda"},
        // A -gar verb that changes its stem writes gu before e.
        {"resolgar", 10, "yo resuelgue, él resuelgue"},
        {"desnegar", 10, "yo desniegue, él desniegue"},
    };
    for (const auto& c : cas) {
        CConjugueurEspagnol esp;
        ASSERT_TRUE(ConjugueFlat(esp, c.verbe, c.flat)) << c.verbe;
        // Persons 0 and 2 are the first and third singular; joined with ", " they match the
        // expected text.
        EXPECT_EQ(Personne(esp, 0) + ", " + Personne(esp, 2), c.personnes) << c.verbe << " flat " << c.flat;
    }
}
