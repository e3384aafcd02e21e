#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisBench.h"
#include "CDestination.h"
#include "CGloFN.h"
#include "FileFaults.h"

namespace {

using namespace diagtest;
using analysistest::Link;
using ID = CDiagActTypes::ID;

// Lesson kL2a holds, besides the course's dialogues 1 and 2 and dictation 1,
// a hangman and a word association whose text holds FN 1; lesson kL2b a
// hangman too. FN 1 is a level-1 word of the goal still to test in written
// comprehension.
void AddItems(CLessonsData::LessonMap& map)
{
    for (DWORD lesson : {kL2a, kL2b}) {
        CActItem& hangman = map[lesson][CDiagActTypes::Hangman][1];
        hangman.Init(lesson, CDiagActTypes::Hangman, 1);
        hangman.m_LexLinks.insert(Link(CContexte::MakeMysteriousPhraseCode(1, 1, 1), 1));
    }
    CActItem& pairs = map[kL2a][CDiagActTypes::WordAssociation][1];
    pairs.Init(kL2a, CDiagActTypes::WordAssociation, 1);
    pairs.m_LexLinks.insert(Link(CContexte::MakeWordAssociationCode(1, 0, 1, 1), 1));
}

struct Chooser {
    explicit Chooser(bool wantWord = true) : course(AddItems)
    {
        CGloFN fn;
        fn.m_wId = 1;
        fn.m_bKind = 1;
        fn.m_bLevel = 1;
        fn.m_wWritingId = 1001;
        fn.m_wSoundId = 2001;
        course.glossary.AddFNs({fn});
        EXPECT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, Harness()));
        settings.Init(VelmoraKeys, true, "");
        if (!wantWord) return;
        engine().GetGoal()->SetSubCptcSetLevelGroups(CCompetence::CE, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_1);
        auto& goal = const_cast<CTTBMatchingGoalData&>(engine().GetMatchingGoalData());
        goal.m_FNs.insert(1);
        goal.m_DetailedData.AddLexRecord(1, 1001, CCompetence::CE_LEX);
        goal.m_ElementCounts.m_LexCounts[CCompetence::CE_LEX][1] = 1;
        engine().RebuildSyntheticProfile();
    }
    CDiagnosis& engine() { return *h.engine(); }
    // The destination number of dialogue 1 of lesson kL2a.
    LONG DialogueId() const
    {
        const CActItem* item = nullptr;
        WORD next = 0;
        course.lessons.GetActivityItem(kL2a, CDiagActTypes::Dialogue, 1, &item, &next);
        return item ? static_cast<LONG>(CLessonsData::GetExerciseIdV6(item)) : -2;
    }
    bool Next(CDiagnosisInt::NEXT_ACT_PARAM request, ID type = ID(23))
    {
        sink.lines.clear();
        destination.m_Lieu = CDestination::LIEU_VIDEO;
        destination.m_Number = destination.m_Number2 = destination.m_Number3 = 5;
        return engine().GetNextActivity(request, type, &destination, &settings, &reached);
    }
    bool Traced(const std::string& line) const
    {
        return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
    }
    void Done(DWORD lesson, ID type, WORD item, int state = CDoneActivity::VIEWED)
    {
        // Entered first, then done: the done one goes to the recent list.
        CActReport& report = engine().GetActReport();
        if (!report.FindRecord(lesson, type, item)) report.AddRecord(CDoneActivity(lesson, type, item), false, true);
        report.AddRecord(CDoneActivity(lesson, type, item, state, CTime(1000000000)), true, false);
    }

    RecordingSink sink;
    SinkScope scope{&sink};
    Course course;
    HandleScope h;
    CVelmoraParms settings;
    CDestination destination;
    bool reached = false;
};

TEST(CDiagnosisChoice, GoalReached)
{
    Chooser c(false);
    EXPECT_FALSE(c.Next(CDiagnosisInt::NEXT_ACTIVITY));
    EXPECT_TRUE(c.reached);
    EXPECT_EQ(c.destination.m_Lieu, CDestination::LIEU_NONE);
    EXPECT_EQ(c.destination.m_Number, -1);
    EXPECT_EQ(c.destination.m_Number2, -1);
    EXPECT_EQ(c.destination.m_Number3, -1);
}

TEST(CDiagnosisChoice, DialogueFirst)
{
    Chooser c;
    const DWORD lesson = c.engine().GetCurrentLesson();
    ASSERT_EQ(lesson, kL2a);
    // Dialogue 1 never viewed: proposed whatever type is asked.
    for (auto request : {CDiagnosisInt::NEXT_ACTIVITY, CDiagnosisInt::PRECISE_ACT_TYPE}) {
        EXPECT_TRUE(c.Next(request, CDiagActTypes::Hangman)) << request;
        EXPECT_FALSE(c.reached);
        EXPECT_EQ(c.destination.m_Lieu, CDestination::LIEU_DIALOGUE) << request;
        EXPECT_EQ(c.destination.m_Number, c.DialogueId()) << request;
        EXPECT_TRUE(c.Traced("T:Dialog needed first. From the question 1.")) << request;
        EXPECT_EQ(c.engine().GetCurrentLesson(), kL2a);
    }
    // Once it was viewed, the hangman asked for.
    c.Done(kL2a, CDiagActTypes::Dialogue, 1);
    EXPECT_TRUE(c.Next(CDiagnosisInt::PRECISE_ACT_TYPE, CDiagActTypes::Hangman));
    EXPECT_EQ(CDiagActTypes::FromLieu(c.destination.m_Lieu), CDiagActTypes::Hangman) << c.destination.Format().c_str();
    EXPECT_TRUE(c.Traced("T:Important criterion : precise act. wanted"));
    // Each lesson is scanned once while the levels stay.
    const auto scans = [&] {
        return std::count_if(c.sink.lines.begin(), c.sink.lines.end(),
                             [](const std::string& l) { return l.find("UpdateRelevantExoList for") != std::string::npos; });
    };
    EXPECT_EQ(scans(), 0);
}

// A lesson scan whose report cannot be saved, or a new current lesson that
// cannot be, ends the choice: false, traced, nothing written. The same choice
// goes through once the disk has room.
TEST(CDiagnosisChoice, FailedSaveEndsTheChoice)
{
    struct Case {
        const char* name;
        CDiagnosisInt::NEXT_ACT_PARAM request;
        const char* file;
    };
    const Case cases[] = {
        {"the lesson scan", CDiagnosisInt::NEXT_ACTIVITY, "ActReprt.dgn"},
        {"the next lesson", CDiagnosisInt::NEXT_LESSON, "Paramtrs.dgn"},
    };
    for (const Case& c : cases) {
        Chooser chooser;
        const auto before = Snapshot(chooser.course.folder, "user");
        FileFaults::FailWritesAfter(0);
        EXPECT_FALSE(chooser.Next(c.request)) << c.name;
        FileFaults::Off();
        EXPECT_EQ(Snapshot(chooser.course.folder, "user"), before) << c.name;
        EXPECT_EQ(chooser.destination.m_Lieu, CDestination::LIEU_NONE) << c.name;
        EXPECT_FALSE(chooser.reached) << c.name;
        EXPECT_TRUE(chooser.Traced("F:Error : Cannot save " + std::string(c.file) +
                                   " (There is not enough space on the disk.)"))
            << c.name;
        EXPECT_EQ(chooser.engine().GetCurrentLesson(), kL2a) << c.name;
        EXPECT_EQ(chooser.engine().GetDiagParameters()->GetVal(CDiagnosisParms::LastLessonNum), kL2a) << c.name;
        EXPECT_FALSE(chooser.engine().GetActReport().IsLessonScanned(kL2a)) << c.name;

        EXPECT_TRUE(chooser.Next(c.request)) << c.name;
        EXPECT_NE(Snapshot(chooser.course.folder, "user"), before) << c.name;
    }
}

TEST(CDiagnosisChoice, Requests)
{
    Chooser c;
    c.Done(kL2a, CDiagActTypes::Dialogue, 1);
    c.Done(kL2b, CDiagActTypes::Dialogue, 1);
    EXPECT_TRUE(c.Next(CDiagnosisInt::NEXT_ACTIVITY));
    EXPECT_EQ(c.engine().GetCurrentLesson(), kL2a);
    // 5 moves on although the lesson still has items.
    EXPECT_TRUE(c.Next(CDiagnosisInt::NEXT_LESSON));
    EXPECT_EQ(c.engine().GetCurrentLesson(), kL2b);
    EXPECT_EQ(c.engine().GetDiagParameters()->GetVal(CDiagnosisParms::LastLessonNum), kL2b);
    // 6 on a lesson whose report lacks dialogue 1: false, the lesson kept.
    Chooser d;
    EXPECT_TRUE(d.Next(CDiagnosisInt::DIALOGUE_1));
    EXPECT_EQ(d.destination.m_Lieu, CDestination::LIEU_DIALOGUE);
    EXPECT_EQ(d.destination.m_Number, d.DialogueId());
    EXPECT_TRUE(d.Traced("F:Dialog1 wanted."));
    CActReport& report = d.engine().GetActReport();
    CActReport::Position pos, after;
    ASSERT_TRUE(report.GetFirstRecord(kL2a, CDiagActTypes::Dialogue, pos));
    ASSERT_EQ(pos->m_Item, 1);
    report.RemoveRecord(kL2a, CDiagActTypes::Dialogue, pos, after);
    EXPECT_FALSE(d.Next(CDiagnosisInt::DIALOGUE_1));
    EXPECT_EQ(d.destination.m_Lieu, CDestination::LIEU_NONE);
    EXPECT_EQ(d.engine().GetCurrentLesson(), kL2a);
    // A default dialogue count of 3 is still proposed (limit 4); an exercise of count 3 is not until a fruitless pass.
}

// A damaged set holding lesson 0: lesson 0's successor is the front, so the
// walk from a later lesson never comes back to it. It ends, false.
TEST(CDiagnosisChoice, SetWithLessonZeroEnds)
{
    Chooser c;
    c.Done(kL2a, CDiagActTypes::Dialogue, 1);
    c.Done(kL2b, CDiagActTypes::Dialogue, 1);
    ASSERT_TRUE(c.Next(CDiagnosisInt::NEXT_LESSON));
    ASSERT_EQ(c.engine().GetCurrentLesson(), kL2b);
    const CTTBLessonSetData* set = c.course.testable.GetLessonSetData(c.engine().GetLessonSetID());
    ASSERT_NE(set, nullptr);
    const_cast<CTTBLessonSetData*>(set)->m_LessonNums = {0, kL2b, 210005000};
    // Nothing left in kL2b at the first pass's limits.
    for (int k = 0; k < 4; ++k) {
        c.Done(kL2b, CDiagActTypes::Hangman, 1, CDoneActivity::LOST);
        c.Done(kL2b, CDiagActTypes::Dialogue, 1);
    }
    EXPECT_FALSE(c.Next(CDiagnosisInt::PRECISE_ACT_TYPE, CDiagActTypes::Video));
    EXPECT_EQ(c.destination.m_Lieu, CDestination::LIEU_NONE);
    EXPECT_EQ(c.engine().GetCurrentLesson(), kL2b);
}

// With the default limit of 3, an exercise done three times is proposed only
// once a fruitless pass raised the limit to 4.
TEST(CDiagnosisChoice, DoneLimits)
{
    Chooser c;
    c.Done(kL2a, CDiagActTypes::Dialogue, 1);
    EXPECT_TRUE(c.Next(CDiagnosisInt::NEXT_ACTIVITY));  // the lesson is scanned
    for (int k = 0; k < 3; ++k) {
        c.Done(kL2a, CDiagActTypes::Hangman, 1, CDoneActivity::LOST);
    }
    c.Done(kL2a, CDiagActTypes::Dialogue, 1);  // the newest done is not the hangman
    ASSERT_EQ(c.engine().GetActReport().FindRecord(kL2a, CDiagActTypes::Hangman, 1)->m_Count, 3);
    CDoneActivity out;
    EXPECT_FALSE(c.engine().FindItemOfType(kL2a, CDiagActTypes::Hangman, 4, 3, &c.destination, &c.settings, out));
    EXPECT_TRUE(c.engine().FindItemOfType(kL2a, CDiagActTypes::Hangman, 4, 4, &c.destination, &c.settings, out));
    EXPECT_EQ(out.m_Type, CDiagActTypes::Hangman);
}

// The candidate order of a lesson for each request, from a list in score order.
TEST(CDiagnosisChoice, CandidateOrder)
{
    const std::vector<ID> scored = {ID(0), ID(3), ID(1), ID(4), ID(2), ID(5), ID(10), ID(13), ID(11)};
    struct Case {
        const char* name;
        std::vector<std::pair<ID, WORD>> done;  // oldest first
        CDiagnosisInt::NEXT_ACT_PARAM request;
        ID type;
        std::vector<ID> order;
        const char* criterion;
    };
    const char* frequency = "Important criterion : act. frequency";
    const Case cases[] = {
        {"nothing done: pronunciations last, 5 3 4", {}, CDiagnosisInt::NEXT_ACTIVITY, ID(23),
         {ID(0), ID(1), ID(2), ID(10), ID(13), ID(11), ID(5), ID(3), ID(4)}, frequency},
        {"2 after a hangman", {{ID(13), 1}}, CDiagnosisInt::SAME_ACT_TYPE, ID(23),
         {ID(13), ID(0), ID(1), ID(2), ID(5), ID(3), ID(4), ID(10), ID(11)}, "Important criterion : same act. wanted"},
        {"3 after word pronunciation drops 3, 4, 5", {{ID(4), 1}}, CDiagnosisInt::OTHER_ACT_TYPE, ID(23),
         {ID(0), ID(1), ID(2), ID(10), ID(13), ID(11)}, "Important criterion : rich. act. exo count"},
        {"3 after a video drops 1, 2", {{ID(1), 1}}, CDiagnosisInt::OTHER_ACT_TYPE, ID(23),
         {ID(0), ID(5), ID(3), ID(4), ID(10), ID(13), ID(11)}, frequency},
        {"4 puts the type first", {{ID(0), 1}}, CDiagnosisInt::PRECISE_ACT_TYPE, ID(11),
         {ID(11), ID(0), ID(1), ID(2), ID(5), ID(3), ID(4), ID(10), ID(13)}, "Important criterion : precise act. wanted"},
    };
    for (const Case& k : cases) {
        Chooser c(false);
        for (const auto& [type, item] : k.done) c.Done(kL2a, type, item);
        std::vector<ID> list = scored;
        const char* criterion = nullptr;
        c.engine().OrderCandidates(kL2a, k.request, k.type, list, &criterion);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), std::vector<int>(k.order.begin(), k.order.end()))
            << k.name;
        EXPECT_STREQ(criterion, k.criterion) << k.name;
    }
}

}  // namespace
