/*
 * Checks, byte for byte, the info files that CResDictationInfos, CResMedia1005Infos and
 * CResMediaListInfos write for a folder of resource files. The expected bytes are built with the
 * layout helpers below. Each written file is then loaded back through its reader and found through
 * CResourceInfos, so layout and readability are tested together. Each table case gets a fresh
 * folder. Resource files that fail to load make Generate return false but are skipped rather than
 * stopping the write. A missing output folder or an unloadable r0001005.ari must leave the folder
 * untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CResDictationInfos.h"
#include "CResMedia1005Infos.h"
#include "CResMediaListInfos.h"
#include "CResourceInfos.h"
#include "MediaResourceBytes.h"
#include "TestFolder.h"

using namespace media;

namespace {

using InfoFiles = std::vector<std::pair<std::string, Bytes>>;
using Groups = std::vector<std::pair<BYTE, std::vector<DWORD>>>;

// Appends each value's four stored bytes in order; an empty list gives no bytes.
Bytes Dwords(const std::vector<DWORD>& values)
{
    Bytes out;
    for (DWORD v : values) out = Cat({out, Dword(v)});
    return out;
}

// The groups as the writers store them: count, sorted flag 0, the keys
// (grow-by 20), each group's numbers (grow-by 0).
Bytes PlainInfos(const Groups& groups)
{
    // Count and sorted flag come first. With no groups nothing follows, so an empty list is five
    // bytes.
    Bytes out = Cat({Dword(DWORD(groups.size())), Byte(0)});
    if (groups.empty()) return out;
    Bytes keys;
    for (const auto& g : groups) keys.push_back(g.first);
    // The keys form one array, called with 1 here and with 4 for DWORD numbers. They come in the
    // order the groups are listed, which the cases set to the order the writer meets them.
    out = Cat({out, CxArr(1, DWORD(groups.size()), 20, keys)});
    for (const auto& g : groups) out = Cat({out, CxArr(4, DWORD(g.second.size()), 0, Dwords(g.second))});
    return out;
}

// An r0001005.ari entry: flag byte, languages (keys of the item's translations).
struct InfoEntry {
    DWORD number;
    // Bit 0 is the text flag and bit 1 the media flag, as the loop over HasText and HasMedia
    // rebuilds it.
    BYTE flags;
    Bytes languages;
    DWORD growBy = 20;
};

// Has the same head as PlainInfos, but the numbers form one grow-by-20 array. Each entry then adds
// its flag byte and its language bytes as a one-byte array.
Bytes EntryList(const std::vector<InfoEntry>& entries)
{
    Bytes out = Cat({Dword(DWORD(entries.size())), Byte(0)});
    if (entries.empty()) return out;
    std::vector<DWORD> numbers;
    for (const InfoEntry& e : entries) numbers.push_back(e.number);
    out = Cat({out, CxArr(4, DWORD(entries.size()), 20, Dwords(numbers))});
    for (const InfoEntry& e : entries)
        out = Cat({out, Byte(e.flags), CxArr(1, DWORD(e.languages.size()), e.growBy, e.languages)});
    return out;
}

void PutAll(const TestFolder& folder, const InfoFiles& files)
{
    for (const auto& [rel, bytes] : files) Put(folder, rel, bytes);
}

// Builds n identical sentences, each with own media {1, 5, 1}. The group byte and tags pass
// through to the dictation bytes.
Bytes Sentences(size_t n, BYTE group = 0, const std::vector<Tag>& tags = {})
{
    return Dictation(std::vector<Sentence>(n, Sentence{0, {u"s"}, {1, 5, 1}}), group, tags);
}

// The media flag byte is 1 only when mediaId is non-zero. In the cases below, a non-empty further
// gives the text bit.
Item Texted(const std::string& further, DWORD mediaId, std::vector<std::pair<BYTE, std::u16string>> translations = {})
{
    Item i = WithMedia({BYTE(mediaId ? 1 : 0), 1005, mediaId}, further);
    i.translations = std::move(translations);
    return i;
}

}  // namespace

// r0000005.ari byte for byte; it loads through the readers.
TEST(CResDictationInfos, GenerateBytes)
{
    const auto file = [](DWORD course, DWORD number) { return ResourceFile(course, 5, number); };
    // Three bytes short, this file fails to load, as the last case needs.
    Bytes cut = Sentences(2);
    cut.resize(cut.size() - 3);
    struct Case {
        const char* name;
        InfoFiles files;
        Groups groups;
        std::vector<DWORD> ids;
        // Two bytes per id. A count of 300 sentences is stored as 44, that is 300 mod 256.
        Bytes records;  // grammar flag, sentence count
        bool result;
    };
    // Group keys appear in the order first met, and numbers gather under their key. A number found
    // in two course folders appears twice. Tags {3, 1002} set the grammar flag, while {3, 1001}
    // and {2, 1002} do not.
    const Case cases[] = {
        {"no file", {}, {}, {}, {}, true},
        {"group bytes 7, 3, 7 give keys 7, 3",
         {{file(0, 1), Sentences(1, 7)}, {file(0, 2), Sentences(2, 3)}, {file(0, 3), Sentences(0, 7)}},
         {{7, {1, 3}}, {3, {2}}}, {1, 2, 3}, {0, 1, 0, 2, 0, 0}, true},
        {"tags {3, 1001} and {2, 1002} give 0, {3, 1002} gives 1",
         {{file(0, 1), Sentences(1, 0, {{3, 1001, 0}, {2, 1002, 0}})}, {file(0, 2), Sentences(1, 0, {{3, 1002, 5}})}},
         {{0, {1, 2}}}, {1, 2}, {0, 1, 1, 1}, true},
        {"300 sentences give 44", {{file(0, 8), Sentences(300)}}, {{0, {8}}}, {8}, {0, 44}, true},
        {"r0000042.ars in C0003 is 42, twice when two course folders hold it",
         {{file(3, 42), Sentences(1, 5)}, {file(0, 42), Sentences(2, 5)}}, {{5, {42, 42}}}, {42, 42}, {0, 2, 0, 1}, true},
        {"files that fail to load are left out, the file still written",
         {{file(0, 1), Sentences(1)}, {file(0, 2), cut}, {file(0, 3), Dictation({}, 0, {}, u"", 40)}},
         {{0, {1}}}, {1}, {0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, c.files);
        EXPECT_EQ(CResDictationInfos::Generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // The file holds the groups, then all ids as DWORDs, then the two-byte records; both
        // arrays use grow-by 0.
        const Bytes want = Cat({PlainInfos(c.groups), CxArr(4, DWORD(c.ids.size()), 0, Dwords(c.ids)),
                                CxArr(2, DWORD(c.ids.size()), 0, c.records)});
        EXPECT_EQ(folder.Get("r0000005.ari"), Text(want));
        if (c.files.empty()) {
            // With no files, the five-byte head plus the two empty arrays must total 29 bytes.
            EXPECT_EQ(want.size(), 29u);
        }

        CResDictationInfos infos;
        ASSERT_TRUE(infos.Load(folder.Win("r0000005.ari")));
        CxArray<DWORD> ids;
        // Group 0 is expected to give every id in the file, even where no group has key 0.
        EXPECT_TRUE(infos.GetIds(0, &ids));
        EXPECT_EQ(ids.GetSize(), c.ids.size());
        if (!c.ids.empty()) {
            // The first id's resource byte is its sentence count byte.
            EXPECT_EQ(infos.GetResourceByte(c.ids[0]), c.records[1]);
        }
        CResourceInfos table(folder.WinFolder());
        EXPECT_NE(table.Find(5), nullptr);
    }

    // An info file that cannot be made: false, nothing written.
    TestFolder folder;
    Put(folder, file(0, 1), Sentences(1));
    const auto before = folder.Snapshot();
    // The output folder does not exist, so Generate must fail and leave the source folder as it
    // was.
    EXPECT_FALSE(CResDictationInfos::Generate(folder.WinFolder(), folder.WinFolder() + "missing\\"));
    EXPECT_EQ(folder.Snapshot(), before);
}

// r0001005.ari byte for byte; every file read into a fresh item.
TEST(CResMedia1005Infos, GenerateBytes)
{
    const auto file = [](DWORD course, DWORD number) { return ResourceFile(course, 1005, number); };
    // One byte short, this item fails to load.
    Bytes cut = ItemBytes(Texted("t", 0));
    cut.resize(cut.size() - 1);
    struct Case {
        const char* name;
        InfoFiles files;
        std::vector<InfoEntry> entries;
        bool result;
    };
    // A later file with a number already seen replaces the entry, so only the course 1 file's
    // flags remain. A reference-form file gets flags 0 and no languages.
    const Case cases[] = {
        {"no file", {}, {}, true},
        {"flags 1, 2, 3, 0 and the languages in their order",
         {{file(0, 1), ItemBytes(Texted("t", 0))},
          {file(0, 2), ItemBytes(Texted("", 5))},
          {file(0, 3), ItemBytes(Texted("t", 6, {{7, u"a"}, {2, u"b"}}))},
          {file(0, 4), ItemBytes(Texted("", 0))}},
         {{1, 1, {}}, {2, 2, {}}, {3, 3, {7, 2}}, {4, 0, {}}}, true},
        {"a reference-form file gives flags 0 and no languages",
         {{file(0, 1), ItemBytes(Texted("t", 6, {{7, u"a"}}))}, {file(0, 2), ItemBytes(Reference(1))}},
         {{1, 3, {7}}, {2, 0, {}}}, true},
        {"a number met again overwrites its entry",
         {{file(0, 5), ItemBytes(Texted("t", 0, {{3, u"a"}}))}, {file(1, 5), ItemBytes(Texted("", 9))}}, {{5, 2, {}}},
         true},
        {"a file that fails to load is left out, the file still written",
         {{file(0, 1), cut}, {file(0, 2), ItemBytes(Texted("t", 0))}}, {{2, 1, {}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, c.files);
        EXPECT_EQ(CResMedia1005Infos::Generate(folder.WinFolder(), folder.WinFolder()), c.result);
        EXPECT_EQ(folder.Get("r0001005.ari"), Text(EntryList(c.entries)));
        CResMedia1005Infos infos;
        ASSERT_TRUE(infos.Load(folder.Win("r0001005.ari")));
        for (const InfoEntry& e : c.entries) {
            // Both bytes start at 9, so the test sees that each call overwrites its byte.
            BYTE text = 9, media = 9;
            EXPECT_TRUE(infos.HasText(e.number, &text));
            EXPECT_TRUE(infos.HasMedia(e.number, &media));
            // Rebuilds the flag byte from the two answers: text in bit 0, media in bit 1.
            EXPECT_EQ(text | media << 1, e.flags);
        }
        EXPECT_NE(CResourceInfos(folder.WinFolder()).Find(1005), nullptr);
    }
}

// r0000040.ari (and the r0001005.ari written first) byte for byte.
TEST(CResMediaListInfos, GenerateBytes)
{
    const auto list = [](DWORD course, DWORD number) { return ResourceFile(course, 40, number); };
    const auto item = [](DWORD number) { return ResourceFile(0, 1005, number); };
    // An item whose parts hold the media items of these numbers, with a
    // second part list or not.
    const auto withParts = [](std::vector<DWORD> numbers, bool second) {
        std::vector<Item> items;
        for (DWORD n : numbers) items.push_back(Reference(n));
        // The part's last member is always Reference(0). The second list, when asked for, holds
        // one empty part for group 2.
        ListItem entry{Reference(1), {ListPart{1, 1, items, Reference(0)}}, {}, {}, {}};
        if (second) entry.second = {ListPart{2, 0, {}, Reference(0)}};
        return entry;
    };
    // Two bytes short, this list fails to load.
    Bytes cut = MediaList({withParts({1}, true)});
    cut.resize(cut.size() - 2);
    struct Case {
        const char* name;
        InfoFiles files;
        std::vector<InfoEntry> entries;
        Groups groups;
        std::vector<DWORD> ids, values;
        bool result;
    };
    // The top byte of each value is the item count, held in a byte, so 256 items give 0. A part
    // item with no r0001005.ari entry makes Generate return false, but the value is still written.
    const Case cases[] = {
        {"no file", {}, {}, {}, {}, {}, true},
        {"3 items with second parts, one part item without media: 0x03010001",
         {{item(1), ItemBytes(Texted("t", 4))},
          {item(2), ItemBytes(Texted("t", 5))},
          {item(3), ItemBytes(Texted("t", 0))},
          {list(0, 5), MediaList({withParts({1}, true), withParts({2, 1}, true), withParts({3, 2}, true)}, 6)}},
         {{1, 3, {}}, {2, 3, {}}, {3, 1, {}}}, {{6, {5}}}, {5}, {0x03010001}, true},
        {"256 items give an item count of 0",
         {{list(0, 7), MediaList(std::vector<ListItem>(256, ListItem{Reference(1), {}, {}, {}, {}}))}},
         {}, {{0, {7}}}, {7}, {0x00000101}, true},
        {"a part item without entry: false, the value still computed",
         {{item(2), ItemBytes(Texted("", 5))}, {list(0, 8), MediaList({withParts({50, 2}, false)})}},
         {{2, 2, {}}}, {{0, {8}}}, {8}, {0x01000100}, false},
        {"groups in the order met; a list file that fails to load is left out",
         {{list(0, 1), MediaList({}, 4)}, {list(0, 2), cut}, {list(2, 3), MediaList({}, 1)}, {list(3, 4), MediaList({}, 4)}},
         {}, {{4, {1, 4}}, {1, {3}}}, {1, 3, 4}, {0x00010101, 0x00010101, 0x00010101}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PutAll(folder, c.files);
        EXPECT_EQ(CResMediaListInfos::Generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // Generate writes r0001005.ari too. With no 1005 files it is the five-byte empty list.
        EXPECT_EQ(folder.Get("r0001005.ari"), Text(EntryList(c.entries)));
        const Bytes want = Cat({PlainInfos(c.groups), CxArr(4, DWORD(c.ids.size()), 0, Dwords(c.ids)),
                                CxArr(4, DWORD(c.ids.size()), 0, Dwords(c.values))});
        EXPECT_EQ(folder.Get("r0000040.ari"), Text(want));
        if (c.files.empty()) {
            EXPECT_EQ(want.size(), 29u);
        }

        CResMediaListInfos infos;
        ASSERT_TRUE(infos.Load(folder.Win("r0000040.ari")));
        if (!c.ids.empty()) {
            // The resource byte read back is the value's top byte, the item count.
            EXPECT_EQ(infos.GetResourceByte(c.ids[0]), BYTE(c.values[0] >> 24));
        }
        CResourceInfos table(folder.WinFolder());
        EXPECT_NE(table.Find(40), nullptr);
        EXPECT_NE(table.Find(1005), nullptr);
    }

    // r0001005.ari that does not load back: false, no r0000040.ari.
    TestFolder folder;
    Put(folder, list(0, 1), MediaList({}));
    // A folder named like the item info file cannot be loaded back. Generate must therefore stop
    // before writing r0000040.ari and change nothing.
    folder.MakeFolder("r0001005.ari");
    const auto before = folder.Snapshot();
    EXPECT_FALSE(CResMediaListInfos::Generate(folder.WinFolder(), folder.WinFolder()));
    EXPECT_EQ(folder.Snapshot(), before);
}
