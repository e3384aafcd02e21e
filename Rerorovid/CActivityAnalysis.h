// The analysers of the activities: one subclass per activity type, made by
// CreateAnalyzer. Until the engine brings its analysers, the factory answers
// null unless a factory hook is installed (tests install stand-ins).
#pragma once

#include <vector>

#include "CActCompetences.h"
#include "CArray.h"
#include "CActItem.h"
#include "CCompetence.h"
#include "CDiagActTypes.h"
#include "Types.h"

namespace Evt {
class Base;
}
class CActReport;
class CDiagnosis;
class CDiagnosisParms;
class CDoneActivity;
class CLessonsData;
class CLevelsToWork;
class CProbebenchInt;
class CProfile;
class CVelmoraParms;

class CActivityAnalysis {
public:
    using Factory = CActivityAnalysis* (*)(CDiagActTypes::ID type);

    CActivityAnalysis() = default;
    virtual ~CActivityAnalysis() = default;

    using Events = CArray<Evt::Base*, Evt::Base*>;

    // Analyses the events of one finished activity; true when the profile
    // changed. The base object picks the activity type from the first event,
    // adds the activity's duration to the report and hands the events to the
    // analyser of the type (CreateAnalyzer).
    virtual bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done);
    // The learning mode that running the item gives the link for the type,
    // under the settings when given, else the default of the item's type.
    virtual CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                           const CActItem::CLexLink* lexLink,
                                                           const CActItem::CGramLink* gramLink,
                                                           CCompetence::TYPE type);
    // Sets the keys the item must run with; relevant gets -1 when the count is left to the engine.
    virtual void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                                    CVelmoraParms* settings, int* relevant);

    // A new analyser of the type (the caller deletes it), or null when the type has none.
    static CActivityAnalysis* CreateAnalyzer(CDiagActTypes::ID type);
    // The activity type of the events, from the first event's type id (and the
    // resource kind of a pronunciation or exercise 12/13/15 start); false when
    // the events are not analysed.
    static bool GetActivityType(const Events& events, CDiagActTypes::ID* type);
    // Installs the factory that CreateAnalyzer asks (null: no analyser at all); returns the previous one.
    static Factory SetFactory(Factory factory);
    // The default learning mode of an activity type for a competence type; 0 outside the table.
    static CActCompetences::LEARNING_MODE GetDefaultLearningMode(int id, int type);

    void Init(CDiagnosisParms* parms, CActReport* report, CProfile* profile, const CLessonsData* lessons,
              CDiagnosis* engine);
    void SetProbebenchInt(CProbebenchInt* harness) { m_pProbebench = harness; }

protected:
    // Gives the analyser this object's bindings.
    void Bind(CActivityAnalysis& analyser) const;

    CDiagnosisParms* m_pParms = nullptr;
    CActReport* m_pReport = nullptr;
    CProfile* m_pProfile = nullptr;
    const CLessonsData* m_pLessons = nullptr;
    CProbebenchInt* m_pProbebench = nullptr;
    CDiagnosis* m_pEngine = nullptr;
};
