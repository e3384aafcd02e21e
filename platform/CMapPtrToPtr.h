// Map from pointer to pointer. Owns nothing.
#pragma once

#include "Export.h"

#include <unordered_map>

#include "CArrayBase.h"
#include "CMapStringToString.h"

class VELMORA_EXPORT CMapPtrToPtr : public CObject {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    bool Lookup(void* key, void*& value) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end()) return false;
        value = it->second;
        return true;
    }
    void SetAt(void* key, void* value) { m_map[key] = value; }
    void*& operator[](void* key) { return m_map[key]; }
    bool RemoveKey(void* key) { return m_map.erase(key) != 0; }
    void RemoveAll() { m_map.clear(); }
    // A view of the pairs (in no set order): removing keys while walking it is not
    // allowed; collect them first.
    const std::unordered_map<void*, void*>& Items() const { return m_map; }

private:
    std::unordered_map<void*, void*> m_map;
};
