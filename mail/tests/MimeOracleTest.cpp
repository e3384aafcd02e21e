// The codec, the writer and the parser beside outside readers and writers:
// Python's base64 and email packages and munpack. Each must be there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Base64.h"
#include "CMailSender.h"
#include "Clock.h"
#include "CodePage.h"
#include "MailTestSupport.h"

namespace {

// Both tools are looked for at fixed paths. SetUp stops every test when Python is absent, and only
// the munpack test checks for munpack.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kMunpack = "/usr/bin/munpack";

// The command's standard output; *status its exit status.
std::string RunOracle(const std::string& command, int* status)
{
    std::string out;
    // popen runs the command through the shell, so every path handed in is quoted with
    // MailShellQuote first. A failed start gives status -1 and empty output.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    // Reads until fread returns 0, so the whole output of the child is gathered before pclose
    // waits for it.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int raw = ::pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Python running script (a file written into the folder) with args.
std::string Python(const TestFolder& t, const std::string& script, const std::string& args)
{
    // Every call overwrites oracle.py, so a script and its output belong together only within one
    // call.
    t.Put("oracle.py", script);
    int status = 0;
    const std::string out = RunOracle(std::string(kPython) + " " + MailShellQuote(t.Linux("oracle.py")) + " " + args, &status);
    // A nonzero status fails the test, but the output is still returned, so the caller's
    // comparison also shows what Python printed.
    EXPECT_EQ(status, 0) << script;
    return out;
}

std::string Noise(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // xorshift32 stays at zero forever once its state is 0, which is why the seed is scrambled and
    // 1 is added: seed 0 starts at x = 1 and still gives varied bytes.
    unsigned x = seed * 2654435761u + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Only the low byte of each state is kept, so the same n and seed give the same bytes on
        // every run.
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

// The UTF-8 text in the code page.
std::string InCodePage(const std::string& utf8, UINT codePage)
{
    // UTF-16 never needs more units than the UTF-8 text has bytes (a 4-byte character takes 2
    // units), so utf8.size() is room enough.
    std::u16string wide(utf8.size(), u'\0');
    const int w = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    // Double-byte code pages such as 932 and 949 take at most two bytes per UTF-16 unit, so twice
    // the input size plus slack always fits.
    std::string out(utf8.size() * 2 + 8, '\0');
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), w, out.data(), static_cast<int>(out.size()), nullptr,
                                      nullptr);
    EXPECT_GT(n, 0) << codePage;
    // A failed conversion gives an empty string instead of resizing to a negative size.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace

class MimeOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a missing interpreter shows up as this
        // one message and not as failed comparisons.
        ASSERT_TRUE(std::filesystem::exists(kPython)) << kPython << " is needed (scripts/install-deps)";
        ::setenv("TZ", "Asia/Kolkata", 1);
        // A fixed zone and clock make whatever the writer takes from them the same on every run.
        // TearDown undoes both.
        SetTestCurrentTime(1706682600);
        ASSERT_TRUE(SetDefaultSmtpAccount("smtp.example", "a@b.c", 25, "Ann"));
    }
    void TearDown() override
    {
        ClearTestCurrentTime();
        ::setenv("TZ", "UTC", 1);
    }

    MailSandbox m_box;
};

TEST_F(MimeOracle, Base64BesidePython)
{
    const TestFolder& t = m_box.Folder();
    const char* encode =
        "import base64, sys\n"
        "e = base64.b64encode(open(sys.argv[1], 'rb').read()).decode()\n"
        "sys.stdout.write(''.join(e[i:i + 72] + '\\r\\n' for i in range(0, len(e), 72)))\n";
    const char* encodeBytes =
        "import base64, sys\n"
        "sys.stdout.write(base64.encodebytes(open(sys.argv[1], 'rb').read()).decode())\n";
    // 53 and 54 bytes each fill exactly one 72-character line (53 with padding), and 55 starts a
    // second line. 107 to 109 do the same at two lines, and 0 to 3 cover every padding case.
    for (size_t n : {0, 1, 2, 3, 53, 54, 55, 56, 107, 108, 109, 1000, 65537}) {
        // The size doubles as the seed, so each size gets its own bytes.
        const std::string bytes = Noise(n, static_cast<unsigned>(n));
        t.Put("data.bin", bytes);
        CString ours;
        ASSERT_TRUE(Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(n), ours));
        // The reference wraps at 72 characters with CRLF after every line, the last one included,
        // so the exact layout is compared. For n = 0 both sides must be empty.
        EXPECT_EQ(ours.str(), Python(t, encode, MailShellQuote(t.Linux("data.bin")))) << n;
        // Python's lines of 76 with LF decode to the same bytes.
        const std::string theirs = Python(t, encodeBytes, MailShellQuote(t.Linux("data.bin")));
        // The capacity comes from the encoded length, which here includes Python's LF line ends.
        std::vector<BYTE> out(Base64DecodedCapacity(theirs.size()));
        size_t count = 0;
        EXPECT_TRUE(Base64Decode(theirs.data(), theirs.size(), out.data(), out.size(), count)) << n;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), count), bytes) << n;
    }
}

TEST_F(MimeOracle, TextsInTheirCodePages)
{
    const TestFolder& t = m_box.Folder();
    const char* decode =
        "import email, sys\n"
        "m = email.message_from_bytes(open(sys.argv[1], 'rb').read())\n"
        "assert m.get_content_type() == 'text/plain', m.get_content_type()\n"
        "assert m['Content-Transfer-Encoding'] == '8bit'\n"
        "sys.stdout.buffer.write(m.get_payload(decode=True).decode(m.get_content_charset()).encode('utf-8'))\n";
    struct Case {
        UINT codePage;
        std::string text;
    };
    const Case cases[] = {
        {1250, "Příliš žluťoučký kůň úpěl ďábelské ódy"},
        {1251, "Съешь же ещё этих мягких французских булок"},
        {1257, "Ąžuolų giria, ėjo šilu, ūkas"},
        {932, "日本語のテキスト、カタカナ"},
        {949, "한국어 텍스트입니다"},
        {1252, "Déjà vu, œuvre, €"},
    };
    for (const Case& c : cases) {
        CMailSender mail;
        mail.SetTo("t@u.v");
        // The code page must be accepted before the text is set. Python later decodes with the
        // charset the writer declared, so a wrong charset fails the comparison.
        ASSERT_TRUE(mail.GetMimeCharset(c.codePage));
        // The text is handed over as bytes in the case's code page, not as UTF-8.
        mail.SetText(InCodePage(c.text, c.codePage).c_str());
        const CString path = mail.WriteMimeFile(t.WinFolder());
        ASSERT_FALSE(path.IsEmpty()) << c.codePage;
        // The decoded text shows two CRLFs after it, as the writer lays out the text part.
        EXPECT_EQ(Python(t, decode, MailShellQuote(t.Linux("~AT0.eml"))), c.text + "\r\n\r\n") << c.codePage;
        // Each round reads ~AT0.eml, so the previous mail is removed first.
        std::filesystem::remove(t.Linux("~AT0.eml"));
    }
}

TEST_F(MimeOracle, HtmlAlternativeWithTwoAttachments)
{
    // Only this test uses munpack, so only this test requires it.
    ASSERT_TRUE(std::filesystem::exists(kMunpack)) << kMunpack << " is needed (scripts/install-deps)";
    const TestFolder& t = m_box.Folder();
    // LF line ends: munpack writes text parts with the local line end.
    const std::string page = "<html>\n<body><p>Bonjour</p></body>\n</html>\n";
    const std::string data = Noise(20000, 5);
    t.MakeFolder("src");
    t.Put("src/page.html", page);
    t.Put("src/data.bin", data);
    CMailSender mail;
    mail.SetTo("t@u.v");
    mail.SetSubject("Work");
    mail.SetText("See the page.");
    // With the third argument true, the page goes into the multipart/alternative as text/html with
    // no Content-Disposition, as the walk below expects. data.bin goes in as an ordinary
    // attachment.
    ASSERT_TRUE(mail.AddAttachment(t.Win("src\\page.html"), nullptr, true));
    ASSERT_TRUE(mail.AddAttachment(t.Win("src\\data.bin")));
    // The scripts below read ~AT0.eml, so the written path must be exactly that file.
    ASSERT_EQ(mail.WriteMimeFile(t.WinFolder()).str(), t.Win("~AT0.eml").str());

    const char* walk =
        "import email, hashlib, sys\n"
        "m = email.message_from_bytes(open(sys.argv[1], 'rb').read())\n"
        "print(m.get_content_type(), len(m.defects))\n"
        "for p in m.get_payload():\n"
        "    b = p.get_payload(decode=True)\n"
        "    print(p.get_content_type(), p.get('Content-Disposition', '-').split(';')[0], p.get_filename('-'),\n"
        "          p.get_param('name', '-'), hashlib.sha256(b).hexdigest()[:16], len(p.defects))\n";
    const char* hash = "import hashlib, sys\nprint(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest()[:16])\n";
    const std::string pageHash = Python(t, hash, MailShellQuote(t.Linux("src/page.html")));
    const std::string dataHash = Python(t, hash, MailShellQuote(t.Linux("src/data.bin")));
    // The plain part decodes to the set text with CRLF added, so its hash is taken over those
    // bytes.
    const std::string textHash = Python(t, "import hashlib\nprint(hashlib.sha256(b'See the page.\\r\\n').hexdigest()[:16])\n", "");
    // print ends each hash with a newline, and the lambda cuts it so the hash fits inside the
    // expected row.
    auto line = [](std::string s) { return s.substr(0, s.size() - 1); };
    // Each row gives the type, the disposition, the filename, the name parameter, a hash prefix of
    // the decoded bytes and the count of defects Python's parser noted. Zero defects on every row
    // is part of the check.
    EXPECT_EQ(Python(t, walk, MailShellQuote(t.Linux("~AT0.eml"))),
              "multipart/alternative 0\n"
              "text/plain - - - " + line(textHash) + " 0\n"
              "text/html - page.html page.html " + line(pageHash) + " 0\n"
              "application/octet-stream attachment data.bin data.bin " + line(dataHash) + " 0\n");

    t.MakeFolder("unpacked");
    int status = 0;
    // -q keeps munpack quiet, -t also writes text parts and -C sets the target folder. Standard
    // error joins the output, so a failure prints what munpack said.
    const std::string said = RunOracle(std::string(kMunpack) + " -q -t -C " + MailShellQuote(t.Linux("unpacked")) + " " +
                                           MailShellQuote(t.Linux("~AT0.eml")) + " 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(t.Get("unpacked/page.html"), page) << said;
    EXPECT_EQ(t.Get("unpacked/data.bin"), data) << said;
}

TEST_F(MimeOracle, PythonMadeMailsTakenApart)
{
    const TestFolder& t = m_box.Folder();
    const std::string data = Noise(30000, 9);
    t.Put("data.bin", data);
    const char* make =
        "import email.message, email.policy, sys\n"
        "m = email.message.EmailMessage()\n"
        "m['From'] = 'Tutor <tutor@school.example>'\n"
        "m['To'] = 'Learner <learner@home.example>'\n"
        "m['Subject'] = 'Corrected'\n"
        "m.set_content('Well done.')\n"
        "m.add_attachment(open(sys.argv[1], 'rb').read(), maintype='application', subtype='octet-stream',\n"
        "                 filename='data.bin')\n"
        "m.add_attachment('notes', filename='notes.txt')\n"
        "policy = email.policy.SMTP if sys.argv[2] == 'crlf' else email.policy.default\n"
        "sys.stdout.buffer.write(m.as_bytes(policy=policy))\n";
    // email.policy.default writes LF line ends and email.policy.SMTP writes CRLF, so the parser
    // meets both.
    for (const char* ends : {"lf", "crlf"}) {
        const std::string message = Python(t, make, MailShellQuote(t.Linux("data.bin")) + " " + ends);
        const std::string rel = std::string("parts-") + ends;
        t.MakeFolder(rel);
        CMailSender mail;
        EXPECT_TRUE(mail.MimeParse(CString(message), t.Win(rel), true)) << ends;
        EXPECT_EQ(mail.m_To.str(), "learner@home.example") << ends;
        EXPECT_EQ(mail.m_SenderAddress.str(), "tutor@school.example") << ends;
        // The parser keeps the blank that follows "Subject:".
        EXPECT_EQ(mail.m_Subject.str(), " Corrected") << ends;
        std::vector<std::string> names;
        for (int i = 0; i < mail.GetAttachmentCount(); ++i) names.push_back(mail.m_AttachmentNames[i].str());
        // set_content makes the first entry, the text part, whose name is not checked here. The
        // two attachments follow in the order they were added.
        ASSERT_EQ(names.size(), 3u) << ends;
        EXPECT_EQ(names[1], "data.bin") << ends;
        EXPECT_EQ(names[2], "notes.txt") << ends;
        const std::string prefix = t.Win(rel).str() + "\\";
        const std::string path = mail.GetAttachmentPath(1).str();
        // The stored file must lie inside the given folder. The rest of its path locates the same
        // file on the Linux side, and its bytes must equal the data.
        ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
        EXPECT_EQ(t.Get(rel + "/" + path.substr(prefix.size())), data) << ends;
    }
}
