// The player of the video frame: one video window, the names tried for a
// file ("", ".mpg", ".avi") and what the frame asks of the window.
#pragma once

#include <memory>

#include "CDXVideo.h"
#include "CStringArray.h"

class CVideoOwner;

class CVideoPlayer {
public:
    explicit CVideoPlayer(CVideoOwner* frame);
    ~CVideoPlayer();

    BOOL Create(CPageSite* site, const RECT& rect);
    // The first of the names that opens; false when none does.
    bool Open(const CString& file);
    bool Play();
    void Pause();
    void SetPosition(LONG ms);
    LONG GetPosition() const;
    LONG GetDuration() const;
    void FitToRect(const RECT& rect, bool enlarge);
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    void Refresh();
    void SetNotifyWindow(CDXVideo::NotifyTarget target, UINT message);
    SIZE GetNativeSize() const;
    RECT GetPictureRect() const;
    void ReleaseGraph();
    CDXVideo* GetVideo() const { return m_pVideo.get(); }

private:
    std::unique_ptr<CDXVideo> m_pVideo;
    CStringArray m_Extensions;
    CVideoOwner* m_pFrame;
};
