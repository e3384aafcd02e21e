/*
 * Unit tests for the grammar store CGramV6Impl: its id arithmetic, record tables, table files,
 * merge and read-only queries. Fill builds one fixed grammar that most tests query. Dump renders
 * every field of every table in container order, so two grammars compare as strings. File tests
 * save into a TestFolder and then reload, edit bytes or drop files. The GrammarTest fixture holds
 * a recording notifier and a test clock while those tests run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CContexte.h"
#include "CGramV6Impl.h"
#include "CMemFile.h"
#include "CrcTestSupport.h"

namespace {

// Conversions go through code page 1252, so accented test strings round-trip one byte per letter.
CxWString Wg(const char* text) { return CxWString(text, 1252); }
std::string Ng(const CxWString& s) { return s.ToMultiByte(1252).c_str(); }
std::string Sg(const CString& s) { return s.c_str(); }

// The builders set every field of a record so that Dump comparisons cover them all. Point always
// sets the flag to 1, which is how a loaded point reads.
CGramPoint Point(WORD id, BYTE info, const char* text)
{
    CGramPoint r(id);
    r.m_bInfo = info;
    r.m_bFlag = 1;
    r.m_strText = Wg(text);
    return r;
}
CGramTitle Title(WORD point, BYTE language, const char* text)
{
    CGramTitle r(point, language);
    r.m_strTitle = Wg(text);
    return r;
}
CGramPicture Picture(WORD point, BYTE index, BYTE value)
{
    CGramPicture r(point, index);
    r.m_bValue = value;
    return r;
}
CGramSubpoint Subpoint(DWORD id, BYTE level, DWORD category)
{
    CGramSubpoint r(id);
    r.m_bLevel = level;
    r.m_dwCategory = category;
    return r;
}
CGramPart Part(DWORD subpoint, BYTE number, BYTE kind)
{
    CGramPart r(subpoint, number, kind);
    r.m_bValue1 = 1;
    // 0xFFFFFFFF checks that a full DWORD survives saving and loading.
    r.m_dwValue2 = 0xFFFFFFFF;
    r.m_dwValue3 = 3;
    r.m_bValue4 = 4;
    r.m_bValue5 = 5;
    return r;
}
CGramSubpointTitle SubpointTitle(DWORD subpoint, BYTE language, const char* text)
{
    CGramSubpointTitle r(subpoint, language);
    r.m_strTitle = Wg(text);
    return r;
}
CGramKeyword Keyword(DWORD id, const char* text)
{
    CGramKeyword r(id);
    r.m_strText = Wg(text);
    return r;
}
CGramLink GramLink(DWORD source, DWORD item, DWORD target, BYTE type = 1)
{
    CGramLink r(source, item, target);
    r.m_wValue = 7;
    r.m_bType = type;
    return r;
}
CGramBubble Bubble(BYTE language, WORD point, BYTE group, BYTE index, const char* text)
{
    CGramBubble r(language, point, group, index);
    r.m_strText = Wg(text);
    return r;
}

// Every record of every table, every field.
std::string Dump(const CGramV6Impl& g)
{
    std::string out;
    // Each number is followed by a comma, so adjacent fields cannot run together in the string.
    auto n = [](auto v) { return std::to_string(v) + ","; };
    for (const auto& r : g.m_Points) out += "P" + n(r.m_wId) + n(r.m_bInfo) + n(r.m_bFlag) + Ng(r.m_strText) + "\n";
    for (const auto& r : g.m_Titles) out += "T" + n(r.m_wPointId) + n(r.m_bLanguage) + Ng(r.m_strTitle) + "\n";
    for (const auto& r : g.m_Pictures) out += "I" + n(r.m_wPointId) + n(r.m_bIndex) + n(r.m_bValue) + "\n";
    for (const auto& r : g.m_Subpoints) out += "Sg" + n(r.m_dwId) + n(r.m_bLevel) + n(r.m_dwCategory) + "\n";
    for (const auto& r : g.m_Parts)
        out += "R" + n(r.m_dwSubpointId) + n(r.m_bNumber) + n(r.m_bKind) + n(r.m_bValue1) + n(r.m_dwValue2) +
               n(r.m_dwValue3) + n(r.m_bValue4) + n(r.m_bValue5) + "\n";
    for (const auto& r : g.m_SubpointTitles) out += "U" + n(r.m_dwSubpointId) + n(r.m_bLanguage) + Ng(r.m_strTitle) + "\n";
    for (const auto& r : g.m_Keywords) out += "K" + n(r.m_dwId) + Ng(r.m_strText) + "\n";
    for (const auto& r : g.m_Links) out += "L" + n(r.m_dwSourceId) + n(r.m_dwItem) + n(r.m_dwTarget) + n(r.m_wValue) + n(r.m_bType) + "\n";
    for (const auto& r : g.m_Bubbles)
        out += "B" + n(r.m_bLanguage) + n(r.m_wPointId) + n(r.m_bGroup) + n(r.m_bIndex) + Ng(r.m_strText) + "\n";
    return out;
}

void Fill(CGramV6Impl& g)
{
    // Point 0xFFFF with info 255 checks the top of each range. A subpoint id is point*1000 + n, so
    // 14001 is point 14's first subpoint. A keyword key is subpoint*100 + n, so 1200399 belongs to
    // 12003 and 1200400 to 12004. Link targets of 100000000 and above are of the second kind, and
    // link 9,4 has type 0.
    g.AddPoints({Point(12, 3, "Articles"), Point(13, 0, ""), Point(0xFFFF, 255, "last")});
    g.AddTitles({Title(12, 2, "Les articles"), Title(12, 1, "The articles"), Title(13, 1, "Verb tenses")});
    g.AddPictures({Picture(12, 1, 10), Picture(12, 2, 20), Picture(13, 0, 30)});
    g.AddSubpoints({Subpoint(12001, 3, 12030405), Subpoint(12002, 5, 12040000), Subpoint(13001, 1, 0),
                    Subpoint(14001, 0, 15000000), Subpoint(14002, 2, 0)});
    g.AddParts({Part(12001, 1, 1), Part(12001, 2, 1), Part(12001, 3, 2), Part(13001, 1, 3)});
    g.AddSubpointTitles({SubpointTitle(12001, 1, "Definite"), SubpointTitle(14002, 2, "Passe")});
    g.AddKeywords({Keyword(1200101, "the"), Keyword(1200102, "a"), Keyword(1200399, "z"), Keyword(1200400, "an")});
    g.m_Links.insert({GramLink(0, 1, 1200101), GramLink(5, 0xAA068401, 1200101), GramLink(5, 2, 101300101), GramLink(9, 3, 1400101),
                      GramLink(9, 4, 1200201, 0)});
    g.m_Bubbles.insert({Bubble(1, 12, 1, 1, "bubble one"), Bubble(1, 12, 1, 2, "two"), Bubble(1, 12, 2, 1, "other"),
                        Bubble(2, 14, 1, 1, "Verb")});
}

}  // namespace

// The fixture holds the recording notifier and test clock for each file test.
class GrammarTest : public testing::Test {
protected:
    RecordingNotifier notifier;
    TestClock clock;
};

namespace {

// These nine names match the files Save writes. The tests check them, copy them or drop them one
// at a time.
const char* const kFiles[] = {"t_Gr_Points.set", "t_Gr_Titles.set", "t_Gr_Pictures.set", "t_Gr_Subpoints.set",
                              "t_Gr_Parts.set", "t_Gr_SubpointTitles.set", "t_Gr_keywords.set", "t_Gr_Links.set",
                              "t_Gr_Bubbles.set"};

}  // namespace

TEST(CGramV6, Ids)
{
    // MakeKey gives point*100000 + subpoint*100 + n, plus 100000000 when the last argument is 1:
    // (12, 3, 5) → 1200305. GetSubpointOfKey divides by 100: 1200305 → 12003.
    EXPECT_EQ(CGramV6::MakeKey(12, 3, 5, 0), 1200305u);
    EXPECT_EQ(CGramV6::MakeKey(12, 3, 5, 1), 101200305u);
    EXPECT_EQ(CGramV6::GetSubpointOfKey(1200305), 12003u);
    struct Split { DWORD id; WORD point; BYTE n; };
    // A subpoint id splits into id / 1000 and a remainder cut to a byte: 12300 → 12 and 300 → 44;
    // 65535999 → 65535 and 999 → 231.
    for (const Split& c : {Split{12003, 12, 3}, Split{12300, 12, 44}, Split{65535999, 65535, 231}}) {
        WORD point = 0;
        BYTE n = 0;
        EXPECT_TRUE(CGramV6::SplitSubpointId(c.id, &point, &n));
        EXPECT_EQ(point, c.point) << c.id;
        EXPECT_EQ(n, c.n) << c.id;
    }
    DWORD id = 0;
    EXPECT_TRUE(CGramV6::MakeSubpointId(12, 3, &id));
    EXPECT_EQ(id, 12003u);
}

TEST(CGramV6, PointFlagReadsAsOne)
{
    // The fourth byte is the point's flag. Stored as 7, it loads as 1, and storing writes 1 in its
    // place, as want[3] shows.
    const std::vector<BYTE> bytes = {12, 0, 3, 7, 1, 0, 0, 0, 'x', 0};
    CMemFile in(bytes);
    CGramPoint p;
    {
        CArchive ar(&in, CArchive::load);
        p.Serialize(ar);
    }
    EXPECT_EQ(p.m_wId, 12);
    EXPECT_EQ(p.m_bInfo, 3);
    EXPECT_EQ(p.m_bFlag, 1);
    EXPECT_EQ(Ng(p.m_strText), "x");
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    p.Serialize(ar);
    ar.Close();
    std::vector<BYTE> want = bytes;
    want[3] = 1;
    EXPECT_EQ(out.GetData(), want);
}

TEST(CGramV6, CheckExerciseContext)
{
    struct Case { const char* name; DWORD code; DWORD mode; bool ok; };
    // Each row builds a context code of one exercise kind and checks it against a mode. The text,
    // part and word numbers decide the result together with the mode: in dictation, word 1 of text
    // 1 passes in mode 1 while word 3 needs mode 2. Question and word-association codes fail in
    // these rows.
    const Case cases[] = {
        {"dictation text 1 word 3, mode 2", CContexte::MakeDictationCode(1, 0, 1, 3), 2, true},
        {"dictation text 1 word 3, mode 1", CContexte::MakeDictationCode(1, 0, 1, 3), 1, false},
        {"dictation text 1 word 1, mode 1", CContexte::MakeDictationCode(1, 0, 1, 1), 1, true},
        {"dictation text 2", CContexte::MakeDictationCode(1, 0, 2, 1), 2, false},
        {"no word index", CContexte::MakeDictationCode(1, 0, 1, 0), 2, false},
        {"not an exercise", CContexte::MakeQuestionCode(1, 1), 2, false},
        {"word order part 1, mode 1", CContexte::MakeWordOrderCode(1, 0, 1, 1), 1, true},
        {"word order part 2, mode 1", CContexte::MakeWordOrderCode(1, 0, 2, 1), 1, false},
        {"word order part 2, mode 2", CContexte::MakeWordOrderCode(1, 0, 2, 1), 2, true},
        {"word order reordered", CContexte::MakeWordOrderCode(1, 1, 1, 1), 2, false},
        {"fill in part", CContexte::MakeFillInTheBlanksCode(1, 1, 2, 1), 0, true},
        {"fill in text", CContexte::MakeFillInTheBlanksCode(1, 0, 2, 1), 0, false},
        {"right word part 1", CContexte::MakeRightWordCode(1, 1, 1, 1), 0, true},
        {"right word part 2", CContexte::MakeRightWordCode(1, 1, 2, 1), 0, false},
        {"practice example", CContexte::MakeGrammarPracticeCode(12, 1, 1, 1, 1), 2, false},
        {"practice text 2", CContexte::MakeGrammarPracticeCode(12, 1, 2, 2, 1), 0, false},
        {"practice text 1, mode 1, word 1", CContexte::MakeGrammarPracticeCode(13, 1, 2, 1, 1), 1, true},
        {"practice text 1, mode 1, word 2", CContexte::MakeGrammarPracticeCode(13, 1, 2, 1, 2), 1, false},
        {"practice text 0, mode 3", CContexte::MakeGrammarPracticeCode(15, 1, 2, 0, 2), 3, false},
        {"practice text 0, mode 4", CContexte::MakeGrammarPracticeCode(15, 1, 2, 0, 2), 4, true},
        {"word association", CContexte::MakeWordAssociationCode(1, 0, 1, 1), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGramV6::CheckExerciseContext(c.code, c.mode), c.ok);
    }
}

TEST(CGramV6, ReservedSlotsAndDefaults)
{
    CGramV6Impl g;
    Fill(g);
    const std::string before = Dump(g);
    // Calls go through the CGramV6 reference, so the interface's own bodies run. Each returns
    // false or 0, empties any output argument, and leaves the tables as Dump showed.
    CGramV6& i = g;
    EXPECT_EQ(i.Reserved04(), 0u);
    EXPECT_FALSE(i.Reserved01(1, 2, 3));
    EXPECT_FALSE(i.Reserved02());
    EXPECT_FALSE(i.Close());
    EXPECT_FALSE(i.Reserved29(1, 2, 3, 4, 5));
    EXPECT_FALSE(i.Reserved54ByKey(12, 1, 1, 0));
    EXPECT_FALSE(i.Reserved55());
    EXPECT_FALSE(i.Reserved73({1, 2}, Wg("x"), 3));
    EXPECT_FALSE(i.Reserved82(1));
    CxWString text = Wg("keep");
    EXPECT_FALSE(i.GetPointText(12, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(i.SetPointText(12, Wg("x")));
    CGramV6::SubpointMap map{{1, CGramSubpoint(1)}};
    EXPECT_FALSE(i.GetAllSubpointsMap(map));
    EXPECT_TRUE(map.empty());
    CGramV6::LinkSet links{GramLink(1, 1, 1)};
    EXPECT_FALSE(i.GetLinksMap(links, 0));
    EXPECT_TRUE(links.empty());
    std::vector<CxWString> names{Wg("x")};
    EXPECT_FALSE(i.GetTableNames(names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(i.LoadAllTables());
    EXPECT_FALSE(i.SaveLinksTable());
    EXPECT_EQ(Sg(i.GetErrors()), "");
    i.m_Errors.Add("one");
    i.m_Errors.Add("two");
    EXPECT_EQ(Sg(i.GetErrors()), "one\ntwo\n");
    EXPECT_EQ(Dump(g), before);
    // Delete accepts null as well as an instance made with new.
    CGramV6::Delete(nullptr);
    CGramV6::Delete(new CGramV6Impl);
}

TEST_F(GrammarTest, TablesRoundTripAndBytes)
{
    TestFolder folder;
    CGramV6Impl g;
    Fill(g);
    // The folder is set without its trailing separator, and GetFolder gives it back with one.
    g.SetFolder(folder.WinFolder().Left(folder.WinFolder().GetLength() - 1));
    EXPECT_EQ(Sg(g.GetFolder()), folder.WinFolder().str());
    ASSERT_TRUE(g.Save());
    for (const char* name : kFiles) EXPECT_TRUE(folder.Has(name)) << name;
    // Version, count, then the records in key order.
    EXPECT_EQ(folder.Get("t_Gr_Pictures.set"), Bytes({1, 0, 0, 0, 3, 0, 0, 0, 12, 0, 1, 10, 12, 0, 2, 20, 13, 0, 0, 30}));
    // Only the header and the first link are compared. A link record is 15 bytes: three DWORDs, a
    // WORD and a byte.
    EXPECT_EQ(folder.Get("t_Gr_Links.set").substr(0, 8 + 15),
              Bytes({1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xE5, 0x4F, 0x12, 0, 7, 0, 1}));

    CGramV6Impl back;
    EXPECT_TRUE(back.Load(folder.WinFolder()));
    // Reloading gives back every field, in the same order.
    EXPECT_EQ(Dump(back), Dump(g));
    EXPECT_NE(Dump(back), "");
}

TEST_F(GrammarTest, PartialAndRefusedLoads)
{
    TestFolder saved;
    CGramV6Impl full;
    Fill(full);
    full.SetFolder(saved.WinFolder());
    ASSERT_TRUE(full.Save());

    // Only points and titles: false at the pictures, the seven others empty.
    TestFolder two;
    two.Put("t_Gr_Points.set", saved.Get("t_Gr_Points.set"));
    two.Put("t_Gr_Titles.set", saved.Get("t_Gr_Titles.set"));
    CGramV6Impl g;
    // Load reads the tables in order and stops with false at the first missing one. Tables it
    // never reached stay empty.
    EXPECT_FALSE(g.Load(two.WinFolder()));
    EXPECT_EQ(g.m_Points.size(), 3u);
    EXPECT_EQ(g.m_Titles.size(), 3u);
    EXPECT_TRUE(g.m_Pictures.empty() && g.m_Subpoints.empty() && g.m_Parts.empty() && g.m_SubpointTitles.empty() &&
                g.m_Keywords.empty() && g.m_Links.empty() && g.m_Bubbles.empty());

    struct Case { const char* name; int version; bool ok; size_t subpoints; };
    // The version is read as signed, so 1 and every lower value tried here loads. Version 2 is
    // refused, and the subpoint added before the call stays.
    const Case cases[] = {
        {"version 1", 1, true, 5},
        {"version 2 refused, the table kept", 2, false, 1},
        {"version -1 accepted", -1, true, 5},
        {"version 0 accepted", 0, true, 5},
        {"version 0x80000000 accepted (negative)", int(0x80000000), true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder f;
        std::string bytes = saved.Get("t_Gr_Subpoints.set");
        const DWORD v = DWORD(c.version);
        // The version is written little-endian over the first four bytes.
        bytes.replace(0, 4, Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}));
        f.Put("t_Gr_Subpoints.set", bytes);  // no CRC entry: nothing to check against
        CGramV6Impl s;
        s.AddSubpoints({Subpoint(99001, 1, 0)});
        s.SetFolder(f.WinFolder());
        EXPECT_EQ(s.SerializeSubpoints(1), c.ok);
        EXPECT_EQ(s.m_Subpoints.size(), c.subpoints);
    }

    // A count past the end of the data: false, nothing huge allocated.
    TestFolder cut;
    cut.Put("t_Gr_Links.set", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
    CGramV6Impl l;
    l.SetFolder(cut.WinFolder());
    // The declared count exceeds the bytes present, so the load fails and leaves the links empty.
    EXPECT_FALSE(l.SerializeLinks(1));
    EXPECT_TRUE(l.m_Links.empty());
}

TEST_F(GrammarTest, Merge)
{
    TestFolder sourceFolder, ownFolder;
    CGramV6Impl source;
    source.AddPoints({Point(12, 9, "theirs"), Point(40, 1, "new")});
    source.AddKeywords({Keyword(4000101, "k")});
    source.m_Links.insert(GramLink(3, 3, 4000101));
    source.SetFolder(sourceFolder.WinFolder());
    ASSERT_TRUE(source.Save());

    CGramV6Impl own;
    Fill(own);
    own.SetFolder(ownFolder.WinFolder());
    CString error("untouched");
    // Merge adds records the own grammar lacks (point 40, keyword 4000101 and one link) and keeps
    // its own on a clash (point 12 stays "Articles"). It saves to the own folder and leaves the
    // error string untouched on success.
    ASSERT_TRUE(own.MergeGrammar(sourceFolder.WinFolder(), &error));
    EXPECT_EQ(Sg(error), "untouched");
    EXPECT_EQ(Ng(own.m_Points.find(CGramPoint(12))->m_strText), "Articles");
    EXPECT_EQ(own.m_Points.size(), 4u);
    EXPECT_EQ(own.m_Keywords.size(), 5u);
    EXPECT_EQ(own.m_Links.size(), 6u);
    CGramV6Impl written;
    // Reloading the own folder shows the merged tables were written.
    EXPECT_TRUE(written.Load(ownFolder.WinFolder()));
    EXPECT_EQ(Dump(written), Dump(own));

    struct Case { const char* name; const char* missing; const char* error; };
    // Each row drops one source file. The merge then returns false with that table's message.
    const Case cases[] = {
        {"no points", "t_Gr_Points.set", "Cannot load the source grammar point file. It may be corrupted."},
        {"no titles", "t_Gr_Titles.set", "Cannot load the source title file. It may be corrupted."},
        {"no pictures", "t_Gr_Pictures.set", "Cannot load the source picture file. It may be corrupted."},
        {"no subpoints", "t_Gr_Subpoints.set", "Cannot load the source grammar subpoint file. It may be corrupted."},
        {"no subpoint titles", "t_Gr_SubpointTitles.set",
         "Cannot load the source grammar subpoint title file. It may be corrupted."},
        {"no parts", "t_Gr_Parts.set", "Cannot load the source grammar part file. It may be corrupted."},
        {"no keywords", "t_Gr_keywords.set", "Cannot load the source grammar keyword file. It may be corrupted."},
        {"no links", "t_Gr_Links.set", "Cannot load the source grammar link file. It may be corrupted."},
        {"no bubbles", "t_Gr_Bubbles.set", "Cannot load the source grammar bubble file. It may be corrupted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder f, target;
        for (const char* name : kFiles)
            if (std::string(name) != c.missing) f.Put(name, sourceFolder.Get(name));
        CGramV6Impl g;
        Fill(g);
        g.SetFolder(target.WinFolder());
        const std::string before = Dump(g);
        CString e;
        EXPECT_FALSE(g.MergeGrammar(f.WinFolder(), &e));
        EXPECT_EQ(Sg(e), c.error);
        // A missing points file is found before any table changes.
        if (std::string(c.missing) == "t_Gr_Points.set") {
            EXPECT_EQ(Dump(g), before);
        }
        // No failing merge writes the points file into the target folder.
        EXPECT_FALSE(target.Has("t_Gr_Points.set"));
    }
}

TEST(CGramV6, MediaPaths)
{
    CGramV6Impl g;
    g.m_MediaRoot = "C:\\Media";
    CString path;
    // The path is root\Q<a>\<b as 3 digits>\p<c as 2 digits><d as 3 digits>.swf. P000 puts 000
    // last, and S gives s<c as 2 digits>.swf.
    g.GetMediaPathP(path, 2, 15, 3, 7);
    EXPECT_EQ(Sg(path), "C:\\Media\\Q2\\015\\p03007.swf");
    g.GetMediaPathP000(path, 2, 15, 3);
    EXPECT_EQ(Sg(path), "C:\\Media\\Q2\\015\\p03000.swf");
    g.GetMediaPathS(path, 2, 15, 3);
    EXPECT_EQ(Sg(path), "C:\\Media\\Q2\\015\\s03.swf");
}

TEST(CGramV6, Links)
{
    CGramV6Impl g;
    Fill(g);
    auto items = [&](DWORD mode, DWORD source, bool* ok) {
        // Each call starts from a placeholder link, so the result shows that GetLinks clears its
        // output.
        std::vector<CGramLink> links{GramLink(77, 77, 77)};
        *ok = g.GetLinks(links, mode, source);
        std::string out;
        for (const CGramLink& l : links) out += std::to_string(l.m_dwSourceId) + ":" + std::to_string(l.m_dwTarget) + " ";
        return out;
    };
    struct Case { const char* name; DWORD mode, source; bool ok; const char* links; };
    // Mode 0 keeps targets below 100000000, mode 1 only those at or above, and mode 2 both. A
    // nonzero source limits the result to that source's links, ordered by item, then target. A
    // source above every link gives false, and one between sources gives true and an empty list.
    const Case cases[] = {
        {"all, mode 2", 2, 0, true, "0:1200101 5:101300101 5:1200101 9:1400101 9:1200201 "},
        {"all, mode 0", 0, 0, true, "0:1200101 5:1200101 9:1400101 9:1200201 "},
        {"all, mode 1", 1, 0, true, "5:101300101 "},
        {"source 5, mode 2 (by item, then target)", 2, 5, true, "5:101300101 5:1200101 "},
        {"source 5, mode 0", 0, 5, true, "5:1200101 "},
        {"above every source", 2, 10, false, ""},
        {"between two sources", 2, 6, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = !c.ok;
        EXPECT_EQ(items(c.mode, c.source, &ok), c.links);
        EXPECT_EQ(ok, c.ok);
    }
    CGramV6Impl empty;
    std::vector<CGramLink> links{GramLink(1, 1, 1)};
    // A grammar with no links gives false and an emptied list.
    EXPECT_FALSE(empty.GetLinks(links, 2, 0));
    EXPECT_TRUE(links.empty());
}

TEST(CGramV6, Counts)
{
    CGramV6Impl g;
    Fill(g);
    g.AddPictures({Picture(20, 0, 1)});
    struct Case { const char* name; bool ok; DWORD count; bool got; DWORD counted; };
    DWORD n = 99;
    BYTE b = 99;
    bool r;
    // A braced array evaluates its initialisers in order. Each row's call runs, and its r and n or
    // b are copied, before the next row reuses them. Keywords count keys of the subpoint (12001
    // has 1200101 and 1200102). Picture index 0 is never counted. No parts at all gives false,
    // while parts of another kind give true and 0.
    const Case cases[] = {
        {"keywords of 12001", true, 2, (r = g.GetKeywordCount(12001, n), r), n},
        {"keywords of 12003 (1200399 only)", true, 1, (r = g.GetKeywordCount(12003, n), r), n},
        {"keywords of 12002: none", false, 0, (r = g.GetKeywordCount(12002, n), r), n},
        {"pictures of 12", true, 2, (r = g.GetPictureCount(12, b), r), b},
        {"lone picture of index 0", false, 0, (r = g.GetPictureCount(13, b), r), b},
        {"picture of 20 index 0 only", false, 0, (r = g.GetPictureCount(20, b), r), b},
        {"parts of kind 1", true, 2, (r = g.GetPartCount(12001, 1, n), r), n},
        {"parts, none of the kind", true, 0, (r = g.GetPartCount(12001, 9, n), r), n},
        {"no parts", false, 0, (r = g.GetPartCount(12002, 1, n), r), n},
        {"bubbles of group 1", true, 2, (r = g.GetBubbleCount(1, 12, 1, b), r), b},
        {"bubbles of group 3", false, 0, (r = g.GetBubbleCount(1, 12, 3, b), r), b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.ok);
        EXPECT_EQ(c.counted, c.count);
    }
}

TEST(CGramV6, Lookups)
{
    CGramV6Impl g;
    Fill(g);
    CGramSubpoint s = Subpoint(1, 2, 3);
    // A failed subpoint or part lookup leaves its record untouched, while failed BYTE, DWORD and
    // text lookups clear their output.
    EXPECT_FALSE(g.GetSubpoint(12003, s));
    EXPECT_EQ(s.m_dwId, 1u);
    EXPECT_EQ(s.m_bLevel, 2);
    EXPECT_EQ(s.m_dwCategory, 3u);
    EXPECT_TRUE(g.GetSubpoint(12001, s));
    EXPECT_EQ(s.m_bLevel, 3);
    EXPECT_EQ(s.m_dwCategory, 12030405u);
    CGramPart part = Part(1, 1, 1);
    EXPECT_FALSE(g.GetPart(12001, 1, 2, part));
    EXPECT_EQ(part.m_dwSubpointId, 1u);
    EXPECT_TRUE(g.GetPart(12001, 3, 2, part));
    EXPECT_EQ(part.m_dwValue2, 0xFFFFFFFFu);
    BYTE b = 9;
    EXPECT_TRUE(g.GetPointInfo(12, b));
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(g.GetPointInfo(99, b));
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(g.GetPicture(12, 2, b));
    EXPECT_EQ(b, 20);
    EXPECT_TRUE(g.GetSubpointLevel(12002, b));
    EXPECT_EQ(b, 5);
    DWORD code = 9;
    EXPECT_FALSE(g.GetSubpointCategory(1, code));
    EXPECT_EQ(code, 0u);
    CxWString text = Wg("x");
    EXPECT_TRUE(g.GetKeyword(1200102, text));
    EXPECT_EQ(Ng(text), "a");
    EXPECT_FALSE(g.GetKeyword(1200103, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(g.GetPointTitle(12, 2, text));
    EXPECT_EQ(Ng(text), "Les articles");
    EXPECT_TRUE(g.GetSubpointTitle(14002, 2, text));
    EXPECT_EQ(Ng(text), "Passe");
    EXPECT_TRUE(g.GetBubble(1, 12, 2, 1, text));
    EXPECT_EQ(Ng(text), "other");
    EXPECT_FALSE(g.GetBubble(1, 12, 2, 2, text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CGramV6, Lists)
{
    CGramV6Impl g;
    Fill(g);
    auto join = [](const auto& v) {
        std::string out;
        for (auto x : v) out += std::to_string(x) + " ";
        return out;
    };
    std::vector<BYTE> levels{9};
    std::vector<DWORD> codes{9};
    std::vector<WORD> points{9};
    struct Case { const char* name; bool ok; std::string got; const char* want; };
    bool r;
    // Rows run in order through the shared vectors, and each result is joined before the next
    // call. Levels are the distinct nonzero levels of first subpoints, ascending. Categories round
    // codes down to whole millions (12030405 → 12000000), and sub-categories round to
    // ten-thousands (12030000). A source argument restricts the result to subpoints reached
    // through that source's links.
    const Case cases[] = {
        {"levels of first subpoints (12001, not 12002; 14001 level 0 skipped)", (r = g.GetLevels(levels, 0, 0)),
         join(levels), "1 3 "},
        {"levels through source 9 (14001 level 0, 12002) and source 0 (12001)", (r = g.GetLevels(levels, 0, 9)),
         join(levels), "3 "},
        {"levels through source 9 alone", (r = g.GetLevels(levels, 9, 9)), join(levels), ""},
        {"levels through sources 5 and 0 (a target of the second kind reaches no subpoint)",
         (r = g.GetLevels(levels, 5, 0)), join(levels), "3 "},
        {"categories", (r = g.GetCategories(codes, 0, 0)), join(codes), "12000000 15000000 "},
        {"sub-categories of 12000000", (r = g.GetSubCategories(12000000, codes, 0, 0)), join(codes), "12030000 12040000 "},
        {"points by level 3..1 as 3..3", (r = g.GetPointsByLevel(points, 3, 1, 0, 0)), join(points), "12 "},
        {"points by level 1..3", (r = g.GetPointsByLevel(points, 1, 3, 0, 0)), join(points), "12 13 "},
        {"points by level, lowest 0", (r = g.GetPointsByLevel(points, 0, 0, 0, 0)), join(points), "12 13 14 "},
        {"points by level through source 9", (r = g.GetPointsByLevel(points, 0, 0, 9, 9)), join(points), "14 "},
        {"points of category 12040000", (r = g.GetPointsOfCategory(12040000, points, 0, 0)), join(points), "12 "},
        {"points of category through source 5", (r = g.GetPointsOfCategory(12030000, points, 5, 0)), join(points), "12 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.got, c.want);
    }
    CGramV6Impl empty;
    // An empty grammar gives false for levels and points, yet true with an empty list for
    // translation languages.
    EXPECT_FALSE(empty.GetLevels(levels, 0, 0));
    EXPECT_TRUE(levels.empty());
    EXPECT_FALSE(empty.GetPointsByLevel(points, 0, 0, 0, 0));
    std::vector<BYTE> languages{7};
    EXPECT_TRUE(empty.GetTranslationLanguages(languages));
    EXPECT_TRUE(languages.empty());
    EXPECT_TRUE(g.GetTranslationLanguages(languages));
    // These are the title languages, 1 and 2, in ascending order.
    EXPECT_EQ(join(languages), "1 2 ");
    EXPECT_TRUE(g.HasTranslationLanguage(2));
    EXPECT_FALSE(g.HasTranslationLanguage(3));
    EXPECT_FALSE(empty.HasTranslationLanguage(1));
}

TEST(CGramV6, FindSubpoints)
{
    CGramV6Impl g;
    Fill(g);
    struct Case { const char* text; BYTE language; const char* want; };
    // A title, subpoint title or bubble of the given language, or any keyword, that holds the text
    // matches case-sensitively. The match's point is returned. Empty text matches every record of
    // the language.
    const Case cases[] = {
        {"Verb", 1, "13 "},           // the title "Verb tenses"; the bubble "Verb" is language 2
        {"verb", 1, ""},              // case-sensitive
        {"Verb", 2, "14 "},           // bubble
        {"", 1, "12 13 "},            // every title, subpoint title and bubble of the language, every keyword's point
        {"", 2, "12 14 "},
        {"an", 1, "12 "},             // keyword 1200400 "an"
        {"Definite", 1, "12 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << "/" << int(c.language));
        std::vector<DWORD> points{5};
        EXPECT_TRUE(g.FindSubpoints(points, Wg(c.text), c.language));
        std::string got;
        for (DWORD p : points) got += std::to_string(p) + " ";
        EXPECT_EQ(got, c.want);
    }
    CGramV6Impl empty;
    empty.AddPoints({Point(1, 0, "x")});
    std::vector<DWORD> points{5};
    // A grammar with only a point has nothing to search, so the result is false and the list is
    // emptied.
    EXPECT_FALSE(empty.FindSubpoints(points, Wg(""), 1));
    EXPECT_TRUE(points.empty());
}
