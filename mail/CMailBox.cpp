#include "CMailBox.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "CArchive.h"
#include "CMailItemAttachments.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "CSaveFile.h"
#include "Clock.h"
#include "CxThreadLog.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "MailboxRecord.h"
#include "NoFollowScope.h"
#include "PathMap.h"

namespace {

constexpr BYTE kIndexMagic[4] = {0x49, 0x4E, 0x56, 0x20};
constexpr const char* kReadOnlyReason = "the mailbox is read-only: nothing can be written in its folder";

enum : DWORD { kPlaceSaveIndex = 730, kPlaceReadIndex = 731, kPlaceRebuild = 732 };

// A file name of the index names an entry of the folder itself.
bool IsPlainName(const CString& name)
{
    if (name.IsEmpty()) return true;
    if (name == "." || name == "..") return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char c = name[i];
        if (c == '\\' || c == '/' || c == ':' || c == 0) return false;
    }
    return true;
}

// Claims a new working name in the temporary folder; empty when none can be made.
CString ClaimTemporary(const char* ext)
{
    CFile file;
    const CString path = CreateUniqueFile(file, ext, GetTempDir());
    if (!path.IsEmpty()) file.Abort();
    return path;
}

// Copies from into the folder under the name to, claimed there: a link put
// in its place is refused, never followed.
bool CopyIntoFolder(const char* from, const CString& to)
{
    try {
        CFile in;
        if (!from || !in.Open(from, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
            SetFailureCause(from ? from : "", DescribeSystemError(::GetLastError()));
            return false;
        }
        CSaveFile out;
        {
            const NoFollowScope noLinks;
            if (!out.Open(to, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
                SetFailureCause(to, DescribeSystemError(::GetLastError()));
                return false;
            }
        }
        std::vector<char> buffer(64 * 1024);
        for (UINT got; (got = in.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0;) out.Write(buffer.data(), got);
        out.Commit();
    } catch (const CException& e) {
        SetFailureCause(e, to);
        return false;
    }
    return true;
}

}  // namespace

CMailBox::CMailBox() = default;

CMailBox::~CMailBox() { (void)CloseIndex(false); }

// --- The index ----------------------------------------------------------------------

bool CMailBox::LoadIndex(const char* folder, bool readOnly, DWORD tries, DWORD pauseMs)
{
    (void)CloseIndex(false);
    m_LastError = MAILBOX_OK;
    m_Modified = 0;
    ClearList();
    m_ReadOnly = readOnly ? 1 : 0;
    m_Folder = AddBackslash(folder ? folder : "");
    if (m_Folder.IsEmpty()) return false;
    if (!DirectoryExists(m_Folder) && !CreateDirectoryPath(m_Folder)) {
        SetFailureCause(FolderName(), DescribeSystemError(::GetLastError()));
        return false;
    }

    // Readers share the folder's lock, a writer holds it alone.
    bool locked = false;
    DWORD why = ERROR_SUCCESS;
    for (DWORD t = 0; t < tries && !locked; ++t) {
        locked = m_Lock.Lock(LockPath(), m_ReadOnly ? FolderLock::shared : FolderLock::exclusive, 0);
        if (locked) break;
        why = ::GetLastError();
        if (why != ERROR_LOCK_VIOLATION) break;
        Sleep(pauseMs);
    }
    if (!locked) {
        if (why == ERROR_LOCK_VIOLATION)
            SetFailureCause(FolderName(), "another program has the mailbox open (it holds Mailbox.lck)");
        else
            SetFailureCause(LockPath(), DescribeSystemError(why));
        m_LastError = why == ERROR_ACCESS_DENIED ? MAILBOX_READ_ONLY : MAILBOX_NOT_OPEN;
        return false;
    }
    // A failed open keeps no list and lets the folder go.
    const auto letGo = [this] {
        ClearList();
        (void)LetGo();
        return false;
    };

    // The index is never reached through a link, nor anything in its place
    // that is not a file: whoever can write into the folder could make the
    // next save replace the file it leads to.
    const CString index = IndexPath();
    FileInfo status;
    const bool present = GetFileStatus(index, status);
    if (present && (status.link || (status.attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        SetFailureCause(index, status.link ? "it is a symbolic link, which a mailbox index never is: nothing was changed"
                                           : "it is a folder, not a mailbox index: nothing was changed");
        (void)LetGo();
        return false;
    }
    if (!present) {
        // Item files without their index are listed again, never stranded.
        std::vector<FileInfo> items;
        const bool listed = FindFiles(m_Folder + "*.am6", items);
        const DWORD listError = listed ? ERROR_SUCCESS : ::GetLastError();
        if (!listed && listError != ERROR_FILE_NOT_FOUND && listError != ERROR_PATH_NOT_FOUND) {
            // Never taken for an empty mailbox: its items would be left out.
            SetFailureCause(FolderName(), "its item files cannot be listed: " + DescribeSystemError(listError));
            (void)LetGo();
            return false;
        }
        if (listed && !items.empty()) {
            if (!RebuildIndex(true)) return letGo();
            m_Open = 1;
            return true;
        }
        if (m_ReadOnly) {
            m_Open = 1;
            return true;
        }
        // A new mailbox: its empty index is written at once (and surely on disk).
        if (!SaveIndex()) {
            (void)LetGo();
            return false;
        }
        m_Open = 1;
        return true;
    }
    bool opened;
    {
        const NoFollowScope noLinks;
        opened = m_IndexFile.Open(index, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::modeRegularOnly);
    }
    if (!opened) {
        SetFailureCause(index, DescribeSystemError(::GetLastError()));
        (void)LetGo();
        return false;
    }
    const bool read = ReadIndex();
    m_IndexFile.Abort();
    if (read && !LoadOrigins()) return letGo();
    if (read || RebuildIndex(false)) {
        m_Open = 1;
        return true;
    }
    return letGo();
}

bool CMailBox::ReadIndex()
{
    CMailItemList list;
    DWORD nextId = 0;
    DWORD saved = 0;
    try {
        m_IndexFile.SeekToBegin();
        CArchive ar(&m_IndexFile, CArchive::load, 4096);
        BYTE magic[4];
        DWORD version;
        ar.ReadExact(magic, 4);
        ar >> version;
        if (std::memcmp(magic, kIndexMagic, 4) != 0 || version != kIndexVersion) {
            SetFailureCause(IndexPath(), std::memcmp(magic, kIndexMagic, 4) != 0
                                             ? std::string("not a mailbox index")
                                             : "version " + std::to_string(version) + " not supported");
            return false;
        }
        ar >> nextId >> saved;
        list.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        LogException(kPlaceReadIndex, e);
        SetFailureCause(e, IndexPath());
        SetFailureCause(IndexPath(), GetFailureCause().reason);  // named as the mailbox names it
        return false;
    }
    for (const auto& entry : list.m_Items)
        if (!IsPlainName(entry->m_FileName)) {
            SetFailureCause(IndexPath(), "an item's file name is not a plain name");
            return false;
        }
    // Ids are never given twice: the next one is past every id listed.
    std::unordered_set<DWORD> ids;
    DWORD highest = 0;
    bool ascending = true;
    for (DWORD i = 0; i < list.m_Ids.GetSize(); ++i) {
        const DWORD id = list.m_Ids[i];
        if (!ids.insert(id).second || id == 0xFFFFFFFF) {
            SetFailureCause(IndexPath(), "an item's id is given twice");
            return false;
        }
        ascending = ascending && (i == 0 || id > list.m_Ids[i - 1]);
        highest = std::max(highest, id);
    }
    // Ids searched by halves must ascend: a flag the ids belie is not kept.
    if (!ascending) list.m_IdsAscending = 0;
    if (nextId <= highest) nextId = highest + 1;
    m_ItemList.m_Ids.RemoveAll();
    m_ItemList.m_Items.swap(list.m_Items);
    m_ItemList.m_Ids.SetSize(list.m_Ids.GetSize());
    if (list.m_Ids.GetSize())
        std::memcpy(m_ItemList.m_Ids.GetData(), list.m_Ids.GetData(), list.m_Ids.GetSize() * sizeof(DWORD));
    m_ItemList.m_IdsAscending = list.m_IdsAscending;
    m_ItemList.m_UnsentIds.RemoveAll();
    for (INT_PTR i = 0; i < list.m_UnsentIds.GetSize(); ++i) m_ItemList.m_UnsentIds.Add(list.m_UnsentIds[i]);
    m_NextId = nextId;
    m_SaveTime = CTime::FromStored32(saved);
    return true;
}

bool CMailBox::SaveIndex()
{
    m_SavedInPlace = 0;
    if (m_ReadOnly) {
        m_LastError = MAILBOX_READ_ONLY;
        SetFailureCause(FolderName(), kReadOnlyReason);
        return false;
    }
    const CTime now = CTime::GetCurrentTime();
    MailboxRecord record;
    try {
        record = Record();
    } catch (const std::bad_alloc&) {
        SetFailureCause(RecordPath(), "no memory for the record");
        return false;
    }
    // The record and the index are put in place together: a failure leaves
    // both as they were.
    CSaveFile saves[2];
    const CString paths[2] = {RecordPath(), IndexPath()};
    int writing = 0;
    try {
        for (int i = 0; i < 2; ++i) {
            writing = i;
            BOOL opened;
            {
                // Never written where a link in its place leads.
                const NoFollowScope noLinks;
                opened = saves[i].Open(paths[i], CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive |
                                                     CFile::typeBinary);
            }
            if (!opened) {
                const DWORD error = ::GetLastError();
                FileInfo status;
                SetFailureCause(paths[i], GetFileStatus(paths[i], status) && status.link
                                              ? std::string("it is a symbolic link, which a mailbox file never is")
                                              : DescribeSystemError(error));
                return false;
            }
        }
        // Both written as they are made: a large mailbox is never held whole.
        writing = 0;
        record.Format([&](std::string_view block) { saves[0].Write(block.data(), static_cast<UINT>(block.size())); });
        writing = 1;
        WriteIndex(saves[1], now);
    } catch (const CException& e) {
        LogException(kPlaceSaveIndex, e);
        SetFailureCause(e, paths[writing]);
        return false;
    }
    CSaveFile* const both[2] = {&saves[0], &saves[1]};
    CommitFailure failure;
    const bool committed = CommitTogether(both, 2, &failure);
    const DWORD error = committed ? ERROR_SUCCESS : ::GetLastError();
    if (!committed && !failure.placed) {
        SetFailureCause(paths[failure.failed < 2 ? failure.failed : 1], DescribeSystemError(error));
        return false;
    }
    m_SaveTime = now;
    m_Modified = 0;
    m_Unsaved.clear();  // listed now: kept
    if (committed && failure.leftKept.empty()) return true;
    // Both in place, only a step after failed: saved, and told.
    m_SavedInPlace = 1;
    std::string why;
    CString file;
    if (!committed) {
        file = paths[failure.failed < 2 ? failure.failed : 1];
        why = "written, but its folder cannot be flushed to disk: " + DescribeSystemError(error);
    }
    if (!failure.leftKept.empty()) {
        const std::string left = "the copy of the old file kept for the save cannot be removed: " +
                                 DescribeSystemError(failure.keptError);
        if (file.IsEmpty()) file = UnmapPath(failure.leftKept.front());
        else why += "; " + failure.leftKept.front() + ": " + left;
        if (why.empty()) why = left;
    }
    SetFailureCause(file, why);
    return false;
}

void CMailBox::WriteIndex(CFile& file, const CTime& now)
{
    CArchive ar(&file, CArchive::store, 64 * 1024);
    ar.Write(kIndexMagic, 4);
    ar << kIndexVersion << m_NextId << now.ToStored32();
    m_ItemList.Serialize(ar);
    ar.Close();
}

MailboxRecord CMailBox::Record() const
{
    MailboxRecord record;
    record.m_NextId = m_NextId;
    const CDWordArray& unsent = m_ItemList.m_UnsentIds;
    std::unordered_set<DWORD> waiting(unsent.GetData(), unsent.GetData() + unsent.GetSize());
    record.m_Waiting.assign(unsent.GetData(), unsent.GetData() + unsent.GetSize());
    record.m_Items.reserve(m_ItemList.GetCount());
    for (DWORD i = 0; i < m_ItemList.GetCount(); ++i) {
        const CMailBoxEntry* entry = m_ItemList.m_Items[i].get();
        // An entry without a plain file name has no file to account for.
        if (!entry || entry->m_FileName.IsEmpty() || !IsPlainName(entry->m_FileName)) continue;
        MailboxRecord::Item item;
        item.id = m_ItemList.m_Ids[i];
        item.level = entry->m_Level;
        item.attributes = entry->m_Attributes;
        item.sourceId = entry->m_SourceId;
        item.date = entry->m_Date.ToStored32();
        item.secondTime = entry->m_SecondTime.ToStored32();
        item.name = entry->m_FileName;
        const auto origin = m_Origin.find(item.id);
        item.kind = origin == m_Origin.end() ? MailboxRecord::kUnknown : origin->second;
        // What waits to be sent is the user's own; an own item that waits no more was sent.
        if (waiting.count(item.id)) item.kind = MailboxRecord::kWaiting;
        else if (item.kind == MailboxRecord::kWaiting) item.kind = MailboxRecord::kSent;
        record.m_Items.push_back(std::move(item));
    }
    return record;
}

bool CMailBox::LoadOrigins()
{
    m_Origin.clear();
    MailboxRecord record;
    std::string why;
    std::unordered_map<DWORD, const MailboxRecord::Item*> recorded;
    // A missing or damaged record leaves every origin unknown until the next
    // save; one this computer cannot read is a failure, never a record lost.
    const MailboxRecord::Read read = record.ReadFile(RecordPath(), why);
    if (read == MailboxRecord::Read::unreadable) {
        SetFailureCause(RecordPath(), why);
        return false;
    }
    if (read == MailboxRecord::Read::whole)
        for (const MailboxRecord::Item& item : record.m_Items) recorded.emplace(item.id, &item);
    const CDWordArray& unsent = m_ItemList.m_UnsentIds;
    std::unordered_set<DWORD> waiting(unsent.GetData(), unsent.GetData() + unsent.GetSize());
    for (DWORD i = 0; i < m_ItemList.GetCount(); ++i) {
        const DWORD id = m_ItemList.m_Ids[i];
        const CMailBoxEntry* entry = m_ItemList.m_Items[i].get();
        char kind = MailboxRecord::kUnknown;
        const auto found = recorded.find(id);
        if (found != recorded.end() && entry && found->second->name == entry->m_FileName)
            kind = found->second->kind == MailboxRecord::kSent ? MailboxRecord::kWaiting : found->second->kind;
        if (waiting.count(id)) kind = MailboxRecord::kWaiting;
        m_Origin[id] = kind;
    }
    return true;
}

CString CMailBox::CreateItemFile(CFile& claim)
{
    CString stored;
    try {
        std::unique_ptr<InterruptUndo> undo = InterruptUndo::Made([&] {
            stored = CreateUniqueFile(claim, "am6", m_Folder);
            return std::string(stored.c_str());
        });
        // Not kept for an interrupt: Made took back what it made.
        if (!undo) return CString();
        m_Unsaved.push_back(std::move(undo));
    } catch (const std::bad_alloc&) {
        // The new name cannot be kept: taken back.
        if (!stored.IsEmpty()) (void)DeleteFile(stored);
        return CString();
    }
    return stored;
}

bool CMailBox::CloseIndex(bool forceSave)
{
    if (!m_Open) return true;
    CloseCurrentItem();
    bool ok = true;
    if (!m_ReadOnly && (m_Modified || forceSave)) ok = SaveIndex();
    ok = LetGo() && ok;
    m_Open = 0;
    return ok;
}

bool CMailBox::LetGo()
{
    if (m_Lock.Release()) return true;
    const std::string why = "the lock file cannot be removed: " + DescribeSystemError(::GetLastError());
    const FailureCause before = GetFailureCause();
    if (before.IsEmpty()) SetFailureCause(LockPath(), why);
    else SetFailureCause(before.file, before.reason + "; " + MapPath(LockPath()) + ": " + why);
    return false;
}

namespace {

// What an item file tells of its place in the mailbox.
struct FoundItem {
    std::unique_ptr<CMailBoxEntry> entry;
    bool own = false;        // the user's own, to be sent
    DWORD ownId = 0;         // an own item's id, as its header keeps it (0: none)
    DWORD parentId = 0;      // the id of the item it answers, as its header keeps it
    CTime created;           // when it was written
    CString name;
};

// Ids past this are given anew, well below the 32-bit end.
constexpr DWORD kLargestKeptId = 0x3FFFFFFF;

// The user of a mailbox folder ("BASE\USER\mailbox\"); empty when the
// folder is not named so.
CString MailboxUser(const CString& folder)
{
    CString path = folder.Left(folder.GetLength() - 1);
    const int last = path.ReverseFind('\\');
    if (last < 0 || path.Mid(last + 1).CompareNoCase("mailbox") != 0) return CString();
    path = path.Left(last);
    return path.Mid(path.ReverseFind('\\') + 1);
}

// An item the user wrote, not one received: a learner's mail, unless it
// names another user as its writer, or a tutor's reply that answers another
// user's mail.
bool IsOwnItem(CMailItem& item, DWORD type, const CString& user)
{
    if (type == MAIL_TYPE_LEARNER) {
        // The fields there are, even when some are missing.
        CMailItemMessage message;
        (void)message.Read(item);
        const CString writer = message.m_Reference.ToMultiByte();
        return writer.IsEmpty() || user.IsEmpty() || writer == user;
    }
    if (type == MAIL_TYPE_TUTOR_REPLY) {
        CMailItemSender sender;
        (void)sender.Read(item);
        const CString answered = sender.m_AnsweredReference.ToMultiByte();
        return !user.IsEmpty() && !answered.IsEmpty() && answered != user;
    }
    return false;
}

}  // namespace

void CMailBox::ItemUnreadable(const CString& path)
{
    const FailureCause cause = GetFailureCause();
    std::string why = cause.IsEmpty() ? std::string("no cause recorded") : cause.reason;
    if (!cause.file.IsEmpty() && cause.file != path) why = MapPath(cause.file) + ": " + why;
    if (why.rfind("it cannot be", 0) != 0) why = "it cannot be read (" + why + ")";
    SetFailureCause(path, why + ": the index is not made again without it");
}

bool CMailBox::ListItemFiles(const std::unordered_set<std::string>& skip, bool own, size_t& listed)
{
    listed = 0;
    std::vector<FileInfo> found;
    if (!FindFiles(m_Folder + "*.am6", found)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        SetFailureCause(FolderName(), "its item files cannot be listed: " + DescribeSystemError(error));
        return false;
    }
    const CString user = MailboxUser(m_Folder);
    std::vector<FoundItem> items;
    for (const FileInfo& file : found) {
        if ((file.attributes & FILE_ATTRIBUTE_DIRECTORY) || skip.count(file.name.str())) continue;
        CMailItem item;
        const CString path = m_Folder + file.name;
        if (!item.Open(path, true, false)) {
            // Gone since it was listed, or no item: left as it is. Never left
            // out for a failure of this machine.
            if (!item.FailedLocally()) continue;
            ItemUnreadable(path);
            return false;
        }
        FoundItem one;
        one.entry = std::make_unique<CMailBoxEntry>();
        one.name = file.name;
        one.created = CTime(file.modifiedTime);
        CMailItemHeader header;
        const bool headed = header.Read(item);
        (void)FillEntryFromItem(*one.entry, item);
        one.own = own && headed && IsOwnItem(item, one.entry->m_MessageType, user);
        if (item.FailedLocally()) {
            ItemUnreadable(path);
            return false;
        }
        item.Close();
        if (headed) {
            // The item's own dates, not the file's.
            one.created = header.m_Created;
            one.parentId = header.m_ParentId;
            one.ownId = one.own ? header.m_ItemId : 0;
        }
        CMailBoxEntry& entry = *one.entry;
        entry.m_FileName = file.name;
        entry.m_Date = one.created;
        if (one.own) {
            // Whether it was sent went with the index: it is sent again
            // rather than never.
            entry.m_Attributes |= CMailBoxEntry::ATTR_UNSENT;
        } else {
            entry.m_SecondTime = headed ? header.m_Modified : CTime();
            entry.m_SourceId = one.parentId;
        }
        items.push_back(std::move(one));
    }
    // In the order they were written; the same second in the order the names were given ("~AT2" before "~AT10").
    std::stable_sort(items.begin(), items.end(), [](const FoundItem& a, const FoundItem& b) {
        if (a.created.GetTime() != b.created.GetTime()) return a.created.GetTime() < b.created.GetTime();
        return a.name.GetLength() != b.name.GetLength() ? a.name.GetLength() < b.name.GetLength()
                                                        : std::strcmp(a.name, b.name) < 0;
    });
    // An own item keeps the id its header holds, so that what answers it
    // finds it; ids held twice or listed already, and every other item, get
    // new ones.
    std::unordered_set<DWORD> kept;
    for (DWORD i = 0; i < m_ItemList.GetCount(); ++i) kept.insert(m_ItemList.m_Ids[i]);
    DWORD highest = 0;
    for (FoundItem& one : items) {
        // An id the exports could not give back as a positive number is none.
        if (one.ownId == 0 || one.ownId > kLargestKeptId || !kept.insert(one.ownId).second) one.ownId = 0;
        else highest = std::max(highest, one.ownId);
    }
    m_NextId = std::max<DWORD>(m_NextId, highest + 1);
    for (FoundItem& one : items)
        if (!one.ownId) one.ownId = m_NextId++;
    // Each under the item it answers (after its replies, one level down)
    // once that is listed; one whose parent never is, at the end.
    bool ascending = m_ItemList.m_IdsAscending != 0 || m_ItemList.GetCount() == 0;
    std::vector<FoundItem*> waiting;
    for (FoundItem& one : items) waiting.push_back(&one);
    for (bool last = false; !waiting.empty();) {
        std::vector<FoundItem*> later;
        for (FoundItem* one : waiting) {
            const DWORD id = one->ownId;
            const bool answers = one->parentId && one->parentId != id && kept.count(one->parentId);
            const LONG parent = answers ? m_ItemList.FindPosition(one->parentId) : -1;
            if (answers && parent < 0 && !last) {
                later.push_back(one);
                continue;
            }
            const DWORD count = m_ItemList.GetCount();
            DWORD at = count;
            if (parent >= 0 && m_ItemList.m_Items[parent]->m_Level < 255) {
                const BYTE level = m_ItemList.m_Items[parent]->m_Level;
                at = static_cast<DWORD>(parent) + 1;
                while (at < count && m_ItemList.m_Items[at]->m_Level > level) ++at;
                one->entry->m_Level = static_cast<BYTE>(level + 1);
            }
            if (one->own) {
                // A reply's source is the item it answers, a new mail's itself.
                one->entry->m_SourceId = parent >= 0 ? one->parentId : id;
                m_ItemList.m_UnsentIds.Add(id);
            }
            m_Origin[id] = one->own ? MailboxRecord::kWaiting : MailboxRecord::kReceived;
            ascending = ascending && at == count && (count == 0 || id > m_ItemList.m_Ids[count - 1]);
            m_ItemList.m_Ids.InsertAt(at, id);
            m_ItemList.m_Items.insert(m_ItemList.m_Items.begin() + at, std::move(one->entry));
        }
        // A round that placed nothing: the rest answer no listed item.
        last = later.size() == waiting.size();
        waiting.swap(later);
    }
    m_ItemList.m_IdsAscending = ascending ? 1 : 0;
    listed = items.size();
    return true;
}

void CMailBox::ClearList()
{
    m_ItemList.RemoveAllItems();
    m_ItemList.m_UnsentIds.RemoveAll();
    m_Origin.clear();
    m_NextId = 1;
}

bool CMailBox::ListAgain(std::string& note)
{
    ClearList();
    MailboxRecord record;
    std::string why;
    const MailboxRecord::Read read = record.ReadFile(RecordPath(), why);
    if (read == MailboxRecord::Read::unreadable) {
        SetFailureCause(RecordPath(), why);
        return false;
    }
    if (read != MailboxRecord::Read::whole) {
        // Today's rule: an item's own fields tell whether it was written here.
        size_t listed = 0;
        if (!ListItemFiles({}, true, listed)) return false;
        const INT_PTR own = m_ItemList.m_UnsentIds.GetSize();
        note = " by what their files say (" + GetFileName(RecordPath()).str() + ": " + why + ")";
        if (own == 1)
            note += "; 1 item written here waits to be sent again (whether it was sent went with the index)";
        else if (own > 1)
            note += "; " + std::to_string(own) +
                    " items written here wait to be sent again (whether they were sent went with the index)";
        return true;
    }
    // The record's items as it lists them: ids, threads, what was sent.
    std::unordered_set<std::string> listed;
    std::unordered_set<DWORD> ids;
    DWORD highest = 0;
    for (const MailboxRecord::Item& line : record.m_Items) {
        if (!listed.insert(line.name.str()).second) continue;
        CMailItem item;
        const CString path = m_Folder + line.name;
        if (!FileExists(path)) continue;  // gone: not listed
        if (!item.Open(path, true, false)) {
            if (!item.FailedLocally()) continue;  // no item: not listed
            ItemUnreadable(path);
            return false;
        }
        auto entry = std::make_unique<CMailBoxEntry>();
        (void)FillEntryFromItem(*entry, item);
        if (item.FailedLocally()) {
            ItemUnreadable(path);
            return false;
        }
        item.Close();
        entry->m_FileName = line.name;
        entry->m_SourceId = line.sourceId;
        entry->m_Date = CTime::FromStored32(line.date);
        entry->m_SecondTime = CTime::FromStored32(line.secondTime);
        entry->m_Attributes = static_cast<WORD>(line.attributes & ~CMailBoxEntry::ATTR_UNSENT);
        if (line.kind == MailboxRecord::kWaiting) entry->m_Attributes |= CMailBoxEntry::ATTR_UNSENT;
        // One level below the entry before at most: an answered item gone takes no reply along.
        const DWORD count = m_ItemList.GetCount();
        const BYTE deepest = count == 0 ? 0 : static_cast<BYTE>(std::min(255, m_ItemList.m_Items[count - 1]->m_Level + 1));
        entry->m_Level = std::min(line.level, deepest);
        const DWORD id = line.id == 0 || line.id > kLargestKeptId || !ids.insert(line.id).second ? 0 : line.id;
        highest = std::max(highest, id);
        m_ItemList.m_Ids.Add(id);
        m_ItemList.m_Items.push_back(std::move(entry));
    }
    m_NextId = std::max<DWORD>({m_NextId, record.m_NextId, highest + 1});
    if (m_NextId > kLargestKeptId) m_NextId = highest + 1;
    bool ascending = true;
    for (DWORD i = 0; i < m_ItemList.GetCount(); ++i) {
        if (m_ItemList.m_Ids[i] == 0) m_ItemList.m_Ids[i] = m_NextId++;
        ascending = ascending && (i == 0 || m_ItemList.m_Ids[i] > m_ItemList.m_Ids[i - 1]);
    }
    m_ItemList.m_IdsAscending = ascending ? 1 : 0;
    // Origins as recorded; what waits, in the order it waited.
    std::unordered_map<std::string, const MailboxRecord::Item*> byName;
    for (const MailboxRecord::Item& line : record.m_Items) byName.emplace(line.name.str(), &line);
    std::unordered_map<DWORD, DWORD> recordedIds;  // the record's id of each listed item: its id now
    std::vector<DWORD> waitingHere;
    for (DWORD i = 0; i < m_ItemList.GetCount(); ++i) {
        const DWORD id = m_ItemList.m_Ids[i];
        const MailboxRecord::Item& line = *byName.at(m_ItemList.m_Items[i]->m_FileName.str());
        m_Origin[id] = line.kind == MailboxRecord::kSent ? MailboxRecord::kWaiting : line.kind;
        recordedIds.emplace(line.id, id);
        if (line.kind == MailboxRecord::kWaiting) waitingHere.push_back(id);
    }
    for (const DWORD recorded : record.m_Waiting) {
        const auto found = recordedIds.find(recorded);
        const auto at = found == recordedIds.end() ? waitingHere.end()
                                                   : std::find(waitingHere.begin(), waitingHere.end(), found->second);
        if (at == waitingHere.end()) continue;
        m_ItemList.m_UnsentIds.Add(*at);
        waitingHere.erase(at);
    }
    for (const DWORD id : waitingHere) m_ItemList.m_UnsentIds.Add(id);
    // Files the record does not list: never the user's own.
    size_t strangers = 0;
    if (!ListItemFiles(listed, false, strangers)) return false;
    note = " as " + GetFileName(RecordPath()).str() + " lists them (ids, threads and what was sent kept)";
    if (strangers)
        note += "; " + std::to_string(strangers) + " item file(s) that " + GetFileName(RecordPath()).str() +
                " does not list taken as received, never sent";
    return true;
}

bool CMailBox::RebuildIndex(bool missing)
{
    // Why the index was unreadable, for the message of the rebuild.
    const FailureCause why = GetFailureCause();
    std::string how;
    if (!ListAgain(how)) return false;
    m_Modified = 1;
    CString kept;
    std::string afterSave;
    if (!m_ReadOnly) {
        const CString index = IndexPath();
        if (!missing) {
            // The unreadable index is kept aside before the new one replaces it.
            kept = index + ".bad";
            for (int n = 1; FileExists(kept); ++n) kept.Format("%s.bad%d", index.c_str(), n);
            if (!CopyFile(index, kept, TRUE)) {
                // A copy placed but not flushed goes too: nothing is written.
                const DWORD error = ::GetLastError();
                (void)DeleteFile(kept);
                SetFailureCause(kept, "the unreadable index cannot be kept: " + DescribeSystemError(error));
                return false;
            }
        }
        // Not written: the open fails with the cause, nothing kept aside. In
        // place, only a step after failed: made again all the same, and told.
        if (!SaveIndex()) {
            if (!SavedInPlace()) {
                if (!kept.IsEmpty()) DeleteFile(kept);
                return false;
            }
            const FailureCause after = GetFailureCause();
            afterSave = "; " + MapPath(after.file) + ": " + after.reason;
        }
    }
    LogSetField(3, missing          ? CString("Mailbox.inv missing: items listed again")
                   : kept.IsEmpty() ? CString("Mailbox.inv unreadable: items listed again")
                                    : "Mailbox.inv unreadable: kept as " + GetFileName(kept) + ", items listed again");
    const std::string reason = missing ? std::string("it is missing")
                               : why.file == IndexPath() && !why.IsEmpty() ? why.reason
                                                                           : "unreadable";
    SetFailureCause(IndexPath(), reason + (kept.IsEmpty() ? std::string("; the items listed again")
                                                          : "; kept as " + GetFileName(kept).str() +
                                                                ", the items listed again") + how + afterSave);
    LogErrorCode(kPlaceRebuild);
    return true;
}

// --- Items ---------------------------------------------------------------------------

bool CMailBox::FillEntryFromItem(CMailBoxEntry& entry, CMailItem& item)
{
    entry.m_MessageType = GetMessageType(item);
    if (entry.m_MessageType == MAIL_TYPE_LEARNER || entry.m_MessageType == MAIL_TYPE_DATED_TEXT) {
        CMailItemMessage message;
        if (!message.Read(item)) return false;
        entry.m_FirstValue = message.m_Byte1;
        entry.m_SecondValue = message.m_Byte4;
        entry.m_DisplayName = message.m_DisplayName;
    } else if (entry.m_MessageType == MAIL_TYPE_TUTOR_REPLY) {
        CMailItemSender sender;
        if (!sender.Read(item)) return false;
        entry.m_FirstValue = entry.m_SecondValue = 0;
        entry.m_DisplayName = sender.m_DisplayName;
    } else {
        return false;
    }
    CMailItemAttachments attachments;
    if (attachments.Read(item) > 0) entry.m_Attributes |= CMailBoxEntry::ATTR_ATTACHMENTS;
    CMailItemUserFiles files;
    WORD tracking, diagnosis, options, learningPath, update;
    if (files.Read(item, tracking, diagnosis, options, learningPath, update) && (learningPath > 0 || update))
        entry.m_Attributes |= CMailBoxEntry::ATTR_USER_FILES;
    return true;
}

LONG CMailBox::AddItemFile(const char* path, DWORD parentId, const CStringArray* descriptors,
                           const CxWcpStringArray* names, LONG* position, CMailBoxEntry** entryOut, bool copy)
{
    m_LastError = MAILBOX_OK;
    if (!m_Open) {
        m_LastError = MAILBOX_NOT_OPEN;
        return -1;
    }
    if (m_ReadOnly) {
        m_LastError = MAILBOX_READ_ONLY;
        SetFailureCause(FolderName(), kReadOnlyReason);
        return -1;
    }
    CString stored;
    if (copy) {
        CFile claim;
        stored = CreateItemFile(claim);
        if (!stored.IsEmpty()) claim.Abort();
        else SetFailureCause(FolderName(), "no new item file can be made there: " + DescribeSystemError(::GetLastError()));
        if (stored.IsEmpty() || !CopyIntoFolder(path, stored)) {
            m_LocalFailure = 1;
            if (!stored.IsEmpty()) DeleteFile(stored);
            m_LastError = MAILBOX_NO_FILE;
            return -1;
        }
    } else {
        if (!path || !FileExists(path)) {
            m_LastError = MAILBOX_NO_FILE;
            return -1;
        }
        stored = path;
    }
    SetReadOnly(stored, false);

    const DWORD count = m_ItemList.GetCount();
    DWORD at = count;
    BYTE level = 0;
    const LONG parent = parentId ? m_ItemList.FindPosition(parentId) : -1;
    if (parent >= 0) {
        const BYTE parentLevel = m_ItemList.m_Items[parent]->m_Level;
        if (parentLevel == 255) {
            if (copy) DeleteFile(stored);
            m_LastError = MAILBOX_LEVEL_FULL;
            return -1;
        }
        at = static_cast<DWORD>(parent) + 1;
        while (at < count && m_ItemList.m_Items[at]->m_Level > parentLevel) ++at;
        level = static_cast<BYTE>(parentLevel + 1);
    }
    const DWORD id = m_NextId++;
    m_ModifiedBeforeAdd = m_Modified;
    std::unique_ptr<CMailBoxEntry> entry;
    try {
        entry = std::make_unique<CMailBoxEntry>();
        entry->m_Level = level;
        if (names)
            for (DWORD i = 0; i < names->GetSize(); ++i) entry->m_FurtherNames.AddCopy(names->GetAt(i));
        if (descriptors)
            for (INT_PTR i = 0; i < descriptors->GetSize(); ++i) entry->m_Descriptors.Add((*descriptors)[i]);
        entry->m_FileName = GetFileName(stored);
        m_ItemList.m_Items.insert(m_ItemList.m_Items.begin() + at, nullptr);
    } catch (...) {
        if (copy) DeleteFile(stored);
        m_LastError = MAILBOX_NO_MEMORY;
        return -1;
    }
    m_ItemList.m_Ids.InsertAt(at, id);
    m_ItemList.m_IdsAscending = 0;
    CMailBoxEntry* added = entry.get();
    m_ItemList.m_Items[at] = std::move(entry);
    m_Modified = 1;
    if (position) *position = static_cast<LONG>(at);
    if (entryOut) *entryOut = added;
    return static_cast<LONG>(id);
}

bool CMailBox::RemoveItem(DWORD id)
{
    m_LastError = MAILBOX_OK;
    if (!m_Open) {
        m_LastError = MAILBOX_NOT_OPEN;
        return false;
    }
    if (m_ReadOnly) {
        m_LastError = MAILBOX_READ_ONLY;
        SetFailureCause(FolderName(), kReadOnlyReason);
        return false;
    }
    const LONG found = m_ItemList.FindPosition(id);
    if (found < 0 || !m_ItemList.m_Items[found]) {
        m_LastError = MAILBOX_UNKNOWN_ID;
        return false;
    }
    const DWORD k = static_cast<DWORD>(found);
    DWORD last = k;
    const BYTE level = m_ItemList.m_Items[k]->m_Level;
    while (last + 1 < m_ItemList.GetCount() && m_ItemList.m_Items[last + 1]->m_Level > level) ++last;
    // Unsent ids of the subtree, and those no entry has, go.
    CDWordArray& unsent = m_ItemList.m_UnsentIds;
    std::vector<DWORD> oldUnsent(unsent.GetData(), unsent.GetData() + unsent.GetSize());
    for (INT_PTR i = unsent.GetSize() - 1; i >= 0; --i) {
        const LONG p = m_ItemList.FindPosition(unsent[i]);
        if (p < 0 || (static_cast<DWORD>(p) >= k && static_cast<DWORD>(p) <= last)) unsent.RemoveAt(i);
    }
    // The index is saved without the subtree before any of its files goes: a
    // failed save leaves the entries, the index and the files as they were.
    const auto first = m_ItemList.m_Items.begin() + k;
    const auto end = m_ItemList.m_Items.begin() + last + 1;
    std::vector<std::unique_ptr<CMailBoxEntry>> removed(std::make_move_iterator(first), std::make_move_iterator(end));
    std::vector<DWORD> removedIds;
    for (DWORD n = k; n <= last; ++n) removedIds.push_back(m_ItemList.m_Ids[n]);
    m_ItemList.m_Items.erase(first, end);
    for (DWORD n = last - k + 1; n > 0; --n) m_ItemList.m_Ids.RemoveAt(k);
    // Saved but not flushed to disk: removed all the same, the cause kept as a warning.
    const bool saved = SaveIndex();
    const FailureCause unflushed = saved ? FailureCause() : GetFailureCause();
    if (!saved && !SavedInPlace()) {
        // The erased places are still reserved: putting back allocates nothing.
        m_ItemList.m_Items.insert(m_ItemList.m_Items.begin() + k, std::make_move_iterator(removed.begin()),
                                  std::make_move_iterator(removed.end()));
        for (DWORD n = 0; n < removedIds.size(); ++n) m_ItemList.m_Ids.InsertAt(k + n, removedIds[n]);
        unsent.RemoveAll();
        for (const DWORD u : oldUnsent) unsent.Add(u);
        m_LastError = MAILBOX_DELETE_FAILED;
        return false;
    }
    if (std::find(removedIds.begin(), removedIds.end(), m_CurrentItemId) != removedIds.end()) CloseCurrentItem();
    for (const auto& entry : removed) {
        const CString& name = entry->m_FileName;
        if (!name.IsEmpty() && IsPlainName(name) && !DeleteFileForce(m_Folder + name)) {
            m_LastError = MAILBOX_DELETE_FAILED;
            SetFailureCause(m_Folder + name, "the removed item's file cannot be deleted: " +
                                                 DescribeSystemError(::GetLastError()));
        }
    }
    if (!unflushed.IsEmpty()) SetFailureCause(unflushed.file, unflushed.reason);
    m_Modified = 1;
    return true;
}

CMailItem* CMailBox::OpenItem(DWORD id, bool readOnly)
{
    m_LastError = MAILBOX_OK;
    if (!m_Open) {
        m_LastError = MAILBOX_NOT_OPEN;
        return nullptr;
    }
    if (id == m_CurrentItemId && m_CurrentItem.IsOpen()) return &m_CurrentItem;
    CloseCurrentItem();
    const CString working = ClaimTemporary("amz");
    if (working.IsEmpty()) {
        m_LastError = MAILBOX_OPEN_FAILED;
        SetFailureCause(GetTempDir(), "no working copy of the item can be made there: " +
                                          DescribeSystemError(::GetLastError()));
        return nullptr;
    }
    if (!ExtractItemFile(id, working)) {
        DeleteFile(working);
        return nullptr;
    }
    if (!m_CurrentItem.Open(working, readOnly, false)) {
        DeleteFile(working);
        m_LastError = MAILBOX_OPEN_FAILED;
        // Damage is named as the mailbox holds the item, not as the working
        // copy; a local failure names the file that failed.
        if (const CMailBoxEntry* entry = m_ItemList.FindEntry(id); entry && !m_CurrentItem.FailedLocally())
            SetFailureCause(m_Folder + entry->m_FileName, GetFailureCause().IsEmpty() ? std::string("it cannot be read")
                                                                                     : GetFailureCause().reason);
        return nullptr;
    }
    m_WorkingCopy = working;
    m_CurrentItemId = id;
    return &m_CurrentItem;
}

void CMailBox::CloseCurrentItem()
{
    m_LastError = MAILBOX_OK;
    m_CurrentItemId = 0xFFFFFFFF;
    if (!m_CurrentItem.IsOpen()) return;
    (void)m_CurrentItem.Close();
    DeleteFile(m_WorkingCopy);
    m_WorkingCopy.Empty();
}

bool CMailBox::ExtractItemFile(DWORD id, const char* destination)
{
    m_LastError = MAILBOX_OK;
    if (!m_Open) {
        m_LastError = MAILBOX_NOT_OPEN;
        return false;
    }
    const CMailBoxEntry* entry = m_ItemList.FindEntry(id);
    if (!entry) {
        m_LastError = MAILBOX_UNKNOWN_ID;
        return false;
    }
    if (entry->m_FileName.IsEmpty() || !CopyFile(m_Folder + entry->m_FileName, destination, FALSE)) {
        m_LastError = MAILBOX_COPY_FAILED;
        SetFailureCause(m_Folder + entry->m_FileName, entry->m_FileName.IsEmpty()
                                                          ? std::string("the item has no file")
                                                          : "it cannot be copied: " + DescribeSystemError(::GetLastError()));
        return false;
    }
    return true;
}
