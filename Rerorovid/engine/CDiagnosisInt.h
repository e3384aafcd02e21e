// The handle through which the course host drives the diagnosis engine: one
// learner for one course language and level, the analysis of each finished
// activity and the choice of the next one. The handle owns its engine; a copy
// of the handle shares it. Getters lend: what they return points into the
// engine and stays valid until DeleteDiagnosis.
#pragma once

#include "Export.h"

#include <vector>

#include "CArray.h"
#include "CCompetence.h"
#include "CDWordArray.h"
#include "CDestination.h"
#include "CGoal.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "FailureCause.h"
#include "Types.h"

namespace Evt {
class Base;
}
class CDiagnosis;
class CDiagnosisParms;
class CLessonsData;
class CProbebenchInt;
class CProfile;
class CProgression;
class CSyntheticProfile;
class CTestableData;
class CVelmoraParms;

class VELMORA_EXPORT CDiagnosisInt {
public:
    // What GetNextActivity is asked for.
    enum NEXT_ACT_PARAM : int {
        NEXT_ACTIVITY = 0,     // the next activity, default order
        NEXT_ACTIVITY_1 = 1,   // the same
        SAME_ACT_TYPE = 2,     // the type of the last done item first
        OTHER_ACT_TYPE = 3,    // the type of the last done item left out
        PRECISE_ACT_TYPE = 4,  // the type of the given place first
        NEXT_LESSON = 5,       // the lesson after the current one
        DIALOGUE_1 = 6,        // dialogue item 1 of the current lesson
        DIALOGUE_2 = 7,        // dialogue item 2 of the current lesson
    };

    // A new handle with a new engine; DeleteDiagnosis destroys both.
    static CDiagnosisInt* NewDiagnosis();
    static CDiagnosisInt* DeleteDiagnosis(CDiagnosisInt* handle);
    // The lesson data and testable data that Coursebase keeps per discipline.
    static CLessonsData* NewLessonsData();
    static CLessonsData* DeleteLessonsData(CLessonsData* data);
    static CTestableData* NewTestableData();
    static CTestableData* DeleteTestableData(CTestableData* data);
    // True when the level has lessons: in the lesson data when given, else
    // (or when it has none) in the content folder's lesson files.
    static bool IsValidForUser(CString contentFolder, const CLessonsData* lessons, BYTE level, BYTE, BYTE);
    // Empties ids and puts in the settings keys that the engine sets for an activity.
    static void GetControledVelmoraKeys(CDWordArray* ids);
    // Does nothing.
    static void GetDiagFileNames(const char*, CStringArray*);

    CDiagnosisInt() = default;
    CDiagnosisInt(const CDiagnosisInt&) = default;
    // Copies the engine pointer: both handles then use one engine.
    CDiagnosisInt& operator=(const CDiagnosisInt&) = default;

    // Loads the learner of userFolder for the course language and level; false
    // when the handle has no engine or the load fails (the engine is then not
    // loaded until a Load succeeds).
    bool Load(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
              CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness);
    // Saves what the learner has not saved yet and unloads it; false (the
    // cause set) when that save fails, or a learner file saved since the Load
    // is still not saved, the learner unloaded all the same.
    // True without an engine or a learner loaded.
    [[nodiscard]] bool Unload();
    // The copies of old learner files that saves kept and could not remove
    // since the last call, each with its cause (FailureCause.h); the saves
    // succeeded. Empty without an engine.
    std::vector<FailureCause> TakeLeftBehind();
    // The learner files whose save failed and that a later save made good
    // (or copies of old files removed at a later try), told by the Unloads
    // since the last call, each with the cause of its first failure. Empty
    // without an engine.
    std::vector<FailureCause> TakeSavedLater();
    void SetProbebenchInt(CProbebenchInt* harness);
    void ResetProfileAndProgression();
    // False, nothing changed, before a Load, for a level without lessons or
    // lesson set, or when the new current lesson cannot be saved.
    [[nodiscard]] bool SetLessonsLevel(BYTE level);
    // Clears the destination, then writes the chosen activity into it; false
    // when none was chosen, also when a save of the choice failed (traced,
    // the cause in the last error).
    bool GetNextActivity(NEXT_ACT_PARAM request, CDestination::LIEU lieu, CDestination* destination,
                         CVelmoraParms* settings, bool* goalReached);
    // The events of one finished activity; they stay the caller's. False
    // when the handle has no engine, before a Load, or when the learner's
    // files could not be saved (traced, the cause in the last error; the
    // files then hold what they held before).
    [[nodiscard]] bool AnalyzeActivityEvents(const CArray<Evt::Base*, Evt::Base*>& events);
    const CSyntheticProfile* GetSyntheticProfile();
    const CProgression* GetProgressions();
    void GetTestableLevelGroups(CCompetence::SUB_CPTC_SET set, CGoal::LEVEL_GROUP* min,
                                CGoal::LEVEL_GROUP* max) const;
    CGoal* GetGoal();
    // False before a Load or when the goal or the parameters cannot be saved.
    [[nodiscard]] bool UpdateGoal();
    CDiagnosisParms* GetDiagParameters();
    [[nodiscard]] bool UpdateDiagParameters();
    // Lesson 0: every lesson; a place without activity type: every type.
    CTimeSpan GetActivityTimeSpan(DWORD lesson, CDestination::LIEU lieu) const;
    void GetRelevantActReport(CStringArray* out) const;
    bool ExportActReportInFile(CString path) const;
    const char* GetDiagFolder() const;
    const CProfile* GetProfile() const;
    void GetActiveLesson(int* lesson, int* subNum) const;
    // The lists that the last dialogue or cross-word destination refers to:
    // the destination's number carries the entry count. Lent until the next
    // choice of that kind.
    const std::vector<WORD>& GetDialogueWorkList() const;
    const std::vector<WORD>& GetCrossWordList() const;

    // The engine; null when its allocation failed.
    CDiagnosis* GetEngine() const { return m_pDiagnosis; }

private:
    CDiagnosis* m_pDiagnosis = nullptr;
};
