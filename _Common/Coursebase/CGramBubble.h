// A bubble text of a grammar point (table t_Gr_Bubbles), by language, group and index.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramBubble {
public:
    CGramBubble();
    CGramBubble(BYTE language, WORD pointId, BYTE group, BYTE index);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramBubble& other) const;

    BYTE m_bLanguage;
    WORD m_wPointId;
    BYTE m_bGroup;
    BYTE m_bIndex;
    CxWString m_strText;
};
