/*
 * Lists a user's mailbox from the command line. MailboxCommand checks its operands and folders,
 * opens the mailbox through Postbridge inside a MailCommandSession, then prints any warning the
 * open left and one line per item. The failure cause is the state these steps share: it is cleared
 * before the open and again before the session's close, so what is read afterwards belongs to that
 * call alone. The session is built before the open and ended after the listing, and its destructor
 * ends it on any earlier return.
 */
#include "MailboxCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CMailBoxEntry.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "Synchronization.h"
#include "TerminalText.h"

namespace {

// Usage errors exit with 2, while MailboxFail below exits with 1 for a mailbox that cannot be
// reached, as the help text states.
int MailboxUsage(const std::string& what)
{
    std::fprintf(stderr, "coursehost mailbox: %s (see coursehost mailbox --help)\n", what.c_str());
    return 2;
}

int MailboxFail(const std::string& what)
{
    std::fprintf(stderr, "coursehost mailbox: %s\n", what.c_str());
    return 1;
}

// A name read from an item, on one line and without control characters; a
// surrogate pair as its one character.
std::string PrintableName(const CxWString& name)
{
    std::string text = Utf16ToTerminal(std::u16string(name.GetString(), static_cast<size_t>(name.GetLength())));
    // The cast keeps bytes of 0x80 and above from turning negative and being taken for control
    // characters, so multi-byte UTF-8 sequences stay whole.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

std::string DateText(const CTime& date)
{
    // A zero time is printed as "-" rather than formatted as a date.
    if (date.GetTime() == 0) return "-";
    return date.Format("%Y-%m-%d %H:%M:%S").c_str();
}

}  // namespace

// A null handle from a failed CreateMutex makes both End and the destructor do nothing.
MailCommandSession::MailCommandSession() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) { MTAddNew(m_mutex); }

MailCommandSession::~MailCommandSession()
{
    if (!m_mutex) return;
    (void)MTRemove();
    (void)CloseHandle(m_mutex);
}

bool MailCommandSession::End(const char* program)
{
    // After a first End, m_mutex is null, so later calls return true and the destructor skips the
    // close.
    if (!m_mutex) return true;
    // The cause is cleared first so that the one read below is only what MTRemove and CloseHandle
    // left, not an earlier warning from the open.
    ClearFailureCause();
    (void)MTRemove();
    (void)CloseHandle(m_mutex);
    m_mutex = nullptr;
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return true;
    std::fprintf(stderr, "%s: warning: %s%s\n", program,
                 cause.file.IsEmpty() ? "" : (MapPath(cause.file.c_str()) + ": ").c_str(), cause.reason.c_str());
    return false;
}

void PrintMailboxItems(const std::string& heading)
{
    // Counts the indexes from 0 that return an entry, up to the first null. The loop below fetches
    // each entry again by the same index.
    LONG count = 0;
    while (PostbridgeGetItemAtIndex(count)) ++count;
    // A count of one prints "item"; any other count, zero included, prints "items".
    std::printf("%s: %ld item%s\n", heading.c_str(), static_cast<long>(count), count == 1 ? "" : "s");
    for (LONG i = 0; i < count; ++i) {
        const CMailBoxEntry* entry = PostbridgeGetItemAtIndex(i);
        const std::string name = PrintableName(entry->m_DisplayName.m_Text);
        // Attributes print as four hex digits: for example, 8 prints as 0x0008 and 0x2000 as
        // 0x2000. An empty name prints as "-".
        std::printf("%ld  id %ld  level %u  type %lu  attributes 0x%04X  %s  %s\n", static_cast<long>(i),
                    static_cast<long>(PostbridgeGetItemIdAtIndex(i)), static_cast<unsigned>(entry->m_Level),
                    static_cast<unsigned long>(entry->m_MessageType), static_cast<unsigned>(entry->m_Attributes),
                    DateText(entry->m_Date).c_str(), name.empty() ? "-" : name.c_str());
    }
}

void PrintMailboxHelp()
{
    std::printf(
        "usage: coursehost mailbox BASE USER\n"
        "\n"
        "Lists the mailbox of USER under the folder BASE (BASE/USER/mailbox, with its\n"
        "index Mailbox.inv), as the course host shows it: one line per item, in thread\n"
        "order, with its position, id, level in its thread, message type (20 learner's\n"
        "mail, 21 tutor's reply, 22 dated text, 23 plain message, 255 none), attributes\n"
        "(1 unread, 2 waiting to be sent, 8 attached files, 0x2000 learner's files),\n"
        "date and name. A missing mailbox is an error, and nothing is made; a mailbox\n"
        "folder without its index and without item files gets a new, empty\n"
        "Mailbox.inv, as the course host's opening of a mailbox makes one; one whose\n"
        "index is missing beside item files, or unreadable (kept as Mailbox.inv.bad),\n"
        "gets it made again from its own record Mailbox.rec and the item files, with\n"
        "a warning naming the index; an item file that cannot be read (not for what\n"
        "it holds) stops it, named with the cause, and nothing is written. Files\n"
        "written: Mailbox.inv, Mailbox.rec and Mailbox.inv.bad in that folder, only\n"
        "in those cases, each written beside its name and renamed into place;\n"
        "Mailbox.lck while it runs. A mailbox this user may read but not write is\n"
        "listed as it is; one that another program holds open, or whose index is a\n"
        "symbolic link, is refused with the reason.\n"
        "\n"
        "exit status: 0 listed; 1 the mailbox cannot be opened (the reason on standard\n"
        "error); 2 bad usage; 130 interrupted (Ctrl-C).\n");
}

void WarnOfRebuiltIndex(const char* program)
{
    // An unreadable index was kept aside and the items listed again: say so.
    if (const FailureCause cause = GetFailureCause(); !cause.IsEmpty())
        std::fprintf(stderr, "%s: warning: %s: %s\n", program, MapPath(cause.file.c_str()).c_str(), cause.reason.c_str());
}

int MailboxCommand(int argc, char** argv)
{
    std::vector<std::string> operands;
    bool optionsEnd = false;
    // Options are read until "--", and after it every argument, even "--help", is an operand. A
    // lone "-" is an operand too, since an option needs more than one character.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            PrintMailboxHelp();
            return 0;
        }
        // Only the part before "=" is named: "--user=x" is reported as "unknown option --user".
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-') return MailboxUsage("unknown option " + arg.substr(0, arg.find('=')));
        operands.push_back(arg);
    }
    if (operands.size() != 2) return MailboxUsage("BASE and USER expected");
    const std::string& base = operands[0];
    const std::string& user = operands[1];
    // USER becomes one folder name under BASE, so separators and the dot names, which would reach
    // outside it, are refused.
    if (user.empty() || user.find_first_of("/\\:") != std::string::npos || user == "." || user == "..")
        return MailboxUsage("USER is a name, not a path: " + user);
    std::string baseText, userText;
    // The converted texts are what the folder checks and the library use, while the messages keep
    // the names as typed.
    if (!CommandLinePath(base, baseText)) return MailboxFail(UnwritablePath(base));
    if (!CommandLinePath(user, userText)) return MailboxFail(UnwritablePath(user));
    if (!DirectoryExists(baseText.c_str())) return MailboxFail("no folder " + base);
    // The folder is BASE, then USER, then "\mailbox\". A missing one is reported before the
    // session and the open.
    const CString folder = AddBackslash(baseText.c_str()) + userText.c_str() + "\\mailbox\\";
    if (!DirectoryExists(folder)) return MailboxFail("no mailbox of " + user + " in " + base);

    // The session is made before the open so that its destructor ends it on the failing returns
    // below as well.
    MailCommandSession session;
    // The cause is cleared so that the one read after the open, and the warning printed after it,
    // come from this open only.
    ClearFailureCause();
    if (!PostbridgeOpenMailBox(baseText.c_str(), userText.c_str())) {
        // The library names the file and the cause: a mailbox another program
        // holds, an index that cannot be read or is a link, a folder refused.
        const FailureCause cause = GetFailureCause();
        if (!cause.IsEmpty() && !cause.file.IsEmpty())
            return MailboxFail("cannot open the mailbox of " + user + " in " + base + ": " +
                               MapPath(cause.file.c_str()) + ": " + cause.reason);
        if (!cause.IsEmpty())
            return MailboxFail("cannot open the mailbox of " + user + " in " + base + ": " + cause.reason);
        return MailboxFail("cannot open the mailbox of " + user + " in " + base);
    }
    // This must run before anything else sets the failure cause, since the warning it prints is
    // the cause the open left.
    WarnOfRebuiltIndex("coursehost mailbox");
    PrintMailboxItems("mailbox of " + user + " in " + base);
    (void)session.End("coursehost mailbox");
    // A warning from End does not change the exit code: the listing was printed, so the code is
    // still 0.
    return 0;
}
