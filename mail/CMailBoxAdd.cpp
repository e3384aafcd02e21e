// The four ways an item enters a mailbox: stored by AddItemFile, then its
// entry filled from the item's own sections.
#include "CMailBox.h"

#include "CMailItemHeader.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "MailboxRecord.h"
#include "PathMap.h"

// Takes the entry out of every place an add put it: its stored file, the ids and items at one
// position, the unsent ids and the origin map. An id that is not listed still loses its unsent ids
// and origin, and the modified flag is left alone.
void CMailBox::DropAdded(LONG id)
{
    // The failed add's error is put back at the end, so this cleanup never replaces it.
    const DWORD error = m_LastError;
    const LONG at = m_ItemList.FindPosition(static_cast<DWORD>(id));
    if (at >= 0) {
        const CString name = m_ItemList.m_Items[at]->m_FileName;
        // A file that stays is named beside the failure that took it back.
        if (!name.IsEmpty() && !DeleteFileForce(m_Folder + name)) {
            const std::string left = MapPath(m_Folder + name) + ": the item taken back cannot be removed: " +
                                     DescribeSystemError(::GetLastError());
            const FailureCause why = GetFailureCause();
            // With no earlier cause the note stands alone; otherwise it follows the earlier reason
            // after "; " and the earlier cause keeps its file.
            SetFailureCause(why.file, why.IsEmpty() ? left : why.reason + "; " + left);
        }
        // m_Ids and m_Items run in parallel, so both lose the same position.
        m_ItemList.m_Ids.RemoveAt(at);
        m_ItemList.m_Items.erase(m_ItemList.m_Items.begin() + at);
    }
    CDWordArray& unsent = m_ItemList.m_UnsentIds;
    // Walked from the end so that a removal does not shift a later copy of the id past the index;
    // every copy goes.
    for (INT_PTR i = unsent.GetSize() - 1; i >= 0; --i)
        if (unsent[i] == static_cast<DWORD>(id)) unsent.RemoveAt(i);
    m_Origin.erase(static_cast<DWORD>(id));
    // The last item added, taken back: the index is as it was, so that a
    // close saves nothing on its account (its id stays taken in this session).
    if (at >= 0 && static_cast<DWORD>(id) + 1 == m_NextId) m_Modified = m_ModifiedBeforeAdd;
    m_LastError = error;
}

LONG CMailBox::AddReceivedItem(const char* path, LONG* position, CMailBoxEntry* entryCopy, DWORD* number)
{
    // Cleared first so that FailedLocally speaks for this call only; it is set only from the
    // item's own report, and stays 0 when AddItemFile fails.
    m_LocalFailure = 0;
    CMailItem item;
    if (!item.OpenReceived(path)) {
        m_LocalFailure = item.FailedLocally() ? 1 : 0;
        return -1;
    }
    CMailItemHeader header;
    if (!header.Read(item)) {
        m_LocalFailure = item.FailedLocally() ? 1 : 0;
        return -1;
    }
    CMailBoxEntry* entry = nullptr;
    const LONG id = AddItemFile(path, header.m_ParentId, nullptr, nullptr, position, &entry, true);
    if (id < 0) return -1;
    entry->m_Date = CTime::GetCurrentTime();
    entry->m_SecondTime = header.m_Modified;
    entry->m_SourceId = header.m_ParentId;
    entry->m_Attributes = CMailBoxEntry::ATTR_UNREAD;
    // A section unread for a local failure is no sign of a bad item.
    if (!FillEntryFromItem(*entry, item) || item.FailedLocally()) {
        m_LocalFailure = item.FailedLocally() ? 1 : 0;
        DropAdded(id);
        return -1;
    }
    m_Origin[static_cast<DWORD>(id)] = MailboxRecord::kReceived;
    if (number) {
        DWORD value = 0;
        // A reply takes its number from the sender section, any other type from the message
        // section; a section that cannot be entered gives 0.
        if (entry->m_MessageType == MAIL_TYPE_TUTOR_REPLY) {
            if (item.EnterSection(ITEM_SENDER)) {
                (void)item.GetDWord(10301, value);
                item.LeaveSection();
            }
        } else if (item.EnterSection(ITEM_MESSAGE)) {
            (void)item.GetDWord(10201, value);
            item.LeaveSection();
        }
        *number = value;
    }
    if (entryCopy) entryCopy->CopyFrom(*entry);
    return id;
}

// Opens the stored file again, writes a header with the new id and parent and fills the entry from
// it; only when all of this and the close succeed is the id queued as unsent and its origin set,
// and any failure takes the add back.
LONG CMailBox::FinishOwnItem(LONG id, DWORD parentId, DWORD sourceId, CMailBoxEntry* entry, CMailBoxEntry* entryCopy)
{
    CMailItem item;
    if (!item.Open(m_Folder + entry->m_FileName, false, false)) {
        // The file is taken back with the entry: the cause names no file,
        // but the one that failed on this machine.
        const FailureCause why = GetFailureCause();
        SetFailureCause(item.FailedLocally() ? why.file : CString(),
                        "the new item cannot be read back: " + (why.IsEmpty() ? std::string("unreadable") : why.reason));
        DropAdded(id);
        return -1;
    }
    CMailItemHeader header;
    header.m_ItemId = static_cast<DWORD>(id);
    header.m_ParentId = parentId;
    entry->m_Attributes = CMailBoxEntry::ATTR_UNSENT;
    // Filling is skipped when the header cannot be written, but the item is still closed below.
    const bool filled = header.Write(item) && FillEntryFromItem(*entry, item);
    // Closing stores the header into the item file.
    if (!item.Close() || !filled) {
        DropAdded(id);
        return -1;
    }
    // The date comes from the header after Write; the source id is the caller's: the item itself
    // for a new thread, the parent for a written reply.
    entry->m_Date = header.m_Created;
    entry->m_SourceId = sourceId;
    if (entryCopy) entryCopy->CopyFrom(*entry);
    m_ItemList.m_UnsentIds.Add(static_cast<DWORD>(id));
    m_Origin[static_cast<DWORD>(id)] = MailboxRecord::kWaiting;
    return id;
}

LONG CMailBox::AddNewItem(const char* path, const CStringArray* descriptors, const CxWcpStringArray* names,
                          LONG* position, CMailBoxEntry* entryCopy)
{
    CMailBoxEntry* entry = nullptr;
    const LONG id = AddItemFile(path, 0, descriptors, names, position, &entry, true);
    if (id < 0) return -1;
    return FinishOwnItem(id, 0, static_cast<DWORD>(id), entry, entryCopy);
}

LONG CMailBox::AddWrittenItem(const char* path, DWORD parentId, CString descriptor, CxWcpString name, LONG* position,
                              CMailBoxEntry* entryCopy)
{
    CStringArray descriptors;
    descriptors.Add(descriptor);
    CxWcpStringArray names;
    // An empty name is left out, so names is passed empty rather than with a blank entry.
    if (!name.m_Text.IsEmpty()) names.AddCopy(name);
    CMailBoxEntry* entry = nullptr;
    const LONG id = AddItemFile(path, parentId, &descriptors, &names, position, &entry, true);
    if (id < 0) return -1;
    return FinishOwnItem(id, parentId, parentId, entry, entryCopy);
}

LONG CMailBox::AddPlainMessage(CString text, LONG* position)
{
    m_LastError = MAILBOX_OK;
    // Whatever fails here fails on this machine's side.
    m_LocalFailure = 1;
    if (!m_Open || m_ReadOnly) {
        m_LastError = m_Open ? MAILBOX_READ_ONLY : MAILBOX_NOT_OPEN;
        return -1;
    }
    CFile claim;
    const CString stored = CreateItemFile(claim);
    if (stored.IsEmpty()) {
        SetFailureCause(FolderName(), "no new item file can be made there: " + DescribeSystemError(::GetLastError()));
        m_LastError = MAILBOX_NO_FILE;
        return -1;
    }
    claim.Abort();
    // The item claims the name again by its own create.
    if (!DeleteFile(stored)) {
        SetFailureCause(stored, "it cannot be removed to be made anew: " + DescribeSystemError(::GetLastError()));
        (void)DeleteFileForce(stored);
        m_LastError = MAILBOX_NO_FILE;
        return -1;
    }
    {
        CMailItem item;
        bool ok = item.Open(stored, false, true);
        ok = ok && SetMessageType(item, MAIL_TYPE_TEXT) && SetItemText(text, item);
        // Close runs even after a failed step, so the file is no longer open when it is removed.
        if (!item.Close() || !ok) {
            (void)DeleteFileForce(stored);
            m_LastError = MAILBOX_NO_FILE;
            return -1;
        }
    }
    CMailBoxEntry* entry = nullptr;
    // With copy false the file made here becomes the item file itself, so a failed add removes it
    // here.
    const LONG id = AddItemFile(stored, 0, nullptr, nullptr, position, &entry, false);
    if (id < 0) {
        (void)DeleteFileForce(stored);
        return -1;
    }
    // The entry is set by hand rather than read from the item: text type, arrival now, unread,
    // with its origin recorded as a received item.
    entry->m_MessageType = MAIL_TYPE_TEXT;
    entry->m_Date = CTime::GetCurrentTime();
    entry->m_Attributes = CMailBoxEntry::ATTR_UNREAD;
    m_Origin[static_cast<DWORD>(id)] = MailboxRecord::kReceived;
    m_LocalFailure = 0;
    return id;
}
