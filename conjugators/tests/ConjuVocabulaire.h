// The whole-vocabulary check that the conjugators' oracle tests share: the
// verbs a hunspell dictionary marks as verbs (by their affix flags), every
// form a language gives them, and the forms the dictionary rejects. A
// rejected form of a verb stands in an exceptions file with a fact about the
// word, "verb<TAB>form<TAB>reason" (UTF-8; form "*" for every form of the
// verb; # starts a comment), and the rejected pairs stay at most 1% of all.
// A form may name alternatives "a|b" (a word with and without its separated
// particle): it is rejected when the dictionary rejects every one. A verb
// whose infinitive the dictionary rejects is not in it: it is counted apart,
// not judged. A verb whose infinitive it accepts is judged whole, even when
// it rejects every other form: that is a finding like any other (a wrong
// paradigm, or a word the dictionary holds as a noun only), and its forms
// stand in the exceptions file with the fact (a test that knows from the
// dictionary alone that it lacks a verb's inflection names the verb in
// sansFlexion: such a verb is not judged when the dictionary rejects every
// form of it but the infinitive, as its own entries said).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueur.h"
#include "TestFolder.h"

// The verbs of the .dic file (UTF-8) whose word and flags satisfy estVerbe, once each, in order.
inline std::vector<std::string> VerbesDuDictionnaire(
    const std::string& dic, const std::function<bool(const std::string& mot, const std::string& drapeaux)>& estVerbe)
{
    std::vector<std::string> verbes;
    std::set<std::string> vus;
    std::ifstream in(dic);
    std::string ligne;
    std::getline(in, ligne);  // the count
    while (std::getline(in, ligne)) {
        const size_t fin = ligne.find_first_of(" \t");
        if (fin != std::string::npos) ligne.resize(fin);
        const size_t barre = ligne.find('/');
        const std::string mot = ligne.substr(0, barre);
        const std::string drapeaux = barre == std::string::npos ? std::string() : ligne.substr(barre + 1);
        if (!mot.empty() && estVerbe(mot, drapeaux) && vus.insert(mot).second) verbes.push_back(mot);
    }
    return verbes;
}

struct ExceptionVocabulaire {
    std::string raison;
    bool utilisee = false;
};

// "verb<TAB>form" (or "verb<TAB>*") -> reason.
inline std::map<std::string, ExceptionVocabulaire> LitExceptionsVocabulaire(const std::string& chemin)
{
    std::map<std::string, ExceptionVocabulaire> out;
    std::ifstream in(chemin);
    std::string ligne;
    while (std::getline(in, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const size_t a = ligne.find('\t');
        const size_t b = a == std::string::npos ? a : ligne.find('\t', a + 1);
        if (b == std::string::npos || b + 1 >= ligne.size()) {
            out["?" + ligne].raison = "";  // reported as malformed
            continue;
        }
        out[ligne.substr(0, b)].raison = ligne.substr(b + 1);
    }
    return out;
}

struct BilanVocabulaire {
    size_t verbes = 0, paires = 0, rejetees = 0;  // verbs; (verb, form) pairs; those the dictionary rejects
    size_t inconnus = 0;                          // verbs whose infinitive the dictionary rejects, not judged
    size_t toutRejetes = 0;  // judged verbs of which the dictionary rejects every form but the infinitive
    size_t sansFlexion = 0;  // verbs of sansFlexion whose every form but the infinitive it rejects, not judged
    std::string inattendues;                      // rejected pairs outside the exceptions, one a line
    std::string perimees;                         // exceptions that no longer apply, or malformed
    std::string detail;                           // every rejected pair, "verb<TAB>form"
};

// formes: verb -> its forms (UTF-8, single words). Runs hunspell -d dictionnaire -l over every distinct form.
inline BilanVocabulaire VerifieVocabulaire(const std::string& dictionnaire,
                                           const std::map<std::string, std::set<std::string>>& formes,
                                           const std::string& exceptions, bool* hunspellOk,
                                           const std::set<std::string>& sansFlexion = {})
{
    BilanVocabulaire bilan;
    TestFolder dossier;
    {
        std::set<std::string> mots;
        for (const auto& [verbe, fs] : formes) {
            mots.insert(verbe);
            for (const std::string& f : fs) {
                std::istringstream choix(f);
                for (std::string m; std::getline(choix, m, '|');) mots.insert(m);
            }
        }
        std::ofstream out(dossier.Linux("mots.txt"));
        for (const std::string& m : mots) out << m << '\n';
    }
    const std::string commande = "hunspell -i UTF-8 -d " + dictionnaire + " -l < '" + dossier.Linux("mots.txt") +
                                 "' > '" + dossier.Linux("rejetes.txt") + "'";
    *hunspellOk = std::system(commande.c_str()) == 0;
    std::set<std::string> rejetes;
    {
        std::istringstream in(dossier.Get("rejetes.txt"));
        for (std::string m; std::getline(in, m);)
            if (!m.empty()) rejetes.insert(m);
    }
    auto admises = LitExceptionsVocabulaire(exceptions);
    bilan.verbes = formes.size();
    auto rejetee = [&](const std::string& f) {
        std::istringstream choix(f);
        for (std::string m; std::getline(choix, m, '|');)
            if (!rejetes.count(m)) return false;
        return true;
    };
    for (const auto& [verbe, fs] : formes) {
        if (rejetes.count(verbe)) {
            ++bilan.inconnus;
            continue;
        }
        if (sansFlexion.count(verbe)) {
            bool toutes = true;
            for (const std::string& f : fs) toutes = toutes && (f == verbe || rejetee(f));
            if (toutes) {
                ++bilan.sansFlexion;
                continue;
            }
        }
        const auto tout = admises.find(verbe + "\t*");
        bool autre = false, admise = false;  // a form other than the infinitive is given; is accepted
        for (const std::string& f : fs) {
            ++bilan.paires;
            const bool rejete = rejetee(f);
            autre = autre || f != verbe;
            admise = admise || (!rejete && f != verbe);
            if (!rejete) continue;
            ++bilan.rejetees;
            bilan.detail += verbe + "\t" + f + "\n";
            auto e = admises.find(verbe + "\t" + f);
            if (e == admises.end()) e = tout;
            if (e != admises.end()) e->second.utilisee = true;
            else bilan.inattendues += verbe + "\t" + f + "\n";
        }
        if (autre && !admise) ++bilan.toutRejetes;
    }
    for (const auto& [cle, e] : admises)
        if (!e.utilisee) bilan.perimees += cle + (e.raison.empty() ? "  (no reason)" : "") + "\n";
    return bilan;
}

// The inflected words (elements of type teFormeFlechie, UTF-8) of each verb
// (UTF-8) in the flat tenses given; a verb the code page cannot hold is left out.
template <class Langue>
std::map<std::string, std::set<std::string>> FormesDesTemps(const std::vector<std::string>& verbes,
                                                            std::initializer_list<int> temps)
{
    std::map<std::string, std::set<std::string>> formes;
    Langue langue;
    for (const std::string& v : verbes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        auto& fs = formes[v];
        for (const int t : temps) {
            if (!langue.ConjugueIndex(verbe, t, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < langue.NombrePersonnes(); ++p)
                for (int f = 0; f < langue.NombreFormes(p); ++f)
                    for (int e = 0; e < langue.NombreElements(p, f); ++e) {
                        const CString texte = langue.AccesElementChaine(p, f, e);
                        if (langue.AccesElementType(p, f, e) == teFormeFlechie && !texte.IsEmpty() && texte != "...")
                            fs.insert(ConjuVersUtf8(texte));
                    }
        }
    }
    return formes;
}

// The whole-vocabulary check of one language: prints the counts, bounds the
// rejected pairs at plafond percent and fails on a rejected form outside the
// exceptions file and on an exception that no longer applies.
inline void ExpectVocabulaire(const std::string& dictionnaire,
                              const std::map<std::string, std::set<std::string>>& formes,
                              const std::string& exceptions, const char* vidage, int plafond,
                              const std::set<std::string>& sansFlexion = {})
{
    bool hunspell = false;
    const BilanVocabulaire b = VerifieVocabulaire(dictionnaire, formes, exceptions, &hunspell, sansFlexion);
    ASSERT_TRUE(hunspell) << "hunspell with " << dictionnaire << " is needed";
    if (const char* chemin = std::getenv(vidage)) std::ofstream(chemin) << b.detail;
    std::printf("%zu verbs (%zu the dictionary lacks, %zu whose inflection it lacks, %zu with every judged form "
                "rejected), %zu (verb, form) pairs, %zu rejected (%.3f%%)\n",
                b.verbes, b.inconnus, b.sansFlexion, b.toutRejetes, b.paires, b.rejetees,
                100.0 * static_cast<double>(b.rejetees) / static_cast<double>(b.paires));
    EXPECT_LE(b.rejetees * 100, b.paires * static_cast<size_t>(plafond))
        << "over " << plafond << "% of the forms are rejected";
    EXPECT_TRUE(b.inattendues.empty()) << "rejected forms outside " << exceptions << ":\n"
                                       << b.inattendues.substr(0, 4000);
    EXPECT_TRUE(b.perimees.empty()) << "exceptions that no longer apply:\n" << b.perimees;
}
