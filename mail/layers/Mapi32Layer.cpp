// "MAPI32": the Simple MAPI layer on Linux. MAPISendMail hands the mail, as
// a MIME message of the mail library's writer, to the system's mailer
// (the "Mailer" setting, "/usr/sbin/sendmail" by default, run with "-t -i");
// the readers take the user's Maildir (the "Maildir" setting, ~/Maildir).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CRegistry.h"
#include "ChildProcess.h"
#include "FileAndSystemUtilities.h"
#include "FileContentAndFolderTrees.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "SimpleMapi.h"

namespace {

// The key under HKEY_LOCAL_MACHINE that both Setting and TimeoutMs read.
constexpr const char* kSettingsKey = "Software\\Velmora\\Postbridge";
// The size of the caller's messageId buffer that MAPIFindNext relies on; an id needs its length
// plus one byte for the NUL.
constexpr size_t kMessageIdSize = 512;

// Returns the named string, or fallback when the key won't open, the value is missing, or the
// value is empty, so an empty setting counts as unset.
CString Setting(const char* name, const std::string& fallback)
{
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    CString value;
    if (registry.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) && registry.QueryString(name, value) && !value.IsEmpty())
        return value;
    return CString(fallback.c_str());
}

// The limit in milliseconds for writing to and waiting on the mailer. A "Timeout" from 1 to
// 0x7FFFFFFE is used as given, so it always fits in an int; any other value gives 90000.
int TimeoutMs()
{
    CRegistry registry(HKEY_LOCAL_MACHINE, KEY_READ);
    DWORD value = 0;
    if (registry.Open(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ) && registry.GetDWord("Timeout", value) && value != 0 &&
        value < 0x7FFFFFFF)
        return static_cast<int>(value);
    return 90000;
}

std::string HomeMaildir()
{
    const char* home = std::getenv("HOME");
    // With HOME set to "/home/user" this gives "/home/user/Maildir"; an unset or empty HOME falls
    // back to "/root".
    return std::string(home && *home ? home : "/root") + "/Maildir";
}

// The messages of the Maildir, "new/name" or "cur/name", in name order.
std::vector<std::string> MaildirMessages()
{
    const CString folder = AddBackslash(Setting("Maildir", HomeMaildir()));
    std::vector<std::string> ids;
    for (const char* sub : {"new", "cur"}) {
        CStringArray files;
        ListFiles(folder + sub, files, "*", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
        // Each id keeps its subfolder, so "new/x" and "cur/x" stay distinct and MAPIReadMail can
        // rebuild the file's path from the id.
        for (const CString& file : files) ids.push_back(std::string(sub) + "/" + GetFileName(file).str());
    }
    // After sorting, every "cur/" id comes before every "new/" id, which gives MAPIFindNext a
    // fixed order to step through.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The message that MAPIReadMail gave this thread, until its next call.
struct ReadMessage {
    std::string subject;
    std::string text;
    MapiMessage message{};
};
// Because the value is thread_local, each thread has its own copy, and a read on one thread leaves
// another thread's result alone.
thread_local ReadMessage t_read;

}  // namespace

// Writes the mail as a MIME file, reads those bytes into memory, deletes the file, and then feeds
// the bytes to the mailer process.
extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPISendMail(LHANDLE, std::uintptr_t, MapiMessage* message,
                                                                           FLAGS, MAPI_ULONG)
{
    if (!message || message->nRecipCount == 0) return MAPI_E_FAILURE;
    char path[1024];
    if (!PostbridgeWriteMimeMessage(message, path, sizeof path)) return MAPI_E_FAILURE;
    CString bytes;
    // The file is deleted before the read result is checked, so it is removed whether or not the
    // read worked.
    const bool read = ReadBinaryFile(path, bytes);
    (void)DeleteFileForce(path);
    if (!read) return MAPI_E_FAILURE;

    const std::string mailer = MapPath(Setting("Mailer", "/usr/sbin/sendmail"));
    ChildProcessOptions options;
    // With -t the mailer takes recipients from the message headers; -i keeps a line holding a
    // single dot from ending the input.
    options.arguments = {"-t", "-i"};
    CChildProcess child;
    if (!child.Start(mailer, options)) return MAPI_E_FAILURE;
    const int timeout = TimeoutMs();
    const bool written = child.Write(bytes.str(), timeout);
    // Closing the input marks the end of the message; the mailer reads until then, so without this
    // Wait would only end at the timeout.
    child.CloseInput();
    int status = -1;
    // A mailer still running when the timeout ends is killed, and the send fails.
    if (!child.Wait(timeout, status)) {
        child.Kill();
        return MAPI_E_FAILURE;
    }
    // Success needs both a complete write and exit status 0.
    return written && status == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// Returns the first id that sorts after seed, so feeding each result back as seed walks the whole
// Maildir; a null or empty seed starts at the first id. Example: with ids cur/a and new/b, seed
// cur/a gives new/b, and seed new/b gives MAPI_E_NO_MESSAGES.
extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPIFindNext(LHANDLE, std::uintptr_t, char*, char* seed,
                                                                           FLAGS, MAPI_ULONG, char* messageId)
{
    if (!messageId) return MAPI_E_FAILURE;
    const std::string after = seed ? seed : "";
    for (const std::string& id : MaildirMessages()) {
        if (!after.empty() && id <= after) continue;
        // Ids that would not fit in kMessageIdSize bytes with their NUL are passed over instead of
        // being cut short.
        if (id.size() >= kMessageIdSize) continue;
        std::memcpy(messageId, id.c_str(), id.size() + 1);
        return SUCCESS_SUCCESS;
    }
    return MAPI_E_NO_MESSAGES;
}

extern "C" __attribute__((visibility("default"))) MAPI_ULONG MAPIReadMail(LHANDLE, std::uintptr_t, char* messageId, FLAGS,
                                                                           MAPI_ULONG, MapiMessage** message)
{
    if (!messageId || !message) return MAPI_E_FAILURE;
    const std::string id = messageId;
    const std::vector<std::string> ids = MaildirMessages();
    // Only an id that MaildirMessages lists right now is accepted, so any other text, such as one
    // holding "..", is refused before it becomes part of a path.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) return MAPI_E_INVALID_MESSAGE;
    const CString folder = AddBackslash(Setting("Maildir", HomeMaildir()));
    CString file = folder + id.c_str();
    // Forward slashes become backslashes to match the Windows-style path that AddBackslash built.
    file.Replace('/', '\\');
    // The library's MIME parser reads it.
    CString subject, text;
    // The call fails only when the parse fails and also yields neither a subject nor a text; a
    // partial parse still returns what it found.
    if (!PostbridgeReadMimeMessage(file, subject, text) && subject.IsEmpty() && text.IsEmpty()) return MAPI_E_FAILURE;
    t_read.subject = subject.str();
    t_read.text = text.str();
    // The whole structure is reset so that no field survives from an earlier read; only the
    // subject and the note text are set.
    t_read.message = MapiMessage{};
    t_read.message.lpszSubject = t_read.subject.data();
    t_read.message.lpszNoteText = t_read.text.data();
    *message = &t_read.message;
    return SUCCESS_SUCCESS;
}
