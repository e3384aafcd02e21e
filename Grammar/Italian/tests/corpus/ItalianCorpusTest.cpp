// The made-up learner corpus (make-corpus beside this file): correct
// sentences over the words the test lexicon knows, each with a copy holding
// one known error, checked by CItalianCorrector and, as the reference, by
// hunspell-it spelling each word. Printed: precision and recall per kind of
// error and overall, a finding counting as right when its category is the
// expected one and its flagged text covers the wrong words without leaving
// their phrase; Grammalecte's figures on GrammarMulti's French table beside
// them. Asserted: nothing on the correct sentences, precision 98% or more,
// recall 90% or more overall and 85% or more for participle agreement,
// essere/avere and "di il", and a message text for every finding.
#include <gtest/gtest.h>
#include <hunspell/hunspell.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CItalianCorrector.h"
#include "ChildProcess.h"
#include "GramitTestSupport.h"
#include "PathMap.h"
#include "TestFolder.h"

namespace {

const char* const kCorpusCategories[] = {"Ortografia", "Punteggiatura", "Frasi", "AggettiviPronomi", "Avverbi",
                                         "Congiunzioni", "Concordanza", "Verbi", "Altri Errori"};

// make-corpus with its arguments, on Debian's Python (Grammalecte's); false
// when it does not run to a zero exit.
bool RunMakeCorpus(const std::vector<std::string>& arguments, std::string& out, const std::string& input = {})
{
    ChildProcessOptions options;
    options.arguments = {ITALIAN_MAKE_CORPUS};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unsetVariables = {"PYTHONHOME", "PYTHONPATH"};
    options.errorOutput = ChildErrorOutput::Inherit;
    CChildProcess child;
    if (!child.Start("/usr/bin/python3", options) || !child.Write(input, 60000)) return false;
    child.CloseInput();
    int status = -1;
    return child.ReadToEnd(out, 120000, 1 << 24) == ChildRead::Ok && child.Wait(10000, status) && status == 0;
}

std::vector<std::string> SplitCorpusLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

struct CorpusPair {
    std::string kind, category, correct, wrong;
    int regionStart, regionEnd, mustStart, mustEnd;  // bytes of the wrong sentence
};

struct CorpusFinding {
    std::string category;
    int start, end;
};

// Findings of one checker on one text.
using CorpusChecker = std::vector<CorpusFinding> (*)(void* checker, const std::string& text);

// Findings whose message is the fallback of a rule without a text.
std::vector<std::string> g_corpusUntold;

std::vector<CorpusFinding> CorpusCheckItalian(void* checker, const std::string& text)
{
    auto* c = static_cast<CItalianCorrector*>(checker);
    std::vector<CorpusFinding> out;
    (void)c->ClearErrors();
    if (!c->Check(text.c_str(), nullptr, 0)) {
        out.push_back({"(not checked)", 0, static_cast<int>(text.size())});
        return out;
    }
    for (int i = 0; i < c->GetErrorCount(); ++i) {
        const int code = c->GetErrorCode(i);
        out.push_back({code >= 0 && code < 9 ? kCorpusCategories[code] : "?", c->GetErrorStart(i),
                       c->GetErrorStart(i) + c->GetErrorLength(i)});
        const CString message = c->GetErrorMessage(i);
        if (message.Find("Violata regola") >= 0) g_corpusUntold.push_back(text + "  ->  " + message.c_str());
    }
    return out;
}

// hunspell-it on each word (letters, accented ones too, and apostrophes
// inside a word): an unknown word is a spelling finding.
std::vector<CorpusFinding> CorpusCheckHunspell(void* checker, const std::string& text)
{
    auto* h = static_cast<Hunhandle*>(checker);
    std::vector<CorpusFinding> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto letter = [&](size_t k) {
            const auto c = static_cast<unsigned char>(text[k]);
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
        };
        if (!letter(i)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && (letter(j) || (text[j] == '\'' && j + 1 < text.size() && letter(j + 1)))) ++j;
        std::string utf8;
        for (size_t k = i; k < j; ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            if (c < 0x80) utf8 += static_cast<char>(c);
            else {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        if (!Hunspell_spell(h, utf8.c_str())) out.push_back({"Ortografia", static_cast<int>(i), static_cast<int>(j)});
        i = j;
    }
    return out;
}

struct CorpusScore {
    int errors = 0, found = 0;  // the known errors; what the checker flagged in their sentences
    int right = 0, caught = 0;  // findings that match; errors with a matching finding
};

struct CorpusResult {
    std::map<std::string, CorpusScore> kinds;
    CorpusScore all;
    int onCorrect = 0;  // findings on the correct sentences
    std::vector<std::string> falseOnCorrect, falseOnWrong, missed;
};

std::string CorpusFlag(const std::string& text, const CorpusFinding& f)
{
    const int start = f.start < 0 ? 0 : f.start > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : f.start;
    const int end = f.end < start ? start : f.end > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : f.end;
    return f.category + " \"" + text.substr(start, end - start) + "\"";
}

CorpusResult ScoreCorpus(const std::vector<CorpusPair>& pairs, CorpusChecker check, void* checker)
{
    CorpusResult r;
    for (const CorpusPair& p : pairs) {
        for (const CorpusFinding& f : check(checker, p.correct)) {
            ++r.onCorrect;
            r.falseOnCorrect.push_back(p.correct + "  ->  " + CorpusFlag(p.correct, f));
        }
        CorpusScore& k = r.kinds[p.kind];
        ++k.errors;
        bool caught = false;
        for (const CorpusFinding& f : check(checker, p.wrong)) {
            ++k.found;
            const bool match = f.category == p.category && f.start <= p.mustStart && f.end >= p.mustEnd &&
                               f.start >= p.regionStart && f.end <= p.regionEnd;
            if (match) {
                ++k.right;
                caught = true;
            } else {
                r.falseOnWrong.push_back(p.wrong + "  ->  " + CorpusFlag(p.wrong, f));
            }
        }
        if (caught) ++k.caught;
        else r.missed.push_back(p.kind + ": " + p.wrong + "  (" + p.category + " \"" +
                                p.wrong.substr(p.mustStart, p.mustEnd - p.mustStart) + "\")");
    }
    for (const auto& [kind, k] : r.kinds) {
        r.all.errors += k.errors;
        r.all.found += k.found;
        r.all.right += k.right;
        r.all.caught += k.caught;
    }
    r.all.found += r.onCorrect;
    return r;
}

double CorpusRatio(int n, int d) { return d == 0 ? 100.0 : 100.0 * n / d; }

void PrintCorpusRow(const char* checker, const std::string& kind, const CorpusScore& k)
{
    std::printf("  %-12s %-15s %4d errors %4d findings %4d right  precision %6.1f%%  recall %6.1f%%\n", checker,
                kind.c_str(), k.errors, k.found, k.right, CorpusRatio(k.right, k.found), CorpusRatio(k.caught, k.errors));
}

void PrintCorpusSamples(const char* title, const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    std::printf("  %s (%zu; up to 40 shown):\n", title, lines.size());
    for (size_t i = 0; i < lines.size() && i < 40; ++i) std::printf("    %s\n", lines[i].c_str());
}

}  // namespace

TEST(ItalianCorpus, PrecisionAndRecall)
{
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";

    std::unique_ptr<Hunhandle, void (*)(Hunhandle*)> hunspell(
        Hunspell_create("/usr/share/hunspell/it_IT.aff", "/usr/share/hunspell/it_IT.dic"), Hunspell_destroy);
    ASSERT_TRUE(hunspell && Hunspell_spell(hunspell.get(), "casa")) << "hunspell-it";

    // The words the sentences may use: 'e' when the engine does not report
    // the word alone as unknown, 'h' when hunspell-it knows it.
    std::string words;
    ASSERT_TRUE(RunMakeCorpus({"words"}, words)) << "make-corpus words (python3 at /usr/bin)";
    std::string known;
    std::istringstream in(words);
    std::string word;
    while (std::getline(in, word)) {
        if (word.empty()) continue;
        bool engine = true;
        for (const CorpusFinding& f : CorpusCheckItalian(&corrector, word + "."))
            if (f.category == kCorpusCategories[0] || f.category == "(not checked)") engine = false;
        const bool reference = CorpusCheckHunspell(hunspell.get(), word).empty();
        known += word + "\t" + (engine ? "e" : "") + (reference ? "h" : "") + "\n";
    }
    std::string table;
    ASSERT_TRUE(RunMakeCorpus({"sentences", "-"}, table, known));
    std::vector<CorpusPair> pairs;
    std::istringstream rows(table);
    std::string line;
    while (std::getline(rows, line)) {
        const std::vector<std::string> x = SplitCorpusLine(line);
        ASSERT_EQ(x.size(), 8u) << line;
        pairs.push_back({x[0], x[1], x[2], x[3], std::stoi(x[4]), std::stoi(x[5]), std::stoi(x[6]), std::stoi(x[7])});
    }
    ASSERT_GE(pairs.size(), 200u) << "the test lexicon's words make too few sentences";

    const CorpusResult ours = ScoreCorpus(pairs, CorpusCheckItalian, &corrector);
    const CorpusResult ref = ScoreCorpus(pairs, CorpusCheckHunspell, hunspell.get());

    std::printf("Italian corpus: %zu correct sentences, each also with one known error\n", pairs.size());
    for (const auto& [name, r] : {std::pair<const char*, const CorpusResult&>{"GrammarItalian", ours},
                                  std::pair<const char*, const CorpusResult&>{"hunspell-it", ref}}) {
        for (const auto& [kind, k] : r.kinds) PrintCorpusRow(name, kind, k);
        PrintCorpusRow(name, "overall", r.all);
        std::printf("  %-12s %d findings on the %zu correct sentences\n", name, r.onCorrect, pairs.size());
    }
    PrintCorpusSamples("GrammarItalian on correct sentences", ours.falseOnCorrect);
    PrintCorpusSamples("GrammarItalian, findings that are not the known error", ours.falseOnWrong);
    PrintCorpusSamples("GrammarItalian, errors missed", ours.missed);
    PrintCorpusSamples("hunspell-it on correct sentences", ref.falseOnCorrect);
    std::string french;
    EXPECT_TRUE(RunMakeCorpus({"french"}, french)) << "Grammalecte (python3-grammalecte)";
    std::printf("%s", french.c_str());
    std::fflush(stdout);

    EXPECT_EQ(ours.onCorrect, 0);
    EXPECT_GE(CorpusRatio(ours.all.right, ours.all.found), 98.0);
    EXPECT_GE(CorpusRatio(ours.all.caught, ours.all.errors), 90.0);
    for (const char* kind : {"participle", "essere/avere", "di il"}) {
        const auto k = ours.kinds.find(kind);
        ASSERT_NE(k, ours.kinds.end()) << kind;
        EXPECT_GE(CorpusRatio(k->second.caught, k->second.errors), 85.0) << kind;
    }
    // Every finding explains itself.
    EXPECT_TRUE(g_corpusUntold.empty()) << g_corpusUntold.size() << " findings without a message text, the first: "
                                        << g_corpusUntold.front();
}

namespace {

// A file of sentences (heldout.tsv's format): "ok" rows, correct, and "err"
// rows with the words at fault, each a byte range of the 1252 text.
struct SentenceRow {
    bool correct;
    std::string text;
    std::vector<std::pair<int, int>> fault;
    std::string category;
};

// The rows of the file, or those before the first line that begins with
// until.
std::vector<SentenceRow> ReadSentenceFile(const std::string& path, const char* until = nullptr)
{
    std::vector<SentenceRow> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (until && line.compare(0, std::strlen(until), until) == 0) break;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> x = SplitCorpusLine(GramitUtf8To1252(line));
        SentenceRow row{x[0] == "ok", x.size() > 1 ? x[1] : std::string(), {}, x.size() > 3 ? x[3] : std::string()};
        if (!row.correct && x.size() > 2) {
            std::stringstream alternatives(x[2]);
            std::string words;
            while (std::getline(alternatives, words, '|')) {
                const size_t at = row.text.find(words);
                if (at != std::string::npos)
                    row.fault.push_back({static_cast<int>(at), static_cast<int>(at + words.size())});
            }
        }
        rows.push_back(row);
    }
    return rows;
}

struct SentenceScore {
    int correct = 0, clean = 0;  // correct sentences; those without a finding
    int errors = 0, found = 0;   // error sentences; those with a finding on the words at fault
    int kind = 0;                // of those, findings of the expected category
    std::vector<std::string> flagged, missed;
};

SentenceScore ScoreSentences(CItalianCorrector& corrector, const std::vector<SentenceRow>& rows)
{
    SentenceScore s;
    for (const SentenceRow& row : rows) {
        const std::vector<CorpusFinding> findings = CorpusCheckItalian(&corrector, row.text);
        if (std::getenv("ITALIAN_CORPUS_MESSAGES"))
            for (int i = 0; i < corrector.GetErrorCount(); ++i)
                std::printf("    [%s] %s\n", row.text.c_str(), static_cast<const char*>(corrector.GetErrorMessage(i)));
        if (row.correct) {
            ++s.correct;
            if (findings.empty()) ++s.clean;
            for (const CorpusFinding& f : findings) s.flagged.push_back(row.text + "  ->  " + CorpusFlag(row.text, f));
            continue;
        }
        ++s.errors;
        bool found = false, kind = false;
        for (const CorpusFinding& f : findings)
            for (const auto& [start, end] : row.fault)
                if (f.start < end && f.end > start) {
                    found = true;
                    kind = kind || f.category == row.category;
                }
        s.found += found;
        s.kind += kind;
        if (!found) {
            std::string seen;
            for (const CorpusFinding& f : findings) seen += "  [" + CorpusFlag(row.text, f) + "]";
            s.missed.push_back(row.text + seen);
        }
    }
    return s;
}

void PrintSentenceScore(const char* title, const SentenceScore& s)
{
    std::printf("%s: %d of %d correct sentences without a finding (%.1f%%); %d of %d errors found at the word at "
                "fault (%.1f%%), %d of them with the expected category\n",
                title, s.clean, s.correct, CorpusRatio(s.clean, s.correct), s.found, s.errors,
                CorpusRatio(s.found, s.errors), s.kind);
    for (const auto& [what, lines] : {std::pair{"findings on correct sentences", &s.flagged},
                                      std::pair{"errors missed (with what was found instead)", &s.missed}}) {
        if (lines->empty()) continue;
        std::printf("  %s (%zu):\n", what, lines->size());
        for (const std::string& line : *lines) std::printf("    %s\n", line.c_str());
    }
    std::fflush(stdout);
}

// The sentences of NAME in the corpus folder, scored by the shipped engine;
// an error row must name words of its sentence.
void ScoreSentenceFile(const char* name, SentenceScore& s, const char* until = nullptr)
{
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";

    const std::vector<SentenceRow> rows = ReadSentenceFile(std::string(ITALIAN_CORPUS_DIR "/") + name, until);
    for (const SentenceRow& row : rows) ASSERT_TRUE(row.correct || !row.fault.empty()) << name << ": " << row.text;
    s = ScoreSentences(corrector, rows);
}

}  // namespace

// The sentences the engine's changes are chosen on (tuning.tsv), scored
// apart from the held-out ones so that their findings can be read alone.
TEST(ItalianCorpus, TuningSentences)
{
    SentenceScore s;
    ASSERT_NO_FATAL_FAILURE(ScoreSentenceFile("tuning.tsv", s));
    ASSERT_GE(s.correct, 120);
    ASSERT_GE(s.errors, 40);
    PrintSentenceScore("Italian tuning sentences", s);
    // What the engine reaches on them now (863 of 874, 252 of 283).
    EXPECT_GE(CorpusRatio(s.clean, s.correct), 98.5);
    EXPECT_GE(CorpusRatio(s.found, s.errors), 88.0);
    // The rows written before the fifth session's batches, on which the
    // floors were 96% and 83% (447 of 464, 115 of 138 then; 456 and 121
    // now): the fresh rows hold errors of kinds no rule covers, and lower the
    // whole set's figure, not these.
    SentenceScore earlier;
    ASSERT_NO_FATAL_FAILURE(ScoreSentenceFile("tuning.tsv", earlier, "# Fifth session"));
    std::printf("Italian tuning sentences before the fifth session: %d of %d without a finding, %d of %d found\n",
                earlier.clean, earlier.correct, earlier.found, earlier.errors);
    EXPECT_GE(CorpusRatio(earlier.clean, earlier.correct), 98.0);
    EXPECT_GE(CorpusRatio(earlier.found, earlier.errors), 87.0);
}

// Sentences nobody tuned the engine on (heldout.tsv).
TEST(ItalianCorpus, HeldOutSentences)
{
    SentenceScore s;
    ASSERT_NO_FATAL_FAILURE(ScoreSentenceFile("heldout.tsv", s));
    ASSERT_GE(s.correct, 80);
    ASSERT_GE(s.errors, 60);
    PrintSentenceScore("Italian held-out sentences", s);
    // The goal is 95% and 85%; these floors are what the engine gives now
    // (86 of 90 without a finding; 59 of 69 errors found), so that no
    // change makes it worse.
    std::printf("Italian held-out goal: 95.0%% without a finding, 85.0%% found\n");
    EXPECT_GE(CorpusRatio(s.clean, s.correct), 95.5);
    EXPECT_GE(CorpusRatio(s.found, s.errors), 85.0);
}

// The relative il quale, la quale, i quali, le quali agrees with the noun
// before it, plural as singular (quali's code comes through the morphology
// when MINI.DIC lacks it).
TEST(ItalianCorpus, RelativeQualeAgrees)
{
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";
    const struct {
        const char* text;
        const char* flagged;  // nullptr: no finding
    } cases[] = {
        {"La ragazza i quali parla \xE8 mia sorella.", "i quali"},
        {"La ragazza il quale parla \xE8 mia sorella.", "il quale"},
        {"I ragazzi la quale parlano sono miei fratelli.", "la quale"},
        {"La ragazza la quale parla \xE8 mia sorella.", nullptr},
        {"I ragazzi i quali parlano sono miei fratelli.", nullptr},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const std::vector<CorpusFinding> found = CorpusCheckItalian(&corrector, text);
        if (!c.flagged) {
            EXPECT_TRUE(found.empty()) << text << "  ->  " << CorpusFlag(text, found.front());
            continue;
        }
        const size_t at = text.find(c.flagged);
        bool hit = false;
        for (const CorpusFinding& f : found)
            hit = hit || (f.category == "AggettiviPronomi" && f.start <= static_cast<int>(at) &&
                          f.end >= static_cast<int>(at + std::strlen(c.flagged)));
        EXPECT_TRUE(hit) << text;
    }
}

namespace {

struct ClassCase {
    const char* text;
    const char* flagged;   // nullptr: no finding at all
    const char* category;  // of the one finding, on flagged
};

// Each case through the shipped corrector: a correct sentence gets no finding
// (no "manca un verbo principale" either), a wrong one a single finding of its
// category on its word.
void CheckClassCases(const std::vector<ClassCase>& cases)
{
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";
    for (const ClassCase& c : cases) {
        const std::string text = c.text;
        const std::vector<CorpusFinding> found = CorpusCheckItalian(&corrector, text);
        std::string got;
        for (const CorpusFinding& f : found) got += "  " + CorpusFlag(text, f);
        if (!c.flagged) {
            EXPECT_TRUE(found.empty()) << text << "  ->" << got;
            continue;
        }
        // The flagged words alone, not inside a longer word (va, arriva).
        const size_t n = std::strlen(c.flagged);
        const auto letter = [&](size_t k) { return k < text.size() && std::isalpha(static_cast<unsigned char>(text[k])); };
        size_t at = text.find(c.flagged);
        while (at != std::string::npos && ((at > 0 && letter(at - 1)) || letter(at + n))) at = text.find(c.flagged, at + 1);
        ASSERT_NE(at, std::string::npos) << text;
        const int start = static_cast<int>(at), end = static_cast<int>(at + n);
        EXPECT_TRUE(found.size() == 1 && found[0].category == c.category && found[0].start <= start && found[0].end >= end)
            << text << "  (" << c.category << " \"" << c.flagged << "\" expected)  ->" << got;
    }
}

}  // namespace

// The subject after an opening clause and its comma (se, quando, mentre,
// poiché, appena, dopo che): coordinated names, noun groups and a pronoun
// with a noun, the verb in the right and in the wrong number; controls
// without the opening clause, with a single subject and with nouns listed.
TEST(ItalianCorpus, SubjectAfterOpeningClause)
{
    CheckClassCases({
        {"Se piove, Marco e Luca restano a casa.", nullptr, nullptr},
        {"Se piove, Marco e Luca resta a casa.", "resta", "Verbi"},
        {"Se fa bel tempo, il padre e la madre escono in giardino.", nullptr, nullptr},
        {"Se fa bel tempo, il padre e la madre esce in giardino.", "esce", "Verbi"},
        {"Se il tempo \xE8 bello, io e mia sorella andiamo al parco.", nullptr, nullptr},
        {"Se il tempo \xE8 bello, io e mia sorella va al parco.", "va", "Verbi"},
        {"Quando arriva l'estate, Paolo e Giulia vanno al mare.", nullptr, nullptr},
        {"Quando arriva l'estate, Paolo e Giulia va al mare.", "va", "Verbi"},
        {"Quando finisce la scuola, i ragazzi e le ragazze partono per le vacanze.", nullptr, nullptr},
        {"Quando finisce la scuola, i ragazzi e le ragazze parte per le vacanze.", "parte", "Verbi"},
        {"Quando piove, tu e tuo fratello leggete un libro.", nullptr, nullptr},
        {"Quando piove, tu e tuo fratello legge un libro.", "legge", "Verbi"},
        {"Mentre Marco cucina, Anna e Sara apparecchiano la tavola.", nullptr, nullptr},
        {"Mentre Marco cucina, Anna e Sara apparecchia la tavola.", "apparecchia", "Verbi"},
        {"Mentre il padre lavora, la madre e la nonna preparano la cena.", nullptr, nullptr},
        {"Mentre il padre lavora, la madre e la nonna prepara la cena.", "prepara", "Verbi"},
        {"Mentre la mamma dorme, io e mio fratello giochiamo in silenzio.", nullptr, nullptr},
        {"Mentre la mamma dorme, io e mio fratello gioca in silenzio.", "gioca", "Verbi"},
        {"Poich\xE9 fa freddo, Paolo e Giulia restano a casa.", nullptr, nullptr},
        {"Poich\xE9 fa freddo, Paolo e Giulia resta a casa.", "resta", "Verbi"},
        {"Poich\xE9 \xE8 tardi, i bambini e i genitori tornano a casa.", nullptr, nullptr},
        {"Poich\xE9 \xE8 tardi, i bambini e i genitori torna a casa.", "torna", "Verbi"},
        {"Poich\xE9 piove, noi e i nostri amici prendiamo l'autobus.", nullptr, nullptr},
        {"Poich\xE9 piove, noi e i nostri amici prende l'autobus.", "prende", "Verbi"},
        {"Appena finisce la lezione, Marco e Luca tornano a casa.", nullptr, nullptr},
        {"Appena finisce la lezione, Marco e Luca torna a casa.", "torna", "Verbi"},
        {"Appena arriva il treno, il nonno e la nonna scendono.", nullptr, nullptr},
        {"Appena arriva il treno, il nonno e la nonna scende.", "scende", "Verbi"},
        {"Appena suona la campanella, tu e i tuoi compagni correte fuori.", nullptr, nullptr},
        {"Appena suona la campanella, tu e i tuoi compagni corre fuori.", "corre", "Verbi"},
        {"Dopo che \xE8 finita la lezione, la ragazza e il ragazzo escono.", nullptr, nullptr},
        {"Dopo che \xE8 finita la lezione, la ragazza e il ragazzo esce.", "esce", "Verbi"},
        {"Dopo che Marco ha mangiato, Paolo e Giulia lavano i piatti.", nullptr, nullptr},
        {"Dopo che Marco ha mangiato, Paolo e Giulia lava i piatti.", "lava", "Verbi"},
        {"Dopo che abbiamo cenato, io e mia moglie guardiamo un film.", nullptr, nullptr},
        {"Dopo che abbiamo cenato, io e mia moglie guarda un film.", "guarda", "Verbi"},
        // controls
        {"Poich\xE9 fa freddo, la ragazza resta a casa.", nullptr, nullptr},
        {"Poich\xE9 fa freddo, i ragazzi resta a casa.", "resta", "Verbi"},
        {"Dopo che \xE8 finita la lezione, la ragazza resta a casa.", nullptr, nullptr},
        {"Dopo che \xE8 finita la lezione, la ragazza restano a casa.", "restano", "Verbi"},
        {"Marco e Luca restano a casa.", nullptr, nullptr},
        {"Marco e Luca resta a casa.", "resta", "Verbi"},
        {"Il padre, la madre e il figlio sono a casa.", nullptr, nullptr},
        {"Il padre, la madre e il figlio \xE8 a casa.", "\xE8", "Verbi"},
        {"Se vuoi, il padre, la madre e i figli vengono con noi.", nullptr, nullptr},
        {"Se vuoi, il padre, la madre e i figli viene con noi.", "viene", "Verbi"},
        {"Quando arrivano il padre, la madre e i figli, andiamo a tavola.", nullptr, nullptr},
        {"\xC8 arrivato un treno e la ragazza scrive una lettera.", nullptr, nullptr},
        {"\xC8 arrivato un treno e la ragazza scrivono una lettera.", "scrivono", "Verbi"},
        // published prose: the slip is the participle's gender
        {"Se il simbolo \xE8 intero, la larghezza e l'altezza sono regolate automaticamente.", nullptr, nullptr},
        {"Se il simbolo \xE8 intero, la larghezza e l'altezza sono regolati automaticamente.", "regolati", "Concordanza"},
    });
}

// A noun group after an elided joined preposition (dell', dall', nell',
// sull', all') is no subject, as one after della is not.
TEST(ItalianCorpus, NounGroupAfterElidedPreposition)
{
    CheckClassCases({
        {"Le chiavi dell'auto sono qui.", nullptr, nullptr},
        {"Le chiavi dell'auto \xE8 qui.", "\xE8", "Verbi"},
        {"La chiave dell'auto \xE8 qui.", nullptr, nullptr},
        {"La chiave dell'auto sono qui.", "sono", "Verbi"},
        {"I ragazzi dell'ultima classe giocano a calcio.", nullptr, nullptr},
        {"I ragazzi dell'ultima classe gioca a calcio.", "gioca", "Verbi"},
        {"Il figlio dell'avvocato \xE8 bravo.", nullptr, nullptr},
        {"Il figlio dell'avvocato sono bravo.", "sono", "Verbi"},
        {"Le foto dall'aereo sono belle.", nullptr, nullptr},
        {"Le foto dall'aereo \xE8 bella.", "\xE8", "Verbi"},
        {"I libri nell'armadio sono vecchi.", nullptr, nullptr},
        {"I libri nell'armadio \xE8 vecchio.", "\xE8", "Verbi"},
        {"Le tazze sull'armadio sono rotte.", nullptr, nullptr},
        {"Le tazze sull'armadio \xE8 rotta.", "\xE8", "Verbi"},
        {"Le finestre all'ingresso sono aperte.", nullptr, nullptr},
        {"Le finestre all'ingresso \xE8 aperta.", "\xE8", "Verbi"},
        {"I libri della biblioteca sono nuovi.", nullptr, nullptr},
        {"I libri della biblioteca \xE8 nuovo.", "\xE8", "Verbi"},
        {"Dell'acqua \xE8 caduta sul tavolo.", nullptr, nullptr},
    });
}

// An infinitive after the present conditional governs the clause after it,
// which takes the present's subjunctive too; the conditional alone and a
// past main clause still ask for the imperfect.
TEST(ItalianCorpus, InfinitiveAfterConditional)
{
    CheckClassCases({
        {"Si dovrebbe verificare che siano d'accordo.", nullptr, nullptr},
        {"Si dovrebbe verificare che fossero d'accordo.", nullptr, nullptr},
        {"Si dovrebbe verificare bene che siano d'accordo.", nullptr, nullptr},
        {"Bisognerebbe verificare che siano d'accordo.", nullptr, nullptr},
        {"Dovresti controllare che la porta sia chiusa.", nullptr, nullptr},
        {"Vorrei verificare che la porta sia chiusa.", nullptr, nullptr},
        {"Potremmo chiedere che vengano domani.", nullptr, nullptr},
        {"Verifico che la porta sia chiusa.", nullptr, nullptr},
        {"Vorrei che tu venissi.", nullptr, nullptr},
        {"Vorrei che tu venga.", "venga", "Verbi"},
        {"Vorrei che la porta sia chiusa.", "sia", "Verbi"},
        {"Sarebbe meglio che tu venga.", "venga", "Verbi"},
        {"Dovremmo chiedere che vengono domani.", "vengono", "Verbi"},
        {"Si doveva verificare che siano d'accordo.", "siano", "Verbi"},
    });
}

// Published Italian prose (prose.tsv: sentences of Debian's Italian manual
// pages), checked with the style groups (0 to 15) switched off in the
// options file as a user who wants no style notes sets them. Printed: only
// how many sentences get a false finding (one not checked by hand and found
// right, a "checked" row) and how many findings each category has;
// ITALIAN_PROSE_FINDINGS=1 lists them, for checking by hand, never for
// choosing a change; ITALIAN_PROSE_FILE scores another file of "ok" rows
// instead (a tuning set from another source).
TEST(ItalianCorpus, PublishedProse)
{
    GramitResetEngine();
    TestFolder folder;
    GramitEnvSetting windows("VELMORA_WINDOWS_DIR", folder.Linux().c_str());
    {
        CItalianCorrector first(GC_LANG_ITA);
        ASSERT_TRUE(first.Open()) << "Grammar.lex beside the program";
    }
    // The options file the first session made: 18 records of 60 bytes, 4
    // limits and then the switches of groups 0 to 17.
    const std::string options = folder.Linux() + "/gramit32.cfg";
    std::string bytes;
    {
        std::ifstream in(options, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(bytes.size(), 18u * 60u) << options;
    for (size_t record = 0; record < 18; ++record)
        for (size_t group = 0; group < 16; ++group) bytes[record * 60 + 4 + group] = 0;
    {
        std::ofstream out(options, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << options;
    }
    GramitResetEngine();
    CItalianCorrector corrector(GC_LANG_ITA);
    ASSERT_TRUE(corrector.Open()) << "Grammar.lex beside the program";

    const char* other = std::getenv("ITALIAN_PROSE_FILE");
    const std::vector<SentenceRow> rows = ReadSentenceFile(other ? other : ITALIAN_CORPUS_DIR "/prose.tsv");
    ASSERT_GE(rows.size(), other ? 1u : 80u);
    const bool list = std::getenv("ITALIAN_PROSE_FINDINGS") != nullptr;
    int flagged = 0, checked = 0;
    std::map<std::string, int> categories;
    for (const SentenceRow& row : rows) {
        // A "checked" row: a finding checked by hand and found right.
        ASSERT_TRUE(row.correct || (!row.fault.empty() && !row.category.empty())) << row.text;
        const std::vector<CorpusFinding> findings = CorpusCheckItalian(&corrector, row.text);
        bool wrong = false;
        for (size_t i = 0; i < findings.size(); ++i) {
            const CorpusFinding& f = findings[i];
            bool right = false;
            for (const auto& [start, end] : row.fault)
                right = right || (f.category == row.category && f.start < end && f.end > start);
            if (right) ++checked;
            else wrong = true;
            ++categories[f.category];
            if (list)
                std::printf("    %s  ->  %s: %s", row.text.c_str(), CorpusFlag(row.text, f).c_str(),
                            static_cast<const char*>(corrector.GetErrorMessage(static_cast<int>(i))));
        }
        if (wrong) ++flagged;
    }
    std::printf("Italian published prose: %d of %zu sentences with a false finding (%.1f%%); goal at most 10%%; "
                "findings checked by hand and found right: %d\n",
                flagged, rows.size(), CorpusRatio(flagged, static_cast<int>(rows.size())), checked);
    for (const auto& [category, n] : categories) std::printf("  %-16s %d findings\n", category.c_str(), n);
    std::fflush(stdout);
    // 49 of 117 when the set was put aside; what the engine gives now, so
    // that no change makes it worse.
    if (!other) {
        EXPECT_LE(flagged, 10);
        EXPECT_LE(CorpusRatio(flagged, static_cast<int>(rows.size())), 10.0);
    }
}
