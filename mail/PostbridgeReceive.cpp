// The mailbox's incoming sources and the receive: folders into which item
// files are dropped, POP3 mailboxes whose messages carry them; and the
// adding of an item the host made itself.
#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "CMailBox.h"
#include "CMailSender.h"
#include "CPop3Client.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "InterruptWatch.h"
#include "MailAccounts.h"
#include "PathMap.h"
#include "MailsSession.h"
#include "Postbridge.h"
#include "ReceivedIds.h"

namespace {

constexpr DWORD kListedFiles = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;

// Mail-log places of what a receive leaves behind.
enum : DWORD { kPlaceFolderFile = 733, kPlacePopSource = 734, kPlacePopMessage = 735 };

// The failure cause in words: "FILE: reason", or the reason alone.
std::string CauseWords()
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return "no cause recorded";
    return cause.file.IsEmpty() ? cause.reason : MapPath(cause.file) + ": " + cause.reason;
}

MailsSession* SessionWithMailBox()
{
    MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() ? session : nullptr;
}

// Takes back the items added in this receive, the last first (a reply
// before the mail it answers).
void DropAll(CMailBox& box, const std::vector<LONG>& ids)
{
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) box.DropAdded(*id);
}

// Imports the item files of a folder source; false when one stays. A file
// is deleted only once the index that lists its copy is saved.
bool ReceiveFolder(CMailBox& box, const CString& folder, std::vector<std::string>& reasons,
                   std::vector<std::string>& notes)
{
    bool all = true;
    std::vector<LONG> ids;
    CStringArray imported;
    for (const char* pattern : {"*.am6", "*.am5", "*.ams"}) {
        CStringArray files;
        ListFiles(folder, files, pattern, kListedFiles, FILE_ATTRIBUTE_DIRECTORY);
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            const LONG id = box.AddReceivedItem(files[i], nullptr, nullptr, nullptr);
            if (id < 0 && box.FailedLocally()) {
                all = false;
                LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: cannot be stored, left in place: " + files[i]);
                reasons.push_back(MapPath(files[i]) + " cannot be stored in the mailbox (" + CauseWords() +
                                  "): left in place");
                continue;
            }
            if (id < 0) {
                all = false;  // tried again by the next receive
                LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: not an item, left in place: " + files[i]);
                reasons.push_back(MapPath(files[i]) + " is no mailbox item that can be read: left in place");
                continue;
            }
            ids.push_back(id);
            imported.Add(files[i]);
        }
    }
    if (ids.empty()) return all;
    const bool saved = box.SaveIndex();
    if (!saved && box.SavedInPlace()) {
        // Listed, only a step after the save failed: taken all the same, and told.
        notes.push_back("received, but the mailbox's index: " + CauseWords());
    } else if (!saved) {
        // Listed nowhere on disk: the copies go, the files stay for the next receive.
        const std::string why = CauseWords();
        DropAll(box, ids);
        LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: the index cannot be saved; the files stay in " + folder);
        reasons.push_back("the mailbox's index cannot be saved (" + why + "): the files stay in " + MapPath(folder));
        return false;
    }
    // Gone from the source, or they would come in twice. Received all the
    // same: one that stays is told, never taken back.
    for (const CString& file : imported)
        if (!DeleteFileForce(file)) {
            const std::string why = DescribeSystemError(::GetLastError());
            LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: imported, cannot be deleted: " + file);
            notes.push_back(MapPath(file) + ": received, but it cannot be deleted (" + why +
                            "): the next receive takes it again unless it is removed");
        }
    return all;
}

// A part with text beyond blanks.
bool HasText(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return true;
    char buffer[4096];
    UINT got;
    try {
        while ((got = file.Read(buffer, sizeof buffer)) > 0)
            for (UINT i = 0; i < got; ++i)
                if (buffer[i] != ' ' && buffer[i] != '\t' && buffer[i] != '\r' && buffer[i] != '\n') return true;
    } catch (const CFileException&) {
        return true;
    }
    return false;
}

// Stores one retrieved message: each named part that is an item as that
// item; the raw message as a plain one when nothing else is an item, when
// a named part is no item, or when its text is more than blanks. True when
// everything it carries is kept. refused counts the named parts not taken as
// items, why tells the first one's name and reason.
bool StoreMessage(CMailBox& box, const CString& message, std::vector<LONG>& ids, size_t& refused, std::string& why)
{
    const CString folder = CreateUniqueTempDir(nullptr);
    if (folder.IsEmpty()) {
        SetFailureCause(GetTempDir(), "no folder for the message's parts can be made there: " +
                                          DescribeSystemError(::GetLastError()));
        return false;
    }
    const std::unique_ptr<InterruptUndo> parts = InterruptUndo::Keep(folder.c_str());
    if (!parts) {
        // Not left behind by an interrupt: not used.
        (void)RemoveDirectory(folder);
        SetFailureCause(folder, "the folder of its parts cannot be kept for an interrupt: " +
                                             DescribeSystemError(::GetLastError()));
        return false;
    }
    const size_t before = ids.size();
    CMailSender parsed;
    const bool whole = parsed.MimeParse(message, folder, true);
    bool items = false;
    // A message cut short keeps its raw text.
    bool keepRaw = !whole;
    // A part this machine could not write or store: the message is not
    // stored at all, never as a plain message in place of its items.
    bool local = parsed.m_LocalFailure;
    FailureCause localCause = local ? GetFailureCause() : FailureCause();
    for (int i = 0; i < parsed.GetAttachmentCount(); ++i) {
        const CString file = parsed.GetAttachmentPath(i);
        const bool named = parsed.m_AttachmentNames[i] != file;
        if (local) {
            (void)DeleteFileForce(file);
            continue;
        }
        if (FileExists(file)) {
            const LONG id = named ? box.AddReceivedItem(file, nullptr, nullptr, nullptr) : -1;
            if (id < 0 && named && box.FailedLocally()) {
                local = true;
                localCause = GetFailureCause();
            } else if (id >= 0) {
                items = true;
                ids.push_back(id);
            } else if (named || HasText(file)) {
                keepRaw = true;
                if (named && refused++ == 0)
                    why = parsed.m_AttachmentNames[i].str() + ": " +
                          (GetFailureCause().IsEmpty() ? std::string("no item") : GetFailureCause().reason);
            }
            (void)DeleteFileForce(file);
        }
    }
    (void)RemoveDirectory(folder);
    if (local) {
        DropAll(box, std::vector<LONG>(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end()));
        ids.resize(before);
        SetFailureCause(localCause.file, localCause.reason);
        return false;
    }
    if (!items) keepRaw = true;
    if (!keepRaw) return true;
    // The message without the server's end line.
    const CString raw = message.Right(5) == "\r\n.\r\n" ? message.Left(message.GetLength() - 3) : message;
    const LONG id = box.AddPlainMessage(raw, nullptr);
    if (id >= 0) {
        ids.push_back(id);
        return true;
    }
    // Not kept whole: the message stays on the server, and nothing of it here.
    DropAll(box, std::vector<LONG>(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end()));
    ids.resize(before);
    return false;
}

// The source as the log names it: user, host and port, never the password.
CString SourceName(const PopInProtocol& source)
{
    CString name;
    name.Format("%s@%s:%u", source.m_User.c_str(), source.m_Host.c_str(), static_cast<unsigned>(source.m_Port));
    return name;
}

// Imports every message of a POP3 source; a message is deleted there only
// once the index that lists what it carried is saved. False when the source
// cannot be read or a message stays.
bool ReceivePop3(CMailBox& box, const PopInProtocol& source, std::vector<std::string>& reasons,
                 std::vector<std::string>& notes)
{
    // The whole receive from this source is bounded, whatever the server's pace.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetMailReceiveLimit());
    auto left = [&]() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    };
    // What earlier receives stored from here that may still be on the server.
    const CString idsPath = box.GetFolder() + ReceivedIds::FileName();
    const std::string sourceName = SourceName(source).str();
    // The mailbox on the server, whatever port reaches it: its ids are its own.
    const std::string maildrop = source.m_User.str() + "@" + source.m_Host.str();
    ReceivedIds received;
    std::string idsWhy;
    switch (received.ReadFile(idsPath, idsWhy)) {
    case MailboxRecord::Read::whole:
    case MailboxRecord::Read::missing: break;
    case MailboxRecord::Read::damaged:
        received.m_Entries.clear();
        notes.push_back(MapPath(idsPath) + ": " + idsWhy + ": not used, so a message received before that is still on " +
                        sourceName + " is received again");
        break;
    case MailboxRecord::Read::unreadable: {
        const std::string text = MapPath(idsPath) + ": " + idsWhy + ": nothing was received from " + sourceName;
        LogErrorText(kPlacePopSource, ("PostbridgeReceiveMails: " + text).c_str());
        reasons.push_back(text);
        return false;
    }
    }
    // Without a name that can be written, or a server that gives ids, nothing is recorded.
    bool useIds = ReceivedIds::IsSource(maildrop);
    CPop3Client client;
    if (!client.Login(source.m_Host, source.m_Port, source.m_User, source.m_Password)) {
        CString why = client.GetTlsError();
        if (why.IsEmpty()) {
            switch (client.GetLastError()) {
            case CPop3Client::kNoConnection: why = "no connection"; break;
            case CPop3Client::kBadGreeting: why = "the server refuses the session"; break;
            case CPop3Client::kUserRefused:
            case CPop3Client::kPassRefused: why = "the user name or the password is refused"; break;
            default: why.Format("POP3 error %d", client.GetLastError()); break;
            }
        }
        const CString text = "cannot log in to " + SourceName(source) + ": " + why;
        LogErrorText(kPlacePopSource, ("PostbridgeReceiveMails: " + text).c_str());
        reasons.push_back(text.str());
        return false;
    }
    WORD count = 0;
    if (!client.Stat(count)) {
        (void)client.Quit();
        LogErrorText(kPlacePopSource, "PostbridgeReceiveMails: no message count from " + SourceName(source));
        reasons.push_back("no message count from " + SourceName(source).str());
        return false;
    }
    bool all = true;
    std::vector<WORD> stored;
    std::vector<LONG> ids;
    std::vector<std::string> onServer;  // the unique id of each message asked for, by number from 1
    std::vector<WORD> storedBefore;     // messages an earlier receive stored whole
    std::vector<std::string> storedIds; // of each message stored now, its id or none
    bool asked = true;                  // every message's id was asked for
    for (WORD n = 1; n <= count && n != 0; ++n) {
        CString name;
        name.Format("message %u of %s", static_cast<unsigned>(n), SourceName(source).c_str());
        const long long ms = left();
        if (ms <= 0) {
            all = false;
            CString text;
            text.Format("the receive from %s took longer than %lu s (setting ReceiveLimit): messages %u to %u stay "
                        "on the server",
                        SourceName(source).c_str(), static_cast<unsigned long>(GetMailReceiveLimit() / 1000),
                        static_cast<unsigned>(n), static_cast<unsigned>(count));
            LogErrorText(kPlacePopMessage, "PostbridgeReceiveMails: " + text);
            reasons.push_back(text.str());
            asked = false;
            break;
        }
        if (useIds) {
            std::string id;
            if (client.UniqueId(n, id)) {
                onServer.push_back(id);
                if (received.Has(maildrop, id)) {
                    // Stored whole before, still there: only deleted.
                    storedBefore.push_back(n);
                    continue;
                }
            } else if (!client.CanGoOn()) {
                all = false;
                asked = false;
                const std::string text = "the connection to " + sourceName + " is lost (" +
                                         client.DescribeStepFailure() + "): messages " + std::to_string(n) + " to " +
                                         std::to_string(count) + " stay on the server";
                LogErrorText(kPlacePopMessage, ("PostbridgeReceiveMails: " + text).c_str());
                reasons.push_back(text);
                break;
            } else {
                // No ids from this server: nothing recorded, nothing skipped.
                useIds = false;
                onServer.clear();
            }
        }
        // The receive's remainder is the message's limit when it is the smaller.
        const bool bounded = ms < static_cast<long long>(GetMailRetrieveLimit());
        client.SetRetrieveLimit(static_cast<DWORD>(std::min<long long>(GetMailRetrieveLimit(), ms)));
        CString message;
        if (!client.Retrieve(n, message)) {
            all = false;
            const CString why = client.GetRetrieveError().IsEmpty() ? CString("cannot be fetched") : client.GetRetrieveError();
            const bool late = bounded && why.str().find("(setting RetrieveLimit)") != std::string::npos;
            std::string text = name.str() + " " + why.str() + ": left on the server";
            if (late) text = name.str() + " did not arrive whole within the receive's limit of " +
                             std::to_string(GetMailReceiveLimit() / 1000) + " s (setting ReceiveLimit): left on the server";
            LogErrorText(kPlacePopMessage, ("PostbridgeReceiveMails: " + text).c_str());
            reasons.push_back(text);
            // The dialogue is lost: the rest stays on the server for the next receive.
            if (!client.CanGoOn()) {
                asked = false;
                if (n < count)
                    reasons.push_back("the connection to " + SourceName(source).str() + " is lost: messages " +
                                      std::to_string(n + 1) + " to " + std::to_string(count) + " stay on the server");
                break;
            }
            continue;
        }
        size_t refused = 0;
        std::string firstRefused;
        if (!StoreMessage(box, message, ids, refused, firstRefused)) {
            all = false;
            const std::string text = name.str() + " cannot be stored in the mailbox (" + CauseWords() +
                                     "): left on the server";
            LogErrorText(kPlacePopMessage, ("PostbridgeReceiveMails: " + text).c_str());
            reasons.push_back(text);
            continue;
        }
        stored.push_back(n);
        storedIds.push_back(useIds ? onServer.back() : std::string());
        // Kept whole, as a plain message: what was not taken as an item is said.
        if (refused)
            notes.push_back(name.str() + ": " + std::to_string(refused) + " of its attached files " +
                            (refused == 1 ? "is" : "are") + " no item that can be taken (the first, " + firstRefused +
                            "): the message is kept as a plain message");
    }
    const bool saved = stored.empty() || box.SaveIndex();
    if (!saved && box.SavedInPlace()) {
        // Listed, only a step after the save failed: taken all the same, and told.
        notes.push_back("received, but the mailbox's index: " + CauseWords());
    } else if (!saved) {
        // Listed nowhere on disk: the items go, the messages stay on the server.
        const std::string why = CauseWords();
        DropAll(box, ids);
        stored.clear();
        storedIds.clear();
        all = false;
        LogErrorText(kPlacePopSource, "PostbridgeReceiveMails: the index cannot be saved; the messages stay on " +
                                          SourceName(source));
        reasons.push_back("the mailbox's index cannot be saved (" + why + "): the messages stay on " +
                          SourceName(source).str());
    }
    // Recorded before any goes from the server: one whose deletion fails is
    // not stored twice. Ids of this server no longer there are dropped.
    bool recorded = useIds;
    if (useIds && !stored.empty()) {
        ReceivedIds next;
        for (const ReceivedIds::Entry& entry : received.m_Entries)
            if (entry.source != maildrop || !asked ||
                std::find(onServer.begin(), onServer.end(), entry.id) != onServer.end())
                next.m_Entries.push_back(entry);
        for (const std::string& id : storedIds)
            if (!id.empty() && !next.Has(maildrop, id)) next.m_Entries.push_back({id, maildrop});
        if (!next.Save(idsPath)) {
            recorded = false;
            const std::string text = MapPath(idsPath) + ": " + DescribeSystemError(::GetLastError()) +
                                     ": the messages received from " + sourceName +
                                     " are not recorded there (a message that stays on the server is received "
                                     "again)";
            LogErrorText(kPlacePopSource, ("PostbridgeReceiveMails: " + text).c_str());
            notes.push_back(text);
        }
    }
    // Each stored whole, now or before, goes from the server. One that stays
    // is received all the same, and told.
    std::vector<WORD> deletions(storedBefore);
    deletions.insert(deletions.end(), stored.begin(), stored.end());
    std::sort(deletions.begin(), deletions.end());
    // Those the next receive knows by their ids.
    std::vector<WORD> known(storedBefore);
    for (size_t i = 0; recorded && i < stored.size(); ++i)
        if (!storedIds[i].empty()) known.push_back(stored[i]);
    const auto again = [&](WORD n) {
        return std::find(known.begin(), known.end(), n) != known.end() ? "the next receive only deletes it"
                                                                        : "the next receive stores it again";
    };
    bool lost = false;
    for (size_t i = 0; i < deletions.size(); ++i) {
        const WORD n = deletions[i];
        if (client.CanGoOn() && client.Delete(n)) continue;
        const int error = client.GetLastError();
        lost = !client.CanGoOn() || error == CPop3Client::kClosedByServer || error == CPop3Client::kSendFailed ||
               error == CPop3Client::kReceiveFailed;
        const std::string why = client.CanGoOn() || error != CPop3Client::kNoError ? client.DescribeStepFailure()
                                                                                   : std::string("the connection is lost");
        const std::string text = "message " + std::to_string(n) + " of " + sourceName +
                                 " is received, but it cannot be deleted on the server (" + why +
                                 "): it stays there, and " + again(n);
        LogErrorText(kPlacePopMessage, ("PostbridgeReceiveMails: " + text).c_str());
        notes.push_back(text);
        if (lost) {
            for (size_t j = i + 1; j < deletions.size(); ++j)
                notes.push_back("message " + std::to_string(deletions[j]) + " of " + sourceName +
                                " is received, but the connection is lost before its deletion: it stays on the "
                                "server, and " + again(deletions[j]));
            break;
        }
    }
    // The server deletes only at the end of a session that ends with QUIT.
    if (!lost && client.CanGoOn() && !client.Quit() && !deletions.empty()) {
        const bool allKnown = known.size() == deletions.size();
        const std::string text = "the session with " + sourceName + " did not end with QUIT (" +
                                 client.DescribeStepFailure() + "): the " + std::to_string(deletions.size()) +
                                 " message(s) received may stay on the server, and " +
                                 (allKnown ? "the next receive only deletes them"
                                           : "the next receive stores them again");
        LogErrorText(kPlacePopSource, ("PostbridgeReceiveMails: " + text).c_str());
        notes.push_back(text);
    }
    return all;
}

}  // namespace

void PostbridgeAddProtocolPopIn(const char* host, WORD port, const char* user, const char* password)
{
    MailsSession* session = FindSession();
    if (!session) return;
    try {
        auto source = std::make_unique<PopInProtocol>();
        source->m_Host = host ? host : "";
        source->m_Port = port;
        source->m_User = user ? user : "";
        source->m_Password = password ? password : "";
        session->m_PopInProtocols.push_back(std::move(source));
    } catch (const std::bad_alloc&) {
    }
}

void PostbridgeAddProtocolHttpIn(const char* host, WORD port, const char* path)
{
    MailsSession* session = FindSession();
    if (!session) return;
    try {
        auto source = std::make_unique<HttpInProtocol>();
        source->m_Host = host ? host : "";
        source->m_Port = port;
        source->m_Path = path ? path : "";
        session->m_HttpInProtocols.push_back(std::move(source));
    } catch (const std::bad_alloc&) {
    }
}

void PostbridgeAddProtocolFileIn(const char* folder)
{
    MailsSession* session = FindSession();
    if (!session) return;
    try {
        auto source = std::make_unique<FileInProtocol>();
        source->m_Folder = AddBackslash(folder ? folder : "");
        session->m_FileInProtocols.push_back(std::move(source));
    } catch (const std::bad_alloc&) {
    }
}

bool PostbridgeReceiveMails()
{
    MailsSession* session = SessionWithMailBox();
    if (!session || (session->m_LockingMode & 2)) return false;
    CMailBox& box = *session->m_MailBox;
    bool all = true;
    // Why each thing stayed behind, told once each in the failure cause;
    // what was taken otherwise than it came, told there after a success.
    std::vector<std::string> reasons, notes;
    for (const auto& source : session->m_FileInProtocols)
        if (!ReceiveFolder(box, source->m_Folder, reasons, notes)) all = false;
    for (const auto& source : session->m_PopInProtocols)
        if (!ReceivePop3(box, *source, reasons, notes)) all = false;
    // HTTP sources are kept and never read.
    // Each source saved what it added; what is left is saved here.
    if (!box.IsReadOnly() && box.IsModified() && !box.SaveIndex()) {
        if (box.SavedInPlace()) {
            notes.push_back("the mailbox's index: " + CauseWords());
        } else {
            all = false;
            reasons.push_back("the mailbox's index cannot be saved (" + CauseWords() + ")");
        }
    }
    std::string text;
    for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
    for (const std::string& note : notes) text += (text.empty() ? "" : "; ") + note;
    if (all) ClearFailureCause();
    if ((!all || !notes.empty()) && !text.empty()) SetFailureCause("", text);
    return all;
}

bool PostbridgeAddNewMail(const char* path, CStringArray* descriptors, CxWcpStringArray* names)
{
    if (!descriptors || descriptors->IsEmpty()) return false;
    MailsSession* session = SessionWithMailBox();
    if (!session) return false;
    CMailBox& box = *session->m_MailBox;
    const LONG id = box.AddNewItem(path, descriptors, names, nullptr, nullptr);
    if (id < 0) return false;
    // Not saved: false, and the item is taken back, so that a caller that
    // tries again does not get it twice. In place, only a step after
    // failed: true, the cause kept for a warning.
    if (box.SaveIndex() || box.SavedInPlace()) return true;
    box.DropAdded(id);
    return false;
}
