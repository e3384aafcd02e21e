// Fuzz target of the "Paramtrs.dgn" load. The input is the file. A file
// refused as damaged is left byte for byte. After a load every stored value
// lies within its bounds and the internal ones keep their defaults; a second
// load reads the same values and leaves the file alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "CDiagnosisParms.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using P = CDiagnosisParms;
    static const std::string folder = FuzzFolder("parmsfuzz");
    const std::string path = folder + "/Paramtrs.dgn";
    FuzzPut(path, data, size);
    const CString win = UnmapPath(folder) + "\\";
    P parms;
    const bool taken = parms.LoadHeld(win);
    Check(parms.CommitHeld());
    if (!taken) Check(Read(path) == std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < P::kCount; ++i) {
        const P::CParm& row = P::m_InfoTab[i];
        const unsigned v = parms.GetVal(P::PARM_ID(i));
        if (row.type == P::PARM_INTERNAL)
            Check(v == row.def);
        else
            Check(v >= row.min && v <= row.max);
    }
    const std::string written = Read(path);
    P again;
    Check(again.Load(win));
    for (int i = 0; i < P::kCount; ++i) Check(again.GetVal(P::PARM_ID(i)) == parms.GetVal(P::PARM_ID(i)));
    Check(Read(path) == written);
    return 0;
}
