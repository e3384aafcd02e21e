/*
 * Reads counts from nested maps, answering 0 at the first missing key, and serializes the four
 * maps in one fixed order.
 */
#include "CTTBElementCounts.h"

namespace {

WORD Count(const CTTBElementCounts::TypeCounts& counts, CCompetence::TYPE type, BYTE level)
{
    auto t = counts.find(type);
    if (t == counts.end()) return 0;
    auto l = t->second.find(level);
    return l == t->second.end() ? 0 : l->second;
}

WORD Count(const CTTBElementCounts::CodeCounts& counts, DWORD code, CCompetence::TYPE type, BYTE level)
{
    auto c = counts.find(code);
    // A missing code gives 0; otherwise the type and level look-up runs in that code's counts.
    return c == counts.end() ? 0 : Count(c->second, type, level);
}

}  // namespace

void CTTBElementCounts::Serialize(CArchive& ar)
{
    try {
        m_LexCounts.Serialize(ar);
        m_LexSemFamCounts.Serialize(ar);
        m_GramCounts.Serialize(ar);
        m_GramCatCounts.Serialize(ar);
    } catch (...) {
        if (ar.IsLoading()) Reset();
        throw;
    }
}

void CTTBElementCounts::Reset()
{
    m_LexCounts.clear();
    m_LexSemFamCounts.clear();
    m_GramCounts.clear();
    m_GramCatCounts.clear();
}

WORD CTTBElementCounts::GetLexCount(CCompetence::TYPE type, BYTE level) const
{
    return Count(m_LexCounts, type, level);
}

WORD CTTBElementCounts::GetLexSemFamCount(DWORD family, CCompetence::TYPE type, BYTE level) const
{
    return Count(m_LexSemFamCounts, family, type, level);
}

WORD CTTBElementCounts::GetGramCount(CCompetence::TYPE type, BYTE level) const
{
    return Count(m_GramCounts, type, level);
}

WORD CTTBElementCounts::GetGramCatCount(DWORD category, CCompetence::TYPE type, BYTE level) const
{
    return Count(m_GramCatCounts, category, type, level);
}
