// coursehost mail as the user runs it, against the servers of
// scripts/mail-server: a mailbox accounts for every item after its index is
// lost or damaged (its own record Mailbox.rec keeps ids, threads, what was
// sent and what came from outside), and every mail goes out as a header
// can carry it, with a Message-ID of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "MailCommandFixture.h"
#include "MailTestSupport.h"

#ifdef COURSEHOST
namespace {

class MailboxRecordRoadTest : public MailCommandFixture {
protected:
    // An account of the sandbox without TLS (servers on this machine), for
    // the mailbox of user under base; extra lines follow.
    std::string PlainAccount(const std::string& file, const std::string& base, const std::string& user, WORD smtp,
                             const std::string& extra = "", const std::string& name = "Ann Lee",
                             const std::string& to = "tutor@example.org")
    {
        F().MakeFolder(base);
        F().Put(file, "[Mailbox]\nBase=" + base + "\nUser=" + user + "\n[Smtp]\nServer=127.0.0.1\nPort=" +
                          std::to_string(smtp) + "\nAddress=" + user + "@example.org\nName=" + name + "\nTo=" + to +
                          "\n[Security]\nTls=local-plain\n" + extra);
        return MailShellQuote(F().Linux(file));
    }
    // A header of a mail the SMTP server recorded, as python3's email
    // package reads it (From: the display name only, its encoded words
    // joined as RFC 2047 says, what stands between them dropped);
    // "<python failed>" when it cannot.
    std::string Header(const std::string& eml, const std::string& name)
    {
        const std::string out = S("header.txt");
        const std::string script =
            "import email, email.header, email.utils, re, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
            "v = re.sub(r'\\r?\\n(?=[ \\t])', '', m[sys.argv[2]])\n"
            "v = str(email.header.make_header(email.header.decode_header(v)))\n"
            "v = email.utils.parseaddr(v)[0] if sys.argv[2] == 'From' else v\n"
            "open(sys.argv[3], 'w', encoding='utf-8').write(v)\n";
        const std::string command = "/usr/bin/python3 -c " + MailShellQuote(script) + " " + MailShellQuote(eml) + " " +
                                    MailShellQuote(name) + " " + MailShellQuote(out);
        if (std::system(command.c_str()) != 0) return "<python failed>";
        return MailReadAll(out);
    }
    // The longest line of a mail's header (CR LF ends a line).
    static size_t LongestHeaderLine(const std::string& eml)
    {
        const std::string header = eml.substr(0, eml.find("\r\n\r\n"));
        size_t longest = 0;
        for (const std::string& line : MailLogLines(header + "\r\n")) longest = std::max(longest, line.size());
        return longest;
    }
};

// A Mailbox.inv removed beside waiting items: list shows them with a
// warning naming the index, the next write takes a new id, and send sends
// every one of them, with the mailbox's record and without it.
TEST_F(MailboxRecordRoadTest, MissingIndexStrandsNoItem)
{
    F().MakeFolder("temp");
    for (const bool keepRecord : {true, false}) {
        SCOPED_TRACE(keepRecord ? "record kept" : "record removed too");
        const std::string user = keepRecord ? "kept" : "lost";
        MailServer server(S("smtp-" + user), "smtp plain");
        ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
        const std::string account = PlainAccount(user + ".ini", "base-" + user, user, server.Port());
        const std::string box = "base-" + user + "/" + user + "/mailbox/";
        ASSERT_EQ(Mail(account + " write 'Hello one'").rc, 0);
        ASSERT_EQ(Mail(account + " write 'Hello two'").rc, 0);
        auto lose = [&] {
            std::filesystem::remove(F().Linux(box + "Mailbox.inv"));
            if (!keepRecord) std::filesystem::remove(F().Linux(box + "Mailbox.rec"));
        };
        lose();
        MailRun run = Mail(account + " list");
        ASSERT_EQ(run.rc, 0) << run.err;
        EXPECT_NE(run.out.find(": 2 items\n"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("coursehost mail: warning: " + F().Linux(box + "Mailbox.inv") + ": it is missing; "),
                  std::string::npos)
            << run.err;
        run = Mail(account + " write 'Hello three'");
        ASSERT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.out, "written: mail at position 2, id 3, 0 attached file(s), to tutor@example.org, waiting to be sent\n");
        lose();
        run = Mail(account + " send");
        ASSERT_EQ(run.rc, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("sent 3 item(s)\n"), std::string::npos) << run.out;
        EXPECT_EQ(Recorded(server), 3);
        std::set<std::string> texts;
        for (int n = 1; n <= 3; ++n) texts.insert(AttachedOf(S("smtp-" + user + "/mails/" + std::to_string(n) + ".eml")));
        EXPECT_EQ(texts.size(), 3u);
    }
}

// After a damaged or a lost index, an outsider's item received in the
// learner's mailbox (its writer names the learner's own user) is never
// sent, and the learner's mail sent before is not sent again.
TEST_F(MailboxRecordRoadTest, RebuildSendsNoStrangersMailAndNothingTwice)
{
    F().MakeFolder("temp");
    F().Put("outsider.txt", "not the learner's file");
    struct Row {
        const char* what;
        bool cut;
    };
    for (const Row& row : {Row{"index cut to 60 bytes", true}, Row{"index removed", false}}) {
        SCOPED_TRACE(row.what);
        const std::string tag = row.cut ? "cut" : "gone";
        MailServer pop(S("pop-" + tag), "pop3 plain pupil pw-Pupil");
        ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
        MailServer toPupil(S("smtp-pupil-" + tag), "smtp plain " + MailShellQuote(S("pop-" + tag)));
        ASSERT_TRUE(toPupil.Started()) << "aiosmtpd (scripts/install-deps)";
        MailServer toTutor(S("smtp-tutor-" + tag), "smtp plain");
        ASSERT_TRUE(toTutor.Started()) << "aiosmtpd (scripts/install-deps)";
        const std::string pupil =
            PlainAccount("pupil-" + tag + ".ini", "base-" + tag, "pupil", toTutor.Port(),
                         "[Pop3]\nServer=127.0.0.1\nPort=" + std::to_string(pop.Port()) + "\nUser=pupil\n");
        const std::string outsider = PlainAccount("outsider-" + tag + ".ini", "outside-" + tag, "pupil", toPupil.Port(), "",
                                                  "Mallory", "pupil@example.org");
        ASSERT_EQ(Mail(pupil + " write 'my own mail'").rc, 0);
        ASSERT_EQ(Mail(pupil + " send").rc, 0);
        ASSERT_EQ(Recorded(toTutor), 1);
        ASSERT_EQ(Mail(outsider + " write 'not yours' " + MailShellQuote(F().Linux("outsider.txt"))).rc, 0);
        ASSERT_EQ(Mail(outsider + " send").rc, 0);
        MailRun run = Mail(pupil + " receive", "VELMORA_MAIL_PASSWORD=pw-Pupil");
        ASSERT_EQ(run.rc, 0) << run.err;
        ASSERT_EQ(run.out, "received: 1 new item(s)\n");

        const std::string index = "base-" + tag + "/pupil/mailbox/Mailbox.inv";
        if (row.cut) F().Put(index, F().Get(index).substr(0, 60));
        else std::filesystem::remove(F().Linux(index));
        run = Mail(pupil + " send");
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.out, "sent 0 item(s)\n");
        EXPECT_NE(run.err.find("Mailbox.rec lists them"), std::string::npos) << run.err;
        EXPECT_EQ(Recorded(toTutor), 1);
        run = Mail(pupil + " list");
        ASSERT_EQ(run.rc, 0) << run.err;
        EXPECT_NE(run.out.find("\n0  id 1  level 0  type 20  attributes 0x0000  "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\n1  id 2  level 0  type 20  attributes 0x0009  "), std::string::npos) << run.out;
    }
}

// A tutor's mailbox with a received learner's mail and four replies under
// it lists the same after its index is cut short: the received mail keeps
// its id, every reply stands under it, dates and marks as they were.
TEST_F(MailboxRecordRoadTest, TutorsRebuildKeepsIdsAndThreads)
{
    F().MakeFolder("temp");
    F().MakeFolder("drop");
    const std::string pupil = PlainAccount("pupil.ini", "base-pupil", "pupil", 25);
    ASSERT_EQ(Mail(pupil + " write 'Dear tutor'").rc, 0);
    std::filesystem::copy_file(F().Linux("base-pupil/pupil/mailbox/~AT0.am6"), F().Linux("drop/mail.am6"));
    const std::string tutor =
        PlainAccount("tutor.ini", "base-tutor", "tutor", 25, "[Folder]\nIn=drop\n", "Tutor", "pupil@example.org");
    // Something of the tutor's own before: the received mail is no id 1 by chance.
    ASSERT_EQ(Mail(tutor + " write 'a note of mine'").rc, 0);
    MailRun run = Mail(tutor + " receive");
    ASSERT_EQ(run.rc, 0) << run.err;
    for (const char* text : {"first", "second", "third", "fourth"}) ASSERT_EQ(Mail(tutor + " reply 1 " + text).rc, 0);
    ASSERT_EQ(Mail(tutor + " read 3").rc, 0);
    const MailRun before = Mail(tutor + " list");
    ASSERT_EQ(before.rc, 0) << before.err;
    EXPECT_NE(before.out.find("\n1  id 2  level 0  type 20  "), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("\n5  id 6  level 1  type 21  "), std::string::npos) << before.out;

    const std::string index = "base-tutor/tutor/mailbox/Mailbox.inv";
    F().Put(index, F().Get(index).substr(0, 60));
    const MailRun after = Mail(tutor + " list");
    ASSERT_EQ(after.rc, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_NE(after.err.find("Mailbox.inv.bad, the items listed again as Mailbox.rec lists them"), std::string::npos)
        << after.err;
}

// Names as a header carries them: a quote in a quoted string, a name outside
// ASCII (outside the BMP too) and a long one encoded and folded, never
// within a character; the From: the server receives
// parses back to the name, no header line is longer than 78 characters, and
// each mail has a Message-ID of its own. A name with a control character, or
// bytes that are no UTF-8, is refused by write with the cause, and nothing is
// written.
TEST_F(MailboxRecordRoadTest, SenderNameGoesOutAsAHeaderCarriesIt)
{
    F().MakeFolder("temp");
    MailServer server(S("smtp"), "smtp plain");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    std::string words;
    for (int i = 0; i < 200; ++i) words += "name" + std::to_string(i) + " ";
    words.pop_back();
    std::string wide;
    for (int i = 0; i < 60; ++i) wide += "\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0 ";
    wide.pop_back();
    // Characters outside the BMP (4 bytes in UTF-8, a surrogate pair in
    // UTF-16), run together so that every fold falls beside one of them.
    std::string astral = "a";
    for (int i = 0; i < 40; ++i) astral += i % 2 ? "\xf0\x9f\x98\x80" : "\xf0\xa0\xae\xb7";
    struct Row {
        const char* what;
        std::string name;
    };
    const Row rows[] = {
        {"quotes and a backslash", "Ann \"The Tutor\" Lee \\ B."},
        {"Latin-1 letters", "Zo\xc3\xab \xc3\x9cnal"},
        {"Cyrillic", "\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0 \xd0\x9b\xd0\xb8"},
        {"long with blanks", words},
        {"long outside ASCII with blanks", wide},
        {"long without blanks", std::string(2000, 'x')},
        {"a plain one", "Ann Lee"},
        {"an emoji", "Ann \xf0\x9f\x98\x80 Lee"},
        {"a name outside the BMP", "\xf0\xa0\xae\xb7\xe9\x87\x8e \xe5\xa4\xaa\xe9\x83\x8e"},
        {"long outside the BMP without blanks", astral},
    };
    std::set<std::string> ids;
    int mails = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string account = PlainAccount("a.ini", "base", "pupil", server.Port(), "", row.name);
        MailRun run = Mail(account + " write 'a mail'");
        ASSERT_EQ(run.rc, 0) << run.err;
        run = Mail(account + " send");
        ASSERT_EQ(run.rc, 0) << run.out << run.err;
        ASSERT_EQ(Recorded(server), ++mails);
        const std::string eml = S("smtp/mails/" + std::to_string(mails) + ".eml");
        EXPECT_EQ(Header(eml, "From"), row.name);
        EXPECT_LE(LongestHeaderLine(MailReadAll(eml)), 78u);
        const std::string id = Header(eml, "Message-ID");
        EXPECT_EQ(id.front(), '<') << id;
        EXPECT_NE(id.find("@example.org>"), std::string::npos) << id;
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    // list and mailbox show each name as written.
    const std::string lister = PlainAccount("a.ini", "base", "pupil", server.Port());
    for (const MailRun& shown :
         {Mail(lister + " list"), Mail(MailShellQuote(F().Linux("base")) + " pupil", "", "", "", "mailbox")}) {
        ASSERT_EQ(shown.rc, 0) << shown.err;
        for (const Row& row : rows) EXPECT_NE(shown.out.find(row.name), std::string::npos) << row.what << "\n" << shown.out;
    }
    const Row refused[] = {
        {"a carriage return", "Ann\rLee"},
        {"a tab", "Ann\tLee"},
        {"an escape", "Ann\x1b[31mLee"},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        const std::string account = PlainAccount("bad.ini", "base-bad", "pupil", server.Port(), "", row.name);
        const MailRun run = Mail(account + " write 'a mail'");
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(": [Smtp] Name holds a control character (byte 4), which no mail header can carry: \"Ann\\"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(": nothing was written\n"), std::string::npos) << run.err;
        EXPECT_FALSE(MailExists(F(), "base-bad/pupil/mailbox/~AT0.am6"));
    }
    // Bytes that are no UTF-8: a stray byte, a sequence cut short, a
    // surrogate written on its own (a pair encoded half by half).
    const Row notUtf8[] = {
        {"a stray byte", "Ann\xffLee"},
        {"a sequence cut short", "Ann\xf0\x9f\x98 Lee"},
        {"surrogates on their own", "Ann\xed\xa0\xbd\xed\xb8\x80Lee"},
    };
    for (const Row& row : notUtf8) {
        SCOPED_TRACE(row.what);
        const std::string account = PlainAccount("bad.ini", "base-bad", "pupil", server.Port(), "", row.name);
        const MailRun run = Mail(account + " write 'a mail'");
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(": [Smtp] Name is not UTF-8 text: \"Ann"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(": nothing was written\n"), std::string::npos) << run.err;
        EXPECT_FALSE(MailExists(F(), "base-bad/pupil/mailbox/~AT0.am6"));
    }
    // One item sent again (its index and record lost) carries the same Message-ID.
    const std::string account = PlainAccount("again.ini", "base-again", "again", server.Port());
    ASSERT_EQ(Mail(account + " write 'twice'").rc, 0);
    ASSERT_EQ(Mail(account + " send").rc, 0);
    for (const char* name : {"Mailbox.inv", "Mailbox.rec"}) std::filesystem::remove(F().Linux("base-again/again/mailbox/" + std::string(name)));
    const MailRun run = Mail(account + " send");
    ASSERT_EQ(run.rc, 0) << run.err;
    ASSERT_EQ(Recorded(server), mails + 2);
    const std::string first = Header(S("smtp/mails/" + std::to_string(mails + 1) + ".eml"), "Message-ID");
    EXPECT_EQ(Header(S("smtp/mails/" + std::to_string(mails + 2) + ".eml"), "Message-ID"), first);
    EXPECT_FALSE(ids.count(first));
}

// Values of the account in messages: control characters escaped, a long
// value cut with its length; no control character reaches the terminal.
TEST_F(MailboxRecordRoadTest, AccountValuesAreShownEscapedAndCut)
{
    F().MakeFolder("temp");
    struct Row {
        const char* what;
        std::string lines;    // of the account file, after [Mailbox]
        const char* command;  // of coursehost mail
        std::string said;     // in the message
    };
    const std::string many(10000, 'a');
    const Row rows[] = {
        {"a long To", "[Smtp]\nServer=127.0.0.1\nAddress=ann@example.org\nTo=" + many + "@example.org\n", "write x",
         "[Smtp] To is no mail address: \"" + std::string(80, 'a') + "...\" (10012 bytes): nothing was written"},
        {"an escape in Address", "[Smtp]\nServer=127.0.0.1\nAddress=ann\x1b[31m@example.org\nTo=t@example.org\n", "write x",
         "[Smtp] Address is no mail address: \"ann\\x1B[31m@example.org\": nothing was written"},
        {"an escape in the POP3 server", "[Pop3]\nServer=mail\x1b]0;x\x07.example.org\n", "list",
         "[Pop3] Server holds a control character: \"mail\\x1B]0;x\\x07.example.org\""},
        {"an escape in a port", "[Smtp]\nPort=25\x1b[2J\n", "list", "[Smtp] Port is no port number: \"25\\x1B[2J\""},
        {"a quote in Tls", "[Security]\nTls=req\"uired\n", "list",
         "[Security] Tls is \"required\" or \"local-plain\", not \"req\\\"uired\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        F().MakeFolder("base");
        F().Put("v.ini", "[Mailbox]\nBase=base\nUser=pupil\n" + row.lines);
        const MailRun run = Mail(MailShellQuote(F().Linux("v.ini")) + " " + row.command);
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err, "coursehost mail: " + F().Linux("v.ini") + ": " + row.said + "\n");
        EXPECT_LT(run.err.size(), 400u);
        for (size_t i = 0; i + 1 < run.err.size(); ++i)
            EXPECT_GE(static_cast<unsigned char>(run.err[i]), 0x20) << "byte " << i;
    }
}

// send names the cause of every item it could not send; receive with a
// refused password prints no count beside the error; read --save refuses
// a FIFO before anything is read.
TEST_F(MailboxRecordRoadTest, FailuresNameTheirCause)
{
    F().MakeFolder("temp");
    MailServer server(S("smtp"), "smtp plain");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    MailServer pop(S("pop"), "pop3 plain pupil pw-Pupil");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    const std::string account =
        PlainAccount("a.ini", "base", "pupil", server.Port(),
                     "[Pop3]\nServer=127.0.0.1\nPort=" + std::to_string(pop.Port()) + "\nUser=pupil\n", "Ann",
                     "refused@example.org");
    ASSERT_EQ(Mail(account + " write one").rc, 0);
    ASSERT_EQ(Mail(account + " write two").rc, 0);
    MailRun run = Mail(account + " send");
    EXPECT_EQ(run.rc, 1);
    for (const char* item : {"not sent: position 1, id 2: ", "not sent: position 0, id 1: "}) {
        const size_t at = run.out.find(item);
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string cause = run.out.substr(at + std::strlen(item), run.out.find('\n', at) - at - std::strlen(item));
        EXPECT_NE(cause.find("refused@example.org"), std::string::npos) << cause;
        EXPECT_NE(cause.find("550"), std::string::npos) << cause;
    }

    run = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=wrong");
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("the user name or the password is refused"), std::string::npos) << run.err;

    ASSERT_EQ(::mkfifo(F().Linux("fifo").c_str(), 0600), 0);
    run = Mail(account + " read 0 --save " + MailShellQuote(F().Linux("fifo")));
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "coursehost mail: " + F().Linux("fifo") +
                           ": it is a FIFO, not a folder to save the attached files in\n");

    // mail-server stop of a folder where nothing runs says so.
    F().MakeFolder("idle");
    EXPECT_NE(std::system((MailServerScript() + " stop " + MailShellQuote(F().Linux("idle")) + " 2>/dev/null").c_str()), 0);
}

// The README's sample output of coursehost mailbox is what the sample mailbox gives.
TEST_F(MailboxRecordRoadTest, ReadmeMailboxSampleIsWhatTheSampleGives)
{
    const std::string readme = MailReadAll(std::string(VELMORA_SOURCE_DIR) + "/README.md");
    const std::string command = "$ TZ=UTC build/host/coursehost mailbox examples/mail pupil\n";
    const size_t at = readme.find(command);
    ASSERT_NE(at, std::string::npos);
    const size_t start = at + command.size();
    const std::string shown = readme.substr(start, readme.find("```", start) - start);
    const std::string out = F().Linux("mailbox.out");
    ASSERT_EQ(std::system(("cd " + MailShellQuote(VELMORA_SOURCE_DIR) + " && TZ=UTC VELMORA_REGISTRY_DIR=" +
                           MailShellQuote(F().Linux("registry")) + " " + MailShellQuote(COURSEHOST) +
                           " mailbox examples/mail pupil > " + MailShellQuote(out))
                              .c_str()),
              0);
    EXPECT_EQ(MailReadAll(out), shown);
}

}  // namespace
#endif
