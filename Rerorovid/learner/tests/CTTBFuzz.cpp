// Fuzz target of the "LDD%d.ttb" and "LSD%d.ttb" readers. The first byte
// picks the table (even: a lesson's detailed table, odd: a lesson set); the
// rest is the file. A table that loads saves and loads back equal; a failed
// load leaves the table empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CTTBDetailedData.h"
#include "CTTBLessonSetData.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

template <typename Table>
void RoundTrip(const CString& path, const CString& copy)
{
    Table table;
    if (!table.Load(path)) {
        Check(table == Table());
        return;
    }
    Check(table.Save(copy));
    Table again;
    Check(again.Load(copy));
    Check(again == table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = FuzzFolder("ttbfuzz");
    if (size == 0) return 0;
    FuzzPut(folder + "/LDD1.ttb", data + 1, size - 1);
    const CString path = UnmapPath(folder + "/LDD1.ttb");
    const CString copy = UnmapPath(folder + "/LSD1.ttb");
    if ((data[0] & 1) == 0) RoundTrip<CTTBDetailedData>(path, copy);
    else RoundTrip<CTTBLessonSetData>(path, copy);
    return 0;
}
