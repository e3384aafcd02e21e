// The process-wide break-character sets of the text layout: which characters
// cut words, and which may not end or begin a line, for Japanese, Korean,
// Simplified and Traditional Chinese and the Western default. Character codes
// are a byte's value, or lead byte x 256 + trail byte.
#pragma once

#include "Export.h"

#include <vector>

#include "Types.h"

class VELMORA_EXPORT CBreakChars {
public:
    // A set of 16-bit character codes.
    class CSet {
    public:
        void Add(WORD code);
        void Add(const CSet& other);
        bool Contains(WORD code) const;
        int GetCount() const { return static_cast<int>(m_codes.size()); }
        const std::vector<WORD>& GetCodes() const { return m_codes; }  // ascending
        bool operator==(const CSet& other) const { return m_codes == other.m_codes; }

    private:
        std::vector<WORD> m_codes;
    };

    // The sets a character set uses.
    struct Rules {
        const CSet* breaks;
        const CSet* notAtLineEnd;
        const CSet* notAtLineStart;
    };

    // The sets, built once on first use and never changed afterwards.
    static const CBreakChars& Get();

    // 128 Shift-JIS, 129 Hangul, 134 GB2312 and 136 Big5 have their own sets;
    // every other character set (Johab included) the Western ones.
    Rules ForCharset(BYTE charSet) const;
    const CSet& WesternBreaks() const { return m_westernBreaks; }

    // One glyph list, 'A' to 'N', converted to codes in its code page.
    static CSet BuildList(char list);

private:
    CBreakChars();

    CSet m_japanese[3];
    CSet m_korean[3];
    CSet m_simplified[3];
    CSet m_traditional[3];
    CSet m_westernBreaks;
    CSet m_westernNotAtEnd;
    CSet m_westernNotAtStart;
};
