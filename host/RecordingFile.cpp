/*
 * Checks a WAVE file in order: the filesystem status, the size cap, read permission, then the RIFF
 * chunks through CWaveFile. Only after all of that are its samples copied into recording. The
 * first problem found is returned as text naming the path. recording is reset at entry, so on any
 * failure it holds no samples and a rate of 0.
 */
#include "RecordingFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CWaveFile.h"
#include "FailureCause.h"
#include "PathMap.h"

namespace {

// A recording of a few minutes at most.
constexpr std::uintmax_t kMaxBytes = 64u << 20;
// Appended to each rejection of the format.
constexpr char kExpected[] = "16-bit mono PCM at 11025, 22050 or 44100 Hz expected";

}  // namespace

std::string ReadRecording(const std::string& path, Recording& recording)
{
    namespace fs = std::filesystem;
    // Reset first, so every early return leaves an empty recording.
    recording = Recording{};
    const std::string name = "the recording " + path;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // The type is none only on an error other than a missing path; a missing path gives not_found,
    // which the exists check reports next.
    if (status.type() == fs::file_type::none) return "cannot read " + name + ": " + error.message();
    if (!fs::exists(status)) return name + " does not exist";
    if (!fs::is_regular_file(status)) return name + " is not a file";
    const std::uintmax_t length = fs::file_size(path, error);
    if (error) return "cannot read " + name + ": " + error.message();
    if (length > kMaxBytes) return name + " is longer than the speech control takes (64 MiB)";
    // Unreadable files are reported with the system's reason before the wave reader runs.
    if (::access(path.c_str(), R_OK) != 0) return "cannot read " + name + ": " + std::strerror(errno);
    CWaveFile wave;
    // A file that cannot be opened or read is not told as one that is no WAVE file.
    const auto unread = [&](const std::string& what) {
        return "cannot read " + what + ": " + DescribeSystemError(wave.GetReadError());
    };
    // A failed open with a system error means unreadable; with ERROR_SUCCESS it means the content
    // is not WAVE.
    if (!wave.OpenRead(UnmapPath(fs::absolute(path, error).string()))) {
        const DWORD why = GetLastError();
        if (why != ERROR_SUCCESS) return "cannot read " + name + ": " + DescribeSystemError(why);
        return name + " is not a WAVE file";
    }
    if (wave.HasTooManyChunks())
        return name + " has more than " + std::to_string(CWaveFile::kMaxChunks) +
               " chunks before its samples, far more than a recording has (damaged?)";
    MMCKINFO format, data;
    if (!wave.FindChunk(FourCC("fmt "), format))
        return name + " has no format chunk (damaged or cut short?)";
    // Widened so that offset plus size cannot wrap: offset 20 and size 18 in a 30-byte file is cut
    // short.
    if (format.dwDataOffset + std::uintmax_t(format.cksize) > length)
        return name + " is cut short in its format chunk";
    // Sizes outside 16..18 are rejected before ReadFormat reads the structure.
    if (format.cksize < 16 || format.cksize > 18)
        return name + " is in a format the speech control does not take (a format chunk of " + std::to_string(format.cksize) +
               " bytes); " + kExpected;
    const WAVEFORMATEX wf = wave.ReadFormat();
    if (wave.GetReadError() != ERROR_SUCCESS) return unread(name);
    const DWORD rate = wf.nSamplesPerSec;
    // Any one mismatch rejects the file; the message gives all three values and adds "not PCM"
    // only for the tag.
    if (wf.wFormatTag != WAVE_FORMAT_PCM || wf.nChannels != 1 || wf.wBitsPerSample != 16 ||
        (rate != 11025 && rate != 22050 && rate != 44100))
        return name + " is " + std::to_string(rate) + " Hz, " + std::to_string(wf.nChannels) + " channel(s), " +
               std::to_string(wf.wBitsPerSample) + " bits" + (wf.wFormatTag != WAVE_FORMAT_PCM ? ", not PCM" : "") +
               "; " + kExpected;
    if (!wave.FindChunk(FourCC("data"), data)) return name + " holds no samples (damaged or cut short?)";
    // For example, offset 44, size 1000 and length 544 reports 500 bytes held; the min keeps the
    // subtraction from underflowing when the offset passes the length.
    if (data.dwDataOffset + std::uintmax_t(data.cksize) > length)
        return name + " is cut short: its samples take " + std::to_string(data.cksize) + " bytes, the file holds " +
               std::to_string(length - std::min<std::uintmax_t>(length, data.dwDataOffset)) + " of them";
    // Fewer than 2 bytes is not even one 16-bit sample.
    if (data.cksize < 2) return name + " holds no samples";
    std::unique_ptr<BYTE[]> bytes;
    DWORD count = 0;
    // count can differ from cksize, so it is checked again.
    if (!wave.ReadData(bytes, count) || count < 2)
        return wave.GetReadError() != ERROR_SUCCESS ? unread("the samples of " + name)
                                                    : "cannot read the samples of " + name;
    // An odd trailing byte is dropped: 1001 bytes keep 1000, that is 500 samples.
    recording.samples.assign(reinterpret_cast<const char*>(bytes.get()), count - count % 2);
    recording.rate = rate;
    return "";
}
