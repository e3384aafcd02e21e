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
        const DWORD n = ar.ReadCheckedCount(sizeof(T));
        // The values arrive as bytes first, so a count that the file vouches for
        // but does not hold allocates no more than the file gives.
        std::vector<BYTE> raw;
        ar.ReadGrowing(raw, ULONGLONG(n) * sizeof(T));
        std::vector<T> values(n);
        for (DWORD i = 0; i < n; ++i) {
            std::uint64_t bits = 0;
            for (size_t b = 0; b < sizeof(T); ++b) bits |= std::uint64_t(raw[i * sizeof(T) + b]) << (8 * b);
            values[i] = static_cast<T>(bits);
        }
        items.swap(values);
    }
}

}  // namespace

void CByteArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
void CDWordArray::Serialize(CArchive& ar) { SerializeValues(ar, m_items); }
