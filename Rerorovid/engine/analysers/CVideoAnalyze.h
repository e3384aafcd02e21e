// The analyser of videos watched paragraph by paragraph (activity type 1):
// each paragraph exposes the learner to its words.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

class VELMORA_EXPORT CVideoAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
};
