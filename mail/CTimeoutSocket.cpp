#include "CTimeoutSocket.h"

#include <chrono>

CTimeoutSocket::~CTimeoutSocket() { (void)StopTimer(); }

void CTimeoutSocket::StartTimer(UINT ms)
{
    (void)StopTimer();
    // The deadline holds also when another timer's message stands before
    // this one's in the queue.
    SetWaitDeadline(Clock::now() + std::chrono::milliseconds(ms));
    m_timing = true;
    m_timedOut = false;
    m_nTimerID = ::SetTimer(nullptr, 0, ms, nullptr);
}

bool CTimeoutSocket::StopTimer()
{
    if (!m_timing) return true;
    if (m_nTimerID != 0 && !::KillTimer(nullptr, m_nTimerID)) return false;
    m_nTimerID = 0;
    m_timing = false;
    ClearWaitDeadline();
    return true;
}

BOOL CTimeoutSocket::OnMessagePending()
{
    MSG msg;
    bool cancel = false;
    if (::PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
        if (m_nTimerID != 0 && msg.wParam == m_nTimerID) {
            (void)::PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
            cancel = m_timedOut = true;
        }
    }
    // The cancel message, to the thread or any of its windows; consumed.
    if (!cancel && ::PeekMessage(&msg, nullptr, WM_MAIL_CANCEL, WM_MAIL_CANCEL, PM_REMOVE)) cancel = true;
    if (!cancel && m_timing && IsDeadlinePassed()) cancel = m_timedOut = true;
    if (!cancel) return CSocket::OnMessagePending();
    CancelBlockingCall();
    OnTimeout();
    return FALSE;
}

void CTimeoutSocket::OnTimeout() { Close(); }
