/*
 * Default behaviours of the page site, plus the per-thread registry that lets messages other
 * threads send run from a site's queue. Each site registers its queue in the ThreadSites shared by
 * its thread. The first site made on a thread installs a wake handler that posts RunSentMessages
 * to the newest queue, and the last site of that thread removes the handler. The hooks for boxes,
 * videos and page capture do nothing or return null by default.
 */
#include "CPageSite.h"

#include <algorithm>
#include <vector>

#include "CDC.h"
#include "CDuze1602Driver.h"
#include "CWnd.h"
#include "ModuleLoader.h"

struct CPageSite::ThreadSites {
    std::mutex lock;
    std::vector<CMessageQueue*> queues;  // guarded by lock
};

namespace {

// The sites of the calling thread (a user-interface thread).
thread_local std::shared_ptr<CPageSite::ThreadSites> t_sites;

// Runs what other threads sent to this thread's windows; posted messages
// stay where they are.
void RunSentMessages()
{
    MSG msg;
    (void)::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace

CPageSite::CPageSite() : m_uiThread(std::this_thread::get_id())
{
    if (!t_sites) {
        t_sites = std::make_shared<ThreadSites>();
        // The handler holds its own reference to the shared list and may run on any thread, so it
        // takes the lock.
        SetThreadWakeHandler([sites = t_sites] {
            std::lock_guard<std::mutex> guard(sites->lock);
            // back() is the most recently made site still alive on this thread.
            if (!sites->queues.empty()) sites->queues.back()->Post(RunSentMessages);
        });
    }
    m_threadSites = t_sites;
    std::lock_guard<std::mutex> guard(m_threadSites->lock);
    m_threadSites->queues.push_back(&m_queue);
}

CPageSite::~CPageSite()
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(m_threadSites->lock);
        auto& queues = m_threadSites->queues;
        queues.erase(std::remove(queues.begin(), queues.end(), &m_queue), queues.end());
        last = queues.empty();
    }
    // Only the making thread's own thread_local can be reset; a last site destroyed on another
    // thread leaves the handler and the list in place.
    if (last && IsUiThread() && t_sites == m_threadSites) {
        SetThreadWakeHandler({});
        t_sites.reset();
    }
}

bool CPageSite::CreateSpeechObject(CDuze1602Driver& driver)
{
    return driver.CreateDispatch(GetPluginPath("Speechctl"));
}

void CPageSite::OnNoSpeechObject() {}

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

std::string CPageSite::ConfineFile(const std::string& path, std::string* reason)
{
    return m_files.ResolveFile(path, reason);
}
