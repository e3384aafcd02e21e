// The word-record helpers, look-up helpers and clause scans that the
// tokenizer's context passes ask about a token and its neighbours.
#include <cstring>

#include "GramitContext.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTextCodes.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"

namespace {

// Short wrappers over the token-table accessors so the tests below stay compact: Kind is the
// token's kind, Sign its punctuation sign, and Rec(w, i) byte i of its record.
BYTE Kind(short w) { return GramitTokenKind(w); }
BYTE Sign(short w) { return GramitTokenSign(w); }
BYTE Rec(short w, int i) { return GramitTokenByte(w, i); }
// ASCII-only lowering: a byte outside 'A'..'Z', an accented letter included, comes back unchanged.
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }

// Gives the lowered final character of w's word, or 0 for an empty word, so the callers' switches
// fall to their default case.
char LastLetter(short w)
{
    char text[260];
    const size_t n = GramitTokenWord(w, text);
    return n ? static_cast<char>(Lower(static_cast<BYTE>(text[n - 1]))) : 0;
}

// Only a kind-5 token can count: its record byte 8 holds the mood letter, and 'F' and 'P' are the
// two moods treated as not finite.
bool IsFinite(short w)
{
    if (Kind(w) != 5) return false;
    const BYTE mood = Rec(w, 8);
    return mood != 'F' && mood != 'P';
}

// These tokens end a backward clause scan in GramitFiniteVerbBefore: kind 6, key words 47 and 67,
// and the ';' and ':' signs.
bool Boundary(short w)
{
    return Kind(w) == 6 || GramitTokenIsKey(w, 47) || GramitTokenIsKey(w, 67) || Sign(w) == ';' || Sign(w) == ':';
}

// Reading of w's entry that starts at byte at (zeros outside).
BYTE A(short w, int at)
{
    const GramitTokenEntry e = GramitTokenAnalysis(w);
    // An offset outside the entry reads as 0, so callers can probe fixed offsets without checking
    // the entry's length first.
    return at >= 0 && at < e.n ? e.a[at] : 0;
}

}  // namespace

// --- Word-record helpers ------------------------------------------------------------

void GramitMakeNoun(short w)
{
    // Read before the kind is rewritten below, because after that Kind(w) is always 3.
    const bool adjective = Kind(w) == 4;
    // Read now, because byte 2 loses bit 0x04 further down.
    const BYTE flags = Rec(w, 2);
    // The range guard covers only this direct array write; the GramitSetTokenByte calls below run
    // whatever w is.
    if (w >= 0 && w <= g_nLastToken) g_aTokenKind[w] = 3;
    GramitSetTokenByte(w, 1, 3);
    BYTE b4 = 0x10;
    // An adjective carries its flags over: 0x08 becomes 0x80 and 0x04 becomes 0x20, so flags 0x0C
    // give byte 4 the value 0xB0.
    if (adjective) b4 = static_cast<BYTE>(b4 | ((flags & 0x08) ? 0x80 : 0) | ((flags & 0x04) ? 0x20 : 0));
    GramitSetTokenByte(w, 4, b4);
    GramitSetTokenByte(w, 2, static_cast<BYTE>(flags & ~0x04));
    // Clears only the two low bits of the agreement byte; the gender bits 0xC0 and number bits
    // 0x0C stay.
    GramitSetTokenByte(w, 3, static_cast<BYTE>(Rec(w, 3) & ~0x03));
}

void GramitMakePronoun(short w, BYTE back, WORD* attrFree)
{
    // Key 59 and out-of-range tokens leave both the token and *attrFree untouched.
    if (GramitTokenIsKey(w, 59) || w < 0 || w > g_nLastToken) return;
    // For w = 5, back = 2 takes the agreement from token 3; back = 255 takes it from token 4.
    const short from = back == 255 ? static_cast<short>(w - 1) : static_cast<short>(w - back);
    const BYTE agreement = Rec(from, 3);
    // Byte 1 holds the kind 8 set below, byte 2 keeps only bit 0x04 of w's flags, and byte 4 is
    // '3' when the agreement has the 0x08 number bit, else '6'.
    const BYTE r[7] = {0, 8, static_cast<BYTE>(Rec(w, 2) & 0x04), agreement,
                       static_cast<BYTE>((agreement & 0x08) ? '3' : '6'), 'a', 'n'};
    // When the store fails, nothing changes: the kind stays, no record is attached and *attrFree
    // does not move.
    if (!GramitStoreRecord(*attrFree, r, 7)) return;
    g_aTokenKind[w] = 8;
    GramitSetTokenRecord(w, *attrFree);
    *attrFree = static_cast<WORD>(*attrFree + 7);
}

// Maps a final vowel to an agreement byte in the layout of record byte 3 (gender in 0xC0, number
// in 0x0C). Any other character comes back as itself, which lets callers tell "not a vowel" apart.
BYTE GramitVowelAgreement(char c)
{
    switch (c) {
    case 'a': return 0x48;
    case 'e': return 0x44;
    case 'i': return 0x84;
    case 'o': return 0x88;
    default: return static_cast<BYTE>(c);
    }
}

int GramitIsArticulatedPrep(short w) { return Kind(w) == 2 && Rec(w, 4) == 'a' ? 1 : 0; }

// Only comma, semicolon and colon count; other signs give 0.
int GramitIsClausePunct(short w)
{
    const BYTE p = Sign(w);
    return p == ',' || p == ';' || p == ':' ? 1 : 0;
}

short GramitIsUnaVolta(short w)
{
    // Needs key 14 with agreement byte 0x48 and a kind-1 token just before it.
    if (!GramitTokenIsKey(w, 14) || Rec(w, 3) != 0x48 || Kind(static_cast<short>(w - 1)) != 1) return 0;
    char text[260];
    const size_t n = GramitTokenWord(static_cast<short>(w - 1), text);
    // Checks only the second and third letters of the previous word, which must have at least
    // three; its first letter is not tested.
    return n >= 3 && Lower(static_cast<BYTE>(text[1])) == 'n' && Lower(static_cast<BYTE>(text[2])) == 'a' ? 1 : 0;
}

BYTE GramitDeterminerNumber(short w)
{
    const BYTE k = Kind(w);
    // Gives the number bits 0x0C of a kind-1 token, a kind-4 token or an articulated preposition;
    // any other kind gives 0, the same as "no number".
    if (k == 1 || k == 4 || (k == 2 && Rec(w, 4) == 'a')) return Rec(w, 3) & 0x0C;
    return 0;
}

// The bounds are inclusive: 0x40000 and 0x50000 both pass, and anything else becomes
// kGramitNoLexRef.
LONG GramitNumberIdInRange(LONG id) { return id >= 0x40000 && id <= 0x50000 ? id : kGramitNoLexRef; }

short GramitVowelMismatch(BYTE gn, char c)
{
    char expected;
    switch (gn) {
    case 20: expected = 'a'; break;
    case 24: expected = 'i'; break;
    case 28: expected = 'o'; break;
    // Only codes 20, 24 and 28 have an expected ending; any other code reports no mismatch. For
    // example gn 24 with c = 'o' gives 1.
    default: return 0;
    }
    return c != expected ? 1 : 0;
}

short GramitMasculineReading(short w, short n, short dflt)
{
    // Applies only to exactly two readings of a token whose record bytes 1 and 2 are 4 and 3;
    // otherwise dflt comes back.
    if (n != 2 || Rec(w, 1) != 4 || Rec(w, 2) != 3) return dflt;
    const BYTE first = A(w, 1) & 0xC0, second = A(w, 5) & 0xC0;
    if (first == second) return dflt;
    // Compares bits 0xC0 of entry bytes 1 and 5: first 0x80 and second 0x40 gives 1, the reverse
    // gives 2, equal values give dflt.
    return second < first ? 1 : 2;
}

short GramitNextIsNonFinite(short w)
{
    const short next = static_cast<short>(w + 1);
    // A next token that is not kind 5 yields mood 0, so the function returns 0.
    const BYTE mood = Kind(next) == 5 ? Rec(next, 8) : 0;
    if (mood != 'F' && mood != 'P') return 0;
    const short before = static_cast<short>(w - 1);
    if (Kind(before) == 8) {
        char text[260];
        // A two-letter kind-8 word whose second letter is 'e' cancels the answer even before an
        // 'F' or 'P' verb.
        if (GramitTokenWord(before, text) == 2 && Lower(static_cast<BYTE>(text[1])) == 'e') return 0;
    }
    return 1;
}

short GramitBeforeCheQuanto(short w, short a, short b)
{
    const short next = static_cast<short>(w + 1);
    // Only when the next token is key 8 or 7 does the choice depend on the previous token: b when
    // it carries a sign, a otherwise.
    if (GramitTokenIsKey(next, 8) || GramitTokenIsKey(next, 7)) return Sign(static_cast<short>(w - 1)) ? b : a;
    return a;
}

short GramitArticleKind(const char* text, short dflt, short w)
{
    char t[8] = {};
    // Copies at most 7 lowered characters into a zero-filled buffer, so a longer text is cut short
    // and strcmp always finds a terminator.
    for (int i = 0; i < 7 && text[i]; ++i) t[i] = static_cast<char>(Lower(static_cast<BYTE>(text[i])));
    if (std::strcmp(t, "le") == 0) return 1;
    if (std::strcmp(t, "la") == 0) return 2;
    if (std::strcmp(t, "gli") == 0) return 3;
    if (std::strcmp(t, "lo") == 0) return 4;
    if (std::strcmp(t, "l'") == 0) {
        const short next = static_cast<short>(w + 1);
        // The elided form returns 5 only when the next token is kind 7 with record byte 3 equal to
        // 'l'; otherwise it returns dflt.
        return Kind(next) == 7 && Rec(next, 3) == 'l' ? 5 : dflt;
    }
    return dflt;
}

short GramitEndingContradicts(short w)
{
    BYTE code = GramitVowelAgreement(LastLetter(w));
    const BYTE agreement = Rec(w, 3);
    if (code == agreement) return 0;
    // Drops whatever the record leaves open: with no gender the code keeps only its number bits,
    // and with gender but no number it keeps only the gender. For example, an ending 'o' (0x88)
    // against agreement 0x08 matches.
    if ((agreement & 0xC0) == 0) code &= 0x3F;
    else if ((agreement & 0x0C) == 0) code &= 0xF3;
    if (code == agreement) return 0;
    // A mismatch that remains counts only when key 7 follows.
    return GramitTokenIsKey(static_cast<short>(w + 1), 7) ? 1 : 0;
}

short GramitCheckFinalVowel(short w)
{
    BYTE g = Rec(static_cast<short>(w - 1), 3) & 0xC0, n = Rec(static_cast<short>(w - 1), 3) & 0x0C;
    // When the previous token lacks gender or number, a determiner-like token two back supplies
    // both. If that token also lacks one of them, the answer is 0 (undecided).
    if (w >= 2 && (g == 0 || n == 0)) {
        const short p = static_cast<short>(w - 2);
        if (Kind(p) == 1 || Kind(p) == 4 || GramitIsArticulatedPrep(p)) {
            g = Rec(p, 3) & 0xC0;
            n = Rec(p, 3) & 0x0C;
            if (g == 0 || n == 0) return 0;
        }
    }
    const bool masc = g == 0x80, fem = g == 0x40, sing = n == 0x08, plur = n == 0x04;
    // 1 means the ending clashes with the agreement found, 2 means it fits or is not a vowel. For
    // example, a feminine singular 0x48 before a word ending in 'o' gives 1.
    switch (LastLetter(w)) {
    case 'a': return masc || plur ? 1 : 2;
    case 'o': return fem || plur ? 1 : 2;
    case 'e': return masc || sing ? 1 : 2;
    case 'i': return fem || sing ? 1 : 2;
    default: return 2;
    }
}

short GramitFindDeterminer(short w, BYTE* gender, BYTE* number)
{
    short candidate = -1;
    if (w >= 1) {
        short j = static_cast<short>(w - 1);
        bool found = false;
        // Walks back over kind-4 tokens until it meets an accepted token: kind 1, an articulated
        // preposition, kind 3 after kind 1 or 2, or kind 4 with byte 4 'c' or 'i'.
        for (; j >= 0; --j) {
            const BYTE k = Kind(j);
            if (k == 1 || GramitIsArticulatedPrep(j) ||
                (k == 3 && (Kind(static_cast<short>(j - 1)) == 1 || Kind(static_cast<short>(j - 1)) == 2)) ||
                (k == 4 && (Rec(j, 4) == 'c' || Rec(j, 4) == 'i'))) {
                found = true;
                break;
            }
            // Any other kind stops the walk without a find.
            if (k != 4) break;
        }
        // Without a find, the candidate is the first token after the stop point. When w - 1 is
        // itself not kind 4, that is w, which the test below rejects.
        candidate = found ? j : static_cast<short>(j + 1);
        if (candidate < 0) candidate = 0;
    }
    // For w = 0 the candidate stays -1, so only the following adjective can answer.
    if (candidate >= 0 && candidate < w) {
        *gender = Rec(candidate, 3) & 0xC0;
        *number = Rec(candidate, 3) & 0x0C;
        return 1;
    }
    short adjective = -1;
    if (Kind(static_cast<short>(w + 1)) == 4) adjective = static_cast<short>(w + 1);
    else if (Kind(static_cast<short>(w + 1)) == 7 && Kind(static_cast<short>(w + 2)) == 4) adjective = static_cast<short>(w + 2);
    // When nothing is found, *gender and *number are left as the caller set them.
    if (adjective < 0) return 0;
    *gender = Rec(adjective, 3) & 0xC0;
    *number = Rec(adjective, 3) & 0x0C;
    return 1;
}

short GramitNounNumberHint(short w)
{
    const short p = static_cast<short>(w - 1);
    // Key 27 right after a kind-4 token means 2.
    if (w > 0 && GramitTokenIsKey(p, 27) && Kind(static_cast<short>(w - 2)) == 4) return 2;
    const short next = static_cast<short>(w + 1);
    // A kind-3 token before w with agreement 0x88 (ignoring the two low bits) decides from what
    // follows: kind 2 or 5, end of sentence, or kind 7 with entry bits 16 or 12.
    if (Kind(p) == 3 && (Rec(p, 3) & 0xFC) == 0x88) {
        if (Kind(next) == 2 || Kind(next) == 5 || w == g_nLastToken) return 2;
        const BYTE bits = A(w, 0) & 0x1C;
        if (Kind(next) == 7 && (bits == 16 || bits == 12)) return 2;
    }
    // The test of the entry area's header reads w's own entry.
    if (A(w, 1) & 0x10) return 1;
    // A singular kind-3 token after w also gives 2; everything else gives 1.
    if (Kind(next) == 3 && (Rec(next, 3) & 0x0C) == 0x08) return 2;
    return 1;
}

short GramitChooseGenderReading(short w, short sel)
{
    const GramitTokenEntry e = GramitTokenAnalysis(w);
    // sel 1 takes the reading pair at entry offset 0; any other value takes it at offset 4.
    const WORD aAt = sel == 1 ? 0 : 4;
    // An entry too short to hold both readings gives 2 without touching anything.
    if (aAt + 4u > e.n) return 2;
    BYTE* a = e.a + aAt;
    // Bit 0x01 marks a 6-byte reading; without it the reading is 4 bytes, and the second reading
    // starts right after.
    const WORD aSize = (a[0] & 0x01) ? 6 : 4;
    if (aAt + aSize + 4u > e.n) return 2;
    BYTE* b = a + aSize;
    const BYTE ga = (a[0] & 0x10) ? 0x80 : 0x40;
    // A second reading whose byte 1 has low nibble 11 takes the first reading's gender.
    const BYTE gb = (b[1] & 0x0F) == 11 ? ga : ((b[0] & 0x10) ? 0x80 : 0x40);
    const auto number = [](const BYTE* r) -> BYTE { return (r[0] & 0x0C) == 8 ? 0x04 : 0x08; };
    BYTE g = 0, n = 0;
    short choice;
    // With no determiner the entry is edited in place. When the genders differ, the byte before
    // the pair becomes 0x80, and equal number bits return at once. In every other case the first
    // reading's number bits are forced to 0x04.
    if (!GramitFindDeterminer(w, &g, &n)) {
        if (ga != gb) {
            if (aAt > 0) a[-1] = 0x80;
            if ((a[0] & 0x0C) == (b[0] & 0x0C)) return 2;
        }
        a[0] = static_cast<BYTE>((a[0] & ~0x0C) | 0x04);
        return 2;
    }
    // Differing genders are decided by the determiner's gender (matching the first reading gives
    // 2, any other gender gives 1), or by number when it has none. Equal genders go by number
    // alone.
    if (ga != gb) choice = g == ga ? 2 : g != 0 ? 1 : (n == number(a) ? 2 : 1);
    else choice = n == number(a) ? 2 : 1;
    const BYTE* chosen = choice == 1 ? b : a;
    // Bit 0x02 of the chosen reading asks for the entry to be rewritten. Choice 1 then copies the
    // second reading over the first, and 1000 is added so that 2 becomes 1002.
    if (!(chosen[0] & 0x02)) return choice;
    if (choice == 1) {
        const WORD bSize = (a[4] & 0x01) ? 6 : 4;
        if (aAt + aSize + bSize <= e.n) std::memmove(a, b, bSize);
    }
    return static_cast<short>(choice + 1000);
}

short GramitDeterminerClash(short w, WORD attrOffset)
{
    const BYTE r1b = A(w, 1), r2 = A(w, 4);
    // Goes on only when entry byte 1 has both 0x18 bits, or lacks 0x10 while entry byte 4 has
    // number bits 8.
    if ((r1b & 0x18) != 0x18) {
        if (r1b & 0x10) return 0;
        if ((r2 & 0x0C) != 8) return 0;
    }
    BYTE g = 0, n = 0;
    if (!GramitFindDeterminer(w, &g, &n)) return 0;
    // Reads the agreement byte of the record stored at attrOffset; it is 0 when the offset is out
    // of room or there is no table.
    const BYTE agreement = attrOffset + 3u < kGramitTokenRecordRoom && g_pTokens ? g_pTokens[attrOffset + 3] : 0;
    const BYTE rg = agreement & 0xC0, rn = agreement & 0x0C;
    // A clash needs both sides to have a value that differs; a value missing on either side never
    // clashes.
    return (g && rg && g != rg) || (n && rn && n != rn) ? 1 : 0;
}

short GramitIsParticipleAfter(short w)
{
    char text[260];
    const size_t n = GramitTokenWord(w, text);
    // Needs at least five letters, the fifth being 'a' or 'o'.
    if (n < 5) return 0;
    const char c = static_cast<char>(Lower(static_cast<BYTE>(text[4])));
    if (c != 'a' && c != 'o') return 0;
    // A five-letter word starting with "stat" is accepted without analysis.
    if (n == 5 && std::strncmp(text, "stat", 4) == 0) return 1;
    char word[32] = {};
    for (size_t i = 0; i < n && i < 29; ++i) word[i] = static_cast<char>(Lower(static_cast<BYTE>(text[i])));
    LONG result = kGramitNotFound;
    // The analysis may change the shared reading hint, so it is saved and put back whatever the
    // result.
    const BYTE savedHint = g_nReadingHint;
    // Words of 30 or more letters are never analysed and count as not found.
    const short found = n < 30 ? GramitAnalyseParticiple(word, static_cast<short>(n), 1000, nullptr, &result) : 0;
    g_nReadingHint = savedHint;
    if (!found) return 0;
    const short p = static_cast<short>(w - 2);
    // A found participle counts only near the start of the sentence, or when the token two back
    // has a sign or is kind 3 or kind 7.
    return w < 2 || Sign(p) || Kind(p) == 3 || Kind(p) == 7 ? 1 : 0;
}

void GramitPronounToArticle(short w)
{
    // Only a kind-8 token whose record byte 5 is 't' becomes kind 1, with its flags cleared.
    if (Kind(w) != 8 || Rec(w, 5) != 't' || w < 0 || w > g_nLastToken) return;
    g_aTokenKind[w] = 1;
    GramitSetTokenByte(w, 1, 1);
    GramitSetTokenByte(w, 2, 0);
    const char last = LastLetter(w);
    const BYTE code = GramitVowelAgreement(last);
    // An elided article keeps its agreement.
    if (code != static_cast<BYTE>(last)) GramitSetTokenByte(w, 3, code);
}

void GramitMarkReading(short w, short i, short j)
{
    const short p = static_cast<short>(w - 1), next = static_cast<short>(w + 1);
    const BYTE ps = Sign(p);
    const bool keepVerb = (Kind(next) == 1 && !Sign(w) && (Rec(p, 6) & 0x06) != 0x06) ||
                          ((ps == '-' || ps == ';' || ps == ':') && (Kind(next) == 7 || Kind(next) == 1 || Kind(next) == 2));
    const short at = keepVerb ? j : i;
    GramitSetTokenByte(w, at, static_cast<BYTE>(Rec(w, at) | 0x80));
}

// --- Lookup helpers ---------------------------------------------------------------

namespace {

// The offset of the nth reading (from 1) of w's entry.
WORD NthReading(const GramitTokenEntry& e, short nth)
{
    WORD at = 0;
    // Steps over nth - 1 readings; nth of 1 or less gives offset 0.
    for (short k = 1; k < nth && at < e.n; ++k) {
        const BYTE cls = e.a[at] & 0xE0;
        // The size comes from the class bits 0xE0: 0x60 is 1 byte, 0x80 is 4, 0xC0 is 4 or 6
        // according to bit 0x01, and any other class is measured by GramitReadingSize.
        WORD size = cls == 0x60 ? 1 : cls == 0x80 ? 4 : cls == 0xC0 ? ((e.a[at] & 1) ? 6 : 4) : GramitReadingSize(e.a, at, e.n);
        // A zero size is treated as 1 so the walk always moves forward.
        if (!size) size = 1;
        at = static_cast<WORD>(at + size);
    }
    return at;
}

}  // namespace

char GramitReadingProperty(short w, short nth, WORD what)
{
    const char dflt = static_cast<char>(nth > 1 ? nth : 1);
    const GramitTokenEntry e = GramitTokenAnalysis(w);
    WORD at = NthReading(e, nth);
    const auto b = [&](WORD i) -> BYTE { return i < e.n ? e.a[i] : 0; };
    switch (what) {
    case 0: {
        // A reading of class 0x20 always reports 'F', without asking GramitMoodOfForm.
        if ((b(at) & 0xE0) == 0x20) return 'F';
        if (const BYTE mood = GramitMoodOfForm(b(at + 1))) return static_cast<char>(mood);
        // With no mood found, the answer is nth itself as a character, or the low byte of w when
        // nth is 1 or less.
        return nth > 1 ? static_cast<char>(nth) : static_cast<char>(w & 0xFF);
    }
    case 1:
        // Bits 0x1C of the reading's first byte give the person; any other value gives dflt.
        switch (b(at) & 0x1C) {
        case 0x14: return '3';
        case 0x18: return '2';
        case 0x1C: return '1';
        default: return dflt;
        }
    case 2: {
        // Skips the 4-byte header of a class-0xC0 reading before reading the infinitive.
        if ((b(at) & 0xE0) == 0xC0) at = static_cast<WORD>(at + 4);
        // Too little entry left: both answers are 'n'.
        if (at + 3u > e.n) {
            g_szScratch[0] = 'n';
            return 'n';
        }
        char inf[48];
        GramitInfinitive(e.a + at, inf);
        BYTE saved[kGramitWordAnalysisSize];
        const WORD savedLength = g_nWordAnalysisLength;
        // The shared word-analysis buffer is saved here and restored below, so the caller's
        // analysis is still there after the lookup.
        std::memcpy(saved, g_aWordAnalysis, savedLength);
        char answer = 'n';
        g_szScratch[0] = 'n';
        if (GramitLookupWord(inf) != kGramitNotFound) {
            WORD k = 0;
            const WORD n = g_nWordAnalysisLength;
            // Skips a leading 4-byte reading of class 0x80 and then one of class 0xC0 to reach the
            // verb reading.
            if (k < n && (g_aWordAnalysis[k] & 0xE0) == 0x80) k = static_cast<WORD>(k + 4);
            if (k < n && (g_aWordAnalysis[k] & 0xE0) == 0xC0) k = static_cast<WORD>(k + 4);
            if (k + 4u <= n) {
                const BYTE* v = g_aWordAnalysis + k;
                // The second answer is 's' when bit 0x02 of byte 0 or bit 0x40 of byte 2 is set.
                g_szScratch[0] = (v[0] & 0x02) || (v[2] & 0x40) ? 's' : 'n';
                const BYTE bits = v[3] & 0x38;
                // The main answer is 's' only for bits 0x28, 0x10 or 0x08 in v[3] & 0x38.
                answer = bits == 0x28 || bits == 0x10 || bits == 0x08 ? 's' : 'n';
            }
        }
        std::memcpy(g_aWordAnalysis, saved, savedLength);
        g_nWordAnalysisLength = savedLength;
        return answer;
    }
    default: return dflt;
    }
}

LONG GramitLookupInfinitive(short w)
{
    char inf[64];
    // Looks up the token's form 11 text.
    GramitTokenText(w, 11, inf, sizeof inf);
    return GramitLookupWord(inf);
}

LONG GramitLookupAdjusted(const char* text)
{
    char word[32] = {};
    // At most 29 characters go into the zero-filled 32-byte buffer, so the copy stays terminated.
    std::strncpy(word, text, 29);
    const BYTE hint = g_nReadingHint;
    LONG id = GramitAnalyseWord(word);
    if (id == kGramitNotFound) {
        // The morphology's hint is not left behind by a word it does not know.
        g_nReadingHint = hint;
        return kGramitNotFound;
    }
    const BYTE* r = g_aWordAnalysis;
    const WORD n = g_nWordAnalysisLength;
    if (n >= 4 && (r[0] & 0xE0) == 0x80 && (r[1] & 0x10)) {
        // An 11-bit offset shifts the id, and bit 0x08 of byte 2 makes it negative. For example,
        // r[2] = 0x0A and r[3] = 0x05 give a delta of 517, which is subtracted.
        const LONG delta = (r[2] & 7) * 256 + r[3];
        id += (r[2] & 0x08) ? -delta : delta;
        // Low bits 1 to 4 set the hint to 0 to 3; other values keep the hint the analysis left.
        switch (r[1] & 7) {
        case 1: g_nReadingHint = 0; break;
        case 2: g_nReadingHint = 1; break;
        case 3: g_nReadingHint = 2; break;
        case 4: g_nReadingHint = 3; break;
        default: break;
        }
    } else if (n >= 7 && (r[0] & 0xE0) == 0xC0 && (r[0] & 1) && (r[0] & 0x0C) == 8 && (r[6] & 0xE0) == 0xC0 &&
               (r[6] & 0x0C) < 12) {
        // For this reading pair, the id is replaced by bytes 4 and 5 of the first reading, taken
        // low byte first.
        id = r[4] | r[5] << 8;
    }
    return id;
}

LONG GramitFilterLookup(LONG id)
{
    // Refuses when the lookup flag is set, when the first reading is class 0x20 and a hint is
    // active, or when a class-0x40 reading is not followed by one of class 0x80.
    if (g_cLookupFlag) return kGramitNotFound;
    const BYTE* r = g_aWordAnalysis;
    if (g_nWordAnalysisLength >= 1 && (r[0] & 0xE0) == 0x20 && g_nReadingHint) return kGramitNotFound;
    if (g_nWordAnalysisLength >= 2 && (r[0] & 0xE0) == 0x40 && (r[1] & 0xE0) != 0x80) return kGramitNotFound;
    return id;
}

WORD GramitResolveVerbReading(short w, WORD attrFree)
{
    // Rebuilds w as a kind-5 token from the entry's reading at offset 4 and stores the record at
    // attrFree. It returns the new free offset, or attrFree unchanged when the entry is shorter
    // than 8 bytes, the records are full or nothing was built.
    const auto rebuild = [&]() -> WORD {
        const GramitTokenEntry e = GramitTokenAnalysis(w);
        if (e.n < 8 || w < 0 || w > g_nLastToken) return attrFree;
        g_aTokenKind[w] = 5;
        g_nReadingHint = 0;
        g_nWantedClass = 5;
        const int n = GramitBuildWordAttr(e.a[4] & 0xE0, attrFree, e.a + 4, g_aTokenWord[w], static_cast<WORD>(w));
        if (g_bTokenRecordsFull || n <= 0) return attrFree;
        GramitSetTokenRecord(w, attrFree);
        return static_cast<WORD>(attrFree + n);
    };
    const short p1 = static_cast<short>(w - 1), n1 = static_cast<short>(w + 1);
    // A kind-7 neighbour on either side makes w a verb.
    if (Kind(p1) == 7 || Kind(n1) == 7) return rebuild();
    // One kind-4 token before w is looked past.
    const short p = Kind(p1) == 4 ? static_cast<short>(w - 2) : p1;
    // A kind-1 token or articulated preposition before w keeps the current reading.
    if (Kind(p) == 1 || GramitIsArticulatedPrep(p)) return attrFree;
    if (Kind(p) != 2) return rebuild();
    if (w == g_nLastToken) return rebuild();
    char next[260];
    const size_t len = GramitTokenWord(n1, next);
    // The next word is analysed with hint 200, and the hint is reset to 0 afterwards.
    g_nReadingHint = 200;
    char lower[32] = {};
    for (size_t i = 0; i < len && i < 29; ++i) lower[i] = static_cast<char>(Lower(static_cast<BYTE>(next[i])));
    LONG result = kGramitNotFound;
    const bool known = len > 0 && len < 30 && GramitAnalyseWord(lower) != kGramitNotFound;
    (void)result;
    g_nReadingHint = 0;
    if (known) return rebuild();
    // Even when the next word is unknown, a kind-1 or kind-2 token after w, or kind 3 two ahead,
    // makes w a verb.
    if (Kind(n1) == 1 || Kind(n1) == 2 || Kind(static_cast<short>(w + 2)) == 3) return rebuild();
    return attrFree;
}

// --- Clause scans -------------------------------------------------------------------

WORD GramitFiniteVerbAfter(short from, short to)
{
    // Returns 10 when a finite verb lies in from..to. It returns 0 when a kind-100 or kind-6
    // token, a ';' or ':' sign, or the end of the range comes first.
    if (from > to) return 0;
    if (from < 0) from = 0;
    if (to > g_nLastToken) to = g_nLastToken;
    for (short w = from; w <= to; ++w) {
        if (IsFinite(w)) return 10;
        const BYTE p = Sign(w);
        if (Kind(w) == 100 || Kind(w) == 6 || p == ';' || p == ':') return 0;
        // A bracket is skipped to its ')' within the range; without one, the scan goes on after
        // the '('.
        if (p == '(') {
            for (short k = static_cast<short>(w + 1); k <= to; ++k)
                if (Sign(k) == ')') {
                    w = k;
                    break;
                }
        } else if (p == ',') {
            bool noted = false;
            for (short k = static_cast<short>(w + 1); k <= to; ++k) {
                if (Kind(k) == 6 || IsFinite(k)) noted = true;
                const BYTE q = Sign(k);
                if (q == ';' || q == ':') break;
                if (q == ',') {
                    if (noted || k - w < 3) w = k;
                    break;
                }
            }
        }
    }
    return 0;
}

WORD GramitFiniteVerbBefore(short w0, WORD mode)
{
    bool afterComma = false, inSegment = false;
    short w = w0;
    // Result codes: 10 when a finite verb belongs to the clause, 5 when the scan stopped at token
    // 0, 0 otherwise.
    const auto exitE = [&]() -> WORD { return inSegment ? 10 : (w == 0 ? 5 : 0); };
    if (w0 < 0) return exitE();
    if (w0 > g_nLastToken) w = w0 = g_nLastToken;
    for (; w >= 0; --w) {
        // In mode 4, a matching 'F' verb counts when the kind-1 token two before w0 lies after it.
        // A following kind-2 and kind-1 pair pushes that limit further along.
        if (mode == 4 && !afterComma && Kind(w) == 5 && Rec(w, 8) == 'F' &&
            (!(Rec(w, 6) & 0x80) || (Rec(w, 6) & 0x81) == 0x81)) {
            short k = static_cast<short>(w + 1);
            if (Kind(static_cast<short>(w + 1)) == 2 && Kind(static_cast<short>(w + 2)) == 1) k = static_cast<short>(w + 3);
            const short target = static_cast<short>(w0 - 2);
            if (target >= k && target <= w0 - 1 && Kind(target) == 1) return 10;
        }
        // A finite verb only counts before any comma has been crossed, and not when it carries the
        // comma sign itself.
        if (!afterComma && IsFinite(w) && Sign(w) != ',') return 10;
        if (w < w0 && Boundary(w)) {
            // In mode 3 a boundary ends the scan; after a comma, the segment's verb counts only
            // when w > 1.
            if (mode == 3) {
                if (afterComma && inSegment && w > 1) return 10;
                if (afterComma) return w == 0 ? 5 : 0;
                return exitE();
            }
            if (mode == 4) {
                // In mode 4 only a kind-6 token with byte 3 'c' lets the scan continue past a
                // boundary. When a kind-4 token precedes it, the kinds from w0 back must mirror
                // those before it, token by token.
                if (Kind(w) != 6 || Rec(w, 3) != 'c') return exitE();
                if (Kind(static_cast<short>(w - 1)) == 4) {
                    for (short a = w0, b = static_cast<short>(w - 2); a > w; --a, --b)
                        if (Kind(a) != Kind(b)) return exitE();
                    return 10;
                }
                if (w == 0 || w == 1) return exitE();
                // Otherwise the tokens around the boundary must match in kind, either directly or
                // crosswise.
                const bool alike = Kind(static_cast<short>(w - 1)) == Kind(static_cast<short>(w + 1)) ||
                                   (Kind(static_cast<short>(w - 2)) == Kind(static_cast<short>(w + 1)) &&
                                    Kind(static_cast<short>(w - 1)) == Kind(static_cast<short>(w + 2)));
                if (!alike) return exitE();
            } else {
                return exitE();
            }
        }
        const BYTE p = Sign(w);
        if (p == ')') {
            // Skips back to the matching '('; without one, the scan resumes before the ')'.
            for (short k = static_cast<short>(w - 1); k >= 0; --k)
                if (Sign(k) == '(') {
                    w = k;
                    break;
                }
        } else if (p == ',') {
            afterComma = true;
            inSegment = false;
            short k = static_cast<short>(w - 1);
            bool opened = false;
            for (; k >= 0; --k) {
                if (Kind(k) == 6 || IsFinite(k)) inSegment = true;
                const BYTE q = Sign(k);
                if (q == ',') {
                    opened = true;
                    break;
                }
                if (q == ';' || q == ':') break;
            }
            // The comma segment is skipped when it holds a verb or kind 6, or is under 3 tokens
            // long. Under 12 tokens long, its verb no longer counts.
            if (opened && (inSegment || w - k < 3)) {
                if (w - k < 12) inSegment = false;
                w = k;
                afterComma = false;
            }
        }
    }
    // Running off the start gives 10 or 0, never 5.
    w = -1;
    return exitE();
}

// Returns the kind of the token that follows w's punctuation. *interrupted is only ever set here,
// never cleared, so the caller starts it at 0.
BYTE GramitClassAfterPunct(short w, WORD* interrupted)
{
    const BYTE p = Sign(w);
    const BYTE dflt = Kind(static_cast<short>(w + 1));
    switch (p) {
    case '"':
        // A quote next to another quote does not interrupt.
        if (Sign(static_cast<short>(w - 1)) == '"' || Sign(static_cast<short>(w + 1)) == '"') return dflt;
        *interrupted = 1;
        return dflt;
    case '(': {
        // At the last word no word follows the bracket.
        if (w >= g_nLastToken) return 0xFF;
        short k = static_cast<short>(w + 1);
        while (k < g_nLastToken && Sign(k) != ')') ++k;
        return Kind(static_cast<short>(k + 1));
    }
    case ')': case ':': case ';':
        *interrupted = 1;
        return dflt;
    case ',': {
        bool noted = false;
        short k = static_cast<short>(w + 1);
        for (; k < g_nLastToken; ++k) {
            if (Kind(k) == 5 || Kind(k) == 6) noted = true;
            if (Sign(k) == ',') break;
        }
        // A comma segment is skipped only when the next comma is under 8 tokens on and the segment
        // holds kind 5 or 6.
        if (k < g_nLastToken && Sign(k) == ',' && noted && k - w < 8) return Kind(static_cast<short>(k + 1));
        *interrupted = 1;
        return dflt;
    }
    default: return dflt;
    }
}

BYTE GramitClassBeforePunct(short w, WORD* interrupted)
{
    // At the first token there is nothing before it, and 0xFF comes back.
    if (w <= 0) return 0xFF;
    const short b = static_cast<short>(w - 1);
    const BYTE p = Sign(b);
    const BYTE dflt = Kind(b);
    switch (p) {
    case '"':
        if (Sign(w) == '"' || Sign(static_cast<short>(w - 2)) == '"') return dflt;
        *interrupted = 1;
        return dflt;
    case '(': case ':': case ';':
        *interrupted = 1;
        return dflt;
    case ')':
        // The kind of the matching '(' token is returned, or 0xFF when none is found.
        for (short k = b; k >= 0; --k)
            if (Sign(k) == '(') return Kind(k);
        return 0xFF;
    case ',': {
        bool noted = false;
        short k = static_cast<short>(w - 2);
        for (; k >= 0; --k) {
            if (Kind(k) == 5 || Kind(k) == 6) noted = true;
            if (Sign(k) == ',') break;
        }
        // Within 8 tokens, a comma segment holding kind 5 or 6 yields the kind at the earlier
        // comma; otherwise *interrupted is set to 2.
        if (k >= 0 && noted && w - k <= 8) return Kind(k);
        *interrupted = 2;
        return dflt;
    }
    default: return dflt;
    }
}
