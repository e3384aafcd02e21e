// The session over the fake engine: its status machine, the look-up exports,
// the drawing (measured on the recording context, replayed into another) and
// the HTML.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "CDicoSession.h"
#include "CRecordingDC.h"
#include "FakeDicoEngine.h"
#include "TestFolder.h"

using namespace Dico;
using Seg = FakeDicoEngine::Seg;

namespace {

// A session over a fake engine whose dictionary file exists.
struct Fixture {
    TestFolder folder;
    // Kept after the engine is moved into the session, so tests can change its failure flags and
    // read its counters.
    FakeDicoEngine* fake = nullptr;
    std::unique_ptr<CDicoSession> session;

    // setUp runs before the session is built, since building it already starts the engine: the
    // "start failure" row sets status 4 without any call.
    explicit Fixture(const std::function<void(FakeDicoEngine&)>& setUp = {})
    {
        // The index file must exist on disk, as the "missing file" row shows with status 9; the
        // fake engine supplies the words, so the content is empty.
        folder.Put("fr.index", "");
        auto engine = std::make_unique<FakeDicoEngine>();
        fake = engine.get();
        if (setUp) setUp(*fake);
        session = std::make_unique<CDicoSession>(std::move(engine));
    }
    CString Index() const { return folder.Win("fr.index"); }
    bool Load() { return session->ChargerDico(Index()); }
};

// One entry: head word, part of speech, a line of target text.
FakeDicoEngine::Entry SimpleEntry(const std::string& head, const std::string& type, const std::string& text)
{
    // Categories 0, 1 and 33 map to slots 0, 1 and 12 (see SlotsOfCategories).
    return {{Seg{head, 0, NEW_STYLE}, Seg{type, 1, NEW_STYLE | SPACE_BEFORE}, Seg{text, 33, NEW_LINE | NEW_STYLE}}};
}

void Dictionary(FakeDicoEngine& f)
{
    // "a" shares entry 0 with "manger"; "chat" gets two results whose forms differ only in case.
    f.words["manger"] = {{"manger", 0}};
    f.words["chat"] = {{"chat", 1}, {"Chat", 2}};
    f.words["house"] = {{"house", 3}};
    f.words["a"] = {{"a", 0}};
    f.entries[0] = SimpleEntry("manger", "v.", "eat");
    f.entries[1] = SimpleEntry("chat", "n., masc.", "cat");
    f.entries[2] = SimpleEntry("Chat", "v.", "chat");
    f.entries[3] = SimpleEntry("house", "n.", "casa");
}

// Statuses these rows show: 0 started, 1 loaded, 2 after a look-up, 4 start failure, 5 open
// failure, 6 failed look-up, 8 block failure, 9 missing file.
TEST(DicoSession, StatusMachine)
{
    struct Row {
        const char* name;
        std::function<void(FakeDicoEngine&)> setUp;
        std::function<void(Fixture&)> act;
        int status;
        bool refused;  // a later valid load is refused
    } rows[] = {
        {"started", {}, [](Fixture&) {}, 0, false},
        {"session block failure", [](FakeDicoEngine& f) { f.failCreateSession = true; }, [](Fixture&) {}, 8, true},
        {"start failure", [](FakeDicoEngine& f) { f.failStart = true; }, [](Fixture&) {}, 4, true},
        {"loaded", {}, [](Fixture& x) { EXPECT_TRUE(x.Load()); }, 1, false},
        {"dictionary block failure",
         [](FakeDicoEngine& f) { f.failCreateDictionary = true; },
         [](Fixture& x) {
             EXPECT_FALSE(x.Load());
             // Cleared after the failed load, so the final load in the loop could succeed; refused
             // true shows the session does not try.
             x.fake->failCreateDictionary = false;
         },
         8, true},
        {"missing file", {}, [](Fixture& x) { EXPECT_FALSE(x.session->ChargerDico(x.folder.Win("none.index"))); }, 9, false},
        {"open failure",
         [](FakeDicoEngine& f) { f.failOpen = true; },
         [](Fixture& x) {
             EXPECT_FALSE(x.Load());
             // Cleared as well, but status 5 lets the final load go through.
             x.fake->failOpen = false;
         },
         5, false},
        {"look-up", Dictionary,
         [](Fixture& x) {
             CStringArray* forms = nullptr;
             // The load's result goes unchecked here; status 2 shows both load and look-up went
             // through.
             x.Load();
             EXPECT_TRUE(x.session->ContexteVersNeutre("manger", forms));
         },
         2, false},
        {"failed look-up",
         [](FakeDicoEngine& f) { f.failLookups = 1; },
         [](Fixture& x) {
             CStringArray* forms = nullptr;
             x.Load();
             EXPECT_FALSE(x.session->ContexteVersNeutre("manger", forms));
         },
         6, false},
        {"look-up block failure",
         [](FakeDicoEngine& f) { f.failCreateLookup = true; },
         [](Fixture& x) {
             CStringArray* forms = nullptr;
             x.Load();
             EXPECT_FALSE(x.session->ContexteVersNeutre("manger", forms));
             x.fake->failCreateLookup = false;
         },
         8, true},
    };
    for (const Row& r : rows) {
        Fixture x(r.setUp);
        r.act(x);
        EXPECT_EQ(x.session->GetStatus(), r.status) << r.name;
        // Every export of a refused session answers at once; a load is tried
        // again after 5 and 9 only.
        const bool refusing = r.status == 4 || r.status == 5 || r.status == 8 || r.status == 9;
        // A refusing status makes every export answer at once without reaching the engine.
        if (refusing) {
            const int lookups = x.fake->lookups;
            CStringArray* forms = nullptr;
            CStringArray* types = nullptr;
            CRecordingDC dc;
            // Starts with text so that a write of the empty answer would show.
            char buffer[8] = "x";
            EXPECT_FALSE(x.session->ContexteVersNeutre("manger", forms)) << r.name;
            EXPECT_FALSE(x.session->TypeDeMotEnContexte("manger", forms, types)) << r.name;
            EXPECT_FALSE(x.session->EstUnVerbe("manger")) << r.name;
            EXPECT_EQ(x.session->Traduire("manger", dc, 0), nullptr) << r.name;
            EXPECT_EQ(x.session->GetHTMLDefinition("manger"), "") << r.name;
            EXPECT_FALSE(x.session->GetWordFromIndex(0, buffer, 8)) << r.name;
            x.session->InitEnum();
            // An unchanged count proves no export looked anything up.
            EXPECT_EQ(x.fake->lookups, lookups) << r.name;
            EXPECT_EQ(x.session->GetStatus(), r.status) << r.name;
        }
        // Except for refused rows, the final load succeeds and sets status 1, from 2 and 6 as
        // well.
        EXPECT_EQ(x.Load(), !r.refused) << r.name;
        EXPECT_EQ(x.session->GetStatus(), r.refused ? r.status : 1) << r.name;
    }
}

TEST(DicoSession, LoadSplitsThePathForTheEngine)
{
    Fixture x;
    ASSERT_TRUE(x.Load());
    // The engine receives the same path that was given to ChargerDico.
    EXPECT_EQ(x.fake->lastPath, std::string(x.Index().c_str()));
    // A load that was refused for a missing file is tried again with the corrected path.
    EXPECT_FALSE(x.session->ChargerDico(x.folder.Win("missing.index")));
    EXPECT_EQ(x.session->GetStatus(), 9);
    EXPECT_TRUE(x.Load());
    // Two opens across three loads: the load of the missing file never reached the engine.
    EXPECT_EQ(x.fake->opens, 2);
}

TEST(DicoSession, LookupStatusesForEachExport)
{
    // From status 6 the HTML export and InitEnum do not look up; the others do.
    struct Row {
        const char* name;
        std::function<void(CDicoSession&)> call;
        bool looksUp;
    } rows[] = {
        {"GetHTMLDefinition", [](CDicoSession& s) { s.GetHTMLDefinition("manger"); }, false},
        {"InitEnum", [](CDicoSession& s) { s.InitEnum(); }, false},
        {"ContexteVersNeutre", [](CDicoSession& s) { CStringArray* f; s.ContexteVersNeutre("manger", f); }, true},
        {"TypeDeMotEnContexte",
         [](CDicoSession& s) { CStringArray *f, *t; s.TypeDeMotEnContexte("manger", f, t); }, true},
        {"Traduire", [](CDicoSession& s) { CRecordingDC dc; s.Traduire("manger", dc, 0); }, true},
    };
    for (const Row& r : rows) {
        // Only the first look-up fails, so the first call leaves status 6 and a call that looks up
        // again succeeds and sets 2.
        Fixture x([](FakeDicoEngine& f) {
            Dictionary(f);
            f.failLookups = 1;
        });
        x.Load();
        CStringArray* forms = nullptr;
        x.session->ContexteVersNeutre("manger", forms);
        ASSERT_EQ(x.session->GetStatus(), 6);
        const int before = x.fake->lookups;
        r.call(*x.session);
        EXPECT_EQ(x.fake->lookups - before, r.looksUp ? 1 : 0) << r.name;
        EXPECT_EQ(x.session->GetStatus(), r.looksUp ? 2 : 6) << r.name;
    }
}

TEST(DicoSession, LookupExports)
{
    Fixture x([](FakeDicoEngine& f) {
        Dictionary(f);
        f.words["deux"] = {{"deux", 4}};
        f.entries[4] = {{Seg{"deux", 0, NEW_STYLE}, Seg{"n.", 1, NEW_STYLE | SPACE_BEFORE},
                         Seg{"two", 33, NEW_LINE | NEW_STYLE}, Seg{"adj.", 1, NEW_STYLE | SPACE_BEFORE},
                         Seg{"pl.", 1, NEW_STYLE | SPACE_BEFORE}}};
        f.words["adverbe"] = {{"adverbe", 5}};
        f.entries[5] = SimpleEntry("adverbe", "adv.", "adverb");
        f.words["capital"] = {{"capital", 6}};
        f.entries[6] = SimpleEntry("capital", "V.", "-");
        // Byte 247 is the engine's "oe" ligature; it reaches the part of speech as "oe".
        f.words["\xf7uvre"] = {{"\xf7uvre", 7}};
        f.entries[7] = {{Seg{"\xf7uvre", 0, NEW_STYLE}, Seg{"n. \xf7", 1, NEW_STYLE | SPACE_BEFORE}}};
    });
    ASSERT_TRUE(x.Load());
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;

    // Finding nothing is not a failure: true with an empty array.
    EXPECT_TRUE(x.session->ContexteVersNeutre("absent", forms));
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->GetSize(), 0);

    // Forms come in result order, their case kept.
    EXPECT_TRUE(x.session->ContexteVersNeutre("chat", forms));
    ASSERT_EQ(forms->GetSize(), 2);
    EXPECT_EQ((*forms)[0], "chat");
    EXPECT_EQ((*forms)[1], "Chat");

    struct Row {
        const char* word;
        std::vector<const char*> types;
        bool verb;
    } rows[] = {
        {"manger", {" v."}, true},
        {"chat", {" n., masc.", " v."}, false},  // the verb's form differs in case
        {"Chat", {}, false},
        {"deux", {" n.| adj. pl."}, false},
        {"adverbe", {" adv."}, false},
        {"capital", {" V."}, true},
        {"\xf7uvre", {" n. oe"}, false},
        {"absent", {}, false},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(x.session->TypeDeMotEnContexte(r.word, forms, types)) << r.word;
        ASSERT_NE(types, nullptr);
        std::vector<std::string> got;
        for (INT_PTR i = 0; i < types->GetSize(); ++i) got.emplace_back((*types)[i].c_str());
        EXPECT_EQ(got, std::vector<std::string>(r.types.begin(), r.types.end())) << r.word;
        EXPECT_EQ(x.session->EstUnVerbe(r.word), r.verb) << r.word;
    }
}

TEST(DicoSession, VerbMarks)
{
    struct Row {
        const char* type;
        bool verb;
    } rows[] = {{"v.", true}, {" V.", true}, {"adv.", false}, {"n., v.", true}, {"v", false}, {"(v.)", true}, {"vt.", false}};
    for (const Row& r : rows) {
        Fixture x([&](FakeDicoEngine& f) {
            f.words["w"] = {{"w", 0}};
            f.entries[0] = {{Seg{"w", 0, NEW_STYLE}, Seg{r.type, 1, NEW_STYLE}}};
        });
        x.Load();
        EXPECT_EQ(x.session->EstUnVerbe("w"), r.verb) << r.type;
    }
}

TEST(DicoSession, HeadWordsByIndex)
{
    Fixture x(Dictionary);
    x.Load();
    char buffer[16];
    // Outside status 2: an empty string.
    std::memset(buffer, 'x', sizeof buffer);
    // Status 1 is not 2, so the buffer gets an empty string and the answer is false.
    EXPECT_FALSE(x.session->GetWordFromIndex(0, buffer, 16));
    EXPECT_STREQ(buffer, "");

    // Sets status 2 without a look-up; the words then come in entry order.
    x.session->InitEnum();
    ASSERT_EQ(x.session->GetStatus(), 2);
    struct Row {
        int index;
        int length;
        bool ok;
        const char* text;  // null: the buffer untouched
    } rows[] = {
        {0, 16, true, "manger"}, {1, 16, true, "chat"}, {2, 16, true, "Chat"}, {3, 16, true, "house"},
        {3, 4, true, "hou"},     {3, 1, true, ""},      {3, 0, false, nullptr}, {3, -1, false, nullptr},
        {9, 16, false, ""},      {-1, 16, false, ""},
    };
    for (const Row& r : rows) {
        char guarded[24];
        std::memset(guarded, '#', sizeof guarded);
        char* b = guarded + 4;  // room before the buffer shows a write before it
        EXPECT_EQ(x.session->GetWordFromIndex(r.index, b, r.length), r.ok) << r.index << "/" << r.length;
        // The four guard bytes before the buffer must stay untouched.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(guarded[i], '#') << r.index << "/" << r.length;
        if (r.text) EXPECT_STREQ(b, r.text) << r.index << "/" << r.length;
        else EXPECT_EQ(b[0], '#') << r.index << "/" << r.length;
    }
}

TEST(DicoSession, FontsFromTheBaseFont)
{
    struct Row {
        LONG height;
        int lineHeight;
    } rows[] = {{-16, 20}, {16, 20}, {-10, 12}, {10, 12}, {-20, 25}, {-12, 15}};
    for (const Row& r : rows) {
        Fixture x;
        LOGFONT lf{};
        lf.lfHeight = r.height;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "DejaVu Serif");
        CFont font;
        font.CreateFontIndirect(&lf);
        x.session->PreparerPolice(font);
        int lineHeight = 0;
        x.session->GetInfoMetafile(nullptr, nullptr, nullptr, &lineHeight);
        EXPECT_EQ(lineHeight, r.lineHeight) << r.height;
        const LONG h = r.height < 0 ? -r.height : r.height;
        // Each slot is smaller than the base height by its entry here; slot 0 alone is bold and
        // slot 10 alone italic.
        const LONG smaller[13] = {0, 2, 2, 2, 2, 1, 2, 2, 2, 3, 2, 2, 2};
        const COLORREF colors[13] = {RGB(0, 0, 0),       RGB(0, 0, 255), RGB(0, 0, 0),     RGB(128, 255, 0), RGB(0, 0, 0),
                                     RGB(0, 0, 0),       RGB(92, 92, 92), RGB(255, 0, 0),  RGB(0, 0, 0),     RGB(255, 0, 128),
                                     RGB(128, 128, 128), RGB(128, 0, 0), RGB(0, 0, 0)};
        for (int slot = 0; slot < 13; ++slot) {
            const LOGFONT& f = x.session->GetSlotFont(slot);
            // A positive or negative base height both give a negative slot height.
            EXPECT_EQ(f.lfHeight, -(h - smaller[slot])) << r.height << " slot " << slot;
            EXPECT_EQ(f.lfWeight, slot == 0 ? FW_BOLD : FW_NORMAL) << slot;
            EXPECT_EQ(f.lfItalic, slot == 10 ? 1 : 0) << slot;
            EXPECT_STREQ(f.lfFaceName, "DejaVu Serif") << slot;
            EXPECT_EQ(x.session->GetSlotColor(slot), colors[slot]) << slot;
        }
    }
}

TEST(DicoSession, SlotsOfCategories)
{
    // Categories 1 to 9 go to consecutive slots with 17 put in between (17 to 2, 2 to 3); 32 and
    // 33 go to 11 and 12; unlisted categories such as 10, 16 and 255 fall to slot 8.
    const std::pair<int, int> rows[] = {{0, 0},  {1, 1},  {17, 2}, {2, 3},  {3, 4},  {4, 5},  {5, 6},   {6, 7},
                                        {7, 8},  {8, 9},  {9, 10}, {32, 11}, {33, 12}, {10, 8}, {255, 8}, {16, 8}};
    for (const auto& [category, slot] : rows) EXPECT_EQ(CDicoSession::SlotOf(static_cast<BYTE>(category)), slot) << category;
}

// What a replay of the drawing gives: the text calls with their place, font height and colour.
struct Drawn {
    int x, y;
    std::string text;
    LONG fontHeight;
    COLORREF color;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> Replay(HMETAFILE mf)
{
    CRecordingDC target;
    // The drawing is replayed into a fresh recording context, whose text calls carry the place,
    // font height and colour.
    EXPECT_TRUE(PlayMetaFile(&target, mf));
    std::vector<Drawn> out;
    for (const auto& c : target.GetCalls("TextOutW")) {
        std::string text;
        // Narrowing each character to a byte is enough for the ASCII text these entries draw.
        for (char16_t ch : c.text) text += static_cast<char>(ch);
        out.push_back({c.args[0], c.args[1], text, c.fontHeight, c.textColor});
    }
    return out;
}

// Only the height is set, so the slots take a weight of 0 from this font.
void PrepareFont(CDicoSession& s, LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    CFont font;
    font.CreateFontIndirect(&lf);
    s.PreparerPolice(font);
}

TEST(DicoSession, DrawsEntries)
{
    // Fake metrics: a character is (H + 1) / 2 wide; head word -16 (8 pixels), others -14 (7).
    const COLORREF black = RGB(0, 0, 0), blue = RGB(0, 0, 255);
    struct Row {
        const char* name;
        FakeDicoEngine::Entry entry;
        int width;
        std::vector<Drawn> drawn;
        int lines;
        int widest;
    } rows[] = {
        {"one block without new lines",
         {{Seg{"ab", 0, NEW_STYLE}, Seg{"cd", 1, NEW_STYLE | SPACE_BEFORE}}},
         0,
         {{0, 0, "ab", -16, black}, {16, 0, " cd", -14, blue}},
         2,
         37},
        {"new lines and target text",
         {{Seg{"ab", 0, NEW_STYLE}, Seg{"1.", 5, NEW_LINE | NEW_STYLE}, Seg{"xy", 33, NEW_STYLE | SPACE_BEFORE}}},
         0,
         {{0, 0, "ab", -16, black}, {0, 20, "1.", -14, RGB(92, 92, 92)}, {14, 20, " xy", -14, black}},
         3,
         35},
        {"a segment wider than the width at x 0 leaves an empty line",
         {{Seg{"abcdefghij", 0, NEW_STYLE}}},
         50,
         {{0, 20, " abcdefghij", -16, black}},
         3,
         80},
        {"wrapping", {{Seg{"abcd", 0, NEW_STYLE}, Seg{"efgh", 8, NEW_STYLE | SPACE_BEFORE}}}, 60,
         {{0, 0, "abcd", -16, black}, {0, 20, "  efgh", -13, RGB(255, 0, 128)}}, 3, 35},
        {"two blocks",
         {{Seg{"ab", 0, NEW_STYLE}}, {Seg{"cd", 33, NEW_STYLE}}},
         0,
         {{0, 0, "ab", -16, black}, {0, 40, "cd", -14, black}},
         4,
         16},
        {"style byte", {{Seg{"ab", 9, NEW_STYLE | STYLE_VALID, STYLE_BOLD}}}, 0, {{0, 0, "ab", -14, RGB(128, 128, 128)}}, 2, 14},
        {"ligature", {{Seg{"c\xf7ur", 0, NEW_STYLE}}}, 0, {{0, 0, "coeur", -16, black}}, 2, 40},
    };
    for (const Row& r : rows) {
        Fixture x([&](FakeDicoEngine& f) {
            f.words["w"] = {{"w", 0}};
            // Captured by reference: the fixture calls this at once, while r is alive.
            f.entries[0] = r.entry;
        });
        x.Load();
        PrepareFont(*x.session, -16);
        CRecordingDC dc;
        HMETAFILE mf = x.session->Traduire("w", dc, r.width);
        ASSERT_NE(mf, nullptr) << r.name;
        EXPECT_EQ(Replay(mf), r.drawn) << r.name;
        int widest = 0, height = 0, lines = 0, lineHeight = 0;
        x.session->GetInfoMetafile(&widest, &height, &lines, &lineHeight);
        EXPECT_EQ(lines, r.lines) << r.name;
        EXPECT_EQ(height, r.lines * 20) << r.name;
        EXPECT_EQ(lineHeight, 20) << r.name;
        EXPECT_EQ(widest, r.widest) << r.name;
        // The caller's context keeps its own font.
        EXPECT_EQ(dc.GetCurrentFont()->GetLogFontRef().lfHeight, 16) << r.name;
    }
}

TEST(DicoSession, StyleByteAndFontsOfTheReplay)
{
    Fixture x([](FakeDicoEngine& f) {
        f.words["w"] = {{"w", 0}};
        f.entries[0] = {{Seg{"ab", 9, NEW_STYLE | STYLE_VALID, STYLE_BOLD | STYLE_UNDERLINE}, Seg{"cd", 9, NEW_STYLE}}};
    });
    x.Load();
    PrepareFont(*x.session, -16);
    CRecordingDC dc;
    HMETAFILE mf = x.session->Traduire("w", dc, 0);
    ASSERT_NE(mf, nullptr);
    std::vector<LOGFONT> fonts;
    for (const MetaRecord& m : GetMetaFileRecords(mf))
        if (m.kind == MetaRecord::SelectFont) fonts.push_back(m.lf);
    // Slot 0 first, then the two segments' fonts (the previous font put back between).
    ASSERT_GE(fonts.size(), 4u);
    const LOGFONT& styled = fonts[2];
    EXPECT_EQ(styled.lfWeight, FW_BOLD);
    // Italic comes from slot 10 though the style byte has no STYLE_ITALIC bit; bold and underline
    // come from the style bits.
    EXPECT_EQ(styled.lfItalic, 1);
    EXPECT_EQ(styled.lfUnderline, 1);
    EXPECT_EQ(styled.lfStrikeOut, 0);
    const LOGFONT& plain = fonts[4];
    // No style byte: the slot font, whose weight 0 comes from PrepareFont's LOGFONT.
    EXPECT_EQ(plain.lfWeight, 0);
    EXPECT_EQ(plain.lfUnderline, 0);
}

TEST(DicoSession, WordsAndPiecesDrawn)
{
    struct Row {
        const char* word;
        const char* drawn;  // the head word drawn; null: nothing
    } rows[] = {
        {"chat", "chat"},          {"chat noir", "chat"}, {"noir chat", "chat"}, {" chat", nullptr},
        {"chat  noir", "chat"},    {"noir  chat", nullptr}, {"noir", nullptr},    {"", nullptr},
        {"house chat", "house"},
    };
    for (const Row& r : rows) {
        Fixture x(Dictionary);
        x.Load();
        CRecordingDC dc;
        HMETAFILE mf = x.session->Traduire(r.word, dc, 0);
        if (!r.drawn) {
            EXPECT_EQ(mf, nullptr) << r.word;
            continue;
        }
        ASSERT_NE(mf, nullptr) << r.word;
        const auto drawn = Replay(mf);
        ASSERT_FALSE(drawn.empty()) << r.word;
        EXPECT_EQ(drawn[0].text, r.drawn) << r.word;
    }
}

TEST(DicoSession, DefaultFontAndTheLastMetafile)
{
    Fixture x(Dictionary);
    x.Load();
    CRecordingDC dc;
    // Before PreparerPolice: DejaVu Sans of 12 pixels, line height 15.
    HMETAFILE mf = x.session->Traduire("manger", dc, 0);
    ASSERT_NE(mf, nullptr);
    int lineHeight = 0, lines = 0, widest = 0;
    x.session->GetInfoMetafile(&widest, nullptr, &lines, &lineHeight);
    EXPECT_EQ(lineHeight, 15);
    // "manger" draws two text lines (head word and type, then "eat"), and the count is 3.
    EXPECT_EQ(lines, 3);
    EXPECT_STREQ(x.session->GetSlotFont(0).lfFaceName, "DejaVu Sans");
    EXPECT_EQ(x.session->GetSlotFont(0).lfHeight, -12);
    // The next call replaces it: nothing found leaves no drawing.
    EXPECT_EQ(x.session->Traduire("absent", dc, 0), nullptr);
    x.session->GetInfoMetafile(&widest, nullptr, &lines, nullptr);
    // A call that finds nothing clears the line count and width of the previous drawing.
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(widest, 0);
    // A later word that is found draws again.
    EXPECT_NE(x.session->Traduire("chat", dc, 0), nullptr);
}

CStringArray Tags(std::initializer_list<const char*> tags)
{
    // Adds the tags in order, so a tag's index is its slot.
    CStringArray a;
    for (const char* t : tags) a.Add(t);
    return a;
}

TEST(DicoSession, Html)
{
    struct Row {
        const char* name;
        FakeDicoEngine::Entry entry;
        const char* html;
    } rows[] = {
        {"less-than", {{Seg{"a<b>", 33, NEW_STYLE}}}, "a&lt;b&gt;"},
        {"one entity a segment", {{Seg{"&eacute;t&eacute;", 33, NEW_STYLE}}}, "\xe9t&eacute;"},
        {"table order", {{Seg{"&gt;&quot;", 33, NEW_STYLE}}}, "&gt;\""},
        {"double entity names", {{Seg{"&brkbar;&die;", 33, NEW_STYLE}}}, "\xa6&die;"},
        {"no name for 0xAB", {{Seg{"&laquo;", 33, NEW_STYLE}}}, "&laquo;"},
        {"head words", {{Seg{"a", 0, NEW_STYLE}, Seg{"b", 0, NEW_STYLE}}}, "a<BR><BR><BR>b<BR>"},
        {"new line", {{Seg{"a", 33, NEW_STYLE}, Seg{"b", 33, NEW_LINE | NEW_STYLE}}}, "a<BR>b"},
        {"space and ligature", {{Seg{"a", 33, NEW_STYLE}, Seg{"\xf7il", 33, NEW_STYLE | SPACE_BEFORE}}}, "a oeil"},
    };
    for (const Row& r : rows) {
        Fixture x([&](FakeDicoEngine& f) {
            f.words["w"] = {{"w", 0}};
            f.entries[0] = r.entry;
        });
        x.Load();
        // Before SetBalises the tags are empty.
        EXPECT_EQ(std::string(x.session->GetHTMLDefinition("w").c_str()), r.html) << r.name;
    }
}

TEST(DicoSession, HtmlTags)
{
    Fixture x([](FakeDicoEngine& f) {
        Dictionary(f);
        // Two results, so both entries are written, separated by <BR><BR>.
        f.words["w"] = {{"w", 0}, {"w", 1}};
        f.entries[0] = SimpleEntry("w", "v.", "eat");
        f.entries[1] = SimpleEntry("x", "n.", "cat");
    });
    x.Load();
    // Opening tags go by slot: 0 head word, 1 part of speech, 12 target text; the closing list has
    // only two, so slot 12 gets no closing tag.
    const CStringArray open = Tags({"<h>", "<p>", "", "", "", "", "", "", "", "", "", "", "<t>"});
    const CStringArray close = Tags({"</h>", "</p>"});
    EXPECT_TRUE(x.session->SetBalises(open, close));
    EXPECT_EQ(std::string(x.session->GetHTMLDefinition("w").c_str()),
              "<h>w</h><BR><p> v.</p><BR><t>eat"
              "<BR><BR><h>x</h><BR><p> n.</p><BR><t>cat");
    // A second call replaces both lists.
    EXPECT_TRUE(x.session->SetBalises(Tags({"[", "("}), Tags({"]", ")"})));
    EXPECT_EQ(std::string(x.session->GetHTMLDefinition("w").c_str()),
              "[w]<BR>( v.)<BR>eat<BR><BR>[x]<BR>( n.)<BR>cat");
    // No entry gives an empty string, not a failure text.
    EXPECT_EQ(std::string(x.session->GetHTMLDefinition("absent").c_str()), "");
}

}  // namespace
