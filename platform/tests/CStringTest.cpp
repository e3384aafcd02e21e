/*
 * Checks CString slicing, searching, editing, trimming, case folding, formatting and raw buffer
 * access, mostly as tables of cases checked in one loop. Case folding depends on the process-wide
 * ANSI code page set with SetACP. The double-byte test switches that code page and then puts back
 * 1252, which the other tests expect.
 */
#include <gtest/gtest.h>

#include "CString.h"
#include "CodePage.h"

TEST(CString, Slicing)
{
    struct Case { const char* name; CString got; const char* want; };
    CString s("abcdef");
    const Case cases[] = {
        {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(2,2)", s.Mid(2, 2), "cd"},
        {"Mid past end", s.Mid(9), ""},
        {"Mid count too large", s.Mid(4, 10), "ef"},
        {"Left(0)", s.Left(0), ""},
        {"Left(10)", s.Left(10), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},
        {"Right(-1)", s.Right(-1), ""},
        {"SpanIncluding", CString("aabxa").SpanIncluding("ab"), "aab"},
        {"SpanExcluding", CString("key=value").SpanExcluding("="), "key"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.want) << c.name;
}

TEST(CString, FindAndReplace)
{
    CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    // The search starts at index 2, past the first dot, so the second dot at 3 is found. A start
    // beyond the length gives -1.
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 9), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.FindOneOf("xc"), 4);
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_STREQ(s, "a::b::c");
    // Replace answers how many matches it replaced. An empty pattern replaces nothing and answers
    // 0.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove(':'), 4);
    EXPECT_STREQ(s, "abc");
    // "abc" becomes "aXYbc", and deleting one character at 0 then leaves "XYbc".
    s.Insert(1, "XY");
    s.Delete(0, 1);
    EXPECT_STREQ(s, "XYbc");
}

TEST(CString, TrimAndCase)
{
    CString s(" \t x y \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "x y");
    CString t("--a--");
    t.TrimLeft('-');
    t.TrimRight("-");
    EXPECT_STREQ(t, "a");

    // 1252 letters fold with their partners; the multiplication sign does not.
    CString u("\xE9t\xE9 \xFF\xF7");
    u.MakeUpper();
    EXPECT_STREQ(u, "\xC9T\xC9 \x9F\xF7");
    EXPECT_EQ(CString("\xC9T\xC9").CompareNoCase("\xE9t\xE9"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("\xE9").Compare("e"), 0);  // bytes compare unsigned
}

// In a double-byte ANSI code page a character's second byte may be an ASCII
// letter's: it is compared and kept as it is, never folded.
TEST(CString, DoubleByteCharactersKeepTheirSecondByte)
{
    const struct {
        UINT acp;
        const char *a, *b;  // two characters that differ only in their second byte's case
    } cases[] = {{932, "\x83\x41", "\x83\x61"}, {936, "\x81\x41", "\x81\x61"}, {949, "\x81\x41", "\x81\x61"},
                 {950, "\xA4\x41", "\xA4\x61"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acp);
        SetACP(c.acp);
        const CString a(c.a), b(c.b);
        // The second bytes 0x41 and 0x61 are compared without folding, so a sorts before b
        // although they differ only in case.
        EXPECT_LT(a.CompareNoCase(b), 0);
        EXPECT_GT(b.CompareNoCase(a), 0);
        // The single-byte letters around the character still fold, so the two strings compare
        // equal.
        EXPECT_EQ((CString("x") + a + "y").CompareNoCase(CString("X") + a + "Y"), 0);
        CString upper(CString("x") + b + "y"), lower(CString("X") + a + "Y");
        upper.MakeUpper();
        lower.MakeLower();
        EXPECT_EQ(upper, CString("X") + b + "Y");
        EXPECT_EQ(lower, CString("x") + a + "y");
        // A lead byte at the end has no second byte to skip.
        CString cut(CString("ab") + CString(c.a).Left(1));
        cut.MakeUpper();
        EXPECT_EQ(cut, CString("AB") + CString(c.a).Left(1));
    }
    // SetACP is process-wide, so 1252 is put back for the other tests. Under 1252 the same bytes
    // are two single-byte characters, and the second one folds.
    SetACP(1252);
    EXPECT_EQ(CString("\x83\x41").CompareNoCase("\x83\x61"), 0) << "1252 has no double-byte characters";
}

TEST(CString, FormatTakesSystemLongAsThirtyTwoBits)
{
    CString s;
    DWORD big = 0xFFFFFFFFu;
    // %ld and %lu take 32-bit values, so DWORD 0xFFFFFFFF prints as 4294967295. %5.2f pads 1.5 to
    // " 1.50", and 1 << 40 through %I64d prints as 1099511627776.
    s.Format("~AT%ld.tmp|%lu|%s|%5.2f|%I64d|%%", static_cast<LONG>(7), big, "x", 1.5, static_cast<LONGLONG>(1) << 40);
    EXPECT_STREQ(s, "~AT7.tmp|4294967295|x| 1.50|1099511627776|%");
    CString longText;
    longText.Format("%s", std::string(3000, 'z').c_str());
    EXPECT_EQ(longText.GetLength(), 3000);
}

TEST(CString, Buffers)
{
    CString s("abc");
    // GetBuffer(10) gives room for at least 10 characters. ReleaseBuffer() with no length takes
    // the length from the zero written at index 4.
    char* p = s.GetBuffer(10);
    p[3] = 'd';
    p[4] = 0;
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "abcd");
    // GetBufferSetLength sets the length to 2 at once, and ReleaseBuffer(1) then cuts it to one
    // character.
    p = s.GetBufferSetLength(2);
    EXPECT_EQ(s.GetLength(), 2);
    s.ReleaseBuffer(1);
    EXPECT_STREQ(s, "a");
}
