// Atomic save through the platform's one atomic writer (AtomicFile.h): the
// content is written to a new file beside the target that has no name until
// it replaces the target whole on Commit (or Close). Until then, and whenever
// anything fails, the old file stays byte-identical and the new one is gone.
// While saving, the target is held with an exclusive share mode.
#pragma once

#include "Export.h"

#include <cstddef>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CFile.h"

class VELMORA_EXPORT CSaveFile : public CFile {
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
    // As Commit, except that a save whose bytes are those its target holds
    // (SameAsTarget) leaves the target as it is, not rewritten.
    void CommitChanged();
    // Ends the save leaving the target as it is, for a caller that found
    // SameAsTarget true; injected commit faults apply as to a commit.
    void KeepTarget();
    // Gives the new content its file beside the target, if it is still held
    // in memory, before a caller syncs it (GetDescriptor); on failure the
    // save is discarded. ERROR_SUCCESS or a Win32 code.
    DWORD PrepareCommit();
    // Commits.
    void Close() override;
    // Discards the save; never throws.
    void Abort() override;
    // True when what was written holds the target's bytes exactly (opened
    // for reading too, the target readable) and no write failed: a commit
    // would change nothing.
    bool SameAsTarget() const { return m_failure == 0 && m_save.SameAsTarget(); }

private:
    void Discard();
    void Remember(const CFileException& e);

    AtomicFile m_save;    // the new content; m_fd is its descriptor
    DWORD m_failure = 0;  // first failed write, which forbids the commit
};

// Saves a whole buffer as path atomically; false (last error set) on failure.
VELMORA_EXPORT bool SaveFileWhole(const char* path, const void* data, size_t size);

// Commits open saves of files that belong together as one step; a save
// whose bytes are those its target holds is discarded, the target left as it
// is (SameAsTarget). The old file of each target is kept (KeptFile) until
// every save is in place; when one cannot be kept or committed, the targets
// committed before get their old files back and the other saves are
// discarded. False, with the last error set and *failure (when given)
// telling what became of the targets: when a folder cannot be flushed after
// every save is in place, the files stay new (placed) and failed is the first
// save in that folder. *failure is filled anew by every call: after a
// commit that succeeded, or whose files are all placed, leftKept names the
// hidden copies of old files (KeptFile) that could not be removed.
struct CommitFailure {
    size_t failed = 0;            // the index of the save that failed
    bool placed = false;          // every new file is in place, a folder not flushed
    std::vector<size_t> leftNew;  // saves committed before the failure whose old
                                  // files could not be put back: their targets are new
    DWORD restoreError = 0;       // why the first of those could not
    std::vector<std::string> leftKept;  // Linux paths left behind
    DWORD keptError = 0;                // why the first of those stays
};
VELMORA_EXPORT bool CommitTogether(CSaveFile* const* saves, size_t count, CommitFailure* failure = nullptr);
