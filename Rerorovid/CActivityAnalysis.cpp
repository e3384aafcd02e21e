/*
 * Maps the events of a finished activity to an activity type, then hands analysis, learning-mode
 * and option requests to an analyser made for that type. Analysers come from one factory pointer
 * that SetFactory installs; while it is null, CreateAnalyzer gives null and the forwarding methods
 * return false or NONE, or do nothing. Init and SetProbebenchInt set the base object's bindings,
 * and Bind copies them into each new analyser before the call. Each analyser is held by a
 * unique_ptr and deleted after that one call.
 */
#include "CActivityAnalysis.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "CActReport.h"
#include "Evt.h"

namespace {

// Shared by every CActivityAnalysis object; it stays null until SetFactory installs a factory.
CActivityAnalysis::Factory g_Factory = nullptr;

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
    // An empty list or a null first event gives false and leaves *type unchanged.
    if (events.IsEmpty() || !events[0]) return false;
    const Evt::Base* first = events[0];
    // The start events of pronunciations and of exercises 12, 13 and 15 tell
    // the kind by their resource type.
    WORD resource = 0xFFFF;
    // resource stays 0xFFFF when the first event is not a DebutItem, so cases 50 and 160 then
    // match nothing and the result is false.
    if (const auto* item = dynamic_cast<const Evt::DebutItem*>(first)) resource = item->_typeResource.Get();
    CDiagActTypes::ID id = CDiagActTypes::NoType;
    switch (first->GetType()) {
    case 20: id = CDiagActTypes::Glossary; break;
    case 30: id = CDiagActTypes::Grammar; break;
    case 40: id = CDiagActTypes::Dialogue; break;
    // Example: event type 50 with resource 29 gives WordPronunciation, while resource 11 leaves
    // NoType and gives false. No event type here maps to Conjugation, VerbConjugation or
    // Composition.
    case 50:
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
    if (id == CDiagActTypes::NoType) return false;
    *type = id;
    return true;
}

bool CActivityAnalysis::AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done)
{
    CDiagActTypes::ID type;
    if (!GetActivityType(events, &type)) return false;
    // The time from the first to the last event counts whatever the analyser decides.
    const Evt::Base* last = events[events.GetUpperBound()];
    // The time is reported before any analyser is looked up, so it counts even when there is no
    // analyser and false is returned. events[0] is known to be non-null here, but the last event
    // may be null. The seconds are clamped to int, so 3,000,000,000 becomes INT_MAX.
    if (m_pReport && last) {
        const std::int64_t seconds = (last->_timestamp - events[0]->_timestamp).GetTotalSeconds();
        m_pReport->AddActivityTime(lesson, type, static_cast<int>(std::clamp<std::int64_t>(seconds, INT_MIN, INT_MAX)));
    }
    std::unique_ptr<CActivityAnalysis> analyser(CreateAnalyzer(type));
    if (!analyser) return false;
    // The new analyser's bindings are null until this copy, so without Bind it would see no
    // report, profile or parameters.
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
    std::unique_ptr<CActivityAnalysis> analyser(CreateAnalyzer(item->m_Type));
    if (!analyser) return CActCompetences::NONE;
    Bind(*analyser);
    return analyser->GetLearningMode(item, settings, lexLink, gramLink, type);
}

void CActivityAnalysis::SetActivityOptions(const CActItem* item, const CDoneActivity* last,
                                           const CLevelsToWork* levels, CVelmoraParms* settings, int* relevant)
{
    // -1 is stored before any early return, so callers see -1 even when there is no item or no
    // analyser.
    if (relevant) *relevant = -1;
    if (!item) return;
    std::unique_ptr<CActivityAnalysis> analyser(CreateAnalyzer(item->m_Type));
    if (!analyser) return;
    Bind(*analyser);
    analyser->SetActivityOptions(item, last, levels, settings, relevant);
}

CActivityAnalysis* CActivityAnalysis::CreateAnalyzer(CDiagActTypes::ID type)
{
    // The caller owns the returned object.
    return g_Factory ? g_Factory(type) : nullptr;
}

CActivityAnalysis::Factory CActivityAnalysis::SetFactory(Factory factory)
{
    // The previous factory is returned so the caller can put it back later.
    Factory previous = g_Factory;
    g_Factory = factory;
    return previous;
}

CActCompetences::LEARNING_MODE CActivityAnalysis::GetDefaultLearningMode(int id, int type)
{
    // Both indexes are bounds-checked; for example, NoType (23) or competence type 10 gives NONE
    // instead of reading past the table.
    if (id < 0 || id >= 22 || type < 0 || type >= 10) return CActCompetences::NONE;
    return static_cast<CActCompetences::LEARNING_MODE>(kDefaultModes[id][type]);
}

void CActivityAnalysis::Init(CDiagnosisParms* parms, CActReport* report, CProfile* profile, const CLessonsData* lessons,
                             CDiagnosis* engine)
{
    // m_pProbebench is not touched here; only SetProbebenchInt sets it.
    m_pParms = parms;
    m_pReport = report;
    m_pProfile = profile;
    m_pLessons = lessons;
    m_pEngine = engine;
}

void CActivityAnalysis::Bind(CActivityAnalysis& analyser) const
{
    // Copies all six bindings, m_pProbebench included.
    analyser.m_pParms = m_pParms;
    analyser.m_pReport = m_pReport;
    analyser.m_pProfile = m_pProfile;
    analyser.m_pLessons = m_pLessons;
    analyser.m_pProbebench = m_pProbebench;
    analyser.m_pEngine = m_pEngine;
}
