// The good-answer records read from outside bytes: the read either ends with
// the archive's exception and leaves the array as it was, or gives records
// whose form, stored again, is the bytes read. The same bytes from a file
// give the same records.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CException.h"
#include "CMemFile.h"
#include "CSGBD_Root.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

bool ReadFrom(CFile& file, CCompreInfoArray& records)
{
    try {
        CArchive ar(&file, CArchive::load);
        records.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::vector<BYTE> Stored(CCompreInfoArray& records)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    records.Serialize(ar);
    ar.Close();
    return out.GetData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile in(data, size);
    CCompreInfoArray records;
    records.Add(CCompreInfo());
    const std::vector<BYTE> before = Stored(records);
    const bool read = ReadFrom(in, records);
    if (!read && Stored(records) != before) std::abort();
    static const std::string path = FuzzFolder("compreinfofuzz") + "/in.bin";
    FuzzPut(path, data, size);
    CFile onDisk;
    if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    CCompreInfoArray fromFile;
    if (ReadFrom(onDisk, fromFile) != read || (read && Stored(fromFile) != Stored(records))) std::abort();
    if (!read) return 0;
    const std::vector<BYTE> stored = Stored(records);
    // The records stored are the bytes that held them (after a count of
    // either form), and read back they give the same form.
    const size_t block = static_cast<size_t>(records.GetSize()) * CCompreInfoArray::RECORD_SIZE;
    const size_t head = block && size >= 6 && data[0] == 0xFF && data[1] == 0xFF ? 6 : 2;
    if (stored.size() < block || size < head + block ||
        !std::equal(stored.end() - static_cast<std::ptrdiff_t>(block), stored.end(), data + head))
        std::abort();
    CMemFile again(stored);
    CCompreInfoArray reread;
    if (!ReadFrom(again, reread) || Stored(reread) != stored) std::abort();
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        for (int g = 0; g < 6; ++g) (void)records[i].GetGoodAnswer(g);
    return 0;
}
