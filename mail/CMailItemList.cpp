/*
 * Holds a mailbox's item list as parallel ids and entries, where position i of one matches
 * position i of the other. A flag lets lookups by id use halving. The archive form is the count,
 * the flag, the id array and then each entry, and the derived list appends its unsent ids. Parent
 * lookups walk back from an entry to the nearest earlier entry one level up.
 */
#include "CMailItemList.h"

#include "CArchive.h"

namespace {

// The fewest bytes an entry takes in the archive.
constexpr ULONGLONG kEntryBytes = 34;

}  // namespace

CMailItemListBase::CMailItemListBase() { m_Ids.SetSize(0, 20); }

CMailItemListBase::~CMailItemListBase() { RemoveAllItems(); }

void CMailItemListBase::RemoveAllItems()
{
    m_Items.clear();
    m_Ids.RemoveAll();
    m_IdsAscending = 1;
}

void CMailItemListBase::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << GetCount() << m_IdsAscending;
        if (GetCount()) m_Ids.Serialize(ar);
        for (const auto& entry : m_Items) entry->Serialize(ar);
        return;
    }
    RemoveAllItems();
    DWORD count;
    BYTE ascending;
    ar >> count >> ascending;
    m_IdsAscending = ascending ? 1 : 0;
    if (count == 0) return;
    // Ids and entries the bytes left cannot hold are refused before anything is made.
    ar.CheckAvailable(ULONGLONG(count) * (4 + kEntryBytes));
    m_Ids.Serialize(ar);
    // The id array carries its own count, which must match the entry count or the load ends as
    // end-of-file.
    if (m_Ids.GetSize() != count) ar.ThrowEndOfFile();
    m_Items.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto entry = std::make_unique<CMailBoxEntry>();
        entry->Serialize(ar);
        m_Items.push_back(std::move(entry));
    }
}

void CMailItemList::Serialize(CArchive& ar)
{
    CMailItemListBase::Serialize(ar);
    m_UnsentIds.Serialize(ar);
}

LONG CMailItemList::FindPosition(DWORD id) const
{
    const DWORD n = GetCount();
    if (n == 0) return -1;
    if (m_IdsAscending) {
        DWORD low = 0, high = n - 1;
        // Narrows to two neighbouring positions. For ids 3, 7, 9, 12 and id 9, the search starts
        // at low 0, high 3. Middle 1 moves low to 1, then middle 2 moves high to 2. The loop
        // stops, and 9 is found at high.
        while (high - low > 1) {
            const DWORD middle = low + (high - low) / 2;
            if (id > m_Ids[middle])
                low = middle;
            else
                high = middle;
        }
        if (m_Ids[low] == id) return static_cast<LONG>(low);
        if (m_Ids[high] == id) return static_cast<LONG>(high);
        return -1;
    }
    for (DWORD i = 0; i < n; ++i)
        if (m_Ids[i] == id) return static_cast<LONG>(i);
    return -1;
}

CMailBoxEntry* CMailItemList::FindEntry(DWORD id) const
{
    const LONG p = FindPosition(id);
    return p < 0 ? nullptr : m_Items[p].get();
}

LONG CMailItemList::GetSourceId(DWORD id) const
{
    const CMailBoxEntry* entry = FindEntry(id);
    return entry ? static_cast<LONG>(entry->m_SourceId) : -1;
}

LONG CMailItemList::GetParentIndex(DWORD id) const
{
    const LONG p = FindPosition(id);
    if (p < 0) return -1;
    const BYTE level = m_Items[p]->m_Level;
    // The first entry, or any entry at level 0, has no parent.
    if (p == 0 || level == 0) return -2;
    // The parent is the nearest earlier entry exactly one level up; if none is found, the result
    // is also -2.
    for (LONG i = p - 1; i >= 0; --i)
        if (m_Items[i]->m_Level == level - 1) return i;
    return -2;
}

LONG CMailItemList::GetParentId(DWORD id) const
{
    const LONG p = GetParentIndex(id);
    // Both negative codes from GetParentIndex pass through unchanged.
    return p < 0 ? p : static_cast<LONG>(m_Ids[p]);
}
