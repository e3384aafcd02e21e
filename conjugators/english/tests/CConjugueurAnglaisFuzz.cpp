// Arbitrary verbs (bytes), modes, tenses, variant choices and options
// through Conjugue of both English conjugators, and the all-forms routine.
#include <cstddef>
#include <cstdint>

#include "CConjugueurAmericain.h"
#include "CConjugueurAnglais.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    const int mode = static_cast<int8_t>(data[0]) % 7;
    const int temps = static_cast<int8_t>(data[1]) % 14;
    const int variantes = data[2] % 4;
    const int options = data[3] & 15;
    const bool americain = data[4] & 1;
    const bool toutes = data[4] & 2;
    const int voix = (data[4] >> 2) & 1;
    const CString verbe(reinterpret_cast<const char*>(data + 5), static_cast<int>(size - 5));
    CConjugueurAnglais anglais;
    CConjugueurAmericain americ;
    CConjugueurAnglais& langue = americain ? americ : anglais;
    if (langue.Conjugue(verbe, voix, mode, temps, data[5] % 3, variantes, options)) {
        for (int p = 0; p < langue.NombrePersonnes(); ++p)
            if (langue.NombreFormes(p) < 1 && !(options & CONJU_SANS_NON_CONJUGABLES)) __builtin_trap();
    } else if (langue.NombrePersonnes() != 0) {
        __builtin_trap();
    }
    if (toutes && size < 512) {
        CStringArray formes;
        langue.EnumereFormesFlechies(verbe, &formes);
    }
    return 0;
}
