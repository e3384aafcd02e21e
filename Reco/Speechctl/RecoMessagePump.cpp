/*
 * Runs the calling thread's messages through PumpMessagesUntil and collects every message the pump
 * hands to its callback. Once the wait ends it reposts them to the same thread, and a failed
 * repost is only traced.
 */
#include "RecoMessagePump.h"

#include <vector>

#include "Process.h"
#include "RecoTrace.h"
#include "WindowMessages.h"

namespace {
const char kTraceUnit[] = "Duze1602.cpp";
}

bool PumpRecoMessages(const std::function<bool()>& done, DWORD timeoutMs)
{
    std::vector<MSG> kept;
    const bool reached = PumpMessagesUntil(done, timeoutMs, [&kept](const MSG& msg) {
        RECO_TRACE('M', "PostThreadMessage !");
        kept.push_back(msg);
    }) != FALSE;
    const DWORD self = GetCurrentThreadId();
    for (const MSG& msg : kept)
        if (!PostThreadMessage(self, msg.message, msg.wParam, msg.lParam))
            RECO_TRACE('W', "PostThreadMessage failed");
    return reached;
}
