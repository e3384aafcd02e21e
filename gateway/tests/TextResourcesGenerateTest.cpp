/*
 * Tests the info-file writers of ten text resource types. Each writer reads resource files stored
 * under course/rTTTTTTT/rNNNNNNN.ars and writes one rTTTTTTT.ari file into a destination folder.
 * The tests build minimal resource files with the byte helpers and call the writer through the
 * kWriters table. They compare the output byte for byte with encodings built by Groups and Index,
 * then load it through the type's reader. Further tests cover writing into the scan folder itself,
 * failures that must leave the destination untouched, and a CResourceInfos built over one folder
 * that holds all ten info files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CResFillInTheBlanksInfos.h"
#include "CResGrammarExerciseInfos.h"
#include "CResGrammaticalNatureInfos.h"
#include "CResMysteriousPhraseInfos.h"
#include "CResRightWordInfos.h"
#include "CResTextToTextInfos.h"
#include "CResType18Infos.h"
#include "CResWordAssociationInfos.h"
#include "CResWordBoxInfos.h"
#include "CResWordOrderInfos.h"
#include "CResourceInfos.h"
#include "FileFaults.h"
#include "ResourceFileBytes.h"
#include "TestFolder.h"

using namespace ars;

namespace {

using Generator = bool (*)(const CString&, const CString&);

// Pairs a resource type id with its writer, which takes the scan folder and the destination folder
// and returns whether every file was taken in and the info file saved.
struct TypeWriter {
    DWORD type;
    Generator generate;
};

// Ten types in ascending id order; ids such as 5, 6 or 8 have no writer here. The last three tests
// walk this table, so a type missing from it goes untested there.
const TypeWriter kWriters[] = {
    {1, CResWordAssociationInfos::Generate}, {2, CResWordOrderInfos::Generate},
    {3, CResFillInTheBlanksInfos::Generate}, {4, CResMysteriousPhraseInfos::Generate},
    {7, CResRightWordInfos::Generate},       {12, CResGrammarExerciseInfos::Generate},
    {13, CResWordBoxInfos::Generate},        {15, CResTextToTextInfos::Generate},
    {16, CResGrammaticalNatureInfos::Generate}, {18, CResType18Infos::Generate},
};

// Linear search that returns nullptr for an unlisted type. InfoFileBytes calls the result without
// a check, so every Case type must appear in kWriters.
Generator WriterOf(DWORD type)
{
    for (const TypeWriter& w : kWriters)
        if (w.type == type) return w.generate;
    return nullptr;
}

// Minimal resource files of each type with what its info file looks at.
std::vector<Bytes> Repeat(size_t n, const Bytes& element) { return std::vector<Bytes>(n, element); }

// Type 2 files carry tags and a phrase array; these drive the two flags the writer stores per
// number.
Bytes File2(BYTE group, const std::vector<Tag>& tags, const std::vector<std::string>& phrases)
{
    return Cat({Head(1, tags), Dword(2), Byte(group), Tagged(u"s"), CStrArray(phrases)});
}
// A type 3 file whose tags alone decide its stored flag; the single tagged text does not affect
// the info file.
Bytes File3(BYTE group, const std::vector<Tag>& tags)
{
    return Cat({Head(1, tags), Dword(3), Byte(group), List({Tagged(u"t")})});
}
// Type 4 files contribute only their group and number.
Bytes File4(BYTE group) { return Cat({Head(), Dword(4), Byte(group), Wcp(u""), Tagged(u""), Tagged(u"")}); }
// The string goes before the group byte, unlike the other types here; its emptiness and the tags
// give the two flags.
Bytes File7(BYTE group, const std::vector<Tag>& tags, const std::string& string)
{
    return Cat({Head(1, tags), Dword(7), CStr(string), Byte(group), Tagged(u""), List({}), CStrArray({})});
}
// Writes `parts` empty parts so the writer's part count can be checked, including counts above
// 255.
Bytes File12(BYTE group, size_t parts)
{
    return Cat({Head(), Dword(12), Dword(0), Byte(group), Tagged(u""), List({}),
                List(Repeat(parts, Cat({Tagged(u"p"), List({})}))), Wcp(u"")});
}
// Same shape as File12 but with items, so the item count can be pushed past a byte.
Bytes File13(BYTE group, size_t items)
{
    return Cat({Head(), Dword(13), Dword(0), Byte(group), Tagged(u""), List({}),
                List(Repeat(items, Cat({Tagged(u"i"), List({})}))), Wcp(u"")});
}
Bytes File15(BYTE group, size_t parts)
{
    return Cat({Head(), Dword(15), Dword(0), Byte(group), Wcp(u""), List(Repeat(parts, Cat({Dword(0), Tagged(u""), List({})})))});
}
Bytes File16(BYTE group) { return Cat({Head(), Dword(16), Dword(0), Byte(group), Tagged(u"")}); }
Bytes File18(BYTE group) { return Cat({Head(), Dword(18), Byte(group), Dword(0)}); }

// Takes the first n bytes of a file; n must not exceed its size. It builds truncated inputs.
Bytes Prefix(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)); }

using GroupList = std::vector<std::pair<BYTE, std::vector<DWORD>>>;

// The groups as the writer stores them: count, sorted flag 0, keys with
// grow-by 20, each group's numbers with grow-by 0.
Bytes Groups(const GroupList& groups)
{
    // Count, then the sorted flag. With no groups nothing follows, so an empty Groups is 5 bytes.
    Bytes out = Cat({Dword(DWORD(groups.size())), Byte(0)});
    if (groups.empty()) return out;
    Bytes keys;
    for (const auto& g : groups) keys.push_back(g.first);
    // One key byte per group, in the order the groups are listed, which is the order the writer
    // first met them.
    out = Cat({out, CxArr(1, DWORD(groups.size()), 20, keys)});
    for (const auto& g : groups) {
        Bytes numbers;
        for (DWORD n : g.second) numbers = Cat({numbers, Dword(n)});
        // One array of 4-byte numbers per group, in the same order as the keys.
        out = Cat({out, CxArr(4, DWORD(g.second.size()), 0, numbers)});
    }
    return out;
}

// An index: the numbers, then one value of size bytes per number.
Bytes Index(const std::vector<DWORD>& numbers, DWORD size, const Bytes& values)
{
    // values must hold size bytes for each number: for example, Index({1, 2, 3}, 2, ...) needs 6
    // value bytes.
    Bytes ids;
    for (DWORD n : numbers) ids = Cat({ids, Dword(n)});
    return Cat({CxArr(4, DWORD(numbers.size()), 0, ids), CxArr(size, DWORD(numbers.size()), 0, values)});
}

using Files = std::vector<std::pair<std::string, Bytes>>;

// Creates the folder part of each relative path, then writes the bytes there.
void GenPutAll(const TestFolder& folder, const Files& files)
{
    for (const auto& [rel, bytes] : files) {
        const size_t slash = rel.rfind('/');
        if (slash != std::string::npos) folder.MakeFolder(rel.substr(0, slash));
        folder.Put(rel, Text(bytes));
    }
}

// For example, At(2, "C0000", 1) gives "C0000/r0000002/r0000001.ars"; the 64-byte buffer fits the
// course names used here.
std::string At(DWORD type, const char* course, DWORD number)
{
    char rel[64];
    std::snprintf(rel, sizeof rel, "%s/r%07u/r%07u.ars", course, unsigned(type), unsigned(number));
    return rel;
}

}  // namespace

// Each type's info file, byte for byte, with the result, and what the
// type's reader makes of it.
TEST(TextResourcesGenerate, InfoFileBytes)
{
    // One writer run: files to scan, the exact expected info bytes, the expected return value and
    // an optional check through the reader.
    struct Case {
        const char* name;
        DWORD type;
        Files files;
        Bytes info;
        bool result;
        // The reader's view of the info file.
        std::function<void(const CString& file)> read;
    };
    // In the empty scans, the 5 bytes of empty groups are followed by two empty arrays of 12 bytes
    // each: 5 + 12 + 12 = 29. Only the element size in the second array differs between types 2
    // and 3.
    const Case cases[] = {
        {"type 2, empty scan: two empty index arrays", 2, {},
         Cat({Dword(0), Byte(0), Dword(4), Dword(0), Dword(0), Dword(2), Dword(0), Dword(0)}), true,
         [](const CString& file) {
             CResWordOrderInfos list;
             ASSERT_TRUE(list.Load(file));
             EXPECT_EQ(list.m_Index.GetCount(), 0u);
         }},
        {"type 2, phrase and grammar flags", 2,
         {{At(2, "C0000", 1), File2(1, {{3, 1002, 0}}, {})},
          {At(2, "C0000", 2), File2(1, {{2, 1002, 0}}, {"a"})},
          {At(2, "C0001", 3), File2(5, {}, {""})}},
         Cat({Groups({{1, {1, 2}}, {5, {3}}}), Index({1, 2, 3}, 2, {0, 1, 1, 0, 1, 0})}), true,
         [](const CString& file) {
             // Number 1 has no phrases and tag {3, 1002, 0}, giving (0, 1). Number 2 has one
             // phrase and tag {2, 1002, 0}, giving (1, 0). Number 3's single empty phrase still
             // counts, so it also gives (1, 0).
             CResWordOrderInfos list;
             ASSERT_TRUE(list.Load(file));
             CWordOrderIndexFlags flags{};
             ASSERT_TRUE(list.m_Index.Lookup(1, &flags));
             EXPECT_EQ(flags.byPhrases, 0);
             EXPECT_EQ(flags.byGrammar, 1);
             EXPECT_EQ(list.GetResourceByte(1), 1);
         }},
        {"type 3, empty scan: 29 bytes", 3, {},
         Cat({Dword(0), Byte(0), Dword(4), Dword(0), Dword(0), Dword(1), Dword(0), Dword(0)}), true, nullptr},
        {"type 3, grammar flag", 3,
         {{At(3, "C0000", 1), File3(2, {})},
          {At(3, "C0000", 2), File3(2, {{3, 1002, 0}})},
          {At(3, "C0000", 3), File3(2, {{3, 1001, 0}, {2, 1002, 0}})}},
         Cat({Groups({{2, {1, 2, 3}}}), Index({1, 2, 3}, 1, {0, 1, 0})}), true,
         [](const CString& file) {
             // Only the tag {3, 1002, 0} sets the flag. Numbers 1 and 3 store 0, number 2 stores
             // 1, and a second tag on number 3 does not change its value.
             CResFillInTheBlanksInfos list;
             ASSERT_TRUE(list.Load(file));
             // The base answer for any number.
             EXPECT_EQ(list.GetResourceByte(1), 1);
             EXPECT_EQ(list.GetResourceByte(99), 1);
             BYTE value = 9;
             ASSERT_TRUE(list.m_Index.Lookup(2, &value));
             EXPECT_EQ(value, 1);
         }},
        {"type 3, a file of another type left out, the file written, false", 3,
         {{At(3, "C0000", 1), File3(2, {})}, {At(3, "C0000", 2), File4(2)}},
         Cat({Groups({{2, {1}}}), Index({1}, 1, {0})}), false, nullptr},
        {"type 4, keys in the order first met", 4,
         {{At(4, "C0000", 1), File4(7)}, {At(4, "C0000", 2), File4(3)}, {At(4, "C0000", 3), File4(7)}},
         Groups({{7, {1, 3}}, {3, {2}}}), true,
         [](const CString& file) {
             // Files 1, 2 and 3 in groups 7, 3 and 7 give key 7 first with {1, 3}, then key 3 with
             // {2}.
             CResMysteriousPhraseInfos list;
             ASSERT_TRUE(list.Load(file));
             CxArray<DWORD> ids;
             ASSERT_TRUE(list.GetIds(7, &ids));
             ASSERT_EQ(ids.GetSize(), 2u);
             EXPECT_EQ(ids[1], 3u);
         }},
        {"type 7, string and grammar flags", 7,
         {{At(7, "C0000", 1), File7(0, {{3, 1002, 0}}, "")},
          {At(7, "C0000", 2), File7(0, {{2, 1002, 0}}, "x")},
          {At(7, "C0000", 3), File7(0, {}, std::string(300, 'x'))}},
         Cat({Groups({{0, {1, 2, 3}}}), Index({1, 2, 3}, 2, {0, 1, 1, 0, 1, 0})}), true,
         [](const CString& file) {
             // The first flag tracks a non-empty string, so the 300-character string gives 1. The
             // second flag tracks tag {3, 1002, 0}, as in type 2.
             CResRightWordInfos list;
             ASSERT_TRUE(list.Load(file));
             EXPECT_EQ(list.GetResourceByte(1), 1);
             EXPECT_EQ(list.GetResourceByte(42), 1);
         }},
        {"type 12, part counts: 300 parts give 44", 12,
         {{At(12, "C0000", 1), File12(1, 300)}, {At(12, "C0000", 2), File12(1, 2)}},
         Cat({Groups({{1, {1, 2}}}), Index({1, 2}, 1, {44, 2})}), true,
         [](const CString& file) {
             // The count is kept in one byte, so 300 parts store 300 - 256 = 44. A number missing
             // from the index answers 0.
             CResGrammarExerciseInfos list;
             ASSERT_TRUE(list.Load(file));
             EXPECT_EQ(list.GetResourceByte(1), 44);
             EXPECT_EQ(list.GetResourceByte(2), 2);
             EXPECT_EQ(list.GetResourceByte(3), 0);
         }},
        {"type 13, item counts: 256 items give 0", 13,
         {{At(13, "C0000", 1), File13(4, 256)}, {At(13, "C0000", 2), File13(4, 3)}},
         Cat({Groups({{4, {1, 2}}}), Index({1, 2}, 1, {0, 3})}), true,
         [](const CString& file) {
             // 256 items wrap to 0 in the stored byte, while 3 items store 3.
             CResWordBoxInfos list;
             ASSERT_TRUE(list.Load(file));
             EXPECT_EQ(list.GetResourceByte(1), 0);
             EXPECT_EQ(list.GetResourceByte(2), 3);
             EXPECT_EQ(list.GetResourceByte(9), 0);
         }},
        {"type 15, part counts: 300 parts give 44", 15,
         {{At(15, "C0000", 1), File15(1, 300)}, {At(15, "C0002", 1), File15(2, 0)}},
         Cat({Groups({{1, {1}}, {2, {1}}}), Index({1, 1}, 1, {44, 0})}), true,
         [](const CString& file) {
             // Both courses use number 1, so the index keeps it twice, with 44 and 0. Unlike types
             // 12 and 13, an unknown number here answers 1.
             CResTextToTextInfos list;
             ASSERT_TRUE(list.Load(file));
             // The first position of a number answers.
             EXPECT_EQ(list.GetResourceByte(1), 44);
             EXPECT_EQ(list.GetResourceByte(5), 1);
         }},
        {"type 16, groups", 16, {{At(16, "C0003", 42), File16(0)}, {At(16, "C0000", 42), File16(0)}},
         Groups({{0, {42, 42}}}), true,
         [](const CString& file) {
             // Two courses with the same number 42 give that number twice in one group; duplicates
             // are kept.
             CResGrammaticalNatureInfos list;
             ASSERT_TRUE(list.Load(file));
             CxArray<DWORD> ids;
             ASSERT_TRUE(list.GetIds(0, &ids));
             EXPECT_EQ(ids.GetSize(), 2u);
         }},
        {"type 18, groups", 18, {{At(18, "C0000", 1), File18(2)}, {At(18, "C0000", 2), File18(255)}},
         Groups({{2, {1}}, {255, {2}}}), true,
         [](const CString& file) {
             // Key 255 checks that the full byte range is stored as a group key.
             CResType18Infos list;
             ASSERT_TRUE(list.Load(file));
             EXPECT_EQ(list.m_Infos.GetCount(), 2u);
         }},
        {"type 18, a truncated file left out", 18,
         {{At(18, "C0000", 1), Prefix(File18(2), 25)}, {At(18, "C0000", 2), File18(3)}},
         Groups({{3, {2}}}), false, nullptr},
    };
    // Each case gets a fresh folder, so no output or input leaks between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GenPutAll(folder, c.files);
        // Files of the other types are not looked at.
        GenPutAll(folder, {{At(c.type == 4 ? 16 : 4, "C0000", 77), File4(9)}});
        // Taken before "out" exists, so the later comparison covers only the scanned files.
        const auto files = folder.Snapshot();
        folder.MakeFolder("out");
        // The destination is given with a trailing backslash.
        EXPECT_EQ(WriterOf(c.type)(folder.WinFolder(), folder.Win("out") + "\\"), c.result);
        char name[16];
        std::snprintf(name, sizeof name, "r%07u.ari", unsigned(c.type));
        // Exactly one file is written even when the result is false, as in the cases that leave a
        // file out.
        ASSERT_EQ(folder.List("out"), std::vector<std::string>{name});
        EXPECT_EQ(folder.Get(std::string("out/") + name), Text(c.info));
        // The scanned files stay as they were.
        for (const auto& [rel, bytes] : files)
            if (rel.back() != '/') {
                // Entries ending in '/' are folders and are skipped; every scanned file must keep
                // its bytes.
                EXPECT_EQ(folder.Get(rel), bytes) << rel;
            }
        if (c.read) c.read(folder.Win(std::string("out\\") + name));
    }
}

// The scan folder as the destination, as the package export calls it.
TEST(TextResourcesGenerate, SameFolderForScanAndInfoFile)
{
    // Runs each writer on an empty folder that is both scan folder and destination, given without
    // a trailing separator.
    for (const TypeWriter& w : kWriters) {
        SCOPED_TRACE("type " + std::to_string(w.type));
        TestFolder folder;
        EXPECT_TRUE(w.generate(folder.WinFolder(), folder.WinFolder()));
        char name[16];
        std::snprintf(name, sizeof name, "r%07u.ari", unsigned(w.type));
        EXPECT_TRUE(folder.Has(name));
        // Written again over the old one.
        EXPECT_TRUE(w.generate(folder.WinFolder(), folder.WinFolder()));
        // After the second run only the info file remains, so no second copy or leftover file is
        // produced.
        EXPECT_EQ(folder.List(), std::vector<std::string>{name});
    }
}

// A writer that cannot save leaves the destination as it was.
TEST(TextResourcesGenerate, FailureWritesNothing)
{
    // Three faults: 0 points the destination at a folder that does not exist, 1 fails writes after
    // two, 2 fails the first commit. Each time an existing "old" info file must survive.
    for (const TypeWriter& w : kWriters) {
        for (int fault = 0; fault < 3; ++fault) {
            SCOPED_TRACE("type " + std::to_string(w.type) + ", fault " + std::to_string(fault));
            TestFolder folder;
            folder.MakeFolder("out");
            char name[32];
            std::snprintf(name, sizeof name, "out/r%07u.ari", unsigned(w.type));
            folder.Put(name, "old");
            const auto before = folder.Snapshot();
            CString dest = folder.Win("out");
            if (fault == 0) dest = folder.Win("missing");
            if (fault == 1) FileFaults::FailWritesAfter(2);
            if (fault == 2) FileFaults::FailCommitsAfter(0);
            // The scan folder holds no resource files, so the only work that can fail is saving
            // the info file.
            const bool result = w.generate(folder.WinFolder(), dest);
            // Cleared right after the call so the snapshot and the next iterations run without
            // injected faults.
            FileFaults::Off();
            EXPECT_FALSE(result);
            EXPECT_EQ(folder.Snapshot(), before);
        }
    }
}

// The info files of the ten types, written into one data folder, load as the
// discipline's lists.
TEST(TextResourcesGenerate, DisciplineLoadsTheInfoFiles)
{
    // One file per type, all in group 3 and each numbered by its own type id, so group 3 of every
    // list holds exactly that id.
    TestFolder folder;
    GenPutAll(folder, {{At(1, "C0000", 1), Cat({Head(), Dword(1), Dword(0), Byte(3), List({}), List({})})},
                    {At(2, "C0000", 2), File2(3, {}, {"a"})},
                    {At(3, "C0000", 3), File3(3, {})},
                    {At(4, "C0000", 4), File4(3)},
                    {At(7, "C0000", 7), File7(3, {}, "s")},
                    {At(12, "C0000", 12), File12(3, 5)},
                    {At(13, "C0000", 13), File13(3, 6)},
                    {At(15, "C0000", 15), File15(3, 7)},
                    {At(16, "C0000", 16), File16(3)},
                    {At(18, "C0000", 18), File18(3)}});
    for (const TypeWriter& w : kWriters) EXPECT_TRUE(w.generate(folder.WinFolder(), folder.WinFolder())) << w.type;
    const CResourceInfos infos(folder.WinFolder());
    struct Case {
        DWORD type;
        BYTE resourceByte;
    };
    // Types 12, 13 and 15 answer the part or item count written into their file (5, 6, 7); the
    // others answer 1.
    const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {7, 1}, {12, 5}, {13, 6}, {15, 7}, {16, 1}, {18, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        CResInfoList* list = infos.Find(c.type);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetResourceByte(c.type), c.resourceByte);
        CxArray<DWORD> ids;
        // The cast relies on every list found for these types deriving from CResPlainInfos.
        ASSERT_TRUE(static_cast<CResPlainInfos*>(list)->GetIds(3, &ids));
        ASSERT_EQ(ids.GetSize(), 1u);
        EXPECT_EQ(ids[0], c.type);
    }
}
