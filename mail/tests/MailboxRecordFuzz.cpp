// The mailbox's own record, and its list of the messages received, read
// from any bytes, in memory and as a file: a record or a reason, never a
// crash or a large allocation; what is read is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "MailboxRecord.h"
#include "PathMap.h"
#include "ReceivedIds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MailboxRecord record;
    std::string why;
    if (record.Parse(bytes, why)) {
        if (record.Format() != bytes) std::abort();
        if (record.m_Waiting.size() > record.m_Items.size()) std::abort();
        for (const MailboxRecord::Item& item : record.m_Items)
            if (item.name.IsEmpty() || item.name.Find('\\') >= 0 || item.name.Find('/') >= 0) std::abort();
    } else if (why.empty() || !record.m_Items.empty()) {
        std::abort();
    }
    const std::string path = FuzzFolder("mailboxrecordfuzz") + "/Mailbox.rec";
    FuzzPut(path, data, size);
    MailboxRecord loaded;
    std::string loadWhy;
    if (loaded.Load(UnmapPath(path), loadWhy) != record.Parse(bytes, why)) std::abort();

    ReceivedIds received;
    std::string receivedWhy;
    const bool listed = received.Parse(bytes, receivedWhy);
    if (listed) {
        if (received.Format() != bytes) std::abort();
        for (const ReceivedIds::Entry& entry : received.m_Entries)
            if (entry.id.empty() || entry.id.size() > 70 || !ReceivedIds::IsSource(entry.source)) std::abort();
    } else if (receivedWhy.empty() || !received.m_Entries.empty()) {
        std::abort();
    }
    const std::string idsPath = FuzzFolder("mailboxrecordfuzz") + "/Mailbox.uidl";
    FuzzPut(idsPath, data, size);
    ReceivedIds read;
    if ((read.ReadFile(UnmapPath(idsPath), receivedWhy) == MailboxRecord::Read::whole) != listed) std::abort();
    return 0;
}
