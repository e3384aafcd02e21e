#include "CRecoEventSink.h"

#include "PageText.h"

void CRecoEventSink::SetTarget(HWND target, UINT message)
{
    m_message = message;
    m_target = target;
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
    const HWND target = m_target;
    if (!target || !::IsWindow(target)) return;
    // Sent: from another thread the text lives until the page has handled it
    // (a page destroyed meanwhile answers 0 and never reads it).
    CString converted = text ? U16ToUtf8(*text) : CString();
    (void)::SendMessage(target, m_message, dispid, text ? reinterpret_cast<LPARAM>(&converted) : 0);
}
