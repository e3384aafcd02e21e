// Ctrl-C and termination requests of a command-line program. Once watched
// (before the program starts any thread), an interrupt, a hang-up or a
// termination request runs the undo actions registered at that moment, newest
// first, on a thread of its own, then ends the process with 128 + the
// signal's number (130 for Ctrl-C) without running destructors.
#pragma once

#include "Export.h"

#include <functional>

VELMORA_EXPORT void WatchInterrupts();

// An undo action registered for its life; Release keeps it from running.
class VELMORA_EXPORT InterruptUndo {
public:
    explicit InterruptUndo(std::function<void()> undo);
    ~InterruptUndo();
    InterruptUndo(const InterruptUndo&) = delete;
    InterruptUndo& operator=(const InterruptUndo&) = delete;
    void Release();

private:
    unsigned long m_id;
};
