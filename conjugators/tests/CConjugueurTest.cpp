/*
 * Tests two CConjugueur passes that tidy a result, VerifiePersonne on one person and
 * NettoieResultat on the whole tree under option bits. It also covers the string helpers and the
 * information lines Conjugue records. Forme builds a form from text and type pairs. Each case
 * builds on a fresh CConjugueurEssai, runs the pass and compares Dump with the expected tree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CConjugueurEssai.h"
#include "ConjuTestSupport.h"

namespace {

// Adds a form of (text, type) pairs as form forme of person personne.
void Forme(CConjugueur& c, int personne, int forme, std::initializer_list<std::pair<const char*, int>> elements,
           BYTE espace = 1)
{
    // Elements are appended in order, all with the same space flag.
    for (const auto& [texte, type] : elements) c.AjouteElementFin(texte, type, personne, forme, espace);
}

TEST(CConjugueur, VerifiePersonne)
{
    // expected is the answer VerifiePersonne gives, and after is Dump once it has run.
    struct Case {
        const char* name;
        std::function<void(CConjugueur&)> build;
        int personne;
        bool expected;
        const char* after;
    } cases[] = {
        {"no person at all", [](CConjugueur&) {}, 0, true, ""},
        {"last form repeats an earlier one",
         [](CConjugueur& c) {
             // When the last form repeats an earlier one exactly, it is dropped and the answer is
             // true. A repeat that differs only in case is kept, with false.
             Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}});
             Forme(c, 0, 1, {{"io", 1}, {"ho", 2}, {"visto", 0}});
         },
         0, true, "{io ho visto}"},
        {"last form repeats with other case: kept",
         [](CConjugueur& c) {
             Forme(c, 0, 0, {{"io", 1}});
             Forme(c, 0, 1, {{"Io", 1}});
         },
         0, false, "{io}{Io}"},
        {"last form holds \"...\" in a text",
         [](CConjugueur& c) {
             // Any text containing "..." in the last form also drops that form.
             Forme(c, 0, 0, {{"io", 1}, {"vedo", 0}});
             Forme(c, 0, 1, {{"io", 1}, {"ve...", 0}});
         },
         0, true, "{io vedo}"},
        {"a lone form holding type 9 becomes the single \"...\"",
         [](CConjugueur& c) { Forme(c, 0, 0, {{"io", 1}, {"nix", 9}, {"x", 0}}); }, 0, false, "{...}"},
        {"two forms, the first with type 9: unchanged",
         [](CConjugueur& c) {
             // A lone form holding type 9 becomes one "...", but with two forms a type-9 element
             // in form 0 is left alone.
             Forme(c, 0, 0, {{"nix", 9}});
             Forme(c, 0, 1, {{"io", 1}});
         },
         0, false, "{nix}{io}"},
        {"the only form was \"...\": deleted, then given back",
         [](CConjugueur& c) { Forme(c, 0, 0, {{"...", 9}}); }, 0, true, "{...}"},
        {"a missing person gets \"...\" (appended)",
         [](CConjugueur& c) { Forme(c, 0, 0, {{"io", 1}}); }, 4, false, "{io} | {...}"},
        {"a person without forms gets \"...\"",
         [](CConjugueur& c) {
             // A person with no forms, like a person past the end, is given a "..." form. When
             // person 4 is asked for, that form lands right after person 0.
             Forme(c, 0, 0, {{"io", 1}});
             c.NouvellePersonne(1);
         },
         1, false, "{io} | {...}"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CConjugueurEssai c;
        k.build(c);
        EXPECT_EQ(c.VerifiePersonne(k.personne), k.expected);
        EXPECT_EQ(Dump(c.m_Resultat), k.after);
        // Whenever VerifiePersonne supplies "...", the last person holds it with type
        // teNonConjugable and a space after.
        const int p = c.NombrePersonnes() - 1;
        if (std::string(k.after).ends_with("{...}")) {
            EXPECT_EQ(c.AccesElementType(p, 0, 0), teNonConjugable);
            EXPECT_TRUE(c.AccesElementEspaceApres(p, 0, 0));
        }
    }
}

TEST(CConjugueur, NettoieResultat)
{
    struct Case {
        const char* name;
        std::function<void(CConjugueur&)> build;
        int options;
        const char* after;
    } cases[] = {
        {"shared front written once on form 0",
         [](CConjugueur& c) {
             // Bit 2 removes from later forms the leading elements that match form 0's: text is
             // compared without case, type and space flag exactly. The match stops before form 0's
             // type-0 element, so "visto" is never removed.
             Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}});
             Forme(c, 0, 1, {{"io", 1}, {"ho", 2}, {"veduto", 0}});
         },
         2, "{io ho visto}{veduto}"},
        {"front compared without case",
         [](CConjugueur& c) {
             Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}});
             Forme(c, 0, 1, {{"IO", 1}, {"Ho", 2}, {"veduto", 0}});
         },
         2, "{io ho visto}{veduto}"},
        {"front: another type or space flag is not shared",
         [](CConjugueur& c) {
             Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}});
             Forme(c, 0, 1, {{"io", 8}, {"ho", 2}, {"veduto", 0}});
             Forme(c, 1, 0, {{"io", 1}, {"visto", 0}});
             // In person 1, form 1's io has space flag 0 unlike form 0's, so nothing is shared
             // there.
             c.AjouteElementFin("io", 1, 1, 1, 0);
             c.AjouteElementFin("veduto", 0, 1, 1, 0);
         },
         2, "{io ho visto}{io ho veduto} | {io visto}{io veduto}"},
        {"the front stops at form 0's inflected form",
         [](CConjugueur& c) {
             // Form 0's leading part is only "io", so "visto" and what follows stay even where
             // they match.
             Forme(c, 0, 0, {{"io", 1}, {"visto", 0}, {"x", 8}});
             Forme(c, 0, 1, {{"io", 1}, {"visto", 0}, {"y", 8}});
         },
         2, "{io visto x}{visto y}"},
        {"a later form with nothing of its own is deleted",
         [](CConjugueur& c) {
             // Form 1 is all leading part and is deleted. Form 2 shares only "io", because "ebbi"
             // differs from "ho".
             Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}});
             Forme(c, 0, 1, {{"io", 1}, {"ho", 2}});
             Forme(c, 0, 2, {{"io", 1}, {"ebbi", 2}, {"visto", 0}});
         },
         2, "{io ho visto}{ebbi visto}"},
        {"a shared tail stays on the last form",
         [](CConjugueur& c) {
             // Between forms of equal length, matching last elements stay on the last form only,
             // so "sono" loses "andato".
             Forme(c, 0, 0, {{"sono", 0}, {"andato", 8}});
             Forme(c, 0, 1, {{"fui", 0}, {"andato", 8}});
         },
         2, "{sono}{fui andato}"},
        {"the tail pass stops at forms of another length",
         [](CConjugueur& c) {
             Forme(c, 0, 0, {{"sono", 0}, {"andato", 8}});
             Forme(c, 0, 1, {{"fui", 0}, {"x", 8}, {"andato", 8}});
         },
         2, "{sono andato}{fui x andato}"},
        {"flag 4 drops persons that start with type 9",
         [](CConjugueur& c) {
             // Bit 4 drops each person whose first element is type 9. Person 2 stays, though a
             // later element is type 9.
             Forme(c, 0, 0, {{"...", 9}});
             Forme(c, 1, 0, {{"...", 9}});
             Forme(c, 2, 0, {{"io", 1}, {"...", 9}});
             Forme(c, 3, 0, {{"...", 9}});
         },
         4, "{io ...}"},
        {"flag 1 keeps the inflected forms",
         [](CConjugueur& c) { Forme(c, 0, 0, {{"io", 1}, {"ho", 2}, {"visto", 0}, {"!", 3}}); }, 1, "{visto}"},
        {"options 7: 4, then 2, then 1",
         [](CConjugueur& c) {
             // Bit 1 keeps only type-0 elements. Under 7, person 0 goes by bit 4 and bit 2 cuts
             // form 1 to "ho"; bit 1 then empties it to "{}", which is not deleted.
             Forme(c, 0, 0, {{"...", 9}, {"x", 0}});
             Forme(c, 1, 0, {{"io", 1}, {"visto", 0}});
             Forme(c, 1, 1, {{"io", 1}, {"ho", 2}});
         },
         7, "{visto}{}"},
        {"options 0 leave the result",
         [](CConjugueur& c) {
             Forme(c, 0, 0, {{"...", 9}, {"x", 0}});
             Forme(c, 1, 0, {{"io", 1}, {"visto", 0}});
             Forme(c, 1, 1, {{"io", 1}, {"ho", 2}});
         },
         0, "{... x} | {io visto}{io ho}"},
        {"options 5: the person goes before its type-9 element would",
         [](CConjugueur& c) {
             // Under 5, bit 4 drops person 0 before bit 1 could strip its "..." and leave "{x}".
             Forme(c, 0, 0, {{"...", 9}, {"x", 0}});
             Forme(c, 1, 0, {{"io", 1}, {"visto", 0}});
         },
         5, "{visto}"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CConjugueurEssai c;
        k.build(c);
        c.NettoieResultat(k.options);
        EXPECT_EQ(Dump(c.m_Resultat), k.after);
    }
}

TEST(CConjugueur, StringOperationsAndInformation)
{
    CConjugueurEssai c;
    // SansDebut and SansFin drop n characters from the start or end, giving "" once n reaches the
    // length. RemplaceDernier replaces only the last occurrence of the character, and an absent
    // one leaves the text unchanged.
    struct Case {
        const char* name;
        CString got;
        const char* expected;
    } cases[] = {
        {"SansDebut 1", c.SansDebut("abc", 1), "bc"},
        {"SansDebut 5", c.SansDebut("abc", 5), ""},
        {"SansDebut 0", c.SansDebut("abc", 0), "abc"},
        {"SansFin 1", c.SansFin("abc", 1), "ab"},
        {"SansFin 5", c.SansFin("abc", 5), ""},
        {"SansFin 3", c.SansFin("abc", 3), ""},
        {"RemplaceDernier", c.RemplaceDernier("abcabc", 'b', "XY"), "abcaXYc"},
        {"RemplaceDernier absent", c.RemplaceDernier("abcabc", 'z', "XY"), "abcabc"},
        {"RemplaceDernier by nothing", c.RemplaceDernier("abcabc", 'c', ""), "abcab"},
        {"AccesInformation -1 before any", c.AccesInformation(-1), ""},
        {"AccesInformation 0 before any", c.AccesInformation(0), ""},
    };
    for (const Case& k : cases) EXPECT_EQ(k.got.str(), k.expected) << k.name;
    // Before any conjugation the special value is 0.
    EXPECT_EQ(c.SpecialInformation(), 0);
    // "neiger" is in the impersonal list, so Conjugue adds "Impersonnel" after "Groupe 1" and sets
    // 7. Indices outside 0 and 1 give "".
    ASSERT_TRUE(c.Conjugue("neiger", 0, 0, 0, 2, 2, 0));
    ASSERT_EQ(c.NombreInformations(), 2);
    EXPECT_EQ(c.AccesInformation(0), "Groupe 1");
    EXPECT_EQ(c.AccesInformation(1), "Impersonnel");
    EXPECT_EQ(c.AccesInformation(-1), "");
    EXPECT_EQ(c.AccesInformation(2), "");
    EXPECT_EQ(c.SpecialInformation(), 7);
}

}  // namespace
