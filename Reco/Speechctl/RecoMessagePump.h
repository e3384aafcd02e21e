// Where the recogniser's thread waits for the engine: the engine's callbacks
// reach that thread as window messages, which a wait must let run.
#pragma once

#include <functional>

#include "Types.h"

// Runs the calling thread's messages (windows, sent messages, timers) until
// done answers true (tested before each message) or timeoutMs pass; true when
// done. A message without window, which the client's own loop expects, is
// traced "PostThreadMessage !" and posted back to this thread once the wait
// is over, in the order it came, so it runs after the wait and the wait does
// not meet it again.
bool PumpRecoMessages(const std::function<bool()>& done, DWORD timeoutMs);
