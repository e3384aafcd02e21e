/*
 * Keeps a pop-up menu's entries in a vector. TrackPopupMenu gets the choice from the notifier and
 * checks it against the entries. It then either returns the choice or sends it to the owner as
 * WM_COMMAND.
 */
#include "CMenu.h"

#include "CNotifier.h"

BOOL CMenu::CreatePopupMenu()
{
    if (m_created) return FALSE;
    m_created = true;
    m_entries.clear();
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_created) return FALSE;
    m_created = false;
    m_entries.clear();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text)
{
    if (!m_created) return FALSE;
    const bool separator = (flags & MF_SEPARATOR) != 0;
    // Separators are stored with id 0 and empty text, and a null text becomes empty.
    m_entries.push_back(CMenuEntry{flags, separator ? 0 : static_cast<UINT>(id), CString(separator || !text ? "" : text)});
    return TRUE;
}

int CMenu::GetMenuItemCount() const { return m_created ? static_cast<int>(m_entries.size()) : -1; }

UINT CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_entries.size())) return static_cast<UINT>(-1);
    return m_entries[static_cast<size_t>(position)].id;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    if (!m_created) return 0;
    UINT choice = GetNotifier().TrackPopupMenu(*this, x, y, owner);
    bool known = false;
    // A choice counts only when it is non-zero and matches an entry that is not a separator,
    // grayed or disabled; e.g. choosing grayed entry 5 gives 0.
    for (const CMenuEntry& e : m_entries)
        if (choice != 0 && e.id == choice && !(e.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) known = true;
    if (!known) choice = 0;
    if (flags & TPM_RETURNCMD) return choice;
    if (choice != 0 && owner && !(flags & TPM_NONOTIFY))
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
    return choice != 0 ? TRUE : FALSE;
}
