// Loading the five-year learner with CDiagnosisInt::Load (goal: 100 ms).
// Reference: the same learner's records as rows of an SQLite database on the
// same storage (SqliteLearner), opened and read whole into memory. In turns.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "FiveYearLearner.h"
#include "SqliteLearner.h"

namespace {

// One learner for every round, built on the first call and removed by its destructor at program
// exit, so that each Load reads the same generated files.
FiveYearLearner& TheLearner()
{
    static FiveYearLearner learner;
    return learner;
}

// Reads each file whole into one reused buffer, sized from the end position, and adds up the bytes
// the reads returned; the sum matches the sizes on disk only when every file is read to its end.
size_t ReadWhole(const std::vector<std::string>& files)
{
    size_t bytes = 0;
    std::string data;
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary | std::ios::ate);
        data.resize(size_t(in.tellg()));
        in.seekg(0);
        in.read(data.data(), std::streamsize(data.size()));
        bytes += size_t(in.gcount());
    }
    return bytes;
}

// The learner loaded by CDiagnosisInt::Load, checked; the seconds it took.
double OursOnce(FiveYearLearner& learner, size_t onDisk)
{
    CDiagnosisInt* handle = CDiagnosisInt::NewDiagnosis();
    bool ok = false;
    // Only Load is timed: the handle is made before the timed lambda, and the checks and the
    // delete come after it.
    const double seconds = BenchSeconds([&] {
        ok = handle->Load(learner.UserFolder(), FiveYearLearner::kLanguage, FiveYearLearner::kLanguage,
                          FiveYearLearner::kLevel, &learner.Testable(), &learner.Lessons(), nullptr);
    });
    const CDiagnosis* engine = handle->GetEngine();
    BENCH_EXPECT(ok, "the learner loads");
    // The expected counts are the 1x constants, so these checks hold for a learner of the default
    // scale, as TheLearner is.
    BENCH_EXPECT(engine->GetProfile()->GetLexProfile().GetRecords().size() == size_t(FiveYearLearner::kFNs),
                 "every FN of the profile");
    BENCH_EXPECT(engine->GetProfile()->GetGramProfile().GetRecords().size() == size_t(FiveYearLearner::kGramPoints),
                 "every grammar point of the profile");
    BENCH_EXPECT(engine->GetProgression().GetDates().size() == size_t(FiveYearLearner::kDays),
                 "every day of the progression");
    BENCH_EXPECT(engine->GetMatchingGoalData().m_FNs.size() == size_t(FiveYearLearner::kFNs), "the matching-goal data");
    // MakeLearner writes the last lesson number into the parameters, so Load is expected to make
    // it the current lesson.
    BENCH_EXPECT(engine->GetCurrentLesson() == learner.LessonNums().back(), "the last lesson");
    BENCH_EXPECT(engine->GetActReport().GetTimeSpan(0, CDiagActTypes::NoType).GetTotalSeconds() > 0,
                 "the report's time spans");
    // The files were read, not rewritten.
    size_t now = 0;
    for (const std::string& f : learner.LearnerFiles()) now += std::filesystem::file_size(f);
    // onDisk is summed once before any round, so a Load that grew or shrank a learner file fails
    // this check in that round.
    BENCH_EXPECT(now == onDisk && ReadWhole(learner.LearnerFiles()) == onDisk, "the learner files unchanged");
    CDiagnosisInt::DeleteDiagnosis(handle);
    return seconds;
}

BenchRounds LoadRounds()
{
    FiveYearLearner& learner = TheLearner();
    size_t onDisk = 0;
    for (const std::string& f : learner.LearnerFiles()) onDisk += std::filesystem::file_size(f);
    const std::string db = MapPath(learner.UserFolder()) + "/reference.db";
    const SqliteLearner reference(db);
    // TimeRounds gets ours and the reference as two lambdas that each return their own seconds;
    // for SQLite only LoadAll is timed, and it must return some rows.
    return TimeRounds([&] { return OursOnce(learner, onDisk); },
                      [&] {
                          size_t values = 0;
                          const double seconds = BenchSeconds([&] { values = SqliteLearner::LoadAll(db); });
                          BENCH_EXPECT(values > 0, "the reference reads the learner's rows");
                          return seconds;
                      });
}

const bool kRegistered = [] {
    // Runs during static initialization, so the rounds are registered before any benchmark starts.
    RegisterRounds("LoadFiveYearLearner", 0, LoadRounds);
    return true;
}();

}  // namespace
