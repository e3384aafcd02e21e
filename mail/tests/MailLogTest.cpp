#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "CxThreadLog.h"
#include "MailTestSupport.h"
#include "ModuleLoader.h"
#include "Process.h"

namespace {

// Threads that each run their work, then wait until the object ends: their
// thread ids stay taken meanwhile.
class HeldThreads {
public:
    ~HeldThreads()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_release = true;
        }
        m_changed.notify_all();
        for (auto& t : m_threads) t.join();
    }
    // Runs work on a new thread and returns once it has run.
    void Run(std::function<void()> work)
    {
        bool ran = false;
        m_threads.emplace_back([this, work, &ran] {
            work();
            std::unique_lock<std::mutex> hold(m_lock);
            ran = true;
            m_changed.notify_all();
            m_changed.wait(hold, [&] { return m_release; });
        });
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return ran; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_release = false;
    std::vector<std::thread> m_threads;
};

// The library loaded by path, its exports that this test calls.
struct LoadedPostbridge {
    LoadedPostbridge() : module(LoadLibrary(POSTBRIDGE_LIBRARY))
    {
        initialize = GetProcAddressAs<void (*)(CxThreadObjects*)>(module, "MailsInitializexLogFile");
        defaultParams = GetProcAddressAs<bool (*)(CString&, WORD&, CString&, CString&)>(
            module, "PostbridgeGetUserDefaultSMTPParams");
    }
    ~LoadedPostbridge() { FreeLibrary(module); }
    bool Ready() const { return module && initialize && defaultParams; }
    // Discovery through the library: its readers log their missing files.
    void Discover() const
    {
        CString server, address, name;
        WORD port = 0;
        EXPECT_FALSE(defaultParams(server, port, address, name));
    }

    HMODULE module;
    void (*initialize)(CxThreadObjects*) = nullptr;
    bool (*defaultParams)(CString&, WORD&, CString&, CString&) = nullptr;
};

// The daily files of a folder: their lines, without the time in front.
std::vector<std::string> DailyLines(const TestFolder& folder, const std::string& rel)
{
    std::vector<std::string> lines;
    const std::regex name("~[0-9]{6}\\.log");
    if (!std::filesystem::is_directory(folder.Linux(rel))) return lines;
    for (const auto& e : std::filesystem::directory_iterator(folder.Linux(rel))) {
        EXPECT_TRUE(std::regex_match(e.path().filename().string(), name)) << e.path();
        for (const std::string& line : MailLogLines(folder.Get(rel + "/" + e.path().filename().string()))) {
            const auto blank = line.find(' ');
            EXPECT_TRUE(blank != std::string::npos && std::regex_match(line.substr(0, blank), std::regex("[0-9]+")))
                << line;
            lines.push_back(line.substr(blank + 1));
        }
    }
    return lines;
}

// The current folder and the test clock for one test.
class LogTestScope {
public:
    explicit LogTestScope(const std::string& folder) : m_old(std::filesystem::current_path().string())
    {
        std::filesystem::current_path(folder);
        SetTestClock(0);
    }
    ~LogTestScope()
    {
        std::filesystem::current_path(m_old);
        ClearTestClock();
    }

private:
    std::string m_old;
};

const std::vector<std::string> kDiscoveryLines = {"0 200004  2=537 1=0", "0 200004  2=538 1=0"};

}  // namespace

// The library writes into the host's table once handed it, each module with
// its own fallback folder and its own report of a full table.
TEST(MailLog, HostsTableThroughTheLibrary)
{
    MailSandbox box;
    // The file writer's retries take no time; an internal error file would
    // go to the current folder.
    LogTestScope scope(box.Folder().Linux());
    box.Folder().MakeFolder("host-fallback");
    box.Import("[HKEY_CURRENT_USER\\Software\\Pegasus Mail\\Mailbox]\r\n@=\"$DIR$\\nowhere\"\r\n"
               "[HKEY_CURRENT_USER\\Software\\Qualcomm\\Eudora\\CommandLine]\r\n"
               "\"Current\"=\"eudora.exe $DIR$\\missing.ini\"\r\n");
    LoadedPostbridge library;  // discovery at load logs nothing: no table yet
    ASSERT_TRUE(library.Ready()) << POSTBRIDGE_LIBRARY;
    CxThreadObjects* table = CxThreadObjects::Register(box.Folder().Win("logs"), "~", 3);
    CxThreadObjects::SetFallbackFolder(box.Folder().Win("host-fallback"));
    RecordingNotifier notifier;

    // Before MailsInitializexLogFile nothing is written.
    const auto before = MailFolderFiles(box.Folder());
    library.Discover();
    EXPECT_EQ(MailFolderFiles(box.Folder()), before);

    // The thread that hands the table over takes the first record's settings.
    HeldThreads held;
    DWORD initializer = 0;
    held.Run([&] {
        initializer = GetCurrentThreadId();
        library.initialize(table);
        library.Discover();
    });
    const CxThreadLog* taken = table->Find(initializer);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->m_strFolder.str(), box.Folder().Win("logs").str() + "\\");
    EXPECT_EQ(taken->m_strPrefix.str(), "~");
    EXPECT_EQ(taken->m_nKeep, 3);
    EXPECT_EQ(DailyLines(box.Folder(), "logs"), kDiscoveryLines);
    library.Discover();
    EXPECT_EQ(DailyLines(box.Folder(), "logs").size(), 4u);

    DWORD other = 0;
    held.Run([&] {
        other = GetCurrentThreadId();
        library.Discover();  // a record with the defaults: no file
    });
    const CxThreadLog* record = table->Find(other);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_nKeep, 0);
    EXPECT_EQ(record->m_strPrefix.str(), "~");
    EXPECT_EQ(table->GetCount(), 3u);
    EXPECT_EQ(DailyLines(box.Folder(), "logs").size(), 4u);

    // Ten records: an eleventh thread gets none, a message per operation that
    // had to add it, and its entries are dropped.
    for (int i = 0; i < 7; ++i) held.Run([&] { CxThreadObjects::Attach(table); });
    EXPECT_EQ(table->GetCount(), 10u);
    held.Run([&] { library.Discover(); });
    const auto shown = notifier.TakeShown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& s : shown) {
        EXPECT_EQ(s.text, "Too much threads in CxThreadObjects !");
        EXPECT_EQ(s.caption, "Error");
        EXPECT_EQ(s.type, MB_OK | MB_ICONSTOP);
    }
    EXPECT_EQ(table->GetCount(), 10u);
    EXPECT_FALSE(box.Folder().Has("VelmoraInternalErrors.Txt"));
    EXPECT_EQ(DailyLines(box.Folder(), "logs").size(), 4u);
    // The ten log on.
    library.Discover();
    EXPECT_EQ(DailyLines(box.Folder(), "logs").size(), 6u);
    EXPECT_TRUE(notifier.TakeShown().empty());

    // A folder that refuses the lines: the library's go to the temporary
    // folder, the host's to its own fallback.
    std::filesystem::rename(box.Folder().Linux("logs"), box.Folder().Linux("logs.old"));
    box.Folder().Put("logs", "a file where the folder was");
    library.Discover();
    LogErrorCode(999);
    EXPECT_EQ(DailyLines(box.Folder(), "temp"), kDiscoveryLines);
    EXPECT_EQ(DailyLines(box.Folder(), "host-fallback"), std::vector<std::string>{"0 200004  2=999 1=0"});
}
