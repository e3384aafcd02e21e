// A thread map read from outside bytes: the read either ends with the
// archive's exception and leaves the map as it was, or gives a map whose
// form, stored and read again, is the same. The same bytes read from a file
// give the same map.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CException.h"
#include "CMemFile.h"
#include "CxThreadLog.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

bool ReadFrom(CFile& file, CxThreadMap& map)
{
    try {
        CArchive ar(&file, CArchive::load);
        map.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::vector<BYTE> Stored(CxThreadMap& map)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    map.Serialize(ar);
    ar.Close();
    return out.GetData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile in(data, size);
    CxThreadMap map;
    map.Add(5, new CxThreadLog);
    const std::vector<BYTE> before = Stored(map);
    const bool read = ReadFrom(in, map);
    if (!read && Stored(map) != before) std::abort();
    static const std::string path = FuzzFolder("threadmapfuzz") + "/in.bin";
    FuzzPut(path, data, size);
    CFile onDisk;
    if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    CxThreadMap fromFile;
    if (ReadFrom(onDisk, fromFile) != read || (read && Stored(fromFile) != Stored(map))) std::abort();
    if (!read) return 0;
    const std::vector<BYTE> stored = Stored(map);
    CMemFile again(stored);
    CxThreadMap reread;
    if (!ReadFrom(again, reread) || Stored(reread) != stored) std::abort();
    for (DWORD i = 0; i < map.GetCount(); ++i)
        if (!map.GetAt(i)) std::abort();
    return 0;
}
