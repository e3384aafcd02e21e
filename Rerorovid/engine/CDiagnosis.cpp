#include "CDiagnosis.h"
#include "FailureCause.h"

#include <cstring>
#include <utility>
#include <vector>

#include "CActItem.h"
#include "CDestination.h"
#include "CGloV6.h"
#include "CLessonsData.h"
#include "CSaveFile.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "SystemMessages.h"

namespace {

// The cause of the last error as the system words it, without its line end.
CString LastErrorText()
{
    const DWORD code = GetLastError();
    CString text = FormatSystemMessage(code);
    text.TrimRight();
    if (text.IsEmpty()) text.Format("error %d", static_cast<int>(code));
    SetLastError(code);
    return text;
}

// Creates every missing folder of folder (ending with a backslash). When one
// cannot be made, those made here are removed again: false, nothing left.
bool MakeFolderPath(const CString& folder)
{
    std::vector<CString> missing;  // the deepest first
    for (CString f = folder.Left(folder.GetLength() - 1); !f.IsEmpty() && !DirectoryExists(f);) {
        missing.push_back(f);
        const int cut = f.ReverseFind('\\');
        if (cut <= 0) break;
        f = f.Left(cut);
    }
    if (CreateDirectoryPath(folder)) return true;
    const DWORD code = GetLastError();
    for (const CString& f : missing) {
        if (DirectoryExists(f)) RemoveDirectory(f);
    }
    SetLastError(code);
    return false;
}

// The deepest existing component of folder (ending with a backslash) when it
// is not a folder: what stops the folder from being made. Empty otherwise.
CString FileInTheWay(const CString& folder)
{
    for (CString f = folder.Left(folder.GetLength() - 1); !f.IsEmpty();) {
        if (PathFileExists(f)) return DirectoryExists(f) ? CString() : f;
        const int cut = f.ReverseFind('\\');
        if (cut <= 0) break;
        f = f.Left(cut);
    }
    return CString();
}

}  // namespace

CDiagnosis::CDiagnosis(BYTE lessonsLevel) : m_LessonsLevel(lessonsLevel) { BindMembers(); }

void CDiagnosis::SetProbebenchInt(CProbebenchInt* harness)
{
    m_pProbebench = harness;
    m_Profile.SetProbebenchInt(harness);
    m_Analysis.SetProbebenchInt(harness);
}

void CDiagnosis::BindMembers()
{
    m_Analysis.Init(&m_Parms, &m_Report, &m_Profile, m_pLessons, this);
    m_Profile.Init(&m_Parms, &m_MatchingGoal.m_DetailedData, &m_SyntheticProfile);
    m_SyntheticProfile.Init(&m_Parms, &m_Profile, &m_Goal, &m_MatchingGoal, m_pLessons, m_pProbebench);
    m_Progression.Init(&m_Goal);
    m_Goal.Init(&m_LessonsLevel);
    m_Report.SetParms(&m_Parms);
}

void CDiagnosis::ResetLearnerData()
{
    // A loaded learner has saved what it held (Unload) first; after a failed
    // Load nothing is flushed anywhere.
    m_Loaded = 0;
    m_NotSaved.clear();
    m_Profile = CProfile();
    m_Progression = CProgression();
    m_SyntheticProfile = CSyntheticProfile();
    m_Goal.Reset();
    m_MatchingGoal.Reset();
    m_Report = CActReport();
    m_Parms = CDiagnosisParms();
    m_DiagFolder.Empty();
    m_LessonSetID = 0xFFFFFFFF;
    m_LevelsToWork.RemoveAll();
    m_CrossWordList.clear();
    m_DialogueWorkList.clear();
    m_CurrentLesson = 0;
}

bool CDiagnosis::Load(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
                      CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness)
{
    const DWORD start = GetTickCount();
    // Traced under the parameters in force when Load is called (the harness
    // reads the trace level from them), before they are reset.
    RerorovidTrace::Trace(harness, "Loading user data.");
    // The learner loaded so far saves what it holds first: a failure is told
    // here, not dropped with the data.
    if (m_Loaded && !Unload()) return false;
    // Not loaded from here on until this Load succeeds: the learner data held
    // so far is dropped, so that nothing of it can reach another learner's files.
    ResetLearnerData();
    if (!LoadLearner(userFolder, courseLanguage, translationLanguage, level, testable, lessons, harness)) {
        // Nothing half read stays, and no folder is known to write to.
        ResetLearnerData();
        return false;
    }
    m_Loaded = 1;
    RerorovidTrace::TraceFormat(m_pProbebench, "Ready (Loading duration : %d)",
                                static_cast<int>(GetTickCount() - start));
    return true;
}

bool CDiagnosis::Unload()
{
    if (!m_Loaded) return true;
    // Not traced: the trace files stay those of the work done.
    const bool progressSaved = m_Progression.Save();
    if (progressSaved) NoteSaved(CProgression::FILE_NAME);
    else NoteUnsaved(CProgression::FILE_NAME, {m_DiagFolder + CProgression::FILE_NAME,
                                               "cannot be saved: " + DescribeSystemError(GetLastError())});
    // The progress not saved now is told first, else the first file still not saved.
    const NotSaved* told = nullptr;
    for (const NotSaved& file : m_NotSaved) {
        if (file.savedLater) m_SavedLater.push_back(file.cause);
        else if (!told || (!progressSaved && std::strcmp(file.name, CProgression::FILE_NAME) == 0)) told = &file;
    }
    if (told) SetFailureCause(told->cause.file, told->cause.reason);
    // The copies of old files left by a save are tried once more; those that
    // stay are told (TakeLeftBehind).
    std::vector<FailureCause> left;
    for (FailureCause& copy : m_LeftBehind) {
        if (DeleteFile(copy.file) || GetLastError() == ERROR_FILE_NOT_FOUND) m_SavedLater.push_back(std::move(copy));
        else left.push_back(std::move(copy));
    }
    m_LeftBehind.swap(left);
    // Told here, so not tried again in silence.
    m_Loaded = 0;
    ResetLearnerData();
    return !told;
}

bool CDiagnosis::LoadLearner(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
                             CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness)
{
    m_CourseLanguage = courseLanguage;
    m_TranslationLanguage = translationLanguage;
    m_LessonsLevel = level;
    m_pTestable = testable;
    m_pLessons = lessons;
    SetProbebenchInt(harness);
    BindMembers();

    CGloV6* glossary = lessons ? lessons->GetGloV6Ptr() : nullptr;
    m_TranslationAvailable =
        glossary && glossary->HasTranslationLanguage(translationLanguage) && translationLanguage != courseLanguage;

    std::vector<DWORD> lessonNums;
    if (lessons) lessons->GetLessonNumVect(level, &lessonNums);
    if (lessonNums.empty()) {
        RerorovidTrace::Trace(m_pProbebench, "Error : No lesson available.");
        SetFailureCause(CString(), "the course has no lesson at this level");
        return false;
    }
    m_LessonSetID = testable ? testable->GetLessonSetID(lessonNums) : 0xFFFFFFFF;
    if (m_LessonSetID == 0xFFFFFFFF) {
        RerorovidTrace::Trace(m_pProbebench, "Error : Cannot get lessonSetID.");
        SetFailureCause(CString(), "the course's testable data has no lesson set for its lessons");
        return false;
    }

    m_DiagFolder = AddBackslash(userFolder) + "Diag\\";
    // Every file is read before any is written: a Load that fails writes,
    // creates and removes nothing. The parameters keep what Load writes
    // into Paramtrs.dgn until the end.
    if (!m_Parms.LoadHeld(m_DiagFolder)) return false;

    const DWORD lastLesson = m_Parms.GetVal(CDiagnosisParms::LastLessonNum);
    if (m_Parms.GetVal(CDiagnosisParms::LastLessonLanguage) == courseLanguage &&
        testable->LessonIsInSet(lastLesson, m_LessonSetID)) {
        m_CurrentLesson = lastLesson;
    } else {
        if (!SetCurrentLesson(testable->WrapAroundLessonNumSet(m_LessonSetID, 0))) return false;
        m_Parms.SetVal(CDiagnosisParms::LastLessonLanguage, courseLanguage, true);
    }

    const CTime setDate = testable->GetLessonSetDataDate(m_LessonSetID);
    bool takenOver = false;
    if (!m_Profile.Load(m_DiagFolder, &takenOver)) return false;
    if (!m_Progression.Load(m_DiagFolder, m_Parms.GetVal(CDiagnosisParms::FileStorageFrequency))) return false;
    if (!m_Goal.Load(m_DiagFolder, setDate, lessonNums)) return false;
    if (!m_MatchingGoal.Load(m_DiagFolder, setDate, &lessonNums)) return false;
    // Without matching-goal data the synthetic profile starts empty, its file
    // removed below; it is read first all the same, so that a damaged one is
    // refused before anything changes.
    const bool noMatching = m_MatchingGoal.m_FNs.empty() && m_MatchingGoal.m_SPs.empty();
    if (!m_SyntheticProfile.Load(m_DiagFolder, false)) return false;
    if (!m_Report.Load(m_DiagFolder)) return false;

    // Everything is read: the folder, the parameters, a profile taken over
    // from the older layout, and a synthetic profile dropped.
    if (!MakeFolderPath(m_DiagFolder)) {
        RerorovidTrace::TraceFormat(m_pProbebench, "Error : Cannot create %s (%s)", m_DiagFolder.c_str(),
                                    LastErrorText().c_str());
        const DWORD code = GetLastError();
        if (const CString file = FileInTheWay(m_DiagFolder); !file.IsEmpty())
            SetFailureCause(file, "it is a file, not a folder");
        else
            SetFailureCause(m_DiagFolder, "cannot be made: " + DescribeSystemError(code));
        return false;
    }
    // What follows may fail without failing Load, as before: the values are
    // held in memory and the older profile stays to be taken over again.
    // Each told at Unload.
    if (!m_Parms.CommitHeld()) NoteNotSaved(CDiagnosisParms::FILE_NAME);
    if (takenOver && !m_Profile.Save()) NoteNotSaved(CProfile::FILE_NAME);
    return !noMatching || m_SyntheticProfile.Load(m_DiagFolder, true);
}

bool CDiagnosis::SetCurrentLesson(DWORD lesson)
{
    const DWORD stored = m_Parms.GetVal(CDiagnosisParms::LastLessonNum);
    if (!m_Parms.SetAndSaveVal(CDiagnosisParms::LastLessonNum, lesson)) {
        m_Parms.SetVal(CDiagnosisParms::LastLessonNum, stored);
        return SaveFailed(CDiagnosisParms::FILE_NAME);
    }
    m_CurrentLesson = lesson;
    return true;
}

bool CDiagnosis::SaveFailed(const char* file) const
{
    RerorovidTrace::TraceFormat(m_pProbebench, "Error : Cannot save %s (%s)", file, LastErrorText().c_str());
    SetFailureCause(m_DiagFolder + file, "cannot be saved: " + DescribeSystemError(GetLastError()));
    return false;
}

void CDiagnosis::NoteNotSaved(const char* file)
{
    const DWORD code = GetLastError();
    SaveFailed(file);
    NoteUnsaved(file, {m_DiagFolder + file, "cannot be saved: " + DescribeSystemError(code)});
}

void CDiagnosis::NoteUnsaved(const char* file, FailureCause cause)
{
    for (NotSaved& noted : m_NotSaved) {
        if (std::strcmp(noted.name, file) != 0) continue;
        noted.savedLater = false;
        return;
    }
    m_NotSaved.push_back({file, std::move(cause), false});
}

void CDiagnosis::NoteSaved(const char* file)
{
    for (NotSaved& noted : m_NotSaved) {
        if (std::strcmp(noted.name, file) == 0) noted.savedLater = true;
    }
}

void CDiagnosis::UpdateProgression(bool goalChanged)
{
    m_Progression.Update(CTime::GetCurrentTime(), &m_SyntheticProfile, goalChanged);
    // Not traced: a run that goes on shows what it would have shown.
    if (FailureCause failed = m_Progression.TakeSaveFailure(); !failed.IsEmpty())
        NoteUnsaved(CProgression::FILE_NAME, std::move(failed));
    else if (!m_Progression.IsModified())
        NoteSaved(CProgression::FILE_NAME);
}

std::vector<FailureCause> CDiagnosis::TakeLeftBehind()
{
    std::vector<FailureCause> left;
    left.swap(m_LeftBehind);
    return left;
}

std::vector<FailureCause> CDiagnosis::TakeSavedLater()
{
    std::vector<FailureCause> saved;
    saved.swap(m_SavedLater);
    return saved;
}

bool CDiagnosis::SaveLearnerFiles(bool report)
{
    CSaveFile profile, synthetic, actReport;
    if (!m_Profile.WriteSave(profile)) return SaveFailed(CProfile::FILE_NAME);
    if (!m_SyntheticProfile.WriteSave(synthetic)) return SaveFailed(CSyntheticProfile::FILE_NAME);
    if (report && !m_Report.WriteSave(actReport)) return SaveFailed(CActReport::FILE_NAME);
    CSaveFile* const saves[] = {&profile, &synthetic, &actReport};
    const char* const names[] = {CProfile::FILE_NAME, CSyntheticProfile::FILE_NAME, CActReport::FILE_NAME};
    CommitFailure failure;
    const bool committed = CommitTogether(saves, report ? 3 : 2, &failure);
    const DWORD error = GetLastError();
    // The files are saved; a copy of an old one that stays is told later.
    for (const std::string& left : failure.leftKept)
        m_LeftBehind.push_back({UnmapPath(left), "cannot be removed: " + DescribeSystemError(failure.keptError)});
    if (committed) {
        for (size_t i = 0; i < (report ? 3u : 2u); ++i) NoteSaved(names[i]);
        return true;
    }
    SaveFailed(names[failure.failed]);
    // Files saved before the failure whose old ones cannot be put back are new.
    if (failure.leftNew.empty()) return false;
    std::string saved;
    for (const size_t i : failure.leftNew) saved += (saved.empty() ? "" : ", ") + std::string(names[i]);
    const std::string why = DescribeSystemError(failure.restoreError);
    RerorovidTrace::TraceFormat(m_pProbebench, "Error : %s saved, the old file(s) cannot be put back (%s)",
                                saved.c_str(), why.c_str());
    SetFailureCause(m_DiagFolder + names[failure.failed], "cannot be saved: " + DescribeSystemError(error) + "; " +
                                                             saved + " saved, the old file(s) cannot be put back: " +
                                                             why);
    return false;
}

void CDiagnosis::ResetProfileAndProgression()
{
    if (!m_Loaded) return;
    m_Profile.ResetAndRemoveFile();
    m_Progression.ResetAndRemoveFile();
    m_SyntheticProfile.ResetAndRemoveFile();
    m_Report.ResetAndRemoveFile();
    m_LevelsToWork.RemoveAll();
}

bool CDiagnosis::SetLessonsLevel(BYTE level)
{
    // Before a Load there is no lesson data to look the level up in.
    if (!m_Loaded) return false;
    if (level == m_LessonsLevel) return true;
    std::vector<DWORD> lessonNums;
    m_pLessons->GetLessonNumVect(level, &lessonNums);
    if (lessonNums.empty()) {
        RerorovidTrace::Trace(m_pProbebench, "Error : No lesson available.");
        return false;
    }
    const DWORD setID = m_pTestable->GetLessonSetID(lessonNums);
    if (setID == 0xFFFFFFFF) {
        // Level, current lesson and set stay: the choice needs a set to end its walk.
        RerorovidTrace::Trace(m_pProbebench, "Error : Cannot get lessonSetID.");
        return false;
    }
    // The new lesson first: when it cannot be saved, the engine stays on its level.
    if (!SetCurrentLesson(m_pTestable->WrapAroundLessonNumSet(setID, 0))) return false;
    m_LessonSetID = setID;
    m_LessonsLevel = level;
    m_Goal.Reset();
    m_MatchingGoal.ResetAndRemoveFile(m_DiagFolder);
    m_SyntheticProfile.ResetAndRemoveFile();
    m_Report.ClearScannedLessons();
    return true;
}

bool CDiagnosis::RunAnalysis(const Events& events, std::vector<CDoneActivity>& done)
{
    return m_Analysis.AnalyzeEvents(m_CurrentLesson, events, done);
}

bool CDiagnosis::AnalyzeActivityEvents(const Events& events)
{
    if (!m_Loaded) return false;
    if (events.IsEmpty()) return true;
    const DWORD start = GetTickCount();
    if (m_pProbebench && m_Parms.GetVal(CDiagnosisParms::LastWorkListAutoReset) != 0)
        RerorovidTrace::ResetWorkTraces(m_pProbebench);

    std::vector<CDoneActivity> done;
    if (!RunAnalysis(events, done)) return true;

    UpdateProgression(false);

    bool added = false;
    for (CDoneActivity& record : done) {
        const CActItem* item = nullptr;
        WORD next = 0;
        if (!m_pLessons ||
            !m_pLessons->GetActivityItem(record.m_Lesson, record.m_Type, record.m_Item, &item, &next) || !item)
            continue;
        record.m_RelLinkCount = static_cast<WORD>(GetRelevantLinkCount(item, nullptr, false));
        record.m_LinkCount = item->GetLexAndGramLinkCount();
        m_Report.AddRecord(record, true, true);
        added = true;
        RerorovidTrace::TraceFormat(m_pProbebench, "Activity done:\t%s\tin %dms", record.ToString().c_str(),
                                    static_cast<int>(GetTickCount() - start));
    }
    // The profile, its counts and the report go together: a report that
    // holds an activity whose work the profile lacks, or the reverse, would
    // mislead the next choice.
    return SaveLearnerFiles(added);
}

void CDiagnosis::UpdateMatchingGoalData()
{
    if (!m_Loaded) return;
    m_SyntheticProfile.ResetAndRemoveFile();
    m_Report.ClearScannedLessons();
    const DWORD start = GetTickCount();
    bool saved = true;
    m_pTestable->BuildMatchingGoalData(m_DiagFolder, m_LessonSetID, &m_Goal, &m_MatchingGoal, &saved);
    // Kept in memory; told when the learner is unloaded (Unload).
    if (!saved)
        NoteUnsaved(CTTBMatchingGoalData::FILE_NAME, {m_DiagFolder + CTTBMatchingGoalData::FILE_NAME,
                                                      "cannot be saved: " + DescribeSystemError(GetLastError())});
    else
        NoteSaved(CTTBMatchingGoalData::FILE_NAME);
    RerorovidTrace::TraceFormat(m_pProbebench, "UpdateMatchingGoalData duration : %dms",
                                static_cast<int>(GetTickCount() - start));
    UpdateProgression(true);
}

void CDiagnosis::RebuildSyntheticProfile()
{
    if (!m_Loaded) return;
    if (m_MatchingGoal.m_FNs.empty() && m_MatchingGoal.m_SPs.empty()) UpdateMatchingGoalData();
    // Kept in memory; told when the learner is unloaded (Unload), not traced.
    if (m_SyntheticProfile.RebuildAll())
        NoteSaved(CSyntheticProfile::FILE_NAME);
    else
        NoteUnsaved(CSyntheticProfile::FILE_NAME, {m_DiagFolder + CSyntheticProfile::FILE_NAME,
                                                   "cannot be saved: " + DescribeSystemError(GetLastError())});
}

const CSyntheticProfile* CDiagnosis::GetSyntheticProfile()
{
    if (m_Loaded && m_SyntheticProfile.IsEmpty()) RebuildSyntheticProfile();
    return &m_SyntheticProfile;
}

const CProgression* CDiagnosis::GetProgressions()
{
    // Before a Load the progression is lent as it is: nothing rebuilt, nothing written.
    if (!m_Loaded) return &m_Progression;
    if (m_Goal.GetGoalType() != 0 && m_SyntheticProfile.IsEmpty()) RebuildSyntheticProfile();
    UpdateProgression(false);
    return &m_Progression;
}

void CDiagnosis::GetTestableLevelGroups(CCompetence::SUB_CPTC_SET set, CGoal::LEVEL_GROUP* min,
                                        CGoal::LEVEL_GROUP* max) const
{
    CGoal::LEVEL_GROUP low = CGoal::LEVEL_GROUP_NONE, high = CGoal::LEVEL_GROUP_NONE;
    const CTTBLessonSetData* setData =
        m_Loaded && m_pTestable ? m_pTestable->GetLessonSetData(m_LessonSetID) : nullptr;
    if (setData) {
        std::vector<CCompetence::TYPE> types;
        CCompetence::GetTypesOfSet(set, &types);
        const unsigned lexMin = m_Parms.GetVal(CDiagnosisParms::NotionCountMinForLevelLex);
        const unsigned gramMin = m_Parms.GetVal(CDiagnosisParms::NotionCountMinForLevelGram);
        for (BYTE level = 1; level <= 10; ++level) {
            unsigned lex = 0, gram = 0;
            for (CCompetence::TYPE type : types) {
                if (CCompetence::GetDomain(type) == 0)
                    lex += setData->m_ElementCounts.GetLexCount(type, level);
                else
                    gram += setData->m_ElementCounts.GetGramCount(type, level);
            }
            if (lex >= lexMin || gram >= gramMin) {
                const CGoal::LEVEL_GROUP group = CGoal::GetLevelGroupOfLevel(level);
                if (low == CGoal::LEVEL_GROUP_NONE) low = group;
                if (high < group) high = group;
            }
        }
    }
    if (min) *min = low;
    if (max) *max = high;
}

bool CDiagnosis::UpdateGoal()
{
    if (!m_Loaded) return false;
    std::vector<DWORD> lessonNums;
    if (const CTTBLessonSetData* setData = m_pTestable->GetLessonSetData(m_LessonSetID))
        lessonNums.assign(setData->m_LessonNums.begin(), setData->m_LessonNums.end());
    if (!m_Goal.Save(m_DiagFolder, m_pTestable->GetLessonSetDataDate(m_LessonSetID), lessonNums))
        return SaveFailed(CGoal::FILE_NAME);
    m_MatchingGoal.ResetAndRemoveFile(m_DiagFolder);
    m_SyntheticProfile.ResetAndRemoveFile();
    m_Report.ClearScannedLessons();
    return true;
}

bool CDiagnosis::UpdateDiagParameters()
{
    if (!m_Loaded) return false;
    return m_Parms.Save() || SaveFailed(CDiagnosisParms::FILE_NAME);
}

CTimeSpan CDiagnosis::GetActivityTimeSpan(DWORD lesson, CDiagActTypes::ID type) const
{
    return m_Report.GetTimeSpan(lesson, type);
}

void CDiagnosis::GetRelevantActReport(CStringArray* out) const
{
    if (out) m_Report.GetRelevantReport(out, CDoneActivity::WON);
}

bool CDiagnosis::ExportActReportInFile(CString path) const { return m_Report.ExportAsText(path); }

CDiagActTypes::ID CDiagnosis::GetLastDoneType() const
{
    const CDoneActivity* last = m_Report.GetLastDone();
    return last ? last->m_Type : CDiagActTypes::NoType;
}

bool CDiagnosis::IsEmpty() const
{
    return m_Profile.IsEmpty() && m_Progression.IsEmpty() && m_SyntheticProfile.IsEmpty() && m_Goal.IsEmpty() &&
           m_MatchingGoal.m_FNs.empty() && m_MatchingGoal.m_SPs.empty() && m_Report.IsEmpty() &&
           m_LevelsToWork.IsEmpty() && m_DialogueWorkList.empty() && m_CrossWordList.empty();
}
