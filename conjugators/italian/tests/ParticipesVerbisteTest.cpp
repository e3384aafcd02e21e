// Our past participle against verbiste's (french-conjugator --lang=it) for
// every Italian verb it knows: one of its masculine singulars, or a case
// of ParticipesDocumentes.txt, where a line names the verb, our participle,
// verbiste's (several joined by "/") and the rule of ours that holds. The test fails when verbiste
// is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurItalien.h"
#include "ItalienVerbiste.h"

namespace {

struct CasDocumente {
    std::string notre;
    std::string verbiste;
};

// verb, ours, verbiste's (UTF-8), then the rule; "#" starts a comment.
std::map<std::string, CasDocumente> LitCasDocumentes(const std::string& chemin)
{
    std::map<std::string, CasDocumente> cas;
    std::ifstream in(chemin);
    std::string ligne;
    while (std::getline(in, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        std::istringstream mots(ligne);
        std::string verbe;
        CasDocumente c;
        mots >> verbe >> c.notre >> c.verbiste;
        std::string regle;
        std::getline(mots, regle);
        EXPECT_FALSE(c.verbiste.empty() || regle.find_first_not_of(' ') == std::string::npos)
            << "a documented case names verbiste's participle and the rule: " << ligne;
        cas[verbe] = c;
    }
    return cas;
}

}  // namespace

TEST(ItalienVerbiste, ParticiplesOfEveryVerbisteVerb)
{
    const SortieVerbiste& sortie = Verbiste();
    ASSERT_EQ(sortie.statutListe, 0) << "verbiste (french-conjugator) is needed: scripts/install-deps installs it";
    const std::vector<std::string>& verbes = sortie.verbes;
    ASSERT_EQ(verbes.size(), 252u);
    ASSERT_EQ(sortie.statutConjugaisons, 0);
    // The first line after each "- participle past:" holds masculine
    // singulars, separated by ", ".
    std::vector<std::vector<std::string>> participes;
    const std::vector<std::string>& lignes = sortie.lignes;
    for (size_t i = 0; i < lignes.size(); ++i) {
        if (lignes[i].rfind("=== ", 0) == 0) participes.emplace_back();
        else if (lignes[i] == "- participle past:" && !participes.empty() && i + 1 < lignes.size())
            for (size_t debut = 0; debut <= lignes[i + 1].size();) {  // "preveduto, previsto"
                size_t fin = lignes[i + 1].find(", ", debut);
                if (fin == std::string::npos) fin = lignes[i + 1].size();
                participes.back().push_back(lignes[i + 1].substr(debut, fin - debut));
                debut = fin + 2;
            }
    }
    ASSERT_EQ(participes.size(), verbes.size());

    const auto documentes = LitCasDocumentes(std::string(ITALIAN_TESTS_DIR) + "/ParticipesDocumentes.txt");
    int compares = 0;
    for (size_t i = 0; i < verbes.size(); ++i) {
        const std::string& v = verbes[i];
        const std::vector<std::string>& siens = participes[i];
        SCOPED_TRACE(v);
        ASSERT_FALSE(siens.empty()) << "no participle from verbiste";
        std::string sien = siens[0];
        for (size_t k = 1; k < siens.size(); ++k) sien += "/" + siens[k];
        CString verbe1252;
        ASSERT_TRUE(ConjuDepuisUtf8(v.c_str(), &verbe1252));
        CConjugueurItalien c;
        ASSERT_TRUE(c.ConjugueIndex(verbe1252, 20, 2, 2, CONJU_SANS_MESSAGE));
        const std::string notre = ConjuVersUtf8(c.m_strParticipe);
        ++compares;
        auto cas = documentes.find(v);
        if (std::find(siens.begin(), siens.end(), notre) != siens.end()) {
            EXPECT_EQ(cas, documentes.end()) << "documented, but the participles agree: " << notre;
            continue;
        }
        if (cas == documentes.end()) {
            ADD_FAILURE() << "ours " << notre << ", verbiste's " << sien << ": neither mended nor documented";
            continue;
        }
        EXPECT_EQ(cas->second.notre, notre);
        EXPECT_EQ(cas->second.verbiste, sien);
    }
    EXPECT_EQ(compares, 252);
    for (const auto& [v, cas] : documentes)
        EXPECT_NE(std::find(verbes.begin(), verbes.end(), v), verbes.end()) << v << ": documented, not in verbiste's list";
}
