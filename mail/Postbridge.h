// The Postbridge exports that the host calls: per-thread mail sessions, their
// last error, the settings of a session, the user's default mail account and
// the mail log. C linkage; texts are the platform string class or const char*.
#pragma once

#include "CString.h"
#include "CxWcpString.h"
#include "Synchronization.h"
#include "Types.h"
#include "WindowMessages.h"

class CMailBoxEntry;
class CMailData;
class CMailDataArray;
class CMailItemValue;
class CPtrArray;
class CStringArray;
class CxWcpStringArray;
class CxWString;
class CTime;
class CxThreadObjects;
struct MailsSession;
struct MapiMessage;

// Progress of a send or receive: a code and a value.
using MailsProgressCallback = void (*)(LONG code, LONG value);
// End of a threaded operation: the cookie given and the result.
using MailsCompletionCallback = void (*)(DWORD cookie, BOOL result);

#define POSTBRIDGE_API extern "C" __attribute__((visibility("default")))
// The exports that answer a class by value keep C++ linkage.
#define POSTBRIDGE_CPP_API __attribute__((visibility("default")))

// Sessions: one per calling thread, found by its thread id.
POSTBRIDGE_API void MTAddNew(HANDLE mutex);
POSTBRIDGE_API int MTRemove();
POSTBRIDGE_API void MailsJoinSession(MailsSession* session);
POSTBRIDGE_API int MailsGetLastErrorCode();
// The text of the session's last error; "" without a session.
POSTBRIDGE_API const char* MailsErrorText();
POSTBRIDGE_API void MailsInitializexLogFile(CxThreadObjects* table);

// Settings of the calling thread's session.
POSTBRIDGE_API bool MailsUseMAPI();
POSTBRIDGE_API bool MailsUseNOTES();
POSTBRIDGE_API bool MailsUseSMTP_POP(const char* popServer, WORD popPort, const char* popUser, const char* popPassword,
                                     const char* smtpServer, WORD smtpPort, const CxWcpString& senderName,
                                     const char* mimeDirectory, BYTE nameSentCopy);
POSTBRIDGE_API bool MailsSetReceptionDirectory(const char* folder);
POSTBRIDGE_API bool MailsSetOutDirectory(const char* folder);
POSTBRIDGE_API bool MailsSetSentDirectory(const char* folder);
POSTBRIDGE_API void MailsSetClientWindow(HWND window);
POSTBRIDGE_API void MailsSetCallback(MailsProgressCallback callback);
POSTBRIDGE_API int MailsGetPercentSent();
POSTBRIDGE_API void MailsAuthorizeConnection();
POSTBRIDGE_API void MailsForbidConnection();
// The process's "Tls" and "CAFile" for the rest of its run, in place of the
// settings store's: null or empty tls is "required", null or empty caFile
// the system's CAs alone.
POSTBRIDGE_API void MailsSetSecurity(const char* tls, const char* caFile);
POSTBRIDGE_API bool PostbridgeGetUserDefaultSMTPParams(CString& server, WORD& port, CString& address,
                                                       CString& displayName);

// The mailbox of the calling thread's session: base folder, user name,
// "\mailbox\"; a mailbox open before is closed first.
// A folder that this user may read but not write opens read-only.
POSTBRIDGE_API bool PostbridgeOpenMailBox(const char* baseFolder, const char* userName);
// True when the open mailbox is read-only: every change is refused.
POSTBRIDGE_API bool PostbridgeIsMailBoxReadOnly();
// Stores the locking bits (1 refuses sending, 2 receiving); the previous
// ones, 0 without a session.
POSTBRIDGE_API DWORD PostbridgeSetDllLockingMode(DWORD mode);
// Sending and receiving through the session's transport: a mail, a ".mes"
// file, every ".mes" file of a folder; the reception folder; POP3.
POSTBRIDGE_API bool MailsSendMailFromMailData(CMailData* mail);
POSTBRIDGE_API bool MailsSendMailFromFile(const char* path);
POSTBRIDGE_API bool MailsSendMails(const char* folder);
POSTBRIDGE_API bool MailsGetMails(CMailDataArray* mails);
POSTBRIDGE_API bool MailsReceiveMails(CMailDataArray* mails);

// The threaded send of one mail; the mail lives until the completion call.
POSTBRIDGE_API bool MailsThreadedSendMail(CMailData* mail, MailsCompletionCallback completion, DWORD cookie);
POSTBRIDGE_API bool MailsStopThreadedSend();
POSTBRIDGE_API bool MailsSuspendThreadedSend();
POSTBRIDGE_API bool MailsResumeThreadedSend();

// For the Simple MAPI layer: the message as a MIME file of the temporary
// folder, written by the library's MIME writer with the default account as
// sender; its path into path. False when it cannot be written.
POSTBRIDGE_API bool PostbridgeWriteMimeMessage(const MapiMessage* message, char* path, DWORD pathSize);
// For the Simple MAPI layer's readers: the subject and text of a MIME message
// file, read by the library's MIME parser (the text of a message in parts is
// its first part without a name). False when the file or a part cannot be read.
POSTBRIDGE_API bool PostbridgeReadMimeMessage(const char* path, CString& subject, CString& text);

// The mailbox's sources: POP3 mailboxes, HTTP (kept, never read), folders.
POSTBRIDGE_API void PostbridgeAddProtocolPopIn(const char* host, WORD port, const char* user, const char* password);
POSTBRIDGE_API void PostbridgeAddProtocolHttpIn(const char* host, WORD port, const char* path);
POSTBRIDGE_API void PostbridgeAddProtocolFileIn(const char* folder);
// Imports what waits in the sources; false when locked (bit 2), without a
// mailbox, or when something stayed or a source could not be read. After
// true the failure cause still tells a message kept otherwise than it came
// (as a plain message: an attached file was no item that could be taken).
POSTBRIDGE_API bool PostbridgeReceiveMails();
// Adds a copy of an item the host made, to be sent by the descriptors.
POSTBRIDGE_API bool PostbridgeAddNewMail(const char* path, CStringArray* descriptors, CxWcpStringArray* names);

// A learner's mail (type 20): new, or answering the tutor's reply at
// replyIndex (a position past the last item makes a new mail).
POSTBRIDGE_API bool PostbridgePupilWriteMail(DWORD number, const CxWcpString& reference, const CxWcpString& displayName,
                                             BYTE value7, BYTE value6, const CxWString& text, CMailItemValue& value,
                                             BYTE value9, const CString& string4, const CString& string5,
                                             const CStringArray& attachments, const CStringArray& tracking,
                                             const CStringArray& diagnosis, const CString& options,
                                             const CString& descriptor, DWORD replyIndex);
// A tutor's reply (type 21) to the learner's mail at mailIndex.
POSTBRIDGE_API bool PostbridgeTutorReplyToMail(DWORD number, const CxWcpString& displayName, const CxWString& text,
                                               const CStringArray& attachments, DWORD mailIndex,
                                               const CString& descriptor);

// Sends the waiting items through their descriptors; the entries sent and
// not sent (lent, null without a mailbox); re-addressing of waiting items.
POSTBRIDGE_API bool PostbridgeSendMails();
POSTBRIDGE_API CPtrArray* PostbridgeGetSentItems();
POSTBRIDGE_API CPtrArray* PostbridgeGetNotSentItems();
POSTBRIDGE_API void PostbridgeChangeOutProtocolForUnsentMessages(const char* newDescriptor, const char* oldDescriptor);

// The mailbox worker: receive, send or both on a thread of their own.
POSTBRIDGE_API bool PostbridgeThreadedSendMails(MailsCompletionCallback completion, DWORD cookie);
POSTBRIDGE_API bool PostbridgeThreadedReceiveMails(MailsCompletionCallback completion, DWORD cookie);
POSTBRIDGE_API bool PostbridgeThreadedReceiveAndSendMails(MailsCompletionCallback completion, DWORD cookie);

// Queries by position (or id where named so) and removals.
POSTBRIDGE_API CMailBoxEntry* PostbridgeGetItemAtIndex(LONG position);
POSTBRIDGE_API CMailBoxEntry* PostbridgeGetItemAtId(DWORD id);
// The id of the item at the position; -1 when out of range or no mailbox.
POSTBRIDGE_API LONG PostbridgeGetItemIdAtIndex(LONG position);
POSTBRIDGE_API LONG PostbridgeGetSourceId(DWORD id);
POSTBRIDGE_API LONG PostbridgeGetParentId(DWORD id);
POSTBRIDGE_API LONG PostbridgeGetParentIndex(DWORD id);
POSTBRIDGE_API WORD PostbridgeGetItemAttributes(LONG position);
POSTBRIDGE_API bool PostbridgeChangeItemAttributes(LONG position, WORD set, WORD clear);
POSTBRIDGE_CPP_API CTime PostbridgeGetDate(LONG position);
POSTBRIDGE_API DWORD PostbridgeGetMessageType(LONG position);
POSTBRIDGE_CPP_API CxWString PostbridgeGetItemMessageText(LONG position);
POSTBRIDGE_API LONG PostbridgeGetNbAttachments(LONG position);
POSTBRIDGE_API bool PostbridgeGetAttachment(LONG position, DWORD n, CxWcpString* name, const char* destination);
POSTBRIDGE_API bool PostbridgeGetNbUserData(LONG position, WORD* tracking, WORD* diagnosis, WORD* options,
                                            WORD* learningPath, WORD* update);
POSTBRIDGE_API bool PostbridgeGetUserOptionsIniFile(LONG position, CxWcpString* name, const char* destination);
POSTBRIDGE_API bool PostbridgeGetUserOptionsUpdFile(LONG position, CxWcpString* name, const char* destination);
POSTBRIDGE_API bool PostbridgeGetUserTrackingFile(LONG position, DWORD n, CxWcpString* name, const char* destination);
POSTBRIDGE_API bool PostbridgeGetUserDiagFile(LONG position, DWORD n, CxWcpString* name, const char* destination);
POSTBRIDGE_API bool PostbridgeGetUserLearningPathFile(LONG position, DWORD n, CxWcpString* name,
                                                      const char* destination);
POSTBRIDGE_API bool PostbridgeRemoveMailAtIndex(LONG position);
// Positions separated by commas (spaces ignored); a piece that is no
// decimal position removes nothing and fails.
POSTBRIDGE_API bool PostbridgeRemoveMailsAtIndexes(CString positions);
// A tutor's reply file: true and the 10306 of the mail it answers.
POSTBRIDGE_API bool PostbridgePupilAm6IsValid(const char* path, CxWcpString* name);
