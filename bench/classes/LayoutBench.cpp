// Text layout: CTexte::Layout of 2,000 words on the screen's Cairo context
// beside the same greedy line fill written directly on Pango (one
// PangoLayout, each word measured with pango_layout_set_text and
// pango_layout_get_pixel_size, the space once). Same font (DejaVu Sans,
// 16 pixels), same box.
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CFont.h"
#include "CTexte.h"
#include "GdiTypes.h"

namespace {

constexpr size_t kWords = 2000;
constexpr LONG kBoxWidth = 600;  // the layout's margins leave 596 pixels a line
constexpr LONG kBoxHeight = 1000000;
constexpr int kFontPixels = 16;

// A syllable in the ANSI code page (1252) and in UTF-8.
struct Syllable {
    const char* ansi;
    const char* utf8;
};

const Syllable kSyllables[] = {
    {"la", "la"}, {"ma", "ma"}, {"son", "son"}, {"t\xE9", "t\xC3\xA9"}, {"vi", "vi"}, {"sion", "sion"},
    {"pre", "pre"}, {"gar", "gar"}, {"\xE7on", "\xC3\xA7on"}, {"bi", "bi"}, {"bli", "bli"}, {"o", "o"},
    {"th\xE8", "th\xC3\xA8"}, {"que", "que"}, {"ment", "ment"}, {"in", "in"}, {"ter", "ter"}, {"na", "na"},
    {"Wo", "Wo"}, {"AV", "AV"}, {"\xEEl", "\xC3\xAEl"}, {"ou", "ou"}, {"r\xE9", "r\xC3\xA9"}, {"x", "x"},
    {"d'", "d'"}, {"ff", "ff"}, {"\xFB", "\xC3\xBB"}, {"ch", "ch"},
};
constexpr uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

// 2,000 different words of one to four syllables, joined by single spaces,
// in both encodings: every word is new to the layout (repeated words cost less).
struct Text {
    std::string ansi;
    std::vector<std::string> utf8Words;
};

const Text& TheText()
{
    static const Text text = [] {
        Text t;
        std::set<std::string> seen;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        while (t.utf8Words.size() < kWords) {
            std::string ansi, utf8;
            for (uint32_t n = 1 + next(4); n > 0; --n) {
                const Syllable& s = kSyllables[next(kSyllableCount)];
                ansi += s.ansi;
                utf8 += s.utf8;
            }
            if (!seen.insert(ansi).second) continue;
            if (!t.ansi.empty()) t.ansi += ' ';
            t.ansi += ansi;
            t.utf8Words.push_back(utf8);
        }
        return t;
    }();
    return text;
}

LOGFONT TheLogFont()
{
    LOGFONT lf{};
    lf.lfHeight = -kFontPixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    snprintf(lf.lfFaceName, LF_FACESIZE, "DejaVu Sans");
    return lf;
}

// Words on each line of our layout.
std::vector<int> OurLines(const CTexte& texte)
{
    std::vector<int> lines;
    for (const CTexte::CLigne& line : texte.m_Lines) {
        int n = 0;
        for (const CTexte::CLigne::CMot& w : line.m_Words)
            if (w.m_Text != " ") ++n;
        lines.push_back(n);
    }
    return lines;
}

std::vector<int> LayOutOurs(CTexte& texte, CFont& font)
{
    texte.SetLayout(kBoxWidth, kBoxHeight, FALSE, CTexte::ALIGN_LEFT, FALSE, TRUE, TRUE);
    texte.Layout(TheText().ansi.c_str(), &font, 0, FALSE);
    return OurLines(texte);
}

// The reference: a Pango layout on a Cairo image, filled greedily.
class PangoFill {
public:
    PangoFill()
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        m_cr = cairo_create(m_surface);
        m_context = pango_cairo_create_context(m_cr);
        pango_cairo_context_set_resolution(m_context, 96.0);
        m_layout = pango_layout_new(m_context);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
        pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
        pango_layout_set_font_description(m_layout, font);
        pango_font_description_free(font);
    }
    ~PangoFill()
    {
        g_object_unref(m_layout);
        g_object_unref(m_context);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    PangoFill(const PangoFill&) = delete;
    PangoFill& operator=(const PangoFill&) = delete;

    int Width(const std::string& utf8)
    {
        pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.size()));
        int width = 0;
        pango_layout_get_pixel_size(m_layout, &width, nullptr);
        return width;
    }

    // Words on each line: a word goes on the line when it fits without the
    // space after it; the space counts toward the next word.
    std::vector<int> Fill(const std::vector<std::string>& words, int inner)
    {
        const int space = Width(" ");
        std::vector<int> lines;
        int lineCx = 0;
        int count = 0;
        for (const std::string& word : words) {
            const int cx = Width(word);
            if (count > 0 && lineCx + cx > inner) {
                lines.push_back(count);
                lineCx = 0;
                count = 0;
            }
            lineCx += cx + space;
            ++count;
        }
        if (count > 0) lines.push_back(count);
        return lines;
    }

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
};

constexpr int kInner = kBoxWidth - 4;

void CheckSameLines()
{
    static const bool checked = [] {
        CFont font;
        LOGFONT lf = TheLogFont();
        font.CreateFontIndirect(&lf);
        CTexte texte;
        std::vector<int> ours = LayOutOurs(texte, font);
        PangoFill fill;
        std::vector<int> ref = fill.Fill(TheText().utf8Words, kInner);
        BENCH_EXPECT(ours.size() > 10, "layout/2000words: more than ten lines");
        BENCH_EXPECT(ours == ref, "layout/2000words: the same words on each line as the greedy Pango fill");
        return true;
    }();
    (void)checked;
}

void OursLayout(benchmark::State& state)
{
    CheckSameLines();
    CFont font;
    LOGFONT lf = TheLogFont();
    font.CreateFontIndirect(&lf);
    for (auto _ : state) {
        CTexte texte;
        benchmark::DoNotOptimize(LayOutOurs(texte, font));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kWords));
}

void RefLayout(benchmark::State& state)
{
    CheckSameLines();
    PangoFill fill;
    for (auto _ : state) benchmark::DoNotOptimize(fill.Fill(TheText().utf8Words, kInner));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kWords));
}

}  // namespace

BENCHMARK(OursLayout)->Name("ours/layout/2000words")->Unit(benchmark::kMillisecond);
BENCHMARK(RefLayout)->Name("ref/layout/2000words")->Unit(benchmark::kMillisecond);
