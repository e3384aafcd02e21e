// Mailbox storage, in folders on disk beside the bench program, in turns:
// - CompressItemFile of a 5 MB item beside libbz2's BZ2_bzBuffToBuffCompress
//   with the same block size and work factor, the file read whole and the
//   result saved as safely (written, flushed, renamed over the old one);
// - DecompressItemFile of that item beside BZ2_bzBuffToBuffDecompress, the
//   result written as a file;
// - LoadIndex and SaveIndex of a Mailbox.inv of 20,000 entries beside twice
//   the time of 10,000: the ratio times 2 is the growth (goal 2.2, linear).
#include <bzlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CMailBox.h"
#include "ItemCompression.h"
#include "PathMap.h"

namespace {

namespace fs = std::filesystem;

// A folder beside the program (its build tree is on disk), removed at the end.
struct MailboxBenchFolder {
    // Found through /proc/self/exe, so the folder sits beside the bench program, and the process
    // id keeps concurrent runs apart. The member is made before the constructor body creates the
    // directories.
    fs::path path = fs::read_symlink("/proc/self/exe").parent_path() / ("mailbox-bench-" + std::to_string(::getpid()));
    MailboxBenchFolder() { fs::create_directories(path); }
    // remove_all with an error_code does not throw, so a failed removal at exit is ignored.
    ~MailboxBenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

MailboxBenchFolder& Folder()
{
    static MailboxBenchFolder folder;
    return folder;
}

// A file in the bench folder, passed through UnmapPath into the CString the library's file calls
// take.
CString Win(const std::string& name) { return UnmapPath((Folder().path / name).string()); }

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An item's worth of mail text: words drawn from a small vocabulary, with
// some binary runs, about 3:1 for bzip2.
std::string ItemBytes(size_t n)
{
    static const char* words[] = {"the ", "learner ", "wrote ", "exercise ", "tutor ", "reply ", "lesson ",
                                  "grammar ", "verb ", "una ", "parola ", "\r\n", "score ", "7 ", "3.5 "};
    std::string s;
    s.reserve(n);
    // A fixed seed with the xorshift steps 13, 17, 5 gives the same bytes on every run, so both
    // sides compress identical input each round.
    unsigned x = 12345;
    while (s.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // About one step in 97 adds a 64-byte run built from shifted copies of x instead of a
        // word.
        if (x % 97 == 0)
            for (int i = 0; i < 64; ++i) s += static_cast<char>(x >> (i % 24));
        else
            s += words[x % 15];
    }
    // The last word or run can overshoot, so the text is cut to exactly n bytes.
    s.resize(n);
    return s;
}

// Uses a single write call, and a short write counts as a failure just like an error. flush adds
// an fsync, for the saves timed as safe.
void WriteFile(const fs::path& path, const std::string& bytes, bool flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (flush && ::fsync(fd) != 0))
        BenchMismatch("cannot write " + path.string());
    ::close(fd);
}

constexpr size_t kItemBytes = 5 * 1000 * 1000;

// The source is written once, outside the timing. Ours goes from item.src to ours.am6, and the
// reference reads the same file whole.
BenchRounds CompressRounds()
{
    const std::string source = ItemBytes(kItemBytes);
    WriteFile(Folder().path / "item.src", source, false);
    return TimeRounds(
        [] {
            return BenchSeconds([] {
                BENCH_EXPECT(CompressItemFile(Win("item.src"), Win("ours.am6"), kItemBufferSize), "compress");
            });
        },
        [] {
            return BenchSeconds([] {
                const std::string in = ReadWhole(Folder().path / "item.src");
                // The output room is the input plus 1% plus 600 bytes, libbz2's bound for a
                // worst-case compression: 5,050,600 bytes here.
                std::string out(in.size() + in.size() / 100 + 600, '\0');
                unsigned length = static_cast<unsigned>(out.size());
                // 5 is the block size in units of 100,000 bytes, 0 the verbosity and 30 the work
                // factor.
                BENCH_EXPECT(BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(in.data()),
                                                      static_cast<unsigned>(in.size()), 5, 0, 30) == BZ_OK,
                             "libbz2 compress");
                out.resize(length);
                // Written to ref.tmp, flushed, then renamed over ref.bz2; a POSIX rename replaces
                // the old file in one step.
                WriteFile(Folder().path / "ref.tmp", out, true);
                fs::rename(Folder().path / "ref.tmp", Folder().path / "ref.bz2");
            });
        });
}

BenchRounds DecompressRounds()
{
    // Run alone, this benchmark finds no compressed files. CompressRounds is run for the files it
    // leaves, item.src, ours.am6 and ref.bz2, and its times are dropped.
    if (!fs::exists(Folder().path / "ours.am6")) (void)CompressRounds();
    const std::string source = ReadWhole(Folder().path / "item.src");
    const BenchRounds r = TimeRounds(
        [] {
            return BenchSeconds([] {
                // Each round starts without ours.out, so the file is written afresh.
                fs::remove(Folder().path / "ours.out");
                BENCH_EXPECT(DecompressItemFile(Win("ours.am6"), Win("ours.out"), kItemBufferSize), "decompress");
            });
        },
        [] {
            return BenchSeconds([] {
                const std::string in = ReadWhole(Folder().path / "ref.bz2");
                // The decompressed size is known, so the buffer is exactly kItemBytes, and length
                // comes back as the bytes written.
                std::string out(kItemBytes, '\0');
                unsigned length = static_cast<unsigned>(out.size());
                BENCH_EXPECT(BZ2_bzBuffToBuffDecompress(out.data(), &length, const_cast<char*>(in.data()),
                                                        static_cast<unsigned>(in.size()), 0, 0) == BZ_OK,
                             "libbz2 decompress");
                out.resize(length);
                WriteFile(Folder().path / "ref.out", out, false);
            });
        });
    // Compared after the timing, against the output of each side's last round.
    BENCH_EXPECT(ReadWhole(Folder().path / "ours.out") == source, "our decompressed item");
    BENCH_EXPECT(ReadWhole(Folder().path / "ref.out") == source, "libbz2's decompressed item");
    return r;
}

// A mailbox folder whose index holds n entries.
std::string MakeMailbox(DWORD n)
{
    const std::string name = "box" + std::to_string(n);
    // Load and Save share the boxes; whichever runs second finds them on disk.
    if (fs::exists(Folder().path / name)) return name;  // made by an earlier benchmark
    CMailBox box;
    if (!box.LoadIndex(Win(name), false, 10, 10)) BenchMismatch("cannot make " + name);
    CMailItemList& list = box.GetItemList();
    // Ids run from 1 to n. Every fifth entry (i = 0, 5, 10, ...) is also unsent, which makes 4,000
    // of 20,000.
    for (DWORD i = 0; i < n; ++i) {
        auto entry = std::make_unique<CMailBoxEntry>();
        entry->m_FileName.Format("~AT%lu.am6", static_cast<unsigned long>(i));
        entry->m_DisplayName = CxWcpString("Learner name", 1252);
        entry->m_Level = static_cast<BYTE>(i % 3);
        entry->m_MessageType = 20 + i % 2;
        entry->m_Descriptors.Add("3|tutor@example.org");
        list.m_Ids.Add(i + 1);
        list.m_Items.push_back(std::move(entry));
        if (i % 5 == 0) list.m_UnsentIds.Add(i + 1);
    }
    BENCH_EXPECT(box.SaveIndex(), "save " + name);
    return name;
}

template <bool Save>
BenchRounds IndexRounds()
{
    const std::string large = MakeMailbox(20000);
    const std::string small = MakeMailbox(10000);
    auto once = [](const std::string& name, DWORD expected) {
        CMailBox box;
        double seconds = 0;
        // When saving, the load is untimed and only SaveIndex is timed; when loading, LoadIndex is
        // timed alone.
        if (Save) {
            BENCH_EXPECT(box.LoadIndex(Win(name), false, 10, 10), "load " + name);
            seconds = BenchSeconds([&] { BENCH_EXPECT(box.SaveIndex(), "save " + name); });
        } else {
            seconds = BenchSeconds([&] { BENCH_EXPECT(box.LoadIndex(Win(name), false, 10, 10), "load " + name); });
        }
        BENCH_EXPECT(box.GetItemList().GetCount() == expected, "entries of " + name);
        return seconds;
    };
    // For example, if 20,000 entries take 0.30 s and 10,000 take 0.15 s, both sides are 0.30, a
    // ratio of 1.
    return TimeRounds([&] { return once(large, 20000); },
                      [&] { return 2 * once(small, 10000); });
}

// Runs during static initialization, so the four benchmarks are registered without any other call.
[[maybe_unused]] const bool registered = [] {
    RegisterRounds("CompressItemFile5MB", 1.05, CompressRounds);
    RegisterRounds("DecompressItemFile5MB", 1.05, DecompressRounds);
    RegisterRounds("LoadIndex20000_vs_2x10000", 1.1, IndexRounds<false>);
    RegisterRounds("SaveIndex20000_vs_2x10000", 1.1, IndexRounds<true>);
    return true;
}();

}  // namespace
