// The characters a line may break before and after: an ordered set of UTF-16
// values, filled once by LineBreakRules.
#pragma once

#include <vector>

#include "Types.h"

class CBreakCharSet {
public:
    CBreakCharSet() = default;

    void Add(WCHAR c);
    bool Contains(WCHAR c) const;
    int GetCount() const { return static_cast<int>(m_Values.size()); }
    // The values in ascending order.
    const std::vector<WCHAR>& GetValues() const { return m_Values; }

private:
    std::vector<WCHAR> m_Values;  // sorted, distinct
    bool m_Member[0x10000] = {};
};

// Fills the set with the separators, closing punctuation and opening
// brackets of Latin, Japanese, Chinese and Korean text.
void LineBreakRules(CBreakCharSet& set);
