/*
 * Describes the competence types through a fixed table indexed by type number, and tracks one
 * competence's test and exposure state. The static getters look up a row through a bounds-checked
 * helper and return fixed defaults for out-of-range types. GetTypesOfSet filters the listed rows
 * through the set rules. A competence object holds a state number, an exposed flag and the dates
 * of its last test and exposure; SetTest and SetExposure change these, and the need and result
 * getters derive their answers from them.
 */
#include "CCompetence.h"

namespace {

struct TypeRow {
    int kind;    // 0 expression, 1 comprehension, 2 culture
    int medium;  // 0 written, 1 oral, 2 neither
    int domain;  // 0 lexical, 1 grammatical, 2 sentence
    bool listed;
    const char* longName;  // Windows-1252
    const char* shortName;
};

// Row order must match the TYPE numbering, because the type value is used as the index.
const TypeRow kTypes[CCompetence::TYPE_COUNT] = {
    {0, 0, 0, true, "Expression \xE9" "crite lexicale orthographe", "EE lex. ortho."},
    {0, 0, 0, true, "Expression \xE9" "crite lexicale s\xE9mantique", "EE lex. s\xE9man."},
    {1, 0, 0, true, "Compr\xE9hension \xE9" "crite lexicale", "CE lex."},
    {0, 1, 0, true, "Expression orale lexicale prononciation", "EO lex. pron."},
    {0, 1, 0, false, "Expression orale lexicale s\xE9mantique", "EO lex. s\xE9man."},
    {1, 1, 0, true, "Compr\xE9hension orale lexicale", "CO lex."},
    {0, 0, 1, true, "Expression \xE9" "crite grammaticale", "EE gram."},
    {1, 0, 1, true, "Compr\xE9hension \xE9" "crite grammaticale", "CE gram."},
    {0, 1, 1, false, "Expression orale grammaticale", "EO gram."},
    {1, 1, 1, true, "Compr\xE9hension orale grammaticale", "CO gram."},
    {0, 0, 2, false, "Expression \xE9" "crite construction de phrase", "EE constr. phrase"},
    {1, 0, 2, false, "Compr\xE9hension \xE9" "crite d\xE9" "construction reconstruction", "CE d\xE9" "cons. recons."},
    {1, 0, 2, false, "Compr\xE9hension \xE9" "crite synth\xE9tique", "CE synth."},
    {0, 1, 2, false, "Expression orale prononciation de phrase", "EO pron. phrase"},
    {1, 1, 2, false, "Compr\xE9hension orale d\xE9" "construction reconstruction", "CO d\xE9" "cons. recons."},
    {1, 1, 2, false, "Compr\xE9hension orale synth\xE9tique", "CO synth."},
    {2, 2, 2, false, "Comp\xE9tence culturelle", "Culture"},
};

const TypeRow* Row(int type)
{
    // An out-of-range type gives null, so the getters below fall back to kind 0, medium 2, domain
    // 2, an empty name or not listed.
    return type >= 0 && type < CCompetence::TYPE_COUNT ? &kTypes[type] : nullptr;
}

// Whether a listed type meets the rule of a set.
bool InSet(const TypeRow& row, CCompetence::SUB_CPTC_SET set)
{
    // Rows of kind 2 match only ALL among the kind-based sets, and domain 2 rows match neither
    // LEXICAL nor GRAMMATICAL.
    switch (set) {
    case CCompetence::ALL: return true;
    case CCompetence::COMPREHENSION: return row.kind == 1;
    case CCompetence::EXPRESSION: return row.kind == 0;
    case CCompetence::LEXICAL: return row.domain == 0;
    case CCompetence::GRAMMATICAL: return row.domain == 1;
    case CCompetence::CO: return row.kind == 1 && row.medium == 1;
    case CCompetence::CE: return row.kind == 1 && row.medium == 0;
    case CCompetence::EO: return row.kind == 0 && row.medium == 1;
    case CCompetence::EE: return row.kind == 0 && row.medium == 0;
    }
    return false;
}

}  // namespace

int CCompetence::GetKind(int type)
{
    const TypeRow* row = Row(type);
    return row ? row->kind : 0;
}

int CCompetence::GetMedium(int type)
{
    const TypeRow* row = Row(type);
    return row ? row->medium : 2;
}

int CCompetence::GetDomain(int type)
{
    const TypeRow* row = Row(type);
    return row ? row->domain : 2;
}

CString CCompetence::GetLongName(int type)
{
    const TypeRow* row = Row(type);
    return row ? CString(row->longName) : CString();
}

CString CCompetence::GetShortName(int type)
{
    const TypeRow* row = Row(type);
    return row ? CString(row->shortName) : CString();
}

bool CCompetence::IsListedType(int type)
{
    const TypeRow* row = Row(type);
    return row && row->listed;
}

void CCompetence::GetTypesOfSet(SUB_CPTC_SET set, std::vector<TYPE>* types)
{
    if (!types) return;
    types->clear();
    for (int t = 0; t < TYPE_COUNT; ++t) {
        // Unlisted rows are skipped whatever the set, so the result holds only listed types, in
        // table order.
        if (kTypes[t].listed && InSet(kTypes[t], set)) types->push_back(static_cast<TYPE>(t));
    }
}

void CCompetence::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Dates are stored as 32-bit values and the state as its low byte only, so a state above
        // 255 does not survive a round trip.
        ar << m_TestDate.ToStored32() << m_ExposureDate.ToStored32();
        ar << static_cast<BYTE>(m_State & 0xFF) << static_cast<BYTE>(m_Exposed ? 1 : 0);
        return;
    }
    DWORD test;
    DWORD exposure;
    BYTE state;
    BYTE exposed;
    ar >> test >> exposure >> state >> exposed;
    m_TestDate = CTime::FromStored32(test);
    m_ExposureDate = CTime::FromStored32(exposure);
    m_State = state;
    // Any exposed byte other than 1 loads as not exposed.
    m_Exposed = exposed == 1;
}

CString CCompetence::GetResultText(bool lineFeed) const
{
    CString text;
    // States 0, 1 and 2 to 4 each get a word; any other state gives empty text, still followed by
    // a newline if one is asked for.
    if (m_State == 0) text = "Unknown";
    else if (m_State == 1) text = "Bad";
    else if (m_State >= 2 && m_State <= 4) text = "Good";
    if (lineFeed) text += '\n';
    return text;
}

CString CCompetence::ToString(bool lineFeed) const
{
    CString text("Comptc ");
    text += GetResultText(false);
    text += ' ';
    text += m_TestDate.Format("%d/%m/%y %H:%M:%S");
    if (lineFeed) text += '\n';
    return text;
}

// The time argument is ignored, and states 2 to 4 all give the same result.
int CCompetence::GetResult(CTime) const
{
    if (m_State == 1) return 1;
    if (m_State >= 2 && m_State <= 4) return 2;
    return 0;
}

int CCompetence::GetTestNeed(CTime) const
{
    return m_State == 0 || m_State == 1 ? 2 : 1;
}

int CCompetence::GetExpoNeed() const
{
    if (m_State == 0) return m_Exposed ? 1 : 2;
    // A bad state needs 2 unless an exposure was recorded at or after the last test; an unknown
    // state that was never exposed also gives 2.
    if (m_State == 1) return !m_Exposed || m_ExposureDate < m_TestDate ? 2 : 1;
    return 1;
}

void CCompetence::SetTest(CTime date, TST_RESULT result)
{
    // Only states 0 to 4 are changed, and only by GOOD or BAD results; the test date is updated in
    // every case.
    if (m_State >= 0 && m_State <= 4) {
        if (result == GOOD) m_State = 4;
        else if (result == BAD) m_State = 1;
    }
    m_TestDate = date;
}

void CCompetence::SetExposure(CTime date)
{
    m_Exposed = true;
    m_ExposureDate = date;
}
