/*
 * A verb tense record: the constructors and Reset give id 0, value 0 and an empty code-page-1252
 * name, and Serialize archives id, name and value in that order.
 */
#include "CClassVerbTense.h"

CClassVerbTense::CClassVerbTense() : m_dwId(0), m_wValue(0)
{
    m_strName.SetMultiByte("", 1252);
}

CClassVerbTense::CClassVerbTense(DWORD id) : CClassVerbTense()
{
    m_dwId = id;
}

void CClassVerbTense::Reset()
{
    m_dwId = 0;
    m_strName.SetMultiByte("", 1252);
    m_wValue = 0;
}

void CClassVerbTense::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dwId << m_strName << m_wValue;
    else
        ar >> m_dwId >> m_strName >> m_wValue;
}
