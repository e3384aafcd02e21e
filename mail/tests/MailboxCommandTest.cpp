// coursehost mailbox over a mailbox made by the library: the listing, and
// what a new user may get wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CMailBox.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CMailItemSender.h"
#include "Clock.h"
#include "MailTestSupport.h"
#include "Postbridge.h"
#include "Synchronization.h"

#ifdef COURSEHOST
namespace {

// rc stays -1 when the shell itself failed, and the texts then stay empty.
struct CommandRun {
    int rc = -1;
    std::string out, err;
};

// Runs the course host's mailbox command with TZ=UTC, so the listed times are in UTC. Its output
// goes to files, and echo $? writes its exit code to cmd.rc, so system() reports the shell rather
// than the command.
CommandRun RunCoursehost(const TestFolder& folder, const std::string& arguments)
{
    const std::string out = folder.Linux("cmd.out"), err = folder.Linux("cmd.err"), rc = folder.Linux("cmd.rc");
    // The arguments are spliced in as given; callers quote each path with MailShellQuote.
    const std::string command = "TZ=UTC " + MailShellQuote(COURSEHOST) + " mailbox " + arguments + " >" +
                                MailShellQuote(out) + " 2>" + MailShellQuote(err) + "; echo $? >" + MailShellQuote(rc);
    CommandRun run;
    if (std::system(command.c_str()) != 0) return run;
    run.rc = std::atoi(MailReadAll(rc).c_str());
    run.out = MailReadAll(out);
    run.err = MailReadAll(err);
    return run;
}

// Runs the commands at once (each start-up of the sanitized course host costs
// seconds), each with its own output files; their results in order.
std::vector<CommandRun> RunCoursehosts(const TestFolder& folder, const std::vector<std::string>& arguments)
{
    // Each command runs in a background subshell, and the final wait joins them. File names carry
    // the index, so the third command writes cmd2.out, cmd2.err and cmd2.rc.
    std::string script;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string n = std::to_string(i);
        script += "(TZ=UTC " + MailShellQuote(COURSEHOST) + " mailbox " + arguments[i] + " >" +
                  MailShellQuote(folder.Linux("cmd" + n + ".out")) + " 2>" + MailShellQuote(folder.Linux("cmd" + n + ".err")) +
                  "; echo $? >" + MailShellQuote(folder.Linux("cmd" + n + ".rc")) + ") &\n";
    }
    script += "wait\n";
    // Sized up front, so if the shell fails every entry keeps rc -1.
    std::vector<CommandRun> runs(arguments.size());
    if (std::system(script.c_str()) != 0) return runs;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string n = std::to_string(i);
        runs[i].rc = std::atoi(MailReadAll(folder.Linux("cmd" + n + ".rc")).c_str());
        runs[i].out = MailReadAll(folder.Linux("cmd" + n + ".out"));
        runs[i].err = MailReadAll(folder.Linux("cmd" + n + ".err"));
    }
    return runs;
}

// The name goes into a sender block for a tutor reply and into a message block otherwise. An
// ASSERT failure returns only from this function; the calling test goes on.
void WriteCommandItem(const CString& path, DWORD type, const char* name, DWORD parent)
{
    CMailItem item;
    ASSERT_TRUE(item.Open(path, false, true));
    ASSERT_TRUE(SetMessageType(item, type));
    CMailItemHeader header;
    header.m_ParentId = parent;
    ASSERT_TRUE(header.Write(item));
    if (type == MAIL_TYPE_TUTOR_REPLY) {
        CMailItemSender sender;
        sender.m_DisplayName = CxWcpString(name, 1252);
        ASSERT_TRUE(sender.Write(item));
    } else {
        CMailItemMessage message;
        message.m_DisplayName = CxWcpString(name, 1252);
        ASSERT_TRUE(message.Write(item));
    }
    ASSERT_TRUE(item.Close());
}

}  // namespace

TEST(MailboxCommand, ListsAndRefuses)
{
    MailSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    // The mutex is registered with MTAddNew before the mailbox is opened; while it is registered
    // this process holds the mailbox.
    const HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    MTAddNew(mutex);
    ASSERT_TRUE(PostbridgeOpenMailBox(f.Win("base"), "pupil"));
    CMailBox& box = *FindSession()->m_MailBox;
    // A fixed current time gives both items the same timestamp in the listing.
    SetTestCurrentTime(1700000000);  // 2023-11-14 22:13:20 UTC
    WriteCommandItem(f.Win("a.am6"), MAIL_TYPE_LEARNER, "Le\xE7on 1", 0);
    CStringArray descriptors;
    descriptors.Add("3|x");
    // AddNewItem returns the new item's id: 1 here, and 2 for the received reply below.
    ASSERT_EQ(box.AddNewItem(f.Win("a.am6"), &descriptors, nullptr, nullptr, nullptr), 1);
    // Parent 1 puts the reply at level 1 under item 1 in the listing.
    WriteCommandItem(f.Win("b.am6"), MAIL_TYPE_TUTOR_REPLY, "Reply", 1);
    ASSERT_EQ(box.AddReceivedItem(f.Win("b.am6"), nullptr, nullptr, nullptr), 2);
    ClearTestCurrentTime();
    // Saved before any command runs, because the command reads the index from disk.
    ASSERT_TRUE(box.SaveIndex());

    // Held by this process: the command cannot open it.
    const std::string base = f.Linux("base");
    CommandRun held = RunCoursehost(f, MailShellQuote(base) + " pupil");
    EXPECT_EQ(held.rc, 1) << held.out << held.err;
    EXPECT_NE(held.err.find("coursehost mailbox: cannot open the mailbox of pupil"), std::string::npos) << held.err;
    (void)MTRemove();
    (void)CloseHandle(mutex);

    const CommandRun listed = RunCoursehost(f, MailShellQuote(base) + " pupil");
    EXPECT_EQ(listed.rc, 0) << listed.err;
    // Each line shows position, id, level, type, attributes, time and name. The name's bytes
    // differ from those written, so the listing re-encodes names.
    EXPECT_EQ(listed.out, "mailbox of pupil in " + base + ": 2 items\n"
                          "0  id 1  level 0  type 20  attributes 0x0002  2023-11-14 22:13:20  Le\xC3\xA7on 1\n"
                          "1  id 2  level 1  type 21  attributes 0x0001  2023-11-14 22:13:20  Reply\n");
    EXPECT_EQ(listed.err, "");

    struct Row {
        const char* what;
        std::string arguments;
        int rc;
        const char* err;  // the start of standard error
    };
    // Exit code 2 marks a usage error, 1 a missing folder or mailbox, 0 help. err is only a prefix
    // of standard error.
    const Row rows[] = {
        {"no operand", "", 2, "coursehost mailbox: BASE and USER expected (see coursehost mailbox --help)\n"},
        {"one operand", MailShellQuote(base), 2, "coursehost mailbox: BASE and USER expected"},
        {"option", "--all " + MailShellQuote(base) + " pupil", 2, "coursehost mailbox: unknown option --all"},
        {"path as user", MailShellQuote(base) + " pupil/mailbox", 2, "coursehost mailbox: USER is a name"},
        {"no base", MailShellQuote(f.Linux("nowhere")) + " pupil", 1, "coursehost mailbox: no folder "},
        {"no mailbox", MailShellQuote(base) + " tutor", 1, "coursehost mailbox: no mailbox of tutor in "},
        {"help", "--help", 0, ""},
    };
    std::vector<std::string> arguments;
    for (const Row& r : rows) arguments.push_back(r.arguments);
    // All rows run at once; each writes its own numbered files.
    const std::vector<CommandRun> runs = RunCoursehosts(f, arguments);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const CommandRun& run = runs[i];
        EXPECT_EQ(run.rc, r.rc) << r.what;
        // A prefix test. For help, the empty prefix matches any standard error, so the usage line
        // on standard output is checked instead.
        EXPECT_EQ(run.err.rfind(r.err, 0), 0u) << r.what << ": " << run.err;
        if (r.rc == 0) {
            EXPECT_EQ(run.out.rfind("usage: coursehost mailbox BASE USER\n", 0), 0u) << r.what;
        }
    }
    // Nothing was created by the refusals.
    EXPECT_FALSE(MailExists(f, "base/tutor"));
    // The refused rows created neither the tutor mailbox nor the missing base.
    EXPECT_FALSE(MailExists(f, "nowhere"));

    // A base named with an accent is the same mailbox.
    const std::string accented = f.Linux("bas\xC3\xA9");
    // The accented name is a link to the same base, and the listing names the path as it was
    // given.
    std::filesystem::create_directory_symlink(base, accented);
    const CommandRun listedAgain = RunCoursehost(f, MailShellQuote(accented) + " pupil");
    EXPECT_EQ(listedAgain.rc, 0) << listedAgain.err;
    EXPECT_EQ(listedAgain.out.rfind("mailbox of pupil in " + accented + ": 2 items\n", 0), 0u) << listedAgain.out;

    // A damaged index is kept aside and the items listed again; a warning
    // names the index and why.
    const std::string cut("INV \x05", 5);
    f.Put("base/pupil/mailbox/Mailbox.inv", cut);
    const CommandRun rebuilt = RunCoursehost(f, MailShellQuote(base) + " pupil");
    EXPECT_EQ(rebuilt.rc, 0) << rebuilt.err;
    EXPECT_EQ(rebuilt.out.rfind("mailbox of pupil in " + base + ": 2 items\n", 0), 0u) << rebuilt.out;
    EXPECT_EQ(rebuilt.err, "coursehost mailbox: warning: " + base +
                               "/pupil/mailbox/Mailbox.inv: the file ends early (truncated or damaged); kept as "
                               "Mailbox.inv.bad, the items listed again as Mailbox.rec lists them (ids, threads and "
                               "what was sent kept)\n");
    // The damaged index is kept byte for byte under the .bad name.
    EXPECT_EQ(f.Get("base/pupil/mailbox/Mailbox.inv.bad"), cut);
    // A second run gives no warning, so the rebuilt index was written readable.
    const CommandRun clean = RunCoursehost(f, MailShellQuote(base) + " pupil");
    EXPECT_EQ(clean.err, "") << "the rebuilt index reads";

    // A folder where the index should be: the index and the cause named,
    // nothing made.
    f.MakeFolder("base/other");
    f.MakeFolder("base/other/mailbox");
    f.MakeFolder("base/other/mailbox/Mailbox.inv");
    // Taken before the run, to prove afterwards that the failed open created or changed nothing
    // under base/other.
    const auto before = f.Snapshot("base/other");
    const CommandRun folderIndex = RunCoursehost(f, MailShellQuote(base) + " other");
    EXPECT_EQ(folderIndex.rc, 1);
    // The error names the user and the base, then the index path, and then the cause after the
    // colon.
    EXPECT_EQ(folderIndex.err.rfind("coursehost mailbox: cannot open the mailbox of other in " + base + ": " + base +
                                        "/other/mailbox/Mailbox.inv: ",
                                    0),
              0u)
        << folderIndex.err;
    EXPECT_EQ(f.Snapshot("base/other"), before);
}
// A name carried by a received item is outside text: it stays on its line and
// sends the terminal no control sequence.
TEST(MailboxCommand, NamesStayOnTheirLine)
{
    MailSandbox sandbox;
    const TestFolder& f = sandbox.Folder();
    const HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    MTAddNew(mutex);
    ASSERT_TRUE(PostbridgeOpenMailBox(f.Win("base"), "pupil"));
    CMailBox& box = *FindSession()->m_MailBox;
    SetTestCurrentTime(1700000000);
    struct Row {
        const char* name;
        const char* shown;
    };
    // Control bytes such as CR, LF, ESC, BEL, TAB and DEL each become one space, which is why
    // "two\r\nlines" shows two spaces. Other bytes stay as text.
    const Row rows[] = {
        {"two\r\nlines", "two  lines"},
        {"\x1b[2Jred\x07", " [2Jred "},
        {"tab\there\x7f", "tab here "},
        {"quote\x9b", "quote\xE2\x80\xBA"},  // a letter of code page 1252
    };
    // Numbers the item files r1.am6 to r4.am6.
    int n = 0;
    for (const Row& r : rows) {
        const CString path = f.Win("r" + std::to_string(++n) + ".am6");
        WriteCommandItem(path, MAIL_TYPE_TUTOR_REPLY, r.name, 0);
        ASSERT_GE(box.AddReceivedItem(path, nullptr, nullptr, nullptr), 1) << r.name;
    }
    ClearTestCurrentTime();
    ASSERT_TRUE(box.SaveIndex());
    (void)MTRemove();
    (void)CloseHandle(mutex);

    const CommandRun listed = RunCoursehost(f, MailShellQuote(f.Linux("base")) + " pupil");
    ASSERT_EQ(listed.rc, 0) << listed.err;
    // Expected: positions 0 to 3 with ids 1 to 4, all at level 0 since the parent is 0, and all
    // with the single fixed time.
    std::string expected = "mailbox of pupil in " + f.Linux("base") + ": 4 items\n";
    n = 0;
    for (const Row& r : rows) {
        expected += std::to_string(n) + "  id " + std::to_string(n + 1) + "  level 0  type 21  attributes 0x0001  " +
                    "2023-11-14 22:13:20  " + r.shown + "\n";
        ++n;
    }
    EXPECT_EQ(listed.out, expected);
}
#endif
