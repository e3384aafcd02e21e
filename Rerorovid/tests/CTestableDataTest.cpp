/*
 * Checks the lesson-set store: lesson files in a Diag folder are read by Load, each distinct set
 * of lesson numbers gets a numeric set id and its own saved LSD file, and WrapAroundLessonNumSet
 * walks a set's lessons in working order. Every test works in a fresh TestFolder, and a second
 * CTestableData loading the same folder shows what was saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTestableData.h"
#include "TestFolder.h"

namespace {

using Lessons = std::vector<DWORD>;

// Asking for the set {3, 1, 2} creates set 0, writes LSD0.ttb beside the lesson file and copies
// lesson 2's detailed data into the set. Order and duplicates do not matter, so {1, 2, 3, 3} gets
// the same id. Each new set takes the next id, and an unknown id gives null or a zero date.
TEST(CTestableData, OneSetPerCombination)
{
    TestFolder folder;
    folder.MakeFolder("Diag");
    CTTBDetailedData lesson;
    lesson.AddLexRecord(7, 2, CCompetence::CO_LEX);
    ASSERT_TRUE(lesson.Save(folder.Win("Diag\\LDD2.ttb")));

    CTestableData data;
    ASSERT_TRUE(data.Load(folder.Win(), nullptr, nullptr));
    EXPECT_EQ(data.GetLessonSetID({3, 1, 2}), 0u);
    EXPECT_EQ(data.GetLessonSetID({1, 2, 3, 3}), 0u);
    EXPECT_EQ(folder.List("Diag"), (std::vector<std::string>{"LDD2.ttb", "LSD0.ttb"}));
    const CTTBLessonSetData* set = data.GetLessonSetData(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_LessonNums, (std::set<DWORD>{1, 2, 3}));
    EXPECT_EQ(set->m_DetailedData, lesson);
    EXPECT_EQ(data.GetLessonSetID({4}), 1u);
    EXPECT_EQ(data.GetLessonSetID({5}), 2u);
    EXPECT_EQ(data.GetLessonSetData(3), nullptr);
    EXPECT_TRUE(data.LessonIsInSet(2, 0));
    EXPECT_FALSE(data.LessonIsInSet(4, 0));
    EXPECT_FALSE(data.LessonIsInSet(4, 7));
    EXPECT_NE(data.GetLessonSetDataDate(0).GetTime(), 0);
    EXPECT_EQ(data.GetLessonSetDataDate(9).GetTime(), 0);

    CTestableData again;
    // A fresh load finds sets 0 to 2 again, so the next new set gets id 3.
    ASSERT_TRUE(again.Load(folder.WinFolder(), nullptr, nullptr));
    ASSERT_NE(again.GetLessonSetData(2), nullptr);
    EXPECT_EQ(*again.GetLessonSetData(0), *set);
    EXPECT_EQ(again.GetLessonSetID({6}), 3u);
}

// Load reads LSD files in numbered order and stops at the first missing number: with LSD1 absent,
// LSD2 is never read and the next new set gets id 1.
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

    // A short, unreadable LSD1 makes Load return false, yet set 0, read before it, stays loaded.
    folder.Put("Diag/LSD1.ttb", std::string("\x03\0\0\0\xff\xff", 6));
    CTestableData damaged;
    EXPECT_FALSE(damaged.Load(folder.Win(), nullptr, nullptr));
    EXPECT_NE(damaged.GetLessonSetData(0), nullptr);
    EXPECT_FALSE(damaged.Load("", nullptr, nullptr));
}

// s1 to s3 are the lessons the case names call special. The working order puts the first special
// first, then the next one after every four other lessons, and appends a special whose place falls
// past the end. Walking starts from 0 and wraps back to the first lesson.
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
        // The loop takes order.size() + 1 steps, so its last step must wrap back to the first
        // lesson.
        for (size_t i = 0; i <= c.order.size(); ++i) walked.push_back(n = data.WrapAroundLessonNumSet(id, n));
        std::vector<DWORD> expected = c.order;
        expected.push_back(c.order.front());
        EXPECT_EQ(walked, expected) << c.name;
        // A lesson outside the set, an empty set and an unknown set id all answer 0xFFFFFFFF.
        EXPECT_EQ(data.WrapAroundLessonNumSet(id, 999), 0xFFFFFFFFu) << c.name;
    }
    EXPECT_EQ(data.WrapAroundLessonNumSet(data.GetLessonSetID({}), 0), 0xFFFFFFFFu);
    EXPECT_EQ(data.WrapAroundLessonNumSet(77, 0), 0xFFFFFFFFu);
}

}  // namespace
