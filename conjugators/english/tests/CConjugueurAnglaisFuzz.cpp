// Arbitrary verbs (bytes), modes, tenses, variant choices and options
// through Conjugue of both English conjugators, a second tense on the same
// object against a new one, and the all-forms routine.
#include <cstddef>
#include <cstdint>

#include "CConjugueurAmericain.h"
#include "CConjugueurAnglais.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Five control bytes and at least one verb byte; data[5] is both the verb's first byte and the
    // source of two more choices below.
    if (size < 6) return 0;
    // The int8_t cast keeps negative remainders, so byte 0xFA gives mode -6 and out-of-range
    // negative modes and tenses reach Conjugue.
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
    // On success every person must hold a form unless CONJU_SANS_NON_CONJUGABLES is set; on
    // failure no person may be left.
    if (langue.Conjugue(verbe, voix, mode, temps, data[5] % 3, variantes, options)) {
        for (int p = 0; p < langue.NombrePersonnes(); ++p)
            if (langue.NombreFormes(p) < 1 && !(options & CONJU_SANS_NON_CONJUGABLES)) __builtin_trap();
    } else if (langue.NombrePersonnes() != 0) {
        __builtin_trap();
    }
    // A second tense on the same object gives what a new object gives.
    const int autreTemps = data[5] % 21;
    CConjugueurAnglais anglaisNeuf;
    CConjugueurAmericain americNeuf;
    CConjugueurAnglais& neuve = americain ? americNeuf : anglaisNeuf;
    const bool a = langue.ConjugueIndex(verbe, autreTemps, 2, variantes, options);
    const bool b = neuve.ConjugueIndex(verbe, autreTemps, 2, variantes, options);
    // The reused object, carrying state from the first call, must match the fresh one in success,
    // persons, special information, and each element's text and type.
    if (a != b || langue.NombrePersonnes() != neuve.NombrePersonnes() ||
        langue.SpecialInformation() != neuve.SpecialInformation())
        __builtin_trap();
    for (int p = 0; p < langue.NombrePersonnes(); ++p) {
        if (langue.NombreFormes(p) != neuve.NombreFormes(p)) __builtin_trap();
        for (int f = 0; f < langue.NombreFormes(p); ++f) {
            if (langue.NombreElements(p, f) != neuve.NombreElements(p, f)) __builtin_trap();
            for (int e = 0; e < langue.NombreElements(p, f); ++e)
                if (langue.AccesElementChaine(p, f, e) != neuve.AccesElementChaine(p, f, e) ||
                    langue.AccesElementType(p, f, e) != neuve.AccesElementType(p, f, e))
                    __builtin_trap();
        }
    }
    // Only verbs under 507 bytes go through the all-forms routine, and its output is discarded, so
    // only crashes count.
    if (toutes && size < 512) {
        CStringArray formes;
        langue.EnumereFormesFlechies(verbe, &formes);
    }
    return 0;
}
