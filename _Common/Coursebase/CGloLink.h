// A lexical link from a lesson-side id to a glossary entry, record of t_Glo_Links.
#pragma once

#include "Export.h"

#include "CArchive.h"
#include "CxWString.h"
#include "Types.h"

class VELMORA_EXPORT CGloLink {
public:
    CGloLink();
    CGloLink(DWORD fromId, DWORD toId);

    void Reset();
    // Stored: from id, to id, writing id, sound id, FN id, FN flag (15 bytes).
    void Serialize(CArchive& ar);
    // By from id, then to id.
    bool operator<(const CGloLink& other) const
    {
        return m_dwFromId != other.m_dwFromId ? m_dwFromId < other.m_dwFromId : m_dwToId < other.m_dwToId;
    }

    DWORD m_dwFromId;
    DWORD m_dwToId;  // locution code of the lesson item
    WORD m_wWritingId;
    WORD m_wSoundId;
    WORD m_wFNId;
    BYTE m_bFNFlag;  // 1: the link names an entry
};
