// The wait of a blocking socket call: until the socket is ready, a message
// reaches the calling thread's queue, or the time-out ends.
#pragma once

#include "Export.h"

enum class SocketWaitResult {
    Ready,  // the socket can be read (or written)
    Woken,  // a message for the thread, or the time-out
    Failed,
};

// timeoutMs < 0: no limit.
VELMORA_EXPORT SocketWaitResult WaitForSocketOrMessage(int fd, bool forWrite, int timeoutMs);
