// What the tests of the two English conjugators share: results as text,
// the tables' verbs, and the oracles (WordNet's verb.exc, hunspell) with
// the committed lists of reviewed exceptions.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjugueurAnglais.h"
#include "ConjuTestSupport.h"
#include "ConjuIdentite.h"
#include "ConjuVocabulaire.h"
#include "TestFolder.h"

// Persons separated by " | ", forms in braces, each element "text:type".
inline std::string DumpTypes(const CConjuResultat& resultat)
{
    std::string out;
    for (int p = 0; p < resultat.NombrePersonnes(); ++p) {
        if (p) out += " | ";
        const CConjuPersonne* personne = resultat.Personne(p);
        for (int f = 0; f < personne->NombreFormes(); ++f) {
            out += '{';
            const CConjuForme* forme = personne->Forme(f);
            for (int e = 0; e < forme->NombreElements(); ++e) {
                const CConjuElement* element = forme->Element(e);
                if (e) out += ' ';
                out += element->texte.str() + ":" + std::to_string(element->type);
                if (!element->espaceApres) out += "!";
            }
            out += '}';
        }
    }
    return out;
}

// mode and temps are external positions: 0 Indicative (12 tenses),
// 1 Conditional (4), 2 Infinitive (present, past), 3 Participle (present,
// past), 4 Imperative.
struct CasConjugaison {
    const char* verbe;
    int mode;
    int temps;
    int variantes;
    const char* attendu;  // Dump (element texts)
};

template <class Langue>
void ExpectConjugaisons(const std::vector<CasConjugaison>& cas)
{
    for (const CasConjugaison& c : cas) {
        Langue langue;
        ASSERT_TRUE(langue.Conjugue(c.verbe, 0, c.mode, c.temps, 2, c.variantes, 0)) << c.verbe;
        EXPECT_EQ(Dump(langue.m_Resultat), c.attendu)
            << c.verbe << " mode " << c.mode << " tense " << c.temps << " variants " << c.variantes;
    }
}

// The principal forms as Conjugue leaves them.
struct CasFormes {
    const char* verbe;
    int variantes;
    const char* preterit;
    const char* preteritBis;
    const char* participe;
    const char* participeBis;
    const char* participePresent;
    const char* participePresentBis;
    int informationSpeciale;
};

template <class Langue>
void ExpectFormes(const std::vector<CasFormes>& cas)
{
    for (const CasFormes& c : cas) {
        Langue langue;
        ASSERT_TRUE(langue.Conjugue(c.verbe, 0, 0, 0, 2, c.variantes, 0));
        const std::string nom = std::string(c.verbe) + " variants " + std::to_string(c.variantes);
        EXPECT_EQ(langue.m_strPreterit, c.preterit) << nom;
        EXPECT_EQ(langue.m_strPreteritBis, c.preteritBis) << nom;
        EXPECT_EQ(langue.m_strParticipePasse, c.participe) << nom;
        EXPECT_EQ(langue.m_strParticipePasseBis, c.participeBis) << nom;
        EXPECT_EQ(langue.m_strParticipePresent, c.participePresent) << nom;
        EXPECT_EQ(langue.m_strParticipePresentBis, c.participePresentBis) << nom;
        EXPECT_EQ(langue.SpecialInformation(), c.informationSpeciale) << nom;
    }
}

// Every flat tense 0-20 has no form for the verb (each person the single
// "..." of type 9) exactly when it is in sansForme.
template <class Langue>
void ExpectTempsSansForme(const char* verbe, std::set<int> sansForme)
{
    for (int flat = 0; flat < 21; ++flat) {
        Langue langue;
        ASSERT_TRUE(langue.ConjugueIndex(verbe, flat, 2, 2, 0));
        bool aucune = langue.NombrePersonnes() > 0;
        for (int p = 0; p < langue.NombrePersonnes(); ++p)
            aucune = aucune && langue.NombreFormes(p) == 1 && langue.NombreElements(p, 0) == 1 &&
                     langue.AccesElementType(p, 0, 0) == teNonConjugable;
        EXPECT_EQ(aucune, sansForme.count(flat) == 1)
            << langue.GetLangue().str() << " " << verbe << " flat " << flat << ": " << Dump(langue.m_Resultat);
    }
}

// The modals have no simple future (flat 8), conditional present (12) or
// imperative (16).
template <class Langue>
void ExpectModauxSansFutur()
{
    for (const char* modal : {"may", "must", "will", "could", "shall", "ought to", "MIGHT"})
        for (int flat : {8, 12, 16}) {
            Langue langue;
            ASSERT_TRUE(langue.ConjugueIndex(modal, flat, 2, 2, 0));
            EXPECT_EQ(Dump(langue.m_Resultat), "{...} | {...} | {...} | {...} | {...} | {...}")
                << langue.GetLangue().str() << " " << modal << " flat " << flat;
        }
}

// Every infinitive of the irregular, doubling and alternative tables.
inline std::set<std::string> VerbesDesTables(const AnglaisLangue& langue)
{
    std::set<std::string> verbes;
    for (const AnglaisIrregulier& r : langue.irreguliers) verbes.insert(r.infinitif);
    for (const char* v : langue.redoublements) verbes.insert(v);
    for (const auto* liste : {&langue.preteritsBis, &langue.participesPassesBis, &langue.participesPresentsBis})
        for (const AnglaisVariante& r : *liste) verbes.insert(r.infinitif);
    return verbes;
}

// Lines "<word> <word...> <reason>" of a committed list ("#" starts a
// comment); the key is the first `mots` words, and each needs a reason.
inline std::map<std::string, std::string> LitListeRaisonnee(const std::string& chemin, int mots)
{
    std::map<std::string, std::string> liste;
    std::ifstream in(chemin);
    EXPECT_TRUE(in.good()) << "no list " << chemin;
    std::string ligne;
    while (std::getline(in, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        std::istringstream is(ligne);
        std::string cle;
        for (int i = 0; i < mots; ++i) {
            std::string mot;
            is >> mot;
            cle += (i ? " " : "") + mot;
        }
        std::string raison;
        std::getline(is, raison);
        EXPECT_GT(raison.find_first_not_of(' '), 0u) << chemin << ": no reason for " << cle;
        EXPECT_NE(raison.find_first_not_of(' '), std::string::npos) << chemin << ": no reason for " << cle;
        liste[cle] = raison;
    }
    return liste;
}

// WordNet's verb exceptions: inflected form -> its infinitives.
inline std::multimap<std::string, std::string> LitVerbExc()
{
    std::multimap<std::string, std::string> exc;
    std::ifstream in("/usr/share/wordnet/verb.exc");
    EXPECT_TRUE(in.good()) << "/usr/share/wordnet/verb.exc is missing (Debian package wordnet-base)";
    std::string ligne;
    while (std::getline(in, ligne)) {
        std::istringstream is(ligne);
        std::string forme, base;
        is >> forme;
        while (is >> base) exc.emplace(forme, base);
    }
    EXPECT_GT(exc.size(), 2000u) << "verb.exc looks truncated";
    return exc;
}

// The form passes for the infinitive: it is the infinitive, its regular -ed
// form, or a form verb.exc maps to it, also after a beginning common to
// both (overate: ate -> eat; baby-sat: sat -> sit).
inline bool AccepteParVerbExc(CConjugueurAnglais& langue, const std::multimap<std::string, std::string>& exc,
                              const std::string& infinitif, const std::string& forme)
{
    if (forme == infinitif || forme == langue.FormeEnEd(infinitif.c_str()).str()) return true;
    auto mappe = [&exc](const std::string& f, const std::string& v) {
        const auto [debut, fin] = exc.equal_range(f);
        for (auto i = debut; i != fin; ++i)
            if (i->second == v) return true;
        return false;
    };
    if (mappe(forme, infinitif)) return true;
    for (size_t k = 1; k < forme.size() && k < infinitif.size() && forme[k - 1] == infinitif[k - 1]; ++k)
        if (mappe(forme.substr(k), infinitif.substr(k))) return true;
    return false;
}

// "infinitive form" of every preterite and past participle of the
// irregular table and of the alternative lists that verb.exc does not
// accept.
inline std::set<std::string> RefusesParVerbExc(CConjugueurAnglais& langue)
{
    const auto exc = LitVerbExc();
    std::set<std::string> refuses;
    auto verifie = [&](const char* infinitif, const char* forme) {
        if (!AccepteParVerbExc(langue, exc, infinitif, forme))
            refuses.insert(std::string(infinitif) + " " + forme);
    };
    for (const AnglaisIrregulier& r : langue.Langue().irreguliers) {
        verifie(r.infinitif, r.preterit);
        verifie(r.infinitif, r.participe);
    }
    for (const AnglaisVariante& r : langue.Langue().preteritsBis) verifie(r.infinitif, r.forme);
    for (const AnglaisVariante& r : langue.Langue().participesPassesBis) verifie(r.infinitif, r.forme);
    return refuses;
}

// What verb.exc refuses of the tables of langue is exactly the committed
// list of reviewed exceptions.
inline void ExpectRefusesParVerbExcRevises(CConjugueurAnglais& langue)
{
    const auto refuses = RefusesParVerbExc(langue);
    const auto liste = LitListeRaisonnee(ANGLAIS_TESTS_DIR "/verb-exc-exceptions.txt", 2);
    for (const std::string& r : refuses) EXPECT_EQ(liste.count(r), 1u) << r << ": refused by verb.exc, not reviewed";
    for (const auto& [r, raison] : liste) EXPECT_EQ(refuses.count(r), 1u) << r << ": listed but not refused";
}

// The words of mots that hunspell -l refuses with dictionary dico; fails
// the test when hunspell or the dictionary cannot run.
inline std::set<std::string> RefusesParHunspell(const char* dico, const std::set<std::string>& mots)
{
    TestFolder dossier;
    const std::string entree = dossier.Linux("words.txt");
    const std::string sortie = dossier.Linux("refused.txt");
    {
        std::ofstream out(entree);
        for (const std::string& mot : mots) out << mot << "\n";
    }
    const std::string commande = std::string("hunspell -d ") + dico + " -l < '" + entree + "' > '" + sortie + "'";
    EXPECT_EQ(std::system(commande.c_str()), 0)
        << commande << ": hunspell with " << dico << " is needed (Debian packages hunspell, hunspell-en-gb, hunspell-en-us)";
    std::set<std::string> refuses;
    std::ifstream in(sortie);
    std::string mot;
    while (std::getline(in, mot))
        if (!mot.empty()) refuses.insert(mot);
    return refuses;
}

// Every inflected form of every verb of the tables is accepted by hunspell
// with dico or stands on the committed list with its reason; every entry of
// the list is a form of those verbs or a part of a hyphenated one.
template <class Langue>
void ExpectFormesConnuesDeHunspell(const char* dico, const std::string& liste)
{
    Langue langue;
    std::set<std::string> mots;
    for (const std::string& verbe : VerbesDesTables(langue.Langue())) {
        CStringArray formes;
        langue.EnumereFormesFlechies(verbe.c_str(), &formes);
        for (INT_PTR i = 0; i < formes.GetSize(); ++i) mots.insert(formes[i].str());
    }
    ASSERT_GT(mots.size(), 2000u);
    const auto raisons = LitListeRaisonnee(liste, 1);
    for (const std::string& refuse : RefusesParHunspell(dico, mots))
        EXPECT_EQ(raisons.count(refuse), 1u) << refuse << ": refused by hunspell " << dico << " and not on " << liste;
    // hunspell checks each part of a hyphenated form on its own.
    std::set<std::string> parties = mots;
    for (const std::string& mot : mots) {
        std::istringstream is(mot);
        for (std::string partie; std::getline(is, partie, '-');) parties.insert(partie);
    }
    for (const auto& [mot, raison] : raisons)
        EXPECT_EQ(parties.count(mot), 1u) << mot << " on " << liste << " is no form of the tables' verbs";
}

// The verbs of formes that dico holds with no verb ending at all: none of
// the -ed and -ing spellings a verb could take (single or doubled last
// letter, e kept or dropped, y to ied, ie to ying, k after c) is a word of
// it. Such a word stands there as a noun or adjective only (alligator,
// alligators), and its third person is the plural, so the general rule
// (only the infinitive accepted) misses it.
inline std::set<std::string> VerbesSansTerminaisonVerbale(const char* dico,
                                                          const std::map<std::string, std::set<std::string>>& formes)
{
    auto candidats = [](const std::string& v) {
        std::set<std::string> c;
        if (v.empty()) return c;
        const std::string derniere(1, v.back());
        for (const char* fin : {"ed", "ing"}) {
            c.insert(v + fin);
            c.insert(v + derniere + fin);
            c.insert(v + "k" + fin);
        }
        c.insert(v + "d");
        if (v.back() == 'e') c.insert(v.substr(0, v.size() - 1) + "ing");
        if (v.back() == 'y') c.insert(v.substr(0, v.size() - 1) + "ied");
        if (v.size() > 2 && v.compare(v.size() - 2, 2, "ie") == 0) c.insert(v.substr(0, v.size() - 2) + "ying");
        return c;
    };
    std::set<std::string> tous;
    for (const auto& [v, fs] : formes)
        for (const std::string& c : candidats(v)) tous.insert(c);
    const std::set<std::string> refuses = RefusesParHunspell(dico, tous);
    std::set<std::string> sans;
    for (const auto& [v, fs] : formes) {
        bool verbe = false;
        for (const std::string& c : candidats(v)) verbe = verbe || refuses.count(c) == 0;
        if (!verbe) sans.insert(v);
    }
    return sans;
}

// WordNet's verbs (index.verb), phrasal verbs and lemmas with digits or dots aside.
inline std::vector<std::string> VerbesWordNet()
{
    std::ifstream index("/usr/share/wordnet/index.verb");
    std::vector<std::string> verbes;
    for (std::string ligne; std::getline(index, ligne);) {
        if (ligne.empty() || ligne[0] == ' ') continue;
        const std::string lemme = ligne.substr(0, ligne.find(' '));
        if (lemme.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos) verbes.push_back(lemme);
    }
    return verbes;
}

// Every WordNet verb, every word of every tense: built on the verb asked
// (ConjuIdentite.h: a silent final e is no vowel of the stem; be and go
// have their own stems), or the verb stands in
// the exceptions file with the reason.
template <class Langue>
void ExpectIdentiteWordNet(const char* langue, const std::string& exceptions)
{
    const std::vector<std::string> verbes = VerbesWordNet();
    ASSERT_GE(verbes.size(), 8000u) << "/usr/share/wordnet/index.verb is missing (Debian package wordnet-base)";
    Langue conjugueur;
    const ReglesIdentite regles{{"e"}, {}, {{"be", {"am", "is", "are", "was", "were"}}, {"go", {"went"}}}};
    ExpectIdentite(langue, FormesJointes(conjugueur, verbes, {}), regles, exceptions);
}

// WordNet's verbs, every inflected form is accepted by hunspell with dico or
// stands in the exceptions file; the rejected (verb, form) pairs stay at
// most plafond percent of all. Verbs the dictionary holds with no verb
// ending (VerbesSansTerminaisonVerbale) are counted apart, not judged.
template <class Langue>
void ExpectVocabulaireWordNet(const char* dico, const std::string& exceptions, const char* vidage, int plafond)
{
    const std::vector<std::string> verbes = VerbesWordNet();
    ASSERT_GE(verbes.size(), 8000u) << "/usr/share/wordnet/index.verb is missing (Debian package wordnet-base)";
    // The simple present and preterite and the two participles hold every
    // inflected form.
    Langue langue;
    std::map<std::string, std::set<std::string>> formes;
    for (const std::string& v : verbes) {
        auto& fs = formes[v];
        for (const int flat : {0, 2, 19, 20}) {
            if (!langue.ConjugueIndex(v.c_str(), flat, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < langue.NombrePersonnes(); ++p)
                for (int f = 0; f < langue.NombreFormes(p); ++f)
                    for (int e = 0; e < langue.NombreElements(p, f); ++e) {
                        const CString texte = langue.AccesElementChaine(p, f, e);
                        if (langue.AccesElementType(p, f, e) == teFormeFlechie && !texte.IsEmpty() && texte != "...")
                            fs.insert(texte.str());
                    }
        }
    }
    if (const char* chemin = std::getenv("ANGLAIS_FORMES_DUMP")) {
        std::ofstream out(chemin);
        for (const auto& [v, fs] : formes)
            for (const std::string& f : fs) out << v << '\t' << f << '\n';
    }
    const std::set<std::string> sansVerbe = VerbesSansTerminaisonVerbale(dico, formes);
    for (const std::string& v : sansVerbe) formes.erase(v);
    bool hunspell = false;
    const BilanVocabulaire b = VerifieVocabulaire(dico, formes, exceptions, &hunspell);
    ASSERT_TRUE(hunspell) << "hunspell with " << dico << " is needed";
    if (const char* chemin = std::getenv(vidage)) std::ofstream(chemin) << b.detail;
    std::printf("%zu verbs (%zu the dictionary lacks, %zu it holds with no verb ending), %zu (verb, form) pairs, "
                "%zu rejected (%.3f%%)\n",
                b.verbes + sansVerbe.size(), b.inconnus, sansVerbe.size(), b.paires, b.rejetees,
                100.0 * static_cast<double>(b.rejetees) / static_cast<double>(b.paires));
    EXPECT_LE(b.rejetees * 100, b.paires * static_cast<size_t>(plafond))
        << "over " << plafond << "% of the forms are rejected";
    EXPECT_TRUE(b.inattendues.empty()) << "rejected forms outside " << exceptions << ":\n"
                                       << b.inattendues.substr(0, 4000);
    EXPECT_TRUE(b.perimees.empty()) << "exceptions that no longer apply:\n" << b.perimees;
}

// A verb's preterite, past participle, present participle and third person
// singular of the simple present (variants 2), "/" between them.
template <class Langue>
std::string FormesPrincipales(const char* verbe)
{
    Langue langue;
    if (!langue.Conjugue(verbe, 0, 0, 0, 2, 2, 0)) return "false";
    std::string il;
    for (int e = 0; e < langue.NombreElements(2, 0); ++e)
        if (langue.AccesElementType(2, 0, e) == teFormeFlechie) il = langue.AccesElementChaine(2, 0, e).str();
    return langue.m_strPreterit.str() + "/" + langue.m_strParticipePasse.str() + "/" +
           langue.m_strParticipePresent.str() + "/" + il;
}

// Closed compounds conjugate as their last element: one that doubles
// doubles (globetrotted), one that does not keeps its forms; British and
// American forms, "pret/participle/-ing/third person".
struct CasCompose {
    const char* verbe;
    const char* britannique;
    const char* americain;
};

inline const std::vector<CasCompose>& ComposesFermes()
{
    static const std::vector<CasCompose> cas = {
        {"globetrot", "globetrotted/globetrotted/globetrotting/globetrots",
         "globetrotted/globetrotted/globetrotting/globetrots"},
        {"chinwag", "chinwagged/chinwagged/chinwagging/chinwags", "chinwagged/chinwagged/chinwagging/chinwags"},
        {"carpetbag", "carpetbagged/carpetbagged/carpetbagging/carpetbags",
         "carpetbagged/carpetbagged/carpetbagging/carpetbags"},
        {"bellyflop", "bellyflopped/bellyflopped/bellyflopping/bellyflops",
         "bellyflopped/bellyflopped/bellyflopping/bellyflops"},
        {"shikar", "shikarred/shikarred/shikarring/shikars", "shikarred/shikarred/shikarring/shikars"},
        {"pitapat", "pitapatted/pitapatted/pitapatting/pitapats", "pitapatted/pitapatted/pitapatting/pitapats"},
        // More of the class in the hunspell dictionaries and WordNet.
        {"sharecrop", "sharecropped/sharecropped/sharecropping/sharecrops",
         "sharecropped/sharecropped/sharecropping/sharecrops"},
        {"waterlog", "waterlogged/waterlogged/waterlogging/waterlogs", "waterlogged/waterlogged/waterlogging/waterlogs"},
        {"nightclub", "nightclubbed/nightclubbed/nightclubbing/nightclubs",
         "nightclubbed/nightclubbed/nightclubbing/nightclubs"},
        {"copycat", "copycatted/copycatted/copycatting/copycats", "copycatted/copycatted/copycatting/copycats"},
        {"deadpan", "deadpanned/deadpanned/deadpanning/deadpans", "deadpanned/deadpanned/deadpanning/deadpans"},
        {"shotgun", "shotgunned/shotgunned/shotgunning/shotguns", "shotgunned/shotgunned/shotgunning/shotguns"},
        {"wildcat", "wildcatted/wildcatted/wildcatting/wildcats", "wildcatted/wildcatted/wildcatting/wildcats"},
        {"workshop", "workshopped/workshopped/workshopping/workshops",
         "workshopped/workshopped/workshopping/workshops"},
        {"watchdog", "watchdogged/watchdogged/watchdogging/watchdogs",
         "watchdogged/watchdogged/watchdogging/watchdogs"},
        {"checksum", "checksummed/checksummed/checksumming/checksums",
         "checksummed/checksummed/checksumming/checksums"},
        {"roadmap", "roadmapped/roadmapped/roadmapping/roadmaps", "roadmapped/roadmapped/roadmapping/roadmaps"},
        {"spiderweb", "spiderwebbed/spiderwebbed/spiderwebbing/spiderwebs",
         "spiderwebbed/spiderwebbed/spiderwebbing/spiderwebs"},
        {"babysit", "babysat/babysat/babysitting/babysits", "babysat/babysat/babysitting/babysits"},
        {"tailspin", "tailspun/tailspun/tailspinning/tailspins", "tailspun/tailspun/tailspinning/tailspins"},
        {"overcommit", "overcommitted/overcommitted/overcommitting/overcommits",
         "overcommitted/overcommitted/overcommitting/overcommits"},
        {"downcut", "downcut/downcut/downcutting/downcuts", "downcut/downcut/downcutting/downcuts"},
        {"hotplug", "hotplugged/hotplugged/hotplugging/hotplugs", "hotplugged/hotplugged/hotplugging/hotplugs"},
        {"rechannel", "rechannelled/rechannelled/rechannelling/rechannels",
         "rechanneled/rechanneled/rechanneling/rechannels"},
        // Unchanged: verbs stressed before their last syllable, words
        // whose end only looks like a doubling verb, the variants' own.
        {"visit", "visited/visited/visiting/visits", "visited/visited/visiting/visits"},
        {"offer", "offered/offered/offering/offers", "offered/offered/offering/offers"},
        {"travel", "travelled/travelled/travelling/travels", "traveled/traveled/traveling/travels"},
        {"worship", "worshipped/worshipped/worshipping/worships", "worshiped/worshiped/worshiping/worships"},
        {"kidnap", "kidnapped/kidnapped/kidnapping/kidnaps", "kidnapped/kidnapped/kidnapping/kidnaps"},
        {"format", "formatted/formatted/formatting/formats", "formatted/formatted/formatting/formats"},
        {"stop", "stopped/stopped/stopping/stops", "stopped/stopped/stopping/stops"},
        {"panic", "panicked/panicked/panicking/panics", "panicked/panicked/panicking/panics"},
        {"carpet", "carpeted/carpeted/carpeting/carpets", "carpeted/carpeted/carpeting/carpets"},
        {"budget", "budgeted/budgeted/budgeting/budgets", "budgeted/budgeted/budgeting/budgets"},
        {"leaflet", "leafleted/leafleted/leafleting/leaflets", "leafleted/leafleted/leafleting/leaflets"},
        {"develop", "developed/developed/developing/develops", "developed/developed/developing/develops"},
        {"gallop", "galloped/galloped/galloping/gallops", "galloped/galloped/galloping/gallops"},
        {"multilevel", "multilevelled/multilevelled/multilevelling/multilevels",
         "multileveled/multileveled/multileveling/multilevels"},
    };
    return cas;
}

template <class Langue>
void ExpectComposesFermes(bool americain)
{
    for (const CasCompose& c : ComposesFermes())
        EXPECT_EQ(FormesPrincipales<Langue>(c.verbe), americain ? c.americain : c.britannique) << c.verbe;
}

// The words of a hunspell dictionary's word list (its stems, lower-case
// letters only).
inline std::set<std::string> MotsDuDictionnaire(const char* dico)
{
    std::ifstream in(std::string("/usr/share/hunspell/") + dico + ".dic");
    EXPECT_TRUE(in.good()) << dico << ".dic is missing (Debian package hunspell-en-gb or hunspell-en-us)";
    std::set<std::string> mots;
    std::string ligne;
    std::getline(in, ligne);  // the count
    while (std::getline(in, ligne)) {
        const std::string mot = ligne.substr(0, ligne.find('/'));
        if (!mot.empty() && mot.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) mots.insert(mot);
    }
    return mots;
}

// Every first word of the closed compounds is a word of the dictionary;
// and every word of the dictionary or of WordNet's verbs made of such a
// first word and an end the conjugator doubles is no word the dictionary
// holds undoubled only (as carpeted, budgeted, leafleted would show: car,
// bud, leaf cannot be first words).
template <class Langue>
void ExpectPremiersMotsSurs(const char* dico)
{
    const std::set<std::string> dictionnaire = MotsDuDictionnaire(dico);
    ASSERT_GT(dictionnaire.size(), 40000u);
    std::set<std::string> vocabulaire = dictionnaire;
    for (const std::string& v : VerbesWordNet()) vocabulaire.insert(v);
    std::set<std::string> premiers;
    for (const char* mot : CConjugueurAnglais::PremiersMotsComposes()) {
        EXPECT_EQ(dictionnaire.count(mot), 1u) << mot << " is no word of " << dico;
        premiers.insert(mot);
    }
    std::map<std::string, std::string> doubles;  // compound -> its -ing form
    for (const std::string& mot : vocabulaire)
        for (const std::string& premier : premiers) {
            if (mot.size() < premier.size() + 3 || mot.compare(0, premier.size(), premier) != 0) continue;
            Langue langue;
            ASSERT_TRUE(langue.Conjugue(mot.c_str(), 0, 3, 0, 2, 2, 0));
            if (langue.m_strParticipePresent.str() == mot + mot.back() + "ing")
                doubles[mot] = langue.m_strParticipePresent.str();
        }
    ASSERT_GT(doubles.size(), 20u);
    std::set<std::string> formes;
    for (const auto& [mot, ing] : doubles) {
        formes.insert(ing);
        formes.insert(mot + mot.back() + "ed");
        formes.insert(mot + "ing");
        formes.insert(mot + "ed");
    }
    const std::set<std::string> refuses = RefusesParHunspell(dico, formes);
    std::printf("%zu first words, %zu compounds of them doubled, checked against %s\n", premiers.size(),
                doubles.size(), dico);
    for (const auto& [mot, ing] : doubles) {
        const bool simple = refuses.count(mot + "ing") == 0 || refuses.count(mot + "ed") == 0;
        const bool double_ = refuses.count(ing) == 0 || refuses.count(mot + mot.back() + "ed") == 0;
        EXPECT_FALSE(simple && !double_) << mot << ": " << dico << " holds " << mot << "ed/" << mot
                                         << "ing, not the doubled forms";
    }
}
