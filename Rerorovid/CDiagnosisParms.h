// Tuning parameters of the diagnosis. Least form: the thresholds read by the
// learner profiles, held in memory with their defaults.
#pragma once

#include "Types.h"

class CDiagnosisParms {
public:
    enum PARM_ID : int {
        GoodOnAvailablePct = 0,
        RelevantNumberOfItem = 1,
        GoodOnTestedPct = 2,
        BadContextFormsPct = 3,
        GoodContextFormsPct = 4,
        BadKeywordsPct = 5,
        GoodKeywordsPct = 6,
    };
    static constexpr int kCount = 7;

    // The value; all ones for an id outside the table.
    unsigned GetVal(PARM_ID id) const
    {
        return (id >= 0 && id < kCount) ? m_Values[id] : 0xFFFFFFFFu;
    }
    void SetVal(PARM_ID id, unsigned value)
    {
        if (id >= 0 && id < kCount) m_Values[id] = value;
    }

private:
    unsigned m_Values[kCount] = {75, 10, 90, 30, 50, 30, 50};
};
