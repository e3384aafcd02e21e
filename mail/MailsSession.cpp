/*
 * Keeps the process-wide map from thread id to session under one lock, along with the error texts.
 * A session starts under its creating thread (MTAddNew) with a count of one. MailsJoinSession
 * registers it under another thread and raises the count; MTRemove drops the calling thread's
 * entry and deletes the session when the count reaches zero. Worker threads join through
 * JoinCallerSession and leave through EndSessionWorker, both under the host's mutex, and
 * FreeAllSessions tears everything down at unload.
 */
#include "MailsSession.h"

#include <set>
#include <unordered_map>

#include "CMailBox.h"
#include "MailAccounts.h"
#include "Process.h"
#include "Synchronization.h"

namespace {

// One lock on the registry; registration order as the sessions' users keep
// it. The map is built on first use, so that it exists from the library's
// load to its unload whatever the order of the statics.
using SessionMap = std::unordered_map<DWORD, MailsSession*>;
Mutex g_sessionsLock;
SessionMap& Sessions() REQUIRES(g_sessionsLock)
{
    static SessionMap sessions;
    return sessions;
}

struct ErrorText {
    DWORD code;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {0, ""},
    {1, "Problem with file"},
    {2, "Memory allocation error"},
    {3, "No SMTP Parameters"},
    {5, "Can not connect to SMTP server"},
    {6, "Can not connect to POP server"},
    {7, "Sending file not possible"},
    {8, "MIME cr\xE9"
        "ation failed"},
    {9, "Can not send by MAPI"},
    {10, "Can not initialize MAPI"},
    {11, "Can not send by NOTES"},
    {12, "Can not get message numbers"},
    {kMailsNoProtocol, "No protocol chosen"},
    {kMailsNoDirectory, "No Directory existing"},
    {kMailsInitError, "Error during Initialisation"},
    {kMailsSendError, "Error during Sending"},
    {kMailsNoFile, "No file found"},
    {kMailsCantReadMes, "Cant read .mes file"},
};

}  // namespace

PopInProtocol::~PopInProtocol() { WipeText(m_Password); }

MailsSession::MailsSession(HANDLE mutex) : m_SenderName("", 0), m_Mutex(mutex) {}

MailsSession::~MailsSession() { WipeText(m_PopPassword); }

void MailsSession::SetPopPassword(const char* password)
{
    WipeText(m_PopPassword);
    m_PopPassword = password ? password : "";
}

MailsSession* FindSession() { return FindSessionOf(GetCurrentThreadId()); }

MailsSession* FindSessionOf(DWORD threadId)
{
    // The lock covers only the lookup; the pointer is returned after the lock is released.
    MutexLock hold(g_sessionsLock);
    const auto it = Sessions().find(threadId);
    return it == Sessions().end() ? nullptr : it->second;
}

void SetLastMailError(DWORD code)
{
    if (MailsSession* session = FindSession()) session->m_LastError.store(code);
}

const char* GetMailErrorText(DWORD code)
{
    // Linear search; unknown codes get the fallback text.
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return "Unknown dllErrorCode";
}

int GetSessionCount()
{
    MutexLock hold(g_sessionsLock);
    return static_cast<int>(Sessions().size());
}

void FreeAllSessions()
{
    // A joined session sits under several ids, so the set deletes each one once, after the lock is
    // released; counts are ignored.
    std::set<MailsSession*> sessions;
    {
        MutexLock hold(g_sessionsLock);
        for (const auto& [id, session] : Sessions()) sessions.insert(session);
        Sessions().clear();
    }
    for (MailsSession* session : sessions) delete session;
}

void MTAddNew(HANDLE mutex)
{
    const DWORD id = GetCurrentThreadId();
    MutexLock hold(g_sessionsLock);
    // A thread already registered keeps its session, and the new mutex is unused.
    if (Sessions().count(id)) return;
    Sessions().emplace(id, new MailsSession(mutex));
}

int MTRemove()
{
    MailsSession* ended = nullptr;
    int count;
    {
        MutexLock hold(g_sessionsLock);
        const auto it = Sessions().find(GetCurrentThreadId());
        if (it != Sessions().end()) {
            // Example: a session joined by a worker has count 2. The worker's removal leaves 1 and
            // erases only its entry; the owner's removal reaches 0 and deletes the session outside
            // the lock.
            if (--it->second->m_RefCount == 0) ended = it->second;
            Sessions().erase(it);
        }
        count = static_cast<int>(Sessions().size());
    }
    delete ended;
    // Returns the registrations left in the whole registry.
    return count;
}

void MailsJoinSession(MailsSession* session)
{
    if (!session) return;
    MutexLock hold(g_sessionsLock);
    ++session->m_RefCount;
    Sessions()[GetCurrentThreadId()] = session;
}

int MailsGetLastErrorCode()
{
    const MailsSession* session = FindSession();
    return session ? static_cast<int>(session->m_LastError.load()) : 0;
}

const char* MailsErrorText()
{
    const MailsSession* session = FindSession();
    return GetMailErrorText(session ? session->m_LastError.load() : 0);
}

MailsSession* JoinCallerSession(DWORD callerThreadId)
{
    MailsSession* session = FindSessionOf(callerThreadId);
    if (!session) return nullptr;
    (void)WaitForSingleObject(session->m_Mutex, INFINITE);
    MailsJoinSession(session);
    (void)ReleaseMutex(session->m_Mutex);
    return session;
}

void EndSessionWorker(MailsSession* session, bool result)
{
    // The completion runs first, while the worker is still registered under its session.
    if (const MailsCompletionCallback completion = session->m_CompletionCallback.load())
        completion(session->m_CompletionCookie.load(), result ? TRUE : FALSE);
    {
        MutexLock hold(session->m_WorkerStepsLock);
        session->m_WorkerSteps.clear();
    }
    session->m_CompletionCallback.store(nullptr);
    session->m_WorkerHeld.store(false);
    // The handle and mutex are copied before MTRemove, which may delete the session; the exchange
    // leaves the handle to one closer.
    const HANDLE self = session->m_WorkerThread.exchange(nullptr);
    const HANDLE mutex = session->m_Mutex;
    (void)WaitForSingleObject(mutex, INFINITE);
    (void)MTRemove();
    (void)ReleaseMutex(mutex);
    // The thread runs on to its end without its handle.
    if (self) (void)CloseHandle(self);
}
