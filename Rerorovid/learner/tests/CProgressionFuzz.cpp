// Fuzz target of the "Progress.dgn" reader. An even first byte puts the rest
// behind the version 1, an odd one takes the rest as the whole file. A
// history that loads holds one value per day in each series, takes a new
// sample, saves and loads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CProgression.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

struct Values {
    std::vector<WORD> days, goalDays;
    std::vector<BYTE> series[7];
    bool any = false;
};

Values ValuesOf(const CProgression& p)
{
    Values v;
    std::vector<BYTE>* s = v.series;
    v.any = p.GetValues(&v.days, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &v.goalDays);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("progressfuzz");
    if (size == 0) return 0;
    const unsigned char head[] = {1, 0, 0, 0};
    FuzzPutBehindHead(folder + "/Progress.dgn", data, size, head);
    const CString win = UnmapPath(folder);
    CProgression p;
    if (!p.Load(win, 0)) {
        Check(p.IsEmpty());
        return 0;
    }
    Values v = ValuesOf(p);
    Check(v.any == !p.IsEmpty());
    if (v.any) {
        for (const std::vector<BYTE>& s : v.series) Check(s.size() == p.GetDates().size());
        Check(v.days.size() == p.GetDates().size());
        Check(v.goalDays.size() == p.GetGoalDates().size());
    }
    // A sample on the last day, or on the first day there is none; saves at once.
    CProgression::Totals totals;
    totals.total = 42;
    Check(p.Update(p.IsEmpty() ? CTime(86400) : p.GetLastDate(), totals, true));
    Check(!p.IsModified());
    CProgression again;
    Check(again.Load(win, 0));
    Check(again.GetDates() == p.GetDates());
    Check(again.GetGoalDates() == p.GetGoalDates());
    const Values w = ValuesOf(again);
    v = ValuesOf(p);
    for (int i = 0; i < 7; ++i) Check(w.series[i] == v.series[i]);
    Check(w.series[0].back() == 42);
    return 0;
}
