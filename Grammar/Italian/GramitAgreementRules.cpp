/*
 * Checks subject–verb and participle agreement over the tokens of one parsed sentence and reports
 * each mismatch through GramitApplyRules. GramitAgreementPass resets the file-static Pass s and
 * marks objects. It then walks the tokens, and for each finite verb it searches for subject
 * candidates back to the previous verb or clause start. It decides whether the verb fits, settles
 * the verb's person or mood bytes, and checks its participles. After every token it moves the
 * clause start. Every verb gets the number check, and finite verbs also get the gender check.
 * SubjectSearch reads the object marks, and GenderCheck reads what NumberCheck leaves in s, so
 * this order is required.
 */
#include "GramitAgreementRules.h"

#include <cstdio>
#include <cstring>

#include "GramitAgreement.h"
#include "GramitClauses.h"
#include "GramitConjugation.h"
#include "GramitReporter.h"
#include "GramitRulePasses.h"
#include "GramitRules.h"
#include "GramitSubjects.h"
#include "GramitTemplates.h"
#include "GramitTokenTable.h"

// One mark per token, cleared per sentence. Mark 1 is for a word that is an object or cannot be a
// subject. Mark 2 is for the object of a verb with bits 6 set in byte 5. Mark 10 is for a pronoun
// that carries the word's person byte. The subject search passes marked words, and the gender
// check targets mark 2.
BYTE g_aObjectMark[kGramitSentenceWords + 2];
// The longest candidate list that any verb of the sentence reached; Add caps it at
// kGramitSubjectCandidates.
short g_nSubjectCandidateCount = 0;

namespace {

// No candidate or antecedent; it is larger than any token index, so s.relAntecedent < kNone tests
// for one.
constexpr int kNone = 32000;
// Room for a form or a participle's correction (two alternatives).
constexpr int kGramitWordRoom = 260;
// The value of s.siPosition when no si stands right before the verb.
constexpr int kNoSi = 1000;

// Key words (built-in strings 9000 + n).
constexpr int kKeyNon = 3, kKeyDi = 6, kKeyChe = 7, kKeyQuanto = 8, kKeyQuale = 16, kKeyStare = 26, kKeyNe = 32,
              kKeyCui = 33, kKeyChi = 47, kKeyFare = 48, kKeyChiunque = 67;

BYTE Cls(int t) { return GramitRuleClass(t); }
BYTE At(int t, int k) { return GramitRuleByte(t, k); }
BYTE Sign(int t) { return GramitRuleSign(t); }
const char* Text(int t) { return GramitRuleText(t); }
bool Key(int t, int n) { return GramitRuleIsKey(t, n) != 0; }
bool Is(int t, const char* text) { return std::strcmp(Text(t), text) == 0; }
// c must be nonzero because strchr finds the terminator when asked for 0, which would make a
// missing letter a member of every set.
bool Among(char c, const char* set) { return c && std::strchr(set, c) != nullptr; }
int Last() { return g_nLastToken; }
// Depth and Mark answer 0 outside the sentence, so callers may look at i - 1 or k + 2 at either
// end.
BYTE Depth(int t) { return t >= 0 && t <= g_nLastToken && t < kGramitSentenceWords ? g_aWordDepth[t] : 0; }
BYTE Mark(int t) { return t >= 0 && t <= g_nLastToken && t < kGramitSentenceWords ? g_aObjectMark[t] : 0; }
void SetMark(int t, BYTE m)
{
    if (t >= 0 && t <= g_nLastToken && t < kGramitSentenceWords) g_aObjectMark[t] = m;
}
void Infinitive(int t, char* out, int room) { GramitRuleString(t, 10, out, room); }
char InfinitiveStart(int t) { return static_cast<char>(At(t, 10)); }
// The last letter of token t's lower-case text (its stored length).
char LastLetter(int t)
{
    // Uses the stored length rather than strlen, and gives 0 when that length is 0 or longer than
    // the text.
    const WORD n = GramitRuleLength(t);
    const char* s = Text(t);
    return n && std::strlen(s) >= n ? s[n - 1] : 0;
}
// Writes byte k of token t's word-table record.
void SetByte(int t, int k, BYTE value)
{
    const short e = GramitRuleEntry(t);
    // Does nothing for a token without a word-table entry.
    if (e >= 0) GramitWordAttr(e)[k] = value;
}
// '6' or '3' by a number (byte 2 AND 12), otherwise the default.
char NumberPerson(int t, char otherwise)
{
    // Example: byte 2 of 0x84 ANDs to 4 and gives '6'; 0x48 ANDs to 8 and gives '3'; anything else
    // keeps the default.
    const BYTE n = At(t, 2) & 12;
    return n == 4 ? '6' : n == 8 ? '3' : otherwise;
}
char Plural(char person)
{
    // Persons '1' to '3' become '4' to '6'; plural persons, '7', '8' and 0 pass through unchanged.
    switch (person) {
    case '1':
        return '4';
    case '2':
        return '5';
    case '3':
        return '6';
    default:
        return person;
    }
}
// The last letter a participle has for an agreement code.
char LetterOf(BYTE code)
{
    // LetterOf and CodeOf are inverses over these four codes. Any other code or letter gives 0,
    // which callers treat as having no letter to compare.
    switch (code) {
    case 0x88:
        return 'o';
    case 0x48:
        return 'a';
    case 0x84:
        return 'i';
    case 0x44:
        return 'e';
    default:
        return 0;
    }
}
BYTE CodeOf(char letter)
{
    switch (letter) {
    case 'o':
        return 0x88;
    case 'a':
        return 0x48;
    case 'i':
        return 0x84;
    case 'e':
        return 0x44;
    default:
        return 0;
    }
}
bool Plural456(char person) { return Among(person, "456"); }
// The clause of verb t in the clause list, -1 when it has none.
int ClauseOf(int t)
{
    // A linear search, bounded by both the clause count and the arrays' size.
    for (int c = 0; c < g_nClauseCount && c < kGramitMaxClauses; ++c)
        if (g_aClauseVerb[c] == t) return c;
    return -1;
}
char ClauseKind(int c) { return c >= 0 && c < g_nClauseCount && c < kGramitMaxClauses ? g_aClauseKind[c] : 0; }
bool ClauseIncise(int c) { return c >= 0 && c < g_nClauseCount && c < kGramitMaxClauses && g_aClauseIncise[c] == 1; }

// A form of verb t's infinitive; false when it has none.
bool Form(int t, int mood, int tense, char person, char* out)
{
    char infinitive[64];
    Infinitive(t, infinitive, sizeof infinitive);
    out[0] = 0;
    // Persons '7' and '8' and a missing infinitive give no form; an output of "(mancante)" also
    // counts as no form.
    if (person < '1' || person > '6' || !infinitive[0]) return false;
    return GramitVerbForm(infinitive, out, mood, tense, person - '0') && std::strcmp(out, "(mancante)") != 0;
}

void Report(BYTE group, WORD rule, WORD message, int first, int last, int focus, const char* pattern)
{
    // Fills the globals that GramitApplyRules reads, then runs it. Token indices become word-table
    // entries, the span runs from first to last, and the pattern is truncated to the size of
    // g_szCorrection.
    g_nRuleGroup = group;
    g_nRuleNumber = rule;
    g_nMessageIndex = message;
    std::snprintf(g_szCorrection, sizeof g_szCorrection, "%s", pattern);
    g_nSpanFirst = g_nFirstMatch = GramitRuleEntry(first);
    g_nSpanLast = g_nReportCursor = GramitRuleEntry(last);
    g_nFocusWord = GramitRuleEntry(focus);
    GramitApplyRules();
}

// A participle's lower-case text with its last letter replaced.
void WithLast(int t, char letter, char* out, size_t room)
{
    std::snprintf(out, room, "%s", Text(t));
    const size_t n = GramitRuleLength(t);
    // Replaces the character at the stored length, so "visto" with 'a' gives "vista"; a stored
    // length beyond the copy leaves it unchanged.
    if (n && n <= std::strlen(out)) out[n - 1] = letter;
}

struct Candidate {
    short word;
    WORD score;
};

// The pass's sentence-wide state and the current verb's results.
struct Pass {
    // Sentence-wide: the previous finite verb, where the next subject search starts.
    int prevVerb = -1;
    // The person handed from one top-level verb to the next, checked against a verb that finds no
    // subject of its own.
    char carried = 0;
    // Moved by ClauseStart past a clause-opening conjunction, ';' or ':'.
    int clauseStart = 0;
    // The last token scored as a candidate, or kNone after a reset.
    int lastCandidate = kNone;
    int siPosition = kNoSi;
    // A relative's person and antecedent, kept across verbs until ';', ':' or clearRelative drops
    // them.
    char relPerson = 0;
    int relAntecedent = kNone;

    // Per verb and reset by ResetVerb: the candidates in the order found, at most
    // kGramitSubjectCandidates of them.
    Candidate list[kGramitSubjectCandidates]{};
    int count = 0;
    // How many candidates stood before the first comma; the subject is chosen only from those
    // after it.
    int beforeComma = 0;
    int subject = -1;
    WORD score = 0;
    int coordWord = -1;
    char coordPerson = 0;
    BYTE coordAgreement = 0;
    int chePosition = -1;
    int commas = 0;
    int coordinating = 0;
    char phrasePerson = 0;
    // 1 when the carried person does not fit a verb without a subject of its own; 2 when a
    // relative's antecedent became the subject in C.4.
    int mismatch = 0;
    char subjectPerson = 0;
    bool clearRelative = false;
    char endingLetter = 0;
    // Set by NumberCheck and read by GenderCheck for the same token.
    char reference = 0;
};

// The one state that every function below shares; GramitAgreementPass resets it per sentence.
Pass s;

void Add(int k, WORD score)
{
    // When the list is full the candidate is dropped, yet the caller still records it as
    // lastCandidate.
    if (s.count < kGramitSubjectCandidates) s.list[s.count++] = {static_cast<short>(k), score};
    if (s.count > g_nSubjectCandidateCount) g_nSubjectCandidateCount = static_cast<short>(s.count);
}

// Step A: object marks of the words a word governs.
void ObjectMarks()
{
    std::memset(g_aObjectMark, 0, sizeof g_aObjectMark);
    char groupPerson = 0;
    BYTE b5 = 0;
    for (int i = 0; i <= Last() && i < kGramitSentenceWords; ++i) {
        int g = i;
        bool transitive = false;
        // A noun with bit 1 set in byte 1 is judged by its lexicon's verb reading: the first
        // record byte when its top three bits are 0x20, else byte 4 when the record is longer than
        // four bytes. A missing record or bit 0x10 in that reading drops the word.
        if (Cls(i) == kGramitNoun && (At(i, 1) & 1)) {
            // The verb reading of the noun's lexicon entry.
            const GramitTokenEntry entry = GramitTokenAnalysis(static_cast<short>(i));
            if (!entry.a || entry.n == 0) continue;
            const BYTE reading = (entry.a[0] & 0xE0) == 0x20 ? entry.a[0] : entry.n > 4 ? entry.a[4] : 0x10;
            if (reading & 0x10) continue;
        } else if (Cls(i) == kGramitVerb && At(i, 1) < 128 && At(i, 7) != 'P') {
            groupPerson = static_cast<char>(At(i, 2));
            int n = g + 1;
            if (Cls(n) == kGramitAdverb) ++n;
            if (Key(g, kKeyStare)) {
                if (Cls(n) == kGramitVerb && At(n, 7) == 'G') g = n;
            } else if (((At(g, 5) & 64) || Key(g, kKeyFare)) && Cls(n) == kGramitVerb && At(n, 7) == 'F') {
                g = n;
            }
            while (g <= Last() && Cls(g) == kGramitVerb && At(g, 6) == 'C') {
                groupPerson = static_cast<char>(At(g, 2));
                int next = g + 1;
                while (next <= Last() && Cls(next) != kGramitVerb) ++next;
                g = next > Last() ? Last() + 1 : next;
                if (g <= Last()) groupPerson = static_cast<char>(At(g, 2));
            }
            // b5 is the governing word's byte 5. Example: 0x81 is not transitive and goes on, so
            // its object gets mark 1; 0x82 is transitive with bits 6 below 6 and is skipped; 0x86
            // goes on, so its object gets mark 2.
            b5 = At(g, 5);
            transitive = (b5 & 128) != 0;
            if ((b5 & 128) && (b5 & 1)) transitive = false;
            if (((b5 & 128) && !(b5 & 1) && (b5 & 6) < 6) || (At(i, 5) & 16)) continue;
        } else {
            continue;
        }
        // Step 2: the object search.
        int object = -1;
        bool wordDone = false;
        // A sign on the governing word closes its group, so no object is sought after it.
        if (g <= Last() && !Sign(g)) {
            int p = g + 1;
            // Adverbs are passed; one that carries a sign before the last word ends the search
            // with no object.
            while (p <= Last() && Cls(p) == kGramitAdverb) {
                if (Sign(p) && p < Last()) {
                    p = Last() + 1;
                    break;
                }
                ++p;
            }
            bool preposition = false;
            while (p <= Last()) {
                const BYTE c = Cls(p);
                // An article makes the first noun after it the object; if there is none, the
                // search stays empty.
                if (c == kGramitArticle) {
                    int n = p + 1;
                    while (n <= Last() && Cls(n) != kGramitNoun) ++n;
                    if (n <= Last()) object = n;
                    break;
                }
                // A second preposition becomes the object itself. A "di" with 'a' in byte 3 is
                // passed over. So is a preposition before an adjective of kind 'c' and an article
                // when the word is not transitive, and a preposition before a singular noun that
                // no noun or adjective follows. Any other preposition ends the search.
                if (c == kGramitPreposition) {
                    if (preposition) {
                        object = p;
                        break;
                    }
                    preposition = true;
                    char base[8];
                    GramitRuleString(p, 4, base, sizeof base);
                    if (At(p, 3) == 'a' && std::strcmp(base, "di") == 0) {
                        ++p;
                        continue;
                    }
                    int q = p + 1;
                    if (!transitive && Cls(q) == kGramitAdjective && At(q, 3) == 'c' && Cls(q + 1) == kGramitArticle) {
                        p = q + 1;
                        continue;
                    }
                    if (Cls(q) == kGramitAdjective && !Sign(q)) ++q;
                    if (Cls(q) == kGramitNoun && (At(q, 2) & 12) == 8 && Cls(q + 1) != kGramitNoun && Cls(q + 1) != kGramitAdjective) {
                        p = q + 1;
                        continue;
                    }
                    break;
                }
                // tutti, tutte after the verb with no noun of their own
                // stand for a clitic's object (li ho visti tutti).
                if (std::strncmp(Text(p), "tutt", 4) == 0 && GramitRuleLength(p) == 5 && Cls(p + 1) != kGramitArticle &&
                    Cls(p + 1) != kGramitNoun && Cls(p + 1) != kGramitAdjective)
                    break;
                // Nouns with byte 3 bits 28 equal to 12 are passed over; any other noun is the
                // object.
                if (c == kGramitNoun) {
                    if ((At(p, 3) & 28) == 12) {
                        ++p;
                        continue;
                    }
                    object = p;
                    break;
                }
                // An adjective makes the noun after it the object, unless the adjective carries a
                // sign or is quanto with byte 2 bits 0xCC equal to 0x88.
                if (c == kGramitAdjective) {
                    // (a comma closes the group: fa freddo, Paolo ...)
                    if (Cls(p + 1) == kGramitNoun && !Sign(p) && !(Key(p, kKeyQuanto) && (At(p, 2) & 0xCC) == 0x88))
                        object = p + 1;
                    break;
                }
                if (c == kGramitPronoun) {
                    // A pronoun of kind 'u' is the object; a pronoun whose byte 3 equals the
                    // word's person byte gets mark 10 instead.
                    if (At(p, 4) == 'u') object = p;
                    else if (At(p, 3) == At(i, 2)) SetMark(p, 10);
                    break;
                }
                // An infinitive with 'S' in byte 9 ends this word with no marks and no clitic
                // step.
                if (c == kGramitVerb && At(p, 7) == 'F' && At(p, 9) == 'S') wordDone = true;
                break;
            }
        }
        if (wordDone) continue;
        if (object >= 0) {
            // A found object ends the word, so the clitic step below runs only when no object was
            // found.
            if (!transitive) SetMark(object, 1);
            else if ((b5 & 6) == 6) SetMark(object, 2);
            continue;
        }
        // Step 4: a clitic before the verb.
        if ((b5 & 6) == 6) continue;
        // k is the word before, or the one before that when an adverb without a sign stands
        // between.
        int k = i - 1;
        if (Cls(k) == kGramitAdverb && !Sign(k)) k = i - 2;
        // A clitic opening the sentence counts too ("Li ho visto").
        if (k < 0 || Cls(k) != kGramitPronoun) continue;
        const BYTE kind = At(k, 4);
        // A che, or a 'p' clitic right after one, gets mark 1 when its byte 3 differs from the
        // word's person and the word is not transitive.
        if (Key(k, kKeyChe) || (kind == 'p' && Cls(k - 1) == kGramitPronoun && Key(k - 1, kKeyChe))) {
            const int che = Key(k, kKeyChe) ? k : k - 1;
            if (At(che, 3) != At(i, 2) && !transitive) SetMark(che, 1);
        } else if (kind == 'p') {
            if (Cls(k - 1) == kGramitPronoun) continue;
            const char person = static_cast<char>(At(k, 3));
            bool mark;
            // A 'p' clitic is marked when its person cannot be the group's subject. Group '1' or
            // '4' marks '2' and '5', group '2' or '5' marks '1' and '4', and group '3' marks all
            // but '3'; any other group marks all. Example: clitic '1' before a group of '2' gets
            // mark 1.
            if (Among(groupPerson, "14")) mark = Among(person, "25");
            else if (Among(groupPerson, "25")) mark = Among(person, "14");
            else if (groupPerson == '3') mark = person != '3';
            else mark = true;
            if (mark) SetMark(k, 1);
        } else if (kind == 't') {
            // A 't' clitic after a 'p', 'v' or 's' pronoun is marked. A two-letter one is marked
            // unless its second letter is 'e' and the governing verb is either word i itself or
            // does not end in 'e'.
            if (Cls(k - 1) == kGramitPronoun && Among(static_cast<char>(At(k - 1, 4)), "pvs")) {
                SetMark(k, 1);
            } else if (GramitRuleLength(k) == 2) {
                const char* gt = Text(g);
                const size_t gn = std::strlen(gt);
                if (Text(k)[1] != 'e' || (g > i && gn && gt[gn - 1] == 'e')) SetMark(k, 1);
            }
        }
    }
}

// lo, la, li, le, l' read as an article right before a verb: an object
// clitic (gli, there, stands for a person the verb is told to).
bool ArticleClitic(int t)
{
    return t >= 0 && Cls(t) == kGramitArticle && Cls(t + 1) == kGramitVerb &&
           (Is(t, "lo") || Is(t, "la") || Is(t, "li") || Is(t, "le") || Is(t, "l'"));
}

// Whether a comma follows one of the words from first to before last.
bool CommaBetween(int first, int last)
{
    for (int t = first; t < last; ++t)
        if (Sign(t) == ',') return true;
    return false;
}

// Step B: the subject search of finite verb i.
void SubjectSearch(int i)
{
    const char verbPerson = static_cast<char>(At(i, 2));
    // Set when a che becomes a candidate. A later candidate then empties the list before adding
    // itself, except a plain noun that carries a comma once a comma has passed.
    bool pendingChe = false;
    char current = 0;
    // The search starts at the later of the previous finite verb and the clause start, and ends
    // before the verb.
    const int start = s.prevVerb > s.clauseStart ? s.prevVerb : s.clauseStart;
    for (int k = start; k < i; ++k) {
        // A start word that is neither pronoun nor noun forgets the last candidate, so
        // coordination cannot reach back across it.
        if (k == start && Cls(k) != kGramitPronoun && Cls(k) != kGramitNoun) s.lastCandidate = kNone;
        // Only words at the verb's own depth take part.
        if (Depth(k) != Depth(i)) continue;
        const BYTE c = Cls(k);
        if (c == kGramitConjunction && At(k, 2) == 'c') s.coordinating = 1;
        if (c == kGramitPronoun) {
            if (Key(k, kKeyChe)) s.chePosition = k;
            // quale right before the verb empties the list; si or s' records where si stands.
            if (k == i - 1 && std::strncmp(Text(k), "quale", 5) == 0) s.count = 0;
            if (GramitRuleLength(k) == 2 && (Is(k, "si") || Is(k, "s'"))) s.siPosition = k;
        }
        // A che marked as an object empties the list and lends its person to the relative.
        if (Key(k, kKeyChe) && Mark(k) == 1) {
            s.count = 0;
            s.relPerson = static_cast<char>(At(k, 3));
        }
        // A noun before a preposition and cui is no subject of the
        // relative clause's verb (la ragazza con cui parlavo).
        bool relative = k + 2 < i && Cls(k + 1) == kGramitPreposition && Key(k + 2, kKeyCui);
        for (int j = k + 3; relative && j < i; ++j) relative = Cls(j) != kGramitVerb;
        // Passed words are never scored. These are words after a word that GramitIsNotPreposition
        // answers 0 for, words carrying a sign other than ',' or '(', the word before di cui, and
        // a noun before a preposition and cui with no verb after them.
        const bool passed = (k > 0 && GramitIsNotPreposition(k - 1) == 0) || (Sign(k) && Sign(k) != ',' && Sign(k) != '(') ||
                            (Key(k + 1, kKeyDi) && Key(k + 2, kKeyCui)) || relative;
        if (!passed && c == kGramitPronoun && Mark(k) == 0) {
            const BYTE kind = At(k, 4);
            // Pronoun scores, first test wins. A pronoun two after a word GramitIsNotPreposition
            // answers 0 for, with no comma, pronoun, noun or verb between, gets nothing. A 'v'
            // joined by e, ed, o or né to the candidate two back gets 90, other 't' and 'v'
            // pronouns and li get nothing, and 's' gets 100. The listed 'u' and 'a' patterns get
            // nothing, and other 'u' pronouns get 90. A 'p' with 'r' in byte 5 gets 80 while the
            // list is empty. Otherwise the score is 70 or 50, and che adds 5.
            WORD score = 0;
            if (k - 2 >= s.clauseStart && GramitIsNotPreposition(k - 2) == 0 && Sign(k - 1) != ',' && Cls(k - 1) != kGramitPronoun &&
                Cls(k - 1) != kGramitNoun && Cls(k - 1) != kGramitVerb) {
            } else if (kind == 'v' && k >= 2 && s.lastCandidate == k - 2 && !Sign(k - 1) &&
                       (Is(k - 1, "e") || Is(k - 1, "ed") || Is(k - 1, "o") || Is(k - 1, "n\xE9"))) {
                // me, te joined to a subject before them: a subject too
                // (io e te andiamo).
                score = 90;
            } else if (kind == 't' || kind == 'v' || Is(k, "li")) {
            } else if (kind == 's') {
                score = 100;
            } else if (kind == 'u' && GramitRuleLength(k) == 2 && Text(k)[1] == 'e' &&
                       (Is(k + 1, "lo") || Is(k + 1, "la") || Is(k + 1, "li") || Is(k + 1, "le") || Is(k + 1, "ne"))) {
                // me, te before lo, la, li, le, ne: the first clitic of a
                // pair (te lo prometto), never the subject.
            } else if (kind == 'a' && i - k <= 3 && k + 1 < i && Cls(k - 1) == kGramitArticle &&
                       ((Cls(i - 1) == kGramitPronoun && At(i - 1, 4) == 't' && At(i - 1, 3) == At(k, 3)) ||
                        (ArticleClitic(i - 1) && (At(i - 1, 2) & 12) == (At(k - 1, 2) & 12)))) {
                // A noun read as an adjective's pronoun (i compiti) before
                // the clitic that takes it up: the object put first.
            } else if (kind == 'u' && k > 0 && Cls(k - 1) == kGramitArticle) {
                // loro after an article is the possessive (il loro padre).
            } else if (kind == 'u') {
                score = 90;
            } else if (kind == 'p') {
                if (At(k, 5) == 'r' && s.count == 0) score = 80;
            } else {
                int n = k + 1;
                if (Key(n, kKeyNon)) ++n;
                if (Cls(n) == kGramitPronoun && At(n, 4) == 'p') ++n;
                // Example: pronoun at 2, non at 3, a 'p' clitic at 4 and the verb at 5; n reaches
                // 5 and the distance is 3, so the score is 70.
                score = (i - k <= 3 && n == i) ? 70 : 50;
            }
            if (score) {
                if (Key(k, kKeyChe)) score += 5;
                if (pendingChe) {
                    s.count = 0;
                    pendingChe = false;
                } else if (Key(k, kKeyChe)) {
                    pendingChe = true;
                }
                Add(k, score);
                s.lastCandidate = k;
                // The candidate's person, which a following e, ed, o or né turns plural.
                current = static_cast<char>(At(k, 3));
            }
        } else if (!passed && c == kGramitNoun && Mark(k) == 0 && At(k, 1) < 128 && (At(k, 3) & 28) != 12) {
            // Noun candidates must be unmarked, below 128 in byte 1 and not of byte-3 kind 12. a
            // is the agreement byte: bits 0xFC hold gender and number, and the low two bits choose
            // the scoring below.
            const BYTE a = At(k, 2);
            // A capitalised word inside the sentence that the lexicon lacks
            // is a name: a singular third person ("Maria e Paolo sono").
            const char* written = GramitRuleWritten(k);
            const bool name = a == 0x02 && k > 0 && written[0] >= 'A' && written[0] <= 'Z';
            // skip collects the reasons a noun is no candidate. These are: standing after a word
            // GramitIsNotPreposition answers 0 for (not before cui), sitting inside a
            // prepositional group, having no agreement bits, following an adverb of kind 'l', or
            // being taken up by a clitic before the verb. A singular naming a plural is skipped,
            // and so are nouns that GramitCanBeSubject refuses or that quanto asks about.
            bool skip = false;
            if (k >= 2 && GramitIsNotPreposition(k - 2) == 0 && !Key(k - 1, kKeyCui) && k - 2 >= s.clauseStart &&
                Cls(k - 1) != kGramitVerb)
                skip = true;
            else if (Cls(k - 3) == kGramitPreposition && (Cls(k - 2) == kGramitArticle || Cls(k - 2) == kGramitAdjective) &&
                     (Cls(k - 1) == kGramitAdjective || Cls(k - 1) == kGramitNoun))
                skip = true;
            else if ((a & 0xFC) == 0 && !name)
                skip = true;
            else if ((Cls(k - 1) == kGramitAdverb && At(k - 1, 2) == 'l') ||
                     ((Cls(k - 1) == kGramitArticle || Cls(k - 1) == kGramitAdjective) && Cls(k - 2) == kGramitAdverb && At(k - 2, 2) == 'l'))
                skip = true;
            else if (i - k <= 3 && Cls(i - 1) == kGramitPronoun && At(i - 1, 4) == 't' &&
                     (((a & 12) == 8 && At(i - 1, 3) == '3') || ((a & 12) == 4 && At(i - 1, 3) == '6') ||
                      ((a & 0xCC) == 0x44 && Is(k + 1, "le"))))
                skip = true;
            // A singular noun right after a plural one names it (le parole
            // chiave): the plural is the subject.
            else if (k > 0 && Cls(k - 1) == kGramitNoun && !Sign(k - 1) && (a & 12) == 8 && (At(k - 1, 2) & 12) == 4)
                skip = true;
            // The same with the clitic read as an article: the noun before
            // it is its object put first (le lettere le ho spedite).
            else if (i - k <= 3 && k + 1 < i && ArticleClitic(i - 1) && (a & 12) && (a & 12) == (At(i - 1, 2) & 12))
                skip = true;
            else if (GramitCanBeSubject(k, i) == 0) {
                // The mark outlives this verb, so later verbs of the sentence pass this noun too.
                SetMark(k, 1);
                skip = true;
            } else if (Key(k - 1, kKeyQuanto) && Among(verbPerson, "1245")) {
                // The noun asked about by quanto before a verb of the first or
                // second person is its object (quanti fratelli hai?).
                SetMark(k, 1);
                skip = true;
            }
            if (!skip) {
                // A name is scored like a noun with low bits 0.
                const BYTE low = name ? 0 : a & 3;
                WORD score = 0;
                // Low bits 0 score 70 right before the verb, else 50. They add 10 after an article
                // one or two words back, right after che, or two after che with no conjunction
                // between. Example: article at 3, noun at 4, verb at 5 gives 80, and person '3'
                // for a singular.
                if (low == 0) {
                    if (pendingChe && !(s.commas > 0 && Sign(k) == ',')) {
                        s.count = 0;
                        pendingChe = false;
                    }
                    score = k == i - 1 ? 70 : 50;
                    if (Cls(k - 1) == kGramitArticle || Cls(k - 2) == kGramitArticle || Key(k - 1, kKeyChe) ||
                        (Key(k - 2, kKeyChe) && Cls(k - 1) != kGramitConjunction))
                        score += 10;
                    current = (a & 4) ? '6' : '3';
                } else if (Cls(k - 1) == kGramitArticle || Cls(k - 1) == kGramitAdjective || low == 2 ||
                           (low == 1 && (At(k, 3) & 3) != 2)) {
                    if (pendingChe) {
                        s.count = 0;
                        pendingChe = false;
                    }
                    // Otherwise a noun scores 5 when its byte 3 low bits are 1 or 3 (own), else
                    // 15. It adds 50 within two words of the verb or when own. Its person comes
                    // from its own number when own, else from the word before it.
                    const bool own = low == 1 && ((At(k, 3) & 3) == 1 || (At(k, 3) & 3) == 3);
                    score = own ? 5 : 15;
                    if (i - k <= 2 || own) score += 50;
                    current = NumberPerson(own ? k : k - 1, current ? current : '3');
                }
                if (score) {
                    Add(k, score);
                    s.lastCandidate = k;
                }
            }
        }
        if (c == kGramitConjunction) {
            // Rule 2600: after the nouns that follow the verb before (viene
            // usato un riferimento e la tabella contiene ...), e opens a
            // clause of its own: they are no part of this verb's subject.
            // Nouns after a comma that closes the clause before follow no
            // verb (se piove, Marco e Luca restano a casa).
            if (At(k, 2) == 'c' && (Is(k, "e") || Is(k, "ed")) && !Sign(k) && Cls(start) == kGramitVerb &&
                s.lastCandidate != kNone && s.lastCandidate > start && s.lastCandidate < k &&
                !CommaBetween(start, s.lastCandidate)) {
                s.count = 0;
                s.lastCandidate = kNone;
                s.coordWord = -1;
            } else if (At(k, 2) != 'c') {
                // A conjunction not of kind 'c' drops the coordination.
                s.coordWord = -1;
            } else if ((Is(k, "e") || Is(k, "ed") || Is(k, "o") || Is(k, "n\xE9")) && !Sign(k) && s.lastCandidate != kNone &&
                       k - s.lastCandidate < 5 && Cls(k - 1) != kGramitPreposition && Cls(k + 1) != kGramitPreposition &&
                       (!Sign(k + 1) || Cls(k - 1) == Cls(k + 1))) {
                // Records the coordinating word and the plural of the last candidate's person: '3'
                // gives '6' and '1' gives '4'.
                s.coordWord = k;
                s.coordPerson = Plural(current);
            }
        }
        // Any verb not of mood 'P' standing between ends the coordination.
        if (c == kGramitVerb && At(k, 7) != 'P' && s.coordWord >= 0) {
            s.coordWord = -1;
            s.coordPerson = 0;
        }
        const BYTE sign = Sign(k);
        // A parenthesis is jumped to its ')' when that closes before the verb; an unclosed
        // parenthesis, or a dash, empties the list.
        if (sign == '(') {
            int j = k + 1;
            while (j < i && Sign(j) != ')') ++j;
            if (j < i) k = j;
            else s.count = 0;
        } else if (sign == '-') {
            s.count = 0;
        } else if (sign == ',') {
            // The first comma after the verb before closes its clause: the
            // nouns before it are that verb's, neither listed with the nouns
            // after it nor a relative's antecedent (dopo che è finita la
            // lezione, la ragazza ...).
            const bool closes = Cls(start) == kGramitVerb && !CommaBetween(start, k);
            // A noun carrying a comma inside a list of nouns makes the coordination plural instead
            // of counting the comma, unless the comma closes the clause. A list here means the
            // same class on both sides and a noun two words on.
            if (c == kGramitNoun && Cls(k + 2) == kGramitNoun && Cls(k - 1) == Cls(k + 1) && Cls(k - 2) != kGramitAdverb &&
                Cls(k - 2) != kGramitConjunction && !closes) {
                s.coordPerson = Plural(current);
            } else if (++s.commas == 1) {
                // At the first comma, the candidates so far become the ones before it. The
                // best-scoring of them, the earliest on a tie, becomes the relative antecedent
                // along with its person.
                s.beforeComma = s.count;
                int best = -1;
                for (int n = 0; n < s.count; ++n)
                    if (best < 0 || s.list[n].score > s.list[best].score) best = n;
                if (best >= 0 && !closes) {
                    const int w = s.list[best].word;
                    s.relAntecedent = w;
                    if (Cls(w) == kGramitNoun)
                        s.relPerson = s.coordPerson == '6' && s.coordWord > w ? '6' : GramitPhrasePerson(w);
                    else
                        s.relPerson = s.coordPerson && s.coordWord > w ? s.coordPerson : static_cast<char>(At(w, 3));
                }
            } else if (s.commas == 2) {
                // The second comma closes an inserted phrase: its candidates are dropped and the
                // commas are counted afresh.
                s.count = s.beforeComma;
                s.commas = 0;
            }
        }
    }
    // Step 3: the choice.
    if (s.siPosition != i - 1 || !Among(verbPerson, "367")) s.siPosition = kNoSi;
    // si counts only right before a verb of '3', '6' or '7'. With no si and no candidate after the
    // first comma, the verb's own person stands and is checked against the carried one. Example:
    // carried '7' fits a verb of '2'; carried '1' before a verb of '3' sets mismatch 1.
    if (s.siPosition == kNoSi && (s.lastCandidate == kNone || (s.count >= 1 && s.beforeComma == s.count))) {
        s.subjectPerson = verbPerson;
        s.score = 0;
        const char c = s.carried;
        const bool fits = c == 0 || c == verbPerson || (c == '7' && Among(verbPerson, "23")) ||
                          (c == '8' && Among(verbPerson, "12")) || (verbPerson == '7' && c < '4') ||
                          (verbPerson == '8' && c < '3');
        if (!fits) s.mismatch = 1;
    } else if (s.count >= 1) {
        int best = -1;
        // Among the candidates after the first comma, the highest score wins, and the latest wins
        // a tie, unlike the earliest at the comma.
        for (int n = s.beforeComma; n < s.count; ++n)
            if (best < 0 || s.list[n].score >= s.list[best].score) best = n;
        if (best >= 0) {
            s.subject = s.list[best].word;
            s.score = s.list[best].score;
        }
    }
    // Step 4: coordination.
    if (s.count < 2) {
        // Fewer than two candidates leave no coordinated person.
        s.coordPerson = 0;
    } else if (s.coordWord >= 0 && s.subject >= 0 && s.subject - s.coordWord <= 9) {
        // e or ed starts from '6', and o or né from '3'. A first-person candidate makes '4', and a
        // second-person one makes '5' unless '4' is set. Under o or né, a plural candidate makes
        // '6'.
        const bool both = Is(s.coordWord, "e") || Is(s.coordWord, "ed");
        char person = both ? '6' : '3';
        BYTE agreement = static_cast<BYTE>(0x04 | (At(s.list[0].word, 2) & 0xC0));
        bool agreementFixed = false;
        int made6 = -1;
        for (int n = s.count - 1; n >= s.beforeComma; --n) {
            const int w = s.list[n].word;
            const char p = GramitPhrasePerson(w);
            // The first person outweighs the second (tu e io andiamo).
            if (Among(p, "14")) person = '4';
            else if (Among(p, "25") && person != '4') person = '5';
            else if (!both && person == '3' && (At(w, 2) & 12) == 4) {
                person = '6';
                made6 = w;
            }
        }
        // Under e the agreement is plural with the first candidate's gender. A candidate of gender
        // 0x80 turns it to 0x84, and one without gender turns it to 0x04 for good. Example: 0x40
        // then 0x80 gives 0x84. Under o or né it is the plural candidate's byte, or else the
        // subject's.
        if (both) {
            const BYTE first = At(s.list[0].word, 2) & 0xC0;
            for (int n = 1; n < s.count && !agreementFixed; ++n) {
                const BYTE g = At(s.list[n].word, 2) & 0xC0;
                if (g == first) continue;
                if (g == 0x80) agreement = 0x84;
                if (g == 0) {
                    agreement = 0x04;
                    agreementFixed = true;
                }
            }
        } else {
            agreement = At(made6 >= 0 ? made6 : s.subject, 2);
        }
        s.coordPerson = person;
        s.coordAgreement = agreement;
    }
    // Step 5: relative clauses.
    const int clause = ClauseOf(i);
    // A che subject of a clause 'S' followed by a clause 'C' takes the candidate before it as
    // antecedent; an inserted clause drops that antecedent after this verb.
    if (s.subject >= 0 && ClauseKind(clause) == 'S' && ClauseKind(clause + 1) == 'C' && Key(s.subject, kKeyChe) &&
        s.count >= 2) {
        s.relAntecedent = s.list[s.count - 2].word;
        s.relPerson = GramitPhrasePerson(s.relAntecedent);
        if (ClauseIncise(clause)) s.clearRelative = true;
    }
    // Step 6: the subject's person.
    if (s.subject >= 0) {
        if (Cls(s.subject) == kGramitNoun) {
            char p = s.coordPerson == '6' ? '6' : GramitPhrasePerson(s.subject);
            // A noun with byte 2 equal to 1, right before the verb and after another noun, takes
            // the verb's person when the two are three persons apart, such as '3' against '6'.
            if (At(s.subject, 2) == 1 && s.subject == i - 1 && Cls(s.subject - 1) == kGramitNoun &&
                (p - verbPerson == 3 || verbPerson - p == 3))
                p = verbPerson;
            s.subjectPerson = p;
            s.phrasePerson = p;
            // coordinating 2 later stops the decision; it means more than two candidates before a
            // verb of '6' with a coordinating conjunction.
            if (s.coordinating && s.count > 2 && verbPerson == '6') s.coordinating = 2;
        } else {
            s.subjectPerson = s.coordPerson ? s.coordPerson : static_cast<char>(At(s.subject, 3));
        }
    }
}

// Steps C and D: whether verb i fits its subject; reports it when not.
void Decide(int i, char* imperative)
{
    const char vp = static_cast<char>(At(i, 2));
    char infinitive[64];
    Infinitive(i, infinitive, sizeof infinitive);
    const size_t infLength = std::strlen(infinitive);
    const char* text = Text(i);
    const size_t textLength = std::strlen(text);
    char form[kGramitWordRoom];
    // C.1
    char post = 0;
    // C.1: after an adverb of kind 'l', essere may agree with what follows it. post holds that
    // person, taken from a nominal one or two words on, or '3' before an adverb, which also clears
    // a mismatch.
    if (Cls(i - 1) == kGramitAdverb && At(i - 1, 2) == 'l' && std::strncmp(infinitive, "ess", 3) == 0) {
        const auto nominal = [](int t) { return Cls(t) == kGramitArticle || Cls(t) == kGramitAdjective || Cls(t) == kGramitNoun; };
        if (nominal(i + 1)) post = NumberPerson(i + 1, 0);
        else if (nominal(i + 2)) post = NumberPerson(i + 2, 0);
        else if (Cls(i + 1) == kGramitAdverb && vp == '3') {
            post = '3';
            s.mismatch = 0;
        }
    }
    // C.2
    const BYTE b5 = At(i, 5);
    // Verbs with bit 32 in byte 5 are not checked in persons '3' and '7'.
    if ((b5 & 32) && Among(vp, "37")) return;
    // The verb may take its subject after it when exactly one of bits 128 and 1 is set. It may
    // also when both are set and a 'p' pronoun with 'r' in byte 5 stands within reach: one word
    // for use 'S', two after a verb, else three.
    bool allowPost = ((b5 & 128) != 0) != ((b5 & 1) != 0);
    if ((b5 & 128) && (b5 & 1)) {
        const int reach = At(i, 6) == 'S' ? 1 : Cls(i - 1) == kGramitVerb ? 2 : 3;
        for (int d = 1; d <= reach; ++d)
            if (Cls(i - d) == kGramitPronoun && At(i - d, 4) == 'p' && At(i - d, 5) == 'r') allowPost = true;
    }
    if (allowPost && vp == '3') {
        // A third-person verb followed by di or by a word starting with ch, or one with a
        // clitic-like pronoun subject, is left alone.
        const char* next = Text(i + 1);
        if ((Cls(i + 1) == kGramitPreposition || Cls(i + 1) == kGramitConjunction) &&
            (std::strncmp(next, "di", 2) == 0 || std::strncmp(next, "ch", 2) == 0))
            return;
        if (s.subject >= 0 && Cls(s.subject) == kGramitPronoun &&
            ((At(s.subject, 4) == 'p' && At(s.subject, 5) != 'r') || (At(s.subject, 4) == 'a' && GramitRuleLength(s.subject) == 2)))
            return;
    }
    // C.3
    char variant = 0;
    const char mood = static_cast<char>(At(i, 7));
    // C.3: variant is a person the verb's form may stand for. It is '7' of mood 'C' for subjects
    // '1' to '3', and '8' for subjects '1' and '2'.
    if (mood == 'C' && vp == '7' && Among(s.subjectPerson, "123")) variant = '7';
    if (mood == 'C' && vp == '8' && Among(s.subjectPerson, "12")) variant = '8';
    // Covers mood 'I', tense 0, persons '1' to '3', of an infinitive whose third-last letter is
    // 'a', as in parlare. A text ending in 'i' that equals its mood 'C' form is accepted. A text
    // ending in 'a' that equals the 'M' form of '2', under a subject of '2', is accepted and
    // flagged imperative.
    if (mood == 'I' && At(i, 8) == 0 && Among(vp, "123") && At(i, 6) != 'A' && infLength >= 3 &&
        infinitive[infLength - 3] == 'a' && textLength) {
        if (s.subjectPerson < '4' && text[textLength - 1] == 'i' && Form(i, 'C', 0, vp, form) && std::strcmp(form, text) == 0) {
            variant = vp;
            if (s.carried < '4') s.mismatch = 0;
        } else if (s.subjectPerson == '2' && text[textLength - 1] == 'a' && Form(i, 'M', 0, '2', form) &&
                   std::strcmp(form, text) == 0) {
            *imperative = 1;
            variant = vp;
        }
    }
    // C.4
    const int clause = ClauseOf(i);
    bool skipFive = false;
    // C.4, top-level verbs only. With a relative person, a clause 'C' after an 'S' makes the
    // antecedent the subject and sets mismatch 2. Otherwise, an inserted clause, a clause between
    // two clauses of the same kind 'S' or 'T', or a verb between commas carries the subject person
    // on and stops. Failing all these, with no post person, C.5 is skipped.
    if (Depth(i) == 0 && (s.mismatch == 1 || (s.lastCandidate == kNone && s.relPerson))) {
        if (s.relPerson) {
            if (clause > 0 && ClauseKind(clause) == 'C' && ClauseKind(clause - 1) == 'S') {
                s.subject = s.relAntecedent < kNone ? s.relAntecedent : -1;
                s.subjectPerson = s.relPerson;
                s.relPerson = 0;
                s.relAntecedent = kNone;
                s.mismatch = 2;
            }
        } else if (ClauseIncise(clause) ||
                   (clause > 0 && ClauseKind(clause - 1) && ClauseKind(clause - 1) == ClauseKind(clause + 1) &&
                    Among(ClauseKind(clause), "ST")) ||
                   (Sign(i - 1) == ',' && Sign(i + 1) == ',')) {
            s.carried = s.subjectPerson;
            return;
        } else if (!post) {
            skipFive = true;
        }
    }
    // C.5
    if (!skipFive) {
        // C.5: si is ignored when only adjectives and non stand between the subject and si.
        if (s.siPosition != kNoSi && s.subjectPerson != vp && s.subject >= 0) {
            bool plain = true;
            for (int w = s.subject + 1; w < s.siPosition; ++w)
                if (Cls(w) != kGramitAdjective && !Key(w, kKeyNon)) plain = false;
            if (plain) s.siPosition = kNoSi;
        }
        // Any of these ends the check with no report. Rule switch 30 not being 1 does, and so does
        // a nested verb, an agreeing or unknown subject person, or an accepted variant. So does a
        // si, coordinating 2, a carried match with no candidate, or a match with the post or
        // relative person.
        if (GramitRuleSwitch(30) != 1 || Depth(i) != 0 || vp == s.subjectPerson || s.subjectPerson == 0 || vp == variant ||
            s.siPosition != kNoSi || s.coordinating == 2 || (vp == s.carried && s.count == 0) || vp == post ||
            vp == s.relPerson)
            return;
    }
    // C.6
    if (s.mismatch == 1) {
        // C.6: after a mismatch, chi (past an adverb of kind 't') accepts '3' and '6', and
        // chiunque accepts '2' when the text equals the 'C' form.
        int w = i - 1;
        if (Cls(w) == kGramitAdverb && At(w, 2) == 't') --w;
        if (Among(vp, "36") && Key(w, kKeyChi)) return;
        if (vp == '2' && Key(w, kKeyChiunque) && Form(i, 'C', 0, '2', form) && std::strcmp(form, text) == 0) return;
    }
    // C.7
    if (allowPost && ((s.subject >= 0 && i - s.subject > 2) || mood == 'C')) {
        // C.7: applies when the subject is more than two words back or the mood is 'C'. A nominal
        // or pronoun right after the verb, past one adverb, may then be its subject. It fits when
        // '6' meets '4' or above, when '3' meets below '4' or '7', or when the persons are equal;
        // a subject scored below 90 then takes the verb's person.
        int q = i + 1;
        if (Cls(q) == kGramitAdverb) ++q;
        char p = 0;
        bool taken = true;
        if (Cls(q) == kGramitArticle || Cls(q) == kGramitNoun || (Cls(q) == kGramitPreposition && GramitIsNotPreposition(q) == 1))
            p = GramitPhrasePerson(q);
        else if (Cls(q) == kGramitPronoun)
            p = static_cast<char>(At(q, 3));
        else if (!(Cls(q) == kGramitAdjective && Cls(q + 1) == kGramitNoun))
            taken = false;
        if (taken && ((p == '6' && vp >= '4') || (p == '3' && vp < '4') || (p && p == vp) || (p == '3' && vp == '7'))) {
            if (s.score < 90) s.subjectPerson = vp;
            return;
        }
    }
    // C.8
    {
        int n = i + 1;
        if (Cls(n) == kGramitAdverb && At(n, 2) == 'q') ++n;
        // C.8 exceptions: auxiliary essere before an adverb of kind 't'; a verb of '3' after an
        // adverb of kind 'q'; a che of the verb's person; or a lone candidate shortly after a
        // marked che.
        if (At(i, 6) == 'A' && infinitive[0] == 'e' && Cls(n) == kGramitAdverb && At(n, 2) == 't') return;
        if (Cls(i - 1) == kGramitAdverb && At(i - 1, 2) == 'q' && vp == '3') return;
        if (s.chePosition >= 0 && At(s.chePosition, 3) == vp) return;
        if (s.count == 1 && s.chePosition >= 0 && i - s.chePosition <= 2) {
            int w = i - 1;
            if (!Key(w, kKeyChe) && (Cls(w) == kGramitAdverb || (Cls(w) == kGramitPronoun && At(w, 4) == 'p'))) --w;
            if (Key(w, kKeyChe) && Mark(w)) return;
        }
    }
    // C.9
    if (s.count == 0) {
        // C.9: with no candidate, an 's' pronoun of the verb's person after the verb's group
        // settles the verb's person.
        int n = i + 1;
        while (n <= Last() && (Cls(n) == kGramitVerb || Cls(n) == kGramitAdverb || (Cls(n) == kGramitConjunction && At(n, 2) == 'c'))) ++n;
        if (Cls(n) == kGramitPronoun && At(n, 4) == 's' && At(n, 3) == vp) {
            s.subjectPerson = vp;
            return;
        }
    }
    // C.10
    if (s.phrasePerson && s.subject >= 0 &&
        ((Cls(s.subject - 1) == kGramitConjunction && At(s.subject - 1, 2) != 'c') ||
         (Cls(s.subject - 1) == kGramitAdjective && Among(static_cast<char>(At(s.subject - 1, 3)), "in")))) {
        // C.10: a subject after a conjunction not of kind 'c', or after an 'i' or 'n' adjective,
        // is accepted when a matching noun or pronoun follows within three words.
        for (int n = i + 1; n <= i + 3; ++n) {
            const BYTE c = Cls(n);
            if (c == kGramitArticle || c == kGramitPreposition || c == kGramitAdjective) continue;
            if (c == kGramitNoun && (((At(n, 2) & 12) == 8 && vp == '3') || ((At(n, 2) & 12) == 4 && vp == '6'))) return;
            if (c == kGramitPronoun && At(n, 3) == vp) return;
            break;
        }
    }
    // C.11
    if (s.count == 0 && (!s.phrasePerson || (Cls(i - 1) == kGramitAdverb && At(i - 1, 2) == 'l')) && At(i, 6) == 'A' &&
        infinitive[0] == 'e' && (Cls(i + 1) == kGramitNoun || Cls(i + 1) == kGramitArticle)) {
        // C.11: essere with no candidate agrees with the number of the noun or article right after
        // it.
        const BYTE n = At(i + 1, 2) & 12;
        if ((n == 8 && vp == '3') || (n == 4 && vp == '6')) return;
    }
    // essere agrees with a plural noun after it (l'unità di misura sono i
    // metri, il problema sono le dipendenze).
    if (At(i, 6) == 'A' && infinitive[0] == 'e' && (vp == '6' || Is(i, "sono")) && Cls(i + 1) == kGramitArticle &&
        (At(i + 1, 2) & 12) == 4 &&
        (Cls(i + 2) == kGramitNoun || (Cls(i + 2) == kGramitAdjective && Cls(i + 3) == kGramitNoun)))
        return;
    // A report needs mismatch 2, or candidates with no mismatch; mismatch 1 with candidates ends
    // here.
    if (!(s.mismatch == 2 || (s.count > 0 && s.mismatch == 0))) return;

    // D: the report.
    int tense = At(i, 8);
    // D: a verb of use 'C' steps its tense back one, floored at 0, unless bit 16 in byte 5 is set
    // and the tense is even. Example: tense 3 gives 2; tense 4 with bit 16 set stays 4.
    if (At(i, 6) == 'C' && !((b5 & 16) && tense % 2 == 0)) tense = tense > 0 ? tense - 1 : 0;
    const bool formed = Form(i, mood, tense, s.subjectPerson, form);
    char pattern[kGramitCorrectionSize];
    std::snprintf(pattern, sizeof pattern, "[%s]", formed ? form : "");
    // Rule 2600 with message 138 by default. o or né joining the subject of a verb of '6' gives
    // 2609 and 167, focused on the conjunction.
    WORD rule = 2600, message = 138;
    int focus = i;
    if (s.coordPerson && s.coordWord >= 0 && (Is(s.coordWord, "o") || Is(s.coordWord, "n\xE9")) && vp == '6') {
        rule = 2609;
        message = 167;
        focus = s.coordWord;
    }
    if (formed && std::strcmp(form, text) == 0) {
        // The form is the same in the subject's person ("sono" of io and of
        // loro): the verb fits its subject; nothing is recorded, the rest
        // goes on as after a report.
        message = 200;
    } else {
        // Rule 2653 with message 201 applies in three cases. First, a noun of the verb's person or
        // a marked word within two words before a che subject, though a noun right after an
        // article or preposition ends the check. Second, a carried person equal to the verb's,
        // other than '3' and '6'. Third, an adverb of kind 't' before the subject.
        if (s.count > 0 && s.subject >= 0 && Key(s.subject, kKeyChe)) {
            for (int w = s.subject - 1; w >= s.subject - 2 && w >= 0; --w) {
                if (Cls(w) == kGramitNoun && GramitPhrasePerson(w) == vp) {
                    if (w == s.subject - 1 && (Cls(w - 1) == kGramitArticle || Cls(w - 1) == kGramitPreposition)) return;
                    rule = 2653;
                    message = 201;
                    break;
                }
                if (Mark(w)) {
                    rule = 2653;
                    message = 201;
                    break;
                }
            }
        } else if ((s.carried == vp && vp != '3' && vp != '6') ||
                   (s.subject >= 0 && Cls(s.subject - 1) == kGramitAdverb && At(s.subject - 1, 2) == 't')) {
            rule = 2653;
            message = 201;
        }
    }
    // 2653 also applies after che or an article's quale for verbs of '1', '4', '5' or '8' still on
    // 138. It applies to a use-'A' verb with 'e' in byte 3 after a conjunction che, and to any
    // verb after a pronoun with 'r' in byte 5.
    if (i > 0) {
        if ((Key(i - 1, kKeyChe) || (Key(i - 1, kKeyQuale) && Cls(i - 2) == kGramitArticle)) && message == 138 &&
            Among(vp, "1458")) {
            rule = 2653;
            message = 201;
        } else if (Key(i - 1, kKeyChe) && Cls(i - 1) == kGramitConjunction && At(i, 6) == 'A' && At(i, 3) == 'e' &&
                   Among(vp, "3678")) {
            rule = 2653;
            message = 201;
        } else if (Cls(i - 1) == kGramitPronoun && At(i - 1, 5) == 'r') {
            rule = 2653;
            message = 201;
        }
    }
    if (message != 200) Report(30, rule, message, i, i, focus, pattern);
    // With message 200, a verb not of use 'C' takes '6' in byte 2 unless a singular adjective
    // follows.
    if (message == 200 && At(i, 6) != 'C') {
        int n = i + 1;
        if (Cls(n) == kGramitAdverb) ++n;
        if (!(Cls(n) == kGramitAdjective && (At(n, 2) & 12) == 8)) SetByte(i, 2, '6');
    } else if (message == 200 && Among(s.subjectPerson, "16")) {
        // An auxiliary of both persons ("sono"): it fits its subject, whose
        // person it takes, and its participle is checked against it as
        // after any auxiliary that agrees.
        SetByte(i, 2, static_cast<BYTE>(s.subjectPerson));
        return;
    }
    // After a report, or in the 200 case, the list is emptied and the subject person set to the
    // verb's. EssereCheck's subject test then passes only when mismatch is 2.
    s.count = 0;
    s.subjectPerson = static_cast<char>(At(i, 2));
}

// The essere check of auxiliary i from position first.
// After a reflexive si only the gender check runs, against a subject
// other than si.
void EssereCheck(int i, int first, bool reflexive = false)
{
    const char vp = static_cast<char>(At(i, 2));
    // Walks from the first participle, passing over one adverb before a word.
    for (int p = first; p <= Last();) {
        if (Cls(p) == kGramitAdverb) ++p;
        const bool participle = Cls(p) == kGramitVerb && At(p, 6) == 'V';
        const char last = LastLetter(p);
        int code = 0;
        char correction[kGramitWordRoom] = "";
        // Code 1, the gender check against the subject, needs several things: a participle, and no
        // 't' clitic before the auxiliary. It also needs a scored subject of the verb's person
        // with candidates left (or mismatch 2), and under a reflexive, a subject before si.
        if (participle && i > 0 && !(Cls(i - 1) == kGramitPronoun && At(i - 1, 4) == 't') && s.score != 0 && s.subject >= 0 &&
            vp == s.subjectPerson && (s.count != 0 || s.mismatch == 2) && !(reflexive && s.subject >= i - 1)) {
            // The wanted agreement is the coordination's, or the subject's byte 2 without its low
            // bits. 0x04 accepts 'i' or 'e' and proposes both. Example: 0x04 with "andato" gives
            // "andati|andate", while 0x48 wants 'a'.
            const BYTE g = s.coordPerson ? s.coordAgreement : static_cast<BYTE>(At(s.subject, 2) & 0xFC);
            bool error = false;
            if (g == 0x04) {
                char a[64], b[64];
                WithLast(p, 'i', a, sizeof a);
                WithLast(p, 'e', b, sizeof b);
                std::snprintf(correction, sizeof correction, "%s|%s", a, b);
                error = last != 'i' && last != 'e';
            } else if (LetterOf(g)) {
                WithLast(p, LetterOf(g), correction, sizeof correction);
                error = last != LetterOf(g);
            }
            if (error) {
                // a: an adverb of kind 't' before the subject's group clears it.
                int n = 0, w = s.subject - 1;
                // Counts the subject's nominal group back to a sign or other word. An adverb of
                // kind 't' there clears the error. Otherwise, a nominal that agrees with the
                // participle's letter, as far after the participle as the group is long, clears
                // it.
                while (w >= 0 && !Sign(w) &&
                       (Cls(w) == kGramitArticle || Cls(w) == kGramitPreposition || Cls(w) == kGramitNoun || Cls(w) == kGramitAdjective)) {
                    ++n;
                    --w;
                }
                if (w >= 0 && !Sign(w) && Cls(w) == kGramitAdverb && At(w, 2) == 't') {
                    error = false;
                } else {
                    const int x = p + n + 1;
                    const bool b = (Cls(x) == kGramitArticle || Cls(x) == kGramitAdjective ||
                                    (Cls(x) == kGramitNoun && Cls(x + 1) == kGramitAdjective)) &&
                                   (At(x, 2) & 0xFC) == CodeOf(last);
                    if (b && !(p > i + 1 && Cls(i + 1) == kGramitVerb)) error = false;
                }
            }
            // A reflexive's participle may agree with the object after it
            // (si sono lavate le mani).
            if (error && reflexive && (Cls(p + 1) == kGramitArticle || Cls(p + 1) == kGramitNoun) &&
                (At(p + 1, 2) & 0xFC) == CodeOf(last))
                error = false;
            if (error) code = 1;
        }
        // Under reflexive si only code 1 is reported, and the walk then stops.
        if (reflexive) {
            if (code && GramitRuleSwitch(30) == 1) {
                char pattern[kGramitCorrectionSize];
                std::snprintf(pattern, sizeof pattern, "[%s]", correction);
                Report(30, 2601, 140, p, p, p, pattern);
            }
            break;
        }
        // Code 2 compares the participle's number with the auxiliary's person. 'o' or 'a' with '4'
        // to '6' is wrong, and so is 'i' or 'e' with any other person, unless the phrase person
        // equals the verb's.
        if (!code && participle && !(s.phrasePerson && s.phrasePerson == vp)) {
            if (((last == 'o' || last == 'a') && Plural456(vp)) || ((last == 'i' || last == 'e') && !Plural456(vp)))
                code = 2;
        }
        int q = p + 1;
        // Code 3: a nominal right after the participle has a different agreement letter. This does
        // not apply when the participle carries a sign, when a pronoun with 'r' in byte 5 precedes
        // the auxiliary, or when the byte-3 patterns exclude it.
        if (!code && participle && !(Cls(i - 1) == kGramitPronoun && At(i - 1, 5) == 'r') && !Sign(p)) {
            if (Cls(q) == kGramitAdverb) ++q;
            const BYTE a = At(q, 2) & 0xFC;
            if ((Cls(q) == kGramitAdjective || Cls(q) == kGramitArticle || Cls(q) == kGramitNoun) && LetterOf(a) && last != LetterOf(a) &&
                !(Cls(q) == kGramitArticle && Cls(q + 1) == kGramitNoun && (At(q + 1, 3) & 28) == 12) &&
                !(Cls(q) == kGramitNoun && (At(q, 3) & 28) < 24))
                code = 3;
        }
        // Code 1 reports 2601 on the participle with its correction. Code 2 reports 2602 from the
        // auxiliary to the participle, and code 3 reports 2603 from the auxiliary to the nominal.
        if (code && GramitRuleSwitch(30) == 1) {
            char pattern[kGramitCorrectionSize];
            if (code == 1) {
                std::snprintf(pattern, sizeof pattern, "[%s]", correction);
                Report(30, 2601, 140, p, p, p, pattern);
            } else if (code == 2) {
                Report(30, 2602, 141, i, p, p, "[]");
            } else {
                Report(30, 2603, 127, i, q, q, "[]");
            }
        }
        char infinitive[8];
        Infinitive(p, infinitive, sizeof infinitive);
        // A participle of essere goes on to the next word while p + 1 < i + 4 + code. Example:
        // with i = 3 and code 0, p goes up to 5.
        if (std::strncmp(infinitive, "esse", 4) == 0 && p + 1 < i + 4 + code) {
            ++p;
            continue;
        }
        break;
    }
}

// The avere check of auxiliary i.
void AvereCheck(int i)
{
    const int c = i - 1;
    // An article's word right before the auxiliary is its object clitic
    // (le ho viste, l'ho vista).
    const bool article = c >= 0 && Cls(c) == kGramitArticle &&
                         (Is(c, "lo") || Is(c, "la") || Is(c, "le") || Is(c, "gli") || Is(c, "l'"));
    // clitic is a 't' pronoun or one of the article's words before the auxiliary. object holds
    // always for those words, and for a pronoun only with mark 1.
    const bool clitic = (Cls(c) == kGramitPronoun && At(c, 4) == 't') || article;
    const bool object = clitic && (article || Mark(c) == 1);
    const char* ct = Text(c);
    // two means a two-letter clitic, the case in which its letters decide agreement.
    const bool two = GramitRuleLength(c) == 2 && std::strlen(ct) >= 2;
    // Looks at most four words after the auxiliary and stops at the first word that decides.
    for (int p = i + 1; p < i + 5 && p <= Last(); ++p) {
        // An adverb before the participle is passed (le ho già viste).
        if (Cls(p) == kGramitAdverb && !Sign(p) && p < Last() && Cls(p + 1) == kGramitVerb && At(p + 1, 6) == 'V') continue;
        const bool participle = Cls(p) == kGramitVerb && At(p, 6) == 'V';
        const char last = LastLetter(p);
        bool found = false, plain = false;
        int code = 0;
        char correction[kGramitWordRoom] = "";
        // le before a participle with its own object after it is the
        // indirect one (le ho detto la verità, le ho scritto che ...).
        if (participle && two && Is(c, "le") && last != 'e') {
            int q = p + 1;
            // (tutto, everything, read as an adverb is an object too)
            if (!Sign(p) && Is(q, "tutto")) return;
            while (q <= Last() && Cls(q) == kGramitAdverb) ++q;
            // (tutte after the participle takes le up, le ho lette tutte)
            const bool all = Is(q, "tutte") && Cls(q + 1) != kGramitArticle && Cls(q + 1) != kGramitNoun &&
                             Cls(q + 1) != kGramitAdjective;
            if (q <= Last() && !Sign(p) && !all &&
                (Cls(q) == kGramitArticle || Cls(q) == kGramitNoun || Cls(q) == kGramitAdjective || Key(q, kKeyChe) ||
                 Key(q, kKeyDi)))
                return;
        }
        // l' after the singular noun it stands for takes that noun's gender
        // (la mela l'ho mangiata).
        if (participle && object && Is(c, "l'") && Cls(c - 1) == kGramitNoun &&
            ((At(c - 1, 2) & 0xCC) == 0x48 || (At(c - 1, 2) & 0xCC) == 0x88) && (last == 'o' || last == 'a')) {
            // A noun of gender 0x40 wants 'a' and any other wants 'o'; a match ends the check.
            const char want = (At(c - 1, 2) & 0xC0) == 0x40 ? 'a' : 'o';
            if (last == want) return;
            if (GramitRuleSwitch(30) == 1) {
                char pattern[kGramitCorrectionSize];
                WithLast(p, want, correction, sizeof correction);
                std::snprintf(pattern, sizeof pattern, "[%s]", correction);
                Report(30, 2605, 143, p, p, c, pattern);
            }
            return;
        }
        if (participle && object) {
            found = true;
            plain = true;
            if (two) {
                // v is 4 × first byte + second byte of the clitic, compared with fixed values. For
                // listed values, the participle's last letter may give code 2. Any other
                // two-letter clitic leaves the participle checked as if no clitic stood there.
                const int v = 4 * static_cast<BYTE>(ct[0]) + static_cast<BYTE>(ct[1]);
                const bool listed = v == 541 || v == 501 || v == 577 || v == 537 || v == 471 || v == 533 || v == 529 || v == 650;
                // With ne the participle agrees with the part it stands for
                // (ne ho mangiate tre, ne ho bevuto uno).
                if (Is(c, "ne")) return;
                if (listed) {
                    plain = false;
                    if ((last == 'o' || last == 'a') && (v == 501 || v == 577 || v == 537 || v == 533)) code = 2;
                    else if ((last == 'i' || last == 'e') && (v == 541 || v == 650 || v == 471)) code = 2;
                    // la and li name the gender too (li ho viste, la ho visto).
                    else if ((Is(c, "la") || Is(c, "li")) && last != ct[1]) code = 2;
                    else return;
                }
            }
        }
        // third allows the le test below when no participle stands there or when the clitic is not
        // its object.
        bool third = !participle || (clitic && !object);
        // Without a clitic, or with an unlisted one, the participle must end in 'o'. Otherwise
        // code 1 proposes the 'o' form, or code 2 applies after ne.
        if (!code && participle && (!clitic || plain)) {
            found = true;
            if (last != 'o') {
                code = 1;
                WithLast(p, 'o', correction, sizeof correction);
                if (i > 0 && Key(c, kKeyNe)) code = 2;
            } else {
                third = true;
            }
        }
        // le followed by a word that the checks above left open gives code 3 unless that word ends
        // in 'e'.
        if (!code && third && two && Is(c, "le") && last != 'e') code = 3;
        if (code && GramitRuleSwitch(30) == 1) {
            char pattern[kGramitCorrectionSize];
            if (code == 1) {
                std::snprintf(pattern, sizeof pattern, "[%s]", correction);
                Report(30, 2604, 142, p, p, p, pattern);
            } else if (code == 2) {
                char alternative[kGramitWordRoom] = "";
                // Code 2 proposes the participle with the clitic's second letter when the clitic
                // is 't' or an article's word not ending in an apostrophe; otherwise the pattern
                // is empty.
                if ((At(c, 4) == 't' || (article && ct[1] != '\'')) && two) WithLast(p, ct[1], alternative, sizeof alternative);
                std::snprintf(pattern, sizeof pattern, "[%s]", alternative);
                Report(30, 2605, 143, p, p, c, pattern);
            } else {
                Report(30, 2605, 143, p, p, c, "[]");
            }
            return;
        }
        // A checked participle ends the search even when it has no error.
        if (found) return;
    }
}

// The participle checks of finite verb i.
void ParticipleChecks(int i)
{
    // A verb of use 'S' with bit 64 set, followed past adverbs by an infinitive auxiliary starting
    // with 'e', runs the essere check from after that auxiliary.
    if (At(i, 6) == 'S' && (At(i, 5) & 64)) {
        int j = i + 1;
        while (j <= Last() && Cls(j) == kGramitAdverb) ++j;
        if (Cls(j) == kGramitVerb && At(j, 6) == 'C' && At(j, 7) == 'F' && InfinitiveStart(j) == 'e') {
            EssereCheck(i, Cls(j + 1) == kGramitAdverb ? j + 2 : j + 1);
            return;
        }
    }
    // Otherwise only auxiliaries of use 'C' are checked. 'e' infinitives start the essere check
    // from their first verb, taking the reflexive path after si; 'a' infinitives go through the
    // avere check.
    if (At(i, 6) != 'C') return;
    if (InfinitiveStart(i) == 'e') {
        const bool si = Cls(i - 1) == kGramitPronoun && Is(i - 1, "si");
        int p = i + 1;
        while (p <= Last() && Cls(p) != kGramitVerb) ++p;
        if (p <= Last()) EssereCheck(i, p, si);
    } else if (InfinitiveStart(i) == 'a') {
        AvereCheck(i);
    }
}

// The nearest auxiliary among the three words before i, else the word four
// places before; -1 when i is below 4 and none is found.
int Auxiliary(int i)
{
    for (int d = 1; d <= 3; ++d)
        if (Cls(i - d) == kGramitVerb && At(i - d, 6) == 'C') return i - d;
    return i >= 4 ? i - 4 : -1;
}

// The number check (2606, 2607) of verb i; leaves the reference person and
// ending letter in s.
void NumberCheck(int i)
{
    s.reference = 0;
    s.endingLetter = 0;
    const BYTE use = At(i, 6);
    // No number check before a conjunction, for moods 'F' and 'G', or right after si.
    if (Cls(i + 1) == kGramitConjunction || At(i, 7) == 'F' || At(i, 7) == 'G' || s.siPosition == i - 1) return;
    if (use != 'A' && use != 'S' && use != 'V') return;
    // f, from byte 5 bits 6, must end at 6. A participle with f 4 gets there under an auxiliary
    // with bit 16 set. One with f 0 gets there under a mood-'G' auxiliary whose infinitive starts
    // with 'e'.
    int f = At(i, 5) & 6;
    if (use == 'V' && f == 4) {
        for (int d = 1; d <= 3; ++d)
            if (Cls(i - d) == kGramitVerb && At(i - d, 6) == 'C' && (At(i - d, 5) & 16)) f = 6;
    }
    if (use == 'V' && f == 0) {
        const int k = Auxiliary(i);
        if (k < 0 || !(At(k, 7) == 'G' && InfinitiveStart(k) == 'e')) return;
        f = 6;
    }
    if (f != 6) return;
    char r = 0;
    // The reference person is the auxiliary's for a participle, else the verb's own. A
    // first-person 'G' auxiliary starting with 'e' takes it from the participle's ending: 'o' or
    // 'a' gives '3', anything else '6', and the ending letter is kept.
    if (use == 'V') {
        const int k = Auxiliary(i);
        if (k < 0) return;
        r = static_cast<char>(At(k, 2));
        if (r == '1' && At(k, 7) == 'G' && InfinitiveStart(k) == 'e') {
            s.endingLetter = LastLetter(i);
            r = s.endingLetter == 'o' || s.endingLetter == 'a' ? '3' : '6';
        }
    } else {
        r = static_cast<char>(At(i, 2));
    }
    s.reference = r;
    bool preposition = false;
    int candidate = -1;
    // Scans up to five words for a predicate: a pronoun, an adjective, or a noun with low bits 0.
    // A sign, conjunction, 's' preposition, verb or adverbial word ends the scan with no check,
    // and an article that fits the reference is stepped over.
    for (int p = i + 1; p < i + 6 && p <= Last(); ++p) {
        if (Sign(i) || At(p, 1) >= 128 || Sign(p)) return;
        const BYTE c = Cls(p);
        if (GramitRuleAdverbial(p)) return;
        if (c == kGramitPronoun || c == kGramitAdjective || (c == kGramitNoun && (At(p, 2) & 3) == 0)) {
            candidate = p;
            break;
        }
        if (c == kGramitConjunction || (c == kGramitPreposition && At(p, 3) == 's') || c == kGramitVerb) return;
        if (c == kGramitArticle) {
            // sono and a plural noun group: the noun is the predicate
            // essere agrees with (il problema sono le dipendenze).
            if (Plural456(r) || (r == '3' && (At(p, 2) & 12) == 8) || (Is(i, "sono") && (At(p, 2) & 12) == 4)) return;
            continue;
        }
        if (c == kGramitPreposition) {
            if (GramitIsNotPreposition(p) == 0) return;
            preposition = true;
        }
    }
    if (candidate < 0) return;
    const int p = candidate;
    // A number is no predicate that agrees (il valore è zero).
    if (Cls(p) == kGramitAdjective && At(p, 3) == 'c') return;
    char person;
    const BYTE a = At(p, 2);
    if (Cls(p) == kGramitPronoun) {
        if (p == i + 1 && Key(p + 1, kKeyChe) && Is(p, "altro")) return;
        person = static_cast<char>(At(p, 3));
    } else {
        // A predicate whose agreement byte is 0 or 2 takes the reference person; any other takes
        // its phrase person.
        person = (a & 0xFD) == 0 ? r : GramitPhrasePerson(p);
    }
    if (!person) return;
    bool error;
    // With an ending letter, the predicate's agreement letter must match it. Otherwise the number
    // must match: a plural reference against '3', or a singular against '6', is an error.
    if (s.endingLetter) error = LetterOf(a) && s.endingLetter != LetterOf(a);
    else error = (Plural456(r) && person == '3') || (!Plural456(r) && person == '6');
    if (error && GramitRuleSwitch(30) == 1) {
        // 2606 when a preposition came before the predicate, 2607 otherwise.
        if (preposition) Report(30, 2606, 177, i, p, p, "[]");
        else Report(30, 2607, 144, i, p, p, "[]");
    }
}

// The gender check (2608) of finite verb i.
void GenderCheck(int i)
{
    // Only verbs with bits 6 set in byte 5 and without bit 16.
    if ((At(i, 5) & 6) != 6 || (At(i, 5) & 16)) return;
    int target = -1;
    bool marked = false;
    // The target is a word with mark 2, or else the first adjective not after a preposition. A
    // sign on the word before, a verb that is not a participle, a preposition, or a verb without
    // bits 6 ends the search.
    for (int p = i + 1; p <= Last(); ++p) {
        if (Sign(p - 1)) break;
        if (Mark(p) == 2) {
            target = p;
            marked = true;
            break;
        }
        if (Cls(p) == kGramitAdjective && target < 0 && Cls(p - 1) != kGramitPreposition) {
            target = p;
            if (Sign(p)) break;
            continue;
        }
        if ((Cls(p) == kGramitVerb && At(p, 6) != 'V') || Sign(p) || Cls(p) == kGramitPreposition ||
            (Cls(p) == kGramitVerb && (At(p, 5) & 6) != 6))
            break;
    }
    if (target < 0 || s.subject < 0) return;
    const char verbPerson = At(i, 6) == 'V' ? s.reference : static_cast<char>(At(i, 2));
    // Skipped after the number check set an ending letter, on mismatch 1, when the subject's
    // person differs from the verb's, or when no candidate stands after the first comma.
    if (s.endingLetter || s.mismatch == 1 || s.subjectPerson != verbPerson || s.count == 0 || s.beforeComma == s.count)
        return;
    const BYTE subject = s.coordPerson ? s.coordAgreement : At(s.subject, 2);
    if (marked && Cls(target) == kGramitNoun) {
        // A marked noun is skipped when an article or adjective frames it or its byte-3 kind is
        // below 24. It is also skipped, under a che subject, when its person equals the verb's.
        if (Cls(target - 1) == kGramitArticle || Cls(target - 1) == kGramitAdjective || Cls(target + 1) == kGramitArticle ||
            (At(target, 3) & 28) < 24)
            return;
        if (Key(s.subject, kKeyChe) && GramitPhrasePerson(target) == static_cast<char>(At(i, 2))) return;
    }
    const BYTE gender = At(target, 2) & 0xC0;
    // Reports only when both genders are known and differ.
    if (!gender || !(subject & 0xC0) || gender == (subject & 0xC0)) return;
    if (GramitRuleSwitch(29) != 1) return;
    char out[kGramitInflectRoom] = "";
    // No form, no proposal of the word as it stands.
    if (!GramitInflectWord(static_cast<short>(target), subject, 1, 0, out) || !out[0]) return;
    // The pattern is the written words from the subject's entry up to the target's, then the
    // inflected form, all inside brackets; a pattern that would overflow drops the report.
    char pattern[kGramitCorrectionSize] = "[";
    size_t n = 1;
    const short first = GramitRuleEntry(s.subject), end = GramitRuleEntry(target);
    for (short e = first; e >= 0 && e < end; ++e) {
        if (!GramitItemExists(e)) continue;
        const char* written = GramitWordWritten(e);
        const size_t m = std::strlen(written);
        if (n + m + 1 >= sizeof pattern) return;
        std::memcpy(pattern + n, written, m);
        n += m;
    }
    if (n + std::strlen(out) + 2 >= sizeof pattern) return;
    std::snprintf(pattern + n, sizeof pattern - n, "%s]", out);
    Report(29, 2608, 127, s.subject, target, target, pattern);
}

// Step F: the clause start of the subject search.
void ClauseStart(int k)
{
    const BYTE sign = Sign(k);
    // A conjunction opens a clause unless a nominal or pronoun follows it; ';' and ':' open one
    // too.
    const bool conjunction = Cls(k) == kGramitConjunction && Cls(k + 1) != kGramitArticle && Cls(k + 1) != kGramitAdjective &&
                             Cls(k + 1) != kGramitNoun && Cls(k + 1) != kGramitPronoun;
    if (conjunction || sign == ';' || sign == ':') {
        bool stays = Sign(k - 1) == ',' && sign == ',';
        // A conjunction after a comma keeps the current clause when at most one verb not of use
        // 'V' stands before the next comma.
        if (!stays && conjunction && Sign(k - 1) == ',') {
            int verbs = 0;
            for (int n = k; n <= Last() && n < Last(); ++n) {
                if (Cls(n) == kGramitVerb && At(n, 6) != 'V') ++verbs;
                if (Sign(n) == ',') break;
            }
            stays = verbs <= 1;
        }
        if (!stays) s.clauseStart = k + 1;
    }
    // ';' and ':' end any relative and any candidate chain; ':' also drops the carried person.
    if (sign == ';' || sign == ':') {
        s.relPerson = 0;
        s.relAntecedent = kNone;
        s.lastCandidate = kNone;
        if (sign == ':') s.carried = 0;
    }
}

// Clears the per-verb fields; the sentence-wide ones at the top of Pass stay.
void ResetVerb()
{
    s.count = 0;
    s.beforeComma = 0;
    s.subject = -1;
    s.score = 0;
    s.coordWord = -1;
    s.coordPerson = 0;
    s.coordAgreement = 0;
    s.chePosition = -1;
    s.commas = 0;
    s.coordinating = 0;
    s.phrasePerson = 0;
    s.mismatch = 0;
    s.subjectPerson = 0;
    s.clearRelative = false;
}

}  // namespace

void GramitAgreementPass()
{
    s = Pass{};
    g_nSubjectCandidateCount = 0;
    // Marks are built even when rule switch 30 is 0.
    ObjectMarks();
    if (GramitRuleSwitch(30) == 0) return;
    for (int i = 0; i <= Last() && i < kGramitSentenceWords; ++i) {
        // A finite verb is below 128 in byte 1, of mood 'I', 'C', 'N' or 'M', and not right after
        // '('.
        const bool finite = Cls(i) == kGramitVerb && At(i, 1) < 128 && Among(static_cast<char>(At(i, 7)), "ICNM") &&
                            !(i > 0 && Sign(i - 1) == '(');
        if (finite) {
            ResetVerb();
            SubjectSearch(i);
            char imperative = 0;
            Decide(i, &imperative);
            // E: the verb's settled person.
            if (s.mismatch == 0 && Among(static_cast<char>(At(i, 2)), "78") && Among(s.subjectPerson, "123"))
                SetByte(i, 2, static_cast<BYTE>(s.subjectPerson));
            // An accepted imperative takes the subject's person and mood 'M'.
            if (imperative) {
                SetByte(i, 2, static_cast<BYTE>(s.subjectPerson));
                SetByte(i, 7, 'M');
            }
            ParticipleChecks(i);
            const char vp = static_cast<char>(At(i, 2));
            // Top-level verbs pass a person on. A first verb with nothing carried sets 1 (not a
            // digit). The verb's own person is passed when it has no subject person or when the
            // relative's person matches; otherwise the subject's person is passed, unless the
            // clause is inserted.
            if (Depth(i) == 0) {
                if (s.prevVerb < 0 && s.carried == 0) s.carried = 1;
                if (s.subjectPerson == 0 || s.relPerson == vp) s.carried = vp;
                else if (!ClauseIncise(ClauseOf(i))) s.carried = s.subjectPerson;
            }
            if (s.clearRelative) {
                s.relPerson = 0;
                s.relAntecedent = kNone;
            }
            s.prevVerb = i;
        }
        ClauseStart(i);
        // Every verb gets the number check, and finite ones also get the gender check, which reads
        // what the number check left in s.
        if (Cls(i) == kGramitVerb) {
            NumberCheck(i);
            if (finite) GenderCheck(i);
        }
        // Cleared after each word so that no later token sees this verb's subject.
        s.count = 0;
        s.subjectPerson = 0;
    }
}
