// Dictionaries made by the tests: dictd index lines and dictzip bytes built
// in code, databases made with the real dictfmt and dictzip, and the private
// dictd server of scripts/dictd-server.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace DictTest {

// Writes v in the base-64 digits used by dictd index fields, most significant digit first. The
// do-while gives 0 the single digit "A". Example: 27 gives "b". 64 gives 64 % 64 = 0 ("A"), then 1
// ("B") placed in front, so "BA".
inline std::string Base64(std::uint64_t v)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    do {
        out.insert(out.begin(), digits[v % 64]);
        v /= 64;
    } while (v);
    return out;
}

// A .dict text and its index from (word, entry text) pairs, in the order given.
inline std::pair<std::string, std::string> MakeDictionary(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string data, index;
    for (const auto& [word, text] : entries) {
        // Each index line records the offset where the text will start, which is data's size
        // before the append, and the text's length. Example: "chat <n>\ncat\n" (13 bytes) then "go
        // <v>\nandare\n" (14 bytes) give "chat\tA\tN" and "go\tN\tO", with 27 bytes of data.
        index += word + "\t" + Base64(data.size()) + "\t" + Base64(text.size()) + "\n";
        data += text;
    }
    return {data, index};
}

// Stores v as two little-endian bytes at at and at + 1. Both bytes must already exist in s, and
// bits above 16 are dropped.
inline void PutLe16(std::string& s, size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// dictzip bytes of text: chunks of chunkLength, each deflated on its own
// (a full flush between them), their sizes in the "RA" field.
inline std::string MakeDictzip(const std::string& text, unsigned chunkLength)
{
    std::vector<std::string> chunks;
    z_stream z{};
    // Raw deflate (negative window bits) at level 9, so the chunks carry no zlib header or
    // trailer, as gzip data needs.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The chunks.empty() test makes an empty text still give one chunk, closed by Z_FINISH.
    // Example: 27 bytes with chunkLength 8 give chunks at 0, 8, 16 and 24. The last is flagged
    // because 24 + 8 >= 27.
    for (size_t at = 0; at < text.size() || chunks.empty(); at += chunkLength) {
        // at is clamped to text.size(), so the pointer and the count stay in range when the text
        // is empty.
        const size_t n = std::min<size_t>(chunkLength, text.size() - std::min(at, text.size()));
        const bool last = at + chunkLength >= text.size();
        // Room for the chunk plus 1024 bytes of deflate overhead, since one deflate call has to
        // hold the whole chunk.
        std::string out(n + 1024, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + std::min(at, text.size())));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // A full flush ends each chunk on a byte boundary with no back-references into earlier
        // chunks. A reader can then inflate any chunk alone, from the offset the size table gives.
        deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        chunks.push_back(out);
        if (last) break;
    }
    deflateEnd(&z);
    std::string extra = "RA";
    // The extra field holds the "RA" id and a 2-byte length, then version, chunk length, chunk
    // count and one 2-byte compressed size per chunk. The length counts the 6 fixed bytes plus the
    // table. For 4 chunks the field is 18 bytes, so the first size entry sits at file offset 12 +
    // 10 = 22.
    extra += std::string(2 + 6 + 2 * chunks.size(), '\0');
    PutLe16(extra, 2, static_cast<unsigned>(6 + 2 * chunks.size()));
    PutLe16(extra, 4, 1);
    PutLe16(extra, 6, chunkLength);
    PutLe16(extra, 8, static_cast<unsigned>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) PutLe16(extra, 10 + 2 * i, static_cast<unsigned>(chunks[i].size()));
    // The fixed 10-byte gzip header with the extra-field flag set and zero time, extra flags and
    // OS. The 2-byte extra length follows at offset 10, which puts the extra field at offset 12.
    std::string out = std::string("\x1f\x8b\x08\x04", 4) + std::string(6, '\0');
    out += std::string(2, '\0');
    PutLe16(out, 10, static_cast<unsigned>(extra.size()));
    out += extra;
    for (const std::string& c : chunks) out += c;
    // The gzip trailer: the CRC-32 of the uncompressed text, then its size, each little-endian
    // over 4 bytes.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    return out;
}

// Throws when the stream failed to open or did not take every byte.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps s in single quotes for the shell. Each embedded quote closes the quotes, adds an escaped
// quote and reopens them, so it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; true when it exits with 0.
inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A FreeDict-like database made with dictfmt (base path folder/name), each
// entry's head word given apart from its text; compressed with dictzip when asked.
inline bool MakeDictfmtDatabase(const std::string& base, const std::vector<std::pair<std::string, std::string>>& entries,
                                bool compress)
{
    std::string source;
    // Each entry in the layout that dictfmt -c5 reads: a line of underscores, a blank line, the
    // head word line, then the text.
    for (const auto& [head, text] : entries) source += "_____\n\n" + head + "\n" + text;
    WriteFile(base + ".src", source);
    // dictfmt writes base.index and base.dict. Its output is discarded, so only the exit status
    // reports a failure.
    if (!Run("dictfmt -c5 --utf8 --without-headword -s test " + Quote(base) + " < " + Quote(base + ".src") +
             " > /dev/null 2>&1"))
        return false;
    // -k keeps base.dict beside base.dict.dz, so the caller gets both the plain and the compressed
    // data.
    return !compress || Run("dictzip -k " + Quote(base + ".dict") + " > /dev/null 2>&1");
}

// The private dictd server, stopped when this goes.
class DictdServer {
public:
    // Starts the server through the script with the folder and each database argument. m_started
    // records whether the script exited with 0.
    DictdServer(const std::string& folder, const std::vector<std::string>& databases) : m_folder(folder)
    {
        std::string command = Quote(std::string(VELMORA_SOURCE_DIR) + "/scripts/dictd-server") + " start " + Quote(folder);
        for (const std::string& d : databases) command += " " + Quote(d);
        m_started = Run(command + " > /dev/null");
    }
    ~DictdServer()
    {
        // Only a server whose start succeeded is stopped.
        if (m_started) Run(Quote(std::string(VELMORA_SOURCE_DIR) + "/scripts/dictd-server") + " stop " + Quote(m_folder));
    }
    bool Started() const { return m_started; }

    struct Answer {
        std::vector<std::string> definitions;  // DEFINE texts in order
        std::vector<std::string> matches;      // exact MATCH forms
    };
    // DEFINE and exact MATCH of each word in database.
    std::vector<Answer> Query(const std::string& database, const std::vector<std::string>& words) const
    {
        // The words go one per line to folder/words, and the answers come back in folder/answers.
        // Each call overwrites both files.
        std::string input;
        for (const std::string& w : words) input += w + "\n";
        WriteFile(m_folder + "/words", input);
        const std::string outPath = m_folder + "/answers";
        if (!Run(Quote(std::string(VELMORA_SOURCE_DIR) + "/scripts/dictd-server") + " query " + Quote(m_folder) + " " +
                 Quote(database) + " < " + Quote(m_folder + "/words") + " > " + Quote(outPath)))
            throw std::runtime_error("dictd query failed");
        const std::string out = ReadFile(outPath);
        std::vector<Answer> answers;
        size_t at = 0;
        // Each record is a header line and its text. The header's first character is the kind and
        // the number after its first space is a byte count. Exactly that many bytes of text
        // follow, with no separator after them. "W" opens the answer for the next word, "D" and
        // "M" add to the newest answer, and other kinds are skipped. Example: "W 2\ngoM 2\ngo"
        // gives one answer whose matches hold "go".
        while (at < out.size()) {
            const size_t space = out.find(' ', at);
            const size_t newline = out.find('\n', at);
            // A header without a space or a newline stops the parse with an exception.
            if (space == std::string::npos || newline == std::string::npos) throw std::runtime_error("bad answer");
            const char kind = out[at];
            const size_t n = std::stoul(out.substr(space + 1, newline - space - 1));
            std::string text = out.substr(newline + 1, n);
            at = newline + 1 + n;
            if (kind == 'W') answers.emplace_back();
            else if (answers.empty()) throw std::runtime_error("bad answer");
            else if (kind == 'D') answers.back().definitions.push_back(text);
            else if (kind == 'M') answers.back().matches.push_back(text);
        }
        return answers;
    }

private:
    // The server's folder, which also holds the words and answers files of Query.
    std::string m_folder;
    bool m_started = false;
};

}  // namespace DictTest
