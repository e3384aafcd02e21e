#include "CxArray.h"

// The instances the library itself uses.
template class CxArray<unsigned char>;
template class CxArray<unsigned int>;

void CxByteArray::Copy(const CxArray<unsigned char>& source)
{
    if (&source == this) return;
    SetSize(0, static_cast<int>(source.GetGrowBy()));
    const DWORD capacity = source.GetCapacity();
    if (capacity == 0) return;
    // A block of the source's capacity, then the count cut back to the source's.
    SetSize(capacity);
    RemoveAt(source.GetSize(), capacity - source.GetSize());
    if (source.GetSize()) std::memcpy(GetData(), source.GetData(), source.GetSize());
}
