// One activity of the five-year learner: CDiagnosisInt::AnalyzeActivityEvents
// of a recorded word-association exercise (which saves the learner), then
// GetNextActivity. Each activity comes two minutes after the one before,
// after the learner's five years, so that it changes the profile as a
// learner's next activity does (Profile.dgn and ActReprt.dgn are saved).
// Reference, the floor of any such save: a small program that writes the
// files an activity saves (found by their replacement in the first round,
// the bytes they then hold) with the same durability protocol and nothing
// else: each written whole to a new file beside a copy of it in a folder of
// its own, all synced, all renamed over the copies, the folder synced once.
// Goal: 1.3 on a disk folder. Beside it, the same activity's update persisted
// through SQLite, the learner's records as rows in one database beside the
// learner's files (WAL, synchronous=FULL, the default checkpoints), the rows
// the activity changes written in one transaction: the exposure and test
// records of the item's four words, the new report record, the lesson's
// scanned record and activity time; its ratio is printed, with no goal.
// The learner lives in TMPDIR (else /tmp): on a disk folder for the goal,
// on a tmpfs for the goals in milliseconds; the "tmpfs" counter tells which.
// Ours and the references in turns over rounds of 20 activities; analyse
// and choose are given apart as counters (median ms per activity).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// Each file of a folder by name: its inode and modification time, which a
// save that replaces the file changes.
std::map<std::string, std::pair<ino_t, long long>> Stamps(const std::string& folder)
{
    std::map<std::string, std::pair<ino_t, long long>> stamps;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            stamps[entry.path().filename().string()] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return stamps;
}

// The names whose file was replaced or changed between two stamps.
std::vector<std::string> Replaced(const std::map<std::string, std::pair<ino_t, long long>>& before,
                                  const std::map<std::string, std::pair<ino_t, long long>>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, stamp] : after) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != stamp) names.push_back(name);
    }
    return names;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The floor: the learner files an activity saves, with the save's
// durability protocol and nothing else.
class FloorSave {
public:
    FloorSave(std::string folder, std::vector<std::pair<std::string, std::string>> files)
        : m_Folder(std::move(folder)), m_Files(std::move(files))
    {
        std::filesystem::create_directories(m_Folder);
        for (const auto& [name, bytes] : m_Files) {
            std::ofstream out(m_Folder + "/" + name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            BENCH_EXPECT(out.good(), "the floor's copy of " + name);
        }
        m_FolderFd = ::open(m_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        BENCH_EXPECT(m_FolderFd >= 0, "the floor's folder opens");
    }
    ~FloorSave()
    {
        if (m_FolderFd >= 0) ::close(m_FolderFd);
    }
    FloorSave(const FloorSave&) = delete;
    FloorSave& operator=(const FloorSave&) = delete;

    // Written all, synced all (their writes started together, then waited
    // for), renamed all, the folder synced once.
    void Save()
    {
        std::vector<int> fds;
        for (const auto& [name, bytes] : m_Files) {
            const int fd = ::openat(m_FolderFd, ("." + name + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                    0644);
            BENCH_EXPECT(fd >= 0, "the floor writes " + name);
            for (size_t done = 0; fd >= 0 && done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                BENCH_EXPECT(n > 0, "the floor writes " + name);
                if (n <= 0) break;
                done += size_t(n);
            }
            fds.push_back(fd);
        }
        for (const int fd : fds)
            if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        for (const int fd : fds) {
            BENCH_EXPECT(fd >= 0 && ::fsync(fd) == 0, "the floor syncs its files");
            if (fd >= 0) ::close(fd);
        }
        for (const auto& file : m_Files)
            BENCH_EXPECT(::renameat(m_FolderFd, ("." + file.first + ".new").c_str(), m_FolderFd, file.first.c_str()) == 0,
                         "the floor renames " + file.first);
        BENCH_EXPECT(::fsync(m_FolderFd) == 0, "the floor syncs its folder");
    }

    size_t Count() const { return m_Files.size(); }

private:
    std::string m_Folder;
    std::vector<std::pair<std::string, std::string>> m_Files;  // name, bytes
    int m_FolderFd = -1;
};

struct Measured {
    BenchRounds floor, sqlite;  // ours beside each reference, from the same rounds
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
        std::unique_ptr<FloorSave> floor;
        int n = 0;
        double analyse = 0, choose = 0;
        auto one = [&] {
            activity.At(runs++);
            analyse += BenchSeconds([&] {
                if (handle->AnalyzeActivityEvents(activity.events)) ++saved;
            });
            choose += BenchSeconds([&] {
                if (handle->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                            &settings, &reached))
                    ++proposed;
            });
        };
        auto ours = [&] {
            analyse = choose = 0;
            for (int i = 0; i < kPerRound; ++i) one();
            m.analyse.push_back(analyse / kPerRound);
            m.choose.push_back(choose / kPerRound);
            return (analyse + choose) / kPerRound;
        };
        auto sqlite = [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) reference.Activity(n++);
                   }) /
                   kPerRound;
        };
        auto floorSaves = [&] {
            return BenchSeconds([&] {
                       for (int i = 0; i < kPerRound; ++i) floor->Save();
                   }) /
                   kPerRound;
        };
        // One of each before timing: the first activity of a session loads
        // what the next ones keep. The files a single activity replaces are
        // the floor's, with the bytes they hold after it.
        const std::string diag = folder + "/Diag";
        ours();
        auto stamps = Stamps(diag);
        ours();
        const std::vector<std::string> saved1 = Replaced(stamps, Stamps(diag));
        stamps = Stamps(diag);
        one();
        const std::vector<std::string> savedOne = Replaced(stamps, Stamps(diag));
        BENCH_EXPECT(!savedOne.empty() && savedOne == saved1,
                     "an activity saves the files twenty do (the floor writes them once an activity)");
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : savedOne) {
            files.emplace_back(name, Bytes(diag + "/" + name));
            std::printf("AnalyzeAndChoose saves %s (%zu bytes)\n", name.c_str(), files.back().second.size());
        }
        floor = std::make_unique<FloorSave>(folder + "/Floor", files);
        sqlite();
        floorSaves();
        m.analyse.clear();
        m.choose.clear();
        const std::string before = Bytes(diag + "/Profile.dgn");
        // Ours, the floor and SQLite in turns, the one that goes first changing.
        for (int round = 0; round < kBenchRounds; ++round) {
            double o = 0, f = 0, q = 0;
            switch (round % 3) {
                case 0: o = ours(), f = floorSaves(), q = sqlite(); break;
                case 1: f = floorSaves(), q = sqlite(), o = ours(); break;
                default: q = sqlite(), o = ours(), f = floorSaves(); break;
            }
            m.floor.ours.push_back(o);
            m.floor.ref.push_back(f);
            m.sqlite.ours.push_back(o);
            m.sqlite.ref.push_back(q);
        }
        BENCH_EXPECT(!before.empty() && Bytes(diag + "/Profile.dgn") != before,
                     "the activities change the learner's profile");
        BENCH_EXPECT(saved == runs, "the learner saved after every activity");
        BENCH_EXPECT(proposed == runs, "an activity proposed every time");
        BENCH_EXPECT(destination.m_Lieu != CDestination::LIEU_NONE && !reached, "a destination, goal not reached");
        CDiagnosisInt::DeleteDiagnosis(handle);
        return m;
    }();
    return measured;
}

void Report(benchmark::State& state, bool ours, bool floor)
{
    const Measured& m = Measure();
    ReportRounds(state, floor ? m.floor : m.sqlite, ours, floor && !m.onTmpfs ? 1.3 : 0);
    if (!ours) return;
    state.counters["analyse_ms"] = BenchMedian(m.analyse) * 1e3;
    state.counters["choose_ms"] = BenchMedian(m.choose) * 1e3;
    state.counters["tmpfs"] = m.onTmpfs ? 1 : 0;
}

}  // namespace

BENCHMARK_CAPTURE(Report, ours, true, true)->Name("ours/AnalyzeAndChoose")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Report, ref, false, true)->Name("ref/AnalyzeAndChoose")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Report, ours_sqlite, true, false)
    ->Name("ours/AnalyzeAndChoose beside SQLite")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Report, ref_sqlite, false, false)
    ->Name("ref/AnalyzeAndChoose beside SQLite")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
