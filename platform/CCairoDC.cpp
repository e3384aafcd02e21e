/*
 * Draws text, rectangles and images through Cairo and Pango onto one of four surfaces: an RGB24
 * image painted white, an SVG file, an unbounded recording surface, or a PDF stream written
 * through an AtomicFile. Impl owns the surface, its Cairo context, a Pango context and a
 * single-paragraph layout, and keeps a list of realised fonts in order of use, with the back one
 * on the layout. MeasureText and PaintText call CurrentMetrics first and then use the back of that
 * list, which must not be empty. A PDF goes StartDoc, then StartPage and EndPage pairs, then
 * either EndDoc, which finishes the surface, writes what is pending and commits the file, or
 * AbortDoc, which discards it.
 */
#include "CCairoDC.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AtomicFile.h"
#include "CodePage.h"
#include "Dib.h"

namespace {

constexpr const char* kFallbackFace = "DejaVu Sans";
// Largest character or cell height RealizeFont asks Pango for, taken from CDC.
constexpr double kMaxEm = CDC::MAX_FONT_HEIGHT;

double Red(COLORREF c) { return GetRValue(c) / 255.0; }
double Green(COLORREF c) { return GetGValue(c) / 255.0; }
double Blue(COLORREF c) { return GetBValue(c) / 255.0; }

// UTF-16 to UTF-8 with the byte offset of every character. Control
// characters take no room (zero-width space) and lone surrogates become U+FFFD.
std::string ToUtf8(const std::u16string& text, std::vector<int>* starts)
{
    std::string out;
    // Three bytes per UTF-16 unit is enough: a BMP character needs at most three UTF-8 bytes, and
    // a surrogate pair takes two units for four bytes.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size();) {
        char32_t c = NextCodePoint(text.data(), text.size(), i);
        // Replacing C0 controls and DEL with U+200B (three UTF-8 bytes) keeps one visible-free
        // character per input code point.
        if (c < 0x20 || c == 0x7F) c = 0x200B;
        // starts gets one byte offset per code point, not per UTF-16 unit, so a surrogate pair
        // yields a single entry.
        if (starts) starts->push_back(static_cast<int>(out.size()));
        AppendUtf8(out, c);
    }
    return out;
}

std::vector<std::string> InstalledFamilies()
{
    std::vector<std::string> names;
    PangoFontFamily** families = nullptr;
    int n = 0;
    // The array Pango fills is freed with g_free once the names are copied into strings; the
    // family objects themselves belong to the default font map.
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &n);
    for (int i = 0; i < n; ++i) names.emplace_back(pango_font_family_get_name(families[i]));
    g_free(families);
    return names;
}

// A font realised on this context: its Pango description, the attributes
// of its decorations, its metrics, and the widths of short texts measured in it.
struct RealizedFont {
    // The requested font, compared with SameLogFont to find an already realised match.
    LOGFONT lf{};
    PangoFontDescription* description = nullptr;
    // Set only for an underlined or struck-out font; null leaves the layout with no attributes.
    PangoAttrList* attributes = nullptr;
    TEXTMETRIC tm{};
    // Cached widths in pixels keyed by text; it is emptied whole once it holds kMaxKeptWidths
    // entries.
    std::unordered_map<std::u16string, LONG> widths;

    RealizedFont() = default;
    // Not copyable because the destructor frees the Pango objects it owns.
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;
    ~RealizedFont()
    {
        if (attributes) pango_attr_list_unref(attributes);
        if (description) pango_font_description_free(description);
    }
};

// Fonts kept realised per context, the least recently used going first, and
// widths kept per font (texts up to a word's length; the table starts again when full).
constexpr size_t kMaxRealizedFonts = 16;
// Once a font's width table reaches this many entries, MeasureText empties it whole rather than
// evicting one entry.
constexpr size_t kMaxKeptWidths = 1024;
// Only texts of at most this many UTF-16 units are cached; longer ones are measured every time.
constexpr size_t kMaxKeptTextLength = 64;

}  // namespace

struct CCairoDC::Impl {
    // A PDF context: the file its bytes go to, kept unnamed until EndDoc,
    // and the bytes Cairo gave that are not written yet (Cairo gives a few
    // at a time).
    std::unique_ptr<AtomicFile> file;
    // Bytes from Cairo's write callback, flushed to the file once they reach kWriteBlock and for
    // the last time in EndDoc.
    std::vector<unsigned char> pending;
    // Sticky: once set by a failed Begin, a failed write or AbortDoc, the callback refuses further
    // bytes, IsValid reports false and StartDoc and StartPage fail.
    bool writeFailed = false;
    bool pageOpen = false;
    bool ended = false;
    // Device pixels per inch of a PDF; 72 divided by it scales logical units to PDF points.
    int resolution = 96;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::vector<std::unique_ptr<RealizedFont>> fonts;  // the font in use at the back
    // Rounded ascent of the font in use, in pixels, which Show uses to put the baseline at the
    // same depth below y for every text.
    LONG ascent = 0;
    // Images drawn on a vector page, kept until the surface is gone: it holds
    // on to what it drew, and copies an image released before.
    std::vector<cairo_surface_t*> pageImages;

    ~Impl()
    {
        // The fonts are released before the layout and context, and the page images only after the
        // surface is destroyed, since the surface may still refer to them.
        fonts.clear();
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        ReleasePageImages();
    }

    void ReleasePageImages()
    {
        for (cairo_surface_t* image : pageImages) cairo_surface_destroy(image);
        pageImages.clear();
    }

    static constexpr size_t kWriteBlock = 64 * 1024;
    // Writes what is pending; false (and no more writing) on a failure.
    bool WritePending()
    {
        // A missing file counts as a failure, as does a nonzero result from AtomicFile::Write;
        // pending is cleared either way, so bytes that failed are dropped.
        if (!writeFailed && !pending.empty() && (!file || file->Write(pending.data(), pending.size()) != 0))
            writeFailed = true;
        pending.clear();
        return !writeFailed;
    }

    RealizedFont& Current() { return *fonts.back(); }

    // Puts a realised font in use: last in the list, its description and attributes on the layout.
    void Use(size_t index)
    {
        // rotate moves fonts[index] to the back and shifts the later ones down by one, keeping the
        // rest in order of use; for example [A,B,C,D] with index 1 becomes [A,C,D,B], so the front
        // is the font used longest ago.
        std::rotate(fonts.begin() + static_cast<std::ptrdiff_t>(index),
                    fonts.begin() + static_cast<std::ptrdiff_t>(index) + 1, fonts.end());
        RealizedFont& font = Current();
        pango_layout_set_font_description(layout, font.description);
        pango_layout_set_attributes(layout, font.attributes);
        ascent = font.tm.tmAscent;
    }

    void SetText(const std::string& utf8) { pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size())); }

    void Show(double x, double y)
    {
        // Pango draws the layout from its top. Moving by ascent minus Pango's own baseline puts
        // the baseline at y plus the rounded ascent; for example y 10, ascent 12 and a Pango
        // baseline of 12.4 draw from 9.6.
        double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
        cairo_move_to(cr, x, y + ascent - baseline);
        pango_cairo_show_layout(cr, layout);
    }

    // Draws on s: its Cairo context and a Pango layout of one paragraph at 96 dpi.
    void Start(cairo_surface_t* s)
    {
        surface = s;
        // Order matters: the Pango context is made for cr, and the layout for that context.
        cr = cairo_create(surface);
        context = pango_cairo_create_context(cr);
        // The Pango resolution stays 96 dpi whatever resolution a PDF reports.
        pango_cairo_context_set_resolution(context, 96.0);
        layout = pango_layout_new(context);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
};

// A width or height below 1 becomes 1. The image is painted white because a new Cairo image
// surface starts with every pixel zero.
CCairoDC::CCairoDC(int width, int height) : m_impl(std::make_unique<Impl>()), m_size{std::max(width, 1), std::max(height, 1)}
{
    m_impl->Start(cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_size.cx, m_size.cy));
    cairo_set_source_rgb(m_impl->cr, 1, 1, 1);
    cairo_paint(m_impl->cr);
}

CCairoDC::~CCairoDC() = default;

std::string CCairoDC::ResolveFace(const char* faceName, BYTE pitchAndFamily)
{
    // The installed family list is read once per process, thread-safely, and shared by every
    // context.
    static std::once_flag once;
    static std::vector<std::string> families;
    std::call_once(once, [] { families = InstalledFamilies(); });
    if (!faceName || !*faceName) {
        // pitchAndFamily picks a face only when none is named: fixed pitch (low two bits equal to
        // 1) gives the mono face, otherwise family bits 0x10 give the serif face. Any other value,
        // or a name not installed, falls back to kFallbackFace.
        constexpr BYTE kFixedPitch = 1, kPitchMask = 3, kRoman = 0x10, kFamilyMask = 0xF0;
        if ((pitchAndFamily & kPitchMask) == kFixedPitch)
            faceName = "DejaVu Sans Mono";
        else if ((pitchAndFamily & kFamilyMask) == kRoman)
            faceName = "DejaVu Serif";
    }
    if (faceName && *faceName)
        for (const std::string& family : families)
            if (g_ascii_strcasecmp(family.c_str(), faceName) == 0) return family;
    return kFallbackFace;
}

void CCairoDC::RealizeFont(const LOGFONT& lf, TEXTMETRIC& tm)
{
    Impl& d = *m_impl;
    // A font equal to one already realised is moved to the back and its stored metrics are
    // returned without asking Pango again.
    for (size_t i = 0; i < d.fonts.size(); ++i)
        if (SameLogFont(d.fonts[i]->lf, lf)) {
            d.Use(i);
            tm = d.Current().tm;
            return;
        }
    // At kMaxRealizedFonts fonts, the front one, used longest ago, is dropped before the new one
    // is added.
    if (d.fonts.size() >= kMaxRealizedFonts) d.fonts.erase(d.fonts.begin());
    auto font = std::make_unique<RealizedFont>();
    font->lf = lf;
    PangoFontDescription* description = pango_font_description_new();
    font->description = description;
    // lfFaceName need not be terminated; strnlen stops at LF_FACESIZE.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    pango_font_description_set_family(description, ResolveFace(face.c_str(), lf.lfPitchAndFamily).c_str());
    // FW_DONTCARE becomes FW_NORMAL, and other weights are clamped to 100..1000 (50 becomes 100)
    // and passed to Pango as its weight number.
    LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    auto metricsAt = [&](double em, double& ascent, double& descent, double& lineHeight, double& average) {
        pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
        // Metrics are asked of this context, with no language, for the description at the size
        // just set.
        PangoFontMetrics* m = pango_context_get_metrics(d.context, description, nullptr);
        ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
        descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
        lineHeight = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
        average = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
        pango_font_metrics_unref(m);
    };

    double ascent = 0, descent = 0, lineHeight = 0, average = 0;
    double em;
    if (lf.lfHeight < 0) {
        // A negative height is the character height itself, capped at kMaxEm; for example -12
        // gives an em of 12.
        em = std::min(-static_cast<double>(lf.lfHeight), kMaxEm);
        metricsAt(em, ascent, descent, lineHeight, average);
    } else {
        // A cell height: find the character height whose cell is that high.
        double cell = lf.lfHeight == 0 ? 16.0 : std::min(static_cast<double>(lf.lfHeight), kMaxEm);
        // The font is measured once at em equal to the cell, and em is then rescaled on the
        // assumption that ascent plus descent grows in proportion to it. For example, cell 20 with
        // ascent plus descent 23.3 gives em 20*20/23.3, about 17.17, which is measured again. A
        // zero height means a cell of 16.
        metricsAt(cell, ascent, descent, lineHeight, average);
        em = ascent + descent > 0 ? cell * cell / (ascent + descent) : cell;
        metricsAt(em, ascent, descent, lineHeight, average);
    }

    // Each metric is rounded to whole pixels, and the height is the sum of the rounded parts, so
    // it can differ from rounding ascent plus descent.
    tm.tmAscent = std::lround(ascent);
    tm.tmDescent = std::lround(descent);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // Internal leading is the cell beyond the em, and external leading is Pango's line height
    // beyond the cell, both at least 0; for example height 20 and em 17.17 give 3.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - std::lround(em));
    tm.tmExternalLeading = std::max<LONG>(0, std::lround(lineHeight) - tm.tmHeight);
    tm.tmAveCharWidth = std::lround(average);
    // The maximum width is taken to be the em, not measured.
    tm.tmMaxCharWidth = std::lround(em);
    tm.tmWeight = weight;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    // The character range, default and break characters and aspect are fixed values, not read from
    // the font.
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    font->tm = tm;

    // A plain font keeps its attributes null, so Use clears any underline or strikeout that the
    // previous font left on the layout.
    if (lf.lfUnderline || lf.lfStrikeOut) {
        font->attributes = pango_attr_list_new();
        if (lf.lfUnderline) pango_attr_list_insert(font->attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (lf.lfStrikeOut) pango_attr_list_insert(font->attributes, pango_attr_strikethrough_new(TRUE));
    }
    d.fonts.push_back(std::move(font));
    // The new font is already last, so Use only puts it on the layout and sets the ascent.
    d.Use(d.fonts.size() - 1);
}

LONG CCairoDC::MeasureText(const std::u16string& text)
{
    CurrentMetrics();
    Impl& d = *m_impl;
    std::unordered_map<std::u16string, LONG>& widths = d.Current().widths;
    const bool keep = text.size() <= kMaxKeptTextLength;
    if (keep) {
        auto found = widths.find(text);
        if (found != widths.end()) return found->second;
    }
    d.SetText(ToUtf8(text, nullptr));
    PangoRectangle logical{};
    // The logical rectangle includes spacing; its width in Pango units is converted to pixels and
    // rounded.
    pango_layout_get_extents(d.layout, nullptr, &logical);
    const LONG width = std::lround(logical.width / double(PANGO_SCALE));
    if (keep) {
        if (widths.size() >= kMaxKeptWidths) widths.clear();
        widths.emplace(text, width);
    }
    return width;
}

void CCairoDC::PaintText(int x, int y, const std::u16string& text, int charExtra, COLORREF color)
{
    CurrentMetrics();
    Impl& d = *m_impl;
    cairo_set_source_rgb(d.cr, Red(color), Green(color), Blue(color));
    std::vector<int> starts;
    std::string utf8 = ToUtf8(text, &starts);
    d.SetText(utf8);
    // With no extra spacing, the text is shown as one layout.
    if (charExtra == 0) {
        d.Show(x, y);
        return;
    }
    // Every character at its place in the whole text, moved by the extra of the characters before it.
    std::vector<double> positions;
    // Positions come from the whole text's layout, so shaping and kerning with the characters
    // before each one still count.
    for (int start : starts) {
        PangoRectangle r{};
        pango_layout_index_to_pos(d.layout, start, &r);
        positions.push_back(r.x / double(PANGO_SCALE));
    }
    // A closing offset at the end of the text gives the last character its length.
    starts.push_back(static_cast<int>(utf8.size()));
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        d.SetText(utf8.substr(static_cast<size_t>(starts[i]), static_cast<size_t>(starts[i + 1] - starts[i])));
        // Each character is laid out alone and shown at its place plus charExtra times its index;
        // for example charExtra 2 moves the third character 4 pixels right.
        d.Show(x + positions[i] + double(charExtra) * static_cast<double>(i), y);
    }
}

void CCairoDC::PaintRect(const RECT& rect, COLORREF color)
{
    cairo_t* cr = m_impl->cr;
    cairo_set_source_rgb(cr, Red(color), Green(color), Blue(color));
    // The coordinates reach Cairo unchanged; no viewport origin is added here, unlike the image
    // drawing below.
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
}

COLORREF CCairoDC::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size.cx || y >= m_size.cy) return CLR_INVALID;
    // The flush makes drawing reach memory before it is read. For a surface that is not an image,
    // cairo_image_surface_get_data returns null and the call gives CLR_INVALID.
    cairo_surface_flush(m_impl->surface);
    const unsigned char* data = cairo_image_surface_get_data(m_impl->surface);
    int stride = cairo_image_surface_get_stride(m_impl->surface);
    if (!data) return CLR_INVALID;  // the image could not be made (too large)
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, 4);
    // An RGB24 pixel is a native-endian 32-bit word with red in bits 16..23, green in 8..15 and
    // blue in 0..7; the top byte is unused.
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

cairo_surface_t* CCairoDC::GetSurface() const
{
    // Flushed so a caller reading the surface sees all drawing so far.
    if (m_impl->surface) cairo_surface_flush(m_impl->surface);
    return m_impl->surface;
}

bool CCairoDC::LockRaster(DibView& view)
{
    cairo_surface_flush(m_impl->surface);
    unsigned char* data = cairo_image_surface_get_data(m_impl->surface);
    if (!data) return false;
    view = DibView{};
    view.bits = data;
    view.width = m_size.cx;
    view.height = m_size.cy;
    view.bpp = 32;
    // The view points straight at the surface's memory, and Cairo's stride can be wider than four
    // bytes times the width.
    view.stride = cairo_image_surface_get_stride(m_impl->surface);
    return true;
}

void CCairoDC::UnlockRaster(bool changed)
{
    // After writes through the view, Cairo must be told the memory changed before it draws from it
    // again.
    if (changed) cairo_surface_mark_dirty(m_impl->surface);
}

CCairoDC::CCairoDC(const char* svgPath, int width, int height)
    : m_impl(std::make_unique<Impl>()), m_size{std::max(width, 1), std::max(height, 1)}
{
    m_impl->Start(cairo_svg_surface_create(svgPath ? svgPath : "", m_size.cx, m_size.cy));
}

// An unbounded recording surface, for which the reported size is 1 by 1.
CCairoDC::CCairoDC(Recording) : m_impl(std::make_unique<Impl>()), m_size{1, 1}
{
    m_impl->Start(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
}

bool CCairoDC::IsValid() const
{
    // Valid requires a surface in no error state and no failed write.
    return m_impl->surface && !m_impl->writeFailed && cairo_surface_status(m_impl->surface) == CAIRO_STATUS_SUCCESS;
}

CCairoDC::CCairoDC(const Pdf& pdf)
    : m_impl(std::make_unique<Impl>()), m_size{std::max(pdf.width, 1), std::max(pdf.height, 1)}
{
    Impl& d = *m_impl;
    // A resolution below 1 becomes 1, so the scale below stays finite.
    d.resolution = std::max(pdf.resolution, 1);
    d.file = std::make_unique<AtomicFile>();
    // If the file cannot be begun, the context is still made but marked failed, so StartDoc fails
    // and no bytes are written.
    if (d.file->Begin(pdf.path, true, false) != 0) {
        d.file.reset();
        d.writeFailed = true;
    }
    // PDF pages are measured in points, 72 per inch: at 300 dpi a page 2550 pixels wide is 612
    // points, and logical units are scaled by 0.24.
    const double scale = 72.0 / d.resolution;
    d.Start(cairo_pdf_surface_create_for_stream(
        +[](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
            Impl& impl = *static_cast<Impl*>(closure);
            if (impl.writeFailed || !impl.file) {
                impl.writeFailed = true;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            impl.pending.insert(impl.pending.end(), data, data + length);
            // Bytes gather until kWriteBlock (64 KiB) and then go out in one write.
            if (impl.pending.size() >= Impl::kWriteBlock && !impl.WritePending()) return CAIRO_STATUS_WRITE_ERROR;
            return CAIRO_STATUS_SUCCESS;
        },
        &d, m_size.cx * scale, m_size.cy * scale));
    // One logical unit is one device pixel.
    cairo_scale(d.cr, scale, scale);
    // The Pango context is brought up to date with cr's scaled transformation after the scale is
    // applied.
    pango_cairo_update_context(d.cr, d.context);
}

int CCairoDC::GetLogPixels() const
{
    // Only a PDF context reports its resolution; image, SVG and recording contexts report 96.
    return m_impl->file ? m_impl->resolution : 96;
}

bool CCairoDC::StartDoc(const char* title)
{
    Impl& d = *m_impl;
    // Fails for a context that is not a PDF, after a failed write, or once ended; otherwise it
    // only sets the title.
    if (!d.file || d.writeFailed || d.ended || !IsValid()) return false;
    cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_TITLE, title ? title : "");
    return true;
}

bool CCairoDC::StartPage()
{
    Impl& d = *m_impl;
    // Pages cannot nest: a second StartPage before EndPage fails. Drawing calls do not check
    // pageOpen.
    if (!d.file || d.writeFailed || d.ended || d.pageOpen) return false;
    d.pageOpen = true;
    return true;
}

bool CCairoDC::EndPage()
{
    Impl& d = *m_impl;
    if (!d.file || !d.pageOpen) return false;
    d.pageOpen = false;
    // Emitting the page can trigger writes, and any failure there shows in the result.
    cairo_show_page(d.cr);
    return !d.writeFailed && IsValid();
}

bool CCairoDC::EndDoc()
{
    Impl& d = *m_impl;
    // An open page must be ended first, and a second EndDoc fails.
    if (!d.file || d.pageOpen || d.ended) return false;
    d.ended = true;
    // Finishing makes Cairo send the rest of the PDF through the callback; the tail below
    // kWriteBlock is then written by WritePending.
    cairo_surface_finish(d.surface);
    if (!d.WritePending() || cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) {
        d.file->Discard();
        return false;
    }
    // Named whole, as a printer's output, without waiting for the disk (a
    // printed page is no stored data of the user's).
    return d.file->Commit(false, AtomicFile::Flush::byCaller) == 0;
}

void CCairoDC::AbortDoc()
{
    Impl& d = *m_impl;
    if (!d.file) return;
    d.writeFailed = true;  // nothing more reaches the file
    d.pending.clear();
    d.ended = true;
    d.file->Discard();
}

namespace {

// The top-left srcWidth x srcHeight pixels of image scaled into (x, y, width,
// height) of cr, without smoothing; nothing for an empty rectangle (a scale
// of 0 would leave cr in error for good).
void PaintScaled(cairo_t* cr, cairo_surface_t* image, double x, double y, int width, int height, int srcWidth,
                 int srcHeight)
{
    // A negative width or height is let through and draws the image mirrored, to the left of x or
    // above y.
    if (width == 0 || height == 0 || srcWidth <= 0 || srcHeight <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(width) / srcWidth, static_cast<double>(height) / srcHeight);
    cairo_set_source_surface(cr, image, 0, 0);
    // Nearest filtering keeps each source pixel a sharp block when it is enlarged.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Filling only the source rectangle limits drawing to its top-left srcWidth by srcHeight, even
    // when the image is larger.
    cairo_rectangle(cr, 0, 0, srcWidth, srcHeight);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

bool CCairoDC::DrawImage(int x, int y, int width, int height, const CCairoDC& image, int srcWidth, int srcHeight)
{
    Impl& d = *m_impl;
    cairo_surface_t* source = image.GetSurface();
    // Only image surfaces can be drawn, and the source rectangle must fit inside the image.
    if (!source || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE || srcWidth <= 0 || srcHeight <= 0 ||
        srcWidth > image.GetWidth() || srcHeight > image.GetHeight() || width == 0 || height == 0)
        return false;
    // Destination coordinates are offset by the viewport origin here.
    const POINT origin = GetViewportOrg();
    PaintScaled(d.cr, source, static_cast<double>(x) + origin.x, static_cast<double>(y) + origin.y, width, height,
                srcWidth, srcHeight);
    // A PDF still being written takes an extra reference to the source, released by
    // ReleasePageImages when Impl is destroyed.
    if (d.file && !d.ended) d.pageImages.push_back(cairo_surface_reference(source));
    return true;
}

int CCairoDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                            const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    Impl& d = *m_impl;
    // On an image surface the generic CDC path does the work.
    if (cairo_surface_get_type(d.surface) == CAIRO_SURFACE_TYPE_IMAGE)
        return CDC::StretchDIBits(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits, bmi, usage, rop);
    // A vector surface: the source rectangle becomes an image of its own
    // pixels, placed and scaled over the destination without smoothing.
    DibView source;
    // On a vector surface only plain RGB copies from a DIB that DibViewOf can read are drawn;
    // anything else returns 0.
    if (usage != DIB_RGB_COLORS || rop != SRCCOPY || !DibViewOf(bmi, bits, source)) return 0;
    if (srcWidth <= 0 || srcHeight <= 0 || srcWidth > source.width || srcHeight > source.height) return 0;
    // A new image the size of the source rectangle, one pixel per source pixel.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, srcWidth, srcHeight);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    DibView target;
    target.bits = cairo_image_surface_get_data(image);
    target.width = srcWidth;
    target.height = srcHeight;
    target.bpp = 32;
    target.stride = cairo_image_surface_get_stride(image);
    // The rectangle's top row in the DIB's memory order: a bottom-up DIB of height 100 with ySrc
    // 10 and srcHeight 20 starts at row 70. long long keeps the subtraction from overflowing.
    const long long top = source.topDown ? ySrc : static_cast<long long>(source.height) - ySrc - srcHeight;
    bool done = false;
    // The fast path needs 24-bit pixels and a rectangle wholly inside the DIB, with the sums taken
    // in long long.
    if (source.bpp == 24 && xSrc >= 0 && top >= 0 && xSrc + static_cast<long long>(srcWidth) <= source.width &&
        top + srcHeight <= source.height) {
        // The common case (a printed capture): the rows as they are, three
        // bytes a pixel to four, without sampling.
        done = true;
        for (int y = 0; y < srcHeight && done; ++y) {
            const BYTE* from = source.Row(static_cast<int>(top) + y);
            // If any row cannot be had, the whole image goes to the general path below.
            if (!from) {
                done = false;
                break;
            }
            from += static_cast<std::ptrdiff_t>(xSrc) * 3;
            BYTE* to = target.bits + y * target.stride;
            int x = 0;
            if constexpr (std::endian::native == std::endian::little) {
                // Four pixels (twelve bytes) into four words at a time.
                auto word = [](const BYTE* at) {
                    std::uint32_t w;
                    std::memcpy(&w, at, 4);
                    return w;
                };
                auto put = [](BYTE* at, std::uint32_t w) { std::memcpy(at, &w, 4); };
                for (; x + 4 <= srcWidth; x += 4, from += 12, to += 16) {
                    // Twelve bytes of four B,G,R pixels are read as three words: w0 holds pixel 0
                    // and the first byte of pixel 1, w1 the rest of pixel 1 and two bytes of pixel
                    // 2, and w2 the last byte of pixel 2 and all of pixel 3. They are split into
                    // four words with a zero top byte.
                    const std::uint32_t w0 = word(from), w1 = word(from + 4), w2 = word(from + 8);
                    put(to, w0 & 0xFFFFFFu);
                    put(to + 4, (w0 >> 24) | ((w1 & 0xFFFFu) << 8));
                    put(to + 8, (w1 >> 16) | ((w2 & 0xFFu) << 16));
                    put(to + 12, w2 >> 8);
                }
            }
            // The last one to three pixels of a row, or every pixel when the word loop is not
            // compiled, are copied a byte at a time with the fourth byte 0.
            for (; x < srcWidth; ++x, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 0;
            }
        }
    }
    // Other bit depths and rectangles partly outside the DIB go through StretchRaster at scale 1,
    // provided top fits in an int.
    if (!done && top >= INT_MIN && top <= INT_MAX)
        done = StretchRaster(target, 0, 0, srcWidth, srcHeight, source, xSrc, static_cast<int>(top), srcWidth, srcHeight, rop);
    // Marked dirty after the writes through its data pointer, before Cairo reads it.
    cairo_surface_mark_dirty(image);
    if (done) {
        const POINT origin = GetViewportOrg();
        PaintScaled(d.cr, image, static_cast<double>(x) + origin.x, static_cast<double>(y) + origin.y, width, height,
                    srcWidth, srcHeight);
    }
    // For a PDF in progress the image's creation reference moves into pageImages; otherwise the
    // image is released now.
    if (done && d.file && !d.ended)
        d.pageImages.push_back(image);
    else
        cairo_surface_destroy(image);
    // Returns the number of source rows drawn, or 0.
    return done ? srcHeight : 0;
}
