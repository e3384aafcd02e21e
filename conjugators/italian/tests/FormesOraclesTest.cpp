// The simple tenses against two oracles. verbiste (french-conjugator
// --lang=it): for each of its verbs, each of our forms, main or alternative,
// of its simple tenses is one of verbiste's for the person, or a case of
// FormesDocumentees.txt. hunspell -d it_IT: every inflected form of every
// other verb of our word lists is a word of the dictionary, or a case of
// MotsDocumentes.txt. Both tests fail when their oracle is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueurItalien.h"
#include "CConjugueurItalienListes.h"
#include "ConjuIdentite.h"
#include "ConjuVocabulaire.h"
#include "ItalienVerbiste.h"
#include "TestFolder.h"

namespace {

std::vector<std::string> Coupe(const std::string& texte, const std::string& separateur)
{
    std::vector<std::string> out;
    if (texte.empty()) return out;
    for (size_t debut = 0;;) {
        const size_t fin = texte.find(separateur, debut);
        out.push_back(texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut));
        if (fin == std::string::npos) return out;
        debut = fin + separateur.size();
    }
}

std::string Joint(const std::set<std::string>& formes)
{
    std::string out;
    for (const std::string& f : formes) out += (out.empty() ? "" : "/") + f;
    return out;
}

// Lines of a documented list without comments; each must give at least
// champs fields before the rule.
std::vector<std::vector<std::string>> LitCas(const std::string& nom, int champs)
{
    std::vector<std::vector<std::string>> out;
    std::ifstream in(std::string(ITALIAN_TESTS_DIR) + "/" + nom);
    EXPECT_TRUE(in.good()) << nom;
    std::string ligne;
    while (std::getline(in, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        std::istringstream mots(ligne);
        std::vector<std::string> cas(static_cast<size_t>(champs));
        for (std::string& c : cas) mots >> c;
        std::string regle;
        std::getline(mots, regle);
        EXPECT_FALSE(cas.back().empty() || regle.find_first_not_of(' ') == std::string::npos)
            << nom << ": a documented case gives its fields and the rule that holds: " << ligne;
        out.push_back(cas);
    }
    return out;
}

// Our forms (UTF-8) of a flat tense, person by person; "..." left out.
std::vector<std::vector<std::string>> NosFormes(const CString& verbe, int temps)
{
    std::vector<std::vector<std::string>> out;
    CConjugueurItalien c;
    if (!c.ConjugueIndex(verbe, temps, 2, 2, CONJU_SANS_MESSAGE)) return out;
    for (int p = 0; p < c.NombrePersonnes(); ++p) {
        out.emplace_back();
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e)
                if (c.AccesElementType(p, f, e) == teFormeFlechie && !c.AccesElementChaine(p, f, e).IsEmpty())
                    out.back().push_back(ConjuVersUtf8(c.AccesElementChaine(p, f, e)));
    }
    return out;
}

struct TempsVerbiste {
    const char* titre;
    int temps;
};
const TempsVerbiste kTempsVerbiste[] = {
    {"- indicative present:", 0},  {"- indicative imperfect:", 1}, {"- indicative past:", 2},
    {"- indicative future:", 3},   {"- subjunctive present:", 8},  {"- subjunctive imperfect:", 9},
    {"- conditional present:", 12}, {"- imperative present:", 14}, {"- gerund present:", 15},
    {"- participle present:", 19},
};

}  // namespace

TEST(ItalienOracles, SimpleTensesAgainstVerbiste)
{
    const SortieVerbiste& sortie = Verbiste();
    ASSERT_EQ(sortie.statutListe, 0) << "verbiste (french-conjugator) is needed: scripts/install-deps installs it";
    const std::vector<std::string>& verbes = sortie.verbes;
    ASSERT_EQ(verbes.size(), 252u);
    ASSERT_EQ(sortie.statutConjugaisons, 0);
    // verbiste's forms: verb -> tense -> person -> forms (a verb may have
    // several conjugations: their forms add up).
    std::map<std::string, std::map<int, std::vector<std::set<std::string>>>> siennes;
    {
        std::string verbe;
        int temps = -1;
        int rang = 0;
        for (const std::string& l : sortie.lignes) {
            if (l.rfind("=== ", 0) == 0) {
                verbe = l.substr(4);
                temps = -1;
                continue;
            }
            if (l.rfind("- ", 0) == 0 || l == "-") {
                temps = -1;
                for (const TempsVerbiste& t : kTempsVerbiste)
                    if (l == t.titre) temps = t.temps;
                rang = 0;
                continue;
            }
            if (temps < 0 || verbe.empty()) continue;
            // The Imperativo gives tu, Lei, noi, voi, Loro: ours are tu and voi.
            int p = rang++;
            if (temps == 14) p = p == 0 ? 1 : p == 3 ? 4 : -1;
            if (p < 0) continue;
            auto& personnes = siennes[verbe][temps];
            if (personnes.size() <= static_cast<size_t>(p)) personnes.resize(static_cast<size_t>(p) + 1);
            for (const std::string& f : Coupe(l, ", "))
                if (!f.empty()) personnes[static_cast<size_t>(p)].insert(f);
        }
    }
    ASSERT_EQ(siennes.size(), verbes.size());

    // verb tense person ours verbiste's rule
    std::map<std::string, std::string> documentes;  // "verb tense person ours" -> verbiste's
    for (const auto& cas : LitCas("FormesDocumentees.txt", 5))
        documentes[cas[0] + " " + cas[1] + " " + cas[2] + " " + cas[3]] = cas[4];
    std::set<std::string> utilises;
    int compares = 0;
    for (const std::string& v : verbes) {
        SCOPED_TRACE(v);
        CString verbe1252;
        ASSERT_TRUE(ConjuDepuisUtf8(v.c_str(), &verbe1252));
        for (const TempsVerbiste& t : kTempsVerbiste) {
            const auto nos = NosFormes(verbe1252, t.temps);
            const auto& leurs = siennes[v][t.temps];
            for (size_t p = 0; p < nos.size(); ++p) {
                const std::set<std::string> vides;
                const std::set<std::string>& sien = p < leurs.size() ? leurs[p] : vides;
                for (const std::string& forme : nos[p]) {
                    ++compares;
                    const std::string cle = v + " " + std::to_string(t.temps) + " " + std::to_string(p) + " " + forme;
                    const auto cas = documentes.find(cle);
                    if (sien.count(forme)) {
                        EXPECT_EQ(cas, documentes.end()) << cle << ": documented, but verbiste agrees";
                        continue;
                    }
                    if (cas == documentes.end()) {
                        ADD_FAILURE() << "CAS " << cle << " " << (sien.empty() ? "-" : Joint(sien))
                                      << " : neither mended nor documented";
                        continue;
                    }
                    utilises.insert(cle);
                    EXPECT_EQ(cas->second, sien.empty() ? "-" : Joint(sien)) << cle;
                }
            }
        }
    }
    EXPECT_GT(compares, 252 * 40);
    for (const auto& [cle, sien] : documentes)
        EXPECT_TRUE(utilises.count(cle)) << cle << ": documented, but no such form of ours";
}

namespace {

// Every verb of our word lists (the first column of a list of pairs).
std::set<std::string> VerbesDesListes()
{
    using namespace ListesItaliennes;
    std::set<std::string> out;
    for (const CListeMots* l :
         {&meteo, &troisiemePersonne, &troisiemeReflechi, &participe2Restreint, &ireGroupe2, &essere1, &essere2,
          &impersonnels, &sovrabbondanti, &defectifs, &archaiques, &participes2, &sansIsc, &groupe1SousGroupe11,
          &groupe1SousGroupe13, &groupe1SousGroupe16, &participesTto, &iscSecondeForme, &sansIscSecondeForme,
          &groupe2SousGroupe53})
        for (int i = 0; i < l->Nombre(); ++i) out.insert(l->Mot(i));
    return out;
}

}  // namespace

TEST(ItalienOracles, FormsOfTheListsAgainstHunspell)
{
    TestFolder dossier;
    ASSERT_EQ(std::system(("french-conjugator --lang=it --all-infinitives > '" + dossier.Linux("verbiste.txt") +
                           "' 2>/dev/null")
                              .c_str()),
              0)
        << "verbiste (french-conjugator) is needed: scripts/install-deps installs it";
    std::set<std::string> deVerbiste;
    for (const std::string& v : Lignes(dossier.Get("verbiste.txt"))) deVerbiste.insert(v);
    ASSERT_EQ(deVerbiste.count("andare"), 1u);

    // verb -> its forms
    std::map<std::string, std::vector<std::string>> formes;
    std::map<std::string, int> sousGroupes;
    std::string mots;
    for (const std::string& v : VerbesDesListes()) {
        if (deVerbiste.count(v)) continue;
        CConjugueurItalien c;
        CStringArray a;
        c.EnumereFormesFlechies(CString(v.c_str()), &a);
        sousGroupes[v] = c.ConjugueIndex(v.c_str(), 0, 2, 2, CONJU_SANS_MESSAGE) ? c.m_nSousGroupe : -1;
        for (INT_PTR i = 0; i < a.GetSize(); ++i) {
            formes[v].push_back(ConjuVersUtf8(a.GetAt(i)));
            mots += formes[v].back() + "\n";
        }
    }
    ASSERT_GT(formes.size(), 400u);
    std::ofstream(dossier.Linux("mots.txt")) << mots;
    const std::string rejetes = dossier.Linux("rejetes.txt");
    ASSERT_EQ(std::system(("command -v hunspell >/dev/null && test -f /usr/share/hunspell/it_IT.dic && "
                           "hunspell -i utf-8 -d it_IT -l < '" + dossier.Linux("mots.txt") + "' > '" + rejetes + "'")
                              .c_str()),
              0)
        << "hunspell with hunspell-it is needed: scripts/install-deps installs them";
    std::set<std::string> rejets;
    for (const std::string& m : Lignes(dossier.Get("rejetes.txt")))
        if (!m.empty()) rejets.insert(m);

    // verb form rule; the form "*" stands for every form of a verb the
    // dictionary lacks: it rejects the infinitive or half its forms.
    std::set<std::string> documentes;
    for (const auto& cas : LitCas("MotsDocumentes.txt", 2)) documentes.insert(cas[0] + " " + cas[1]);
    std::set<std::string> utilises;
    for (const auto& [v, fs] : formes) {
        const size_t rejetees = static_cast<size_t>(
            std::count_if(fs.begin(), fs.end(), [&](const std::string& f) { return rejets.count(f) > 0; }));
        if (documentes.count(v + " *")) {
            utilises.insert(v + " *");
            EXPECT_TRUE(rejets.count(v) || 2 * rejetees >= fs.size())
                << v << ": documented as a verb the dictionary lacks, but it rejects " << rejetees << " of "
                << fs.size() << " forms";
            continue;
        }
        for (const std::string& f : fs) {
            if (!rejets.count(f)) continue;
            if (documentes.count(v + " " + f)) {
                utilises.insert(v + " " + f);
                continue;
            }
            ADD_FAILURE() << "MOT " << v << " " << f << " " << rejetees << " " << fs.size() << " "
                          << rejets.count(v) << " " << sousGroupes[v]
                          << " : rejected by hunspell, neither mended nor documented (rejects, forms, "
                             "infinitive rejected, sub-group)";
        }
    }
    for (const std::string& cle : documentes)
        EXPECT_TRUE(utilises.count(cle)) << cle << ": documented, but hunspell accepts it or no such form";
}

// The verbs of the it_IT dictionary (see WholeDictionaryVocabulary).
std::vector<std::string> VerbesItaliens(const std::string& dic)
{
    return VerbesDuDictionnaire(dic, [](const std::string& mot, const std::string& d) {
        if (mot.size() < 4 || d.find('I') == std::string::npos || mot[0] < 'a' || mot[0] > 'z') return false;
        // The flags are UTF-8, as the file is; the test's own texts are in
        // code page 1252, so the bytes of "À" are spelt out.
        if (d.find_first_of("ABCPVZftz") == std::string::npos && d.find("\xC3\x80") == std::string::npos) return false;
        const std::string fin = mot.substr(mot.size() - 3);
        return fin == "are" || fin == "ere" || fin == "ire" || fin == "rre";
    });
}

// Every verb of the it_IT dictionary (a word in -are, -ere, -ire or -rre
// with the flag I its verbs carry and one of the flags that conjugate it:
// A, B, C for -are, -ere, -ire, P fare, V -durre, Z venire, f sedere, t -isc-,
// z and À; a verb without them has no forms there), every form of the simple tenses, the
// gerund and the participles: hunspell accepts it, or it stands in
// VocabolarioEccezioni.txt with a fact about the word; the rejected
// (verb, form) pairs stay at most 1% of all.
TEST(ItalienOracles, WholeDictionaryVocabulary)
{
    const std::string dic = "/usr/share/hunspell/it_IT.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the it_IT dictionary (hunspell-it) is not installed";
    const std::vector<std::string> verbes = VerbesItaliens(dic);
    ASSERT_GE(verbes.size(), 7000u);
    const int temps[] = {0, 1, 2, 3, 8, 9, 12, 14, 15, 19, 20};
    std::map<std::string, std::set<std::string>> formes;
    CConjugueurItalien c;
    for (const std::string& v : verbes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        auto& fs = formes[v];
        for (const int t : temps) {
            if (!c.ConjugueIndex(verbe, t, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < c.NombrePersonnes(); ++p)
                for (int f = 0; f < c.NombreFormes(p); ++f)
                    for (int e = 0; e < c.NombreElements(p, f); ++e) {
                        const CString texte = c.AccesElementChaine(p, f, e);
                        if (c.AccesElementType(p, f, e) == teFormeFlechie && !texte.IsEmpty() && texte != "...")
                            fs.insert(ConjuVersUtf8(texte));
                    }
        }
    }
    bool hunspell = false;
    const BilanVocabulaire b =
        VerifieVocabulaire("it_IT", formes, std::string(ITALIAN_TESTS_DIR) + "/VocabolarioEccezioni.txt", &hunspell);
    ASSERT_TRUE(hunspell) << "hunspell is not installed";
    if (const char* vidage = std::getenv("ITALIEN_VOCABULAIRE_DUMP")) std::ofstream(vidage) << b.detail;
    std::printf("%zu verbs (%zu not judged), %zu (verb, form) pairs, %zu rejected (%.3f%%)\n", b.verbes, b.inconnus,
                b.paires, b.rejetees, 100.0 * static_cast<double>(b.rejetees) / static_cast<double>(b.paires));
    EXPECT_LE(b.rejetees * 100, b.paires) << "over 1% of the forms are rejected";
    EXPECT_TRUE(b.inattendues.empty()) << "rejected forms outside VocabolarioEccezioni.txt:\n"
                                       << b.inattendues.substr(0, 4000);
    EXPECT_TRUE(b.perimees.empty()) << "exceptions that no longer apply:\n" << b.perimees;
}

// Every verb of the it_IT dictionary, every word of every tense: built on the verb asked (ConjuIdentite.h), or
// the verb stands in IdentitaEccezioni.txt with the reason.
TEST(ItalienIdentite, WholeDictionary)
{
    const std::string dic = "/usr/share/hunspell/it_IT.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the it_IT dictionary (hunspell-it) is not installed";
    const std::vector<std::string> verbes = VerbesItaliens(dic);
    ASSERT_GE(verbes.size(), 7000u);
    CConjugueurItalien c;
    const ReglesIdentite regles{{"are", "ere", "ire", "rre"}, {}, {{"gliere", {"lg", "ls", "lt"}}}};
    ExpectIdentite("Italian", FormesJointes(c, verbes, {}), regles,
                   ITALIAN_TESTS_DIR "/IdentitaEccezioni.txt");
}
