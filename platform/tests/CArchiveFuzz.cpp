// Feeds bytes to a loading archive and reads the platform's archived forms:
// strings, collections, value arrays and objects of a small serializable class.
// The first byte picks what is read (low bits) and whether the file claims
// 3 GB it does not hold (0x80). Every archive and memory exception is caught.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "CArchive.h"
#include "CByteArray.h"
#include "CDWordArray.h"
#include "CMapStringToString.h"
#include "CMemFile.h"
#include "CObArray.h"
#include "CStringArray.h"
#include "CStringList.h"
#include "CWordArray.h"
#include "LyingFile.h"

class CFuzzPoint : public CObject {
    DECLARE_SERIAL(CFuzzPoint)
public:
    WORD x = 0;
    CString label;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << x << label;
        else ar >> x >> label;
    }
};
IMPLEMENT_SERIAL(CFuzzPoint, CObject, 1)

namespace {

// Deletes each loaded object once; an object array owns nothing, so its
// elements are collected too.
void Collect(CObject* o, std::set<CObject*>& all)
{
    if (!o || !all.insert(o).second) return;
    if (o->IsKindOf(RUNTIME_CLASS(CObArray)))
        for (CObject* child : *static_cast<CObArray*>(o)) Collect(child, all);
}

void ReadSome(CArchive& ar, unsigned what, std::set<CObject*>& loaded)
{
    for (int round = 0; round < 16; ++round) {
        switch (what) {
        case 0: { CString s; ar >> s; break; }
        case 1: { CStringArray a; a.Serialize(ar); break; }
        case 2: { CStringList l; l.Serialize(ar); break; }
        case 3: {
            CMapStringToString m;
            m.Serialize(ar);
            CString k, v;
            for (POSITION pos = m.GetStartPosition(); pos;) {
                m.GetNextAssoc(pos, k, v);
                m.RemoveKey(k);
            }
            break;
        }
        case 4: {
            CObArray a;
            try {
                a.Serialize(ar);
            } catch (...) {
                for (CObject* o : a) Collect(o, loaded);
                throw;
            }
            for (CObject* o : a) Collect(o, loaded);
            break;
        }
        case 5: { CByteArray a; a.Serialize(ar); break; }
        case 6: { CWordArray a; a.Serialize(ar); break; }
        case 7: { CDWordArray a; a.Serialize(ar); break; }
        case 8: { CObject* o = ar.ReadObject(nullptr); Collect(o, loaded); break; }
        case 9: { UINT schema = 0; ar.ReadClass(nullptr, &schema); break; }
        default: { DWORD n = ar.ReadCount(); (void)n; CString s; ar >> s; break; }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned what = data[0] & 0x0F;
    const bool lying = (data[0] & 0x80) != 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile memory(bytes);
    LyingFile liar(bytes);
    CFile& file = lying ? static_cast<CFile&>(liar) : memory;
    std::set<CObject*> loaded;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        try {
            ReadSome(ar, what, loaded);
        } catch (const CException&) {
        }
        ar.Abort();
    }
    for (CObject* o : loaded) delete o;
    return 0;
}
