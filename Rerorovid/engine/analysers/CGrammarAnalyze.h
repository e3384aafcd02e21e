// The analyser of the grammar and conjugation points read (activity types 7
// and 8): each point read exposes its subpoints; it never tests.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

class VELMORA_EXPORT CGrammarAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
};
