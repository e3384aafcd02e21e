/*
 * Unit tests of CProgression, a per-day history of seven byte series plus goal dates, kept in the
 * file Progress.dgn of a folder. Each test builds a history through Update or Load, then checks it
 * through GetDates, GetGoalDates and GetValues, or by the exact bytes read back from a TestFolder.
 * The period given to Load, in minutes of the test clock, decides when an update also saves.
 * FileFaults makes writes fail and AllocationWatch measures memory, so the tests can check what a
 * failed save or a damaged file leaves behind. Tests whose dates depend on the time zone set TZ
 * through InZone.
 */
#include <gtest/gtest.h>

#include "FailureCause.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CGoal.h"
#include "CProgression.h"
#include "Clock.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using Totals = CProgression::Totals;
using Series = std::vector<BYTE>;
// An update that passes N for a series keeps that day's value, repeats the previous day's value on
// a new day, or stores 0 when no earlier value exists, as the cases of UpdatesTheDailySamples
// show.
constexpr BYTE N = CProgression::kNoValue;

// Midnight UTC of 2025-03-29 and 2025-03-30 (tests run with TZ=UTC).
const CTime kDay1(1743206400), kDay2(1743292800);
const CTimeSpan kHour(3600);

// Takes the totals in the order total, EE, CE, EO, CO, lexical, grammatical, which is not the
// order GetValues returns them in, so Make(1, 2, 3, 4, 5, 6, 7) comes back as 1, 5, 4, 3, 2, 6, 7.
Totals Make(BYTE total, BYTE EE, BYTE CE, BYTE EO, BYTE CO, BYTE lexical, BYTE grammatical)
{
    Totals t;
    t.total = total, t.EE = EE, t.CE = CE, t.EO = EO, t.CO = CO, t.lexical = lexical, t.grammatical = grammatical;
    return t;
}

// All(N) marks every series as having no new value.
Totals All(BYTE v) { return Make(v, v, v, v, v, v, v); }

std::string ProgText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Where a step has no file, the tests compare the result with an empty Bytes.
Bytes ProgFileBytes(const TestFolder& f, const std::string& rel)
{
    const std::string s = f.Get(rel);
    return Bytes(s.begin(), s.end());
}

// Joins the parts in order, so a test can spell out the file layout field by field.
Bytes ProgCat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Lowest byte first, so Dword(2) gives {2, 0, 0, 0}, the form every count in the file takes.
Bytes Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// The series as GetValues gives them, in the order total, CO, EO, CE, EE, lexical, grammatical.
struct Values {
    // days gives, for each date, its day index counted from the first date; goalDays does the same
    // for the goal dates.
    std::vector<WORD> days, goalDays;
    Series series[7];
};

// The seven pointers follow the order of series, so s[0] is total and s[6] grammatical;
// EXPECT_TRUE fails the test when GetValues reports an empty history.
Values ValuesOf(const CProgression& p)
{
    Values v;
    Series* s = v.series;
    EXPECT_TRUE(p.GetValues(&v.days, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &v.goalDays));
    return v;
}

// Runs body with TZ set to zone, then restores the zone.
template <typename F>
void InZone(const char* zone, F body)
{
    // The value is copied, since a later setenv may overwrite the string getenv returned.
    const char* old = std::getenv("TZ");
    const std::string keep = old ? old : "";
    // tzset makes the local-time conversions take the new zone.
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (old) setenv("TZ", keep.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// The test clock for one test.
struct TestClock {
    explicit TestClock(DWORD start) { SetTestClock(start); }
    ~TestClock() { ClearTestClock(); }
};

}  // namespace

// The second update, at 23:59:59 of day 2, still lands on the midnight of kDay2. The file holds
// version 1, the date count and dates, then each series as a count and one byte per day, then the
// goal dates.
TEST(CProgression, SavesTwoDaysInTheFileLayout)
{
    TestFolder f;
    {
        CProgression p;
        // An empty folder loads; with period 0 each later update is saved at once.
        ASSERT_TRUE(p.Load(f.Win(), 0));
        // GetFolder returns the WinFolder form, even though Load was given f.Win().
        EXPECT_EQ(p.GetFolder(), f.WinFolder());
        EXPECT_TRUE(p.Update(kDay1 + CTimeSpan(10 * 3600), Make(10, 11, 12, 13, 14, 15, 16), true));
        EXPECT_TRUE(p.Update(kDay2 + CTimeSpan(23 * 3600 + 3599), Make(20, 21, 22, 23, 24, 25, 26), false));
        EXPECT_FALSE(p.IsModified());
    }
    const Bytes day1 = Dword(kDay1.ToStored32()), day2 = Dword(kDay2.ToStored32());
    const Bytes expected = ProgCat({
        {1, 0, 0, 0},
        {2, 0, 0, 0}, day1, day2,
        {2, 0, 0, 0, 10, 20},  // total
        {2, 0, 0, 0, 14, 24},  // CO
        {2, 0, 0, 0, 13, 23},  // EO
        {2, 0, 0, 0, 12, 22},  // CE
        {2, 0, 0, 0, 11, 21},  // EE
        {2, 0, 0, 0, 15, 25},  // lexical
        {2, 0, 0, 0, 16, 26},  // grammatical
        {1, 0, 0, 0}, day1,    // goal dates
    });
    EXPECT_EQ(ProgFileBytes(f, "Progress.dgn"), expected);
    // The stored 32-bit value equals the 1743206400 seconds of kDay1, lowest byte first.
    EXPECT_EQ(Bytes(day1.begin(), day1.end()), (Bytes{0x00, 0x38, 0xe7, 0x67}));

    // And back.
    CProgression again;
    // A different spelling of the folder and a nonzero period read the same file.
    ASSERT_TRUE(again.Load(f.WinFolder(), 3));
    EXPECT_EQ(again.GetDates(), (std::vector<CTime>{kDay1, kDay2}));
    EXPECT_EQ(again.GetGoalDates(), std::vector<CTime>{kDay1});
    const Values v = ValuesOf(again);
    EXPECT_EQ(v.days, (std::vector<WORD>{0, 1}));
    EXPECT_EQ(v.goalDays, std::vector<WORD>{0});
    const Series expectedSeries[7] = {{10, 20}, {14, 24}, {13, 23}, {12, 22}, {11, 21}, {15, 25}, {16, 26}};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v.series[i], expectedSeries[i]) << i;
    EXPECT_EQ(again.GetFirstDate(), kDay1);
    EXPECT_EQ(again.GetLastDate(), kDay2);
    EXPECT_FALSE(again.IsModified());
}

// No folder is bound here, so nothing is saved and IsModified stays true after each case.
TEST(CProgression, UpdatesTheDailySamples)
{
    struct Step {
        CTime when;
        Totals totals;
        bool goalChanged;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<CTime> dates, goalDates;
        Series total, CO, EO, CE, EE, lexical, grammatical;
    };
    // Per day the last update wins, and a day is listed once in the goal dates however many goal
    // changes it had.
    const Case cases[] = {
        {"same-day refresh keeps the series of value 255",
         {{kDay1 + kHour, Make(50, 51, 52, 53, 54, 55, 56), false},
          {kDay1 + CTimeSpan(20 * 3600), Make(60, N, 62, N, N, 0, N), false}},
         {kDay1}, {}, {60}, {54}, {53}, {62}, {51}, {0}, {56}},
        {"first update of all 255 stores zeros", {{kDay1, All(N), false}}, {kDay1}, {}, {0}, {0}, {0}, {0}, {0},
         {0}, {0}},
        {"a new day repeats the previous values of 255",
         {{kDay1, Make(50, 51, 52, 53, 54, 55, 56), false}, {kDay2, Make(N, 70, N, N, N, N, 100), false}},
         {kDay1, kDay2}, {}, {50, 50}, {54, 54}, {53, 53}, {52, 52}, {51, 70}, {55, 55}, {56, 100}},
        {"the goal day is stored once",
         {{kDay1, All(1), true}, {kDay1 + kHour, All(2), true}, {kDay2, All(3), false}, {kDay2, All(4), true}},
         {kDay1, kDay2}, {kDay1, kDay2}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}},
        {"a goal change on a day without a new sample",
         {{kDay1, All(1), false}, {kDay1, All(N), true}}, {kDay1}, {kDay1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}},
    };
    for (const Case& c : cases) {
        CProgression p;
        for (const Step& s : c.steps) EXPECT_TRUE(p.Update(s.when, s.totals, s.goalChanged)) << c.name;
        EXPECT_TRUE(p.IsModified()) << c.name;
        EXPECT_EQ(p.GetDates(), c.dates) << c.name;
        EXPECT_EQ(p.GetGoalDates(), c.goalDates) << c.name;
        const Values v = ValuesOf(p);
        const Series* expected[7] = {&c.total, &c.CO, &c.EO, &c.CE, &c.EE, &c.lexical, &c.grammatical};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(v.series[i], *expected[i]) << c.name << " series " << i;
    }
}

// A null synthetic profile stores 0 in each of the seven series and still records the goal date.
TEST(CProgression, SyntheticProfileWithoutTotalsStoresZeros)
{
    CProgression p;
    EXPECT_TRUE(p.Update(kDay1, static_cast<const CSyntheticProfile*>(nullptr), true));
    const Values v = ValuesOf(p);
    for (const Series& s : v.series) EXPECT_EQ(s, Series{0});
    EXPECT_EQ(p.GetGoalDates(), std::vector<CTime>{kDay1});
}

// The expected results fit a save whenever period × 60000 ms of the tick, counted modulo 2^32,
// have passed since the last save, starting from tick 0. With start 1000 and one minute, the first
// save falls at tick 60000 and the next at 120000. With the wrapping start, tick 20000 after the
// wrap is only 30000 ms past the save, so no save.
TEST(CProgression, SavesOncePerPeriodOfTheTestTick)
{
    struct Case {
        const char* name;
        DWORD start;
        DWORD minutes;
        std::vector<std::pair<DWORD, bool>> steps;  // ms slept before an update, whether it saves
    };
    const Case cases[] = {
        {"period 0 saves every update", 5, 0, {{0, true}, {0, true}, {1, true}}},
        {"one minute from the start", 1000, 1, {{0, false}, {58999, false}, {1, true}, {59999, false}, {1, true}}},
        {"the tick wraps past 32 bits", 0xFFFFFFFFu - 9999, 1,
         {{0, true}, {30000, false}, {29999, false}, {1, true}, {60000, true}}},
        {"sixty minutes", 3600000, 60, {{0, true}, {3599999, false}, {1, true}}},
    };
    for (const Case& c : cases) {
        TestFolder f;
        TestClock clock(c.start);
        CProgression p;
        ASSERT_TRUE(p.Load(f.Win(), c.minutes)) << c.name;
        int n = 0;
        for (const auto& [sleep, saves] : c.steps) {
            Sleep(sleep);
            const bool existed = f.Has("Progress.dgn");
            const Bytes before = ProgFileBytes(f, "Progress.dgn");
            // Each step lands on a new day, so every update changes the history and leaves
            // something to save.
            p.Update(kDay1 + CTimeSpan(n * 86400), All(BYTE(n)), false);
            // IsModified false just after the update shows that this update saved.
            EXPECT_EQ(!p.IsModified(), saves) << c.name << " step " << n;
            if (!saves) {
                // An update that does not save leaves the file as it was, or still absent.
                EXPECT_EQ(existed ? ProgFileBytes(f, "Progress.dgn") : Bytes(), before) << c.name << " " << n;
            }
            ++n;
        }
    }
}

// Day indexes count calendar days between local midnights, not 24-hour spans. In Paris the
// midnights 1743289200 and 1743372000 are only 82800 s apart, and the autumn pair is 90000 s
// apart, yet both give index 2.
TEST(CProgression, DayIndexIsTheCalendarDifference)
{
    struct Case {
        const char* name;
        const char* zone;
        std::vector<CTime> samples;  // each at noon local time
        std::vector<WORD> days;
        std::vector<CTime> midnights;
    };
    const Case cases[] = {
        // 30 March 2025 has 23 hours in Paris.
        {"spring change in Paris", "Europe/Paris", {CTime(1743246000), CTime(1743328800), CTime(1743415200)},
         {0, 1, 2}, {CTime(1743202800), CTime(1743289200), CTime(1743372000)}},
        // 26 October 2025 has 25 hours.
        {"autumn change in Paris", "Europe/Paris", {CTime(1761386400), CTime(1761476400), CTime(1761562800)},
         {0, 1, 2}, {CTime(1761343200), CTime(1761429600), CTime(1761519600)}},
        {"a week apart in UTC", "UTC", {kDay1 + kHour, kDay1 + CTimeSpan(7 * 86400 + 3600)}, {0, 7},
         {kDay1, kDay1 + CTimeSpan(7 * 86400)}},
    };
    for (const Case& c : cases) {
        InZone(c.zone, [&] {
            CProgression p;
            // Every sample marks a goal change, so the goal days equal the days.
            for (CTime t : c.samples) p.Update(t, All(5), true);
            EXPECT_EQ(p.GetDates(), c.midnights) << c.name;
            const Values v = ValuesOf(p);
            EXPECT_EQ(v.days, c.days) << c.name;
            EXPECT_EQ(v.goalDays, c.days) << c.name;
        });
    }
}

// Once a goal is bound through Init, GetValues empties the series the goal's sub-competence set
// leaves out. total is always given.
TEST(CProgression, ShowsTheSeriesOfTheGoal)
{
    struct Case {
        const char* name;
        bool bound;
        int set;  // -1: an empty goal
        bool CO, EO, CE, EE, lexical, grammatical;
    };
    const Case cases[] = {
        {"no goal bound", false, -1, true, true, true, true, true, true},
        {"an empty goal", true, -1, true, true, true, true, true, true},
        // EO holds type 3 alone, a lexical type.
        {"oral expression", true, CCompetence::EO, false, true, false, false, true, false},
        // CE holds types 2 and 7.
        {"written comprehension", true, CCompetence::CE, false, false, true, false, true, true},
        {"grammar", true, CCompetence::GRAMMATICAL, true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        CGoal goal;
        if (c.set >= 0)
            goal.SetSubCptcSetLevelGroups(CCompetence::SUB_CPTC_SET(c.set), CGoal::LEVEL_GROUP_1,
                                          CGoal::LEVEL_GROUP_2);
        CProgression p;
        if (c.bound) p.Init(&goal);
        p.Update(kDay1, Make(1, 2, 3, 4, 5, 6, 7), false);
        Values v;
        Series* s = v.series;
        // Filling each series with 99 first shows that GetValues overwrites even the series it
        // hides, leaving them empty.
        for (Series& one : v.series) one = {99};
        ASSERT_TRUE(p.GetValues(&v.days, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &v.goalDays)) << c.name;
        EXPECT_EQ(v.series[0], Series{1}) << c.name;
        // The values Make put in, listed in the GetValues order CO, EO, CE, EE, lexical,
        // grammatical.
        const std::pair<bool, BYTE> shown[] = {{c.CO, 5}, {c.EO, 4}, {c.CE, 3}, {c.EE, 2}, {c.lexical, 6},
                                               {c.grammatical, 7}};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v.series[i + 1], shown[i].first ? Series{shown[i].second} : Series()) << c.name << " " << i;
    }
}

// On an empty history GetValues returns false, leaves its outputs untouched and accepts null
// pointers. The first and last dates are then both today's local midnight.
TEST(CProgression, EmptyHistory)
{
    CProgression p;
    EXPECT_TRUE(p.IsEmpty());
    std::vector<WORD> days{7}, goalDays{8};
    Series total{9};
    EXPECT_FALSE(p.GetValues(&days, &total, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &goalDays));
    EXPECT_EQ(days, std::vector<WORD>{7});
    EXPECT_EQ(goalDays, std::vector<WORD>{8});
    EXPECT_EQ(total, Series{9});
    InZone("Europe/Paris", [&] {
        const CTime now = CTime::GetCurrentTime();
        const CTime midnight(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
        EXPECT_EQ(p.GetFirstDate(), midnight);
        EXPECT_EQ(p.GetLastDate(), midnight);
        EXPECT_EQ(p.GetFirstDate().GetHour(), 0);
    });
}

TEST(CProgression, OtherVersionsAreRefused)
{
    // Taken as empty, the learner's history would be overwritten at the next save.
    for (LONG version : {0, 2, -1}) {
        TestFolder f;
        // Apart from the version, the body is a well-formed one-day file, so only the version
        // decides the refusal.
        const std::string bytes = ProgText(ProgCat({Dword(DWORD(version)), Dword(1), Dword(kDay1.ToStored32()),
                                                    {1, 0, 0, 0, 9}, Bytes(40, 0)}));
        f.Put("Progress.dgn", bytes);
        ClearFailureCause();
        CProgression p;
        EXPECT_FALSE(p.Load(f.Win(), 0)) << version;
        EXPECT_TRUE(p.IsEmpty()) << version;
        EXPECT_EQ(GetFailureCause().reason,
                  "version " + std::to_string(version) +
                      " is not one this program reads (damaged, or made by a newer program)")
            << version;
        EXPECT_EQ(f.Get("Progress.dgn"), bytes) << version;
    }
    // A missing file keeps what the history held.
    TestFolder f;
    CProgression p;
    p.Update(kDay1, All(3), false);
    // A folder without the file loads, keeping the kDay1 sample that was already in memory.
    EXPECT_TRUE(p.Load(f.Win(), 0));
    EXPECT_EQ(p.GetDates(), std::vector<CTime>{kDay1});
}

TEST(CProgression, BadFilesAreRefused)
{
    const Bytes day = Dword(kDay1.ToStored32());
    const Bytes one{1, 0, 0, 0, 5};
    // whole is a valid one-day file. Every case below, and each cut of whole at every third
    // length, must be refused.
    const Bytes whole = ProgCat({{1, 0, 0, 0}, {1, 0, 0, 0}, day, one, one, one, one, one, one, one, {1, 0, 0, 0}, day});
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"date count past the bytes left", ProgCat({{1, 0, 0, 0}, {0xff, 0xff, 0xff, 0x0f}, day})},
        {"huge date count", ProgCat({{1, 0, 0, 0}, {0xff, 0xff, 0xff, 0xff}})},
        {"series count past the bytes left", ProgCat({{1, 0, 0, 0}, {0, 0, 0, 0}, {0xff, 0xff, 0xff, 0x7f}, {1}})},
        {"a series longer than the dates", ProgCat({{1, 0, 0, 0}, {1, 0, 0, 0}, day, one, {2, 0, 0, 0, 5, 6}, one, one,
                                                one, one, one, {0, 0, 0, 0}})},
        {"a series shorter than the dates", ProgCat({{1, 0, 0, 0}, {1, 0, 0, 0}, day, one, one, one, {0, 0, 0, 0},
                                                 one, one, one, {0, 0, 0, 0}})},
        {"goal date count past the bytes left",
         ProgCat({{1, 0, 0, 0}, {0, 0, 0, 0}, Bytes(28, 0), {0xff, 0xff, 0xff, 0x0f}, day})},
    };
    for (size_t cut = 1; cut < whole.size(); cut += 3)
        cases.push_back({"truncated", Bytes(whole.begin(), whole.begin() + long(cut))});
    // No save falls due while the cases run.
    TestClock clock(1);
    for (const Case& c : cases) {
        TestFolder f;
        f.Put("Progress.dgn", ProgText(c.bytes));
        CProgression p;
        // This history, made before Load, must survive the failed load.
        p.Update(kDay2, All(7), true);
        bool loaded = true;
        // The 64 KiB bound below would catch a reader that reserved memory from a count before
        // checking it against the bytes left.
        const size_t largest = LargestAllocationDuring([&] { loaded = p.Load(f.Win(), 3); });
        const std::string at = std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)";
        EXPECT_FALSE(loaded) << at;
        EXPECT_LT(largest, size_t(64) * 1024) << at;
        // The history held before stays whole and usable.
        EXPECT_EQ(p.GetDates(), std::vector<CTime>{kDay2}) << at;
        EXPECT_EQ(p.GetGoalDates(), std::vector<CTime>{kDay2}) << at;
        // The history still accepts updates after the refusal; series[6] is grammatical.
        p.Update(kDay2, All(8), false);
        EXPECT_EQ(ValuesOf(p).series[6], Series{8}) << at;
        // The damaged file is left as it was.
        EXPECT_EQ(ProgFileBytes(f, "Progress.dgn"), c.bytes) << at;
    }
    // The whole file loads.
    TestFolder f;
    f.Put("Progress.dgn", ProgText(whole));
    CProgression p;
    ASSERT_TRUE(p.Load(f.Win(), 3));
    EXPECT_EQ(ValuesOf(p).series[0], Series{5});
}

// A failed save still lets Update return true. The history stays modified, the old file stays byte
// for byte, and no other file is left in the folder.
TEST(CProgression, FailedSaveKeepsTheOldFileAndRetries)
{
    TestFolder f;
    Bytes old;
    {
        CProgression first;
        ASSERT_TRUE(first.Load(f.Win(), 0));
        first.Update(kDay1, All(10), false);
        old = ProgFileBytes(f, "Progress.dgn");
        ASSERT_FALSE(old.empty());

        for (ULONGLONG after : {0ull, 10ull, 30ull}) {
            // Writes fail after the given count, so the save breaks at different points of the
            // file.
            FileFaults::FailWritesAfter(after);
            EXPECT_TRUE(first.Update(kDay2, All(20), false)) << after;
            FileFaults::Off();
            EXPECT_TRUE(first.IsModified()) << after;
            EXPECT_EQ(ProgFileBytes(f, "Progress.dgn"), old) << after;
            EXPECT_EQ(f.List(), std::vector<std::string>{"Progress.dgn"}) << after;
        }
        // The destructor also fails quietly while the disk is full.
        {
            // The copy is destroyed while writes fail, so its save in the destructor fails and the
            // old file remains.
            CProgression copy(first);
            FileFaults::FailWritesAfter(0);
        }
        FileFaults::Off();
        EXPECT_EQ(ProgFileBytes(f, "Progress.dgn"), old);
    }
    // The destructor of the first saved what the failed saves left.
    CProgression again;
    ASSERT_TRUE(again.Load(f.Win(), 0));
    EXPECT_EQ(again.GetDates(), (std::vector<CTime>{kDay1, kDay2}));
    EXPECT_EQ(ValuesOf(again).series[0], (Series{10, 20}));

    // A folder that cannot hold files (a file stands in its place).
    f.Put("plain", "x");
    {
        CProgression blocked;
        // Loading a path that names a plain file succeeds, but saves there fail and the history
        // stays modified.
        ASSERT_TRUE(blocked.Load(f.Win("plain"), 0));
        EXPECT_TRUE(blocked.Update(kDay1, All(1), false));
        EXPECT_TRUE(blocked.IsModified());
    }
    EXPECT_EQ(f.Get("plain"), "x");

    // Without a folder nothing is written, and nothing is lost from memory.
    CProgression unbound;
    unbound.Update(kDay1, All(1), false);
    EXPECT_TRUE(unbound.IsModified());
}

// An update whose save fails keeps that failure, the first of them, until
// taken: also when a later update's save succeeded.
TEST(CProgression, FailedSaveOfAnUpdateIsKeptUntilTaken)
{
    const struct {
        const char* name;
        int failed;        // updates whose save fails, one after the other
        bool savedLater;   // then an update whose save succeeds
    } rows[] = {
        {"none failed", 0, true},
        {"one failed, saved later", 1, true},
        {"two failed, not saved", 2, false},
    };
    for (const auto& r : rows) {
        TestFolder f;
        CProgression p;
        ASSERT_TRUE(p.Load(f.Win(), 0)) << r.name;
        for (int i = 0; i < r.failed; ++i) {
            // The second failing update breaks at another point, yet the failure taken later is
            // still that of the first.
            FileFaults::FailWritesAfter(i == 0 ? 0 : 5);
            p.Update(kDay1 + CTimeSpan(i), All(BYTE(i)), false);
            FileFaults::Off();
        }
        // A later successful save clears IsModified but not the failure already kept.
        if (r.savedLater) p.Update(kDay2, All(50), false);
        EXPECT_EQ(p.IsModified(), !r.savedLater) << r.name;
        const FailureCause failure = p.TakeSaveFailure();
        if (r.failed == 0) {
            EXPECT_TRUE(failure.IsEmpty()) << r.name << ": " << failure.reason;
        } else {
            EXPECT_EQ(failure.file, f.Win() + "\\Progress.dgn") << r.name;
            EXPECT_EQ(failure.reason, "cannot be saved: No space left on device") << r.name;
        }
        // Taking the failure clears it, so a second take is empty.
        EXPECT_TRUE(p.TakeSaveFailure().IsEmpty()) << r.name;
    }
}

// ResetAndRemoveFile empties the history and goal dates, deletes the file and clears IsModified;
// GetValues then returns false.
TEST(CProgression, ResetAndRemoveFile)
{
    TestFolder f;
    CProgression p;
    ASSERT_TRUE(p.Load(f.Win(), 0));
    p.Update(kDay1, All(10), true);
    ASSERT_TRUE(f.Has("Progress.dgn"));
    p.ResetAndRemoveFile();
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_TRUE(p.GetGoalDates().empty());
    EXPECT_FALSE(f.Has("Progress.dgn"));
    EXPECT_FALSE(p.IsModified());
    std::vector<WORD> days;
    EXPECT_FALSE(p.GetValues(&days, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    // An empty folder touches no file.
    f.Put("Progress.dgn", "x");
    // Without a folder the reset empties memory only. It leaves IsModified true and leaves the
    // foreign file as it was.
    CProgression unbound;
    unbound.Update(kDay1, All(10), false);
    unbound.ResetAndRemoveFile();
    EXPECT_TRUE(unbound.IsEmpty());
    EXPECT_TRUE(unbound.IsModified());
    EXPECT_EQ(f.Get("Progress.dgn"), "x");
}
