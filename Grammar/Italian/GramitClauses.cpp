/*
 * Cuts the current sentence into clauses and types them for the clause rules. GramitSegmentClauses
 * first gives each word a nesting depth from the brackets, quotes, dashes and guillemets between
 * words (Depths). It then opens one clause per finite verb at depth 0. Types walks the words
 * between consecutive clause verbs, looking at subordinating words, conjunctions, commas, ';' and
 * ':', to set each clause's kind, opener, comma and link flags and the segment list.
 * MainAfterRelative may then make the last clause main. All results live in global arrays reset on
 * each call, so the steps must run in that order before GramitClauseRules reads them.
 */
#include "GramitClauses.h"

#include <cstring>

#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitTemplates.h"
#include "GramitTenses.h"
#include "GramitTokenizer.h"

// Sized two past the word limit because Depths writes, and Depth reads, index last + 1, the slot
// for marks after the last word.
BYTE g_aWordDepth[kGramitSentenceWords + 2];
WORD g_aClauseVerb[kGramitMaxClauses];
short g_nClauseCount;
char g_aClauseKind[kGramitMaxClauses];
BYTE g_aClauseIncise[kGramitMaxClauses];
BYTE g_aClauseCode[kGramitMaxClauses];
WORD g_aClauseOpener[kGramitMaxClauses];
BYTE g_aClauseComma[kGramitMaxClauses];
BYTE g_aClauseLink[kGramitMaxClauses];
// One more slot than the clause limit, because AddSegment writes the next segment's firstEntry at
// index count + 1.
GramitClauseSegment g_aClauseSegments[kGramitMaxClauses + 1];
short g_nClauseSegmentCount;
WORD g_nClauseCommaCount;

namespace {

// Clamps the last token index into the word arrays; it stays negative for an empty sentence, which
// callers test.
int Last() { return g_nLastToken < kGramitSentenceWords ? g_nLastToken : kGramitSentenceWords - 1; }
BYTE Cls(int t) { return GramitRuleClass(t); }
BYTE At(int t, int k) { return GramitRuleByte(t, k); }
BYTE Sign(int t) { return GramitRuleSign(t); }
const char* Text(int t) { return GramitRuleText(t); }
// Gives 0 outside 0..Last()+1, so lookups one word past either end need no bounds test.
int Depth(int t) { return t >= 0 && t <= Last() + 1 ? g_aWordDepth[t] : 0; }
bool StartsWith(const char* s, const char* p) { return std::strncmp(s, p, std::strlen(p)) == 0; }

// Nesting depth of every word, from the one-character entries between words.
void Depths()
{
    const int last = Last();
    const short lastEntry = GramitRuleEntry(last);
    int level = 0;
    bool quoteOpen = false, dashOpen = false;
    int quoteWord = -1, dashWord = -1;
    short dashEntry = -1;
    short from = 0;
    // Word w takes the level reached by the one-character entries between word w-1's entry and its
    // own. The pass for w = last + 1 scans only the single entry after the last word, so a closing
    // mark there still counts.
    for (int w = 0; w <= last + 1; ++w) {
        short to = w <= last ? GramitRuleEntry(w) : static_cast<short>(lastEntry + 2);
        if (to < 0 || to > g_nWordTableCount) to = g_nWordTableCount;
        for (short e = from; e < to; ++e) {
            if (!GramitItemExists(e) || GramitWordLength(e) != 1) continue;
            switch (static_cast<BYTE>(GramitWordWritten(e)[0])) {
            // Each kind of mark has its own weight, so the level sums them: 1 per bracket, 2 for a
            // quote, 4 for a dash, 8 for guillemets. Quotes and dashes toggle because the same
            // character opens and closes them.
            case '(': ++level; break;
            case ')': --level; break;
            case '"':
                level += quoteOpen ? -2 : 2;
                quoteOpen = !quoteOpen;
                quoteWord = w;
                break;
            case '-':
                level += dashOpen ? -4 : 4;
                dashOpen = !dashOpen;
                dashWord = w;
                dashEntry = e;
                break;
            case 0xAB: level += 8; break;
            case 0xBB: level -= 8; break;
            default: break;
            }
        }
        // Skips the word's own entry, so only entries between words are read.
        if (to >= from) from = static_cast<short>(to + 1);
        g_aWordDepth[w] = static_cast<BYTE>(level);
    }
    if (last < 0) return;
    const auto subtract = [&](int first, int end, int n) {
        for (int w = first < 0 ? 0 : first; w <= end; ++w) g_aWordDepth[w] = static_cast<BYTE>(g_aWordDepth[w] - n);
    };
    // A quote still open at the end counts as no quote: the words from the one it precedes to the
    // last lose its 2.
    if (quoteOpen) subtract(quoteWord, last, 2);
    if (dashOpen && dashEntry >= 0) {
        // An open dash counts as none unless "--" follows it.
        DWORD p = GramitWordPosition(dashEntry) + 1u;
        int seen = 0, c = 0;
        for (; seen < 5 && p <= g_nSentenceEnd && p < kGramitWorkBufferSize; ++p, ++seen) {
            c = g_pWorkBuffer ? g_pWorkBuffer[p] : 0;
            if (c != ' ') break;
            c = 0;
        }
        // c is the first non-blank character within five positions after the dash, or 0 when only
        // blanks or the sentence end came first. Only a character other than a second '-' lets the
        // open dash be dropped.
        bool apply = c && c != '-';
        // When the sentence opens inside the dash, drop it only if no later word falls below 4, or
        // only the last word does.
        if (apply && g_aWordDepth[0] == 4) {
            int below = -1;
            for (int w = 1; w <= last; ++w)
                if (g_aWordDepth[w] < 4) {
                    below = w;
                    break;
                }
            apply = below < 0 || below == last;
        }
        if (apply) subtract(dashWord, last, 4);
    }
    // A sentence wholly inside guillemets is read as if they were absent.
    if (g_aWordDepth[0] == 8) {
        bool all = true;
        for (int w = 1; w <= last; ++w) all = all && g_aWordDepth[w] >= 8;
        if (all) subtract(0, last, 8);
    }
    // The sentence opened inside a dash that closes before word w: word 0 goes from 4 to 1, and
    // every word before w loses 3 as well.
    if (g_nSentenceStart > 0 && g_aWordDepth[0] == 4) {
        for (int w = 1; w <= last; ++w)
            if (g_aWordDepth[w] == 0) {
                subtract(0, w - 1, 3);
                break;
            }
    }
    // The sentence still opens inside a dash or guillemets, so depths are inverted: words below
    // that level rise by 1, and the others lose it. Example with L = 4: depths 4, 4, 0 become 0,
    // 0, 1.
    const int L = g_aWordDepth[0];
    if (L == 8 || L == 4)
        for (int w = 0; w <= last; ++w)
            g_aWordDepth[w] = static_cast<BYTE>(g_aWordDepth[w] < L ? g_aWordDepth[w] + 1 : g_aWordDepth[w] - L);
    // Only the first ';' or ':' is checked. When the word after it and the words from w + 3 to
    // last + 1 all sit in guillemets, they are lifted out by 8; word w + 2 is not tested.
    for (int w = 0; w < last; ++w) {
        if (Sign(w) != ';' && Sign(w) != ':') continue;
        bool inside = g_aWordDepth[w + 1] == 8;
        for (int x = w + 3; inside && x <= last + 1; ++x) inside = g_aWordDepth[x] >= 8;
        if (inside) subtract(w + 1, last + 1, 8);
        break;
    }
    // A sentence whose first table entry is a lone '"' clears g_bCheckComplete.
    if (g_nWordTableCount > 0 && GramitWordLength(0) == 1 && GramitWordWritten(0)[0] == '"') g_bCheckComplete = 0;
}

// Accepts class 5 with byte 1 below 128 and mood letter I, C, N or M, the first four moods in the
// order of GramitMoodIndex.
bool Finite(int t)
{
    const BYTE mood = At(t, 7);
    return Cls(t) == 5 && At(t, 1) < 128 && (mood == 'I' || mood == 'C' || mood == 'N' || mood == 'M');
}

// Closes segment g_nClauseSegmentCount at clause lastClause and opens the next one at firstEntry.
// At the limit only the closing is written, and past it calls are dropped, which keeps writes
// inside the 51 slots.
void AddSegment(short firstEntry, short lastClause)
{
    if (g_nClauseSegmentCount > kGramitMaxClauses) return;
    g_aClauseSegments[g_nClauseSegmentCount].lastClause = lastClause;
    if (g_nClauseSegmentCount < kGramitMaxClauses) g_aClauseSegments[g_nClauseSegmentCount + 1].firstEntry = firstEntry;
    ++g_nClauseSegmentCount;
}

// Conjunction i joins words of verb v's subject, no clauses: a noun group
// after the comma that closes the clause of verb from, and one between i
// and v (quando arriva l'estate, Paolo e Giulia vanno al mare).
bool JoinsSubject(int from, int i, int v)
{
    const auto nominal = [](int t) {
        const BYTE c = Cls(t);
        return Depth(t) == 0 && (c == 1 || c == 2 || c == 3 || c == 4 || (c == 8 && !GramitRuleIsKey(t, 7)));
    };
    // Walking back from i, every word must be nominal and carry no sign until a depth-0 comma;
    // reaching from first rejects. The comma must leave at least one word before i, and at least
    // one nominal or class-7 word must stand between i and v.
    int comma = -1;
    for (int t = i - 1; t >= from && comma < 0; --t) {
        if (Sign(t) == ',' && Depth(t) == 0) comma = t;
        else if (t == from || Sign(t) || !nominal(t)) return false;
    }
    if (comma < 0 || comma >= i - 1 || Sign(i) || i + 1 >= v) return false;
    for (int t = i + 1; t < v; ++t)
        if (Sign(t) || !(nominal(t) || Cls(t) == 7)) return false;
    return true;
}

// Typing of the clauses.
void Types()
{
    // State carried across clauses: carried is the kind later clauses inherit; commaAhead marks an
    // incise (one comma between this verb and the next); pairOpen marks a comma awaiting its
    // partner; previousCount counts the subordinating words found before the previous verb;
    // first/secondPosition hold the first subordinator and a later conditional one. Inside the
    // loop, kind 'R' means no subordinator was seen and ends as the published 'C'. The published
    // 'R' comes only from conditional.
    char carried = 'C';
    bool commaAhead = false, link = false, inherit = false;
    int pairOpen = 0, scanStart = 0, previousCount = 0;
    WORD firstPosition = kGramitOpenerNone, secondPosition = kGramitOpenerNone;
    for (int k = 0; k < g_nClauseCount; ++k) {
        const int v = g_aClauseVerb[k];
        // A clause after an incise keeps the link flag of the clause before it.
        if (commaAhead) commaAhead = false;
        else link = false;
        char kind = 'R';
        bool subordinatorSeen = false, conditional = false, comma = false;
        WORD opener = kGramitOpenerNone;
        int count = 0;
        // After two or more subordinating words, this clause is a second subordinate when its verb
        // follows directly. It is also one when only commas of an open pair, and no depth-0
        // class-6 or key-7 word, lie between; then inherit retypes the previous clause below.
        if (previousCount >= 2 && k > 0) {
            const int pv = g_aClauseVerb[k - 1];
            if (v == pv + 1) {
                kind = 'S';
            } else {
                bool free = true;
                for (int i = pv + 1; i < v && free; ++i) {
                    const BYTE s = Sign(i);
                    if (s && (s != ',' || pairOpen == 0)) free = false;
                    if (Depth(i) == 0 && (Cls(i) == 6 || GramitRuleIsKey(i, 7))) free = false;
                }
                if (free) {
                    kind = 'S';
                    inherit = true;
                }
            }
            previousCount = 0;
        }
        // Scans the words between the previous clause's verb and this one's.
        for (int i = scanStart; i < v; ++i) {
            const BYTE s = Sign(i);
            // A depth-0 ';' or ':' restarts the typing and closes the segment at the previous
            // clause; the next segment starts at the entry of the word after the sign.
            if ((s == ';' || s == ':' || s == ',') && (Depth(i) == 0 || Depth(i + 1) == 0)) {
                if (s == ',') {
                    comma = true;
                } else {
                    count = 0;
                    link = subordinatorSeen = commaAhead = false;
                    opener = kGramitOpenerNone;
                    kind = 'R';
                    carried = 'C';
                    if (k > 0) AddSegment(GramitRuleEntry(i + 1), static_cast<short>(k - 1));
                }
            }
            if (Depth(i) > 0) continue;
            const char* text = Text(i);
            const size_t length = std::strlen(text);
            bool makesSub = false;
            bool named = false;
            const BYTE c = Cls(i);
            // A class-4 word beginning "quan" or "qual", with no 'c' as fifth letter, opens a
            // subordinate unless a class-6 word stands between it and the previous verb.
            if (c == 4 && StartsWith(text, "qua") && length >= 4 && (text[3] == 'n' || text[3] == 'l') &&
                (length < 5 || text[4] != 'c')) {
                bool conjunction = false;
                for (int j = i - 1; j >= 0 && Cls(j) != 5; --j)
                    if (Cls(j) == 6) {
                        conjunction = true;
                        break;
                    }
                makesSub = !conjunction;
            } else if (c == 3 && Cls(i - 1) != 1 && Cls(i - 1) != 4 && Cls(i + 1) == 5) {
                makesSub = GramitRuleIsKey(i, 8) || (std::strcmp(text, "cosa") == 0 && (At(i, 2) & 0xCC) == 0x48);
            } else if (c == 6 && !(Sign(i - 1) == ',' && s == ',') &&
                       !(At(i, 2) == 'c' && Cls(i - 1) == 6 && At(i - 1, 2) == 's')) {
                if (At(i, 2) == 's') {
                    makesSub = true;
                    if (GramitRuleIsKey(i, 21)) conditional = true;
                    opener = static_cast<WORD>(i);
                    named = true;
                    if (!subordinatorSeen) {
                        firstPosition = static_cast<WORD>(i);
                        subordinatorSeen = true;
                    } else if (conditional) {
                        secondPosition = static_cast<WORD>(i);
                    }
                } else if (At(i, 2) == 'c' && !subordinatorSeen && !(k > 0 && JoinsSubject(scanStart, i, v)) &&
                           (Cls(i + 1) == 5 || Cls(i + 2) == 5 || Cls(i + 1) != Cls(i - 1) ||
                            ((Cls(i + 1) == 3 || Cls(i + 1) == 7) && Cls(i + 3) == 5))) {
                    int score = 0;
                    if (Cls(i - 1) == 3 || Cls(i - 1) == 4) {
                        const bool articleStart = Cls(scanStart + 1) == 1 || (Cls(scanStart + 1) == 7 && Cls(scanStart + 2) == 1);
                        score = articleStart && i - scanStart < 6 ? 0 : 1;
                    }
                    const BYTE n = Cls(i + 1);
                    if ((n == 1 || n == 2 || (n == 4 && At(i + 1, 3) == 'p')) && (n == Cls(i - 2) || n == Cls(i - 3))) ++score;
                    bool reached = false;
                    if (score == 2) {
                        int j = i + 2;
                        while (j < v && (Cls(j) == 3 || Cls(j) == 4 || Cls(j) == 7 || (Cls(j) == 8 && At(j, 4) == 'p')) &&
                               Sign(j) != ',')
                            ++j;
                        if (j == v) {
                            score = 1;
                            reached = true;
                        }
                    }
                    (void)reached;
                    // Below 2, words starting e, o, n, pur, anc or ino, or with bit 0 of byte 1
                    // set, make the clause coordinate; other 'c' words only set the link and clear
                    // the opener.
                    if (score < 2) {
                        if (text[0] == 'e' || text[0] == 'o' || text[0] == 'n' || StartsWith(text, "pur") ||
                            StartsWith(text, "anc") || StartsWith(text, "ino") || (At(i, 1) & 1)) {
                            // The conjunction links the clauses.
                            kind = 'C';
                            link = true;
                            if (Sign(i - 1) == ',' || (At(i, 1) & 1)) carried = 'C';
                        } else {
                            link = true;
                            opener = kGramitOpenerNone;
                        }
                    } else if (!(text[0] == 'e' || text[0] == 'n' || StartsWith(text, "anc"))) {
                        link = true;
                        opener = kGramitOpenerNone;
                    }
                }
            } else if (c == 8 && s != ':' && s != ';') {
                int n = i + 1;
                if (Cls(n) == 7) ++n;
                const bool infinitive = Cls(n) == 5 && At(n, 7) == 'F';
                // di cui sopra, di cui sotto before a sign or a verb of the
                // third person: a reference, no clause (il valore di cui
                // sopra è ignorato).
                const bool reference = std::strcmp(text, "cui") == 0 && std::strcmp(Text(i - 1), "di") == 0 &&
                                       (std::strcmp(Text(i + 1), "sopra") == 0 || std::strcmp(Text(i + 1), "sotto") == 0) &&
                                       (GramitRuleSign(i + 1) || i + 1 >= g_nLastToken ||
                                        (Cls(i + 2) == 5 && (At(i + 2, 2) == '3' || At(i + 2, 2) == '6')));
                // A three-letter class-8 word starting with c, whose third byte passes the < '{'
                // test, opens a subordinate. This does not happen before an infinitive, in di cui
                // sopra/sotto, or once commaAhead is set. Key 7 makes it a relative opener
                // numbered i + 1001.
                if (length == 3 && text[0] == 'c' && static_cast<BYTE>(text[2]) < '{' && !infinitive && !reference) {
                    if (!commaAhead) {
                        makesSub = true;
                        if (GramitRuleIsKey(i, 7)) {
                            opener = static_cast<WORD>(i + kGramitOpenerRelative);
                            named = true;
                        }
                    }
                } else if (length >= 5 && length <= 7 && StartsWith(text, "qua")) {
                    makesSub = true;
                }
            } else if (c == 7) {
                const BYTE letter = At(i, 2);
                // Class-7 'q' words with n as fourth letter, key-8 words between two verbs, and z,
                // v or g words not after a class-6 word open a subordinate; only v and g name the
                // opener.
                if (letter == 'q' && text[0] == 'q' && length >= 4 && text[3] == 'n') {
                    makesSub = true;
                } else if (GramitRuleIsKey(i, 8) && Cls(i - 1) == 5 && Cls(i + 1) == 5) {
                    // quanto between two verbs opens a relative (fate quanto segue).
                    makesSub = true;
                } else if (Cls(i - 1) != 6 && (letter == 'z' || letter == 'v' || letter == 'g')) {
                    makesSub = true;
                    if (letter != 'z') {
                        opener = static_cast<WORD>(i);
                        named = true;
                    }
                }
            }
            // Each subordinating word counts toward previousCount for the next clause and clears
            // any opener not named by this word.
            if (makesSub) {
                kind = 'S';
                ++count;
                link = true;
                if (!named) opener = kGramitOpenerNone;
            }
            // The comma handling below runs only on words carrying a comma.
            if (s != ',') continue;
            if (pairOpen == 0) {
                // In the first clause, a subordinator followed by this comma and by no further
                // sign before the verb leaves the clause untyped.
                if (k == 0 && kind == 'S') {
                    bool punctuation = false;
                    for (int j = i + 1; j < v; ++j) punctuation = punctuation || Sign(j) != 0;
                    if (!punctuation) kind = 'R';
                }
                ++g_nClauseCommaCount;
                comma = true;
                // A second comma before the verb closes a pair inside this span. The scan jumps to
                // it, so the words between the two commas are not examined, and the clause keeps
                // no comma flag.
                int another = -1;
                for (int j = i + 1; j < v; ++j)
                    if (Sign(j) == ',') {
                        another = j;
                        break;
                    }
                if (another >= 0) {
                    comma = false;
                    i = another;
                } else if (k == g_nClauseCount - 1) {
                    pairOpen = 1;
                } else {
                    const int next = g_aClauseVerb[k + 1];
                    int commas = 0;
                    for (int j = v; j < next; ++j)
                        if (Sign(j) == ',') {
                            ++commas;
                            if (commas == 1) {
                                commaAhead = true;
                                pairOpen = 1;
                            } else if (commas == 2) {
                                commaAhead = false;
                            }
                        }
                }
            } else {
                // A comma while a pair is open closes it.
                ++g_nClauseCommaCount;
                comma = false;
                pairOpen = 0;
            }
        }
        // An indicative or imperative main clause followed within two words by an untyped
        // subjunctive clause makes that clause subordinate (penso sia vero), with opener 999.
        if (opener == kGramitOpenerNone && k > 0) {
            const BYTE code = g_aClauseCode[k];
            if (g_aClauseCode[k - 1] >= 0x80 && code >= 0x40 && code <= 0x50 && v - g_aClauseVerb[k - 1] <= 2 &&
                g_aClauseKind[k - 1] == 'C' && kind == 'R') {
                kind = 'S';
                opener = kGramitOpenerAdjacent;
            }
        }
        // After a 'T' clause, a comma before an untyped clause makes that clause coordinate and
        // sends later clauses to 'S'.
        if (kind == 'R' && comma && carried == 'T' && pairOpen == 0) {
            kind = 'C';
            carried = 'S';
        }
        // An incise is typed 'C' only when it is untyped and follows a non-'C' clause; every other
        // incise becomes 'S'.
        if (commaAhead) {
            g_aClauseIncise[k] = 1;
            g_aClauseKind[k] = k >= 1 && g_aClauseKind[k - 1] != 'C' && kind == 'R' ? 'C' : 'S';
        } else {
            g_aClauseIncise[k] = 0;
            if (kind == 'R') {
                g_aClauseKind[k] = carried = 'C';
            } else if (kind == 'C') {
                g_aClauseKind[k] = carried;
            } else if (inherit && k > 0) {
                g_aClauseKind[k] = 'S';
                g_aClauseKind[k - 1] = secondPosition != kGramitOpenerNone ? 'R' : 'T';
                g_aClauseOpener[k - 1] = firstPosition;
                firstPosition = secondPosition = kGramitOpenerNone;
                carried = 'S';
                inherit = false;
            } else if (carried == 'S' || carried == 'T') {
                g_aClauseKind[k] = carried = 'T';
            } else if (conditional) {
                g_aClauseKind[k] = 'R';
            } else {
                g_aClauseKind[k] = carried = 'S';
            }
        }
        g_aClauseOpener[k] = opener;
        g_aClauseComma[k] = comma ? 1 : 0;
        g_aClauseLink[k] = link ? 1 : 0;
        scanStart = v;
        previousCount = count;
    }
    // Closes the last segment; its firstEntry of -1 goes to the unused next slot.
    AddSegment(-1, static_cast<short>(g_nClauseCount > 0 ? g_nClauseCount - 1 : 0));
}

// A sentence that opens with a noun and its relative clause, whose last
// clause is joined by a conjunction after a noun and agrees in number with
// that noun: the last clause is the main one (le regole che riguardano la
// definizione e l'uso possono ...).
void MainAfterRelative()
{
    const int n = g_nClauseCount;
    if (n < 2) return;
    // Applies only when no clause is main or coordinate so far.
    for (int k = 0; k < n; ++k)
        if (g_aClauseKind[k] == 'C') return;
    if (g_aClauseOpener[0] < kGramitOpenerRelative) return;
    // The relative opener stores che's index + 1001, so this is the word before che. It must be
    // class 3, preceded only by class 1 or 4 words without signs.
    const int antecedent = g_aClauseOpener[0] - kGramitOpenerRelative - 1;
    if (antecedent < 0 || Cls(antecedent) != 3 || Depth(antecedent) != 0) return;
    for (int t = antecedent - 1; t >= 0; --t)
        if ((Cls(t) != 1 && Cls(t) != 4) || GramitRuleSign(t)) return;
    const int last = n - 1;
    const int v = g_aClauseVerb[last];
    // The last clause must have no opener, and its verb must follow a class-3 or 4 word without a
    // sign.
    if (g_aClauseOpener[last] != kGramitOpenerNone || v < 1 || (Cls(v - 1) != 3 && Cls(v - 1) != 4) ||
        GramitRuleSign(v - 1))
        return;
    bool joined = false;
    for (int t = g_aClauseVerb[last - 1] + 1; t < v; ++t) {
        if (GramitRuleSign(t)) return;
        joined = joined || (Cls(t) == 6 && (std::strcmp(Text(t), "e") == 0 || std::strcmp(Text(t), "ed") == 0 ||
                                            std::strcmp(Text(t), "o") == 0 || std::strcmp(Text(t), "oppure") == 0));
    }
    if (!joined) return;
    // sono reads as io sono until the context passes.
    const BYTE number = At(antecedent, 2) & 0x0C;
    const BYTE person = std::strcmp(Text(v), "sono") == 0 ? '6' : At(v, 2);
    // Person '3' matches bits 0x08 of the antecedent's byte 2, and person '6' matches bits 0x04.
    // Example: bits 0x04 with a verb of person 6 make the last clause 'C'.
    if ((person == '3' && number == 0x08) || (person == '6' && number == 0x04)) g_aClauseKind[last] = 'C';
}

}  // namespace

// Gives the mood class ORed with the low nibble of byte 8. Example: a subjunctive with byte 8 =
// 0x12 gives 0x42; a word that is no finite verb gives 0.
BYTE GramitClauseCode(int t)
{
    if (!Finite(t)) return 0;
    const BYTE mood = At(t, 7);
    const BYTE mood_class = mood == 'C' ? 0x40 : mood == 'N' ? 0x20 : 0x80;
    return static_cast<BYTE>(mood_class | (At(t, 8) & 0x0F));
}

void GramitSegmentClauses()
{
    // All published state is reset first, so an empty sentence leaves zero clauses and segments.
    std::memset(g_aWordDepth, 0, sizeof g_aWordDepth);
    g_nClauseCount = 0;
    g_nClauseSegmentCount = 0;
    g_nClauseCommaCount = 0;
    g_aClauseSegments[0].firstEntry = 0;
    const int last = Last();
    if (last < 0) return;
    Depths();
    // One clause per finite verb at depth 0; none after the 50th.
    for (int w = 0; w <= last && g_nClauseCount < kGramitMaxClauses; ++w) {
        if (g_aWordDepth[w] != 0 || !Finite(w)) continue;
        g_aClauseVerb[g_nClauseCount] = static_cast<WORD>(w);
        g_aClauseCode[g_nClauseCount] = GramitClauseCode(w);
        // Si and a present subjunctive opening the sentence give an order
        // (si ricordi che ..., si tenga presente che ...): a present.
        if (w == 1 && std::strcmp(Text(0), "si") == 0 && At(w, 7) == 'C' && (At(w, 8) & 0x0F) == 0)
            g_aClauseCode[g_nClauseCount] = 0x80;
        // Every clause starts as 'C'; Types overwrites each kind.
        g_aClauseKind[g_nClauseCount] = 'C';
        g_aClauseIncise[g_nClauseCount] = 0;
        ++g_nClauseCount;
    }
    // Types needs the depths and verbs; MainAfterRelative reads the kinds and openers Types set.
    Types();
    MainAfterRelative();
}

void GramitClausePass()
{
    // Segments first, so the rules run over the fresh state.
    GramitSegmentClauses();
    GramitClauseRules();
}
