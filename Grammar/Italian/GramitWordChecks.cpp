/*
 * Looks a word up in its letter's slice of the word list, first as written, then in other
 * capitals, then by scoring each candidate and listing the best few into g_szCorrection. The
 * scores are written into the first 2048 bytes of the index block, so the letter offsets read from
 * byte 2048 on stay intact. The roman-numeral test walks the letters, keeping the previous letter
 * and its run length.
 */
#include "GramitWordChecks.h"

#include <cstring>

#include "GramitState.h"

namespace {

// Suggestions stop examining candidates once the text reaches this length.
constexpr size_t kSuggestionTextLimit = 179;
constexpr size_t kMaxSuggestions = 6;
// At most this many candidates are scored, which is also the size of the area the scores are
// written to.
constexpr size_t kScoreTableSize = 2048;

bool IsAsciiLetter(BYTE c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
BYTE AsciiLower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }
bool IsSkipped(BYTE c) { return c == ' ' || c == '.' || c == '\\' || c == '-'; }

bool EqualIgnoringCase(const BYTE* a, const BYTE* b)
{
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    return *a == *b;
}

WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// The score of candidate e against the folded word s (n letters), 8-bit.
BYTE Score(const BYTE* e, const BYTE* s, size_t n)
{
    const auto at = [s, n](size_t j) { return j < n ? s[j] : BYTE{0}; };
    BYTE score = 0;
    size_t j = 0, k = 0;
    for (;;) {
        // k counts the candidate characters compared, its terminator included, so each match
        // weighs 20/k: 20, 10, 6 and 5 for the first four.
        ++k;
        while (*e && IsSkipped(*e)) ++e;
        const BYTE c0 = *e;
        const BYTE c = AsciiLower(c0);
        // Past the folded word's end the target is NUL, so a candidate that ends exactly there
        // matches once more on its terminator.
        if (c == at(j)) {
            score = static_cast<BYTE>(score + 20 / k + (c0 == at(j) ? 1 : 0));
            if (j == 0) score = static_cast<BYTE>(score + 20);
            else if (j == 1) score = static_cast<BYTE>(score + 10);
        } else if (c == at(j + 1)) {
            score = static_cast<BYTE>(score + 1);
        } else if (j == 0) {
            score = 0;
            break;
        }
        if (c0 == 0) break;
        ++e;
        ++j;
    }
    // For example, word "ab" against candidate "ab" gives 41, 62 and then 69 at k = 3, so d = 1
    // and the result is 2 × 69 + 2 − 1 = 139; a length gap of three or more divides by three
    // instead.
    const size_t d = n > k ? n - k : k - n;
    score = static_cast<BYTE>(2 * score);
    if (d < 3) score = static_cast<BYTE>(score + n - d);
    else score = static_cast<BYTE>(score / 3);
    return score;
}

void SetEmptyCorrection() { std::memcpy(g_szCorrection, "[]", 3); }

}  // namespace

short GramitSuggest(const char* word)
{
    SetEmptyCorrection();
    // Works on its own copy: the caller's buffer is never written.
    const size_t len = std::strlen(word);
    // Eighteen characters leave the 20-byte copy NUL-ended.
    if (len < 2 || len > 18) return 3;
    BYTE w[20] = {};
    std::memcpy(w, word, len);
    for (size_t i = 0; i < len; ++i)
        if (!IsAsciiLetter(w[i]) && w[i] != '.') return 3;
    const BYTE x = AsciiLower(w[0]);
    if (x < 'a' || x > 'z' || !g_pWordList || !g_pWordListIndex) return 3;
    // The index holds little-endian 16-bit start offsets per letter from byte 2048, so letter x's
    // words run up to the next letter's start.
    const DWORD from = U16(g_pWordListIndex + 2048 + 2 * (x - 'a'));
    const DWORD to = U16(g_pWordListIndex + 2048 + 2 * (x - 'a' + 1));
    if (from >= to || to > g_nWordListLength) return 3;

    // The candidates: the words of letter x, each NUL-ended (the list has a
    // NUL after its last byte).
    const BYTE* const list = g_pWordList;
    const auto next = [list](DWORD at) { return at + static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(list + at))) + 1; };
    for (DWORD at = from; at < to; at = next(at))
        if (std::strcmp(reinterpret_cast<const char*>(list + at), reinterpret_cast<const char*>(w)) == 0) return 0;
    for (DWORD at = from; at < to; at = next(at)) {
        // Both texts must end together, so exactly len bytes of the listed spelling are copied.
        if (EqualIgnoringCase(list + at, w)) {
            g_szCorrection[0] = '[';
            for (size_t i = 0; i < len; ++i) g_szCorrection[1 + i] = static_cast<char>(list[at + i]);
            std::memcpy(g_szCorrection + 1 + len, "]", 2);
            return 1;
        }
    }
    if (g_bExactMatchOnly) return 3;

    BYTE s[20] = {};
    size_t n = 0;
    for (size_t i = 0; i < len; ++i)
        if (!IsSkipped(w[i])) s[n++] = AsciiLower(w[i]);
    BYTE* const scores = g_pWordListIndex;  // the index block's first 2048 bytes
    BYTE best = 0;
    size_t count = 0;
    for (DWORD at = from; at < to && count < kScoreTableSize; at = next(at), ++count) {
        scores[count] = Score(list + at, s, n);
        if (scores[count] > best) best = scores[count];
    }
    // A best score of no more than four per folded letter means that no candidate is close enough.
    if (best <= 4 * n) return 3;

    // Scores are listed from best down to just above four fifths of it: with best 100, scores 100
    // to 81 are listed, ties in list order.
    const unsigned lowest = 4u * best / 5u;
    size_t length = 1, listed = 0;  // the text's length from its '['
    for (unsigned v = best; v > lowest && listed < kMaxSuggestions; --v) {
        DWORD at = from;
        for (size_t i = 0; i < count && listed < kMaxSuggestions; ++i, at = next(at)) {
            if (scores[i] != v || length >= kSuggestionTextLimit) continue;
            const size_t m = std::strlen(reinterpret_cast<const char*>(list + at));
            // The candidate, its '|' (the last becomes ']') and the NUL.
            if (length + m + 2 > kGramitCorrectionSize) continue;
            std::memcpy(g_szCorrection + length, list + at, m);
            g_szCorrection[length + m] = '|';
            length += m + 1;
            ++listed;
        }
    }
    if (listed == 0) {
        SetEmptyCorrection();
        return 3;
    }
    g_szCorrection[length - 1] = ']';
    g_szCorrection[length] = 0;
    return 2;
}

short GramitIsRomanNumeral(const char* word)
{
    static const char kLetters[] = "IVXLCDM";
    const auto rank = [](char c) { return static_cast<int>(std::strchr(kLetters, c) - kLetters); };
    for (const char* p = word; *p; ++p)
        if (!std::strchr(kLetters, *p)) return 0;
    if (!word[0] || !word[1]) return 1;
    // V, L and D may not repeat; I, X, C and M may stand up to three in a row.
    const auto limitAfter = [](char c) { return c == 'V' || c == 'L' || c == 'D' ? 1 : 3; };
    char previous = word[0];
    int run = 1, limit = limitAfter(previous);
    for (const char* p = word + 1; *p; ++p) {
        const char c = *p;
        if (c == previous) {
            if (++run > limit) return 0;
            continue;
        }
        const int r = rank(previous);
        bool allowed = false;
        switch (c) {
        case 'I':
        case 'V': allowed = true; break;
        case 'X': allowed = previous != 'V' && (previous != 'I' || run == 1); break;
        case 'L': allowed = r >= rank('X'); break;
        case 'C': allowed = previous == 'X' ? run == 1 : r >= rank('C'); break;
        case 'D': allowed = previous == 'C' ? run == 1 : r >= rank('D'); break;
        case 'M': allowed = previous == 'C' ? run == 1 : previous == 'M'; break;
        default: break;
        }
        if (!allowed) return 0;
        previous = c;
        run = 1;
        limit = limitAfter(c);
    }
    return 1;
}

short GramitCapitalClass(const char* word)
{
    const char* p = word[0] == ' ' ? word + 1 : word;
    if (p[0] < 'A' || p[0] > 'Z') return 0;
    return p[1] >= 'A' && p[1] <= 'Z' ? 2 : 1;
}
