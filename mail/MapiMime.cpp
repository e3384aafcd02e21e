// The MIME file of a Simple MAPI message, for the "MAPI32" layer: the same
// writer as the SMTP path.
#include <cstring>

#include "CMailSender.h"
#include "Postbridge.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "SimpleMapi.h"

bool PostbridgeWriteMimeMessage(const MapiMessage* message, char* path, DWORD pathSize)
{
    // The early return leaves path untouched; after the next line every failure leaves path as an
    // empty string.
    if (!message || !path || pathSize == 0) return false;
    path[0] = 0;
    CMailSender mail;
    mail.SetSubject(message->lpszSubject ? message->lpszSubject : "");
    mail.SetText(message->lpszNoteText ? message->lpszNoteText : "");
    bool firstTo = true;
    for (MAPI_ULONG i = 0; i < message->nRecipCount && message->lpRecips; ++i) {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        // The display name stands in for a null or empty address; a recipient with neither is
        // skipped.
        const char* address = recipient.lpszAddress && *recipient.lpszAddress ? recipient.lpszAddress : recipient.lpszName;
        if (!address || !*address) continue;
        // The first To recipient becomes To, and every later To and every CC becomes Cc. Any other
        // class is dropped.
        if (recipient.ulRecipClass == MAPI_TO && firstTo) {
            mail.SetTo(address);
            firstTo = false;
        } else if (recipient.ulRecipClass == MAPI_TO || recipient.ulRecipClass == MAPI_CC) {
            mail.AddCc(address);
        }
    }
    for (MAPI_ULONG i = 0; i < message->nFileCount && message->lpFiles; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        // A file with a name is attached under that name, otherwise from its path alone. One
        // failed attachment abandons the message before anything is written.
        const bool added = file.lpszFileName && *file.lpszFileName ? mail.AddAttachment(file.lpszFileName, file.lpszPathName)
                                                                   : mail.AddAttachment(file.lpszPathName);
        if (!added) return false;
    }
    const CString written = mail.WriteMimeFile(nullptr);
    // The path and its terminator must fit: a 10-character path needs pathSize 11, so with
    // pathSize 10 the written file is deleted and false is returned.
    if (written.IsEmpty() || static_cast<DWORD>(written.GetLength()) >= pathSize) {
        if (!written.IsEmpty()) (void)DeleteFileForce(written);
        return false;
    }
    std::memcpy(path, written.c_str(), static_cast<size_t>(written.GetLength()) + 1);
    return true;
}

bool PostbridgeReadMimeMessage(const char* path, CString& subject, CString& text)
{
    subject.Empty();
    text.Empty();
    CString bytes;
    if (!path || !ReadBinaryFile(path, bytes)) return false;
    // Parts are extracted into a new temporary folder, and each file is deleted once it has been
    // looked at.
    const CString folder = CreateUniqueTempDir(nullptr);
    if (folder.IsEmpty()) return false;
    CMailSender mail;
    const bool whole = mail.MimeParse(bytes, folder, true);
    subject = mail.m_Subject;
    subject.TrimLeft(' ');
    // The text of a message in parts is its first part without a name.
    bool parts = false;
    for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
        const CString file = mail.GetAttachmentPath(i);
        // A part with no name of its own is stored under its path, so name and path are equal.
        // Only the first such part gives the text, without a trailing CR.
        if (!parts && mail.m_AttachmentNames[i] == file) {
            parts = true;
            CString part;
            (void)ReadBinaryFile(file, part);
            if (part.Right(1) == "\r") part = part.Left(part.GetLength() - 1);
            text = part;
        }
        (void)DeleteFileForce(file);
    }
    (void)RemoveDirectory(folder);
    // m_Text is used only when there are no parts at all, so a message whose parts all have names
    // gets empty text.
    if (!parts && mail.GetAttachmentCount() == 0) text = mail.m_Text;
    // Subject and text are filled even when the parse reports that the message could not be read
    // whole.
    return whole;
}
