// Looking words up in the Italian engine's lexicon: the test lexicon's words
// and as many unknown ones, by GramitLookupWord and, as the reference, by
// hunspell-it's Hunspell_spell on the same words. Analysing words: the
// it_IT forms of the test lemmas (unmunch), by GramitAnalyseWord and, as the
// reference, by Hunspell_stem. The test lexicon is made in the build tree
// (by the script the ctest fixture runs) when missing.
#include <hunspell/hunspell.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CLexBuilder.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitServices.h"
#include "GramitState.h"
#include "PathMap.h"

namespace {

// Parallel vectors with one entry per tested word; each lexicon word appears twice in a row, once
// as itself and once with "qz" appended as an unknown word.
struct Words {
    std::vector<std::string> lexicon;  // the lexicon's letters (1252, final accents as codes)
    std::vector<std::string> utf8;     // the same words for hunspell
    std::vector<BYTE> last;            // the last character as the tokenizer records it
};

const Words& Sample()
{
    // Built once, on the first call; when the lexicon cannot be dumped or opened, the mismatch is
    // reported and the vectors stay empty.
    static const Words words = [] {
        Words w;
        const std::string path = std::string(GRAMIT_TEST_LEXICON_DIR) + "/Grammar.lex";
        // The lexicon is made only when Grammar.lex is missing; the script's output is discarded,
        // and a nonzero exit is reported as a mismatch.
        if (!std::filesystem::exists(path)) {
            const std::string command = std::string("python3 '") + GRAMIT_MAKE_TEST_LEXICON + "' '" +
                                        GRAMIT_TEST_SOURCES_DIR + "' '" + GRAMIT_TEST_LEXICON_DIR + "' '" + LEXBUILD_PATH +
                                        "' '" + LEXAUX_PATH + "' '" + VERBS_ITALIAN_PATH + "' >/dev/null";
            if (std::system(command.c_str()) != 0) BenchMismatch("the test lexicon cannot be made");
        }
        CLexBuilder reader;
        std::string dump;
        // Both steps must succeed: the text dump supplies the word list, and GramitOpenContainer,
        // given UnmapPath of the same path, opens the lexicon for the lookups.
        if (!reader.Dump(path, dump) || GramitOpenContainer(UnmapPath(path)) != 0) {
            BenchMismatch("the test lexicon cannot be opened: " + reader.Error());
            return w;
        }
        std::istringstream in(dump);
        std::string line;
        bool lexicon = false;
        while (std::getline(in, line)) {
            // Lines starting with "# " are section headers; only the lines after a "# lexicon:"
            // header, up to the next header, are read as words.
            if (line.rfind("# ", 0) == 0) {
                lexicon = line.rfind("# lexicon:", 0) == 0;
                continue;
            }
            if (!lexicon) continue;
            const std::string word = line.substr(0, line.find(' '));
            std::string letters = word;
            BYTE last = static_cast<BYTE>(word.back());
            // A final two-byte UTF-8 letter with lead byte 0xC3 becomes one 1252 byte, the second
            // byte plus 0x40 (0xC3 0xA0 gives 0xE0). That byte is kept as the last character, and
            // in letters it is replaced by '{', '}', '~' or 0x7F according to its value, or by '|'
            // for any other.
            if (word.size() >= 2 && static_cast<BYTE>(word[word.size() - 2]) == 0xC3) {
                last = static_cast<BYTE>(static_cast<BYTE>(word.back()) + 0x40);
                letters.resize(word.size() - 2);
                letters += last == 0xE0 ? '{' : last == 0xEC ? '}' : last == 0xF2 ? '~' : last == 0xF9 ? '\x7F' : '|';
            }
            // Pushes the known form and then its "qz" form, whose recorded last character is 'z',
            // so exactly half of the entries are unknown.
            for (int unknown = 0; unknown < 2; ++unknown) {
                w.lexicon.push_back(unknown ? letters + "qz" : letters);
                w.utf8.push_back(unknown ? word + "qz" : word);
                w.last.push_back(unknown ? BYTE{'z'} : last);
            }
        }
        return w;
    }();
    return words;
}

void OursLookup(benchmark::State& state)
{
    const Words& w = Sample();
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (size_t i = 0; i < w.lexicon.size(); ++i) {
            // The global is set before each call, as the tokenizer would set it, so every lookup
            // sees the recorded last character of its own word.
            g_cWordLastChar = w.last[i];
            found += GramitLookupWord(w.lexicon[i].c_str()) != kGramitNotFound;
        }
        benchmark::DoNotOptimize(found);
    }
    // found holds the count from the last iteration, which must equal the known half exactly.
    BENCH_EXPECT(found == w.lexicon.size() / 2, "every lexicon word and no unknown one is found");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.lexicon.size()));
}

void RefLookup(benchmark::State& state)
{
    const Words& w = Sample();
    // The handle is created and destroyed outside the timed loop, so loading the dictionary is not
    // counted.
    Hunhandle* h = Hunspell_create("/usr/share/hunspell/it_IT.aff", "/usr/share/hunspell/it_IT.dic");
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& word : w.utf8) found += Hunspell_spell(h, word.c_str()) != 0;
        benchmark::DoNotOptimize(found);
    }
    // Only found > 0 is checked: hunspell-it need not know every test word, and the "qz" forms are
    // not required to be unknown to it.
    BENCH_EXPECT(found > 0, "hunspell-it knows the test lexicon's words");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.utf8.size()));
    Hunspell_destroy(h);
}

// The it_IT forms of the test lexicon's lemmas (unmunch of selected.dic):
// UTF-8 for hunspell, 1252 for the engine (plain lower-case words only).
struct Forms {
    std::vector<std::string> utf8;
    std::vector<std::string> cp1252;
};

// Built once; runs unmunch on the test lexicon's selected.dic with the it_IT affixes, and keeps
// only the forms made of a-z and of 0xC3-led two-byte letters.
const Forms& SampleForms()
{
    static const Forms forms = [] {
        Forms f;
        (void)Sample();  // the lexicon made and opened
        const std::string command = std::string("unmunch '") + GRAMIT_TEST_LEXICON_DIR +
                                    "/selected.dic' /usr/share/hunspell/it_IT.aff 2>/dev/null";
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return f;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) {
            std::string word(buffer);
            while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
            if (word.empty() || word == "qqqsentinel") continue;
            std::string narrow;
            bool plain = true;
            for (size_t i = 0; i < word.size(); ++i) {
                const auto c = static_cast<unsigned char>(word[i]);
                // A 0xC3 lead byte and the byte after it become one 1252 byte (the next byte plus
                // 0x40); any other byte, such as an upper-case letter or an apostrophe, marks the
                // form as not plain.
                if (c >= 'a' && c <= 'z') narrow += static_cast<char>(c);
                else if (c == 0xC3 && i + 1 < word.size()) narrow += static_cast<char>(static_cast<unsigned char>(word[++i]) + 0x40);
                else plain = false;
            }
            // Forms must be under 30 bytes, so the form and its terminator fit the 32-byte buffer
            // that OursAnalyse copies it into.
            if (!plain || narrow.size() >= 30) continue;
            f.utf8.push_back(word);
            f.cp1252.push_back(narrow);
        }
        // A nonzero unmunch status drops every form, which then fails OursAnalyse's check for more
        // than 1000 forms.
        if (::pclose(p) != 0) f.utf8.clear(), f.cp1252.clear();
        return f;
    }();
    return forms;
}

void OursAnalyse(benchmark::State& state)
{
    const Forms& f = SampleForms();
    BENCH_EXPECT(f.cp1252.size() > 1000, "unmunch gives the it_IT forms of the test lemmas");
    long found = 0;
    char word[32];
    for (auto _ : state) {
        for (const std::string& form : f.cp1252) {
            // GramitAnalyseWord is given a char buffer rather than the string, so each form is
            // copied in, terminator included, before its call.
            std::memcpy(word, form.c_str(), form.size() + 1);
            found += GramitAnalyseWord(word) != kGramitNotFound;
        }
    }
    BENCH_EXPECT(found > 0, "the engine analyses the forms");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.cp1252.size()));
}

void RefStem(benchmark::State& state)
{
    const Forms& f = SampleForms();
    Hunhandle* h = Hunspell_create("/usr/share/hunspell/it_IT.aff", "/usr/share/hunspell/it_IT.dic");
    long found = 0;
    for (auto _ : state) {
        for (const std::string& form : f.utf8) {
            char** stems = nullptr;
            // Each stem list is freed with its count right after the call, inside the timed loop.
            const int n = Hunspell_stem(h, &stems, form.c_str());
            found += n > 0;
            Hunspell_free_list(h, &stems, n);
        }
    }
    BENCH_EXPECT(found > 0, "hunspell-it stems the forms");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.utf8.size()));
    Hunspell_destroy(h);
}

[[maybe_unused]] const bool kRegistered = [] {
    // Real time, three repetitions each; the ours/ and ref/ names pair each engine run with its
    // hunspell reference.
    benchmark::RegisterBenchmark("ours/lookup", OursLookup)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("ref/lookup", RefLookup)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("ours/analyse", OursAnalyse)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("ref/analyse", RefStem)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
    return true;
}();

}  // namespace
