// Load and unload of the library: what the Windows build did in its process
// attach and detach.
#include "MailAccounts.h"
#include "MailLog.h"
#include "MailsSession.h"

namespace {

// A worker must not run by then: every session still registered is freed.
struct Unload {
    ~Unload() { FreeAllSessions(); }
};

__attribute__((constructor)) void PostbridgeLoad()
{
    SetUpMailLog();
    LoadMailAccounts();
    // The registry is built now and the unload after it, so the unload runs
    // first when the library's statics are destroyed.
    GetSessionCount();
    static Unload unload;
}

}  // namespace
