// Map from CString to CString; iterates (and archives) in insertion order.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "CArrayBase.h"
#include "CString.h"

using POSITION = void*;

class CMapStringToString : public CObject {
    DECLARE_SERIAL(CMapStringToString)
public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_keys.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_keys.empty(); }

    bool Lookup(const char* key, CString& value) const
    {
        auto it = m_values.find(key ? key : "");
        if (it == m_values.end()) return false;
        value = it->second;
        return true;
    }
    void SetAt(const char* key, const char* value) { (*this)[key] = value; }
    CString& operator[](const char* key)
    {
        std::string k(key ? key : "");
        auto it = m_values.find(k);
        if (it != m_values.end()) return it->second;
        m_keys.emplace_back(k.c_str());
        return m_values[k];
    }
    bool RemoveKey(const char* key)
    {
        std::string k(key ? key : "");
        if (!m_values.erase(k)) return false;
        for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
            if (it->str() == k) {
                m_keys.erase(it);
                break;
            }
        return true;
    }
    void RemoveAll()
    {
        m_keys.clear();
        m_values.clear();
    }

    // Iteration: positions count from 1; null ends the walk.
    POSITION GetStartPosition() const { return m_keys.empty() ? nullptr : reinterpret_cast<POSITION>(1); }
    void GetNextAssoc(POSITION& pos, CString& key, CString& value) const
    {
        size_t i = reinterpret_cast<size_t>(pos) - 1;
        key = m_keys[i];
        value = m_values.at(key.str());
        pos = i + 1 < m_keys.size() ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    }

    void Serialize(CArchive& ar) override;

private:
    std::vector<CString> m_keys;
    std::unordered_map<std::string, CString> m_values;
};
