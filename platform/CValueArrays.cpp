// Run-time classes and archive forms of the arrays of plain values.
#include "CArchive.h"
#include "CByteArray.h"
#include "CDWordArray.h"
#include "CWordArray.h"

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

namespace {

template <typename T>
void SerializeValues(CArchive& ar, std::vector<T>& items)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(items.size()));
        ar.WriteValues(items.data(), items.size());
    } else {
        const DWORD n = ar.ReadCheckedCount(sizeof(T));
        // Into a new vector, which grows with the bytes that arrive: the array
        // keeps its values when the load fails.
        std::vector<T> values;
        ar.ReadValues(values, n);
        items.swap(values);
    }
}

}  // namespace

void CByteArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CDWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
