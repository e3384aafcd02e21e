/*
 * Loads the common info list of numbers grouped by byte and hands them out. Load reads m_Infos
 * alone. LoadWithIndex lets subclasses read m_Infos and then their index through one archive.
 * GetIds copies the numbers of one group or of all groups.
 */
#include "CResPlainInfos.h"

#include <cstring>

#include "CArchive.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResPlainInfos, CResInfoList)

CResPlainInfos::CResPlainInfos() = default;

CResPlainInfos::~CResPlainInfos() = default;

bool CResPlainInfos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResPlainInfos::GetIds(BYTE group, CxArray<DWORD>* out) const
{
    // A null out is a no-op that still reports true.
    if (!out) return true;
    out->RemoveAll();
    // Group 0 means every group, so a group keyed 0 cannot be asked for alone.
    if (group == 0) {
        DWORD total = 0;
        // The total is summed first so out is sized once. E.g. groups of 3 and 2 numbers give 5,
        // the first group at 0 to 2 and the second at 3 to 4.
        for (DWORD g = 0; g < m_Infos.GetCount(); ++g) total += m_Infos.GetAt(g)->GetSize();
        // No numbers anywhere: out stays emptied.
        if (total == 0) return true;
        out->SetSize(total);
        DWORD at = 0;
        for (DWORD g = 0; g < m_Infos.GetCount(); ++g) {
            const CxArray<DWORD>& ids = *m_Infos.GetAt(g);
            if (ids.GetSize()) std::memcpy(out->GetData() + at, ids.GetData(), size_t(ids.GetSize()) * sizeof(DWORD));
            at += ids.GetSize();
        }
        return true;
    }
    const CxArray<DWORD>* ids = m_Infos.Find(group);
    if (!ids) return true;
    // The same count, room and growth step.
    out->SetSize(0, static_cast<int>(ids->GetGrowBy()));
    // A source with no room leaves out empty, with only the growth step copied.
    if (ids->GetCapacity() == 0) return true;
    // Growing to the capacity before shrinking to the count gives out the source's room as well as
    // its count.
    out->SetSize(ids->GetCapacity());
    out->SetSize(ids->GetSize());
    if (ids->GetSize()) std::memcpy(out->GetData(), ids->GetData(), size_t(ids->GetSize()) * sizeof(DWORD));
    return true;
}

bool CResPlainInfos::LoadWithIndex(const CString& file, CObject& index, bool indexOptional)
{
    return LoadThrough(file, [&](CArchive& ar) {
        m_Infos.Serialize(ar);
        // Without indexOptional the index is always read, so a file ending after m_Infos raises an
        // exception and the load fails.
        if (!indexOptional || ar.GetBytesLeft() > 0) index.Serialize(ar);
    });
}
