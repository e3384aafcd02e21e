// Share modes between opens of a file, enforced between cooperating
// processes with open-file-description locks far beyond any data.
#pragma once

#include "Export.h"

#include <string>

#include "Types.h"

// Takes the share-mode locks of an open of fd that reads and/or writes and
// denies others reading and/or writing; ERROR_SUCCESS, or
// ERROR_SHARING_VIOLATION (no lock kept) when another open conflicts. Where
// the file system has no locks there is nothing to enforce: ERROR_SUCCESS.
VELMORA_EXPORT DWORD LockShareModes(int fd, bool reads, bool writes, bool denyRead, bool denyWrite);
// The same for a descriptor whose access mode (O_RDONLY, O_WRONLY or O_RDWR)
// the caller knows, without asking the system.
VELMORA_EXPORT DWORD LockShareModes(int fd, int accessMode, bool reads, bool writes, bool denyRead, bool denyWrite);

// A file by device and inode, as fstat gives them.
struct ShareFileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// The same for a descriptor of a file the caller has looked at (fstat), its
// access mode known: no system call but the locks.
VELMORA_EXPORT DWORD LockShareModes(int fd, int accessMode, const ShareFileId& file, bool reads, bool writes,
                                    bool denyRead, bool denyWrite);

// Gives up the note LockShareModes made of fd's file; called once for each
// lock taken, before fd closes.
VELMORA_EXPORT void ReleaseShareModes(int fd);
// The same for the file LockShareModes was given.
VELMORA_EXPORT void ReleaseShareModes(const ShareFileId& file);
// True when an open of this process holds share-mode locks on the file of
// the device and inode (a cheap look-up: no system call).
VELMORA_EXPORT bool IsShareHeldHere(unsigned long long device, unsigned long long inode);

// 1 when an open of any process holds share-mode locks on the Linux file, 0
// when none does, -1 (errno set) when the file cannot be opened to look.
VELMORA_EXPORT int IsFileHeldOpen(const std::string& linuxPath);
// The same for the file of fd, which itself holds none (one system call).
VELMORA_EXPORT bool IsHeldByOthers(int fd);
