// The control shell, the page and the FSCommand protocol over a scripted movie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "CStyledText.h"
#include "CTagVocabulary.h"
#include "PageTestSupport.h"

namespace {

// Run by hand as by ctest: the test plug-ins are the ones loaded.
const int g_pluginDir = setenv("VELMORA_PLUGIN_DIR", PRXOCX_TEST_PLUGINS, 0);

// Every page is 800 by 600, so the box percentages below turn into pixels of this size: 10% across
// is 80 and 10% down is 60.
const RECT kBounds{0, 0, 800, 600};

// A control with its page made in a test site, the host listening.
struct Page {
    CTestSite site;
    CScriptedReco reco;
    CHostEvents host;
    CPRXOCXCtrl control;

    explicit Page(bool withReco = true, bool withMovie = true)
    {
        // With a null reco the site's CreateSpeechObject returns false, so the page runs without a
        // speech object.
        site.reco = withReco ? &reco : nullptr;
        // When false, the site's CreateMovie returns null, and Movie() must not be called.
        site.makeMovie = withMovie;
        // The sink is set before Init and the window, so events sent while the page starts also
        // reach the host.
        control.SetEventSink(&host);
    }
    void Open(const char16_t* url = u"C:\\course\\page.swf", bool socket = false)
    {
        // Init is called before the window here; PageShell.InitAndWindowInEveryOrder shows the
        // page is made once both have been called, whatever their order.
        control.Init(url, socket);
        control.CreateControlWindow(site, kBounds);
    }
    CPrxOcxDlg& Dlg() { return control.GetPage(); }
    // This dereferences the site's movie pointer, so it is only valid after Open with a movie.
    CFakeMovie& Movie() { return *site.movie; }
    void Send(const char* command, const char* args) { Movie().Send(command, args); }
};

// Each UTF-16 unit is cut to its low byte, so U+00E9 becomes the single byte 0xE9; the host
// expectations below are written in this form, not in UTF-8.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += static_cast<char>(c);
    return out;
}

}  // namespace

// Every trace of the tests reaches the test trace library.
TEST(PageTrace, TheControlBindsTheTraceLibraryOfThePluginFolder)
{
    CPRXOCXCtrl control;
    CTraceLog trace;
    // Without the library every later trace check would compare against an empty string, so the
    // test stops here.
    ASSERT_TRUE(trace.IsLoaded()) << "the test trace library is missing from " << GetPluginFolder().c_str();
    // The log is cleared first so that only the traces written by Init are checked.
    trace.Clear();
    (void)control.Init(u"x", false);
    // rfind from position 0 tests for a prefix: the first trace must be a level 0 trace from the
    // control.
    EXPECT_EQ(trace.Text().rfind("0|PRXOCXCtl|", 0), 0u) << trace.Text();
    EXPECT_NE(trace.Text().find("|Init IN\n"), std::string::npos);
    EXPECT_NE(trace.Text().find("|Init OUT\n"), std::string::npos);
}

// Init, the control's window and the page, in every order.
TEST(PageShell, InitAndWindowInEveryOrder)
{
    // A step is either Init with its address and socket flag, or making the window, whose address
    // fields are ignored.
    struct Step {
        enum { INIT, WINDOW } kind;
        const char16_t* url;
        bool socket;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool pageMade;
        // With the socket flag the address gains _useSocket=1 after '?' or, when it already has a
        // query, after '&'.
        const char* movieAddress;  // what Movie received
    };
    const std::vector<Case> cases = {
        {"Init before the window: page made with the window", {{Step::INIT, u"a.swf", false}, {Step::WINDOW, nullptr, false}}, true, "a.swf"},
        {"Init after the window: page made at once", {{Step::WINDOW, nullptr, false}, {Step::INIT, u"a.swf", false}}, true, "a.swf"},
        {"window without Init: no page", {{Step::WINDOW, nullptr, false}}, false, ""},
        {"Init without window: no page", {{Step::INIT, u"a.swf", false}}, false, ""},
        {"two Inits before the window: the later wins",
         {{Step::INIT, u"a.swf", false}, {Step::INIT, u"b.swf", true}, {Step::WINDOW, nullptr, false}}, true, "b.swf?_useSocket=1"},
        {"Init again after the page: the first stays",
         {{Step::INIT, u"a.swf", false}, {Step::WINDOW, nullptr, false}, {Step::INIT, u"b.swf", true}}, true, "a.swf"},
        {"socket, no query: ?", {{Step::INIT, u"p/a.swf", true}, {Step::WINDOW, nullptr, false}}, true, "p/a.swf?_useSocket=1"},
        {"socket after a query: &", {{Step::INIT, u"a.swf?lang=fr", true}, {Step::WINDOW, nullptr, false}}, true, "a.swf?lang=fr&_useSocket=1"},
        {"no socket: address unchanged", {{Step::INIT, u"a.swf?lang=fr", false}, {Step::WINDOW, nullptr, false}}, true, "a.swf?lang=fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so no order of steps leaks into the next.
        Page page;
        for (const Step& s : c.steps) {
            if (s.kind == Step::INIT)
                EXPECT_TRUE(page.control.Init(s.url, s.socket));
            else
                EXPECT_TRUE(page.control.CreateControlWindow(page.site, kBounds));
        }
        EXPECT_EQ(page.Dlg().HasWindow(), c.pageMade);
        if (!c.pageMade) {
            // No page means the site was never asked for a movie.
            EXPECT_EQ(page.site.movie, nullptr);
            continue;
        }
        ASSERT_NE(page.site.movie, nullptr);
        // The fake movie records each call as text, in order.
        const auto& calls = page.Movie().calls;
        // The player is set up in this order, then the screen size is sent.
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls[0], "FlashVersion");
        EXPECT_EQ(calls[1], std::string("Movie(") + c.movieAddress + ")");
        EXPECT_EQ(calls[2], "ScaleMode(2)");
        EXPECT_EQ(calls[3], "Menu(0)");
        EXPECT_EQ(calls[4], "Play");
        // The first sets give the window size: kBounds is 800 by 600.
        EXPECT_EQ(page.Movie().SetsFrom(0), "_root.screenWidth=800;_root.screenHeight=600;");
    }
}

TEST(PageShell, OldPlayerVersionWarnsAndThePageRunsAnyway)
{
    struct Case {
        LONG version;
        size_t boxes;
    };
    // Versions below 0x60000 show one warning box, 0x60000 and above show none.
    for (const Case& c : std::vector<Case>{{0x50000, 1}, {0x5FFFF, 1}, {0x60000, 0}, {0x200000, 0}}) {
        SCOPED_TRACE(c.version);
        // The notifier registers itself on construction and unregisters on destruction, so each
        // case collects only its own boxes.
        CScriptedNotifier notifier;
        // The site is subclassed so the movie it makes reports the case's version before the page
        // asks for it.
        struct OldSite : CTestSite {
            LONG version;
            std::unique_ptr<IFlashMovie> CreateMovie() override
            {
                auto m = CTestSite::CreateMovie();
                static_cast<CFakeMovie*>(m.get())->version = version;
                return m;
            }
        } old;
        old.version = c.version;
        CPRXOCXCtrl control;
        control.Init(u"a.swf", false);
        control.CreateControlWindow(old, kBounds);
        ASSERT_EQ(notifier.shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(notifier.shown[0],
                      "Parolix|Warning. Parolix needs Flash version 6 or greater to work properly.|0");
        }
        // Even after the warning the setup reaches Play, fifth in the call list.
        EXPECT_EQ(old.movie->calls.at(4), "Play");
    }
}

// The protocol of the host bridge, the trace and the page colour, one row a script.
TEST(PageProtocol, BridgeTraceAndColourCommands)
{
    struct Case {
        const char* name;
        // Pairs given to the control before the page exists; the page then hands them to the movie
        // one at a time.
        std::vector<std::pair<const char*, const char*>> queued;    // SetVariable before the page
        std::vector<std::pair<const char*, const char*>> commands;  // what the movie sends
        bool setterWorks;
        const char* sets;      // SetVariable calls after the page started
        const char* host;      // events at the host: "command(args);"
        const char* traces;    // what the trace library got (the line numbers blanked)
        // The page colour read from the static getter after the commands.
        COLORREF background;
    };
    // A queued pair is set again on each waitMessage until messageComputed moves on to the next
    // pair; command names match in any case.
    const std::vector<Case> cases = {
        {"message reaches the host", {}, {{"message", "hello|1"}}, true, "", "message(hello|1);", "", 0x02000000},
        {"MESSAGE keeps its case", {}, {{"MESSAGE", "x"}}, true, "", "MESSAGE(x);", "", 0x02000000},
        {"a message in UTF-8 reaches the host in UTF-16", {}, {{"message", "caf\xC3\xA9"}}, true, "", "message(caf\xE9);", "", 0x02000000},
        {"waitMessage with an empty queue", {}, {{"waitMessage", ""}}, true, "", "", "", 0x02000000},
        {"waitMessage twice: the same pair twice", {{"_root.a", "1"}}, {{"waitMessage", ""}, {"waitMessage", ""}}, true,
         "_root.a=1;_root.a=1;", "", "", 0x02000000},
        {"messageComputed moves to the next pair", {{"_root.a", "1"}, {"_root.b", "2"}},
         {{"waitMessage", ""}, {"messageComputed", ""}, {"WAITMESSAGE", ""}, {"messagecomputed", ""}, {"waitMessage", ""}},
         true, "_root.a=1;_root.b=2;", "", "", 0x02000000},
        {"messageComputed with an empty queue: trace only", {}, {{"messageComputed", ""}}, true, "", "",
         "1|PrxOcxDlg|#|Les listes sont vides !\n", 0x02000000},
        {"trace", {}, {{"trace", "step 5 %s"}}, true, "", "", "0|<<< FLASH >>> |0|<[0]>step 5 %s\n", 0x02000000},
        {"Trace in another case", {}, {{"TRACE", ""}}, true, "", "", "0|<<< FLASH >>> |0|<[0]>\n", 0x02000000},
        {"unknown commands do nothing", {}, {{"messages", ""}, {"", ""}, {"unicode.", "a|1|1|2|2"}, {"reco.", ""}}, true, "",
         "", "", 0x02000000},
        {"a setter that always fails: 10 attempts", {{"v", "1"}}, {{"waitMessage", ""}}, false,
         "v=1;v=1;v=1;v=1;v=1;v=1;v=1;v=1;v=1;v=1;", "",
         "2|PrxOcxDlg|#|SetVariable failed ! (i=0)\n2|PrxOcxDlg|#|SetVariable failed ! (i=1)\n"
         "2|PrxOcxDlg|#|SetVariable failed ! (i=2)\n2|PrxOcxDlg|#|SetVariable failed ! (i=3)\n"
         "2|PrxOcxDlg|#|SetVariable failed ! (i=4)\n2|PrxOcxDlg|#|SetVariable failed ! (i=5)\n"
         "2|PrxOcxDlg|#|SetVariable failed ! (i=6)\n2|PrxOcxDlg|#|SetVariable failed ! (i=7)\n"
         "2|PrxOcxDlg|#|SetVariable failed ! (i=8)\n2|PrxOcxDlg|#|SetVariable failed ! (i=9)\n",
         0x02000000},
        {"background.color FF8000", {}, {{"background.color", "FF8000"}}, true, "", "", "", 0x020080FF},
        {"background.color F", {}, {{"Background.Color", "F"}}, true, "", "", "", 0x020F000F},
        {"background.color of bad digits", {}, {{"background.color", "zz1G80"}}, true, "", "", "", 0x02800100},
    };
    CTraceLog trace;
    ASSERT_TRUE(trace.IsLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        for (const auto& [name, value] : c.queued)
            page.control.SetVariable(std::u16string(name, name + std::strlen(name)), std::u16string(value, value + std::strlen(value)));
        // Open comes after the queued variables, which checks that pairs given before the page are
        // kept.
        page.Open();
        // The setter is switched only after Open, so the setup calls do not fail.
        page.Movie().setterWorks = c.setterWorks;
        // Calls before this index belong to the page's setup and are left out of the comparison.
        const size_t first = page.Movie().calls.size();
        // Clearing after Open leaves only the traces written by the commands.
        trace.Clear();
        for (const auto& [command, args] : c.commands) page.Send(command, args);
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
        std::string host;
        for (const auto& [command, args] : page.host.events) host += Narrow(command) + "(" + Narrow(args) + ");";
        EXPECT_EQ(host, c.host);
        // Line numbers are the source's own: blank them.
        std::string traces, text = trace.Text();
        // Each trace ends with '\n', so every line is consumed through its newline.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            // a, b and d are the first three '|' of "level|source|line|text".
            size_t a = line.find('|'), b = line.find('|', a + 1), d = line.find('|', b + 1);
            // Only this page's lines have their line number blanked: "1|PrxOcxDlg|123|x" becomes
            // "1|PrxOcxDlg|#|x"; the movie's traces keep their own number.
            if (line.compare(a + 1, b - a - 1, "PrxOcxDlg") == 0) line = line.substr(0, b + 1) + "#" + line.substr(d);
            traces += line + "\n";
            start = end + 1;
        }
        EXPECT_EQ(traces, c.traces);
        // Every case without a colour command expects 0x02000000, so each new page starts from
        // that colour although the getter is static.
        EXPECT_EQ(CPrxOcxDlg::GetBackgroundColor(), c.background);
    }
}

TEST(PageProtocol, ColourTexts)
{
    struct Case {
        const char* text;
        COLORREF color;
    };
    // Short, long, signed and empty texts pin the parser's results; the six-digit ones follow the
    // byte reversal, "123456" giving 0x02563412.
    const std::vector<Case> cases = {
        {"FF8000", 0x020080FF}, {"000000", 0x02000000}, {"FFFFFF", 0x02FFFFFF}, {"123456", 0x02563412},
        {"abcdef", 0x02EFCDAB}, {"F", 0x020F000F},      {"", 0x02000000},       {"12345", 0x02453412},
        {"1234", 0x02343412},   {"FF80001", 0x020180FF}, {"-1FFFF", 0x02FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CPrxOcxDlg::ParseColor(c.text), c.color);
    }
}

// Percentages to pixels, rounding half up as the page does.
TEST(PageSizing, PercentRounding)
{
    struct Case {
        int extent;
        double percent;
        int pixel;
    };
    // Half rounds up: 50% of 801 is 400.5 and gives 401, 50% of 3 is 1.5 and gives 2, while 49.9%
    // of 801 is 399.7 and gives 400; huge percents in both directions are expected as INT_MIN.
    const std::vector<Case> cases = {
        {800, 0, 0},    {800, 50, 400},   {800, 12.5, 100},  {801, 50, 401},  {801, 49.9, 400}, {10, 5, 1},
        {10, 4.9, 0},   {3, 50, 2},       {1000, 0.05, 1},   {1000, 0.049, 0}, {800, 100, 800}, {800, -10, -79},
        {800, 1e300, INT_MIN},            {800, -1e300, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.extent) + " " + std::to_string(c.percent));
        EXPECT_EQ(CPrxOcxDlg::PercentToPixel(c.extent, c.percent), c.pixel);
    }
}

TEST(PageSizing, DecimalReals)
{
    struct Case {
        const char* text;
        double value;
    };
    // Only the leading number counts: "1e2x" gives 100, and text with no number in front ("x1",
    // "--1", "") gives 0.
    const std::vector<Case> cases = {
        {"12.5", 12.5}, {"  7", 7}, {"+3", 3}, {"-2.5e1", -25}, {"1e2x", 100}, {"x1", 0}, {"", 0}, {".5", 0.5}, {"--1", 0},
        {"5.", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(CPrxOcxDlg::ParseReal(c.text), c.value);
    }
}

TEST(PageSizing, ResizeSendsTheScreenAndMovesTheBoxes)
{
    struct Case {
        const char* name;
        bool movie;
        RECT bounds;
        const char* sets;
        RECT box;
    };
    // The box is 10,10,50,50 in percent of left, top, right and bottom; at 401 by 301 that is
    // 40.1, 30.1, 200.5 and 150.5, rounded to 40, 30, 201 and 151.
    const std::vector<Case> cases = {
        {"with the player", true, {0, 0, 401, 301}, "_root.screenWidth=401;_root.screenHeight=301;", {40, 30, 201, 151}},
        {"same size again: nothing", true, {0, 0, 800, 600}, "", {80, 60, 400, 300}},
        {"before the player exists: boxes only", false, {0, 0, 401, 301}, "", {40, 30, 201, 151}},
        {"offset bounds: the size counts", true, {10, 10, 210, 110}, "_root.screenWidth=200;_root.screenHeight=100;", {20, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The movie flag is passed to the site, so the third case draws a page that has no player.
        Page page(true, c.movie);
        page.Open();
        // The command goes straight to the page because without a movie there is no handler to
        // send it through.
        page.Dlg().OnFSCommand("unicode.create", "box|10|10|50|50|hi");
        // Without a movie Movie() would dereference null, so the start index is left at 0 and
        // never used.
        const size_t first = c.movie ? page.Movie().calls.size() : 0;
        // Drawing with new bounds is what resizes the page; for an unchanged size nothing is sent.
        page.control.OnDraw(c.bounds);
        if (c.movie) {
            EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
            // The movie is placed at the origin with the bounds' width and height, so offset
            // bounds 10,10,210,110 give 0,0,200,100.
            EXPECT_EQ(page.Movie().rect, (RECT{0, 0, c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top}));
        }
        ASSERT_NE(page.Dlg().GetBox("box"), nullptr);
        EXPECT_EQ(page.Dlg().GetBox("box")->GetWindowRect(), c.box);
    }
}

// The Unicode text boxes, one row a script.
TEST(PageBoxes, UnicodeCommands)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> commands;
        const char* box;         // the box looked at
        bool exists;
        // Tags in the text are not shown: settext with "<B1>bold" leaves "bold".
        const char* text;        // its text (UTF-8), when it exists
        bool readOnly, visible, focus;
        RECT rect;
        const char* sets;        // variables set by the commands
    };
    // The create fields are name|left|top|right|bottom|text in percent of the page; 10,10,50,20
    // gives 80,60,400,120 on 800 by 600.
    const std::vector<Case> cases = {
        {"create with text", {{"unicode.create", "a|10|10|50|20|Gr\xC3\xBC\xC3\x9F"}}, "a", true, "Gr\xC3\xBC\xC3\x9F", true, true, false,
         {80, 60, 400, 120}, ""},
        {"create with 5 fields: one space", {{"unicode.create", "a|10|10|50|20"}}, "a", true, " ", true, true, false,
         {80, 60, 400, 120}, ""},
        {"create with 4 fields: nothing", {{"unicode.create", "a|10|10|50"}}, "a", false, "", false, false, false, {}, ""},
        {"UNICODE.CREATE matches", {{"UNICODE.CREATE", "a|0|0|10|10|x"}}, "a", true, "x", true, true, false, {0, 0, 80, 60}, ""},
        {"create again replaces the box", {{"unicode.create", "a|10|10|50|20|old"}, {"unicode.create", "a|0|0|10|10|new"}}, "a",
         true, "new", true, true, false, {0, 0, 80, 60}, ""},
        {"names are case-sensitive", {{"unicode.create", "a|0|0|10|10|x"}}, "A", false, "", false, false, false, {}, ""},
        {"createeditor: editable with the focus", {{"unicode.createeditor", "e|0|0|50|50"}}, "e", true, "", false, true, true,
         {0, 0, 400, 300}, ""},
        {"create after an editor gives the editor the focus",
         {{"unicode.createeditor", "e|0|0|50|50"}, {"unicode.create", "r|0|0|10|10|x"}}, "e", true, "", false, true, true,
         {0, 0, 400, 300}, ""},
        {"move", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.move", "a|50|50|100|100"}}, "a", true, "x", true, true, false,
         {400, 300, 800, 600}, ""},
        {"move of a missing box", {{"unicode.move", "zz|50|50|100|100"}}, "zz", false, "", false, false, false, {}, ""},
        {"move with 4 fields: nothing", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.move", "a|50|50|100"}}, "a", true, "x",
         true, true, false, {0, 0, 80, 60}, ""},
        {"settext", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.settext", "a|<B1>bold"}}, "a", true, "bold", true, true,
         false, {0, 0, 80, 60}, ""},
        {"settext with 1 field: nothing", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.settext", "a"}}, "a", true, "x", true,
         true, false, {0, 0, 80, 60}, ""},
        {"hide", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.hide", "a"}}, "a", true, "x", true, false, false,
         {0, 0, 80, 60}, ""},
        {"hide then show", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.hide", "a"}, {"unicode.show", "a"}}, "a", true, "x",
         true, true, false, {0, 0, 80, 60}, ""},
        {"destroy", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.destroy", "a"}}, "a", false, "", false, false, false, {}, ""},
        {"gettext without a background tag", {{"unicode.create", "a|0|0|10|10|plain"}, {"unicode.gettext", "a"}}, "a", true,
         "plain", true, true, false, {0, 0, 80, 60}, "a=plain;"},
        {"gettext of a missing box", {{"unicode.gettext", "a"}}, "a", false, "", false, false, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.Open();
        const size_t first = page.Movie().calls.size();
        for (const auto& [command, args] : c.commands) page.Send(command, args);
        CTextBoxWindow* box = page.Dlg().GetBox(c.box);
        // The existence check is an assertion because the remaining checks read the box.
        ASSERT_EQ(box != nullptr, c.exists);
        // Sets are checked before the skip so missing boxes also prove that gettext set nothing.
        EXPECT_EQ(page.Movie().SetsFrom(first), c.sets);
        if (!box) continue;
        std::string text;
        // Each UTF-16 unit is encoded to UTF-8 on its own so the text compares with the UTF-8
        // expectations.
        for (char16_t ch : box->GetText()) {
            std::string utf8;
            AppendUtf8(utf8, ch);
            text += utf8;
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(box->IsReadOnly(), c.readOnly);
        EXPECT_EQ(box->IsWindowVisible(), c.visible);
        EXPECT_EQ(box->HasFocus(), c.focus);
        // The page's own focus record must agree with the box: the focused box when it has focus,
        // another or none when not.
        EXPECT_EQ(page.Dlg().GetFocusBox() == box, c.focus);
        EXPECT_EQ(box->GetWindowRect(), c.rect);
        // The movie goes below the boxes each time one is made or moved.
        EXPECT_GE(page.Movie().bottomCount, 1);
    }
}

TEST(PageBoxes, GettextDropsTheLeadingBackgroundTag)
{
    Page page;
    page.Open();
    page.Send("background.color", "102030");
    // The text opens with a background tag and has a text colour tag further on.
    page.Send("unicode.create", "a|0|0|50|50|<BCo255,0,0>red back<TCo0,255,0>green");
    const size_t first = page.Movie().calls.size();
    page.Send("unicode.gettext", "a");
    // The sets after the create are exactly the answer to gettext.
    const std::string sets = page.Movie().SetsFrom(first);
    // The answer is the name, '=', then the box text.
    ASSERT_EQ(sets.rfind("a=", 0), 0u) << sets;
    // The leading background tag is dropped while the text after it stays.
    EXPECT_EQ(sets.find("<BCo"), std::string::npos) << sets;
    EXPECT_NE(sets.find("red back"), std::string::npos) << sets;
}

TEST(PageBoxes, ColoursOfTheBoxesAndTheDefaultStyle)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> commands;
        const char* box;
        // COLORREF values read with the same byte order as ParseColor: "102030" is 0x02302010.
        COLORREF page;        // the page colour afterwards
        COLORREF typingBack;  // the box's typing background
    };
    // The shared default style follows the box text colour and the typing background in every
    // case, as the last two checks show.
    const std::vector<Case> cases = {
        {"a new box takes the page colour", {{"background.color", "102030"}, {"unicode.create", "a|0|0|10|10|x"}}, "a",
         0x02302010, 0x02302010},
        {"setbkcolor changes the page and the box", {{"unicode.create", "a|0|0|10|10|x"}, {"unicode.setbkcolor", "a|FF0000"}},
         "a", 0x020000FF, 0x020000FF},
        {"setbkcolor of a missing box changes nothing", {{"unicode.setbkcolor", "zz|FF0000"}, {"unicode.create", "a|0|0|10|10|x"}},
         "a", 0x02000000, 0x02000000},
        {"background.color reaches a box when it is shown", {{"unicode.createeditor", "e|0|0|10|10"},
         {"background.color", "00FF00"}, {"unicode.show", "e"}}, "e", 0x0200FF00, 0x0200FF00},
        {"background.color alone repaints nothing", {{"unicode.createeditor", "e|0|0|10|10"}, {"background.color", "00FF00"}},
         "e", 0x0200FF00, 0x02000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        page.Open();
        for (const auto& [command, args] : c.commands) page.Send(command, args);
        EXPECT_EQ(CPrxOcxDlg::GetBackgroundColor(), c.page);
        ASSERT_NE(page.Dlg().GetBox(c.box), nullptr);
        EXPECT_EQ(page.Dlg().GetBox(c.box)->GetTypingBkColor(), c.typingBack);
        EXPECT_EQ(page.Dlg().GetBox(c.box)->GetTypingTextColor(), CPrxOcxDlg::BOX_TEXT_COLOR);
        // The default style's text colour is the box text colour in every case.
        EXPECT_EQ(static_cast<COLORREF>(g_DefaultStyle.GetWanted(CTagVocabulary::TCO)), CPrxOcxDlg::BOX_TEXT_COLOR);
        EXPECT_EQ(static_cast<COLORREF>(g_DefaultStyle.GetWanted(CTagVocabulary::BCO)), c.typingBack);
    }
}

// Boxes far outside the page keep a drawing surface no larger than the page.
TEST(PageBoxes, HugeBoxesDrawNoMoreThanThePage)
{
    // A page 800 by 600, so the page height that limits the scroll bar is 600.
    Page page;
    page.Open();
    page.Send("unicode.create", "a|0|0|1e9|1e9|x");
    // Fields that are huge, negative, not a number or infinite must still make a box.
    page.Send("unicode.createeditor", "b|-1e300|nan|inf|1e308");
    ASSERT_NE(page.Dlg().GetBox("a"), nullptr);
    ASSERT_NE(page.Dlg().GetBox("b"), nullptr);
    // A memory surface is made even for a box whose size is far beyond the page.
    CDC* dc = page.Dlg().GetBox("a")->GetMemoryDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_LE(page.Dlg().GetBox("a")->GetScrollBar().page, 600);
}

// The host's temporary folder: copied, and dropped before the page exists.
TEST(PageShell, TemporaryFolderIsCopiedAndDroppedBeforeThePage)
{
    struct Case {
        const char* name;
        bool pageFirst;
        const char* expected;
    };
    // Before the page the folder is dropped; with the page it reaches the speech object as
    // SetTempDirectory.
    for (const Case& c : std::vector<Case>{{"before the page: dropped", false, ""}, {"with the page: reaches the speech object", true, "SetTempDirectory(/tmp/w);"}}) {
        SCOPED_TRACE(c.name);
        Page page;
        if (c.pageFirst) page.Open();
        {
            // The folder lives only in this block and is overwritten before the page runs, so the
            // expected "/tmp/w" shows the control kept its own copy.
            std::u16string folder = u"/tmp/w";
            page.control.SetTempDirectory(folder);
            folder.assign(100, u'x');  // the host's text changes before the page runs
        }
        if (!c.pageFirst) page.Open();
        // Calls made while the page started are cleared so only the folder's call is compared.
        page.reco.calls.clear();
        // The folder reaches the speech object only when the site's pending queue is dispatched.
        page.site.GetQueue().DispatchPending();
        EXPECT_EQ(page.reco.Calls(), c.expected);
    }
}

TEST(PageShell, DestroyingTheWindowReleasesTheMovieAndTheBoxes)
{
    Page page;
    page.Open();
    bool movieGone = false;
    // The fake movie's destructor sets this flag, which shows the page released it.
    page.Movie().destroyed = &movieGone;
    // A box is made so that destroying the window must also remove it.
    page.Send("unicode.create", "a|0|0|10|10|x");
    page.control.DestroyControlWindow();
    EXPECT_TRUE(movieGone);
    EXPECT_FALSE(page.Dlg().HasWindow());
    EXPECT_EQ(page.Dlg().GetBoxCount(), 0u);
    // The speech object's calls must include this sequence when the window is destroyed.
    EXPECT_NE(page.reco.Calls().find("FermerMoteur;Unadvise(1);"), std::string::npos);
}
