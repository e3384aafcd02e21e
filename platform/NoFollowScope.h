// While an object of this class lives, the calling thread's opens of a file
// (CFile::Open) and saves of one (AtomicFile::Begin by path, hence CSaveFile)
// refuse a symbolic link in the file's place, ERROR_ACCESS_DENIED from ELOOP,
// instead of following it: nothing is read or written where a link leads.
// For files in folders that others may write into (a shared mailbox folder),
// whose links could point at any file the user can write.
#pragma once

#include "Export.h"

class VELMORA_EXPORT NoFollowScope {
public:
    NoFollowScope();
    ~NoFollowScope();
    NoFollowScope(const NoFollowScope&) = delete;
    NoFollowScope& operator=(const NoFollowScope&) = delete;

    // True while a scope of the calling thread lives.
    static bool Active();

private:
    bool m_previous;
};
