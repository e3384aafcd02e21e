/*
 * Stores attached files in section 10600 of an item under consecutive ids from 10601 and lists
 * their display names again in section 10800. Read counts those ids back and keeps the names.
 * Extract uses that list to bound the index it copies out. Each call leaves the section it entered
 * or created before it returns.
 */
#include "CMailItemAttachments.h"

#include "CMailItem.h"
#include "CodePage.h"
#include "FileAndSystemUtilities.h"

bool AddCarriedFileNames(CMailItem& item, const CxWcpStringArray& names)
{
    if (!item.CreateSection(ITEM_FILE_NAMES)) return false;
    WORD id = 10801;
    CxWcpString existing;
    while (id < 0xFFFF && item.GetWcpString(id, existing)) ++id;
    bool ok = true;
    // The order of the && makes every name get tried even after a failure; a name whose id reaches
    // 0xFFFF fails.
    for (DWORD i = 0; i < names.GetSize(); ++i, ++id) ok = id < 0xFFFF && item.AddWcpString(id, names.GetAt(i)) && ok;
    item.LeaveSection();
    return ok;
}

bool CMailItemAttachments::Write(CMailItem& item, const CStringArray& paths, const CxWcpStringArray* names)
{
    if (paths.GetSize() == 0 || item.FindEntry(ITEM_ATTACHMENTS)) return false;
    // Keeps the last id below 0xFFFF so the WORD cast cannot wrap: the most paths allowed is
    // 54934, and the last id is then 10601 + 54933 = 65534.
    if (paths.GetSize() > 0xFFFF - 10601) return false;
    if (!item.CreateSection(ITEM_ATTACHMENTS)) return false;
    CxWcpStringArray shown;
    for (DWORD i = 0; i < static_cast<DWORD>(paths.GetSize()); ++i) {
        if (names && i < names->GetSize() && !names->GetAt(i).m_Text.IsEmpty())
            shown.AddCopy(names->GetAt(i));
        else
            shown.AddCopy(CxWcpString(GetFileName(paths[i]), static_cast<int>(GetACP())));
    }
    bool ok = true;
    for (DWORD i = 0; i < shown.GetSize(); ++i)
        ok = item.AddFile(static_cast<WORD>(10601 + i), paths[i], shown.GetAt(i)) && ok;
    item.LeaveSection();
    // The names the item carries belong to it as much as the files.
    return AddCarriedFileNames(item, shown) && ok;
}

WORD CMailItemAttachments::Read(CMailItem& item)
{
    m_Names.RemoveAll();
    if (!item.EnterSection(ITEM_ATTACHMENTS)) return 0;
    CxWcpString name;
    // Counting stops at the first missing id, so attachments after a gap are neither counted nor
    // named.
    for (DWORD id = 10601; id < 0xFFFF && item.GetFileInfo(static_cast<WORD>(id), &name, nullptr); ++id)
        m_Names.AddCopy(name);
    item.LeaveSection();
    return static_cast<WORD>(m_Names.GetSize());
}

bool CMailItemAttachments::Extract(CMailItem& item, DWORD index, const char* destination)
{
    if (!item.EnterSection(ITEM_ATTACHMENTS)) return false;
    // The index is checked against the names from the last Read; before any Read the list is empty
    // and nothing is extracted.
    const bool ok = index < m_Names.GetSize() && item.ExtractFile(static_cast<WORD>(10601 + index), destination, true);
    item.LeaveSection();
    return ok;
}
