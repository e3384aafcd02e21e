/*
 * Tests CActReport, which keeps done-activity records grouped by lesson and then by activity type,
 * plus time spans per lesson and type, and also tests the CDiagActTypes table. Records are built
 * with Rec and entered with AddRecord, whose second argument marks a record as done again and
 * whose third is updateLinks. They are then read back through FindRecord, the group walk, the
 * recent list, type scores, text forms and the ActReprt.dgn file. Bytes spells out the expected
 * file field by field, so saves and loads are checked byte for byte. Dump flattens a report into
 * one string so that two reports can be compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CActReport.h"
#include "CDiagnosisParms.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using T = CDiagActTypes;
using S = CDoneActivity;

// The lesson code most cases use; it appears as digits in the expected text forms and dumps.
constexpr DWORD kLesson = 110023000;
const CTime kDate(1020607533);  // 05/05/02 14:05:33 UTC

// The arguments after the date are links, relevant, modes and count. That differs from the file
// order in Bytes::rec, which is count, links, relevant, modes. So Rec(kLesson, Dialogue, 1, WON,
// kDate, 5, 2, 4, 1) is stored as rec(kLesson, 0, 1, 4, 1020607533, 1, 5, 2, 4). The defaults give
// a never-seen record: state 0, date 0, no links.
CDoneActivity Rec(DWORD lesson, T::ID type, WORD item, int state = 0, CTime date = CTime(0), WORD links = 0,
                  WORD relevant = 0, BYTE modes = 0, BYTE count = 0)
{
    CDoneActivity r(lesson, type, item, state, date);
    r.m_LinkCount = links;
    r.m_RelLinkCount = relevant;
    r.m_Modes = modes;
    r.m_Count = count;
    return r;
}

// Little-endian bytes spelled out field by field.
struct Bytes {
    // The bytes appended so far; each helper returns *this so calls chain.
    std::string b;
    // Only the low 8 bits are kept, so u8(0x1FF) appends 0xFF.
    Bytes& u8(unsigned v) { b += char(v & 0xFF); return *this; }
    // Low byte first: u16(0x0102) appends 0x02 then 0x01. Bits above 16 are dropped by the mask in
    // u8.
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    // Low half then high half, so u32(5) appends 05 00 00 00.
    Bytes& u32(DWORD v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // One record: lesson, type, item, state, date, count, links, relevant (, modes).
    Bytes& rec(DWORD lesson, unsigned type, unsigned item, unsigned state, DWORD date, unsigned count,
               unsigned links, unsigned relevant, int modes = -1)
    {
        // A record takes 17 bytes: 4 for the lesson, 1 for the type, 2 for the item, 1 for the
        // state, 4 for the date, 1 for the count, 2 for the links and 2 for the relevant links.
        u32(lesson).u8(type).u16(item).u8(state).u32(date).u8(count).u16(links).u16(relevant);
        // A negative modes value leaves out the trailing byte; the version 3 records below are
        // written that way, while versions 4 and 5 pass it.
        return modes >= 0 ? u8(modes) : *this;
    }
};

// The records' text forms and the time spans, for comparing reports.
std::string Dump(const CActReport& report)
{
    // Groups are read in the order the report's containers give them, so two equal dumps also mean
    // equal order. Each record becomes its ToString line.
    std::string out;
    for (const auto& [lesson, types] : report.GetRecords())
        for (const auto& [type, group] : types)
            for (const CDoneActivity& r : group) out += std::string(r.ToString().c_str()) + "\n";
    // Time spans follow all records as lesson/type=seconds, for example 110023000/0=90 for the
    // dialogue of kTwoV5.
    for (const auto& [lesson, types] : report.GetTimeSpans())
        for (const auto& [type, span] : types)
            out += std::to_string(lesson) + "/" + std::to_string(int(type)) + "=" +
                   std::to_string(span.GetTotalSeconds()) + "\n";
    return out;
}

// Two records of one lesson with their time.
void FillTwo(CActReport& report)
{
    // Both records go in with updateLinks, so their link counts are stored. The second record's
    // date is expected to print as 15/07/70 16:57:40 in the text forms.
    report.AddRecord(Rec(kLesson, T::Dialogue, 1, S::WON, kDate, 5, 2, 4, 1), false, true);
    report.AddRecord(Rec(kLesson, T::FillInText, 3, S::ABORTED, CTime(0x01020304), 7, 0, 1, 0), false, true);
    // These 90 and 30 seconds become the time section at the end of kTwoV5.
    report.AddActivityTime(kLesson, T::Dialogue, 90);
    report.AddActivityTime(kLesson, T::FillInText, 30);
}

// The version 5 layout Save must write for FillTwo. It starts with the version and the lesson
// count. Each lesson has its code and type count; each type has a one-byte type, its record count
// and its records. A time section with the same nesting follows, ending each type with a u32 of
// seconds. State 4 here is WON and state 2 is ABORTED, as the text forms show.
const Bytes kTwoV5 = Bytes()
                         .u32(5)
                         .u32(1)                       // lessons
                         .u32(kLesson).u32(2)          // lesson, types
                         .u8(0).u32(1)                 // dialogue, one record
                         .rec(kLesson, 0, 1, 4, 1020607533, 1, 5, 2, 4)
                         .u8(12).u32(1)                // fill-in text, one record
                         .rec(kLesson, 12, 3, 2, 0x01020304, 0, 7, 0, 1)
                         .u32(1)                       // time: lessons
                         .u32(kLesson).u32(2)
                         .u8(0).u32(90)
                         .u8(12).u32(30);

}  // namespace

// Each case starts from a never-seen item with links 6 and relevant 3. It then replays the done
// states in order and checks the merged state, count, date, modes and links.
TEST(CActReport, UpdateRules)
{
    // done lists the states of the successive done records; state and count are the expected
    // values after all of them.
    struct Case {
        const char* name;
        T::ID type;
        std::vector<int> done;  // states of the successive done records
        int state;
        int count;
    };
    const Case cases[] = {
        {"won then aborted stays won", T::WordAssociation, {S::WON, S::ABORTED}, S::WON, 1},
        {"then lost is lost", T::WordAssociation, {S::WON, S::ABORTED, S::LOST}, S::LOST, 2},
        {"lost then won is won", T::WordAssociation, {S::LOST, S::WON}, S::WON, 2},
        {"testing type viewed or aborted keeps its count", T::WordAssociation, {S::VIEWED, S::ABORTED, S::VIEWED},
         S::ABORTED, 0},
        {"glossary look-ups count each time", T::Glossary, {S::VIEWED, S::VIEWED, S::NOT_VIEWED}, S::VIEWED, 3},
        {"video counts each time", T::Video, {S::VIEWED, S::VIEWED}, S::VIEWED, 2},
        {"dialogue counts on first viewed", T::Dialogue, {S::VIEWED}, S::VIEWED, 1},
        {"dialogue later only lost or won", T::Dialogue, {S::VIEWED, S::VIEWED, S::ABORTED, S::LOST, S::WON},
         S::WON, 3},
        {"dialogue not viewed does not count", T::Dialogue, {S::NOT_VIEWED}, S::NOT_VIEWED, 0},
        {"count stops at 255", T::Glossary, std::vector<int>(300, S::VIEWED), S::VIEWED, 255},
        {"dialogue count stops at 255", T::Dialogue, std::vector<int>(300, S::WON), S::WON, 255},
    };
    for (const Case& c : cases) {
        CActReport report;
        // A baseline record entered with updateLinks, so links 6 and relevant 3 are what the later
        // done records must not change.
        report.AddRecord(Rec(kLesson, c.type, 4, S::NOT_VIEWED, CTime(0), 6, 3), false, true);
        int n = 0;
        for (int state : c.done) {
            // Every done record passes links 9 and 9, which must be ignored. It also passes one
            // mode bit: n=0 gives 2, n=1 gives 4, n=2 gives 1, and the cycle repeats.
            report.AddRecord(Rec(kLesson, c.type, 4, state, CTime(1000 + n), 9, 9, BYTE(1 << ((n + 1) % 3))), true,
                             false);
            ++n;
        }
        // In "count stops at 255", 300 done records would wrap a BYTE count to 44; the count
        // saturates at 255 instead.
        const CDoneActivity* r = report.FindRecord(kLesson, c.type, 4);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->m_State, c.state) << c.name;
        EXPECT_EQ(r->m_Count, c.count) << c.name;
        // The date follows the newest done record even when the state does not change. In "won
        // then aborted stays won", the state stays WON but the date is 1001.
        EXPECT_EQ(r->m_Date, CTime(1000 + n - 1)) << c.name;
        // Modes accumulate by OR: one record gives 2, two give 2|4=6, three or more give 2|4|1=7.
        EXPECT_EQ(r->m_Modes, n >= 3 ? 7 : n == 2 ? 6 : n == 1 ? 2 : 0) << c.name;
        // Links change only with updateLinks.
        EXPECT_EQ(r->m_LinkCount, 6) << c.name;
        EXPECT_EQ(r->m_RelLinkCount, 3) << c.name;
        // The same item again replaces the newest recent entry.
        EXPECT_EQ(report.GetRecentList().size(), c.done.empty() ? 0u : 1u) << c.name;
        if (!c.done.empty()) {
            // The recent entry carries the merged count, not the count of the last done record
            // alone.
            EXPECT_EQ(report.GetLastDone()->m_Count, c.count) << c.name;
        }
    }
}

// Covers a first entry made with the done flag, and the bounded recent list that done updates
// fill.
TEST(CActReport, NewItemsAndTheRecentList)
{
    CActReport report;
    // A new item enters untouched, even as done.
    const CDoneActivity* r = report.AddRecord(Rec(kLesson, T::Hangman, 2, S::WON, kDate, 4, 1, 3, 7), true, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_Count, 7);
    EXPECT_EQ(r->m_State, S::WON);
    EXPECT_EQ(report.GetLastDone(), nullptr);
    EXPECT_EQ(report.GetLastDoneRunLength(), 0);
    std::set<CActTypeScore> scores;
    // The only type held is Hangman. Its frequency is 0 because the item was never done through an
    // update.
    report.ComputeTypeScores(kLesson, 4, 255, scores);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores.begin()->m_Frequency, 0);  // no done count

    // 1001 done records, each another item: the newest 1000 stay.
    for (WORD item = 1; item <= 1001; ++item) {
        report.AddRecord(Rec(kLesson, item <= 998 ? T::Dictation : T::Glossary, item), false, false);
        report.AddRecord(Rec(kLesson, item <= 998 ? T::Dictation : T::Glossary, item, S::VIEWED), true, false);
    }
    const auto& recent = report.GetRecentList();
    // 1001 done updates leave 1000 entries: the newest is at the front, and item 1, the oldest, is
    // dropped.
    ASSERT_EQ(recent.size(), 1000u);
    EXPECT_EQ(recent.front().m_Item, 1001);
    EXPECT_EQ(recent.back().m_Item, 2);
    EXPECT_EQ(report.GetLastDone()->m_Item, 1001);
    // 3 matches the three Glossary entries at the front, items 1001, 1000 and 999, before the
    // first Dictation one.
    EXPECT_EQ(report.GetLastDoneRunLength(), 3);
    report.ClearRecentList();
    EXPECT_EQ(report.GetLastDone(), nullptr);
}

TEST(CActReport, RecordOrder)
{
    struct Case {
        const char* name;
        CDoneActivity a, b;  // a comes first
    };
    // Names carry the rule level being tested. In "2: higher ratio first", a has 1 relevant of 2
    // links and b has 1 of 3. In "4: items unsigned", 0xFFFF sorts after 2, so items compare as
    // unsigned.
    const Case cases[] = {
        {"1: relevant links first", Rec(1, T::Dialogue, 9, S::WON, CTime(9), 5, 1), Rec(1, T::Dialogue, 1, 0, CTime(1), 5, 0)},
        {"2: lower state first", Rec(1, T::Dialogue, 9, S::LOST, CTime(9), 9, 1), Rec(1, T::Dialogue, 1, S::WON, CTime(1), 2, 2)},
        {"2: higher ratio first", Rec(1, T::Dialogue, 9, S::VIEWED, CTime(9), 2, 1), Rec(1, T::Dialogue, 1, S::VIEWED, CTime(1), 3, 1)},
        {"2: no links counts highest", Rec(1, T::Dialogue, 9, S::VIEWED, CTime(9), 0, 1), Rec(1, T::Dialogue, 1, S::VIEWED, CTime(1), 1, 1)},
        {"2: equal ratios, older first", Rec(1, T::Dialogue, 9, S::VIEWED, CTime(1), 4, 2), Rec(1, T::Dialogue, 1, S::VIEWED, CTime(9), 2, 1)},
        {"2: both won, ratio ignored", Rec(1, T::Dialogue, 9, S::WON, CTime(1), 9, 1), Rec(1, T::Dialogue, 1, S::WON, CTime(9), 1, 1)},
        {"3: done before never seen", Rec(1, T::Dialogue, 9, S::VIEWED, CTime(9)), Rec(1, T::Dialogue, 1, 0, CTime(1))},
        {"3: both seen, older first", Rec(1, T::Dialogue, 9, S::WON, CTime(1)), Rec(1, T::Dialogue, 1, S::VIEWED, CTime(9))},
        {"4: same date, lower item", Rec(1, T::Dialogue, 1, 0, CTime(5)), Rec(1, T::Dialogue, 2, 0, CTime(5))},
        {"4: items unsigned", Rec(1, T::Dialogue, 2, 0, CTime(5)), Rec(1, T::Dialogue, 0xFFFF, 0, CTime(5))},
        {"4: older date over item", Rec(1, T::Dialogue, 9, 0, CTime(4)), Rec(1, T::Dialogue, 1, 0, CTime(5))},
    };
    for (const Case& c : cases) {
        // The comparison must be strict in both directions, or the group could order equal-looking
        // records either way.
        EXPECT_TRUE(c.a < c.b) << c.name;
        EXPECT_FALSE(c.b < c.a) << c.name;
        // A group keeps that order however the records enter it.
        CActReport report;
        // b is entered before a, so the walk order checks the comparison, not the insertion order.
        report.AddRecord(c.b, false, false);
        report.AddRecord(c.a, false, false);
        CActReport::Position pos, next;
        ASSERT_TRUE(report.GetFirstRecord(1, T::Dialogue, pos)) << c.name;
        EXPECT_EQ(pos->m_Item, c.a.m_Item) << c.name;
        ASSERT_TRUE(report.GetNextRecord(1, T::Dialogue, pos, next)) << c.name;
        EXPECT_EQ(next->m_Item, c.b.m_Item) << c.name;
        // Stepping past the last record of a group returns false.
        EXPECT_FALSE(report.GetNextRecord(1, T::Dialogue, next, pos)) << c.name;
    }
    // An update moves the record within its group.
    CActReport report;
    // Equal states and links (4 links, 2 relevant), so the older date puts item 1 first.
    report.AddRecord(Rec(1, T::Hangman, 1, 0, CTime(1), 4, 2), false, true);
    report.AddRecord(Rec(1, T::Hangman, 2, 0, CTime(2), 4, 2), false, true);
    CActReport::Position pos;
    ASSERT_TRUE(report.GetFirstRecord(1, T::Hangman, pos));
    EXPECT_EQ(pos->m_Item, 1);
    const CDoneActivity* second = report.FindRecord(1, T::Hangman, 2);
    // With updateLinks, item 2 rises to 4 relevant of 4 against item 1's 2 of 4, and moves ahead
    // of it. UpdateRecord returns the record at its new place, the same one the walk yields.
    second = report.UpdateRecord(second, Rec(1, T::Hangman, 2, 0, CTime(2), 4, 4), false, true);
    ASSERT_TRUE(report.GetFirstRecord(1, T::Hangman, pos));
    EXPECT_EQ(pos->m_Item, 2);
    EXPECT_EQ(&*pos, second);
    // Without updateLinks the links stay.
    report.UpdateRecord(second, Rec(1, T::Hangman, 2, 0, CTime(2), 4, 1), false, false);
    ASSERT_TRUE(report.GetFirstRecord(1, T::Hangman, pos));
    EXPECT_EQ(pos->m_Item, 2);
    EXPECT_EQ(pos->m_RelLinkCount, 4);
    CDoneActivity stranger = Rec(1, T::Hangman, 2);
    // A record that is not inside the report gives nullptr, even when its key matches a stored
    // item.
    EXPECT_EQ(report.UpdateRecord(&stranger, stranger, true, true), nullptr);
    // Removing gives the following record.
    CActReport::Position next;
    // RemoveRecord puts the following record in next. On the last record it still removes it but
    // returns false, which is why the group is empty afterwards.
    EXPECT_TRUE(report.RemoveRecord(1, T::Hangman, pos, next));
    EXPECT_EQ(next->m_Item, 1);
    EXPECT_FALSE(report.RemoveRecord(1, T::Hangman, next, pos));
    EXPECT_FALSE(report.GetFirstRecord(1, T::Hangman, pos));
    EXPECT_FALSE(report.GetFirstRecord(2, T::Hangman, pos));
}

// Checks GetTypesByScore and ComputeTypeScores over small groups. They depend on the done counts,
// on maxDone and on the library parameter, which the cases switch on and off.
TEST(CActReport, TypeScores)
{
    // Shared by all cases, so each case must set the library parameter itself.
    CDiagnosisParms parms;
    struct Case {
        const char* name;
        std::vector<CDoneActivity> records;
        std::vector<std::pair<T::ID, int>> done;  // done again, one per pair, with that state
        BYTE maxDone;
        unsigned library;  // parameter 39
        std::vector<T::ID> order;
        std::vector<float> scores;
        std::vector<float> available;
    };
    const Case cases[] = {
        {"nothing done: scores 0, types ascending",
         {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1), Rec(kLesson, T::Dialogue, 1, 0, {}, 2, 1),
          Rec(kLesson, T::Glossary, 1, 0, {}, 2, 1)},
         {}, 3, 0, {T::Dialogue, T::Hangman}, {0, 0}, {1, 1}},
        {"library types with parameter 39",
         {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1), Rec(kLesson, T::Glossary, 1, 0, {}, 2, 1)},
         {}, 3, 1, {T::Glossary, T::Hangman}, {0, 0}, {1, 1}},
        {"done types fall behind",
         {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1), Rec(kLesson, T::Hangman, 2, 0, {}, 2, 1),
          Rec(kLesson, T::Dialogue, 1, 0, {}, 2, 1), Rec(kLesson, T::Dialogue, 2, 0, {}, 2, 1)},
         {{T::Dialogue, S::VIEWED}}, 3, 0, {T::Hangman, T::Dialogue}, {0.5f, 0}, {2, 2}},
        {"walk stops at the first record without relevant links",
         {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1), Rec(kLesson, T::Hangman, 2, 0, {}, 2, 0),
          Rec(kLesson, T::Hangman, 3, S::VIEWED, {}, 2, 0)},
         {}, 3, 0, {T::Hangman}, {0}, {1}},
        {"items done max times are not available",
         {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1, 0, 3), Rec(kLesson, T::Hangman, 2, 0, {}, 2, 1, 0, 2),
          Rec(kLesson, T::Dialogue, 1, 0, {}, 2, 1, 0, 3), Rec(kLesson, T::CrossWords, 1, 0, {}, 2, 1, 0, 5)},
         {}, 3, 0, {T::Dialogue, T::Hangman, T::CrossWords}, {0, 0, 0}, {1, 1, 1}},
        {"no available item", {Rec(kLesson, T::Hangman, 1, 0, {}, 2, 1, 0, 9)}, {}, 3, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // With parameter 39 at 0, Glossary records are left out of the order; at 1 they take part,
        // as the first two cases show.
        parms.SetVal(CDiagnosisParms::ProposeLibraryActivities, c.library);
        CActReport report;
        // The report reads ProposeLibraryActivities through these parms.
        report.SetParms(&parms);
        for (const CDoneActivity& r : c.records) report.AddRecord(r, false, true);
        // Each pair redoes item 2 of its type through an update with the given state, without
        // touching its links.
        for (const auto& [type, state] : c.done) report.AddRecord(Rec(kLesson, type, 2, state), true, false);
        std::vector<T::ID> order;
        // The result must be true exactly when some type was ordered; "no available item" expects
        // false with an empty order.
        EXPECT_EQ(report.GetTypesByScore(kLesson, 4, c.maxDone, order), !c.order.empty()) << c.name;
        EXPECT_EQ(order, c.order) << c.name;
        std::set<CActTypeScore> scores;
        report.ComputeTypeScores(kLesson, 4, c.maxDone, scores);
        std::vector<float> s, a;
        // The comma operator pushes both fields of one entry, so s and a follow the set's
        // iteration order.
        for (const CActTypeScore& e : scores) s.push_back(e.m_Score), a.push_back(e.m_Available);
        EXPECT_EQ(s, c.scores) << c.name;
        EXPECT_EQ(a, c.available) << c.name;
    }
}

// Checks the exact bytes Save writes, how it replaces a longer file, and that a failed save keeps
// the old file.
TEST(CActReport, FileBytes)
{
    TestFolder dir;
    CActReport report;
    // Load with no file present succeeds and still records the path that Save uses later.
    ASSERT_TRUE(report.Load(dir.Win()));  // no file yet
    EXPECT_EQ(report.GetPath(), dir.WinFolder() + "ActReprt.dgn");
    FillTwo(report);
    ASSERT_TRUE(report.Save());
    // The saved file must equal kTwoV5 byte for byte.
    EXPECT_EQ(dir.Get("ActReprt.dgn"), kTwoV5.b);

    // A shorter save over a longer file leaves only the new bytes.
    dir.Put("ActReprt.dgn", kTwoV5.b + std::string(500, '\xEE'));
    CActReport one;
    // The 500 trailing bytes are ignored on load, so the dump matches the saved report.
    ASSERT_TRUE(one.Load(dir.WinFolder()));
    EXPECT_EQ(Dump(one), Dump(report));
    // A copy of the record, taken before the reset removes it from the report.
    CDoneActivity keep = *one.FindRecord(kLesson, T::Dialogue, 1);
    // The file is deleted and the report emptied, but the path stays, since the Save below still
    // succeeds.
    one.ResetAndRemoveFile();
    EXPECT_FALSE(dir.Has("ActReprt.dgn"));
    EXPECT_TRUE(one.IsEmpty());
    one.AddRecord(keep, false, false);
    // A longer file is put back so that the one-record save must shorten it.
    dir.Put("ActReprt.dgn", kTwoV5.b);
    ASSERT_TRUE(one.Save());
    // One lesson, one type, one record, then a time section with zero lessons, because the reset
    // cleared the spans.
    const Bytes oneRecord = Bytes().u32(5).u32(1).u32(kLesson).u32(1).u8(0).u32(1)
                                .rec(kLesson, 0, 1, 4, 1020607533, 1, 5, 2, 4).u32(0);
    EXPECT_EQ(dir.Get("ActReprt.dgn"), oneRecord.b);

    // A failed save keeps the old file, which still loads.
    one.AddRecord(Rec(5, T::Hangman, 1), false, false);
    // Writes start failing partway through the save, which must then report failure.
    FileFaults::FailWritesAfter(10);
    EXPECT_FALSE(one.Save());
    // Faults are switched off before the file is read back, or the checks below would fail too.
    FileFaults::Off();
    EXPECT_EQ(dir.Get("ActReprt.dgn"), oneRecord.b);
    CActReport back;
    EXPECT_TRUE(back.Load(dir.WinFolder()));
    EXPECT_EQ(back.FindRecord(5, T::Hangman, 1), nullptr);
    EXPECT_NE(back.FindRecord(kLesson, T::Dialogue, 1), nullptr);

    // No path, no save.
    EXPECT_FALSE(CActReport().Save());
}

// Every case loads into a report that already holds one WordAssociation record and 7 seconds. A
// failed load must leave exactly that (before). A version with no time section keeps the held span
// but replaces the records.
TEST(CActReport, LoadVersions)
{
    const std::string v5Records = "110023000\tDialogue\tn\xB0" "1\twon\t05/05/02 14:05:33\tCount:1\tRelLinks:2/5\tModes:4\n"
                                  "110023000\tTexte \xE0 trous\tn\xB0" "3\taborted\t15/07/70 16:57:40\tCount:0\tRelLinks:0/7\tModes:1\n";
    const std::string held = "1/10=7\n";  // the time span the report holds before Load
    // Version 3 records have no modes byte. Dialogue item 1 has state 3 (lost), item 2 state 2
    // (aborted), and type 10 item 1 state 4 (won).
    const Bytes v3 = Bytes().u32(3).u32(1).u32(7000).u32(2)
                         .u8(0).u32(2)
                         .rec(7000, 0, 1, 3, 0, 1, 2, 1)
                         .rec(7000, 0, 2, 2, 0, 1, 2, 1)
                         .u8(10).u32(1)
                         .rec(7000, 10, 1, 4, 0, 1, 2, 1);
    // Item 2 comes before item 1 because aborted is a lower state than lost. Only the lost
    // dialogue gets Modes 5; the aborted one and the won record of the other type keep 0.
    const std::string v3Records = "7000\tDialogue\tn\xB0" "2\taborted\t01/01/70 00:00:00\tCount:1\tRelLinks:1/2\tModes:0\n"
                                  "7000\tDialogue\tn\xB0" "1\tlost\t01/01/70 00:00:00\tCount:1\tRelLinks:1/2\tModes:5\n"
                                  "7000\tAssociation de mots\tn\xB0" "1\twon\t01/01/70 00:00:00\tCount:1\tRelLinks:1/2\tModes:0\n";
    // Version 4 adds the modes byte. The trailing 0xFFFFFFFF is not read as a time section, so the
    // held span remains.
    const Bytes v4 = Bytes().u32(4).u32(1).u32(7000).u32(1).u8(0).u32(1).rec(7000, 0, 1, 3, 0, 1, 2, 1, 9).u32(0xFFFFFFFF);
    const std::string v4Records = "7000\tDialogue\tn\xB0" "1\tlost\t01/01/70 00:00:00\tCount:1\tRelLinks:1/2\tModes:9\n";
    // The pre-filled record and span, as Dump shows them, which no-op and failed loads must leave
    // unchanged.
    const std::string before = "1\tAssociation de mots\tn\xB0" "1\tnot viewed\t01/01/70 00:00:00\tCount:0\tRelLinks:0/0\tModes:0\n" + held;

    struct Case {
        const char* name;
        std::string file;  // none: no file
        bool ok;
        std::string dump;  // the report afterwards
    };
    std::vector<Case> cases = {
        {"no file", "", true, before},
        {"version 5", kTwoV5.b, true, v5Records + "110023000/0=90\n110023000/12=30\n"},
        {"version 5 with bytes behind", kTwoV5.b + "junk", true, v5Records + "110023000/0=90\n110023000/12=30\n"},
        {"version 4: modes, no time", v4.b, true, v4Records + held},
        {"version 3: dialogue lost or won gets modes 5", v3.b, true, v3Records + held},
        {"version 2 reads nothing", Bytes().u32(2).u32(1).b, true, before},
        // Any other version is refused, not taken as empty.
        {"version 0", Bytes().u32(0).b, false, before},
        {"version 1", Bytes().u32(1).b, false, before},
        {"version 6 reads as 5", Bytes().u32(6).b + kTwoV5.b.substr(4), true,
         v5Records + "110023000/0=90\n110023000/12=30\n"},
        {"version 99 reads as 5", Bytes().u32(99).b + kTwoV5.b.substr(4), true,
         v5Records + "110023000/0=90\n110023000/12=30\n"},
        {"version 6, empty", Bytes().u32(6).u32(0).u32(0).b, true, ""},
        {"version 99 cut in its time spans", Bytes().u32(99).u32(0).b, false, before},
        {"version 100", Bytes().u32(100).u32(0).u32(0).b, false, before},
        {"version -1", Bytes().u32(0xFFFFFFFF).u32(0).u32(0).b, false, before},
        {"empty file", std::string("\0", 1).substr(1), false, before},
        {"lesson count past the bytes", Bytes().u32(5).u32(0x7FFFFFFF).u32(1).b, false, before},
        {"huge lesson count", Bytes().u32(5).u32(0xFFFFFFF0).b, false, before},
        {"type count past the bytes", Bytes().u32(5).u32(1).u32(7000).u32(0x10000000).b, false, before},
        {"record count past the bytes", Bytes().u32(5).u32(1).u32(7000).u32(1).u8(0).u32(3).rec(7000, 0, 1, 0, 0, 0, 0, 0, 0).b,
         false, before},
        {"time count past the bytes", Bytes().u32(5).u32(0).u32(2).u32(1).u32(1).u8(0).u32(5).b, false, before},
        {"time type count past the bytes", Bytes().u32(5).u32(0).u32(1).u32(1).u32(0x40000000).b, false, before},
    };
    // Every truncation of a good file fails.
    for (size_t n = 1; n < kTwoV5.b.size(); ++n)
        cases.push_back({"truncated", kTwoV5.b.substr(0, n), false, before});
    // Starting at 4 bytes keeps the version 3 header whole; shorter cuts are already covered by
    // the loop above.
    for (size_t n = 4; n < v3.b.size(); ++n) cases.push_back({"truncated v3", v3.b.substr(0, n), false, before});
    for (const Case& c : cases) {
        TestFolder dir;
        // An empty file string otherwise means no file, so the empty-file case is put explicitly.
        if (!c.file.empty() || std::string(c.name) == "empty file") dir.Put("ActReprt.dgn", c.file);
        CActReport report;
        report.AddRecord(Rec(1, T::WordAssociation, 1), false, false);
        report.AddActivityTime(1, T::WordAssociation, 7);
        bool ok = false;
        // The largest single allocation during Load. Counts such as 0xFFFFFFF0 lessons must not
        // make Load reserve room for that many entries, staying under 64 KiB.
        const size_t largest = LargestAllocationDuring([&] { ok = report.Load(dir.Win()); });
        EXPECT_EQ(ok, c.ok) << c.name << " " << c.file.size();
        EXPECT_EQ(Dump(report), c.dump) << c.name << " " << c.file.size();
        EXPECT_LT(largest, 64u * 1024) << c.name;
        EXPECT_EQ(dir.Get("ActReprt.dgn"), c.file) << c.name;  // never written by a load
    }
    // A folder not made yet holds no report either: nothing read, nothing made.
    TestFolder dir;
    CActReport report;
    report.AddRecord(Rec(1, T::WordAssociation, 1), false, false);
    report.AddActivityTime(1, T::WordAssociation, 7);
    // Loading from a folder that does not exist succeeds, leaves the report unchanged and creates
    // nothing.
    EXPECT_TRUE(report.Load(dir.Win("Diag")));
    EXPECT_EQ(Dump(report), before);
    EXPECT_TRUE(dir.List().empty());
}

// Text form fields, tab-separated: lesson, type name, item, state name, date as dd/mm/yy hh:mm:ss,
// Count, relevant and total links after RelLinks, and Modes.
TEST(CActReport, TextForms)
{
    struct Case {
        const char* name;
        CDoneActivity record;
        std::string text;
    };
    const Case cases[] = {
        {"dialogue", Rec(kLesson, T::Dialogue, 1, S::WON, kDate, 5, 2, 4, 1),
         "110023000\tDialogue\tn\xB0" "1\twon\t05/05/02 14:05:33\tCount:1\tRelLinks:2/5\tModes:4"},
        {"not viewed, never done", Rec(210001045, T::VideoQuestions, 11),
         "210001045\tQCM vid\xE9o\tn\xB0" "11\tnot viewed\t01/01/70 00:00:00\tCount:0\tRelLinks:0/0\tModes:0"},
        {"type and state outside the tables", Rec(7, T::ID(30), 65535, 9, CTime(86399), 65535, 65535, 255, 255),
         "7\t\tn\xB0" "65535\t\t01/01/70 23:59:59\tCount:255\tRelLinks:65535/65535\tModes:255"},
        {"type 22", Rec(7, T::ID(22), 1, 5), "7\t\tn\xB0" "1\t\t01/01/70 00:00:00\tCount:0\tRelLinks:0/0\tModes:0"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(c.record.ToString().c_str()), c.text) << c.name;

    TestFolder dir;
    CActReport report;
    // Exporting an empty report still creates an empty file.
    EXPECT_TRUE(report.ExportAsText(dir.Win("empty.txt")));
    EXPECT_TRUE(dir.Has("empty.txt"));
    EXPECT_EQ(dir.Get("empty.txt"), "");
    FillTwo(report);
    report.AddRecord(Rec(12000, T::Hangman, 2, S::LOST, CTime(60)), false, false);
    // The 1000-byte file must be fully replaced. Lines end with CRLF, lesson 12000 comes before
    // 110023000, and time spans are not exported.
    dir.Put("report.txt", std::string(1000, 'x'));
    EXPECT_TRUE(report.ExportAsText(dir.Win("report.txt")));
    EXPECT_EQ(dir.Get("report.txt"),
              "12000\tPendu\tn\xB0" "2\tlost\t01/01/70 00:01:00\tCount:0\tRelLinks:0/0\tModes:0\r\n"
              "110023000\tDialogue\tn\xB0" "1\twon\t05/05/02 14:05:33\tCount:1\tRelLinks:2/5\tModes:4\r\n"
              "110023000\tTexte \xE0 trous\tn\xB0" "3\taborted\t15/07/70 16:57:40\tCount:0\tRelLinks:0/7\tModes:1\r\n");
    // A path inside a missing folder makes the export fail.
    EXPECT_FALSE(report.ExportAsText(dir.Win("missing\\report.txt")));
}

TEST(CActReport, RelevantReport)
{
    CActReport report;
    report.AddRecord(Rec(12045, T::Dialogue, 1, 0, {}, 3, 1), false, true);
    report.AddRecord(Rec(12000, T::WordAssociation, 1, 0, {}, 3, 1), false, true);
    report.AddRecord(Rec(12000, T::WordAssociation, 2, 0, {}, 3, 1), false, true);
    report.AddRecord(Rec(12000, T::Dialogue, 1, 0, {}, 3, 1), false, true);
    report.AddRecord(Rec(12000, T::Dialogue, 1, S::VIEWED), true, false);
    CStringArray lines;
    lines.Add("old");
    report.GetRelevantReport(&lines, 4);
    // The earlier "old" line is replaced, not kept. The result is one header line and 22 type
    // rows, each with one count and ratio cell per lesson.
    ASSERT_EQ(lines.GetSize(), 23);
    EXPECT_EQ(lines[0], "Activity\t12\tv045\t");
    EXPECT_EQ(lines[1], "Dialogue\t1  (0.000000)\t1  (0.000000)\t");
    EXPECT_EQ(lines[2], "Vid\xE9o\t0  (0.000000)\t0  (0.000000)\t");
    EXPECT_EQ(lines[11], "Association de mots\t2  (0.666667)\t0  (0.000000)\t");
    EXPECT_EQ(lines[22], "D'un texte \xE0 l'autre\t0  (0.000000)\t0  (0.000000)\t");
    // A state bound below the records' states ends every walk.
    report.GetRelevantReport(&lines, -1);
    EXPECT_EQ(lines[11], "Association de mots\t0  (0.000000)\t0  (0.000000)\t");
    CActReport empty;
    // With no records the 23 lines remain, but only with their labels.
    empty.GetRelevantReport(&lines, 4);
    ASSERT_EQ(lines.GetSize(), 23);
    EXPECT_EQ(lines[0], "Activity\t");
    EXPECT_EQ(lines[1], "Dialogue\t");
}

// Additions to lesson 0 or to NoType are ignored, which is why the report is still empty after the
// first two calls.
TEST(CActReport, TimeSpans)
{
    CActReport report;
    report.AddActivityTime(0, T::Dialogue, 50);
    report.AddActivityTime(kLesson, T::NoType, 50);
    EXPECT_TRUE(report.IsEmpty());
    report.AddActivityTime(kLesson, T::Dialogue, 10);
    report.AddActivityTime(kLesson, T::Dialogue, 5);
    report.AddActivityTime(kLesson, T::Glossary, 100);
    report.AddActivityTime(12000, T::Dialogue, 1000);
    EXPECT_FALSE(report.IsEmpty());
    struct Case {
        DWORD lesson;
        T::ID type;
        std::int64_t seconds;
    };
    // Lesson 0 sums over lessons and NoType sums over types. For example, 0/NoType is
    // 10+5+100+1000=1115, 0/Dialogue is 15+1000=1015, and kLesson/NoType is 10+5+100=115.
    const Case cases[] = {
        {0, T::NoType, 1115}, {0, T::Dialogue, 1015}, {kLesson, T::NoType, 115},
        {kLesson, T::Glossary, 100}, {12000, T::Glossary, 0}, {5, T::NoType, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report.GetTimeSpan(c.lesson, c.type).GetTotalSeconds(), c.seconds) << c.lesson << "/" << int(c.type);
}

TEST(CActReport, FirstItemAndScans)
{
    struct Case {
        const char* name;
        DWORD lesson;
        std::vector<CDoneActivity> records;
        bool seen;
    };
    // With no records the first item counts as seen. For lesson 12045 the Video record decides,
    // whatever state the Dialogue record has.
    const Case cases[] = {
        {"no record", 12000, {}, true},
        {"dialogue not viewed", 12000, {Rec(12000, T::Dialogue, 1)}, false},
        {"dialogue viewed", 12000, {Rec(12000, T::Dialogue, 1, S::VIEWED)}, true},
        {"video lesson looks at the video", 12045, {Rec(12045, T::Dialogue, 1), Rec(12045, T::Video, 1, S::ABORTED)}, true},
        {"video not viewed", 12045, {Rec(12045, T::Video, 1), Rec(12045, T::Dialogue, 1, S::WON)}, false},
    };
    for (const Case& c : cases) {
        CActReport report;
        for (const CDoneActivity& r : c.records) report.AddRecord(r, false, false);
        EXPECT_EQ(report.IsFirstItemSeen(c.lesson), c.seen) << c.name;
    }
    CActReport report;
    EXPECT_FALSE(report.IsLessonScanned(12000));
    report.AddScannedLesson(12000);
    EXPECT_TRUE(report.IsLessonScanned(12000));
    report.ClearScannedLessons();
    EXPECT_FALSE(report.IsLessonScanned(12000));

    // Video questions: the newest of the lesson, past its video records.
    report.AddRecord(Rec(12045, T::VideoQuestions, 3), false, false);
    // Done updates enter both items in the recent list, the Video one last. IsSameQuestionPart is
    // then expected true for item 10 of lesson 12045, false for item 11, and false for another
    // lesson.
    report.AddRecord(Rec(12045, T::VideoQuestions, 3, S::WON), true, false);
    report.AddRecord(Rec(12045, T::Video, 1), false, false);
    report.AddRecord(Rec(12045, T::Video, 1, S::VIEWED), true, false);
    EXPECT_TRUE(report.IsSameQuestionPart(Rec(12045, T::VideoQuestions, 10)));
    EXPECT_FALSE(report.IsSameQuestionPart(Rec(12045, T::VideoQuestions, 11)));
    EXPECT_FALSE(report.IsSameQuestionPart(Rec(13045, T::VideoQuestions, 3)));
}

// A file may hold several records of one item in a group: the look-ups by
// item take the first in record order, however the records then change, and
// a copy of the report finds its own records.
TEST(CActReport, RecordsOfOneItemFromAFile)
{
    // All three dialogue records have state 0 and no links, so the group orders them by date: item
    // 2 at 50, item 3 at 70, then item 2 at 100.
    TestFolder dir;
    dir.Put("ActReprt.dgn", Bytes()
                                .u32(5)
                                .u32(1)
                                .u32(kLesson).u32(1)
                                .u8(0).u32(3)  // dialogue: item 2 twice, item 3
                                .rec(kLesson, 0, 2, 0, 100, 0, 0, 0, 0)
                                .rec(kLesson, 0, 2, 0, 50, 0, 0, 0, 0)
                                .rec(kLesson, 0, 3, 0, 70, 0, 0, 0, 0)
                                .u32(0)
                                .b);
    CActReport report;
    ASSERT_TRUE(report.Load(dir.Win()));
    // The date of what FindRecord gives for an item, 0 for none.
    auto dateOf = [](const CActReport& r, WORD item) {
        const CDoneActivity* found = r.FindRecord(kLesson, T::Dialogue, item);
        return found ? found->m_Date.GetTime() : 0;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        LONGLONG item2, item3;
    };
    CActReport::Position pos;
    const Step steps[] = {
        {"as loaded: the older of item 2 first", [] {}, 50, 70},
        {"the first of item 2 updated (won, dated 500)",
         [&] { report.AddRecord(Rec(kLesson, T::Dialogue, 2, S::WON, CTime(500)), true, false); }, 500, 70},
        {"the updated one removed: the other of item 2 left", [&] {
             // After the WON update, the record dated 500 leads the group as a done record, so the
             // walk's first entry is that item 2.
             ASSERT_TRUE(report.GetFirstRecord(kLesson, T::Dialogue, pos));
             ASSERT_EQ(pos->m_Item, 2);
             CActReport::Position next;
             report.RemoveRecord(kLesson, T::Dialogue, pos, next);
         }, 100, 70},
        {"the one left updated", [&] { report.AddRecord(Rec(kLesson, T::Dialogue, 2, S::LOST, CTime(600)), true, false); },
         600, 70},
        {"item 3 removed", [&] {
             ASSERT_TRUE(report.GetFirstRecord(kLesson, T::Dialogue, pos));
             CActReport::Position next;
             while (pos->m_Item != 3) ASSERT_TRUE(report.GetNextRecord(kLesson, T::Dialogue, pos, pos));
             report.RemoveRecord(kLesson, T::Dialogue, pos, next);
         }, 600, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(dateOf(report, 2), step.item2) << step.name;
        EXPECT_EQ(dateOf(report, 3), step.item3) << step.name;
        // A fresh copy at each step must give the same dates. Its FindRecord result must also
        // point into the copy's own group, not into the original report.
        const CActReport copy = report;
        EXPECT_EQ(dateOf(copy, 2), step.item2) << step.name << ": the copy";
        const CDoneActivity* mine = copy.FindRecord(kLesson, T::Dialogue, 2);
        const auto& group = copy.GetRecords().at(kLesson).at(T::Dialogue);
        bool inCopy = false;
        for (const CDoneActivity& r : group) inCopy = inCopy || &r == mine;
        EXPECT_TRUE(inCopy) << step.name << ": the copy's own record";
    }
}

// FromLieu maps place codes to types: unknown codes and -1 give NoType, and several places can
// share a type, as 9 and 22 do.
TEST(CDiagActTypes, Table)
{
    struct Case {
        int lieu;
        T::ID type;
    };
    const Case cases[] = {{19, T::Dialogue}, {9, T::VideoQuestions}, {22, T::VideoQuestions}, {30, T::Conjugation},
                          {7, T::NoType},    {0, T::NoType},         {11, T::Phonetics},      {24, T::Phonetics},
                          {16, T::FromTextToText}, {41, T::NoType},  {-1, T::NoType},         {2, T::WordAssociation}};
    for (const Case& c : cases) EXPECT_EQ(T::FromLieu(CDestination::LIEU(c.lieu)), c.type) << c.lieu;
    // Every row's place leads back to it, but for the verb conjugation, which shares its place.
    for (int id = 0; id < T::kCount; ++id) {
        const auto type = T::ID(id);
        // VerbConjugation shares its place with Conjugation, so its round trip ends at
        // Conjugation.
        EXPECT_EQ(T::FromLieu(T::GetLieu(type)), id == T::VerbConjugation ? T::Conjugation : type) << id;
    }
    EXPECT_STREQ(T::GetName(T::ID(22)), "");
    EXPECT_EQ(T::GetLieu(T::NoType), CDestination::LIEU_NONE);
    int testing = 0;
    // Counts the testing types among ids 0 to 23; Video is not one of them and Dialogue is.
    for (int id = 0; id <= 23; ++id) testing += T::IsTesting(T::ID(id));
    EXPECT_EQ(testing, 17);
    EXPECT_FALSE(T::IsTesting(T::Video));
    EXPECT_TRUE(T::IsTesting(T::Dialogue));
    // A place without activity type sums every type.
    CActReport report;
    report.AddActivityTime(kLesson, T::Dialogue, 3);
    report.AddActivityTime(12000, T::WordBox, 4);
    // The type from LIEU_NONE, together with lesson 0, sums across lessons and types: 3+4=7.
    EXPECT_EQ(report.GetTimeSpan(0, T::FromLieu(CDestination::LIEU_NONE)).GetTotalSeconds(), 7);
}
