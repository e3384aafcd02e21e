// Checking Italian through GrammarItalian: the learner sentences of
// sentences.tsv one by one, and 2,000 words of made-up learner text
// (make-corpus's sentences, right and wrong in turn) in paragraphs, beside
// hunspell-it spelling each word of the same texts and Grammalecte checking
// a French text of as many words (no Italian checker is packaged).
#include <hunspell/hunspell.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CGrammaticalCorrector.h"
#include "ChildProcess.h"
#include "GrammalecteReference.h"
#include "ModuleLoader.h"

namespace {

// Word target for the made-up Italian text; the French text is then built to the word count the
// Italian text actually reaches.
constexpr size_t kItalianWords = 2000;
constexpr size_t kParagraphBytes = 2000;  // well under the engine's 9,998

// Made once, with "ITA"; a failed load, factory or Open caches nullptr, which OursCheck and
// ItalianText then treat as having no engine.
CGrammaticalCorrector* ItalianCorrector()
{
    static CGrammaticalCorrector* corrector = [] {
        HMODULE plugin = LoadLibrary(GRAMMAR_PLUGIN_DIR "/GrammarItalian.so");
        const auto create = plugin ? GetProcAddressAs<NewGrammaticalCorrectorFunction>(plugin, kNewGrammaticalCorrectorName) : nullptr;
        CGrammaticalCorrector* c = create ? create("ITA") : nullptr;
        if (!c || !c->Open()) {
            BenchMismatch("GrammarItalian does not open (Grammar.lex beside the program)");
            return static_cast<CGrammaticalCorrector*>(nullptr);
        }
        return c;
    }();
    return corrector;
}

Hunhandle* ItalianSpelling()
{
    static Hunhandle* h = [] {
        Hunhandle* made = Hunspell_create("/usr/share/hunspell/it_IT.aff", "/usr/share/hunspell/it_IT.dic");
        // Checking that "casa" is known catches a missing dictionary once, before any timing.
        BENCH_EXPECT(Hunspell_spell(made, "casa"), "hunspell-it is installed");
        return made;
    }();
    return h;
}

// The words of a 1252 text (letters, apostrophes inside a word) in UTF-8.
std::vector<std::string> WordsOf(const std::string& text)
{
    std::vector<std::string> words;
    // A letter is an ASCII letter, or a 1252 byte from 0xC0 up other than 0xD7 and 0xF7.
    const auto letter = [&](size_t k) {
        const auto c = static_cast<unsigned char>(text[k]);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    };
    for (size_t i = 0; i < text.size();) {
        if (!letter(i)) {
            ++i;
            continue;
        }
        std::string utf8;
        // An apostrophe stays in the word only when a letter follows it, so "l'uomo" is one word;
        // a trailing apostrophe ends the word and is then skipped.
        for (; i < text.size() && (letter(i) || (text[i] == '\'' && i + 1 < text.size() && letter(i + 1))); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Bytes from 0x80 up become the two UTF-8 bytes of the same code point, so 0xE8 gives
            // 0xC3 0xA8; only bytes from 0xC0 up reach here, since only those count as letters.
            if (c < 0x80) utf8 += static_cast<char>(c);
            else {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        words.push_back(utf8);
    }
    return words;
}

// Our checks of the texts: seconds in all, and the errors found.
double OursCheck(const std::vector<std::string>& texts, int& errors)
{
    CGrammaticalCorrector* c = ItalianCorrector();
    errors = 0;
    // With no engine, errors stay 0 and one second is returned in place of a timing.
    if (!c) return 1;
    return BenchSeconds([&] {
        for (const std::string& t : texts) {
            (void)c->ClearErrors();
            if (!c->Check(t.c_str(), nullptr, 0)) BenchMismatch("an Italian check failed");
            errors += c->GetErrorCount();
        }
    });
}

// hunspell-it on each word of the texts: seconds in all, the unknown words.
double RefSpell(const std::vector<std::string>& texts, int& unknown)
{
    unknown = 0;
    // WordsOf runs inside the timed block, so splitting the text and converting it to UTF-8 count
    // on the reference side.
    return BenchSeconds([&] {
        for (const std::string& t : texts)
            for (const std::string& w : WordsOf(t)) unknown += Hunspell_spell(ItalianSpelling(), w.c_str()) == 0;
    });
}

size_t WordCountOf(const std::vector<std::string>& texts)
{
    size_t n = 0;
    for (const std::string& t : texts) n += WordsOf(t).size();
    return n;
}

// The learner sentences of sentences.tsv (first field, \xHH a byte).
std::vector<std::string> TableSentences()
{
    std::vector<std::string> out;
    std::ifstream in(GRAMIT_SENTENCES_TSV);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string field = line.substr(0, line.find('\t'));
        std::string text;
        for (size_t i = 0; i < field.size(); ++i) {
            // \xHH becomes the byte HH, so \xE8 becomes a single 0xE8; i += 3 together with the
            // loop's ++i skips the four characters.
            if (field.compare(i, 2, "\\x") == 0 && i + 4 <= field.size()) {
                text += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                text += field[i];
            }
        }
        out.push_back(text);
    }
    // Fewer than 40 sentences is reported as a mismatch, but the sentences are still returned.
    if (out.size() < 40) BenchMismatch("sentences.tsv holds too few sentences");
    return out;
}

// make-corpus with its arguments and input, on Debian's Python.
bool MakeCorpus(const std::vector<std::string>& arguments, std::string& out, const std::string& input = {})
{
    ChildProcessOptions options;
    options.arguments = {ITALIAN_MAKE_CORPUS};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.unsetVariables = {"PYTHONHOME", "PYTHONPATH"};
    CChildProcess child;
    int status = -1;
    // The input is written whole and stdin is then closed so the script sees its end; the output
    // is read to the end (at most 1 << 24 bytes), and the exit status must be 0.
    if (!child.Start("/usr/bin/python3", options) || !child.Write(input, 60000)) return false;
    child.CloseInput();
    return child.ReadToEnd(out, 120000, 1 << 24) == ChildRead::Ok && child.Wait(10000, status) && status == 0;
}

// Paragraphs of at most kParagraphBytes from sentences, to about words words.
std::vector<std::string> Paragraphs(const std::vector<std::string>& sentences, size_t words)
{
    // Starts with one empty paragraph, which is also what comes back for an empty sentence list.
    std::vector<std::string> out(1);
    size_t n = 0;
    // Sentences are reused in a cycle when they run out before words is reached; the loop stops
    // once the count reaches words, so the last sentence can carry it past.
    for (size_t i = 0; n < words && !sentences.empty(); ++i) {
        const std::string& s = sentences[i % sentences.size()];
        // A new paragraph starts when the space plus the sentence would pass kParagraphBytes, as
        // with 1990 + 1 + 15 = 2006; a sentence longer than the limit still goes, alone, into a
        // paragraph.
        if (!out.back().empty() && out.back().size() + 1 + s.size() > kParagraphBytes) out.emplace_back();
        if (!out.back().empty()) out.back() += ' ';
        out.back() += s;
        n += WordsOf(s).size();
    }
    return out;
}

// make-corpus's sentences over the words the engine knows, right and wrong
// in turn: a learner's text with its errors.
std::vector<std::string> ItalianText()
{
    std::string words, known, table;
    // Step one: make-corpus lists candidate words, one to a line.
    if (!MakeCorpus({"words"}, words)) BenchMismatch("make-corpus does not run (python3 at /usr/bin)");
    CGrammaticalCorrector* c = ItalianCorrector();
    std::istringstream in(words);
    std::string word;
    while (c && std::getline(in, word)) {
        if (word.empty()) continue;
        (void)c->ClearErrors();
        // Each word is checked alone with a full stop added; it is marked "e" when Check succeeds
        // and none of the reported errors has code 0.
        bool engine = c->Check((word + ".").c_str(), nullptr, 0);
        for (int i = 0; i < c->GetErrorCount(); ++i) engine = engine && c->GetErrorCode(i) != 0;
        const std::vector<std::string> utf8 = WordsOf(word);
        // Marked "h" when WordsOf finds exactly one word and hunspell-it knows it; each line is
        // the word, a tab, then "e", "h", both or neither.
        const bool reference = utf8.size() == 1 && Hunspell_spell(ItalianSpelling(), utf8[0].c_str()) != 0;
        known += word + "\t" + (engine ? "e" : "") + (reference ? "h" : "") + "\n";
    }
    // Step two: the marked list goes to make-corpus on stdin ("-").
    if (!MakeCorpus({"sentences", "-"}, table, known)) BenchMismatch("make-corpus gives no sentences");
    std::vector<std::string> sentences;
    std::istringstream rows(table);
    std::string line;
    while (std::getline(rows, line)) {
        std::vector<std::string> x;
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, '\t')) x.push_back(f);
        // Rows with fewer than four tab-separated fields are skipped; the third and fourth fields
        // are pushed in that order, giving right and wrong sentences in turn.
        if (x.size() < 4) continue;
        sentences.push_back(x[2]);
        sentences.push_back(x[3]);
    }
    return Paragraphs(sentences, kItalianWords);
}

// A French text of simple sentences, the words varied by steps through
// lists of coprime lengths.
std::vector<std::string> FrenchText(size_t words)
{
    const std::vector<std::string> subjects = {"Le gar\xE7on", "La fille", "Mon fr\xE8re", "Ma cousine", "Le chat",
                                               "Le professeur", "La voisine"};
    const std::vector<std::string> verbs = {"mange", "regarde", "cherche", "trouve", "porte", "ach\xE8te",
                                            "lave", "prend", "ouvre", "aime", "ferme"};
    const std::vector<std::string> objects = {"une pomme", "le journal", "la lettre", "un livre", "la voiture",
                                              "le cadeau", "une chemise", "la porte", "un g\xE2teau",
                                              "la fen\xEAtre", "le verre", "une fleur", "le cahier"};
    const std::vector<std::string> ends = {"", " ce matin", " avec plaisir", " dans la maison", " tous les jours",
                                           " sans rien dire", " pour sa m\xE8re", " apr\xE8s le d\xEEner",
                                           " au march\xE9", " le dimanche", " en silence", " devant la gare",
                                           " \xE0 midi", " chaque soir", " pendant les vacances", " avec son ami",
                                           " lentement"};
    std::vector<std::string> sentences;
    size_t n = 0;
    // Each part of sentence i is chosen by index i modulo 7, 11, 13 and 17; since these are
    // coprime, the same sentence comes back only after 7 × 11 × 13 × 17 = 17,017 sentences.
    for (size_t i = 0; n < words; ++i) {
        std::string s = subjects[i % subjects.size()] + " " + verbs[i % verbs.size()] + " " +
                        objects[i % objects.size()] + ends[i % ends.size()] + ".";
        n += WordsOf(s).size();
        sentences.push_back(s);
    }
    return Paragraphs(sentences, words);
}

struct ItalianBenchTexts {
    std::vector<std::string> table, italian, french;
    size_t italianWords = 0, frenchWords = 0;
};

const ItalianBenchTexts& Texts()
{
    // Built once; the Italian words are counted before the French text is made, so FrenchText gets
    // that count as its target.
    static const ItalianBenchTexts t = [] {
        ItalianBenchTexts x;
        x.table = TableSentences();
        x.italian = ItalianText();
        x.italianWords = WordCountOf(x.italian);
        x.french = FrenchText(x.italianWords);
        x.frenchWords = WordCountOf(x.french);
        // Each Italian paragraph is checked against the engine's 9,998-byte limit before any
        // timing.
        for (const std::string& p : x.italian)
            if (p.size() >= 9998) BenchMismatch("an Italian paragraph is too long for the engine");
        std::printf("Italian: %zu sentences of sentences.tsv; %zu words in %zu paragraphs. French: %zu words in %zu "
                    "paragraphs\n",
                    x.table.size(), x.italianWords, x.italian.size(), x.frenchWords, x.french.size());
        return x;
    }();
    return t;
}

// Words a second from seconds a word, and what each side found in a round.
void PrintRate(const char* what, const BenchRounds& r, int oursFound, int refFound)
{
    // The medians are seconds per word, so 1 over each is words per second; the found counts hold
    // the values from the last call of each side.
    std::printf("%s: ours %.0f words/s, reference %.0f words/s (medians); found: ours %d, reference %d\n", what,
                1 / BenchMedian(r.ours), 1 / BenchMedian(r.ref), oursFound, refFound);
}

[[maybe_unused]] const bool kRegistered = [] {
    // One sentence: seconds per sentence each way (goal: 10 ms a sentence,
    // within 5x hunspell-it's spelling).
    RegisterRounds("check Italian sentences.tsv, a sentence", 5.0, [] {
        const ItalianBenchTexts& t = Texts();
        // Dividing each side's total seconds by the number of sentences gives seconds per
        // sentence.
        const double n = static_cast<double>(t.table.size());
        int ours = 0, ref = 0;
        BenchRounds r = TimeRounds([&] { return OursCheck(t.table, ours) / n; }, [&] { return RefSpell(t.table, ref) / n; });
        BENCH_EXPECT(ours > 0, "GrammarItalian finds the table's errors");
        std::printf("sentences.tsv: ours %.3f ms a sentence (median; goal <= 10 ms)\n", BenchMedian(r.ours) * 1e3);
        return r;
    }, benchmark::kMicrosecond);
    // 2,000 words: seconds per word beside hunspell-it on the same text.
    RegisterRounds("check Italian 2000 words, a word (hunspell-it)", 5.0, [] {
        const ItalianBenchTexts& t = Texts();
        const double n = static_cast<double>(t.italianWords);
        int ours = 0, ref = 0;
        // Both sides are divided by the same Italian word count, so the ratio compares the cost of
        // one word.
        BenchRounds r = TimeRounds([&] { return OursCheck(t.italian, ours) / n; },
                                   [&] { return RefSpell(t.italian, ref) / n; });
        BENCH_EXPECT(ours > 0 && ref > 0, "both find errors in the learner text");
        PrintRate("2000 Italian words", r, ours, ref);
        return r;
    }, benchmark::kMicrosecond);
    // 2,000 words beside Grammalecte on as many French words (goal: 4x its
    // words/s, a ratio of 0.25).
    RegisterRounds("check 2000 words, a word (Grammalecte, French)", 0.25, [] {
        const ItalianBenchTexts& t = Texts();
        // The Python process and its warm-up check run here, before either side is timed.
        CPythonReference python;
        int ours = 0, ref = 0;
        // python.Check returns the mean seconds per French paragraph; multiplied by the number of
        // paragraphs that gives the total seconds, and divided by the French word count it gives
        // seconds per word, the same unit as ours.
        BenchRounds r = TimeRounds(
            [&] { return OursCheck(t.italian, ours) / static_cast<double>(t.italianWords); },
            [&] { return python.Check(t.french, ref) * static_cast<double>(t.french.size()) / static_cast<double>(t.frenchWords); });
        PrintRate("Italian beside French", r, ours, ref);
        return r;
    }, benchmark::kMicrosecond);
    return true;
}();

}  // namespace
