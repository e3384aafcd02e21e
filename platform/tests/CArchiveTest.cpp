/*
 * Checks CArchive's binary format and how it guards its loads, using round trips and hand-built
 * byte sequences. Each test stores values through Store, compares the bytes with the expected
 * little-endian form (length and count prefixes, class tags and indexes), then loads them back
 * from a memory file, a disk file or a file that reports more length than it holds. It then checks
 * the values, the exception cause, the file position after closing and the largest allocation
 * made. Helpers in the middle build the string and count forms by hand, and LoadFrom runs each
 * load from every Source, so buffer boundaries and a nonzero starting position are covered
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "AllocationWatch.h"
#include "CArchive.h"
#include "CByteArray.h"
#include "CDWordArray.h"
#include "CMapStringToString.h"
#include "CMemFile.h"
#include "CObArray.h"
#include "CStringArray.h"
#include "CStringList.h"
#include "CWordArray.h"
#include "FileTestSupport.h"
#include "LyingFile.h"

namespace {

// A serializable class with schema 2 whose only state is one WORD; the object-tag tests expect its
// tag to carry schema 2 and the seven-letter name "CPoint3".
class CPoint3 : public CObject {
    DECLARE_SERIAL(CPoint3)
public:
    // Written as two little-endian bytes, so 7 appears as 07 00 in the expected stream.
    WORD x = 0;
    // One method serves both directions: IsStoring chooses the operator, so stores and loads keep
    // the same field order.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << x;
        else ar >> x;
    }
};
IMPLEMENT_SERIAL(CPoint3, CObject, 2)

// Loads older schemas; remembers the one it met.
class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)
public:
    // Holds what GetObjectSchema returned during a load; an object that was only stored keeps 0.
    UINT schema = 0;
    BYTE b = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << b;
        } else {
            // The schema is read before the data, and the test expects both a newly tagged object
            // and one reached by a class index to see the stored value.
            schema = ar.GetObjectSchema();
            ar >> b;
        }
    }
};
// The VERSIONABLE_SCHEMA bit lets loads accept schemas other than 3, while a store writes only 3
// in the tag.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 3)

int ArchiveCause(const Bytes& bytes, void (*read)(CArchive&))
{
    // Runs read over the given bytes and returns the CArchiveException cause; any other exception
    // type passes through to the test.
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    // -1 marks that read returned without an archive exception.
    return -1;
}

}  // namespace

TEST(CArchive, IntegersAreLittleEndian)
{
    Bytes b = Store([](CArchive& ar) {
        // Every expected byte below follows lowest first: WORD 0x0302 gives 02 03, LONG -2 gives
        // FE FF FF FF, and float 1.0, bit pattern 0x3F800000, gives 00 00 80 3F, for 23 bytes in
        // all.
        ar << BYTE(0x01) << WORD(0x0302) << DWORD(0x07060504) << LONG(-2) << 1.0f << LONGLONG(0x0F0E0D0C0B0A0908);
    });
    Bytes want = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                  0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    EXPECT_EQ(b, want);
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    BYTE b1; WORD w; DWORD d; LONG l; float f; LONGLONG q;
    ar >> b1 >> w >> d >> l >> f >> q;
    EXPECT_EQ(d, 0x07060504u);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(q, 0x0F0E0D0C0B0A0908);
    // All 23 bytes have been consumed, so one more BYTE must throw rather than return old data.
    EXPECT_THROW(ar >> b1, CArchiveException);
}

TEST(CArchive, StringFormPrefixes)
{
    struct Case { DWORD length; Bytes prefix; };
    // Below 255 the length is one byte; from 255 to 65533 it is FF and a 16-bit length; from 65534
    // on it is FF FF FF and a 32-bit length, so 70000 = 0x00011170 gives 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'q');
        // Ending the text in 'z' makes a load that drops or repeats the last byte fail the
        // comparison.
        if (c.length) text[c.length - 1] = 'z';
        Bytes b = Store([&](CArchive& ar) { ar << CString(text); });
        // The total is the prefix plus one byte per character, so no terminator or padding is
        // written.
        ASSERT_EQ(b.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(b.begin(), b.begin() + c.prefix.size()), c.prefix) << c.length;
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back.str(), text) << c.length;
        // No bytes left shows the load consumed exactly the prefix and the text.
        EXPECT_EQ(ar.GetBytesLeft(), 0u) << c.length;
    }
}

TEST(CArchive, CountFormPrefixes)
{
    struct Case { DWORD count; Bytes bytes; };
    // A count below 0xFFFF takes two bytes; 0xFFFF is the escape, so 0xFFFF itself takes FF FF
    // plus four bytes.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : cases) {
        Bytes b = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(b, c.bytes) << c.count;
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

TEST(CArchive, WideStringAfterMarkerBecomesAnsi)
{
    // FF FE FF: marker, then a length of 2 UTF-16 units: "é€".
    Bytes b = {0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0xAC, 0x20};
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    // The two UTF-16 units arrive as a two-character ANSI string.
    EXPECT_EQ(s.GetLength(), 2);
}

TEST(CArchive, DamagedLengthsFailAsEndOfFile)
{
    struct Case { const char* name; Bytes bytes; };
    // Each prefix claims more text than follows, or is cut off inside the prefix itself.
    const Case cases[] = {
        {"length byte only", {0x05, 'a'}},
        {"32-bit length of 2 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}},
        {"truncated prefix", {0xFF, 0x10}},
        {"wide length too large", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        int cause = -1;
        // The limit of 65536 shows the string was not sized from the claimed length before its
        // bytes arrived.
        const size_t largest = LargestAllocationDuring(
            [&] { cause = ArchiveCause(c.bytes, [](CArchive& ar) { CString s; ar >> s; }); });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        EXPECT_LT(largest, 65536u) << c.name << ": allocated for the claimed length";
    }
}

TEST(CArchive, LaterObjectsOfAVersionableClassKeepTheStoredSchema)
{
    struct Case { const char* name; WORD stored; };
    const Case cases[] = {{"older schema", 1}, {"current schema", 3}};
    for (const Case& c : cases) {
        // FF FF opens a new class, then come the schema WORD, a name length of 10 and the name; 01
        // 80 refers back to class index 1, with the high bit marking a class reference.
        Bytes bytes = {0xFF, 0xFF, BYTE(c.stored), 0x00, 0x0A, 0x00, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'e', 'd',
                       0x11,         // first object, index 2
                       0x01, 0x80,   // class 1 again
                       0x22};        // second object, index 3
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        CVersioned *first = nullptr, *second = nullptr;
        ar >> first >> second;
        ASSERT_NE(first, nullptr) << c.name;
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_EQ(first->schema, c.stored) << c.name;
        // The second object is reached by class index, yet it still reports the schema from the
        // first tag, so an older schema 1 is not replaced by the current 3.
        EXPECT_EQ(second->schema, c.stored) << c.name;
        EXPECT_EQ(second->b, 0x22) << c.name;
        delete first;
        delete second;
    }

    // Stored under the current schema without the versionable flag.
    CVersioned v;
    Bytes bytes = Store([&](CArchive& ar) { ar << &v; });
    // Only the tag and schema 3 are checked; the VERSIONABLE_SCHEMA bit is not written.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xFF, 0xFF, 0x03, 0x00}));
}

// Closing a loading archive leaves the file just after the last byte used.
TEST(CArchive, ClosingALoadGivesBackWhatWasReadAhead)
{
    Bytes data(10000);
    // Byte i holds i mod 256, so the byte read at the final position shows where the file stands.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
    enum How { kClose, kDestroy, kNoFlushOnDelete };
    struct Case { const char* name; UINT used; How how; ULONGLONG position; };
    // With bNoFlushOnDelete the destructor leaves the file after the whole first 4096-byte
    // read-ahead instead of after the 6 bytes used.
    const Case cases[] = {
        {"nothing read", 0, kClose, 0},
        {"four bytes", 4, kClose, 4},
        {"one whole buffer", 4096, kClose, 4096},
        {"into the second buffer", 5000, kClose, 5000},
        {"everything", 10000, kClose, 10000},
        {"destructor", 6, kDestroy, 6},
        {"destructor told not to", 6, kNoFlushOnDelete, 4096},
    };
    for (const Case& c : cases) {
        CMemFile file(data);
        {
            const UINT mode = c.how == kNoFlushOnDelete ? UINT(CArchive::load | CArchive::bNoFlushOnDelete)
                                                        : UINT(CArchive::load);
            CArchive ar(&file, mode);
            std::vector<BYTE> used(c.used);
            // A zero-byte read is skipped.
            if (c.used) ar.ReadExact(used.data(), c.used);
            if (c.how == kClose) ar.Close();
        }
        EXPECT_EQ(file.GetPosition(), c.position) << c.name;
        BYTE next = 0;
        // At 10000 the data is used up and there is no next byte to compare.
        if (c.position < data.size()) {
            ASSERT_EQ(file.Read(&next, 1), 1u) << c.name;
            EXPECT_EQ(next, data[c.position]) << c.name;
        }
    }
}

TEST(CArchive, ObjectsUseNewClassTagOnceThenClassIndex)
{
    CPoint3 a, b;
    a.x = 7;
    b.x = 9;
    // a is stored twice: the first store writes its data, the second only its object index; the
    // null pointer is written as 00 00.
    Bytes bytes = Store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
    Bytes want = {0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00, 'C', 'P', 'o', 'i', 'n', 't', '3',  // new class, index 1
                  0x07, 0x00,                                                               // a, index 2
                  0x01, 0x80, 0x09, 0x00,                                                   // class 1 again; b is 3
                  0x02, 0x00,                                                               // a again
                  0x00, 0x00};                                                              // null
    EXPECT_EQ(bytes, want);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CPoint3 *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
    ar >> p1 >> p2 >> p3 >> p4;
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->x, 7);
    EXPECT_EQ(p2->x, 9);
    // A repeated reference loads as the same pointer, so only p1 and p2 are deleted.
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p4, nullptr);
    delete p1;
    delete p2;
}

TEST(CArchive, BadObjectTags)
{
    struct Case { const char* name; Bytes bytes; int cause; };
    // "Xyz" has no registered class; schema 5 does not match CPoint3's fixed schema 2; indexes 5
    // and 4 were never defined; the last case holds one of the two bytes of x.
    const Case cases[] = {
        {"unknown class", {0xFF, 0xFF, 0x00, 0x00, 0x03, 0x00, 'X', 'y', 'z'}, CArchiveException::badClass},
        {"wrong schema", {0xFF, 0xFF, 0x05, 0x00, 0x07, 0x00, 'C', 'P', 'o', 'i', 'n', 't', '3'},
         CArchiveException::badSchema},
        {"class index never defined", {0x05, 0x80}, CArchiveException::badIndex},
        {"object index never defined", {0x04, 0x00}, CArchiveException::badIndex},
        {"truncated object", {0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00, 'C', 'P', 'o', 'i', 'n', 't', '3', 0x01},
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveCause(c.bytes, [](CArchive& ar) { CObject* o = nullptr; ar >> o; delete o; }), c.cause)
            << c.name;
}

TEST(CArchive, BufferedAcrossManyBlocks)
{
    Bytes bytes = Store([](CArchive& ar) {
        for (DWORD i = 0; i < 5000; ++i) ar << i;
    });
    // 5000 DWORDs of four bytes each fill several buffers on both store and load.
    ASSERT_EQ(bytes.size(), 20000u);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    for (DWORD i = 0; i < 5000; ++i) {
        DWORD v;
        ar >> v;
        ASSERT_EQ(v, i);
    }
}

TEST(CArchive, StringArrayRoundTripAndDamagedCount)
{
    CStringArray a;
    a.Add("one");
    a.Add("");
    a.Add(CString('x', 300));
    Bytes bytes = Store([&](CArchive& ar) { a.Serialize(ar); });
    // The count 03 00, then "one" with its one-byte length 03.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x03, 0x00, 0x03, 'o', 'n', 'e'}));
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CStringArray b;
    b.Serialize(ar);
    ASSERT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[2].GetLength(), 300);

    // A count of 0x7FFFFFFF followed by a single empty string must end as endOfFile.
    EXPECT_EQ(ArchiveCause({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00},
                           [](CArchive& ar) { CStringArray s; s.Serialize(ar); }),
              CArchiveException::endOfFile);
}

// A length or count that a file of 3 GB seems to hold, read from a file that
// claims 3 GB but holds a few bytes (a stand-in) or that holds them as a hole
// (a sparse file): end of file, and nothing large allocated on the way. Lengths
// of 2^31 and more cannot be held by any string or collection: refused before
// reading. Smaller ones grow with what arrives.
TEST(CArchive, LengthsThatAFileOnlyClaimsFailAsEndOfFile)
{
    using Reader = void (*)(CArchive&);
    // Each reader loads one container kind and lets the exception out; the object reader frees
    // whatever it loaded.
    const Reader string = [](CArchive& ar) { CString s; ar >> s; };
    const Reader strings = [](CArchive& ar) { CStringArray a; a.Serialize(ar); };
    const Reader list = [](CArchive& ar) { CStringList l; l.Serialize(ar); };
    const Reader map = [](CArchive& ar) { CMapStringToString m; m.Serialize(ar); };
    const Reader objects = [](CArchive& ar) { CObArray a; a.Serialize(ar); for (CObject* o : a) delete o; };
    const Reader bytes = [](CArchive& ar) { CByteArray a; a.Serialize(ar); };
    const Reader words = [](CArchive& ar) { CWordArray a; a.Serialize(ar); };
    const Reader dwords = [](CArchive& ar) { CDWordArray a; a.Serialize(ar); };
    struct Case { const char* name; Bytes held; Reader read; bool sparseToo; };
    const Case cases[] = {
        {"string of 2^31", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 'a', 'b'}, string, true},
        {"string of 3 GB", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xC0, 'a'}, string, true},
        {"string of 4 GB - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, string, true},
        {"string of 2^31 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, string, false},
        {"string of 64 KB + 1", {0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 'a'}, string, false},
        {"wide string of 2^30 units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}, string, true},
        {"wide string of 2^31 units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, string, true},
        {"wide string of 2^30 - 1 units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 'a', 0},
         string, false},
        {"string array of 2^31", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x01, 'a'}, strings, true},
        {"string array of 2^31 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 'a'}, strings, false},
        {"string list of 4 GB - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'}, list, true},
        {"string map of 3 GB", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xC0, 0x01, 'k', 0x01, 'v'}, map, true},
        {"string map of 2^30", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 0x01, 'k', 0x01, 'v'}, map, false},
        {"object array of 2^31", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}, objects, true},
        {"byte array of 3 GB - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 1, 2, 3}, bytes, true},
        {"byte array of 2^31 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, bytes, false},
        {"word array of 2.5 GB", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x50, 1, 2, 3}, words, false},
        {"dword array of 3 GB - 4", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2F, 1, 2, 3}, dwords, false},
    };
    for (const Case& c : cases) {
        for (bool sparse : {false, true}) {
            // Cases without sparseToo run only against LyingFile.
            if (sparse && !c.sparseToo) continue;
            const std::string name = std::string(c.name) + (sparse ? " (sparse file)" : " (lying file)");
            int cause = -1;
            const size_t largest = LargestAllocationDuring([&] {
                auto run = [&](CFile& file) {
                    CArchive ar(&file, CArchive::load);
                    try {
                        c.read(ar);
                    } catch (const CArchiveException& e) {
                        cause = e.m_cause;
                    }
                    // Abort ends the archive on both paths, including after an exception.
                    ar.Abort();
                };
                if (sparse) {
                    TestFolder t;
                    // The held bytes are written, then SetLength extends the file to kThreeGB
                    // without writing the rest.
                    CFile file(t.Win("sparse.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite);
                    file.Write(c.held.data(), static_cast<UINT>(c.held.size()));
                    file.SetLength(LyingFile::kThreeGB);
                    // Writing left the position after the held bytes; the load must start at the
                    // prefix.
                    file.SeekToBegin();
                    run(file);
                } else {
                    LyingFile file(c.held);
                    run(file);
                }
            });
            EXPECT_EQ(cause, CArchiveException::endOfFile) << name;
            // Under 1 MB shows that no allocation was sized from a claim of gigabytes.
            EXPECT_LT(largest, size_t(1) << 20) << name << ": allocated for the claimed length";
        }
    }
}

TEST(CString, GetBufferSetLengthRefusesANegativeLength)
{
    CString s("keep");
    // The second value is INT_MIN written as -2147483647 - 1, because 2147483648 does not fit in
    // an int; after both throws the text is unchanged.
    EXPECT_THROW(s.GetBufferSetLength(-1), std::length_error);
    EXPECT_THROW(s.GetBufferSetLength(-2147483647 - 1), std::length_error);
    EXPECT_STREQ(s, "keep");
    // A zero length returns the string's own buffer and leaves it empty.
    EXPECT_EQ(s.GetBufferSetLength(0), s.c_str());
    EXPECT_EQ(s.GetLength(), 0);
}

namespace {

void PutLittleEndian(Bytes& b, ULONGLONG v, size_t size)
{
    // Writes size bytes, lowest first: 0x1234 with size 2 gives 34 12.
    for (size_t i = 0; i < size; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The archive form of a string, built by hand.
Bytes StringForm(const std::string& text)
{
    Bytes b;
    const size_t n = text.size();
    // Mirrors StringFormPrefixes: 0xFFFD is the largest length written with the 16-bit form.
    if (n < 255) {
        b.push_back(static_cast<BYTE>(n));
    } else if (n < 0xFFFE) {
        b.push_back(0xFF);
        PutLittleEndian(b, n, 2);
    } else {
        b = {0xFF, 0xFF, 0xFF};
        PutLittleEndian(b, n, 4);
    }
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The archive form of a count, built by hand.
Bytes CountForm(size_t n)
{
    Bytes b;
    // 0xFFFF is kept as the escape, so it takes the 32-bit form too.
    if (n < 0xFFFF) {
        PutLittleEndian(b, n, 2);
    } else {
        b = {0xFF, 0xFF};
        PutLittleEndian(b, n, 4);
    }
    return b;
}

std::string ArchPattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // Printable characters from ' ' to 'y', shifted by seed so neighbouring strings differ: i = 0
    // with seed 5 gives '%'.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(' ' + (i * 7 + seed) % 90);
    return s;
}

// Where a load reads its bytes from: a memory file, or a file on disk whose
// position is start when the archive begins (the bytes before it are not the
// archive's).
struct Source {
    // Used only in failure messages.
    const char* name;
    bool onDisk;
    // The number of 0xEE bytes written before the archive's bytes on disk.
    UINT start;
};
// The third source checks that claims and the final position count from the starting position and
// not from the file's start.
constexpr Source kSources[] = {{"memory file", false, 0}, {"file", true, 0}, {"file at 37", true, 37}};

// Runs load on an archive over bytes as source gives them; afterwards checks
// that closing the archive leaves the file just after the bytes used.
void LoadFrom(const Source& source, const Bytes& bytes, ULONGLONG used, const std::function<void(CArchive&)>& load,
              const std::string& name)
{
    // After Close the position must be start plus used, however much the archive read ahead.
    auto run = [&](CFile& file) {
        CArchive ar(&file, CArchive::load);
        load(ar);
        ar.Close();
        EXPECT_EQ(file.GetPosition(), source.start + used) << name << ": position after closing";
    };
    if (!source.onDisk) {
        CMemFile file(bytes);
        run(file);
        return;
    }
    TestFolder t;
    CFile file(t.Win("a.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    const Bytes junk(source.start, 0xEE);
    if (!junk.empty()) file.Write(junk.data(), static_cast<UINT>(junk.size()));
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // The archive must begin at start, after the junk.
    file.Seek(source.start, CFile::begin);
    run(file);
}

}  // namespace

// Strings whose length prefix or text straddles the 4096-byte buffer, at each
// boundary of the string form: the same bytes stored, the same strings loaded,
// and the reads after them in step.
TEST(CArchive, StringsAcrossTheBufferAndTheFormBoundaries)
{
    // Lengths around the one-byte and 16-bit form limits and around one 4096-byte buffer.
    const DWORD lengths[] = {0, 1, 2, 254, 255, 256, 4095, 4096, 4097, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000};
    for (const DWORD length : lengths) {
        std::vector<UINT> leads = {0, 1, 4093, 4094, 4095, 4096, 4097};
        // These leads end the string exactly at the buffer end or one byte before it: length 254
        // with lead 3841 takes 1 + 254 bytes up to 4096.
        if (length + 2 <= 4096) {
            leads.push_back(4096 - 1 - length);
            leads.push_back(4096 - 2 - length);
        }
        for (const UINT lead : leads) {
            const std::string text = ArchPattern(length, lead);
            Bytes want(lead);
            // Lead bytes are i * 13 truncated to a byte, so misaligned reads show up in the
            // comparison.
            for (UINT i = 0; i < lead; ++i) want[i] = static_cast<BYTE>(i * 13);
            const size_t leadEnd = want.size();
            for (const Bytes& part : {StringForm(text), StringForm("next")}) want.insert(want.end(), part.begin(), part.end());
            PutLittleEndian(want, 0xA5A55A5A, 4);

            const std::string name = "length " + std::to_string(length) + " after " + std::to_string(lead);
            const Bytes got = Store([&](CArchive& ar) {
                // The raw lead bytes go through the same archive, so the string starts at offset
                // lead.
                ar.Write(want.data(), static_cast<UINT>(leadEnd));
                ar << CString(text) << CString("next") << DWORD(0xA5A55A5A);
            });
            ASSERT_EQ(got, want) << name;

            for (const Source& source : kSources) {
                const std::string where = name + " from " + source.name;
                // Every byte is read, so the position after closing is the end of the archive's
                // bytes.
                LoadFrom(source, want, want.size(), [&](CArchive& ar) {
                    Bytes head(lead);
                    if (lead) ar.ReadExact(head.data(), lead);
                    EXPECT_EQ(head, Bytes(want.begin(), want.begin() + lead)) << where;
                    CString s, next;
                    DWORD sentinel = 0;
                    ar >> s >> next >> sentinel;
                    EXPECT_TRUE(s.str() == text) << where;
                    EXPECT_EQ(next.str(), "next") << where;
                    EXPECT_EQ(sentinel, 0xA5A55A5Au) << where;
                    EXPECT_EQ(ar.GetBytesLeft(), 0u) << where;
                }, where);
            }
        }
    }
}

// Arrays of values stored and loaded whole, between other reads: the bytes are
// the count and the little-endian values, at buffer boundaries and at the
// count form's 0xFFFF boundary, and what is read after an array is in step.
TEST(CArchive, ValueArraysAcrossTheBufferAndTheCountBoundaries)
{
    // Counts around 1024 dwords (one buffer), the 0xFFFF count escape and several hundred
    // kilobytes.
    const size_t counts[] = {0, 1, 1023, 1024, 1025, 4095, 0xFFFE, 0xFFFF, 70000, 300000};
    for (const size_t count : counts) {
        for (const UINT lead : {0u, 1u, 4093u, 4095u}) {
            CDWordArray dwords;
            CWordArray words;
            CByteArray bytes;
            for (size_t i = 0; i < count; ++i) {
                // Each value depends on i and on lead, so a shifted or misaligned load gives
                // different numbers.
                const DWORD v = static_cast<DWORD>(i * 2654435761u + lead);
                dwords.Add(v);
                words.Add(static_cast<WORD>(v >> 7));
                bytes.Add(static_cast<BYTE>(v >> 13));
            }
            const std::string tail = ArchPattern(300, 5);

            // 0x3C lead bytes put the first count at various offsets within the buffer.
            Bytes want(lead, 0x3C);
            const size_t leadEnd = want.size();
            auto append = [&](const Bytes& part) { want.insert(want.end(), part.begin(), part.end()); };
            append(CountForm(count));
            for (DWORD v : dwords) PutLittleEndian(want, v, 4);
            append(StringForm("mid"));
            append(CountForm(count));
            for (WORD v : words) PutLittleEndian(want, v, 2);
            // A lone byte between the arrays moves the byte array off a two-byte alignment.
            want.push_back(0x5A);
            append(CountForm(count));
            for (BYTE v : bytes) want.push_back(v);
            append(StringForm(tail));
            // The final word is stored but not read, so closing must give back exactly two bytes.
            PutLittleEndian(want, 0xBEEF, 2);

            const std::string name = std::to_string(count) + " values after " + std::to_string(lead);
            const Bytes got = Store([&](CArchive& ar) {
                ar.Write(want.data(), static_cast<UINT>(leadEnd));
                dwords.Serialize(ar);
                ar << CString("mid");
                words.Serialize(ar);
                ar << BYTE(0x5A);
                bytes.Serialize(ar);
                ar << CString(tail) << WORD(0xBEEF);
            });
            ASSERT_EQ(got, want) << name;

            for (const Source& source : kSources) {
                const std::string where = name + " from " + source.name;
                // Everything but the last word is used.
                LoadFrom(source, want, want.size() - 2, [&](CArchive& ar) {
                    Bytes head(lead);
                    if (lead) ar.ReadExact(head.data(), lead);
                    CDWordArray d;
                    CWordArray w;
                    CByteArray b;
                    CString mid, last;
                    BYTE between = 0;
                    // d starts with one element, so the size check shows the load replaces the
                    // contents rather than appending.
                    d.Add(1);
                    d.Serialize(ar);
                    ar >> mid;
                    w.Serialize(ar);
                    ar >> between;
                    b.Serialize(ar);
                    ar >> last;
                    ASSERT_EQ(size_t(d.GetSize()), count) << where;
                    ASSERT_EQ(size_t(w.GetSize()), count) << where;
                    ASSERT_EQ(size_t(b.GetSize()), count) << where;
                    EXPECT_TRUE(std::equal(d.begin(), d.end(), dwords.begin())) << where;
                    EXPECT_TRUE(std::equal(w.begin(), w.end(), words.begin())) << where;
                    EXPECT_TRUE(std::equal(b.begin(), b.end(), bytes.begin())) << where;
                    EXPECT_EQ(mid.str(), "mid") << where;
                    EXPECT_EQ(between, 0x5A) << where;
                    EXPECT_TRUE(last.str() == tail) << where;
                    // Only 0xBEEF remains unread.
                    EXPECT_EQ(ar.GetBytesLeft(), 2u) << where;
                }, where);
            }
        }
    }
}

// A length or count that the bytes after the archive's start hold exactly
// loads; one more is end of file, whatever the file's position was when the
// archive began and wherever the claim falls in the buffer.
TEST(CArchive, ClaimsAreCheckedAgainstTheBytesAfterTheFilePosition)
{
    struct Case {
        const char* name;
        UINT lead;       // bytes read before the claim
        bool isString;   // a string of n bytes, else a dword array of n values
        DWORD n;
        size_t held;     // bytes that follow the claim's prefix
    };
    // Near the buffer's end the prefix and the text straddle the 4096 boundary: lead 4094 plus the
    // six-byte count of 70000 reaches 4100.
    const Case cases[] = {
        {"string held", 0, true, 5000, 5000},
        {"string one byte short", 0, true, 5000, 4999},
        {"string near the buffer's end held", 4090, true, 9000, 9000},
        {"string near the buffer's end one byte short", 4090, true, 9000, 8999},
        {"short string one byte short", 4093, true, 20, 19},
        {"array held", 0, false, 3000, 12000},
        {"array one byte short", 0, false, 3000, 11999},
        {"array near the buffer's end held", 4094, false, 70000, 280000},
        {"array near the buffer's end one byte short", 4094, false, 70000, 279999},
    };
    for (const Case& c : cases) {
        Bytes bytes(c.lead, 0x11);
        Bytes prefix = c.isString ? StringForm(std::string(c.n, 'x')) : CountForm(c.n);
        // StringForm appended the text after the prefix; cutting n bytes leaves only the prefix.
        if (c.isString) prefix.resize(prefix.size() - c.n);
        bytes.insert(bytes.end(), prefix.begin(), prefix.end());
        for (size_t i = 0; i < c.held; ++i) bytes.push_back(static_cast<BYTE>('a' + i % 26));
        // whole holds when held covers the claim: 3000 dwords need 12000 bytes, so 11999 is one
        // short.
        const bool whole = c.held >= (c.isString ? c.n : c.n * 4u);
        for (const Source& source : kSources) {
            const std::string where = std::string(c.name) + " from " + source.name;
            int cause = -1;
            // A refused claim leaves the position just after its prefix.
            const ULONGLONG used = whole ? bytes.size() : c.lead + prefix.size();
            LoadFrom(source, bytes, used, [&](CArchive& ar) {
                Bytes head(c.lead);
                if (c.lead) ar.ReadExact(head.data(), c.lead);
                try {
                    if (c.isString) {
                        CString s;
                        ar >> s;
                        EXPECT_EQ(size_t(s.GetLength()), c.n) << where;
                    } else {
                        CDWordArray a;
                        a.Serialize(ar);
                        EXPECT_EQ(size_t(a.GetSize()), c.n) << where;
                    }
                } catch (const CArchiveException& e) {
                    cause = e.m_cause;
                }
                // A refused claim read nothing after its prefix.
                if (!whole) {
                    EXPECT_EQ(ar.GetBytesLeft(), c.held) << where;
                }
            }, where);
            // A held claim throws nothing; a short one throws endOfFile.
            EXPECT_EQ(cause, whole ? -1 : int(CArchiveException::endOfFile)) << where;
        }
    }
}

// A file that grows while an archive reads it: a claim beyond what the file
// held at the last look asks the file again, and loads what has arrived.
TEST(CArchive, AClaimBeyondTheLastLookAsksTheFileAgain)
{
    TestFolder t;
    const std::string first = ArchPattern(6000, 1), second = ArchPattern(9000, 2), third = ArchPattern(300, 3);
    // shareDenyNone on both handles lets the writer append while the reader's archive is open.
    CFile writer(t.Win("grow.bin").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
    auto append = [&](const Bytes& b) { writer.Write(b.data(), static_cast<UINT>(b.size())); };
    append(StringForm(first));
    CFile reader(t.Win("grow.bin").c_str(), CFile::modeRead | CFile::shareDenyNone);
    CArchive ar(&reader, CArchive::load);
    CString s;
    // The first load sees the 6000-character string and its three-byte prefix.
    ar >> s;
    EXPECT_TRUE(s.str() == first);

    append(StringForm(second));
    // The 9000-character string was appended after the archive's first look at the file, and it
    // still loads.
    ar >> s;
    EXPECT_TRUE(s.str() == second) << "grown after the first look";

    Bytes third_form = StringForm(third);
    // Only the three-byte prefix of the 300-character string arrives, so the load throws.
    append(Bytes(third_form.begin(), third_form.begin() + 3));  // the prefix only
    EXPECT_THROW(ar >> s, CArchiveException);
    // Abort ends the archive after the failed load.
    ar.Abort();
}

namespace {

// A memory file that counts how often it is asked its length and position.
class CountingFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    ULONGLONG GetLength() const override { ++lengths; return CMemFile::GetLength(); }
    ULONGLONG GetPosition() const override { ++positions; return CMemFile::GetPosition(); }
    // The counters are mutable because the overrides are const.
    mutable int lengths = 0;
    mutable int positions = 0;
};

}  // namespace

// Checking lengths and counts against the bytes left asks the file once for a
// whole load, however many strings and collections it holds.
TEST(CArchive, ALoadAsksTheFileItsLengthOnce)
{
    CStringArray strings;
    // Lengths vary from 0 to 39, and every seventh string is 200 times longer, up to 7800
    // characters.
    for (int i = 0; i < 3000; ++i) strings.Add(CString(ArchPattern(size_t(i % 40) * (i % 7 == 0 ? 200 : 1), i).c_str()));
    CDWordArray values;
    for (DWORD i = 0; i < 5000; ++i) values.Add(i * 77);
    CStringList list;
    for (int i = 0; i < 500; ++i) list.AddTail(CString(ArchPattern(size_t(i), i).c_str()));
    const Bytes bytes = Store([&](CArchive& ar) {
        for (int round = 0; round < 3; ++round) {
            strings.Serialize(ar);
            values.Serialize(ar);
            // 70000 characters force the 32-bit length form in each round.
            ar << CString(ArchPattern(70000, round).c_str());
            list.Serialize(ar);
        }
    });
    CountingFile file(bytes);
    CArchive ar(&file, CArchive::load);
    for (int round = 0; round < 3; ++round) {
        CStringArray s;
        CDWordArray v;
        CString big;
        CStringList l;
        s.Serialize(ar);
        v.Serialize(ar);
        ar >> big;
        l.Serialize(ar);
        ASSERT_EQ(s.GetSize(), strings.GetSize());
        ASSERT_EQ(v.GetSize(), values.GetSize());
        ASSERT_EQ(big.GetLength(), 70000);
        ASSERT_EQ(l.GetCount(), list.GetCount());
    }
    // Three rounds of strings, arrays, lists and a large string cost one length query and one
    // position query in all.
    EXPECT_EQ(file.lengths, 1);
    EXPECT_EQ(file.positions, 1);
}

// The swap that puts a big-endian host's values into the archive's order.
TEST(ArchiveOrder, ReverseBytes)
{
    struct Case { const char* name; size_t size; ULONGLONG value; ULONGLONG want; };
    const Case cases[] = {
        {"byte", 1, 0x5A, 0x5A},
        {"word", 2, 0x0102, 0x0201},
        {"dword", 4, 0x01020304, 0x04030201},
        {"quad", 8, 0x0102030405060708ull, 0x0807060504030201ull},
    };
    auto reversed = [](auto v) {
        // Only the first element of the pair is reversed; the second must stay unchanged, so a
        // count of 1 touches exactly one value.
        decltype(v) pair[2] = {v, v};
        ArchiveOrder::ReverseBytes(pair, 1);  // the first only
        EXPECT_EQ(pair[1], v);
        return ULONGLONG(pair[0]);
    };
    for (const Case& c : cases) {
        // The size picks the type, so ReverseBytes is called with the element width under test.
        const ULONGLONG got = c.size == 1 ? reversed(BYTE(c.value))
                              : c.size == 2 ? reversed(WORD(c.value))
                              : c.size == 4 ? reversed(DWORD(c.value))
                                            : reversed(c.value);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// A claim that a file vouches for but holds only in part: end of file, and
// what was allocated on the way stays within a few times what arrived.
TEST(CArchive, ClaimsThatAFileHoldsInPartAllocateAFewTimesWhatArrives)
{
    using Reader = void (*)(CArchive&);
    const Reader string = [](CArchive& ar) { CString s; ar >> s; };
    const Reader bytes = [](CArchive& ar) { CByteArray a; a.Serialize(ar); };
    const Reader dwords = [](CArchive& ar) { CDWordArray a; a.Serialize(ar); };
    struct Case { const char* name; Bytes prefix; size_t held; Reader read; };
    // Each prefix claims far more than follows, and the file holds only held bytes after it.
    const Case cases[] = {
        {"string of 2 GB, 100 KB held", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x7F}, 100000, string},
        {"string of 2 GB, 3 MB held", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x7F}, 3000000, string},
        {"byte array of 1 GB, 3 MB held", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40}, 3000000, bytes},
        {"dword array of 2^29, 100 KB held", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20}, 100000, dwords},
        {"dword array of 2^29, 3 MB held", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20}, 3000000, dwords},
    };
    for (const Case& c : cases) {
        Bytes held = c.prefix;
        // The bytes after the prefix are 0x61, enough to make the load read and grow before it
        // fails.
        held.resize(c.prefix.size() + c.held, 0x61);
        int cause = -1;
        const size_t largest = LargestAllocationDuring([&] {
            LyingFile file(held);
            CArchive ar(&file, CArchive::load);
            try {
                c.read(ar);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
            ar.Abort();
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name;
        // The bound grows with what arrived, as held size times kGrowAhead, but never falls below
        // kTrustedBytes.
        EXPECT_LE(largest, std::max<size_t>(held.size() * CArchive::kGrowAhead, CArchive::kTrustedBytes)) << c.name;
    }
}
