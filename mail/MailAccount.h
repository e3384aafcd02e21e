// The account records of the mail engine: an SMTP account, a POP3 account
// whose password leaves no copy behind, and the display name of a sender.
#pragma once

#include "CString.h"
#include "Types.h"

// An SMTP account.
struct MailAccount {
    CString m_Server;
    CString m_Address;
    CString m_DisplayName;
    WORD m_Port = 25;
    // The mail program the account was read from (discovery only).
    CString m_ClientName;

    // MakeDisplayName of an empty name and m_DisplayName: a display name that
    // is itself an address shows as its local part, dots as blanks.
    CString GetDisplayName() const;
};

// A POP3 account; the password is wiped when replaced and when the record ends.
struct PopAccount {
    PopAccount() = default;
    PopAccount(const PopAccount& other) = default;
    PopAccount& operator=(const PopAccount& other);
    ~PopAccount();

    CString m_Host;
    WORD m_Port = 110;
    CString m_User;
    CString m_Password;
};

// Overwrites the text's bytes, then empties it: a secret leaves no copy in
// the memory the text held.
void WipeText(CString& text);

// The name when not empty; else the part of the address before its first
// "@" with each "." as a blank; else the address.
CString MakeDisplayName(const char* name, const char* address);
