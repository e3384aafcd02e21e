#include "CIdPositionMap.h"

CIdPositionMap::CIdPositionMap() = default;

CIdPositionMap::~CIdPositionMap() = default;

void CIdPositionMap::Clear()
{
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_nMask = 0;
    m_nShift = 32;
    m_nBuilt = 0;
}

void CIdPositionMap::Build(const DWORD* ids, DWORD count)
{
    Clear();
    if (count == 0) return;
    // The smallest power of two of at least twice the count (at least 16).
    DWORD bits = 4;
    while (bits < 31 && (ULONGLONG(1) << bits) < ULONGLONG(count) * 2) ++bits;
    m_Slots.assign(size_t(1) << bits, Slot{0, 0});
    m_nMask = static_cast<DWORD>((ULONGLONG(1) << bits) - 1);
    m_nShift = 32 - bits;
    for (DWORD p = 0; p < count; ++p) {
        DWORD i = Home(ids[p]);
        while (m_Slots[i].position != 0 && m_Slots[i].id != ids[p]) i = (i + 1) & m_nMask;
        // A number met again keeps its first position.
        if (m_Slots[i].position == 0) m_Slots[i] = Slot{ids[p], p + 1};
    }
    m_nBuilt = count;
}
