#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CGloV6Impl.h"
#include "CGramV6Impl.h"
#include "CLessonsData.h"
#include "CTestableData.h"
#include "CTraceSink.h"
#include "Clock.h"
#include "Evt.h"
#include "FailureCause.h"
#include "DiagnosisTestSupport.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using namespace diagtest;

// What the stand-in analyser answers.
bool g_Changed = true;
// Read by StandInAnalysis and ExposingAnalysis on every analysis. Tests set it before analysing,
// and it keeps its value across tests.
std::vector<CDoneActivity> g_Done;

// An analyser that ignores the events and only copies g_Done and g_Changed into the engine's
// answer.
class StandInAnalysis final : public CActivityAnalysis {
public:
    // The first parameter is unnamed and ignored. The result is true when the profile changed, and
    // taken from g_Changed.
    bool AnalyzeEvents(DWORD, const Events&, std::vector<CDoneActivity>& done) override
    {
        done = g_Done;
        return g_Changed;
    }
};

// Installed through FactoryScope; gives a StandInAnalysis for every activity type.
CActivityAnalysis::AnalyzerPtr StandInFactory(CDiagActTypes::ID)
{
    return CActivityAnalysis::MakeAnalyzer<StandInAnalysis>();
}

// The stand-in that also exposes FN 7 at the activity's start, so that the
// profile changes with the report.
class ExposingAnalysis final : public CActivityAnalysis {
public:
    // Reads events[0], so it needs at least one event. It always answers true, so the profile
    // counts as changed on every analysis.
    bool AnalyzeEvents(DWORD, const Events& events, std::vector<CDoneActivity>& done) override
    {
        // Sets an exposure of FN 7 on the analyser's profile at the first event's timestamp. The
        // profile bytes then differ between activities that start at different times.
        m_pProfile->SetCompetenceExposure(7, 1, 0, CCompetence::CE_LEX, events[0]->_timestamp);
        done = g_Done;
        return true;
    }
};

// Gives an ExposingAnalysis for every activity type.
CActivityAnalysis::AnalyzerPtr ExposingFactory(CDiagActTypes::ID)
{
    return CActivityAnalysis::MakeAnalyzer<ExposingAnalysis>();
}

// No analyser for any type.
CActivityAnalysis::AnalyzerPtr NoAnalyzer(CDiagActTypes::ID) { return CActivityAnalysis::AnalyzerPtr(nullptr, nullptr); }

// Installs a factory for the lifetime of one scope. SetFactory's returned value is kept and set
// back in the destructor, so nested scopes undo in reverse order.
struct FactoryScope {
    explicit FactoryScope(CActivityAnalysis::Factory f) : m_Previous(CActivityAnalysis::SetFactory(f)) {}
    ~FactoryScope() { CActivityAnalysis::SetFactory(m_Previous); }
    CActivityAnalysis::Factory m_Previous;
};

// Load against a table of stored lesson, language, level, testable data, harness and sink. Checks
// the result, the traces, the current lesson and the keys written to Paramtrs.dgn.
TEST(CDiagnosis, Load)
{
    ClockScope clock;
    const std::vector<std::string> good = {"T:Loading user data.", "F:Ready (Loading duration : 0)"};
    const std::vector<std::string> noLesson = {"T:Loading user data.", "T:Error : No lesson available."};
    const std::vector<std::string> noSet = {"T:Loading user data.", "T:Error : Cannot get lessonSetID."};
    struct Case {
        const char* name;
        BYTE level;
        bool testable;
        std::string lastLesson, lastLanguage;  // stored before; "" : no file
        bool harness, sink;
        bool result;
        std::vector<std::string> traces;
        DWORD current;  // and the stored parameter 33
    };
    // The expected current lesson: a stored lesson kept only when it is in the level's set and in
    // the same language, otherwise the set's first lesson. Level 4 has no lessons and fails with
    // its own trace. Missing testable data fails on the set id. With no harness or no sink the
    // result is unchanged but nothing is traced.
    const Case cases[] = {
        {"new learner", 2, true, "", "", true, true, true, good, kL2a},
        {"last lesson in the set", 2, true, "210002000", "5", true, true, true, good, kL2b},
        {"last lesson of another language", 2, true, "210002000", "7", true, true, true, good, kL2a},
        {"last lesson outside the set", 2, true, "310001000", "5", true, true, true, good, kL2a},
        {"level 3", 3, true, "210002000", "5", true, true, true, good, kL3},
        {"level without lessons", 4, true, "", "", true, true, false, noLesson, 0},
        {"no testable data", 2, false, "", "", true, true, false, noSet, 0},
        {"no harness", 2, true, "", "", false, true, true, {}, kL2a},
        {"no sink", 2, true, "", "", true, false, true, {}, kL2a},
        {"level without lessons, no harness", 4, true, "", "", false, true, false, {}, 0},
    };
    // One course for all cases; each case gets a learner named user0, user1, and so on, so folders
    // never collide.
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        // An empty lastLesson means no Paramtrs.dgn, which is the new-learner path.
        if (!c.lastLesson.empty()) {
            course.folder.MakeFolder(user + "/Diag");
            course.folder.Put(user + "/Diag/Paramtrs.dgn",
                              "[Keys]\r\nLastLessonNum=" + c.lastLesson + "\r\nLastLessonLanguage=" + c.lastLanguage +
                                  "\r\n");
        }
        RecordingSink sink;
        // A null sink is installed for the "no sink" cases.
        SinkScope scope(c.sink ? &sink : nullptr);
        HandleScope h;
        EXPECT_EQ(h.h->Load(course.User(user), kLang, kLang, c.level, c.testable ? &course.testable : nullptr,
                            &course.lessons, c.harness ? Harness() : nullptr),
                  c.result)
            << c.name;
        // IsLoaded follows Load's result in every case.
        EXPECT_EQ(h.engine()->IsLoaded(), c.result) << c.name;
        EXPECT_EQ(sink.lines, c.traces) << c.name;
        EXPECT_EQ(h.engine()->GetCurrentLesson(), c.current) << c.name;
        // A failed Load must not leave a Diag folder behind, even for a new learner.
        if (!c.result) {
            EXPECT_FALSE(course.folder.Has(user + "/Diag")) << c.name;
            continue;
        }
        // The Diag folder is the learner path plus "\Diag\", with a trailing backslash.
        EXPECT_EQ(std::string(h.h->GetDiagFolder()), course.User(user).str() + "\\Diag\\") << c.name;
        EXPECT_EQ(Key(course.folder, user, "LastLessonNum"), std::to_string(c.current)) << c.name;
        // Every successful case writes language 5, including the case whose stored language was 7.
        EXPECT_EQ(Key(course.folder, user, "LastLessonLanguage"), "5") << c.name;
        // The default percentage is written when the key was absent.
        EXPECT_EQ(Key(course.folder, user, "GoodOnAvailablePct"), "75") << c.name;
        EXPECT_EQ(h.engine()->GetLessonsLevel(), c.level) << c.name;
        // An all-ones lesson set id would mean no set was found.
        EXPECT_NE(h.engine()->GetLessonSetID(), 0xFFFFFFFFu) << c.name;
        int lesson = 0, sub = -1;
        h.h->GetActiveLesson(&lesson, &sub);
        // The active lesson is the middle digits of the lesson number: for 210002000, % 100000000
        // gives 10002000, and / 1000 gives 10002. The sub-lesson starts at 0.
        EXPECT_EQ(lesson, int(c.current % 100000000 / 1000)) << c.name;
        EXPECT_EQ(sub, 0) << c.name;
    }
}

// After a good Load, a failing one leaves the engine not loaded: nothing is
// analysed, chosen or written, in either learner's folder, until a Load succeeds.
TEST(CDiagnosis, FailedLoadLeavesTheEngineNotLoaded)
{
    ClockScope clock;
    FactoryScope factory(StandInFactory);
    g_Changed = true;
    g_Done = {CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000))};
    struct Case {
        const char* name;
        BYTE level;
        bool truncatedProfile;
    };
    const Case cases[] = {
        {"a level without lessons", 4, false},
        {"a truncated Profile.dgn", 2, true},
    };
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        // Two learners per case: a, loaded successfully first, and b, whose Load then fails. n is
        // incremented only in the second initialiser.
        const std::string a = "a" + std::to_string(n), b = "b" + std::to_string(n++);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(a), kLang, kLang, 2, &course.testable, &course.lessons, nullptr)) << c.name;
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 30);
        ASSERT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        ASSERT_TRUE(course.folder.Has(a + "/Diag/ActReprt.dgn")) << c.name;
        ASSERT_TRUE(course.folder.Has(a + "/Diag/Profile.dgn")) << c.name;
        // For the truncated case, b gets a's profile minus its last byte, so only reading it can
        // fail.
        if (c.truncatedProfile) {
            const std::string profile = course.folder.Get(a + "/Diag/Profile.dgn");
            course.folder.MakeFolder(b + "/Diag");
            course.folder.Put(b + "/Diag/Profile.dgn", profile.substr(0, profile.size() - 1));
        }
        // Both folders are captured so the calls below can be shown to write nothing in either.
        const auto beforeA = Snapshot(course.folder, a), beforeB = Snapshot(course.folder, b);

        // Level 4 has no lessons, and the truncated profile is unreadable at level 2; both must
        // leave the engine empty.
        EXPECT_FALSE(h.h->Load(course.User(b), kLang, kLang, c.level, &course.testable, &course.lessons, nullptr))
            << c.name;
        EXPECT_FALSE(h.engine()->IsLoaded()) << c.name;
        // After the failure, the handle gives an empty Diag folder, so no later call has a path to
        // write to.
        EXPECT_EQ(std::string(h.h->GetDiagFolder()), "") << c.name;
        EXPECT_TRUE(h.engine()->IsEmpty()) << c.name;
        EXPECT_EQ(Snapshot(course.folder, b), beforeB) << c.name;
        // Each call from here on targets a not-loaded engine and must fail or do nothing.
        EXPECT_FALSE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        // Changing a parameter in memory is allowed; UpdateDiagParameters must still refuse to
        // save it.
        h.h->GetDiagParameters()->SetVal(CDiagnosisParms::LastLessonNum, kL2b, true);
        EXPECT_FALSE(h.h->SetLessonsLevel(3)) << c.name;
        EXPECT_FALSE(h.h->UpdateGoal()) << c.name;
        EXPECT_FALSE(h.h->UpdateDiagParameters()) << c.name;
        h.h->GetProgressions();
        h.h->GetSyntheticProfile();
        h.h->ResetProfileAndProgression();
        CDestination destination;
        destination.m_Lieu = CDestination::LIEU_DIALOGUE;
        destination.m_Number = 4;
        bool reached = true;
        // GetNextActivity resets the destination to LIEU_NONE and -1 and reports the goal as not
        // reached.
        EXPECT_FALSE(h.h->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                          nullptr, &reached))
            << c.name;
        EXPECT_EQ(destination.m_Lieu, CDestination::LIEU_NONE) << c.name;
        EXPECT_EQ(destination.m_Number, -1) << c.name;
        EXPECT_FALSE(reached) << c.name;
        EXPECT_EQ(Snapshot(course.folder, a), beforeA) << c.name;
        EXPECT_EQ(Snapshot(course.folder, b), beforeB) << c.name;
        // b's damaged profile is kept as it was, not repaired or removed.
        if (c.truncatedProfile) {
            EXPECT_EQ(course.folder.Get(b + "/Diag/Profile.dgn"), beforeB.at(b + "/Diag/Profile.dgn")) << c.name;
        }
        // A time span of 0 shows that a's report was dropped along with the failed Load.
        EXPECT_EQ(h.engine()->GetActivityTimeSpan(0, CDiagActTypes::NoType).GetTotalSeconds(), 0) << c.name;

        // A good Load brings the first learner back whole.
        ASSERT_TRUE(h.h->Load(course.User(a), kLang, kLang, 2, &course.testable, &course.lessons, nullptr)) << c.name;
        // The 30 seconds come back from a's saved report, not from memory.
        EXPECT_EQ(h.engine()->GetActivityTimeSpan(0, CDiagActTypes::NoType).GetTotalSeconds(), 30) << c.name;
        const CDoneActivity* record = h.engine()->GetActReport().FindRecord(kL2a, CDiagActTypes::Dialogue, 1);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->m_State, CDoneActivity::WON) << c.name;
        EXPECT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        // Analysing again after the reload writes a's files, so the engine works normally once
        // more.
        EXPECT_NE(Snapshot(course.folder, a), beforeA) << c.name;
    }
}

// The learner files of one folder that a test builds, under Diag\.
using Files = std::vector<std::pair<std::string, std::string>>;

// Writes each (name, bytes) pair under user/Diag. A name with a slash first gets the folder named
// before its last slash, for example "profiles/a.pfl" makes user/Diag/profiles.
void PutLearner(const TestFolder& folder, const std::string& user, const Files& files)
{
    folder.MakeFolder(user + "/Diag");
    for (const auto& [name, bytes] : files) {
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) folder.MakeFolder(user + "/Diag/" + name.substr(0, slash));
        folder.Put(user + "/Diag/" + name, bytes);
    }
}

// A Profile.dgn of one record, as CProfile saves it.
std::string SavedProfile(const TestFolder& folder)
{
    // A real CProfile produces the bytes, so the tests store a well-formed file rather than a
    // hand-built one.
    CProfile profile;
    CTTBDetailedData detailed;
    CSyntheticProfile synthetic;
    profile.Init(nullptr, &detailed, &synthetic);
    // SavedProfile, SavedSynthetic and SavedMatchingGoal all use the same scratch folder; each
    // returns only its own file. The folder is outside every learner folder, so snapshots of a
    // learner do not include it.
    folder.MakeFolder("scratch");
    EXPECT_TRUE(profile.Load(folder.Win("scratch")));
    profile.SetCompetenceExposure(7, 1, 0, CCompetence::CE_LEX, CTime(1000000000));
    EXPECT_TRUE(profile.Save());
    return folder.Get("scratch/Profile.dgn");
}

// A SyntProf.dgn of no counts, as CSyntheticProfile saves it.
std::string SavedSynthetic(const TestFolder& folder)
{
    CSyntheticProfile synthetic;
    folder.MakeFolder("scratch");
    EXPECT_TRUE(synthetic.Load(folder.Win("scratch"), false));
    EXPECT_TRUE(synthetic.Save());
    return folder.Get("scratch/SyntProf.dgn");
}

// A MatchingG.ttb of one FN for the lesson set of level 2: the synthetic profile is then read.
std::string SavedMatchingGoal(Course& course)
{
    std::vector<DWORD> lessons;
    // The matching goal is saved with the level-2 lesson list and that set's data date, so a Load
    // at level 2 accepts it and goes on to read SyntProf.dgn.
    course.lessons.GetLessonNumVect(2, &lessons);
    const DWORD set = course.testable.GetLessonSetID(lessons);
    CTTBMatchingGoalData matching;
    matching.m_FNs.insert(7);
    course.folder.MakeFolder("scratch");
    EXPECT_TRUE(matching.Save(course.folder.Win("scratch"), course.testable.GetLessonSetDataDate(set), &lessons));
    return course.folder.Get("scratch/MatchingG.ttb");
}

// A Load that fails on a damaged learner file writes, creates and removes
// nothing, whatever it would have written had it succeeded: the parameters
// completed and moved to the first lesson, a profile taken over from the older
// layout, a synthetic profile dropped, the Diag folder made.
TEST(CDiagnosis, FailedLoadWritesNothing)
{
    // Lesson 0 of language 3: a Load for language 5 moves both.
    const std::string params = "[Keys]\r\nLastLessonNum=0\r\nLastLessonLanguage=3\r\n";
    // Pins the literal at 8 + 17 + 22 bytes, one per line with CR LF.
    ASSERT_EQ(params.size(), 47u);
    const std::string cut("\x04\x00", 2);               // ends inside the version
    const std::string unknown("\x64\x00\x00\x00", 4);   // report version 100
    // The profile, matching-goal and synthetic bytes are built once and reused as the sound parts
    // of several cases.
    Course course;
    const std::string profile = SavedProfile(course.folder), matching = SavedMatchingGoal(course);
    const std::string synthetic = SavedSynthetic(course.folder);
    struct Case {
        const char* name;
        Files files;
    };
    // Each case pairs a Paramtrs.dgn that a good Load would rewrite with a damaged file. If the
    // snapshot stays equal, the failure happened before any write. The synthetic cases cover a
    // drop that a good Load would make. The "older profile" case covers a take-over it would copy.
    // "no Paramtrs.dgn" covers a file it would create.
    const Case cases[] = {
        {"a damaged Profile.dgn", {{"Paramtrs.dgn", params}, {"Profile.dgn", cut}}},
        {"a damaged Progress.dgn", {{"Paramtrs.dgn", params}, {"Progress.dgn", cut}}},
        {"a damaged Goal.dgn", {{"Paramtrs.dgn", params}, {"Goal.dgn", cut}}},
        {"a damaged MatchingG.ttb", {{"Paramtrs.dgn", params}, {"MatchingG.ttb", cut}}},
        {"a damaged SyntProf.dgn", {{"Paramtrs.dgn", params}, {"MatchingG.ttb", matching}, {"SyntProf.dgn", cut}}},
        {"a damaged ActReprt.dgn", {{"Paramtrs.dgn", params}, {"Profile.dgn", profile}, {"ActReprt.dgn", cut}}},
        {"an unknown report version, a synthetic profile to drop",
         {{"Paramtrs.dgn", params}, {"SyntProf.dgn", synthetic}, {"ActReprt.dgn", unknown}}},
        {"a damaged synthetic profile that would be dropped", {{"Paramtrs.dgn", params}, {"SyntProf.dgn", "x"}}},
        {"an older profile to take over",
         {{"Paramtrs.dgn", params},
          {"profiles/profiles.map", "map"},
          {"profiles/a.pfl", profile},
          {"ActReprt.dgn", cut}}},
        {"no Paramtrs.dgn", {{"Profile.dgn", cut}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        PutLearner(course.folder, user, c.files);
        const auto before = Snapshot(course.folder, user);
        RecordingSink sink;
        SinkScope scope(&sink);
        HandleScope h;
        EXPECT_FALSE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, Harness()))
            << c.name;
        EXPECT_FALSE(h.engine()->IsLoaded()) << c.name;
        EXPECT_EQ(Snapshot(course.folder, user), before) << c.name;
        // Only the opening trace appears; the damaged file makes Load fail without a trace of its
        // own.
        EXPECT_EQ(sink.lines, std::vector<std::string>{"T:Loading user data."}) << c.name;
    }
    // A Diag folder that cannot be made (its path runs through a file) fails the
    // Load after every read, and nothing is made; a Load that succeeds makes
    // the missing folders.
    course.folder.Put("blocked", "a file");
    // An empty name snapshots the whole course folder, so no file appears anywhere.
    const auto before = Snapshot(course.folder, "");
    RecordingSink sink;
    SinkScope scope(&sink);
    HandleScope h;
    EXPECT_FALSE(h.h->Load(course.User("blocked\\user"), kLang, kLang, 2, &course.testable, &course.lessons,
                           Harness()));
    EXPECT_EQ(Snapshot(course.folder, ""), before);
    // Two traces: the opening one and the folder error.
    ASSERT_EQ(sink.lines.size(), 2u);
    // rfind(prefix, 0) == 0 is a starts-with test. The rest of the line is a reason that is not
    // pinned.
    EXPECT_EQ(sink.lines[1].rfind("F:Error : Cannot create " + course.User("blocked\\user").str() + "\\Diag\\ (", 0),
              0u)
        << sink.lines[1];
    // With nothing in the way, Load creates new, new/user and new/user/Diag, and writes
    // Paramtrs.dgn.
    ASSERT_TRUE(h.h->Load(course.User("new\\user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    EXPECT_TRUE(course.folder.Has("new/user/Diag/Paramtrs.dgn"));

    // The cause names the file in the way: a file named as a folder of the
    // path, or the learner's Diag itself.
    course.folder.MakeFolder("learner");
    course.folder.Put("learner/Diag", "a file");
    // Each blocked learner paired with the path the failure cause must name: the file "blocked"
    // for a path through it, and learner\Diag for a Diag that is a file.
    const struct {
        const char* user;
        CString file;
    } blocked[] = {
        {"blocked\\user", course.User("blocked")},
        {"learner", course.User("learner\\Diag")},
    };
    for (const auto& b : blocked) {
        const auto kept = Snapshot(course.folder, "");
        // Cleared first, so the cause read below comes from this Load and not from an earlier one.
        ClearFailureCause();
        EXPECT_FALSE(h.h->Load(course.User(b.user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << b.user;
        const FailureCause cause = GetFailureCause();
        EXPECT_EQ(cause.file, b.file) << b.user;
        EXPECT_EQ(cause.reason, "it is a file, not a folder") << b.user;
        EXPECT_EQ(Snapshot(course.folder, ""), kept) << b.user;
    }
}

// What a Load that succeeds writes: Paramtrs.dgn completed and moved to the
// set's first lesson in one write, the profile taken over from the older
// layout, the synthetic profile dropped without matching-goal data.
TEST(CDiagnosis, LoadWritesTheLearnerFiles)
{
    // Paramtrs.dgn holding keys, one a line.
    auto file = [](const std::vector<std::string>& keys, const std::string& eol = "\r\n") {
        // The optional eol lets the same keys be written with LF endings, the "not written" case.
        std::string text = "[Keys]" + eol;
        for (const std::string& key : keys) text += key + eol;
        return text;
    };
    // Takes keys by value, so each call returns a changed copy and leaves its input as it was.
    auto with = [](std::vector<std::string> keys, size_t at, const std::string& key) {
        keys[at] = key;
        return keys;
    };
    // The stored keys in id order at their defaults; 33 and 34 on the set's first lesson and language 5.
    std::vector<std::string> stored;
    // Internal parameters are skipped because they are never stored; the rest keep their id order
    // at their defaults.
    for (int id = 0; id < CDiagnosisParms::kCount; ++id) {
        const auto p = CDiagnosisParms::PARM_ID(id);
        if (CDiagnosisParms::GetType(p) == CDiagnosisParms::PARM_INTERNAL) continue;
        stored.push_back(std::string(CDiagnosisParms::GetStr(p).c_str()) + "=" +
                         std::to_string(CDiagnosisParms::m_InfoTab[id].def));
    }
    // Positions in stored, not parameter ids. The assert below checks that position 28 is the
    // lesson key.
    const size_t good = 0, lesson = 28, language = 29;
    ASSERT_EQ(stored[lesson], "LastLessonNum=0");
    // first: what a new learner or a moved learner gets, the set's first lesson and language 5.
    const auto first = with(with(stored, lesson, "LastLessonNum=" + std::to_string(kL2a)), language,
                            "LastLessonLanguage=5");
    // Another lesson of the set: kept.
    const auto second = with(first, lesson, "LastLessonNum=" + std::to_string(kL2b));
    // over: a percentage above its bound; the Load is expected to write it back as 100.
    const auto over = with(second, good, "GoodOnAvailablePct=150");
    // The keys a file of 33 and 34 alone gets: the missing ones follow them.
    std::vector<std::string> appended = {first[lesson], first[language]};
    for (size_t i = 0; i < first.size(); ++i) {
        if (i != lesson && i != language) appended.push_back(first[i]);
    }
    // Every key present, with LF endings. Load leaves such a file unwritten, so its bytes stay LF.
    const std::string lf = file(second, "\n");

    Course course;
    const std::string profile = SavedProfile(course.folder), synthetic = SavedSynthetic(course.folder);
    struct Case {
        const char* name;
        Files files;
        Files after;  // "" : removed
    };
    // In after, an empty string means the file must be gone. Files not listed are not checked.
    const Case cases[] = {
        {"a new learner", {}, {{"Paramtrs.dgn", file(first)}}},
        {"lesson 0 of language 3", {{"Paramtrs.dgn", "[Keys]\r\nLastLessonNum=0\r\nLastLessonLanguage=3\r\n"}},
         {{"Paramtrs.dgn", file(appended)}}},
        {"every key, lines ended by LF: not written", {{"Paramtrs.dgn", lf}}, {{"Paramtrs.dgn", lf}}},
        {"a value above its bound", {{"Paramtrs.dgn", file(over)}},
         {{"Paramtrs.dgn", file(with(second, good, "GoodOnAvailablePct=100"))}}},
        {"a value above its bound, another language",
         {{"Paramtrs.dgn", file(with(over, language, "LastLessonLanguage=3"))}},
         {{"Paramtrs.dgn", file(with(first, good, "GoodOnAvailablePct=100"))}}},
        {"an older profile taken over",
         {{"Paramtrs.dgn", lf}, {"profiles/profiles.map", "map"}, {"profiles/a.pfl", profile}},
         {{"Paramtrs.dgn", lf}, {"Profile.dgn", profile}, {"profiles/a.pfl", profile}}},
        {"a synthetic profile without matching-goal data", {{"Paramtrs.dgn", lf}, {"SyntProf.dgn", synthetic}},
         {{"Paramtrs.dgn", lf}, {"SyntProf.dgn", ""}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        if (!c.files.empty()) PutLearner(course.folder, user, c.files);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << c.name;
        for (const auto& [name, bytes] : c.after) {
            const std::string path = user + "/Diag/" + name;
            // A file is present exactly when the expected bytes are not empty.
            EXPECT_EQ(course.folder.Has(path), !bytes.empty()) << c.name << ": " << name;
            EXPECT_EQ(course.folder.Get(path), bytes) << c.name << ": " << name;
        }
    }
}

// Checks AnalyzeActivityEvents' result, writes, traces and kept time across load state, events,
// analyser presence and whether the profile changed.
TEST(CDiagnosis, AnalyzeActivityEvents)
{
    ClockScope clock;
    const CDoneActivity known(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000));
    const CDoneActivity unknown(kL2a, CDiagActTypes::Dictation, 7, CDoneActivity::LOST, CTime(1000000000));
    struct Case {
        const char* name;
        bool load;
        bool events;
        CActivityAnalysis::Factory factory;
        bool changed;
        bool written;                    // the learner's files change
        std::vector<std::string> traces;  // after those of Load
        int seconds;                      // time of the activity type kept by the report
    };
    // The trace of a stored activity: tab-separated, with the record's own text and the elapsed
    // time.
    const std::string done = "F:Activity done:\t" + std::string(known.ToString().c_str()) + "\tin 0ms";
    // Only "profile changed" writes files and traces the done record. With no analyser, or an
    // unchanged profile, the time is still counted and "R:work" is traced, but nothing is saved.
    // With no events nothing happens, yet the result is still true.
    const Case cases[] = {
        {"before Load", false, true, StandInFactory, true, false, {}, 0},
        {"no events", true, false, StandInFactory, true, false, {}, 0},
        {"no analyser", true, true, NoAnalyzer, true, false, {"R:work"}, 40},
        {"profile unchanged", true, true, StandInFactory, false, false, {"R:work"}, 40},
        {"profile changed", true, true, StandInFactory, true, true, {"R:work", done}, 40},
    };
    // known matches the record entered before each analysis; unknown has no record in the report.
    g_Done = {known, unknown};
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        FactoryScope factory(c.factory);
        g_Changed = c.changed;
        RecordingSink sink;
        SinkScope scope(&sink);
        HandleScope h;
        if (c.load) {
            ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, Harness()))
                << c.name;
            // The item as the lesson scan enters it, not done yet.
            h.engine()->GetActReport().AddRecord(CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1), false, true);
        }
        // Load's traces are dropped, so c.traces holds only those of the analysis.
        sink.lines.clear();
        const auto before = Snapshot(course.folder, user);
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 40);
        // An empty event array; the result still follows c.load.
        if (!c.events) dialogue.events.RemoveAll();
        EXPECT_EQ(h.h->AnalyzeActivityEvents(dialogue.events), c.load) << c.name;
        EXPECT_EQ(Snapshot(course.folder, user) != before, c.written) << c.name;
        EXPECT_EQ(sink.lines, c.traces) << c.name;
        EXPECT_EQ(h.h->GetActivityTimeSpan(kL2a, CDestination::LIEU_DIALOGUE).GetTotalSeconds(), c.seconds) << c.name;
        // Before Load, not even the learner folder is created.
        if (!c.load) {
            EXPECT_FALSE(course.folder.Has(user)) << c.name;
        }
        if (!c.written) continue;
        // The known item's record is stored with its link counts; the unknown one is dropped.
        CActReport stored;
        ASSERT_TRUE(stored.Load(course.User(user) + "\\Diag\\")) << c.name;
        const CDoneActivity* record = stored.FindRecord(kL2a, CDiagActTypes::Dialogue, 1);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->m_State, CDoneActivity::WON) << c.name;
        // Count 1 and link count 0 are pinned for the analysis on this test's harness.
        EXPECT_EQ(record->m_Count, 1) << c.name;
        EXPECT_EQ(record->m_LinkCount, 0) << c.name;
        EXPECT_EQ(stored.FindRecord(kL2a, CDiagActTypes::Dictation, 7), nullptr) << c.name;
        EXPECT_EQ(stored.GetTimeSpan(kL2a, CDiagActTypes::Dialogue).GetTotalSeconds(), 40) << c.name;
        EXPECT_TRUE(course.folder.Has(user + "/Diag/Profile.dgn")) << c.name;
        EXPECT_EQ(h.engine()->GetLastDoneType(), CDiagActTypes::Dialogue) << c.name;
    }
}

// An analysis whose save fails at any write or commit answers false, traces
// the file, and leaves the learner's files as they were, names and bytes:
// the profile, its counts and the report are never out of step.
TEST(CDiagnosis, FailedAnalysisSaveKeepsTheLearnerFilesTogether)
{
    ClockScope clock;
    // ExposingAnalysis changes the profile on every analysis, so the second activity has a new
    // Profile.dgn to save.
    FactoryScope factory(ExposingFactory);
    g_Done = {CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000))};
    Course course;
    RecordingSink sink;
    SinkScope scope(&sink);
    // A learner after one activity; the progression is not saved while the tests run.
    auto learner = [&](const std::string& user, HandleScope& h) {
        // FileStorageFrequency=60 keeps Progress.dgn out of the files that a single analysis
        // saves.
        PutLearner(course.folder, user, {{"Paramtrs.dgn", "[Keys]\r\nFileStorageFrequency=60\r\n"}});
        EXPECT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, Harness()));
        Activity first(new Evt::DebutDialogue, 1000000000, 30);
        EXPECT_TRUE(h.h->AnalyzeActivityEvents(first.events));
    };
    // The order in which an analysis saves the files. Write and commit counts below are measured
    // along this order.
    const std::string files[] = {"Profile.dgn", "SyntProf.dgn", "ActReprt.dgn"};
    // What the second activity saves when nothing fails.
    std::map<std::string, std::string> saved;
    // The sum of the three sizes, so FailWritesAfter(total) lets every byte pass.
    ULONGLONG total = 0;
    {
        HandleScope h;
        learner("reference", h);
        const auto before = Snapshot(course.folder, "reference");
        // A start time later than the first activity's, so the exposure time and the saved bytes
        // differ from the first save.
        Activity second(new Evt::DebutDialogue, 1000000100, 30);
        ASSERT_TRUE(h.h->AnalyzeActivityEvents(second.events));
        saved = Snapshot(course.folder, "reference");
        for (const std::string& f : files) total += saved.at("reference/Diag/" + f).size();
        // SyntProf.dgn is not required to change; only the profile and the report are.
        for (const char* f : {"Profile.dgn", "ActReprt.dgn"})
            EXPECT_NE(saved.at("reference/Diag/" + std::string(f)), before.at("reference/Diag/" + std::string(f))) << f;
    }
    // Each write point: the first byte, the last one and the one after of each file, in the order saved.
    struct Case {
        std::string name;
        ULONGLONG bytes;    // writes fail after these
        ULONGLONG commits;  // commits fail after these
        std::string failed;  // the file traced; "" : no failure
        bool restoresFail = false;  // the old files kept cannot be put back
    };
    std::vector<Case> cases;
    ULONGLONG at = 0;
    for (const std::string& f : files) {
        const ULONGLONG size = saved.at("reference/Diag/" + f).size();
        // With sizes p, s and r, the Profile cases fail after 0, 1 and p - 1 bytes, and the
        // SyntProf cases after p, p + 1 and p + s - 1. Each case cuts one file at its start, its
        // second byte or its last byte.
        for (ULONGLONG b : {at, at + 1, at + size - 1})
            cases.push_back({"a write of " + f + " after " + std::to_string(b) + " bytes", b, ~0ull, f});
        at += size;
    }
    cases.push_back({"every byte written", total, ~0ull, ""});
    // k commits pass and the next fails: k = 0 fails Profile.dgn, 1 fails SyntProf.dgn, 2 fails
    // ActReprt.dgn. 3 lets every commit through.
    for (ULONGLONG k = 0; k < 3; ++k)
        cases.push_back({"the commit of " + files[k], ~0ull, k, files[k]});
    cases.push_back({"every commit", ~0ull, 3, ""});
    // Profile.dgn in place when SyntProf.dgn fails, and its old file cannot be
    // put back: it is new, and told so.
    cases.push_back({"the commit of SyntProf.dgn, Profile.dgn not put back", ~0ull, 1, "SyntProf.dgn", true});
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        HandleScope h;
        learner(user, h);
        const auto before = Snapshot(course.folder, user);
        Activity second(new Evt::DebutDialogue, 1000000100, 30);
        sink.lines.clear();
        // ~0ull means that kind of fault is not set.
        if (c.bytes != ~0ull) FileFaults::FailWritesAfter(c.bytes);
        if (c.commits != ~0ull) FileFaults::FailCommitsAfter(c.commits);
        if (c.restoresFail) FileFaults::FailRestores();
        const bool result = h.h->AnalyzeActivityEvents(second.events);
        // Faults are switched off before any check reads the folder.
        FileFaults::Off();
        EXPECT_EQ(result, c.failed.empty()) << c.name;
        const auto after = Snapshot(course.folder, user);
        if (c.failed.empty()) {
            for (const std::string& f : files)
                EXPECT_EQ(after.at(user + "/Diag/" + f), saved.at("reference/Diag/" + f)) << c.name << ": " << f;
            // Same file count as before: no temporary or backup file is left after a full save.
            EXPECT_EQ(after.size(), before.size()) << c.name;
            continue;
        }
        ASSERT_FALSE(sink.lines.empty()) << c.name;
        if (c.restoresFail) {
            // Only Profile.dgn differs from before, and it holds the reference's new bytes.
            auto want = before;
            want.at(user + "/Diag/Profile.dgn") = saved.at("reference/Diag/Profile.dgn");
            EXPECT_EQ(after, want) << c.name;
            ASSERT_GE(sink.lines.size(), 2u) << c.name;
            // The save error comes second to last; the last trace reports the profile that could
            // not be put back.
            EXPECT_EQ(sink.lines[sink.lines.size() - 2],
                      "F:Error : Cannot save " + c.failed + " (There is not enough space on the disk.)")
                << c.name;
            EXPECT_EQ(sink.lines.back().rfind("F:Error : Profile.dgn saved, the old file(s) cannot be put back (", 0), 0u)
                << sink.lines.back();
            const FailureCause cause = GetFailureCause();
            // "SyntProf.dgn" has 12 characters, so this compares the end of the cause's path.
            EXPECT_EQ(std::string(cause.file).substr(std::string(cause.file).size() - 12), "SyntProf.dgn");
            EXPECT_EQ(cause.reason.rfind("cannot be saved: ", 0), 0u) << cause.reason;
            EXPECT_NE(cause.reason.find("; Profile.dgn saved, the old file(s) cannot be put back: "), std::string::npos)
                << cause.reason;
            continue;
        }
        // Every file, by name and bytes, is as before the failed analysis.
        EXPECT_EQ(after, before) << c.name;
        EXPECT_EQ(sink.lines.back(), "F:Error : Cannot save " + c.failed + " (There is not enough space on the disk.)")
            << c.name;
        // The injected write or commit failure reports a full disk through the thread's last
        // error.
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << c.name;
    }
}

// The other operations whose save fails: false, traced, nothing written or removed.
TEST(CDiagnosis, FailedSaveFailsTheOperation)
{
    ClockScope clock;
    FactoryScope factory(StandInFactory);
    g_Changed = true;
    g_Done = {CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000))};
    struct Case {
        const char* name;
        std::function<bool(CDiagnosisInt&)> op;
        const char* file;
    };
    // Each operation and the one file whose save is expected to fail.
    const Case cases[] = {
        {"UpdateGoal", [](CDiagnosisInt& h) { return h.UpdateGoal(); }, "Goal.dgn"},
        {"UpdateDiagParameters", [](CDiagnosisInt& h) { return h.UpdateDiagParameters(); }, "Paramtrs.dgn"},
        {"SetLessonsLevel", [](CDiagnosisInt& h) { return h.SetLessonsLevel(3); }, "Paramtrs.dgn"},
    };
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        RecordingSink sink;
        SinkScope scope(&sink);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, Harness()))
            << c.name;
        // Goal type 1 with level groups, then an analysis and a synthetic profile read, so
        // MatchingG.ttb and SyntProf.dgn exist. A goal or level change would drop them.
        h.h->GetGoal()->SetGoalType(1);
        h.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
        ASSERT_TRUE(h.h->UpdateGoal()) << c.name;
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 20);
        ASSERT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        h.h->GetSyntheticProfile();
        // The goal-made files that a goal or level change drops.
        ASSERT_TRUE(course.folder.Has(user + "/Diag/MatchingG.ttb")) << c.name;
        ASSERT_TRUE(course.folder.Has(user + "/Diag/SyntProf.dgn")) << c.name;
        // Changes held in memory so UpdateGoal and UpdateDiagParameters have something new to
        // save.
        h.h->GetGoal()->SetGoalType(2);
        h.h->GetDiagParameters()->SetVal(CDiagnosisParms::Coef_CE, 7);
        const auto before = Snapshot(course.folder, user);
        sink.lines.clear();
        // Fails from the first byte, so the one file never gets written.
        FileFaults::FailWritesAfter(0);
        EXPECT_FALSE(c.op(*h.h)) << c.name;
        FileFaults::Off();
        // Nothing written or removed, not even the goal-made files that a successful change drops.
        EXPECT_EQ(Snapshot(course.folder, user), before) << c.name;
        EXPECT_EQ(sink.lines, std::vector<std::string>{"F:Error : Cannot save " + std::string(c.file) +
                                                       " (There is not enough space on the disk.)"})
            << c.name;
        // A failed SetLessonsLevel(3) leaves the engine at level 2.
        EXPECT_EQ(h.engine()->GetLessonsLevel(), 2) << c.name;
        // With room on the disk again, the operation goes through.
        EXPECT_TRUE(c.op(*h.h)) << c.name;
        // The same operation now writes, so the failure above did not leave the handle unusable.
        EXPECT_NE(Snapshot(course.folder, user), before) << c.name;
    }
}

// Without a harness or without a sink the engine answers the same and traces nothing.
TEST(CDiagnosis, AnalysisWithoutHarnessOrSink)
{
    ClockScope clock;
    FactoryScope factory(StandInFactory);
    g_Changed = true;
    g_Done = {CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000))};
    struct Case {
        const char* name;
        bool harness, sink;
        size_t traces;
    };
    // Six traces come from two analyses with both harness and sink; without either, none.
    const Case cases[] = {{"harness and sink", true, true, 6}, {"no harness", false, true, 0}, {"no sink", true, false, 0}};
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        RecordingSink sink;
        SinkScope scope(c.sink ? &sink : nullptr);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons,
                              c.harness ? Harness() : nullptr))
            << c.name;
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 12);
        // A new item enters the report as the analyser made it; the next time it counts.
        EXPECT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        EXPECT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        EXPECT_EQ(sink.lines.size(), c.traces) << c.name;
        const CDoneActivity* record = h.engine()->GetActReport().FindRecord(kL2a, CDiagActTypes::Dialogue, 1);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->m_Count, 1) << c.name;
        EXPECT_TRUE(course.folder.Has(user + "/Diag/ActReprt.dgn")) << c.name;
    }
}

TEST(CDiagnosis, SetLessonsLevel)
{
    ClockScope clock;
    struct Case {
        const char* name;
        bool load;
        BYTE level;
        bool diskFull;  // while it runs
        bool result;
        std::vector<std::string> traces;
        bool moved;  // to the first lesson of level 3, the goal-made files removed
    };
    // The single trace expected when the level's lesson cannot be saved.
    const std::string full = "F:Error : Cannot save Paramtrs.dgn (There is not enough space on the disk.)";
    // "the same level" succeeds with no write. Level 4 fails on its missing lessons. Level 3 moves
    // to its first lesson, drops the goal-made files and empties the goal. A full disk fails the
    // move and changes nothing. Before Load it fails silently.
    const Case cases[] = {
        {"the same level", true, 2, false, true, {}, false},
        {"a level without lessons", true, 4, false, false, {"T:Error : No lesson available."}, false},
        {"another level", true, 3, false, true, {}, true},
        {"another level, its lesson not saved", true, 3, true, false, {full}, false},
        {"before Load", false, 3, false, false, {}, false},
    };
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        const std::string user = "user" + std::to_string(n++);
        RecordingSink sink;
        SinkScope scope(&sink);
        HandleScope h;
        if (c.load) {
            ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, Harness()))
                << c.name;
            // Goal-made files that a level change drops.
            course.folder.Put(user + "/Diag/MatchingG.ttb", "x");
            course.folder.Put(user + "/Diag/SyntProf.dgn", "x");
            // A non-empty goal, to see whether a level change empties it.
            h.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
            ASSERT_FALSE(h.h->GetGoal()->IsEmpty()) << c.name;
        }
        const auto before = Snapshot(course.folder, user);
        // Read before the call so that every case that does not move can be compared with these
        // values.
        const DWORD set = h.engine()->GetLessonSetID(), lesson = h.engine()->GetCurrentLesson();
        const BYTE level = h.engine()->GetLessonsLevel();
        sink.lines.clear();
        if (c.diskFull) FileFaults::FailWritesAfter(0);
        EXPECT_EQ(h.h->SetLessonsLevel(c.level), c.result) << c.name;
        FileFaults::Off();
        EXPECT_EQ(sink.lines, c.traces) << c.name;
        // Every case that does not move must keep the files, set, lesson, level and stored lesson,
        // and keep the goal of a loaded learner.
        if (!c.moved) {
            EXPECT_EQ(Snapshot(course.folder, user), before) << c.name;
            EXPECT_EQ(h.engine()->GetLessonSetID(), set) << c.name;
            EXPECT_EQ(h.engine()->GetCurrentLesson(), lesson) << c.name;
            EXPECT_EQ(h.engine()->GetLessonsLevel(), level) << c.name;
            EXPECT_EQ(h.engine()->GetDiagParameters()->GetVal(CDiagnosisParms::LastLessonNum), lesson) << c.name;
            if (c.load) {
                EXPECT_FALSE(h.h->GetGoal()->IsEmpty()) << c.name;
            }
            continue;
        }
        EXPECT_EQ(h.engine()->GetLessonsLevel(), 3) << c.name;
        EXPECT_EQ(h.engine()->GetCurrentLesson(), kL3) << c.name;
        EXPECT_NE(h.engine()->GetLessonSetID(), set) << c.name;
        // The new set id must contain kL3, not only differ from the old one.
        EXPECT_TRUE(course.testable.LessonIsInSet(kL3, h.engine()->GetLessonSetID())) << c.name;
        EXPECT_EQ(Key(course.folder, user, "LastLessonNum"), std::to_string(kL3)) << c.name;
        EXPECT_FALSE(course.folder.Has(user + "/Diag/MatchingG.ttb")) << c.name;
        EXPECT_FALSE(course.folder.Has(user + "/Diag/SyntProf.dgn")) << c.name;
        EXPECT_TRUE(h.h->GetGoal()->IsEmpty()) << c.name;
        // The engine's goal takes the level rule from the level it has now.
        h.h->GetGoal()->SetGoalType(1);
        h.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_4);
        // The expected minimum comes from level 3's rule, not level 2's.
        EXPECT_EQ(h.h->GetGoal()->GetCompetenceLevelMin(CCompetence::CO_LEX), 4) << c.name;
    }
}

// Before a Load succeeds: no choice, no level groups, no rebuild, nothing written.
TEST(CDiagnosis, BeforeLoad)
{
    // No course data; the folder must stay empty to the end.
    TestFolder folder;
    struct Case {
        const char* name;
        bool engine;  // the handle has one
    };
    // One handle with an engine, and a default-constructed handle without one.
    for (const Case& c : {Case{"new handle", true}, Case{"handle without engine", false}}) {
        HandleScope scoped;
        CDiagnosisInt empty;
        CDiagnosisInt& h = c.engine ? *scoped.h : empty;
        // Load with null data fails on both handles.
        EXPECT_FALSE(h.Load(folder.Win("user"), kLang, kLang, 2, nullptr, nullptr, nullptr)) << c.name;
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 12);
        EXPECT_FALSE(h.AnalyzeActivityEvents(dialogue.events)) << c.name;
        EXPECT_TRUE(h.GetDialogueWorkList().empty()) << c.name;
        EXPECT_TRUE(h.GetCrossWordList().empty()) << c.name;
        // The remaining calls need an engine; only the first handle goes on.
        if (!c.engine) continue;
        CDestination destination;
        destination.m_Lieu = CDestination::LIEU_VIDEO;
        // Every field is filled in so the check below shows that each one is reset.
        destination.m_Number = destination.m_Number2 = destination.m_Number3 = 3;
        destination.m_Text = "video";
        bool reached = true;
        EXPECT_FALSE(h.GetNextActivity(CDiagnosisInt::NEXT_LESSON, CDestination::LIEU_VIDEO, &destination, nullptr,
                                       &reached))
            << c.name;
        EXPECT_EQ(destination.m_Lieu, CDestination::LIEU_NONE) << c.name;
        EXPECT_EQ(destination.m_Number, -1) << c.name;
        EXPECT_EQ(destination.m_Number2, -1) << c.name;
        EXPECT_EQ(destination.m_Number3, -1) << c.name;
        EXPECT_TRUE(destination.m_Text.IsEmpty()) << c.name;
        EXPECT_FALSE(reached) << c.name;
        // Both start at LEVEL_GROUP_3 so the check shows they are overwritten with NONE.
        CGoal::LEVEL_GROUP min = CGoal::LEVEL_GROUP_3, max = CGoal::LEVEL_GROUP_3;
        h.GetTestableLevelGroups(CCompetence::ALL, &min, &max);
        EXPECT_EQ(min, CGoal::LEVEL_GROUP_NONE) << c.name;
        EXPECT_EQ(max, CGoal::LEVEL_GROUP_NONE) << c.name;
        EXPECT_TRUE(h.GetSyntheticProfile()->IsEmpty()) << c.name;
        EXPECT_TRUE(h.GetProgressions()->IsEmpty()) << c.name;
        // The value is kept in memory, but UpdateDiagParameters refuses to save it.
        h.GetDiagParameters()->SetVal(CDiagnosisParms::LastLessonNum, 7, true);
        EXPECT_EQ(h.GetDiagParameters()->GetVal(CDiagnosisParms::LastLessonNum), 7u) << c.name;
        EXPECT_FALSE(h.UpdateDiagParameters()) << c.name;
        EXPECT_FALSE(h.SetLessonsLevel(3)) << c.name;
        EXPECT_FALSE(h.UpdateGoal()) << c.name;
        h.ResetProfileAndProgression();
        EXPECT_EQ(std::string(h.GetDiagFolder()), "") << c.name;
        EXPECT_TRUE(scoped.engine()->IsEmpty()) << c.name;
        EXPECT_EQ(h.GetActivityTimeSpan(0, CDestination::LIEU_NONE).GetTotalSeconds(), 0) << c.name;
    }
    // None of the calls above created a file or folder.
    EXPECT_TRUE(folder.List().empty());
    // Deleting a null handle returns null.
    EXPECT_EQ(CDiagnosisInt::DeleteDiagnosis(nullptr), nullptr);
}

// A fresh learner has no goal level left to work: nothing is proposed and the goal counts as reached.
TEST(CDiagnosis, GetNextActivityAfterLoad)
{
    Course course;
    HandleScope h;
    ASSERT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    CDestination destination;
    destination.m_Lieu = CDestination::LIEU_DIALOGUE;
    destination.m_Number = 2;
    bool reached = true;
    // Unlike the not-loaded case, reached comes back true while no destination is given.
    EXPECT_FALSE(h.h->GetNextActivity(CDiagnosisInt::DIALOGUE_1, CDestination::LIEU_NONE, &destination, nullptr,
                                      &reached));
    EXPECT_EQ(destination.m_Lieu, CDestination::LIEU_NONE);
    EXPECT_EQ(destination.m_Number, -1);
    EXPECT_TRUE(reached);
}

TEST(CDiagnosis, TimeSpansByPlace)
{
    ClockScope clock;
    // With a null factory there is no analyser, so each analysis only counts time.
    FactoryScope factory(nullptr);
    Course course;
    HandleScope h;
    ASSERT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    Activity dialogue(new Evt::DebutDialogue, 1000000000, 65);
    Activity questions(new Evt::DebutVideoQCM, 1000000100, 10);
    Activity glossary(new Evt::DebutGlossaire, 1000000200, 5);
    auto* word = new Evt::DebutPrononc;
    // 29 and 27 are the resource values of the "words" and "pronunciation of another kind" cases
    // in ActivityTypeOfEvents.
    word->_typeResource.Set(29);
    Activity pronunciation(word, 1000000300, 7);
    auto* other = new Evt::DebutPrononc;
    other->_typeResource.Set(27);
    Activity unknown(other, 1000000400, 100);
    // All five are accepted, but the unrecognised pronunciation's 100 seconds appear in no total
    // below.
    for (Activity* a : {&dialogue, &questions, &glossary, &pronunciation, &unknown})
        ASSERT_TRUE(h.h->AnalyzeActivityEvents(a->events));
    // No event starts a conjugation of its own; its time as an analyser would add it.
    h.engine()->GetActReport().AddActivityTime(kL2b, CDiagActTypes::Conjugation, 3);
    struct Case {
        DWORD lesson;
        int lieu;
        long long seconds;
    };
    // The expected sums: 65 + 10 + 5 + 7 = 87 for kL2a, and adding kL2b's 3 gives 90 for lesson 0,
    // meaning every lesson.
    const Case cases[] = {
        {0, 19, 65}, {0, 9, 10}, {0, 22, 10}, {0, 28, 5}, {0, 25, 7}, {0, 30, 3}, {0, 29, 0},
        {0, 7, 90}, {0, 0, 90}, {kL2a, 19, 65}, {kL2b, 19, 0}, {kL2a, 0, 87}, {kL2b, 7, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h.h->GetActivityTimeSpan(c.lesson, CDestination::LIEU(c.lieu)).GetTotalSeconds(), c.seconds)
            << c.lesson << " LIEU " << c.lieu;
}

TEST(CDiagnosis, GetTestableLevelGroups)
{
    // The lesson set of level 2 with its counts of testable notions: 10 + 5
    // lexical at level 1, 20 lexical at level 5, 2 grammatical at level 9.
    Course course([](TestFolder& folder) {
        CTTBLessonSetData set;
        set.m_LessonNums = {kL2a, kL2b};
        set.m_ElementCounts.m_LexCounts[CCompetence::TYPE(0)][1] = 10;
        set.m_ElementCounts.m_LexCounts[CCompetence::TYPE(2)][1] = 5;
        set.m_ElementCounts.m_LexCounts[CCompetence::TYPE(5)][5] = 20;
        set.m_ElementCounts.m_GramCounts[CCompetence::TYPE(9)][9] = 2;
        // Saved as the course's only lesson set, numbered 0, which the Load below is expected to
        // pick.
        ASSERT_TRUE(set.Save(folder.Win("course\\Diag\\LSD0.ttb")));
    });
    HandleScope h;
    ASSERT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    // Confirms the engine chose the set built above before its counts are read.
    ASSERT_EQ(h.engine()->GetLessonSetID(), 0u);
    struct Case {
        const char* name;
        CCompetence::SUB_CPTC_SET set;
        int min, max;
    };
    const Case cases[] = {
        {"all", CCompetence::ALL, 1, 5},
        {"lexical", CCompetence::LEXICAL, 1, 3},
        {"grammatical", CCompetence::GRAMMATICAL, 5, 5},
        {"oral comprehension", CCompetence::CO, 3, 5},
        {"written expression: no level reaches a threshold", CCompetence::EE, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at LEVEL_GROUP_4, so each case shows that the call overwrote them.
        CGoal::LEVEL_GROUP min = CGoal::LEVEL_GROUP_4, max = CGoal::LEVEL_GROUP_4;
        h.h->GetTestableLevelGroups(c.set, &min, &max);
        EXPECT_EQ(min, c.min) << c.name;
        EXPECT_EQ(max, c.max) << c.name;
    }
}

// The operations that keep the learner data consistent, each on a loaded
// learner with a goal, after one analysed activity.
TEST(CDiagnosis, LearnerDataOperations)
{
    ClockScope clock;
    FactoryScope factory(StandInFactory);
    g_Changed = true;
    g_Done = {CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000))};
    using Files = std::vector<std::string>;
    // The two traces of rebuilding the matching-goal data and then the synthetic profile.
    const std::vector<std::string> rebuilt = {"F:UpdateMatchingGoalData duration : 0ms",
                                              "F:UpdateSyntheticProfile duration : 0ms"};
    struct Case {
        const char* name;
        Files put, removed;  // before the operation
        std::function<void(CDiagnosisInt&)> op;
        Files present, absent;
        std::vector<std::string> traces;
    };
    // put writes "x" placeholders and removed deletes files before the operation. Reset keeps the
    // parameters and MatchingG.ttb but removes the profile, progression, synthetic profile and
    // report. UpdateGoal writes Goal.dgn and drops the goal-made files. Reading the synthetic
    // profile or the progressions with a goal rebuilds, writing a removed Progress.dgn again.
    const Case cases[] = {
        {"ResetProfileAndProgression", {"MatchingG.ttb"}, {}, [](CDiagnosisInt& h) { h.ResetProfileAndProgression(); },
         {"Paramtrs.dgn", "MatchingG.ttb"}, {"Profile.dgn", "Progress.dgn", "SyntProf.dgn", "ActReprt.dgn"}, {}},
        {"UpdateGoal", {"MatchingG.ttb", "SyntProf.dgn"}, {}, [](CDiagnosisInt& h) { EXPECT_TRUE(h.UpdateGoal()); },
         {"Paramtrs.dgn", "Profile.dgn", "ActReprt.dgn", "Goal.dgn"}, {"MatchingG.ttb", "SyntProf.dgn"}, {}},
        {"GetSyntheticProfile rebuilds", {}, {"Progress.dgn"}, [](CDiagnosisInt& h) { h.GetSyntheticProfile(); },
         {"Profile.dgn", "ActReprt.dgn", "MatchingG.ttb", "Progress.dgn"}, {}, rebuilt},
        {"GetProgressions with a goal rebuilds", {}, {"Progress.dgn"}, [](CDiagnosisInt& h) { h.GetProgressions(); },
         {"Profile.dgn", "ActReprt.dgn", "MatchingG.ttb", "Progress.dgn"}, {}, rebuilt},
    };
    Course course;
    int n = 0;
    for (const Case& c : cases) {
        // Built with n before the Load below increments it, so it names the same learner.
        const std::string diag = "user" + std::to_string(n) + "/Diag/";
        RecordingSink sink;
        SinkScope scope(&sink);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User("user" + std::to_string(n++)), kLang, kLang, 2, &course.testable,
                              &course.lessons, Harness()))
            << c.name;
        // A goal is set so the rebuilding cases have something to match.
        h.h->GetGoal()->SetGoalType(1);
        h.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
        Activity dialogue(new Evt::DebutDialogue, 1000000000, 20);
        ASSERT_TRUE(h.h->AnalyzeActivityEvents(dialogue.events)) << c.name;
        for (const std::string& f : c.put) course.folder.Put(diag + f, "x");
        // Removed behind the engine's back, to check that the operation writes it again.
        for (const std::string& f : c.removed) std::filesystem::remove(course.folder.Linux(diag + f));
        sink.lines.clear();
        c.op(*h.h);
        EXPECT_EQ(sink.lines, c.traces) << c.name;
        for (const std::string& f : c.present) EXPECT_TRUE(course.folder.Has(diag + f)) << c.name << ": " << f;
        for (const std::string& f : c.absent) EXPECT_FALSE(course.folder.Has(diag + f)) << c.name << ": " << f;
    }
}

// The goal saved by UpdateGoal is the one the next Load of the learner reads.
TEST(CDiagnosis, UpdatedGoalIsLoadedAgain)
{
    Course course;
    {
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
        h.h->GetGoal()->SetGoalType(2);
        h.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
        ASSERT_TRUE(h.h->UpdateGoal());
    }
    HandleScope h;
    ASSERT_TRUE(h.h->Load(course.User("user"), kLang, kLang, 2, &course.testable, &course.lessons, nullptr));
    EXPECT_EQ(h.h->GetGoal()->GetGoalType(), 2);
    EXPECT_FALSE(h.h->GetGoal()->IsEmpty());
    // The maximum is pinned as the value this goal gives after a reload.
    EXPECT_EQ(h.h->GetGoal()->GetCompetenceLevelMax(CCompetence::TYPE(0)), 3);
}

// The activity type of an activity's events, from its first event.
TEST(CActivityAnalysis, ActivityTypeOfEvents)
{
    struct Case {
        const char* name;
        // Builds a fresh first event for each case.
        std::function<Evt::Base*()> make;
        // Without an analysable type, the output must stay NoType.
        int type;  // -1: not analysed
    };
    // The pronunciation type depends on the resource value: 10, 29 and 28 are analysed, 27 is not.
    auto prononc = [](WORD resource) {
        return [resource]() -> Evt::Base* {
            auto* e = new Evt::DebutPrononc;
            e->_typeResource.Set(resource);
            return e;
        };
    };
    // Exercises 12, 13 and 15 share one event class and are told apart by resource; 14 gets no
    // type.
    auto exo = [](WORD resource) {
        return [resource]() -> Evt::Base* {
            auto* e = new Evt::DebutExo121315;
            e->_typeResource.Set(resource);
            return e;
        };
    };
    const Case cases[] = {
        {"glossary", [] { return new Evt::DebutGlossaire; }, 6},
        {"grammar", [] { return new Evt::DebutGramConjPoint; }, 7},
        {"dialogue", [] { return new Evt::DebutDialogue; }, 0},
        {"phonemes", prononc(10), 3},
        {"words", prononc(29), 4},
        {"sentences", prononc(28), 5},
        {"pronunciation of another kind", prononc(27), -1},
        {"video", [] { return new Evt::DebutVideo; }, 1},
        {"video questions", [] { return new Evt::DebutVideoQCM; }, 2},
        {"exercise 1", [] { return new Evt::DebutExo1; }, 10},
        {"exercise 2", [] { return new Evt::DebutExo2; }, 11},
        {"exercise 3", [] { return new Evt::DebutExo3; }, 12},
        {"exercise 4", [] { return new Evt::DebutExo4; }, 13},
        {"exercise 5", [] { return new Evt::DebutExo5; }, 14},
        {"exercise 7", [] { return new Evt::DebutExo7; }, 15},
        {"exercise 9", [] { return new Evt::DebutExo9; }, 16},
        {"exercise 11", [] { return new Evt::DebutExo11; }, 17},
        {"exercise 12", exo(12), 18},
        {"exercise 13", exo(13), 19},
        {"exercise 15", exo(15), 21},
        {"exercise 14", exo(14), -1},
        {"a general event first", [] { return new Evt::FinItem; }, -1},
        {"an answer first", [] { return new Evt::Glossaire; }, -1},
    };
    for (const Case& c : cases) {
        Activity activity(c.make(), 1000000000, 0);
        CDiagActTypes::ID type = CDiagActTypes::NoType;
        // The result is true exactly for the analysed cases.
        EXPECT_EQ(CActivityAnalysis::GetActivityType(activity.events, &type), c.type >= 0) << c.name;
        EXPECT_EQ(int(type), c.type >= 0 ? c.type : int(CDiagActTypes::NoType)) << c.name;
    }
    // An empty array and an array whose first event is null both fail.
    CArray<Evt::Base*, Evt::Base*> none;
    CDiagActTypes::ID type = CDiagActTypes::NoType;
    EXPECT_FALSE(CActivityAnalysis::GetActivityType(none, &type));
    none.Add(nullptr);
    EXPECT_FALSE(CActivityAnalysis::GetActivityType(none, &type));
}

TEST(CDiagnosisInt, ControledVelmoraKeys)
{
    CDWordArray ids;
    // The values already in the array are not kept: 1, 2, 3 and 99 are absent from the result, and
    // 41 appears once, at its start.
    for (DWORD v : {1u, 2u, 3u, 99u, 41u}) ids.Add(v);
    CDiagnosisInt::GetControledVelmoraKeys(&ids);
    std::vector<DWORD> got(ids.GetData(), ids.GetData() + ids.GetSize());
    // The exact order of the keys is part of the expected result.
    EXPECT_EQ(got, (std::vector<DWORD>{41, 42, 81, 43, 45, 46, 47, 48, 76, 77, 82, 52, 53}));
}

TEST(CDiagnosisInt, IsValidForUser)
{
    Course course;
    CLessonsData none;
    struct Case {
        const char* name;
        bool folder;
        const CLessonsData* lessons;
        BYTE level;
        bool valid;
    };
    // A user folder's files can make a level valid without lesson data. A level missing from both
    // the lesson data and the folder is invalid. The last two arguments are 0 in every case.
    const Case cases[] = {
        {"no lesson data, no folder", false, nullptr, 2, false},
        {"lesson data with the level", false, &course.lessons, 2, true},
        {"lesson data without the level, no folder", false, &course.lessons, 4, false},
        {"no lesson data, the folder's files", true, nullptr, 3, true},
        {"empty lesson data, the folder's files", true, &none, 2, true},
        {"the folder's files without the level", true, &none, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDiagnosisInt::IsValidForUser(c.folder ? course.Win() : CString(), c.lessons, c.level, 0, 0),
                  c.valid)
            << c.name;
}

TEST(CDiagnosisInt, SharedEngineAndMadeObjects)
{
    CDiagnosisInt* a = CDiagnosisInt::NewDiagnosis();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetEngine(), nullptr);
    CDiagnosisInt b;
    // After assignment, both handles point to the same engine and goal.
    b = *a;
    EXPECT_EQ(b.GetEngine(), a->GetEngine());
    EXPECT_EQ(b.GetGoal(), a->GetGoal());
    EXPECT_EQ(CDiagnosisInt::DeleteDiagnosis(a), nullptr);

    CLessonsData* lessons = CDiagnosisInt::NewLessonsData();
    ASSERT_NE(lessons, nullptr);
    // Newly made lesson data has no lessons, and newly made testable data has no set 0.
    EXPECT_TRUE(lessons->GetLessons().empty());
    EXPECT_EQ(CDiagnosisInt::DeleteLessonsData(lessons), nullptr);
    CTestableData* testable = CDiagnosisInt::NewTestableData();
    ASSERT_NE(testable, nullptr);
    EXPECT_EQ(testable->GetLessonSetData(0), nullptr);
    EXPECT_EQ(CDiagnosisInt::DeleteTestableData(testable), nullptr);
    // The delete functions accept null and return null.
    EXPECT_EQ(CDiagnosisInt::DeleteLessonsData(nullptr), nullptr);
    EXPECT_EQ(CDiagnosisInt::DeleteTestableData(nullptr), nullptr);
}

}  // namespace
