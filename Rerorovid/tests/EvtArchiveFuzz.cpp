// Binary event records from any bytes: the reader gives events or null, never
// reads past its input, and an event read stores a record that reads back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CArchive.h"
#include "CMemFile.h"
#include "Evt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    ULONGLONG left = ar.GetBytesLeft();
    while (left > 0) {
        std::unique_ptr<Evt::Base> event(Evt::Base::ReadFromArchive(ar));
        const ULONGLONG now = ar.GetBytesLeft();
        if (event) {
            CMemFile out;
            {
                CArchive store(&out, CArchive::store);
                event->Store(store);
                store.Close();
            }
            const std::vector<BYTE> first = out.GetData();
            CMemFile again(first);
            CArchive load(&again, CArchive::load);
            std::unique_ptr<Evt::Base> back(Evt::Base::ReadFromArchive(load));
            if (!back) std::abort();
            CMemFile out2;
            {
                CArchive store(&out2, CArchive::store);
                back->Store(store);
                store.Close();
            }
            if (out2.GetData() != first) std::abort();
            (void)event->ToString(true);
        }
        if (now >= left) break;  // nothing consumed: the rest is damaged
        left = now;
    }
    return 0;
}
