// The mailbox worker: receiving, sending or both on a thread of their own
// that joins the caller's session, with the combined result handed to the
// completion function. One worker (or threaded send) per session.
#include "CMailBox.h"
#include "MailsSession.h"
#include "Postbridge.h"
#include "Process.h"
#include "Synchronization.h"

namespace {

BYTE ReceiveStep() { return PostbridgeReceiveMails() ? 1 : 0; }
BYTE SendStep() { return PostbridgeSendMails() ? 1 : 0; }

DWORD MailboxWorker(LPVOID parameter)
{
    // The parameter is the starting thread's id; with no session for it, nothing runs.
    MailsSession* session = JoinCallerSession(static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)));
    if (!session) return 0;
    bool result = true;
    // The count is read again after each step.
    for (size_t i = 0;; ++i) {
        MailsWorkerStep step;
        {
            // Held only to read the count and copy one step; the step itself runs unlocked, so
            // steps may be appended while it runs.
            MutexLock hold(session->m_WorkerStepsLock);
            if (i >= session->m_WorkerSteps.size()) break;
            step = session->m_WorkerSteps[i];
        }
        // The step runs before its result is combined, so a failed step does not skip the later
        // ones: steps returning 1, 0, 1 all run and give false.
        result = step() != 0 && result;
        // A stop request ends the run after the current step, not during it.
        if (session->m_StopRequested.load()) break;
    }
    EndSessionWorker(session, result);
    return result ? 1 : 0;
}

// Appends the steps and starts the worker; a refused start appends nothing.
bool StartMailboxWorker(std::initializer_list<MailsWorkerStep> steps, MailsCompletionCallback completion,
                        DWORD cookie)
{
    MailsSession* session = FindSession();
    // A stored worker handle means one is already running for this session.
    if (!session || !session->m_MailBox || !session->m_MailBox->IsOpen() || session->m_WorkerThread.load())
        return false;
    session->m_StopRequested.store(0);
    session->m_SuspendRequested.store(0);
    session->m_WorkerHeld.store(false);
    session->m_PercentSent.store(0);
    session->m_CompletionCookie.store(cookie);
    // Left empty until the thread exists, so a refused start keeps no callback.
    session->m_CompletionCallback.store(nullptr);
    {
        MutexLock hold(session->m_WorkerStepsLock);
        session->m_WorkerSteps.assign(steps.begin(), steps.end());
    }
    const LPVOID caller = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(GetCurrentThreadId()));
    // Started suspended so that the handle and callback are stored before any step runs.
    const HANDLE worker = CreateThread(nullptr, 0, MailboxWorker, caller, CREATE_SUSPENDED, nullptr);
    if (!worker) {
        // Undoes the assign above.
        MutexLock hold(session->m_WorkerStepsLock);
        session->m_WorkerSteps.clear();
        return false;
    }
    session->m_WorkerThread.store(worker);
    session->m_CompletionCallback.store(completion);
    (void)ResumeThread(worker);
    return true;
}

DWORD LockingMode()
{
    const MailsSession* session = FindSession();
    // With no session, 0: nothing is locked here, and the start itself then fails.
    return session ? session->m_LockingMode : 0;
}

}  // namespace

bool PostbridgeThreadedSendMails(MailsCompletionCallback completion, DWORD cookie)
{
    if (LockingMode() & 1) return false;
    return StartMailboxWorker({SendStep}, completion, cookie);
}

bool PostbridgeThreadedReceiveMails(MailsCompletionCallback completion, DWORD cookie)
{
    if (LockingMode() & 2) return false;
    return StartMailboxWorker({ReceiveStep}, completion, cookie);
}

bool PostbridgeThreadedReceiveAndSendMails(MailsCompletionCallback completion, DWORD cookie)
{
    // Only both bits refuse; with mode 1 both steps are queued and the send step returns 0, since
    // the send itself refuses bit 1.
    if ((LockingMode() & 3) == 3) return false;
    return StartMailboxWorker({ReceiveStep, SendStep}, completion, cookie);
}
