// Common body of the platform's growable arrays (CStringArray, CObArray, CPtrArray...).
#pragma once

#include <vector>

#include "CObject.h"
#include "Types.h"

using INT_PTR = std::intptr_t;

template <typename T>
class CArrayBase : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // A size of zero or below empties the array, new elements are value-initialised by resize, and
    // the second argument is ignored.
    void SetSize(INT_PTR n, INT_PTR = -1) { m_items.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }

    // Nothing checks bounds here or in ElementAt, SetAt or either operator[]: an index outside
    // 0..GetUpperBound() is undefined behaviour.
    const T& GetAt(INT_PTR i) const { return m_items[static_cast<size_t>(i)]; }
    T& ElementAt(INT_PTR i) { return m_items[static_cast<size_t>(i)]; }
    void SetAt(INT_PTR i, const T& v) { m_items[static_cast<size_t>(i)] = v; }
    void SetAtGrow(INT_PTR i, const T& v)
    {
        // Grows to exactly i + 1 elements: at size 3, SetAtGrow(5, v) gives size 6, with elements
        // 3 and 4 value-initialised.
        if (i >= GetSize()) SetSize(i + 1);
        SetAt(i, v);
    }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    T& operator[](INT_PTR i) { return ElementAt(i); }
    const T* GetData() const { return m_items.data(); }
    T* GetData() { return m_items.data(); }

    INT_PTR Add(const T& v)
    {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArrayBase& other)
    {
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        // The index where the other array's first element landed, which is the old size even when
        // other is empty.
        return first;
    }
    void Copy(const CArrayBase& other) { m_items = other.m_items; }
    void InsertAt(INT_PTR i, const T& v, INT_PTR count = 1)
    {
        if (count <= 0) return;
        // An insert past the end first pads up to i, so the copies fill i..i+count-1; at size 2,
        // InsertAt(4, v, 2) gives size 6.
        if (i >= GetSize()) SetSize(i);
        m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        // The range is clipped to the end: at size 5, RemoveAt(3, 10) erases elements 3 and 4.
        INT_PTR last = i + count > GetSize() ? GetSize() : i + count;
        m_items.erase(m_items.begin() + i, m_items.begin() + last);
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    std::vector<T> m_items;
};
