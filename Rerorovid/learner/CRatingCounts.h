// What keeps counts of the learner's ratings (the synthetic profile): the
// lexical and grammar profiles tell it every change of an item's rating.
#pragma once

#include "Export.h"

#include "CCompetence.h"
#include "Types.h"

class VELMORA_EXPORT CRatingCounts {
public:
    // An FN's rating for the type moved from (old, flags) to (new, flags).
    virtual void UpdateFNCounts(WORD fn, CCompetence::TYPE type, int oldStatus, bool oldToExpose, bool oldToTest,
                                int newStatus, bool newToExpose, bool newToTest) = 0;
    // The same for a grammar sub-point.
    virtual void UpdateSPCounts(DWORD subpoint, CCompetence::TYPE type, int oldStatus, bool oldToExpose,
                                bool oldToTest, int newStatus, bool newToExpose, bool newToTest) = 0;

protected:
    CRatingCounts() = default;
    CRatingCounts(const CRatingCounts&) = default;
    CRatingCounts& operator=(const CRatingCounts&) = default;
    ~CRatingCounts() = default;
};
