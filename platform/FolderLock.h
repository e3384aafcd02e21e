// One lock for the files of a folder that are committed together (a table
// and its entry in the folder's index file): readers hold it shared, the
// writer exclusive. It is an flock on a lock file in the folder; the file is
// there only while the lock is held or awaited (whoever lets go last removes
// it), so listings of the folder do not meet it. Threads and processes
// exclude each other alike.
#pragma once

#include "Export.h"

#include <memory>
#include <string>

#include "InterruptWatch.h"
#include "Types.h"

class VELMORA_EXPORT FolderLock {
public:
    enum Mode { shared, exclusive };
    static constexpr DWORD kDefaultTimeout = 10000;  // ms

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock whose file is lockPath (Windows-style), waiting at most
    // timeoutMs for the holders of a conflicting lock. False, with the last
    // error set, when the lock file cannot be made (a shared lock is then
    // granted without a file where the folder cannot be written: no writer of
    // ours can commit there either), or ERROR_LOCK_VIOLATION when the time
    // ran out. A lock held already is let go first.
    bool Lock(const char* lockPath, Mode mode, DWORD timeoutMs = kDefaultTimeout);
    // Lets go (removing the lock file when nobody else holds it).
    void Unlock();
    // As Unlock; false (last error set) when the lock file was to be removed
    // and could not be: it is then left in the folder.
    [[nodiscard]] bool Release();
    bool IsLocked() const { return m_locked; }

private:
    std::string m_path;  // Linux path of the lock file
    int m_fd = -1;
    bool m_locked = false;
    std::unique_ptr<InterruptUndo> m_undo;  // the lock file, on an interrupt
};
