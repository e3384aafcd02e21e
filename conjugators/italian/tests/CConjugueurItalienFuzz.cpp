// Arbitrary verbs (bytes) with an arbitrary voice, mode, tense, auxiliary
// choice, variant choice and options through Conjugue, and the verb through
// Conjugable: a result or false, never a crash. The first eight bytes are
// the arguments, the rest the verb.
#include <cstddef>
#include <cstdint>

#include "CConjugueurItalien.h"
#include "CNotifier.h"

namespace {

// Message boxes of verbs without a group are answered at once.
class NotifierMuet : public CNotifier {
public:
    int MessageBox(const char*, const char*, UINT) override { return IDOK; }
};

int Argument(uint8_t octet)
{
    // Mostly small values, sometimes far outside the lists.
    return octet < 0xF0 ? octet % 24 - 1 : static_cast<int8_t>(octet) * 100000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NotifierMuet muet;
    static const bool installe = (SetNotifier(&muet), true);
    (void)installe;
    if (size < 8) return 0;
    const int voix = Argument(data[0]);
    const int mode = Argument(data[1]);
    const int temps = Argument(data[2]);
    const int auxiliaire = Argument(data[3]);
    const int variantes = Argument(data[4]);
    const int options = data[5];
    const bool index = data[6] & 1;
    const int indexTemps = Argument(data[7]);
    const CString verbe(reinterpret_cast<const char*>(data + 8), static_cast<int>(size - 8));
    // One object for all inputs (it keeps the reading of its last verb), or a new one.
    static CConjugueurItalien partage;
    CConjugueurItalien neuf;
    CConjugueurItalien& c = data[6] & 2 ? partage : neuf;
    c.Conjugable(verbe);
    const bool ok = index ? c.ConjugueIndex(verbe, indexTemps, auxiliaire, variantes, options)
                          : c.Conjugue(verbe, voix, mode, temps, auxiliaire, variantes, options);
    if (!ok && c.NombrePersonnes() != 0) __builtin_trap();
    for (int p = 0; p < c.NombrePersonnes(); ++p) {
        // The variant loop ends by the third form at the latest.
        if (c.NombreFormes(p) > 3) __builtin_trap();
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e) (void)c.AccesElementChaine(p, f, e).GetLength();
    }
    return 0;
}
