// The trace library of the page's tests: it keeps every trace it is sent.
#include <mutex>
#include <string>

#define TRACE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex g_lock;
std::string g_text;  // "level|source|line|text\n" per trace
}  // namespace

TRACE_EXPORT void TraceInit(int, int) {}
TRACE_EXPORT void TraceClose() {}
TRACE_EXPORT void TraceShowTraceList(int) {}

TRACE_EXPORT void TraceMessage(int level, const char* source, int line, const char* text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_text += std::to_string(level) + "|" + (source ? source : "") + "|" + std::to_string(line) + "|" + (text ? text : "") + "\n";
}

TRACE_EXPORT const char* TraceRecorderText()
{
    std::lock_guard<std::mutex> guard(g_lock);
    static std::string copy;
    copy = g_text;
    return copy.c_str();
}

TRACE_EXPORT void TraceRecorderClear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_text.clear();
}
