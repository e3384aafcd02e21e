// The identity check over a whole vocabulary: every inflected word a
// conjugator gives a verb is built on that verb, never on another one. A
// word is built on the verb when it begins with the part of the stem that no
// alternation touches (the stem up to its last vowel), once an inflectional
// syllable inside it (ge-, zu-) is set aside, or when it begins with the verb's
// own front followed by one of the stems a listed alternation gives its end
// (sein: bin, war; go: went; cogliere: colgo). A separated particle is joined
// back in front of its word. Texts are in code page 1252, as the conjugators
// give them and as the conjugator test programs compile this header's
// letters; the verbs are keyed in UTF-8, as the dictionaries list them.
// A verb that fails on purpose stands in an exceptions file,
// "verb<TAB>reason" (UTF-8, # starts a comment).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CConjugueur.h"

struct ReglesIdentite {
    std::vector<std::string> terminaisons;  // infinitive endings, the first that fits is taken off
    std::vector<std::string> insertions;    // syllables an inflected word may hold inside it: one is set aside
    // The end of an infinitive -> the stems its other forms may begin with.
    std::vector<std::pair<std::string, std::vector<std::string>>> alternances;
};

inline bool EstVoyelleIdentite(const std::string& mot, size_t i)
{
    static const std::string voyelles = "aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýÿœ";
    if (voyelles.find(mot[i]) == std::string::npos) return false;
    // The u of qu and gu only marks how q and g sound.
    return !(mot[i] == 'u' && i > 0 && (mot[i - 1] == 'q' || mot[i - 1] == 'g') && i + 1 < mot.size() &&
             voyelles.find(mot[i + 1]) != std::string::npos);
}

// The stem (the infinitive less its ending) up to its last vowel.
inline std::string RacineFixe(const std::string& verbe, const ReglesIdentite& regles)
{
    std::string radical = verbe;
    for (const std::string& t : regles.terminaisons)
        if (radical.size() > t.size() && radical.compare(radical.size() - t.size(), t.size(), t) == 0) {
            radical.resize(radical.size() - t.size());
            break;
        }
    // Vowels are told in the whole infinitive: the u of distinguere is read before its e.
    size_t fin = radical.size();
    while (fin > 0 && !EstVoyelleIdentite(verbe, fin - 1)) --fin;  // after the last vowel
    while (fin > 0 && EstVoyelleIdentite(verbe, fin - 1)) --fin;   // before it
    return radical.substr(0, fin);
}

// The letters with their accents, trema and cedilla taken off (they mark
// stress, a vowel's start or a sound: reúno, geëerd, reçois, not the stem),
// and no hyphens.
inline std::string SansAccents(const std::string& mot)
{
    static const std::string accentuees = "àáâãäåèéêëìíîïòóôõöùúûüýÿç";
    static const std::string simples = "aaaaaaeeeeiiiiooooouuuuyyc";
    std::string out;
    for (const char c : mot)
        if (c == '-') continue;  // mee-eten, ik eet mee
        else if (const size_t i = accentuees.find(c); i != std::string::npos) out += simples[i];
        else out += c;
    return out;
}

inline bool FormeDuVerbe(const std::string& verbeAccentue, const std::string& formeAccentuee,
                         const ReglesIdentite& regles)
{
    const std::string verbe = SansAccents(verbeAccentue), forme = SansAccents(formeAccentuee);
    const std::string racine = RacineFixe(verbe, regles);
    std::vector<std::string> lectures{forme};
    for (const std::string& syllabe : regles.insertions)
        for (size_t i = forme.find(syllabe); i != std::string::npos; i = forme.find(syllabe, i + 1))
            lectures.push_back(forme.substr(0, i) + forme.substr(i + syllabe.size()));
    for (const std::string& l : lectures) {
        if (l.compare(0, racine.size(), racine) == 0) return true;
        for (const auto& [fin, radicaux] : regles.alternances) {
            if (verbe.size() < fin.size() || verbe.compare(verbe.size() - fin.size(), fin.size(), fin) != 0) continue;
            const std::string devant = verbe.substr(0, verbe.size() - fin.size());
            for (const std::string& r : radicaux)
                if (l.compare(0, devant.size() + r.size(), devant + r) == 0) return true;
        }
    }
    return false;
}

// Each verb (UTF-8) -> its inflected words (1252) in the tenses given, a
// separated particle joined in front; a verb the code page cannot hold, or
// that the conjugator refuses in every tense, is left out. No tenses: all of them.
template <class Langue>
std::map<std::string, std::set<std::string>> FormesJointes(Langue& langue, const std::vector<std::string>& verbes,
                                                           const std::vector<int>& temps)
{
    std::map<std::string, std::set<std::string>> formes;
    for (const std::string& v : verbes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        std::set<std::string> fs;
        std::vector<int> tous;
        for (int t = 0; temps.empty() && t < langue.NombreTemps(); ++t) tous.push_back(t);
        for (const int t : temps.empty() ? tous : temps) {
            if (!langue.ConjugueIndex(verbe, t, 2, 2, CONJU_SANS_MESSAGE)) continue;
            for (int p = 0; p < langue.NombrePersonnes(); ++p)
                for (int f = 0; f < langue.NombreFormes(p); ++f) {
                    std::string particule, mot;
                    std::vector<std::string> mots;
                    for (int e = 0; e < langue.NombreElements(p, f); ++e) {
                        const int type = langue.AccesElementType(p, f, e);
                        const std::string texte = langue.AccesElementChaine(p, f, e).str();
                        if (type == teParticuleSeparee || type == teParticuleDesunifiable) {
                            for (const char c : texte)
                                if (c != ' ') particule += c;
                        }
                        else if (type == teFormeFlechie && !texte.empty() && texte != "...") {
                            if (!mot.empty()) mots.push_back(mot);
                            mot = texte;
                        }
                    }
                    if (!mot.empty()) mots.push_back(mot);
                    // "hebt/heeft": one word a variant.
                    for (const std::string& m : mots)
                        for (size_t debut = 0; debut <= m.size();) {
                            const size_t barre = std::min(m.find('/', debut), m.size());
                            if (barre > debut) fs.insert(particule + m.substr(debut, barre - debut));
                            debut = barre + 1;
                        }
                    mots.clear();
                }
        }
        if (!fs.empty()) formes[v] = std::move(fs);
    }
    return formes;
}

// "verb<TAB>reason" lines -> reason.
inline std::map<std::string, std::string> LitExceptionsIdentite(const std::string& chemin, std::string* malformees)
{
    std::map<std::string, std::string> out;
    std::ifstream in(chemin);
    for (std::string ligne; std::getline(in, ligne);) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const size_t tab = ligne.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= ligne.size()) *malformees += ligne + "\n";
        else out[ligne.substr(0, tab)] = ligne.substr(tab + 1);
    }
    return out;
}

struct BilanIdentite {
    size_t verbes = 0;
    std::map<std::string, std::vector<std::string>> echecs;  // verb (UTF-8) -> its words not built on it (UTF-8)
};

inline BilanIdentite VerifieIdentite(const std::map<std::string, std::set<std::string>>& formes,
                                     const ReglesIdentite& regles)
{
    BilanIdentite b;
    for (const auto& [v, fs] : formes) {
        CString verbe;
        if (!ConjuDepuisUtf8(v.c_str(), &verbe)) continue;
        ++b.verbes;
        for (const std::string& f : fs)
            if (!FormeDuVerbe(verbe.str(), f, regles)) b.echecs[v].push_back(ConjuVersUtf8(CString(f.c_str())));
    }
    return b;
}

// Prints the count of verbs checked and failing and each failing verb with
// its words; fails on a failing verb outside the exceptions file and on an
// exception that no longer fails.
inline void ExpectIdentite(const char* langue, const std::map<std::string, std::set<std::string>>& formes,
                           const ReglesIdentite& regles, const std::string& exceptions)
{
    const BilanIdentite b = VerifieIdentite(formes, regles);
    std::string malformees;
    const auto admis = LitExceptionsIdentite(exceptions, &malformees);
    std::string liste, inattendus, perimes;
    size_t listes = 0;
    for (const auto& [v, fs] : b.echecs) {
        std::string ligne = v + ":";
        for (size_t i = 0; i < fs.size() && i < 6; ++i) ligne += " " + fs[i];
        if (fs.size() > 6) ligne += " ...";
        liste += "  " + ligne + "\n";
        if (admis.count(v)) ++listes;
        else inattendus += ligne + "\n";
    }
    for (const auto& [v, raison] : admis)
        if (!b.echecs.count(v)) perimes += v + "\n";
    std::printf("%s: %zu verbs checked, %zu failing (%zu of them listed on purpose)\n%s", langue, b.verbes,
                b.echecs.size(), listes, liste.c_str());
    EXPECT_TRUE(malformees.empty()) << "malformed lines in " << exceptions << ":\n" << malformees;
    EXPECT_TRUE(inattendus.empty()) << "forms not built on the verb asked, outside " << exceptions << ":\n"
                                    << inattendus.substr(0, 6000);
    EXPECT_TRUE(perimes.empty()) << "listed in " << exceptions << " but built on the verb now:\n" << perimes;
}
