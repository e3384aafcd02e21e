// The folder picker: asks the notifier's folder chooser for a folder, which
// comes back as a Windows-style path. A plain class, used on the stack.
#pragma once

#include "CString.h"
#include "CWnd.h"

struct CFolderRequest;

// The chooser's initialisation message.
constexpr UINT BFFM_INITIALIZED = 1;

class CDirDialog {
public:
    CDirDialog() = default;
    virtual ~CDirDialog() = default;
    CDirDialog(const CDirDialog&) = delete;
    CDirDialog& operator=(const CDirDialog&) = delete;

    // True when a folder was chosen; m_strPath then holds it ("C:\" for a
    // root). False, m_strPath unchanged, on a cancel, and without asking
    // when m_strInitDir is given but maps to no folder.
    bool DoBrowse(CWnd* parent = nullptr);
    // The chooser's callback (data: the CDirDialog): at BFFM_INITIALIZED it
    // selects m_strSelDir, without its final backslash unless it is a root
    // ("C:\"). Always 0.
    static int BrowseCallbackProc(HWND window, UINT message, LPARAM parameter, LPARAM data);

    CString m_strPath;     // out: the folder chosen
    CString m_strSelDir;   // in: selected at first (may be empty)
    CString m_strInitDir;  // in: the chooser's top folder (empty: every folder)
    CString m_strTitle;    // in: the text above the folders (may be empty)
    int m_iImageIndex = 0;  // out: no image list here, always 0

private:
    CFolderRequest* m_pRequest = nullptr;  // while DoBrowse asks
};
