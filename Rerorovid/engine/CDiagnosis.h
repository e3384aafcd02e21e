// The diagnosis engine behind CDiagnosisInt: the data of one learner for one
// course language and level (parameters, profile, progression, goal,
// matching-goal data, synthetic profile, activity report), loaded from the
// learner's "Diag\" folder and kept consistent with each other.
//
// The engine counts as loaded only after a Load that succeeded; a Load that
// fails leaves it not loaded, and writes, creates and removes nothing. While
// not loaded it analyses nothing, chooses nothing and writes no file. An
// operation whose save fails answers false and traces the file and the
// cause, which stays in the last error.
#pragma once

#include "Export.h"

#include <vector>

#include "CActReport.h"
#include "CActivityAnalysis.h"
#include "CDiagnosisParms.h"
#include "CGoal.h"
#include "CLevelsToWork.h"
#include "CProfile.h"
#include "CProgression.h"
#include "CSyntheticProfile.h"
#include "CTTBMatchingGoalData.h"
#include "CTime.h"
#include "FailureCause.h"
#include "Types.h"

class CActItem;
class CDestination;
class CLessonsData;
class CProbebenchInt;
class CTestableData;
class CVelmoraParms;

class VELMORA_EXPORT CDiagnosis {
public:
    using Events = CActivityAnalysis::Events;

    // An empty engine, not loaded; lessonsLevel is the course level until a Load.
    explicit CDiagnosis(BYTE lessonsLevel = 0);
    CDiagnosis(const CDiagnosis&) = delete;
    CDiagnosis& operator=(const CDiagnosis&) = delete;
    ~CDiagnosis() = default;

    // Loads the learner of userFolder (its "Diag\" folder, made when missing)
    // for the level's lesson set. Every file is read before any is written.
    // True and loaded on success; on any failure false and not loaded. A
    // learner loaded before is unloaded first: when that fails, so does Load
    // (Unload's cause), the new learner's files untouched.
    bool Load(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
              CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness);
    bool IsLoaded() const { return m_Loaded != 0; }
    // Saves what the loaded learner has not saved yet (the progression) and
    // unloads it. False when that save fails, or when a learner file that the
    // engine saves on its own since the Load (parameters, profile, progress,
    // matching-goal data, synthetic profile) is still not saved (the cause of
    // the first set, the old file whole); the learner is unloaded all the
    // same. True when not loaded.
    [[nodiscard]] bool Unload();
    // The copies of old learner files that a joint save kept and could not
    // remove since the last call (Unload tries once more), each with its
    // cause; the saves themselves succeeded. Kept across Unload.
    std::vector<FailureCause> TakeLeftBehind();
    // The learner files whose save failed and that a later save of the whole
    // file made good, and the copies of old files removed by Unload's second
    // try, told by the Unloads since the last call, each with the cause of
    // its first failure.
    std::vector<FailureCause> TakeSavedLater();

    // Keeps the harness (null: no trace) and hands it to the profile and the analysis.
    void SetProbebenchInt(CProbebenchInt* harness);
    CProbebenchInt* GetProbebenchInt() const { return m_pProbebench; }

    // Empties profile, progression, synthetic profile and report with their files.
    void ResetProfileAndProgression();
    // Moves to the lesson set of another level, dropping what depends on the
    // goal. True on the level; false, nothing changed, before a Load, for a
    // level without lessons or lesson set, or when the new lesson cannot be saved.
    [[nodiscard]] bool SetLessonsLevel(BYTE level);
    // The choice of the next activity for a request of CDiagnosisInt::NEXT_ACT_PARAM.
    // It clears the destination first. False when nothing is chosen, also when
    // a save that the choice makes fails.
    bool GetNextActivity(int request, CDiagActTypes::ID type, CDestination* destination,
                         CVelmoraParms* settings, bool* goalReached);
    // Takes in the events of one finished activity. Profile.dgn, SyntProf.dgn
    // and ActReprt.dgn are saved together: all of them or, when one save
    // fails, none (false). False also before a Load.
    [[nodiscard]] bool AnalyzeActivityEvents(const Events& events);

    // Rebuilt first when empty (once loaded).
    const CSyntheticProfile* GetSyntheticProfile();
    // Brought up to now first (once loaded).
    const CProgression* GetProgressions();
    // The first and last level groups whose levels the lesson set can test in
    // enough notions; 0 and 0 when none, or before a Load.
    void GetTestableLevelGroups(CCompetence::SUB_CPTC_SET set, CGoal::LEVEL_GROUP* min,
                                CGoal::LEVEL_GROUP* max) const;
    CGoal* GetGoal() { return &m_Goal; }
    // Saves the edited goal and drops the data made from the old one; false,
    // nothing dropped, before a Load or when the goal cannot be saved.
    [[nodiscard]] bool UpdateGoal();
    CDiagnosisParms* GetDiagParameters() { return &m_Parms; }
    // Saves the parameters; false before a Load or when they cannot be saved.
    [[nodiscard]] bool UpdateDiagParameters();
    // Rebuilds the matching-goal data from the goal, then the progression.
    void UpdateMatchingGoalData();
    // Rebuilds the synthetic profile (and the matching-goal data when empty).
    void RebuildSyntheticProfile();

    CTimeSpan GetActivityTimeSpan(DWORD lesson, CDiagActTypes::ID type) const;
    void GetRelevantActReport(CStringArray* out) const;
    bool ExportActReportInFile(CString path) const;
    // The type of the report's newest done record; NoType when none.
    CDiagActTypes::ID GetLastDoneType() const;
    // Nothing held: no learner data, no level to work, both lists empty.
    bool IsEmpty() const;

    // Relevance (CDiagnosisRelevance.cpp). The number of the item's links that
    // the levels to work still need, in a way the activity trains under the
    // settings (the default modes without); 0 for a reco exercise (11, 15,
    // 16) without reco form when the settings ask for recognition. trace:
    // the count (also at trace level 3) and the expected work (parameter 29).
    int GetRelevantLinkCount(const CActItem* item, const CVelmoraParms* settings, bool trace);
    bool IsLexLinkRelevant(const CActItem* item, const CVelmoraParms* settings, const CActItem::CLexLink* link,
                           bool trace);
    bool IsGramLinkRelevant(const CActItem* item, const CVelmoraParms* settings, const CActItem::CGramLink* link,
                            bool trace);
    // Destinations: the item's place and numbers; for a dialogue in
    // comprehension mode and for cross-words, the engine's list, whose entry
    // count goes in the third (dialogue) or second (cross-words) number.
    bool SetDestination(const CActItem* item, int stateBound, BYTE maxDone, CDestination* destination,
                        CVelmoraParms* settings);
    bool SetDialogueDestination(const CActItem* item, CDestination* destination, CVelmoraParms* settings);
    bool SetWordPronDestination(const CActItem* item, CDestination* destination);
    bool BuildCrossWordList(const CActItem* item, int stateBound, BYTE maxDone, CDestination* destination,
                            CVelmoraParms* settings);

    // The choice's steps (CDiagnosisChoice.cpp). The levels to work from the
    // goal and the synthetic profile; allReached when none is short.
    void UpdateLevelsToWork(bool* allReached);
    // Enters every item of the lesson into the report with its link counts
    // and saves it; false when the report cannot be saved (the lesson then
    // counts as not scanned). Without save, the caller saves the report once
    // after its scans (SaveScans).
    [[nodiscard]] bool UpdateRelevantExoList(DWORD lesson, bool save = true);
    // Saves the report after the scans of lessons left unsaved; when it
    // cannot, those lessons count as not scanned again (false, traced).
    [[nodiscard]] bool SaveScans(std::vector<DWORD>& unsaved);
    // Orders the candidate types of one lesson and tries them (scanning the
    // lesson first when it is not scanned yet).
    bool FindActivityInLesson(DWORD lesson, int request, CDiagActTypes::ID type,
                              int stateBound, BYTE maxDone, CDestination* destination, CVelmoraParms* settings,
                              CDoneActivity& out);
    // Reorders the candidate types of a lesson (from the report's type scores)
    // for the request; criterion gets the reason of the first place.
    void OrderCandidates(DWORD lesson, int request, CDiagActTypes::ID type,
                         std::vector<CDiagActTypes::ID>& list, const char** criterion) const;
    // Scans the records of one type of one lesson.
    bool FindItemOfType(DWORD lesson, CDiagActTypes::ID type, int stateBound, BYTE maxDone,
                        CDestination* destination, CVelmoraParms* settings, CDoneActivity& out);
    // The item to propose instead (dialogue 1, video questions), the same item, or null.
    const CActItem* ApplyPrerequisites(const CActItem* item, CVelmoraParms* settings, CDoneActivity& out);
    // The levels changed in a way that calls for a new scan of the lessons.
    static bool LevelsChanged(const CLevelsToWork& before, const CLevelsToWork& after);

    BYTE GetLessonsLevel() const { return m_LessonsLevel; }
    DWORD GetCurrentLesson() const { return m_CurrentLesson; }
    DWORD GetLessonSetID() const { return m_LessonSetID; }
    BYTE GetCourseLanguage() const { return m_CourseLanguage; }
    BYTE GetTranslationLanguage() const { return m_TranslationLanguage; }
    bool IsTranslationAvailable() const { return m_TranslationAvailable; }
    const char* GetDiagFolder() const { return m_DiagFolder.c_str(); }
    const CProfile* GetProfile() const { return &m_Profile; }
    const CProgression& GetProgression() const { return m_Progression; }
    const CLessonsData* GetLessonsData() const { return m_pLessons; }
    CTestableData* GetTestableData() const { return m_pTestable; }
    const CTTBMatchingGoalData& GetMatchingGoalData() const { return m_MatchingGoal; }
    CActReport& GetActReport() { return m_Report; }
    const CActReport& GetActReport() const { return m_Report; }
    CLevelsToWork& GetLevelsToWork() { return m_LevelsToWork; }
    std::vector<WORD>& GetCrossWordList() { return m_CrossWordList; }
    std::vector<WORD>& GetDialogueWorkList() { return m_DialogueWorkList; }
    const std::vector<WORD>& GetCrossWordList() const { return m_CrossWordList; }
    const std::vector<WORD>& GetDialogueWorkList() const { return m_DialogueWorkList; }

private:
    // Hands the events to the analysis framework; true when the profile changed.
    bool RunAnalysis(const Events& events, std::vector<CDoneActivity>& done);
    // Load's steps after the trace; false at the first failure.
    bool LoadLearner(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
                     CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness);
    // Saves Profile.dgn and SyntProf.dgn, with ActReprt.dgn when report, as one step.
    [[nodiscard]] bool SaveLearnerFiles(bool report);
    // Traces the save of file that failed with its cause, which stays in the
    // last error; false.
    bool SaveFailed(const char* file) const;
    // As SaveFailed, for a save whose failure does not fail the caller: kept
    // to be told at Unload (NoteUnsaved).
    void NoteNotSaved(const char* file);
    // Keeps the failed save of file, with the cause of its first failure, to
    // be told at Unload; not traced.
    void NoteUnsaved(const char* file, FailureCause cause);
    // A later save of the whole file succeeded: its failure is told as made good.
    void NoteSaved(const char* file);
    // Brings the progression up to now; a save of it that failed or succeeded is noted.
    void UpdateProgression(bool goalChanged);
    // Empties the learner data held in memory (parameters and folder included).
    void ResetLearnerData();
    void BindMembers();
    // The current lesson changes; parameter 33 follows it, saved. False,
    // nothing changed, when it cannot be saved.
    [[nodiscard]] bool SetCurrentLesson(DWORD lesson);

    int m_Loaded = 0;
    // A learner file whose save failed since the Load, to be told at Unload.
    struct NotSaved {
        const char* name;    // the FILE_NAME of its class
        FailureCause cause;  // of its first failure
        bool savedLater;     // a later save of the whole file succeeded
    };
    std::vector<NotSaved> m_NotSaved;          // in the order of their first failure
    std::vector<FailureCause> m_LeftBehind;  // not told yet (TakeLeftBehind)
    std::vector<FailureCause> m_SavedLater;  // made good later, not told yet (TakeSavedLater)
    DWORD m_CurrentLesson = 0;
    CProfile m_Profile;
    CProgression m_Progression;
    CSyntheticProfile m_SyntheticProfile;
    const CLessonsData* m_pLessons = nullptr;
    CGoal m_Goal;
    CTTBMatchingGoalData m_MatchingGoal;
    DWORD m_LessonSetID = 0xFFFFFFFF;
    BYTE m_LessonsLevel = 0;
    CTestableData* m_pTestable = nullptr;
    CString m_DiagFolder;
    BYTE m_CourseLanguage = 0;
    BYTE m_TranslationLanguage = 0;
    bool m_TranslationAvailable = false;
    CActReport m_Report;
    CActivityAnalysis m_Analysis;
    CDiagnosisParms m_Parms;
    CProbebenchInt* m_pProbebench = nullptr;
    CLevelsToWork m_LevelsToWork;
    std::vector<WORD> m_CrossWordList;
    std::vector<WORD> m_DialogueWorkList;
};
