// Addresses the page asks for, and movie heads, from bytes: the first byte
// picks which. An address resolves to nothing, to the loader, or to a regular
// file under the page folder or a course root; a movie is accepted only with
// its signature, a length no larger than a course movie's and a size that
// holds it; a movie is refused for its length exactly when it declares more,
// and a compressed one otherwise only as cut short (less than its length) or
// damaged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CPageFiles.h"

namespace {

struct Folders {
    std::string base;
    CPageFiles* files = nullptr;
    Folders()
    {
        base = (std::filesystem::temp_directory_path() / ("velmora-pagefiles-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(base + "/page/node_modules/@ruffle-rs/ruffle");
        std::filesystem::create_directories(base + "/course/Media");
        std::ofstream(base + "/page/page.html") << "<html>";
        std::ofstream(base + "/page/node_modules/@ruffle-rs/ruffle/ruffle.js") << "//";
        std::ofstream(base + "/course/a.swf") << "FWS";
        std::ofstream(base + "/course/Media/b.png") << "png";
        std::ofstream(base + "/secret.txt") << "secret";
        files = new CPageFiles(base + "/page");
        if (!files->AddRoot(base + "/course")) std::abort();
    }
    ~Folders()
    {
        delete files;
        std::error_code error;
        std::filesystem::remove_all(base, error);
    }
};

bool Under(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folders folders;
    if (size == 0) return 0;
    if (data[0] & 1) {
        const std::string address(reinterpret_cast<const char*>(data + 1), size - 1);
        std::string file, reason;
        const CPageFiles::KIND kind = folders.files->Resolve(address, &file, &reason);
        if (kind == CPageFiles::FILE) {
            const std::string page = std::filesystem::canonical(folders.base + "/page").string();
            const std::string course = std::filesystem::canonical(folders.base + "/course").string();
            if (!Under(file, page) && !Under(file, course)) std::abort();
            if (!std::filesystem::is_regular_file(file)) std::abort();
        } else if (kind == CPageFiles::NONE && reason.empty()) {
            std::abort();
        }
    } else {
        const unsigned long long fileSize = size - 1 + (data[0] >> 1) * 1000ULL;
        std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        // A compressed movie is read whole: its size is what the stream holds.
        const bool compressed = size - 1 >= 8 && data[1] == 'C';
        const std::string error = CPageFiles::CheckMovieData(in, compressed ? size - 1 : fileSize);
        const unsigned long long declared =
            size - 1 < 8 ? 0 : data[5] | (data[6] << 8) | (data[7] << 16) | (static_cast<unsigned long long>(data[8]) << 24);
        const bool tooLong = error.rfind("the movie declares ", 0) == 0;
        if (tooLong != (size - 1 >= 8 && (data[1] == 'F' || data[1] == 'C' || data[1] == 'Z') && data[2] == 'W' &&
                        data[3] == 'S' && declared > CPageFiles::kMaxMovieLength))
            std::abort();
        if (error.empty()) {
            if (size - 1 < 8 || data[2] != 'W' || data[3] != 'S') std::abort();
            if (data[1] == 'F' && fileSize < declared) std::abort();
        } else if (compressed && !tooLong && data[2] == 'W' && data[3] == 'S' && declared >= 13 && size - 1 >= 13) {
            unsigned long long have = 0, of = 0;
            if (error != "the movie's compressed data is damaged" &&
                (std::sscanf(error.c_str(), "the movie is cut short: %llu of its %llu bytes", &have, &of) != 2 ||
                 of != declared || have >= of))
                std::abort();
        }
    }
    return 0;
}
