// One group of the activity report (one lesson, one activity type) filled
// with n records of distinct items by AddRecord, then the relevant-exercise
// update over it: each record found by its item (FindRecord) and given new
// link counts (UpdateRecord), at n = 100, 1,000 and 10,000, so that the
// growth shows (n log n or better: the time per record nearly flat).
// Reference: the same records in a std::multiset in record order with a
// std::unordered_map from item to place, doing the same inserts and updates.
// Ours and the reference in turns over rounds; before timing, both hold the
// same records in the same order.
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "CActReport.h"

namespace {

constexpr DWORD kLesson = 110023000;

CDoneActivity Record(int n, WORD relevant)
{
    CDoneActivity r(kLesson, CDiagActTypes::WordAssociation, WORD(n + 1), n % 5, CTime(1600000000 + (n * 7919) % 100000));
    r.m_LinkCount = 5;
    r.m_RelLinkCount = relevant;
    return r;
}

WORD FirstRelevant(int n) { return WORD(n % 6); }
WORD NextRelevant(int n) { return WORD((n + 3) % 6); }

std::vector<CDoneActivity> Ours(int n)
{
    CActReport report;
    for (int i = 0; i < n; ++i) report.AddRecord(Record(i, FirstRelevant(i)), false, true);
    for (int i = 0; i < n; ++i) {
        const CDoneActivity* stored = report.FindRecord(kLesson, CDiagActTypes::WordAssociation, WORD(i + 1));
        report.UpdateRecord(stored, Record(i, NextRelevant(i)), false, true);
    }
    const auto& group = report.GetRecords().at(kLesson).at(CDiagActTypes::WordAssociation);
    return {group.begin(), group.end()};
}

std::vector<CDoneActivity> Ref(int n)
{
    std::multiset<CDoneActivity> group;
    std::unordered_map<WORD, std::multiset<CDoneActivity>::iterator> items;
    for (int i = 0; i < n; ++i) {
        const CDoneActivity r = Record(i, FirstRelevant(i));
        items[r.m_Item] = group.insert(r);
    }
    for (int i = 0; i < n; ++i) {
        auto& at = items[WORD(i + 1)];
        CDoneActivity keep = *at;
        keep.m_RelLinkCount = NextRelevant(i);
        group.erase(at);
        at = group.insert(keep);
    }
    return {group.begin(), group.end()};
}

bool Same(const std::vector<CDoneActivity>& a, const std::vector<CDoneActivity>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].ToString() != b[i].ToString()) return false;
    return true;
}

BenchRounds Rounds(int n)
{
    BENCH_EXPECT(Same(Ours(n), Ref(n)), "the same records in the same order, n = " + std::to_string(n));
    // Several fills a round for the small groups, so that a round is well above the clock's grain.
    const int times = n >= 10000 ? 1 : 10000 / n;
    auto perRecord = [n, times](auto fill) {
        return BenchSeconds([&] {
                   for (int t = 0; t < times; ++t) benchmark::DoNotOptimize(fill(n));
               }) /
               (double(times) * n);
    };
    return TimeRounds([&] { return perRecord(Ours); }, [&] { return perRecord(Ref); });
}

const bool kRegistered = [] {
    for (int n : {100, 1000, 10000})
        RegisterRounds("report_group_fill_and_update_per_record/" + std::to_string(n), 0, [n] { return Rounds(n); },
                       benchmark::kNanosecond);
    return true;
}();

}  // namespace
