// The tokenizer's first step: where the sentence ends. The scan from
// g_nSentenceStart, its findings on runs of '!', '?' and '.', and the tests
// it asks at a full stop; the heading and capital tests of the later steps.
#include <cstring>

#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitReporter.h"
#include "GramitState.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"
#include "GramitVerbCodes.h"
#include "GramitWordChecks.h"

namespace {

// The scan's limits: where it gives up (the end of the text area, so that
// every text the engine takes can be scanned to its last sentence), the
// longest sentence, the longest run of characters without a separator.
constexpr DWORD kScanLimit = kGramitWordsOffset;
constexpr DWORD kLongestSentence = 2300;
constexpr DWORD kLongestRun = 60;
// The word after an initial.
constexpr size_t kFollowingWord = 31;
// Step 9 of the full-stop test appends while fewer than this many
// characters lie after the stop.
constexpr DWORD kDottedWordAppend = 59;

// Every index outside the text area reads as 0, so looking behind the first byte or past the end
// needs no separate test.
BYTE At(long i) { return i < 0 || i >= static_cast<long>(kGramitWordsOffset) ? 0 : g_pWorkBuffer[i]; }

bool IsUpper(BYTE c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(BYTE c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }
BYTE Lower(BYTE c) { return IsUpper(c) ? static_cast<BYTE>(c + 32) : c; }
bool IsConsonant(BYTE c) { return g_aCharClass[c] == 0; }

void LowerInPlace(char* s)
{
    for (; *s; ++s) *s = static_cast<char>(Lower(static_cast<BYTE>(*s)));
}

WORD EndAt(long pos)
{
    // A negative position is stored as 0. The return of 1 lets callers record the end and report
    // it in one statement.
    g_nSentenceEnd = static_cast<DWORD>(pos < 0 ? 0 : pos);
    return 1;
}

// A look-up of a lower-case text: MINI.DIC, else, when plain lower case and
// longer than minAnalysed, the morphology. Readings in g_aWordAnalysis.
bool Known(const char* text, size_t minAnalysed)
{
    char w[kFollowingWord + 1];
    const size_t n = std::strlen(text);
    // An empty word or one longer than 31 characters counts as unknown, and each look-up gets a
    // fresh copy of the text.
    if (n == 0 || n > kFollowingWord) return false;
    std::memcpy(w, text, n + 1);
    if (GramitLookupMiniWord(w) != kGramitNotFound) return true;
    std::memcpy(w, text, n + 1);
    if (n <= minAnalysed || !GramitIsPlainLower(w)) return false;
    return GramitAnalyseWord(w) != kGramitNotFound;
}

// The top three bits of the first reading, or 0 when there is none.
BYTE FirstKind() { return g_nWordAnalysisLength ? g_aWordAnalysis[0] & 0xE0 : 0; }

// The grade of the word followed by a full stop in the spelling list.
short GradeWithStop(const char* word, size_t n)
{
    char w[kFollowingWord + 2];
    // A word too long for the buffer gets 3 without a look-up, and every caller treats that as not
    // listed.
    if (n > kFollowingWord) return 3;
    std::memcpy(w, word, n);
    w[n] = '.';
    w[n + 1] = 0;
    return GramitSuggest(w);
}

// A finding of the scan: its rule, check and message, the span [from, to).
void Finding(BYTE rule, WORD check, WORD message, const char* correction, DWORD from, DWORD to)
{
    // Only a switch value of 1 reports.
    if (g_aRuleSwitches[rule] != 1) return;
    GramitReportFinding(rule, check, message, correction, from, to);
}

}  // namespace

void GramitReportFinding(BYTE rule, WORD check, WORD message, const char* correction, DWORD from, DWORD to)
{
    g_nPhase = 0;
    g_nRuleGroup = rule;
    g_nRuleNumber = check;
    g_nMessageIndex = message;
    // The correction is cut to kGramitCorrectionSize - 1 bytes.
    const size_t n = strnlen(correction, kGramitCorrectionSize - 1);
    std::memcpy(g_szCorrection, correction, n);
    g_szCorrection[n] = 0;
    g_nErrTextStart = static_cast<WORD>(from);
    g_nErrTextEnd = static_cast<WORD>(to);
    (void)GramitReportAndContinue();
}

// pos is the byte after the last stop of the run, *scanPos is that stop, and word is the run so
// far, ending with the stop. The function returns 1 through EndAt with g_nSentenceEnd set, or 0.
// When step 13 gives 0, *scanPos has moved past the dotted word and word is cleared.
WORD GramitIsSentenceEnd(short pos, BYTE multiDot, WORD* scanPos, BYTE* textEnded, char* word)
{
    const BYTE c = At(pos);
    // 1: a line end.
    if (c == 10 || c == 26) {
        *textEnded = 1;
        // The end is the line-end byte itself.
        return EndAt(pos);
    }
    // 2: a closing quote.
    if (c == '"' || c == 187) {
        const BYTE n = At(pos + 1);
        if (n == 10 || n == 26) {
            *textEnded = 1;
            return EndAt(pos);
        }
        if (n == ' ') return EndAt(pos);
    }
    // 3, 4: a numbered item at the head of the text, a sum in pounds.
    if (*scanPos < 3 && IsDigit(At(0))) return 0;
    if (static_cast<BYTE>(word[0]) == 163) return 0;
    // 5: a dotted name.
    if (IsUpper(At(pos - 2)) && IsUpper(c) && At(pos + 1) != '.') return 0;
    // 6: an initial followed by a name.
    if (IsUpper(At(pos - 2)) && IsUpper(At(pos + 1)) && std::strlen(word) <= 3) {
        char next[kFollowingWord + 1];
        size_t n = 0;
        long q = pos + 1;
        for (; At(q) > 32; ++q) {
            if (n > 0 && g_aCharClass[At(q)] == 255) return 0;
            // A longer word is not known.
            if (n < kFollowingWord) next[n] = static_cast<char>(Lower(At(q)));
            ++n;
        }
        bool known = false;
        if (n <= kFollowingWord) {
            next[n] = 0;
            // The flag is set for these look-ups and cleared after them, even when the word was
            // too long to look up.
            g_bSpellLookup = 1;
            char w[kFollowingWord + 1];
            std::memcpy(w, next, n + 1);
            known = GramitLookupMiniWord(w) != kGramitNotFound;
            if (!known && GramitIsPlainLower(next)) {
                std::memcpy(w, next, n + 1);
                known = GramitAnalyseWord(w) != kGramitNotFound;
            }
        }
        g_bSpellLookup = 0;
        // The sentence ends at the stop only when the word is known, a lower-case letter follows
        // its separator, and its first reading is not of kind 0xC0.
        if (known && IsLower(At(q + 1)) && FirstKind() != 0xC0) return EndAt(pos - 1);
        return 0;
    }
    size_t len = std::strlen(word);
    // 7: full stop, blank, capital.
    if (multiDot == 0 && c == ' ' && (IsUpper(At(pos + 1)) || At(pos + 1) == 200)) {
        // The stop is dropped from the run. An empty run ends the sentence at the stop, and a word
        // the morphology knows also ends it.
        if (len) word[--len] = 0;
        if (len == 0) return EndAt(pos - 1);
        LowerInPlace(word);
        if (len > 1 && GramitIsPlainLower(word) && len < 30) {
            char w[32];
            std::memcpy(w, word, len + 1);
            if (GramitAnalyseWord(w) != kGramitNotFound) return EndAt(pos - 1);
        }
        word[len] = '.';
        word[len + 1] = 0;
        // Otherwise the word and its stop are looked up in the spelling list. A listed form such
        // as an abbreviation keeps the sentence going.
        return GramitSuggest(word) <= 1 ? 0 : EndAt(pos - 1);
    }
    // 8: the word before the stop.
    {
        const char* dot = std::strchr(word, '.');
        // A run shorter than 2 is no end, and neither is one with a dot before its last two
        // characters: in "a.b." the dot at index 1 gives 1 + 2 < 4.
        if (len < 2 || (dot && static_cast<size_t>(dot - word) + 2 < len)) return 0;
        if (c == ' ') {
            if (multiDot) return 0;
            // After a blank, a non-consonant before the stop together with a word-and-stop form
            // that is not listed ends the sentence.
            if (!IsConsonant(Lower(At(pos - 2))) && GramitSuggest(word) > 1) return EndAt(pos - 1);
        } else if (multiDot) {
            return 0;
        }
        // A capital on each side of the stop followed by a lower-case letter, as in "A.Bc", is no
        // end.
        if (IsUpper(At(*scanPos - 1)) && IsUpper(At(*scanPos + 1)) && IsLower(At(*scanPos + 2))) return 0;
        if (c == ')' || c == '"' || c == 187) return 0;
    }
    // 9: the dotted word after the stop.
    const long start = *scanPos;
    long i = start + 1;
    bool digitOrDot = false;
    if (At(i) != ' ') {
        for (;;) {
            const BYTE ch = At(i);
            if (ch == g_bBlankChar2 || ch == 10 || ch == 26 || ch == 0) break;
            if (ch == '.' || IsDigit(ch)) digitOrDot = true;
            if (ch == '.' && At(i + 1) == ' ' && IsUpper(At(i + 2))) {
                const size_t l = std::strlen(word);
                if (GramitIsDotsAndDigits(word) || (l && word[l - 1] == ')')) return EndAt(i);
            }
            if (i - *scanPos < static_cast<long>(kDottedWordAppend)) {
                const size_t l = std::strlen(word);
                word[l] = static_cast<char>(ch);
                word[l + 1] = 0;
            }
            ++i;
            if (At(i) == ' ') break;
        }
    }
    const long stop = i;
    // n is the number of characters after the stop, L the whole word and B the part before the
    // stop. "etc." followed by "Xy" gives n = 2, L = 6 and B = 3.
    const long n = stop - start - 1;
    const long L = static_cast<long>(std::strlen(word));
    const long B = L - n - 1;
    // 10: the decision; 11: an abbreviation; 12: the whole dotted word.
    int next = 13;
    // A digit or dot after the stop, a one-character word or a negative B goes straight to step
    // 13.
    if (digitOrDot || L <= 1 || B < 0) {
        next = 13;
    } else if (B == 0) {
        return EndAt(start);
    } else if (B >= 3 && !IsConsonant(At(start - 1)) && IsLower(static_cast<BYTE>(word[0])) && IsUpper(At(start + 1))) {
        return EndAt(start);
    } else {
        char before[kFollowingWord + 1];
        bool found = false;
        if (B <= static_cast<long>(kFollowingWord)) {
            for (long k = 0; k < B; ++k) before[k] = static_cast<char>(Lower(static_cast<BYTE>(word[k])));
            before[B] = 0;
            // The morphology is tried only for a part longer than one character.
            found = Known(before, 1);
        }
        // With B > 2, an unknown part goes to step 11, a known part whose first reading is not
        // 0xC0 ends the sentence, and the rest go to step 12. With B <= 2, an unknown part or the
        // one reading shape tested goes to step 11.
        if (B > 2) {
            if (!found) next = 11;
            else if (FirstKind() != 0xC0) return EndAt(start);
            else next = 12;
        } else {
            if (!found || (FirstKind() == 0xE0 && g_nWordAnalysisLength > 1 && (g_aWordAnalysis[1] & 7) == 6)) next = 11;
            else next = 12;
        }
        if (next == 11) {
            // Step 11: with nothing after the stop it goes to step 12. When the part before the
            // stop is listed with a stop, there is no end. Otherwise a known part after the stop
            // leads to step 12.
            if (n == 0) {
                next = 12;
            } else if (GradeWithStop(before, static_cast<size_t>(B)) <= 1) {
                next = 13;
            } else {
                char after[kFollowingWord + 1];
                bool known = false;
                if (n <= static_cast<long>(kFollowingWord)) {
                    for (long k = 0; k < n; ++k) after[k] = static_cast<char>(Lower(At(start + 1 + k)));
                    after[n] = 0;
                    known = Known(after, 1);
                }
                next = known ? 12 : 13;
            }
        }
        // Step 12 ends the sentence only when the whole word is not listed and the dotted word
        // reaches more than two bytes past the stop.
        if (next == 12 && GramitSuggest(word) > 1 && !digitOrDot && stop - *scanPos > 2) return EndAt(start);
    }
    // 13: no end here.
    word[0] = 0;
    // A line end right after the dotted word ends the sentence there; otherwise *scanPos moves to
    // stop, so the caller resumes after the dotted word.
    if (At(stop) == 10 || At(stop) == 26) {
        *textEnded = 1;
        return EndAt(stop);
    }
    *scanPos = static_cast<WORD>(stop);
    return 0;
}

DWORD GramitDotJoinsWord(short pos, char* word)
{
    const DWORD after = static_cast<DWORD>(pos) + 1;
    // 1 when no dot stands next to pos and pos is not the last byte before the sentence's end. A
    // dot inside the sentence next to another dot gives 0.
    if (At(pos - 1) != '.' && At(pos + 1) != '.' && after != g_nSentenceEnd) return 1;
    if (after != g_nSentenceEnd) return 0;
    const size_t n = std::strlen(word);
    // At the sentence's end, 1 only when the word with a stop is in the spelling list.
    return GradeWithStop(word, n) <= 1 ? 1 : 0;
}

WORD GramitHeadingWeight(short limit)
{
    // Digits, '-', '"', ')' and '.' add 2 and capitals add 1; a leading "- " at the text's head
    // adds 4 more. "1. A" weighs 5. While g_bCheckComplete is not 1, nothing is counted.
    WORD weight = 0;
    for (DWORD i = g_nSentenceStart;
         static_cast<short>(i) < limit && i < g_nSentenceEnd && g_bCheckComplete == 1; ++i) {
        const BYTE c = At(static_cast<long>(i));
        if (i == 0 && c == '-' && At(1) == ' ') weight = static_cast<WORD>(weight + 4);
        if (IsDigit(c) || c == '-' || c == '"' || c == ')' || c == '.') weight = static_cast<WORD>(weight + 2);
        else if (IsUpper(c)) weight = static_cast<WORD>(weight + 1);
    }
    return weight;
}

DWORD GramitIsCompleteCandidate(DWORD end, WORD* weight)
{
    long p = static_cast<long>(end);
    // A closing quote at the end is stepped over, so the tests below read the byte before it.
    if (At(p - 1) == 187) p = static_cast<long>(end) - 1;
    DWORD result = 1;
    const auto stops = [](BYTE c) { return c == '!' || c == '?' || c == ':'; };
    // A '!', '?' or ':' at or just before the end gives 0.
    if ((p > 0 && stops(At(p - 1))) || stops(At(p))) result = 0;
    *weight = GramitHeadingWeight(static_cast<short>(g_nSentenceStart + 6));
    // A start weighing more than 4 gives 0 when the end lies within the first 80 bytes or the
    // sentence is shorter than 25 bytes.
    if (*weight <= 4) return result;
    if (p < 80) return 0;
    if (p - static_cast<long>(g_nSentenceStart) >= 25) return result;
    return 0;
}

short GramitEndsAtBareLineFeed()
{
    const long e = static_cast<long>(g_nSentenceEnd);
    // Only a line feed at offset 34 or later counts.
    if (At(e) != 10 || e < 34) return 0;
    // The At(e - 1) test keeps a NUL from matching, since strchr finds the terminator of its own
    // string.
    return std::strchr(".:!?;", At(e - 1)) && At(e - 1) ? 0 : 1;
}

short GramitAcceptCapitalised(BYTE notFirst, const char* word)
{
    // 1 accepts the word: any word that does not start with a capital passes.
    if (!IsUpper(static_cast<BYTE>(word[0]))) return 1;
    // A capitalised first word is refused.
    if (!notFirst) return 0;
    int capitals = 0, stops = 0;
    const char* w = word;
    // Counting stops at the second stop, and a second capital before it accepts the word.
    for (; *w && stops < 2; ++w) {
        if (*w == '.') ++stops;
        if (IsUpper(static_cast<BYTE>(*w)) && ++capitals == 2) return 1;
    }
    // Only a word with exactly one capital and one stop gets the final test, on its last
    // character.
    if (capitals != 1 || stops != 1) return 1;
    const size_t n = std::strlen(word);
    return IsConsonant(static_cast<BYTE>(word[n - 1])) ? 1 : 0;
}

WORD GramitFindSentenceEnd()
{
    // Leading dots are skipped and the start moves past them.
    DWORD start = g_nSentenceStart;
    while (start < kScanLimit && At(static_cast<long>(start)) == '.') ++start;
    g_nSentenceStart = start;

    // The current run: the characters since the last separator, NUL-ended.
    char run[kGramitRunSize] = {};
    size_t runLength = 0;
    int depth = 0;
    DWORD count = 0;
    bool ended = false;
    DWORD p = start;
    for (; p < kScanLimit; ++p) {
        const BYTE ch = At(static_cast<long>(p));
        // A run of more than 60 characters with no separator refuses the sentence. Its end becomes
        // the first line end up to byte 3000, or else the end of the run.
        if (runLength > kLongestRun) {
            bool lineEnd = false;
            if (p <= 3000)
                for (DWORD q = p; q <= 3000 && !lineEnd; ++q)
                    if (At(static_cast<long>(q)) == 10 || At(static_cast<long>(q)) == 26) {
                        g_nSentenceEnd = q;
                        lineEnd = true;
                    }
            // No line end in reach: the refused sentence takes in the whole
            // run, or the caller would step through it a byte at a time.
            if (!lineEnd) {
                DWORD q = p;
                for (BYTE c = At(static_cast<long>(q));
                     c && c != 10 && c != 26 && !GramitIsBlank(c) && (c < 33 || c > 45); c = At(static_cast<long>(q)))
                    ++q;
                g_nSentenceEnd = q - 1;
            }
            g_nTokenizerOutcome = 1;
            return 0;
        }
        run[runLength++] = static_cast<char>(ch);
        run[runLength] = 0;
        if (ch == 0) {
            g_nSentenceEnd = p - 1;
            g_nTokenizerOutcome = 2;
            return 0;
        }
        // Blanks and bytes 33..45 end a run; count counts the other bytes.
        if (GramitIsBlank(ch) || (ch >= 33 && ch <= 45)) {
            runLength = 0;
            run[0] = 0;
        } else {
            ++count;
        }
        // depth counts open parentheses, so a '!' or '?' inside them does not end the sentence.
        if (ch == '(') ++depth;
        else if (ch == ')') --depth;

        if (ch == 171 && p > 1 && p > g_nSentenceStart && At(static_cast<long>(p) - 1) == ' ' &&
            IsUpper(At(static_cast<long>(p) + 1))) {
            g_nSentenceEnd = p - 1;
            ended = true;
            break;
        }
        if (ch == 10 || ch == 26) {
            g_nSentenceEnd = p;
            g_bEndedAtLineEnd = 1;
            // The line end itself was counted, so a count of 0 means the line held only
            // separators.
            --count;
            if (count == 0) {
                // An empty line: an empty sentence.
                g_bParagraphEnd = 1;
                g_nTokenizerOutcome = 0;
                return 0;
            }
            ended = true;
            break;
        }
        if (ch == '!' || ch == '?') {
            DWORD r = 0;
            while (r < 200 && At(static_cast<long>(p + r)) == ch) ++r;
            if (r >= 2) {
                if (ch == '!') Finding(58, 2553, 119, "[!|]", p, p + r);
                else Finding(59, 2554, 120, "[?|]", p, p + r);
                p += r - 1;
            }
            const long a = static_cast<long>(p) + 1;
            const BYTE after = At(a);
            if (after == 10 || after == 26) {
                g_nSentenceEnd = static_cast<DWORD>(a);
                g_bEndedAtLineEnd = 1;
                ended = true;
                break;
            }
            // A mark followed by a blank outside parentheses ends the sentence, unless a blank
            // comes before the mark and neither a quote nor a capital follows. A '!' at the text's
            // head skips that test.
            if (after == ' ' && depth == 0) {
                const bool checkBefore = !(ch == '!' && a <= 1);
                if (!checkBefore || At(static_cast<long>(p) - 1) != ' ' || At(a + 1) == '"' || IsUpper(At(a + 1))) {
                    g_nSentenceEnd = static_cast<DWORD>(a - 1);
                    ended = true;
                    break;
                }
            }
            continue;
        }
        if (ch == '.') {
            DWORD r = 0;
            while (r < 200 && At(static_cast<long>(p + r)) == '.') ++r;
            // Two dots are reported, and so are four to six; three are not. A run longer than six
            // leaves p in place, so each later dot is scanned again.
            if (r == 2) Finding(53, 2551, 118, "[.|...]", p, p + 2);
            else if (r >= 4 && r <= 6) Finding(53, 2552, 117, "[...|]", p, p + r);
            const DWORD after = p + r;
            const BYTE multiDot = r >= 2 && r <= 6 ? 1 : 0;
            if (multiDot) p += r - 1;
            WORD scan = static_cast<WORD>(p);
            if (GramitIsSentenceEnd(static_cast<short>(after), multiDot, &scan, &g_bEndedAtLineEnd, run)) {
                ended = true;
                break;
            }
            // The loop's ++p moves past scan. The run length is taken again because the end test
            // cleared or extended the run.
            p = scan;
            runLength = std::strlen(run);
        }
    }
    // An end before the start, or more than 2300 bytes after it, is refused as well.
    if (!ended || g_nSentenceEnd < start || g_nSentenceEnd - start > kLongestSentence) {
        // No end in the scan: what was scanned is refused, not its first byte.
        if (!ended) g_nSentenceEnd = p - 1;
        g_nTokenizerOutcome = 1;
        return 0;
    }
    return 1;
}
