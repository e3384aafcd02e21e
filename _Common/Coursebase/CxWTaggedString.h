// A code-paged wide text with tagged parts (ranges of characters marked with
// a tag) and tags that apply to the whole text. A tag is a 16-bit id with a
// 64-bit value; parts and tags are plain records, the same in memory and in
// files, kept in CxArrays.
#pragma once

#include "Export.h"

#include <cstddef>

#include "CArchive.h"
#include "CObject.h"
#include "CxArray.h"
#include "CxWString.h"
#include "CxWcpString.h"
#include "CxWcpStringArray.h"
#include "Types.h"

// 16 bytes: id, 6 reserved bytes, signed 64-bit value. Seen as a tag record
// of the resources: kind = id, first value = the low 32 bits of the value,
// second value = its high 32 bits.
struct VELMORA_EXPORT CxWTag {
    CxWTag() = default;
    CxWTag(WORD id, LONGLONG value) : m_wId(id), m_llValue(value) {}
    CxWTag(const CxWTag&) = default;
    // Copies the id and the value; the reserved bytes stay as they are.
    CxWTag& operator=(const CxWTag& other)
    {
        m_wId = other.m_wId;
        m_llValue = other.m_llValue;
        return *this;
    }

    WORD GetKind() const { return m_wId; }
    DWORD GetFirstValue() const { return static_cast<DWORD>(static_cast<ULONGLONG>(m_llValue)); }
    DWORD GetSecondValue() const { return static_cast<DWORD>(static_cast<ULONGLONG>(m_llValue) >> 32); }

    WORD m_wId = 0;
    BYTE m_Reserved[6] = {};  // zero when made here; kept as read from a file
    LONGLONG m_llValue = 0;
};
static_assert(sizeof(CxWTag) == 16 && offsetof(CxWTag, m_llValue) == 8);

// 24 bytes: the tag, then the first and the last character of the range.
struct VELMORA_EXPORT CxWTaggedPart {
    CxWTag m_Tag;
    DWORD m_dwStart = 0;
    DWORD m_dwEnd = 0;  // inclusive
};
static_assert(sizeof(CxWTaggedPart) == 24 && offsetof(CxWTaggedPart, m_dwStart) == 16);

class CxWTaggedStringArray;

class VELMORA_EXPORT CxWTaggedString : public CxWcpString {
public:
    CxWTaggedString() = default;
    // Text, code page, parts and tags, reserved bytes included.
    CxWTaggedString(const CxWTaggedString& other);
    CxWTaggedString& operator=(const CxWTaggedString& other);
    ~CxWTaggedString() override;

    // Code page, text, the parts array, the tags array. Loading replaces all
    // four; data that ends early raises the archive's exception.
    void Serialize(CArchive& ar) override;

    // The characters of each part of the id, in array order (clipped to the
    // text), with the parts' values when asked; false when no part has the id.
    bool GetParts(WORD id, CxWcpStringArray& pieces, CxArray<LONGLONG>* values) const;
    // Cuts the whole text into the parts of the id and the gaps between them:
    // one tagged string and one kind byte (1 part, 0 gap) per piece. Parts of
    // equal start keep their array order; no empty piece is made past the
    // text. False, with empty outputs, when no part has the id.
    bool Split(WORD id, CxWTaggedStringArray& pieces, CxByteArray& kinds) const;
    // Drops the whole-text tags, appends the other's text and its parts
    // (moved past this text); the other's whole-text tags are not taken.
    CxWTaggedString& operator+=(const CxWTaggedString& other);
    // Marks each maximal run of characters in the set (value 1) or not in it
    // (value 0) as a part of the id; the number of parts added.
    unsigned TagRuns(WORD id, const CxWString& set);

    CxArray<CxWTaggedPart> m_Parts;
    CxArray<CxWTag> m_Tags;
};

// Owns its tagged strings.
class VELMORA_EXPORT CxWTaggedStringArray : public CObject {
public:
    CxWTaggedStringArray() = default;
    ~CxWTaggedStringArray() override;
    CxWTaggedStringArray(const CxWTaggedStringArray&) = delete;
    CxWTaggedStringArray& operator=(const CxWTaggedStringArray&) = delete;

    DWORD GetSize() const { return m_Array.GetSize(); }
    DWORD GetCount() const { return m_Array.GetSize(); }
    CxWTaggedString* GetAt(DWORD i) const { return m_Array.GetAt(i); }
    // Takes ownership; returns the index.
    DWORD Add(CxWTaggedString* s) { return m_Array.Add(s); }
    // Destroys every element and empties the array.
    void RemoveAll();

    CxArray<CxWTaggedString*> m_Array;
};
