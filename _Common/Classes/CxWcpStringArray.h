// Array that owns its code-paged strings: archive form, search, sort and
// cutting a range out of the texts of another array taken as one text.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CObject.h"
#include "CxArray.h"
#include "CxWcpString.h"
#include "Types.h"

class VELMORA_EXPORT CxWcpStringArray : public CObject {
public:
    CxWcpStringArray() = default;
    ~CxWcpStringArray() override;
    CxWcpStringArray(const CxWcpStringArray&) = delete;
    CxWcpStringArray& operator=(const CxWcpStringArray&) = delete;

    DWORD GetSize() const { return m_Array.GetSize(); }
    DWORD GetCount() const { return m_Array.GetSize(); }
    // Copy of element i; i below the count (an empty string with code page 1252 otherwise).
    CxWcpString GetAt(DWORD i) const;
    CxWcpString operator[](DWORD i) const { return GetAt(i); }
    // New slots get new empty strings; the elements dropped are destroyed.
    void SetSize(DWORD n, int growBy = -1);
    // Takes ownership of the string; returns its index.
    DWORD Add(CxWcpString* s) { return m_Array.Add(s); }
    // Appends a new copy; returns its index.
    DWORD AddCopy(const CxWcpString& s) { return m_Array.Add(new CxWcpString(s)); }
    // Destroys every element and empties the array.
    void RemoveAll();

    // The first element with the same code page and the same text ignoring case (A-Z).
    bool Find(const CxWcpString& key, unsigned* index) const;
    // By code page, then by text ignoring case; order[k] receives the former index of element k.
    void Sort(CxArray<unsigned int>* order);
    // This array becomes the characters first to last of source's texts taken as one text.
    unsigned ExtractRange(const CxWcpStringArray& source, unsigned first, unsigned last);
    // Same count and the same texts (case-sensitive); code pages are not compared.
    bool operator==(const CxWcpStringArray& other) const;

    void Serialize(CArchive& ar) override;
    // Count (4 bytes), then each element's code page and text.
    friend VELMORA_EXPORT CArchive& operator<<(CArchive& ar, const CxWcpStringArray& a);
    // Loading appends one element at a time and keeps what was read when the archive ends early.
    friend VELMORA_EXPORT CArchive& operator>>(CArchive& ar, CxWcpStringArray& a);

    // The elements; the array owns what they point to.
    CxArray<CxWcpString*> m_Array;
};
