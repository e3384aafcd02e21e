// "nnotes": the Lotus Notes C API calls of the mail exchange over a local
// store that stands for the Notes mail databases; no Notes server is reached.
// Settings come from "notes.ini" beside this library ("MailServer",
// "MailFile", "Directory": the store's folder, "Username"). A database is a
// folder of the store (server name, then the file's path); a note is a file
// "<id>.note" of its items, each attached file beside it as "<id>.<n>.<name>".
#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "CSaveFile.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "NotesApi.h"
#include "SystemFolders.h"

// Exports each call with an unmangled C name that is visible outside the shared library.
#define NOTES_API extern "C" __attribute__((visibility("default")))

namespace {

// Statuses of this layer.
constexpr STATUS kErrNoSettings = 0x0421;
// Error statuses the calls below return; NOERROR means success.
constexpr STATUS kErrBadHandle = 0x0102;
constexpr STATUS kErrNoDatabase = 0x0103;
constexpr STATUS kErrNoFile = 0x0104;
constexpr STATUS kErrCannotWrite = 0x0105;
constexpr STATUS kErrBadArgument = 0x0106;

// An open database: the folder of its notes, plus the number that NSFDbGenerateOID puts into the
// originator ids it makes for it.
struct Database {
    CString folder;  // with its backslash
    DWORD file;      // the first half of its replica id
};
// A message built in memory. db is the handle of its database, and id stays 0 until NSFNoteUpdate
// assigns one. items are name/value pairs in the order each name was first set, and files are
// attachments as source path and shown name.
struct Note {
    DBHANDLE db = 0;
    NOTEID id = 0;
    ORIGINATORID oid{};
    std::vector<std::pair<std::string, std::string>> items;
    std::vector<std::pair<CString, CString>> files;  // path, name shown
};
// A text list filled by ListAllocate and ListAddEntry, and joined with ", " when a note takes it.
struct List {
    std::vector<std::string> entries;
};
// Body text gathered line by line by MailAppendBodyItemLine.
struct Body {
    std::string text;
};
using Object = std::variant<Database, Note, List, Body>;

// Guards g_objects and both counters; each call below that touches them holds this lock first.
std::mutex g_lock;
// Every handle given out, of any kind, maps to its object here; Find checks the kind, so a note
// handle passed as a database is refused.
std::map<DWORD, std::unique_ptr<Object>> g_objects;
// Handles count up from 1, so a real handle differs from the 0 that a Note's db holds before it is
// set.
DWORD g_nextHandle = 1;
// Shared by NSFDbOpen (for a database's number) and NSFDbGenerateOID (for a note's number), so
// both draw from one rising sequence.
DWORD g_nextOid = 1;

// Callers hold g_lock, because this reads and bumps g_nextHandle and inserts into g_objects.
DWORD Keep(Object object)
{
    const DWORD handle = g_nextHandle++;
    g_objects[handle] = std::make_unique<Object>(std::move(object));
    return handle;
}

template <class T>
T* Find(DWORD handle)
{
    // Returns the object only when it exists and holds a T; for example, a List handle looked up
    // as a Note gives nullptr.
    const auto it = g_objects.find(handle);
    return it == g_objects.end() ? nullptr : std::get_if<T>(it->second.get());
}

// The settings file beside this library: "name=value" lines, names in any
// letter case.
bool Setting(const char* name, std::string& value)
{
    CString text;
    // Rereads notes.ini on every call; the address of this function locates the library's own
    // file, and notes.ini is looked for in that file's folder.
    if (!ReadBinaryFile(GetFileDir(GetModuleFilePath(reinterpret_cast<const void*>(&Setting))) + "notes.ini", text))
        return false;
    const std::string& all = text.str();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Names match in any letter case, so "directory=..." answers "Directory"; the first
        // matching line wins, and lines without '=' are skipped.
        if (CString(line.substr(0, equals).c_str()).CompareNoCase(name) == 0) {
            value = line.substr(equals + 1);
            return true;
        }
    }
    return false;
}

// "server!!file" as the store's folder; a path never leaves the store.
bool DatabaseFolder(const char* path, CString& folder)
{
    std::string directory;
    // A null path, or a missing or empty Directory setting, fails.
    if (!path || !Setting("Directory", directory) || directory.empty()) return false;
    std::string text = path;
    std::string server;
    const size_t bang = text.find("!!");
    if (bang != std::string::npos) {
        server = text.substr(0, bang);
        text = text.substr(bang + 2);
    }
    std::string rel = server.empty() ? text : server + "\\" + text;
    for (char& c : rel)
        if (c == '/') c = '\\';
    size_t at = 0;
    // Every part between backslashes must be non-empty, not "." or "..", and free of ':'. So
    // "a\..\b", "\a" and "C:x" fail. The loop also looks at the empty part after a trailing
    // backslash, so "a\" fails too.
    while (at <= rel.size()) {
        size_t end = rel.find('\\', at);
        if (end == std::string::npos) end = rel.size();
        const std::string part = rel.substr(at, end - at);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return false;
        at = end + 1;
    }
    // The database is a folder that must already exist; nothing is created here.
    folder = AddBackslash(AddBackslash(directory.c_str()) + rel.c_str());
    return DirectoryExists(folder);
}

std::string Join(const List& list)
{
    std::string out;
    // For example, entries "a" and "b" give "a, b". Entries never filled stay empty and still take
    // a separator, so a two-entry list with only entry 1 set gives ", b".
    for (size_t i = 0; i < list.entries.size(); ++i) out += (i ? ", " : "") + list.entries[i];
    return out;
}

const char* HeaderName(WORD item)
{
    // Item numbers not listed give nullptr, which the header calls report as kErrBadArgument.
    switch (item) {
    case MAIL_SENDTO_ITEM_NUM: return "SendTo";
    case MAIL_COPYTO_ITEM_NUM: return "CopyTo";
    case MAIL_FROM_ITEM_NUM: return "From";
    case MAIL_SUBJECT_ITEM_NUM: return "Subject";
    case MAIL_COMPOSEDDATE_ITEM_NUM: return "ComposedDate";
    case MAIL_POSTEDDATE_ITEM_NUM: return "PostedDate";
    case MAIL_FORM_ITEM_NUM: return "Form";
    case MAIL_DELIVERYPRIORITY_ITEM_NUM: return "DeliveryPriority";
    case MAIL_DELIVERYREPORT_ITEM_NUM: return "DeliveryReport";
    default: return nullptr;
    }
}

void SetItem(Note& note, const std::string& name, const std::string& value)
{
    // An existing name keeps its position and gets the new value; a new name is appended at the
    // end.
    for (auto& item : note.items)
        if (item.first == name) {
            item.second = value;
            return;
        }
    note.items.emplace_back(name, value);
}

// The note's file: "name: value" lines, a value's further lines indented.
std::string NoteText(const Note& note)
{
    std::string out;
    for (const auto& [name, value] : note.items) {
        out += name + ": ";
        // CRs are dropped and each LF is followed by a blank, so "a\r\nb" is written as "a\n b",
        // and each item ends in CR LF.
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\r') continue;
            out += value[i];
            if (value[i] == '\n') out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

// These calls have nothing to do; NotesTerm leaves g_objects as they are.
NOTES_API void NotesTerm() {}
NOTES_API void NotesTermThread() {}
NOTES_API STATUS NotesInitThread() { return NOERROR; }
// No message texts exist: the buffer gets an empty string and the length is 0.
NOTES_API WORD OSLoadString(void*, STATUS, char* buffer, WORD length)
{
    if (buffer && length) buffer[0] = 0;
    return 0;
}
NOTES_API STATUS ConvertTIMEDATEToText(const void*, const void*, const TIMEDATE*, char* text, WORD length, WORD* textLength)
{
    if (text && length) text[0] = 0;
    if (textLength) *textLength = 0;
    return NOERROR;
}
// Does nothing and reports success.
NOTES_API STATUS MailTransferMessageLocal(DHANDLE) { return NOERROR; }

NOTES_API STATUS NotesInit()
{
    std::string directory;
    // Succeeds only when notes.ini names a Directory that exists.
    return Setting("Directory", directory) && DirectoryExists(directory.c_str()) ? NOERROR : kErrNoSettings;
}

NOTES_API BOOL OSGetEnvironmentString(const char* name, char* value, WORD length)
{
    std::string found;
    if (!name || !value || length == 0 || !Setting(name, found)) return FALSE;
    // At most length bytes are copied, and then a NUL goes at value[n], so the buffer needs length
    // + 1 bytes. Example: length 4 and "abcdef" give "abcd" with the NUL at value[4].
    const size_t n = std::min<size_t>(found.size(), length);
    std::memcpy(value, found.data(), n);
    value[n] = 0;
    return TRUE;
}

NOTES_API STATUS SECKFMGetUserName(char* name)
{
    std::string user;
    if (!name) return kErrBadArgument;
    // With no Username set, "Unknown User" is used. The name is cut to MAXUSERNAME characters, and
    // name must have room for that many plus the NUL.
    if (!Setting("Username", user) || user.empty()) user = "Unknown User";
    user.resize(std::min<size_t>(user.size(), MAXUSERNAME));
    std::memcpy(name, user.c_str(), user.size() + 1);
    return NOERROR;
}

NOTES_API void OSCurrentTIMEDATE(TIMEDATE* time)
{
    if (!time) return;
    // Seconds from std::time go low 32 bits into Innards[0] and high bits into Innards[1];
    // MailAddHeaderItem joins the same halves back together.
    const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
    time->Innards[0] = static_cast<DWORD>(now);
    time->Innards[1] = static_cast<DWORD>(now >> 32);
}

NOTES_API STATUS OSPathNetConstruct(const char*, const char* server, const char* file, char* path)
{
    if (!file || !path) return kErrBadArgument;
    // Builds "server!!file", the form DatabaseFolder splits; with no server the result is just
    // file. It fails when the text plus its NUL would not fit in MAXPATH.
    const std::string text = server && *server ? std::string(server) + "!!" + file : std::string(file);
    if (text.size() >= MAXPATH) return kErrBadArgument;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return NOERROR;
}

NOTES_API STATUS NSFDbOpen(const char* path, DBHANDLE* db)
{
    CString folder;
    if (!db) return kErrBadArgument;
    // The folder is resolved before the lock is taken, because DatabaseFolder reads notes.ini and
    // the disk; the database's number then comes from g_nextOid.
    if (!DatabaseFolder(path, folder)) return kErrNoDatabase;
    std::lock_guard<std::mutex> hold(g_lock);
    *db = Keep(Database{folder, g_nextOid++});
    return NOERROR;
}

NOTES_API STATUS MailOpenMessageFile(const char* path, DBHANDLE* file) { return NSFDbOpen(path, file); }

NOTES_API STATUS NSFDbClose(DBHANDLE db)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Only a Database handle is erased. Notes made on it keep the old handle, so a later
    // NSFNoteUpdate on them returns kErrBadHandle.
    return Find<Database>(db) && g_objects.erase(db) ? NOERROR : kErrBadHandle;
}

NOTES_API STATUS MailCloseMessageFile(DBHANDLE file) { return NSFDbClose(file); }

NOTES_API STATUS MailCreateMessage(DBHANDLE file, DHANDLE* message)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!message || !Find<Database>(file)) return kErrBadHandle;
    Note note;
    // The note is tied to the database handle, and nothing reaches the disk until NSFNoteUpdate.
    note.db = file;
    *message = Keep(std::move(note));
    return NOERROR;
}

NOTES_API STATUS MailCloseMessage(DHANDLE message)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return Find<Note>(message) && g_objects.erase(message) ? NOERROR : kErrBadHandle;
}

NOTES_API STATUS OSMemFree(DHANDLE handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Frees a handle of any kind, unlike the close calls, which check the kind first.
    return g_objects.erase(handle) ? NOERROR : kErrBadHandle;
}

NOTES_API BOOL OSUnlockObject(DHANDLE) { return TRUE; }

NOTES_API STATUS ListAllocate(WORD entries, WORD, BOOL, DHANDLE* list, void** pointer, WORD* listSize)
{
    if (!list) return kErrBadArgument;
    std::lock_guard<std::mutex> hold(g_lock);
    List made;
    // The list starts as entries empty strings. No memory is exposed, so pointer is set to null
    // and text goes in only through ListAddEntry.
    made.entries.resize(entries);
    *list = Keep(std::move(made));
    if (pointer) *pointer = nullptr;
    if (listSize) *listSize = 2;
    return NOERROR;
}

NOTES_API STATUS ListAddEntry(DHANDLE list, BOOL, WORD* listSize, WORD entry, const char* text, WORD textSize)
{
    std::lock_guard<std::mutex> hold(g_lock);
    List* found = Find<List>(list);
    if (!found || !text) return kErrBadHandle;
    // Adding an entry past the end grows the list. listSize is 2 plus (2 + length) for each entry,
    // capped at 0xFFFF; for example, "ab" and "c" give 2 + 4 + 3 = 9.
    if (found->entries.size() <= entry) found->entries.resize(static_cast<size_t>(entry) + 1);
    found->entries[entry].assign(text, textSize);
    if (listSize) {
        size_t size = 2;
        for (const std::string& e : found->entries) size += 2 + e.size();
        *listSize = static_cast<WORD>(std::min<size_t>(size, 0xFFFF));
    }
    return NOERROR;
}

NOTES_API STATUS MailAddRecipientsItem(DHANDLE message, DHANDLE list, WORD)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(message);
    const List* found = Find<List>(list);
    if (!note || !found) return kErrBadHandle;
    // The list is stored in "Recipients" as one joined string, and after this call its handle
    // gives kErrBadHandle.
    SetItem(*note, "Recipients", Join(*found));
    g_objects.erase(list);  // the message holds it now
    return NOERROR;
}

NOTES_API STATUS MailAddHeaderItemByHandle(DHANDLE message, WORD item, DHANDLE value, WORD, WORD)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(message);
    const List* found = Find<List>(value);
    const char* name = HeaderName(item);
    // A bad handle is reported before an unknown item number; on an unknown number the list handle
    // is left in place.
    if (!note || !found) return kErrBadHandle;
    if (!name) return kErrBadArgument;
    SetItem(*note, name, Join(*found));
    g_objects.erase(value);
    return NOERROR;
}

NOTES_API STATUS MailAddHeaderItem(DHANDLE message, WORD item, const void* value, WORD length)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(message);
    const char* name = HeaderName(item);
    if (!note) return kErrBadHandle;
    // A null value is allowed only with length 0, and that sets an empty value.
    if (!name || (!value && length)) return kErrBadArgument;
    std::string text;
    if (item == MAIL_COMPOSEDDATE_ITEM_NUM || item == MAIL_POSTEDDATE_ITEM_NUM) {
        // A date must hold exactly one TIMEDATE. It is written in UTC as year-month-day
        // hour:minute:second, or as an empty text when gmtime_r fails.
        if (length != sizeof(TIMEDATE)) return kErrBadArgument;
        TIMEDATE time;
        std::memcpy(&time, value, sizeof time);
        const std::time_t seconds = static_cast<std::time_t>(time.Innards[0] | (std::uint64_t{time.Innards[1]} << 32));
        std::tm utc{};
        char buffer[32] = {};
        if (gmtime_r(&seconds, &utc)) std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &utc);
        text = buffer;
    } else if (length) {
        text.assign(static_cast<const char*>(value), length);
    }
    SetItem(*note, name, text);
    return NOERROR;
}

NOTES_API STATUS MailCreateBodyItem(DHANDLE* body, DWORD* length)
{
    if (!body) return kErrBadArgument;
    std::lock_guard<std::mutex> hold(g_lock);
    *body = Keep(Body{});
    if (length) *length = 0;
    return NOERROR;
}

NOTES_API STATUS MailAppendBodyItemLine(DHANDLE body, DWORD* length, const char* text, WORD textLength)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Body* found = Find<Body>(body);
    // Each line gets one LF, so lines "a" and "b" build "a\nb\n". A null text with length 0 adds
    // an empty line, and length reports the running size.
    if (!found || (!text && textLength)) return kErrBadHandle;
    if (textLength) found->text.append(text, textLength);
    found->text += "\n";
    if (length) *length = static_cast<DWORD>(found->text.size());
    return NOERROR;
}

NOTES_API STATUS MailAddBodyItem(DHANDLE message, DHANDLE body, DWORD, char*)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(message);
    const Body* found = Find<Body>(body);
    if (!note || !found) return kErrBadHandle;
    std::string text = found->text;
    // Only the last LF is dropped, so "a\nb\n" becomes "a\nb". The body handle stays until
    // OSMemFree, which lets one body be added to several notes.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    SetItem(*note, "Body", text);
    return NOERROR;
}

NOTES_API STATUS NSFNoteAttachFile(NOTEHANDLE handle, const char* itemName, WORD itemNameLength, const char* path,
                                   const char* originalName, WORD)
{
    // Only the item name "$FILE" is accepted. The file must exist now, but it is copied only by
    // NSFNoteUpdate, which fails if the file is gone by then.
    if (!itemName || std::string(itemName, itemNameLength) != "$FILE" || !path) return kErrBadArgument;
    if (!FileExists(path)) return kErrNoFile;
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(handle);
    if (!note) return kErrBadHandle;
    // The shown name is the file part of originalName, or of path when originalName is null or
    // empty.
    note->files.emplace_back(CString(path), GetFileName(originalName && *originalName ? originalName : path));
    return NOERROR;
}

NOTES_API void NSFNoteGetInfo(NOTEHANDLE handle, WORD type, void* value)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const Note* note = Find<Note>(handle);
    if (!note || !value) return;
    // Only _NOTE_DB, _NOTE_ID and _NOTE_OID are handled; any other type leaves value untouched.
    if (type == _NOTE_DB) std::memcpy(value, &note->db, sizeof note->db);
    if (type == _NOTE_ID) std::memcpy(value, &note->id, sizeof note->id);
    if (type == _NOTE_OID) std::memcpy(value, &note->oid, sizeof note->oid);
}

NOTES_API void NSFNoteSetInfo(NOTEHANDLE handle, WORD type, void* value)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(handle);
    if (!note || !value) return;
    // Setting a nonzero _NOTE_ID makes NSFNoteUpdate write under that id instead of picking a new
    // one.
    if (type == _NOTE_DB) std::memcpy(&note->db, value, sizeof note->db);
    if (type == _NOTE_ID) std::memcpy(&note->id, value, sizeof note->id);
    if (type == _NOTE_OID) std::memcpy(&note->oid, value, sizeof note->oid);
}

NOTES_API STATUS NSFDbGenerateOID(DBHANDLE db, ORIGINATORID* oid)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const Database* found = Find<Database>(db);
    if (!found || !oid) return kErrBadHandle;
    *oid = ORIGINATORID{};
    oid->File[0] = found->file;
    oid->Note.Innards[0] = g_nextOid++;
    return NOERROR;
}

// Writes the note into its database: a new id when it has none, its items
// and its attached files beside it.
NOTES_API STATUS NSFNoteUpdate(NOTEHANDLE handle, WORD)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Note* note = Find<Note>(handle);
    if (!note) return kErrBadHandle;
    const Database* db = Find<Database>(note->db);
    if (!db) return kErrBadHandle;
    // The id comes from CreateUniqueFile's counter: next starts at 1, the id is next - 1 after the
    // call, and the claimed file is given up with Abort.
    if (note->id == 0) {
        CFile claim;
        LONG next = 1;
        const CString path = CreateUniqueFile(claim, "note", db->folder, "", &next);
        if (path.IsEmpty()) return kErrCannotWrite;
        claim.Abort();
        note->id = static_cast<NOTEID>(next - 1);
    }
    CString base;
    // base is the folder plus the decimal id; id 7 gives "7.note", with attachments beside it as
    // "7.1.name", "7.2.name" and so on.
    base.Format("%s%lu", db->folder.c_str(), static_cast<unsigned long>(note->id));
    // "$FILE" items go into a copy, so updating the note again does not add them a second time.
    Note written = *note;
    for (size_t i = 0; i < note->files.size(); ++i) {
        CString target;
        target.Format("%s.%u.%s", base.c_str(), static_cast<unsigned>(i + 1), note->files[i].second.c_str());
        // Every update copies each attachment again and overwrites the target. A failed copy
        // returns before the .note file is written, and earlier copies stay.
        if (!::CopyFile(note->files[i].first, target, FALSE)) return kErrCannotWrite;
        written.items.emplace_back("$FILE", GetFileName(target).str());
    }
    const std::string text = NoteText(written);
    // The text is written to the .note file by SaveFileWhole, and a failed save is reported as
    // kErrCannotWrite.
    return SaveFileWhole(base + ".note", text.data(), text.size()) ? NOERROR : kErrCannotWrite;
}
