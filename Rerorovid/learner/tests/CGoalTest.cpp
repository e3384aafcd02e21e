/*
 * Tests CGoal, which holds a goal type, semantic families and grammatical categories with their
 * all-flags, and minimum and maximum levels per competence type, set through level groups. A
 * family or category matches a whole range of ids. Depending on the goal type, the engine level
 * bound through Init can lift the levels when the groups are set. Save writes Goal.dgn as a
 * version, date and lesson list followed by the goal. Load keeps the goal only when all three
 * match, otherwise empties it, and refuses damaged files without large allocations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CGoal.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using Lessons = std::vector<DWORD>;

std::string Text(const Bytes& bytes)
{
    // Turns the bytes into a string, one char per byte, for comparison with file contents.
    return std::string(bytes.begin(), bytes.end());
}

// Type 3 (both flags on), families 50000 and 120300, category 3000000,
// levels 2 to 8 for set 5 (types 5 and 9).
CGoal SmallGoal()
{
    CGoal goal;
    goal.SetGoalType(3);
    goal.AddSemFam(120300);
    goal.AddSemFam(50000);
    // Added twice but saved once, and saved in ascending order, 50000 before 120300, as
    // kSmallGoal's bytes show.
    goal.AddSemFam(120300);
    goal.AddGramCat(3000000);
    goal.SetSubCptcSetLevelGroups(CCompetence::CO, CGoal::LEVEL_GROUP_2, CGoal::LEVEL_GROUP_4);
    return goal;
}

// The version, date and lessons that Load compares with its arguments; the date bytes are
// 0x12345678 in little-endian order, the value of kDate.
const Bytes kHead{
    0x06, 0, 0, 0,                                   // version
    0x78, 0x56, 0x34, 0x12,                          // date
    0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x03, 0, 0, 0,  // lessons 1, 2, 3
};
const Bytes kSmallGoal{
    0x03, 0, 0, 0,                                   // goal type
    0x01, 0x01,                                      // all families, all categories
    0x02, 0, 0, 0, 0x50, 0xC3, 0, 0, 0xEC, 0xD5, 0x01, 0,  // 50000, 120300
    0x01, 0, 0, 0, 0xC0, 0xC6, 0x2D, 0,              // 3000000
    0x02, 0, 0, 0, 0x05, 0x02, 0x09, 0x02,           // minimum levels
    0x02, 0, 0, 0, 0x05, 0x08, 0x09, 0x08,           // maximum levels
};

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const CTime kDate(0x12345678);

}  // namespace

TEST(CGoal, Matching)
{
    CGoal all;
    // With goal type 2, every non-zero id matches both kinds, and id 0 never matches.
    all.SetGoalType(2);
    for (DWORD id : {1u, 99u, 120300u, 4294967295u}) {
        EXPECT_TRUE(all.SemFamMatchesGoal(id)) << id;
        EXPECT_TRUE(all.GramCatMatchesGoal(id)) << id;
    }
    EXPECT_FALSE(all.SemFamMatchesGoal(0));
    EXPECT_FALSE(all.GramCatMatchesGoal(0));

    CGoal sub;
    sub.AddSemFam(120300);
    // fam starts as a copy of sub and then also holds family 120000.
    CGoal fam = sub;
    fam.AddSemFam(120000);
    CGoal cat;
    cat.AddGramCat(3000000);
    struct Case { const char* name; const CGoal& goal; bool gram; DWORD id; bool match; };
    // Worked ranges: sub-family 120300 covers 120300 to 120399, family 120000 covers 120000 to
    // 129999, and category 3000000 covers 3000000 to 3999999. A category id never matches as a
    // family.
    const Case cases[] = {
        {"sub-family start", sub, false, 120300, true},
        {"sub-family end", sub, false, 120399, true},
        {"next sub-family", sub, false, 120400, false},
        {"family of the sub-family", sub, false, 120000, false},
        {"id 0", sub, false, 0, false},
        {"family start", fam, false, 120000, true},
        {"family inside", fam, false, 125555, true},
        {"family end", fam, false, 129999, true},
        {"next family", fam, false, 130000, false},
        {"category start", cat, true, 3000000, true},
        {"category end", cat, true, 3999999, true},
        {"next category", cat, true, 4000000, false},
        {"category below", cat, true, 2999999, false},
        {"category id 0", cat, true, 0, false},
        {"families are not categories", cat, false, 3000000, false},
    };
    for (const Case& c : cases) {
        const bool got = c.gram ? c.goal.GramCatMatchesGoal(c.id) : c.goal.SemFamMatchesGoal(c.id);
        EXPECT_EQ(got, c.match) << c.name;
    }
}

TEST(CGoal, Levels)
{
    const BYTE level3 = 3;
    const BYTE level2 = 2;
    struct Case {
        const char* name;
        const BYTE* engine;  // the engine's lessons level
        int goalType;
        int set, min, max;
        BYTE min5, max5, min9, max9;
        int groupMin, groupMax;  // read back for the set
    };
    // Without an engine, groups 2 and 4 give levels 2 to 8 for types 5 and 9, read back as groups
    // 2 and 4. With goal type 3 and engine level 3 the minimum becomes 4, read back as group 3,
    // while engine level 2, no engine or goal type 6 leave it at 2. Groups 1 and 2 give levels 1
    // to 3 and are not lifted. Group 5 gives 9 to 10, and maximum group 0 leaves the maximum at 0.
    const Case cases[] = {
        {"set 5, groups 2 and 4", nullptr, 0, 5, 2, 4, 2, 8, 2, 8, 2, 4},
        {"goal type 3, engine level 3", &level3, 3, 5, 2, 4, 4, 8, 4, 8, 3, 4},
        {"goal type 3, engine level 2", &level2, 3, 5, 2, 4, 2, 8, 2, 8, 2, 4},
        {"goal type 3, no engine", nullptr, 3, 5, 2, 4, 2, 8, 2, 8, 2, 4},
        {"goal type 6, engine level 3", &level3, 6, 5, 2, 4, 2, 8, 2, 8, 2, 4},
        // The level rule comes first: a minimum group 0 is lifted to 3 as well.
        {"minimum group 0, goal type 3, engine level 3", &level3, 3, 5, 0, 4, 4, 8, 4, 8, 3, 4},
        {"maximum group below 3", &level3, 3, 5, 1, 2, 1, 3, 1, 3, 1, 2},
        {"groups 5 and 5", nullptr, 0, 5, 5, 5, 9, 10, 9, 10, 5, 5},
        {"maximum group 0 keeps no maximum", nullptr, 0, 5, 1, 0, 1, 0, 1, 0, 1, 0},
        {"other set untouched", nullptr, 0, 6, 3, 3, 0, 0, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        CGoal goal;
        // A null engine is accepted and lifts no level.
        goal.Init(c.engine);
        if (c.goalType) goal.SetGoalType(c.goalType);
        goal.SetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET(c.set), CGoal::LEVEL_GROUP(c.min),
                                      CGoal::LEVEL_GROUP(c.max));
        EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::CO_LEX), c.min5) << c.name;
        EXPECT_EQ(goal.GetCompetenceLevelMax(CCompetence::CO_LEX), c.max5) << c.name;
        EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::CO_GRAM), c.min9) << c.name;
        EXPECT_EQ(goal.GetCompetenceLevelMax(CCompetence::CO_GRAM), c.max9) << c.name;
        CGoal::LEVEL_GROUP low, high;
        goal.GetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET(c.set), &low, &high);
        EXPECT_EQ(low, c.groupMin) << c.name;
        EXPECT_EQ(high, c.groupMax) << c.name;
        EXPECT_TRUE(goal.HasOneOrMoreSubCptcOfTheSet(CCompetence::SUB_CPTC_SET(c.set))) << c.name;
    }

    // Minimum group 0 removes the set's types from both maps.
    CGoal goal;
    // Every set's levels are set first, so the CE types still hold theirs after CO is cleared.
    goal.SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_2, CGoal::LEVEL_GROUP_4);
    goal.SetSubCptcSetLevelGroups(CCompetence::CO, CGoal::LEVEL_GROUP_NONE, CGoal::LEVEL_GROUP_5);
    EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::CO_LEX), 0);
    EXPECT_EQ(goal.GetCompetenceLevelMax(CCompetence::CO_LEX), 0);
    EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::CO_GRAM), 0);
    EXPECT_EQ(goal.GetCompetenceLevelMax(CCompetence::CO_GRAM), 0);
    EXPECT_FALSE(goal.HasOneOrMoreSubCptcOfTheSet(CCompetence::CO));
    EXPECT_TRUE(goal.HasOneOrMoreSubCptcOfTheSet(CCompetence::CE));
    EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::CE_LEX), 2);
    CGoal::LEVEL_GROUP low = CGoal::LEVEL_GROUP_5, high = CGoal::LEVEL_GROUP_5;
    // low and high start at group 5, so reading 0 shows the call wrote them.
    goal.GetSubCptcSetLevelGroups(CCompetence::CO, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    // A set without types gives 0 and 0.
    for (int set : {9, -1}) {
        // Sets 9 and -1 hold no types, so both outputs are overwritten with 0.
        low = high = CGoal::LEVEL_GROUP_5;
        goal.GetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET(set), &low, &high);
        EXPECT_EQ(low, 0) << set;
        EXPECT_EQ(high, 0) << set;
        EXPECT_FALSE(goal.HasOneOrMoreSubCptcOfTheSet(CCompetence::SUB_CPTC_SET(set))) << set;
    }

    struct Group { int level, group; };
    // Level to group: 1 is group 1, 2 and 3 group 2, 4 to 6 group 3, 7 and 8 group 4, 9 and 10
    // group 5, and 0 or anything above 10 group 0.
    const Group groups[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}, {11, 0}, {255, 0}};
    for (const Group& g : groups) EXPECT_EQ(CGoal::GetLevelGroupOfLevel(BYTE(g.level)), g.group) << "level " << g.level;
}

TEST(CGoal, EmptyAndReset)
{
    CGoal goal = SmallGoal();
    EXPECT_FALSE(goal.IsEmpty());
    BYTE engine = 3;
    goal.Init(&engine);
    goal.Reset();
    EXPECT_TRUE(goal.IsEmpty());
    EXPECT_EQ(goal.GetGoalType(), 0);
    EXPECT_FALSE(goal.GetAllSemFams());
    EXPECT_FALSE(goal.GetAllGramCats());
    EXPECT_TRUE(goal.GetSemFams().empty());
    EXPECT_TRUE(goal.GetGramCats().empty());
    // The engine stays bound after a reset.
    goal.SetGoalType(1);
    goal.SetSubCptcSetLevelGroups(CCompetence::EO, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_3);
    // With engine level 3 under goal type 1, the minimum of group 1 is lifted from 1 to 4.
    EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::EO_LEX_PRON), 4);
    // The level is read when the groups are set, not when the goal is bound.
    engine = 2;
    goal.SetSubCptcSetLevelGroups(CCompetence::EO, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_3);
    // With engine level 2, group 1 stays at level 1.
    EXPECT_EQ(goal.GetCompetenceLevelMin(CCompetence::EO_LEX_PRON), 1);

    // One map only: a minimum without a maximum.
    CGoal half;
    half.SetSubCptcSetLevelGroups(CCompetence::EO, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_NONE);
    EXPECT_EQ(half.GetCompetenceLevelMin(CCompetence::EO_LEX_PRON), 1);
    // A minimum level alone does not make the goal non-empty.
    EXPECT_TRUE(half.IsEmpty());
    EXPECT_TRUE(CGoal().IsEmpty());
}

TEST(CGoal, FileLayoutAndStaleFiles)
{
    TestFolder folder;
    const CGoal goal = SmallGoal();
    // The lessons are passed in the order they are written: 1, 2, 3.
    ASSERT_TRUE(goal.Save(folder.Win(), kDate, {1, 2, 3}));
    EXPECT_EQ(folder.Get("Goal.dgn"), Text(Concat(kHead, kSmallGoal)));

    struct Case {
        const char* name;
        std::string file;  // "" missing
        CTime date;
        Lessons lessons;
        bool equal;        // loads as goal, else empty
        // The value Load must return: true when the file is absent or belongs to another date,
        // lesson list or version 5; false when the file must not be overwritten.
        bool result = true;
    };
    const std::string whole = Text(Concat(kHead, kSmallGoal));
    const Case cases[] = {
        {"same date and lessons", whole, kDate, {1, 2, 3}, true},
        {"lessons in another order", whole, kDate, {1, 3, 2}, false},
        {"fewer lessons", whole, kDate, {1, 2}, false},
        {"more lessons", whole, kDate, {1, 2, 3, 4}, false},
        {"another date", whole, CTime(0x12345679), {1, 2, 3}, false},
        {"version 5", "\x05" + whole.substr(1), kDate, {1, 2, 3}, false},
        {"missing file", "", kDate, {1, 2, 3}, false},
        // Any other version, or a stale file cut short, is refused: taken as
        // no goal, it would be overwritten at the next save.
        {"version 7", "\x07" + whole.substr(1), kDate, {1, 2, 3}, false, false},
        {"version 0", std::string(1, '\0') + whole.substr(1), kDate, {1, 2, 3}, false, false},
        {"stale, then truncated", Text(kHead).substr(0, 14), CTime(1), {1, 2, 3}, false, false},
        {"stale, cut in the goal", whole.substr(0, whole.size() - 1), CTime(1), {1, 2, 3}, false, false},
        {"lesson count 0xFFFFFFFF", Text({6, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), kDate,
         {1, 2, 3}, false, false},
    };
    for (const Case& c : cases) {
        TestFolder f;
        if (!c.file.empty()) f.Put("Goal.dgn", c.file);
        // Filled and given type 5 first, so each case shows Load clearing a goal it does not keep.
        CGoal loaded = SmallGoal();
        loaded.SetGoalType(5);
        EXPECT_EQ(loaded.Load(f.Win(), c.date, c.lessons), c.result) << c.name;
        if (c.equal) {
            EXPECT_EQ(loaded, goal) << c.name;
        } else {
            EXPECT_EQ(loaded, CGoal()) << c.name;
        }
    }
    // With a trailing backslash too.
    CGoal loaded;
    // The same folder with a trailing backslash loads the same goal.
    EXPECT_TRUE(loaded.Load(folder.WinFolder(), kDate, {1, 2, 3}));
    EXPECT_EQ(loaded, goal);
    // The empty goal of no lessons.
    ASSERT_TRUE(CGoal().Save(folder.WinFolder(), CTime(0), {}));
    // 34 bytes: version, date, lesson count 0 and goal type at 4 bytes each, then two flag bytes
    // and four empty list counts of 4 bytes each; only the version byte is non-zero.
    Bytes empty(34, 0);
    empty[0] = 6;
    EXPECT_EQ(folder.Get("Goal.dgn"), Text(empty));
}

TEST(CGoal, DamagedFiles)
{
    const Bytes whole = Concat(kHead, kSmallGoal);
    // Offsets past kHead.size() point at the list counts in kSmallGoal: the family count at 6
    // (after the 4-byte type and 2 flags), the category count at 18 and the minimum level count at
    // 26.
    Bytes hugeFamilies = whole;
    hugeFamilies[kHead.size() + 6] = 0xFF;
    hugeFamilies[kHead.size() + 7] = 0xFF;
    hugeFamilies[kHead.size() + 8] = 0xFF;
    hugeFamilies[kHead.size() + 9] = 0xFF;
    Bytes bigCategories = whole;
    bigCategories[kHead.size() + 18] = 0x00;
    bigCategories[kHead.size() + 19] = 0x00;
    bigCategories[kHead.size() + 20] = 0x00;
    bigCategories[kHead.size() + 21] = 0x10;  // 2^28 categories
    Bytes bigLevels = whole;
    bigLevels[kHead.size() + 26] = 0xFF;
    bigLevels[kHead.size() + 27] = 0xFF;
    bigLevels[kHead.size() + 28] = 0xFF;
    bigLevels[kHead.size() + 29] = 0x7F;
    struct Case { const char* name; Bytes bytes; };
    std::vector<Case> cases = {
        {"family count 0xFFFFFFFF", hugeFamilies},
        {"category count 2^28", bigCategories},
        {"minimum level count 2^31 - 1", bigLevels},
        {"version only", {6, 0, 0, 0}},
    };
    // Cuts right after the header, 5 and 12 bytes into the goal, and one byte short of the end.
    for (size_t cut : {kHead.size(), kHead.size() + 5, kHead.size() + 12, whole.size() - 1})
        cases.push_back({"truncated", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))});
    for (const Case& c : cases) {
        TestFolder f;
        f.Put("Goal.dgn", Text(c.bytes));
        CGoal goal = SmallGoal();
        bool loaded = true;
        // The test requires the largest single allocation during the load to stay below 64 KiB,
        // even when a count claims 0xFFFFFFFF entries.
        const size_t largest = LargestAllocationDuring([&] { loaded = goal.Load(f.Win(), kDate, {1, 2, 3}); });
        EXPECT_FALSE(loaded) << c.name << " " << c.bytes.size();
        // A refused file also empties the goal that was filled before the load.
        EXPECT_EQ(goal, CGoal()) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
    }
}

TEST(CGoal, SaveFailures)
{
    TestFolder folder;
    // An empty folder fails and writes nothing into the test folder.
    EXPECT_FALSE(SmallGoal().Save("", kDate, {1}));
    EXPECT_TRUE(folder.List().empty());

    // A failed save leaves the old file whole.
    ASSERT_TRUE(SmallGoal().Save(folder.Win(), kDate, {1, 2, 3}));
    const std::string old = folder.Get("Goal.dgn");
    CGoal other;
    other.SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_1);
    // With writes failing after 0, 10 and 40, each save fails, the old file stays whole and no
    // other file remains beside it.
    for (ULONGLONG after : {0ull, 10ull, 40ull}) {
        FileFaults::FailWritesAfter(after);
        EXPECT_FALSE(other.Save(folder.Win(), CTime(7), {9})) << after;
        FileFaults::Off();
        EXPECT_EQ(folder.Get("Goal.dgn"), old) << after;
        EXPECT_EQ(folder.List(), std::vector<std::string>{"Goal.dgn"}) << after;
    }
    // A longer old file leaves nothing of itself behind a shorter goal.
    ASSERT_TRUE(CGoal().Save(folder.Win(), CTime(0), {}));
    EXPECT_EQ(folder.Get("Goal.dgn").size(), 34u);
    // A folder that does not exist.
    EXPECT_FALSE(SmallGoal().Save(folder.Win("none"), kDate, {1}));
}
