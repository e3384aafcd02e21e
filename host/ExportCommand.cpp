#include "ExportCommand.h"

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
#include "CWnd.h"
#include "Coursebase.h"
#include "FailureCause.h"
#include "FileAndSystemUtilities.h"
#include "FileSystem.h"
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
    for (const auto& [windows, shown] : folders) {
        for (size_t at = line.find(windows); at != std::string::npos; at = line.find(windows, at)) {
            line.replace(at, windows.size(), shown);
            at += shown.size();
            for (size_t i = at; i < line.size(); ++i)
                if (line[i] == '\\') line[i] = '/';
        }
    }
    return line;
}

// What the command makes in the destination before the export: removed
// again unless the export succeeds, so that a failed export leaves the
// destination as it was.
class MadeForExport {
public:
    MadeForExport(const CString& root, const CString& package)
        : m_root(root), m_package(package), m_hadIni(FileExists(root + "Content.ini")),
          m_hadClasses(PathFileExists(root + "Classes"))
    {
        // The uppermost folder of the package's path that is missing.
        for (CString f = package.Left(package.GetLength() - 1); !f.IsEmpty() && !PathFileExists(f);) {
            m_firstMissing = f;
            const int cut = f.ReverseFind('\\');
            if (cut <= 0) break;
            f = f.Left(cut);
        }
        for (const CString& path : Made()) {
            std::unique_ptr<InterruptUndo> undo = InterruptUndo::Keep(path.c_str());
            if (!undo) {
                m_unkept = path;
                break;
            }
            m_undos.push_back(std::move(undo));
        }
    }
    ~MadeForExport()
    {
        if (!m_kept) Undo();
        m_undos.clear();
    }
    MadeForExport(const MadeForExport&) = delete;
    MadeForExport& operator=(const MadeForExport&) = delete;

    void Keep()
    {
        m_undos.clear();
        m_kept = true;
    }
    // A path an interrupt could not remove: nothing may be made then.
    const CString& Unkept() const { return m_unkept; }

private:
    // What a failed export removes: a folder it made above the package's, or
    // the package's folder, Content.ini and Classes when it made them.
    std::vector<CString> Made() const
    {
        if (!m_firstMissing.IsEmpty() && m_firstMissing.GetLength() < m_package.GetLength() - 1)
            return {m_firstMissing};
        std::vector<CString> made;
        if (!m_firstMissing.IsEmpty()) made.push_back(m_package);
        if (!m_hadIni) made.push_back(m_root + "Content.ini");
        if (!m_hadClasses) made.push_back(m_root + "Classes");
        return made;
    }

    void Undo() const
    {
        for (const CString& path : Made()) {
            if (path == m_root + "Content.ini") static_cast<void>(DeleteFile(path));
            else static_cast<void>(DeleteFolderTree(path, true));
        }
    }

    CString m_root, m_package, m_firstMissing, m_unkept;
    bool m_hadIni, m_hadClasses;
    bool m_kept = false;
    // An interrupted export is undone as a failed one is.
    std::vector<std::unique_ptr<InterruptUndo>> m_undos;
};

}  // namespace

void PrintExportHelp(FILE* out)
{
    std::fprintf(out,
                 "usage: coursehost export COURSE DISCIPLINE PACKAGE... --to DIR [--quality 1,2,3]\n"
                 "  exports the packages (numbers of the discipline's Content.mdb) of discipline\n"
                 "  DISCIPLINE of the course folder COURSE into DIR\\D<discipline>\\ (DIR is made\n"
                 "  when missing and gets a Content.ini when it has none; one it has must list\n"
                 "  DISCIPLINE with Type 0), with the media of the qualities listed (default:\n"
                 "  1,2,3)\n"
                 "\n"
                 "exit status: 0 exported; 1 the export failed (its lines on standard error; what\n"
                 "it made in DIR is removed again); 2 bad usage.\n");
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
    return "cannot write the root's Content.ini: " + LastCause();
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
    // The export writes no Content.ini: one the root has already must list
    // the discipline, or the export could not be opened there.
    if (FileExists(root + "Content.ini")) {
        const std::string ini = shownRoot + "/Content.ini";
        CKeyedObArray<DWORD, CDisciplineInfo> listedThere;
        ClearFailureCause();
        if (!cgGetDisciplines(root, &listedThere) && !listedThere.GetCount()) {
            const FailureCause cause = GetFailureCause();
            const bool itself = cause.file.CompareNoCase(root + "Content.ini") == 0;
            return Fail("cannot read " + ini + ", the destination's course list" +
                        (itself && !cause.IsEmpty() ? ": " + cause.reason : std::string()));
        }
        const CDisciplineInfo* there = listedThere.Find(discipline);
        if (!there || there->m_byType != 0)
            return Fail(ini + " does not list discipline " + std::to_string(discipline) +
                        " with content (Type 0), so the export could not be opened there; export into another "
                        "folder, or add the discipline to that file first");
    }
    // A folder of the destination's path that is a file: named, before anything is made.
    {
        std::error_code ec;
        std::filesystem::path part;
        for (const auto& piece : std::filesystem::path(to) / name.c_str()) {
            part /= piece;
            const std::filesystem::file_status status = std::filesystem::status(part, ec);
            if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
                return Fail("cannot make the folder " + shown + ": " + part.string() + " is a file, not a folder");
        }
    }
    // The library cannot add to a package database it made before.
    if (FileExists(package + "Content.mdb"))
        return Fail(shown + " holds an export already (its Content.mdb); export into another folder");
    MadeForExport made(root, package);
    if (!made.Unkept().IsEmpty()) {
        made.Keep();  // nothing made yet: nothing to undo
        return Fail("cannot export into " + shown + ": " + MapPath(made.Unkept().c_str()) +
                    " could not be removed on an interrupt: " + DescribeSystemError(GetLastError()));
    }
    if (!DirectoryExists(package) && !CreateDirectoryPath(package))
        return Fail("cannot make the folder " + shown + ": " + LastCause());
    if (const std::string failed = WriteRootContentIni(root, {{discipline, info->m_dwParam}}); !failed.empty())
        return Fail(failed);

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
    if (!exported) {
        return Fail("the export into " + shown + " failed with " + std::to_string(problems.size()) + " problem(s)");
    }
    made.Keep();
    InterruptsEndWith(0);
    std::printf("exported: %zu package(s) of discipline %lu into %s\n", packages.size(),
                static_cast<unsigned long>(discipline), shown.c_str());
    return 0;
}
