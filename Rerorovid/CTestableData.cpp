/*
 * Keeps the lesson sets of a discipline's diagnosis folder. Load reads the set files numbered from
 * 0 up to the first missing number. GetLessonSetID finds the set holding exactly a given list of
 * lessons, or builds one from each lesson's detailed data and saves it. The other methods look
 * sets up by id. Every file name comes from FileName, which prefixes the folder that Load sets, so
 * Load must run before any file is named. The glossary and grammar pointers are only stored.
 */
#include "CTestableData.h"

#include <set>

#include "CLessonsData.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"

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
    if (folder.IsEmpty()) return false;
    // Ensures exactly one backslash between the folder and the diagnosis folder name.
    if (folder[folder.GetLength() - 1] != '\\') folder += '\\';
    m_DiagFolder = folder + CLessonsData::DISCIPLINE_DIAG_FOLDER;
    // Ids must be consecutive: a gap ends the load with true, so files after it are not read,
    // while a set that fails to read stops it with false.
    for (DWORD id = 0;; ++id) {
        const CString path = FileName(LESSON_SET_DATA_FILE_FORMAT, id);
        if (!FileExists(path)) return true;
        if (!m_LessonSets[id].Load(path)) return false;
    }
}

DWORD CTestableData::GetLessonSetID(const std::vector<DWORD>& lessons)
{
    // Comparing as sets ignores order and repeats: {3, 1, 3} matches a set holding 1 and 3.
    const std::set<DWORD> wanted(lessons.begin(), lessons.end());
    for (const auto& [id, set] : m_LessonSets)
        if (set.m_LessonNums == wanted) return id;
    // A new id is one past the largest id held: ids 0 and 2 give 3.
    const DWORD id = m_LessonSets.empty() ? 0 : m_LessonSets.rbegin()->first + 1;
    CTTBLessonSetData& set = m_LessonSets[id];
    set.m_LessonNums = wanted;
    for (DWORD lesson : lessons) {
        CTTBDetailedData table;
        // A lesson whose detailed file does not load adds nothing to the set.
        if (table.Load(FileName(LESSON_DETAILED_DATA_FILE_FORMAT, lesson))) set.m_DetailedData.Merge(table);
    }
    // The element counts need the glossary and the grammar; they are not built here yet.
    set.Save(FileName(LESSON_SET_DATA_FILE_FORMAT, id));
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
    if (!GetFileStatus(FileName(LESSON_SET_DATA_FILE_FORMAT, setID), info)) return CTime(0);
    return CTime(info.modifiedTime);
}

bool CTestableData::LessonIsInSet(DWORD lessonNum, DWORD setID) const
{
    const CTTBLessonSetData* set = GetLessonSetData(setID);
    return set && set->m_LessonNums.count(lessonNum) != 0;
}

DWORD CTestableData::WrapAroundLessonNumSet(DWORD setID, DWORD lessonNum) const
{
    const CTTBLessonSetData* set = GetLessonSetData(setID);
    // 0xFFFFFFFF is returned both for an unknown or empty set and for a lesson not in it.
    if (!set || set->m_LessonNums.empty()) return 0xFFFFFFFF;
    std::vector<DWORD> order, placed;
    for (DWORD n : set->m_LessonNums) {
        // Keeps the middle digits: n = 10025003 gives 10025003 / 1000 = 10025, which falls in the
        // range and goes to placed.
        const DWORD lesson = (n % 100000000u) / 1000u;
        (lesson >= 10020 && lesson <= 10099 ? placed : order).push_back(n);
    }
    for (size_t k = 0; k < placed.size(); ++k) {
        // Each placed lesson lands at every fifth position of the growing list (0, 5, 10, …), or
        // at the end once the list is shorter than that.
        const size_t at = 5 * k;
        order.insert(at < order.size() ? order.begin() + static_cast<std::ptrdiff_t>(at) : order.end(), placed[k]);
    }
    // Lesson 0 asks for the first of the order; otherwise the lesson after lessonNum, the last
    // wrapping to the first.
    if (lessonNum == 0) return order.front();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == lessonNum) return order[(i + 1) % order.size()];
    return 0xFFFFFFFF;
}
