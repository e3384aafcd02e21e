/*
 * Holds and builds the type-2000 info list. Generate loads each type-2000 file into one reused
 * work resource, turns it into an entry and orders the entries by display order before writing.
 * CopyEntries and GetGroups read the loaded list: the first filters it by group, the second
 * collects the distinct group bytes.
 */
#include "CResMedia2000Infos.h"

#include "CResInfoWriter.h"
#include "CResMedia2000.h"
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
        // Group 0 matches every entry, and null slots are skipped.
        if (!entry || (group != 0 && entry->m_byGroup != group)) continue;
        out->AddNew(m_Infos.GetKeyAt(i))->CopyFrom(*entry);
    }
    return true;
}

bool CResMedia2000Infos::GetGroups(CxArray<BYTE>* out) const
{
    if (!out) return false;
    out->RemoveAll();
    // There is one flag per possible byte value, so a group is added once however many entries
    // share it.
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

bool CResMedia2000Infos::Generate(const CString& scanFolder, const CString& destFolder)
{
    CKeyedObArray<DWORD, CResMedia2000Entry> entries;
    // Left unsorted so the entries stay in scan order and match orders index by index.
    entries.SetSorted(false);
    CxArray<DWORD> orders;
    CResMedia2000 work;
    // Damaged files are left out without changing the result.
    static_cast<void>(CResInfoWriter::Scan(scanFolder, CResMedia2000::TYPE_ID, [&](const CString& path, DWORD number) {
        // The entry and its order are added only after a load succeeds, so entries and orders
        // always have the same length.
        if (!SerializeFile(path, false, work)) return true;
        CResMedia2000Entry* entry = entries.AddNew(number);
        entry->m_byGroup = work.m_byGroup;
        entry->m_Name.RemoveAll();
        for (DWORD i = 0; i < work.m_Names.GetCount(); ++i) {
            CxWcpString* text = entry->m_Name.Add(work.m_Names.GetKeyAt(i));
            text->m_CodePage = work.m_Names.GetAt(i)->m_CodePage;
            text->m_Text = work.m_Names.GetAt(i)->m_Text;
        }
        entry->m_Media.m_byKind = work.m_Media.m_byKind;
        entry->m_Media.m_wType = work.m_Media.m_wType;
        entry->m_Media.m_dwMediaId = work.m_Media.m_dwMediaId;
        orders.Add(work.m_dwOrder);
        return true;
    }));
    // Each swap of the sort is repeated in entries, so entry i ends up with the display order
    // orders[i]. Example: orders 5,2 become 2,5, and the two entries swap with them.
    ExchangeSort(orders.GetData(), orders.GetSize(), [&](DWORD i, DWORD j) { entries.Swap(i, j); });
    return CResInfoWriter::Write(destFolder, CResMedia2000::TYPE_ID, entries, nullptr);
}
