/*
 * Analyses a phonetics run by reusing the word-pronunciation analysis, then adds one phonetics
 * record judged by how many won word-pronunciation records done holds. Reaching
 * GoodWordCountMinForPhoneme wins the record and records passing pronunciation tests for the
 * phoneme item's links. Learning modes follow CWordPronAnalyze's pronunciation rules.
 */
#include "CPhoneticAnalyze.h"

#include "CDoneActivity.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CWordPronAnalyze.h"
#include "Evt.h"

bool CPhoneticAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    const Evt::DebutPrononc* start = nullptr;
    const bool result = CWordPronAnalyze::AnalyzeSpoken(*this, lesson, events, done, &start);
    // With no pronunciation start event there is no phonetics record, only the word analysis's
    // result.
    if (!start) return result;
    unsigned won = 0;
    // This counts every won word-pronunciation record in done, including any the caller placed
    // there before this call.
    for (const CDoneActivity& d : done)
        if (d.m_Type == CDiagActTypes::WordPronunciation && d.m_State == CDoneActivity::WON) ++won;
    const WORD number = CLessonsData::GetItemNumFromIdV6(start->_noItem.Get(), CDiagActTypes::Phonetics, lesson);
    CDoneActivity record(lesson, CDiagActTypes::Phonetics, number, CDoneActivity::ABORTED, start->_timestamp);
    if (won >= Parm(CDiagnosisParms::GoodWordCountMinForPhoneme)) {
        record.m_State = CDoneActivity::WON;
        ValidatePhoneme(lesson, number);
    } else if (result) {
        record.m_State = CDoneActivity::LOST;
    }
    done.push_back(record);
    return result;
}

void CPhoneticAnalyze::ValidatePhoneme(DWORD lesson, WORD itemNum)
{
    const CActItem* item = GetItem(lesson, CDiagActTypes::Phonetics, itemNum);
    if (!item || !m_pProfile) return;
    const CTime now = CTime::GetCurrentTime();
    for (const CActItem::CLexLink& link : item->m_LexLinks) {
        const CLexProfile::CForms* forms = m_pProfile->GetLexComptcPt(link.m_FN);
        // Links whose pronunciation result is already 2 at now are skipped, so they are not tested
        // again.
        if (m_pProfile->GetCompetence(forms, link.m_Writing, link.m_Sound, CCompetence::EO_LEX_PRON).GetResult(now) == 2)
            continue;
        m_pProfile->SetCompetenceTest(link.m_FN, link.m_Writing, link.m_Sound, CCompetence::EO_LEX_PRON, now,
                                      CCompetence::GOOD);
    }
}

CActCompetences::LEARNING_MODE CPhoneticAnalyze::GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                                 const CActItem::CLexLink*,
                                                                 const CActItem::CGramLink*, CCompetence::TYPE type)
{
    return CWordPronAnalyze::PronunciationMode(item, settings, type);
}
