// Pass B's second-stage rules on pronouns, negations and comparatives:
// GramitRuleClitics, GramitRuleQualeAgreement (group 38),
// GramitRuleDoubleNegation (group 32) and GramitRuleComparative (group 40).
#include <cstdio>
#include <cstring>

#include "GramitArticles.h"
#include "GramitChecks.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTemplates.h"
#include "GramitTextServices.h"

namespace {

BYTE Cls(int t) { return GramitRuleClass(t); }
BYTE At(int t, int k) { return GramitRuleByte(t, k); }
BYTE Sign(int t) { return GramitRuleSign(t); }
const char* Text(int t) { return GramitRuleText(t); }
bool Key(int t, int n) { return GramitRuleIsKey(t, n) != 0; }
// The last token is clamped to the sentence's capacity. A negative value passes through, and the
// loops below then run no times.
int Last() { return g_nLastToken < kGramitSentenceWords ? g_nLastToken : kGramitSentenceWords - 1; }
// Byte 7 must be checked for nonzero first, because strchr finds the terminator when asked for 0,
// so a token with no mood would match every list.
bool Mood(int t, const char* moods) { return At(t, 7) && std::strchr(moods, At(t, 7)) != nullptr; }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

// The text is appended only when all of it and its terminator fit in room; otherwise out is left
// unchanged, with no partial copy.
void Append(char* out, size_t room, const char* text)
{
    const size_t n = std::strlen(out), m = std::strlen(text);
    if (n + m + 1 <= room) std::memcpy(out + n, text, m + 1);
}
// The texts as written of the entries first to last (entries, inclusive).
void Written(char* out, size_t room, short first, short last)
{
    // A negative first yields nothing, and missing entries in the range are skipped.
    for (short e = first; e >= 0 && e <= last; ++e)
        if (GramitItemExists(e)) Append(out, room, GramitWordWritten(e));
}

// Sets the globals read by GramitApplyRules and GramitReportCheck. Token positions are mapped to
// entries, first also becomes the first match and last the report cursor, and pattern is cut to
// g_szCorrection's size.
void Describe(BYTE group, WORD number, WORD message, const char* pattern, int first, int last, int focus)
{
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", pattern);
    g_nSpanFirst = g_nFirstMatch = GramitRuleEntry(first);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(last);
    g_nFocusWord = GramitRuleEntry(focus);
}

}  // namespace

// Checks each class-8 token with four independent tests. Every hit reports at once through
// GramitApplyRules, so one pronoun can give several reports and the loop never stops early.
void GramitRuleClitics()
{
    const int last = Last();
    for (int w = 0; w <= last; ++w) {
        if (Cls(w) != 8) continue;
        const char* text = Text(w);
        const BYTE type = At(w, 4);
        char pattern[16];
        // 1. A pronoun after a simple preposition: its stressed form. Esso,
        // essa, essi, esse are stressed forms of a thing (a esso, con essi).
        if (Cls(w - 1) == 2 && At(w - 1, 3) == 's' && (type == 's' || type == 'p') &&
            std::strncmp(text, "ess", 3) != 0 &&
            !(Key(w, 21) && GramitRuleLength(w + 1) == 6 && std::strncmp(Text(w + 1), "stess", 5) == 0)) {
            const char* form = nullptr;
            // Byte 3 is the person, '1' to '6'; for example, a person-'1' token after such a
            // preposition proposes "[me]". For person 3, a text starting with 's' gets the first
            // form. A text whose second letter is 's' gets lui or lei, chosen by whether byte 2 is
            // 0x80 or above. Any other person-3 text proposes nothing.
            switch (At(w, 3)) {
            case '1': form = "me"; break;
            case '2': form = "te"; break;
            case '3':
                if (text[0] == 's') form = "s\xE9";
                else if (text[0] && text[1] == 's') form = At(w, 2) >= 0x80 ? "lui" : "lei";
                break;
            case '4': form = "noi"; break;
            case '5': form = "voi"; break;
            case '6': form = "loro"; break;
            default: break;
            }
            if (form) {
                std::snprintf(pattern, sizeof pattern, "[%s]", form);
                Describe(38, 2638, 204, pattern, w, w, w);
                GramitApplyRules();
            }
        }
        // 2. A subject form next to a verb of its person.
        bool reported = false;
        if (type == 'v') {
            int p = w - 1;
            // One class-7 token, or one class-6 token with byte 2 'c', between the verb and the
            // pronoun is skipped.
            if (Cls(p) == 7 || (Cls(p) == 6 && At(p, 2) == 'c')) --p;
            bool back = p >= 0 && Sign(p) == 0 && Cls(p) == 5 && Mood(p, "ICNMP");
            // For a participle with byte 6 'V', the test steps back to the token before it, or two
            // tokens when a class-7 token lies between. That token's byte 2 is then compared with
            // the pronoun's person. Any other participle ends the backward test.
            if (back && At(p, 7) == 'P') {
                if (At(p, 6) == 'V') p = Cls(p - 1) == 7 ? p - 2 : p - 1;
                else back = false;
            }
            if (back && p >= 0 && At(p, 2) == At(w, 3)) {
                reported = true;
            } else {
                // Otherwise the verb after the pronoun is tried, skipping one class-7 token that
                // is not keyed 32.
                const int q = Cls(w + 1) == 7 && !Key(w + 1, 32) ? w + 2 : w + 1;
                if (q <= last && Cls(q) == 5 && !Mood(q, "FP") && Cls(w - 1) != 2 && Cls(w - 1) != 6 && Sign(w) == 0) {
                    const BYTE c = Cls(w - 1);
                    // After a verb of mood 'F', or after a noun with bit 0 of byte 1 set, the form
                    // is reported only when the following verb's byte 2 is '1'.
                    if (c == 5 && At(w - 1, 7) == 'F') reported = At(q, 2) == '1';
                    else if (c == 3 && (At(w - 1, 1) & 0x01)) reported = At(q, 2) == '1';
                    else reported = true;
                }
            }
            if (reported) {
                // Texts starting with 'm' propose io or mi, and all others propose tu or ti.
                Describe(38, 2621, 180, text[0] == 'm' ? "[io|mi]" : "[tu|ti]", w, w, w);
                GramitApplyRules();
            }
        }
        // 3. A two-letter stressed form before a verb.
        if ((type != 'v' || reported) && !Key(w, 32) && Cls(w - 1) != 2 && Cls(w + 1) == 5 && !Mood(w + 1, "FGP") &&
            GramitRuleLength(w) == 2 && text[1] == 'e' && (type == 'p' || type == 'v')) {
            std::snprintf(pattern, sizeof pattern, "[%ci]", text[0]);
            Describe(38, 2639, 180, pattern, w, w, w);
            GramitApplyRules();
        }
        // 4. A two-letter form before a second clitic.
        if (((Cls(w + 1) == 8 && At(w + 1, 4) == 't') || Key(w + 1, 32)) && GramitRuleLength(w) == 2 && text[1] == 'i' &&
            type == 'p') {
            std::snprintf(pattern, sizeof pattern, "[%ce]", text[0]);
            Describe(38, 2622, 180, pattern, w, w, w);
            GramitApplyRules();
        }
    }
}

// Finds a token keyed 16 or 17 whose article disagrees with the noun it refers back to, and
// proposes the article that agrees. The rule stops at the first GramitReportCheck that returns
// nonzero.
void GramitRuleQualeAgreement()
{
    // Holds the candidate noun token at each parenthesis depth, 0 to 9, or -1 when there is none.
    int slot[10];
    for (int& s : slot) s = -1;
    int depth = 0, lastComplement = -1;
    const int last = Last();
    for (int w = 0; w <= last; ++w) {
        // Punctuation before the word, and any verb, clear the candidate at the current depth
        // before a preceding parenthesis changes the depth.
        if (w > 0 && (Sign(w - 1) == ';' || Sign(w - 1) == ':' || Sign(w - 1) == ',')) slot[depth] = -1;
        if (Cls(w) == 5) slot[depth] = -1;
        if (w > 0 && Sign(w - 1) == '(' && depth < 9) ++depth;
        else if (w > 0 && Sign(w - 1) == ')' && depth > 0) --depth;
        // Nouns after a preposition that does not start with 'd' are skipped and do not become
        // candidates.
        if (Cls(w) == 3 && !(Cls(w - 1) == 2 && Text(w - 1)[0] != 'd')) {
            const bool complement =
                Cls(w - 1) == 2 || (w > 1 && Cls(w - 1) == 1 && Text(w - 1)[0] == 'd' && Cls(w - 2) == 2);
            if (!complement) {
                slot[depth] = w;
                lastComplement = -1;
            } else if (!(lastComplement >= 0 && w - lastComplement >= 4)) {
                slot[depth] = lastComplement = w;
            }
            continue;
        }
        if (!(Key(w, 16) || Key(w, 17)) || slot[depth] < 0) continue;
        const int s = slot[depth];
        // The keyed word needs an article directly before it, and without one the candidate is
        // dropped.
        if (Cls(w - 1) != 1) {
            slot[depth] = -1;
            continue;
        }
        const BYTE gs = At(s, 2) & 0xCC;
        if (GramitCodesAgree(gs, At(w - 1, 2) & 0xCC) && GramitCodesAgree(gs, At(w, 2) & 0xCC)) continue;
        const char* article = GramitRuleWritten(w - 1);
        char proposed[32] = "";
        // Masking with 0xDF upper-cases an ASCII letter, so 'u' or 'U' selects the indefinite
        // article.
        if ((article[0] & 0xDF) == 'U') GramitIndefiniteArticle(gs, Text(w), proposed);
        else GramitDefiniteArticle(gs, Text(w), proposed);
        // Capitals are copied from the article: the first letter only, or every letter when the
        // article's second letter is also a capital.
        if (Upper(article[0])) {
            const bool all = Upper(article[1]);
            for (char* p = proposed; *p; ++p)
                if ((p == proposed || all) && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
        }
        char pattern[kGramitCorrectionSize] = "[";
        Append(pattern, sizeof pattern, proposed);
        // The text between the article and the keyed word is carried over as written. Eight bytes
        // are kept free for the closing word and its bracket.
        Written(pattern, sizeof pattern - 8, static_cast<short>(GramitRuleEntry(w - 1) + 1),
                static_cast<short>(GramitRuleEntry(w) - 1));
        Append(pattern, sizeof pattern, gs & 0x04 ? "quali]" : "quale]");
        Describe(38, 2511, 188, pattern, w - 1, w, s);
        g_bNoCaseAdjust = 1;  // the article's capitals are the rule's
        if (GramitReportCheck()) return;
    }
}

// Reports three cases of negation and stops at the first GramitReportCheck that returns nonzero.
// lastVerb, lastNon and lastNegative hold the latest token of each kind in the current clause.
void GramitRuleDoubleNegation()
{
    const int last = Last();
    if (last < 0 || Sign(last) == '?' || Sign(last) == '!') return;
    int lastVerb = -1, lastNon = -1, lastNegative = -1;
    char pattern[kGramitCorrectionSize];
    for (int w = 0; w <= last; ++w) {
        if (Key(w, 3) || Key(w, 20)) {
            const int d = w - lastNegative;
            lastNon = w;
            if (lastNegative >= 0 && (d == 1 || (d == 2 && Cls(w - 1) == 7))) {
                // A: "non" after a negative word; the proposal drops it.
                std::strcpy(pattern, "[");
                Written(pattern, sizeof pattern - 2, GramitRuleEntry(lastNegative),
                        static_cast<short>(GramitRuleEntry(w) - 1));
                size_t n = std::strlen(pattern);
                while (n > 1 && pattern[n - 1] == ' ') pattern[--n] = 0;
                Append(pattern, sizeof pattern, "]");
                Describe(32, 2515, 185, pattern, lastNegative, w, w);
                if (GramitReportCheck()) return;
            }
            continue;
        }
        const BYTE s = Sign(w);
        if (s == ':' || s == ';' || s == '(' || s == ')') {
            // Colons, semicolons and parentheses start a new clause, so all three positions are
            // forgotten.
            lastVerb = lastNon = lastNegative = -1;
            continue;
        }
        if (Cls(w) == 5) {
            lastVerb = w;
            continue;
        }
        if (!(Key(w, 0) || Key(w, 1) || Key(w, 2) || Key(w, 46))) continue;
        // A negative word after an article, or after a preposition with byte 3 'a', is not
        // counted.
        if (w > 0 && (Cls(w - 1) == 1 || (Cls(w - 1) == 2 && At(w - 1, 3) == 'a'))) continue;
        const int dNon = w - lastNon, dVerb = w - lastVerb;
        lastNegative = w;
        if (lastVerb < 0) {
            if (lastNon >= 0 && (dNon == 1 || (dNon == 2 && Cls(w - 1) == 7))) {
                // B1: "non" before a negative word with no verb yet.
                std::strcpy(pattern, "[");
                char words[kGramitCorrectionSize] = "";
                Written(words, sizeof words - 2, static_cast<short>(GramitRuleEntry(lastNon) + 1), GramitRuleEntry(w));
                const char* from = words;
                while (*from == ' ') ++from;
                Append(pattern, sizeof pattern - 1, from);
                Append(pattern, sizeof pattern, "]");
                Describe(32, 2515, 185, pattern, lastNon, w, w);
                if (GramitReportCheck()) return;
            }
            continue;
        }
        if (!(dVerb == 1 || (dVerb == 2 && Cls(w - 1) == 7))) continue;
        // There is no report when lastNon lies within three tokens of the verb on either side.
        if (lastNon >= 0 && (lastNon - lastVerb <= 3 && lastVerb - lastNon <= 3)) continue;
        int v = lastVerb;
        // A verb with byte 6 'V' is traced back to the nearest token with byte 6 'C', which also
        // becomes lastVerb.
        if (At(v, 6) == 'V')
            for (int x = v; x >= 0; --x)
                if (At(x, 6) == 'C') {
                    v = lastVerb = x;
                    break;
                }
        if (lastNon >= 0 && (v == lastNon + 1 || (v == lastNon + 2 && Cls(lastNon + 1) == 8))) continue;
        // B2: "non" missing before the verb (and its clitic).
        int first = v;
        std::strcpy(pattern, "[non ");
        if (v >= 1 && Cls(v - 1) == 8 && (At(v - 1, 4) == 'p' || At(v - 1, 4) == 't')) {
            first = v - 1;
            Written(pattern, sizeof pattern - 2, GramitRuleEntry(v - 1), static_cast<short>(GramitRuleEntry(v) - 1));
        }
        Append(pattern, sizeof pattern - 2, GramitRuleWritten(v));
        Append(pattern, sizeof pattern, "]");
        // The capital moves to the inserted word, so "[non Ho]" becomes "[Non ho]", unless the
        // first token is a noun.
        if (Upper(pattern[5]) && Cls(first) != 3) {
            pattern[5] = static_cast<char>(pattern[5] + 32);
            pattern[1] = 'N';
        }
        Describe(32, 2515, 184, pattern, first, v, w);
        if (GramitReportCheck()) return;
    }
}

// Proposes "che" or "di" (or di joined with an article) for the second term of a comparison opened
// by a token keyed 4 or 9 and followed by a class-4 token. The rule stops at the first
// GramitReportCheck that returns nonzero.
void GramitRuleComparative()
{
    const int last = Last();
    if (last < 1) return;
    for (int i = 0; i < last; ++i) {
        if (!(Key(i, 4) || Key(i, 9)) || i + 1 >= last || Cls(i + 1) != 4) continue;
        int k = last;
        bool interrupted = false;
        // k becomes the first class-2 token starting with 'd', or the first token keyed 7, and
        // otherwise stays at the last token. Any of the following before it skips the pair: a
        // comma, a class-7 token whose byte 2 is not 'l', or a verb whose mood is not F, P or G.
        for (int j = i + 1; j < last; ++j) {
            if ((Cls(j) == 2 && Text(j)[0] == 'd') || Key(j, 7)) {
                k = j;
                break;
            }
            if (Sign(j) == ',' || (Cls(j) == 7 && At(j, 2) != 'l') || (Cls(j) == 5 && !Mood(j, "FPG")))
                interrupted = true;
        }
        if (interrupted) continue;
        const BYTE c = Cls(k + 1);
        // An adjective before its noun opens a noun term, which takes di
        // (più giovane di sua sorella); so does a number (più piccolo di
        // dieci).
        const bool che = c == 5 || (c == 4 && At(k + 1, 3) != 'n' && At(k + 1, 3) != 'c' && Cls(k + 2) != 3) ||
                         (c == 2 && (Cls(k + 2) == 3 || Cls(k + 2) == 8));
        if (che && Key(k, 6) && !Key(k + 1, 8)) {
            Describe(40, 2520, 186, "[che]", k, k, i + 1);
            if (GramitReportCheck()) return;
            continue;
        }
        if (!Key(k, 7)) continue;
        const char* next = Text(k + 1);
        const size_t n = std::strlen(next);
        const bool pronoun = c == 8 && !(n >= 4 && next[3] == 'r') && !(n >= 3 && next[2] == 'p');
        const bool article = c == 1 && (Cls(k + 2) == 3 || (Cls(k + 2) == 4 && Cls(k + 3) == 3));
        // A possessive and its noun, ending the sentence's comparison (più
        // giovane che sua sorella): a noun term, as after an article.
        const bool possessive = c == 4 && At(k + 1, 3) == 'p' && Cls(k + 2) == 3 && Cls(k + 3) != 5;
        if (!(Key(k + 1, 8) || c == 3 || pronoun || article || possessive)) continue;
        if (c == 1) {
            char joined[32] = "", pattern[40];
            GramitArticulatedPreposition("di", next, joined);
            std::snprintf(pattern, sizeof pattern, "[%s]", joined);
            Describe(40, 2520, 187, pattern, k, k + 1, i + 1);
        } else {
            Describe(40, 2520, 187, "[di]", k, k, i + 1);
        }
        if (GramitReportCheck()) return;
    }
}
