// Exceptions of the platform's files and archives, thrown by value.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CException {
public:
    virtual ~CException() = default;
    // The text of the failure, as a message box would show it.
    virtual CString GetErrorMessage() const = 0;
};

class VELMORA_EXPORT CMemoryException : public CException {
public:
    CString GetErrorMessage() const override { return "Out of memory."; }
};

class VELMORA_EXPORT CFileException : public CException {
public:
    enum {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    CString GetErrorMessage() const override;
    // The cause that a Win32 error code (or an errno value, with fromErrno) stands for.
    static int OsErrorToException(LONG osError);
    static int ErrnoToException(int err);

    int m_cause;
    LONG m_lOsError;  // Win32 error code, -1 when none
    CString m_strFileName;
};

class VELMORA_EXPORT CArchiveException : public CException {
public:
    enum {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause = none, const char* fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName) {}

    CString GetErrorMessage() const override;

    int m_cause;
    CString m_strFileName;
};
