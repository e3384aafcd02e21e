// A grammar point (table t_Gr_Points): its id, info byte, flag and text.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramPoint {
public:
    CGramPoint();
    explicit CGramPoint(WORD id);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramPoint& other) const;

    WORD m_wId;
    BYTE m_bInfo;
    BYTE m_bFlag;
    CxWString m_strText;
};
