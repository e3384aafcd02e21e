// The engine's conjugator and text codes on the test lexicon of Debian's
// data (the fixture gramit_test_lexicon), against two oracles: verbiste
// (french-conjugator --lang=it) for the simple tenses and the Italian
// conjugator VerbsItalian for every mood, tense and person. A difference is
// either mended or listed in data/VerbFormsDocumented.txt with its reason.
// Both oracles are required.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CConjuBibliotheque.h"
#include "CLexBuilder.h"
#include "CStringArray.h"
#include "GramitConjugation.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitTestSupport.h"
#include "GramitTextCodes.h"
#include "ItalienVerbiste.h"
#include "PathMap.h"

namespace {

std::string GcdLexicon(const std::string& rel) { return std::string(GRAMIT_TEST_LEXICON_DIR) + "/" + rel; }

// UTF-8 of the engine's text (1252) and back.
std::string GcdUtf8(const std::string& text) { return ConjuVersUtf8(CString(text.c_str())); }
std::string Gcd1252(const std::string& utf8)
{
    CString text;
    return ConjuDepuisUtf8(utf8.c_str(), &text) ? std::string(static_cast<const char*>(text)) : std::string();
}

// The test lexicon's verbs (verbs.txt: verb, a tab, its auxiliary).
std::vector<std::string> GcdVerbs()
{
    std::vector<std::string> verbs;
    std::ifstream in(GcdLexicon("verbs.txt"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) verbs.push_back(line.substr(0, line.find('\t')));
    return verbs;
}

// The engine's form (UTF-8) of a verb; "-" when it has none.
std::string GcdForm(const std::string& verb, int mood, int tense, int person)
{
    char out[64];
    // A false return from GramitVerbForm gives "-", so our missing form matches the oracle only if
    // the oracle also lists "-"; otherwise it must be documented, where GcdJoin writes an empty
    // oracle set as "-".
    return GramitVerbForm(Gcd1252(verb).c_str(), out, mood, tense, person) ? GcdUtf8(out) : std::string("-");
}

// A documented difference: "oracle verb mood tense person ours theirs
// reason", blanks inside forms written '_'.
struct GcdCase {
    // theirs holds the oracle's forms exactly as GcdJoin writes them; used is set once a
    // comparison reaches this entry, so that entries never reached can be reported after the loop.
    std::string theirs;
    bool used = false;
};

// Replaces every `from` character with `to`; the documented file splits its fields on whitespace,
// so blanks inside compound forms are written there as '_'.
std::string GcdBlanks(std::string s, char from, char to)
{
    for (char& c : s)
        if (c == from) c = to;
    return s;
}

std::map<std::string, GcdCase> GcdDocumented()
{
    std::map<std::string, GcdCase> cases;
    std::ifstream in(GRAMIT_TEST_DATA_DIR "/VerbFormsDocumented.txt");
    EXPECT_TRUE(in.good()) << "data/VerbFormsDocumented.txt";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string oracle, verb, mood, tense, person, ours, theirs, reason;
        // The first seven fields are split on whitespace and the reason is the rest of the line; a
        // line "VerbsItalian essere I 1 1 sono_stato x reason" gives the key "VerbsItalian essere
        // I 1 1 sono stato", with the mood written as its letter.
        words >> oracle >> verb >> mood >> tense >> person >> ours >> theirs;
        std::getline(words, reason);
        // The reason must contain at least one non-blank character, since std::getline leaves the
        // blank that precedes it.
        EXPECT_FALSE(theirs.empty() || reason.find_first_not_of(' ') == std::string::npos)
            << "a documented case gives its fields and its reason: " << line;
        // A later line with the same key overwrites the earlier one's oracle forms.
        cases[oracle + " " + verb + " " + mood + " " + tense + " " + person + " " + GcdBlanks(ours, '_', ' ')].theirs =
            GcdBlanks(theirs, '_', ' ');
    }
    return cases;
}

// std::set keeps its forms sorted, so the joined text is stable: {"vado", "vo"} gives "vado/vo",
// and an empty set gives "-".
std::string GcdJoin(const std::set<std::string>& forms)
{
    std::string out;
    for (const std::string& f : forms) out += (out.empty() ? "" : "/") + f;
    return out.empty() ? "-" : out;
}

// Checks one form against an oracle's: equal to one of them, or documented
// (and then documented exactly).
void GcdCompare(std::map<std::string, GcdCase>& documented, const std::string& oracle, const std::string& verb,
                int mood, int tense, int person, const std::string& ours, const std::set<std::string>& theirs,
                int& compared)
{
    // Every call is counted, whether it passes or fails, so the tests' final totals measure how
    // much was checked.
    ++compared;
    // The mood is appended as one character and the tense and person as decimals: mood 'I', tense
    // 4, person 3 give "... I 4 3 ...", the same layout GcdDocumented builds from the file.
    const std::string key = oracle + " " + verb + " " + static_cast<char>(mood) + " " + std::to_string(tense) + " " +
                            std::to_string(person) + " " + ours;
    const auto c = documented.find(key);
    // Agreeing with any one of the oracle's alternatives passes, and a documented entry for a case
    // that agrees is itself a failure.
    if (theirs.count(ours)) {
        EXPECT_EQ(c, documented.end()) << key << ": documented, but the oracle agrees";
        return;
    }
    // The message prints the key and the oracle's joined forms with blanks written '_', close to
    // the layout of a line of the documented file.
    if (c == documented.end()) {
        ADD_FAILURE() << "CASE " << GcdBlanks(key, ' ', ' ') << " | " << GcdBlanks(GcdJoin(theirs), ' ', '_')
                      << " : neither mended nor documented";
        return;
    }
    // The entry is marked used before its forms are checked, so an entry whose recorded oracle
    // forms differ still counts as reached but fails on the comparison below.
    c->second.used = true;
    EXPECT_EQ(c->second.theirs, GcdJoin(theirs)) << key;
}

// verbiste's titles: our mood and tense code, and the persons of its lines.
struct GcdTitle {
    const char* title;
    int mood, tense;
};
// Headings must match exactly; any heading not listed here leaves the title null, so the lines
// under it are skipped.
const GcdTitle kGcdTitles[] = {
    {"- infinitive present:", 'F', 0},   {"- indicative present:", 'I', 0},   {"- indicative imperfect:", 'I', 4},
    {"- indicative past:", 'I', 2},      {"- indicative future:", 'I', 6},    {"- conditional present:", 'N', 0},
    {"- subjunctive present:", 'C', 0},  {"- subjunctive imperfect:", 'C', 4}, {"- imperative present:", 'M', 0},
    {"- participle present:", 'P', 0},   {"- participle past:", 'P', 1},      {"- gerund present:", 'G', 0},
};

// The engine's mood and tense code of VerbsItalian's mode and tense names.
struct GcdTense {
    const char* mode;
    const char* tense;
    int mood, code;
};
// Mode and tense names are looked up by position in the library's own lists at run time, so this
// table's order need not follow the library's.
const GcdTense kGcdTenses[] = {
    {"Indicativo", "Presente", 'I', 0},          {"Indicativo", "Imperfetto", 'I', 4},
    {"Indicativo", "Passato remoto", 'I', 2},    {"Indicativo", "Futuro semplice", 'I', 6},
    {"Indicativo", "Passato prossimo", 'I', 1},  {"Indicativo", "Trapassato prossimo", 'I', 5},
    {"Indicativo", "Trapassato remoto", 'I', 3}, {"Indicativo", "Futuro anteriore", 'I', 7},
    {"Congiuntivo", "Presente", 'C', 0},         {"Congiuntivo", "Imperfetto", 'C', 4},
    {"Congiuntivo", "Passato", 'C', 1},          {"Congiuntivo", "Trapassato", 'C', 5},
    {"Condizionale", "Presente", 'N', 0},        {"Condizionale", "Passato", 'N', 1},
    {"Imperativo", "Presente", 'M', 0},          {"Gerundio", "Presente", 'G', 0},
    {"Gerundio", "Passato", 'G', 1},             {"Infinito", "Presente", 'F', 0},
    {"Infinito", "Passato", 'F', 1},             {"Participio", "Presente", 'P', 0},
    {"Participio", "Passato", 'P', 1},
};

// Linear search by exact name; -1 when absent, which the test turns into a fatal assertion.
int GcdPosition(const CStringArray& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name) return i;
    return -1;
}

}  // namespace

// The engine with the test lexicon open.
class GramitConjugationData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is reset first so that state left by another test cannot leak in; a failed
        // ASSERT returns from SetUp, leaving m_dump empty.
        GramitResetEngine();
        CLexBuilder reader;
        std::string dump;
        // Dump both proves the lexicon file can be read and keeps its text form for
        // EveryEntryFromItsNumber.
        ASSERT_TRUE(reader.Dump(GcdLexicon("Grammar.lex"), dump))
            << reader.Error() << " (the fixture gramit_test_lexicon makes it)";
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(UnmapPath(GcdLexicon("Grammar.lex").c_str())), 0);
        m_dump = dump;
    }
    void TearDown() override
    {
        // The lexicon is closed only when g_hContainer is set, i.e. when opening the container
        // succeeded.
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
    }
    WORD m_session = 0;
    std::string m_dump;
};

TEST_F(GramitConjugationData, SimpleTensesAgainstVerbiste)
{
    const SortieVerbiste& sortie = Verbiste();
    // Both statuses of the verbiste run must be zero before its lines are parsed.
    ASSERT_EQ(sortie.statutListe, 0) << "verbiste (french-conjugator) is needed: scripts/install-deps installs it";
    ASSERT_EQ(sortie.statutConjugaisons, 0);
    // verbiste's forms of each verb (those of all its conjugations add up):
    // (mood, tense) -> person -> forms.
    std::map<std::string, std::map<std::pair<int, int>, std::vector<std::set<std::string>>>> theirs;
    {
        std::string verb;
        const GcdTitle* title = nullptr;
        int line = 0;
        for (const std::string& l : sortie.lignes) {
            // A "=== " line starts a new verb and clears the title, so lines before the next
            // heading are ignored.
            if (l.rfind("=== ", 0) == 0) {
                verb = l.substr(4);
                title = nullptr;
                continue;
            }
            // A heading, or a bare "-", restarts the line count for the block under it.
            if (l.rfind("- ", 0) == 0 || l == "-") {
                title = nullptr;
                line = 0;
                for (const GcdTitle& t : kGcdTitles)
                    if (l == t.title) title = &t;
                continue;
            }
            if (!title || verb.empty()) continue;
            int person = ++line;
            if (title->mood == 'M') person = line == 1 ? 2 : line == 4 ? 5 : 0;
            else if (title->mood == 'F' || title->mood == 'P' || title->mood == 'G') person = line == 1 ? 1 : 0;
            if (person == 0) continue;
            auto& persons = theirs[verb][{title->mood, title->tense}];
            // Seven slots let persons 1 to 6 index directly, slot 0 unused; a verb with several
            // conjugations adds their forms into the same sets.
            if (persons.size() < 7) persons.resize(7);
            std::istringstream forms(l);
            std::string form;
            // Alternatives on one line are comma-separated, with leading blanks stripped.
            while (std::getline(forms, form, ',')) {
                while (!form.empty() && form[0] == ' ') form.erase(0, 1);
                if (!form.empty()) persons[static_cast<size_t>(person)].insert(form);
            }
        }
    }
    std::map<std::string, GcdCase> documented = GcdDocumented();
    const std::vector<std::string> verbs = GcdVerbs();
    // A lower bound on the verb count guards against a truncated verbs.txt.
    ASSERT_GT(verbs.size(), 240u) << "verbs.txt of the test lexicon";
    int compared = 0;
    for (const std::string& verb : verbs) {
        const auto v = theirs.find(verb);
        if (v == theirs.end()) {
            ADD_FAILURE() << verb << ": verbiste does not conjugate it";
            continue;
        }
        for (const GcdTitle& t : kGcdTitles) {
            // operator[] creates an empty entry when verbiste gave no such tense, so every one of
            // our forms there is compared against an empty set.
            const auto& persons = v->second[{t.mood, t.tense}];
            const int last = t.mood == 'M' ? 5 : t.mood == 'F' || t.mood == 'P' || t.mood == 'G' ? 1 : 6;
            for (int person = 1; person <= last; ++person) {
                if (t.mood == 'M' && person != 2 && person != 5) continue;
                const std::set<std::string> none;
                const std::set<std::string>& forms = static_cast<size_t>(person) < persons.size() ? persons[static_cast<size_t>(person)] : none;
                GcdCompare(documented, "verbiste", verb, t.mood, t.tense, person, GcdForm(verb, t.mood, t.tense, person), forms,
                           compared);
            }
        }
    }
    // Each verb gets 48 comparisons (seven finite tenses of six persons, two imperative persons,
    // four single forms), so 240 verbs give 11520.
    EXPECT_GT(compared, 240 * 40);
    // Every documented verbiste entry must have been reached by some comparison.
    for (const auto& [key, c] : documented) {
        if (key.rfind("verbiste ", 0) == 0) {
            EXPECT_TRUE(c.used) << key << ": documented, but no such form of ours";
        }
    }
}

TEST_F(GramitConjugationData, EveryFormAgainstVerbsItalian)
{
    CConjuBibliotheque library;
    CString error;
    ASSERT_TRUE(library.Charge(VERBSITALIAN_PATH, "ITA", &error)) << ConjuVersUtf8(error);
    CStringArray modes;
    library.EnumereModes(&modes);
    std::map<std::string, GcdCase> documented = GcdDocumented();
    int compared = 0;
    for (const std::string& verb : GcdVerbs()) {
        CString verb1252(Gcd1252(verb).c_str());
        for (const GcdTense& t : kGcdTenses) {
            const int mode = GcdPosition(modes, t.mode);
            ASSERT_GE(mode, 0) << t.mode;
            CStringArray tenses;
            library.EnumereTemps(mode, &tenses);
            const int tense = GcdPosition(tenses, t.tense);
            ASSERT_GE(tense, 0) << t.mode << " " << t.tense;
            // Its own auxiliary (choice 2), no message box (8).
            const bool conjugated = library.Conjugue(verb1252, 0, mode, tense, 2, 0, 8);
            const bool finite = t.mood == 'I' || t.mood == 'C' || t.mood == 'N';
            for (int person = 1; person <= 6; ++person) {
                // Finite moods compare all six persons, the imperative only persons 2 and 5, and
                // the other moods only person 1.
                if (!finite && !(t.mood == 'M' && (person == 2 || person == 5)) && !(t.mood != 'M' && person == 1))
                    continue;
                // VerbsItalian's imperative: tu and voi at 1 and 4.
                const int theirPerson = t.mood == 'M' || finite ? person - 1 : 0;
                std::set<std::string> forms;
                if (conjugated && theirPerson < library.NombrePersonnes()) {
                    for (int f = 0; f < library.NombreFormes(theirPerson); ++f) {
                        std::string text;
                        for (int e = 0; e < library.NombreElements(theirPerson, f); ++e) {
                            const int type = library.AccesElementType(theirPerson, f, e);
                            const std::string element = ConjuVersUtf8(library.AccesElementChaine(theirPerson, f, e));
                            // Only elements of types 0 and 2 are joined with single blanks; empty
                            // elements are skipped.
                            if ((type != 0 && type != 2) || element.empty()) continue;
                            text += (text.empty() ? "" : " ") + element;
                        }
                        // Forms containing "..." are left out of the oracle's set.
                        if (!text.empty() && text.find("...") == std::string::npos) forms.insert(text);
                    }
                }
                GcdCompare(documented, "VerbsItalian", verb, t.mood, t.code, person, GcdForm(verb, t.mood, t.code, person),
                           forms, compared);
            }
        }
    }
    // Each verb gets 92 comparisons (fourteen finite tenses of six persons, two imperative
    // persons, six single forms), so 240 verbs give 22080.
    EXPECT_GT(compared, 240 * 60);
    for (const auto& [key, c] : documented) {
        if (key.rfind("VerbsItalian ", 0) == 0) {
            EXPECT_TRUE(c.used) << key << ": documented, but no such form of ours";
        }
    }
}

TEST_F(GramitConjugationData, EveryEntryFromItsNumber)
{
    std::istringstream in(m_dump);
    std::string line;
    bool lexicon = false;
    int words = 0;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            // Only lines under a heading beginning "# lexicon:" are read, up to the next "# "
            // heading.
            lexicon = line.rfind("# lexicon:", 0) == 0;
            continue;
        }
        if (!lexicon) continue;
        const std::string word = Gcd1252(line.substr(0, line.find(' ')));
        // The look-up's letters: a final accent as its code.
        std::string letters = word;
        // The final byte is looked up in kAccents and, when found, replaced by the byte at the
        // same index in kCodes, the form the look-up expects.
        const BYTE last = static_cast<BYTE>(letters.back());
        static const std::string kAccents = "\xE0\xE8\xE9\xEC\xF2\xF9", kCodes = "{||}~\x7F";
        const size_t accent = kAccents.find(static_cast<char>(last));
        if (accent != std::string::npos) letters.back() = kCodes[accent];
        // g_cWordLastChar receives the unreplaced final byte before every look-up.
        g_cWordLastChar = last;
        const LONG id = GramitLookupWord(letters.c_str());
        // The test stops at the first entry the look-up cannot find.
        ASSERT_NE(id, kGramitNotFound) << line;
        char out[32];
        // The number found is turned back into a word, which must equal the entry and whose
        // returned length must be the entry's size.
        const short n = GramitWordFromId(static_cast<WORD>(id), out, 0);
        EXPECT_EQ(std::string(out), word) << line;
        EXPECT_EQ(n, static_cast<short>(word.size())) << line;
        ++words;
    }
    // Requiring more than a thousand entries shows the lexicon section of the dump was found and
    // read.
    EXPECT_GT(words, 1000);
}
