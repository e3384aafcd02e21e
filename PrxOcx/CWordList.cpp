/*
 * Keeps an editor's word items in step with edits. InsertText cuts new text into items.
 * InsertItems splits the item at the insertion point and shifts the items after it. DeleteRange
 * trims, shifts or drops items, and Merge joins neighbouring word items that edits left split.
 * Find uses binary search over item starts, so the items must stay sorted and gap-free.
 */
#include "CWordList.h"

#include <algorithm>
#include <cassert>

CWordList::CWordList()
{
    LineBreakRules(m_BreakSet);
}

int CWordList::Find(LONG index) const
{
    // upper_bound finds the first item starting after index, so only the item before it can hold
    // index; Holds rejects an index past that item's end or before the first item.
    auto it = std::upper_bound(m_Items.begin(), m_Items.end(), index,
                               [](LONG i, const CWordItem& item) { return i < item.start; });
    if (it == m_Items.begin()) return -1;
    --it;
    return it->Holds(index) ? static_cast<int>(it - m_Items.begin()) : -1;
}

int CWordList::InsertText(LONG position, const WCHAR* text, int count)
{
    if (text == nullptr || count <= 0) return 0;
    std::vector<CWordItem> items;
    LONG p = position;
    // Example: "ab\ncd" at position 5 gives a word 5-6, a line feed 7 and a word 8-9; a word runs
    // until a line feed or a break character.
    for (int i = 0; i < count;) {
        CWordItem item;
        item.start = p;
        if (text[i] == 10) {
            item.kind = CWordItem::LINE_FEED;
            ++i;
        } else if (m_BreakSet.Contains(text[i])) {
            item.kind = CWordItem::BREAK_CHAR;
            ++i;
        } else {
            int j = i + 1;
            while (j < count && text[j] != 10 && !m_BreakSet.Contains(text[j])) ++j;
            item.kind = CWordItem::WORD_ITEM;
            p += j - i - 1;
            i = j;
        }
        item.end = p;
        p = item.end + 1;
        items.push_back(item);
    }
    InsertItems(items, count);
    return static_cast<int>(items.size());
}

void CWordList::InsertItem(const CWordItem& item)
{
    InsertItems({item}, item.GetLength());
}

void CWordList::InsertItems(const std::vector<CWordItem>& items, LONG n)
{
    if (items.empty()) return;
    const LONG start = items.front().start;
    // The first item starting at start or holding it inside.
    auto it = std::lower_bound(m_Items.begin(), m_Items.end(), start,
                               [](const CWordItem& item, LONG s) { return item.end < s; });
    if (it == m_Items.end()) {
        m_Items.insert(m_Items.end(), items.begin(), items.end());
        return;
    }
    size_t at = size_t(it - m_Items.begin());
    // Example: with an item 0-4 and three characters inserted at 2, the head keeps 0-1, the new
    // items take 2-4 and the tail moves to 5-7; Merge later rejoins head and tail.
    if (it->start < start) {
        // Split: the head keeps the characters before start, the tail the rest.
        CWordItem tail = *it;
        tail.start = start;
        it->end = start - 1;
        m_Items.insert(m_Items.begin() + std::ptrdiff_t(at + 1), tail);
        ++at;
    }
    for (size_t k = at; k < m_Items.size(); ++k) {
        m_Items[k].start += n;
        m_Items[k].end += n;
    }
    m_Items.insert(m_Items.begin() + std::ptrdiff_t(at), items.begin(), items.end());
}

void CWordList::Merge()
{
    if (m_Items.size() < 2) return;
    size_t out = 0;
    for (size_t k = 1; k < m_Items.size(); ++k) {
        CWordItem& last = m_Items[out];
        // Merge only checks kinds, not positions, so it relies on the items already touching each
        // other.
        if (last.kind == CWordItem::WORD_ITEM && m_Items[k].kind == CWordItem::WORD_ITEM)
            last.end = m_Items[k].end;
        else
            m_Items[++out] = m_Items[k];
    }
    m_Items.resize(out + 1);
}

void CWordList::DeleteRange(LONG first, LONG last)
{
    if (first > last) return;
    const LONG n = last - first + 1;
    size_t out = 0;
    for (size_t k = 0; k < m_Items.size(); ++k) {
        CWordItem item = m_Items[k];
        if (item.end < first) {
            // before the range
        } else if (item.start > last) {
            item.start -= n;
            item.end -= n;
        } else if (item.start >= first && item.end <= last) {
            continue;  // wholly inside
        } else if (item.start < first) {
            // Example: deleting 3-5 (n is 3) trims an item 2-7 to 2-4; an item 4-9, which starts
            // inside the range, takes the else branch and becomes 3-6.
            item.end = item.end > last ? item.end - n : first - 1;
        } else {
            item.start = first;
            item.end -= n;
        }
        m_Items[out++] = item;
    }
    m_Items.resize(out);
}
