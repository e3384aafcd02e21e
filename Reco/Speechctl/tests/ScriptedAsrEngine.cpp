// A test engine library: every operation of the engine, each logging its
// call and answering what the test scripted (by default 0, or a handle for
// the opening calls), with a list of users and the two English languages.
// Like an engine that decodes on its own thread, it reports to the thread
// that opened the recogniser through a window of that thread: a test posts
// a status, an error or a notification from any thread and the callback runs
// when the opener's thread runs its messages.
// Built without asrDbClose (SCRIPTED_WITHOUT_DB_CLOSE) for the test of a
// library that lacks an operation.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "AsrEngine.h"
#include "WindowMessages.h"

#define ASR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::string g_log;                       // one line per call: name(arguments)
std::map<std::string, DWORD> g_results;  // scripted results by operation
std::vector<std::string> g_users;
std::set<std::string> g_languages = {"British English", "American English"};

// The opened recogniser: its callbacks, the window its reports go through,
// the state it is in.
constexpr DWORD kRecogniser = 2001;
constexpr UINT kStatusMessage = WM_APP + 1, kErrorMessage = WM_APP + 2, kNotifyMessage = WM_APP + 3;
AsrErrorCallback g_onError = nullptr;
AsrStatusCallback g_onStatus = nullptr;
AsrNotifyCallback g_onNotify = nullptr;
void* g_userData = nullptr;
HWND g_window = nullptr;
DWORD g_state = 4;
// What notifications answer: item 3's bytes and the result records (text,
// score); the bytes fed; whether a start and a stop report as an engine does.
std::string g_item3;
std::vector<std::pair<std::string, WORD>> g_records;
std::string g_fed;
bool g_runs = false;

LRESULT ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kStatusMessage:
        if (g_onStatus) g_onStatus(kRecogniser, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        return 0;
    case kErrorMessage:
        if (g_onError) g_onError(0, 0, static_cast<DWORD>(wParam));
        return 0;
    case kNotifyMessage:
        if (g_onNotify) g_onNotify(static_cast<DWORD>(wParam), kRecogniser, static_cast<DWORD>(lParam), 0, g_userData);
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

// The class keeps the platform's own procedure (this library may be unloaded
// while the class stays registered); each window gets ours.
HWND OpenReportWindow()
{
    WNDCLASS windowClass{0, &DefWindowProc, "ScriptedAsrWnd"};
    (void)RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, "ScriptedAsrWnd", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    if (window) (void)SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportProc));
    return window;
}

void CloseReportWindow()
{
    if (!g_window) return;
    if (!DestroyWindow(g_window)) (void)ReleaseWindowHandle(g_window);
    g_window = nullptr;
}

std::string Text(const char* s) { return s ? s : "(null)"; }

// Logs the call and gives its scripted result (otherwise fallback).
ASRRESULT Answer(const char* name, const std::string& args, ASRRESULT fallback = 0)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_log += std::string(name) + "(" + args + ")\n";
    const auto found = g_results.find(name);
    return found != g_results.end() ? found->second : fallback;
}

std::string Args(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

std::string N(long long v) { return std::to_string(v); }

// A list of names, each ending with a 0 byte, the list with an empty name.
ASRRESULT Fill(const std::string& list, void* buffer, DWORD* size)
{
    if (!size) return 11;
    if (!buffer) {
        *size = static_cast<DWORD>(list.size());
        return 0;
    }
    if (*size < list.size()) return 11;
    std::memcpy(buffer, list.data(), list.size());
    return 0;
}

}  // namespace

// The test's handles on the engine: forget everything, read the calls made,
// make an operation answer code, and the users and languages it knows.
ASR_EXPORT void ScriptedAsrReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_log.clear();
    g_results.clear();
    g_users.clear();
    g_languages = {"British English", "American English"};
    g_state = 4;
    g_item3.clear();
    g_records.clear();
    g_fed.clear();
    g_runs = false;
}
// A results notification's answers: item 3 (kind, then the count at 4) and
// one record per line "score text"; quality (or other item-3 bytes) as given.
ASR_EXPORT void ScriptedAsrSetNotification(const char* item3, DWORD item3Size, const char* records)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_item3.assign(item3 ? item3 : "", item3 ? item3Size : 0);
    g_records.clear();
    std::string rest = records ? records : "";
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        g_records.emplace_back(line.substr(space + 1), static_cast<WORD>(std::stoul(line.substr(0, space))));
    }
}
// Runs report as an engine's: a start Run (6), a stop the results
// notification 5001 when records are set, then Idle (4).
ASR_EXPORT void ScriptedAsrReportRuns(BOOL on)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_runs = on != FALSE;
}
// The bytes fed since the reset.
ASR_EXPORT const char* ScriptedAsrFed(DWORD* size)
{
    std::lock_guard<std::mutex> hold(g_lock);
    static std::string copy;
    copy = g_fed;
    if (size) *size = static_cast<DWORD>(copy.size());
    return copy.data();
}
// Reports from any thread, run on the opener's thread: a status (the engine
// is then in that state), an error, a notification of a kind.
ASR_EXPORT BOOL ScriptedAsrPostStatus(DWORD state, DWORD detail)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_state = state;
    return PostMessage(g_window, kStatusMessage, state, detail);
}
ASR_EXPORT BOOL ScriptedAsrPostError(DWORD code)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return PostMessage(g_window, kErrorMessage, code, 0);
}
ASR_EXPORT BOOL ScriptedAsrPostNotify(DWORD notification, DWORD kind)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return PostMessage(g_window, kNotifyMessage, notification, kind);
}
ASR_EXPORT const char* ScriptedAsrLog()
{
    std::lock_guard<std::mutex> hold(g_lock);
    static std::string copy;
    copy = g_log;
    return copy.c_str();
}
ASR_EXPORT void ScriptedAsrAnswer(const char* name, DWORD code)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_results[name] = code;
}
ASR_EXPORT void ScriptedAsrAddUser(const char* name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_users.push_back(name);
}

ASR_EXPORT ASRRESULT asrDbOpen(const char* name) { return Answer("asrDbOpen", Text(name), 1001); }
#ifndef SCRIPTED_WITHOUT_DB_CLOSE
ASR_EXPORT ASRRESULT asrDbClose(DWORD db) { return Answer("asrDbClose", N(db)); }
#endif
ASR_EXPORT ASRRESULT asrDbQuery(DWORD db, DWORD item, void* buffer, DWORD* size)
{
    const ASRRESULT r = Answer("asrDbQuery", Args({N(db), N(item), buffer ? "buffer" : "null"}));
    if (r != 0) return r;
    std::string list;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        for (const std::string& u : g_users) list += u + '\0';
    }
    list += '\0';
    return Fill(list, buffer, size);
}
ASR_EXPORT ASRRESULT asrDbQueryLanguage(DWORD db, const char* language, DWORD item, void* buffer, DWORD* size)
{
    const ASRRESULT r = Answer("asrDbQueryLanguage", Args({N(db), Text(language), N(item), buffer ? "buffer" : "null"}));
    if (r != 0) return r;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!language || !g_languages.count(language)) return 12;
    }
    return Fill("data", buffer, size);
}
ASR_EXPORT ASRRESULT asrUsrCreate(DWORD db, const char* user)
{
    const ASRRESULT r = Answer("asrUsrCreate", Args({N(db), Text(user)}));
    if (r == 0 && user) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_users.push_back(user);
    }
    return r;
}
ASR_EXPORT ASRRESULT asrUsrRegister(DWORD db, const char* user, DWORD reserved, const char* language)
{
    return Answer("asrUsrRegister", Args({N(db), Text(user), N(reserved), Text(language)}));
}
ASR_EXPORT ASRRESULT asrUsrEnable(DWORD db, const char* user, const char* language, DWORD enable)
{
    return Answer("asrUsrEnable", Args({N(db), Text(user), Text(language), N(enable)}));
}
ASR_EXPORT ASRRESULT asrUsrDelete(DWORD db, const char* user)
{
    const ASRRESULT r = Answer("asrUsrDelete", Args({N(db), Text(user)}));
    if (r == 0 && user) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_users.erase(std::remove(g_users.begin(), g_users.end(), std::string(user)), g_users.end());
    }
    return r;
}
ASR_EXPORT ASRRESULT asrRecOpenEx(DWORD db, const char* platform, DWORD reserved, AsrErrorCallback onError,
                                  AsrStatusCallback onStatus, AsrNotifyCallback onNotify, void* userData)
{
    const ASRRESULT r = Answer("asrRecOpenEx", Args({N(db), Text(platform), N(reserved), onError ? "error" : "null",
                                                     onStatus ? "status" : "null", onNotify ? "notify" : "null",
                                                     userData ? "object" : "null"}),
                               kRecogniser);
    if (r == kRecogniser) {
        std::lock_guard<std::mutex> hold(g_lock);
        CloseReportWindow();
        g_onError = onError;
        g_onStatus = onStatus;
        g_onNotify = onNotify;
        g_userData = userData;
        g_window = OpenReportWindow();
    }
    return r;
}
ASR_EXPORT ASRRESULT asrRecClose(DWORD r)
{
    const ASRRESULT result = Answer("asrRecClose", N(r));
    std::lock_guard<std::mutex> hold(g_lock);
    CloseReportWindow();
    return result;
}
ASR_EXPORT ASRRESULT asrRecSetMode(DWORD r, DWORD mode) { return Answer("asrRecSetMode", Args({N(r), N(mode)})); }
ASR_EXPORT ASRRESULT asrRecSetParam(DWORD r, DWORD parameter, const void* value, DWORD size)
{
    const long long v = value && size == 4 ? *static_cast<const LONG*>(value) : -999;
    return Answer("asrRecSetParam", Args({N(r), N(parameter), N(v), N(size)}));
}
ASR_EXPORT ASRRESULT asrRecAcqOpenEx(DWORD r, const WAVEFORMATEX* format, DWORD source)
{
    const std::string f = format == kAsrOwnInput ? "-1"
                          : format ? N(format->wFormatTag) + "/" + N(format->nChannels) + "/" + N(format->nSamplesPerSec) +
                                         "/" + N(format->nAvgBytesPerSec) + "/" + N(format->nBlockAlign) + "/" +
                                         N(format->wBitsPerSample)
                                   : "null";
    return Answer("asrRecAcqOpenEx", Args({N(r), f, N(source)}));
}
ASR_EXPORT ASRRESULT asrRecAcqClose(DWORD r) { return Answer("asrRecAcqClose", N(r)); }
ASR_EXPORT ASRRESULT asrRecAcqWaveBuffer(DWORD r, const void* samples, DWORD bytes)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (samples && bytes) g_fed.append(static_cast<const char*>(samples), bytes);
    }
    return Answer("asrRecAcqWaveBuffer", Args({N(r), N(bytes)}));
}
ASR_EXPORT ASRRESULT asrRecStart(DWORD r, DWORD a, DWORD b)
{
    const ASRRESULT result = Answer("asrRecStart", Args({N(r), N(a), N(b)}));
    std::lock_guard<std::mutex> hold(g_lock);
    if (result == 0 && g_runs) {
        g_state = 6;
        (void)PostMessage(g_window, kStatusMessage, 6, 0);
    }
    return result;
}
ASR_EXPORT ASRRESULT asrRecStop(DWORD r)
{
    const ASRRESULT result = Answer("asrRecStop", N(r));
    std::lock_guard<std::mutex> hold(g_lock);
    if (result == 0 && g_runs && g_state == 6) {
        if (!g_item3.empty()) (void)PostMessage(g_window, kNotifyMessage, 5001, 1);
        g_state = 4;
        (void)PostMessage(g_window, kStatusMessage, 4, 0);
    }
    return result;
}
// Breaking a run brings the engine back to Idle, which it reports.
ASR_EXPORT ASRRESULT asrRecBreak(DWORD r)
{
    const ASRRESULT result = Answer("asrRecBreak", N(r));
    std::lock_guard<std::mutex> hold(g_lock);
    if (result == 0 && g_state >= 5 && g_state <= 7) {
        g_state = 4;
        (void)PostMessage(g_window, kStatusMessage, 4, 0);
    }
    return result;
}
ASR_EXPORT ASRRESULT asrRecGetState(DWORD r, DWORD* state)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (state) *state = g_state;
    }
    return Answer("asrRecGetState", N(r));
}
ASR_EXPORT ASRRESULT asrRecCtxActivate(DWORD r, const AsrActivation*, DWORD count, DWORD)
{
    return Answer("asrRecCtxActivate", Args({N(r), N(count)}));
}
ASR_EXPORT ASRRESULT asrRecSetActiveWords(DWORD r, DWORD context, DWORD kind, DWORD, const char* names)
{
    std::string list;
    for (const char* n = names; n && *n; n += std::strlen(n) + 1) list += std::string(list.empty() ? "" : " ") + n;
    return Answer("asrRecSetActiveWords", Args({N(r), N(context), N(kind), list}));
}
ASR_EXPORT ASRRESULT asrCtxOpenTemp(DWORD db, const char* user, const char* language, const char* syntax)
{
    return Answer("asrCtxOpenTemp", Args({N(db), Text(user), Text(language), Text(syntax)}), 3001);
}
ASR_EXPORT ASRRESULT asrCtxOpen(DWORD db, const char* user, const char* context, DWORD mode)
{
    return Answer("asrCtxOpen", Args({N(db), Text(user), Text(context), N(mode)}), 3002);
}
ASR_EXPORT ASRRESULT asrCtxClose(DWORD context, DWORD) { return Answer("asrCtxClose", N(context)); }
ASR_EXPORT ASRRESULT asrCtxDelete(DWORD db, const char* user, const char* context)
{
    return Answer("asrCtxDelete", Args({N(db), Text(user), Text(context)}));
}
// A word is known by its spelling unless it is "zzz".
ASR_EXPORT ASRRESULT asrCtxAddWordEx(DWORD context, DWORD, const char* className, const char* word, DWORD, DWORD,
                                     const char* transcription, DWORD)
{
    const ASRRESULT r = Answer("asrCtxAddWordEx", Args({N(context), Text(className), Text(word), Text(transcription)}));
    if (r == 0 && !transcription && word && std::string(word) == "zzz") return 15;
    return r;
}
ASR_EXPORT ASRRESULT asrCtxAddClassWord(DWORD context, const char* className, const char* word)
{
    return Answer("asrCtxAddClassWord", Args({N(context), Text(className), Text(word)}));
}
ASR_EXPORT ASRRESULT asrCtxCompileGrammar(DWORD db, const char* user, const char* language, DWORD, const char* compiler,
                                          const char* path, const char* context, DWORD)
{
    return Answer("asrCtxCompileGrammar", Args({N(db), Text(user), Text(language), Text(compiler), Text(path), Text(context)}));
}
// The pronunciation of "apple"; none for any other word.
ASR_EXPORT ASRRESULT asrCtxGetTranscription(DWORD context, const char* className, const char* word, char* buffer,
                                            DWORD* size)
{
    const ASRRESULT r = Answer("asrCtxGetTranscription", Args({N(context), Text(className), Text(word)}));
    if (r != 0) return r;
    if (!word || std::string(word) != "apple") {
        if (size) *size = 0;
        return 0;
    }
    return Fill(std::string("AE P AH L") + '\0', buffer, size);
}
ASR_EXPORT ASRRESULT asrDictOpen(DWORD db, const char* language, const char* name, DWORD)
{
    return Answer("asrDictOpen", Args({N(db), Text(language), Text(name)}), 4001);
}
ASR_EXPORT ASRRESULT asrNotifyQuery(DWORD notification, DWORD item, const void* request, DWORD requestSize, void* buffer,
                                    DWORD* size)
{
    const ASRRESULT r = Answer("asrNotifyQuery", Args({N(notification), N(item)}));
    if (r != 0) return r;
    std::lock_guard<std::mutex> hold(g_lock);
    if (item == 3) return g_item3.empty() ? 0 : Fill(g_item3, buffer, size);
    if (item != 4 || !request || requestSize < 2) return 2;
    const auto* q = static_cast<const unsigned char*>(request);
    const size_t index = q[0] | (q[1] << 8);
    if (index >= g_records.size()) return 20;
    std::string record(20, '\0');
    record[18] = static_cast<char>(g_records[index].second & 0xFF);
    record[19] = static_cast<char>(g_records[index].second >> 8);
    record += g_records[index].first + '\0';
    return Fill(record, buffer, size);
}
ASR_EXPORT ASRRESULT asrNotifyRelease(DWORD notification) { return Answer("asrNotifyRelease", N(notification)); }
// The text of error 5 ("database busy", and "x" for 6: too short to use);
// for any other code the size query fails.
ASR_EXPORT ASRRESULT asrErrorText(DWORD a, DWORD b, DWORD code, char* buffer, DWORD* size)
{
    const ASRRESULT r = Answer("asrErrorText", Args({N(a), N(b), N(code)}), code == 5 || code == 6 ? 0 : 1);
    if (r != 0) return r;
    return Fill(std::string(code == 5 ? "database busy" : "x") + '\0', buffer, size);
}
// The detail the status callback was given stays.
ASR_EXPORT ASRRESULT asrStatusDetail(DWORD r, DWORD* detail)
{
    (void)detail;
    return Answer("asrStatusDetail", N(r));
}

// Each operation has the type the binding gives it.
#ifndef SCRIPTED_WITHOUT_DB_CLOSE
#define ASR_CHECK(ordinal, name, parameters) static_assert(std::is_same_v<decltype(&::name), name##_t>, #name);
ASR_OPERATIONS(ASR_CHECK)
#undef ASR_CHECK
#endif
