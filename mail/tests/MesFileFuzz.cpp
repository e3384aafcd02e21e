// A ".mes" file of any bytes: ReadMesFile gives a mail whose lists are in
// step and whose stored copies are only files beside it; written back, it
// reads again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CMailData.h"
#include "FuzzFolder.h"
#include "PathMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = FuzzFolder("mesfilefuzz");
    static const CString winFolder = UnmapPath(folder);
    std::filesystem::remove_all(folder + "/out");
    {
        std::ofstream(folder + "/~AT0.mes", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CMailData mail;
    if (!mail.ReadMesFile(winFolder + "\\~AT0.mes")) __builtin_trap();
    if (mail.m_Attachments.GetSize() != mail.m_AttachmentCopies.GetSize()) __builtin_trap();
    for (const CString& copy : mail.m_AttachmentCopies)
        if (!copy.IsEmpty()) __builtin_trap();  // nothing lies beside it

    // Without attachments the mail writes and reads back.
    if (mail.GetAttachmentCount() == 0) {
        if (!mail.WriteMesFile(winFolder + "\\out")) __builtin_trap();
        CMailData again;
        if (!again.ReadMesFile(mail.m_MesFile)) __builtin_trap();
    }
    return 0;
}
