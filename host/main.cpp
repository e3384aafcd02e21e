// coursehost: stands in for the course host application. It loads the course
// and the learner's folder and drives the libraries through a learner's activity.
#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "CDestination.h"
#include "CDiagnosis.h"
#include "CDiagnosisInt.h"
#include "CFile.h"
#include "CINIFile.h"
#include "CLessonsData.h"
#include "CPackageList.h"
#include "CPackageTranslationList.h"
#include "CResourceInfos.h"
#include "CTestableData.h"
#include "CVelmoraParms.h"
#include "ConjugateCommand.h"
#include "DemoResources.h"
#include "ExportCommand.h"
#include "GrammarCommand.h"
#include "HarnessCommand.h"
#include "PageCommand.h"
#include "SpeechCommand.h"
#include "MailboxCommand.h"
#include "RecordedActivity.h"
#include "RecordingFile.h"
#include "ScratchFolder.h"
#include "InterruptWatch.h"
#include "MailCommand.h"
#include "FileAndSystemUtilities.h"
#include "TerminalText.h"
#include "OutputFile.h"
#include "Coursebase.h"
#include "Evt.h"
#include "FolderTree.h"
#include "Process.h"
#include "SystemFolders.h"
#include "VelmoraKeys.h"
#include "AtomicFile.h"
#include "CCairoDC.h"
#include "CodePage.h"
#include "Dictbridge.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "PathMap.h"
#include "ModuleLoader.h"

namespace {

void PrintHelp()
{
    std::printf(
        "usage: coursehost COMMAND [ARGUMENTS]\n"
        "\n"
        "commands:\n"
        "  demo [FOLDER]   a learner's activity on the sample course in FOLDER (default:\n"
        "                  examples), which holds course/ and learner/\n"
        "  conjugate LANG VERB [MODE [TENSE]] [OPTIONS]\n"
        "                  conjugate a verb through a conjugator library\n"
        "  export COURSE DISCIPLINE PACKAGE... --to DIR [--quality 1,2,3]\n"
        "                  export packages of a course's discipline into DIR\n"
        "  page [MOVIE] [--root FOLDER]... [--recording FILE] [--screenshot FILE]\n"
        "       [--print FILE | --printer NAME]\n"
        "                  show a course page playing MOVIE (default: the sample page)\n"
        "  dict DICTIONARY WORD [--svg FILE]\n"
        "                  look WORD up in a dictd dictionary\n"
        "  grammar PLUGIN CODE TEXT [--thread]\n"
        "                  check TEXT through a grammar corrector plug-in\n"
        "  harness [LEARNER] [--replay] [--screenshot FILE]\n"
        "                  open the trace harness on a learner and the course beside it\n"
        "  speech WAVE WORDS... [--lang CODE]\n"
        "                  recognise and score a recording among the expected words\n"
        "  mailbox BASE USER\n"
        "                  list the items of USER's mailbox under BASE\n"
        "  mail ACCOUNT write|reply|send|receive|list|read|remove ...\n"
        "                  the learner-tutor mail of the mailbox the account file names\n"
        "  help [COMMAND]  this help, or the help of COMMAND\n"
        "\n"
        "Each command also takes --help; -- ends the options. coursehost --version\n"
        "prints the version. Exit status: 0 done, 1 failed (the reason on standard\n"
        "error; also when the result cannot be written to standard output: a full\n"
        "disk, a reader that has gone), 2 bad usage, 130 interrupted.\n");
}

void PrintDemoHelp()
{
    std::printf(
        "usage: coursehost demo [FOLDER]\n"
        "\n"
        "Runs a learner's activity on the sample course in FOLDER (default: the sample),\n"
        "which holds course/ (a course with its Content.ini and Content.mdb) and learner/\n"
        "(a learner's folder with Diag/ and a recorded activity, Activity.evt). FOLDER is\n"
        "copied to a scratch folder first and never changed.\n"
        "\n"
        "It opens the course with its database and lists its disciplines, packages and\n"
        "resources, exports package 1, loads the learner, asks the diagnosis engine for\n"
        "the first activity, analyses the recorded activity, asks for the next one, then\n"
        "reopens the exported package as a course; last, the sample pronunciation\n"
        "exercise runs on a course page with the recording speech/tea.wav as the\n"
        "microphone, and the speech control recognises and scores it (without a display,\n"
        "the recording is recognised among the exercise's answers without the page).\n"
        "Each step prints a plain sentence, then its technical line.\n"
        "Without FOLDER, the sample is examples/ of the source tree coursehost was built\n"
        "from, found from the program's own folder (so from any working folder), and\n"
        "not used when every user may write it or it belongs to another user.\n"
        "\n"
        "Files written: none of FOLDER; the scratch copy and the export, in the user's\n"
        "temporary folder, are removed at the end (also on Ctrl-C).\n"
        "\n"
        "exit status: 0 done; 1 a step failed (the file and the reason on standard\n"
        "error); 2 bad usage; 130 interrupted (Ctrl-C).\n");
}

// The .index files of the installed dictd dictionaries, by name.
std::vector<std::string> InstalledDictionaries()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/dictd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".index") == 0) {
            std::string base = name.substr(0, name.size() - 6);
            if (base.compare(0, 9, "freedict-") == 0) base = base.substr(9);
            names.push_back(base);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void PrintDictHelp()
{
    std::printf(
        "usage: coursehost dict DICTIONARY WORD [--svg FILE]\n"
        "\n"
        "Looks WORD up through the dictionary library and prints its forms and types,\n"
        "whether it is a verb and its HTML entry; --svg FILE also draws the entry.\n"
        "\n"
        "  DICTIONARY  a dictd .index file, or the name of an installed dictionary\n"
        "  WORD        the word, UTF-8, in letters the ANSI code page can write\n"
        "  --svg FILE  the one file the command writes: the drawing, as SVG, saved whole\n"
        "              in place of FILE (a failed run leaves the FILE there was); a\n"
        "              name the code page cannot write, or a FILE that cannot be\n"
        "              written (a folder, a FIFO, a device, no folder) is refused\n"
        "              before the look-up\n"
        "\n"
        "installed dictionaries:");
    const std::vector<std::string> names = InstalledDictionaries();
    if (names.empty()) std::printf(" none (in /usr/share/dictd)");
    for (const std::string& name : names) std::printf(" %s", name.c_str());
    std::printf(
        "\n"
        "\n"
        "exit status: 0 found; 1 no entry for WORD, no such dictionary, it cannot be\n"
        "read, WORD has letters the code page lacks, or the drawing cannot be written;\n"
        "2 bad usage; 130 interrupted (Ctrl-C).\n");
}

// One line for a choice: the destination's text, its numbers, then each
// setting the engine set ("name=value").
void PrintChoice(const char* label, bool chosen, bool reached, const CDestination& d, const CVelmoraParms& settings)
{
    std::printf("%s: %s  lieu %d numbers %ld %ld %ld%s%s", label, d.Format().c_str(), static_cast<int>(d.m_Lieu),
                static_cast<long>(d.m_Number), static_cast<long>(d.m_Number2), static_cast<long>(d.m_Number3),
                chosen ? "" : " (none)", reached ? " goal reached" : "");
    for (const KeyInfo* key = settings.GetKeyTable(); key && key->id; ++key) {
        if (!settings.HasValue(key->id)) continue;
        if (key->type == KeyInfo::typeBool) {
            bool b = false;
            settings.GetBool(key->id, &b);
            std::printf(" %s=%d", key->name, b ? 1 : 0);
        } else if (key->type == KeyInfo::typeInt) {
            int n = 0;
            settings.GetInt(key->id, &n);
            std::printf(" %s=%d", key->name, n);
        } else {
            CString value;
            settings.GetString(key->id, &value, false);
            std::printf(" %s=%s", key->name, value.c_str());
        }
    }
    std::printf("\n");
}

// The destination in words: "dialogue 206849, with speech recognition".
std::string InWords(const CDestination& d, const CVelmoraParms& settings)
{
    std::string text;
    const long n = static_cast<long>(d.m_Number);
    const std::string number = n == -1 ? std::string() : " " + std::to_string(n);
    switch (d.m_Lieu) {
    case CDestination::LIEU_DIALOGUE: text = "dialogue" + number; break;
    case CDestination::LIEU_VIDEO: text = "video" + number; break;
    case CDestination::LIEU_VIDEO_QUESTIONS: text = "questions on video" + number; break;
    case CDestination::LIEU_PRONUNCIATION_PHONEME: text = "pronunciation of phoneme" + number; break;
    case CDestination::LIEU_PRONUNCIATION_WORD: text = "pronunciation of word" + number; break;
    case CDestination::LIEU_PRONUNCIATION_SENTENCE: text = "pronunciation of sentence" + number; break;
    default:
        if (d.m_Lieu >= CDestination::LIEU_EXERCISE_1 && d.m_Lieu <= CDestination::LIEU_EXERCISE_15)
            text = "exercise of type " + std::to_string(d.m_Lieu - CDestination::LIEU_EXERCISE_1 + 1) + number;
        else
            text = d.Format().c_str();
    }
    bool reco = false;
    if (settings.HasValue(KEYb_WithReco) && settings.GetBool(KEYb_WithReco, &reco) && reco)
        text += ", with speech recognition";
    return text;
}

struct Handle {
    Handle() : h(CDiagnosisInt::NewDiagnosis()) {}
    ~Handle() { CDiagnosisInt::DeleteDiagnosis(h); }
    CDiagnosisInt* h;
};

// A command's failure: the message on standard error, exit code 1.
int Fail(const std::string& what)
{
    std::fprintf(stderr, "coursehost: %s\n", what.c_str());
    return 1;
}

// A usage error: the message, where to find the usage, exit code 2.
int Usage(const char* command, const std::string& what)
{
    std::fprintf(stderr, "coursehost %s: %s (see coursehost %s --help)\n", command, what.c_str(), command);
    return 2;
}

// The demo works on a scratch copy of the folder the person named: a file of
// the copy is shown as the same file of that folder.
struct ShownFolder {
    std::string scratch;  // Linux path of the copy, with a final slash
    std::string root;     // the folder as given
};
ShownFolder g_shown;

std::string ShowPath(const CString& file)
{
    std::string path = MapPath(file.c_str());
    if (path.empty()) path = ToTerminal(file);
    if (!g_shown.scratch.empty() && path.compare(0, g_shown.scratch.size(), g_shown.scratch) == 0)
        return g_shown.root + "/" + path.substr(g_shown.scratch.size());
    return path;
}

// A text naming files of the scratch copy, with them named as in the folder
// the person gave.
std::string ShowScratchPaths(std::string text)
{
    if (g_shown.scratch.empty()) return text;
    const std::string root = g_shown.root + "/";
    for (size_t at = text.find(g_shown.scratch); at != std::string::npos; at = text.find(g_shown.scratch, at)) {
        text.replace(at, g_shown.scratch.size(), root);
        at += root.size();
    }
    return text;
}

// What failed with the cause the libraries recorded: "what: file: reason".
std::string Because(const std::string& what)
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return what;
    if (cause.file.IsEmpty()) return what + ": " + cause.reason;
    return what + ": " + ShowPath(cause.file) + ": " + cause.reason;
}

int FailBecause(const std::string& what) { return Fail(Because(what)); }

// A step that went on past a damaged file: the file and what was left out,
// on standard error.
void WarnOfCause()
{
    const FailureCause cause = GetFailureCause();
    if (cause.IsEmpty()) return;
    std::fprintf(stderr, "coursehost: warning: %s%s%s\n", cause.file.IsEmpty() ? "" : ShowPath(cause.file).c_str(),
                 cause.file.IsEmpty() ? "" : ": ", cause.reason.c_str());
    ClearFailureCause();
}


// The course stays open for the guard's life.
struct CourseClose {
    ~CourseClose() { cgClose(); }
};

// The disciplines of Content.ini, one line: id, Type, language and groups.
void PrintDisciplines(const CKeyedObArray<DWORD, CDisciplineInfo>& disciplines)
{
    std::printf("disciplines:");
    for (DWORD i = 0; i < disciplines.GetCount(); ++i) {
        const CDisciplineInfo& info = *disciplines.GetAt(i);
        std::printf("%s %u (type %d, language %d, groups", i ? "," : "", static_cast<unsigned>(disciplines.GetKeyAt(i)),
                    int(info.m_byType), int(BYTE(info.m_dwParam)));
        for (DWORD g = 0; g < info.m_Groups.GetSize(); ++g) std::printf(" %d", int(info.m_Groups[g]));
        std::printf(")");
    }
    std::printf("\n");
}

// The packages of the discipline's Content.mdb, each with its name in the
// language, then every translation, one line each, in the order of their
// numbers. An empty string when they are read, else what failed.
std::string PrintPackages(DWORD discipline, BYTE language)
{
    CPackageList packages;
    CPackageTranslationList translations;
    ClearFailureCause();
    if (!cgGetPackages(discipline, &packages)) return Because("cannot read the packages of the course database");
    if (!cgGetPackageTranslations(discipline, &translations)) return Because("cannot read the package translations");
    std::vector<const CPackageTranslation*> texts;
    for (DWORD i = 0; i < translations.GetCount(); ++i) texts.push_back(translations.GetAt(i));
    std::sort(texts.begin(), texts.end(), [](const CPackageTranslation* a, const CPackageTranslation* b) {
        return std::tie(a->m_IdString, a->m_IdLanguage) < std::tie(b->m_IdString, b->m_IdLanguage);
    });
    std::vector<std::pair<DWORD, const CPackage*>> rows;
    for (DWORD i = 0; i < packages.GetCount(); ++i) rows.emplace_back(packages.GetKeyAt(i), packages.GetAt(i));
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, package] : rows) {
        std::string name = "(no name)";
        for (const CPackageTranslation* text : texts)
            if (text->m_IdString == package->m_IdString && text->m_IdLanguage == language)
                name = std::string("\"") + text->m_String.m_Text.ToUTF8().c_str() + "\"";
        std::printf("package %u: version %u, generated %s, name %u %s\n", static_cast<unsigned>(number),
                    static_cast<unsigned>(package->m_Version),
                    package->m_DateLastGeneration.Format("%Y-%m-%d %H:%M:%S").c_str(),
                    static_cast<unsigned>(package->m_IdString), name.c_str());
    }
    for (const CPackageTranslation* text : texts)
        std::printf("translation %u, language %d, code page %d, type %u: %s\n", static_cast<unsigned>(text->m_IdString),
                    int(text->m_IdLanguage), int(text->m_String.m_CodePage), static_cast<unsigned>(text->m_IdDataType),
                    text->m_String.m_Text.ToUTF8().c_str());
    return {};
}

// The learner's road on the sample course: the course is opened through the
// content gateway with its database (the packages are listed), which loads
// the discipline's resources into the host's objects and lends the engine
// the discipline's objects; the learner works on a scratch copy of the
// folder.
constexpr DWORD kDiscipline = 1;  // the sample English discipline, lesson ANG10001

// The sample's package 1 (the lesson's media list, a dictation, a media
// item) exported into the root exported, as a host does it: the root's
// Content.ini first, then cgExportPackage of every quality.
std::string ExportSample(const CDisciplineInfo& info, const CString& exported)
{
    if (!CreateDirectoryPath(exported)) return "cannot make the export's scratch root";
    if (const std::string failed = WriteRootContentIni(exported, {{kDiscipline, info.m_dwParam}}); !failed.empty())
        return failed;
    std::vector<std::string> problems;
    const bool done = ExportPackages(kDiscipline, {1}, {1, 2, 3}, exported, false, &problems);
    // The scratch root is shown as the folder the person named.
    const CString scratch = exported.Left(exported.GetLength() - static_cast<int>(std::strlen("export\\")));
    for (const std::string& line : problems)
        std::printf("export problem: %s\n", ShownProblem(line, {{scratch.str(), g_shown.root + "/"}}).c_str());
    if (!done) return "the sample's package 1 is not exported";
    std::printf("Exported package 1 (its resources and media) into a scratch folder.\n");
    std::printf("exported: package 1 of discipline %u\n", static_cast<unsigned>(kDiscipline));
    return {};
}

// The exported root opened as a course with its database: its disciplines,
// info types and packages.
int ShowExport(const CString& exported)
{
    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    ClearFailureCause();
    if (!cgGetDisciplines(exported, &disciplines)) return FailBecause("cannot list the disciplines of the exported root");
    std::printf("The exported package opens as a course of its own:\n");
    std::printf("exported root: ");
    PrintDisciplines(disciplines);
    CourseClose close;
    if (!cgOpen_Database(exported, 0)) return FailBecause("cannot open the exported root with its database");
    CDisciplineKey key;
    key.m_dwDisciplineId = kDiscipline;
    CResourceInfos* infos = cgGetResourceInfos(&key);
    CxArray<DWORD> types;
    if (!infos || !infos->GetTypeIds(types)) return Fail("the exported discipline has no resource-info lists");
    std::printf("exported resource types:");
    for (DWORD i = 0; i < types.GetSize(); ++i) std::printf(" %u", static_cast<unsigned>(types[i]));
    std::printf("\n");
    const std::string packages = PrintPackages(kDiscipline, static_cast<BYTE>(disciplines.Find(kDiscipline)->m_dwParam));
    return packages.empty() ? 0 : Fail(packages);
}

int LearnerRoad(const CString& course, const CString& learner, const CString& exported);

// Why the sample folder root cannot be walked ("" when it can): it is
// missing, a part of it is, or a folder of it cannot be read.
std::string SampleFolderProblem(const std::string& root)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (!fs::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            return "cannot reach the folder " + root + ": " + ec.message();
        return "no such folder " + root + " (the sample course's folder, with course/ and learner/)";
    }
    if (!fs::is_directory(status)) return root + " is a file, not a folder with course/ and learner/";
    // Each folder is read before what is in it: a folder that cannot be read
    // is named, not the part it hides.
    for (const char* part : {"", "/course", "/course/Content.ini", "/learner", "/learner/Diag"}) {
        const std::string path = root + part;
        const fs::file_status at = fs::status(path, ec);
        if (!fs::exists(at)) {
            if (ec && ec != std::errc::no_such_file_or_directory)
                return "cannot reach " + path + ": " + ec.message();
            return "the sample course is not complete in " + root + ": " + path + " is missing";
        }
        if (fs::is_directory(at)) {
            fs::directory_iterator listing(path, ec);
            if (ec) return "cannot read the folder " + path + ": " + ec.message();
        }
    }
    // A settings file too large to be one is refused before the copy.
    for (const char* part : {"/course/Content.ini", "/learner/Diag/Paramtrs.dgn"}) {
        const std::string path = root + part;
        const std::uintmax_t size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
        if (!ec && size > CINIFile::kMaxFileSize) return "cannot read " + path + ": " + CINIFile::TooLarge(std::to_string(size));
    }
    return {};
}

int Demo(int argc, char** argv)
{
    const char* folder = nullptr;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
            continue;
        }
        if (options && (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))) {
            PrintDemoHelp();
            return 0;
        }
        if (options && argv[i][0] == '-' && argv[i][1])
            return Usage("demo", std::string("unknown option ") + argv[i]);
        if (folder) return Usage("demo", std::string("one FOLDER only, not also ") + argv[i]);
        folder = argv[i];
    }
    // Without a folder, the sample beside the program, from any working folder.
    std::string root = folder ? folder : SampleFolder();
    if (root.empty()) return Fail("cannot find the folder of coursehost, beside which the sample course is");
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string rootText;
    if (!CommandLinePath(root, rootText)) return Fail(UnwritablePath(root));
    if (const std::string problem = SampleFolderProblem(root); !problem.empty()) return Fail(problem);
    if (!folder)
        if (const std::string problem = SampleFolderTrustProblem(root); !problem.empty()) return Fail(problem);
    ScratchFolder scratch("demo");
    if (!scratch.made) return Fail("cannot make a scratch folder: " + DescribeSystemError(GetLastError()));
    ClearFailureCause();
    if (!CopyFolderTree(rootText.c_str(), scratch.path.c_str())) {
        // The file that did not copy, named from the folder as given.
        const FailureCause cause = GetFailureCause();
        std::string at = cause.file.c_str();
        if (at.compare(0, rootText.size(), rootText) == 0) {
            at = at.substr(rootText.size());
            for (char& c : at)
                if (c == '\\') c = '/';
            at = root + (at.empty() || at[0] == '/' ? "" : "/") + ToTerminal(at.c_str());
        } else if (!at.empty()) {
            at = ShowPath(cause.file);
        }
        return Fail("cannot copy " + root + " to a scratch folder: " + (at.empty() ? "" : at + ": ") +
                    (cause.IsEmpty() ? DescribeSystemError(GetLastError()) : cause.reason));
    }
    g_shown = {MapPath(scratch.path.c_str()), root};
    const CString exported = scratch.path + "export\\";
    if (const int rc = LearnerRoad(scratch.path + "course\\", scratch.path + "learner\\", exported)) return rc;
    if (const int rc = ShowExport(exported)) return rc;
    std::printf("The learner says a sentence of a pronunciation exercise; it is recognised among its answers and scored.\n");
    // The recording is checked as coursehost speech checks it, and named as given.
    const std::string wave = MapPath((scratch.path + "speech\\tea.wav").c_str());
    Recording checked;
    if (const std::string why = ReadRecording(wave, checked); !why.empty()) return Fail(ShowScratchPaths(why));
    const std::string failed = RunExerciseDemo(wave, MapPath((scratch.path + "exercise.png").c_str()));
    return failed.empty() ? 0 : Fail(ShowScratchPaths(failed));
}

// The learner's road on the course, with the export of package 1 once the
// course is open.
int LearnerRoad(const CString& course, const CString& learner, const CString& exported)
{
    CKeyedObArray<DWORD, CDisciplineInfo> disciplines;
    ClearFailureCause();
    if (!cgGetDisciplines(course, &disciplines)) return FailBecause("cannot list the disciplines of the sample course");
    std::printf("The course's Content.ini lists %d discipline(s).\n", static_cast<int>(disciplines.GetCount()));
    PrintDisciplines(disciplines);
    const CDisciplineInfo* info = disciplines.Find(kDiscipline);
    if (!info) return Fail(ShowPath(course + "Content.ini") + " lists no discipline 1 (damaged?)");
    const BYTE language = static_cast<BYTE>(info->m_dwParam);

    CourseClose close;
    ClearFailureCause();
    if (!cgOpen_Database(course, 0)) return FailBecause("cannot open the sample course with its database");
    if (!cgOpenDiagData(kDiscipline, 0, 0)) return FailBecause("cannot load the lesson and testable data");
    WarnOfCause();
    CDisciplineKey key;
    key.m_dwDisciplineId = kDiscipline;
    CLessonsData* lessons = cgGetDiagLessonsData(&key);
    CTestableData* testable = cgGetDiagTestableData(&key);
    if (!lessons || !testable || !cgGetGlossary(&key) || !cgGetGrammar(&key))
        return Fail("the gateway lends no objects for discipline 1");
    std::vector<DWORD> lessonNumbers;
    lessons->GetLessonNumVect(0, &lessonNumbers);
    std::printf("Opened discipline %u with its database; its packages and their names follow.\n",
                static_cast<unsigned>(kDiscipline));
    std::printf("opened: discipline %u, %d lesson(s)\n", static_cast<unsigned>(kDiscipline),
                static_cast<int>(lessonNumbers.size()));
    const std::string packages = PrintPackages(kDiscipline, language);
    if (!packages.empty()) return Fail(packages);
    CResourceInfos* infos = cgGetResourceInfos(&key);
    CxArray<DWORD> types;
    if (!infos || !infos->GetTypeIds(types)) return Fail("discipline 1 has no resource-info lists");
    std::printf("Every resource type of the discipline is checked, with the media files it names.\n");
    std::printf("resource types:");
    for (DWORD i = 0; i < types.GetSize(); ++i) std::printf(" %u", static_cast<unsigned>(types[i]));
    std::printf("\n");
    const std::string resources = PrintDisciplineResources(kDiscipline, course);
    if (!resources.empty()) return FailBecause(resources);
    if (const std::string failed = ExportSample(*info, exported); !failed.empty()) return Fail(failed);

    // The recorded activity is read whole before the learner's files change.
    RecordedActivity activity;
    if (const std::string failed = activity.Read(learner + "Activity.evt", ShowPath(learner + "Activity.evt"));
        !failed.empty())
        return Fail(failed);

    Handle handle;
    ClearFailureCause();
    if (!handle.h->Load(learner, language, language, 2, testable, lessons, nullptr))
        return FailBecause("cannot load the learner");
    WarnOfCause();
    std::printf("Loaded the learner's folder; the diagnosis engine chooses the first activity.\n");
    // The goal is set here, not stored with the sample: a stored goal is
    // dropped when its lesson set file's time differs, as after a checkout.
    handle.h->GetGoal()->SetSubCptcSetLevelGroups(CCompetence::ALL, CGoal::LEVEL_GROUP_1, CGoal::LEVEL_GROUP_1);
    handle.h->GetGoal()->AddSemFam(10000);
    ClearFailureCause();
    if (!handle.h->UpdateGoal()) return FailBecause("cannot save the learner's goal");

    CVelmoraParms settings;
    settings.Init(VelmoraKeys, false, "");
    CDestination destination;
    bool reached = false;
    bool chosen = handle.h->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination,
                                            &settings, &reached);
    if (chosen) std::printf("Proposed: %s.\n", InWords(destination, settings).c_str());
    PrintChoice("first choice", chosen, reached, destination, settings);
    if (!chosen) return Fail("no first activity");

    std::printf("The learner did it: the %d recorded events are analysed and the learner's files saved.\n",
                static_cast<int>(activity.events.GetSize()));
    std::printf("activity: %d events\n", static_cast<int>(activity.events.GetSize()));
    ClearFailureCause();
    const bool saved = handle.h->AnalyzeActivityEvents(activity.events);
    if (!saved) return FailBecause("cannot save the learner after the activity");
    const CDoneActivity* done = handle.h->GetEngine()->GetActReport().GetLastDone();
    if (!done) return Fail("the activity left no done record");
    std::printf("The activity report records it as done:\n");
    std::printf("done: %s\n", ToTerminal(done->ToString()).c_str());

    CVelmoraParms next;
    next.Init(VelmoraKeys, false, "");
    const CDestination first = destination;
    reached = false;
    chosen = handle.h->GetNextActivity(CDiagnosisInt::NEXT_ACTIVITY, CDestination::LIEU_NONE, &destination, &next,
                                       &reached);
    if (chosen) std::printf("Proposed next: %s.\n", InWords(destination, next).c_str());
    PrintChoice("second choice", chosen, reached, destination, next);
    if (!chosen) return Fail("no second activity");
    if (destination.Format() == first.Format() && destination.m_Lieu == first.m_Lieu)
        return Fail("the second choice repeats the first");
    return 0;
}

// A dictionary argument: an .index file, or an installed FreeDict name
// ("fra-eng", "fd-fra-eng", "freedict-fra-eng").
std::string FindDictionary(const std::string& name)
{
    if (PathFileExists(name.c_str())) return name;
    const std::string folder = "/usr/share/dictd/";
    std::string base = name;
    if (base.size() > 6 && base.compare(base.size() - 6, 6, ".index") == 0) base.resize(base.size() - 6);
    if (base.compare(0, 3, "fd-") == 0) base = base.substr(3);
    for (const std::string& candidate : {folder + base + ".index", folder + "freedict-" + base + ".index"})
        if (PathFileExists(candidate.c_str())) return candidate;
    return {};
}

int Dict(int argc, char** argv)
{
    const char* svg = nullptr;
    std::vector<std::string> args;
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        if (options && !std::strcmp(argv[i], "--")) {
            options = false;
            continue;
        }
        if (!options) {
            args.emplace_back(argv[i]);
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintDictHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--svg")) {
            if (i + 1 >= argc) return Usage("dict", "--svg needs a FILE");
            svg = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage("dict", std::string("unknown option ") + argv[i]);
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() != 2) return Usage("dict", "DICTIONARY and WORD expected");
    std::string name;
    if (!CommandLinePath(args[0], name)) return Fail(UnwritablePath(args[0]));
    // The drawing's file, before any work: a name the code page can write,
    // free or a regular file.
    std::string svgAnsi;
    if (svg && !CommandLinePath(svg, svgAnsi)) return Fail(UnwritablePath(svg));
    if (svg)
        if (const std::string problem = OutputFileProblem(svg); !problem.empty())
            return Fail(std::string("cannot write ") + svg + ": " + problem);
    const std::string index = FindDictionary(name);
    if (index.empty())
        return Fail("no dictionary '" + args[0] + "' (give an .index file or an installed name such as fra-eng)");
    if (DirectoryExists(index.c_str()))
        return Fail("cannot read the dictionary " + ToTerminal(index.c_str()) + ": it is a folder, not a dictd .index file");
    HMODULE library = LoadLibrary(GetPluginPath("Dictbridge"));
    if (!library) return Fail("cannot load " + GetPluginPath("Dictbridge").str());
    namespace E = DictbridgeExports;
    auto chargerDico = GetProcAddressAs<decltype(&ChargerDico)>(library, E::ChargerDico);
    auto typeDeMot = GetProcAddressAs<decltype(&TypeDeMotEnContexte)>(library, E::TypeDeMotEnContexte);
    auto estUnVerbe = GetProcAddressAs<decltype(&EstUnVerbe)>(library, E::EstUnVerbe);
    auto html = GetProcAddressAs<decltype(&GetHTMLDefinition)>(library, E::GetHTMLDefinition);
    auto preparerPolice = GetProcAddressAs<decltype(&PreparerPolice)>(library, E::PreparerPolice);
    auto traduire = GetProcAddressAs<decltype(&Traduire)>(library, E::Traduire);
    auto info = GetProcAddressAs<decltype(&GetInfoMetafile)>(library, E::GetInfoMetafile);
    if (!chargerDico || !typeDeMot || !estUnVerbe || !html || !preparerPolice || !traduire || !info)
        return Fail("Dictbridge lacks an export");
    ClearFailureCause();
    if (!chargerDico(index.c_str())) {
        const FailureCause cause = GetFailureCause();
        std::string why;
        // The index, or the data file beside it.
        if (!cause.file.IsEmpty() && cause.file.str() != index) why += ": " + ToTerminal(cause.file);
        if (!cause.IsEmpty()) why += ": " + cause.reason;
        return Fail("cannot read the dictionary " + ToTerminal(index.c_str()) + why);
    }
    std::string ansiWord;
    // '?' stands for what the code page lacks: the look-up would be of another word.
    if (!ExactAnsi(args[1], ansiWord))
        return Fail("cannot look up " + args[1] + ": it has characters code page " + std::to_string(GetACP()) +
                    " cannot write");
    const CString word = ansiWord.c_str();
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;
    if (!typeDeMot(word, forms, types)) return Fail("the look-up failed");
    std::printf("dictionary: %s\n", ToTerminal(index.c_str()).c_str());
    std::printf("word: %s\n", args[1].c_str());
    if (forms->GetSize() == 0) std::printf("no entry\n");
    for (INT_PTR i = 0; i < forms->GetSize(); ++i)
        std::printf("form %d: %s  type:%s\n", static_cast<int>(i + 1), ToTerminal((*forms)[i]).c_str(),
                    i < types->GetSize() ? ToTerminal((*types)[i]).c_str() : "");
    std::printf("verb: %s\n", estUnVerbe(word) ? "yes" : "no");
    std::printf("html: %s\n", ToTerminal(html(word)).c_str());
    if (svg) {
        LOGFONT lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        CFont font;
        font.CreateFontIndirect(&lf);
        preparerPolice(font);
        CCairoDC measure(1, 1);
        HMETAFILE drawing = traduire(word, measure, 480);
        if (!drawing) return Fail("nothing to draw for '" + args[1] + "'");
        int widest = 0, height = 0;
        info(&widest, &height, nullptr, nullptr);
        // Drawn in the run's scratch folder, then saved whole in place of
        // FILE: a failed run leaves the FILE there was.
        const std::string scratch = MapPath(GetTempFolder() + "entry.svg");
        {
            CCairoDC picture(scratch.c_str(), widest + 8, height + 8);
            if (!picture.IsValid()) {
                // Cairo keeps no reason: a save begun there says it (and names nothing).
                AtomicFile probe;
                const DWORD code = probe.Begin(scratch, true, false);
                return Fail(std::string("cannot write ") + svg + ": the drawing cannot be made" +
                            (code != ERROR_SUCCESS ? " in the scratch folder: " + DescribeSystemError(code) : ""));
            }
            picture.SetViewportOrg(4, 4);
            PlayMetaFile(&picture, drawing);
        }
        std::ifstream in(scratch, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const bool drawn = !in.bad() && !bytes.empty();
        in.close();
        static_cast<void>(DeleteFile(UnmapPath(scratch)));
        if (!drawn)
            return Fail(std::string("cannot write ") + svg + ": the drawing cannot be read back from the scratch folder");
        if (const std::string failed = SaveOutputFile(svg, bytes); !failed.empty())
            return Fail(std::string("cannot write ") + svg + ": " + failed);
        std::printf("svg: %s (%d x %d)\n", svg, widest + 8, height + 8);
    }
    // As dict(1): a look-up that finds nothing fails.
    return forms->GetSize() == 0 ? 1 : 0;
}

}  // namespace

namespace {

// The help of a command; false when there is no such command.
bool PrintCommandHelp(const std::string& command)
{
    if (command == "demo") PrintDemoHelp();
    else if (command == "conjugate") PrintConjugateHelp();
    else if (command == "export") PrintExportHelp();
    else if (command == "dict") PrintDictHelp();
    else if (command == "grammar") PrintGrammarHelp();
    else if (command == "page") PrintPageHelp();
    else if (command == "harness") PrintHarnessHelp();
    else if (command == "speech") PrintSpeechHelp();
    else if (command == "mailbox") PrintMailboxHelp();
    else if (command == "mail") PrintMailHelp();
    else if (command == "help") PrintHelp();
    else return false;
    return true;
}

bool IsCommand(const std::string& command)
{
    for (const char* known : {"demo", "conjugate", "export", "dict", "grammar", "page", "harness", "speech", "mailbox",
                              "mail", "help"})
        if (command == known) return true;
    return false;
}

}  // namespace

namespace {

int Command(int argc, char** argv);


// A result that did not reach standard output (a full disk behind '>', a
// reader that went away) fails the run, whatever the command: rc, or 1 where
// rc said done, with the cause on standard error.
int EndWithOutput(int argc, char** argv, int rc)
{
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int cause = errno;
    if (flushed && !failedBefore) return rc;
    // A run that failed has told its cause (the export tells this one itself).
    if (rc != 0) return rc;
    std::string who = "coursehost";
    if (argc >= 2 && IsCommand(argv[1])) who += std::string(" ") + argv[1];
    const std::string why = !flushed && cause != 0 ? std::strerror(cause) : "a write failed";
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", who.c_str(), why.c_str());
    return rc == 0 ? 1 : rc;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every command: Ctrl-C, a hang-up or a termination request removes what
    // the command registered and exits 128 + the signal (130 for Ctrl-C);
    // once it has ended, the program ends with its status.
    WatchInterrupts();
    // A reader of standard output that goes away ends no run half done: the
    // write fails and the run is told as failed at its end.
    std::signal(SIGPIPE, SIG_IGN);
    const int rc = EndWithOutput(argc, argv, Command(argc, argv));
    InterruptsEndWith(rc);
    return rc;
}

namespace {

int RunCommand(int argc, char** argv, const ScratchFolder& run, DWORD runFailure);

int Command(int argc, char** argv)
{
    // What the libraries put in the temporary folder goes in a folder of
    // this run, removed at its end and on an interrupt.
    ScratchFolder run("coursehost");
    const DWORD runFailure = run.made ? ERROR_SUCCESS : GetLastError();
    if (run.made) SetTempFolder(run.path);
    const int rc = RunCommand(argc, argv, run, runFailure);
    SetTempFolder(CString());
    // The command's work is done: a folder that stays is told, the status kept.
    if (const std::string why = run.Remove(); !why.empty()) {
        std::string folder = MapPath(run.path.c_str());
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const bool named = argc >= 2 && argv[1][0] != '-';
        std::fprintf(stderr, "coursehost%s%s: warning: the scratch folder %s is not removed: %s\n", named ? " " : "",
                     named ? argv[1] : "", folder.c_str(), why.c_str());
    }
    return rc;
}

int RunCommand(int argc, char** argv, const ScratchFolder& run, DWORD runFailure)
{
    if (argc < 2) {
        PrintHelp();
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        PrintHelp();
        return 0;
    }
    if (command == "--version") {
        std::printf("coursehost %s\n", COURSEHOST_VERSION);
        return 0;
    }
    if (command == "help") {
        if (argc > 3) return Usage("help", "one COMMAND at most");
        if (argc == 3 && (!std::strcmp(argv[2], "--help") || !std::strcmp(argv[2], "-h"))) {
            PrintHelp();
            return 0;
        }
        if (argc == 2) {
            PrintHelp();
            return 0;
        }
        if (PrintCommandHelp(argv[2])) return 0;
        std::fprintf(stderr, "coursehost: no command '%s' (see coursehost help)\n", argv[2]);
        return 2;
    }
    // A command's files made elsewhere would be left behind, or mistaken for another run's.
    if (!run.made && IsCommand(command)) {
        std::fprintf(stderr, "coursehost %s: cannot make the run's scratch folder %s: %s\n", command.c_str(),
                     MapPath(run.path.c_str()).c_str(), DescribeSystemError(runFailure).c_str());
        return 1;
    }
    if (command == "demo") return Demo(argc - 2, argv + 2);
    if (command == "conjugate") return ConjugateCommand(argc - 2, argv + 2);
    if (command == "dict") return Dict(argc, argv);
    if (command == "grammar") return GrammarCommand(argc - 2, argv + 2);
    if (command == "export") return ExportCommand(argc - 2, argv + 2);
    if (command == "page") return PageCommand(argc - 2, argv + 2);
    if (command == "harness") return HarnessCommand(argc - 2, argv + 2);
    if (command == "speech") return SpeechCommand(argc - 2, argv + 2);
    if (command == "mailbox") return MailboxCommand(argc - 2, argv + 2);
    if (command == "mail") return MailCommand(argc - 2, argv + 2);
    std::fprintf(stderr, "coursehost: unknown command '%s' (see coursehost help)\n", argv[1]);
    return 2;
}

}  // namespace
