// The movie player of the real page: a WebKitGTK view of our page, which
// plays the movie in Ruffle. The player's members cross a small script
// bridge; a call waits for the script 2 s at most, and the movie's
// FSCommands that arrive meanwhile wait until it is done.
// The page reads only what CPageFiles serves (the page, the player, the
// course roots), under a content policy that lets no script be made from
// text and no request leave for the network. Ruffle has no variable setter
// and getter of its own: the course movie plays inside a loader movie of
// ours, whose callbacks set and read the variables of _level0.
#pragma once

#include "Export.h"

#include <glib.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "CPageFiles.h"
#include "IFlashMovie.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitJavascriptResult WebKitJavascriptResult;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitWebContext WebKitWebContext;

class VELMORA_EXPORT CWebMovie : public IFlashMovie {
public:
    static constexpr LONG VERSION = 0x200000;
    static constexpr unsigned BRIDGE_TIMEOUT_MS = 2000;

    // The page and its bridge script are in pageFolder (an absolute path);
    // the page reads course files under the roots only (none given: the
    // folder of the movie given to PutMovie).
    explicit CWebMovie(const std::string& pageFolder, const std::vector<std::string>& courseRoots = {});
    ~CWebMovie() override;
    CWebMovie(const CWebMovie&) = delete;
    CWebMovie& operator=(const CWebMovie&) = delete;

    GtkWidget* GetWidget() const;

    void PutMovie(const CString& address) override;
    void Play() override;
    void PutScaleMode(LONG mode) override { m_scaleMode = mode; }
    LONG FlashVersion() override { return VERSION; }
    void PutMenu(bool menu) override { m_menu = menu; }
    bool SetVariable(const CString& name, const CString& value) override;
    CString GetVariable(const CString& name) override;
    void MoveWindow(const RECT& rect) override;
    void SendToBottom() override {}
    void SetFSCommandHandler(FSCommandHandler handler) override { m_handler = std::move(handler); }

    // The movie's address as the page loads it (velmora://page/course/...).
    const std::string& GetMovieUri() const { return m_movieUri; }
    const CPageFiles& GetPageFiles() const { return m_files; }
    bool IsPageLoaded() const { return m_pageLoaded; }
    // The movie loaded in Ruffle (or failed: the error text).
    bool IsMovieLoaded() const { return m_movieLoaded; }
    const std::string& GetMovieError() const { return m_movieError; }
    // Navigations the page refused.
    int GetRefusedNavigations() const { return m_refused; }
    // Loads the page refused: addresses outside what it may read, and
    // requests its content policy stopped ("directive address"), in order.
    const std::vector<std::string>& GetRefusedLoads() const { return m_refusedLoads; }
    // Runs script in the page and waits for its text result; false on an
    // error or after the time-out.
    bool RunScript(const std::string& script, std::string* result, unsigned timeoutMs = BRIDGE_TIMEOUT_MS);
    // A script callback of the movie by name with text arguments.
    bool CallMovie(const std::string& name, const std::vector<std::string>& args, std::string* value);

private:
    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, gpointer self);
    static void OnLoadChanged(WebKitWebView*, int event, gpointer self);
    static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
    static gboolean DispatchCommands(gpointer self);
    void ScheduleDispatch();
    void StartMovie();

    CPageFiles m_files;
    bool m_rootsGiven = false;
    std::vector<unsigned char> m_loader;
    WebKitWebContext* m_context = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    std::string m_pageUri;
    std::string m_publicPath;
    std::string m_token;
    std::string m_movieUri;
    std::string m_movieBase;
    std::vector<std::string> m_refusedLoads;
    LONG m_scaleMode = 0;
    bool m_menu = true;
    bool m_playRequested = false;
    bool m_started = false;
    bool m_pageLoaded = false;
    bool m_movieLoaded = false;
    std::string m_movieError;
    int m_refused = 0;
    int m_bridgeDepth = 0;
    unsigned m_dispatchSource = 0;
    std::deque<std::pair<CString, CString>> m_commands;
    FSCommandHandler m_handler;
};
