// A scratch folder of the user's temporary folder ("<prefix>-<process id>\"),
// removed at the end, and also when the command is interrupted. While it
// lives, its run holds the lock of a file in it: a folder of the same prefix
// whose lock nobody holds was left by a run that is gone (killed), and the
// next run removes it.
#pragma once

#include <memory>
#include <string>

#include "CString.h"
#include "FolderLock.h"
#include "InterruptWatch.h"

class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix);
    // Removes the folder as Remove does, telling nothing.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Removes the folder with everything in it (what can go goes); empty when
    // it is gone, else why it stays.
    [[nodiscard]] std::string Remove();

    CString path;  // with a final backslash
    bool made = false;

private:
    std::unique_ptr<InterruptUndo> m_undo;
    FolderLock m_lock;  // held while the folder is this run's
    bool m_removed = false;
};
