// The first position of each resource number in an index's number array,
// built once when the index is loaded so that a look-up costs no scan: an
// open-addressed table of (number, position) pairs, at most half full.
#pragma once

#include "Export.h"

#include <vector>

#include "Types.h"

class VELMORA_EXPORT CIdPositionMap {
public:
    CIdPositionMap();
    ~CIdPositionMap();

    // Maps every number of ids[0..count) to its first position.
    void Build(const DWORD* ids, DWORD count);
    void Clear();
    // The number of ids the map was built over.
    DWORD GetBuiltCount() const { return m_nBuilt; }
    // The first position of id; false when the ids held none.
    bool Find(DWORD id, DWORD* position) const
    {
        if (m_Slots.empty()) return false;
        for (DWORD i = Home(id);; i = (i + 1) & m_nMask) {
            const Slot& s = m_Slots[i];
            if (s.position == 0) return false;
            if (s.id == id) {
                *position = s.position - 1;
                return true;
            }
        }
    }

private:
    struct Slot {
        DWORD id;
        DWORD position;  // position + 1; 0: empty
    };
    DWORD Home(DWORD id) const { return (id * 0x9E3779B1u) >> m_nShift; }

    std::vector<Slot> m_Slots;
    DWORD m_nMask = 0;
    DWORD m_nShift = 32;
    DWORD m_nBuilt = 0;
};
