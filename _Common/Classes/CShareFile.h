// A buffered file whose Open waits out other processes: a refused open is
// retried for a time-out, the user is told why, and it is retried once more
// before it fails. Readers deny writers; writers deny everybody.
#pragma once

#include "Export.h"

#include <functional>

#include "CStdioFile.h"
#include "CString.h"
#include "Types.h"

class VELMORA_EXPORT CShareFile : public CStdioFile {
public:
    explicit CShareFile(BYTE bCreateFlag = 0);
    // Opens at once or throws the CFileException of the failure.
    CShareFile(const char* fileName, UINT openFlags);
    ~CShareFile() override;

    // A missing file opened for reading fails at once and silently; any other
    // failure is retried (see SetRetryParameters), with a message box after
    // each cycle. The share mode deny-write (reading) or exclusive (writing)
    // is added to the flags.
    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    void SetFilePath(const char* fileName);
    // When set, an open for writing first removes the read-only mark.
    void SetClearReadOnly(BYTE flag) { m_bClearReadOnly = flag; }

    // Process-wide: the time-out of one cycle (10000 ms) and the number of cycles (2).
    static void SetRetryParameters(DWORD timeoutMs, LONG cycles);

    // The flags as passed to the last Open, without the share mode it added
    // (CFile::GetOpenFlags gives them with it).
    UINT m_nOpenFlags = 0;
    BYTE m_bCreateFlag;
    BYTE m_bClearReadOnly = 0;

protected:
    using OpenAttempt = std::function<BOOL(const char* fileName, UINT openFlags, CFileException* error)>;
    // The retry cycles of Open around one kind of attempt; flags carry the share mode.
    BOOL OpenWithRetries(const char* fileName, UINT openFlags, CFileException* error, const OpenAttempt& attempt);
};

// The system's text for a file whose content does not match its CRC (error
// 1392, ending with CR LF); empty when the system has none.
VELMORA_EXPORT CString GetFileCorruptText();
