// Writing into the mailbox: a learner's mail (type 20), new or answering a
// tutor's reply, and a tutor's reply (type 21) to a learner's mail. The item
// is built in the temporary folder, added to the mailbox as a copy to be
// sent, and the temporary file removed whatever happened.
#include "CMailBox.h"
#include "CMailItemAttachments.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "MailsSession.h"
#include "Postbridge.h"

namespace {

// Saves the index that lists the new item; when it cannot be saved the item
// is taken back, so that the false answer is true to the mailbox and a
// caller that tries again does not get it twice.
bool SavedOrTakenBack(CMailBox& box, LONG id)
{
    if (box.SaveIndex()) return true;
    // In place, only a step after failed: kept, true, the cause kept for a warning.
    if (box.SavedInPlace()) return true;
    box.DropAdded(id);
    return false;
}

MailsSession* SessionWithMailBox()
{
    MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() ? session : nullptr;
}

// A new item file of the temporary folder, open for writing; empty path on
// failure.
CString CreateTemporaryItem(CMailItem& item)
{
    CFile claim;
    const CString path = CreateUniqueFile(claim, "am6", GetTempDir());
    if (path.IsEmpty()) {
        SetFailureCause(GetTempDir(), "no file for the new item can be made there: " + DescribeSystemError(::GetLastError()));
        return path;
    }
    claim.Abort();
    // Claimed again by the item's exclusive create.
    if (!DeleteFile(path)) {
        SetFailureCause(path, "it cannot be removed to be made anew: " + DescribeSystemError(::GetLastError()));
        return CString();
    }
    if (!item.Open(path, false, true)) {
        if (GetFailureCause().IsEmpty()) SetFailureCause(path, DescribeSystemError(::GetLastError()));
        return CString();
    }
    return path;
}

// The entry's item file opened read-only in place; its message type.
DWORD OpenAnswered(CMailBox& box, const CMailBoxEntry& entry, CMailItem& item)
{
    if (entry.m_FileName.IsEmpty() || !item.Open(box.GetFolder() + entry.m_FileName, true, false)) return MAIL_TYPE_NONE;
    return GetMessageType(item);
}

}  // namespace

bool PostbridgePupilWriteMail(DWORD number, const CxWcpString& reference, const CxWcpString& displayName, BYTE value7,
                              BYTE value6, const CxWString& text, CMailItemValue& value, BYTE value9,
                              const CString& string4, const CString& string5, const CStringArray& attachments,
                              const CStringArray& tracking, const CStringArray& diagnosis, const CString& options,
                              const CString& descriptor, DWORD replyIndex)
{
    if (descriptor.IsEmpty()) return false;
    MailsSession* session = SessionWithMailBox();
    if (!session) return false;
    CMailBox& box = *session->m_MailBox;
    CMailItemList& list = box.GetItemList();
    const bool reply = replyIndex < list.GetCount();
    DWORD parentId = 0;
    if (reply) {
        const CMailBoxEntry* entry = list.EntryAt(replyIndex);
        CMailItem answered;
        if (!entry || OpenAnswered(box, *entry, answered) != MAIL_TYPE_TUTOR_REPLY) return false;
        parentId = list.IdAt(replyIndex);
    }

    CMailItem item;
    const CString path = CreateTemporaryItem(item);
    if (path.IsEmpty()) return false;
    CMailItemMessage message;
    message.m_Number = number;
    message.m_Reference = reference;
    message.m_DisplayName = displayName;
    message.m_Byte2 = value7;
    message.m_Byte1 = value6;
    message.m_MessageText = text;
    message.m_Value = value.m_Value;
    message.m_Byte4 = value9;
    message.m_String1 = string4;
    message.m_String2 = string5;
    bool ok = SetMessageType(item, MAIL_TYPE_LEARNER) && message.Write(item);
    if (ok && attachments.GetSize() > 0) ok = CMailItemAttachments::Write(item, attachments);
    const bool withOptions = !options.IsEmpty() && FileExists(options);
    if (ok && (tracking.GetSize() > 0 || diagnosis.GetSize() > 0 || withOptions))
        ok = CMailItemUserFiles::Write(item, tracking, diagnosis, withOptions ? options : CString(), CStringArray(),
                                       CString());
    ok = item.Close() && ok;
    LONG id = -1;
    if (ok) {
        id = reply ? box.AddWrittenItem(path, parentId, descriptor, CxWcpString("", 1252), nullptr, nullptr)
                   : [&] {
                         CStringArray descriptors;
                         descriptors.Add(descriptor);
                         return box.AddNewItem(path, &descriptors, nullptr, nullptr, nullptr);
                     }();
        ok = id >= 0;
    }
    (void)DeleteFileForce(path);
    return ok && SavedOrTakenBack(box, id);
}

bool PostbridgeTutorReplyToMail(DWORD number, const CxWcpString& displayName, const CxWString& text,
                                const CStringArray& attachments, DWORD mailIndex, const CString& descriptor)
{
    if (descriptor.IsEmpty()) return false;
    MailsSession* session = SessionWithMailBox();
    if (!session) return false;
    CMailBox& box = *session->m_MailBox;
    CMailItemList& list = box.GetItemList();
    const CMailBoxEntry* entry = list.EntryAt(mailIndex);
    if (!entry) return false;
    CMailItem answered;
    const DWORD type = OpenAnswered(box, *entry, answered);
    if (type != MAIL_TYPE_LEARNER && type != MAIL_TYPE_DATED_TEXT) return false;
    CMailItemMessage mail;
    if (!mail.Read(answered)) return false;
    (void)answered.Close();
    const DWORD parentId = list.IdAt(mailIndex);

    CMailItem item;
    const CString path = CreateTemporaryItem(item);
    if (path.IsEmpty()) return false;
    CMailItemSender sender;
    sender.m_Number = number;
    sender.m_DisplayName = displayName;
    sender.m_MessageText = text;
    sender.m_AnsweredNumber = mail.m_Number;
    sender.m_AnsweredReference = mail.m_Reference;
    bool ok = SetMessageType(item, MAIL_TYPE_TUTOR_REPLY) && sender.Write(item);
    if (ok && attachments.GetSize() > 0) ok = CMailItemAttachments::Write(item, attachments);
    ok = item.Close() && ok;
    LONG id = -1;
    if (ok) {
        id = box.AddWrittenItem(path, parentId, descriptor, mail.m_Reference, nullptr, nullptr);
        ok = id >= 0;
    }
    (void)DeleteFileForce(path);
    return ok && SavedOrTakenBack(box, id);
}
