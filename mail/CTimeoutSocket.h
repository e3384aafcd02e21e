// The stream socket of the SMTP and POP3 clients: a blocking call ends when
// the time-out its owner started runs out, or when the thread is sent the
// cancel message 0x0401; the socket is then closed.
#pragma once

#include "CSocket.h"
#include "Types.h"
#include "WindowMessages.h"

// Posted to a thread (or one of its windows) to end its blocking mail call.
constexpr UINT WM_MAIL_CANCEL = 0x0401;

class CTimeoutSocket : public CSocket {
public:
    CTimeoutSocket() = default;
    // Kills a running timer.
    ~CTimeoutSocket() override;

    // A thread timer of ms milliseconds: the next blocking calls end when it
    // runs out.
    void StartTimer(UINT ms);
    // True when no timer runs any more.
    bool StopTimer();
    // The last timer started ran out and ended a call (not the cancel message).
    bool TimedOut() const { return m_timedOut; }

protected:
    // The timer ran out, or the cancel message came: the call is cancelled,
    // the socket closed (OnTimeout), the message consumed. Other messages stay.
    BOOL OnMessagePending() override;
    virtual void OnTimeout();

private:
    UINT_PTR m_nTimerID = 0;
    bool m_timing = false;
    bool m_timedOut = false;
};
