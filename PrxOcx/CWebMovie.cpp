/*
 * Plays a course movie inside a web view. The constructor builds a private web context whose
 * custom scheme serves only the page, an in-memory loader movie and files under the course roots,
 * injects a bridge script carrying a random token, and starts loading the page. PutMovie turns a
 * path or file URI into an address under that scheme, and Play (or the first finished load after
 * Play) calls StartMovie, which asks the page's script to load it. Later requests go through
 * RunScript, which spins the main loop until the script answers or the time-out passes. Page
 * messages count only with the token, and their FSCommands are queued and handed to the handler
 * from an idle callback once no bridge call is waiting.
 */
#include "CWebMovie.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "MovieWriter.h"
#include "PageText.h"
#include "PathMap.h"
#include "PrxTrace.h"

namespace {

// Source name passed to every PrxTrace call in this file.
constexpr char kSource[] = "PrxOcxPage";

// The page's content policy: no network origin, scripts only from the page's
// files and the player's code (WebAssembly), none made from text.
constexpr char kContentPolicy[] =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'self' data: blob:; "
    "media-src 'self' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; worker-src 'self' blob:; "
    "frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'";

// Reads the whole file as raw bytes into one string; the constructor uses it for the bridge
// script.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A JavaScript string literal of UTF-8 text.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                g_snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    // U+2028 and U+2029 end a line in older script engines.
    for (const char* separator : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        // Each three-byte separator is replaced by its six-character escape. The search resumes at
        // the same index, which is safe because the escape contains none of the separator's bytes.
        for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at))
            out.replace(at, 3, separator[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
    return out + "\"";
}

// 32 hex digits from four 32-bit draws of the random device. The bridge script receives it, and
// OnScriptMessage drops any message that does not carry it back.
std::string Token()
{
    std::random_device device;
    std::string out;
    for (int i = 0; i < 4; ++i) {
        char buffer[16];
        g_snprintf(buffer, sizeof buffer, "%08x", device());
        out += buffer;
    }
    return out;
}

// Gives an empty string when the property is missing or is not a string, so a message without a
// token never equals m_token.
std::string PropertyText(JSCValue* object, const char* name)
{
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string out;
    if (value && jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        out = text ? text : "";
        g_free(text);
    }
    if (value) g_object_unref(value);
    return out;
}

// One script call; a call given up after the time-out is freed by its answer.
struct ScriptCall {
    bool done = false;
    bool ok = false;
    bool abandoned = false;
    std::string text;
};

// Runs on the main loop when the evaluation ends. If RunScript has already given up, nobody will
// read the result, so this finishes the evaluation, drops the value and frees the call. Otherwise
// a string result is stored with ok set, while any other result or an error leaves ok false. done
// is set last, which ends RunScript's wait.
void OnScriptDone(GObject* view, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<ScriptCall*>(data);
    if (call->abandoned) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        if (value) g_object_unref(value);
        delete call;
        return;
    }
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) {
        if (jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            call->text = text ? text : "";
            g_free(text);
            call->ok = true;
        }
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    call->done = true;
}

}  // namespace

CWebMovie::CWebMovie(const std::string& pageFolder, const std::vector<std::string>& courseRoots)
    : m_files(pageFolder), m_token(Token())
{
    // A trailing slash is added so "bridge.js" can be appended, e.g. "/opt/page" becomes
    // "/opt/page/bridge.js"; an empty folder stays empty.
    const std::string folder = pageFolder.empty() || pageFolder.back() == '/' ? pageFolder : pageFolder + "/";
    for (const auto& root : courseRoots) {
        // One accepted root is enough to set m_rootsGiven. If none is accepted, PutMovie later
        // adds the movie's own folder as the root.
        if (m_files.AddRoot(root)) m_rootsGiven = true;
        else PrxTrace(1, kSource, __LINE__, "The course folder %s does not exist: the page cannot read it", root.c_str());
    }
    const MovieWriter::Bytes loader = MovieWriter::LoaderMovie();
    // The loader's bytes are kept here so OnSchemeRequest can serve them from memory for every
    // LOADER request.
    m_loader.assign(loader.begin(), loader.end());
    m_pageUri = std::string(CPageFiles::kOrigin) + "/page.html";
    m_publicPath = std::string(CPageFiles::kOrigin) + "/ruffle/";

    // A context of the page's own: no data kept, and our scheme the one
    // place the page reads from.
    m_context = webkit_web_context_new_ephemeral();
    // Passing this as data routes every request of the scheme to OnSchemeRequest; the scheme is
    // also registered as secure with the context's security manager.
    webkit_web_context_register_uri_scheme(m_context, CPageFiles::kScheme, OnSchemeRequest, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(m_context),
                                                          CPageFiles::kScheme);
    static const gchar* const languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(m_context, languages);

    m_content = webkit_user_content_manager_new();
    std::string bridge = ReadFile(folder + "bridge.js");
    // Every copy of the seven-character marker is replaced by the token, so the messages the
    // script posts pass OnScriptMessage's check.
    for (size_t at = bridge.find("@TOKEN@"); at != std::string::npos; at = bridge.find("@TOKEN@", at))
        bridge.replace(at, 7, m_token);
    // Injected at document start into the top frame only, so the bridge exists before any page
    // script runs and is absent from subframes.
    WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    // The signal handler is connected before the message handler is registered, so no message can
    // arrive unhandled.
    g_signal_connect(m_content, "script-message-received::velmora", G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(m_content, "velmora");

    m_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager", m_content, nullptr));
    // Sinking the floating reference makes this object the view's owner; the destructor's unref
    // balances it whatever container the host adds it to.
    g_object_ref_sink(m_view);
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
    webkit_settings_set_enable_html5_local_storage(settings, FALSE);
    webkit_settings_set_enable_html5_database(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // The page's console on standard output, for a person looking into a page.
    const char* console = g_getenv("VELMORA_PAGE_CONSOLE");
    // Console output is on only when the variable's value starts with '1'.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, console && *console == '1');
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    // The load is asynchronous. Until OnLoadChanged sets m_pageLoaded, RunScript fails and Play
    // only records the request.
    webkit_web_view_load_uri(m_view, m_pageUri.c_str());
}

CWebMovie::~CWebMovie()
{
    // The pending idle source and the connected handlers all hold this, so they are removed before
    // the object goes away.
    if (m_dispatchSource) g_source_remove(m_dispatchSource);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    webkit_user_content_manager_unregister_script_message_handler(m_content, "velmora");
    GtkWidget* widget = GTK_WIDGET(m_view);
    // The view is detached from any container the host put it in before the last reference is
    // dropped.
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
    g_object_unref(m_view);
    g_object_unref(m_content);
    g_object_unref(m_context);
}

GtkWidget* CWebMovie::GetWidget() const
{
    return GTK_WIDGET(m_view);
}

void CWebMovie::PutMovie(const CString& address)
{
    const std::string text = address.str();
    // Cleared first so a refused address leaves m_movieUri empty; StartMovie then loads nothing,
    // and m_movieError says why.
    m_movieUri.clear();
    m_movieBase.clear();
    m_movieError.clear();
    // A path or a file URI, with the query the page may add; the page
    // reaches no network.
    const size_t query = text.find('?');
    // E.g. "lesson/intro.swf?lang=en" splits into path "lesson/intro.swf" and suffix "?lang=en".
    // The suffix goes back on only after m_movieBase is taken.
    std::string path = text.substr(0, query);
    const std::string suffix = query == std::string::npos ? std::string() : text.substr(query);
    if (path.find("://") != std::string::npos) {
        // Only a file URI becomes a local path. Any other scheme, or a file URI that
        // g_filename_from_uri rejects, sets the error and returns.
        gchar* local = g_ascii_strncasecmp(path.c_str(), "file://", 7) == 0 ? g_filename_from_uri(path.c_str(), nullptr, nullptr) : nullptr;
        if (!local) {
            m_movieError = "the page reads course files only, not " + path;
            PrxTrace(2, kSource, __LINE__, "The movie cannot be loaded: %s", m_movieError.c_str());
            return;
        }
        path = local;
        g_free(local);
    } else {
        const std::u16string wide = Utf8ToU16(CString(path));
        // A plain path goes through MapPathW as UTF-16 and comes back as a local path.
        path = MapPathW(wide.c_str());
    }
    // A relative path is made absolute against the current directory, e.g. "a.swf" in "/home/u"
    // gives "/home/u/a.swf".
    if (!path.empty() && path[0] != '/') {
        gchar* current = g_get_current_dir();
        path = std::string(current) + "/" + path;
        g_free(current);
    }
    // Without roots from the host, the movie's own folder is the course's.
    if (!m_rootsGiven) {
        gchar* folder = g_path_get_dirname(path.c_str());
        (void)m_files.AddRoot(folder);
        g_free(folder);
    }
    // CheckMovie judges the file itself first. AddressOf then maps it under the scheme, and
    // returns empty when it lies outside every root.
    m_movieError = CPageFiles::CheckMovie(path);
    if (m_movieError.empty()) {
        m_movieUri = m_files.AddressOf(path);
        if (m_movieUri.empty()) m_movieError = "the movie " + path + " is outside the course folders the page may read";
    }
    if (!m_movieError.empty()) {
        PrxTrace(2, kSource, __LINE__, "The movie cannot be loaded: %s", m_movieError.c_str());
        return;
    }
    // The base is the address up to and including its last slash, e.g. ".../course/intro.swf"
    // gives ".../course/".
    m_movieBase = m_movieUri.substr(0, m_movieUri.rfind('/') + 1);
    m_movieUri += suffix;
}

void CWebMovie::Play()
{
    // Recorded even before the page loads, so OnLoadChanged can start the movie then. The first
    // Play after loading starts the movie; later ones only resume it.
    m_playRequested = true;
    if (!m_pageLoaded) return;  // the page starts it when loaded
    if (!m_started) {
        StartMovie();
        return;
    }
    std::string ignored;
    (void)RunScript("velmoraPage.play()", &ignored);
}

void CWebMovie::StartMovie()
{
    // Set even when the movie was refused, so later Play calls send play() and never retry the
    // load.
    m_started = true;
    if (m_movieUri.empty()) return;  // refused: the error says why
    // Mode 1 gives noBorder, 2 exactFit and 3 noScale; 0 and any other value give showAll.
    const char* scale = m_scaleMode == 2 ? "exactFit" : m_scaleMode == 1 ? "noBorder" : m_scaleMode == 3 ? "noScale" : "showAll";
    std::string ignored;
    // Every text argument goes through Quote, so addresses cannot end the script's string literals
    // early. The menu flag is the only bare literal.
    if (!RunScript("velmoraPage.load(" + Quote(std::string(CPageFiles::kOrigin) + CPageFiles::kLoaderPath) + "," +
                       Quote(MovieWriter::kMovieParameter) + "," + Quote(m_movieUri) + "," + Quote(m_movieBase) + "," +
                       Quote(scale) + "," + (m_menu ? "true" : "false") + "," + Quote(m_publicPath) + ")",
                   &ignored))
        PrxTrace(2, kSource, __LINE__, "The movie %s cannot be started", m_movieUri.c_str());
}

void CWebMovie::MoveWindow(const RECT& rect)
{
    // Each side is at least one pixel, e.g. an empty rectangle requests 1×1.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), std::max<LONG>(1, rect.right - rect.left),
                                std::max<LONG>(1, rect.bottom - rect.top));
}

bool CWebMovie::RunScript(const std::string& script, std::string* result, unsigned timeoutMs)
{
    if (!m_pageLoaded) return false;
    // Allocated on the heap because the answer may arrive after this returns, in which case
    // OnScriptDone frees it.
    auto* call = new ScriptCall;
    // The depth counts nested waits. While it is above zero, DispatchCommands holds FSCommands
    // back, so the handler never runs inside a bridge call.
    ++m_bridgeDepth;
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, OnScriptDone, call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    GMainContext* context = g_main_context_default();
    while (!call->done && std::chrono::steady_clock::now() < deadline) {
        // Runs pending main-loop events without blocking and sleeps 100 µs when none were ready.
        // Page messages, other signals and nested RunScript calls can therefore run during the
        // wait.
        if (!g_main_context_iteration(context, FALSE)) g_usleep(100);
    }
    --m_bridgeDepth;
    // Only the outermost call reschedules the commands that arrived during the wait.
    if (m_bridgeDepth == 0 && !m_commands.empty()) ScheduleDispatch();
    if (!call->done) {
        // From here the call belongs to OnScriptDone, which frees it when the late answer comes.
        call->abandoned = true;
        PrxTrace(2, kSource, __LINE__, "The page did not answer within %u ms", timeoutMs);
        return false;
    }
    const bool ok = call->ok;
    if (result) *result = std::move(call->text);
    delete call;
    return ok;
}

bool CWebMovie::CallMovie(const std::string& name, const std::vector<std::string>& args, std::string* value)
{
    std::string list;
    // Arguments are quoted and joined by commas, e.g. "x" and "y" give the array ["x","y"]; no
    // arguments give [].
    for (const auto& a : args) list += (list.empty() ? "" : ",") + Quote(a);
    std::string answer;
    if (!RunScript("velmoraPage.call(" + Quote(name) + ",[" + list + "])", &answer) || answer.empty()) return false;
    // "1" and the value, or "0" and the error.
    if (value) *value = answer.substr(1);
    // The first character is the status, e.g. "1abc" yields the value "abc" and true, and "0bad"
    // yields "bad" and false. An empty answer already returned false.
    return answer[0] == '1';
}

bool CWebMovie::SetVariable(const CString& name, const CString& value)
{
    // The name is converted with LoaderPath because the loader movie's callbacks set the course
    // movie's variables.
    return CallMovie(MovieWriter::kSetVariableCallback, {MovieWriter::LoaderPath(name.str()), value.str()}, nullptr);
}

CString CWebMovie::GetVariable(const CString& name)
{
    std::string value;
    // Any failure gives an empty CString, the same as an empty value.
    if (!CallMovie(MovieWriter::kGetVariableCallback, {MovieWriter::LoaderPath(name.str())}, &value)) return CString();
    return CString(value);
}

void CWebMovie::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!message || !jsc_value_is_object(message)) return;
    // Only our page's top frame knows the token.
    const char* uri = webkit_web_view_get_uri(self->m_view);
    // Both the token and the view's current address must match, so messages from a page the view
    // navigated to are ignored.
    if (PropertyText(message, "token") != self->m_token || !uri || self->m_pageUri != uri) return;
    const std::string kind = PropertyText(message, "kind");
    if (kind == "fscommand") {
        // Queued with fields a and b and run later from an idle callback, never inside this
        // signal.
        self->m_commands.emplace_back(CString(PropertyText(message, "a")), CString(PropertyText(message, "b")));
        self->ScheduleDispatch();
    } else if (kind == "loaded") {
        self->m_movieLoaded = true;
    } else if (kind == "refused") {
        // Stored as the two fields joined by a space, e.g. a directive and the address it stopped.
        self->m_refusedLoads.push_back(PropertyText(message, "a") + " " + PropertyText(message, "b"));
        PrxTrace(1, kSource, __LINE__, "The page's policy refused %s", self->m_refusedLoads.back().c_str());
    } else if (kind == "error") {
        self->m_movieError = PropertyText(message, "a");
        PrxTrace(2, kSource, __LINE__, "The movie cannot be loaded: %s", self->m_movieError.c_str());
    }
}

void CWebMovie::ScheduleDispatch()
{
    // At most one idle source is pending; a nonzero id means one is already scheduled.
    if (!m_dispatchSource) m_dispatchSource = g_idle_add_full(G_PRIORITY_DEFAULT, DispatchCommands, this, nullptr);
}

gboolean CWebMovie::DispatchCommands(gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    // Cleared first, so a handler that raises more commands can schedule a new pass.
    self->m_dispatchSource = 0;
    // Commands wait while a bridge call is in progress; its end reschedules.
    while (self->m_bridgeDepth == 0 && !self->m_commands.empty()) {
        // Copied and popped before the handler runs, so the handler may queue more commands
        // without disturbing this entry. The depth is checked again on each turn.
        auto [command, args] = self->m_commands.front();
        self->m_commands.pop_front();
        if (self->m_handler) self->m_handler(command, args);
    }
    return G_SOURCE_REMOVE;
}

gboolean CWebMovie::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    // Responses are not judged here; returning FALSE leaves them to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // Only the navigation to the page's own address is allowed, and only before its first load
        // finishes. After that even a reload of the page is refused.
        if (uri && self->m_pageUri == uri && !self->m_pageLoaded) return FALSE;
    }
    // Away from the page, or a new window: refused.
    ++self->m_refused;
    PrxTrace(1, kSource, __LINE__, "Navigation refused");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void CWebMovie::OnLoadChanged(WebKitWebView*, int event, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    // Only the first finished load counts; later finish events change nothing.
    if (event != WEBKIT_LOAD_FINISHED || self->m_pageLoaded) return;
    self->m_pageLoaded = true;
    // Starts a movie that Play asked for before the page had loaded.
    if (self->m_playRequested && !self->m_started) self->StartMovie();
}

void CWebMovie::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // One origin: velmora://page.
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    std::string file, reason = "outside the page and the course folders";
    CPageFiles::KIND kind = CPageFiles::NONE;
    // Only host "page", in any case, is resolved. A URI that does not parse, or any other host,
    // stays NONE with the default reason.
    if (host && g_ascii_strcasecmp(host, "page") == 0) kind = self->m_files.Resolve(g_uri_get_path(parsed), &file, &reason);
    if (parsed) g_uri_unref(parsed);
    // A movie the player would inflate beyond what a course movie can be,
    // whichever movie loads it, is not served.
    if (kind == CPageFiles::FILE) {
        // The length check applies to every file served, so it also covers files the movie itself
        // requests.
        if (std::string why = CPageFiles::CheckMovieLength(file); !why.empty()) {
            kind = CPageFiles::NONE;
            reason = std::move(why);
        }
    }

    GInputStream* stream = nullptr;
    const char* type = "application/x-shockwave-flash";
    gint64 length = 0;
    // The loader comes from memory, so its length is exact.
    if (kind == CPageFiles::LOADER) {
        GBytes* bytes = g_bytes_new(self->m_loader.data(), self->m_loader.size());
        stream = g_memory_input_stream_new_from_bytes(bytes);
        length = static_cast<gint64>(self->m_loader.size());
        g_bytes_unref(bytes);
    } else if (kind == CPageFiles::FILE) {
        GFile* handle = g_file_new_for_path(file.c_str());
        GError* error = nullptr;
        GFileInfo* info = g_file_query_info(handle, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        GFileInputStream* in = g_file_read(handle, nullptr, &error);
        if (in) {
            stream = G_INPUT_STREAM(in);
            // -1 tells WebKit the length is unknown when the size query failed.
            length = info ? g_file_info_get_size(info) : -1;
            type = CPageFiles::MimeType(file);
        } else {
            // The GIO error message replaces the default reason.
            reason = error ? error->message : "cannot be read";
        }
        if (error) g_error_free(error);
        if (info) g_object_unref(info);
        g_object_unref(handle);
    }
    if (!stream) {
        // Every refusal is recorded in m_refusedLoads and finished with a permission-denied error,
        // so the page sees a failed load.
        self->m_refusedLoads.push_back(std::string(uri ? uri : "") + " " + reason);
        PrxTrace(1, kSource, __LINE__, "The page may not read %s: %s", uri ? uri : "", reason.c_str());
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "%s", reason.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_content_type(response, type);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    // The page runs only its own scripts and the player's code, and sends no
    // request anywhere but to this scheme.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Each served response carries the same policy. The CORS header admits only the page's own
    // origin.
    soup_message_headers_append(headers, "Content-Security-Policy", kContentPolicy);
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", CPageFiles::kOrigin);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The local references are dropped once the request has been finished with the response.
    g_object_unref(response);
    g_object_unref(stream);
}
