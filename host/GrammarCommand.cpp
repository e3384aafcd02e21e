/*
 * Runs one text through a grammar-corrector plug-in and prints what it finds. The command line is
 * read as PLUGIN, CODE and TEXT, and TEXT must convert exactly to the active ANSI code page. The
 * plug-in library is loaded from the plug-in folder, and its exported factory makes a corrector
 * for CODE. That corrector is opened, then checked either directly or through a hidden window that
 * receives a completion message. Its errors are filtered and printed: all of them on success, or
 * those found before the failure. The library is freed on every path after loading, and the
 * function returns 0, 1 or 2 as the help describes.
 */
#include "GrammarCommand.h"

#include <cstring>
#include <string>
#include <vector>

#include "CGrammaticalCorrector.h"
#include "CodePage.h"
#include "FailureCause.h"
#include "ModuleLoader.h"
#include "PathMap.h"
#include "TerminalText.h"
#include "WindowMessages.h"

namespace {

// Exit code 2 for a mistake in how the command was called, with a pointer to the help.
int Usage(const std::string& what)
{
    std::fprintf(stderr, "coursehost grammar: %s (see coursehost grammar --help)\n", what.c_str());
    return 2;
}

// Defaults to exit code 1; argument-count mistakes pass 2 so that they count as usage errors while
// still giving their own wording.
int Fail(const std::string& what, int rc = 1)
{
    std::fprintf(stderr, "coursehost grammar: %s\n", what.c_str());
    return rc;
}

// Prints the totals line first, then one line per error numbered from 1, in the corrector's order.
// Text and message go through ToQuotedLine before being put between quotes.
void PrintErrors(CGrammaticalCorrector& corrector)
{
    std::printf("sentences: %d, words: %d, errors: %d\n", corrector.GetSentenceCount(), corrector.GetWordCount(),
                corrector.GetErrorCount());
    for (int i = 0; i < corrector.GetErrorCount(); ++i)
        std::printf("error %d: start %d, length %d, code 0x%x, text \"%s\", message \"%s\"\n", i + 1,
                    corrector.GetErrorStart(i), corrector.GetErrorLength(i),
                    static_cast<unsigned>(corrector.GetErrorCode(i)), ToQuotedLine(corrector.GetErrorText(i)).c_str(),
                    ToQuotedLine(corrector.GetErrorMessage(i)).c_str());
}

// Gives every message the default handling: the window exists only as the target of the completion
// message.
LRESULT QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// The check on a worker thread: true when its message says it succeeded.
bool CheckOnAWorker(CGrammaticalCorrector& corrector, const std::string& text)
{
    // The result of registering the class is not looked at; only the window's creation is checked.
    const WNDCLASS wc = {0, QuietWindowProc, "CoursehostGrammarWindow"};
    (void)RegisterClass(&wc);
    const HWND window = CreateWindowEx(0, "CoursehostGrammarWindow", "", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
    if (!window) return false;
    // The message id handed to the corrector. GetMessage below waits for that id on this window
    // only, so other traffic does not end the wait.
    const UINT done = WM_APP + 1;
    bool result = false;
    if (corrector.Check(text.c_str(), window, done)) {
        MSG msg{};
        // GetMessage returns 0 on WM_QUIT and -1 on error, and both give false. A wParam of 1 on
        // the completion message means the check succeeded.
        result = GetMessage(&msg, window, done, done) > 0 && msg.wParam == 1;
    }
    (void)DestroyWindow(window);
    return result;
}

}  // namespace

void PrintGrammarHelp(FILE* out)
{
    std::fprintf(out,
                 "usage: coursehost grammar PLUGIN CODE TEXT [--thread]\n"
                 "\n"
                 "Checks TEXT through the corrector plug-in PLUGIN (GrammarMulti, GrammarEnglish\n"
                 "or GrammarItalian, from the plug-in folder) for the language CODE (FRA, ESP,\n"
                 "ANG, AME, ANG_IZE, ITA), and prints each error left after the plug-in's\n"
                 "filter: its start, length, code, text and message.\n"
                 "\n"
                 "  --thread   check on a worker thread, as with a window to notify\n"
                 "\n"
                 "Exit status: 0 checked; 1 the corrector did not open or check (the errors\n"
                 "found before the sentence that failed are printed, then that sentence and\n"
                 "why) or TEXT has characters the code page lacks; 2 bad usage or no such\n"
                 "plug-in or language; 130 interrupted (Ctrl-C). A TEXT that begins with '-'\n"
                 "goes after --.\n");
}

int GrammarCommand(int argc, char** argv)
{
    bool threaded = false;
    std::vector<std::string> args;
    bool options = true;
    // After "--" every argument is positional, so a TEXT such as "-x" can be given.
    for (int i = 0; i < argc; ++i) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
            continue;
        }
        if (!options) {
            args.emplace_back(argv[i]);
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintGrammarHelp();
            return 0;
        }
        // A lone "-" has no second character and so becomes an argument. Example: "GrammarMulti
        // FRA -x" is refused as an unknown option, while "GrammarMulti FRA '-un mot'" is kept as
        // TEXT because it holds a blank.
        if (!std::strcmp(argv[i], "--thread")) threaded = true;
        // After PLUGIN and CODE a word with a blank is a TEXT; one word
        // beginning with '-' is taken for a mistyped option.
        else if (argv[i][0] == '-' && argv[i][1] && (args.size() < 2 || !std::strpbrk(argv[i], " \t\n")))
            return Usage(std::string("unknown option ") + argv[i]);
        else args.emplace_back(argv[i]);
    }
    // One line, no help: the usual slip is a TEXT of several words left unquoted.
    if (args.size() < 3) {
        // Indexed from args.size(), so only the missing names are listed. Example: with one
        // argument the message is "CODE and TEXT missing".
        static const char* const kNames[] = {"PLUGIN", "CODE", "TEXT"};
        std::string missing;
        for (size_t i = args.size(); i < 3; ++i) missing += std::string(missing.empty() ? "" : " and ") + kNames[i];
        return Fail(missing + " missing (usage: coursehost grammar PLUGIN CODE TEXT [--thread])", 2);
    }
    // The count is of the words after PLUGIN and CODE. Example: five arguments give "3 given".
    if (args.size() > 3)
        return Fail("one TEXT expected, " + std::to_string(args.size() - 2) +
                        " given: put a text of several words in quotes",
                    2);
    // '?' would stand for what the code page lacks, and the check would be of another text.
    std::string ansiText;
    // This exits with 1 rather than 2, and the message names the active code page from GetACP.
    if (!ExactAnsi(args[2], ansiText))
        return Fail("TEXT has characters code page " + std::to_string(GetACP()) + " cannot write");
    std::string plugin = args[0];
    // "GrammarMulti.so" is taken as "GrammarMulti". A name of exactly ".so" is not stripped,
    // because the size must exceed 3.
    if (plugin.size() > 3 && plugin.compare(plugin.size() - 3, 3, ".so") == 0) plugin.resize(plugin.size() - 3);
    // Only a bare name is accepted; a slash, backslash or drive colon would make it a path.
    if (plugin.empty() || plugin.find_first_of("/\\:") != std::string::npos)
        return Usage("PLUGIN is a plug-in's name, such as GrammarMulti");
    const CString path = GetPluginPath(plugin.c_str());
    HMODULE library = LoadLibrary(path);
    if (!library) return Usage("no plug-in " + plugin + " (" + MapPath(path) + ")");
    // A missing factory means the library is not a corrector plug-in. A null corrector means the
    // language is not served. In both cases the library is freed before the exit with code 2.
    const auto create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(library, kNewGrammaticalCorrectorName);
    CGrammaticalCorrector* corrector = create ? create(args[1].c_str()) : nullptr;
    if (!corrector) {
        (void)FreeLibrary(library);
        return create ? Usage(plugin + " serves no language " + args[1]) : Usage(plugin + " is not a corrector plug-in");
    }
    int rc = 0;
    const std::string& text = ansiText;
    // Cleared before opening, so a cause read after a failed check belongs to this run.
    ClearFailureCause();
    if (!corrector->Open()) {
        rc = Fail("the corrector did not open (status " + std::to_string(corrector->GetLastStatus()) + ")");
    } else if (!(threaded ? CheckOnAWorker(*corrector, text) : corrector->Check(text.c_str(), nullptr, 0))) {
        // What was found before the failure is shown, then where it failed.
        const int status = corrector->GetLastStatus();
        // Status and cause are taken first, before FilterErrors and printing run.
        const FailureCause cause = GetFailureCause();
        corrector->FilterErrors();
        if (corrector->GetErrorCount() > 0) PrintErrors(*corrector);
        // Flushing puts the printed errors ahead of the failure message on standard error when
        // both reach one terminal.
        std::fflush(stdout);
        std::string why;
        // why becomes ": FILE: reason", or ": reason" when the cause names no file.
        if (!cause.IsEmpty())
            why = ": " + (cause.file.IsEmpty() ? std::string() : MapPath(cause.file) + ": ") + cause.reason;
        rc = Fail("the check failed (status " + std::to_string(status) + ")" + why);
    } else {
        corrector->FilterErrors();
        // The totals line is printed on success even when no error is left.
        PrintErrors(*corrector);
    }
    // The plug-in deletes its correctors as it unloads.
    (void)FreeLibrary(library);
    // 0 on success, 1 when opening or checking failed.
    return rc;
}
