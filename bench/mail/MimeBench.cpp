// The MIME parser and the base64 codec beside the libraries a user would pick
// instead, in the same run, taken in turn:
// - MimeParse extracting a 10 MB mail with three base64 attachments into a
//   folder on disk, beside GMime parsing the same bytes from memory and
//   writing each leaf part's decoded content to a file there;
// - Base64Encode and Base64Decode of 10 MB and 20 MB beside OpenSSL's
//   EVP_EncodeBlock and EVP_DecodeUpdate (which takes the line breaks); the
//   20 MB time of ours over its 10 MB time is the "growth" counter.
#include <fcntl.h>
#include <gmime/gmime.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base64.h"
#include "BenchSupport.h"
#include "CMailSender.h"
#include "PathMap.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds its test data once and lazily: a mail written by CMailSender with three attachments of
// noise, plus 10 MB and 20 MB buffers with our base64 of them. Measure runs a warm-up round and
// then kRounds timed rounds of ours and the reference for one kind of work, switching which side
// goes first each round. Every side checks its own output after the clock stops. Rounds caches
// each kind's results so it is measured at most once. Report adds the growth ratio for the 20 MB
// codec entries, using the 20 MB and 10 MB caches.
constexpr int kRounds = 7;
// Each attachment is 2,500,000 bytes; in base64 with line breaks, the three of them come to about
// 10 MB of mail.
constexpr size_t kAttachmentBytes = 2500 * 1000;

// Seconds elapsed since start on the steady clock, as a double.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Xorshift noise from a seeded start, producing one byte (the low 8 bits of the state) per step.
// Seeds 1 to 3 give the three attachments and seed 9 gives the codec buffers.
std::string Noise(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder on disk for the run, removed at the end.
struct BenchFolder {
    // Named with the process id; the destructor ignores removal errors.
    fs::path path = fs::temp_directory_path() / ("velmora-mime-bench-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// One folder for the whole run, made on first use.
BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// The mail: our writer's layout, three attachments of random bytes.
struct Mail {
    std::string message;
    std::vector<std::string> attachments;
    // Writes each attachment to src and adds it to the writer, then has the writer produce the
    // MIME file, reads it into message and deletes the file. The attachments stay in memory so
    // each side's output can be checked against them.
    Mail()
    {
        const fs::path src = Folder().path / "src";
        fs::create_directories(src);
        CMailSender writer;
        writer.SetTo("tutor@school.example");
        writer.SetText("Three recordings.");
        for (unsigned i = 0; i < 3; ++i) {
            attachments.push_back(Noise(kAttachmentBytes, i + 1));
            const fs::path file = src / ("rec" + std::to_string(i) + ".wav");
            std::ofstream(file, std::ios::binary) << attachments.back();
            BENCH_EXPECT(writer.AddAttachment(UnmapPath(file.string())), "mime: attachment refused");
        }
        // Appending an empty name gives the folder path a trailing separator.
        const CString path = writer.WriteMimeFile(UnmapPath((Folder().path / "").string()));
        message = ReadFile(MapPath(path));
        fs::remove(MapPath(path));
    }
};

const Mail& TheMail()
{
    static const Mail mail;
    return mail;
}

// Every regular file of the folder, removed.
std::vector<std::string> TakeFiles(const fs::path& folder)
{
    // The map orders the files by name, so the result comes in a fixed order.
    std::map<std::string, std::string> byName;
    for (const auto& e : fs::directory_iterator(folder)) byName[e.path().filename().string()] = ReadFile(e.path());
    // The folder is recreated empty, so the next round starts with nothing left over.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (auto& [name, bytes] : byName) files.push_back(std::move(bytes));
    return files;
}

// True when each attachment is byte-equal to some file. Extra files, such as the text part, are
// allowed.
bool HasAttachments(const std::vector<std::string>& files, const Mail& mail)
{
    for (const std::string& a : mail.attachments)
        if (std::find(files.begin(), files.end(), a) == files.end()) return false;
    return true;
}

// The clock covers MimeParse, which writes the parts into the folder, but not the checks. Four
// parts is the same count GMime must reach.
double OursParse(const fs::path& out)
{
    const Mail& mail = TheMail();
    const CString folder = UnmapPath(out.string());
    const auto start = Clock::now();
    CMailSender parsed;
    const bool ok = parsed.MimeParse(std::string_view(mail.message), folder, true, 1000);
    const double seconds = Since(start);
    BENCH_EXPECT(ok && parsed.GetAttachmentCount() == 4, "mime: ours did not take the mail apart");
    BENCH_EXPECT(HasAttachments(TakeFiles(out), mail), "mime: ours wrote other attachments");
    return seconds;
}

// Passed through the foreach callback: the output folder, plus the number of leaf parts given a
// file, which also names them part0, part1 and so on.
struct GmimeWalk {
    fs::path folder;
    int written = 0;
};

// Called for each part of the message. Multiparts are skipped, and each leaf's content goes
// through its data wrapper, which writes it with the transfer encoding undone, so the attachments
// come out as raw bytes.
void WriteLeaf(GMimeObject*, GMimeObject* part, gpointer data)
{
    if (!GMIME_IS_PART(part)) return;
    auto* walk = static_cast<GmimeWalk*>(data);
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!content) return;
    // The counter advances before the open, so a part whose file cannot be opened still counts.
    const std::string path = (walk->folder / ("part" + std::to_string(walk->written++))).string();
    GMimeStream* file = g_mime_stream_fs_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, nullptr);
    if (!file) return;
    g_mime_data_wrapper_write_to_stream(content, file);
    g_mime_stream_flush(file);
    g_object_unref(file);
}

// The clock covers parsing from memory, the walk that writes the leaves, and freeing the message,
// parser and stream.
double RefParse(const fs::path& out)
{
    const Mail& mail = TheMail();
    const auto start = Clock::now();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(mail.message.data(), mail.message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    GmimeWalk walk{out};
    if (message) g_mime_message_foreach(message, WriteLeaf, &walk);
    if (message) g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    const double seconds = Since(start);
    BENCH_EXPECT(walk.written == 4, "mime: GMime found other parts");
    BENCH_EXPECT(HasAttachments(TakeFiles(out), mail), "mime: GMime wrote other attachments");
    return seconds;
}

// 10 MB or 20 MB of random bytes, and our base64 of them.
struct Codec {
    std::string bytes;
    std::string text;
    explicit Codec(size_t n) : bytes(Noise(n, 9))
    {
        CString out;
        BENCH_EXPECT(Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(n), out),
                     "base64: ours failed");
        text = out.str();
    }
};

// The first call builds both buffers and their encodings; any size other than 10 returns the 20 MB
// one.
const Codec& TheCodec(size_t megabytes)
{
    static const Codec ten(10u << 20);
    static const Codec twenty(20u << 20);
    return megabytes == 10 ? ten : twenty;
}

// The full output is compared with the stored text after the clock stops.
double OursEncode(const Codec& c)
{
    const auto start = Clock::now();
    CString out;
    const bool ok = Base64Encode(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size()), out);
    const double seconds = Since(start);
    BENCH_EXPECT(ok && out.str() == c.text, "base64: ours encoded otherwise");
    return seconds;
}

double RefEncode(const Codec& c)
{
    const auto start = Clock::now();
    // EVP_EncodeBlock writes 4 characters per 3 input bytes without line breaks, plus a NUL. For
    // 10 MB (10,485,760 bytes) that is 4 × 3,495,254 = 13,981,016 characters plus the extra byte.
    std::string out(4 * ((c.bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
    const double seconds = Since(start);
    // The returned count excludes the NUL, and only a 72-character prefix is compared with our
    // text.
    BENCH_EXPECT(n == static_cast<int>(out.size()) - 1 && out.compare(0, 72, c.text, 0, 72) == 0,
                 "base64: OpenSSL encoded otherwise");
    return seconds;
}

double OursDecode(const Codec& c)
{
    const auto start = Clock::now();
    // The buffer is allocated inside the timed part, sized by Base64DecodedCapacity; n receives
    // the number of bytes actually written.
    std::unique_ptr<BYTE[]> out(new BYTE[Base64DecodedCapacity(c.text.size())]);
    size_t n = 0;
    const bool ok = Base64Decode(c.text.data(), c.text.size(), out.get(), Base64DecodedCapacity(c.text.size()), n);
    const double seconds = Since(start);
    BENCH_EXPECT(ok && n == c.bytes.size() && std::memcmp(c.bytes.data(), out.get(), n) == 0,
                 "base64: ours decoded otherwise");
    return seconds;
}

double RefDecode(const Codec& c)
{
    const auto start = Clock::now();
    // The decoded bytes are fewer than the text's characters, so text.size() bytes can hold the
    // output. EVP_DecodeUpdate skips the line breaks and returns -1 on bad input. EVP_DecodeFinal
    // writes any bytes still held, counted in last.
    std::unique_ptr<unsigned char[]> out(new unsigned char[c.text.size()]);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int n = 0;
    int last = 0;
    const int rc = EVP_DecodeUpdate(ctx, out.get(), &n, reinterpret_cast<const unsigned char*>(c.text.data()),
                                    static_cast<int>(c.text.size()));
    EVP_DecodeFinal(ctx, out.get() + n, &last);
    EVP_ENCODE_CTX_free(ctx);
    const double seconds = Since(start);
    BENCH_EXPECT(rc >= 0 && static_cast<size_t>(n + last) == c.bytes.size() &&
                     std::memcmp(c.bytes.data(), out.get(), c.bytes.size()) == 0,
                 "base64: OpenSSL decoded otherwise");
    return seconds;
}

// The five kinds of work, each measured and cached separately.
enum class Work { Parse, Encode10, Encode20, Decode10, Decode20 };

BenchRounds Measure(Work work)
{
    // g_mime_init runs once, on the first Measure call, before any GMime parse.
    static bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
    const fs::path ours = Folder().path / "ours";
    const fs::path ref = Folder().path / "ref";
    fs::create_directories(ours);
    fs::create_directories(ref);
    BenchRounds r;
    // Round -1 is a warm-up whose times are dropped. Since -1 % 2 is -1 in C++, the warm-up and
    // the odd rounds run the reference first, while even rounds run ours first. Of the seven timed
    // rounds, four start with ours (0, 2, 4, 6) and three with the reference.
    for (int round = -1; round < kRounds; ++round) {
        auto run = [&](bool mine) {
            switch (work) {
            case Work::Parse: return mine ? OursParse(ours) : RefParse(ref);
            case Work::Encode10: return mine ? OursEncode(TheCodec(10)) : RefEncode(TheCodec(10));
            case Work::Encode20: return mine ? OursEncode(TheCodec(20)) : RefEncode(TheCodec(20));
            case Work::Decode10: return mine ? OursDecode(TheCodec(10)) : RefDecode(TheCodec(10));
            case Work::Decode20: return mine ? OursDecode(TheCodec(20)) : RefDecode(TheCodec(20));
            }
            // Reached only for a value outside the enum.
            return -1.0;
        };
        double o, f;
        if (round % 2 == 0) {
            o = run(true);
            f = run(false);
        } else {
            f = run(false);
            o = run(true);
        }
        if (round < 0) continue;  // warming up
        r.ours.push_back(o);
        r.ref.push_back(f);
    }
    return r;
}

// Measures a kind on its first request and keeps the result for the rest of the process. Report
// asks for the 10 MB entry when reporting a 20 MB one, so that entry may be measured early.
const BenchRounds& Rounds(Work work)
{
    static std::map<Work, BenchRounds> done;
    auto it = done.find(work);
    if (it == done.end()) it = done.emplace(work, Measure(work)).first;
    return it->second;
}

void Report(benchmark::State& state, Work work, bool ours, double goal)
{
    ReportRounds(state, Rounds(work), ours, goal);
    if (!ours) return;
    // Maps each 20 MB kind to its 10 MB kind; other kinds map to themselves and get no growth
    // counter.
    const Work ten = work == Work::Encode20 ? Work::Encode10 : work == Work::Decode20 ? Work::Decode10 : work;
    if (ten != work) {
        // The ratio of our medians: for example, 42 ms at 20 MB over 20 ms at 10 MB gives 2.1,
        // reported next to a growth_goal of 2.2.
        state.counters["growth"] = BenchMedian(Rounds(work).ours) / BenchMedian(Rounds(ten).ours);
        state.counters["growth_goal"] = 2.2;
    }
}

// Ours and the reference of each kind report the same cached rounds; every goal here is 1.0.
void OursParseMail(benchmark::State& s) { Report(s, Work::Parse, true, 1.0); }
void RefParseMail(benchmark::State& s) { Report(s, Work::Parse, false, 1.0); }
void OursEncode10(benchmark::State& s) { Report(s, Work::Encode10, true, 1.0); }
void RefEncode10(benchmark::State& s) { Report(s, Work::Encode10, false, 1.0); }
void OursEncode20(benchmark::State& s) { Report(s, Work::Encode20, true, 1.0); }
void RefEncode20(benchmark::State& s) { Report(s, Work::Encode20, false, 1.0); }
void OursDecode10(benchmark::State& s) { Report(s, Work::Decode10, true, 1.0); }
void RefDecode10(benchmark::State& s) { Report(s, Work::Decode10, false, 1.0); }
void OursDecode20(benchmark::State& s) { Report(s, Work::Decode20, true, 1.0); }
void RefDecode20(benchmark::State& s) { Report(s, Work::Decode20, false, 1.0); }

}  // namespace

// Manual time with one iteration, since the times come from the cached rounds.
#define MIME_BENCH(fn, name) BENCHMARK(fn)->Name(name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
MIME_BENCH(OursParseMail, "ours/mimeparse_10_MB_3_base64_attachments");
MIME_BENCH(RefParseMail, "ref/mimeparse_10_MB_3_base64_attachments");
MIME_BENCH(OursEncode10, "ours/base64_encode_10_MB");
MIME_BENCH(RefEncode10, "ref/base64_encode_10_MB");
MIME_BENCH(OursEncode20, "ours/base64_encode_20_MB");
MIME_BENCH(RefEncode20, "ref/base64_encode_20_MB");
MIME_BENCH(OursDecode10, "ours/base64_decode_10_MB");
MIME_BENCH(RefDecode10, "ref/base64_decode_10_MB");
MIME_BENCH(OursDecode20, "ours/base64_decode_20_MB");
MIME_BENCH(RefDecode20, "ref/base64_decode_20_MB");
