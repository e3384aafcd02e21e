// The word morphology on the test lexicon of Debian's data (the fixture
// gramit_test_lexicon), against the it_IT forms of its lemmas (unmunch of
// hunspell-tools with hunspell-it) and verbiste's simple tenses. Both oracles
// are required.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CLexBuilder.h"
#include "CConjuBibliotheque.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitTestSupport.h"
#include "GramitTextCodes.h"
#include "GramitVerbCodes.h"
#include "ItalienVerbiste.h"
#include "PathMap.h"

namespace {

// Joins the lexicon directory that the build defines with a path relative to it.
std::string GmdLexicon(const std::string& rel) { return std::string(GRAMIT_TEST_LEXICON_DIR) + "/" + rel; }

// Returns an empty string when ConjuDepuisUtf8 fails, so a form that cannot be converted becomes
// an empty word, which GmdPlainWord then rejects.
std::string Gmd1252(const std::string& utf8)
{
    CString text;
    return ConjuDepuisUtf8(utf8.c_str(), &text) ? std::string(static_cast<const char*>(text)) : std::string();
}

// The lemmas of LESSICO.TXT with a noun or adjective reading.
std::set<std::string> GmdNominalLemmas()
{
    // A missing or unreadable file gives an empty set, which the caller's size check then fails.
    std::set<std::string> lemmas;
    std::ifstream in(GmdLexicon("sources/LESSICO.TXT"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word, kind;
        // Only the first two whitespace-separated words count: the lemma and its kind; anything
        // after them is ignored.
        words >> word >> kind;
        if (kind == "noun" || kind == "adj") lemmas.insert(word);
    }
    return lemmas;
}

// unmunch's forms of each entry of selected.dic (entry, sentinel, ...).
std::map<std::string, std::vector<std::string>> GmdUnmunch(bool& ran)
{
    // Entry names are collected in file order so that the k-th sentinel that unmunch prints closes
    // the group of the k-th entry.
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> entries;
    {
        std::ifstream in(GmdLexicon("selected.dic"));
        std::string line;
        // The first line of the dictionary is skipped, not taken as an entry.
        std::getline(in, line);
        while (std::getline(in, line))
            if (line != "qqqsentinel") entries.push_back(line.substr(0, line.find('/')));
    }
    const std::string command =
        "unmunch '" + GmdLexicon("selected.dic") + "' /usr/share/hunspell/it_IT.aff 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    ran = p != nullptr;
    if (!p) return groups;
    size_t at = 0;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) {
        std::string form(buffer);
        while (!form.empty() && (form.back() == '\n' || form.back() == '\r')) form.pop_back();
        // Each sentinel moves to the next entry; forms printed before the first sentinel go to
        // entries[0].
        if (form == "qqqsentinel") {
            ++at;
            continue;
        }
        // Blank lines, and any form printed after the last expected sentinel, are dropped.
        if (!form.empty() && at < entries.size()) groups[entries[at]].push_back(form);
    }
    // Success needs a zero exit status and exactly one sentinel per entry, with at least one
    // entry; with three entries, two sentinels give false.
    ran = ::pclose(p) == 0 && at == entries.size() && at > 0;
    return groups;
}

// Accepts only lower-case ASCII letters and six single-byte letter values, with a length of 1 to
// 29. Capitals, apostrophes and spaces are rejected, and words stay well inside the 64-byte copies
// made elsewhere.
bool GmdPlainWord(const std::string& w)
{
    for (unsigned char c : w)
        if (!((c >= 'a' && c <= 'z') || c == 0xE0 || c == 0xE8 || c == 0xE9 || c == 0xEC || c == 0xF2 || c == 0xF9))
            return false;
    return !w.empty() && w.size() < 30;
}

LONG GmdAnalyse(const std::string& w)
{
    // The zero-filled buffer and the 63-byte limit keep the copy terminated even when the word is
    // long.
    char copy[64] = {};
    std::strncpy(copy, w.c_str(), sizeof copy - 1);
    // The last character as written, as the tokenizer leaves it (è or é).
    g_cWordLastChar = w.empty() ? 0 : static_cast<BYTE>(w.back());
    return GramitAnalyseWord(copy);
}

}  // namespace

// A fatal assertion in SetUp skips the test body but TearDown still runs, which is why TearDown
// closes the lexicon only when g_hContainer is set.
class GramitMorphologyData : public ::testing::Test {
protected:
    void SetUp() override
    {
        GramitResetEngine();
        CLexBuilder reader;
        std::string dump;
        // Only the success of the dump matters; its text is not used. It shows that the lexicon
        // file exists and is readable before the engine opens it.
        ASSERT_TRUE(reader.Dump(GmdLexicon("Grammar.lex"), dump))
            << reader.Error() << " (the fixture gramit_test_lexicon makes it)";
        ASSERT_EQ(GramitOpenSession(&m_session, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(GramitOpenContainer(UnmapPath(GmdLexicon("Grammar.lex").c_str())), 0);
    }
    void TearDown() override
    {
        if (g_hContainer) (void)GramitCloseLexicon(m_session);
        GramitResetEngine();
    }
    // Filled in by GramitOpenSession and handed back when the lexicon is closed.
    WORD m_session = 0;
};

TEST_F(GramitMorphologyData, HunspellFormsAnalyseToTheirLemma)
{
    bool ran = false;
    const auto groups = GmdUnmunch(ran);
    ASSERT_TRUE(ran) << "unmunch (hunspell-tools) and hunspell-it are needed: scripts/install-deps installs them";
    const std::set<std::string> lemmas = GmdNominalLemmas();
    ASSERT_GT(lemmas.size(), 100u);
    // A form of two lemmas (analfabetici of analfabetico and analfabetica)
    // may analyse to either.
    std::map<std::string, std::set<LONG>> entries;
    for (const auto& [lemmaUtf8, forms] : groups) {
        // Only entries whose lemma has a noun or adjective reading in LESSICO.TXT are checked.
        if (!lemmas.count(lemmaUtf8)) continue;
        const std::string lemma = Gmd1252(lemmaUtf8);
        char copy[64] = {};
        std::strncpy(copy, lemma.c_str(), sizeof copy - 1);
        const LONG entry = GramitLookupWord(copy);
        // Every such lemma must itself be in the lexicon; otherwise its forms could never match.
        ASSERT_NE(entry, kGramitNotFound) << lemmaUtf8;
        for (const std::string& formUtf8 : forms) entries[formUtf8].insert(entry);
    }
    int total = 0, found = 0;
    std::string missed;
    for (const auto& [formUtf8, lemmaEntries] : entries) {
        const std::string form = Gmd1252(formUtf8);
        if (!GmdPlainWord(form)) continue;
        ++total;
        const LONG r = GmdAnalyse(form);
        // A hit needs a found result whose upper part stays below 56 and whose low 16 bits are one
        // of the form's lemma entries. For example, 0x00030012 passes when entry 0x12 is in the
        // set.
        if (r != kGramitNotFound && r < 0x10000 * 56 && lemmaEntries.count(r & 0xFFFF)) ++found;
        else if (missed.size() < 2000) missed += formUtf8 + " ";
    }
    ASSERT_GT(total, 500);
    // Integer arithmetic for a 95% floor: with 600 forms, at least 570 must be found.
    EXPECT_GE(found * 100, total * 95) << found << " of " << total << "; missed: " << missed;
    std::printf("it_IT forms analysed to their lemma: %d of %d\n", found, total);
}

namespace {

// verbiste's simple-tense titles.
const char* const kGmdTitles[] = {
    "- indicative present:",   "- indicative imperfect:", "- indicative past:",  "- indicative future:",
    "- conditional present:",  "- subjunctive present:",  "- subjunctive imperfect:", "- imperative present:",
    "- gerund present:",
};

// Whether the current analysis names the infinitive: the result is its
// entry, the base form is it, or a link of the analysis points to it.
bool GmdNamesInfinitive(LONG result, LONG entry, const std::string& infinitive)
{
    // Passes in three ways: the result's low 16 bits are the infinitive's entry, g_szBaseForm
    // equals it, or a verb record in g_aWordAnalysis names it.
    if (result == kGramitNotFound) return false;
    if ((result & 0xFFFF) == entry || infinitive == g_szBaseForm) return true;
    // The loop needs at least three bytes left to read a record header.
    for (DWORD i = 0; i + 3 <= g_nWordAnalysisLength;) {
        const BYTE* r = g_aWordAnalysis + i;
        // Adjective and noun readings before the links are stepped over.
        if ((r[0] & 0xE0) == 0x80 || (r[0] & 0xE0) == 0xC0) {
            // A record of the 0xC0 class with its low bit set takes 6 bytes; other 0x80 and 0xC0
            // records take 4.
            i += (r[0] & 0xE0) == 0xC0 && (r[0] & 1) ? 6 : 4;
            continue;
        }
        // Any record that is not of the 0x40 class ends the walk with no match.
        if ((r[0] & 0xE0) != 0x40) return false;
        // The header takes 3 bytes, and r[2] five-bit items follow, rounded up to whole bytes. For
        // example, r[2] = 3 gives 3 + (15 + 7) / 8 = 5 bytes.
        const DWORD size = 3 + (5u * r[2] + 7) / 8;
        // A record running past the analysis length stops the walk instead of being read.
        if (i + size > g_nWordAnalysisLength) return false;
        char inf[48];
        GramitInfinitive(r, inf);
        if (infinitive == inf) return true;
        i += size;
    }
    return false;
}

}  // namespace

TEST_F(GramitMorphologyData, VerbisteFormsAnalyseToTheirInfinitive)
{
    const SortieVerbiste& sortie = Verbiste();
    // Both the verb list and the conjugations must have come back with status zero.
    ASSERT_EQ(sortie.statutListe, 0) << "verbiste (french-conjugator) is needed: scripts/install-deps installs it";
    ASSERT_EQ(sortie.statutConjugaisons, 0);
    std::set<std::string> verbs;
    {
        std::ifstream in(GmdLexicon("verbs.txt"));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) verbs.insert(line.substr(0, line.find('\t')));
    }
    ASSERT_GT(verbs.size(), 240u);
    // The forms left unanalysed, each with its reason: form, verb, reason.
    std::set<std::pair<std::string, std::string>> documented, seen;
    {
        std::ifstream in(std::string(GRAMIT_TEST_DATA_DIR) + "/VerbisteFormsUnanalysed.txt");
        ASSERT_TRUE(in) << "tests/data/VerbisteFormsUnanalysed.txt";
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string form, verb, reason;
            words >> form >> verb;
            // The rest of the line, after form and verb, is the reason; it is empty only when the
            // line has just two words.
            std::getline(words, reason);
            EXPECT_FALSE(reason.empty()) << "no reason given: " << line;
            documented.insert({form, verb});
        }
    }
    // verbiste's misspelt forms and their mends (VerbisteMends.txt), which
    // the test lexicon takes: verb, form, mend.
    std::map<std::pair<std::string, std::string>, std::string> mends;
    {
        std::ifstream in(std::string(GRAMIT_TEST_DATA_DIR) + "/VerbisteMends.txt");
        ASSERT_TRUE(in) << "tests/data/VerbisteMends.txt";
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string verb, form, mend;
            words >> verb >> form >> mend;
            // If the same verb and form appear twice, the later mend wins.
            mends[{verb, form}] = mend;
        }
    }
    // verbiste's forms with the reading each title and line gives them
    // (mood letter, tense code, person; the imperative's lei, noi and loro
    // are the subjunctive's).
    struct GmdForm {
        std::string form, verb;
        char mood;
        int tense, person;
    };
    // The kGmdTitles entries are matched by exact text; titles not listed here leave the mood at
    // 0, so their lines are skipped.
    static const struct {
        const char* title;
        char mood;
        int tense;
    } kReadings[] = {{kGmdTitles[0], 'I', 0}, {kGmdTitles[1], 'I', 4}, {kGmdTitles[2], 'I', 2},
                     {kGmdTitles[3], 'I', 6}, {kGmdTitles[4], 'N', 0}, {kGmdTitles[5], 'C', 0},
                     {kGmdTitles[6], 'C', 4}, {kGmdTitles[7], 'M', 0}, {kGmdTitles[8], 'G', 0}};
    std::vector<GmdForm> all;
    std::map<std::string, std::set<std::string>> readingsOf;  // form: "mood tense person"
    {
        std::string verb;
        char mood = 0;
        int tense = 0, line = 0;
        for (const std::string& l : sortie.lignes) {
            if (l.rfind("=== ", 0) == 0) {
                // Verbs absent from verbs.txt leave the verb empty, so their lines are skipped
                // until the next header.
                verb = verbs.count(l.substr(4)) ? l.substr(4) : std::string();
                mood = 0;
                continue;
            }
            if (l.rfind("- ", 0) == 0 || l == "-") {
                mood = 0;
                line = 0;
                for (const auto& r : kReadings)
                    if (l == r.title) mood = r.mood, tense = r.tense;
                continue;
            }
            // The line counter restarts at each title, so the first form line after a title is
            // person 1.
            ++line;
            if (!mood || verb.empty()) continue;
            char m = mood;
            int person = mood == 'G' ? 1 : line;
            if (mood == 'M') {
                static const int kPersons[6] = {0, 2, 3, 4, 5, 6};
                person = line <= 5 ? kPersons[line] : 0;
                if (person != 2 && person != 5) m = 'C';
            }
            std::istringstream forms(l);
            std::string form;
            // Each comma-separated variant is taken separately, with its leading spaces trimmed
            // and its mend applied.
            while (std::getline(forms, form, ',')) {
                while (!form.empty() && form[0] == ' ') form.erase(0, 1);
                // This iterator named m lives only inside the if statement, so the next line
                // stores the mood character m.
                if (const auto m = mends.find({verb, form}); m != mends.end()) form = m->second;
                all.push_back({form, verb, m, tense, person});
                // Readings are stored as text such as "C 0 4", which is the format the reading
                // check later builds.
                readingsOf[form].insert(std::string(1, m) + " " + std::to_string(tense) + " " + std::to_string(person));
            }
        }
    }
    int total = 0, found = 0, excused = 0, checked = 0;
    std::set<std::string> stale, foreign;
    std::string missed;
    for (const GmdForm& g : all) {
        const std::string& form = g.form;
        const std::string& verb = g.verb;
        const std::string infinitive = Gmd1252(verb);
        char copy[64] = {};
        std::strncpy(copy, infinitive.c_str(), sizeof copy - 1);
        const LONG entry = GramitLookupWord(copy);
        const std::string f = Gmd1252(form);
        // Forms that fail the plain-word check are skipped without being counted in the total.
        if (!GmdPlainWord(f)) continue;
        ++total;
        const bool listed = documented.count({form, verb}) > 0;
        const LONG result = GmdAnalyse(f);
        // A finite reading rebuilt from a verb ending must be one that
        // verbiste gives the form (persons 7 and 8: the subjunctive's shared
        // forms).
        if (result != kGramitNotFound && g_nReadingHint == 1 && (g_nVerbFormCode & 0xF0) >= 0x50) {
            BYTE code[3] = {static_cast<BYTE>(g_nVerbFormCode), 0, 0};
            // The decoded bytes are used as the mood letter, the person digit and the tense
            // number.
            GramitDecodeVerbFormCode(code);
            const int person = code[1] - '0';
            const std::string tag = std::string(1, static_cast<char>(code[0])) + " " + std::to_string(code[2]) + " ";
            const std::set<std::string>& given = readingsOf[form];
            bool ok = given.count(tag + std::to_string(person)) > 0;
            // Person 7 passes if verbiste gives persons 1, 2 or 3 for the same mood and tense, and
            // person 8 if it gives 1 or 2. For example, a tag of "C 0 " with person 7 passes on "C
            // 0 2".
            for (int q = 1; person >= 7 && q <= (person == 7 ? 3 : 2); ++q) ok = ok || given.count(tag + std::to_string(q));
            // The imperative of tu and voi is also the indicative's.
            if (code[0] == 'M') ok = ok || given.count("I 0 " + std::to_string(person));
            ++checked;
            // The key records the form plus the mood letter and person digit that were not
            // accepted.
            if (!ok) foreign.insert(form + " " + std::string(reinterpret_cast<char*>(code), 2));
        }
        // Forms are sorted four ways: analysed, analysed though listed (stale), listed and not
        // analysed (excused), and neither (missed).
        if (GmdNamesInfinitive(result, entry, infinitive)) {
            ++found;
            if (listed) stale.insert(form + " " + verb);
        } else if (listed) {
            ++excused;
            seen.insert({form, verb});
        } else {
            missed += form + "(" + verb + ") ";
        }
    }
    // Each foreign reading is reported as a separate non-fatal failure.
    for (const std::string& s : foreign) ADD_FAILURE() << s << ": a verb ending gave a reading verbiste does not give";
    ASSERT_GT(total, 5000);
    std::printf("verbiste forms analysed to their infinitive: %d of %d, %d documented; %d readings from verb endings, "
                "all verbiste's\n", found, total, excused, checked);
    // Every counted form must be either analysed or documented as unanalysed.
    EXPECT_EQ(found + excused, total) << "not analysed and not documented: " << missed;
    // A documented pair passes only if it turned up among verbiste's forms, either still
    // unanalysed or now analysed.
    for (const auto& [form, verb] : documented)
        EXPECT_TRUE(seen.count({form, verb}) || stale.count(form + " " + verb))
            << form << " " << verb << ": documented but not a form verbiste gives";
    // Pairs that are now analysed fail, so the list of unanalysed forms cannot keep stale entries.
    for (const std::string& s : stale) ADD_FAILURE() << s << ": documented but analysed now; drop it from the list";
}
