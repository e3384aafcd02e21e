// The French engine against verbiste (french-conjugator, in
// scripts/install-deps): every verb of its list, in the simple tenses, the
// imperative present and the participles (the past one masculine
// singular), as sets of forms per tense and person. Each verb whose forms
// differ stands in verbiste-exceptions.txt with the tenses that differ and
// the reason; any other difference, and an entry that no longer differs,
// fails. The cells (a tense's person) holding a form verbiste lacks stay
// under 1% of all cells. Without french-conjugator the test fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjugueurFrancais.h"
#include "CodePage.h"
#include "ConjuIdentite.h"

namespace {

// Runs the command through the shell and returns everything it wrote to stdout. The exit code goes
// in *statut only when the child ended normally, that is when the low 7 bits of the wait status
// are zero. A status of 256 gives 1, and a signal or a failed popen gives -1.
std::string Lance(const std::string& commande, int* statut)
{
    std::string sortie;
    FILE* tube = ::popen(commande.c_str(), "r");
    if (!tube) {
        *statut = -1;
        return sortie;
    }
    char tampon[65536];
    // Reads in 64 KiB chunks until fread returns 0, which happens at end of output or on a read
    // error.
    for (size_t n; (n = std::fread(tampon, 1, sizeof tampon, tube)) > 0;) sortie.append(tampon, n);
    const int s = ::pclose(tube);
    *statut = s >= 0 && (s & 0x7F) == 0 ? (s >> 8) & 0xFF : -1;
    return sortie;
}

// UTF-8 to code page 1252 and back; "" when the text does not fit.
std::string Vers1252(const std::string& utf8)
{
    // Each UTF-8 byte decodes to at most one UTF-16 unit, so size+1 units always suffice.
    std::u16string large(utf8.size() + 1, u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), large.data(),
                                      static_cast<int>(large.size()));
    std::string ansi(static_cast<size_t>(n) * 2 + 1, '\0');
    const int m = WideCharToMultiByte(1252, 0, large.data(), n, ansi.data(), static_cast<int>(ansi.size()), nullptr,
                                      nullptr);
    // A failed conversion (m <= 0) yields an empty string, which the caller treats as a verb that
    // does not fit code page 1252.
    ansi.resize(static_cast<size_t>(m > 0 ? m : 0));
    return ansi;
}

std::string VersUtf8(const std::string& ansi)
{
    std::u16string large(ansi.size() + 1, u'\0');
    const int n = MultiByteToWideChar(1252, 0, ansi.data(), static_cast<int>(ansi.size()), large.data(),
                                      static_cast<int>(large.size()));
    // A UTF-16 unit needs at most 3 UTF-8 bytes, hence n*3+1.
    std::string utf8(static_cast<size_t>(n) * 3 + 1, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, large.data(), n, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, nullptr);
    utf8.resize(static_cast<size_t>(m > 0 ? m : 0));
    return utf8;
}

std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::istringstream flux(texte);
    for (std::string l; std::getline(flux, l);) lignes.push_back(l);
    return lignes;
}

using Cellules = std::vector<std::set<std::string>>;  // per person: forms (UTF-8)

// verbiste's tense names, our flat index and the persons compared.
struct Temps {
    const char* verbiste;
    int flat;
    int personnes;
};
// Each entry pairs a verbiste heading with a flat index passed to ConjugueIndex. It lists 6
// persons for the finite tenses, 3 for the imperative and 1 for each participle.
const Temps kTempsCompares[] = {
    {"indicative present", 0, 6},  {"indicative imperfect", 1, 6}, {"indicative past", 2, 6},
    {"indicative future", 3, 6},   {"subjunctive present", 8, 6}, {"subjunctive imperfect", 9, 6},
    {"conditional present", 12, 6}, {"imperative present", 15, 3}, {"participle present", 19, 1},
    {"participle past", 20, 1}};

// Conjugates the verb into c, then gathers its forms per person, converted to UTF-8 so they
// compare with verbiste's text. Empty strings and "..." are skipped. Persons beyond what c reports
// stay as empty sets.
Cellules Nos(CConjugueurFrancais& c, const CString& verbe, int flat, int personnes)
{
    Cellules cellules(static_cast<size_t>(personnes));
    c.ConjugueIndex(verbe, flat, 2, 2, CONJU_FORMES_FLECHIES | CONJU_SANS_MESSAGE);
    for (int p = 0; p < personnes && p < c.NombrePersonnes(); ++p)
        for (int f = 0; f < c.NombreFormes(p); ++f)
            for (int e = 0; e < c.NombreElements(p, f); ++e) {
                const CString texte = c.AccesElementChaine(p, f, e);
                if (!texte.IsEmpty() && texte != "...") cellules[static_cast<size_t>(p)].insert(VersUtf8(texte.str()));
            }
    return cellules;
}

// Joins the set in its sorted order for messages, so {"b","a"} prints as "{a,b}".
std::string Ecrit(const std::set<std::string>& formes)
{
    std::string s;
    for (const std::string& f : formes) s += (s.empty() ? "" : ",") + f;
    return "{" + s + "}";
}

// One verb's allowed divergence: the exact set of verbiste tense names that may differ, plus the
// reason.
struct Exception {
    std::set<std::string> temps;
    std::string raison;
};

// "verbe<TAB>tense, tense...<TAB>reason"; # starts a comment.
std::map<std::string, Exception> LitExceptions(const char* chemin)
{
    // A missing file leaves the stream failed and the map empty. A later line for the same verb
    // replaces the earlier one.
    std::map<std::string, Exception> exceptions;
    std::ifstream fichier(chemin);
    for (std::string ligne; std::getline(fichier, ligne);) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const size_t a = ligne.find('\t');
        const size_t b = a == std::string::npos ? a : ligne.find('\t', a + 1);
        // Lines without a second tab are ignored silently.
        if (b == std::string::npos) continue;
        Exception e;
        // "x\tindicative present, imperative present\twhy" gives temps {"imperative
        // present","indicative present"} once the leading spaces are trimmed.
        std::istringstream liste(ligne.substr(a + 1, b - a - 1));
        for (std::string t; std::getline(liste, t, ',');) {
            while (!t.empty() && t.front() == ' ') t.erase(0, 1);
            e.temps.insert(t);
        }
        e.raison = ligne.substr(b + 1);
        exceptions[ligne.substr(0, a)] = e;
    }
    return exceptions;
}

}  // namespace

TEST(FrancaisOracle, AgreesWithVerbiste)
{
    int statut = 0;
    // Redirecting stderr puts the error text into liste, so a missing program shows up in the
    // assertion message.
    const std::string liste = Lance("french-conjugator --all-infinitives 2>&1", &statut);
    ASSERT_EQ(statut, 0) << "french-conjugator (verbiste, see scripts/install-deps) is needed: " << liste;
    const std::vector<std::string> verbes = Lignes(liste);
    ASSERT_GE(verbes.size(), 7000u);
    // Feeds the same list back in, so the blocks come out in verb order and are matched to verbes
    // by index.
    const std::string sortie = Lance("french-conjugator --all-infinitives | french-conjugator", &statut);
    ASSERT_EQ(statut, 0);

    // Blocks in the order of the list: "- tense:" then one line per person.
    std::vector<std::map<std::string, std::vector<std::string>>> blocs(1);
    // Name of the tense whose person lines are being collected. Lines before any heading are
    // dropped.
    std::string courant;
    for (const std::string& l : Lignes(sortie)) {
        if (l == "-") {
            blocs.emplace_back();
            courant.clear();
        } else if (l.size() > 3 && l[0] == '-' && l[1] == ' ' && l.back() == ':') {
            // "- indicative present:" (21 chars) gives substr(2, 18) = "indicative present".
            courant = l.substr(2, l.size() - 3);
            // Creates the entry even if no person lines follow, so a tense that verbiste prints
            // empty is still found.
            blocs.back()[courant];
        } else if (!courant.empty()) {
            blocs.back()[courant].push_back(l);
        }
    }
    // Drops a trailing empty block so that the block count equals the verb count.
    if (blocs.back().empty()) blocs.pop_back();
    ASSERT_EQ(blocs.size(), verbes.size());

    const auto exceptions = LitExceptions(FRANCAIS_EXCEPTIONS);
    std::map<std::string, std::set<std::string>> differences;  // verb -> tenses that differ
    std::ostringstream detail;
    size_t cellules = 0, rejetees = 0;  // person cells compared; those with a form verbiste lacks
    CConjugueurFrancais c;
    for (size_t v = 0; v < verbes.size(); ++v) {
        const std::string ansi = Vers1252(verbes[v]);
        // A verb that cannot be written in code page 1252 fails here rather than comparing empty
        // forms.
        ASSERT_FALSE(ansi.empty()) << verbes[v];
        for (const Temps& t : kTempsCompares) {
            const auto trouve = blocs[v].find(t.verbiste);
            ASSERT_NE(trouve, blocs[v].end()) << verbes[v] << " " << t.verbiste;
            Cellules leurs(static_cast<size_t>(t.personnes));
            // Extra verbiste lines beyond t.personnes are ignored, and missing ones leave empty
            // sets.
            for (int p = 0; p < t.personnes && p < static_cast<int>(trouve->second.size()); ++p) {
                std::istringstream formes(trouve->second[static_cast<size_t>(p)]);
                for (std::string f; std::getline(formes, f, ',');) {
                    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
                    if (!f.empty()) leurs[static_cast<size_t>(p)].insert(f);
                }
            }
            const Cellules nos = Nos(c, CString(ansi), t.flat, t.personnes);
            for (int p = 0; p < t.personnes; ++p) {
                ++cellules;
                const auto& n = nos[static_cast<size_t>(p)];
                const auto& l = leurs[static_cast<size_t>(p)];
                // A cell that differs is always recorded as a difference. It counts as rejected
                // only if one of our forms is absent from verbiste's set. Ours {a,b} against
                // theirs {a} is rejected; ours {a} against theirs {a,b} is not.
                if (n == l) continue;
                for (const std::string& f : n)
                    if (!l.count(f)) {
                        ++rejetees;
                        break;
                    }
                differences[verbes[v]].insert(t.verbiste);
                detail << verbes[v] << "\t" << t.verbiste << " " << p << "\tours " << Ecrit(nos[static_cast<size_t>(p)])
                       << " verbiste " << Ecrit(leurs[static_cast<size_t>(p)]) << "\n";
            }
        }
    }
    // Setting FRANCAIS_ORACLE_DUMP to a path writes every differing cell there, tab-separated.
    if (const char* vidage = std::getenv("FRANCAIS_ORACLE_DUMP")) std::ofstream(vidage) << detail.str();
    std::printf("%zu verbs, %zu person cells, %zu with a form verbiste lacks (%.3f%%)\n", verbes.size(), cellules,
                rejetees, 100.0 * static_cast<double>(rejetees) / static_cast<double>(cellules));
    // Compares in integers: with 70000 cells, up to 700 rejected cells pass.
    EXPECT_LE(rejetees * 100, cellules) << "over 1% of the cells hold a form verbiste lacks";

    int inattendues = 0;
    for (const auto& [verbe, temps] : differences) {
        const auto e = exceptions.find(verbe);
        // The listed tenses must match the differing tenses exactly. Listing too many or too few
        // both fail.
        if (e != exceptions.end() && e->second.temps == temps) continue;
        // Every unexpected verb is counted, but only the first 40 get their own failure line, to
        // bound the output.
        if (++inattendues <= 40) {
            std::string liste;
            for (const std::string& t : temps) liste += (liste.empty() ? "" : ", ") + t;
            ADD_FAILURE() << verbe << " differs from verbiste in: " << liste;
        }
    }
    EXPECT_EQ(inattendues, 0) << "verbs that differ from verbiste outside verbiste-exceptions.txt";
    // An entry whose verb now agrees everywhere fails, so the exceptions file cannot keep stale
    // entries.
    for (const auto& [verbe, e] : exceptions)
        EXPECT_TRUE(differences.count(verbe)) << verbe << " is listed in verbiste-exceptions.txt but agrees";
}

// The verbs of the fr_FR dictionary: its words tagged po:v1, po:v2 or po:v3,
// single lower-case words, once each, in order.
static std::vector<std::string> VerbesFrancais(const std::string& dic)
{
    std::vector<std::string> verbes;
    std::set<std::string> vus;
    std::ifstream in(dic);
    for (std::string ligne; std::getline(in, ligne);) {
        // The tag may appear anywhere on the line, not only in the flags field.
        if (ligne.find("po:v1") == std::string::npos && ligne.find("po:v2") == std::string::npos &&
            ligne.find("po:v3") == std::string::npos)
            continue;
        // The word runs up to the first slash, space or tab.
        const std::string mot = ligne.substr(0, ligne.find_first_of("/ \t"));
        // Skips words under 3 bytes, words whose first byte is not a-z (accented initials
        // included) and words with an apostrophe or hyphen.
        if (mot.size() < 3 || mot[0] < 'a' || mot[0] > 'z' || mot.find_first_of("'- ") != std::string::npos) continue;
        // insert(...).second is true only on first sight, so duplicates keep their first position.
        if (vus.insert(mot).second) verbes.push_back(mot);
    }
    return verbes;
}

// Every verb of the fr_FR dictionary (hunspell-fr-classical), every word of
// every tense: built on the verb asked (ConjuIdentite.h), or the verb stands
// in identite-exceptions.txt with the reason.
TEST(FrancaisIdentite, WholeDictionary)
{
    const std::string dic = "/usr/share/hunspell/fr_FR.dic";
    ASSERT_TRUE(std::ifstream(dic).good()) << "the fr_FR dictionary (hunspell-fr-classical) is not installed";
    const std::vector<std::string> verbes = VerbesFrancais(dic);
    // The same 7000 floor as the oracle test, so a misread or truncated dictionary cannot pass
    // with a near-empty list.
    ASSERT_GE(verbes.size(), 7000u);
    CConjugueurFrancais langue;
    const ReglesIdentite regles{{"oir", "er", "ir", "re"}, {}, {}};
    // Passes the dictionary verbs and the rules to the ConjuIdentite.h helpers, with
    // FRANCAIS_IDENTITY_EXCEPTIONS as the exceptions file.
    ExpectIdentite("French", FormesJointes(langue, verbes, {}), regles, FRANCAIS_IDENTITY_EXCEPTIONS);
}
