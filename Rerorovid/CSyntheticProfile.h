// Counts of the learner's ratings per competence type and level. Least form:
// the two notifications the lexical and grammar profiles send.
#pragma once

#include "CCompetence.h"
#include "Types.h"

class CSyntheticProfile {
public:
    virtual ~CSyntheticProfile() = default;

    // An item's rating for the type moved from (old, flags) to (new, flags).
    virtual void UpdateFNCounts(WORD fn, CCompetence::TYPE type, int oldStatus, bool oldToExpose, bool oldToTest,
                                int newStatus, bool newToExpose, bool newToTest)
    {
        (void)fn, (void)type, (void)oldStatus, (void)oldToExpose, (void)oldToTest, (void)newStatus,
            (void)newToExpose, (void)newToTest;
    }
    virtual void UpdateSPCounts(DWORD subpoint, CCompetence::TYPE type, int oldStatus, bool oldToExpose,
                                bool oldToTest, int newStatus, bool newToExpose, bool newToTest)
    {
        (void)subpoint, (void)type, (void)oldStatus, (void)oldToExpose, (void)oldToTest, (void)newStatus,
            (void)newToExpose, (void)newToTest;
    }
};
