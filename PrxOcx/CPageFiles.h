// What the course page may read: the page's own files, the movie player and
// the loader movie, and the files under the course roots the host gives.
// Everything is served under one address of the control's own scheme:
//   velmora://page/page.html, velmora://page/ruffle/..., velmora://page/loader.swf
//   velmora://page/course/N/<path under root N>
// Nothing else is readable by the page.
#pragma once

#include "Export.h"

#include <istream>
#include <string>
#include <vector>

class VELMORA_EXPORT CPageFiles {
public:
    static constexpr char kScheme[] = "velmora";
    static constexpr char kOrigin[] = "velmora://page";
    static constexpr char kLoaderPath[] = "/loader.swf";

    enum KIND { NONE, FILE, LOADER };

    // pageFolder holds page.html and node_modules/@ruffle-rs/ruffle.
    explicit CPageFiles(std::string pageFolder = {});

    // A course root: an existing folder (made canonical); false when it is
    // not one. Adding a root twice keeps one.
    [[nodiscard]] bool AddRoot(const std::string& folder);
    const std::vector<std::string>& GetRoots() const { return m_roots; }
    const std::string& GetPageFolder() const { return m_pageFolder; }

    // The file an address path (percent-encoded, without the query) stands
    // for; NONE with the reason when it is outside what the page may read or
    // is no regular file.
    KIND Resolve(const std::string& uriPath, std::string* file, std::string* reason) const;
    // The regular file (its real path) that a path a course movie names (a
    // Linux path) stands for; "" with the reason when it is outside the
    // course folders or no such file. Links are followed before the check.
    std::string ResolveFile(const std::string& path, std::string* reason) const;
    // The address of a file under a course root ("" when under none).
    std::string AddressOf(const std::string& file) const;

    // The most a movie may declare in its header (its length once
    // inflated): a course page's drawings, text and short sounds take far
    // less (its videos play beside it). The player inflates and holds what
    // a movie declares: more is refused before anything is inflated.
    static constexpr unsigned long long kMaxMovieLength = 16ull << 20;

    // "" when the file starts as a whole movie of the player's; else why not
    // (no file, not a movie, declaring more than kMaxMovieLength, cut short,
    // damaged compressed data).
    static std::string CheckMovie(const std::string& file);
    // "" unless the file starts as a movie (plain or compressed) whose
    // header declares more than kMaxMovieLength; then why. Reads its header only.
    static std::string CheckMovieLength(const std::string& file);
    // The same on a movie's bytes read from in, size the file's length; a
    // zlib-compressed movie is inflated (in a small buffer) up to its
    // header's length.
    static std::string CheckMovieData(std::istream& in, unsigned long long size);
    // Its header alone: the movie's first bytes and its size.
    static std::string CheckMovieHead(const unsigned char* head, size_t length, unsigned long long size);
    static const char* MimeType(const std::string& file);

private:
    std::string m_pageFolder;
    std::vector<std::string> m_roots;
};
