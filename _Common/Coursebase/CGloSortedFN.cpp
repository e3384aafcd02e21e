/*
 * Builds, resets and archives one place of the sorted word list, moving the position and then the
 * FN id.
 */
#include "CGloSortedFN.h"

CGloSortedFN::CGloSortedFN() : m_wPosition(0), m_wFNId(0) {}

CGloSortedFN::CGloSortedFN(WORD position) : m_wPosition(position), m_wFNId(0) {}

void CGloSortedFN::Reset()
{
    m_wPosition = 0;
    m_wFNId = 0;
}

void CGloSortedFN::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wPosition << m_wFNId;
    else
        ar >> m_wPosition >> m_wFNId;
}
