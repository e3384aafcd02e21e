// The settings exports: they store values in the calling thread's session,
// check and create folders, and look up the user's default mail account.
#include "DefaultMailAccount.h"
#include "FileAndSystemUtilities.h"
#include "MailAccounts.h"
#include "MailsSession.h"

namespace {

// The folder exists or is made with its missing parents.
bool EnsureFolder(const char* folder)
{
    // A null folder is tested as the empty path; because of the ||, creation is tried only when
    // the folder is not already there.
    const char* path = folder ? folder : "";
    return DirectoryExists(path) || CreateDirectoryPath(path);
}

// A folder setter: null clears the field when allowed; otherwise the folder
// must exist or be made (32770 when not), and the field takes it with a
// backslash.
bool SetFolder(CString MailsSession::*field, const char* folder, bool nullClears)
{
    // The error is cleared first, so a success always leaves 0. Without a session the folder is
    // still checked and made, and that result is returned, but nothing is stored.
    MailsSession* session = FindSession();
    if (session) session->m_LastError.store(0);
    // Only the out and sent folders pass nullClears; a null reception folder goes on to
    // EnsureFolder as the empty path.
    if (!folder && nullClears) {
        if (session) (session->*field).Empty();
        return true;
    }
    if (!EnsureFolder(folder)) {
        if (session) session->m_LastError.store(kMailsNoDirectory);
        return false;
    }
    if (session) session->*field = AddBackslash(folder);
    return true;
}

// Returns true whether or not the calling thread has a session; without one nothing is stored.
bool UseProtocol(DWORD protocol)
{
    if (MailsSession* session = FindSession()) {
        session->m_LastError.store(0);
        session->m_Protocol = protocol;
    }
    return true;
}

}  // namespace

bool MailsUseMAPI() { return UseProtocol(kMailsProtocolMapi); }

bool MailsUseNOTES() { return UseProtocol(kMailsProtocolNotes); }

bool MailsUseSMTP_POP(const char* popServer, WORD popPort, const char* popUser, const char* popPassword,
                      const char* smtpServer, WORD smtpPort, const CxWcpString& senderName, const char* mimeDirectory,
                      BYTE nameSentCopy)
{
    MailsSession* session = FindSession();
    // Without a session nothing is stored: the call succeeds only when no MIME folder was asked
    // for.
    if (!session) return mimeDirectory == nullptr;
    session->m_LastError.store(0);
    session->m_Protocol = kMailsProtocolSmtpPop;
    session->m_PopHost = popServer;
    session->m_PopPort = popPort;
    session->m_PopUser = popUser;
    // The password goes through the session's setter, while the other fields are plain
    // assignments.
    session->SetPopPassword(popPassword);
    session->m_SmtpHost = smtpServer;
    session->m_SmtpPort = smtpPort;
    session->m_SenderName = senderName;
    // The folder is stored before it is checked. On failure the protocol, servers and stored
    // folder keep their new values, and only m_NameSentCopy keeps its old one.
    if (mimeDirectory) {
        session->m_MimeDirectory = AddBackslash(mimeDirectory);
        if (!DirectoryExists(session->m_MimeDirectory)) {
            session->m_LastError.store(kMailsNoDirectory);
            return false;
        }
    }
    session->m_NameSentCopy = nameSentCopy;
    return true;
}

bool MailsSetReceptionDirectory(const char* folder)
{
    // False here: a null reception folder is never cleared.
    return SetFolder(&MailsSession::m_ReceptionDirectory, folder, false);
}

bool MailsSetOutDirectory(const char* folder) { return SetFolder(&MailsSession::m_OutDirectory, folder, true); }

bool MailsSetSentDirectory(const char* folder) { return SetFolder(&MailsSession::m_SentDirectory, folder, true); }

void MailsSetClientWindow(HWND window)
{
    if (MailsSession* session = FindSession()) {
        session->m_LastError.store(0);
        session->m_ClientWindow = window;
    }
}

void MailsSetCallback(MailsProgressCallback callback)
{
    if (MailsSession* session = FindSession()) {
        session->m_LastError.store(0);
        session->m_ProgressCallback = callback;
    }
}

int MailsGetPercentSent()
{
    const MailsSession* session = FindSession();
    // -1 marks a thread without a session; any other value is the session's stored percentage.
    return session ? static_cast<int>(session->m_PercentSent.load()) : -1;
}

void MailsAuthorizeConnection()
{
    // SMTP and POP are switched together; MailsForbidConnection below undoes both in the same
    // order.
    AuthorizeSmtpConnection();
    AuthorizePopCommands();
}

void MailsForbidConnection()
{
    ForbidSmtpConnection();
    ForbidPopCommands();
}

void MailsSetSecurity(const char* tls, const char* caFile) { SetMailSecurity(tls, caFile); }

bool PostbridgeGetUserDefaultSMTPParams(CString& server, WORD& port, CString& address, CString& displayName)
{
    MailAccount account;
    // When there is no default account, the four outputs are left as the caller passed them.
    if (!GetDefaultMailAccount(account)) return false;
    server = account.m_Server;
    port = account.m_Port;
    address = account.m_Address;
    displayName = account.m_DisplayName;
    return true;
}
