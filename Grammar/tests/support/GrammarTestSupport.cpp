/*
 * Shares state between a test and the code it loads: Record appends to an event log that the test
 * reads with Events and empties with ClearEvents, SetScript stores the text that fakes read back
 * through Script, and a gate can hold threads. One mutex guards all of it. A thread in WaitAtGate
 * counts itself as waiting and blocks while the gate is closed. WaitUntilSomeoneAtGate lets the
 * test block until that count is above zero, so it can act before calling OpenGate.
 */
#include "GrammarTestSupport.h"

#include <condition_variable>
#include <mutex>

namespace GrammarTestSupport {

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
std::vector<std::string> g_events;
// The gate starts open, so WaitAtGate returns at once unless CloseGate has run first.
bool g_gateOpen = true;
int g_waiting = 0;
std::string g_script;

}  // namespace

void Record(const std::string& event)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_events.push_back(event);
}

std::vector<std::string> Events()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_events;
}

void ClearEvents()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_events.clear();
}

void WaitAtGate()
{
    std::unique_lock<std::mutex> lock(g_lock);
    ++g_waiting;
    // This wakes WaitUntilSomeoneAtGate, whose condition has just become true; a thread waiting
    // for the gate rechecks and goes back to sleep.
    g_changed.notify_all();
    g_changed.wait(lock, [] { return g_gateOpen; });
    --g_waiting;
}

void OpenGate()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_gateOpen = true;
    g_changed.notify_all();
}

void CloseGate()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // No notify is needed: closing makes no waiting condition true.
    g_gateOpen = false;
}

void WaitUntilSomeoneAtGate()
{
    std::unique_lock<std::mutex> lock(g_lock);
    g_changed.wait(lock, [] { return g_waiting > 0; });
}

void SetScript(const std::string& script)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_script = script;
}

std::string Script()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_script;
}

}  // namespace GrammarTestSupport
