// The edit window's layout of a 20,000-word text in a box 600 pixels wide,
// beside one PangoLayout wrapping the same text at the same width and font
// (what a GTK program would do); goal: within 1.5x. Ours and the reference
// are timed in turns over several rounds; each side reports its median.
// Before timing, both must have broken the text into lines.
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CodePage.h"
#include "CxUnicodeEdit.h"
#include "CxWString.h"

namespace {

// Seven timed rounds, plus one warm-up round that is dropped; with seven values the median is the
// fourth fastest.
constexpr int kRounds = 7;
constexpr int kWidth = 600;
constexpr int kWords = 20000;

using Clock = std::chrono::steady_clock;

double Timed(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the vector by value so the caller's rounds stay in their order; for seven sorted values
// v[7 / 2] is v[3], the middle one.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::u16string MakeWords()
{
    // A fixed seed gives the same text on every run, so both sides and all runs lay out identical
    // words.
    std::mt19937 gen(52);
    const std::u16string words[] = {u"la",    u"maison", u"\u00e9t\u00e9", u"the",    u"word", u"gr\u00fc\u00dfe",
                                    u"cours", u"livre",  u"dictionary",     u"parler", u"a",    u"exercise"};
    std::u16string text;
    for (int i = 0; i < kWords; ++i) {
        text += words[gen() % 12];
        // Every seventeenth word (i = 16, 33, …) ends a sentence with ". ", giving the wrapper
        // other break points than single spaces.
        text += (i % 17 == 16) ? u". " : u" ";
    }
    return text;
}

struct Pair {
    std::vector<double> ours, ref;
};

const Pair& Measure()
{
    static Pair pair;
    // Measured once: both benchmark entries report from the same rounds, so the second call
    // returns the cached pair.
    if (!pair.ours.empty()) return pair;
    const std::u16string text = MakeWords();
    CxUnicodeEdit box;
    box.Create(0x56000044, RECT{0, 0, kWidth, 400}, nullptr, 1);
    CxWString wide;
    wide.SetN(text.data(), int(text.size()));
    box.SetTaggedText(wide);

    std::string utf8;
    // Pango takes UTF-8, so the UTF-16 text is converted code point by code point; NextCodePoint
    // advances i past each one.
    for (size_t i = 0; i < text.size();) AppendUtf8(utf8, NextCodePoint(text.data(), text.size(), i));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, 400);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // The box's typing font: 16 pixels.
    pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
    int pangoLines = 0;
    // A new layout on each call, so Pango wraps the whole text again instead of reusing a finished
    // layout; pangoLines keeps the last count.
    auto ref = [&] {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, kWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
        pangoLines = pango_layout_get_line_count(layout);
        g_object_unref(layout);
    };
    bool laidOut = true;
    // laidOut stays true only if every timed Layout call succeeded.
    auto ours = [&] { laidOut = box.Layout() && laidOut; };
    for (int round = -1; round < kRounds; ++round) {
        double o, f;
        // In C++ -1 % 2 is -1, so the warm-up round times the reference first, and even rounds
        // time ours first.
        if (round % 2 == 0) {
            o = Timed(ours);
            f = Timed(ref);
        } else {
            f = Timed(ref);
            o = Timed(ours);
        }
        if (round < 0) continue;
        pair.ours.push_back(o);
        pair.ref.push_back(f);
    }
    BENCH_EXPECT(laidOut && box.GetLineBreaks() > 100, "layout: the box broke the text into lines");
    BENCH_EXPECT(pangoLines > 100, "layout: Pango broke the text into lines");
    // A text broken n times has n + 1 lines.
    std::printf("lines: ours %d, Pango %d\n", int(box.GetLineBreaks()) + 1, pangoLines);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pair;
}

template <bool ours>
void LayoutBench(benchmark::State& state)
{
    const Pair& p = Measure();
    const double median = Median(ours ? p.ours : p.ref);
    // The single iteration is given the median of the precomputed rounds, not a time measured
    // here.
    for (auto _ : state) state.SetIterationTime(median);
    if (ours) state.counters["goal"] = 1.5;
}

}  // namespace

BENCHMARK(LayoutBench<true>)->Name("ours/edit_layout_20000_words")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutBench<false>)->Name("ref/edit_layout_20000_words")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
