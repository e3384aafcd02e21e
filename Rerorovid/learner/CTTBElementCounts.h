// Counts of testable elements per competence type and level, overall and per
// semantic family or grammar category.
#pragma once

#include "Export.h"

#include "CCompetence.h"
#include "CMapSer.h"
#include "CTTBSerializedData.h"
#include "Types.h"

class VELMORA_EXPORT CTTBElementCounts : public CTTBSerializedData {
public:
    using LevelCounts = CMapSer<BYTE, WORD>;
    using TypeCounts = CMapSer<CCompetence::TYPE, LevelCounts>;
    using CodeCounts = CMapSer<DWORD, TypeCounts>;

    // Stores or loads the maps in this order: lexical, lexical per family, grammatical,
    // grammatical per category. A failed load leaves all four empty.
    void Serialize(CArchive& ar) override;
    void Reset() override;

    // 0 when any key is missing.
    WORD GetLexCount(CCompetence::TYPE type, BYTE level) const;
    WORD GetLexSemFamCount(DWORD family, CCompetence::TYPE type, BYTE level) const;
    WORD GetGramCount(CCompetence::TYPE type, BYTE level) const;
    WORD GetGramCatCount(DWORD category, CCompetence::TYPE type, BYTE level) const;

    bool operator==(const CTTBElementCounts& o) const
    {
        return m_LexCounts == o.m_LexCounts && m_LexSemFamCounts == o.m_LexSemFamCounts &&
               m_GramCounts == o.m_GramCounts && m_GramCatCounts == o.m_GramCatCounts;
    }

    // Lexical elements per type and level. The three maps below have the same shape; the per-code
    // ones hold one such map per family or category code.
    TypeCounts m_LexCounts;
    CodeCounts m_LexSemFamCounts;
    TypeCounts m_GramCounts;
    CodeCounts m_GramCatCounts;
};
