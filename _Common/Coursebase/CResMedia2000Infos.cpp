/*
 * Loads the media entries keyed by number from one file, then serves them by group byte.
 * CopyEntries appends copies of the entries of one group, or of every group when group is 0, to a
 * keyed collection under the same keys. GetGroups lists each group byte that occurs once, then
 * sorts the list.
 */
#include "CResMedia2000Infos.h"

#include "ExchangeSort.h"
#include "FileContentAndFolderTrees.h"

IMPLEMENT_DYNAMIC(CResMedia2000Infos, CResInfoList)

CResMedia2000Infos::CResMedia2000Infos() = default;

CResMedia2000Infos::~CResMedia2000Infos() = default;

bool CResMedia2000Infos::Load(const CString& file)
{
    return SerializeFile(file, false, m_Infos);
}

bool CResMedia2000Infos::CopyEntries(BYTE group, CKeyedObArray<DWORD, CResMedia2000Entry>* out) const
{
    if (!out) return false;
    // out may be this list's own collection: only the entries there now are walked.
    const DWORD n = m_Infos.GetCount();
    for (DWORD i = 0; i < n; ++i) {
        const CResMedia2000Entry* entry = m_Infos.GetAt(i);
        if (!entry || (group != 0 && entry->m_byGroup != group)) continue;
        out->AddNew(m_Infos.GetKeyAt(i))->CopyFrom(*entry);
    }
    return true;
}

bool CResMedia2000Infos::GetGroups(CxArray<BYTE>* out) const
{
    if (!out) return false;
    out->RemoveAll();
    // One flag for every possible BYTE value, so duplicates are dropped in a single pass: groups
    // 3, 1, 3 give 3, 1 before sorting.
    bool seen[256] = {};
    for (DWORD i = 0; i < m_Infos.GetCount(); ++i) {
        const CResMedia2000Entry* entry = m_Infos.GetAt(i);
        if (!entry || seen[entry->m_byGroup]) continue;
        seen[entry->m_byGroup] = true;
        out->Add(entry->m_byGroup);
    }
    ExchangeSort(out->GetData(), out->GetSize());
    return true;
}
