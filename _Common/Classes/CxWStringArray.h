// Array that owns its wide strings, with an archive form of its own.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxArray.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CxWStringArray {
public:
    CxWStringArray() = default;
    virtual ~CxWStringArray();
    CxWStringArray(const CxWStringArray&) = delete;
    CxWStringArray& operator=(const CxWStringArray&) = delete;

    DWORD GetSize() const { return m_Array.GetSize(); }
    DWORD GetCount() const { return m_Array.GetSize(); }
    // Copy of element i; the empty string for an index out of range.
    CxWString GetAt(DWORD i) const;
    CxWString operator[](DWORD i) const { return GetAt(i); }

    // Takes ownership of the string; returns its index.
    DWORD Add(CxWString* s) { return m_Array.Add(s); }
    // Appends a new copy of the text; returns its index.
    DWORD AddCopy(const CxWString& s) { return m_Array.Add(new CxWString(s)); }
    // Destroys every element and empties the array.
    void RemoveAll();

    // The first element equal to text ignoring case (A-Z).
    bool FindNoCase(const CxWString& text, unsigned* index) const;
    // Leading (trailing) blanks removed from every element; return the count.
    int TrimLeftBlanks();
    int TrimRightBlanks();
    // Destroys and removes the empty elements.
    void RemoveEmpty();

    // Count (4 bytes), then each text in its archive form. Loading appends one
    // element at a time and keeps what was read when the archive ends early.
    void Serialize(CArchive& ar);

    // The elements; the array owns what they point to.
    CxArray<CxWString*> m_Array;
};
