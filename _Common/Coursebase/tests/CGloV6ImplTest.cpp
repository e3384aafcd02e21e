/*
 * Tests of the glossary implementation. They cover saving and loading its twelve table and index
 * files in a temporary folder, on-demand reads of sounds and recognition data through the offset
 * indexes, and the rebuild of the sorted FN list and letters. They also cover record and
 * per-letter queries, media checks, and merging another glossary. GlossaryFiles gives each test
 * its own TestFolder and clears the shared sort language afterward. Expected bytes are built with
 * Le and SizeOf, so offsets follow from record sizes. FileFaults makes writes or commits fail part
 * way, and LargestAllocationDuring bounds the memory a load takes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CFile.h"
#include "CMemFile.h"
#include <functional>
#include "CGloTestSupport.h"
#include "AllocationWatch.h"
#include "CrcTestSupport.h"
#include "CxCRCFile2.h"
#include "FileFaults.h"

using namespace glotest;

namespace {

// Writes v as four little-endian bytes: Le(8) gives 08 00 00 00. Le(0xFFFFFFFF) is the index entry
// for an id that has no record.
std::string Le(DWORD v) { return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }

std::string HexImpl(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// Every Sound gets one entry in m_Bytes1, so a sound read back can be told from an empty one by
// GetSize.
CGloSound Sound(WORD id, BYTE kind, const char* text)
{
    CGloSound s(id);
    s.m_bKind = kind;
    s.m_strText1 = W(text);
    s.m_Bytes1.Add(7);
    return s;
}

CGloReco Reco(WORD id, BYTE kind, const char* text2)
{
    CGloReco r(id);
    r.m_bKind = kind;
    r.m_strText2 = W(text2);
    return r;
}

// Stored size of a record (archive with the given schema).
template <class Record>
size_t SizeOf(Record record, UINT schema = 2)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The default is schema 2, which the sound sizes in the set files saved in these tests match.
    ar.SetObjectSchema(schema);
    record.Serialize(ar);
    ar.Close();
    return static_cast<size_t>(file.GetLength());
}

std::string Ini(const TestFolder& folder) { return folder.Get("CRCFile.ini"); }

}  // namespace

class GlossaryFiles : public testing::Test {
protected:
    // m_SortLanguage is static and shared by every glossary. A nonzero value makes
    // BuildSortedLists refuse, so a test that leaves it set would break the tests after it.
    void TearDown() override { CGloV6::m_SortLanguage = 0; }
    TestFolder folder;
};

TEST_F(GlossaryFiles, SaveWritesTablesIndexesAndVersions)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    EXPECT_EQ(std::string(g.GetFolder().c_str()), std::string(folder.WinFolder().c_str()));
    AddWords(g, {"a", "b"});
    g.m_Sounds = {Sound(3, 4, "three"), Sound(5, 4, "five")};
    g.m_Recos = {Reco(5, 3, "r")};
    folder.MakeFolder("Q1/000");
    folder.MakeFolder("Q2/000");
    // Sound 5 gets media in Q1 and in Q2, sound 3 only in Q1. With qualities 1 and 2 both
    // requested, only sound 5 passes the media check.
    for (const char* media : {"Q1/000/05.swf", "Q2/000/05.swf", "Q1/000/03.swf"}) folder.Put(media, "x");
    CxByteArray qualities;
    qualities.Add(1);
    qualities.Add(2);
    RecordingNotifier notifier;
    ASSERT_TRUE(g.Save(true, &qualities));
    EXPECT_TRUE(notifier.texts.empty());
    for (const char* name : {"t_Glo_FNs.set", "t_Glo_Writings.set", "t_Glo_Links.set", "t_Glo_Cloud1600.set",
                             "t_Glo_Sounds.set", "t_Glo_Reco1600.set", "t_Glo_FNTranslations.set",
                             "t_Glo_Comments.set", "t_Glo_FNSorted.set", "t_Glo_FNLetter.set", "t_Glo_Sounds.idx",
                             "t_Glo_Reco1600.idx"})
        EXPECT_TRUE(folder.Has(name)) << name;
    const std::string ini = Ini(folder);
    EXPECT_NE(ini.find("Version_t_Glo_Sounds.idx=2\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Version_t_Glo_Reco1600.idx=2\r\n"), std::string::npos) << ini;
    // The plain key also matches inside the Version key. Different positions therefore show a
    // separate t_Glo_Sounds.idx= entry that comes before the Version entry.
    EXPECT_NE(ini.find("t_Glo_Sounds.idx="), ini.find("Version_t_Glo_Sounds.idx="));
    // Sounds 3 and 5: only 5 has its media in both qualities.
    const std::string none = Le(0xFFFFFFFF);
    // The index has one entry per id, starting at id 0. Ids 0 to 4 hold the no-record marker, id 3
    // included. Id 5 points past the 8-byte header and sound 3's record: 8 + SizeOf(sound 3).
    // Sound 3 is still in the table, as the next size check shows.
    EXPECT_EQ(HexImpl(folder.Get("t_Glo_Sounds.idx")),
              HexImpl(none + none + none + none + none + Le(DWORD(8 + SizeOf(Sound(3, 4, "three"))))));
    EXPECT_EQ(folder.Get("t_Glo_Sounds.set").size(), 8 + SizeOf(Sound(3, 4, "three")) + SizeOf(Sound(5, 4, "five")));
    // 24 bytes is six four-byte entries, for ids 0 to 5, ending at reco 5.
    EXPECT_EQ(folder.Get("t_Glo_Reco1600.idx").size(), 24u);
}

TEST_F(GlossaryFiles, EmptyTablesAndSavesWithoutIndex)
{
    CGloV6Impl g;
    g.SetFolder(folder.WinFolder());
    ASSERT_TRUE(g.Save(true, nullptr));
    // An empty sound table is version 2 followed by a record count of 0.
    EXPECT_EQ(HexImpl(folder.Get("t_Glo_Sounds.set")), HexImpl(Le(2) + Le(0)));
    EXPECT_TRUE(folder.Has("t_Glo_Sounds.idx"));
    // A save with the index writes an empty index when there are no sounds.
    EXPECT_EQ(folder.Get("t_Glo_Sounds.idx").size(), 0u);
    // Without index the older index goes: it would no longer match.
    g.m_Sounds = {Sound(1, 4, "s")};
    ASSERT_TRUE(g.Save(false, nullptr));
    EXPECT_FALSE(folder.Has("t_Glo_Sounds.idx"));
    EXPECT_FALSE(folder.Has("t_Glo_Reco1600.idx"));
    EXPECT_NE(Ini(folder).find("Version_t_Glo_Sounds.idx=2"), std::string::npos);
    CGloV6Impl back;
    ASSERT_TRUE(back.Load(folder.Win()));
    EXPECT_EQ(back.m_Sounds.size(), 1u);
    // Without an index the whole table is read into m_Sounds, and no offsets are kept.
    EXPECT_TRUE(back.m_SoundOffsets.empty());
    // A table read in full answers from its records.
    EXPECT_TRUE(back.HasSound(1));
    EXPECT_FALSE(back.HasSound(2));
}

TEST_F(GlossaryFiles, LoadWithIndexesLeavesSoundsOnDisk)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    AddWords(g, {"b", "a"});
    g.m_Sounds = {Sound(1, 4, "one"), Sound(2, 0, "two")};
    g.m_Recos = {Reco(1, 3, "x|y")};
    g.m_Links = {Link(1000, 7, 1)};
    ASSERT_TRUE(g.Save(true, nullptr));

    struct Case {
        const char* name;
        const char* soundVersion;  // null: the entry removed
        bool ok;
        LONG version;
    };
    const Case cases[] = {
        {"from the INI", "2", true, 2},
        {"missing entry", nullptr, true, 1},
        {"99", "99", true, 99},
        {"100 refused", "100", false, 2},
    };
    const std::string ini = Ini(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = ini;
        // Each case rewrites only the Version line of the saved INI. 28 is the length of
        // "Version_t_Glo_Sounds.idx=2\r\n".
        const size_t at = text.find("Version_t_Glo_Sounds.idx=2\r\n");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 28, c.soundVersion ? std::string("Version_t_Glo_Sounds.idx=") + c.soundVersion + "\r\n" : "");
        folder.Put("CRCFile.ini", text);
        CGloV6Impl back;
        EXPECT_EQ(back.Load(folder.Win()), c.ok);
        // A missing entry gives version 1, and 99 is taken as written. With 100 the load fails and
        // the version reads 2.
        EXPECT_EQ(back.m_SoundVersion, c.version);
        EXPECT_TRUE(back.m_Sounds.empty());
        EXPECT_EQ(back.m_Writings.size(), 2u);
        if (!c.ok) {
            // After a refusal the translations stay empty while the writings asserted above are
            // kept, so Load stops between those two tables.
            EXPECT_TRUE(back.m_FNTranslations.empty());
            continue;
        }
        EXPECT_TRUE(back.m_Recos.empty());
        // Three offsets, for ids 0 to 2.
        EXPECT_EQ(back.m_SoundOffsets.size(), 3u);
        CGloSound sound;
        EXPECT_TRUE(back.GetSound(1, sound));
        EXPECT_EQ(N(sound.m_strText1), "one");
        EXPECT_EQ(sound.m_Bytes1.GetSize(), 1u);
        // Sound 2 is not available (kind 0): the index has no entry for it.
        EXPECT_FALSE(back.GetSound(2, sound));
        EXPECT_FALSE(back.HasSound(2));
        EXPECT_EQ(back.HasSound(1), true);
        CGloReco reco;
        EXPECT_TRUE(back.GetRecoText(1, reco, true));
        // The "|" in the stored reco text comes back as ";" from GetRecoText.
        EXPECT_EQ(N(reco.m_strText2), "x;y");
        EXPECT_TRUE(back.HasReco(1));
        EXPECT_TRUE(back.HasSoundAndReco(1));
    }
    folder.Put("CRCFile.ini", ini);
}

TEST_F(GlossaryFiles, StoredVersions)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    AddWords(g, {"a"});
    ASSERT_TRUE(g.Save(true, nullptr));
    std::filesystem::remove(folder.Linux("CRCFile.ini"));
    const std::string writings = folder.Get("t_Glo_Writings.set");
    struct Case {
        DWORD version;
        bool ok;
    };
    // With the INI removed, the first DWORD of the writing table is the version being tested. The
    // rest of the file is the saved bytes.
    const Case cases[] = {{0, true}, {1, true}, {99, true}, {100, false}, {0xFFFFFFFF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        folder.Put("t_Glo_Writings.set", Le(c.version) + writings.substr(4));
        CGloV6Impl back;
        EXPECT_EQ(back.Load(folder.Win()), c.ok);
        EXPECT_EQ(back.m_FNs.size(), 1u);
        // A refused writing table leaves m_Writings empty, but the FNs read before it stay loaded.
        EXPECT_EQ(back.m_Writings.size(), c.ok ? 1u : 0u);
        EXPECT_EQ(back.m_Links.empty(), true);
    }
}

TEST_F(GlossaryFiles, IndexFileShapes)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    ASSERT_TRUE(g.Save(true, nullptr));
    struct Case {
        const char* name;
        std::string idx;
        size_t offsets;
    };
    // A 10-byte index gives two offsets and drops the two trailing bytes. An empty index or one
    // shorter than a single entry gives none, and Load still succeeds either way.
    const Case cases[] = {
        {"10 bytes", Le(8) + Le(0xFFFFFFFF) + Bytes({1, 2}), 2},
        {"empty", "", 0},
        {"3 bytes", Bytes({1, 2, 3}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("t_Glo_Sounds.idx", c.idx);
        CGloV6Impl back;
        EXPECT_TRUE(back.Load(folder.Win()));
        EXPECT_EQ(back.m_SoundOffsets.size(), c.offsets);
    }
}

// Ids are 16-bit: a damaged index longer than 65536 entries is read only that
// far, not into memory whole.
TEST_F(GlossaryFiles, OversizedIndexIsReadOnlyAsFarAsIdsGo)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    ASSERT_TRUE(g.Save(true, nullptr));
    folder.Put("t_Glo_Reco1600.idx", Le(8) + Le(0xFFFFFFFF));
    // The file grows to 2^30 bytes, room for 268435456 entries, far beyond the 65536 ids.
    std::filesystem::resize_file(folder.Linux("t_Glo_Reco1600.idx"), std::uintmax_t(1) << 30);  // sparse
    CGloV6Impl back;
    bool loaded = false;
    // The largest single allocation during the load must stay below 1 MiB, so the 1 GiB index is
    // never taken into memory whole.
    EXPECT_LT(LargestAllocationDuring([&] { loaded = back.Load(folder.Win()); }), size_t(1) << 20);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(back.m_RecoOffsets.size(), 65536u);
    EXPECT_EQ(back.m_RecoOffsets[0], 8u);
    EXPECT_EQ(back.m_RecoOffsets[1], 0xFFFFFFFFu);
    // Past the first eight bytes the file holds the zeros that the resize added, so the last kept
    // entry is 0.
    EXPECT_EQ(back.m_RecoOffsets[65535], 0u);
}

// An on-demand read takes the record form of the table's stored version.
TEST_F(GlossaryFiles, OnDemandReadsMatchTheFullRead)
{
    const std::vector<CGloSound> sounds = {Sound(2, 4, "two"), Sound(4, 4, "four"), Sound(5, 0, "five")};
    for (const DWORD version : {1u, 2u}) {
        SCOPED_TRACE(version);
        TestFolder f;
        CGloV6Impl g;
        g.SetFolder(f.Win());
        ASSERT_TRUE(g.Save(true, nullptr));
        // The sound table in the given version, with its index.
        std::string idx;
        // offset starts past the table's 8-byte header and grows by the SizeOf of each record in
        // the same version. next is the id of the next index entry to write.
        DWORD offset = 8;
        WORD next = 0;
        ASSERT_TRUE(SaveSetFile(f.Win("t_Glo_Sounds.set"), version, [&](CArchive& ar) {
            ar.SetObjectSchema(version);
            ar << DWORD(sounds.size());
            for (CGloSound s : sounds) {
                // Ids before this sound get the no-record marker. With sounds 2, 4 and 5 the index
                // reads: ids 0 and 1 absent, 2 at 8, 3 absent, 4 at 8 + size(sound 2), and 5 at
                // that plus size(sound 4).
                for (; next < s.m_wId; ++next) idx += Le(0xFFFFFFFF);
                idx += Le(offset);
                ++next;
                offset += static_cast<DWORD>(SizeOf(s, version));
                s.Serialize(ar);
            }
        }));
        f.Put("t_Glo_Sounds.idx", idx);
        CString iniPath, key;
        CxCRCFile2::GetCrcIniPath(f.Win("t_Glo_Sounds.idx"), iniPath, key);
        ASSERT_TRUE(
            CxCRCFile2::SaveMainValue(f.Win("t_Glo_Sounds.idx"), "Version_t_Glo_Sounds.idx", version == 1 ? "1" : "2"));

        CGloV6Impl onDisk;
        ASSERT_TRUE(onDisk.Load(f.Win()));
        ASSERT_TRUE(onDisk.m_Sounds.empty());
        CGloV6Impl full;
        full.SetFolder(f.Win());
        // full reads every sound into memory; three are asserted. It is the reference that each
        // on-demand answer is compared with.
        ASSERT_TRUE(full.SerializeSounds(true, true, nullptr));
        ASSERT_EQ(full.m_Sounds.size(), 3u);
        for (WORD id = 0; id <= 6; ++id) {
            SCOPED_TRACE(id);
            CGloSound a, b;
            const bool got = onDisk.GetSound(id, a);
            EXPECT_EQ(got, full.GetSound(id, b));
            // Sound 5 has kind 0 but is still returned, because the index written here has an
            // entry for it.
            EXPECT_EQ(got, id == 2 || id == 4 || id == 5);
            EXPECT_EQ(N(a.m_strText1), N(b.m_strText1));
            EXPECT_EQ(a.m_Bytes1.GetSize(), b.m_Bytes1.GetSize());
            // Version 2: the index says which records are there; version 1: their kind.
            if (version == 1) {
                EXPECT_EQ(onDisk.HasSound(id), full.HasSound(id));
            }
        }
    }
}

TEST_F(GlossaryFiles, OnDemandRefusalsAndLocks)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    g.m_Sounds = {Sound(1, 4, "one"), Sound(0xFFFF, 4, "last")};
    ASSERT_TRUE(g.Save(true, nullptr));
    CGloV6Impl back;
    ASSERT_TRUE(back.Load(folder.Win()));
    CGloSound sound;
    // Id 0 and id 0xFFFF are refused, although a sound with id 0xFFFF was saved.
    EXPECT_FALSE(back.GetSound(0, sound));
    EXPECT_FALSE(back.GetSound(0xFFFF, sound));
    EXPECT_TRUE(back.GetSound(1, sound));
    {
        CFile writer;
        ASSERT_TRUE(writer.Open(folder.Win("t_Glo_Sounds.set"), CFile::modeReadWrite | CFile::shareExclusive));
        // While another handle holds the table exclusively, the read fails. The output is reset to
        // id 0 and does not keep the earlier answer.
        EXPECT_FALSE(back.GetSound(1, sound));
        EXPECT_EQ(sound.m_wId, 0);
    }
    EXPECT_TRUE(back.GetSound(1, sound));
    // Offsets past the table, inside the header, or into a damaged record.
    const std::string table = folder.Get("t_Glo_Sounds.set");
    struct Case {
        const char* name;
        DWORD offset;
        bool ok;
    };
    // Only offset 8, the first record after the 8-byte header, reads. Offsets at or past the end,
    // inside the header, or two bytes before the end all fail.
    const Case cases[] = {
        {"the record", 8, true},
        {"past the end", static_cast<DWORD>(table.size()), false},
        {"far past the end", 0x7FFFFFF0, false},
        {"inside the header", 4, false},
        {"last bytes", static_cast<DWORD>(table.size() - 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only id 1's offset is set; id 0 keeps the no-record marker.
        back.m_SoundOffsets = {0xFFFFFFFF, c.offset};
        EXPECT_EQ(back.GetSound(1, sound), c.ok);
    }
}

TEST_F(GlossaryFiles, CodeCountPastTheEndFailsTheLoad)
{
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    ASSERT_TRUE(g.Save(true, nullptr));
    std::filesystem::remove(folder.Linux("CRCFile.ini"));
    // One FN claiming 0x40000000 grammatical categories.
    folder.Put("t_Glo_FNs.set", Le(2) + Le(1) + Bytes({1, 0, 1, 0, 1, 0, 1}) + Le(0x40000000) + Le(5));
    CGloV6Impl back;
    bool loaded = true;
    // The claimed count must not be allocated up front: the largest allocation stays below 1 MiB,
    // the load fails, and no FNs are kept.
    EXPECT_LT(LargestAllocationDuring([&] { loaded = back.Load(folder.Win()); }), size_t(1) << 20);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(back.m_FNs.empty());
}

// ---- Rebuild -----------------------------------------------------------------

TEST(CGloV6Impl, BuildSortedLists)
{
    struct Case {
        const char* name;
        const char* language;
        BYTE languageNumber;  // when not 0, used instead
        std::vector<const char*> writings;  // FN i + 1
        std::string sorted;
        std::string letters;  // "text,index,first,last;"
        std::string indexes;  // letter index of FN 1, 2, ...
    };
    // In the FRA case "Abri" (FN 3) sorts before "azur" (FN 1) whatever the case of its first
    // letter, giving 3 1 2. Letter A then spans positions 1 to 2 and B position 3.
    const Case cases[] = {
        {"A, A, B", "FRA", 0, {"azur", "bleu", "Abri"}, "3 1 2", "A,1,1,2;B,2,3,3;", "1 2 1"},
        // Outside the language table the writings order as stored.
        {"A, B, A", "", 200, {"apple", "banana", "|apple"}, "1 2 3", "A,1,1,1;B,2,2,2;A,3,3,3;", "1 2 3"},
        {"a missing writing heads the list", "FRA", 0, {"b", "c"}, "3 1 2", "B,1,2,2;C,2,3,3;", "1 2 0"},
        {"articles", "ANG", 0, {"the zoo", "to eat", "an apple"}, "3 2 1", "A,1,1,1;E,2,2,2;Z,3,3,3;", "3 2 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGloV6Impl g;
        g.m_Language = c.languageNumber ? c.languageNumber : Lang(c.language);
        AddWords(g, c.writings);
        // Here FN 3 is added without a writing. It heads the sorted list and gets letter index 0.
        if (std::string(c.name) == "a missing writing heads the list") g.m_FNs.insert(Fn(3));
        CGloFN other = Fn(9);
        other.m_bKind = 2;
        other.m_wLetterIndex = 77;
        // A kind-2 FN stays out of the sorted list and must keep its letter index of 77.
        g.m_FNs.insert(other);
        ASSERT_TRUE(g.BuildSortedLists());
        // The shared sort language is back to 0 once the rebuild ends.
        EXPECT_EQ(CGloV6::m_SortLanguage.load(), 0);
        EXPECT_EQ(SortedIds(g), c.sorted);
        std::string letters;
        for (const CGloLetter& l : g.m_Letters)
            letters += N(l.m_strText) + "," + std::to_string(l.m_wIndex) + "," + std::to_string(l.m_wFirstPosition) + "," +
                       std::to_string(l.m_wLastPosition) + ";";
        EXPECT_EQ(letters, c.letters);
        std::string indexes;
        for (const CGloFN& fn : g.m_FNs)
            if (fn.m_bKind == 1) indexes += (indexes.empty() ? "" : " ") + std::to_string(fn.m_wLetterIndex);
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(g.m_FNs.find(other)->m_wLetterIndex, 77);
    }
}

TEST(CGloV6Impl, BusyOrEmptyRebuilds)
{
    CGloV6Impl g;
    g.m_Language = Lang("FRA");
    AddWords(g, {"b", "a"});
    g.m_SortedFNs = {CGloSortedFN(5)};
    CGloV6::m_SortLanguage = 9;
    // A nonzero m_SortLanguage makes this rebuild refuse and return false.
    EXPECT_FALSE(g.BuildSortedLists());
    EXPECT_EQ(SortedIds(g), "0");
    CGloV6::m_SortLanguage = 0;
    // No writings: both lists come out empty, the letter indexes stay.
    CGloV6Impl empty;
    empty.m_Language = Lang("FRA");
    CGloFN fn = Fn(1);
    fn.m_wLetterIndex = 4;
    empty.m_FNs.insert(fn);
    empty.m_Letters = {CGloLetter(1)};
    EXPECT_TRUE(empty.BuildSortedLists());
    EXPECT_TRUE(empty.m_SortedFNs.empty());
    EXPECT_TRUE(empty.m_Letters.empty());
    EXPECT_EQ(empty.m_FNs.begin()->m_wLetterIndex, 4);
}

TEST(CGloV6Impl, ThreeHundredFNsSurviveTheRebuild)
{
    for (const BYTE language : {Lang("FRA"), BYTE(200)}) {
        SCOPED_TRACE(int(language));
        CGloV6Impl g;
        g.m_Language = language;
        std::vector<std::string> texts;
        // Many FNs share a writing; 100 of them are "la maison". All 300 must stay in the sorted
        // list, both for a table language and for language 200.
        for (int i = 0; i < 300; ++i) texts.push_back(i % 3 == 0 ? "la maison" : "mot" + std::to_string(i % 40));
        std::vector<const char*> writings;
        for (const std::string& t : texts) writings.push_back(t.c_str());
        AddWords(g, writings);
        ASSERT_TRUE(g.BuildSortedLists());
        EXPECT_EQ(g.m_SortedFNs.size(), 300u);
    }
}

// ---- Queries -----------------------------------------------------------------

TEST(CGloV6Impl, RecordQueries)
{
    CGloV6Impl g;
    AddWords(g, {"a", "b", "c", "d", "e"});
    CGloFN fn;
    // 0x10005 finds FN 5, so only the low 16 bits of the id are used.
    EXPECT_TRUE(g.GetFN(0x10005, fn));
    EXPECT_EQ(fn.m_wId, 5);
    fn.m_bLevel = 3;
    EXPECT_FALSE(g.GetFN(6, fn));
    // A failed GetFN resets its output, so the level set just before comes back as 0.
    EXPECT_EQ(fn.m_bLevel, 0);
    EXPECT_EQ(fn.m_wId, 0);
    EXPECT_EQ(N(g.GetFNWriting(2)), "b");
    EXPECT_TRUE(g.GetFNWriting(9).IsEmpty());

    std::vector<CGloFN> fns{Fn(1)};
    CGloV6::FNSet fnSet{Fn(1)};
    std::vector<CGloWriting> writings{CGloWriting(1)};
    std::vector<CGloReco> recos{CGloReco(1)};
    std::vector<CGloComment> comments{CGloComment(1)};
    std::vector<CGloFNTranslation> translations{CGloFNTranslation(1, 1)};
    std::vector<CGloSortedFN> sorted{CGloSortedFN(1)};
    // Each GetAll call returns false here and empties its output vector, which held one record.
    EXPECT_FALSE(g.GetAllFNs(fns));
    EXPECT_FALSE(g.GetAllFNsMap(fnSet));
    EXPECT_FALSE(g.GetAllWritings(writings));
    EXPECT_FALSE(g.GetAllRecos(recos));
    EXPECT_FALSE(g.GetAllComments(comments));
    EXPECT_FALSE(g.GetAllFNTranslations(translations));
    EXPECT_FALSE(g.GetAllSortedFNs(sorted));
    EXPECT_TRUE(fns.empty() && fnSet.empty() && writings.empty() && recos.empty() && comments.empty() &&
                translations.empty() && sorted.empty());
}

TEST(CGloV6Impl, GetLinks)
{
    struct Case {
        const char* name;
        bool empty;
        DWORD from;
        bool ok;
        std::string toIds;
    };
    // The links come from ids 10, 20 (three of them) and 30. From 15 lies in a gap and gives true
    // with no links; from 50 lies past them all and gives false. The three links from 20 come back
    // ordered by to id.
    const Case cases[] = {
        {"empty table", true, 1, false, ""},
        {"beyond every link", false, 50, false, ""},
        {"a gap", false, 15, true, ""},
        {"three by to id", false, 20, true, "1 2 9"},
        {"one", false, 10, true, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGloV6Impl g;
        if (!c.empty) g.m_Links = {Link(20, 9, 1), Link(10, 4, 1), Link(20, 1, 2), Link(30, 1, 1), Link(20, 2, 3)};
        // The output starts with a stray link, to show that GetLinks clears it.
        std::vector<CGloLink> links{CGloLink(7, 7)};
        EXPECT_EQ(g.GetLinks(c.from, links), c.ok);
        std::string to;
        for (const CGloLink& l : links) to += (to.empty() ? "" : " ") + std::to_string(l.m_dwToId);
        EXPECT_EQ(to, c.toIds);
    }
    CGloV6Impl g;
    g.m_Links = {Link(20, 9, 1)};
    CGloLink link;
    EXPECT_TRUE(g.GetLink(20, 9, link));
    EXPECT_EQ(link.m_wFNId, 1);
    EXPECT_FALSE(g.GetLink(20, 8, link));
}

TEST(CGloV6Impl, Comments)
{
    CGloV6Impl g;
    // Comment kinds 1, 2 and 3 of FN 1 are shown as (a), [b] and <c>, and kind 9 as [d]. The
    // display form leaves out kind 9. Kind 7 takes the trimmed text after "+", in braces, or the
    // whole text when there is no "+".
    g.m_Comments = {Comment(1, 3, "c"), Comment(1, 1, "a"), Comment(1, 9, "d"), Comment(1, 2, "b"),
                    Comment(2, 7, "x + y "), Comment(3, 7, "abc"), Comment(0, 1, "zero"), Comment(4, 7, " + ")};
    struct Case {
        const char* name;
        std::function<CxWString()> query;
        const char* text;
    };
    const Case cases[] = {
        {"all kinds", [&] { return g.GetComments(1); }, "(a) [b] <c> [d]"},
        {"display", [&] { return g.GetDisplayComments(1); }, "(a) [b] <c>"},
        {"kind 7 after +", [&] { return g.GetKind7Comment(2); }, "{y}"},
        {"kind 7 whole", [&] { return g.GetKind7Comment(3); }, "{abc}"},
        {"kind 7 empty after +", [&] { return g.GetKind7Comment(4); }, ""},
        {"no kind 7", [&] { return g.GetKind7Comment(1); }, ""},
        {"none", [&] { return g.GetComments(5); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(N(c.query()), c.text);
    }
    g.m_Comments.insert(Comment(1, 7, "e"));
    // Once a kind-7 comment is added, the display form shows it in parentheses after the others.
    EXPECT_EQ(N(g.GetDisplayComments(1)), "(a) [b] <c> (e)");
}

TEST(CGloV6Impl, Translations)
{
    struct Case {
        const char* language;
        std::u16string text;
    };
    // GetFNTranslationText replaces the 0x7F separator according to the language: " ; " for FRA,
    // "; " for ITA, ", " for GRE and a fullwidth comma for CHT. GetFNTranslation returns the raw
    // text.
    const Case cases[] = {{"FRA", u"a ; b"}, {"ITA", u"a; b"}, {"GRE", u"a, b"}, {"CHT", u"a\uFF0Cb"}};
    CGloV6Impl g;
    for (const Case& c : cases) {
        CGloFNTranslation t(Lang(c.language), 1);
        t.m_strText = u"a\x7f" u"b";
        g.m_FNTranslations.insert(t);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(g.GetFNTranslationText(1, Lang(c.language)), CxWString(c.text.c_str()));
        EXPECT_EQ(g.GetFNTranslation(1, Lang(c.language)), CxWString(u"a\x7f" u"b"));
    }
    EXPECT_TRUE(g.GetFNTranslationText(2, Lang("FRA")).IsEmpty());
    g.m_FNTranslations.insert(CGloFNTranslation(3, 0));
    std::vector<BYTE> languages{99};
    EXPECT_TRUE(g.GetTranslationLanguages(languages));
    // The earlier content, 99, is replaced and not appended to.
    EXPECT_EQ(languages, (std::vector<BYTE>{3, Lang("FRA"), Lang("GRE"), Lang("ITA"), Lang("CHT")}));
    EXPECT_TRUE(g.HasTranslationLanguage(Lang("ITA")));
    EXPECT_FALSE(g.HasTranslationLanguage(3));  // its one record has FN id 0
    EXPECT_FALSE(g.HasTranslationLanguage(4));
}

namespace {

// FNs 1..6 in letters A (1, 2), B (3, 4), C (5, 6) with levels 1..3.
void Letters(CGloV6Impl& g)
{
    g.m_Language = Lang("FRA");
    // FN 2, "\xe9cole", gets its own fourth letter, E, so the full letter lists read [1][3 4][5
    // 6][2].
    AddWords(g, {"abc", "\xe9" "cole", "bac", "bus", "car", "cou"});
    for (WORD id = 1; id <= 6; ++id) {
        CGloFN fn = *g.m_FNs.find(CGloFN(id));
        // Levels cycle 1, 2, 3: FNs 1 and 4 are level 1, 2 and 5 level 2, 3 and 6 level 3. Odd ids
        // get flag 2, each FN gets family 50300 + id, and only FNs 5 and 6 get category 50001.
        fn.m_bLevel = static_cast<BYTE>((id - 1) % 3 + 1);
        fn.m_bFlag = id % 2 ? 2 : 0;
        fn.m_SemFamilies = {DWORD(50300 + id)};
        if (id >= 5) fn.m_GramCategories = {50001};
        // Set elements cannot be changed in place, so each one is erased and reinserted. FNs order
        // by id, so erase finds the record by its id.
        g.m_FNs.erase(fn);
        g.m_FNs.insert(fn);
    }
    ASSERT_TRUE(g.BuildSortedLists());
    g.m_Links = {Link(100, 1, 1), Link(100, 2, 4), Link(200, 1, 5)};
}

std::string Lists(const CGloV6::LetterLists& lists)
{
    std::string out;
    for (const auto& list : lists) {
        out += "[";
        for (size_t i = 0; i < list.size(); ++i) out += (i ? " " : "") + std::to_string(list[i]);
        out += "]";
    }
    return out;
}

}  // namespace

TEST(CGloV6Impl, LevelsAndFamilies)
{
    CGloV6Impl g;
    Letters(g);
    CGloFN hidden(40);
    hidden.m_bLevel = 9;
    g.m_FNs.insert(hidden);
    std::vector<BYTE> levels;
    EXPECT_TRUE(g.GetLevels(levels, 0, 0));
    EXPECT_EQ(levels, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_TRUE(g.GetLevels(levels, 100, 0));
    EXPECT_EQ(levels, (std::vector<BYTE>{1}));
    std::vector<DWORD> families;
    EXPECT_TRUE(g.GetSemanticFamilies(families, 100, 200));
    EXPECT_EQ(families, (std::vector<DWORD>{50301, 50305}));
    CGloV6Impl empty;
    EXPECT_FALSE(empty.GetLevels(levels, 0, 0));
}

TEST(CGloV6Impl, PerLetterLists)
{
    CGloV6Impl g;
    Letters(g);
    struct Case {
        const char* name;
        std::function<bool(CGloV6::LetterLists&)> query;
        bool ok;
        std::string lists;
    };
    // The expected lists follow from the levels and links set up in Letters. A reversed range 3 to
    // 1 keeps only level 3, while a from level of 0 keeps every level. The links from 100 and 200
    // name FNs 1, 4 and 5.
    const Case cases[] = {
        {"all", [&](auto& l) { return g.GetFNsByLetter(l, 0, 0, 0, 0, 0); }, true, "[1][3 4][5 6][2]"},
        {"levels 3 to 1: only 3", [&](auto& l) { return g.GetFNsByLetter(l, 0, 0, 3, 1, 0); }, true, "[][3][6][]"},
        {"levels 0 to 2: all", [&](auto& l) { return g.GetFNsByLetter(l, 0, 0, 0, 2, 0); }, true, "[1][3 4][5 6][2]"},
        {"levels 1 to 2", [&](auto& l) { return g.GetFNsByLetter(l, 0, 0, 1, 2, 0); }, true, "[1][4][5][2]"},
        {"one letter", [&](auto& l) { return g.GetFNsByLetter(l, 0, 0, 0, 0, 2); }, true, "[][3 4][][]"},
        {"category 5", [&](auto& l) { return g.GetFNsByLetter(l, 0, 1, 0, 0, 0); }, true, "[][][5 6][]"},
        {"family", [&](auto& l) { return g.GetFNsByLetter(l, 50303, 0, 0, 0, 0); }, true, "[][3][][]"},
        {"family group", [&](auto& l) { return g.GetFNsByLetter(l, 50300, 0, 0, 0, 0); }, true, "[1][3 4][5 6][2]"},
        {"linked", [&](auto& l) { return g.GetLinkedFNsByLetter(l, 100, 200, 0, 0, 0, 0, 0); }, true, "[1][4][5][]"},
        {"linked without from id 1 links", [&](auto& l) { return g.GetLinkedFNsByLetter(l, 300, 200, 0, 0, 0, 0, 0); },
         false, ""},
        {"find ECOLE", [&](auto& l) { return g.FindFNs(l, W("ECOLE"), 0, 0); }, true, "[][][][2]"},
        {"find cole, prefix", [&](auto& l) { return g.FindFNs(l, W("cole"), 0, 1); }, true, "[][][][]"},
        {"find cole anywhere", [&](auto& l) { return g.FindFNs(l, W("cole"), 0, 0); }, true, "[][][][2]"},
        {"find \xc9" "C, prefix", [&](auto& l) { return g.FindFNs(l, W("\xc9" "C"), 0, 1); }, true, "[][][][2]"},
        {"find empty", [&](auto& l) { return g.FindFNs(l, CxWString(), 0, 0); }, false, ""},
        {"find with category 5", [&](auto& l) { return g.FindFNs(l, W("c"), 1, 0); }, true, "[][][5 6][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run starts from {{9}}, to show that every call replaces the lists; a false result
        // leaves them empty.
        CGloV6::LetterLists lists{{9}};
        EXPECT_EQ(c.query(lists), c.ok);
        EXPECT_EQ(Lists(lists), c.lists);
    }
    std::vector<CGloLetter> letters;
    EXPECT_TRUE(g.GetLetters(letters));
    EXPECT_EQ(letters.size(), 4u);
    CGloLetter letter;
    // Letter indexes start at 1. Index 4 is E, and 5 is past the four letters.
    EXPECT_TRUE(g.GetLetter(4, letter));
    EXPECT_EQ(N(letter.m_strText), "E");
    EXPECT_FALSE(g.GetLetter(5, letter));
}

// A letter index past the letters names no list: the FN is skipped.
TEST(CGloV6Impl, LetterIndexPastTheLetters)
{
    CGloV6Impl g;
    Letters(g);
    CGloFN fn = *g.m_FNs.find(CGloFN(3));
    // 60000 is past the four letters, so FN 3 drops out of the B list and the others stay where
    // they were.
    fn.m_wLetterIndex = 60000;
    g.m_FNs.erase(fn);
    g.m_FNs.insert(fn);
    CGloV6::LetterLists lists;
    EXPECT_TRUE(g.GetFNsByLetter(lists, 0, 0, 0, 0, 0));
    EXPECT_EQ(Lists(lists), "[1][4][5 6][2]");
    EXPECT_TRUE(g.GetLinkedFNsByLetter(lists, 100, 0, 0, 0, 0, 0, 0));
    // The last search matches abc, bac and bus; FN 3 (bac) is skipped again, leaving [1][4].
    EXPECT_TRUE(g.FindFNs(lists, W("b"), 0, 0));
    EXPECT_EQ(Lists(lists), "[1][4][][]");
}

TEST(CGloV6Impl, SoundFilesAndMediaCheck)
{
    TestFolder folder;
    CGloV6Impl g;
    g.SetFolder(folder.Win());
    folder.MakeFolder("Q1/012");
    folder.Put("Q1/012/34.swf", "x");
    CxByteArray one, both;
    one.Add(1);
    both.Add(1);
    both.Add(2);
    struct Case {
        const char* name;
        WORD id;
        BYTE kind;
        const CxByteArray* qualities;
        bool passes;
    };
    // Only Q1/012/34.swf exists, and id 1234 maps to folder 012 and file 34. So 1234 passes with
    // quality 1 and fails once quality 2 is also asked for. Kind 0 and ids 0 and 65535 never pass.
    const Case cases[] = {
        {"kind 4, Q1", 1234, 4, &one, true},   {"kind 4, Q1 and Q2", 1234, 4, &both, false},
        {"no list", 1234, 4, nullptr, true},   {"kind 0", 1234, 0, nullptr, false},
        {"id 0", 0, 4, nullptr, false},        {"id 65535", 65535, 4, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.SoundFilesExist(Sound(c.id, c.kind, ""), c.qualities), c.passes);
    }
    g.m_SoundVersion = 1;
    // With m_SoundVersion 1, a kind-0 sound passes even with both qualities asked. A reco of kind
    // 3 passes and one of kind 4 does not.
    EXPECT_TRUE(g.SoundFilesExist(Sound(5, 0, ""), &both));
    EXPECT_FALSE(g.RecoFilesExist(Reco(5, 4, ""), nullptr));
    EXPECT_TRUE(g.RecoFilesExist(Reco(5, 3, ""), nullptr));

    // Paths from the gateway's pattern.
    g.m_SoundVersion = 2;
    g.m_SoundPathPattern = folder.WinFolder() + "Q%d\\%03d\\%02d.swf";
    // Id 1234 gets offset 8 and 1233 keeps the no-record marker, so only 1234 yields a path.
    g.m_SoundOffsets.assign(1235, 0xFFFFFFFF);
    g.m_SoundOffsets[1234] = 8;
    EXPECT_EQ(std::string(g.GetSoundFile(1234, 1).c_str()), std::string(folder.Win("Q1\\012\\34.swf").c_str()));
    EXPECT_EQ(std::string(g.GetSoundFile(1233, 1).c_str()), "");
    // A pattern that does not take the three numbers yields no path.
    g.m_SoundPathPattern = folder.WinFolder() + "%s\\%d";
    EXPECT_EQ(std::string(g.GetSoundFile(1234, 1).c_str()), "");
    // Sounds in memory answer from their records and the media file.
    g.m_SoundPathPattern = folder.WinFolder() + "Q%d\\%03d\\%02d.swf";
    g.m_Sounds = {Sound(1234, 4, "")};
    EXPECT_EQ(std::string(g.GetSoundFile(1234, 1).c_str()), std::string(folder.Win("Q1\\012\\34.swf").c_str()));
    // There is no Q2 file for this sound, so quality 2 gives an empty path.
    EXPECT_EQ(std::string(g.GetSoundFile(1234, 2).c_str()), "");
    g.SetFolder("");
    EXPECT_EQ(std::string(g.GetFolder().c_str()), "");
}

namespace {

CGloCloud Cloud(WORD id, const char* text)
{
    CGloCloud c(id);
    c.m_strText = W(text);
    return c;
}

// A glossary of the given words (ids from first), one sound per word and the
// clouds, saved with its index into folder.
void SaveGlossary(const TestFolder& folder, WORD first, const std::vector<const char*>& words,
                  const std::vector<CGloCloud>& clouds)
{
    CGloV6Impl g;
    g.m_Language = Lang("ITA");
    g.SetFolder(folder.Win());
    WORD id = first;
    for (const char* text : words) {
        g.m_FNs.insert(Fn(id));
        CGloWriting w(id);
        w.m_strText = W(text);
        g.m_Writings.insert(w);
        g.m_Sounds.insert(Sound(id, 4, text));
        // Every word gets a link from id 100, so after a merge the link count shows how many words
        // were added.
        g.m_Links.insert(Link(100, id, id));
        ++id;
    }
    g.m_Clouds.insert(clouds.begin(), clouds.end());
    ASSERT_TRUE(g.BuildSortedLists());
    ASSERT_TRUE(g.Save(true, nullptr));
}

std::string Writings(const CGloV6Impl& g)
{
    std::string out;
    for (const CGloWriting& w : g.m_Writings) out += std::to_string(w.m_wId) + "=" + N(w.m_strText) + " ";
    return out;
}

std::string SoundIds(const CGloV6Impl& g)
{
    std::string out;
    for (const CGloSound& s : g.m_Sounds) out += std::to_string(s.m_wId) + " ";
    return out;
}

}  // namespace

// Another glossary's records join this one's (ours win on equal ids), the
// sorted lists are rebuilt and everything is saved with the index, also the
// sounds that this glossary kept on disk behind its index.
TEST_F(GlossaryFiles, MergeAddsTheOtherGlossary)
{
    TestFolder source;
    // Both glossaries have an id 2: ours is "cane" and the source's is "zebra". Ours wins, and the
    // source's id 3, "banana", is added. The clouds match, so the merge is allowed.
    SaveGlossary(source, 2, {"zebra", "banana"}, {Cloud(1, "cloud")});
    SaveGlossary(folder, 1, {"mela", "cane"}, {Cloud(1, "cloud")});

    CGloV6Impl g;
    g.m_Language = Lang("ITA");
    ASSERT_TRUE(g.Load(folder.Win()));
    ASSERT_TRUE(g.m_Sounds.empty());  // behind the index
    RecordingNotifier notifier;
    // error is preset so the test can see that a success leaves it as it was.
    CString error("untouched");
    ASSERT_TRUE(g.MergeGlossary(source.Win(), &error));
    EXPECT_EQ(std::string(error.c_str()), "untouched");
    EXPECT_TRUE(notifier.texts.empty());
    EXPECT_EQ(Writings(g), "1=mela 2=cane 3=banana ");
    // In ITA order banana, cane, mela sort as FNs 3, 2, 1.
    EXPECT_EQ(SortedIds(g), "3 2 1");
    EXPECT_EQ(g.m_Letters.size(), 3u);

    CGloV6Impl back;
    ASSERT_TRUE(back.Load(folder.Win()));
    EXPECT_EQ(Writings(back), "1=mela 2=cane 3=banana ");
    EXPECT_EQ(SortedIds(back), "3 2 1");
    EXPECT_EQ(back.m_Links.size(), 3u);
    for (WORD id : {1, 2, 3}) EXPECT_TRUE(back.HasSound(id)) << id;
    CGloSound sound;
    ASSERT_TRUE(back.GetSound(2, sound));
    EXPECT_EQ(N(sound.m_strText1), "cane");  // ours, not the source's zebra
    ASSERT_TRUE(back.GetSound(3, sound));
    EXPECT_EQ(N(sound.m_strText1), "banana");
}

// A refused merge and a save that fails half way leave the folder byte for
// byte as it was, and the tables too.
TEST_F(GlossaryFiles, FailedMergeChangesNothing)
{
    TestFolder same, other, empty;
    SaveGlossary(same, 2, {"zebra", "banana"}, {Cloud(1, "cloud")});
    SaveGlossary(other, 2, {"zebra"}, {Cloud(1, "nuvola")});
    SaveGlossary(folder, 1, {"mela", "cane"}, {Cloud(1, "cloud")});

    struct Case {
        const char* name;
        const TestFolder* source;
        std::function<void()> fault;
        const char* error;
    };
    const Case cases[] = {
        {"two clouds", &other, [] {}, "The two clouds are not the same."},
        {"no source glossary", &empty, [] {}, "Cannot load the source glossary."},
        {"every commit refused after the third", &same, [] { FileFaults::FailCommitsAfter(3); },
         "Cannot save the destination glossary."},
        {"disk full", &same, [] { FileFaults::FailWritesAfter(200); }, "Cannot save the destination glossary."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGloV6Impl g;
        g.m_Language = Lang("ITA");
        ASSERT_TRUE(g.Load(folder.Win()));
        // The folder bytes and the in-memory tables are recorded before each attempt; after the
        // failure both must match.
        const auto before = folder.Snapshot();
        const std::string tables = Writings(g) + SortedIds(g) + SoundIds(g);
        const size_t offsets = g.m_SoundOffsets.size();
        TestClock clock;
        RecordingNotifier notifier;
        // The fault is armed just before the merge and turned off right after, so the load before
        // and the checks after run without it.
        c.fault();
        CString error;
        EXPECT_FALSE(g.MergeGlossary(c.source->Win(), &error));
        FileFaults::Off();
        EXPECT_EQ(std::string(error.c_str()), c.error);
        ASSERT_FALSE(notifier.texts.empty());
        // The same error text is both returned and given to the notifier last.
        EXPECT_EQ(notifier.texts.back(), c.error);
        EXPECT_EQ(folder.Snapshot(), before);
        EXPECT_EQ(Writings(g) + SortedIds(g) + SoundIds(g), tables);
        EXPECT_EQ(g.m_SoundOffsets.size(), offsets);
    }
}
