// The engine's one session: its memory blocks, work buffer, characters and
// the caller's list of profile names. Every other operation names the
// session by its number and locks its block, which is how it notices that
// no session is open.
#pragma once

#include "Types.h"

// The options record of GramitOpenSession: two options (capped at 6 and 3,
// larger values lowered in the record) and the buffer of at least 2048
// bytes that receives the nine profile names, each ended by a NUL.
struct GramitSessionOptions {
    WORD options[2];
    char* profileNames;
};

// 0 opened (*session its number), 9 a session is already open, 6 memory
// exhausted or no free slot in the session table. characters: the two
// extra blanks and the hyphen replacement. A failed open keeps nothing.
WORD GramitOpenSession(WORD* session, const BYTE characters[3], GramitSessionOptions* options, void* reserved);
// 0 after releasing the session.
WORD GramitCloseSession(WORD session, void* reserved);

// The session block locked, or null when session names no open session;
// GramitUnlockSession releases the lock.
void* GramitLockSession(WORD session);
void GramitUnlockSession(WORD session);
