#include "CDictdIndex.h"

#include <algorithm>
#include <cstring>

#include "CException.h"
#include "CFile.h"
#include "CodePage.h"
#include "UnicodeChar.h"

namespace {

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsDatabaseWord(std::string_view word)
{
    return word.substr(0, 10) == "00database" || word.substr(0, 12) == "00-database-";
}

}  // namespace

bool CDictdIndex::DecodeNumber(std::string_view digits, std::uint64_t& value)
{
    if (digits.empty() || digits.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d < 0) return false;
        v = v * 64 + static_cast<std::uint64_t>(d);
    }
    value = v;
    return true;
}

bool CDictdIndex::Load(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    std::string text;
    try {
        const ULONGLONG size = file.GetLength();
        if (size > MAX_INDEX_SIZE) return false;
        text.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < text.size()) {
            const UINT want = static_cast<UINT>(std::min<size_t>(text.size() - done, 1u << 30));
            const UINT got = file.Read(text.data() + done, want);
            if (got == 0) break;
            done += got;
        }
        text.resize(done);
    } catch (const CException&) {
        return false;
    }
    return Parse(std::move(text));
}

bool CDictdIndex::Parse(std::string text)
{
    m_text.clear();
    m_lines.clear();
    m_entries.clear();
    m_end = 0;
    m_allChars = false;
    if (text.size() > MAX_INDEX_SIZE) return false;
    std::vector<Line> lines;
    std::vector<std::uint32_t> entries;
    std::uint64_t end = 0;
    bool allChars = false;
    const char* base = text.data();
    size_t pos = 0;
    while (pos < text.size()) {
        const char* start = base + pos;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', text.size() - pos));
        const size_t length = newline ? static_cast<size_t>(newline - start) : text.size() - pos;
        std::string_view line(start, length);
        pos += length + 1;
        const size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) return false;  // an empty word is dictd's too
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return false;
        size_t tab3 = line.find('\t', tab2 + 1);
        if (tab3 == std::string_view::npos) tab3 = line.size();
        Line l;
        if (!DecodeNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), l.offset)) return false;
        if (!DecodeNumber(line.substr(tab2 + 1, tab3 - tab2 - 1), l.length)) return false;
        if (l.offset > UINT64_MAX - l.length) return false;
        end = std::max(end, l.offset + l.length);
        l.wordStart = static_cast<std::uint32_t>(start - base);
        l.wordLength = static_cast<std::uint32_t>(tab1);
        const std::string_view word = line.substr(0, tab1);
        if (IsDatabaseWord(word)) {
            if (word == "00databaseallchars" || word == "00-database-allchars") allChars = true;
        } else {
            l.entry = static_cast<std::int32_t>(entries.size());
            entries.push_back(static_cast<std::uint32_t>(lines.size()));
        }
        lines.push_back(l);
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
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            ++i;
            if (b == ' ' || (b >= '\t' && b <= '\r')) key += ' ';
            else if (allChars) key += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            else if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z')) key += static_cast<char>(b);
            else if (b >= 'A' && b <= 'Z') key += static_cast<char>(b + 32);
            continue;
        }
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
    found.clear();
    // The index is sorted on the normalised words, as bytes.
    size_t low = 0;
    size_t high = m_lines.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (Normalise(Word(m_lines[middle])) < key) low = middle + 1;
        else high = middle;
    }
    for (size_t i = low; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (Normalise(Word(line)) != key) break;
        if (line.entry >= 0) found.push_back(static_cast<std::uint32_t>(i));
    }
}
