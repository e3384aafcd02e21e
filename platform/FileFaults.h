// Injected write failures for tests: after a set number of further bytes,
// every write of the file layer fails as on a full disk, or the process ends
// at once as in a crash; after a set number of further commits, every commit
// of the atomic writer fails.
#pragma once

#include "Export.h"

#include "Types.h"

class VELMORA_EXPORT FileFaults {
public:
    // The exit status of a process ended by EndProcessAfter.
    static constexpr int kEndedStatus = 86;

    // Writes fail with diskFull once bytes more bytes have been written.
    static void FailWritesAfter(ULONGLONG bytes);
    // The write that reaches bytes more bytes writes what fits, then ends the
    // process with kEndedStatus: no destructor runs and nothing is cleaned up.
    static void EndProcessAfter(ULONGLONG bytes);
    // Commits of the atomic writer fail with diskFull, the target left as it
    // was, once commits more commits have succeeded.
    static void FailCommitsAfter(ULONGLONG commits);
    // Old files kept for a joint commit cannot be put back (KeptFile::Restore).
    static void FailRestores();
    // Writes, commits and restores succeed again.
    static void Off();
    static bool IsOn();

    // For the file layer: how many of count bytes may still be written
    // (count when no failure is armed).
    static ULONGLONG Allow(ULONGLONG count);
    // For the file layer: a write was granted less than it asked for and has
    // written that much; ends the process when so armed.
    static void Refused();
    // For the atomic writer: false when this commit is to fail.
    static bool AllowCommit();
    // For the kept files: false when restores are to fail.
    static bool AllowRestore();
};
