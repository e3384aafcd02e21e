// The analyser of sentence pronunciation (activity type 5).
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

namespace Evt {
class DebutPrononc;
class PrononcPhrase;
}

class VELMORA_EXPORT CSentencePronAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;

    // One spoken sentence. A sentence item without lexical link gives its
    // record only.
    void AnalyzeSentence(DWORD lesson, const Evt::DebutPrononc* start, const Evt::PrononcPhrase* sentence,
                         std::vector<CDoneActivity>& done);
};
