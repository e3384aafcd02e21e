/*
 * Builds a folder request from the public fields, writes the preset selection into it by calling
 * the callback itself, then hands it to the notifier's chooser.
 */
#include "CDirDialog.h"

#include "CNotifier.h"
#include "FileSystem.h"
#include "PathMap.h"

bool CDirDialog::DoBrowse(CWnd*)
{
    CFolderRequest request;
    if (!m_strInitDir.IsEmpty()) {
        bool refused = false;
        const std::string root = MapPath(m_strInitDir.c_str(), &refused);
        // An initial folder that maps to nothing or is not a directory ends the browse without
        // asking.
        const DWORD attributes = refused || root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(m_strInitDir.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        request.root = m_strInitDir;
    }
    request.title = m_strTitle;
    // m_pRequest is set only around this call, so the callback writes into this request and
    // nowhere else.
    m_pRequest = &request;
    (void)BrowseCallbackProc(nullptr, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(this));
    m_pRequest = nullptr;
    if (!GetNotifier().ChooseFolder(request) || request.path.IsEmpty()) return false;
    m_strPath = request.path;
    m_iImageIndex = 0;
    return true;
}

int CDirDialog::BrowseCallbackProc(HWND, UINT message, LPARAM, LPARAM data)
{
    auto* self = reinterpret_cast<CDirDialog*>(data);
    if (message != BFFM_INITIALIZED || !self || !self->m_pRequest) return 0;
    CString selection = self->m_strSelDir;
    // A length above 3 keeps a root as it is: "C:\" stays, while "C:\Data\" becomes "C:\Data".
    if (selection.GetLength() > 3 && selection[selection.GetLength() - 1] == '\\')
        selection = selection.Left(selection.GetLength() - 1);
    if (!selection.IsEmpty()) self->m_pRequest->selection = selection;
    return 0;
}
