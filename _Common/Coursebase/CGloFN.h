// One glossary entry (FN), record of t_Glo_FNs.
#pragma once

#include "Export.h"

#include <vector>
#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloFN {
public:
    CGloFN();
    explicit CGloFN(WORD id);

    void Reset();
    // Stored: id, writing id, sound id, kind, grammatical categories,
    // semantic families (each a DWORD count and the codes), level, flag,
    // letter index. A count beyond the bytes left is end of file.
    void Serialize(CArchive& ar);
    // By id.
    bool operator<(const CGloFN& other) const { return m_wId < other.m_wId; }

    WORD m_wId;
    WORD m_wWritingId;
    WORD m_wSoundId;
    BYTE m_bKind;                        // 1: an entry of the word list
    std::vector<DWORD> m_GramCategories;  // classification codes
    std::vector<DWORD> m_SemFamilies;     // classification codes
    BYTE m_bLevel;                       // 0: none
    BYTE m_bFlag;                        // 2: its families are listed
    WORD m_wLetterIndex;                 // 0: filed under no letter
};

// A list of codes: DWORD count, then the DWORDs.
VELMORA_EXPORT void SerializeCodes(CArchive& ar, std::vector<DWORD>& codes);
