// The dictd index reader on any bytes, from memory and through a real file:
// parsed, then looked up and walked. Both give the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CDictdIndex.h"
#include "../../platform/tests/FuzzFolder.h"

// The same bytes are parsed from memory and loaded from a file. Any difference in outcome, counts,
// error text, entry fields or look-up results aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzFolder("dictindexfuzz") + "/d.index";
    FuzzPut(path, data, size);
    CDictdIndex index, loaded;
    const bool parsed = index.Parse(text);
    const bool read = loaded.Load(path.c_str());
    if (parsed != read || index.LineCount() != loaded.LineCount() || index.EntryCount() != loaded.EntryCount())
        std::abort();
    if (!parsed) {
        // Load's error is Parse's error with the path and ": " in front of it.
        if (loaded.Error() != path + ": " + index.Error()) std::abort();
        return 0;
    }
    index.FitsData(size);
    std::vector<std::uint32_t> lines, found;
    // At most 64 entries are compared, so each input stays quick.
    for (std::uint32_t e = 0; e < index.EntryCount() && e < 64; ++e) {
        const CDictdIndex::Line* line = index.EntryLine(e);
        const CDictdIndex::Line* other = loaded.EntryLine(e);
        if (index.Word(*line) != loaded.Word(*other) || line->offset != other->offset || line->length != other->length)
            std::abort();
        index.Find(index.Normalise(index.Word(*line)), lines);
        loaded.Find(loaded.Normalise(loaded.Word(*other)), found);
        if (lines != found) std::abort();
    }
    // The first 16 bytes of the input are used as a key, whatever they hold.
    index.Find(index.Normalise(std::string_view(text).substr(0, 16)), lines);
    return 0;
}
