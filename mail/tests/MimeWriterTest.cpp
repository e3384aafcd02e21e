/*
 * Tests how CMailSender writes a mail as a MIME file: the exact bytes of a plain mail, the Date
 * line across time zones, charset names by code page, when a Cc line appears, how attachments are
 * recorded, the multipart layouts, and the failures that must leave the folder as it was. Each
 * test builds a MailSandbox first and, where a file is written, a WriterScope that fixes the zone,
 * the test clock and the default account for its lifetime. The written file is read back through
 * the sandbox folder by the Windows-style path the writer returns. Names are numbered from
 * ~AT0.eml, passing over names already present.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Base64.h"
#include "CMailSender.h"
#include "Clock.h"
#include "CxThreadLog.h"
#include "MailTestSupport.h"

namespace {

// 2024-01-31 12:00:00 in Asia/Kolkata.
constexpr std::int64_t kKolkataNoon = 1706682600;

// The time zone and the test clock of one test; the default account "Ann" <a@b.c>.
class WriterScope {
public:
    // Sets TZ before the clock so the writer's local-time conversion sees the zone; the final 1 of
    // setenv overwrites an earlier value, which matters when DateLineFollowsTheZone makes a new
    // scope for each case.
    explicit WriterScope(const char* tz = "Asia/Kolkata", std::int64_t now = kKolkataNoon)
    {
        ::setenv("TZ", tz, 1);
        SetTestCurrentTime(now);
        EXPECT_TRUE(SetDefaultSmtpAccount("smtp.example", "a@b.c", 25, "Ann"));
    }
    // Resets to UTC, not to the zone found before, so every later test starts from UTC whatever it
    // ran under.
    ~WriterScope()
    {
        ClearTestCurrentTime();
        ::setenv("TZ", "UTC", 1);
    }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;
};

// The file a writer made, by its Windows-style path, read through the folder.
std::string Written(const TestFolder& t, const CString& path)
{
    // Turns a Windows-style path under the folder into a folder-relative path: it must start with
    // the folder's Windows form plus a backslash, and the rest has each backslash turned into a
    // slash, e.g. Win("out\\~AT0.eml") becomes "out/~AT0.eml". A mismatch is recorded, but the
    // substring and the read still happen.
    const std::string p = path.str();
    const std::string prefix = t.Win().str() + "\\";
    EXPECT_EQ(p.compare(0, prefix.size(), prefix), 0) << p;
    std::string rel = p.substr(prefix.size());
    for (char& c : rel)
        if (c == '\\') c = '/';
    // Has is checked before Get so that a missing file names its path in the failure.
    EXPECT_TRUE(t.Has(rel)) << p;
    return t.Get(rel);
}

std::string DateOf(const std::string& mail)
{
    std::smatch m;
    return std::regex_search(mail, m, std::regex("\r\nDate: ([^\r]*)\r\n")) ? m[1].str() : std::string("<none>");
}

// Writes past limit bytes of any file fail (EFBIG) while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ is ignored so that crossing the limit makes the write fail with EFBIG instead of
        // the signal's default action ending the whole test process.
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit stays as in m_old, so the destructor can
        // raise the soft limit back.
        rlimit r = m_old;
        r.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    // The limit is restored before the handler, so no write after the handler returns can still
    // meet the lowered limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Both limits as found, read by the constructor and set back by the destructor.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

std::map<std::string, std::string> WithoutLogs(std::map<std::string, std::string> files)
{
    // Drops each entry whose path starts with logs, so folder comparisons ignore log files. rfind
    // at position 0 is a prefix test, and erase returns the next iterator, so the loop advances
    // exactly once per entry.
    for (auto it = files.begin(); it != files.end();) it = it->first.rfind("logs", 0) == 0 ? files.erase(it) : ++it;
    return files;
}

CString WithNul(const char* before, const char* after)
{
    // The NUL is added as a one-character std::string, which keeps it; e.g. ("S", "x") yields a
    // three-character string S, NUL, x.
    return CString(std::string(before) + std::string(1, '\0') + after);
}

}  // namespace

TEST(MimeWriter, ExactBytesWithoutAttachments)
{
    MailSandbox box;
    WriterScope scope;
    CMailSender mail;
    mail.SetTo("t@u.v");
    ASSERT_TRUE(mail.GetMimeCharset(1252));
    mail.SetSubject("S");
    mail.SetText("x");
    mail.m_MessageId = "one@b.c";
    // m_MessageId is set directly so the Message-ID line is known in advance; in an empty folder
    // the first name is ~AT0.eml.
    const CString path = mail.WriteMimeFile(box.Folder().WinFolder());
    EXPECT_EQ(path.str(), box.Folder().Win("~AT0.eml").str());
    // Headers end in CRLF, the charset parameter sits on a continuation line starting with a tab,
    // a blank line ends the header, and the body x is followed by CRLF and one more empty line.
    EXPECT_EQ(Written(box.Folder(), path),
              "From: \"Ann\" <a@b.c>\r\nTo: <t@u.v>\r\nSubject: S\r\nDate: Wed, 31 Jan 2024 12:00:00 +0530\r\n"
              "Message-ID: <one@b.c>\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain;\r\n\tcharset=\"windows-1252\"\r\n"
              "Content-Transfer-Encoding: 8bit\r\nX-Priority: 3\r\nX-MSMail-Priority: Normal\r\n"
              "X-Mailer: Velmora Mailer 1.0\r\n\r\nx\r\n\r\n");
    // A successful write leaves error 0.
    EXPECT_EQ(mail.GetLastError(), 0);
}

TEST(MimeWriter, DateLineFollowsTheZone)
{
    MailSandbox box;
    struct Case {
        const char* tz;
        std::int64_t now;
        const char* want;
    };
    // Each case pairs a zone with an instant and the expected local stamp: the Kolkata instant is
    // 06:30 UTC, so +1300 gives 19:30 and -0330 gives 03:00. The last two cases straddle a year
    // end, showing that day, month and year all follow local time; the day of month has no leading
    // zero.
    const Case cases[] = {
        {"Asia/Kolkata", kKolkataNoon, "Wed, 31 Jan 2024 12:00:00 +0530"},
        {"Pacific/Tongatapu", kKolkataNoon, "Wed, 31 Jan 2024 19:30:00 +1300"},
        {"America/St_Johns", kKolkataNoon, "Wed, 31 Jan 2024 03:00:00 -0330"},
        {"UTC", kKolkataNoon, "Wed, 31 Jan 2024 06:30:00 +0000"},
        {"Europe/Paris", 1720945805, "Sun, 14 Jul 2024 10:30:05 +0200"},
        {"Pacific/Kiritimati", 1704067199, "Mon, 1 Jan 2024 13:59:59 +1400"},
        {"Pacific/Pago_Pago", 1704067199, "Sun, 31 Dec 2023 12:59:59 -1100"},
    };
    for (const Case& c : cases) {
        // A new scope per case sets zone and clock, and its destructor resets them before the
        // next; all cases write into one folder, so names climb and the path is taken from the
        // return value.
        WriterScope scope(c.tz, c.now);
        CMailSender mail;
        mail.SetTo("t@u.v");
        const CString path = mail.WriteMimeFile(box.Folder().WinFolder());
        ASSERT_FALSE(path.IsEmpty()) << c.tz;
        EXPECT_EQ(DateOf(Written(box.Folder(), path)), c.want) << c.tz;
    }
}

TEST(MimeWriter, CharsetsAndCopyRecipient)
{
    struct Charset {
        UINT codePage;
        const char* want;
    };
    // 437 and 65001 fall back to windows-1252, yet GetMimeCharset still returns true for them.
    const Charset charsets[] = {
        {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"},
        {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"},
        {1258, "windows-1258"}, {874, "windows-874"},   {932, "Shift_JIS"},     {936, "GB2312"},
        {949, "ks_c_5601-1987"}, {950, "Big5"},         {437, "windows-1252"},  {65001, "windows-1252"},
    };
    for (const Charset& c : charsets) {
        CMailSender mail;
        // A fresh sender starts as iso-8859-1 before any code page is chosen.
        EXPECT_EQ(mail.m_Charset.str(), "iso-8859-1");
        EXPECT_TRUE(mail.GetMimeCharset(c.codePage));
        EXPECT_EQ(mail.m_Charset.str(), c.want) << c.codePage;
    }

    MailSandbox box;
    WriterScope scope;
    struct Cc {
        const char* cc;
        bool written;
    };
    // A Cc shorter than two characters is left out entirely; two or more are written in angle
    // brackets between To and Subject. With no subject set, the Subject line reads <no object>.
    for (const Cc& c : {Cc{"", false}, Cc{"b", false}, Cc{"bc", true}, Cc{"c@d.e", true}}) {
        CMailSender mail;
        mail.SetTo("t@u.v");
        mail.SetCc(c.cc);
        const std::string bytes = Written(box.Folder(), mail.WriteMimeFile(box.Folder().WinFolder()));
        // One check finds the exact placement, the other that no Cc: appears anywhere when the Cc
        // is skipped.
        EXPECT_EQ(bytes.find("\r\nCc: <" + std::string(c.cc) + ">\r\nSubject: <no object>\r\n") != std::string::npos,
                  c.written)
            << c.cc;
        EXPECT_EQ(bytes.find("Cc:") != std::string::npos, c.written) << c.cc;
    }
}

TEST(MimeWriter, AttachmentsAreAdded)
{
    MailSandbox box;
    const TestFolder& t = box.Folder();
    t.Put("a.bin", "A");
    struct Case {
        const char* name;
        CString first;
        CString second;
        bool nullSecond;
        bool ok;
        std::string wantName;
        std::string wantFile;
    };
    // A path alone keeps its full path as the name and an empty file path; a name with a file
    // keeps only the name's last part and stores the file's path; an empty name or a missing file
    // is refused and nothing is added.
    const Case cases[] = {
        {"a path alone", t.Win("a.bin"), "", true, true, t.Win("a.bin").str(), ""},
        {"a name and a file", "C:\\docs\\report.txt", t.Win("a.bin"), false, true, "report.txt", t.Win("a.bin").str()},
        {"an empty name", "", t.Win("a.bin"), false, false, "", ""},
        {"a missing path", t.Win("missing.bin"), "", true, false, "", ""},
        {"a name and a missing file", "x.txt", t.Win("missing.bin"), false, false, "", ""},
    };
    for (const Case& c : cases) {
        CMailSender mail;
        // Preset to 99 so the check shows that AddAttachment sets the error on both outcomes, 0 or
        // 1.
        mail.m_LastError = 99;
        // nullSecond passes nullptr for the single-path form instead of an empty string.
        EXPECT_EQ(mail.AddAttachment(c.first, c.nullSecond ? nullptr : c.second.c_str()), c.ok) << c.name;
        EXPECT_EQ(mail.GetLastError(), c.ok ? 0 : 1) << c.name;
        ASSERT_EQ(mail.GetAttachmentCount(), c.ok ? 1 : 0) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(mail.m_AttachmentNames[0].str(), c.wantName) << c.name;
        EXPECT_EQ(mail.GetAttachmentPath(0).str(), c.wantFile) << c.name;
        EXPECT_FALSE(mail.m_HtmlAlternative) << c.name;
    }
    CMailSender mail;
    // A null first argument is refused with error 1.
    EXPECT_FALSE(mail.AddAttachment(nullptr));
    EXPECT_EQ(mail.GetLastError(), 1);
    EXPECT_TRUE(mail.AddAttachment(t.Win("a.bin"), nullptr, true));
    EXPECT_TRUE(mail.m_HtmlAlternative);
    EXPECT_TRUE(mail.AddAttachment(t.Win("a.bin")));
    EXPECT_TRUE(mail.m_HtmlAlternative) << "nothing clears it";
}

TEST(MimeWriter, LayoutWithAttachments)
{
    MailSandbox box;
    WriterScope scope;
    const TestFolder& t = box.Folder();
    t.MakeFolder("out");
    t.Put("page.html", "<p>hi</p>");
    // Bytes including NUL, 0xFF and CRLF; the length is given so the leading NUL does not end the
    // string.
    t.Put("data.bin", std::string("\x00\x01\xFF\r\n", 5));
    const std::string pageText = "PHA+aGk8L3A+\r\n";
    const std::string dataText = "AAH/DQo=\r\n";

    struct Case {
        const char* name;
        bool html;
        std::vector<std::string> wantLines;
    };
    // Header lines shared by both layouts; only the Content-Type of the message and of the first
    // attached part differ.
    const std::vector<std::string> head = {
        "From: \"Ann\" <a@b.c>", "To: <t@u.v>", "Subject: S", "Date: Wed, 31 Jan 2024 12:00:00 +0530",
        "Message-ID: <one@b.c>",
        "MIME-Version: 1.0",
    };
    // Body shared by both layouts: a preamble, a line of one space, then the text part. Each
    // delimiter line is the declared boundary with two more dashes in front, so one dash becomes
    // three.
    const std::vector<std::string> text = {
        "X-Priority: 3", "X-MSMail-Priority: Normal", "X-Mailer: Velmora Mailer 1.0", "",
        "This is a multi-part message in MIME format.", " ", "---Velmora_Mime_Delimiter",
        "Content-Type: text/plain;", "\tcharset=\"windows-1251\"", "Content-Transfer-Encoding: 8bit", "", "x", "",
    };
    auto join = [](std::initializer_list<std::vector<std::string>> pieces) {
        std::vector<std::string> all;
        for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // In the mixed case the page is an ordinary octet-stream attachment; with the alternative flag
    // it becomes a text/html part with a name but no Content-Disposition. The second name comes
    // out as b_a_d_.bin: its directory part is dropped and the quote, CR and LF each become an
    // underscore.
    const Case cases[] = {
        {"mixed", false,
         join({head,
               {"Content-Type: multipart/mixed;", "\tboundary=\"-Velmora_Mime_Delimiter\""},
               text,
               {"---Velmora_Mime_Delimiter", "Content-Type: application/octet-stream;", "\tname=\"page.html\"",
                "Content-Transfer-Encoding: base64", "Content-Disposition: attachment;", "\tfilename=\"page.html\"", "",
                "PHA+aGk8L3A+", "", "---Velmora_Mime_Delimiter", "Content-Type: application/octet-stream;",
                "\tname=\"b_a_d_.bin\"", "Content-Transfer-Encoding: base64", "Content-Disposition: attachment;",
                "\tfilename=\"b_a_d_.bin\"", "", "AAH/DQo=", "", "---Velmora_Mime_Delimiter--"}})},
        {"html alternative", true,
         join({head,
               {"Content-Type: multipart/alternative;", "\tboundary=\"-Velmora_Mime_Delimiter\""},
               text,
               {"---Velmora_Mime_Delimiter", "Content-Type: text/html;", "\tname=\"page.html\"",
                "Content-Transfer-Encoding: base64", "", "PHA+aGk8L3A+", "", "---Velmora_Mime_Delimiter",
                "Content-Type: application/octet-stream;", "\tname=\"b_a_d_.bin\"", "Content-Transfer-Encoding: base64",
                "Content-Disposition: attachment;", "\tfilename=\"b_a_d_.bin\"", "", "AAH/DQo=", "",
                "---Velmora_Mime_Delimiter--"}})},
    };
    for (const Case& c : cases) {
        CMailSender mail;
        mail.SetTo("t@u.v");
        mail.SetSubject("S");
        mail.SetText("x");
        mail.m_MessageId = "one@b.c";
        ASSERT_TRUE(mail.GetMimeCharset(1251));
        // A path alone is named by its last part; a name by its own, its
        // quotes and line breaks made harmless.
        ASSERT_TRUE(mail.AddAttachment(t.Win("page.html"), nullptr, c.html));
        ASSERT_TRUE(mail.AddAttachment(CString("C:\\x\\b\"a\rd\n.bin"), t.Win("data.bin")));
        // The folder ends in a backslash; the second case finds the first case's ~AT0.eml and
        // takes ~AT1.eml.
        const CString path = mail.WriteMimeFile(t.Win("out\\"));
        EXPECT_EQ(path.str(), t.Win(c.html ? "out\\~AT1.eml" : "out\\~AT0.eml").str()) << c.name;
        const std::string bytes = t.Get(c.html ? "out/~AT1.eml" : "out/~AT0.eml");
        // The content is compared line by line, and the last two bytes show that the file ends in
        // CRLF after the closing delimiter.
        EXPECT_EQ(MailLogLines(bytes), c.wantLines) << c.name;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << c.name;
    }
    EXPECT_EQ(pageText, "PHA+aGk8L3A+\r\n");
    EXPECT_EQ(dataText, "AAH/DQo=\r\n");
}

TEST(MimeWriter, FailuresLeaveNoFile)
{
    MailSandbox box;
    WriterScope scope;
    const TestFolder& t = box.Folder();
    t.MakeFolder("out");
    t.Put("gone.bin", "bytes");
    t.Put("kept.bin", "bytes");
    // With ~AT0.eml already there, a failed write must leave this older file as it is.
    t.Put("out/~AT0.eml", "an older mail");

    struct Case {
        const char* name;
        std::function<void(CMailSender&)> set;
        int error;
    };
    // A header value with CR, LF, NUL or an angle bracket, in subject, To, Cc, sender address or
    // display name, fails with error 8; an attachment gone or turned into a folder by the time of
    // writing fails with error 1.
    const Case cases[] = {
        {"subject with CR LF", [](CMailSender& m) { m.SetSubject("S\r\nBcc: x@y.z"); }, 8},
        {"subject with a NUL", [](CMailSender& m) { m.m_Subject = WithNul("S", "x"); }, 8},
        {"to with LF", [](CMailSender& m) { m.SetTo("t@u.v\nBcc: x@y.z"); }, 8},
        {"to with >", [](CMailSender& m) { m.SetTo("t@u.v>, <x@y.z"); }, 8},
        {"cc with <", [](CMailSender& m) { m.SetCc("c@d.e>, <x@y.z"); }, 8},
        {"cc with CR", [](CMailSender& m) { m.SetCc("c@d.e\r"); }, 8},
        {"sender address with >",
         [](CMailSender& m) {
             // The sender's own account is used here instead of the default that WriterScope sets.
             m.m_UseDefaultAccount = false;
             m.m_OwnAccount.m_Address = "a@b.c>";
             m.m_OwnAccount.m_DisplayName = "Ann";
         },
         8},
        {"display name with CR",
         [](CMailSender& m) {
             m.m_UseDefaultAccount = false;
             m.m_OwnAccount.m_Address = "a@b.c";
             m.m_OwnAccount.m_DisplayName = "Ann\r<x@y.z>";
         },
         8},
        {"display name with LF",
         [](CMailSender& m) {
             m.m_UseDefaultAccount = false;
             m.m_OwnAccount.m_Address = "a@b.c";
             m.m_OwnAccount.m_DisplayName = "Ann\nBcc: x@y.z";
         },
         8},
        {"an attachment deleted before writing",
         [&t](CMailSender& m) {
             EXPECT_TRUE(m.AddAttachment(t.Win("kept.bin")));
             EXPECT_TRUE(m.AddAttachment(t.Win("gone.bin")));
             // The file is removed after AddAttachment accepted it, so only the write meets its
             // absence, after kept.bin was already added.
             std::filesystem::remove(t.Linux("gone.bin"));
         },
         1},
        {"an attachment that became a folder",
         [&t](CMailSender& m) {
             t.Put("dir.bin", "x");
             EXPECT_TRUE(m.AddAttachment(t.Win("dir.bin")));
             std::filesystem::remove(t.Linux("dir.bin"));
             // The same path is now a folder: it was accepted when added and fails when read.
             t.MakeFolder("dir.bin");
         },
         1},
    };
    for (const Case& c : cases) {
        CMailSender mail;
        mail.SetTo("t@u.v");
        c.set(mail);
        // The snapshot is taken after set, which itself may add or remove files.
        const auto before = MailFolderFiles(t);
        EXPECT_EQ(mail.WriteMimeFile(t.Win("out\\")).str(), "") << c.name;
        EXPECT_EQ(mail.GetLastError(), c.error) << c.name;
        // The folder is unchanged: nothing partly written remains.
        EXPECT_EQ(MailFolderFiles(t), before) << c.name;
    }
    // A cc of one character is not written, so nothing in it is checked.
    CMailSender mail;
    mail.SetTo("t@u.v");
    mail.SetCc("\n");
    // It takes ~AT1.eml, since ~AT0.eml is taken.
    EXPECT_EQ(mail.WriteMimeFile(t.Win("out\\")).str(), t.Win("out\\~AT1.eml").str());
    // A folder that refuses the file.
    CMailSender refused;
    const auto before = MailFolderFiles(t);
    // A folder that does not exist gives an empty path and error 8, the same code as a rejected
    // header.
    EXPECT_EQ(refused.WriteMimeFile(t.Win("missing\\")).str(), "");
    EXPECT_EQ(refused.GetLastError(), 8);
    EXPECT_EQ(MailFolderFiles(t), before);
}

TEST(MimeWriter, StopFlag)
{
    MailSandbox box;
    WriterScope scope;
    // Stop is raised before the first call: WriteMimeFile returns empty with error 13, resets the
    // flag to 0 and writes nothing.
    std::atomic<BYTE> stop{1};
    std::atomic<BYTE> suspend{0};
    CMailSender mail(&stop, &suspend, nullptr);
    mail.SetTo("t@u.v");
    EXPECT_EQ(mail.WriteMimeFile(box.Folder().WinFolder()).str(), "");
    EXPECT_EQ(mail.GetLastError(), 13);
    EXPECT_EQ(stop.load(), 0);
    EXPECT_TRUE(MailFolderFiles(box.Folder()).empty());
    // AddAttachment checks the same flag and clears it the same way; once it is clear, the next
    // write succeeds as ~AT0.eml, so the stopped write took no name.
    stop = 1;
    EXPECT_FALSE(mail.AddAttachment("x"));
    EXPECT_EQ(mail.GetLastError(), 13);
    EXPECT_EQ(stop.load(), 0);
    EXPECT_EQ(mail.WriteMimeFile(box.Folder().WinFolder()).str(), box.Folder().Win("~AT0.eml").str());
}

// A file error at each step (the file size limit of the process reached):
// the mail log holds the chain of places from the line that failed up to
// the file, the file is gone, the error is 8.
TEST(MimeWriter, FileErrorsAreLoggedAndLeaveNoFile)
{
    MailSandbox box;
    WriterScope scope;
    SetTestClock(0);
    const TestFolder& t = box.Folder();
    t.MakeFolder("out");
    // A 3000-byte attachment, a 1500-character subject and a 1500-character body make each region
    // large enough to put a limit inside it.
    t.Put("a.bin", std::string(3000, 'a'));
    CxThreadObjects::Register(t.Win("logs"), "~", 3);
    auto fill = [&t](CMailSender& mail) {
        mail.SetTo("t@u.v");
        mail.SetSubject(std::string(1500, 's').c_str());
        mail.SetText(std::string(1500, 't').c_str());
        EXPECT_TRUE(mail.AddAttachment(t.Win("a.bin")));
    };
    // A write without a limit gives the full bytes from which each case's limit is measured; its
    // file is removed so every case starts with out empty.
    CMailSender reference;
    fill(reference);
    const std::string whole = Written(t, reference.WriteMimeFile(t.Win("out\\")));
    ASSERT_NE(whole.find("YWFh"), std::string::npos);
    std::filesystem::remove(t.Linux("out/~AT0.eml"));

    struct Case {
        const char* name;
        size_t limit;
        std::vector<std::string> places;
    };
    // Each limit is an offset into the reference: 1200 bytes past the start of Subject: falls
    // inside the 1500 s, so the write breaks in the header; 2 past the closing delimiter's start
    // breaks that line.
    const Case cases[] = {
        {"in the header", whole.find("Subject: ") + 1200, {"516", "517", "520"}},
        {"in the body", whole.find("ttt") + 1200, {"516", "518", "520"}},
        {"in a part", whole.find("YWFh") + 100, {"519", "520"}},
        {"in a part's line", whole.find("---Velmora_Mime_Delimiter--") + 2, {"516", "519", "520"}},
    };
    for (const Case& c : cases) {
        CMailSender mail;
        fill(mail);
        // Logs are cleared before each case so only this write's entries are read.
        for (const auto& e : std::filesystem::directory_iterator(t.Linux("logs"))) std::filesystem::remove(e.path());
        const auto before = MailFolderFiles(t);
        CString path;
        {
            // The limit lasts only for the write; the block ends it before the log and folder are
            // read.
            FileSizeLimit limit(c.limit);
            path = mail.WriteMimeFile(t.Win("out\\"));
        }
        EXPECT_EQ(path.str(), "") << c.name;
        EXPECT_EQ(mail.GetLastError(), 8) << c.name;
        std::vector<std::string> places;
        std::string logged;
        for (const auto& [rel, bytes] : MailFolderFiles(t))
            if (rel.rfind("logs/", 0) == 0) logged += bytes;
        // The number after 2= of each matching entry is collected in the order the entries appear
        // in the logs.
        const std::regex entry("200004  2=([0-9]+) 3=");
        for (auto it = std::sregex_iterator(logged.begin(), logged.end(), entry); it != std::sregex_iterator(); ++it)
            places.push_back((*it)[1].str());
        EXPECT_EQ(places, c.places) << c.name << "\n" << logged;
        // Apart from the logs, the folder is as before, so the partial file is gone.
        EXPECT_EQ(WithoutLogs(MailFolderFiles(t)), WithoutLogs(before)) << c.name;
    }
    ClearTestClock();
}

TEST(MimeWriter, UniqueNamesInOneFolder)
{
    MailSandbox box;
    WriterScope scope;
    const TestFolder& t = box.Folder();
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        CMailSender mail;
        mail.SetTo("t@u.v");
        paths.push_back(mail.WriteMimeFile(t.WinFolder()).str());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{t.Win("~AT0.eml").str(), t.Win("~AT1.eml").str()}));
    // The temporary folder without a folder given; a name taken meanwhile
    // is passed over.
    t.MakeFolder("temp");
    t.Put("temp/~AT0.eml", "");
    CMailSender mail;
    // With nullptr for the folder, the writer uses the sandbox's temp folder.
    EXPECT_EQ(mail.WriteMimeFile(nullptr).str(), t.Win("temp\\~AT1.eml").str());
}
