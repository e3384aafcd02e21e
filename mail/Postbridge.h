// The Postbridge exports that the host calls: per-thread mail sessions, their
// last error, the settings of a session, the user's default mail account and
// the mail log. C linkage; texts are the platform string class or const char*.
#pragma once

#include "CString.h"
#include "CxWcpString.h"
#include "Synchronization.h"
#include "Types.h"
#include "WindowMessages.h"

class CMailData;
class CMailDataArray;
class CxThreadObjects;
struct MailsSession;
struct MapiMessage;

// Progress of a send or receive: a code and a value.
using MailsProgressCallback = void (*)(LONG code, LONG value);
// End of a threaded operation: the cookie given and the result.
using MailsCompletionCallback = void (*)(DWORD cookie, BOOL result);

#define POSTBRIDGE_API extern "C" __attribute__((visibility("default")))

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
POSTBRIDGE_API bool PostbridgeGetUserDefaultSMTPParams(CString& server, WORD& port, CString& address,
                                                       CString& displayName);

// The mailbox of the calling thread's session: base folder, user name,
// "\mailbox\"; a mailbox open before is closed first.
POSTBRIDGE_API bool PostbridgeOpenMailBox(const char* baseFolder, const char* userName);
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
