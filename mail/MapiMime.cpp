// The MIME file of a Simple MAPI message, for the "MAPI32" layer: the same
// writer as the SMTP path.
#include <cstring>

#include "CMailSender.h"
#include "Postbridge.h"
#include "FileAndSystemUtilities.h"
#include "SimpleMapi.h"

bool PostbridgeWriteMimeMessage(const MapiMessage* message, char* path, DWORD pathSize)
{
    if (!message || !path || pathSize == 0) return false;
    path[0] = 0;
    CMailSender mail;
    mail.SetSubject(message->lpszSubject ? message->lpszSubject : "");
    mail.SetText(message->lpszNoteText ? message->lpszNoteText : "");
    bool firstTo = true;
    for (MAPI_ULONG i = 0; i < message->nRecipCount && message->lpRecips; ++i) {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        const char* address = recipient.lpszAddress && *recipient.lpszAddress ? recipient.lpszAddress : recipient.lpszName;
        if (!address || !*address) continue;
        if (recipient.ulRecipClass == MAPI_TO && firstTo) {
            mail.SetTo(address);
            firstTo = false;
        } else if (recipient.ulRecipClass == MAPI_TO || recipient.ulRecipClass == MAPI_CC) {
            mail.AddCc(address);
        }
    }
    for (MAPI_ULONG i = 0; i < message->nFileCount && message->lpFiles; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        const bool added = file.lpszFileName && *file.lpszFileName ? mail.AddAttachment(file.lpszFileName, file.lpszPathName)
                                                                   : mail.AddAttachment(file.lpszPathName);
        if (!added) return false;
    }
    const CString written = mail.WriteMimeFile(nullptr);
    if (written.IsEmpty() || static_cast<DWORD>(written.GetLength()) >= pathSize) {
        if (!written.IsEmpty()) (void)DeleteFileForce(written);
        return false;
    }
    std::memcpy(path, written.c_str(), static_cast<size_t>(written.GetLength()) + 1);
    return true;
}
