/*
 * Semantic family holding id, name and value. Serialize writes and reads them in one order, which
 * stored archives depend on, so both branches must match.
 */
#include "CClassSemFamily.h"

CClassSemFamily::CClassSemFamily() : m_dwId(0), m_wValue(0)
{
    m_strName.SetMultiByte("", 1252);
}

CClassSemFamily::CClassSemFamily(DWORD id) : CClassSemFamily()
{
    m_dwId = id;
}

void CClassSemFamily::Reset()
{
    m_dwId = 0;
    m_strName.SetMultiByte("", 1252);
    m_wValue = 0;
}

void CClassSemFamily::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dwId << m_strName << m_wValue;
    else
        ar >> m_dwId >> m_strName >> m_wValue;
}
