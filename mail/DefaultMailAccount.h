// Discovery of the learner's own mail account: the SMTP server, reply address
// and display name that the default mail program (or, failing it, any other
// known one) uses, read from the registry store and the programs' settings
// files. Each reader fills a record of its own; only a reader that succeeds
// changes the caller's record.
#pragma once

#include <vector>

#include "CString.h"
#include "MailAccount.h"

// Server, address, display name and client name from the first reader that
// succeeds, the default program's first; the port stays as it was. False,
// record untouched, when none does.
bool GetDefaultMailAccount(MailAccount& record);
// The name of the default mail program, or empty.
CString GetDefaultMailClient();
// The readers in the order they are tried for a client text (any letter case).
std::vector<int> GetMailReaderOrder(const CString& client);
// The client name of reader i (0 to 6).
const char* GetMailReaderClient(int i);

// The seven readers; each writes only its own record.
bool ReadOutlookExpressAccount(MailAccount& record);
bool ReadOutlookAccount(MailAccount& record);
bool ReadNetscape4Account(MailAccount& record);
bool ReadNetscape3Account(MailAccount& record);
bool ReadPegasusAccount(MailAccount& record);
bool ReadEudoraAccount(MailAccount& record);
bool ReadMessagingProfileAccount(MailAccount& record);
// An account manager key under the current user (Outlook's).
bool ReadAccountManagerKey(MailAccount& record, const char* keyPath);

// The settings files of Netscape 4 (prefs.js), Pegasus Mail (pmail.ini, OEM
// code page) and Eudora ("[Settings]"): false, record untouched, unless
// server and address are found. A file that cannot be opened is logged
// (536, 537, 538).
bool ReadNetscapePrefsFile(const char* path, MailAccount& record);
bool ReadPegasusIniFile(const char* path, MailAccount& record);
bool ReadEudoraIniFile(const char* path, MailAccount& record);
