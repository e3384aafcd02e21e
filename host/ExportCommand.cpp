#include "ExportCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CDisciplineInfo.h"
#include "CINIFile.h"
#include "CKeyedObArray.h"
#include "CPackageList.h"
#include "CSaveFile.h"
#include "CWnd.h"
#include "Coursebase.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
#include "FolderLock.h"
#include "FolderTree.h"
#include "InterruptWatch.h"
#include "PathMap.h"
#include "TerminalText.h"

namespace {

// The system's text of the last error, on one line.
std::string LastCause() { return DescribeSystemError(GetLastError()); }

// A path of the command line as the libraries take it: absolute and
// Windows-style.
CString SystemPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
    std::string text = ec ? path : absolute.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return UnmapPath(text);
}

// A number of the command line: decimal, above 0; 0 when it is none.
DWORD Number(const char* text)
{
    if (!text || !*text) return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end || text[0] == '-' || text[0] == '+' || value == 0 || value > 0xFFFFFFFFull) return 0;
    return static_cast<DWORD>(value);
}

// "1,2,3": each 1 to 3, once; false for anything else.
bool Qualities(const char* text, std::vector<BYTE>* out)
{
    out->clear();
    std::string list = text ? text : "";
    if (list.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > '3') return false;
        const BYTE q = static_cast<BYTE>(item[0] - '0');
        for (BYTE seen : *out)
            if (seen == q) return false;
        out->push_back(q);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

int Usage(const std::string& what)
{
    std::fprintf(stderr, "coursehost export: %s (see coursehost export --help)\n", what.c_str());
    return 2;
}

// A file of a folder as the command line names the folder.
std::string ShownFile(std::string folder, const char* name)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "coursehost export: %s\n", what.c_str());
    return 1;
}

// A progress bar that prints each position it is sent.
class PrintedProgress : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == PBM_SETRANGE) m_Highest = HIWORD(static_cast<DWORD>(lParam));
        else if (message == PBM_SETPOS) std::printf("progress: %u of %u\n", static_cast<unsigned>(wParam), m_Highest);
        return 0;
    }

private:
    unsigned m_Highest = 0;
};

// Closes the course at the end.
struct CloseCourse {
    ~CloseCourse() { cgClose(); }
};

// A library's line with the Windows-style folders it was given shown as the
// command line named them: from each such folder on, the path's backslashes
// become slashes (the export's lines hold no other backslash).
std::string ShownLine(std::string line, const std::vector<std::pair<std::string, std::string>>& folders)
{
    // A database named by its connection text is named by its file.
    for (size_t at = line.find("DRIVER={"); at != std::string::npos; at = line.find("DRIVER={", at)) {
        const size_t dbq = line.find("};DBQ=", at);
        if (dbq == std::string::npos) break;
        size_t end = dbq + 6;
        if (end < line.size() && line[end] == '{') {
            // DBQ={path}
            const size_t close = line.find('}', end);
            if (close != std::string::npos) line.erase(close, 1);
            ++end;
        }
        line.erase(at, end - at);
    }
    // Each path that starts with one of the folders, up to the next such
    // path: the folder as shown, the rest with slashes.
    std::vector<std::pair<size_t, size_t>> starts;  // where, which folder
    for (size_t f = 0; f < folders.size(); ++f)
        for (size_t at = line.find(folders[f].first); at != std::string::npos;
             at = line.find(folders[f].first, at + 1))
            starts.emplace_back(at, f);
    std::sort(starts.begin(), starts.end());
    std::string shown;
    size_t from = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        const auto [at, f] = starts[k];
        if (at < from) continue;  // inside a path taken already
        shown.append(line, from, at - from);
        shown += folders[f].second;
        const size_t end = k + 1 < starts.size() ? std::max(starts[k + 1].first, at + folders[f].first.size())
                                                 : line.size();
        for (size_t i = at + folders[f].first.size(); i < end && i < line.size(); ++i)
            shown += line[i] == '\\' ? '/' : line[i];
        from = std::min(end, line.size());
    }
    shown.append(line, std::min(from, line.size()), std::string::npos);
    return shown;
}

// What the command makes in the destination: removed again unless the
// export succeeds, so that a failed export leaves the destination as it was.
// What the root holds is taken under the root's lock, so that nothing another
// run made is taken for this one's; the folders made for the root go last,
// and only while empty, once the lock is let go.
class MadeForExport {
public:
    MadeForExport(const CString& root, const CString& package, const CString& mark)
        : m_root(root), m_package(package), m_mark(mark)
    {
    }
    ~MadeForExport()
    {
        if (!m_kept) {
            static_cast<void>(UndoInside());
            static_cast<void>(UndoFolders());
        }
    }
    MadeForExport(const MadeForExport&) = delete;
    MadeForExport& operator=(const MadeForExport&) = delete;

    // Makes the missing folders of the root, each found missing by this run
    // (one another run makes meanwhile is its own); an interrupt from then
    // on removes the uppermost. False with the last error set.
    bool MakeRoot()
    {
        std::vector<CString> missing;  // uppermost last
        for (CString f = m_root.Left(m_root.GetLength() - 1); !f.IsEmpty() && !PathFileExists(f);) {
            missing.push_back(f);
            const int cut = f.ReverseFind('\\');
            if (cut <= 0) break;
            f = f.Left(cut);
        }
        DWORD failure = ERROR_SUCCESS;
        CString top;
        m_rootUndo = InterruptUndo::Made([&]() -> std::string {
            for (auto f = missing.rbegin(); f != missing.rend(); ++f) {
                if (CreateDirectory(*f)) {
                    if (top.IsEmpty()) top = *f;
                    m_madeFolders.insert(m_madeFolders.begin(), *f);
                } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
                    failure = GetLastError();
                    break;
                }
            }
            return top.str();
        });
        if (!top.IsEmpty() && !m_rootUndo) failure = GetLastError();
        if (failure == ERROR_SUCCESS) return true;
        static_cast<void>(UndoFolders());  // the failure to make one is what is told
        SetLastError(failure);
        return false;
    }
    // Takes what the root holds, under its lock; false (Unkept names it)
    // when an interrupt could not remove what this run is to make.
    bool Survey()
    {
        m_hadIni = FileExists(m_root + "Content.ini");
        m_hadClasses = PathFileExists(m_root + "Classes");
        m_hadPackage = PathFileExists(m_package);
        m_hadMark = FileExists(m_mark);
        m_surveyed = true;
        if (m_rootUndo) return true;  // the root goes whole
        for (const CString& path : Inside()) {
            std::unique_ptr<InterruptUndo> undo = InterruptUndo::Keep(path.c_str());
            if (!undo) {
                m_unkept = path;
                return false;
            }
            m_undos.push_back(std::move(undo));
        }
        return true;
    }
    void Keep()
    {
        m_undos.clear();
        m_rootUndo.reset();
        m_kept = true;
    }
    // A path an interrupt could not remove: nothing may be made then.
    const CString& Unkept() const { return m_unkept; }

    // Removes what this run made in the root (the mark last, and only when
    // the rest went); empty, or what could not be removed and why.
    std::string UndoInside()
    {
        if (!m_surveyed || m_undone) return {};
        m_undone = true;
        std::string failed;
        for (const CString& path : Inside()) {
            const bool folder = path.Right(1) == "\\";
            const CString name = folder ? path.Left(path.GetLength() - 1) : path;
            if (path == m_mark && !failed.empty()) break;
            if (!PathFileExists(name)) continue;
            if (folder ? DeleteFolderTree(name, true) : DeleteFile(name)) continue;
            if (failed.empty()) failed = MapPath(name.c_str()) + ": " + DescribeSystemError(GetLastError());
        }
        return failed;
    }
    // The folders this run made for the root, each while it is empty (one
    // that another run put something in is its own); empty, or the folder
    // that could not be removed and why.
    [[nodiscard]] std::string UndoFolders()
    {
        std::string failed;
        for (const CString& folder : m_madeFolders) {
            if (RemoveDirectory(folder)) continue;
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) continue;
            if (code != ERROR_DIR_NOT_EMPTY) failed = MapPath(folder.c_str()) + ": " + DescribeSystemError(code);
            break;
        }
        m_madeFolders.clear();
        return failed;
    }

private:
    // What this run makes in the root, the mark last: folders end with a backslash.
    std::vector<CString> Inside() const
    {
        std::vector<CString> made;
        if (!m_hadPackage) made.push_back(m_package);
        if (!m_hadIni) made.push_back(m_root + "Content.ini");
        if (!m_hadClasses) made.push_back(m_root + "Classes\\");
        if (!m_hadMark) made.push_back(m_mark);
        return made;
    }

    CString m_root, m_package, m_mark, m_unkept;
    bool m_hadIni = true, m_hadClasses = true, m_hadPackage = true, m_hadMark = true;
    bool m_surveyed = false;
    std::vector<CString> m_madeFolders;  // the root first, then the folders above it
    bool m_kept = false;
    bool m_undone = false;
    // An interrupted export is undone as a failed one is.
    std::unique_ptr<InterruptUndo> m_rootUndo;
    std::vector<std::unique_ptr<InterruptUndo>> m_undos;
};

}  // namespace

void PrintExportHelp(FILE* out)
{
    std::fprintf(out,
                 "usage: coursehost export COURSE DISCIPLINE PACKAGE... --to DIR [--quality 1,2,3]\n"
                 "  exports the packages (numbers of the discipline's Content.mdb) of discipline\n"
                 "  DISCIPLINE of the course folder COURSE into DIR, with the media of the\n"
                 "  qualities listed (default: 1,2,3)\n"
                 "\n"
                 "What it writes in DIR (made when missing), for discipline 1:\n"
                 "  DIR/D001/        the package: Content.mdb, the resources and their media,\n"
                 "                   info files, offline copies, partial glossary and grammar,\n"
                 "                   lesson data; a DIR/D001 with a Content.mdb is refused\n"
                 "  DIR/Classes/     the classification's set files\n"
                 "  DIR/Content.ini  when DIR has none (one it has must list DISCIPLINE with\n"
                 "                   Type 0); the offline copies of every discipline it lists\n"
                 "                   are written again\n"
                 "  DIR/D001.incomplete, DIR/.export.lock\n"
                 "                   while the export runs: the mark of an export not yet\n"
                 "                   whole, and the lock that refuses a second export into DIR;\n"
                 "                   an export that finds a mark left by a run that stopped\n"
                 "                   (a crash, a power cut) says so and makes nothing\n"
                 "A media file that a resource names and that is missing, unreadable or not a\n"
                 "file fails the export.\n"
                 "\n"
                 "exit status: 0 exported; 1 the export failed (its lines on standard error; what\n"
                 "it made in DIR is removed again); 2 bad usage; 130 interrupted (Ctrl-C: what it\n"
                 "made in DIR is removed).\n");
}

std::string WriteRootContentIni(const CString& root, const std::vector<ExportedDiscipline>& disciplines)
{
    const CString path = root + "Content.ini";
    if (FileExists(path)) return {};
    CINIFile ini;
    bool written = ini.AddSection("Common");
    for (size_t i = 0; written && i < disciplines.size(); ++i) {
        CString section, number;
        section.Format("%03d", static_cast<int>(i + 1));
        written = ini.AddSection(section);
        number.Format("%lu", disciplines[i].id);
        written = written && ini.SetString("Discipline", number) && ini.SetString("Type", "0");
        number.Format("%lu", disciplines[i].param);
        written = written && ini.SetString("Param", number);
    }
    if (written && ini.Save(path)) return {};
    const std::string cause = LastCause();
    return "cannot write the root's Content.ini " + MapPath(path.c_str()) + ": " + cause;
}

std::string ShownProblem(const std::string& line, const std::vector<std::pair<std::string, std::string>>& folders)
{
    // The library's lines are in the ANSI code page.
    return ToTerminal(CString(ShownLine(line, folders).c_str()));
}

bool ExportPackages(DWORD discipline, const std::vector<DWORD>& packages, const std::vector<BYTE>& qualities,
                    const CString& root, bool progress, std::vector<std::string>* problems)
{
    CxArray<DWORD> ids;
    for (DWORD id : packages) ids.Add(id);
    CxArray<BYTE> levels;
    for (BYTE q : qualities) levels.Add(q);
    PrintedProgress bar;
    CString errors;
    const bool exported = cgExportPackage(discipline, ids, levels, root, progress ? &bar : nullptr, &errors);
    const std::string text = errors.c_str();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) problems->push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return exported;
}

int ExportCommand(int argc, char** argv)
{
    std::vector<std::string> positional;
    const char* to = nullptr;
    const char* quality = "1,2,3";
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (!options) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            PrintExportHelp();
            return 0;
        }
        if (arg == "--to" || arg == "--quality") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            (arg == "--to" ? to : quality) = argv[++i];
        } else if (arg.compare(0, 5, "--to=") == 0) {
            to = argv[i] + 5;
        } else if (arg.compare(0, 10, "--quality=") == 0) {
            quality = argv[i] + 10;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 3) return Usage("give the course folder, the discipline and at least one package");
    if (!to || !*to) return Usage("give the destination folder with --to DIR");
    const DWORD discipline = Number(positional[1].c_str());
    if (!discipline) return Usage("the discipline '" + positional[1] + "' is not a number above 0");
    std::vector<DWORD> packages;
    for (size_t i = 2; i < positional.size(); ++i) {
        const DWORD package = Number(positional[i].c_str());
        if (!package) return Usage("the package '" + positional[i] + "' is not a number above 0");
        packages.push_back(package);
    }
    std::vector<BYTE> qualities;
    if (!Qualities(quality, &qualities)) return Usage(std::string("--quality takes 1, 2 and 3, comma-separated, not '") + quality + "'");

    // A name the code page lacks would be written as '?': another folder.
    for (const std::string& path : {positional[0], std::string(to)}) {
        std::string text;
        if (!CommandLinePath(path, text)) return Fail(UnwritablePath(path));
    }

    // The course and its discipline.
    const CString course = SystemPath(positional[0]) + "\\";
    if (!FileExists(course + "Content.ini"))
        return Fail("no Content.ini in " + positional[0] + ": it is not a course folder");
    // What went wrong in reads and saves of course files that were done all
    // the same (a folder's lock file that could not be removed), told when
    // the run ends.
    struct WarningsTold {
        ~WarningsTold()
        {
            for (const FailureCause& warning : TakeWarnings())
                std::fprintf(stderr, "coursehost export: warning: %s %s\n", MapPath(warning.file.c_str()).c_str(),
                             warning.reason.c_str());
        }
    } warnings;
    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    ClearFailureCause();
    const bool listed = cgGetDisciplines(course, &disciplines);
    // A Content.ini that cannot be read: the file and the reason.
    if (const FailureCause cause = GetFailureCause();
        !listed && !cause.IsEmpty() && cause.file.CompareNoCase(course + "Content.ini") == 0)
        return Fail("cannot read " + ShownFile(positional[0], "Content.ini") + ": " + cause.reason);
    const CDisciplineInfo* info = disciplines.Find(discipline);
    if (!info) {
        std::string known;
        for (DWORD i = 0; i < disciplines.GetCount(); ++i)
            known += (i ? ", " : "") + std::to_string(disciplines.GetKeyAt(i));
        return Fail("the course has no discipline " + std::to_string(discipline) +
                    (known.empty() ? std::string(listed ? "" : " (its Content.ini cannot be read whole)")
                                   : " (its disciplines: " + known + ")"));
    }
    if (info->m_byType != 0)
        return Fail("discipline " + std::to_string(discipline) + " is only listed (Type " +
                    std::to_string(info->m_byType) + "): it has no content to export");

    CloseCourse close;
    // The database as the command line names its folder.
    CString databaseName, databaseWin;
    databaseName.Format("D%03lu/Content.mdb", discipline);
    databaseWin.Format("%sD%03lu\\Content.mdb", course.c_str(), discipline);
    std::string database = positional[0];
    while (database.size() > 1 && database.back() == '/') database.pop_back();
    database += "/" + databaseName.str();
    // The cause, naming its file where that is another than the database.
    const auto why = [&](const FailureCause& cause) {
        if (cause.IsEmpty()) return std::string();
        const bool other = !cause.file.IsEmpty() && cause.file.CompareNoCase(databaseWin) != 0;
        return ": " + (other ? MapPath(cause.file.c_str()) + ": " : std::string()) + cause.reason;
    };
    ClearFailureCause();
    if (!cgOpen_Database(course, discipline))
        return Fail("cannot open discipline " + std::to_string(discipline) + " of " + positional[0] +
                    " with its database " + database + why(GetFailureCause()));

    // Every package named is one of the database: nothing is made for a
    // package it lacks.
    ClearFailureCause();
    CPackageList known;
    if (!cgGetPackages(discipline, &known))
        return Fail("cannot read the packages of " + database + why(GetFailureCause()));
    for (DWORD id : packages) {
        if (known.Find(id)) continue;
        std::string listed;
        for (DWORD i = 0; i < known.GetCount(); ++i) listed += (i ? ", " : "") + std::to_string(known.GetKeyAt(i));
        return Fail("discipline " + std::to_string(discipline) + " has no package " + std::to_string(id) +
                    (listed.empty() ? std::string(" (it has none)") : " (its packages: " + listed + ")"));
    }

    // The destination root, its package folder and its Content.ini; the
    // messages name them as the command line did.
    const CString root = SystemPath(to) + "\\";
    CString package, name;
    package.Format("%sD%03lu\\", root.c_str(), discipline);
    std::string shownRoot = to;
    while (shownRoot.size() > 1 && shownRoot.back() == '/') shownRoot.pop_back();
    name.Format("D%03lu", discipline);
    const std::string shown = shownRoot + "/" + name.c_str();
    // A folder of the destination's path that is a file, or not a folder:
    // named, before anything is made.
    {
        std::error_code ec;
        std::filesystem::path part;
        for (const auto& piece : std::filesystem::path(to) / name.c_str()) {
            part /= piece;
            const std::filesystem::file_status status = std::filesystem::status(part, ec);
            if (std::filesystem::is_regular_file(status))
                return Fail("cannot make the folder " + shown + ": " + part.string() + " is a file, not a folder");
            if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
                return Fail("cannot make the folder " + shown + ": " + part.string() + " is " +
                            (std::filesystem::is_fifo(status) ? "a FIFO (named pipe)" : "a special file") +
                            ", not a folder");
        }
    }

    // The root is made when missing, then locked: one export at a time
    // works in it, and another is refused at once.
    const CString mark = root + name + ".incomplete";
    const std::string shownMark = shown + ".incomplete";
    MadeForExport made(root, package, mark);
    if (!made.MakeRoot()) {
        made.Keep();
        return Fail("cannot make the folder " + shown + ": " + LastCause());
    }
    FolderLock lock;
    const std::string shownLock = shownRoot + "/.export.lock";
    // The lock let go; a lock file that could not be removed is named.
    const auto release = [&]() {
        if (!lock.Release())
            std::fprintf(stderr, "coursehost export: warning: %s is left behind: it cannot be removed: %s\n",
                         shownLock.c_str(), LastCause().c_str());
    };
    // A failure from here on: what this run made in the root goes while the
    // lock is held, the folders it made for the root after; what stays is
    // named.
    const auto failInRoot = [&](const std::string& what) {
        const std::string left = made.UndoInside();
        release();
        const std::string folder = made.UndoFolders();
        made.Keep();
        if (!left.empty())
            std::fprintf(stderr, "coursehost export: warning: cannot remove what the failed export made: %s%s\n",
                         left.c_str(),
                         FileExists(mark) ? (" (" + shownMark + " marks " + shown + " as incomplete)").c_str() : "");
        if (!folder.empty())
            std::fprintf(stderr, "coursehost export: warning: cannot remove the folder the failed export made: %s\n",
                         folder.c_str());
        return Fail(what);
    };
    if (!lock.Lock(root + ".export.lock", FolderLock::exclusive, 0)) {
        const DWORD code = GetLastError();
        // Another run may be at work in a root this one made: only empty folders go.
        made.Keep();
        if (const std::string folder = made.UndoFolders(); !folder.empty())
            std::fprintf(stderr, "coursehost export: warning: cannot remove the folder this run made: %s\n",
                         folder.c_str());
        if (code == ERROR_LOCK_VIOLATION)
            return Fail("another export into " + shownRoot + " is running (it holds " + shownRoot +
                        "/.export.lock): wait for its end, or export into another folder");
        return Fail("cannot lock " + shownRoot + "/.export.lock for the export: " + DescribeSystemError(code));
    }
    if (!made.Survey())
        return failInRoot("cannot export into " + shown + ": " + MapPath(made.Unkept().c_str()) +
                          " could not be removed on an interrupt: " + DescribeSystemError(GetLastError()));
    // An earlier export that stopped before its end (a crash, a power cut)
    // left its mark: it is not taken for a whole one, nor added to.
    if (FileExists(mark))
        return failInRoot(shown + " is an incomplete export: an earlier export into " + shownRoot +
                          " stopped before its end (" + shownMark + " says so); remove " + shown + " and " +
                          shownMark + ", then export again");
    // The library cannot add to a package database it made before.
    if (FileExists(package + "Content.mdb"))
        return failInRoot(shown + " holds an export already (its Content.mdb); export into another folder");
    // The export writes no Content.ini: one the root has already must list
    // the discipline, or the export could not be opened there.
    if (FileExists(root + "Content.ini")) {
        const std::string ini = shownRoot + "/Content.ini";
        CKeyedObArray<DWORD, CDisciplineInfo> listedThere;
        ClearFailureCause();
        if (!cgGetDisciplines(root, &listedThere) && !listedThere.GetCount()) {
            const FailureCause cause = GetFailureCause();
            const bool itself = cause.file.CompareNoCase(root + "Content.ini") == 0;
            return failInRoot("cannot read " + ini + ", the destination's course list" +
                              (itself && !cause.IsEmpty() ? ": " + cause.reason : std::string()));
        }
        const CDisciplineInfo* there = listedThere.Find(discipline);
        if (!there || there->m_byType != 0)
            return failInRoot(ini + " does not list discipline " + std::to_string(discipline) +
                              " with content (Type 0), so the export could not be opened there; export into another "
                              "folder, or add the discipline to that file first");
    }
    // The mark, saved before anything else is made, goes last.
    const std::string markText = "coursehost export of discipline " + std::to_string(discipline) + " into " +
                                 name.str() + " began and has not ended: " + name.str() + " is incomplete.\r\n";
    if (!SaveFileWhole(mark, markText.data(), markText.size()))
        return failInRoot("cannot write " + shownMark + ": " + LastCause());
    if (!DirectoryExists(package) && !CreateDirectoryPath(package))
        return failInRoot("cannot make the folder " + shown + ": " + LastCause());
    if (const std::string failed = WriteRootContentIni(root, {{discipline, info->m_dwParam}}); !failed.empty())
        return failInRoot(failed);

    std::vector<std::string> problems;
    const bool exported = ExportPackages(discipline, packages, qualities, root, true, &problems);
    // The two folders as the command line named them.
    std::string destination = to, source = positional[0];
    for (std::string* folder : {&destination, &source}) {
        while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
        if (folder->empty() || folder->back() != '/') *folder += '/';
    }
    const std::vector<std::pair<std::string, std::string>> folders = {{root.str(), destination},
                                                                       {course.str(), source}};
    for (const std::string& line : problems) std::fprintf(stderr, "error: %s\n", ShownProblem(line, folders).c_str());
    if (!exported)
        return failInRoot("the export into " + shown + " failed with " + std::to_string(problems.size()) +
                          " problem(s)");
    // What was printed must have reached standard output before the export
    // is taken as whole: a run whose progress was lost is undone, not kept
    // with a failure that a retry would meet as "holds an export already".
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int err = errno;
        return failInRoot(std::string("cannot write to standard output: ") + std::strerror(err));
    }
    // Whole and on disk: the mark goes.
    if (!DeleteFile(mark)) return failInRoot("cannot remove " + shownMark + ": " + LastCause());
    made.Keep();
    InterruptsEndWith(0);
    std::printf("exported: %zu package(s) of discipline %lu into %s\n", packages.size(),
                static_cast<unsigned long>(discipline), shown.c_str());
    // The export is whole: a lock file left after it is only named.
    release();
    return 0;
}
