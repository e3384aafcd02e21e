// A sound of the glossary, record of t_Glo_Sounds.
#pragma once

#include "Export.h"

#include "CxArray.h"
#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloSound {
public:
    CGloSound();
    explicit CGloSound(WORD id);
    CGloSound(const CGloSound& other);
    CGloSound& operator=(const CGloSound& other);

    void Reset();
    // Stored: id, kind, value word, value byte, three texts, then the two
    // byte lists only when the archive's object schema (unsigned) is 2 or more.
    void Serialize(CArchive& ar);
    // By id.
    bool operator<(const CGloSound& other) const { return m_wId < other.m_wId; }

    WORD m_wId;
    BYTE m_bKind;  // 4: the sound is available
    WORD m_wValue;
    BYTE m_bValue;
    CxWString m_strText1;
    CxWString m_strText2;
    CxWString m_strText3;
    CxByteArray m_Bytes1;
    CxByteArray m_Bytes2;
};

// Copies count, bytes and grow-by.
VELMORA_EXPORT void CopyByteArray(CxByteArray& to, const CxByteArray& from);
