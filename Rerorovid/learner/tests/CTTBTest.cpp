/*
 * Tests the TTB table readers and writers against exact file bytes, damaged and truncated files,
 * failing writes and allocation limits. Small fixtures built in memory (SmallTable, SmallCounts,
 * SmallMatching) are paired with their expected byte images. TtbConcat joins those images into
 * whole files, and TtbText turns them into the strings that TestFolder stores and returns. Each
 * load test first fills its target with other content, so a successful load must replace it and a
 * failed one must leave it equal to a default-constructed object. Save tests check the written
 * bytes, reload them, and check that a failed write leaves the earlier file as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "CTTBDetailedData.h"
#include "CTTBElementCounts.h"
#include "CTTBLessonSetData.h"
#include "CTTBMatchingGoalData.h"
#include "FileFaults.h"
#include "TestFolder.h"

namespace {

using T = CCompetence::TYPE;
using Lessons = std::vector<DWORD>;

// Copies the bytes one for one into a string, so a byte image can be compared with, or written
// through, TestFolder's string-based file access.
std::string TtbText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The first vector is taken by value, so the result is a fresh vector with the second one
// appended, the way a file is built from a header followed by its sections.
Bytes TtbConcat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two lexical records and one grammar record, inserted out of order.
CTTBDetailedData SmallTable()
{
    // FN 7 is added before FN 3, yet kSmallTable lists FN 3 first, so saving must order lexical
    // records by FN rather than by insertion.
    CTTBDetailedData table;
    table.AddLexRecord(7, 2, CCompetence::CO_LEX);
    table.AddGramRecord(120305, CCompetence::CE_GRAM);
    table.AddLexRecord(3, 9, CCompetence::EE_LEX_ORTHO);
    return table;
}

// Byte image of SmallTable as written after the version: each section opens with a four-byte
// little-endian count, and every lexical and grammar record takes five bytes.
const Bytes kSmallTable{
    0x02, 0, 0, 0,                 // lexical records
    0x03, 0, 0x09, 0, 0x00,        // FN 3, form 9, type 0
    0x07, 0, 0x02, 0, 0x05,        // FN 7, form 2, type 5
    0x01, 0, 0, 0,                 // grammar records
    0xF1, 0xD5, 0x01, 0, 0x07,     // key 120305, type 7
};

// Lexical count {type 2: {level 3: 5}} and per family {120000: {type 2: {level 3: 1}}}.
CTTBElementCounts SmallCounts()
{
    // The four maps are set independently: the lexical total of 5 sits next to a family count of
    // 1, and the getters must return each value as stored.
    CTTBElementCounts counts;
    counts.m_LexCounts[CCompetence::CE_LEX][3] = 5;
    counts.m_LexSemFamCounts[120000][CCompetence::CE_LEX][3] = 1;
    counts.m_GramCatCounts[3000000][CCompetence::CO_GRAM][2] = 4;
    counts.m_GramCounts[CCompetence::CO_GRAM][2] = 9;
    return counts;
}

// Expected output of Store(SmallCounts()), one line per map in the order written; the same image
// is spliced into the lesson-set and matching-goal file images.
const Bytes kSmallCounts{
    0x01, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0x03, 0x05, 0,                          // lexical
    0x01, 0, 0, 0, 0xC0, 0xD4, 0x01, 0, 0x01, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0x03, 0x01, 0,  // per family
    0x01, 0, 0, 0, 0x09, 0x01, 0, 0, 0, 0x02, 0x09, 0,                          // grammatical
    0x01, 0, 0, 0, 0xC0, 0xC6, 0x2D, 0, 0x01, 0, 0, 0, 0x09, 0x01, 0, 0, 0, 0x02, 0x04, 0,  // per category
};

CTTBMatchingGoalData SmallMatching()
{
    // Serves both as the saved fixture and as the expected result of a successful load; both sets
    // are given in descending order, so the file must store them sorted.
    CTTBMatchingGoalData data;
    data.m_FNs = {9, 5};
    data.m_SPs = {1203, 77};
    data.m_ElementCounts = SmallCounts();
    data.m_DetailedData = SmallTable();
    return data;
}

// Load compares this date with the one in the file; its four bytes appear little-endian in the
// matching header as 0x01, 0, 0, 0x40.
const CTime kTtbDate(0x40000001);

}  // namespace

TEST(CTTBDetailedData, FileBytesAndVersions)
{
    TestFolder folder;
    CTTBDetailedData table = SmallTable();
    ASSERT_TRUE(table.Save(folder.Win("LDD1.ttb")));
    // The saved file is the version word 3 followed by kSmallTable.
    const Bytes file = TtbConcat({0x03, 0, 0, 0}, kSmallTable);
    EXPECT_EQ(folder.Get("LDD1.ttb"), TtbText(file));

    // result is what Load returns; loaded says whether the table must then equal SmallTable, and
    // if not it must equal an empty table.
    struct Case { const char* name; std::string bytes; bool result; bool loaded; };
    // Versions 2 and 3 are read, while versions 1 and 4 return true with an empty table. A missing
    // or truncated file returns false: 12 bytes stops inside the first lexical record, and 18
    // stops right after the lexical section.
    const Case cases[] = {
        {"version 3", TtbText(file), true, true},
        {"version 2", "\x02" + TtbText(file).substr(1), true, true},
        {"version 1", "\x01" + TtbText(file).substr(1), true, false},
        {"version 4", "\x04" + TtbText(file).substr(1), true, false},
        {"missing", "", false, false},
        {"version only", TtbText({3, 0, 0, 0}), false, false},
        {"cut in a record", TtbText(file).substr(0, 12), false, false},
        {"cut before the grammar records", TtbText(file).substr(0, 18), false, false},
        {"one byte short", TtbText(file).substr(0, file.size() - 1), false, false},
    };
    for (const Case& c : cases) {
        TestFolder f;
        if (!c.bytes.empty()) f.Put("LDD.ttb", c.bytes);
        // The extra record makes the starting content differ from SmallTable, so a successful load
        // must replace what the table held rather than add to it, and a failed one must clear it.
        CTTBDetailedData loaded = SmallTable();
        loaded.AddLexRecord(1, 1, CCompetence::CE_LEX);
        EXPECT_EQ(loaded.Load(f.Win("LDD.ttb")), c.result) << c.name;
        EXPECT_EQ(loaded, c.loaded ? SmallTable() : CTTBDetailedData()) << c.name;
    }
}

TEST(CTTBDetailedData, Queries)
{
    CTTBDetailedData table;
    // FN 10 gets forms 1 and 2 as type 2 and form 2 again as type 5, giving a count of 2 for type
    // 2 and 1 for type 5.
    table.AddLexRecord(10, 1, CCompetence::CE_LEX);
    table.AddLexRecord(10, 2, CCompetence::CE_LEX);
    table.AddLexRecord(10, 2, CCompetence::CO_LEX);
    table.AddLexRecord(11, 1, CCompetence::CE_LEX);
    table.AddLexRecord(9, 1, CCompetence::CE_LEX);
    // Grammar keys are grouped by key / 100: 120300, 120350 and 120399 fall in sub-point 1203,
    // 120299 in 1202 and 120400 in 1204.
    for (DWORD key : {120299u, 120300u, 120350u, 120399u, 120400u}) table.AddGramRecord(key, CCompetence::CE_GRAM);
    table.AddGramRecord(120351, CCompetence::EE_GRAM);
    table.AddGramRecord(4, CCompetence::CE_GRAM);  // 42949673 x 100 wraps to 4 in 32 bits

    struct Count { const char* name; DWORD id; T type; WORD count; bool gram; };
    // Sub-point 1203 has three type-7 keys, because 120351 is type 6. Key 4 is found only through
    // sub-point 0, never through 42949673, whose x 100 wraps to 4.
    const Count counts[] = {
        {"forms of FN 10, type 2", 10, CCompetence::CE_LEX, 2, false},
        {"forms of FN 10, type 5", 10, CCompetence::CO_LEX, 1, false},
        {"FN 10, type 0", 10, CCompetence::EE_LEX_ORTHO, 0, false},
        {"FN 12", 12, CCompetence::CE_LEX, 0, false},
        {"sub-point 1203, type 7", 1203, CCompetence::CE_GRAM, 3, true},
        {"sub-point 1203, type 6", 1203, CCompetence::EE_GRAM, 1, true},
        {"sub-point 1204, type 7", 1204, CCompetence::CE_GRAM, 1, true},
        {"sub-point 1202, type 7", 1202, CCompetence::CE_GRAM, 1, true},
        {"sub-point beyond 32-bit keys", 42949673, CCompetence::CE_GRAM, 0, true},
        {"sub-point 0", 0, CCompetence::CE_GRAM, 1, true},
    };
    for (const Count& c : counts) {
        // Lexical ids are narrowed to WORD because CountLexRecords and HasLexRecord take a WORD
        // FN.
        const WORD got = c.gram ? table.CountGramRecords(c.id, c.type) : table.CountLexRecords(WORD(c.id), c.type);
        EXPECT_EQ(got, c.count) << c.name;
    }

    const T ce = CCompetence::CE_LEX;
    const T co = CCompetence::CO_LEX;
    const T gram = CCompetence::CE_GRAM;
    const T ee = CCompetence::EE_GRAM;
    // A null type matches a record of any type; a non-null type must match exactly.
    struct Has { const char* name; DWORD id; WORD form; const T* type; bool has; bool gram; };
    // Grammar lookups take the whole key and ignore form, so 120351 matches only through its own
    // record, and 120352 matches nothing although its neighbours exist.
    const Has has[] = {
        {"FN 10 form 1 any type", 10, 1, nullptr, true, false},
        {"FN 10 form 1 type 2", 10, 1, &ce, true, false},
        {"FN 10 form 1 type 5", 10, 1, &co, false, false},
        {"FN 10 form 3", 10, 3, nullptr, false, false},
        {"FN 11 form 2", 11, 2, nullptr, false, false},
        {"FN 12", 12, 1, nullptr, false, false},
        {"key 120350 any type", 120350, 0, nullptr, true, true},
        {"key 120350 type 7", 120350, 0, &gram, true, true},
        {"key 120350 type 6", 120350, 0, &ee, false, true},
        {"key 120351 any type", 120351, 0, nullptr, true, true},
        {"key 120352", 120352, 0, nullptr, false, true},
    };
    for (const Has& h : has) {
        const bool got = h.gram ? table.HasGramRecord(h.id, h.type) : table.HasLexRecord(WORD(h.id), h.form, h.type);
        EXPECT_EQ(got, h.has) << h.name;
    }

    CTTBDetailedData other;
    other.AddLexRecord(10, 1, CCompetence::CE_LEX);        // already held
    other.AddLexRecord(10, 1, CCompetence::EE_LEX_SEMAN);  // differs by type only
    other.AddGramRecord(120300, CCompetence::CO_GRAM);     // differs by type only
    // Merge adds a record only when FN, form and type (or key and type) together are new. The
    // record already held is skipped and the two that differ only by type are added, so each list
    // grows by exactly one.
    CTTBDetailedData merged = table;
    merged.Merge(other);
    EXPECT_EQ(merged.GetLexRecords().size(), table.GetLexRecords().size() + 1);
    EXPECT_EQ(merged.GetGramRecords().size(), table.GetGramRecords().size() + 1);
    EXPECT_TRUE(merged.HasLexRecord(10, 1, &ce));
    const T semantic = CCompetence::EE_LEX_SEMAN;
    EXPECT_TRUE(merged.HasLexRecord(10, 1, &semantic));
    const T oral = CCompetence::CO_GRAM;
    EXPECT_TRUE(merged.HasGramRecord(120300, &oral));
    EXPECT_TRUE(merged.HasGramRecord(120300, &gram));
}

TEST(CTTBElementCounts, GettersAndBytes)
{
    // Store must produce exactly kSmallCounts. Each getter returns 0 for a family, category, type
    // or level that was never set, including on an empty object.
    const CTTBElementCounts counts = SmallCounts();
    EXPECT_EQ(Store(counts), kSmallCounts);
    struct Case { const char* name; WORD got; WORD want; };
    const Case cases[] = {
        {"lex", counts.GetLexCount(CCompetence::CE_LEX, 3), 5},
        {"lex, other level", counts.GetLexCount(CCompetence::CE_LEX, 4), 0},
        {"lex, other type", counts.GetLexCount(CCompetence::CO_LEX, 3), 0},
        {"family", counts.GetLexSemFamCount(120000, CCompetence::CE_LEX, 3), 1},
        {"family, other family", counts.GetLexSemFamCount(130000, CCompetence::CE_LEX, 3), 0},
        {"family, other type", counts.GetLexSemFamCount(120000, CCompetence::CO_LEX, 3), 0},
        {"family, other level", counts.GetLexSemFamCount(120000, CCompetence::CE_LEX, 2), 0},
        {"gram", counts.GetGramCount(CCompetence::CO_GRAM, 2), 9},
        {"gram, other level", counts.GetGramCount(CCompetence::CO_GRAM, 3), 0},
        {"gram, other type", counts.GetGramCount(CCompetence::CE_GRAM, 2), 0},
        {"category", counts.GetGramCatCount(3000000, CCompetence::CO_GRAM, 2), 4},
        {"category, other category", counts.GetGramCatCount(4000000, CCompetence::CO_GRAM, 2), 0},
        {"category, other type", counts.GetGramCatCount(3000000, CCompetence::CE_GRAM, 2), 0},
        {"category, other level", counts.GetGramCatCount(3000000, CCompetence::CO_GRAM, 1), 0},
        {"empty", CTTBElementCounts().GetGramCatCount(3000000, CCompetence::CO_GRAM, 2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CTTBLessonSetData, RoundTrip)
{
    TestFolder folder;
    CTTBLessonSetData set;
    // Lessons go in as 300, 100, 200, but the expected bytes hold a count of 3 followed by 100 and
    // 200 first, so they are saved in ascending order.
    set.m_LessonNums = {300, 100, 200};
    set.m_DetailedData = SmallTable();
    set.m_ElementCounts = SmallCounts();
    ASSERT_TRUE(set.Save(folder.Win("LSD0.ttb")));
    // Lesson-set layout: version 3, then the lesson count and numbers, then the table body, then
    // the counts; the trailing empty concat adds nothing.
    const Bytes want = TtbConcat(TtbConcat(TtbConcat({0x03, 0, 0, 0, 0x03, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0, 0x2C, 0x01, 0, 0},
                                            kSmallTable),
                                     kSmallCounts),
                              {});
    EXPECT_EQ(folder.Get("LSD0.ttb"), TtbText(want));
    CTTBLessonSetData loaded;
    ASSERT_TRUE(loaded.Load(folder.Win("LSD0.ttb")));
    EXPECT_EQ(loaded, set);
    // Saving the loaded set must reproduce the first file byte for byte.
    ASSERT_TRUE(loaded.Save(folder.Win("LSD1.ttb")));
    EXPECT_EQ(folder.Get("LSD1.ttb"), folder.Get("LSD0.ttb"));

    // Damaged: each cut of the file fails and leaves the set empty.
    for (size_t cut = 4; cut < want.size(); cut += 3) {
        // Cuts start at 4 bytes, only the version, step by 3 and never reach the full size, so
        // every file is incomplete.
        TestFolder f;
        f.Put("LSD.ttb", TtbText(want).substr(0, cut));
        CTTBLessonSetData damaged = set;
        EXPECT_FALSE(damaged.Load(f.Win("LSD.ttb"))) << cut;
        EXPECT_EQ(damaged, CTTBLessonSetData()) << cut;
    }
}

TEST(CTTBSerializedData, DamagedCountsAllocateNothing)
{
    struct Case { const char* name; Bytes bytes; };
    // Each count claims far more entries than the bytes that follow. Load must fail while its
    // largest allocation stays under 64 KiB, so space cannot be reserved from the count before the
    // remaining length is checked.
    const Case cases[] = {
        {"lexical count 0xFFFFFFFF", {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"lexical count 2^31 - 1", {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5}},
        {"grammar count 2^28", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}},
    };
    for (const Case& c : cases) {
        TestFolder f;
        f.Put("LDD.ttb", TtbText(c.bytes));
        CTTBDetailedData table;
        bool loaded = true;
        const size_t largest = LargestAllocationDuring([&] { loaded = table.Load(f.Win("LDD.ttb")); });
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_TRUE(table.IsEmpty()) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
    }
    // The lesson-set reader gets the same check on its lesson count.
    const Bytes lessons{3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    TestFolder f;
    f.Put("LSD.ttb", TtbText(lessons));
    CTTBLessonSetData set;
    bool loaded = true;
    const size_t largest = LargestAllocationDuring([&] { loaded = set.Load(f.Win("LSD.ttb")); });
    EXPECT_FALSE(loaded);
    EXPECT_LT(largest, 64u * 1024);
}

TEST(CTTBSerializedData, FailedSaveKeepsTheOldFile)
{
    TestFolder folder;
    CTTBDetailedData table = SmallTable();
    ASSERT_TRUE(table.Save(folder.Win("LDD1.ttb")));
    const std::string old = folder.Get("LDD1.ttb");
    CTTBDetailedData other;
    other.AddGramRecord(1, CCompetence::CO_GRAM);
    // Writes fail after 0 and after 6 bytes, that is at once and partway through. Each time Save
    // returns false, the old file keeps its bytes and no other file is left in the folder.
    for (ULONGLONG after : {0ull, 6ull}) {
        FileFaults::FailWritesAfter(after);
        EXPECT_FALSE(other.Save(folder.Win("LDD1.ttb"))) << after;
        FileFaults::Off();
        EXPECT_EQ(folder.Get("LDD1.ttb"), old) << after;
        EXPECT_EQ(folder.List(), std::vector<std::string>{"LDD1.ttb"}) << after;
    }
    // A shorter table leaves nothing of the longer one behind.
    ASSERT_TRUE(CTTBDetailedData().Save(folder.Win("LDD1.ttb")));
    // An empty table is twelve bytes, the version and two zero counts, and no bytes of the longer
    // table may remain after them.
    EXPECT_EQ(folder.Get("LDD1.ttb"), TtbText({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(table.Save(folder.Win("none\\LDD1.ttb")));
}

TEST(CTTBMatchingGoalData, FileAndStaleFiles)
{
    TestFolder folder;
    CTTBMatchingGoalData data = SmallMatching();
    const Lessons lessons{1, 2, 3};
    ASSERT_TRUE(data.Save(folder.Win(), kTtbDate, &lessons));
    // Header: version 5, the date, the lesson count, then lessons 1, 2, 3 in the order passed to
    // Save.
    const Bytes head{0x05, 0, 0, 0, 0x01, 0, 0, 0x40, 0x03, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    // FN count, then FNs 5 and 9 as two-byte values; sub-point count, then 77 and 1203 as
    // four-byte values, each set ascending.
    const Bytes sets{0x02, 0, 0, 0, 0x05, 0, 0x09, 0, 0x02, 0, 0, 0, 0x4D, 0, 0, 0, 0xB3, 0x04, 0, 0};
    // Unlike the lesson-set file, here the counts come before the table.
    const Bytes whole = TtbConcat(TtbConcat(TtbConcat(head, sets), kSmallCounts), kSmallTable);
    EXPECT_EQ(folder.Get("MatchingG.ttb"), TtbText(whole));

    const Lessons reordered{1, 3, 2};
    const Lessons fewer{1, 2};
    struct Case {
        const char* name;
        std::string file;  // "" missing
        CTime date;
        const Lessons* lessons;
        bool result;
        bool loaded;
    };
    // A file whose date, lesson list or version does not match returns true with empty data so the
    // caller can rebuild it. A different lesson order or a null list counts as a mismatch, and a
    // missing file is treated the same way.
    const Case cases[] = {
        {"same date and lessons", TtbText(whole), kTtbDate, &lessons, true, true},
        {"lessons in another order", TtbText(whole), kTtbDate, &reordered, true, false},
        {"fewer lessons", TtbText(whole), kTtbDate, &fewer, true, false},
        {"no lessons given", TtbText(whole), kTtbDate, nullptr, true, false},
        {"another date", TtbText(whole), CTime(0x40000002), &lessons, true, false},
        // Any other version loads as empty, to be rebuilt; nothing behind it is read.
        {"version 4", "\x04" + TtbText(whole).substr(1), kTtbDate, &lessons, true, false},
        {"version 6", "\x06" + TtbText(whole).substr(1), kTtbDate, &lessons, true, false},
        {"version -1, nothing behind", TtbText({0xFF, 0xFF, 0xFF, 0xFF}), kTtbDate, &lessons, true, false},
        {"version cut short", TtbText({5, 0, 0}), kTtbDate, &lessons, false, false},
        {"missing", "", kTtbDate, &lessons, true, false},
        // A stale file is read through: one cut short is refused.
        {"stale, truncated in the table", TtbText(whole).substr(0, whole.size() - 2), CTime(0x40000002), &lessons,
         false, false},
        {"truncated in the sets", TtbText(whole).substr(0, head.size() + 6), kTtbDate, &lessons, false, false},
        {"truncated in the table", TtbText(whole).substr(0, whole.size() - 2), kTtbDate, &lessons, false, false},
        {"truncated in the lessons", TtbText(whole).substr(0, 14), kTtbDate, &lessons, false, false},
        // A lesson count past the bytes left fails before any number is read.
        {"lesson count 0xFFFFFFFF", TtbText({5, 0, 0, 0, 0x01, 0, 0, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), kTtbDate, &lessons,
         false, false},
    };
    for (const Case& c : cases) {
        TestFolder f;
        if (!c.file.empty()) f.Put("MatchingG.ttb", c.file);
        // FN 1 is added so that a successful load has to replace the old FNs rather than keep
        // them.
        CTTBMatchingGoalData loaded = SmallMatching();
        loaded.m_FNs.insert(1);
        EXPECT_EQ(loaded.Load(f.WinFolder(), c.date, c.lessons), c.result) << c.name;
        EXPECT_EQ(loaded, c.loaded ? SmallMatching() : CTTBMatchingGoalData()) << c.name;
    }

    // Damaged counts fail before any allocation.
    Bytes huge = TtbConcat(head, {0xFF, 0xFF, 0xFF, 0xFF});
    // The header matches, so the reader reaches an FN count of 0xFFFFFFFF with no bytes after it.
    folder.Put("MatchingG.ttb", TtbText(huge));
    CTTBMatchingGoalData loaded;
    bool result = true;
    const size_t largest = LargestAllocationDuring([&] { result = loaded.Load(folder.Win(), kTtbDate, &lessons); });
    EXPECT_FALSE(result);
    EXPECT_LT(largest, 64u * 1024);
}

TEST(CTTBMatchingGoalData, SaveFailureAndRemoval)
{
    TestFolder folder;
    CTTBMatchingGoalData data = SmallMatching();
    const Lessons lessons{1, 2, 3};
    ASSERT_TRUE(data.Save(folder.Win(), kTtbDate, &lessons));
    const std::string old = folder.Get("MatchingG.ttb");
    CTTBMatchingGoalData other;
    other.m_FNs.insert(3);
    // Writes fail after 8 bytes, inside the header, so the earlier MatchingG.ttb must survive
    // unchanged.
    FileFaults::FailWritesAfter(8);
    EXPECT_FALSE(other.Save(folder.Win(), CTime(7), &lessons));
    FileFaults::Off();
    EXPECT_EQ(folder.Get("MatchingG.ttb"), old);
    EXPECT_FALSE(other.Save(folder.Win("none"), kTtbDate, &lessons));

    // Empties the object and deletes MatchingG.ttb from the given folder.
    data.ResetAndRemoveFile(folder.Win());
    EXPECT_EQ(data, CTTBMatchingGoalData());
    EXPECT_FALSE(folder.Has("MatchingG.ttb"));
    data = SmallMatching();
    data.ResetAndRemoveFile(folder.Win());  // no file: empties all the same
    EXPECT_EQ(data, CTTBMatchingGoalData());
}

TEST(CTTBMatchingGoalData, Walks)
{
    CTTBMatchingGoalData data;
    // An empty object answers the sentinel with the sentinel, so a walk over it does nothing.
    EXPECT_EQ(data.GetNextFN(0xFFFF), 0xFFFF);
    EXPECT_EQ(data.GetNextSP(0xFFFFFFFF), 0xFFFFFFFFu);
    data.m_FNs = {9, 5};
    data.m_SPs = {900000, 5000};
    struct Case { WORD fn; WORD next; DWORD sp; DWORD nextSp; };
    // The sentinel starts a walk at the smallest value, and a held value steps to the next larger
    // one. The last value and any value not held, such as 7, 7000 or 0, return the sentinel
    // instead of a neighbour.
    const Case cases[] = {
        {0xFFFF, 5, 0xFFFFFFFF, 5000},
        {5, 9, 5000, 900000},
        {9, 0xFFFF, 900000, 0xFFFFFFFF},
        {7, 0xFFFF, 7000, 0xFFFFFFFF},
        {0, 0xFFFF, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.GetNextFN(c.fn), c.next) << c.fn;
        EXPECT_EQ(data.GetNextSP(c.sp), c.nextSp) << c.sp;
    }
    // A whole walk.
    std::vector<WORD> walked;
    for (WORD fn = data.GetNextFN(0xFFFF); fn != 0xFFFF; fn = data.GetNextFN(fn)) walked.push_back(fn);
    EXPECT_EQ(walked, (std::vector<WORD>{5, 9}));
}
