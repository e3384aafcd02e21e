// coursehost mailbox: the items of a user's mailbox as the host lists them
// through Postbridge's exports.
#pragma once

// args: what follows "mailbox" on the command line. The exit code: 0 listed,
// 1 the mailbox cannot be opened, 2 a usage error.
int MailboxCommand(int argc, char** argv);
void PrintMailboxHelp();
