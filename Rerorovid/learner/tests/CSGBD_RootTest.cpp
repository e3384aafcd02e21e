/*
 * Tests of loading dialogue tables: each test builds a table with the dialogue writer, writes it
 * into a temporary folder, loads it through a Windows-style path and compares what the queries
 * answer with the table. Environment settings for the checksum and the screen width are set per
 * scope with Setting, so one test does not leak into the next. Damaged files, oversized files and
 * failing media scans check that a refusal leaves the object empty, reads nothing and keeps later
 * scans working. The last tests pin the byte form in which a CCompreInfoArray is stored and show
 * that damaged forms are refused without large allocations.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CArchive.h"
#include "CMemFile.h"
#include "CNotifier.h"
#include "CSGBD_Root.h"
#include "DialogueFileWriter.h"
#include "LanguageTable.h"
#include "TestFolder.h"

namespace {

using namespace dialoguefile;

// Sets or removes an environment setting for one scope.
class Setting {
public:
    // Keeps any value the setting had before, so the destructor can put it back.
    Setting(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name)) m_Old = old, m_HadOld = true;
        Set(value);
    }
    ~Setting()
    {
        // Restores the earlier value, or removes the setting when it had none, whatever Set did in
        // between.
        if (m_HadOld)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    void Set(const char* value)
    {
        // A null value removes the setting instead of leaving it set to an empty string.
        if (value)
            setenv(m_Name.c_str(), value, 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name, m_Old;
    bool m_HadOld = false;
};

// Five questions in two parts; question 2 has the next-question bytes 0, 5,
// 0, 0, 7; the first three lines have the message bits 0, 1, 1. With more
// questions, questions 6 on have one line each, in part 2.
Dialogue Sample(WORD version = 12, int questions = 5)
{
    Dialogue d;
    d.version = version;
    d.name = "Lesson 23";
    d.title = "At the station";
    d.questions = {
        {"Hello?", 1, 3, {true, false, true, false, false},
         {{"Hi", 2, false, 1, 0x1234}, {"Good day", 0, true, 2, 2}, {"to you", 3, true, 3, 3}}},
        {"How are you?", 1, 4, {false, true, false, false, true},
         {{"I am", 0, false, 4, 4}, {"fine", 5}, {"Not", 0}, {"so", 0}, {"well", 7, false, 15, 0xFFFF}}},
        {"Where?", 1, 0, {}, {{"Here", 4}}},
        {"Really?", 2, 15, {}, {{"Yes", 5}, {"No", 5}}},
        {"Goodbye", 2, 0, {}, {{"Bye", 5}}},
    };
    // Extra questions are numbered from 6 on, so with questions = 5 the loop adds none.
    for (int q = 6; q <= questions; ++q) {
        Question extra{"Extra " + std::to_string(q), 2, 1, {}, {{"More " + std::to_string(q), 1}}};
        // Only question 9 gets its last flag set, so that flag is checked on more than the first
        // questions.
        extra.flags[4] = q == 9;
        d.questions.push_back(extra);
    }
    d.messages = {"Welcome", "Sorry"};
    d.messageValues = {7, 9};
    return d;
}

// The dialogue written as "cours.al" in folder and loaded.
struct Loaded {
    TestFolder folder;
    CSGBD_Root dialogue;
    int result = 0;
    // Only the part of rel before its last slash is passed to MakeFolder.
    explicit Loaded(const std::string& bytes, const std::string& rel = "cours.al")
    {
        const size_t slash = rel.rfind('/');
        if (slash != std::string::npos) folder.MakeFolder(rel.substr(0, slash));
        folder.Put(rel, bytes);
        // The object is given the Windows form of the path, so each slash becomes a backslash.
        std::string win = rel;
        for (char& c : win)
            if (c == '/') c = '\\';
        dialogue.SetPath(folder.Win(win));
        result = dialogue.Load();
    }
};

TEST(CSGBD_Root, LoadGivesBackTheTable)
{
    struct Case {
        const char* name;
        WORD version;
        int questions;
        bool flags;  // the question flags are carried
    } cases[] = {
        {"version 12", 12, 5, true},         {"version 6", 6, 5, true},
        {"version 5, older header", 5, 5, true}, {"version 2, nine questions", 2, 9, true},
        {"version 2, five questions", 2, 5, true}, {"version 1, no flags", 1, 5, false},
        {"version 12, nine questions", 12, 9, true},
    };
    // The checksum setting is on here, so each table the writer produces must pass it to load.
    Setting checksum("VELMORA_DIALOGUE_CHECKSUM", kChecksumSetting);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialogue d = Sample(c.version, c.questions);
        Loaded l(Write(d));
        const CSGBD_Root& r = l.dialogue;
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(r.GetVersion(), c.version);
        EXPECT_EQ(std::string(r.GetName()), d.name);
        EXPECT_EQ(std::string(r.GetTitle()), d.title);
        EXPECT_EQ(r.GetHeaderDword(24), d.created);
        EXPECT_EQ(r.GetHeaderDword(28), d.modified);
        ASSERT_EQ(r.GetQuestionCount(), c.questions);
        ASSERT_EQ(r.GetMessageCount(), 2);
        // Line numbers run on across questions starting at 1, so line counts the lines of all
        // earlier questions.
        WORD line = 0;
        for (WORD q = 1; q <= c.questions; ++q) {
            const Question& dq = d.questions[q - 1];
            EXPECT_EQ(std::string(r.GetQuestionText(q)), dq.text) << q;
            EXPECT_EQ(r.GetQuestionPart(q), dq.part) << q;
            EXPECT_EQ(r.GetQuestionValueA(q), dq.valueA) << q;
            EXPECT_EQ(r.GetLineCount(q), dq.lines.size()) << q;
            // Version 1 carries no question flags, so under it every flag must read false.
            for (int f = 0; f < 5; ++f)
                EXPECT_EQ(r.GetQuestionFlag(f, q), c.flags && dq.flags[static_cast<size_t>(f)]) << q << " flag " << f;
            for (const Line& dl : dq.lines) {
                ++line;
                EXPECT_EQ(std::string(r.GetLineText(line)), dl.text) << line;
                EXPECT_EQ(r.GetLineNextQuestion(line), dl.next) << line;
                EXPECT_EQ(r.GetLineValueB(line), dl.valueB) << line;
                EXPECT_EQ(r.GetLineValueD(line), dl.valueD) << line;
            }
        }
        EXPECT_EQ(r.GetLineTotal(), line);
        // Message bits 0, 1, 1: indexes 255, 0, 1.
        EXPECT_EQ(r.GetLineMessage(1), 0);
        EXPECT_EQ(r.GetLineMessage(2), 1);
        EXPECT_EQ(r.GetLineMessage(3), 2);
        EXPECT_EQ(r.GetLineMessage(4), 0);
        EXPECT_EQ(std::string(r.GetMessageText(1)), "Welcome");
        EXPECT_EQ(std::string(r.GetMessageText(2)), "Sorry");
        EXPECT_EQ(r.GetMessageValueC(1), 7);
        EXPECT_EQ(r.GetMessageValueC(2), 9);
        // Loaded files read as "BDLA".
        EXPECT_EQ(r.GetHeaderDword(0), 0x414C4442u);
    }
}

TEST(CSGBD_Root, DistinctLinesInTextOrder)
{
    Dialogue d;
    d.questions = {{"Q", 1, 0, {}, {{"beta", 0}, {"Alpha", 0}, {"alpha", 0}, {"Beta", 2}}}};
    Loaded l(Write(d));
    ASSERT_EQ(l.result, 1);
    // Byte order: "Alpha"(2) "Beta"(4) "alpha"(3) "beta"(1); each differs, ignoring case, from the one before.
    EXPECT_EQ(l.dialogue.GetDistinctLines(), (std::vector<WORD>{2, 4, 3, 1}));
    // Lines equal to each other ignoring case form one run and only the first of each run is kept:
    // "A"(4) stands for the three a-lines, then "b"(1).
    d.questions = {{"Q", 1, 0, {}, {{"b", 0}, {"a", 0}, {"a", 0}, {"A", 2}}}};
    Loaded same(Write(d));
    ASSERT_EQ(same.result, 1);
    // "A"(4) "a"(2) "a"(3) "b"(1).
    EXPECT_EQ(same.dialogue.GetDistinctLines(), (std::vector<WORD>{4, 1}));
}

// The byte offset, in the file, of the message-link bits of Sample().
size_t LinkBitsOffset()
{
    // Sample() has 5 questions, 3 + 5 + 1 + 2 + 1 = 12 lines and 2 messages; the sum is 256 + 3 +
    // 10 + 12 + 2 + 12 + 3 + 6 + 1 = 305.
    const size_t q = 5, e = 12, m = 2;
    return 256 + (q + 1) / 2 + 2 * q + e + m + e + (q + 1) / 2 + (e + 1) / 2 + (m + 1) / 2;
}

TEST(CSGBD_Root, CorruptFilesDoNotLoad)
{
    const std::string good = Write(Sample());
    // The high half of the dword at 20 is taken as the length of the record area, so the text area
    // starts 256 + R bytes in.
    const DWORD R = Get32(good, 20) >> 16;
    const size_t textAt = 256 + R;
    struct Case {
        const char* name;
        std::function<std::string()> make;
    } cases[] = {
        {"trailer not ALDB", [&] { std::string s = good; s[s.size() - 1] = 'X'; return Seal(s); }},
        {"one byte longer than the header says", [&] { return good + '\0'; }},
        {"one byte shorter than the header says", [&] { return good.substr(0, good.size() - 1); }},
        {"changed record byte", [&] { std::string s = good; s[256 + 20] ^= 1; return s; }},
        {"changed header byte", [&] { std::string s = good; s[13] ^= 1; return s; }},
        {"changed trailer-free text byte", [&] { std::string s = good; s[textAt] ^= 1; return s; }},
        {"wrong magic", [&] { std::string s = good; s[0] = 'X'; return Seal(s); }},
        {"more questions than the records hold",
         [&] { std::string s = good; Put32(s, 20, Get32(s, 20) + 40); return Seal(s); }},
        {"more lines than the records hold",
         [&] { std::string s = good; Put32(s, 20, Get32(s, 20) + (100u << 6)); return Seal(s); }},
        {"more messages than the records hold",
         [&] { std::string s = good; Put32(s, 16, Get32(s, 16) + (200u << 24)); return Seal(s); }},
        {"a text longer than the text area",
         [&] { std::string s = good; s[256 + 3 + 10] = static_cast<char>(200); return Seal(s); }},
        {"record area past the file",
         [&] { std::string s = good; Put32(s, 20, Get32(s, 20) | 0xFFFF0000u); return Seal(s); }},
        {"text area past the file, in 64 bits",
         [&] { std::string s = good; Put32(s, 32, 0xFFFFFFF0u); return Seal(s); }},
        {"record bytes left unread",
         [&] {
             // One zero byte is inserted before the text, R grows by one (0x10000 adds 1 to the
             // high half) and the total length is updated, so the only fault left is the unused
             // record byte.
             std::string s = good;
             s.insert(textAt, 1, '\0');
             Put32(s, 20, Get32(s, 20) + 0x10000u);
             Put32(s, 36, static_cast<DWORD>(s.size()));
             return Seal(s);
         }},
        {"line counts that do not add up to E",
         [&] { std::string s = good; s[256] = static_cast<char>(s[256] + 1); return Seal(s); }},
        {"more linked lines than messages",
         [&] { std::string s = good; s[LinkBitsOffset()] |= 0x08; return Seal(s); }},
        {"truncated in the text area", [&] { std::string s = good.substr(0, textAt + 3); Put32(s, 36, static_cast<DWORD>(s.size())); return Seal(s); }},
        {"truncated in the header", [&] { return good.substr(0, 100); }},
        {"empty", [] { return std::string(); }},
        {"older form with the newer trailer",
         [&] { std::string s = Write(Sample(5)); s.replace(s.size() - 4, 4, "ALDB"); return Seal(s); }},
        {"newer form with the older trailer",
         [&] { std::string s = good; Put32(s, s.size() - 4, 287937); return Seal(s); }},
    };
    // The checksum is on, so the unsealed byte changes above fail.
    Setting checksum("VELMORA_DIALOGUE_CHECKSUM", kChecksumSetting);
    {
        // The unchanged file loads, so each refusal below comes from its own change.
        Loaded control(good);
        ASSERT_EQ(control.result, 1);
    }
    // A refused load must leave the object empty: no counts, no name and no question text.
    for (const Case& c : cases) {
        Loaded l(c.make());
        EXPECT_EQ(l.result, 0) << c.name;
        EXPECT_EQ(l.dialogue.GetQuestionCount(), 0) << c.name;
        EXPECT_EQ(l.dialogue.GetLineTotal(), 0) << c.name;
        EXPECT_EQ(l.dialogue.GetMessageCount(), 0) << c.name;
        EXPECT_TRUE(l.dialogue.GetName().IsEmpty()) << c.name;
        EXPECT_TRUE(l.dialogue.GetQuestionText(1).IsEmpty()) << c.name;
    }
}

TEST(CSGBD_Root, ChecksumComparedOnlyWhenSet)
{
    std::string changed = Write(Sample());
    const DWORD R = Get32(changed, 20) >> 16;
    // Flips the first text byte without sealing, so only a checksum comparison can notice it.
    changed[256 + R] ^= 1;  // a text byte
    struct Case {
        const char* name;
        const char* setting;
        std::string bytes;
        int expected;
    } cases[] = {
        {"unset, changed text", nullptr, changed, 1},
        {"set, changed text", kChecksumSetting, changed, 0},
        {"set, resealed", kChecksumSetting, Seal(changed), 1},
        {"other constants", "7,5,12,3", Seal(changed), 0},
        {"other constants, sealed with them", "7,5,12,3", Seal(changed, {7, 5, 12, 3}), 1},
        {"not four numbers: unset", "0,8,16", changed, 1},
        {"shift past 31: unset", "0,8,30,8", changed, 1},
    };
    // The setting starts removed; each case then sets it or removes it again.
    Setting checksum("VELMORA_DIALOGUE_CHECKSUM", nullptr);
    for (const Case& c : cases) {
        checksum.Set(c.setting);
        Loaded l(c.bytes);
        EXPECT_EQ(l.result, c.expected) << c.name;
    }
}

TEST(CSGBD_Root, FileLargerThanTheFormatIsRefused)
{
    TestFolder folder;
    folder.Put("cours.al", Write(Sample()));
    // The test takes this sum as the largest size the format allows, 4,389,830 bytes; the file is
    // made one byte larger.
    const uintmax_t largest = 256 + 65535 + 63ull * 65535 + 511ull * 255 + 255ull * 255 + 4;
    std::filesystem::resize_file(folder.Linux("cours.al"), largest + 1);
    CSGBD_Root dialogue;
    dialogue.SetPath(folder.Win("cours.al"));
    int result = -1;
    // Refused unread: no block near the file's size.
    EXPECT_LT(LargestAllocationDuring([&] { result = dialogue.Load(); }), 1u << 20);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogue.GetQuestionCount(), 0);
}

// Counts message boxes and keeps the text and type of the last one; it answers with the default,
// so nothing waits on a user.
class CountingNotifier : public CNotifier {
public:
    int MessageBox(const char* text, const char*, UINT type) override
    {
        ++m_Count;
        m_Text = text;
        m_Type = type;
        return DefaultAnswer(type);
    }
    int m_Count = 0;
    std::string m_Text;
    // Starts at 99 so that a box never shown is told apart from one of type MB_OK.
    UINT m_Type = 99;
};

TEST(CSGBD_Root, ConstructorVersionAndDisplayClass)
{
    struct Case {
        const char* name;
        WORD version;
        const char* width;
        int messages;
        BYTE displayClass;
    } cases[] = {
        {"version 12, width unset", 12, nullptr, 0, 3}, {"version 11", 11, nullptr, 1, 3},
        {"width 1000", 12, "1000", 0, 3},              {"width 999", 12, "999", 0, 2},
        {"width 780", 12, "780", 0, 2},                {"width 779", 12, "779", 0, 1},
    };
    // The width setting starts removed; the cases show class 3 for no width or 1000, class 2 for
    // 780 to 999 and class 1 below 780.
    Setting width("VELMORA_SCREEN_WIDTH", nullptr);
    TestFolder folder;
    folder.Put("cours.al", Write(Sample()));
    for (const Case& c : cases) {
        width.Set(c.width);
        CountingNotifier notifier;
        // The notifier is installed only around the constructor, so only messages raised while
        // constructing are counted.
        SetNotifier(&notifier);
        CSGBD_Root dialogue(c.version);
        SetNotifier(nullptr);
        EXPECT_EQ(notifier.m_Count, c.messages) << c.name;
        if (c.messages) {
            EXPECT_EQ(notifier.m_Text, "Internal error: libraries mixed") << c.name;
            EXPECT_EQ(notifier.m_Type, MB_OK) << c.name;
        }
        EXPECT_EQ(dialogue.GetDisplayClass(), c.displayClass) << c.name;
        dialogue.SetPath(folder.Win("cours.al"));
        // Even after the message for version 11, the object loads the file and answers as usual.
        EXPECT_EQ(dialogue.Load(), 1) << c.name;
        EXPECT_EQ(dialogue.GetAnswerCount(2), 2) << c.name;
    }
}

TEST(CSGBD_Root, FreshHeaderAndReadHeader)
{
    CSGBD_Root fresh;
    EXPECT_EQ(fresh.GetHeaderDword(0), 0x414C4442u);
    EXPECT_EQ(fresh.GetHeaderDword(8) & 0xFFFF, 256u);
    EXPECT_EQ(fresh.GetVersion(), 12);
    EXPECT_EQ(fresh.GetHeaderDword(20), 0x8000u);
    EXPECT_EQ(fresh.GetHeaderDword(36), 256u);
    EXPECT_EQ(fresh.GetHeaderDword(60), (7u << 18) | (488u << 7));
    EXPECT_FALSE(fresh.HasWordTimings());
    // The creation dword of a fresh header is filled in and never left at 0.
    EXPECT_NE(fresh.GetHeaderDword(24), 0u);

    Loaded l(Write(Sample(5)));
    ASSERT_EQ(l.result, 1);
    CSGBD_Root header;
    header.SetPath(l.dialogue.GetPath());
    EXPECT_EQ(header.ReadHeader(), 1);
    EXPECT_EQ(std::string(header.GetName()), "Lesson 23");
    EXPECT_EQ(std::string(header.GetTitle()), "At the station");
    EXPECT_EQ(header.GetQuestionCount(), 0);
    // A header-only read leaves no questions, and the low six bits of the dword at 20 read 0.
    EXPECT_EQ(header.GetHeaderDword(20) & 0x3F, 0u);
}

// The header reads from the file's first 256 bytes alone; a shorter or
// missing file gives 0.
TEST(CSGBD_Root, ReadHeaderNeedsTheWholeHeader)
{
    const std::string whole = Write(Sample(5));
    struct Case {
        const char* name;
        std::string bytes;
        // When put is false the file is never created, so ReadHeader meets a missing file.
        bool put;
        int result;
    };
    const Case cases[] = {
        {"the whole file", whole, true, 1},
        {"the header alone", whole.substr(0, 256), true, 1},
        {"one byte short", whole.substr(0, 255), true, 0},
        {"empty", "", true, 0},
        {"missing", "", false, 0},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        if (c.put) folder.Put("cours.al", c.bytes);
        CSGBD_Root header;
        header.SetPath(folder.Win("cours.al"));
        EXPECT_EQ(header.ReadHeader(), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(std::string(header.GetName()), "Lesson 23") << c.name;
        }
    }
}

TEST(CSGBD_Root, SetPathKeepsDriveAndFolder)
{
    CSGBD_Root d;
    d.SetPath("C:\\Course\\ANG10023\\cours.al");
    EXPECT_EQ(std::string(d.GetDrive()), "C:");
    // The folder keeps the drive and ends with a backslash; a relative path gives an empty drive.
    EXPECT_EQ(std::string(d.GetFolder()), "C:\\Course\\ANG10023\\");
    d.SetPath("Course\\cours.al");
    EXPECT_EQ(std::string(d.GetDrive()), "");
    EXPECT_EQ(std::string(d.GetFolder()), "Course\\");
}

// Formats a located position as "q/a/p", or "none" when locating failed.
std::string Located(const CSGBD_Root& r, bool ok, WORD q, WORD a, WORD p)
{
    (void)r;
    return ok ? std::to_string(q) + "/" + std::to_string(a) + "/" + std::to_string(p) : "none";
}

TEST(CSGBD_Root, Queries)
{
    // Language 2, first digit 1 and lesson digits 23 make the header code the language code
    // followed by "10023".
    Dialogue d = Sample();
    d.language = 2;
    d.firstDigit = 1;
    d.lessonDigits = 23;
    Loaded l(Write(d));
    ASSERT_EQ(l.result, 1);
    const CSGBD_Root& r = l.dialogue;
    auto n = [](int v) { return std::to_string(v); };
    auto s = [](const CString& v) { return std::string(v); };
    auto locate = [&](WORD line) {
        WORD q = 0, a = 0, p = 0;
        const bool ok = r.LocateLine(line, &q, &a, &p);
        return Located(r, ok, q, a, p);
    };
    auto message = [&](WORD m) {
        WORD q = 0, a = 0, p = 0;
        const bool ok = r.LocateMessage(m, &q, &a, &p);
        return Located(r, ok, q, a, p);
    };
    auto words = [&](WORD line) {
        CStringArray w;
        CWordArray pos;
        std::string out = n(r.SplitLineWords(line, &w, &pos));
        for (INT_PTR i = 0; i < w.GetSize(); ++i) out += " " + std::string(w[i]) + "@" + n(pos[i]);
        return out;
    };
    struct Case {
        const char* name;
        std::function<std::string()> actual;
        std::string expected;
    } cases[] = {
        {"answer count", [&] { return n(r.GetAnswerCount(2)); }, "2"},
        {"part count, answer 1", [&] { return n(r.GetPartCount(2, 1)); }, "2"},
        {"part count, answer 2", [&] { return n(r.GetPartCount(2, 2)); }, "3"},
        {"next question, answer 1", [&] { return n(r.GetNextQuestion(2, 1)); }, "5"},
        {"next question, answer 2", [&] { return n(r.GetNextQuestion(2, 2)); }, "7"},
        {"fourth line of question 2", [&] { return n(r.GetQuestionLine(2, 4)); }, "7"},
        {"locate the fourth line", [&] { return locate(r.GetQuestionLine(2, 4)); }, "2/2/2"},
        {"locate line 1", [&] { return locate(1); }, "1/1/1"},
        {"locate line 0", [&] { return locate(0); }, "none"},
        {"locate past E", [&] { return locate(13); }, "none"},
        {"locate without q", [&] { return n(r.LocateLine(1, nullptr)); }, "0"},
        {"answer text separated", [&] { return s(r.GetAnswerText(2, 2, true)); }, "Not || so || well"},
        {"answer text joined", [&] { return s(r.GetAnswerText(2, 2, false)); }, "Not so well"},
        {"question text 0", [&] { return s(r.GetQuestionText(0)); }, ""},
        {"answer count of Q + 1", [&] { return n(r.GetAnswerCount(6)); }, "0"},
        {"answer 3: parts", [&] { return n(r.GetPartCount(2, 3)); }, "0"},
        {"answer 3: next", [&] { return n(r.GetNextQuestion(2, 3)); }, "0"},
        {"answer 3: text", [&] { return s(r.GetAnswerText(2, 3, true)); }, ""},
        {"answer 3: part text", [&] { return s(r.GetAnswerPartText(2, 3, 1)); }, ""},
        {"answer 3: part line", [&] { return n(r.GetAnswerPartLine(2, 3, 1)); }, "0"},
        {"answer 3 of question 1 stays in it", [&] { return n(r.GetPartCount(1, 3)); }, "0"},
        {"answer 3 of question 1: no message", [&] { return n(r.AnswerHasMessage(1, 3)); }, "0"},
        {"answer 3 of question 1: message text", [&] { return s(r.GetAnswerMessageText(1, 3)); }, ""},
        {"answer 0", [&] { return n(r.GetPartCount(2, 0)); }, "0"},
        {"part 4 of a 3-part answer", [&] { return n(r.GetAnswerPartLine(2, 2, 4)); }, "0"},
        {"max answer count", [&] { return n(r.GetMaxAnswerCount()); }, "2"},
        {"max part count", [&] { return n(r.GetMaxPartCount(2)); }, "3"},
        {"question part", [&] { return n(r.GetQuestionPart(4)); }, "2"},
        {"question part of 0", [&] { return n(r.GetQuestionPart(0)); }, "0"},
        {"line next question", [&] { return n(r.GetLineNextQuestion(5)); }, "5"},
        {"question line next question", [&] { return n(r.GetQuestionLineNextQuestion(2, 2)); }, "5"},
        {"question leading to 7", [&] { return n(r.FindQuestionLeadingTo(7)); }, "2"},
        {"question leading to 4", [&] { return n(r.FindQuestionLeadingTo(4)); }, "3"},
        {"question leading to 9", [&] { return n(r.FindQuestionLeadingTo(9)); }, "0"},
        {"question line text", [&] { return s(r.GetQuestionLineText(2, 3)); }, "Not"},
        {"question line text past its lines", [&] { return s(r.GetQuestionLineText(1, 4)); }, ""},
        {"answer part text", [&] { return s(r.GetAnswerPartText(1, 2, 2)); }, "to you"},
        {"answer part line", [&] { return n(r.GetAnswerPartLine(1, 2, 2)); }, "3"},
        {"message 3", [&] { return s(r.GetMessageText(3)); }, ""},
        {"line has message", [&] { return n(r.LineHasMessage(2)) + n(r.LineHasMessage(1)); }, "10"},
        {"question line has message", [&] { return n(r.QuestionLineHasMessage(1, 2)); }, "1"},
        {"question line message text", [&] { return s(r.GetQuestionLineMessageText(1, 3)); }, "Sorry"},
        {"answer has message", [&] { return n(r.AnswerHasMessage(1, 1)) + n(r.AnswerHasMessage(1, 2)); }, "01"},
        {"answer message text", [&] { return s(r.GetAnswerMessageText(1, 2)); }, "Welcome"},
        {"locate message 2", [&] { return message(2); }, "1/2/2"},
        {"locate message 3", [&] { return message(3); }, "none"},
        {"locate message 0", [&] { return message(0); }, "none"},
        {"split words", [&] { return words(2); }, "2 Good@0 day@5"},
        {"split words of line 0", [&] { return words(0); }, "0"},
        {"lesson code from the header",
         [&] { return s(const_cast<CSGBD_Root&>(r).GetLessonCode()); },
         std::string(LanguageTable[2].code) + "10023"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual(), c.expected) << c.name;
}

// The lesson code is looked for in the folders from the file upward, and a folder further up is
// used when the nearest does not match.
TEST(CSGBD_Root, LessonCodeFromThePath)
{
    struct Case {
        const char* name;
        std::string rel;
        std::string expected;
    } cases[] = {
        {"lesson folder", "ANG10023/cours.al", "ANG10023"},
        {"nearest folder wins", "FRA20001/ANG10023/cours.al", "ANG10023"},
        {"a folder further up", "ANG10023/sub/cours.al", "ANG10023"},
        {"no code", "lesson/cours.al", ""},
        {"digits where letters go", "A1G10023/cours.al", ""},
    };
    for (const Case& c : cases) {
        Loaded l(Write(Sample()), c.rel);
        ASSERT_EQ(l.result, 1) << c.name;
        EXPECT_EQ(std::string(l.dialogue.GetLessonCode()), c.expected) << c.name;
    }
    CSGBD_Root shortPath;
    shortPath.SetPath("a.al");
    EXPECT_EQ(std::string(shortPath.GetLessonCode()), "");
    CSGBD_Root wholeText;
    wholeText.SetPath("ANG10023");
    // A path with no separator is taken whole when it matches.
    EXPECT_EQ(std::string(wholeText.GetLessonCode()), "ANG10023");
}

TEST(CSGBD_Root, WordTimings)
{
    // Durations are per character: "Good" 4 x 0.05, "morn(ing" 0, "Sir" 3 x 0.05;
    // starts 0, 0.3 and 0.7. Windows: [0, 0.25], [0.25, 0.5], [0.5, 1]. The
    // pieces between separators: "Good", "morn", "ing", "Sir".
    Dialogue d;
    d.wordTimings = true;
    d.questions = {{"Q", 1, 0, {}, {{"Good morn(ing Sir", 0, false, 0, 0, {{0, 50}, {19661, 0}, {45875, 50}}},
                                     {"123 456", 2, false, 0, 0, {{0, 100}, {30000, 100}}}}}};
    Loaded l(Write(d));
    ASSERT_EQ(l.result, 1);
    const CSGBD_Root& r = l.dialogue;
    struct Case {
        const char* name;
        WORD line;
        int time, total;
        int result;
        std::string word;
        int start, end, index;
    } cases[] = {
        {"first word, third character", 1, 100, 1000, 0, "Good", 0, 250, 0},
        {"zero duration: first character", 1, 400, 1000, 1, "morn", 250, 500, 1},
        {"last word", 1, 800, 1000, 3, "Sir", 500, 1000, 2},
        {"total 0", 1, 100, 0, -1, "", -1, -1, -1},
        {"total 0 at time 0", 1, 0, 0, -1, "", -1, -1, -1},
        {"negative total", 1, -100, -1000, -1, "", -1, -1, -1},
        {"a word of digits only", 2, 100, 1000, -1, "", 0, 378, 0},
        {"line 0", 0, 100, 1000, -1, "", -1, -1, -1},
    };
    for (const Case& c : cases) {
        CString word;
        int start = -1, end = -1, index = -1;
        EXPECT_EQ(r.GetWordAtTime(c.line, c.time, c.total, &word, &start, &end, &index), c.result) << c.name;
        EXPECT_EQ(std::string(word), c.word) << c.name;
        // For the refused cases that expect -1 throughout, only the result and the empty word are
        // checked; the digits-only line writes a window even though it returns -1.
        if (c.start >= 0 || c.result >= 0) {
            EXPECT_EQ(start, c.start) << c.name;
            EXPECT_EQ(end, c.end) << c.name;
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
    // The start 19661 scaled to a total of 1000 gives 19661 × 1000 / 65536 = 300.
    EXPECT_EQ(r.GetWordStart(1000, 1, 1), 300);
    EXPECT_EQ(r.GetWordDuration(1000, 1, 0), 50);
    EXPECT_EQ(r.GetWordStart(1025, 1, 1), 0);
    EXPECT_EQ(r.GetWordStart(1000, 1, -1), 0);
    EXPECT_EQ(r.GetWordStart(1000, 1, 3), 0);
    EXPECT_EQ(r.GetWordDuration(1000, 3, 0), 0);

    // Without the timing flag nothing is timed.
    Loaded plain(Write(Sample()));
    ASSERT_EQ(plain.result, 1);
    CString word;
    // The output pointers may be null.
    EXPECT_EQ(plain.dialogue.GetWordAtTime(1, 10, 100, &word, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(plain.dialogue.GetWordStart(1000, 1, 0), 0);
}

TEST(CSGBD_Root, MediaScan)
{
    struct Case {
        const char* name;
        // bits18to20 is the value expected in bits 18 to 20 of the dword at 60 after the scan.
        std::vector<std::string> files;  // made in the lesson folder (Linux names)
        int naming, type;
        DWORD bits18to20;
        int recoKind;
        bool found;
    } cases[] = {
        {"per-part SNF locutions, lower case", {"locu/00111.snf"}, 2, 3, 6, 0, true},
        {"per-answer WAV", {"LOCU/0011.WAV"}, 1, 2, 0, 0, true},
        {"per-answer AUD", {"Locu/0011.aud"}, 1, 1, 0, 0, true},
        {"no locution", {}, 0, 0, 7, 0, false},
        {"ASR32.RES and ASR.RES", {"asr32.res", "ASR.RES"}, 0, 0, 7, 3, false},
        {"ASR.RES only", {"Asr.Res"}, 0, 0, 7, 2, false},
        {"vocabulary file", {"vocabs/001.voc"}, 0, 0, 7, 1, false},
        {"per-part vocabulary", {"LOCU/00111.WAV", "VOCABS/0011.VOC"}, 2, 2, 6, 1, true},
    };
    for (const Case& c : cases) {
        Loaded l(Write(Sample()), "ANG10023/cours.al");
        ASSERT_EQ(l.result, 1) << c.name;
        // Each listed file is made, with its subfolder, as a one-byte file after loading and
        // before the scan.
        for (const std::string& f : c.files) {
            const size_t slash = f.rfind('/');
            if (slash != std::string::npos) l.folder.MakeFolder("ANG10023/" + f.substr(0, slash));
            l.folder.Put("ANG10023/" + f, "x");
        }
        CSGBD_Root& r = l.dialogue;
        EXPECT_EQ(r.ScanMedia(true), c.found) << c.name;
        EXPECT_EQ(r.GetLocutionNaming(), c.naming) << c.name;
        EXPECT_EQ(r.GetSoundType(), c.type) << c.name;
        EXPECT_EQ((r.GetHeaderDword(60) >> 18) & 7, c.bits18to20) << c.name;
        EXPECT_EQ(r.GetRecoKind(), c.recoKind) << c.name;
        // Bit 0 of the dword at 64 follows whether a locution was found.
        EXPECT_EQ((r.GetHeaderDword(64) & 1) != 0, c.found) << c.name;
    }
}

TEST(CSGBD_Root, MediaPaths)
{
    Loaded l(Write(Sample()), "ANG10023/cours.al");
    ASSERT_EQ(l.result, 1);
    const std::string folder = std::string(l.folder.Win("ANG10023")) + "\\";
    CSGBD_Root& r = l.dialogue;

    // Nothing found yet.
    EXPECT_EQ(std::string(r.GetLocutionPath(1, 1, 1)), "");
    EXPECT_EQ(std::string(r.GetQuestionSoundPath(1)), folder + "QUESTION\\001.???");
    EXPECT_EQ(std::string(r.GetLineLocutionPath(2)), "");
    EXPECT_EQ(std::string(r.GetExerciseIniPath()), "");
    EXPECT_EQ(std::string(r.GetHelpPath()), "");
    EXPECT_EQ(std::string(r.GetImagePath(3, 3)), "");
    EXPECT_FALSE(r.HasImage(1));

    // The media is created only after the first checks, so the same object shows the change that
    // ScanMedia(true) brings.
    for (const char* sub : {"locu", "image", "video", "exercice"}) l.folder.MakeFolder(std::string("ANG10023/") + sub);
    for (const char* f : {"locu/00111.snf", "image/003_320.pcx", "image/001.pcx", "image/001_512.pcx",
                          "video/002.avi", "video/004.mpg", "cours.hlp", "exercice/exercice.ini", "ASR3234.RES"})
        l.folder.Put(std::string("ANG10023/") + f, "x");
    ASSERT_TRUE(r.ScanMedia(true));
    struct Case {
        const char* name;
        std::function<CString()> actual;
        std::string expected;
    } cases[] = {
        {"locution", [&] { return r.GetLocutionPath(1, 2, 3); }, "LOCU\\00123.SNF"},
        {"line locution", [&] { return r.GetLineLocutionPath(3); }, "LOCU\\00122.SNF"},
        {"line locution of line 0", [&] { return r.GetLineLocutionPath(0); }, ""},
        {"question sound", [&] { return r.GetQuestionSoundPath(2); }, "QUESTION\\002.SNF"},
        {"answer sound", [&] { return r.GetAnswerSoundPath(2, 1); }, "REPONSE\\0021.SNF"},
        {"size 3, only _320 for question 3", [&] { return r.GetImagePath(3, 3); }, "IMAGE\\003_320.PCX"},
        {"size 3 for question 2: question 1 below", [&] { return r.GetImagePath(2, 3); }, "IMAGE\\001_512.PCX"},
        {"size 1 for question 1: order 1, 2, 3", [&] { return r.GetImagePath(1, 1); }, "IMAGE\\001.PCX"},
        {"size 2 for question 1", [&] { return r.GetImagePath(1, 2); }, "IMAGE\\001.PCX"},
        {"size 0: the display class (3)", [&] { return r.GetImagePath(1, 0); }, "IMAGE\\001_512.PCX"},
        {"size 9 means 3", [&] { return r.GetImagePath(1, 9); }, "IMAGE\\001_512.PCX"},
        {"question 5: nearest below", [&] { return r.GetImagePath(5, 2); }, "IMAGE\\003_320.PCX"},
        {"question above Q", [&] { return r.GetImagePath(6, 2); }, ""},
        {"video AVI", [&] { return r.GetVideoPath(2); }, "VIDEO\\002.AVI"},
        {"video MPG", [&] { return r.GetVideoPath(4); }, "VIDEO\\004.MPG"},
        {"no video", [&] { return r.GetVideoPath(1); }, ""},
        {"video of question 0", [&] { return r.GetVideoPath(0); }, ""},
        {"exercise file", [&] { return r.GetExerciseIniPath(); }, "EXERCICE\\EXERCICE.INI"},
        {"help file", [&] { return r.GetHelpPath(); }, "COURS.HLP"},
        {"recognition resource", [&] { return r.GetRecoResourcePath(0); }, "ASR3234.RES"},
        {"resource kind 2", [&] { return r.GetRecoResourcePath(2); }, "ASR.RES"},
        {"resource kind 4", [&] { return r.GetRecoResourcePath(4); }, ""},
        {"vocabulary kind 6", [&] { return r.GetRecoVocabulary(1, 2, 3, 0); }, "00123"},
        {"vocabulary kind 2, per part", [&] { return r.GetRecoVocabulary(1, 2, 3, 2); }, "00123"},
        {"vocabulary kind 1, per part", [&] { return r.GetRecoVocabulary(1, 2, 3, 1); }, "VOCABS\\0013.VOC"},
        {"vocabulary of question 0", [&] { return r.GetRecoVocabulary(0, 1, 1, 6); }, ""},
        {"line vocabulary", [&] { return r.GetLineRecoVocabulary(7, 3); }, "00222"},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // Paths are under the lesson folder; names alone are not.
        if (expected.find('.') != std::string::npos) expected = folder + expected;
        EXPECT_EQ(std::string(c.actual()), expected) << c.name;
    }
    EXPECT_TRUE(r.HasImage(3));
    EXPECT_FALSE(r.HasImage(2));
    EXPECT_FALSE(r.HasImage(0));
    EXPECT_EQ(std::string(CSGBD_Root::GetSoundTypeName(0)), "???");
    EXPECT_EQ(std::string(CSGBD_Root::GetSoundTypeName(4)), "???");
    // After the scan the top two bits of the dword at 60 read 3.
    EXPECT_EQ(r.GetHeaderDword(60) >> 30, 3u);
}

}  // namespace

// Sets the scan's hook for one scope.
class MediaScanTest {
public:
    explicit MediaScanTest(MediaScanTestHook::Hook hook) { MediaScanTestHook::Set(std::move(hook)); }
    ~MediaScanTest() { MediaScanTestHook::Set(nullptr); }
    MediaScanTest(const MediaScanTest&) = delete;
    MediaScanTest& operator=(const MediaScanTest&) = delete;
};

namespace {

// A scan that ends in an exception (memory running out while it probes)
// leaves the process-wide busy flag clear: the next scan, of this dialogue or
// another, reports the media.
TEST(CSGBD_Root, ScanAfterAFailedScanReportsTheMedia)
{
    struct Case {
        const char* name;
        int failingQuestion;
        bool sameDialogue;  // the next scan on the dialogue whose scan failed
    } cases[] = {
        {"failed at question 1, next scan on another dialogue", 1, false},
        {"failed at question 3, next scan on another dialogue", 3, false},
        {"failed at question 5, next scan on the same dialogue", 5, true},
    };
    for (const Case& c : cases) {
        Loaded l(Write(Sample()), "ANG10023/cours.al");
        ASSERT_EQ(l.result, 1) << c.name;
        l.folder.MakeFolder("ANG10023/image");
        l.folder.Put("ANG10023/image/001.pcx", "x");
        {
            // The hook throws when the scan reaches the chosen question, so the scan fails part
            // way through.
            MediaScanTest failing([&](int question) {
                if (question == c.failingQuestion) throw std::bad_alloc();
            });
            EXPECT_THROW(l.dialogue.ScanMedia(true), std::bad_alloc) << c.name;
        }
        CSGBD_Root other;
        CSGBD_Root& next = c.sameDialogue ? l.dialogue : other;
        if (!c.sameDialogue) {
            other.SetPath(l.folder.Win("ANG10023\\cours.al"));
            ASSERT_EQ(other.Load(), 1) << c.name;
        }
        EXPECT_TRUE(next.ScanMedia(true)) << c.name;
        EXPECT_TRUE(next.HasImage(1)) << c.name;
        EXPECT_EQ(std::string(next.GetImagePath(1, 2)), std::string(l.folder.Win("ANG10023")) + "\\IMAGE\\001.PCX")
            << c.name;
    }
}

}  // namespace

namespace {

// Formats up to limit bytes as upper-case hex pairs separated by single spaces; four chars hold a
// space, two digits and the terminator.
std::string CompreHex(const std::vector<BYTE>& bytes, size_t limit = 64)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", bytes[i]);
        out += b;
    }
    return out;
}

// ar.Close() flushes the archive into the memory file before its bytes are taken.
std::vector<BYTE> StoreCompre(CCompreInfoArray& records)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    records.Serialize(ar);
    ar.Close();
    return file.GetData();
}

// A refusal must be reported as end of file; any other archive exception is not caught here.
bool LoadCompre(const std::vector<BYTE>& bytes, CCompreInfoArray& records)
{
    CMemFile file(bytes);
    try {
        CArchive ar(&file, CArchive::load);
        records.Serialize(ar);
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        return false;
    }
    return true;
}

// Bytes 0 and 37 get fixed markers, and each good answer is stored low byte first from byte 2 on,
// so -1 becomes FF FF.
CCompreInfo Compre(std::initializer_list<short> good)
{
    CCompreInfo r;
    r.m_Bytes[0] = 0xA1;  // fields the reader does not read travel as they are
    r.m_Bytes[37] = 0x5C;
    int i = 0;
    for (short g : good) {
        r.m_Bytes[2 + 2 * i] = static_cast<BYTE>(g);
        r.m_Bytes[3 + 2 * i] = static_cast<BYTE>(static_cast<WORD>(g) >> 8);
        ++i;
    }
    return r;
}

}  // namespace

// The array's archive form: the platform's count (16 bits, or FFFF and 32
// bits), then each 38-byte record as it stands.
TEST(CCompreInfoArray, ArchiveForm)
{
    const std::string record1 = "A1 00 02 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                "00 00 00 00 00 00 00 00 00 5C";
    const std::string record2 = "A1 00 FF FF 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                "00 00 00 00 00 00 00 00 00 5C";
    struct Case { const char* name; std::vector<CCompreInfo> records; size_t count; std::string head; };
    const Case cases[] = {
        {"empty", {}, 0, "00 00"},
        {"one record", {Compre({2, 3})}, 1, "01 00 " + record1},
        {"two records, a negative number", {Compre({2, 3}), Compre({-1, 6})}, 2, "02 00 " + record1 + " " + record2},
        {"65535 records: the long count", {}, 65535, "FF FF FF FF 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompreInfoArray records;
        for (const CCompreInfo& r : c.records) records.Add(r);
        // The 65535-record case is made with SetSize, so its records are default ones.
        if (c.records.empty() && c.count) records.SetSize(static_cast<INT_PTR>(c.count));
        const std::vector<BYTE> bytes = StoreCompre(records);
        // Each byte takes three characters except the last, which has no trailing space: "00 00"
        // is 5 characters, so 2 bytes.
        const size_t headBytes = (c.head.size() + 1) / 3;
        EXPECT_EQ(CompreHex(bytes, headBytes), c.head);
        // The count takes 2 bytes below 0xFFFF and 6 from there on, then 38 bytes per record:
        // 65535 records give 6 + 2,490,330 bytes.
        EXPECT_EQ(bytes.size(), (c.count < 0xFFFF ? 2 : 6) + c.count * 38);

        CCompreInfoArray loaded;
        // The target starts with one record, so the size check shows that loading replaces the
        // content.
        loaded.Add(Compre({9}));
        ASSERT_TRUE(LoadCompre(bytes, loaded));
        ASSERT_EQ(static_cast<size_t>(loaded.GetSize()), c.count);
        EXPECT_EQ(StoreCompre(loaded), bytes);
        if (c.records.size() == 2) {
            EXPECT_EQ(loaded[1].GetGoodAnswer(0), -1);
            EXPECT_EQ(loaded[1].GetGoodAnswer(1), 6);
        }
    }
}

// A count that the bytes do not hold and every cut form are refused as end
// of file before anything is allocated, and the array stays as it was.
TEST(CCompreInfoArray, DamagedFormsAreRefused)
{
    CCompreInfoArray two;
    two.Add(Compre({1}));
    two.Add(Compre({2}));
    const std::vector<BYTE> whole = StoreCompre(two);
    struct Case { std::string name; std::vector<BYTE> bytes; };
    std::vector<Case> cases = {
        {"count 3 over two records", [&] { auto b = whole; b[0] = 3; return b; }()},
        {"long count of 2^31", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}},
        {"long count past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"huge long count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}},
    };
    // Cuts at 0 to 4 bytes, then every 19 bytes: 23, 42 and 61 of the 78-byte whole.
    for (size_t n = 0; n < whole.size(); n += (n < 4 ? 1 : 19))
        cases.push_back({"cut at " + std::to_string(n), std::vector<BYTE>(whole.begin(), whole.begin() + n)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompreInfoArray records;
        // The array starts with one record whose good answers are 7 and 8, so an unchanged array
        // can be seen after each refusal.
        records.Add(Compre({7, 8}));
        bool loaded = true;
        EXPECT_LT(LargestAllocationDuring([&] { loaded = LoadCompre(c.bytes, records); }), size_t(1) << 20);
        EXPECT_FALSE(loaded);
        ASSERT_EQ(records.GetSize(), 1);
        EXPECT_EQ(records[0].GetGoodAnswer(1), 8);
    }
}
