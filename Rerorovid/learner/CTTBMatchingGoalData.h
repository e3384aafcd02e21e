// The part of a lesson set's tables that falls inside the learner's goal,
// kept in "MatchingG.ttb" for one state of one lesson set.
#pragma once

#include "Export.h"

#include <set>
#include <vector>

#include "CString.h"
#include "CTTBDetailedData.h"
#include "CTTBElementCounts.h"
#include "CTime.h"
#include "Types.h"

class VELMORA_EXPORT CTTBMatchingGoalData {
public:
    static const char* const FILE_NAME;  // "MatchingG.ttb"
    static constexpr LONG VERSION = 5;

    virtual ~CTTBMatchingGoalData() = default;
    virtual void Reset();
    // Reads folder + "MatchingG.ttb"; a missing or stale file (other date or
    // lessons, read through all the same) or one of another version gives
    // empty data (to be rebuilt) and true; a damaged file empty data and
    // false (the cause set).
    virtual bool Load(CString folder, CTime date, const std::vector<DWORD>* lessons);
    // Saves folder + "MatchingG.ttb" whole; false on any failure, the old file then unchanged.
    virtual bool Save(CString folder, CTime date, const std::vector<DWORD>* lessons);

    void ResetAndRemoveFile(CString folder);
    // Walks: 0xFFFF (0xFFFFFFFF) gives the first id; each id the next one;
    // the last id, an id not held or an empty set give 0xFFFF (0xFFFFFFFF).
    WORD GetNextFN(WORD fn) const;
    DWORD GetNextSP(DWORD subpoint) const;

    bool operator==(const CTTBMatchingGoalData& o) const
    {
        return m_FNs == o.m_FNs && m_SPs == o.m_SPs && m_ElementCounts == o.m_ElementCounts &&
               m_DetailedData == o.m_DetailedData;
    }

    std::set<WORD> m_FNs;
    std::set<DWORD> m_SPs;
    CTTBElementCounts m_ElementCounts;
    CTTBDetailedData m_DetailedData;
};
