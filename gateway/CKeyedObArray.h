// An array of owned records with a parallel array of keys and a sorted flag.
// Key i belongs to record i; keys need not be unique. Look-ups are linear
// (first match) unless the flag says the keys ascend, then binary.
//
// Archive form: DWORD record count n, BYTE sorted flag (any non-zero byte
// reads as 1), and only when n > 0 the keys in CxArray form and the n records
// in index order.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

#include "CArchive.h"
#include "CObArray.h"
#include "CObject.h"
#include "COwningObArray.h"
#include "CxArray.h"
#include "Types.h"

template <typename K, typename R>
class CKeyedObArray : public CObject {
    static_assert(std::is_same_v<K, BYTE> || std::is_same_v<K, DWORD>);
    static_assert(std::is_base_of_v<CObject, R>);

public:
    static constexpr int GROW_BY = 20;

    CKeyedObArray() { m_Keys.SetSize(0, GROW_BY); }
    ~CKeyedObArray() override { RemoveAll(); }
    CKeyedObArray(const CKeyedObArray&) = delete;
    CKeyedObArray& operator=(const CKeyedObArray&) = delete;

    DWORD GetCount() const { return static_cast<DWORD>(m_Records.GetSize()); }
    DWORD GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_Records.IsEmpty(); }
    // Valid indexes only.
    R* GetAt(DWORD i) const
    {
        assert(i < GetCount());
        return static_cast<R*>(m_Records.GetAt(i));
    }
    K GetKeyAt(DWORD i) const
    {
        assert(i < m_Keys.GetSize());
        return m_Keys.GetAt(i);
    }
    const CxArray<K>& GetKeys() const { return m_Keys; }

    bool IsSorted() const { return m_bSorted != 0; }
    void SetSorted(bool sorted) { m_bSorted = sorted ? 1 : 0; }

    // Appends the key and a new default record, clears the sorted flag; the record.
    R* AddNew(K key)
    {
        // The keys' room grows with their number (the stored growth step stays
        // 20), so that n additions copy O(n) keys.
        const DWORD n = m_Keys.GetSize();
        if (n == m_Keys.GetCapacity()) {
            m_Keys.SetSize(n + (n > DWORD(GROW_BY) ? n : DWORD(GROW_BY)));
            m_Keys.SetSize(n);
        }
        std::unique_ptr<R> record(new R);
        m_Records.Add(record.get());
        m_Keys.Add(key);  // into the room made above
        m_bSorted = 0;
        return record.release();
    }

    // The record of the key (see the class comment), or null.
    R* Find(K key) const
    {
        DWORD i;
        return Find(key, &i) ? GetAt(i) : nullptr;
    }
    // The same search giving the index.
    bool Find(K key, DWORD* index) const
    {
        const DWORD n = m_Keys.GetSize();
        const K* keys = m_Keys.GetData();
        DWORD found = 0;
        if (!m_bSorted) {
            while (found < n && keys[found] != key) ++found;
            if (found == n) return false;
        } else {
            if (n == 0) return false;
            DWORD lo = 0, hi = n - 1;
            while (hi - lo > 1) {
                const DWORD mid = lo + (hi - lo) / 2;
                if (key <= keys[mid]) hi = mid;
                else lo = mid;
            }
            if (keys[lo] == key) found = lo;
            else if (keys[hi] == key) found = hi;
            else return false;
        }
        if (index) *index = found;
        return true;
    }
    // Linear search from start; false when start is not below the count.
    bool FindFrom(K key, DWORD* index, DWORD start) const
    {
        for (DWORD i = start; i < m_Keys.GetSize(); ++i) {
            if (m_Keys.GetAt(i) != key) continue;
            if (index) *index = i;
            return true;
        }
        return false;
    }

    // Exchanges the keys and the records of two valid indexes; clears the sorted flag.
    void Swap(DWORD i, DWORD j)
    {
        assert(i < GetCount() && j < GetCount());
        m_Keys.Swap(i, j);
        CObject* record = m_Records.GetAt(i);
        m_Records.SetAt(i, m_Records.GetAt(j));
        m_Records.SetAt(j, record);
        m_bSorted = 0;
    }

    // Deletes every record in index order, frees the keys and sets the sorted flag.
    void RemoveAll()
    {
        for (INT_PTR i = 0; i < m_Records.GetSize(); ++i) delete static_cast<R*>(m_Records.GetAt(i));
        m_Records.RemoveAll();
        m_Keys.SetSize(0);
        m_bSorted = 1;
    }

    // Loading replaces the collection. A key array whose count is not the
    // record count is refused before any record is made; records are made one
    // at a time as they are read, and a read that fails keeps those read
    // before with their keys.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            assert(m_Keys.GetSize() == GetCount());
            ar << GetCount() << m_bSorted;
            if (GetCount() == 0) return;
            m_Keys.Serialize(ar);
            for (DWORD i = 0; i < GetCount(); ++i) {
                assert(GetAt(i));
                GetAt(i)->Serialize(ar);
            }
            return;
        }
        RemoveAll();
        DWORD n;
        BYTE sorted;
        ar >> n >> sorted;
        m_bSorted = sorted ? 1 : 0;
        if (n == 0) return;
        if (n > CArchive::kMaxLoadCount) ar.ThrowEndOfFile();
        // The keys' header and block, then the records.
        ar.CheckAvailable(12 + ULONGLONG(n) * (sizeof(K) + kArchiveMinBytes<R>));
        m_Keys.Serialize(ar);
        if (m_Keys.GetSize() != n) {
            m_Keys.SetSize(0);
            ar.ThrowEndOfFile();
        }
        // Room for the first records (the growth step); the others are appended.
        const DWORD first = n < DWORD(GROW_BY) ? n : DWORD(GROW_BY);
        DWORD made = 0;
        try {
            m_Records.SetSize(first);
            for (; made < n; ++made) {
                R* record = CollectionArchive::ReadRecord<R>(ar);
                if (made < first) m_Records.SetAt(made, record);
                else m_Records.Add(record);
            }
        } catch (...) {
            m_Records.SetSize(made);
            m_Keys.SetSize(made);
            throw;
        }
    }

private:
    CxArray<K> m_Keys;
    CObArray m_Records;
    BYTE m_bSorted = 0;
};

// A keyed collection as a record stores at least its count and sorted flag.
template <typename K, typename R>
inline constexpr ULONGLONG kArchiveMinBytes<CKeyedObArray<K, R>> = 5;
