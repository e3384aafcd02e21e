// A ".mes" file of any bytes: ReadMesFile gives a mail whose lists are in
// step and whose stored copies are only files beside it; written back, it
// reads again equal, field for field. A write may refuse only a line break
// in a field of one line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CMailData.h"
#include "FileAndSystemUtilities.h"
#include "FuzzFolder.h"
#include "PathMap.h"

namespace {

bool HasBreak(const CString& text) { return text.str().find_first_of("\r\n") != std::string::npos; }

bool HasBreak(const CStringArray& items)
{
    for (const CString& item : items)
        if (HasBreak(item)) return true;
    return false;
}

bool Same(const CStringArray& a, const CStringArray& b)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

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

    // Written back (names without stored copies kept, as their file names), it
    // reads equal.
    CStringArray names;
    for (const CString& name : mail.m_Attachments) names.Add(GetFileName(name));
    if (!mail.WriteMesFile(winFolder + "\\out", true)) {
        if (!HasBreak(mail.m_Version) && !HasBreak(mail.m_FromName) && !HasBreak(mail.m_FromAddress) &&
            !HasBreak(mail.m_Subject) && !HasBreak(mail.m_To) && !HasBreak(mail.m_Cc) && !HasBreak(mail.m_Attachments))
            __builtin_trap();
        return 0;
    }
    CMailData again;
    if (!again.ReadMesFile(mail.m_MesFile)) __builtin_trap();
    if (again.m_Version != mail.m_Version || again.m_CodePage != mail.m_CodePage || again.m_FromName != mail.m_FromName ||
        again.m_FromAddress != mail.m_FromAddress || !Same(again.m_To, mail.m_To) || !Same(again.m_Cc, mail.m_Cc) ||
        again.m_Subject != mail.m_Subject || again.m_Message != mail.m_Message || !Same(again.m_Attachments, names) ||
        again.m_BodyType != mail.m_BodyType || again.m_BodyAttachment != mail.m_BodyAttachment)
        __builtin_trap();
    return 0;
}
