// The analyser of word pronunciation (activity type 4), and what the three
// pronunciation analysers share: the loop over the spoken words and
// sentences, the state of an attempt, the merging of records and the
// learning modes.
#pragma once

#include "Export.h"

#include "CActivityAnalysis.h"

namespace Evt {
class DebutPrononc;
class PrononcMot;
}

class VELMORA_EXPORT CWordPronAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;

    // One spoken word.
    void AnalyzeWord(DWORD lesson, const Evt::DebutPrononc* start, const Evt::PrononcMot* word,
                     std::vector<CDoneActivity>& done);

    // Every spoken word and sentence of the events, by analysers bound as
    // bindings is; true when one was seen. start gets the latest start event.
    static bool AnalyzeSpoken(const CActivityAnalysis& bindings, DWORD lesson, const Events& events,
                              std::vector<CDoneActivity>& done, const Evt::DebutPrononc** start);
    // 4 when score reaches threshold, else 3 from 2 on, else 2.
    static int AttemptState(BYTE score, BYTE threshold);
    // Appends the record, or raises the state of the one of the same item.
    static void MergeRecord(std::vector<CDoneActivity>& done, const CDoneActivity& record);
    // The pronunciation analysers' learning modes.
    static CActCompetences::LEARNING_MODE PronunciationMode(const CActItem* item, const CVelmoraParms* settings,
                                                            CCompetence::TYPE type);
};
