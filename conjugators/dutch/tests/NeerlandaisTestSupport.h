// Reading a Dutch conjugation back as text for the tests: a person is its
// forms joined by " ; ", a form its element texts joined by one space (the
// types likewise as digits).
#pragma once

#include <string>
#include <vector>

#include "CConjugueurNeerlandais.h"

inline std::string TextePersonne(CConjugueur& c, int p)
{
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        if (f > 0) s += " ; ";
        for (int e = 0; e < c.NombreElements(p, f); ++e) {
            if (e > 0) s += " ";
            s += c.AccesElementChaine(p, f, e).str();
        }
    }
    return s;
}

inline std::string TypesPersonne(CConjugueur& c, int p)
{
    std::string s;
    for (int f = 0; f < c.NombreFormes(p); ++f) {
        if (f > 0) s += " ; ";
        for (int e = 0; e < c.NombreElements(p, f); ++e) {
            if (e > 0) s += " ";
            s += std::to_string(c.AccesElementType(p, f, e));
        }
    }
    return s;
}

// Every person, then the information strings and the special information.
inline std::vector<std::string> ToutLeResultat(CConjugueur& c)
{
    std::vector<std::string> tout;
    for (int p = 0; p < c.NombrePersonnes(); ++p) {
        std::string s = TextePersonne(c, p) + " | " + TypesPersonne(c, p) + " |";
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e) s += c.AccesElementEspaceApres(p, f, e) ? "1" : "0";
        tout.push_back(s);
    }
    for (int i = 0; i < c.NombreInformations(); ++i) tout.push_back("info " + c.AccesInformation(i).str());
    tout.push_back("special " + std::to_string(c.SpecialInformation()));
    return tout;
}

// The flat tense indices: present, simple past, future, conditional,
// perfect, pluperfect, future perfect, conditional perfect, imperative,
// infinitive, present participle, past participle.
enum TempsPlat { kPresent, kPasse, kFutur, kConditionnel, kParfait, kPlusQueParfait, kFuturAnterieur,
                 kConditionnelPasse, kImperatif, kInfinitif, kParticipePresent, kParticipePasse };
