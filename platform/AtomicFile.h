// The one atomic writer of the platform layer: new content for a file gets a
// name only when it is committed whole. The content is written to a file
// without a name (O_TMPFILE) that the commit links in place of the target;
// an existing target is replaced through a link to TempNameOf(target) and a
// rename over it, so that only that instant has a second name. Where the file
// system has no unnamed files, the content is written under TempNameOf(target)
// itself; a save that died leaves it behind and the next save of the same file
// removes it. Paths are Linux paths.
#pragma once

#include <cstddef>
#include <string>

#include "Types.h"

class AtomicFile {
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
    bool IsOpen() const { return m_fd >= 0; }
    // The new content's descriptor, -1 when no save is open.
    int Descriptor() const { return m_fd; }
    // The target's descriptor (open for reading when it could be) while the
    // save is open and the target existed; -1 otherwise.
    int TargetDescriptor() const { return m_targetFd; }
    // The target's Linux path (links followed).
    const std::string& Target() const { return m_target; }

    // Appends all bytes at the descriptor's position; injected faults
    // (FileFaults) apply. ERROR_SUCCESS or a Win32 code.
    DWORD Write(const void* data, size_t size);
    // Flushes the new content to disk and puts it in place of the target.
    // With failIfExists a target that exists by then is kept and the commit
    // fails with ERROR_FILE_EXISTS. On failure the save is discarded and the
    // target is as it was. ERROR_SUCCESS or a Win32 code.
    DWORD Commit(bool failIfExists = false);
    // Drops the new content; never fails.
    void Discard();

    // The name that holds new content of target only while it is committed
    // (or while it is written, where unnamed files are not available): a
    // hidden name beside the target, the same for every save of it
    // ("Goal.dgn": ".Goal.dgn.velmora-save").
    static std::string TempNameOf(const std::string& target);
    // Tests: write under the temporary name as where unnamed files are not
    // available.
    static void UseNamedTemporary(bool on);

private:
    DWORD CreateUnnamed(const std::string& folder, int access);
    DWORD CreateNamed(int access);
    DWORD Publish(bool failIfExists);

    std::string m_target;
    int m_fd = -1;
    int m_targetFd = -1;
    bool m_named = false;       // the content is written under TempNameOf(m_target)
    bool m_tempLinked = false;  // TempNameOf(m_target) is ours and must go on failure
};
