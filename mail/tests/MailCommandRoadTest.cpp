// coursehost mail walks the learner-tutor road against the real servers of
// scripts/mail-server, all over TLS: the learner writes a mail with her
// homework attached and sends it (aiosmtpd sees the item byte for byte and
// delivers it to the tutor's POP3 mailbox, dovecot); the tutor receives it
// over STLS, reads it with the homework, replies with his corrections and
// sends; the learner receives the reply and reads it with the corrections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MailTestSupport.h"

#ifdef COURSEHOST
namespace {

struct MailRun {
    int rc = -1;
    std::string out, err;
};

class MailCommandRoadTest : public ::testing::Test {
protected:
    const TestFolder& F() const { return m_sandbox.Folder(); }
    std::string S(const std::string& name) const { return m_servers.Linux(name); }

    // coursehost mail ARGS with the sandbox's registry and temporary folder;
    // environment is put before the program, input is piped to it.
    MailRun Mail(const std::string& arguments, const std::string& environment = "", const std::string& input = "")
    {
        const std::string out = F().Linux("cmd.out"), err = F().Linux("cmd.err"), rc = F().Linux("cmd.rc");
        std::string command = "TZ=UTC VELMORA_REGISTRY_DIR=" + MailShellQuote(F().Linux("registry")) +
                              " VELMORA_TEMP=" + MailShellQuote(F().Linux("temp")) + " " + environment + " " +
                              MailShellQuote(COURSEHOST) + " mail " + arguments + " >" + MailShellQuote(out) + " 2>" +
                              MailShellQuote(err) + "; echo $? >" + MailShellQuote(rc);
        if (!input.empty()) command = "printf '%s\\n' " + MailShellQuote(input) + " | (" + command + ")";
        MailRun run;
        if (std::system(command.c_str()) != 0) return run;
        run.rc = std::atoi(MailReadAll(rc).c_str());
        run.out = MailReadAll(out);
        run.err = MailReadAll(err);
        return run;
    }
    // An account file of the sandbox.
    std::string Account(const std::string& name, const std::string& user, const std::string& to, WORD smtp, WORD pop)
    {
        F().Put(name, "[Mailbox]\nBase=base\nUser=" + user + "\n[Smtp]\nServer=127.0.0.1\nPort=" + std::to_string(smtp) +
                          "\nAddress=" + user + "@example.org\nName=" + user + "\nTo=" + to + "\n[Pop3]\nServer=127.0.0.1\nPort=" +
                          std::to_string(pop) + "\nUser=" + user + "\n[Security]\nTls=required\nCAFile=" +
                          S("certs/ca.pem") + "\n");
        return MailShellQuote(F().Linux(name));
    }
    // A server folder holding the one test CA's certificates.
    std::string ServerFolder(const std::string& name)
    {
        const std::string folder = S(name);
        std::filesystem::create_directories(folder);
        for (const char* file : {"ca.pem", "server.pem", "server.key"})
            std::filesystem::copy_file(S("certs/") + file, folder + "/" + file);
        return folder;
    }
    // The one attached file of a mail the SMTP server recorded, as python3's
    // email package decodes it.
    std::string AttachedOf(const std::string& eml)
    {
        const std::string out = S("attached.bin");
        const std::string script =
            "import email, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
            "parts = [p for p in m.walk() if p.get_filename()]\n"
            "open(sys.argv[2], 'wb').write(parts[0].get_payload(decode=True) if len(parts) == 1 else b'')\n";
        const std::string command = "/usr/bin/python3 -c " + MailShellQuote(script) + " " + MailShellQuote(eml) + " " +
                                    MailShellQuote(out);
        if (std::system(command.c_str()) != 0) return "<python failed>";
        return MailReadAll(out);
    }

    MailSandbox m_sandbox;
    TestFolder m_servers;  // outside the sandbox: no password may reach the sandbox
};

TEST_F(MailCommandRoadTest, LearnerAndTutorOverTls)
{
    ASSERT_EQ(std::system((MailServerScript() + " certs " + MailShellQuote(S("certs")) + " >/dev/null").c_str()), 0);
    MailServer popTutor(ServerFolder("pop-tutor"), "pop3 tls tutor pw-Tutor");
    ASSERT_TRUE(popTutor.Started()) << "dovecot (scripts/install-deps)";
    MailServer popPupil(ServerFolder("pop-pupil"), "pop3 tls pupil pw-Pupil");
    ASSERT_TRUE(popPupil.Started()) << "dovecot (scripts/install-deps)";
    MailServer toTutor(ServerFolder("smtp-tutor"), "smtp tls " + MailShellQuote(S("pop-tutor")));
    ASSERT_TRUE(toTutor.Started()) << "aiosmtpd (scripts/install-deps)";
    MailServer toPupil(ServerFolder("smtp-pupil"), "smtp tls " + MailShellQuote(S("pop-pupil")));
    ASSERT_TRUE(toPupil.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string pupil = Account("pupil.ini", "pupil", "tutor@example.org", toTutor.Port(), popPupil.Port());
    const std::string tutor = Account("tutor.ini", "tutor", "pupil@example.org", toPupil.Port(), popTutor.Port());
    const std::string homework = "Lesson 1:\r\nI go to school every day.\r\n" + std::string(3000, 'h') + "\r\n";
    F().Put("homework, week 1.txt", homework);
    const std::string corrections = "All right.\r\n" + std::string(5000, '\x01') + "\xff\r\n";
    F().Put("corrections.txt", corrections);

    // The learner writes and sends.
    MailRun run = Mail(pupil + " write 'Dear tutor,\nhere is my homework.' " + MailShellQuote(F().Linux("homework, week 1.txt")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "written: mail at position 0, id 1, 1 attached file(s), to tutor@example.org, waiting to be sent\n");
    run = Mail(pupil + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "sent: position 0, id 1\nsent 1 item(s)\n");
    EXPECT_EQ(toTutor.File("mails/1.env"), "from pupil@example.org\nto tutor@example.org\ntls yes\n");
    // The item travels byte for byte.
    const std::string item = F().Get("base/pupil/mailbox/~AT0.am6");
    ASSERT_FALSE(item.empty());
    EXPECT_EQ(AttachedOf(S("smtp-tutor/mails/1.eml")), item);

    // The tutor receives over STLS, reads, saves the homework.
    run = Mail(tutor + " receive", "VELMORA_MAIL_PASSWORD=pw-Tutor");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "received: 1 new item(s)\n");
    EXPECT_EQ(popTutor.Count(), 0);
    F().MakeFolder("tutor-files");
    run = Mail(tutor + " read 0 --save " + MailShellQuote(F().Linux("tutor-files")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "item 0: id 1, learner's mail (type 20), pupil\nDear tutor,\nhere is my homework.\n"
                       "attached file 1: homework, week 1.txt\nsaved: " + F().Linux("tutor-files") + "/homework, week 1.txt\n");
    EXPECT_EQ(F().Get("tutor-files/homework, week 1.txt"), homework);

    // The tutor replies with his corrections; the learner receives them.
    run = Mail(tutor + " reply 0 'Well done.' " + MailShellQuote(F().Linux("corrections.txt")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    run = Mail(tutor + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(toPupil.File("mails/1.env"), "from tutor@example.org\nto pupil@example.org\ntls yes\n");
    run = Mail(pupil + " receive --password-stdin", "", "pw-Pupil");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "received: 1 new item(s)\n");
    run = Mail(pupil + " list");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\n1  id 2  level 1  type 21  attributes 0x0009  "), std::string::npos) << run.out;
    F().MakeFolder("pupil-files");
    run = Mail(pupil + " read 1 --save " + MailShellQuote(F().Linux("pupil-files")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("tutor's reply (type 21), tutor\nWell done.\nattached file 1: corrections.txt\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(F().Get("pupil-files/corrections.txt"), corrections);

    // No password in any file of the sandbox, nor on any line printed.
    for (const auto& [name, bytes] : MailFolderFiles(F())) {
        EXPECT_EQ(bytes.find("pw-Tutor"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("pw-Pupil"), std::string::npos) << name;
    }
}

// A server that offers no TLS is refused, named with the reason; the mail
// stays waiting.
TEST_F(MailCommandRoadTest, ServerWithoutTlsIsRefused)
{
    MailServer plain(S("smtp-plain"), "smtp");
    ASSERT_TRUE(plain.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    F().Put("plain.ini", "[Mailbox]\nBase=base\nUser=pupil\n[Smtp]\nServer=127.0.0.1\nPort=" + std::to_string(plain.Port()) +
                             "\nAddress=pupil@example.org\nName=Ann\nTo=tutor@example.org\n");
    const std::string account = MailShellQuote(F().Linux("plain.ini"));
    ASSERT_EQ(Mail(account + " write 'my work'").rc, 0);
    const MailRun run = Mail(account + " send");
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.out, "not sent: position 0, id 1\n");
    EXPECT_EQ(run.err, "coursehost mail: not every item was sent: TLS required: 127.0.0.1:" + std::to_string(plain.Port()) +
                           " offers no STARTTLS; nothing was sent\n");
    EXPECT_FALSE(plain.Exists("mails/1.env"));
    EXPECT_NE(Mail(account + " list").out.find("0  id 1  level 0  type 20  attributes 0x0002"), std::string::npos);
}

}  // namespace
#endif
