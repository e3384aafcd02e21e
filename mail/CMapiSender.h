// The Simple MAPI transport of one send: loads the "MAPI32" layer, holds the
// message with its recipients and files, and calls MAPISendMail.
#pragma once

#include <vector>

#include "CString.h"
#include "SimpleMapi.h"
#include "Types.h"

class CMapiSender {
public:
    enum Error { kNoError = 0, kCantLoad = 1, kMissingEntry = 2, kNoRecipientMemory = 3, kNoFileMemory = 5 };

    // Loads the layer (a message tells the user when it cannot).
    CMapiSender();
    // Frees the layer: each send loads it anew.
    ~CMapiSender();
    CMapiSender(const CMapiSender&) = delete;
    CMapiSender& operator=(const CMapiSender&) = delete;

    // The error, then 0.
    int GetError();
    [[nodiscard]] bool AddRecipient(const char* address);
    // name (may be null) is what the reader sees.
    [[nodiscard]] bool AddFile(const char* path, const char* name);
    void SetSubject(const char* subject) { m_Subject = subject ? subject : ""; }
    // True only when the mail program took the mail (0); a user abort (1) is
    // no send, and no message; any other result tells the user.
    [[nodiscard]] bool Send(FLAGS flags);

    CString m_NoteText;

private:
    int m_Error = kNoError;
    CString m_Subject;
    std::vector<CString> m_RecipientNames;
    std::vector<CString> m_FilePaths;
    std::vector<CString> m_FileNames;
    std::vector<bool> m_FileNamed;
    LPMAPISENDMAIL m_SendMail = nullptr;
    LPMAPIREADMAIL m_ReadMail = nullptr;
    LPMAPIFINDNEXT m_FindNext = nullptr;
};
