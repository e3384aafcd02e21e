/*
 * Tests the clipboard layer that moves data between a clipboard format and the target another
 * program reads. Cases cover three things: the target name given for each format, the byte
 * conversion in both directions for 16-bit text, 8-bit text and a registered format, and reading
 * the fragment out of "HTML Format" data. The fragment is located by the offsets in that data's
 * header. Each test walks a table of cases and prints the case name or format with any failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Clipboard.h"
#include "ClipboardTargets.h"

namespace {

// Copies the string's full length, so embedded zero bytes such as the terminators in the cases
// below stay in the vector.
std::vector<BYTE> TargetBytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

}  // namespace

TEST(ClipboardTargets, TargetOfFormat)
{
    const UINT own = RegisterClipboardFormat("xUnicodeEdit Format");
    const UINT html = RegisterClipboardFormat("HTML Format");
    struct Case {
        UINT format;
        std::string target;
    };
    const std::vector<Case> cases = {
        {CF_UNICODETEXT, "UTF8_STRING"}, {CF_TEXT, "STRING"}, {own, "xUnicodeEdit Format"},
        {html, "HTML Format"},           {2, ""},             {0xFFFF, ""},
    };
    // Formats with no target mapping give an empty name, whether they are a small standard value
    // or a large unregistered one.
    for (const Case& c : cases) EXPECT_EQ(ClipboardTargetOfFormat(c.format), c.target) << "format " << c.format;
}

TEST(ClipboardTargets, BytesBothWays)
{
    const UINT own = RegisterClipboardFormat("xUnicodeEdit Format");
    struct Case {
        const char* name;
        UINT format;
        std::string held;     // the format's data
        std::string carried;  // what the target carries
        std::string back;     // the format's data read from what was carried
    };
    const std::vector<Case> cases = {
        {"unicode", CF_UNICODETEXT, std::string("h\0\xE9\0l\0\0\0", 8), "h\xC3\xA9l", std::string("h\0\xE9\0l\0\0\0", 8)},
        {"unicode pair", CF_UNICODETEXT, std::string("\x3D\xD8\x00\xDE\0\0", 6), "\xF0\x9F\x98\x80",
         std::string("\x3D\xD8\x00\xDE\0\0", 6)},
        {"unicode unterminated, odd", CF_UNICODETEXT, std::string("a\0b", 3), "a", std::string("a\0\0\0", 4)},
        {"unicode stops at a zero unit", CF_UNICODETEXT, std::string("a\0\0\0b\0", 6), "a", std::string("a\0\0\0", 4)},
        {"unicode empty", CF_UNICODETEXT, "", "", std::string("\0\0", 2)},
        {"8-bit", CF_TEXT, std::string("a<b\0", 4), "a<b", std::string("a<b\0", 4)},
        {"8-bit unterminated", CF_TEXT, "\xE9t\xE9", "\xE9t\xE9", std::string("\xE9t\xE9\0", 4)},
        {"8-bit stops at a zero", CF_TEXT, std::string("a\0b\0", 4), "a", std::string("a\0", 2)},
        {"registered unchanged", own, std::string("a\0<\0\0", 5), std::string("a\0<\0\0", 5), std::string("a\0<\0\0", 5)},
    };
    // Each case converts held to carried and then back. A case's back value differs from held
    // wherever held lacked its terminator or had data after one: the conversion stops at the first
    // zero and the reverse conversion always appends a terminator, two bytes for 16-bit text and
    // one for 8-bit text.
    for (const Case& c : cases) {
        const std::vector<BYTE> held = TargetBytes(c.held);
        const std::vector<BYTE> carried = ClipboardBytesForTarget(c.format, held.data(), held.size());
        EXPECT_EQ(carried, TargetBytes(c.carried)) << c.name;
        EXPECT_EQ(ClipboardBytesFromTarget(c.format, carried.data(), carried.size()), TargetBytes(c.back)) << c.name;
    }
    // Invalid UTF-8 from another program: U+FFFD, read within its size.
    const std::vector<BYTE> bad = TargetBytes("a\xC3");
    // A truncated multi-byte sequence at the end is replaced rather than rejected. The result is
    // still a terminated 16-bit string.
    EXPECT_EQ(ClipboardBytesFromTarget(CF_UNICODETEXT, bad.data(), bad.size()), TargetBytes(std::string("a\0\xFD\xFF\0\0", 6)));
}

TEST(ClipboardTargets, HtmlFragment)
{
    const std::string head = "Version:0.9\r\nStartHTML:000089\r\nEndHTML:000291\r\nStartFragment:000242\r\n"
                             "EndFragment:000252\r\n";
    // Worked example: the header gives StartFragment 242 and EndFragment 252. Padding the page
    // with spaces to 242 bytes places the ten digits at offsets 242 through 251, so the fragment
    // is exactly "0123456789". Cutting the page to 250 bytes leaves EndFragment past the data, and
    // the read fails.
    std::string page = head + "<html>";
    page.resize(242, ' ');
    page += "0123456789<!--EndFragment-->";
    struct Case {
        const char* name;
        std::string data;
        bool ok;
        std::string fragment;
    };
    const std::vector<Case> cases = {
        {"the fragment", page, true, "0123456789"},
        {"end past the data", page.substr(0, 250), false, ""},
        {"no description", "<html>x</html>", false, ""},
        {"end before start", "StartFragment:000010\r\nEndFragment:000005\r\n<html>", false, ""},
        {"empty", "", false, ""},
        {"numbers inside the document are not read", "Version:0.9\r\n<html>StartFragment:1 EndFragment:2", false, ""},
    };
    for (const Case& c : cases) {
        // Starts from a non-empty value so the expected empty fragment proves that a failed read
        // clears the output rather than leaving it untouched.
        std::string fragment = "old";
        const std::vector<BYTE> data = TargetBytes(c.data);
        EXPECT_EQ(ClipboardHtmlFragment(data.data(), data.size(), fragment), c.ok) << c.name;
        EXPECT_EQ(fragment, c.fragment) << c.name;
    }
}
