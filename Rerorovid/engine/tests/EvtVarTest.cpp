// The field objects of the events: value texts, binary and text forms, dumps
// and the vector operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "ArchiveBytes.h"
#include "EvtVarSimple.h"
#include "EvtVarString.h"
#include "EvtVarVecteur.h"

namespace {

using ULongVar = EvtVarSimple<DWORD>;
using UShortVar = EvtVarSimple<WORD>;
using ShortVar = EvtVarSimple<short>;
using UCharVar = EvtVarSimple<BYTE>;
using CharVar = EvtVarSimple<char>;
using FloatVar = EvtVarSimple<float>;
using UCharVector = EvtVarVecteur<UCharVar>;
using FloatVector = EvtVarVecteur<FloatVar>;
using StringVector = EvtVarVecteur<EvtVarString>;

enum class VarKind { ULong, UShort, Short, UChar, Char, Float, String, UCharVec, StringVec };

// Gives a new field of the kind at its default value; the final null is reached only for a value
// outside the enum.
std::unique_ptr<EvtVarBase> Make(VarKind kind)
{
    switch (kind) {
    case VarKind::ULong: return std::make_unique<ULongVar>();
    case VarKind::UShort: return std::make_unique<UShortVar>();
    case VarKind::Short: return std::make_unique<ShortVar>();
    case VarKind::UChar: return std::make_unique<UCharVar>();
    case VarKind::Char: return std::make_unique<CharVar>();
    case VarKind::Float: return std::make_unique<FloatVar>();
    case VarKind::String: return std::make_unique<EvtVarString>();
    case VarKind::UCharVec: return std::make_unique<UCharVector>();
    case VarKind::StringVec: return std::make_unique<StringVector>();
    }
    return nullptr;
}

UCharVar UChar(BYTE v)
{
    UCharVar f;
    f.Set(v);
    return f;
}

EvtVarString Text(const std::string& s)
{
    EvtVarString f;
    f.GetRef() = CString(s);
    return f;
}

// Stores the field alone, with no header, so the bytes are exactly its binary form.
Bytes StoreField(const EvtVarBase& field)
{
    return Store([&](CArchive& ar) { field.Store(ar); });
}

}  // namespace

// One value text into each kind: the value read (as the dump prints it) and
// where the cursor stands; a refused text leaves the field and the cursor.
TEST(EvtVar, ValueTexts)
{
    struct Case {
        const char* name;
        std::string text;
        VarKind kind;
        bool ok;
        const char* dump;  // the field's dump after the parse (0 when refused)
        size_t cursor;     // characters passed
    };
    // Twenty characters is the longest value accepted; the 21-character text below is refused.
    const std::string twenty = "00000000000000000012";
    // A value runs up to ';' and is read as a number from its start, with the rest ignored
    // ("12abc", "2.9" into an integer); the cursor then passes the ';'. Narrowing keeps the low
    // bits: 300 - 256 = 44, 70000 - 65536 = 4464, 40000 - 65536 = -25536, and 10^20 - 1 modulo
    // 2^32 is 1661992959. A refused value leaves the cursor at 0 and the field at its default.
    const Case cases[] = {
        {"trailing letters ignored", "12abc;", VarKind::ULong, true, "12\n", 6},
        {"leading blank", " 7;", VarKind::UChar, true, "7\n", 3},
        {"integer from a decimal text", "2.9;", VarKind::UShort, true, "2\n", 4},
        {"float from a decimal text", "2.9;", VarKind::Float, true, "2.900000\n", 4},
        {"twenty characters", twenty + ";", VarKind::ULong, true, "12\n", 21},
        {"twenty-one characters", "0" + twenty + ";", VarKind::ULong, false, "0\n", 0},
        {"empty value", ";", VarKind::ULong, false, "0\n", 0},
        {"record end before the separator", "12\x7f;", VarKind::ULong, false, "0\n", 0},
        {"text end before the separator", std::string("12\0;", 4), VarKind::ULong, false, "0\n", 0},
        {"no separator", "12", VarKind::ULong, false, "0\n", 0},
        {"no number", "abc;", VarKind::ULong, false, "0\n", 0},
        {"a sign alone", "-;", VarKind::Short, false, "0\n", 0},
        {"blanks alone", "   ;", VarKind::Float, false, "0.000000\n", 0},
        {"uchar keeps 8 bits", "300;", VarKind::UChar, true, "44\n", 4},
        {"ushort keeps 16 bits", "70000;", VarKind::UShort, true, "4464\n", 6},
        {"-1 in a uchar", "-1;", VarKind::UChar, true, "255\n", 3},
        {"-1 in a ushort", "-1;", VarKind::UShort, true, "65535\n", 3},
        {"-1 in a ulong prints as signed", "-1;", VarKind::ULong, true, "-1\n", 3},
        {"4294967295 in a ulong", "4294967295;", VarKind::ULong, true, "-1\n", 11},
        {"2^31 in a ulong", "2147483648;", VarKind::ULong, true, "-2147483648\n", 11},
        {"beyond 32 bits keeps the low 32", "4294967297;", VarKind::ULong, true, "1\n", 11},
        {"far beyond 32 bits", "99999999999999999999;", VarKind::ULong, true, "1661992959\n", 21},
        {"char is signed", "200;", VarKind::Char, true, "-56\n", 4},
        {"short is signed", "40000;", VarKind::Short, true, "-25536\n", 6},
        {"plus sign", "+5;", VarKind::Short, true, "5\n", 3},
        {"float exponent", "1e3;", VarKind::Float, true, "1000.000000\n", 4},
        {"integer stops at the exponent", "1e3;", VarKind::ULong, true, "1\n", 4},
        {"float with sign and blanks", " -1.5;", VarKind::Float, true, "-1.500000\n", 6},
        {"hexadecimal float", "0x1p3;", VarKind::Float, true, "8.000000\n", 6},
        {"float overflow", "1e40;", VarKind::Float, true, "inf\n", 5},
        {"float underflow", "1e-50;", VarKind::Float, true, "0.000000\n", 6},
        {"double overflow", "-1e999;", VarKind::Float, true, "-inf\n", 7},
        {"a comma is no decimal point", "2,5;", VarKind::Float, true, "2.000000\n", 4},
    };
    // Each case gets a new field, so the dump after a refusal shows the default.
    for (const Case& c : cases) {
        auto field = Make(c.kind);
        const char* const start = c.text.c_str();
        const char* cursor = start;
        EXPECT_EQ(field->Parse(cursor), c.ok) << c.name;
        EXPECT_EQ(static_cast<size_t>(cursor - start), c.cursor) << c.name;
        EXPECT_STREQ(field->ToString(), c.dump) << c.name;
    }
    // The ulong's 32 bits, read back from its own dump.
    ULongVar v;
    const char* text = "-1;";
    ASSERT_TRUE(v.Parse(text));
    // The dump prints the ulong as signed, but the value held is the unsigned 4294967295.
    EXPECT_EQ(v.Get(), 4294967295u);
}

// Binary forms, sizes and dumps of filled fields.
TEST(EvtVar, StoredFormsAndDumps)
{
    UCharVector bytes;
    for (BYTE b : {1, 2, 3}) bytes.Add(UChar(b));
    FloatVector floats;
    for (float f : {0.5f, 1.0f}) {
        FloatVar v;
        v.Set(f);
        floats.Add(v);
    }
    StringVector strings;
    strings.Add(Text("a"));
    strings.Add(Text("b"));
    ULongVar ulong;
    ulong.Set(4294967295u);
    ShortVar shortVal;
    shortVal.Set(-2);
    CharVar charVal;
    charVal.Set(-1);
    FloatVar floatVal;
    floatVal.Set(1.5f);
    UShortVar ushort;
    ushort.Set(65535);

    struct Case {
        const char* name;
        const EvtVarBase& field;
        Bytes stored;
        const char* dump;
    };
    // Little-endian forms: a vector is a 4-byte count followed by its elements, a string a 2-byte
    // length followed by its bytes, a float its IEEE bytes (0.5 is 00 00 00 3F). GetSize must
    // equal the stored length.
    const Case cases[] = {
        {"uchar vector", bytes, {3, 0, 0, 0, 1, 2, 3}, "{1, 2, 3}\n"},
        {"empty vector", UCharVector(), {0, 0, 0, 0}, "{vide}\n"},
        {"float vector", floats, {2, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F}, "{0.500000, 1.000000}\n"},
        {"string vector", strings, {2, 0, 0, 0, 1, 0, 'a', 1, 0, 'b'}, "{\"a\", \"b\"}\n"},
        {"string", Text("abc"), {3, 0, 'a', 'b', 'c'}, "\"abc\"\n"},
        {"empty string", EvtVarString(), {0, 0}, "\"\"\n"},
        {"string with a zero byte", Text(std::string("a\0b", 3)), {3, 0, 'a', 0, 'b'}, nullptr},
        {"ulong", ulong, {0xFF, 0xFF, 0xFF, 0xFF}, "-1\n"},
        {"ushort", ushort, {0xFF, 0xFF}, "65535\n"},
        {"short", shortVal, {0xFE, 0xFF}, "-2\n"},
        {"char", charVal, {0xFF}, "-1\n"},
        {"float", floatVal, {0, 0, 0xC0, 0x3F}, "1.500000\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreField(c.field), c.stored) << c.name;
        EXPECT_EQ(c.field.GetSize(), static_cast<int>(c.stored.size())) << c.name;
        if (c.dump) {
            EXPECT_STREQ(c.field.ToString(), c.dump) << c.name;
        }
    }
}

// What is stored reads back to the same stored form.
TEST(EvtVar, LoadReadsBack)
{
    struct Case {
        const char* name;
        VarKind kind;
        Bytes stored;
    };
    // Load gets exactly the stored bytes; none left over shows it reads no more than Store wrote.
    const Case cases[] = {
        {"uchar vector", VarKind::UCharVec, {3, 0, 0, 0, 1, 2, 3}},
        {"string vector", VarKind::StringVec, {2, 0, 0, 0, 1, 0, 'a', 2, 0, 'b', 'c'}},
        {"string", VarKind::String, {3, 0, 'a', 0, 'b'}},
        {"ulong", VarKind::ULong, {1, 2, 3, 4}},
        {"float", VarKind::Float, {0, 0, 0xC0, 0x3F}},
    };
    for (const Case& c : cases) {
        auto field = Make(c.kind);
        CMemFile file(c.stored);
        CArchive ar(&file, CArchive::load);
        field->Load(ar);
        EXPECT_EQ(ar.GetBytesLeft(), 0u) << c.name;
        EXPECT_EQ(StoreField(*field), c.stored) << c.name;
    }
}

// The longest stored text is 65535 bytes: the length and the bytes agree, so
// what follows stays readable.
TEST(EvtVar, LongTextStoredCut)
{
    const EvtVarString text = Text(std::string(70000, 'x'));
    // A 2-byte length can hold at most 65535, so 70000 characters are cut to that many.
    EXPECT_EQ(text.GetSize(), 2 + 65535);
    const Bytes stored = Store([&](CArchive& ar) {
        text.Store(ar);
        // A DWORD follows the text, to show that the next value starts right after the 65535
        // bytes.
        ar << DWORD(0x01020304);
    });
    ASSERT_EQ(stored.size(), 2u + 65535u + 4u);
    CMemFile file(stored);
    CArchive ar(&file, CArchive::load);
    EvtVarString back;
    back.Load(ar);
    EXPECT_EQ(back.Get(), CString(std::string(65535, 'x')));
    DWORD after = 0;
    ar >> after;
    EXPECT_EQ(after, 0x01020304u);
}

// Damaged stored forms raise the archive's exceptions without a large
// allocation; a short text empties the field.
TEST(EvtVar, DamagedStoredForms)
{
    struct Case {
        const char* name;
        VarKind kind;
        Bytes stored;
        int cause;
    };
    // A text length past the bytes raises generic; a count or length that runs out of bytes while
    // being read raises endOfFile, with no allocation made from the count.
    const Case cases[] = {
        {"text longer than the bytes", VarKind::String, {5, 0, 'a', 'b'}, CArchiveException::generic},
        {"no length", VarKind::String, {5}, CArchiveException::endOfFile},
        {"count 0xFFFFFFFF", VarKind::UCharVec, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, CArchiveException::endOfFile},
        {"string count 0x7FFFFFFF", VarKind::StringVec, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, CArchiveException::endOfFile},
        {"count past the bytes", VarKind::UCharVec, {4, 0, 0, 0, 1, 2, 3}, CArchiveException::endOfFile},
        {"element text past the bytes", VarKind::StringVec, {1, 0, 0, 0, 9, 0, 'a'}, CArchiveException::generic},
    };
    for (const Case& c : cases) {
        auto field = Make(c.kind);
        // "old" shows whether a Load that fails empties the text.
        if (c.kind == VarKind::String) static_cast<EvtVarString&>(*field).GetRef() = "old";
        int cause = -1;
        const size_t largest = LargestAllocationDuring([&] {
            CMemFile file(c.stored);
            CArchive ar(&file, CArchive::load);
            try {
                field->Load(ar);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
        });
        EXPECT_EQ(cause, c.cause) << c.name;
        EXPECT_LT(largest, 64u * 1024) << c.name;
        // After a generic failure the string field is empty, not "old".
        if (c.kind == VarKind::String && c.cause == CArchiveException::generic) {
            EXPECT_STREQ(field->ToString(), "\"\"\n") << c.name;
        }
    }
}

// Text forms of strings and vectors: what they hold after the parse and where
// the cursor stands. A refused count or length leaves field and cursor.
TEST(EvtVar, TextForms)
{
    struct Case {
        const char* name;
        std::string text;
        VarKind kind;
        bool ok;
        const char* dump;
        size_t cursor;
    };
    // Strings are length-counted: "5;ab;cd;" takes five characters whatever they are, then passes
    // one more, 2 + 5 + 1 = 8. That last character goes unchecked ("2;abX3;" stops at 5), and a
    // string that ends at the NUL leaves the cursor there (4). For "3;1;x;3;", three default
    // elements are made, the second fails, and the cursor stays at 4.
    const Case cases[] = {
        {"string with a separator inside", "5;ab;cd;", VarKind::String, true, "\"ab;cd\"\n", 8},
        {"string: the character after it is not checked", "2;abX3;", VarKind::String, true, "\"ab\"\n", 5},
        {"string ending at the NUL", "2;ab", VarKind::String, true, "\"ab\"\n", 4},
        {"string length past the NUL", "5;ab", VarKind::String, false, "\"old\"\n", 0},
        {"negative string length", "-1;ab;", VarKind::String, false, "\"old\"\n", 0},
        {"empty string", "0;;", VarKind::String, true, "\"\"\n", 3},
        {"three bytes", "3;1;2;3;", VarKind::UCharVec, true, "{1, 2, 3}\n", 8},
        {"no element", "0;", VarKind::UCharVec, true, "{vide}\n", 2},
        {"two strings", "2;1;a;1;b;", VarKind::StringVec, true, "{\"a\", \"b\"}\n", 10},
        {"count -1", "-1;", VarKind::UCharVec, false, "{9}\n", 0},
        {"count beyond the text", "3;1;2;", VarKind::UCharVec, false, "{9}\n", 0},
        {"huge count", "2000000000;1;", VarKind::StringVec, false, "{\"old\"}\n", 0},
        {"element that fails", "3;1;x;3;", VarKind::UCharVec, false, "{1, 0, 0}\n", 4},
        {"count that fails", "x;", VarKind::UCharVec, false, "{9}\n", 0},
    };
    for (const Case& c : cases) {
        auto field = Make(c.kind);
        // The starting values show whether a refused parse leaves the field as it was.
        if (c.kind == VarKind::String) static_cast<EvtVarString&>(*field).GetRef() = "old";
        if (c.kind == VarKind::UCharVec) static_cast<UCharVector&>(*field).Add(UChar(9));
        if (c.kind == VarKind::StringVec) static_cast<StringVector&>(*field).Add(Text("old"));
        const char* const start = c.text.c_str();
        const char* cursor = start;
        size_t largest = 0;
        bool ok = false;
        largest = LargestAllocationDuring([&] { ok = field->Parse(cursor); });
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(static_cast<size_t>(cursor - start), c.cursor) << c.name;
        EXPECT_STREQ(field->ToString(), c.dump) << c.name;
        // A huge count must be refused before anything is allocated from it.
        EXPECT_LT(largest, 64u * 1024) << c.name;
    }
}

// The vector's own operations.
TEST(EvtVar, VectorOperations)
{
    auto filled = [](std::initializer_list<BYTE> values) {
        UCharVector v;
        for (BYTE b : values) v.Add(UChar(b));
        return v;
    };
    struct Case {
        const char* name;
        std::function<void(UCharVector&)> change;
        UCharVector start;
        const char* dump;
    };
    // SetCount drops the tail or grows with copies of its second argument, even when that argument
    // is one of the vector's own elements; Assign from itself keeps the elements.
    const Case cases[] = {
        {"SetCount 2 on five keeps two", [](UCharVector& v) { v.SetCount(2, UChar(7)); }, filled({1, 2, 3, 4, 5}), "{1, 2}\n"},
        {"SetCount 2 on none makes two copies", [](UCharVector& v) { v.SetCount(2, UChar(7)); }, filled({}), "{7, 7}\n"},
        {"SetCount from its own element", [](UCharVector& v) { v.SetCount(4, v.At(0)); }, filled({6}), "{6, 6, 6, 6}\n"},
        {"assigned to itself", [](UCharVector& v) { v.Assign(v); }, filled({1, 2, 3}), "{1, 2, 3}\n"},
        {"assigned from another", [&](UCharVector& v) { v.Assign(filled({8, 9})); }, filled({1, 2, 3}), "{8, 9}\n"},
        {"RemoveAll", [](UCharVector& v) { v.RemoveAll(); }, filled({1, 2}), "{vide}\n"},
        {"At changes in place", [](UCharVector& v) { v.At(1).Set(5); }, filled({1, 2}), "{1, 5}\n"},
    };
    for (const Case& c : cases) {
        // A copy, because the cases are const.
        UCharVector v = c.start;
        c.change(v);
        EXPECT_STREQ(v.ToString(), c.dump) << c.name;
    }
    // AssignVector with a copy of the elements and a GetCount that follows.
    UCharVector v = filled({1, 2, 3});
    UCharVector w;
    std::vector<UCharVar> elements = {UChar(4), UChar(5)};
    // AssignVector puts copies of the elements in, and GetCount follows them.
    w.AssignVector(elements);
    EXPECT_EQ(w.GetCount(), 2);
    v.Assign(w);
    EXPECT_STREQ(v.ToString(), "{4, 5}\n");
    // Simple and string fields copy through Assign.
    EvtVarString a = Text("x");
    EvtVarString b;
    b.Assign(a);
    EXPECT_EQ(b.Get(), CString("x"));
    // Set takes a whole EvtVarString and copies its text.
    b.Set(Text("y"));
    EXPECT_EQ(b.Get(), CString("y"));
}
