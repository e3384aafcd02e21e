/*
 * Turns the events of video multiple-choice questions into one record per validated question, with
 * comprehension tests when the answer was right and exposures to the question and its answers.
 * Events are walked in order: a start sets the tooltip and the numbering, a question sets the
 * current item, and a validation closes it. AnswerCode maps an answer's position among the good
 * and wrong answers to its link code.
 */
#include "CVideoQCMAnalyze.h"

#include "CContexte.h"
#include "CDoneActivity.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "VelmoraKeys.h"

// Answers 1 to goodCount are column 1, numbered as they are; later ones are column 2, renumbered
// from 1. For example, with 2 good answers, answer 3 is column 2, number 1.
DWORD CVideoQCMAnalyze::AnswerCode(BYTE question, int goodCount, int h)
{
    if (h <= goodCount) return CContexte::MakeVideoQuestionsCode(question, 1, static_cast<BYTE>(h), 0);
    return CContexte::MakeVideoQuestionsCode(question, 2, static_cast<BYTE>(h - goodCount), 0);
}

bool CVideoQCMAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const Evt::DebutVideoQCM* start = nullptr;
    const Evt::QuestionVideoQCM* current = nullptr;
    const CActItem* item = nullptr;
    BYTE question = 0;
    bool result = false;
    for (int i = 0; i < events.GetSize(); ++i) {
        const Evt::Base* event = events[i];
        if (const auto* s = dynamic_cast<const Evt::DebutVideoQCM*>(event)) {
            start = s;
        } else if (const auto* q = dynamic_cast<const Evt::QuestionVideoQCM*>(event)) {
            result = true;
            current = q;
            question = q->_no.Get();
            // When the start's item number masked with 0x7FF is 1, question numbers are offset by
            // 10, so question 3 becomes item 13.
            if (start && (start->_noItem.Get() & 0x7FF) == 1) question = static_cast<BYTE>(question + 10);
            item = GetItem(lesson, CDiagActTypes::VideoQuestions, question);
            // A missing item ends the analysis with false, keeping the records already pushed.
            if (!item) return false;
        } else if (dynamic_cast<const Evt::ValidVideoQCM*>(event) && current) {
            // Of a run of validations only the last one counts.
            while (i + 1 < events.GetSize() && dynamic_cast<const Evt::ValidVideoQCM*>(events[i + 1])) ++i;
            const auto* valid = static_cast<const Evt::ValidVideoQCM*>(events[i]);
            // Each entry of the question's _reponses is an answer index, and indices below g are
            // the good answers; k counts the good ones selected.
            const int g = current->_nbBonnesReponses.Get();
            const int answers = current->_reponses.GetCount();
            int k = 0;
            for (int j = 0; j < valid->_reponses.GetCount(); ++j) {
                const int position = valid->_reponses.At(j).Get();
                // A position beyond the answers on screen is not a good one.
                if (position < answers && current->_reponses.At(position).Get() < g) ++k;
            }
            // The count must match exactly: with g = 2, two good picks are right, but three picks
            // that include both good ones are not.
            const bool right = valid->_reponses.GetCount() == g && k == g;
            // The record is dated at the question, not at its validation.
            const CTime date = current->_timestamp;
            const int state = right ? CDoneActivity::WON
                                    : (valid->_bSolution.Get() != 0 ? CDoneActivity::LOST : CDoneActivity::ABORTED);
            done.push_back(CDoneActivity(lesson, CDiagActTypes::VideoQuestions, question, state, date));
            const DWORD questionCode = CContexte::MakeVideoQuestionsCode(question, 0, 0, 0);
            // A wrong answer gets no test, only the exposures below.
            if (right) {
                SetLexLinksTest(item, questionCode, CCompetence::CE_LEX, date, false);
                for (int j = 0; j < answers; ++j)
                    SetLexLinksTest(item, AnswerCode(question, g, current->_reponses.At(j).Get() + 1),
                                    CCompetence::CE_LEX, date, false);
            }
            const bool tooltip = start && start->_bToolTip.Get() != 0;
            for (CCompetence::TYPE type : {CCompetence::EE_LEX_ORTHO, CCompetence::CE_LEX, CCompetence::EE_LEX_SEMAN}) {
                // Orthography comes first in the list, so without the tooltip the loop stops after
                // exposing it.
                if (type != CCompetence::EE_LEX_ORTHO && !tooltip) break;
                SetLexLinksExposure(item, questionCode, type, date);
                for (int h = 1; h <= answers; ++h) SetLexLinksExposure(item, AnswerCode(question, g, h), type, date);
            }
        }
    }
    return result;
}

CActCompetences::LEARNING_MODE CVideoQCMAnalyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                                 const CActItem::CLexLink*,
                                                                 const CActItem::CGramLink*, CCompetence::TYPE type)
{
    if (!item) return CActCompetences::NONE;
    // Without settings the type's default modes apply.
    if (!settings) return GetDefaultLearningMode(item->m_Type, type);
    const bool T = GetBoolKey(settings, KEYb_TooltipTranslation);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return CActCompetences::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN: return T ? CActCompetences::EXPOSURE : CActCompetences::NONE;
    case CCompetence::CE_LEX: return T ? CActCompetences::BOTH : CActCompetences::TEST;
    default: return CActCompetences::NONE;
    }
}
