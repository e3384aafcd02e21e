// A cloud text of the glossary, record of t_Glo_Cloud1600.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloCloud {
public:
    CGloCloud();
    explicit CGloCloud(WORD id);

    void Reset();
    // Stored: id, text.
    void Serialize(CArchive& ar);
    // By id.
    bool operator<(const CGloCloud& other) const { return m_wId < other.m_wId; }

    WORD m_wId;
    CxWString m_strText;
};
