/*
 * Converts between verb tags and a one-byte form code, and decides whether a verb reading accepts
 * an attached clitic ending. The functions share lookup state: the current word analysis
 * (g_aWordAnalysis and its length), the clitic text with its suffix mark, and the verb text.
 * GramitSetVerbFormCode packs tag characters into g_nVerbFormCode, and GramitDecodeVerbFormCode
 * unpacks such a byte in place. Lookups and conjugation overwrite the analysis, so the functions
 * that call them save it first and restore it afterwards.
 */
#include "GramitVerbCodes.h"

#include <cstring>

#include "GramitConjugation.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTextCodes.h"

// g_nVerbFormCode is set by GramitSetVerbFormCode. When no tag pair matches, its earlier value
// stays, and only the digit bits are ORed in.
WORD g_nVerbFormCode;

void GramitSetVerbFormCode(const char* tag)
{
    static const struct {
        char mood, tense;
        BYTE bits;
    } kTags[] = {{'i', 'p', 0x80}, {'i', 'f', 0xE0}, {'i', 'i', 0xC0}, {'i', 'r', 0xA0}, {'c', 'r', 0xF0},
                 {'g', 'e', 0x40}, {'c', 'p', 0x60}, {'c', 'i', 0x50}, {'i', 'm', 0x70}};
    // Tag characters 2 and 3 select the high bits; if several rows matched, the last one would
    // win.
    for (const auto& t : kTags)
        if (tag[2] == t.mood && tag[3] == t.tense) g_nVerbFormCode = t.bits;
    // A digit d from '1' to '7' sets bits 1–3 to 2 * (8 - d), so '1' gives 0x0E and '7' gives 2.
    // For example, "..ip3" gives 0x80 | 10 = 0x8A.
    if (tag[4] >= '1' && tag[4] <= '7') g_nVerbFormCode |= static_cast<WORD>(2 * (8 - (tag[4] - '0')));
}

void GramitDecodeVerbFormCode(BYTE* code)
{
    static const struct {
        char mood;
        BYTE tense;
    } kNibbles[16] = {{0, 0},   {'F', 0}, {'P', 1}, {'P', 0}, {'G', 0}, {'C', 4}, {'C', 0}, {'M', 0},
                      {'I', 0}, {0, 0},   {'I', 2}, {0, 0},   {'I', 4}, {0, 0},   {'I', 6}, {'N', 0}};
    const BYTE value = code[0];
    // Bits 1–3 turn back into the digit: for 0x8A, (0x0A >> 1) = 5 and '8' - 5 = '3'. The high
    // nibble 8 then selects 'I' with 0. Rows with a zero mood leave code[0] and code[2] unchanged,
    // but code[1] is still set.
    code[1] = static_cast<BYTE>('8' - ((value & 0x0E) >> 1));
    const auto& n = kNibbles[value >> 4];
    if (!n.mood) return;
    code[0] = static_cast<BYTE>(n.mood);
    code[2] = n.tense;
}

// Returns 1 when every byte lies in 97..127, which is the lowercase ASCII letters plus "{|}~" and
// DEL; an empty string also gives 1.
unsigned GramitIsPlainLower(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (static_cast<BYTE>(*p) < 97 || static_cast<BYTE>(*p) > 127) return 0;
    return 1;
}

namespace {

bool IsVowelAeou(char c) { return c == 'a' || c == 'e' || c == 'o' || c == 'u'; }

}  // namespace

// In mode 1, source is verb text that is looked up here; otherwise it points to a reading of at
// least 4 bytes. Returns 1 when the clitic is accepted and 0 when it is not.
int GramitVerbTakesClitic(int mode, const void* source, WORD selector)
{
    const BYTE* reading = static_cast<const BYTE*>(source);
    if (mode == 1) {
        const char* verb = static_cast<const char*>(source);
        const size_t n = std::strlen(verb);
        if (n >= sizeof g_szVerbText) return 0;
        std::memcpy(g_szVerbText, verb, n + 1);
        if (GramitLookupWord(g_szVerbText) == kGramitNotFound) return 0;
        const BYTE* a = g_aWordAnalysis;
        const DWORD length = g_nWordAnalysisLength;
        // Skips a leading entry whose top bits are 0x80 (4 bytes), then one whose top bits are
        // 0xC0 (6 or 4 bytes, chosen by bit 0). At least 4 bytes must remain after that.
        DWORD i = length > 0 && (a[0] & 0xE0) == 0x80 ? 4 : 0;
        if (i < length && (a[i] & 0xE0) == 0xC0) i += (a[i] & 1) ? 6 : 4;
        if (i + 4 > length) return 0;
        reading = a + i;
    }
    if (!reading) return 0;
    const BYTE b = reading[3];
    if (g_bAcceptAll == 1) return b & 0x01;
    // Only readings whose byte 3 has 01 as its top two bits go through the clitic tests; all
    // others are accepted.
    if ((b & 0xC0) != 0x40) return 1;
    const size_t verbLength = std::strlen(g_szVerbText);
    if (verbLength >= 5 && verbLength <= 6)
        for (const char* v : {"stare", "andare", "venire", "essere"})
            if (std::strcmp(g_szVerbText, v) == 0) return 1;

    const size_t text = std::strlen(g_szCliticText);
    // mark is the length of the attached part, clamped to the clitic text. c0 and c1 are its first
    // two characters, or 0 when it is shorter.
    const size_t mark = g_nSuffixMark <= text ? g_nSuffixMark : text;
    const char* attached = g_szCliticText + text - mark;
    const char c0 = mark > 0 ? attached[0] : 0, c1 = mark > 1 ? attached[1] : 0;
    const BYTE t = b & 0x38;
    if (reading[0] & 0x01) return 1;
    // A clitic of four or more characters is accepted only when it has exactly 4, selector is 4,
    // and t is 0, 24, 32 or 40.
    if (mark >= 4) return mark == 4 && selector == 4 && (t == 0 || t == 24 || t == 32 || t == 40) ? 1 : 0;
    int r = (c1 == 'i' && c0 != 'l') || c1 == 'e' || c0 == 'g' ? 1 : 0;
    if (!(c0 == 'l' && c1 == 'i') && (c0 == 'm' || c0 == 'c') && g_bCliticFlag == 1) r = 0;
    if ((reading[2] & 0x30) != 0x30) {
        if (t != 8 && t != 16 && t != 40) return t == 48 && c0 == 's' ? 0 : r;
        return c1 == 'e' || mark == 3 || c0 == 'l' ? 0 : r;
    }
    if (c0 == 's') return 0;
    const char first = g_szCliticText[0];
    if (c1 == 'o') {
        if (first != 'm' && first != 'n') r = 1;
        else if (r == 0) return 0;
    } else if (r == 0) {
        return 0;
    }
    if (first == 's' && c0 == 'l') {
        if (g_bCliticFlag == 0 && c1 == 'i') return 0;
        if (g_bCliticFlag == 1 && (c1 == 'i' || c1 == 'e')) return 0;
    }
    return r;
}

// Returns 0, 1 or 2, judged from the ending and the characters of word at indices n and n + 1,
// where n is the ending's length. Since n must be less than the word's length, word[n + 1] is at
// most the terminator. g_bCliticFlag is cleared first and set only in the 'a'/'i' branch.
WORD GramitCheckCliticEnding(const char* word, const char* ending)
{
    g_bCliticFlag = 0;
    if (g_bAcceptAll) return 0;
    const size_t n = std::strlen(ending), length = std::strlen(word);
    if (n == 0 || n >= length) return 0;
    const char x = word[n], next = word[n + 1];
    const char e1 = ending[n - 1], e2 = n > 1 ? ending[n - 2] : 0;
    // For example, the ending "ate" gives 1 unless word[3] is 't' or 's'.
    if (n >= 3 && e2 == 't' && e1 == 'e' && (ending[n - 3] == 'a' || ending[n - 3] == 'e' || ending[n - 3] == 'i'))
        return x == 't' || x == 's' ? 0 : 1;
    if (n >= 6 && std::strcmp(ending + n - 4, "iamo") == 0) return x == 'g' || x == 'c' || x == 'l' || x == 'n' ? 1 : 0;
    if ((e1 == 'a' || e1 == 'i') && !IsVowelAeou(e2)) {
        if (x == 's') return next == 'i' ? 2 : 0;
        if (x == 'v') return 0;
        if (length == 5 && g_nSuffixMark == 2 && word[3] != word[2] && g_aCharClass[static_cast<BYTE>(word[0])] == 0)
            return 0;
        g_bCliticFlag = 1;
        return 1;
    }
    if (e1 == 'e' && x == 's' && next == 'i' && !IsVowelAeou(e2)) return 2;
    if (e1 == 'o' && word[n - 1] == 's' && x == 'i' && e2 == 'n') return 2;
    return 0;
}

// Rebuilds forms from base through GramitSetEnding, using the low nibble of analysis code bytes,
// and compares each with text. base must be under 30 characters to fit copy. On a match,
// g_nReadingHint is set, and the analysis may be cut to 4 bytes, which drops a second entry.
short GramitMatchInflection(const char* base, const char* text)
{
    const size_t n = std::strlen(base);
    if (n >= 30 || g_nWordAnalysisLength < 4) return 0;
    BYTE* a = g_aWordAnalysis;
    char copy[34];
    const auto rebuilds = [&](BYTE code) {
        std::memcpy(copy, base, n + 1);
        GramitSetEnding(copy, static_cast<short>(code & 0x0F));
        return std::strcmp(copy, text) == 0;
    };
    if ((a[0] & 0xE0) == 0xC0) {
        if (!rebuilds(a[1])) return 0;
        ++g_nReadingHint;
        if (g_nWordAnalysisLength == 8 && (a[4] & 0xE0) == 0xC0 && n > 0 && base[n - 1] == 'e') g_nWordAnalysisLength = 4;
        return 1;
    }
    if ((a[0] & 0xE0) != 0x80 || (a[1] & 0x10)) return 0;
    // Tries code bytes a[1]..a[3]; kHints maps the matching index 1→2, 2→1, 3→3.
    int k = 1;
    while (k <= 3 && !rebuilds(a[k])) ++k;
    if (k > 3) return 0;
    if (g_nWordAnalysisLength == 5 && (a[4] & 0xE0) == 0x60) g_nWordAnalysisLength = 4;
    else if (g_nWordAnalysisLength == 8 && (a[4] & 0xE0) == 0xC0 && (a[5] & 0x0F) != (a[2] & 0x0F)) g_nWordAnalysisLength = 4;
    static const BYTE kHints[4] = {0, 2, 1, 3};
    g_nReadingHint = kHints[k];
    return 1;
}

WORD GramitImperativeTakesClitic(const BYTE* readings, char clitic, WORD* position, const char* text)
{
    // The readings are the current analysis: nothing past its length is read.
    const DWORD length = readings == g_aWordAnalysis ? g_nWordAnalysisLength : kGramitWordAnalysisSize;
    // An entry takes 3 bytes plus ceil(5 * count / 8) bytes, where count is its byte at + 2. For
    // count 3 that is 3 + (15 + 7) / 8 = 5 bytes.
    const auto size = [readings](DWORD at) { return 3u + (5u * readings[at + 2] + 7u) / 8u; };
    DWORD at = *position;
    while (at + 3 <= length && (readings[at + 1] & 0xE0) == 0xC0 && at + size(at) < length) at += size(at);
    *position = static_cast<WORD>(at);
    if (at + 3 > length || at + size(at) > length) return 0;
    const BYTE* r = readings + at;
    const BYTE kind = r[1] & 0xE0;
    if (kind == 0x60) return 1;
    if ((kind != 0x40 && kind != 0xE0) || (r[1] & 0x18) != 0x18) return 0;
    BYTE f = r[0] & 0x1C;
    if (kind == 0xE0 && f == 0x14) {
        if (clitic == 's' && g_nSuffixMark == 2) return 1;
        f = 0x18;
    }
    bool passes = false;
    switch (f) {
    case 0x18: passes = clitic != 's' && clitic != 'v'; break;
    case 0x14: passes = clitic != 's' && clitic != 'v'; f = 0x18; break;  // kind 0x40
    case 0x10: passes = clitic == 'g' || clitic == 'c' || clitic == 'l' || clitic == 'n'; break;
    case 0x0C: passes = clitic != 't' && clitic != 's'; break;
    default: break;
    }
    if (!passes) return 0;
    if (kind == 0x40 || (f != 0x18 && f != 0x0C)) return 1;
    char infinitive[40], form[64];
    GramitInfinitive(r, infinitive);
    if (g_nSuffixMark == 6 && std::strcmp(text, "da") == 0) return 1;
    // The conjugator looks words up: the readings are kept for the caller.
    const WORD savedLength = g_nWordAnalysisLength;
    BYTE saved[kGramitWordAnalysisSize];
    std::memcpy(saved, g_aWordAnalysis, savedLength);
    // Accepted only when the form conjugated with 'M' and 2 (f 0x18) or 5 (f 0x0C) equals text.
    const bool same = GramitVerbForm(infinitive, form, 'M', 0, f == 0x18 ? 2 : 5) && std::strcmp(form, text) == 0;
    std::memcpy(g_aWordAnalysis, saved, savedLength);
    g_nWordAnalysisLength = savedLength;
    return same ? 1 : 0;
}

// Picks, from the first analysis byte, an in-place rewrite of text followed by a lookup, or else
// adds an offset to *lexiconNumber. The 's' branch writes up to text[n + 1], so text needs n + 2
// bytes. The analysis is restored afterwards. The result is 0xFA00 for 'c' with non-empty text,
// and *lexiconNumber otherwise.
DWORD GramitShortFormLemma(DWORD* lexiconNumber, char* text)
{
    const WORD savedLength = g_nWordAnalysisLength;
    BYTE saved[kGramitWordAnalysisSize];
    std::memcpy(saved, g_aWordAnalysis, savedLength);
    const size_t n = std::strlen(text);
    const char kind = savedLength ? static_cast<char>(g_aWordAnalysis[0]) : 0;
    DWORD answer = 0;
    const auto lookUp = [&] { *lexiconNumber = static_cast<DWORD>(GramitLookupWord(text)); };
    // 64001 is used when the fourth character is 'z', 64000 otherwise.
    const DWORD plus = n > 3 && text[3] == 'z' ? 64001 : 64000;
    if (n == 0) {
        *lexiconNumber += 64000;
    } else if (kind == 'c') {
        text[n - 1] = 'e';
        *lexiconNumber = static_cast<DWORD>(GramitAnalyseWord(text));
        answer = 0xFA00;
    } else if (kind == 'o') {
        *lexiconNumber += plus;
    } else if (kind == 'p') {
        // Replaces the last character with 'o', or, for two-character text, the second character
        // with 'i'.
        if (n != 2) text[n - 1] = 'o';
        else text[1] = 'i';
        lookUp();
    } else if (kind == 'r' && n == 6) {
        text[5] = 'e';
        lookUp();
    } else if (kind == 'r' && n > 3 && text[3] == 'h') {
        lookUp();
    } else if (kind == 'r' && n > 3 && text[3] == 't') {
        text[n - 1] = 'o';
        lookUp();
    } else if (kind == 's') {
        // Four-character text ends in 'a' instead; other lengths replace the last character with
        // "do".
        if (n != 4) {
            text[n - 1] = 'd';
            text[n] = 'o';
            text[n + 1] = 0;
        } else {
            text[3] = 'a';
            text[4] = 0;
        }
        lookUp();
    } else {
        *lexiconNumber += 64000;
    }
    std::memcpy(g_aWordAnalysis, saved, savedLength);
    g_nWordAnalysisLength = savedLength;
    return kind == 'c' && n ? answer : *lexiconNumber;
}
