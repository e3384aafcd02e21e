/*
 * Builds, clears and serializes a grammatical category. Reset empties the name and all ten
 * language names. Serialize moves id, name, value and the names in one fixed order, so both
 * branches must change together.
 */
#include "CClassGramCategory.h"

CClassGramCategory::CClassGramCategory() : m_dwId(0), m_wValue(0)
{
    Reset();
}

CClassGramCategory::CClassGramCategory(DWORD id) : CClassGramCategory()
{
    // Set after the delegated constructor, whose Reset clears the id.
    m_dwId = id;
}

void CClassGramCategory::Reset()
{
    m_dwId = 0;
    m_strName.SetMultiByte("", 1252);
    m_wValue = 0;
    for (CxWString& name : m_strNames) name.SetMultiByte("", 1252);
}

void CClassGramCategory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwId << m_strName << m_wValue;
        for (const CxWString& name : m_strNames) ar << name;
    } else {
        ar >> m_dwId >> m_strName >> m_wValue;
        for (CxWString& name : m_strNames) ar >> name;
    }
}
