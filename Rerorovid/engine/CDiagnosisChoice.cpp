// The choice of the next activity: the levels to work, the lesson scan, the
// candidate types of a lesson and the items of a type.
#include <algorithm>

#include "CActItem.h"
#include "CDestination.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "CVelmoraParms.h"
#include "Clock.h"

namespace {

using ID = CDiagActTypes::ID;
constexpr DWORD kNoLesson = 0xFFFFFFFF;
constexpr ID kNone = static_cast<ID>(23);

void MoveToFront(std::vector<ID>& list, ID id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), id);
}

void MoveFirstToEnd(std::vector<ID>& list, ID id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(id);
}

void RemoveAll(std::vector<ID>& list, std::initializer_list<int> ids)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](ID t) { return std::find(ids.begin(), ids.end(), int(t)) != ids.end(); }),
               list.end());
}

bool Contains(const std::vector<ID>& list, ID id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

// Reports a change when the maps differ in size or in keys, walked in step, or when a kept
// competence's next level rose or its level fell. A level that rose, or a next level that fell, is
// no change: level 2→3 with next 3→3 gives false, next 3→4 gives true.
bool CDiagnosis::LevelsChanged(const CLevelsToWork& before, const CLevelsToWork& after)
{
    const auto& a = before.GetMap();
    const auto& b = after.GetMap();
    if (a.size() != b.size()) return true;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first) return true;
        if (j->second.m_NextLevel > i->second.m_NextLevel || j->second.m_Level < i->second.m_Level) return true;
    }
    return false;
}

// Recomputes the levels to work, then walks the lesson order from the current lesson and asks each
// lesson for an activity. A full pass that finds none raises the done-count bound by one and
// starts again. With the parameter at 3 and four lessons, each lesson is tried at 3, then at 4,
// and so on up to 255.
bool CDiagnosis::GetNextActivity(int request, CDiagActTypes::ID type,
                                 CDestination* destination, CVelmoraParms* settings, bool* goalReached)
{
    if (destination) destination->Clear();
    if (goalReached) *goalReached = false;
    if (!m_Loaded || !m_pLessons || !m_pTestable) return false;
    if (m_pProbebench) {
        if (m_Parms.GetVal(CDiagnosisParms::TraceAutoReset) != 0) RerorovidTrace::ResetTraceList(m_pProbebench);
        if (m_Parms.GetVal(CDiagnosisParms::ExpectedWorkListAutoReset) != 0)
            RerorovidTrace::ResetExpectedWorkTraces(m_pProbebench);
    }
    // Copied before the recompute so that the scanned-lesson marks can be dropped when the levels
    // moved; each lesson is then scanned again against the new levels.
    const CLevelsToWork before = m_LevelsToWork;
    bool reached = false;
    UpdateLevelsToWork(&reached);
    if (LevelsChanged(before, m_LevelsToWork)) m_Report.ClearScannedLessons();
    if (goalReached) *goalReached = reached;
    if (reached) return false;
    // The destination is cleared again because a found activity may already have written it before
    // a later save or lesson change failed.
    auto fail = [destination] {
        if (destination) destination->Clear();
        return false;
    };
    // A set without this lesson has no successor: the choice ends there.
    if (m_LessonSetID == kNoLesson) return fail();
    // The set's order, worked out once for the walk.
    std::vector<DWORD> order;
    m_pTestable->GetLessonOrder(m_LessonSetID, &order);
    // The current lesson steps forward once before the walk. The recent list is cleared, so no
    // last done item steers the order in the new lesson.
    if (request == CDiagnosisInt::NEXT_LESSON) {
        const DWORD next = CTestableData::WrapAround(order, m_CurrentLesson);
        if (next == kNoLesson || !SetCurrentLesson(next)) return fail();
        m_Report.ClearRecentList();
    }
    unsigned maxDone = std::min(255u, m_Parms.GetVal(CDiagnosisParms::MaxDoneCountForOneExo));
    DWORD lesson = m_CurrentLesson;
    const DWORD start = GetTickCount();
    // A pass returns to the current lesson after as many steps as the order
    // holds; a set whose lesson 0 leads back to its front never would.
    size_t steps = 0;
    // The lessons this walk scanned: the report is saved once for all of
    // them, before the walk ends; a report that cannot be saved ends the
    // choice.
    std::vector<DWORD> unsaved;
    auto failSaving = [&] {
        (void)SaveScans(unsaved);
        return fail();
    };
    for (;;) {
        if (!m_Report.IsLessonScanned(lesson)) {
            // Scans without saving; the lesson joins unsaved, so one save covers every lesson of
            // the walk.
            if (!UpdateRelevantExoList(lesson, false)) return failSaving();
            unsaved.push_back(lesson);
        }
        CDoneActivity record;
        if (FindActivityInLesson(lesson, request, type, CDoneActivity::WON, static_cast<BYTE>(maxDone), destination,
                                 settings, record)) {
            // The scans are saved before the current lesson moves, so a failed save leaves the
            // current lesson as it was.
            if (!SaveScans(unsaved)) return fail();
            if (lesson != m_CurrentLesson && !SetCurrentLesson(lesson)) return fail();
            RerorovidTrace::TraceFormat(m_pProbebench, "Activity found:\t%s\tin %dms", record.ToString().c_str(),
                                        int(GetTickCount() - start));
            return true;
        }
        if (request == CDiagnosisInt::DIALOGUE_1 || request == CDiagnosisInt::DIALOGUE_2) return failSaving();
        lesson = CTestableData::WrapAround(order, lesson);
        // Cleared at every step, so later lessons, and later passes over the current one, have no
        // last item to steer the order.
        m_Report.ClearRecentList();
        // More steps than the order holds without coming back means a cycle that skips the current
        // lesson.
        if (lesson == kNoLesson || ++steps > order.size()) return failSaving();
        if (lesson != m_CurrentLesson) continue;
        steps = 0;
        // Back at the start with nothing found, the bound rises. At 255 no higher bound fits a
        // BYTE and the choice fails.
        if (maxDone >= 255) return failSaving();
        ++maxDone;
        if (request == CDiagnosisInt::OTHER_ACT_TYPE) request = CDiagnosisInt::NEXT_ACTIVITY_1;
    }
}

// For each competence type whose goal range is set (both ends non-zero, low ≤ high), the first
// level from the low end that is not reached becomes the level to work. *allReached stays true
// only when no such level is found. The next level is L+1 when 1 < L < high, else L: with range
// 1..4, L=1 gives 1, L=2 gives 3 and L=4 gives 4.
void CDiagnosis::UpdateLevelsToWork(bool* allReached)
{
    if (m_SyntheticProfile.IsEmpty()) RebuildSyntheticProfile();
    m_LevelsToWork.RemoveAll();
    *allReached = true;
    for (int c = 0; c < CCompetence::TYPE_COUNT; ++c) {
        const auto type = static_cast<CCompetence::TYPE>(c);
        const BYTE low = m_Goal.GetCompetenceLevelMin(type), high = m_Goal.GetCompetenceLevelMax(type);
        if (low == 0 || high == 0 || low > high) continue;
        for (int L = low; L <= high; ++L) {
            const CSyntheticProfile::CItemCounts* counts =
                m_SyntheticProfile.GetComptcLevelCounts(type, static_cast<BYTE>(L));
            if (!counts) continue;
            float ratio = 0;
            if (counts->IsReached(&m_Parms, &ratio)) continue;
            *allReached = false;
            CLevelsToWork::CLevels& levels = m_LevelsToWork[type];
            levels.m_Mode = (counts->m_ToTest ? CActCompetences::TEST : 0) | (counts->m_ToExpose ? CActCompetences::EXPOSURE : 0);
            levels.m_Level = static_cast<BYTE>(L);
            levels.m_NextLevel = static_cast<BYTE>(1 < L && L < high ? L + 1 : L);
            RerorovidTrace::TraceFormat(m_pProbebench, "%s : level(s) to work %d & %d (%d reached at %.2f)",
                                        CCompetence::GetLongName(c).c_str(), L, int(levels.m_NextLevel), L,
                                        double(ratio));
            break;
        }
    }
}

// Saves the report once for the listed lessons; an empty list saves nothing and succeeds. On
// failure their scanned marks are removed so a later walk scans them again, and the failure is
// reported. The list is emptied either way.
bool CDiagnosis::SaveScans(std::vector<DWORD>& unsaved)
{
    if (unsaved.empty()) return true;
    const bool saved = m_Report.Save();
    if (!saved) {
        for (DWORD lesson : unsaved) m_Report.RemoveScannedLesson(lesson);
        SaveFailed(CActReport::FILE_NAME);
    }
    unsaved.clear();
    return saved;
}

// Adds a record for each item of types 0 to 21 of the lesson, with its link counts, then marks the
// lesson scanned. Types 6 to 9 are included only when ProposeLibraryActivities is 1. With save
// false the caller saves; with save true the mark is set only after the save succeeds.
bool CDiagnosis::UpdateRelevantExoList(DWORD lesson, bool save)
{
    RerorovidTrace::TraceFormat(m_pProbebench, "UpdateRelevantExoList for lesson %d", int(lesson));
    const DWORD start = GetTickCount();
    const bool library = m_Parms.GetVal(CDiagnosisParms::ProposeLibraryActivities) == 1;
    for (int t = 0; t <= 21; ++t) {
        if (t >= 6 && t <= 9 && !library) continue;
        const auto type = static_cast<ID>(t);
        WORD number = 0;
        const CActItem* item = nullptr;
        // GetActivityItem writes the number of the following item into number; a following number
        // of 0xFFFF ends the type.
        while (m_pLessons && m_pLessons->GetActivityItem(lesson, type, number, &item, &number)) {
            CDoneActivity record(item->m_LessonNum, item->m_Type, item->m_ItemNum);
            record.m_RelLinkCount = static_cast<WORD>(std::max(0, GetRelevantLinkCount(item, nullptr, false)));
            record.m_LinkCount = item->GetLexAndGramLinkCount();
            m_Report.AddRecord(record, false, true);
            if (number == 0xFFFF) break;
        }
    }
    if (save && !m_Report.Save()) return SaveFailed(CActReport::FILE_NAME);
    m_Report.AddScannedLesson(lesson);
    RerorovidTrace::TraceFormat(m_pProbebench, "UpdateRelevantExoList duration : %dms", int(GetTickCount() - start));
    return true;
}

// Dialogue requests take dialogue item request−5 (6 gives 1, 7 gives 2) without checking its state
// or done count. Other requests rank the lesson's types by score within the bounds, reorder them,
// and take the first type that yields an item. The criterion is traced only when that type is the
// first one.
bool CDiagnosis::FindActivityInLesson(DWORD lesson, int request, CDiagActTypes::ID type,
                                      int stateBound, BYTE maxDone, CDestination* destination,
                                      CVelmoraParms* settings, CDoneActivity& out)
{
    if (!m_Report.IsLessonScanned(lesson) && !UpdateRelevantExoList(lesson)) return false;
    if (request == CDiagnosisInt::DIALOGUE_1 || request == CDiagnosisInt::DIALOGUE_2) {
        const WORD n = static_cast<WORD>(request - 5);
        const CActItem* item = nullptr;
        WORD next = 0;
        if (!m_pLessons->GetActivityItem(lesson, CDiagActTypes::Dialogue, n, &item, &next)) return false;
        const CDoneActivity* record = m_Report.FindRecord(lesson, CDiagActTypes::Dialogue, n);
        if (!record) return false;
        int count = -1;
        m_Analysis.SetActivityOptions(item, record, &m_LevelsToWork, settings, &count);
        SetDestination(item, stateBound, maxDone, destination, settings);
        out = *record;
        RerorovidTrace::TraceFormat(m_pProbebench, "Dialog%d wanted.", int(n));
        return true;
    }
    std::vector<ID> list;
    m_Report.GetTypesByScore(lesson, stateBound, maxDone, list);
    const char* criterion = nullptr;
    OrderCandidates(lesson, request, type, list, &criterion);
    for (size_t k = 0; k < list.size(); ++k) {
        if (!FindItemOfType(lesson, list[k], stateBound, maxDone, destination, settings, out)) continue;
        if (k == 0) RerorovidTrace::Trace(m_pProbebench, criterion);
        return true;
    }
    return false;
}

// With no recent item, 4, 3 and 5 go to the end in that order. Any 3 or 4 ahead of 5 then moves to
// just after it: [3,1,4,5,2] becomes [1,5,3,4,2]. A last type among 4, 5, 6, 11, 13, 15 and 16
// goes first while its run is shorter than ExerciceCountForRichAct, and the request rules follow.
void CDiagnosis::OrderCandidates(DWORD lesson, int request, CDiagActTypes::ID type,
                                 std::vector<CDiagActTypes::ID>& list, const char** criterion) const
{
    *criterion = "Important criterion : act. frequency";
    if (m_Report.GetRecentList().empty())
        for (ID id : {ID(4), ID(3), ID(5)}) MoveFirstToEnd(list, id);
    auto five = std::find(list.begin(), list.end(), ID(5));
    if (five != list.end()) {
        bool had3 = false, had4 = false;
        std::vector<ID> kept;
        auto it = list.begin();
        for (; it != five; ++it) {
            if (*it == ID(3)) had3 = true;
            else if (*it == ID(4)) had4 = true;
            else kept.push_back(*it);
        }
        kept.push_back(ID(5));
        if (had3) kept.push_back(ID(3));
        if (had4) kept.push_back(ID(4));
        kept.insert(kept.end(), five + 1, list.end());
        list.swap(kept);
    }
    const CDoneActivity* last = m_Report.GetRecentList().empty() ? nullptr : &m_Report.GetRecentList().front();
    const ID h = last ? last->m_Type : kNone;
    const int hi = int(h);
    if ((hi == 4 || hi == 5 || hi == 6 || hi == 11 || hi == 13 || hi == 15 || hi == 16) &&
        unsigned(m_Report.GetLastDoneRunLength()) < m_Parms.GetVal(CDiagnosisParms::ExerciceCountForRichAct) &&
        Contains(list, h)) {
        MoveToFront(list, h);
        *criterion = "Important criterion : rich. act. exo count";
    }
    if (request == CDiagnosisInt::SAME_ACT_TYPE && h != kNone && Contains(list, h)) {
        MoveToFront(list, h);
        *criterion = "Important criterion : same act. wanted";
    } else if (request == CDiagnosisInt::OTHER_ACT_TYPE && h != kNone) {
        // OTHER_ACT_TYPE drops the last type with its group: 3, 4 and 5 go together, as do 1 and
        // 2.
        if (hi >= 3 && hi <= 5) RemoveAll(list, {3, 4, 5});
        else if (hi == 1 || hi == 2) RemoveAll(list, {1, 2});
        else RemoveAll(list, {hi});
    } else if (request == CDiagnosisInt::PRECISE_ACT_TYPE && type != kNone && Contains(list, type)) {
        MoveToFront(list, type);
        *criterion = "Important criterion : precise act. wanted";
    }
    // Runs last. After a 1 or 2 in this same lesson, both are dropped for every request but
    // PRECISE_ACT_TYPE, SAME_ACT_TYPE included.
    if (last && (hi == 1 || hi == 2) && last->m_Lesson == lesson && request != CDiagnosisInt::PRECISE_ACT_TYPE)
        RemoveAll(list, {1, 2});
}

// Takes the first usable record of the type in report order. The done limit is maxDone, raised for
// dialogues and cross-words to their own parameters and capped at 255. The first record over the
// state bound, or with no relevant links, ends the type; later records are not looked at.
bool CDiagnosis::FindItemOfType(DWORD lesson, CDiagActTypes::ID type, int stateBound, BYTE maxDone,
                                CDestination* destination, CVelmoraParms* settings, CDoneActivity& out)
{
    RerorovidTrace::TraceFormat(m_pProbebench, "Lesson %d; scanning %s", int(lesson), CDiagActTypes::GetName(type));
    unsigned limit = maxDone;
    if (type == CDiagActTypes::Dialogue)
        limit = std::max(limit, m_Parms.GetVal(CDiagnosisParms::MaxDoneCountForOneDialog));
    if (type == CDiagActTypes::CrossWords)
        limit = std::max(limit, m_Parms.GetVal(CDiagnosisParms::MaxDoneCountForOneWordX));
    limit = std::min(limit, 255u);
    const CDoneActivity* lastPtr = m_Report.GetRecentList().empty() ? nullptr : &m_Report.GetRecentList().front();
    const CDoneActivity last = lastPtr ? *lastPtr : CDoneActivity();
    CActReport::Position pos;
    if (!m_Report.GetFirstRecord(lesson, type, pos)) return false;
    for (;;) {
        const CDoneActivity rec = *pos;
        CActReport::Position next;
        if (rec.m_State > stateBound || rec.m_RelLinkCount == 0) return false;
        // The item just done, and items done limit times or more, are skipped.
        if ((lastPtr && rec.SameItem(last)) || rec.m_Count >= limit) {
            if (!m_Report.GetNextRecord(lesson, type, pos, next)) return false;
            pos = next;
            continue;
        }
        const CActItem* item = nullptr;
        WORD following = 0;
        // An item that the lesson data lacks loses its record, and the walk goes on from the
        // position that RemoveRecord gives.
        if (!m_pLessons->GetActivityItem(lesson, type, rec.m_Item, &item, &following)) {
            if (!m_Report.RemoveRecord(lesson, type, pos, next)) return false;
            pos = next;
            continue;
        }
        int count = -1;
        m_Analysis.SetActivityOptions(item, &rec, &m_LevelsToWork, settings, &count);
        // A count of -1 means the analysis left it unset; the relevant link count for these
        // settings is used instead.
        if (count == -1) count = GetRelevantLinkCount(item, settings, false);
        if (count > 0) {
            out = rec;
            item = ApplyPrerequisites(item, settings, out);
            if (!item) return false;
            if (!SetDestination(item, stateBound, static_cast<BYTE>(limit), destination, settings)) return false;
            if (m_pProbebench && m_Parms.GetVal(CDiagnosisParms::ExpectedWorkListActive) != 0)
                GetRelevantLinkCount(item, settings, true);
            return true;
        }
        // The next position is taken first. The stored counts are then refreshed when the general
        // count is zero or differs from the record.
        const bool more = m_Report.GetNextRecord(lesson, type, pos, next);
        const int g = GetRelevantLinkCount(item, nullptr, false);
        if (g == 0 || g != rec.m_RelLinkCount) {
            CDoneActivity updated = rec;
            updated.m_RelLinkCount = static_cast<WORD>(std::max(0, g));
            updated.m_LinkCount = item->GetLexAndGramLinkCount();
            m_Report.UpdateRecord(&*pos, updated, false, true);
        }
        if (!more) return false;
        pos = next;
    }
}

// In a lesson whose number is a multiple of 1000 and whose first item is unseen, dialogue item 1
// comes first. Otherwise a Video item, or any item of an unseen lesson of the other kind, gives
// way to VideoQuestions item 11, or to item 1 when 11 has no record. out receives the replacing
// record; the result is null when that record or its item is missing.
const CActItem* CDiagnosis::ApplyPrerequisites(const CActItem* item, CVelmoraParms* settings, CDoneActivity& out)
{
    if (!item) return nullptr;
    const DWORD lesson = item->m_LessonNum;
    const bool video = lesson % 1000 != 0;
    const bool seen = m_Report.IsFirstItemSeen(lesson);
    WORD next = 0;
    if (!video && !seen) {
        const CDoneActivity* record = m_Report.FindRecord(lesson, CDiagActTypes::Dialogue, 1);
        if (!record) return nullptr;
        out = *record;
        const CActItem* dialogue = nullptr;
        if (!m_pLessons->GetActivityItem(lesson, CDiagActTypes::Dialogue, 1, &dialogue, &next)) return nullptr;
        int count = -1;
        m_Analysis.SetActivityOptions(dialogue, &out, &m_LevelsToWork, settings, &count);
        RerorovidTrace::Trace(m_pProbebench, "Dialog needed first. From the question 1.");
        return dialogue;
    }
    if (item->m_Type == CDiagActTypes::Video || (video && !seen)) {
        if (item->m_Type == CDiagActTypes::Video)
            RerorovidTrace::TraceFormat(m_pProbebench, "Activity found:\t%s\tbut qcm must be sent",
                                        out.ToString().c_str());
        const CDoneActivity* record = m_Report.FindRecord(lesson, CDiagActTypes::VideoQuestions, 11);
        if (!record) record = m_Report.FindRecord(lesson, CDiagActTypes::VideoQuestions, 1);
        if (!record) return nullptr;
        out = *record;
        const CActItem* questions = nullptr;
        if (!m_pLessons->GetActivityItem(lesson, CDiagActTypes::VideoQuestions, out.m_Item, &questions, &next))
            return nullptr;
        int count = -1;
        m_Analysis.SetActivityOptions(questions, &out, &m_LevelsToWork, settings, &count);
        if (!seen) RerorovidTrace::Trace(m_pProbebench, "Entire video needed first.");
        return questions;
    }
    return item;
}
