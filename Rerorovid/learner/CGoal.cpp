/*
 * Holds the learner's goal: sets of semantic-family and grammar-category ids, two all-flags, and a
 * minimum and maximum level per competence type, stored in a versioned archive file. Level groups
 * 1 to 5 map to level ranges through two tables. SetSubCptcSetLevelGroups writes those bounds for
 * each competence type of a set, and raises the lower group when the lessons level given through
 * Init is 3 or more. Load resets first, reads the file, and resets again when its head names other
 * lesson-set data.
 */
#include "CGoal.h"

#include "FileAndSystemUtilities.h"
#include "TTBArchive.h"

const char* const CGoal::FILE_NAME = "Goal.dgn";

namespace {

// Indexed by group minus one: group 3 gives levels 4 to 6 and group 5 gives 9 to 10, the same
// ranges GetLevelGroupOfLevel maps back.
const BYTE kMinLevelOfGroup[] = {1, 2, 4, 7, 9};
const BYTE kMaxLevelOfGroup[] = {1, 3, 6, 8, 10};

}  // namespace

void CGoal::Reset()
{
    m_Type = 0;
    m_AllSemFams = false;
    m_AllGramCats = false;
    m_SemFams.clear();
    m_GramCats.clear();
    m_LevelsMin.clear();
    m_LevelsMax.clear();
}

bool CGoal::IsEmpty() const
{
    // Either map being empty counts as no goal, even when families or categories are set.
    return m_LevelsMin.empty() || m_LevelsMax.empty();
}

void CGoal::SetGoalType(TYPE type)
{
    m_Type = type;
    m_AllSemFams = true;
    m_AllGramCats = true;
}

bool CGoal::SemFamMatchesGoal(DWORD id) const
{
    if (id == 0) return false;
    if (m_AllSemFams) return true;
    // Matches the id itself or its prefixes at the 100 and 10000 steps: for 123456, a stored
    // 120000, 123400 or 123456 each match.
    return m_SemFams.count(id / 10000 * 10000) || m_SemFams.count(id / 100 * 100) || m_SemFams.count(id);
}

bool CGoal::GramCatMatchesGoal(DWORD id) const
{
    if (id == 0) return false;
    if (m_AllGramCats) return true;
    // Adds a million step: for 12345678, a stored 12000000, 12340000, 12345600 or 12345678 match.
    return m_GramCats.count(id / 1000000 * 1000000) || m_GramCats.count(id / 10000 * 10000) ||
           m_GramCats.count(id / 100 * 100) || m_GramCats.count(id);
}

BYTE CGoal::GetCompetenceLevelMin(CCompetence::TYPE type) const
{
    auto it = m_LevelsMin.find(type);
    // 0 stands for "no level for this type"; HasOneOrMoreSubCptcOfTheSet and
    // GetSubCptcSetLevelGroups rely on that.
    return it == m_LevelsMin.end() ? 0 : it->second;
}

BYTE CGoal::GetCompetenceLevelMax(CCompetence::TYPE type) const
{
    auto it = m_LevelsMax.find(type);
    return it == m_LevelsMax.end() ? 0 : it->second;
}

CGoal::LEVEL_GROUP CGoal::GetLevelGroupOfLevel(BYTE level)
{
    if (level == 1) return LEVEL_GROUP_1;
    if (level >= 2 && level <= 3) return LEVEL_GROUP_2;
    if (level >= 4 && level <= 6) return LEVEL_GROUP_3;
    if (level >= 7 && level <= 8) return LEVEL_GROUP_4;
    if (level >= 9 && level <= 10) return LEVEL_GROUP_5;
    return LEVEL_GROUP_NONE;
}

void CGoal::SetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET set, LEVEL_GROUP min, LEVEL_GROUP max)
{
    std::vector<CCompetence::TYPE> types;
    CCompetence::GetTypesOfSet(set, &types);
    // An engine working on level 3 or above wants no goal below group 3 that reaches it.
    if (m_Type >= 1 && m_Type <= 5 && m_pLessonsLevel && *m_pLessonsLevel >= 3 && min < 3 && max >= 3)
        min = LEVEL_GROUP_3;
    // With type 2, a lessons level of 4 and groups 1 to 4, the rule makes them 3 to 4, so each
    // type gets min 4 and max 8; groups 1 to 2 are kept because they do not reach group 3.
    for (CCompetence::TYPE type : types) {
        // A minimum of NONE clears the type from both maps, whatever the maximum is.
        if (min == LEVEL_GROUP_NONE) {
            m_LevelsMin.erase(type);
            m_LevelsMax.erase(type);
            continue;
        }
        if (min >= 1 && min <= 5) m_LevelsMin[type] = kMinLevelOfGroup[min - 1];
        // A bound outside 1 to 5, other than a NONE minimum, leaves that map as it was, so a new
        // type can end up with only one bound.
        if (max >= 1 && max <= 5) m_LevelsMax[type] = kMaxLevelOfGroup[max - 1];
    }
}

void CGoal::GetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET set, LEVEL_GROUP* min, LEVEL_GROUP* max) const
{
    std::vector<CCompetence::TYPE> types;
    CCompetence::GetTypesOfSet(set, &types);
    LEVEL_GROUP low = LEVEL_GROUP_NONE;
    LEVEL_GROUP high = LEVEL_GROUP_NONE;
    if (!types.empty()) {
        // Only the first type of the set is read; the setter writes the same bounds to each type
        // of a set.
        const BYTE level = GetCompetenceLevelMin(types.front());
        if (level != 0) {
            low = GetLevelGroupOfLevel(level);
            // A missing maximum reads as 0 and gives group NONE.
            high = GetLevelGroupOfLevel(GetCompetenceLevelMax(types.front()));
        }
    }
    if (min) *min = low;
    if (max) *max = high;
}

bool CGoal::HasOneOrMoreSubCptcOfTheSet(CCompetence::SUB_CPTC_SET set) const
{
    std::vector<CCompetence::TYPE> types;
    CCompetence::GetTypesOfSet(set, &types);
    for (CCompetence::TYPE type : types) {
        if (GetCompetenceLevelMin(type) != 0) return true;
    }
    return false;
}

bool CGoal::operator==(const CGoal& o) const
{
    return m_Type == o.m_Type && m_SemFams == o.m_SemFams && m_AllSemFams == o.m_AllSemFams &&
           m_GramCats == o.m_GramCats && m_AllGramCats == o.m_AllGramCats && m_LevelsMin == o.m_LevelsMin &&
           m_LevelsMax == o.m_LevelsMax;
}

void CGoal::Read(CArchive& ar)
{
    LONG type;
    BYTE allSemFams;
    BYTE allGramCats;
    ar >> type >> allSemFams >> allGramCats;
    m_Type = type;
    // Only the byte 1 reads as true, matching what Write stores.
    m_AllSemFams = allSemFams == 1;
    m_AllGramCats = allGramCats == 1;
    ttb::LoadSet(ar, m_SemFams);
    ttb::LoadSet(ar, m_GramCats);
    m_LevelsMin.Serialize(ar);
    m_LevelsMax.Serialize(ar);
}

void CGoal::Write(CArchive& ar) const
{
    ar << static_cast<LONG>(m_Type) << static_cast<BYTE>(m_AllSemFams ? 1 : 0)
       << static_cast<BYTE>(m_AllGramCats ? 1 : 0);
    ttb::StoreSet(ar, m_SemFams);
    ttb::StoreSet(ar, m_GramCats);
    // Serialize is called through a const_cast because it is a non-const member; the archive here
    // is storing.
    const_cast<LevelMap&>(m_LevelsMin).Serialize(ar);
    const_cast<LevelMap&>(m_LevelsMax).Serialize(ar);
}

bool CGoal::Load(CString folder, CTime date, const std::vector<DWORD>& lessons)
{
    Reset();
    const CString path = AddBackslash(folder) + FILE_NAME;
    // No file is not an error: the goal stays reset and Load returns true.
    if (ttb::Absent(path)) return true;
    // The second callback resets the goal, so a file that fails to load leaves no half-read goal.
    return ttb::LoadFile(
        path,
        [&](CArchive& ar) {
            LONG version;
            ar >> version;
            // Version 5 carries no goal that is read; any other is refused.
            if (version == 5) return;
            if (version != VERSION) ttb::RefuseVersion(version);
            const bool same = ttb::LoadHead(ar, date, &lessons);
            // A goal of other lesson-set data is no goal; it is still read
            // through, so that a file cut short is found.
            Read(ar);
            if (!same) Reset();
        },
        [this] { Reset(); });
}

bool CGoal::Save(CString folder, CTime date, const std::vector<DWORD>& lessons) const
{
    // An empty folder is refused before any file is made.
    if (folder.IsEmpty()) return false;
    return ttb::SaveFile(AddBackslash(folder) + FILE_NAME, [&](CArchive& ar) {
        // The head holds the version, date and lessons that Load's LoadHead compares to decide
        // whether the goal belongs to this lesson set.
        ttb::StoreHead(ar, VERSION, date, &lessons);
        Write(ar);
    });
}
