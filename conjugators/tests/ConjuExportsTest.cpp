// The test conjugator through its library's exports, as a program drives it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CConjuBibliotheque.h"
#include "ConjuContrat.h"
#include "NotifierLog.h"
#include "TestFolder.h"

namespace {

// The folders come from the ESSAI_DIR and REFUSED_DIR build macros: kEssai holds the libraries
// that load, and kRefused holds the ones Charge must turn away (ConjuSansExport.so,
// ConjuVersion999.so).
const std::string kEssai = ESSAI_DIR;
const std::string kRefused = REFUSED_DIR;

// Whether the file is mapped into this process.
bool Mapped(const std::string& path)
{
    // Each line of /proc/self/maps that maps a file ends with that file's path. A plain substring
    // search is enough, though it also matches a longer path that contains this one.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(path) != std::string::npos) return true;
    return false;
}

// Persons are joined with " | " and each person's forms with " / ", read through FormeEcrite.
// Person 0 with forms "je paie" and "je paye" and person 1 with "tu paies" give "je paie / je paye
// | tu paies", and an empty result gives "".
std::string Written(const CConjuBibliotheque& b)
{
    std::string out;
    for (int p = 0; p < b.NombrePersonnes(); ++p) {
        if (p) out += " | ";
        for (int f = 0; f < b.NombreFormes(p); ++f) out += (f ? " / " : "") + b.FormeEcrite(p, f).str();
    }
    return out;
}

std::string JoinExports(const CStringArray& a)
{
    std::string out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? "," : "") + a[i].str();
    return out;
}

TEST(ConjuExports, DriveTheTestConjugator)
{
    CConjuBibliotheque b;
    CString why;
    ASSERT_TRUE(b.Charge((kEssai + "/VerbsItalian.so").c_str(), "ITA", &why)) << why.str();
    EXPECT_EQ(b.GetVersionNumber(), 1000);
    EXPECT_EQ(b.GetLangue(), "ITA");
    EXPECT_EQ(b.SpecialInformation(), 0);  // before any conjugation

    CStringArray a;
    a.Add("left over");
    b.EnumereModes(&a);
    b.EnumereModes(&a);
    EXPECT_EQ(JoinExports(a), "Indicatif,Participe,Infinitif");
    b.EnumereTemps(0, &a);
    b.EnumereTemps(0, &a);
    EXPECT_EQ(JoinExports(a), "Présent,Passé composé,Imparfait");
    // The library has three modes, so mode 3 is out of range: the list comes back empty, and the
    // tenses put there by the calls just above are gone too.
    b.EnumereTemps(3, &a);
    EXPECT_EQ(JoinExports(a), "");
    // A null array must only be accepted without a crash; nothing is checked after it.
    b.EnumereModes(nullptr);

    // "Parler" with a capital letter is still conjugable, while "par" is refused.
    EXPECT_TRUE(b.Conjugable("Parler"));
    EXPECT_FALSE(b.Conjugable("par"));

    // The cases show the parameters through their results. With options 2 and aux 2, "passer" gets
    // both auxiliaries; with aux 0 and options 1 it gets only the participle. variantes 0 keeps
    // one spelling of "payer". Options 4 drops the "..." persons of "neiger". Options 8 and 9
    // refuse "xyz" without a message. A bad mode or tense also fails, but with no message.
    struct Case {
        const char* verbe;
        int mode, temps, aux, variantes, options;
        bool ok;
        const char* written;
        size_t messages;
    } cases[] = {
        {"parler", 0, 0, 2, 2, 0, true, "je parle | tu parles | il parle | nous parlons | vous parlez | ils parlent", 0},
        {"aimer", 0, 1, 2, 2, 0, true, "j'ai aimé | tu as aimé | il a aimé | nous avons aimé | vous avez aimé | ils ont aimé", 0},
        {"passer", 0, 1, 2, 2, 2, true,
         "j'ai passé / je suis passé | tu as passé / es passé | il a passé / est passé | nous avons passé / sommes passé"
         " | vous avez passé / êtes passé | ils ont passé / sont passé", 0},
        {"passer", 0, 1, 0, 2, 1, true, "passé | passé | passé | passé | passé | passé", 0},
        {"payer", 0, 0, 2, 2, 0, true,
         "je paie / je paye | tu paies / tu payes | il paie / il paye | nous payons | vous payez | ils paient / ils payent", 0},
        {"payer", 0, 0, 2, 0, 0, true, "je paie | tu paies | il paie | nous payons | vous payez | ils paient", 0},
        {"neiger", 0, 2, 2, 2, 0, true, "... | ... | il neigait | ... | ... | ...", 0},
        {"neiger", 0, 2, 2, 2, 4, true, "il neigait", 0},
        {"neiger", 1, 0, 2, 2, 0, true, "neigé", 0},
        {"neiger", 2, 0, 2, 2, 0, true, "neiger", 0},
        {"xyz", 0, 0, 2, 2, 0, false, "", 1},
        {"xyz", 0, 0, 2, 2, 8, false, "", 0},
        {"xyz", 0, 0, 2, 2, 9, false, "", 0},
        {"", 0, 0, 2, 2, 0, false, "", 1},
        {"parler", 3, 0, 2, 2, 0, false, "", 0},
        {"parler", -1, 0, 2, 2, 0, false, "", 0},
        {"parler", 1, 1, 2, 2, 0, false, "", 0},
        {"parler", 0, -1, 2, 2, 0, false, "", 0},
        {"parler", 0, 3, 2, 2, 0, false, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.verbe) + " " + std::to_string(k.mode) + " " + std::to_string(k.temps) + " options " +
                     std::to_string(k.options));
        // The result is filled before every case, so the empty Written and the zero person count
        // of a failing case show that a failure clears the earlier result. The log is made after
        // this call, so the setup conjugation adds nothing to its count.
        ASSERT_TRUE(b.Conjugue("parler", 0, 0, 0, 2, 2, 0));  // something to empty
        NotifierLog log;
        EXPECT_EQ(b.Conjugue(k.verbe, 0, k.mode, k.temps, k.aux, k.variantes, k.options), k.ok);
        EXPECT_EQ(Written(b), k.written);
        if (!k.ok) {
            EXPECT_EQ(b.NombrePersonnes(), 0);
        }
        ASSERT_EQ(log.texts.size(), k.messages);
        if (k.messages) {
            // The accented byte is split from "fini" because a hex escape keeps reading hex
            // digits: "\xE9fini" would take the 'f' into the escape.
            EXPECT_EQ(log.texts[0], std::string("Verbe non conjugable (groupe non d\xE9") + "fini): " + k.verbe);
            // Masking with MB_TYPEMASK keeps only the button type: the message must be a plain OK
            // box.
            EXPECT_EQ(log.types[0] & MB_TYPEMASK, MB_OK);
        }
    }
    // Indices that do not exist.
    ASSERT_TRUE(b.Conjugue("parler", 0, 0, 0, 2, 2, 0));
    EXPECT_EQ(b.SpecialInformation(), 7);
    // "parler" gives persons 0 to 5, person 0 has one form, and that form has two elements. So
    // person 6, form 1 and element 2 are just past the end, and a negative index is before the
    // start; each answers 0, "", -1 or false.
    EXPECT_EQ(b.NombreFormes(6), 0);
    EXPECT_EQ(b.NombreFormes(-1), 0);
    EXPECT_EQ(b.NombreElements(0, 1), 0);
    EXPECT_EQ(b.NombreElements(-1, 0), 0);
    EXPECT_EQ(b.AccesElementChaine(0, 0, 2), "");
    EXPECT_EQ(b.AccesElementChaine(0, -1, 0), "");
    EXPECT_EQ(b.AccesElementType(0, 0, 2), -1);
    EXPECT_EQ(b.AccesElementType(9, 0, 0), -1);
    EXPECT_FALSE(b.AccesElementEspaceApres(0, 0, 2));
    EXPECT_EQ(b.AccesElementType(0, 0, 0), 1);
    EXPECT_TRUE(b.AccesElementEspaceApres(0, 0, 0));
    EXPECT_EQ(b.AccesElementType(0, 0, 1), 0);
    // A failure keeps the special information.
    EXPECT_FALSE(b.Conjugue("xyz", 0, 0, 0, 2, 2, 8));
    EXPECT_EQ(b.SpecialInformation(), 7);
    EXPECT_EQ(b.AccesElementChaine(0, 0, 0), "");
}

TEST(ConjuExports, LongAndEmptyStringsBothWays)
{
    CConjuBibliotheque b;
    CString why;
    ASSERT_TRUE(b.Charge((kEssai + "/VerbsFrench.so").c_str(), "FRA", &why)) << why.str();
    // The verb is 300 characters long: 298 'v' followed by "er". Mode 2 gives it back whole, and
    // mode 1 replaces the two-letter ending with one accented byte, so long strings cross the
    // export intact in both directions. An empty verb is refused, and then element 0 reads "".
    const std::string longVerb = std::string(298, 'v') + "er";
    struct Case {
        std::string verbe;
        int mode;
        bool ok;
        std::string first;
    } cases[] = {
        {longVerb, 2, true, longVerb},
        {longVerb, 1, true, std::string(298, 'v') + "\xE9"},
        {"", 2, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.verbe.size());
        EXPECT_EQ(b.Conjugable(k.verbe.c_str()), k.ok);
        EXPECT_EQ(b.Conjugue(k.verbe.c_str(), 0, k.mode, 0, 2, 2, 8), k.ok);
        EXPECT_EQ(b.AccesElementChaine(0, 0, 0).str(), k.first);
    }
}

TEST(ConjuExports, TwoLibrariesStayApartAndReload)
{
    CConjuBibliotheque ita, fra;
    CString why;
    ASSERT_TRUE(ita.Charge((kEssai + "/VerbsItalian.so").c_str(), "ITA", &why)) << why.str();
    ASSERT_TRUE(fra.Charge((kEssai + "/VerbsFrench.so").c_str(), "FRA", &why)) << why.str();
    // Each object holds its own function pointers, taken from its own library, so the two engines
    // cannot share a result.
    EXPECT_NE(ita.Conjugue, fra.Conjugue);
    ASSERT_TRUE(ita.Conjugue("parler", 0, 0, 0, 2, 2, 0));
    // In the French library, mode 0, tense 1 with options 4 leaves a single person, whose element
    // 1 is the auxiliary "a".
    ASSERT_TRUE(fra.Conjugue("neiger", 0, 0, 1, 2, 2, 4));
    EXPECT_EQ(ita.AccesElementChaine(0, 0, 1), "parle");
    EXPECT_EQ(ita.NombrePersonnes(), 6);
    EXPECT_EQ(fra.AccesElementChaine(0, 0, 1), "a");
    EXPECT_EQ(fra.NombrePersonnes(), 1);
    EXPECT_EQ(ita.GetLangue(), "ITA");
    EXPECT_EQ(fra.GetLangue(), "FRA");

    // Load, unload, load: a new engine object each time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fra.Libere();
        EXPECT_FALSE(Mapped(kEssai + "/VerbsFrench.so"));
        ASSERT_TRUE(fra.Charge((kEssai + "/VerbsFrench.so").c_str(), "FRA", &why)) << why.str();
        EXPECT_EQ(fra.NombrePersonnes(), 0);
        EXPECT_EQ(fra.SpecialInformation(), 0);
        ASSERT_TRUE(fra.Conjugue("aimer", 0, 2, 0, 2, 2, 0));
        EXPECT_EQ(fra.FormeEcrite(0, 0), "aimer");
    }
    EXPECT_EQ(ita.AccesElementChaine(0, 0, 1), "parle");
}

TEST(ConjuExports, Contract)
{
    // CONJU_LIBRARY_PATH and CONJU_CODE name the library this build targets, with "pay" as its
    // refused word. The French test library gets an empty string rather than null, so the refusal
    // checks run on "".
    ExpectConjuContrat(CONJU_LIBRARY_PATH, CONJU_CODE, "payer", "pay");
    ExpectConjuContrat((kEssai + "/VerbsFrench.so").c_str(), "FRA", "neiger", "");
}

TEST(ConjuExports, TheThirteenNamesOnly)
{
    // Exactly the thirteen Conju* names must resolve. The global, the factory and the class
    // symbols (mangled C++ names) must not be visible from outside the library.
    HMODULE module = LoadLibrary((kEssai + "/VerbsItalian.so").c_str());
    ASSERT_NE(module, nullptr);
    for (const char* name : {"ConjuGetVersionNumber", "ConjuGetLangue", "ConjuConjugable", "ConjuEnumereModes",
                             "ConjuEnumereTemps", "ConjuConjugue", "ConjuNombrePersonnes", "ConjuNombreFormes",
                             "ConjuNombreElements", "ConjuAccesElementChaine", "ConjuAccesElementType",
                             "ConjuAccesElementEspaceApres", "ConjuSpecialInformation"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    for (const char* name : {"g_Conjugueur", "_Z26ConjuObjetDeLaBibliothequev", "_ZN11CConjugueur12VideResultatEv",
                             "_ZTV16CConjugueurEssai"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ConjuExports, RefusedLibrariesLeaveNothingLoaded)
{
    // The folder holds a text file named like a library, so Charge meets a file that exists but
    // cannot be loaded.
    TestFolder folder;
    folder.Put("VerbsDutch.so", "not a library");
    const CString winPath = UnmapPath(kEssai + "/VerbsItalian.so");
    struct Case {
        std::string path;
        const char* code;
        const char* reason;
    } cases[] = {
        {"VerbsItalian.so", "ITA", "not a full path: VerbsItalian.so"},
        {"plugins\\VerbsItalian.so", "ITA", "not a full path"},
        {kEssai + "/VerbsSpanish.so", "ESP", "no library at"},
        {folder.Linux() + "/VerbsDutch.so", "DUT", "not a loadable library"},
        {kRefused + "/ConjuSansExport.so", "ITA", "lacks the export ConjuSpecialInformation"},
        {kRefused + "/ConjuVersion999.so", "ITA", "answers version 999, not 1000"},
        {kEssai + "/VerbsItalian.so", "FRA", "conjugates ITA, not FRA"},
        {winPath.str(), "ALL", "conjugates ITA, not ALL"},
    };
    // Whatever the reason for a refusal, the object must not be loaded, Conjugue must stay null,
    // and none of the test libraries may remain mapped.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        CConjuBibliotheque b;
        CString why;
        EXPECT_FALSE(b.Charge(k.path.c_str(), k.code, &why));
        EXPECT_NE(why.Find(k.reason), -1) << why.str();
        EXPECT_FALSE(b.EstChargee());
        EXPECT_EQ(b.Conjugue, nullptr);
        EXPECT_FALSE(Mapped(kEssai + "/VerbsItalian.so"));
        EXPECT_FALSE(Mapped(kRefused + "/ConjuSansExport.so"));
        EXPECT_FALSE(Mapped(kRefused + "/ConjuVersion999.so"));
    }
    // The windows-style path of a good library loads.
    CConjuBibliotheque b;
    CString why;
    EXPECT_TRUE(b.Charge(winPath, "ITA", &why)) << why.str();
    // ConjuNomBibliotheque maps a language code to a library's base name. Lower-case "ita" gives
    // null, so codes must be upper case.
    EXPECT_EQ(ConjuNomBibliotheque("ALL"), std::string("VerbsGerman"));
    EXPECT_EQ(ConjuNomBibliotheque("AME"), std::string("VerbsAmerican"));
    EXPECT_EQ(ConjuNomBibliotheque("ita"), nullptr);
}

}  // namespace
