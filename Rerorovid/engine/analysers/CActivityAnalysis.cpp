/*
 * Dispatches the analysis of finished activities to per-type analysers and holds the operations
 * they share. The base object finds the activity type from the first event and records the
 * activity's time in the report. It then makes the analyser with CreateAnalyzer, copies its
 * pointers into it with Bind and calls the same slot on it. Init and SetProbebenchInt must run
 * first; otherwise the pointers stay null and most operations return early. The shared helpers
 * turn an item's lexical or grammar links into profile tests and exposures, set settings keys with
 * optional tracing, and give default learning modes from a fixed table.
 */
#include "CActivityAnalysis.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <typeinfo>

#include "CActReport.h"
#include "CGramV6.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CTraceSink.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "VelmoraKeys.h"

namespace {

// Learning modes of competence types 0 to 9 per activity type; types 10 to 16 are 0.
constexpr BYTE kDefaultModes[22][10] = {
    {1, 1, 3, 3, 1, 3, 0, 0, 0, 0},  // dialogue
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 0},  // video
    {1, 1, 3, 0, 0, 0, 0, 0, 0, 0},  // video questions
    {1, 1, 1, 3, 1, 1, 0, 0, 0, 0},  // phonetics
    {1, 1, 1, 3, 1, 1, 0, 0, 0, 0},  // word pronunciation
    {1, 1, 1, 3, 1, 1, 0, 0, 0, 0},  // sentence pronunciation
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 0},  // glossary
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1},  // grammar
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1},  // conjugation
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // verb conjugation
    {1, 1, 3, 0, 0, 0, 0, 0, 0, 0},  // word association
    {1, 1, 3, 2, 0, 0, 0, 2, 0, 0},  // reordering
    {1, 1, 3, 0, 0, 0, 0, 2, 0, 0},  // gap text
    {3, 3, 3, 0, 0, 0, 0, 0, 0, 0},  // hangman
    {3, 1, 1, 1, 1, 3, 2, 0, 0, 2},  // dictation
    {1, 1, 3, 2, 0, 0, 0, 2, 0, 0},  // right word
    {1, 1, 3, 2, 0, 0, 0, 0, 0, 0},  // picture and word
    {3, 3, 1, 1, 1, 1, 0, 0, 0, 0},  // cross-words
    {3, 3, 3, 0, 0, 0, 3, 3, 0, 0},  // exercise 12
    {3, 3, 3, 0, 0, 0, 3, 3, 0, 0},  // exercise 13
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // composition
    {3, 3, 3, 0, 0, 0, 3, 3, 0, 0},  // exercise 15
};

}  // namespace

bool CActivityAnalysis::GetActivityType(const Events& events, CDiagActTypes::ID* type)
{
    // An empty array or a null first event gives false before anything is read.
    if (events.IsEmpty() || !events[0]) return false;
    const Evt::Base* first = events[0];
    // The start events of pronunciations and of exercises 12, 13 and 15 tell
    // the kind by their resource type.
    WORD resource = 0xFFFF;
    // resource stays 0xFFFF when the first event is not a DebutItem, so type 50 or 160 then
    // matches no branch and gives false.
    if (const auto* item = dynamic_cast<const Evt::DebutItem*>(first)) resource = item->_typeResource.Get();
    CDiagActTypes::ID id = CDiagActTypes::NoType;
    switch (first->GetType()) {
    case 20: id = CDiagActTypes::Glossary; break;
    case 30: id = CDiagActTypes::Grammar; break;
    case 40: id = CDiagActTypes::Dialogue; break;
    case 50:
        // For example, a type 50 event with resource 29 gives WordPronunciation; resource 11 gives
        // NoType and false.
        if (resource == 10) id = CDiagActTypes::Phonetics;
        else if (resource == 29) id = CDiagActTypes::WordPronunciation;
        else if (resource == 28) id = CDiagActTypes::SentencePronunciation;
        break;
    case 60: id = CDiagActTypes::Video; break;
    case 70: id = CDiagActTypes::VideoQuestions; break;
    case 80: id = CDiagActTypes::WordAssociation; break;
    case 90: id = CDiagActTypes::WordOrder; break;
    case 100: id = CDiagActTypes::FillInText; break;
    case 110: id = CDiagActTypes::Hangman; break;
    case 120: id = CDiagActTypes::Dictation; break;
    case 130: id = CDiagActTypes::RightWord; break;
    case 140: id = CDiagActTypes::PictureAndWord; break;
    case 150: id = CDiagActTypes::CrossWords; break;
    case 160:
        if (resource == 12) id = CDiagActTypes::GrammarExercise;
        else if (resource == 13) id = CDiagActTypes::WordBox;
        else if (resource == 15) id = CDiagActTypes::FromTextToText;
        break;
    default: break;
    }
    // *type is written only on success, so the caller's variable is left untouched on failure.
    if (id == CDiagActTypes::NoType) return false;
    *type = id;
    return true;
}

// Because this is an exact typeid match, every derived analyser answers false. An analyser that
// inherits a slot therefore does nothing there instead of dispatching again.
bool CActivityAnalysis::IsBaseObject() const { return typeid(*this) == typeid(CActivityAnalysis); }

bool CActivityAnalysis::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    if (!IsBaseObject()) return false;
    CDiagActTypes::ID type;
    if (!GetActivityType(events, &type)) return false;
    // The time from the first to the last event counts whatever the analyser decides.
    const Evt::Base* last = events[events.GetUpperBound()];
    if (m_pReport && last) {
        // The span is clamped to int range; events 150 seconds apart add 150.
        const std::int64_t seconds = (last->_timestamp - events[0]->_timestamp).GetTotalSeconds();
        m_pReport->AddActivityTime(lesson, type, static_cast<int>(std::clamp<std::int64_t>(seconds, INT_MIN, INT_MAX)));
    }
    // The analyser is destroyed by its own deleter when this call returns.
    AnalyzerPtr analyser = CreateAnalyzer(type);
    if (!analyser) return false;
    // Bind must come before the call, so the analyser writes to the same profile and report as
    // this object.
    Bind(*analyser);
    return analyser->AnalyzeEvents(lesson, events, done);
}

CActCompetences::LEARNING_MODE CActivityAnalysis::GetLearningMode(const CActItem* item,
                                                                  const CVelmoraParms* settings,
                                                                  const CActItem::CLexLink* lexLink,
                                                                  const CActItem::CGramLink* gramLink,
                                                                  CCompetence::TYPE type)
{
    if (!item) return CActCompetences::NONE;
    // An analyser that does not override this slot lands here and gets the table default, so
    // dispatch never recurses.
    if (!IsBaseObject()) return GetDefaultLearningMode(item->m_Type, type);
    AnalyzerPtr analyser = CreateAnalyzer(item->m_Type);
    if (!analyser) return CActCompetences::NONE;
    Bind(*analyser);
    return analyser->GetLearningMode(item, settings, lexLink, gramLink, type);
}

void CActivityAnalysis::SetActivityOptions(const CActItem* item, const CDoneActivity* last,
                                           const CLevelsToWork* levels, CVelmoraParms* settings, int* relevant)
{
    if (!IsBaseObject()) return;
    // relevant gets -1 first, so it holds -1 even when no parameters are bound.
    if (relevant) *relevant = -1;
    // Without tuning parameters no key is set at all, not even the common ones.
    if (!m_pParms) return;
    // The common keys are set before the analyser runs, so an analyser can overwrite any of them.
    SetIntOption(settings, KEYi_AcceptLevel, static_cast<int>(Parm(CDiagnosisParms::SpeechRecoLevel)));
    SetBoolOption(settings, KEYb_UseChrono, false);
    SetBoolOption(settings, KEYb_TranslationEnable, true);
    SetBoolOption(settings, KEYb_UseChrono, false);
    // With no item, only the common keys are set.
    if (!item) return;
    AnalyzerPtr analyser = CreateAnalyzer(item->m_Type);
    if (!analyser) return;
    Bind(*analyser);
    analyser->SetActivityOptions(item, last, levels, settings, relevant);
}

CActCompetences::LEARNING_MODE CActivityAnalysis::GetDefaultLearningMode(int id, int type)
{
    // id must lie in 0 to 21 and type in 0 to 9. For example, (13, 0) reads the hangman row and
    // gives 3, while (13, 12) gives NONE.
    if (id < 0 || id >= 22 || type < 0 || type >= 10) return CActCompetences::NONE;
    return static_cast<CActCompetences::LEARNING_MODE>(kDefaultModes[id][type]);
}

// The pointers are stored without ownership. The harness is bound separately through
// SetProbebenchInt.
void CActivityAnalysis::Init(CDiagnosisParms* parms, CActReport* report, CProfile* profile, const CLessonsData* lessons,
                             CDiagnosis* engine)
{
    m_pParms = parms;
    m_pReport = report;
    m_pProfile = profile;
    m_pLessons = lessons;
    m_pEngine = engine;
}

// All six pointers are copied, including the harness, so an analyser traces exactly when its
// creator does.
void CActivityAnalysis::Bind(CActivityAnalysis& analyser) const
{
    analyser.m_pParms = m_pParms;
    analyser.m_pReport = m_pReport;
    analyser.m_pProfile = m_pProfile;
    analyser.m_pLessons = m_pLessons;
    analyser.m_pProbebench = m_pProbebench;
    analyser.m_pEngine = m_pEngine;
}

unsigned CActivityAnalysis::Parm(CDiagnosisParms::PARM_ID id) const { return m_pParms ? m_pParms->GetVal(id) : 0; }

const CActItem* CActivityAnalysis::GetItem(DWORD lesson, CDiagActTypes::ID type, WORD number) const
{
    const CActItem* item = nullptr;
    WORD next = 0;
    // The next-item number the lookup also returns is discarded.
    if (!m_pLessons || !m_pLessons->GetActivityItem(lesson, type, number, &item, &next)) return nullptr;
    return item;
}

bool CActivityAnalysis::GetBoolKey(const CVelmoraParms* settings, int key)
{
    bool value = false;
    if (settings) settings->GetBool(key, &value, nullptr);
    return value;
}

int CActivityAnalysis::GetIntKey(const CVelmoraParms* settings, int key)
{
    int value = 0;
    if (settings) settings->GetInt(key, &value);
    return value;
}

void CActivityAnalysis::SetLexLinksTest(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date,
                                        bool failed)
{
    if (!item || !m_pProfile) return;
    std::vector<const CActItem::CLexLink*> links;
    item->GetLexLinks(code, links, true);
    // Each link gets one test record, BAD when failed is true and GOOD otherwise.
    for (const CActItem::CLexLink* l : links)
        m_pProfile->SetCompetenceTest(l->m_FN, l->m_Writing, l->m_Sound, type, date,
                                      failed ? CCompetence::BAD : CCompetence::GOOD);
}

void CActivityAnalysis::SetLexLinksExposure(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date)
{
    if (!item || !m_pProfile) return;
    std::vector<const CActItem::CLexLink*> links;
    item->GetLexLinks(code, links, true);
    for (const CActItem::CLexLink* l : links)
        m_pProfile->SetCompetenceExposure(l->m_FN, l->m_Writing, l->m_Sound, type, date);
}

void CActivityAnalysis::SetGramLinksTest(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date,
                                         bool failed)
{
    if (!item || !m_pProfile) return;
    std::vector<const CActItem::CGramLink*> links;
    item->GetGramLinks(code, links);
    for (const CActItem::CGramLink* l : links)
        m_pProfile->SetCompetenceTestG(l->m_GramID / 100, static_cast<BYTE>(l->m_GramID % 100), type, date,
                                       failed ? CCompetence::BAD : CCompetence::GOOD);
}

void CActivityAnalysis::SetGramLinksExposure(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date)
{
    if (!item || !m_pProfile) return;
    std::vector<const CActItem::CGramLink*> links;
    item->GetGramLinks(code, links);
    for (const CActItem::CGramLink* l : links)
        m_pProfile->SetCompetenceExposureG(l->m_GramID / 100, static_cast<BYTE>(l->m_GramID % 100), type, date);
}

int CActivityAnalysis::GetLexLinksResult(const CActItem* item, DWORD code, CCompetence::TYPE type) const
{
    // With no item or no profile the answer is 2, the same as for an empty link list.
    if (!item || !m_pProfile) return 2;
    std::vector<const CActItem::CLexLink*> links;
    item->GetLexLinks(code, links, true);
    const CTime now = CTime::GetCurrentTime();
    // allGood starts false when there are no links, so an empty list ends in 2.
    bool allGood = !links.empty();
    for (const CActItem::CLexLink* l : links) {
        const CLexProfile::CForms* forms = m_pProfile->GetLexComptcPt(l->m_FN);
        const int result = m_pProfile->GetCompetence(forms, l->m_Writing, l->m_Sound, type).GetResult(now);
        // A result of 1 returns at once, even if later links would give other results.
        if (result == 1) return 1;
        // Only a result of 2 keeps allGood. For example, results 2, 2 give 0; results 2, 0 give 2;
        // results 0, 1 give 1.
        if (result != 2) allGood = false;
    }
    return allGood ? 0 : 2;
}

void CActivityAnalysis::SetGramPointExposure(WORD point, CCompetence::TYPE type, CTime date, bool conjugation)
{
    // Only competence types of domain 1 are handled; for any other type, or with no profile or
    // lessons, nothing happens.
    if (CCompetence::GetDomain(type) != 1 || !m_pProfile || !m_pLessons) return;
    CGramV6* grammar = m_pLessons->GetGramV6Ptr();
    if (!grammar) return;
    DWORD key = DWORD(point) * 1000 + 1;
    // Point 12 gives key 12001, or 1012001 for a conjugation. From point 1000 up the key is
    // already 1000001 or more, so no offset is added.
    if (conjugation && key < 1000000) key += 1000000;
    DWORD count = 0;
    // Consecutive subkeys are walked until a count fails or is 0. For example, counts 3, 2, 0 on
    // 12001, 12002 and 12003 expose parts 0 to 3 of 12001 and 0 to 2 of 12002.
    while (grammar->GetKeywordCount(key, count) && count != 0) {
        // A part number is one byte: a larger count stops at 255.
        const DWORD parts = std::min<DWORD>(count, 255);
        // k runs up to parts inclusive, so a count of n exposes n + 1 parts. Since k is a DWORD,
        // the loop ends after part 255 instead of wrapping as a BYTE counter would.
        for (DWORD k = 0; k <= parts; ++k)
            m_pProfile->SetCompetenceExposureG(key, static_cast<BYTE>(k), type, date);
        ++key;
    }
}

void CActivityAnalysis::SetBoolOption(CVelmoraParms* settings, int key, bool value)
{
    if (!settings) return;
    settings->SetBool(key, value);
    // Tracing needs both a bound harness and a trace level of exactly 3. The line reads as the
    // key's name followed by " = true" or " = false".
    if (m_pProbebench && Parm(CDiagnosisParms::TraceLevel) == 3) {
        const CString text = settings->GetKeyName(key) + (value ? " = true" : " = false");
        RerorovidTrace::Trace(m_pProbebench, text.c_str());
    }
}

void CActivityAnalysis::SetIntOption(CVelmoraParms* settings, int key, int value)
{
    if (!settings) return;
    settings->SetInt(key, value);
    // The same condition applies here, and the line reads as the key's name, " = " and the decimal
    // value.
    if (m_pProbebench && Parm(CDiagnosisParms::TraceLevel) == 3)
        RerorovidTrace::TraceFormat(m_pProbebench, "%s = %d", settings->GetKeyName(key).c_str(), value);
}
