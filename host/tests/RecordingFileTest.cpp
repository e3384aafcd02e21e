// A recording given for the microphone: the samples and rate of a good one,
// and for a damaged, cut or wrong one a message that names the file and the
// cause; nothing on disk changes either way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingFile.h"
#include "TestFolder.h"

namespace {

// Little-endian bytes of value, lowest first, keeping the first bytes of them; Le(22050, 2) gives
// 0x22 then 0x56, since 22050 is 0x5622.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A RIFF chunk: its four-character id, a 4-byte size, the body and a zero pad byte when the body
// is odd, so the next chunk starts at an even offset. A declared size of 0 or more is written
// instead of the real one, which lets a row claim 1000 bytes of samples while giving 8.
std::string Chunk(const std::string& id, const std::string& body, int64_t declared = -1)
{
    return id + Le(declared < 0 ? uint32_t(body.size()) : uint32_t(declared), 4) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

// The fields of a format chunk are tag, channels, rate, bytes per second, bytes per frame and
// bits; Format(1, 1, 22050, 16) gives 44100 bytes per second and a frame of 2. The body is then
// zero-padded to size, as in the 18- and 40-byte rows.
std::string Format(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, size_t size = 16)
{
    std::string body = Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                       Le(channels * bits / 8, 2) + Le(bits, 2);
    body.resize(size, '\0');
    return Chunk("fmt ", body);
}

// The RIFF size counts the "WAVE" form type as well as the chunks, hence the 4.
std::string Wave(const std::string& chunks) { return "RIFF" + Le(uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks; }

// Each empty chunk is 8 bytes; the rows use 62 of them to stay within the reader's chunk limit and
// a million to go past it.
std::string Empties(size_t n)
{
    std::string chunks;
    for (size_t i = 0; i < n; ++i) chunks += Chunk("JUNK", "");
    return chunks;
}

// Four 16-bit samples; the explicit length keeps the zero bytes, which would end a plain C string.
const std::string kSamples("\x01\x00\xff\x7f\x00\x80\x10\x00", 8);

}  // namespace

// Each row is written as a file and read once. A good row is checked against its rate and
// kSamples; a bad one against the whole message, made of "the recording ", the path and the row's
// text.
TEST(RecordingFile, GoodAndBadRecordings)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* error;  // the message after the path; nullptr: read
        DWORD rate;
    } rows[] = {
        {"plain", Wave(Format(1, 1, 22050, 16) + Chunk("data", kSamples)), nullptr, 22050},
        {"list chunk first, 18-byte format", Wave(Chunk("LIST", "INFOabc") + Format(1, 1, 11025, 16, 18) + Chunk("data", kSamples)),
         nullptr, 11025},
        {"data before format", Wave(Chunk("data", kSamples) + Format(1, 1, 44100, 16)), nullptr, 44100},
        {"odd sample bytes", Wave(Format(1, 1, 11025, 16) + Chunk("data", kSamples + "x")), nullptr, 11025},
        {"empty", "", " is not a WAVE file", 0},
        {"text", "hello, world, not a recording", " is not a WAVE file", 0},
        {"riff of another form", "RIFF" + Le(4, 4) + "AVI ", " is not a WAVE file", 0},
        {"no format", Wave(Chunk("data", kSamples)), " has no format chunk (damaged or cut short?)", 0},
        {"extensible format",
         Wave(Format(0xFFFE, 2, 44100, 16, 40) + Chunk("data", kSamples)),
         " is in a format the speech control does not take (a format chunk of 40 bytes); 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"short format", Wave(Chunk("fmt ", Le(1, 2) + Le(1, 2)) + Chunk("data", kSamples)),
         " is in a format the speech control does not take (a format chunk of 4 bytes); 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"stereo", Wave(Format(1, 2, 22050, 16) + Chunk("data", kSamples)),
         " is 22050 Hz, 2 channel(s), 16 bits; 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"8 bits", Wave(Format(1, 1, 11025, 8) + Chunk("data", kSamples)),
         " is 11025 Hz, 1 channel(s), 8 bits; 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"16000 Hz", Wave(Format(1, 1, 16000, 16) + Chunk("data", kSamples)),
         " is 16000 Hz, 1 channel(s), 16 bits; 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"float", Wave(Format(3, 1, 22050, 16) + Chunk("data", kSamples)),
         " is 22050 Hz, 1 channel(s), 16 bits, not PCM; 16-bit mono PCM at 11025, 22050 or 44100 Hz expected", 0},
        {"no data", Wave(Format(1, 1, 22050, 16)), " holds no samples (damaged or cut short?)", 0},
        {"empty data", Wave(Format(1, 1, 22050, 16) + Chunk("data", "")), " holds no samples", 0},
        {"data cut short", Wave(Format(1, 1, 22050, 16) + Chunk("data", kSamples, 1000)),
         " is cut short: its samples take 1000 bytes, the file holds 8 of them", 0},
        {"chunk before data cut short", Wave(Format(1, 1, 22050, 16) + Chunk("LIST", "abcd", 0x7FFFFFF0) + Chunk("data", kSamples)),
         " holds no samples (damaged or cut short?)", 0},
        {"cut in the format", Wave(Format(1, 1, 22050, 16)).substr(0, 30), " is cut short in its format chunk", 0},
        {"cut in a chunk header", Wave(Format(1, 1, 22050, 16)).substr(0, 16), " has no format chunk (damaged or cut short?)", 0},
        {"62 chunks between format and samples", Wave(Format(1, 1, 22050, 16) + Empties(62) + Chunk("data", kSamples)), nullptr,
         22050},
        {"a million empty chunks before the samples", Wave(Format(1, 1, 22050, 16) + Empties(1000000) + Chunk("data", kSamples)),
         " has more than 64 chunks before its samples, far more than a recording has (damaged?)", 0},
    };
    // A new folder per row, so no file of one row is seen by the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestFolder folder;
        // The name has a space and a non-ASCII letter, and the message must hold the path exactly
        // as the reader was given it.
        folder.Put("in é.wav", row.bytes);
        const auto before = folder.Snapshot();
        Recording recording;
        const std::string path = folder.Linux("in é.wav");
        const std::string why = ReadRecording(path, recording);
        // The folder must match the snapshot taken before the read: reading writes, renames and
        // removes nothing.
        EXPECT_EQ(folder.Snapshot(), before);
        if (!row.error) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(recording.rate, row.rate);
            EXPECT_EQ(recording.samples, kSamples);
        } else {
            EXPECT_EQ(why, "the recording " + path + row.error);
            // A refused recording is left with no samples and rate 0, not with whatever was read
            // before the fault.
            EXPECT_EQ(recording.samples, "");
            EXPECT_EQ(recording.rate, 0u);
        }
    }
}

// These files are refused for reasons outside their bytes: absent, a folder, too long, or without
// read permission.
TEST(RecordingFile, FilesThatCannotBeRead)
{
    TestFolder folder;
    folder.MakeFolder("a folder.wav");
    // Larger than the reader takes: left out of the snapshots, which would read it.
    TestFolder large;
    large.Put("big.wav", "");
    // One byte past 64 MiB, grown by truncate so the test never writes those bytes.
    ASSERT_EQ(::truncate(large.Linux("big.wav").c_str(), (64 << 20) + 1), 0);
    folder.Put("locked.wav", Wave(Format(1, 1, 22050, 16) + Chunk("data", kSamples)));
    ASSERT_EQ(::chmod(folder.Linux("locked.wav").c_str(), 0), 0);
    // Permissions do not stop root, so in that case the locked row has no expected message and is
    // skipped.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* file;
        const char* error;
    } rows[] = {
        {"missing.wav", " does not exist"},
        {"a folder.wav", " is not a file"},
        {"/big.wav", " is longer than the speech control takes (64 MiB)"},
        {"locked.wav", root ? nullptr : ": Permission denied"},
    };
    const auto before = folder.Snapshot();
    for (const auto& row : rows) {
        if (!row.error) continue;
        SCOPED_TRACE(row.file);
        Recording recording;
        // A leading '/' marks the file kept in the large folder; the rest lie in folder.
        const std::string path = row.file[0] == '/' ? large.Linux(row.file + 1) : folder.Linux(row.file);
        const std::string why = ReadRecording(path, recording);
        // Only the permission failure starts with "cannot read" and ends with the system's error
        // text after a colon.
        if (std::string(row.file) == "locked.wav") EXPECT_EQ(why, "cannot read the recording " + path + row.error);
        else EXPECT_EQ(why, "the recording " + path + row.error);
    }
    // Permissions are restored before the second snapshot, which is compared with the one taken
    // before the loop.
    ASSERT_EQ(::chmod(folder.Linux("locked.wav").c_str(), 0644), 0);
    EXPECT_EQ(folder.Snapshot(), before);
    // A file that opens but cannot be read (its first bytes give EIO) is told
    // as such, not as a file that is no WAVE file.
    Recording unread;
    // Offset 0 of the process's own memory is not mapped, so opening succeeds and the first read
    // fails with EIO.
    EXPECT_EQ(ReadRecording("/proc/self/mem", unread), "cannot read the recording /proc/self/mem: Input/output error");
    // The large file is still there, alone and at its full size: the refused read left it as it
    // was.
    EXPECT_EQ(large.List(), std::vector<std::string>{"big.wav"});
    EXPECT_EQ(std::filesystem::file_size(large.Linux("big.wav")), (64u << 20) + 1);
}
