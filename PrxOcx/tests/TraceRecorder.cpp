// The trace library of the page's tests: it keeps every trace it is sent. Its
// exports are named as those of the dictionary tests' trace library.
#include <cstdio>
#include <mutex>
#include <string>

#define TRACE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex g_lock;
std::string g_text;    // "level|source|line|text\n" per trace
std::string g_errors;  // the same, level 2 only
int g_inits = 0;
}  // namespace

TRACE_EXPORT void TraceInit(int, int)
{
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_inits;
}

TRACE_EXPORT void TraceClose() {}
TRACE_EXPORT void TraceShowTraceList(int) {}

TRACE_EXPORT void TraceMessage(int level, const char* source, int line, const char* text)
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d", line);
    std::lock_guard<std::mutex> guard(g_lock);
    std::string record = char('0' + (level & 7)) + std::string("|") + (source ? source : "") + "|" + numbers + "|" +
                         (text ? text : "") + "\n";
    g_text += record;
    if (level == 2) g_errors += record;
}

TRACE_EXPORT const char* TraceSampleMessages()
{
    std::lock_guard<std::mutex> guard(g_lock);
    static std::string copy;
    copy = g_text;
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
    g_text.clear();
    g_errors.clear();
}

TRACE_EXPORT int TraceSampleInits()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_inits;
}
