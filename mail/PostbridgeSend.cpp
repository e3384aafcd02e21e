// Sending the mailbox's waiting items through their out-protocol
// descriptors, the two lists of the last send, and re-addressing.
#include "CMailBox.h"
#include "CMailSender.h"
#include "CMapiSender.h"
#include "CNotesSender.h"
#include "CodePage.h"
#include "CxCRC32.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "MailAccounts.h"
#include "MailsSession.h"
#include "MimeText.h"
#include "OutProtocol.h"
#include "PathMap.h"
#include "Postbridge.h"

#include <cstdio>
#include <string>

namespace {

enum class Outcome { Sent, NotSent, Neither };

MailsSession* SessionWithMailBox()
{
    MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() ? session : nullptr;
}

// The Message-ID of an item's mail: the same for each sending of one item
// by one sender, told apart from any other by the item's bytes. Empty, with
// the cause, when the item file cannot be read.
CString ItemMessageId(const CString& file, const CString& from)
{
    CxCRC32 content;
    FileInfo status;
    if (!content.UpdateFromFile(file, 0) || !GetFileStatus(file, status)) {
        SetFailureCause(file, "the item file cannot be read: " + DescribeSystemError(::GetLastError()));
        return CString();
    }
    const ULONGLONG size = status.size;
    char text[80];
    std::snprintf(text, sizeof text, "velmora.item.%08lx.%llx.%08lx", static_cast<unsigned long>(content.m_dwCrc),
                  static_cast<unsigned long long>(size), static_cast<unsigned long>(CxCRC32::OfString(from)));
    return CString(std::string(text) + "@" + MessageIdDomain(from.str()));
}

Outcome SendSmtpItem(const CString& descriptor, const CString& file)
{
    CString to, server, from;
    WORD port = 0;
    CxWcpString name;
    CMailSender sender;
    // Another number of fields: the transport's default account.
    if (ParseOutProtocolSmtp(descriptor, to, server, port, from, name)) {
        // The name as the descriptor holds it, whatever a code page can
        // write; a surrogate pair is the one character it stands for.
        std::string utf8;
        const size_t units = static_cast<size_t>(name.m_Text.GetLength());
        for (size_t i = 0; i < units;) AppendUtf8(utf8, NextCodePoint(name.m_Text.GetString(), units, i));
        sender.SetSender(server, port, from, utf8.c_str());
        sender.m_NameCodePage = 65001;
    } else {
        sender.SetSender(nullptr, 0, nullptr, nullptr);
    }
    sender.SetTo(to);
    // An item without its file is not sent, and told: it still waits.
    if (!sender.AddAttachment(file)) {
        SetFailureCause(file, "the item file is missing");
        return Outcome::NotSent;
    }
    sender.m_MessageId = ItemMessageId(file, sender.m_UseDefaultAccount ? GetDefaultSmtpAccount().m_Address : from);
    // Another try may read it: waits, told.
    if (sender.m_MessageId.IsEmpty()) return Outcome::NotSent;
    return sender.SendSmtp(false, nullptr, false) ? Outcome::Sent : Outcome::NotSent;
}

Outcome CopyItem(const CString& descriptor, const CString& file)
{
    CString folder;
    (void)ParseOutProtocolFile(descriptor, folder);
    if (folder.IsEmpty()) {
        SetFailureCause("", "the descriptor names no folder to copy the item into");
        return Outcome::NotSent;
    }
    const CString target = AddBackslash(folder) + GetFileName(file);
    if (CopyFile(file, target, FALSE)) return Outcome::Sent;
    SetFailureCause(target, DescribeSystemError(::GetLastError()));
    return Outcome::NotSent;
}

Outcome SendNotesItem(const CString& descriptor, const CString& file)
{
    CString to, from;
    (void)ParseOutProtocolNotes(descriptor, to, from);
    CNotesSender notes;
    notes.SetSubject("");
    notes.SetBody("");
    notes.AddTo(to);
    notes.SetFrom(from);
    return notes.AddAttachment(file, nullptr) && notes.Send() ? Outcome::Sent : Outcome::NotSent;
}

Outcome SendMapiItem(const CString& descriptor, const CString& file)
{
    CMapiSender mapi;
    const int error = mapi.GetError();
    if (error == CMapiSender::kCantLoad || error == CMapiSender::kMissingEntry) return Outcome::Neither;
    CString to;
    (void)ParseOutProtocolMapi(descriptor, to);
    return mapi.AddRecipient(to) && mapi.AddFile(file, nullptr) && mapi.Send(0) ? Outcome::Sent : Outcome::NotSent;
}

Outcome SendThrough(const CString& descriptor, const CString& file)
{
    switch (GetOutProtocolType(descriptor)) {
    case OUT_PROTOCOL_SMTP:
        return SendSmtpItem(descriptor, file);
    case OUT_PROTOCOL_FILE:
        return CopyItem(descriptor, file);
    case OUT_PROTOCOL_NOTES:
        return SendNotesItem(descriptor, file);
    case OUT_PROTOCOL_MAPI:
        return SendMapiItem(descriptor, file);
    default:  // 2 is parsed and never sent; 0, 6 and others are not sent
        return Outcome::NotSent;
    }
}

// A protocol that a later send may still serve.
bool CanRetry(const CString& descriptor)
{
    const int protocol = GetOutProtocolType(descriptor);
    return protocol == OUT_PROTOCOL_SMTP || protocol == OUT_PROTOCOL_FILE || protocol == OUT_PROTOCOL_NOTES ||
           protocol == OUT_PROTOCOL_MAPI;
}

}  // namespace

bool PostbridgeSendMails()
{
    MailsSession* session = SessionWithMailBox();
    if (!session || (session->m_LockingMode & 1)) return false;
    session->m_SentItems.RemoveAll();
    session->m_UnsentItems.RemoveAll();
    CMailBox& box = *session->m_MailBox;
    for (const auto& entry : box.GetItemList().m_Items)
        if (entry) entry->m_SendFailure.clear();
    // What was sent could not be recorded: nothing goes, or it would go again.
    if (box.IsReadOnly()) {
        SetFailureCause(box.GetFolder().Left(box.GetFolder().GetLength() - 1),
                        "the mailbox is read-only: nothing can be written in its folder");
        return false;
    }
    CMailItemList& list = box.GetItemList();
    CDWordArray& unsent = list.m_UnsentIds;
    for (INT_PTR i = unsent.GetSize() - 1; i >= 0; --i) {
        CMailBoxEntry* entry = list.FindEntry(unsent[i]);
        if (!entry) continue;
        const CString file = box.GetFolder() + entry->m_FileName;
        bool sent = false;
        bool waiting = false;
        // A descriptor that sent the item leaves it; the others stay.
        for (INT_PTR d = 0; d < entry->m_Descriptors.GetSize();) {
            const CString descriptor = entry->m_Descriptors[d];
            ClearFailureCause();
            const Outcome outcome = SendThrough(descriptor, file);
            if (outcome != Outcome::Sent) {
                const FailureCause why = GetFailureCause();
                entry->m_SendFailure = why.IsEmpty()      ? std::string("the way of sending gave no reason")
                                       : why.file.IsEmpty() ? why.reason
                                                            : MapPath(why.file) + ": " + why.reason;
            }
            if (outcome == Outcome::Sent) {
                sent = true;
                session->m_SentItems.Add(entry);
                entry->m_Descriptors.RemoveAt(d);
                box.MarkModified();
                continue;
            }
            if (outcome == Outcome::NotSent) session->m_UnsentItems.Add(entry);
            if (CanRetry(descriptor)) waiting = true;
            ++d;
        }
        // An item no descriptor sent waits for one that can, which the host
        // may give it; a sent one waits only for what a later send may serve.
        if (!sent || waiting) continue;
        entry->m_Attributes &= static_cast<WORD>(~CMailBoxEntry::ATTR_UNSENT);
        unsent.RemoveAt(i);
        box.MarkModified();
    }
    // In place, only a step after the save failed: what was sent is
    // recorded; true, the cause kept for a warning.
    return box.SaveIndex() || box.SavedInPlace();
}

CPtrArray* PostbridgeGetSentItems()
{
    MailsSession* session = SessionWithMailBox();
    return session ? &session->m_SentItems : nullptr;
}

CPtrArray* PostbridgeGetNotSentItems()
{
    MailsSession* session = SessionWithMailBox();
    return session ? &session->m_UnsentItems : nullptr;
}

void PostbridgeChangeOutProtocolForUnsentMessages(const char* newDescriptor, const char* oldDescriptor)
{
    MailsSession* session = SessionWithMailBox();
    if (!session || !newDescriptor) return;
    CMailItemList& list = session->m_MailBox->GetItemList();
    for (INT_PTR i = 0; i < list.m_UnsentIds.GetSize(); ++i) {
        CMailBoxEntry* entry = list.FindEntry(list.m_UnsentIds[i]);
        if (!entry) continue;
        if (!oldDescriptor) {
            entry->m_Descriptors.RemoveAll();
            entry->m_Descriptors.Add(newDescriptor);
            continue;
        }
        for (INT_PTR d = 0; d < entry->m_Descriptors.GetSize(); ++d)
            if (entry->m_Descriptors[d] == oldDescriptor) {
                entry->m_Descriptors.SetAt(d, newDescriptor);
                break;
            }
    }
}
