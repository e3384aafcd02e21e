// One activity of the five-year learner: CDiagnosisInt::AnalyzeActivityEvents
// of a recorded word-association exercise, then GetNextActivity.
// Reference: the budget itself, 1 ms of wall time per activity, so the ratio
// reads as the share of the budget used. Run with TMPDIR on a tmpfs (e.g.
// TMPDIR=/dev/shm) so that the learner's file writes do not count.
#include <chrono>
#include <memory>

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

void Ours(benchmark::State& state)
{
    FiveYearLearner& learner = Learner();
    static WithGlossary course;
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
    int proposed = 0, saved = 0;
    for (auto _ : state) {
        if (handle->AnalyzeActivityEvents(activity.events)) ++saved;
        if (handle->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination, &settings,
                                    &reached))
            ++proposed;
    }
    BENCH_EXPECT(saved == int(state.iterations()), "the learner saved after every activity");
    BENCH_EXPECT(proposed == int(state.iterations()), "an activity proposed every time");
    BENCH_EXPECT(destination.m_Lieu != CDestination::LIEU_NONE && !reached, "a destination, goal not reached");
    CDiagnosisInt::DeleteDiagnosis(handle);
}

void Ref(benchmark::State& state)
{
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
}

}  // namespace

BENCHMARK(Ours)->Name("ours/AnalyzeAndChoose")->Unit(benchmark::kMicrosecond);
BENCHMARK(Ref)->Name("ref/AnalyzeAndChoose")->Unit(benchmark::kMicrosecond);
