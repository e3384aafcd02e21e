// Map from CString to CString; iterates (and archives) in insertion order.
// A position is the entry itself: removing the entry that GetNextAssoc has just
// given leaves the position (the next entry) valid, so a walk may remove as it goes.
#pragma once

#include "Export.h"

#include <string_view>
#include <unordered_map>

#include "CArrayBase.h"
#include "CString.h"

using POSITION = void*;

class VELMORA_EXPORT CMapStringToString : public CObject {
    DECLARE_SERIAL(CMapStringToString)
public:
    CMapStringToString() = default;
    CMapStringToString(const CMapStringToString& other);
    CMapStringToString& operator=(const CMapStringToString& other);
    ~CMapStringToString() override;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_index.empty(); }

    bool Lookup(const char* key, CString& value) const;
    void SetAt(const char* key, const char* value) { (*this)[key] = value; }
    CString& operator[](const char* key);
    bool RemoveKey(const char* key);
    void RemoveAll();

    // Iteration in insertion order; null ends the walk. GetNextAssoc moves pos to
    // the following entry, which stays valid when the entry just given is removed.
    POSITION GetStartPosition() const { return m_head; }
    void GetNextAssoc(POSITION& pos, CString& key, CString& value) const;

    // Loading adds the stored pairs to those already held.
    void Serialize(CArchive& ar) override;

private:
    struct CAssoc {
        CAssoc* next;
        CAssoc* prev;
        const CString key;  // never changes: the index views its text
        CString value;
    };

    CAssoc* m_head = nullptr;
    CAssoc* m_tail = nullptr;
    std::unordered_map<std::string_view, CAssoc*> m_index;
};
