// The index of a dictd dictionary: one line per entry, "word TAB offset TAB
// length" (offset and length in dictd's base-64 digits), sorted on the
// normalised word. Entries are numbered in file order, dictd's own
// "00database..." and "00-database-..." lines left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CString.h"

class CDictdIndex {
public:
    struct Line {
        std::uint32_t wordStart = 0;
        std::uint32_t wordLength = 0;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::int32_t entry = -1;  // -1 for a database line
    };

    // An index is read and held whole: one larger than this is refused
    // before it is read. The largest FreeDict index (German-English) holds
    // 12.2 MiB (519,423 lines); this is over five times that.
    static constexpr std::uint64_t MAX_INDEX_SIZE = 64ull << 20;
    // Why an index of size bytes is refused: "larger than a dictionary
    // index can be (N bytes, 64 MiB at most)".
    static std::string TooLarge(std::uint64_t size);

    // Reads the index file; false when it cannot be read or is malformed:
    // the last error is then set (ERROR_FILE_CORRUPT when malformed) and
    // Error() tells the file and the cause.
    [[nodiscard]] bool Load(const CString& path);
    // Takes the index text; false when a line is malformed (fewer than three
    // fields, digits that are not base-64 or too many of them).
    [[nodiscard]] bool Parse(std::string text);
    // The cause of the last refused Load ("file: cause") or Parse ("line n: cause").
    const std::string& Error() const { return m_error; }
    // True when every entry lies inside data of that size.
    bool FitsData(std::uint64_t dataSize) const { return m_end <= dataSize; }

    // The look-up key of a word as dictd makes it: case folded; without an
    // "allchars" database line, only letters, digits and spaces kept (any
    // space as ' ').
    std::string Normalise(std::string_view utf8) const;
    static std::string Normalise(std::string_view utf8, bool allChars);
    // The lines whose word normalises to key, in file order (database lines left out).
    void Find(std::string_view key, std::vector<std::uint32_t>& lines) const;

    std::size_t LineCount() const { return m_lines.size(); }
    std::uint32_t EntryCount() const { return static_cast<std::uint32_t>(m_entries.size()); }
    const Line& GetLine(std::uint32_t i) const { return m_lines[i]; }
    // The line of an entry number; null past the end.
    const Line* EntryLine(std::uint32_t entry) const
    {
        return entry < m_entries.size() ? &m_lines[m_entries[entry]] : nullptr;
    }
    std::string_view Word(const Line& line) const { return {m_text.data() + line.wordStart, line.wordLength}; }
    bool AllChars() const { return m_allChars; }

    // dictd's base-64 number; false for a bad digit, none, or more than ten.
    static bool DecodeNumber(std::string_view digits, std::uint64_t& value);

private:

    std::string m_text;
    std::vector<Line> m_lines;
    std::vector<std::uint32_t> m_entries;  // entry number -> line
    std::uint64_t m_end = 0;               // largest offset + length
    bool m_allChars = false;
    std::string m_error;
};
