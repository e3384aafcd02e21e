/*
 * Checks CompareStringW in three ways. The first table gives pairs of strings, each with a locale
 * id, flags and the CSTR_ result it must give. The second table gives calls that must fail,
 * returning 0 and setting ERROR_INVALID_PARAMETER. The last test checks counted lengths. Compare
 * passes -1 for both lengths, so each string is read up to its terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "CompareString.h"

namespace {

int Compare(LCID locale, DWORD flags, const std::u16string& a, const std::u16string& b)
{
    return CompareStringW(locale, flags, a.c_str(), -1, b.c_str(), -1);
}

}  // namespace

TEST(CompareString, OrdersAsTheLocale)
{
    // Each case carries a name that SCOPED_TRACE prints, so a failing row is identified in the
    // output.
    struct Case {
        const char* name;
        LCID locale;
        DWORD flags;
        std::u16string a, b;
        int result;
    };
    const Case cases[] = {
        {"case ignored", 0x000C, NORM_IGNORECASE, u"Arbre", u"arbre", CSTR_EQUAL},
        {"case counts without the flag", 0x000C, 0, u"arbre", u"Arbre", CSTR_LESS_THAN},
        {"accent after the plain letter", 0x000C, NORM_IGNORECASE, u"ecole", u"\u00e9cole", CSTR_LESS_THAN},
        {"accent before the next letter", 0x000C, NORM_IGNORECASE, u"\u00e9cole", u"ecoles", CSTR_LESS_THAN},
        {"letters before case", 0x0409, NORM_IGNORECASE, u"apple", u"Banana", CSTR_LESS_THAN},
        {"prefix first", 0x0009, NORM_IGNORECASE, u"house", u"houses", CSTR_LESS_THAN},
        {"greater", 0x0007, NORM_IGNORECASE, u"Zug", u"apfel", CSTR_GREATER_THAN},
        {"empty first", 0x0009, NORM_IGNORECASE, u"", u"a", CSTR_LESS_THAN},
        {"neutral locale", 0x0000, NORM_IGNORECASE, u"b", u"A", CSTR_GREATER_THAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compare(c.locale, c.flags, c.a, c.b), c.result);
    }
}

TEST(CompareString, Refusals)
{
    struct Case {
        const char* name;
        LCID locale;
        DWORD flags;
        bool nullText;
    };
    const Case cases[] = {
        {"unknown locale", 0x7777, NORM_IGNORECASE, false},
        {"unknown flag", 0x0409, 0x1000, false},
        {"null text", 0x0409, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so an ERROR_INVALID_PARAMETER seen below can only come from this call.
        SetLastError(0);
        // Only the null-text case passes null. The other cases pass valid text, so their refusal
        // must come from the locale or the flag.
        const WCHAR* text = c.nullText ? nullptr : u"a";
        EXPECT_EQ(CompareStringW(c.locale, c.flags, text, -1, u"b", -1), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(CompareString, CountedLengths)
{
    // Only the counted units take part.
    EXPECT_EQ(CompareStringW(0x0409, 0, u"abX", 2, u"abY", 2), CSTR_EQUAL);
    // With three units counted, the last pair X and Y decides, so the same strings now compare as
    // less.
    EXPECT_EQ(CompareStringW(0x0409, 0, u"abX", 3, u"abY", 3), CSTR_LESS_THAN);
}
