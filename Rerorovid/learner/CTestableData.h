// What the lessons of one discipline can test: a detailed table per lesson
// ("LDD%d.ttb") and a lesson-set table per set of lessons ("LSD%d.ttb").
#pragma once

#include "Export.h"

#include <functional>
#include <map>
#include <vector>

#include "CString.h"
#include "CActCompetences.h"
#include "CActItem.h"
#include "CCompetence.h"
#include "CDiagActTypes.h"
#include "CGoal.h"
#include "CTTBLessonSetData.h"
#include "CTTBMatchingGoalData.h"
#include "CTime.h"
#include "FailureCause.h"
#include "Types.h"

class CGloV6;
class CGramV6;
class CLessonsData;

class VELMORA_EXPORT CTestableData {
public:
    static constexpr const char* LESSON_DETAILED_DATA_FILE_FORMAT = "LDD%d.ttb";
    static constexpr const char* LESSON_SET_DATA_FILE_FORMAT = "LSD%d.ttb";
    static constexpr const char* LDD_FILE_FMT_SEARCH_LESSON = "LDD?%d???.ttb";
    static constexpr const char* LDD_FILE_FMT_SEARCH_VIDEO = "LDD??????%03d.ttb";

    // The learning mode that running an item gives a link of a competence
    // type, as the analyser of the item's activity type tells it.
    using LearningModes =
        std::function<CActCompetences::LEARNING_MODE(const CActItem* item, const CActItem::CLexLink* lexLink,
                                                     const CActItem::CGramLink* gramLink, CCompetence::TYPE type)>;
    // The modes of an activity type; empty when the type has no analyser.
    using LearningModesOfType = LearningModes (*)(CDiagActTypes::ID type);
    // Installs where CreateLessonData takes the modes from (the activity
    // analysers install theirs when the library loads); returns the previous one.
    static LearningModesOfType SetLearningModes(LearningModesOfType modes);

    CTestableData() { Reset(); }
    CTestableData(const CTestableData&) = delete;
    CTestableData& operator=(const CTestableData&) = delete;

    void Reset();
    // Reads the lesson sets 0, 1, 2 ... up to the first missing file; false for
    // an empty folder or a set file that cannot be read (the sets read stay).
    bool Load(CString folder, CGloV6* glossary, CGramV6* grammar);
    // The id of the set of these lessons (order and repeats aside), made and
    // written when new; a set whose file cannot be written stays in memory.
    // A set made now leaves out each lesson table that exists but cannot be
    // read, and adds its file and reason to unreadable (when given).
    DWORD GetLessonSetID(const std::vector<DWORD>& lessons, std::vector<FailureCause>* unreadable = nullptr);
    const CTTBLessonSetData* GetLessonSetData(DWORD setID) const;
    // The time of the set's file; the zero time without one.
    CTime GetLessonSetDataDate(DWORD setID) const;
    bool LessonIsInSet(DWORD lessonNum, DWORD setID) const;
    // The lesson after lessonNum in the set's working order (the first for 0),
    // wrapping around; 0xFFFFFFFF for an unknown set or lesson, or an empty set.
    DWORD WrapAroundLessonNumSet(DWORD setID, DWORD lessonNum) const;
    // The set's working order whole, for walking it lesson after lesson; empty
    // for an unknown or empty set. WrapAround(order, n) is then
    // WrapAroundLessonNumSet(setID, n).
    void GetLessonOrder(DWORD setID, std::vector<DWORD>* order) const;
    static DWORD WrapAround(const std::vector<DWORD>& order, DWORD lessonNum);

    // Fills out from the set and the goal and writes it to folder + "MatchingG.ttb";
    // false, out untouched, for an unknown set. saved (when given): whether
    // the file was written (false, the last error set, when not).
    bool BuildMatchingGoalData(CString folder, DWORD setID, const CGoal* goal, CTTBMatchingGoalData* out,
                               bool* saved = nullptr);

    // Builds the detailed table of the lesson from its items (what their analysers
    // test) and writes it to "LDD%d.ttb"; false without glossary, grammar, lessons
    // or learning modes.
    bool CreateLessonData(DWORD lessonNum, const CLessonsData* lessons) const;

    const CString& GetDiagFolder() const { return m_DiagFolder; }

private:
    // Counts the testable elements of table (of the goal when one is given) and,
    // with matching data, copies what the goal takes into it. Needs the glossary and the grammar.
    void BuildElementCountsAndMGData(const CTTBDetailedData* table, const CGoal* goal, CTTBElementCounts* counts,
                                     CTTBMatchingGoalData* matching) const;
    CString FileName(const char* format, DWORD number) const;

    CString m_DiagFolder;
    std::map<DWORD, CTTBLessonSetData> m_LessonSets;
    CGloV6* m_pGloV6 = nullptr;
    CGramV6* m_pGramV6 = nullptr;
};
