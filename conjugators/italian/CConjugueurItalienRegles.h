// What the form rules of the three groups name: the simple tenses (and the
// past Gerundio and Infinito) by their flat index, and the persons that take an inserted consonant (tengo,
// valgo, pongo: io and essi of the Indicativo presente, io, tu, egli and
// essi of the Congiuntivo presente).
#pragma once

#include "CString.h"
#include "ConjuTexte.h"

namespace ReglesItaliennes {

constexpr int kPresente = 0;
constexpr int kImperfetto = 1;
constexpr int kPassatoRemoto = 2;
constexpr int kFuturo = 3;
constexpr int kCongiuntivoPresente = 8;
constexpr int kCongiuntivoImperfetto = 9;
constexpr int kCondizionale = 12;
constexpr int kImperativo = 14;
constexpr int kGerundio = 15;
constexpr int kGerundioPassato = 16;
constexpr int kInfinito = 17;
constexpr int kInfinitoPassato = 18;
constexpr int kParticipioPresente = 19;
constexpr int kParticipioPassato = 20;

inline bool PersonneG(int temps, int personne)
{
    return (temps == kPresente && (personne == 0 || personne == 5)) ||
           (temps == kCongiuntivoPresente && personne != 3 && personne != 4);
}

// The Indicativo presente, the Congiuntivo presente or the Imperativo.
inline bool TempsPresents(int temps)
{
    return temps == kPresente || temps == kCongiuntivoPresente || temps == kImperativo;
}

// The first or the last letter of a stem or an ending is c, letter case ignored.
inline bool CommencePar(const CString& s, char c)
{
    return !s.IsEmpty() && ConjuMinuscule(s[0]) == c;
}
inline bool FinitPar(const CString& s, char c)
{
    return !s.IsEmpty() && ConjuMinuscule(s[s.GetLength() - 1]) == c;
}

}  // namespace ReglesItaliennes
