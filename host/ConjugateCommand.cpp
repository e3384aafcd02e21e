/*
 * Runs the conjugate subcommand: it parses the options and LANG VERB [MODE [TENSE]], upper-cases
 * LANG and maps it to a conjugator library, loads that library from --dir or the plug-in folder,
 * and then either lists its modes and tenses or conjugates the verb. Select turns the MODE and
 * TENSE words into positions in the lists the library enumerates, giving a list of (mode, tense)
 * pairs with their headers. Each pair is conjugated in turn while a KeptNotifier collects the
 * library's message boxes, so they can be added to that tense's error or note. Text goes to the
 * conjugator through ConjuDepuisUtf8 and comes back through ConjuVersUtf8.
 */
#include "ConjugateCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CNotifier.h"
#include "ConjuTexte.h"
#include "ModuleLoader.h"
#include "PathMap.h"

namespace {

// The conjugator's message boxes (in its own language), kept to follow the
// host's line as its detail.
class KeptNotifier : public CNotifier {
public:
    // The object registers itself as the notifier for as long as it lives and unregisters in the
    // destructor; copying is deleted so that only one object holds the registration.
    KeptNotifier() { SetNotifier(this); }
    ~KeptNotifier() override { SetNotifier(nullptr); }
    KeptNotifier(const KeptNotifier&) = delete;
    KeptNotifier& operator=(const KeptNotifier&) = delete;
    // Keeps the text as UTF-8 and answers with DefaultAnswer for the box type; nothing is
    // displayed here.
    int MessageBox(const char* text, const char*, UINT type) override
    {
        messages.push_back(ConjuVersUtf8(text));
        return DefaultAnswer(type);
    }
    // "" or "; the conjugator says: TEXT", the messages '; ' between.
    std::string Said()
    {
        std::string said;
        // Example: the messages "a" and "b" give "; the conjugator says: a; b".
        for (const std::string& text : messages) said += (said.empty() ? "; the conjugator says: " : "; ") + text;
        // Clearing makes each call report only the messages since the previous call, so each tense
        // gets only its own messages.
        messages.clear();
        return said;
    }
    std::vector<std::string> messages;
};

int Usage(const char* what)
{
    std::fprintf(stderr, "coursehost conjugate: %s (see coursehost conjugate --help)\n", what);
    // 2 is the bad-usage exit status that the help text promises.
    return 2;
}

bool ParseInt(const char* text, int* value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters (for "12x", end stops at 'x') and values outside
    // int; value is written only on success.
    if (!*text || *end || v < -2147483647L - 1 || v > 2147483647L) return false;
    *value = static_cast<int>(v);
    return true;
}

// The positions of list that what names: a position ("2") or a name (UTF-8,
// case-blind); all of them when what is null. Empty when none.
std::vector<int> Select(const CStringArray& list, const char* what)
{
    std::vector<int> chosen;
    if (!what) {
        for (int i = 0; i < static_cast<int>(list.GetSize()); ++i) chosen.push_back(i);
        return chosen;
    }
    int position = 0;
    // Only text that starts with a digit is tried as a position, so "-1" is matched as a name;
    // "2a" fails ParseInt and falls through to name matching.
    if (what[0] >= '0' && what[0] <= '9' && ParseInt(what, &position)) {
        // A position past the end of the list yields an empty result, which callers report as "no
        // mode" or "no tense".
        if (position < list.GetSize()) chosen.push_back(position);
        return chosen;
    }
    CString name;
    // A name that code page 1252 cannot hold is treated as no match.
    if (!ConjuDepuisUtf8(what, &name)) return chosen;
    for (int i = 0; i < static_cast<int>(list.GetSize()); ++i)
        if (ConjuEgalSansCasse(list[i], name)) {
            chosen.push_back(i);
            // Only the first entry with a matching name is chosen.
            break;
        }
    return chosen;
}

}  // namespace

void PrintConjugateHelp()
{
    std::string installed;
    for (const char* code : {"ALL", "ITA", "FRA", "DUT", "ESP", "ANG", "AME"}) {
        // A language is listed as installed only if MapPath gives a non-empty path to its library
        // and that path is readable.
        const std::string path = MapPath(GetPluginPath(ConjuNomBibliotheque(code)).c_str());
        if (!path.empty() && access(path.c_str(), R_OK) == 0) installed += std::string(" ") + code;
    }
    if (installed.empty()) installed = " none";
    std::printf(
        "usage: coursehost conjugate LANG VERB [MODE [TENSE]] [options]\n"
        "       coursehost conjugate LANG --modes\n"
        "\n"
        "Conjugates VERB through the exports of the conjugator library of LANG and\n"
        "prints, for each tense, a line \"mode tense\" and then one line per person:\n"
        "its forms joined by \" / \", each written out by the space-after rule.\n"
        "\n"
        "  LANG   ALL (German), ITA, FRA, DUT, ESP, ANG (British English) or AME, in any\n"
        "         letter case\n"
        "  VERB   the verb, UTF-8 (it must fit code page 1252)\n"
        "  MODE   a mode by position (from 0) or name (case-blind); without it every tense\n"
        "  TENSE  a tense of MODE by position or name; without it every tense of MODE\n"
        "\n"
        "--modes lists the modes of LANG and their tenses, with their positions (for\n"
        "example coursehost conjugate ita --modes).\n"
        "\n"
        "options:\n"
        "  --aux N       choixAuxiliaire (default 2)\n"
        "  --variants N  choixVariantes (default 2)\n"
        "  --options N   ConjuOptions: 1 inflected forms only, 2 factorise,\n"
        "                4 no unconjugable persons, 8 no message (default 0)\n"
        "  --dir FOLDER  folder of the conjugator libraries (default: the plug-in folder)\n"
        "\n"
        "installed:%s\n"
        "\n"
        "exit status: 0 conjugated; 1 not conjugated (message on standard error);\n"
        "2 bad usage, unknown language code, missing library or export, a version\n"
        "other than 1000, a mode or tense not in the lists, a verb code page 1252\n"
        "cannot hold; 130 interrupted (Ctrl-C).\n",
        installed.c_str());
}

int ConjugateCommand(int argc, char** argv)
{
    int aux = 2;
    int variants = 2;
    int options = 0;
    const char* dir = nullptr;
    std::vector<const char*> positional;
    bool optionsEnd = false;
    bool listModes = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // Options are recognised only before "--"; after it every argument is positional, even
        // "--modes".
        if (!optionsEnd && arg == "--modes") {
            listModes = true;
            continue;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            PrintConjugateHelp();
            return 0;
        }
        // Only arguments starting with "--" are options (apart from -h), so "-x" counts as a
        // positional argument.
        if (optionsEnd || arg.rfind("--", 0) != 0) {
            positional.push_back(argv[i]);
            continue;
        }
        std::string value;
        const auto equal = arg.find('=');
        const std::string option = arg.substr(0, equal);
        // The option name is checked before any "=value", so "--aux=3" is checked as "--aux".
        if (option != "--dir" && option != "--aux" && option != "--variants" && option != "--options")
            return Usage(("unknown option " + option).c_str());
        if (equal != std::string::npos) {
            value = arg.substr(equal + 1);
            arg.resize(equal);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return Usage(("no value for " + arg).c_str());
        }
        if (arg == "--dir") {
            // dir must point into argv because value is a local string. For "--dir=F" the pointer
            // skips past '='; for "--dir F", i has already moved on to F.
            dir = argv[i] + (equal != std::string::npos ? equal + 1 : 0);
            continue;
        }
        int* target = arg == "--aux" ? &aux : arg == "--variants" ? &variants : &options;
        if (!ParseInt(value.c_str(), target)) return Usage(("not a number for " + arg + ": " + value).c_str());
    }
    // --modes needs LANG and nothing else; any VERB, MODE or TENSE is a usage error.
    if (listModes && positional.size() != 1) return Usage("--modes takes LANG alone");
    if (!listModes && (positional.size() < 2 || positional.size() > 4))
        return Usage("LANG and VERB expected, then MODE and TENSE");
    // Upper-casing lets "ita" find the same library as "ITA".
    std::string upper = positional[0];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* code = upper.c_str();
    const char* name = ConjuNomBibliotheque(code);
    if (!name)
        return Usage((std::string("unknown language code ") + positional[0] +
                      " (ALL, ITA, FRA, DUT, ESP, ANG or AME)").c_str());

    CString path;
    if (dir) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(dir, ec);
        path = (folder / (std::string(name) + ".so")).string().c_str();
    } else {
        path = GetPluginPath(name);
    }
    CConjuBibliotheque library;
    CString why;
    if (!library.Charge(path, code, &why)) {
        // The library's path as the person knows it, not as the libraries name it.
        std::string text = why.c_str();
        // Every occurrence of the internal path in the reason is replaced by its MapPath form. at
        // moves past each replacement, so a mapped path that contains the original is not replaced
        // again.
        const std::string shown = MapPath(path.c_str());
        if (!shown.empty())
            for (size_t at = text.find(path.c_str()); at != std::string::npos; at = text.find(path.c_str(), at))
                text.replace(at, path.GetLength(), shown), at += shown.size();
        std::fprintf(stderr, "coursehost conjugate: %s\n", text.c_str());
        return 2;
    }
    CStringArray modes;
    library.EnumereModes(&modes);
    // --modes: the modes of LANG and their tenses, by position and name.
    if (listModes) {
        for (int mode = 0; mode < static_cast<int>(modes.GetSize()); ++mode) {
            std::printf("mode %d: %s\n", mode, ConjuVersUtf8(modes[mode]).c_str());
            CStringArray names;
            library.EnumereTemps(mode, &names);
            for (int tense = 0; tense < static_cast<int>(names.GetSize()); ++tense)
                std::printf("  tense %d: %s\n", tense, ConjuVersUtf8(names[tense]).c_str());
        }
        return 0;
    }
    // An empty verb is rejected before conversion, with exit status 2.
    if (!*positional[1]) return Usage("the verb is empty");
    CString verb;
    if (!ConjuDepuisUtf8(positional[1], &verb)) return Usage("the verb is not text that code page 1252 can hold");
    // Without MODE every mode is chosen. If there are no modes and no MODE was given, nothing is
    // conjugated and the exit status is 0.
    const std::vector<int> chosenModes = Select(modes, positional.size() > 2 ? positional[2] : nullptr);
    if (chosenModes.empty() && positional.size() > 2)
        return Usage((std::string("no mode ") + positional[2] + " in the list (coursehost conjugate " + positional[0] +
                      " --modes lists the modes and tenses)").c_str());
    std::vector<std::pair<int, int>> tenses;
    std::vector<CString> headers;
    for (int mode : chosenModes) {
        CStringArray names;
        library.EnumereTemps(mode, &names);
        // When TENSE is given, MODE was given too, so chosenModes holds at most one mode and the
        // tense is looked up only in that mode's list.
        const std::vector<int> chosen = Select(names, positional.size() > 3 ? positional[3] : nullptr);
        if (chosen.empty() && positional.size() > 3)
            return Usage((std::string("no tense ") + positional[3] + " in the list (coursehost conjugate " +
                          positional[0] + " --modes lists the modes and tenses)").c_str());
        for (int tense : chosen) {
            tenses.emplace_back(mode, tense);
            // The header stays in the conjugator's encoding and is converted only when it is
            // printed.
            headers.push_back(modes[mode] + " " + names[tense]);
        }
    }

    // The notifier is created just before the conjugations, so it collects only their messages.
    KeptNotifier notifier;
    for (size_t t = 0; t < tenses.size(); ++t) {
        // The first failure stops the run with exit status 1, and the messages collected for that
        // tense are added to the error line.
        if (!library.Conjugue(verb, 0, tenses[t].first, tenses[t].second, aux, variants, options)) {
            std::fprintf(stderr, "coursehost conjugate: %s not conjugated (%s)%s\n", positional[1],
                         ConjuVersUtf8(headers[t]).c_str(), notifier.Said().c_str());
            return 1;
        }
        // A message of a conjugation that went on: a note before its table.
        if (const std::string said = notifier.Said(); !said.empty())
            std::fprintf(stderr, "coursehost conjugate: note on %s (%s)%s\n", positional[1],
                         ConjuVersUtf8(headers[t]).c_str(), said.c_str());
        std::string text = ConjuVersUtf8(headers[t]) + "\n";
        // Persons and forms are read right after each Conjugue call, so each table shows the
        // results of the conjugation just done.
        const int persons = library.NombrePersonnes();
        for (int p = 0; p < persons; ++p) {
            text += "  ";
            const int forms = library.NombreFormes(p);
            // Forms are joined by " / ", with no separator before the first, for example "a / b".
            for (int f = 0; f < forms; ++f) text += (f ? " / " : "") + ConjuVersUtf8(library.FormeEcrite(p, f));
            text += "\n";
        }
        std::fputs(text.c_str(), stdout);
    }
    return 0;
}
