// What the Italian oracle tests share: the lines of a text, and verbiste's
// (french-conjugator --lang=it) Italian verbs with its conjugation of each,
// asked once per program.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.h"

// The lines of texte without their trailing carriage returns and blanks.
inline std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> out;
    std::istringstream in(texte);
    std::string ligne;
    while (std::getline(in, ligne)) {
        while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.pop_back();
        out.push_back(ligne);
    }
    return out;
}

struct SortieVerbiste {
    int statutListe = -1;         // exit status of the listing of the verbs
    std::vector<std::string> verbes;
    int statutConjugaisons = -1;  // of the runs, -1 when the listing failed
    // One run per verb, each headed by "=== verb": a verb may have several
    // conjugations (coprire: coperto, coprito), and the infinitive verbiste
    // writes may differ from the one given (bevere: bere).
    std::vector<std::string> lignes;
};

inline const SortieVerbiste& Verbiste()
{
    static const SortieVerbiste sortie = [] {
        SortieVerbiste s;
        TestFolder dossier;
        const std::string liste = dossier.Linux("verbes.txt");
        s.statutListe =
            std::system(("french-conjugator --lang=it --all-infinitives > '" + liste + "' 2>/dev/null").c_str());
        if (s.statutListe != 0) return s;
        for (const std::string& v : Lignes(dossier.Get("verbes.txt")))
            if (!v.empty()) s.verbes.push_back(v);
        s.statutConjugaisons =
            std::system(("while IFS= read -r v; do printf '=== %s\\n' \"$v\"; printf '%s\\n' \"$v\" | "
                         "french-conjugator --lang=it || exit 1; done < '" + liste + "' > '" +
                         dossier.Linux("conjugaisons.txt") + "' 2>/dev/null")
                            .c_str());
        s.lignes = Lignes(dossier.Get("conjugaisons.txt"));
        return s;
    }();
    return sortie;
}
