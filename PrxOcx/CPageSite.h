// What the container gives the course page: its movie player, the
// presentation of the text boxes, the speech object and the user-interface
// thread. The thread that makes the site is the user-interface thread; its
// loop dispatches GetQueue() (a headless host calls DispatchPending, a GTK
// host wakes its main loop through the queue's wake handler). Messages other
// threads send to that thread's windows run from the queue too.
#pragma once

#include "Export.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "CPageFiles.h"
#include "IFlashMovie.h"
#include "MessageQueue.h"
#include "WindowMessages.h"
#include "CTextBoxWindow.h"

class CDuze1602Driver;
class CDXVideo;
class CDC;
typedef struct _GstElement GstElement;

class VELMORA_EXPORT CPageSite {
public:
    CPageSite();
    virtual ~CPageSite();
    CPageSite(const CPageSite&) = delete;
    CPageSite& operator=(const CPageSite&) = delete;

    // The player of the page; null: none can be made.
    virtual std::unique_ptr<IFlashMovie> CreateMovie() = 0;
    // Makes the speech object for the driver; false when it cannot be made.
    // By default: the creation export of the speech library, loaded by full
    // path from the plug-in folder.
    virtual bool CreateSpeechObject(CDuze1602Driver& driver);
    // The movie started speech recognition (reco.init) on a page without a
    // speech object; the movie is then told there is no sound card. By
    // default nothing else: a host that knows why may say so.
    virtual void OnNoSpeechObject();
    // A box was made, moved, shown or hidden, repainted or focused.
    virtual void OnBoxChanged(CTextBoxWindow& box, CTextBoxWindow::CHANGE change);
    // What the boxes draw on; none: Cairo images.
    virtual CxUnicodeEdit::DCFactory GetBoxDCFactory() { return {}; }
    // The host's main window, which the page watches for the application's
    // activation; by default the main window of the program (AfxGetMainWnd).
    virtual HWND GetMainWindow();
    // A box is about to be destroyed.
    virtual void OnBoxDestroyed(CTextBoxWindow& box);
    // The sink that shows a video's pictures (a floating reference the
    // video takes); null: a fakesink plays them unseen.
    virtual GstElement* CreateVideoSink(CDXVideo& video);
    // The video moved, showed, hid, came to the top or changed full screen
    // (CDXVideo::GetPageRect, IsShown, IsFullScreen); it is going away.
    virtual void OnVideoChanged(CDXVideo& video);
    virtual void OnVideoDestroyed(CDXVideo& video);
    // The file (real Linux path) that a path the movie names stands for,
    // when it is under the course folders the page may read; "" with the
    // reason when not. By default the folders given to AddFileRoot.
    virtual std::string ConfineFile(const std::string& path, std::string* reason);
    // A folder whose files the movie may name (the default ConfineFile).
    [[nodiscard]] bool AddFileRoot(const std::string& folder) { return m_files.AddRoot(folder); }
    // The page as it shows, its children included, drawn into a context
    // of width x height pixels; null: the page paints its background itself.
    virtual std::unique_ptr<CDC> CapturePage(int width, int height);

    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    CMessageQueue& GetQueue() { return m_queue; }
    // Any thread: work runs on the user-interface thread later.
    void Post(std::function<void()> work) { m_queue.Post(std::move(work)); }

    struct ThreadSites;

private:
    CPageFiles m_files;
    std::thread::id m_uiThread;
    CMessageQueue m_queue;
    // What another thread sends to a window of the user-interface thread
    // wakes the queue of the newest site of that thread, which then runs it.
    std::shared_ptr<ThreadSites> m_threadSites;
};
