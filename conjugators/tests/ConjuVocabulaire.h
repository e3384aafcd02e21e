// The whole-vocabulary check that the conjugators' oracle tests share: the
// verbs a hunspell dictionary marks as verbs (by their affix flags), every
// form a language gives them, and the forms the dictionary rejects. A
// rejected form of a verb stands in an exceptions file with a fact about the
// word, "verb<TAB>form<TAB>reason" (UTF-8; form "*" for every form of the
// verb; # starts a comment), and the rejected pairs stay at most 1% of all.
// A form may name alternatives "a|b" (a word with and without its separated
// particle): it is rejected when the dictionary rejects every one. A verb
// whose infinitive the dictionary rejects, or of whose forms it accepts the
// infinitive only (it holds the word as a noun: poniard), is not judged: it
// is counted apart.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    size_t inconnus = 0;                          // verbs the dictionary does not hold, not judged
    std::string inattendues;                      // rejected pairs outside the exceptions, one a line
    std::string perimees;                         // exceptions that no longer apply, or malformed
    std::string detail;                           // every rejected pair, "verb<TAB>form"
};

// formes: verb -> its forms (UTF-8, single words). Runs hunspell -d dictionnaire -l over every distinct form.
inline BilanVocabulaire VerifieVocabulaire(const std::string& dictionnaire,
                                           const std::map<std::string, std::set<std::string>>& formes,
                                           const std::string& exceptions, bool* hunspellOk)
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
    for (const auto& [verbe, fs] : formes) {
        bool connu = false;
        for (const std::string& f : fs) {
            if (f == verbe) continue;
            std::istringstream choix(f);
            for (std::string m; !connu && std::getline(choix, m, '|');) connu = rejetes.count(m) == 0;
        }
        if (rejetes.count(verbe) || !connu) {
            ++bilan.inconnus;
            continue;
        }
        const auto tout = admises.find(verbe + "\t*");
        for (const std::string& f : fs) {
            ++bilan.paires;
            bool rejete = true;
            std::istringstream choix(f);
            for (std::string m; rejete && std::getline(choix, m, '|');) rejete = rejetes.count(m) != 0;
            if (!rejete) continue;
            ++bilan.rejetees;
            bilan.detail += verbe + "\t" + f + "\n";
            auto e = admises.find(verbe + "\t" + f);
            if (e == admises.end()) e = tout;
            if (e != admises.end()) e->second.utilisee = true;
            else bilan.inattendues += verbe + "\t" + f + "\n";
        }
    }
    for (const auto& [cle, e] : admises)
        if (!e.utilisee) bilan.perimees += cle + (e.raison.empty() ? "  (no reason)" : "") + "\n";
    return bilan;
}
