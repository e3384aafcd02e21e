// Styled text over 256 KiB and 1 MiB of tagged text (UTF-16): splitting it
// into runs (a new style per tag), writing the runs back, and
// TaggedTextToHtml in UTF-8, each beside GLib's g_utf16_to_utf8 followed by
// g_markup_escape_text over the same text (what a program would do to put
// the text into HTML); goal: within 3x, and the same ratio at both sizes
// (linear in size). Ours and the reference are timed in turns over several
// rounds (the side that goes first alternates); each side reports its
// median, and the spread of the per-round ratios is given as counters.
// Before timing, the runs written back must give the text again.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CStyledText.h"
#include "CStyledTextArray.h"
#include "CTaggedTextWriter.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "TaggedTextToHtml.h"

namespace {

constexpr int kRounds = 9;
constexpr double kGoal = 3.0;

// --- Timing in turns ------------------------------------------------------------

struct Rounds {
    std::vector<double> ours, ref;  // seconds, one per round
};

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Timed(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Rounds InTurns(const std::function<void()>& ours, const std::function<void()>& ref)
{
    Rounds r;
    for (int round = -1; round < kRounds; ++round) {
        double o, f;
        if (round % 2 == 0) {
            o = Timed(ours);
            f = Timed(ref);
        } else {
            f = Timed(ref);
            o = Timed(ours);
        }
        if (round < 0) continue;  // warming up
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

void Report(benchmark::State& state, const Rounds& r, bool ours)
{
    const double median = Median(ours ? r.ours : r.ref);
    for (auto _ : state) state.SetIterationTime(median);
    if (!ours) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < r.ours.size(); ++i) ratios.push_back(r.ours[i] / r.ref[i]);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["goal"] = kGoal;
    state.counters["rounds"] = kRounds;
}

// --- The text --------------------------------------------------------------------

// Course text: words of Latin, accented and some Japanese letters, now and
// then a '<', '\', '>' or line feed, in runs of 20 to 200 units whose style
// changes in one to three attributes from run to run; written by the writer.
CxWString MakeText(size_t units)
{
    std::mt19937 gen(51);
    const std::u16string words[] = {u"la",     u"maison", u"\u00e9t\u00e9", u"the", u"word",   u"gr\u00fc\u00dfe",
                                    u"\u30bd", u"a<b",    u"c:\\x",         u"x>y", u"line\n", u"course"};
    CTaggedTextWriter writer;
    CStyledText style;
    style.ResetToDefaults();
    std::u16string run;
    while (size_t(writer.GetLength()) < units) {
        for (int c = 1 + int(gen() % 3); c > 0; --c) {
            switch (gen() % 6) {
            case 0: style.SetAttribute(CTagVocabulary::B, gen() % 2 ? 700 : 0, CStyledText::WANTED); break;
            case 1: style.SetAttribute(CTagVocabulary::I, LONG(gen() % 2), CStyledText::WANTED); break;
            case 2: style.SetAttribute(CTagVocabulary::U, LONG(gen() % 2), CStyledText::WANTED); break;
            case 3: style.SetAttribute(CTagVocabulary::TCO, LONG(gen() & 0xFFFFFF), CStyledText::WANTED); break;
            case 4: style.SetAttribute(CTagVocabulary::H, -10 - LONG(gen() % 20), CStyledText::WANTED); break;
            default: style.SetAttribute(CTagVocabulary::CP, gen() % 2 ? 1252 : 932, CStyledText::WANTED); break;
            }
        }
        run.clear();
        const size_t length = 20 + gen() % 181;
        while (run.size() < length) {
            run += words[gen() % 12];
            run += u' ';
        }
        writer.AppendRun(style, run.data(), int(run.size()));
    }
    return writer.GetText();
}

struct Text {
    CxWString tagged;
    size_t bytes;  // of UTF-16
};

const Text& TheText(size_t bytes)
{
    static Text small{MakeText((256 << 10) / 2), 256 << 10};
    static Text large{MakeText((1 << 20) / 2), 1 << 20};
    return bytes == small.bytes ? small : large;
}

// The reference: the text to UTF-8, then escaped for HTML.
size_t GlibEscape(const CxWString& text)
{
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.GetString()), text.GetLength(), nullptr,
                                  nullptr, nullptr);
    gchar* escaped = g_markup_escape_text(utf8, -1);
    const size_t n = std::strlen(escaped);
    g_free(escaped);
    g_free(utf8);
    return n;
}

size_t OursSplit(const CxWString& text)
{
    CStyledTextArray styles;
    CxWStringArray texts;
    return size_t(text.SplitTaggedText(styles, texts, true));
}

// The runs of the text, split once, for the writing.
struct Split {
    CStyledTextArray styles;
    CxWStringArray texts;
};

const Split& TheRuns(size_t bytes)
{
    static Split small, large;
    Split& s = bytes == (256u << 10) ? small : large;
    if (s.styles.IsEmpty()) TheText(bytes).tagged.SplitTaggedText(s.styles, s.texts, true);
    return s;
}

void Check(size_t bytes)
{
    const Text& t = TheText(bytes);
    const Split& runs = TheRuns(bytes);
    const std::string size = std::to_string(bytes >> 10) + " KiB";
    BENCH_EXPECT(runs.styles.GetSize() > 500, "split " + size + ": more than 500 runs");
    BENCH_EXPECT(CTaggedTextWriter::Write(runs.styles, runs.texts) == t.tagged,
                 "write " + size + ": the runs written back give the text");
    const CString html = TaggedTextToHtml(t.tagged, false, 0);
    BENCH_EXPECT(html.GetLength() > int(bytes / 2), "html " + size + ": the text in HTML");
    BENCH_EXPECT(GlibEscape(t.tagged) > bytes / 2, "glib " + size + ": the escaped text");
}

enum Work { SPLIT, WRITE, HTML };

const Rounds& RoundsOf(Work work, size_t bytes)
{
    static Rounds rounds[3][2];
    static bool done[3][2] = {};
    const int b = bytes == (1u << 20) ? 1 : 0;
    if (!done[work][b]) {
        Check(bytes);
        const Text& t = TheText(bytes);
        const Split& runs = TheRuns(bytes);
        std::function<void()> ours;
        switch (work) {
        case SPLIT: ours = [&t] { benchmark::DoNotOptimize(OursSplit(t.tagged)); }; break;
        case WRITE:
            ours = [&runs] { benchmark::DoNotOptimize(CTaggedTextWriter::Write(runs.styles, runs.texts).GetLength()); };
            break;
        case HTML: ours = [&t] { benchmark::DoNotOptimize(TaggedTextToHtml(t.tagged, false, 0).GetLength()); }; break;
        }
        rounds[work][b] = InTurns(ours, [&t] { benchmark::DoNotOptimize(GlibEscape(t.tagged)); });
        done[work][b] = true;
    }
    return rounds[work][b];
}

template <Work work, size_t bytes, bool ours>
void Bench(benchmark::State& state)
{
    Report(state, RoundsOf(work, bytes), ours);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

#define STYLED_TEXT_BENCH(work, bytes, name)                                                                   \
    BENCHMARK(Bench<work, bytes, true>)->Name("ours/" name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond); \
    BENCHMARK(Bench<work, bytes, false>)->Name("ref/" name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

STYLED_TEXT_BENCH(SPLIT, 256u << 10, "split_256KiB");
STYLED_TEXT_BENCH(SPLIT, 1u << 20, "split_1MiB");
STYLED_TEXT_BENCH(WRITE, 256u << 10, "write_256KiB");
STYLED_TEXT_BENCH(WRITE, 1u << 20, "write_1MiB");
STYLED_TEXT_BENCH(HTML, 256u << 10, "html_256KiB");
STYLED_TEXT_BENCH(HTML, 1u << 20, "html_1MiB");
