// Arbitrary verbs (bytes) with arbitrary modes, tenses, choices and options
// through the German conjugator's Conjugue, every element of the result
// read (a "..." stands alone); now and then the all-forms routine.
#include <cstddef>
#include <cstdint>

#include "CConjugueurAllemand.h"
#include "CNotifier.h"

namespace {

// Message boxes answered at once, without a log.
class Silence : public CNotifier {
public:
    Silence() { SetNotifier(this); }
    int MessageBox(const char*, const char*, UINT type) override { return DefaultAnswer(type); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Silence silence;
    if (size < 6) return 0;
    const int mode = static_cast<int8_t>(data[0]) % 8;
    const int temps = static_cast<int8_t>(data[1]) % 8;
    const int aux = static_cast<int8_t>(data[2]) % 5;
    const int variantes = static_cast<int8_t>(data[3]) % 6;
    const int options = data[4] & 15;
    const bool toutes = (data[5] & 0xF0) == 0xF0;
    const CString verbe(reinterpret_cast<const char*>(data + 6), static_cast<int>(size - 6));

    CConjugueurAllemand c;
    c.m_bNumerotationExterne = data[5] & 1 ? 0 : 1;
    if (c.Conjugue(verbe, 0, mode, temps, aux, variantes, options)) {
        size_t total = 0;
        for (int p = 0; p < c.NombrePersonnes(); ++p)
            for (int f = 0; f < c.NombreFormes(p); ++f)
                for (int e = 0; e < c.NombreElements(p, f); ++e) {
                    total += static_cast<size_t>(c.AccesElementChaine(p, f, e).GetLength() + c.AccesElementType(p, f, e));
                    // "..." stands alone: a person's single form of one element.
                    if (c.AccesElementType(p, f, e) == teNonConjugable &&
                        (c.NombreFormes(p) != 1 || c.NombreElements(p, f) != 1))
                        __builtin_trap();
                }
        if (total == static_cast<size_t>(-1)) return 1;
        for (int i = 0; i < c.NombreInformations(); ++i) c.AccesInformation(i);
    } else if (c.NombrePersonnes() != 0) {
        __builtin_trap();  // a failed conjugation leaves an empty result
    }
    c.ConjugueIndex(verbe, data[1] % 21, aux, variantes, options);
    if (toutes && size < 64) {
        CStringArray formes;
        c.EnumereFormesFlechies(verbe, &formes);
    }
    return 0;
}
