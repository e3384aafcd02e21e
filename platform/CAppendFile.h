// A file that lines are appended to one at a time, as a trace or a log is.
// Each append answers as an open (created when missing, content kept,
// exclusive), a write at the end and a close would: refused while another
// open holds the file or when it is read-only. The descriptor stays open
// between appends while the path still names the same file, so an append
// costs a look at the path, a look at the share-mode locks and the write; a
// file removed, renamed or replaced since is opened anew at the next append.
// It holds no share-mode lock between appends: others may open, move or
// delete the file then. One object per thread.
#pragma once

#include "Export.h"

#include <string>

#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CAppendFile {
public:
    CAppendFile() = default;
    ~CAppendFile();
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    // Writes count bytes at the end of the file at path (a Windows-style
    // path, mapped once per file). FALSE with the last error set when the
    // file cannot be opened or written, is held by another open
    // (ERROR_SHARING_VIOLATION) or is read-only; a write cut short by a full
    // disk or an error takes back what it wrote, the file left as it was.
    [[nodiscard]] BOOL Append(const char* path, const void* data, UINT count);
    // Lets the file go; the next append opens it again.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    // Opens the file at path; mode receives its mode bits.
    [[nodiscard]] bool Reopen(const char* path, unsigned& mode);

    int m_fd = -1;
    CString m_path;            // as given
    std::string m_linuxPath;   // where it was found
    unsigned long long m_device = 0, m_inode = 0;
};
