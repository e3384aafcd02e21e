// The transport step of a send: SMTP with the mail's own MIME file, Simple
// MAPI or Lotus Notes.
#include "CMailSender.h"

#include "CMapiSender.h"
#include "CNotesSender.h"
#include "CSmtpClient.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "LocalHost.h"

void CMailSender::SetSender(const char* host, WORD port, const char* address, const char* name)
{
    // Passing null host, port 0 and null address switches back to the default account; the display
    // name is then ignored.
    if (!host && port == 0 && !address) {
        m_UseDefaultAccount = true;
        return;
    }
    // Each field that is not given comes from the default SMTP account.
    const MailAccount fallback = GetDefaultSmtpAccount();
    m_UseDefaultAccount = false;
    m_OwnAccount.m_Server = host && *host ? CString(host) : fallback.m_Server;
    m_OwnAccount.m_Port = port != 0 ? port : fallback.m_Port;
    if (address && *address) {
        m_OwnAccount.m_Address = address;
        // A given address also becomes the sender address of the mail.
        m_SenderAddress = address;
    } else {
        m_OwnAccount.m_Address = fallback.m_Address;
    }
    m_OwnAccount.m_DisplayName = name && *name ? CString(name) : fallback.m_DisplayName;
}

bool CMailSender::SendSmtp(bool probe, const char* folder, bool /*sentCopy*/)
{
    // The MIME file is written only after the first check passes; from then on every exit goes
    // through fail, which deletes it.
    if (!CheckPoint()) return false;
    const CString mime = WriteMimeFile(folder);
    if (mime.IsEmpty()) return false;
    // A failed send leaves no MIME file behind.
    const auto fail = [&](int code) {
        // kNoError leaves m_LastError as it was, for stops and refusals that set no code here.
        if (code != kNoError) m_LastError = code;
        (void)DeleteFileForce(mime);
        return false;
    };
    if (!CheckPoint()) return fail(kNoError);
    if (IsSmtpConnectionForbidden()) return fail(kNoError);
    if (!CheckPoint()) return fail(kNoError);
    if (probe) (void)ProbeLocalHost();
    if (!CheckPoint()) return fail(kNoError);
    // The default account is looked up on demand. kNoDefaultAccount is set only when none can be
    // found or set.
    if (m_UseDefaultAccount && !IsDefaultSmtpAccountFound() && !SetDefaultSmtpAccount())
        return fail(kNoDefaultAccount);
    const MailAccount account = m_UseDefaultAccount ? GetDefaultSmtpAccount() : m_OwnAccount;
    if (!CheckPoint()) return fail(kNoError);
    CSmtpClient client(m_pStop, m_pSuspend, m_pPercent);
    client.SetTimeout(m_Timeout);
    if (m_Callback) client.SetCallback(m_Callback);
    if (m_pWnd) client.SetWindow(m_pWnd);
    if (!CheckPoint()) return fail(kNoError);
    // A stop the client noticed is a failure without a code of its own;
    // another failure leaves its reason, with the server, as the cause.
    const auto failed = [&](int code) {
        // A failing call that left no client error is taken as a stop and becomes kStopped.
        if (client.GetLastError() == CSmtpClient::kNoError) return fail(kStopped);
        SetFailureCause("", client.DescribeFailure(m_To));
        return fail(code);
    };
    if (!client.Connect(account.m_Server, account.m_Port)) return failed(kSmtpConnect);
    if (!CheckPoint()) return fail(kNoError);
    if (!client.SendFile(account.m_Address, m_To, mime)) return failed(kSmtpTransaction);
    // Each copy recipient in a transaction of its own; a refusal is its own.
    for (const CString& cc : CopyRecipients()) {
        if (!CheckPoint()) return fail(kNoError);
        if (!client.SendFile(account.m_Address, cc, mime) && client.IsConnected()) (void)client.Reset();
    }
    (void)client.Quit();
    (void)DeleteFileForce(mime);
    // Reached only when the main recipient's transaction succeeded.
    m_LastError = kNoError;
    return true;
}

bool CMailSender::SendMapi()
{
    CMapiSender mapi;
    const int loadError = mapi.GetError();
    // GetError clears the constructor's error. Only a failed load or a missing entry point ends
    // the send here.
    if (loadError == CMapiSender::kCantLoad || loadError == CMapiSender::kMissingEntry) {
        m_LastError = kNoMapi;
        return false;
    }
    mapi.SetSubject(m_Subject);
    mapi.m_NoteText = m_Text;
    for (int i = 0; i < GetAttachmentCount(); ++i) {
        // A non-empty file path is sent with the name as what the reader sees. Otherwise the name
        // itself serves as the path, with no display name.
        const bool named = !m_AttachmentFiles[i].IsEmpty();
        if (!mapi.AddFile(named ? m_AttachmentFiles[i] : m_AttachmentNames[i],
                          named ? m_AttachmentNames[i].c_str() : nullptr)) {
            m_LastError = kMapiSend;
            return false;
        }
    }
    // Only the main recipient is added; copy recipients are not passed to MAPI.
    if (!mapi.AddRecipient(m_To) || !mapi.Send(0)) {
        m_LastError = kMapiSend;
        return false;
    }
    m_LastError = kNoError;
    return true;
}

bool CMailSender::SendNotes(int argument)
{
    CNotesSender notes(argument);
    notes.AddTo(m_To);
    notes.SetSubject(m_Subject);
    notes.SetBody(m_Text);
    notes.SetFrom(m_SenderAddress);
    for (int i = 0; i < GetAttachmentCount(); ++i) {
        // A refused attachment does not stop the send: AddAttachment returns false for an empty
        // path, and the result is dropped.
        const bool named = !m_AttachmentFiles[i].IsEmpty();
        (void)notes.AddAttachment(named ? m_AttachmentFiles[i] : m_AttachmentNames[i],
                                  named ? m_AttachmentNames[i].c_str() : nullptr);
    }
    // Only the outcome of Send sets the error code.
    if (!notes.Send()) {
        m_LastError = kNotes;
        return false;
    }
    m_LastError = kNoError;
    return true;
}
