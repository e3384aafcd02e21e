// The exports that open a session's mailbox and set its locking bits.
#include "CMailBox.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "MailsSession.h"
#include "Postbridge.h"

#include <string>

namespace {

// The folder with a backslash, made when missing; empty when it cannot be.
CString MadeFolder(const CString& path)
{
    const CString folder = AddBackslash(path);
    if (folder.IsEmpty()) return CString();
    if (!DirectoryExists(folder) && !CreateDirectoryPath(folder)) {
        SetFailureCause(path, "the folder cannot be made: " + DescribeSystemError(::GetLastError()));
        return CString();
    }
    return folder;
}

// A user's mailbox lies in the base folder: the name is one folder's name,
// never a path that leads elsewhere.
bool IsFolderName(const char* name)
{
    const std::string text = name ? name : "";
    return text.find_first_of("\\/:") == std::string::npos && text != "." && text != "..";
}

}  // namespace

bool PostbridgeOpenMailBox(const char* baseFolder, const char* userName)
{
    if (!IsFolderName(userName)) return false;
    const CString base = MadeFolder(baseFolder ? baseFolder : "");
    if (base.IsEmpty()) return false;
    const CString folder = MadeFolder(base + (userName ? userName : "") + "\\mailbox\\");
    if (folder.IsEmpty()) return false;
    MailsSession* session = FindSession();
    if (!session) return false;
    if (session->m_MailBox) {
        // The entries the last send lent go with their mailbox.
        session->m_SentItems.RemoveAll();
        session->m_UnsentItems.RemoveAll();
        (void)session->m_MailBox->CloseIndex(false);
        session->m_MailBox.reset();
        session->m_ItemList = nullptr;
    }
    auto box = std::make_unique<CMailBox>();
    if (!box->LoadIndex(folder, false, 10, 10)) {
        // A folder the user may read but not write opens read-only: listed
        // and read, every change refused (error 9). The refused write lock
        // is no failure then.
        const bool readOnly = box->GetLastError() == MAILBOX_READ_ONLY;
        if (readOnly) ClearFailureCause();
        if (!readOnly || !box->LoadIndex(folder, true, 10, 10)) {
            session->m_ItemList = nullptr;
            return false;
        }
    }
    session->m_ItemList = &box->GetItemList();
    session->m_MailBox = std::move(box);
    session->m_MailBoxDirectory = folder;
    session->m_BaseDirectory = base;
    return true;
}

bool PostbridgeIsMailBoxReadOnly()
{
    const MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() && session->m_MailBox->IsReadOnly();
}

DWORD PostbridgeSetDllLockingMode(DWORD mode)
{
    MailsSession* session = FindSession();
    if (!session) return 0;
    const DWORD previous = session->m_LockingMode;
    session->m_LockingMode = mode;
    return previous;
}
