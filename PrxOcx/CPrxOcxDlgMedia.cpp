// The page's video, its "video." and "markup." commands, and the
// background around the picture.
#include "CPrxOcxDlg.h"

#include <algorithm>

#include "CCairoDC.h"
#include "CDC.h"
#include "CPageSite.h"
#include "FileAndSystemUtilities.h"
#include "PageText.h"
#include "PathMap.h"
#include "PrxTrace.h"

namespace {

// Handles the page's "markup." commands, prints the page, runs its single video and paints the
// background around the picture. Markup setters only store values in m_Markup, and
// "markup.compute" sends the results back to the movie as variables. Video geometry is kept in
// percent of the client area and turned into pixels on demand. The frame's reports reach
// OnVideoNotify through the site's queue, guarded by a weak pointer to m_alive. "video.open" must
// succeed before any other playback command has an effect.
constexpr char kSource[] = "PrxOcxDlg";

// Case-insensitive match of the whole command name, so "VIDEO.PLAY" selects the "video.play"
// branch.
bool Is(const CString& command, const char* name)
{
    return command.CompareNoCase(name) == 0;
}

}  // namespace

// Commands this does not know are ignored. The setters only store their arguments; only
// "markup.compute" writes anything back to the movie.
void CPrxOcxDlg::OnMarkupCommand(const CString& command, const CString& args)
{
    CFlashMarkup& m = m_Markup;
    if (Is(command, "markup.setText")) {
        m.SetText(args);
    } else if (Is(command, "markup.setPos")) {
        m.SetPositions(args);
    } else if (Is(command, "markup.setColor")) {
        m.SetColor(args);
    } else if (Is(command, "markup.setVariableText")) {
        m.SetVariableText(args);
    } else if (Is(command, "markup.setVariableId")) {
        m.SetVariableId(args);
    } else if (Is(command, "markup.setFunction")) {
        m.SetFunction(args);
    } else if (Is(command, "markup.setSelected")) {
        m.SetSelected(args);
    } else if (Is(command, "markup.setSelectedColor")) {
        m.SetSelectedColor(args);
    } else if (Is(command, "markup.setAlignment")) {
        m.SetAlignment(args);
    } else if (Is(command, "markup.setUnderlineLinks")) {
        m.SetUnderlineLinks(args);
    } else if (Is(command, "markup.compute")) {
        m.Compute();
        // The result goes into the variables whose names were earlier stored by
        // markup.setVariableText and markup.setVariableId.
        SetFlashVariable(m.GetVariableText(), m.GetResult());
        SetFlashVariable(m.GetVariableId(), m.GetResultId());
        // The flag named by args is written last, so the movie sees "1" only after both results
        // are in place.
        SetFlashVariable(args, "1");
    }
}

// --- Printing ----------------------------------------------------------------

void CPrxOcxDlg::PrintPage(const CString& documentName)
{
    // Without a printer, even the document name is not stored.
    if (!m_pPrinter) return;
    m_pPrinter->SetDocumentName(documentName);
    const int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
    // If the site gives no capture, an image with just the background bands stands in. If the
    // client area is empty, dc stays null and Print receives null.
    std::unique_ptr<CDC> dc = m_site && width > 0 && height > 0 ? m_site->CapturePage(width, height) : nullptr;
    if (!dc && width > 0 && height > 0) {
        auto image = std::make_unique<CCairoDC>(width, height);
        OnEraseBkgnd(*image);
        dc = std::move(image);
    }
    m_pPrinter->Print(std::move(dc), m_client);
}

// --- Video -------------------------------------------------------------------

RECT CPrxOcxDlg::GetVideoRect() const
{
    // Each edge is a percent of the right or bottom extent; with right 800 and m_VideoLeft 10,
    // left is PercentToPixel(800, 10), 80.
    const int r = m_client.right, b = m_client.bottom;
    return RECT{PercentToPixel(r, m_VideoLeft), PercentToPixel(b, m_VideoTop), PercentToPixel(r, m_VideoRight),
                PercentToPixel(b, m_VideoBottom)};
}

void CPrxOcxDlg::CloseVideo()
{
    if (!m_pVideoFrame) return;
    m_pVideoFrame->Close();
    m_pVideoFrame.reset();
}

bool CPrxOcxDlg::OpenVideo(const CString& path)
{
    PrxTrace(0, kSource, __LINE__, "OpenVideo : %s", path.c_str());
    if (path.IsEmpty()) {
        PrxTraceText(2, kSource, __LINE__, "OpenVideo with an empty url");
        return false;
    }
    if (!FileExists(path)) PrxTraceText(1, kSource, __LINE__, "OpenVideo : file " + path + " doesn't exist");
    // The old video is closed before the new open is tried, so a failed open leaves the page with
    // no video at all.
    CloseVideo();
    m_pVideoFrame = std::make_unique<CVideoFrame>(m_site);
    m_pVideoFrame->Create(GetVideoRect());
    // The frame stays hidden until RepaintVideo or Resume shows it.
    m_pVideoFrame->ShowWindow(false);
    // One attempt: the player tries the three names itself.
    const bool opened = m_pVideoFrame->Open(path);
    PrxTrace(0, kSource, __LINE__, "OpenVideo : TryCount=%d", 1);
    if (!opened) {
        PrxTrace(1, kSource, __LINE__, "Can't open video : %s", path.c_str());
        m_pVideoFrame.reset();
        return false;
    }
    m_Flash.SendToBottom();
    CString value;
    value.Format("%d", static_cast<int>(m_pVideoFrame->GetDuration()) - 100);
    SetFlashVariable("_root.workArea.video.duration", value);
    SetFlashVariable("_root.workArea.video.position", "0");
    CPageSite* site = m_site;
    // The page may be destroyed before a posted report runs; lock then fails and the report is
    // dropped.
    std::weak_ptr<CPrxOcxDlg*> alive = m_alive;
    m_pVideoFrame->SetNotifyWindow(
        [site, alive](WPARAM wParam, LPARAM lParam) {
            if (!site) return;
            site->Post([alive, wParam, lParam] {
                if (std::shared_ptr<CPrxOcxDlg*> page = alive.lock()) (*page)->OnVideoNotify(wParam, lParam);
            });
        },
        WM_VIDEO_NOTIFY);
    // If the application is inactive, the new video starts suspended instead of drawn.
    if (m_bAppActive)
        RepaintVideo();
    else
        m_pVideoFrame->Suspend();
    return true;
}

void CPrxOcxDlg::OnVideoNotify(WPARAM /*wParam*/, LPARAM lParam)
{
    if (!m_pVideoFrame) return;
    // A nonzero lParam reports a full-screen change: 1 enters full screen, any other value leaves
    // it and repaints. Zero reports the position.
    if (lParam != 0) {
        m_bFullScreen = lParam == 1 ? 1 : 0;
        if (lParam != 1) RepaintVideo();
        return;
    }
    CString value;
    value.Format("%d", static_cast<int>(m_pVideoFrame->GetPosition()));
    SetFlashVariable("_root.workArea.video.position", value);
}

void CPrxOcxDlg::RepaintVideo()
{
    if (!m_pVideoFrame) return;
    // Redraw requests in the order the page needs them; nothing waits.
    m_Flash.SendToBottom();
    m_pVideoFrame->BringToTop();
    m_pVideoFrame->Invalidate();
    m_Flash.SendToBottom();
    if (CVideoPlayer* player = m_pVideoFrame->GetPlayer()) player->Refresh();
}

int CPrxOcxDlg::GetBackgroundBands(RECT bands[4]) const
{
    const RECT client = m_client;
    if (!m_pVideoFrame) {
        bands[0] = client;
        return 1;
    }
    const RECT p = m_pVideoFrame->GetVideoRect();
    // With client 0,0,800,600 and picture 100,50,700,450, the bands are 0,0,800,50; 0,50,100,450;
    // 0,450,800,600; and 700,50,800,450.
    bands[0] = RECT{client.left, client.top, client.right, p.top};
    bands[1] = RECT{client.left, p.top, p.left, p.bottom};
    bands[2] = RECT{client.left, p.bottom, client.right, client.bottom};
    bands[3] = RECT{p.right, p.top, client.right, p.bottom};
    return 4;
}

BOOL CPrxOcxDlg::OnEraseBkgnd(CDC& dc)
{
    RECT bands[4];
    const int count = GetBackgroundBands(bands);
    // Only the bands are filled; the picture rectangle is never painted over.
    for (int i = 0; i < count; ++i) dc.FillRect(&bands[i], CPrxOcxDlg::GetBackgroundColor());
    return TRUE;
}

void CPrxOcxDlg::OnVideoCommand(const CString& command, const CString& args)
{
    CVideoFrame* frame = m_pVideoFrame.get();
    if (Is(command, "video.x")) {
        m_VideoLeft = ParseReal(args);
    } else if (Is(command, "video.y")) {
        m_VideoTop = ParseReal(args);
    } else if (Is(command, "video.width")) {
        // Width and height are added to the current left and top, so x must come before width and
        // y before height; a later x leaves the right edge where it was.
        m_VideoRight = m_VideoLeft + ParseReal(args);
    } else if (Is(command, "video.height")) {
        m_VideoBottom = m_VideoTop + ParseReal(args);
    } else if (Is(command, "video.open")) {
        // The page's text is UTF-8; paths are the system's path text.
        (void)OpenVideo(CString(Utf8ToPathText(args.str())));
    } else if (!frame) {
        // Every command below needs an open video; without one it is silently ignored.
        return;
    } else if (Is(command, "video.play")) {
        if (m_bAppActive) {
            frame->Play();
            RepaintVideo();
        }
    } else if (Is(command, "video.pause")) {
        frame->Pause();
    } else if (Is(command, "video.stop")) {
        frame->Stop();
    } else if (Is(command, "video.setPosition")) {
        frame->SetPosition(DigitRun(args));
    } else if (Is(command, "video.GetPosition")) {
        CString value;
        value.Format("%ld", static_cast<long>(frame->GetPosition()));
        SetFlashVariable("_root.workArea.video.position", value);
    } else if (Is(command, "video.close")) {
        CloseVideo();
    } else if (Is(command, "video.show")) {
        if (m_bAppActive) {
            frame->Resume();
            RepaintVideo();
        }
    } else if (Is(command, "video.hide")) {
        frame->Suspend();
    } else if (Is(command, "video.fullScreen")) {
        if (!m_bAppActive || !frame->HasWindow()) return;
        // Only "1" enters full screen. Any other argument leaves full screen, and only when
        // m_bFullScreen, set by OnVideoNotify, says the video is in it.
        if (args == "1") {
            frame->SetFullScreen(true);
        } else if (m_bFullScreen) {
            frame->SetFullScreen(false);
            frame->BringToTop();
        }
    }
}
