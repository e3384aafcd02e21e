// Fuzz target of the "Goal.dgn" reader. An even first byte puts the rest
// behind a valid header (version 6, the date and lessons the load asks for),
// an odd one takes the rest as the whole file. A goal that loads saves and
// loads back equal; a failed load leaves the goal empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CGoal.h"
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
    static const std::string folder = FuzzFolder("goalfuzz");
    if (size == 0) return 0;
    const std::vector<DWORD> lessons{1, 2, 3};
    const CTime date(0x12345678);
    const unsigned char head[] = {6, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    FuzzPutBehindHead(folder + "/Goal.dgn", data, size, head);
    const CString win = UnmapPath(folder);
    CGoal goal;
    if (!goal.Load(win, date, lessons)) {
        Check(goal == CGoal());
        return 0;
    }
    Check(goal.Save(win, date, lessons));
    CGoal again;
    Check(again.Load(win, date, lessons));
    Check(again == goal);
    return 0;
}
