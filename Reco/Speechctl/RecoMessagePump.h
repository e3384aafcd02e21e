// Where the recogniser's thread waits for the engine: the engine's callbacks
// reach that thread as messages, which a wait must let run.
#pragma once

#include "Types.h"

// Runs the calling thread's pending messages, waiting at most timeoutMs for
// one; false when none came.
bool PumpRecoMessages(DWORD timeoutMs);
