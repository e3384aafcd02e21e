// Atomic save: the content is written to a new file beside the target, which
// replaces the target whole on Commit (or Close). Until then, and whenever
// anything fails, the old file stays byte-identical and the new one is removed.
// While saving, the target is held with an exclusive share mode.
#pragma once

#include <cstddef>
#include <string>

#include "CFile.h"

class CSaveFile : public CFile {
public:
    CSaveFile();
    // Opens or throws CFileException.
    CSaveFile(const char* path, UINT openFlags);
    // Discards a save that was not committed.
    ~CSaveFile() override;

    // As CFile::Open. The new content starts as a copy of the target's when
    // the target exists, unless modeCreate comes without modeNoTruncate.
    BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr) override;
    void Write(const void* buffer, UINT count) override;
    void SetLength(ULONGLONG length) override;
    void Flush() override;
    // Flushes the content to disk and puts it in place of the target (with
    // the target's permission bits); with failIfExists, a target that exists
    // by then is kept and the save fails (ERROR_FILE_EXISTS). Throws
    // CFileException on failure, after discarding the save, and also when an
    // earlier write failed. Nothing happens when no save is open.
    void Commit(bool failIfExists = false);
    // Commits.
    void Close() override;
    // Discards the save; never throws.
    void Abort() override;

private:
    void Discard();
    void Remember(const CFileException& e);

    std::string m_target;  // Linux path of the file to replace
    std::string m_temp;    // Linux path of the new content
    int m_targetFd = -1;   // holds the share lock on the target
    DWORD m_failure = 0;   // first failed write, which forbids the commit
};

// Saves a whole buffer as path atomically; false (last error set) on failure.
bool SaveFileWhole(const char* path, const void* data, size_t size);
