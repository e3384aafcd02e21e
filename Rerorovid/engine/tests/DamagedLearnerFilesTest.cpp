// Every learner file, damaged in its header or cut short: the engine's Load
// refuses it, names the file, and the learner's folder stays byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CActReport.h"
#include "CDiagnosisParms.h"
#include "CGoal.h"
#include "CProfile.h"
#include "CProgression.h"
#include "CSyntheticProfile.h"
#include "CTTBDetailedData.h"
#include "CTTBMatchingGoalData.h"
#include "DiagnosisTestSupport.h"
#include "FailureCause.h"
#include "FileFaults.h"

namespace damaged_learner_files {

using namespace diagtest;
using Files = std::map<std::string, std::string>;

struct HandleScope {
    HandleScope() : h(CDiagnosisInt::NewDiagnosis()) {}
    ~HandleScope() { CDiagnosisInt::DeleteDiagnosis(h); }
    CDiagnosisInt* h;
};

// The files of a learner who worked: each written by its own class, with
// something in it, for the lesson set of level 2.
Files LearnerFiles(Course& course)
{
    const CString diag = course.User("made") + "\\Diag\\";
    course.folder.MakeFolder("made/Diag");
    std::vector<DWORD> lessons;
    course.lessons.GetLessonNumVect(2, &lessons);
    const CTime setDate = course.testable.GetLessonSetDataDate(course.testable.GetLessonSetID(lessons));
    {
        CDiagnosisParms parms;
        EXPECT_TRUE(parms.Load(diag));
    }
    CTTBDetailedData detailed;
    CSyntheticProfile synthetic;
    CProfile profile;
    profile.Init(nullptr, &detailed, &synthetic);
    EXPECT_TRUE(profile.Load(diag));
    profile.SetCompetenceExposure(7, 1, 0, CCompetence::CE_LEX, CTime(1000000000));
    profile.SetCompetenceTestG(3001, 1, CCompetence::CE_GRAM, CTime(1000000000), CCompetence::GOOD);
    EXPECT_TRUE(profile.Save());
    {
        CProgression progression;
        EXPECT_TRUE(progression.Load(diag, 0));
        CProgression::Totals totals;
        totals.total = 40;
        EXPECT_TRUE(progression.Update(CTime(1000000000), totals, true));
    }
    CGoal goal;
    goal.SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_2);
    goal.AddSemFam(10000);
    EXPECT_TRUE(goal.Save(diag, setDate, lessons));
    CTTBMatchingGoalData matching;
    matching.m_FNs.insert(7);
    EXPECT_TRUE(matching.Save(diag, setDate, &lessons));
    EXPECT_TRUE(synthetic.Load(diag, false));
    EXPECT_TRUE(synthetic.Save());
    CActReport report;
    EXPECT_TRUE(report.Load(diag));
    report.AddRecord(CDoneActivity(kL2a, CDiagActTypes::Dialogue, 1, CDoneActivity::WON, CTime(1000000000)), true,
                     false);
    EXPECT_TRUE(report.Save());
    Files files;
    for (const auto& [name, bytes] : course.folder.Snapshot("made/Diag"))
        if (name.back() != '/') files[name.substr(std::strlen("made/Diag/"))] = bytes;
    return files;
}

void PutLearner(const TestFolder& folder, const std::string& user, const Files& files)
{
    folder.MakeFolder(user + "/Diag");
    for (const auto& [name, bytes] : files) {
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) folder.MakeFolder(user + "/Diag/" + name.substr(0, slash));
        folder.Put(user + "/Diag/" + name, bytes);
    }
}

std::string Le32(LONG value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<DWORD>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

LONG VersionOf(const std::string& bytes)
{
    DWORD v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<LONG>(v);
}

TEST(DamagedLearnerFiles, EachIsRefusedAndNothingChanges)
{
    Course course;
    const Files whole = LearnerFiles(course);
    // Every learner file is there, with more than a version in it.
    for (const char* name : {CProfile::FILE_NAME, "Progress.dgn", CGoal::FILE_NAME, CTTBMatchingGoalData::FILE_NAME,
                             CSyntheticProfile::FILE_NAME, CActReport::FILE_NAME, CDiagnosisParms::FILE_NAME}) {
        ASSERT_TRUE(whole.count(name)) << name;
        ASSERT_GT(whole.at(name).size(), 8u) << name;
    }
    // The same learner in the older layout: no Profile.dgn, a profile of
    // "profiles\".
    Files older = whole;
    older["profiles/profiles.map"] = "map";
    older["profiles/a.pfl"] = older.at(CProfile::FILE_NAME);
    older.erase(CProfile::FILE_NAME);

    // Whole, both learners load.
    int n = 0;
    for (const Files* files : {&whole, static_cast<const Files*>(&older)}) {
        const std::string user = "whole" + std::to_string(n++);
        PutLearner(course.folder, user, *files);
        HandleScope h;
        ClearFailureCause();
        EXPECT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << user << ": " << GetFailureCause().reason;
    }

    struct Damage {
        std::string name;
        std::string (*apply)(const std::string& bytes);
        bool header;  // in a binary file, the version
    };
    const Damage damages[] = {
        {"header FF FF FF FF", [](const std::string& b) { return Le32(-1) + b.substr(4); }, true},
        {"header 0", [](const std::string& b) { return Le32(0) + b.substr(4); }, true},
        {"header version+1", [](const std::string& b) { return Le32(VersionOf(b) + 1) + b.substr(4); }, true},
        {"header 7FFFFFFF", [](const std::string& b) { return Le32(0x7FFFFFFF) + b.substr(4); }, true},
        {"cut at 1 byte", [](const std::string& b) { return b.substr(0, 1); }, false},
        {"cut in half", [](const std::string& b) { return b.substr(0, b.size() / 2); }, false},
        {"all but the last byte", [](const std::string& b) { return b.substr(0, b.size() - 1); }, false},
    };
    // What a file's damage is: refused, or read (another version of a file
    // rebuilt from the others; text cut short, whose missing lines take their
    // defaults). Text whose section line is damaged is refused.
    enum Kind { kept, derived, text };
    struct Target {
        const Files* learner;
        std::string file;
        Kind kind;
    };
    const Target targets[] = {
        {&whole, CProfile::FILE_NAME, kept},
        {&whole, "Progress.dgn", kept},
        {&whole, CGoal::FILE_NAME, kept},
        {&whole, CTTBMatchingGoalData::FILE_NAME, derived},
        {&whole, CSyntheticProfile::FILE_NAME, derived},
        {&whole, CActReport::FILE_NAME, kept},
        {&whole, CDiagnosisParms::FILE_NAME, text},
        {&older, "profiles/a.pfl", kept},
    };
    for (const Target& target : targets) {
        for (const Damage& damage : damages) {
            const std::string row = target.file + ", " + damage.name;
            // The report's next version (6) is read as 5 is.
            const bool nextReport = target.file == CActReport::FILE_NAME && damage.name == "header version+1";
            const bool refused = (target.kind == kept && !nextReport) || (target.kind == derived && !damage.header) ||
                                 (target.kind == text && damage.header);
            const std::string user = "user" + std::to_string(n++);
            Files files = *target.learner;
            files[target.file] = damage.apply(files.at(target.file));
            PutLearner(course.folder, user, files);
            const auto before = course.folder.Snapshot(user);
            HandleScope h;
            ClearFailureCause();
            const bool loaded =
                h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr);
            if (!refused) {
                EXPECT_TRUE(loaded) << row << ": " << GetFailureCause().reason;
                continue;
            }
            EXPECT_FALSE(loaded) << row;
            const FailureCause cause = GetFailureCause();
            std::string named = target.file;
            for (char& c : named)
                if (c == '/') c = '\\';
            EXPECT_EQ(cause.file.str(), course.User(user).str() + "\\Diag\\" + named) << row;
            EXPECT_FALSE(cause.reason.empty()) << row;
            EXPECT_EQ(course.folder.Snapshot(user), before) << row;
        }
    }
}

// The files rebuilt from the learner's other files, in another version: the
// learner loads, and asking for the synthetic profile rebuilds and saves
// them as for a learner who had none.
TEST(DamagedLearnerFiles, DerivedFilesOfAnotherVersionAreRebuilt)
{
    Course course;
    const Files whole = LearnerFiles(course);
    const struct {
        const char* file;
        LONG version;
    } rows[] = {
        {CTTBMatchingGoalData::FILE_NAME, 4},
        {CTTBMatchingGoalData::FILE_NAME, 6},
        {CTTBMatchingGoalData::FILE_NAME, -1},
        {CSyntheticProfile::FILE_NAME, 0},
        {CSyntheticProfile::FILE_NAME, 2},
        {CSyntheticProfile::FILE_NAME, 0x7FFFFFFF},
    };
    // The files of a learner who had none, once the profile is asked for.
    const auto rebuilt = [&](const std::string& user, const Files& files) {
        PutLearner(course.folder, user, files);
        HandleScope h;
        ClearFailureCause();
        EXPECT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << user << ": " << GetFailureCause().reason;
        EXPECT_NE(h.h->GetSyntheticProfile(), nullptr) << user;
        Files after;
        for (const auto& [name, bytes] : course.folder.Snapshot(user + "/Diag"))
            if (name.back() != '/') after[name.substr(user.size() + std::strlen("/Diag/"))] = bytes;
        return after;
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string row = std::string(r.file) + " version " + std::to_string(r.version);
        Files none = whole;
        none.erase(r.file);
        const Files expected = rebuilt("none" + std::to_string(n), none);
        ASSERT_TRUE(expected.count(CTTBMatchingGoalData::FILE_NAME) && expected.count(CSyntheticProfile::FILE_NAME))
            << row;
        Files files = whole;
        files[r.file] = Le32(r.version) + files.at(r.file).substr(4);
        const Files after = rebuilt("user" + std::to_string(n++), files);
        EXPECT_EQ(after, expected) << row;
        EXPECT_EQ(VersionOf(after.at(CTTBMatchingGoalData::FILE_NAME)), CTTBMatchingGoalData::VERSION) << row;
        EXPECT_EQ(VersionOf(after.at(CSyntheticProfile::FILE_NAME)), CSyntheticProfile::VERSION) << row;
    }
}

// The one older version that each file's readers take as empty still loads
// as empty, and the learner's other files are kept.
TEST(DamagedLearnerFiles, TheOlderVersionsThatReadAsEmpty)
{
    Course course;
    const Files whole = LearnerFiles(course);
    const struct {
        const char* file;
        LONG version;
    } rows[] = {
        {CProfile::FILE_NAME, 1},
        {CProfile::FILE_NAME, 2},
        {CGoal::FILE_NAME, 5},
        {CActReport::FILE_NAME, 2},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string row = std::string(r.file) + " version " + std::to_string(r.version);
        const std::string user = "user" + std::to_string(n++);
        Files files = whole;
        files[r.file] = Le32(r.version) + files.at(r.file).substr(4);
        PutLearner(course.folder, user, files);
        HandleScope h;
        ClearFailureCause();
        EXPECT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << row << ": " << GetFailureCause().reason;
    }
}

// The progress not saved as the learner is unloaded (the disk full from its
// first update on): Unload tells it with the file, the old file whole, and
// nothing is written when the engine goes; saved otherwise.
TEST(DamagedLearnerFiles, ProgressNotSavedAtUnloadIsTold)
{
    Course course;
    const Files whole = LearnerFiles(course);
    const struct {
        const char* name;
        bool full;
    } rows[] = {{"saved", false}, {"disk full", true}};
    for (const auto& r : rows) {
        const std::string user = std::string("unload-") + (r.full ? "full" : "free");
        PutLearner(course.folder, user, whole);
        const std::string file = user + "/Diag/" + CProgression::FILE_NAME;
        const std::string old = course.folder.Get(file);
        {
            HandleScope h;
            ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
                << r.name;
            if (r.full) FileFaults::FailWritesAfter(0);
            // A sample of today, saved at once or left to the unload.
            ASSERT_NE(h.h->GetProgressions(), nullptr) << r.name;
            ClearFailureCause();
            const bool unloaded = h.h->Unload();
            FileFaults::Off();
            EXPECT_EQ(unloaded, !r.full) << r.name;
            if (r.full) {
                EXPECT_EQ(GetFailureCause().file, course.User(user) + "\\Diag\\" + CProgression::FILE_NAME) << r.name;
                EXPECT_EQ(GetFailureCause().reason.rfind("cannot be saved: ", 0), 0u) << GetFailureCause().reason;
                EXPECT_EQ(course.folder.Get(file), old) << r.name;
            } else {
                EXPECT_NE(course.folder.Get(file), old) << r.name;
            }
        }
        // Unloaded: the engine's end writes nothing more.
        if (r.full) {
            EXPECT_EQ(course.folder.Get(file), old) << r.name;
        }
    }
}

// Parameters that Load completes but cannot save (every commit failing while
// it runs): Load goes on with them in memory, and Unload tells the file and
// the cause, the old file whole; saved otherwise.
TEST(DamagedLearnerFiles, ParametersNotSavedAtLoadAreToldAtUnload)
{
    Course course;
    Files files = LearnerFiles(course);
    // Keys missing: Load adds them and saves the file.
    files[CDiagnosisParms::FILE_NAME] = "[Keys]\r\nFileStorageFrequency=60\r\n";
    const struct {
        const char* name;
        bool fail;
    } rows[] = {{"saved", false}, {"commit fails", true}};
    for (const auto& r : rows) {
        const std::string user = std::string("parms-") + (r.fail ? "failed" : "saved");
        PutLearner(course.folder, user, files);
        const std::string file = user + "/Diag/" + CDiagnosisParms::FILE_NAME;
        const std::string old = course.folder.Get(file);
        HandleScope h;
        if (r.fail) FileFaults::FailCommitsAfter(0);
        const bool loaded = h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr);
        FileFaults::Off();
        ASSERT_TRUE(loaded) << r.name << ": " << GetFailureCause().reason;
        EXPECT_EQ(h.h->GetDiagParameters()->GetVal(CDiagnosisParms::FileStorageFrequency), 60u) << r.name;
        ClearFailureCause();
        const bool unloaded = h.h->Unload();
        EXPECT_EQ(unloaded, !r.fail) << r.name;
        if (r.fail) {
            EXPECT_EQ(GetFailureCause().file, course.User(user) + "\\Diag\\" + CDiagnosisParms::FILE_NAME) << r.name;
            EXPECT_EQ(GetFailureCause().reason.rfind("cannot be saved: ", 0), 0u) << GetFailureCause().reason;
            EXPECT_EQ(course.folder.Get(file), old) << r.name;
        } else {
            EXPECT_NE(course.folder.Get(file), old) << r.name;
        }
        EXPECT_TRUE(h.h->TakeLeftBehind().empty()) << r.name;
    }
}

// The engine's own saves after the Load (the synthetic profile rebuilt, the
// progress brought up to now, as the harness does before its replay), each
// failed once (every commit failing while it runs): Unload names the file
// and the cause, the old file whole; a file that a later save made good is
// told as saved later, and Unload succeeds.
TEST(DamagedLearnerFiles, SavesAfterLoadThatFailAreTold)
{
    Course course;
    Files files = LearnerFiles(course);
    // Every update of the progress saves it.
    files[CDiagnosisParms::FILE_NAME] = "[Keys]\r\nFileStorageFrequency=0\r\n";
    enum Failed { synthetic, progress };
    const struct {
        const char* name;
        Failed failed;
        bool later;  // then the same save again, which succeeds
    } rows[] = {
        {"synthetic profile not saved", synthetic, false},
        {"synthetic profile saved later", synthetic, true},
        {"progress saved at unload", progress, true},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string user = "after-load" + std::to_string(n++);
        PutLearner(course.folder, user, files);
        const char* name = r.failed == synthetic ? CSyntheticProfile::FILE_NAME : CProgression::FILE_NAME;
        const std::string file = user + "/Diag/" + name;
        const std::string old = course.folder.Get(file);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(user), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << r.name;
        CDiagnosis* engine = h.h->GetEngine();
        // The synthetic profile first: the progress's update rebuilds none then.
        if (r.failed == progress) engine->RebuildSyntheticProfile();
        const auto before = course.folder.Snapshot(user);
        FileFaults::FailCommitsAfter(0);
        if (r.failed == synthetic) engine->RebuildSyntheticProfile();
        else ASSERT_NE(h.h->GetProgressions(), nullptr) << r.name;
        FileFaults::Off();
        EXPECT_EQ(course.folder.Snapshot(user), before) << r.name;
        if (r.later && r.failed == synthetic) engine->RebuildSyntheticProfile();
        ClearFailureCause();
        const bool unloaded = h.h->Unload();
        const std::vector<FailureCause> later = h.h->TakeSavedLater();
        const std::string path = course.User(user).str() + "\\Diag\\" + name;
        EXPECT_EQ(unloaded, r.later) << r.name;
        if (r.later) {
            ASSERT_EQ(later.size(), 1u) << r.name;
            EXPECT_EQ(later[0].file.str(), path) << r.name;
            EXPECT_EQ(later[0].reason.rfind("cannot be saved: ", 0), 0u) << later[0].reason;
        } else {
            EXPECT_TRUE(later.empty()) << r.name;
            EXPECT_EQ(GetFailureCause().file.str(), path) << r.name;
            EXPECT_EQ(GetFailureCause().reason.rfind("cannot be saved: ", 0), 0u) << GetFailureCause().reason;
            EXPECT_EQ(course.folder.Get(file), old) << r.name;
        }
        EXPECT_TRUE(h.h->TakeLeftBehind().empty()) << r.name;
    }
}

// A Load over a learner loaded before unloads it first: when its progress
// cannot be saved then, Load fails naming that file and the cause, the old
// file whole and the new learner's folder untouched; the next Load succeeds.
TEST(DamagedLearnerFiles, LoadOverALearnerTellsItsProgressNotSaved)
{
    // The tick count at 1 s: an update within the hour saves nothing.
    ClockScope clock;
    Course course;
    Files files = LearnerFiles(course);
    // The progress is saved at unload only.
    files[CDiagnosisParms::FILE_NAME] = "[Keys]\r\nFileStorageFrequency=60\r\n";
    const struct {
        const char* name;
        bool fail;
    } rows[] = {{"saved", false}, {"commit fails", true}};
    for (const auto& r : rows) {
        const std::string a = std::string("first-") + (r.fail ? "failed" : "saved");
        const std::string b = std::string("second-") + (r.fail ? "failed" : "saved");
        PutLearner(course.folder, a, files);
        PutLearner(course.folder, b, files);
        const std::string file = a + "/Diag/" + CProgression::FILE_NAME;
        const std::string old = course.folder.Get(file);
        HandleScope h;
        ASSERT_TRUE(h.h->Load(course.User(a), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
            << r.name;
        ASSERT_NE(h.h->GetProgressions(), nullptr) << r.name;
        EXPECT_EQ(course.folder.Get(file), old) << r.name;
        const auto beforeB = course.folder.Snapshot(b);
        if (r.fail) FileFaults::FailCommitsAfter(0);
        ClearFailureCause();
        const bool loaded = h.h->Load(course.User(b), kLang, kLang, 2, &course.testable, &course.lessons, nullptr);
        FileFaults::Off();
        EXPECT_EQ(loaded, !r.fail) << r.name << ": " << GetFailureCause().reason;
        if (r.fail) {
            EXPECT_FALSE(h.h->GetEngine()->IsLoaded()) << r.name;
            EXPECT_EQ(GetFailureCause().file, course.User(a) + "\\Diag\\" + CProgression::FILE_NAME) << r.name;
            EXPECT_EQ(GetFailureCause().reason.rfind("cannot be saved: ", 0), 0u) << GetFailureCause().reason;
            EXPECT_EQ(course.folder.Get(file), old) << r.name;
            EXPECT_EQ(course.folder.Snapshot(b), beforeB) << r.name;
            EXPECT_TRUE(h.h->Load(course.User(b), kLang, kLang, 2, &course.testable, &course.lessons, nullptr))
                << r.name << ": " << GetFailureCause().reason;
        } else {
            EXPECT_NE(course.folder.Get(file), old) << r.name;
        }
        EXPECT_TRUE(h.h->Unload()) << r.name;
    }
}

}  // namespace damaged_learner_files
