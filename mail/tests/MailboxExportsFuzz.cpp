// The mailbox exports over any bytes (the first byte picks the reader):
// 0 an item file added with PostbridgeAddNewMail; 1 an out-protocol
// descriptor given to the five parsers; 2 a list of positions to remove.
// Each gives a refusal or a result, without large allocations; a refused
// item leaves nothing in the mailbox.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CMailBox.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CRegistry.h"
#include "FuzzFolder.h"
#include "MailsSession.h"
#include "OutProtocol.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

const std::string& Folder() { return FuzzFolder("mailboxexportsfuzz"); }
std::string g_item;  // a good item file

CMailBox& Box() { return *FindSession()->m_MailBox; }

// The mailbox folder holds its index, its lock and the listed items only.
void CheckFolder()
{
    const std::string box = Folder() + "/base/fuzz/mailbox";
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(box)) {
        const std::string name = e.path().filename().string();
        if (name != "Mailbox.inv" && name != "Mailbox.rec" && name != "Mailbox.lck") ++files;
    }
    if (files != Box().GetItemList().GetCount()) std::abort();
}

void FillTo(DWORD count)
{
    CStringArray descriptors;
    descriptors.Add("3|x");
    while (Box().GetItemList().GetCount() < count)
        if (!PostbridgeAddNewMail(UnmapPath(g_item), &descriptors, nullptr)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("VELMORA_REGISTRY_DIR", (Folder() + "/registry").c_str(), 1);
    ::setenv("VELMORA_TEMP", (Folder() + "/temp").c_str(), 1);
    std::filesystem::create_directories(Folder() + "/temp");
    const std::string reg = Folder() + "/limit.reg";
    const std::string text =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:01000000\r\n";
    FuzzPut(reg, text.data(), text.size());
    if (!CRegistry::ImportRegFile(UnmapPath(reg))) std::abort();
    MTAddNew(CreateMutex(nullptr, FALSE, nullptr));
    std::atexit(FreeAllSessions);  // the session and its mailbox go before the leak check
    std::filesystem::remove_all(Folder() + "/base");
    if (!PostbridgeOpenMailBox(UnmapPath(Folder() + "/base"), "fuzz")) std::abort();
    g_item = Folder() + "/good.am6";
    std::filesystem::remove(g_item);
    CMailItem item;
    CMailItemHeader header;
    CMailItemMessage message;
    message.m_DisplayName = CxWcpString("fuzz", 1252);
    if (!item.Open(UnmapPath(g_item), false, true) || !SetMessageType(item, MAIL_TYPE_LEARNER) ||
        !header.Write(item) || !message.Write(item) || !item.Close())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0) {
        const std::string path = Folder() + "/input";
        FuzzPut(path, bytes.data(), bytes.size());
        CStringArray descriptors;
        descriptors.Add("3|x");
        const DWORD before = Box().GetItemList().GetCount();
        if (PostbridgeAddNewMail(UnmapPath(path), &descriptors, nullptr)) {
            (void)PostbridgeGetItemMessageText(static_cast<LONG>(before));
            if (!PostbridgeRemoveMailAtIndex(static_cast<LONG>(before))) std::abort();
        }
        if (Box().GetItemList().GetCount() != before) std::abort();
        CheckFolder();
    } else if (mode == 1) {
        const CString descriptor(bytes.c_str());
        CString a, b, c;
        WORD port = 0;
        CxWcpString name;
        const int type = GetOutProtocolType(descriptor);
        if (type < 0 && type != std::atoi(descriptor)) std::abort();
        (void)ParseOutProtocolSmtp(descriptor, a, b, port, c, name);
        (void)ParseOutProtocolHttp(descriptor, a, b, port);
        (void)ParseOutProtocolFile(descriptor, a);
        (void)ParseOutProtocolNotes(descriptor, a, b);
        (void)ParseOutProtocolMapi(descriptor, a);
    } else {
        FillTo(4);
        const bool removed = PostbridgeRemoveMailsAtIndexes(CString(bytes.c_str()));
        const DWORD left = Box().GetItemList().GetCount();
        // A text with anything but digits, commas and spaces removes nothing.
        const bool foreign = std::string(bytes.c_str()).find_first_not_of("0123456789, ") != std::string::npos;
        if (left > 4 || (foreign && (removed || left != 4))) std::abort();
        CheckFolder();
    }
    return 0;
}
