/*
 * Exports the engine through a handle. Static functions create and destroy the handle, its engine
 * and the lesson and testable data, each allocated with nothrow so that failure shows as null.
 * Members forward to the CDiagnosis behind the handle and turn a place into an activity type where
 * one is asked for. Members that test the engine pointer answer a default without one: Load and
 * AnalyzeActivityEvents false, Unload true, the lists empty.
 */
#include "CDiagnosisInt.h"

#include <new>

#include "CDiagnosis.h"
#include "CLessonsData.h"
#include "CTestableData.h"

namespace {

// Returned by reference when there is no engine; being static, it outlives every caller.
const std::vector<WORD> kNoList;

// The settings keys that the engine sets before an activity, in this order.
constexpr DWORD kControledKeys[] = {41, 42, 81, 43, 45, 46, 47, 48, 76, 77, 82, 52, 53};

}  // namespace

// Returns null only when the handle itself cannot be allocated; when the engine allocation fails,
// the handle comes back with a null engine.
CDiagnosisInt* CDiagnosisInt::NewDiagnosis()
{
    CDiagnosisInt* handle = new (std::nothrow) CDiagnosisInt;
    if (handle) handle->m_pDiagnosis = new (std::nothrow) CDiagnosis;
    return handle;
}

// Deletes the engine, then the handle; null handles are ignored. Returns null so that a caller can
// write p = DeleteDiagnosis(p).
CDiagnosisInt* CDiagnosisInt::DeleteDiagnosis(CDiagnosisInt* handle)
{
    if (handle) {
        delete handle->m_pDiagnosis;
        delete handle;
    }
    return nullptr;
}

// Null when the allocation fails.
CLessonsData* CDiagnosisInt::NewLessonsData() { return new (std::nothrow) CLessonsData; }

CLessonsData* CDiagnosisInt::DeleteLessonsData(CLessonsData* data)
{
    delete data;
    return nullptr;
}

CTestableData* CDiagnosisInt::NewTestableData() { return new (std::nothrow) CTestableData; }

CTestableData* CDiagnosisInt::DeleteTestableData(CTestableData* data)
{
    delete data;
    return nullptr;
}

// The lesson data is asked first. The folder's lesson files are read only when that gave no lesson
// and the folder is non-empty. The last two arguments are not used.
bool CDiagnosisInt::IsValidForUser(CString contentFolder, const CLessonsData* lessons, BYTE level, BYTE, BYTE)
{
    std::vector<DWORD> lessonNums;
    if (lessons) lessons->GetLessonNumVect(level, &lessonNums);
    // A folder that cannot be listed answers false, its cause set.
    if (lessonNums.empty() && !contentFolder.IsEmpty() &&
        !CLessonsData::GetLessonNumVect(level, contentFolder, &lessonNums))
        return false;
    return !lessonNums.empty();
}

// A null array is ignored; the keys keep the order of kControledKeys.
void CDiagnosisInt::GetControledVelmoraKeys(CDWordArray* ids)
{
    if (!ids) return;
    ids->RemoveAll();
    for (DWORD id : kControledKeys) ids->Add(id);
}

void CDiagnosisInt::GetDiagFileNames(const char*, CStringArray*) {}

bool CDiagnosisInt::Load(CString userFolder, BYTE courseLanguage, BYTE translationLanguage, BYTE level,
                         CTestableData* testable, const CLessonsData* lessons, CProbebenchInt* harness)
{
    if (!m_pDiagnosis) return false;
    return m_pDiagnosis->Load(userFolder, courseLanguage, translationLanguage, level, testable, lessons, harness);
}

// True without an engine, as there is nothing to unload.
bool CDiagnosisInt::Unload() { return !m_pDiagnosis || m_pDiagnosis->Unload(); }

std::vector<FailureCause> CDiagnosisInt::TakeLeftBehind()
{
    return m_pDiagnosis ? m_pDiagnosis->TakeLeftBehind() : std::vector<FailureCause>();
}

std::vector<FailureCause> CDiagnosisInt::TakeSavedLater()
{
    return m_pDiagnosis ? m_pDiagnosis->TakeSavedLater() : std::vector<FailureCause>();
}

void CDiagnosisInt::SetProbebenchInt(CProbebenchInt* harness) { m_pDiagnosis->SetProbebenchInt(harness); }

void CDiagnosisInt::ResetProfileAndProgression() { m_pDiagnosis->ResetProfileAndProgression(); }

bool CDiagnosisInt::SetLessonsLevel(BYTE level) { return m_pDiagnosis->SetLessonsLevel(level); }

// The request passes on as its int value; the place becomes an activity type through FromLieu.
bool CDiagnosisInt::GetNextActivity(NEXT_ACT_PARAM request, CDestination::LIEU lieu, CDestination* destination,
                                    CVelmoraParms* settings, bool* goalReached)
{
    return m_pDiagnosis->GetNextActivity(request, CDiagActTypes::FromLieu(lieu), destination, settings,
                                         goalReached);
}

bool CDiagnosisInt::AnalyzeActivityEvents(const CArray<Evt::Base*, Evt::Base*>& events)
{
    return m_pDiagnosis && m_pDiagnosis->AnalyzeActivityEvents(events);
}

const CSyntheticProfile* CDiagnosisInt::GetSyntheticProfile() { return m_pDiagnosis->GetSyntheticProfile(); }

const CProgression* CDiagnosisInt::GetProgressions() { return m_pDiagnosis->GetProgressions(); }

void CDiagnosisInt::GetTestableLevelGroups(CCompetence::SUB_CPTC_SET set, CGoal::LEVEL_GROUP* min,
                                           CGoal::LEVEL_GROUP* max) const
{
    m_pDiagnosis->GetTestableLevelGroups(set, min, max);
}

CGoal* CDiagnosisInt::GetGoal() { return m_pDiagnosis->GetGoal(); }

bool CDiagnosisInt::UpdateGoal() { return m_pDiagnosis->UpdateGoal(); }

CDiagnosisParms* CDiagnosisInt::GetDiagParameters() { return m_pDiagnosis->GetDiagParameters(); }

bool CDiagnosisInt::UpdateDiagParameters() { return m_pDiagnosis->UpdateDiagParameters(); }

CTimeSpan CDiagnosisInt::GetActivityTimeSpan(DWORD lesson, CDestination::LIEU lieu) const
{
    return m_pDiagnosis->GetActivityTimeSpan(lesson, CDiagActTypes::FromLieu(lieu));
}

void CDiagnosisInt::GetRelevantActReport(CStringArray* out) const { m_pDiagnosis->GetRelevantActReport(out); }

bool CDiagnosisInt::ExportActReportInFile(CString path) const { return m_pDiagnosis->ExportActReportInFile(path); }

const char* CDiagnosisInt::GetDiagFolder() const { return m_pDiagnosis->GetDiagFolder(); }

const CProfile* CDiagnosisInt::GetProfile() const { return m_pDiagnosis->GetProfile(); }

// Splits the current lesson number into lesson and sub number and discards the level; null
// out-pointers are skipped.
void CDiagnosisInt::GetActiveLesson(int* lesson, int* subNum) const
{
    int l = 0, s = 0;
    BYTE level = 0;
    CLessonsData::ParseDiagLessonNum(m_pDiagnosis->GetCurrentLesson(), &l, &s, &level);
    if (lesson) *lesson = l;
    if (subNum) *subNum = s;
}

const std::vector<WORD>& CDiagnosisInt::GetDialogueWorkList() const
{
    return m_pDiagnosis ? m_pDiagnosis->GetDialogueWorkList() : kNoList;
}

const std::vector<WORD>& CDiagnosisInt::GetCrossWordList() const
{
    return m_pDiagnosis ? m_pDiagnosis->GetCrossWordList() : kNoList;
}
