/*
 * Grammar-point category with one name, cleared by construction and by Reset. Id, name and value
 * are stored and loaded in the same order, so both branches must change together.
 */
#include "CClassGramPointCategory.h"

CClassGramPointCategory::CClassGramPointCategory() : m_dwId(0), m_wValue(0)
{
    m_strName.SetMultiByte("", 1252);
}

CClassGramPointCategory::CClassGramPointCategory(DWORD id) : CClassGramPointCategory()
{
    m_dwId = id;
}

void CClassGramPointCategory::Reset()
{
    m_dwId = 0;
    m_strName.SetMultiByte("", 1252);
    m_wValue = 0;
}

void CClassGramPointCategory::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_dwId << m_strName << m_wValue;
    else
        ar >> m_dwId >> m_strName >> m_wValue;
}
