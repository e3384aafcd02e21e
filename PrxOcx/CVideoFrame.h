// The page's video frame: holds the current player, remembers the file,
// position and pause state across suspension, and fits the picture in its
// rectangle. Its rectangle is in the page's client coordinates.
#pragma once

#include <memory>

#include "CString.h"
#include "CVideoOwner.h"
#include "CVideoPlayer.h"
#include "GdiTypes.h"

class CPageSite;

class CVideoFrame : public CVideoOwner {
public:
    static constexpr UINT IDC_FRAME = 1;

    explicit CVideoFrame(CPageSite* site);
    ~CVideoFrame();
    CVideoFrame(const CVideoFrame&) = delete;
    CVideoFrame& operator=(const CVideoFrame&) = delete;

    // The window, hidden at first.
    BOOL Create(const RECT& rect);
    bool HasWindow() const { return m_hasWindow; }
    void MoveWindow(const RECT& rect);
    void ShowWindow(bool show);
    bool IsWindowVisible() const override { return m_visible; }
    const RECT& GetWindowRect() const override { return m_rect; }
    // Top of the z-order, shown.
    void BringToTop();
    void Invalidate();

    bool Open(const CString& file);
    void Play();
    void Pause();
    void Stop();
    void Close();
    void FitRect(int left, int top, int right, int bottom);
    LONG GetDuration() const;
    LONG GetPosition() const;
    void SetPosition(LONG ms);
    void SetFullScreen(bool fullScreen);
    void Suspend();
    void Resume();
    void SetNotifyWindow(CDXVideo::NotifyTarget target, UINT message);

    // The picture in the page's client coordinates.
    RECT GetVideoRect() const;
    // The largest rectangle of the native aspect centred in the given one.
    static RECT FitAspect(const RECT& rect, SIZE native);

    CVideoPlayer* GetPlayer() const { return m_pPlayer.get(); }
    const CString& GetFile() const { return m_strFile; }
    const CString& GetSuspendedFile() const { return m_strSuspendedFile; }
    int GetSuspendedPosition() const { return m_nSuspendedPosition; }
    bool IsPaused() const { return m_bPaused != 0; }

private:
    void OnSize(int cx, int cy);

    std::unique_ptr<CVideoPlayer> m_pPlayer;
    CString m_strFile;
    CString m_strSuspendedFile;
    int m_nSuspendedPosition = 0;
    BYTE m_bPaused = 0;
    CDXVideo::NotifyTarget m_notify;
    UINT m_notifyMessage = 0;
    BYTE m_bClosing = 0;

    CPageSite* m_site;
    RECT m_rect{0, 0, 0, 0};
    bool m_hasWindow = false;
    bool m_visible = false;
};
