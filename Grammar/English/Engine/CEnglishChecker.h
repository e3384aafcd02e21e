// The English engine's checks of one sentence: spelling, doubled words,
// articles and capitals first, then the grammar of link-grammar, mended one
// word at a time; a word link-grammar leaves out is class 117 (its own word).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SEnglishFinding {
    int offset = 0;   // from the sentence's start, in bytes
    int length = 0;
    int ruleClass = 0;
    std::string explanation;  // byte 1 separates lines
};

typedef struct Dictionary_s* Dictionary;
typedef struct Parse_Options_s* Parse_Options;
typedef struct Hunhandle Hunhandle;

enum class EnglishDialect { American, British };

class CEnglishChecker {
public:
    CEnglishChecker() = default;
    ~CEnglishChecker();
    CEnglishChecker(const CEnglishChecker&) = delete;
    CEnglishChecker& operator=(const CEnglishChecker&) = delete;

    // Loads the link-grammar dictionary and the two hunspell dictionaries;
    // false when one is missing.
    [[nodiscard]] bool Start();
    void Stop();
    bool IsStarted() const { return m_dictionary != nullptr; }

    // The findings of one sentence of code page 1252 text.
    std::vector<SEnglishFinding> CheckSentence(std::string_view sentence, EnglishDialect dialect);

    // Whether link-grammar links every word of the sentence (UTF-8).
    bool Links(const std::string& utf8);

private:
    struct SToken {
        int start;  // in the sentence, bytes
        int length;
        std::string text;  // 1252
    };
    struct SRepair {
        std::string word;
        int ruleClass;  // 0: from the linkage (110 for a verb, 50 otherwise)
    };

    static std::vector<SToken> Tokens(std::string_view sentence);
    bool Spelled(const std::string& word, EnglishDialect dialect);
    std::vector<SRepair> Repairs(const std::string& word, EnglishDialect dialect);
    // Errors a parse passes or cannot place: "to" after a modal, an
    // inflected verb after "do", a preterite after "have", "more" or "most"
    // before a compared form.
    std::vector<SEnglishFinding> PatternFindings(std::string_view sentence, const std::vector<SToken>& tokens,
                                                 EnglishDialect dialect);
    // The bare form of an inflected verb (likes, watched, went), empty when
    // none is found.
    std::string BareForm(const std::string& lower, EnglishDialect dialect);
    // The sentence with British words in the parser's American spelling;
    // mappedTokens, when given, gets the tokens in it.
    std::string ParserText(std::string_view sentence, const std::vector<SToken>& tokens, EnglishDialect dialect,
                           std::vector<SToken>* mappedTokens);
    // Whether the sentence links with token `at` replaced by word.
    bool LinksWith(std::string_view sentence, const std::vector<SToken>& tokens, size_t at, const std::string& word,
                   EnglishDialect dialect);
    bool IsInflectedVerb(const std::string& lower, EnglishDialect dialect);
    // The word when it is a comparative or superlative form, else empty.
    std::string ComparedForm(const std::string& lower, EnglishDialect dialect);
    // The grammar findings of a sentence whose words all passed, British
    // words parsed in their American spelling.
    std::vector<SEnglishFinding> CheckGrammar(std::string_view sentence, const std::vector<SToken>& tokens,
                                              EnglishDialect dialect);
    // The fewest unlinked words of a parse of TEXT (1252) allowing up to
    // maxNulls, -1 when it gives none; on a full linkage, *verb tells
    // whether the word at byte classAt is read as a verb.
    int Parse(const std::string& text, int maxNulls, int classAt, bool* verb);
    std::vector<SEnglishFinding> ParseFindings(std::string_view sentence, const std::vector<SToken>& tokens,
                                               EnglishDialect dialect);
    // The American spelling of a word only British English spells
    // (realised, colour, centre); the word itself otherwise.
    std::string American(const std::string& word);

    Dictionary m_dictionary = nullptr;
    Parse_Options m_options = nullptr;
    Hunhandle* m_american = nullptr;
    Hunhandle* m_british = nullptr;
};
