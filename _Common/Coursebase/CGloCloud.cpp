/*
 * Builds, resets and archives a glossary cloud record, writing and reading the id, then the text,
 * in the same order.
 */
#include "CGloCloud.h"

CGloCloud::CGloCloud() : m_wId(0) {}

CGloCloud::CGloCloud(WORD id) : m_wId(id) {}

void CGloCloud::Reset()
{
    m_wId = 0;
    m_strText.Empty();
}

void CGloCloud::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_wId << m_strText;
    else
        ar >> m_wId >> m_strText;
}
