// Every inflected form of every verb the engine lists (and of its numbered
// irregular verbs) against the Dutch hunspell dictionary: a word it
// rejects must be on the committed list of reasoned exceptions
// (HunspellExceptions.txt) as a form or as one of the verbs giving it, and
// that list holds nothing the dictionary now accepts. Without hunspell or its nl_NL dictionary the test fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurNeerlandais.h"
#include "NeerlandaisTables.h"
#include "TestFolder.h"

using namespace neerlandais;

namespace {

// The numbered irregular verbs and a verb of each class.
const char* const kIrreguliers[] = {
    "doen",    "gaan",     "hebben",   "staan",    "zijn",      "brengen",  "denken",  "zoeken",  "dunken",
    "kopen",   "scheren",  "wegen",    "vangen",   "worden",    "vriezen",  "verliezen", "zien", "weten",
    "komen",   "heten",    "wreken",   "zieden",   "durven",    "melken",   "delven",  "schuilen", "plegen",
    "raden",   "stoten",   "vragen",   "waaien",   "zeggen",    "zweren",   "prijzen", "scheppen", "schrikken",
    "stijven", "zullen",   "barbecuen", "creëren", "kunnen",    "moeten",   "mogen",   "willen",  "jagen",
    "rijden",  "bieden",   "sluiten",  "zingen",   "zwemmen",   "nemen",    "eten",    "zitten",  "houden",
    "helpen",  "slaan",    "skiën",    "kanoën",   "heffen",    "opheffen", "lachen",  "werken",
};

struct ListeMots {
    const char* const* mots;
    std::size_t n;
};

std::vector<std::string> TousLesVerbes()
{
    const ListeMots listes[] = {
        {kFauxPrefixes, std::size(kFauxPrefixes)},
        {kNonSeparables, std::size(kNonSeparables)},
        {kComposesInseparables, std::size(kComposesInseparables)},
        {kDeuxLectures, std::size(kDeuxLectures)},
        {kVerbesZijn, std::size(kVerbesZijn)},
        {kDeuxAuxiliaires, std::size(kDeuxAuxiliaires)},
        {kVoyelleLongueForte, std::size(kVoyelleLongueForte)},
        {kVoyelleLongueMixte, std::size(kVoyelleLongueMixte)},
        {kVoyelleLongueFaible, std::size(kVoyelleLongueFaible)},
        {kRedoublePluriel, std::size(kRedoublePluriel)},
        {kConsonneDoubleForte, std::size(kConsonneDoubleForte)},
        {kConsonneDoubleFaible, std::size(kConsonneDoubleFaible)},
        {kMixtes, std::size(kMixtes)},
        {kParticipesSansGeForts, std::size(kParticipesSansGeForts)},
        {kParticipesSansGeFaibles, std::size(kParticipesSansGeFaibles)},
        {kImpersonnels, std::size(kImpersonnels)},
        {kMeteo, std::size(kMeteo)},
        {kTroisiemesSeules, std::size(kTroisiemesSeules)},
        {kIrreguliers, std::size(kIrreguliers)},
    };
    std::vector<std::string> verbes;
    std::set<std::string> vus;
    for (const ListeMots& l : listes)
        for (std::size_t i = 0; i < l.n; ++i)
            if (vus.insert(l.mots[i]).second) verbes.push_back(l.mots[i]);
    return verbes;
}

std::string Utf8(const std::string& cp1252)
{
    return ConjuVersUtf8(CString(cp1252.c_str()));
}

// The words of text that hunspell -d nl_NL -l rejects; fails the test when
// hunspell cannot run.
std::set<std::string> Rejetes(const TestFolder& dossier, const std::vector<std::string>& mots)
{
    std::string texte;
    for (const std::string& m : mots) texte += m + "\n";
    dossier.Put("mots.txt", texte);
    const std::string commande = "hunspell -d nl_NL -l < '" + dossier.Linux("mots.txt") + "' > '" +
                                 dossier.Linux("rejetes.txt") + "' 2> '" + dossier.Linux("erreurs.txt") + "'";
    const int rc = std::system(commande.c_str());
    EXPECT_EQ(rc, 0) << "hunspell -d nl_NL did not run (installed by scripts/install-deps: hunspell hunspell-nl): "
                     << dossier.Get("erreurs.txt");
    std::set<std::string> rejetes;
    std::istringstream in(dossier.Get("rejetes.txt"));
    std::string ligne;
    while (std::getline(in, ligne))
        if (!ligne.empty()) rejetes.insert(ligne);
    return rejetes;
}

struct Exceptions {
    std::map<std::string, std::string> verbes;  // verb -> reason (UTF-8)
    std::map<std::string, std::string> formes;  // form -> reason
};

Exceptions LitExceptions()
{
    Exceptions e;
    std::ifstream in(DUTCH_EXCEPTIONS);
    EXPECT_TRUE(in.good()) << "HunspellExceptions.txt";
    std::string ligne;
    int numero = 0;
    while (std::getline(in, ligne)) {
        ++numero;
        if (ligne.empty() || ligne[0] == '#') continue;
        std::istringstream l(ligne);
        std::string genre, mot;
        l >> genre >> mot;
        const auto diese = ligne.find('#');
        const std::string raison = diese == std::string::npos ? "" : ligne.substr(diese + 1);
        EXPECT_TRUE((genre == "verb" || genre == "form") && !mot.empty()) << "line " << numero << ": " << ligne;
        EXPECT_GT(raison.find_first_not_of(' '), 0u) << "line " << numero << " gives no reason: " << ligne;
        EXPECT_NE(raison.find_first_not_of(' '), std::string::npos) << "line " << numero << " gives no reason";
        (genre == "verb" ? e.verbes : e.formes)[mot] = raison;
    }
    return e;
}

TEST(NeerlandaisOracle, EveryFormIsDutch)
{
    TestFolder dossier;
    const Exceptions exceptions = LitExceptions();
    const std::vector<std::string> verbes = TousLesVerbes();

    // The oracle itself: a known word passes, a made-up participle does not.
    const std::set<std::string> temoins = Rejetes(dossier, {"gewerkt", "gehefen"});
    ASSERT_EQ(temoins, std::set<std::string>{"gehefen"}) << "hunspell -d nl_NL does not answer as expected";

    // The infinitives: a verb the dictionary lacks is listed once.
    std::vector<std::string> infinitifs;
    for (const std::string& v : verbes) infinitifs.push_back(Utf8(v));
    const std::set<std::string> inconnus = Rejetes(dossier, infinitifs);
    for (const std::string& v : inconnus)
        EXPECT_TRUE(exceptions.verbes.count(v)) << "verb the dictionary lacks, not on the list: " << v;

    // Every form of every verb; a listed verb's forms are its own matter.
    std::map<std::string, std::set<std::string>> origine;  // form -> verbs giving it
    std::vector<std::string> formes;
    CConjugueurNeerlandais c;
    for (const std::string& v : verbes) {
        CStringArray a;
        c.EnumereFormesFlechies(v.c_str(), &a);
        EXPECT_GT(a.GetSize(), 0) << Utf8(v);
        for (INT_PTR i = 0; i < a.GetSize(); ++i) {
            // "hebt/heeft" is two words in one element.
            std::istringstream mots(a[i].str());
            std::string mot;
            while (std::getline(mots, mot, '/')) {
                const std::string u = Utf8(mot);
                auto& verbesDeLaForme = origine[u];
                if (verbesDeLaForme.empty()) formes.push_back(u);
                verbesDeLaForme.insert(Utf8(v));
            }
        }
    }
    const std::set<std::string> rejetes = Rejetes(dossier, formes);
    std::set<std::string> verbesRejetes;
    for (const std::string& f : rejetes) {
        bool tousListes = true;
        for (const std::string& v : origine[f]) {
            tousListes = tousListes && exceptions.verbes.count(v) > 0;
            verbesRejetes.insert(v);
        }
        EXPECT_TRUE(tousListes || exceptions.formes.count(f))
            << "rejected form " << f << " of " << *origine[f].begin();
    }
    for (const auto& [f, raison] : exceptions.formes)
        EXPECT_TRUE(rejetes.count(f)) << "listed form no longer given or now accepted: " << f;
    for (const auto& [v, raison] : exceptions.verbes)
        EXPECT_TRUE(verbesRejetes.count(v)) << "listed verb whose forms the dictionary all accepts: " << v;
}

}  // namespace
