// Binary event records from any bytes: the reader gives events or null, never
// reads past its input, and an event read stores a record that reads back to
// the same bytes. The records are read from memory and from a file, with the
// same events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CArchive.h"
#include "CFile.h"
#include "CMemFile.h"
#include "Evt.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::vector<BYTE> Stored(const Evt::Base& event)
{
    CMemFile out;
    {
        CArchive store(&out, CArchive::store);
        event.Store(store);
        store.Close();
    }
    return out.GetData();
}

// The stored bytes of each record read (empty for a damaged one), up to the
// first that consumes nothing.
std::vector<std::vector<BYTE>> ReadAll(CArchive& ar)
{
    std::vector<std::vector<BYTE>> records;
    ULONGLONG left = ar.GetBytesLeft();
    while (left > 0) {
        std::unique_ptr<Evt::Base> event(Evt::Base::ReadFromArchive(ar));
        const ULONGLONG now = ar.GetBytesLeft();
        records.emplace_back();
        if (event) {
            const std::vector<BYTE> first = Stored(*event);
            CMemFile again(first);
            CArchive load(&again, CArchive::load);
            std::unique_ptr<Evt::Base> back(Evt::Base::ReadFromArchive(load));
            Check(back != nullptr);
            Check(Stored(*back) == first);
            (void)event->ToString(true);
            records.back() = first;
        }
        if (now >= left) break;  // nothing consumed: the rest is damaged
        left = now;
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzFolder("evtfuzz") + "/events";
    std::vector<std::vector<BYTE>> fromMemory;
    {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        fromMemory = ReadAll(ar);
    }
    FuzzPut(path, data, size);
    CFile file(UnmapPath(path), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    CArchive ar(&file, CArchive::load);
    Check(ReadAll(ar) == fromMemory);
    return 0;
}
