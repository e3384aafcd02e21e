/*
 * Checks how CStdioFile reads and writes in text and binary mode: CR LF becoming LF, Ctrl-Z ending
 * text input, LF written as CR LF, lines longer than one read-ahead, buffer reads that keep the
 * line feed, and a position that follows what was read. Each test writes raw bytes with
 * TestFolder::Put, opens the file through a Win() path and compares lines or raw bytes from Get.
 * Written bytes are also checked against TextModeBytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CStdioFile.h"
#include "FileTestSupport.h"
#include "TextMode.h"

namespace {

constexpr UINT kReadText = CFile::modeRead | CFile::shareDenyWrite | CFile::typeText;
constexpr UINT kReadBinary = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;

// Collects every line that ReadString(CString&) yields until it returns false. The file closes
// when it goes out of scope, so later Put calls can replace it.
std::vector<std::string> Lines(const std::string& path, UINT flags)
{
    CStdioFile file(path.c_str(), flags);
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line)) lines.emplace_back(line.str());
    return lines;
}

}  // namespace

TEST(CStdioFile, ReadsLinesInTextAndBinaryMode)
{
    TestFolder t;
    using V = std::vector<std::string>;
    struct Case { const char* name; std::string bytes; UINT flags; V lines; };
    const Case cases[] = {
        {"CR LF", "a\r\nb", kReadText, V{"a", "b"}},
        {"final CR LF", "a\r\nb\r\n", kReadText, V{"a", "b"}},
        {"empty line", "a\r\n\r\nb", kReadText, V{"a", "", "b"}},
        {"LF alone", "a\nb\n", kReadText, V{"a", "b"}},
        {"CR alone stays", "a\rb\n", kReadText, V{"a\rb"}},
        {"CR at the end stays", "x\r", kReadText, V{"x\r"}},
        {"Ctrl-Z ends the text", "a\r\nb\x1A" "c\r\n", kReadText, V{"a", "b"}},
        {"text is the default", "a\r\nb", CFile::modeRead, V{"a", "b"}},
        {"binary keeps CR", "a\r\nb", kReadBinary, V{"a\r", "b"}},
        {"binary keeps Ctrl-Z", "a\x1A" "b", kReadBinary, V{"a\x1A" "b"}},
        {"empty file", "", kReadText, V{}},
        {"zero byte inside a line", std::string("a\0b\r\n", 5), kReadText, V{std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        t.Put("t.txt", c.bytes);
        // Put used "t.txt" but the file is opened as "T.TXT", so every expected line also depends
        // on both names reaching the same file.
        EXPECT_EQ(Lines(t.Win("T.TXT"), c.flags), c.lines) << c.name;
    }

    // Read() translates too.
    t.Put("t.txt", "a\r\nb");
    CStdioFile file(t.Win("t.txt").c_str(), kReadText);
    char buf[8];
    // Read returns the translated count: the four bytes "a\r\nb" arrive as the three characters
    // "a\nb".
    EXPECT_EQ(std::string(buf, file.Read(buf, sizeof buf)), "a\nb");
}

TEST(CStdioFile, WritesLineFeedsAsCrLfInTextMode)
{
    TestFolder t;
    struct Case { const char* name; UINT type; std::string want; };
    const Case cases[] = {
        {"text", CFile::typeText, "a\r\nb\r\nc\r\n\r\n"},
        {"default is text", 0, "a\r\nb\r\nc\r\n\r\n"},
        {"binary", CFile::typeBinary, "a\nb\nc\n\n"},
    };
    for (const Case& c : cases) {
        {
            CStdioFile file(t.Win("w.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | c.type);
            file.WriteString("a\nb");
            file.Write("\nc\n\n", 4);
            // A null string writes nothing, as the expected bytes show.
            file.WriteString(nullptr);
            file.Close();
        }
        EXPECT_EQ(t.Get("w.txt"), c.want) << c.name;
        // Binary output holds bare LFs, which also end lines, so every case reads back the same
        // four lines. The empty last line comes from the trailing "\n\n".
        EXPECT_EQ(Lines(t.Win("w.txt"), kReadText | c.type), (std::vector<std::string>{"a", "b", "c", ""})) << c.name;
    }
}

TEST(CStdioFile, TextModeBytesAreWhatATextFileGets)
{
    TestFolder t;
    struct Case { const char* name; std::string text; std::string want; };
    const Case cases[] = {
        {"nothing", "", ""},
        {"no line feed", "abc", "abc"},
        {"line feeds", "a\nb\n", "a\r\nb\r\n"},
        {"a CR already there gets another", "a\r\n", "a\r\r\n"},
        {"only line feeds", "\n\n", "\r\n\r\n"},
        {"zeros and Ctrl-Z kept", std::string("a\0\x1A\n", 4), std::string("a\0\x1A\r\n", 5)},
    };
    for (const Case& c : cases) {
        // A CR is added before every LF, even when a CR is already there, so "a\r\n" becomes
        // "a\r\r\n". Zero bytes and Ctrl-Z are written unchanged.
        EXPECT_EQ(TextModeBytes(c.text), c.want) << c.name;
        {
            // No type flag is given, so this relies on text being the default for writing.
            CStdioFile file(t.Win("m.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
            file.Write(c.text.data(), static_cast<UINT>(c.text.size()));
            file.Close();
        }
        EXPECT_EQ(t.Get("m.txt"), c.want) << c.name << ": written by a text-mode file";
    }
}

TEST(CStdioFile, LongLinesReadWhole)
{
    TestFolder t;
    // Lengths around the read-ahead size put the CR and the LF in different reads.
    const size_t lengths[] = {1, 4094, 4095, 4096, 4097, 6000, 20000};
    for (size_t n : lengths) {
        std::string line(n, 'x');
        // The letters cycle, so a dropped or repeated chunk changes the line instead of leaving a
        // run of equal characters.
        for (size_t i = 0; i < n; ++i) line[i] = static_cast<char>('a' + i % 26);
        t.Put("long.txt", line + "\r\n" + line + "\r\nend");
        EXPECT_EQ(Lines(t.Win("long.txt"), kReadText), (std::vector<std::string>{line, line, "end"})) << n;
    }
}

TEST(CStdioFile, ReadStringIntoABufferKeepsTheLineFeed)
{
    TestFolder t;
    t.Put("b.txt", "ab\r\ncdef\r\n\r\ng");
    using V = std::vector<std::string>;
    struct Case { UINT max; V pieces; };
    const Case cases[] = {
        {64, V{"ab\n", "cdef\n", "\n", "g"}},
        {3, V{"ab", "\n", "cd", "ef", "\n", "\n", "g"}},
        {2, V{"a", "b", "\n", "c", "d", "e", "f", "\n", "\n", "g"}},
    };
    for (const Case& c : cases) {
        CStdioFile file(t.Win("b.txt").c_str(), kReadText);
        V got;
        char buf[64];
        while (char* p = file.ReadString(buf, c.max)) got.emplace_back(p);
        EXPECT_EQ(got, c.pieces) << c.max;
        // Once the file is exhausted, a zero-size request also yields null.
        EXPECT_EQ(file.ReadString(buf, 0), nullptr) << c.max;
    }
}

TEST(CStdioFile, PositionFollowsWhatWasRead)
{
    TestFolder t;
    t.Put("p.txt", "one\r\ntwo\r\nthree\r\n");
    CStdioFile file(t.Win("p.txt").c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // Position counts file bytes, so "one\r\n" moves it by 5 even though "one" has three
    // characters.
    EXPECT_EQ(file.GetPosition(), 5u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(file.Seek(0, CFile::begin), 0u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "one");
    // 5 + 2 = 7 skips "tw", so the next line read is the "o" of "two".
    EXPECT_EQ(file.Seek(2, CFile::current), 7u) << "seeks from where reading stopped";
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "o");
    // A write lands where reading stopped, not where the read-ahead ended.
    file.WriteString("THREE\n");
    // After "o\r\n" the position is 10. "THREE\n" goes out as 7 bytes, giving 17, and overwrites
    // "three\r\n" exactly.
    EXPECT_EQ(file.GetPosition(), 17u);
    file.Close();
    EXPECT_EQ(t.Get("p.txt"), "one\r\ntwo\r\nTHREE\r\n");
}
