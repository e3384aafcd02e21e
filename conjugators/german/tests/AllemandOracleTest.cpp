// The whole table against a German spelling dictionary: every inflected
// form of every verb of the word lists goes through `hunspell -d de_DE -l`,
// and each word it rejects must be on FormesRares.txt, the reasoned list of
// rare, old or dictionary-less forms. hunspell is a test dependency: a
// machine without it fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AllemandListes.h"
#include "CConjuBibliotheque.h"
#include "CConjugueurAllemand.h"
#include "ConjuTexte.h"
#include "ConjuIdentite.h"
#include "ConjuVocabulaire.h"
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

// The participle of the simple verb (UTF-8) inside the participle of a verb
// with a particle that is never inseparable or a fused front (abgedampft:
// gedampft; doppelgeklickt: geklickt), "" for any other. The dictionary holds the participles of part of the compounds
// only: the simple verb's stands for them, as the separated finite forms do.
std::string ParticipeSimple(const CString& verbe, const CString& participe)
{
    std::string meilleure;
    std::vector<const char*> devants(kParticulesSeparables.Mots().begin(), kParticulesSeparables.Mots().end());
    devants.insert(devants.end(), kParticulesAjoutees.Mots().begin(), kParticulesAjoutees.Mots().end());
    // A fused front stands before the participle of the verb behind it too,
    // whatever that participle begins with (rückabgewickelt: abgewickelt).
    for (const char* f : kFrontsSoudes.Mots()) {
        const char* front = f[0] == '+' ? f + 1 : f;
        if (std::strlen(front) > meilleure.size() && ConjuCommencePar(verbe, front) &&
            ConjuCommencePar(participe, front))
            meilleure = front;
    }
    for (const char* p : devants) {
        const std::string particule(p);
        if (particule.size() <= meilleure.size() || particule == "durch" || particule == "über" ||
            particule == "um" || particule == "unter" || particule == "wider" || particule == "wieder" ||
            particule == "hinter" || particule == "voll")
            continue;
        if (ConjuCommencePar(verbe, p) && ConjuCommencePar(participe, (particule + "ge").c_str()))
            meilleure = particule;
    }
    return meilleure.empty() ? std::string() : ConjuVersUtf8(participe.Mid(static_cast<int>(meilleure.size())));
}

// The participle (UTF-8) with the forms that vouch for it, "a|b|c": the
// simple verb's participle inside a particle's (abgedampft: gedampft), and
// for a weak participle in ge-, the Präteritum it is made from (genickt:
// nickte), which the dictionary holds where it lacks the participle. A verb
// with an inseparable prefix is judged on its participle alone: whether it
// takes ge is what is tested there.
std::string ParticipeEtSesAppuis(const CString& verbe, const CString& participe,
                                 const std::set<std::string>& preterits)
{
    std::string formes = ConjuVersUtf8(participe);
    std::string base = formes;
    const std::string simple = ParticipeSimple(verbe, participe);
    if (!simple.empty()) {
        formes += "|" + simple;
        base = simple;
    }
    static const char* const kPrefixes[] = {"be", "emp", "ent", "er", "ge", "miss", "ver", "zer"};
    for (const char* prefixe : kPrefixes)
        if (ConjuCommencePar(verbe, prefixe)) return formes;
    if (base.size() > 3 && base.compare(0, 2, "ge") == 0 && base.back() == 't' &&
        preterits.count(base.substr(2) + "e"))
        formes += "|" + base.substr(2) + "e";
    return formes;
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

// The verbs of the de_DE dictionary (see WholeDictionaryVocabulary).
std::vector<std::string> VerbesAllemands(const std::string& dic)
{
    return VerbesDuDictionnaire(dic, [](const std::string& mot, const std::string& d) {
        return mot.size() > 2 && mot.back() == 'n' &&
               ((mot[0] >= 'a' && mot[0] <= 'z') || static_cast<unsigned char>(mot[0]) == 0xC3) &&
               d.find('I') != std::string::npos && d.find('D') != std::string::npos;
    });
}

// Every verb of the de_DE dictionary (a word in -n carrying the flags I of
// the present's first person and D of the present participle; the
// Konjunktiv II plurals it lists, kämen, carry I without D), every form: hunspell accepts it, or it stands
// in VocabulaireExceptions.txt with a fact about the word; the rejected
// (verb, form) pairs stay at most 1% of all. The dictionary lists the
// participles of part of the verbs only: a participle also passes on the
// forms it is made from (ParticipeEtSesAppuis).
TEST(AllemandOracle, WholeDictionaryVocabulary)
{
    const std::string dic = "/usr/share/hunspell/de_DE.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the de_DE dictionary (hunspell-de-de) is not installed";
    const std::vector<std::string> verbes = VerbesAllemands(dic);
    ASSERT_GE(verbes.size(), 7000u);
    // The tenses the dictionary knows: the simple tenses of the Indikativ, the
    // Imperativ's full forms (it holds the short du form, kauf, for a few
    // verbs only), the Infinitiv and the participles; of the Konjunktiv I
    // the persons it shares with the Indikativ (it lacks the forms in -est,
    // -et, and the Konjunktiv II of most strong verbs).
    struct Temps {
        int flat;
        bool toutes;  // every person, else ich, er, wir, sie
    };
    const Temps temps[] = {{0, true}, {1, true}, {6, false}, {14, true}, {15, true}, {17, true}, {18, true}};
    std::map<std::string, std::set<std::string>> formes;
    CConjugueurAllemand langue;
    for (const std::string& v : verbes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        auto& fs = formes[v];
        std::set<std::string> preterits;  // the Präteritum words of the third person singular
        for (const Temps& t : temps) {
            if (!langue.ConjugueIndex(verbe, t.flat, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < langue.NombrePersonnes(); ++p) {
                if (!t.toutes && (p == 1 || p == 4)) continue;
                // The inflected word, alone or with its separated particle in
                // front as a subordinate clause writes it (weil er abdunkelt).
                for (int f = 0; f < (t.flat == 14 ? 1 : langue.NombreFormes(p)); ++f) {
                    CString particule, mot;
                    for (int e = 0; e < langue.NombreElements(p, f); ++e) {
                        const int type = langue.AccesElementType(p, f, e);
                        if (type == teParticuleSeparee) particule += langue.AccesElementChaine(p, f, e);
                        else if (type == teFormeFlechie) mot += langue.AccesElementChaine(p, f, e);
                    }
                    if (mot.IsEmpty() || mot == "...") continue;
                    if (t.flat == 1 && p == 2) preterits.insert(ConjuVersUtf8(mot));
                    if (t.flat == 18) {
                        fs.insert(ParticipeEtSesAppuis(verbe, mot, preterits));
                        continue;
                    }
                    fs.insert(particule.IsEmpty() ? ConjuVersUtf8(mot)
                                                  : ConjuVersUtf8(mot) + "|" + ConjuVersUtf8(particule + mot));
                }
            }
        }
    }
    bool hunspell = false;
    const BilanVocabulaire b = VerifieVocabulaire("de_DE", formes, GERMAN_VOCABULARY_EXCEPTIONS, &hunspell);
    ASSERT_TRUE(hunspell) << "hunspell is not installed";
    if (const char* vidage = std::getenv("ALLEMAND_VOCABULAIRE_DUMP")) std::ofstream(vidage) << b.detail;
    std::printf("%zu verbs (%zu the dictionary lacks, %zu with every judged form rejected), %zu (verb, form) pairs, "
                "%zu rejected (%.3f%%)\n",
                b.verbes, b.inconnus, b.toutRejetes, b.paires, b.rejetees,
                100.0 * static_cast<double>(b.rejetees) / static_cast<double>(b.paires));
    EXPECT_LE(b.rejetees * 100, b.paires) << "over 1% of the forms are rejected";
    EXPECT_TRUE(b.inattendues.empty()) << "rejected forms outside VocabulaireExceptions.txt:\n"
                                       << b.inattendues.substr(0, 4000);
    EXPECT_TRUE(b.perimees.empty()) << "exceptions that no longer apply:\n" << b.perimees;
}

// Every verb of the de_DE dictionary, every word of every tense, a separated
// particle joined back: built on the verb asked (ConjuIdentite.h), or the
// verb stands in IdentiteExceptions.txt with the reason.
TEST(AllemandIdentite, WholeDictionary)
{
    const std::string dic = "/usr/share/hunspell/de_DE.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the de_DE dictionary (hunspell-de-de) is not installed";
    const std::vector<std::string> verbes = VerbesAllemands(dic);
    ASSERT_GE(verbes.size(), 7000u);
    CConjugueurAllemand langue;
    const ReglesIdentite regles{{"en", "n"}, {"ge", "zu"}, {{"sein", {"bin", "bist", "ist", "war", "wär", "wes"}}}};
    ExpectIdentite("German", FormesJointes(langue, verbes, {}), regles, GERMAN_TESTS_DIR "/IdentiteExceptions.txt");
}
