#include "CRecoEventSink.h"

#include "CPageSite.h"
#include "CPrxOcxDlg.h"
#include "PageText.h"

void CRecoEventSink::SetTarget(CPrxOcxDlg* target, UINT message)
{
    std::lock_guard<std::mutex> guard(m_target->lock);
    m_target->dialog = target;
    m_target->message = message;
}

void CRecoEventSink::ResultatExiste(const std::u16string& waveFile) { Forward(1, &waveFile); }
void CRecoEventSink::DebutDeParole() { Forward(2, nullptr); }
void CRecoEventSink::TimeOut() { Forward(3, nullptr); }
void CRecoEventSink::Attention(const std::u16string& message) { Forward(4, &message); }
void CRecoEventSink::InitialisationOK() { Forward(5, nullptr); }
void CRecoEventSink::PlusLeFocus() { Forward(6, nullptr); }
void CRecoEventSink::EndOfDiffusion() { Forward(7, nullptr); }

void CRecoEventSink::Forward(DWORD dispid, const std::u16string* text)
{
    if (!m_valid) return;
    CPageSite* site;
    {
        std::lock_guard<std::mutex> guard(m_target->lock);
        if (!m_target->dialog || !m_target->dialog->HasWindow()) return;
        site = m_target->dialog->GetSite();
    }
    if (!site) return;
    const bool hasText = text != nullptr;
    CString converted = hasText ? U16ToUtf8(*text) : CString();
    // On the user-interface thread the target is rechecked, since it may
    // have been released while this thread waited.
    site->SendToUiThread([state = m_target, dispid, hasText, converted] {
        CPrxOcxDlg* target;
        UINT message;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            target = state->dialog;
            message = state->message;
        }
        if (!target || !target->HasWindow() || message != CPrxOcxDlg::WM_RECO_EVENT) return;
        target->OnRecoEvent(dispid, hasText ? &converted : nullptr);
    });
}
