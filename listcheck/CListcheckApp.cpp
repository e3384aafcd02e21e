#include "CListcheckApp.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "CListcheckDlg.h"
#include "CNotifier.h"
#include "CRegistry.h"
#include "FileAndSystemUtilities.h"
#include "MessageQueue.h"
#include "PathMap.h"

namespace {

// The notifier of the command-line forms: the texts of message boxes are
// kept for the output; the log is printed from its text, so opening it is
// only acknowledged.
class CommandNotifier : public CNotifier {
public:
    int MessageBox(const char* text, const char*, UINT type) override
    {
        m_texts += text ? text : "";
        m_texts += "\n";
        return DefaultAnswer(type);
    }
    bool OpenDocument(const char*) override { return true; }
    // The texts shown since the last call.
    std::string Take() { return std::exchange(m_texts, std::string()); }

private:
    std::string m_texts;
};

// Installs a notifier for the life of the object.
class NotifierScope {
public:
    explicit NotifierScope(CNotifier* notifier) { SetNotifier(notifier); }
    ~NotifierScope() { SetNotifier(nullptr); }
    NotifierScope(const NotifierScope&) = delete;
    NotifierScope& operator=(const NotifierScope&) = delete;
};

CString WindowsPath(const char* argument)
{
    // A path with a drive is taken as it stands, any other as a Linux path.
    if (argument[0] && argument[1] == ':') return argument;
    return UnmapPath(argument);
}

}  // namespace

bool RegisterXflFileType(const char* extension, const char* program, const char* typeName, bool force,
                         LONG iconIndex)
{
    return RegisterFileType(extension, program, typeName, force, iconIndex);
}

CListcheckApp::CommandLine CListcheckApp::ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    int at = 1;
    if (at < argc && (std::strcmp(argv[at], "--verify") == 0 || std::strcmp(argv[at], "--correct") == 0)) {
        line.mode = std::strcmp(argv[at], "--verify") == 0 ? CommandLine::verify : CommandLine::correct;
        ++at;
        if (at >= argc) line.mode = CommandLine::usage;
    } else if (at < argc && argv[at][0] == '-' && argv[at][1] == '-') {
        line.mode = CommandLine::usage;
        return line;
    }
    if (at < argc) line.fileName = WindowsPath(argv[at++]);
    if (at < argc) line.mode = CommandLine::usage;
    return line;
}

int CListcheckApp::InitInstance(int argc, const char* const* argv, const WindowRunner& runWindow)
{
    RegisterXflFileType("xfl", GetModulePath(nullptr), "Tallyview", true, 0);
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.mode) {
    case CommandLine::verify:
    case CommandLine::correct: {
        std::string out;
        const int status = RunCommand(line.mode == CommandLine::correct, line.fileName, out);
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (status == 2) std::fprintf(stderr, "Listcheck: cannot load the list %s\n", line.fileName.c_str());
        return status;
    }
    case CommandLine::window:
        if (runWindow) return runWindow(line.fileName);
        [[fallthrough]];
    case CommandLine::usage:
        break;
    }
    std::fprintf(stderr, "usage: Listcheck [LIST]\n       Listcheck --verify LIST\n       Listcheck --correct LIST\n");
    return 2;
}

int CListcheckApp::RunCommand(bool correct, const CString& list, std::string& out)
{
    CommandNotifier notifier;
    NotifierScope scope(&notifier);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    if (!dlg.IsEnabled(IDC_VERIFY)) return 2;
    out += dlg.GetInfoText().str();
    dlg.OnVerify();
    dlg.RunUntilIdle();
    out += dlg.GetLogText().str();
    out += notifier.Take();
    if (correct && dlg.IsShown(IDC_CORRECT) && dlg.IsEnabled(IDC_CORRECT)) {
        const std::vector<int> errors = dlg.GetErrorList();
        dlg.OnCorrect();
        dlg.RunUntilIdle();
        for (const int item : errors) out += (dlg.GetItemText(item, 2) + ": " + dlg.GetItemText(item, 3)).str() + "\n";
        out += notifier.Take();
    }
    return dlg.GetErrorList().empty() ? 0 : 1;
}
