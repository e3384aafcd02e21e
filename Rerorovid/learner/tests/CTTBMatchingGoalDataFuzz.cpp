// Fuzz target of the "MatchingG.ttb" reader. An even first byte puts the
// rest behind a valid header (version 5, the date and lessons the load asks
// for), an odd one takes the rest as the whole file. Data that load save and
// load back equal; a failed load leaves the data empty; the walks end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CTTBMatchingGoalData.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("matchingfuzz");
    if (size == 0) return 0;
    const std::vector<DWORD> lessons{1, 2, 3};
    const CTime date(0x40000001);
    const unsigned char head[] = {5, 0, 0, 0, 0x01, 0, 0, 0x40, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    FuzzPutBehindHead(folder + "/MatchingG.ttb", data, size, head);
    const CString win = UnmapPath(folder);
    CTTBMatchingGoalData matching;
    if (!matching.Load(win, date, &lessons)) {
        Check(matching == CTTBMatchingGoalData());
        return 0;
    }
    size_t walked = 0;
    for (WORD fn = matching.GetNextFN(0xFFFF); fn != 0xFFFF; fn = matching.GetNextFN(fn)) ++walked;
    for (DWORD sp = matching.GetNextSP(0xFFFFFFFF); sp != 0xFFFFFFFF; sp = matching.GetNextSP(sp)) ++walked;
    Check(walked <= matching.m_FNs.size() + matching.m_SPs.size());
    Check(matching.Save(win, date, &lessons));
    CTTBMatchingGoalData again;
    Check(again.Load(win, date, &lessons));
    Check(again == matching);
    return 0;
}
