/*
 * Keeps the page's video window as a clamped rectangle and a shown flag, with at most one player
 * for the current file. Open builds a new player sized to the frame's client area and fits the
 * picture by its native aspect. Suspend, which Stop uses, closes the player but remembers the file
 * and position. Resume, called by Play and SetPosition, reopens the file at that position. Close
 * guards against re-entry with m_bClosing.
 */
#include "CVideoFrame.h"

#include <algorithm>
#include <climits>

#include "CPageSite.h"

namespace {

// The page may place its video anywhere, even at INT_MIN. The window's edges
// stay where the sums of a few edges and extents (the picture in the page)
// still fit an int; no screen comes near this bound.
constexpr LONG kEdgeLimit = 1L << 28;

RECT WithinReach(const RECT& r)
{
    // For example, INT_MIN is clamped to -2^28.
    auto edge = [](LONG v) { return std::clamp<LONG>(v, -kEdgeLimit, kEdgeLimit); };
    return RECT{edge(r.left), edge(r.top), edge(r.right), edge(r.bottom)};
}

}  // namespace

CVideoFrame::CVideoFrame(CPageSite* site) : m_site(site) {}

CVideoFrame::~CVideoFrame()
{
    Close();
}

BOOL CVideoFrame::Create(const RECT& rect)
{
    // A second Create fails, because nothing shown resets m_hasWindow.
    if (m_hasWindow) return FALSE;
    m_rect = WithinReach(rect);
    m_visible = false;
    m_hasWindow = true;
    return TRUE;
}

void CVideoFrame::MoveWindow(const RECT& rect)
{
    m_rect = WithinReach(rect);
    // The edges were clamped, so width and height are at most 2^29 and fit an int.
    OnSize(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
}

void CVideoFrame::ShowWindow(bool show)
{
    m_visible = show;
    Invalidate();
}

void CVideoFrame::BringToTop()
{
    m_visible = true;
    Invalidate();
}

void CVideoFrame::Invalidate()
{
    if (m_pPlayer) m_pPlayer->Refresh();
}

void CVideoFrame::OnSize(int cx, int cy)
{
    // The picture is refitted only when a player exists, but a refresh is always asked for.
    if (m_pPlayer) FitRect(0, 0, cx, cy);
    Invalidate();
}

RECT CVideoFrame::FitAspect(const RECT& rect, SIZE native)
{
    RECT out = rect;
    if (native.cx <= 0 || native.cy <= 0) return out;  // no picture size: the whole rectangle
    const double ratio = static_cast<double>(native.cx) / native.cy;
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    auto clampInt = [](double v) { return static_cast<long long>(std::clamp(v, double(INT_MIN), double(INT_MAX))); };
    // When the rectangle is wider than the native aspect, it keeps full height and gets a width of
    // ratio times height, centred. For example, 400x100 with a 4:3 native size gives width 133 and
    // a left offset of 133.
    if (height != 0 && static_cast<double>(width) / static_cast<double>(height) > ratio) {
        const long long fitted = clampInt(ratio * static_cast<double>(height));
        out.left = static_cast<LONG>(std::clamp<long long>(rect.left + (width - fitted) / 2, INT_MIN, INT_MAX));
        out.right = static_cast<LONG>(std::clamp<long long>(out.left + fitted, INT_MIN, INT_MAX));
    } else if (height == 0 && width > 0) {
        out.left = static_cast<LONG>(rect.left + width / 2);
        out.right = out.left;
    } else {
        const long long fitted = clampInt(static_cast<double>(width) / ratio);
        out.top = static_cast<LONG>(std::clamp<long long>(rect.top + (height - fitted) / 2, INT_MIN, INT_MAX));
        out.bottom = static_cast<LONG>(std::clamp<long long>(out.top + fitted, INT_MIN, INT_MAX));
    }
    return out;
}

void CVideoFrame::FitRect(int left, int top, int right, int bottom)
{
    if (!m_pPlayer) return;
    m_pPlayer->FitToRect(FitAspect(RECT{left, top, right, bottom}, m_pPlayer->GetNativeSize()), true);
}

bool CVideoFrame::Open(const CString& file)
{
    Close();
    const RECT client{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    auto player = std::make_unique<CVideoPlayer>(this);
    // If either Create or Open fails, the new player is dropped. Because Close ran first, the
    // frame is then left with no player.
    if (!player->Create(m_site, client) || !player->Open(file)) return false;
    m_pPlayer = std::move(player);
    FitRect(client.left, client.top, client.right, client.bottom);
    // A notify target set earlier through SetNotifyWindow is passed to each new player.
    if (m_notify) m_pPlayer->SetNotifyWindow(m_notify, m_notifyMessage);
    m_strFile = file;
    BringToTop();
    return true;
}

void CVideoFrame::Play()
{
    // Resume first reopens a suspended file, so Play after Stop starts from the saved position.
    Resume();
    if (m_pPlayer) {
        (void)m_pPlayer->Play();
        m_pPlayer->Refresh();
    }
    m_bPaused = 0;
}

void CVideoFrame::Pause()
{
    if (!m_pPlayer) return;
    m_bPaused = 1;
    m_pPlayer->Pause();
}

void CVideoFrame::Stop()
{
    if (!m_pPlayer) return;
    // Stopping closes the player through Suspend and keeps the position for the next Play or
    // SetPosition.
    Suspend();
    m_bPaused = 0;
}

void CVideoFrame::Close()
{
    // A call that arrives while closing returns at once.
    if (m_bClosing) return;
    m_bClosing = 1;
    if (m_pPlayer) {
        m_visible = false;
        // The player is shrunk to an empty rectangle before its graph is released.
        m_pPlayer->FitToRect(RECT{0, 0, 0, 0}, true);
        m_pPlayer->ReleaseGraph();
        m_pPlayer.reset();
        m_strFile.Empty();
    }
    m_bClosing = 0;
}

LONG CVideoFrame::GetDuration() const
{
    return m_pPlayer ? m_pPlayer->GetDuration() : 0;
}

LONG CVideoFrame::GetPosition() const
{
    return m_pPlayer ? m_pPlayer->GetPosition() : 0;
}

void CVideoFrame::SetPosition(LONG ms)
{
    Resume();
    if (!m_pPlayer) return;
    m_pPlayer->SetPosition(ms);
    if (CDXVideo* video = m_pPlayer->GetVideo()) video->ShowWindow(true);
}

void CVideoFrame::SetFullScreen(bool fullScreen)
{
    if (!m_pPlayer) return;
    m_pPlayer->SetFullScreen(fullScreen);
    if (!fullScreen) BringToTop();
}

void CVideoFrame::Suspend()
{
    // Only a Suspend with nothing already saved records the file and position; a later one just
    // hides.
    if (m_strSuspendedFile.IsEmpty()) {
        m_nSuspendedPosition = GetPosition();
        m_strSuspendedFile = m_strFile;
        Close();
    }
    m_visible = false;
    Invalidate();
}

void CVideoFrame::Resume()
{
    if (!m_strSuspendedFile.IsEmpty()) {
        const CString file = m_strSuspendedFile;
        // The saved file is cleared before reopening, so a failed Open leaves nothing suspended.
        m_strSuspendedFile.Empty();
        if (Open(file)) {
            // The paused graph shows the picture at that place: no run and
            // pause again to make it draw.
            m_pPlayer->SetPosition(m_nSuspendedPosition);
            if (m_bPaused) m_pPlayer->Refresh();
        }
    }
    m_visible = true;
    Invalidate();
}

void CVideoFrame::SetNotifyWindow(CDXVideo::NotifyTarget target, UINT message)
{
    m_notify = std::move(target);
    m_notifyMessage = message;
    if (m_pPlayer) m_pPlayer->SetNotifyWindow(m_notify, m_notifyMessage);
}

RECT CVideoFrame::GetVideoRect() const
{
    if (!m_pPlayer || !m_pPlayer->GetVideo()) return RECT{0, 0, 0, 0};
    const CDXVideo& video = *m_pPlayer->GetVideo();
    const RECT picture = video.GetPictureRect();
    const RECT window = video.GetWindowRect();
    // The picture rectangle is relative to the video window, and the window rectangle is relative
    // to the frame. Adding the frame's page origin gives page coordinates.
    const LONG x = m_rect.left + window.left, y = m_rect.top + window.top;
    return RECT{x + picture.left, y + picture.top, x + picture.right, y + picture.bottom};
}
