/*
 * Compiles a directory of UTF-8 text sources into the single container of sub-files that the
 * Italian grammar code reads, and dumps such a container back to text. Build first reads every
 * source through ReadSource, which converts each line to code page 1252 and drops blank and '#'
 * lines. It then hands each source to one Build method, which encodes one or more sub-files into
 * m_files under their names, and finally lays all of them behind a fixed directory. Each builder
 * stops at the first bad line through Fail, which leaves "where: reason" in m_error. BuildLexicon
 * is the largest: it encodes readings, sorts entries by prefix key and tail, assigns tail codes
 * and writes six linked sub-files. Dump walks the lexicon the other way, decoding each reading and
 * re-encoding it, and prints raw hex wherever the round trip does not give back the same bytes.
 */
#include "CLexBuilder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "CSaveFile.h"
#include "CodePage.h"
#include "Win32Error.h"
#include "GramitContainer.h"
#include "GramitLetters.h"
#include "PathMap.h"

// --- Text -------------------------------------------------------------------

namespace {

// Code page of every byte string the builder works in; sources are converted to it when read, and
// back to UTF-8 only for error messages and the dump.
constexpr UINT kLatin1 = 1252;

// UTF-8 to code page 1252; false for invalid UTF-8 or a character 1252 lacks.
bool ToLatin1(const std::string& utf8, std::string& out)
{
    out.clear();
    // An empty line converts to an empty result here, because the sizing call below would report 0
    // for it and that 0 is treated as failure.
    if (utf8.empty()) return true;
    // The first call only sizes the wide buffer; MB_ERR_INVALID_CHARS makes a malformed UTF-8
    // sequence fail instead of turning into a replacement character.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    BOOL lost = FALSE;
    // The lost flag is set when some character has no 1252 form and the default character was put
    // in its place, so such a line is refused rather than quietly altered.
    const int m = WideCharToMultiByte(kLatin1, 0, wide.data(), n, nullptr, 0, nullptr, &lost);
    if (m <= 0 || lost) return false;
    out.resize(static_cast<size_t>(m));
    WideCharToMultiByte(kLatin1, 0, wide.data(), n, out.data(), m, nullptr, &lost);
    return !lost;
}

// Reverse of ToLatin1, for text shown to a person; a failed conversion gives an empty string
// rather than an error.
std::string ToUtf8(const std::string& latin1)
{
    if (latin1.empty()) return std::string();
    const int n = MultiByteToWideChar(kLatin1, 0, latin1.data(), static_cast<int>(latin1.size()), nullptr, 0);
    if (n <= 0) return std::string();
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    MultiByteToWideChar(kLatin1, 0, latin1.data(), static_cast<int>(latin1.size()), wide.data(), n);
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    // The size comes from the sizing call, and a failed sizing leaves the result empty.
    std::string out(static_cast<size_t>(m > 0 ? m : 0), '\0');
    if (m > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

// \xHH and \\ in a text of the sources; false for a bad escape.
bool Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A doubled backslash gives one backslash; it is tested first, so the pair is never taken
        // as the start of a \xHH escape.
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // Exactly two hex digits must follow the x; for example \x0A gives the single byte 10, and
        // i moves past all four characters.
        if (i + 3 < in.size() && in[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(in[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 3]))) {
            out += static_cast<char>(std::stoi(in.substr(i + 2, 2), nullptr, 16));
            i += 3;
            continue;
        }
        // A lone backslash at the end, or one followed by anything else, makes the whole text
        // invalid.
        return false;
    }
    return true;
}

// Inverse of Unescape for the dump: a backslash is doubled, and control bytes, 0x7F and the five
// bytes that 1252 leaves undefined become \xHH, because ToUtf8 could not carry them; the rest is
// converted to UTF-8.
std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return ToUtf8(out);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // A bare getline loop loses a trailing empty field, so it is added back here: "a;b;" gives a,
    // b and an empty string, while an empty text gives no parts.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool Number(const std::string& s, long min, long max, long& value)
{
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 16 : 10);
    // *end is non-zero when text follows the digits, so "12a" or "1 2" is refused; value is left
    // untouched on any failure.
    if (*end || v < min || v > max) return false;
    value = v;
    return true;
}

// PutU16 writes v little-endian over two bytes that must already exist; the Add functions append
// instead.
void PutU16(std::string& out, size_t at, unsigned v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void AddU16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void AddU24(std::string& out, unsigned v)
{
    for (int i = 0; i < 3; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void AddU32(std::string& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU32(std::string& out, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The readers return 0 when the field would pass the end of s, so a short sub-file reads as zeros
// instead of faulting.
unsigned U16(const std::string& s, size_t at)
{
    return at + 2 <= s.size() ? unsigned(static_cast<unsigned char>(s[at])) | unsigned(static_cast<unsigned char>(s[at + 1])) << 8 : 0;
}
DWORD U32(const std::string& s, size_t at)
{
    if (at + 4 > s.size()) return 0;
    DWORD v = 0;
    // The value is built from the highest byte down, so the four bytes are read little-endian.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}
unsigned U24(const std::string& s, size_t at)
{
    if (at + 3 > s.size()) return 0;
    return unsigned(static_cast<unsigned char>(s[at])) | unsigned(static_cast<unsigned char>(s[at + 1])) << 8 |
           unsigned(static_cast<unsigned char>(s[at + 2])) << 16;
}

// Copies the bytes and runs GramitScramble over the copy; Unscrambled does the same with
// GramitUnscramble, and the dump uses it on the sub-files that Build scrambled.
std::string Scrambled(std::string bytes)
{
    GramitScramble(reinterpret_cast<BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
    return bytes;
}
std::string Unscrambled(std::string bytes)
{
    GramitUnscramble(reinterpret_cast<BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
    return bytes;
}

// --- Letters of the lexicon ---------------------------------------------------

// The lexicon's spelling of a word of the sources (1252): lower-case letters
// and a final accented vowel written as its code ({ | } ~ 127); false for
// any other character. *graveE: the final vowel was è.
bool LexiconLetters(const std::string& word, std::string& letters, bool* graveE)
{
    letters.clear();
    if (graveE) *graveE = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 'a' && c <= 'z') {
            letters += static_cast<char>(c);
            continue;
        }
        // A character outside a..z is accepted only in the last place, so an accent inside a word,
        // a capital or a digit fails the whole word.
        if (i + 1 != word.size()) return false;
        switch (c) {
        case 0xE0: letters += '{'; break;
        // è and é both become '|'; only *graveE tells them apart afterwards, and BuildLexicon
        // keeps that flag in the reading bytes.
        case 0xE8:
            letters += '|';
            if (graveE) *graveE = true;
            break;
        case 0xE9: letters += '|'; break;
        case 0xEC: letters += '}'; break;
        case 0xF2: letters += '~'; break;
        case 0xF9: letters += '\x7F'; break;
        default: return false;
        }
    }
    return true;
}

// Inverse of LexiconLetters: only the last character is mapped back, '|' becoming è when graveE is
// set and é otherwise.
std::string SourceLetters(const std::string& letters, bool graveE)
{
    std::string out = letters;
    if (!out.empty()) {
        char& last = out.back();
        switch (static_cast<unsigned char>(last)) {
        case '{': last = static_cast<char>(0xE0); break;
        case '|': last = static_cast<char>(graveE ? 0xE8 : 0xE9); break;
        case '}': last = static_cast<char>(0xEC); break;
        case '~': last = static_cast<char>(0xF2); break;
        case 0x7F: last = static_cast<char>(0xF9); break;
        default: break;
        }
    }
    return out;
}

// The look-up refuses these words before searching (its step 2).
bool LookupRefuses(const std::string& w)
{
    const auto c = [&w](size_t i) { return static_cast<int>(static_cast<unsigned char>(w[i])); };
    // first is the bucket of the first two letters; "zz" gives 25 * 26 + 25 = 675, past 674, so
    // that word is refused. The & 0xFFFF keeps 16 bits, so a negative intermediate wraps to a
    // large value and is refused as well.
    const unsigned first = static_cast<unsigned>((c(0) - 97) * 26 + (c(1) - 97)) & 0xFFFF;
    const unsigned third = static_cast<unsigned>(((c(0) - 97) * 702 + (c(1) - 97) * 27 + (c(2) - 96)) * 3) & 0xFFFF;
    return first > 674 || third > 54756;
}

// GramitPackLetters writes into 15 bytes, room for 24 codes of 5 bits, so callers keep letters to
// 24; the length kept is 5 bits per letter rounded up, e.g. 5 letters give (25 + 7) / 8 = 4 bytes.
std::string Packed(const std::string& letters)
{
    BYTE out[15];
    GramitPackLetters(letters.c_str(), out);
    return std::string(reinterpret_cast<char*>(out), (5 * letters.size() + 7) / 8);
}

// Reads n codes of 5 bits most significant bit first, treating bits past the end as 0, and adds
// 96, so code 1 gives 'a' and codes 27 to 31 give '{' to 0x7F.
std::string Unpacked(const std::string& bytes, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned code = 0;
        for (int b = 0; b < 5; ++b) {
            const size_t bit = 5 * i + static_cast<size_t>(b);
            const unsigned byte = bit / 8 < bytes.size() ? static_cast<unsigned char>(bytes[bit / 8]) : 0;
            code = code << 1 | ((byte >> (7 - bit % 8)) & 1);
        }
        out += static_cast<char>(code + 96);
    }
    return out;
}

// The packing of the paged dictionaries: as the lexicon's, with 'à' 27, 'è'
// and 'é' 28, 'ì' 29, 'ò' 30, 'ù' 31, '-' 32 and any other character its own
// value, each value OR-ed in place (a value above 31 reaches into the code
// before it).
std::string PackedExtended(const std::string& text)
{
    std::string out((5 * text.size() + 7) / 8, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned v = c;
        if (c >= 'a' && c <= 'z') v = c - 96u;
        else if (c == 0xE0) v = 27;
        else if (c == 0xE8 || c == 0xE9) v = 28;
        else if (c == 0xEC) v = 29;
        else if (c == 0xF2) v = 30;
        else if (c == 0xF9) v = 31;
        else if (c == '-') v = 32;
        // Each set bit j of v lands j places before the last bit of the character's code; for "a-"
        // the '-' (32, bit 5) lands on bit 4, the same bit 'a' set, giving bytes 08 00.
        for (int j = 0; j < 16; ++j) {
            if (!((v >> j) & 1)) continue;
            const long bit = static_cast<long>(5 * i + 4) - j;
            // A bit before the start or past the end is dropped; only values above 31 can reach
            // that far.
            if (bit < 0 || static_cast<size_t>(bit) >= 8 * out.size()) continue;
            out[static_cast<size_t>(bit) / 8] = static_cast<char>(out[static_cast<size_t>(bit) / 8] | (0x80 >> (bit % 8)));
        }
    }
    return out;
}

}  // namespace

// --- Sources ------------------------------------------------------------------

struct CLexBuilder::Source {
    std::string name;
    // Lines in 1252 with their numbers; comments and blank lines dropped
    // unless the file is kept whole.
    std::vector<std::pair<int, std::string>> lines;
    // Where gives "NAME:LINE"; the line is counted in the file as read, including the lines that
    // were dropped.
    std::string Where(int line) const { return name + ":" + std::to_string(line); }
};

// Stores the message and returns false, so a builder can write return Fail(...) and stop at its
// first problem.
bool CLexBuilder::Fail(const std::string& where, const std::string& reason)
{
    m_error = where + ": " + reason;
    return false;
}

bool CLexBuilder::ReadSource(const std::string& name, bool required, Source& source)
{
    source.name = name;
    source.lines.clear();
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    // A missing optional file leaves source empty and succeeds, so its sub-file is then built from
    // no lines.
    if (!in) return required ? Fail(name, "missing") : true;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Lines ending in CRLF keep the CR after getline, and it would otherwise become part of
        // the bytes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trim(line);
        // Blank lines and lines whose first non-blank is '#' are dropped before conversion, while
        // number still counts them, so errors name the real line.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::string latin;
        // The whole line, not the trimmed one, is stored; each builder trims where it needs to.
        if (!ToLatin1(line, latin)) return Fail(source.Where(number), "not UTF-8 in code page 1252");
        source.lines.emplace_back(number, latin);
    }
    return true;
}

// --- Readings -------------------------------------------------------------------

namespace {

// What a reading of the lexicon sources names besides its bytes.
struct ReadingRefs {
    std::string idWord;      // noun id=WORD: the entry number at bytes 4-5
    bool hasTable = false;   // verb with a table of irregular forms (8 bytes)
    size_t tableAt = 0;      // where the 32-bit table offset goes in the reading
};

// bytes are the reading as it will stand in ATTRIBUT.TXT, with zeros where refs says BuildLexicon
// later puts an entry number or a table offset.
struct Reading {
    std::string bytes;
    ReadingRefs refs;
};

const char* const kClasses[] = {"noun", "adj", "adv", "pron", "verb", "link", "raw"};

// Accepts orN=HH with N from 0 to 3 and HH in hex, and ORs HH into byte N; e.g. or2=1F ORs 0x1F
// into byte 2. This lets a source set bits no named word covers, and DecodeReading prints leftover
// bits in the same form.
bool OrToken(const std::string& t, BYTE or_[4])
{
    if (t.size() < 5 || t.compare(0, 2, "or") != 0 || t[2] < '0' || t[2] > '3' || t[3] != '=') return false;
    long v = 0;
    if (!Number("0x" + t.substr(4), 0, 255, v)) return false;
    or_[t[2] - '0'] |= static_cast<BYTE>(v);
    return true;
}

// Encodes one reading ("noun m s pl=0 ..."); error: the reason.
bool EncodeReading(const std::vector<std::string>& tokens, bool forceTable, Reading& out, std::string& error)
{
    // Starting from an empty Reading keeps refs from an earlier call out of this one.
    out = Reading();
    if (tokens.empty()) {
        error = "empty reading";
        return false;
    }
    const std::string& cls = tokens[0];
    BYTE or_[4] = {};
    auto bad = [&](const std::string& t) {
        error = "unknown word \"" + t + "\" in a " + cls + " reading";
        return false;
    };
    std::string& b = out.bytes;
    // raw copies hex bytes verbatim with no class check; at least one byte is needed.
    if (cls == "raw") {
        if (tokens.size() < 2) return bad("raw");
        for (size_t i = 1; i < tokens.size(); ++i) {
            long v = 0;
            if (!Number("0x" + tokens[i], 0, 255, v)) return bad(tokens[i]);
            b += static_cast<char>(v);
        }
        return true;
    }
    if (cls == "noun") {
        BYTE b0 = 0xC0, b1 = 0, b2 = 0, b3 = 0;
        // Every word ORs bits into a byte, so order does not matter; f sets nothing, and gender
        // therefore reads m when 0x10 is set and f otherwise. Example: noun m s gives DC 00 00 00.
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            long v = 0;
            if (t == "m") b0 |= 0x10;
            else if (t == "f") {
            } else if (t == "s") b0 |= 0x0C;
            else if (t == "p") b0 |= 0x08;
            else if (t == "x") b0 |= 0x04;
            else if (t.compare(0, 3, "pl=") == 0 && Number(t.substr(3), 0, 15, v)) b1 |= static_cast<BYTE>(v);
            else if (t == "nocorr") b1 |= 0x10;
            else if (t == "fem") b2 |= 0x01;
            else if (t == "four") b3 |= 0x20;
            else if (t.compare(0, 3, "id=") == 0 && t.size() > 3) {
                out.refs.idWord = t.substr(3);
                // id= only sets bit 0x01 and keeps the word; the entry number is known only after
                // BuildLexicon sorts the entries.
                b0 |= 0x01;
            } else if (!OrToken(t, or_)) return bad(t);
        }
        b += static_cast<char>(b0 | or_[0]);
        b += static_cast<char>(b1 | or_[1]);
        b += static_cast<char>(b2 | or_[2]);
        b += static_cast<char>(b3 | or_[3]);
        // With bit 0x01 set, two zero bytes follow for that number, making 6 bytes; ReadingSize
        // tests the same bit.
        if ((b0 | or_[0]) & 0x01) b += std::string(2, '\0');
        return true;
    }
    if (cls == "adj") {
        BYTE b0 = 0x80, b1 = 0, b2 = 0, b3 = 0;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            long v = 0;
            // fs, mp and fp fill the low nibble of bytes 1 to 3, so Number refuses any value above
            // 15.
            if (t.compare(0, 3, "fs=") == 0 && Number(t.substr(3), 0, 15, v)) b1 |= static_cast<BYTE>(v);
            else if (t.compare(0, 3, "mp=") == 0 && Number(t.substr(3), 0, 15, v)) b2 |= static_cast<BYTE>(v);
            else if (t.compare(0, 3, "fp=") == 0 && Number(t.substr(3), 0, 15, v)) b3 |= static_cast<BYTE>(v);
            else if (t == "skip") b1 |= 0x10;
            else if (t == "nocorr") b2 |= 0x20;
            else if (t == "mente") b0 |= 0x0C;
            else if (t == "suff") b0 |= 0x10;
            else if (!OrToken(t, or_)) return bad(t);
        }
        b += static_cast<char>(b0 | or_[0]);
        b += static_cast<char>(b1 | or_[1]);
        b += static_cast<char>(b2 | or_[2]);
        b += static_cast<char>(b3 | or_[3]);
        return true;
    }
    if (cls == "adv") {
        // An adverb is one byte: class 0x60 with the kind in bits 0x1C; kind=t, for example, gives
        // 0x70.
        BYTE b0 = 0x60;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            static const std::map<std::string, BYTE> kinds = {{"kind=z", 4},  {"kind=a", 8},  {"kind=l", 12},
                                                              {"kind=t", 16}, {"kind=m", 24}, {"kind=q", 28}};
            const auto k = kinds.find(t);
            if (k != kinds.end()) b0 |= k->second;
            else if (!OrToken(t, or_)) return bad(t);
        }
        b += static_cast<char>(b0 | or_[0]);
        return true;
    }
    if (cls == "pron") {
        BYTE b0 = 0xE0, b1 = 0;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            long v = 0;
            // Person p is stored as 32 - 4p in bits 0x1C, so p=1 gives 0x1C and p=6 gives 0x08;
            // DecodeReading inverts this as (32 - bits) / 4.
            if (t.compare(0, 2, "p=") == 0 && Number(t.substr(2), 1, 6, v)) b0 |= static_cast<BYTE>(32 - 4 * v);
            else if (t == "c") b0 |= 1;
            else if (t == "f") b0 |= 2;
            else if (t == "m") b0 |= 3;
            else if (t == "s") b1 |= 0x18;
            else if (t == "p") b1 |= 0x10;
            else if (t == "refl") b1 |= 0x20;
            else if (t.size() == 5 && t.compare(0, 4, "sub=") == 0 && std::strchr("avups", t[4]))
                b1 |= static_cast<BYTE>(3 + (std::strchr("avups", t[4]) - "avups"));
            else if (!OrToken(t, or_)) return bad(t);
        }
        b += static_cast<char>(b0 | or_[0]);
        b += static_cast<char>(b1 | or_[1]);
        return true;
    }
    if (cls == "verb") {
        BYTE b0 = 0x20, b1 = 0, b2 = 0;
        bool irregular = forceTable;
        bool named = false;
        std::string name;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            long v = 0;
            // Bits 0x38 of byte 1 hold the kind: isc, stemi, derived= and conj= each clear them
            // before setting their own, so the last such word on the line wins. conj=1..3 stores
            // 0x40 - 8 * v (0x38, 0x30, 0x28). defect= stores 4 + 2 * index in byte 2, so q gives
            // 4 and s gives 14.
            if (t == "aux=e") b0 |= 0x0C;
            else if (t == "aux=a") b0 |= 0x08;
            else if (t == "aux=t") b0 |= 0x04;
            else if (t == "aux=none") {
            } else if (t == "irr") irregular = true;
            else if (t == "isc") b1 = static_cast<BYTE>((b1 & ~0x38) | 0x18), named = true;
            else if (t == "stemi") b1 = static_cast<BYTE>((b1 & ~0x38) | 0x20), named = true;
            else if (t.compare(0, 8, "derived=") == 0 && t.size() > 8) {
                // derived= sets its kind, a name and a table slot at once.
                b1 = static_cast<BYTE>((b1 & ~0x38) | 0x10);
                name = t.substr(8);
                named = irregular = true;
            } else if (t.compare(0, 5, "conj=") == 0 && Number(t.substr(5), 1, 3, v))
                b1 = static_cast<BYTE>((b1 & ~0x38) | (0x40 - 8 * v)), named = true;
            else if (t.compare(0, 5, "stem=") == 0 && t.size() > 5) name = t.substr(5);
            else if (t.size() == 8 && t.compare(0, 7, "defect=") == 0 && std::strchr("qtzpis", t[7]))
                b2 |= static_cast<BYTE>(4 + 2 * (std::strchr("qtzpis", t[7]) - "qtzpis"));
            else if (t == "nocorr") b1 |= 0x04;
            else if (!OrToken(t, or_)) return bad(t);
        }
        // A stem= name needs a kind, because the reader looks for a name only when bits 0x38 are
        // set.
        if (!name.empty() && !named) return bad("stem= without conj=");
        // Bit 0x40 marks a verb without a table slot; ReadingSize reads 4 fixed bytes when it is
        // set and 8 otherwise.
        if (!irregular) b1 |= 0x40;
        b += static_cast<char>(b0 | or_[0]);
        // An or1= value cannot set 0x40 itself, so the stored bit always agrees with whether the
        // slot was written.
        b += static_cast<char>(b1 | (or_[1] & ~0x40));
        b += static_cast<char>(b2 | or_[2]);
        b += static_cast<char>(or_[3]);
        // tableAt records where the 4-byte offset goes, so BuildLexicon can patch it once the
        // tables are laid out. Example: verb aux=a conj=1 gives 28 78 00 00 00, which is four
        // fixed bytes and the NUL of an empty name.
        if (irregular) {
            out.refs.hasTable = true;
            out.refs.tableAt = b.size();
            b += std::string(4, '\0');
        }
        // The name, which may be empty, is NUL-terminated; ReadingSize finds the reading's end at
        // that NUL.
        if (named) {
            b += name;
            b += '\0';
        }
        return true;
    }
    if (cls == "link") {
        std::string inf;
        long person = -1, tense = -1;
        char mood = 0;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            // A link packs an infinitive's stem: inf=amare gives stem am and ending 6, a reading
            // of 3 + 2 = 5 bytes.
            if (t.compare(0, 4, "inf=") == 0) inf = t.substr(4);
            else if (t.size() == 6 && t.compare(0, 5, "mood=") == 0 && std::strchr("MGPNCI", t[5])) mood = t[5];
            else if (t.compare(0, 6, "tense=") == 0 && Number(t.substr(6), 0, 6, tense)) {
            } else if (t.compare(0, 7, "person=") == 0 && Number(t.substr(7), 1, 8, person)) {
            } else if (!OrToken(t, or_)) return bad(t);
        }
        static const std::map<std::string, BYTE> endings = {{"rre", 0}, {"ire", 2}, {"ere", 4}, {"are", 6}};
        // The last three letters pick the ending; the stem before them must be plain a..z of at
        // most 24 letters so that Packed can hold it.
        std::string stem = inf.size() > 3 ? inf.substr(0, inf.size() - 3) : std::string();
        const auto ending = endings.find(inf.size() > 3 ? inf.substr(inf.size() - 3) : std::string());
        std::string letters;
        // The test letters != stem refuses any accented stem, since LexiconLetters would have
        // changed its last character into a code.
        if (ending == endings.end() || !LexiconLetters(stem, letters, nullptr) || letters != stem || stem.size() > 24)
            return bad("inf=" + inf);
        if (!mood || person < 0 || tense < 0) return bad("link without mood=, tense= and person=");
        static const std::map<char, BYTE> moods = {{'M', 0x40}, {'G', 0x60}, {'P', 0x80}, {'N', 0xA0}, {'C', 0xC0}, {'I', 0xE0}};
        BYTE tenseBits = 0;
        // 0x08 stands for tense 1 under mood P and tense 2 otherwise, which is how DecodeReading
        // reads it back; other tense numbers have no bits and are refused.
        if (tense == 0) tenseBits = 0x18;
        else if (tense == 4) tenseBits = 0x10;
        else if (tense == 2 || (tense == 1 && mood == 'P')) tenseBits = 0x08;
        else if (tense == 6) tenseBits = 0;
        else return bad("tense=" + std::to_string(tense));
        // Person 1 to 8 is stored as (8 - person) * 4, so person 1 gives 0x1C and person 8 gives
        // 0.
        b += static_cast<char>(0x40 | static_cast<BYTE>((8 - person) * 4) | or_[0]);
        b += static_cast<char>(moods.at(mood) | tenseBits | ending->second | or_[1]);
        // The stem's letter count comes before its packed bytes; ReadingSize reads it at offset 2.
        b += static_cast<char>(stem.size());
        b += Packed(stem);
        return true;
    }
    // Any other first word ends here; rel lines never arrive, as BuildLexicon takes them before
    // calling.
    error = "unknown class \"" + cls + "\"";
    return false;
}

// The size of the reading at the start of bytes; 0 when it does not parse.
size_t ReadingSize(const std::string& bytes, size_t at)
{
    // The class in bits 0xE0 of byte 0 decides the size; at must lie inside bytes.
    const size_t left = bytes.size() - at;
    const BYTE b0 = static_cast<BYTE>(bytes[at]);
    const BYTE b1 = left > 1 ? static_cast<BYTE>(bytes[at + 1]) : 0;
    size_t n = 0;
    switch (b0 & 0xE0) {
    case 0x20: {
        // A verb has 4 fixed bytes, or 8 when bit 0x40 of byte 1 is clear, and with a kind in bits
        // 0x38 it runs on to the NUL after them; 28 78 00 00 00 sizes to 5.
        n = (b1 & 0x40) ? 4 : 8;
        if (left < n) return 0;
        if (b1 & 0x38) {
            const size_t nul = bytes.find('\0', at + n);
            if (nul == std::string::npos) return 0;
            n = nul - at + 1;
        }
        return n;
    }
    // A link is 3 bytes plus its packed stem, whose letter count is byte 2; 2 letters give 3 + 2 =
    // 5.
    case 0x40: n = left > 2 ? 3 + (5 * static_cast<size_t>(static_cast<BYTE>(bytes[at + 2])) + 7) / 8 : 0; break;
    case 0x60: n = 1; break;
    case 0x80: n = 4; break;
    // A noun is 4 bytes, or 6 with the entry number that bit 0x01 announces.
    case 0xC0: n = (b0 & 1) ? 6 : 4; break;
    case 0xE0: n = 2; break;
    // Classes 0x00 and 0xA0 get no size, and Dump then shows the rest of the analysis as raw
    // bytes.
    default: return 0;
    }
    // A size that would run past the end also gives 0.
    return n && n <= left ? n : 0;
}

// The reading's words; entryWords names the entries for id=.
std::string DecodeReading(const std::string& r, const std::vector<std::string>& entryWords, bool* ok)
{
    *ok = true;
    // byte() reads 0 past the end, so a short reading decodes without faulting.
    const auto byte = [&r](size_t i) { return i < r.size() ? static_cast<BYTE>(r[i]) : BYTE{0}; };
    std::vector<std::string> t;
    // left holds the bits of bytes 0 to 3 that no word has taken yet; whatever remains is printed
    // as orN=HH, which EncodeReading ORs back, so the text carries every bit.
    BYTE left[4] = {byte(0), byte(1), byte(2), byte(3)};
    // take succeeds only when all the given bits are set, and then clears them; take(0, 0x0C) on
    // 0x08 fails and leaves the bit in place.
    auto take = [&](int i, BYTE bits) {
        const bool set = (left[i] & bits) == bits;
        if (set) left[i] = static_cast<BYTE>(left[i] & ~bits);
        return set;
    };
    auto hex = [](BYTE v) {
        char s[8];
        std::snprintf(s, sizeof s, "%02X", v);
        return std::string(s);
    };
    const BYTE b0 = byte(0), b1 = byte(1);
    switch (b0 & 0xE0) {
    case 0xC0: {
        t.push_back("noun");
        // The class bits are dropped from left because the class word already stands for them.
        left[0] &= 0x1F;
        t.push_back(take(0, 0x10) ? "m" : "f");
        const BYTE number = left[0] & 0x0C;
        left[0] &= ~0x0C;
        if (number == 0x0C) t.push_back("s");
        else if (number == 0x08) t.push_back("p");
        else if (number == 0x04) t.push_back("x");
        // pl= is always printed, even as 0, so its nibble never turns up as or1=.
        t.push_back("pl=" + std::to_string(left[1] & 0x0F));
        left[1] &= 0xF0;
        if (take(1, 0x10)) t.push_back("nocorr");
        if (take(2, 0x01)) t.push_back("fem");
        if (take(3, 0x20)) t.push_back("four");
        if (take(0, 0x01)) {
            // The entry number is little-endian at bytes 4-5; a number with no entry cannot be
            // named, so the reading is marked not ok and shown raw.
            const unsigned id = byte(4) | unsigned{byte(5)} << 8;
            if (id >= entryWords.size()) *ok = false;
            else t.push_back("id=" + entryWords[id]);
        }
        break;
    }
    case 0x80:
        t.push_back("adj");
        left[0] &= 0x1F;
        if (take(0, 0x0C)) t.push_back("mente");
        if (take(0, 0x10)) t.push_back("suff");
        t.push_back("fs=" + std::to_string(left[1] & 0x0F));
        t.push_back("mp=" + std::to_string(left[2] & 0x0F));
        t.push_back("fp=" + std::to_string(left[3] & 0x0F));
        left[1] &= 0xF0, left[2] &= 0xF0, left[3] &= 0xF0;
        if (take(1, 0x10)) t.push_back("skip");
        if (take(2, 0x20)) t.push_back("nocorr");
        break;
    case 0x60: {
        t.push_back("adv");
        left[0] &= 0x1F;
        // kinds is indexed by bits 0x1C shifted down; indexes 0 and 5 have no word and stay in
        // left, to come out as or0=.
        static const char* const kinds[8] = {nullptr, "z", "a", "l", "t", nullptr, "m", "q"};
        const char* k = kinds[(left[0] & 0x1C) >> 2];
        if (k) {
            t.push_back(std::string("kind=") + k);
            left[0] &= ~0x1C;
        }
        // Bytes 1 to 3 are not part of an adverb, so they are cleared rather than shown.
        left[1] = left[2] = left[3] = 0;
        break;
    }
    case 0xE0: {
        t.push_back("pron");
        left[0] &= 0x1F;
        const int p = (32 - (left[0] & 0x1C)) / 4;
        // Person words exist only for bits 0x1C of 8 or more, that is p=1 to p=6; smaller values
        // stay in left.
        if ((left[0] & 0x1C) >= 8) {
            t.push_back("p=" + std::to_string(p));
            left[0] &= ~0x1C;
        }
        static const char* const genders[4] = {nullptr, "c", "f", "m"};
        if (genders[left[0] & 3]) {
            t.push_back(genders[left[0] & 3]);
            left[0] &= ~3;
        }
        // s (0x18) is tried before p (0x10) because it contains p's bit.
        if (take(1, 0x18)) t.push_back("s");
        else if (take(1, 0x10)) t.push_back("p");
        if (take(1, 0x20)) t.push_back("refl");
        if ((left[1] & 7) >= 3) {
            t.push_back(std::string("sub=") + "avups"[(left[1] & 7) - 3]);
            left[1] &= ~7;
        }
        left[2] = left[3] = 0;
        break;
    }
    case 0x20: {
        t.push_back("verb");
        left[0] &= 0x1F;
        const BYTE aux = left[0] & 0x0C;
        left[0] &= ~0x0C;
        t.push_back(aux == 0x0C ? "aux=e" : aux == 0x08 ? "aux=a" : aux == 0x04 ? "aux=t" : "aux=none");
        // Bit 0x40 set means no table slot, so the name starts at byte 4; otherwise it follows the
        // 4-byte table offset at byte 8.
        const bool regular = left[1] & 0x40;
        left[1] &= ~0x40;
        const BYTE kind = left[1] & 0x38;
        left[1] &= ~0x38;
        std::string name;
        const size_t nameAt = regular ? 4 : 8;
        // The name is read as a C string from its place, and nameAt is clamped so a short reading
        // gives an empty name.
        if (kind) name = std::string(r.c_str() + std::min(nameAt, r.size()));
        // derived= already brings the table slot back on encoding, so irr is printed only for the
        // other kinds.
        if (!regular && kind != 0x10) t.push_back("irr");
        if (kind == 0x10) t.push_back("derived=" + name);
        else if (kind == 0x18) t.push_back("isc");
        else if (kind == 0x20) t.push_back("stemi");
        else if (kind >= 0x28) {
            // Kinds 0x38, 0x30 and 0x28 give conj=1, 2 and 3, by (0x40 - kind) / 8.
            t.push_back("conj=" + std::to_string((0x40 - kind) / 8));
            if (!name.empty()) t.push_back("stem=" + name);
        }
        // isc and stemi print no stem= word, so a name after them could not be encoded again;
        // marking not ok makes Dump show the bytes raw.
        if ((kind == 0x18 || kind == 0x20) && !name.empty()) *ok = false;
        // Defect values 4 to 14 map back to q to s by (value - 4) / 2; 2 is no defect value and
        // stays in left.
        const BYTE defect = left[2] & 0x0E;
        if (defect >= 4) {
            t.push_back(std::string("defect=") + "qtzpis"[(defect - 4) / 2]);
            left[2] &= ~0x0E;
        }
        if (take(1, 0x04)) t.push_back("nocorr");
        break;
    }
    case 0x40: {
        t.push_back("link");
        const size_t n = byte(2);
        static const char* const endings[4] = {"rre", "ire", "ere", "are"};
        // The stem is unpacked from byte 3 on, and bits 0x06 of byte 1 pick the ending, the
        // inverse of EncodeReading's map.
        t.push_back("inf=" + Unpacked(r.substr(3), n) + endings[(b1 & 0x06) >> 1]);
        // Bits 0xE0 of byte 1 index the mood; indexes 0 and 1 give '?', which EncodeReading
        // refuses, so such a reading ends up raw.
        const char mood = "??MGPNCI"[(b1 & 0xE0) >> 5];
        t.push_back(std::string("mood=") + mood);
        const BYTE tb = b1 & 0x18;
        const int tense = tb == 0x18 ? 0 : tb == 0x10 ? 4 : tb == 0x08 ? (mood == 'P' ? 1 : 2) : 6;
        t.push_back("tense=" + std::to_string(tense));
        t.push_back("person=" + std::to_string(8 - (b0 & 0x1C) / 4));
        // Only the bits no link word covers stay, to be printed as or0= and or1=.
        left[0] &= 0x03;
        left[1] &= 0x01;
        left[2] = left[3] = 0;
        break;
    }
    default: *ok = false; break;
    }
    for (int i = 0; i < 4; ++i)
        if (left[i]) t.push_back("or" + std::to_string(i) + "=" + hex(left[i]));
    // The words are joined with single blanks, in the order EncodeReading accepts them.
    std::string out;
    for (const std::string& w : t) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

// --- Lexicon ----------------------------------------------------------------------

struct CLexBuilder::Entry {
    std::string word;     // the source's spelling (1252)
    std::string letters;  // the lexicon's spelling
    // Set when the source's final vowel was è; it is stored as bit 0x20 of the first reading's
    // byte 1.
    bool graveE = false;
    // The source line, kept for errors found after the entries are sorted.
    int line = 0;
    std::vector<Reading> readings;
    // relMarker and relWord come from rel MARKER:word and end up in POINTER.LNK as the marker and
    // relWord's entry number.
    char relMarker = 0;
    std::string relWord;
    // Includes its closing NUL; an entry without forms keeps it empty.
    std::string table;  // the verb's packed table of irregular forms
};

namespace {

// Lengths 6 to 21 give the 16 tail classes k = length - 6.
constexpr size_t kMaxWord = 21;  // a longer word has no length class

// The tail code of a 5-letter word: its fifth letter's code.
unsigned FifthCode(const std::string& letters) { return static_cast<unsigned char>(letters[4]) - 96u; }

// A key of a verb's table: mood, tense index and form number.
bool TableKey(char mood, long tense, long form, BYTE& key)
{
    // Moods share the bits used in links, with F at 0; tense 0, 1, and 2 or 5 pick 0x18, 0x10 and
    // 0x08, and every other tense adds nothing.
    static const std::map<char, BYTE> moods = {{'I', 0xE0}, {'C', 0xC0}, {'N', 0xA0}, {'P', 0x80},
                                               {'G', 0x60}, {'M', 0x40}, {'F', 0x00}};
    const auto m = moods.find(mood);
    if (m == moods.end() || tense < 0 || tense > 8 || form < 0 || form > 7) return false;
    // Since several tense numbers map to the same bits, two source lines can reduce to one key;
    // BuildLexicon refuses the second.
    BYTE tenseBits = 0;
    if (tense == 0) tenseBits = 0x18;
    else if (tense == 1) tenseBits = 0x10;
    else if (tense == 2 || tense == 5) tenseBits = 0x08;
    // The low three bits hold a person: 7 - form for I, C and N, 6 or 3 for M, and 7 for the rest.
    // Example: I, tense 0, form 2 gives 0xE0 | 0x18 | 5 = 0xFD.
    BYTE person = 7;
    if (mood == 'M') person = form == 0 ? 6 : 3;
    else if (mood == 'I' || mood == 'C' || mood == 'N') person = static_cast<BYTE>(7 - form);
    key = static_cast<BYTE>(m->second | tenseBits | person);
    return true;
}

// The 5-bit codes of a form of a table: a..z, à è ì ò ù (é as è).
bool TableLetters(const std::string& form, std::string& codes)
{
    // codes holds 96 plus each code, so Packed handles these like lexicon letters; é shares è's
    // code 28, and a form must have 1 to 24 letters to fit Packed.
    codes.clear();
    for (unsigned char c : form) {
        if (c >= 'a' && c <= 'z') codes += static_cast<char>(c);
        else if (c == 0xE0) codes += static_cast<char>(96 + 27);
        else if (c == 0xE8 || c == 0xE9) codes += static_cast<char>(96 + 28);
        else if (c == 0xEC) codes += static_cast<char>(96 + 29);
        else if (c == 0xF2) codes += static_cast<char>(96 + 30);
        else if (c == 0xF9) codes += static_cast<char>(96 + 31);
        else return false;
    }
    return !codes.empty() && codes.size() <= 24;
}

}  // namespace

bool CLexBuilder::BuildLexicon(const Source& lexicon, const Source& forms)
{
    // Tables of irregular forms: "verb MOOD TENSE FORM form".
    std::map<std::string, std::string> tables;
    // keys per verb catches two lines that reduce to the same key byte.
    std::map<std::string, std::set<BYTE>> keys;
    for (const auto& [line, text] : forms.lines) {
        const std::vector<std::string> w = Words(text);
        long tense = 0, form = 0;
        BYTE key = 0;
        std::string codes;
        if (w.size() != 5 || w[1].size() != 1 || !Number(w[2], 0, 8, tense) || !Number(w[3], 0, 7, form) ||
            !TableKey(w[1][0], tense, form, key))
            return Fail(forms.Where(line), "expected: verb MOOD TENSE FORM form");
        if (!TableLetters(w[4], codes)) return Fail(forms.Where(line), "form \"" + ToUtf8(w[4]) + "\" not in letters");
        if (!keys[w[0]].insert(key).second) return Fail(forms.Where(line), "a second form for the same key");
        // A table is a run of records of key byte, letter count and packed letters; a 5-letter
        // form adds 1 + 1 + 4 bytes.
        std::string& table = tables[w[0]];
        table += static_cast<char>(key);
        table += static_cast<char>(codes.size());
        table += Packed(codes);
        // The +1 counts the NUL added when the table is attached to its entry.
        if (table.size() + 1 > 550) return Fail(forms.Where(line), "the table of " + ToUtf8(w[0]) + " passes 550 bytes");
    }

    std::vector<Entry> entries;
    std::map<std::string, int> lineOf;
    for (const auto& [line, text] : lexicon.lines) {
        // ReadSource drops blank lines, so parts[0] always exists.
        const std::vector<std::string> parts = Split(text, ';');
        std::vector<std::string> first = Words(parts[0]);
        if (first.size() < 2) return Fail(lexicon.Where(line), "expected: word reading [; reading ...]");
        Entry e;
        e.word = first[0];
        e.line = line;
        if (!LexiconLetters(e.word, e.letters, &e.graveE))
            return Fail(lexicon.Where(line), "\"" + ToUtf8(e.word) + "\" is not lower-case letters with at most a final accent");
        if (e.letters.size() < 2 || e.letters.size() > kMaxWord)
            return Fail(lexicon.Where(line), "\"" + ToUtf8(e.word) + "\" has " + std::to_string(e.letters.size()) +
                                                  " letters (2 to " + std::to_string(kMaxWord) + ")");
        // Words of fewer than four letters are padded with '`', code 0, because the prefix key is
        // computed over four letters.
        std::string padded = e.letters;
        while (padded.size() < 4) padded += '`';
        // A word the look-up refuses before searching could never be found, so it is rejected here
        // instead.
        if (LookupRefuses(padded)) return Fail(lexicon.Where(line), "\"" + ToUtf8(e.word) + "\" cannot be looked up");
        // Duplicates are judged on lexicon letters, so forms of one word with è and é collide
        // here.
        if (!lineOf.emplace(e.letters, line).second)
            return Fail(lexicon.Where(line), "\"" + ToUtf8(e.word) + "\" already stands at line " +
                                                  std::to_string(lineOf[e.letters]));
        // After the word is removed, first holds the first reading; each part after a ';' is a
        // further reading.
        first.erase(first.begin());
        std::vector<std::vector<std::string>> readings{first};
        for (size_t i = 1; i < parts.size(); ++i) readings.push_back(Words(parts[i]));
        const auto table = tables.find(e.word);
        for (const std::vector<std::string>& r : readings) {
            // rel is not a reading but the entry's link; a later rel replaces an earlier one.
            if (!r.empty() && r[0] == "rel") {
                if (r.size() != 2 || r[1].size() < 3 || r[1][1] != ':')
                    return Fail(lexicon.Where(line), "expected: rel MARKER:word");
                e.relMarker = r[1][0];
                e.relWord = r[1].substr(2);
                continue;
            }
            Reading reading;
            std::string error;
            const bool verb = !r.empty() && r[0] == "verb";
            // A verb reading of a word that has forms is forced to carry a table slot.
            if (!EncodeReading(r, verb && table != tables.end(), reading, error)) return Fail(lexicon.Where(line), error);
            e.readings.push_back(reading);
        }
        if (e.readings.empty()) return Fail(lexicon.Where(line), "no reading");
        if (table != tables.end()) e.table = table->second + '\0';
        for (const Reading& r : e.readings) {
            // A derived verb carries a table slot without needing forms of its own; when its entry
            // has no table the slot stays zero.
            const bool derived = (static_cast<BYTE>(r.bytes[0]) & 0xE0) == 0x20 && (static_cast<BYTE>(r.bytes[1]) & 0x38) == 0x10;
            if (r.refs.hasTable && !derived && e.table.empty())
                return Fail(lexicon.Where(line), "an irregular verb without forms in " + forms.name);
        }
        // The accent of a final e: bit 0x20 of the first reading's second byte
        // for the classes that carry it; è is found only through them.
        const BYTE cls = static_cast<BYTE>(e.readings[0].bytes[0]) & 0xE0;
        if (e.graveE) {
            // Only noun and adj readings have bit 0x20 of byte 1 free, and Dump looks for it only
            // in those two classes.
            if (cls != 0x80 && cls != 0xC0)
                return Fail(lexicon.Where(line), "a final è needs a first reading of class noun or adj");
            e.readings[0].bytes[1] = static_cast<char>(e.readings[0].bytes[1] | 0x20);
        }
        entries.push_back(std::move(e));
    }
    for (const auto& [verb, table] : tables) {
        (void)table;
        // Every table must be claimed by a verb reading with a table slot in an entry of the same
        // word, so a misspelled verb in the forms file is caught.
        bool found = false;
        for (const Entry& e : entries)
            for (const Reading& r : e.readings)
                if (e.word == verb && r.refs.hasTable) found = true;
        if (!found) return Fail(forms.name, "forms of \"" + ToUtf8(verb) + "\", which has no verb reading");
    }

    // Entries by prefix key, then by tail: a word of four letters or fewer
    // first, then the packed tails byte by byte.
    auto padded = [](const std::string& l) {
        // The first four letters padded with '`', the text the prefix key is computed from.
        std::string p = l.substr(0, 4);
        while (p.size() < 4) p += '`';
        return p;
    };
    // Within a key, ta.empty() marks a word of four letters or fewer and puts it first; other
    // tails compare as raw packed bytes, the shorter first on a tie.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const LONG ka = GramitPrefixKey(padded(a.letters).c_str()), kb = GramitPrefixKey(padded(b.letters).c_str());
        if (ka != kb) return ka < kb;
        const std::string ta = a.letters.size() > 4 ? Packed(a.letters.substr(4)) : std::string();
        const std::string tb = b.letters.size() > 4 ? Packed(b.letters.substr(4)) : std::string();
        if (ta.empty() != tb.empty()) return ta.empty();
        const int c = std::memcmp(ta.data(), tb.data(), std::min(ta.size(), tb.size()));
        if (c != 0) return c < 0;
        return ta.size() < tb.size();
    });
    // Two tails that pack alike are one word to the look-up.
    for (size_t i = 1; i < entries.size(); ++i) {
        // After the sort, such tails are neighbours, so comparing adjacent entries is enough.
        const Entry &a = entries[i - 1], &b = entries[i];
        if (padded(a.letters) == padded(b.letters) && a.letters.size() > 4 && b.letters.size() > 4 &&
            Packed(a.letters.substr(4)) == Packed(b.letters.substr(4)))
            return Fail(lexicon.Where(b.line), "\"" + ToUtf8(b.word) + "\" packs as \"" + ToUtf8(a.word) + "\"");
    }
    // Entry numbers are stored in 16 bits in FIRST3.DAT, in id= fields and in POINTER.LNK.
    if (entries.size() > 65535) return Fail(lexicon.name, "more than 65535 entries");
    std::map<std::string, unsigned> number;
    // Numbers are taken after the sort and looked up by source spelling for id= and rel.
    for (size_t i = 0; i < entries.size(); ++i) number[entries[i].word] = static_cast<unsigned>(i);

    // Codes and tails.
    unsigned T[18] = {};
    // Codes 1 to 31 belong to five-letter words, whose code is the fifth letter's code, so class
    // codes start above T[0] = 31.
    T[0] = 31;
    std::vector<std::map<std::string, unsigned>> slots(16);  // tail -> slot, per class
    std::vector<std::vector<std::string>> classTails(16);
    std::vector<unsigned> codes(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& l = entries[i].letters;
        // Words of five letters or fewer have no class, and k = length - 6 stays within 0 to 15
        // because lengths stop at 21.
        if (l.size() <= 4 || l.size() == 5) continue;
        const size_t k = l.size() - 6;
        const std::string tail = Packed(l.substr(4));
        // Words with equal tails in one class share one slot and therefore one code, even when
        // their prefixes differ.
        auto [it, added] = slots[k].emplace(tail, static_cast<unsigned>(classTails[k].size()));
        if (added) classTails[k].push_back(tail);
    }
    // T[k + 1] is the last code of class k; with 3 distinct 6-letter tails, T[1] = 34 and their
    // codes are 32, 33 and 34.
    for (int k = 0; k < 16; ++k) T[k + 1] = T[k] + static_cast<unsigned>(classTails[static_cast<size_t>(k)].size());
    // A code up to 32767 keeps the high bit of its PAROLE.DIC high byte clear, since 0x80 there
    // marks a short word.
    if (T[16] > 32767) return Fail(lexicon.name, "more than 32767 tail codes");
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& l = entries[i].letters;
        if (l.size() == 5) codes[i] = FifthCode(l);
        else if (l.size() > 5) {
            const size_t k = l.size() - 6;
            codes[i] = T[k] + 1 + slots[k].at(Packed(l.substr(4)));
        }
    }
    // RESTI.DIC as the look-up reads it: offsets 1..31 hold the one-byte
    // tails of five-letter words; class k's tails follow from B[1 + k], one
    // slot of S[k] bytes per code. The tail that would reach offset 60000
    // starts block 1; the codes from it on (above T[17]) are read there at
    // O - 60000 + A.
    std::string logical(32, '\0');
    // Offset v holds code v in the top five bits, so a five-letter word's code is also its offset:
    // code 5 reads the byte 0x28 and unpacks to 'e'.
    for (unsigned v = 1; v <= 31; ++v) logical[v] = static_cast<char>(v << 3);
    DWORD B[18] = {};
    BYTE S[16] = {};
    unsigned crossing = 0;  // the first code read in block 1, 0 for none
    size_t crossingAt = 0;
    for (int k = 0; k < 16; ++k) {
        // S[k] is the packed size of a tail of k + 2 letters: 2 bytes for k = 0 and 11 for k = 15.
        S[k] = static_cast<BYTE>((5 * (k + 2) + 7) / 8);
        B[k + 1] = static_cast<DWORD>(logical.size());
        for (size_t s = 0; s < classTails[static_cast<size_t>(k)].size(); ++s) {
            const size_t at = logical.size();
            // The first tail whose bytes would reach offset 60000 is the crossing; every later
            // tail lies further on.
            if (!crossing && at + S[k] >= 60000) {
                crossing = T[k] + 1 + static_cast<unsigned>(s);
                crossingAt = at;
            }
            logical += classTails[static_cast<size_t>(k)][s];
        }
    }
    std::string resti;
    BYTE A = 0;
    if (!crossing) {
        T[17] = T[16];
        resti = logical;
    } else {
        T[17] = crossing - 1;
        // A is the gap the padding adds: crossingAt 59995 gives A = 5 and five zero bytes, so a
        // tail at logical offset 60003 is stored at 60008, which the reader finds at 60003 - 60000
        // + 5 = 8 in block 1.
        A = static_cast<BYTE>(60000 - crossingAt);
        resti = logical.substr(0, crossingAt) + std::string(60000 - crossingAt, '\0') + logical.substr(crossingAt);
        // Block 1 ends at 120000, so the padded file has to stay below that.
        if (resti.size() >= 120000) return Fail(lexicon.name, "the tails pass the two blocks the look-up reads");
    }

    // Analyses, tables and the pointers.
    std::string attributes, pointers;
    std::vector<std::pair<size_t, size_t>> tableRefs;  // where an offset goes, which entry's table
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each entry's analysis starts at the 24-bit offset written first; the pointer added after
        // the loop closes the last entry's run.
        AddU24(pointers, static_cast<unsigned>(attributes.size()));
        for (const Reading& r : entries[i].readings) {
            std::string bytes = r.bytes;
            if (!r.refs.idWord.empty()) {
                std::string letters;
                const auto n = number.find(r.refs.idWord);
                if (n == number.end())
                    return Fail(lexicon.Where(entries[i].line), "id=" + ToUtf8(r.refs.idWord) + " names no entry");
                // The entry number fills bytes 4-5, which EncodeReading left zero.
                PutU16(bytes, 4, n->second);
            }
            // The table offset's place in the file is the analysis start plus tableAt; it is
            // patched once all analyses are written and the tables appended.
            if (r.refs.hasTable && !entries[i].table.empty()) tableRefs.emplace_back(attributes.size() + r.refs.tableAt, i);
            attributes += bytes;
        }
        // The current entry's start is read back from the last pointer written.
        if (attributes.size() - U24(pointers, pointers.size() - 3) > 1024)
            return Fail(lexicon.Where(entries[i].line), "an analysis of more than 1024 bytes");
    }
    AddU24(pointers, static_cast<unsigned>(attributes.size()));
    if (attributes.empty()) attributes += '\0';  // a table offset of 0 means none
    for (const auto& [at, i] : tableRefs) {
        // Each table lands at the end of the text so far, and its reading gets that offset.
        PutU32(attributes, at, static_cast<DWORD>(attributes.size()));
        attributes += entries[i].table;
    }
    attributes += std::string(550, '\0');  // a table is read as 550 bytes
    // POINTER.DIC holds 24-bit offsets, so ATTRIBUT.TXT must fit in 16 MB.
    if (attributes.size() > 0xFFFFFF) return Fail(lexicon.name, "ATTRIBUT.TXT passes 16 MB");

    // PAROLE.DIC.
    std::string parole(126, '\0');
    // The 126-byte head: T[0..17] as 16-bit values from byte 0, S[0..15] from byte 37, A at byte
    // 53 and B[0..17] as 32-bit offsets from byte 54; byte 36 and B[0] stay zero.
    for (int k = 0; k < 18; ++k) PutU16(parole, 2 * static_cast<size_t>(k), T[k]);
    for (int k = 0; k < 16; ++k) parole[37 + static_cast<size_t>(k)] = static_cast<char>(S[k]);
    parole[53] = static_cast<char>(A);
    for (int k = 0; k < 18; ++k) PutU32(parole, 54 + 4 * static_cast<size_t>(k), B[k]);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& l = entries[i].letters;
        // A short word stores 0x80 and its length, its letters coming from the prefix record; the
        // others store their code.
        if (l.size() <= 4) {
            parole += static_cast<char>(0x80);
            parole += static_cast<char>(l.size());
        } else {
            // Unlike the little-endian head, the code is written high byte first.
            parole += static_cast<char>(codes[i] >> 8);
            parole += static_cast<char>(codes[i] & 0xFF);
        }
    }

    // FIRST3.DAT: the letter table in the room of records 0 to 8, the prefix
    // records from 9, and a last record that closes the last prefix's run.
    std::string first(54, '\0');
    // Records are 6 bytes and are numbered from 9, because the 54-byte letter table fills the room
    // of records 0 to 8; record r lies at byte 6r.
    unsigned record = 9;
    std::vector<unsigned> letterStart(27, 0);
    int letter = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string p = padded(entries[i].letters);
        // One record per distinct padded prefix; entries with the same prefix are adjacent after
        // the sort.
        if (i > 0 && padded(entries[i - 1].letters) == p) continue;
        // l is 0 to 25, since every word starts with a letter a..z and has at least two letters.
        const int l = p[0] - 'a';
        while (letter <= l) letterStart[static_cast<size_t>(letter++)] = record;
        AddU32(first, static_cast<DWORD>(GramitPrefixKey(p.c_str())));
        AddU16(first, static_cast<unsigned>(i));
        ++record;
    }
    while (letter <= 26) letterStart[static_cast<size_t>(letter++)] = record;
    // A letter with no words gets the next letter's start, and slot 26 gets the closing record's
    // number, which Dump reads at byte 52 as the record count.
    for (int l = 0; l < 27; ++l) PutU16(first, 2 * static_cast<size_t>(l), letterStart[static_cast<size_t>(l)]);
    // The closing record's key is the largest LONG, and its entry number ends the last prefix's
    // run.
    AddU32(first, 0x7FFFFFFF);
    AddU16(first, static_cast<unsigned>(entries.size()));
    if (record > 65535) return Fail(lexicon.name, "more than 65535 prefix records");

    // POINTER.LNK: a marker and an entry number per entry.
    std::string links;
    for (const Entry& e : entries) {
        // Every entry gets 3 bytes, zero when it has no rel, so POINTER.LNK is indexed by entry
        // number.
        if (!e.relWord.empty()) {
            const auto n = number.find(e.relWord);
            if (n == number.end()) return Fail(lexicon.Where(e.line), "rel names \"" + ToUtf8(e.relWord) + "\", no entry");
            links += e.relMarker;
            AddU16(links, n->second);
        } else {
            links += std::string(3, '\0');
        }
    }

    // The six lexicon sub-files are stored without scrambling.
    m_files["FIRST3.DAT"] = first;
    m_files["PAROLE.DIC"] = parole;
    m_files["RESTI.DIC"] = resti;
    m_files["POINTER.DIC"] = pointers;
    m_files["ATTRIBUT.TXT"] = attributes;
    m_files["POINTER.LNK"] = links;
    return true;
}

// --- MINI.DIC -----------------------------------------------------------------------

bool CLexBuilder::BuildMini(const Source& mini)
{
    // The map sorts words by byte value and refuses duplicates.
    std::map<std::string, std::string> words;  // by byte value
    for (const auto& [line, text] : mini.lines) {
        const size_t tab = text.find('\t');
        const std::string word = Trim(text.substr(0, tab));
        std::string code;
        // The code is unescaped so it can hold any byte, and it must not be empty.
        if (tab == std::string::npos || word.empty() || !Unescape(Trim(text.substr(tab + 1)), code) || code.empty())
            return Fail(mini.Where(line), "expected: word<TAB>code");
        // A record leaves 11 bytes for the word, so up to 10 characters and a NUL fit before the
        // offset at byte 11.
        if (word.size() > 10) return Fail(mini.Where(line), "\"" + ToUtf8(word) + "\" is longer than 10 characters");
        if (!words.emplace(word, code).second) return Fail(mini.Where(line), "\"" + ToUtf8(word) + "\" twice");
    }
    // Records of 13 bytes from the start, the count at 3598, the analyses
    // from 3600; a last record closes the last analysis.
    if (words.size() > 275) return Fail(mini.name, "more than 275 words");
    // 275 records plus the closing one end at byte 3588, below the count at 3598.
    std::string out(3600, '\0');
    std::string analyses;
    size_t r = 0;
    for (const auto& [word, code] : words) {
        std::memcpy(out.data() + 13 * r, word.data(), word.size());
        // Each record's 16-bit offset is absolute in the file, the analyses starting at 3600; a
        // code runs to the next record's offset and ends with a NUL.
        PutU16(out, 13 * r + 11, static_cast<unsigned>(3600 + analyses.size()));
        analyses += code;
        analyses += '\0';
        ++r;
    }
    // The closing record holds only the end offset, so the last code's length is known.
    PutU16(out, 13 * r + 11, static_cast<unsigned>(3600 + analyses.size()));
    PutU16(out, 3598, static_cast<unsigned>(words.size()));
    out += analyses;
    // Offsets are 16 bits, so the whole file must stay within 65535 bytes.
    if (out.size() > 65535) return Fail(mini.name, "MINI.DIC passes 65535 bytes");
    m_files["MINI.DIC"] = Scrambled(out);
    return true;
}

// --- TEMPI.TXT -----------------------------------------------------------------------

namespace {

// The engine's fixed tables of the verb endings (the tense block's head): for
// ending lengths 1 to 8, per vowel a, e, i, o, the first ending number and
// its offset in the text (10000: none).
constexpr int kFirstEnding[8][4] = {{85, 86, 87, 88}, {82, 83, 84, 0}, {63, 68, 74, 81}, {35, 42, 53, 0},
                                    {19, 23, 29, 0},  {2, 4, 12, 0},   {0, 0, 0, 0},     {0, 0, 1, 0}};
constexpr int kEndingOffset[8][4] = {{1263, 1289, 1300, 1326}, {1227, 1239, 1251, 10000}, {950, 1030, 1113, 1214},
                                     {548, 646, 800, 10000},   {308, 368, 458, 10000},    {36, 68, 196, 10000},
                                     {10000, 10000, 10000, 10000}, {10000, 0, 18, 10000}};
// Lengths of the seven groups of endings in file order, and how many endings each holds; the
// counts add up to 92.
constexpr int kGroupLengths[7] = {8, 6, 5, 4, 3, 2, 1};
constexpr int kGroupCounts[7] = {2, 17, 16, 28, 19, 3, 7};

// Bytes that separate parts of TEMPI.TXT, NUL included; an item or reading holding one would split
// where it should not.
bool IsMark(unsigned char c) { return c == '&' || c == '*' || c == '%' || c == 0xA3 || c == '@' || c == 0; }

}  // namespace

bool CLexBuilder::BuildTenses(const Source& tenses)
{
    std::string section;
    struct Ending {
        int line;
        std::string letters, record;
    };
    std::vector<Ending> endings;
    std::map<std::string, std::vector<std::pair<int, std::string>>> lists;
    for (const auto& [line, text] : tenses.lines) {
        const std::string t = Trim(text);
        // A "[name]" line switches section; only endings and A to D exist.
        if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            if (section != "endings" && section != "A" && section != "B" && section != "C" && section != "D")
                return Fail(tenses.Where(line), "unknown section [" + ToUtf8(section) + "]");
            continue;
        }
        if (section.empty()) return Fail(tenses.Where(line), "text before the first section");
        if (section != "endings") {
            // List items are written followed by '&', so neither a mark nor a blank may appear in
            // them.
            for (unsigned char c : t)
                if (IsMark(c) || c == ' ') return Fail(tenses.Where(line), "a list item holds a blank or a mark");
            lists[section].emplace_back(line, t);
            continue;
        }
        const std::vector<std::string> w = Words(t);
        Ending e;
        e.line = line;
        // An ending line is letters, a one-digit flag and at least one reading; the letters take
        // lexicon codes, so an accented final vowel becomes '{' to 0x7F.
        if (w.size() < 3 || w[1].size() != 1 || !std::isdigit(static_cast<unsigned char>(w[1][0])) ||
            !LexiconLetters(w[0], e.letters, nullptr))
            return Fail(tenses.Where(line), "expected: ending FLAG reading [reading ...]");
        if (w.size() - 2 > 9) return Fail(tenses.Where(line), "more than 9 readings");
        // The record is letters, '&', the flag, the reading count as a digit, the 5-character
        // readings and two blanks; 3 letters with one reading give 3 + 1 + 1 + 1 + 5 + 2 = 13
        // bytes.
        e.record = e.letters + '&' + w[1] + static_cast<char>('0' + (w.size() - 2));
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string& r = w[i];
            static const std::set<std::string> moods = {"ip", "if", "ii", "ir", "cr", "ge", "cp", "ci", "im"};
            // A reading is a mood pair from the set, a digit 1 to 8, any character, and a digit 1
            // to 6.
            if (r.size() != 5 || !moods.count(r.substr(0, 2)) || r[2] < '1' || r[2] > '8' || r[4] < '1' || r[4] > '6')
                return Fail(tenses.Where(line), "reading \"" + ToUtf8(r) + "\" is not MOOD TENSE PERSON x SET");
            e.record += r;
        }
        e.record += "  ";
        // The check skips the letters and the '&' after them, the only mark a record may contain.
        for (unsigned char c : e.record.substr(e.letters.size() + 1))
            if (IsMark(c)) return Fail(tenses.Where(line), "a reading holds a mark character");
        endings.push_back(e);
    }
    // The endings must fall where the engine's tables expect them.
    if (endings.size() != 92) return Fail(tenses.name, std::to_string(endings.size()) + " endings, not 92");
    // Endings are assigned to groups by position, so the order of ending lines is their order in
    // the text.
    std::string text;
    size_t n = 0;
    for (int g = 0; g < 7; ++g) {
        const int length = kGroupLengths[g];
        bool seen[4] = {};
        // n runs over all 92 endings across the groups, and text.size() is the offset the next
        // record will take.
        for (int i = 0; i < kGroupCounts[g]; ++i, ++n) {
            const Ending& e = endings[n];
            if (static_cast<int>(e.letters.size()) != length)
                return Fail(tenses.Where(e.line), "ending " + std::to_string(n) + " should have " + std::to_string(length) + " letters");
            // Within a group the endings must ascend by lexicon letters.
            if (i > 0 && endings[n - 1].letters > e.letters)
                return Fail(tenses.Where(e.line), "the endings of a length are not sorted");
            const int vowel = e.letters[0] == 'a' ? 0 : e.letters[0] == 'e' ? 1 : e.letters[0] == 'i' ? 2 : e.letters[0] == 'o' ? 3 : -1;
            // For each length above 1, the first ending starting with a, e, i or o must stand at
            // the index and offset the fixed tables give.
            if (vowel >= 0 && !seen[vowel] && length > 1) {
                seen[vowel] = true;
                if (kEndingOffset[length - 1][vowel] != static_cast<int>(text.size()) ||
                    kFirstEnding[length - 1][vowel] != static_cast<int>(n))
                    return Fail(tenses.Where(e.line), "ending " + std::to_string(n) + " starts at " + std::to_string(text.size()) +
                                                          "; the engine looks for ending " +
                                                          std::to_string(kFirstEnding[length - 1][vowel]) + " at " +
                                                          std::to_string(kEndingOffset[length - 1][vowel]));
            }
            // Endings of one letter are checked one by one, not only the first per vowel.
            if (length == 1 && vowel >= 0 && (kEndingOffset[0][vowel] != static_cast<int>(text.size()) || kFirstEnding[0][vowel] != static_cast<int>(n)))
                return Fail(tenses.Where(e.line), "ending " + std::to_string(n) + " starts at " + std::to_string(text.size()) +
                                                      ", not where the engine looks for it");
            text += e.record;
        }
        // Any vowel for which the tables give an offset other than 10000 must have turned up in
        // the group.
        for (int v = 0; v < 4; ++v)
            if (!seen[v] && length > 1 && kEndingOffset[length - 1][v] != 10000)
                return Fail(tenses.name, "no ending of " + std::to_string(length) + " letters starts with " + "aeio"[v]);
    }
    // lists[s] creates an empty list for a section the file lacks, so a missing section fails the
    // count check below.
    const auto items = [&](const char* s) -> const std::vector<std::pair<int, std::string>>& { return lists[s]; };
    struct ListRule {
        const char* section;
        size_t count;
        char mark;
    };
    // Each list is its mark byte followed by exactly count items, each ended by '&'.
    const ListRule rules[] = {{"A", 28, '*'}, {"B", 21, '%'}, {"C", 16, static_cast<char>(0xA3)}};
    for (const ListRule& r : rules) {
        if (items(r.section).size() != r.count)
            return Fail(tenses.name, "[" + std::string(r.section) + "] has " + std::to_string(items(r.section).size()) +
                                         " items, not " + std::to_string(r.count));
        text += r.mark;
        const size_t mark = text.size();
        for (size_t i = 0; i < r.count; ++i) {
            const size_t at = text.size() - mark;
            // Offsets count from just after the mark: item 17 of A must start 101 bytes in and
            // item 19 at 113.
            if (r.mark == '*' && ((i == 17 && at != 101) || (i == 19 && at != 113)))
                return Fail(tenses.Where(items(r.section)[i].first),
                            "item " + std::to_string(i) + " of [A] starts " + std::to_string(at) + " bytes after the mark, not " +
                                (i == 17 ? "101" : "113"));
            text += items(r.section)[i].second + '&';
        }
    }
    // List D: 26 offsets of the letters' runs, then the prefixes sorted by
    // their first and second letters.
    std::vector<std::string> prefixes;
    for (const auto& [line, item] : items("D")) {
        // Prefixes start with a to y, because the slot of z is taken by the end of the text.
        if (item.size() < 2 || item[0] < 'a' || item[0] > 'y')
            return Fail(tenses.Where(line), "a prefix of [D] starts with a letter a to y");
        prefixes.push_back(item);
    }
    // A stable sort keeps prefixes that share their first two letters in source order.
    std::stable_sort(prefixes.begin(), prefixes.end(),
                     [](const std::string& a, const std::string& b) { return a.substr(0, 2) < b.substr(0, 2); });
    std::string prefixText;
    unsigned offsets[26] = {};
    size_t p = 0;
    for (int l = 0; l < 26; ++l) {
        // offsets[l] is where letter l's prefixes start; each prefix is followed by '&'.
        offsets[l] = static_cast<unsigned>(prefixText.size());
        while (p < prefixes.size() && prefixes[p][0] == 'a' + l) prefixText += prefixes[p++] + '&';
    }
    // Overwritten with the text's end, so the 26 offsets bound the runs of a to y.
    offsets[25] = static_cast<unsigned>(prefixText.size());
    if (prefixText.size() > 2000) return Fail(tenses.name, "the prefixes of [D] pass 2000 bytes");
    // List D is '@', the 26 offsets as 16-bit values, then the prefix text.
    text += '@';
    for (unsigned o : offsets) AddU16(text, o);
    text += prefixText;
    m_files["TEMPI.TXT"] = Scrambled(text);
    return true;
}

// --- LEX.004 --------------------------------------------------------------------------

bool CLexBuilder::BuildProfiles(const Source& profiles)
{
    std::string out;
    for (const auto& [line, text] : profiles.lines) {
        const std::vector<std::string> w = Words(text);
        if (w.size() != 7) return Fail(profiles.Where(line), "expected: P0 P1 P2 P3 style grammar typing");
        // A 60-byte record: 4 parameters, then 3 groups of 18 switch bytes at 4, 22 and 40; bytes
        // 58 and 59 stay zero.
        std::string record(60, '\0');
        for (int i = 0; i < 4; ++i) {
            long v = 0;
            if (!Number(w[static_cast<size_t>(i)], 0, 255, v)) return Fail(profiles.Where(line), "a parameter is 0 to 255");
            record[static_cast<size_t>(i)] = static_cast<char>(v);
        }
        for (int g = 0; g < 3; ++g) {
            const std::string& s = w[4 + static_cast<size_t>(g)];
            if (s.size() != 18 || s.find_first_not_of("012") != std::string::npos)
                return Fail(profiles.Where(line), "a group is 18 switches of 0, 1 or 2");
            for (int k = 0; k < 18; ++k) {
                const char c = s[static_cast<size_t>(k)];
                // A written 1 is stored as 0 and a 0 as 1, while 2 stays 2; Dump swaps them back
                // the same way.
                record[4 + 18 * static_cast<size_t>(g) + static_cast<size_t>(k)] = c == '2' ? 2 : c == '1' ? 0 : 1;
            }
        }
        out += record;
    }
    // Exactly nine lines are needed, 9 x 60 = 540 bytes.
    if (out.size() != 9 * 60) return Fail(profiles.name, "nine profiles, not " + std::to_string(out.size() / 60));
    m_files["LEX.004"] = out;
    return true;
}

// --- LEXRUL.MSG ---------------------------------------------------------------------------

bool CLexBuilder::BuildMessages(const Source& messages)
{
    std::map<long, std::string> texts;
    for (const auto& [line, text] : messages.lines) {
        const size_t tab = text.find('\t');
        long n = 0;
        std::string body;
        if (tab == std::string::npos || !Number(Trim(text.substr(0, tab)), 0, 65535, n) || !Unescape(text.substr(tab + 1), body))
            return Fail(messages.Where(line), "expected: number<TAB>text");
        if (body.size() > 199)
            return Fail(messages.Where(line), "a text of " + std::to_string(body.size()) + " bytes (199 at most)");
        if (body.find('\0') != std::string::npos) return Fail(messages.Where(line), "a NUL inside a text");
        if (!texts.emplace(n, body).second) return Fail(messages.Where(line), "text " + std::to_string(n) + " twice");
    }
    // Numbers run from 0 up to the highest one given; texts 0 and 2 give a count of 3.
    const long count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::string out;
    // The head has 4 bytes per number, followed by the area, and offsets count from the start of
    // the file.
    const DWORD start = static_cast<DWORD>(4 * count);
    const DWORD empty = start;  // one empty text for the numbers not given
    // The area opens with one scrambled empty block that every missing number points at; with
    // texts 0 and 2, start is 12 and the offsets are 212, 12 and 412.
    std::string area = Scrambled(std::string(200, '\0'));
    for (long n = 0; n < count; ++n) {
        const auto t = texts.find(n);
        if (t == texts.end()) {
            AddU32(out, empty);
            continue;
        }
        AddU32(out, static_cast<DWORD>(start + area.size()));
        std::string block = t->second;
        // Each text is NUL-padded to 200 bytes before scrambling, so the limit of 199 leaves a NUL
        // at its end.
        block.resize(200, '\0');
        area += Scrambled(block);
    }
    m_files["LEXRUL.MSG"] = out + area;
    return true;
}

// --- Rule files -----------------------------------------------------------------------------

namespace {

struct RuleText {
    int line = 0;
    std::vector<std::string> tokens;
    // msg and tpl stay -1 unless given; a rule that reports needs both.
    long group = 0, msg = -1, tpl = -1;
    std::string label;
};

// The tokens of a rule body: blanks separate them, and 'c' (quote, one
// character, quote) is one token even for a blank.
std::vector<std::string> RuleTokens(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        // A quoted character is taken whole even when it is a blank, so "' '" does not split.
        if (s[i] == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
            out.push_back(s.substr(i, 3));
            i += 3;
            continue;
        }
        const size_t j = s.find_first_of(" \t", i);
        out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j == std::string::npos ? s.size() : j;
    }
    return out;
}

// The '@' modifiers at the start of t (after the '@'); pos moves past them.
bool Modifiers(const std::string& t, size_t& pos, std::string& out)
{
    while (pos < t.size()) {
        const char c = t[pos];
        // '!', '-' and '+' are single modifiers; '<' or '>' need digits after them, and a bare
        // number is taken whole. For "@-<3%" the element becomes "@-<3" and pos stops at the '%'.
        if (c == '!' || c == '-' || c == '+') {
            out += c;
            ++pos;
        } else if (c == '<' || c == '>' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = pos + (std::isdigit(static_cast<unsigned char>(c)) ? 0 : 1);
            const size_t digits = j;
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
            // A '<' or '>' with no digits after it makes the element invalid.
            if (j == digits) return false;
            out += t.substr(pos, j - pos);
            pos = j;
        } else break;
    }
    return true;
}

// Appends a length byte, the text and an optional NUL that the length counts: "ab" with nul gives
// 03 'a' 'b' 00. Empty text or a count above 255 fails.
bool CountedText(const std::string& text, bool nul, std::string& out)
{
    const size_t n = text.size() + (nul ? 1 : 0);
    if (text.empty() || n > 255) return false;
    out += static_cast<char>(n);
    out += text;
    if (nul) out += '\0';
    return true;
}

}  // namespace

bool CLexBuilder::BuildRules(const Source& rules, const char* subFile)
{
    std::vector<RuleText> parsed;
    for (const auto& [line, text] : rules.lines) {
        // The head and the elements are split at the first " : ".
        const size_t colon = text.find(" : ");
        const std::vector<std::string> head = Words(text.substr(0, colon));
        RuleText r;
        r.line = line;
        // group must be 0 to 77 and becomes the rule's second byte.
        if (colon == std::string::npos || head.size() < 2 || head[0] != "rule" || !Number(head[1], 0, 77, r.group))
            return Fail(rules.Where(line), "expected: rule GROUP [msg=N tpl=N] [label=NAME] : elements");
        for (size_t i = 2; i < head.size(); ++i) {
            const std::string& h = head[i];
            // msg is capped at 0x5AFF so its high byte stays below '[' (0x5B); a low byte equal to
            // '[' is the case the last check steps over.
            if (h.compare(0, 4, "msg=") == 0 && Number(h.substr(4), 0, 0x5AFF, r.msg)) continue;
            if (h.compare(0, 4, "tpl=") == 0 && Number(h.substr(4), 0, 65535, r.tpl)) continue;
            if (h.compare(0, 6, "label=") == 0 && h.size() > 6) {
                r.label = h.substr(6);
                continue;
            }
            return Fail(rules.Where(line), "unknown word \"" + ToUtf8(h) + "\" in a rule's head");
        }
        r.tokens = RuleTokens(text.substr(colon + 3));
        parsed.push_back(r);
    }
    std::string out;
    // start is the rule's offset in the output and ordinal its 1-based position; a jump stores
    // start and ordinal - 1.
    std::map<std::string, std::pair<size_t, size_t>> labels;  // start, ordinal
    std::vector<std::pair<size_t, std::pair<std::string, int>>> jumps;  // where, label and line
    std::vector<std::tuple<size_t, size_t, int>> references;           // rule start, its '[', line
    size_t ordinal = 0;
    for (const RuleText& r : parsed) {
        ++ordinal;
        const std::string where = rules.Where(r.line);
        if (!r.label.empty() && !labels.emplace(r.label, std::make_pair(out.size(), ordinal)).second)
            return Fail(where, "label " + r.label + " twice");
        std::string body;
        // lastReport is the body offset just after the last '\' report element, where the
        // reference will be inserted.
        size_t lastReport = std::string::npos;
        // Inside a section '@-' opens and '@+' closes; where the last report stands.
        bool skipped = false, reportSkipped = false;
        std::vector<std::pair<size_t, std::string>> bodyJumps;
        for (const std::string& t : r.tokens) {
            const auto bad = [&] { return Fail(where, "unknown element \"" + ToUtf8(t) + "\""); };
            // A quoted character from the punctuation list stands for itself as one byte.
            if (t.size() == 3 && t[0] == '\'' && t[2] == '\'' && std::strchr(" !\"(),.:;?|", t[1])) body += t[1];
            else if (t == "\\") {
                body += '\\';
                lastReport = body.size();
                reportSkipped = skipped;
            } else if (t == "_" || t == "{" || t == "}") body += t;
            else if (t[0] == '*') {
                body += '*';
                // '*' is followed by counted text with a NUL.
                if (!CountedText(t.substr(1), true, body)) return bad();
            } else if (t[0] == '-' && t.size() > 1) {
                body += '-';
                // '-' is followed by counted text without a NUL, and the text must start with a
                // lower-case letter.
                if (t[1] < 'a' || t[1] > 'z' || !CountedText(t.substr(1), false, body)) return bad();
            } else if (t[0] == '#' && t.size() == 3) {
                // "#HH" gives one raw byte.
                long v = 0;
                if (!Number("0x" + t.substr(1), 0, 255, v)) return bad();
                body += static_cast<char>(v);
            } else if (t.compare(0, 2, "=>") == 0 && t.size() > 2) {
                // A jump is 0xB1 and four zero bytes, filled in after all rules are laid out with
                // the target's start and index.
                bodyJumps.emplace_back(body.size(), t.substr(2));
                body += static_cast<char>(0xB1);
                body += std::string(4, '\0');
            } else if (t[0] == '@') {
                size_t pos = 1;
                std::string element = "@";
                if (!Modifiers(t, pos, element) || pos >= t.size()) return bad();
                // '-' among the modifiers opens a skipped section and '+' closes it; the state
                // carries across elements and rules' bodies are read left to right.
                for (size_t m = 1; m < element.size(); ++m) {
                    if (element[m] == '-') skipped = true;
                    else if (element[m] == '+') skipped = false;
                }
                const unsigned char kind = static_cast<unsigned char>(t[pos]);
                const std::string rest = t.substr(pos + 1);
                if (kind == '%' && rest.empty()) element += '%';
                else if (kind == '"' && rest.size() > 1 && rest.back() == '"') {
                    // @"a|b" gives '@', '"', each alternative counted with its NUL and separated
                    // by '|', then a closing '"'.
                    element += '"';
                    const std::vector<std::string> alternatives = Split(rest.substr(0, rest.size() - 1), '|');
                    for (size_t a = 0; a < alternatives.size(); ++a) {
                        if (a) element += '|';
                        if (!CountedText(alternatives[a], true, element)) return bad();
                    }
                    element += '"';
                } else if (kind == '|' && !rest.empty()) {
                    element += '|';
                    element += rest[0];
                    // @|p and @|v take names after the letter, counted with NULs and separated by
                    // '|'; the closing '"' is added only for more than one name.
                    if (rest[0] == 'p' || rest[0] == 'v') {
                        const std::vector<std::string> names = Split(rest.substr(1), '|');
                        element += '#';
                        for (size_t a = 0; a < names.size(); ++a) {
                            if (a) element += '|';
                            if (!CountedText(names[a], true, element)) return bad();
                        }
                        if (names.size() > 1) element += '"';
                    } else if (rest.size() == 1) {
                        element += '#';
                    } else return bad();
                } else if (kind == 0xA3 && !rest.empty()) {
                    // The 0xA3 element is '#', counted text without a NUL, then a NUL byte.
                    element += static_cast<char>(0xA3);
                    element += '#';
                    if (!CountedText(rest, false, element)) return bad();
                    element += '\0';
                } else return bad();
                body += element;
            } else return bad();
        }
        // The reference follows the last report element: message code, '[',
        // template index; nothing before it may be a '['.
        if (lastReport != std::string::npos) {
            if (r.msg < 0 || r.tpl < 0) return Fail(where, "a rule that reports needs msg= and tpl=");
            // The interpreter would read the reference as elements.
            if (reportSkipped) return Fail(where, "the rule's last report lies in a section '@-' opens and no '@+' closes");
            if (body.find('[') < lastReport || static_cast<unsigned char>(r.group) == '[')
                return Fail(where, "a byte '[' before the rule's reference");
            std::string reference;
            AddU16(reference, static_cast<unsigned>(r.msg));
            reference += '[';
            AddU16(reference, static_cast<unsigned>(r.tpl));
            // The reference is 5 bytes, msg little-endian, '[', tpl little-endian; jumps recorded
            // at or after lastReport move by that much.
            body.insert(lastReport, reference);
            for (auto& j : bodyJumps)
                if (j.first >= lastReport) j.first += reference.size();
        }
        // A search for '[' from the rule's start meets the length byte first, so a 91-byte body
        // gets one more byte.
        if (body.size() == '[') body += '#';  // the length byte must not read as '['
        // At most 254 keeps the length byte from equalling the 0xFF written after the last rule.
        if (body.size() > 254) return Fail(where, "a rule body of " + std::to_string(body.size()) + " bytes (254 at most)");
        const size_t start = out.size();
        // bracket is the file offset of the reference's '[': start, the 2 head bytes, the body up
        // to lastReport, then the 2 msg bytes.
        if (lastReport != std::string::npos) references.emplace_back(start, start + 2 + lastReport + 2, r.line);
        out += static_cast<char>(body.size());
        out += static_cast<char>(r.group);
        for (const auto& [at, label] : bodyJumps) jumps.emplace_back(start + 2 + at, std::make_pair(label, r.line));
        out += body;
    }
    // 0xFF follows the last rule.
    out += static_cast<char>(0xFF);
    for (const auto& [at, target] : jumps) {
        const auto l = labels.find(target.first);
        if (l == labels.end()) return Fail(rules.Where(target.second), "no rule is labelled " + ToUtf8(target.first));
        // Both jump fields are 16-bit: the label's rule start and its 0-based index.
        PutU16(out, at + 1, static_cast<unsigned>(l->second.first));
        PutU16(out, at + 3, static_cast<unsigned>(l->second.second - 1));
    }
    if (out.size() > 65535) return Fail(rules.name, "a rule file of more than 65535 bytes");
    // A jump's bytes may hold a '[' that the reporter would take for the
    // reference's.
    for (const auto& [start, bracket, line] : references) {
        // The search from the rule's start covers its length and group bytes, the body and any
        // jump bytes; a match two bytes early is msg's low byte, with the real '[' after it.
        size_t i = out.find('[', start);
        if (i + 2 < out.size() && out[i + 2] == '[') i += 2;
        if (i != bracket) return Fail(rules.Where(line), "a byte '[' before the rule's reference (a jump's target or number)");
    }
    m_files[subFile] = Scrambled(out);
    return true;
}

// --- errata00 ----------------------------------------------------------------------------------

bool CLexBuilder::BuildErrata(const Source& errata)
{
    constexpr DWORD kSignature = 0x710821DC;
    // 676 buckets, one per pair of first letters a..z, each holding the packed rest and the data
    // byte.
    std::vector<std::vector<std::pair<std::string, BYTE>>> buckets(676);  // packed rest, data byte
    std::set<std::string> seen;
    for (const auto& [line, text] : errata.lines) {
        const std::vector<std::string> w = Words(text);
        long data = 0;
        if (w.size() != 2 || !Number(w[1], 0, 255, data)) return Fail(errata.Where(line), "expected: word data-byte");
        std::string word = w[0];
        for (char& c : word) {
            const unsigned char u = static_cast<unsigned char>(c);
            // ASCII capitals and bytes 192 to 220 are raised by 32 before the word is checked,
            // bucketed and packed.
            if ((u >= 'A' && u <= 'Z') || (u >= 192 && u <= 220)) c = static_cast<char>(u + 32);
        }
        if (word.size() < 2 || word[0] < 'a' || word[0] > 'z' || word[1] < 'a' || word[1] > 'z')
            return Fail(errata.Where(line), "\"" + ToUtf8(w[0]) + "\" does not start with two letters a to z");
        // The rest after the first two letters may have at most 24 characters; duplicates are
        // judged after the case change.
        if (word.size() - 2 > 24) return Fail(errata.Where(line), "\"" + ToUtf8(w[0]) + "\" is too long");
        if (!seen.insert(word).second) return Fail(errata.Where(line), "\"" + ToUtf8(w[0]) + "\" twice");
        // bucket = first * 26 + second, so a word starting "ba" goes to bucket 26.
        const size_t bucket = static_cast<size_t>(word[0] - 'a') * 26 + static_cast<size_t>(word[1] - 'a');
        buckets[bucket].emplace_back(word.substr(2), static_cast<BYTE>(data));
    }
    std::string pages, index;
    AddU32(index, kSignature);
    unsigned largest = 0;
    std::vector<DWORD> ends;
    for (auto& bucket : buckets) {
        std::vector<std::pair<std::string, std::string>> records;  // packed, record
        for (const auto& [rest, data] : bucket) {
            const std::string packed = PackedExtended(rest);
            // A record is the rest's length, the packed rest, then the data byte.
            std::string record(1, static_cast<char>(rest.size()));
            record += packed;
            record += static_cast<char>(data);
            records.emplace_back(packed, record);
        }
        // Records sort by packed bytes, so a page is in packed order; words that pack alike could
        // not be told apart.
        std::sort(records.begin(), records.end());
        for (size_t i = 1; i < records.size(); ++i)
            if (records[i].first == records[i - 1].first) return Fail(errata.name, "two words that pack alike");
        std::string page;
        if (!records.empty()) {
            // A page is the record count, each record's offset from the page start, then the
            // records; an empty bucket gives an empty page.
            AddU16(page, static_cast<unsigned>(records.size()));
            // With 3 records the first starts at 2 + 2 * 3 = 8.
            size_t at = 2 + 2 * records.size();
            for (const auto& r : records) {
                AddU16(page, static_cast<unsigned>(at));
                at += r.second.size();
            }
            for (const auto& r : records) page += r.second;
        }
        if (page.size() > 10168) return Fail(errata.name, "a page larger than the cache can hold");
        largest = std::max<unsigned>(largest, static_cast<unsigned>(page.size()));
        pages += page;
        // ends[i] is where page i ends within the pages, not counting the 8-byte head of
        // ERRATA00.ODC; page i starts where page i - 1 ends, or at 0.
        ends.push_back(static_cast<DWORD>(pages.size()));
    }
    while (ends.size() < 1014) ends.push_back(static_cast<DWORD>(pages.size()));
    // The index has 1014 end slots; those past the 676 buckets repeat the total size and stand for
    // empty pages.
    for (DWORD e : ends) AddU32(index, e);
    // The largest page size follows the end offsets in the index.
    AddU16(index, largest);
    std::string file;
    AddU32(file, kSignature);
    file += static_cast<char>(1);  // kind 1: a cache of 12000 bytes
    file += std::string(3, '\0');
    m_files["ERRATA00.ODC"] = file + pages;
    m_files["ERRATA00.ODX"] = index;
    return true;
}

// --- LEX.020 and WRFORM.TXT ------------------------------------------------------------------------

bool CLexBuilder::BuildWordList(const Source& words)
{
    std::vector<std::pair<char, std::string>> list;
    for (const auto& [line, text] : words.lines) {
        const std::string w = Trim(text);
        // ReadSource drops blank lines and Trim strips only blanks and tabs, so w has a first
        // character.
        const unsigned char first = static_cast<unsigned char>(w[0]);
        const char lower = static_cast<char>(first >= 'A' && first <= 'Z' ? first + 32 : first);
        if (w.find(' ') != std::string::npos || lower < 'a' || lower > 'z')
            return Fail(words.Where(line), "a word of the list starts with a letter a to z");
        list.emplace_back(lower, w);
    }
    // A stable sort on the lower-cased first letter keeps source order within a letter.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    // Words keep their case as written, each ended by a NUL.
    for (const auto& [first, w] : list) out += w + '\0';
    if (out.size() >= 65535) return Fail(words.name, "the word list passes 65534 bytes");
    m_files["LEX.020"] = Scrambled(out);
    return true;
}

bool CLexBuilder::BuildWrongForms(const Source& forms)
{
    std::string out;
    for (const auto& [line, text] : forms.lines) {
        const size_t tab = text.find('\t');
        const std::string wrong = Trim(text.substr(0, tab));
        const std::string right = tab == std::string::npos ? std::string() : Trim(text.substr(tab + 1));
        // '|' separates fields and 0x1A ends the list, so neither may appear in a form; the right
        // side may be empty.
        if (wrong.empty() || wrong.find_first_of("|\x1A") != std::string::npos || right.find_first_of("|\x1A") != std::string::npos)
            return Fail(forms.Where(line), "expected: wrong<TAB>right[;right...] without '|'");
        // A pair x and y;z becomes |x|y;z|, so neighbouring pairs meet as "||".
        out += "|" + wrong + "|" + right + "|";
    }
    out += '\x1A';
    // The limit counts the 0x1A end byte.
    if (out.size() > 1000) return Fail(forms.name, "WRFORM.TXT passes 1000 bytes");
    m_files["WRFORM.TXT"] = Scrambled(out);
    return true;
}

bool CLexBuilder::BuildPlain(const Source& text, const char* subFile, size_t limit)
{
    std::string out;
    // Trimmed lines are joined with nothing between them; a missing optional source gives an empty
    // sub-file.
    for (const auto& [line, t] : text.lines) out += Trim(t);
    if (out.size() > limit) return Fail(text.name, std::to_string(out.size()) + " bytes (" + std::to_string(limit) + " at most)");
    m_files[subFile] = out;
    return true;
}

// --- The container ------------------------------------------------------------------------------------

bool CLexBuilder::Build(const std::string& sourceDir, const std::string& out)
{
    m_dir = sourceDir;
    m_error.clear();
    m_files.clear();
    Source lexicon, forms, mini, tenses, profiles, messages, rules[3], errata, words, wrong;
    Source spells, spellsi, spellp, spellpi, lpesi, explica;
    // The && chain stops at the first missing required file or bad line, with its reason in
    // m_error.
    const bool read = ReadSource("LESSICO.TXT", true, lexicon) && ReadSource("FORME.TXT", true, forms) &&
                      ReadSource("MINI.TXT", true, mini) && ReadSource("TEMPI.TXT", true, tenses) &&
                      ReadSource("PROFILI.TXT", true, profiles) && ReadSource("MESSAGGI.TXT", true, messages) &&
                      ReadSource("REGOLE1.TXT", true, rules[0]) && ReadSource("REGOLE2.TXT", true, rules[1]) &&
                      ReadSource("REGOLE3.TXT", true, rules[2]) && ReadSource("ERRATA.TXT", true, errata) &&
                      ReadSource("LEX020.TXT", true, words) && ReadSource("WRFORM.TXT", true, wrong) &&
                      ReadSource("SPELLS.TXT", true, spells) && ReadSource("SPELLSI.TXT", true, spellsi) &&
                      ReadSource("SPELLP.TXT", false, spellp) && ReadSource("SPELLPI.TXT", false, spellpi) &&
                      ReadSource("LPESI.TXT", false, lpesi) && ReadSource("EXPLICA.TXT", false, explica);
    if (!read) return false;
    // Each builder fills m_files; a failure keeps what was built so far but nothing is written.
    if (!BuildLexicon(lexicon, forms) || !BuildMini(mini) || !BuildTenses(tenses) || !BuildProfiles(profiles) ||
        !BuildMessages(messages) || !BuildRules(rules[0], "LEXRUL.RL1") || !BuildRules(rules[1], "LEXRUL.RL2") ||
        !BuildRules(rules[2], "LEXRUL.RL3") || !BuildErrata(errata) || !BuildWordList(words) || !BuildWrongForms(wrong) ||
        !BuildPlain(spells, "SPELLS.TXT", 511) || !BuildPlain(spellsi, "SPELLSI.TXT", 511) ||
        !BuildPlain(spellp, "SPELLP.TXT", 65535) || !BuildPlain(spellpi, "SPELLPI.TXT", 65535) ||
        !BuildPlain(lpesi, "LPESI.TXT", 65535) || !BuildPlain(explica, "EXPLICA.TXT", 1 << 20))
        return false;

    // The directory is kGramitSubFileCount fixed-size entries at the front, and the data follows
    // in directory order.
    std::string container(kGramitSubFileCount * kGramitDirectoryEntrySize, '\0');
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        // m_files.at throws for a directory name that no builder produced.
        const std::string& bytes = m_files.at(kGramitSubFileNames[i]);
        const size_t at = static_cast<size_t>(i) * kGramitDirectoryEntrySize;
        // The name fills at most kGramitSubFileNameSize - 1 bytes, leaving a NUL; the offset at
        // +14 and the length at +18 are 32-bit little-endian.
        std::strncpy(container.data() + at, kGramitSubFileNames[i], kGramitSubFileNameSize - 1);
        // The offset is the container's size just before the sub-file is appended.
        PutU32(container, at + 14, static_cast<DWORD>(container.size()));
        PutU32(container, at + 18, static_cast<DWORD>(bytes.size()));
        container += bytes;
    }
    std::error_code ec;
    const std::string target = std::filesystem::absolute(out, ec).string();
    // The path is made absolute and passed through UnmapPath before saving, and GetLastError is
    // reported on failure.
    if (ec || !SaveFileWhole(UnmapPath(target), container.data(), container.size()))
        return Fail(out, "cannot be written (error " + std::to_string(GetLastError()) + ")");
    return true;
}

// --- The reader ----------------------------------------------------------------------------------------

bool CLexBuilder::Dump(const std::string& file, std::string& text)
{
    m_error.clear();
    text.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(file, "cannot be read");
    const std::string c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole directory must be present before any entry is read.
    if (c.size() < kGramitSubFileCount * kGramitDirectoryEntrySize) return Fail(file, "shorter than its directory");
    std::map<std::string, std::string> sub;
    std::ostringstream o;
    o << "# directory\n";
    for (int i = 0; i < kGramitSubFileCount; ++i) {
        const size_t at = static_cast<size_t>(i) * kGramitDirectoryEntrySize;
        const std::string name(c.c_str() + at, strnlen(c.c_str() + at, kGramitSubFileNameSize));
        const DWORD offset = U32(c, at + 14), length = U32(c, at + 18);
        // The second test is written so that offset + length cannot overflow.
        if (offset > c.size() || length > c.size() - offset) return Fail(file, "sub-file " + name + " lies past the end");
        sub[name] = c.substr(offset, length);
        o << name << '\t' << offset << '\t' << length << '\n';
    }
    // Every expected name must be listed; other names are read but appear only in the directory
    // listing.
    for (const char* name : kGramitSubFileNames)
        if (!sub.count(name)) return Fail(file, std::string("no sub-file ") + name);

    // Lexicon entries.
    const std::string& first = sub["FIRST3.DAT"];
    const std::string& parole = sub["PAROLE.DIC"];
    const std::string& resti = sub["RESTI.DIC"];
    const std::string& pointers = sub["POINTER.DIC"];
    const std::string& attributes = sub["ATTRIBUT.TXT"];
    const std::string& links = sub["POINTER.LNK"];
    if (parole.size() < 126 || first.size() < 54) return Fail(file, "PAROLE.DIC or FIRST3.DAT too short");
    // Two bytes per entry after the 126-byte head give the entry count.
    const size_t count = (parole.size() - 126) / 2;
    unsigned T[18];
    for (int k = 0; k < 18; ++k) T[k] = U16(parole, 2 * static_cast<size_t>(k));
    const unsigned A = static_cast<unsigned char>(parole[53]);
    std::vector<std::string> letters(count), prefix(count);
    // Byte 52 of FIRST3.DAT holds the closing record's number, so records 9 up to it are read.
    const unsigned records = U16(first, 52);
    for (unsigned r = 9; r < records; ++r) {
        const LONG key = static_cast<LONG>(U32(first, 6 * r));
        // An entry run ends where the next record's begins; the closing record supplies the last
        // end.
        const unsigned from = U16(first, 6 * r + 4), to = U16(first, 6 * (r + 1) + 4);
        std::string p(4, '\0');
        // The key is read back as the first letter's index above 32768 and three 5-bit codes below
        // it.
        p[0] = static_cast<char>(key / 32768 + 97);
        p[1] = static_cast<char>((key / 1024) % 32 + 96);
        p[2] = static_cast<char>((key / 32) % 32 + 96);
        p[3] = static_cast<char>(key % 32 + 96);
        for (unsigned e = from; e < to && e < count; ++e) prefix[e] = p;
    }
    for (size_t e = 0; e < count; ++e) {
        const BYTE hi = static_cast<BYTE>(parole[126 + 2 * e]), lo = static_cast<BYTE>(parole[127 + 2 * e]);
        std::string w = prefix[e];
        // A high byte of 128 or more marks a short word: the first lo letters of the prefix, which
        // drops the '`' padding.
        if (hi >= 128) {
            w = w.substr(0, std::min<size_t>(lo, 4));
        } else {
            const unsigned C = unsigned{hi} << 8 | lo;
            size_t n = 1, at = C;
            unsigned k = 0;
            // A code above T[0] belongs to the class k with T[k] < C <= T[k+1], giving k + 2
            // letters at B[1+k] + (C - T[k] - 1) * S[k]; with T[0] = 31, T[1] = 34 and B[1] = 32,
            // code 33 reads 2 letters at 34.
            if (C > T[0]) {
                while (k < 16 && !(T[k] < C && C <= T[k + 1])) ++k;
                if (k == 16) return Fail(file, "entry " + std::to_string(e) + " has a code of no class");
                n = k + 2;
                at = U32(parole, 54 + 4 * (1 + k)) + (C - T[k] - 1) * static_cast<unsigned char>(parole[37 + k]);
            }
            const size_t bytes = (5 * n + 7) / 8;
            size_t block = 0;
            // Offsets past 60000 are shifted by A as BuildLexicon wrote them; codes above T[17]
            // lie in block 1, and a tail that would cross 60000 starts block 1.
            if (at >= 60000) at = at - 60000 + A;
            if (C > T[17]) block = 60000;
            if (at + bytes >= 60000) at = 0, block = 60000;
            if (block + at + bytes > resti.size()) return Fail(file, "entry " + std::to_string(e) + "'s tail lies past RESTI.DIC");
            w += Unpacked(resti.substr(block + at, bytes), n);
        }
        letters[e] = w;
    }
    std::vector<std::string> words(count);
    std::vector<std::string> analyses(count);
    for (size_t e = 0; e < count; ++e) {
        const unsigned from = U24(pointers, 3 * e), to = U24(pointers, 3 * e + 3);
        if (to < from || to > attributes.size()) return Fail(file, "entry " + std::to_string(e) + "'s analysis lies past ATTRIBUT.TXT");
        analyses[e] = attributes.substr(from, to - from);
        bool grave = false;
        // A final '|' with bit 0x20 of byte 1 in a noun or adj first reading is è; clearing the
        // bit lets the reading decode as written.
        if (!letters[e].empty() && letters[e].back() == '|' && !analyses[e].empty()) {
            const BYTE cls = static_cast<BYTE>(analyses[e][0]) & 0xE0;
            if ((cls == 0x80 || cls == 0xC0) && analyses[e].size() > 1 && (analyses[e][1] & 0x20)) {
                grave = true;
                analyses[e][1] = static_cast<char>(analyses[e][1] & ~0x20);
            }
        }
        words[e] = SourceLetters(letters[e], grave);
    }
    o << "# lexicon: " << count << " entries\n";
    for (size_t e = 0; e < count; ++e) {
        o << ToUtf8(words[e]);
        const std::string& a = analyses[e];
        size_t at = 0;
        bool firstReading = true;
        while (at < a.size()) {
            // Readings are walked with ReadingSize; each is decoded, encoded again and compared,
            // and shown as words only when the bytes come back the same.
            const size_t n = ReadingSize(a, at);
            std::string shown;
            bool ok = n != 0;
            if (ok) {
                shown = DecodeReading(a.substr(at, n), words, &ok);
                if (ok) {
                    Reading again;
                    std::string error;
                    std::vector<std::string> tokens = Words(shown);
                    for (std::string& t : tokens)
                        if (t.compare(0, 3, "id=") == 0 || t.compare(0, 8, "derived=") == 0 || t.compare(0, 5, "stem=") == 0) {
                            std::string latin;
                            if (ToLatin1(t, latin)) t = latin;
                        }
                    const BYTE b1 = static_cast<BYTE>(a[at + 1 < a.size() ? at + 1 : at]);
                    // A verb with a table slot is encoded again with forceTable, so a reading
                    // without irr still gets its 8 fixed bytes.
                    const bool table = (static_cast<BYTE>(a[at]) & 0xE0) == 0x20 && !(b1 & 0x40);
                    ok = EncodeReading(tokens, table, again, error) && again.bytes.size() == n;
                    if (ok) {
                        std::string expected = a.substr(at, n);
                        // The table offset and entry number are patched in after encoding, so they
                        // are zeroed in the copy before comparing.
                        if (again.refs.hasTable) std::memset(expected.data() + again.refs.tableAt, 0, 4);
                        if (!again.refs.idWord.empty()) expected[4] = expected[5] = 0;
                        ok = again.bytes == expected;
                    }
                }
            }
            if (!ok) {
                shown = "raw";
                // When the size is unknown, the rest of the analysis goes out raw, since no later
                // reading boundary can be found.
                const size_t end = n ? at + n : a.size();
                for (size_t i = at; i < end; ++i) {
                    char h[4];
                    std::snprintf(h, sizeof h, " %02X", static_cast<unsigned char>(a[i]));
                    shown += h;
                }
                at = end;
            } else {
                at += n;
            }
            o << (firstReading ? " " : " ; ") << ToUtf8(shown);
            firstReading = false;
        }
        // The rel is shown only when its marker byte is non-zero and its number names an entry.
        if (3 * e + 3 <= links.size() && links[3 * e]) {
            const unsigned n = U16(links, 3 * e + 1);
            if (n < count) o << " ; rel " << links[3 * e] << ':' << ToUtf8(words[n]);
        }
        o << '\n';
    }

    // MINI.DIC.
    const std::string mini = Unscrambled(sub["MINI.DIC"]);
    // The dump needs the whole 3600-byte head.
    if (mini.size() >= 3600) {
        const unsigned n = U16(mini, 3598);
        o << "# small dictionary: " << n << " words\n";
        // 13 * (r + 2) <= 3598 keeps the next record's offset, which serves as this code's end,
        // inside the head.
        for (unsigned r = 0; r < n && 13 * (r + 2) <= 3598; ++r) {
            const std::string word(mini.c_str() + 13 * r, strnlen(mini.c_str() + 13 * r, 11));
            const unsigned from = U16(mini, 13 * r + 11), to = U16(mini, 13 * r + 24);
            std::string code = from <= to && to <= mini.size() ? mini.substr(from, to - from) : std::string();
            // The stored NUL is dropped so the line matches the source's code.
            if (!code.empty() && code.back() == '\0') code.pop_back();
            o << ToUtf8(word) << '\t' << Escaped(code) << '\n';
        }
    }

    // Messages.
    const std::string& messages = sub["LEXRUL.MSG"];
    // The number of texts is taken as the first offset divided by 4, and offsets at or past the
    // end are skipped.
    const size_t texts = messages.size() >= 4 ? U32(messages, 0) / 4 : 0;
    o << "# messages: " << texts << '\n';
    for (size_t n = 0; n < texts && 4 * n + 4 <= messages.size(); ++n) {
        const DWORD at = U32(messages, 4 * n);
        if (at >= messages.size()) continue;
        // Each text is a 200-byte block unscrambled on its own; the shown text stops at its first
        // NUL, and empty texts are not listed.
        const std::string block = Unscrambled(messages.substr(at, 200));
        const std::string shown(block.c_str(), strnlen(block.c_str(), block.size()));
        if (!shown.empty()) o << n << '\t' << Escaped(shown) << '\n';
    }

    // Profiles as the sources write them (switches on as 1).
    const std::string& lex004 = sub["LEX.004"];
    o << "# profiles\n";
    for (size_t r = 0; r + 60 <= lex004.size(); r += 60) {
        for (int p = 0; p < 4; ++p) o << static_cast<int>(static_cast<unsigned char>(lex004[r + static_cast<size_t>(p)])) << ' ';
        for (int g = 0; g < 3; ++g) {
            for (int k = 0; k < 18; ++k) {
                const int v = static_cast<unsigned char>(lex004[r + 4 + 18 * static_cast<size_t>(g) + static_cast<size_t>(k)]);
                // A stored 0 prints as 1 and 1 as 0, undoing BuildProfiles; larger values print as
                // their digit, capped at 9.
                o << (v == 0 ? '1' : v == 1 ? '0' : static_cast<char>('0' + std::min(v, 9)));
            }
            o << (g < 2 ? ' ' : '\n');
        }
    }
    text = o.str();
    return true;
}
