/*
 * Tests the MIME parser of CMailSender and the MimeText helpers with crafted messages, each parsed
 * into its own folder of a sandbox. Parse runs MimeParse and gathers what it left into a Parsed,
 * reading each attachment's file back through the sandbox's Linux path. FileCount then shows
 * whether the parser made more or fewer files than it listed. The tests start with the search
 * helpers and move through header fields, message shapes and a round trip of the writer's own
 * output. They end with parts that cannot be written, hostile input and the configured part limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMailSender.h"
#include "Clock.h"
#include "MailTestSupport.h"
#include "MimeText.h"

namespace {

// What a parse left: the fields, and per attachment its name and the bytes
// of its file.
struct Parsed {
    // ok is MimeParse's result. The fields are filled even when it is false, so tests can check
    // both.
    bool ok = false;
    std::string to, from, cc, subject, text;
    std::vector<std::string> names;
    // files[i] holds the bytes behind names[i], and the two vectors are filled in step.
    std::vector<std::string> files;
};

// limit is passed to MimeParse as its part limit. HostileMessages expects its floods to stop at
// the default of 1000.
Parsed Parse(const std::string& message, const TestFolder& t, const char* rel = "parts", DWORD limit = 1000)
{
    CMailSender mail;
    Parsed p;
    const CString folder = t.Win(rel);
    // Extraction is on, so every listed attachment should exist as a file under folder.
    p.ok = mail.MimeParse(std::string_view(message), folder, true, limit);
    p.to = mail.m_To.str();
    p.from = mail.m_SenderAddress.str();
    p.cc = mail.m_Cc.str();
    p.subject = mail.m_Subject.str();
    p.text = mail.m_Text.str();
    // Each attachment path must start with the folder and a backslash. The remainder is its name
    // inside the folder, which is used to read the bytes back.
    const std::string prefix = folder.str() + "\\";
    for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
        p.names.push_back(mail.m_AttachmentNames[i].str());
        const std::string path = mail.GetAttachmentPath(i).str();
        EXPECT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
        p.files.push_back(t.Get(std::string(rel) + "/" + path.substr(prefix.size())));
    }
    return p;
}

std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

int FileCount(const TestFolder& t, const std::string& rel)
{
    int n = 0;
    // Only regular files count, so a folder inside does not.
    for (const auto& e : std::filesystem::directory_iterator(t.Linux(rel))) n += e.is_regular_file() ? 1 : 0;
    return n;
}

}  // namespace

TEST(MimeText, Searches)
{
    const size_t none = std::string_view::npos;
    struct Body {
        const char* name;
        std::string text;
        size_t want;
    };
    // FindBodyStart gives the offset just past the empty lines. For example, "A: b" plus two CRLFs
    // is 4 + 2 + 2 = 8, with LFs only 4 + 1 + 1 = 6, and CRs standing between the LFs are stepped
    // over, giving 10. npos means there is no body.
    const Body bodies[] = {
        {"CR LF lines", "A: b\r\n\r\nbody", 8},
        {"LF lines", "A: b\n\nbody", 6},
        {"CRs between the LFs are ignored", "A: b\n\r\r\n\r\nbody", 10},
        {"further empty lines skipped", "A\r\n\r\n\r\n\r\nbody", 9},
        {"no empty line", "A: b\r\nC: d\r\n", none},
        {"nothing behind the empty lines", "A: b\r\n\r\n\r\n", none},
        {"lone CRs make no line", "A\r\rB\r\r", none},
        {"empty", "", none},
    };
    for (const Body& c : bodies) EXPECT_EQ(FindBodyStart(c.text), c.want) << c.name;

    struct Line {
        const char* name;
        std::string from;
        std::string want;
    };
    // CopyHeaderLine stops at the first CR, LF or NUL and takes at most 511 bytes.
    const Line lines[] = {
        {"to CR", "To: a\r\nB", "To: a"},
        {"to LF", "To: a\nB", "To: a"},
        {"to NUL", std::string("To: a\0b", 7), "To: a"},
        {"to the end", "To: a", "To: a"},
        {"at most 511 bytes", std::string(600, 'x'), std::string(511, 'x')},
    };
    for (const Line& c : lines) EXPECT_EQ(CopyHeaderLine(c.from).str(), c.want) << c.name;

    struct Word {
        const char* name;
        std::string in;
        std::string want;
    };
    // The text through the "?" after the encoding letter is dropped, along with the "?=" marks.
    // For example, "=?a?B?xx?= =?a?B?yy?=" becomes "xx =?a?B?yy", where only the first word's
    // prefix goes. Without a "?=" the name stays as it is.
    const Word words[] = {
        {"base64 word", "=?UTF-8?B?w6kudHh0?=", "w6kudHh0"},
        {"quoted-printable word", "=?iso-8859-1?Q?caf=E9.txt?=", "caf=E9.txt"},
        {"text before the word goes too", "x=?a?b?c?=", "c"},
        {"two words", "=?a?B?xx?= =?a?B?yy?=", "xx =?a?B?yy"},
        {"no closing marks", "=?abc", "=?abc"},
        {"one mark only", "=?abc?def", "=?abc?def"},
        {"plain", "name.txt", "name.txt"},
    };
    for (const Word& c : words) {
        CString name(c.in.c_str());
        StripEncodedWord(name);
        EXPECT_EQ(name.str(), c.want) << c.name;
    }
}

TEST(MimeParse, HeaderFields)
{
    MailSandbox box;
    box.Folder().MakeFolder("parts");
    struct Case {
        const char* name;
        std::string header;
        std::string to, from, cc, subject;
    };
    // "To:" without a blank finds no address. When no To starts a line, any "To: " counts, so
    // Reply-To supplies it. From takes a bracketed address or the bare one before a comment, while
    // Cc takes only a bracketed one.
    const Case cases[] = {
        {"bare address", "To: a@b\r\n", "a@b", "", "", ""},
        {"name and address", "To: \"N\" <a@b>\r\n", "a@b", "", "", ""},
        {"quoted address", "To: \"a@b\"\r\n", "a@b", "", "", ""},
        {"no mark: empty", "To:a@b\r\n", "", "", "", ""},
        {"To at a line start first", "Reply-To: x@y\r\nTo: a@b\r\n", "a@b", "", "", ""},
        {"To anywhere else", "Reply-To: x@y\r\n", "x@y", "", "", ""},
        {"From with angle brackets", "From: \"Ann\" <a@b.c>\r\n", "", "a@b.c", "", ""},
        {"From bare with a comment", "From:   a@b.c (Ann)\r\n", "", "a@b.c", "", ""},
        {"Cc with angle brackets", "Cc: N <c@d>\r\n", "", "", "c@d", ""},
        {"Cc bare: not taken", "Cc: c@d\r\n", "", "", "", ""},
        {"Subject keeps its blank", "Subject: Hello there\r\n", "", "", "", " Hello there"},
        {"all four", "From: <f@g>\r\nTo: <t@u>\r\nCc: <c@d>\r\nSubject: S\r\n", "t@u", "f@g", "c@d", " S"},
    };
    for (const Case& c : cases) {
        // An empty line ends the header and "body" follows it, so every case also checks the text
        // and that no attachment was listed.
        const Parsed p = Parse(c.header + "\r\nbody\r\n", box.Folder());
        EXPECT_TRUE(p.ok) << c.name;
        EXPECT_EQ(p.to, c.to) << c.name;
        EXPECT_EQ(p.from, c.from) << c.name;
        EXPECT_EQ(p.cc, c.cc) << c.name;
        EXPECT_EQ(p.subject, c.subject) << c.name;
        EXPECT_EQ(p.text, "body\r\n") << c.name;
        EXPECT_TRUE(p.names.empty()) << c.name;
    }
}

TEST(MimeParse, MessageShapes)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();
    struct Case {
        const char* name;
        std::string message;
        bool ok;
        std::string text;
        std::vector<std::string> names;  // "<path>": named by its file's path
        std::vector<std::string> files;
    };
    // A part in clear loses its final LF but keeps the CR before it, so "plain" with CRLF is
    // stored as "plain\r". Base64 "QUJD" decodes to "ABC".
    const Case cases[] = {
        {"single part attachment: no text, the body one file",
         "To: a@b\r\nContent-Type: application/octet-stream; name=\"f.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"f.bin\"\r\n\r\nQUJD\r\n",
         true, "", {"f.bin"}, {"ABC"}},
        {"single part attachment in clear, no name",
         "Content-Disposition: attachment\r\n\r\nplain\r\n", true, "", {"<path>"}, {"plain\r"}},
        {"single part without disposition: the body is the text", "Subject: x\r\n\r\nplain\r\n", true, "plain\r\n", {}, {}},
        {"RFC 2047 name keeps its encoded text",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\npre\r\n--b\r\n"
         "Content-Type: text/plain; name=\"=?UTF-8?B?w6kudHh0?=\"\r\n\r\nx\r\n--b--\r\n",
         true, "pre\r\n", {"w6kudHh0"}, {"x\r"}},
        {"boundary on a folded line",
         "Content-Type: multipart/mixed;\r\n\tboundary=\"fold\"\r\nSubject: S\r\n\r\n--fold\r\n"
         "Content-Disposition: attachment; filename=\"a.txt\"\r\n\r\nAAA\r\n--fold--\r\n",
         true, "", {"a.txt"}, {"AAA\r"}},
        {"boundary bare, with parameters behind",
         "Content-Type: multipart/mixed; boundary=plain; charset=x\r\n\r\n--plain\r\n\r\nA\r\n--plain--\r\n", true, "",
         {"<path>"}, {"A\r"}},
        {"boundary with = at both ends",
         "Content-Type: multipart/mixed; boundary=\"===b==\"\n\n--===b==\nContent-Transfer-Encoding: base64\n\nQUJD\n"
         "--===b==--\n",
         true, "", {"<path>"}, {"ABC"}},
        {"a base64 part holding a star: false, the others written",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"bad.bin\"\r\n\r\nQU*JD\r\n--b\r\n"
         "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"good.bin\"\r\n\r\nQUJD\r\n"
         "--b--\r\n",
         false, "", {"good.bin"}, {"ABC"}},
        {"parts without a body and a POP3 terminator are skipped",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nX: y\r\n--b\r\n\r\n\r\n--b\r\n\r\n.\r\n--b--\r\n",
         true, "", {}, {}},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so FileCount sees only that case's files, including none
        // left behind by a failed part.
        const std::string rel = "parts" + std::to_string(++round);
        t.MakeFolder(rel);
        CMailSender mail;
        const Parsed p = Parse(c.message, t, rel.c_str());
        EXPECT_EQ(p.ok, c.ok) << c.name;
        EXPECT_EQ(p.text, c.text) << c.name;
        EXPECT_EQ(p.files, c.files) << c.name;
        ASSERT_EQ(p.names.size(), c.names.size()) << c.name;
        for (size_t i = 0; i < c.names.size(); ++i) {
            // An unnamed part is listed by its file's path, which must start with the folder and
            // "\~AT".
            if (c.names[i] == "<path>")
                EXPECT_EQ(p.names[i].rfind(t.Win(rel).str() + "\\~AT", 0), 0u) << c.name << ": " << p.names[i];
            else
                EXPECT_EQ(p.names[i], c.names[i]) << c.name;
        }
        // The files on disk must number exactly the expected ones, so a bad part that left a file
        // behind fails here.
        EXPECT_EQ(FileCount(t, rel), static_cast<int>(c.files.size())) << c.name;
    }
}

TEST(MimeParse, OurOwnLayout)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();
    ::setenv("TZ", "Asia/Kolkata", 1);
    SetTestCurrentTime(1706682600);
    ASSERT_TRUE(SetDefaultSmtpAccount("smtp.example", "a@b.c", 25, "Ann"));
    t.MakeFolder("parts");
    t.Put("page.html", "<p>hi</p>\r\n");
    std::string binary;
    // 7 and 256 share no factor, so the 5000 bytes run through every byte value, NUL included, and
    // base64 has to carry them all.
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 7) & 0xFF);
    t.Put("data.bin", binary);

    CMailSender writer;
    writer.SetTo("t@u.v");
    writer.SetCc("c@d.e");
    writer.SetSubject("Homework");
    writer.SetText("Dear tutor,\r\nhere it is.");
    ASSERT_TRUE(writer.AddAttachment(t.Win("page.html"), nullptr, true));
    // The bytes are read from the sandbox's data.bin, while the mail names the part after the
    // first argument's file name, which the parse gives back as "data.bin".
    ASSERT_TRUE(writer.AddAttachment("C:\\work\\data.bin", t.Win("data.bin")));
    const CString path = writer.WriteMimeFile(t.WinFolder());
    ASSERT_FALSE(path.IsEmpty());
    const std::string message = t.Get("~AT0.eml");
    ClearTestCurrentTime();
    ::setenv("TZ", "UTC", 1);

    const Parsed p = Parse(message, t);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.to, "t@u.v");
    EXPECT_EQ(p.from, "a@b.c");
    EXPECT_EQ(p.cc, "c@d.e");
    EXPECT_EQ(p.subject, " Homework");
    // The writer's preamble becomes the text. The text part itself is listed first as a file
    // ending in two CRLFs with the last LF dropped, so it ends in "\r\n\r".
    EXPECT_EQ(p.text, "This is a multi-part message in MIME format.\r\n \r\n");
    ASSERT_EQ(p.names.size(), 3u);
    EXPECT_EQ(p.names[0], t.Win("parts\\~AT0.tmp").str()) << "the text part, named by its path";
    EXPECT_EQ(p.files[0], "Dear tutor,\r\nhere it is.\r\n\r");
    EXPECT_EQ(p.names[1], "page.html");
    EXPECT_EQ(p.files[1], "<p>hi</p>\r\n");
    EXPECT_EQ(p.names[2], "data.bin");
    EXPECT_EQ(p.files[2], binary);

    // Without extraction: the fields and the text, no file.
    t.MakeFolder("none");
    CMailSender mail;
    // With extraction off, no attachment is listed and no file is made, while the fields and the
    // text match those of the extracting parse.
    EXPECT_TRUE(mail.MimeParse(CString(message), t.Win("none"), false));
    EXPECT_EQ(mail.m_To.str(), "t@u.v");
    EXPECT_EQ(mail.m_Text.str(), p.text);
    EXPECT_EQ(mail.GetAttachmentCount(), 0);
    EXPECT_EQ(FileCount(t, "none"), 0);
}

TEST(MimeParse, PartsThatCannotBeWritten)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();
    t.MakeFolder("parts");
    const std::string message =
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n\r\nA\r\n--b\r\n\r\nB\r\n--b--\r\n";
    // A folder that refuses the files: false, nothing made, the fields kept.
    const auto before = MailFolderFiles(t);
    // "missing" is never made, so the first part cannot be written.
    const Parsed p = Parse("To: a@b\r\n" + message, t, "missing");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.to, "a@b");
    EXPECT_TRUE(p.names.empty());
    // The sandbox's file list is unchanged, so nothing was left anywhere.
    EXPECT_EQ(MailFolderFiles(t), before);

    // Single parts through ProcessAttachedPart.
    static const char kNulPart[] = "\r\ncontent-transfer-encoding: base64\r\n\r\nQU\0JD\r\n";
    struct Case {
        const char* name;
        std::string part;
        bool ok;
        int files;
    };
    // Only an exact "." line is a POP3 terminator, so ".abc" is a body and makes a file. A stray
    // byte or a NUL in base64 fails the part and makes no file.
    const Case cases[] = {
        {"no body", "\r\nX: y\r\n", true, 0},
        {"an empty body", "\r\n\r\n\n", true, 0},
        {"a POP3 terminator", "\r\n\r\n.\r\n", true, 0},
        {"a dot and more", "\r\n\r\n.abc\r\n", true, 1},
        {"bad base64", "\r\nContent-transfer-encoding: base64\r\n\r\nQUJD\x01\r\n", false, 0},
        {"base64 with a NUL", std::string(kNulPart, sizeof kNulPart - 1), false, 0},
    };
    for (const Case& c : cases) {
        // The case's index names its folder, so each case counts only its own files.
        const std::string rel = std::string("one-") + std::to_string(&c - cases);
        t.MakeFolder(rel);
        CMailSender mail;
        EXPECT_EQ(mail.ProcessAttachedPart(c.part, t.Win(rel)), c.ok) << c.name;
        EXPECT_EQ(mail.GetAttachmentCount(), c.files) << c.name;
        EXPECT_EQ(FileCount(t, rel), c.files) << c.name;
    }
}

// The crash classes of MIME parsers, each made here: a defined result,
// bounded work, no crash.
TEST(MimeParse, HostileMessages)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();

    // Each level opens a multipart with the next boundary, 10,001 boundaries in all, and then
    // closes them innermost first.
    std::string nested = "Content-Type: multipart/mixed; boundary=\"n0\"\r\n\r\n";
    for (int i = 0; i < 10000; ++i)
        nested += "--n" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=\"n" + std::to_string(i + 1) +
                  "\"\r\n\r\n";
    nested += "--n10000\r\n\r\ninner\r\n";
    for (int i = 10000; i >= 0; --i) nested += "--n" + std::to_string(i) + "--\r\n";

    // Each repetition is a delimiter, an empty header and the body "x", so 100,000 parts are
    // offered.
    const std::string many =
        "Content-Type: multipart/mixed; boundary=\"abcd\"\r\n\r\n" + Repeat("--abcd\r\n\r\nx\r\n", 100000) + "--abcd--\r\n";
    // 100,000 lines of 8 + 90 + 2 = 100 bytes make 10 MB with no empty line, so there is no body.
    const std::string bigHeader = "From: a@b\r\n" + Repeat("X-Long: " + std::string(90, 'y') + "\r\n", 100000);
    // CopyHeaderLine keeps 511 bytes, and "From:" uses 5 of them, so the sender is 506 colons.
    const std::string colons = "From:" + std::string(99999, ':') + "\r\n\r\nbody";

    struct Case {
        const char* name;
        std::string message;
        bool ok;
        size_t parts;
        std::string from;
        std::string text;  // "*": not checked
    };
    const Case cases[] = {
        {"10,000 nested multiparts: the outer boundary's one part", nested, true, 1, "", ""},
        {"100,000 parts, 4-byte boundary: stops at the limit", many, false, 1000, "", ""},
        {"5,000 closing delimiters with bodies: parts too, stops at the limit",
         "Content-Type: multipart/mixed; boundary=\"abcd\"\r\n\r\n" + Repeat("--abcd--\r\n\r\nx\r\n", 5000), false,
         1000, "", ""},
        {"a 10 MB header without an empty line", bigHeader, true, 0, "a@b", ""},
        {"From: and 99,999 colons", colons, true, 0, std::string(506, ':'), "body"},
        {"an empty boundary delimits nothing",
         "Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n\r\nx\r\n--\r\n", true, 0, "", "--\r\n\r\nx\r\n--\r\n"},
        {"an unclosed quoted boundary", "Content-Type: multipart/mixed; boundary=\"abc\r\n\r\n--abc\r\n\r\nx\r\n--abc--\r\n",
         true, 1, "", ""},
        {"a closing delimiter before any part", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b--\r\n", true, 0, "", ""},
        {"an inner part reusing the outer boundary",
         "Content-Type: multipart/mixed; boundary=\"o\"\r\n\r\n--o\r\nContent-Type: multipart/mixed; boundary=\"o\"\r\n\r\n"
         "--o\r\n\r\nA\r\n--o--\r\n--o--\r\n",
         true, 1, "", ""},
        {"two Content-Type headers: the first boundary",
         "Content-Type: multipart/mixed; boundary=\"one\"\r\nContent-Type: multipart/mixed; boundary=\"two\"\r\n\r\n"
         "--two\r\n\r\nB\r\n--one\r\n\r\nA\r\n--one--\r\n",
         true, 1, "", "--two\r\n\r\nB\r\n"},
        {"=? without its closing marks",
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; name=\"=?x\"\r\n\r\nA\r\n--b--",
         true, 1, "", ""},
        {"NUL bytes", std::string("From: a\0@b\r\n\r\nbo\0dy", 19), true, 0, "a", std::string("bo\0dy", 5)},
        {"lone CRs: one header line", "From: a@b\rSubject: S\r\rbody\r", true, 0, "a@b", ""},
        {"LF-only lines", "From: a@b\nSubject: S\n\nbody\n", true, 0, "a@b", "body\n"},
        {"nothing", "", true, 0, "", ""},
        {"only empty lines", "\r\n\r\n\r\n", true, 0, "", ""},
    };
    int round = 0;
    // The part count is checked against both the list and the files on disk, so a part that is
    // listed but not written, or written but not listed, fails.
    for (const Case& c : cases) {
        const std::string rel = "hostile" + std::to_string(++round);
        t.MakeFolder(rel);
        const Parsed p = Parse(c.message, t, rel.c_str());
        EXPECT_EQ(p.ok, c.ok) << c.name;
        EXPECT_EQ(p.names.size(), c.parts) << c.name;
        EXPECT_EQ(FileCount(t, rel), static_cast<int>(c.parts)) << c.name;
        EXPECT_EQ(p.from, c.from) << c.name;
        EXPECT_EQ(p.text, c.text) << c.name;
    }
}

TEST(MimeParse, PartLimitSetting)
{
    MailSandbox box;
    // The imported setting sets the part limit to 2, and MimeParse called without a limit follows
    // it.
    box.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"MimePartLimit\"=dword:00000002\r\n");
    box.Folder().MakeFolder("parts");
    const std::string two = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n\r\nA\r\n--b\r\n\r\nB\r\n--b--\r\n";
    const std::string three = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n\r\nA\r\n--b\r\n\r\nB\r\n--b\r\n\r\nC\r\n";
    CMailSender mail;
    EXPECT_TRUE(mail.MimeParse(CString(two), box.Folder().Win("parts"), true));
    EXPECT_EQ(mail.GetAttachmentCount(), 2);
    // Three parts with no closing delimiter go past the limit: the parse reports false and the
    // count stands at 2.
    EXPECT_FALSE(mail.MimeParse(CString(three), box.Folder().Win("parts"), true));
    EXPECT_EQ(mail.GetAttachmentCount(), 2);
}
