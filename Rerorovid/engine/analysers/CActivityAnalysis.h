// The analysers of the activities: one subclass per activity type, made by
// CreateAnalyzer. The engine owns one base object: its three slots pick the
// analyser of the activity type, bind it to the base object's six pointers,
// call it and destroy it. An analyser adds no field; there is no virtual
// destructor, so an analyser is destroyed as the type it was made as
// (AnalyzerPtr does that) and never through the base.
//
// A slot that an analyser does not override does "nothing of its own":
// AnalyzeEvents answers false, GetLearningMode the default table of the
// item's type, SetActivityOptions nothing.
#pragma once

#include "Export.h"

#include <memory>
#include <vector>

#include "CActCompetences.h"
#include "CArray.h"
#include "CActItem.h"
#include "CCompetence.h"
#include "CDiagActTypes.h"
#include "CDiagnosisParms.h"
#include "CTime.h"
#include "Types.h"

namespace Evt {
class Base;
}
class CActReport;
class CDiagnosis;
class CDoneActivity;
class CLessonsData;
class CLevelsToWork;
class CProbebenchInt;
class CProfile;
class CVelmoraParms;

class VELMORA_EXPORT CActivityAnalysis {
public:
    // Owns one analyser and destroys it as its own type.
    using AnalyzerPtr = std::unique_ptr<CActivityAnalysis, void (*)(CActivityAnalysis*)>;
    using Factory = AnalyzerPtr (*)(CDiagActTypes::ID type);
    using Events = CArray<Evt::Base*, Evt::Base*>;

    CActivityAnalysis() = default;
    ~CActivityAnalysis() = default;

    // Analyses the events of one finished activity; true when the profile
    // changed. The base object picks the activity type from the first event,
    // adds the activity's duration to the report and hands the events to the
    // analyser of the type.
    virtual bool AnalyzeEvents(DWORD lesson, const Events& events, std::vector<CDoneActivity>& done);
    // The learning mode that running the item gives the link for the type,
    // under the settings when given, else the default of the item's type.
    virtual CActCompetences::LEARNING_MODE GetLearningMode(const CActItem* item, const CVelmoraParms* settings,
                                                           const CActItem::CLexLink* lexLink,
                                                           const CActItem::CGramLink* gramLink,
                                                           CCompetence::TYPE type);
    // Sets the keys the item must run with; relevant gets -1 when the count is
    // left to the engine. The base object sets the common keys first, then the
    // analyser of the item's type its own.
    virtual void SetActivityOptions(const CActItem* item, const CDoneActivity* last, const CLevelsToWork* levels,
                                    CVelmoraParms* settings, int* relevant);

    // A new analyser of the type, or an empty pointer when the type has none.
    static AnalyzerPtr CreateAnalyzer(CDiagActTypes::ID type);
    // Makes an analyser of class T (final, derived from this class).
    template <class T>
    static AnalyzerPtr MakeAnalyzer()
    {
        return AnalyzerPtr(new T, [](CActivityAnalysis* p) { delete static_cast<T*>(p); });
    }
    // The activity type of the events, from the first event's type id (and the
    // resource kind of a pronunciation or exercise 12/13/15 start); false when
    // the events are not analysed.
    static bool GetActivityType(const Events& events, CDiagActTypes::ID* type);
    // Installs a factory that CreateAnalyzer asks instead of its own table
    // (null: the own table again); returns the previous one. For tests.
    static Factory SetFactory(Factory factory);
    // The default learning mode of an activity type for a competence type; 0 outside the table.
    static CActCompetences::LEARNING_MODE GetDefaultLearningMode(int id, int type);

    void Init(CDiagnosisParms* parms, CActReport* report, CProfile* profile, const CLessonsData* lessons,
              CDiagnosis* engine);
    void SetProbebenchInt(CProbebenchInt* harness) { m_pProbebench = harness; }

    // Shared operations. The item's links of the code are those of
    // CActItem::GetLexLinks(code, links, true) and GetGramLinks(code, links).
    // A test or exposure of every lexical link of the code.
    void SetLexLinksTest(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date, bool failed);
    void SetLexLinksExposure(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date);
    // A test or exposure of every grammar link d of the code, on (d / 100, d % 100).
    void SetGramLinksTest(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date, bool failed);
    void SetGramLinksExposure(const CActItem* item, DWORD code, CCompetence::TYPE type, CTime date);
    // 1 at the first link whose record is bad, 0 when there are links and all
    // are good, 2 otherwise (no link, or one unknown).
    int GetLexLinksResult(const CActItem* item, DWORD code, CCompetence::TYPE type) const;
    // Exposes every part 0 to n of every subpoint of the point that has n > 0
    // keywords (keys point * 1000 + 1, 2, ...; + 1000000 for a conjugation).
    // Only for a grammatical type.
    void SetGramPointExposure(WORD point, CCompetence::TYPE type, CTime date, bool conjugation);
    // A boolean settings key; false without settings.
    static bool GetBoolKey(const CVelmoraParms* settings, int key);
    // An integer settings key; 0 without settings.
    static int GetIntKey(const CVelmoraParms* settings, int key);
    // Set the key, traced at trace level 3 when a harness is bound.
    void SetBoolOption(CVelmoraParms* settings, int key, bool value);
    void SetIntOption(CVelmoraParms* settings, int key, int value);

    // Gives the analyser this object's bindings.
    void Bind(CActivityAnalysis& analyser) const;

protected:
    // True for the engine's base object itself (not an analyser).
    bool IsBaseObject() const;
    // A tuning parameter; 0 when none is bound.
    unsigned Parm(CDiagnosisParms::PARM_ID id) const;
    // The item (lesson, type, number) of the lesson data; null when missing.
    const CActItem* GetItem(DWORD lesson, CDiagActTypes::ID type, WORD number) const;

    CDiagnosisParms* m_pParms = nullptr;
    CActReport* m_pReport = nullptr;
    CProfile* m_pProfile = nullptr;
    const CLessonsData* m_pLessons = nullptr;
    CProbebenchInt* m_pProbebench = nullptr;
    CDiagnosis* m_pEngine = nullptr;
};
