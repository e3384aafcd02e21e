#include "ScratchFolder.h"

#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FolderTree.h"
#include "Process.h"
#include "SystemFolders.h"

ScratchFolder::ScratchFolder(const char* prefix)
{
    path.Format("%s%s-%lu\\", GetTempFolder().c_str(), prefix, static_cast<unsigned long>(GetCurrentProcessId()));
    // Registered first: an interrupt while it is made removes it too.
    m_undo = InterruptUndo::Keep(path.c_str());
    if (!m_undo) return;  // not made: what an interrupt could not remove
    DeleteFolderTree(path.c_str(), true);
    made = CreateDirectory(path.c_str(), nullptr) != FALSE;
}

ScratchFolder::~ScratchFolder()
{
    DeleteFolderTree(path.c_str(), true);
    m_undo.reset();
}
