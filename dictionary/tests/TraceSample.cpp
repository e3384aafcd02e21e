// A trace library for the tests: it keeps the texts it is sent.
#include <mutex>
#include <string>

#define TRACE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::string g_messages;  // each text followed by '\n'
std::string g_errors;    // level 2: "source: text\n"
int g_inits = 0;

}  // namespace

TRACE_EXPORT void TraceInit(int, int)
{
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_inits;
}

TRACE_EXPORT void TraceClose() {}

TRACE_EXPORT void TraceMessage(int level, const char* source, int line, const char* text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (level == 0 && source && line > 0 && text) g_messages += std::string(text) + "\n";
    if (level == 2 && source && line > 0 && text) g_errors += std::string(source) + ": " + text + "\n";
}

TRACE_EXPORT void TraceShowTraceList(int) {}

// What the tests read: the texts received so far, the errors, and the count of TraceInit calls.
TRACE_EXPORT const char* TraceSampleMessages()
{
    std::lock_guard<std::mutex> guard(g_lock);
    static std::string copy;
    copy = g_messages;
    return copy.c_str();
}

TRACE_EXPORT const char* TraceSampleErrors()
{
    std::lock_guard<std::mutex> guard(g_lock);
    static std::string copy;
    copy = g_errors;
    return copy.c_str();
}

TRACE_EXPORT void TraceSampleClear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_messages.clear();
    g_errors.clear();
}

TRACE_EXPORT int TraceSampleInits()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_inits;
}
