// The tokenizer's context passes: pass A links auxiliaries to their
// participles and fixes some readings; pass B narrows every ambiguous token
// down to one kind.
#include "GramitContext.h"

#include <cstring>
#include <string>

#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"

BYTE g_bRepeatPassA;

namespace {

// Key words (texts 9000 + k).
enum : int {
    kNon = 3, kPiu = 4, kUno = 5, kChe = 7, kQuanto = 8, kMeno = 9, kSe = 21, kE = 27, kNe = 32, kSei = 37,
    kUna = 40, kCerto = 60, kTutto = 61, kEssere = 65, kAvere = 66
};

BYTE Kind(short t) { return GramitTokenKind(t); }
BYTE Sign(short t) { return GramitTokenSign(t); }
BYTE Rec(short t, int i) { return GramitTokenByte(t, i); }
void Set(short t, int i, BYTE v) { GramitSetTokenByte(t, i, v); }
bool Key(short t, int k) { return GramitTokenIsKey(t, k) != 0; }
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }

size_t Word(short t, char* out)
{
    const size_t n = GramitTokenWord(t, out);
    return n;
}

std::string LowerWord(short t)
{
    char w[260];
    const size_t n = Word(t, w);
    std::string s(w, n);
    for (char& c : s) c = static_cast<char>(Lower(static_cast<BYTE>(c)));
    return s;
}

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

void Lemma(short t, char* out, size_t n) { GramitTokenText(t, 11, out, n); }

// Readings of an ambiguous token: count and kind k (from 1), marks kept.
BYTE Count(short t) { return Kind(t) == 100 ? Rec(t, 0) : 0; }
BYTE Reading(short t, int k) { return Kind(t) == 100 && k >= 1 && k <= Rec(t, 0) ? Rec(t, k) : 0; }
BYTE Plain(short t, int k) { return Reading(t, k) & 0x7F; }
bool Is(short t, std::initializer_list<BYTE> kinds)
{
    if (Kind(t) != 100 || Rec(t, 0) != kinds.size()) return false;
    int k = 1;
    for (BYTE v : kinds)
        if (Plain(t, k++) != v) return false;
    return true;
}
bool Starts(short t, std::initializer_list<BYTE> kinds)
{
    if (Kind(t) != 100 || Rec(t, 0) < kinds.size()) return false;
    int k = 1;
    for (BYTE v : kinds)
        if (Plain(t, k++) != v) return false;
    return true;
}
bool Ambiguous(short t) { return Kind(t) == 100; }
int Position(short t, BYTE kind)
{
    for (int k = 1; k <= Count(t); ++k)
        if (Plain(t, k) == kind) return k;
    return 0;
}
void Exclude(short t, int k)
{
    if (k >= 1 && k <= Count(t)) Set(t, k, static_cast<BYTE>(Rec(t, k) | 0x80));
}
void ExcludeKind(short t, BYTE kind) { Exclude(t, Position(t, kind)); }

bool IsVerb(short t) { return Kind(t) == 5; }
bool IsNoun(short t) { return Kind(t) == 3; }
bool IsAdjective(short t) { return Kind(t) == 4; }
BYTE Mood(short t) { return IsVerb(t) ? Rec(t, 8) : 0; }

bool IsConsonant(BYTE c) { return g_aCharClass[c] == 0; }

// --- Pass A ----------------------------------------------------------------------

// Item 2: the participles of the compound form at t; the token at which the
// search stopped.
short CompoundForm(short t)
{
    const short last = g_nLastToken;
    char lemma[64];
    Lemma(t, lemma, sizeof lemma);
    const bool auxiliary = Rec(t, 7) == 'A';
    const BYTE mood = Rec(t, 8), tense = Rec(t, 9);
    const bool passive = !auxiliary && std::strcmp(lemma, "venire") == 0 &&
                         (mood == 'I' || mood == 'C' || mood == 'N') &&
                         (tense == 0 || tense == 2 || tense == 4 || tense == 6);
    if (!auxiliary && !passive) return t;
    short found[2] = {-1, -1};
    int count = 0;
    short j = static_cast<short>(t + 1);
    for (; j <= t + 5 && j <= last && count < 2; ++j) {
        if (Sign(static_cast<short>(j - 1)) || (Rec(j, 2) & 0x80)) break;
        if (count == 1) {
            const short before = IsVerb(static_cast<short>(j - 1)) ? static_cast<short>(j - 1) : static_cast<short>(j - 2);
            if (lemma[0] == 'a' || passive || !StartsWith(LowerWord(before), "stat")) break;
        }
        const std::string w = LowerWord(j);
        // Words passed over on the way.
        if (j < last && StartsWith(w, "loro")) {
            Set(j, 2, static_cast<BYTE>(Rec(j, 2) | 0x80));
            continue;
        }
        if (Kind(j) == 6 && Rec(j, 3) == 'c') continue;
        if (j == t + 1 && Kind(j) == 2 && Rec(j, 4) == 's' && !Sign(static_cast<short>(j + 1)) && IsVerb(static_cast<short>(j + 2))) {
            ++j;
            continue;
        }
        if (Kind(j) == 7 || (Ambiguous(j) && (Plain(j, 1) == 7 || Plain(j, 2) == 7))) {
            if (Sign(j) || IsNoun(static_cast<short>(j - 1))) break;
            continue;
        }
        // stata (and state read as a second person plural): essere's
        // participle, whatever the look-up made of it.
        if (w == "stata" || (w == "state" && IsVerb(j) && Rec(j, 3) == '5' && Rec(j, 8) == 'I')) {
            static const BYTE kStata[18] = {0, 5, 0, '1', 'e', 'n', 0x86, 'V', 'P', 1, 'N',
                                            'e', 's', 's', 'e', 'r', 'e', 0};
            if (!GramitStoreRecord(g_nWordAttrFree, kStata, sizeof kStata)) break;
            g_aTokenKind[j] = 5;
            GramitSetTokenRecord(j, g_nWordAttrFree);
            g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + sizeof kStata);
            found[count++] = j;
            continue;
        }
        // A participle.
        if (IsVerb(j) && Rec(j, 8) == 'P' && Rec(j, 9) == 1) {
            Set(j, 7, 'V');
            found[count++] = j;
            continue;
        }
        // A word in -to, -so read again as a participle.
        const size_t n = w.size();
        if (n >= 4 && n < 30 && (w[n - 2] == 't' || w[n - 2] == 's') && !IsConsonant(static_cast<BYTE>(w[n - 1]))) {
            char text[32] = {};
            size_t k = 0;
            bool hyphen = false;
            for (char c : w)
                if (c == '-' && !hyphen) hyphen = true;
                else text[k++] = c;
            g_nReadingHint = 200;
            LONG result = kGramitNotFound;
            const short ok = GramitAnalyseParticiple(text, static_cast<short>(k), 500, nullptr, &result);
            if (ok && g_nWordAnalysisLength >= 3) {
                g_nReadingHint = 200;
                g_nWantedClass = 5;
                BYTE reading[kGramitWordAnalysisSize + 16] = {};
                std::memcpy(reading, g_aWordAnalysis, g_nWordAnalysisLength);
                const int size = GramitBuildWordAttr(reading[0] & 0xE0, g_nWordAttrFree, reading, g_aTokenWord[j],
                                                     static_cast<WORD>(j));
                g_nReadingHint = 0;
                if (g_bTokenRecordsFull || size <= 0) break;
                g_aTokenKind[j] = 5;
                GramitSetTokenRecord(j, g_nWordAttrFree);
                g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + size);
                Set(j, 7, 'V');
                found[count++] = j;
                continue;
            }
            g_nReadingHint = 0;
        }
        break;
    }
    if (count == 0) return j;
    for (int k = 0; k < count; ++k) {
        Set(found[k], 7, 'V');
        const LONG ref = GramitLookupInfinitive(found[k]);
        if (found[k] < kGramitSentenceWords) g_aWordLexRef[found[k]] = ref;
    }
    bool keptTense = false;
    if (lemma[0] != 'a' && Rec(found[count - 1], 4) == 'a' && Rec(t, 10) != 'S') {
        Set(t, 6, static_cast<BYTE>(Rec(t, 6) | 0x10));
        keptTense = count < 2;
    }
    if (Rec(t, 7) == 'A') {
        Set(t, 7, 'C');
        if (!keptTense) Set(t, 9, static_cast<BYTE>(Rec(t, 9) + 1));
    }
    return j;
}

// Item 3: a participle read as an adjective.
void ParticipleAsAdjective(short t)
{
    if (!IsVerb(t) || Rec(t, 7) != 'S' || Rec(t, 8) != 'P' || Rec(t, 10) == 'S') return;
    const short p = static_cast<short>(t - 1);
    if (IsVerb(p) || Kind(p) == 7) return;
    const char last = static_cast<char>(Lower(static_cast<BYTE>(LowerWord(t).empty() ? 0 : LowerWord(t).back())));
    short check = -1;
    if (Kind(p) == 6) check = static_cast<short>(t - 2);
    else if (Sign(p)) check = p;
    if (check >= 0 && (IsNoun(check) || IsAdjective(check))) {
        const BYTE bits = Rec(check, 3) & 0xFC;
        const BYTE want = last == 'a' ? 0x48 : last == 'e' ? 0x44 : last == 'i' ? 0x84 : last == 'o' ? 0x88 : 0;
        if (want && bits != want) return;
    }
    if (!IsNoun(p) && !IsNoun(static_cast<short>(t + 1))) return;
    if (Rec(t, 9) == 0) {
        if (GramitNextNounMismatch(t) != 1) return;
        Set(t, 3, last == 'e' ? 8 : 4);
        Set(t, 2, 0x40);
        if (t < kGramitSentenceWords) g_aWordLexRef[t] += 0x60000;
    } else {
        if (GramitEndingContradicts(t) == 1) return;
        Set(t, 3, last == 'a' ? 'H' : last == 'e' ? 'D' : last == 'i' ? 0x84 : 0x88);
        Set(t, 2, 0x60);
    }
    g_aTokenKind[t] = 4;
    Set(t, 1, 4);
    Set(t, 4, 'a');
}

// Item 4: a second person plural read as a participle.
void SecondPluralAsParticiple(short t)
{
    if (!IsVerb(t) || Rec(t, 3) != '5' || (Rec(t, 8) != 'I' && Rec(t, 8) != 'C') || Rec(t, 9) != 0) return;
    const short p = static_cast<short>(t - 1);
    bool test = false;
    const bool straight = t == g_nLastToken || IsVerb(static_cast<short>(t + 1)) || Kind(p) == 7 || Kind(p) == 2 ||
                          IsNoun(p) || Is(p, {3, 5}) || Kind(static_cast<short>(t - 2)) == 6;
    if (straight && Kind(p) != 8) {
        test = true;
    } else if (IsVerb(p) || (Kind(p) == 7 && IsVerb(static_cast<short>(t - 2)))) {
        const short v = IsVerb(p) ? p : static_cast<short>(t - 2);
        char lemma[64];
        Lemma(v, lemma, sizeof lemma);
        test = std::strcmp(lemma, "venire") == 0 || (std::strcmp(lemma, "andare") == 0 && !Sign(v));
    } else if ((Ambiguous(p) && (Plain(p, 1) == 7 || Plain(p, 2) == 7)) || (Kind(p) == 8 && !Sign(p) && Rec(p, 4) != '5')) {
        test = true;
    } else if (Kind(p) == 6 && Rec(p, 3) == 'c' && IsAdjective(static_cast<short>(t - 2)) &&
               (Rec(static_cast<short>(t - 2), 3) & 0xFC) == 0x44) {
        test = IsVerb(static_cast<short>(t - 3)) || (Kind(static_cast<short>(t - 3)) == 7 && IsVerb(static_cast<short>(t - 4)));
    }
    if (!test) return;
    char lemma[64];
    Lemma(t, lemma, sizeof lemma);
    const size_t ln = std::strlen(lemma);
    if (Rec(t, 8) == 'C' && (ln < 3 || lemma[ln - 3] != 'a')) return;
    std::string w = LowerWord(t);
    if (w.size() < 4 || w.size() >= 30 || (w.compare(w.size() - 3, 3, "ate") != 0 && w.compare(w.size() - 3, 3, "ite") != 0))
        return;
    char o[32] = {};
    std::memcpy(o, w.data(), w.size());
    o[w.size() - 1] = 'o';
    const LONG id = GramitAnalyseWord(o);
    if (id == kGramitNotFound) return;
    Set(t, 7, 'S');
    Set(t, 8, 'P');
    Set(t, 9, 1);
    if (t < kGramitSentenceWords) g_aWordLexRef[t] = id;
    GramitPronounToArticle(p);
}

// Item 5: uno, una as pronouns.
void UnoUna(short t)
{
    if (Kind(t) != 1 || !(Key(t, kUno) || Key(t, kUna))) return;
    const short n = static_cast<short>(t + 1);
    const bool pronoun = t == g_nLastToken || Kind(n) == 2 || (IsVerb(n) && Mood(n) != 'P') ||
                         (Kind(n) == 8 && Rec(n, 5) == 'p' && IsVerb(static_cast<short>(t + 2)) &&
                          Mood(static_cast<short>(t + 2)) != 'P');
    if (!pronoun) return;
    WORD free = g_nWordAttrFree;
    GramitMakePronoun(t, 0, &free);
    if (free != g_nWordAttrFree) Set(t, 4, '3');
    g_nWordAttrFree = free;
}

// Rebuilds a mini-dictionary token's record for kind.
void ChooseMini(short t, BYTE kind)
{
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    if (e.kind != 'M') return;
    char code[260] = {};
    std::memcpy(code, e.a, e.n < 258 ? e.n : 258);
    g_aTokenKind[t] = kind;
    g_nWantedClass = kind;
    const int n = GramitBuildWordAttrFromText(g_nWordAttrFree, code, g_aTokenWord[t], static_cast<WORD>(t));
    if (g_bTokenRecordsFull || n <= 0) return;
    GramitSetTokenRecord(t, g_nWordAttrFree);
    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + n);
}

// Item 6: the readings {1, 8}.
void ArticleOrPronoun(short t)
{
    if (!Is(t, {1, 8})) return;
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    BYTE kind = 1;
    bool clitic = false;
    if (IsNoun(p) && !Sign(p) && Kind(n) > 4 && Kind(n) != 100 && Kind(n) != 255) {
        kind = 8;
    } else if (IsVerb(n)) {
        if (GramitNextIsNonFinite(t) == 0) {
            kind = 8;
            clitic = true;
        }
    } else if (Ambiguous(n)) {
        if (Plain(n, 1) == 8) kind = 8;
        else if (Position(n, 5)) return;
    }
    const bool forced = (!clitic && (!IsVerb(p) || Mood(p) == 'F') && IsNoun(static_cast<short>(t + 2))) ||
                        (!clitic && IsVerb(p) && Mood(p) == 'F' && !Sign(p)) || (Kind(p) == 2 && Rec(p, 4) == 's') ||
                        Key(p, kTutto);
    if (forced) kind = 1;
    ChooseMini(t, kind);
}

void PassA()
{
    for (short t = 0; t <= g_nLastToken && !g_bTokenRecordsFull; ++t) {
        if (Ambiguous(t) && (Key(t, kEssere) || Key(t, kAvere))) g_nWordAttrFree = GramitResolveVerbReading(t, g_nWordAttrFree);
        if (IsVerb(t) && Mood(t) != 'P') {
            const short stop = CompoundForm(t);
            if (stop - 1 > t) t = static_cast<short>(stop - 1);
        }
        ParticipleAsAdjective(t);
        SecondPluralAsParticiple(t);
        UnoUna(t);
        ArticleOrPronoun(t);
    }
}

// --- Pass B ----------------------------------------------------------------------

// Step 1: ci before essere.
void CiBeforeEssere(short t)
{
    if (Kind(t) != 8 || Rec(t, 5) != 'p') return;
    const std::string w = LowerWord(t);
    if (w != "ci" && w != "c'") return;
    const short v = static_cast<short>(t + 1);
    char lemma[64];
    Lemma(v, lemma, sizeof lemma);
    if (!IsVerb(v) || lemma[0] != 'e' || Rec(v, 7) > 'C' || (Rec(v, 3) == '4' && Rec(v, 7) != 'C')) return;
    if (Rec(v, 7) == 'C') {
        for (short k = static_cast<short>(v + 1); k <= g_nLastToken; ++k)
            if (IsVerb(k) && Rec(k, 7) == 'V') {
                if (Rec(k, 4) == 'a' || Rec(k, 4) == 't') return;
                break;
            }
    }
    g_aTokenKind[t] = 7;
    Set(t, 1, 7);
    Set(t, 3, 'l');
}

// Step 3: the exclusion rules before the decisions.
void ExclusionsBefore(short t)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    // 3.1 {3, 4} followed by {3, 4}.
    if (Is(t, {3, 4}) && Is(n, {3, 4})) {
        ExcludeKind(t, IsNoun(p) ? 3 : 4);
        ExcludeKind(n, 3);
    }
    // 3.9 {4, 3} followed by {4, 3}, or by {4, 8} when not after a noun.
    if (Is(t, {4, 3}) && Is(n, {4, 3})) {
        ExcludeKind(t, 3);
        ExcludeKind(n, 4);
    } else if (Is(t, {4, 3}) && Is(n, {4, 8}) && !IsNoun(p)) {
        ExcludeKind(t, 4);
        ExcludeKind(n, 8);
    }
    // 3.13 {2, 3, 5}: no second finite verb in the clause.
    if (Is(t, {2, 3, 5}) &&
        (GramitFiniteVerbBefore(t, 3) == 10 || GramitFiniteVerbAfter(static_cast<short>(t + 1), g_nLastToken) == 10))
        ExcludeKind(t, 5);
}

// The noun-or-verb decision (Part 11.127's rules that need no more than the
// table): the reading to exclude, 0 for none.
int NounOrVerb(short t, int N, int V)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    const auto finalTest = [&]() -> int {
        if (GramitFiniteVerbBefore(t, 3) == 10) return V;
        if (IsNoun(n)) return N;
        return 0;
    };
    if (Is(t, {7, 5})) {
        if (IsNoun(p) || IsAdjective(p)) return V;
        if (Kind(p) == 8) return N;
        return finalTest();
    }
    // 5: an adverb other than non, a noun before it, no signs: the noun.
    if (Kind(p) == 7 && !Key(p, kNon) && IsNoun(static_cast<short>(t - 2)) && !Sign(p) && !Sign(static_cast<short>(t - 2)))
        return V;
    // 6: non just before it, a token before non, no signs, then an adverb,
    // an adjective or an infinitive: the verb.
    if (Key(p, kNon) && t >= 2 && !Sign(p) && !Sign(static_cast<short>(t - 2)) &&
        (Kind(n) == 7 || IsAdjective(n) || Mood(n) == 'F'))
        return N;
    // 8: ne, or a clitic pronoun, just before it: the verb.
    if (Key(p, kNe) || (Kind(p) == 8 && !Sign(p) && (Rec(p, 5) == 'p' || Rec(p, 5) == 's'))) return N;
    // 15: an infinitive after it: the verb.
    if (Mood(n) == 'F') return N;
    // 16: neither a noun nor an adjective before it.
    if (!IsNoun(p) && !IsAdjective(p)) {
        if (t == 0 && GramitFiniteVerbAfter(0, g_nLastToken)) return V;
        return finalTest();
    }
    return finalTest();
}

// The adjective-or-verb decision (its first rules).
int AdjectiveOrVerb(short t, int N, int V)
{
    const short p = static_cast<short>(t - 1);
    if (IsVerb(static_cast<short>(t - 2)) && Rec(static_cast<short>(t - 2), 7) == 'A') return V;
    if (Kind(p) == 2) return V;
    if (Key(p, kNe)) return N;
    return 0;
}

// Step 4: the decisions for the lists that mix a verb with a noun or an
// adjective.
void Decisions(short t)
{
    const int m = Count(t);
    if (m < 2) return;
    int N = 0, V = 0;
    if (Is(t, {3, 5}) || Is(t, {7, 5})) {
        N = 1;
        V = 2;
    } else if (Is(t, {3, 3, 5})) {
        N = 1;
        V = 3;
    } else if (Is(t, {7, 3, 5})) {
        N = 2;
        V = 3;
    }
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    const auto byte = [&](int i) -> BYTE { return i >= 0 && i < e.n ? e.a[i] : 0; };
    if (N) {
        // The verb reading: after the adverb's one byte, or a noun's 4 or 6.
        int off = 0;
        if (Is(t, {3, 3, 5})) off = (byte(0) & 1) ? 6 : 4;
        else if (Is(t, {7, 3, 5})) off = 1;
        const int s = Is(t, {7, 5}) ? 1 : (byte(off) & 1) ? 6 : 4;
        const BYTE vb = byte(off + s + 1) & 0xF8;
        if (vb == 0xF8 || vb == 0xE8 || vb == 0xD8) Exclude(t, NounOrVerb(t, N, V));
        return;
    }
    if (Plain(t, 1) == 4 && Plain(t, m) == 5 && !(Reading(t, 1) & 0x80) && !(Reading(t, m) & 0x80)) {
        int off = 0;
        if (m == 3) off = Plain(t, 2) == 7 ? 1 : (byte(4) & 1) ? 6 : 4;
        const BYTE vb = byte(off + 4 + 1) & 0xF8;
        if (Key(t, kSei)) g_bRepeatPassA = 1;
        if (vb == 0xF8 || vb == 0xE8 || vb == 0xD8 || vb == 0xD0) Exclude(t, AdjectiveOrVerb(t, 1, m));
    }
}

// Step 5: the exclusion rules after the decisions.
void ExclusionsAfter(short t)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    // 5.9 a list starting with 2.
    if (Plain(t, 1) == 2) {
        if (Sign(t)) {
            Exclude(t, 1);
        } else if (IsNoun(p) || (IsVerb(p) && Mood(p) != 'P')) {
            for (int k = 1; k <= Count(t); ++k)
                if (Plain(t, k) == 5) Exclude(t, k);
        }
    }
    // 5.17 {3, 5} not after an article, before {1, 8}.
    if (Is(t, {3, 5}) && Kind(p) != 1 && Is(n, {1, 8})) {
        ExcludeKind(t, 3);
        ExcludeKind(n, 8);
    }
    // 5.19 {1, 8} before {3, 5}, after a verb with no sign or after an
    // article or a preposition.
    if (Is(t, {1, 8}) && Is(n, {3, 5}) && ((IsVerb(p) && !Sign(p)) || Kind(p) == 1 || Kind(p) == 2)) {
        ExcludeKind(t, 8);
        ExcludeKind(n, 5);
    }
    // 5.22 {4, 3} più/meno {4, 3}.
    const short n2 = static_cast<short>(t + 2);
    if (Is(t, {4, 3}) && Ambiguous(n) && (Key(n, kPiu) || Key(n, kMeno)) && Is(n2, {4, 3}) && n2 != g_nLastToken) {
        ExcludeKind(t, 4);
        Exclude(n, 1);
        ExcludeKind(n2, 3);
    }
    // 5.23 {3, 5, ...} after an auxiliary or a verb with bit 0x40 of byte 6.
    if (Starts(t, {3, 5}) && IsVerb(p) && (Rec(p, 7) == 'A' || (Rec(p, 6) & 0x40))) ExcludeKind(t, 3);
}

// The pronoun code of a clitic's word: its person digit, 0 for another word.
BYTE CliticPerson(const std::string& w, bool* si)
{
    *si = false;
    if (w.size() != 2 || w[1] != 'i') return 0;
    switch (w[0]) {
    case 'm': return '1';
    case 't': return '2';
    case 'c': return '4';
    case 'v': return '5';
    case 's': *si = true; return '3';
    default: return 0;
    }
}

// Step 6: the reading chosen by the class preferences; 0 when a clitic
// before a verb was chosen at once (its clitic byte set).
int Choose(short t, bool* clitic)
{
    *clitic = false;
    WORD cut = 0;
    const BYTE pKind = GramitClassBeforePunct(t, &cut);
    const bool prevCut = cut != 0;
    cut = 0;
    const BYTE nKind = GramitClassAfterPunct(t, &cut);
    const bool nextCut = cut != 0;
    const int m = Count(t);
    int chosen = 1, best = 0;
    const short n = static_cast<short>(t + 1);
    for (int i = 1; i <= m; ++i) {
        const BYTE k = Plain(t, i);
        const bool excluded = (Reading(t, i) & 0x80) != 0;
        if (k == 8 && !excluded && IsVerb(n)) {
            bool si = false;
            const BYTE person = CliticPerson(LowerWord(t), &si);
            if (person) {
                const BYTE vp = Rec(n, 3);
                const bool same = si ? (vp == '3' || vp == '6') : vp == person;
                g_nSuffixMark = same ? 'r' : 0;
                *clitic = true;
                return i;
            }
        }
        int score = 0;
        if (!excluded && k >= 1 && k <= 8) {
            if (t > 0 && !prevCut)
                for (int q = 0; q < 9 && g_aClassPreference[0][k][q] != 255; ++q)
                    if (g_aClassPreference[0][k][q] == pKind) {
                        score += 10 - q;
                        break;
                    }
            if (t < g_nLastToken && !nextCut) {
                for (int q = 0; q < 9 && g_aClassPreference[1][k][q] != 255; ++q)
                    if (g_aClassPreference[1][k][q] == nKind) {
                        score += 10 - q;
                        break;
                    }
                if (nKind == 6 && k == 4 && IsAdjective(static_cast<short>(t + 2))) score += 5;
            }
        }
        if (score > best) {
            best = score;
            chosen = i;
        } else if (score == best && i > 1) {
            if (chosen == 1 && Plain(t, 1) == Plain(t, 2) + 1 && !excluded) {
                chosen = GramitMasculineReading(t, static_cast<short>(m), static_cast<short>(chosen)) == 2 ? 1 : i;
            } else if (i == m && !excluded && (Reading(t, i - 1) & 0x80) && score == 0 && best == 0) {
                chosen = i;
            }
        }
        if (i >= 2 && k == Plain(t, i - 1) && !excluded && !(Reading(t, i - 1) & 0x80)) {
            if (k == 5 && chosen > 1) chosen = i;
            if (k == 8 && chosen == i &&
                !(t != g_nLastToken && (IsVerb(n) || Kind(n) == 2 || Kind(n) == 7) && Kind(static_cast<short>(t - 1)) != 2))
                chosen = i - 1;
        }
    }
    return chosen;
}

// The size of reading k in the analysis.
WORD ReadingAt(const GramitTokenEntry& e, int k)
{
    WORD at = 0;
    for (int i = 1; i < k && at < e.n; ++i) {
        const WORD size = GramitReadingSize(e.a, at, e.n);
        if (!size) break;
        at = static_cast<WORD>(at + size);
    }
    return at < e.n ? at : 0;
}

// Step 7: the record of reading k.
void Rebuild(short t, int k)
{
    const BYTE kind = Plain(t, k);
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    g_aTokenKind[t] = kind;
    g_nWantedClass = kind;
    WORD at = g_nWordAttrFree;
    int size = 0;
    if (e.kind == 'F' || e.kind == 'E') {
        const WORD off = e.kind == 'E' ? 0 : ReadingAt(e, k);
        g_nReadingHint = e.formKind;
        BYTE reading[kGramitWordAnalysisSize + 16] = {};
        std::memcpy(reading, e.a + off, e.n - off);
        if ((reading[0] & 0xE0) == 0x20 && e.formKind != 0) {
            // A verb's base form read as it stands.
            g_nReadingHint = 0;
        }
        size = GramitBuildWordAttr(reading[0] & 0xE0, at, reading, g_aTokenWord[t], static_cast<WORD>(t));
        std::memcpy(e.a + off, reading, e.n - off);
        g_nReadingHint = 0;
        if (size == 0) {
            const BYTE r[5] = {0, kind, 0, 0, 0};
            size = GramitStoreRecord(at, r, 5) ? 5 : 0;
        }
    } else if (e.kind == 'M') {
        char code[260] = {};
        std::memcpy(code, e.a, e.n < 258 ? e.n : 258);
        size = GramitBuildWordAttrFromText(at, code, g_aTokenWord[t], static_cast<WORD>(t));
    } else {
        BYTE r[kGramitLongestRecord] = {0, kind, 0x80};
        char w[260];
        const size_t len = Word(t, w);
        size = kind == 3 || kind == 4 ? 5 : kind == 5 ? static_cast<int>(len + 16) : 3;
        if (size > static_cast<int>(sizeof r)) size = sizeof r;
        if (!GramitStoreRecord(at, r, static_cast<DWORD>(size))) size = 0;
    }
    if (g_bTokenRecordsFull || size <= 0) return;
    GramitSetTokenRecord(t, at);
    g_nWordAttrFree = static_cast<WORD>(at + size);
}

void PassB()
{
    for (short t = 0; t <= g_nLastToken && !g_bTokenRecordsFull; ++t) {
        CiBeforeEssere(t);
        if (Kind(t) != 100 || Rec(t, 0) == 0) continue;
        const BYTE m = Rec(t, 0);
        g_bMarkedReading = (m == 2 && Rec(t, 3) == 0xC7) || (m == 3 && Rec(t, 4) == 0xC7) ? 1 : 0;
        ExclusionsBefore(t);
        Decisions(t);
        ExclusionsAfter(t);
        bool clitic = false;
        const int chosen = Choose(t, &clitic);
        const bool twoReadings = Is(t, {4, 3});
        const LONG ref = t < kGramitSentenceWords ? g_aWordLexRef[t] : 0;
        const BYTE other = twoReadings ? static_cast<BYTE>(chosen == 1 ? 2 : 1) : 0;
        const WORD list = g_aTokenRecord[t];
        Rebuild(t, chosen);
        if (!clitic) g_nSuffixMark = 0;
        if (twoReadings && g_aTokenRecord[t] != list && GramitDeterminerClash(t, g_aTokenRecord[t])) {
            // Retried once with the other reading of the list.
            GramitSetTokenRecord(t, list);
            g_aTokenKind[t] = 100;
            if (t < kGramitSentenceWords) g_aWordLexRef[t] = ref;
            Rebuild(t, other);
        }
        g_bMarkedReading = 0;
    }
}

}  // namespace

WORD GramitNextNounMismatch(short t)
{
    const short n = static_cast<short>(t + 1);
    if (Kind(n) != 3) return 1;
    const std::string w = LowerWord(t);
    const char last = w.empty() ? 0 : w.back();
    const BYTE bits = Rec(n, 3) & 0x0C;
    if ((bits == 4 && last == 'e') || (bits == 8 && last == 'i')) return 0;
    return 1;
}

void GramitContextPassA() { PassA(); }

void GramitContextPassB() { PassB(); }

WORD GramitRunContextPasses()
{
    g_bRepeatPassA = 0;
    if (g_bTokenRecordsFull) return 0;
    if (g_nLastToken >= 0) {
        g_nTokenCount = 0;
        PassA();
        PassB();
        GramitCloseTokenTable();
        if (g_bRepeatPassA) PassA();
    }
    g_nWantedClass = 0;
    g_nReadingHint = 0;
    g_bMarkedReading = 0;
    return g_bTokenRecordsFull ? 0 : 1;
}
