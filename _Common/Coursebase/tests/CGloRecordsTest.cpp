/*
 * Unit tests of the glossary record types. Each record is stored on an in-memory archive by Stored
 * and read back by ReadBack, and the bytes are compared as sizes or as hex text from HexRec. The
 * cases cover stored sizes and exact layouts, Reset, sound lists that depend on the archive's
 * object schema, a code count that runs past the data, and the ordering operators the record sets
 * sort by.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CGloV6.h"
#include "CMemFile.h"

namespace {

// The bytes of a record stored on an archive with the given object schema
// (all bits set: never set).
template <class Record>
std::string Stored(Record& record, UINT schema = 0xFFFFFFFF)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // 0xFFFFFFFF is the sentinel for leaving the schema alone, so the "never set" cases
        // exercise the archive's own default.
        if (schema != 0xFFFFFFFF) ar.SetObjectSchema(schema);
        record.Serialize(ar);
        // Close flushes the archive into the file before its length is taken, and the inner scope
        // ends the archive before the file is rewound.
        ar.Close();
    }
    // Rewinding is needed: after the store the position is at the end, and Read would return
    // nothing.
    file.SeekToBegin();
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Reads a record back; false when the archive ran out.
template <class Record>
bool ReadBack(const std::string& bytes, Record& record, UINT schema = 0xFFFFFFFF)
{
    CMemFile file(bytes.data(), bytes.size());
    // A CArchiveException from the constructor, the read or Close becomes false, and the record
    // may be left partly filled.
    try {
        CArchive ar(&file, CArchive::load);
        if (schema != 0xFFFFFFFF) ar.SetObjectSchema(schema);
        record.Serialize(ar);
        ar.Close();
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

// Each byte becomes two uppercase hex digits and a space, so "ab" gives "61 62 ". The 4-byte
// buffer holds those three characters and the terminator.
std::string HexRec(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

}  // namespace

TEST(CGloRecords, StoredSizes)
{
    struct Case {
        const char* name;
        std::function<size_t()> size;
        size_t expected;
    };
    // Each lambda builds its own record, so the cases do not share state. The sound rows show one
    // record taking 18 bytes under schema 1 and 42 under schema 2 or with no schema set.
    const Case cases[] = {
        {"empty FN", [] { CGloFN r; return Stored(r).size(); }, 19},
        {"FN with three codes", [] { CGloFN r(1); r.m_GramCategories = {1, 2}; r.m_SemFamilies = {3}; return Stored(r).size(); }, 31},
        {"link", [] { CGloLink r(1, 2); return Stored(r).size(); }, 15},
        {"sorted FN", [] { CGloSortedFN r(1); return Stored(r).size(); }, 4},
        {"writing", [] { CGloWriting r(1); r.m_strText = u"ab"; return Stored(r).size(); }, 10},
        {"letter", [] { CGloLetter r(1); r.m_strText = u"A"; return Stored(r).size(); }, 12},
        {"reco", [] { CGloReco r(1); return Stored(r).size(); }, 13},
        {"translation", [] { CGloFNTranslation r(1, 2); return Stored(r).size(); }, 7},
        {"comment", [] { CGloComment r(1); return Stored(r).size(); }, 7},
        {"sound under schema 1", [] { CGloSound r(1); return Stored(r, 1).size(); }, 18},
        {"sound under schema 2", [] { CGloSound r(1); return Stored(r, 2).size(); }, 42},
        {"sound, schema never set", [] { CGloSound r(1); return Stored(r).size(); }, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size(), c.expected);
    }
}

TEST(CGloRecords, ExactBytes)
{
    CGloFN fn(0x0102);
    fn.m_wWritingId = 3;
    fn.m_wSoundId = 4;
    fn.m_bKind = 1;
    fn.m_GramCategories = {50000};
    fn.m_bLevel = 2;
    fn.m_bFlag = 2;
    fn.m_wLetterIndex = 9;
    EXPECT_EQ(HexRec(Stored(fn)), "02 01 03 00 04 00 01 01 00 00 00 50 C3 00 00 00 00 00 00 02 02 09 00 ");
    CGloSound sound(5);
    // substr(18) skips the first 18 bytes, the size of the same sound under schema 1, and compares
    // the 24 bytes that schema 2 adds.
    EXPECT_EQ(HexRec(Stored(sound, 2).substr(18)), "01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 ");
    CGloComment comment(1);
    // The stored bytes hold 07 for this kind, and it reads back as 7: only the low byte of 263
    // survives (263 - 256 = 7).
    comment.m_nKind = 263;
    comment.m_strText = u"x";
    const std::string bytes = Stored(comment);
    EXPECT_EQ(HexRec(bytes), "01 00 07 01 00 00 00 78 00 ");
    CGloComment back;
    ASSERT_TRUE(ReadBack(bytes, back));
    EXPECT_EQ(back.m_nKind, 7);
    CGloLetter letter(2);
    letter.m_strText = u"B";
    letter.m_wFirstPosition = 3;
    letter.m_wLastPosition = 4;
    EXPECT_EQ(HexRec(Stored(letter)), "01 00 00 00 42 00 02 00 03 00 04 00 ");
}

TEST(CGloRecords, ResetValues)
{
    CGloReco reco(7);
    reco.m_wValue = 1;
    reco.m_bKind = 3;
    // Reset must restore the constructor's defaults, a value of 11111 and id 0, and not merely
    // zero the fields.
    reco.Reset();
    EXPECT_EQ(reco.m_wValue, 11111);
    EXPECT_EQ(reco.m_wId, 0);
    EXPECT_EQ(CGloReco().m_wValue, 11111);
    CGloFN fn(3);
    fn.m_SemFamilies = {1};
    fn.m_bKind = 1;
    fn.Reset();
    CGloFN fresh;
    // Comparing the stored bytes with those of a fresh FN checks every serialized field at once,
    // the code lists included.
    EXPECT_EQ(HexRec(Stored(fn)), HexRec(Stored(fresh)));
    CGloSound sound(4);
    sound.m_Bytes1.Add(9);
    sound.m_strText2 = u"t";
    sound.Reset();
    EXPECT_EQ(sound.m_Bytes1.GetSize(), 0u);
    EXPECT_TRUE(sound.m_strText2.IsEmpty());
}

TEST(CGloRecords, SoundListsFollowTheSchema)
{
    CGloSound sound(5);
    sound.m_strText1 = u"a";
    sound.m_Bytes1.Add(1);
    sound.m_Bytes2.Add(2);
    sound.m_Bytes2.Add(3);
    struct Case {
        const char* name;
        UINT writeSchema, readSchema;
        bool ok;
        DWORD bytes2;
    };
    const Case cases[] = {
        {"2 and 2", 2, 2, true, 2},
        {"1 and 1: no lists", 1, 1, true, 0},
        {"never set reads them", 2, 0xFFFFFFFF, true, 2},
        {"version-1 bytes read as version 2 run out", 1, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGloSound back;
        // In the last two cases the writer and reader schemas differ. An unset schema on read
        // still reads the lists, but schema-1 bytes read as schema 2 run past the data, and
        // ReadBack returns false.
        EXPECT_EQ(ReadBack(Stored(sound, c.writeSchema), back, c.readSchema), c.ok);
        if (c.ok) {
            EXPECT_EQ(back.m_Bytes2.GetSize(), c.bytes2);
            EXPECT_EQ(back.m_strText1, CxWString(u"a"));
        }
    }
    // The copy constructor must carry the byte lists; this is checked by their size and by one
    // element.
    CGloSound copy(sound);
    EXPECT_EQ(copy.m_Bytes2.GetSize(), 2u);
    EXPECT_EQ(copy.m_Bytes2[1], 3);
}

TEST(CGloRecords, CodeCountBeyondTheBytesIsEndOfFile)
{
    // A count of 0x40000000 codes with 4 bytes behind it.
    std::string bytes = std::string("\x01\x00\x02\x00\x03\x00\x01", 7) + std::string("\x00\x00\x00\x40", 4) + std::string(4, '\x01');
    CGloFN fn;
    // The count claims far more codes than the four bytes behind it. The read must fail as end of
    // file and leave the category list empty, not partly filled.
    EXPECT_FALSE(ReadBack(bytes, fn));
    EXPECT_TRUE(fn.m_GramCategories.empty());
}

TEST(CGloRecords, Ordering)
{
    struct Case {
        const char* name;
        bool less;
        bool expected;
    };
    // a2 has the same from and to ids as a but a different m_wFNId. It must be neither less nor
    // greater than a, so the FN id is not part of the link key.
    CGloLink a(1, 5), b(1, 6), c(2, 0), a2(1, 5);
    a2.m_wFNId = 9;
    CGloComment k1(3), k2(3);
    k2.m_nKind = 1;
    // The keys under test are these. Links order by from id, then by to id. Translations order by
    // language first. Comments order by kind within one FN id. FN ids compare unsigned, so 0x8000
    // sorts after 0x7FFF. Letters order by index.
    const Case cases[] = {
        {"link by to id", a < b, true},
        {"link by from id first", b < c, true},
        {"same key equivalent", a < a2 || a2 < a, false},
        {"translation by language", CGloFNTranslation(1, 9) < CGloFNTranslation(2, 1), true},
        {"comment by kind", k1 < k2, true},
        {"FN by unsigned id", CGloFN(0x7FFF) < CGloFN(0x8000), true},
        {"letter by index", CGloLetter(2) < CGloLetter(1), false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.less, t.expected);
    }
}
