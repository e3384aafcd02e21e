/*
 * Runs sentence-level checks over the rule tokens. They look for small numbers written in digits,
 * a mica after a verb group, a repeated a between equal words, certain sentence openers, per poco
 * without a negated verb, close repeats of che, per and di, and a switch between two kinds of
 * capitalised courtesy pronoun. Every finding goes through Report, which fills the shared report
 * globals and asks GramitReportCheck to apply the rules. Most checks stop at the first nonzero
 * answer. The rule switches of groups 13, 14, 28 and 61 gate the loops.
 */
#include "GramitChecks.h"

#include <cstdio>
#include <cstring>

#include "GramitNumberWords.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTemplates.h"

namespace {

bool Is(int t, const char* word) { return std::strcmp(GramitRuleText(t), word) == 0; }
bool IsAny(int t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (Is(t, w)) return true;
    return false;
}
// A capital that is not the sentence's first letter.
bool Capital(int t)
{
    if (t <= 0) return false;
    const char c = GramitRuleWritten(t)[0];
    return c >= 'A' && c <= 'Z';
}
bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The text of an entry next to a token's; "" past the table.
const char* EntryText(int entry) { return GramitItemExists(entry) ? GramitWordText(static_cast<short>(entry)) : ""; }
// The code byte (byte 2) of an entry; a sign or a blank has none.
BYTE EntryCode(int entry)
{
    if (!GramitItemExists(entry)) return 0;
    const BYTE* a = GramitWordAttr(static_cast<short>(entry));
    return a[0] == 9 ? 0 : a[2];
}

// Files one finding over the entries of tokens first to last; its answer.
int Report(BYTE group, WORD number, WORD message, int first, int last, const char* correction)
{
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", correction);
    // The span and focus hold word-table entries, not token indices; snprintf truncates a long
    // correction to the buffer.
    g_nSpanFirst = g_nFirstMatch = g_nFocusWord = GramitRuleEntry(first);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(last);
    return GramitReportCheck();
}

bool IsCoordinator(int t) { return IsAny(t, {"e", "o", "ed", "od", "ma"}); }
bool IsDefinite(int t) { return IsAny(t, {"il", "le", "l'"}); }

// Digits with at most one '.' or ','; separator tells whether it has one.
bool IsDigits(const char* s, bool& separator)
{
    separator = false;
    bool digit = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') {
            digit = true;
            continue;
        }
        if ((*s == '.' || *s == ',') && !separator) {
            separator = true;
            continue;
        }
        return false;
    }
    // Example: "12,5" passes with separator set, "1.2.3" fails at the second '.', and "." alone
    // fails for want of a digit.
    return digit;
}

bool PlainSign(BYTE c) { return c == 0 || c == '.' || c == ';' || c == ',' || c == ':'; }

}  // namespace

int GramitReportCheck()
{
    GramitApplyRules();
    // A nonzero answer comes only when the group is in range and its switch is 0 after the rules
    // ran; callers that return on it stop at that finding.
    return g_nRuleGroup < kGramitRuleCount && g_aRuleSwitches[g_nRuleGroup] == 0 ? 1 : 0;
}

short GramitCheckNumberToken(short t, short report, short direction, short* run, short* last)
{
    const BYTE kind = GramitRuleClass(t);
    const char* text = GramitRuleText(t);
    bool separator = false;
    // The digit mark: bit 0x02 of the flags, or of byte 3 where the token
    // record of a word with a digit keeps it.
    const bool marked = ((GramitRuleByte(t, 1) | GramitRuleByte(t, 3)) & 0x02) != 0;
    // A token that is not a marked number answers 1, so a coordinated neighbour that is not a
    // number never vetoes; in the reporting scan it also resets the run.
    if ((kind != 3 && kind != 4) || !marked || !IsDigits(text, separator)) {
        if (report) *run = *last = 0;
        return 1;
    }
    const short entry = GramitRuleEntry(t);
    if (report) {
        GramitRuleSetAgreement(t, 2);
        ++*run;
        *last = t;
    }
    int value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9' && value <= 255; ++p) value = value * 10 + (*p - '0');
    // Only one- or two-digit whole numbers up to profile limit 1 go on: "7" does, "7,5" and "123"
    // do not.
    if (separator || std::strlen(text) > 2 || value > g_aProfileLimits[1]) return 0;

    bool on = true;
    // direction 0 checks both sides, 1 only the left (the recursion toward earlier tokens) and 2
    // only the right.
    if (direction == 2 || t == 0) {
        // A lone number, or a list number opening the sentence.
        const char* after = EntryText(GramitRuleEntry(0) + 1);
        if (g_nLastToken == 0 || after[0] == '.' || after[0] == ')') on = false;
    } else {
        // A capitalised word, a measure or month, "ore", an "n." form, a slash, an entry of code 1
        // or a sign other than a plain one before the number leaves it unreported.
        const int p = t - 1;
        if (Capital(p) || GramitIsMeasureOrMonth(GramitRuleText(p)) || !PlainSign(GramitRuleSign(p)) ||
            EntryCode(entry - 1) == 1 || IsAny(p, {"ore", "n.", "n\xB0", "no."}) ||
            (Is(p, "n") && GramitRuleSign(p) == '.') || std::strcmp(EntryText(entry - 1), "/") == 0)
            on = false;
    }
    if (on && direction != 2 && t >= 1) {
        // A coordinated neighbour must pass too: in "3 e 4" the check of 4 reruns the check on 3
        // without reporting, and after "e le" it skips the article.
        if (IsCoordinator(t - 1) && t >= 2)
            on = GramitCheckNumberToken(static_cast<short>(t - 2), 0, 1, run, last) != 0;
        else if (t > 2 && IsDefinite(t - 1) && IsCoordinator(t - 2))
            on = GramitCheckNumberToken(static_cast<short>(t - 3), 0, 1, run, last) != 0;
    }
    if (on && direction != 1 && t < g_nLastToken) {
        const int q = t + 1;
        if (Capital(q) || GramitIsMeasureOrMonth(GramitRuleText(q)) || std::strcmp(EntryText(entry + 1), "/") == 0 ||
            !PlainSign(GramitRuleSign(t)))
            on = false;
        else if (EntryCode(entry + 1) == 1)
            return 0;
        if (on && t < g_nLastToken - 1 && IsCoordinator(q)) {
            if (IsDefinite(t + 2) && t < g_nLastToken - 2)
                on = GramitCheckNumberToken(static_cast<short>(t + 3), 0, 2, run, last) != 0;
            else
                on = GramitCheckNumberToken(static_cast<short>(t + 2), 0, 2, run, last) != 0;
        }
    }
    if (!on) return 0;
    // Once a run of consecutive number tokens passes two, its later tokens are not reported; only
    // a token that is not a number resets run.
    if (!report || *run > 2) return 1;
    char words[64];
    GramitNumberToWords(text, words);
    char correction[80];
    std::snprintf(correction, sizeof correction, "[%s]", words);
    (void)Report(61, 2900, 139, t, t, correction);
    return 1;
}

void GramitCheckNumbers()
{
    short run = 0, last = 0;
    for (short t = 1; t <= g_nLastToken && t < kGramitSentenceWords; ++t)
        if (GramitRuleSwitch(61) == 1) (void)GramitCheckNumberToken(t, 1, 0, &run, &last);
}

void GramitCheckMica()
{
    int mica = -1;
    for (int t = 0; t <= g_nLastToken && t < kGramitSentenceWords; ++t) {
        if (GramitRuleLength(t) == 4 && GramitRuleClass(t) == 7 && Is(t, "mica")) mica = t;
        // After a mica, the first token that follows a class-5 token with no sign after it
        // triggers the test; at t == mica this means a class-5 token right before mica.
        if (mica < 0 || t < 1 || GramitRuleClass(t - 1) != 5 || GramitRuleSign(t - 1)) continue;
        int k = mica - 1;
        while (k >= 0 && (GramitRuleClass(k) == 5 || GramitRuleClass(k) == 8) && !GramitRuleSign(k - 1)) --k;
        const int reported = mica;
        mica = -1;
        if (k >= 0 && GramitRuleIsKey(k, 3)) continue;
        if (Report(28, 2901, 146, reported, reported, "[]")) return;
    }
}

void GramitCheckRepeatedA()
{
    for (int t = 1; t < g_nLastToken && t < kGramitSentenceWords; ++t) {
        if (GramitRuleSwitch(14) != 1) continue;
        // Matches "X a X" with equal class-3 neighbours whose byte 2 lacks bit 0x02; for example,
        // "porta a porta" gives the correction "[a porta a porta]".
        if (GramitRuleLength(t) != 1 || !Is(t, "a") || GramitRuleClass(t - 1) != 3 || (GramitRuleByte(t - 1, 2) & 0x02) ||
            GramitRuleClass(t + 1) != 3 || GramitRuleLength(t - 1) != GramitRuleLength(t + 1) ||
            std::strcmp(GramitRuleText(t - 1), GramitRuleText(t + 1)) != 0)
            continue;
        // An "a" or "da" before X skips the match, so "a porta a porta" is not reported.
        if (t >= 2 && IsAny(t - 2, {"a", "da"})) continue;
        const char* x = GramitRuleText(t - 1);
        char correction[kGramitCorrectionSize];
        std::snprintf(correction, sizeof correction, "[a %s a %s]", x, x);
        if (Report(14, 2902, 147, t - 1, t + 1, correction)) return;
    }
}

void GramitCheckSentenceStart()
{
    if (g_nLastToken < 0) return;
    if (GramitRuleClass(0) == 6 || Is(0, "per\xF2") || Is(0, "quindi")) (void)Report(1, 2903, 148, 0, 0, "[]");
}

void GramitCheckPerPoco()
{
    bool searched = false;
    for (int t = 0; t < g_nLastToken && t < kGramitSentenceWords; ++t) {
        if (GramitRuleSwitch(28) != 1) continue;
        if (GramitRuleLength(t) != 3 || !Is(t, "per") || !Is(t + 1, "poco")) continue;
        if (!searched) {
            searched = true;
            // A "non" before a verb anywhere in the sentence excuses every pair.
            for (int k = 0; k <= g_nLastToken && k < kGramitSentenceWords; ++k) {
                if (GramitRuleLength(k) != 3 || !Is(k, "non")) continue;
                int v = k + 1;
                while (v <= k + 2 && GramitRuleClass(v) == 8) ++v;
                if (GramitRuleClass(v) == 5) return;
            }
        }
        if (Report(28, 2904, 145, t, t + 1, "[]")) return;
    }
}

void GramitCheckRepetitions()
{
    // The positions of the recent "che", "per" and "di" (at most four
    // tokens back), three of each at most.
    int seen[3][3];
    int count[3] = {0, 0, 0};
    for (int t = 0; t <= g_nLastToken && t < kGramitSentenceWords; ++t) {
        for (int w = 0; w < 3; ++w) {
            int kept = 0;
            for (int i = 0; i < count[w]; ++i)
                if (seen[w][i] >= t - 4) seen[w][kept++] = seen[w][i];
            count[w] = kept;
        }
        const BYTE kind = GramitRuleClass(t);
        int w = -1;
        if ((kind == 6 || kind == 8) && GramitRuleLength(t) == 3 && Is(t, "che")) w = 0;
        else if (kind == 2 && Is(t, "per")) w = 1;
        else if (kind == 2 && Is(t, "di")) w = 2;
        if (w < 0) continue;
        if (count[w] == 3) count[w] = 2;
        seen[w][count[w]++] = t;
        if (count[w] < 3) continue;
        count[w] = 0;
        if (Report(15, w == 0 ? 2905 : 2906, w == 0 ? 157 : 156, t, t, "[]")) return;
    }
}

void GramitCheckCourtesyForms()
{
    int form = 0;
    for (int t = 0; t <= g_nLastToken && t < kGramitSentenceWords; ++t) {
        if (GramitRuleSwitch(13) != 1) continue;
        const char* word = GramitRuleText(t);
        const char first = GramitRuleWritten(t)[0];
        int now = 0;
        if (GramitRuleClass(t) == 8) {
            const BYTE letter = GramitRuleByte(t, 4);
            if (letter == 'p' && StartsWith(word, "vi") && first == 'V') now = 5;
            else if (letter == 't' && StartsWith(word, "le") && first == 'L') now = 3;
            else if (letter == 's' && StartsWith(word, "voi") && first == 'V') now = 5;
            else if (letter == 's' && StartsWith(word, "lei") && first == 'L') now = 3;
        } else if (GramitRuleClass(t) == 5 && GramitRuleByte(t, 9) == 'S') {
            char lemma[64], clitic[8];
            GramitRuleString(t, 10, lemma, sizeof lemma);
            // The clitic string starts after the lemma and its terminator, at byte 11 plus the
            // lemma's length; only a capitalised Vi or Le counts.
            GramitRuleString(t, 11 + static_cast<int>(std::strlen(lemma)), clitic, sizeof clitic);
            if (std::strncmp(clitic, "Vi", 2) == 0) now = 5;
            else if (std::strncmp(clitic, "Le", 2) == 0) now = 3;
        }
        if (!now) continue;
        // Only a switch between the two kinds is reported, at the switching token: "Lei ... Vi" is
        // reported at Vi, and the new kind becomes the reference.
        const bool changed = form && now != form;
        form = now;
        if (changed && Report(13, 2907, 158, t, t, "[]")) return;
    }
}
