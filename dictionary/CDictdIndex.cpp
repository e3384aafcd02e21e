/*
 * Loads a dictd index file whole into memory, parses each line into a word span with its decoded
 * offset and length, and answers look-ups by binary search on normalised words. Load reads the
 * file in chunks and hands the text to Parse. Parse clears the index first and builds the line
 * table and the entry-number map, storing them only after every line is accepted, so a refused
 * text leaves an empty index. Find compares a key made by Normalise against each probed line's
 * word, normalising that word again on each probe. Causes of failure go to m_error and, through
 * Load, to the failure cause and the last error.
 */
#include "CDictdIndex.h"

#include <algorithm>
#include <cstring>

#include "CException.h"
#include "CFile.h"
#include "CodePage.h"
#include "FailureCause.h"
#include "SystemMessages.h"
#include "Types.h"
#include "UnicodeChar.h"

namespace {

// dictd's base-64 digits: A-Z, a-z, 0-9, '+', '/'; -1 for any other byte.
struct DigitTable {
    // Holds each byte's digit value; every entry starts at -1, so a byte outside the alphabet
    // fails DecodeNumber.
    signed char value[256];
    constexpr DigitTable() : value{}
    {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 26; ++i) value['A' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 26; ++i) value['a' + i] = static_cast<signed char>(26 + i);
        for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
        value[static_cast<unsigned char>('+')] = 62;
        value[static_cast<unsigned char>('/')] = 63;
    }
};
// Built at compile time, so DigitValue needs no start-up work.
constexpr DigitTable kDigits;

// The cast keeps bytes above 127 from indexing below the array: byte 0xE9 reads entry 233, which
// is -1.
int DigitValue(char c) { return kDigits.value[static_cast<unsigned char>(c)]; }

bool IsDatabaseWord(std::string_view word)
{
    // substr clamps to the word's length, so a shorter word just compares unequal;
    // "00-database-url" matches the second prefix.
    return word.substr(0, 10) == "00database" || word.substr(0, 12) == "00-database-";
}

}  // namespace

bool CDictdIndex::DecodeNumber(std::string_view digits, std::uint64_t& value)
{
    // Ten digits give at most 60 bits, so v * 64 below cannot overflow; an empty field is refused
    // too.
    if (digits.empty() || digits.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d < 0) return false;
        // Most significant digit first: "Bc" is 1 * 64 + 28 = 92.
        v = v * 64 + static_cast<std::uint64_t>(d);
    }
    // Written only on success, so a bad field leaves the caller's value as it was.
    value = v;
    return true;
}

std::string CDictdIndex::TooLarge(std::uint64_t size)
{
    // The shift turns the byte limit into MiB.
    return "larger than a dictionary index can be (" + std::to_string(size) + " bytes, " +
           std::to_string(MAX_INDEX_SIZE >> 20) + " MiB at most)";
}

bool CDictdIndex::Load(const CString& path)
{
    const std::string name = path.c_str();
    // Records "path: cause", sets the failure cause and the last error, and yields false so each
    // failure site can return it directly.
    auto refuse = [&](DWORD code, const std::string& cause) {
        m_error = name + ": " + cause;
        // ERROR_FILE_CORRUPT marks a refusal of the content (size or parse), and ERROR_SUCCESS
        // carries no system reason, so neither gets a system message.
        const bool system = code != ERROR_SUCCESS && code != ERROR_FILE_CORRUPT;
        // The system's reason too: "cannot open" alone tells nobody why.
        // (cause may be m_error itself: read it back from m_error.)
        const std::string reason = m_error.substr(name.size() + 2);
        // The file goes separately as path, so only the reason is passed; for a system error it is
        // joined by DescribeSystemError's text.
        SetFailureCause(path, system ? reason + ": " + DescribeSystemError(code) : reason);
        if (system) {
            CString text = FormatSystemMessage(code);
            text.TrimRight();
            // The formatted message is added in parentheses only when something is left after
            // trailing whitespace is trimmed.
            if (!text.IsEmpty()) m_error += std::string(" (") + text.c_str() + ")";
        }
        // Set after the message calls, so code is what the caller reads back.
        SetLastError(code);
        return false;
    };
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return refuse(GetLastError(), "cannot open");
    std::string text;
    try {
        const ULONGLONG size = file.GetLength();
        // The size is checked before anything is allocated, so an oversized file is refused
        // unread.
        if (size > MAX_INDEX_SIZE) return refuse(ERROR_FILE_CORRUPT, TooLarge(size));
        text.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < text.size()) {
            // Read takes a UINT count, so each call asks for at most 1 GiB; under the 64 MiB limit
            // one call usually suffices.
            const UINT want = static_cast<UINT>(std::min<size_t>(text.size() - done, 1u << 30));
            const UINT got = file.Read(text.data() + done, want);
            // A zero read stops early; the text is then cut to what was read and parsed as far as
            // it goes.
            if (got == 0) break;
            done += got;
        }
        text.resize(done);
    } catch (const CException&) {
        // Errors while taking the length or reading arrive as CException; GetLastError supplies
        // the system code.
        return refuse(GetLastError(), "cannot read");
    }
    // Parse left "line n: cause" in m_error; refuse puts the file name in front.
    if (!Parse(std::move(text))) return refuse(ERROR_FILE_CORRUPT, m_error);
    return true;
}

bool CDictdIndex::Parse(std::string text)
{
    // Cleared before anything else, so a refused text leaves an empty index, not the previous one.
    m_text.clear();
    m_lines.clear();
    m_entries.clear();
    m_end = 0;
    m_allChars = false;
    m_error.clear();
    // Load checks the size too, but Parse can be called directly.
    if (text.size() > MAX_INDEX_SIZE) {
        m_error = TooLarge(text.size());
        return false;
    }
    std::vector<Line> lines;
    std::vector<std::uint32_t> entries;
    // Starts at 1 for a last line without a line feed; each line feed adds one.
    size_t count = 1;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(
                                           text.data() + text.size() - p)))) != nullptr;
         ++p)
        ++count;
    // A line holds two tabs and two digits at least: a text of line feeds
    // reserves no more than real lines would take.
    count = std::min(count, text.size() / 5 + 1);
    // A reservation only: the vectors still grow if a line is shorter than the estimate assumes.
    lines.reserve(count);
    entries.reserve(count);
    std::uint64_t end = 0;
    bool allChars = false;
    const char* base = text.data();
    const char* const last = base + text.size();
    const char* start = base;
    // lines.size() + 1 is the failing line's number, as that line is not yet pushed.
    auto malformed = [&](const char* cause) {
        m_error = "line " + std::to_string(lines.size() + 1) + ": " + cause;
        return false;
    };
    // A trailing line feed adds no line, since start then reaches last; an empty line between two
    // line feeds has no tab and is refused.
    while (start < last) {
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(last - start)));
        const char* stop = newline ? newline : last;
        const size_t length = static_cast<size_t>(stop - start);
        const char* tab1 = static_cast<const char*>(std::memchr(start, '\t', length));
        if (!tab1) return malformed("fewer than three fields");
        const char* tab2 = static_cast<const char*>(std::memchr(tab1 + 1, '\t', static_cast<size_t>(stop - tab1 - 1)));
        if (!tab2) return malformed("fewer than three fields");
        const char* tab3 = static_cast<const char*>(std::memchr(tab2 + 1, '\t', static_cast<size_t>(stop - tab2 - 1)));
        // With no third tab the length field runs to the end of the line; text after a third tab
        // is ignored.
        if (!tab3) tab3 = stop;
        Line l;
        if (!DecodeNumber(std::string_view(tab1 + 1, static_cast<size_t>(tab2 - tab1 - 1)), l.offset))
            return malformed("offset not in base-64 digits");
        if (!DecodeNumber(std::string_view(tab2 + 1, static_cast<size_t>(tab3 - tab2 - 1)), l.length))
            return malformed("length not in base-64 digits");
        // Keeps offset + length from wrapping, so m_end is exact.
        if (l.offset > UINT64_MAX - l.length) return malformed("offset and length too large");
        // The furthest byte any line reaches, which FitsData compares with the data size.
        end = std::max(end, l.offset + l.length);
        // 32 bits suffice for these offsets, as the text is at most 64 MiB.
        l.wordStart = static_cast<std::uint32_t>(start - base);
        l.wordLength = static_cast<std::uint32_t>(tab1 - start);
        const std::string_view word(start, l.wordLength);
        // The '0' test is a cheap filter before the prefix comparison.
        if (!word.empty() && word[0] == '0' && IsDatabaseWord(word)) {
            // An "allchars" line makes Normalise keep every character instead of only letters,
            // digits and spaces.
            if (word == "00databaseallchars" || word == "00-database-allchars") allChars = true;
        } else {
            // Database lines keep entry -1 and get no number, so entry numbers count only real
            // words, in file order.
            l.entry = static_cast<std::int32_t>(entries.size());
            entries.push_back(static_cast<std::uint32_t>(lines.size()));
        }
        lines.push_back(l);
        start = stop + 1;
    }
    m_text = std::move(text);
    m_lines = std::move(lines);
    m_entries = std::move(entries);
    m_end = end;
    m_allChars = allChars;
    return true;
}

std::string CDictdIndex::Normalise(std::string_view utf8) const { return Normalise(utf8, m_allChars); }

std::string CDictdIndex::Normalise(std::string_view utf8, bool allChars)
{
    std::string key;
    key.reserve(utf8.size());
    // ASCII bytes are handled inline; any other byte starts a UTF-8 sequence that is decoded.
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            ++i;
            // Tab through carriage return and space all become ' '; without allChars "Chat-Noir"
            // gives "chatnoir", with it "chat-noir".
            if (b == ' ' || (b >= '\t' && b <= '\r')) key += ' ';
            else if (allChars) key += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            else if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z')) key += static_cast<char>(b);
            else if (b >= 'A' && b <= 'Z') key += static_cast<char>(b + 32);
            continue;
        }
        // Moves i past the sequence, since the loop has no step of its own on this path.
        const char32_t c = NextUtf8CodePoint(utf8.data(), utf8.size(), i);
        if (IsUnicodeSpace(c)) key += ' ';
        else if (allChars || IsUnicodeAlnum(c)) {
            AppendUtf8(key, UnicodeToLower(c));
        }
    }
    return key;
}

void CDictdIndex::Find(std::string_view key, std::vector<std::uint32_t>& found) const
{
    // Emptied first, so no match leaves found empty.
    found.clear();
    // The index is sorted on the normalised words, as bytes.
    size_t low = 0;
    size_t high = m_lines.size();
    // Lower bound: low ends at the first line whose normalised word is not less than key.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (Normalise(Word(m_lines[middle])) < key) low = middle + 1;
        else high = middle;
    }
    // Walks over the run of equal keys, skipping database lines; found gets line numbers, not
    // entry numbers.
    for (size_t i = low; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (Normalise(Word(line)) != key) break;
        if (line.entry >= 0) found.push_back(static_cast<std::uint32_t>(i));
    }
}
