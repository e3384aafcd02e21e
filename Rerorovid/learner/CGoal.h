// The learner's goal: which semantic families and grammar categories it
// covers and the range of levels wanted per competence type; kept in
// "Goal.dgn" for one state of one lesson set.
#pragma once

#include "Export.h"

#include <set>
#include <vector>

#include "CCompetence.h"
#include "CMapSer.h"
#include "CString.h"
#include "CTime.h"
#include "Types.h"

class VELMORA_EXPORT CGoal {
public:
    // Chosen by the host; 0 after a reset, 1 to 5 take part in the level rule.
    using TYPE = int;

    enum LEVEL_GROUP : int {
        LEVEL_GROUP_NONE = 0,  // a level of 0 or above 10
        LEVEL_GROUP_1 = 1,     // level 1
        LEVEL_GROUP_2 = 2,     // levels 2, 3
        LEVEL_GROUP_3 = 3,     // levels 4, 5, 6
        LEVEL_GROUP_4 = 4,     // levels 7, 8
        LEVEL_GROUP_5 = 5,     // levels 9, 10
    };

    static const char* const FILE_NAME;  // "Goal.dgn"
    static constexpr LONG VERSION = 6;

    using LevelMap = CMapSer<CCompetence::TYPE, BYTE>;

    CGoal() = default;
    CGoal(const CGoal&) = default;
    CGoal& operator=(const CGoal&) = default;
    ~CGoal() = default;

    // The level of the lessons the engine works on (not owned), read whenever
    // level groups are set; null leaves out the level rule.
    void Init(const BYTE* lessonsLevel) { m_pLessonsLevel = lessonsLevel; }
    void Reset();
    // True when either level map is empty.
    bool IsEmpty() const;

    TYPE GetGoalType() const { return m_Type; }
    // Stores the type and turns both all-flags on.
    void SetGoalType(TYPE type);

    void AddSemFam(DWORD id) { m_SemFams.insert(id); }
    void AddGramCat(DWORD id) { m_GramCats.insert(id); }
    bool SemFamMatchesGoal(DWORD id) const;
    bool GramCatMatchesGoal(DWORD id) const;

    BYTE GetCompetenceLevelMin(CCompetence::TYPE type) const;
    BYTE GetCompetenceLevelMax(CCompetence::TYPE type) const;
    static LEVEL_GROUP GetLevelGroupOfLevel(BYTE level);

    void SetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET set, LEVEL_GROUP min, LEVEL_GROUP max);
    // Reads the first type of the set; a set without types gives 0 and 0.
    void GetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET set, LEVEL_GROUP* min, LEVEL_GROUP* max) const;
    bool HasOneOrMoreSubCptcOfTheSet(CCompetence::SUB_CPTC_SET set) const;

    // Reads folder + "Goal.dgn"; a missing file, one of version 5 or a stale
    // one (other date or lessons, read through all the same) gives an empty
    // goal and true; another version or a damaged file an empty goal and
    // false (the cause set).
    bool Load(CString folder, CTime date, const std::vector<DWORD>& lessons);
    // Saves folder + "Goal.dgn" whole; false for an empty folder or on any failure,
    // the old file then unchanged.
    [[nodiscard]] bool Save(CString folder, CTime date, const std::vector<DWORD>& lessons) const;

    bool GetAllSemFams() const { return m_AllSemFams; }
    bool GetAllGramCats() const { return m_AllGramCats; }
    const std::set<DWORD>& GetSemFams() const { return m_SemFams; }
    const std::set<DWORD>& GetGramCats() const { return m_GramCats; }
    const LevelMap& GetLevelsMin() const { return m_LevelsMin; }
    const LevelMap& GetLevelsMax() const { return m_LevelsMax; }

    // Compares the goal itself (not the engine).
    bool operator==(const CGoal& o) const;

private:
    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    TYPE m_Type = 0;
    std::set<DWORD> m_SemFams;
    bool m_AllSemFams = false;
    std::set<DWORD> m_GramCats;
    bool m_AllGramCats = false;
    LevelMap m_LevelsMin;
    LevelMap m_LevelsMax;
    const BYTE* m_pLessonsLevel = nullptr;  // not owned
};
