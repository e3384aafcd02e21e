// The Lotus Notes transport of one send: builds a memo in the user's mail
// file through the "nnotes" layer and deposits a copy in "mail.box".
#pragma once

#include <vector>

#include "CString.h"
#include "Types.h"

class CNotesSender {
public:
    // Codes of the last Notes error.
    enum Error {
        kNoError = 0, kCantLoadDll = 1, kCantInitNotes = 2, kNotInitialized = 3, kCantGetMailServerName = 4,
        kCantGetMailFileName = 5, kCantOpenMailFile = 6, kCantCreateMessage = 7, kCantAllocateRecipientList = 8,
        kCantAllocateSendToList = 9, kCantAllocateCopyToList = 10, kNoRecipient = 11, kCantAddToSendList = 12,
        kCantAddToRecipientList = 13, kCantAddToCopyList = 14, kCantSetRecipient = 15, kCantSetSendTo = 16,
        kCantSetCopyTo = 17, kCantSetForm = 18, kCantSetFrom = 19, kCantSetSubject = 20, kCantSetPriority = 21,
        kCantSetDeliveryReport = 22, kCantSetComposedDate = 23, kCantSetPostedDate = 24, kCantCreateBody = 25,
        kCantAppendBodyItemLine = 26, kCantAppendAddBody = 27, kCantAttachFile = 28, kCantOpenMailbox = 31,
        kCantGenerateOID = 32, kCantUpdateMessage = 33, kCantCloseMessage = 34, kCantCloseMessageFile = 35,
    };

    // Loads the layer (once per process).
    explicit CNotesSender(int argument = 0);
    ~CNotesSender();
    CNotesSender(const CNotesSender&) = delete;
    CNotesSender& operator=(const CNotesSender&) = delete;

    void SetBody(const char* text) { m_Body = text ? text : ""; }
    void SetSubject(const char* text) { m_Subject = text ? text : ""; }
    void SetFrom(const char* text) { m_From = text ? text : ""; }
    void AddTo(const char* address) { m_To.emplace_back(address ? address : ""); }
    // False for an empty path; the name shown is name, or the path's file name.
    [[nodiscard]] bool AddAttachment(const char* path, const char* name);
    [[nodiscard]] bool Send();

    // The program's folder from the registration of Notes, "nnotes.so" from
    // it by full path, the 32 names bound (one missing: code 1), NotesInit.
    [[nodiscard]] static bool Load();
    // The last code and API status, for the log and tests.
    static int GetNotesError();
    static WORD GetNotesStatus();
    // Forgets the layer (tests): the next Load binds it anew.
    static void Unload();

private:
    CString m_Body;
    CString m_Subject;
    CString m_From;
    std::vector<CString> m_To;
    std::vector<CString> m_Cc;  // no operation fills it
    std::vector<CString> m_Paths;
    std::vector<CString> m_Names;
};
