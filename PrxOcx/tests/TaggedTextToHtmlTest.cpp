/*
 * Checks the conversion of tagged text to HTML by feeding UTF-16 tagged strings through a small
 * helper and comparing the exact HTML bytes. Tables of named rows cover escapes, switch tags,
 * colours, unclosed and malformed tags, whole-page output and conversion of the text between tags
 * into a chosen code page. A last table builds, through the system conversion, double-byte
 * characters whose second byte equals an escape or tag character, and checks that they stay text.
 * Each row is checked independently, and its name is streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "CxWString.h"
#include "TaggedTextToHtml.h"

namespace {

// Copies the UTF-16 units into a CxWString by length, so embedded characters of any value pass
// unchanged, then converts. The defaults are code page 1252 and a fragment with no page around it.
std::string Html(const std::u16string& tagged, WORD codePage = 1252, bool wholePage = false)
{
    CxWString text;
    text.SetN(tagged.data(), static_cast<int>(tagged.size()));
    return TaggedTextToHtml(text, wholePage, codePage).str();
}

// Underline opens both a styled span and a u element, so the expected closing is "</u></span>",
// innermost first.
const char* const kUnderlineOn = "<span style=\"text-decoration:underline\"><u>";

}  // namespace

TEST(TaggedTextToHtml, Fragments)
{
    // The name is only the failure message; tagged is the input and html the exact expected output
    // bytes.
    struct Row {
        const char* name;
        std::u16string tagged;
        std::string html;
    };
    // Colour items list three numbers that come out in reverse order: "TCo1,2,3" gives "#030201",
    // and "TCo0,0,300" gives "#12C0000" because 300 is written whole as 12C. A bold-off tag with
    // no bold open adds an opening at the very start, so "a<B0>b<B0>c" nests two.
    const Row rows[] = {
        {"text without tags", u"a>b\\\\c\\<d\ne", "a&gt;b\\c&lt;d<br>\ne"},
        {"'&', '\"' and a lone backslash pass", u"a&b\"c\\d", "a&b\"c\\d"},
        {"three backslashes: one pair, one left", u"a\\\\\\b", "a\\\\b"},
        {"bold switched", u"<B700>a<B0>b", "<b>a</b>b"},
        {"bold off without bold opens at the start", u"a<B0>b", "<b>a</b>b"},
        {"each bold off without bold opens at the start", u"a<B0>b<B0>c", "<b><b>a</b>b</b>c"},
        {"italic switched", u"<I1>a<I0>b", "<i>a</i>b"},
        {"underline closed at the end", u"<U1>a", std::string(kUnderlineOn) + "a</u></span>"},
        {"switches are flags, not counters", u"<I1>a<I1>b<I0>c", "<i>a<i>b</i>c"},
        {"text colours", u"<TCo0,0,255>a<TCo255,0,0>b",
         "<font color=\"#FF0000\">a</font><font color=\"#0000FF\">b</font>"},
        {"background colour", u"<BCo255,255,255>x", "<span style=\"background-color:#FFFFFF\">x</span>"},
        {"code page, height and pitch are not rendered", u"<Cp1252H-16P0>x", "x"},
        {"escaped backslash before a real tag", u"\\\\<B700>x", "\\<b>x</b>"},
        {"escaped backslash, escaped opening", u"\\\\\\<x", "\\&lt;x"},
        {"four backslashes before a tag", u"a\\\\\\\\<I1>b", "a\\\\<i>b</i>"},
        {"several items in one tag", u"<TCo0,0,255H-20B700>x", "<font color=\"#FF0000\"><b>x</b></font>"},
        {"everything open is closed in order", u"<BCo1,2,3TCo4,5,6B700I1U1>x",
         "<span style=\"background-color:#030201\"><font color=\"#060504\"><b><i>" + std::string(kUnderlineOn) +
             "x</u></span></i></b></span></font>"},
        {"a new background closes the old", u"<BCo1,1,1>a<BCo2,2,2>b",
         "<span style=\"background-color:#010101\">a</span><span style=\"background-color:#020202\">b</span>"},
        {"line feeds in every run", u"a\n<B1>b\n", "a<br>\n<b>b<br>\n</b>"},
        {"'>' after a tag", u"<I1>>", "<i>&gt;</i>"},
        {"empty tag", u"a<>b", "ab"},
        {"other T items are ignored", u"<Tx1>a", "a"},
        {"numbers above 255 are written whole", u"<TCo0,0,300>a", "<font color=\"#12C0000\">a</font>"},
        // Left to this implementation:
        {"italic off with nothing open", u"<I0>x", "x"},
        {"underline off with nothing open", u"<U0>x", "x"},
        {"cut tag: the items before the end, then the closings", u"a<B700", "a<b></b>"},
        {"cut tag after its name", u"a<I", "a<i></i>"},
        {"cut colour", u"a<BCo1,2", "a<span style=\"background-color:#000201\"></span>"},
        {"cut tag with an opening in it", u"a<B<I1", "a<b><i></i></b>"},
        {"lone opening at the end", u"a<", "a"},
        {"colour not separated by commas", u"<TCo1;2;3>x", "<font color=\"#000001\">x</font>"},
        {"colour with nothing after its name", u"<TCo>x", "<font color=\"#000000\">x</font>"},
        {"colour numbers read from 15 units at most", u"<BCo1,2,345678901234>x",
         "<span style=\"background-color:#20F76D20201\">x</span>"},
        {"colour numbers after blanks", u"<TCo 1, 2, 3>x", "<font color=\"#030201\">x</font>"},
        {"negative colour number", u"<TCo-1,0,0>x", "<font color=\"#0000FFFFFFFF\">x</font>"},
        {"empty text", u"", ""},
    };
    // EXPECT_EQ keeps going after a failed row, so one run reports every failing row by name.
    for (const Row& row : rows) EXPECT_EQ(Html(row.tagged), row.html) << row.name;
}

TEST(TaggedTextToHtml, WholePage)
{
    // A whole page wraps the fragment in a head that declares UTF-8 and a body with a white
    // bgcolor, and the closing tags come after the converted text.
    EXPECT_EQ(Html(u"<B700>x\ny", 1252, true),
              "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
              "<body bgcolor=\"#FFFFFF\">\n<b>x<br>\ny</b></body>\n</html>\n");
    // Even with code page 932 the declared charset stays utf-8, and empty text gives an empty
    // body.
    EXPECT_EQ(Html(u"", 932, true),
              "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
              "<body bgcolor=\"#FFFFFF\">\n</body>\n</html>\n");
}

// The text between tags in the code page asked for; tags, escapes and '>'
// are read on the wide text, so a double-byte character whose trail byte is
// '\', '<' or '>' stays text.
TEST(TaggedTextToHtml, CodePages)
{
    struct Row {
        const char* name;
        std::u16string tagged;
        WORD codePage;
        std::string html;
    };
    const Row rows[] = {
        {"UTF-8", u"\u00e9<B700>x", 0, "\xC3\xA9<b>x</b>"},
        {"1252", u"\u00e9<B700>x", 1252, "\xE9<b>x</b>"},
        {"UTF-8 of a surrogate pair, unit by unit", u"\U0001F600", 0, "\xED\xA0\xBD\xED\xB8\x80"},
        {"65001 of a surrogate pair", u"<I1>\U0001F600", 65001, "<i>\xF0\x9F\x98\x80</i>"},
        {"a character 1252 lacks", u"\u30bd>", 1252, "?&gt;"},
        {"932: trail byte 5C before an escaped opening", u"\u30bd\\<x<B700>y", 932, "\x83\x5C&lt;x<b>y</b>"},
        {"932: trail byte 5C before a tag", u"\u30bd<B700>y", 932, "\x83\x5C<b>y</b>"},
        {"932: trail byte 5C before a line feed and '>'", u"\u30bd\n\u30bd>", 932, "\x83\x5C<br>\n\x83\x5C&gt;"},
        {"a code page the conversion does not know gives nothing", u"<B700>x", 12345, ""},
    };
    // Code page 0 and 65001 give different bytes for a surrogate pair: 0 encodes each unit on its
    // own, while 65001 encodes the pair as one character. An unknown code page yields an empty
    // result, tags included.
    for (const Row& row : rows) EXPECT_EQ(Html(row.tagged, row.codePage), row.html) << row.name;
}

// Double-byte characters whose trail byte is '\\', '<' or '>' (Johab has
// the last two); the characters are taken from the conversion itself.
TEST(TaggedTextToHtml, TrailBytes)
{
    struct Row {
        WORD codePage;
        const char* pair;
    };
    const Row rows[] = {{932, "\x83\x5C"},  {936, "\x90\x5C"},  {950, "\xA5\x5C"},
                        {1361, "\xD9\x3C"}, {1361, "\xD9\x3E"}, {1361, "\xD9\x5C"}};
    for (const Row& row : rows) {
        // Zero-initialised, so wide[0] is defined even before the conversion writes it.
        WCHAR wide[4] = {};
        // MB_ERR_INVALID_CHARS together with a required count of 1 makes sure the two bytes form
        // exactly one valid character in that code page before anything is built from it.
        ASSERT_EQ(MultiByteToWideChar(row.codePage, MB_ERR_INVALID_CHARS, row.pair, 2, wide, 4), 1) << row.codePage;
        const std::u16string c(1, wide[0]);
        const std::string pair(row.pair);
        // The character is placed before an escaped opening, before '>', before a line feed and at
        // the end. The bytes must come back unchanged each time, and each following character must
        // still be read by its own rule.
        EXPECT_EQ(Html(c + u"\\<x<B700>y" + c + u">\n" + c, row.codePage),
                  pair + "&lt;x<b>y" + pair + "&gt;<br>\n" + pair + "</b>")
            << row.codePage << " " << int(BYTE(row.pair[1]));
    }
}
