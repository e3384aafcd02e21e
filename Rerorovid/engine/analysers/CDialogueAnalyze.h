// The analyser of dialogues (activity type 0): exposures, pronunciation tests
// and comprehension tests on the dialogue item's links, one done record, and
// the mode in which the next dialogue runs.
#pragma once

#include "Export.h"

#include <map>

#include "CActivityAnalysis.h"

namespace Evt {
class DebutDialogue;
}

class VELMORA_EXPORT CDialogueAnalyze final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done) override;
    CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                   const CActItem::CLexLink* lexLink,
                                                   const CActItem::CGramLink* gramLink,
                                                   CCompetence::TYPE type) override;
    void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                            CVelmoraParms* settings, int* relevant) override;

    // Where an answer sentence lies: its question and answer (from the
    // sentence's item number), and, when its dialogue item is found, that
    // item, the code of the answer's first part and its part count.
    struct CAnswerOfSentence {
        BYTE m_Question = 0;
        BYTE m_Answer = 0;
        const CActItem* m_pDialogue = nullptr;
        DWORD m_Code = 0;
        BYTE m_PartCount = 0;
    };
    CAnswerOfSentence FindAnswerOfSentence(DWORD lesson, DWORD sentenceId) const;

private:
    using States = std::map<BYTE, int>;

    bool AnalyzeDialogue(DWORD lesson, const CActItem* item, const Events& events, std::vector<CDoneActivity>& done);
    bool AnalyzeComprehension(DWORD lesson, const CActItem* item, const Events& events,
                              std::vector<CDoneActivity>& done);
    void SetRecoTest(const CActItem* item, DWORD code, bool reco, BYTE score, CTime date);
    // The exposures of the answers offered and of the question.
    void ExposeQuestion(DWORD lesson, const CActItem* item, const Evt::Base* question, DWORD questionCode,
                        const Evt::DebutDialogue* start, CTime date);
    // The exposures of one code, shown or not.
    void ExposeCode(const CActItem* item, DWORD code, bool shown, bool tooltip, bool translation, CTime date);
    void ExposeComputerMessage(const CActItem* item, DWORD code, bool shown, bool tooltip, bool translation,
                               CTime date);
    void ValidateAllDialogLinks(const CActItem* item, bool answersShown);
    // The question number of the event's _noQuestion in the item's numbering.
    static BYTE QuestionNumber(const CActItem* item, BYTE noQuestion);
    static void Raise(States& states, BYTE question, int state);
    void SetModes(CVelmoraParms* settings, bool answers, bool questions, bool comprehension, bool reco);
};
