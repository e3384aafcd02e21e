// A link from a course element to a grammar part (table t_Gr_Links): the source id, the
// item's context code, the target part key (100000000 added for the second kind), a value and a type.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramLink {
public:
    CGramLink();
    CGramLink(DWORD sourceId, DWORD item, DWORD target);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramLink& other) const;

    DWORD m_dwSourceId;
    DWORD m_dwItem;
    DWORD m_dwTarget;
    WORD m_wValue;
    BYTE m_bType;
};
