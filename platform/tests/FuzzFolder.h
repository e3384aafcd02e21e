// The private folder of a fuzz target: made once per process (mode 0700),
// in memory (/dev/shm) where it can be, else in /tmp, and removed at exit;
// the process ends when no folder can be made. Also the writing of fuzz
// input as a file in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The folder's Linux path; tag names the target ("inifuzz").
inline const std::string& FuzzFolder(const char* tag)
{
    // Kept alive past the static destructors, for the removal at exit.
    static const std::string* folder = [tag] {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/velmora-" + tag + "-XXXXXX";
            if (const char* made = ::mkdtemp(pattern.data())) {
                auto* kept = new std::string(made);
                std::atexit([] {
                    std::error_code ec;
                    std::filesystem::remove_all(*folder, ec);
                });
                return kept;
            }
        }
        std::abort();
    }();
    return *folder;
}

// Writes size bytes as the whole file at path (a Linux path).
inline void FuzzPut(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes the input after its first byte as the file at path: behind head (a
// valid head, so that the body is reached) when the first byte is even, alone
// when it is odd. size is at least 1.
template <std::size_t N>
void FuzzPutBehindHead(const std::string& path, const std::uint8_t* data, std::size_t size,
                       const unsigned char (&head)[N])
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if ((data[0] & 1) == 0) out.write(reinterpret_cast<const char*>(head), static_cast<std::streamsize>(N));
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
}
