// A made-up course and a learner with five years of history (ten activities a
// day), written by the library's own writers in a fresh temporary folder:
//   course\Diag\  item files of 60 lessons of level 2 (12 exercise types, 3
//                 items each, with lexical and grammar links) and the set's table;
//   user\Diag\    Paramtrs.dgn, Goal.dgn, MatchingG.ttb, Profile.dgn (3,000
//                 FNs, 300 grammar points), Progress.dgn (1,825 days) and
//                 ActReprt.dgn (after 18,250 done activities).
// The lesson data and testable data stay loaded for CDiagnosisInt::Load.
// A learner of scale n has n times the lessons, FNs, grammar points and days.
#pragma once

#include <ctime>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CActReport.h"
#include "CDiagnosisParms.h"
#include "CGoal.h"
#include "CLessonsData.h"
#include "CProfile.h"
#include "CProgression.h"
#include "CSyntheticProfile.h"
#include "CTTBMatchingGoalData.h"
#include "CTestableData.h"
#include "PathMap.h"

// The constructor builds the course first and the learner second, because the learner's files need
// the lesson numbers, the set ID and the loaded lesson data that the course step leaves in the
// members; the destructor removes the whole folder tree.
class FiveYearLearner {
public:
    static constexpr BYTE kLanguage = 5;
    static constexpr BYTE kLevel = 2;
    static constexpr int kLessons = 60;
    static constexpr int kItemsPerType = 3;
    static constexpr int kDays = 1825;
    static constexpr int kActivitiesPerDay = 10;
    static constexpr int kFNs = 3000;
    static constexpr int kGramPoints = 300;
    // Every date of the history is counted from this instant through Day.
    static constexpr time_t kFirstDay = 1609495200;  // 2021-01-01 10:00 UTC

    explicit FiveYearLearner(int scale = 1) : m_Scale(scale)
    {
        namespace fs = std::filesystem;
        // A random number in the folder name gives each instance its own root, so learners of
        // several scales can exist together.
        m_Root = (fs::temp_directory_path() / ("velmora-bench-learner-" + std::to_string(std::random_device()())))
                     .string();
        fs::create_directories(m_Root + "/course/Diag");
        fs::create_directories(m_Root + "/user/Diag");
        MakeCourse();
        MakeLearner();
    }
    ~FiveYearLearner()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_Root, ec);
    }
    FiveYearLearner(const FiveYearLearner&) = delete;
    FiveYearLearner& operator=(const FiveYearLearner&) = delete;

    // Both folders are handed to the library through UnmapPath, while LearnerFiles gives Linux
    // paths.
    CString CourseFolder() const { return UnmapPath(m_Root + "/course"); }
    CString UserFolder() const { return UnmapPath(m_Root + "/user"); }
    // Linux paths of the learner's files.
    std::vector<std::string> LearnerFiles() const
    {
        std::vector<std::string> files;
        // Lists every entry of user/Diag present at the time of the call, in the iterator's order,
        // including any file added there after construction.
        for (const auto& entry : std::filesystem::directory_iterator(m_Root + "/user/Diag"))
            files.push_back(entry.path().string());
        return files;
    }
    CLessonsData& Lessons() { return m_Lessons; }
    CTestableData& Testable() { return m_Testable; }
    const std::vector<DWORD>& LessonNums() const { return m_LessonNums; }
    DWORD LessonSetID() const { return m_SetID; }
    // These counts are the 1x constants times the scale, e.g. 240 lessons and 12,000 FNs at 4x.
    int LessonCount() const { return kLessons * m_Scale; }
    int FNCount() const { return kFNs * m_Scale; }
    int GramPointCount() const { return kGramPoints * m_Scale; }
    int DayCount() const { return kDays * m_Scale; }

    // The exercise types of the items, by the code's type field.
    static constexpr DWORD kCodeTypes[12] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 15};

private:
    // The code type goes at bit 25 and up, the item at bits 17 to 24: codeType 3, item 2 gives
    // 0xA0000000 | 0x06000000 | 0x00040000 = 0xA6040000.
    static DWORD ItemCode(int codeType, int item) { return 0xA0000000u | (DWORD(codeType) << 25) | (DWORD(item) << 17); }
    // The code of word w of an item: in a word association, the words of its
    // first two pairs, source and destination (as the exercise's analysis
    // looks them up); elsewhere word w of the item.
    static DWORD LinkCode(DWORD codeType, DWORD itemCode, WORD w)
    {
        if (codeType != 1) return itemCode | w;
        // Odd words are sources and even words carry 0x4000, with the pair number (w+1)/2 at bit
        // 8: words 1 to 4 add 0x101, 0x4102, 0x203 and 0x4204.
        return itemCode | (w % 2 == 0 ? 0x4000u : 0u) | (DWORD(w + 1) / 2) << 8 | w;
    }

    void MakeCourse()
    {
        // The items are built in a separate store and saved lesson by lesson; m_Lessons is then
        // loaded back from disk, so it holds what the library reads.
        CLessonsData store;
        for (int l = 0; l < LessonCount(); ++l) {
            const DWORD lesson = CLessonsData::MakeDiagLessonNum(kLevel, 10001 + l, 0);
            for (DWORD codeType : kCodeTypes) {
                for (int item = 1; item <= kItemsPerType; ++item) {
                    const DWORD code = ItemCode(int(codeType), item);
                    CActItem* a = store.GetOrCreateActItem(lesson, code);
                    for (WORD w = 1; w <= 4; ++w) {
                        // Spreads each item's four words over the FNs and wraps at FNCount: lesson
                        // 0, code type 1, item 1, word 1 gives 1 + 12 = FN 13.
                        const WORD fn = WORD(1 + (l * 50 + int(codeType) * 4 + item * 7 + w) % FNCount());
                        a->m_LexLinks.insert({LinkCode(codeType, code, w), fn, w, WORD(w + 10)});
                    }
                    a->m_GramLinks.insert({code | 1, DWORD(100 + (l * 5 + item) % GramPointCount()) * 100 + 1});
                }
            }
            store.SaveLessonData(lesson, CourseFolder());
        }
        m_Lessons.Load(kLanguage, CourseFolder(), 0, nullptr, nullptr);
        // m_LessonNums keeps the order GetLessonNumVect gives; its last element is taken as the
        // last lesson.
        m_Lessons.GetLessonNumVect(kLevel, &m_LessonNums);
        m_Testable.Load(CourseFolder(), nullptr, nullptr);
        // The set's date is read back in MakeLearner and stamped on the goal and matching-goal
        // saves.
        m_SetID = m_Testable.GetLessonSetID(m_LessonNums);
    }

    void MakeLearner()
    {
        const CString diag = UserFolder() + "\\Diag\\";
        const CTime setDate = m_Testable.GetLessonSetDataDate(m_SetID);
        const DWORD lastLesson = m_LessonNums.back();

        CDiagnosisParms parms;
        // Load comes first so that the saved parameters are whatever Load sets up, with only the
        // last lesson and its language changed.
        parms.Load(diag);
        parms.SetVal(CDiagnosisParms::LastLessonNum, lastLesson);
        parms.SetVal(CDiagnosisParms::LastLessonLanguage, kLanguage);
        BENCH_EXPECT(parms.Save(), "the learner's parameters are saved");

        CGoal goal;
        goal.SetGoalType(1);
        goal.SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_3);
        BENCH_EXPECT(goal.Save(diag, setDate, m_LessonNums), "the learner's goal is saved");

        CTTBMatchingGoalData matching;
        // Every FN and every grammar point goes into the matching-goal data, which
        // DiagnosisLoadBench checks by count.
        for (int fn = 1; fn <= FNCount(); ++fn) matching.m_FNs.insert(WORD(fn));
        for (int sp = 0; sp < GramPointCount(); ++sp) matching.m_SPs.insert(DWORD(100 + sp) * 1000 + 1);
        matching.Save(diag, setDate, &m_LessonNums);

        MakeProfile(diag);
        MakeProgression(diag);
        MakeReport(diag);
    }

    // The second argument adds 600 seconds per unit, so Day(3, 2) is kFirstDay + 3 × 86400 + 1200,
    // and a day's ten activities fall within its first 100 minutes.
    static CTime Day(int d, int hour = 0) { return CTime(kFirstDay + time_t(d) * 86400 + hour * 600); }

    void MakeProfile(const CString& diag) const
    {
        CDiagnosisParms parms;
        CTTBDetailedData detailed;
        CSyntheticProfile synthetic;
        CProfile profile;
        profile.Init(&parms, &detailed, &synthetic);
        profile.Load(diag);
        for (int fn = 1; fn <= FNCount(); ++fn) {
            const WORD writing = WORD(fn % 5 + 1), sound = WORD(fn % 3 + 11);
            // FN days rise evenly over the history: at 1x FN 1 falls on day 0 and FN 3000 on day
            // 1824, the last.
            const int d = fn * (DayCount() - 1) / FNCount();
            for (int type : {0, 1, 2, 3, 5}) {
                profile.SetCompetenceExposure(WORD(fn), writing, sound, CCompetence::TYPE(type), Day(d));
                // The test comes one step after the exposure and is BAD when (fn + type) % 4 is 0,
                // e.g. FN 3 with type 1.
                const auto result = (fn + type) % 4 == 0 ? CCompetence::BAD : CCompetence::GOOD;
                profile.SetCompetenceTest(WORD(fn), writing, sound, CCompetence::TYPE(type), Day(d, 1), result);
            }
        }
        for (int sp = 0; sp < GramPointCount(); ++sp) {
            const int d = sp * (DayCount() - 1) / GramPointCount();
            for (BYTE keyword = 0; keyword < 3; ++keyword) {
                for (int type : {6, 7, 9}) {
                    profile.SetCompetenceExposureG(DWORD(100 + sp) * 1000 + 1, keyword, CCompetence::TYPE(type),
                                                   Day(d));
                    profile.SetCompetenceTestG(DWORD(100 + sp) * 1000 + 1, keyword, CCompetence::TYPE(type),
                                               Day(d, 1), keyword == 2 ? CCompetence::BAD : CCompetence::GOOD);
                }
            }
        }
        BENCH_EXPECT(profile.Save(), "the learner's profile is saved");
    }

    void MakeProgression(const CString& diag) const
    {
        // A save period that never elapses: the file is written once, when the object goes.
        CProgression progression;
        progression.Load(diag, 100000);
        for (int d = 0; d < DayCount(); ++d) {
            CProgression::Totals totals;
            // The totals climb with the day, from 0 to 99 at 1x (1824 × 100 / 1825), staying
            // inside a BYTE.
            totals.total = BYTE(d * 100 / DayCount());
            totals.EE = totals.CE = totals.EO = totals.CO = totals.total;
            totals.lexical = BYTE(d * 90 / DayCount());
            totals.grammatical = BYTE(d * 80 / DayCount());
            // The flag is set on days 0, 365, 730 and each 365th day after.
            progression.Update(Day(d), totals, d % 365 == 0);
        }
    }

    void MakeReport(const CString& diag)
    {
        CDiagnosisParms parms;
        CActReport report;
        report.SetParms(&parms);
        report.Load(diag);
        const int perLesson = int(std::size(kCodeTypes)) * kItemsPerType;
        int n = 0;
        for (int d = 0; d < DayCount(); ++d) {
            // The learner moves through the course and comes back to it.
            const int lessonIndex = (d / 15) % LessonCount();
            const DWORD lesson = m_LessonNums[size_t(lessonIndex)];
            for (int a = 0; a < kActivitiesPerDay; ++a, ++n) {
                // k picks one of the 36 items of a lesson, k / 3 indexing the code types and k % 3
                // + 1 the item: n = 1 on day 0 gives k = 7, code type 3, item 2.
                const int k = (n * 7 + d) % perLesson;
                CDiagActTypes::ID type;
                WORD item;
                m_Lessons.GetActTypeAndItemNumber(lesson, ItemCode(int(kCodeTypes[k / kItemsPerType]),
                                                                   k % kItemsPerType + 1),
                                                  &type, &item);
                CDoneActivity scanned(lesson, type, item);
                scanned.m_LinkCount = 5;
                // The relevant links fall with the day from 5 to 1, since d × 5 / DayCount never
                // reaches 5.
                scanned.m_RelLinkCount = WORD(5 - (d * 5 / DayCount()));
                report.AddRecord(scanned, false, true);
                // Each activity adds a scanned record, then a done record with the same link
                // counts; every fifth activity is LOST.
                CDoneActivity done(lesson, type, item, (n % 5 == 0) ? CDoneActivity::LOST : CDoneActivity::WON,
                                   Day(d, a));
                done.m_LinkCount = scanned.m_LinkCount;
                done.m_RelLinkCount = scanned.m_RelLinkCount;
                done.m_Modes = BYTE(1 + n % 3);
                report.AddRecord(done, true, true);
                // Activity times run from 60 to 299 seconds.
                report.AddActivityTime(lesson, type, 60 + n % 240);
            }
        }
        BENCH_EXPECT(report.Save(), "the learner's report is saved");
    }

    int m_Scale;
    std::string m_Root;
    CLessonsData m_Lessons;
    CTestableData m_Testable;
    std::vector<DWORD> m_LessonNums;
    // Holds 0xFFFFFFFF until MakeCourse assigns the set ID.
    DWORD m_SetID = 0xFFFFFFFF;
};
