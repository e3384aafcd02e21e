#include "CTTBMatchingGoalData.h"

#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

const char* const CTTBMatchingGoalData::FILE_NAME = "MatchingG.ttb";

namespace {

CString PathIn(const CString& folder)
{
    return AddBackslash(folder) + CTTBMatchingGoalData::FILE_NAME;
}

template <typename T>
T Next(const std::set<T>& set, T id, T mark)
{
    if (id == mark) return set.empty() ? mark : *set.begin();
    auto it = set.find(id);
    if (it == set.end() || ++it == set.end()) return mark;
    return *it;
}

}  // namespace

void CTTBMatchingGoalData::Reset()
{
    m_FNs.clear();
    m_SPs.clear();
    m_ElementCounts.Reset();
    m_DetailedData.Reset();
}

bool CTTBMatchingGoalData::Load(CString folder, CTime date, const std::vector<DWORD>* lessons)
{
    Reset();
    const CString path = PathIn(folder);
    if (ttb::Absent(path)) return true;
    return ttb::LoadFile(
        path,
        [&](CArchive& ar) {
            LONG version;
            ar >> version;
            // Data of another version is not read: it is rebuilt from the
            // goal and the lesson set, so it loads as empty.
            if (version != VERSION) return;
            // Data of other lesson-set data is stale; it is read through all
            // the same, so that a file cut short is found.
            const bool same = ttb::LoadHead(ar, date, lessons);
            ttb::LoadSet(ar, m_FNs);
            ttb::LoadSet(ar, m_SPs);
            m_ElementCounts.Serialize(ar);
            m_DetailedData.Serialize(ar);
            if (!same) Reset();
        },
        [this] { Reset(); });
}

bool CTTBMatchingGoalData::Save(CString folder, CTime date, const std::vector<DWORD>* lessons)
{
    return ttb::SaveFile(PathIn(folder), [&](CArchive& ar) {
        ttb::StoreHead(ar, VERSION, date, lessons);
        ttb::StoreSet(ar, m_FNs);
        ttb::StoreSet(ar, m_SPs);
        m_ElementCounts.Serialize(ar);
        m_DetailedData.Serialize(ar);
    });
}

void CTTBMatchingGoalData::ResetAndRemoveFile(CString folder)
{
    Reset();
    const CString path = PathIn(folder);
    if (FileExists(path)) DeleteFileForce(path);
}

WORD CTTBMatchingGoalData::GetNextFN(WORD fn) const
{
    return Next<WORD>(m_FNs, fn, 0xFFFF);
}

DWORD CTTBMatchingGoalData::GetNextSP(DWORD subpoint) const
{
    return Next<DWORD>(m_SPs, subpoint, 0xFFFFFFFF);
}
