// The analyser of the words looked up in the glossary (activity type 6):
// each look-up exposes the word; it never tests.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

class VELMORA_EXPORT CGlossaryAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
};
