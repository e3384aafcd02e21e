// The mail engine's process-wide settings: the default SMTP account filled
// when the library loads, the engine's POP3 account, the two flags that
// forbid network traffic, the registered progress messages and the built-in
// texts of the MIME writer. Every thread and session shares them.
#pragma once

#include "CString.h"
#include "MailAccount.h"
#include "Types.h"

constexpr const char* kMailerName = "Velmora Mailer 1.0";
constexpr const char* kMimeBoundary = "-Velmora_Mime_Delimiter";
constexpr const char* kBuiltInSenderName = "Unknown Pupil";

// A host (any text, even empty): the default account takes the four
// arguments (null address or name: empty); found; true. No host: discovery
// fills it (found, true), or it becomes the built-in server and address,
// port 25, "Unknown Pupil" (not found, false).
bool SetDefaultSmtpAccount(const char* host = nullptr, const char* address = nullptr, WORD port = 0,
                           const char* name = nullptr);
// A copy of the default SMTP account, and whether it came from the
// arguments or discovery.
MailAccount GetDefaultSmtpAccount();
bool IsDefaultSmtpAccountFound();
// The built-in server and sender address: the "SmtpServer" and
// "SenderAddress" values of "Software\Velmora\Postbridge" in the machine's
// registry store, else "localhost" and "unknown.pupil@localhost".
CString GetBuiltInSmtpServer();
CString GetBuiltInSenderAddress();

// The network settings of the SMTP and POP3 clients, values of the same key
// (0 or none: the default): "Timeout" of a connect and of a whole reply in
// milliseconds (a silence, for a message's text), "MessageLimit" of a
// retrieved message in bytes, "CAFile"
// that TLS trusts beside the system's store.
constexpr DWORD kMailTimeout = 90000;
constexpr DWORD kMailMessageLimit = 64 * 1024 * 1024;
DWORD GetMailTimeout();
DWORD GetMailMessageLimit();
// "RetrieveLimit": the milliseconds a whole POP3 message may take; the
// "Timeout" then bounds each silence of the server within it.
constexpr DWORD kMailRetrieveLimit = 30 * 60 * 1000;
DWORD GetMailRetrieveLimit();
// "ReceiveLimit": the milliseconds a receive from one POP3 mailbox may take
// in all; what is not in by then stays on the server for the next receive.
constexpr DWORD kMailReceiveLimit = 60 * 60 * 1000;
DWORD GetMailReceiveLimit();
// "MimePartLimit": the parts MimeParse takes from one message.
constexpr DWORD kMimePartLimit = 1000;
DWORD GetMimePartLimit();
// "ItemSizeLimit": the bytes a compressed mailbox item may decompress to.
constexpr DWORD kItemSizeLimit = 256 * 1024 * 1024;
DWORD GetItemSizeLimit();
// "ItemRatioLimit": how many times the bytes it is stored in an item that
// comes from outside (a received part, a dropped file) may declare; one
// that declares no more than kItemRatioGrace bytes is taken whatever it is
// stored in. Checked before anything is decompressed past its header.
constexpr DWORD kItemRatioLimit = 1000;
constexpr DWORD kItemRatioGrace = 1024 * 1024;
DWORD GetItemRatioLimit();
CString GetMailCaFile();
// "Tls": "required" (the default, and any other text): no password and no
// mail leave before TLS is up. "local-plain": a server on this machine
// (localhost, 127.0.0.0/8, ::1) that offers no TLS is spoken to in clear.
enum class MailTlsPolicy { Required, LocalPlain };
MailTlsPolicy GetMailTlsPolicy();
// The process's own "Tls" and "CAFile" for the rest of its run, in place of
// the settings store's values, so that nothing of another run or account
// applies: a null or empty tls is "required", a null or empty caFile the
// system's CAs alone. ClearMailSecurity goes back to the store's values.
void SetMailSecurity(const char* tls, const char* caFile);
void ClearMailSecurity();
// True for "localhost", an address of 127.0.0.0/8 and "::1".
bool IsLocalMailHost(const char* host);
// A server host:port that offers no TLS (why, "offers no STLS"): true when
// the policy lets it be spoken to in clear, which is then said on standard
// error; false with the refusal in words, naming the server and the reason.
[[nodiscard]] bool MayGoPlain(const char* host, unsigned port, const char* why, CString& refusal);

// The engine's POP3 account; SetPopAccount is always true.
bool SetPopAccount(const char* host, WORD port, const char* user, const char* password);
PopAccount GetPopAccount();

void ForbidSmtpConnection();
void AuthorizeSmtpConnection();
void ForbidPopCommands();
void AuthorizePopCommands();
bool IsSmtpConnectionForbidden();
bool ArePopCommandsForbidden();

// The registered messages "MESSAGES_SMTP" and "MESSAGES_POP" (0 until
// RegisterMailMessages).
void RegisterMailMessages();
UINT GetSmtpProgressMessage();
UINT GetPopProgressMessage();

// The statics as the library's load leaves them (messages registered, the
// default account filled by discovery, flags clear, a fresh POP3 account);
// ResetMailAccounts puts them back as before that, for tests.
void LoadMailAccounts();
void ResetMailAccounts();
