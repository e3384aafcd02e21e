/*
 * Tests and searches word-table entries against the rule-file operand at g_nPatternPos: a wildcard
 * pattern, a counted prefix, or, with g_bCategoryMode set, the category letter g_cCategory checked
 * against the entry's attribute record. The two Test functions check one entry; the two Find
 * functions scan from a start entry, through the letter lists of g_pLetterIndex for patterns led
 * by a lower-case letter and for category 'v', and entry by entry for other categories. Searches
 * set g_bMatched to 1 and Found clears it when the result is g_nWordTableCount, the not-found
 * value. Wildcard tests can also drop g_nWindow to 1.
 */
#include "GramitElementTests.h"

#include <cstring>

#include "GramitRules.h"
#include "GramitState.h"

namespace {

// kPatternRoom bounds a pattern with its NUL; kAttrCopy is how much of an attribute record is
// read.
constexpr DWORD kPatternRoom = 256;
constexpr DWORD kAttrCopy = 128;
// The letter list searched for category 'v'.
constexpr int kVerbList = 30;

WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// Entries 0 to g_nWordTableCount - 1, and only when the table is loaded.
bool Exists(short n) { return g_pWordTable && n >= 0 && n < g_nWordTableCount; }

// Vowels are the characters of classes 1 to 3 in g_aCharClass.
bool IsVowel(BYTE c)
{
    const BYTE k = g_aCharClass[c];
    return k >= 1 && k <= 3;
}
// ASCII only; bytes above 127 are neither lower nor upper nor digit.
bool IsLower(BYTE c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(BYTE c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }

// The NUL-ended pattern at g_nPatternPos, cut at the rule file's end.
void ReadPattern(BYTE* out)
{
    // Copying stops at a NUL, at the rule code's end or at 255 bytes; the result is always
    // NUL-ended, and empty without rule code.
    DWORD i = 0;
    if (g_pRuleCode)
        for (DWORD at = g_nPatternPos; at < g_nRuleCodeLength && i + 1 < kPatternRoom && g_pRuleCode[at]; ++at)
            out[i++] = g_pRuleCode[at];
    out[i] = 0;
}

// The counted text at g_nPatternPos (L, then L bytes) and its length, cut
// at the rule file's end; NUL-ended.
DWORD ReadCounted(BYTE* out)
{
    // The length byte is cut to the bytes left: at 10 in a 100-byte file, L 200 leaves 89. out
    // needs up to 256 bytes, so callers give kPatternRoom + 1.
    DWORD n = 0;
    if (g_pRuleCode && g_nPatternPos < g_nRuleCodeLength) {
        n = g_pRuleCode[g_nPatternPos];
        const DWORD left = g_nRuleCodeLength - g_nPatternPos - 1;
        if (n > left) n = left;
        std::memcpy(out, g_pRuleCode + g_nPatternPos + 1, n);
    }
    out[n] = 0;
    return n;
}

// Entry n's attribute record, zero past the table's end, NUL-ended.
void ReadAttr(short n, BYTE* out)
{
    // Entry n's u16 at 4n + 2 gives the record's offset; near the table's end fewer bytes are
    // copied (50 when the offset is size - 50), and the zeroing keeps out[128] NUL.
    std::memset(out, 0, kAttrCopy + 1);
    const DWORD at = U16(g_pWordTable + 4 * n + 2);
    if (at < kGramitWordTableSize)
        std::memcpy(out, g_pWordTable + at, at + kAttrCopy <= kGramitWordTableSize ? kAttrCopy : kGramitWordTableSize - at);
}

const BYTE* Low(short n) { return reinterpret_cast<const BYTE*>(GramitWordText(n)); }
const BYTE* Written(short n) { return reinterpret_cast<const BYTE*>(GramitWordWritten(n)); }

// 'h', 'a', 'e', 'o', 'u', or 'i' not before a vowel.
bool OpenLetter(const BYTE* t, int i)
{
    const BYTE c = t[i];
    return c == 'h' || c == 'a' || c == 'e' || c == 'o' || c == 'u' || (c == 'i' && !IsVowel(t[i + 1]));
}

// A start that takes "lo": x, y, z, j, s before a consonant other than y
// (or the end), ps, gn, i before a vowel.
bool StrongStart(const BYTE* t, int i)
{
    // "sc" and a final "s" take it, "sa" and "sy" do not.
    const BYTE c = t[i];
    if (c == 0) return false;
    const BYTE next = t[i + 1];
    switch (c) {
    case 'x': case 'y': case 'z': case 'j': return true;
    case 's': return next == 0 || (!IsVowel(next) && next != 'y');
    case 'p': return next == 's';
    case 'g': return next == 'n';
    case 'i': return IsVowel(next);
    default: return false;
    }
}

// True when nothing is left from i.
bool AllFrom(const BYTE* t, int i, bool (*test)(BYTE))
{
    for (; t[i]; ++i)
        if (!test(t[i])) return false;
    return true;
}

// The 'k' letter: not a vowel, nor h, j, x, y, z, nor p before s, g before
// n, and s only before a vowel.
bool PlainConsonant(const BYTE* t, int i)
{
    // 'b' and "sa" pass; "st", "ps", "gn" and 'h' do not.
    const BYTE c = t[i];
    if (c == 0 || IsVowel(c) || std::strchr("hjxyz", c)) return false;
    const BYTE next = t[i + 1];
    if ((c == 'p' && next == 's') || (c == 'g' && next == 'n')) return false;
    return c != 's' || IsVowel(next);
}

// Skip ignores the class, Fail and Pass end the whole match, Advance1 and Advance2 move the text
// on by one or two and go on.
enum class Step { Skip, Fail, Pass, Advance1, Advance2 };

Step Decide(bool b) { return b ? Step::Pass : Step::Fail; }
Step Advance(bool b) { return b ? Step::Advance1 : Step::Fail; }

// One '~' class at text position t; search: the searches' variant.
Step ClassTest(BYTE k, const BYTE* low, const BYTE* wr, int t, bool search)
{
    // c is the lower-case text's byte, w the written text's byte at the same position; a Decide
    // class settles the match without looking at the rest of the pattern.
    const BYTE c = low[t], w = wr[t];
    switch (k) {
    case '9': return Advance(IsDigit(c));
    case 'A': return Decide(IsLower(c) || IsUpper(c) || IsDigit(c));
    case 'L': return search ? Advance(IsUpper(w)) : Decide(AllFrom(wr, t, IsUpper));
    case 'M': return Decide(IsUpper(w));
    case 'Q': return Decide(c == '\n');
    case 'S': return Decide(c == ' ' || c == '\n' || IsDigit(c));
    case 'T':
        if (search) return Advance(OpenLetter(wr, t));
        return Decide(OpenLetter(wr, t) && StrongStart(low, t + 1));
    case 'X': return Decide(IsUpper(w) && IsLower(wr[t + 1]));
    case 'c': return Advance(IsLower(c) && !IsVowel(c));
    case 'h': return Advance(IsLower(c) && !IsVowel(c) && c != 'h');
    case 'k':
        if (!PlainConsonant(low, t)) return Step::Fail;
        if (!search) return Step::Advance1;
        // In a search 'k' also needs a following byte of non-zero class and consumes both.
        return low[t + 1] && g_aCharClass[low[t + 1]] ? Step::Advance2 : Step::Fail;
    case 'l': return search ? Advance(IsLower(w)) : Decide(AllFrom(wr, t, IsLower));
    case 'm': return Decide(IsLower(w) || w == 0xE8);
    case 'r': return Decide(StrongStart(low, t));
    case 's': return Decide(c && std::strchr(" ,.;", c));
    case 't': return Advance(OpenLetter(low, t));
    case 'v': return Advance(IsVowel(c));
    case 'w': return Advance(IsVowel(search ? c : w));
    case 'x': return Decide(c == ' ' || c == '\n');
    default: return Step::Skip;
    }
}

// The wildcard language over an entry's lower-case and written texts.
bool Wildcard(const BYTE* pat, const BYTE* low, const BYTE* wr, bool search)
{
    // Literal runs must agree byte by byte, and an ended pattern matches only an ended text. '*'
    // takes the rest, '^' one non-blank byte, the backquote one optional byte, '~' plus a letter a
    // class; a '~' with nothing after it is skipped, and any other mismatch fails. "ca^a" on
    // "casa": 'c', 'a' match, '^' takes 's', 'a' matches, both end, so true.
    int p = 0, t = 0;
    for (;;) {
        while (pat[p] && pat[p] == low[t]) {
            ++p;
            ++t;
        }
        if (!pat[p]) return low[t] == 0;
        const BYTE c = low[t];
        // In a test with g_nWindow above 1, stopping on one of ",();:" narrows the window to 1 and
        // fails.
        if (!search && g_nWindow > 1 && c && std::strchr(",();:", c)) {
            g_nWindow = 1;
            return false;
        }
        switch (pat[p]) {
        case '*': return true;
        case '^':
            if (c == 0 || c == ' ') return false;
            ++t;
            ++p;
            break;
        case 0x60:
            if (c) ++t;
            ++p;
            break;
        case '~': {
            const BYTE k = pat[p + 1];
            if (!k) {
                ++p;
                break;
            }
            p += 2;
            switch (ClassTest(k, low, wr, t, search)) {
            case Step::Skip: break;
            case Step::Fail: return false;
            case Step::Pass: return true;
            case Step::Advance1: ++t; break;
            case Step::Advance2: t += 2; break;
            }
            break;
        }
        default: return false;
        }
    }
}

// The category g_cCategory for entry n; mode 0 GramitTestWord, 1 the
// prefix test, 2 the search.
bool Category(short n, int mode)
{
    BYTE a[kAttrCopy + 1];
    ReadAttr(n, a);
    const BYTE cls = a[0];
    const bool nounAdj = cls == 3 || cls == 4;
    // Class 8 counts as nominal only in mode 0; 'b' in turn takes class 4 only outside mode 0.
    const bool nominal = nounAdj || (mode == 0 && cls == 8);
    switch (g_cCategory) {
    case '=': return n == 0;
    case 'A': return cls == 4;
    case 'B': return cls == 4 && a[3] == 'p';
    case 'C': return cls == 6;
    case 'D': return cls == 5 || cls == 8;
    case 'E': return cls == 1 || (cls == 2 && a[3] == 'a');
    case 'F': return nominal && a[2] == 'D';
    case 'G': return nominal && (a[2] & 0xF0) == 0x40;
    case 'H': return nounAdj;
    case 'I': return cls == 5 && a[7] == 'F';
    case 'J': return cls == 5 && (a[5] & 0x10);
    case 'K': return cls == 4 && a[3] == 'p' && Low(n)[0] != 'l';
    case 'L': return (cls == 5 && a[6] == 'V') || (nounAdj && (a[1] & 0x60) == 0x60);
    case 'M': return nominal && (a[2] & 0xF0) == 0x80;
    case 'N': return cls == 3;
    case 'O': return cls == 8 && a[4] != 'p';
    case 'P': return cls == 2;
    case 'Q': return cls == 8 && a[4] == 'p';
    case 'R': return cls == 7;
    case 'T': return cls == 1;
    case 'U': return cls == 5 && a[7] == 'C';
    case 'V': return cls == 5;
    case 'W': return cls != 3 || !(a[2] & 0x01);
    case 'Z': return cls == 5 && a[8] >= 6;
    case 'b': return (cls == 3 || (mode != 0 && cls == 4)) && (a[1] & 0x60) == 0x60;
    case 'i': return nounAdj && (a[2] & 0x0C) == 0x08;
    case 'm': {
        if (cls != 5 || a[9] != 'S') return false;
        const size_t infinitive = std::strlen(reinterpret_cast<const char*>(a + 10));
        // The infinitive at a + 10 is NUL-ended (a[128] stays 0); the byte after its NUL must be
        // upper-case.
        return 10 + infinitive + 1 < kAttrCopy && IsUpper(a[10 + infinitive + 1]);
    }
    case 'n': return cls == 3 && (a[2] & 3) != 1 && (a[3] & 3) != 1;
    case 'p': {
        if (cls != 2) return false;
        BYTE name[kPatternRoom + 1];
        ReadCounted(name);
        const BYTE* base = a[3] == 's' ? Low(n) : a + 4;
        // A base byte 1 where the name still differs accepts the rest: name "andare" against base
        // "and" plus 1 is true, while an ended name needs an ended base.
        for (int i = 0;; ++i) {
            if (name[i] == 0) return base[i] == 0;
            if (name[i] != base[i]) return base[i] == 1;
        }
    }
    case 'q': return cls == 2 && a[3] == 'a';
    case 'r': return cls == 3 && (a[2] & 3) == 1 && (a[3] & 3) == 3;
    case 's': return cls == 5 && a[2] > '3';
    case 't': return cls == 5 && (mode == 0 ? a[6] == 'S' && a[7] == 'P' : a[6] == 'V');
    case 'u': return cls == 4 && (a[2] & 3) == 1;
    case 'v': {
        if (cls != 5) return false;
        BYTE name[kPatternRoom + 1];
        ReadCounted(name);
        return std::strcmp(reinterpret_cast<const char*>(a + 10), reinterpret_cast<const char*>(name)) == 0;
    }
    case 'x': return cls == 3 && (a[1] & 0x04);
    default: return false;
    }
}

// The entries of letter list k from start on, each offered to test; the
// first it takes, or the count.
template <typename Test>
short WalkList(int k, short start, Test test)
{
    // Word k of the index gives list k's start; the list holds u16 entry numbers up to 0xFFFF or
    // the index's end, and entries below start or outside the table are passed over. No index or
    // no taker yields g_nWordTableCount.
    if (!g_pLetterIndex) return g_nWordTableCount;
    for (DWORD at = U16(g_pLetterIndex + 2 * k); at + 2 <= kGramitLetterIndexSize; at += 2) {
        const WORD e = U16(g_pLetterIndex + at);
        if (e == 0xFFFF) break;
        if (static_cast<int>(e) < start || !Exists(static_cast<short>(e))) continue;
        if (test(static_cast<short>(e))) return static_cast<short>(e);
    }
    return g_nWordTableCount;
}

short Found(short n)
{
    if (n >= g_nWordTableCount) g_bMatched = 0;
    return n;
}

}  // namespace

int GramitTestWord(short n)
{
    if (!Exists(n)) return 0;
    if (g_bCategoryMode) return Category(n, 0);
    BYTE pattern[kPatternRoom];
    ReadPattern(pattern);
    return Wildcard(pattern, Low(n), Written(n), false);
}

int GramitTestWordPrefix(short n)
{
    if (!Exists(n)) return 0;
    if (g_bCategoryMode) return Category(n, 1);
    BYTE text[kPatternRoom + 1];
    const DWORD length = ReadCounted(text);
    const BYTE* low = Low(n);
    for (DWORD i = 0; i < length; ++i)
        if (low[i] != text[i] || !low[i]) return 0;
    return 1;
}

// For '=', start 0 returns -1 with g_bMatched still 1; any later start finds nothing.
short GramitFindWord(short start)
{
    g_bMatched = 1;
    if (!g_pWordTable) return Found(g_nWordTableCount);
    if (start < 0) start = 0;
    if (g_bCategoryMode) {
        if (g_cCategory == '=') return start == 0 ? -1 : Found(g_nWordTableCount);
        if (g_cCategory == 'v') return Found(WalkList(kVerbList, start, [](short e) { return Category(e, 2); }));
        // Other categories scan every entry from start in mode 2.
        for (short n = start; n < g_nWordTableCount; ++n)
            if (Category(n, 2)) return n;
        return Found(g_nWordTableCount);
    }
    BYTE pattern[kPatternRoom];
    ReadPattern(pattern);
    // The first letter picks the list: 'c' gives list 2. A pattern not led by a-z finds nothing.
    if (!IsLower(pattern[0])) return Found(g_nWordTableCount);
    return Found(WalkList(pattern[0] - 'a', start, [&](short e) { return Wildcard(pattern, Low(e), Written(e), true); }));
}

short GramitFindWordPrefix(short start)
{
    g_bMatched = 1;
    if (!g_pWordTable) return Found(g_nWordTableCount);
    if (start < 0) start = 0;
    BYTE text[kPatternRoom + 1];
    const DWORD length = ReadCounted(text);
    // An empty text or one not led by a-z finds nothing; the lambda starts at byte 1, the list
    // having been chosen by byte 0.
    if (length == 0 || !IsLower(text[0])) return Found(g_nWordTableCount);
    return Found(WalkList(text[0] - 'a', start, [&](short e) {
        const BYTE* low = Low(e);
        for (DWORD i = 1; i < length; ++i)
            if (low[i] != text[i] || !low[i]) return false;
        return true;
    }));
}
