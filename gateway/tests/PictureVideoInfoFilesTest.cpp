/*
 * Runs the seven info writers (types 8, 9, 17, 19, 20, 1003 and 1006) over folders of resource
 * files built with the byte helpers. Each written r*.ari file is compared byte for byte with bytes
 * put together here, then read back through CResourceInfos or the type's own loader. Every case
 * gets a fresh TestFolder, so cases share no files. PvGroupBytes and PvByteIndex rebuild the
 * writers' layouts, and PvPrefix cuts a file short so that it fails to load. The last two tests
 * walk kPvWriters so that every writer goes through the same steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CResCulturalCardInfos.h"
#include "CResMedia1006Infos.h"
#include "CResPatchWorkInfos.h"
#include "CResPicturePositionsInfos.h"
#include "CResPictureWordAssociationInfos.h"
#include "CResVideoPictureInfos.h"
#include "CResVideoQuestionsInfos.h"
#include "CResourceInfos.h"
#include "FileFaults.h"
#include "PictureVideoBytes.h"
#include "TestFolder.h"

// Names of this file's own, apart from the other test files of the program.
namespace picvid_info_test {

using ars::Byte;
using ars::Cat;
using ars::CxArr;
using ars::Dword;
using ars::Tagged;
using ars::Text;
using ars::Wcp;
using media::Put;
using media::ResourceFile;
using picvid::CulturalCard;
using picvid::DwordBytes;
using picvid::Media1006;
using picvid::PatchWork;
using picvid::PicturePositions;
using picvid::PictureWordAssociation;
using picvid::Questions;
using picvid::Ref;
using picvid::RefBytes;
using picvid::VideoPicture;

using PvInfoFiles = std::vector<std::pair<std::string, Bytes>>;
using PvGroups = std::vector<std::pair<BYTE, std::vector<DWORD>>>;
using PvGenerator = bool (*)(const CString&, const CString&);

// Pairs a resource type with the writer of its info file, so that table-driven tests can loop over
// all writers.
struct PvWriter {
    DWORD type;
    PvGenerator generate;
};

// One entry per type; the shared-folder test and the failure test run each entry.
const PvWriter kPvWriters[] = {
    {8, CResVideoQuestionsInfos::Generate},       {9, CResPictureWordAssociationInfos::Generate},
    {17, CResCulturalCardInfos::Generate},        {19, CResPicturePositionsInfos::Generate},
    {20, CResPatchWorkInfos::Generate},           {1003, CResVideoPictureInfos::Generate},
    {1006, CResMedia1006Infos::Generate},
};

void PvPutAll(const TestFolder& folder, const PvInfoFiles& files)
{
    // Writes each relative path with its bytes. An empty list leaves the folder empty, which is
    // what the "no file" cases rely on.
    for (const auto& [rel, bytes] : files) Put(folder, rel, bytes);
}

std::string PvInfoName(DWORD type)
{
    // The name is 12 characters plus the terminator, so 16 bytes hold any type of up to seven
    // digits; snprintf cuts anything longer.
    char name[16];
    // Type 8 gives r0000008.ari and type 1003 gives r0001003.ari.
    std::snprintf(name, sizeof name, "r%07u.ari", unsigned(type));
    return name;
}

// The groups as the writers store them: count, sorted flag 0, the keys
// (grow-by 20), each group's numbers (grow-by 0).
Bytes PvGroupBytes(const PvGroups& groups)
{
    // An empty collection is only the count and the flag, 5 bytes, with no key array at all.
    Bytes out = Cat({Dword(DWORD(groups.size())), Byte(0)});
    if (groups.empty()) return out;
    Bytes keys;
    // Each group key is a single byte, which is why the key array uses element size 1.
    for (const auto& g : groups) keys.push_back(g.first);
    out = Cat({out, CxArr(1, DWORD(groups.size()), 20, keys)});
    // The number arrays follow in the same order as the keys, each array with grow-by 0.
    for (const auto& g : groups) out = Cat({out, CxArr(4, DWORD(g.second.size()), 0, DwordBytes(g.second))});
    return out;
}

// A byte index: the numbers, then a byte per number (grow-by 0 both).
Bytes PvByteIndex(const std::vector<DWORD>& numbers, const Bytes& values)
{
    // Both arrays have one entry per number, duplicates included, so the byte at position i
    // belongs to the number at position i.
    return Cat({CxArr(4, DWORD(numbers.size()), 0, DwordBytes(numbers)), CxArr(1, DWORD(values.size()), 0, values)});
}

// Keeps the first n bytes; the tests cut files this way so that reading them fails.
Bytes PvPrefix(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)); }

}  // namespace picvid_info_test

namespace picvid_info_test {

// r0000008.ari and r0000009.ari, byte for byte, with their readers' answers.
TEST(PictureVideoInfoFiles, IndexedWriters)
{
    // Paths of type-8 and type-9 resource files, by course folder and number.
    const auto file8 = [](DWORD course, DWORD number) { return ResourceFile(course, 8, number); };
    const auto file9 = [](DWORD course, DWORD number) { return ResourceFile(course, 9, number); };
    // A two-question file with its last byte removed, so it no longer loads.
    const Bytes cut8 = PvPrefix(Questions(2), Questions(2).size() - 1);
    const Ref picture{2, 9, 1};
    struct Case {
        const char* name;
        DWORD type;
        PvInfoFiles files;
        PvGroups groups;
        std::vector<DWORD> ids;
        Bytes values;
        bool result;
    };
    // Groups are listed in the order their keys are first met, and ids and values in scan order.
    // 300 questions give the byte 44 because only the low byte is kept: 300 − 256 = 44. A file
    // that fails to load, or that carries another type id (9 in the type-8 folder), is left out
    // and turns the result false, while the other files' entries are still written.
    const Case cases[] = {
        {"8: no file", 8, {}, {}, {}, {}, true},
        {"8: group bytes 7, 3, 7 give keys 7, 3; question counts",
         8, {{file8(0, 1), Questions(1, 7)}, {file8(0, 2), Questions(2, 3)}, {file8(0, 3), Questions(0, 7)}},
         {{7, {1, 3}}, {3, {2}}}, {1, 2, 3}, {1, 2, 0}, true},
        {"8: 300 questions give 44", 8, {{file8(0, 9), Questions(300, 1)}}, {{1, {9}}}, {9}, {44}, true},
        {"8: the same number in two course folders is listed twice, without its course",
         8, {{file8(0, 5), Questions(1, 2)}, {file8(3, 5), Questions(4, 2)}}, {{2, {5, 5}}}, {5, 5}, {1, 4}, true},
        {"8: files that fail to load are left out, the file still written",
         8, {{file8(0, 1), cut8}, {file8(0, 2), Questions(1)}, {file8(0, 3), picvid::VideoQuestions({}, {}, 0, 9)}},
         {{0, {2}}}, {2}, {1}, false},
        {"9: no file", 9, {}, {}, {}, {}, true},
        {"9: one string gives 1, none 0, several 1",
         9, {{file9(0, 1), PictureWordAssociation(picture, {"a"}, 4)},
             {file9(0, 2), PictureWordAssociation(picture, {}, 4)},
             {file9(1, 3), PictureWordAssociation(picture, {"a", "b"}, 6)}},
         {{4, {1, 2}}, {6, {3}}}, {1, 2, 3}, {1, 0, 1}, true},
        {"9: a file that fails to load is left out",
         9, {{file9(0, 1), PvPrefix(PictureWordAssociation(picture), 30)}, {file9(0, 2), PictureWordAssociation(picture)}},
         {{0, {2}}}, {2}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PvPutAll(folder, c.files);
        // Only types 8 and 9 occur in these cases.
        const PvGenerator generate = c.type == 8 ? CResVideoQuestionsInfos::Generate : CResPictureWordAssociationInfos::Generate;
        EXPECT_EQ(generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // The info file is the group collection followed directly by the byte index.
        const Bytes want = Cat({PvGroupBytes(c.groups), PvByteIndex(c.ids, c.values)});
        EXPECT_EQ(folder.Get(PvInfoName(c.type)), Text(want));
        if (c.files.empty()) {
            // With no files the size is the 5 bytes of the empty group collection plus 24 for the
            // two empty arrays.
            EXPECT_EQ(want.size(), 29u);
        }
        const CResourceInfos table(folder.WinFolder());
        CResInfoList* list = table.Find(c.type);
        // The list for the type must exist even when no resource file was scanned.
        ASSERT_NE(list, nullptr);
        CxArray<DWORD> ids;
        // Key 0 asks for every number, so the count includes duplicates such as 5 listed twice.
        EXPECT_TRUE(static_cast<CResPlainInfos*>(list)->GetIds(0, &ids));
        EXPECT_EQ(ids.GetSize(), c.ids.size());
        if (c.type == 8) {
            for (size_t i = 0; i < c.ids.size(); ++i) {
                // The first position of a number answers.
                size_t first = 0;
                while (c.ids[first] != c.ids[i]) ++first;
                // For a number listed twice, the value at its first position answers: number 5
                // with counts 1 and 4 gives 1.
                EXPECT_EQ(list->GetResourceByte(c.ids[i]), c.values[first]);
            }
            // A number missing from the index answers 0.
            EXPECT_EQ(list->GetResourceByte(0x12345), 0);
        } else {
            CResPictureWordAssociationInfos infos;
            // Type 9's index is checked by loading its info file directly and storing the index
            // again.
            ASSERT_TRUE(infos.Load(folder.Win(PvInfoName(9))));
            EXPECT_EQ(Store(infos.m_Index), PvByteIndex(c.ids, c.values));
        }
    }
}

// The plain writers of types 17, 19 and 20: the numbers grouped by group byte.
TEST(PictureVideoInfoFiles, PlainWriters)
{
    struct Case {
        const char* name;
        DWORD type;
        PvGenerator generate;
        PvInfoFiles files;
        PvGroups groups;
        bool result;
    };
    // In the 17 case the scan visits course 0's numbers 2 then 4 and then course 2's number 1.
    // That makes key 1 come first and key 9 hold 4, 1. In the 19 case the file with type id 20 is
    // dropped and the result is false, while course 1's number 1 still lands in group 0.
    const Case cases[] = {
        {"17: no file", 17, CResCulturalCardInfos::Generate, {}, {}, true},
        {"17: keys in the order met",
         17, CResCulturalCardInfos::Generate,
         {{ResourceFile(0, 17, 4), CulturalCard({}, {}, 9)}, {ResourceFile(0, 17, 2), CulturalCard({{1, {2}}}, {}, 1)},
          {ResourceFile(2, 17, 1), CulturalCard({}, {}, 9)}},
         {{1, {2}}, {9, {4, 1}}}, true},
        {"19: no file", 19, CResPicturePositionsInfos::Generate, {}, {}, true},
        {"19: a file of another type left out",
         19, CResPicturePositionsInfos::Generate,
         {{ResourceFile(0, 19, 1), PicturePositions(5, {1}, 3)}, {ResourceFile(0, 19, 2), PicturePositions(5, {}, 3, {}, 0, 20)},
          {ResourceFile(1, 19, 1), PicturePositions(6, {}, 0)}},
         {{3, {1}}, {0, {1}}}, false},
        {"20: no file", 20, CResPatchWorkInfos::Generate, {}, {}, true},
        {"20: groups", 20, CResPatchWorkInfos::Generate,
         {{ResourceFile(0, 20, 8), PatchWork({{{2, 1008, 1}, u"a"}}, 200)}, {ResourceFile(0, 20, 9), PatchWork({}, 0)}},
         {{200, {8}}, {0, {9}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PvPutAll(folder, c.files);
        EXPECT_EQ(c.generate(folder.WinFolder(), folder.WinFolder()), c.result);
        // Plain writers store only the group collection, without any byte index.
        EXPECT_EQ(folder.Get(PvInfoName(c.type)), Text(PvGroupBytes(c.groups)));
        const CResourceInfos table(folder.WinFolder());
        CResInfoList* list = table.Find(c.type);
        ASSERT_NE(list, nullptr);
        // Plain lists answer 1 for number 1 even with no files, so this byte does not come from
        // the scanned files.
        EXPECT_EQ(list->GetResourceByte(1), 1);
        for (const auto& [key, numbers] : c.groups) {
            // Key 0 is skipped here because it would return every number rather than this group's.
            if (key == 0) continue;  // group 0 asks for every number
            CxArray<DWORD> ids;
            EXPECT_TRUE(static_cast<CResPlainInfos*>(list)->GetIds(key, &ids));
            // Compares the array's memory with the encoded numbers, so both the values and their
            // order must match.
            EXPECT_EQ(Bytes(reinterpret_cast<const BYTE*>(ids.GetData()),
                            reinterpret_cast<const BYTE*>(ids.GetData() + ids.GetSize())),
                      DwordBytes(numbers));
        }
    }
}

// r0001006.ari: the numbers of the files in scan order, the files not opened.
TEST(PictureVideoInfoFiles, PicturesWithPositions)
{
    struct Case {
        const char* name;
        PvInfoFiles files;
        std::vector<DWORD> numbers;
    };
    // Numbers come course folder by course folder, in number order within a folder: 1 and 3 of
    // course 0, then 2 of course 2. Garbage bytes, an empty file and a file with type id 1003 are
    // listed all the same.
    const Case cases[] = {
        {"no file", {}, {}},
        {"7 in C0000 and C0001 listed twice",
         {{ResourceFile(0, 1006, 7), Media1006({})}, {ResourceFile(1, 1006, 7), Media1006({})}}, {7, 7}},
        {"files that do not load are listed too",
         {{ResourceFile(0, 1006, 3), Bytes{1, 2, 3}}, {ResourceFile(0, 1006, 1), Media1006({}, {}, 0, u"", {}, 1003)},
          {ResourceFile(2, 1006, 2), Bytes{}}},
         {1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PvPutAll(folder, c.files);
        // The writer answers true in every case here, even with files that do not load.
        EXPECT_TRUE(CResMedia1006Infos::Generate(folder.WinFolder(), folder.WinFolder()));
        // The info file is just the number array with grow-by 0.
        EXPECT_EQ(folder.Get(PvInfoName(1006)), Text(CxArr(4, DWORD(c.numbers.size()), 0, DwordBytes(c.numbers))));
        CResMedia1006Infos infos;
        ASSERT_TRUE(infos.Load(folder.Win(PvInfoName(1006))));
        EXPECT_EQ(infos.m_Infos.GetSize(), c.numbers.size());
        EXPECT_NE(CResourceInfos(folder.WinFolder()).Find(1006), nullptr);
    }
}

// r0001003.ari: one entry per number with the title and picture of the file
// met last and the languages of the first paragraph's translations.
TEST(PictureVideoInfoFiles, VideosWithParagraphs)
{
    // A paragraph whose translations' keys have this grow-by.
    const auto paragraph = [](const Bytes& languages, DWORD growBy) {
        Bytes texts;
        for (size_t i = 0; i < languages.size(); ++i) texts = Cat({texts, Wcp(u"t")});
        // Translations collection: count and flag 0, then, only when there are languages, the
        // one-byte language keys with the given grow-by and one text per language.
        Bytes translations = Cat({Dword(DWORD(languages.size())), Byte(0)});
        if (!languages.empty()) translations = Cat({translations, CxArr(1, DWORD(languages.size()), growBy, languages), texts});
        return Cat({Tagged(u"p"), translations});
    };
    const auto video = [&](const std::vector<Bytes>& paragraphs, const Ref& picture, const std::u16string& title,
                           WORD codePage = 1252) {
        // A type-1003 file with the video reference {3, 1003, 1}, the title in the given code
        // page, and the picture reference.
        return Cat({picvid::Head(), Dword(1003), picvid::List(paragraphs), RefBytes({3, 1003, 1}), Wcp(title, codePage),
                    RefBytes(picture)});
    };
    // One expected info entry: number, title with its code page, picture reference, and language
    // keys with their grow-by.
    struct Entry {
        DWORD number;
        std::u16string title;
        WORD codePage;
        Ref picture;
        Bytes languages;
        DWORD growBy;
    };
    const auto entries = [](const std::vector<Entry>& list) {
        Bytes out = Cat({Dword(DWORD(list.size())), Byte(0)});
        if (list.empty()) return out;
        std::vector<DWORD> numbers;
        for (const Entry& e : list) numbers.push_back(e.number);
        // Count, flag 0 and the numbers with grow-by 20, then title, picture and languages for
        // each entry in turn.
        out = Cat({out, CxArr(4, DWORD(list.size()), 20, DwordBytes(numbers))});
        for (const Entry& e : list)
            out = Cat({out, Wcp(e.title, e.codePage), RefBytes(e.picture),
                       CxArr(1, DWORD(e.languages.size()), e.growBy, e.languages)});
        return out;
    };
    // p6's id differs from its file's number, which shows that the entry keeps the picture
    // reference as stored.
    const Ref p5{2, 1003, 5}, p6{2, 1003, 0x00100006};
    // Only the first paragraph's languages {7, 2} with grow-by 9 reach the entry; the second
    // paragraph's {4} with grow-by 20 is dropped.
    const Bytes two = video({paragraph({7, 2}, 9), paragraph({4}, 20)}, p5, u"Zwei");
    struct Case {
        const char* name;
        PvInfoFiles files;
        std::vector<Entry> entries;
        bool result;
    };
    // Each title keeps its own code page, such as 1250 for "Eins". For number 2 met in courses 0
    // and 1, the later title and picture win. The languages {7, 2} from the first file stay,
    // although the later file has no paragraph. A cut file or one with type id 1006 drops out and
    // turns the result false.
    const Case cases[] = {
        {"no file", {}, {}, true},
        {"languages of the first paragraph with their grow-by; no paragraph: empty languages",
         {{ResourceFile(0, 1003, 2), two}, {ResourceFile(0, 1003, 1), video({}, p6, u"Eins", 1250)}},
         {{1, u"Eins", 1250, p6, {}, 0}, {2, u"Zwei", 1252, p5, {7, 2}, 9}}, true},
        {"the same number twice: the title and picture of the file met last, the languages kept",
         {{ResourceFile(0, 1003, 2), two}, {ResourceFile(1, 1003, 2), video({}, p6, u"Letzte")}},
         {{2, u"Letzte", 1252, p6, {7, 2}, 9}}, true},
        {"a file that fails to load is left out, the file still written",
         {{ResourceFile(0, 1003, 1), PvPrefix(two, two.size() - 1)}, {ResourceFile(0, 1003, 2), two},
          {ResourceFile(0, 1003, 3), VideoPicture({}, {}, {}, u"", {}, 1006)}},
         {{2, u"Zwei", 1252, p5, {7, 2}, 9}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        PvPutAll(folder, c.files);
        EXPECT_EQ(CResVideoPictureInfos::Generate(folder.WinFolder(), folder.WinFolder()), c.result);
        EXPECT_EQ(folder.Get(PvInfoName(1003)), Text(entries(c.entries)));
        const CResourceInfos table(folder.WinFolder());
        auto* list = static_cast<CResVideoPictureInfos*>(table.Find(1003));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->m_Infos.GetCount(), c.entries.size());
        for (DWORD i = 0; i < list->m_Infos.GetCount(); ++i) {
            EXPECT_EQ(list->m_Infos.GetKeyAt(i), c.entries[i].number);
            // The loaded entry keeps the picture id but no path.
            EXPECT_EQ(list->m_Infos.GetAt(i)->m_Picture.m_dwMediaId, c.entries[i].picture.id);
            EXPECT_TRUE(list->m_Infos.GetAt(i)->m_Picture.m_strPath.IsEmpty());
        }
    }
}

// The scan folder as the destination, as the package export calls it, and
// the info files of the seven types loaded as one discipline's lists.
TEST(PictureVideoInfoFiles, SameFolderAndDisciplineLists)
{
    // The destination is the scanned folder itself. Each file's number equals its type, and every
    // grouped file uses group 5, so each list can be checked through its type alone.
    TestFolder folder;
    PvPutAll(folder, {{ResourceFile(0, 8, 8), Questions(3, 5)},
                      {ResourceFile(0, 9, 9), PictureWordAssociation({2, 9, 1}, {"s"}, 5)},
                      {ResourceFile(0, 17, 17), CulturalCard({}, {}, 5)},
                      {ResourceFile(0, 19, 19), PicturePositions(1, {}, 5)},
                      {ResourceFile(0, 20, 20), PatchWork({}, 5)},
                      {ResourceFile(0, 1003, 1003), picvid::Paragraphs(1)},
                      {ResourceFile(0, 1006, 1006), Media1006({})}});
    for (const PvWriter& w : kPvWriters) {
        SCOPED_TRACE("type " + std::to_string(w.type));
        EXPECT_TRUE(w.generate(folder.WinFolder(), folder.WinFolder()));
        // Written again over the old one.
        EXPECT_TRUE(w.generate(folder.WinFolder(), folder.WinFolder()));
        EXPECT_TRUE(folder.Has(PvInfoName(w.type)));
    }
    const CResourceInfos infos(folder.WinFolder());
    struct Case {
        DWORD type;
        BYTE resourceByte;
    };
    // Type 8's byte is its question count, 3; the other grouped types answer 1.
    const Case cases[] = {{8, 3}, {9, 1}, {17, 1}, {19, 1}, {20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        CResInfoList* list = infos.Find(c.type);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetResourceByte(c.type), c.resourceByte);
        CxArray<DWORD> ids;
        // Group 5 holds exactly the single file's number, which equals the type.
        ASSERT_TRUE(static_cast<CResPlainInfos*>(list)->GetIds(5, &ids));
        ASSERT_EQ(ids.GetSize(), 1u);
        EXPECT_EQ(ids[0], c.type);
    }
    auto* videos = static_cast<CResVideoPictureInfos*>(infos.Find(1003));
    ASSERT_NE(videos, nullptr);
    ASSERT_EQ(videos->m_Infos.GetCount(), 1u);
    EXPECT_EQ(videos->m_Infos.GetKeyAt(0), 1003u);
    auto* pictures = static_cast<CResMedia1006Infos*>(infos.Find(1006));
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->m_Infos.GetSize(), 1u);
    EXPECT_EQ(pictures->m_Infos[0], 1006u);
}

// A writer that cannot save leaves the destination as it was.
TEST(PictureVideoInfoFiles, FailureWritesNothing)
{
    for (const PvWriter& w : kPvWriters) {
        for (int fault = 0; fault < 3; ++fault) {
            SCOPED_TRACE("type " + std::to_string(w.type) + ", fault " + std::to_string(fault));
            TestFolder folder;
            // A source file that is not a resource, and an old info file in out that no fault may
            // touch.
            Put(folder, ResourceFile(0, w.type, 1), "not a resource");
            folder.MakeFolder("out");
            folder.Put("out/" + PvInfoName(w.type), "old");
            const auto before = folder.Snapshot();
            CString dest = folder.Win("out");
            // Fault 0 points at a destination folder that was never created.
            if (fault == 0) dest = folder.Win("missing");
            // Faults 1 and 2 switch on injected write or commit failures with the counts given.
            if (fault == 1) FileFaults::FailWritesAfter(2);
            if (fault == 2) FileFaults::FailCommitsAfter(0);
            const bool result = w.generate(folder.WinFolder(), dest);
            // Faults are switched off before any expectation, so a failing check cannot leave them
            // on for the next writer.
            FileFaults::Off();
            // Every writer answers false here, type 1006 included, although it answers true for
            // source files that merely do not load.
            EXPECT_FALSE(result);
            // The whole tree, out's old file included, must be exactly as before the call.
            EXPECT_EQ(folder.Snapshot(), before);
        }
    }
}

}  // namespace picvid_info_test
