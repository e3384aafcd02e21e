// coursehost mail write and remove in a mailbox of 30,000 items, on disk
// beside the bench program: the program as built, run as the user runs it
// (a process per command), beside the same write and remove through the
// exports the program calls, in this process (session, open, write or
// remove, close): the work the program cannot avoid. Each round writes a
// learner's mail at the end and removes it again, so every round finds the
// same 30,000 items. Goal: each command within a few seconds (the times are
// printed); the ratio is what the program adds, its own start most of it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CMailBox.h"
#include "CMailItem.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "CStringArray.h"
#include "CxWcpString.h"
#include "MailBenchShell.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "Synchronization.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr DWORD kItems = 30000;
constexpr const char* kUser = "pupil";
constexpr const char* kText = "Ich habe die Übung gemacht: sieben Sätze.";
// The descriptor the program writes for the account below.
constexpr const char* kDescriptor = "1|tutor@example.org|127.0.0.1|25|pupil@example.org|1252|Pupil";

// The bench's folder beside the program (its build tree is on disk): the
// account, the mailbox, the temporary folder and the registry of both
// sides; removed at the end.
struct LargeMailbox {
    fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() /
                      ("large-mailbox-bench-" + std::to_string(::getpid()));
    fs::path base = folder / "base";
    fs::path mailbox = base / kUser / "mailbox";
    fs::path account = folder / "pupil.ini";
    fs::path temp = folder / "temp";
    fs::path registry = folder / "registry";
    fs::path out = folder / "run.out";
    fs::path err = folder / "run.err";
    bool ok = false;

    LargeMailbox()
    {
        fs::create_directories(mailbox);
        fs::create_directories(temp);
        fs::create_directories(registry);
        std::ofstream(account) << "[Mailbox]\nBase=base\nUser=" << kUser
                               << "\n[Smtp]\nServer=127.0.0.1\nPort=25\nAddress=pupil@example.org\nName=Pupil\n"
                                  "To=tutor@example.org\n";
        ok = MakeIndex() && MakeItemFiles();
    }
    ~LargeMailbox()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The index of threads of three (a mail, its reply, a mail answering
    // the reply), one item in five waiting to be sent, made in memory and
    // saved once with the mailbox's record.
    bool MakeIndex() const
    {
        CMailBox box;
        if (!box.LoadIndex(UnmapPath(mailbox.string()), false, 10, 10)) return false;
        CMailItemList& list = box.GetItemList();
        for (DWORD i = 0; i < kItems; ++i) {
            auto entry = std::make_unique<CMailBoxEntry>();
            entry->m_FileName.Format("~AT%lu.am6", static_cast<unsigned long>(i));
            entry->m_DisplayName = CxWcpString("Lektion 3", 1252);
            entry->m_Date = CTime::FromStored32(1700000000u + i * 60);
            entry->m_Level = static_cast<BYTE>(i % 3);
            entry->m_MessageType = i % 3 == 1 ? MAIL_TYPE_TUTOR_REPLY : MAIL_TYPE_LEARNER;
            if (i % 5 == 0) {
                entry->m_Attributes = CMailBoxEntry::ATTR_UNSENT;
                entry->m_Descriptors.Add(kDescriptor);
                list.m_UnsentIds.Add(i + 1);
            }
            list.m_Ids.Add(i + 1);
            list.m_Items.push_back(std::move(entry));
        }
        box.MarkModified();
        return box.SaveIndex() && box.CloseIndex(false);
    }

    // The item files: one learner's mail made by the item classes, its
    // bytes under each name the index lists.
    bool MakeItemFiles() const
    {
        const fs::path made = folder / "item.am6";
        {
            CMailItem item;
            CMailItemHeader header;
            header.m_ItemId = 1;
            CMailItemMessage message;
            message.m_DisplayName = CxWcpString("Lektion 3", 1252);
            message.m_MessageText = CxWString("Ich habe die Uebung gemacht.", 1252);
            if (!item.Open(UnmapPath(made.string()), false, true) || !SetMessageType(item, MAIL_TYPE_LEARNER) ||
                !header.Write(item) || !message.Write(item) || !item.Close())
                return false;
        }
        const std::string bytes = MailBenchFileText(made.string());
        if (bytes.empty()) return false;
        for (DWORD i = 0; i < kItems; ++i) {
            const fs::path path = mailbox / ("~AT" + std::to_string(i) + ".am6");
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (fd >= 0) ::close(fd);
            if (!written) return false;
        }
        return true;
    }

    // The number of item files in the mailbox folder.
    size_t ItemFiles() const
    {
        size_t n = 0;
        for (const auto& file : fs::directory_iterator(mailbox))
            if (file.path().extension() == ".am6") ++n;
        return n;
    }
};

LargeMailbox& Mailbox()
{
    static LargeMailbox box;
    return box;
}

// This process's environment with the bench's temporary folder and
// registry in place of its own.
std::vector<std::string> ChildEnvironment(const LargeMailbox& box)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VELMORA_TEMP=", 13) != 0 && std::strncmp(*e, "VELMORA_REGISTRY_DIR=", 21) != 0)
            env.emplace_back(*e);
    env.push_back("VELMORA_TEMP=" + box.temp.string());
    env.push_back("VELMORA_REGISTRY_DIR=" + box.registry.string());
    return env;
}

// coursehost mail ACCOUNT ARGS..., its output in box.out and box.err; the
// seconds from the start to its end. False in ok when it did not exit 0.
double RunCoursehost(const LargeMailbox& box, const std::vector<std::string>& args, bool& ok)
{
    std::vector<std::string> words = {COURSEHOST, "mail", box.account.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment(box);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, box.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, box.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int status = -1;
    const double seconds = BenchSeconds([&] {
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    posix_spawn_file_actions_destroy(&actions);
    ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return seconds;
}

// The program's write and remove: seconds of each.
std::pair<double, double> OursRound(const LargeMailbox& box)
{
    const std::string at = std::to_string(kItems);
    bool ok = false;
    const double write = RunCoursehost(box, {"write", kText}, ok);
    const std::string written = MailBenchFileText(box.out.string());
    BENCH_EXPECT(ok && written.rfind("written: mail at position " + at + ",", 0) == 0,
                 "coursehost mail write: " + written + MailBenchFileText(box.err.string()));
    BENCH_EXPECT(MailBenchFileText(box.err.string()).empty(),
                 "coursehost mail write warned: " + MailBenchFileText(box.err.string()));
    const double remove = RunCoursehost(box, {"remove", at}, ok);
    const std::string removed = MailBenchFileText(box.out.string());
    BENCH_EXPECT(ok && removed.rfind("removed: position " + at + ",", 0) == 0,
                 "coursehost mail remove: " + removed + MailBenchFileText(box.err.string()));
    BENCH_EXPECT(MailBenchFileText(box.err.string()).empty(),
                 "coursehost mail remove warned: " + MailBenchFileText(box.err.string()));
    return {write, remove};
}

// The exports' session of this thread, as the program holds one per command.
class BenchSession {
public:
    BenchSession() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) { MTAddNew(m_mutex); }
    ~BenchSession()
    {
        (void)MTRemove();
        (void)CloseHandle(m_mutex);
    }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;

private:
    HANDLE m_mutex;
};

// The same write and remove through the exports: seconds of each.
std::pair<double, double> RefRound(const LargeMailbox& box)
{
    const CString base = UnmapPath(box.base.string());
    bool wrote = false, removed = false, gone = false;
    const double write = BenchSeconds([&] {
        const BenchSession session;
        if (!PostbridgeOpenMailBox(base, kUser)) return;
        CxWString text;
        text.SetUTF8(kText);
        CxWString name;
        name.SetUTF8("Pupil");
        CMailItemValue value;
        wrote = PostbridgePupilWriteMail(0, CxWcpString(CxWString(kUser, 1252), 1252), CxWcpString(name, 1252), 0, 0,
                                         text, value, 0, "", "", CStringArray(), CStringArray(), CStringArray(), "",
                                         kDescriptor, kItems) &&
                PostbridgeGetItemAtIndex(static_cast<LONG>(kItems)) != nullptr &&
                PostbridgeGetMessageType(static_cast<LONG>(kItems)) == MAIL_TYPE_LEARNER;
    });
    BENCH_EXPECT(wrote, "the exports' write");
    const double remove = BenchSeconds([&] {
        const BenchSession session;
        if (!PostbridgeOpenMailBox(base, kUser)) return;
        removed = PostbridgeRemoveMailAtIndex(static_cast<LONG>(kItems));
        gone = PostbridgeGetItemAtIndex(static_cast<LONG>(kItems)) == nullptr;
    });
    BENCH_EXPECT(removed && gone, "the exports' remove");
    return {write, remove};
}

struct WriteAndRemove {
    BenchRounds write, remove;
};

// Rounds in turns as TimeRounds takes them, each side's write and remove
// together; the mailbox checked whole after.
WriteAndRemove MeasureRounds()
{
    WriteAndRemove r;
    const LargeMailbox& box = Mailbox();
    BENCH_EXPECT(box.ok, "cannot make the mailbox of " + std::to_string(kItems) + " items in " + box.folder.string());
    if (!box.ok) return {{{1.0}, {1.0}}, {{1.0}, {1.0}}};
    // The temporary folder of this process's side is the bench's too.
    const MailBenchScopedVariable temp("VELMORA_TEMP", box.temp.string());
    auto ours = [&] {
        const auto [write, remove] = OursRound(box);
        r.write.ours.push_back(write);
        r.remove.ours.push_back(remove);
    };
    auto ref = [&] {
        const auto [write, remove] = RefRound(box);
        r.write.ref.push_back(write);
        r.remove.ref.push_back(remove);
    };
    for (int i = 0; i < kBenchRounds; ++i) {
        if (i % 2 == 0) {
            ours();
            ref();
        } else {
            ref();
            ours();
        }
    }
    // Every round took back what it wrote.
    BENCH_EXPECT(box.ItemFiles() == kItems, "item files left in " + box.mailbox.string());
    {
        const BenchSession session;
        BENCH_EXPECT(PostbridgeOpenMailBox(UnmapPath(box.base.string()), kUser) &&
                         PostbridgeGetItemAtIndex(static_cast<LONG>(kItems) - 1) != nullptr &&
                         PostbridgeGetItemAtIndex(static_cast<LONG>(kItems)) == nullptr,
                     "the mailbox does not hold its " + std::to_string(kItems) + " items again");
    }
    return r;
}

const WriteAndRemove& Measured()
{
    static const WriteAndRemove r = MeasureRounds();
    return r;
}

[[maybe_unused]] const bool registered = [] {
    RegisterRounds("coursehost_mail_write_30000_items", 0, [] { return Measured().write; });
    RegisterRounds("coursehost_mail_remove_30000_items", 0, [] { return Measured().remove; });
    return true;
}();

}  // namespace
