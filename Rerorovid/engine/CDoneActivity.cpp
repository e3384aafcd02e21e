/*
 * Orders the report's done-activity records, names their states and writes them out either as a
 * trace line or to an archive, where loading reads the fields in the order storing writes them.
 * operator< and Older together give a strict order: records with relevant links come first, then
 * the rest, and date and item number settle ties. Two records therefore compare equivalent only
 * when their dates and item numbers match.
 */
#include "CDoneActivity.h"

#include <cstdint>

#include "CArchive.h"

namespace {

// Indexed by STATE value; GetStateName guards the range.
const char* const kStateNames[] = {"not viewed", "viewed", "aborted", "lost", "won"};

// Rule 4: the older date first, then the lower item number.
bool Older(const CDoneActivity& a, const CDoneActivity& b)
{
    if (a.m_Date != b.m_Date) return a.m_Date < b.m_Date;
    return a.m_Item < b.m_Item;
}

}  // namespace

bool CDoneActivity::operator<(const CDoneActivity& other) const
{
    // Relevant records come before the others.
    const bool relevant = m_RelLinkCount > 0, otherRelevant = other.m_RelLinkCount > 0;
    if (relevant != otherRelevant) return relevant;
    if (relevant) {
        // Among relevant records the lower, less advanced state comes first.
        if (m_State != other.m_State) return m_State < other.m_State;
        if (m_State != WON) {
            // relevant / links compared without division: a record without
            // links counts as the highest ratio.
            const std::uint64_t mine = std::uint64_t(m_RelLinkCount) * other.m_LinkCount;
            const std::uint64_t theirs = std::uint64_t(other.m_RelLinkCount) * m_LinkCount;
            if (mine != theirs) return mine > theirs;
        }
        return Older(*this, other);
    }
    // Without relevant links, records viewed at least once come before never viewed ones.
    const bool seen = m_State != NOT_VIEWED, otherSeen = other.m_State != NOT_VIEWED;
    if (seen != otherSeen) return seen;
    return Older(*this, other);
}

const char* CDoneActivity::GetStateName(int state) { return state >= 0 && state <= 4 ? kStateNames[state] : ""; }

CString CDoneActivity::ToString() const
{
    CString text;
    text.Format("%d\t%s\tn\xB0%d\t%s\t%s\tCount:%d\tRelLinks:%d/%d\tModes:%d", static_cast<int>(m_Lesson),
                CDiagActTypes::GetName(m_Type), int(m_Item), GetStateName(m_State),
                m_Date.Format("%d/%m/%y %H:%M:%S").c_str(), int(m_Count), int(m_RelLinkCount), int(m_LinkCount),
                int(m_Modes));
    return text;
}

void CDoneActivity::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Lesson << static_cast<BYTE>(m_Type) << m_Item << static_cast<BYTE>(m_State) << m_Date.ToStored32()
           << m_Count << m_LinkCount << m_RelLinkCount << m_Modes;
        return;
    }
    BYTE type, state;
    DWORD date;
    ar >> m_Lesson >> type >> m_Item >> state >> date >> m_Count >> m_LinkCount >> m_RelLinkCount;
    m_Type = static_cast<CDiagActTypes::ID>(type);
    m_State = state;
    // The date is kept in its 32-bit stored form in the archive.
    m_Date = CTime::FromStored32(date);
    if (ar.GetObjectSchema() >= 4)
        ar >> m_Modes;
    else
        m_Modes = (m_Type == CDiagActTypes::Dialogue && m_State >= LOST) ? 5 : 0;
}

bool CDoneActivity::IsValid() const
{
    return m_Item != 0xFFFF && m_Type != 22 && m_Type != CDiagActTypes::NoType && m_Lesson > 100000000 &&
           m_Lesson <= 500000000 && m_Modes < 16;
}
