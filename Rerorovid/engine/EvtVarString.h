// Field object holding one 8-bit text. Stored as a 16-bit length and that many
// bytes; in a text record as its length, ";", the characters and one more
// character (the ";" after them).
#pragma once

#include "Export.h"

#include "EvtVarBase.h"

class VELMORA_EXPORT EvtVarString : public EvtVarBase {
public:
    static constexpr int kMinStoredSize = 2;
    // The longest text the stored form holds; a longer text is stored cut.
    static constexpr int kMaxStoredLength = 0xFFFF;

    EvtVarString() = default;
    EvtVarString(const EvtVarString&) = default;
    EvtVarString& operator=(const EvtVarString&) = default;

    int GetSize() const override { return kMinStoredSize + StoredLength(); }
    // The length (at most 65535) and exactly that many bytes of the text.
    CArchive& Store(CArchive& ar) const override;
    // When fewer bytes than the length follow, the text is emptied and the
    // archive's generic exception is raised.
    CArchive& Load(CArchive& ar) override;
    // Fails, the cursor unmoved, when the length does not read or runs past the
    // text's ending NUL; the character after the text is skipped unless it is the NUL.
    bool Parse(const char*& cursor) override;
    void Assign(const EvtVarBase& other) override;
    // The text between double quotes.
    CString ToString() const override;

    virtual CString Get() const { return m_text; }
    virtual CString& GetRef() { return m_text; }
    virtual void Set(const EvtVarString& other) { m_text = other.m_text; }

private:
    int StoredLength() const
    {
        const int n = m_text.GetLength();
        return n < kMaxStoredLength ? n : kMaxStoredLength;
    }

    CString m_text;
};
