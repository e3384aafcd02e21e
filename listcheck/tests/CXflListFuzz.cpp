// Fuzz target of the .xfl reader: any bytes load or give false with the list
// before kept; a list that loads saves and loads again to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CXflList.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

// Flattens name, date, total size, relative flag and every entry into one string; entries are
// walked up to GetCount, so on a loaded list the arrays are checked for equal size before it runs.
std::string Fields(const CXflList& list)
{
    std::string out = list.m_name.str() + "|" + std::to_string(list.m_date.GetTime()) + "|" +
                      std::to_string(list.m_totalSize) + (list.m_relative ? "|r" : "|a");
    for (DWORD i = 0; i < list.GetCount(); ++i)
        out += "|" + std::to_string(list.m_crcs[i]) + "," + std::to_string(list.m_sizes[i]) + "," + list.m_paths[i].str();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const unsigned char kHead[] = {'X', 'F', 'L', ' ', 1, 0, 0, 0};
    // Empty input is skipped.
    if (size < 1) return 0;
    const std::string& folder = FuzzFolder("xflfuzz");
    const std::string in = folder + "/in.xfl";
    // kHead goes in front of the fuzz bytes, so inputs reach past the opening header check.
    FuzzPutBehindHead(in, data, size, kHead);
    const CString inPath = UnmapPath(in);
    const CString outPath = UnmapPath(folder + "/out.xfl");

    // The list starts with a name and one entry, so a failed Load that clears or half-overwrites
    // it changes Fields and aborts.
    CXflList list;
    list.m_name = "before";
    list.m_crcs.SetSize(1);
    list.m_sizes.SetSize(1);
    list.m_paths.Add("kept");
    const std::string before = Fields(list);
    if (!list.Load(inPath)) {
        if (Fields(list) != before) std::abort();
        return 0;
    }
    // A loaded list must have as many sizes and paths as CRCs.
    if (list.m_crcs.GetSize() != list.m_sizes.GetSize() || list.m_paths.GetSize() != INT_PTR(list.m_crcs.GetSize()))
        std::abort();
    if (!list.Save(outPath)) std::abort();
    CXflList again;
    // Saving and loading again must reproduce every field.
    if (!again.Load(outPath) || Fields(again) != Fields(list)) std::abort();
    return 0;
}
