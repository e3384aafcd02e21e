// The index that some info lists keep after their groups: the resource
// numbers (m_Ids) and one value per number at the same position (m_Values).
// Archive form: the numbers in CxArray form (element size 4), then the values
// in CxArray form (element size sizeof(V)); the element sizes are not checked
// when reading. A look-up answers for the first position of a number, as a
// walk from the first would, through a map built when the index is loaded.
#pragma once

#include <cassert>
#include <type_traits>

#include "CArchive.h"
#include "CIdPositionMap.h"
#include "CObject.h"
#include "CxArray.h"
#include "Types.h"

template <typename V>
class CResIdIndex : public CObject {
    static_assert(std::is_trivially_copyable_v<V>);

public:
    CResIdIndex() = default;
    ~CResIdIndex() override = default;
    CResIdIndex(const CResIdIndex&) = delete;
    CResIdIndex& operator=(const CResIdIndex&) = delete;

    DWORD GetCount() const { return m_Ids.GetSize(); }

    // Appends a number with its value (the writers' side).
    void Add(DWORD id, V value)
    {
        m_Ids.Add(id);
        m_Values.Add(value);
    }

    // The value at the first position of id; false when id is not there.
    bool Lookup(DWORD id, V* value) const
    {
        DWORD i;
        if (!FindFirst(id, &i)) return false;
        *value = m_Values.GetAt(i);
        return true;
    }

    // The first position of id.
    bool FindFirst(DWORD id, DWORD* position) const
    {
        const DWORD n = m_Ids.GetSize();
        // Numbers appended since the load are found by a walk.
        if (m_Lookup.GetBuiltCount() != n || m_Values.GetSize() != n) {
            for (DWORD i = 0; i < n && i < m_Values.GetSize(); ++i)
                if (m_Ids.GetAt(i) == id) {
                    *position = i;
                    return true;
                }
            return false;
        }
        return m_Lookup.Find(id, position);
    }

    // Loading replaces both arrays; values whose count is not the numbers'
    // count are a damaged index (end of file), and nothing of it is kept.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            assert(m_Ids.GetSize() == m_Values.GetSize());
            m_Ids.Serialize(ar);
            m_Values.Serialize(ar);
            return;
        }
        m_Lookup.Clear();
        try {
            m_Ids.Serialize(ar);
            m_Values.Serialize(ar);
            if (m_Values.GetSize() != m_Ids.GetSize()) ar.ThrowEndOfFile();
        } catch (...) {
            m_Ids.RemoveAll();
            m_Values.RemoveAll();
            throw;
        }
        m_Lookup.Build(m_Ids.GetData(), m_Ids.GetSize());
    }

    CxArray<DWORD> m_Ids;
    CxArray<V> m_Values;

private:
    CIdPositionMap m_Lookup;
};
