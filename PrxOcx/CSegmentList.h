// The output of an editor's layout, ordered by start.
#pragma once

#include <algorithm>
#include <vector>

#include "CLineSegment.h"

class CSegmentList {
public:
    void Add(const CLineSegment& segment) { m_Segments.push_back(segment); }
    void Clear() { m_Segments.clear(); }
    int GetCount() const { return static_cast<int>(m_Segments.size()); }
    bool IsEmpty() const { return m_Segments.empty(); }
    const CLineSegment& GetAt(int i) const { return m_Segments[size_t(i)]; }
    const std::vector<CLineSegment>& GetSegments() const { return m_Segments; }

    // The position of the segment holding index, -1 when none does.
    int Find(LONG index) const
    {
        auto it = std::upper_bound(m_Segments.begin(), m_Segments.end(), index,
                                   [](LONG i, const CLineSegment& s) { return i < s.start; });
        if (it == m_Segments.begin()) return -1;
        --it;
        return it->start <= index && index <= it->end ? static_cast<int>(it - m_Segments.begin()) : -1;
    }

private:
    std::vector<CLineSegment> m_Segments;
};
