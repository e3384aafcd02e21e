// The page's sink of the speech object's events: each event is sent (message
// 1124, wParam the event, lParam the text or 0) to the page dialog's window,
// whose procedure runs on the user-interface thread, one event at a time; a
// thread that fires from elsewhere waits until it has been handled.
#pragma once

#include <atomic>
#include <string>

#include "IDuze1602.h"
#include "Types.h"
#include "WindowMessages.h"

class CRecoEventSink : public _IDuze1602Events {
public:
    CRecoEventSink() = default;
    ~CRecoEventSink() override = default;

    // The window and the message (1124) events go to; null, or a window that
    // is gone: events are dropped.
    void SetTarget(HWND target, UINT message);
    // True unless the event interface's description could not be had; the
    // interface is compiled in, so it always is.
    bool IsValid() const { return m_valid; }

    void ResultatExiste(const std::u16string& waveFile) override;
    void DebutDeParole() override;
    void TimeOut() override;
    void Attention(const std::u16string& message) override;
    void InitialisationOK() override;
    void PlusLeFocus() override;
    void EndOfDiffusion() override;

private:
    void Forward(DWORD dispid, const std::u16string* text);

    // Read by the firing threads.
    std::atomic<HWND> m_target{nullptr};
    std::atomic<UINT> m_message{0};
    bool m_valid = true;
};
