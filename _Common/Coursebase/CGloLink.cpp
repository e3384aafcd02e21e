/*
 * Builds, resets and archives a lexical link record whose six fields are moved in the same order
 * both ways.
 */
#include "CGloLink.h"

CGloLink::CGloLink() : CGloLink(0, 0) {}

CGloLink::CGloLink(DWORD fromId, DWORD toId)
    : m_dwFromId(fromId), m_dwToId(toId), m_wWritingId(0), m_wSoundId(0), m_wFNId(0), m_bFNFlag(0)
{
}

// Assigning a fresh default object sets both ids and the four other fields to zero at once.
void CGloLink::Reset() { *this = CGloLink(); }

void CGloLink::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dwFromId << m_dwToId << m_wWritingId << m_wSoundId << m_wFNId << m_bFNFlag;
    else
        ar >> m_dwFromId >> m_dwToId >> m_wWritingId >> m_wSoundId >> m_wFNId >> m_bFNFlag;
}
