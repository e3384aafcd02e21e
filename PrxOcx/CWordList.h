// The word items of an editor's text, ordered by start; together they cover
// every character once. Owns the editor's break set.
#pragma once

#include <vector>

#include "CBreakCharSet.h"
#include "CWordItem.h"
#include "Types.h"

class CWordList {
public:
    // The break set filled by LineBreakRules.
    CWordList();

    // Cuts count units of text into items and inserts them at position;
    // returns the number of items made.
    int InsertText(LONG position, const WCHAR* text, int count);
    // Inserts one item at its start, shifting or splitting the items there.
    void InsertItem(const CWordItem& item);
    // Joins neighbouring word items.
    void Merge();
    // Removes the characters first to last, inclusive.
    void DeleteRange(LONG first, LONG last);
    void Clear() { m_Items.clear(); }

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    bool IsEmpty() const { return m_Items.empty(); }
    const CWordItem& GetAt(int i) const { return m_Items[size_t(i)]; }
    const std::vector<CWordItem>& GetItems() const { return m_Items; }
    // The position of the item holding index, -1 when none does.
    int Find(LONG index) const;

    const CBreakCharSet& GetBreakSet() const { return m_BreakSet; }

private:
    // Inserts the items, which cover the n characters from their first
    // start, at that start.
    void InsertItems(const std::vector<CWordItem>& items, LONG n);

    std::vector<CWordItem> m_Items;
    CBreakCharSet m_BreakSet;
};
