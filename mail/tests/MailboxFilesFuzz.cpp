// The mailbox's files read from any bytes (the first byte picks the reader):
// 0 a tagged field file, opened and walked through every section and field;
// 1 a compressed item, decompressed; 2 a Mailbox.inv, loaded read-only.
// Each gives a result or false, without large allocations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CMailBox.h"
#include "CMailItemMessage.h"
#include "CRegistry.h"
#include "CxTaggedFile.h"
#include "FuzzFolder.h"
#include "ItemCompression.h"
#include "MailAccounts.h"
#include "PathMap.h"

namespace {

const std::string& Folder() { return FuzzFolder("mailboxfilesfuzz"); }

// Reads every entry of the current section by its type and goes down into each section only once,
// so that a table whose sections name one another ends instead of recursing without end.
void Walk(CxTaggedFile& file, std::set<DWORD>& visited)
{
    const CxTaggedSection* section = file.GetCurrentSection();
    if (!section) std::abort();
    for (DWORD i = 0; i < section->GetSize(); ++i) {
        const CxTaggedEntry e = section->GetData()[i];
        DWORD d;
        BYTE b;
        CTime t;
        CxWString w;
        CxWcpString cp;
        CMailItemValue value;
        DWORD length;
        switch (e.type) {
        case CxTaggedFile::FT_DWORD: (void)file.GetDWord(e.id, d); break;
        case CxTaggedFile::FT_BYTE: (void)file.GetByte(e.id, b); break;
        case CxTaggedFile::FT_TIME: (void)file.GetTime(e.id, t); break;
        case CxTaggedFile::FT_WSTRING: (void)file.GetWString(e.id, w); break;
        case CxTaggedFile::FT_WCPSTRING: (void)file.GetWcpString(e.id, cp); break;
        case CxTaggedFile::FT_OBJECT: (void)file.GetObject(e.id, value); break;
        case CxTaggedFile::FT_FILE:
            // The file is only extracted when its info can be read, and the copy is removed at
            // once so that runs do not pile up files.
            if (file.GetFileInfo(e.id, &cp, &length)) {
                const std::string out = Folder() + "/extracted";
                (void)file.ExtractFile(e.id, UnmapPath(out), true);
                std::filesystem::remove(out);
            }
            break;
        case CxTaggedFile::FT_SECTION:
            // Each section once: a damaged table may name them in a circle.
            if (visited.insert(e.value).second && file.EnterSection(e.id)) {
                Walk(file, visited);
                file.LeaveSection();
            }
            break;
        default: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Decompression stops at 16 MiB here, so that a bomb costs little.
    ::setenv("VELMORA_REGISTRY_DIR", (Folder() + "/registry").c_str(), 1);
    ::setenv("VELMORA_TEMP", (Folder() + "/temp").c_str(), 1);
    const std::string reg = Folder() + "/limit.reg";
    const std::string text =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:01000000\r\n";
    FuzzPut(reg, text.data(), text.size());
    // Without the limit, a later run could decompress without bound, so a failed import stops the
    // fuzzer.
    if (!CRegistry::ImportRegFile(UnmapPath(reg))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte to pick a reader with.
    if (size < 1) return 0;
    const std::string path = Folder() + "/input";
    // The first byte picks one of four readers by its remainder mod 4: 0 walks a tagged file, 1
    // decompresses, 3 lists the bytes as the one item of a mailbox with a damaged index, and 2
    // loads them as a Mailbox.inv; a first byte of 7 gives 3.
    const uint8_t mode = data[0] % 4;
    FuzzPut(path, data + 1, size - 1);
    if (mode == 0) {
        CxTaggedFile file;
        if (file.Open(UnmapPath(path), true, false)) {
            // The set starts with 0, so a section entry whose value is 0 counts as visited and is
            // never entered.
            std::set<DWORD> visited{0};
            Walk(file, visited);
            // Each EnterSection in Walk is paired with a LeaveSection, so after the walk the file
            // must be back at depth 1.
            if (file.GetDepth() != 1) std::abort();
        }
    } else if (mode == 1) {
        const std::string out = Folder() + "/decompressed";
        if (!DecompressItemFile(UnmapPath(path), UnmapPath(out), kItemBufferSize) && std::filesystem::exists(out))
            std::abort();  // a failure leaves no output
        std::filesystem::remove(out);
        // As an item's field file: never past the length its header declares.
        if (DecompressItemFieldFile(UnmapPath(path), UnmapPath(out), kItemBufferSize)) {
            std::error_code ec;
            const auto length = std::filesystem::file_size(out, ec);
            std::string head(22, '\0');
            std::ifstream(out, std::ios::binary).read(head.data(), 22);
            // The declared length is read little-endian from bytes 14 to 17: bytes 00 01 00 00
            // give 256. The top byte is widened to unsigned before the shift by 24, since a
            // promoted int shifted that far could overflow.
            const unsigned declared = static_cast<unsigned char>(head[14]) | static_cast<unsigned char>(head[15]) << 8 |
                                      static_cast<unsigned char>(head[16]) << 16 |
                                      unsigned(static_cast<unsigned char>(head[17])) << 24;
            // A file shorter than 22 bytes leaves zeros in head, so the length check catches it
            // before the rest of the header is trusted.
            if (ec || length < 22 || length > declared || head.compare(0, 4, std::string("AMS\0", 4)) != 0) std::abort();
        } else if (std::filesystem::exists(out)) {
            std::abort();
        }
        std::filesystem::remove(out);
        // From outside: besides, no more than the ratio allows for its size.
        if (DecompressItemFieldFile(UnmapPath(path), UnmapPath(out), kItemBufferSize, nullptr, true)) {
            std::error_code ec;
            const auto length = std::filesystem::file_size(out, ec);
            // The product is taken in 64 bits, and size - 1 is the input without its mode byte:
            // with a limit of 100 and 1000 bytes in, more than 100000 bytes out is refused once
            // past the grace.
            if (ec || (length > kItemRatioGrace && length > std::uint64_t(kItemRatioLimit) * (size - 1))) std::abort();
        }
        std::filesystem::remove(out);
    } else if (mode == 3) {
        // As the one item of a mailbox whose index is damaged: listed again.
        const std::string box = Folder() + "/listed/pupil/mailbox";
        std::filesystem::create_directories(box);
        // The input becomes ~AT0.am6, and the seven-byte Mailbox.inv cannot be a whole index, so
        // LoadIndex must list the mailbox again from that item.
        std::filesystem::rename(path, box + "/~AT0.am6");
        FuzzPut(box + "/Mailbox.inv", "damaged", 7);
        CMailBox mailbox;
        if (mailbox.LoadIndex(UnmapPath(box), true, 1, 0)) {
            CMailItemList& list = mailbox.GetItemList();
            std::set<DWORD> ids;
            for (DWORD i = 0; i < list.GetCount(); ++i) {
                // Every id listed again must be nonzero and unique.
                if (!ids.insert(list.IdAt(i)).second || list.IdAt(i) == 0) std::abort();
                // The first item stands at level 0, and each later one at most one level below the
                // one before: levels 0, 1, 2, 1 pass, while 0, 2 aborts.
                if (list.EntryAt(i)->m_Level > (i ? list.EntryAt(i - 1)->m_Level + 1 : 0)) std::abort();
            }
            // The set is ordered, so its last element is the largest id, and the next id handed
            // out must be above it.
            if (list.GetCount() && mailbox.GetNextId() <= *ids.rbegin()) std::abort();
        }
    } else {
        const std::string box = Folder() + "/box";
        std::filesystem::create_directories(box);
        std::filesystem::rename(path, box + "/Mailbox.inv");
        CMailBox mailbox;
        if (mailbox.LoadIndex(UnmapPath(box), true, 1, 0)) {
            CMailItemList& list = mailbox.GetItemList();
            // Only that a parent lookup returns for every listed id is checked; the result is not
            // used.
            for (DWORD i = 0; i < list.GetCount(); ++i) (void)list.GetParentId(list.IdAt(i));
        }
    }
    return 0;
}
