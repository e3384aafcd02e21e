// The SMTP and POP3 clients against the servers of scripts/mail-server
// (aiosmtpd and dovecot on loopback, over STARTTLS and STLS with a test CA, as
// the real servers are spoken to), beside Python's smtplib and poplib doing
// the same dialogue, TLS included, with the same servers in the same run:
// 100 small mails and one of 1 MB sent; 100 messages of 100 KB fetched with
// LIST and RETR. Each reference times its own work (interpreter start left out).
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "CPop3Client.h"
#include "CSmtpClient.h"
#include "MailAccounts.h"
#include "MailBenchShell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measure also runs one warm-up round before these, so each side runs ten times and nine of those
// times are kept.
constexpr int kRounds = 9;
constexpr int kSmallMails = 100;
constexpr int kMessages = 100;
constexpr size_t kMessageBytes = 100 * 1024;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Wraps s in single quotes as one shell word, and each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's gives 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// std::system gives -1 when no shell could be started, and WIFEXITED is false when the command
// died by a signal, so only a normal exit with status 0 counts.
bool Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Script() { return Quote(std::string(VELMORA_SOURCE_DIR) + "/scripts/mail-server"); }

// A text of lines, size bytes, CR LF line ends.
std::string Lines(size_t size, char fill)
{
    // The text starts with an 18-byte header and grows by 72-byte lines until it reaches size. For
    // 2000 that is 28 lines and 2034 bytes, which are cut below to 1998 and closed with CR LF for
    // exactly 2000. size must be at least 2.
    std::string text = "Subject: bench\r\n\r\n";
    while (text.size() < size) text += std::string(70, fill) + "\r\n";
    // The cut can fall inside a line, so the last line may be shorter, but it still ends in CR LF.
    text.resize(size - 2);
    return text + "\r\n";
}

// The servers, made once; a folder on disk.
struct Servers {
    // Named with the process id so two runs at once keep apart; the servers live in its smtp and
    // pop3 subfolders.
    std::string folder;
    WORD smtp = 0;
    WORD pop3 = 0;
    std::string smallMail;
    std::string bigMail;
    std::string message;
    std::string ca;
    bool ok = false;

    Servers()
    {
        folder = (fs::temp_directory_path() / ("velmora-mail-bench-" + std::to_string(::getpid()))).string();
        fs::create_directories(folder);
        smallMail = Lines(2000, 's');
        bigMail = Lines(1 << 20, 'b');
        message = Lines(kMessageBytes, 'm');
        // One test CA signs both servers; both sides trust it alone.
        ca = MailBenchCertificates();
        // If either server fails to start, the constructor stops here, leaving ok false and both
        // ports 0.
        if (!MailBenchStartTls(folder + "/smtp", "smtp") || !MailBenchStartTls(folder + "/pop3", "pop3", "pupil s3cret"))
            return;
        // The script writes each server's port as decimal text into a file named port in that
        // server's folder.
        smtp = static_cast<WORD>(std::stoi(ReadAll(folder + "/smtp/port")));
        pop3 = static_cast<WORD>(std::stoi(ReadAll(folder + "/pop3/port")));
        std::ofstream(folder + "/message.eml", std::ios::binary) << message;
        std::string files;
        // The same file is named kMessages times, so the mailbox holds 100 identical messages of
        // 102,400 bytes.
        for (int i = 0; i < kMessages; ++i) files += " " + Quote(folder + "/message.eml");
        ok = Run(Script() + " deliver " + Quote(folder + "/pop3") + files);
        // These files feed the Python references, which read the body from disk before starting
        // their clock; our client sends the copies held in memory.
        std::ofstream(folder + "/small.eml", std::ios::binary) << smallMail;
        std::ofstream(folder + "/big.eml", std::ios::binary) << bigMail;
    }
    // Stops both servers whether or not they started, ignoring the result, then removes the folder
    // with the error_code form, which does not throw.
    ~Servers()
    {
        (void)Run(Script() + " stop " + Quote(folder + "/smtp"));
        (void)Run(Script() + " stop " + Quote(folder + "/pop3"));
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Servers& TheServers()
{
    // Made on the first call, which comes from the first Measure, and torn down at program exit,
    // so every benchmark shares the same servers.
    static Servers servers;
    return servers;
}

// Runs a Python reference that prints its own seconds; -1 on failure.
double RunPython(const Servers& s, const std::string& program)
{
    // Every reference overwrites the same script and output files, so references must run one at a
    // time.
    const std::string path = s.folder + "/reference.py";
    std::ofstream(path) << program;
    const std::string out = s.folder + "/reference.out";
    if (!Run("/usr/bin/python3 " + Quote(path) + " > " + Quote(out))) return -1;
    return std::stod(ReadAll(out));
}

double OursSmtp(const Servers& s, const std::string& body, int count)
{
    // The clock covers making the client, connecting, every mail and QUIT; the check below is
    // outside it. ok short-circuits, so the first failed send ends the loop and skips QUIT.
    const auto start = Clock::now();
    CSmtpClient client(nullptr, nullptr, nullptr);
    bool ok = client.Connect("127.0.0.1", s.smtp);
    for (int i = 0; ok && i < count; ++i) ok = client.SendMail("pupil@bench.org", "tutor@bench.org", body.c_str());
    ok = ok && client.Quit();
    const double seconds = Since(start);
    BENCH_EXPECT(ok, "smtp: ours failed with error " + std::to_string(client.GetLastError()));
    return seconds;
}

double RefSmtp(const Servers& s, const std::string& file, int count)
{
    // The timing covers connect, EHLO, STARTTLS with a context trusting only the bench CA, the
    // second EHLO after TLS, every send and QUIT.
    return RunPython(s, "import smtplib, ssl, time\n"
                        "body = open(" + Quote(file) + ", 'rb').read()\n"
                        "start = time.perf_counter()\n"
                        "c = smtplib.SMTP('127.0.0.1', " + std::to_string(s.smtp) + ")\n"
                        "c.ehlo()\n"
                        "c.starttls(context=ssl.create_default_context(cafile=" + Quote(s.ca) + "))\n"
                        "c.ehlo()\n"
                        "for i in range(" + std::to_string(count) + "):\n"
                        "    c.sendmail('pupil@bench.org', ['tutor@bench.org'], body)\n"
                        "c.quit()\n"
                        "print(time.perf_counter() - start)\n");
}

double OursPop3(const Servers& s)
{
    const auto start = Clock::now();
    CPop3Client client;
    bool ok = client.Login("127.0.0.1", s.pop3, "pupil", "s3cret");
    WORD count = 0;
    ok = ok && client.Stat(count) && count == kMessages;
    size_t bytes = 0;
    for (WORD i = 1; ok && i <= count; ++i) {
        CString message;
        ok = client.Retrieve(i, message);
        bytes += static_cast<size_t>(message.GetLength());
    }
    ok = ok && client.Quit();
    const double seconds = Since(start);
    BENCH_EXPECT(ok, "pop3: ours failed with error " + std::to_string(client.GetLastError()));
    // Each retrieved message must be 3 bytes longer than the 102,400 delivered, that is 102,403
    // bytes each and 10,240,300 for all 100.
    BENCH_EXPECT(bytes == kMessages * (kMessageBytes + 3), "pop3: ours got other messages");
    return seconds;
}

double RefPop3(const Servers& s)
{
    return RunPython(s, "import poplib, ssl, time\n"
                        "start = time.perf_counter()\n"
                        "c = poplib.POP3('127.0.0.1', " + std::to_string(s.pop3) + ")\n"
                        "c.stls(context=ssl.create_default_context(cafile=" + Quote(s.ca) + "))\n"
                        "c.user('pupil')\n"
                        "c.pass_('s3cret')\n"
                        "n = c.stat()[0]\n"
                        "for i in range(1, n + 1):\n"
                        "    c.list(i)\n"
                        "    c.retr(i)\n"
                        "c.quit()\n"
                        "print(time.perf_counter() - start)\n");
}

enum class Work { SmallMails, BigMail, Fetch };

BenchRounds Measure(Work work)
{
    Servers& s = TheServers();
    // With no servers each side gets one dummy round of 1.0, so the reports still have a value;
    // the failed expectation records the fault.
    BENCH_EXPECT(s.ok, "mail: the servers did not start (scripts/install-deps)");
    BenchRounds r;
    if (!s.ok) {
        r.ours = r.ref = {1.0};
        return r;
    }
    // Round -1 warms up the servers and caches and is not kept.
    for (int round = -1; round < kRounds; ++round) {
        auto ours = [&] {
            switch (work) {
            case Work::SmallMails: return OursSmtp(s, s.smallMail, kSmallMails);
            case Work::BigMail: return OursSmtp(s, s.bigMail, 1);
            case Work::Fetch: return OursPop3(s);
            }
            return -1.0;
        };
        auto ref = [&] {
            switch (work) {
            case Work::SmallMails: return RefSmtp(s, s.folder + "/small.eml", kSmallMails);
            case Work::BigMail: return RefSmtp(s, s.folder + "/big.eml", 1);
            case Work::Fetch: return RefPop3(s);
            }
            return -1.0;
        };
        double o, f;
        // Even rounds run ours first and odd rounds the reference first, so neither side always
        // follows the other. In C++ -1 % 2 is -1, so the warm-up runs the reference first.
        if (round % 2 == 0) {
            o = ours();
            f = ref();
        } else {
            f = ref();
            o = ours();
        }
        BENCH_EXPECT(f > 0, "mail: the Python reference failed");
        if (round < 0) continue;  // warming up
        r.ours.push_back(o);
        // A failed reference (-1) is stored as 1.0 so later ratios stay finite; the expectation
        // above has already reported it.
        r.ref.push_back(f > 0 ? f : 1.0);
    }
    return r;
}

// All three statics sit in one function, so the first call measures all three kinds of work,
// small, big, then fetch, whichever it asked for. Later calls return the stored rounds.
const BenchRounds& Rounds(Work work)
{
    static const BenchRounds small = Measure(Work::SmallMails);
    static const BenchRounds big = Measure(Work::BigMail);
    static const BenchRounds fetch = Measure(Work::Fetch);
    return work == Work::SmallMails ? small : work == Work::BigMail ? big : fetch;
}

void OursSmall(benchmark::State& state) { ReportRounds(state, Rounds(Work::SmallMails), true, 1.05); }
void RefSmall(benchmark::State& state) { ReportRounds(state, Rounds(Work::SmallMails), false, 1.05); }
void OursBig(benchmark::State& state) { ReportRounds(state, Rounds(Work::BigMail), true, 1.05); }
void RefBig(benchmark::State& state) { ReportRounds(state, Rounds(Work::BigMail), false, 1.05); }
void OursFetch(benchmark::State& state) { ReportRounds(state, Rounds(Work::Fetch), true, 0.8); }
void RefFetch(benchmark::State& state) { ReportRounds(state, Rounds(Work::Fetch), false, 0.8); }

}  // namespace

// With Iterations(1) and manual time, each benchmark runs once and reports the time ReportRounds
// sets, not how long the call took; for the first call that includes all the measuring.
BENCHMARK(OursSmall)->Name("ours/smtp_100_mails_of_2_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefSmall)->Name("ref/smtp_100_mails_of_2_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OursBig)->Name("ours/smtp_1_mail_of_1_MB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefBig)->Name("ref/smtp_1_mail_of_1_MB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OursFetch)->Name("ours/pop3_list_retr_100_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefFetch)->Name("ref/pop3_list_retr_100_of_100_KB")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
