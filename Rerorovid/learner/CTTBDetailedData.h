// What lessons can test: lexical records (FN, form, competence type) and
// grammar records (keyword id, competence type), each a sorted set.
#pragma once

#include "Export.h"

#include <set>
#include <tuple>

#include "CCompetence.h"
#include "CTTBSerializedData.h"
#include "Types.h"

class VELMORA_EXPORT CTTBDetailedData : public CTTBSerializedData {
public:
    struct CLexRecord {
        WORD m_FN = 0;
        WORD m_Form = 0;
        CCompetence::TYPE m_Type = CCompetence::EE_LEX_ORTHO;
        bool operator<(const CLexRecord& o) const
        {
            return std::tuple(m_FN, m_Form, BYTE(m_Type)) < std::tuple(o.m_FN, o.m_Form, BYTE(o.m_Type));
        }
        bool operator==(const CLexRecord& o) const = default;
    };
    struct CGramRecord {
        DWORD m_Key = 0;  // keyword id: sub-point id x 100 + keyword number
        CCompetence::TYPE m_Type = CCompetence::EE_LEX_ORTHO;
        bool operator<(const CGramRecord& o) const
        {
            return std::tuple(m_Key, BYTE(m_Type)) < std::tuple(o.m_Key, BYTE(o.m_Type));
        }
        bool operator==(const CGramRecord& o) const = default;
    };

    void Serialize(CArchive& ar) override;
    void Reset() override;

    void AddLexRecord(WORD fn, WORD form, CCompetence::TYPE type) { m_LexRecords.insert({fn, form, type}); }
    void AddGramRecord(DWORD key, CCompetence::TYPE type) { m_GramRecords.insert({key, type}); }

    // The number of forms of the FN testable for the type.
    WORD CountLexRecords(WORD fn, CCompetence::TYPE type) const;
    // A record of the FN and form (and of the type when one is given).
    bool HasLexRecord(WORD fn, WORD form, const CCompetence::TYPE* type) const;
    // The number of keywords of the sub-point testable for the type.
    WORD CountGramRecords(DWORD subpoint, CCompetence::TYPE type) const;
    bool HasGramRecord(DWORD key, const CCompetence::TYPE* type) const;
    // Adds every record of other.
    void Merge(const CTTBDetailedData& other);

    const std::set<CLexRecord>& GetLexRecords() const { return m_LexRecords; }
    const std::set<CGramRecord>& GetGramRecords() const { return m_GramRecords; }
    bool IsEmpty() const { return m_LexRecords.empty() && m_GramRecords.empty(); }
    bool operator==(const CTTBDetailedData& o) const
    {
        return m_LexRecords == o.m_LexRecords && m_GramRecords == o.m_GramRecords;
    }

private:
    std::set<CLexRecord> m_LexRecords;
    std::set<CGramRecord> m_GramRecords;
};
