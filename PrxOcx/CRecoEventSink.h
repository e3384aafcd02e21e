// The page's sink of the speech object's events: each event reaches the page
// dialog's OnRecoEvent (message 1124) on the user-interface thread, one at a
// time; a thread that fires from elsewhere waits until it has been handled.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "IDuze1602.h"
#include "Types.h"

class CPrxOcxDlg;

class CRecoEventSink : public _IDuze1602Events {
public:
    CRecoEventSink() = default;
    ~CRecoEventSink() override = default;

    // The dialog and the message (1124) events go to; null: events are dropped.
    void SetTarget(CPrxOcxDlg* target, UINT message);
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

    // Shared with the events still queued for the user-interface thread,
    // which may run after the sink is gone.
    struct Target {
        std::mutex lock;
        CPrxOcxDlg* dialog = nullptr;  // guarded by lock
        UINT message = 0;              // guarded by lock
    };
    std::shared_ptr<Target> m_target = std::make_shared<Target>();
    bool m_valid = true;
};
