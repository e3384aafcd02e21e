// A comment of an entry, record of t_Glo_Comments; at most one of each kind per entry.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloComment {
public:
    CGloComment();
    // Sets the FN id only.
    explicit CGloComment(WORD fnId);

    void Reset();
    // Stored: FN id, the kind's low 8 bits, text; the byte read back is the whole kind.
    void Serialize(CArchive& ar);
    // By FN id, then kind.
    bool operator<(const CGloComment& other) const
    {
        return m_wFNId != other.m_wFNId ? m_wFNId < other.m_wFNId : m_nKind < other.m_nKind;
    }

    WORD m_wFNId;
    LONG m_nKind;
    CxWString m_strText;
};
