// The open mailbox of a mail session: the items of one folder (the base
// folder, the user name and "mailbox\"), listed in Mailbox.inv as threads
// of mails and their replies, with the ids of the items waiting to be sent.
// While open it holds the folder's lock (Mailbox.lck beside Mailbox.inv)
// exclusive; Mailbox.inv is replaced whole at each save.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CFile.h"
#include "CMailItem.h"
#include "CMailItemList.h"
#include "CString.h"
#include "CStringArray.h"
#include "CTime.h"
#include "CxWcpStringArray.h"
#include "FolderLock.h"
#include "InterruptWatch.h"
#include "MailboxRecord.h"
#include "Types.h"

// Mailbox error codes (the last error).
enum : DWORD {
    MAILBOX_OK = 0,
    MAILBOX_NOT_OPEN = 1,
    MAILBOX_NO_FILE = 2,
    MAILBOX_LEVEL_FULL = 5,
    MAILBOX_NO_MEMORY = 6,
    MAILBOX_UNKNOWN_ID = 8,
    MAILBOX_READ_ONLY = 9,
    MAILBOX_COPY_FAILED = 10,
    MAILBOX_OPEN_FAILED = 11,
    MAILBOX_DELETE_FAILED = 14,
};

class CMailBox {
public:
    static constexpr DWORD kIndexVersion = 5;

    CMailBox();
    // Closes the index (written when modified).
    virtual ~CMailBox();
    CMailBox(const CMailBox&) = delete;
    CMailBox& operator=(const CMailBox&) = delete;

    // Opens the mailbox of folder: takes the folder's lock within tries
    // pauses of pauseMs and reads Mailbox.inv, made new when missing in a
    // folder without item files. An unreadable index is kept as
    // "Mailbox.inv.bad" (numbered when taken), and, as for a missing index
    // beside item files, the folder's .am6 files are listed again (by the
    // mailbox's own record, Mailbox.rec, when it is whole: ids, threads and
    // what was sent kept; else with new ids) and the mailbox opens; an error
    // entry goes to the mail log, and the thread's failure cause names the
    // index, why it was listed again and where the old one was kept.
    bool LoadIndex(const char* folder, bool readOnly, DWORD tries, DWORD pauseMs);
    // Reads the open index file; false for a wrong magic or version or a
    // damaged archive.
    bool ReadIndex();
    // Writes the mailbox's record (Mailbox.rec) and Mailbox.inv, each whole,
    // put in place together; when either fails both stay as they were.
    // False also when both are in place but a step after failed (their
    // folder not flushed to disk, the old record's copy kept for the save
    // not removed): SavedInPlace tells that case, which must not be taken
    // back (the failure cause says what failed).
    bool SaveIndex();
    bool SavedInPlace() const { return m_SavedInPlace != 0; }
    // Closes the current item, saves when writable and modified (or forced)
    // and lets the folder go. False too when its lock file (Mailbox.lck)
    // stays for a failed removal, which the failure cause names.
    bool CloseIndex(bool forceSave);

    CMailBoxEntry* FindEntry(DWORD id) const { return m_ItemList.FindEntry(id); }
    LONG FindPosition(DWORD id) const { return m_ItemList.FindPosition(id); }
    // Stores the file (a copy in the folder with copy, else the file itself)
    // and lists it under its parent's thread, or at the end; the new id or -1.
    // The mailbox is then modified: closing writes the index if no one has.
    LONG AddItemFile(const char* path, DWORD parentId, const CStringArray* descriptors,
                     const CxWcpStringArray* names, LONG* position, CMailBoxEntry** entry, bool copy);
    // Removes the item and its replies, with their files and unsent ids.
    bool RemoveItem(DWORD id);
    // The item, opened through a working copy of its file; null on failure.
    CMailItem* OpenItem(DWORD id, bool readOnly);
    void CloseCurrentItem();
    bool ExtractItemFile(DWORD id, const char* destination);
    // Fills an entry from an open item whose root is current, as for a
    // received item: type, display name and values, attachment flags.
    static bool FillEntryFromItem(CMailBoxEntry& entry, CMailItem& item);

    // The four ways in: each stores the file, fills the entry from the item
    // and gives the new id; -1 leaves neither an entry nor a stored file.
    // None writes Mailbox.inv. A file from outside, placed under its header's
    // parent, ATTR_UNREAD; number gets its 10201 (10301 of a reply).
    [[nodiscard]] LONG AddReceivedItem(const char* path, LONG* position, CMailBoxEntry* entryCopy, DWORD* number);
    // The last AddReceivedItem or AddPlainMessage failed on this machine's
    // side (a file not made, written or read back), not for what the item
    // holds; the failure cause names the file and the reason.
    bool FailedLocally() const { return m_LocalFailure != 0; }
    // A file the user made, to be sent: a new thread, ATTR_UNSENT.
    [[nodiscard]] LONG AddNewItem(const char* path, const CStringArray* descriptors, const CxWcpStringArray* names,
                                  LONG* position, CMailBoxEntry* entryCopy);
    // A mail just written, under parent when an entry has that id.
    [[nodiscard]] LONG AddWrittenItem(const char* path, DWORD parentId, CString descriptor, CxWcpString name,
                                      LONG* position, CMailBoxEntry* entryCopy);
    // A received message without an item: a type-23 item of its text.
    [[nodiscard]] LONG AddPlainMessage(CString text, LONG* position);

    // Takes back an entry added since the index was last saved, with its
    // stored file and its unsent id; its replies must be taken back first.
    void DropAdded(LONG id);
    // The index is to be written when the mailbox closes.
    void MarkModified() { m_Modified = 1; }

    CMailItemList& GetItemList() { return m_ItemList; }
    const CString& GetFolder() const { return m_Folder; }
    DWORD GetLastError() const { return m_LastError; }
    DWORD GetNextId() const { return m_NextId; }
    CTime GetSaveTime() const { return m_SaveTime; }
    bool IsOpen() const { return m_Open != 0; }
    bool IsReadOnly() const { return m_ReadOnly != 0; }
    bool IsModified() const { return m_Modified != 0; }
    DWORD GetCurrentItemId() const { return m_CurrentItemId; }

private:
    CString IndexPath() const { return m_Folder + "Mailbox.inv"; }
    // The folder as a message names it, without its final backslash.
    CString FolderName() const { return m_Folder.Left(m_Folder.GetLength() - 1); }
    CString RecordPath() const { return m_Folder + "Mailbox.rec"; }
    CString LockPath() const { return m_Folder + "Mailbox.lck"; }
    // Lets the folder's lock go; a lock file that stays is added to the
    // failure cause. False then.
    bool LetGo();
    // Lists the folder's item files again after an unreadable or a missing
    // index (missing: nothing to keep aside).
    bool RebuildIndex(bool missing);
    // Lists the item files again: those the record lists as it lists them,
    // the others by what their files say (strangers' when the record is
    // whole); note: how, for the rebuild's message. False, with the cause,
    // when the record cannot be read.
    [[nodiscard]] bool ListAgain(std::string& note);
    // Empties the list: no items, none waiting, ids from 1.
    void ClearList();
    // Lists the item files not in skip, placed by their headers; own tells
    // whether an item's fields may make it the user's own (no record);
    // listed: how many. A file that is no item is left out; false, with the
    // cause naming the file, when one cannot be read on this machine's side.
    [[nodiscard]] bool ListItemFiles(const std::unordered_set<std::string>& skip, bool own, size_t& listed);
    // The cause of an item file that could not be read for a new index.
    void ItemUnreadable(const CString& path);
    // The origin of each listed item from the record, after a readable index;
    // false, with the cause, when the record cannot be read.
    [[nodiscard]] bool LoadOrigins();
    // Mailbox.rec for the list as it is.
    MailboxRecord Record() const;
    // Writes the index as saved at now to file; throws as CArchive does.
    void WriteIndex(CFile& file, const CTime& now);
    // A new item file of the folder, claimed through claim: removed if the
    // program is interrupted from the moment it exists until the index that
    // lists it is saved. Empty when none was made.
    CString CreateItemFile(CFile& claim);
    // The user's own item stored by AddItemFile: header with its new id and
    // parent, entry filled, ATTR_UNSENT, queued; -1 undoes the add.
    LONG FinishOwnItem(LONG id, DWORD parentId, DWORD sourceId, CMailBoxEntry* entry, CMailBoxEntry* entryCopy);

    CString m_Folder;
    CFile m_IndexFile;
    BYTE m_ReadOnly = 0;
    BYTE m_Open = 0;
    CMailItemList m_ItemList;
    DWORD m_NextId = 1;
    DWORD m_LastError = 0;
    CTime m_SaveTime;
    BYTE m_Modified = 0;
    BYTE m_ModifiedBeforeAdd = 0;  // m_Modified before the last item was added
    BYTE m_LocalFailure = 0;
    BYTE m_SavedInPlace = 0;
    CMailItem m_CurrentItem;
    CString m_WorkingCopy;
    DWORD m_CurrentItemId = 0xFFFFFFFF;
    FolderLock m_Lock;
    std::vector<std::unique_ptr<InterruptUndo>> m_Unsaved;
    // Where each listed item came from (a MailboxRecord kind: kWaiting for
    // the user's own, kReceived, kUnknown); what the record keeps.
    std::unordered_map<DWORD, char> m_Origin;
};
