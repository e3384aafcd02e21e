// The title of a grammar point in one language (table t_Gr_Titles).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramTitle {
public:
    CGramTitle();
    CGramTitle(WORD pointId, BYTE language);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramTitle& other) const;

    WORD m_wPointId;
    BYTE m_bLanguage;
    CxWString m_strTitle;
};
