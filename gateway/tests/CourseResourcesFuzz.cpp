// Outside bytes read as one of the course-resource forms, chosen by the first
// byte: a DWORD-keyed CResMedia2000Entry collection, a CMultiLangText, a
// CMediaRefList or a resource head. A read either ends with an exception or
// gives an object that stores back to no more bytes than it took (as many
// unless a text holds a zero unit, where a wide text ends) and loads again to
// the same bytes; the same bytes read from a file through
// SerializeFile give the same outcome and the same object.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CException.h"
#include "CKeyedObArray.h"
#include "CMediaRefList.h"
#include "CMemFile.h"
#include "CMultiLangText.h"
#include "CResMedia2000Entry.h"
#include "CResource.h"
#include "FileContentAndFolderTrees.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

using EntryList = CKeyedObArray<DWORD, CResMedia2000Entry>;

class CHeadOnly : public CResource {
public:
    DWORD GetTypeId() const override { return 99; }
};

std::unique_ptr<CObject> Make(int form)
{
    switch (form) {
    case 0: return std::make_unique<EntryList>();
    case 1: return std::make_unique<CMultiLangText>();
    case 2: return std::make_unique<CMediaRefList>();
    default: return std::make_unique<CHeadOnly>();
    }
}

// Loads the object from the bytes; false when the archive threw. *taken gets
// the number of bytes the load took.
bool Load(CObject& object, const std::vector<BYTE>& bytes, ULONGLONG* taken)
{
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    *taken = file.GetPosition();
    return true;
}

std::vector<BYTE> Stored(CObject& object)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return out.GetData();
}

// Walks what was loaded through the look-ups and the copy.
void Use(int form, CObject& object)
{
    if (form == 0) {
        EntryList& list = static_cast<EntryList&>(object);
        for (DWORD i = 0; i < list.GetCount() && i < 64; ++i) {
            if (list.Find(list.GetKeyAt(i)) == nullptr && !list.IsSorted()) std::abort();
            CResMedia2000Entry copy;
            copy.CopyFrom(*list.GetAt(i));
            if (Stored(copy).size() != Stored(*list.GetAt(i)).size()) std::abort();
            (void)copy.GetName(BYTE(i));
        }
    } else if (form == 1) {
        CMultiLangText& text = static_cast<CMultiLangText&>(object);
        DWORD index;
        for (DWORD i = 0; i < text.GetCount() && i < 64; ++i) {
            if (text.FindFrom(text.GetKeyAt(i), &index, i) && index != i) std::abort();
            (void)text.GetText(text.GetKeyAt(i));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    const int form = data[0] & 3;
    const std::vector<BYTE> bytes(data + 1, data + size);

    std::unique_ptr<CObject> object = Make(form);
    ULONGLONG taken = 0;
    const bool read = Load(*object, bytes, &taken);

    // The same bytes from a file.
    static const std::string path = FuzzFolder("courseresfuzz") + "/in.bin";
    FuzzPut(path, bytes.data(), bytes.size());
    std::unique_ptr<CObject> fromFile = Make(form);
    if (SerializeFile(UnmapPath(path), false, *fromFile) != read) std::abort();
    if (!read) return 0;
    const std::vector<BYTE> stored = Stored(*object);
    if (Stored(*fromFile) != stored) std::abort();

    // Stored back: no more bytes than the load took (a wide text ends at its
    // first zero unit), and a fixed point.
    if (stored.size() > taken) std::abort();
    std::unique_ptr<CObject> again = Make(form);
    ULONGLONG takenAgain = 0;
    if (!Load(*again, stored, &takenAgain) || takenAgain != stored.size() || Stored(*again) != stored) std::abort();
    Use(form, *object);
    return 0;
}
