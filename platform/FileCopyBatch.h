// Copies of single files by path, each made whole or not at all through the
// atomic writer (CopyFile is a batch of one). A batch that flushes at its end
// leaves its copies unflushed and flushes every file system it wrote on once,
// as a folder-tree copy does: until then a machine crash may leave a copy
// short; a crash of the process leaves each file old or whole.
#pragma once

#include "Export.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "PathMap.h"
#include "Types.h"

class VELMORA_EXPORT FileCopyBatch : public AtomicFile::FlushSink {
public:
    // atEnd: Flush (or the destructor) flushes the copies together; each:
    // every copy is flushed with its folder as it is made.
    enum class FlushMode { atEnd, each };

    // source: a copy keeps the source's permission bits, as CopyFile does;
    // ownerWritable: its owner may also write it (a copy off read-only media
    // is the copier's to change or replace).
    enum class Permissions { source, ownerWritable };

    explicit FileCopyBatch(FlushMode flush = FlushMode::atEnd, Permissions permissions = Permissions::source)
        : m_flush(flush), m_permissions(permissions)
    {
    }
    // Flushes what the last Flush left; its result is lost: call Flush.
    virtual ~FileCopyBatch();
    FileCopyBatch(const FileCopyBatch&) = delete;
    FileCopyBatch& operator=(const FileCopyBatch&) = delete;

    // CopyFile (FileSystem.h): content, permission bits (as Permissions
    // says) and modification time; the new file replaces the old one whole,
    // or nothing changes. Only a regular file is copied, and no open waits: a
    // FIFO, a device or a folder is refused at once with ERROR_ACCESS_DENIED
    // and a failure cause that names it and its kind.
    // FALSE with the last error set.
    BOOL Copy(const char* existing, const char* newName, BOOL failIfExists);
    // Flushes to disk every file system the copies since the last flush went
    // to; ERROR_SUCCESS or the first failure.
    [[nodiscard]] DWORD Flush();

    // Makes a batch the calling thread's while it lives: the thread's other
    // saves through the atomic writer that would flush at once (CopyFile, a
    // CSaveFile, the saves of tables and info files) are put in place
    // unflushed, and the batch flushes their file systems with its copies.
    // As a tree copy does, the folders the thread makes meanwhile are taken
    // to hold only what it puts there (FreshFolderScope, PathMap.h), and its
    // copies through CopyFile take the batch's Permissions. Scopes nest; the
    // innermost batch takes the flushes.
    class VELMORA_EXPORT ThreadScope {
    public:
        explicit ThreadScope(FileCopyBatch& batch);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        AtomicFile::FlushSink* m_previous;
        const FileCopyBatch* m_previousBatch;
        FreshFolderScope m_fresh;
    };

    // Holds the file system of the open folder folderFd for the next Flush;
    // false when it cannot (the caller then flushes at once).
    bool TakeFlush(int folderFd) override;
    bool TakeFlushOf(const std::string& folder, int folderFd) override;

private:
    // True when a folder of the file system that holds folder is held.
    bool Note(const std::string& folder);

    FlushMode m_flush;
    Permissions m_permissions;
    std::vector<std::pair<ULONGLONG, int>> m_fileSystems;  // device, an open folder on it
    std::unique_ptr<char[]> m_buffer;                       // the copies' buffer, made once
    std::unordered_set<std::string> m_heldFolders;          // folders (Linux paths) whose file system is held
};
