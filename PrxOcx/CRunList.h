// The runs of an editor's text, ordered by start; together they cover every
// character once.
#pragma once

#include <vector>

#include "CTextRun.h"
#include "Types.h"

class CRunList {
public:
    // Inserts the run at its start, shifting or splitting the runs there.
    void InsertRun(const CTextRun& run);
    // Joins neighbouring runs of equal attributes.
    void Merge();
    // Removes the characters first to last, inclusive.
    void DeleteRange(LONG first, LONG last);
    void Clear() { m_Runs.clear(); }

    int GetCount() const { return static_cast<int>(m_Runs.size()); }
    bool IsEmpty() const { return m_Runs.empty(); }
    CTextRun& GetAt(int i) { return m_Runs[size_t(i)]; }
    const CTextRun& GetAt(int i) const { return m_Runs[size_t(i)]; }
    // The position of the run holding index, -1 when none does.
    int Find(LONG index) const;

private:
    std::vector<CTextRun> m_Runs;
};
