// The tokenizer's context passes: pass A links auxiliaries to their
// participles and fixes some readings; pass B narrows every ambiguous token
// down to one kind.
#include "GramitContext.h"

#include <cstring>
#include <string>

#include "GramitAgreement.h"
#include "GramitArticles.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"

// Pass B sets it when it meets the key word sei as a list with an adjective first and a verb last,
// both still open. GramitRunContextPasses clears it first and, when it is set after pass B, runs
// pass A once more; AdjectiveOrVerb reads it for two of its choices.
BYTE g_bRepeatPassA;

namespace {

// Key words (texts 9000 + k).
enum : int {
    // Passed as k to Key, which asks GramitTokenIsKey whether the token is that key word.
    kNon = 3, kPiu = 4, kUno = 5, kChe = 7, kQuanto = 8, kMeno = 9, kSe = 21, kE = 27, kNe = 32, kSei = 37,
    kUna = 40, kCerto = 60, kTutto = 61, kEssere = 65, kAvere = 66
};

// Thin wrappers over the token table: Rec(t, i) and Set read and write byte i of token t's current
// record, Kind is its kind and Sign the sign recorded for it, tested as nonzero or as a character.
BYTE Kind(short t) { return GramitTokenKind(t); }
BYTE Sign(short t) { return GramitTokenSign(t); }
BYTE Rec(short t, int i) { return GramitTokenByte(t, i); }
void Set(short t, int i, BYTE v) { GramitSetTokenByte(t, i, v); }
bool Key(short t, int k) { return GramitTokenIsKey(t, k) != 0; }
// ASCII only: bytes outside 'A' to 'Z', accented letters among them, come back unchanged.
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }

size_t Word(short t, char* out) { return GramitTokenWord(t, out); }

// Each call builds a fresh string from the length GramitTokenWordLower returns, so a rule that
// tests a word twice pays for two copies.
std::string LowerWord(short t)
{
    char w[260];
    const size_t n = GramitTokenWordLower(t, w);
    return std::string(w, n);
}

// A string shorter than p never matches, since compare then sees fewer characters than p has.
bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

void Lemma(short t, char* out, size_t n) { GramitTokenText(t, 11, out, n); }

// Readings of an ambiguous token: count and kind k (from 1), marks kept.
BYTE Count(short t) { return Kind(t) == 100 ? Rec(t, 0) : 0; }
// An ambiguous token has kind 100 and a record whose byte 0 is the reading count and bytes 1 to
// count the reading kinds, bit 0x80 on a kind marking it excluded; an out-of-range k or an
// unambiguous token gives 0.
BYTE Reading(short t, int k) { return Kind(t) == 100 && k >= 1 && k <= Rec(t, 0) ? Rec(t, k) : 0; }
// Drops the exclusion bit, so excluded readings still compare by kind: a list {3, 5} with its 5
// excluded still passes Is(t, {3, 5}).
BYTE Plain(short t, int k) { return Reading(t, k) & 0x7F; }
// Exact match in order and length: readings {3, 5} pass Is(t, {3, 5}) but not Is(t, {5, 3}) or
// Is(t, {3}).
bool Is(short t, std::initializer_list<BYTE> kinds)
{
    if (Kind(t) != 100 || Rec(t, 0) != kinds.size()) return false;
    int k = 1;
    for (BYTE v : kinds)
        if (Plain(t, k++) != v) return false;
    return true;
}
// Prefix match: {3, 5, 7} starts with {3, 5} and with {3}; a list shorter than kinds never does.
bool Starts(short t, std::initializer_list<BYTE> kinds)
{
    if (Kind(t) != 100 || Rec(t, 0) < kinds.size()) return false;
    int k = 1;
    for (BYTE v : kinds)
        if (Plain(t, k++) != v) return false;
    return true;
}
bool Ambiguous(short t) { return Kind(t) == 100; }
// 1-based place of the first reading of that kind, excluded or not; 0 when absent or when t is not
// ambiguous, as Count is then 0.
int Position(short t, BYTE kind)
{
    for (int k = 1; k <= Count(t); ++k)
        if (Plain(t, k) == kind) return k;
    return 0;
}
// Excluding only sets bit 0x80, so the count and the places of the other readings stay put; a k of
// 0 or out of range is ignored, which makes ExcludeKind of an absent kind do nothing, and
// excluding twice changes nothing.
void Exclude(short t, int k)
{
    if (k >= 1 && k <= Count(t)) Set(t, k, static_cast<BYTE>(Rec(t, k) | 0x80));
}
void ExcludeKind(short t, BYTE kind) { Exclude(t, Position(t, kind)); }

// Kind codes the rules test: 3 noun, 4 adjective, 5 verb, 100 an ambiguous list; the other codes
// appear as bare numbers.
bool IsVerb(short t) { return Kind(t) == 5; }
bool IsNoun(short t) { return Kind(t) == 3; }
bool IsAdjective(short t) { return Kind(t) == 4; }
// Byte 8 of a verb's record is its mood letter; any other kind gives 0, so tests such as Mood(n)
// == 'F' are false off verbs.
BYTE Mood(short t) { return IsVerb(t) ? Rec(t, 8) : 0; }

// A character of class 0 in g_aCharClass counts as a consonant; the participle guess in
// CompoundForm needs the final letter not to be one.
bool IsConsonant(BYTE c) { return g_aCharClass[c] == 0; }

// --- Pass A ----------------------------------------------------------------------

// Pass A: the participles of the compound form at t; the token at which the
// search stopped.
short CompoundForm(short t)
{
    const short last = g_nLastToken;
    char lemma[64];
    Lemma(t, lemma, sizeof lemma);
    // A record with byte 7 'A' is an auxiliary; the search below also runs for the venire passive,
    // which has no such mark.
    const bool auxiliary = Rec(t, 7) == 'A';
    const BYTE mood = Rec(t, 8), tense = Rec(t, 9);
    // venire counts only in moods I, C and N with tense 0, 2, 4 or 6; any other verb without the
    // mark returns t at once, so PassA skips nothing after it.
    const bool passive = !auxiliary && std::strcmp(lemma, "venire") == 0 &&
                         (mood == 'I' || mood == 'C' || mood == 'N') &&
                         (tense == 0 || tense == 2 || tense == 4 || tense == 6);
    if (!auxiliary && !passive) return t;
    // found keeps up to two participles, so a chain such as auxiliary, stato, participle is linked
    // in one call; the loop ends when both are found.
    short found[2] = {-1, -1};
    int count = 0;
    short j = static_cast<short>(t + 1);
    // At most five tokens past t are looked at, never past the last token; a sign after the
    // previous token, or bit 0x80 in byte 2 of the current one, ends the search.
    for (; j <= t + 5 && j <= last && count < 2; ++j) {
        if (Sign(static_cast<short>(j - 1)) || (Rec(j, 2) & 0x80)) break;
        // A second participle is taken only after a stat- word (stato, stata, ...), and only for
        // an auxiliary whose lemma does not begin with 'a' and that is not the venire passive.
        if (count == 1) {
            // The previous participle is the token just before, or the one two back when something
            // stands between.
            const short before = IsVerb(static_cast<short>(j - 1)) ? static_cast<short>(j - 1) : static_cast<short>(j - 2);
            if (lemma[0] == 'a' || passive || !StartsWith(LowerWord(before), "stat")) break;
        }
        const std::string w = LowerWord(j);
        // Words passed over on the way.
        if (j < last && StartsWith(w, "loro")) {
            Set(j, 2, static_cast<BYTE>(Rec(j, 2) | 0x80));
            continue;
        }
        // An 's' preposition right after the auxiliary, followed by a 'p' pronoun: both tokens are
        // stepped over, by the ++j and the loop's own step together.
        if (j < last && j == t + 1 && Kind(j) == 2 && Rec(j, 4) == 's' && Kind(static_cast<short>(j + 1)) == 8 &&
            Rec(static_cast<short>(j + 1), 6) == 'p') {
            ++j;
            continue;
        }
        if (Kind(j) == 6 && Rec(j, 3) == 'c') continue;
        // An 'a' preposition followed by an exact {4, 7} list and then a verb is stepped over.
        if (Kind(j) == 2 && Rec(j, 4) == 'a' && Is(static_cast<short>(j + 1), {4, 7}) && IsVerb(static_cast<short>(j + 2))) continue;
        if (j == t + 1 && Kind(j) == 2 && Rec(j, 4) == 's' && !Sign(static_cast<short>(j + 1)) && IsVerb(static_cast<short>(j + 2))) {
            ++j;
            continue;
        }
        // Adverbs, and lists with an adverb as first or second reading, are stepped over unless
        // they carry a sign or follow a noun, which ends the search.
        if (Kind(j) == 7 || (Ambiguous(j) && (Plain(j, 1) == 7 || Plain(j, 2) == 7))) {
            if (Sign(j) || IsNoun(static_cast<short>(j - 1))) break;
            continue;
        }
        // stata (and state read as a second person plural): essere's
        // participle, whatever the look-up made of it.
        if (w == "stata" || (w == "state" && IsVerb(j) && Rec(j, 3) == '5' && Rec(j, 8) == 'I')) {
            // A fixed record: kind 5 in byte 1, 'V' in byte 7, 'P' and 1 in bytes 8 and 9 as the
            // participle test below expects, and from byte 11 the lemma that Lemma reads.
            static const BYTE kStata[18] = {0, 5, 0, '1', 'e', 'n', 0x86, 'V', 'P', 1, 'N',
                                            'e', 's', 's', 'e', 'r', 'e', 0};
            // Records are appended at g_nWordAttrFree, which advances by the record's size only
            // after the store succeeds; with no room the search stops and the token keeps its old
            // reading.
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
        // Words of 4 to 29 letters whose last but one is t or s and whose last is no consonant,
        // such as detto or preso; the copy drops only the first hyphen, so ri-detto is analysed as
        // ridetto, and the 32-byte buffer keeps its NUL.
        if (n >= 4 && n < 30 && (w[n - 2] == 't' || w[n - 2] == 's') && !IsConsonant(static_cast<BYTE>(w[n - 1]))) {
            char text[32] = {};
            size_t k = 0;
            bool hyphen = false;
            for (char c : w)
                if (c == '-' && !hyphen) hyphen = true;
                else text[k++] = c;
            // The hint is set for the analysis and again for the build, and cleared on every path
            // out of this block.
            g_nReadingHint = 200;
            LONG result = kGramitNotFound;
            const short ok = GramitAnalyseParticiple(text, static_cast<short>(k), 500, nullptr, &result);
            // An analysis shorter than 3 bytes counts as no reading.
            if (ok && g_nWordAnalysisLength >= 3) {
                g_nReadingHint = 200;
                g_nWantedClass = 5;
                BYTE reading[kGramitWordAnalysisSize + 16] = {};
                std::memcpy(reading, g_aWordAnalysis, g_nWordAnalysisLength);
                // The token's record is replaced only when the build wrote one; a full record area
                // or a size of 0 ends the search.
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
        // Any other token ends the search; j is then that token and is returned as the stop.
        break;
    }
    // Without a participle the stop is still returned, so PassA also skips the tokens stepped
    // over.
    if (count == 0) return j;
    // Every linked participle gets 'V' and its infinitive's lexicon reference; only tokens below
    // kGramitSentenceWords have a slot in g_aWordLexRef.
    for (int k = 0; k < count; ++k) {
        Set(found[k], 7, 'V');
        const LONG ref = GramitLookupInfinitive(found[k]);
        if (found[k] < kGramitSentenceWords) g_aWordLexRef[found[k]] = ref;
    }
    bool keptTense = false;
    // When the lemma doesn't begin with 'a', the last participle's byte 4 is 'a' and t's byte 10
    // is not 'S', bit 0x10 goes into t's byte 6; with a single participle the tense is then not
    // raised.
    if (lemma[0] != 'a' && Rec(found[count - 1], 4) == 'a' && Rec(t, 10) != 'S') {
        Set(t, 6, static_cast<BYTE>(Rec(t, 6) | 0x10));
        keptTense = count < 2;
    }
    // Only a real auxiliary becomes 'C'; raising the tense by one takes an even tense to the next
    // odd one, e.g. 4 to 5. The venire passive keeps both bytes.
    if (Rec(t, 7) == 'A') {
        Set(t, 7, 'C');
        if (!keptTense) Set(t, 9, static_cast<BYTE>(Rec(t, 9) + 1));
    }
    return j;
}

// Pass A: a participle read as an adjective.
void ParticipleAsAdjective(short t)
{
    // Only simple participles (byte 7 'S', mood 'P') whose byte 10 is not 'S' are considered; a
    // verb or an adverb just before rules the change out.
    if (!IsVerb(t) || Rec(t, 7) != 'S' || Rec(t, 8) != 'P' || Rec(t, 10) == 'S') return;
    const short p = static_cast<short>(t - 1);
    if (IsVerb(p) || Kind(p) == 7) return;
    // The word's last letter, 0 for an empty word; it chooses the gender and number below.
    const char last = static_cast<char>(Lower(static_cast<BYTE>(LowerWord(t).empty() ? 0 : LowerWord(t).back())));
    short check = -1;
    // Agreement is checked against the token two back when a conjunction stands before, or against
    // the previous token when that carries a sign; otherwise it is not checked.
    if (Kind(p) == 6) check = static_cast<short>(t - 2);
    else if (Sign(p)) check = p;
    if (check >= 0 && (IsNoun(check) || IsAdjective(check))) {
        const BYTE bits = Rec(check, 3) & 0xFC;
        // The ending maps to the bits the noun or adjective must have under mask 0xFC: a 0x48, e
        // 0x44, i 0x84, o 0x88; another ending checks nothing. Example: visti after a noun with
        // 0x88 returns here, as 0x84 is wanted.
        const BYTE want = last == 'a' ? 0x48 : last == 'e' ? 0x44 : last == 'i' ? 0x84 : last == 'o' ? 0x88 : 0;
        if (want && bits != want) return;
    }
    // A noun is needed on one side.
    if (!IsNoun(p) && !IsNoun(static_cast<short>(t + 1))) return;
    // For tense 0 the token stays a verb when the next token is a noun whose bits 0x0C are 4 after
    // an 'e' ending, or 8 after an 'i' ending, since GramitNextNounMismatch then returns 0.
    if (Rec(t, 9) == 0) {
        if (GramitNextNounMismatch(t) != 1) return;
        Set(t, 3, last == 'e' ? 8 : 4);
        Set(t, 2, 0x40);
        if (t < kGramitSentenceWords) g_aWordLexRef[t] += 0x60000;
    } else {
        if (GramitEndingContradicts(t) == 1) return;
        // Byte 3 gets the value the check above wants for the ending: 'H' is 0x48 and 'D' 0x44, so
        // a, e, i give 0x48, 0x44, 0x84 and any other ending 0x88.
        Set(t, 3, last == 'a' ? 'H' : last == 'e' ? 'D' : last == 'i' ? 0x84 : 0x88);
        Set(t, 2, 0x60);
    }
    // The token becomes an adjective both in the kind table and in its record's byte 1.
    g_aTokenKind[t] = 4;
    Set(t, 1, 4);
    Set(t, 4, 'a');
}

// Pass A: a second person plural read as a participle.
void SecondPluralAsParticiple(short t)
{
    if (!IsVerb(t) || Rec(t, 3) != '5' || (Rec(t, 8) != 'I' && Rec(t, 8) != 'C') || Rec(t, 9) != 0) return;
    const short p = static_cast<short>(t - 1);
    bool test = false;
    // The first rule holds only when the token before is no pronoun; a pronoun before falls to the
    // later branches.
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
    // Mood C needs a lemma with 'a' three letters from the end, as in cantare.
    if (Rec(t, 8) == 'C' && (ln < 3 || lemma[ln - 3] != 'a')) return;
    std::string w = LowerWord(t);
    // The word must end in -ate or -ite; its last letter becomes 'o' and is looked up, so cantate
    // is tried as cantato, and an unknown form leaves the token a verb.
    if (w.size() < 4 || w.size() >= 30 || (w.compare(w.size() - 3, 3, "ate") != 0 && w.compare(w.size() - 3, 3, "ite") != 0))
        return;
    char o[32] = {};
    std::memcpy(o, w.data(), w.size());
    o[w.size() - 1] = 'o';
    const LONG id = GramitAnalyseWord(o);
    if (id == kGramitNotFound) return;
    // A found form makes the token a simple past participle whose lexicon reference is that form,
    // and the token before goes to GramitPronounToArticle.
    Set(t, 7, 'S');
    Set(t, 8, 'P');
    Set(t, 9, 1);
    if (t < kGramitSentenceWords) g_aWordLexRef[t] = id;
    GramitPronounToArticle(p);
}

// Pass A: uno, una as pronouns.
void UnoUna(short t)
{
    // Only uno or una read as an article.
    if (Kind(t) != 1 || !(Key(t, kUno) || Key(t, kUna))) return;
    const short n = static_cast<short>(t + 1);
    // A pronoun when last, before a preposition, before a verb other than a participle, or before
    // a 'p' pronoun that such a verb follows.
    const bool pronoun = t == g_nLastToken || Kind(n) == 2 || (IsVerb(n) && Mood(n) != 'P') ||
                         (Kind(n) == 8 && Rec(n, 5) == 'p' && IsVerb(static_cast<short>(t + 2)) &&
                          Mood(static_cast<short>(t + 2)) != 'P');
    if (!pronoun) return;
    // GramitMakePronoun works on a copy of the free offset; when the copy moved, a record was
    // written, so byte 4 gets person '3' before the offset is committed.
    WORD free = g_nWordAttrFree;
    GramitMakePronoun(t, 0, &free);
    if (free != g_nWordAttrFree) Set(t, 4, '3');
    g_nWordAttrFree = free;
}

// Rebuilds a mini-dictionary token's record for kind.
void ChooseMini(short t, BYTE kind)
{
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    // Only analyses of kind 'M' carry the text that GramitBuildWordAttrFromText takes; any other
    // leaves the token as it is.
    if (e.kind != 'M') return;
    char code[260] = {};
    // At most 258 bytes go into the zeroed 260-byte buffer, so the text always ends in NUL.
    std::memcpy(code, e.a, e.n < 258 ? e.n : 258);
    // The kind and g_nWantedClass are set before the build so the builder picks that class.
    g_aTokenKind[t] = kind;
    g_nWantedClass = kind;
    const int n = GramitBuildWordAttrFromText(g_nWordAttrFree, code, g_aTokenWord[t], static_cast<WORD>(t));
    if (g_bTokenRecordsFull || n <= 0) return;
    GramitSetTokenRecord(t, g_nWordAttrFree);
    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + n);
}

// Pass A: the readings {1, 8}.
void ArticleOrPronoun(short t)
{
    if (!Is(t, {1, 8})) return;
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    BYTE kind = 1;
    bool clitic = false;
    // After an unsigned noun, a following kind above 4 that is neither a list (100) nor 255 makes
    // it a pronoun.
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
    // The article is forced, even over a clitic, after an 's' preposition or tutto; without a
    // clitic, also before a noun two on when the token before is no verb or an F-mood verb, or
    // after an unsigned F-mood verb.
    const bool forced = (!clitic && (!IsVerb(p) || Mood(p) == 'F') && IsNoun(static_cast<short>(t + 2))) ||
                        (!clitic && IsVerb(p) && Mood(p) == 'F' && !Sign(p)) || (Kind(p) == 2 && Rec(p, 4) == 's') ||
                        Key(p, kTutto);
    if (forced) kind = 1;
    ChooseMini(t, kind);
}

void PassA()
{
    // Stops once the record area is full, since every rule below may append records.
    for (short t = 0; t <= g_nLastToken && !g_bTokenRecordsFull; ++t) {
        // essere and avere lists are resolved first by GramitResolveVerbReading, which hands back
        // the new free offset.
        if (Ambiguous(t) && (Key(t, kEssere) || Key(t, kAvere))) g_nWordAttrFree = GramitResolveVerbReading(t, g_nWordAttrFree);
        if (IsVerb(t) && Mood(t) != 'P') {
            const short stop = CompoundForm(t);
            // The loop then resumes at the stop, and the four rules below run on token stop - 1,
            // not on the verb. Example: in ha visto il, with ha at t, the search stops at il, so
            // the rules run on visto.
            if (stop - 1 > t) t = static_cast<short>(stop - 1);
        }
        ParticipleAsAdjective(t);
        SecondPluralAsParticiple(t);
        UnoUna(t);
        ArticleOrPronoun(t);
    }
}

// --- Pass B ----------------------------------------------------------------------

// Pass B: ci before essere.
void CiBeforeEssere(short t)
{
    // Runs for every token, ambiguous or not, before the list rules.
    if (Kind(t) != 8 || Rec(t, 5) != 'p') return;
    const std::string w = LowerWord(t);
    if (w != "ci" && w != "c'") return;
    const short v = static_cast<short>(t + 1);
    char lemma[64];
    Lemma(v, lemma, sizeof lemma);
    // The next token must be a verb whose lemma begins with 'e', with byte 7 not above 'C', and
    // not of person '4' unless compound.
    if (!IsVerb(v) || lemma[0] != 'e' || Rec(v, 7) > 'C' || (Rec(v, 3) == '4' && Rec(v, 7) != 'C')) return;
    if (Rec(v, 7) == 'C') {
        // For a compound form the first participle after decides: byte 4 'a' or 't' leaves ci a
        // pronoun.
        for (short k = static_cast<short>(v + 1); k <= g_nLastToken; ++k)
            if (IsVerb(k) && Rec(k, 7) == 'V') {
                if (Rec(k, 4) == 'a' || Rec(k, 4) == 't') return;
                break;
            }
    }
    // Otherwise ci becomes an adverb: kind 7 in the table and in byte 1, 'l' in byte 3.
    g_aTokenKind[t] = 7;
    Set(t, 1, 7);
    Set(t, 3, 'l');
}

// Analysis byte i of token t's entry (0 outside).
BYTE Ab(short t, int i)
{
    // Reads the token's analysis entry, not its record; a negative or out-of-range i gives 0.
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    return i >= 0 && i < e.n ? e.a[i] : 0;
}

bool NounOrAdjective(short t) { return IsNoun(t) || IsAdjective(t); }

// Pass B: the exclusion rules before the decisions.
void ExclusionsBefore(short t)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1), n2 = static_cast<short>(t + 2);
    const BYTE number = Ab(t, 0) & 0x1C;
    // {3, 4} followed by {3, 4}.
    if (Is(t, {3, 4}) && Is(n, {3, 4})) {
        ExcludeKind(t, IsNoun(p) ? 3 : 4);
        ExcludeKind(n, 3);
    }
    // {3, 5} after a verb not in mood F or G.
    if (Is(t, {3, 5}) && IsVerb(p) && Mood(p) != 'F' && Mood(p) != 'G') {
        // The second reading's byte sits at 7 or 5 as bit 0 of byte 0 says, the same shift the
        // decisions use.
        const BYTE second = Ab(t, (Ab(t, 0) & 1) ? 7 : 5);
        if ((second & 0xF8) == 0x88) ExcludeKind(t, 5);
    }
    // two noun readings in a row.
    int i = 0;
    // GramitChooseGenderReading answers above 1000 or from 1 up: for {3, 3, ...} an answer above
    // 1000 sets byte 2 to 4 and tags the analysis 'E'; otherwise reading i + r - 1 goes, with r -
    // 1000 for r above 1000. Example: {4, 3, 3} with r 1002 excludes reading 3.
    if (Starts(t, {3, 3})) i = 1;
    else if (Is(t, {4, 3, 3})) i = 2;
    if (i) {
        const short r = GramitChooseGenderReading(t, static_cast<short>(i));
        if (r > 1000) {
            if (i == 1) {
                Set(t, 2, 4);
                const GramitTokenEntry e = GramitTokenAnalysis(t);
                if (e.offset != 0xFFFF) g_pAnalyses[e.offset] = 'E';
            } else {
                Exclude(t, i + (r - 1000) - 1);
            }
        } else if (r >= 1) {
            Exclude(t, i + r - 1);
        }
    }
    // {4, 8} of a singular first reading.
    if (Is(t, {4, 8}) && (number == 8 || number == 0x18)) {
        if (!Sign(t) && Starts(n, {3, 5})) {
            ExcludeKind(t, 8);
        } else if (!Sign(t) && !(Reading(t, 2) & 0x80)) {
            bool exclude = NounOrAdjective(n);
            if (!exclude && Ambiguous(n)) {
                exclude = true;
                for (int k = 1; k <= Count(n); ++k) {
                    const BYTE kind = Plain(n, k);
                    if (kind == 8 && k > 1 && Plain(n, k - 1) == 4) break;
                    if (kind == 5 && GramitReadingProperty(n, static_cast<short>(k), 1) == '3') {
                        exclude = false;
                        break;
                    }
                    if (kind != 3 && kind != 4 && kind != 5) {
                        exclude = false;
                        break;
                    }
                }
            }
            if (exclude) ExcludeKind(t, 8);
        }
    }
    // {4, 7, ...} not before a noun or an adjective.
    if (Starts(t, {4, 7}) && !NounOrAdjective(n) && !(Ab(t, 1) & 0x10)) {
        // The adjective goes after a noun whose bits aren't 0x88, or after a verb of person above
        // '3'.
        if ((IsNoun(p) && (Rec(p, 3) & 0xFC) != 0x88) || (IsVerb(p) && Rec(p, 3) > '3')) ExcludeKind(t, 4);
    }
    // a pair whose kinds add up to 7 in noun, adjective, e, _, verb.
    if (Count(t) == 2 && Plain(t, 1) >= 4 && Plain(t, 1) + Plain(t, 2) == 7 && IsNoun(static_cast<short>(t - 3)) &&
        IsAdjective(static_cast<short>(t - 2)) && Key(p, kE) && IsVerb(n)) {
        if (Is(t, {4, 3})) ExcludeKind(t, 3);
        else Exclude(t, 1);
    }
    // {4, 8, ...} before an adjective and a noun or an adjective; certo.
    if (Starts(t, {4, 8}) && ((IsAdjective(n) && NounOrAdjective(n2)) || (Key(t, kCerto) && GramitTokenAnalysis(t).formKind == 2)))
        ExcludeKind(t, 8);
    // {4, 3} followed by {4, 3}, or by {4, 8} when not after a noun.
    if (Is(t, {4, 3}) && Is(n, {4, 3})) {
        ExcludeKind(t, 3);
        ExcludeKind(n, 4);
    } else if (Is(t, {4, 3}) && Is(n, {4, 8}) && !IsNoun(p)) {
        ExcludeKind(t, 4);
        ExcludeKind(n, 8);
    }
    // {4, 8} after an article, before no noun, adjective, ambiguous
    // token or verb.
    if (Is(t, {4, 8}) && Kind(p) == 1 && !NounOrAdjective(n) && !Ambiguous(n) && !IsVerb(n)) ExcludeKind(t, 4);
    // {3, 5} after two pronouns after a conjunction.
    if (Is(t, {3, 5}) && Kind(p) == 8 && Kind(static_cast<short>(t - 2)) == 8 && Kind(static_cast<short>(t - 3)) == 6 &&
        Kind(n2) != 1 && Kind(n2) != 8)
        ExcludeKind(t, 3);
    // {8, 3} before a token whose second reading is 5.
    if (Is(t, {8, 3}) && Plain(n, 2) == 5 && (Ab(t, 1) & 0x07) == 6) ExcludeKind(t, 3);
    // {2, 3, 5}: no second finite verb in the clause.
    if (Is(t, {2, 3, 5}) &&
        (GramitFiniteVerbBefore(t, 3) == 10 || GramitFiniteVerbAfter(static_cast<short>(t + 1), g_nLastToken) == 10))
        ExcludeKind(t, 5);
}

// Turns the token before t into a pronoun (the article branch): kind 8, a
// 6-byte record.
void ArticleToPronoun(short t, int articleClass)
{
    const short p = static_cast<short>(t - 1);
    // The first token has none before it.
    if (p < 0) return;
    // Seven bytes: kind 8, byte 3 from the old record with bits 0x0C cleared, byte 4 '6' for
    // article class 3 and '3' otherwise.
    const BYTE r[7] = {0, 8, 0, static_cast<BYTE>(Rec(p, 3) & ~0x0C), static_cast<BYTE>(articleClass == 3 ? '6' : '3'), 't', 'n'};
    // When the store fails the token keeps its old record.
    if (!GramitStoreRecord(g_nWordAttrFree, r, 7)) return;
    g_aTokenKind[p] = 8;
    GramitSetTokenRecord(p, g_nWordAttrFree);
    g_nWordAttrFree = static_cast<WORD>(g_nWordAttrFree + 7);
}

// The final test of the noun-or-verb decision.
int FinalTest(short t, int N, int V)
{
    // With a finite verb before (answer 10) the verb goes and the kept reading is first rewritten
    // to kind 3 with its mark, unless it is an adverb; from AdjectiveOrVerb, where N is the
    // adjective, this turns it into a noun reading.
    if (GramitFiniteVerbBefore(t, 3) == 10) {
        if (Plain(t, N) != 7) Set(t, N, static_cast<BYTE>((Reading(t, N) & 0x80) | 3));
        return V;
    }
    // Otherwise a noun after drops the noun reading, and anything else decides nothing.
    if (IsNoun(static_cast<short>(t + 1))) return N;
    return 0;
}

// The article branch (the token before is of kind 0, 1 or 2): the reading
// to exclude; *done when the token before became a pronoun.
int ArticleBranch(short t, int N, int V, BYTE b, BYTE vb)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1);
    // After kind 0 or 2 the verb always goes.
    if (Kind(p) == 0 || Kind(p) == 2) return V;
    const std::string w = LowerWord(p);
    const std::string word = LowerWord(t);
    const char z = word.empty() ? 0 : word.back();
    // With a sign after t, an adverb after it, t at place 1, or non or che two back, the definite
    // article the word would take is built; when the token before differs from it and its analysis
    // byte 2 is 's', that token becomes a pronoun and the noun reading goes.
    if (Sign(t) || Kind(n) == 7 || t == 1 || Key(static_cast<short>(t - 2), kNon) || Key(static_cast<short>(t - 2), kChe)) {
        char article[16] = {};
        char lower[64] = {};
        std::strncpy(lower, word.c_str(), sizeof lower - 1);
        (void)GramitDefiniteArticle(Rec(p, 3), lower, article);
        const GramitTokenEntry pe = GramitTokenAnalysis(p);
        if (w != article && pe.n > 2 && pe.a[2] == 's') {
            ArticleToPronoun(t, GramitArticleKind(w.c_str(), 0, t));
            return N;
        }
    }
    // After an article starting with 'u' the noun stays.
    if (!w.empty() && w[0] == 'u') return V;
    if (IsVerb(n) || (IsAdjective(n) && !IsNoun(static_cast<short>(t + 2)))) return V;
    // Class 0 from GramitArticleKind decides nothing.
    const short cls = GramitArticleKind(w.c_str(), 0, t);
    if (cls == 0) return 0;
    // f 1 keeps the article and the noun reading; f 0 turns the article into a pronoun and drops
    // the noun. Class 3 with b 0x18 and an 'i' ending, or class 4 with b 0x1C and an 'o' ending,
    // settle f at 1.
    int f = 0;
    bool decided = false;
    if ((cls == 3 && b == 0x18) || (cls == 4 && b == 0x1C)) {
        if ((cls == 3 && z == 'i') || (cls == 4 && z == 'o')) {
            f = 1;
            decided = true;
        }
    }
    if (!decided) {
        if ((cls == 1 && b == 0x14 && z == 'e') || (cls == 1 && b == 0x18 && z == 'i') ||
            (cls == 2 && (b == 0x14 || b == 4) && (z == 'a' || (z == 'e' && vb != 0xE8))))
            f = 1;
        // se two back with an adverb after and b 0x14 clears f; a finite verb on either side
        // (answer 10) then sets it again, and class 2 with b 0x1C ends at 0 whatever came before.
        if (b == 0x14 && t >= 2 && Key(static_cast<short>(t - 2), kSe) && Kind(n) == 7) f = 0;
        if (f == 0 && (GramitFiniteVerbAfter(n, g_nLastToken) == 10 || GramitFiniteVerbBefore(p, 3) == 10)) f = 1;
        if (cls == 2 && b == 0x1C) f = 0;
    }
    // An adjective followed by a noun after the token also turns the article into a pronoun.
    if ((IsAdjective(n) && IsNoun(static_cast<short>(t + 2))) || f == 0) {
        ArticleToPronoun(t, cls);
        return N;
    }
    // Otherwise a noun after drops the verb, an article after drops the noun, and the final test
    // settles the rest.
    if (IsNoun(n)) return V;
    if (Kind(n) == 1) return N;
    return FinalTest(t, N, V);
}

// The noun-or-verb decision: the reading to exclude, 0 for none.
int NounOrVerb(short t, int N, int V, BYTE b, BYTE vb)
{
    // Returning V drops the verb reading and N the noun; the headings below name the reading that
    // stays.
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1), p2 = static_cast<short>(t - 2);
    const auto finalTest = [&]() { return FinalTest(t, N, V); };
    // {7, 5}.
    if (Is(t, {7, 5})) {
        // After a noun or an adjective the verb goes, after a pronoun the adverb.
        if (NounOrAdjective(p)) return V;
        if (Kind(p) == 8) return N;
        return finalTest();
    }
    // Between a verb and it an adjective of its ending: the adjective's noun
    // (ha diversi aspetti).
    if (IsAdjective(p) && IsVerb(p2) && !Sign(p2) && !Sign(p)) {
        // Example: diversi aspetti after ha: both end in 'i', so the verb goes; an 'e' adjective
        // before an 'i' word counts too.
        const std::string a = LowerWord(p), w = LowerWord(t);
        const char z = a.empty() ? 0 : a.back(), y = w.empty() ? 0 : w.back();
        if (z && (z == y || (z == 'e' && y == 'i'))) return V;
    }
    // a ',' or ':' before it, with a ',' after it or a noun before it.
    if ((Sign(p) == ',' || Sign(p) == ':') && (Sign(t) == ',' || IsNoun(p))) {
        WORD cut = 0;
        // With an adverb after, class 3 before the punctuation keeps the verb reading.
        if (Kind(n) == 7 && GramitClassBeforePunct(t, &cut) == 3) return N;
        return V;
    }
    // a sign before it (or before the adverb before it), an article after.
    if ((Sign(p) || (Kind(p) == 7 && Sign(p2))) && Kind(n) == 1) return N;
    // commas around the token before, which is no noun or pronoun.
    if (Sign(p2) == ',' && Sign(t) == ',' && !IsNoun(p) && Kind(p) != 8) return V;
    // an adverb other than non, a noun before it, no signs: the noun.
    if (Kind(p) == 7 && !Key(p, kNon) && IsNoun(p2) && !Sign(p) && !Sign(p2)) return V;
    // non just before it, a token before non, no signs, then an adverb,
    // an adjective or an infinitive: the verb.
    if (Key(p, kNon) && t >= 2 && !Sign(p) && !Sign(p2) && (Kind(n) == 7 || IsAdjective(n) || Mood(n) == 'F')) return N;
    // a verb before it, or an adverb before an unambiguous token.
    if (IsVerb(p) || (Kind(p) == 7 && !Ambiguous(n) && Kind(n) != 1 && Kind(n) != 6 && Kind(n) != 7)) {
        bool verbBefore = false;
        // verbBefore looks for any verb from t - 1 back to the first token.
        for (short k = static_cast<short>(t - 1); k >= 0 && !verbBefore; --k) verbBefore = IsVerb(k);
        // A C-mood verb after with no verb before keeps the verb reading; after a verb
        // GramitBeforeCheQuanto decides.
        if (Mood(n) == 'C' && !verbBefore) return N;
        if (IsVerb(p)) return GramitBeforeCheQuanto(t, static_cast<short>(V), static_cast<short>(N));
        if (IsVerb(n) && Mood(n) != 'C') return V;
        return finalTest();
    }
    // ne, or a clitic pronoun, just before it: the verb.
    if (Key(p, kNe) || (Kind(p) == 8 && !Sign(p) && (Rec(p, 5) == 'p' || Rec(p, 5) == 's'))) return N;
    // an adjective after an article before it.
    if (IsAdjective(p) && Kind(p2) == 1) {
        // GramitCheckFinalVowel: 0 decides nothing, 1 drops the verb unless b is 0x14, which goes
        // to the final test.
        const short r = GramitCheckFinalVowel(t);
        if (r == 0) return 0;
        if (r == 1) return b == 0x14 ? finalTest() : V;
        // An unsigned article after drops the noun, unless a preposition stands three back and b
        // isn't 0x14.
        if (Kind(n) == 1 && !Sign(t)) return Kind(static_cast<short>(t - 3)) == 2 && b != 0x14 ? V : N;
        if (b != 0x14) return V;
        if ((Rec(p, 3) & 0x0C) == 4 || (Kind(n) == 8 && Rec(n, 5) == 'p')) return V;
        return 0;
    }
    // {3, 4, ...} after it: the noun.
    if (Starts(n, {3, 4})) return V;
    // an article, a preposition or nothing before it.
    if ((Kind(p) == 0 || Kind(p) == 1 || Kind(p) == 2) && t > 0) return ArticleBranch(t, N, V, b, vb);
    // an ambiguous token after it whose second reading is 5.
    if (Ambiguous(n) && Plain(n, 2) == 5) {
        if (Kind(p) == 6 && Rec(p, 3) != 'c') return N;
        // After a conjunction not of class 'c' the verb stays; else the next list's second reading
        // decides, property 'F' keeping the verb and anything else dropping it.
        return GramitReadingProperty(n, 2, 0) == 'F' ? N : V;
    }
    // at the start or after a conjunction, before che or quanto.
    if ((t == 0 || Kind(p) == 6) && (Key(n, kChe) || Key(n, kQuanto))) return N;
    // after che as a conjunction, or after se.
    if ((Kind(p) == 6 && Key(p, kChe)) || Key(p, kSe)) {
        if (IsVerb(n) || (Kind(n) == 8 && IsVerb(static_cast<short>(t + 2))) || Plain(n, 1) == 8 ||
            (Kind(n) == 8 && Rec(n, 5) == 'p'))
            return V;
        return N;
    }
    // an infinitive after it: the verb.
    if (Mood(n) == 'F') return N;
    // neither a noun nor an adjective before it.
    if (!NounOrAdjective(p)) {
        // For the first token any nonzero answer of GramitFiniteVerbAfter drops the verb.
        if (t == 0 && GramitFiniteVerbAfter(0, g_nLastToken)) return V;
        return finalTest();
    }
    // after a noun or an adjective.
    if (Sign(p) == ',' && !Sign(p2) && !IsAdjective(n)) return N;
    if (IsAdjective(p) && Rec(p, 4) == 'c') return V;
    // b below 0x18 covers the number values 0 to 0x14.
    if (b < 0x18) {
        // The low-number rules.
        if (Rec(p, 4) == 'i' && vb == 0xE8 && (Rec(p, 3) & 0x0C) == 8) return N;
        bool early = false;
        // k walks back from p over adjectives and adverbs to a noun; a sign, another kind, or two
        // 'q' adjectives in a row set early. k == p means p itself is the noun.
        short k = p;
        for (; k >= 0; --k) {
            if (IsNoun(k)) break;
            if (Sign(k) || !(IsAdjective(k) || Kind(k) == 7) ||
                (IsAdjective(k) && Rec(k, 4) == 'q' && IsAdjective(static_cast<short>(k - 1)) && Rec(static_cast<short>(k - 1), 4) == 'q')) {
                early = true;
                break;
            }
        }
        const bool verbAfter = IsVerb(n);
        if (!early && !verbAfter) {
            if (k == p && (Ab(t, 0) & 0x02)) return finalTest();
            if (t == g_nLastToken) return finalTest();
            if ((Rec(p, 4) == 'i' && IsVerb(static_cast<short>(t + 2))) || Rec(p, 4) == 'n') return V;
            if (GramitFiniteVerbBefore(t, 3) == 10) return V;
            // Any property other than 'n' drops the verb.
            const char answer = GramitReadingProperty(t, 2, 2);
            if (answer != 'n') return V;
            return verbAfter && g_szScratch[0] == 'n' ? V : N;
        }
        // A token before with bits 0x0C of 4 decides by its gender bits: 0x40 drops the verb,
        // others drop the noun.
        if ((Rec(p, 3) & 0x0C) == 4) return (Rec(p, 3) & 0xC0) == 0x40 ? V : N;
        if (IsVerb(n) || IsAdjective(n) || (Kind(n) == 8 && Rec(n, 5) == 'p')) return V;
        if (IsAdjective(p) && Kind(p2) == 2) return Kind(n) == 1 ? finalTest() : V;
        return finalTest();
    }
    if ((b == 0x18 && (Rec(p, 3) & 0x0C) == 8) || IsNoun(p)) {
        if (Kind(n) == 6 && IsNoun(static_cast<short>(t + 2))) return V;
        if (b == 0x18 && (Rec(p, 3) & 0x0C) == 8) return GramitFiniteVerbBefore(t, 3) == 10 ? V : N;
        const BYTE sign = Sign(t);
        // Signs 44 to 59 are ',' to ';' in ASCII, with '-', '.', '/', the digits and ':' between.
        if (t == g_nLastToken || (sign >= 44 && sign <= 59) || IsVerb(n) || (b == 0x1C && Sign(p))) return V;
        return finalTest();
    }
    // Anything else after an adjective drops the verb.
    return V;
}

// The agreement rules of the adjective-or-verb decision.
int AgreementRules(short t, int N, int V, BYTE b)
{
    const short p = static_cast<short>(t - 1);
    // c is the number bits of the token before and g its gender bits; a c of 0 is taken from the
    // determiner two back.
    BYTE c = Rec(p, 3) & 0x0C;
    const BYTE g = Rec(p, 3) & 0xC0;
    // With no number either way, only a finite verb before (answer 10) settles it, dropping the
    // verb.
    const auto lastCheck = [&]() { return GramitFiniteVerbBefore(p, 4) == 10 ? V : 0; };
    if (c == 0) {
        c = GramitDeterminerNumber(static_cast<short>(t - 2));
        if (c == 0) return lastCheck();
    }
    // b 0x1C always drops the verb.
    if (b == 0x1C) return V;
    if ((c == 8 && b == 0x18) || b == 0) {
        if ((Ab(t, 5) & 0x07) == 6 && Kind(static_cast<short>(t - 2)) != 2) {
            const std::string w = LowerWord(t);
            // The four letters from the third for a six-letter word, else the first four: impari
            // gives pari, so it is treated like pari.
            const std::string four = w.size() == 6 ? w.substr(2, 4) : w.substr(0, 4);
            if ((Rec(p, 3) & 0x0C) == 8 && four != "pari") return N;
            if (t == g_nLastToken) return V;
            // Up to the next verb, a conjunction or a comma drops the adjective; otherwise the
            // verb goes, as it does for the last token.
            for (short k = static_cast<short>(t + 1); k <= g_nLastToken && !IsVerb(k); ++k)
                if (Kind(k) == 6 || Sign(k) == ',') return N;
            return V;
        }
        return V;
    }
    if (c == 4 && b == 0x14) return V;
    // Gender 0x80 with c 8: for b 0x14 the next verb decides, a mood other than F or G dropping
    // the verb, and no verb after drops the adjective; other b decide nothing.
    if (g == 0x80 && c == 8) {
        if (b == 0x14) {
            for (short k = static_cast<short>(t + 1); k <= g_nLastToken; ++k)
                if (IsVerb(k)) return Mood(k) != 'F' && Mood(k) != 'G' ? V : N;
            return N;
        }
        return 0;
    }
    if (c == 4) return b == 0x18 ? V : 0;
    if (c == 8 && b == 0x14) {
        // An answer of 5 with an article as the first token drops the adjective; otherwise a verb
        // after (answer 10) drops the verb.
        const WORD before = GramitFiniteVerbBefore(t, 4);
        if (before == 10) return V;
        if (before == 5 && Kind(0) == 1) return N;
        return GramitFiniteVerbAfter(static_cast<short>(t + 1), g_nLastToken) == 10 ? V : 0;
    }
    return 0;
}

// The adjective-or-verb decision: the reading to exclude, 0 for none.
int AdjectiveOrVerb(short t, int N, int V, BYTE b, BYTE vb)
{
    // Here N is reading 1, the adjective, and V the last, the verb; the return value names the
    // reading to drop.
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1), p2 = static_cast<short>(t - 2);
    // commas around it after an adjective: the verb goes, the rules go on.
    if (Sign(p) == ',' && Sign(t) == ',' && IsAdjective(p2)) Exclude(t, V);
    // An auxiliary two back drops the verb.
    if (IsVerb(p2) && Rec(p2, 7) == 'A') return V;
    // Only on a repeated pass A: a participle after drops the adjective.
    if (g_bRepeatPassA && GramitIsParticipleAfter(n)) return N;
    // After a verb, before a noun of its number: the noun's adjective, not
    // a second verb (ha diversi aspetti).
    if (IsVerb(p) && !Sign(p) && !Sign(t) && (IsNoun(n) || (Kind(n) == 100 && Plain(n, 1) == 3))) {
        const std::string w = LowerWord(t), x = LowerWord(n);
        const char z = w.empty() ? 0 : w.back(), y = x.empty() ? 0 : x.back();
        // (a noun ending otherwise, film, città, is invariable)
        const bool invariable = y && !std::strchr("aeio", y);
        if ((z == 'i' || z == 'e') && (invariable || y == 'i' || (z == 'e' && y == 'e'))) return V;
    }
    if (IsVerb(p)) {
        // After any other verb GramitMarkReading decides, and nothing is dropped here.
        GramitMarkReading(t, static_cast<short>(N), static_cast<short>(V));
        return 0;
    }
    // After a preposition or an article starting with 'u' the verb goes; after ne the adjective.
    if (Kind(p) == 2 || (Kind(p) == 1 && !LowerWord(p).empty() && LowerWord(p)[0] == 'u')) return V;
    if (Key(p, kNe)) return N;
    if (Kind(p) == 7 && (IsNoun(p2) || Kind(p2) == 2)) return V;
    if (Kind(n) == 8 && !Sign(t) && Rec(n, 5) == 't') return V;
    // After a conjunction not of class 'c', a noun after with no comma leaves it undecided, and
    // anything else drops the adjective.
    if (Kind(p) == 6 && Rec(p, 3) != 'c') return Sign(t) != ',' && IsNoun(n) ? 0 : N;
    if (t == 0 && Key(n, kChe)) return N;
    if (IsAdjective(p)) {
        const short r = GramitCheckFinalVowel(t);
        if (r == 0) return 0;
        if (r == 1) {
            // An 'n' adjective with bits 0x88 before is turned into an adverb of class 'q' and the
            // verb goes.
            if (Rec(p, 4) == 'n' && Rec(p, 3) == 0x88) {
                g_aTokenKind[p] = 7;
                Set(p, 1, 7);
                Set(p, 2, 0);
                Set(p, 3, 'q');
                return V;
            }
            return LowerWord(t) == "pari" ? V : N;
        }
        if (Kind(n) == 1 && !Sign(t)) return N;
        // A sign after the adjective before skips the agreement rules.
        return !Sign(p) ? AgreementRules(t, N, V, b) : 0;
    }
    if (Kind(p) == 1) return ArticleBranch(t, N, V, b, vb);
    const std::string pw = LowerWord(p);
    if (Kind(p) == 8 && StartsWith(pw, "que")) {
        const char last = pw.empty() ? 0 : pw.back();
        // For que- pronouns, GramitVowelMismatch answering 1 drops the adjective.
        return GramitVowelMismatch(b, last) == 1 ? N : V;
    }
    // Of the letters p, u and s, Rec(p, 5) >= 115 picks s and u, since s is 115 and p 112; with
    // bits 0x0C of 4 and b outside 8 to 16 the verb goes.
    if (Kind(p) == 8 && (Rec(p, 5) == 'p' || Rec(p, 5) == 'u' || Rec(p, 5) == 's')) {
        // The choice by the pronoun before.
        return (Rec(p, 3) & 0x0C) == 4 && Rec(p, 5) >= 115 && !(b >= 8 && b <= 16) ? V : N;
    }
    if (Kind(p) == 8 && StartsWith(pw, "ch") && IsNoun(n)) return N;
    // An unsigned noun before, with bit 0x80 of byte 2 clear, goes to the agreement rules.
    if (IsNoun(p) && !Sign(p) && Rec(p, 2) < 0x80) return AgreementRules(t, N, V, b);
    // The closing rules.
    const BYTE nb = Rec(n, 3) & 0x0C;
    // Number bits 0x1C before a noun or adjective whose bits 0x0C aren't 4 drop the adjective.
    if ((Ab(t, 0) & 0x1C) == 0x1C && NounOrAdjective(n) && nb != 4) return N;
    if (IsNoun(n) && (b == 0x18 || vb == 0xE8)) return N;
    if (g_bRepeatPassA && Kind(n) == 7) return N;
    return GramitFiniteVerbBefore(p, 4) == 10 ? V : 0;
}

// Applies the noun-or-verb result x.
void ApplyNounOrVerb(short t, int x, int N, int V)
{
    if (!x) return;
    // Only {3, 3, 5} fits: dropping the noun drops both noun readings.
    if (V == 3 && x == N && Plain(t, 1) == 3 && Count(t) == 3) Exclude(t, 2);
    Exclude(t, x);
    // When the verb of a {3, 5} with bit 0x02 is dropped, its reading becomes kind 4 with the
    // exclusion bit just set, and the analysis is tagged 'E'.
    if (x == V && Is(t, {3, 5}) && (Ab(t, 0) & 0x02)) {
        Set(t, V, static_cast<BYTE>((Reading(t, V) & 0x80) | 4));
        const GramitTokenEntry e = GramitTokenAnalysis(t);
        if (e.offset != 0xFFFF) g_pAnalyses[e.offset] = 'E';
    }
}

// Pass B: the decisions for the lists that mix a verb with a noun or an
// adjective.
void Decisions(short t)
{
    const int m = Count(t);
    if (m < 2) return;
    const auto byte = [&](int i) { return Ab(t, i); };
    int N = 0, V = 0, off = 0;
    bool adjectiveOnly = false;
    // N and V are the noun and verb readings; off is where the noun reading's bytes start in the
    // analysis, and the step s to b and vb is 1 for {7, 5}, else 6 or 4 by bit 0 of the byte at
    // off.
    if (Is(t, {3, 5}) || Is(t, {7, 5})) {
        N = 1;
        V = 2;
    } else if (Is(t, {3, 3, 5})) {
        N = 1;
        V = 3;
        off = (byte(0) & 1) ? 6 : 4;
    } else if (Is(t, {7, 3, 5})) {
        N = 2;
        V = 3;
        off = 1;
    } else if (Is(t, {4, 3, 5}) && (byte(1) & 0xC0) < (byte(5) & 0xC0)) {
        N = 2;
        V = 3;
        off = 4;
    } else if (Is(t, {4, 3, 5}) || Is(t, {4, 7, 5})) {
        adjectiveOnly = true;
    }
    if (N) {
        const int s = Is(t, {7, 5}) ? 1 : (byte(off) & 1) ? 6 : 4;
        const BYTE b = byte(off + s) & 0x1C, vb = byte(off + s + 1) & 0xF8;
        // Example: {3, 5} with bit 0 of byte 0 clear reads b from byte 4 and vb from byte 5; only
        // vb of 0xF8, 0xE8 or 0xD8 runs the decision.
        if (vb == 0xF8 || vb == 0xE8 || vb == 0xD8) ApplyNounOrVerb(t, NounOrVerb(t, N, V, b, vb), N, V);
    }
    if (!adjectiveOnly && Is(t, {3, 4}) && Is(static_cast<short>(t + 1), {4, 5})) {
        const BYTE vb = Ab(static_cast<short>(t + 1), 5) & 0xF8, nb = Ab(static_cast<short>(t + 1), 4) & 0x1C;
        // A {3, 4} before {4, 5} whose verb byte is 0xF8 or 0xE8 and whose number isn't 0x14 loses
        // its adjective.
        if ((vb == 0xF8 || vb == 0xE8) && nb != 0x14) ExcludeKind(t, 4);
    }
    if (Plain(t, 1) == 4 && Plain(t, Count(t)) == 5 && !(Reading(t, 1) & 0x80) && !(Reading(t, Count(t)) & 0x80)) {
        const int last = Count(t);
        int aoff = 0;
        // For three readings the bytes move by 1 when the middle is an adverb, else by 6 or 4 as
        // bit 0 of byte 4 says; two readings read bytes 4 and 5.
        if (last == 3) aoff = Plain(t, 2) == 7 ? 1 : (byte(4) & 1) ? 6 : 4;
        const BYTE b = byte(aoff + 4) & 0x1C, vb = byte(aoff + 4 + 1) & 0xF8;
        // sei sets the repeat flag whether or not a decision follows.
        if (Key(t, kSei)) g_bRepeatPassA = 1;
        // 0xD0 is accepted here, unlike in the noun-or-verb case.
        if (vb == 0xF8 || vb == 0xE8 || vb == 0xD8 || vb == 0xD0) {
            const int x = AdjectiveOrVerb(t, 1, last, b, vb);
            if (x) Exclude(t, x);
        }
    }
}

// Pass B: the exclusion rules after the decisions.
void ExclusionsAfter(short t)
{
    const short p = static_cast<short>(t - 1), n = static_cast<short>(t + 1), n2 = static_cast<short>(t + 2);
    const short p2 = static_cast<short>(t - 2);
    // after an adverb that follows a noun or a verb with both bits 0x06.
    if (Kind(p) == 7 && (IsNoun(p2) || (IsVerb(p2) && (Rec(p2, 6) & 0x06) == 0x06))) {
        // After such an adverb a {3, 4, ...} keeps its adjective, and a {4, 7, ...} keeps its
        // adjective and also loses reading 3 when it has three.
        if (Starts(t, {3, 4})) ExcludeKind(t, 3);
        if (Starts(t, {4, 7})) {
            ExcludeKind(t, 7);
            if (Count(t) == 3) Exclude(t, 3);
        }
    }
    // {4, 8} before {3, 4}, or with no verb two on.
    if (Is(t, {4, 8}) && (Is(n, {3, 4}) || !IsVerb(n2))) {
        ExcludeKind(t, 8);
        // Exclude(n, 2) does nothing when n has no second reading.
        Exclude(n, 2);
    }
    // {4, 8} not after an article, before {3, 5}.
    if (Is(t, {4, 8}) && Kind(p) != 1 && Is(n, {3, 5}) && t + 2 <= g_nLastToken && Kind(n2) != 1 && Kind(n2) != 7) {
        ExcludeKind(t, 8);
        ExcludeKind(n, 5);
    }
    // {7, 5, ...} and {7, 6, ...}.
    if (Starts(t, {7, 5}) && Kind(p) == 7 && Kind(n) == 6) ExcludeKind(t, 5);
    if (Starts(t, {7, 6}) && IsVerb(n) && Rec(n, 7) == 'V') ExcludeKind(t, 6);
    // {2, 5, ...}.
    if (Starts(t, {2, 5}) && Starts(n, {3, 4})) ExcludeKind(t, 5);
    if (Starts(t, {2, 5}) && GramitFiniteVerbAfter(t, g_nLastToken) == 10) ExcludeKind(t, 5);
    // {4, 8} before a list starting with 2.
    if (Is(t, {4, 8}) && Plain(n, 1) == 2) {
        for (int k = 2; k <= Count(n); ++k)
            if (Plain(n, k) == 5) {
                Exclude(n, k);
                ExcludeKind(t, 8);
                break;
            }
    }
    // a list starting with 2.
    if (Plain(t, 1) == 2) {
        // A list starting with a preposition: with a sign after it the preposition goes; after a
        // noun or a verb other than a participle every verb reading goes.
        if (Sign(t)) {
            Exclude(t, 1);
        } else if (IsNoun(p) || (IsVerb(p) && Mood(p) != 'P')) {
            for (int k = 1; k <= Count(t); ++k)
                if (Plain(t, k) == 5) Exclude(t, k);
        }
    }
    // {4, 7} after a noun before a list of first 4 and last 3.
    if (Is(t, {4, 7}) && IsNoun(p) && Plain(n, 1) == 4 && Count(n) >= 2 && Plain(n, Count(n)) == 3) {
        // Every reading of the next list but its first, the adjective, goes, and this token keeps
        // its adverb.
        for (int k = 2; k <= Count(n); ++k) Exclude(n, k);
        ExcludeKind(t, 4);
    }
    // {4, 7, ...} after an adverb.
    if (Starts(t, {4, 7}) && Kind(p) == 7) {
        if (Is(n, {4, 7}) && !Sign(t)) {
            // Only when the number bits of analysis byte 4 are all set.
            if ((Ab(t, 4) & 0x1C) == 0x1C) {
                ExcludeKind(t, 4);
                ExcludeKind(n, 7);
            }
        } else if (IsVerb(p2) && (Rec(p2, 6) & 0x06) != 0x06) {
            ExcludeKind(t, 4);
        }
    }
    // {4, 7}.
    if (Is(t, {4, 7}) && !(Reading(t, 1) & 0x80) && !(Reading(t, 2) & 0x80)) {
        if (IsAdjective(n) || (Key(n, kChe) && IsAdjective(n2))) {
            ExcludeKind(t, 4);
        } else if (IsAdjective(p) && Rec(p, 4) == 'i' && !Sign(p)) {
            ExcludeKind(t, 7);
        } else if (!(Kind(p) == 1 || (Kind(p) == 2 && Rec(p, 4) == 'a') || Kind(n) == 6 || (IsNoun(n) && Kind(p) == 2))) {
            // GramitNounNumberHint names the reading to drop; 0 drops none.
            Exclude(t, GramitNounNumberHint(t));
        }
    }
    // {7, 4} before an adjective.
    if (Is(t, {7, 4}) && IsAdjective(n)) ExcludeKind(t, 4);
    // {4, 3} or {3, 4} after ", adjective", before a 'c' conjunction.
    if ((Is(t, {4, 3}) || Is(t, {3, 4})) && Sign(p2) == ',' && IsAdjective(p) && Kind(n) == 6 && Rec(n, 3) == 'c')
        ExcludeKind(t, 3);
    // {1, 8, ...} after a two-letter pronoun in 'e'.
    if (Starts(t, {1, 8}) && Kind(p) == 8 && Kind(p2) != 2 && Starts(n, {3, 5})) {
        const std::string w = LowerWord(p);
        // Two-letter pronouns in 'e' such as ne or se: the article goes, and the next list's noun.
        if (w.size() == 2 && w[1] == 'e') {
            ExcludeKind(t, 1);
            ExcludeKind(n, 3);
        }
    }
    // {4, 8, ...} after a noun or an adjective with a sign, before a
    // preposition.
    if (Starts(t, {4, 8}) && NounOrAdjective(p) && Sign(p) && Kind(n) == 2) ExcludeKind(t, 4);
    // {3, 5} not after an article, before {1, 8}.
    if (Is(t, {3, 5}) && Kind(p) != 1 && Is(n, {1, 8})) {
        ExcludeKind(t, 3);
        ExcludeKind(n, 8);
    }
    // {3, 5}: a verb base form with bit 0 loses its noun.
    if (Is(t, {3, 5})) {
        // The byte read sits at 6 or 4 by bit 0 of byte 0, as in Decisions.
        const int at = (Ab(t, 0) & 1) ? 6 : 4;
        if ((Ab(t, at) & 0xE0) == 0x20 && (Ab(t, at) & 1)) ExcludeKind(t, 3);
        // The participle mark: a participle after an infinitive read as it stands.
        if (Rec(t, 1) < 128 && IsVerb(p) && Rec(p, 7) == 'S' && Rec(p, 8) == 'F' && Rec(p, 9) == 0 &&
            (Ab(t, at) & 0xE0) == 0x40 && (Ab(t, at + 1) & 0xE0) == 0x80)
            Set(t, 2, static_cast<BYTE>(Rec(t, 2) | 0x80));
    }
    // {1, 8} before {3, 5}, after a verb with no sign or after an
    // article or a preposition.
    if (Is(t, {1, 8}) && Is(n, {3, 5}) && ((IsVerb(p) && !Sign(p)) || Kind(p) == 1 || Kind(p) == 2)) {
        ExcludeKind(t, 8);
        ExcludeKind(n, 5);
    }
    // with an ambiguous token after it.
    if (Ambiguous(n)) {
        if (Is(t, {4, 8}) && (Kind(p) == 1 || Kind(p) == 2) && Is(n, {3, 5}) && Kind(n2) != 7) ExcludeKind(t, 8);
        if (Is(t, {4, 8}) && Is(n, {4, 3})) {
            ExcludeKind(t, 8);
            ExcludeKind(n, 4);
        }
        if (Is(t, {1, 8}) && Is(n, {4, 8})) ExcludeKind(t, 8);
    }
    // {3, 4, ...} after a verb with both bits 0x06, before a preposition.
    if (Starts(t, {3, 4}) && GramitTokenLexRef(t) != kGramitNoLexRef && IsVerb(p) && (Rec(p, 6) & 0x06) == 0x06 && Kind(n) == 2)
        ExcludeKind(t, 3);
    // {4, 3} più/meno {4, 3}.
    if (Is(t, {4, 3}) && Ambiguous(n) && (Key(n, kPiu) || Key(n, kMeno)) && Is(n2, {4, 3}) && n2 != g_nLastToken) {
        ExcludeKind(t, 4);
        Exclude(n, 1);
        ExcludeKind(n2, 3);
    }
    // {3, 5, ...} after an auxiliary or a verb with bit 0x40 of byte 6.
    if (Starts(t, {3, 5}) && IsVerb(p) && (Rec(p, 7) == 'A' || (Rec(p, 6) & 0x40))) ExcludeKind(t, 3);
}

// The pronoun code of a clitic's word: its person digit, 0 for another word.
BYTE CliticPerson(const std::string& w, bool* si)
{
    *si = false;
    // Two-letter words in 'i' only: mi '1', ti '2', si '3' with *si set, ci '4', vi '5'.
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

// Pass B: the reading chosen by the class preferences; 0 when a clitic
// before a verb was chosen at once (its clitic byte set).
int Choose(short t, bool* clitic)
{
    *clitic = false;
    WORD cut = 0;
    // A nonzero cut means punctuation stands between, and that side's class is not scored.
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
        // An open pronoun reading of a clitic before a verb is chosen at once, before later
        // readings are scored; g_nSuffixMark becomes 'r' when the verb's person matches, ci with
        // '4' or si with '3' or '6'.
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
        // Each side adds 10 - q for the neighbour's class at place q of the kind's preference row,
        // which 255 ends: previous at place 0 and next at place 2 score 18. Excluded readings
        // score 0.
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
        // Only a higher score wins, so ties keep the earlier reading and reading 1 stands when all
        // score 0; the exceptions are an open last reading after an excluded one, and a pair whose
        // first kind is one above the second, settled by GramitMasculineReading.
        if (score > best) {
            best = score;
            chosen = i;
        } else if (score == best && i > 1) {
            if (i == m && !excluded && (Reading(t, i - 1) & 0x80) && score == 0 && best == 0) {
                chosen = i;
            } else if (chosen == 1 && Plain(t, 1) == Plain(t, 2) + 1 && !excluded) {
                chosen = GramitMasculineReading(t, static_cast<short>(i), 1);
            }
        }
        // Two equal open kinds in a row: for verbs the later wins once a reading past 1 is chosen;
        // for pronouns the earlier wins unless a verb, preposition or adverb follows with no
        // preposition before.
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
    // Sums the sizes of readings 1 to k - 1 from GramitReadingSize, stopping at a size of 0; an
    // offset at or past the end falls back to 0, the first reading.
    WORD at = 0;
    for (int i = 1; i < k && at < e.n; ++i) {
        const WORD size = GramitReadingSize(e.a, at, e.n);
        if (!size) break;
        at = static_cast<WORD>(at + size);
    }
    return at < e.n ? at : 0;
}

// Pass B: the record of reading k.
void Rebuild(short t, int k)
{
    const BYTE kind = Plain(t, k);
    const GramitTokenEntry e = GramitTokenAnalysis(t);
    // An unmarked {4, 5} building its verb does so without the form hint.
    const bool plainVerb = Is(t, {4, 5}) && k == 2 && !(Reading(t, 1) & 0x80) && !(Reading(t, 2) & 0x80);
    g_aTokenKind[t] = kind;
    g_nWantedClass = kind;
    WORD at = g_nWordAttrFree;
    int size = 0;
    if (e.kind == 'F' || e.kind == 'E') {
        // 'E' analyses hold one reading, at offset 0.
        const WORD off = e.kind == 'E' ? 0 : ReadingAt(e, k);
        g_nReadingHint = e.formKind;
        // The verb of an unmarked {4, 5} read as it stands.
        if (plainVerb) g_nReadingHint = 0;
        BYTE reading[kGramitWordAnalysisSize + 16] = {};
        // The builder works on a copy with slack, which is written back so its changes to the
        // reading reach the analysis.
        std::memcpy(reading, e.a + off, e.n - off);
        size = GramitBuildWordAttr(reading[0] & 0xE0, at, reading, g_aTokenWord[t], static_cast<WORD>(t));
        std::memcpy(e.a + off, reading, e.n - off);
        g_nReadingHint = 0;
        // A failed build leaves a 5-byte record holding only the kind.
        if (size == 0) {
            const BYTE r[5] = {0, kind, 0, 0, 0};
            size = GramitStoreRecord(at, r, 5) ? 5 : 0;
        }
    } else if (e.kind == 'M') {
        char code[260] = {};
        std::memcpy(code, e.a, e.n < 258 ? e.n : 258);
        size = GramitBuildWordAttrFromText(at, code, g_aTokenWord[t], static_cast<WORD>(t));
    } else {
        // Other analyses get a zero-filled record with the kind and 0x80 in byte 2: 5 bytes for a
        // noun or adjective, the word's length plus 16 for a verb, 3 otherwise, capped at
        // kGramitLongestRecord.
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
        // CiBeforeEssere runs for every token; the rest only for lists with readings.
        if (Kind(t) != 100 || Rec(t, 0) == 0) continue;
        const BYTE m = Rec(t, 0);
        // The flag tests the byte right after the last reading: byte 3 for two readings, byte 4
        // for three.
        g_bMarkedReading = (m == 2 && Rec(t, 3) == 0xC7) || (m == 3 && Rec(t, 4) == 0xC7) ? 1 : 0;
        ExclusionsBefore(t);
        Decisions(t);
        ExclusionsAfter(t);
        bool clitic = false;
        const int chosen = Choose(t, &clitic);
        // For {4, 3} the list record, lexicon reference and other reading are saved before Rebuild
        // replaces them.
        const bool twoReadings = Is(t, {4, 3});
        const LONG ref = t < kGramitSentenceWords ? g_aWordLexRef[t] : 0;
        const BYTE other = twoReadings ? static_cast<BYTE>(chosen == 1 ? 2 : 1) : 0;
        const WORD list = g_aTokenRecord[t];
        Rebuild(t, chosen);
        // The suffix mark survives only when Choose took a clitic.
        if (!clitic) g_nSuffixMark = 0;
        // On a clash the saved list record is put back, with kind 100 and the lexicon reference,
        // and the other reading is built instead.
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
    // Returns 0 only for a noun after with bits 4 after an 'e' ending or bits 8 after an 'i'
    // ending; any other next token gives 1.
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

// Clears the repeat flag, runs pass A and pass B, closes the token table and, when pass B set the
// flag, runs pass A once more; an empty sentence runs nothing. The shared hints are reset after,
// and 0 means the record area filled up.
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
