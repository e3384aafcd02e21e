/*
 * Syntactic function whose id is a WORD, so the id goes through the archive's WORD operators. Id,
 * name and value move in one fixed order in both directions.
 */
#include "CClassSyntacticFunction.h"

CClassSyntacticFunction::CClassSyntacticFunction() : m_wId(0), m_wValue(0)
{
    m_strName.SetMultiByte("", 1252);
}

CClassSyntacticFunction::CClassSyntacticFunction(WORD id) : CClassSyntacticFunction()
{
    m_wId = id;
}

void CClassSyntacticFunction::Reset()
{
    m_wId = 0;
    m_strName.SetMultiByte("", 1252);
    m_wValue = 0;
}

void CClassSyntacticFunction::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_strName << m_wValue;
    else
        ar >> m_wId >> m_strName >> m_wValue;
}
