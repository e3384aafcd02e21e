// coursehost: stands in for the course host application. It loads the course
// and the learner's folder and drives the libraries through a learner's activity.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConjugateCommand.h"
#include "CCairoDC.h"
#include "CodePage.h"
#include "Dictbridge.h"
#include "FileSystem.h"
#include "ModuleLoader.h"

namespace {

void PrintHelp()
{
    std::printf(
        "usage: coursehost <command> [arguments]\n"
        "\n"
        "commands:\n"
        "  demo [folder]   run a learner's activity on the sample course in folder\n"
        "                  (default: examples), with its course/ and learner/ folders\n"
        "  conjugate LANG VERB [MODE [TENSE]] [options]\n"
        "                  conjugate a verb through a conjugator library\n"
        "                  (coursehost conjugate --help)\n"
        "  dict DICTIONARY WORD [--svg FILE]\n"
        "                  look WORD up in a dictd dictionary (an .index file, or an\n"
        "                  installed FreeDict name such as fra-eng); --svg draws the entries\n"
        "  --help          show this help\n");
}

int Demo(const char* folder)
{
    std::string root = folder ? folder : "examples";
    std::string course = root + "/course/Content.ini";
    std::string learner = root + "/learner/Diag";
    bool haveCourse = PathFileExists(course.c_str()) != FALSE;
    bool haveLearner = PathFileExists(learner.c_str()) != FALSE;
    std::printf("course:  %s %s\n", course.c_str(), haveCourse ? "(found)" : "(missing)");
    std::printf("learner: %s %s\n", learner.c_str(), haveLearner ? "(found)" : "(missing)");
    if (!haveCourse || !haveLearner) {
        std::fprintf(stderr, "coursehost: the sample course is not complete in %s\n", root.c_str());
        return 1;
    }
    std::printf(
        "Roads not built yet:\n"
        "  learner's activity: open the course, load the lesson data, analyse the activity,\n"
        "                      choose the next activity (content gateway, learner model, engine)\n"
        "  pronunciation exercise: course-page control and speech recognition\n"
        "Nothing more to run.\n");
    return 0;
}

std::string Convert(UINT from, UINT to, const std::string& text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    const int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return {};
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(to, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

// The terminal's UTF-8 and the libraries' ANSI code page.
std::string ToAnsi(const std::string& utf8) { return Convert(CP_UTF8, CP_ACP, utf8); }
std::string ToTerminal(const CString& ansi) { return Convert(CP_ACP, CP_UTF8, ansi.c_str()); }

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
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--svg") && i + 1 < argc) svg = argv[++i];
        else args.emplace_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: coursehost dict DICTIONARY WORD [--svg FILE]\n");
        return 2;
    }
    const std::string index = FindDictionary(args[0]);
    if (index.empty()) {
        std::fprintf(stderr, "coursehost: no dictionary '%s' (give an .index file or an installed name such as fra-eng)\n",
                     args[0].c_str());
        return 1;
    }
    HMODULE library = LoadLibrary(GetPluginPath("Dictbridge"));
    if (!library) {
        std::fprintf(stderr, "coursehost: cannot load %s\n", GetPluginPath("Dictbridge").c_str());
        return 1;
    }
    namespace E = DictbridgeExports;
    auto chargerDico = GetProcAddressAs<decltype(&ChargerDico)>(library, E::ChargerDico);
    auto typeDeMot = GetProcAddressAs<decltype(&TypeDeMotEnContexte)>(library, E::TypeDeMotEnContexte);
    auto estUnVerbe = GetProcAddressAs<decltype(&EstUnVerbe)>(library, E::EstUnVerbe);
    auto html = GetProcAddressAs<decltype(&GetHTMLDefinition)>(library, E::GetHTMLDefinition);
    auto preparerPolice = GetProcAddressAs<decltype(&PreparerPolice)>(library, E::PreparerPolice);
    auto traduire = GetProcAddressAs<decltype(&Traduire)>(library, E::Traduire);
    auto info = GetProcAddressAs<decltype(&GetInfoMetafile)>(library, E::GetInfoMetafile);
    if (!chargerDico || !typeDeMot || !estUnVerbe || !html || !preparerPolice || !traduire || !info) {
        std::fprintf(stderr, "coursehost: Dictbridge lacks an export\n");
        return 1;
    }
    if (!chargerDico(index.c_str())) {
        std::fprintf(stderr, "coursehost: cannot read the dictionary %s\n", index.c_str());
        return 1;
    }
    const CString word = ToAnsi(args[1]).c_str();
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;
    if (!typeDeMot(word, forms, types)) {
        std::fprintf(stderr, "coursehost: the look-up failed\n");
        return 1;
    }
    std::printf("dictionary: %s\n", index.c_str());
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
        if (!drawing) {
            std::fprintf(stderr, "coursehost: nothing to draw for '%s'\n", args[1].c_str());
            return 1;
        }
        int widest = 0, height = 0;
        info(&widest, &height, nullptr, nullptr);
        {
            CCairoDC picture(svg, widest + 8, height + 8);
            if (!picture.IsValid()) {
                std::fprintf(stderr, "coursehost: cannot write %s\n", svg);
                return 1;
            }
            picture.SetViewportOrg(4, 4);
            PlayMetaFile(&picture, drawing);
        }
        std::printf("svg: %s (%d x %d)\n", svg, widest + 8, height + 8);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "demo")) return Demo(argc > 2 ? argv[2] : nullptr);
    if (!std::strcmp(argv[1], "conjugate")) return ConjugateCommand(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "dict")) return Dict(argc, argv);
    std::fprintf(stderr, "coursehost: unknown command '%s' (see --help)\n", argv[1]);
    return 2;
}
