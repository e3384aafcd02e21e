// Fuzz target of the result store's archive reader. The first byte picks
// what is loaded (a result, a person or a form: low bits) and whether the
// file claims 3 GB it does not hold (0x80). A load that succeeds stores and
// loads back the same shape; a failed one leaves the object empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CConjuResultat.h"
#include "CMemFile.h"
#include "LyingFile.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::string Shape(const CConjuForme& f)
{
    return std::to_string(f.NombreElements());
}

std::string Shape(const CConjuPersonne& p)
{
    std::string out = "(";
    for (int i = 0; i < p.NombreFormes(); ++i) out += Shape(*p.Forme(i)) + ",";
    return out + ")";
}

std::string Shape(const CConjuResultat& r)
{
    std::string out;
    for (int i = 0; i < r.NombrePersonnes(); ++i) out += Shape(*r.Personne(i));
    return out;
}

int Count(const CConjuForme&) { return 1; }
int Count(const CConjuPersonne& p) { return p.NombreFormes(); }
int Count(const CConjuResultat& r) { return r.NombrePersonnes(); }

template <typename T>
void RoundTrip(CFile& file)
{
    T loaded;
    bool ok = true;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        try {
            loaded.Serialize(ar);
        } catch (const CException&) {
            ok = false;
        }
        ar.Abort();
    }
    if (!ok) {
        Check(Shape(loaded) == Shape(T()));
        return;
    }
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        loaded.Serialize(ar);
        ar.Close();
    }
    CMemFile again(stored.GetData());
    CArchive ar(&again, CArchive::load);
    T back;
    back.Serialize(ar);
    Check(Shape(back) == Shape(loaded));
    Check(ar.GetBytesLeft() == 0);
    (void)Count(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned what = data[0] % 3;
    const bool lying = (data[0] & 0x80) != 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile memory(bytes);
    LyingFile liar(bytes);
    CFile& file = lying ? static_cast<CFile&>(liar) : memory;
    if (what == 0) RoundTrip<CConjuResultat>(file);
    else if (what == 1) RoundTrip<CConjuPersonne>(file);
    else RoundTrip<CConjuForme>(file);
    return 0;
}
