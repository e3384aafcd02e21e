#include "CTimeoutSocket.h"

#include <chrono>

CTimeoutSocket::~CTimeoutSocket() { (void)StopTimer(); }

void CTimeoutSocket::StartTimer(UINT ms)
{
    (void)StopTimer();
    SetWaitDeadline(Clock::now() + std::chrono::milliseconds(ms));
    m_nTimerID = 1;
}

bool CTimeoutSocket::StopTimer()
{
    if (m_nTimerID == 0) return true;
    ClearWaitDeadline();
    m_nTimerID = 0;
    return true;
}

BOOL CTimeoutSocket::OnMessagePending()
{
    if (m_nTimerID != 0 && IsDeadlinePassed()) {
        CancelBlockingCall();
        OnTimeout();
        return FALSE;
    }
    return CSocket::OnMessagePending();
}

void CTimeoutSocket::OnTimeout() { Close(); }
