// Text event records and destination texts from any bytes: the readers never
// read past the ending NUL, and the cursor only moves forward; the whole
// record reader gives an event and its record end, or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CDestination.h"
#include "Evt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy with its NUL, so that a read past it is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const char* const end = text.get() + std::strlen(text.get());
    const char* cursor = text.get();
    while (*cursor) {
        const char* before = cursor;
        std::unique_ptr<Evt::Base> event(Evt::Base::ReadFromText(&cursor));
        if (cursor < before || cursor > end) std::abort();
        if (event) (void)event->ToString(true);
        if (cursor == before) break;
    }
    // Read whole: past a record end on success, not moved on a refusal.
    cursor = text.get();
    while (*cursor) {
        const char* before = cursor;
        std::string why;
        std::unique_ptr<Evt::Base> event(Evt::Base::ReadWholeFromText(&cursor, &why));
        if (!event) {
            if (cursor != before || why.empty()) std::abort();
            break;
        }
        if (cursor <= before || cursor > end || cursor[-1] != 0x7F || !why.empty()) std::abort();
    }
    CDestination destination;
    destination.Parse(text.get());
    const CString written = destination.Format();
    CDestination again;
    again.Parse(written);
    // A written place reads back to itself; places 24 to 31 without a number
    // write the words of a kind of place 23 or 27.
    const int place = destination.m_Lieu;
    const bool kindWords = destination.m_Number == -1 && place >= 24 && place <= 31;
    if (!written.IsEmpty() && !kindWords && again.m_Lieu != place) std::abort();
    if (kindWords && again.m_Lieu != (place <= 26 ? 23 : 27)) std::abort();
    return 0;
}
