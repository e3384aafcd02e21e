// Fuzz target of the lexical and grammar record maps. The first byte picks the
// part; the rest is its archive. A map that loads stores and loads back equal;
// a failed load leaves it empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CLexProfile.h"
#include "CMemFile.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

template <typename P>
void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    P profile;
    bool loaded = true;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        profile.Serialize(ar);
    } catch (...) {
        loaded = false;
    }
    if (!loaded) {
        Check(profile.GetRecords().empty());
        return;
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        profile.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = out.GetData();
    P again;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    again.Serialize(ar);
    Check(again.GetRecords() == profile.GetRecords());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    if (data[0] & 1) RoundTrip<CGramProfile>(data + 1, size - 1);
    else RoundTrip<CLexProfile>(data + 1, size - 1);
    return 0;
}
