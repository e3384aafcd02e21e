// The partial glossary and grammar of a package, and CopySwfFolder, over a
// discipline whose glossary, grammar and type-2000 resources are written
// by their own writers into a test folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CDiscipline.h"
#include "CNotifier.h"
#include "CResMedia2000.h"
#include "Clock.h"
#include "CxArray.h"
#include "FileContentAndFolderTrees.h"
#include "FileFaults.h"
#include "PartialContent.h"
#include "ResourceId.h"
#include "TestFolder.h"

namespace partialtest {

constexpr BYTE kLangA = 3;
constexpr BYTE kLangB = 5;
constexpr BYTE kLangC = 9;  // bubbles only: no title has it
const std::string kGlo = "src/C0000/r0001001";
const std::string kGram = "src/C0000/r0001002";
const std::string kPkgGlo = "pkg/C0000/r0001001";
const std::string kPkgGram = "pkg/C0000/r0001002";

// Item 203 << 11 | n: lesson 20003, its grammar in the type-2000 resource 2030 + n.
constexpr DWORD Item20003(DWORD n) { return (203u << 11) | n; }

std::string Win(const std::string& rel)
{
    std::string w = rel;
    for (char& c : w)
        if (c == '/') c = '\\';
    return w;
}

CxWString Wide(const char* text)
{
    CxWString s;
    s.SetMultiByte(text, 1252);
    return s;
}

// Records the wait cursor and the message boxes; throws from a message box when asked.
class Notifier : public CNotifier {
public:
    Notifier() { SetNotifier(this); }
    ~Notifier() override { SetNotifier(nullptr); }
    int MessageBox(const char*, const char*, UINT) override
    {
        events.push_back("message");
        if (throwFromMessage) throw std::runtime_error("from the message box");
        return IDOK;
    }
    void BeginWaitCursor() override { events.push_back("begin"); }
    void EndWaitCursor() override { events.push_back("end"); }
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }
    std::vector<std::string> events;
    bool throwFromMessage = false;
};

struct Clock {
    Clock() { SetTestClock(1000000); }
    ~Clock() { ClearTestClock(); }
};

CxArray<BYTE>* Qualities(CxArray<BYTE>& array, const std::vector<BYTE>& list)
{
    array.RemoveAll();
    for (BYTE q : list) array.Add(q);
    return &array;
}

// The media file of a glossary sound: "Q%d/%03d/%02d.swf".
std::string SoundMedia(int quality, int sound)
{
    char name[32];
    std::snprintf(name, sizeof name, "Q%d/%03d/%02d.swf", quality, sound / 100, sound % 100);
    return name;
}

// The keys of a table as "k k k".
template <class Set, class Key>
std::string Keys(const Set& set, Key key)
{
    std::string out;
    for (const auto& record : set) out += (out.empty() ? "" : " ") + key(record);
    return out;
}

// --- The source glossary ---------------------------------------------------

CGloLink GloLink(DWORD from, DWORD to, WORD fn, BYTE flag, WORD writing = 0, WORD sound = 0)
{
    CGloLink link(from, to);
    link.m_wFNId = fn;
    link.m_bFNFlag = flag;
    link.m_wWritingId = writing;
    link.m_wSoundId = sound;
    return link;
}

// Entries 1 to 6 (writing and sound of their own id), writing and sound 50
// named by a link alone, links from the common range's edges, from outside
// it, from lesson 117 and lesson 20003; comments, translations in two
// languages, two clouds and recognition data of sounds 1 and 3. Every sound
// has its media in Q1 to Q3.
void WriteSourceGlossary(const TestFolder& d)
{
    CGloV6Impl g;
    for (WORD id : {1, 2, 3, 4, 5, 6, 50}) {
        if (id != 50) {
            CGloFN fn(id);
            fn.m_wWritingId = id;
            fn.m_wSoundId = id;
            fn.m_bKind = 1;
            g.m_FNs.insert(fn);
        }
        CGloWriting writing(id);
        writing.m_strText = Wide(("word" + std::to_string(id)).c_str());
        g.m_Writings.insert(writing);
        CGloSound sound(id);
        sound.m_bKind = 4;
        g.m_Sounds.insert(sound);
        for (int q = 1; q <= 3; ++q) {
            d.MakeFolder(kGlo + "/" + SoundMedia(q, id).substr(0, 6));
            d.Put(kGlo + "/" + SoundMedia(q, id), "sound " + std::to_string(id) + " Q" + std::to_string(q));
        }
    }
    g.m_Links = {GloLink(1000, 1, 1, 1, 50, 50), GloLink(10000, 2, 2, 1), GloLink(999, 3, 3, 1),
                 GloLink(10001, 4, 4, 1),        GloLink(117, 5, 5, 1),    GloLink(20003, 6, 6, 1),
                 GloLink(1500, 7, 3, 0)};
    for (auto [fn, kind] : {std::pair<WORD, LONG>{1, 1}, {1, 3}, {3, 1}, {5, 2}}) {
        CGloComment comment(fn);
        comment.m_nKind = kind;
        comment.m_strText = Wide("note");
        g.m_Comments.insert(comment);
    }
    for (auto [language, fn] : {std::pair<BYTE, WORD>{kLangA, 1}, {kLangA, 2}, {kLangA, 3}, {kLangB, 2}, {kLangB, 6}}) {
        CGloFNTranslation translation(language, fn);
        translation.m_strText = Wide("meaning");
        g.m_FNTranslations.insert(translation);
    }
    g.m_Clouds = {CGloCloud(7), CGloCloud(8)};
    for (WORD id : {1, 3}) {
        CGloReco reco(id);
        reco.m_bKind = 3;
        g.m_Recos.insert(reco);
    }
    d.MakeFolder(kGlo);
    g.SetFolder(d.Win(Win(kGlo)));
    ASSERT_TRUE(g.BuildSortedLists());
    // Without qualities every sound of kind 4 is marked in the index.
    ASSERT_TRUE(g.Save(true, nullptr));
}

// --- The source grammar -----------------------------------------------------

CGramLink GramLink(DWORD source, DWORD item, DWORD point)
{
    return CGramLink(source, item, point * 100000 + 1 * 100 + 1);
}

// Points 1, 2, 3, 5, 6, 7 with titles (languages A and B), pictures,
// subpoints, parts, subpoint titles, keywords and bubbles (A, B and C);
// links from lesson 117 to point 2, from lesson 20003 to point 3 and to the
// missing point 9, from lesson 500 to point 7. Pages of points 1, 2, 3, 6
// and 7 (none of 5); media of points 1 and 2.
void WriteSourceGrammar(const TestFolder& d)
{
    CGramV6Impl g;
    for (WORD point : {1, 2, 3, 5, 6, 7}) {
        g.m_Points.insert(CGramPoint(point));
        g.m_Titles.insert(CGramTitle(point, kLangA));
        g.m_Pictures.insert(CGramPicture(point, 1));
        for (BYTE language : {kLangA, kLangB, kLangC}) g.m_Bubbles.insert(CGramBubble(language, point, 0, 1));
        for (DWORD n : {1u, 2u}) {
            const DWORD subpoint = point * 1000 + n;
            g.m_Subpoints.insert(CGramSubpoint(subpoint));
            g.m_Parts.insert(CGramPart(subpoint, 1, 0));
            g.m_SubpointTitles.insert(CGramSubpointTitle(subpoint, kLangA));
            g.m_Keywords.insert(CGramKeyword(subpoint * 100 + 1));
        }
    }
    g.m_Titles.insert(CGramTitle(1, kLangB));
    g.m_Links = {GramLink(117, 0, 2), GramLink(20003, 0, 3), GramLink(20003, 1, 9), GramLink(500, 0, 7)};
    d.MakeFolder(kGram);
    g.SetFolder(d.Win(Win(kGram)));
    ASSERT_TRUE(g.Save());
    for (int point : {1, 2, 3, 6, 7}) {
        char page[32];
        std::snprintf(page, sizeof page, "/r%07d.ars", point);
        d.Put(kGram + page, "page " + std::to_string(point));
    }
    d.MakeFolder(kGram + "/Q1/001/folder.swf");
    d.Put(kGram + "/Q1/001/a.swf", "1a Q1");
    d.Put(kGram + "/Q1/001/B.SWF", "1B Q1");
    d.Put(kGram + "/Q1/001/notes.txt", "not a movie");
    d.MakeFolder(kGram + "/Q2/001");
    d.Put(kGram + "/Q2/001/a.swf", "1a Q2");
    d.MakeFolder(kGram + "/Q3/002");
    d.Put(kGram + "/Q3/002/x.swf", "2x Q3");
}

// The type-2000 resource of lesson 20003's item n, naming points under key 1002.
void WriteLessonGrammar(const TestFolder& d, DWORD n, const std::vector<DWORD>& points)
{
    CResMedia2000 resource;
    CxArray<DWORD>* list = resource.m_NumberLists.AddNew(1002);
    for (DWORD p : points) list->Add(p);
    resource.m_NumberLists.AddNew(1001)->Add(6);  // another key: not read
    d.MakeFolder("src/C0000/r0002000");
    ASSERT_TRUE(SerializeFile(GetResourceFilePath(d.Win("src") + "\\", 2000, 2030 + n), true, resource));
}

// A discipline opened on the source folder; the package's folders made.
void Open(CDiscipline& discipline, const TestFolder& d)
{
    discipline.m_strLocalRoot = d.Win("src") + "\\";
    ASSERT_TRUE(discipline.m_Glossary.Load(d.Win(Win(kGlo))));
    ASSERT_TRUE(discipline.m_Grammar.Load(d.Win(Win(kGram))));
    d.MakeFolder(kPkgGlo);
    d.MakeFolder(kPkgGram);
}

struct Fixture {
    Fixture()
    {
        WriteSourceGlossary(d);
        WriteSourceGrammar(d);
        WriteLessonGrammar(d, 7, {1, 5, 99});
        Open(discipline, d);
    }
    TestFolder d;
    CDiscipline discipline;
};

// Every file under rel (folders left out), names from rel.
std::vector<std::string> FilesUnder(const TestFolder& d, const std::string& rel)
{
    std::vector<std::string> files;
    for (const auto& [name, bytes] : d.Snapshot(rel))
        if (name.back() != '/') files.push_back(name.substr(rel.size() + 1));
    return files;
}

std::vector<std::string> FoldersUnder(const TestFolder& d, const std::string& rel)
{
    std::vector<std::string> folders;
    for (const auto& [name, bytes] : d.Snapshot(rel))
        if (name.back() == '/') folders.push_back(name.substr(rel.size() + 1));
    return folders;
}

TEST(PartialContent, LessonIdOfItem)
{
    struct Case { DWORD item; DWORD lesson; };
    const Case cases[] = {
        {0, 0}, {117, 117}, {4095, 4095}, {4096, 2}, {Item20003(0), 20003}, {Item20003(0x7FF), 20003},
        {(99u << 11) | 5, 99}, {(100u << 11), 10000}, {(511u << 11) | 0x7FF, 50011}, {0xFFFFFFFF, 50011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(GetLessonIdOfItem(c.item), c.lesson);
    }
}

// What the partial glossary takes: the links from 1000 to 10000 and those of
// the lessons, what they reach, and the sounds' media of each quality; a
// sound missing in a quality is reported and left out of the index.
TEST(PartialContent, Glossary)
{
    struct Case {
        const char* name;
        std::set<DWORD> items;
        std::vector<BYTE> qualities;
        std::vector<std::string> gone;  // source media removed first
        std::string errors;             // "%s" is the source glossary folder
        std::string links, fns, writings, sounds, comments, translations, recos;
        std::string indexed;  // the sounds the saved index marks
    };
    const std::string common = "1000:1 1500:7 10000:2";
    const Case cases[] = {
        {"no item", {}, {1, 2, 3}, {}, "", common, "1 2", "1 2 50", "1 2 50", "1:1 1:3", "3:1 3:2 5:2", "1",
         "1 2 50"},
        {"item 117: lesson 117", {117}, {1, 2, 3}, {}, "", "117:5 " + common, "1 2 5", "1 2 5 50", "1 2 5 50",
         "1:1 1:3 5:2", "3:1 3:2 5:2", "1", "1 2 5 50"},
        {"203 in bits 11 to 19: lesson 20003", {Item20003(7)}, {1, 2, 3}, {}, "", common + " 20003:6", "1 2 6",
         "1 2 6 50", "1 2 6 50", "1:1 1:3", "3:1 3:2 5:2 5:6", "1", "1 2 6 50"},
        {"a sound missing in one quality", {}, {1, 2, 3}, {SoundMedia(2, 2)}, "%s\\Q2\\000\\02.swf is missing.\n",
         common, "1 2", "1 2 50", "1 2 50", "1:1 1:3", "3:1 3:2 5:2", "1", "1 50"},
        {"no quality: no media", {117}, {}, {}, "", "117:5 " + common, "1 2 5", "1 2 5 50", "1 2 5 50",
         "1:1 1:3 5:2", "3:1 3:2 5:2", "1", "1 2 5 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock clock;
        Notifier notifier;
        Fixture f;
        for (const std::string& rel : c.gone) std::filesystem::remove(f.d.Linux(kGlo + "/" + rel));
        CxArray<BYTE> qualities;
        CString errors = "old\n";
        const bool written = WritePartialGlossary(&f.discipline, &c.items, *Qualities(qualities, c.qualities),
                                                  f.d.Win(Win(kPkgGlo)), &errors);
        EXPECT_TRUE(written);
        std::string want = c.errors;
        if (want.find("%s") != std::string::npos) want.replace(want.find("%s"), 2, f.d.Win(Win(kGlo)).str());
        EXPECT_EQ(std::string(errors.c_str()), "old\n" + want);
        EXPECT_EQ(notifier.Count("begin"), notifier.Count("end"));
        EXPECT_EQ(notifier.events.front(), "begin");

        // The tables read back whole.
        CGloV6Impl out;
        out.SetFolder(f.d.Win(Win(kPkgGlo)));
        ASSERT_TRUE(out.SerializeFNs(true) && out.SerializeWritings(true) && out.SerializeLinks(true) &&
                    out.SerializeClouds(true) && out.SerializeSounds(true, true, nullptr) &&
                    out.SerializeRecos(true, true, nullptr) && out.SerializeFNTranslations(true) &&
                    out.SerializeComments(true) && out.SerializeSortedFNs(true) && out.SerializeLetters(true));
        auto id = [](const auto& r) { return std::to_string(r.m_wId); };
        EXPECT_EQ(Keys(out.m_Links, [](const CGloLink& l) { return std::to_string(l.m_dwFromId) + ":" + std::to_string(l.m_dwToId); }),
                  c.links);
        EXPECT_EQ(Keys(out.m_FNs, id), c.fns);
        EXPECT_EQ(Keys(out.m_Writings, id), c.writings);
        EXPECT_EQ(Keys(out.m_Sounds, id), c.sounds);
        EXPECT_EQ(Keys(out.m_Comments, [](const CGloComment& r) { return std::to_string(r.m_wFNId) + ":" + std::to_string(r.m_nKind); }),
                  c.comments);
        EXPECT_EQ(Keys(out.m_FNTranslations,
                       [](const CGloFNTranslation& r) { return std::to_string(r.m_bLanguage) + ":" + std::to_string(r.m_wFNId); }),
                  c.translations);
        EXPECT_EQ(Keys(out.m_Recos, id), c.recos);
        EXPECT_EQ(Keys(out.m_Clouds, id), "7 8");
        EXPECT_EQ(Keys(out.m_SortedFNs, [](const CGloSortedFN& r) { return std::to_string(r.m_wFNId); }), c.fns);

        // The index marks the sounds whose media are there in every quality.
        CGloV6Impl indexed;
        ASSERT_TRUE(indexed.Load(f.d.Win(Win(kPkgGlo))));
        std::string marked;
        for (const CGloSound& s : out.m_Sounds)
            if (indexed.HasSound(s.m_wId)) marked += (marked.empty() ? "" : " ") + std::to_string(s.m_wId);
        EXPECT_EQ(marked, c.indexed);

        // The media: each sound's file of each quality that the source has, as it is there.
        std::vector<std::string> media;
        for (const CGloSound& s : out.m_Sounds)
            for (BYTE q : c.qualities) {
                const std::string rel = SoundMedia(q, s.m_wId);
                if (std::find(c.gone.begin(), c.gone.end(), rel) != c.gone.end()) continue;
                media.push_back(rel);
                EXPECT_EQ(f.d.Get(kPkgGlo + "/" + rel), f.d.Get(kGlo + "/" + rel)) << rel;
            }
        std::sort(media.begin(), media.end());
        std::vector<std::string> files;
        for (const std::string& file : FilesUnder(f.d, kPkgGlo))
            if (file[0] == 'Q') files.push_back(file);
        EXPECT_EQ(files, media);
    }
}

// What the partial grammar takes: the points that the lessons' type-2000
// resources and links name, what hangs from them, their media folders of
// each quality (the .swf files only) and their pages.
TEST(PartialContent, Grammar)
{
    struct Case {
        const char* name;
        std::set<DWORD> items;
        std::vector<BYTE> qualities;
        bool result;
        std::string errors;  // "%s" is the source grammar folder
        std::string points, subpoints, links, bubbles;
        std::vector<std::string> files;  // besides the tables, from the package's grammar folder
        std::vector<std::string> folders;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"no item: the tables only", {}, {1, 2, 3}, true, "", "", "", "", "", none, none},
        {"item 117: lesson 117", {117}, {1, 2, 3}, true, "", "2", "2001 2002", "117:200101", "3:2 5:2",
         {"Q3/002/x.swf", "r0000002.ars"}, {"Q1/", "Q1/002/", "Q2/", "Q2/002/", "Q3/", "Q3/002/"}},
        {"203 in bits 11 to 19: lesson 20003 and resource 2037",
         {Item20003(7)},
         {1, 2},
         false,
         "Cannot copy ars file: %s\\r0000005.ars (No such file or directory)\n",
         "1 3 5",
         "1001 1002 3001 3002 5001 5002",
         "20003:300101 20003:900101",
         "3:1 3:3 3:5 5:1 5:3 5:5",
         {"Q1/001/B.SWF", "Q1/001/a.swf", "Q2/001/a.swf", "r0000001.ars", "r0000003.ars"},
         {"Q1/", "Q1/001/", "Q1/003/", "Q1/005/", "Q2/", "Q2/001/", "Q2/003/", "Q2/005/"}},
        {"lesson resource missing: the links only", {Item20003(8)}, {1}, true, "", "3", "3001 3002",
         "20003:300101 20003:900101", "3:3 5:3", {"r0000003.ars"}, {"Q1/", "Q1/003/"}},
        {"items 117 and 500: two lessons below 4096", {117, 500}, {}, true, "", "2 7", "2001 2002 7001 7002",
         "117:200101 500:700101", "3:2 3:7 5:2 5:7", {"r0000002.ars", "r0000007.ars"}, none},
        {"no quality: pages still copied", {Item20003(7)}, {}, false, "Cannot copy ars file: %s\\r0000005.ars (No such file or directory)\n",
         "1 3 5", "1001 1002 3001 3002 5001 5002", "20003:300101 20003:900101", "3:1 3:3 3:5 5:1 5:3 5:5",
         {"r0000001.ars", "r0000003.ars"}, none},
    };
    const std::set<std::string> tables = {"CRCFile.ini", "t_Gr_Bubbles.set", "t_Gr_Links.set", "t_Gr_Parts.set",
                                          "t_Gr_Pictures.set", "t_Gr_Points.set", "t_Gr_SubpointTitles.set",
                                          "t_Gr_Subpoints.set", "t_Gr_Titles.set", "t_Gr_keywords.set"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock clock;
        Notifier notifier;
        Fixture f;
        CxArray<BYTE> qualities;
        CString errors = "old\n";
        const bool written = WritePartialGrammar(&f.discipline, &c.items, *Qualities(qualities, c.qualities),
                                                 f.d.Win(Win(kPkgGram)), &errors);
        EXPECT_EQ(written, c.result);
        std::string want = c.errors;
        if (want.find("%s") != std::string::npos) want.replace(want.find("%s"), 2, f.d.Win(Win(kGram)).str());
        EXPECT_EQ(std::string(errors.c_str()), "old\n" + want);
        EXPECT_EQ(notifier.Count("begin"), notifier.Count("end"));
        EXPECT_EQ(notifier.events.front(), "begin");

        CGramV6Impl out;
        ASSERT_TRUE(out.Load(f.d.Win(Win(kPkgGram))));
        auto point = [](const auto& r) { return std::to_string(r.m_wPointId); };
        auto subpoint = [](const auto& r) { return std::to_string(r.m_dwSubpointId); };
        EXPECT_EQ(Keys(out.m_Points, [](const CGramPoint& r) { return std::to_string(r.m_wId); }), c.points);
        EXPECT_EQ(Keys(out.m_Subpoints, [](const CGramSubpoint& r) { return std::to_string(r.m_dwId); }), c.subpoints);
        EXPECT_EQ(Keys(out.m_Links, [](const CGramLink& r) { return std::to_string(r.m_dwSourceId) + ":" + std::to_string(r.m_dwTarget); }),
                  c.links);
        EXPECT_EQ(Keys(out.m_Bubbles, [](const CGramBubble& r) { return std::to_string(r.m_bLanguage) + ":" + std::to_string(r.m_wPointId); }),
                  c.bubbles);
        // Titles (with point 1's second language), pictures, parts, subpoint titles and keywords follow.
        std::string titles = c.points.empty() ? "" : c.points.substr(0, 1) == "1" ? "1 " + c.points : c.points;
        EXPECT_EQ(Keys(out.m_Titles, point), titles);
        EXPECT_EQ(Keys(out.m_Pictures, point), c.points);
        EXPECT_EQ(Keys(out.m_Parts, subpoint), c.subpoints);
        EXPECT_EQ(Keys(out.m_SubpointTitles, subpoint), c.subpoints);
        EXPECT_EQ(Keys(out.m_Keywords, [](const CGramKeyword& r) { return std::to_string(r.m_dwId / 100); }), c.subpoints);

        std::vector<std::string> files;
        for (const std::string& file : FilesUnder(f.d, kPkgGram))
            if (!tables.count(file)) {
                files.push_back(file);
                EXPECT_EQ(f.d.Get(kPkgGram + "/" + file), f.d.Get(kGram + "/" + file)) << file;
            }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(FoldersUnder(f.d, kPkgGram), c.folders);
    }
}

// CopySwfFolder copies the .swf files of a folder, whatever their case,
// passes over folders and other files, and makes the destination; a
// destination that cannot be made or a file that cannot be copied is told.
TEST(PartialContent, CopySwfFolder)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> source;  // name -> bytes; a name ending with '/' is a folder
        std::function<void(const TestFolder&)> prepare;
        bool result;
        std::string errors;  // "%s" is the test folder
        std::map<std::string, std::string> copied;  // what the destination then holds
    };
    const std::map<std::string, std::string> mixed = {
        {"A.SWF", "a"}, {"b.swf", "b"}, {"c.txt", "c"}, {"d.swf/", ""}, {"e.swfx", "e"}};
    const Case cases[] = {
        {"movies whatever their case", mixed, nullptr, true, "", {{"A.SWF", "a"}, {"b.swf", "b"}}},
        {"no movie: the folder alone", {{"c.txt", "c"}, {"d.swf/", ""}}, nullptr, true, "", {}},
        {"missing source: the folder alone", {}, nullptr, true, "", {}},
        {"over an old movie named in another case", {{"A.SWF", "new"}},
         [](const TestFolder& d) {
             d.MakeFolder("dst/sub");
             d.Put("dst/sub/a.swf", "old");
         },
         true, "", {{"a.swf", "new"}}},
        {"destination cannot be made", mixed, [](const TestFolder& d) { d.Put("dst", "a file"); }, false,
         "Can not create directory : %s\\dst\\sub (File exists)\n", {}},
        {"a copy refused: the others still made", mixed, [](const TestFolder&) { FileFaults::FailCommitsAfter(1); },
         false, "Cannot copy file: %s\\src\\b.swf (No space left on device)\n", {{"A.SWF", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder d;
        if (!c.source.empty()) d.MakeFolder("src");
        for (const auto& [name, bytes] : c.source) {
            if (name.back() == '/') d.MakeFolder("src/" + name);
            else d.Put("src/" + name, bytes);
        }
        const auto before = d.Snapshot("src");
        if (c.prepare) c.prepare(d);
        CString errors = "old\n";
        EXPECT_EQ(CopySwfFolder(d.Win("src"), d.Win("dst\\sub"), &errors), c.result);
        FileFaults::Off();
        std::string want = c.errors;
        if (want.find("%s") != std::string::npos) want.replace(want.find("%s"), 2, d.Win().str());
        EXPECT_EQ(std::string(errors.c_str()), "old\n" + want);
        EXPECT_EQ(d.Snapshot("src"), before);
        std::map<std::string, std::string> copied;
        if (d.Has("dst/sub") && std::filesystem::is_directory(d.Linux("dst/sub"))) {
            for (const auto& [name, bytes] : d.Snapshot("dst/sub")) copied[name.substr(8)] = bytes;
        } else {
            EXPECT_FALSE(c.result) << "no destination folder";
        }
        EXPECT_EQ(copied, c.copied);
    }
}

// A save that fails stops the writer with the save's line; the disk then
// holds only what was written before the save: the glossary's media (the
// index is built from them) and nothing of the grammar.
TEST(PartialContent, SaveFailure)
{
    struct Case {
        const char* name;
        bool glossary;
        std::function<void()> arm;
        std::string error;
        std::vector<std::string> written;  // under the package
    };
    const Case cases[] = {
        {"glossary: every commit after the media refused", true, [] { FileFaults::FailCommitsAfter(5); },
         "Cannot save the files of the partial glossary",
         {"C0000/r0001001/Q1/000/01.swf", "C0000/r0001001/Q1/000/02.swf", "C0000/r0001001/Q1/000/05.swf",
          "C0000/r0001001/Q1/000/06.swf", "C0000/r0001001/Q1/000/50.swf"}},
        {"grammar: disk full", false, [] { FileFaults::FailWritesAfter(0); },
         "Cannot save the files of the partial grammar", {}},
        {"grammar: every commit refused", false, [] { FileFaults::FailCommitsAfter(0); },
         "Cannot save the files of the partial grammar", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock clock;
        Notifier notifier;
        Fixture f;
        const auto before = f.d.Snapshot();
        CxArray<BYTE> qualities;
        const std::set<DWORD> items = {117, Item20003(7)};
        CString errors = "old\n";
        c.arm();
        const std::string destination = c.glossary ? kPkgGlo : kPkgGram;
        const bool written = c.glossary ? WritePartialGlossary(&f.discipline, &items, *Qualities(qualities, {1}),
                                                               f.d.Win(Win(destination)), &errors)
                                        : WritePartialGrammar(&f.discipline, &items, *Qualities(qualities, {1}),
                                                              f.d.Win(Win(destination)), &errors);
        FileFaults::Off();
        EXPECT_FALSE(written);
        // The folder saved into, and the cause.
        const std::string folder = f.d.Win(Win(destination)).str() + "\\";
        EXPECT_EQ(std::string(errors.c_str()), "old\n" + c.error + " in " + folder + " (No space left on device)\n");
        EXPECT_EQ(notifier.Count("begin"), notifier.Count("end"));

        auto after = before;
        for (const std::string& rel : c.written) {
            const std::string name = "pkg/" + rel;
            for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
                after[name.substr(0, slash + 1)];
            after[name] = f.d.Get(name);
        }
        EXPECT_EQ(f.d.Snapshot(), after);
    }
}

// The wait cursor ends also when an exception passes through a writer.
TEST(PartialContent, WaitCursorEndsWhenAnExceptionPasses)
{
    for (const bool glossary : {true, false}) {
        SCOPED_TRACE(glossary ? "glossary" : "grammar");
        Clock clock;
        Notifier notifier;
        Fixture f;
        notifier.events.clear();
        notifier.throwFromMessage = true;
        CxArray<BYTE> qualities;
        const std::set<DWORD> items;
        CString errors;
        FileFaults::FailWritesAfter(0);
        EXPECT_THROW(static_cast<void>(glossary ? WritePartialGlossary(&f.discipline, &items, qualities,
                                                                       f.d.Win(Win(kPkgGlo)), &errors)
                                                : WritePartialGrammar(&f.discipline, &items, qualities,
                                                                      f.d.Win(Win(kPkgGram)), &errors)),
                     std::runtime_error);
        FileFaults::Off();
        ASSERT_FALSE(notifier.events.empty());
        EXPECT_EQ(notifier.events.front(), "begin");
        EXPECT_EQ(notifier.events.back(), "end");
    }
}

}  // namespace partialtest
