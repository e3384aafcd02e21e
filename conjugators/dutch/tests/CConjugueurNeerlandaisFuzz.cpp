// Arbitrary verbs (bytes) with arbitrary mode, tense, auxiliary and variant
// choices and options through CConjugueurNeerlandais::Conjugue, then the
// result read back and the all-forms listing.
#include <cstddef>
#include <cstdint>

#include "CConjugueurNeerlandais.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const int mode = static_cast<int8_t>(data[0]) % 7;
    const int temps = static_cast<int8_t>(data[1]) % 10;
    const int aux = data[2] % 4;
    const int variantes = data[3] % 6;
    const int options = (data[4] & 7) | 8;
    const CString verbe(reinterpret_cast<const char*>(data + 5), static_cast<int>(size - 5));
    static CConjugueurNeerlandais c;
    const bool ok = c.Conjugue(verbe, 0, mode, temps, aux, variantes, options);
    if (!ok && c.NombrePersonnes() != 0) __builtin_trap();
    for (int p = 0; p < c.NombrePersonnes(); ++p)
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e) (void)c.AccesElementChaine(p, f, e).GetLength();
    if (size < 64 && (data[4] & 0x80)) {
        CStringArray formes;
        c.EnumereFormesFlechies(verbe, &formes);
    }
    return 0;
}
