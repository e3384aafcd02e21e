/*
 * Checks and writes the files a command makes for the user. OutputFileProblem looks at what holds
 * the name and at its folder, then begins an AtomicFile save and drops it, so a refusal comes
 * before any work. SaveOutputFile does the real save through AtomicFile's Begin, Write and Commit,
 * in that order.
 */
#include "OutputFile.h"

#include <filesystem>
#include <system_error>

#include "AtomicFile.h"
#include "FailureCause.h"

std::string OutputFileProblem(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A missing name and a regular file both go on to the folder checks. A status error leaves no
    // known type and falls to the default case, which reports the error's message.
    switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
        break;
    case fs::file_type::directory:
        return "it is a folder";
    case fs::file_type::fifo:
        return "it is a FIFO, not a file";
    case fs::file_type::character:
    case fs::file_type::block:
        return "it is a device, not a file";
    case fs::file_type::socket:
        return "it is a socket, not a file";
    default:
        if (ec) return ec.message();
        return "it is not a file";
    }
    fs::path folder = fs::path(file).parent_path();
    // A bare name such as "shot.png" has no parent, so its folder is the current one.
    if (folder.empty()) folder = ".";
    const fs::file_status at = fs::status(folder, ec);
    if (!fs::exists(at)) {
        // Only a folder that is plainly absent counts as "no folder"; any other error, such as
        // denied access, is reported with its message.
        if (ec && ec != std::errc::no_such_file_or_directory) return "cannot reach the folder " + folder.string() + ": " + ec.message();
        return "no folder " + folder.string();
    }
    if (!fs::is_directory(at)) return folder.string() + " is not a folder";
    // A save begun and dropped: what the real one would meet, nothing made.
    AtomicFile probe;
    const DWORD code = probe.Begin(file, true, false);
    if (code == ERROR_SUCCESS) return {};
    // When the probe fails on an existing file, the system error is reported as it is; for a new
    // name the folder is blamed, since it refused the file.
    if (fs::exists(status)) return DescribeSystemError(code);
    return "the folder " + folder.string() + " is not writable (" + DescribeSystemError(code) + ")";
}

std::string SaveOutputFile(const std::string& file, const std::string& bytes)
{
    AtomicFile save;
    DWORD code = save.Begin(file, true, false);
    // Each step runs only if the one before succeeded, so Commit comes only after a whole Write,
    // and the first failing code is the one described.
    if (code == ERROR_SUCCESS) code = save.Write(bytes.data(), bytes.size());
    if (code == ERROR_SUCCESS) code = save.Commit();
    return code == ERROR_SUCCESS ? std::string() : DescribeSystemError(code);
}
