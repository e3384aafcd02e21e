#include "CListcheckApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "CListcheckDlg.h"
#include "CNotifier.h"
#include "CRegistry.h"
#include "CodePage.h"
#include "FileAndSystemUtilities.h"
#include "FailureCause.h"
#include "FileSystem.h"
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

// Text of the code page as the terminal shows it (UTF-8).
std::string Terminal(const std::string& ansi) { return PathTextToUtf8(ansi); }

// The log's lines name files by their Windows paths: each line starting with
// the list's folder names it, from there, as the command line named the list
// ("examples/course/Content.ini: Cannot read the file"). The log is in the
// code page; what is returned is UTF-8.
std::string ShownAsGiven(const std::string& log, const CString& list, const std::string& given)
{
    const int slash = list.ReverseFind('\\');
    if (slash < 0) return Terminal(log);
    const std::string folder = list.Left(slash + 1).str();
    std::string shownFolder;
    if (given.empty()) {
        shownFolder = MapPath(folder.c_str());
    } else if (const size_t end = given.find_last_of('/'); end != std::string::npos) {
        shownFolder = given.substr(0, end + 1);
    } else if (given.size() > 1 && given[1] == ':') {
        return Terminal(log);  // a Windows path given: Windows paths shown
    }
    std::string shown;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        std::string line = log.substr(start, end - start);
        start = end;
        if (line.compare(0, folder.size(), folder) == 0) {
            const size_t colon = line.find(": ", folder.size());
            std::string rest = line.substr(folder.size(), colon == std::string::npos ? std::string::npos
                                                                                    : colon - folder.size());
            for (char& c : rest)
                if (c == '\\') c = '/';
            line = shownFolder + Terminal(rest) +
                   (colon == std::string::npos ? std::string() : Terminal(line.substr(colon)));
        } else {
            line = Terminal(line);
        }
        shown += line;
    }
    return shown;
}

// Prints the progress of a verification through the dialog's changes.
class VerifyProgress {
public:
    VerifyProgress(CListcheckDlg& dlg, const CListcheckApp::Progress& progress)
        : m_dlg(dlg), m_progress(progress), m_start(std::chrono::steady_clock::now()), m_last(m_start)
    {
        if (!m_progress.print) return;
        m_dlg.SetChangeHandler([this](CListcheckDlg::Change what, int, int) {
            if (what == CListcheckDlg::Change::progress) Update();
        });
    }
    VerifyProgress(const VerifyProgress&) = delete;
    VerifyProgress& operator=(const VerifyProgress&) = delete;

private:
    void Update()
    {
        const int done = m_dlg.GetProgressPos() + 1;
        const int total = std::min(m_dlg.GetProgressRange(), m_dlg.GetItemCount());
        for (; m_counted < done && m_counted < total; ++m_counted)
            m_bytes += std::strtoull(m_dlg.GetItemText(m_counted, 1).c_str(), nullptr, 10);
        const auto now = std::chrono::steady_clock::now();
        const auto interval = std::chrono::milliseconds(m_progress.intervalMs);
        if (now - m_last < interval) return;
        m_last = now;
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        const double mb = static_cast<double>(m_bytes) / (1024.0 * 1024.0);
        char line[160];
        std::snprintf(line, sizeof line, "Listcheck: %d of %d files, %.0f MB, %.0f MB/s", std::min(done, total),
                      total, mb, seconds > 0 ? mb / seconds : 0.0);
        m_progress.print(line);
    }

    CListcheckDlg& m_dlg;
    const CListcheckApp::Progress& m_progress;
    std::chrono::steady_clock::time_point m_start, m_last;
    int m_counted = 0;
    unsigned long long m_bytes = 0;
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
    // "--" ends the options: what follows is the list, whatever its name.
    const auto endOfOptions = [&] {
        if (at < argc && std::strcmp(argv[at], "--") == 0) ++at;
    };
    if (at < argc && (std::strcmp(argv[at], "--verify") == 0 || std::strcmp(argv[at], "--correct") == 0)) {
        line.mode = std::strcmp(argv[at], "--verify") == 0 ? CommandLine::verify : CommandLine::correct;
        ++at;
        endOfOptions();
        if (at >= argc) line.mode = CommandLine::usage;
    } else if (at < argc && std::strcmp(argv[at], "--") == 0) {
        endOfOptions();
    } else if (at < argc && argv[at][0] == '-' && argv[at][1] == '-') {
        line.mode = CommandLine::usage;
        return line;
    }
    if (at < argc) {
        line.given = argv[at];
        line.fileName = WindowsPath(argv[at++]);
    }
    if (at < argc) line.mode = CommandLine::usage;
    return line;
}

int CListcheckApp::InitInstance(int argc, const char* const* argv, const WindowRunner& runWindow)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: Listcheck [--] [LIST]\n       Listcheck --verify [--] LIST\n"
                    "       Listcheck --correct [--] LIST\n       Listcheck --version\n"
                    "\n"
                    "Checks the files an .xfl list names against the CRC-32 it holds for each (the\n"
                    "sizes it holds are shown, not compared): in a window, or with --verify for\n"
                    "scripts (the log of the files in error on standard output, progress on standard\n"
                    "error); --correct also stores the CRCs found. \"--\" ends the options.\n"
                    "\n"
                    "exit status: 0 no error left; 1 errors; 2 the list does not load, or bad usage;\n"
                    "3 the corrected list cannot be saved (the list file is left as it was).\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Listcheck %s\n", VELMORA_VERSION);
        return 0;
    }
    const CommandLine line = ParseCommandLine(argc, argv);
    // A usage error touches nothing: the document type is registered by a run.
    if (line.mode != CommandLine::usage && (line.mode != CommandLine::window || runWindow))
        RegisterXflFileType("xfl", GetModulePath(nullptr), "Tallyview", true, 0);
    switch (line.mode) {
    case CommandLine::verify:
    case CommandLine::correct: {
        // A name the code page lacks would be read, and corrected, as another file.
        if (PathTextToUtf8(Utf8ToPathText(line.given)) != line.given) {
            std::fprintf(stderr, "Listcheck: cannot load the list %s: its name has characters code page %u cannot write\n",
                         line.given.c_str(), static_cast<unsigned>(GetACP()));
            return 2;
        }
        std::string out;
        Progress progress;
        progress.print = [](const std::string& text) {
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        };
        ClearFailureCause();
        const int status = RunCommand(line.mode == CommandLine::correct, line.fileName, out, line.given, progress);
        std::fwrite(out.data(), 1, out.size(), stdout);
        if ((status == 0 || status == 1) && line.mode == CommandLine::correct) {
            // The corrected list is committed: what failed after is a warning.
            if (const FailureCause cause = GetFailureCause(); !cause.IsEmpty())
                std::fprintf(stderr, "Listcheck: warning: the list %s: %s\n", line.given.c_str(), cause.reason.c_str());
        }
        if (status == 2 || status == 3) {
            const FailureCause cause = GetFailureCause();
            if (status == 2)
                std::fprintf(stderr, "Listcheck: cannot load the list %s: %s\n", line.given.c_str(),
                             cause.IsEmpty() ? "it is missing or not a file list" : cause.reason.c_str());
            else
                std::fprintf(stderr, "Listcheck: cannot save the list %s: %s; no CRC was stored\n", line.given.c_str(),
                             cause.IsEmpty() ? "the file cannot be written" : cause.reason.c_str());
        }
        return status;
    }
    case CommandLine::window:
        if (runWindow) return runWindow(line.fileName);
        [[fallthrough]];
    case CommandLine::usage:
        break;
    }
    std::fprintf(stderr, "usage: Listcheck [--] [LIST]\n       Listcheck --verify [--] LIST\n"
                         "       Listcheck --correct [--] LIST\n");
    return 2;
}

int CListcheckApp::RunCommand(bool correct, const CString& list, std::string& out, const std::string& given,
                              const Progress& progress)
{
    CommandNotifier notifier;
    NotifierScope scope(&notifier);
    CMessageQueue queue;
    CListcheckDlg dlg(queue);
    dlg.OnInitDialog(list);
    dlg.RunUntilIdle();
    if (!dlg.IsEnabled(IDC_VERIFY)) {
        // The load ran on the dialog's worker: its cause is brought to this thread.
        ClearFailureCause();
        if (!dlg.GetLoadFailure().empty()) SetFailureCause(list, dlg.GetLoadFailure());
        return 2;
    }
    out += Terminal(dlg.GetInfoText().str());
    VerifyProgress meter(dlg, progress);
    dlg.OnVerify();
    dlg.RunUntilIdle();
    dlg.SetChangeHandler(nullptr);
    out += ShownAsGiven(dlg.GetLogText().str(), list, given);
    out += Terminal(notifier.Take());
    // The log was printed: its file in the temporary folder is not kept.
    if (!dlg.GetLogPath().IsEmpty()) static_cast<void>(DeleteFile(dlg.GetLogPath()));
    const bool correctable = dlg.IsShown(IDC_CORRECT) && dlg.IsEnabled(IDC_CORRECT);
    if (correct && !correctable && !dlg.GetErrorList().empty()) {
        // The dialog offers no correction of a list it may not write.
        ClearFailureCause();
        SetFailureCause(list, IsReadOnly(list) ? "it is read-only (its mode has no write permission)"
                                               : "the list cannot be corrected");
        return 3;
    }
    ClearFailureCause();
    if (correct && correctable) {
        const std::vector<int> errors = dlg.GetErrorList();
        dlg.OnCorrect();
        dlg.RunUntilIdle();
        if (dlg.SaveFailed()) {
            // Nothing was corrected: the list file keeps its errors. The box's
            // text is told by the caller, with the cause.
            static_cast<void>(notifier.Take());
            ClearFailureCause();
            SetFailureCause(list, dlg.GetSaveFailure().empty() ? "the file cannot be written" : dlg.GetSaveFailure());
            return 3;
        }
        for (const int item : errors)
            out += Terminal((dlg.GetItemText(item, 2) + ": " + dlg.GetItemText(item, 3)).str()) + "\n";
        ClearFailureCause();
        if (!dlg.GetSaveWarning().empty()) {
            // Saved: the box's text is told by the caller as a warning.
            static_cast<void>(notifier.Take());
            SetFailureCause(list, "saved, but its folder cannot be flushed to disk: " + dlg.GetSaveWarning());
        }
        out += Terminal(notifier.Take());
    }
    return dlg.GetErrorList().empty() ? 0 : 1;
}
