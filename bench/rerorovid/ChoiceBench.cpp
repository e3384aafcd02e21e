// One activity of the five-year learner: CDiagnosisInt::AnalyzeActivityEvents
// of a recorded word-association exercise (which saves the learner), then
// GetNextActivity. Reference: the same activity's update persisted through
// SQLite, the learner's records as rows in one database beside the learner's
// files (WAL, synchronous=FULL), the rows the activity changes written in one
// transaction: the competence records of the item's four words and its
// grammar point, the new report record, the lesson's scanned record and
// activity time, the synthetic profile's totals and the day's progression.
// The learner lives in TMPDIR (else /tmp): on a disk folder for the goal of
// 2x, on a tmpfs for the goals in milliseconds; the "tmpfs" counter tells
// which. Ours and the reference in turns over rounds of 20 activities;
// analyse and choose are given apart as counters (median ms per activity).
#include <sqlite3.h>
#include <sys/vfs.h>

#include <chrono>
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

constexpr int kPerRound = 20;

// The learner's records as rows, on the learner's storage.
class SqliteLearner {
public:
    explicit SqliteLearner(const std::string& path) : m_Path(path)
    {
        BENCH_EXPECT(sqlite3_open(path.c_str(), &m_Db) == SQLITE_OK, "the reference database opens");
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("CREATE TABLE profile(fn INTEGER, type INTEGER, writing INTEGER, sound INTEGER, exposure INTEGER,"
             " test INTEGER, result INTEGER, PRIMARY KEY(fn, type)) WITHOUT ROWID");
        Exec("CREATE TABLE grammar(point INTEGER, keyword INTEGER, type INTEGER, exposure INTEGER, test INTEGER,"
             " result INTEGER, PRIMARY KEY(point, keyword, type)) WITHOUT ROWID");
        Exec("CREATE TABLE report(id INTEGER PRIMARY KEY, lesson INTEGER, type INTEGER, item INTEGER, done INTEGER,"
             " result INTEGER, modes INTEGER, links INTEGER, rel INTEGER)");
        Exec("CREATE INDEX report_item ON report(lesson, type, item)");
        Exec("CREATE TABLE acttime(lesson INTEGER, type INTEGER, seconds INTEGER, PRIMARY KEY(lesson, type))"
             " WITHOUT ROWID");
        Exec("CREATE TABLE synthetic(id INTEGER PRIMARY KEY, counts BLOB)");
        Exec("CREATE TABLE progression(day INTEGER PRIMARY KEY, total INTEGER, lexical INTEGER, grammatical INTEGER)");
        // As many records as the learner's files hold.
        Exec("BEGIN");
        Prepare("INSERT INTO profile VALUES(?1, ?2, 1, 11, ?3, ?3, 1)", m_Insert);
        for (int fn = 1; fn <= FiveYearLearner::kFNs; ++fn)
            for (int type : {0, 1, 2, 3, 5}) Step(m_Insert, {fn, type, fn * 7});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO grammar VALUES(?1, ?2, ?3, 5, 5, 1)", m_Insert);
        for (int sp = 0; sp < FiveYearLearner::kGramPoints; ++sp)
            for (int keyword = 0; keyword < 3; ++keyword)
                for (int type : {6, 7, 9}) Step(m_Insert, {(100 + sp) * 1000 + 1, keyword, type});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO report(lesson, type, item, done, result, modes, links, rel)"
                " VALUES(?1, ?2, ?3, ?4, 1, 1, 5, 3)", m_Insert);
        const int done = FiveYearLearner::kDays * FiveYearLearner::kActivitiesPerDay;
        for (int n = 0; n < 2 * done; ++n) Step(m_Insert, {n % 60, n % 12, n % 3, n});
        sqlite3_finalize(m_Insert);
        Prepare("INSERT INTO acttime VALUES(?1, ?2, 60)", m_Insert);
        for (int lesson = 0; lesson < FiveYearLearner::kLessons; ++lesson)
            for (int type = 0; type < 12; ++type) Step(m_Insert, {lesson, type});
        sqlite3_finalize(m_Insert);
        Exec("INSERT INTO synthetic VALUES(1, zeroblob(4096))");
        Prepare("INSERT INTO progression VALUES(?1, 50, 40, 30)", m_Insert);
        for (int d = 0; d < FiveYearLearner::kDays; ++d) Step(m_Insert, {d});
        sqlite3_finalize(m_Insert);
        m_Insert = nullptr;
        Exec("COMMIT");
        Prepare("UPDATE profile SET exposure = ?3, test = ?3, result = 2 WHERE fn = ?1 AND type = ?2", m_Profile);
        Prepare("UPDATE grammar SET exposure = ?2, test = ?2 WHERE point = ?1 AND keyword = 0 AND type = 6", m_Grammar);
        Prepare("INSERT INTO report(lesson, type, item, done, result, modes, links, rel)"
                " VALUES(1, 2, 1, ?1, 2, 1, 5, 3)", m_Report);
        Prepare("UPDATE report SET rel = ?1 WHERE id = 1", m_Scanned);
        Prepare("UPDATE acttime SET seconds = seconds + 60 WHERE lesson = 1 AND type = 2", m_Time);
        Prepare("UPDATE synthetic SET counts = ?1 WHERE id = 1", m_Synthetic);
        Prepare("UPDATE progression SET total = ?1 WHERE day = ?2", m_Day);
    }
    ~SqliteLearner()
    {
        for (sqlite3_stmt* s : {m_Profile, m_Grammar, m_Report, m_Scanned, m_Time, m_Synthetic, m_Day}) sqlite3_finalize(s);
        sqlite3_close(m_Db);
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((m_Path + suffix).c_str());
    }
    SqliteLearner(const SqliteLearner&) = delete;
    SqliteLearner& operator=(const SqliteLearner&) = delete;

    // The rows one activity changes, in one transaction.
    void Activity(int n)
    {
        Exec("BEGIN");
        for (int w = 0; w < 4; ++w)
            for (int type : {1, 3}) Step(m_Profile, {1 + (n * 4 + w) % FiveYearLearner::kFNs, type, n});
        Step(m_Grammar, {(100 + n % FiveYearLearner::kGramPoints) * 1000 + 1, n});
        Step(m_Report, {n});
        Step(m_Scanned, {n % 5});
        Step(m_Time, {});
        std::string counts(4096, char(n));
        sqlite3_bind_blob(m_Synthetic, 1, counts.data(), int(counts.size()), SQLITE_TRANSIENT);
        Step(m_Synthetic, {});
        Step(m_Day, {n % 100, FiveYearLearner::kDays - 1});
        Exec("COMMIT");
    }

private:
    void Exec(const char* sql)
    {
        BENCH_EXPECT(sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, std::string("sqlite: ") + sql);
    }
    void Prepare(const char* sql, sqlite3_stmt*& stmt)
    {
        BENCH_EXPECT(sqlite3_prepare_v2(m_Db, sql, -1, &stmt, nullptr) == SQLITE_OK, std::string("sqlite: ") + sql);
    }
    void Step(sqlite3_stmt* stmt, std::initializer_list<int> values)
    {
        int i = 1;
        for (int v : values) sqlite3_bind_int(stmt, i++, v);
        BENCH_EXPECT(sqlite3_step(stmt) == SQLITE_DONE, "sqlite: a step");
        sqlite3_reset(stmt);
    }

    std::string m_Path;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Insert = nullptr;
    sqlite3_stmt *m_Profile = nullptr, *m_Grammar = nullptr, *m_Report = nullptr, *m_Scanned = nullptr,
                 *m_Time = nullptr, *m_Synthetic = nullptr, *m_Day = nullptr;
};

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
        m.rounds = TimeRounds(ours, ref);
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
