// Test helpers of the mail library: a private registry store filled from
// REGEDIT4 texts, a private temporary folder, the library's process-wide
// state put back around each test, a notifier that records message boxes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CNotifier.h"
#include "CRegistry.h"
#include "CxThreadLog.h"
#include "MailAccounts.h"
#include "MailsSession.h"
#include "RegistryStore.h"
#include "TestFolder.h"

// The environment variable name, its value set for the life of the object.
class MailEnv {
public:
    MailEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~MailEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    MailEnv(const MailEnv&) = delete;
    MailEnv& operator=(const MailEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// One test's folder, registry store and temporary folder; no session, the
// default accounts and flags as before the library loads, no log table.
class MailSandbox {
public:
    MailSandbox()
        : m_registry("VELMORA_REGISTRY_DIR", m_folder.Linux("registry")), m_temp("VELMORA_TEMP", m_folder.Linux("temp"))
    {
        ResetRegistryStore();
        Reset();
    }
    ~MailSandbox()
    {
        Reset();
        ResetRegistryStore();
    }
    MailSandbox(const MailSandbox&) = delete;
    MailSandbox& operator=(const MailSandbox&) = delete;

    const TestFolder& Folder() const { return m_folder; }

    // Imports a REGEDIT4 text; "$DIR$" stands for the folder's Windows path.
    void Import(std::string text) const
    {
        const std::string dir = m_folder.Win();
        for (size_t at; (at = text.find("$DIR$")) != std::string::npos;) text.replace(at, 5, dir);
        static int n = 0;
        const std::string name = "import" + std::to_string(++n) + ".reg";
        m_folder.Put(name, "REGEDIT4\r\n\r\n" + text);
        ASSERT_TRUE(CRegistry::ImportRegFile(m_folder.Win(name))) << text;
        std::filesystem::remove(m_folder.Linux(name));
    }

    // A server on this machine that offers no TLS may be spoken to in clear
    // (the setting "Tls" of the library), for tests of the protocols.
    void AllowLocalPlain() const
    {
        Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Tls\"=\"local-plain\"\r\n");
    }

private:
    static void Reset()
    {
        FreeAllSessions();
        ResetMailAccounts();
        CxThreadObjects::DestroyAll();
        CxThreadObjects::SetFallbackFolder(nullptr);
        CxThreadObjects::SetFullTableReport(CxThreadObjects::FullTableReport::InternalErrorFile);
    }

    TestFolder m_folder;
    MailEnv m_registry;
    MailEnv m_temp;
};

// Records the message boxes shown while it is installed.
class RecordingNotifier : public CNotifier {
public:
    struct Shown {
        std::string text;
        std::string caption;
        UINT type;
    };
    RecordingNotifier() { SetNotifier(this); }
    ~RecordingNotifier() override { SetNotifier(nullptr); }
    int MessageBox(const char* text, const char* caption, UINT type) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.push_back({text ? text : "", caption ? caption : "", type});
        return DefaultAnswer(type);
    }
    std::vector<Shown> TakeShown()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::move(m_shown);
    }

private:
    std::mutex m_lock;
    std::vector<Shown> m_shown;
};

// Every entry under the folder, by path relative to it: a file's bytes, or
// "<folder>" for a folder.
inline std::map<std::string, std::string> MailFolderFiles(const TestFolder& folder)
{
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (const auto& e : fs::recursive_directory_iterator(folder.Linux())) {
        const std::string rel = fs::relative(e.path(), folder.Linux()).string();
        files[rel] = e.is_regular_file() ? folder.Get(rel) : std::string("<folder>");
    }
    return files;
}

// The completion calls of threaded operations, in order.
struct MailCompletionLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<DWORD, BOOL>> calls;
};
inline MailCompletionLog& MailCompletions()
{
    static MailCompletionLog log;
    return log;
}
inline void OnMailCompleted(DWORD cookie, BOOL result)
{
    MailCompletionLog& log = MailCompletions();
    std::lock_guard<std::mutex> hold(log.lock);
    log.calls.emplace_back(cookie, result);
    log.changed.notify_all();
}
inline void ClearMailCompletions()
{
    std::lock_guard<std::mutex> hold(MailCompletions().lock);
    MailCompletions().calls.clear();
}
// The completions so far, after waiting up to ms for count of them.
inline std::vector<std::pair<DWORD, BOOL>> MailCompletionsAfter(size_t count, int ms)
{
    MailCompletionLog& log = MailCompletions();
    std::unique_lock<std::mutex> hold(log.lock);
    log.changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return log.calls.size() >= count; });
    return log.calls;
}
// Until the calling session has no worker (at most 30 s).
inline bool MailWorkerGone()
{
    for (int i = 0; i < 3000; ++i) {
        const MailsSession* session = FindSession();
        if (!session || !session->m_WorkerThread.load()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether an entry of the folder exists (a path relative to it).
inline bool MailExists(const TestFolder& folder, const std::string& rel) { return std::filesystem::exists(folder.Linux(rel)); }

// The lines of a text written with CR LF line ends.
inline std::vector<std::string> MailLogLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

// A text as one shell word.
inline std::string MailShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Every byte of a file; empty when it cannot be read.
inline std::string MailReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef VELMORA_SOURCE_DIR
// scripts/mail-server, quoted for the shell.
inline std::string MailServerScript() { return MailShellQuote(std::string(VELMORA_SOURCE_DIR) + "/scripts/mail-server"); }

// A server of scripts/mail-server in its own folder, stopped when this goes.
class MailServer {
public:
    MailServer(const std::string& folder, const std::string& arguments) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        m_started = std::system((MailServerScript() + " start " + MailShellQuote(folder) + " " + arguments + " > /dev/null")
                                    .c_str()) == 0;
        if (m_started) m_port = static_cast<WORD>(std::stoi(MailReadAll(folder + "/port")));
    }
    ~MailServer()
    {
        if (m_started) (void)std::system((MailServerScript() + " stop " + MailShellQuote(m_folder)).c_str());
    }
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    bool Started() const { return m_started; }
    WORD Port() const { return m_port; }
    std::string File(const std::string& name) const { return MailReadAll(m_folder + "/" + name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_folder + "/" + name); }
    bool Deliver(const std::string& path) const
    {
        return std::system((MailServerScript() + " deliver " + MailShellQuote(m_folder) + " " + MailShellQuote(path)).c_str()) ==
               0;
    }
    int Count() const
    {
        const std::string out = m_folder + "/count";
        if (std::system((MailServerScript() + " count " + MailShellQuote(m_folder) + " > " + MailShellQuote(out)).c_str()) != 0)
            return -1;
        return std::stoi(MailReadAll(out));
    }

private:
    std::string m_folder;
    bool m_started = false;
    WORD m_port = 0;
};
#endif

