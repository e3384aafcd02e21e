// A pop-up menu without display: its entries (command, text, state) in
// order. TrackPopupMenu asks the notifier for the choice (the presentation
// shows the menu; a test answers), so a menu never blocks without one.
#pragma once

#include "Export.h"

#include <vector>

#include "CString.h"
#include "CWnd.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct VELMORA_EXPORT CMenuEntry {
    UINT flags;
    UINT id;
    CString text;
};

class VELMORA_EXPORT CMenu {
public:
    CMenu() = default;
    ~CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // FALSE when already made.
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    // FALSE before CreatePopupMenu.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    // -1 before CreatePopupMenu.
    int GetMenuItemCount() const;
    // 0 for a separator, -1 out of range.
    UINT GetMenuItemID(int position) const;
    const std::vector<CMenuEntry>& GetEntries() const { return m_entries; }
    bool IsCreated() const { return m_created; }

    // Shows the menu with its top-left corner at (x, y) (screen) and waits
    // for the choice. With TPM_RETURNCMD: the command chosen, 0 for none.
    // Else the choice goes to owner as WM_COMMAND (unless TPM_NONOTIFY) and
    // the answer is whether one was made. A choice that is no enabled entry
    // counts as none.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

private:
    bool m_created = false;
    std::vector<CMenuEntry> m_entries;
};
