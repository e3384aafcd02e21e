// One activity of the five-year learner: CDiagnosisInt::AnalyzeActivityEvents
// of a recorded word-association exercise (which saves the learner), then
// GetNextActivity. Reference: the same activity's update persisted through
// SQLite, the learner's records as rows in one database beside the learner's
// files (WAL, synchronous=FULL, the default checkpoints), the rows the
// activity changes written in one transaction: the exposure and test records
// of the item's four words, the new report record, the lesson's scanned
// record and activity time. Each activity comes two minutes after the one
// before, after the learner's five years, so that it changes the profile as
// a learner's next activity does (Profile.dgn and ActReprt.dgn are saved).
// The learner lives in TMPDIR (else /tmp): on a disk folder for the goal of
// 2x, on a tmpfs for the goals in milliseconds; the "tmpfs" counter tells
// which. Ours and the reference in turns over rounds of 20 activities;
// analyse and choose are given apart as counters (median ms per activity).
#include <sys/vfs.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "CDestination.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CGloFN.h"
#include "CGloV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CVelmoraParms.h"
#include "Evt.h"
#include "FiveYearLearner.h"
#include "SqliteLearner.h"
#include "VelmoraKeys.h"

namespace {

FiveYearLearner& Learner()
{
    static FiveYearLearner learner;
    return learner;
}

// A word-association exercise on item 1 of the current lesson, three pairs, one wrong.
struct Recorded {
    Recorded()
    {
        start._noItem.Set(1);
        start._timestamp = CTime(FiveYearLearner::kFirstDay + 3600);
        valid._timestamp = CTime(FiveYearLearner::kFirstDay + 3660);
        for (char v : {1, 2, 3}) {
            EvtVarSimple<char> e;
            e.Set(v);
            start._sol.Add(e);
            e.Set(v == 2 ? 3 : v);
            valid._reponse.Add(e);
        }
        events.Add(&start);
        events.Add(&valid);
    }
    // The n-th activity of the session, two minutes after the one before.
    void At(int n)
    {
        const time_t nextDay = FiveYearLearner::kFirstDay + time_t(FiveYearLearner::kDays) * 86400;
        start._timestamp = CTime(nextDay + 3600 + time_t(n) * 120);
        valid._timestamp = CTime(nextDay + 3660 + time_t(n) * 120);
    }
    Evt::DebutExo1 start;
    Evt::ValidExo1 valid;
    CArray<Evt::Base*, Evt::Base*> events;
};

// The learner's course seen with a glossary: FN n of level 1 + n % 6; the
// goal's words are tested in written comprehension and spelling.
struct WithGlossary {
    WithGlossary()
    {
        std::vector<CGloFN> fns;
        for (int n = 1; n <= FiveYearLearner::kFNs; ++n) {
            CGloFN fn;
            fn.m_wId = WORD(n);
            fn.m_bKind = 1;
            fn.m_bLevel = BYTE(1 + n % 6);
            fn.m_wWritingId = WORD(1 + n % 4);
            fn.m_wSoundId = WORD(11 + n % 4);
            fns.push_back(fn);
        }
        glossary.AddFNs(fns);
        const CString course = Learner().CourseFolder();
        lessons.Load(FiveYearLearner::kLanguage, course, 0, &glossary, nullptr);
        testable.Load(course, &glossary, nullptr);
    }
    void Want(CDiagnosis& engine)
    {
        auto& goal = const_cast<CTTBMatchingGoalData&>(engine.GetMatchingGoalData());
        for (int n = 1; n <= FiveYearLearner::kFNs; ++n)
            for (CCompetence::TYPE type : {CCompetence::EE_LEX_ORTHO, CCompetence::CE_LEX}) {
                goal.m_DetailedData.AddLexRecord(WORD(n), WORD(1 + n % 4), type);
                ++goal.m_ElementCounts.m_LexCounts[type][BYTE(1 + n % 6)];
            }
        engine.RebuildSyntheticProfile();
    }
    CGloV6Impl glossary;
    CLessonsData lessons;
    CTestableData testable;
};

constexpr int kPerRound = 20;

struct Measured {
    BenchRounds rounds;
    std::vector<double> analyse, choose;  // seconds per activity, per round
    bool onTmpfs = false;
};

const Measured& Measure()
{
    static const Measured measured = [] {
        Measured m;
        FiveYearLearner& learner = Learner();
        static WithGlossary course;
        struct statfs fs {};
        const std::string folder = MapPath(learner.UserFolder());
        m.onTmpfs = ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == 0x01021994;  // TMPFS_MAGIC
        CDiagnosisInt* handle = CDiagnosisInt::NewDiagnosis();
        BENCH_EXPECT(handle->Load(learner.UserFolder(), FiveYearLearner::kLanguage, FiveYearLearner::kLanguage,
                                  FiveYearLearner::kLevel, &course.testable, &course.lessons, nullptr),
                     "the learner loads");
        course.Want(*handle->GetEngine());
        CVelmoraParms settings;
        settings.Init(VelmoraKeys, true, "");
        Recorded activity;
        CDestination destination;
        bool reached = false;
        int proposed = 0, saved = 0, runs = 0;
        SqliteLearner reference(folder + "/reference.db");
        int n = 0;
        auto ours = [&] {
            double analyse = 0, choose = 0;
            for (int i = 0; i < kPerRound; ++i, ++runs) {
                activity.At(runs);
                analyse += BenchSeconds([&] {
                    if (handle->AnalyzeActivityEvents(activity.events)) ++saved;
                });
                choose += BenchSeconds([&] {
                    if (handle->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                                &settings, &reached))
                        ++proposed;
                });
            }
            m.analyse.push_back(analyse / kPerRound);
            m.choose.push_back(choose / kPerRound);
            return (analyse + choose) / kPerRound;
        };
        auto ref = [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) reference.Activity(n++);
                   }) /
                   kPerRound;
        };
        // One of each before timing: the first activity of a session loads what the next ones keep.
        ours();
        ref();
        m.analyse.clear();
        m.choose.clear();
        const auto profile = [&] {
            std::ifstream in(folder + "/Diag/Profile.dgn", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const std::string before = profile();
        m.rounds = TimeRounds(ours, ref);
        BENCH_EXPECT(!before.empty() && profile() != before, "the activities change the learner's profile");
        BENCH_EXPECT(saved == runs, "the learner saved after every activity");
        BENCH_EXPECT(proposed == runs, "an activity proposed every time");
        BENCH_EXPECT(destination.m_Lieu != CDestination::LIEU_NONE && !reached, "a destination, goal not reached");
        CDiagnosisInt::DeleteDiagnosis(handle);
        return m;
    }();
    return measured;
}

void Report(benchmark::State& state, bool ours)
{
    const Measured& m = Measure();
    ReportRounds(state, m.rounds, ours, m.onTmpfs ? 0 : 2);
    if (!ours) return;
    state.counters["analyse_ms"] = BenchMedian(m.analyse) * 1e3;
    state.counters["choose_ms"] = BenchMedian(m.choose) * 1e3;
    state.counters["tmpfs"] = m.onTmpfs ? 1 : 0;
}

}  // namespace

BENCHMARK_CAPTURE(Report, ours, true)->Name("ours/AnalyzeAndChoose")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Report, ref, false)->Name("ref/AnalyzeAndChoose")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
