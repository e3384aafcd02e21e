// coursehost mail walks the learner-tutor road against the real servers of
// scripts/mail-server, all over TLS: the learner writes a mail with her
// homework attached and sends it (aiosmtpd sees the item byte for byte and
// delivers it to the tutor's POP3 mailbox, dovecot); the tutor receives it
// over STLS, reads it with the homework, replies with his corrections and
// sends; the learner receives the reply and reads it with the corrections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <bzlib.h>

#include <algorithm>

#include "Base64.h"
#include "FolderLock.h"
#include "LoopbackServer.h"
#include "MailCommandFixture.h"
#include "MailTestSupport.h"

#ifdef COURSEHOST
namespace {

// Gives every test of this file the fixture's Mail runner, sandbox, server folder and account
// helpers; it adds no members of its own.
class MailCommandRoadTest : public MailCommandFixture {};

TEST_F(MailCommandRoadTest, LearnerAndTutorOverTls)
{
    // Makes the test CA and server certificates in the server folder, like MakeCerts does; it must
    // come before any ServerFolder call, because ServerFolder copies ca.pem, server.pem and
    // server.key out of certs/ and copy_file throws when they are missing.
    ASSERT_EQ(std::system((MailServerScript() + " certs " + MailShellQuote(S("certs")) + " >/dev/null").c_str()), 0);
    // Each POP3 server gets its own folder with the copied certificates, and its arguments name
    // the one user and password it accepts; the passwords live only in the server folder, outside
    // the sandbox.
    MailServer popTutor(ServerFolder("pop-tutor"), "pop3 tls tutor pw-Tutor");
    ASSERT_TRUE(popTutor.Started()) << "dovecot (scripts/install-deps)";
    MailServer popPupil(ServerFolder("pop-pupil"), "pop3 tls pupil pw-Pupil");
    ASSERT_TRUE(popPupil.Started()) << "dovecot (scripts/install-deps)";
    // The SMTP server is handed the folder of the tutor's POP3 server, so pop-tutor must already
    // exist; ServerFolder made it when the POP3 server was created just above.
    MailServer toTutor(ServerFolder("smtp-tutor"), "smtp tls " + MailShellQuote(S("pop-tutor")));
    ASSERT_TRUE(toTutor.Started()) << "aiosmtpd (scripts/install-deps)";
    MailServer toPupil(ServerFolder("smtp-pupil"), "smtp tls " + MailShellQuote(S("pop-pupil")));
    ASSERT_TRUE(toPupil.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // The two accounts are crossed: the pupil sends through the SMTP server that feeds the tutor's
    // POP3 box and receives from her own, and the tutor the other way round, so one send and one
    // receive carry a mail across.
    const std::string pupil = Account("pupil.ini", "pupil", "tutor@example.org", toTutor.Port(), popPupil.Port());
    const std::string tutor = Account("tutor.ini", "tutor", "pupil@example.org", toPupil.Port(), popTutor.Port());
    // CR LF line ends and a 3000-byte run make the homework a file whose bytes must come back
    // unchanged, not a short text line.
    const std::string homework = "Lesson 1:\r\nI go to school every day.\r\n" + std::string(3000, 'h') + "\r\n";
    F().Put("homework, week 1.txt", homework);
    // Bytes 0x01 and 0xff make the corrections binary, so a text conversion anywhere on the way
    // would change them and fail the byte comparison at the end.
    const std::string corrections = "All right.\r\n" + std::string(5000, '\x01') + "\xff\r\n";
    F().Put("corrections.txt", corrections);

    // The learner writes and sends.
    MailRun run = Mail(pupil + " write 'Dear tutor,\nhere is my homework.' " + MailShellQuote(F().Linux("homework, week 1.txt")));
    // Output and error are streamed after a failed assertion so the program's own words show why
    // it failed.
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "written: mail at position 0, id 1, 1 attached file(s), to tutor@example.org, waiting to be sent\n");
    // Sending takes what write left waiting; the first line reports the item by position and id,
    // the last gives the total count.
    run = Mail(pupil + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "sent: position 0, id 1\nsent 1 item(s)\n");
    // The SMTP server records the envelope of each mail in mails/N.env; "tls yes" proves the
    // session ran over STARTTLS.
    EXPECT_EQ(toTutor.File("mails/1.env"), "from pupil@example.org\nto tutor@example.org\ntls yes\n");
    // The item travels byte for byte.
    const std::string item = F().Get("base/pupil/mailbox/~AT0.am6");
    ASSERT_FALSE(item.empty());
    // The attachment the server recorded, decoded by python's email package, must equal the item
    // file byte for byte.
    EXPECT_EQ(AttachedOf(S("smtp-tutor/mails/1.eml")), item);

    // The tutor receives over STLS, reads, saves the homework.
    run = Mail(tutor + " receive", "VELMORA_MAIL_PASSWORD=pw-Tutor");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "received: 1 new item(s)\n");
    // After the receive the tutor's POP3 box is empty: the received message was deleted on the
    // server.
    EXPECT_EQ(popTutor.Count(), 0);
    F().MakeFolder("tutor-files");
    // --save writes every attached file into the named folder under its own name, including the
    // comma and the blank of "homework, week 1.txt".
    run = Mail(tutor + " read 0 --save " + MailShellQuote(F().Linux("tutor-files")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "item 0: id 1, learner's mail (type 20), pupil\nDear tutor,\nhere is my homework.\n"
                       "attached file 1: homework, week 1.txt\nsaved: " + F().Linux("tutor-files") + "/homework, week 1.txt\n");
    // The homework the tutor saved equals what the learner put in, CR LF and all.
    EXPECT_EQ(F().Get("tutor-files/homework, week 1.txt"), homework);

    // The tutor replies with his corrections; the learner receives them.
    run = Mail(tutor + " reply 0 'Well done.' " + MailShellQuote(F().Linux("corrections.txt")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    run = Mail(tutor + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // The reply leaves over the pupil's SMTP server, again over TLS, from the tutor's address to
    // the learner's.
    EXPECT_EQ(toPupil.File("mails/1.env"), "from tutor@example.org\nto pupil@example.org\ntls yes\n");
    // --password-stdin reads the password from the input that Mail pipes in through printf '%s\n',
    // so the password arrives followed by one newline.
    run = Mail(pupil + " receive --password-stdin", "", "pw-Pupil");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "received: 1 new item(s)\n");
    // The learner's box now holds her own sent mail at position 0 and the tutor's reply at
    // position 1.
    run = Mail(pupil + " list");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // The reply is expected at position 1 with id 2, level 1 and type 21, not type 20, so it is
    // listed as a reply below the first item.
    EXPECT_NE(run.out.find("\n1  id 2  level 1  type 21  attributes 0x0009  "), std::string::npos) << run.out;
    F().MakeFolder("pupil-files");
    run = Mail(pupil + " read 1 --save " + MailShellQuote(F().Linux("pupil-files")));
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // Only part of the read output is matched, because the header line holds parts not fixed here.
    EXPECT_NE(run.out.find("tutor's reply (type 21), tutor\nWell done.\nattached file 1: corrections.txt\n"),
              std::string::npos)
        << run.out;
    // The corrections saved by the learner keep every byte, the 0x01 run and 0xff included.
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
    // This SMTP server is started without "tls" and without a certificate folder, so it offers no
    // STARTTLS at all.
    MailServer plain(S("smtp-plain"), "smtp");
    ASSERT_TRUE(plain.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // The account has no [Security] section, so the program's default TLS rule applies, and the
    // test expects that default to refuse a server without STARTTLS.
    F().Put("plain.ini", "[Mailbox]\nBase=base\nUser=pupil\n[Smtp]\nServer=127.0.0.1\nPort=" + std::to_string(plain.Port()) +
                             "\nAddress=pupil@example.org\nName=Ann\nTo=tutor@example.org\n");
    const std::string account = MailShellQuote(F().Linux("plain.ini"));
    // The write needs no server; only send contacts one.
    ASSERT_EQ(Mail(account + " write 'my work'").rc, 0);
    const MailRun run = Mail(account + " send");
    // Exit status 1 means not every item left; the reason is printed both on the output line of
    // the item and in the error summary.
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.out, "not sent: position 0, id 1: TLS required: 127.0.0.1:" + std::to_string(plain.Port()) +
                           " offers no STARTTLS; nothing was sent\n");
    EXPECT_EQ(run.err, "coursehost mail: not every item was sent: TLS required: 127.0.0.1:" + std::to_string(plain.Port()) +
                           " offers no STARTTLS; nothing was sent\n");
    // No envelope file means the server got nothing, not even a partial mail.
    EXPECT_FALSE(plain.Exists("mails/1.env"));
    // A waiting item lists with attributes 0x0002; the same item lists 0x0000 once it has been
    // sent, as the corrected-account test checks.
    EXPECT_NE(Mail(account + " list").out.find("0  id 1  level 0  type 20  attributes 0x0002"), std::string::npos);
}


// A server that answers each connection with one line (none: silence) and
// then reads until the client leaves; stopped with the test.
class ScriptedServer {
public:
    // The server runs as a separate python3 process; the constructor returns once the port is
    // known or after about four seconds of waiting.
    ScriptedServer(const std::string& folder, const std::string& greeting) : m_folder(folder)
    {
        // The folder must exist before the script writes its port and the shell writes its pid
        // into it.
        std::filesystem::create_directories(folder);
        // The port is written to port.tmp and then renamed to port, so the constructor's polling
        // never reads a half-written number; the daemon thread ends the process after 120 s even
        // if the destructor never runs; an empty greeting sends nothing and makes the silent
        // server.
        const std::string script =
            "import socket, sys, os, threading, time\n"
            "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
            "s.bind(('127.0.0.1', 0)); s.listen(8)\n"
            "open(sys.argv[1] + '/port.tmp', 'w').write(str(s.getsockname()[1]))\n"
            "os.rename(sys.argv[1] + '/port.tmp', sys.argv[1] + '/port')\n"
            "def serve(c):\n"
            "    if sys.argv[2]: c.sendall(sys.argv[2].encode() + b'\\r\\n')\n"
            "    while c.recv(4096): pass\n"
            "threading.Thread(target=lambda: (time.sleep(120), os._exit(0)), daemon=True).start()\n"
            "while True:\n"
            "    c, _ = s.accept(); threading.Thread(target=serve, args=(c,), daemon=True).start()\n";
        // The trailing & puts python3 in the background and $! is its pid, stored in the folder
        // for the destructor; the system call therefore returns at once with the shell's status.
        const std::string command = "/usr/bin/python3 -c " + MailShellQuote(script) + " " + MailShellQuote(folder) + " " +
                                    MailShellQuote(greeting) + " >/dev/null 2>&1 & echo $! >" +
                                    MailShellQuote(folder + "/pid");
        // If the shell itself fails, m_port stays 0 and the tests' check on Port() stops them.
        if (std::system(command.c_str()) != 0) return;
        // Polls 200 times every 20 ms, so at most about 4 s for the script to bind and publish its
        // port.
        for (int i = 0; i < 200 && !std::filesystem::exists(folder + "/port"); ++i) ::usleep(20000);
        // With no port file the port stays 0, which every caller asserts against.
        if (std::filesystem::exists(folder + "/port")) m_port = static_cast<WORD>(std::stoi(MailReadAll(folder + "/port")));
    }
    // Stops the background python3 by the pid the start command stored; an empty or missing pid
    // file means nothing to kill.
    ~ScriptedServer()
    {
        const std::string pid = MailReadAll(m_folder + "/pid");
        // atoi and to_string turn the stored pid into plain digits before it goes on the kill
        // command line.
        if (!pid.empty()) (void)std::system(("kill " + std::to_string(std::atoi(pid.c_str())) + " 2>/dev/null").c_str());
    }
    // Copying is forbidden: two copies would both kill the same pid at destruction.
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    // 0 until the script has published its port.
    WORD Port() const { return m_port; }

private:
    // The folder that holds the port and pid files of the script.
    std::string m_folder;
    // 0 means the server never published a port.
    WORD m_port = 0;
};

// A send that fails names the server and the reason in words: a port nobody
// listens on, a host name nobody knows, a greeting that refuses, a server
// that says nothing, a refused recipient. The item stays waiting.
TEST_F(MailCommandRoadTest, FailedSendNamesTheServerAndTheReason)
{
    // The certificates must exist before ServerFolder copies them for the TLS server.
    MakeCerts();
    MailServer tls(ServerFolder("smtp-tls"), "smtp tls");
    ASSERT_TRUE(tls.Started()) << "aiosmtpd (scripts/install-deps)";
    // Answers every connection with a 554 greeting line, then only reads until the client leaves.
    ScriptedServer refusing(S("refusing"), "554 no service here");
    ASSERT_NE(refusing.Port(), 0) << "python3";
    // An empty greeting: the server accepts and never speaks, which the timeout must catch.
    ScriptedServer silent(S("silent"), "");
    ASSERT_NE(silent.Port(), 0) << "python3";
    // A port taken from a server that is stopped when the inner scope ends, so nothing listens on
    // it afterwards.
    WORD closed = 0;
    {
        MailServer gone(S("gone"), "smtp");
        ASSERT_TRUE(gone.Started());
        closed = gone.Port();
    }
    // Timeout 0x3e8 is 1000, which the silent row expects to be told as "no answer within 1 s"; a
    // short timeout keeps that row quick.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Timeout\"=dword:000003e8\r\n");
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string security = "[Security]\nCAFile=" + S("certs/ca.pem") + "\n";
    // Renders a port number the way the account file and the expected messages write it.
    const auto port = [](WORD p) { return std::to_string(p); };
    // One failure case: the account's server, port and recipient, and the reason the program must
    // print.
    struct Row {
        std::string name, server, port, to, reason;
    };
    const Row rows[] = {
        {"closed", "127.0.0.1", port(closed), "tutor@example.org", "no connection: Connection refused"},
        {"unknown", "no-such-host.invalid", "25", "tutor@example.org", "no connection: the host name is not known ("},
        {"refusing", "127.0.0.1", port(refusing.Port()), "tutor@example.org",
         "the server refuses the session: 554 no service here"},
        {"silent", "127.0.0.1", port(silent.Port()), "tutor@example.org", "no answer within 1 s (setting Timeout)"},
        {"recipient", "127.0.0.1", port(tls.Port()), "refused@example.org",
         "the server refuses the recipient: 550 refused"},
    };
    // Each row has its own account file and mailbox user, so one row's waiting item never mixes
    // with another's.
    for (const Row& row : rows) {
        // Names the row in any failure message of this iteration.
        SCOPED_TRACE(row.name);
        F().Put(row.name + ".ini", "[Mailbox]\nBase=base\nUser=" + row.name + "\n[Smtp]\nServer=" + row.server +
                                       "\nPort=" + row.port + "\nAddress=ann@example.org\nName=Ann\nTo=" + row.to + "\n" +
                                       security);
        // The account path is shell-quoted because it is pasted into the command line that Mail
        // builds.
        const std::string account = MailShellQuote(F().Linux(row.name + ".ini"));
        ASSERT_EQ(Mail(account + " write 'my work'").rc, 0);
        MailRun run = Mail(account + " send");
        EXPECT_EQ(run.rc, 1);
        // The expected line names the recipient, the server and port, and the row's reason, in
        // that order.
        const std::string item = "not sent: position 0, id 1: cannot send to " + row.to + " over " + row.server + ":" +
                                 row.port + ": " + row.reason;
        // Only the start is compared, so the variable end of the unknown-host reason does not
        // matter.
        EXPECT_EQ(run.out.substr(0, item.size()), item) << run.out;
        const std::string said = "coursehost mail: not every item was sent: cannot send to " + row.to + " over " +
                                 row.server + ":" + row.port + ": " + row.reason;
        // The same text follows the program's prefix on standard error.
        EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
        // The only newline is the last character: the error is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // The item is still listed as waiting after every failed send.
        EXPECT_NE(Mail(account + " list").out.find("0  id 1  level 0  type 20  attributes 0x0002"), std::string::npos);
    }
    // Not even the TLS server that refused the recipient recorded a mail.
    EXPECT_EQ(Recorded(tls), 0);
}

// Each run takes "Tls" and "CAFile" from its own account file: after an
// account that allowed clear text to a local server and trusted a CA, one
// without them sends nothing in clear and trusts that CA no more; nothing is
// written into the settings store.
TEST_F(MailCommandRoadTest, SecurityComesFromEachAccountAlone)
{
    // Certificates first: ServerFolder copies them for the TLS server.
    MakeCerts();
    // This server offers no TLS, so only an account that allows clear text can reach it.
    MailServer plain(S("smtp-plain"), "smtp");
    ASSERT_TRUE(plain.Started()) << "aiosmtpd (scripts/install-deps)";
    // A TLS server whose certificate comes from the test CA, trusted only by accounts that name
    // ca.pem.
    MailServer signedByCa(ServerFolder("smtp-tls"), "smtp tls");
    ASSERT_TRUE(signedByCa.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // Tls=local-plain lets a local server be spoken to in clear; CAFile adds the test CA to what
    // is trusted.
    const std::string security = "[Security]\nTls=local-plain\nCAFile=" + S("certs/ca.pem") + "\n";
    // Both lax accounts carry that section; each file gets its own mailbox user.
    const std::string lax = SendAccount("lax.ini", "lax", plain.Port(), security);
    const std::string laxTls = SendAccount("lax-tls.ini", "laxtls", signedByCa.Port(), security);
    ASSERT_EQ(Mail(lax + " write 'in clear'").rc, 0);
    MailRun run = Mail(lax + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // "tls no": the lax account really sent in clear.
    EXPECT_EQ(plain.File("mails/1.env"), "from lax@example.org\nto tutor@example.org\ntls no\n");
    ASSERT_EQ(Mail(laxTls + " write 'trusted'").rc, 0);
    run = Mail(laxTls + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    // With the CA of the account, the TLS server's certificate is accepted.
    EXPECT_EQ(signedByCa.File("mails/1.env"), "from laxtls@example.org\nto tutor@example.org\ntls yes\n");

    // The same servers for accounts without [Security].
    const std::string strict = SendAccount("strict.ini", "strict", plain.Port());
    const std::string strictTls = SendAccount("strict-tls.ini", "stricttls", signedByCa.Port());
    ASSERT_EQ(Mail(strict + " write 'never in clear'").rc, 0);
    ASSERT_EQ(Mail(strictTls + " write 'not to that CA'").rc, 0);
    // The strict account may not send in clear, and the refusal names the server that offers no
    // STARTTLS.
    run = Mail(strict + " send");
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.err, "coursehost mail: not every item was sent: TLS required: 127.0.0.1:" + std::to_string(plain.Port()) +
                           " offers no STARTTLS; nothing was sent\n");
    // Without CAFile the test CA is not trusted, so the TLS handshake fails; the error names the
    // server and the certificate.
    run = Mail(strictTls + " send");
    EXPECT_EQ(run.rc, 1);
    EXPECT_NE(run.err.find("TLS with 127.0.0.1:" + std::to_string(signedByCa.Port())), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("certificate"), std::string::npos) << run.err;
    // Each server still holds only the one mail of its lax account.
    EXPECT_EQ(Recorded(plain), 1);
    EXPECT_EQ(Recorded(signedByCa), 1);
    // The store holds neither setting.
    for (const auto& [name, bytes] : MailFolderFiles(F()))
        if (name.rfind("registry", 0) == 0) {
            // Neither the local-plain rule nor the CA file name may have been saved to the store
            // by any run.
            EXPECT_EQ(bytes.find("local-plain"), std::string::npos) << name;
            EXPECT_EQ(bytes.find("ca.pem"), std::string::npos) << name;
        }
}

// An item written while the account named a wrong port leaves with the
// corrected account; a waiting item can be removed.
TEST_F(MailCommandRoadTest, CorrectedAccountSendsWaitingItemsAndRemoveTakesOne)
{
    // Certificates first: ServerFolder copies them.
    MakeCerts();
    MailServer server(ServerFolder("smtp"), "smtp tls");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string security = "[Security]\nCAFile=" + S("certs/ca.pem") + "\n";
    // A port nobody listens on: that of a server stopped at once.
    WORD closed = 0;
    {
        MailServer gone(S("gone"), "smtp");
        ASSERT_TRUE(gone.Started());
        closed = gone.Port();
    }
    // The account first points at the port that nothing listens on, so both writes stay waiting.
    const std::string account = SendAccount("pupil.ini", "pupil", closed, security);
    ASSERT_EQ(Mail(account + " write 'first'").rc, 0);
    ASSERT_EQ(Mail(account + " write 'second'").rc, 0);
    // One send tries every waiting item and fails on each; the exit status is 1.
    MailRun run = Mail(account + " send");
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    // rfind at 0 checks that the output starts with the item at position 1: waiting items are
    // tried last position first.
    EXPECT_EQ(run.out.rfind("not sent: position 1, id 2: ", 0), 0u) << run.out;
    // The item at position 0 was tried too and is reported on a later line.
    EXPECT_NE(run.out.find("\nnot sent: position 0, id 1: "), std::string::npos) << run.out;

    // The second is taken back; the first leaves over the corrected account.
    run = Mail(account + " remove 1");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "removed: position 1, id 2\n");
    std::string remaining = Mail(account + " list").out;
    // Only the first item is left, still waiting.
    EXPECT_NE(remaining.find("1 item\n0  id 1  level 0  type 20  attributes 0x0002"), std::string::npos) << remaining;
    (void)SendAccount("pupil.ini", "pupil", server.Port(), security);
    // The send gives the waiting item the account's current server and reports that as
    // "re-addressed" before the send line.
    run = Mail(account + " send");
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "re-addressed: position 0, id 1, to tutor@example.org over 127.0.0.1:" + std::to_string(server.Port()) +
                           "\nsent: position 0, id 1\nsent 1 item(s)\n");
    EXPECT_EQ(Recorded(server), 1);
    EXPECT_EQ(server.File("mails/1.env"), "from pupil@example.org\nto tutor@example.org\ntls yes\n");
    // After sending, the item lists with attributes 0x0000 instead of the waiting 0x0002.
    remaining = Mail(account + " list").out;
    EXPECT_NE(remaining.find("0  id 1  level 0  type 20  attributes 0x0000"), std::string::npos) << remaining;
    // A position with no item removes nothing.
    const auto before = F().Snapshot("base");
    // Position 5 does not exist; the error names the position, the user and the base folder, and
    // the exit status is 1.
    run = Mail(account + " remove 5");
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.err, "coursehost mail: no item at position 5 in the mailbox of pupil in " + F().Linux("base") + "\n");
    EXPECT_EQ(F().Snapshot("base"), before);
}

// A mailbox this user may read but not write lists and reads; every change
// is refused with "read-only" and its folder, the folder and the server
// unchanged. One that another program holds says so, and one whose index is
// a symbolic link is refused without touching where the link leads.
TEST_F(MailCommandRoadTest, ReadOnlyHeldAndLinkedMailboxes)
{
    // Certificates first: ServerFolder copies them.
    MakeCerts();
    MailServer server(ServerFolder("smtp"), "smtp tls");
    ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // The account also has a [Pop3] section, so receive is one of the commands refused for the
    // read-only mailbox below.
    const std::string account = SendAccount("pupil.ini", "pupil", server.Port(),
                                            "[Pop3]\nServer=127.0.0.1\nPort=1\n[Security]\nCAFile=" + S("certs/ca.pem") + "\n");
    // One item is written while the mailbox is still writable, so there is something to list and
    // read.
    ASSERT_EQ(Mail(account + " write 'my work'").rc, 0);
    const std::string box = F().Linux("base/pupil/mailbox");

    // Must run before the chmod that follows: AsUser makes the whole sandbox writable for
    // everyone, which would undo the write protection; as root it switches the program to user
    // 65534, because root could write into the folder anyway.
    const std::string runAs = AsUser();
    // Removes write permission from the mailbox folder and every file in it.
    ASSERT_EQ(std::system(("chmod a-w " + MailShellQuote(box) + " " + MailShellQuote(box) + "/*").c_str()), 0);
    // The snapshot after the chmod is what every refused command must leave untouched.
    const auto before = F().Snapshot("base");
    // Listing needs no write, so it succeeds on the read-only mailbox.
    MailRun run = Mail(account + " list", "", "", runAs);
    EXPECT_EQ(run.rc, 0) << run.err;
    EXPECT_NE(run.out.find(": 1 item\n0  id 1  level 0  type 20  attributes 0x0002"), std::string::npos) << run.out;
    // Reading works too; the expected output shows the item and its text.
    run = Mail(account + " read 0", "", "", runAs);
    EXPECT_EQ(run.rc, 0) << run.err;
    EXPECT_EQ(run.out, "item 0: id 1, learner's mail (type 20), pupil\nmy work\n");
    // The separate mailbox command, called with the base folder and user instead of an account
    // file, also opens the read-only mailbox without error.
    run = Mail(MailShellQuote(F().Linux("base")) + " pupil", "", "", runAs, "mailbox");
    EXPECT_EQ(run.rc, 0) << run.err;
    // The start of each refusal: the mailbox, the base folder, and the folder that this user
    // cannot write.
    const std::string refusal = "coursehost mail: the mailbox of pupil in " + F().Linux("base") + " is read-only (" + box +
                                " cannot be written by this user): ";
    // One changing command and the words that end its refusal.
    struct Row {
        std::string arguments;
        std::string nothing;
    };
    const Row rows[] = {{" write 'more'", "nothing was written"},
                        {" send", "nothing was sent"},
                        {" remove 0", "nothing was removed"},
                        {" receive", "nothing was received"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        // The password is set for every row, so the receive row reaches the same read-only refusal
        // as the others rather than stopping on a missing password.
        run = Mail(account + row.arguments, "VELMORA_MAIL_PASSWORD=x", "", runAs);
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err, refusal + row.nothing + "\n");
    }
    // Nothing in base changed, neither the index nor any item file.
    EXPECT_EQ(F().Snapshot("base"), before);
    // The send was refused before the SMTP server was contacted.
    EXPECT_EQ(Recorded(server), 0);
    // The owner gets write back, so the later parts can hold the lock and replace the index.
    ASSERT_EQ(std::system(("chmod -R u+w " + MailShellQuote(box)).c_str()), 0);

    // Held by another program.
    {
        // The lock stays held only in this inner scope; it is released when held is destroyed.
        FolderLock held;
        // An exclusive lock on Mailbox.lck, through the sandbox's Windows-style path, stands for
        // another program that has the mailbox open.
        ASSERT_TRUE(held.Lock(F().Win("base\\pupil\\mailbox\\Mailbox.lck"), FolderLock::exclusive));
        const auto held0 = F().Snapshot("base");
        // Even a list is refused while the lock is held, with exit status 1.
        run = Mail(account + " list");
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err, "coursehost mail: cannot open the mailbox of pupil in " + F().Linux("base") + ": " + box +
                               ": another program has the mailbox open (it holds Mailbox.lck)\n");
        // The refused run changed nothing in base.
        EXPECT_EQ(F().Snapshot("base"), held0);
    }

    // An index that is a link to another file of the user.
    F().Put("victim.txt", "the user's own file");
    // The real index is moved aside so it can be put back once the link cases are done.
    ASSERT_EQ(std::rename((box + "/Mailbox.inv").c_str(), (box + "/Mailbox.inv.real").c_str()), 0);
    // Mailbox.inv becomes a link to an ordinary file of the user, which the program must never
    // follow.
    std::filesystem::create_symlink(F().Linux("victim.txt"), box + "/Mailbox.inv");
    const auto linked = F().Snapshot("base");
    // Each command, reading or writing, is refused with the same words, and nothing is changed.
    for (const char* command : {" list", " write 'x'", " read 0"}) {
        SCOPED_TRACE(command);
        run = Mail(account + command);
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err, "coursehost mail: cannot open the mailbox of pupil in " + F().Linux("base") + ": " + box +
                               "/Mailbox.inv: it is a symbolic link, which a mailbox index never is: nothing was changed\n");
    }
    // The mailbox command refuses the link as well.
    run = Mail(MailShellQuote(F().Linux("base")) + " pupil", "", "", "", "mailbox");
    EXPECT_EQ(run.rc, 1);
    EXPECT_NE(run.err.find("Mailbox.inv: it is a symbolic link"), std::string::npos) << run.err;
    // The file the link points at keeps its content.
    EXPECT_EQ(F().Get("victim.txt"), "the user's own file");
    EXPECT_EQ(F().Snapshot("base"), linked);

    // A link under the name that holds the index's new content while it is
    // committed is taken for a dead save's leftover: removed, never followed.
    std::filesystem::remove(box + "/Mailbox.inv");
    ASSERT_EQ(std::rename((box + "/Mailbox.inv.real").c_str(), (box + "/Mailbox.inv").c_str()), 0);
    // The link is placed under the name used for the index's new content while it is saved.
    std::filesystem::create_symlink(F().Linux("victim.txt"), box + "/.Mailbox.inv.velmora-save");
    // The write succeeds in spite of the link.
    run = Mail(account + " write 'past the link'");
    EXPECT_EQ(run.rc, 0) << run.err;
    EXPECT_EQ(F().Get("victim.txt"), "the user's own file");
    // symlink_status looks at the link itself, so this is true only when the link is gone, not
    // merely when its target is missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(box + "/.Mailbox.inv.velmora-save")));
    // The mailbox now holds the old item and the new one.
    EXPECT_NE(Mail(account + " list").out.find(": 2 items\n"), std::string::npos);
}

// A message over the size limit is named with its size and the limit, once,
// and stays on the server; the others are received, and a plain message reads
// as it came.
TEST_F(MailCommandRoadTest, OverLimitMessageIsNamedAndTheRestReceived)
{
    // Certificates first: ServerFolder copies them.
    MakeCerts();
    MailServer pop(ServerFolder("pop"), "pop3 tls pupil pw-Pupil");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    // MessageLimit 0x4e20 is 20000, the limit the expected error names in bytes.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"MessageLimit\"=dword:00004e20\r\n");
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = PupilPop3Account(pop.Port());
    // The small message contains angle brackets and a backslash, which must read back unchanged.
    const std::string small = "From: Tutor <tutor@example.org>\r\nSubject: note\r\n\r\nSee you <soon> \\o/\r\n";
    // About 30000 bytes, over the 20000-byte limit.
    const std::string large = "From: Tutor <tutor@example.org>\r\nSubject: big\r\n\r\n" + std::string(30000, 'b') + "\r\n";
    std::ofstream(S("small.eml"), std::ios::binary) << small;
    std::ofstream(S("large.eml"), std::ios::binary) << large;
    // Order on the server: small, large, small, so the large one is message 2 at first.
    ASSERT_TRUE(pop.Deliver(S("small.eml")));
    ASSERT_TRUE(pop.Deliver(S("large.eml")));
    ASSERT_TRUE(pop.Deliver(S("small.eml")));
    // Two rounds: the first takes both small messages; the second finds only the large one, now
    // message 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Both rounds end with status 1 because the large message is left on the server.
        const MailRun run = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=pw-Pupil");
        EXPECT_EQ(run.rc, 1);
        // A receive that took nothing prints no count beside the error.
        EXPECT_EQ(run.out, round == 0 ? "received: 2 new item(s)\n" : "");
        // dovecot counts the message with CR LF line ends.
        EXPECT_EQ(run.err, "coursehost mail: not everything was received: message " + std::string(round == 0 ? "2" : "1") +
                               " of pupil@127.0.0.1:" + std::to_string(pop.Port()) + " is " + std::to_string(large.size()) +
                               " bytes, over the limit of 20000 bytes (setting MessageLimit): left on the server\n");
        // Exactly one message, the large one, stays on the server after each round.
        EXPECT_EQ(pop.Count(), 1);
    }
    // Position 0 is the first small message.
    const MailRun read = Mail(account + " read 0");
    ASSERT_EQ(read.rc, 0) << read.err;
    // The CR LF line ends are shown as LF, and the output ends with one more newline after the
    // text.
    EXPECT_EQ(read.out, "item 0: id 1, plain message (type 23), -\nFrom: Tutor <tutor@example.org>\nSubject: note\n\n"
                        "See you <soon> \\o/\n\n");
}

// An unreadable index is kept as Mailbox.inv.bad and the items listed again,
// with a warning that names the index and why, whatever the command.
TEST_F(MailCommandRoadTest, UnreadableIndexIsNamedByEveryCommand)
{
    // This test needs no server: port 25 is named but no command here sends.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    ASSERT_EQ(Mail(account + " write 'my work'").rc, 0);
    const std::string box = F().Linux("base/pupil/mailbox");
    // Every command, reading or writing, must warn and rebuild the index.
    for (const char* command : {" list", " read 0", " write 'more'"}) {
        SCOPED_TRACE(command);
        // The garbage is written again each round, because the previous command rebuilt the index.
        F().Put("base/pupil/mailbox/Mailbox.inv", "garbage, and no index at all");
        // The previous round's Mailbox.inv.bad is removed, so the check below sees this round's
        // copy.
        std::filesystem::remove(box + "/Mailbox.inv.bad");
        // The command still succeeds (exit 0); only the warning goes to standard error.
        const MailRun run = Mail(account + command);
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.err, "coursehost mail: warning: " + box +
                               "/Mailbox.inv: not a mailbox index; kept as Mailbox.inv.bad, the items listed again as "
                               "Mailbox.rec lists them (ids, threads and what was sent kept)\n");
        // The damaged index is kept under .bad with its bytes unchanged.
        EXPECT_EQ(F().Get("base/pupil/mailbox/Mailbox.inv.bad"), "garbage, and no index at all");
        // A second list prints nothing on standard error, so the rebuilt index is read without
        // complaint.
        EXPECT_EQ(Mail(account + " list").err, "") << "the rebuilt index reads";
    }
}

// An item file that cannot be read (not for its bytes) stops the index being
// made again: never left out without a word. The run names the file and the
// cause, and writes nothing; readable again, the next run lists it.
TEST_F(MailCommandRoadTest, UnreadableItemStopsTheRebuild)
{
    // No server is needed: the test only lists.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    ASSERT_EQ(Mail(account + " write 'first'").rc, 0);
    ASSERT_EQ(Mail(account + " write 'second'").rc, 0);
    // Relative to the sandbox, for F().Get and F().Put.
    const std::string box = "base/pupil/mailbox/";
    // The good index and record are saved so that each row starts again from them.
    const std::string index = F().Get(box + "Mailbox.inv"), record = F().Get(box + "Mailbox.rec");
    // As root, the runs go through user 65534, because root would read the unreadable item anyway.
    const std::string runAs = AsUser();
    struct Row {
        const char* what;
        bool indexGone;   // else damaged
        bool recordGone;  // else whole
        // "mail" lists through the account; "mailbox" opens base and user directly.
        const char* command0;
    };
    const Row rows[] = {
        {"index missing, record whole", true, false, "mail"},
        {"index damaged, record whole", false, false, "mail"},
        {"index missing, record gone", true, true, "mail"},
        {"index damaged, record gone", false, true, "mail"},
        {"mailbox command, index damaged", false, false, "mailbox"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both files are restored first, then damaged or removed as the row asks.
        F().Put(box + "Mailbox.inv", index);
        F().Put(box + "Mailbox.rec", record);
        if (row.indexGone) std::filesystem::remove(F().Linux(box + "Mailbox.inv"));
        else F().Put(box + "Mailbox.inv", "damaged");
        if (row.recordGone) std::filesystem::remove(F().Linux(box + "Mailbox.rec"));
        (void)std::system(("chmod -R a+rwX " + MailShellQuote(F().Linux("base"))).c_str());
        // No permission on ~AT1.am6, the second item, so rebuilding the index cannot read it.
        std::filesystem::permissions(F().Linux(box + "~AT1.am6"), std::filesystem::perms::none);
        const auto before = F().Snapshot("base");
        // The mailbox command takes the base folder and user; the mail command lists through the
        // account.
        const std::string arguments =
            std::string(row.command0) == "mail" ? account + " list" : MailShellQuote(F().Linux("base")) + " pupil";
        const MailRun run = Mail(arguments, "", "", runAs, row.command0);
        // The rebuild stops with status 1 and prints no listing at all, not one that leaves the
        // second item out.
        EXPECT_EQ(run.rc, 1) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        // The error names the item file, the system's reason, and that the index is not made
        // again.
        EXPECT_NE(run.err.find(F().Linux(box + "~AT1.am6") + ": it cannot be opened: Permission denied: the index is not made again without it"),
                  std::string::npos)
            << run.err;
        // Nothing in base was written: the damaged index stays as it was.
        EXPECT_EQ(F().Snapshot("base"), before);
        // Readable again: both listed.
        std::filesystem::permissions(F().Linux(box + "~AT1.am6"), std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::owner_write |
                                                                       std::filesystem::perms::group_read |
                                                                       std::filesystem::perms::others_read);
        // The same command now rebuilds the index and lists both items.
        const MailRun again = Mail(arguments, "", "", runAs, row.command0);
        EXPECT_EQ(again.rc, 0) << again.err;
        EXPECT_NE(again.out.find(": 2 items\n"), std::string::npos) << again.out;
    }
}

// A message stored whole whose deletion on the server fails (refused, the
// connection lost, the session not ended with QUIT) is received: exit 0 with
// a warning naming it and the cause. The server's unique id recorded, the
// next receive only deletes it; without one, the warning says it comes again.
TEST_F(MailCommandRoadTest, MessageLeftOnTheServerIsReceivedOnce)
{
    // No real server: LoopbackServer plays each POP3 session step by step.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // Timeout 0x1388 is 5000, five times the value that gives 1 s in the failed-send test.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"Timeout\"=dword:00001388\r\n");
    using LS = LoopbackServer;
    const std::string message = "From: tutor@example.org\r\nSubject: note\r\n\r\nJust words.\r\n";
    // Logged in, one message; then the steps from UIDL 1 on.
    const auto session = [](std::vector<LS::Step> rest) {
        std::vector<LS::Step> steps = {LS::Send("+OK ready\r\n"), LS::Line(), LS::Send("-ERR no CAPA\r\n"), LS::Line(),
                                       LS::Send("+OK\r\n"),        LS::Line(), LS::Send("+OK logged in\r\n"), LS::Line(),
                                       LS::Send("+OK 1 60\r\n"),   LS::Line()};
        // The row's steps follow the shared opening.
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    };
    // LIST 1, then RETR 1.
    const LS::Step listed = LS::Send("+OK 1 " + std::to_string(message.size()) + "\r\n");
    // The answer to RETR 1: the message and the "." line that ends it.
    const LS::Step retrieved = LS::Send("+OK\r\n" + message + ".\r\n");
    // One way the deletion or the end of the session fails after the message was received whole.
    struct Row {
        const char* what;
        // Each answers one client line or closes the connection.
        std::vector<LS::Step> rest;  // from the answer to UIDL 1
        const char* warning;         // after "message 1 of SOURCE " or "the session with SOURCE "
        bool recorded;
    };
    // The three rows with a UIDL answer give the ids uid-a, uid-b and uid-c in order; the later
    // session builds its UIDL answer from the round number to match.
    const Row rows[] = {
        {"DELE refused",
         {LS::Send("+OK 1 uid-a\r\n"), LS::Line(), listed, LS::Line(), retrieved, LS::Line(), LS::Send("-ERR mailbox locked\r\n"), LS::Line(),
          LS::Send("+OK bye\r\n")},
         "is received, but it cannot be deleted on the server (the server answers \"-ERR mailbox locked\"): it stays "
         "there, and the next receive only deletes it",
         true},
        {"connection lost at DELE",
         {LS::Send("+OK 1 uid-b\r\n"), LS::Line(), listed, LS::Line(), retrieved, LS::Line(), LS::Close()},
         "is received, but it cannot be deleted on the server (the server closed the connection): it stays there, and "
         "the next receive only deletes it",
         true},
        {"QUIT refused",
         {LS::Send("+OK 1 uid-c\r\n"), LS::Line(), listed, LS::Line(), retrieved, LS::Line(), LS::Send("+OK\r\n"), LS::Line(),
          LS::Send("-ERR cannot update\r\n")},
         "did not end with QUIT (the server answers \"-ERR cannot update\"): the 1 message(s) received may stay on the "
         "server, and the next receive only deletes them",
         true},
        {"no UIDL, DELE refused",
         {LS::Send("-ERR no UIDL\r\n"), LS::Line(), listed, LS::Line(), retrieved, LS::Line(), LS::Send("-ERR mailbox locked\r\n"),
          LS::Line(), LS::Send("+OK bye\r\n")},
         "is received, but it cannot be deleted on the server (the server answers \"-ERR mailbox locked\"): it stays "
         "there, and the next receive stores it again",
         false},
    };
    // The round number makes a new user and mailbox for each row and picks its unique id later.
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // pupil1, pupil2 and so on: each row has its own mailbox.
        const std::string user = "pupil" + std::to_string(++round);
        // A new scripted server for each row, on its own port.
        LS server(session(row.rest));
        ASSERT_NE(server.Port(), 0);
        const std::string source = user + "@127.0.0.1:" + std::to_string(server.Port());
        // Tls=local-plain lets the program speak to the local scripted server in clear.
        F().Put(user + ".ini", "[Mailbox]\nBase=base\nUser=" + user + "\n[Pop3]\nServer=127.0.0.1\nPort=" +
                                   std::to_string(server.Port()) + "\nUser=" + user + "\n[Security]\nTls=local-plain\n");
        const std::string account = MailShellQuote(F().Linux(user + ".ini"));
        // The environment gives the password; the scripted server accepts any line.
        const MailRun run = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=pw");
        // Status 0: the message counts as received even though it stays on the server.
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.out, "received: 1 new item(s)\n");
        // Only the failed QUIT is told about the session instead of message 1.
        const bool quit = std::string(row.what) == "QUIT refused";
        // After the line that says the server is spoken to in clear.
        const std::string warning = "coursehost mail: warning: " +
                                    std::string(quit ? "the session with " : "message 1 of ") + source + " " +
                                    row.warning + "\n";
        // The first line of standard error, which says the server is spoken to in clear, is
        // skipped; if there were no newline, npos + 1 is 0 and the whole text is compared.
        EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), warning);
        // The message was stored once.
        EXPECT_NE(Mail(account + " list").out.find(": 1 item\n"), std::string::npos);
        // Without a unique id no second receive is tried: the warning already said the message is
        // stored again.
        if (!row.recorded) continue;
        // The message still there: deleted, not stored again.
        LS again(session({LS::Send("+OK 1 uid-" + std::string(1, static_cast<char>('a' + round - 1)) + "\r\n"),
                          LS::Line(), LS::Send("+OK\r\n"), LS::Line(), LS::Send("+OK bye\r\n")}));
        // The account is pointed at the new scripted server's port.
        F().Put(user + ".ini", "[Mailbox]\nBase=base\nUser=" + user + "\n[Pop3]\nServer=127.0.0.1\nPort=" +
                                   std::to_string(again.Port()) + "\nUser=" + user + "\n[Security]\nTls=local-plain\n");
        const MailRun second = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=pw");
        EXPECT_EQ(second.rc, 0) << second.err;
        // The known unique id means the message is only deleted, so no new item is counted.
        EXPECT_EQ(second.out, "received: 0 new item(s)\n");
        EXPECT_EQ(second.err.find("coursehost mail:"), std::string::npos) << second.err;
        // Waits until the session is over before reading what the client sent.
        EXPECT_TRUE(again.WaitFinished());
        const std::string said = again.Received();
        // The client sends STAT, UIDL 1, DELE 1 and QUIT with no RETR between: the message is
        // deleted without being fetched again.
        EXPECT_NE(said.find("STAT\r\nUIDL 1\r\nDELE 1\r\nQUIT\r\n"), std::string::npos) << said;
        const MailRun list = Mail(account + " list");
        // Still one item: the second receive stored nothing.
        EXPECT_NE(list.out.find(": 1 item\n"), std::string::npos) << list.out;
    }
}

// A write whose item cannot be made (here over the setting ItemSizeLimit)
// says why and changes nothing: not the index, its next id nor its time.
TEST_F(MailCommandRoadTest, FailedWriteSaysWhyAndWritesNothing)
{
    // No server is needed: the failing commands stop before any send.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    // The first write happens before the limit is set, so there is an item at position 0 to reply
    // to.
    ASSERT_EQ(Mail(account + " write 'first'").rc, 0);
    // ItemSizeLimit 0x00100000 is 1048576 bytes, the number the expected error names.
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:00100000\r\n");
    // 2 << 20 is 2097152 bytes, twice the limit.
    F().Put("big.bin", std::string(2 << 20, 'b'));
    const std::string big = MailShellQuote(F().Linux("big.bin"));
    struct Row {
        std::string arguments, what;
    };
    // Both writing commands attach the big file, so both must fail the same way.
    const Row rows[] = {{" write 'too big' " + big, "mail"}, {" reply 0 'too big' " + big, "reply"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto before = F().Snapshot("base");
        // The temporary folder must also be unchanged: no working copy is left behind.
        const auto temp = F().Snapshot("temp");
        const MailRun run = Mail(account + row.arguments);
        EXPECT_EQ(run.rc, 1);
        // Nothing on standard output: no "written" line for an item that was not made.
        EXPECT_EQ(run.out, "");
        const std::string said = "coursehost mail: cannot write the " + row.what + " into the mailbox of pupil in " +
                                 F().Linux("base") + ": ";
        EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
        EXPECT_NE(run.err.find("decompresses to more than 1048576 bytes (setting ItemSizeLimit)\n"), std::string::npos)
            << run.err;
        // The index, the item files and the record are all unchanged.
        EXPECT_EQ(F().Snapshot("base"), before);
        EXPECT_EQ(F().Snapshot("temp"), temp);
    }
    // What succeeds still does, with the next id.
    const MailRun run = Mail(account + " write 'second'");
    EXPECT_EQ(run.rc, 0) << run.err;
    // Id 2 and position 1 show the failed writes used up no id.
    EXPECT_EQ(run.out, "written: mail at position 1, id 2, 0 attached file(s), to tutor@example.org, waiting to be sent\n");
}

// An item file that cannot be read prints nothing; its file and the cause
// are named, and nothing is written (it is not marked read).
TEST_F(MailCommandRoadTest, DamagedItemIsNamedWithTheCause)
{
    // No server: the test only writes and reads.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // Letters that bzip2 cannot shrink much: an item file of some size.
    std::string homework(2 << 20, ' ');
    // A fixed seed makes the same letters on every run.
    unsigned seed = 7;
    // A linear congruential step, then bits 16 and up, modulo 26: from seed 7 the first state is
    // 3429651764, >> 16 gives 52332, and 52332 % 26 = 20, so the first letter is 'u'.
    for (char& c : homework) c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
    F().Put("homework.txt", homework);
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    // The item file is made from the text and the attached homework.
    ASSERT_EQ(Mail(account + " write 'see the file' " + MailShellQuote(F().Linux("homework.txt"))).rc, 0);
    const std::string item = "base/pupil/mailbox/~AT0.am6";
    const std::string whole = F().Get(item);
    // The item must be longer than the cut at 200 bytes and the flipped range below.
    ASSERT_GT(whole.size(), 400u);
    std::string flipped = whole;
    // XOR with 0x5A changes each of the 40 bytes from 100 to 139, inside the compressed data.
    for (size_t i = 100; i < 140; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    struct Row {
        std::string name, bytes, limit, reason;
    };
    // Only the last row sets a limit, below the decompressed size, so the whole file is refused
    // for its size; the other rows use the large default.
    const Row rows[] = {
        {"cut short", whole.substr(0, 200), "", "it is cut short"},
        {"bad data", flipped, "", "bad compressed data"},
        {"not an item", "garbage", "", "not an item file"},
        {"over the limit", whole, "00100000", "it decompresses to more than 1048576 bytes (setting ItemSizeLimit)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes its own bytes over the item file.
        F().Put(item, row.bytes);
        // The limit is imported for every row, so the last row's low limit never carries over to
        // other rows.
        m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:" +
                         (row.limit.empty() ? std::string("10000000") : row.limit) + "\r\n");
        const auto before = F().Snapshot("base");
        // Reading the damaged item fails with status 1 and prints no part of the item.
        const MailRun run = Mail(account + " read 0");
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.out, "");
        // The error names the position, the item file and the row's reason.
        EXPECT_EQ(run.err, "coursehost mail: the item at position 0 cannot be read: " + F().Linux(item) + ": " + row.reason +
                               "\n");
        // Base is unchanged: the item is not marked read.
        EXPECT_EQ(F().Snapshot("base"), before);
    }
    // With the whole file and the large limit back, the same item reads again.
    F().Put(item, whole);
    m_sandbox.Import("[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Postbridge]\r\n\"ItemSizeLimit\"=dword:10000000\r\n");
    const MailRun run = Mail(account + " read 0");
    EXPECT_EQ(run.rc, 0) << run.err;
    EXPECT_EQ(run.out, "item 0: id 1, learner's mail (type 20), pupil\nsee the file\nattached file 1: homework.txt\n");
}

// A received plain message reads as it came: UTF-8 text as UTF-8, and text
// of another charset (its bytes no UTF-8) as code page 1252 reads it.
TEST_F(MailCommandRoadTest, PlainMessageReadsInItsCharset)
{
    // Certificates first: ServerFolder copies them.
    MakeCerts();
    MailServer pop(ServerFolder("pop"), "pop3 tls pupil pw-Pupil");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = PupilPop3Account(pop.Port());
    // The same header start for both messages; only the charset differs.
    const std::string head = "From: Tutor <tutor@example.org>\r\nContent-Type: text/plain; charset=";
    // This body's bytes are valid UTF-8 and declared as utf-8.
    std::ofstream(S("utf8.eml"), std::ios::binary) << head + "utf-8\r\n\r\nGr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xE6\x97\xA5\r\n";
    // This body is declared iso-8859-1; its bytes 0xE9 and 0x80 are not valid UTF-8.
    std::ofstream(S("latin1.eml"), std::ios::binary) << head + "iso-8859-1\r\n\r\ncaf\xE9 \x80\r\n";
    ASSERT_TRUE(pop.Deliver(S("utf8.eml")));
    ASSERT_TRUE(pop.Deliver(S("latin1.eml")));
    // Both messages are received in delivery order, at positions 0 and 1.
    MailRun run = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=pw-Pupil");
    ASSERT_EQ(run.rc, 0) << run.err;
    const std::string shown = "From: Tutor <tutor@example.org>\nContent-Type: text/plain; charset=";
    struct Row {
        std::string position, text;
    };
    // The first text comes back byte for byte; in the second, 0x80, which has no printable meaning
    // in ISO-8859-1, appears in UTF-8 as code page 1252 maps it.
    const Row rows[] = {{"0", shown + "utf-8\n\nGr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 \xE6\x97\xA5\n"},
                        {"1", shown + "iso-8859-1\n\ncaf\xC3\xA9 \xE2\x82\xAC\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        run = Mail(account + " read " + row.position);
        EXPECT_EQ(run.rc, 0) << run.err;
        // Ids start at 1, so position 0 has id 1 and position 1 id 2.
        EXPECT_EQ(run.out, "item " + row.position + ": id " + std::to_string(std::stoi(row.position) + 1) +
                               ", plain message (type 23), -\n" + row.text + "\n");
    }
}

// Smaller promises: an unknown option's value is never repeated; read --save
// makes its folder and names each file once.
TEST_F(MailCommandRoadTest, OptionValuesAndSaveFolder)
{
    // No server: receive fails on the option before anything else.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    F().Put("homework.txt", "my homework");
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    // The option and its value are written as one argument; the value must not show up in the
    // error.
    MailRun run = Mail(account + " receive --password=SECRET-x");
    // Status 2 marks wrong usage, unlike the status 1 of failed work.
    EXPECT_EQ(run.rc, 2);
    EXPECT_EQ(run.err, "coursehost mail: unknown option --password (its value is not repeated) (see coursehost mail --help)\n");
    ASSERT_EQ(Mail(account + " write 'see the file' " + MailShellQuote(F().Linux("homework.txt"))).rc, 0);
    // The folder does not exist yet, and the path ends with a slash.
    run = Mail(account + " read 0 --save " + MailShellQuote(F().Linux("new/folder") + "/"));
    ASSERT_EQ(run.rc, 0) << run.err;
    // The saved path has no double slash: the folder is named as made.
    EXPECT_EQ(run.out, "item 0: id 1, learner's mail (type 20), pupil\nsee the file\nattached file 1: homework.txt\nsaved: " +
                           F().Linux("new/folder") + "/homework.txt\n");
    EXPECT_EQ(F().Get("new/folder/homework.txt"), "my homework");
    // -- ends the options: a text that begins with dashes.
    run = Mail(account + " write -- '--not an option'");
    EXPECT_EQ(run.rc, 0) << run.err;    // coursehost help names every mail command that mail --help lists.
    // With an empty argument string and command0 "help", the program runs its general help.
    const MailRun help = Mail("", "", "", "", "help");
    ASSERT_EQ(help.rc, 0);
    const MailRun mailHelp = Mail("--help");
    ASSERT_EQ(mailHelp.rc, 0);
    // The line of the general help that starts with "  mail ACCOUNT " lists the mail commands.
    const size_t line = help.out.find("  mail ACCOUNT ");
    ASSERT_NE(line, std::string::npos) << help.out;
    // Takes that line up to its newline.
    const std::string listed = help.out.substr(line, help.out.find('\n', line) - line);
    for (const char* command : {"write", "reply", "send", "receive", "list", "read", "remove"}) {
        // Each command must have its own line in mail --help, starting with two blanks.
        EXPECT_NE(mailHelp.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        // And each must be named on the general help's mail line.
        EXPECT_NE(listed.find(command), std::string::npos) << command << " is not in: " << listed;
    }
}

// An account whose [Smtp] Address or To is no mail address (a note after
// the value, a display name, no domain) is refused by write, reply and
// send with the value named; nothing is written.
TEST_F(MailCommandRoadTest, WriteReplyAndSendRefuseWhatIsNoAddress)
{
    // No server: each refusal comes before any connection.
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = SendAccount("pupil.ini", "pupil", 25);
    // A first item written with a good account, so reply 0 has something to answer.
    ASSERT_EQ(Mail(account + " write 'first'").rc, 0);
    struct Row {
        const char* what;
        const char* key;
        std::string value;
        const char* note;
    };
    // Each row puts one wrong value into Address or To; only the two with a note after the value
    // expect the note hint.
    const Row rows[] = {
        {"a note after To", "To", "tutor@example.org    ; who the written mails and replies go to",
         " (a note belongs on a line of its own)"},
        {"a note after Address", "Address", "ann@example.org ; the sender", " (a note belongs on a line of its own)"},
        {"a display name", "To", "Tutor <tutor@example.org>", ""},
        {"no domain", "To", "tutor", ""},
        {"two at signs", "Address", "ann@@example.org", ""},
        {"a blank inside", "Address", "ann lee@example.org", ""},
    };
    for (const Row& row : rows) {
        // The row's value goes into the key it names; the other key keeps a good address.
        const std::string address = std::string(row.key) == "Address" ? row.value : "pupil@example.org";
        const std::string to = std::string(row.key) == "To" ? row.value : "tutor@example.org";
        // wrong.ini uses the same base and user as pupil.ini, so it sees the mailbox with the
        // first item.
        F().Put("wrong.ini", "[Mailbox]\nBase=base\nUser=pupil\n[Smtp]\nServer=127.0.0.1\nPort=25\nAddress=" + address +
                                 "\nName=Ann\nTo=" + to + "\n");
        // Writing, both forms of reply and sending are each checked with the same wrong account.
        for (const auto& [command, what] : {std::pair<std::string, std::string>{" write 'more'", "nothing was written"},
                                            {" reply 0 'answer'", "nothing was written"},
                                            {" write 'more' --reply 0", "nothing was written"},
                                            {" send", "nothing was sent"}}) {
            const auto before = F().Snapshot("base");
            const MailRun run = Mail(MailShellQuote(F().Linux("wrong.ini")) + command);
            EXPECT_EQ(run.rc, 1) << row.what << command;
            EXPECT_EQ(run.out, "") << row.what << command;
            // The error names the account file, the key and the value in quotes, then what did not
            // happen.
            EXPECT_EQ(run.err, "coursehost mail: " + F().Linux("wrong.ini") + ": [Smtp] " + row.key +
                                   " is no mail address: \"" + row.value + "\"" + row.note + ": " + what + "\n")
                << row.what << command;
            // The mailbox is untouched after each refusal.
            EXPECT_EQ(F().Snapshot("base"), before) << row.what << command;
        }
    }
}

// After a damaged Mailbox.inv (random bytes, or cut short) with the
// mailbox's own record gone too, the items are listed again by what their
// files say, and what the learner wrote waits to be sent once more: the
// next send gives it the account's address and the server receives every
// one of them (one sent before goes again: at least once, never none).
TEST_F(MailCommandRoadTest, DamagedIndexStillSendsWhatWaits)
{
    // Certificates first: ServerFolder copies them for each round's server.
    MakeCerts();
    // Each round makes its own base folder, so only temp is made here.
    F().MakeFolder("temp");
    const std::string security = "[Security]\nCAFile=" + S("certs/ca.pem") + "\n";
    struct Row {
        const char* what;
        // Turns the good index into a damaged one.
        std::function<std::string(const std::string&)> damage;
    };
    const Row rows[] = {
        {"random bytes",
         [](const std::string& index) {
             // A fixed seed gives the same random bytes on every run.
             std::mt19937 random(7);
             // The same length as the index, so only the content is wrong.
             std::string bytes(index.size(), '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             return bytes;
         }},
        {"cut short", [](const std::string& index) { return index.substr(0, index.size() / 2); }},
    };
    // The round number makes a separate user, base folder and server for each row.
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string user = "pupil" + std::to_string(++round);
        // Server folders named smtppupil1, smtppupil2, so the rows' records never mix.
        MailServer server(ServerFolder("smtp" + user), "smtp tls");
        ASSERT_TRUE(server.Started()) << "aiosmtpd (scripts/install-deps)";
        F().MakeFolder("base" + user);
        // The account's base folder is base plus the user, one for each row.
        F().Put(user + ".ini", "[Mailbox]\nBase=base" + user + "\nUser=" + user + "\n[Smtp]\nServer=127.0.0.1\nPort=" +
                                   std::to_string(server.Port()) + "\nAddress=" + user +
                                   "@example.org\nName=Ann\nTo=tutor@example.org\n" + security);
        const std::string account = MailShellQuote(F().Linux(user + ".ini"));
        // The first item is written and sent before the damage; the other two only wait.
        ASSERT_EQ(Mail(account + " write 'sent before'").rc, 0);
        ASSERT_EQ(Mail(account + " send").rc, 0);
        ASSERT_EQ(Mail(account + " write 'waiting one'").rc, 0);
        ASSERT_EQ(Mail(account + " write 'waiting two'").rc, 0);
        // The server has the one mail sent before the damage.
        ASSERT_EQ(Recorded(server), 1);
        const std::string box = "base" + user + "/" + user + "/mailbox/";
        // The index is replaced with the row's damaged bytes.
        F().Put(box + "Mailbox.inv", row.damage(F().Get(box + "Mailbox.inv")));
        // With the record gone too, nothing tells which item was sent already.
        std::filesystem::remove(F().Linux(box + "Mailbox.rec"));

        // The send rebuilds the index and sends everything the learner wrote, the one already sent
        // included.
        MailRun run = Mail(account + " send");
        ASSERT_EQ(run.rc, 0) << run.out << run.err;
        // The warning counts all three items, because whether each was sent was lost with the
        // index.
        EXPECT_NE(run.err.find("3 items written here wait to be sent again (whether they were sent went with the index)"),
                  std::string::npos)
            << run.err;
        const std::string over = " over 127.0.0.1:" + std::to_string(server.Port()) +
                                 " (how to send it went with the index that was made again)\n";
        // Each item gets the account's address and server again, then they are sent last position
        // first: 2, 1, 0.
        EXPECT_EQ(run.out, "addressed again: position 0, id 1, to tutor@example.org" + over +
                               "addressed again: position 1, id 2, to tutor@example.org" + over +
                               "addressed again: position 2, id 3, to tutor@example.org" + over +
                               "sent: position 2, id 3\nsent: position 1, id 2\nsent: position 0, id 1\nsent 3 item(s)\n");
        // The server has every item the mailbox holds, each as it is.
        ASSERT_EQ(Recorded(server), 4);
        // Multisets compare the contents without depending on which mail carried which item.
        std::multiset<std::string> received, held;
        // The attached files of mails 2 to 4 as the server recorded them.
        for (int n = 2; n <= 4; ++n) received.insert(AttachedOf(S("smtp" + user + "/mails/" + std::to_string(n) + ".eml")));
        // The three item files as the mailbox holds them.
        for (const char* name : {"~AT0.am6", "~AT1.am6", "~AT2.am6"}) held.insert(F().Get(box + name));
        EXPECT_EQ(received, held);
        // Sent now: the next send has nothing to send.
        run = Mail(account + " send");
        EXPECT_EQ(run.rc, 0) << run.err;
        // Sent this time and marked so in the rebuilt index: nothing is left waiting.
        EXPECT_EQ(run.out, "sent 0 item(s)\n");
        EXPECT_EQ(Recorded(server), 4);
    }
}

// The README's sample account, copied as printed with only the servers,
// ports, users and CA file changed, walks the README's road against the
// local servers: its commands are run as printed, from the folder of the
// account files.
TEST_F(MailCommandRoadTest, ReadmeSampleWalksTheLocalRoad)
{
    // VELMORA_SOURCE_DIR points at the source tree that holds README.md.
    const std::string readme = MailReadAll(std::string(VELMORA_SOURCE_DIR) + "/README.md");
    // Both code blocks are searched only after the heading of the Mail section.
    const size_t section = readme.find("\n### Mail: ");
    ASSERT_NE(section, std::string::npos) << "README.md has no Mail section";
    // Returns the body of the first block that opens with the given fence line after the section,
    // or an empty string if there is none.
    const auto block = [&](const std::string& fence) {
        const size_t start = readme.find("\n" + fence + "\n", section);
        if (start == std::string::npos) return std::string();
        // The body starts after the newline, the fence and the newline after it: for "```ini" that
        // is 6 + 2 characters past the found position.
        const size_t body = start + fence.size() + 2;
        // The length runs to the newline before the closing fence, so the body keeps its last
        // newline and every line ends with one.
        return readme.substr(body, readme.find("\n```", body) + 1 - body);
    };
    const std::string sample = block("```ini");
    const std::string road = block("```sh");
    ASSERT_FALSE(sample.empty());
    ASSERT_FALSE(road.empty());
    std::vector<std::string> lines;
    // Splits at each newline; since the body ends with a newline, every line of the block is
    // taken.
    for (size_t at = 0, end; (end = road.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(road.substr(at, end - at));
    // Without the comment that ends a line.
    const auto bare = [](std::string line) {
        // Everything from " #" on is cut off: "coursehost send  # sends" becomes "coursehost
        // send", once the trailing blanks are removed.
        const size_t hash = line.find(" #");
        if (hash != std::string::npos) line.erase(hash);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    };

    // The servers the road starts, by their folder's name.
    MakeCerts();
    // Keyed by folder name; unique_ptr keeps each server alive until the end of the test.
    std::map<std::string, std::unique_ptr<MailServer>> servers;
    // Only lines that start with this text start a server; the name after "$m/" is the server's
    // folder.
    const std::string start = "scripts/mail-server start $m/";
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) != 0) continue;
        // What follows is the folder name, a blank and the server's arguments.
        std::string rest = bare(line.substr(start.size()));
        const std::string name = rest.substr(0, rest.find(' '));
        // Starts after the name and the blank that follows it.
        std::string arguments = rest.substr(name.size() + 1);
        // Only "$m" is replaced, so "$m/pop-tutor" becomes the server folder's path followed by
        // "/pop-tutor".
        for (size_t at; (at = arguments.find("$m/")) != std::string::npos;) arguments.replace(at, 2, m_servers.Linux());
        // Each server gets a folder with the certificates, named as in the road.
        servers[name] = std::make_unique<MailServer>(ServerFolder(name), arguments);
        ASSERT_TRUE(servers[name]->Started()) << line;
    }
    // Exactly four servers, and the next line checks their names.
    ASSERT_EQ(servers.size(), 4u);
    for (const char* name : {"smtp-tutor", "smtp-pupil", "pop-tutor", "pop-pupil"}) ASSERT_TRUE(servers.count(name)) << name;
    // The port of a named server as text, for the account file.
    const auto port = [&](const char* name) { return std::to_string(servers[name]->Port()); };

    // The sample with the values the road's comment names.
    const auto account = [&](const std::map<std::string, std::string>& values) {
        std::string text, group;
        for (size_t at = 0, end; (end = sample.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = sample.substr(at, end - at);
            // A section line keeps its text and sets the section for the lines after it.
            if (!line.empty() && line[0] == '[') group = line;
            const size_t equals = line.find('=');
            // Empty lines, ';' comments and lines without '=' are copied as they are.
            if (line.empty() || line[0] == ';' || equals == std::string::npos) {
                text += line + "\n";
                continue;
            }
            // The lookup key is the section line followed by the key, such as "[Smtp]Port".
            const auto found = values.find(group + line.substr(0, equals));
            text += (found == values.end() ? line : line.substr(0, equals + 1) + found->second) + "\n";
        }
        return text;
    };
    const std::string ca = S("certs/ca.pem");
    const std::string address = "ann@example.org", to = "tutor@example.org";
    // The sample must use the addresses the expected envelopes name, since ann.ini keeps them
    // unchanged.
    ASSERT_NE(sample.find("Address=" + address + "\n"), std::string::npos) << sample;
    ASSERT_NE(sample.find("To=" + to + "\n"), std::string::npos) << sample;
    // ann.ini keeps the sample's own addresses and changes only servers, ports, the POP3 user and
    // the CA.
    F().Put("ann.ini", account({{"[Smtp]Server", "127.0.0.1"},
                                {"[Smtp]Port", port("smtp-tutor")},
                                {"[Pop3]Server", "127.0.0.1"},
                                {"[Pop3]Port", port("pop-pupil")},
                                {"[Pop3]User", "ann"},
                                {"[Security]CAFile", ca}}));
    // tutor.ini swaps Address and To, so the tutor sends to ann.
    F().Put("tutor.ini", account({{"[Mailbox]User", "tutor"},
                                  {"[Smtp]Server", "127.0.0.1"},
                                  {"[Smtp]Port", port("smtp-pupil")},
                                  {"[Smtp]Address", to},
                                  {"[Smtp]To", address},
                                  {"[Pop3]Server", "127.0.0.1"},
                                  {"[Pop3]Port", port("pop-tutor")},
                                  {"[Pop3]User", "tutor"},
                                  {"[Security]CAFile", ca}}));
    // The files the road's commands attach, relative to the folder they are run from.
    F().Put("homework.txt", "My homework.\n");
    F().Put("corrections.txt", "My corrections.\n");

    // Every command of the road, as printed, from the folder of the accounts.
    const std::string program = "build/host/coursehost ";
    int run = 0;
    for (const std::string& line : lines) {
        const size_t at = line.find(program);
        if (at == std::string::npos) continue;
        // The line's own comment is removed before it goes to the shell.
        std::string command = bare(line);
        // The printed path and its blank are replaced by the built program and a blank.
        command.replace(at, program.size(), MailShellQuote(COURSEHOST) + " ");
        const std::string out = F().Linux("road.out"), err = F().Linux("road.err");
        // Runs from the sandbox folder, so the road's relative account and file paths resolve
        // there.
        const std::string shell = "cd " + MailShellQuote(F().Linux()) + " && TZ=UTC VELMORA_REGISTRY_DIR=" +
                                  MailShellQuote(F().Linux("registry")) + " VELMORA_TEMP=" +
                                  MailShellQuote(F().Linux("temp")) + " " + command + " >" + MailShellQuote(out) + " 2>" +
                                  MailShellQuote(err);
        // Each command must succeed; its output and errors show with the line after a failure.
        EXPECT_EQ(std::system(shell.c_str()), 0) << line << "\n" << MailReadAll(out) << MailReadAll(err);
        ++run;
    }
    // The road has eight commands in all.
    EXPECT_EQ(run, 8);
    // Ann's mail went to the tutor over TLS.
    EXPECT_EQ(servers["smtp-tutor"]->File("mails/1.env"), "from ann@example.org\nto tutor@example.org\ntls yes\n");
    // The tutor's reply went to ann over TLS.
    EXPECT_EQ(servers["smtp-pupil"]->File("mails/1.env"), "from tutor@example.org\nto ann@example.org\ntls yes\n");
    // The road saves the received files into corrected/ and replies/, relative to the account
    // folder.
    EXPECT_EQ(F().Get("corrected/homework.txt"), "My homework.\n");
    EXPECT_EQ(F().Get("replies/corrections.txt"), "My corrections.\n");
}

// A message of 1,000 attached items, each of 235-odd bytes declaring 256 MiB,
// is received without inflating any: each declared size is refused against
// the setting ItemRatioLimit before anything past its header is
// decompressed, the message is kept as a plain message, and the receive
// says why.
TEST_F(MailCommandRoadTest, ItemPartsDeclaringTooMuchAreRefusedBeforeInflating)
{
    // Certificates first: ServerFolder copies them.
    MakeCerts();
    MailServer pop(ServerFolder("pop"), "pop3 tls pupil pw-Pupil");
    ASSERT_TRUE(pop.Started()) << "dovecot (scripts/install-deps)";
    F().MakeFolder("base");
    F().MakeFolder("temp");
    const std::string account = PupilPop3Account(pop.Port());
    // A field file's header declaring 256 MiB, zeros to that length, as an
    // item file stores it: one bzip2 stream and its length.
    constexpr unsigned kDeclared = 256u << 20;
    std::string part;
    {
        // Zero-initialised, so bzip2 uses its default memory functions.
        bz_stream z{};
        // bzip2 with 500 kB blocks, no diagnostic output and work factor 30.
        ASSERT_EQ(BZ2_bzCompressInit(&z, 5, 0, 30), BZ_OK);
        // The header's bytes are kept as given; its length is passed because it holds zero bytes.
        std::string header("AMS\0\x64\0\x16\0\0\0\x16\0\0\0", 14);
        // The declared size in four bytes, lowest first: 0x10000000 gives 00 00 00 10.
        for (int i = 0; i < 4; ++i) header += static_cast<char>(kDeclared >> (8 * i));
        // Four more zero bytes end the header.
        header += std::string(4, '\0');
        // 1 MiB of zeros is fed repeatedly; compressed data comes out 64 KiB at a time.
        std::vector<char> zeros(1 << 20, '\0'), out(1 << 16);
        // Feeds one buffer, or only finishes, and appends all output to part.
        const auto pump = [&](char* data, unsigned size, int action) {
            z.next_in = data;
            z.avail_in = size;
            // Loops until the input is taken (BZ_RUN) or the stream is ended (BZ_FINISH).
            for (int status = BZ_RUN_OK;;) {
                z.next_out = out.data();
                z.avail_out = static_cast<unsigned>(out.size());
                status = BZ2_bzCompress(&z, action);
                // Appends only the bytes produced in this call.
                part.append(out.data(), out.size() - z.avail_out);
                if (action == BZ_RUN ? z.avail_in == 0 : status == BZ_STREAM_END) break;
            }
        };
        pump(header.data(), static_cast<unsigned>(header.size()), BZ_RUN);
        // Zeros are fed until header and zeros together reach the declared size, so the stream
        // really inflates to 268435456 bytes.
        for (unsigned done = static_cast<unsigned>(header.size()); done < kDeclared;) {
            // The last chunk is shorter if less than 1 MiB remains.
            const unsigned n = std::min<unsigned>(static_cast<unsigned>(zeros.size()), kDeclared - done);
            pump(zeros.data(), n, BZ_RUN);
            done += n;
        }
        // Ends the stream; all its data is now in part.
        pump(nullptr, 0, BZ_FINISH);
        BZ2_bzCompressEnd(&z);
        // The length of the compressed stream, appended in four bytes, lowest first.
        const unsigned count = static_cast<unsigned>(part.size());
        for (int i = 0; i < 4; ++i) part += static_cast<char>(count >> (8 * i));
    }
    // Under 400 bytes storing 268435456, far past the 1000-to-1 ratio in the expected warning.
    ASSERT_LT(part.size(), 400u);
    CString encoded;
    // Base64 so the part can travel as an attachment of the mail.
    ASSERT_TRUE(Base64Encode(reinterpret_cast<const BYTE*>(part.data()), static_cast<DWORD>(part.size()), encoded));
    std::string message = "From: Tutor <tutor@example.org>\r\nSubject: bombs\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    // 1000 attachments named item1.am6 to item1000.am6, all with the same encoded part.
    for (int n = 1; n <= 1000; ++n)
        message += "--b\r\nContent-Type: application/octet-stream; name=\"item" + std::to_string(n) +
                   ".am6\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"item" +
                   std::to_string(n) + ".am6\"\r\n\r\n" + encoded.str() + "\r\n";
    // The closing boundary ends the multipart body.
    message += "--b--\r\n";
    std::ofstream(S("bombs.eml"), std::ios::binary) << message;
    ASSERT_TRUE(pop.Deliver(S("bombs.eml")));

    // The receive succeeds: the message itself is taken, only its attachments are not taken as
    // items.
    const MailRun run = Mail(account + " receive", "VELMORA_MAIL_PASSWORD=pw-Pupil");
    EXPECT_EQ(run.rc, 0) << run.err;
    EXPECT_EQ(run.out, "received: 1 new item(s)\n");
    // Only the first refused file is named; the count covers all 1000, and the size in the warning
    // is that of the stored part.
    EXPECT_EQ(run.err, "coursehost mail: warning: message 1 of pupil@127.0.0.1:" + std::to_string(pop.Port()) +
                           ": 1000 of its attached files are no item that can be taken (the first, item1.am6: it "
                           "declares 268435456 bytes, more than 1000 times the " + std::to_string(part.size()) +
                           " bytes it is stored in (setting ItemRatioLimit)): the message is kept as a plain message\n");
    // The message was deleted on the server.
    EXPECT_EQ(pop.Count(), 0);
    // No temporary file remains, so nothing was inflated there or left behind.
    EXPECT_TRUE(F().List("temp").empty()) << "no working copy is left";
    const MailRun listed = Mail(MailShellQuote(F().Linux("pupil.ini")) + " list");
    // The message is kept as type 23, a plain message.
    EXPECT_NE(listed.out.find("0  id 1  level 0  type 23  attributes 0x0001"), std::string::npos) << listed.out;
}

// A waiting item whose file is gone is not sent, and said so: it still
// waits, and the exit status says not everything went.
TEST_F(MailCommandRoadTest, ItemWithoutItsFileIsToldNotSent)
{
    F().MakeFolder("base");
    F().MakeFolder("temp");
    // Port 1 is named, but the send stops at the missing file before using it.
    const std::string account = SendAccount("pupil.ini", "pupil", 1);
    ASSERT_EQ(Mail(account + " write 'gone'").rc, 0);
    // The item file of position 0 is removed while the index still lists the item.
    ASSERT_EQ(std::remove(F().Linux("base/pupil/mailbox/~AT0.am6").c_str()), 0);
    const MailRun run = Mail(account + " send");
    EXPECT_EQ(run.rc, 1) << run.out << run.err;
    // The output names the missing item file rather than a server.
    EXPECT_EQ(run.out, "not sent: position 0, id 1: " + F().Linux("base/pupil/mailbox/~AT0.am6") +
                           ": the item file is missing\n")
        << run.err;
    // The item is still listed as waiting.
    EXPECT_NE(Mail(account + " list").out.find("attributes 0x0002"), std::string::npos);
}

}  // namespace
#endif

