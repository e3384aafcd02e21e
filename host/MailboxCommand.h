// coursehost mailbox: the items of a user's mailbox as the host lists them
// through Postbridge's exports.
#pragma once

#include <string>

#include "Synchronization.h"

// args: what follows "mailbox" on the command line. The exit code: 0 listed,
// 1 the mailbox cannot be opened, 2 a usage error.
int MailboxCommand(int argc, char** argv);
void PrintMailboxHelp();

// The calling thread's mail session for a command.
class MailCommandSession {
public:
    MailCommandSession();
    // Ends the session when End has not.
    ~MailCommandSession();
    MailCommandSession(const MailCommandSession&) = delete;
    MailCommandSession& operator=(const MailCommandSession&) = delete;

    // Ends the session, closing its mailbox, once; what the close could not
    // do (a save, a lock file that stays) is the warning "PROGRAM: warning:
    // FILE: reason" on standard error, and false.
    bool End(const char* program);

private:
    HANDLE m_mutex = nullptr;
};

// After a mailbox opened: the warning, "PROGRAM: warning: FILE: reason" on
// standard error, when its unreadable index was kept aside and the items
// listed again (the failure cause the open left); nothing otherwise.
void WarnOfRebuiltIndex(const char* program);

// The open mailbox's items: "HEADING: N items", then a line per item in
// thread order.
void PrintMailboxItems(const std::string& heading);
