// The threaded send: a worker joins the caller's session, sends one mail and
// reports through the completion function; the caller may stop, suspend and
// resume it.
#include "CMailData.h"
#include "MailsSend.h"
#include "MailsSession.h"
#include "Process.h"
#include "Synchronization.h"

#include <chrono>
#include <thread>

namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace

DWORD MailsSendThread(LPVOID parameter)
{
    CMailData* mail = static_cast<CMailData*>(parameter);
    MailsSession* session = JoinCallerSession(mail->m_OwnerThreadId);
    if (!session) return 0;
    const bool result = MailsSendMail(*mail);
    EndSessionWorker(session, result);
    return result ? 1 : 0;
}

bool MailsThreadedSendMail(CMailData* mail, MailsCompletionCallback completion, DWORD cookie)
{
    MailsSession* session = FindSession();
    // Without a session no worker could find one: nothing would be sent.
    if (!session || !mail || session->m_WorkerThread.load()) return false;
    session->m_StopRequested.store(0);
    session->m_SuspendRequested.store(0);
    session->m_WorkerHeld.store(false);
    session->m_PercentSent.store(0);
    session->m_CompletionCookie.store(cookie);
    session->m_CompletionCallback.store(nullptr);
    mail->m_OwnerThreadId = GetCurrentThreadId();
    const HANDLE worker = CreateThread(nullptr, 0, MailsSendThread, mail, CREATE_SUSPENDED, nullptr);
    if (!worker) return false;
    session->m_WorkerThread.store(worker);
    session->m_CompletionCallback.store(completion);
    (void)ResumeThread(worker);
    return true;
}

bool MailsStopThreadedSend()
{
    MailsSession* session = FindSession();
    if (!session) return false;
    const HANDLE worker = session->m_WorkerThread.load();
    if (!worker) return false;
    session->m_StopRequested.store(1);
    (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    (void)SetThreadPriority(worker, THREAD_PRIORITY_HIGHEST);
    // Until the worker takes the request, or ends without another check point.
    // A worker that suspended itself is woken to take it, also one that does
    // so while this waits.
    while ((session = FindSession()) && session->m_StopRequested.load() != 0 && session->m_WorkerThread.load()) {
        (void)ResumeThread(worker);
        Pause();
    }
    if (session) session->m_WorkerHeld.store(false);
    (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    return true;
}

bool MailsSuspendThreadedSend()
{
    MailsSession* session = FindSession();
    if (!session || !session->m_WorkerThread.load()) return false;
    // Held already: no check point would take a second request.
    if (session->m_WorkerHeld.load()) return true;
    session->m_SuspendRequested.store(1);
    while ((session = FindSession()) && session->m_SuspendRequested.load() != 0 && session->m_WorkerThread.load())
        Pause();
    if (session && session->m_WorkerThread.load() && session->m_SuspendRequested.load() == 0)
        session->m_WorkerHeld.store(true);
    return true;
}

bool MailsResumeThreadedSend()
{
    MailsSession* session = FindSession();
    if (!session) return false;
    const HANDLE worker = session->m_WorkerThread.load();
    if (!worker) return false;
    session->m_SuspendRequested.store(0);
    session->m_WorkerHeld.store(false);
    return ResumeThread(worker) != static_cast<DWORD>(-1);
}
