/*
 * Turns each spoken word of a pronunciation activity into a done record and into changes to the
 * learner's competences, and holds the helpers that the word, sentence and phonetics analysers
 * share. AnalyzeEvents passes the whole event list to AnalyzeSpoken, which calls AnalyzeWord for
 * each word event that follows a start event. AnalyzeWord merges one record per FN through
 * MergeRecord, with its state from AttemptState. Only when a profile is bound does it also set
 * exposures and a pronunciation test. GetLearningMode ignores both links and answers through
 * PronunciationMode.
 */
#include "CWordPronAnalyze.h"

#include "CDoneActivity.h"
#include "CProfile.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "VelmoraKeys.h"

// With threshold 4, a score of 5 gives WON, 3 gives LOST and 1 gives ABORTED; a threshold of 0
// makes every score WON.
int CWordPronAnalyze::AttemptState(BYTE score, BYTE threshold)
{
    if (score >= threshold) return CDoneActivity::WON;
    return score >= 2 ? CDoneActivity::LOST : CDoneActivity::ABORTED;
}

// Only the first record of the same item is touched, and only its state is raised, never lowered,
// while its date stays. So a word scored 1, 3 and then 5 ends as one record holding the best
// state.
void CWordPronAnalyze::MergeRecord(std::vector<CDoneActivity>& done, const CDoneActivity& record)
{
    for (CDoneActivity& d : done) {
        if (!d.SameItem(record)) continue;
        if (d.m_State < record.m_State) d.m_State = record.m_State;
        return;
    }
    done.push_back(record);
}

CActCompetences::LEARNING_MODE CWordPronAnalyze::PronunciationMode(const CActItem* item,
                                                                   const CVelmoraParms* settings,
                                                                   CCompetence::TYPE type)
{
    // A null item has no mode at all; without settings, the item type's default mode applies.
    if (!item) return CActCompetences::NONE;
    if (!settings) return GetDefaultLearningMode(item->m_Type, type);
    // The tooltip-translation setting decides the semantic and comprehension types: exposure when
    // it is on, none when off. Orthography is always exposure, and pronunciation is both.
    const bool T = GetBoolKey(settings, KEYb_TooltipTranslation);
    switch (type) {
    case CCompetence::EE_LEX_ORTHO: return CActCompetences::EXPOSURE;
    case CCompetence::EE_LEX_SEMAN:
    case CCompetence::CE_LEX:
    case CCompetence::EO_LEX_SEMAN:
    case CCompetence::CO_LEX: return T ? CActCompetences::EXPOSURE : CActCompetences::NONE;
    case CCompetence::EO_LEX_PRON: return CActCompetences::BOTH;
    default: return CActCompetences::NONE;
    }
}

void CWordPronAnalyze::AnalyzeWord(DWORD lesson, const Evt::DebutPrononc* start, const Evt::PrononcMot* word,
                                   std::vector<CDoneActivity>& done)
{
    const WORD fn = word->_iFN.Get();
    // FN 0 and 0xFFFF leave no record and no competence change, yet AnalyzeSpoken still counts the
    // word as seen.
    if (fn == 0 || fn == 0xFFFF) return;
    const BYTE score = word->_noteReco.Get();
    const CTime date = word->_timestamp;
    // The record's item is the word's FN, and its state is judged against the threshold of the
    // latest start event.
    MergeRecord(done, CDoneActivity(lesson, CDiagActTypes::WordPronunciation, fn,
                                    AttemptState(score, start->_seuilReco.Get()), date));
    // Without a profile, the record is kept but no competence is touched.
    if (!m_pProfile) return;
    const WORD writing = word->_iWriting.Get(), sound = word->_iSound.Get();
    m_pProfile->SetCompetenceExposure(fn, writing, sound, CCompetence::EO_LEX_PRON, date);
    m_pProfile->SetCompetenceExposure(fn, writing, sound, CCompetence::EE_LEX_ORTHO, date);
    // The test verdict uses the SpeechRecoLevel parameter, not the start event's threshold, so a
    // record can be LOST while its test is good. A score below 2 gives no test, only exposures.
    if (score >= Parm(CDiagnosisParms::SpeechRecoLevel))
        m_pProfile->SetCompetenceTest(fn, writing, sound, CCompetence::EO_LEX_PRON, date, CCompetence::GOOD);
    else if (score >= 2)
        m_pProfile->SetCompetenceTest(fn, writing, sound, CCompetence::EO_LEX_PRON, date, CCompetence::BAD);
    for (CCompetence::TYPE type :
         {CCompetence::EE_LEX_SEMAN, CCompetence::EO_LEX_SEMAN, CCompetence::CO_LEX, CCompetence::CE_LEX})
        m_pProfile->SetCompetenceExposure(fn, writing, sound, type, date);
}

bool CWordPronAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    // No start-event output is wanted here.
    return AnalyzeSpoken(*this, lesson, events, done, nullptr);
}

CActCompetences::LEARNING_MODE CWordPronAnalyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                                 const CActItem::CLexLink*,
                                                                 const CActItem::CGramLink*, CCompetence::TYPE type)
{
    return PronunciationMode(item, settings, type);
}
