/*
 * Runs the course page: it gets the movie player from the site, feeds the movie variables and
 * turns the movie's FSCommand calls into actions. OnFSCommand dispatches by command name, ignoring
 * case, to the queue handshake with the host, the page colour, the Unicode text boxes, speech
 * recognition, video, markup and printing. Speech events from other threads arrive as
 * WM_RECO_EVENT on the page's own window and go back to the movie as numbered _root._reco
 * variables. Create must come first; DestroyWindow undoes it. The page colour is one global shared
 * by every page and box.
 */
#include "CPrxOcxDlg.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BindTrace.h"
#include "CNotifier.h"
#include "CPageSite.h"
#include "FailureCause.h"
#include "CStyledText.h"
#include "CTagVocabulary.h"
#include "PageText.h"
#include "PathMap.h"
#include "PrxTrace.h"
#include "StringHelpers.h"

namespace {

constexpr char kSource[] = "PrxOcxDlg";
constexpr char kCaption[] = "Parolix";

// The page background; written and read on the user-interface thread only.
COLORREF g_PageBackground = CPrxOcxDlg::DEFAULT_BACKGROUND;

constexpr DWORD WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CLIPSIBLINGS = 0x04000000,
                WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CxUnicodeEdit::ES_MULTILINE |
                            CxUnicodeEdit::ES_AUTOVSCROLL;
static_assert((kBoxStyle | CxUnicodeEdit::ES_READONLY) == 0x56000844 && kBoxStyle == 0x56000044);

bool Is(const CString& command, const char* name)
{
    return command.CompareNoCase(name) == 0;
}

}  // namespace

CPrxOcxDlg::CPrxOcxDlg() : m_alive(std::make_shared<CPrxOcxDlg*>(this))
{
    m_pPrinter = std::make_unique<CMoviePrinter>(1, nullptr);
    // Each new page resets the shared colour, so a colour set by an earlier page does not carry
    // over.
    g_PageBackground = DEFAULT_BACKGROUND;
}

CPrxOcxDlg::~CPrxOcxDlg()
{
    m_alive.reset();
    // Runs the full teardown while a window exists, so the site hears of every box before the map
    // is cleared below.
    if (m_hasWindow) DestroyWindow();
    m_pFocus = nullptr;
    m_Boxes.clear();
}

COLORREF CPrxOcxDlg::GetBackgroundColor()
{
    return g_PageBackground;
}

void CPrxOcxDlg::SetBackgroundColor(COLORREF color)
{
    g_PageBackground = color;
}

// Reads "RRGGBB": "FF8000" gives red 255, green 128 and blue 0, so the result is 0x02000000 + 0 +
// 32768 + 255 = 0x020080FF. strtoul stops at the first non-hex character, so a pair like "zz"
// gives 0.
COLORREF CPrxOcxDlg::ParseColor(const CString& text)
{
    auto pair = [](const CString& digits) { return static_cast<COLORREF>(std::strtoul(digits, nullptr, 16) & 0xFF); };
    const COLORREF red = pair(text.Left(2));
    const COLORREF green = pair(text.Mid(2, 2));
    const COLORREF blue = pair(text.Right(2));
    return 0x02000000 + blue * 65536 + green * 256 + red;
}

// For extent 800 and 12.5 percent, 100 + 0.5 = 100.5 truncates to 100. A negative value truncates
// toward zero: -0.7 + 0.5 = -0.2 gives 0.
int CPrxOcxDlg::PercentToPixel(int extent, double percent)
{
    const double value = extent * percent * 0.01 + 0.5;
    // Out of range (or not a number) gives what the processor's conversion gives.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) return INT_MIN;
    return static_cast<int>(value);
}

// Works like atof: it skips leading white space and accepts one sign, since from_chars takes none;
// a second sign gives 0. Parsing stops at the first character that does not fit, so "  -12.5x"
// gives -12.5 and "0x10" gives 0. Text that is empty or not a number gives 0.
double CPrxOcxDlg::ParseReal(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '+' || *p == '-') return 0;
    double value = 0;
    const char* end = p + std::strlen(p);
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // What the runtime gives: a huge value, or 0 for a tiny one.
        std::string digits(p, result.ptr);
        value = std::strtod(digits.c_str(), nullptr);
    }
    return negative ? -value : value;
}

BOOL CPrxOcxDlg::Create(CPageSite& site, CPRXOCXCtrl* parent, const RECT& rect)
{
    // A second Create while the window exists is refused, with nothing changed.
    if (m_hasWindow) return FALSE;
    m_site = &site;
    m_parent = parent;
    m_Flash.Attach(site.CreateMovie());
    // The player may be null; FSCommand handling is wired only when one exists.
    if (IFlashMovie* movie = m_Flash.GetMovie())
        movie->SetFSCommandHandler([this](const CString& command, const CString& args) { OnFSCommand(command, args); });
    m_hasWindow = true;
    m_client = RECT{0, 0, std::max<LONG>(0, rect.right - rect.left), std::max<LONG>(0, rect.bottom - rect.top)};
    // The window other threads send the speech events to.
    m_wnd.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_RECO_EVENT) {
            OnRecoEvent(static_cast<DWORD>(wParam), reinterpret_cast<const CString*>(lParam));
            return 0;
        }
        return ::DefWindowProc(m_wnd.GetSafeHwnd(), message, wParam, lParam);
    });
    // If this fails, the page still works, but no speech events can reach it.
    if (!m_wnd.CreateEx(0, "PrxOcxDlg", "", ::WS_CHILD, m_client, nullptr, IDD))
        PrxTraceText(2, kSource, __LINE__, "The page's window cannot be made: no speech events");
    // Must follow the window's creation, because CreateReco gives m_wnd's handle to the speech
    // sink.
    OnInitDialog();
    OnSize(0, m_client.right, m_client.bottom);
    return TRUE;
}

void CPrxOcxDlg::MoveWindow(const RECT& rect)
{
    if (!m_hasWindow) return;
    const int cx = std::max<LONG>(0, rect.right - rect.left), cy = std::max<LONG>(0, rect.bottom - rect.top);
    // An unchanged size does nothing, so the movie is not sent its screen size again.
    if (cx == m_client.right && cy == m_client.bottom) return;
    m_client = RECT{0, 0, cx, cy};
    OnSize(0, cx, cy);
}

void CPrxOcxDlg::DestroyWindow()
{
    if (!m_hasWindow) return;
    // Releases the hook, video and speech object before the boxes and the player go.
    OnDestroy();
    m_pFocus = nullptr;
    for (auto& [name, slot] : m_Boxes)
        if (slot.m_pBox && m_site) m_site->OnBoxDestroyed(*slot.m_pBox);
    m_Boxes.clear();
    m_Flash.Detach();
    // Threads still sending to it are answered 0, now rather than at the
    // thread's next look at its messages.
    m_wnd.DestroyWindow();
    MSG msg;
    (void)::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // Cleared last, so a second call returns at once.
    m_hasWindow = false;
}

BOOL CPrxOcxDlg::OnInitDialog()
{
    // "movie.swf?a=1" becomes "movie.swf?a=1&_useSocket=1", while "movie.swf" gets
    // "?_useSocket=1".
    if (m_bUseSocket) m_strMovie += m_strMovie.Find('?') >= 0 ? "&_useSocket=1" : "?_useSocket=1";
    if (m_Flash.FlashVersion() < REQUIRED_FLASH_VERSION)
        GetNotifier().MessageBox("Warning. Parolix needs Flash version 6 or greater to work properly.", kCaption, MB_OK);
    m_Flash.SetMovie(m_strMovie);
    m_Flash.SetScaleMode(2);
    m_Flash.SetMenu(false);
    m_Flash.Play();
    CreateReco();
    m_ActivateHook.SetOwner(this);
    // Activation changes of the host's main window drive OnAppActivate and OnAppDeactivate.
    if (!m_ActivateHook.IsHooked()) m_ActivateHook.HookWindow(m_site->GetMainWindow());
    return TRUE;
}

void CPrxOcxDlg::OnDestroy()
{
    if (m_ActivateHook.IsHooked()) m_ActivateHook.Unhook();
    CloseVideo();
    ReleaseReco();
}

void CPrxOcxDlg::QueueVariable(const CString& name, const CString& value)
{
    // The two arrays are always added to and removed from together, index by index.
    m_QueuedNames.Add(name);
    m_QueuedValues.Add(value);
}

void CPrxOcxDlg::SetFlashVariable(const CString& name, const char* value)
{
    const CString text(value ? value : "");
    // Tries up to SET_VARIABLE_ATTEMPTS times; if every try fails, that is only traced. A null
    // value is sent as "".
    for (int i = 0; i < SET_VARIABLE_ATTEMPTS; ++i) {
        if (m_Flash.SetVariable(name, text)) return;
        PrxTrace(2, kSource, __LINE__, "SetVariable failed ! (i=%d)", i);
    }
}

void CPrxOcxDlg::FireToHost(const CString& command, const CString& args)
{
    if (m_eventTarget) m_eventTarget(command, args);
}

void CPrxOcxDlg::OnFSCommand(const CString& command, const CString& args)
{
    if (Is(command, "message")) {
        FireToHost(command, args);
    } else if (Is(command, "waitMessage")) {
        if (m_QueuedNames.GetSize() > 0 && m_QueuedValues.GetSize() > 0)
            SetFlashVariable(m_QueuedNames.GetAt(0), m_QueuedValues.GetAt(0));
    } else if (Is(command, "messageComputed")) {
        if (m_QueuedNames.GetSize() > 0 && m_QueuedValues.GetSize() > 0) {
            m_QueuedNames.RemoveAt(0);
            m_QueuedValues.RemoveAt(0);
        } else {
            PrxTraceText(1, kSource, __LINE__, "Les listes sont vides !");
        }
    } else if (Is(command, "trace")) {
        if (TraceMessageProc trace = GetTraceMessage()) trace(0, "<<< FLASH >>> ", 0, CString("<[0]>") + args);
    } else if (Is(command, "background.color")) {
        g_PageBackground = ParseColor(args);
    } else if (command.GetLength() > 8 && Is(command.Left(8), "unicode.")) {
        OnUnicodeCommand(command, args);
    } else if (command.GetLength() > 5 && Is(command.Left(5), "reco.")) {
        OnRecoCommand(command, args);
    } else if (command.GetLength() > 6 && Is(command.Left(6), "video.")) {
        OnVideoCommand(command, args);
    } else if (command.GetLength() > 7 && Is(command.Left(7), "markup.")) {
        OnMarkupCommand(command, args);
    } else if (Is(command, "print")) {
        PrintPage(args);
    }
    // Anything else is ignored.
}

// --- Unicode text boxes ------------------------------------------------------

CTextBoxWindow* CPrxOcxDlg::GetBox(const CString& name) const
{
    auto it = m_Boxes.find(name);
    // Returns null for an unknown name.
    return it == m_Boxes.end() ? nullptr : it->second.m_pBox.get();
}

RECT CPrxOcxDlg::BoxRect(const CTextBoxSlot& slot) const
{
    // Box edges are percentages of the client size: {10, 20, 50, 60} in 800x600 gives left 80, top
    // 120, right 400 and bottom 360.
    const int r = m_client.right, b = m_client.bottom;
    return RECT{PercentToPixel(r, slot.m_Left), PercentToPixel(b, slot.m_Top), PercentToPixel(r, slot.m_Right),
                PercentToPixel(b, slot.m_Bottom)};
}

void CPrxOcxDlg::SetFocusBox(CTextBoxWindow* box)
{
    // At most one box is in focus state; setting the same box again only reasserts its state.
    if (m_pFocus == box) {
        if (box) box->SetFocusState(true);
        return;
    }
    if (m_pFocus) m_pFocus->SetFocusState(false);
    m_pFocus = box;
    if (box) box->SetFocusState(true);
}

void CPrxOcxDlg::ApplyPageColor(CTextBoxWindow& box, bool focus)
{
    const COLORREF color = g_PageBackground;
    if (box.IsReadOnly()) {
        box.SetReadOnlyBkColor(color);
    } else {
        // Only an editable box can take the focus.
        if (focus) SetFocusBox(&box);
        box.SetEditBkColor(color);
    }
    box.SetDefaultAttribute(CTagVocabulary::BCO, static_cast<LONG>(color));
    box.SetTypingBkColor(color);
    box.DrawText();
}

void CPrxOcxDlg::DestroyBox(const CString& name)
{
    auto it = m_Boxes.find(name);
    if (it == m_Boxes.end()) return;
    if (CTextBoxWindow* box = it->second.m_pBox.get()) {
        // The focus pointer is cleared before the box is erased so it never points at a destroyed
        // box.
        if (m_pFocus == box) m_pFocus = nullptr;
        if (m_site) m_site->OnBoxDestroyed(*box);
    }
    m_Boxes.erase(it);
}

void CPrxOcxDlg::CreateBox(const CStringArray& fields, bool editor)
{
    // Fields are name|left|top|right|bottom|text. An existing box of the same name is destroyed
    // and replaced.
    const CString name = fields.GetAt(0);
    DestroyBox(name);
    CTextBoxSlot slot;
    slot.m_Left = ParseReal(fields.GetAt(1));
    slot.m_Top = ParseReal(fields.GetAt(2));
    slot.m_Right = ParseReal(fields.GetAt(3));
    slot.m_Bottom = ParseReal(fields.GetAt(4));
    CxWString text;
    // A read-only box without a sixth field shows a single space.
    if (!editor) text = Utf8ToU16(fields.GetSize() > 5 ? fields.GetAt(5) : CString(" ")).c_str();

    // The callback captures the site rather than this, so it only needs the site to outlive the
    // box.
    CPageSite* site = m_site;
    slot.m_pBox = std::make_unique<CTextBoxWindow>(
        [site](CTextBoxWindow& box, CTextBoxWindow::CHANGE change) {
            if (site) site->OnBoxChanged(box, change);
        },
        site ? site->GetBoxDCFactory() : CxUnicodeEdit::DCFactory());
    CTextBoxWindow& box = *slot.m_pBox;
    const DWORD style = kBoxStyle | (editor ? 0 : CxUnicodeEdit::ES_READONLY);
    box.CreateBox(style, BoxRect(slot), m_client.right, m_client.bottom);

    const COLORREF color = g_PageBackground;
    if (editor)
        box.SetEditBkColor(color);
    else
        box.SetReadOnlyBkColor(color);
    box.SetTypingBkColor(color);
    box.SetDefaultAttribute(CTagVocabulary::BCO, static_cast<LONG>(color));
    box.SetTypingTextColor(BOX_TEXT_COLOR);
    box.SetDefaultAttribute(CTagVocabulary::TCO, static_cast<LONG>(BOX_TEXT_COLOR));

    if (!editor) {
        box.SetTaggedText(text);
        box.DisableCaret();
    } else {
        box.EnableCaret();
    }
    box.DrawText();
    if (!editor) {
        // After a read-only box is made, the focus goes to the first editable box with a window
        // that the loop finds.
        for (auto& [other, otherSlot] : m_Boxes)
            if (otherSlot.m_pBox && otherSlot.m_pBox->HasWindow() && !otherSlot.m_pBox->IsReadOnly()) {
                SetFocusBox(otherSlot.m_pBox.get());
                break;
            }
    }
    // Keeps the movie beneath the boxes.
    m_Flash.SendToBottom();
    // The pointer is taken before the move; moving the unique_ptr leaves the box's address
    // unchanged.
    CTextBoxWindow* made = slot.m_pBox.get();
    m_Boxes.emplace(name, std::move(slot));
    if (editor) SetFocusBox(made);
}

void CPrxOcxDlg::OnUnicodeCommand(const CString& command, const CString& args)
{
    CStringArray fields;
    SplitString(args, fields, "|");
    const INT_PTR count = fields.GetSize();
    // Yields the box named by the first field only when it exists and has a window.
    auto window = [&]() -> CTextBoxWindow* {
        CTextBoxWindow* box = GetBox(fields.GetAt(0));
        return box && box->HasWindow() ? box : nullptr;
    };

    if (Is(command, "unicode.create")) {
        if (count >= 5) CreateBox(fields, false);
    } else if (Is(command, "unicode.createeditor")) {
        if (count >= 5) CreateBox(fields, true);
    } else if (Is(command, "unicode.move")) {
        if (count < 5) return;
        auto it = m_Boxes.find(fields.GetAt(0));
        if (it == m_Boxes.end() || !it->second.m_pBox || !it->second.m_pBox->HasWindow()) return;
        CTextBoxSlot& slot = it->second;
        slot.m_Left = ParseReal(fields.GetAt(1));
        slot.m_Top = ParseReal(fields.GetAt(2));
        slot.m_Right = ParseReal(fields.GetAt(3));
        slot.m_Bottom = ParseReal(fields.GetAt(4));
        slot.m_pBox->MoveWindow(BoxRect(slot), m_client.right, m_client.bottom);
        m_Flash.SendToBottom();
        ApplyPageColor(*slot.m_pBox, true);
    } else if (Is(command, "unicode.settext")) {
        if (count < 2) return;
        CTextBoxWindow* box = window();
        if (!box) return;
        const CxWString text(Utf8ToU16(fields.GetAt(1)).c_str());
        // The box is hidden while its text is replaced and then shown again.
        box->ShowWindow(false);
        box->SetTaggedText(text);
        box->ShowWindow(true);
        ApplyPageColor(*box, true);
    } else if (Is(command, "unicode.gettext")) {
        if (count < 1) return;
        CTextBoxWindow* box = window();
        if (!box) return;
        CxWString tagged;
        // Asks for characters 0 to length - 1. The text goes to the movie variable whose name is
        // the box's name, and a leading "<BCo" tag is cut up to its first '>'.
        box->GetTaggedText(tagged, 0, static_cast<LONG>(box->GetText().size()) - 1);
        CString text = U16ToUtf8(std::u16string(tagged.GetString(), static_cast<size_t>(tagged.GetLength())));
        if (text.Left(4) == "<BCo") text = text.Mid(text.Find('>') + 1);
        SetFlashVariable(fields.GetAt(0), text);
    } else if (Is(command, "unicode.show")) {
        if (count < 1) return;
        if (CTextBoxWindow* box = window()) {
            box->ShowWindow(true);
            ApplyPageColor(*box, true);
        }
    } else if (Is(command, "unicode.hide")) {
        if (count < 1) return;
        if (CTextBoxWindow* box = window()) box->ShowWindow(false);
    } else if (Is(command, "unicode.setbkcolor")) {
        if (count < 2) return;
        if (m_Boxes.find(fields.GetAt(0)) == m_Boxes.end()) return;
        // This changes the one shared colour for every later box, but repaints only this one.
        g_PageBackground = ParseColor(fields.GetAt(1));
        if (CTextBoxWindow* box = window()) ApplyPageColor(*box, false);
    } else if (Is(command, "unicode.destroy")) {
        if (count < 1) return;
        auto it = m_Boxes.find(fields.GetAt(0));
        if (it != m_Boxes.end() && it->second.m_pBox) DestroyBox(fields.GetAt(0));
    }
}

// --- Sizing and activation ---------------------------------------------------

void CPrxOcxDlg::OnSize(UINT /*type*/, int cx, int cy)
{
    // Negative sizes are clamped to 0; the movie gets the new size as decimal text, and each box
    // is placed again from its stored percentages.
    m_client = RECT{0, 0, std::max(0, cx), std::max(0, cy)};
    if (m_Flash.HasWindow()) {
        m_Flash.MoveWindow(m_client);
        CString value;
        value.Format("%d", cx);
        SetFlashVariable("_root.screenWidth", value);
        value.Format("%d", cy);
        SetFlashVariable("_root.screenHeight", value);
    }
    if (m_pVideoFrame && m_pVideoFrame->HasWindow()) m_pVideoFrame->MoveWindow(GetVideoRect());
    for (auto& [name, slot] : m_Boxes)
        if (slot.m_pBox && slot.m_pBox->HasWindow()) slot.m_pBox->MoveWindow(BoxRect(slot), m_client.right, m_client.bottom);
}

void CPrxOcxDlg::OnAppActivate()
{
    // Both activation changes are ignored while the video plays full screen.
    if (m_pVideoFrame && m_pVideoFrame->GetPlayer() && m_pVideoFrame->GetPlayer()->IsFullScreen()) {
        PrxTraceText(0, kSource, __LINE__, "===> Canceled, was fullscreen");
        return;
    }
    // reco.reconnaissance runs only while this flag is set.
    m_bAppActive = 1;
    SetFlashVariable("_root.WM_ACTIVATEAPP.state", "active");
}

void CPrxOcxDlg::OnAppDeactivate()
{
    if (m_pVideoFrame && m_pVideoFrame->GetPlayer() && m_pVideoFrame->GetPlayer()->IsFullScreen()) {
        PrxTraceText(0, kSource, __LINE__, "===> Canceled, was fullscreen");
        return;
    }
    if (m_pVideoFrame) m_pVideoFrame->Suspend();
    m_Reco.FermerMoteur();
    SetFlashVariable("_root.WM_ACTIVATEAPP.state", "inactive");
    m_bAppActive = 0;
}

// --- Speech binding ----------------------------------------------------------

void CPrxOcxDlg::CreateReco()
{
    if (m_bRecoCreated) return;
    // Any partly made dispatch is released, so the object counts as absent.
    if (!m_site || !m_site->CreateSpeechObject(m_Reco) || !m_Reco.GetObject()) {
        m_Reco.ReleaseDispatch();
        PrxTraceText(2, kSource, __LINE__, "Speech recognition object cannot be created: speech disabled");
        return;
    }
    m_RecoSink.SetTarget(m_wnd.GetSafeHwnd(), WM_RECO_EVENT);
    DWORD cookie = 0;
    // The cookie is kept only when Advise succeeds; ReleaseReco passes it to Unadvise.
    if (m_Reco.GetObject()->Advise(&m_RecoSink, &cookie) == S_OK) m_dwRecoCookie = cookie;
    m_bRecoCreated = 1;
}

void CPrxOcxDlg::RecoMessageBox(const CString& text, UINT type, int* answer)
{
    // The movie's UTF-8 text is converted to ANSI for the notifier; the answer is optional.
    const int result = GetNotifier().MessageBox(Utf8ToAnsi(text), kCaption, type);
    if (answer) *answer = result;
}

bool CPrxOcxDlg::MaySpeechRead(const CString& file)
{
    // An empty name is allowed.
    if (file.IsEmpty()) return true;
    const std::string named = MapPath(Utf8ToPathText(file.str()).c_str());
    std::string why = "no page to read course files for";
    // A sound is allowed when it is under the site's course folders; otherwise why keeps the
    // site's reason, or the default reason when there is no site or mapping gave "".
    if (!named.empty() && m_site && !m_site->ConfineFile(named, &why).empty()) return true;
    // The recordings of the control, whose paths its results give the movie.
    std::u16string own;
    IDuze1602* object = m_Reco.GetObject();
    if (!named.empty() && object && object->GetTempDirectory(&own) == S_OK && !own.empty()) {
        // The speech object's own temporary folder is checked as a one-root set of its own, since
        // the movie gets paths of those recordings back in results.
        CPageFiles recordings;
        if (recordings.AddRoot(MapPath(Utf8ToPathText(U16ToUtf8(own).str()).c_str())) &&
            !recordings.ResolveFile(named, nullptr).empty())
            return true;
    }
    PrxTrace(1, kSource, __LINE__, "Sound %s refused: %s", file.c_str(), why.c_str());
    return false;
}

bool CPrxOcxDlg::TellRecoFailure()
{
    // The control sets the cause (or clears it) on this thread just before
    // it answers or fires its result.
    const FailureCause cause = GetFailureCause();
    // Reports only a pending cause and clears it, so each failure reaches the host once.
    if (cause.IsEmpty()) return false;
    ClearFailureCause();
    const std::string file = MapPath(cause.file.c_str());
    // The mapped path is used when mapping gives one; otherwise the raw path is used.
    FireToHost(RECO_FAILURE_COMMAND, CString((file.empty() ? cause.file.str() : file) + ": " + cause.reason));
    return true;
}

void CPrxOcxDlg::InitReco()
{
    if (!m_bRecoCreated) {
        if (m_site) m_site->OnNoSpeechObject();
        SetFlashVariable("_root._reco._noSoundCard", "1");
        return;
    }
    for (;;) {
        // Sample rates are tried in the order 11025, 44100, 22050, and the first one accepted ends
        // the loop.
        if (m_Reco.TestAndSetSampleRate(11025) || m_Reco.TestAndSetSampleRate(44100) ||
            m_Reco.TestAndSetSampleRate(22050))
            break;
        const CString text = m_Flash.GetVariable("_root.sSoundCardPb1") + "\r\n" +
                             m_Flash.GetVariable("_root.sSoundCardPb2") + "\r\n" +
                             m_Flash.GetVariable("_root.sSoundCardPb3");
        int answer = IDIGNORE;
        RecoMessageBox(text, MB_ABORTRETRYIGNORE | MB_ICONSTOP, &answer);
        // Abort writes event 100 to the movie and tells the host; retry tries the rates again;
        // ignore marks the page as having no sound card. The setup below runs in all three cases.
        if (answer == IDABORT) {
            OnRecoEvent(100, nullptr);
            FireToHost(RECO_ABORT_COMMAND, "");
            break;
        }
        if (answer == IDRETRY) continue;
        SetFlashVariable("_root._reco._noSoundCard", "1");
        break;
    }
    m_Reco.Initialisation();
    m_Reco.SetRecoDepuisBuffer(1);
    m_Reco.SetTimeOut(8000);
    m_Reco.SetVocaAvecTranscriptions(1);
}

void CPrxOcxDlg::ReleaseReco()
{
    if (!m_bRecoCreated) return;
    // Closes the engine first, then stops the events; clearing the sink's target means events that
    // arrive late are posted nowhere.
    m_Reco.FermerMoteur();
    if (IDuze1602* object = m_Reco.GetObject()) (void)object->Unadvise(m_dwRecoCookie);
    m_RecoSink.SetTarget(nullptr, 0);
    m_Reco.ReleaseDispatch();
    m_dwRecoCookie = 0;
    m_bRecoCreated = 0;
}

void CPrxOcxDlg::OnSetTempDirectory(const std::u16string& folder)
{
    m_Reco.SetTempDirectory(folder);
}

bool CPrxOcxDlg::OnRecoCommand(const CString& command, const CString& args)
{
    // reco.init is always handled, even without a speech object, so the movie can learn there is
    // none.
    if (Is(command, "reco.init")) {
        InitReco();
        return true;
    }
    // Without a speech object the other commands do nothing.
    if (!m_bRecoCreated) return false;
    if (Is(command, "reco.reconnaissance")) {
        if (m_bAppActive) {
            // A stale cause is cleared first, so a result of 0 reports only what this call set.
            ClearFailureCause();
            if (m_Reco.Reconnaissance() == 0) static_cast<void>(TellRecoFailure());
        }
    } else if (Is(command, "reco.fermerMoteur")) {
        m_Reco.FermerMoteur();
    } else if (Is(command, "reco.play")) {
        if (MaySpeechRead(args)) m_Reco.Play(args);
    } else if (Is(command, "reco.stopPlaying")) {
        m_Reco.StopPlaying();
    } else if (Is(command, "reco.setCodeLangue")) {
        if (m_Reco.IsLanguageOk(args)) {
            m_Reco.SetCodeLangue(args);
        } else {
            RecoMessageBox("Language " + args + " unsupported on this system.\r\nSpeech recognition disabled.",
                           MB_OK | MB_ICONSTOP, nullptr);
            SetFlashVariable("_root._reco._noSoundCard", "1");
        }
    } else if (Is(command, "reco.detruireVocabulaire")) {
        m_Reco.DetruireVocabulaire();
    } else if (Is(command, "reco.initialisationVocabulaire")) {
        // The vocabulary is always destroyed before a new one is set up.
        m_Reco.DetruireVocabulaire();
        m_Reco.InitialisationVocabulaire(args);
    } else if (Is(command, "reco.calculateWavAndF0")) {
        TransferSamples("_root._reco.sampleCount");
        SetFlashVariable("_root._reco.calculated", "1");
    } else if (Is(command, "reco.setWaveWidth")) {
        m_nWaveWidth = DigitRun(args);
    } else if (Is(command, "reco.setWaveHeight")) {
        m_nWaveHeight = DigitRun(args);
    } else if (Is(command, "reco.getSoundDuration")) {
        CString value;
        value.Format("%d", MaySpeechRead(args) ? static_cast<int>(m_Reco.GetSoundDuration(args)) : 0);
        SetFlashVariable("_root._reco.soundDuration", value);
        SetFlashVariable("_root._reco.durationCalculated", "1");
    } else if (Is(command, "reco.localisationErreurStrings")) {
        // Uses the words and gaps that reco.setMots and reco.setTrous stored earlier; -1 is traced
        // with the object's error.
        const LONG result = m_Reco.LocalisationErreurStrings(args, m_strWords, m_strGaps);
        if (result == -1 && GetTraceMessage()) PrxTrace(0, kSource, __LINE__, "ERREUR : %s", m_Reco.GetError().c_str());
        CString value;
        value.Format("%d", static_cast<int>(result));
        SetFlashVariable("_root._reco.numberSet", value);
        SetFlashVariable("_root._reco.setCalculated", "1");
    } else if (Is(command, "reco.setMots")) {
        m_strWords = args;
    } else if (Is(command, "reco.setTrous")) {
        m_strGaps = args;
    } else if (Is(command, "reco.historyGoTo")) {
        m_Reco.HistoryGoTo(DigitRun(args));
    } else {
        return false;
    }
    return true;
}

void CPrxOcxDlg::TransferSamples(const CString& countName)
{
    const CString wave = m_Reco.GetWaveBuffer(m_nWaveWidth, m_nWaveHeight);
    const CString f0 = m_Reco.GetF0Buffer(m_nWaveWidth, m_nWaveHeight);
    // The speech object writes a sample in 3 digits from a height of 100 up.
    const int width = m_nWaveHeight >= 100 ? 3 : 2;
    // An f0 text of 12 characters at height 80 gives 6 samples of 2 characters. The count is sent
    // before the samples, and a wave text that is shorter than that gives empty values.
    const int count = f0.GetLength() / width;
    CString value;
    value.Format("%d", count);
    SetFlashVariable(countName, value);
    CString name;
    for (int i = 0; i < count; ++i) {
        name.Format("_root._reco.f0%d", i);
        SetFlashVariable(name, f0.Mid(i * width, width));
        name.Format("_root._reco.wave%d", i);
        SetFlashVariable(name, i * width < wave.GetLength() ? wave.Mid(i * width, width) : CString());
    }
}

void CPrxOcxDlg::OnRecoEvent(DWORD event, const CString* text)
{
    // A recording the control could not keep whole gives no result.
    if ((event == 1 || event == 3) && TellRecoFailure()) return;
    CString name, value;
    switch (event) {
    case 1:
        value.Format("%d", static_cast<int>(m_Reco.GetSoundDuration("")));
        SetFlashVariable("_root._reco.soundDuration", value);
        // m_nRecoEvent numbers each event's variables, so successive events do not overwrite one
        // another.
        name.Format("_root._reco.sampleCount%d", m_nRecoEvent);
        TransferSamples(name);
        name.Format("_root._reco.chaineResultat%d", m_nRecoEvent);
        SetFlashVariable(name, m_Reco.GetChaineResultat());
        name.Format("_root._reco.indexResultat%d", m_nRecoEvent);
        value.Format("%d", static_cast<int>(m_Reco.GetIndexResultat()));
        SetFlashVariable(name, value);
        name.Format("_root._reco.scoreResultat%d", m_nRecoEvent);
        value.Format("%d", static_cast<int>(m_Reco.GetScoreResultat()));
        SetFlashVariable(name, value);
        // A result also writes the message and parameter variables, as events 2, 3 and 100 do.
        [[fallthrough]];
    case 2:
    case 3:
    case 100:
        name.Format("_root._reco.message%d", m_nRecoEvent);
        value.Format("%d", static_cast<int>(event));
        SetFlashVariable(name, value);
        name.Format("_root._reco.param%d", m_nRecoEvent);
        SetFlashVariable(name, event == 100 || !text ? "" : text->c_str());
        ++m_nRecoEvent;
        break;
    case 4:
        OnAttention(text ? *text : CString());
        break;
    case 7:
        PrxTraceText(0, kSource, __LINE__, "Reco Event : EndOfDiffusion");
        break;
    default:
        break;
    }
}

void CPrxOcxDlg::OnAttention(const CString& text)
{
    const char type = text.IsEmpty() ? '\0' : text.GetAt(0);
    CString source = "speechctl.dll";
    LONG line = -1, thread = -1;
    CString message = text;
    const int first = text.Find('|');
    if (first > 0) {
        const int second = text.Find('|', first + 1);
        if (second >= 0) {
            source = text.Mid(first + 1, second - first - 1);
            const int third = text.Find('|', second + 1);
            if (third >= 0) {
                line = DigitRun(text.Mid(second + 1, third - second - 1));
                const int fourth = text.Find('|', third + 1);
                if (fourth >= 0) {
                    thread = DigitRun(text.Mid(third + 1, fourth - third - 1));
                    message = text.Mid(fourth + 1);
                }
            }
        }
    }
    // 'M' is traced at level 0, 'W' at level 1, and anything else at level 2, which also sends
    // "Error <line> <message>" to the movie.
    const int level = type == 'M' ? 0 : type == 'W' ? 1 : 2;
    if (GetTraceMessage()) {
        // The thread form is used only when a positive thread number was parsed.
        if (thread > 0)
            PrxTrace(level, source, line, "<[%ld]>%s", thread, message.c_str());
        else
            PrxTraceText(level, source, line, message);
    }
    if (level == 2) {
        CString value;
        value.Format("Error %ld %s", line, message.c_str());
        SetFlashVariable("_root._reco.ErrorMessage", value);
    }
}
