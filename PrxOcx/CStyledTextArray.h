// An array that owns its styles: they are deleted with the array or when it
// is emptied. The run texts that go with them are a CxWStringArray.
#pragma once

#include "CStyledText.h"
#include "CxArray.h"
#include "Types.h"

class CStyledTextArray {
public:
    CStyledTextArray() = default;
    virtual ~CStyledTextArray();
    CStyledTextArray(const CStyledTextArray&) = delete;
    CStyledTextArray& operator=(const CStyledTextArray&) = delete;

    DWORD GetSize() const { return m_Array.GetSize(); }
    DWORD GetCount() const { return m_Array.GetSize(); }
    bool IsEmpty() const { return m_Array.IsEmpty(); }
    // Style i; null for an index out of range.
    CStyledText* GetAt(DWORD i) const { return i < m_Array.GetSize() ? m_Array.GetAt(i) : nullptr; }
    CStyledText* operator[](DWORD i) const { return GetAt(i); }

    // Takes ownership of the style; returns its index.
    DWORD Add(CStyledText* style);
    // Appends a new copy of the style and returns it.
    CStyledText* AddCopy(const CStyledText& style);
    // Appends a newly constructed style (every value unset) and returns it.
    CStyledText* AddNew();
    // Deletes every style and empties the array.
    void RemoveAll();

    CxArray<CStyledText*> m_Array;
};
