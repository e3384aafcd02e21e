/*
 * Turns one spoken sentence into a done record and competence updates for the lexical links of its
 * item. AnalyzeEvents and GetLearningMode hand their work to CWordPronAnalyze's shared
 * spoken-activity helpers, passing this analyser along. AnalyzeSentence first merges the
 * sentence's record, then exposes and tests the item's lexical links for pronunciation, spelling,
 * meaning and comprehension.
 */
#include "CSentencePronAnalyze.h"

#include "CDoneActivity.h"
#include "CLessonsData.h"
#include "CWordPronAnalyze.h"
#include "Evt.h"

void CSentencePronAnalyze::AnalyzeSentence(DWORD lesson, const Evt::DebutPrononc* start,
                                           const Evt::PrononcPhrase* sentence, std::vector<CDoneActivity>& done)
{
    const WORD number =
        CLessonsData::GetItemNumFromIdV6(sentence->_idLocution.Get(), CDiagActTypes::SentencePronunciation, lesson);
    const CActItem* item = GetItem(lesson, CDiagActTypes::SentencePronunciation, number);
    if (!item) return;
    const BYTE score = sentence->_noteReco.Get();
    const CTime date = sentence->_timestamp;
    // The record's state comes from comparing the recognition score with the threshold carried by
    // the start event, not with the engine parameter used below.
    CWordPronAnalyze::MergeRecord(done, CDoneActivity(lesson, CDiagActTypes::SentencePronunciation, number,
                                                      CWordPronAnalyze::AttemptState(score, start->_seuilReco.Get()),
                                                      date));
    // Without a lexical link there is no locution to test or expose.
    if (item->m_LexLinks.empty()) return;
    // Clearing the low byte of the first link's code gives one code for all the exposures and
    // tests below, e.g. 0x12345678 becomes 0x12345600.
    const DWORD code = item->m_LexLinks.begin()->m_Code & ~DWORD(0xFF);
    SetLexLinksExposure(item, code, CCompetence::EO_LEX_PRON, date);
    SetLexLinksExposure(item, code, CCompetence::EE_LEX_ORTHO, date);
    const unsigned level = Parm(CDiagnosisParms::SpeechRecoLevel);
    // There are three score bands: at or above the recognition level the test is good, from 2 up
    // to the level it is bad, and below 2 there is no test. For example, with level 60 a score of
    // 45 gives a bad test and a score of 1 gives none.
    if (score >= level)
        SetLexLinksTest(item, code, CCompetence::EO_LEX_PRON, date, false);
    else if (score >= 2)
        SetLexLinksTest(item, code, CCompetence::EO_LEX_PRON, date, true);
    for (CCompetence::TYPE type :
         {CCompetence::EE_LEX_SEMAN, CCompetence::EO_LEX_SEMAN, CCompetence::CE_LEX, CCompetence::CO_LEX})
        SetLexLinksExposure(item, code, type, date);
}

bool CSentencePronAnalyze::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    return CWordPronAnalyze::AnalyzeSpoken(*this, lesson, events, done, nullptr);
}

CActCompetences::LEARNING_MODE CSentencePronAnalyze::GetLearningMode(const CActItem* item,
                                                                     const CVelmoraParms* settings,
                                                                     const CActItem::CLexLink*,
                                                                     const CActItem::CGramLink*,
                                                                     CCompetence::TYPE type)
{
    return CWordPronAnalyze::PronunciationMode(item, settings, type);
}
