/*
 * Sends a memo through the Notes C API. LoadLocked finds the installed program through the
 * "Notes.Link" registry class, loads the library from that program's folder, binds 32 entry points
 * by name into NotesEntries and calls NotesInit. The module, table and last error and status are
 * process-wide and guarded by one lock. Send holds that lock throughout: it opens the user's mail
 * file, builds a memo with recipient lists, header items, body and attachments, copies it into the
 * server's "mail.box" under a new originator ID, then restores its identity so it stays in the
 * mail file. Every handle it holds is freed at the end.
 */
#include "CNotesSender.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CRegistry.h"
#include "FileAndSystemUtilities.h"
#include "ModuleLoader.h"
#include "NotesApi.h"
#include "ThreadSafety.h"

namespace {

// The layer's 32 entry points, in the order they are bound.
struct NotesEntries {
    // Every field must be a function pointer, in the same order as kEntryNames, because LoadLocked
    // fills the struct as an array of FARPROC slots.
    NotesTermFn NotesTerm;
    NotesInitFn NotesInit;
    NotesTermThreadFn NotesTermThread;
    NotesInitThreadFn NotesInitThread;
    OSLoadStringFn OSLoadString;
    ConvertTIMEDATEToTextFn ConvertTIMEDATEToText;
    SECKFMGetUserNameFn SECKFMGetUserName;
    OSCurrentTIMEDATEFn OSCurrentTIMEDATE;
    MailCloseMessageFileFn MailCloseMessageFile;
    NSFDbCloseFn NSFDbClose;
    MailCloseMessageFn MailCloseMessage;
    OSMemFreeFn OSMemFree;
    NSFNoteSetInfoFn NSFNoteSetInfo;
    NSFDbGenerateOIDFn NSFDbGenerateOID;
    NSFNoteGetInfoFn NSFNoteGetInfo;
    NSFDbOpenFn NSFDbOpen;
    NSFNoteUpdateFn NSFNoteUpdate;
    MailTransferMessageLocalFn MailTransferMessageLocal;
    MailAddBodyItemFn MailAddBodyItem;
    MailAppendBodyItemLineFn MailAppendBodyItemLine;
    MailCreateBodyItemFn MailCreateBodyItem;
    MailAddHeaderItemFn MailAddHeaderItem;
    MailAddHeaderItemByHandleFn MailAddHeaderItemByHandle;
    MailAddRecipientsItemFn MailAddRecipientsItem;
    ListAddEntryFn ListAddEntry;
    OSUnlockObjectFn OSUnlockObject;
    ListAllocateFn ListAllocate;
    MailCreateMessageFn MailCreateMessage;
    MailOpenMessageFileFn MailOpenMessageFile;
    OSPathNetConstructFn OSPathNetConstruct;
    OSGetEnvironmentStringFn OSGetEnvironmentString;
    NSFNoteAttachFileFn NSFNoteAttachFile;
};

constexpr const char* kEntryNames[] = {
    "NotesTerm", "NotesInit", "NotesTermThread", "NotesInitThread", "OSLoadString", "ConvertTIMEDATEToText",
    "SECKFMGetUserName", "OSCurrentTIMEDATE", "MailCloseMessageFile", "NSFDbClose", "MailCloseMessage", "OSMemFree",
    "NSFNoteSetInfo", "NSFDbGenerateOID", "NSFNoteGetInfo", "NSFDbOpen", "NSFNoteUpdate", "MailTransferMessageLocal",
    "MailAddBodyItem", "MailAppendBodyItemLine", "MailCreateBodyItem", "MailAddHeaderItem",
    "MailAddHeaderItemByHandle", "MailAddRecipientsItem", "ListAddEntry", "OSUnlockObject", "ListAllocate",
    "MailCreateMessage", "MailOpenMessageFile", "OSPathNetConstruct", "OSGetEnvironmentString", "NSFNoteAttachFile",
};
// This holds only while the 32 names and 32 pointer-sized fields stay in step.
static_assert(sizeof kEntryNames / sizeof kEntryNames[0] * sizeof(FARPROC) == sizeof(NotesEntries));

// Loaded once per process; sends run one at a time.
Mutex g_notesLock;
HMODULE g_notes GUARDED_BY(g_notesLock) = nullptr;
// g_api is filled only together with g_notes, so a non-null module means a bound table.
NotesEntries g_api GUARDED_BY(g_notesLock) = {};
int g_notesError GUARDED_BY(g_notesLock) = 0;
STATUS g_notesStatus GUARDED_BY(g_notesLock) = 0;

// Error and status are reset on each call, even when the library is already loaded.
bool LoadLocked() REQUIRES(g_notesLock)
{
    g_notesError = CNotesSender::kNoError;
    g_notesStatus = 0;
    if (g_notes) return true;
    CRegistry registry(HKEY_CLASSES_ROOT, KEY_READ);
    CString classId;
    CString program;
    // The chain reads the class ID under "Notes.Link\CLSID", then that class's LocalServer32
    // default value, which is the program path. A failure at any step is reported as kCantLoadDll.
    if (!registry.Open(HKEY_CLASSES_ROOT, "Notes.Link\\CLSID", KEY_READ) || !registry.QueryString("", classId) ||
        !registry.Open(HKEY_CLASSES_ROOT, "CLSID\\" + classId + "\\LocalServer32", KEY_READ) ||
        !registry.QueryString("", program) || program.IsEmpty()) {
        g_notesError = CNotesSender::kCantLoadDll;
        return false;
    }
    // By its full path in the program's folder; the current folder stays.
    HMODULE module = LoadLibrary(GetFileDir(program) + "nnotes.so");
    if (!module) {
        g_notesError = CNotesSender::kCantLoadDll;
        return false;
    }
    NotesEntries entries{};
    // The slots are filled through a FARPROC view of the struct; a missing name frees the module,
    // so nothing half-bound is kept.
    FARPROC* slots = reinterpret_cast<FARPROC*>(&entries);
    for (size_t i = 0; i < sizeof kEntryNames / sizeof kEntryNames[0]; ++i) {
        slots[i] = GetProcAddress(module, kEntryNames[i]);
        // The send would call an entry that is not there.
        if (!slots[i]) {
            (void)FreeLibrary(module);
            g_notesError = CNotesSender::kCantLoadDll;
            return false;
        }
    }
    // NotesInit runs once per load. If it fails, the library is freed and not stored.
    g_notesStatus = entries.NotesInit();
    if (g_notesStatus != NOERROR) {
        (void)FreeLibrary(module);
        g_notesError = CNotesSender::kCantInitNotes;
        return false;
    }
    g_notes = module;
    g_api = entries;
    return true;
}

}  // namespace

// The argument is ignored and the load result is not checked here; Send reports kNotInitialized
// when no library is held.
CNotesSender::CNotesSender(int) { (void)Load(); }

CNotesSender::~CNotesSender() = default;

bool CNotesSender::Load()
{
    MutexLock hold(g_notesLock);
    return LoadLocked();
}

int CNotesSender::GetNotesError()
{
    MutexLock hold(g_notesLock);
    return g_notesError;
}

WORD CNotesSender::GetNotesStatus()
{
    MutexLock hold(g_notesLock);
    return g_notesStatus;
}

void CNotesSender::Unload()
{
    MutexLock hold(g_notesLock);
    if (g_notes) (void)FreeLibrary(g_notes);
    g_notes = nullptr;
    // The table is cleared with the handle, so no stale pointers remain.
    g_api = {};
}

bool CNotesSender::AddAttachment(const char* path, const char* name)
{
    // An empty path is refused. The name defaults to the file name of the path.
    if (!path || !*path) return false;
    m_Paths.emplace_back(path);
    m_Names.push_back(name && *name ? CString(name) : GetFileName(path));
    return true;
}

bool CNotesSender::Send()
{
    // Holding the lock for the whole send keeps sends one at a time and keeps Unload from freeing
    // the library during a send.
    MutexLock hold(g_notesLock);
    g_notesError = kNoError;
    g_notesStatus = 0;
    if (!g_notes) {
        g_notesError = kNotInitialized;
        return false;
    }
    const NotesEntries& api = g_api;
    // A handle of 0 means it is not held; the cleanup after run frees only non-zero handles.
    DBHANDLE mailFile = 0;
    DBHANDLE mailBox = 0;
    DHANDLE message = 0;
    DHANDLE recipients = 0;
    DHANDLE sendTo = 0;
    DHANDLE copyTo = 0;
    DHANDLE body = 0;
    WORD recipientsSize = 0;
    WORD sendToSize = 0;
    WORD copyToSize = 0;
    DWORD bodyLength = 0;
    // Records the first failure: its code and status.
    const auto fail = [](int code, STATUS status) {
        g_notesError = code;
        g_notesStatus = status;
        return false;
    };
    const auto run = [&]() -> bool {
        char server[256] = {};
        char file[256] = {};
        // Passing size - 1 keeps the zeroed last byte as a terminator.
        if (!api.OSGetEnvironmentString("MailServer", server, sizeof server - 1)) return fail(kCantGetMailServerName, 0);
        if (!api.OSGetEnvironmentString("MailFile", file, sizeof file - 1)) return fail(kCantGetMailFileName, 0);
        char path[MAXPATH + 1] = {};
        STATUS s;
        if ((s = api.OSPathNetConstruct(nullptr, server, file, path)) != NOERROR) return fail(kCantOpenMailFile, s);
        if ((s = api.MailOpenMessageFile(path, &mailFile)) != NOERROR) return fail(kCantOpenMailFile, s);
        if ((s = api.MailCreateMessage(mailFile, &message)) != NOERROR) return fail(kCantCreateMessage, s);
        void* unused = nullptr;
        // Each list is unlocked once allocated. The handles stay set until the message takes them,
        // so the cleanup frees them on any failure before that.
        if ((s = api.ListAllocate(0, 0, TRUE, &recipients, &unused, &recipientsSize)) != NOERROR)
            return fail(kCantAllocateRecipientList, s);
        (void)api.OSUnlockObject(recipients);
        if ((s = api.ListAllocate(0, 0, TRUE, &sendTo, &unused, &sendToSize)) != NOERROR)
            return fail(kCantAllocateSendToList, s);
        (void)api.OSUnlockObject(sendTo);
        if ((s = api.ListAllocate(0, 0, TRUE, &copyTo, &unused, &copyToSize)) != NOERROR)
            return fail(kCantAllocateCopyToList, s);
        (void)api.OSUnlockObject(copyTo);
        // A send with no To recipient fails only after the lists exist, so they are still freed.
        if (m_To.empty()) return fail(kNoRecipient, 0);
        // The calls take 16-bit lengths: a longer text is refused, never cut.
        constexpr int kLongest = 0xFFFF;
        // Each To address goes into both the SendTo list and the recipients list, and each Cc
        // address into CopyTo and recipients.
        for (size_t i = 0; i < m_To.size(); ++i) {
            if (m_To[i].GetLength() > kLongest) return fail(kCantAddToSendList, 0);
            const WORD length = static_cast<WORD>(m_To[i].GetLength());
            if ((s = api.ListAddEntry(sendTo, TRUE, &sendToSize, static_cast<WORD>(i), m_To[i], length)) != NOERROR)
                return fail(kCantAddToSendList, s);
            if ((s = api.ListAddEntry(recipients, TRUE, &recipientsSize, static_cast<WORD>(i), m_To[i], length)) != NOERROR)
                return fail(kCantAddToRecipientList, s);
        }
        for (size_t i = 0; i < m_Cc.size(); ++i) {
            if (m_Cc[i].GetLength() > kLongest) return fail(kCantAddToCopyList, 0);
            const WORD length = static_cast<WORD>(m_Cc[i].GetLength());
            if ((s = api.ListAddEntry(copyTo, TRUE, &copyToSize, static_cast<WORD>(i), m_Cc[i], length)) != NOERROR)
                return fail(kCantAddToCopyList, s);
            if ((s = api.ListAddEntry(recipients, TRUE, &recipientsSize, static_cast<WORD>(i), m_Cc[i], length)) != NOERROR)
                return fail(kCantAddToRecipientList, s);
        }
        if ((s = api.MailAddRecipientsItem(message, recipients, recipientsSize)) != NOERROR)
            return fail(kCantSetRecipient, s);
        // Zeroing the handle keeps the cleanup from freeing a list the message now holds; the same
        // applies to sendTo and copyTo.
        recipients = 0;  // the message holds it now
        if ((s = api.MailAddHeaderItemByHandle(message, MAIL_SENDTO_ITEM_NUM, sendTo, sendToSize, 0)) != NOERROR)
            return fail(kCantSetSendTo, s);
        sendTo = 0;
        if ((s = api.MailAddHeaderItemByHandle(message, MAIL_COPYTO_ITEM_NUM, copyTo, copyToSize, 0)) != NOERROR)
            return fail(kCantSetCopyTo, s);
        copyTo = 0;
        // The length limit is checked before the WORD cast; for example, a subject of 70000 bytes
        // fails with the given code instead of being truncated.
        const auto header = [&](WORD item, const void* value, size_t length, int code) {
            if (length > size_t(kLongest)) return fail(code, 0);
            const STATUS r = api.MailAddHeaderItem(message, item, value, static_cast<WORD>(length));
            // This yields true on NOERROR; otherwise fail records the code and status and yields
            // false.
            return r == NOERROR || fail(code, r);
        };
        if (!header(MAIL_FORM_ITEM_NUM, "Memo", 4, kCantSetForm)) return false;
        CString from = m_From;
        // With no sender given, the user name from the ID file is used.
        if (from.IsEmpty()) {
            char user[MAXUSERNAME + 1] = {};
            if ((s = api.SECKFMGetUserName(user)) != NOERROR) return fail(kCantSetFrom, s);
            from = user;
        }
        if (!header(MAIL_FROM_ITEM_NUM, from.c_str(), static_cast<size_t>(from.GetLength()), kCantSetFrom) ||
            !header(MAIL_SUBJECT_ITEM_NUM, m_Subject.c_str(), static_cast<size_t>(m_Subject.GetLength()), kCantSetSubject) ||
            !header(MAIL_DELIVERYPRIORITY_ITEM_NUM, "N", 1, kCantSetPriority) ||
            !header(MAIL_DELIVERYREPORT_ITEM_NUM, "B", 1, kCantSetDeliveryReport))
            return false;
        TIMEDATE now{};
        // The same time is stored as both composed and posted date.
        api.OSCurrentTIMEDATE(&now);
        if (!header(MAIL_COMPOSEDDATE_ITEM_NUM, &now, sizeof now, kCantSetComposedDate) ||
            !header(MAIL_POSTEDDATE_ITEM_NUM, &now, sizeof now, kCantSetPostedDate))
            return false;
        if ((s = api.MailCreateBodyItem(&body, &bodyLength)) != NOERROR) return fail(kCantCreateBody, s);
        if (m_Body.GetLength() > kLongest) return fail(kCantAppendBodyItemLine, 0);
        const WORD textLength = static_cast<WORD>(m_Body.GetLength());
        if ((s = api.MailAppendBodyItemLine(body, &bodyLength, m_Body, textLength)) != NOERROR)
            return fail(kCantAppendBodyItemLine, s);
        if ((s = api.MailAddBodyItem(message, body, bodyLength, nullptr)) != NOERROR) return fail(kCantAppendAddBody, s);
        // Each file is attached under the item name "$FILE", whose length is 5, with the name the
        // reader sees.
        for (size_t i = 0; i < m_Paths.size(); ++i)
            if ((s = api.NSFNoteAttachFile(message, "$FILE", 5, m_Paths[i], m_Names[i], ATTACH_ENCODING)) != NOERROR)
                return fail(kCantAttachFile, s);
        // The mailbox path is built on the same mail server as the mail file.
        if ((s = api.OSPathNetConstruct(nullptr, server, "mail.box", path)) != NOERROR) return fail(kCantOpenMailbox, s);
        if ((s = api.NSFDbOpen(path, &mailBox)) != NOERROR) return fail(kCantOpenMailbox, s);
        DBHANDLE database = 0;
        NOTEID noteId = 0;
        ORIGINATORID oid{};
        // The note's database, ID and originator ID are saved so they can be restored after the
        // copy into the mailbox.
        api.NSFNoteGetInfo(message, _NOTE_DB, &database);
        api.NSFNoteGetInfo(message, _NOTE_ID, &noteId);
        api.NSFNoteGetInfo(message, _NOTE_OID, &oid);
        ORIGINATORID newOid{};
        if ((s = api.NSFDbGenerateOID(mailBox, &newOid)) != NOERROR) return fail(kCantGenerateOID, s);
        NOTEID none = 0;
        // With the mailbox as its database, ID 0 and a fresh originator ID, the next update writes
        // the memo into "mail.box" as a new note.
        api.NSFNoteSetInfo(message, _NOTE_DB, &mailBox);
        api.NSFNoteSetInfo(message, _NOTE_ID, &none);
        api.NSFNoteSetInfo(message, _NOTE_OID, &newOid);
        if ((s = api.NSFNoteUpdate(message, UPDATE_NOCOMMIT)) != NOERROR) return fail(kCantUpdateMessage, s);
        // The memo stays in the user's mail file too.
        api.NSFNoteSetInfo(message, _NOTE_DB, &database);
        api.NSFNoteSetInfo(message, _NOTE_ID, &noteId);
        api.NSFNoteSetInfo(message, _NOTE_OID, &oid);
        if ((s = api.NSFNoteUpdate(message, UPDATE_NOCOMMIT)) != NOERROR) return fail(kCantUpdateMessage, s);
        return true;
    };
    // Cleanup runs whether run succeeded or not.
    const bool clean = run();
    if (recipients) (void)api.OSMemFree(recipients);
    if (sendTo) (void)api.OSMemFree(sendTo);
    if (copyTo) (void)api.OSMemFree(copyTo);
    if (body) (void)api.OSMemFree(body);
    STATUS s;
    // A close failure is recorded only when run succeeded, so the first failure's code and status
    // survive.
    if (message && (s = api.MailCloseMessage(message)) != NOERROR && clean) (void)fail(kCantCloseMessage, s);
    if (mailBox) (void)api.NSFDbClose(mailBox);
    if (mailFile && (s = api.MailCloseMessageFile(mailFile)) != NOERROR && clean) (void)fail(kCantCloseMessageFile, s);
    // The result comes from the shared error and status, which cover both run and the closing
    // calls.
    return g_notesError == kNoError && g_notesStatus == NOERROR;
}
