/*
 * Tests CConjugueurTables through CConjugueurEssai. It covers names and counts under external and
 * internal numbering, the maps between mode and tense numbers, and ConjugueIndex by flat index
 * with its list lookups. It also covers Verifie on hand-built table sets and the case-blind text
 * helpers ConjuCommencePar and ConjuFinitPar. Most cases turn an answer into text and compare it
 * with one expected string, so list order shows directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CConjugueurEssai.h"
#include "ConjuTestSupport.h"
#include "ConjuTexte.h"

namespace {

// Entries are joined with commas, and an empty array gives "".
std::string Join(const CStringArray& a)
{
    std::string out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? "," : "") + a[i].str();
    return out;
}

TEST(CConjugueurTables, ListsAndNumbering)
{
    CConjugueurEssai c;
    CStringArray a;
    // A stray entry is put in first, so each Enumere call must clear the array: an unknown mode
    // gives "" rather than "left over".
    a.Add("left over");
    struct Case {
        const char* name;
        std::function<std::string()> got;
        const char* expected;
    } cases[] = {
        {"language", [&] { return c.GetLangue().str(); }, "ITA"},
        {"modes in external order", [&] { c.EnumereModes(&a); return Join(a); }, "Indicatif,Participe,Infinitif"},
        {"tenses of mode 0 in external order", [&] { c.EnumereTemps(0, &a); return Join(a); },
         "Présent,Passé composé,Imparfait"},
        {"tenses of mode 1", [&] { c.EnumereTemps(1, &a); return Join(a); }, "Passé"},
        {"tenses of an unknown mode", [&] { c.EnumereTemps(3, &a); return Join(a); }, ""},
        {"tenses of mode -1", [&] { c.EnumereTemps(-1, &a); return Join(a); }, ""},
        {"every flat tense", [&] { c.EnumereModesTemps(&a); return Join(a); },
         "Indicatif Présent,Indicatif Imparfait,Indicatif Passé composé,Infinitif Présent,Participe Passé"},
        {"voices", [&] { c.EnumereVoix(&a); return Join(a); }, "Actif,Passif"},
        {"counts", [&] {
             // There are 3 modes, 5 flat tenses, 2 voices and 2 auxiliaries. External modes 0 to 2
             // hold 3, 1 and 1 tenses, and modes 3 and -1 hold 0.
             return std::to_string(c.NombreModes()) + " " + std::to_string(c.NombreTemps()) + " " +
                    std::to_string(c.NombreVoix()) + " " + std::to_string(c.NombreAuxiliaires()) + " " +
                    std::to_string(c.NombreTempsMode(0)) + std::to_string(c.NombreTempsMode(1)) +
                    std::to_string(c.NombreTempsMode(2)) + std::to_string(c.NombreTempsMode(3)) +
                    std::to_string(c.NombreTempsMode(-1));
         }, "3 5 2 2 31100"},
        {"auxiliaries", [&] {
             // Indices 2 and -1 are out of range and give empty text.
             return c.AccesAuxiliaire(0).str() + "," + c.AccesAuxiliaire(1).str() + "," + c.AccesAuxiliaire(2).str() +
                    "," + c.AccesAuxiliaire(-1).str();
         }, "avoir,être,,"},
        {"tense names", [&] {
             // NomTemps takes external mode then tense. (0, 1) is Passé composé through
             // kOrdreExterne and (2, 0) is the infinitive's Présent; a missing tense or mode gives
             // "".
             return c.NomTemps(0, 1).str() + "," + c.NomTemps(2, 0).str() + "," + c.NomTemps(0, 3).str() + "," +
                    c.NomTemps(9, 0).str() + "," + c.NomTemps(1, -1).str();
         }, "Passé composé,Présent,,,"},
        {"mode map", [&] {
             // External modes 0, 1 and 2 map to internal 0, 2 and 1, and 3 gives -1.
             return std::to_string(c.ModeInterne(0)) + std::to_string(c.ModeInterne(1)) +
                    std::to_string(c.ModeInterne(2)) + "," + std::to_string(c.ModeInterne(3));
         }, "021,-1"},
        {"flat index of internal mode and tense", [&] {
             // IndexTemps adds the tense to its internal mode's first flat index: (0, 2) is 2, (1,
             // 0) is 3, (2, 0) is 4. Mode 3 or -1 gives 0, not -1.
             return std::to_string(c.IndexTemps(0, 2)) + std::to_string(c.IndexTemps(1, 0)) +
                    std::to_string(c.IndexTemps(2, 0)) + "," + std::to_string(c.IndexTemps(3, 0)) +
                    std::to_string(c.IndexTemps(-1, 1));
         }, "234,00"},
        {"external to internal", [&] {
             std::string out;
             // ModeTempsInternes takes external tense then mode. (1, 0) gives internal mode 0,
             // tense 2; invalid pairs such as (1, 1) leave both outputs at -7.
             for (auto [t, m] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}, {3, 0}, {0, 3}}) {
                 int ti = -7, mi = -7;
                 c.ModeTempsInternes(t, m, &ti, &mi);
                 out += "(" + std::to_string(mi) + " " + std::to_string(ti) + ")";
             }
             return out;
         }, "(0 2)(0 1)(2 0)(1 0)(-7 -7)(-7 -7)(-7 -7)"},
        {"one case fold, no accent removed", [&] {
             // Case folding covers accented capitals, so "ÉTÉ" equals "été" and "ŒUVRE" equals
             // "œuvre". Accents stay, so "e" is not "é", and "ß" does not fold to "SS".
             return std::to_string(c.EgalSansCasse("ÉTÉ", "été")) + std::to_string(c.EgalSansCasse("e", "é")) +
                    std::to_string(c.EgalSansCasse("PASSER", "passer")) + std::to_string(c.EgalSansCasse("ß", "SS")) +
                    std::to_string(c.EgalSansCasse("ŒUVRE", "œuvre"));
         }, "10101"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.got(), k.expected) << k.name;

    // Internal numbering: lists and names by internal mode.
    c.m_bNumerotationExterne = 0;
    // With m_bNumerotationExterne cleared, lists follow table order and mode 2 means Participe,
    // whose one tense is "Passé".
    c.EnumereModes(&a);
    EXPECT_EQ(Join(a), "Indicatif,Infinitif,Participe");
    c.EnumereTemps(0, &a);
    EXPECT_EQ(Join(a), "Présent,Imparfait,Passé composé");
    EXPECT_EQ(c.NombreTempsMode(2), 1);
    EXPECT_EQ(c.NomTemps(2, 0), "Passé");
    EXPECT_EQ(c.NomTemps(2, 1), "");
}

TEST(CConjugueurTables, ConjugueIndexAndLists)
{
    struct Case {
        int index;
        bool ok;
        const char* result;
    } cases[] = {
        {0, true, "{je parle} | {tu parles} | {il parle} | {nous parlons} | {vous parlez} | {ils parlent}"},
        {2, true, "{j' ai parlé} | {tu as parlé} | {il a parlé} | {nous avons parlé} | {vous avez parlé} | {ils ont parlé}"},
        {3, true, "{parler}"},
        {4, true, "{parlé}"},
        {5, false, ""},
        {-1, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        // A flat index names the same tense under both numberings, so each row must give the same
        // result either way.
        for (BYTE externe : {1, 0}) {
            CConjugueurEssai c;
            c.m_bNumerotationExterne = externe;
            // The stale element shows that ConjugueIndex leaves no earlier content, on failure as
            // well as success.
            c.AjouteElementFin("old", 0, 0, 0, 1);
            EXPECT_EQ(c.ConjugueIndex("parler", k.index, 2, 2, 0), k.ok);
            EXPECT_EQ(Dump(c.m_Resultat), k.result);
        }
    }
    CConjugueurEssai c;
    const char* const liste[] = {"aller", "PaRLer"};
    // m_strVerbe is set by hand. A count of 0 searches nothing, while no count searches the whole
    // list and matches "PaRLer" without case; a count of 1 searches only "aller".
    c.m_strVerbe = "parler";
    EXPECT_FALSE(c.EstDansListe(liste, 0));
    EXPECT_TRUE(c.EstDansListe(liste));
    EXPECT_EQ(c.ChercheDansListe("ALLER", liste, 2), 0);
    EXPECT_EQ(c.ChercheDansListe("parler", liste, 1), -1);
    EXPECT_EQ(ConjuChercheDansListe("PARLER", liste, 2), 1);
}

TEST(CConjugueurTables, VerifieTheTables)
{
    // The shipped tables must pass; why carries the reason into the failure message if they do
    // not.
    CString why;
    EXPECT_TRUE(CConjugueurEssai::kTables.Verifie(&why)) << why.str();

    static const char* const modes[] = {"A", "B"};
    static const int debuts[] = {0, 2};
    static const int debutsBad[] = {0, 3};
    static const char* const temps[] = {"a0", "a1", "b0"};
    static const int map[] = {1, 0};
    static const int mapShort[] = {1};
    static const ConjuLigneExterne rows[] = {{2, 1, 0}, {0, 0, 1}, {1, 0, 1}};
    // rowsTwice lists flat index 0 twice and never flat 1; rowsWrongMode gives flat 2 internal
    // mode 0 though it belongs to B.
    static const ConjuLigneExterne rowsTwice[] = {{2, 1, 0}, {0, 0, 1}, {0, 0, 1}};
    static const ConjuLigneExterne rowsWrongMode[] = {{2, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // rowsGap names external mode 2 although only modes 0 and 1 exist.
    static const ConjuLigneExterne rowsGap[] = {{2, 1, 0}, {0, 0, 2}, {1, 0, 2}};
    static const ConjuLigneExterne rowsShort[] = {{2, 1, 0}, {0, 0, 1}};
    // Modes A and B, where A owns a0 and a1 and B owns b0. External mode 0 is B, so the rows start
    // with flat 2 in internal mode 1, external mode 0. Each case below breaks one rule of this
    // set.
    const ConjuTables good{"TST", modes, debuts, temps, map, rows, {}, {}};
    struct Case {
        const char* name;
        ConjuTables tables;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"no code", {"", modes, debuts, temps, map, rows, {}, {}}, false},
        {"first flat index beyond the tenses", {"TST", modes, debutsBad, temps, map, rows, {}, {}}, false},
        {"a flat index twice", {"TST", modes, debuts, temps, map, rowsTwice, {}, {}}, false},
        {"a row's internal mode", {"TST", modes, debuts, temps, map, rowsWrongMode, {}, {}}, false},
        {"a gap in external modes", {"TST", modes, debuts, temps, map, rowsGap, {}, {}}, false},
        {"a row missing", {"TST", modes, debuts, temps, map, rowsShort, {}, {}}, false},
        {"mode map too short", {"TST", modes, debuts, temps, mapShort, rows, {}, {}}, false},
    };
    for (const Case& k : cases) {
        CString reason;
        EXPECT_EQ(k.tables.Verifie(&reason), k.ok) << k.name << ": " << reason.str();
        // A reason is written exactly when Verifie fails.
        EXPECT_EQ(reason.IsEmpty(), k.ok) << k.name;
    }
}

TEST(ConjuTexte, BeginsAndEndsWithUnderTheFold)
{
    // Prefix and suffix checks ignore case, accented letters included: "CRÉER" ends in "éer" and
    // "skiën" in "ËN". An empty x matches any text, and an x longer than the text matches none.
    struct Case {
        const char* s;
        const char* x;
        bool commence;
        bool finit;
    } cases[] = {
        {"zich wassen", "ZICH ", true, false},
        {"Créer", "cré", true, false},
        {"CRÉER", "éer", false, true},
        {"skiën", "ËN", false, true},
        {"aan", "aan", true, true},
        {"en", "ben", false, false},
        {"", "", true, true},
        {"parler", "", true, true},
        {"", "a", false, false},
        {"parlare", "are", false, true},
        {"parlare", "arE", false, true},
        {"parlare", "ere", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.s) + " / " + k.x);
        EXPECT_EQ(ConjuCommencePar(k.s, k.x), k.commence);
        EXPECT_EQ(ConjuFinitPar(k.s, k.x), k.finit);
    }
    // A zero byte in the text matches none of the letters sought.
    const CString nul("ab\0re", 5);
    EXPECT_TRUE(ConjuFinitPar(nul, "re"));
    EXPECT_FALSE(ConjuFinitPar(nul, "bre"));
    EXPECT_TRUE(ConjuCommencePar(nul, "AB"));
}

}  // namespace
