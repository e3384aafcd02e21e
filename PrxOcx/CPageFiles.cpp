/*
 * Decides which files the course page may read, and checks movie files before they are played.
 * Resolve maps a percent-encoded address path to the loader marker or to a real file under the
 * page folder, its player folder or one of the course roots; ResolveFile confines a plain path a
 * movie names to those roots; AddressOf goes back from a file to its course/N address. Every check
 * compares canonical paths, so a link that leads out of a folder counts as outside it. The movie
 * checks read the 8-byte header, refuse declared lengths above kMaxMovieLength, and inflate zlib
 * movies only up to the declared length.
 */
#include "CPageFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <zlib.h>

namespace {

// The real path of an existing file or folder; "" when there is none.
std::string RealPath(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a missing or unresolvable path instead of throwing, and
    // callers read the resulting "" as "not there".
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

// True only for a path strictly below folder: the byte after the prefix must be a slash, so
// /data/ab is not under /data/a and a folder is not under itself.
bool IsUnder(const std::string& path, const std::string& folder)
{
    // With a root of "/", the general test would demand a second slash at path[1], so every
    // absolute path is accepted here instead.
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Gives -1 for any character that is not a hex digit, which Unescape turns into a refusal.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; false on a bad escape or a NUL.
bool Unescape(const std::string& in, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // A % needs two characters after it: "a%4" (size 3) has its % at i = 1, and 1 + 2 >=
            // 3, so it is refused.
            if (i + 2 >= in.size()) return false;
            const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
            if (high < 0 || low < 0) return false;
            // For example, "%41" gives 4 * 16 + 1 = 65.
            c = static_cast<char>(high * 16 + low);
            // Skips the two hex digits; the loop's ++i then moves past the second one.
            i += 2;
        }
        // A NUL is refused whether it was written literally or decoded from %00.
        if (c == '\0') return false;
        *out += c;
    }
    return true;
}

// The relative path's segments joined under folder; false when one of them
// is empty, ".", ".." or holds a backslash.
bool JoinUnder(const std::string& folder, const std::string& relative, std::string* path)
{
    std::string out = folder;
    size_t start = 0;
    // Using <= lets a trailing slash yield one more, empty segment that is refused: "a/b/" gives
    // a, b and "". An empty relative path is refused the same way.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos) return false;
        // Adds a separator only when out does not already end in one, so a folder of "/" gives
        // "/a" rather than "//a".
        out += (out.empty() || out.back() != '/' ? "/" : "") + segment;
        start = end + 1;
    }
    *path = out;
    return true;
}

// Percent-encodes every byte except ASCII letters, digits and "-._~/"; the slash is kept so the
// path's separators survive. For example, a space becomes %20.
std::string EscapeSegment(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are unsigned, so c >> 4 and c & 15 stay in 0..15 and index kHex even for bytes
    // above 127.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~/", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A movie's first bytes: "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA), the
// version, then its length in 4 bytes.
bool IsMovieHead(const unsigned char* head, size_t length)
{
    // At least 8 bytes are needed because DeclaredLength reads bytes 4 to 7.
    return length >= 8 && (head[0] == 'F' || head[0] == 'C' || head[0] == 'Z') && head[1] == 'W' && head[2] == 'S';
}

unsigned long long DeclaredLength(const unsigned char* head)
{
    // Little-endian: bytes 00 00 10 00 at offsets 4..7 give 0x100000 = 1048576. Byte 7 is widened
    // before its shift so a top bit set there cannot overflow an int.
    return head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<unsigned long long>(head[7]) << 24);
}

// Why a movie declaring that length is refused; "" when it is not.
std::string LengthProblem(unsigned long long declared)
{
    // kMaxMovieLength >> 20 prints the limit in MiB, so 16ull << 20 shows as 16.
    if (declared <= CPageFiles::kMaxMovieLength) return {};
    char text[160];
    std::snprintf(text, sizeof text, "the movie declares %llu bytes, more than a course movie can be (%llu MiB at most)",
                  declared, CPageFiles::kMaxMovieLength >> 20);
    return text;
}

}  // namespace

CPageFiles::CPageFiles(std::string pageFolder)
{
    // A missing page folder leaves "" here, and Resolve then refuses page.html and the player
    // files at its empty-folder check.
    m_pageFolder = RealPath(pageFolder);
}

bool CPageFiles::AddRoot(const std::string& folder)
{
    const std::string real = RealPath(folder);
    std::error_code error;
    if (real.empty() || !std::filesystem::is_directory(real, error)) return false;
    // Roots are compared as canonical paths, so two spellings of one folder keep one entry. Roots
    // are only appended, so a root's index, the N of its course addresses, stays fixed.
    for (const auto& root : m_roots)
        if (root == real) return true;
    m_roots.push_back(real);
    return true;
}

CPageFiles::KIND CPageFiles::Resolve(const std::string& uriPath, std::string* file, std::string* reason) const
{
    // The reason is optional; every refusal returns NONE.
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return NONE;
    };
    std::string path;
    if (!Unescape(uriPath, &path)) return refuse("a bad address");
    // The comparison happens after decoding, so an escaped spelling of the loader path matches
    // too.
    if (path == kLoaderPath) return LOADER;

    std::string folder, relative;
    static const std::string kRuffle = "/ruffle/", kCourse = "/course/";
    if (path == "/page.html") {
        folder = m_pageFolder;
        relative = "page.html";
    } else if (path.compare(0, kRuffle.size(), kRuffle) == 0) {
        // An empty page folder stays empty so that the check below refuses player files.
        folder = m_pageFolder.empty() ? std::string() : m_pageFolder + "/node_modules/@ruffle-rs/ruffle";
        relative = path.substr(kRuffle.size());
    } else if (path.compare(0, kCourse.size(), kCourse) == 0) {
        // "/course/12/a.swf" has its second slash at 10, so number is "12" and relative is
        // "a.swf".
        const size_t slash = path.find('/', kCourse.size());
        const std::string number = path.substr(kCourse.size(), slash == std::string::npos ? std::string::npos : slash - kCourse.size());
        // Up to 4 digits keeps strtoul in range, and a missing slash ("/course/3") names no file,
        // so both are refused.
        if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos ||
            slash == std::string::npos)
            return refuse("outside the course folders");
        const size_t index = std::strtoul(number.c_str(), nullptr, 10);
        if (index >= m_roots.size()) return refuse("outside the course folders");
        folder = m_roots[index];
        relative = path.substr(slash + 1);
    } else {
        return refuse("outside the page and the course folders");
    }
    if (folder.empty()) return refuse("outside the page and the course folders");
    std::string joined;
    // Decoding comes first, so ".." spelled as %2E%2E reaches JoinUnder as ".." and is refused
    // there.
    if (!JoinUnder(folder, relative, &joined)) return refuse("outside the page and the course folders");
    // A link that leads out of the folder is outside it too.
    const std::string real = RealPath(joined);
    if (real.empty()) return refuse("no such file");
    // Compares against the folder's real path because the player folder is built by concatenation
    // and may itself go through links.
    if (!IsUnder(real, RealPath(folder))) return refuse("outside the page and the course folders");
    std::error_code error;
    // A folder resolves to a real path too, but only regular files are served.
    if (!std::filesystem::is_regular_file(real, error)) return refuse("no such file");
    if (file) *file = real;
    return FILE;
}

std::string CPageFiles::ResolveFile(const std::string& path, std::string* reason) const
{
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return std::string();
    };
    // An empty path or one holding a NUL is refused before any file-system call.
    if (path.empty() || path.find('\0') != std::string::npos) return refuse("no such file");
    // What exists of it, links followed: a name outside is refused whether
    // or not it is there.
    std::error_code error;
    // absolute anchors a relative path to the working directory; weakly_canonical follows links
    // through the part that exists and normalises the rest, so no dot-dot segment is left when the
    // path is compared with the roots.
    const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return refuse("no such file");
    bool under = false;
    // Any root is enough.
    for (const auto& root : m_roots)
        if (IsUnder(real.string(), root)) under = true;
    if (!under) return refuse("outside the course folders the page may read");
    if (!std::filesystem::is_regular_file(real, error)) return refuse("no such file");
    return real.string();
}

std::string CPageFiles::AddressOf(const std::string& file) const
{
    const std::string real = RealPath(file);
    if (real.empty()) return {};
    for (size_t i = 0; i < m_roots.size(); ++i)
        if (IsUnder(real, m_roots[i]))
            return std::string(kOrigin) + "/course/" + std::to_string(i) +
                   EscapeSegment(real.substr(m_roots[i] == "/" ? 0 : m_roots[i].size()));
    return {};
}

std::string CPageFiles::CheckMovieHead(const unsigned char* head, size_t length, unsigned long long size)
{
    if (!IsMovieHead(head, length)) return "not a Flash movie";
    const unsigned long long declared = DeclaredLength(head);
    if (std::string why = LengthProblem(declared); !why.empty()) return why;
    // An uncompressed movie holds its whole length; a compressed one is
    // smaller, but never below its 8 plain bytes and a little data.
    if (head[0] == 'F' && size < declared) {
        char text[160];
        std::snprintf(text, sizeof text, "the movie is cut short: %llu of its %llu bytes", size, declared);
        return text;
    }
    // The header, the smallest frame rectangle, the frame rate and count.
    if (declared < 13 || size < 13) return "the movie is cut short: no frame header";
    return {};
}

std::string CPageFiles::CheckMovieData(std::istream& in, unsigned long long size)
{
    // Zero-filled so that a short read leaves known bytes; gcount then tells IsMovieHead how many
    // were actually read.
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Only bad() counts as a read error: a file shorter than 8 bytes sets eof and fail, and the
    // length check handles that.
    if (in.bad()) return "the movie cannot be read";
    std::string why = CheckMovieHead(head, static_cast<size_t>(in.gcount()), size);
    // Errors, plain movies and LZMA movies stop here; only a "CWS" movie is inflated.
    if (!why.empty() || head[0] != 'C') return why;
    // A "CWS" movie: zlib data after the 8 plain bytes. The player plays what
    // inflates to the header's length and ignores what follows, so the check
    // stops there; less than that is cut short, as for a plain movie.
    const unsigned long long declared = DeclaredLength(head), wanted = declared - 8;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "the movie cannot be read: no memory to inflate it";
    unsigned char input[16384];
    unsigned char output[16384];
    unsigned long long inflated = 0;
    int status = Z_OK;
    while (inflated < wanted) {
        if (z.avail_in == 0) {
            in.read(reinterpret_cast<char*>(input), sizeof input);
            if (in.bad()) {
                why = "the movie cannot be read";
                break;
            }
            z.next_in = input;
            z.avail_in = static_cast<uInt>(in.gcount());
            // Nothing more was read, so the loop ends with fewer bytes than wanted.
            if (z.avail_in == 0) break;  // the file ends first
        }
        const unsigned long long room = wanted - inflated;
        z.next_out = output;
        // Output is capped at what is still wanted, so no more than the declared length is ever
        // inflated. With wanted = 20000, the rounds give 16384 and then 3616.
        z.avail_out = static_cast<uInt>(room < sizeof output ? room : sizeof output);
        const uInt space = z.avail_out;
        status = inflate(&z, Z_NO_FLUSH);
        inflated += space - z.avail_out;
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with no input left only means more input is needed, so the loop goes on to
        // read; any other error, or that error with input still waiting, stops it.
        if (status != Z_OK && (status != Z_BUF_ERROR || z.avail_in != 0)) break;
    }
    inflateEnd(&z);
    // Once enough bytes are inflated, the movie passes even if more compressed data follows.
    if (!why.empty() || inflated >= wanted) return why;
    if (status == Z_MEM_ERROR) return "the movie cannot be read: no memory to inflate it";
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) return "the movie's compressed data is damaged";
    char text[160];
    // Adds the 8 plain bytes so the count matches the declared length, as the file size does for a
    // plain movie.
    std::snprintf(text, sizeof text, "the movie is cut short: %llu of its %llu bytes", 8 + inflated, declared);
    return text;
}

std::string CPageFiles::CheckMovie(const std::string& file)
{
    std::error_code error;
    // The size is read only after the path is known to be a regular file.
    if (!std::filesystem::is_regular_file(file, error)) return "no such movie file";
    const unsigned long long size = std::filesystem::file_size(file, error);
    if (error) return "the movie cannot be read";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "the movie cannot be read";
    return CheckMovieData(in, size);
}

std::string CPageFiles::CheckMovieLength(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file that cannot be opened reads 0 bytes, so it is not a movie and gets "".
    if (!IsMovieHead(head, static_cast<size_t>(in.gcount()))) return {};
    return LengthProblem(DeclaredLength(head));
}

const char* CPageFiles::MimeType(const std::string& file)
{
    // Without a dot the extension is empty. A dot in a folder name, as in /a.b/file, gives
    // "b/file"; both fall through to octet-stream.
    const size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    // Only ASCII letters are lowered, so "A.SWF" matches swf.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == "html") return "text/html";
    if (ext == "js") return "text/javascript";
    if (ext == "wasm") return "application/wasm";
    if (ext == "swf") return "application/x-shockwave-flash";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "xml") return "text/xml";
    if (ext == "txt") return "text/plain";
    return "application/octet-stream";
}
