// Fuzz target of the "SyntProf.dgn" reader. An even first byte puts the rest
// behind the version (1), an odd one takes the rest as the whole file. Counts
// that load save and load back equal; a failed load keeps the counts held before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CSyntheticProfile.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool SameCounts(const CSyntheticProfile& a, const CSyntheticProfile& b)
{
    return a.GetComptcCounts() == b.GetComptcCounts() && a.GetSemFamCounts() == b.GetSemFamCounts() &&
           a.GetGramCatCounts() == b.GetGramCatCounts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("syntproffuzz");
    if (size == 0) return 0;
    const unsigned char head[] = {1, 0, 0, 0};
    FuzzPutBehindHead(folder + "/" + CSyntheticProfile::FILE_NAME, data, size, head);
    const CString win = UnmapPath(folder);
    CSyntheticProfile profile;
    if (!profile.Load(win, false)) {
        Check(profile.IsEmpty() && profile.GetSemFamCounts().empty() && profile.GetGramCatCounts().empty());
        return 0;
    }
    // Reading every count of every type and level answers what the maps hold.
    for (const auto& [type, levels] : profile.GetComptcCounts()) {
        for (const auto& [level, counts] : levels) Check(profile.GetComptcLevelCounts(type, level) == &counts);
    }
    Check(profile.Save());
    CSyntheticProfile again;
    Check(again.Load(win, false));
    Check(SameCounts(again, profile));
    return 0;
}
