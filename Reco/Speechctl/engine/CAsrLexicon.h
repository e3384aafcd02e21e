// A pronouncing dictionary: each line a word and its phones ("apple AE P AH
// L"), other pronunciations of a word as "word(2)". Read once per model and
// shared, read-only, by every context and recogniser of that model.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAsrLexicon {
public:
    // The dictionary in the file at linuxPath; null when it cannot be read,
    // is larger than kMaxBytes or holds no word.
    static std::shared_ptr<const CAsrLexicon> Load(const std::string& linuxPath);
    // The dictionary of a text; null when it holds no word.
    static std::shared_ptr<const CAsrLexicon> FromText(std::string text);

    static constexpr size_t kMaxBytes = 64u << 20;

    // The pronunciations of word (as the dictionary writes it, lower case),
    // each its phones separated by single spaces, the main one first; empty
    // when the word is missing.
    std::vector<std::string> Lookup(std::string_view word) const;
    // The phones the dictionary uses, sorted.
    const std::vector<std::string>& Phones() const { return m_phones; }
    bool HasPhone(std::string_view phone) const;

private:
    struct Entry {
        std::string_view word;    // without "(n)"
        std::string_view phones;  // as in the line
        size_t order;             // line number
    };
    std::string m_text;
    std::vector<Entry> m_entries;  // by word, then order
    std::vector<std::string> m_phones;
};

// The phones of a transcription as the control passes it: the text between
// the header's "]" and the final ")" when it starts with "(", else the whole
// text; phones upper-cased and separated by single spaces. Empty when there
// is no phone or one the dictionary does not use.
std::string TranscriptionPhones(const CAsrLexicon& lexicon, std::string_view transcription);

// The dictionary words of a spelled item: cut at blanks, the punctuation
// around each dropped, letters lower-cased (ASCII); pieces that keep nothing
// are left out.
std::vector<std::string> SpellingTokens(std::string_view item);
