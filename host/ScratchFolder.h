// A scratch folder of the user's temporary folder ("<prefix>-<process id>\"),
// removed at the end, and also when the command is interrupted.
#pragma once

#include <memory>

#include "CString.h"
#include "InterruptWatch.h"

class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    CString path;  // with a final backslash
    bool made = false;

private:
    std::unique_ptr<InterruptUndo> m_undo;
};
