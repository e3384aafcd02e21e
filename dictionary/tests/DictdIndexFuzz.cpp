// The dictd index reader on any bytes: parsed, then looked up and walked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CDictdIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CDictdIndex index;
    if (!index.Parse(text)) return 0;
    index.FitsData(size);
    std::vector<std::uint32_t> lines;
    for (std::uint32_t e = 0; e < index.EntryCount() && e < 64; ++e) {
        const CDictdIndex::Line* line = index.EntryLine(e);
        index.Find(index.Normalise(index.Word(*line)), lines);
    }
    index.Find(index.Normalise(std::string_view(text).substr(0, 16)), lines);
    return 0;
}
