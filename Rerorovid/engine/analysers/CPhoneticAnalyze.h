// The analyser of phonetics (activity type 3): the words of a phoneme
// spoken; won when enough of them were, and then every word of the phoneme
// counts as pronounced well.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

class VELMORA_EXPORT CPhoneticAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;

    // A good pronunciation test, dated now, for every word of the phonetics
    // item whose pronunciation is not good yet.
    void ValidatePhoneme(DWORD lesson, WORD itemNum);
};
