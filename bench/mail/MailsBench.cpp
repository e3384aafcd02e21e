// The Mails exports end to end, folders on tmpfs, servers of
// scripts/mail-server on loopback over TLS (both sides trust the one bench CA): MailsSendMails of 100 ".mes" mails with an
// attachment of 100 KB to aiosmtpd beside Python's email and smtplib building
// and sending the same mails (a connection per mail); MailsReceiveMails of
// 100 such messages from dovecot beside poplib and email writing each part
// into a file and deleting the message. Each reference times its own work.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Base64.h"
#include "BenchSupport.h"
#include "CMailData.h"
#include "CMailDataArray.h"
#include "CxWcpString.h"
#include "MailBenchShell.h"
#include "MailAccounts.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

namespace fs = std::filesystem;

// Builds one shared fixture: two loopback servers, a 100 KB attachment file and a ready-made
// multipart message, with the library pointed at those servers. The rest of the code reads that
// fixture. On its first call, MailsRounds measures sending and then receiving, each over
// kMailsRounds rounds of ours and the Python reference, and keeps both results in static locals.
// The four benchmark functions therefore only report numbers already taken. In every round the
// setup (queue or delivery) runs outside the timed part, and our side's result is checked after it
// is timed.
constexpr int kMailCount = 100;
constexpr size_t kAttachmentBytes = 100 * 1024;
constexpr int kMailsRounds = 5;

// Holds the paths, ports and library setup shared by all rounds. ok stays false if a server fails
// to start, in which case the constructor returns early with both ports at zero and no mutex. It
// also stays false if the library rejects the server settings or the reception folder.
struct MailsServers {
    std::string servers;  // on disk
    std::string work;     // on tmpfs: queue, reception
    WORD smtp = 0;
    WORD pop3 = 0;
    HANDLE mutex = nullptr;
    bool ok = false;

    MailsServers()
    {
        // Both folders carry the process id, so two runs at once keep apart. The server files stay
        // on disk, while the queue, inbox and parts live under /dev/shm.
        servers = (fs::temp_directory_path() / ("velmora-mails-bench-" + std::to_string(::getpid()))).string();
        work = "/dev/shm/velmora-mails-bench-" + std::to_string(::getpid());
        fs::create_directories(servers);
        fs::create_directories(work);
        // Over TLS with the bench CA, on both sides.
        if (!MailBenchStartTls(servers + "/smtp", "smtp") || !MailBenchStartTls(servers + "/pop3", "pop3", "pupil s3cret"))
            return;
        // The start script leaves each chosen port in a file; std::stoi throws if that text is not
        // a number.
        smtp = static_cast<WORD>(std::stoi(MailBenchFileText(servers + "/smtp/port")));
        pop3 = static_cast<WORD>(std::stoi(MailBenchFileText(servers + "/pop3/port")));
        // The attachment: 100 KB of varied bytes; the received message carries it in base64.
        std::string bytes(kAttachmentBytes, '\0');
        // A fixed-seed linear congruential generator gives every run the same bytes; the cast
        // keeps bits 16 to 23 of each new state.
        unsigned x = 12345;
        for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
        // work.bin is the attachment that both our queue and the Python sender read.
        std::ofstream(work + "/work.bin", std::ios::binary) << bytes;
        CString encoded;
        (void)Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), encoded);
        // This template is what Deliver hands to the POP3 server once per mail. Its second part
        // decodes back to the 100 KB attachment that OursReceive checks by file size.
        std::ofstream(servers + "/message.eml", std::ios::binary)
            << "From: <tutor@bench.org>\r\nTo: <pupil@bench.org>\r\nSubject: reply\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed;\r\n\tboundary=\"BB\"\r\n\r\npreamble\r\n--BB\r\n"
               "Content-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\n\r\nWell done.\r\n\r\n--BB\r\n"
               "Content-Type: application/octet-stream;\r\n\tname=\"work.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment;\r\n\tfilename=\"work.bin\"\r\n\r\n"
            << encoded.str() << "\r\n--BB--\r\n";
        // The unnamed mutex is passed to MTAddNew here and released with MTRemove in the
        // destructor.
        mutex = CreateMutex(nullptr, FALSE, nullptr);
        MTAddNew(mutex);
        RegisterMailMessages();
        // Both server entries point at loopback with the ports read above. Received mails go to
        // the inbox folder that Deliver empties before each round.
        ok = MailsUseSMTP_POP("127.0.0.1", pop3, "pupil", "s3cret", "127.0.0.1", smtp, CxWcpString("Pupil", 1252), nullptr, 0) &&
             MailsSetReceptionDirectory(UnmapPath(work + "/inbox"));
    }
    // Runs at program exit, since the fixture is a function-local static. Errors from stopping the
    // servers or removing the folders are ignored.
    ~MailsServers()
    {
        (void)MTRemove();
        (void)MailBenchShell(MailBenchServerScript() + " stop " + MailBenchQuoted(servers + "/smtp"));
        (void)MailBenchShell(MailBenchServerScript() + " stop " + MailBenchQuoted(servers + "/pop3"));
        std::error_code ec;
        fs::remove_all(servers, ec);
        fs::remove_all(work, ec);
    }

    // The queue of ".mes" mails, made anew.
    bool MakeQueue() const
    {
        std::error_code ec;
        fs::remove_all(work + "/queue", ec);
        for (int i = 0; i < kMailCount; ++i) {
            CMailData mail;
            mail.SetFromAddress("pupil@bench.org");
            mail.AddTo("tutor@bench.org");
            mail.SetSubject("work");
            mail.SetMessage("My work.\n");
            if (!mail.AddAttachment(UnmapPath(work + "/work.bin")) || !mail.WriteMesFile(UnmapPath(work + "/queue")))
                return false;
        }
        return true;
    }
    // Puts kMailCount copies of the template into the POP3 mailbox in one script call. Before that
    // it empties the inbox our receiver writes to and the parts folder the Python reference writes
    // to.
    bool Deliver() const
    {
        std::string files;
        for (int i = 0; i < kMailCount; ++i) files += " " + MailBenchQuoted(servers + "/message.eml");
        std::error_code ec;
        fs::remove_all(work + "/inbox", ec);
        fs::remove_all(work + "/parts", ec);
        fs::create_directories(work + "/inbox");
        fs::create_directories(work + "/parts");
        return MailBenchShell(MailBenchServerScript() + " deliver " + MailBenchQuoted(servers + "/pop3") + files);
    }
    // Runs a script whose only output is its elapsed time and returns that number in seconds, or
    // -1 when the shell command fails. std::stod throws if the output is not a number.
    double Python(const std::string& program) const
    {
        const std::string path = work + "/reference.py";
        std::ofstream(path) << program;
        const std::string out = work + "/reference.out";
        if (!MailBenchShell("/usr/bin/python3 " + MailBenchQuoted(path) + " > " + MailBenchQuoted(out))) return -1;
        return std::stod(MailBenchFileText(out));
    }
};

// Built on first use, so the servers start only when a mail benchmark first runs; torn down at
// exit.
MailsServers& TheMailsServers()
{
    static MailsServers servers;
    return servers;
}

// Only MailsSendMails is timed; the queue is written before the clock starts and the emptiness
// check runs after it stops.
double OursSend(const MailsServers& s)
{
    BENCH_EXPECT(s.MakeQueue(), "mails: the queue could not be written");
    const double seconds = BenchSeconds([&] { BENCH_EXPECT(MailsSendMails(UnmapPath(s.work + "/queue")), "mails: a send failed"); });
    BENCH_EXPECT(fs::is_empty(s.work + "/queue"), "mails: the queue was not emptied");
    return seconds;
}

// The prelude from MailBenchPythonContext provides the ctx used for STARTTLS. The clock starts
// after the imports and covers building, attaching and sending each mail on its own connection.
double RefSend(const MailsServers& s)
{
    return s.Python(MailBenchPythonContext() + "import smtplib, time\n"
                    "from email.message import EmailMessage\n"
                    "start = time.perf_counter()\n"
                    "for i in range(" + std::to_string(kMailCount) + "):\n"
                    "    m = EmailMessage()\n"
                    "    m['From'] = 'pupil@bench.org'\n"
                    "    m['To'] = 'tutor@bench.org'\n"
                    "    m['Subject'] = 'work'\n"
                    "    m.set_content('My work.\\n')\n"
                    "    with open(" + MailBenchQuoted(s.work + "/work.bin") + ", 'rb') as f:\n"
                    "        m.add_attachment(f.read(), maintype='application', subtype='octet-stream', filename='work.bin')\n"
                    "    c = smtplib.SMTP('127.0.0.1', " + std::to_string(s.smtp) + ")\n"
                    "    c.starttls(context=ctx)\n"
                    "    c.send_message(m)\n"
                    "    c.quit()\n"
                    "print(time.perf_counter() - start)\n");
}

// Only MailsReceiveMails is timed. The size check reads the attachment copy at index 1 of the
// first mail, and the GetSize guard keeps GetAt(0) from running on an empty array.
double OursReceive(const MailsServers& s)
{
    BENCH_EXPECT(s.Deliver(), "mails: delivery failed");
    CMailDataArray mails;
    const double seconds = BenchSeconds([&] { BENCH_EXPECT(MailsReceiveMails(&mails), "mails: the receive failed"); });
    BENCH_EXPECT(mails.GetSize() == kMailCount, "mails: not every message was received");
    BENCH_EXPECT(mails.GetSize() > 0 && fs::file_size(std::string(MapPath(mails.GetAt(0)->GetAttachmentCopy(1)))) ==
                                            kAttachmentBytes,
                 "mails: the attachment differs");
    return seconds;
}

// Delivery runs before the script starts. The reference clock therefore covers login, retrieval,
// writing every non-multipart part to parts/<message>_<index> and deleting each message.
double RefReceive(const MailsServers& s)
{
    BENCH_EXPECT(s.Deliver(), "mails: delivery failed");
    return s.Python(MailBenchPythonContext() + "import poplib, time, email, os\n"
                    "start = time.perf_counter()\n"
                    "c = poplib.POP3('127.0.0.1', " + std::to_string(s.pop3) + ")\n"
                    "c.stls(context=ctx)\n"
                    "c.user('pupil')\n"
                    "c.pass_('s3cret')\n"
                    "n = c.stat()[0]\n"
                    "for i in range(1, n + 1):\n"
                    "    m = email.message_from_bytes(b'\\r\\n'.join(c.retr(i)[1]))\n"
                    "    for k, part in enumerate(m.walk()):\n"
                    "        if part.is_multipart(): continue\n"
                    "        with open(os.path.join(" + MailBenchQuoted(s.work + "/parts") + ", '%d_%d' % (i, k)), 'wb') as f:\n"
                    "            f.write(part.get_payload(decode=True))\n"
                    "    c.dele(i)\n"
                    "c.quit()\n"
                    "print(time.perf_counter() - start)\n");
}

// The first call builds both static results, sending first, whichever direction is asked for;
// later calls only return them. If the servers did not start, a placeholder of one second per side
// is returned after the failed expectation. A reference time of zero or less is replaced by 1.0 in
// the same way.
const BenchRounds& MailsRounds(bool receive)
{
    static const auto measure = [](bool r) {
        MailsServers& s = TheMailsServers();
        BENCH_EXPECT(s.ok, "mails: the servers did not start (scripts/install-deps)");
        if (!s.ok) return BenchRounds{{1.0}, {1.0}};
        return TimeRounds([&] { return r ? OursReceive(s) : OursSend(s); },
                          [&] {
                              const double seconds = r ? RefReceive(s) : RefSend(s);
                              BENCH_EXPECT(seconds > 0, "mails: the Python reference failed");
                              return seconds > 0 ? seconds : 1.0;
                          },
                          kMailsRounds);
    };
    static const BenchRounds sending = measure(false);
    static const BenchRounds receiving = measure(true);
    return receive ? receiving : sending;
}

// Each pair reports the same stored rounds, once for our side and once for the reference. The last
// argument is 1.0 for sending and 0.7 for receiving.
void OursSendMails(benchmark::State& state) { ReportRounds(state, MailsRounds(false), true, 1.0); }
void RefSendMails(benchmark::State& state) { ReportRounds(state, MailsRounds(false), false, 1.0); }
void OursReceiveMails(benchmark::State& state) { ReportRounds(state, MailsRounds(true), true, 0.7); }
void RefReceiveMails(benchmark::State& state) { ReportRounds(state, MailsRounds(true), false, 0.7); }

}  // namespace

// One iteration with manual time: the reported numbers come from the stored rounds, not from
// timing the function body.
BENCHMARK(OursSendMails)->Name("ours/mails_send_100_mes_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefSendMails)->Name("ref/mails_send_100_mes_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OursReceiveMails)->Name("ours/mails_receive_100_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefReceiveMails)->Name("ref/mails_receive_100_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
