// The video window of the page: one GStreamer playbin and the picture it
// shows, fitted in a rectangle, run, paused, sought, shown full screen. Times
// are milliseconds (GStreamer's nanoseconds / 1,000,000). The bus reaches
// the window as message 2258 through the page site's queue, on the
// user-interface thread; the reports (1025) go to the notification target.
#pragma once

#include <functional>
#include <memory>

#include "CString.h"
#include "GdiTypes.h"
#include "Types.h"
#include "WindowMessages.h"

typedef struct _GstElement GstElement;
class CPageSite;
class CVideoOwner;

class CDXVideo {
public:
    static constexpr UINT WM_GRAPHNOTIFY = WM_USER + 1234;  // 2258
    static constexpr UINT IDC_VIDEO = 195;
    // How long opening waits for the first picture of a file.
    static constexpr int OPEN_TIMEOUT_MS = 10000;

    // The reports: wParam, lParam, as posted to the notification target.
    using NotifyTarget = std::function<void(WPARAM, LPARAM)>;

    explicit CDXVideo(CPageSite* site);
    ~CDXVideo();
    CDXVideo(const CDXVideo&) = delete;
    CDXVideo& operator=(const CDXVideo&) = delete;

    // The window, a child of owner, in its client coordinates.
    BOOL Create(CVideoOwner* owner, const RECT& rect);
    CVideoOwner* GetOwner() const { return m_owner; }
    bool HasWindow() const { return m_hasWindow; }

    // Renders the file (a system path text); false, with nothing kept, when
    // it cannot be played.
    bool OpenFile(const CString& file, bool enlarge);
    void FitToRect(const RECT& rect, bool enlarge);
    void ReleaseGraph();
    bool HasGraph() const { return m_pipeline != nullptr; }

    bool Run();
    void Pause();
    bool IsRunning() const { return m_running; }
    void SetPosition(LONG ms);
    LONG GetPosition() const;
    LONG GetDuration() const;
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return m_bFullScreen != 0; }
    void ShowWindow(bool show);
    // Brings the picture to the top and asks for a redraw.
    void Refresh();
    void SetNotifyWindow(NotifyTarget target, UINT message);

    // The picture's size as the stream's caps show it (width by the pixel
    // aspect); 0 x 0 without one.
    SIZE GetNativeSize() const { return m_native; }
    // Where the video shows in the page's client coordinates, and whether
    // it shows (the frame and this window visible).
    RECT GetPageRect() const;
    bool IsShown() const;
    // The picture after the last fit, in this window's client coordinates.
    RECT GetPictureRect() const { return m_picture; }
    // This window in its frame, and the video inside this window.
    RECT GetWindowRect() const { return m_window; }
    RECT GetVideoWindowRect() const { return m_videoWindow; }
    bool IsWindowVisible() const { return m_visible; }

    // Message 2258: the bus has something to say.
    void OnGraphNotify();
    // A click or a key release on the video leaves full screen.
    void OnLButtonUp();
    void OnKeyUp();

    // Steps 6 and 7 of opening: the picture of native size scaled into
    // given, aspect kept (enlarged only when allowed), centred, rounded half up.
    static RECT ScalePicture(const RECT& given, SIZE native, bool enlarge);

    // Tells the site where the video shows now.
    void Changed();
    // The file of the graph (as given to OpenFile).
    const CString& GetFile() const { return m_file; }
    // The last error of OpenFile, for the traces.
    const CString& GetError() const { return m_error; }

private:
    struct Bus;
    bool WaitForState(int timeoutMs);

    CPageSite* m_site;
    CVideoOwner* m_owner = nullptr;
    RECT m_picture{0, 0, 0, 0};
    RECT m_window{0, 0, 0, 0};
    RECT m_videoWindow{0, 0, 0, 0};
    BYTE m_bFullScreen = 0;
    GstElement* m_pipeline = nullptr;
    NotifyTarget m_notify;
    UINT m_notifyMessage = 0;
    SIZE m_native{0, 0};
    bool m_hasWindow = false;
    bool m_visible = false;
    bool m_running = false;
    CString m_error;
    CString m_file;
    std::shared_ptr<Bus> m_bus;
};
