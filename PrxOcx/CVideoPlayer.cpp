/*
 * Wraps one CDXVideo, created against the owning frame, and forwards playback, position, fit,
 * full-screen and notification calls to it. Until Create succeeds, every call does nothing, and
 * the getters return zero, an empty size or rectangle, or false.
 */
#include "CVideoPlayer.h"

CVideoPlayer::CVideoPlayer(CVideoOwner* frame) : m_pFrame(frame)
{
    // These are the suffixes Open tries in order: the name as given, then with .mpg, then with
    // .avi.
    m_Extensions.Add("");
    m_Extensions.Add(".mpg");
    m_Extensions.Add(".avi");
}

CVideoPlayer::~CVideoPlayer() = default;

BOOL CVideoPlayer::Create(CPageSite* site, const RECT& rect)
{
    auto video = std::make_unique<CDXVideo>(site);
    // A failed Create keeps no video, so every later call stays a no-op.
    if (!video->Create(m_pFrame, rect)) return FALSE;
    m_pVideo = std::move(video);
    return TRUE;
}

bool CVideoPlayer::Open(const CString& file)
{
    if (!m_pVideo) return false;
    for (INT_PTR i = 0; i < m_Extensions.GetSize(); ++i)
        if (m_pVideo->OpenFile(file + m_Extensions.GetAt(i), true)) return true;
    return false;
}

bool CVideoPlayer::Play()
{
    return m_pVideo && m_pVideo->Run();
}

void CVideoPlayer::Pause()
{
    if (m_pVideo) m_pVideo->Pause();
}

void CVideoPlayer::SetPosition(LONG ms)
{
    if (m_pVideo) m_pVideo->SetPosition(ms);
}

LONG CVideoPlayer::GetPosition() const
{
    return m_pVideo ? m_pVideo->GetPosition() : 0;
}

LONG CVideoPlayer::GetDuration() const
{
    return m_pVideo ? m_pVideo->GetDuration() : 0;
}

void CVideoPlayer::FitToRect(const RECT& rect, bool enlarge)
{
    if (m_pVideo) m_pVideo->FitToRect(rect, enlarge);
}

void CVideoPlayer::SetFullScreen(bool fullScreen)
{
    if (m_pVideo) m_pVideo->SetFullScreen(fullScreen);
}

bool CVideoPlayer::IsFullScreen() const
{
    return m_pVideo && m_pVideo->IsFullScreen();
}

void CVideoPlayer::Refresh()
{
    if (m_pVideo) m_pVideo->Refresh();
}

void CVideoPlayer::SetNotifyWindow(CDXVideo::NotifyTarget target, UINT message)
{
    if (m_pVideo) m_pVideo->SetNotifyWindow(std::move(target), message);
}

SIZE CVideoPlayer::GetNativeSize() const
{
    return m_pVideo ? m_pVideo->GetNativeSize() : SIZE{0, 0};
}

RECT CVideoPlayer::GetPictureRect() const
{
    return m_pVideo ? m_pVideo->GetPictureRect() : RECT{0, 0, 0, 0};
}

void CVideoPlayer::ReleaseGraph()
{
    if (m_pVideo) m_pVideo->ReleaseGraph();
}
