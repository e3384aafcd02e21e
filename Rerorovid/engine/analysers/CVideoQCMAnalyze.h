// The analyser of the multiple-choice questions on a video (activity type 2):
// a question answered fully right tests written comprehension of the
// question and its answers.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

namespace Evt {
class QuestionVideoQCM;
}

class VELMORA_EXPORT CVideoQCMAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;

    // The code of answer number h (from 1) of question q with g good answers.
    static DWORD AnswerCode(BYTE question, int goodCount, int h);
};
