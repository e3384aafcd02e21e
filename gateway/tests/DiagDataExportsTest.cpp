// cgOpenDiagData, cgCloseDiagData and the getters that lend a discipline's
// lesson data, testable data, glossary, grammar and the classification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CClassV6.h"
#include "CGloSound.h"
#include "CGloV6.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "GatewayTestSupport.h"

using namespace gatewaytest;

namespace {

constexpr DWORD kLevel2Lesson = 210001000;  // level 2, lesson 10001

// Lesson 210001000 with one dialogue item, in rel's "Diag\".
void WriteLesson(const CourseTree& tree, const std::string& rel)
{
    // The Diag folder is made before the save, which is handed only rel's Windows-style path.
    tree.folder.MakeFolder(rel + "/Diag");
    CLessonsData store;
    // GetLessons gives a const map, so the cast is what lets this helper fill it; operator[] makes
    // the lesson, act-type and item entries, and Init gives the item the same lesson id, act type
    // and number it is keyed by.
    auto& lessons = const_cast<CLessonsData::LessonMap&>(store.GetLessons());
    lessons[kLevel2Lesson][CDiagActTypes::Dialogue][1].Init(kLevel2Lesson, CDiagActTypes::Dialogue, 1);
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a failed save.
    ASSERT_TRUE(store.SaveLessonData(kLevel2Lesson, tree.folder.Win(rel)));
}

// An item file that no load accepts (version 1).
void WriteBadLesson(const CourseTree& tree, const std::string& rel)
{
    tree.folder.MakeFolder(rel + "/Diag");
    // The length 8 is needed because the literal holds NUL bytes; without it the string would stop
    // after the first byte.
    tree.folder.Put(rel + "/Diag/AI210002000.dgn", std::string("\x01\0\0\0\0\0\0\0", 8));
}

size_t LessonCount(DWORD id)
{
    const CDisciplineKey key = Key(id);
    const CLessonsData* lessons = cgGetDiagLessonsData(&key);
    // 99 when nothing is lent, so a missing object never passes as an expected count of 0 or 1.
    return lessons ? lessons->GetLessons().size() : 99;
}

}  // namespace

TEST(cgOpenDiagData, NoDiscipline)
{
    // The course state belongs to the process, so a course left open by an earlier test is closed
    // first.
    cgClose();
    // With no course open, id 0 has nothing to load and succeeds, while a named id fails whatever
    // the level or check flag.
    EXPECT_TRUE(cgOpenDiagData(0, 0, 0)) << "no load expected, none made";
    EXPECT_FALSE(cgOpenDiagData(5, 0, 0));
    EXPECT_FALSE(cgOpenDiagData(5, 2, 1));
    EXPECT_TRUE(cgCloseDiagData());
    // With no course open, every getter lends nothing.
    const CDisciplineKey key = Key(0);
    EXPECT_EQ(cgGetDiagLessonsData(&key), nullptr);
    EXPECT_EQ(cgGetDiagTestableData(&key), nullptr);
    EXPECT_EQ(cgGetGlossary(&key), nullptr);
    EXPECT_EQ(cgGetGrammar(&key), nullptr);
}

TEST(cgOpenDiagData, LoadingCounts)
{
    const struct {
        const char* name;
        bool badSecond;  // discipline 2's lesson files do not load
        DWORD id;
        BYTE level;
        bool result;
        // The lesson counts each discipline should report after the open call.
        size_t lessons1, lessons2;
    } cases[] = {
        {"all: an empty Diag folder loads", false, 0, 0, true, 1, 0},
        {"discipline 1", false, 1, 0, true, 1, 0},
        {"discipline 2 alone", false, 2, 0, true, 0, 0},
        {"level 3: no lesson, still loaded", false, 0, 3, true, 0, 0},
        {"an unknown id", false, 9, 0, false, 0, 0},
        {"all, the second failing", true, 0, 0, false, 1, 0},
        {"the first alone while the second fails", true, 1, 0, true, 1, 0},
        {"the failing one", true, 2, 0, false, 0, 0},
    };
    // Each case gets a fresh tree: only D001 holds the level-2 lesson, D002 exists with no Diag
    // folder, and in the bad cases it holds the unloadable item file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CourseTree tree;
        tree.Ini(Join({Section(1, "1", "0"), Section(2, "2", "0")}));
        WriteLesson(tree, "course/D001");
        tree.Discipline(2);
        if (c.badSecond) WriteBadLesson(tree, "course/D002");
        CloseAtEnd close;
        ASSERT_TRUE(cgOpen(tree.Root(), 0));
        // Taken after cgOpen so that only the diag calls are compared: loading and closing them
        // must write nothing into the tree.
        const auto before = tree.folder.Snapshot();
        EXPECT_EQ(cgOpenDiagData(c.id, c.level, 0), c.result);
        EXPECT_EQ(LessonCount(1), c.lessons1);
        EXPECT_EQ(LessonCount(2), c.lessons2);
        // The lesson data has the discipline's glossary and grammar.
        const CDisciplineKey one = Key(1);
        // Only when discipline 1 took part in the load are its lesson data checked for the shared
        // glossary and grammar; 14 is the Param that Section writes by default.
        if (c.id == 0 || c.id == 1) {
            EXPECT_EQ(cgGetDiagLessonsData(&one)->GetGloV6Ptr(), cgGetGlossary(&one));
            EXPECT_EQ(cgGetDiagLessonsData(&one)->GetGramV6Ptr(), cgGetGrammar(&one));
            EXPECT_EQ(cgGetDiagLessonsData(&one)->GetLessonsLanguage(), 14);
        }
        // Closing empties every discipline's objects; they stay lent.
        EXPECT_TRUE(cgCloseDiagData());
        EXPECT_EQ(LessonCount(1), 0u);
        EXPECT_EQ(LessonCount(2), 0u);
        // After closing, the lent object is still returned but reads level 255.
        EXPECT_EQ(cgGetDiagLessonsData(&one)->GetLevel(), 255);
        EXPECT_EQ(tree.folder.Snapshot(), before);
    }
}

// With check only, the first matching discipline alone answers.
TEST(cgOpenDiagData, CheckOnlyAsksTheFirst)
{
    const struct {
        const char* name;
        bool lessonsFirst;  // the first section's discipline has the level-2 lesson
        DWORD id;
        BYTE level;
        bool result;
    } cases[] = {
        {"all: the first has none", false, 0, 2, false},
        {"all: the first has one", true, 0, 2, true},
        {"the second by id", false, 2, 2, true},
        {"the first by id", false, 1, 2, false},
        {"another level", true, 0, 3, false},
        {"every level", true, 0, 0, true},
        {"an unknown id", true, 5, 2, false},
    };
    // The lesson sits in D002 or D001, and every discipline has a folder; with check only, "all"
    // is decided by the first section's discipline even when the second one has the lesson.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CourseTree tree;
        tree.Ini(Join({Section(1, "1", "0"), Section(2, "2", "0")}));
        tree.Discipline(1);
        tree.Discipline(2);
        WriteLesson(tree, c.lessonsFirst ? "course/D001" : "course/D002");
        CloseAtEnd close;
        ASSERT_TRUE(cgOpen(tree.Root(), 0));
        // The third argument asks for a check only.
        EXPECT_EQ(cgOpenDiagData(c.id, c.level, 1), c.result);
        // Nothing was loaded.
        EXPECT_EQ(LessonCount(1), 0u);
        EXPECT_EQ(LessonCount(2), 0u);
    }
}

TEST(cgGetGlossary, SoundPathFormatAndGrammarFolder)
{
    const struct {
        const char* name;
        DWORD rootKind;
        std::string sound;
        std::string grammar;
    } cases[] = {
        {"URL root", 1, "http://h/d1/C0000/r0001001/Q%d/%03d/%02d.swf", "http://h/d1/C0000\\r0001002"},
        {"UNC root", 2, "\\\\srv\\d1\\C0000\\r0001001\\Q%d\\%03d\\%02d.swf", "\\\\srv\\d1\\C0000\\r0001002"},
        {"Local root", 0, "", "<local>C0000\\r0001002"},
        {"another root kind", 7, "", "<local>C0000\\r0001002"},
        {"URL root again", 1, "http://h/d1/C0000/r0001001/Q%d/%03d/%02d.swf", "http://h/d1/C0000\\r0001002"},
    };
    CourseTree tree;
    // One discipline with language 14 and both a UNC and a URL root, so each root kind has text to
    // build from.
    tree.Ini(Section(1, "1", "0", "14", {"UNC=\\\\srv\\d1", "URL=http://h/d1/"}));
    // The grammar's media root for a local key is the course root plus the discipline's folder,
    // with a trailing backslash.
    const std::string local = std::string(tree.Root().c_str()) + "\\D001\\";
    CloseAtEnd close;
    ASSERT_TRUE(cgOpen(tree.Root(), 0));
    const CDisciplineKey any = Key(1);
    CGloV6* glossary = cgGetGlossary(&any);
    CGramV6* grammar = cgGetGrammar(&any);
    ASSERT_NE(glossary, nullptr);
    ASSERT_NE(grammar, nullptr);
    EXPECT_EQ(glossary->m_Language, 14);
    // Each call sets the one object's format: the last call decides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CDisciplineKey key = Key(1, c.rootKind);
        EXPECT_EQ(cgGetGlossary(&key), glossary);
        EXPECT_EQ(std::string(glossary->m_SoundPathPattern.c_str()), c.sound);
        EXPECT_EQ(cgGetGrammar(&key), grammar);
        std::string expected = c.grammar;
        if (expected.rfind("<local>", 0) == 0) expected.replace(0, 7, local);
        EXPECT_EQ(std::string(static_cast<CGramV6Impl*>(grammar)->GetMediaRoot().c_str()), expected);
    }
    // Discipline 2 has no section, and a null key is accepted, so both lend nothing.
    const CDisciplineKey unknown = Key(2, 1);
    EXPECT_EQ(cgGetGlossary(&unknown), nullptr);
    EXPECT_EQ(cgGetGrammar(&unknown), nullptr);
    EXPECT_EQ(cgGetGlossary(nullptr), nullptr);
    EXPECT_EQ(cgGetGrammar(nullptr), nullptr);
    // A format the unknown key did not touch.
    EXPECT_EQ(std::string(glossary->m_SoundPathPattern.c_str()), cases[4].sound);
}

// A root is text of Content.ini, not a format: its '%' signs (a URL's
// escapes, a folder's name) stay as written in the sound paths.
TEST(cgGetGlossary, PercentSignsOfARootStayAsWritten)
{
    CourseTree tree;
    // A folder name with "%s", "%20" and a trailing '%', none of which may be read as a
    // conversion.
    const std::string sounds = "snd%s%20x 100%";
    tree.Ini(Section(1, "1", "0", "14",
                     {"UNC=" + std::string(tree.folder.Win(sounds).c_str()), "URL=http://h/My%20Course/%d/"}));
    tree.folder.MakeFolder(sounds + "/C0000/r0001001/Q2/001");
    tree.folder.Put(sounds + "/C0000/r0001001/Q2/001/05.swf", "S");
    CloseAtEnd close;
    ASSERT_TRUE(cgOpen(tree.Root(), 0));

    const CDisciplineKey url = Key(1, CDisciplineKey::ROOT_URL);
    CGloV6* glossary = cgGetGlossary(&url);
    ASSERT_NE(glossary, nullptr);
    // The root's own '%' signs come out doubled, so only the Q%d, %03d and %02d the gateway
    // appends are conversions.
    EXPECT_EQ(std::string(glossary->m_SoundPathPattern.c_str()),
              "http://h/My%%20Course/%%d/C0000/r0001001/Q%d/%03d/%02d.swf");

    const CDisciplineKey unc = Key(1, CDisciplineKey::ROOT_UNC);
    // The same glossary object as the URL key's, now formatted for the UNC root; the sound is put
    // straight into its set.
    auto* impl = static_cast<CGloV6Impl*>(cgGetGlossary(&unc));
    CGloSound sound(105);
    sound.m_bKind = 4;  // available
    impl->m_Sounds.insert(sound);
    // Sound 105 at quality 2 is expected in the Q2\001\05.swf that was put under the UNC root.
    EXPECT_EQ(std::string(impl->GetSoundFile(105, 2).c_str()),
              std::string(tree.folder.Win(sounds + "\\C0000\\r0001001\\Q2\\001\\05.swf").c_str()));
}

TEST(cgGetClassification, OnePointer)
{
    // The classification is lent even before any course is open, and the pointer must not change
    // across open and close.
    CClassV6* before = cgGetClassification();
    ASSERT_NE(before, nullptr);
    CourseTree tree;
    tree.Ini(Join({Section(1, "1", "0"), Section(2, "2", "0")}));
    {
        CloseAtEnd close;
        ASSERT_TRUE(cgOpen(tree.Root(), 0));
        EXPECT_EQ(cgGetClassification(), before);
        // Every glossary has the process's classification.
        for (DWORD id : {1u, 2u}) {
            const CDisciplineKey key = Key(id);
            EXPECT_EQ(cgGetGlossary(&key)->m_pClassification, before);
        }
    }
    EXPECT_EQ(cgGetClassification(), before);
}

TEST(cgGetDiagLessonsData, Lending)
{
    CourseTree tree;
    tree.Ini(Join({Section(1, "1", "0"), Section(2, "2", "0")}));
    CloseAtEnd close;
    ASSERT_TRUE(cgOpen(tree.Root(), 0));
    // Root kind 2 on discipline 1 shows that the root kind does not pick a different lesson
    // object.
    const CDisciplineKey one = Key(1, 2), two = Key(2), unknown = Key(3);
    ASSERT_NE(cgGetDiagLessonsData(&one), nullptr);
    ASSERT_NE(cgGetDiagTestableData(&one), nullptr);
    EXPECT_NE(cgGetDiagLessonsData(&one), cgGetDiagLessonsData(&two));
    EXPECT_NE(cgGetDiagTestableData(&one), cgGetDiagTestableData(&two));
    // Repeated calls lend the same object, not a new one.
    EXPECT_EQ(cgGetDiagLessonsData(&one), cgGetDiagLessonsData(&one));
    EXPECT_EQ(cgGetDiagLessonsData(&unknown), nullptr);
    EXPECT_EQ(cgGetDiagTestableData(&unknown), nullptr);
    EXPECT_EQ(cgGetDiagLessonsData(nullptr), nullptr);
    EXPECT_EQ(cgGetDiagTestableData(nullptr), nullptr);
}
