// The rule of CConjugueur::VerifiePersonne over any store of a person's
// forms, so that an engine building a person aside applies the same rule.
// After a form was added: the last form is dropped when it repeats an
// earlier one (same texts, with case) or holds "..."; a lone form holding an
// element of type teNonConjugable becomes the single "..."; a person left
// without forms gets the form "...". True when the last form was dropped.
//
// P provides: int NombreFormes(); int NombreElements(int f);
// std::string_view Texte(int f, int e); int Type(int f, int e);
// void SupprimeDerniere(); void Manque(int f) (form f becomes the single
// "..." of type teNonConjugable); void AjouteManque() (a new form "...").
#pragma once

#include <string_view>

#include "CConjuElement.h"

template <class P>
bool ConjuVerifiePersonne(P& p)
{
    bool supprimee = false;
    const int n = p.NombreFormes();
    if (n > 0) {
        const int derniere = n - 1;
        const int elements = p.NombreElements(derniere);
        bool repetee = false;
        for (int i = 0; i < derniere && !repetee; ++i) {
            if (p.NombreElements(i) != elements) continue;
            repetee = true;
            for (int e = 0; e < elements && repetee; ++e) repetee = p.Texte(i, e) == p.Texte(derniere, e);
        }
        for (int e = 0; e < elements && !repetee; ++e)
            repetee = p.Texte(derniere, e).find("...") != std::string_view::npos;
        if (repetee) {
            p.SupprimeDerniere();
            supprimee = true;
        }
        if (p.NombreFormes() == 1) {
            for (int e = 0; e < p.NombreElements(0); ++e) {
                if (p.Type(0, e) != teNonConjugable) continue;
                p.Manque(0);
                break;
            }
        }
    }
    if (p.NombreFormes() == 0) p.AjouteManque();
    return supprimee;
}
