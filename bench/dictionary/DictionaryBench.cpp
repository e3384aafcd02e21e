// Loading FreeDict's German-English dictionary (fd-deu-eng, 519,000 index
// lines) and looking up head words taken across its index. References: a
// plain read of the .index into memory (the least a load can cost), and a
// binary search over the sorted .index held in memory (the start of each line
// found once, before timing), comparing the words as dictd sorts them. Before
// timing, the look-up and the search are checked against a linear scan. The
// look-up's p99 over 2,000 head words is reported as a counter.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CDictdIndex.h"
#include "CodePage.h"
#include "Dictbridge.h"

namespace {

const char* const kIndex = "/usr/share/dictd/freedict-deu-eng.index";

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 to the ANSI code page; false when a character is missing there.
bool ToAnsi(const std::string& utf8, std::string& ansi)
{
    ansi.clear();
    if (utf8.empty()) return true;
    std::u16string wide(utf8.size(), u'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    ansi.assign(utf8.size() * 2, '\0');
    BOOL missing = FALSE;
    const int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, ansi.data(), static_cast<int>(ansi.size()), nullptr, &missing);
    ansi.resize(static_cast<size_t>(m > 0 ? m : 0));
    return !missing;
}

struct Sample {
    std::string index;                // the index text
    std::vector<std::string> words;   // head words across the index (ANSI code page)
    std::vector<bool> exact;          // the word has no character the code page lacks
};

const Sample& Words()
{
    static const Sample sample = [] {
        Sample s;
        s.index = ReadAll(kIndex);
        BENCH_EXPECT(!s.index.empty(), "dict-freedict-deu-eng is installed");
        std::vector<std::string> all;
        std::istringstream lines(s.index);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string word = line.substr(0, line.find('\t'));
            // Head words a user can look up: fd-deu-eng's index starts with
            // lines whose head word is empty, which no look-up finds (as with dictd).
            if (word.rfind("00database", 0) != 0 && !CDictdIndex::Normalise(word, false).empty()) all.push_back(word);
        }
        const size_t step = std::max<size_t>(1, all.size() / 2000);
        for (size_t i = 0; i < all.size(); i += step) {
            std::string ansi;
            s.exact.push_back(ToAnsi(all[i], ansi));
            s.words.push_back(ansi);
        }
        return s;
    }();
    return sample;
}

// The plain scan: every index line whose normalised word equals the normalised key.
size_t ScanCount(const std::string& index, const std::string& key)
{
    size_t found = 0;
    size_t at = 0;
    while (at < index.size()) {
        size_t end = index.find('\n', at);
        if (end == std::string::npos) end = index.size();
        const size_t tab = index.find('\t', at);
        if (tab < end) {
            const std::string_view word(index.data() + at, tab - at);
            if (word.rfind("00database", 0) != 0 && CDictdIndex::Normalise(word, false) == key) ++found;
        }
        at = end + 1;
    }
    return found;
}

// The words the scan and the look-up compare on: the first 20 of the sample
// (with ASCII-only words the ANSI conversion is the identity).
std::vector<std::string> ScanWords()
{
    std::vector<std::string> w;
    for (const std::string& s : Words().words) {
        if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) w.push_back(s);
        if (w.size() == 20) break;
    }
    return w;
}

// The start of every index line but the "00database" entries, in file order.
const std::vector<size_t>& LineStarts()
{
    static const std::vector<size_t> starts = [] {
        std::vector<size_t> out;
        const std::string& index = Words().index;
        for (size_t at = 0; at < index.size();) {
            if (index.compare(at, 10, "00database") != 0) out.push_back(at);
            const size_t end = index.find('\n', at);
            at = end == std::string::npos ? index.size() : end + 1;
        }
        return out;
    }();
    return starts;
}

std::string KeyAt(size_t at)
{
    const std::string& index = Words().index;
    const size_t tab = index.find('\t', at);
    return CDictdIndex::Normalise(std::string_view(index.data() + at, (tab == std::string::npos ? index.size() : tab) - at),
                                  false);
}

// The binary search: the lines whose normalised word equals key.
size_t SearchCount(const std::string& key)
{
    const std::vector<size_t>& starts = LineStarts();
    auto first = std::lower_bound(starts.begin(), starts.end(), key,
                                  [](size_t at, const std::string& k) { return KeyAt(at) < k; });
    size_t found = 0;
    for (; first != starts.end() && KeyAt(*first) == key; ++first) ++found;
    return found;
}

BenchRounds LoadRounds()
{
    return TimeRounds([] { return BenchSeconds([] { BENCH_EXPECT(ChargerDico(kIndex), "ChargerDico loads fd-deu-eng"); }); },
                      [] { return BenchSeconds([] { benchmark::DoNotOptimize(ReadAll(kIndex)); }); });
}

// The look-ups of the 20 words, 100 times a round; the p99 and p50 of single
// look-ups over the whole sample are printed.
BenchRounds LookupRounds()
{
    BENCH_EXPECT(ChargerDico(kIndex), "ChargerDico loads fd-deu-eng");
    const auto words = ScanWords();
    CStringArray* forms = nullptr;
    for (const std::string& w : words) {
        const std::string key = CDictdIndex::Normalise(w, false);
        const size_t scanned = ScanCount(Words().index, key);
        BENCH_EXPECT(ContexteVersNeutre(w.c_str(), forms), "look-up of " + w);
        BENCH_EXPECT(static_cast<size_t>(forms->GetSize()) == scanned, "same results as the scan for " + w);
        BENCH_EXPECT(SearchCount(key) == scanned, "the binary search finds what the scan finds: " + w);
    }
    std::vector<double> micros;
    for (size_t i = 0; i < Words().words.size(); ++i) {
        const CString word = Words().words[i].c_str();
        micros.push_back(BenchSeconds([&] { ContexteVersNeutre(word, forms); }) * 1e6);
        BENCH_EXPECT(forms->GetSize() > 0 || !Words().exact[i], "a head word is found: " + Words().words[i]);
    }
    std::sort(micros.begin(), micros.end());
    std::printf("ContexteVersNeutre over %zu head words: p50 %.1f us, p99 %.1f us\n", micros.size(),
                micros[micros.size() / 2], micros[micros.size() * 99 / 100]);
    constexpr int kTimes = 100;
    return TimeRounds(
        [&] {
            return BenchSeconds([&] {
                for (int i = 0; i < kTimes; ++i)
                    for (const std::string& w : words) benchmark::DoNotOptimize(ContexteVersNeutre(w.c_str(), forms));
            }) / kTimes;
        },
        [&] {
            return BenchSeconds([&] {
                for (int i = 0; i < kTimes; ++i)
                    for (const std::string& w : words)
                        benchmark::DoNotOptimize(SearchCount(CDictdIndex::Normalise(w, false)));
            }) / kTimes;
        });
}

[[maybe_unused]] const bool kRegistered = [] {
    RegisterRounds("ChargerDico_fd-deu-eng", 0, LoadRounds);
    RegisterRounds("ContexteVersNeutre_20_words", 0, LookupRounds, benchmark::kMicrosecond);
    return true;
}();

}  // namespace
