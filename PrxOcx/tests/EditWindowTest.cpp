// The edit window shown by GTK on a private X server (ctest runs this program
// under xvfb-run): keys typed with xdotool reach the box, the desktop
// clipboard carries the five formats to xclip and back, and large texts draw.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCairoDC.h"
#include "CClipboardData.h"
#include "CUnicodeEditWidget.h"
#include "Clipboard.h"
#include "GtkClipboard.h"
#include "NormalizeEditText.h"
#include "TaggedTextToHtml.h"
#include "UnicodeEditTestSupport.h"

using namespace unicodeedittest;

namespace {

// Runs GTK's loop until done() or 20 seconds; false on the time-out.
bool PumpUntil(const std::function<bool()>& done)
{
    // The deadline is fixed once on the steady clock. Each pass drains every pending GTK event
    // before asking done(), then sleeps 2 ms so the wait does not spin the processor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // done() is asked only after the drain, so a condition set by a handler during this pass
        // is seen at once rather than one pass later.
        if (done()) return true;
        g_usleep(2000);
    }
    return false;
}

// Five rounds of draining pending events with 5 ms pauses between them. It is used where there is
// no condition to poll, such as after a keyboard map change, a window destroy or a scroll.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(5000);
    }
}

// finished is true only when the tool's output was collected; status keeps -1 otherwise. err holds
// either the spawn error's message or the tool's standard error.
struct ToolResult {
    bool finished = false;
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program of the test (xdotool, xclip) while GTK's loop keeps serving
// the clipboard, and waits for it.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = {})
{
    // The argv pointers point into args, so args must outlive the spawn. The trailing nullptr is
    // the terminator the spawn call needs.
    ToolResult result;
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The tools read their arguments in a UTF-8 locale.
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(GSubprocessFlags(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    g_subprocess_launcher_setenv(launcher, "LC_ALL", "C.UTF-8", TRUE);
    GError* error = nullptr;
    // The launcher is dropped right after the spawn, whether or not the spawn succeeded.
    GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    // When the spawn fails, finished stays false and status stays -1, so callers checking either
    // of them see a failure.
    if (!process) {
        result.err = error ? error->message : "cannot start";
        g_clear_error(&error);
        return result;
    }
    // Wait lives on this stack frame and the callback writes through it. The function therefore
    // must not return before done is set.
    struct Wait {
        ToolResult* result;
        bool done = false;
    } wait{&result};
    GBytes* stdinBytes = g_bytes_new(input.data(), input.size());
    // The completion arrives through the main loop, so PumpUntil keeps GTK's loop running instead
    // of blocking. That same loop is what answers xclip's selection requests while it reads from
    // this process.
    g_subprocess_communicate_async(
        process, stdinBytes, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            GBytes* out = nullptr;
            GBytes* err = nullptr;
            // The error is discarded. On failure, finished stays false, but done is still set
            // below so the wait ends.
            if (g_subprocess_communicate_finish(G_SUBPROCESS(source), res, &out, &err, nullptr)) {
                gsize n = 0;
                const char* p = out ? static_cast<const char*>(g_bytes_get_data(out, &n)) : nullptr;
                if (p) w->result->out.assign(p, n);
                p = err ? static_cast<const char*>(g_bytes_get_data(err, &n)) : nullptr;
                if (p) w->result->err.assign(p, n);
                w->result->finished = true;
                w->result->status = g_subprocess_get_exit_status(G_SUBPROCESS(source));
            }
            if (out) g_bytes_unref(out);
            if (err) g_bytes_unref(err);
            w->done = true;
        },
        &wait);
    g_bytes_unref(stdinBytes);
    // A tool still running after 20 s is killed. The loop is then pumped again so the callback
    // fires before wait goes out of scope.
    if (!PumpUntil([&] { return wait.done; })) {
        g_subprocess_force_exit(process);
        PumpUntil([&] { return wait.done; });
    }
    g_object_unref(process);
    return result;
}

// Each byte becomes two upper-case hex digits and a space. For example, "a\0" gives "61 00 ". buf
// holds those three characters plus the terminator. Comparing hex strings lets a failure message
// show embedded NUL bytes.
std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// Gives the private server's keyboard the symbols on free key codes, so that
// xdotool types them without remapping a key between press and release.
void MapKeySymbols(const std::vector<KeySym>& symbols)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    // map holds perCode keysyms for each key code from first to last, row by row.
    KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    size_t next = 0;
    // Key codes are scanned from the highest downward. Only codes whose every column is NoSymbol
    // are taken, so existing keys keep their meaning. Symbols left over when the free codes run
    // out stay unmapped without any report.
    for (int code = last; code >= first && next < symbols.size(); --code) {
        bool free = true;
        for (int k = 0; k < perCode; ++k) free = free && map[(code - first) * perCode + k] == NoSymbol;
        if (!free) continue;
        KeySym pair[2];
        // XConvertCase yields the lower and upper forms, for example eacute and Eacute. These fill
        // the unshifted and shifted columns of the one key code.
        XConvertCase(symbols[next], &pair[0], &pair[1]);
        XChangeKeyboardMapping(display, code, 2, pair, 1);
        ++next;
    }
    XFree(map);
    // XSync waits until the server has applied every change. Settle then lets GTK take in the
    // resulting events before any typing starts.
    XSync(display, False);
    Settle();
}

// The tools the tests drive the display with: missing, the test fails.
void RequireDisplayAndTools()
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: this test runs under xvfb-run (Debian package xvfb)";
    // A missing tool is an EXPECT failure: the test is marked failed but goes on running.
    for (const char* tool : {"xdotool", "xclip"}) {
        gchar* path = g_find_program_in_path(tool);
        EXPECT_NE(path, nullptr) << tool << " is missing (Debian package " << tool << ")";
        g_free(path);
    }
    // With blinking off, frames drawn by GTK do not depend on when they are taken.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
}

// A top-level window holding boxes side by side, each 200 x 80.
class Page {
public:
    // Each box is created with control ID i + 1 and a 200 x 80 rectangle, then wrapped in a
    // widget. The widgets are packed left to right with a 10 px gap and do not expand.
    explicit Page(int boxes, DWORD style = kEditStyle)
    {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
        gtk_container_add(GTK_CONTAINER(m_window), row);
        for (int i = 0; i < boxes; ++i) {
            m_boxes.push_back(std::make_unique<CxUnicodeEdit>());
            m_boxes.back()->Create(style, RECT{0, 0, 200, 80}, nullptr, UINT(i + 1));
            m_widgets.push_back(std::make_unique<CUnicodeEditWidget>(*m_boxes.back()));
            m_widgets.back()->SetSize(200, 80);
            gtk_box_pack_start(GTK_BOX(row), m_widgets.back()->GetWidget(), FALSE, FALSE, 0);
        }
        gtk_widget_show_all(m_window);
        gtk_window_move(GTK_WINDOW(m_window), 0, 0);
        gtk_window_present(GTK_WINDOW(m_window));
        // The wait's result is ignored. A page that never maps or draws shows up later in the
        // test's own checks.
        PumpUntil([&] { return gtk_widget_get_mapped(m_window) && m_widgets[0]->GetPaintCount() > 0; });
    }
    // The widgets are built from references to the boxes, so they are cleared first. The boxes are
    // only destroyed after the window and the drained events.
    ~Page()
    {
        m_widgets.clear();
        gtk_widget_destroy(m_window);
        Settle();
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Box and Widget do no bounds check; i must be below the count the page was built with.
    CxUnicodeEdit& Box(int i) { return *m_boxes[size_t(i)]; }
    CUnicodeEditWidget& Widget(int i) { return *m_widgets[size_t(i)]; }
    std::string WindowId() const
    {
        // The X window ID is written as a decimal string, which is the form xdotool takes. The
        // window must already be realised.
        return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(m_window)));
    }

    // Gives box i the keyboard: the window gets the X focus, the box GTK's.
    bool Focus(int i)
    {
        // --sync makes xdotool wait for the focus change. Its result is ignored because the poll
        // below decides whether focus arrived.
        RunTool({"xdotool", "windowfocus", "--sync", WindowId()});
        gtk_widget_grab_focus(m_widgets[size_t(i)]->GetTextArea());
        return PumpUntil([&] {
            return gtk_window_has_toplevel_focus(GTK_WINDOW(m_window)) && m_boxes[size_t(i)]->HasFocus();
        });
    }

private:
    GtkWidget* m_window = nullptr;
    std::vector<std::unique_ptr<CxUnicodeEdit>> m_boxes;
    std::vector<std::unique_ptr<CUnicodeEditWidget>> m_widgets;
};

}  // namespace

// Keys typed on the X server go through GTK's input method into the box.
TEST(EditWindow, TypedKeysReachTheBox)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    // Both symbols are typed in the steps below: the accented letter in the first step and the
    // Cyrillic one in the sixth.
    MapKeySymbols({XStringToKeysym("eacute"), XStringToKeysym("Cyrillic_zhe")});
    Page page(1);
    ASSERT_TRUE(page.Focus(0)) << "the box never got the keyboard";
    CxUnicodeEdit& box = page.Box(0);
    struct Step {
        const char* name;
        std::vector<std::string> xdotool;
        std::u16string text;
        LONG anchor, end;
    };
    // The steps run in order, each starting from the previous text and selection. Tracing them:
    // "héllo" puts the caret at 5. Return and b give 7. Backspace gives 6. Tab adds six spaces,
    // giving 12. Up, Home and two shift+Right select 0 to 2. ж replaces "hé", leaving the caret at
    // 1. With Insert on, x overwrites the first l; with Insert off again, y is inserted, ending at
    // 3. Delete then removes the l after the caret.
    const std::vector<Step> steps = {
        {"typed with an accent", {"type", "--delay", "30", "h\u00e9llo"}, u"h\u00E9llo", 5, 5},
        {"enter and a letter", {"key", "--delay", "30", "Return", "b"}, u"h\u00E9llo\nb", 7, 7},
        {"backspace", {"key", "BackSpace"}, u"h\u00E9llo\n", 6, 6},
        {"tab is six spaces", {"key", "Tab"}, u"h\u00E9llo\n      ", 12, 12},
        {"shift with arrows selects", {"key", "--delay", "30", "Up", "Home", "shift+Right", "shift+Right"},
         u"h\u00E9llo\n      ", 0, 2},
        {"typing replaces the selection", {"type", "--delay", "30", "\u0436"}, u"\u0436llo\n      ", 1, 1},
        {"insert toggles overwrite", {"key", "--delay", "30", "Insert", "x", "Insert", "y"}, u"\u0436xylo\n      ", 3, 3},
        {"delete", {"key", "Delete"}, u"\u0436xyo\n      ", 3, 3},
    };
    for (const Step& step : steps) {
        std::vector<std::string> args = {"xdotool"};
        args.insert(args.end(), step.xdotool.begin(), step.xdotool.end());
        // An ASSERT is used because every later step depends on this step's result.
        const ToolResult r = RunTool(args);
        ASSERT_TRUE(r.finished && r.status == 0) << step.name << ": " << r.err;
        // The text is polled because typed keys arrive asynchronously. The selection is checked
        // once, after the text matched or the wait timed out.
        const bool reached = PumpUntil([&] { return box.GetText() == step.text; });
        EXPECT_TRUE(reached) << step.name << ": " << Narrow(box.GetText());
        EXPECT_EQ(box.GetSelAnchor(), step.anchor) << step.name;
        EXPECT_EQ(box.GetSelEnd(), step.end) << step.name;
    }
}

// A copy offers the five formats as targets; each target carries the
// format's bytes (UTF8_STRING and STRING without their terminator).
TEST(EditWindow, CopyOffersEveryTarget)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    CGtkClipboard clipboard;
    Page page(1);
    CxUnicodeEdit& box = page.Box(0);
    // The backslash escapes the '<', so the plain text is "a<b", as the UTF8_STRING case shows.
    box.SetTaggedText(W(u"a\\<b"));
    ASSERT_TRUE(page.Focus(0));
    // The whole text is selected, as the expected clipboard bytes below require.
    box.Select(0, -1);
    ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+c"}).status, 0);
    ASSERT_TRUE(PumpUntil([&] { return clipboard.OwnsContent(); })) << "ctrl+c copied nothing";

    const ToolResult targets = RunTool({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
    ASSERT_TRUE(targets.finished) << targets.err;
    // Prefixing "\n" and searching for "\nname\n" matches only whole lines of xclip's list. A name
    // that is only part of another name does not count.
    for (const char* name : {"xUnicodeEdit Format", "UTF8_STRING", "STRING", "DwHt", "HTML Format", "text/html"})
        EXPECT_NE(("\n" + targets.out).find(std::string("\n") + name + "\n"), std::string::npos)
            << name << " not in\n" << targets.out;

    const std::string fragment = static_cast<const char*>(TaggedTextToHtml(W(u"a\\<b"), false, 0));
    // FormatHtml wraps the fragment. The HTML Format case expects that result followed by one NUL
    // byte.
    const std::string html = static_cast<const char*>(CClipboardData::FormatHtml(fragment.c_str()));
    struct Case {
        const char* target;
        std::string bytes;
    };
    // The private format is UTF-16LE of the tagged text with its backslash kept, plus a two-byte
    // terminator: four units and the terminator make 10 bytes. DwHt is the fragment plus one NUL
    // byte.
    const std::vector<Case> cases = {
        {"xUnicodeEdit Format", std::string("a\0\\\0<\0b\0\0\0", 10)},
        {"UTF8_STRING", "a<b"},
        {"STRING", "a<b"},
        {"DwHt", std::string("a&lt;b\0", 7)},
        {"HTML Format", html + std::string(1, '\0')},
        {"text/html", fragment},
    };
    // Checking the fragment literally means an escaping error cannot hide because both sides were
    // computed the same way.
    EXPECT_EQ(fragment, "a&lt;b");
    for (const Case& c : cases) {
        const ToolResult r = RunTool({"xclip", "-selection", "clipboard", "-o", "-t", c.target});
        ASSERT_TRUE(r.finished) << c.target << ": " << r.err;
        // The outputs are compared as hex, so an extra or missing terminator byte is visible in
        // the failure message.
        EXPECT_EQ(Hex(r.out), Hex(c.bytes)) << c.target;
    }
}

// Text another program put on the clipboard pastes with the typing
// attributes, line ends and tabs normalised.
TEST(EditWindow, TextFromAnotherProgramPastes)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    CGtkClipboard clipboard;
    Page page(1);
    CxUnicodeEdit& box = page.Box(0);
    ASSERT_TRUE(page.Focus(0));
    // The pasted text should take on these typing attributes, as the tagged string checked below
    // shows.
    box.SetTypingWeight(700);
    box.SetTypingTextColor(0x0000FF);

    // xclip serves the clipboard in the foreground until it is ended.
    const char* argv[] = {"xclip", "-quiet", "-selection", "clipboard", "-i", nullptr};
    GError* error = nullptr;
    // With -quiet, xclip stays in the foreground and serves the selection until it is killed. Its
    // output is silenced, and only stdin is piped so it can be fed the text.
    GSubprocess* server = g_subprocess_newv(argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                   G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                   G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                                            &error);
    ASSERT_NE(server, nullptr) << (error ? error->message : "");
    // The text is UTF-8 for â and é, then a CR LF line end, x, a tab and y.
    const std::string text = "p\xC3\xA2t\xC3\xA9\r\nx\ty";
    GOutputStream* in = g_subprocess_get_stdin_pipe(server);
    ASSERT_TRUE(g_output_stream_write_all(in, text.data(), text.size(), nullptr, nullptr, nullptr));
    // Closing stdin ends xclip's input, after which it takes the clipboard.
    g_output_stream_close(in, nullptr, nullptr);
    // The wait succeeds once this process has lost the clipboard and UTF8_STRING is offered,
    // meaning xclip has become the owner.
    const bool served = PumpUntil([&] {
        return !clipboard.OwnsContent() &&
               gtk_clipboard_wait_is_target_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                      gdk_atom_intern("UTF8_STRING", FALSE));
    });
    EXPECT_TRUE(served) << "xclip never offered the text";

    ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+v"}).status, 0);
    // CR LF becomes a single "\n", and the tab becomes six spaces, the same as a typed Tab.
    const std::u16string want = u"p\u00E2t\u00E9\nx      y";
    EXPECT_TRUE(PumpUntil([&] { return box.GetText() == want; })) << Narrow(box.GetText());
    // The whole pasted text forms one run carrying the weight and colour set above.
    EXPECT_EQ(Narrow(Tagged(box)), Narrow(u"<TCo0,0,255B700>p\u00E2t\u00E9\nx      y"));

    // xclip is killed and then reaped, so no process outlives the test.
    g_subprocess_force_exit(server);
    g_subprocess_wait(server, nullptr, nullptr);
    g_object_unref(server);
}

// A copy from one box pasted into another keeps weights, colours and heights.
TEST(EditWindow, CopyBetweenTwoBoxesKeepsAttributes)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    CGtkClipboard clipboard;
    Page page(2);
    // The tagged text has three runs with different attributes and an escaped '<'. Its plain text
    // is "boldbig<small".
    const std::u16string tagged = u"<B700TCo0,0,255>bold<B400TCo0,128,0BCo255,255,0H-30>big\\<<H-12I1>small";
    page.Box(0).SetTaggedText(W(tagged));
    ASSERT_TRUE(page.Focus(0));
    page.Box(0).Select(0, -1);
    ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+c"}).status, 0);
    ASSERT_TRUE(PumpUntil([&] { return clipboard.OwnsContent(); })) << "ctrl+c copied nothing";

    ASSERT_TRUE(page.Focus(1));
    ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+v"}).status, 0);
    // The plain text is awaited first. The tagged forms are compared once it matches.
    EXPECT_TRUE(PumpUntil([&] { return page.Box(1).GetText() == page.Box(0).GetText(); }))
        << Narrow(page.Box(1).GetText());
    EXPECT_EQ(Narrow(Tagged(page.Box(1))), Narrow(Tagged(page.Box(0))));
    // Another program reads the same runs from the private target.
    const ToolResult r = RunTool({"xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"});
    // The plain-text target drops every tag and turns "\<" back into '<'.
    EXPECT_EQ(r.out, "boldbig<small");
}

// The window shows the memory picture, the caret inverted over it while the
// box has the focus, and a scroll bar that follows the box both ways.
TEST(EditWindow, ShowsThePictureCaretAndScrollBar)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    Page page(1);
    CxUnicodeEdit& box = page.Box(0);
    CUnicodeEditWidget& widget = page.Widget(0);
    std::u16string text;
    // Forty lines "line a" to "line n" (the letters restart after z) are more than the 80 px box
    // shows, so a scroll bar must appear.
    for (int i = 0; i < 40; ++i) text += u"line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    box.SetTaggedText(W(text));
    ASSERT_TRUE(page.Focus(0));
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_visible(widget.GetScrollBar()); })) << "no scroll bar";
    // Settle lets any pending redraws after the bar appeared finish before the picture is taken.
    Settle();

    // The text area is drawn straight into the given surface through gtk_widget_draw, not read
    // back from the screen.
    auto render = [&](cairo_surface_t* surface) {
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(widget.GetTextArea(), cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    };
    const int width = gtk_widget_get_allocated_width(widget.GetTextArea());
    const int height = gtk_widget_get_allocated_height(widget.GetTextArea());
    ASSERT_GT(width, 100);
    ASSERT_EQ(height, 80);
    // RGB24 keeps each pixel as a native-endian 32-bit 0x00RRGGBB value.
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    render(shown);
    // Pixel access needs the memory DC to be a CCairoDC. dynamic_cast gives null otherwise.
    auto* image = dynamic_cast<CCairoDC*>(box.GetMemoryDC());
    ASSERT_NE(image, nullptr);
    const POINT caret = box.GetCaret().GetPos();
    const auto* data = cairo_image_surface_get_data(shown);
    const int stride = cairo_image_surface_get_stride(shown);
    auto pixel = [&](int x, int y) {
        const uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4);
        // This converts 0x00RRGGBB to the COLORREF layout 0x00BBGGRR by swapping the red and blue
        // bytes. For example, 0x00112233 becomes 0x00332211.
        return COLORREF(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
    };
    // Only the overlap of the drawn area and the memory picture is compared.
    int differ = 0, inverted = 0;
    for (int y = 0; y < std::min(height, image->GetHeight()); ++y)
        for (int x = 0; x < std::min(width, image->GetWidth()); ++x) {
            const bool inCaret = x >= caret.x && x < caret.x + CEditCaret::WIDTH && y >= caret.y &&
                                 y < caret.y + box.GetCaret().GetHeight();
            if (inCaret)
                inverted += pixel(x, y) == (image->GetPixel(x, y) ^ 0xFFFFFF);
            else
                differ += pixel(x, y) != image->GetPixel(x, y);
        }
    EXPECT_EQ(differ, 0);
    // This count equals the caret's area only when the whole caret lies inside the compared
    // region.
    EXPECT_EQ(inverted, CEditCaret::WIDTH * box.GetCaret().GetHeight());
    cairo_surface_destroy(shown);

    // The bar mirrors the box's range; moving it scrolls the box, and
    // scrolling the box moves it.
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(widget.GetScrollBar()));
    const CxUnicodeEdit::ScrollBar& bar = box.GetScrollBar();
    EXPECT_EQ(gtk_adjustment_get_lower(adjustment), bar.min);
    // GTK's upper is one past the box's inclusive max. The page size is at least 1, even when the
    // box's page is 0.
    EXPECT_EQ(gtk_adjustment_get_upper(adjustment), bar.max + 1);
    EXPECT_EQ(gtk_adjustment_get_page_size(adjustment), std::max(bar.page, 1));
    gtk_adjustment_set_value(adjustment, 7);
    Settle();
    EXPECT_EQ(box.GetFirstVisibleLine(), 7);
    // SB_LINEDOWN moves the box one line down. The adjustment is expected to follow at once, with
    // no events pumped in between.
    box.OnVScroll(CxUnicodeEdit::SB_LINEDOWN, 0);
    EXPECT_EQ(gtk_adjustment_get_value(adjustment), 8);
}

// Extreme heights and a 1 MB text lay out and draw in the window.
TEST(EditWindow, LargeTextsDraw)
{
    RequireDisplayAndTools();
    UserLanguage language("en_US.UTF-8");
    struct Case {
        const char* name;
        std::u16string tagged;
    };
    std::u16string large;
    large.reserve(1 << 20);
    // Five-unit pieces are added until there are at least 1 << 20 units, which ends at 209716
    // pieces, or 1048580 units. Every thirteenth piece ends its line.
    for (int i = 0; large.size() < (1u << 20); ++i) large += (i % 13 == 12) ? u"word\n" : u"word ";
    const std::vector<Case> cases = {
        {"the smallest height", u"<H-2147483647>x"},
        {"the largest height", u"<H2147483647>x<H-10>y"},
        {"1 MB", large},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh page, which is destroyed at the end of its iteration.
        Page page(1);
        CxUnicodeEdit& box = page.Box(0);
        box.SetTaggedText(W(c.tagged));
        // The paint count is read after the text is set, so only a paint coming after the change
        // satisfies the wait.
        const int before = page.Widget(0).GetPaintCount();
        EXPECT_TRUE(PumpUntil([&] { return page.Widget(0).GetPaintCount() > before; })) << c.name << ": not drawn";
        // The box's text length must equal that of the normalised text with its tags stripped.
        EXPECT_EQ(int(box.GetText().size()), NormalizeEditText(W(c.tagged)).StripTags().GetLength()) << c.name;
    }
}
