/*
 * Builds a pronunciation lexicon from a text file of lines made of a word and its phones, and
 * answers lookups on it. FromText keeps the whole text inside the lexicon, and each entry's word
 * and phones are views into that text, so the text must not change after parsing. Entries are
 * sorted by word and then by line, so Lookup can binary-search and return a word's variants in
 * file order. A sorted set of every phone seen lets TranscriptionPhones reject transcriptions that
 * use unknown phones, and SpellingTokens turns free text into lower-cased words.
 */
#include "CAsrLexicon.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Only these four ASCII characters count as blanks, so a trailing '\r' from CRLF files is trimmed
// like any other space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The pieces of text between blanks.
std::vector<std::string_view> Pieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > at) pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

// "word(2)" -> "word"; other words as they are.
std::string_view BaseWord(std::string_view word)
{
    // A variant needs a non-empty base, a '(' and at least one digit before ')', so "word(2)"
    // gives "word", while "(12)" and "ab()" stay as they are.
    if (word.size() < 4 || word.back() != ')') return word;
    const size_t open = word.rfind('(');
    if (open == std::string_view::npos || open == 0 || open + 2 >= word.size()) return word;
    for (size_t i = open + 1; i + 1 < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return word;
    return word.substr(0, open);
}

std::string Joined(const std::vector<std::string_view>& pieces)
{
    std::string out;
    for (std::string_view p : pieces) {
        if (!out.empty()) out += ' ';
        out.append(p);
    }
    return out;
}

}  // namespace

std::shared_ptr<const CAsrLexicon> CAsrLexicon::Load(const std::string& linuxPath)
{
    std::ifstream in(linuxPath, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An empty file or one over kMaxBytes gives null, the same as a file that cannot be opened.
    if (size <= 0 || static_cast<unsigned long long>(size) > kMaxBytes) return nullptr;
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), size)) return nullptr;
    return FromText(std::move(text));
}

std::shared_ptr<const CAsrLexicon> CAsrLexicon::FromText(std::string text)
{
    auto lexicon = std::shared_ptr<CAsrLexicon>(new CAsrLexicon);
    lexicon->m_text = std::move(text);
    const std::string_view all(lexicon->m_text);
    std::set<std::string_view> phones;
    size_t line = 0;
    // The line counter also goes up for skipped lines, so each entry's order is its real line
    // index and later sorting keeps file order among a word's variants.
    for (size_t at = 0; at < all.size(); ++line) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view row = all.substr(at, end - at);
        at = end + 1;
        if (row.rfind(";;", 0) == 0) continue;
        size_t wordEnd = 0;
        while (wordEnd < row.size() && !IsBlank(row[wordEnd])) ++wordEnd;
        // A line that starts with a blank has no word and is skipped, like a ";;" comment line.
        if (wordEnd == 0) continue;
        const std::string_view rest = row.substr(wordEnd);
        const std::vector<std::string_view> pieces = Pieces(rest);
        // A word with no phones after it is dropped, and its line adds nothing to the phone set.
        if (pieces.empty()) continue;
        for (std::string_view p : pieces) phones.insert(p);
        size_t from = 0;
        while (from < rest.size() && IsBlank(rest[from])) ++from;
        size_t to = rest.size();
        while (to > from && IsBlank(rest[to - 1])) --to;
        lexicon->m_entries.push_back({BaseWord(row.substr(0, wordEnd)), rest.substr(from, to - from), line});
    }
    if (lexicon->m_entries.empty()) return nullptr;
    std::sort(lexicon->m_entries.begin(), lexicon->m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.word != b.word ? a.word < b.word : a.order < b.order;
    });
    // The set iterates in sorted order, so m_phones is already sorted for HasPhone's binary
    // search.
    lexicon->m_phones.assign(phones.begin(), phones.end());
    return lexicon;
}

std::vector<std::string> CAsrLexicon::Lookup(std::string_view word) const
{
    std::vector<std::string> found;
    // Matching is exact and case-sensitive against the base words, so "Word" does not find "word".
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), word,
                               [](const Entry& e, std::string_view w) { return e.word < w; });
    for (; it != m_entries.end() && it->word == word; ++it) {
        std::string phones = Joined(Pieces(it->phones));
        // Spacing is normalised before comparing, so variants that differ only in spacing come
        // back once.
        if (std::find(found.begin(), found.end(), phones) == found.end()) found.push_back(std::move(phones));
    }
    return found;
}

bool CAsrLexicon::HasPhone(std::string_view phone) const
{
    return std::binary_search(m_phones.begin(), m_phones.end(), phone,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

std::string TranscriptionPhones(const CAsrLexicon& lexicon, std::string_view transcription)
{
    std::string_view body = transcription;
    // A "(...]phones)" form keeps only the text between the first ']' and the final ')', so "(x]a
    // b)" gives "a b".
    if (!body.empty() && body.front() == '(') {
        const size_t close = body.find(']');
        if (close == std::string_view::npos || body.back() != ')' || close + 1 > body.size() - 1) return {};
        body = body.substr(close + 1, body.size() - 1 - (close + 1));
    }
    std::vector<std::string> phones;
    for (std::string_view piece : Pieces(body)) {
        std::string phone(piece);
        // Only the transcription is upper-cased; the lexicon's phones are compared as stored.
        std::transform(phone.begin(), phone.end(), phone.begin(), Upper);
        // A single unknown phone rejects the whole transcription, so an empty result means either
        // invalid input or no phones.
        if (!lexicon.HasPhone(phone)) return {};
        phones.push_back(std::move(phone));
    }
    std::string out;
    for (const std::string& p : phones) out += (out.empty() ? "" : " ") + p;
    return out;
}

std::vector<std::string> SpellingTokens(std::string_view item)
{
    // Bytes 0x80 and above are kept so that UTF-8 letters survive the trimming.
    const auto kept = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' || u >= 0x80;
    };
    std::vector<std::string> tokens;
    for (std::string_view piece : Pieces(item)) {
        // Only leading and trailing punctuation is cut, so "Hello," gives "hello" and "e-mail"
        // stays whole; a piece like "--" gives no token.
        size_t from = 0, to = piece.size();
        while (from < to && !kept(piece[from])) ++from;
        while (to > from && !kept(piece[to - 1])) --to;
        if (from == to) continue;
        std::string token(piece.substr(from, to - from));
        std::transform(token.begin(), token.end(), token.begin(), Lower);
        tokens.push_back(std::move(token));
    }
    return tokens;
}
