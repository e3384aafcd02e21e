/*
 * Checks the archive form of CByteArray, CWordArray, CDWordArray and CStringList. Bytes from Store
 * are compared with expected prefixes and sizes and loaded back, counts that run past the data
 * must fail, and CStringList edits are checked by position. Load wraps the bytes in a CMemFile
 * read by a loading CArchive and turns a CArchiveException into its cause, so -1 means the load
 * succeeded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "CArchive.h"
#include "CByteArray.h"
#include "CDWordArray.h"
#include "CMemFile.h"
#include "CStringList.h"
#include "CWordArray.h"

namespace {

// Loads bytes into object; the archive exception's cause, or -1.
int Load(const Bytes& bytes, CObject& object)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        object.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

std::string Join(const CStringList& list)
{
    std::string out;
    // Each string is followed by "|", so an empty string shows as "||" and an empty list as "".
    for (POSITION pos = list.GetHeadPosition(); pos;) out += list.GetNext(pos).str() + "|";
    return out;
}

}  // namespace

TEST(CValueArrays, ArchiveForms)
{
    CByteArray bytes;
    for (BYTE b : {0x0A, 0x00, 0xFF}) bytes.Add(b);
    CWordArray words;
    for (WORD w : {0x0102, 0xFFFF}) words.Add(w);
    CDWordArray dwords;
    for (DWORD d : {0x01020304u, 0xFFFFFFFEu}) dwords.Add(d);
    CStringList list;
    list.AddTail("ab");
    list.AddTail("");
    list.AddHead("z");
    CByteArray big;
    big.SetSize(0x10000);

    struct Case {
        const char* name;
        const CObject& object;
        Bytes want;  // the first bytes of the archive form
        size_t size;
    };
    // Counts are 16-bit little-endian, then each element follows little-endian, so 0x0102 is 02
    // 01. A string is a length byte and its characters, and AddHead put "z" first. A count of
    // 0x10000 does not fit 16 bits, so 0xFFFF is followed by a 32-bit count 00 00 01 00, giving 6
    // + 0x10000 bytes.
    const Case cases[] = {
        {"bytes", bytes, {0x03, 0x00, 0x0A, 0x00, 0xFF}, 5},
        {"words", words, {0x02, 0x00, 0x02, 0x01, 0xFF, 0xFF}, 6},
        {"dwords", dwords, {0x02, 0x00, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}, 10},
        {"string list", list, {0x03, 0x00, 0x01, 'z', 0x02, 'a', 'b', 0x00}, 8},
        {"count from 0xFFFF on", big, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x00}, 6 + 0x10000},
    };
    for (const Case& c : cases) {
        const Bytes got = Store(c.object);
        EXPECT_EQ(got.size(), c.size) << c.name;
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.want.size())), c.want) << c.name;
    }

    CDWordArray dwordsBack;
    // Loading replaces what the object held: the 7 is gone and the size is 2. listBack's "old"
    // goes the same way.
    dwordsBack.Add(7);
    EXPECT_EQ(Load(Store(dwords), dwordsBack), -1);
    ASSERT_EQ(dwordsBack.GetSize(), 2);
    EXPECT_EQ(dwordsBack[1], 0xFFFFFFFEu);
    CWordArray wordsBack;
    EXPECT_EQ(Load(Store(words), wordsBack), -1);
    EXPECT_EQ(wordsBack[0], 0x0102);
    CByteArray bigBack;
    EXPECT_EQ(Load(Store(big), bigBack), -1);
    EXPECT_EQ(bigBack.GetSize(), 0x10000);
    CStringList listBack;
    listBack.AddTail("old");
    EXPECT_EQ(Load(Store(list), listBack), -1);
    EXPECT_EQ(Join(listBack), "z|ab||");
}

TEST(CValueArrays, CountsBeyondTheDataFailBeforeAllocating)
{
    CByteArray bytes;
    CWordArray words;
    CDWordArray dwords;
    CStringList list;
    struct Case {
        const char* name;
        Bytes data;
        CObject& object;
    };
    // Each count promises more than is there: 4 bytes with 3 present, 2 words needing 4 bytes with
    // 3, and 0xFFFF then 0x7FFFFFFF dwords. The string cases are 0xFFFF then 0x10000000 strings
    // with one byte left, and one string of length 5 with one character.
    const Case cases[] = {
        {"bytes", {0x04, 0x00, 1, 2, 3}, bytes},
        {"words", {0x02, 0x00, 1, 2, 3}, words},
        {"huge dword count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, dwords},
        {"strings", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00}, list},
        {"truncated string", {0x01, 0x00, 0x05, 'a'}, list},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.data, c.object), CArchiveException::endOfFile) << c.name;
}

TEST(CStringList, Positions)
{
    struct Case {
        const char* name;
        std::function<void(CStringList&)> edit;
        std::string want;
    };
    const Case cases[] = {
        {"add head and tail", [](CStringList& l) { l.AddHead("0"); l.AddTail("9"); }, "0|a|b|c|9|"},
        {"insert before and after", [](CStringList& l) {
             POSITION p = l.Find("b");
             l.InsertBefore(p, "x");
             l.InsertAfter(p, "y");
         }, "a|x|b|y|c|"},
        {"remove at head, middle and tail", [](CStringList& l) {
             // FindIndex(1) is "b". Removing it, then the head, then the tail empties the list
             // before "n" is added.
             l.RemoveAt(l.FindIndex(1));
             l.RemoveHead();
             l.RemoveTail();
             l.AddTail("n");
         }, "n|"},
        {"set at and find after", [](CStringList& l) {
             l.AddTail("a");
             // Find with a start position searches after it, so it skips the head "a" and finds
             // the one just added.
             POSITION second = l.Find("a", l.GetHeadPosition());
             l.SetAt(second, "A");
         }, "a|b|c|A|"},
        {"copy", [](CStringList& l) {
             CStringList other(l);
             l.RemoveAll();
             l.AddTail("q");
             l = other;
         }, "a|b|c|"},
    };
    for (const Case& c : cases) {
        CStringList list;
        for (const char* s : {"a", "b", "c"}) list.AddTail(s);
        c.edit(list);
        EXPECT_EQ(Join(list), c.want) << c.name;
        INT_PTR count = 0;
        // Walking back from the tail must meet as many nodes as GetCount, so the back links agree
        // with the forward order after each edit.
        for (POSITION p = list.GetTailPosition(); p; list.GetPrev(p)) ++count;
        EXPECT_EQ(count, list.GetCount()) << c.name << ": backward walk";
    }
}
