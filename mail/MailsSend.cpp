// The Mails exports that send a mail through the session's transport, keep
// the outbox and the sent folder of ".mes" files, and receive.
#include "MailsSend.h"

#include "CMailData.h"
#include "CMailDataArray.h"
#include "CMailSender.h"
#include "CWnd.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "MailsSession.h"

namespace {

// Mail-log entry of a failed send (field 3: the error).
constexpr DWORD kSendFailedEntry = 100013;

// Copies one text field of the calling thread's session, given as a member pointer; empty when the
// thread has no session.
CString SessionText(CString MailsSession::*field)
{
    const MailsSession* session = FindSession();
    return session ? session->*field : CString();
}

}  // namespace

bool MailsSendMail(CMailData& mail)
{
    MailsSession* session = FindSession();
    // The sender watches the session's stop, suspend and progress fields, so other threads can
    // stop it or read its percent; all are null without a session.
    CMailSender sender(session ? &session->m_StopRequested : nullptr, session ? &session->m_SuspendRequested : nullptr,
                       session ? &session->m_PercentSent : nullptr);
    CString displayName = mail.m_FromName;
    // The mail's own display name wins; the session's sender name fills in only when it is empty.
    if (displayName.IsEmpty() && session) displayName = session->m_SenderName.ToMultiByte();
    // Cleared first, so a success leaves no earlier code behind.
    if (session) session->m_LastError.store(0);
    // Without a session the protocol stays none, so the switch fails with kMailsNoProtocol and
    // SetLastMailError records nothing.
    const DWORD protocol = session ? session->m_Protocol : kMailsProtocolNone;

    switch (protocol) {
    case kMailsProtocolMapi:
    case kMailsProtocolNotes:
        // MAPI and Notes keep the transport's sender unless the mail names an address.
        if (!mail.m_FromAddress.IsEmpty()) sender.m_SenderAddress = mail.m_FromAddress;
        break;
    case kMailsProtocolSmtpPop:
        // This mail's own account: the process-wide default stays as found.
        sender.m_UseDefaultAccount = false;
        // session is not null here: the protocol is SMTP/POP only when it was read from a session.
        sender.m_OwnAccount.m_Server = session->m_SmtpHost;
        sender.m_OwnAccount.m_Port = session->m_SmtpPort;
        sender.m_OwnAccount.m_Address = mail.m_FromAddress;
        sender.m_OwnAccount.m_DisplayName = displayName;
        sender.m_SenderAddress = mail.m_FromAddress;
        break;
    default:
        SetLastMailError(kMailsNoProtocol);
        return false;
    }

    sender.SetClientWindow(session ? CWnd::FromHandle(session->m_ClientWindow) : nullptr);
    sender.SetCallback(session ? session->m_ProgressCallback : nullptr);
    (void)sender.GetMimeCharset(static_cast<UINT>(mail.m_CodePage));
    sender.SetSubject(mail.m_Subject);
    sender.SetText(mail.m_Message);

    // Every attachment or no send: a mail read from a ".mes" file has each
    // one stored beside it, and never reads a path its file names.
    for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
        const CString copy = mail.GetAttachmentCopy(i);
        const bool body = mail.IsBodyAttachment(i);
        bool added;
        // Without a stored copy, only a mail not read from a .mes file may use its named path. Any
        // attachment that is not added fails the send before any recipient gets it.
        if (copy.IsEmpty())
            added = mail.m_MesFile.IsEmpty() && sender.AddAttachment(mail.GetAttachment(i), nullptr, body);
        else
            added = sender.AddAttachment(mail.GetAttachment(i), copy, body);
        if (!added) {
            SetLastMailError(CMailSender::kBadAttachment);
            return false;
        }
    }

    const CString mimeFolder = session ? session->m_MimeDirectory : CString();
    // One send per To address, with Cc only on the first: To a,b and Cc c,d sends to a with c,d,
    // then to b alone. No To address sends nothing and returns true.
    for (int i = 0; i < mail.GetToCount(); ++i) {
        sender.SetTo(mail.GetTo(i));
        sender.SetCc(i == 0 ? mail.GetCc(0).c_str() : "");
        sender.m_MoreCc.RemoveAll();
        if (i == 0)
            for (int c = 1; c < mail.GetCcCount(); ++c) sender.AddCc(mail.GetCc(c));
        bool sent;
        if (protocol == kMailsProtocolMapi)
            sent = sender.SendMapi();
        else if (protocol == kMailsProtocolNotes)
            sent = sender.SendNotes(0);
        else
            sent = sender.SendSmtp(true, mimeFolder.IsEmpty() ? nullptr : mimeFolder.c_str(), session->m_NameSentCopy != 0);
        // Recipients before the failing one have already received the mail.
        if (!sent) {
            SetLastMailError(static_cast<DWORD>(sender.GetLastError()));
            return false;
        }
    }
    return true;
}

bool SendAndFileMail(CMailData& mail, bool& filed)
{
    const CString outbox = SessionText(&MailsSession::m_OutDirectory);
    const CString sentFolder = SessionText(&MailsSession::m_SentDirectory);
    filed = true;
    if (MailsSendMail(mail)) {
        // A mail that was sent but whose copy to the sent folder fails returns false, with filed
        // false.
        if (!sentFolder.IsEmpty() && !mail.SaveToFolder(sentFolder)) {
            filed = false;
            return false;
        }
        return true;
    }
    LogSetField(3, CString("MailsSendMailFromMailData ") + MailsErrorText());
    LogWriteEntry(kSendFailedEntry);
    // The mail is kept even when an attachment of it is gone.
    if (!outbox.IsEmpty()) filed = mail.SaveToFolder(outbox, true);
    return false;
}

bool MailsSendMailFromMailData(CMailData* mail)
{
    // A null mail fails without setting any error code.
    if (!mail) return false;
    bool filed;
    return SendAndFileMail(*mail, filed);
}

bool MailsSendMailFromFile(const char* path)
{
    SetLastMailError(0);
    if (!path || !FileExists(path)) {
        SetLastMailError(kMailsNoFile);
        return false;
    }
    CMailData mail;
    if (!mail.ReadMesFile(path)) {
        SetLastMailError(kMailsCantReadMes);
        return false;
    }
    return MailsSendMailFromMailData(&mail);
}

bool MailsSendMails(const char* folder)
{
    SetLastMailError(0);
    const CString sentFolder = SessionText(&MailsSession::m_SentDirectory);
    CMailDataArray mails;
    (void)mails.LoadFolder(folder);
    bool all = true;
    DWORD failure = 0;
    // Each pass sends and removes the first mail, so every loaded mail is tried once, whatever its
    // result.
    while (mails.GetSize() > 0) {
        bool filed;
        const bool sent = SendAndFileMail(*mails.GetAt(0), filed);
        if (!sent || !filed) {
            all = false;
            // Each send clears the session's code first, so a later success would erase this one.
            failure = static_cast<DWORD>(MailsGetLastErrorCode());
        }
        // The second argument is true only for a mail that was sent while no sent folder is set.
        mails.RemoveMail(0, sent && sentFolder.IsEmpty());
    }
    // The code of the last mail that failed stays.
    if (!all) SetLastMailError(failure);
    return all;
}

bool MailsGetMails(CMailDataArray* mails)
{
    SetLastMailError(0);
    const CString folder = SessionText(&MailsSession::m_ReceptionDirectory);
    // A null array or no reception folder fails with no error code.
    if (!mails || folder.IsEmpty()) return false;
    return mails->LoadFolder(folder);
}

bool MailsReceiveMails(CMailDataArray* mails)
{
    CMailSender sender;
    MailsSession* session = FindSession();
    PopAccount account;
    DWORD protocol = kMailsProtocolNone;
    CString folder;
    if (session) {
        account.m_Host = session->m_PopHost;
        account.m_User = session->m_PopUser;
        account.m_Password = session->m_PopPassword;
        account.m_Port = session->m_PopPort;
        protocol = session->m_Protocol;
        folder = session->m_ReceptionDirectory;
        session->m_LastError.store(0);
    }
    // No POP host, including no session at all, counts as a successful receive of nothing.
    if (account.m_Host.IsEmpty()) return true;
    if (!mails) return false;
    if (!DirectoryExists(folder)) {
        SetLastMailError(kMailsNoDirectory);
        return false;
    }
    if (protocol == kMailsProtocolMapi || protocol == kMailsProtocolNotes) return true;
    if (protocol != kMailsProtocolSmtpPop) {
        SetLastMailError(kMailsNoProtocol);
        return false;
    }
    // session is not null here, since the host came from it.
    sender.SetClientWindow(CWnd::FromHandle(session->m_ClientWindow));
    sender.SetCallback(session->m_ProgressCallback);
    // This receive's own account: the engine's stays as it was.
    if (!sender.ReceivePop(*mails, folder, &account)) {
        SetLastMailError(static_cast<DWORD>(sender.GetLastError()));
        return false;
    }
    return true;
}
