// The page's test doubles: a scripted movie, a site that makes it, a notifier
// that answers from a script, the host's event sink and the trace library of
// the tests (loaded from the test plug-in folder as the control loads Trace).
#pragma once

#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CNotifier.h"
#include "CPRXOCXCtrl.h"
#include "CPageSite.h"
#include "CDuze1602Driver.h"
#include "IFlashMovie.h"
#include "ModuleLoader.h"
#include "ScriptedReco.h"

class CFakeMovie : public IFlashMovie {
public:
    LONG version = 0x200000;
    bool setterWorks = true;
    std::map<std::string, std::string> variables;  // what the movie holds
    std::vector<std::string> calls;                 // "Movie(x)", "SetVariable(n=v)"...
    FSCommandHandler handler;
    RECT rect{0, 0, 0, 0};
    int bottomCount = 0;
    std::vector<std::thread::id> setThreads;
    bool* destroyed = nullptr;

    ~CFakeMovie() override
    {
        if (destroyed) *destroyed = true;
    }
    void PutMovie(const CString& address) override { calls.push_back("Movie(" + address.str() + ")"); }
    void Play() override { calls.push_back("Play"); }
    void PutScaleMode(LONG mode) override { calls.push_back("ScaleMode(" + std::to_string(mode) + ")"); }
    LONG FlashVersion() override
    {
        calls.push_back("FlashVersion");
        return version;
    }
    void PutMenu(bool menu) override { calls.push_back(std::string("Menu(") + (menu ? "1" : "0") + ")"); }
    bool SetVariable(const CString& name, const CString& value) override
    {
        calls.push_back("SetVariable(" + name.str() + "=" + value.str() + ")");
        setThreads.push_back(std::this_thread::get_id());
        if (!setterWorks) return false;
        variables[name.str()] = value.str();
        return true;
    }
    CString GetVariable(const CString& name) override
    {
        auto it = variables.find(name.str());
        return it == variables.end() ? CString() : CString(it->second);
    }
    void MoveWindow(const RECT& r) override { rect = r; }
    void SendToBottom() override { ++bottomCount; }
    void SetFSCommandHandler(FSCommandHandler h) override { handler = std::move(h); }

    // The movie sends a command.
    void Send(const char* command, const char* args) { handler(command, args); }
    // The SetVariable calls since the index, joined by ';'.
    std::string SetsFrom(size_t first) const
    {
        std::string out;
        for (size_t i = first; i < calls.size(); ++i)
            if (calls[i].rfind("SetVariable(", 0) == 0) out += calls[i].substr(12, calls[i].size() - 13) + ";";
        return out;
    }
};

class CTestSite : public CPageSite {
public:
    CFakeMovie* movie = nullptr;
    bool makeMovie = true;
    CScriptedReco* reco = nullptr;  // not owned; null: the speech object cannot be made
    std::vector<std::string> boxChanges;
    int noSpeechObject = 0;  // the movie's starts of speech without a speech object

    void OnNoSpeechObject() override { ++noSpeechObject; }

    std::unique_ptr<IFlashMovie> CreateMovie() override
    {
        if (!makeMovie) return nullptr;
        auto m = std::make_unique<CFakeMovie>();
        movie = m.get();
        return m;
    }
    bool CreateSpeechObject(CDuze1602Driver& driver) override
    {
        if (!reco) return false;
        driver.AttachDispatch(reco, false);
        return true;
    }
    void OnBoxChanged(CTextBoxWindow&, CTextBoxWindow::CHANGE change) override
    {
        boxChanges.push_back(std::to_string(static_cast<int>(change)));
    }
};

// Answers message boxes from a list (then the default answer), keeping what it showed.
class CScriptedNotifier : public CNotifier {
public:
    std::deque<int> answers;
    std::vector<std::string> shown;  // "caption|text|type"

    CScriptedNotifier() { SetNotifier(this); }
    ~CScriptedNotifier() override { SetNotifier(nullptr); }
    int MessageBox(const char* text, const char* caption, UINT type) override
    {
        shown.push_back(std::string(caption ? caption : "") + "|" + (text ? text : "") + "|" + std::to_string(type));
        if (answers.empty()) return DefaultAnswer(type);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class CHostEvents : public _DPRXOCXEvents {
public:
    std::vector<std::pair<std::u16string, std::u16string>> events;
    void FSCommand(const std::u16string& command, const std::u16string& args) override
    {
        events.emplace_back(command, args);
    }
};

// The trace library of the tests, bound by the control from the plug-in folder.
class CTraceLog {
public:
    CTraceLog()
    {
        m_module = LoadLibrary(GetPluginPath("Trace"));
        if (m_module) {
            m_text = GetProcAddressAs<const char* (*)()>(m_module, "TraceSampleMessages");
            m_clear = GetProcAddressAs<void (*)()>(m_module, "TraceSampleClear");
        }
    }
    ~CTraceLog()
    {
        if (m_module) FreeLibrary(m_module);
    }
    bool IsLoaded() const { return m_text && m_clear; }
    // Each trace as "level|source|line|text\n".
    std::string Text() const { return m_text ? m_text() : ""; }
    void Clear() { if (m_clear) m_clear(); }

private:
    HMODULE m_module = nullptr;
    const char* (*m_text)() = nullptr;
    void (*m_clear)() = nullptr;
};
