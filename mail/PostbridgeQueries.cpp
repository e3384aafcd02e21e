// The mailbox's lists and items as the host reads them: entries by position
// or id, threads, attributes, the item files' texts, attached and learner's
// files; removals; and the check of a reply file outside any mailbox.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "CMailBox.h"
#include "CMailItemAttachments.h"
#include "CMailItemDatedText.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "CMailItemUserFiles.h"
#include "FailureCause.h"
#include "MailsSession.h"
#include "Postbridge.h"
#include "StringHelpers.h"

namespace {

// The mailbox of the calling session, or null when there is no session, no mailbox, or the mailbox
// is not open; every export below starts here, so each one fails with its own empty result instead
// of touching a closed mailbox.
CMailBox* OpenBox()
{
    MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() ? session->m_MailBox.get() : nullptr;
}

// A negative position gives null before the list is asked; for other positions, the list's own
// EntryAt decides what a position past the end yields.
CMailBoxEntry* EntryAt(LONG position)
{
    CMailBox* box = OpenBox();
    return box && position >= 0 ? box->GetItemList().EntryAt(static_cast<DWORD>(position)) : nullptr;
}

// The item at the position through the mailbox's current item; null when
// there is none or it cannot be opened.
CMailItem* ItemAt(CMailBox& box, LONG position)
{
    // A negative position is not cast but sent as the largest DWORD id; OpenItem decides what that
    // id yields.
    const DWORD id = position >= 0 ? box.GetItemList().IdAt(static_cast<DWORD>(position)) : 0xFFFFFFFF;
    return box.OpenItem(id, true);
}

// Name and file of the learner's files of one kind.
enum class UserFile { Tracking, Diag, LearningPath };

// Reads the item's user-file table, then checks n against both the count reported for the kind and
// the size of its name array, so a table whose count and names disagree never indexes past the
// names: a count of 3 with 2 names refuses n = 2. A null name skips the naming and a null
// destination skips the extraction, so a call with both null only checks that file n exists.
bool GetUserFile(LONG position, DWORD n, CxWcpString* name, const char* destination, UserFile kind)
{
    CMailBox* box = OpenBox();
    // The entry check rejects a negative position, or one with no entry, before any item is
    // opened.
    if (!box || !EntryAt(position)) return false;
    CMailItem* item = ItemAt(*box, position);
    if (!item) return false;
    CMailItemUserFiles files;
    WORD tracking, diagnosis, options, learningPath, update;
    if (!files.Read(*item, tracking, diagnosis, options, learningPath, update)) return false;
    const CxWcpStringArray& names = kind == UserFile::Tracking ? files.m_TrackingNames
                                    : kind == UserFile::Diag   ? files.m_DiagNames
                                                               : files.m_LearningPathNames;
    const DWORD count = kind == UserFile::Tracking ? tracking : kind == UserFile::Diag ? diagnosis : learningPath;
    if (n >= count || n >= names.GetSize()) return false;
    if (name) *name = names.GetAt(n);
    if (!destination) return true;
    switch (kind) {
    case UserFile::Tracking:
        return files.ExtractTrackingFile(*item, n, destination);
    case UserFile::Diag:
        return files.ExtractDiagFile(*item, n, destination);
    default:
        return files.ExtractLearningPathFile(*item, n, destination);
    }
}

// The two options files are flags rather than lists: the name is fixed, not read from the item,
// and only the chosen count is tested.
bool GetOptionsFile(LONG position, CxWcpString* name, const char* destination, bool update)
{
    CMailBox* box = OpenBox();
    if (!box || !EntryAt(position)) return false;
    CMailItem* item = ItemAt(*box, position);
    if (!item) return false;
    CMailItemUserFiles files;
    WORD tracking, diagnosis, options, learningPath, updateFile;
    if (!files.Read(*item, tracking, diagnosis, options, learningPath, updateFile)) return false;
    // update picks the update file's count, otherwise the options file's; zero means the item
    // carries none, and the call fails before naming or extracting.
    if (!(update ? updateFile : options)) return false;
    if (name) *name = CxWcpString(update ? "options.upd" : "options.ini", 1252);
    if (!destination) return true;
    return update ? CMailItemUserFiles::ExtractOptionsUpdFile(*item, destination)
                  : CMailItemUserFiles::ExtractOptionsIniFile(*item, destination);
}

// The lists of the last send lend entries: those of removed items leave them.
void DropRemovedEntries(CMailBox& box)
{
    // Builds the set of live entry pointers once, so each lent pointer is checked in constant
    // time, then walks each list from its end so RemoveAt never shifts an index still to be
    // visited.
    MailsSession* session = FindSession();
    if (!session) return;
    const CMailItemList& items = box.GetItemList();
    std::unordered_set<const void*> present;
    for (const auto& entry : items.m_Items) present.insert(entry.get());
    for (CPtrArray* lent : {&session->m_SentItems, &session->m_UnsentItems})
        for (INT_PTR i = lent->GetSize() - 1; i >= 0; --i)
            if (!present.count(lent->GetAt(i))) lent->RemoveAt(i);
}

// A list of positions: decimal digits only, each piece at least one.
bool ReadPositions(CString text, std::vector<DWORD>& positions)
{
    // Blanks go before the split, so "3, 5" reads as "3,5"; an empty or all-blank text is an empty
    // list and succeeds.
    ReplaceString(text, " ", "");
    if (text.IsEmpty()) return true;
    CStringArray pieces;
    (void)SplitString(text, pieces, ",");
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
        const CString& piece = pieces[i];
        // An empty piece, as in "3,,5" or a trailing comma, refuses the whole list.
        if (piece.IsEmpty()) return false;
        DWORD value = 0;
        // Nine digits always fit; at the tenth the value is already above 99999999, so it pins to
        // 0xFFFFFFFF instead of overflowing: "999999999" gives 999999999, "1234567890" gives
        // 0xFFFFFFFF.
        for (int c = 0; c < piece.GetLength(); ++c) {
            if (piece[c] < '0' || piece[c] > '9') return false;
            // Past any position: no entry has it.
            value = value > 99999999u ? 0xFFFFFFFFu : value * 10 + static_cast<DWORD>(piece[c] - '0');
        }
        positions.push_back(value);
    }
    return true;
}

}  // namespace

CMailBoxEntry* PostbridgeGetItemAtIndex(LONG position) { return EntryAt(position); }

// By id rather than position; the lookup is FindEntry's.
CMailBoxEntry* PostbridgeGetItemAtId(DWORD id)
{
    CMailBox* box = OpenBox();
    return box ? box->FindEntry(id) : nullptr;
}

// Unlike EntryAt, the position is checked against GetCount here, so -1 stands for any position
// outside the list.
LONG PostbridgeGetItemIdAtIndex(LONG position)
{
    CMailBox* box = OpenBox();
    if (!box || position < 0 || static_cast<DWORD>(position) >= box->GetItemList().GetCount()) return -1;
    return static_cast<LONG>(box->GetItemList().IdAt(static_cast<DWORD>(position)));
}

// These three give -1 when no mailbox is open; otherwise the item list's answer, -1 included, is
// passed on.
LONG PostbridgeGetSourceId(DWORD id)
{
    CMailBox* box = OpenBox();
    return box ? box->GetItemList().GetSourceId(id) : -1;
}

LONG PostbridgeGetParentId(DWORD id)
{
    CMailBox* box = OpenBox();
    return box ? box->GetItemList().GetParentId(id) : -1;
}

LONG PostbridgeGetParentIndex(DWORD id)
{
    CMailBox* box = OpenBox();
    return box ? box->GetItemList().GetParentIndex(id) : -1;
}

// 0xFFFF stands for no entry; an entry with every attribute bit set reads the same.
WORD PostbridgeGetItemAttributes(LONG position)
{
    const CMailBoxEntry* entry = EntryAt(position);
    return entry ? entry->m_Attributes : 0xFFFF;
}

bool PostbridgeChangeItemAttributes(LONG position, WORD set, WORD clear)
{
    CMailBoxEntry* entry = EntryAt(position);
    if (!entry) return false;
    // Set is applied before clear, so a bit in both ends cleared: attributes 0x0001 with set
    // 0x0006 and clear 0x0004 give 0x0003. The change is not saved here.
    entry->m_Attributes = static_cast<WORD>((entry->m_Attributes | set) & ~clear);
    return true;
}

CTime PostbridgeGetDate(LONG position)
{
    const CMailBoxEntry* entry = EntryAt(position);
    return entry ? entry->m_Date : CTime(0);
}

DWORD PostbridgeGetMessageType(LONG position)
{
    CMailBox* box = OpenBox();
    CMailItem* item = box ? ItemAt(*box, position) : nullptr;
    // MAIL_TYPE_NONE when no mailbox is open or no item opens.
    return item ? GetMessageType(*item) : DWORD(MAIL_TYPE_NONE);
}

CxWString PostbridgeGetItemMessageText(LONG position)
{
    CMailBox* box = OpenBox();
    CMailItem* item = box ? ItemAt(*box, position) : nullptr;
    if (!item) return CxWString();
    CxWString text;
    // Each message type keeps its text in its own reader; a failed Read or any other type leaves
    // the text empty, yet the entry is still marked read below.
    switch (GetMessageType(*item)) {
    case MAIL_TYPE_LEARNER: {
        CMailItemMessage message;
        if (message.Read(*item)) text = message.m_MessageText;
        break;
    }
    case MAIL_TYPE_TUTOR_REPLY: {
        CMailItemSender sender;
        if (sender.Read(*item)) text = sender.m_MessageText;
        break;
    }
    case MAIL_TYPE_DATED_TEXT: {
        CMailItemDatedText dated;
        if (dated.Read(*item)) text = dated.m_Text;
        break;
    }
    case MAIL_TYPE_TEXT: {
        // In the tagged form of the other texts.
        CString plain;
        if (GetItemText(plain, *item)) TaggedTextFromMultiByte(text, plain, 1252);
        break;
    }
    default:
        break;
    }
    // Marked read even when the text came back empty; the mailbox is flagged modified only when
    // the unread bit was set, but SaveIndex runs either way.
    if (CMailBoxEntry* entry = EntryAt(position)) {
        if (entry->m_Attributes & CMailBoxEntry::ATTR_UNREAD) box->MarkModified();
        entry->m_Attributes &= static_cast<WORD>(~CMailBoxEntry::ATTR_UNREAD);
        // A failed save leaves the mailbox modified: its close tries again,
        // and what that cannot do is told then. In place, only a step after
        // failed: the failure cause tells it.
        if (!box->SaveIndex() && !box->SavedInPlace()) ClearFailureCause();
    }
    return text;
}

LONG PostbridgeGetNbAttachments(LONG position)
{
    CMailBox* box = OpenBox();
    CMailItem* item = box ? ItemAt(*box, position) : nullptr;
    if (!item) return -1;
    CMailItemAttachments attachments;
    // Read's return value, the attachment count, is the result; -1 only when no item opens.
    return attachments.Read(*item);
}

bool PostbridgeGetAttachment(LONG position, DWORD n, CxWcpString* name, const char* destination)
{
    CMailBox* box = OpenBox();
    CMailItem* item = box ? ItemAt(*box, position) : nullptr;
    if (!item) return false;
    CMailItemAttachments attachments;
    const WORD count = attachments.Read(*item);
    // As in GetUserFile, n must be below both the count and the number of names.
    if (n >= count || n >= attachments.m_Names.GetSize()) return false;
    if (name) *name = attachments.m_Names.GetAt(n);
    // A null destination only names the attachment.
    return !destination || attachments.Extract(*item, n, destination);
}

bool PostbridgeGetNbUserData(LONG position, WORD* tracking, WORD* diagnosis, WORD* options, WORD* learningPath,
                             WORD* update)
{
    CMailBox* box = OpenBox();
    if (!box || !EntryAt(position)) return false;
    CMailItem* item = ItemAt(*box, position);
    if (!item) return false;
    CMailItemUserFiles files;
    // Each non-null output is written even when Read fails, with zero or whatever Read left there,
    // so the result must be checked first.
    WORD t = 0, d = 0, o = 0, l = 0, u = 0;
    const bool ok = files.Read(*item, t, d, o, l, u);
    if (tracking) *tracking = t;
    if (diagnosis) *diagnosis = d;
    if (options) *options = o;
    if (learningPath) *learningPath = l;
    if (update) *update = u;
    return ok;
}

bool PostbridgeGetUserOptionsIniFile(LONG position, CxWcpString* name, const char* destination)
{
    return GetOptionsFile(position, name, destination, false);
}

bool PostbridgeGetUserOptionsUpdFile(LONG position, CxWcpString* name, const char* destination)
{
    return GetOptionsFile(position, name, destination, true);
}

// The three indexed learner's files share GetUserFile; only the kind differs.
bool PostbridgeGetUserTrackingFile(LONG position, DWORD n, CxWcpString* name, const char* destination)
{
    return GetUserFile(position, n, name, destination, UserFile::Tracking);
}

bool PostbridgeGetUserDiagFile(LONG position, DWORD n, CxWcpString* name, const char* destination)
{
    return GetUserFile(position, n, name, destination, UserFile::Diag);
}

bool PostbridgeGetUserLearningPathFile(LONG position, DWORD n, CxWcpString* name, const char* destination)
{
    return GetUserFile(position, n, name, destination, UserFile::LearningPath);
}

bool PostbridgeRemoveMailAtIndex(LONG position)
{
    CMailBox* box = OpenBox();
    if (!box) return false;
    // A negative position becomes the largest DWORD id, as in ItemAt.
    const DWORD id = position >= 0 ? box->GetItemList().IdAt(static_cast<DWORD>(position)) : 0xFFFFFFFF;
    const bool removed = box->RemoveItem(id);
    // Pruned before the save, so the lent lists never keep a pointer to an entry no longer in the
    // list.
    DropRemovedEntries(*box);
    // The removal saved the index; this save only adds what came before it.
    const bool saved = box->SaveIndex();
    // A removal that worked but could not be saved still returns false.
    return removed && saved;
}

bool PostbridgeRemoveMailsAtIndexes(CString positions)
{
    CMailBox* box = OpenBox();
    if (!box) return false;
    std::vector<DWORD> list;
    // A piece that is no position refuses the whole list.
    if (!ReadPositions(positions, list)) return false;
    // Highest first and without repeats: "2,5,2" becomes 5,2, so removing 5 leaves position 2 on
    // the same item, and 2 is not removed twice, which would take the item that moved into it.
    std::sort(list.begin(), list.end(), [](DWORD a, DWORD b) { return a > b; });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // From the highest down, so the lower positions stay valid.
    bool all = true;
    // The removal is written before && all so a failed one does not short-circuit the ones after
    // it.
    for (const DWORD position : list) all = box->RemoveItem(box->GetItemList().IdAt(position)) && all;
    DropRemovedEntries(*box);
    const bool saved = box->SaveIndex();
    return all && saved;
}

// Opens the file by path, not through the mailbox, so it needs no session; true only for a tutor
// reply the sender reader accepts, with the answered reference as its name; on any failure the
// name is cleared.
bool PostbridgePupilAm6IsValid(const char* path, CxWcpString* name)
{
    CMailItem item;
    CMailItemSender sender;
    if (item.Open(path, true, false) && GetMessageType(item) == MAIL_TYPE_TUTOR_REPLY && sender.Read(item)) {
        if (name) *name = sender.m_AnsweredReference;
        return true;
    }
    if (name) *name = CxWcpString("", 1252);
    return false;
}
