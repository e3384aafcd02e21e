// Info files of the pictures (r0001010.ari), named group entries
// (r0002000.ari), riddles (r0000021.ari), phonetics (r0000010.ari),
// sentences (r0000028.ari) and compositions (r0000014.ari), byte for byte,
// read back through the discipline's readers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CResCompositionInfos.h"
#include "CResMedia2000Infos.h"
#include "CResPhoneticsInfos.h"
#include "CResPicturesInfos.h"
#include "CResRiddleInfos.h"
#include "CResSentencesInfos.h"
#include "CResourceInfos.h"
#include "GroupResourceBytes.h"
#include "TestFolder.h"

using namespace grpbytes;

namespace {

using GrpInfoFiles = std::vector<std::pair<std::string, Bytes>>;
using GrpInfoGroups = std::vector<std::pair<BYTE, std::vector<DWORD>>>;

// Writes each case's input files into the folder in listed order before a generator scans it.
// Every test here calls it on a fresh TestFolder, so no file from an earlier case is left behind.
void GrpInfoPut(const TestFolder& folder, const GrpInfoFiles& files)
{
    for (const auto& [rel, bytes] : files) Put(folder, rel, bytes);
}

// Groups as the writers store them: count, sorted flag 0, the keys (grow-by
// 20), each group's numbers (grow-by 0).
Bytes GrpInfoPlain(const GrpInfoGroups& groups)
{
    // The count and the sorted flag come first even with no groups. So an empty list is exactly
    // five zero bytes, which the "five zero bytes" and phonetics empty-scan cases expect.
    Bytes out = Cat({Dword(DWORD(groups.size())), Byte(0)});
    // With no groups, no key array follows; the header is the whole record.
    if (groups.empty()) return out;
    Bytes keys;
    for (const auto& g : groups) keys.push_back(g.first);
    // Keys are written as a 1-byte array with grow-by 20. For example, {{7, {1, 1}}, {3, {2}}}
    // gives count 2, flag 0, keys {7, 3}, then the arrays {1, 1} and {2}.
    out = Cat({out, CxArr(1, DWORD(groups.size()), 20, keys)});
    // Each group's numbers are a 4-byte array with grow-by 0, in the same order as the keys. A
    // number met twice, as in {1, 1}, stays twice.
    for (const auto& g : groups) out = Cat({out, CxArr(4, DWORD(g.second.size()), 0, DwordList(g.second))});
    return out;
}

// Texts per language as an entry copies them: emptied first (sorted flag 1),
// each addition clearing the flag; keys with grow-by 20.
Bytes GrpInfoCopiedTexts(const std::vector<std::pair<BYTE, std::pair<WORD, std::u16string>>>& texts)
{
    // The flag is 1 only for an empty list, because any addition clears it. This differs from
    // GrpInfoPlain, whose flag is always 0.
    Bytes out = Cat({Dword(DWORD(texts.size())), Byte(texts.empty() ? 1 : 0)});
    if (texts.empty()) return out;
    Bytes keys;
    for (const auto& t : texts) keys.push_back(t.first);
    out = Cat({out, CxArr(1, DWORD(texts.size()), 20, keys)});
    // The pair holds the code page first and the text second, but Wcp takes the text first, hence
    // the swapped member order.
    for (const auto& t : texts) out = Cat({out, Wcp(t.second.second, t.second.first)});
    return out;
}

// A wide-string array: count, then each text as unit count and units.
Bytes GrpInfoWords(const std::vector<std::u16string>& words)
{
    // Unlike the grouped records, a word array has no sorted flag and no grow-by: just the count
    // and each Units(w).
    Bytes out = Dword(DWORD(words.size()));
    for (const auto& w : words) out = Cat({out, Units(w)});
    return out;
}

// Each list is a 4-byte array with grow-by 0. The picture test uses it for the picture numbers
// under each word, in word order.
Bytes GrpInfoNumberLists(const std::vector<std::vector<DWORD>>& lists)
{
    Bytes out = Dword(DWORD(lists.size()));
    for (const auto& l : lists) out = Cat({out, CxArr(4, DWORD(l.size()), 0, DwordList(l))});
    return out;
}

// The expected form of one picture entry: its number, its title with the title's code page, and
// its translations keyed by language byte.
struct GrpPictureEntry {
    DWORD number;
    WORD codePage;
    std::u16string title;
    std::vector<std::pair<BYTE, std::pair<WORD, std::u16string>>> translations;
};

// Entry numbers form a 4-byte array with grow-by 20, and each entry's title and translations
// follow in that order. An empty list stops after the five header bytes.
Bytes GrpInfoPictureEntries(const std::vector<GrpPictureEntry>& entries)
{
    Bytes out = Cat({Dword(DWORD(entries.size())), Byte(0)});
    if (entries.empty()) return out;
    std::vector<DWORD> numbers;
    for (const auto& e : entries) numbers.push_back(e.number);
    out = Cat({out, CxArr(4, DWORD(numbers.size()), 20, DwordList(numbers))});
    for (const auto& e : entries) out = Cat({out, Wcp(e.title, e.codePage), GrpInfoCopiedTexts(e.translations)});
    return out;
}

// Only texts[0], translations[0] and firstCodePage are expected back in the info. The second slot
// gets "second" and {9, "not taken"} so that any copy of it would show up as extra bytes. The
// picture's code page applies only to the title; the expected translations carry 1252.
Picture GrpInfoPicture(BYTE group, std::vector<std::u16string> keywords = {}, std::u16string title = u"",
                       Texts translations = {}, WORD codePage = 1252)
{
    Picture p;
    p.group = group;
    p.keywords = std::move(keywords);
    p.texts[0] = std::move(title);
    p.texts[1] = u"second";
    p.translations[0] = std::move(translations);
    p.translations[1] = {{9, u"not taken"}};
    p.firstCodePage = codePage;
    return p;
}

// Builds the path of a resource file from course, type and number, so each case names its inputs
// the way the generators look for them.
std::string GrpInfoFile(DWORD course, DWORD type, DWORD number) { return ResourceFile(course, type, number); }

// Drops the last byte so the reader fails on the file; the cases call such a file damaged. The
// input must hold at least one byte.
Bytes GrpInfoCut(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

}  // namespace

// r0001010.ari: the group bytes in display order, the groups in the order
// met, an entry per picture, the word index.
TEST(CResPicturesInfos, GenerateBytes)
{
    // Fixes type 1010, so cases name only the course and the number.
    const auto file = [](DWORD course, DWORD number) { return GrpInfoFile(course, 1010, number); };
    struct Case {
        const char* name;
        GrpInfoFiles files;
        Bytes order;
        GrpInfoGroups groups;
        std::vector<GrpPictureEntry> entries;
        std::vector<std::u16string> words, simplified;
        std::vector<std::vector<DWORD>> pictures;
    };
    // In the second case, the truncated picture 6 and its keyword "lost" are absent. The course-1
    // picture 5 adds a second entry numbered 5 and joins group 3 as {4, 5}. "Chat", "chat" and
    // "CHAT" keep the first spelling, with pictures {5, 9}. " Maison " and "maison" stay two words
    // though both simplify to "maison". By GroupRank, 3, 15, 20, 11 and 25 rank 0, 1, 3, 6 and 15,
    // which gives the order bytes.
    const Case cases[] = {
        {"an empty scan", {}, {}, {}, {}, {}, {}, {}},
        {"groups met 20, 11, 15, 3 and 25; Chat and chat one word; a keyword twice counted once",
         {{file(0, 1), PicturesFile(GrpInfoPicture(20, {}, u"un", {{2, u"one"}, {7, u"eins"}}, 1250))},
          {file(0, 2), PicturesFile(GrpInfoPicture(11))},
          {file(0, 3), PicturesFile(GrpInfoPicture(15))},
          {file(0, 4), PicturesFile(GrpInfoPicture(3))},
          {file(0, 5), PicturesFile(GrpInfoPicture(20, {u"Chat", u"\u00c9t\u00e9"}, u"cinq"))},
          {file(0, 6), GrpInfoCut(PicturesFile(GrpInfoPicture(20, {u"lost"})))},
          {file(0, 9), PicturesFile(GrpInfoPicture(25, {u"chat", u"chien", u"CHIEN", u" Maison "}))},
          {file(1, 5), PicturesFile(GrpInfoPicture(3, {u"CHAT", u"maison"}))}},
         {3, 15, 20, 11, 25},
         {{20, {1, 5}}, {11, {2}}, {15, {3}}, {3, {4, 5}}, {25, {9}}},
         {{1, 1250, u"un", {{2, {1252, u"one"}}, {7, {1252, u"eins"}}}},
          {2, 1252, u"", {}},
          {3, 1252, u"", {}},
          {4, 1252, u"", {}},
          {5, 1252, u"cinq", {}},
          {9, 1252, u"", {}},
          {5, 1252, u"", {}}},
         {u"Chat", u"\u00c9t\u00e9", u"chien", u" Maison ", u"maison"},
         {u"chat", u"ete", u"chien", u"maison", u"maison"},
         {{5, 9}, {5}, {9}, {9}, {5}}},
        {"bytes 0 to 10 first (as the sort leaves them), then 16, 12, 17, 13, 14, 19, 18, 21",
         {{file(0, 1), PicturesFile(GrpInfoPicture(21))},
          {file(0, 2), PicturesFile(GrpInfoPicture(18))},
          {file(0, 3), PicturesFile(GrpInfoPicture(19))},
          {file(0, 4), PicturesFile(GrpInfoPicture(14))},
          {file(0, 5), PicturesFile(GrpInfoPicture(13))},
          {file(0, 6), PicturesFile(GrpInfoPicture(17))},
          {file(0, 7), PicturesFile(GrpInfoPicture(12))},
          {file(0, 8), PicturesFile(GrpInfoPicture(16))},
          {file(0, 9), PicturesFile(GrpInfoPicture(10))},
          {file(0, 10), PicturesFile(GrpInfoPicture(0))}},
         {0, 10, 16, 12, 17, 13, 14, 19, 18, 21},
         {{21, {1}}, {18, {2}}, {19, {3}}, {14, {4}}, {13, {5}}, {17, {6}}, {12, {7}}, {16, {8}}, {10, {9}}, {0, {10}}},
         {{1, 1252, u"", {}}, {2, 1252, u"", {}}, {3, 1252, u"", {}}, {4, 1252, u"", {}}, {5, 1252, u"", {}},
          {6, 1252, u"", {}}, {7, 1252, u"", {}}, {8, 1252, u"", {}}, {9, 1252, u"", {}}, {10, 1252, u"", {}}},
         {}, {}, {}},
    };
    // Each case gets its own folder, so the generator sees only that case's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GrpInfoPut(folder, c.files);
        EXPECT_TRUE(CResPicturesInfos::Generate(folder.WinFolder(), folder.WinFolder()));
        // The expected file: order bytes as a 1-byte array with grow-by 0, the groups, the
        // entries, the words, their simplified forms, and the picture numbers per word.
        const Bytes want = Cat({CxArr(1, DWORD(c.order.size()), 0, c.order), GrpInfoPlain(c.groups),
                                GrpInfoPictureEntries(c.entries), GrpInfoWords(c.words), GrpInfoWords(c.simplified),
                                GrpInfoNumberLists(c.pictures)});
        EXPECT_EQ(folder.Get("r0001010.ari"), Text(want));
        if (c.files.empty()) {
            // This pins an empty CxArr(1, 0, 0, {}) to the three dwords 1, 0, 0, and each later
            // section to its empty header.
            EXPECT_EQ(want, Cat({Dword(1), Dword(0), Dword(0), Dword(0), Byte(0), Dword(0), Byte(0), Dword(0), Dword(0),
                                 Dword(0)}));
        }

        CResPicturesInfos infos;
        // Reads the written file back through the discipline's reader, so the bytes built here
        // must match what Load parses.
        ASSERT_TRUE(infos.Load(folder.Win("r0001010.ari")));
        EXPECT_EQ(infos.m_Words.GetCount(), c.words.size());
        EXPECT_EQ(infos.m_Entries.GetCount(), c.entries.size());
        CxArray<DWORD> ids;
        // GetIds for key 0 is expected to succeed in every case, the empty scan included.
        EXPECT_TRUE(infos.GetIds(0, &ids));
        CResourceInfos table(folder.WinFolder());
        // After each run the table read from the folder holds a list for type 1010, even when
        // nothing was scanned.
        EXPECT_NE(table.Find(1010), nullptr);
    }
}

TEST(CResPicturesInfos, GroupRank)
{
    // Bytes 0 to 10 all rank 0, and 11 to 20 follow this table. In the third picture case, 0 and
    // 10 tie at rank 0 and 0 comes first, though 10 was met first.
    const BYTE ranks[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 4, 7, 8, 1, 2, 5, 10, 9, 3};
    for (int b = 0; b <= 20; ++b) EXPECT_EQ(CResPicturesInfos::GroupRank(BYTE(b)), ranks[b]) << b;
    // Past 20, the two points checked, 21 giving 11 and 255 giving 245, both equal the byte minus
    // 10.
    EXPECT_EQ(CResPicturesInfos::GroupRank(21), 11);
    EXPECT_EQ(CResPicturesInfos::GroupRank(255), 245);
}

namespace {

Named GrpInfoNamed(DWORD order, BYTE group = 0, Texts names = {}, Ref media = {})
{
    Named n;
    n.order = order;
    n.group = group;
    n.names = std::move(names);
    n.media = media;
    // Every built entry gets the same list, yet the expected r0002000.ari holds no lists. This
    // shows the lists are not part of the info.
    n.lists = {{1002, {1, 2}, 0}};
    return n;
}

struct GrpNamedEntry {
    DWORD number;
    BYTE group = 0;
    std::vector<std::pair<BYTE, std::pair<WORD, std::u16string>>> names;
    Ref media;
};

// Same header and number array as the picture entries. Then each entry holds its group byte, its
// names copied as GrpInfoCopiedTexts writes them, and its media reference.
Bytes GrpInfoNamedEntries(const std::vector<GrpNamedEntry>& entries)
{
    Bytes out = Cat({Dword(DWORD(entries.size())), Byte(0)});
    if (entries.empty()) return out;
    std::vector<DWORD> numbers;
    for (const auto& e : entries) numbers.push_back(e.number);
    out = Cat({out, CxArr(4, DWORD(numbers.size()), 20, DwordList(numbers))});
    for (const auto& e : entries) out = Cat({out, Byte(e.group), GrpInfoCopiedTexts(e.names), RefBytes(e.media)});
    return out;
}

}  // namespace

// r0002000.ari: the entries in display order.
TEST(CResMedia2000Infos, GenerateBytes)
{
    // Fixes type 2000 for the named group entries.
    const auto file = [](DWORD course, DWORD number) { return GrpInfoFile(course, 2000, number); };
    struct Case {
        const char* name;
        GrpInfoFiles files;
        std::vector<GrpNamedEntry> entries;
        std::vector<BYTE> groups;
    };
    // Equal orders do not keep file order: orders 1, 0, 0, 0 of files 11 to 14 give 13, 12, 14,
    // 11. Names are expected under code page 1252. Number 5 in courses 0 and 1 yields two entries,
    // the order-1 one first.
    const Case cases[] = {
        {"an empty scan: five zero bytes", {}, {}, {}},
        {"orders 30, 10, 20 give 10, 20, 30",
         {{file(0, 1), NamedFile(GrpInfoNamed(30, 3))},
          {file(0, 2), NamedFile(GrpInfoNamed(10, 1))},
          {file(0, 3), NamedFile(GrpInfoNamed(20, 3))}},
         {{2, 1, {}, {}}, {3, 3, {}, {}}, {1, 3, {}, {}}}, {1, 3}},
        {"orders 1, 0, 0, 0 of 11 to 14 give 13, 12, 14, 11",
         {{file(0, 11), NamedFile(GrpInfoNamed(1))},
          {file(0, 12), NamedFile(GrpInfoNamed(0))},
          {file(0, 13), NamedFile(GrpInfoNamed(0))},
          {file(0, 14), NamedFile(GrpInfoNamed(0))}},
         {{13, 0, {}, {}}, {12, 0, {}, {}}, {14, 0, {}, {}}, {11, 0, {}, {}}}, {0}},
        {"names and media copied; a damaged file left out; a number met twice, two entries",
         {{file(0, 5), NamedFile(GrpInfoNamed(2, 4, {{7, u"sieben"}, {2, u"deux"}}, {2, 2000, 0x00100008}))},
          {file(0, 6), GrpInfoCut(NamedFile(GrpInfoNamed(0)))},
          {file(1, 5), NamedFile(GrpInfoNamed(1, 2))}},
         {{5, 2, {}, {}}, {5, 4, {{7, {1252, u"sieben"}}, {2, {1252, u"deux"}}}, {2, 2000, 0x00100008}}}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GrpInfoPut(folder, c.files);
        EXPECT_TRUE(CResMedia2000Infos::Generate(folder.WinFolder(), folder.WinFolder()));
        const Bytes want = GrpInfoNamedEntries(c.entries);
        EXPECT_EQ(folder.Get("r0002000.ari"), Text(want));
        if (c.files.empty()) {
            // With no files, the record is only the count and the sorted flag.
            EXPECT_EQ(want, Bytes(5, 0));
        }

        CResMedia2000Infos infos;
        ASSERT_TRUE(infos.Load(folder.Win("r0002000.ari")));
        CxArray<BYTE> groups;
        EXPECT_TRUE(infos.GetGroups(&groups));
        // GetGroups returns each group once: entries of groups 1, 3, 3 give {1, 3}.
        EXPECT_EQ(std::vector<BYTE>(groups.GetData(), groups.GetData() + groups.GetSize()), c.groups);
        EXPECT_NE(CResourceInfos(folder.WinFolder()).Find(2000), nullptr);
    }
}

// r0000021.ari: numbers under the first group key, then the second.
TEST(CResRiddleInfos, GenerateBytes)
{
    // Fixes type 21; RiddleFile's last two arguments give the outer and inner keys.
    const auto file = [](DWORD course, DWORD number) { return GrpInfoFile(course, 21, number); };
    // Outer key -> inner groups.
    using Nested = std::vector<std::pair<BYTE, GrpInfoGroups>>;
    // Outer keys are a 1-byte array with grow-by 20, and each outer key's inner groups follow in
    // GrpInfoPlain's layout.
    const auto nested = [](const Nested& outer) {
        Bytes out = Cat({Dword(DWORD(outer.size())), Byte(0)});
        if (outer.empty()) return out;
        Bytes keys;
        for (const auto& o : outer) keys.push_back(o.first);
        out = Cat({out, CxArr(1, DWORD(outer.size()), 20, keys)});
        for (const auto& o : outer) out = Cat({out, GrpInfoPlain(o.second)});
        return out;
    };
    struct Case {
        const char* name;
        GrpInfoFiles files;
        Nested groups;
        bool result;
    };
    // In the third case, keys (5, 9) from courses 0 and 2 put number 1 twice under 9. The
    // truncated file 3 is left out and makes Generate return false.
    const Case cases[] = {
        {"an empty scan", {}, {}, true},
        {"keys (3, 1) and (3, 2): one outer group holding two",
         {{file(0, 1), RiddleFile({}, 3, 1)}, {file(0, 2), RiddleFile({}, 3, 2)}}, {{3, {{1, {1}}, {2, {2}}}}}, true},
        {"keys in the order met at both levels; a damaged file left out, false",
         {{file(0, 1), RiddleFile({}, 5, 9)},
          {file(0, 2), RiddleFile({}, 3, 1)},
          {file(0, 3), GrpInfoCut(RiddleFile({}, 3, 1))},
          {file(0, 4), RiddleFile({}, 5, 2)},
          {file(2, 1), RiddleFile({}, 5, 9)}},
         {{5, {{9, {1, 1}}, {2, {4}}}}, {3, {{1, {2}}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GrpInfoPut(folder, c.files);
        EXPECT_EQ(CResRiddleInfos::Generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // The file is compared even when Generate returns false, so a damaged input still leaves
        // an info file built from the rest.
        EXPECT_EQ(folder.Get("r0000021.ari"), Text(nested(c.groups)));
        CResRiddleInfos infos;
        ASSERT_TRUE(infos.Load(folder.Win("r0000021.ari")));
        // The reader holds one info per outer key.
        EXPECT_EQ(infos.m_Infos.GetCount(), c.groups.size());
        EXPECT_NE(CResourceInfos(folder.WinFolder()).Find(21), nullptr);
    }
}

// r0000010.ari, r0000028.ari and r0000014.ari: the groups, and the sentence
// counts of type 28.
TEST(GroupInfoFiles, PlainAndSentenceCounts)
{
    // A sentence list of one reference, used for the single-sentence files of type 28.
    const std::vector<Item> one = {Reference(1)};
    struct Case {
        const char* name;
        DWORD type;
        bool (*generate)(const CString&, const CString&);
        GrpInfoFiles files;
        Bytes info;
        bool result;
    };
    Composition composition7;
    composition7.group = 7;
    Composition composition2;
    composition2.group = 2;
    // 300 sentences are expected as the count byte 44, which is 300 minus 256. The truncated file
    // 6 is left out, and the result is false. An empty sentence scan is 5 + 12 + 12 = 29 bytes:
    // the plain header and two empty arrays.
    const Case cases[] = {
        {"10, an empty scan", 10, CResPhoneticsInfos::Generate, {}, Bytes(5, 0), true},
        {"10, groups 7, 3, 7 give keys 7, 3", 10, CResPhoneticsInfos::Generate,
         {{GrpInfoFile(0, 10, 1), PhoneticsFile({}, 7)},
          {GrpInfoFile(0, 10, 2), PhoneticsFile({}, 3)},
          {GrpInfoFile(3, 10, 1), PhoneticsFile({}, 7)}},
         GrpInfoPlain({{7, {1, 1}}, {3, {2}}}), true},
        {"10, a file of another type left out, false", 10, CResPhoneticsInfos::Generate,
         {{GrpInfoFile(0, 10, 1), SentencesFile({}, 0, {}, 10)}, {GrpInfoFile(0, 10, 2), PhoneticsFile({}, 1)}},
         GrpInfoPlain({{1, {2}}}), false},
        {"28, an empty scan: 29 bytes", 28, CResSentencesInfos::Generate, {},
         Cat({Dword(0), Byte(0), CxArr(4, 0, 0, {}), CxArr(1, 0, 0, {})}), true},
        {"28, 300 sentences give 44", 28, CResSentencesInfos::Generate,
         {{GrpInfoFile(0, 28, 4), SentencesFile(std::vector<Item>(300, Reference(1)), 2)},
          {GrpInfoFile(0, 28, 5), SentencesFile(one, 1)},
          {GrpInfoFile(0, 28, 6), GrpInfoCut(SentencesFile(one, 1))}},
         Cat({GrpInfoPlain({{2, {4}}, {1, {5}}}), CxArr(4, 2, 0, DwordList({4, 5})), CxArr(1, 2, 0, {44, 1})}), false},
        {"14, groups", 14, CResCompositionInfos::Generate,
         {{GrpInfoFile(0, 14, 1), CompositionFile(composition7)}, {GrpInfoFile(1, 14, 2), CompositionFile(composition2)}},
         GrpInfoPlain({{7, {1}}, {2, {2}}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GrpInfoPut(folder, c.files);
        EXPECT_EQ(c.generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // Each type has its own info file name. Any type other than 10 or 28 is read as
        // composition type 14.
        EXPECT_EQ(folder.Get(c.type == 10 ? "r0000010.ari" : c.type == 28 ? "r0000028.ari" : "r0000014.ari"),
                  Text(c.info));
        CResourceInfos table(folder.WinFolder());
        // Each case, the empty ones included, must leave the table a list for its type.
        CResInfoList* list = table.Find(c.type);
        ASSERT_NE(list, nullptr);
        if (c.type == 28 && !c.files.empty()) {
            // The per-number count bytes: 44 for number 4, 1 for number 5, and 0 for the left-out
            // number 6.
            EXPECT_EQ(list->GetResourceByte(4), 44);
            EXPECT_EQ(list->GetResourceByte(5), 1);
            EXPECT_EQ(list->GetResourceByte(6), 0);
        }
    }
}

// An info file that cannot be written: false, nothing written, for each writer.
TEST(GroupInfoFiles, FailedWriteWritesNothing)
{
    struct Case {
        const char* name;
        bool (*generate)(const CString&, const CString&);
        std::string file;
        Bytes bytes;
    };
    const Case cases[] = {
        {"1010", CResPicturesInfos::Generate, GrpInfoFile(0, 1010, 1), PicturesFile(GrpInfoPicture(1, {u"a"}))},
        {"2000", CResMedia2000Infos::Generate, GrpInfoFile(0, 2000, 1), NamedFile(GrpInfoNamed(1))},
        {"21", CResRiddleInfos::Generate, GrpInfoFile(0, 21, 1), RiddleFile({})},
        {"10", CResPhoneticsInfos::Generate, GrpInfoFile(0, 10, 1), PhoneticsFile({})},
        {"28", CResSentencesInfos::Generate, GrpInfoFile(0, 28, 1), SentencesFile({})},
        {"14", CResCompositionInfos::Generate, GrpInfoFile(0, 14, 1), CompositionFile(Composition{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        Put(folder, c.file, c.bytes);
        const auto before = folder.Snapshot();
        // The destination is a folder that does not exist under the test folder. Each writer must
        // fail, and the snapshot check shows it left no partial file and no new folder.
        EXPECT_FALSE(c.generate(folder.WinFolder(), folder.WinFolder() + "missing\\"));
        EXPECT_EQ(folder.Snapshot(), before);
    }
}
