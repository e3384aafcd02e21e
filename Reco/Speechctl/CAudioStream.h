// What an audio worker moves samples to (the recorder's sink) or from (the
// player's source).
#pragma once

#include "Types.h"

class CAudioStream {
public:
    virtual ~CAudioStream() = default;
    // A transfer starts; false refuses it.
    virtual bool Open() { return true; }
    // The transfer has ended (on the worker thread).
    virtual void Close() {}
    // Recorder: takes count recorded bytes. Player: fills at most count
    // bytes and answers how many (0: the end).
    virtual DWORD Transfer(BYTE* memory, DWORD count)
    {
        (void)memory;
        (void)count;
        return 0;
    }
};
