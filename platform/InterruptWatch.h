// Ctrl-C and termination requests of a command-line program. Once watched,
// an interrupt, a hang-up or a termination request stops the program's
// other threads where they are, removes the files and folders registered at
// that moment, and ends the process with 128 + the signal's number (130 for
// Ctrl-C) without running destructors. The removal makes no allocation and
// takes no lock that a stopped thread could hold.
// The signals are caught by a handler that only wakes the watcher, on
// whatever thread they land; a program that links InterruptPreinit has them
// blocked before its libraries' initialisers run (a library may start a
// thread there), and the watcher takes what came meanwhile.
#pragma once

#include "Export.h"

#include <functional>
#include <memory>
#include <string>

VELMORA_EXPORT void WatchInterrupts();
// The run's work is done and kept: an interrupt from now on (while the
// program ends) still removes what is registered, and ends the process with
// status, not 128 + the signal.
VELMORA_EXPORT void InterruptsEndWith(int status);
// Ends the run now, from any thread, as an interrupt ends it (the other
// threads stopped, what is registered removed) but with status: for a time
// limit that must hold whatever the program's threads are blocked in.
// Without a watcher, the process ends with status at once. Never returns.
[[noreturn]] VELMORA_EXPORT void EndRunNow(int status);

// A file or folder (a path as the file layer maps it) removed with everything
// in it if the program is interrupted during the object's life; Release
// keeps it. A relative path is made absolute, against the working folder,
// when it is kept.
class VELMORA_EXPORT InterruptUndo {
public:
    // Kept from now on; null when it cannot be (an empty path, one longer
    // than the registry holds, no working folder for a relative one, no
    // memory), with the cause in the last error: the caller must not go on
    // as if it were kept.
    [[nodiscard]] static std::unique_ptr<InterruptUndo> Keep(const char* path);
    // A lock file (a Linux path) held through the descriptor that Hold
    // names, kept before it is opened: removed as its last holder removes
    // it, only when no one else holds it.
    [[nodiscard]] static std::unique_ptr<InterruptUndo> KeepLockFile(const std::string& lockFile);
    // The file that make creates exclusively (it returns the path, empty when
    // it made none), kept so that an interrupt comes either before it is made
    // or after it is kept: the registry is held while make runs, so make must
    // not keep anything. Null when nothing was made, or when what was made
    // cannot be kept: it is then removed again, with the cause in the last
    // error.
    [[nodiscard]] static std::unique_ptr<InterruptUndo> Made(const std::function<std::string()>& make);

    // The descriptor the lock file is open through now (-1: none).
    void Hold(int fd);
    ~InterruptUndo();
    InterruptUndo(const InterruptUndo&) = delete;
    InterruptUndo& operator=(const InterruptUndo&) = delete;
    void Release();

private:
    explicit InterruptUndo(int slot) : m_slot(slot) {}
    int m_slot;
};
