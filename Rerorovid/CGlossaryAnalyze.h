// The analyser of the words looked up in the glossary (activity type 6):
// each look-up exposes the word; it never tests.
#pragma once

#include "CActivityAnalysis.h"

class CGlossaryAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
};
