/*
 * Turns each glossary look-up event into a viewed record for the looked-up word and, when a
 * profile is present, six exposures of that word across its oral and written competences. It
 * returns true once any look-up event is seen.
 */
#include "CGlossaryAnalyze.h"

#include "CDoneActivity.h"
#include "CGloV6.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "Evt.h"

bool CGlossaryAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    bool result = false;
    CGloV6* glossary = m_pLessons ? m_pLessons->GetGloV6Ptr() : nullptr;
    for (int i = 0; i < events.GetSize(); ++i) {
        const auto* lookUp = dynamic_cast<const Evt::Glossaire*>(events[i]);
        if (!lookUp) continue;
        result = true;
        const WORD fn = lookUp->_indexFN.Get();
        CGloFN record(fn);
        WORD writing = 0, sound = 0;
        // Without a glossary or a matching entry, the writing and sound ids stay 0 but the
        // exposures are still recorded.
        if (glossary && glossary->GetFN(fn, record)) {
            writing = record.m_wWritingId;
            sound = record.m_wSoundId;
        }
        const CTime date = lookUp->_timestamp;
        done.push_back(CDoneActivity(lesson, CDiagActTypes::Glossary, fn, CDoneActivity::VIEWED, date));
        // The record is pushed before this check, so a missing profile skips only the exposures.
        if (!m_pProfile) continue;
        for (CCompetence::TYPE type : {CCompetence::EO_LEX_PRON, CCompetence::EO_LEX_SEMAN, CCompetence::CO_LEX,
                                       CCompetence::EE_LEX_ORTHO, CCompetence::EE_LEX_SEMAN, CCompetence::CE_LEX})
            m_pProfile->SetCompetenceExposure(fn, writing, sound, type, date);
    }
    return result;
}
