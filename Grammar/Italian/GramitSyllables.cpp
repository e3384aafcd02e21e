/*
 * Divides an Italian word into syllables and checks the hyphens a writer put in one.
 * GramitDivideSyllables strips the hyphens and takes a compound noun's fixed division from the
 * word analysis. It then scans the letters by their g_aCharClass class, where 0 counts as a
 * consonant and any other class as a vowel. It cuts between doubled consonants, around consonant
 * clusters as GramitClusterSplit decides, and between two class-3 letters. GramitCheckHyphenation
 * compares the writer's hyphen positions with these cuts and, on a mismatch, writes the nearest
 * valid divisions into g_szCorrection.
 */
#include "GramitSyllables.h"

#include <cstring>
#include <string>

#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitWordForms.h"

namespace {

BYTE ClassOf(char c) { return g_aCharClass[static_cast<BYTE>(c)]; }

bool HasVowel(const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p)
        if (ClassOf(*p) != 0) return true;
    return false;
}

// The analysis's division of a compound noun (0: none) and whether the noun
// is divided nowhere else.
void NounDivision(const char* s, int& fixed, bool& noDivision)
{
    fixed = 0;
    noDivision = false;
    const size_t n = std::strlen(s);
    // Longer words get no fixed division, since the copy below needs n + 1 bytes within 32.
    if (n >= 30) return;
    char letters[32];
    std::memcpy(letters, s, n + 1);
    if (GramitAnalyseWord(letters) == kGramitNotFound || g_nWordAnalysisLength < 3 || (g_aWordAnalysis[0] & 0xE0) != 0xC0)
        return;
    // The top three bits of byte 2 hold one less than the letters before the compound's cut: k = 2
    // cuts after 3 letters.
    const int k = g_aWordAnalysis[2] >> 5;
    if (k) fixed = k + 1;
    noDivision = (g_aWordAnalysis[0] & 0x0C) == 0;
}

// The letters before each '-' of a division.
std::string Points(const char* divided)
{
    std::string points;
    int letters = 0;
    for (const char* p = divided; *p; ++p) {
        if (*p == '-') points += static_cast<char>(letters);
        else ++letters;
    }
    return points;
}

void AppendCorrection(size_t& at, const char* text)
{
    const size_t n = std::strlen(text);
    // A text that does not fit is skipped whole rather than cut, so the correction stays
    // NUL-ended.
    if (at + n + 1 >= kGramitCorrectionSize) return;
    std::memcpy(g_szCorrection + at, text, n + 1);
    at += n;
}

// The word (without hyphens) with one '-' after `letters` letters.
void AppendDividedAt(size_t& at, const char* s, int letters)
{
    std::string text(s);
    text.insert(static_cast<size_t>(letters), 1, '-');
    AppendCorrection(at, text.c_str());
}

}  // namespace

short GramitClusterSplit(const char* text, short i)
{
    static const struct {
        char first;
        const char* after;
    } kPairs[] = {{'b', "dsn"}, {'c', "zqmnt"}, {'d', "mn"}, {'f', "tg"},  {'g', "m"},
                  {'p', "tnsz"}, {'t', "mnl"},  {'z', "t"}};
    const char c = text[i], d = text[i + 1];
    // After l, m, n or r, a following consonant starts the next syllable (alto becomes al-to); the
    // listed pairs split the same way (p then t: cap-to). The d test keeps strchr from matching
    // the terminating NUL.
    if (c == 'l' || c == 'm' || c == 'n' || c == 'r') return d && ClassOf(d) == 0 ? static_cast<short>(i + 1) : i;
    for (const auto& pair : kPairs)
        if (pair.first == c) return d && std::strchr(pair.after, d) ? static_cast<short>(i + 1) : i;
    return i;
}

short GramitDivideSyllables(const char* word, char* out)
{
    out[0] = 0;
    char s[kGramitMaxDividedWord + 1];
    int n = 0;
    for (const char* p = word; *p; ++p) {
        if (*p == '-') continue;
        if (n == kGramitMaxDividedWord) return 0;
        s[n++] = *p;
    }
    s[n] = 0;
    if (n == 0) return 0;
    int fixed = 0;
    bool noDivision = false;
    NounDivision(s, fixed, noDivision);

    size_t o = 0;
    int start = 0;
    bool v = false, w = false, strong = false;
    // Writes s[start, p) and a '-'; a piece without a vowel joins the
    // syllable before it.
    const auto piece = [&](int p, bool dash) {
        // A piece with no vowel, such as trailing consonants, loses the dash before it and joins
        // the previous syllable.
        if (o > 0 && !HasVowel(s + start, s + p) && out[o - 1] == '-') --o;
        std::memcpy(out + o, s + start, static_cast<size_t>(p - start));
        o += static_cast<size_t>(p - start);
        if (dash) out[o++] = '-';
        start = p;
    };
    for (int i = 0; i <= n; ++i) {
        // The compound's fixed cut applies even when noDivision blocks every other cut.
        if (i == fixed && fixed > 0 && fixed <= n) {
            piece(fixed, true);
            fixed = 0;
            v = w = strong = false;
        }
        if (i == n) break;
        if (noDivision) continue;
        const char c = s[i];
        const BYTE cls = ClassOf(c);
        int point = -1;
        if (strong) {
            strong = cls == 3;
            if (strong) point = i;
        }
        if (cls == 0 && v) {
            // With a doubled consonant the cut falls between the two. In gatto, at i = 2 s[3] is
            // also 't', so point = 3 and the result is gat-to. In casa, at i = 2
            // GramitClusterSplit returns 2, giving ca-sa.
            if (s[i + 1] == c) point = i + 1;
            else if (w) point = GramitClusterSplit(s, static_cast<short>(i));
        }
        if (point >= 0 && point > start) {
            piece(point, true);
            if (cls == 0) v = false;
            if (!strong) w = false;
        }
        if (cls != 0) {
            v = w = true;
            strong = cls == 3;
        }
    }
    piece(n, false);
    if (o > 0 && out[o - 1] == '-') --o;
    out[o] = 0;
    // The count is one more than the number of dashes: ca-sa gives 2.
    short count = 1;
    for (size_t i = 0; i < o; ++i)
        if (out[i] == '-') ++count;
    return count;
}

short GramitCheckHyphenation(const char* word)
{
    std::string written;
    int hyphens = 0;
    std::string at;  // letters before each hyphen of the word
    int letters = 0;
    for (const char* p = word; *p; ++p) {
        if (*p == '-') {
            ++hyphens;
            at += static_cast<char>(letters);
        } else {
            written += *p;
            ++letters;
        }
    }
    // A word with no hyphens, or one too long or empty to divide, counts as correct.
    if (hyphens == 0) return 1;
    char divided[2 * kGramitMaxDividedWord + 2];
    if (GramitDivideSyllables(written.c_str(), divided) == 0) return 1;
    const std::string points = Points(divided);
    bool placed = true;
    // at holds the letter count before each hyphen and points holds each cut's count; a single
    // hyphen not among the cuts is enough to need a correction.
    for (char a : at)
        if (points.find(a) == std::string::npos) placed = false;
    if (placed) return 1;
    size_t o = 0;
    AppendCorrection(o, "[");
    // With several hyphens, every single division is offered, each followed by '|'. With one
    // hyphen, the nearest cut before it and the first cut after it are offered. For cas-a (hyphen
    // after 3, cuts {2}) the result is [ca-sa].
    if (hyphens > 1) {
        for (char p : points) {
            AppendDividedAt(o, written.c_str(), p);
            AppendCorrection(o, "|");
        }
    } else {
        const int n = at[0];
        int before = -1, after = -1;
        for (char p : points) {
            if (p < n) before = p;
            if (p > n && after < 0) after = p;
        }
        if (before >= 0) AppendDividedAt(o, written.c_str(), before);
        if (before >= 0 && after >= 0) AppendCorrection(o, "|");
        if (after >= 0) AppendDividedAt(o, written.c_str(), after);
    }
    AppendCorrection(o, "]");
    return 0;
}
