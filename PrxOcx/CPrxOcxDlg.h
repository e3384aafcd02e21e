// The course page: the child window that fills the control, with its movie
// player, the Unicode text boxes laid over it, the queue of the host's
// variables, the FSCommand protocol and the speech binding. Everything runs
// on the user-interface thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CActivateHook.h"
#include "CAppActivationSink.h"
#include "CDuze1602Driver.h"
#include "CFlashMarkup.h"
#include "CMoviePrinter.h"
#include "CRecoEventSink.h"
#include "CShockwaveFlash.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTextBoxWindow.h"
#include "CVideoFrame.h"
#include "GdiTypes.h"
#include "Types.h"
#include "WindowMessages.h"
#include "CWnd.h"

class CDC;
class CPRXOCXCtrl;
class CPageSite;

// One named box: the box and its place in percent of the page.
struct CTextBoxSlot {
    std::unique_ptr<CTextBoxWindow> m_pBox;
    double m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
};

class CPrxOcxDlg : public CAppActivationSink {
public:
    static constexpr UINT IDD = 201;
    static constexpr UINT IDC_FLASH = 204;
    static constexpr UINT WM_RECO_EVENT = WM_USER + 100;          // 1124
    static constexpr UINT WM_SET_TEMP_DIRECTORY = WM_USER + 11;   // 1035
    static constexpr UINT WM_VIDEO_NOTIFY = WM_USER + 1;          // 1025
    static constexpr COLORREF DEFAULT_BACKGROUND = 0x02000000;
    static constexpr COLORREF BOX_TEXT_COLOR = 0x027D6441;
    static constexpr LONG REQUIRED_FLASH_VERSION = 0x60000;
    static constexpr int SET_VARIABLE_ATTEMPTS = 10;
    // The event the host receives when the learner abandons the sound card.
    static constexpr char RECO_ABORT_COMMAND[] = "reco.abort";
    // The event the host receives when the speech control's own files failed
    // (its recordings folder, a recording): the exercise has no result. Its
    // arguments: "FILE: CAUSE".
    static constexpr char RECO_FAILURE_COMMAND[] = "reco.failure";

    CPrxOcxDlg();
    ~CPrxOcxDlg();
    CPrxOcxDlg(const CPrxOcxDlg&) = delete;
    CPrxOcxDlg& operator=(const CPrxOcxDlg&) = delete;

    // Makes the window in the site, as a child of the control, at rect:
    // OnInitDialog, then the first OnSize.
    BOOL Create(CPageSite& site, CPRXOCXCtrl* parent, const RECT& rect);
    bool HasWindow() const { return m_hasWindow; }
    // The page's window on the user-interface thread (messages 1124): null
    // before Create and after DestroyWindow.
    HWND GetSafeHwnd() const { return m_wnd.GetSafeHwnd(); }
    // OnDestroy, then the window is gone.
    void DestroyWindow();
    void MoveWindow(const RECT& rect);
    CPageSite* GetSite() const { return m_site; }

    // What Init sets.
    void SetUseSocket(bool useSocket) { m_bUseSocket = useSocket; }
    void SetMovieAddress(const CString& address) { m_strMovie = address; }
    // Where the events meant for the host go: the control's FireFSCommand.
    using EventTarget = std::function<void(const char* command, const char* args)>;
    void SetEventTarget(EventTarget target) { m_eventTarget = std::move(target); }
    bool HasEventTarget() const { return static_cast<bool>(m_eventTarget); }
    const CString& GetMovieAddress() const { return m_strMovie; }

    // The host's variables wait here until the movie asks for them.
    void QueueVariable(const CString& name, const CString& value);
    // Writes a movie variable: up to 10 attempts; null value: "".
    void SetFlashVariable(const CString& name, const char* value);

    // The player's event 150.
    void OnFSCommand(const CString& command, const CString& args);

    void OnSize(UINT type, int cx, int cy);
    void OnAppActivate() override;
    void OnAppDeactivate() override;
    // Message 1124: wParam the event number, text or null.
    void OnRecoEvent(DWORD event, const CString* text);
    // Message 1035: the speech object's temporary folder.
    void OnSetTempDirectory(const std::u16string& folder);

    // The video: opened by "video.open" (a system path text); the reports
    // of the video (message 1025) come back through the site's queue.
    bool OpenVideo(const CString& path);
    void OnVideoNotify(WPARAM wParam, LPARAM lParam);
    void RepaintVideo();
    // The video rectangle in pixels of the client area.
    RECT GetVideoRect() const;
    // The background around the picture, in client coordinates: the whole
    // client area without a video, else the four bands around the picture
    // (top, left, bottom, right). Returns how many.
    int GetBackgroundBands(RECT bands[4]) const;
    // Paints the bands in the page colour.
    BOOL OnEraseBkgnd(CDC& dc);
    CVideoFrame* GetVideoFrame() const { return m_pVideoFrame.get(); }
    bool IsFullScreen() const { return m_bFullScreen != 0; }

    // The speech binding.
    void CreateReco();
    void InitReco();
    void ReleaseReco();

    // The process-wide page background colour (user-interface thread only).
    static COLORREF GetBackgroundColor();
    static void SetBackgroundColor(COLORREF color);
    // RRGGBB as the system reads it.
    static COLORREF ParseColor(const CString& text);
    // A percentage of an extent, rounded half up as the page rounds.
    static int PercentToPixel(int extent, double percent);
    // A decimal real as the C runtime reads it; no number gives 0.
    static double ParseReal(const char* text);

    // State, for the host and the tests.
    CShockwaveFlash& GetFlash() { return m_Flash; }
    CTextBoxWindow* GetBox(const CString& name) const;
    size_t GetBoxCount() const { return m_Boxes.size(); }
    CTextBoxWindow* GetFocusBox() const { return m_pFocus; }
    int GetQueuedCount() const { return static_cast<int>(m_QueuedNames.GetSize()); }
    bool IsAppActive() const { return m_bAppActive != 0; }
    bool IsRecoCreated() const { return m_bRecoCreated != 0; }
    int GetRecoEventCount() const { return m_nRecoEvent; }
    int GetWaveWidth() const { return m_nWaveWidth; }
    int GetWaveHeight() const { return m_nWaveHeight; }
    const CString& GetWords() const { return m_strWords; }
    const CString& GetGaps() const { return m_strGaps; }
    const RECT& GetClientRect() const { return m_client; }
    CDuze1602Driver& GetRecoDriver() { return m_Reco; }
    CRecoEventSink& GetRecoSink() { return m_RecoSink; }
    CActivateHook& GetActivateHook() { return m_ActivateHook; }
    CFlashMarkup& GetMarkup() { return m_Markup; }
    CMoviePrinter* GetPrinter() const { return m_pPrinter.get(); }

private:
    BOOL OnInitDialog();
    void OnDestroy();
    void OnUnicodeCommand(const CString& command, const CString& args);
    bool OnRecoCommand(const CString& command, const CString& args);
    void OnMarkupCommand(const CString& command, const CString& args);
    void OnVideoCommand(const CString& command, const CString& args);
    void CloseVideo();
    void PrintPage(const CString& documentName);
    void CreateBox(const CStringArray& fields, bool editor);
    void DestroyBox(const CString& name);
    RECT BoxRect(const CTextBoxSlot& slot) const;
    void ApplyPageColor(CTextBoxWindow& box, bool focus);
    void SetFocusBox(CTextBoxWindow* box);
    void TransferSamples(const CString& countName);
    void OnAttention(const CString& text);
    void RecoMessageBox(const CString& text, UINT type, int* answer);
    // A wave file the movie names for the speech control (UTF-8; empty for
    // the current recording): one of the course folders the page reads or
    // of the control's own recordings; else refused, the reason traced.
    bool MaySpeechRead(const CString& file);
    // The failure of its own files that the speech control left in the
    // thread's failure cause, told to the host; false when there is none.
    bool TellRecoFailure();
    void FireToHost(const CString& command, const CString& args);

    CShockwaveFlash m_Flash;
    std::map<CString, CTextBoxSlot> m_Boxes;
    CTextBoxWindow* m_pFocus = nullptr;
    std::unique_ptr<CVideoFrame> m_pVideoFrame;
    double m_VideoLeft = 0, m_VideoTop = 0, m_VideoRight = 0, m_VideoBottom = 0;
    CFlashMarkup m_Markup;
    BYTE m_bFullScreen = 0;
    BYTE m_bAppActive = 1;
    BYTE m_bRecoCreated = 0;
    int m_nWaveWidth = 200;
    int m_nWaveHeight = 99;
    CString m_strWords;
    CString m_strGaps;
    CDuze1602Driver m_Reco;
    CRecoEventSink m_RecoSink;
    DWORD m_dwRecoCookie = 0;
    int m_nRecoEvent = 1;
    CActivateHook m_ActivateHook;
    CStringArray m_QueuedNames;
    CStringArray m_QueuedValues;
    BYTE m_bUseSocket = 0;
    CString m_strMovie;
    EventTarget m_eventTarget;

    CPageSite* m_site = nullptr;
    CPRXOCXCtrl* m_parent = nullptr;
    bool m_hasWindow = false;
    CWnd m_wnd;
    RECT m_client{0, 0, 0, 0};
    std::unique_ptr<CMoviePrinter> m_pPrinter;
    // Reports posted to the page check it first: the page may be gone.
    std::shared_ptr<CPrxOcxDlg*> m_alive;
};
