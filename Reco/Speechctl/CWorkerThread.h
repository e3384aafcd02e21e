// A thread made suspended that runs Run until it is told to stop; the base
// of the recorder and the player.
#pragma once

#include <atomic>

#include "Synchronization.h"
#include "Types.h"

class CWorkerThread {
public:
    // The thread is made suspended; the derived constructor resumes it.
    CWorkerThread();
    // Ends the thread (Stop) when the derived class has not.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    virtual void Wake() {}
    virtual void OnStart() {}
    virtual void Resume();
    virtual void Suspend();
    // Raises the stop flag, wakes the thread and waits for its end: Run
    // returns at the flag, so nothing of the object is used after this.
    // Called on the worker thread itself, it only raises the flag.
    virtual void Stop();
    virtual void Run() = 0;

    // Answers the messages other threads are sending this one (a worker
    // firing an event at a window of this thread waits for the answer):
    // a thread waiting for a worker calls it, or the two would wait forever.
    static void ServeSentMessages();

    void RestorePriority();
    void SetPriority(int priority);
    DWORD GetThreadId() const { return m_ThreadId; }
    bool IsStopRequested() const { return m_bStop; }

protected:
    BYTE m_bSuspended = TRUE;
    DWORD m_ThreadId = 0;
    HANDLE m_hThread = nullptr;
    int m_InitialPriority = THREAD_PRIORITY_NORMAL;
    std::atomic<bool> m_bStop{false};

private:
    static DWORD ThreadRoutine(LPVOID self);
    bool m_ended = false;
};
