// The first choice of a session: CDiagnosisInt::GetNextActivity right after
// Load, which scans the lessons it walks (every item's relevant links) and
// saves the report once. The five-year learner at 1x, 4x and 16x its size
// (lessons, FNs, grammar points and days); goal: 20 ms at 1x on a tmpfs,
// growing at most linearly in the number of lessons. Each scale's rounds
// are fresh sessions (Load untimed); the counters give the lessons scanned,
// ms per lesson scanned and the exponent of the growth from 1x. No other
// program makes this choice: the reference is the same work at 1x times the
// scale (linear growth), so the ratio is the growth over linear.
#include <sys/vfs.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "CDestination.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CGloFN.h"
#include "CGloV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CVelmoraParms.h"
#include "FiveYearLearner.h"
#include "VelmoraKeys.h"

namespace {

constexpr int kRounds = 5;

// A learner of one scale, its course seen with a glossary whose FNs the
// goal wants in written comprehension and spelling (as AnalyzeAndChoose).
struct Session {
    explicit Session(int scale) : learner(scale)
    {
        std::vector<CGloFN> fns;
        for (int n = 1; n <= learner.FNCount(); ++n) {
            CGloFN fn;
            fn.m_wId = WORD(n);
            fn.m_bKind = 1;
            fn.m_bLevel = BYTE(1 + n % 6);
            fn.m_wWritingId = WORD(1 + n % 4);
            fn.m_wSoundId = WORD(11 + n % 4);
            fns.push_back(fn);
        }
        glossary.AddFNs(fns);
        const CString course = learner.CourseFolder();
        lessons.Load(FiveYearLearner::kLanguage, course, 0, &glossary, nullptr);
        testable.Load(course, &glossary, nullptr);
        for (const std::string& file : learner.LearnerFiles()) {
            std::filesystem::copy_file(file, file + ".before");
            files.push_back(file);
        }
    }

    // Seconds of the first choice of a fresh session; scanned: the lessons it scanned.
    double FirstChoice(size_t& scanned)
    {
        // The files as the history left them, so that every session starts
        // from the same lesson and its scan changes the report.
        for (const std::string& file : files)
            std::filesystem::copy_file(file + ".before", file, std::filesystem::copy_options::overwrite_existing);
        CDiagnosisInt* handle = CDiagnosisInt::NewDiagnosis();
        BENCH_EXPECT(handle->Load(learner.UserFolder(), FiveYearLearner::kLanguage, FiveYearLearner::kLanguage,
                                  FiveYearLearner::kLevel, &testable, &lessons, nullptr),
                     "the learner loads");
        CDiagnosis& engine = *handle->GetEngine();
        auto& goal = const_cast<CTTBMatchingGoalData&>(engine.GetMatchingGoalData());
        for (int n = 1; n <= learner.FNCount(); ++n)
            for (CCompetence::TYPE type : {CCompetence::EE_LEX_ORTHO, CCompetence::CE_LEX}) {
                goal.m_DetailedData.AddLexRecord(WORD(n), WORD(1 + n % 4), type);
                ++goal.m_ElementCounts.m_LexCounts[type][BYTE(1 + n % 6)];
            }
        engine.RebuildSyntheticProfile();
        CVelmoraParms settings;
        settings.Init(VelmoraKeys, true, "");
        CDestination destination;
        bool reached = false, proposed = false;
        const double seconds = BenchSeconds([&] {
            proposed = handle->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                               &settings, &reached);
        });
        BENCH_EXPECT(proposed && destination.m_Lieu != CDestination::LIEU_NONE && !reached,
                     "the first choice proposes an activity");
        std::vector<DWORD> lessonNums;
        lessons.GetLessonNumVect(FiveYearLearner::kLevel, &lessonNums);
        scanned = 0;
        for (DWORD lesson : lessonNums) scanned += engine.GetActReport().IsLessonScanned(lesson) ? 1 : 0;
        CDiagnosisInt::DeleteDiagnosis(handle);
        return seconds;
    }

    FiveYearLearner learner;
    CGloV6Impl glossary;
    CLessonsData lessons;
    CTestableData testable;
    std::vector<std::string> files;
};

struct Measured {
    std::vector<double> seconds;
    size_t scanned = 0;
    bool onTmpfs = false;
};

// The rounds of one scale, measured once.
const Measured& Measure(int scale)
{
    static std::map<int, Measured> measured;
    auto found = measured.find(scale);
    if (found != measured.end()) return found->second;
    Measured m;
    {
        Session session(scale);
        struct statfs fs {};
        m.onTmpfs = ::statfs(MapPath(session.learner.UserFolder()).c_str(), &fs) == 0 &&
                    fs.f_type == 0x01021994;  // TMPFS_MAGIC
        size_t scanned = 0;
        (void)session.FirstChoice(scanned);  // the files in the page cache
        for (int i = 0; i < kRounds; ++i) m.seconds.push_back(session.FirstChoice(scanned));
        m.scanned = scanned;
    }
    return measured.emplace(scale, std::move(m)).first->second;
}

void FirstChoice(benchmark::State& state, int scale)
{
    const Measured& m = Measure(scale);
    const Measured& base = Measure(1);
    const double median = BenchMedian(m.seconds);
    for (auto _ : state) state.SetIterationTime(median);
    state.counters["min_ms"] = *std::min_element(m.seconds.begin(), m.seconds.end()) * 1e3;
    state.counters["lessons_scanned"] = double(m.scanned);
    if (m.scanned > 0) state.counters["ms_per_lesson"] = median * 1e3 / double(m.scanned);
    state.counters["tmpfs"] = m.onTmpfs ? 1 : 0;
    if (scale == 1) {
        if (m.onTmpfs) state.counters["goal_ms"] = 20;
        return;
    }
    // Linear growth: the time at 1x times the scale; the exponent of time against scale.
    state.counters["ratio_to_linear"] = median / (BenchMedian(base.seconds) * scale);
    state.counters["exponent"] = std::log(median / BenchMedian(base.seconds)) / std::log(double(scale));
}

}  // namespace

BENCHMARK_CAPTURE(FirstChoice, x1, 1)->Name("ours/FirstChoice/1x")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstChoice, x4, 4)->Name("ours/FirstChoice/4x")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstChoice, x16, 16)->Name("ours/FirstChoice/16x")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
