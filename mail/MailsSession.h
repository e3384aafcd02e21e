// A mail session: what the library keeps for one calling thread (last error,
// transport and its settings, folders, progress receivers, the state of a
// worker, the incoming sources), and the process-wide registry of sessions
// by thread id. A worker thread registers its caller's session under its own
// id while it runs.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "CPtrArray.h"
#include "CString.h"
#include "CxWcpString.h"
#include "Postbridge.h"
#include "ThreadSafety.h"
#include "Types.h"

class CMailBox;
class CMailItemList;

// Last error codes of the library's own (the send context's are 1 to 13).
constexpr DWORD kMailsNoProtocol = 32769;
constexpr DWORD kMailsNoDirectory = 32770;
constexpr DWORD kMailsInitError = 32771;
constexpr DWORD kMailsSendError = 32772;
constexpr DWORD kMailsNoFile = 32773;
constexpr DWORD kMailsCantReadMes = 32774;

// Transports (m_Protocol).
constexpr DWORD kMailsProtocolNone = 0;
constexpr DWORD kMailsProtocolMapi = 1;
constexpr DWORD kMailsProtocolNotes = 2;
constexpr DWORD kMailsProtocolSmtpPop = 3;

// Incoming sources of the mailbox.
struct PopInProtocol {
    ~PopInProtocol();
    CString m_Host;
    WORD m_Port = 110;
    CString m_User;
    CString m_Password;  // wiped when the source ends
};
struct HttpInProtocol {
    CString m_Host;
    WORD m_Port = 80;
    CString m_Path;
};
struct FileInProtocol {
    CString m_Folder;
};

// A step of the mailbox worker: true when it did its work.
using MailsWorkerStep = BYTE (*)();

struct MailsSession {
    explicit MailsSession(HANDLE mutex);
    ~MailsSession();
    MailsSession(const MailsSession&) = delete;
    MailsSession& operator=(const MailsSession&) = delete;

    // Replaces the POP3 password, the old one wiped.
    void SetPopPassword(const char* password);

    std::atomic<DWORD> m_LastError{0};
    DWORD m_Protocol = kMailsProtocolNone;
    CString m_PopHost;
    WORD m_PopPort = 110;
    CString m_PopUser;
    CString m_PopPassword;
    CString m_SmtpHost;
    WORD m_SmtpPort = 25;
    CxWcpString m_SenderName;  // code page 0, the ANSI code page, until set
    CString m_MimeDirectory;       // with a trailing backslash
    CString m_OutDirectory;        // empty: no outbox
    CString m_SentDirectory;       // empty: no sent copies
    CString m_ReceptionDirectory;
    BYTE m_NameSentCopy = 0;
    HWND m_ClientWindow = nullptr;
    MailsProgressCallback m_ProgressCallback = nullptr;

    // Shared with a worker thread while one runs.
    std::atomic<MailsCompletionCallback> m_CompletionCallback{nullptr};
    Mutex m_WorkerStepsLock;
    std::vector<MailsWorkerStep> m_WorkerSteps GUARDED_BY(m_WorkerStepsLock);
    std::atomic<BYTE> m_StopRequested{0};
    std::atomic<BYTE> m_SuspendRequested{0};
    // The worker took a suspend request and holds until resumed.
    std::atomic<bool> m_WorkerHeld{false};
    std::atomic<LONG> m_PercentSent{0};
    std::atomic<DWORD> m_CompletionCookie{0};
    std::atomic<HANDLE> m_WorkerThread{nullptr};

    HANDLE m_Mutex;        // the host's; guards a worker's registration
    DWORD m_RefCount = 1;  // thread ids under which it is registered (registry lock)

    // The sources of the mailbox, owned. The open mailbox joins the session
    // with the mailbox exports.
    std::vector<std::unique_ptr<PopInProtocol>> m_PopInProtocols;
    std::vector<std::unique_ptr<HttpInProtocol>> m_HttpInProtocols;
    std::vector<std::unique_ptr<FileInProtocol>> m_FileInProtocols;

    // The open mailbox (owned, closed with the session), its item list
    // (lent), its folders and the locking bits (1 no sending, 2 no receiving).
    std::unique_ptr<CMailBox> m_MailBox;
    CMailItemList* m_ItemList = nullptr;
    DWORD m_LockingMode = 0;
    CString m_MailBoxDirectory;
    CString m_BaseDirectory;
    // Entries (lent to the host) sent and not sent by the last
    // PostbridgeSendMails, once per descriptor tried.
    CPtrArray m_SentItems;
    CPtrArray m_UnsentItems;
};

// A worker thread's start: the session of its caller joined under the
// worker's own id (under the session's mutex); null without one.
MailsSession* JoinCallerSession(DWORD callerThreadId);
// A worker thread's end: the completion called with the result, the
// session's worker fields cleared, the worker's registration dropped.
void EndSessionWorker(MailsSession* session, bool result);

// The calling thread's session, or null. Only the owning threads use it.
MailsSession* FindSession();
// The session registered under a thread id, or null.
MailsSession* FindSessionOf(DWORD threadId);
// Sets the calling session's last error (nothing without a session).
void SetLastMailError(DWORD code);
// The text of a last error code.
const char* GetMailErrorText(DWORD code);
// Thread ids registered.
int GetSessionCount();
// Destroys every registered session once, then empties the registry (unload).
void FreeAllSessions();
