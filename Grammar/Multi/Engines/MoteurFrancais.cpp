// MoteurFrancais: French through Grammalecte, run in a child process on
// MoteurFrancais.py beside this library: a checker that hangs or dies cannot
// take the host with it, and Python is never embedded in a host that unloads
// its plug-ins. A dead child is started again at the next context.
#include <cstdlib>
#include <string>

#include "ChildProcess.h"
#include "EngineFrame.h"
#include "FailureCause.h"
#include "FrenchReply.h"
#include "PathMap.h"
#include "SystemFolders.h"

namespace {

// Settings: the interpreter (an absolute path), the module, the time-outs.
std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

int SettingMs(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    const long ms = std::strtol(value, nullptr, 10);
    return ms > 0 && ms < 3600000 ? static_cast<int>(ms) : fallback;
}

// This library's folder, where its script lies.
std::string OwnFolder()
{
    const std::string path = MapPath(GetModuleFilePath(reinterpret_cast<const void*>(&OwnFolder)));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

constexpr size_t kMaxReply = 16 << 20;

class CFrenchChecker : public CEngineChecker {
public:
    int Start() override
    {
        if (m_child.IsRunning()) return 0;
        const std::string folder = OwnFolder();
        if (folder.empty()) return -1;
        ChildProcessOptions options;
        options.arguments = {folder + "/MoteurFrancais.py", Setting("VELMORA_FRENCH_MODULE", "grammalecte")};
        options.unsetVariables = {"PYTHONHOME", "PYTHONPATH", "PYTHONSTARTUP", "PYTHONUSERBASE"};
        options.setVariables = {"PYTHONIOENCODING=ascii", "PYTHONDONTWRITEBYTECODE=1", "PYTHONNOUSERSITE=1"};
        options.errorOutput = ChildErrorOutput::Discard;
        if (!m_child.Start(Setting("VELMORA_FRENCH_PYTHON", "/usr/bin/python3"), options)) return -1;
        std::string line;
        SFrenchReply reply;
        if (m_child.ReadLine(line, SettingMs("VELMORA_FRENCH_START_MS", 120000), kMaxReply) != ChildRead::Ok ||
            !ReadFrenchReply(line, reply) || !reply.ready) {
            m_child.Kill();
            return -1;
        }
        return 0;
    }
    void Stop() override
    {
        if (!m_child.IsStarted()) return;
        m_child.CloseInput();
        int status = 0;
        if (!m_child.Wait(2000, status)) m_child.Kill();
        m_child.Kill();
    }
    bool Ready() override { return Start() == 0; }
    int Language() const override { return 7; }

    bool Check(const std::string& text, SEngineReport& report) override
    {
        std::string line;
        SFrenchReply reply;
        const int timeout = SettingMs("VELMORA_FRENCH_TIMEOUT_MS", 60000);
        const std::string late = "the French checker ran out of time: no answer within " + std::to_string(timeout) +
                                 " ms (VELMORA_FRENCH_TIMEOUT_MS)";
        if (!m_child.IsRunning()) return Failed("the French checker is not running");
        if (!m_child.Write(FrenchRequest(text), timeout)) return Failed(late);
        const ChildRead read = m_child.ReadLine(line, timeout, kMaxReply);
        if (read == ChildRead::TimedOut) return Failed(late);
        if (read != ChildRead::Ok) return Failed("the French checker ended without an answer");
        if (!ReadFrenchReply(line, reply) || reply.ready) return Failed("the French checker's answer is not readable");
        // The checker failed on this text and goes on.
        if (!reply.error.empty()) {
            SetFailureCause(CString(), "the French checker failed on the text (" + reply.error + ")");
            return false;
        }
        report = FrenchReport(reply, text);
        return true;
    }

private:
    // Silent, dead or talking nonsense: the next context starts another.
    bool Failed(const std::string& why)
    {
        m_child.Kill();
        SetFailureCause(CString(), why);
        return false;
    }

    CChildProcess m_child;
};

}  // namespace

CEngineChecker* TheEngineChecker()
{
    return EngineCheckerOnce<CFrenchChecker>();
}
