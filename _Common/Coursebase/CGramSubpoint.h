// A grammar subpoint (table t_Gr_Subpoints): id = point id x 1000 + n, level and category code.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramSubpoint {
public:
    CGramSubpoint();
    explicit CGramSubpoint(DWORD id);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramSubpoint& other) const;

    DWORD m_dwId;
    BYTE m_bLevel;
    DWORD m_dwCategory;
};
