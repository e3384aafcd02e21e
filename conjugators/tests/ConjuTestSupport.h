// What the framework's tests share: the shape and texts of a result as one
// line.
#pragma once

#include <string>

#include "CConjugueur.h"

// Persons separated by " | ", forms in braces, element texts separated by
// blanks: "{io ho visto}{veduto} | {...}".
inline std::string Dump(const CConjuResultat& resultat)
{
    std::string out;
    for (int p = 0; p < resultat.NombrePersonnes(); ++p) {
        if (p) out += " | ";
        const CConjuPersonne* personne = resultat.Personne(p);
        for (int f = 0; f < personne->NombreFormes(); ++f) {
            out += '{';
            const CConjuForme* forme = personne->Forme(f);
            for (int e = 0; e < forme->NombreElements(); ++e) {
                if (e) out += ' ';
                out += forme->Element(e)->texte.str();
            }
            out += '}';
        }
    }
    return out;
}
