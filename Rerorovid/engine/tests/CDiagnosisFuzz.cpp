// Fuzz target of the engine's Load over a learner folder: the first byte picks
// the learner file that the rest becomes (the others are absent). A Load that
// fails leaves the engine not loaded and empty and the folder as it was, and
// nothing it is then asked writes a file; a Load that succeeds survives an
// analysis, which saves, and the rebuilds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "Evt.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

// Aborts instead of returning, so any broken property below shows up to the fuzzer as a crash on
// that input.
void Check(bool ok)
{
    if (!ok) std::abort();
}

constexpr BYTE kLang = 5;
constexpr DWORD kLesson = 210001000;

// The first input byte modulo the seven names picks the one file written: a first byte of 9 gives
// 9 % 7 = 2, Progress.dgn.
const char* const kFiles[] = {"Paramtrs.dgn", "Profile.dgn", "Progress.dgn", "Goal.dgn",
                              "MatchingG.ttb", "SyntProf.dgn", "ActReprt.dgn"};

// Whatever events it gets, this analyser reports word association item 1 of the lesson as won, so
// a loaded engine always has a record to save after an analysis.
class StandIn final : public CActivityAnalysis {
public:
    bool AnalyzeEvents(DWORD lesson, const Events&, std::vector<CDoneActivity>& done) override
    {
        done.push_back(CDoneActivity(lesson, CDiagActTypes::WordAssociation, 1, CDoneActivity::WON, CTime(1000000)));
        return true;
    }
};

CActivityAnalysis::AnalyzerPtr Factory(CDiagActTypes::ID) { return CActivityAnalysis::MakeAnalyzer<StandIn>(); }

// Maps each file name in the folder to its bytes; the error_code overload turns a folder that
// cannot be read into an empty map rather than an exception.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

struct Course {
    std::string root;
    CLessonsData lessons;
    CTestableData testable;
    Course() : root(FuzzFolder("diagnosisfuzz"))
    {
        std::filesystem::create_directories(root + "/course/Diag");
        CLessonsData store;
        for (DWORD item = 1; item <= 2; ++item) {
            CActItem* a = store.GetOrCreateActItem(kLesson, 0xA0000000u | (1u << 25) | (item << 17));
            a->m_LexLinks.insert({0xA0000000u | (1u << 25) | (item << 17) | 1, WORD(item), 1, 2});
        }
        store.SaveLessonData(kLesson, UnmapPath(root + "/course"));
        lessons.Load(kLang, UnmapPath(root + "/course"), 0, nullptr, nullptr);
        testable.Load(UnmapPath(root + "/course"), nullptr, nullptr);
        CActivityAnalysis::SetFactory(Factory);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the course is built on the first call only and shared by every later input.
    static Course course;
    // An empty input has no selector byte.
    if (size == 0) return 0;
    const std::string user = course.root + "/user", diag = user + "/Diag";
    std::error_code ec;
    // The learner folder is removed each run, so only the chosen file exists when Load reads it.
    std::filesystem::remove_all(user, ec);
    std::filesystem::create_directories(diag);
    const char* name = kFiles[data[0] % std::size(kFiles)];
    FuzzPut(diag + "/" + name, data + 1, size - 1);

    Evt::DebutExo1 start;
    Evt::FinItem end;
    start._timestamp = CTime(1000000);
    // The end event is data[0] after the start, so the input also varies the activity's length.
    end._timestamp = CTime(1000000 + data[0]);
    CArray<Evt::Base*, Evt::Base*> events;
    events.Add(&start);
    events.Add(&end);

    CDiagnosisInt* handle = CDiagnosisInt::NewDiagnosis();
    Check(handle != nullptr);
    CDiagnosis* engine = handle->GetEngine();
    const auto before = Snapshot(diag);
    const bool loaded = handle->Load(UnmapPath(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr);
    // The engine's own loaded flag must agree with what Load returned.
    Check(engine->IsLoaded() == loaded);
    if (!loaded) {
        Check(engine->IsEmpty());
        Check(std::string(handle->GetDiagFolder()).empty());
        Check(Snapshot(diag) == before);
        // After a failed Load every call that could write must return false and leave the folder's
        // files unchanged.
        Check(!handle->AnalyzeActivityEvents(events));
        Check(!handle->UpdateGoal());
        Check(!handle->UpdateDiagParameters());
        handle->GetProgressions();
        handle->GetSyntheticProfile();
        handle->ResetProfileAndProgression();
        Check(Snapshot(diag) == before);
    } else {
        // The course holds only kLesson, so a successful Load must make it the current lesson.
        Check(engine->GetCurrentLesson() == kLesson);
        Check(handle->AnalyzeActivityEvents(events));
        handle->GetSyntheticProfile();
        handle->GetProgressions();
        CGoal::LEVEL_GROUP min, max;
        handle->GetTestableLevelGroups(CCompetence::ALL, &min, &max);
        CStringArray table;
        handle->GetRelevantActReport(&table);
    }
    CDiagnosisInt::DeleteDiagnosis(handle);
    return 0;
}
