/*
 * Turns each grammar-point event into a viewed record and exposures of the point in its four
 * grammar competences; nothing is tested. It returns true once any point event is seen.
 */
#include "CGrammarAnalyze.h"

#include "CDoneActivity.h"
#include "Evt.h"

bool CGrammarAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    bool result = false;
    for (int i = 0; i < events.GetSize(); ++i) {
        const auto* read = dynamic_cast<const Evt::GramConjPoint*>(events[i]);
        if (!read) continue;
        result = true;
        const WORD point = read->_noPoint.Get();
        const CTime date = read->_timestamp;
        // Points above 1000 are filed as conjugation and the rest as grammar: 1003 is conjugation,
        // 1000 is grammar.
        done.push_back(CDoneActivity(lesson, point > 1000 ? CDiagActTypes::Conjugation : CDiagActTypes::Grammar, point,
                                     CDoneActivity::VIEWED, date));
        for (CCompetence::TYPE type : {CCompetence::CE_GRAM, CCompetence::EE_GRAM, CCompetence::CO_GRAM,
                                       CCompetence::EO_GRAM})
            SetGramPointExposure(point, type, date, false);
    }
    return result;
}
