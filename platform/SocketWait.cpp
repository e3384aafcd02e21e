/*
 * Polls one descriptor for reading or writing and turns the result into a SocketWaitResult.
 */
#include "SocketWait.h"

#include <poll.h>

#include <cerrno>

SocketWaitResult WaitForSocketOrMessage(int fd, bool forWrite, int timeoutMs)
{
    pollfd p{};
    p.fd = fd;
    p.events = static_cast<short>(forWrite ? POLLOUT : POLLIN);
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0) return SocketWaitResult::Ready;  // errors and hang-ups too: the call reports them
        if (n == 0) return SocketWaitResult::Woken;
        // A signal restarts the poll; any other error is Failed.
        if (errno != EINTR) return SocketWaitResult::Failed;
    }
}
