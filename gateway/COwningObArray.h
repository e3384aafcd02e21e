// An array of owned records of one class, with its archive form: DWORD count,
// then each record's own form in index order.
#pragma once

#include <cassert>
#include <type_traits>

#include "CArchive.h"
#include "CObArray.h"
#include "CObject.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

// The fewest bytes a record of class R stores: a loaded count of records that
// the bytes left cannot hold is refused before anything is made. A record
// class whose archive form is empty sets 0 (its keyed collections are then
// bounded by their keys alone).
template <typename R>
inline constexpr ULONGLONG kArchiveMinBytes = 1;
template <typename T>
inline constexpr ULONGLONG kArchiveMinBytes<CxArray<T>> = 12;  // element size, count, grow-by
template <>
inline constexpr ULONGLONG kArchiveMinBytes<CxWcpString> = 6;  // code page, unit count

namespace CollectionArchive {

// A stored count of records read as a DWORD: one that no array holds, or
// that the bytes left cannot hold at bytesEach, is end of file.
inline DWORD ReadCount(CArchive& ar, ULONGLONG bytesEach)
{
    DWORD n;
    ar >> n;
    if (n > CArchive::kMaxLoadCount) ar.ThrowEndOfFile();
    ar.CheckAvailable(ULONGLONG(n) * bytesEach);
    return n;
}

// A default record of class R read from the archive; nothing is kept when
// the read fails.
template <typename R>
R* ReadRecord(CArchive& ar)
{
    R* record = new R;
    try {
        record->Serialize(ar);
    } catch (...) {
        delete record;
        throw;
    }
    return record;
}

}  // namespace CollectionArchive

template <typename R>
class COwningObArray : public CObject {
    static_assert(std::is_base_of_v<CObject, R>);

public:
    COwningObArray() = default;
    ~COwningObArray() override { RemoveAll(); }
    COwningObArray(const COwningObArray&) = delete;
    COwningObArray& operator=(const COwningObArray&) = delete;

    DWORD GetCount() const { return static_cast<DWORD>(m_Array.GetSize()); }
    DWORD GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_Array.IsEmpty(); }
    // Null for an index not below the count.
    R* GetAt(DWORD i) const { return i < GetCount() ? static_cast<R*>(m_Array.GetAt(i)) : nullptr; }

    // Appends the record, which the array owns from now on; its index.
    DWORD Add(R* record) { return static_cast<DWORD>(m_Array.Add(record)); }
    // Appends a new default record and returns it.
    R* AddNew()
    {
        R* record = new R;
        Add(record);
        return record;
    }

    // Deletes every record in index order and empties the array.
    void RemoveAll()
    {
        for (INT_PTR i = 0; i < m_Array.GetSize(); ++i) delete static_cast<R*>(m_Array.GetAt(i));
        m_Array.RemoveAll();
    }

    // DWORD count, then each record. Loading replaces the records and makes
    // them one at a time as they are read; a read that fails keeps those read before.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << GetCount();
            for (DWORD i = 0; i < GetCount(); ++i) {
                assert(GetAt(i));
                GetAt(i)->Serialize(ar);
            }
            return;
        }
        RemoveAll();
        const DWORD n = CollectionArchive::ReadCount(ar, kArchiveMinBytes<R>);
        for (DWORD i = 0; i < n; ++i) Add(CollectionArchive::ReadRecord<R>(ar));
    }

private:
    CObArray m_Array;
};
