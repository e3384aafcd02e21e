// A keyword of a grammar subpoint (table t_Gr_keywords): id = subpoint id x 100 + n.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramKeyword {
public:
    CGramKeyword();
    explicit CGramKeyword(DWORD id);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramKeyword& other) const;

    DWORD m_dwId;
    CxWString m_strText;
};
