// Out-protocol descriptors: "|"-separated fields whose first is the protocol
// (1 SMTP, 2 unused, 3 folder, 4 Lotus Notes, 5 Simple MAPI; 7 and more count
// as 0). Each parser refuses another protocol or another number of fields.
#pragma once

#include "CString.h"
#include "CxWcpString.h"
#include "Types.h"

enum : int {
    OUT_PROTOCOL_NONE = 0,
    OUT_PROTOCOL_SMTP = 1,
    OUT_PROTOCOL_HTTP = 2,
    OUT_PROTOCOL_FILE = 3,
    OUT_PROTOCOL_NOTES = 4,
    OUT_PROTOCOL_MAPI = 5,
};

int GetOutProtocolType(const CString& descriptor);
// Recipient, server, port, sender address, and the sender's name (code page
// of field 6, text of field 7 in UTF-8).
bool ParseOutProtocolSmtp(const CString& descriptor, CString& to, CString& server, WORD& port, CString& from,
                          CxWcpString& name);
bool ParseOutProtocolHttp(const CString& descriptor, CString& first, CString& second, WORD& port);
bool ParseOutProtocolFile(const CString& descriptor, CString& folder);
bool ParseOutProtocolNotes(const CString& descriptor, CString& to, CString& from);
bool ParseOutProtocolMapi(const CString& descriptor, CString& to);
