// The one atomic writer of the platform layer: new content for a file gets a
// name only when it is committed whole. The content is written to a file
// without a name (O_TMPFILE) that the commit links in place of the target;
// an existing target is replaced through a link to TempNameOf(target) and a
// rename over it, so that only that instant has a second name. Where the file
// system has no unnamed files, the content is written under TempNameOf(target)
// itself; a save that died leaves it behind and the next save of the same file
// removes it. Paths are Linux paths; a save may also name its target by an
// entry of a folder held open (Begin(folderFd, name, ...)), and then reaches
// it through that folder alone.
#pragma once

#include "Export.h"

#include <cstddef>
#include <string>

#include "Types.h"

struct PathLook;

class VELMORA_EXPORT AtomicFile {
public:
    AtomicFile() = default;
    // Discards a save that was not committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts new content for target (a symbolic link is followed, so that it
    // stays a link). An existing target must be a file with a write
    // permission bit; it is held with an exclusive share mode until the save
    // ends, and its permission bits and owner pass to the new content. A
    // missing target is an error unless create. readable: the new content can
    // be read back too. ERROR_SUCCESS or a Win32 code; nothing is left behind
    // on failure.
    DWORD Begin(const std::string& target, bool create, bool readable);
    // The same where the platform layer has the target's lstat at hand (PathLook.h).
    DWORD Begin(const std::string& target, bool create, bool readable, const PathLook& look);
    // The same for the entry name of the open folder folderFd, reached through
    // that folder alone (it may be closed once Begin returns). The name is
    // taken as it stands: an entry under it that is not a file (a symbolic
    // link, a special file) is replaced itself, never followed, and passes on
    // neither permission bits nor owner; a folder is ERROR_ACCESS_DENIED.
    DWORD Begin(int folderFd, const std::string& name, bool create, bool readable);
    bool IsOpen() const { return m_fd >= 0; }
    // The new content's descriptor, -1 when no save is open.
    int Descriptor() const { return m_fd; }
    // The target's descriptor (open for reading when it could be) while the
    // save is open and the target existed; -1 otherwise.
    int TargetDescriptor() const { return m_targetFd; }
    // The target's Linux path (links followed); its name for a save begun
    // in a folder held open.
    const std::string& Target() const { return m_target; }

    // Appends all bytes at the descriptor's position; injected faults
    // (FileFaults) apply. ERROR_SUCCESS or a Win32 code.
    DWORD Write(const void* data, size_t size);
    // Flushes the new content to disk and puts it in place of the target.
    // With failIfExists a target that exists by then is kept and the commit
    // fails with ERROR_FILE_EXISTS. On failure the save is discarded and the
    // target is as it was, but for a failed flush of the folder after the new
    // content took the target's name: the target then holds the new content
    // (its name perhaps not on disk). ERROR_SUCCESS or a Win32 code.
    // flush: Flush::byCaller puts the content in place without flushing it
    // or its folder, for a caller that commits many files and then flushes
    // them all at once (SyncFileSystem); until then a machine crash may leave
    // a committed file short. A crash of the process still leaves the old
    // content or the whole new one.
    enum class Flush { now, byCaller };
    DWORD Commit(bool failIfExists = false, Flush flush = Flush::now);
    // Drops the new content; never fails.
    void Discard();
    // Ends the save as a commit that finds the target holding the new bytes
    // already (SameAsTarget): the target stays as it is, not rewritten; the
    // new content goes. Injected commit faults (FileFaults) apply as to
    // Commit. ERROR_SUCCESS or a Win32 code.
    DWORD KeepTarget();
    // True when the new content written so far holds the target's bytes,
    // byte for byte (a commit would change nothing); false when either
    // cannot be read (the content begun write-only, the target unreadable).
    bool SameAsTarget() const;
    // Puts new content held in memory (see below) into its file beside the
    // target, which Descriptor() then gives; nothing when it is there
    // already. On failure the save is discarded. ERROR_SUCCESS or a Win32 code.
    DWORD PrepareCommit();

    // The name that holds new content of target only while it is committed
    // (or while it is written, where unnamed files are not available): a
    // hidden name beside the target, the same for every save of it
    // ("Goal.dgn": ".Goal.dgn.velmora-save").
    static std::string TempNameOf(const std::string& target);
    // Tests: write under the temporary name as where unnamed files are not
    // available.
    static void UseNamedTemporary(bool on);
    // The file that a save of path replaces: where a symbolic link leads, so
    // that the link stays a link; path itself otherwise.
    static std::string FollowLinks(const std::string& path);
    // Flushes to disk every file and folder of the file system that holds the
    // folder folderFd. ERROR_SUCCESS or a Win32 code.
    static DWORD SyncFileSystem(int folderFd);

    // Takes over the flushes of a thread's commits (FileCopyBatch): while it
    // is the thread's sink, each commit of that thread that would flush at
    // once offers it its folder instead and, when taken, is put in place
    // unflushed; the sink flushes that folder's file system later.
    class VELMORA_EXPORT FlushSink {
    public:
        // True when the sink will flush the file system of the open folder folderFd.
        virtual bool TakeFlush(int folderFd) = 0;
        // The same for the folder at the Linux path folder (empty: unknown),
        // which a sink may know already.
        virtual bool TakeFlushOf(const std::string& folder, int folderFd)
        {
            static_cast<void>(folder);
            return TakeFlush(folderFd);
        }

    protected:
        ~FlushSink() = default;
    };
    // Makes sink (null: none) the calling thread's; the previous one.
    static FlushSink* SetThreadFlushSink(FlushSink* sink);

private:
    // What the target's name holds when a save begins.
    struct Existing {
        bool present = false;  // something has the name
        bool file = false;     // a file, held and replaced with its bits and owner
        UINT mode = 0;
        UINT uid = 0;
        UINT gid = 0;
        ULONGLONG size = 0;
    };
    DWORD BeginPath(const std::string& target, bool create, bool readable, const PathLook* look);
    DWORD Start(const Existing& existing, bool readable);
    // Gives the new content its file beside the target (with the target's
    // bits and owner) when it is still held in memory. ERROR_SUCCESS or a
    // Win32 code.
    DWORD Materialize();
    DWORD CreateUnnamed(int access);
    DWORD CreateNamed(int access);
    DWORD Publish(bool failIfExists);
    // The Linux path that tells a missing file from a missing folder in
    // errors (of the temporary name with temp); empty in a folder held open.
    std::string ErrorPath(bool temp) const;

    std::string m_target;
    std::string m_name;      // the target's name in m_folderFd
    std::string m_tempName;  // TempNameOf's name in m_folderFd
    int m_folderFd = -1;     // the target's folder
    int m_fd = -1;
    int m_targetFd = -1;
    bool m_byPath = false;      // begun with a path, not in a folder held open
    bool m_named = false;       // the content is written under TempNameOf(m_target)
    bool m_tempLinked = false;  // TempNameOf(m_target) is ours and must go on failure
    // The new content of a readable save that replaces a file is held in a
    // memory file until it is committed: a save that changes nothing never
    // makes a file on the target's file system.
    bool m_inMemory = false;
    bool m_readable = false;
    Existing m_existing;
};
