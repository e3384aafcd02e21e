/*
 * Sends one mail through Simple MAPI. The constructor loads the "MAPI32" module under a
 * process-wide lock, binds three entry points and shows a message box when either step fails,
 * keeping an error that GetError reports once. AddRecipient, AddFile, SetSubject and m_NoteText
 * collect the mail. Send then builds MapiMessage descriptors that point into string copies kept
 * alive for the call, and calls MAPISendMail with the logon dialog allowed. The module handle is
 * shared, and each destructor frees and clears it, so the next sender loads it again.
 */
#include "CMapiSender.h"

#include <string>

#include "CNotifier.h"
#include "ModuleLoader.h"
#include "ThreadSafety.h"

namespace {

// The messages that stand for the platform library's prompts.
constexpr const char* kCantLoadText = "Unable to load mail system support.";
constexpr const char* kInvalidText = "Mail system DLL is invalid.";
constexpr const char* kSendFailedText = "Send Mail failed to send message.";

// The layer's module, loaded by the first sender and freed by each.
Mutex g_mapiLock;
HMODULE g_mapi GUARDED_BY(g_mapiLock) = nullptr;

}  // namespace

CMapiSender::CMapiSender()
{
    HMODULE module;
    {
        MutexLock hold(g_mapiLock);
        // The module is loaded only when no handle is held; the local copy lets the lock go before
        // the message box.
        if (!g_mapi) g_mapi = LoadLibrary(GetPluginPath("MAPI32"));
        module = g_mapi;
    }
    if (!module) {
        (void)AfxMessageBox(kCantLoadText, MB_OK | MB_ICONSTOP);
        m_Error = kCantLoad;
        return;
    }
    // All three entry points must be present, even though only MAPISendMail is called here.
    m_SendMail = GetProcAddressAs<LPMAPISENDMAIL>(module, "MAPISendMail");
    m_ReadMail = GetProcAddressAs<LPMAPIREADMAIL>(module, "MAPIReadMail");
    m_FindNext = GetProcAddressAs<LPMAPIFINDNEXT>(module, "MAPIFindNext");
    if (!m_SendMail || !m_ReadMail || !m_FindNext) {
        (void)AfxMessageBox(kInvalidText, MB_OK | MB_ICONSTOP);
        m_Error = kMissingEntry;
    }
}

CMapiSender::~CMapiSender()
{
    MutexLock hold(g_mapiLock);
    // Clearing the handle makes the next constructor load the module again.
    if (g_mapi) (void)FreeLibrary(g_mapi);
    g_mapi = nullptr;
}

int CMapiSender::GetError()
{
    // The error is read and cleared, so a second call returns kNoError.
    const int error = m_Error;
    m_Error = kNoError;
    return error;
}

bool CMapiSender::AddRecipient(const char* address)
{
    // A null address becomes an empty name, and the call always succeeds.
    m_RecipientNames.emplace_back(address ? address : "");
    return true;
}

bool CMapiSender::AddFile(const char* path, const char* name)
{
    m_FilePaths.emplace_back(path ? path : "");
    m_FileNames.emplace_back(name ? name : "");
    // This flag lets Send pass a null file name instead of an empty one when no name was given.
    m_FileNamed.push_back(name != nullptr);
    return true;
}

bool CMapiSender::Send(FLAGS flags)
{
    if (!m_SendMail) return false;
    // Each file stands at a blank of its own at the end of the text.
    const MAPI_ULONG textLength = static_cast<MAPI_ULONG>(m_NoteText.GetLength());
    for (size_t i = 0; i < m_FilePaths.size(); ++i) m_NoteText += " ";

    // The descriptors point into copies that live for the call.
    std::vector<std::string> texts;
    // Reserving for the subject, the text, each recipient and two strings per file keeps
    // emplace_back from reallocating, which would leave earlier data() pointers dangling.
    texts.reserve(2 + m_RecipientNames.size() + 2 * m_FilePaths.size());
    const auto text = [&texts](const CString& value) { return texts.emplace_back(value.str()).data(); };
    MapiRecipDesc originator{};
    // The originator is left empty apart from its class.
    originator.ulRecipClass = MAPI_ORIG;
    std::vector<MapiRecipDesc> recipients(m_RecipientNames.size());
    for (size_t i = 0; i < recipients.size(); ++i) {
        recipients[i] = MapiRecipDesc{};
        recipients[i].ulRecipClass = MAPI_TO;
        recipients[i].lpszName = text(m_RecipientNames[i]);
    }
    std::vector<MapiFileDesc> files(m_FilePaths.size());
    for (size_t i = 0; i < files.size(); ++i) {
        files[i] = MapiFileDesc{};
        files[i].nPosition = textLength + static_cast<MAPI_ULONG>(i);
        files[i].lpszPathName = text(m_FilePaths[i]);
        files[i].lpszFileName = m_FileNamed[i] ? text(m_FileNames[i]) : nullptr;
    }
    MapiMessage message{};
    message.lpszSubject = text(m_Subject);
    message.lpszNoteText = text(m_NoteText);
    message.lpOriginator = &originator;
    message.nRecipCount = static_cast<MAPI_ULONG>(recipients.size());
    // Empty lists are passed as null pointers with a count of 0.
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<MAPI_ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    // The mail program's own dialogs hold the user interface meanwhile.
    MAPI_ULONG result;
    {
        CNotifierCall notifier = GetNotifier();
        notifier.BeginWaitCursor();
        // MAPI_LOGON_UI is always added to the caller's flags, so the mail program may prompt for
        // a logon.
        result = m_SendMail(0, 0, &message, flags | MAPI_LOGON_UI, 0);
        notifier.EndWaitCursor();
    }
    if (result == SUCCESS_SUCCESS) return true;
    // A user abort returns false without a message; any other non-success result shows one.
    if (result != MAPI_USER_ABORT) (void)AfxMessageBox(kSendFailedText, MB_OK | MB_ICONSTOP);
    return false;
}
