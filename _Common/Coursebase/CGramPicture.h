// A picture of a grammar point (table t_Gr_Pictures): its index and value.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramPicture {
public:
    CGramPicture();
    CGramPicture(WORD pointId, BYTE index);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramPicture& other) const;

    WORD m_wPointId;
    BYTE m_bIndex;
    BYTE m_bValue;
};
