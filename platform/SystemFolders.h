// The folders of the system and of the user, as Windows-style texts.
#pragma once

#include "Export.h"

#include "CString.h"
#include "Types.h"

// --- Folders of the system ---------------------------------------------------
// Windows-style texts through the drive map, empty when no drive holds the
// folder; no trailing backslash unless the Linux path ends with a slash.

// The current folder.
VELMORA_EXPORT CString GetCurrentFolder();
// The user's private folder for temporary files, with a trailing backslash:
// VELMORA_TEMP when set (an absolute Linux path), else "velmora-<uid>" in
// TMPDIR or /tmp. Created when missing, owned by the user, mode 0700.
VELMORA_EXPORT CString GetTempFolder();
// A folder of the user's private one that GetTempFolder gives from now on
// (a program's folder for one run, removed when it ends); empty: the
// setting again.
VELMORA_EXPORT void SetTempFolder(const CString& folder);
// The Windows and system folders: VELMORA_WINDOWS_DIR and VELMORA_SYSTEM_DIR
// (absolute Linux paths) when set, else "velmora/windows" in the XDG data
// folder and "system32" in it. The Windows folder, when missing, is made
// with the folders above it for this user only (mode 0700), so that no
// other user can put files there first; the system folder is not made.
VELMORA_EXPORT CString GetWindowsFolder();
VELMORA_EXPORT CString GetSystemFolder();
// The file of the loaded module that holds address; null: the program.
VELMORA_EXPORT CString GetModuleFilePath(const void* address);
