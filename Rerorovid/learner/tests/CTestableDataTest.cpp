/*
 * Tests CTestableData against a temporary folder holding LSD<n>.ttb lesson-set files and
 * LDD<n>.ttb lesson tables under Diag. Load reads the saved sets. GetLessonSetID finds a set or
 * creates and saves one from the lesson tables. WrapAroundLessonNumSet and GetLessonOrder walk a
 * set's lessons. BuildMatchingGoalData filters a set's elements by a goal, using glossary and
 * grammar content for levels, families and categories. Each test writes its files before Load and
 * queries afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CTestableData.h"
#include "TestFolder.h"

namespace {

using Lessons = std::vector<DWORD>;

TEST(CTestableData, OneSetPerCombination)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTTBDetailedData lesson;
    lesson.AddLexRecord(7, 2, CCompetence::CO_LEX);
    ASSERT_TRUE(lesson.Save(folder.Win("Diag\\LDD2.ttb")));

    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), nullptr, nullptr));
    // Order and duplicates do not matter: {3,1,2} and {1,2,3,3} both name the lesson set {1,2,3},
    // which is created here as ID 0.
    EXPECT_EQ(data.GetLessonSetID({3, 1, 2}), 0u);
    EXPECT_EQ(data.GetLessonSetID({1, 2, 3, 3}), 0u);
    // Creating the set saves it at once as LSD0.ttb beside the lesson table it was built from.
    EXPECT_EQ(folder.List("Diag"), (std::vector<std::string>{"LDD2.ttb", "LSD0.ttb"}));
    const CTTBLessonSetData* set = data.GetLessonSetData(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_LessonNums, (std::set<DWORD>{1, 2, 3}));
    // Only lesson 2 has a table, so the set's detailed data is exactly lesson 2's.
    EXPECT_EQ(set->m_DetailedData, lesson);
    EXPECT_EQ(data.GetLessonSetID({4}), 1u);
    EXPECT_EQ(data.GetLessonSetID({5}), 2u);
    EXPECT_EQ(data.GetLessonSetData(3), nullptr);
    EXPECT_TRUE(data.LessonIsInSet(2, 0));
    EXPECT_FALSE(data.LessonIsInSet(4, 0));
    // An unknown set ID answers false rather than failing.
    EXPECT_FALSE(data.LessonIsInSet(4, 7));
    EXPECT_NE(data.GetLessonSetDataDate(0).GetTime(), 0);
    // An unknown set ID gives a zero time.
    EXPECT_EQ(data.GetLessonSetDataDate(9).GetTime(), 0);

    CTestableData again;
    // A fresh load finds the three saved sets LSD0 to LSD2, so the next new combination gets ID 3.
    ASSERT_TRUE(again.Load(folder.WinFolder(), nullptr, nullptr));
    ASSERT_NE(again.GetLessonSetData(2), nullptr);
    EXPECT_EQ(*again.GetLessonSetData(0), *set);
    EXPECT_EQ(again.GetLessonSetID({6}), 3u);
}

TEST(CTestableData, ANewSetTellsTheLessonTablesItCannotRead)
{
    // Lesson 1 has a table, 2 none, 3 a damaged one: the set holds lesson 1's
    // data, and only lesson 3's table is told, with its reason.
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTTBDetailedData lesson;
    lesson.AddLexRecord(7, 2, CCompetence::CO_LEX);
    ASSERT_TRUE(lesson.Save(folder.Win("Diag\\LDD1.ttb")));
    // A short file that the reader reports as ending early.
    folder.Put("Diag/LDD3.ttb", std::string("\x03\0\0\0\x05", 5));
    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), nullptr, nullptr));
    std::vector<FailureCause> unreadable;
    // Only tables that exist but fail to read are reported; the missing LDD2 is passed over
    // silently.
    EXPECT_EQ(data.GetLessonSetID({1, 2, 3}, &unreadable), 0u);
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].file, folder.Win("Diag\\LDD3.ttb"));
    EXPECT_EQ(unreadable[0].reason, "the file ends early (truncated or damaged)");
    ASSERT_NE(data.GetLessonSetData(0), nullptr);
    EXPECT_EQ(data.GetLessonSetData(0)->m_DetailedData, lesson);
    // A set that exists already reads no table.
    unreadable.clear();
    // The same lessons in another order resolve to the existing set.
    EXPECT_EQ(data.GetLessonSetID({3, 2, 1}, &unreadable), 0u);
    EXPECT_TRUE(unreadable.empty());
}

// LSD2 sits behind a missing LSD1, so Load stops after LSD0 and ignores it. The next new set
// therefore gets ID 1.
TEST(CTestableData, LoadStopsAtTheFirstGapOrBadFile)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTTBLessonSetData set;
    set.m_LessonNums = {1};
    ASSERT_TRUE(set.Save(folder.Win("Diag\\LSD0.ttb")));
    ASSERT_TRUE(set.Save(folder.Win("Diag\\LSD2.ttb")));
    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), nullptr, nullptr));
    EXPECT_NE(data.GetLessonSetData(0), nullptr);
    EXPECT_EQ(data.GetLessonSetData(2), nullptr);
    EXPECT_EQ(data.GetLessonSetID({9}), 1u);

    // A damaged LSD1 makes Load fail, but the set already read from LSD0 stays loaded.
    folder.Put("Diag/LSD1.ttb", std::string("\x03\0\0\0\xff\xff", 6));
    CTestableData damaged;
    EXPECT_FALSE(damaged.Load(folder.Win(), nullptr, nullptr));
    EXPECT_NE(damaged.GetLessonSetData(0), nullptr);
    EXPECT_FALSE(damaged.Load("", nullptr, nullptr));
}

// Worked case: {a..f, s1, s2} is ordered s1, a, b, c, d, s2, e, f. The first special lesson leads,
// the next comes after four ordinary lessons, and ordinary lessons come sorted. A special whose
// slot lies past the end is appended.
TEST(CTestableData, WrapAroundLessonNumSet)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), nullptr, nullptr));
    const DWORD a = 110001000, b = 110002000, c = 110003000, d = 110004000, e = 110005000, f = 110006000;
    const DWORD s1 = 110020000, s2 = 110021000, s3 = 110099000;
    struct Case {
        const char* name;
        Lessons set;
        std::vector<DWORD> order;  // the working order, walked from 0
    };
    const Case cases[] = {
        {"two ordinary lessons", {b, a}, {a, b}},
        {"one special comes first", {a, b, s1}, {s1, a, b}},
        {"then after every four others", {a, b, c, d, e, f, s1, s2}, {s1, a, b, c, d, s2, e, f}},
        {"a place past the end is appended", {a, b, s1, s2, s3}, {s1, a, b, s2, s3}},
        {"specials only", {s2, s1}, {s1, s2}},
    };
    for (const Case& c : cases) {
        const DWORD id = data.GetLessonSetID(c.set);
        std::vector<DWORD> walked;
        DWORD n = 0;
        // Each call returns the lesson after n in the working order, starting from 0. Making
        // size()+1 calls shows the last lesson wrapping back to the first.
        for (size_t i = 0; i <= c.order.size(); ++i) walked.push_back(n = data.WrapAroundLessonNumSet(id, n));
        std::vector<DWORD> expected = c.order;
        expected.push_back(c.order.front());
        EXPECT_EQ(walked, expected) << c.name;
        // A lesson number not in the set gives 0xFFFFFFFF.
        EXPECT_EQ(data.WrapAroundLessonNumSet(id, 999), 0xFFFFFFFFu) << c.name;
        std::vector<DWORD> order;
        data.GetLessonOrder(id, &order);
        EXPECT_EQ(order, c.order) << c.name;
    }
    std::vector<DWORD> order{a};
    // An unknown set clears the output rather than leaving the earlier {a} in place.
    data.GetLessonOrder(77, &order);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(CTestableData::WrapAround(order, 0), 0xFFFFFFFFu);
    // An empty set and an unknown set both give 0xFFFFFFFF.
    EXPECT_EQ(data.WrapAroundLessonNumSet(data.GetLessonSetID({}), 0), 0xFFFFFFFFu);
    EXPECT_EQ(data.WrapAroundLessonNumSet(77, 0), 0xFFFFFFFFu);
}

}  // namespace

namespace {

// Glossary: FN 10 level 2 in family 120000 twice, FN 11 level 2 without family,
// FN 12 level 5 in family 130000, FN 13 level 1 in family 0. Grammar: sub-point
// 1203 level 2 in category 3000000, sub-point 1204 level 2 in category 0.
struct Content {
    CGloV6Impl glossary;
    CGramV6Impl grammar;
    Content()
    {
        auto fn = [](WORD id, BYTE level, std::vector<DWORD> fams) {
            CGloFN f(id);
            f.m_bKind = 1;
            f.m_bLevel = level;
            f.m_SemFamilies = std::move(fams);
            return f;
        };
        // FN 10's codes 120001 and 120002 both count under family 120000, and FN 13's code 5
        // counts under family 0, as the expected counts below show.
        glossary.AddFNs({fn(10, 2, {120001, 120002}), fn(11, 2, {}), fn(12, 5, {130000}), fn(13, 1, {5})});
        auto sp = [](DWORD id, BYTE level, DWORD category) {
            CGramSubpoint s(id);
            s.m_bLevel = level;
            s.m_dwCategory = category;
            return s;
        };
        // Category 3000123 counts under 3000000.
        grammar.AddSubpoints({sp(1203, 2, 3000123), sp(1204, 2, 0)});
    }
};

TEST(CTestableData, CountingRules)
{
    using C = CCompetence;
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTTBDetailedData lesson;
    // Each FN gets a level-1 record, and FN 10 also gets a level-2 record. The gram records 120305
    // and 120401 belong to sub-points 1203 and 1204.
    for (WORD f : {10, 11, 12, 13}) lesson.AddLexRecord(f, 1, C::CE_LEX);
    lesson.AddLexRecord(10, 2, C::CE_LEX);
    lesson.AddGramRecord(120305, C::CO_GRAM);
    lesson.AddGramRecord(120401, C::CO_GRAM);
    ASSERT_TRUE(lesson.Save(folder.Win("Diag\\LDD1.ttb")));

    Content content;
    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), &content.glossary, &content.grammar));
    const DWORD id = data.GetLessonSetID({1});
    const CTTBLessonSetData* set = data.GetLessonSetData(id);
    ASSERT_NE(set, nullptr);
    CTTBElementCounts expected;
    // Counts are keyed by the glossary level, not the record's level. FN 10 and FN 11 are both
    // glossary level 2, and FN 10's two records count once here.
    expected.m_LexCounts[C::CE_LEX][2] = 2;  // FN 11 counts without a family
    expected.m_LexCounts[C::CE_LEX][5] = 1;
    expected.m_LexCounts[C::CE_LEX][1] = 1;
    // In the family counts, FN 10 is counted once per family code, so family 120000 gets 2. FN 11
    // has no family and appears only in m_LexCounts.
    expected.m_LexSemFamCounts[120000][C::CE_LEX][2] = 2;  // two codes of one family
    expected.m_LexSemFamCounts[130000][C::CE_LEX][5] = 1;
    expected.m_LexSemFamCounts[0][C::CE_LEX][1] = 1;
    expected.m_GramCatCounts[3000000][C::CO_GRAM][2] = 1;
    expected.m_GramCatCounts[0][C::CO_GRAM][2] = 1;
    expected.m_GramCounts[C::CO_GRAM][2] = 2;
    EXPECT_EQ(set->m_ElementCounts, expected);

    // A goal of levels 1 to 3 taking every family and category.
    CGoal goal;
    goal.SetGoalType(CGoal::TYPE(0));
    goal.SetSubCptcSetLevelGroups(C::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
    CTTBMatchingGoalData out;
    out.m_FNs = {99};
    // An unknown set ID fails and leaves the output untouched.
    EXPECT_FALSE(data.BuildMatchingGoalData(folder.Win(), 7, &goal, &out));
    EXPECT_EQ(out.m_FNs, std::set<WORD>{99});
    ASSERT_TRUE(data.BuildMatchingGoalData(folder.WinFolder(), id, &goal, &out));
    EXPECT_EQ(out.m_FNs, std::set<WORD>{10});  // not 11 (no family), 12 (level 5) nor 13 (family 0)
    EXPECT_EQ(out.m_SPs, std::set<DWORD>{1203});
    CTTBElementCounts goalCounts;
    goalCounts.m_LexCounts[C::CE_LEX][2] = 1;
    // The family count keeps both codes of FN 10, while the plain level count holds FN 10 once.
    goalCounts.m_LexSemFamCounts[120000][C::CE_LEX][2] = 2;
    goalCounts.m_GramCatCounts[3000000][C::CO_GRAM][2] = 1;
    goalCounts.m_GramCounts[C::CO_GRAM][2] = 1;
    EXPECT_EQ(out.m_ElementCounts, goalCounts);
    CTTBDetailedData taken;
    taken.AddLexRecord(10, 1, C::CE_LEX);
    taken.AddLexRecord(10, 2, C::CE_LEX);
    taken.AddGramRecord(120305, C::CO_GRAM);
    // The goal's detailed data keeps every record of the chosen elements, both of FN 10's and
    // sub-point 1203's.
    EXPECT_EQ(out.m_DetailedData, taken);
    // Building also writes MatchingG.ttb, at the folder root rather than under Diag.
    EXPECT_TRUE(folder.Has("MatchingG.ttb"));
}

}  // namespace
