/*
 * Keeps the sets of form numbers and subpoints, the element counts and the detailed data in a
 * folder's MatchingG.ttb. Load keeps the file's contents only when its version, stored date and
 * lesson list all equal the given ones. A missing or mismatched file leaves the data reset and
 * still returns true, while a read error resets it and returns false. Save writes the same layout
 * in the same order and commits the file at the end. GetNextFN and GetNextSP walk the sets in
 * ascending order, with all ones as both the start and the end mark.
 */
#include "CTTBMatchingGoalData.h"

#include <new>

#include "CException.h"
#include "CFile.h"
#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

const char* const CTTBMatchingGoalData::FILE_NAME = "MatchingG.ttb";

namespace {

CString PathIn(const CString& folder)
{
    return AddBackslash(folder) + CTTBMatchingGoalData::FILE_NAME;
}

// Given the mark, returns the smallest element; otherwise returns the element after id, or the
// mark when id is absent or the last one. Example: for the set {3, 7}, the mark gives 3, 3 gives
// 7, 7 gives the mark and 5 gives the mark.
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
    // A missing file counts as success with empty data.
    if (!FileExists(path)) return true;
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::load);
        LONG version;
        ar >> version;
        if (version != VERSION) return true;
        DWORD stored;
        ar >> stored;
        if (CTime::FromStored32(stored) != date) return true;
        // The lesson list is compared before anything is kept.
        DWORD count;
        ar >> count;
        // A null lesson list matches only a stored count of 0.
        const size_t given = lessons ? lessons->size() : 0;
        if (count != given) return true;
        for (size_t i = 0; i < given; ++i) {
            DWORD number;
            ar >> number;
            if (number != (*lessons)[i]) return true;
        }
        ttb::LoadSet(ar, m_FNs);
        ttb::LoadSet(ar, m_SPs);
        m_ElementCounts.Serialize(ar);
        m_DetailedData.Serialize(ar);
        ar.Close();
    } catch (const CException&) {
        Reset();
        return false;
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    return true;
}

bool CTTBMatchingGoalData::Save(CString folder, CTime date, const std::vector<DWORD>* lessons)
{
    try {
        CSaveFile file(PathIn(folder), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        CArchive ar(&file, CArchive::store);
        // This order has to match Load's reads exactly: version, 32-bit date, lesson count and
        // numbers, the two sets, the counts and the detailed data.
        ar << VERSION << date.ToStored32();
        ar << static_cast<DWORD>(lessons ? lessons->size() : 0);
        if (lessons) {
            for (DWORD lesson : *lessons) ar << lesson;
        }
        ttb::StoreSet(ar, m_FNs);
        ttb::StoreSet(ar, m_SPs);
        m_ElementCounts.Serialize(ar);
        m_DetailedData.Serialize(ar);
        ar.Close();
        // The commit comes after Close, once the archive has written everything.
        file.Commit();
    } catch (const CException&) {
        return false;
    }
    return true;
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
