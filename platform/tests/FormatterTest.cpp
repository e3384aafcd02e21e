/*
 * Checks the printf-style conversions of CString::FormatV against exact expected bytes, including
 * wide text, which is converted to the ANSI code page that an AnsiPage guard sets. F packs its
 * arguments into a va_list, so each case is one expression. The first test runs a table of cases
 * under page 1252. The second formats one %S directive under several pages and expects different
 * bytes for each.
 */
#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "CodePage.h"

namespace {

// Builds a va_list from the arguments after format and hands it to FormatV; va_end runs before the
// return, so the list is released on every call.
CString F(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

// Sets the ANSI code page for one test and puts the old one back.
class AnsiPage {
public:
    // GetACP is read before SetACP so that the destructor can restore whatever page was current;
    // guards restore in reverse order of construction.
    explicit AnsiPage(UINT page) : m_old(GetACP()) { SetACP(page); }
    ~AnsiPage() { SetACP(m_old); }

private:
    UINT m_old;
};

}  // namespace

// The conversions the system uses, through CString::Format; wide text comes
// out in the ANSI code page.
TEST(CStringFormat, Conversions)
{
    // The expected bytes of the wide-text cases are those of page 1252, so this guard must be in
    // place before the table below is built.
    AnsiPage page(1252);
    // Starts at 5 so that the %n case can be checked: the test after the loop fails if FormatV
    // stores a character count through the pointer.
    int written = 5;
    struct Case { const char* name; CString got; std::string want; };
    // Every case is formatted while the table is built, all under the page set above. In the
    // capped-width case, %99999d gives 4095 spaces and then "7", 4096 characters in all.
    const Case cases[] = {
        {"%d %i", F("%d %i", 42, -7), "42 -7"},
        {"%u", F("%u", 4294967295u), "4294967295"},
        {"%x %X %o", F("%x %X %o", 255u, 255u, 8u), "ff FF 10"},
        {"%c", F("[%c]", 'A'), "[A]"},
        {"%s", F("[%s]", "abc"), "[abc]"},
        {"%S", F("[%S]", u"Caf\u00E9"), "[Caf\xE9]"},
        {"%ls %ws", F("[%ls|%ws]", u"Caf\u00E9", u"\u20AC"), "[Caf\xE9|\x80]"},
        {"%lc %C", F("[%lc%C]", u'\u00E9', u'\u20AC'), "[\xE9\x80]"},
        {"%hs %hc", F("[%hs%hc]", "x", 'y'), "[xy]"},
        {"%S lacking in the page", F("[%S]", u"\u4E2D"), "[?]"},
        {"%S null", F("[%S]", static_cast<const WCHAR*>(nullptr)), "[(null)]"},
        {"%s null", F("[%s]", static_cast<const char*>(nullptr)), "[(null)]"},
        {"%ld is 32-bit", F("%ld|%ld", static_cast<LONG>(-2), static_cast<LONG>(7)), "-2|7"},
        {"%lu %lx are 32-bit", F("%lu|%lx", 0xFFFFFFFFu, 0xABCDu), "4294967295|abcd"},
        {"%I64d", F("%I64d", static_cast<LONGLONG>(-5000000000)), "-5000000000"},
        {"%I64u", F("%I64u", static_cast<ULONGLONG>(18446744073709551615ull)), "18446744073709551615"},
        {"%lld", F("%lld", static_cast<LONGLONG>(1) << 40), "1099511627776"},
        {"%hd cuts to 16 bits", F("%hd|%hu", 65537, 65535), "1|65535"},
        {"%f", F("%f", 1.5), "1.500000"},
        {"%g", F("%g|%g", 0.5, 1e20), "0.5|1e+20"},
        {"%e", F("%e", 1.0), "1.000000e+00"},
        {"%p", F("%p", reinterpret_cast<void*>(0x1234)), "0000000000001234"},
        {"%%", F("100%%"), "100%"},
        {"widths", F("[%5d][%-5d][%05d]", 1, 2, -3), "[    1][2    ][-0003]"},
        {"precision", F("[%.3s][%.2f][%.3d]", "abcdef", 3.14159, 7), "[abc][3.14][007]"},
        {"flags", F("[%+d][% d][%#x][%#o]", 5, 6, 255u, 8u), "[+5][ 6][0xff][010]"},
        {"* width", F("[%*d][%*d]", 4, 7, -4, 8), "[   7][8   ]"},
        {"* precision", F("[%.*s]", 2, "abcd"), "[ab]"},
        {"%S width and precision", F("[%6S][%.2S][%-5S]", u"Caf\u00E9", u"Caf\u00E9", u"ab"), "[  Caf\xE9][Ca][ab   ]"},
        {"%n never writes", F("a%nb", &written), "ab"},
        {"huge width capped", F("%99999d", 7), std::string(4095, ' ') + "7"},
        {"huge precision capped", F("%.99999d", 7), std::string(4095, '0') + "7"},
        {"%5.2f", F("~AT%ld.tmp|%5.2f", static_cast<LONG>(7), 1.5), "~AT7.tmp| 1.50"},
        {"long text", F("%s", std::string(5000, 'z').c_str()), std::string(5000, 'z')},
        {"empty", F(""), ""},
    };
    // Compared as std::string, so bytes above 0x7F must match exactly; the case name is shown with
    // any failure.
    for (const Case& c : cases) EXPECT_EQ(c.got.str(), c.want) << c.name;
    EXPECT_EQ(written, 5);
}

// Wide text is converted to whichever code page is the ANSI one.
TEST(CStringFormat, WideTextFollowsTheAnsiCodePage)
{
    struct Case { UINT page; const char16_t* text; std::string want; };
    const Case cases[] = {
        {1252, u"\u00E9\u20AC", "\xE9\x80"},
        {1251, u"\u0416", "\xC6"},
        {1250, u"\u0159", "\xF8"},
        {932, u"\u3042", "\x82\xA0"},
    };
    for (const Case& c : cases) {
        // A new guard is made on each pass, so each case formats under its own page, and the old
        // page returns before the next pass sets another.
        AnsiPage page(c.page);
        CString s;
        s.Format("%S", c.text);
        EXPECT_EQ(s.str(), c.want) << c.page;
    }
}
