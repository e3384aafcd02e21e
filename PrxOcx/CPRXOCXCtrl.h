// The course-page control: what the host places on its window to show a
// course page. Only the host drives it (no script reaches it); the host's
// texts are UTF-16. The page itself is CPrxOcxDlg.
#pragma once

#include "Export.h"

#include <memory>
#include <string>

#include "GdiTypes.h"
#include "Types.h"

class CPageSite;
class CPrxOcxDlg;

// Identities, kept as constants: nothing registers them on Linux.
inline constexpr char kPRXOCXLibId[] = "{0ED04B23-4AB7-11D5-A1BD-0080C8D5BF99}";
inline constexpr char kDPRXOCXId[] = "{0ED04B24-4AB7-11D5-A1BD-0080C8D5BF99}";
inline constexpr char kDPRXOCXEventsId[] = "{0ED04B25-4AB7-11D5-A1BD-0080C8D5BF99}";
inline constexpr char kPRXOCXClassId[] = "{0ED04B26-4AB7-11D5-A1BD-0080C8D5BF99}";
inline constexpr char kPRXOCXProgId[] = "PRXOCX.PRXOCXCtrl.1";
inline constexpr char kPRXOCXPropPageId[] = "{0ED04B27-4AB7-11D5-A1BD-0080C8D5BF99}";

// The control's events (dispatch id 1: FSCommand).
class _DPRXOCXEvents {
public:
    virtual ~_DPRXOCXEvents() = default;
    virtual void FSCommand(const std::u16string& command, const std::u16string& args) = 0;
};

class VELMORA_EXPORT CPRXOCXCtrl {
public:
    CPRXOCXCtrl();
    ~CPRXOCXCtrl();
    CPRXOCXCtrl(const CPRXOCXCtrl&) = delete;
    CPRXOCXCtrl& operator=(const CPRXOCXCtrl&) = delete;

    // The host's sink of FSCommand (not owned); null: none.
    void SetEventSink(_DPRXOCXEvents* sink) { m_pEvents = sink; }

    // Dispatch id 1: the pair waits in the page's queue for the movie.
    void SetVariable(const std::u16string& name, const std::u16string& value);
    // Dispatch id 2: the movie's address and the socket flag, kept until the
    // page is made; always true.
    bool Init(const std::u16string& baseUrl, bool useSocket);

    // The container makes the control's window in site at bounds (OnCreate)
    // and destroys it; the site outlives the window.
    BOOL CreateControlWindow(CPageSite& site, const RECT& bounds);
    void DestroyControlWindow();
    bool HasWindow() const { return m_site != nullptr; }
    // Keeps the page covering the control.
    void OnDraw(const RECT& bounds);

    // The speech object's temporary folder, copied; dropped while the page
    // has no window. It reaches the page when the user-interface thread
    // next dispatches.
    void SetTempDirectory(const std::u16string& folder);

    // Fires FSCommand to the host; texts are the page's (UTF-8).
    void FireFSCommand(const char* command, const char* args);

    CPrxOcxDlg& GetPage() { return *m_pDialog; }

private:
    int OnCreate();
    void CreatePage();

    std::unique_ptr<CPrxOcxDlg> m_pDialog;
    _DPRXOCXEvents* m_pEvents = nullptr;
    CPageSite* m_site = nullptr;
    RECT m_bounds{0, 0, 0, 0};
    // Lets a posted folder find out that the control is gone.
    std::shared_ptr<CPRXOCXCtrl*> m_self;
};
