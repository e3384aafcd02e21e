#include <gtest/gtest.h>

#include <string>

#include "TerminalText.h"

// A text of the libraries (code page 1252) printed between double quotes on
// one line: it reads back as the text, whatever it holds.
TEST(TerminalText, QuotedLine)
{
    struct Case {
        const char* name;
        std::string ansi;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "Il sont partis.", "Il sont partis."},
        {"a suggestion in quotes", "Did you mean \"goes\"?\n", "Did you mean \\\"goes\\\"?\\n"},
        {"a backslash, also before a quote", "C:\\\"x\\n", "C:\\\\\\\"x\\\\n"},
        {"line breaks and a tab", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"other controls", std::string("a\x01") + "b\x1B", "a?b?"},
        {"letters of code page 1252", "\xE9t\xE9 \x80", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ToQuotedLine(CString(c.ansi.c_str())), c.shown) << c.name;
}
