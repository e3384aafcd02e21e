// Fuzz target of the exercise files of the older course layout. The input is
// the file; its numbered blocks are read, saved in numbered form and read
// back: the saved file has the same numbered blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CENFReader.h"
#include "CException.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {
void Check(bool ok)
{
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = FuzzFolder("enffuzz");
    static const CString in = UnmapPath(folder + "/Type3.enf");
    static const CString out = UnmapPath(folder + "/saved.enf");
    FuzzPut(folder + "/Type3.enf", data, size);
    try {
        CENFReader reader(in);
        const int blocks = reader.GetBlockCount();
        for (int item = 0; item <= blocks + 1; ++item) {
            reader.GetBlockString(item, "Type3", "TEXT1");
            CStringArray sections;
            if (reader.GetBlockSectionNames(CENFReader::BlockName(item), sections))
                for (INT_PTR s = 0; s < sections.GetSize(); ++s) reader.GetBlockString(item, sections[s], "RECO");
        }
        GetENFInt(in, 1, "Type7", "RECO");
        if (reader.SaveNumbered(out)) {
            CENFReader saved(out);
            Check(saved.GetBlockCount() == blocks);
        }
    } catch (const CException&) {
    }
    return 0;
}
