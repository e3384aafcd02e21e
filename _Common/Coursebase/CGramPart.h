// A part of a grammar subpoint (table t_Gr_Parts): number, kind and five stored values.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramPart {
public:
    CGramPart();
    CGramPart(DWORD subpointId, BYTE number, BYTE kind);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramPart& other) const;

    DWORD m_dwSubpointId;
    BYTE m_bNumber;
    BYTE m_bKind;
    BYTE m_bValue1;
    DWORD m_dwValue2;
    DWORD m_dwValue3;
    BYTE m_bValue4;
    BYTE m_bValue5;
};
