#include "CWebMovie.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "PageText.h"
#include "PathMap.h"
#include "PrxTrace.h"

namespace {

constexpr char kSource[] = "PrxOcxPage";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FileUri(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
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
        for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at))
            out.replace(at, 3, separator[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
    return out + "\"";
}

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

CWebMovie::CWebMovie(const std::string& pageFolder) : m_token(Token())
{
    const std::string folder = pageFolder.empty() || pageFolder.back() == '/' ? pageFolder : pageFolder + "/";
    m_pageUri = FileUri(folder + "page.html");
    m_publicPath = FileUri(folder + "node_modules/@ruffle-rs/ruffle") + "/";

    m_content = webkit_user_content_manager_new();
    std::string bridge = ReadFile(folder + "bridge.js");
    for (size_t at = bridge.find("@TOKEN@"); at != std::string::npos; at = bridge.find("@TOKEN@", at))
        bridge.replace(at, 7, m_token);
    WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    g_signal_connect(m_content, "script-message-received::velmora", G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(m_content, "velmora");

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", m_content, nullptr));
    g_object_ref_sink(m_view);
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // The page's console on standard output, for a person looking into a page.
    const char* console = g_getenv("VELMORA_PAGE_CONSOLE");
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, console && *console == '1');
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    static const gchar* const languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(webkit_web_view_get_context(m_view), languages);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    webkit_web_view_load_uri(m_view, m_pageUri.c_str());
}

CWebMovie::~CWebMovie()
{
    if (m_dispatchSource) g_source_remove(m_dispatchSource);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    webkit_user_content_manager_unregister_script_message_handler(m_content, "velmora");
    GtkWidget* widget = GTK_WIDGET(m_view);
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
    g_object_unref(m_view);
    g_object_unref(m_content);
}

GtkWidget* CWebMovie::GetWidget() const
{
    return GTK_WIDGET(m_view);
}

void CWebMovie::PutMovie(const CString& address)
{
    const std::string text = address.str();
    if (text.find("://") != std::string::npos) {
        m_movieUri = text;
        return;
    }
    // A path, with the query the page may add.
    const size_t query = text.find('?');
    const std::u16string path = Utf8ToU16(CString(text.substr(0, query)));
    std::string mapped = MapPathW(path.c_str());
    if (!mapped.empty() && mapped[0] != '/') {
        gchar* current = g_get_current_dir();
        mapped = std::string(current) + "/" + mapped;
        g_free(current);
    }
    m_movieUri = FileUri(mapped) + (query == std::string::npos ? "" : text.substr(query));
}

void CWebMovie::Play()
{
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
    m_started = true;
    const char* scale = m_scaleMode == 2 ? "exactFit" : m_scaleMode == 1 ? "noBorder" : m_scaleMode == 3 ? "noScale" : "showAll";
    std::string ignored;
    if (!RunScript("velmoraPage.load(" + Quote(m_movieUri) + "," + Quote(scale) + "," + (m_menu ? "true" : "false") + "," +
                       Quote(m_publicPath) + ")",
                   &ignored))
        PrxTrace(2, kSource, __LINE__, "The movie %s cannot be started", m_movieUri.c_str());
}

void CWebMovie::MoveWindow(const RECT& rect)
{
    gtk_widget_set_size_request(GTK_WIDGET(m_view), std::max<LONG>(1, rect.right - rect.left),
                                std::max<LONG>(1, rect.bottom - rect.top));
}

bool CWebMovie::RunScript(const std::string& script, std::string* result, unsigned timeoutMs)
{
    if (!m_pageLoaded) return false;
    auto* call = new ScriptCall;
    ++m_bridgeDepth;
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, OnScriptDone, call);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    GMainContext* context = g_main_context_default();
    while (!call->done && std::chrono::steady_clock::now() < deadline) {
        if (!g_main_context_iteration(context, FALSE)) g_usleep(100);
    }
    --m_bridgeDepth;
    if (m_bridgeDepth == 0 && !m_commands.empty()) ScheduleDispatch();
    if (!call->done) {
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
    for (const auto& a : args) list += (list.empty() ? "" : ",") + Quote(a);
    std::string answer;
    if (!RunScript("velmoraPage.call(" + Quote(name) + ",[" + list + "])", &answer) || answer.empty()) return false;
    // "1" and the value, or "0" and the error.
    if (value) *value = answer.substr(1);
    return answer[0] == '1';
}

bool CWebMovie::SetVariable(const CString& name, const CString& value)
{
    return CallMovie("SetVariable", {name.str(), value.str()}, nullptr);
}

CString CWebMovie::GetVariable(const CString& name)
{
    std::string value;
    if (!CallMovie("GetVariable", {name.str()}, &value)) return CString();
    return CString(value);
}

void CWebMovie::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!message || !jsc_value_is_object(message)) return;
    // Only our page's top frame knows the token.
    const char* uri = webkit_web_view_get_uri(self->m_view);
    if (PropertyText(message, "token") != self->m_token || !uri || self->m_pageUri != uri) return;
    const std::string kind = PropertyText(message, "kind");
    if (kind == "fscommand") {
        self->m_commands.emplace_back(CString(PropertyText(message, "a")), CString(PropertyText(message, "b")));
        self->ScheduleDispatch();
    } else if (kind == "loaded") {
        self->m_movieLoaded = true;
    } else if (kind == "error") {
        self->m_movieError = PropertyText(message, "a");
        PrxTrace(2, kSource, __LINE__, "The movie cannot be loaded: %s", self->m_movieError.c_str());
    }
}

void CWebMovie::ScheduleDispatch()
{
    if (!m_dispatchSource) m_dispatchSource = g_idle_add_full(G_PRIORITY_DEFAULT, DispatchCommands, this, nullptr);
}

gboolean CWebMovie::DispatchCommands(gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    self->m_dispatchSource = 0;
    // Commands wait while a bridge call is in progress; its end reschedules.
    while (self->m_bridgeDepth == 0 && !self->m_commands.empty()) {
        auto [command, args] = self->m_commands.front();
        self->m_commands.pop_front();
        if (self->m_handler) self->m_handler(command, args);
    }
    return G_SOURCE_REMOVE;
}

gboolean CWebMovie::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, gpointer data)
{
    auto* self = static_cast<CWebMovie*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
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
    if (event != WEBKIT_LOAD_FINISHED || self->m_pageLoaded) return;
    self->m_pageLoaded = true;
    if (self->m_playRequested && !self->m_started) self->StartMovie();
}
