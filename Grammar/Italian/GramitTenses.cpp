/*
 * Runs the clause-level rules over each segment of the sentence's clauses. These cover a missing
 * comma before a main clause (2615), a main clause's tense against the first one (2616, 2652), a
 * segment without a main clause (2617), clauses run together (2618), and the tense and mood of 'S'
 * and 'R' clauses against a governing main clause (2619, 2620). GramitClauseRules hands each
 * segment to Segment, which stores each main clause's requirement ('n', 's' or 'b') from
 * Requirement in s_aMain and then runs TenseChecks clause by clause. Every report is passed
 * through the g_n* globals and g_szCorrection to GramitApplyRules. The three exported helpers
 * build or search the "[alt|alt|]" list in g_szCorrection that a report carries.
 */
#include "GramitTenses.h"

#include <cstdio>
#include <cstring>

#include "GramitClauses.h"
#include "GramitConjugation.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitState.h"
#include "GramitTokenizer.h"

namespace {

// Short wrappers over the GramitRule accessors: t is a token index and k a byte position, except
// in Verb and Subordinate, where k is a clause index.
BYTE Cls(int t) { return GramitRuleClass(t); }
BYTE At(int t, int k) { return GramitRuleByte(t, k); }
BYTE Sign(int t) { return GramitRuleSign(t); }
const char* Text(int t) { return GramitRuleText(t); }
bool Key(int t, int n) { return GramitRuleIsKey(t, n) != 0; }
int Verb(int k) { return g_aClauseVerb[k]; }
bool Subordinate(int k) { return g_aClauseKind[k] == 'S' || g_aClauseKind[k] == 'R'; }
// Reads string field 10 of token t into out, bounded by room; the code below treats it as the
// verb's infinitive.
void Infinitive(int t, char* out, int room) { GramitRuleString(t, 10, out, room); }

// The word an opener names, or -1.
int OpenerWord(WORD op)
{
    // Openers below kGramitOpenerAdjacent are token indices, and those from kGramitOpenerRelative
    // up are a token index offset by that constant; the band between names no word, so it gives
    // -1.
    if (op < kGramitOpenerAdjacent) return op;
    if (op >= kGramitOpenerRelative) return op - kGramitOpenerRelative;
    return -1;
}

// Fills every report global from its arguments and applies the report. A null pattern keeps
// whatever g_szCorrection already holds, which lets TenseReport pass along the alternatives it
// built.
void Report(BYTE group, WORD number, WORD message, int firstWord, int lastWord, const char* pattern)
{
    g_nRuleGroup = group;
    g_nRuleNumber = number;
    g_nMessageIndex = message;
    if (pattern) std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", pattern);
    g_nSpanFirst = g_nFirstMatch = GramitRuleEntry(firstWord);
    g_nSpanLast = g_nReportCursor = g_nFocusWord = GramitRuleEntry(lastWord);
    GramitApplyRules();
}

// The last word of clause k's verb group: its participle when the finite
// verb is an auxiliary.
int GroupEnd(int v)
{
    // Only an auxiliary ('C' in byte 6) extends the group, to a class-5 token right after it or
    // after one class-7 token; otherwise the finite verb ends it.
    if (At(v, 6) != 'C') return v;
    if (Cls(v + 1) == 5) return v + 1;
    if (Cls(v + 1) == 7 && Cls(v + 2) == 5) return v + 2;
    return v;
}

// What stage 2 knows of a main clause.
struct Main {
    // requirement is one of Requirement's results ('n', 's' or 'b'), and 'n' until Segment sets
    // it.
    char requirement = 'n';
    bool essere = false;
};
Main s_aMain[kGramitMaxClauses];
// Holds the essere flag of the main clause Requirement examined last; Segment reads it for
// relative openers.
bool s_bEssere;

// For an auxiliary, the first class-5 token with 'V' in byte 6 among the next four tokens, never
// past g_nLastToken; otherwise v itself.
int Lexical(int v)
{
    if (At(v, 6) == 'C')
        for (int i = v + 1; i <= v + 4 && i <= g_nLastToken; ++i)
            if (Cls(i) == 5 && At(i, 6) == 'V') return i;
    return v;
}

bool Is(int t, const char* text) { return std::strcmp(Text(t), text) == 0; }

// A conjunction after which a clause takes the subjunctive (sebbene,
// purché, qualora, a meno che, nel caso che): either mood passes.
bool SubjunctiveOpener(int op)
{
    // A negative op means the clause has no opener word.
    if (op < 0) return false;
    static const char* const kWords[] = {"bench\xE9", "sebbene", "purch\xE9", "qualora", "affinch\xE9", "nonostante",
                                         "malgrado"};
    for (const char* word : kWords)
        if (Is(op, word)) return true;
    // Compounds with "che" look one word back (prima, senza) or two words back (a meno, a patto, a
    // condizione, nel caso); the op checks keep those indices nonnegative.
    if (!Is(op, "che") || op < 1) return false;
    if (Is(op - 1, "prima") || Is(op - 1, "senza")) return true;
    if (op < 2) return false;
    return (Is(op - 2, "a") && (Is(op - 1, "meno") || Is(op - 1, "patto") || Is(op - 1, "condizione"))) ||
           (Is(op - 2, "nel") && Is(op - 1, "caso"));
}

// Derives what main clause m asks of the clauses it governs: 's', 'b' (either mood passes) or 'n'.
// G (byte 4) and B (bit 8 of byte 5) come from the lexical verb, or from an infinitive that
// follows it. These are then tested against the nearest 'S' or 'R' clause after m in the segment,
// or, when there is none, against the nearest 'S' clause before m.
char Requirement(int m, int segmentLast)
{
    const int v = Verb(m);
    const int L = Lexical(v);
    // The essere flag needs 'A' in byte 6 and 'e' in byte 3 of the lexical verb.
    const bool essere = At(L, 6) == 'A' && At(L, 3) == 'e';
    const bool aux16 = At(v, 6) == 'C' && (At(v, 5) & 16);
    BYTE G = At(L, 4);
    bool B = (At(L, 5) & 8) != 0;
    int after = L + 1;
    // With bit 64 of byte 5 set, an infinitive (byte 7 'F') right after the verb, or after one
    // class-7 token, supplies G and B and moves after past itself.
    if (At(L, 5) & 64) {
        int n = L + 1;
        if (Cls(n) == 7) ++n;
        if (Cls(n) == 5 && At(n, 7) == 'F') {
            G = At(n, 4);
            B = (At(n, 5) & 8) != 0;
            after = n + 1;
        }
    }
    // Both stores happen before any return, so every call leaves s_bEssere describing clause m.
    s_aMain[m].essere = s_bEssere = essere;
    const BYTE ownG = G;
    int sub = -1;
    for (int k = m + 1; k <= segmentLast; ++k)
        if (Subordinate(k)) {
            sub = k;
            break;
        }
    // Only the nearest preceding 'S' clause decides, and the loop stops at it even when it sets
    // nothing. One without an opener word stops the search with 'n'.
    if (sub < 0) {
        char r = 'n';
        for (int k = m - 1; k >= 0; --k) {
            if (g_aClauseKind[k] != 'S') continue;
            const int op = OpenerWord(g_aClauseOpener[k]);
            if (op < 0) break;
            if (SubjunctiveOpener(op)) return 'b';
            if (G == 's') {
                if (Key(op, 7)) r = 's';
                else if (At(op, 2) == 'v') r = 'b';
            }
            if (B) {
                if (Key(op, 7) || At(op, 2) == 'v') r = 'b';
                // A 'b' narrows to 's' when the auxiliary has bit 16 in byte 5, or when the token
                // before the verb is a class-7 key-3 word and the clause takes essere.
                if (r == 'b' && (aux16 || (Cls(v - 1) == 7 && Key(v - 1, 3) && essere))) r = 's';
            }
            break;
        }
        return r;
    }
    // The raw value is kept because the adjacent marker is tested below, and OpenerWord turns that
    // marker into -1.
    const WORD rawOpener = g_aClauseOpener[sub];
    const int op = OpenerWord(rawOpener);
    if (SubjunctiveOpener(op)) return 'b';
    // An indirect question takes either mood (non so dove sia).
    if (op > 0 && Cls(op - 1) == 5 && (Is(op, "dove") || Is(op, "come") || Is(op, "cosa"))) return 'b';
    bool adjectiveFlag = false, fromInfinitive = false;
    // Tokens between m's verb and the subordinate's verb can take over government, and the last
    // match wins. One case is a class-4 word with bit 4 in byte 1, not after a class-3 token, that
    // sits right before a key-7 opener. The other is a class-5 'F' or 'G' form, which also records
    // whether G came from an infinitive.
    for (int i = v + 1; i < Verb(sub); ++i) {
        if (Cls(i) == 4 && Cls(i - 1) != 3 && (At(i, 1) & 4) && Key(i + 1, 7) && op == i + 1) {
            B = true;
            after = i + 1;
            adjectiveFlag = true;
        } else if (Cls(i) == 5 && (At(i, 7) == 'F' || At(i, 7) == 'G')) {
            G = At(i, 4);
            B = (At(i, 5) & 8) != 0;
            after = i + 1;
            fromInfinitive = G == 's';
        }
    }
    if (G == 's' || B || ownG == 's') {
        bool adjacent = false;
        // Adjacency is tested only for word openers. After a class-2 token with 's' in byte 3, it
        // needs an optional class-4 token, then a class-3 token with 0x88 in byte 2 directly
        // before the opener. Otherwise every token from after up to the opener must be class 7, 4
        // or 6; for example, with after = 10 and op = 12, tokens 10 and 11 both being class 7 make
        // it adjacent.
        if (rawOpener < kGramitOpenerAdjacent || rawOpener >= kGramitOpenerRelative) {
            if (Cls(after) == 2 && At(after, 3) == 's') {
                int x = after + 1;
                if (Cls(x) == 4) ++x;
                adjacent = Cls(x) == 3 && At(x, 2) == 0x88 && x + 1 == op;
            } else {
                adjacent = true;
                for (int i = after; i < op; ++i)
                    if (Cls(i) != 7 && Cls(i) != 4 && Cls(i) != 6) adjacent = false;
            }
        }
        if (adjectiveFlag) adjacent = true;
        char r = 'n';
        // The adjacent marker is consumed: clause sub's opener is rewritten to kGramitOpenerNone,
        // so later reads of it no longer see the marker, and the requirement is 's'.
        if (rawOpener == kGramitOpenerAdjacent) {
            g_aClauseOpener[sub] = kGramitOpenerNone;
            r = 's';
        } else if (G == 's') {
            if (adjacent) {
                if (op >= 0 && (Key(op, 7) || Key(op, 21))) r = 's';
            } else if (fromInfinitive && op >= 0 && Key(op, 7)) {
                r = 'b';
            }
            if (op >= 0 && At(op, 2) == 'v') r = 'b';
        } else if (!adjacent) {
            if (op >= 0 && At(op, 2) == 'v') r = 'b';
        } else if (essere && op >= 0 && Key(op, 7) && Cls(op - 1) == 4 && (At(op - 1, 1) & 4)) {
            r = 's';
        } else if (op >= 0 && (Key(op, 7) || std::strcmp(Text(op), "se") == 0 || At(op, 2) == 'v')) {
            r = 'b';
        } else if (Cls(v - 1) == 7 && Key(v - 1, 3)) {
            r = 'b';
        } else {
            r = adjectiveFlag ? 'b' : 'n';
        }
        return r;
    }
    // No government applied: "si" (class 8) before a verb whose person digit is 3 or 6 gives 'b'.
    if (Cls(v - 1) == 8 && std::strcmp(Text(v - 1), "si") == 0 && (At(v, 2) == '3' || At(v, 2) == '6')) return 'b';
    const int nextOp = m + 1 < g_nClauseCount ? OpenerWord(g_aClauseOpener[m + 1]) : -1;
    // When m is the segment's last clause, or the next clause has no key-7 opener word, the verb's
    // own G byte is the answer.
    if (m == segmentLast || nextOp < 0 || !Key(nextOp, 7)) return static_cast<char>(G);
    const int before = nextOp - 1;
    // fa sì che: either mood.
    if ((Cls(before) == 6 && At(before, 2) == 's') || (Cls(before) == 7 && At(before, 2) == 't') ||
        (Cls(before) == 7 && std::strcmp(Text(before), "s\xEC") == 0) ||
        (Cls(before) == 3 && (At(before, 2) & 12) == 8 && Cls(before - 1) == 2 && std::strcmp(Text(before - 1), "in") == 0))
        return 'b';
    return static_cast<char>(G);
}

// Rule 2615 over the segment from clause f to clause last.
void MissingComma(int f, int last)
{
    int main = -1;
    if (f + 1 <= last && Subordinate(f) && g_aClauseKind[f + 1] == 'C' && !g_aClauseComma[f + 1]) main = f + 1;
    else if (f + 2 <= last && Subordinate(f) && Subordinate(f + 1) && g_aClauseKind[f + 2] == 'C' &&
             !g_aClauseComma[f + 2])
        main = f + 2;
    if (main < 0) return;
    // A relative clause on the noun or pronoun that is the main clause's
    // subject takes no comma before its verb (le regole che riguardano l'uso
    // degli alias possono ..., quelle che iniziano con ... vengono ...).
    if (main == f + 1 && g_aClauseOpener[f] >= kGramitOpenerRelative) {
        const int op = OpenerWord(g_aClauseOpener[f]);
        if (op > 0 && (Cls(op - 1) == 3 || Cls(op - 1) == 4 || Cls(op - 1) == 8)) return;
    }
    const int prev = Verb(main - 1), v = Verb(main);
    // A clause joined by e or o to the subordinate before it goes on with it
    // (se piove e la porta è chiusa, ...): no comma between them.
    for (int i = prev + 1; i < v; ++i) {
        if (Sign(i) == ',') return;
        if (Cls(i) == 6 && (std::strcmp(Text(i), "e") == 0 || std::strcmp(Text(i), "ed") == 0 ||
                            std::strcmp(Text(i), "o") == 0 || std::strcmp(Text(i), "oppure") == 0))
            return;
    }
    if (GramitRuleSwitch(36) != 1) return;
    // Needs the first two verbs far enough apart. Example: verbs at tokens 2 and 6 differ by 4,
    // which is enough for an 'R' clause (over 3) but not for an 'S' clause (over 4).
    if (Verb(f + 1) - Verb(f) <= (g_aClauseKind[f] == 'R' ? 3 : 4)) return;
    int insert = -1;
    bool nounSeen = false;
    // Walks back from the token before the main verb and stops at the first position found.
    // Class-8 words back up over a class-8 pair. A class-3 word after a class-1 word moves to the
    // nearest earlier class-3 token. Class 1 or 3 is taken on its second sighting unless a class-2
    // word precedes it.
    for (int i = v - 1; i > prev && insert < 0; --i) {
        const BYTE c = Cls(i);
        if (c == 8) {
            if ((i == prev + 1 && At(i, 4) == 'a') || Cls(i - 1) == 2) insert = i;
            else insert = Cls(i - 1) == 8 ? i - 2 : i - 1;
        } else if (c == 3 && (Cls(i - 1) == 1 || Cls(i - 2) == 1)) {
            insert = i;
            for (int j = i - 1; j > prev; --j)
                if (Cls(j) == 3) {
                    insert = j;
                    break;
                }
        } else if (c == 1 || c == 3) {
            if (Cls(i - 1) == 2 || (Cls(i - 1) == 4 && Cls(i - 2) <= 2)) insert = i;
            else if (!nounSeen) nounSeen = true;
            else insert = i - 1;
        } else if (c == 7) {
            if (Cls(i - 1) == 3) insert = i - 1;
            else if (Cls(i - 1) == 8 && i > 1) insert = i - 2;
            else insert = i;
        } else {
            insert = i;
        }
    }
    // A position at token 0, or not past the previous verb, gives no report.
    if (insert <= 0 || insert <= prev) return;
    // Moves onto a following class-3 token whose byte 2 has low bits equal to 1.
    if (Cls(insert + 1) == 3 && (At(insert + 1, 2) & 3) == 1) ++insert;
    char pattern[80];
    // The 60-character cap keeps the pattern inside 80 bytes; for a word w the pattern is "[w,]".
    std::snprintf(pattern, sizeof pattern, "[%.60s,]", Text(insert));
    Report(36, 2615, 162, insert, insert, pattern);
}

// Table lookups: accepted codes and proposals.
struct Row {
    BYTE m;
    const char* accepted;
    const char* proposed;
};
// A zero code never matches, although strchr would find the list's terminator for it.
bool In(const char* list, BYTE code) { return list && std::strchr(list, static_cast<char>(code)) != nullptr && code; }

// Rows for main codes from 0x80 up, searched by Indicative: the subordinate codes each accepts,
// and the codes proposed when none matches.
const Row kTable1[] = {
    {0x80, "\x80\x86\x81\x82\x84\x20", "\x80\x81\x82\x84\x86\x20"},
    {0x81, "\x84\x85\x21\x80\x81\x86\x20\x41", "\x81\x80\x84\x85\x86\x20"},
    {0x82, "\x82\x84\x21\x83\x85", "\x82\x83\x84\x85\x21"},
    {0x84, "\x84\x85\x21\x82\x81", "\x84\x85\x82\x81\x21"},
    {0x85, "\x84\x85\x21\x80", "\x85\x84\x80\x21"},
    {0x86, "\x86\x87\x81\x82\x80", "\x86\x87\x82\x80\x81"},
};
// The same for the main codes below 0x80 that have a row.
const Row kTable2[] = {
    {0x40, "\x41\x44\x45\x21", "\x44\x45\x21"},
    {0x41, "\x44\x45\x41\x21", "\x41\x44\x45\x21"},
    {0x20, "\x44\x45\x81\x80", "\x44\x45\x80\x81"},
};
// Linear search; null when m has no row.
const Row* Find(const Row* rows, size_t n, BYTE m)
{
    for (size_t i = 0; i < n; ++i)
        if (rows[i].m == m) return &rows[i];
    return nullptr;
}

// False while g_szCorrection holds "[]" or "[", meaning no alternatives have been built yet.
bool Filled() { return !(std::strcmp(g_szCorrection, "[]") == 0 || std::strcmp(g_szCorrection, "[") == 0); }

// Rules 2619 and 2620 on clause c.
void TenseReport(int c, WORD number, const char* proposed, bool finiteOnly)
{
    const int v = Verb(c);
    const int end = finiteOnly ? v : GroupEnd(v);
    const BYTE S = g_aClauseCode[c];
    // Set before the alternatives are built, because GramitTenseAlternatives compares the group
    // end's entry with g_nSpanFirst + 4.
    g_nSpanFirst = GramitRuleEntry(v);
    if (!Filled()) {
        // Builds alternatives only when the check left none, from the lexical verb's infinitive
        // and the finite verb's person digit.
        Infinitive(Lexical(v), g_szScratch, sizeof g_szScratch);
        GramitTenseAlternatives(static_cast<int>(std::strlen(proposed)), reinterpret_cast<const BYTE*>(proposed),
                                At(v, 2) - '0', g_szScratch, end);
    }
    // For codes 0x82 and 0x83, a verb that already reads as one of the proposals is not reported.
    if ((S == 0x82 || S == 0x83) && GramitWordInAlternatives(v)) return;
    // The null pattern keeps the alternatives just built.
    Report(41, number, 160, v, end, nullptr);
}

// The result of Table3 or Table4: whether the clause's code passes, the codes to propose, and
// whether the report spans only the finite verb.
struct Check {
    bool accepted;
    const char* proposed;
    bool finiteOnly;
};

// The subjunctive-side check for main codes from 0x80 up; an unlisted code always passes.
Check Table3(BYTE M, int c, char Q, int mainVerb)
{
    const BYTE S = g_aClauseCode[c];
    const int v = Verb(c);
    switch (M) {
    case 0x80: {
        bool ok = In("\x40\x86\x41", S);
        char inf[64];
        Infinitive(mainVerb, inf, sizeof inf);
        // Code 0x20 passes unless the main verb's infinitive starts with "spe".
        if (S == 0x20 && std::strncmp(inf, "spe", 3) != 0) ok = true;
        if (S == 0x80 && At(v, 2) == '4') ok = true;
        // A person-2 0x80 form passes when its infinitive ends in "are" and its 'C' tense 0 person
        // 2 form reads exactly as the verb's text.
        if (S == 0x80 && At(v, 2) == '2') {
            char own[64], form[128];
            Infinitive(v, own, sizeof own);
            const size_t n = std::strlen(own);
            if (n >= 3 && std::strcmp(own + n - 3, "are") == 0 && GramitVerbForm(own, form, 'C', 0, 2) &&
                std::strcmp(form, Text(v)) == 0)
                ok = true;
        }
        return {ok, S == 0x81 ? "\x40\x86\x41" : "\x40\x86", false};
    }
    case 0x81:
        // The report spans only the finite verb when S is even.
        return {In("\x44\x45\x21", S) || (S == 0x40 && Q == 'b'), S == 0x41 ? "\x45\x44" : "\x44", (S & 1) == 0};
    case 0x82: return {In("\x44\x45\x21", S), "\x44", false};
    case 0x84: return {In("\x44\x45\x21", S), "\x45\x44", false};
    case 0x85: return {In("\x44\x45\x21\x41", S), "\x44", true};
    case 0x86: return {In("\x40\x41", S), "\x40", false};
    default: return {true, "", false};
    }
}

// Clause c opens right after an infinitive (verificare che ..., chiedere
// bene che ...): the infinitive, not the finite verb before it, governs it.
bool AfterInfinitive(int c)
{
    // Only word openers count. The word before the opener, skipping one class-7 token, must be an
    // 'F' class-5 token.
    if (g_aClauseOpener[c] >= kGramitOpenerAdjacent) return false;
    int b = OpenerWord(g_aClauseOpener[c]) - 1;
    if (b >= 0 && Cls(b) == 7) --b;
    return b >= 0 && Cls(b) == 5 && At(b, 7) == 'F';
}

// The subjunctive-side check for main codes below 0x80; special widens 0x40 to accept 0x40.
Check Table4(BYTE M, int c, bool special)
{
    const BYTE S = g_aClauseCode[c];
    switch (M) {
    case 0x40: return {In("\x41\x44\x45\x21", S) || (S == 0x40 && special), "\x44\x45\x21", false};
    case 0x41: return {In("\x44\x45\x41\x21", S), "\x44\x45\x41\x21", false};
    // An infinitive after the present conditional takes the present's
    // subjunctive too (si dovrebbe verificare che siano d'accordo).
    case 0x20:
        return {In("\x44\x45\x81", S) || (S == 0x82 && At(Verb(c), 2) == '5') || (In("\x40\x41", S) && AfterInfinitive(c)),
                "\x44\x45\x81", false};
    case 0x21: return {In("\x44\x21", S), "\x44\x21", false};
    default: return {true, "", false};
    }
}

// The indicative check of clause c against main code M (kind as tested);
// accepted, with g_szCorrection and the proposals set when not.
bool Indicative(int c, char kind, BYTE M, const char** proposed)
{
    const BYTE S = g_aClauseCode[c];
    const int v = Verb(c);
    std::strcpy(g_szCorrection, "[]");
    *proposed = "";
    if (M >= 0x80) {
        const Row* row = Find(kTable1, sizeof kTable1 / sizeof *kTable1, M);
        bool ok = !row || In(row->accepted, S);
        if (row) *proposed = row->proposed;
        // For 'R' clauses, any code from 0x80 up passes at first. A key-22 word before the opener
        // still demands 0x44 or 0x45, with alternatives in mode 2. A failure is forgiven for
        // "anche" before the opener when M is 0x86 and S is 0x44.
        if (kind == 'R') {
            if (!ok && S >= 0x80) ok = true;
            const int op = OpenerWord(g_aClauseOpener[c]);
            if (ok || S < 0x80) {
                if (op > 0 && Key(op - 1, 22)) {
                    ok = S == 0x44 || S == 0x45;
                    if (!ok) GramitSubjunctiveAlternatives(v, 2);
                } else if (!ok) {
                    ok = op > 0 && Cls(op - 1) == 6 && std::strcmp(Text(op - 1), "anche") == 0 && M == 0x86 && S == 0x44;
                }
            }
        }
        return ok;
    }
    // Main code 0x21 only constrains 'R' clauses, which must be 0x45.
    if (M == 0x21) {
        if (kind != 'R') return true;
        if (S == 0x45) return true;
        GramitSubjunctiveAlternatives(v, 1);
        return false;
    }
    const Row* row = Find(kTable2, sizeof kTable2 / sizeof *kTable2, M);
    // A main code without a row accepts anything.
    if (!row) return true;
    *proposed = row->proposed;
    bool ok = In(row->accepted, S) || (M == 0x20 && S == 0x20 && kind == 'S');
    // Alternatives are built even when the code passes; a later TenseReport keeps them, since
    // Filled is then true.
    if (kind == 'R' && S == 0x20) GramitSubjunctiveAlternatives(v, 2);
    return ok;
}

// Checks clause c's code against main code M in two phases. 'n' and 'b' run the indicative check,
// and 's' and 'b' run Table3/Table4. A 'b' that passes the indicative check becomes 'n', so the
// second phase is skipped; a 'b' that fails moves on to the subjunctive phase. Each phase retries
// with later main clauses before reporting.
void TenseChecks(int c, int segmentFirst, int segmentLast, int current, char kind, BYTE M, char Q, bool paired,
                 bool special)
{
    if (kind != 'S' && kind != 'R') return;
    if (g_aClauseIncise[c] || GramitRuleSwitch(41) != 1) return;
    (void)segmentFirst;
    if (Q == 'n' || Q == 'b') {
        BYTE m = M;
        int main = current;
        for (;;) {
            const char* proposed = "";
            const bool ok = Indicative(c, kind, m, &proposed);
            if (ok) {
                if (Q == 'b') Q = 'n';
                break;
            }
            if (Q != 'n') break;
            int next = -1;
            // A paired check tries only the given governing clause.
            if (!paired)
                for (int k = main + 1; k <= segmentLast; ++k)
                    if (g_aClauseKind[k] == 'C' && k != c) {
                        next = k;
                        break;
                    }
            // Without another main clause to try, the indicative failure is reported as 2619 with
            // the last failing row's proposals.
            if (next < 0) {
                TenseReport(c, 2619, proposed, false);
                break;
            }
            main = next;
            m = g_aClauseCode[next];
        }
    }
    if (Q == 's' || Q == 'b') {
        BYTE m = M;
        int main = current;
        for (;;) {
            std::strcpy(g_szCorrection, "[");
            const BYTE S = g_aClauseCode[c];
            const Check r = m >= 0x80 ? Table3(m, c, Q, Verb(main >= 0 ? main : c)) : Table4(m, c, special);
            if (kind == 'R' && S == 0x20) GramitSubjunctiveAlternatives(Verb(c), 2);
            if (r.accepted) break;
            int next = -1;
            // This phase retries only with main clauses between the current one and c, while the
            // indicative phase searches to the segment's end.
            for (int k = main + 1; k < c; ++k)
                if (g_aClauseKind[k] == 'C') {
                    next = k;
                    break;
                }
            if (next < 0) {
                TenseReport(c, 2620, r.proposed, r.finiteOnly);
                break;
            }
            main = next;
            m = g_aClauseCode[next];
        }
    }
}

// Runs the segment's rules in order: MissingComma, then the main-clause pass that sets each
// requirement, then 2617, then 2618 and the tense checks clause by clause.
void Segment(int first, int last, short firstEntry)
{
    if (first > last || first >= g_nClauseCount) return;
    MissingComma(first, last);
    int current = -1;
    int P = -1;
    // Rule 2616: a main clause's tense against the first one's; a
    // conditional goes with any (Marco legge, Maria dovrebbe scrivere).
    for (int m = first; m <= last; ++m) {
        if (g_aClauseKind[m] != 'C') continue;
        s_aMain[m].requirement = Requirement(m, last);
        const int Q = g_aClauseCode[m];
        const int v = Verb(m);
        // Example: P 0x81 and Q 0x82 differ by 1, but Q 0x82 still reports; P 0x84 and Q 0x85
        // differ by 1 and pass.
        const int d = P > Q ? P - Q : Q - P;
        if (P >= 0 && P != Q && (d != 1 || Q == 0x82) && GramitRuleSwitch(39) == 1 &&
            !((P == 0x80 || P == 0x81) && (Q == 0x86 || Q == 0x80)) && !(P == 0x84 && (Q == 0x81 || Q == 0x82)) &&
            !(P == 0x82 && Q == 0x84) && (P & 0xF0) != 0x20 && (Q & 0xF0) != 0x20) {
            Report(39, 2616, 159, v, GroupEnd(v), "[]");
        } else if (P < 0) {
            current = m;
            P = Q;
            // Rule 2652 fires when the first main clause's code is 0x44.
            if (GramitRuleSwitch(41) == 1 && Q == 0x44) Report(41, 2652, 200, v, v, "[]");
        }
    }
    bool anyMain = false;
    for (int k = first; k <= last; ++k) anyMain = anyMain || g_aClauseKind[k] == 'C';
    // ecco, and basta read as an adverb, stand for the main verb of what
    // follows them (ecco come si fa, basta che tu venga); so does an
    // infinitive no preposition governs (assicurarsi che ..., quanti secondi
    // attendere prima che ...).
    bool predicate = false;
    // Searches only depth-0 tokens up to the first clause's verb.
    for (int t = 0; t <= Verb(first) && !predicate; ++t)
        predicate = g_aWordDepth[t] == 0 &&
                    ((GramitRuleClass(t) != 5 && (std::strcmp(GramitRuleText(t), "ecco") == 0 ||
                                                  std::strcmp(GramitRuleText(t), "basta") == 0)) ||
                     (GramitRuleClass(t) == 5 && At(t, 7) == 'F' && (t == 0 || Cls(t - 1) != 2)));
    // So does an infinitive right after a comma (se si desidera ...,
    // rispondere di no).
    for (int t = Verb(first) + 1; t <= g_nLastToken && !predicate; ++t)
        predicate = g_aWordDepth[t] == 0 && GramitRuleClass(t) == 5 && At(t, 7) == 'F' && GramitRuleSign(t - 1) == ',';
    const int clauses = last - first + 1;
    // Rule 2617 needs switch 35 and a complete check, and no predicate. It also needs either no
    // main clause, with the comma count at most the clause count plus 2 and more than six tokens,
    // or a sentence of one subordinate clause. The report spans from firstEntry to the last token.
    if (GramitRuleSwitch(35) == 1 && g_bCheckComplete == 1 && !predicate &&
        ((!anyMain && g_nClauseCommaCount <= g_nClauseCount + 2 && g_nLastToken > 6) ||
         (g_nClauseCount == 1 && Subordinate(first)))) {
        g_nRuleGroup = 35;
        g_nRuleNumber = 2617;
        g_nMessageIndex = 151;
        std::strcpy(g_szCorrection, "[]");
        g_nSpanFirst = g_nFirstMatch = firstEntry;
        g_nSpanLast = g_nReportCursor = g_nFocusWord = GramitRuleEntry(g_nLastToken);
        GramitApplyRules();
    }
    // Single-clause sentences get no clause-pair checks.
    if (g_nClauseCount == 1) return;
    (void)clauses;

    for (int c = first; c <= last; ++c) {
        // Rule 2618 needs two neighbouring clauses of the same kind, the second without a link.
        // The run of that kind is widened by one clause on each side, and a link anywhere in that
        // window suppresses it. For example, kinds C C at 0 and 1 give a window of 0 to 1.
        if (c < last && g_aClauseKind[c] == g_aClauseKind[c + 1] && !g_aClauseLink[c + 1] && GramitRuleSwitch(36) == 1) {
            const char kind = g_aClauseKind[c];
            int rs = c, re = c + 1;
            while (rs - 1 >= first && g_aClauseKind[rs - 1] == kind) --rs;
            while (re + 1 <= last && g_aClauseKind[re + 1] == kind) ++re;
            const int from = rs - 1 >= first ? rs - 1 : rs, to = re + 1 <= last ? re + 1 : re;
            bool linked = false;
            for (int k = from; k <= to; ++k) linked = linked || g_aClauseLink[k];
            // Clauses a comma parts are not run together: the message names
            // clauses with neither a link nor punctuation between them
            // (Mi dispiace, non posso venire).
            if (!linked && !g_aClauseComma[c + 1])
                Report(36, 2618, 163, Verb(c), Verb(c + 1), "[]");
        }
        // With no main clause in the segment, only 'R' clauses go on, and only those followed by
        // an 'S' clause are checked (paired, below).
        if (current < 0 && !(g_aClauseKind[c] == 'R')) continue;
        const int mainClause = current >= 0 ? current : c;
        BYTE M = current >= 0 ? g_aClauseCode[current] : 0;
        char Q = current >= 0 ? s_aMain[current].requirement : 'n';
        // A clause more than one away from the first main clause takes the requirement of the
        // nearest main clause before it.
        if (current >= 0 && (c - current > 1 || current - c > 1) && c > 0) {
            for (int k = c - 1; k >= first; --k)
                if (g_aClauseKind[k] == 'C') {
                    Q = s_aMain[k].requirement;
                    break;
                }
        }
        char kind = g_aClauseKind[c];
        bool special = false;
        const int op = OpenerWord(g_aClauseOpener[c]);
        // An 'S' clause's opener can override the requirement: 'v' in byte 2 gives 'b', and 'g'
        // gives 's' with special. For other word openers, the key or class of the word before a
        // key-7 opener decides.
        if (kind == 'S' && op >= 0) {
            const bool relative = g_aClauseOpener[c] >= kGramitOpenerRelative;
            if (At(op, 2) == 'v') Q = 'b';
            else if (At(op, 2) == 'g') {
                Q = 's';
                special = true;
            } else if (!relative && Key(op, 7) && op > 1) {
                const int b = op - 1;
                if (Cls(b) == 3 && (At(b, 3) & 0x20)) Q = 'b';
                else if (Key(b, 13) && Cls(b - 1) == 2 && At(b - 1, 3) == 's') Q = 's', special = true;
                else if (Key(b, 9) && GramitRuleLexRef(b - 1) == 64000) Q = 's', special = true;
                else if (Key(b, 24) || Key(b, 20)) Q = 's';
                else if (Key(b, 18) && (Cls(b - 1) == 1 || Cls(b - 1) == 2)) Q = 'b';
            } else if (!relative && Key(op, 7) && op == 1 && (Key(0, 24) || Key(0, 20))) {
                // Prima che, senza che opening the sentence take the
                // subjunctive as they do inside it.
                Q = 's';
            } else if (relative) {
                const int mv = current >= 0 ? Verb(current) : -1;
                if (Cls(op - 1) == 3 && (At(op - 1, 3) & 0x20)) Q = 'b';
                // A relative in the subjunctive after a noun says what is
                // wanted of it (cerco un libro che sia facile): rule 2619
                // does not ask it for the indicative.
                else if (Cls(op - 1) == 3 && (g_aClauseCode[c] & 0xF0) == 0x40) Q = 'b';
                else if (s_bEssere && mv >= 0 && Cls(mv + 1) == 8 && (At(mv + 1, 1) & 4) && op == mv + 2) Q = 's';
            }
        }
        bool paired = false;
        // An 'R' clause followed by an 'S' clause is checked against that clause's code, with 'b'
        // narrowed to 'n'. The 'S' clause is then skipped, not checked on its own.
        if (kind == 'R' && c + 1 <= last && g_aClauseKind[c + 1] == 'S') {
            M = g_aClauseCode[c + 1];
            if (Q == 'b') Q = 'n';
            paired = true;
            TenseChecks(c, first, last, c + 1, kind, M, Q, paired, special);
            ++c;
            continue;
        }
        // A 'T' clause after an 'S' clause whose opener is key 21 is checked as an 'R' clause
        // against that clause, asking 'n'.
        if (kind == 'T' && c > first && g_aClauseKind[c - 1] == 'S') {
            const int pop = OpenerWord(g_aClauseOpener[c - 1]);
            if (pop >= 0 && Key(pop, 21)) {
                TenseChecks(c, first, last, c - 1, 'R', g_aClauseCode[c - 1], 'n', true, special);
                continue;
            }
        }
        if (current < 0 && kind == 'R') continue;
        TenseChecks(c, first, last, mainClause, kind, M, Q, paired, special);
    }
}

}  // namespace

// Segments follow one another: each starts one clause past the previous one's last clause, and the
// first starts at entry 0.
void GramitClauseRules()
{
    if (g_nClauseCount <= 0) return;
    int first = 0;
    for (int s = 0; s < g_nClauseSegmentCount; ++s) {
        const int last = g_aClauseSegments[s].lastClause;
        Segment(first, last, s == 0 ? 0 : g_aClauseSegments[s].firstEntry);
        first = last + 1;
    }
}

// Builds "[form|form|]" in g_szCorrection for verb w, person from its byte 2 digit, skipping any
// result reading "(mancante)". Mode 2 first adds the 'C' tense 4 form. When byte 3 is neither 'a'
// nor 'e', it adds an "avere" form plus the participle, unless a following infinitive takes 'e'.
// Last comes 'C' tense 4 (auxiliary) or 5, unless that following verb is missing or takes 'a'.
void GramitSubjunctiveAlternatives(int w, int mode)
{
    const int p = At(w, 2) - '0';
    char inf[64], form[128];
    Infinitive(w, inf, sizeof inf);
    std::strcpy(g_szCorrection, "[");
    const auto add = [](const char* text) {
        const size_t n = std::strlen(g_szCorrection), m = std::strlen(text);
        // Text that would not leave room for the closing "]" and its NUL is dropped whole.
        if (n + m + 2 < sizeof g_szCorrection) std::memcpy(g_szCorrection + n, text, m + 1);
    };
    if (mode == 2 && GramitVerbForm(inf, form, 'C', 4, p) && std::strcmp(form, "(mancante)") != 0) {
        add(form);
        add("|");
    }
    bool unwanted = false;
    const BYTE aux = At(w, 3);
    if (aux != 'a' && aux != 'e') {
        bool skip = false;
        if (At(w, 5) & 64) {
            int n = w + 1;
            if (Cls(n) == 7) ++n;
            if (Cls(n) == 5 && At(n, 3) == 'e') skip = true;
            else if (Cls(n) != 5 || At(n, 3) == 'a') unwanted = true;
        }
        char participle[128];
        if (!skip && GramitVerbForm("avere", form, 'C', 4, p) && GramitVerbForm(inf, participle, 'P', 1, 1) &&
            std::strcmp(form, "(mancante)") != 0 && std::strcmp(participle, "(mancante)") != 0) {
            add(form);
            add(" ");
            add(participle);
            add("|");
        }
    }
    if (!unwanted && GramitVerbForm(inf, form, 'C', At(w, 6) == 'C' ? 4 : 5, p) && std::strcmp(form, "(mancante)") != 0) {
        add(form);
        add("|");
    }
    add("]");
}

// Builds "[form|form|]" for each code: the high nibble 0x20, 0x40 or 0x80 picks mood 'N', 'C' or
// 'I', and the low nibble picks the tense. The first other code ends the list; for example, 0x45
// gives mood 'C', tense 5. Person 7 expands to persons 3, 2, 1, and person 8 to 2, 1.
void GramitTenseAlternatives(int count, const BYTE* codes, int person, char* buffer, int v)
{
    std::strcpy(g_szCorrection, "[");
    const short entry = GramitRuleEntry(v);
    // When the group end is four entries past the span's start, the entry two past the start is
    // inserted after each form's first word, or appended: "X Y" with middle M gives "X M Y".
    const char* middle = entry >= 0 && entry == g_nSpanFirst + 4 ? GramitWordText(static_cast<short>(g_nSpanFirst + 2)) : nullptr;
    char ending = 0;
    if (At(v, 6) == 'V') {
        const char* t = Text(v);
        const size_t n = std::strlen(t);
        if (n) ending = t[n - 1];
    }
    // For this build only, an infinitive that is missing or has 't' or 'a' in byte 3 sets the
    // preferred auxiliary to 'a'; it is reset at the end.
    if (At(v, 5) & 64 && At(v, 6) == 'V') {
        int n = v + 1;
        if (Cls(n) == 7) ++n;
        if (Cls(n) != 5 || At(n, 3) == 't' || At(n, 3) == 'a') g_cPreferredAuxiliary = 'a';
    }
    for (int i = 0; i < count; ++i) {
        const int high = codes[i] & 0xF0;
        const int mood = high == 0x20 ? 'N' : high == 0x40 ? 'C' : high == 0x80 ? 'I' : 0;
        if (!mood) break;
        const int tense = codes[i] & 0x0F;
        int persons[3] = {person, 0, 0}, n = 1;
        if (person == 7) persons[0] = 3, persons[1] = 2, persons[2] = 1, n = 3;
        if (person == 8) persons[0] = 2, persons[1] = 1, n = 2;
        for (int j = 0; j < n; ++j) {
            char form[160];
            if (!GramitVerbForm(buffer, form, mood, tense, persons[j]) || std::strstr(form, "(mancante)")) continue;
            size_t length = std::strlen(form);
            // For odd tenses, the form's last character is replaced by the last character of the
            // verb as written, when that verb has 'V' in byte 6.
            if ((tense & 1) && ending && length) form[length - 1] = ending;
            if (middle && *middle) {
                char joined[sizeof form];
                const char* blank = std::strchr(form, ' ');
                const int made = blank ? std::snprintf(joined, sizeof joined, "%.*s %s%s",
                                                       static_cast<int>(blank - form), form, middle, blank)
                                       : std::snprintf(joined, sizeof joined, "%s %s", form, middle);
                if (made < 0 || static_cast<size_t>(made) >= sizeof joined) continue;
                std::memcpy(form, joined, static_cast<size_t>(made) + 1);
            }
            length = std::strlen(form);
            const size_t used = std::strlen(g_szCorrection);
            // Room for the form, its '|' and the closing "]" with its NUL.
            if (used + length + 3 > sizeof g_szCorrection) continue;
            std::memcpy(g_szCorrection + used, form, length);
            g_szCorrection[used + length] = '|';
            g_szCorrection[used + length + 1] = 0;
        }
    }
    // Always fits, since each append left three bytes free.
    std::strcat(g_szCorrection, "]");
    g_cPreferredAuxiliary = 0;
}

// Returns 1 when w's text equals a whole '|'-separated item after the leading '[', up to ']'.
// Example: "[va|andava|]" matches "va" but not "and"; empty text never matches.
int GramitWordInAlternatives(int w)
{
    const char* text = Text(w);
    const size_t n = std::strlen(text);
    const char* p = g_szCorrection[0] ? g_szCorrection + 1 : g_szCorrection;
    while (*p) {
        const char* end = p;
        while (*end && *end != '|' && *end != ']') ++end;
        if (static_cast<size_t>(end - p) == n && n && std::strncmp(p, text, n) == 0) return 1;
        if (!*end || *end == ']') break;
        p = end + 1;
    }
    return 0;
}
