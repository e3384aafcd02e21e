// The mailbox's incoming sources and the receive: folders into which item
// files are dropped, POP3 mailboxes whose messages carry them; and the
// adding of an item the host made itself.
#include <new>

#include "CMailBox.h"
#include "CMailSender.h"
#include "CPop3Client.h"
#include "CxThreadLog.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "MailsSession.h"
#include "Postbridge.h"

namespace {

constexpr DWORD kListedFiles = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;

// Mail-log places of what a receive leaves behind.
enum : DWORD { kPlaceFolderFile = 733, kPlacePopSource = 734, kPlacePopMessage = 735 };

MailsSession* SessionWithMailBox()
{
    MailsSession* session = FindSession();
    return session && session->m_MailBox && session->m_MailBox->IsOpen() ? session : nullptr;
}

// Imports the item files of a folder source; false when one stays.
bool ReceiveFolder(CMailBox& box, const CString& folder)
{
    bool all = true;
    for (const char* pattern : {"*.am6", "*.am5", "*.ams"}) {
        CStringArray files;
        ListFiles(folder, files, pattern, kListedFiles, FILE_ATTRIBUTE_DIRECTORY);
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            if (box.AddReceivedItem(files[i], nullptr, nullptr, nullptr) < 0) {
                all = false;  // tried again by the next receive
                LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: not an item, left in place: " + files[i]);
                continue;
            }
            // Gone from the source, or it would come in twice.
            if (!DeleteFileForce(files[i])) {
                all = false;
                LogErrorText(kPlaceFolderFile, "PostbridgeReceiveMails: imported, cannot be deleted: " + files[i]);
            }
        }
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
// everything it carries is kept.
bool StoreMessage(CMailBox& box, const CString& message)
{
    const CString folder = CreateUniqueTempDir(nullptr);
    if (folder.IsEmpty()) return false;
    CMailSender parsed;
    const bool whole = parsed.MimeParse(message, folder, true);
    bool items = false;
    // A message cut short keeps its raw text.
    bool keepRaw = !whole;
    for (int i = 0; i < parsed.GetAttachmentCount(); ++i) {
        const CString file = parsed.GetAttachmentPath(i);
        const bool named = parsed.m_AttachmentNames[i] != file;
        if (FileExists(file)) {
            if (named && box.AddReceivedItem(file, nullptr, nullptr, nullptr) >= 0)
                items = true;
            else if (named || HasText(file))
                keepRaw = true;
            (void)DeleteFileForce(file);
        }
    }
    (void)RemoveDirectory(folder);
    if (!items) keepRaw = true;
    if (!keepRaw) return true;
    // The message without the server's end line.
    const CString raw = message.Right(5) == "\r\n.\r\n" ? message.Left(message.GetLength() - 3) : message;
    return box.AddPlainMessage(raw, nullptr) >= 0;
}

// The source as the log names it: user, host and port, never the password.
CString SourceName(const PopInProtocol& source)
{
    CString name;
    name.Format("%s@%s:%u", source.m_User.c_str(), source.m_Host.c_str(), static_cast<unsigned>(source.m_Port));
    return name;
}

// Imports every message of a POP3 source; a message is deleted there once
// it is stored. False when the source cannot be read or a message stays.
bool ReceivePop3(CMailBox& box, const PopInProtocol& source)
{
    CPop3Client client;
    if (!client.Login(source.m_Host, source.m_Port, source.m_User, source.m_Password)) {
        LogErrorText(kPlacePopSource, "PostbridgeReceiveMails: cannot log in to " + SourceName(source));
        return false;
    }
    WORD count = 0;
    if (!client.Stat(count)) {
        (void)client.Quit();
        LogErrorText(kPlacePopSource, "PostbridgeReceiveMails: no message count from " + SourceName(source));
        return false;
    }
    bool all = true;
    for (WORD n = 1; n <= count && n != 0; ++n) {
        CString message;
        if (!client.Retrieve(n, message) || !StoreMessage(box, message)) {
            all = false;
            CString text;
            text.Format("PostbridgeReceiveMails: message %u of %s not stored, left on the server",
                        static_cast<unsigned>(n), SourceName(source).c_str());
            LogErrorText(kPlacePopMessage, text);
            continue;
        }
        if (!client.Delete(n)) all = false;
    }
    if (!client.Quit()) {
        all = false;
        LogErrorText(kPlacePopSource, "PostbridgeReceiveMails: no QUIT from " + SourceName(source));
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
    for (const auto& source : session->m_FileInProtocols)
        if (!ReceiveFolder(box, source->m_Folder)) all = false;
    for (const auto& source : session->m_PopInProtocols)
        if (!ReceivePop3(box, *source)) all = false;
    // HTTP sources are kept and never read.
    if (!box.IsReadOnly() && !box.SaveIndex()) all = false;
    return all;
}

bool PostbridgeAddNewMail(const char* path, CStringArray* descriptors, CxWcpStringArray* names)
{
    if (!descriptors || descriptors->IsEmpty()) return false;
    MailsSession* session = SessionWithMailBox();
    if (!session) return false;
    CMailBox& box = *session->m_MailBox;
    if (box.AddNewItem(path, descriptors, names, nullptr, nullptr) < 0) return false;
    (void)box.SaveIndex();
    return true;
}
