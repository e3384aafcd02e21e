/*
 * Holds one grammar keyword, a DWORD id and its text; Serialize streams the id then the text, and
 * operator< compares ids only.
 */
#include "CGramKeyword.h"

#include <tuple>

CGramKeyword::CGramKeyword() : m_dwId(0)
{
    Reset();
}

// Delegates to the default constructor, so Reset runs first and only the id is set afterwards.
CGramKeyword::CGramKeyword(DWORD id) : CGramKeyword()
{
    m_dwId = id;
}

void CGramKeyword::Reset()
{
    m_dwId = 0;
    m_strText.SetMultiByte("", 1252);
}

void CGramKeyword::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwId << m_strText;
    } else {
        ar >> m_dwId >> m_strText;
    }
}

bool CGramKeyword::operator<(const CGramKeyword& other) const
{
    return std::tie(m_dwId) < std::tie(other.m_dwId);
}
