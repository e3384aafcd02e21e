// The whole table against a German spelling dictionary: every inflected
// form of every verb of the word lists goes through `hunspell -d de_DE -l`,
// and each word it rejects must be on FormesRares.txt, the reasoned list of
// rare, old or dictionary-less forms. hunspell is a test dependency: a
// machine without it fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AllemandListes.h"
#include "CConjuBibliotheque.h"
#include "CConjugueurAllemand.h"
#include "ConjuTexte.h"
#include "TestFolder.h"

namespace {

// The verbs of every list of verbs, each once (case-blind).
std::vector<CString> VerbesDesListes()
{
    const ListeMots* listes[] = {
        &kVerbesNonSepares,     &kVerbesDeuxLectures,   &kVerbesFauxPrefixes,    &kVerbesEtre1,
        &kVerbesEtre2,          &kVerbesEtreSepares1,   &kVerbesEtreSepares2,    &kVerbesDeuxAuxiliaires,
        &kVerbesImpersonnels,   &kVerbesEs,             &kVerbesEsEntiers,       &kVerbesEsSie,
        &kVerbesDefectifs,      &kVerbesReflechisDatif, &kVerbesReciproques,     &kTroisiemesPersonnesA,
        &kTroisiemesPersonnesB, &kTroisiemesPersonnesC, &kTroisiemesPersonnesD,
    };
    std::vector<CString> verbes;
    std::set<std::string> vus;
    for (const ListeMots* liste : listes)
        for (const char* mot : liste->Mots()) {
            std::string cle(mot);
            for (char& c : cle) c = ConjuMinuscule(c);
            if (vus.insert(cle).second) verbes.emplace_back(mot);
        }
    return verbes;
}

// word -> reason, from the UTF-8 file: "word  # reason", blank lines and
// lines starting with # skipped; "verb: X" lines go to *verbes.
std::map<std::string, std::string> FormesAdmises(const char* chemin, std::set<std::string>* verbes)
{
    std::map<std::string, std::string> admises;
    std::ifstream in(chemin);
    std::string ligne;
    while (std::getline(in, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const auto diese = ligne.find('#');
        std::string mot = ligne.substr(0, diese);
        while (!mot.empty() && (mot.back() == ' ' || mot.back() == '\t')) mot.pop_back();
        if (mot.rfind("verb: ", 0) == 0) {
            verbes->insert(mot.substr(6));
            continue;
        }
        admises[mot] = diese == std::string::npos ? "" : ligne.substr(diese + 1);
    }
    return admises;
}

}  // namespace

TEST(AllemandOracle, HunspellKnowsEveryFormOrItIsAReasonedRareForm)
{
    ASSERT_EQ(std::system("command -v hunspell >/dev/null 2>&1"), 0) << "hunspell is not installed";
    ASSERT_EQ(std::system("hunspell -D 2>&1 | grep -q de_DE"), 0) << "the de_DE dictionary is not installed";

    const std::vector<CString> verbes = VerbesDesListes();
    ASSERT_GT(verbes.size(), 1500u);
    std::map<std::string, std::set<std::string>> origine;  // form (UTF-8) -> the verbs that give it
    for (const CString& verbe : verbes) {
        CStringArray formes;
        CConjugueurAllemand langue;
        langue.EnumereFormesFlechies(verbe, &formes);
        // "anwackel", kept as written, is no verb at all.
        if (langue.Conjugable(verbe)) {
            EXPECT_GT(formes.GetSize(), 0) << verbe.str();
        }
        for (INT_PTR i = 0; i < formes.GetSize(); ++i)
            origine[ConjuVersUtf8(formes[i])].insert(ConjuVersUtf8(verbe));
    }

    TestFolder dossier;
    const std::string entree = dossier.Linux("formes.txt");
    const std::string sortie = dossier.Linux("rejetees.txt");
    {
        std::ofstream out(entree);
        for (const auto& [forme, verbe] : origine) out << forme << '\n';
    }
    const std::string commande = "hunspell -i UTF-8 -d de_DE -l < '" + entree + "' > '" + sortie + "'";
    ASSERT_EQ(std::system(commande.c_str()), 0) << commande;

    std::set<std::string> verbesAdmis;
    const std::map<std::string, std::string> admises = FormesAdmises(GERMAN_RARE_FORMS, &verbesAdmis);
    ASSERT_FALSE(admises.empty()) << GERMAN_RARE_FORMS;
    std::ifstream in(sortie);
    std::string mot;
    std::set<std::string> rejetees;
    while (std::getline(in, mot))
        if (!mot.empty()) rejetees.insert(mot);
    std::string fautes;
    std::set<std::string> verbesRejetes;
    for (const std::string& r : rejetees) {
        const auto o = origine.find(r);
        bool admise = admises.count(r) != 0;
        if (o != origine.end())
            for (const std::string& v : o->second) {
                if (verbesAdmis.count(v)) {
                    admise = true;
                    verbesRejetes.insert(v);
                }
            }
        if (!admise) fautes += r + "  # " + (o != origine.end() ? *o->second.begin() : std::string("?")) + "\n";
    }
    EXPECT_TRUE(fautes.empty()) << "forms hunspell rejects that are not on the list of rare forms:\n" << fautes;
    // The list keeps no entry that the dictionary now accepts.
    std::string perimees;
    for (const auto& [forme, raison] : admises)
        if (!rejetees.count(forme)) perimees += forme + "\n";
    for (const std::string& v : verbesAdmis)
        if (!verbesRejetes.count(v)) perimees += "verb: " + v + "\n";
    EXPECT_TRUE(perimees.empty()) << "rare forms the table no longer gives or hunspell accepts:\n" << perimees;
}
