/*
 * Rewrites or tests word text for the morphology: accented and elided vowels become single-byte
 * codes, a few foreign vowels are flattened, and the prefix, start-letter and repeat tests answer
 * 1 or 0. Token lengths come from the word block and are 0 outside it.
 */
#include "GramitWordForms.h"

#include <cstring>

#include "GramitState.h"
#include "GramitTextServices.h"

namespace {

constexpr int kPrefixCount = 21;
constexpr size_t kMaxPrefix = 10;

// The length byte of a word's token record; 0 when there is none.
size_t TokenLength(short tokenOffset)
{
    const WORD at = static_cast<WORD>(tokenOffset);
    if (!g_pWords || at >= kGramitAnalysesOffset - kGramitWordsOffset) return 0;
    return g_pWords[at];
}

bool IsLetter(BYTE c) { return c >= 'a' && c <= 'z'; }

}  // namespace

void GramitEncodeAccents(char* text)
{
    // The six listed bytes map in order to '{', '|', '|', '}', '~' and 0x7F, so two of them share
    // '|'.
    if (text[0]) GramitTranslateChars(text, text, "\xE0\xE8\xE9\xEC\xF2\xF9", "{||}~\x7F");
}

void GramitEncodeElision(char* text, short tokenOffset)
{
    const size_t n = TokenLength(tokenOffset);
    if (n < 2 || n > std::strlen(text)) return;
    static const char kVowels[] = "aeiou";
    static const char kCodes[] = "{|}~\x7F";
    // The vowel's place in "aeiou" picks its code, and the token's last character is cut, so a
    // three-character token "po'" leaves "p~". The nonzero check keeps strchr from matching the
    // terminator.
    if (const char* v = text[n - 2] ? std::strchr(kVowels, text[n - 2]) : nullptr) text[n - 2] = kCodes[v - kVowels];
    text[n - 1] = 0;
}

void GramitPlainForeignVowel(char* text, short i)
{
    char& c = text[static_cast<WORD>(i)];
    switch (static_cast<BYTE>(c)) {
    case 0xEE:
    case 0xEF: c = 'i'; break;
    case 0xF4:
    case 0xF6: c = 'o'; break;
    case 0xE4: c = 'a'; break;
    case 0xFC: c = 'u'; break;
    default: break;
    }
}

short GramitHasForeignChar(const char* text)
{
    static const char kKnown[] = "\xE0\xE8\xE9\xEC\xF2\xF9\xEE\xF4\xE4\xF6\xFC\xEF";
    for (const char* p = text; *p; ++p)
        if (static_cast<BYTE>(*p) >= 128 && !std::strchr(kKnown, *p)) return 1;
    return 0;
}

short GramitPlausibleStart(const char* p)
{
    const BYTE a = static_cast<BYTE>(p[0]);
    if (!IsLetter(a)) return 0;
    const BYTE b = static_cast<BYTE>(p[1]);
    if (!IsLetter(b)) return 0;
    const BYTE c = static_cast<BYTE>(p[2]);
    if (!IsLetter(c)) return 0;
    // Bit b of g_aLetterStart[a] admits the opening pair, and bit c of g_aLetterPair[b] admits the
    // next pair.
    return (g_aLetterStart[a - 'a'] >> (b - 'a') & 1) && (g_aLetterPair[b - 'a'] >> (c - 'a') & 1) ? 1 : 0;
}

WORD GramitHasKnownPrefix(const char* word)
{
    if (std::strncmp(word, "ex-", 3) == 0) return 1;
    if (!g_pPrefixList || !g_pTenseBlock) return 0;
    const size_t n = std::strlen(word);
    // The list lies in the tense block, whose last byte is a NUL.
    const char* end = reinterpret_cast<const char*>(g_pTenseBlock) + kGramitTenseTextOffset + g_nTenseTextLength;
    const char* prefix = g_pPrefixList;
    for (int i = 0; i < kPrefixCount && prefix < end; ++i) {
        const size_t whole = std::strlen(prefix);
        const size_t length = whole < kMaxPrefix ? whole : kMaxPrefix;
        // A prefix counts only when at least three characters follow it, so "anti" needs a word of
        // seven or more.
        if (length > 0 && length + 2 < n && std::strncmp(word, prefix, length) == 0) return 1;
        prefix += whole + 1;
    }
    return 0;
}

short GramitRepeatIsError(const char* word)
{
    for (const char* allowed : {"via", "aut", "tran", "sotto", "piano"})
        if (std::strcmp(word, allowed) == 0) return 0;
    return 1;
}

short GramitRejectDeterminerReading(const char* word, short tokenOffset)
{
    const size_t n = TokenLength(tokenOffset);
    // A token ending in "nt" and one more character, in a word not starting with 'd', answers 0.
    if (n >= 3 && n <= std::strlen(word) && word[0] != 'd' && word[n - 3] == 'n' && word[n - 2] == 't') return 0;
    if (word[0] == 'q' && n == 7) return 0;
    return 1;
}
