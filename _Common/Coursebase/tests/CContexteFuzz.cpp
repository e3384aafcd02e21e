// The archive form of an item context from outside bytes: a read either
// ends with the archive's exception or gives a context that stores back to
// the bytes it read; every text operation runs on what was read.
#include <cstdint>
#include <cstdlib>

#include "CContexte.h"
#include "CException.h"
#include "CMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile in(data, size);
    CContexte c;
    try {
        CArchive ar(&in, CArchive::load);
        ar >> c;
    } catch (const CException&) {
        return 0;
    }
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
