/*
 * Keeps keys and raw pointers in two parallel arrays of equal length. An append lands in both
 * arrays or in neither, and a lookup walks the keys from the first.
 */
#include "CKeyedPtrArray.h"

#include <cassert>

IMPLEMENT_DYNAMIC(CKeyedPtrArray, CObject)

CKeyedPtrArray::CKeyedPtrArray() = default;

CKeyedPtrArray::~CKeyedPtrArray() = default;

DWORD CKeyedPtrArray::Add(DWORD key, void* value)
{
    assert(m_Keys.GetSize() == m_Values.GetSize());
    m_Values.Add(value);
    try {
        return m_Keys.Add(key);
    } catch (...) {
        // If the key cannot be appended, the value added just before is dropped, so both arrays
        // keep the same count.
        m_Values.SetSize(m_Values.GetSize() - 1);
        throw;
    }
}

void* CKeyedPtrArray::Find(DWORD key) const
{
    for (DWORD i = 0; i < m_Keys.GetSize(); ++i)
        if (m_Keys.GetAt(i) == key) return m_Values.GetAt(i);
    return nullptr;
}

void CKeyedPtrArray::RemoveAll()
{
    m_Keys.RemoveAll();
    m_Values.RemoveAll();
}
