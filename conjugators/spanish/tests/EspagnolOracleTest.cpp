// The Spanish engine against hunspell (hunspell-es, in scripts/install-deps):
// every form that EnumereFormesFlechies lists for the verbs of
// bench/verbs/ESP.txt (the engine's lists and the verbs its rules name) is
// checked with `hunspell -d es_ES -l`. Each rejected word stands in
// hunspell-exceptions.txt with its reason, or its verb does when the
// dictionary lacks the verb; any other rejected word, and an entry that is
// no longer rejected, fails. Without hunspell or its Spanish dictionary the
// test fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjugueurEspagnol.h"
#include "ConjuIdentite.h"
#include "ConjuVocabulaire.h"
#include "CodePage.h"
#include "TestFolder.h"

namespace {

std::string Lance(const std::string& commande, int* statut)
{
    std::string sortie;
    FILE* tube = ::popen(commande.c_str(), "r");
    if (!tube) {
        *statut = -1;
        return sortie;
    }
    char tampon[65536];
    for (size_t n; (n = std::fread(tampon, 1, sizeof tampon, tube)) > 0;) sortie.append(tampon, n);
    const int s = ::pclose(tube);
    *statut = s >= 0 && (s & 0x7F) == 0 ? (s >> 8) & 0xFF : -1;
    return sortie;
}

std::string Convertit(const std::string& texte, UINT de, UINT vers)
{
    std::u16string large(texte.size() + 1, u'\0');
    const int n = MultiByteToWideChar(de, 0, texte.data(), static_cast<int>(texte.size()), large.data(),
                                      static_cast<int>(large.size()));
    std::string sortie(static_cast<size_t>(n > 0 ? n : 0) * 3 + 1, '\0');
    const int m = WideCharToMultiByte(vers, 0, large.data(), n, sortie.data(), static_cast<int>(sortie.size()),
                                      nullptr, nullptr);
    sortie.resize(static_cast<size_t>(m > 0 ? m : 0));
    return sortie;
}

std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::istringstream flux(texte);
    for (std::string l; std::getline(flux, l);) lignes.push_back(l);
    return lignes;
}

}  // namespace

TEST(EspagnolOracle, HunspellAcceptsEveryForm)
{
    int statut = 0;
    const std::string essai = Lance("echo hablar | hunspell -d es_ES -l 2>&1", &statut);
    ASSERT_EQ(statut, 0) << "hunspell with hunspell-es (see scripts/install-deps) is needed: " << essai;
    ASSERT_EQ(essai, "") << "hunspell -d es_ES rejects hablar: " << essai;

    // Every verb's forms, UTF-8, with the verbs that give each.
    std::ifstream liste(ESPAGNOL_VERBES);
    ASSERT_TRUE(liste) << ESPAGNOL_VERBES;
    std::map<std::string, std::set<std::string>> verbesDe;
    std::map<std::string, std::set<std::string>> formesDe;
    int nombreVerbes = 0;
    for (std::string verbe; std::getline(liste, verbe);) {
        if (verbe.empty() || verbe[0] == '#') continue;
        ++nombreVerbes;
        CConjugueurEspagnol c;
        CStringArray formes;
        c.EnumereFormesFlechies(CString(Convertit(verbe, CP_UTF8, 1252)), &formes);
        EXPECT_GT(formes.GetSize(), 0) << verbe;
        for (int i = 0; i < formes.GetSize(); ++i) {
            const std::string forme = Convertit(formes[i].str(), 1252, CP_UTF8);
            verbesDe[forme].insert(verbe);
            formesDe[verbe].insert(forme);
        }
    }
    ASSERT_GT(nombreVerbes, 900);

    TestFolder dossier;
    std::string mots;
    for (const auto& [forme, verbes] : verbesDe) mots += forme + "\n";
    dossier.Put("formes.txt", mots);
    const std::string rejets = Lance("hunspell -d es_ES -i UTF-8 -l < '" + dossier.Linux("formes.txt") + "'", &statut);
    ASSERT_EQ(statut, 0);
    std::set<std::string> rejetes;
    for (const std::string& l : Lignes(rejets))
        if (!l.empty()) rejetes.insert(l);

    // "word<TAB>reason", or "*verb<TAB>reason" for a verb the dictionary lacks.
    std::ifstream fichier(ESPAGNOL_TESTS_DIR "/hunspell-exceptions.txt");
    ASSERT_TRUE(fichier);
    std::map<std::string, std::string> mots_exceptes;
    std::map<std::string, std::string> verbes_exceptes;
    for (std::string ligne; std::getline(fichier, ligne);) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const size_t tab = ligne.find('\t');
        ASSERT_NE(tab, std::string::npos) << "no reason: " << ligne;
        ASSERT_LT(tab + 1, ligne.size()) << "no reason: " << ligne;
        const std::string cle = ligne.substr(0, tab);
        if (cle[0] == '*') verbes_exceptes[cle.substr(1)] = ligne.substr(tab + 1);
        else mots_exceptes[cle] = ligne.substr(tab + 1);
    }

    std::set<std::string> verbesRejetes;
    for (const std::string& mot : rejetes) {
        bool excepte = mots_exceptes.count(mot) > 0;
        for (const std::string& v : verbesDe[mot]) {
            if (verbes_exceptes.count(v)) {
                excepte = true;
                verbesRejetes.insert(v);
            }
        }
        if (!excepte) {
            std::string verbes;
            for (const std::string& v : verbesDe[mot]) verbes += " " + v;
            ADD_FAILURE() << "hunspell rejects " << mot << " (of" << verbes << ")";
        }
    }
    for (const auto& [mot, raison] : mots_exceptes)
        EXPECT_TRUE(rejetes.count(mot)) << "listed but accepted or no longer made: " << mot;
    for (const auto& [verbe, raison] : verbes_exceptes)
        EXPECT_TRUE(verbesRejetes.count(verbe)) << "verb listed but none of its forms is rejected: " << verbe;
}

// The verbs of the es_ES dictionary (see WholeDictionaryVocabulary).
static std::vector<std::string> VerbesEspagnols(const std::string& dic)
{
    return VerbesDuDictionnaire(dic, [](const std::string& mot, const std::string& d) {
        if (mot.size() < 3 || d.find('R') == std::string::npos) return false;
        const std::string fin = mot.substr(mot.size() - 2);
        return fin == "ar" || fin == "er" || fin == "ir";
    });
}

// Every verb of the es_ES dictionary (a word in -ar, -er or -ir carrying its
// conjugation flag R), every form of the simple tenses, the imperative, the
// gerund and the participle: hunspell accepts it, or it stands in
// vocabulario-excepciones.txt.
TEST(EspagnolOracle, WholeDictionaryVocabulary)
{
    const std::string dic = "/usr/share/hunspell/es_ES.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the es_ES dictionary (hunspell-es) is not installed";
    const std::vector<std::string> verbes = VerbesEspagnols(dic);
    ASSERT_GE(verbes.size(), 2000u);
    const auto formes = FormesDesTemps<CConjugueurEspagnol>(verbes, {0, 1, 2, 3, 4, 10, 11, 12, 18, 21, 23});
    if (const char* chemin = std::getenv("ESPAGNOL_FORMES_DUMP")) {
        std::ofstream out(chemin);
        for (const auto& [v, fs] : formes)
            for (const std::string& f : fs) out << v << '\t' << f << '\n';
    }
    ExpectVocabulaire("es_ES", formes, ESPAGNOL_TESTS_DIR "/vocabulario-excepciones.txt", "ESPAGNOL_VOCABULAIRE_DUMP",
                      1);
}

// Every verb of the es_ES dictionary, every word of every tense: built on the
// verb asked (ConjuIdentite.h), or the verb stands in
// identidad-excepciones.txt with the reason.
TEST(EspagnolIdentite, WholeDictionary)
{
    const std::string dic = "/usr/share/hunspell/es_ES.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the es_ES dictionary (hunspell-es) is not installed";
    const std::vector<std::string> verbes = VerbesEspagnols(dic);
    ASSERT_GE(verbes.size(), 2000u);
    CConjugueurEspagnol langue;
    const ReglesIdentite regles{{"ar", "er", "ir", "ír"}, {}, {{"ser", {"er", "es", "fu"}}, {"caber", {"quep"}}}};
    ExpectIdentite("Spanish", FormesJointes(langue, verbes, {}), regles,
                   ESPAGNOL_TESTS_DIR "/identidad-excepciones.txt");
}
