// Wave files: the recording writer, the whole-file writer, the reader over
// files built in code and files of other writers, checked against soxi and
// python3's wave module; the normalisation of samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "CWaveFile.h"
#include "TestFolder.h"

namespace {

// Stores the low 16 bits little-endian, low byte first: Le16(0x1234) gives the bytes 34 12.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// Low half first, then high half, so Le32(2036) gives F4 07 00 00.
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A chunk: id, size field (the body's length unless given) and body, padded.
std::string Chunk(const std::string& id, const std::string& body, long long size = -1)
{
    // A size of zero or more replaces the body's length in the size field, so a chunk can claim
    // more bytes than it holds (0x7FFFFFF0) or fewer (7 for a 6-byte body).
    std::string c = id + Le32(size < 0 ? unsigned(body.size()) : unsigned(size)) + body;
    // An odd body gets one pad byte that its size field does not count: Chunk("LIST", "abc") is 8
    // + 3 + 1 = 12 bytes with size 3.
    if (body.size() & 1) c += '\0';
    return c;
}
// A PCM format tag of 1, with byte rate and block align derived from the other fields: 22050 Hz,
// one channel, 16 bits gives 44100 and 2. The body is zero-filled to length, so 18 bytes end in a
// cbSize of 0.
std::string FormatBody(unsigned rate, unsigned channels, unsigned bits, size_t length = 16)
{
    std::string b = Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * channels * bits / 8) + Le16(channels * bits / 8) +
                    Le16(bits);
    b.resize(length, '\0');
    return b;
}
// By default the RIFF size counts "WAVE" plus the chunks, hence the 4. A given size lets the head
// claim more than the file has.
std::string Riff(const std::string& chunks, long long size = -1)
{
    return "RIFF" + Le32(size < 0 ? unsigned(4 + chunks.size()) : unsigned(size)) + "WAVE" + chunks;
}

// The standard output of a command, and whether it ended with status 0.
bool RunCommand(const std::string& command, std::string& out)
{
    // Cleared first, so a failed run leaves no text from an earlier call.
    out.clear();
    // Standard error is thrown away, so a tool's warnings never enter the text being compared.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    // pclose gives a nonzero status when the command exits with an error or cannot run, so both
    // cases count as failure.
    return ::pclose(pipe) == 0;
}

// "rate channels bits samples" of files, one line each, as soxi and python3's
// wave module see them (one run of each for all the files).
std::string BySoxi(const std::vector<std::string>& files)
{
    // A single shell loop runs soxi for every file. Each name is put in single quotes so the shell
    // passes it as one word.
    std::string command = "for f in";
    for (const std::string& f : files) command += " '" + f + "'";
    // echo joins the four soxi answers with single spaces, giving lines like "22050 1 16 2205" in
    // the same form ByUs builds.
    command += "; do echo $(soxi -r \"$f\") $(soxi -c \"$f\") $(soxi -b \"$f\") $(soxi -s \"$f\"); done";
    std::string out;
    // A failure returns text that no reader produces, so the comparison fails and shows which tool
    // failed.
    return RunCommand(command, out) ? out : "soxi failed";
}
std::string ByPythonWave(const std::vector<std::string>& files)
{
    // The sample width is in bytes, so it is multiplied by 8 to give bits. getnframes counts
    // sample frames, which matches ByUs's bytes divided by block align.
    std::string command = "python3 -c \"import sys, wave\nfor p in sys.argv[1:]:\n  w = wave.open(p); print(w.getframerate(), "
                          "w.getnchannels(), 8 * w.getsampwidth(), w.getnframes())\"";
    for (const std::string& f : files) command += " '" + f + "'";
    std::string out;
    return RunCommand(command, out) ? out : "python3 wave failed";
}
// The reader's own view of a file, as "rate channels bits frames", or the name of the step that
// failed.
std::string ByUs(const CString& win)
{
    CWaveFile file;
    if (!file.OpenRead(win)) return "OpenRead failed";
    const WAVEFORMATEX f = file.ReadFormat();
    std::unique_ptr<BYTE[]> data;
    DWORD count = 0;
    if (!file.ReadData(data, count)) return "ReadData failed";
    file.Close();
    // A block align of 0 is treated as 1, so a bad format header never divides by zero.
    const unsigned frame = f.nBlockAlign ? f.nBlockAlign : 1;
    return std::to_string(f.nSamplesPerSec) + " " + std::to_string(f.nChannels) + " " + std::to_string(f.wBitsPerSample) +
           " " + std::to_string(count / frame);
}

}  // namespace

TEST(CWaveFile, WriteWaveFileHeader)
{
    TestFolder folder;
    std::vector<short> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(i * 37 - 9000);
    // 1000 samples rising by 37 from -9000, written as 16-bit mono at 22050 Hz.
    ASSERT_TRUE(WriteWaveFile(folder.Win("w.wav"), MonoPcm16(22050), samples.data(), 1000));
    const std::string bytes = folder.Get("w.wav");
    // A 44-byte head plus 1000 samples of 2 bytes each.
    ASSERT_EQ(bytes.size(), 2044u);
    // The RIFF size 2036 is the file's 2044 bytes minus the 8 of "RIFF" and its size field. The
    // byte rate is 22050 × 2 = 44100, and the data size is 2000.
    const std::string header = "RIFF" + Le32(2036) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) + Le32(22050) +
                               Le32(44100) + Le16(2) + Le16(16) + "data" + Le32(2000);
    EXPECT_EQ(bytes.substr(0, 44), header);
    // The sample bytes follow the head exactly as they lie in the vector's memory.
    EXPECT_EQ(std::memcmp(bytes.data() + 44, samples.data(), 2000), 0);

    // No samples, or a folder that does not exist: false, nothing left.
    const auto before = folder.Snapshot();
    // Zero samples must fail rather than write a file that holds only a head.
    EXPECT_FALSE(WriteWaveFile(folder.Win("empty.wav"), MonoPcm16(11025), samples.data(), 0));
    EXPECT_FALSE(WriteWaveFile(folder.Win("missing\\w.wav"), MonoPcm16(11025), samples.data(), 10));
    // The snapshot must be unchanged, so neither failed call leaves a file, not even a partial
    // one.
    EXPECT_EQ(folder.Snapshot(), before);
}

// Files built in code, each read: OpenRead, the format, the data.
TEST(CWaveFile, Reading)
{
    // Three 16-bit samples, 100, 0xFFFF and 300, in 6 bytes. The odd-count cases below pad
    // nothing, because 6 is even.
    const std::string samples = Le16(100) + Le16(0xFFFF) + Le16(300);
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
        // The fields are listed in the order the check below joins them.
        std::string format;  // "rate channels bits align extra"
        bool dataRead;
        std::string data;
    } cases[] = {
        {"16-byte fmt", Riff(Chunk("fmt ", FormatBody(22050, 1, 16)) + Chunk("data", samples)), true, "22050 1 16 2 0", true,
         samples},
        {"18-byte fmt, stereo", Riff(Chunk("fmt ", FormatBody(44100, 2, 16, 18)) + Chunk("data", samples + Le16(7))), true,
         "44100 2 16 4 0", true, samples + Le16(7)},
        {"40-byte fmt reads as the default", Riff(Chunk("fmt ", FormatBody(44100, 2, 16, 40)) + Chunk("data", samples)),
         true, "11025 1 16 2 0", true, samples},
        {"no fmt: the default", Riff(Chunk("data", samples)), true, "11025 1 16 2 0", true, samples},
        {"chunks before, odd chunk padded",
         Riff(Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(22050, 1, 16)) + Chunk("data", samples)), true,
         "22050 1 16 2 0", true, samples},
        {"empty data", Riff(Chunk("fmt ", FormatBody(11025, 1, 16)) + Chunk("data", "")), true, "11025 1 16 2 0", true, ""},
        {"no data chunk", Riff(Chunk("fmt ", FormatBody(11025, 1, 16))), true, "11025 1 16 2 0", false, ""},
        {"data size past the end", Riff(Chunk("fmt ", FormatBody(11025, 1, 16)) + Chunk("data", samples, 0x7FFFFFF0)),
         true, "11025 1 16 2 0", false, ""},
        {"data one byte short", Riff(Chunk("fmt ", FormatBody(11025, 1, 16)) + Chunk("data", samples, 7)), true,
         "11025 1 16 2 0", false, ""},
        {"RIFF size past the end", Riff(Chunk("fmt ", FormatBody(22050, 1, 16)) + Chunk("data", samples), 0xFFFFFFF0), true,
         "22050 1 16 2 0", true, samples},
        {"fmt behind a chunk past the end", Riff(Chunk("LIST", "", 0x7FFFFFF0) + Chunk("fmt ", FormatBody(22050, 1, 16))),
         true, "11025 1 16 2 0", false, ""},
        {"not WAVE", "RIFF" + Le32(4) + "AVI ", false, "", false, ""},
        {"not RIFF", "RIFX" + Le32(4) + "WAVE", false, "", false, ""},
        {"cut in the head", "RIFF" + Le32(4), false, "", false, ""},
        {"empty file", "", false, "", false, ""},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        // Traces the case name, so a failed check shows which built file caused it.
        SCOPED_TRACE(c.name);
        folder.Put("r.wav", c.bytes);
        CWaveFile file;
        // The open must succeed or fail exactly as the case says. A file that fails to open is
        // left closed, which the next check confirms.
        ASSERT_EQ(bool(file.OpenRead(folder.Win("r.wav"))), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(file.IsOpen());
            continue;
        }
        // A missing fmt chunk, or one of 40 bytes, reads as the default: 11025 Hz, mono, 16 bits,
        // align 2.
        const WAVEFORMATEX f = file.ReadFormat();
        EXPECT_EQ(std::to_string(f.nSamplesPerSec) + " " + std::to_string(f.nChannels) + " " +
                      std::to_string(f.wBitsPerSample) + " " + std::to_string(f.nBlockAlign) + " " + std::to_string(f.cbSize),
                  c.format);
        // The buffer and count start filled, so the checks see ReadData replace them, even when it
        // fails.
        std::unique_ptr<BYTE[]> data(new BYTE[4]);
        DWORD count = 99;
        // Never more than the file holds is allocated.
        BOOL read = FALSE;
        // Measures the largest single allocation made during the call. A data size claiming
        // 0x7FFFFFF0 bytes must not cause an allocation of that size.
        const size_t largest = LargestAllocationDuring([&] { read = file.ReadData(data, count); });
        EXPECT_LE(largest, 4096u);
        EXPECT_EQ(bool(read), c.dataRead);
        // When data is null the string length is taken as 0, so a stale count is never used to
        // read memory.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), data ? count : 0), c.data);
        // Empty data, whether read or not, ends with a null buffer and a count of 0.
        if (c.data.empty()) {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(count, 0u);
        }
        // The same object is not reused; each case builds a new CWaveFile.
        file.Close();
    }
    // Nothing open: no format but the default, no data.
    CWaveFile none;
    std::unique_ptr<BYTE[]> data;
    DWORD count = 5;
    // With nothing open, ReadData fails and still sets the count to 0.
    EXPECT_FALSE(none.ReadData(data, count));
    EXPECT_EQ(count, 0u);
    // The format of a file that is not open is the 11025 Hz default.
    EXPECT_EQ(none.ReadFormat().nSamplesPerSec, 11025u);
    EXPECT_FALSE(none.OpenRead(folder.Win("missing.wav")));
}

// The read calls this process has made so far (the kernel's count).
unsigned long long ReadCalls()
{
    // Linux's /proc/self/io lists, on its syscr line, how many read calls this process has made.
    std::FILE* io = std::fopen("/proc/self/io", "r");
    unsigned long long calls = 0;
    bool found = false;
    char line[128];
    // Every line is scanned, so the syscr value is found wherever it appears in the list.
    while (io && std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "syscr: %llu", &calls) == 1) found = true;
    if (io) std::fclose(io);
    // A missing count fails the test but still returns 0, so the caller's subtraction goes on.
    EXPECT_TRUE(found) << "/proc/self/io gives no count of read calls";
    return calls;
}

// OpenRead walks the chunks once, their heads read in blocks, and stops at a
// file with more chunks before its samples than a recording has: a million
// empty chunks cost a few reads, not one per chunk and look-up.
TEST(CWaveFile, ChunkWalk)
{
    const std::string samples = Le16(100) + Le16(200);
    const auto empties = [](size_t n) {
        std::string chunks;
        // Each empty JUNK chunk is 8 bytes, so a million of them make 8 MB of chunk heads.
        for (size_t i = 0; i < n; ++i) chunks += Chunk("JUNK", "");
        return chunks;
    };
    // 24 bytes: an 8-byte head and a 16-byte body at 22050 Hz.
    const std::string format = Chunk("fmt ", FormatBody(22050, 1, 16));
    // Besides fmt and data, 62 other chunks (64 in all) still read; 63 others set the too-many
    // flag and no samples are read. A format that comes before the limit is still read.
    const struct {
        const char* name;
        std::string bytes;
        bool tooMany;
        unsigned rate;  // of the format read
        bool dataRead;
    } cases[] = {
        {"fmt, 62 other chunks, data", Riff(format + empties(62) + Chunk("data", samples)), false, 22050, true},
        {"fmt, 63 other chunks, data", Riff(format + empties(63) + Chunk("data", samples)), true, 22050, false},
        {"data, 62 other chunks, fmt", Riff(Chunk("data", samples) + empties(62) + format), false, 22050, true},
        {"a million empty chunks, then fmt and data", Riff(empties(1000000) + format + Chunk("data", samples)), true, 11025,
         false},
        {"fmt and data behind a large chunk", Riff(Chunk("LIST", std::string(100000, 'x')) + format + Chunk("data", samples)),
         false, 22050, true},
        {"chunks in many blocks", Riff(Chunk("LIST", std::string(5000, 'x')) + Chunk("JUNK", std::string(9000, 'y')) + format +
                                       Chunk("data", samples)),
         false, 22050, true},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("w.wav", c.bytes);
        CWaveFile file;
        // Taken just before OpenRead, so the count covers the open, the format, the data and both
        // look-ups.
        const unsigned long long before = ReadCalls();
        ASSERT_TRUE(file.OpenRead(folder.Win("w.wav")));
        const WAVEFORMATEX f = file.ReadFormat();
        std::unique_ptr<BYTE[]> data;
        DWORD count = 0;
        const bool read = file.ReadData(data, count);
        MMCKINFO chunk;
        // Two look-ups of the same chunk must both succeed exactly when the data was read.
        const bool found = file.FindChunk(FourCC("data"), chunk) && file.FindChunk(FourCC("data"), chunk);
        const unsigned long long calls = ReadCalls() - before;
        EXPECT_EQ(file.HasTooManyChunks(), c.tooMany);
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        EXPECT_EQ(read, c.dataRead);
        EXPECT_EQ(found, c.dataRead);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), data ? count : 0), c.dataRead ? samples : "");
        // The walk, the format, the samples, and the count's own file.
        EXPECT_GE(calls, 2u);
        // Between 2 and 12 read calls, however many chunks or blocks the file has.
        EXPECT_LE(calls, 12u);
        file.Close();
        // Close clears the too-many flag, so the object can be reused.
        EXPECT_FALSE(file.HasTooManyChunks());
    }
}

// ReadData's sum and extremes, gathered block by block: those of the
// samples read (an odd last byte is no sample), and NormalizeSamples given
// them gives what it gives alone.
TEST(CWaveFile, ReadDataSampleStats)
{
    // A linear congruential generator; each byte is taken from bits 16 to 23 of the state.
    unsigned seed = 99;
    auto randomBytes = [&seed](size_t n) {
        std::string b(n, '\0');
        for (char& c : b) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 16);
        }
        return b;
    };
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"one sample", Le16(0x8000)},
        {"odd byte count", Le16(5) + Le16(0xFFFD) + "\x7F"},
        {"one byte", "\x01"},
        {"several blocks, odd", randomBytes(700001)},
        {"several blocks", randomBytes(2 * 262144 + 64)},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Chunk pads the odd-sized cases to an even length; the data size field keeps the odd
        // count.
        folder.Put("s.wav", Riff(Chunk("fmt ", FormatBody(44100, 1, 16)) + Chunk("data", c.data)));
        CWaveFile file;
        ASSERT_TRUE(file.OpenRead(folder.Win("s.wav")));
        std::unique_ptr<BYTE[]> data;
        DWORD count = 0;
        SampleStats stats;
        // The stats count starts wrong, so the test sees ReadData overwrite it.
        stats.count = 12;
        ASSERT_TRUE(file.ReadData(data, count, &stats));
        ASSERT_EQ(count, c.data.size());
        // An odd trailing byte is no sample: 700001 bytes give 350000 samples.
        const DWORD n = count / 2;
        EXPECT_EQ(stats.count, n);
        std::vector<short> samples(n);
        if (n) std::memcpy(samples.data(), data.get(), n * 2);
        long long sum = 0;
        // The extremes start from the first sample. With no samples they are 0 and are not
        // compared below.
        int lowest = n ? samples[0] : 0, highest = lowest;
        for (short v : samples) {
            sum += v;
            lowest = std::min<int>(lowest, v);
            highest = std::max<int>(highest, v);
        }
        EXPECT_EQ(stats.sum, sum);
        if (n) {
            EXPECT_EQ(stats.lowest, lowest);
            EXPECT_EQ(stats.highest, highest);
        }
        std::vector<short> alone = samples;
        // Without stats, NormalizeSamples works out its own. With ReadData's stats, the result
        // must be the same bytes.
        NormalizeSamples(alone.data(), count);
        NormalizeSamples(reinterpret_cast<short*>(data.get()), count, stats);
        EXPECT_TRUE(n == 0 || std::memcmp(data.get(), alone.data(), n * 2) == 0);
    }
    // Stats of another count are not used.
    std::vector<short> s = {100, 300}, t = s;
    // The stats claim one sample while the buffer holds two, so they must be ignored.
    SampleStats other;
    other.count = 1;
    other.lowest = other.highest = 7;
    // 4 bytes are two samples, which is a different count from the stats' one.
    NormalizeSamples(s.data(), 4, other);
    NormalizeSamples(t.data(), 4);
    EXPECT_EQ(s, t);
}

// The recording writer: chunk by chunk, an 18-byte "fmt ", sizes fixed at the end.
TEST(CWaveFile, RecordingWriter)
{
    TestFolder folder;
    std::string samples;
    // 441 samples, 882 bytes, rising by 50 up to 22000.
    for (int i = 0; i < 441; ++i) samples += Le16(unsigned(i * 50));
    CWaveFile file;
    ASSERT_TRUE(file.Create(folder.Win("rec.wav")));
    ASSERT_TRUE(file.WriteFormat(MonoPcm16(11025)));
    ASSERT_TRUE(file.BeginData());
    // Two writes, of 440 and then 442 bytes, each returning the number of bytes written.
    EXPECT_EQ(file.WriteData(samples.data(), 440), 440);
    EXPECT_EQ(file.WriteData(samples.data() + 440, 442), 442);
    EXPECT_EQ(file.GetDataWritten(), 882u);
    ASSERT_TRUE(file.EndData());
    file.Close();
    // The whole file must match a RIFF with an 18-byte fmt chunk and one data chunk. This shows
    // EndData patched both the RIFF size and the data size.
    EXPECT_EQ(folder.Get("rec.wav"), Riff(Chunk("fmt ", FormatBody(11025, 1, 16, 18)) + Chunk("data", samples)));
    // After Close, WriteData returns -1 and both EndData and WriteFormat fail.
    EXPECT_EQ(file.WriteData(samples.data(), 2), -1);
    EXPECT_FALSE(file.EndData());
    EXPECT_FALSE(file.WriteFormat(MonoPcm16(11025)));

    // Created exclusively: a name that is taken (a file, a dangling link) fails and stays.
    folder.Put("taken.wav", "x");
    // The link points at target.wav, which does not exist, so the link dangles.
    std::filesystem::create_symlink(folder.Linux("target.wav"), folder.Linux("link.wav"));
    const auto before = folder.Snapshot();
    CWaveFile other;
    // With the second argument true, creation fails on any name that already exists, including a
    // dangling link.
    EXPECT_FALSE(other.Create(folder.Win("taken.wav"), true));
    EXPECT_FALSE(other.Create(folder.Win("link.wav"), true));
    EXPECT_EQ(folder.Snapshot(), before);
    // The failed create did not make the link's target either.
    EXPECT_FALSE(folder.Has("target.wav"));
}

// Our files and espeak-ng's read alike by soxi, python3's wave and us.
TEST(CWaveFile, OtherReadersAgree)
{
    TestFolder folder;
    std::string samples;
    // 2205 samples of (i × 97) & 0xFFFF, so the values wrap around the 16 bits.
    for (int i = 0; i < 2205; ++i) samples += Le16(unsigned((i * 97) & 0xFFFF));
    {
        CWaveFile file;
        ASSERT_TRUE(file.Create(folder.Win("ours.wav")));
        ASSERT_TRUE(file.WriteFormat(MonoPcm16(22050)));
        ASSERT_TRUE(file.BeginData());
        // One write of every byte must report all of them written.
        ASSERT_EQ(file.WriteData(samples.data(), DWORD(samples.size())), LONG(samples.size()));
        ASSERT_TRUE(file.EndData());
        file.Close();
    }
    // 1000 samples of the value 5, written whole at 44100 Hz.
    std::vector<short> whole(1000, 5);
    ASSERT_TRUE(WriteWaveFile(folder.Win("whole.wav"), MonoPcm16(44100), whole.data(), 1000));
    std::string out;
    // espeak-ng writes a file this code did not make. If espeak-ng is not there, the test fails.
    ASSERT_TRUE(RunCommand("espeak-ng -w '" + folder.Linux("espeak.wav") + "' 'Good morning'", out)) << "espeak-ng is needed";
    const std::vector<std::string> names = {"ours.wav", "whole.wav", "espeak.wav"};
    // The outside tools get Linux paths; the reader gets the Windows form of the same names.
    std::vector<std::string> linux;
    std::string ours;
    for (const std::string& n : names) {
        linux.push_back(folder.Linux(n));
        ours += ByUs(folder.Win(n)) + "\n";
    }
    const std::string soxi = BySoxi(linux);
    // soxi and python3's wave module must agree with each other, and then with this reader.
    EXPECT_EQ(soxi, ByPythonWave(linux));
    EXPECT_EQ(soxi, ours);
    // The first two lines, for the files written here, must also be the known values. espeak-ng's
    // line is only compared across the readers.
    EXPECT_EQ(soxi.substr(0, soxi.find('\n', soxi.find('\n') + 1) + 1), "22050 1 16 2205\n44100 1 16 1000\n");
}

TEST(CWaveFile, NormalizeSamples)
{
    // The mean is removed, and the larger of highest - mean and mean - lowest is scaled to 20000,
    // rounding halves away from zero. For example, 0, 3, 3, 3 has a mean of 2.25, so the amplitude
    // is 2.25 and the scale 8888.9. Then 3 becomes 0.75 × 8888.9 = 6666.7, giving 6667, and 0
    // becomes -20000.
    const struct {
        const char* name;
        std::vector<short> in, out;
    } cases[] = {
        {"two samples", {100, 300}, {-20000, 20000}},
        {"equal samples", {7, 7, 7}, {0, 0, 0}},
        {"one sample", {1234}, {0}},
        {"halves away from zero", {-8000, 8000, 1, -1}, {-20000, 20000, 3, -3}},
        {"larger side down", {0, 3, 3, 3}, {-20000, 6667, 6667, 6667}},
        {"extremes", {-32768, 32767}, {-20000, 20000}},
    };
    // Longer than their range of values: the same answers per value.
    auto repeated = [](std::vector<short> v, int times) {
        // Copies v the given number of times, one copy after another.
        std::vector<short> all;
        for (int i = 0; i < times; ++i) all.insert(all.end(), v.begin(), v.end());
        return all;
    };
    const struct {
        const char* name;
        std::vector<short> in, out;
    } longer[] = {
        {"two values, many times", repeated({100, 300}, 500), repeated({-20000, 20000}, 500)},
        {"larger side down, many times", repeated({0, 3, 3, 3}, 100), repeated({-20000, 6667, 6667, 6667}, 100)},
        {"equal, many times", repeated({-5}, 300), repeated({0}, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<short> s = c.in;
        // The length passed is in bytes, two per sample.
        NormalizeSamples(s.data(), DWORD(s.size() * 2));
        EXPECT_EQ(s, c.out);
    }
    for (const auto& c : longer) {
        SCOPED_TRACE(c.name);
        std::vector<short> s = c.in;
        NormalizeSamples(s.data(), DWORD(s.size() * 2));
        EXPECT_EQ(s, c.out);
    }
    // An odd byte is no sample; no length, nothing changes.
    std::vector<short> s = {100, 300};
    // 3 bytes hold one sample. A single sample has no spread, so 100 becomes 0 and 300 lies beyond
    // the length.
    NormalizeSamples(s.data(), 3);
    EXPECT_EQ(s, (std::vector<short>{0, 300}));
    // 1 byte holds no sample, so nothing changes.
    NormalizeSamples(s.data(), 1);
    EXPECT_EQ(s, (std::vector<short>{0, 300}));
}

// Plain per-sample double arithmetic, for comparison with the fast path.
std::vector<short> NormalizedPlainly(const std::vector<short>& in)
{
    // An empty input has no mean; it is returned as it is.
    if (in.empty()) return in;
    long long sum = 0;
    int lowest = in[0], highest = in[0];
    for (short s : in) {
        sum += s;
        lowest = std::min<int>(lowest, s);
        highest = std::max<int>(highest, s);
    }
    // The sum is a long long, so 300001 samples of -32768 (about -9.8e9) do not overflow.
    const double mean = double(sum) / double(in.size());
    // Whichever side lies further from the mean sets the scale. For 100 and 300 the mean is 200
    // and the amplitude 100, so the scale is 200.
    const double amplitude = std::max(highest - mean, mean - lowest);
    std::vector<short> out(in.size(), 0);
    // Equal samples have an amplitude of 0 and all become 0, with no division.
    if (!(amplitude > 0)) return out;
    const double scale = 20000.0 / amplitude;
    for (size_t i = 0; i < in.size(); ++i) {
        const double v = (in[i] - mean) * scale;
        // int() truncates toward zero, and the fraction then adds or takes 1 at halves. 2.5 gives
        // 2 and then 3; -2.5 gives -2 and then -3.
        int r = int(v);
        const double fraction = v - r;
        r += (fraction >= 0.5) - (fraction <= -0.5);
        out[i] = short(r);
    }
    return out;
}

TEST(CWaveFile, NormalizeSamplesMatchesPlainArithmetic)
{
    unsigned seed = 12345;
    // The same generator as above; bits 8 and up of the state, modulo the range's size, give a
    // value from lowest to highest inclusive.
    auto random = [&seed](size_t n, int lowest, int highest) {
        std::vector<short> v(n);
        for (short& s : v) {
            seed = seed * 1103515245u + 12345u;
            s = short(lowest + int((seed >> 8) % unsigned(highest - lowest + 1)));
        }
        return v;
    };
    // Every 16-bit value once, from -32768 to 32767.
    std::vector<short> every(65536);
    for (size_t i = 0; i < every.size(); ++i) every[i] = short(int(i) - 32768);
    std::vector<short> everyTwice = every;
    // The same values follow again in reverse order, so the second half runs from 32767 down.
    everyTwice.insert(everyTwice.end(), every.rbegin(), every.rend());
    const struct {
        const char* name;
        std::vector<short> in;
    } cases[] = {
        {"every value once", every},
        {"every value, twice", everyTwice},
        {"one sample", {-32768}},
        {"seven samples", {5, -3, 9, 9, 0, 1, 2}},
        {"equal samples, odd count", std::vector<short>(1001, -32768)},
        {"all lowest, past int sums", std::vector<short>(300001, -32768)},
        {"all highest, past int sums", std::vector<short>(300001, 32767)},
        {"extremes only", {-32768, 32767, 32767, -32768, 32767, 32767, 32767, 32767, 32767}},
        {"random, full range, long", random(400003, -32768, 32767)},
        {"random, speech range, long", random(2646000, -10000, 10000)},
        {"random, full range, short", random(777, -32768, 32767)},
        {"random, narrow, long", random(100005, 40, 45)},
        {"random, positive only", random(5003, 1000, 1100)},
        {"random, two values", random(333, -1, 0)},
    };
    // Each vector width this processor has, down to none.
    for (int width = LimitSampleVectorsForTests(2); width >= 0; --width) {
        // Each width is set in turn, and the call must report the width it set. The first call
        // asks for 2 and reports what the processor allows, up to 2.
        SCOPED_TRACE("vector width " + std::to_string(width));
        ASSERT_EQ(LimitSampleVectorsForTests(width), width);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<short> s = c.in;
            NormalizeSamples(s.data(), DWORD(s.size() * 2));
            EXPECT_EQ(s, NormalizedPlainly(c.in));
        }
        // Every start within a cache line: the samples before the first
        // line boundary go the same way.
        const std::vector<short> longer = random(3000, -20000, 20000);
        // Starts of 0 to 39 samples move the first sample over 78 bytes, more than a 64-byte line.
        for (size_t start = 0; start < 40; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            const std::vector<short> in(longer.begin() + ptrdiff_t(start), longer.end());
            // Normalised in place inside the whole vector; only the samples from start on are
            // compared.
            std::vector<short> s = longer;
            NormalizeSamples(s.data() + start, DWORD(in.size() * 2));
            EXPECT_EQ(std::vector<short>(s.begin() + ptrdiff_t(start), s.end()), NormalizedPlainly(in));
        }
        // Every offset of a buffer: the last samples go the same way.
        const std::vector<short> base = random(141, -300, 200);
        // Every length from 1 to 141, so each count of leftover samples past a full vector is
        // tried.
        for (size_t n = 1; n <= base.size(); ++n) {
            SCOPED_TRACE(n);
            std::vector<short> in(base.begin(), base.begin() + ptrdiff_t(n));
            std::vector<short> s = in;
            NormalizeSamples(s.data(), DWORD(s.size() * 2));
            EXPECT_EQ(s, NormalizedPlainly(in));
        }
    }
    (void)LimitSampleVectorsForTests(2);
}

// The integer lanes against the double formula over every value of a
// range: each value once, then one value repeated to put the mean where the
// row says (a fraction of the range) and the run past 65536 samples. Rows:
// narrow and wide ranges, the whole 16 bits, means at either end, halves of
// the formula exactly on .5; then ranges drawn at random.
TEST(CWaveFile, NormalizeSamplesEveryValueOfRanges)
{
    // meanAt is the fraction of the way from lowest to highest where the repeated value, and so
    // roughly the mean, is put.
    struct Range {
        int lowest, highest;
        double meanAt;
    };
    // Ranges wide and narrow, at either end of the 16 bits, with means pushed near both edges.
    std::vector<Range> ranges = {
        {-32768, 32767, 0.5}, {-32768, 32767, 0.01}, {-32768, 32767, 0.99}, {-10000, 10000, 0.5},
        {-10000, 10000, 0.3}, {0, 1, 0.5},           {-1, 1, 0.5},          {100, 300, 0.5},
        {-8000, 8000, 0.5},   {-20000, 20000, 0.5},  {-4, 39996, 0.5},      {1000, 1100, 0.9},
        {-32768, -32000, 0.2}, {32000, 32767, 0.7},  {-3, 40000, 0.999},    {-123, 4567, 0.42},
    };
    unsigned seed = 777;
    // The same generator once more, returning bits 8 and up of each new state.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 24; ++i) {
        // One range in three is under 400 wide; the top is capped at 32767.
        const int a = int(next() % 65536) - 32768, width = int(next() % (i % 3 == 0 ? 400 : 65536));
        ranges.push_back({a, std::min(a + width, 32767), double(next() % 1000) / 1000});
    }
    for (int width = LimitSampleVectorsForTests(2); width >= 0; --width) {
        SCOPED_TRACE("vector width " + std::to_string(width));
        ASSERT_EQ(LimitSampleVectorsForTests(width), width);
        for (const Range& r : ranges) {
            SCOPED_TRACE(std::to_string(r.lowest) + ".." + std::to_string(r.highest) + " mean at " +
                         std::to_string(r.meanAt));
            std::vector<short> in;
            // Each value of the range appears once.
            for (int v = r.lowest; v <= r.highest; ++v) in.push_back(short(v));
            // Repeating m, n times, moves the mean towards m.
            const int m = r.lowest + int(r.meanAt * (r.highest - r.lowest));
            // At least 70000 samples, past 65536, and at least three times the range's count, so m
            // makes up at least two thirds of them.
            const size_t total = std::max<size_t>(70000, in.size() * 3);
            // resize fills the new places with m.
            in.resize(total, short(m));
            std::vector<short> s = in;
            NormalizeSamples(s.data(), DWORD(s.size() * 2));
            const std::vector<short> want = NormalizedPlainly(in);
            size_t wrong = 0;
            // Every mismatch is counted, but only the first three are reported.
            for (size_t k = 0; k < s.size(); ++k)
                if (s[k] != want[k] && wrong++ < 3)
                    ADD_FAILURE() << "value " << in[k] << ": " << s[k] << ", not " << want[k];
            EXPECT_EQ(wrong, 0u);
        }
    }
    (void)LimitSampleVectorsForTests(2);
}
