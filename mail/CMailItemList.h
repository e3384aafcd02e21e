// The item list of an open mailbox: one index entry and one 32-bit id per
// item, position for position, with the ids of the items that wait to be
// sent; its archive form is the body of Mailbox.inv.
#pragma once

#include <memory>
#include <vector>

#include "CDWordArray.h"
#include "CMailBoxEntry.h"
#include "CObject.h"
#include "CxArray.h"
#include "Types.h"

class CMailItemListBase : public CObject {
public:
    CMailItemListBase();
    ~CMailItemListBase() override;
    CMailItemListBase(const CMailItemListBase&) = delete;
    CMailItemListBase& operator=(const CMailItemListBase&) = delete;

    // Count, the ascending flag, the ids (when any) and the entries.
    void Serialize(CArchive& ar) override;
    // Destroys every entry and empties the ids; the ids count as ascending.
    void RemoveAllItems();

    DWORD GetCount() const { return static_cast<DWORD>(m_Items.size()); }
    // Id i, 0xFFFFFFFF (-1) at or past the count.
    DWORD IdAt(DWORD i) const { return i < GetCount() ? m_Ids[i] : 0xFFFFFFFF; }
    CMailBoxEntry* EntryAt(DWORD i) const { return i < GetCount() ? m_Items[i].get() : nullptr; }

    CxArray<DWORD> m_Ids;
    std::vector<std::unique_ptr<CMailBoxEntry>> m_Items;
    BYTE m_IdsAscending = 0;
};

class CMailItemList : public CMailItemListBase {
public:
    // The list's form, then the unsent ids.
    void Serialize(CArchive& ar) override;

    // The position of the id, -1 when no entry has it: by halves while the
    // ids are ascending, else the first match from the start.
    LONG FindPosition(DWORD id) const;
    CMailBoxEntry* FindEntry(DWORD id) const;
    // The entry's source id; -1 for an unknown id.
    LONG GetSourceId(DWORD id) const;
    // The parent's id or position; -2 without a parent, -1 for an unknown id.
    LONG GetParentId(DWORD id) const;
    LONG GetParentIndex(DWORD id) const;

    CDWordArray m_UnsentIds;
};
