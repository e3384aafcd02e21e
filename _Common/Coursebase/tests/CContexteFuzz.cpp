// The archive form of an item context from outside bytes: a read either
// ends with the archive's exception or gives a context that stores back to
// the bytes it read; every text operation runs on what was read. The same
// bytes read from a file give the same outcome.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CContexte.h"
#include "CException.h"
#include "CFile.h"
#include "CMemFile.h"
#include "PathMap.h"
#include "../../../platform/tests/FuzzFolder.h"

namespace {

// Reads a context from file: false when the archive threw.
bool ReadFrom(CFile& file, CContexte& c)
{
    try {
        CArchive ar(&file, CArchive::load);
        ar >> c;
    } catch (const CException&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFolder("contextefuzz") + "/in.bin";
    FuzzPut(path, data, size);
    CFile onDisk;
    if (!onDisk.Open(UnmapPath(path), CFile::modeRead | CFile::typeBinary)) std::abort();
    CContexte fromFile;
    const bool fileRead = ReadFrom(onDisk, fromFile);
    onDisk.Close();

    CMemFile in(data, size);
    CContexte c;
    const bool read = ReadFrom(in, c);
    if (read != fileRead || (read && !(fromFile == c))) std::abort();
    if (!read) return 0;
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ar << c;
        ar.Close();
    }
    CMemFile again(out.GetData());
    CContexte back;
    {
        CArchive ar(&again, CArchive::load);
        ar >> back;
    }
    if (!(back == c)) std::abort();
    (void)CContexte::Format(&c);
    (void)c.GetLabel(0);
    (void)c.GetLabel(1);
    (void)c.IsValid();
    return 0;
}
