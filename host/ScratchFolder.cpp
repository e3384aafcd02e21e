#include "ScratchFolder.h"

#include <cctype>
#include <vector>

#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FolderTree.h"
#include "Process.h"
#include "SystemFolders.h"

namespace {

// The file whose lock the folder's run holds.
constexpr const char* kLockName = ".scratch.lock";

// Removes the folders "<prefix>-<number>" of temp other than own whose lock
// nobody holds: their runs are gone. One being made holds no lock yet: its
// run makes it again when it finds it gone (ScratchFolder's constructor).
void RemoveLeftOver(const CString& temp, const char* prefix, const CString& own)
{
    std::vector<FileInfo> found;
    if (!FindFiles(temp + prefix + "-*", found)) return;
    const size_t prefixLength = std::char_traits<char>::length(prefix) + 1;
    for (const FileInfo& entry : found) {
        const std::string name = entry.name.c_str();
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || entry.link || name.size() <= prefixLength) continue;
        bool number = true;
        for (size_t i = prefixLength; i < name.size(); ++i)
            number = number && std::isdigit(static_cast<unsigned char>(name[i]));
        if (!number || own.CompareNoCase(CString(name.c_str())) == 0) continue;
        const CString folder = temp + name.c_str() + "\\";
        FolderLock probe;
        if (!probe.Lock(folder + kLockName, FolderLock::exclusive, 0)) continue;
        // Whatever cannot go stays for a later run; the lock file with it.
        if (DeleteFolderTree(folder.c_str(), true)) static_cast<void>(probe.Release());
    }
}

}  // namespace

ScratchFolder::ScratchFolder(const char* prefix)
{
    const CString temp = GetTempFolder();
    CString name;
    name.Format("%s-%lu", prefix, static_cast<unsigned long>(GetCurrentProcessId()));
    path = temp + name + "\\";
    // Registered first: an interrupt while it is made removes it too.
    m_undo = InterruptUndo::Keep(path.c_str());
    if (!m_undo) return;  // not made: what an interrupt could not remove
    RemoveLeftOver(temp, prefix, name);
    // Made, then locked. Another run may remove it before the lock is taken
    // (it is then made again); one left by a run gone that had this process's
    // number is removed under its lock and made anew.
    for (int attempt = 0; attempt < 4 && !made; ++attempt) {
        const bool fresh = CreateDirectory(path.c_str(), nullptr) != FALSE;
        if (!fresh && GetLastError() != ERROR_ALREADY_EXISTS) return;
        if (!m_lock.Lock(path + kLockName, FolderLock::exclusive)) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) continue;
            // Held by a live run, or no lock can be made here: one made here goes again.
            if (fresh) static_cast<void>(DeleteFolderTree(path.c_str(), true));
            return;
        }
        if (fresh) {
            made = true;
        } else {
            const bool gone = DeleteFolderTree(path.c_str(), true) != FALSE;
            m_lock.Unlock();
            if (!gone) return;
        }
    }
}

ScratchFolder::~ScratchFolder() { static_cast<void>(Remove()); }

std::string ScratchFolder::Remove()
{
    if (m_removed) return std::string();
    m_removed = true;
    std::string why;
    if (made && !DeleteFolderTree(path.c_str(), false)) {
        const DWORD code = GetLastError();
        // What else can go goes (the lock file too); told when something stays.
        if (!DeleteFolderTree(path.c_str(), true) || PathFileExists(path.c_str())) why = DescribeSystemError(code);
    }
    // The lock goes once the folder is gone: until then, no other run takes it for a left-over.
    m_lock.Unlock();
    m_undo.reset();
    return why;
}
