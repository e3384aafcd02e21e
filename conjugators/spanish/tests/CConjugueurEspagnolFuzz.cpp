// Fuzz target of the Spanish engine: arbitrary verbs (bytes) through
// Conjugue with any mode, tense, variant choice and options, through
// ConjugueIndex with any flat index, and now and then through the
// all-forms listing. Byte 0: mode (its value minus 2, so that -2 and 6..
// stand outside the list); byte 1: tense (minus 2) and flat index (minus
// 2); byte 2: variant choice (low bits) and the all-forms listing (0x80);
// byte 3: options; the rest is the verb. A refused conjugation leaves no
// person; a conjugation leaves each person at least one form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CConjugueurEspagnol.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

CConjugueurEspagnol& Moteur()
{
    static CConjugueurEspagnol moteur;
    return moteur;
}

void Parcourt(CConjugueurEspagnol& c, bool ok, int options)
{
    if (!ok) Check(c.NombrePersonnes() == 0);
    for (int p = 0; p < c.NombrePersonnes(); ++p) {
        Check(c.NombreFormes(p) > 0 || (options & CONJU_FORMES_FLECHIES));
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e) Check(!c.AccesElementChaine(p, f, e).IsEmpty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096) return 0;
    const int mode = static_cast<int>(data[0] % 10) - 2;
    const int temps = static_cast<int>(data[1] % 16) - 2;
    const int variantes = data[2] & 3;
    const int options = data[3] & 15;
    const CString verbe(reinterpret_cast<const char*>(data + 4), static_cast<int>(size - 4));
    CConjugueurEspagnol& c = Moteur();
    Parcourt(c, c.Conjugue(verbe, 0, mode, temps, 2, variantes, options | CONJU_SANS_MESSAGE), options);
    Parcourt(c, c.ConjugueIndex(verbe, static_cast<int>(data[1] % 28) - 2, 2, 2, options | CONJU_SANS_MESSAGE),
             options);
    if (data[2] & 0x80) {
        CStringArray formes;
        c.EnumereFormesFlechies(verbe, &formes);
        for (INT_PTR i = 0; i < formes.GetSize(); ++i) Check(!formes[i].IsEmpty() && formes[i] != "...");
    }
    return 0;
}
