/*
 * Creates the thread suspended; on that thread ThreadRoutine runs OnStart, then Run. Resume and
 * Suspend keep m_bSuspended in step with the thread. Stop raises the stop flag, resumes and wakes
 * the thread, then waits for it to end, and the destructor calls Stop unless it has already ended.
 */
#include "CWorkerThread.h"

#include "Process.h"
#include "WindowMessages.h"

CWorkerThread::CWorkerThread()
{
    m_hThread = CreateThread(nullptr, 0, &CWorkerThread::ThreadRoutine, this, CREATE_SUSPENDED, &m_ThreadId);
    // Without a thread handle, the priority RestorePriority restores is normal.
    m_InitialPriority = m_hThread ? GetThreadPriority(m_hThread) : THREAD_PRIORITY_NORMAL;
    m_bSuspended = TRUE;
    m_bStop = false;
}

CWorkerThread::~CWorkerThread()
{
    if (!m_ended) Stop();
    if (m_hThread) CloseHandle(m_hThread);
}

DWORD CWorkerThread::ThreadRoutine(LPVOID self)
{
    auto* worker = static_cast<CWorkerThread*>(self);
    worker->OnStart();
    worker->Run();
    return 0;
}

void CWorkerThread::Resume()
{
    // Resuming twice does nothing, so each suspension lowers the thread's suspend count once.
    if (!m_bSuspended || !m_hThread) return;
    (void)ResumeThread(m_hThread);
    m_bSuspended = FALSE;
}

void CWorkerThread::Suspend()
{
    // A thread stops only at a point of its own: only the worker may suspend itself.
    if (m_bSuspended || !m_hThread || GetCurrentThreadId() != m_ThreadId) return;
    m_bSuspended = TRUE;
    (void)SuspendThread(m_hThread);
}

void CWorkerThread::Stop()
{
    m_bStop = true;
    if (!m_hThread) return;
    // On the worker itself, waiting for its own end would never return; m_ended stays false.
    if (GetCurrentThreadId() == m_ThreadId) return;
    // A thread never resumed leaves Run at the flag as soon as it starts.
    Resume();
    Wake();
    while (WaitForSingleObject(m_hThread, 50) == WAIT_TIMEOUT) ServeSentMessages();
    m_ended = true;
}

void CWorkerThread::ServeSentMessages()
{
    MSG msg;
    (void)PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void CWorkerThread::RestorePriority()
{
    if (m_hThread) (void)SetThreadPriority(m_hThread, m_InitialPriority);
}

void CWorkerThread::SetPriority(int priority)
{
    if (m_hThread) (void)SetThreadPriority(m_hThread, priority);
}
