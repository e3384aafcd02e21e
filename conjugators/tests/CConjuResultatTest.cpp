/*
 * Checks the persons, forms and elements tree that a conjugator holds in m_Resultat. The tree is
 * exercised three ways: CConjugueur's element operations on edge-case indices, archiving through
 * Store, CMemFile and CArchive, and reuse of emptied or deleted parts. Every case builds on a
 * fresh CConjugueurEssai and compares one string: what the calls answered, then Dump of the
 * result. Shape reduces a tree to element counts per form, so structure can be compared without
 * text. The damaged-input test also bounds the figure LargestAllocationDuring returns while a load
 * runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CConjugueurEssai.h"
#include "ConjuTestSupport.h"

namespace {

// B spells a bool as "true" or "false" so that answers can be joined into the one compared string.
std::string B(bool b) { return b ? "true" : "false"; }

// Edge cases of the element operations: each row runs on an empty result
// and gives what the operations answered, then the result.
TEST(CConjuResultat, ElementOperations)
{
    // A row's run gets an empty conjugator and returns its answers as text. The loop then appends
    // " => " and Dump, where persons are split by " | ", each form sits in braces and elements are
    // separated by spaces, so "{a b c} | {d}" is two persons.
    struct Case {
        const char* name;
        std::function<std::string(CConjugueur&)> run;
        const char* expected;
    } cases[] = {
        {"person 5 of an empty result is person 0",
         [](CConjugueur& c) {
             // Person 5 does not exist, so the element opens person 0 with one form, and no empty
             // persons 0 to 4 are made; hence "1 1".
             c.AjouteElementFin("x", 0, 5, 3, 1);
             return std::to_string(c.NombrePersonnes()) + " " + std::to_string(c.NombreFormes(0));
         },
         "1 1 => {x}"},
        {"AjouteElementDebut into an empty form appends",
         [](CConjugueur& c) {
             // NouvelleForme on an empty result makes person 0 with one empty form, and
             // AjouteElementDebut into it just appends, leaving one form.
             c.NouvelleForme(0, 7);
             c.AjouteElementDebut("a", 0, 0, 0, 1);
             return std::to_string(c.NombreFormes(0));
         },
         "1 => {a}"},
        {"AjouteElementDebut before two elements goes in front",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             c.AjouteElementFin("b", 0, 0, 0, 1);
             // Once elements exist, AjouteElementDebut inserts at the front: c comes before a and
             // b.
             c.AjouteElementDebut("c", 0, 0, 0, 1);
             return std::string();
         },
         " => {c a b}"},
        {"-1 is past the end",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             // For these AjouteElement calls -1 means past the end: c lands after b, and -1 as
             // both person and form opens a new person holding d. When reading, -1 names nothing:
             // counts are 0, the element is null, the text is empty, the type is -1 and the space
             // flag is false.
             c.AjouteElement("b", 0, 0, 0, 1, 1);
             c.AjouteElement("c", 0, 0, 0, -1, 1);
             c.AjouteElement("d", 0, -1, -1, 0, 1);
             return std::to_string(c.NombreFormes(-1)) + " " + std::to_string(c.NombreElements(0, -1)) + " " +
                    (c.AccesElement(0, 0, -1) ? "element" : "null") + " [" + c.AccesElementChaine(-1, 0, 0).str() +
                    "] " + std::to_string(c.AccesElementType(0, 0, -1)) + " " +
                    B(c.AccesElementEspaceApres(0, 0, -1));
         },
         "0 0 null [] -1 false => {a b c} | {d}"},
        {"ChercheTypeElement: none, missing form, missing person",
         [](CConjugueur& c) {
             // Form 0 holds io and ho, form 1 holds "...". Type 9 is absent from form 0 (-1) and
             // is element 0 of form 1; type 2 is element 1 of form 0. A missing form, a missing
             // person and person -1 each give -1.
             c.AjouteElementFin("io", tePronomPersonnel, 0, 0, 1);
             c.AjouteElementFin("ho", teAuxiliaire, 0, 0, 1);
             c.AjouteElementFin("...", teNonConjugable, 0, 1, 1);
             return std::to_string(c.ChercheTypeElement(9, 0, 0)) + " " +
                    std::to_string(c.ChercheTypeElement(9, 0, 1)) + " " +
                    std::to_string(c.ChercheTypeElement(2, 0, 0)) + " " +
                    std::to_string(c.ChercheTypeElement(9, 0, 2)) + " " +
                    std::to_string(c.ChercheTypeElement(9, 1, 0)) + " " +
                    std::to_string(c.ChercheTypeElement(9, -1, 0));
         },
         "-1 0 1 -1 -1 -1 => {io ho}{...}"},
        {"CompareFormes: case counts, types and space flags do not",
         [](CConjugueur& c) {
             // Person 0 gets three one-element forms. "Ho" against "ho" is false, so case matters,
             // while "Ho" twice with another type and space flag is true. Two missing forms, or a
             // missing person, compare true; one existing form against a missing one does not.
             c.AjouteElementFin("Ho", 2, 0, 0, 1);
             c.AjouteElementFin("ho", 2, 0, 1, 1);
             c.AjouteElementFin("Ho", 0, 0, 2, 0);
             return B(c.CompareFormes(0, 0, 1)) + " " + B(c.CompareFormes(0, 0, 2)) + " " +
                    B(c.CompareFormes(0, 5, 6)) + " " + B(c.CompareFormes(3, 0, 0)) + " " +
                    B(c.CompareFormes(0, 0, 5));
         },
         "false true true true false => {Ho}{ho}{Ho}"},
        {"VideResultat of an empty result",
         [](CConjugueur& c) { return B(c.VideResultat()) + " " + std::to_string(c.NombrePersonnes()); },
         "false 0 => "},
        {"VideResultat of a result",
         [](CConjugueur& c) {
             // VideResultat answers whether there was anything to empty: false on an empty result,
             // true here. Both leave nothing for Dump.
             c.AjouteElementFin("a", 0, 0, 0, 1);
             c.AjouteElementFin("b", 0, 1, 0, 1);
             return B(c.VideResultat());
         },
         "true => "},
        {"SupprimeForme of an empty form and of none",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             // An empty second form is added straight on the tree, bypassing the conjugator. The
             // first SupprimeForme removes it, the second finds nothing, and person 1 or -1 give
             // false.
             c.m_Resultat.Personne(0)->AjouteForme();
             const bool first = c.SupprimeForme(0, 1);
             const bool again = c.SupprimeForme(0, 1);
             return B(first) + " " + B(again) + " " + B(c.SupprimeForme(1, 0)) + " " + B(c.SupprimeForme(-1, 0));
         },
         "true false false false => {a}"},
        {"SupprimePersonne of a person without forms",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             // A person without forms behaves the same way: it is removed once, then not found,
             // and -1 is never a person.
             c.NouvellePersonne(1);
             const bool first = c.SupprimePersonne(1);
             const bool again = c.SupprimePersonne(1);
             return B(first) + " " + B(again) + " " + B(c.SupprimePersonne(-1));
         },
         "true false false => {a}"},
        {"SupprimeElement: missing indices change nothing",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             c.AjouteElementFin("b", 0, 0, 0, 1);
             // SupprimeElement takes person, form, element. Element 2, form 1 and person -1 are
             // out of range and change nothing; only element 0 of form 0 goes.
             c.SupprimeElement(0, 0, 2);
             c.SupprimeElement(0, 1, 0);
             c.SupprimeElement(-1, 0, 0);
             c.SupprimeElement(0, 0, 0);
             return std::string();
         },
         " => {b}"},
        {"NouvelleForme inserts a person holding one form; NouvellePersonne past the end appends",
         [](CConjugueur& c) {
             c.AjouteElementFin("a", 0, 0, 0, 1);
             // NouvelleForme(0, 9) inserts a new person 0 holding one form and moves the old
             // person to index 1; form index 9 adds no empty forms. NouvellePersonne(40) appends
             // one empty person, shown after the last " | ", making 3.
             CConjuForme* f = c.NouvelleForme(0, 9);
             f->AjouteElement()->texte = "n";
             c.NouvellePersonne(40);
             return std::to_string(c.NombrePersonnes());
         },
         "3 => {n} | {a} | "},
    };
    // Each row gets its own conjugator, so no row sees another's tree.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CConjugueurEssai c;
        const std::string said = k.run(c);
        EXPECT_EQ(said + " => " + Dump(c.m_Resultat), k.expected);
    }
}

// Each person becomes brackets around its forms' element counts, written with no separator.
// "[21][1]" is forms of 2 and 1 elements, then one form of 1; "[10]" reads as forms of 1 and 0
// elements; a person with no forms gives "[]".
std::string Shape(const CConjuResultat& r)
{
    std::string out;
    for (int p = 0; p < r.NombrePersonnes(); ++p) {
        out += '[';
        for (int f = 0; f < r.Personne(p)->NombreFormes(); ++f)
            out += std::to_string(r.Personne(p)->Forme(f)->NombreElements());
        out += ']';
    }
    return out;
}

// Persons {1 form of 2 elements}, {2 forms of 1 and 0 elements}.
TEST(CConjuResultat, ArchivesTheShapeOfTheTree)
{
    CConjugueurEssai c;
    // Arguments are text, type, person, form, space flag. io and vedo fill form 0 of person 0, x
    // opens person 1, and the empty form added directly after gives "[2][10]".
    c.AjouteElementFin("io", 1, 0, 0, 1);
    c.AjouteElementFin("vedo", 0, 0, 0, 0);
    c.AjouteElementFin("x", 1, 1, 0, 1);
    c.m_Resultat.Personne(1)->AjouteForme();
    ASSERT_EQ(Shape(c.m_Resultat), "[2][10]");
    // The written bytes are checked exactly, so any change in what is archived per person, form or
    // element shows here.
    const Bytes bytes = Store(c.m_Resultat);
    EXPECT_EQ(bytes, (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    CConjuResultat back;
    back.AjoutePersonne();  // replaced by the load
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // The load replaces the person added above instead of adding after it, as the "[2][10]" shape
    // proves.
    back.Serialize(ar);
    EXPECT_EQ(Shape(back), "[2][10]");
    // Elements come back with empty text, so person 0's two elements Dump as "{ }".
    EXPECT_EQ(Dump(back), "{ } | {}{}");  // no text is archived
    // The load must consume exactly the bytes that were written.
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

// Emptied and deleted parts are handed out again: each comes back as new,
// with no element, form or field of its earlier use.
TEST(CConjuResultat, ReusedPartsComeBackNew)
{
    // Round 0 builds and tears down a tree, and round 1 repeats the same steps on the parts round
    // 0 released, so both rounds must give the same shapes.
    CConjugueurEssai c;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        c.AjouteElementFin("io", 1, 0, 0, 1);
        c.AjouteElementFin("vedo", 0, 0, 0, 0);
        // x goes to form 1 of person 0 and y, of type 7, to person 1, giving "[21][1]". Deleting
        // io, form 1 and person 1 then leaves vedo alone as "[1]".
        c.AjouteElementFin("x", 1, 0, 1, 1);
        c.AjouteElementFin("y", 7, 1, 0, 1);
        EXPECT_EQ(Shape(c.m_Resultat), "[21][1]");
        c.SupprimeElement(0, 0, 0);
        c.SupprimeForme(0, 1);
        c.SupprimePersonne(1);
        EXPECT_EQ(Shape(c.m_Resultat), "[1]");
        c.VideResultat();
    }
    // Fresh parts from what the rounds left behind.
    CConjuForme* forme = c.m_Resultat.AjoutePersonne()->AjouteForme();
    EXPECT_EQ(forme->NombreElements(), 0);
    for (int i = 0; i < 4; ++i) {
        // Earlier elements carried text, types 1 and 7 and space flag 1. Each element handed out
        // now must still have type teFormeFlechie, empty text and space 0.
        const CConjuElement* e = forme->AjouteElement();
        EXPECT_EQ(e->type, teFormeFlechie);
        EXPECT_TRUE(e->texte.IsEmpty());
        EXPECT_EQ(e->espaceApres, 0);
    }
    // A second new person starts with no forms, though persons in the rounds held up to two.
    EXPECT_EQ(c.m_Resultat.AjoutePersonne()->NombreFormes(), 0);
    EXPECT_EQ(Shape(c.m_Resultat), "[4][]");
}

// Each DWORD is written as four bytes, lowest first: Le({1, 300}) gives 1, 0, 0, 0, then 0x2C,
// 0x01, 0, 0.
Bytes Le(std::initializer_list<DWORD> values)
{
    Bytes out;
    for (DWORD v : values)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
    return out;
}

// Counts that the bytes cannot hold fail at once: no child is made for
// them and what was loaded before is gone.
TEST(CConjuResultat, DamagedCountsFailBeforeMakingChildren)
{
    // One person with 300 forms, each carrying element count 0xFFFF (65535) and nothing more. Each
    // count fits alone, but together they pass the 65535 total.
    Bytes manyForms = Le({1, 300});
    for (int i = 0; i < 300; ++i) manyForms.insert(manyForms.end(), {0xFF, 0xFF, 0, 0});
    // exactly holds one form of 65535 elements with no bytes after the count, and it loads.
    // twoFull splits 65535 and 1 over two forms, and it fails.
    Bytes exactly = Le({1, 1, 65535});
    Bytes twoFull = Le({1, 2, 65535, 1});
    struct Case {
        const char* name;
        const char* what;  // result, person or form
        Bytes bytes;
        bool loads;
        const char* shape;
    } cases[] = {
        {"person count 0x7FFFFFFF in 4 bytes", "result", Le({0x7FFFFFFF}), false, ""},
        {"person count 0xFFFFFFFF", "result", Le({0xFFFFFFFF}), false, ""},
        {"person count 3 with 8 bytes left", "result", Le({3, 0, 0}), false, ""},
        {"form count 0x7FFFFFFF", "result", Le({1, 0x7FFFFFFF}), false, ""},
        {"element count 0x7FFFFFFF", "result", Le({1, 1, 0x7FFFFFFF}), false, ""},
        {"element count 65536", "result", Le({1, 1, 65536}), false, ""},
        {"65535 elements load", "result", exactly, true, "[65535]"},
        {"more than 65535 elements in all", "result", twoFull, false, ""},
        {"300 forms of 65535 elements", "result", manyForms, false, ""},
        {"a person alone: form count 0x7FFFFFFF", "person", Le({0x7FFFFFFF}), false, ""},
        {"a form alone: element count 0x7FFFFFFF in 4 bytes", "form", Le({0x7FFFFFFF}), false, ""},
        {"a form alone: 65535 elements", "form", Le({65535}), true, "65535"},
        {"truncated: a form missing", "result", Le({1, 2, 0}), false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CConjuResultat resultat;
        // Each target is filled before loading, so the checks below also prove that a failed load
        // leaves it empty rather than keeping its old contents.
        resultat.AjoutePersonne()->AjouteForme()->AjouteElement();
        CConjuPersonne personne;
        personne.AjouteForme();
        CConjuForme forme;
        forme.AjouteElement();
        bool threw = false;
        // The figure returned is checked below against 1 << 20 bytes (1 MiB), so a count such as
        // 0x7FFFFFFF must fail without memory being sized from it.
        const size_t largest = LargestAllocationDuring([&] {
            CMemFile file(k.bytes);
            CArchive ar(&file, CArchive::load);
            try {
                if (!std::strcmp(k.what, "result")) resultat.Serialize(ar);
                else if (!std::strcmp(k.what, "person")) personne.Serialize(ar);
                else forme.Serialize(ar);
            } catch (const CArchiveException& e) {
                // Only an end-of-file archive exception counts as the expected failure. Any other
                // cause leaves threw false, and other exception types leave the lambda.
                threw = e.m_cause == CArchiveException::endOfFile;
            }
            // Abort runs whether the load threw or not, ending the archive before it goes out of
            // scope.
            ar.Abort();
        });
        EXPECT_EQ(threw, !k.loads);
        EXPECT_LT(largest, 1u << 20);
        // A failed load leaves the result shaped "" and the person with no forms. A form holds
        // 65535 elements when it loaded, else 0.
        if (!std::strcmp(k.what, "result")) EXPECT_EQ(Shape(resultat), k.shape);
        else if (!std::strcmp(k.what, "person")) EXPECT_EQ(personne.NombreFormes(), 0);
        else EXPECT_EQ(std::to_string(forme.NombreElements()), k.loads ? k.shape : "0");
    }
}

}  // namespace
