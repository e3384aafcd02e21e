// The mailbox exports, in turns with their references:
// - PostbridgeReceiveMails of 100 item mails from dovecot (scripts/mail-server)
//   into a mailbox on tmpfs, beside Python's poplib, email and bz2 fetching each
//   message, taking its item out, decompressing it into a file and deleting the
//   message (goal 1.2);
// - opening a mailbox of 2,000 items and listing each (id, entry, attributes,
//   date) beside twice the time of 1,000: the ratio times 2 is the growth
//   (goal 2.2, linear). Folders on tmpfs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Base64.h"
#include "BenchSupport.h"
#include "CMailBox.h"
#include "CMailItemHeader.h"
#include "CMailItemMessage.h"
#include "MailBenchShell.h"
#include "MailsSession.h"
#include "PathMap.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItemMails = 100;

// The session of the bench thread, once.
void BoxSession()
{
    // The lambda runs once per process and passes a new unnamed mutex from CreateMutex to MTAddNew
    // before any Postbridge call.
    static const bool made = [] {
        MTAddNew(CreateMutex(nullptr, FALSE, nullptr));
        return true;
    }();
    (void)made;
}

struct ItemServer {
    std::string servers;  // on disk
    std::string work;     // on tmpfs: the mailbox and the reference's output
    WORD pop3 = 0;
    // True only when dovecot runs, the item mail is written and the POP source is added.
    bool ok = false;

    ItemServer()
    {
        // Server data goes on disk under the temp folder and working files under /dev/shm, both
        // named with the process id.
        servers = (fs::temp_directory_path() / ("velmora-box-bench-" + std::to_string(::getpid()))).string();
        work = "/dev/shm/velmora-box-bench-" + std::to_string(::getpid());
        fs::create_directories(servers);
        fs::create_directories(work);
        // Over TLS with the bench CA, on both sides.
        if (!MailBenchStartTls(servers + "/pop3", "pop3", "tutor s3cret")) return;
        pop3 = static_cast<WORD>(std::stoi(MailBenchFileText(servers + "/pop3/port")));
        // A learner's mail item with 20 KB of text, as the learner's mailbox sends it.
        const std::string item = work + "/mail.am6";
        {
            CMailItem mail;
            CMailItemHeader header;
            header.m_ItemId = 1;
            CMailItemMessage message;
            message.m_DisplayName = CxWcpString("Lesson 3", 1252);
            std::string text;
            // Sentences are added until the text reaches at least 20,000 characters.
            for (int i = 0; text.size() < 20000; ++i) text += "The learner wrote sentence " + std::to_string(i) + ". ";
            message.m_MessageText = CxWString(text.c_str(), 1252);
            // If any step of writing the item fails, ok stays false and no POP source is
            // registered.
            if (!mail.Open(UnmapPath(item), false, true) || !SetMessageType(mail, MAIL_TYPE_LEARNER) ||
                !header.Write(mail) || !message.Write(mail) || !mail.Close())
                return;
        }
        const std::string bytes = MailBenchFileText(item);
        CString encoded;
        (void)Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), encoded);
        std::string wrapped;
        // Cut into lines of at most 76 characters, the MIME limit for base64 bodies, each ending
        // in CR LF; 1,000 characters give 13 full lines and one of 12.
        for (int at = 0; at < encoded.GetLength(); at += 76) wrapped += encoded.Mid(at, 76).str() + "\r\n";
        // A multipart mail with an empty text part and the item as the base64 attachment ~AT0.am6.
        std::ofstream(servers + "/message.eml", std::ios::binary)
            << "From: <pupil@bench.org>\r\nTo: <tutor@bench.org>\r\nSubject: \r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed;\r\n\tboundary=\"BB\"\r\n\r\nThis is a multi-part message in MIME format.\r\n"
               "--BB\r\nContent-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n\r\n\r\n"
               "--BB\r\nContent-Type: application/octet-stream;\r\n\tname=\"~AT0.am6\"\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment;\r\n\tfilename=\"~AT0.am6\"\r\n\r\n"
            << wrapped << "\r\n--BB--\r\n";
        BoxSession();
        // The receive later fetches from this server, on the port read above, as user tutor.
        PostbridgeAddProtocolPopIn("127.0.0.1", pop3, "tutor", "s3cret");
        ok = true;
    }
    // Stops dovecot, then removes the disk folder and the tmpfs folder, ignoring errors.
    ~ItemServer()
    {
        (void)MailBenchShell(MailBenchServerScript() + " stop " + MailBenchQuoted(servers + "/pop3"));
        std::error_code ec;
        fs::remove_all(servers, ec);
        fs::remove_all(work, ec);
    }
    bool Deliver() const
    {
        std::string files;
        for (int i = 0; i < kItemMails; ++i) files += " " + MailBenchQuoted(servers + "/message.eml");
        std::error_code ec;
        // The mailbox and the reference's items are cleared and 100 fresh messages delivered, so
        // every run of either side starts from the same state.
        fs::remove_all(work + "/base", ec);
        fs::remove_all(work + "/items", ec);
        fs::create_directories(work + "/items");
        return MailBenchShell(MailBenchServerScript() + " deliver " + MailBenchQuoted(servers + "/pop3") + files);
    }
};

ItemServer& TheItemServer()
{
    static ItemServer server;
    return server;
}

double OursReceive(ItemServer& s)
{
    // Delivery and opening the mailbox are untimed; only PostbridgeReceiveMails is timed.
    BENCH_EXPECT(s.Deliver(), "mailbox: delivery failed");
    // The library's temporary folder on tmpfs too, for the time of the receive.
    const MailBenchScopedVariable temporary("VELMORA_TEMP", s.work + "/temp");
    BENCH_EXPECT(PostbridgeOpenMailBox(UnmapPath(s.work + "/base"), "tutor"), "mailbox: cannot open");
    const double seconds = BenchSeconds([] { BENCH_EXPECT(PostbridgeReceiveMails(), "mailbox: the receive failed"); });
    LONG count = 0;
    while (PostbridgeGetItemAtIndex(count)) ++count;
    BENCH_EXPECT(count == kItemMails, "mailbox: not every item was received");
    BENCH_EXPECT(PostbridgeGetMessageType(0) == MAIL_TYPE_LEARNER, "mailbox: the item differs");
    return seconds;
}

double RefReceive(ItemServer& s)
{
    BENCH_EXPECT(s.Deliver(), "mailbox: delivery failed");
    const std::string path = s.work + "/reference.py";
    // The preamble defines ctx, trusting only the bench CA. Each message is joined back with CR LF
    // and parsed. Each part with a file name is base64-decoded, has its last 4 bytes dropped
    // before bz2.decompress, and is written as N.am6 in items. The message is then deleted on the
    // server.
    std::ofstream(path) << MailBenchPythonContext() + "import poplib, time, email, bz2, os\n"
                           "start = time.perf_counter()\n"
                           "c = poplib.POP3('127.0.0.1', " + std::to_string(s.pop3) + ")\n"
                           "c.stls(context=ctx)\n"
                           "c.user('tutor')\n"
                           "c.pass_('s3cret')\n"
                           "n = c.stat()[0]\n"
                           "for i in range(1, n + 1):\n"
                           "    m = email.message_from_bytes(b'\\r\\n'.join(c.retr(i)[1]))\n"
                           "    for part in m.walk():\n"
                           "        if part.get_filename():\n"
                           "            data = part.get_payload(decode=True)\n"
                           "            with open(os.path.join(" + MailBenchQuoted(s.work + "/items") + ", '%d.am6' % i), 'wb') as f:\n"
                           "                f.write(bz2.decompress(data[:-4]))\n"
                           "    c.dele(i)\n"
                           "c.quit()\n"
                           "print(time.perf_counter() - start)\n";
    const std::string out = s.work + "/reference.out";
    // A failed script counts as 1.0 seconds with the expectation failed, so the rounds keep a
    // value.
    if (!MailBenchShell("/usr/bin/python3 " + MailBenchQuoted(path) + " > " + MailBenchQuoted(out))) {
        BENCH_EXPECT(false, "mailbox: the Python reference failed");
        return 1.0;
    }
    // Only the last message's file, 100.am6, is checked, as a sign the loop reached the end.
    BENCH_EXPECT(fs::exists(s.work + "/items/" + std::to_string(kItemMails) + ".am6"), "mailbox: Python took no item out");
    return std::stod(MailBenchFileText(out));
}

BenchRounds ReceiveRounds()
{
    ItemServer& s = TheItemServer();
    BENCH_EXPECT(s.ok, "mailbox: dovecot did not start (scripts/install-deps)");
    // Without a server each side gets a single round of 1.0.
    if (!s.ok) return BenchRounds{{1.0}, {1.0}};
    return TimeRounds([&] { return OursReceive(s); }, [&] { return RefReceive(s); }, 5);
}

// A folder on tmpfs, removed at the end.
fs::path ListingFolder()
{
    static const fs::path path = [] {
        const fs::path p = "/dev/shm/velmora-box-listing-" + std::to_string(::getpid());
        fs::create_directories(p);
        // atexit takes a plain function pointer, so the lambda captures nothing and rebuilds the
        // path from the process id.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all("/dev/shm/velmora-box-listing-" + std::to_string(::getpid()), ec);
        });
        return p;
    }();
    return path;
}

// The user of a mailbox of n entries in threads of three.
std::string ListingMailbox(DWORD n)
{
    const std::string user = "user" + std::to_string(n);
    const fs::path folder = ListingFolder() / user / "mailbox";
    // Built once per run; later rounds find the folder on disk and reuse it.
    if (fs::exists(folder)) return user;
    CMailBox box;
    BENCH_EXPECT(box.LoadIndex(UnmapPath(folder.string()), false, 10, 10), "listing: cannot make " + user);
    CMailItemList& list = box.GetItemList();
    // All entries are unread, with ids from 1 to n, and the listing reads each of them back.
    for (DWORD i = 0; i < n; ++i) {
        auto entry = std::make_unique<CMailBoxEntry>();
        entry->m_FileName.Format("~AT%lu.am6", static_cast<unsigned long>(i));
        entry->m_DisplayName = CxWcpString("Lesson", 1252);
        entry->m_Level = static_cast<BYTE>(i % 3);
        entry->m_MessageType = 20 + i % 2;
        entry->m_Attributes = CMailBoxEntry::ATTR_UNREAD;
        entry->m_Descriptors.Add("3|tutor");
        list.m_Ids.Add(i + 1);
        list.m_Items.push_back(std::move(entry));
    }
    BENCH_EXPECT(box.SaveIndex(), "listing: save " + user);
    return user;
}

double OpenAndList(const std::string& user, LONG expected)
{
    BoxSession();
    LONG count = 0;
    // The timing covers opening the mailbox and listing it. count lives outside the lambda, so the
    // check below sees it.
    const double seconds = BenchSeconds([&] {
        BENCH_EXPECT(PostbridgeOpenMailBox(UnmapPath(ListingFolder().string()), user.c_str()), "listing: open");
        unsigned long sum = 0;
        for (const CMailBoxEntry* entry; (entry = PostbridgeGetItemAtIndex(count)) != nullptr; ++count)
            sum += static_cast<unsigned long>(PostbridgeGetItemIdAtIndex(count)) + PostbridgeGetItemAttributes(count) +
                   static_cast<unsigned long>(PostbridgeGetDate(count).GetTime()) + entry->m_Level;
        // The sum goes to DoNotOptimize, so the calls whose results it adds up are not optimized
        // away.
        benchmark::DoNotOptimize(sum);
    });
    BENCH_EXPECT(count == expected, "listing: entries of " + user);
    return seconds;
}

BenchRounds ListingRounds()
{
    const std::string large = ListingMailbox(2000);
    const std::string small = ListingMailbox(1000);
    // Compares 2,000 entries against twice 1,000, as the index benchmarks do; equal sides mean the
    // listing grows linearly.
    return TimeRounds([&] { return OpenAndList(large, 2000); }, [&] { return 2 * OpenAndList(small, 1000); });
}

// Registers the receive and listing benchmarks during static initialization, each with its own
// number.
[[maybe_unused]] const bool registered = [] {
    RegisterRounds("PostbridgeReceiveMails_100_items", 1.2, ReceiveRounds);
    RegisterRounds("OpenAndList2000_vs_2x1000", 1.1, ListingRounds);
    return true;
}();

}  // namespace
