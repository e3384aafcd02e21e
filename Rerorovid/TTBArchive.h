// Sorted sets of numbers in the learner and lesson files: a 32-bit count,
// then the elements in ascending order.
#pragma once

#include <set>

#include "CArchive.h"
#include "Types.h"

namespace ttb {

template <typename T>
void StoreSet(CArchive& ar, const std::set<T>& set)
{
    ar << static_cast<DWORD>(set.size());
    for (T v : set) ar << v;
}

// A 32-bit count that the bytes left cannot hold at bytesEach an element is
// end of file, before anything is allocated.
inline DWORD ReadCount(CArchive& ar, ULONGLONG bytesEach)
{
    DWORD count;
    ar >> count;
    if (count > CArchive::kMaxLoadCount) ar.ThrowEndOfFile();
    ar.CheckAvailable(ULONGLONG(count) * bytesEach);
    return count;
}

template <typename T>
void LoadSet(CArchive& ar, std::set<T>& set)
{
    set.clear();
    const DWORD count = ReadCount(ar, sizeof(T));
    for (DWORD i = 0; i < count; ++i) {
        T v;
        ar >> v;
        set.insert(v);
    }
}

}  // namespace ttb
