// Pointers under DWORD keys: two parallel arrays, searched linearly from the
// first. It owns neither what the pointers point to nor anything else than
// its two arrays.
#pragma once

#include "Export.h"

#include "CObject.h"
#include "CxArray.h"
#include "Types.h"

class VELMORA_EXPORT CKeyedPtrArray : public CObject {
    DECLARE_DYNAMIC(CKeyedPtrArray)
public:
    CKeyedPtrArray();
    ~CKeyedPtrArray() override;
    CKeyedPtrArray(const CKeyedPtrArray&) = delete;
    CKeyedPtrArray& operator=(const CKeyedPtrArray&) = delete;

    DWORD GetCount() const { return m_Keys.GetSize(); }
    // Valid indexes only.
    DWORD GetKeyAt(DWORD i) const { return m_Keys.GetAt(i); }
    void* GetValueAt(DWORD i) const { return m_Values.GetAt(i); }

    // Appends the pair; its index.
    DWORD Add(DWORD key, void* value);
    // The value of the first pair whose key is key, or null.
    void* Find(DWORD key) const;
    // Empties both arrays (what the values point to stays).
    void RemoveAll();

    CxArray<DWORD> m_Keys;
    CxArray<void*> m_Values;
};
