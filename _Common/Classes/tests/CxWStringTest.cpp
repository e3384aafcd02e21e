/*
 * Tests CxWString, a string of 16-bit units, and its free helpers. The areas covered are the
 * shared empty buffer, buffer reuse by capacity, appending (also from itself), substring and trim
 * edits, searches, conversion to and from UTF-8 and Windows code pages, code page detection,
 * tokenizing, flag-driven simplification, printf-style formatting, and archive and plain-file
 * storage. Most tests run named case tables so a failing row identifies itself. Fixture files
 * supply expected UTF-8 totals and code page samples. Load tests measure the largest allocation so
 * that a damaged or lying stored count never sizes a buffer, and they check that the string ends
 * up empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CMemFile.h"
#include "AllocationWatch.h"
#include "CodePage.h"
#include "CxWString.h"
#include "CxWStringArray.h"
#include "LyingFile.h"
#include "TestFolder.h"
#include "TextTestUtil.h"

using namespace texttest;

namespace {

// Copies the units up to the terminating zero, for comparison with u"" literals.
std::u16string U(const CxWString& s) { return std::u16string(s.GetString()); }

std::string S(const CString& s) { return s.str(); }

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, initial value all ones and a final
// complement, used to compare a large byte stream against one fixture number.
DWORD Crc32(const std::string& data)
{
    DWORD crc = 0xFFFFFFFF;
    for (unsigned char b : data) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A file whose writes fail as a full disk does.
class FullFile : public CMemFile {
public:
    // Every write throws diskFull; the expectations below require the write helpers to turn that
    // into a false result instead of letting it escape.
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull); }
};

}  // namespace

TEST(CxWString, SharedEmptyString)
{
    CxWString fresh;
    CxWString assigned(u"text");
    assigned = u"";
    CxWString copied(fresh);
    CxWString emptied(u"abc");
    emptied.Empty();
    struct Case { const char* name; const CxWString& s; };
    // Four different routes to an empty string must all point at the same buffer as a fresh string
    // and report capacity SHARED_EMPTY.
    const Case cases[] = {{"new", fresh}, {"assigned empty", assigned}, {"copy of empty", copied}, {"emptied", emptied}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.s.GetCapacity(), CxWString::SHARED_EMPTY) << c.name;
        EXPECT_EQ(c.s.GetString(), fresh.GetString()) << c.name;
        EXPECT_EQ(c.s.GetLength(), 0) << c.name;
    }
}

TEST(CxWString, StorageRule)
{
    struct Case { const char* name; int capacity; int assign; bool keepsBuffer; };
    // A buffer is reused only if its capacity exceeds the new length by at least one unit, leaving
    // room for the terminator. So 4 units into capacity 4 reallocates, while 4 into 5 keeps it.
    const Case cases[] = {
        {"n units into capacity n reallocates", 4, 4, false},
        {"n units into capacity n + 1 keeps the buffer", 5, 4, true},
        {"fewer units keep the buffer", 8, 2, true},
        {"more units reallocate", 2, 3, false},
    };
    const WCHAR* text = u"abcdefghij";
    for (const Case& c : cases) {
        CxWString s;
        // Assigning capacity-many 'z' units sets the capacity to exactly that count, which the
        // ASSERT confirms before the second assignment.
        s.SetN(u"zzzzzzzzzz", c.capacity);
        ASSERT_EQ(s.GetCapacity(), DWORD(c.capacity)) << c.name;
        const WCHAR* before = s.GetString();
        s.SetN(text, c.assign);
        EXPECT_EQ(s.GetString() == before, c.keepsBuffer) << c.name;
        EXPECT_EQ(U(s), std::u16string(text, c.assign)) << c.name;
        // A reallocated buffer gets exactly the assigned length as capacity, with no spare unit.
        EXPECT_EQ(s.GetCapacity(), DWORD(c.keepsBuffer ? c.capacity : c.assign)) << c.name;
    }
}

TEST(CxWString, Appending)
{
    CxWString s;
    // Appending to an empty string allocates exactly n units; an append with n = 0 leaves "ab"
    // unchanged.
    s.ConcatInPlace(2, u"ab");
    EXPECT_EQ(s.GetCapacity(), 2u);  // an empty string takes exactly n units
    s.ConcatInPlace(0, u"zz");
    EXPECT_EQ(U(s), u"ab");
    // "ab" has capacity 2, so adding "cd" rebuilds to exactly 4.
    s += u"cd";
    EXPECT_EQ(s.GetCapacity(), 4u);  // rebuilt for exactly length + n
    s.SetN(u"x", 1);
    CxWString big;
    big.SetN(u"123456", 6);
    // Shrinking from 6 units to 2 keeps the 6-unit buffer, so appending 2 more fits and the
    // pointer stays the same.
    big.SetN(u"12", 2);
    const WCHAR* kept = big.GetString();
    big.ConcatInPlace(u"34", 2);
    EXPECT_EQ(big.GetString(), kept);  // fits the capacity: appended in place
    EXPECT_EQ(U(big), u"1234");
    // Both edits read from the string's own buffer. The results show that the source text as it
    // stood before the edit is used: "1234" doubles, and units 2..4 of "12341234" give "341".
    big += big;  // appending itself
    EXPECT_EQ(U(big), u"12341234");
    big.SetN(big.GetString() + 2, 3);  // a piece of itself
    EXPECT_EQ(U(big), u"341");
    EXPECT_EQ(U(CxWString(u"ab") + CxWString(u"c")), u"abc");
}

TEST(CxWString, Edits)
{
    struct Case { const char* name; std::function<std::u16string()> run; std::u16string want; };
    auto with = [](const WCHAR* text, std::function<void(CxWString&)> edit) {
        return [text, edit] {
            CxWString s(text);
            edit(s);
            return U(s);
        };
    };
    // Mid, Left and Right clamp the start and count to the text and give empty when the start is
    // at or past the end. Replace with 0 writes a terminator, so "banana" ends after "b".
    // ReplaceText resumes after each inserted text, so "aaa" becomes "ba", and an empty search
    // text changes nothing.
    const Case cases[] = {
        {"Mid from start", [] { return U(CxWString(u"abcdef").Mid(2)); }, u"cdef"},
        {"Mid beyond the end", [] { return U(CxWString(u"abc").Mid(3)); }, u""},
        {"Mid count cut", [] { return U(CxWString(u"abcdef").Mid(4, 10)); }, u"ef"},
        {"Mid start beyond", [] { return U(CxWString(u"abc").Mid(7, 1)); }, u""},
        {"Left", [] { return U(CxWString(u"abcdef").Left(2)); }, u"ab"},
        {"Left all", [] { return U(CxWString(u"abc").Left(9)); }, u"abc"},
        {"Right", [] { return U(CxWString(u"abcdef").Right(2)); }, u"ef"},
        {"Right all", [] { return U(CxWString(u"abc").Right(3)); }, u"abc"},
        {"TrimLeft run", with(u"xxaxb", [](CxWString& s) { s.TrimLeft(u'x'); }), u"axb"},
        {"TrimLeft all", with(u"xxx", [](CxWString& s) { s.TrimLeft(u'x'); }), u""},
        {"TrimRight run", with(u"axbxx", [](CxWString& s) { s.TrimRight(u'x'); }), u"axb"},
        {"TrimLeftSet", with(u" \tab ", [](CxWString& s) { s.TrimLeftSet(u" \t"); }), u"ab "},
        {"TrimRightSet", with(u" ab\t \t", [](CxWString& s) { s.TrimRightSet(u" \t"); }), u" ab"},
        {"Replace unit", with(u"banana", [](CxWString& s) { s.Replace(u'a', u'o'); }), u"bonono"},
        {"Replace by zero ends the text", with(u"banana", [](CxWString& s) { s.Replace(u'a', 0); }), u"b"},
        {"ReplaceText", with(u"abcabc", [](CxWString& s) { s.ReplaceText(u"bc", u"X"); }), u"aXaX"},
        {"ReplaceText searches behind the last hit", with(u"aaa", [](CxWString& s) { s.ReplaceText(u"aa", u"b"); }), u"ba"},
        {"ReplaceText longer", with(u"a.b", [](CxWString& s) { s.ReplaceText(u".", u"..."); }), u"a...b"},
        {"ReplaceText empty find", with(u"abc", [](CxWString& s) { s.ReplaceText(u"", u"x"); }), u"abc"},
        {"ReplaceText to nothing", with(u"a-b-", [](CxWString& s) { s.ReplaceText(u"-", u""); }), u"ab"},
        {"assign a unit", with(u"abc", [](CxWString& s) { s = u'z'; }), u"z"},
        {"GetBufferSetLength cuts", with(u"abcdef", [](CxWString& s) { s.GetBufferSetLength(3); }), u"abc"},
        {"GetBufferSetLength grows for the caller",
         with(u"ab", [](CxWString& s) {
             // The buffer is three units long and uninitialised past the old text, so the caller
             // writes all three.
             WCHAR* p = s.GetBufferSetLength(3);
             p[0] = u'x';
             p[1] = u'y';
             p[2] = u'z';
         }),
         u"xyz"},
        {"SetN stops at a zero unit", with(u"", [](CxWString& s) { s.SetN(u"ab\0cd", 5); }), u"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.want) << c.name;
}

TEST(CxWString, Searches)
{
    const CxWString s(u"abcabc");
    struct Case { const char* name; int got; int want; };
    // Find(0) finds the terminator and so returns the length. FindText with an empty pattern
    // returns the start while it is at most the length, and -1 beyond. Replace returns the length
    // (6 for "banana"), not the number of replacements.
    const Case cases[] = {
        {"Find", s.Find(u'c'), 2},
        {"Find none", s.Find(u'z'), -1},
        {"Find zero gives the length", s.Find(0), 6},
        {"Find zero in empty", CxWString().Find(0), 0},
        {"FindText", s.FindText(u"bc", 0), 1},
        {"FindText from start", s.FindText(u"bc", 2), 4},
        {"FindText none", s.FindText(u"ca", 3), -1},
        {"FindText longer than the text", s.FindText(u"abcabcabc", 0), -1},
        {"FindText empty at start", s.FindText(u"", 3), 3},
        {"FindText empty at the end", s.FindText(u"", 6), 6},
        {"FindText start beyond", s.FindText(u"", 7), -1},
        {"FindOneOf", s.FindOneOf(u"xc"), 2},
        {"FindOneOf none", s.FindOneOf(u"xyz"), -1},
        {"Replace result", CxWString(u"banana").Replace(u'n', u'm'), 6},
        {"Replace in empty", CxWString().Replace(u'a', u'b'), 0},
        {"GetAt behind the end", CxWString(u"ab").GetAt(2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CxWString, ToUTF8)
{
    struct Case { std::u16string units; const char* bytes; };
    // Each unit is encoded on its own: the surrogate pair D83D DE00 becomes two 3-byte sequences,
    // not one 4-byte sequence.
    const Case cases[] = {
        {u"A", "41"},
        {u"\u00E9", "C3 A9"},
        {u"\u20AC", "E2 82 AC"},
        {u"\xD83D\xDE00", "ED A0 BD ED B8 80"},
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(S(CxWString(c.units.c_str()).ToUTF8())), c.bytes) << c.bytes;
}

TEST(CxWString, SetUTF8)
{
    struct Case { const char* bytes; const char* units; };
    // A sequence cut short at the end keeps its lead bits and zero-fills the rest: C3 alone gives
    // 0x03 << 6 = 00C0, and E2 82 gives 2000 | (02 << 6) = 2080. A 4-byte sequence becomes a
    // surrogate pair. A byte that cannot be decoded is sign-extended, so 80 becomes FF80, and
    // decoding resumes at the next byte.
    const Case cases[] = {
        {"41 80", "0041 FF80"},
        {"E2", "2000"},
        {"E2 82", "2080"},
        {"C3", "00C0"},
        {"C3 A9", "00E9"},
        {"F0 9F 98 80", "D83D DE00"},
        {"ED A0 BD ED B8 80", "D83D DE00"},
        {"F0 9F 98", "FFF0 FF9F FF98"},              // cut 4-byte sequence: bytes on their own
        {"F4 90 80 80", "FFF4 FF90 FF80 FF80"},      // above U+10FFFF
        {"F0 41", "FFF0 0041"},
        {"FF FE", "FFFF FFFE"},
        {"61 C3 A9 62", "0061 00E9 0062"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Bytes b = FromHex(c.bytes);
        std::string text(b.begin(), b.end());
        CxWString s;
        s.SetUTF8(text.c_str());
        EXPECT_EQ(HexUnits(U(s)), c.units) << c.bytes;
    }
}

TEST(CxWString, EveryUnitMatchesUtf8WithSurrogatesPassed)
{
    std::string whole;
    // Covers all 65535 nonzero units, lone surrogates included; each must survive ToUTF8 followed
    // by SetUTF8 unchanged.
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        const WCHAR unit[2] = {static_cast<WCHAR>(u), 0};
        std::string bytes = S(CxWString(unit).ToUTF8());
        CxWString back;
        back.SetUTF8(bytes.c_str());
        ASSERT_EQ(U(back), std::u16string(unit)) << "unit " << u;
        // The concatenated bytes are checked against the fixture's total length and CRC-32, so the
        // whole mapping is verified with two numbers.
        whole += bytes;
    }
    for (const std::string& line : FixtureLines("utf8_units.txt")) {
        std::istringstream in(line);
        std::string key, value;
        in >> key >> value;
        if (key == "length") {
            EXPECT_EQ(whole.size(), std::stoul(value));
        } else if (key == "crc32") {
            EXPECT_EQ(Crc32(whole), std::stoul(value, nullptr, 16));
        } else if (key == "unit") {
            std::string bytes;
            std::getline(in, bytes);
            const WCHAR unit[2] = {static_cast<WCHAR>(std::stoul(value, nullptr, 16)), 0};
            // getline keeps the blank after the value, hence the leading space added to the
            // computed hex.
            EXPECT_EQ(" " + Hex(S(CxWString(unit).ToUTF8())), bytes) << value;
        }
    }
}

TEST(CxWString, CodePageSamplesBothWays)
{
    std::vector<std::string> lines = FixtureLines("codepages.txt");
    // Each of the 16 fixture lines has the form code page|units in hex|bytes in hex.
    ASSERT_EQ(lines.size(), 16u);
    for (const std::string& line : lines) {
        size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
        int cp = std::stoi(line.substr(0, bar1));
        std::u16string units = UnitsFromHex(line.substr(bar1 + 1, bar2 - bar1 - 1));
        Bytes b = FromHex(line.substr(bar2 + 1));
        std::string bytes(b.begin(), b.end());
        // Each sample must convert exactly in both directions.
        EXPECT_EQ(HexUnits(U(CxWString(bytes.c_str(), cp))), HexUnits(units)) << "to UTF-16, code page " << cp;
        EXPECT_EQ(Hex(S(CxWString(units.c_str()).ToMultiByte(cp))), Hex(bytes)) << "to bytes, code page " << cp;
    }
}

TEST(CxWString, CodePageEdges)
{
    struct Case { const char* name; std::function<std::string()> run; std::string want; };
    // Input that is invalid in the source page yields an empty result, not a partial one: "a\xFF"
    // in UTF-8 gives nothing, not "a". Units the target page lacks become '?'. Only the low 16
    // bits of the page value count, so 0x10000 + 1252 acts as 1252.
    const Case cases[] = {
        {"932 lead byte alone is invalid", [] { return HexUnits(U(CxWString("\x82", 932))); }, ""},
        {"UTF-8 invalid byte", [] { return HexUnits(U(CxWString("a\xFF", 65001))); }, ""},
        {"1252 unassigned bytes", [] { return HexUnits(U(CxWString("\x81\x8D\x8F\x90\x9D", 1252))); },
         "0081 008D 008F 0090 009D"},
        {"1252 unassigned units back", [] { return Hex(S(CxWString(u"\u0081\u008D\u008F\u0090\u009D").ToMultiByte(1252))); },
         "81 8D 8F 90 9D"},
        {"unrepresentable in 1252", [] { return S(CxWString(u"a\u0416b").ToMultiByte(1252)); }, "a?b"},
        {"unrepresentable in 1251", [] { return S(CxWString(u"\u65E5").ToMultiByte(1251)); }, "?"},
        {"code page in the low 16 bits", [] { return Hex(S(CxWString(u"\u00E9").ToMultiByte(0x10000 + 1252))); }, "E9"},
        {"code page 0 is the ANSI page", [] { return HexUnits(U(CxWString("\xE9", 0))); }, "00E9"},
        {"UTF-8 needing 3 bytes a unit", [] { return Hex(S(CxWString(u"\u20AC\u20AC").ToMultiByte(65001))); },
         "E2 82 AC E2 82 AC"},
        {"empty to bytes", [] { return S(CxWString().ToMultiByte(1252)); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.want) << c.name;
}

TEST(CxWString, GetCodePage)
{
    struct Case { const char* name; std::u16string text; WORD want; };
    // GetCodePage returns the first page, in its own order of trial, that holds the whole text;
    // kana get 1361 because that page is tried before 932. Text that fits no page, and empty text,
    // give 0.
    const Case cases[] = {
        {"Latin", u"Bonjour \u00E9t\u00E9", 1252},
        {"Central European", u"\u0141\u00F3d\u017A", 1250},
        {"Cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442", 1251},
        {"Greek", u"\u039A\u03B1\u03BB\u03B7", 1253},
        {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD", 1255},
        {"Thai", u"\u0E2A\u0E27\u0E31", 874},
        {"kana: Johab is tried before 932", u"\u30C6\u30AD", 1361},
        {"half-width kana", u"\uFF76\uFF85", 932},
        {"simplified Chinese", u"\u7B80\u4F53", 936},
        {"outside every page", u"\xD83D\xDE00", 0},
        {"empty", u"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CxWString(c.text.c_str()).GetCodePage(), c.want) << c.name;
    // A text made only of one repeated ideograph still gets 0 once it is this long.
    std::u16string longText(1500, u'\u4E2D');  // 3,000 bytes in any page that has it
    EXPECT_EQ(CxWString(longText.c_str()).GetCodePage(), 0);
}

TEST(CxWString, Tokenize)
{
    struct Case { const char* name; std::u16string text; std::u16string seps; std::vector<std::u16string> want; };
    // The output array is emptied first, so "old" never remains, and the returned number equals
    // the tokens added. Empty tokens are skipped, but a text of only separators yields one empty
    // token while an empty text yields none.
    const Case cases[] = {
        {"only separators", u",,,", u",", {u""}},
        {"empty tokens do not occur", u"a,,b", u",", {u"a", u"b"}},
        {"several separators", u" a;b ;c", u" ;", {u"a", u"b", u"c"}},
        {"no separator", u"abc", u",", {u"abc"}},
        {"empty text", u"", u",", {}},
    };
    for (const Case& c : cases) {
        CxWStringArray tokens;
        tokens.AddCopy(CxWString(u"old"));
        int n = CxWString(c.text.c_str()).Tokenize(c.seps.c_str(), tokens);
        ASSERT_EQ(n, int(c.want.size())) << c.name;
        ASSERT_EQ(tokens.GetSize(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(U(tokens.GetAt(DWORD(i))), c.want[i]) << c.name;
    }
}

TEST(CxWString, GetSimplified)
{
    struct Case { const char* name; int flags; std::u16string text; std::u16string want; };
    // Flag bits: 0x01 folds listed accents and trims outer blanks; 0x02 collapses doubled units;
    // 0x04 drops vowels, counting 'y'; 0x08 does so unless fewer than 2 units would remain and
    // overrides 0x04; 0x10 drops digits; 0x20 does so unless nothing would remain; 0x40 drops
    // separators. A-Z is lower-cased even with no flags. For 0x43, "Élève  !!" becomes "eleve
    // !!", then "eleve !", then "eleve".
    const Case cases[] = {
        {"accents", 0x01, u"  \u00C9t\u00E9 ", u"ete"},
        {"lower-casing folds A-Z only", 0x00, u"\u00C0BC", u"\u00C0bc"},
        {"capitals outside the list keep", 0x01, u"\u00C0\u00C9\u00D4", u"\u00C0e\u00D4"},
        {"all listed letters", 0x01, u"\u00E4\u00E7\u00EB\u00EF\u00F1\u00F6\u00DF\u00FC\u00DA",
         u"aceinosuu"},
        {"doubled letters", 0x02, u"letter", u"leter"},
        {"doubled on blanks only", 0x02, u"   ", u" "},
        {"vowels", 0x04, u"bonjour", u"bnjr"},
        {"vowels to nothing", 0x04, u"ai", u""},
        {"vowels kept when under 2 remain", 0x08, u"ai", u"ai"},
        {"0x08 rules over 0x04", 0x0C, u"ai", u"ai"},
        {"vowels with 0x08 when 2 remain", 0x08, u"yacht", u"cht"},
        {"digits", 0x10, u"a1b2", u"ab"},
        {"digits to nothing", 0x10, u"123", u""},
        {"digits kept when nothing remains", 0x20, u"123", u"123"},
        {"separators", 0x40, u"l'eau-de-vie !", u"leau-de-vie"},
        {"separators keep CR, @, ^ and ~", 0x40, u"a\tb\nc\rd@^~\u00AB\u00BF\u00A1\u00B0", u"abc\rd@^~"},
        {"steps in order", 0x43, u"\u00C9l\u00E8ve  !!", u"eleve"},
        {"empty", 0x7F, u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U(CxWString(c.text.c_str()).GetSimplified(c.flags)), c.want) << c.name;
}

TEST(CxWString, Format)
{
    struct Case { const char* name; CxWString got; std::u16string want; };
    const std::u16string longText(5000, u'w');
    const std::u16string cut(4095, u'w');
    // %s, %ls and %ws take wide text; %S and %hs take 8-bit text widened byte by byte, so E9
    // becomes U+00E9. %c takes a unit and %C an 8-bit char. A null %s prints "(null)". Any result,
    // whether from a long argument, a long format or a huge width, is cut to 4095 units.
    const Case cases[] = {
        {"integers", CxWStringFormat(u"%d|%ld|%5d|%-3d|%05d|%i", 1, -2, 3, 4, -5, 6), u"1|-2|    3|4  |-0005|6"},
        {"unsigned", CxWStringFormat(u"%u %x %X %o %lu", 4294967295u, 255u, 255u, 8u, 7u), u"4294967295 ff FF 10 7"},
        {"64-bit", CxWStringFormat(u"%I64d %lld", (long long)-5000000000, (long long)1 << 40), u"-5000000000 1099511627776"},
        {"wide text", CxWStringFormat(u"<%s>", u"\u00E9t\u00E9"), u"<\u00E9t\u00E9>"},
        {"8-bit text", CxWStringFormat(u"<%S|%hs>", "caf\xE9", "x"), u"<caf\u00E9|x>"},
        {"explicit wide", CxWStringFormat(u"%ls%ws", u"a", u"b"), u"ab"},
        {"width and precision", CxWStringFormat(u"[%5s][%-4s][%.2s][%*d]", u"ab", u"c", u"xyz", 3, 7), u"[   ab][c   ][xy][  7]"},
        {"units", CxWStringFormat(u"%c%c%C", 0x263A, u'b', 'c'), u"\u263Abc"},
        {"floating", CxWStringFormat(u"%.2f %g %e", 3.14159, 0.5, 1.0), u"3.14 0.5 1.000000e+00"},
        {"percent", CxWStringFormat(u"100%%"), u"100%"},
        {"null text", CxWStringFormat(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)"},
        {"long argument cut", CxWStringFormat(u"%s", longText.c_str()), cut},
        {"long format cut", CxWStringFormat(longText.c_str()), cut},
        {"huge width cut", CxWStringFormat(u"%9999d", 7), std::u16string(4095, u' ')},
        {"empty", CxWStringFormat(u""), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U(c.got), c.want) << c.name;
    CxWString s(u"old");
    // Format replaces the earlier "old" content rather than appending.
    s.Format(u"%d-%s", 12, u"x");
    EXPECT_EQ(U(s), u"12-x");
}

// The conversions the system uses, through the wide formatter: 8-bit text
// widens byte by byte, wide text passes as it is.
TEST(CxWString, FormatConversions)
{
    int written = 5;
    struct Case { const char* name; CxWString got; std::u16string want; };
    // %ld and %lu take 32-bit LONG values and %I64 takes 64-bit ones. %hd keeps 16 bits, so 65537
    // prints 1. %p prints 16 zero-padded hex digits. %n consumes its pointer but writes nothing,
    // which is checked at the end by written still being 5.
    const Case cases[] = {
        {"%d %i", CxWStringFormat(u"%d %i", 42, -7), u"42 -7"},
        {"%u", CxWStringFormat(u"%u", 4294967295u), u"4294967295"},
        {"%x %X %o", CxWStringFormat(u"%x %X %o", 255u, 255u, 8u), u"ff FF 10"},
        {"%c", CxWStringFormat(u"[%c]", u'\u20AC'), u"[\u20AC]"},
        {"%s", CxWStringFormat(u"[%s]", u"Caf\u00E9"), u"[Caf\u00E9]"},
        {"%S", CxWStringFormat(u"[%S]", "Caf\xE9"), u"[Caf\u00E9]"},
        {"%ls %ws", CxWStringFormat(u"[%ls|%ws]", u"\u0416", u"\u20AC"), u"[\u0416|\u20AC]"},
        {"%lc %C", CxWStringFormat(u"[%lc%C]", u'\u0416', 'x'), u"[\u0416x]"},
        {"%hs %hc", CxWStringFormat(u"[%hs%hc]", "x", 'y'), u"[xy]"},
        {"%S null", CxWStringFormat(u"[%S]", static_cast<const char*>(nullptr)), u"[(null)]"},
        {"%ld is 32-bit", CxWStringFormat(u"%ld|%ld", static_cast<LONG>(-2), static_cast<LONG>(7)), u"-2|7"},
        {"%lu %lx are 32-bit", CxWStringFormat(u"%lu|%lx", 0xFFFFFFFFu, 0xABCDu), u"4294967295|abcd"},
        {"%I64d", CxWStringFormat(u"%I64d", static_cast<LONGLONG>(-5000000000)), u"-5000000000"},
        {"%I64u", CxWStringFormat(u"%I64u", static_cast<ULONGLONG>(18446744073709551615ull)), u"18446744073709551615"},
        {"%hd cuts to 16 bits", CxWStringFormat(u"%hd|%hu", 65537, 65535), u"1|65535"},
        {"%f", CxWStringFormat(u"%f", 1.5), u"1.500000"},
        {"%g", CxWStringFormat(u"%g|%g", 0.5, 1e20), u"0.5|1e+20"},
        {"%e", CxWStringFormat(u"%e", 1.0), u"1.000000e+00"},
        {"%p", CxWStringFormat(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234"},
        {"%%", CxWStringFormat(u"100%%"), u"100%"},
        {"widths", CxWStringFormat(u"[%5d][%-5d][%05d]", 1, 2, -3), u"[    1][2    ][-0003]"},
        {"precision", CxWStringFormat(u"[%.3s][%.2f][%.3d]", u"abcdef", 3.14159, 7), u"[abc][3.14][007]"},
        {"flags", CxWStringFormat(u"[%+d][% d][%#x][%#o]", 5, 6, 255u, 8u), u"[+5][ 6][0xff][010]"},
        {"* width", CxWStringFormat(u"[%*d][%*d]", 4, 7, -4, 8), u"[   7][8   ]"},
        {"* precision", CxWStringFormat(u"[%.*s]", 2, u"abcd"), u"[ab]"},
        {"%S width and precision", CxWStringFormat(u"[%6S][%.2S]", "Caf\xE9", "Caf\xE9"), u"[  Caf\u00E9][Ca]"},
        {"%n never writes", CxWStringFormat(u"a%nb", &written), u"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(U(c.got), c.want) << c.name;
    EXPECT_EQ(written, 5);
}

TEST(CxWString, ArchiveForm)
{
    struct Case { const char* name; std::u16string text; const char* bytes; };
    // A 32-bit little-endian unit count, then the UTF-16LE units with no terminator; units are
    // stored as they are, a lone surrogate included.
    const Case cases[] = {
        {"two units", u"ab", "02 00 00 00 61 00 62 00"},
        {"empty", u"", "00 00 00 00"},
        {"high units", u"\u20AC\xD83D", "02 00 00 00 AC 20 3D D8"},
    };
    for (const Case& c : cases) {
        CxWString s(c.text.c_str());
        Bytes bytes = Store([&](CArchive& ar) { ar << s; });
        EXPECT_EQ(Hex(bytes), c.bytes) << c.name;
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // Loading into a non-empty string shows that >> replaces the content.
        CxWString back(u"previous");
        ar >> back;
        EXPECT_EQ(U(back), c.text) << c.name;
    }
}

TEST(CxWString, DamagedArchiveForm)
{
    struct Case { const char* name; const char* bytes; };
    // In every row the count asks for more bytes than follow, or the count itself is cut off. Each
    // must throw endOfFile and leave the string on the shared empty buffer.
    const Case cases[] = {
        {"huge count, 6 bytes left", "FF FF FF 7F 61 00 62 00 63 00"},
        {"all bits count", "FF FF FF FF 61 00"},
        {"one unit short", "03 00 00 00 61 00 62 00"},
        {"odd byte short", "01 00 00 00 61"},
        {"count cut", "01 00"},
    };
    for (const Case& c : cases) {
        CMemFile file(FromHex(c.bytes));
        CArchive ar(&file, CArchive::load);
        CxWString s(u"previous");
        try {
            ar >> s;
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.name;
        }
        EXPECT_EQ(s.GetCapacity(), CxWString::SHARED_EMPTY) << c.name;  // emptied, nothing allocated
    }
}

// A stored count is checked against the bytes left before anything is
// allocated, in the archive form and in the plain-file form alike.
TEST(CxWString, CountCheckedBeforeAllocating)
{
    struct Case { const char* name; bool archive; const char* bytes; };
    // These counts would need about 4 GiB, 256 MiB and 2 MiB of units, all far above the
    // 65536-byte allocation limit checked below.
    const Case cases[] = {
        {"archive, count 7FFFFFFF", true, "FF FF FF 7F 61 00 62 00 63 00"},
        {"archive, count 08000000", true, "00 00 00 08 61 00 62 00 63 00"},
        {"archive, count 00100000", true, "00 00 10 00 61 00 62 00 63 00"},
        {"file, count 7FFFFFFF", false, "FF FF FF 7F 61 00 62 00 63 00"},
        {"file, count 08000000", false, "00 00 00 08 61 00 62 00 63 00"},
        {"file, count 00100000", false, "00 00 10 00 61 00 62 00 63 00"},
    };
    for (const Case& c : cases) {
        CMemFile file(FromHex(c.bytes));
        CxWString s(u"previous");
        bool failed = false;
        std::size_t largest = LargestAllocationDuring([&] {
            try {
                if (!c.archive) {
                    // The plain-file form reports failure by returning false, while the archive
                    // form throws.
                    failed = !s.Read(file);
                    return;
                }
                CArchive ar(&file, CArchive::load);
                ar >> s;
            } catch (const CArchiveException& e) {
                failed = c.archive && e.m_cause == CArchiveException::endOfFile;
            } catch (...) {
                // any other exception is a fault of this row
            }
        });
        EXPECT_TRUE(failed) << c.name;
        EXPECT_LT(largest, 65536u) << c.name;
        EXPECT_EQ(s.GetCapacity(), CxWString::SHARED_EMPTY) << c.name;
    }
}

// A count that a file claiming 3 GB seems to hold: one no string holds is
// refused at once, a smaller one grows with the units that arrive; in both
// forms nothing large is allocated and the string is left empty.
TEST(CxWString, CountsThatALyingFileVouchesForFail)
{
    struct Case { const char* name; bool archive; const char* bytes; };
    const Case cases[] = {
        {"archive, count FFFFFFFF", true, "FF FF FF FF 61 00 62 00"},
        {"archive, count 7FFFFFFF", true, "FF FF FF 7F 61 00 62 00"},
        {"archive, count 40000000", true, "00 00 00 40 61 00 62 00"},
        {"file, count FFFFFFFF", false, "FF FF FF FF 61 00 62 00"},
        {"file, count 7FFFFFFE", false, "FE FF FF 7F 61 00 62 00"},
        {"file, count 40000000", false, "00 00 00 40 61 00 62 00"},
    };
    for (const Case& c : cases) {
        LyingFile file(FromHex(c.bytes));
        CxWString s(u"previous");
        bool failed = false;
        std::size_t largest = LargestAllocationDuring([&] {
            try {
                if (!c.archive) {
                    failed = !s.Read(file);
                    return;
                }
                // bNoFlushOnDelete keeps the archive from flushing to the file when it is
                // destroyed during exception unwinding.
                CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
                ar >> s;
            } catch (const CArchiveException& e) {
                failed = c.archive && e.m_cause == CArchiveException::endOfFile;
            } catch (...) {
                // any other exception is a fault of this row
            }
        });
        EXPECT_TRUE(failed) << c.name;
        // The limit here is 1 MiB, still far below the byte count any of these unit counts
        // implies.
        EXPECT_LT(largest, size_t(1) << 20) << c.name;
        EXPECT_EQ(s.GetCapacity(), CxWString::SHARED_EMPTY) << c.name;
    }
}

TEST(CxWString, PlainFileForm)
{
    CMemFile file;
    // The file gets the BOM FF FE, then Write stores a 32-bit count with the units while WriteRaw
    // stores the units alone. An empty WriteRaw writes nothing, and an empty Write writes a zero
    // count.
    EXPECT_TRUE(WriteUTF16BOM(file));
    EXPECT_TRUE(CxWString(u"ab").Write(file));
    EXPECT_TRUE(CxWString(u"cd").WriteRaw(file));
    EXPECT_TRUE(CxWString().WriteRaw(file));
    EXPECT_TRUE(CxWString().Write(file));
    EXPECT_EQ(Hex(file.GetData()), "FF FE 02 00 00 00 61 00 62 00 63 00 64 00 00 00 00 00");

    struct Case { const char* name; const char* bytes; bool ok; std::u16string text; };
    // Every failed read leaves the string empty rather than "previous"; a huge count fails even
    // though some units follow.
    const Case cases[] = {
        {"whole", "02 00 00 00 61 00 62 00", true, u"ab"},
        {"empty", "00 00 00 00", true, u""},
        {"length cut", "02 00", false, u""},
        {"units cut", "02 00 00 00 61 00 62", false, u""},
        {"huge count", "FF FF FF 7F 61 00", false, u""},
        {"nothing", "", false, u""},
    };
    TestFolder t;
    for (const Case& c : cases) {
        CMemFile in(FromHex(c.bytes));
        CxWString s(u"previous");
        EXPECT_EQ(s.Read(in), c.ok) << c.name;
        EXPECT_EQ(U(s), c.text) << c.name;
        // The same bytes from a file on disk.
        const auto bytes = FromHex(c.bytes);
        // The same bytes are read again from a disk file through CFile, so Read behaves the same
        // on a real file as on memory.
        t.Put("plain.bin", std::string(bytes.begin(), bytes.end()));
        CFile onDisk;
        ASSERT_TRUE(onDisk.Open(t.Win("plain.bin"), CFile::modeRead | CFile::typeBinary)) << c.name;
        CxWString fromFile(u"previous");
        EXPECT_EQ(fromFile.Read(onDisk), c.ok) << c.name << ", from a file";
        EXPECT_EQ(U(fromFile), c.text) << c.name << ", from a file";
    }

    FullFile full;
    // With every write throwing diskFull, each of these returns false; WriteRaw of empty text
    // never writes and so succeeds.
    EXPECT_FALSE(CxWString(u"ab").Write(full));
    EXPECT_FALSE(CxWString(u"ab").WriteRaw(full));
    EXPECT_TRUE(CxWString().WriteRaw(full));  // nothing to write
    EXPECT_FALSE(WriteUTF16BOM(full));
}

TEST(CxWString, FreeHelpers)
{
    struct Case { const char* name; CxWString got; std::u16string want; };
    // CxWStringBlanks takes a WORD, so 65539 wraps to 3. JoinWithBlank omits the blank when one
    // part is empty and trims the result, so " b" alone gives "b". Passing true puts the second
    // part first.
    const Case cases[] = {
        {"from long", CxWStringFromLong(-42), u"-42"},
        {"from long, 32-bit", CxWStringFromLong(2147483647), u"2147483647"},
        {"blanks", CxWStringBlanks(3), u"   "},
        {"blanks, 16-bit count", CxWStringBlanks(static_cast<WORD>(65539)), u"   "},
        {"join", CxWStringJoinWithBlank(CxWString(u"a"), CxWString(u"b"), false), u"a b"},
        {"join, second first", CxWStringJoinWithBlank(CxWString(u"a"), CxWString(u"b"), true), u"b a"},
        {"join with an empty part", CxWStringJoinWithBlank(CxWString(u"a"), CxWString(), false), u"a"},
        {"join, empty first", CxWStringJoinWithBlank(CxWString(), CxWString(u" b"), false), u"b"},
        {"German letters", GetLanguageSpecialChars(18), u"\u00DF\u00F6\u00E4\u00FC\u00D6\u00C4\u00DC"},
        {"Spanish letters",
         GetLanguageSpecialChars(33),
         u"\u00BF\u00A1\u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00C1\u00C9\u00CD\u00D3\u00DA"},
        {"French letters",
         GetLanguageSpecialChars(17),
         u"\u00E0\u00E2\u00E7\u00E9\u00E8\u00EA\u00EB\u00EF\u00EE\u00F4\u00F9\u00FB\u00FC\u00C7"},
        {"Italian letters", GetLanguageSpecialChars(23), u"\u00C8\u00E8\u00E9\u00E0\u00F9\u00F2\u00EC"},
        {"Dutch letters", GetLanguageSpecialChars(13), u"\u00E7\u00E9\u00E8\u00EA\u00EB\u00EF\u00F6\u00FC"},
        {"English has none", GetLanguageSpecialChars(14), u""},
        {"undefined has none", GetLanguageSpecialChars(0), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U(c.got), c.want) << c.name;
}
