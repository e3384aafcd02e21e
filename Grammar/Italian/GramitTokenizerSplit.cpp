// The tokenizer's second step: the sentence written into the word buffer as
// word, sign and blank records, and the typographic findings seen on the way.
#include <cstring>

#include "GramitState.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"
#include "GramitWordForms.h"

namespace {

// These character tests cover ASCII only, so bytes 128 and above belong to none of these classes;
// GramitSplitWords handles those bytes with explicit checks of its own.
bool IsUpper(BYTE c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(BYTE c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }
bool IsAlpha(BYTE c) { return IsUpper(c) || IsLower(c); }
// The C locale's punctuation signs.
bool IsPunct(BYTE c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126); }

// A bounded read of the work buffer: any index below zero, or at or past kGramitWordsOffset,
// yields 0. This lets lookbehind such as At(S - 1) or At(p - 3), and lookahead past E, run near
// either edge without reading outside those bytes.
BYTE At(long i) { return i < 0 || i >= static_cast<long>(kGramitWordsOffset) ? 0 : g_pWorkBuffer[i]; }

// A finding is filed only when the rule's switch equals value. This lets one rule be raised at
// switch value 1 by some checks and at value 2 by others, for example rule 57 for doubled colons
// (1) and doubled semicolons (2).
void Finding(BYTE rule, BYTE value, WORD check, WORD message, const char* correction, DWORD from, DWORD to)
{
    if (g_aRuleSwitches[rule] != value) return;
    GramitReportFinding(rule, check, message, correction, from, to);
}

// The word buffer as it is written: false once a record does not fit (with
// the end record after it) or the sentence has more words than the tables.
class Writer {
public:
    // Layout of a record: a length byte, two 0xFF bytes, two zero bytes, the low 16 bits of start
    // in little-endian order, then the text at kGramitWordHeader. A zero byte after the last
    // record marks the end, and the next record overwrites it; the + 1 in the size test reserves
    // that byte. A zero length writes nothing and succeeds, and once the writer is full every
    // later call fails.
    bool Put(const char* text, size_t length, DWORD start, bool word)
    {
        if (m_full) return false;
        if (length == 0) return true;
        if (length > kGramitLongestWord || m_at + kGramitWordHeader + length + 1 > kGramitWordBufferSize ||
            (word && ++m_words > kGramitSentenceWords)) {
            m_full = true;
            return false;
        }
        BYTE* r = g_pWords + m_at;
        r[0] = static_cast<BYTE>(length);
        r[1] = r[2] = 0xFF;
        r[3] = r[4] = 0;
        r[5] = static_cast<BYTE>(start);
        r[6] = static_cast<BYTE>(start >> 8);
        std::memcpy(r + kGramitWordHeader, text, length);
        m_at += static_cast<DWORD>(kGramitWordHeader + length);
        g_pWords[m_at] = 0;
        return true;
    }
    bool Full() const { return m_full; }

private:
    // Offset of the end byte, which is also where the next record starts.
    DWORD m_at = 0;
    int m_words = 0;
    bool m_full = false;
};

}  // namespace

// Scans S..E inclusive, gathering word characters in word and flushing them as word records at
// blanks, apostrophes and signs; blank runs and signs become records of their own. Returns 1 on
// success. It returns 0 with outcome 1 when a record does not fit, the sentence has too many
// words, a word is too long, or a blank run is too long.
WORD GramitSplitWords(WORD weight)
{
    const long S = static_cast<long>(g_nSentenceStart);
    const long E = static_cast<long>(g_nSentenceEnd);
    // The buffer is emptied first, so a refusal before any record is written leaves no records.
    g_pWords[0] = 0;
    Writer out;

    // Sentence-start checks.
    const BYTE c0 = At(S), c1 = At(S + 1), c2 = At(S + 2);
    const bool first = g_bTextStarted == 0;
    const auto capital = [](BYTE c, DWORD at) {
        char correction[4] = {'[', static_cast<char>(c - 32), ']', 0};
        Finding(54, 1, 2556, 103, c == 232 ? "[E']" : correction, at, at + 1);
    };
    // A sentence that starts with a lowercase letter, or with byte 232, gets a capital correction
    // unless ')' follows it. The capital comes from subtracting 32, so 'a' (97) becomes "[A]".
    if ((IsLower(c0) || c0 == 232) && c1 != ')') capital(c0, static_cast<DWORD>(S));
    // In the text's first sentence, a leading blank is offered for deletion when a letter follows
    // it, or when the byte after that is not also a blank.
    if (first && c0 == ' ' && (c2 != ' ' || IsAlpha(c1))) Finding(57, 1, 2557, 104, "[]", static_cast<DWORD>(S), static_cast<DWORD>(S) + 1);
    // In later sentences the first byte may be neither a letter nor a sign (a blank, a line end,
    // or any byte of 128 and above); the capital check then moves to the second byte. It is
    // skipped when byte 187 precedes S.
    if (!first && !IsAlpha(c0) && !IsPunct(c0) && (IsLower(c1) || c1 == 232) && c2 != ')' && At(S - 1) != 187)
        capital(c1, static_cast<DWORD>(S) + 1);
    g_bTextStarted = 1;

    char word[kGramitLongestWord + 2] = {};
    size_t length = 0;
    char previous[32] = {};
    // previousChar starts as 'a', which is not in the doubled-sign list, so the first character
    // can never count as a doubled sign.
    BYTE previousChar = 'a';
    // Depth counters for the three bracket pairs. colons and semicolons count occurrences in the
    // sentence; the second and each later one is reported, because the counter is reset to 1.
    int parens = 0, brackets = 0, braces = 0, colons = 0, semicolons = 0;
    bool quoteOdd = false, apostrophe = false;

    // Past kGramitLongestWord characters nothing more is stored, but length still grows. A length
    // above kGramitLongestWord therefore marks an overlong word: Put refuses it and the sentence
    // is refused. This is also why the reads of word[length - 1] are guarded by length <=
    // kGramitLongestWord.
    const auto append = [&](BYTE ch) {
        if (length >= kGramitLongestWord) {
            ++length;  // too long: refused when written
            return;
        }
        word[length++] = static_cast<char>(ch);
        word[length] = 0;
    };
    // The word written as a record from start; it becomes the previous word.
    const auto writeWord = [&](DWORD start) {
        if (length == 0) return true;
        if (!out.Put(word, length, start, true)) return false;
        // previous holds 32 bytes, so only words under 30 characters are kept. Longer words clear
        // it, and no repeat can match them.
        if (length < 30) std::memcpy(previous, word, length + 1);
        else previous[0] = 0;
        length = 0;
        word[0] = 0;
        return true;
    };
    // The repeat check of a word that ends at p.
    const auto repeatCheck = [&](long p) {
        // The previous word is kept only below 30 characters.
        if (length == 0 || length >= 30 || std::strcmp(word, previous) != 0 || !GramitRepeatIsError(word) ||
            g_aRuleSwitches[56] != 1)
            return;
        // The span runs back about two word lengths plus one, then on to a blank, so it covers
        // both copies. Example: "x il il" with p = 7 and length 2 gives from = 2, which is not a
        // blank, so from steps back to 1. The span is [1, 7) with correction "[il|]".
        long from = p - 2 * static_cast<long>(length) - 1;
        while (from > 0 && At(from) != ' ') --from;
        if (from < 0) from = 0;
        // The word is under 30 characters, so '[' plus the word plus "|]" and its terminator take
        // at most 33 bytes.
        char correction[40];
        correction[0] = '[';
        std::memcpy(correction + 1, word, length);
        std::memcpy(correction + 1 + length, "|]", 3);
        GramitReportFinding(56, 2559, 105, correction, static_cast<DWORD>(from), static_cast<DWORD>(p));
    };

    for (long p = S; p <= E; ++p) {
        const BYTE ch = At(p);
        // A sign from the list that appears twice in a row is reported over the pair [p-1, p+1),
        // with the single sign as the correction. The && ch keeps out the zero byte, which strchr
        // would match as the string's terminator.
        if (ch == previousChar && std::strchr(",;:-()\"", ch) && ch)
            Finding(56, 1, 2558, 123, ch == ',' ? "[,]" : ch == ';' ? "[;]" : ch == ':' ? "[:]" : ch == '-' ? "[-]"
                                     : ch == '(' ? "[(]" : ch == ')' ? "[)]" : "[\"]",
                    static_cast<DWORD>(p - 1), static_cast<DWORD>(p + 1));
        previousChar = ch;
        // More than 240 bytes in a row of the second extra blank character refuse the sentence
        // with outcome 1.
        if (g_bBlankChar2 && ch == g_bBlankChar2) {
            long r = 0;
            while (r <= 240 && At(p + r) == g_bBlankChar2) ++r;
            if (r > 240) {
                g_nTokenizerOutcome = 1;
                return 0;
            }
        }
        // Word characters.
        if (!(g_bBlankChar1 && ch == g_bBlankChar1) &&
            (IsAlpha(ch) || IsDigit(ch) || ch == '-' || (ch >= 128 && ch != 171 && ch != 187))) {
            // Word characters are letters, digits, '-', and any byte of 128 and above except 171
            // and 187. The first extra blank character never counts, even when it would otherwise
            // qualify.
            append(ch);
            continue;
        }
        // A '.' joins the current word only when GramitDotJoinsWord accepts it for this position
        // and word.
        if (ch == '.' && length > 0 && length <= kGramitLongestWord && GramitDotJoinsWord(static_cast<short>(p), word)) {
            append(ch);
            continue;
        }
        if (GramitIsBlank(ch)) {
            if (length) {
                repeatCheck(p);
                if (!writeWord(static_cast<DWORD>(p) - static_cast<DWORD>(length))) break;
            }
            long n = 0;
            while (p + n <= E && GramitIsBlank(At(p + n))) ++n;
            apostrophe = false;
            // A blank run that reaches past E ends the scan. p becomes E, so the loop's ++ exits,
            // and no blank record is written for a trailing run.
            if (p + n > E) {
                p = E;
                previousChar = At(E);
                continue;
            }
            // Exactly two blanks are reported, with "[ |]" as the correction; longer runs are not
            // reported here.
            if (n == 2) Finding(56, 1, 2560, 106, "[ |]", static_cast<DWORD>(p), static_cast<DWORD>(p + 2));
            // A run longer than a record takes several.
            for (long done = 0; done < n;) {
                // A long run is split into parts. For example, 300 blanks with a 255 limit become
                // records of 255 and 45.
                const long part = n - done > static_cast<long>(kGramitLongestWord) ? static_cast<long>(kGramitLongestWord) : n - done;
                char blanks[kGramitLongestWord];
                std::memcpy(blanks, g_pWorkBuffer + p + done, static_cast<size_t>(part));
                // A failed Put breaks only this inner loop. The writer stays full, so the next
                // write in the outer loop fails too and the sentence is refused after the loop.
                if (!out.Put(blanks, static_cast<size_t>(part), static_cast<DWORD>(p + done), false)) break;
                done += part;
            }
            // p lands on the last blank of the run, so the loop's ++ moves to the next non-blank.
            p += n - 1;
            previousChar = At(p);
            continue;
        }
        // A second apostrophe while the flag is set only flushes the pending word, so the
        // apostrophe itself is written into no record. The flag is cleared at blanks.
        if (ch == '\'') {
            if (apostrophe) {
                apostrophe = false;
                if (!writeWord(static_cast<DWORD>(p) - static_cast<DWORD>(length))) break;
                continue;
            }
            apostrophe = At(p + 1) != '\'';
            // An apostrophe with no word before it is reported, with the character before it
            // offered for deletion. The report is skipped after another apostrophe or before a
            // digit.
            if (length == 0 && p != 0 && At(p - 1) != '\'' && !IsDigit(At(p + 1)))
                Finding(57, 1, 2561, 107, "[]", static_cast<DWORD>(p - 1), static_cast<DWORD>(p));
            append(ch);
            // The apostrophe is written with the word, so a record such as "l'" starts at p + 1 -
            // length, the word's first character.
            if (!writeWord(static_cast<DWORD>(p) + 1 - static_cast<DWORD>(length))) break;
            continue;
        }
        // Any other character.
        if (!GramitIsPunctuation(ch) && ch != 26) {
            append(ch);
            continue;
        }
        // A comma between digits stays inside the word, so "3,5" forms a single word record.
        if (ch == ',' && length && length <= kGramitLongestWord && IsDigit(static_cast<BYTE>(word[length - 1])) &&
            IsDigit(At(p + 1))) {
            append(ch);
            continue;
        }
        // When a word ends in '.' and a line feed (10) follows, the dot is dropped and the word is
        // written. p -= 2 then makes the loop's ++ revisit the dot with an empty word, and after
        // that the line feed. This is skipped when At(p - 3) is a '.'.
        if (length && length <= kGramitLongestWord && word[length - 1] == '.' && ch == 10 && At(p - 3) != '.') {
            // The stop before the line end is a sign of its own: read again.
            word[--length] = 0;
            if (!writeWord(static_cast<DWORD>(p - 1) - static_cast<DWORD>(length))) break;
            // previous is cleared after a sign, so a word after a sign never counts as a repeat of
            // the word before it.
            previous[0] = 0;
            p -= 2;
            previousChar = At(p);
            continue;
        }
        // Every remaining punctuation character flushes the pending word and then becomes a
        // one-byte sign record at its own position.
        if (!writeWord(static_cast<DWORD>(p) - static_cast<DWORD>(length))) break;
        previous[0] = 0;
        const char sign = static_cast<char>(ch);
        if (!out.Put(&sign, 1, static_cast<DWORD>(p), false)) break;
        // A closing sign that takes its depth below zero is reported as having no opening sign.
        const auto unmatched = [p](int& depth, WORD check) {
            if (--depth < 0) Finding(55, 1, check, 110, "[]", static_cast<DWORD>(p), static_cast<DWORD>(p) + 1);
        };
        switch (ch) {
        case '"': quoteOdd = !quoteOdd; break;
        case '(': ++parens; break;
        case ')':
            // A ')' within the first three positions, with no '(' open, is neither reported nor
            // counted, as in "1)" at the start.
            if (!(p <= 2 && parens == 0)) unmatched(parens, 2564);
            break;
        case '[': ++brackets; break;
        case ']': unmatched(brackets, 2565); break;
        case '{': ++braces; break;
        case '}': unmatched(braces, 2566); break;
        case ':':
            if (++colons == 2) {
                Finding(57, 1, 2563, 109, "[]", static_cast<DWORD>(p), static_cast<DWORD>(p) + 1);
                colons = 1;
            }
            break;
        case ';':
            if (++semicolons == 2) {
                Finding(57, 2, 2562, 108, "[]", static_cast<DWORD>(p), static_cast<DWORD>(p) + 1);
                semicolons = 1;
            }
            break;
        default: break;
        }
    }
    // When the writer is full, the buffer is emptied so that no partial records remain.
    if (out.Full()) {
        g_pWords[0] = 0;
        g_nTokenizerOutcome = 1;
        return 0;
    }

    // The last word; a final stop is a sign of its own.
    if (length) {
        // A final word ending in '.' is written without the dot, and the dot becomes a sign at E.
        // For "casa." ending at E, the word starts at E + 1 - 4 - 1 = E - 4.
        const long end = E + 1;
        const bool stop = length <= kGramitLongestWord && word[length - 1] == '.';
        if (stop) word[--length] = 0;
        repeatCheck(stop ? E : end);
        (void)writeWord(static_cast<DWORD>(end) - static_cast<DWORD>(length) - (stop ? 1 : 0));
        if (stop) (void)out.Put(".", 1, static_cast<DWORD>(E), false);
    }
    // This second check catches a failed write of the last word or its stop.
    if (out.Full()) {
        g_pWords[0] = 0;
        g_nTokenizerOutcome = 1;
        return 0;
    }

    // A blank before the final sign.
    const long e = E - (g_bEndedAtLineEnd ? 1 : 0);
    // e is the sentence's last character, or the one before it when the sentence ended at a line
    // end.
    const BYTE last = At(e);
    // In "casa ." the span [e-1, e+1) is reported with "[.]" as the correction.
    if ((last == '.' || last == '?' || last == '!') && At(e - 1) == ' ') {
        const char correction[4] = {'[', static_cast<char>(last), ']', 0};
        Finding(57, 1, 2567, 111, correction, static_cast<DWORD>(e - 1), static_cast<DWORD>(e + 1));
    }
    // A missing final stop.
    if (GramitEndsAtBareLineFeed()) {
        BYTE L = 0;
        // When the sentence ends with ')', L becomes '.' if some '(' follows ". ", so that the
        // parenthesis comes after a finished sentence; otherwise L stays ')', which does not count
        // as final.
        if (At(E - 1) == ')') {
            L = ')';
            for (long q = S; q < E; ++q)
                if (At(q) == '(' && At(q - 1) == ' ' && At(q - 2) == '.') L = '.';
        } else {
            for (long q = E - 1; q >= S && !L; --q)
                if (!GramitIsBlank(At(q))) L = At(q);
        }
        const bool final = L && std::strchr(".:!?;", L);
        // A closing ':', '!', '?' or ';' clears g_bCheckComplete. That state outlasts this call,
        // and it also stops the missing-stop report just below.
        if (L && std::strchr(":!?;", L)) g_bCheckComplete = 0;
        // A missing stop is reported only for spans over 40 characters with weight below 4, as a
        // zero-length span at E with "[.]".
        if (E - S > 40 && weight < 4 && g_bCheckComplete && !final)
            Finding(57, 1, 2568, 112, "[.]", static_cast<DWORD>(E), static_cast<DWORD>(E));
    }
    const DWORD end = static_cast<DWORD>(E);
    // Openings left unclosed at the end are reported as zero-length spans at E.
    if (parens > 0) Finding(55, 1, 2564, 113, "[]", end, end);
    if (brackets > 0) Finding(55, 1, 2565, 114, "[]", end, end);
    if (braces > 0) Finding(55, 1, 2566, 115, "[]", end, end);
    if (quoteOdd) {
        const size_t n = strnlen(reinterpret_cast<const char*>(g_pWorkBuffer), kGramitWordsOffset);
        bool spanning = false;
        // An odd quote count is not reported when the text starts with a quote and one of the
        // positions n-5..n-2 holds a quote, so that one quotation spans the whole text.
        if (At(0) == '"')
            for (long q = static_cast<long>(n) - 5; q <= static_cast<long>(n) - 2; ++q)
                if (q >= 0 && At(q) == '"') spanning = true;
        if (!spanning) Finding(62, 1, 2569, 116, "[]", end, end);
    }
    return 1;
}
