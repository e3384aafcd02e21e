/*
 * Checks the code page layer against expected values, covering several areas. Decoding and
 * encoding run in every supported page through a sizing call followed by a converting call.
 * Further tests cover invalid and unrepresentable input, argument and buffer errors, the ANSI and
 * OEM page switches, lead-byte tests, the charset table, the language ID read from locale
 * variables, wide case folding, and stepping UTF-16 into code points. Decode and Encode wrap the
 * two-call pattern, and results are compared as Hex strings so a mismatch prints readable values.
 * Tests that change the ANSI page, the OEM page or the locale variables restore them before
 * asserting or on scope exit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CodePage.h"

namespace {

// Builds a string byte by byte from integer values, so high bytes and zeros can be written without
// escape sequences that might merge with the characters after them.
std::string RawText(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Renders each byte as two hex digits and a space. The buffer of 4 holds those three characters
// plus the terminator snprintf writes.
std::string Hex(const std::string& s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// The 16-bit form uses four digits per unit, so the buffer of 8 is ample for five characters and
// the terminator.
std::string Hex(const std::u16string& s)
{
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", unsigned(c));
        out += buf;
    }
    return out;
}

// Decodes through a sizing call and a converting call; nullopt when the
// conversion fails (the last error is left for the caller).
std::optional<std::u16string> Decode(UINT cp, DWORD flags, const std::string& bytes)
{
    // A null destination with size 0 asks only for the unit count. Because a zero-length source is
    // refused (see the empty-source case in SizesAndErrors), an empty input also yields nullopt
    // here.
    int n = MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::u16string out(size_t(n), u'\0');
    int m = MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), out.data(), n);
    // Both calls use the same flags and input, so the converting call must write exactly the count
    // the sizing call reported.
    EXPECT_EQ(m, n);
    return out;
}

struct Encoded {
    std::string bytes;
    // Starts at -1, a value the API never writes, so a test can tell a reported FALSE apart from
    // the flag never being filled in. It stays -1 for UTF-8.
    BOOL usedDefault = -1;
};

std::optional<Encoded> Encode(UINT cp, const std::u16string& units, const char* defaultChar = nullptr)
{
    Encoded e;
    // UTF-8 refuses a non-null used-default pointer with ERROR_INVALID_PARAMETER (the "WC UTF-8
    // used flag" case), so it is passed only for other pages, and only to the converting call.
    BOOL* used = cp == CP_UTF8 ? nullptr : &e.usedDefault;
    int n = WideCharToMultiByte(cp, 0, units.data(), int(units.size()), nullptr, 0, defaultChar, nullptr);
    if (n == 0) return std::nullopt;
    e.bytes.assign(size_t(n), '\0');
    int m = WideCharToMultiByte(cp, 0, units.data(), int(units.size()), e.bytes.data(), n, defaultChar, used);
    EXPECT_EQ(m, n);
    return e;
}

// Uses getline, so a trailing separator adds no empty part and an empty string gives no parts at
// all.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// Restores LC_ALL, LC_MESSAGES and LANG when it goes.
class LocaleEnv {
public:
    // Records unset variables as nullopt rather than as an empty string. The two differ in
    // GetUserDefaultLangID, where an empty LC_ALL falls through to the next variable.
    LocaleEnv()
    {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            m_saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~LocaleEnv()
    {
        // m_saved is filled in kNames order, so index i always restores the same variable it read.
        // A variable that was unset beforehand is unset again.
        for (size_t i = 0; i < m_saved.size(); ++i) Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> m_saved;
};

}  // namespace

// Samples written by tests/data/make_codepage_fixtures.py from Python's codecs.
TEST(CodePage, MatchesFixtures)
{
    // The fixture path is built from this environment variable. Without it the test stops at once
    // instead of reporting a missing file.
    const char* root = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "VELMORA_SOURCE_DIR is not set";
    std::string path = std::string(root) + "/platform/tests/data/codepage_samples.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;

    std::set<UINT> pages;
    std::string line;
    int lineNo = 0;
    while (std::getline(file, line)) {
        ++lineNo;
        // Each data line has four tab-separated fields: the code page, the direction, the bytes as
        // space-separated hex, and the UTF-16 units as space-separated hex. Empty lines and lines
        // starting with '#' are skipped.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, '\t');
        ASSERT_EQ(f.size(), 4u) << "line " << lineNo;
        UINT cp = UINT(std::stoul(f[0]));
        std::string bytes;
        for (const std::string& h : Split(f[2], ' ')) bytes += static_cast<char>(std::stoul(h, nullptr, 16));
        std::u16string units;
        for (const std::string& h : Split(f[3], ' ')) units += static_cast<char16_t>(std::stoul(h, nullptr, 16));
        std::string row = "line " + std::to_string(lineNo) + " (code page " + f[0] + ")";
        pages.insert(cp);

        std::optional<std::u16string> got = Decode(cp, MB_ERR_INVALID_CHARS, bytes);
        ASSERT_TRUE(got) << row;
        EXPECT_EQ(Hex(*got), Hex(units)) << row;
        // Only rows marked "both" are also encoded back. The others are decode-only, for byte
        // sequences whose characters encode to different bytes.
        if (f[1] == "both") {
            std::optional<Encoded> back = Encode(cp, units);
            ASSERT_TRUE(back) << row;
            EXPECT_EQ(Hex(back->bytes), Hex(bytes)) << row;
            // Encode leaves usedDefault at -1 for UTF-8, so the flag is checked only on the other
            // pages.
            if (cp != CP_UTF8) {
                EXPECT_EQ(back->usedDefault, FALSE) << row;
            }
        }
    }
    // Compared as a whole set, so a fixture that lost every row for a page, or gained a page,
    // fails here.
    EXPECT_EQ(pages, (std::set<UINT>{874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                                     1361, 65001}));
}

// Windows values where iconv or Python's codecs give none or another one.
// Single-byte pages: undefined bytes 80-9F are the C1 control of the same
// value, the other undefined bytes private use code points. Double-byte pages:
// Windows' extra single bytes and user-defined areas; duplicates encode as
// Windows chooses.
TEST(CodePage, WindowsValuesWhereLibrariesDiffer)
{
    // DecodeOnly rows hold byte sequences that decode to the same characters as a Both row before
    // them. Encoding those characters gives the Both row's bytes, so these rows cannot be checked
    // in the encode direction.
    enum Dir { Both, DecodeOnly, EncodeOnly };
    struct Case { UINT cp; std::string bytes; std::u16string units; Dir dir; };
    const Case cases[] = {
        {1252, RawText({0x81, 0x8D, 0x8F, 0x90, 0x9D}), u"\u0081\u008D\u008F\u0090\u009D", Both},
        {1250, RawText({0x81, 0x83, 0x88, 0x90, 0x98}), u"\u0081\u0083\u0088\u0090\u0098", Both},
        {1251, RawText({0x98}), u"\u0098", Both},
        {1253, RawText({0x81, 0xAA, 0xD2, 0xFF}), u"\u0081\uF8F9\uF8FA\uF8FB", Both},
        {1254, RawText({0x8E, 0x9E}), u"\u008E\u009E", Both},
        {1255, RawText({0x8A, 0xCA, 0xD9, 0xDF, 0xFB, 0xFC, 0xFF}), u"\u008A\uF88C\uF88D\uF893\uF894\uF895\uF896", Both},
        {1257, RawText({0x83, 0xA1, 0xA5}), u"\u0083\uF8FC\uF8FD", Both},
        {1258, RawText({0x8A, 0x9E}), u"\u008A\u009E", Both},
        {874, RawText({0x81, 0x9F, 0xDB, 0xDE, 0xFC, 0xFF}), u"\u0081\u009F\uF8C1\uF8C4\uF8C5\uF8C8", Both},
        {932, RawText({0x80, 0xA0, 0xFD, 0xFE, 0xFF}), u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", Both},
        {932, RawText({0xF0, 0x40, 0xF9, 0xFC}), u"\uE000\uE757", Both},
        {932, RawText({0xFA, 0x5C, 0x81, 0xE0, 0x81, 0xCA, 0x87, 0x54, 0xFA, 0x40}), u"\u7E8A\u2252\uFFE2\u2160\u2170", Both},
        {932, RawText({0xED, 0x40, 0x87, 0x90, 0xEE, 0xF9, 0xFA, 0x4A}), u"\u7E8A\u2252\uFFE2\u2160", DecodeOnly},
        {936, RawText({0x80, 0xFF}), u"\u20AC\uF8F5", Both},
        {936, RawText({0xAA, 0xA1, 0xA1, 0x40, 0xA2, 0xAB, 0xFE, 0x50, 0xFD, 0xFE}), u"\uE000\uE4C6\uE766\uE815\uE467", Both},
        {949, RawText({0x80, 0xFF}), u"\u0080\uF8F7", Both},
        {949, RawText({0xC9, 0xA1, 0xFE, 0xFE}), u"\uE000\uE0BB", Both},
        {950, RawText({0x80, 0xFF}), u"\u0080\uF8F8", Both},
        {950, RawText({0xC6, 0xA1, 0x81, 0x40, 0xFA, 0x40, 0xA0, 0xFE}), u"\uF6B1\uEEB8\uE000\uEEB7", Both},
        {950, RawText({0xF9, 0xF9, 0xA4, 0x51, 0xA2, 0x7E}), u"\u2550\u5341\u256D", Both},
        {950, RawText({0xA2, 0xA4, 0xA2, 0xCC}), u"\u2550\u5341", DecodeOnly},
        {1361, RawText({0x5C, 0x88, 0x61}), u"\\\uAC00", Both},
    };
    for (const Case& c : cases) {
        std::string row = std::to_string(c.cp) + " " + Hex(c.bytes);
        if (c.dir != EncodeOnly) {
            std::optional<std::u16string> got = Decode(c.cp, MB_ERR_INVALID_CHARS, c.bytes);
            ASSERT_TRUE(got) << row;
            EXPECT_EQ(Hex(*got), Hex(c.units)) << row;
        }
        if (c.dir != DecodeOnly) {
            std::optional<Encoded> back = Encode(c.cp, c.units);
            ASSERT_TRUE(back) << row;
            EXPECT_EQ(Hex(back->bytes), Hex(c.bytes)) << row;
            // A Windows value must be a real mapping, not a fallback, so the default character
            // must not have been used.
            EXPECT_EQ(back->usedDefault, FALSE) << row;
        }
    }
}

// RawText a page does not define: refused with MB_ERR_INVALID_CHARS, otherwise
// the page's default character (U+30FB for 932-950, '?' for Johab, U+FFFD for
// UTF-8). An undefined pair takes its trail byte along unless that byte cannot
// be a trail.
TEST(CodePage, InvalidBytes)
{
    struct Case { UINT cp; std::string bytes; std::u16string lenient; };
    const Case cases[] = {
        {932, RawText({0x82}), u"\u30FB"},
        {932, RawText({0x41, 0x82}), u"A\u30FB"},
        {932, RawText({0x85, 0x40}), u"\u30FB"},
        {932, RawText({0x82, 0x20, 0x41}), u"\u30FB A"},
        {932, RawText({0x82, 0x0A}), u"\u30FB\n"},
        {936, RawText({0xB0}), u"\u30FB"},
        {936, RawText({0xB0, 0x7F}), u"\u30FB\u007F"},
        {949, RawText({0xB0}), u"\u30FB"},
        {949, RawText({0xA2, 0xE8}), u"\u30FB"},
        {950, RawText({0xA3, 0xC0, 0x22}), u"\u30FB\""},
        {1361, RawText({0xD9, 0xE8}), u"?"},
        {1361, RawText({0xFF}), u"?"},
        {65001, RawText({0xC0, 0x80}), u"\uFFFD\uFFFD"},
        {65001, RawText({0xE0, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
        {65001, RawText({0xF0, 0x80, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {65001, RawText({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
        {65001, RawText({0xED, 0xB0, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
        {65001, RawText({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {65001, RawText({0xF5, 0x41}), u"\uFFFDA"},
        {65001, RawText({0x80, 0xBF}), u"\uFFFD\uFFFD"},
        {65001, RawText({0xC3}), u"\uFFFD"},
        {65001, RawText({0xE2, 0x82}), u"\uFFFD"},
        {65001, RawText({0xE2, 0x82, 0x41}), u"\uFFFDA"},
        {65001, RawText({0xF0, 0x9F, 0x98}), u"\uFFFD"},
        {65001, RawText({0x41, 0xFF, 0xFE}), u"A\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        std::string row = std::to_string(c.cp) + " " + Hex(c.bytes);
        // Cleared first, so the error check proves this call set ERROR_NO_UNICODE_TRANSLATION
        // rather than an earlier one.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), nullptr, 0), 0)
            << row;
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << row;
        WCHAR buf[16];
        // Also checked with a real buffer, so strict mode must fail when converting as well as
        // when sizing.
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), buf, 16), 0)
            << row;
        // With flags 0 the same bytes must convert, giving the lenient replacement result for the
        // case.
        std::optional<std::u16string> got = Decode(c.cp, 0, c.bytes);
        ASSERT_TRUE(got) << row;
        EXPECT_EQ(Hex(*got), Hex(c.lenient)) << row;
    }
}

TEST(CodePage, Utf8ValidEdges)
{
    struct Case { std::string bytes; std::u16string units; };
    const Case cases[] = {
        {RawText({0x7F}), u"\u007F"},
        {RawText({0xC2, 0x80}), u"\u0080"},
        {RawText({0xDF, 0xBF}), u"\u07FF"},
        {RawText({0xE0, 0xA0, 0x80}), u"\u0800"},
        {RawText({0xED, 0x9F, 0xBF}), u"\uD7FF"},
        {RawText({0xEE, 0x80, 0x80}), u"\uE000"},
        {RawText({0xEF, 0xBF, 0xBD}), u"\uFFFD"},
        {RawText({0xF0, 0x90, 0x80, 0x80}), u"\U00010000"},
        {RawText({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
    };
    // Each case is a boundary of a UTF-8 length class. It must decode strictly and re-encode to
    // the same bytes.
    for (const Case& c : cases) {
        std::optional<std::u16string> got = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes);
        ASSERT_TRUE(got) << Hex(c.bytes);
        EXPECT_EQ(Hex(*got), Hex(c.units)) << Hex(c.bytes);
        std::optional<Encoded> back = Encode(CP_UTF8, c.units);
        ASSERT_TRUE(back) << Hex(c.bytes);
        EXPECT_EQ(Hex(back->bytes), Hex(c.bytes));
    }

    // Lone surrogates: U+FFFD, or refused with WC_ERR_INVALID_CHARS.
    struct Lone { std::u16string units; std::string bytes; };
    const Lone lones[] = {
        {u"a\xD800z", RawText({0x61, 0xEF, 0xBF, 0xBD, 0x7A})},
        {u"\xDC00\xD800", RawText({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
    };
    for (const Lone& l : lones) {
        // Without flags, each unpaired surrogate becomes the three-byte replacement sequence. With
        // WC_ERR_INVALID_CHARS the same input is refused with a sizing result of 0.
        std::optional<Encoded> got = Encode(CP_UTF8, l.units);
        ASSERT_TRUE(got) << Hex(l.units);
        EXPECT_EQ(Hex(got->bytes), Hex(l.bytes)) << Hex(l.units);
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, l.units.data(), int(l.units.size()), nullptr, 0,
                                      nullptr, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << Hex(l.units);
    }
}

// A character the page lacks becomes the default character, never a
// look-alike, and reports it.
TEST(CodePage, UnrepresentableGivesDefaultChar)
{
    struct Case { UINT cp; std::u16string units; const char* defaultChar; std::string bytes; };
    const Case cases[] = {
        {1252, u"\u0101", nullptr, "?"},
        {1251, u"caf\u00E9", nullptr, "caf?"},
        {1250, u"\u00C5ngstr\u00F6m", nullptr, "?ngstr\xF6m"},
        {1253, u"\u00E9t\u00E9", "x", "xtx"},
        {1252, u"\u0416\u20AC", nullptr, RawText({'?', 0x80})},
        {1252, u"\U0001F600", nullptr, "??"},
        {1252, u"\xD800", nullptr, "?"},
        {1252, u"\u00A5\uFF21", nullptr, RawText({0xA5, '?'})},
        {932, u"\u00E9", nullptr, "?"},
        {932, u"\u00E9", "\x81\x45", RawText({0x81, 0x45})},
        {932, u"\u00A5", nullptr, "?"},
        {936, u"\uAC00", nullptr, "?"},
        {949, u"\u4E2D\u0416\u00E9", nullptr, RawText({0xF1, 0xE9, 0xAC, 0xA8, '?'})},
        {950, u"\u4E2D\u3042", nullptr, RawText({0xA4, 0xA4, '?'})},  // no kana in Windows 950
        {1361, u"\u20A9", nullptr, "?"},
        {874, u"\u0E01\u00E9", nullptr, RawText({0xA1, '?'})},
    };
    for (const Case& c : cases) {
        std::string row = std::to_string(c.cp) + " " + Hex(c.units);
        // A null defaultChar means the page's own default, '?' in every case here. The 932 row
        // that passes its own two-byte default shows the supplied bytes are written as given.
        std::optional<Encoded> got = Encode(c.cp, c.units, c.defaultChar);
        ASSERT_TRUE(got) << row;
        EXPECT_EQ(Hex(got->bytes), Hex(c.bytes)) << row;
        EXPECT_EQ(got->usedDefault, TRUE) << row;
    }
}

TEST(CodePage, SizesAndErrors)
{
    WCHAR wide[8];
    char narrow[8];
    BOOL used = FALSE;
    const WCHAR* hello = u"h\u00E9llo";
    // Captureless lambdas convert to this plain function pointer. The shared wide, narrow, used
    // and hello values are passed in as arguments instead of being captured.
    struct Case { const char* name; int (*call)(WCHAR*, char*, BOOL*, const WCHAR*); int result; DWORD error; };
    const Case cases[] = {
        // srcLen -1 converts and counts the terminator.
        {"MB -1 counts terminator", [](WCHAR*, char*, BOOL*, const WCHAR*) {
             // Length -1 reads up to the terminator and counts it, so "abc" gives 4.
             return MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0); }, 4, 0},
        {"MB -1 converts terminator", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0, "abc", -1, w, 8); }, 4, 0},
        {"MB null dst sizes", [](WCHAR*, char*, BOOL*, const WCHAR*) {
             // A null destination means a sizing call even when a nonzero size is passed. The
             // three UTF-8 bytes give one unit.
             return MultiByteToWideChar(CP_UTF8, 0, "\xE2\x82\xAC", 3, nullptr, 5); }, 1, 0},
        {"MB fits exactly", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0, "abc", 3, w, 3); }, 3, 0},
        {"MB too small", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             // "abc" with its terminator needs 4 units but only 3 fit, so nothing is reported
             // converted.
             return MultiByteToWideChar(1252, 0, "abc", -1, w, 3); }, 0, ERROR_INSUFFICIENT_BUFFER},
        {"MB empty source", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0, "abc", 0, w, 8); }, 0, ERROR_INVALID_PARAMETER},
        {"MB null source", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0, nullptr, 3, w, 8); }, 0, ERROR_INVALID_PARAMETER},
        {"MB length below -1", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0, "abc", -2, w, 8); }, 0, ERROR_INVALID_PARAMETER},
        {"MB unknown page", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1200, 0, "abc", 3, w, 8); }, 0, ERROR_INVALID_PARAMETER},
        {"MB unknown flag", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(1252, 0x100, "abc", 3, w, 8); }, 0, ERROR_INVALID_FLAGS},
        {"MB UTF-8 takes no precomposed flag", [](WCHAR* w, char*, BOOL*, const WCHAR*) {
             return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 8); }, 0, ERROR_INVALID_FLAGS},
        {"WC -1 counts terminator", [](WCHAR*, char*, BOOL*, const WCHAR*) {
             return WideCharToMultiByte(1252, 0, u"ab", -1, nullptr, 0, nullptr, nullptr); }, 3, 0},
        {"WC double-byte size", [](WCHAR*, char*, BOOL*, const WCHAR*) {
             return WideCharToMultiByte(932, 0, u"\u65E5a", 2, nullptr, 0, nullptr, nullptr); }, 3, 0},
        {"WC UTF-8 size", [](WCHAR*, char*, BOOL*, const WCHAR* h) {
             // hello is 5 units, and the accented letter takes two UTF-8 bytes, giving 6.
             return WideCharToMultiByte(CP_UTF8, 0, h, 5, nullptr, 0, nullptr, nullptr); }, 6, 0},
        {"WC no best fit accepted", [](WCHAR*, char* n, BOOL*, const WCHAR* h) {
             return WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, h, 5, n, 8, nullptr, nullptr); }, 5, 0},
        {"WC too small", [](WCHAR*, char* n, BOOL*, const WCHAR* h) {
             // The 5 single-byte characters need 5 bytes, one more than the 4 offered.
             return WideCharToMultiByte(1252, 0, h, 5, n, 4, nullptr, nullptr); }, 0, ERROR_INSUFFICIENT_BUFFER},
        {"WC double-byte half fits", [](WCHAR*, char* n, BOOL*, const WCHAR*) {
             // A two-byte character is not split when only one byte fits; the call fails with the
             // insufficient-buffer error instead.
             return WideCharToMultiByte(932, 0, u"\u65E5", 1, n, 1, nullptr, nullptr); }, 0, ERROR_INSUFFICIENT_BUFFER},
        {"WC empty source", [](WCHAR*, char* n, BOOL*, const WCHAR* h) {
             return WideCharToMultiByte(1252, 0, h, 0, n, 8, nullptr, nullptr); }, 0, ERROR_INVALID_PARAMETER},
        {"WC UTF-8 default char", [](WCHAR*, char* n, BOOL*, const WCHAR* h) {
             // UTF-8 takes no default character, in the same way that it takes no used-default
             // pointer below.
             return WideCharToMultiByte(CP_UTF8, 0, h, 5, n, 8, "?", nullptr); }, 0, ERROR_INVALID_PARAMETER},
        {"WC UTF-8 used flag", [](WCHAR*, char* n, BOOL* u, const WCHAR* h) {
             return WideCharToMultiByte(CP_UTF8, 0, h, 5, n, 8, nullptr, u); }, 0, ERROR_INVALID_PARAMETER},
        {"WC invalid-chars flag off UTF-8", [](WCHAR*, char* n, BOOL*, const WCHAR* h) {
             // WC_ERR_INVALID_CHARS is accepted only with UTF-8. With 1252 it is a flag error
             // rather than a parameter error.
             return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, h, 5, n, 8, nullptr, nullptr); },
         0, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        // Reset before each case, so a case expecting error 0 proves its call set no error.
        SetLastError(0);
        EXPECT_EQ(c.call(wide, narrow, &used, hello), c.result) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }

    // Length -1 writes the terminator too, as the third unit.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a\xE9", -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"a\u00E9\0", 3));
}

TEST(CodePage, AnsiCodePageFollowsSetACP)
{
    struct Case { UINT acp; std::string bytes; std::u16string units; };
    const Case cases[] = {
        {1252, "\xC0\x80", u"\u00C0\u20AC"},
        {1251, "\xC0\x80", u"\u0410\u0402"},
        {932, "\x82\xA0", u"\u3042"},
    };
    for (const Case& c : cases) {
        // Results are gathered while the page is switched, and 1252 is restored before any ASSERT
        // can return early. A failure therefore does not leave the process on another ANSI page.
        SetACP(c.acp);
        std::optional<std::u16string> got = Decode(CP_ACP, MB_ERR_INVALID_CHARS, c.bytes);
        std::optional<Encoded> back = Encode(CP_ACP, c.units);
        // 0x82 is a lead byte only while the ANSI page is 932. The same query gives FALSE on the
        // single-byte pages.
        BOOL lead = IsDBCSLeadByteEx(CP_ACP, 0x82);
        SetACP(1252);
        ASSERT_TRUE(got) << c.acp;
        EXPECT_EQ(Hex(*got), Hex(c.units)) << c.acp;
        ASSERT_TRUE(back) << c.acp;
        EXPECT_EQ(Hex(back->bytes), Hex(c.bytes)) << c.acp;
        EXPECT_EQ(lead, c.acp == 932 ? TRUE : FALSE) << c.acp;
    }
    EXPECT_EQ(GetACP(), 1252u);
}

// The OEM code page: 850 unless set; every byte is one character and comes back.
TEST(CodePage, OemCodePageFollowsSetOEMCP)
{
    EXPECT_EQ(GetOEMCP(), 850u);
    struct Case { UINT oem; std::string bytes; std::u16string units; std::string ansi; };
    const Case cases[] = {
        {850, "\x82\x9B\x7F\xB3" "A", u"\u00E9\u00F8\u007F\u2502A", "\xE9\xF8\x7F?A"},
        {437, "\x82\x9B\x7F\xB3" "A", u"\u00E9\u00A2\u007F\u2502A", "\xE9\xA2\x7F?A"},
        {0, "\x82", u"\u00E9", "\xE9"},  // 0 sets 850 again
    };
    for (const Case& c : cases) {
        // Everything is measured under the switched page before 850 is restored, for the same
        // reason as the ANSI test above. A case with 0 confirms that 0 means the default page.
        SetOEMCP(c.oem);
        std::optional<std::u16string> got = Decode(CP_OEMCP, MB_ERR_INVALID_CHARS, c.bytes);
        std::optional<Encoded> back = Encode(CP_OEMCP, c.units);
        std::string ansi(c.bytes.size(), '\0');
        const BOOL converted = OemToCharBuff(c.bytes.data(), ansi.data(), DWORD(c.bytes.size()));
        std::string inPlace = c.bytes;
        // The same buffer is passed as source and destination, and it must give the same result as
        // the separate-buffer call. A character the ANSI page lacks becomes '?' in both.
        OemToCharBuff(inPlace.data(), inPlace.data(), DWORD(inPlace.size()));
        std::set<std::u16string> distinct;
        bool allBytes = true;
        // Every one of the 256 bytes must decode strictly and encode back to itself. 256 distinct
        // results also show that no two bytes share a character.
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, char(b));
            std::optional<std::u16string> unit = Decode(CP_OEMCP, MB_ERR_INVALID_CHARS, one);
            std::optional<Encoded> again = unit ? Encode(CP_OEMCP, *unit) : std::nullopt;
            allBytes = allBytes && again && again->bytes == one;
            if (unit) distinct.insert(*unit);
        }
        SetOEMCP(850);
        ASSERT_TRUE(got) << c.oem;
        EXPECT_EQ(Hex(*got), Hex(c.units)) << c.oem;
        ASSERT_TRUE(back) << c.oem;
        EXPECT_EQ(Hex(back->bytes), Hex(c.bytes)) << c.oem;
        EXPECT_EQ(converted, TRUE) << c.oem;
        EXPECT_EQ(Hex(ansi), Hex(c.ansi)) << c.oem;
        EXPECT_EQ(Hex(inPlace), Hex(c.ansi)) << c.oem;
        EXPECT_TRUE(allBytes) << c.oem;
        EXPECT_EQ(distinct.size(), 256u) << c.oem;
    }
    // A null buffer with a nonzero length fails and sets ERROR_INVALID_PARAMETER. A zero length
    // still returns FALSE.
    EXPECT_EQ(OemToCharBuff(nullptr, nullptr, 1), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OemToCharBuff("", nullptr, 0), FALSE);
}

TEST(CodePage, LeadBytes)
{
    struct Case { UINT cp; std::vector<int> leads; std::vector<int> others; };
    const Case cases[] = {
        {932, {0x81, 0x9F, 0xE0, 0xFC}, {0x41, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF}},
        {936, {0x81, 0xB0, 0xFE}, {0x40, 0x80, 0xFF}},
        {949, {0x81, 0xB0, 0xFE}, {0x80, 0xFF}},
        {950, {0x81, 0xA4, 0xFE}, {0x7F, 0x80, 0xFF}},
        {1361, {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}, {0x83, 0xD4, 0xD7, 0xDF, 0xFA}},
        {1252, {}, {0x81, 0xE0}},
        {874, {}, {0xA1}},
        {CP_UTF8, {}, {0xC3, 0xE2}},
    };
    for (const Case& c : cases) {
        // The single-byte pages and UTF-8 have no lead bytes. Their cases list only bytes that
        // must report FALSE.
        for (int b : c.leads) EXPECT_EQ(IsDBCSLeadByteEx(c.cp, BYTE(b)), TRUE) << c.cp << " " << b;
        for (int b : c.others) EXPECT_EQ(IsDBCSLeadByteEx(c.cp, BYTE(b)), FALSE) << c.cp << " " << b;
    }
    SetLastError(0);
    // 1200 is not a page this layer handles; it is refused the same way in the MB unknown page
    // case.
    EXPECT_EQ(IsDBCSLeadByteEx(1200, 0x81), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, TranslateCharsetInfoTable)
{
    struct Case { UINT charset; UINT codePage; DWORD csb; };
    const Case cases[] = {
        {0, 1252, 0x1},        {238, 1250, 0x2},      {204, 1251, 0x4},      {161, 1253, 0x8},
        {162, 1254, 0x10},     {177, 1255, 0x20},     {178, 1256, 0x40},     {186, 1257, 0x80},
        {163, 1258, 0x100},    {222, 874, 0x10000},   {128, 932, 0x20000},   {134, 936, 0x40000},
        {129, 949, 0x80000},   {136, 950, 0x100000},  {130, 1361, 0x200000},
    };
    for (const Case& c : cases) {
        // Each charset maps to a code page and a single fsCsb[0] bit, and the code page maps back
        // to the same charset.
        CHARSETINFO csi{};
        ASSERT_EQ(TranslateCharsetInfo(DWORD(c.charset), &csi, TCI_SRCCHARSET), TRUE) << c.charset;
        EXPECT_EQ(csi.ciACP, c.codePage) << c.charset;
        EXPECT_EQ(csi.ciCharset, c.charset) << c.charset;
        EXPECT_EQ(csi.fs.fsCsb[0], c.csb) << c.charset;

        CHARSETINFO back{};
        ASSERT_EQ(TranslateCharsetInfo(DWORD(c.codePage), &back, TCI_SRCCODEPAGE), TRUE) << c.codePage;
        EXPECT_EQ(back.ciCharset, c.charset) << c.codePage;

        // The Windows form: the value travels in the pointer.
        CHARSETINFO win{};
        // The charset value is cast into the pointer argument itself rather than pointed to, and
        // the call must decode it the same way.
        auto* src = reinterpret_cast<DWORD*>(static_cast<std::uintptr_t>(c.charset));
        ASSERT_EQ(TranslateCharsetInfo(src, &win, TCI_SRCCHARSET), TRUE) << c.charset;
        EXPECT_EQ(win.ciACP, c.codePage) << c.charset;
    }
    CHARSETINFO csi{};
    // These have no table entry: DEFAULT_CHARSET, OEM_CHARSET, the UTF-8 code page, the unknown
    // flag 3, and a null output structure.
    EXPECT_EQ(TranslateCharsetInfo(DWORD(DEFAULT_CHARSET), &csi, TCI_SRCCHARSET), FALSE);
    EXPECT_EQ(TranslateCharsetInfo(DWORD(OEM_CHARSET), &csi, TCI_SRCCHARSET), FALSE);
    EXPECT_EQ(TranslateCharsetInfo(DWORD(65001), &csi, TCI_SRCCODEPAGE), FALSE);
    EXPECT_EQ(TranslateCharsetInfo(DWORD(1252), &csi, 3), FALSE);
    EXPECT_EQ(TranslateCharsetInfo(DWORD(0), nullptr, TCI_SRCCHARSET), FALSE);
}

TEST(CodePage, UserDefaultLangID)
{
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; LANGID want; };
    const Case cases[] = {
        {nullptr, nullptr, "en_AU.UTF-8", 0x0C09},
        {nullptr, nullptr, "fr_FR.UTF-8", 0x040C},
        {nullptr, nullptr, "C", 0x0409},
        {nullptr, nullptr, "POSIX", 0x0409},
        {nullptr, nullptr, "C.UTF-8", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
        {nullptr, nullptr, "en_US", 0x0409},
        {nullptr, nullptr, "en_GB.ISO-8859-1", 0x0809},
        {nullptr, nullptr, "es_ES.UTF-8", 0x0C0A},
        {nullptr, nullptr, "it_IT", 0x0410},
        {nullptr, nullptr, "nl_NL.UTF-8", 0x0413},
        {nullptr, nullptr, "pt_BR.UTF-8", 0x0416},
        {nullptr, nullptr, "ja_JP.eucJP", 0x0411},
        {nullptr, nullptr, "zh_CN.GB18030", 0x0804},
        {nullptr, nullptr, "zh_TW.Big5", 0x0404},
        {nullptr, nullptr, "ko_KR.UTF-8", 0x0412},
        {nullptr, nullptr, "ru_RU.KOI8-R", 0x0419},
        {nullptr, nullptr, "fr_CA.UTF-8", 0x0C0C},
        {nullptr, nullptr, "de_AT@euro", 0x0C07},
        {nullptr, nullptr, "sr_RS@latin", 0x241A},
        {nullptr, nullptr, "sr_RS.UTF-8", 0x281A},
        {nullptr, nullptr, "fr", 0x040C},
        {nullptr, nullptr, "fr_SN.UTF-8", 0x040C},
        {nullptr, nullptr, "pl_PL.UTF-8", 0x0415},
        {nullptr, nullptr, "xx_YY.UTF-8", 0x0409},
        {"de_CH.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", 0x0807},
        {"", "fr_FR.UTF-8", "it_IT.UTF-8", 0x040C},
        {"", "", "it_IT.UTF-8", 0x0410},
        {"C", nullptr, "it_IT.UTF-8", 0x0409},
    };
    // Restores the three variables when the test ends, even if an expectation fails partway
    // through the cases.
    LocaleEnv restore;
    for (const Case& c : cases) {
        // LC_ALL wins, then LC_MESSAGES, then LANG. An empty value counts as unset, while a set
        // "C" stops the search. C, POSIX, unset and unknown locales all give the same ID as en_US.
        // A region with no entry falls back to the language's main ID, as fr_SN does, and a
        // modifier such as @latin can change the result.
        LocaleEnv::Set("LC_ALL", c.lcAll);
        LocaleEnv::Set("LC_MESSAGES", c.lcMessages);
        LocaleEnv::Set("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.want)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(CodePage, WideCaseAndLength)
{
    struct Fold { WCHAR c; WCHAR lower; WCHAR upper; };
    const Fold folds[] = {
        {u'A', u'a', u'A'}, {u'Z', u'z', u'Z'}, {u'a', u'a', u'A'}, {u'z', u'z', u'Z'},
        {u'@', u'@', u'@'}, {u'[', u'[', u'['}, {u'`', u'`', u'`'}, {u'{', u'{', u'{'},
        {u'\u00C9', u'\u00C9', u'\u00C9'}, {u'\u00E9', u'\u00E9', u'\u00E9'}, {u'\u0416', u'\u0416', u'\u0416'},
    };
    for (const Fold& f : folds) {
        // Only ASCII letters fold. The neighbouring punctuation and all non-ASCII letters come
        // back unchanged from both calls.
        EXPECT_EQ(towlower(f.c), f.lower) << int(f.c);
        EXPECT_EQ(towupper(f.c), f.upper) << int(f.c);
    }

    struct Cmp { const WCHAR* a; const WCHAR* b; int sign; };
    // Comparison folds to lower case, so '_' sorts before 'a'. The two accented strings differ
    // only in a non-ASCII letter that is not folded, so they compare unequal. A null string
    // compares like an empty one.
    const Cmp cmps[] = {
        {u"Hello", u"hELLO", 0},  {u"abc", u"ABD", -1},    {u"abd", u"ABC", 1},
        {u"ab", u"ABC", -1},      {u"", u"", 0},           {u"_", u"A", -1},  // lower-case fold: '_' < 'a'
        {u"\u00C9t\u00E9", u"\u00E9t\u00E9", -1},          {nullptr, u"", 0},
    };
    for (const Cmp& c : cmps) {
        int r = _wcsicmp(c.a, c.b);
        // Only the sign of the result is checked, since the magnitude is not part of what the
        // cases expect.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    // A limit of 3 stops before the differing fourth character; a limit of 4 reaches it.
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    EXPECT_LT(_wcsnicmp(u"ABCx", u"abcy", 4), 0);
    EXPECT_EQ(wcslen(u"h\u00E9llo"), 5u);
    EXPECT_EQ(wcslen(static_cast<const WCHAR*>(u"")), 0u);
    // A null pointer counts as length 0 rather than being read.
    EXPECT_EQ(wcslen(static_cast<const WCHAR*>(nullptr)), 0u);
}

// Code points out of UTF-16 and their UTF-8 bytes, as the file names and the
// drawn texts take them.
TEST(CodePage, CodePointsAndUtf8)
{
    struct Case { const char* name; std::u16string units; std::vector<char32_t> points; std::string bytes; };
    const Case cases[] = {
        {"ASCII", u"A\x7F", {0x41, 0x7F}, RawText({0x41, 0x7F})},
        {"two bytes", u"\u0080\u07FF", {0x80, 0x7FF}, RawText({0xC2, 0x80, 0xDF, 0xBF})},
        {"three bytes", u"\u0800\uFFFF", {0x800, 0xFFFF}, RawText({0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF})},
        {"pair", u"\xD83D\xDE00", {0x1F600}, RawText({0xF0, 0x9F, 0x98, 0x80})},
        {"highest pair", u"\xDBFF\xDFFF", {0x10FFFF}, RawText({0xF4, 0x8F, 0xBF, 0xBF})},
        {"lowest pair", u"\xD800\xDC00", {0x10000}, RawText({0xF0, 0x90, 0x80, 0x80})},
        {"high half at the end", u"a\xD83D", {0x61, 0xFFFD}, RawText({0x61, 0xEF, 0xBF, 0xBD})},
        {"low half alone", u"\xDE00z", {0xFFFD, 0x7A}, RawText({0xEF, 0xBF, 0xBD, 0x7A})},
        {"halves reversed", u"\xDE00\xD83D", {0xFFFD, 0xFFFD}, RawText({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
        {"high half before a letter", u"\xD83Dx", {0xFFFD, 0x78}, RawText({0xEF, 0xBF, 0xBD, 0x78})},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> points;
        std::string bytes;
        // NextCodePoint advances i itself. The ASSERTs require every step to move forward and stay
        // within the units, so a stalled or overrunning step fails instead of looping.
        for (std::size_t i = 0; i < c.units.size();) {
            std::size_t before = i;
            char32_t p = NextCodePoint(c.units.data(), c.units.size(), i);
            ASSERT_GT(i, before) << c.name;
            ASSERT_LE(i, c.units.size()) << c.name;
            points.push_back(p);
            AppendUtf8(bytes, p);
        }
        // A surrogate half without its partner becomes U+FFFD and consumes only itself, so a
        // following letter is still read. Reversed halves give two replacements.
        EXPECT_EQ(points, c.points) << c.name;
        EXPECT_EQ(Hex(bytes), Hex(c.bytes)) << c.name;
    }
}
