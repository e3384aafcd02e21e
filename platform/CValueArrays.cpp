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
        if constexpr (sizeof(T) == 1) ar.Write(items.data(), static_cast<UINT>(items.size()));
        else for (T v : items) ar << v;
    } else {
        const DWORD n = ar.ReadCount();
        ar.CheckAvailable(ULONGLONG(n) * sizeof(T));
        items.assign(n, T());
        if constexpr (sizeof(T) == 1) ar.ReadExact(items.data(), n);
        else for (T& v : items) ar >> v;
    }
}

}  // namespace

void CByteArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CDWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
