// coursehost mail: the learner-tutor road through Postbridge's mailbox
// exports: write a mail or a reply with attached files, send what waits,
// receive, list, read an item and save its attached files.
#pragma once

// args: what follows "mail" on the command line. The exit code: 0 done,
// 1 failed (the file or server and the reason on standard error), 2 a usage
// error.
int MailCommand(int argc, char** argv);
void PrintMailHelp();
