/*
 * Builds and keeps the per-lesson-set tables of testable elements in the discipline's diagnosis
 * folder. Load reads set files numbered from 0. GetLessonSetID finds a set by its lesson list, or
 * makes one by merging each lesson's detailed table and counting its elements.
 * BuildMatchingGoalData filters a set's table by a goal into matching data, stamped with the set
 * file's date. CreateLessonData writes one lesson's detailed table from its activities. Both
 * builders need the glossary and grammar given to Load.
 */
#include "CTestableData.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "CGloFN.h"
#include "CGloV6.h"
#include "CGramSubpoint.h"
#include "CGramV6.h"
#include "CLessonsData.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "TTBArchive.h"

namespace {
// A process-wide hook shared by every CTestableData; CreateLessonData gives false while it is
// null.
CTestableData::LearningModesOfType g_LearningModes = nullptr;
}  // namespace

CTestableData::LearningModesOfType CTestableData::SetLearningModes(LearningModesOfType modes)
{
    LearningModesOfType previous = g_LearningModes;
    g_LearningModes = modes;
    return previous;
}

void CTestableData::Reset()
{
    m_DiagFolder = "";
    m_LessonSets.clear();
    m_pGloV6 = nullptr;
    m_pGramV6 = nullptr;
}

CString CTestableData::FileName(const char* format, DWORD number) const
{
    CString name;
    name.Format(format, static_cast<int>(number));
    return m_DiagFolder + name;
}

bool CTestableData::Load(CString folder, CGloV6* glossary, CGramV6* grammar)
{
    Reset();
    m_pGloV6 = glossary;
    m_pGramV6 = grammar;
    // The glossary and grammar are kept even when the folder is empty and false is returned.
    if (folder.IsEmpty()) return false;
    if (folder[folder.GetLength() - 1] != '\\') folder += '\\';
    m_DiagFolder = folder + CLessonsData::DISCIPLINE_DIAG_FOLDER;
    // Set files are read from id 0 up until the first absent one, so a file after a gap is not
    // read. An unreadable file stops the loop with false, and the sets before it are kept.
    for (DWORD id = 0;; ++id) {
        const CString path = FileName(LESSON_SET_DATA_FILE_FORMAT, id);
        const ttb::Look look = ttb::LookAt(path);
        if (look == ttb::Look::absent) return true;
        if (look == ttb::Look::failed || !m_LessonSets[id].Load(path)) return false;
    }
}

DWORD CTestableData::GetLessonSetID(const std::vector<DWORD>& lessons, std::vector<FailureCause>* unreadable)
{
    // Lesson lists compare as sets, so their order and repeats do not matter.
    const std::set<DWORD> wanted(lessons.begin(), lessons.end());
    for (const auto& [id, set] : m_LessonSets)
        if (set.m_LessonNums == wanted) return id;
    // A new set takes one past the largest id: sets 0, 1 and 4 give 5.
    const DWORD id = m_LessonSets.empty() ? 0 : m_LessonSets.rbegin()->first + 1;
    CTTBLessonSetData& set = m_LessonSets[id];
    set.m_LessonNums = wanted;
    for (DWORD lesson : lessons) {
        // A missing table adds nothing; a damaged one is left out too, and told.
        const CString path = FileName(LESSON_DETAILED_DATA_FILE_FORMAT, lesson);
        if (ttb::Absent(path)) continue;
        CTTBDetailedData table;
        if (table.Load(path))
            set.m_DetailedData.Merge(table);
        else if (unreadable)
            unreadable->push_back(GetFailureCause());
    }
    // With no goal and no matching data, every level and family is counted.
    BuildElementCountsAndMGData(&set.m_DetailedData, nullptr, &set.m_ElementCounts, nullptr);
    // A set not written stays in memory; the cause is left for the caller.
    const CString path = FileName(LESSON_SET_DATA_FILE_FORMAT, id);
    // The id is returned even when the file is not written.
    if (!set.Save(path)) SetFailureCause(path, DescribeSystemError(GetLastError()));
    return id;
}

const CTTBLessonSetData* CTestableData::GetLessonSetData(DWORD setID) const
{
    auto it = m_LessonSets.find(setID);
    return it == m_LessonSets.end() ? nullptr : &it->second;
}

CTime CTestableData::GetLessonSetDataDate(DWORD setID) const
{
    FileInfo info;
    // The set file's modification time, or 0 when its status cannot be read; it is stored with the
    // matching data.
    if (!GetFileStatus(FileName(LESSON_SET_DATA_FILE_FORMAT, setID), info)) return CTime(0);
    return CTime(info.modifiedTime);
}

bool CTestableData::LessonIsInSet(DWORD lessonNum, DWORD setID) const
{
    const CTTBLessonSetData* set = GetLessonSetData(setID);
    return set && set->m_LessonNums.count(lessonNum) != 0;
}

void CTestableData::GetLessonOrder(DWORD setID, std::vector<DWORD>* order) const
{
    order->clear();
    const CTTBLessonSetData* set = GetLessonSetData(setID);
    if (!set) return;
    // A lesson is placed when n modulo 100000000, divided by 1000, falls in 10020..10099. For
    // example, 10025003 gives 10025.
    const auto isPlaced = [](DWORD n) {
        const DWORD lesson = (n % 100000000u) / 1000u;
        return lesson >= 10020 && lesson <= 10099;
    };
    // The set's own order, each placed lesson k then moved to position 5k.
    std::vector<DWORD> placed;
    order->reserve(set->m_LessonNums.size());
    for (DWORD n : set->m_LessonNums) (isPlaced(n) ? placed : *order).push_back(n);
    // Each insert counts the placed lessons inserted before it. Others [a,b,c,d,e,f] with placed
    // [p,q] give [p,a,b,c,d,q,e,f]; a position past the end appends.
    for (size_t k = 0; k < placed.size(); ++k) {
        const size_t at = 5 * k;
        order->insert(at < order->size() ? order->begin() + static_cast<std::ptrdiff_t>(at) : order->end(),
                      placed[k]);
    }
}

DWORD CTestableData::WrapAround(const std::vector<DWORD>& order, DWORD lessonNum)
{
    // 0 gives the first lesson and the last lesson wraps to the first. An empty order, or a lesson
    // not in it, gives 0xFFFFFFFF.
    if (order.empty()) return 0xFFFFFFFF;
    if (lessonNum == 0) return order.front();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == lessonNum) return order[(i + 1) % order.size()];
    return 0xFFFFFFFF;
}

DWORD CTestableData::WrapAroundLessonNumSet(DWORD setID, DWORD lessonNum) const
{
    std::vector<DWORD> order;
    GetLessonOrder(setID, &order);
    return WrapAround(order, lessonNum);
}

namespace {

// One flag per competence type.
struct TypeFlags {
    std::array<bool, 32> flags{};
    bool& operator[](CCompetence::TYPE t) { return flags[static_cast<size_t>(t) & 31]; }
};

// The goal's level range of the type holds level.
bool InGoalLevels(const CGoal* goal, CCompetence::TYPE type, BYTE level)
{
    const BYTE min = goal->GetCompetenceLevelMin(type), max = goal->GetCompetenceLevelMax(type);
    // A bound of 0 rejects every level of the type.
    return min != 0 && max != 0 && level >= min && level <= max;
}

}  // namespace

void CTestableData::BuildElementCountsAndMGData(const CTTBDetailedData* table, const CGoal* goal,
                                                CTTBElementCounts* counts, CTTBMatchingGoalData* matching) const
{
    // Without the glossary and grammar, the counts and matching data are left as they are.
    if (!m_pGloV6 || !m_pGramV6) return;

    WORD currentFN = 0;
    TypeFlags seen, taken;
    // Records are sorted by FN, so the glossary entry is fetched once per FN and the per-type
    // flags are reset with it.
    CGloFN fn;
    for (const CTTBDetailedData::CLexRecord& rec : table->GetLexRecords()) {
        if (rec.m_FN != currentFN) {
            currentFN = rec.m_FN;
            seen = TypeFlags();
            taken = TypeFlags();
            fn = CGloFN();
            m_pGloV6->GetFN(currentFN, fn);
        }
        const CCompetence::TYPE type = rec.m_Type;
        // Only the first record of each FN and type counts, so the counts are per FN, not per
        // form.
        if (!seen[type]) {
            seen[type] = true;
            if (!goal || InGoalLevels(goal, type, fn.m_bLevel)) {
                bool inGoal = false;
                for (DWORD code : fn.m_SemFamilies) {
                    // Codes round down to a multiple of 10000: 3120045 gives family 3120000. With
                    // a goal, family 0 and families outside the goal are skipped; the FN counts
                    // once per code kept.
                    const DWORD family = code / 10000 * 10000;
                    if (goal && (family == 0 || !goal->SemFamMatchesGoal(family))) continue;
                    ++counts->m_LexSemFamCounts[family][type][fn.m_bLevel];
                    inGoal = true;
                }
                // When building matching data, the FN counts and is recorded only when some family
                // was kept. Otherwise it counts whatever its families are.
                bool count = true;
                if (matching) {
                    if (inGoal) {
                        taken[type] = true;
                        matching->m_FNs.insert(currentFN);
                    } else {
                        count = false;
                    }
                }
                if (count) ++counts->m_LexCounts[type][fn.m_bLevel];
            }
        }
        // Once an FN and type are taken, every form record of them is copied, the first included.
        if (goal && matching && taken[type]) matching->m_DetailedData.AddLexRecord(rec.m_FN, rec.m_Form, type);
    }

    DWORD currentSP = 0;
    seen = TypeFlags();
    taken = TypeFlags();
    CGramSubpoint sp;
    for (const CTTBDetailedData::CGramRecord& rec : table->GetGramRecords()) {
        // Keys of one sub-point (key / 100) are adjacent, so its entry is fetched once and the
        // flags are reset with it.
        const DWORD spID = rec.m_Key / 100;
        if (spID != currentSP) {
            currentSP = spID;
            seen = TypeFlags();
            taken = TypeFlags();
            sp = CGramSubpoint();
            m_pGramV6->GetSubpoint(currentSP, sp);
        }
        const CCompetence::TYPE type = rec.m_Type;
        if (!seen[type]) {
            seen[type] = true;
            // Category ids round down to a multiple of 1000000. With a goal, category 0 or a
            // category outside the goal leaves the sub-point uncounted for the type.
            const DWORD category = sp.m_dwCategory / 1000000 * 1000000;
            if ((!goal || InGoalLevels(goal, type, sp.m_bLevel)) &&
                !(goal && (category == 0 || !goal->GramCatMatchesGoal(category)))) {
                ++counts->m_GramCatCounts[category][type][sp.m_bLevel];
                if (matching) {
                    taken[type] = true;
                    matching->m_SPs.insert(spID);
                }
                ++counts->m_GramCounts[type][sp.m_bLevel];
            }
        }
        if (goal && matching && taken[type]) matching->m_DetailedData.AddGramRecord(rec.m_Key, type);
    }
}

bool CTestableData::BuildMatchingGoalData(CString folder, DWORD setID, const CGoal* goal, CTTBMatchingGoalData* out,
                                          bool* saved)
{
    // saved starts true, so an unknown set, which returns false, reports no failed save.
    if (saved) *saved = true;
    const CTTBLessonSetData* set = GetLessonSetData(setID);
    if (!set) return false;
    out->Reset();
    BuildElementCountsAndMGData(&set->m_DetailedData, goal, &out->m_ElementCounts, out);
    const std::vector<DWORD> lessons(set->m_LessonNums.begin(), set->m_LessonNums.end());
    // The set's lessons and file date are written with the data, so a later Load can tell whether
    // the data is stale. The function returns true even when the file is not written; saved then
    // holds false.
    const bool written = out->Save(folder, GetLessonSetDataDate(setID), &lessons);
    if (saved) *saved = written;
    return true;
}

bool CTestableData::CreateLessonData(DWORD lessonNum, const CLessonsData* lessons) const
{
    // Nothing is written when the glossary, grammar, lessons or learning-modes hook is missing.
    if (!m_pGloV6 || !m_pGramV6 || !lessons || !g_LearningModes) return false;
    CTTBDetailedData table;
    for (int id = CDiagActTypes::Dialogue; id <= CDiagActTypes::FromTextToText; ++id) {
        const auto type = static_cast<CDiagActTypes::ID>(id);
        const LearningModes modes = g_LearningModes(type);
        if (!modes) continue;
        const CActItem* item = nullptr;
        WORD next = 0;
        for (WORD index = 0; lessons->GetActivityItem(lessonNum, type, index, &item, &next); index = next) {
            std::vector<const CActItem::CLexLink*> lexLinks;
            item->GetLexLinks(0, lexLinks, false);
            for (const CActItem::CLexLink* link : lexLinks) {
                for (int t = CCompetence::EE_LEX_ORTHO; t <= CCompetence::CO_LEX; ++t) {
                    const auto competence = static_cast<CCompetence::TYPE>(t);
                    // Only a test or both mode makes the link testable for the competence.
                    const int mode = modes(item, link, nullptr, competence);
                    if (mode != CActCompetences::TEST && mode != CActCompetences::BOTH) continue;
                    // A medium of 1 records the sound form; any other medium records the written
                    // form.
                    const WORD form = CCompetence::GetMedium(t) == 1 ? link->m_Sound : link->m_Writing;
                    table.AddLexRecord(link->m_FN, form, competence);
                }
            }
            std::vector<const CActItem::CGramLink*> gramLinks;
            item->GetGramLinks(0, gramLinks);
            for (const CActItem::CGramLink* link : gramLinks) {
                for (int t = CCompetence::EE_GRAM; t <= CCompetence::CO_GRAM; ++t) {
                    const auto competence = static_cast<CCompetence::TYPE>(t);
                    const int mode = modes(item, nullptr, link, competence);
                    if (mode == CActCompetences::TEST || mode == CActCompetences::BOTH)
                        table.AddGramRecord(link->m_GramID, competence);
                }
            }
        }
    }
    table.Save(FileName(LESSON_DETAILED_DATA_FILE_FORMAT, lessonNum));
    return true;
}
