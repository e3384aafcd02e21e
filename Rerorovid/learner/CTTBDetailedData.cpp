/*
 * Stores each record set as a 32-bit count followed by its records, and reads them back into
 * emptied sets. The sets sort by FN, form and type (keyword id and type), so the records of one FN
 * or one sub-point lie together and the queries scan from a lower_bound with form or type 0.
 */
#include "CTTBDetailedData.h"

#include "TTBArchive.h"

namespace {

// Both record kinds take 5 stored bytes: two WORDs and a BYTE, or a DWORD and a BYTE. This size
// goes to ttb::ReadCount with each count read.
constexpr ULONGLONG kRecordSize = 5;

}  // namespace

void CTTBDetailedData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_LexRecords.size());
        for (const CLexRecord& r : m_LexRecords) ar << r.m_FN << r.m_Form << static_cast<BYTE>(r.m_Type);
        ar << static_cast<DWORD>(m_GramRecords.size());
        for (const CGramRecord& r : m_GramRecords) ar << r.m_Key << static_cast<BYTE>(r.m_Type);
        return;
    }
    // Emptied first, because insert would otherwise merge the file's records into those already
    // held.
    Reset();
    DWORD count = ttb::ReadCount(ar, kRecordSize);
    for (DWORD i = 0; i < count; ++i) {
        CLexRecord r;
        BYTE type;
        ar >> r.m_FN >> r.m_Form >> type;
        r.m_Type = static_cast<CCompetence::TYPE>(type);
        m_LexRecords.insert(r);
    }
    count = ttb::ReadCount(ar, kRecordSize);
    for (DWORD i = 0; i < count; ++i) {
        CGramRecord r;
        BYTE type;
        ar >> r.m_Key >> type;
        r.m_Type = static_cast<CCompetence::TYPE>(type);
        m_GramRecords.insert(r);
    }
}

void CTTBDetailedData::Reset()
{
    m_LexRecords.clear();
    m_GramRecords.clear();
}

WORD CTTBDetailedData::CountLexRecords(WORD fn, CCompetence::TYPE type) const
{
    WORD count = 0;
    // Counts the type across all forms of the FN. For example, records (7,1,t), (7,2,t) and
    // (7,2,u) give 2 for t.
    for (auto it = m_LexRecords.lower_bound({fn, 0, CCompetence::TYPE(0)}); it != m_LexRecords.end() && it->m_FN == fn;
         ++it) {
        if (it->m_Type == type) ++count;
    }
    return count;
}

bool CTTBDetailedData::HasLexRecord(WORD fn, WORD form, const CCompetence::TYPE* type) const
{
    if (type) return m_LexRecords.count({fn, form, *type}) != 0;
    auto it = m_LexRecords.lower_bound({fn, form, CCompetence::TYPE(0)});
    return it != m_LexRecords.end() && it->m_FN == fn && it->m_Form == form;
}

WORD CTTBDetailedData::CountGramRecords(DWORD subpoint, CCompetence::TYPE type) const
{
    // Sub-point s owns keyword ids s*100 to s*100+99. The 64-bit product makes an s of 42949673 or
    // more give 0 instead of wrapping.
    const ULONGLONG first = ULONGLONG(subpoint) * 100;
    if (first > 0xFFFFFFFFull) return 0;
    WORD count = 0;
    for (auto it = m_GramRecords.lower_bound({DWORD(first), CCompetence::TYPE(0)});
         it != m_GramRecords.end() && it->m_Key < first + 100; ++it) {
        if (it->m_Type == type) ++count;
    }
    return count;
}

bool CTTBDetailedData::HasGramRecord(DWORD key, const CCompetence::TYPE* type) const
{
    if (type) return m_GramRecords.count({key, *type}) != 0;
    auto it = m_GramRecords.lower_bound({key, CCompetence::TYPE(0)});
    return it != m_GramRecords.end() && it->m_Key == key;
}

void CTTBDetailedData::Merge(const CTTBDetailedData& other)
{
    m_LexRecords.insert(other.m_LexRecords.begin(), other.m_LexRecords.end());
    m_GramRecords.insert(other.m_GramRecords.begin(), other.m_GramRecords.end());
}
