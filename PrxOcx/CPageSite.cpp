#include "CPageSite.h"

#include "CDC.h"
#include "CDuze1602Driver.h"
#include "CWnd.h"
#include "ModuleLoader.h"

CPageSite::CPageSite() : m_uiThread(std::this_thread::get_id()) {}

CPageSite::~CPageSite()
{
    CancelSends();
}

bool CPageSite::CreateSpeechObject(CDuze1602Driver& driver)
{
    return driver.CreateDispatch(GetPluginPath("Speechctl"));
}

void CPageSite::OnBoxChanged(CTextBoxWindow&, CTextBoxWindow::CHANGE) {}

void CPageSite::OnBoxDestroyed(CTextBoxWindow&) {}

GstElement* CPageSite::CreateVideoSink(CDXVideo&)
{
    return nullptr;
}

void CPageSite::OnVideoChanged(CDXVideo&) {}

void CPageSite::OnVideoDestroyed(CDXVideo&) {}

std::unique_ptr<CDC> CPageSite::CapturePage(int, int)
{
    return nullptr;
}

HWND CPageSite::GetMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

bool CPageSite::SendToUiThread(std::function<void()> work)
{
    if (IsUiThread()) {
        work();
        return true;
    }
    struct State {
        bool done = false;
    };
    auto state = std::make_shared<State>();
    unsigned long long generation;
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        generation = m_cancelGeneration;
    }
    m_queue.Post([this, state, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> guard(m_sendLock);
        state->done = true;
        m_sendDone.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_sendLock);
    m_sendDone.wait(lock, [&] { return state->done || m_cancelGeneration != generation; });
    return state->done;
}

void CPageSite::CancelSends()
{
    std::lock_guard<std::mutex> guard(m_sendLock);
    ++m_cancelGeneration;
    m_sendDone.notify_all();
}
