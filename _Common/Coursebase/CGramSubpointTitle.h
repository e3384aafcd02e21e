// The title of a grammar subpoint in one language (table t_Gr_SubpointTitles).
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGramSubpointTitle {
public:
    CGramSubpointTitle();
    CGramSubpointTitle(DWORD subpointId, BYTE language);

    // Numbers 0, texts empty.
    void Reset();
    // The stored fields in order, without framing.
    void Serialize(CArchive& ar);
    // By the key fields, in order, as unsigned numbers.
    bool operator<(const CGramSubpointTitle& other) const;

    DWORD m_dwSubpointId;
    BYTE m_bLanguage;
    CxWString m_strTitle;
};
