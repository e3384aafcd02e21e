/*
 * Keeps the runs sorted by start while text is inserted or deleted: the edits shift the later
 * runs, Merge joins neighbours of equal colours and font, and Find binary-searches by start.
 */
#include "CRunList.h"

#include <algorithm>

#include "CFont.h"

bool CTextRun::SameAttributes(const CTextRun& other) const
{
    return bkColor == other.bkColor && textColor == other.textColor && SameLogFont(font, other.font);
}

int CRunList::Find(LONG index) const
{
    // Only the last run starting at or before index can hold it.
    auto it = std::upper_bound(m_Runs.begin(), m_Runs.end(), index,
                               [](LONG i, const CTextRun& run) { return i < run.start; });
    if (it == m_Runs.begin()) return -1;
    --it;
    return it->Holds(index) ? static_cast<int>(it - m_Runs.begin()) : -1;
}

void CRunList::InsertRun(const CTextRun& run)
{
    const LONG n = run.GetLength();
    if (n <= 0) return;
    auto it = std::lower_bound(m_Runs.begin(), m_Runs.end(), run.start,
                               [](const CTextRun& r, LONG s) { return r.end < s; });
    // A run starting past every run's end is appended with nothing shifted.
    if (it == m_Runs.end()) {
        m_Runs.push_back(run);
        return;
    }
    size_t at = size_t(it - m_Runs.begin());
    // A run straddling the insertion point is split there. Example: runs 0..9 and 10..19, a run of
    // length 3 at 5: 0..4, the new run, 8..12, 13..22.
    if (it->start < run.start) {
        CTextRun tail = *it;
        tail.start = run.start;
        it->end = run.start - 1;
        m_Runs.insert(m_Runs.begin() + std::ptrdiff_t(at + 1), tail);
        ++at;
    }
    for (size_t k = at; k < m_Runs.size(); ++k) {
        m_Runs[k].start += n;
        m_Runs[k].end += n;
    }
    m_Runs.insert(m_Runs.begin() + std::ptrdiff_t(at), run);
}

void CRunList::Merge()
{
    if (m_Runs.size() < 2) return;
    size_t out = 0;
    // Out is the last kept run; a neighbour with equal attributes is absorbed by taking its end.
    for (size_t k = 1; k < m_Runs.size(); ++k) {
        CTextRun& last = m_Runs[out];
        if (last.SameAttributes(m_Runs[k]))
            last.end = m_Runs[k].end;
        else if (++out != k)
            m_Runs[out] = m_Runs[k];
    }
    m_Runs.resize(out + 1);
}

void CRunList::DeleteRange(LONG first, LONG last)
{
    if (first > last) return;
    const LONG n = last - first + 1;
    size_t out = 0;
    // Example: deleting 5..7 turns 0..9 into 0..6, 10..19 into 7..16 and 6..12 into 5..9.
    for (size_t k = 0; k < m_Runs.size(); ++k) {
        CTextRun run = m_Runs[k];
        if (run.end < first) {
        } else if (run.start > last) {
            run.start -= n;
            run.end -= n;
        } else if (run.start >= first && run.end <= last) {
            continue;
        } else if (run.start < first) {
            run.end = run.end > last ? run.end - n : first - 1;
        } else {
            run.start = first;
            run.end -= n;
        }
        if (out != k) m_Runs[out] = run; else m_Runs[k] = run;
        ++out;
    }
    m_Runs.resize(out);
}
