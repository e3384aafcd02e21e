// What the speech object's tests share: a private registry, temporary and
// Windows folder for one test, an engine folder to install, and a sink that
// records the events it gets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BstrText.h"
#include "CRegistry.h"
#include "IDuze1602.h"
#include "ModuleLoader.h"
#include "RegistryStore.h"
#include "TestFolder.h"

// The process's settings pointed into one test folder: registry store in
// "registry", temporary folder "temp", Windows folder "windows".
class RecoSandbox {
public:
    RecoSandbox()
    {
        m_folder.MakeFolder("temp");
        m_folder.MakeFolder("windows");
        ::setenv("VELMORA_REGISTRY_DIR", m_folder.Linux("registry").c_str(), 1);
        ::setenv("VELMORA_TEMP", m_folder.Linux("temp").c_str(), 1);
        ::setenv("VELMORA_WINDOWS_DIR", m_folder.Linux("windows").c_str(), 1);
        ResetRegistryStore();
    }
    ~RecoSandbox()
    {
        ::unsetenv("VELMORA_REGISTRY_DIR");
        ::unsetenv("VELMORA_TEMP");
        ::unsetenv("VELMORA_WINDOWS_DIR");
        ResetRegistryStore();
    }
    RecoSandbox(const RecoSandbox&) = delete;
    RecoSandbox& operator=(const RecoSandbox&) = delete;

    const TestFolder& Folder() const { return m_folder; }

    // An engine folder rel with its microphone folder (spelt mic) and, when
    // config is not null, its Config.ini; "EnginePath" names it under root.
    std::string InstallEngine(const char* config, HKEY root = HKEY_LOCAL_MACHINE, const std::string& rel = "engine",
                              const std::string& mic = "Asr1602/Mic1602") const
    {
        m_folder.MakeFolder(rel + "/" + mic);
        if (config) m_folder.Put(rel + "/" + mic + "/Config.ini", config);
        const std::string path = m_folder.Win(rel).str() + "\\";
        SetEnginePath(root, path.c_str());
        return path;
    }
    // "EnginePath" under root's "Software\Velmora\LH1602"; null: the key without it.
    static void SetEnginePath(HKEY root, const char* path)
    {
        CRegistry reg(root, KEY_ALL_ACCESS);
        ASSERT_TRUE(reg.Open(root, "", KEY_ALL_ACCESS));
        ASSERT_TRUE(reg.CreateSubKey("Software\\Velmora\\LH1602"));
        if (path) {
            ASSERT_TRUE(reg.SetString("EnginePath", path));
        }
    }
    // The "EnginePath" under root, "" when none.
    static std::string EnginePath(HKEY root)
    {
        CRegistry reg(root, KEY_READ);
        CString path;
        if (!reg.Open(root, "Software\\Velmora\\LH1602", KEY_READ) || !reg.QueryString("EnginePath", path)) return "";
        return path.str();
    }

private:
    TestFolder m_folder;
};

// Records each event as "Name" or "Name:text" (texts back in the ANSI code
// page), with the thread it came on, into its own list and, when given, a
// log shared by several sinks as "<tag>.<event>".
class RecordingSink : public _IDuze1602Events {
public:
    explicit RecordingSink(std::string tag = "", std::vector<std::string>* shared = nullptr)
        : m_tag(std::move(tag)), m_shared(shared) {}

    void ResultatExiste(const std::u16string& waveFile) override { Add("ResultatExiste:" + FromBstr(waveFile).str()); }
    void DebutDeParole() override { Add("DebutDeParole"); }
    void TimeOut() override { Add("TimeOut"); }
    void Attention(const std::u16string& message) override { Add("Attention:" + FromBstr(message).str()); }
    void InitialisationOK() override { Add("InitialisationOK"); }
    void PlusLeFocus() override { Add("PlusLeFocus"); }
    void EndOfDiffusion() override { Add("EndOfDiffusion"); }

    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }
    // The Attention texts only.
    std::vector<std::string> Attentions() const
    {
        std::vector<std::string> texts;
        for (const std::string& e : Events())
            if (e.rfind("Attention:", 0) == 0) texts.push_back(e.substr(10));
        return texts;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.clear();
        m_threads.clear();
    }

private:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(event);
        m_threads.push_back(std::this_thread::get_id());
        if (m_shared) m_shared->push_back(m_tag + "." + event);
    }

    std::string m_tag;
    std::vector<std::string>* m_shared;
    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// A trace record cut at its bars: kind, file, line, thread, text.
struct TraceRecord {
    std::string kind, file, line, thread, text;
};
inline TraceRecord ParseRecord(const std::string& record)
{
    TraceRecord r;
    // "%c : |%s|%ld|%ld|%s"
    r.kind = record.substr(0, 1);
    size_t at = record.find('|');
    if (record.compare(1, 4, " : |") != 0 || at != 4) return {};
    const size_t b2 = record.find('|', at + 1), b3 = record.find('|', b2 + 1), b4 = record.find('|', b3 + 1);
    if (b4 == std::string::npos) return {};
    r.file = record.substr(at + 1, b2 - at - 1);
    r.line = record.substr(b2 + 1, b3 - b2 - 1);
    r.thread = record.substr(b3 + 1, b4 - b3 - 1);
    r.text = record.substr(b4 + 1);
    return r;
}

// The scripted engine library (tests/ScriptedAsrEngine.cpp) installed in an
// engine folder, with its test handles.
class ScriptedEngine {
public:
    // Copies built to rel (below the test folder) and opens it as the
    // binding will (the same file: the same module and state).
    ScriptedEngine(const TestFolder& folder, const std::string& rel, const char* built)
    {
        const std::filesystem::path target = folder.Linux(rel);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(built, target);
        m_module = LoadLibrary(target.string().c_str());
        if (!m_module) return;
        m_reset = GetProcAddressAs<void (*)()>(m_module, "ScriptedAsrReset");
        m_log = GetProcAddressAs<const char* (*)()>(m_module, "ScriptedAsrLog");
        m_answer = GetProcAddressAs<void (*)(const char*, DWORD)>(m_module, "ScriptedAsrAnswer");
        m_addUser = GetProcAddressAs<void (*)(const char*)>(m_module, "ScriptedAsrAddUser");
        m_postStatus = GetProcAddressAs<BOOL (*)(DWORD, DWORD)>(m_module, "ScriptedAsrPostStatus");
        m_postError = GetProcAddressAs<BOOL (*)(DWORD)>(m_module, "ScriptedAsrPostError");
        m_postNotify = GetProcAddressAs<BOOL (*)(DWORD, DWORD)>(m_module, "ScriptedAsrPostNotify");
        m_setNotification =
            GetProcAddressAs<void (*)(const char*, DWORD, const char*)>(m_module, "ScriptedAsrSetNotification");
        m_reportRuns = GetProcAddressAs<void (*)(BOOL)>(m_module, "ScriptedAsrReportRuns");
        m_fed = GetProcAddressAs<const char* (*)(DWORD*)>(m_module, "ScriptedAsrFed");
        if (m_reset) m_reset();
    }
    ~ScriptedEngine()
    {
        if (m_module) (void)FreeLibrary(m_module);
    }
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;

    bool Ready() const
    {
        return m_reset && m_log && m_answer && m_addUser && m_postStatus && m_postError && m_postNotify &&
               m_setNotification && m_reportRuns && m_fed;
    }
    std::string Log() const { return m_log(); }
    // The calls made since the last look.
    std::string Calls()
    {
        const std::string all = Log();
        const std::string fresh = all.substr(std::min(m_seen, all.size()));
        m_seen = all.size();
        return fresh;
    }
    void Answer(const char* operation, DWORD code) const { m_answer(operation, code); }
    void AddUser(const char* name) const { m_addUser(name); }
    // From any thread: the engine reports to the recogniser's opening thread.
    bool PostStatus(DWORD state, DWORD detail) const { return m_postStatus(state, detail) != FALSE; }
    bool PostError(DWORD code) const { return m_postError(code) != FALSE; }
    bool PostNotify(DWORD notification, DWORD kind) const { return m_postNotify(notification, kind) != FALSE; }
    // What a notification answers: item 3's bytes, records "score text" a line.
    void SetNotification(const std::string& item3, const std::string& records) const
    {
        m_setNotification(item3.data(), static_cast<DWORD>(item3.size()), records.c_str());
    }
    // Results of count records: item 3 is kind 1 and the count at offset 4.
    void SetResults(const std::string& records) const
    {
        const size_t count = static_cast<size_t>(std::count(records.begin(), records.end(), '\n'));
        SetNotification(std::string{1, 0, 0, 0, static_cast<char>(count), 0}, records);
    }
    // A start reports Run, a stop the results (when set) and Idle.
    void ReportRuns(bool on) const { m_reportRuns(on ? TRUE : FALSE); }
    std::string Fed() const
    {
        DWORD size = 0;
        const char* bytes = m_fed(&size);
        return std::string(bytes, size);
    }

private:
    HMODULE m_module = nullptr;
    void (*m_reset)() = nullptr;
    const char* (*m_log)() = nullptr;
    void (*m_answer)(const char*, DWORD) = nullptr;
    void (*m_addUser)(const char*) = nullptr;
    BOOL (*m_postStatus)(DWORD, DWORD) = nullptr;
    BOOL (*m_postError)(DWORD) = nullptr;
    BOOL (*m_postNotify)(DWORD, DWORD) = nullptr;
    void (*m_setNotification)(const char*, DWORD, const char*) = nullptr;
    void (*m_reportRuns)(BOOL) = nullptr;
    const char* (*m_fed)(DWORD*) = nullptr;
    size_t m_seen = 0;
};
