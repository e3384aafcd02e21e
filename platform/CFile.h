// Binary file with the platform's open flags and share modes. Paths are
// Windows-style texts, mapped by the path layer (PathMap.h).
#pragma once

#include "Export.h"

#include "CException.h"
#include "CObject.h"
#include "CString.h"
#include "ShareLock.h"

class VELMORA_EXPORT CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Creates the file, failing (ERROR_FILE_EXISTS) when the name is taken.
        modeCreateNew = 0x100000,
        // Refuses (ERROR_ACCESS_DENIED) what is not a regular file (a FIFO, a
        // device) without opening it.
        modeRegularOnly = 0x200000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens or throws CFileException.
    CFile(const char* path, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens; on failure fills *error (when given) and returns FALSE.
    virtual BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();   // throws CFileException when the close fails
    virtual void Abort();   // closes, never throws
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to count bytes; returns the number read (0 at the end). Throws on I/O errors.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes or throws CFileException (diskFull, accessDenied, hardIO).
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();

    CString GetFilePath() const { return m_strFileName; }
    // Sets the full Windows-style path (relative paths are taken from the current folder).
    void SetFilePath(const char* path);
    CString GetFileName() const;
    UINT GetOpenFlags() const { return m_nOpenFlags; }

    static void Rename(const char* oldName, const char* newName);  // throws CFileException
    static void Remove(const char* fileName);                       // throws CFileException

    // The Linux descriptor, for the platform layer only.
    int GetDescriptor() const { return m_fd; }

protected:
    // Takes the share-mode locks of an open of fd with openFlags' access and
    // sharing; ERROR_SUCCESS or ERROR_SHARING_VIOLATION.
    static DWORD LockShare(int fd, UINT openFlags);
    // Sets the last error and throws the CFileException of a Win32 code.
    [[noreturn]] static void ThrowOsError(DWORD code, const char* fileName);

    int m_fd = -1;
    UINT m_nOpenFlags = 0;
    CString m_strFileName;

private:
    // The file CFile::Open locked, so that its close asks the system nothing more.
    ShareFileId m_shareFile;
    bool m_shareKnown = false;
    void ReleaseShare(int fd);
};
