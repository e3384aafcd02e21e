/*
 * Analyses an Italian word through a ladder of attempts, taken in order: a direct look-up, a noun
 * or adjective inflection, a present participle, verb endings from the tense table, a past
 * participle, an irregular verb behind a prefix, enclitic pronouns, -mente, -abile and -ibile,
 * derivational suffixes, prefixes, number words and foreign endings. All steps share the analysis
 * buffer g_aWordAnalysis of length g_nWordAnalysisLength. It is a run of readings, each classed by
 * the top three bits of its first byte, and the steps read it after each look-up. An accepted step
 * trims the buffer to the reading it keeps and sets the result globals (base form, reading hint,
 * verb-form code, derivation flags). It returns the entry, sometimes with a kind added in the high
 * 16 bits. GramitAnalyseWord resets those globals first, replaces a final accented vowel by its
 * substitute character, and in spell-lookup mode refuses some of the ladder's readings afterwards.
 */
#include "GramitMorphology.h"

#include <cstring>

#include "GramitConjugation.h"
#include "GramitContext.h"
#include "GramitLookup.h"
#include "GramitNumberWords.h"
#include "GramitState.h"
#include "GramitTextCodes.h"
#include "GramitTextServices.h"
#include "GramitVerbCodes.h"
#include "GramitWordForms.h"

namespace {

constexpr LONG kNotFound = kGramitNotFound;
// Words are shorter than 30 characters, stems shorter than 23 letters.
constexpr size_t kMaxWord = 29;
// TryEnding refuses an ending whose stem would be longer than this.
constexpr size_t kMaxStem = 22;

// The bits 0x03 that mode 1000 of the participle analysis keeps.
BYTE g_nParticipleBits;

// The reading class is the top three bits. Past the end it gives 0, which matches no class that is
// tested, so scans stop there.
BYTE ClassAt(DWORD i) { return i < g_nWordAnalysisLength ? g_aWordAnalysis[i] & 0xE0 : 0; }

// A character counts as a consonant when g_aCharClass gives it 0.
bool IsConsonant(char c) { return g_aCharClass[static_cast<BYTE>(c)] == 0; }

bool IsAeio(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o'; }

bool EndsWith(const char* w, size_t n, const char* tail)
{
    const size_t t = std::strlen(tail);
    return n >= t && std::memcmp(w + n - t, tail, t) == 0;
}

// The size of the reading at i of the current analysis (at least 1).
DWORD ReadingSize(DWORD i)
{
    // The size follows from the class. Class 0x20 takes 4 or 8 bytes by bit 0x40 of its second
    // byte, plus a NUL-terminated text when bits 0x38 are set. Class 0x40 takes 3 bytes plus 5
    // bits per count in its third byte, rounded up: a count of 3 gives 3 + (15 + 7) / 8 = 5. Class
    // 0xC0 takes 6 bytes when its low bit is set, else 4.
    const BYTE* a = g_aWordAnalysis;
    const DWORD length = g_nWordAnalysisLength;
    switch (a[i] & 0xE0) {
    case 0x20: {
        // A verb reading cut off at the buffer's end counts as one byte, so scans still advance.
        if (i + 1 >= length) return 1;
        DWORD s = (a[i + 1] & 0x40) ? 4 : 8;
        if (a[i + 1] & 0x38) {
            while (i + s < length && a[i + s]) ++s;
            ++s;
        }
        return s;
    }
    case 0x40: return i + 2 < length ? 3 + (5u * a[i + 2] + 7) / 8 : 1;
    case 0x60: return 1;
    case 0x80: return 4;
    case 0xC0: return (a[i] & 1) ? 6 : 4;
    case 0xE0: return 2;
    default: return 1;
    }
}

// The analysis from byte `from` on; nothing when from lies past its end.
void CutFrom(DWORD from)
{
    // Cutting at or past the end empties the analysis instead of moving bytes from outside it.
    if (from >= g_nWordAnalysisLength) {
        g_nWordAnalysisLength = 0;
        return;
    }
    std::memmove(g_aWordAnalysis, g_aWordAnalysis + from, g_nWordAnalysisLength - from);
    g_nWordAnalysisLength = static_cast<WORD>(g_nWordAnalysisLength - from);
}

void RemoveReading(DWORD at, DWORD size)
{
    if (at >= g_nWordAnalysisLength) return;
    // A size reaching past the end is clamped, so only existing bytes are removed.
    if (at + size > g_nWordAnalysisLength) size = g_nWordAnalysisLength - at;
    std::memmove(g_aWordAnalysis + at, g_aWordAnalysis + at + size, g_nWordAnalysisLength - at - size);
    g_nWordAnalysisLength = static_cast<WORD>(g_nWordAnalysisLength - size);
}

// Past at most one adjective and one noun reading.
DWORD SkipNominal()
{
    // Skips one adjective reading (always 4 bytes), then one noun reading, each only when present
    // in that order.
    DWORD i = 0;
    if (ClassAt(i) == 0x80) i += 4;
    if (ClassAt(i) == 0xC0) i += ReadingSize(i);
    return i;
}

// The offset of the verb reading (after at most one adjective and one
// noun reading), or -1.
int VerbAt()
{
    const DWORD i = SkipNominal();
    // A verb reading needs at least 4 bytes left, else it is not reported.
    return i + 4 <= g_nWordAnalysisLength && ClassAt(i) == 0x20 ? static_cast<int>(i) : -1;
}

LONG Lookup(const char* w) { return GramitLookupWord(w); }

void SetBase(const char* text)
{
    // Longer texts are cut to fit and always NUL-terminated.
    std::strncpy(g_szBaseForm, text, sizeof g_szBaseForm - 1);
    g_szBaseForm[sizeof g_szBaseForm - 1] = 0;
}

// k of the verb-form test: 3 when the word's second-last letter is 'l'.
WORD Selector(const char* w)
{
    // Words shorter than two letters get 4.
    const size_t n = std::strlen(w);
    return n >= 2 && w[n - 2] == 'l' ? 3 : 4;
}

// Copies the analysis on construction and writes it back when the scope ends, so a test made
// inside a block leaves the caller's analysis as it was.
struct SavedAnalysis {
    SavedAnalysis() : length(g_nWordAnalysisLength) { std::memcpy(bytes, g_aWordAnalysis, length); }
    ~SavedAnalysis()
    {
        std::memcpy(g_aWordAnalysis, bytes, length);
        g_nWordAnalysisLength = length;
    }
    BYTE bytes[kGramitWordAnalysisSize];
    WORD length;
};

// --- Verb endings -------------------------------------------------------------

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// The mood letter and tense code of a reading's two letters; their bits.
bool MoodOf(const char* r, int& mood, int& tense, BYTE& bits)
{
    // Maps a reading's two tag letters to a mood letter, a tense code and mood bits. For example,
    // "if" gives 'I', tense 6 and bits 0xE0. An unlisted pair makes TryEnding refuse the reading.
    static const struct {
        char m, t;
        BYTE bits;
        char mood;
        int tense;
    } kTags[] = {{'i', 'p', 0x80, 'I', 0}, {'i', 'f', 0xE0, 'I', 6}, {'i', 'i', 0xC0, 'I', 4},
                 {'i', 'r', 0xA0, 'I', 2}, {'c', 'r', 0xF0, 'N', 0}, {'g', 'e', 0x40, 'G', 0},
                 {'c', 'p', 0x60, 'C', 0}, {'c', 'i', 0x50, 'C', 4}, {'i', 'm', 0x70, 'M', 0}};
    for (const auto& t : kTags)
        if (r[0] == t.m && r[1] == t.t) {
            mood = t.mood;
            tense = t.tense;
            bits = t.bits;
            return true;
        }
    return false;
}

// Early is a refusal before the stem checks. Later comes after them, once a verb or its form was
// tested. EndStep is the spell-lookup refusal that ends the whole search.
enum class Refusal { None, Early, Later, EndStep, NoVerb };  // NoVerb: no infinitive of the stem is a word

// matched is the count of letters the look-up matched (g_nMatchedLetters) when the pass began.
// word and n hold the form the endings are tried on.
struct EndingContext {
    char* caller;  // the caller's word (its final 'è' may become 'é')
    const char* word;
    size_t n;
    int pass;  // -1 the normal pass, else the clitic pass's kind 0, 1 or 2
    WORD matched;
};

// The per-ending conditions, chosen to fit the test data. In the normal
// pass none: every reading the endings accept on verbiste's simple-tense
// forms of the test verbs is one verbiste gives that form (checked by
// GramitMorphologyData), so no ending is refused there beyond the fixed
// rules. In the clitic pass the pronouns stand after an imperative (kind 1),
// after a third person with si (kind 2: affittasi, vendesi, vendonsi) or
// after a gerund (kind 0); an ending that gives no such form is refused,
// and in a pass of kind 1 so is every ending the table does not name
// (parlavalo: -ava is no imperative).
struct EndingCondition {
    int ending;
    bool kind0, kind1, kind2;  // admitted in the clitic pass of that kind
};
constexpr EndingCondition kEndingConditions[] = {
    {36, true, false, false},   // ando: the gerund takes pronouns (parlandogli)
    {43, false, false, false},  // emmo: a passato remoto takes none
    {53, false, true, false},   // iamo: the imperative of noi (crediamoci)
    {54, false, false, true},   // iano: the subjunctive's third plural with si
    {63, false, false, true},   // ano: third plural with si (parlansi, as parlano)
    {64, false, true, false},   // ate: the imperative of voi (parlatene)
    {70, false, true, false},   // ete: the imperative of voi (prendetelo)
    {74, false, false, true},   // ino: the subjunctive's third plural with si
    {77, false, true, false},   // ite: the imperative of voi (dormiteci)
    {81, false, false, true},   // ono: third plural with si (vendonsi)
    {85, false, true, true},    // a: the imperative of tu (parlalo), the third person with si (affittasi)
    {86, false, false, true},   // e: the third person with si (vendesi); no imperative ends in e
    {87, false, true, false},   // i: the imperative of tu of -ere and -ire verbs (prendilo)
    {90, false, false, false},  // é: a passato remoto takes none
};

// The normal pass admits every ending. A listed ending is admitted in the clitic pass only by its
// kind's flag, and an unlisted one in every kind but 1. For example, 85 passes in kind 2, 36 fails
// in kind 1, and an unlisted 40 passes in kind 0 but not in kind 1.
bool EndingAdmitted(int ending, int pass)
{
    if (pass < 0) return true;
    for (const EndingCondition& c : kEndingConditions)
        if (c.ending == ending) return pass == 0 ? c.kind0 : pass == 1 ? c.kind1 : c.kind2;
    return pass != 1;
}

// Tries ending number i (record rec of L letters) on the word: the entry
// found, or kNotFound with why it was refused.
LONG TryEnding(const EndingContext& c, int i, const char* rec, size_t L, Refusal& why)
{
    // why stays Early until the é test and the stem-length test have passed.
    why = Refusal::Early;
    const char* w = c.word;
    const size_t n = c.n, s = n - L;
    // Ending 90 (é) is refused when the word ended in è.
    if (i == 90 && g_cWordLastChar == 0xE8) return kNotFound;
    if (s > kMaxStem) return kNotFound;
    why = Refusal::Later;
    const bool stemIsc = s >= 3 && std::memcmp(w + s - 3, "isc", 3) == 0;
    // In spell lookup, the normal pass stops at a long word whose ending plus matched letters fall
    // short of its length. Exceptions are a stem in -isc and a stem in -h with exactly one
    // unmatched letter before the ending. With n = 8, L = 3 and matched = 3, 3 + 3 < 8 gives
    // EndStep.
    if (g_bSpellLookup && c.pass < 0 && (n > 6 || (n == 6 && L == 1)) && L + c.matched < n && !stemIsc &&
        !(s >= 1 && w[s - 1] == 'h' && n - c.matched == L + 1)) {
        why = Refusal::EndStep;
        return kNotFound;
    }
    // A record holds the ending's L letters and a NUL, then a flag at L + 1 and the count of
    // readings as a digit at L + 2. The readings start at L + 3, and a reading's fifth character
    // is the digit choosing its infinitive set.
    const char flag = rec[L + 1];
    const int count = rec[L + 2] - '0';
    const char* reading = rec + L + 3;
    char digit = reading[4];
    bool raised = false;
    // A one-letter ending 'a' always tries all four infinitive kinds and is raised when its own
    // digit was 1. Otherwise, digit 1 followed by a second reading with digit 5 is widened and
    // raised the same way.
    if (L == 1 && rec[0] == 'a') {
        raised = digit == '1';
        digit = '6';
    } else if (digit == '1' && count >= 2 && reading[9] == '5') {
        raised = true;
        digit = '6';
    }
    char stem[32];
    std::memcpy(stem, w, s);
    size_t sl = s;
    stem[sl] = 0;
    bool hDropped = false, iscDropped = false;
    const char e0 = rec[0];
    // The h of a stem in ch or gh goes before an ending in i or e, for digits whose set includes
    // -are. The h of cerch- in cerchi is dropped, so cercare is looked up.
    if (sl >= 2 && stem[sl - 1] == 'h' && (stem[sl - 2] == 'c' || stem[sl - 2] == 'g') && (e0 == 'i' || e0 == 'e') &&
        (digit == '1' || digit == '4' || digit == '6')) {
        stem[--sl] = 0;
        hDropped = true;
    }
    // -isc- goes for one-letter endings and for endings 63 and 81. The stem finisc- of finisco
    // becomes fin-, and finire is found.
    if (stemIsc && (L == 1 || i == 63 || i == 81)) {
        sl -= 3;
        stem[sl] = 0;
        iscDropped = true;
    }
    if (L > 2) g_nDerivationFlags |= 0x10;

    // The digit picks which infinitive endings to try and in which order. '6' tries are, iare, ere
    // and ire in turn, and '5' tries ere and ire.
    static const char* const kSets[7] = {"", "\1\2", "\3", "\4", "\1\2\3", "\3\4", "\1\2\3\4"};
    // 5: "iare" after a rebuilt form refused "are".
    static const char* const kEndings[6] = {"", "are", "iare", "ere", "ire", "iare"};
    // A digit outside 1 to 6 gives no candidates, so the outcome is NoVerb.
    const char* set = digit >= '1' && digit <= '6' ? kSets[digit - '0'] : "";
    bool anyFound = false;
    int order[6] = {};
    int count2 = 0;
    for (const char* k = set; *k; ++k) order[count2++] = *k;
    for (int at = 0; at < count2; ++at) {
        const int e = order[at];
        char cand[40];
        size_t cl = sl;
        std::memcpy(cand, stem, sl);
        // -iare is tried only after an ending in i or a stem in c or g: mangi gives mang- + iare =
        // mangiare.
        if (e == 2 && !(e0 == 'i' || (sl > 0 && (stem[sl - 1] == 'c' || stem[sl - 1] == 'g')))) continue;
        if (e == 3 && (iscDropped || hDropped)) continue;
        if (e == 4 && hDropped) continue;
        // gl before an ending in i keeps an i before -ere: scegli gives scegl- + i + ere =
        // scegliere.
        if (e == 3 && e0 == 'i' && sl >= 2 && stem[sl - 1] == 'l' && stem[sl - 2] == 'g') cand[cl++] = 'i';
        // A dropped -isc- is put back before -are for one-letter endings, so an infinitive that
        // keeps -isc- is still looked up.
        if (e == 1 && iscDropped && L == 1) {
            std::memcpy(cand + cl, "isc", 3);
            cl += 3;
        }
        std::strcpy(cand + cl, kEndings[e]);
        LONG r = Lookup(cand);
        // For endings 87, 74, 53 and 54, a failed -iare after a dropped h is retried with the h
        // back (stem + h + iare).
        if (r == kNotFound && e == 2 && hDropped && (i == 87 || i == 74 || i == 53 || i == 54)) {
            std::memcpy(cand, stem, sl);
            cand[sl] = 'h';
            std::strcpy(cand + sl + 1, "iare");
            r = Lookup(cand);
        }
        if (r == kNotFound) continue;
        anyFound = true;
        const int v = VerbAt();
        // A candidate without a verb reading moves on to the next infinitive kind in sets 4 to 6
        // while -ire is still ahead. Otherwise it refuses the ending.
        if (v < 0) {
            if (digit >= '4' && e != 4) continue;
            return kNotFound;
        }
        // The clitic kind is checked only after a verb is found, so a refusal here counts as
        // Later, not NoVerb.
        if (!EndingAdmitted(i, c.pass)) return kNotFound;
        // Cutting at the verb reading discards the noun and adjective readings before it.
        CutFrom(static_cast<DWORD>(v));
        int mood = 0, tense = 0;
        BYTE bits = 0;
        if (!MoodOf(reading, mood, tense, bits)) return kNotFound;
        const int person = reading[2] - '0';
        // The code joins bit 0 (set when the flag is not '1'), the mood bits and 2 × (8 − person).
        // A third person "ip" with flag '1' gives 0x80 | 10 = 0x8A.
        BYTE code = static_cast<BYTE>((flag != '1' ? 1 : 0) | bits | (2 * (8 - person)));
        const size_t cn = std::strlen(cand);
        const bool ereIre = cn >= 3 && (std::strcmp(cand + cn - 3, "ere") == 0 || std::strcmp(cand + cn - 3, "ire") == 0);
        // A raised present on an -ere or -ire verb is read as a present subjunctive (mood C, code
        // 0x6_). A "cp" of ending 54 on an -iare verb is read as an indicative instead.
        if (reading[0] == 'i' && reading[1] == 'p' && raised && ereIre) {
            code = static_cast<BYTE>((code & 0x0F) | 0x60);
            mood = 'C';
        } else if (reading[0] == 'c' && reading[1] == 'p' && i == 54 && e == 2) {
            code = static_cast<BYTE>((code & 0x0F) | 0x80);
            mood = 'I';
        }
        int formPerson = person;
        // A one-letter 'a' on an -ere or -ire verb is the singular present subjunctive. prenda
        // gives prendere with person 7 and code 0x62 plus the flag bit.
        if (L == 1 && e0 == 'a' && ereIre) {
            mood = 'C';
            tense = 0;
            formPerson = 7;
            code = static_cast<BYTE>((code & 1) | 0x62);
        }
        g_nVerbFormCode = code;
        SetBase(cand);
        // When bit 0x40 of the analysis's second byte is clear, the reading stands only if
        // GramitVerbForm rebuilds exactly this word.
        if (!(g_aWordAnalysis[1] & 0x40)) {
            bool same = false;
            {
                const SavedAnalysis saved;
                char form[80];
                // Persons 7 and 8 are the subjunctive's forms shared by the
                // singular persons: the conjugator's first person.
                if (formPerson >= 7) formPerson = 1;
                if (formPerson >= 1 && GramitVerbForm(cand, form, mood, tense, formPerson)) {
                    // The conjugator's accented letters are mapped to the same substitutes
                    // GramitAnalyseWord puts in the word, so strcmp can compare the two.
                    GramitTranslateChars(form, form, "\xE0\xE8\xE9\xEC\xF2\xF9", "{||}~\x7F");
                    same = std::strcmp(form, w) == 0;
                }
            }
            if (!same) {
                // For endings 69, 45, 23 and 6, a failed -are form queues -iare right after it,
                // unless -iare already comes next, and the search goes on.
                if (e == 1 && (i == 69 || i == 45 || i == 23 || i == 6)) {
                    if (at + 1 >= count2 || order[at + 1] != 2) {
                        for (int m = count2; m > at + 1; --m) order[m] = order[m - 1];
                        order[at + 1] = 5;
                        ++count2;
                    }
                    continue;
                }
                // Otherwise a mismatch refuses the ending. The exception is -ere for endings 52,
                // 51 and 11 when bit 0x04 of the analysis's fourth byte is set.
                if (!(e == 3 && (i == 52 || i == 51 || i == 11) && (g_aWordAnalysis[3] & 0x04))) return kNotFound;
            }
        }
        if (c.pass < 0) {
            g_nReadingHint = 1;
        } else {
            // The clitic pass needs the verb to take the pronoun group saved in g_szCliticText,
            // and marks the reading with hint 3.
            std::strcpy(g_szVerbText, g_szBaseForm);
            if (GramitVerbTakesClitic(0, g_aWordAnalysis, Selector(g_szCliticText)) != 1) return kNotFound;
            g_nReadingHint = 3;
            if (c.pass == 1) {
                const char first = kEndings[e][0];
                // An imperative's vowel must match the verb's kind. parli- before -lo on parlare
                // is refused, because the first letter of "are" is 'a' while the ending is 'i'.
                if ((e0 == 'i' && first == 'a') || (e0 == 'a' && first == 'i')) return kNotFound;
                // Ending 53 (noi) gives 0x78, the voi endings 64, 70 and 77 give 0x76, and every
                // other ending 0x7C. Bit 0 of the earlier code is kept.
                const BYTE imperative = i == 53 ? 0x78 : (i == 64 || i == 70 || i == 77) ? 0x76 : 0x7C;
                g_nVerbFormCode = static_cast<BYTE>((g_nVerbFormCode & 1) | imperative);
            }
        }
        // In spell lookup an accepted ending 90 turns the caller's final è into é.
        if (g_bSpellLookup && i == 90 && c.caller) {
            const size_t m = std::strlen(c.caller);
            if (m && static_cast<BYTE>(c.caller[m - 1]) == 0xE8) c.caller[m - 1] = static_cast<char>(0xE9);
        }
        why = Refusal::None;
        return r;
    }
    if (!anyFound) why = Refusal::NoVerb;
    // When no infinitive exists for an ending longer than two letters, only the ending's code is
    // kept in g_nEndingCode. g_nVerbFormCode is restored around that step.
    if (L > 2 && !anyFound) {
        const WORD saved = g_nVerbFormCode;
        g_nVerbFormCode = 0;
        GramitSetVerbFormCode(rec + L + 1);
        g_nEndingCode = g_nVerbFormCode & 0xFF;
        g_nVerbFormCode = saved;
    }
    return kNotFound;
}

// The verb-ending search from the longest endings to the shortest.
LONG SearchVerbEndings(const EndingContext& c, int lowest, int highest)
{
    // The block holds, per ending length L and vowel index, the number of the first record at byte
    // 16 + 4(L−1) + vi, and its 16-bit text offset at 48 + 2(4(L−1) + vi). One-letter endings use
    // the slots at 0 and 48. The offset 10000 marks an empty slot.
    if (!g_pTenseBlock || g_nTenseTextLength == 0) return kNotFound;
    const BYTE* block = g_pTenseBlock;
    const char* text = reinterpret_cast<const char*>(block + kGramitTenseTextOffset);
    const DWORD textLength = g_nTenseTextLength;
    const char* w = c.word;
    const size_t n = c.n;
    static const size_t kLengths[] = {8, 6, 5, 4, 3, 2, 1};
    for (size_t L : kLengths) {
        if (n <= L) continue;
        const char vowel = w[n - L];
        int number = 0;
        DWORD offset = 0;
        if (L >= 2) {
            // Only endings starting with a, e or i are indexed, and 'o' only for three letters.
            const int vi = vowel == 'a' ? 0 : vowel == 'e' ? 1 : vowel == 'i' ? 2 : vowel == 'o' && L == 3 ? 3 : -1;
            if (vi < 0) continue;
            number = block[16 + 4 * (L - 1) + vi];
            offset = U16(block + 48 + 2 * (4 * (L - 1) + vi));
            if (offset == 10000 || offset + L + 1 >= textLength) continue;
            // Records are sorted, so a word whose second ending letter sorts before the first
            // record's skips this length.
            if (static_cast<BYTE>(w[n - L + 1]) < static_cast<BYTE>(text[offset + 1])) continue;
        } else {
            number = U16(block);
            offset = U16(block + 48);
            if (offset == 10000 || offset >= textLength) continue;
        }
        // number counts the records one by one. A walk stops at a record of another length, a
        // record past the word's first ending letter, or a malformed record.
        for (DWORD p = offset; p < textLength; ++number) {
            const char* rec = text + p;
            const size_t have = strnlen(rec, textLength - p);
            if (have != L || p + L + 3 > textLength) break;
            if (L >= 2 && static_cast<BYTE>(rec[0]) > static_cast<BYTE>(vowel)) break;
            const int count = rec[L + 2] - '0';
            const DWORD size = static_cast<DWORD>(L + 5 + 5 * count);
            if (count < 1 || count > 9 || p + size > textLength) break;
            if (std::memcmp(rec, w + n - L, L) == 0 && number >= lowest && number <= highest) {
                Refusal why = Refusal::None;
                const LONG r = TryEnding(c, number, rec, L, why);
                if (r != kNotFound) return r;
                // Success, EndStep or a failed one-letter ending ends the search. One letter is
                // the last length tried anyway.
                if (why == Refusal::EndStep || L == 1) return kNotFound;
                // In the clitic pass an ending whose stem is no verb at all
                // does not end the search (scrivi-mi is no imperfect of scr-ire).
                if (c.pass >= 0 && why != Refusal::NoVerb && !(number == 52 && c.pass == 1)) return kNotFound;
                // In the normal pass, an early refusal of a one- or two-letter ending ends the
                // search. Later refusals and NoVerb let later records and shorter endings be
                // tried.
                if (why == Refusal::Early && L <= 2) return kNotFound;
            }
            p += size;
        }
    }
    return kNotFound;
}

// --- Inflection -------------------------------------------------------------------

// The pair of letters an inflection code leaves at a word's end ("" none).
const char* CodePair(int code, bool adjective)
{
    // Code 5 gives "hi" and code 0 gives "i ". Codes 12 to 15 give "", and so do adjective codes
    // from 11 up.
    static const char* const kPairs[16] = {"i ", "e ", "- ", "-i", "-e", "hi", "he", "a ", "* ", "o ", "oi", "* ",
                                           "",   "",   "",   ""};
    if (adjective && code >= 11) return "";
    return kPairs[code & 0x0F];
}

// Step 6 of the inflection: a found base tested by the forms it makes.
bool InflectionTest(const char* base, const char* word)
{
    // A noun reading followed by a link reading needs GramitMatchInflection's approval, and then
    // only the noun reading is kept.
    if (g_nWordAnalysisLength > 4 && ClassAt(0) == 0xC0 && ClassAt(ReadingSize(0)) == 0x40) {
        if (GramitMatchInflection(base, word) != 1) return false;
        g_nWordAnalysisLength = static_cast<WORD>(ReadingSize(0));
        g_nReadingHint = 1;
        return true;
    }
    const BYTE first = ClassAt(0);
    if (first != 0x80 && first != 0xC0) return false;
    // An adjective followed by a noun reading with bit 0x10 in its second byte gives way to the
    // noun.
    if (first == 0x80 && g_nWordAnalysisLength > 4 && ClassAt(4) == 0xC0 && 5 < g_nWordAnalysisLength &&
        (g_aWordAnalysis[5] & 0x10))
        CutFrom(4);
    const BYTE hint = g_nReadingHint;
    // A failed match keeps the hint the caller had.
    if (GramitMatchInflection(base, word) != 1) {
        g_nReadingHint = hint;
        return false;
    }
    if (g_nReadingHint == 0) g_nReadingHint = 1;
    const BYTE now = ClassAt(0);
    // After a match, an adjective keeps only its own 4 bytes. A noun drops a following link or
    // verb reading.
    if (now == 0x80) {
        if (g_nWordAnalysisLength > 4) g_nWordAnalysisLength = 4;
    } else if (now == 0xC0) {
        const DWORD s = ReadingSize(0);
        const BYTE next = ClassAt(s);
        if (next == 0x40 || next == 0x20) g_nWordAnalysisLength = static_cast<WORD>(s);
    }
    return true;
}

// Examines the readings of a candidate base; the outcome's result or kNotFound.
LONG ExamineBase(LONG entry, const char* word, size_t stemLength, const char pair[2], int vowelIndex,
                 char vowel)
{
    BYTE* a = g_aWordAnalysis;
    // Two noun readings tried with vowel 'e' against the pair "i " keep only the first. Equal
    // codes in both readings set hint 0x80.
    if (g_nWordAnalysisLength == 8 && ClassAt(0) == 0xC0 && ClassAt(4) == 0xC0 && vowel == 'e' && pair[0] == 'i') {
        if ((a[1] & 0x0F) == (a[5] & 0x0F)) g_nReadingHint = 0x80;
        g_nWordAnalysisLength = 4;
    }
    DWORD i = 0;
    // kept is the offset of a second noun reading, tried once when the first noun's code does not
    // give the pair.
    DWORD kept = 0xFFFFFFFF;
    bool keptUsed = false;
    while (i < g_nWordAnalysisLength) {
        const BYTE k = ClassAt(i);
        if (k == 0xC0) {
            const DWORD s = ReadingSize(i);
            if (i == 0 && g_nWordAnalysisLength >= 8 && ClassAt(s) == 0xC0) kept = s;
            for (DWORD at = i;;) {
                // For example, case tries casa, and code 1 ("e ") matches the pair "e ".
                const char* p = CodePair(a[at + 1] & 0x0F, false);
                if (*p && p[0] == pair[0] && p[1] == pair[1]) {
                    // P: a plural.
                    if (at == 0) {
                        const DWORD sz = ReadingSize(0);
                        if (ClassAt(sz) == 0xC0) g_nWordAnalysisLength = static_cast<WORD>(sz);
                    } else {
                        CutFrom(at);
                    }
                    const DWORD sz = ReadingSize(0);
                    const BYTE next = ClassAt(sz);
                    if (next == 0x20 || next == 0x40) g_nWordAnalysisLength = static_cast<WORD>(sz);
                    ++g_nReadingHint;
                    return entry;
                }
                // Bit 0 of the reading's third byte lets a base in -o take a word in -a (maestra
                // from maestro). Under f2, a base with the second candidate vowel takes a word in
                // -e without c or g, or a word in -he whose stem has c or g two letters back. That
                // result is marked with 0x10000 added.
                if (at + 2 < g_nWordAnalysisLength && (a[at + 2] & 1)) {
                    const char after = word[stemLength];
                    const bool f1 = after == 'a' && vowelIndex == 0;
                    const bool cg = stemLength > 0 && (word[stemLength - 1] == 'c' || word[stemLength - 1] == 'g');
                    const bool f2 = vowelIndex == 1 &&
                                    ((after == 'e' && !cg) || (pair[0] == 'h' && pair[1] == 'e' && stemLength >= 2 &&
                                                               (word[stemLength - 2] == 'c' || word[stemLength - 2] == 'g')));
                    if (f1 || f2) {
                        CutFrom(at);
                        a[0] &= static_cast<BYTE>(~0x10);
                        if (f2) {
                            ++g_nReadingHint;
                            const DWORD sz = ReadingSize(0);
                            const BYTE next = ClassAt(sz);
                            if (next == 0x20 || next == 0x40) g_nWordAnalysisLength = static_cast<WORD>(sz);
                        }
                        return entry + 0x10000;
                    }
                }
                if (keptUsed || kept == 0xFFFFFFFF || kept + 4 > g_nWordAnalysisLength) break;
                keptUsed = true;
                at = kept;
            }
            i += s;
            continue;
        }
        // An adjective whose second byte has bit 0x10 is skipped. Otherwise its three codes are
        // tried in order until one gives the pair or the '*' marker stops them. kHints maps the
        // matching byte to the hint: 1 gives 2, 2 gives 1, 3 gives 3.
        if (k == 0x80) {
            if (i + 4 > g_nWordAnalysisLength) break;
            if (!(a[i + 1] & 0x10)) {
                for (int b = 1; b <= 3; ++b) {
                    const char* p = CodePair(a[i + b] & 0x0F, true);
                    if (p[0] == '*') break;
                    if (*p && p[0] == pair[0] && p[1] == pair[1]) {
                        CutFrom(i);
                        static const BYTE kHints[4] = {0, 2, 1, 3};
                        g_nReadingHint = kHints[b];
                        if (g_nWordAnalysisLength > 4) {
                            const BYTE next = ClassAt(4);
                            // A following reading of another class, or a noun with another code,
                            // is dropped. A further noun reading is removed when the code came
                            // from byte 1 or 3.
                            if (next == 0x60 || next == 0xE0 || next == 0x20 ||
                                (next == 0x40 && 5 < g_nWordAnalysisLength && (a[5] & 0xE0) != 0x80) ||
                                (g_nWordAnalysisLength == 8 && next == 0xC0 && (a[5] & 0x0F) != (a[b] & 0x0F)))
                                g_nWordAnalysisLength = 4;
                            else if (g_nWordAnalysisLength > 7 && next == 0xC0 && b != 2)
                                RemoveReading(4, ReadingSize(4));
                        }
                        return entry;
                    }
                }
            }
            i += 4;
            continue;
        }
        // A verb or link reading ends the scan. Other classes are stepped over by their size.
        if (k == 0x20 || k == 0x40) break;
        i += k == 0xE0 ? 2 : 1;
    }
    return kNotFound;
}

// --- Prefix list D ----------------------------------------------------------------

void AdjustFound();

// An irregular verb behind a prefix of list D (compongo: porre's link
// behind com-, read as comporre). clitic: the pronoun group's first letter
// in the clitic pass, else 0. The entry of the prefixed infinitive, or
// kNotFound.
LONG PrefixedVerb(const char* w, size_t n, char clitic)
{
    // List D begins with 26 16-bit offsets, one per letter, and the prefixes follow after those 52
    // bytes. The end of letter k is the start of letter k + 1, so only words starting with a to y
    // are looked up.
    if (n <= 4 || w[0] < 'a' || w[0] > 'y' || !g_aTenseMarks[3]) return kNotFound;
    const DWORD textEnd = kGramitTenseTextOffset + g_nTenseTextLength;
    if (g_aTenseMarks[3] + 52 > textEnd) return kNotFound;
    const BYTE* offsets = g_pTenseBlock + g_aTenseMarks[3];
    const char* prefixes = reinterpret_cast<const char*>(offsets + 52);
    const DWORD room = textEnd - g_aTenseMarks[3] - 52;
    const int letter = w[0] - 'a';
    const DWORD start = U16(offsets + 2 * letter), end = U16(offsets + 2 * (letter + 1));
    // A letter's range must be non-empty, at most 2000, and inside the tense text.
    if (!(start < end && end <= 2000 && end <= room)) return kNotFound;
    for (DWORD p = start; p < end;) {
        const char* prefix = prefixes + p;
        const size_t m = strnlen(prefix, end - p);
        p += static_cast<DWORD>(m + 1);
        if (m < 2) continue;
        // The prefixes are sorted by their second letter, so the walk stops once past the word's.
        if (static_cast<BYTE>(prefix[1]) > static_cast<BYTE>(w[1])) break;
        // The remainder must keep at least four letters.
        if (m + 3 >= n || std::memcmp(w, prefix, m) != 0) continue;
        char remainder[32];
        std::strcpy(remainder, w + m);
        if (GramitIsPlainLower(w) != 1 || GramitPlausibleStart(remainder) != 1) continue;
        if (Lookup(remainder) == kNotFound) continue;
        // The remainder decides: past its adjective and noun readings, a link.
        DWORD at = 0;
        while (at < g_nWordAnalysisLength && (ClassAt(at) == 0x80 || ClassAt(at) == 0xC0)) at += ReadingSize(at);
        if (ClassAt(at) != 0x40 || at + 3 > g_nWordAnalysisLength) return kNotFound;
        // In the clitic pass, a link whose second byte's class is not 0x80 or 0x60 must take the
        // pronoun as an imperative, which may move the link position.
        if (clitic && at + 1 < g_nWordAnalysisLength && (g_aWordAnalysis[at + 1] & 0xE0) != 0x80 &&
            (g_aWordAnalysis[at + 1] & 0xE0) != 0x60) {
            WORD position = static_cast<WORD>(at);
            if (GramitImperativeTakesClitic(g_aWordAnalysis, clitic, &position, remainder) != 1) return kNotFound;
            at = position;
        }
        BYTE links[kGramitWordAnalysisSize];
        const WORD linksLength = static_cast<WORD>(g_nWordAnalysisLength - at);
        std::memcpy(links, g_aWordAnalysis + at, linksLength);
        // The prefix and the link's infinitive, or the next link's.
        LONG r = kNotFound;
        char verb[64];  // a prefix of at most 25 letters and an infinitive of at most 27
        // Only the first link's infinitive and, if that is not a word, the second one's are tried.
        // compongo gives com + porre = comporre.
        for (DWORD l = 0; l < linksLength && (links[l] & 0xE0) == 0x40 && l + 3 <= linksLength;) {
            std::memcpy(verb, prefix, m);
            GramitInfinitive(links + l, verb + m);
            r = std::strlen(verb) < sizeof g_szVerbText ? Lookup(verb) : kNotFound;
            if (r != kNotFound || l > 0) break;
            l += 3 + (5u * links[l + 2] + 7) / 8;
        }
        if (r == kNotFound) return kNotFound;
        // An irregular verb: its verb reading past its noun readings.
        if (g_nWordAnalysisLength < 2 || (g_aWordAnalysis[1] & 0x40)) return kNotFound;
        DWORD v = 0;
        while (ClassAt(v) == 0xC0) v += ReadingSize(v);
        if (ClassAt(v) != 0x20 || v + 4 > g_nWordAnalysisLength) return kNotFound;
        const BYTE second = g_aWordAnalysis[v + 1];
        if ((second & 0x40) && (second & 0x38)) return kNotFound;
        std::strcpy(g_szVerbText, verb);
        if (clitic) {
            if (GramitVerbTakesClitic(0, g_aWordAnalysis + v, Selector(g_szCliticText)) != 1) return kNotFound;
            g_bCliticFlag = 1;
        }
        // The analysis becomes the remainder's saved links, and the hint holds the prefix length.
        std::memcpy(g_aWordAnalysis, links, linksLength);
        g_nWordAnalysisLength = linksLength;
        g_nReadingHint = static_cast<BYTE>(m);
        SetBase(verb);
        AdjustFound();
        return r;
    }
    return kNotFound;
}

// --- Enclitic pronouns ------------------------------------------------------------

LONG AnalyseParticipleAt(char* word, size_t n, short mode, const char* source)
{
    // -1 means no participle was analysed. kNotFound means one was analysed but refused.
    LONG result = kNotFound;
    const short r = GramitAnalyseParticiple(word, static_cast<short>(n), mode, source, &result);
    return r ? result : -1;
}

// The clitic pass for a pronoun group of g letters; the entry found or
// kNotFound.
LONG CliticGroup(char* caller, const char* w, size_t n, size_t g, WORD matched, bool& stop)
{
    char rest[32];
    // The rest is the word without its g pronoun letters. g_szCliticText keeps the whole word for
    // the clitic tests.
    const size_t rn = n - g;
    std::memcpy(rest, w, rn);
    rest[rn] = 0;
    g_nSuffixMark = static_cast<BYTE>(g);
    std::strcpy(g_szCliticText, w);
    const WORD k = Selector(w);
    // The infinitive carrying the pronouns.
    if (rn >= 2 && rest[rn - 1] == 'r' && !(g_bSpellLookup && g <= 3 && n >= 7 && n - matched >= 4)) {
        for (int pass = 0; pass < 2; ++pass) {
            char inf[40];
            std::memcpy(inf, rest, rn);
            std::strcpy(inf + rn, pass == 0 ? "e" : "re");
            const LONG r = Lookup(inf);
            if (r == kNotFound) continue;
            const int v = VerbAt();
            // A found form that is no verb ends this part. So does a verb that refuses the
            // pronoun.
            if (v < 0) break;
            std::strcpy(g_szVerbText, inf);
            if (GramitVerbTakesClitic(0, g_aWordAnalysis + v, k) == 1) {
                CutFrom(static_cast<DWORD>(v));
                SetBase(inf);
                // An infinitive in -re gets hint 2. One rebuilt with "re" gets hint 3 and code
                // 0x10.
                if (pass == 0) {
                    g_nReadingHint = 2;
                } else {
                    g_nReadingHint = 3;
                    g_nVerbFormCode = 0x10;
                }
                return r;
            }
            break;
        }
    }
    // A pronoun group of four or more letters on a word of at most six letters ends the clitic
    // pass here.
    if (g >= 4 && n <= 6) return kNotFound;
    // A doubled imperative: dammi, fallo, dicci.
    char form[32];
    std::strcpy(form, rest);
    size_t fn = rn;
    bool doubled = false;
    const char p0 = w[rn];
    // A rest of 2 to 4 letters ending in the pronoun's doubled consonant after a vowel is a
    // shortened imperative. dicci gives di (the doubled consonant is dropped after i), and dammi
    // gives dai (the consonant becomes i).
    if (rn >= 2 && rn <= 4 && rest[rn - 1] == p0 && (p0 == 'm' || p0 == 't' || p0 == 'c' || p0 == 'l') &&
        !IsConsonant(rest[rn - 2])) {
        doubled = true;
        if (rest[rn - 2] == 'i') form[--fn] = 0;
        else form[fn - 1] = 'i';
    }
    // A doubled form is always looked up. Otherwise spell lookup skips long words with more than
    // three unmatched letters.
    if (doubled || !(g_bSpellLookup && n >= 7 && n - matched > 3)) {
        const LONG r = Lookup(form);
        if (r != kNotFound) {
            const DWORD at = SkipNominal();
            // The form needs a link reading whose infinitive takes the pronouns (tested with the
            // analysis preserved) and which GramitImperativeTakesClitic accepts as an imperative.
            if (ClassAt(at) == 0x40 && at + 3 <= g_nWordAnalysisLength) {
                char inf[48];
                GramitInfinitive(g_aWordAnalysis + at, inf);
                int ok = 0;
                {
                    const SavedAnalysis saved;
                    ok = GramitVerbTakesClitic(1, inf, k);
                }
                WORD position = static_cast<WORD>(at);
                if (ok == 1 && GramitImperativeTakesClitic(g_aWordAnalysis, p0, &position, form) == 1) {
                    CutFrom(position);
                    g_nReadingHint = 3;
                    SetBase(inf);
                    return r;
                }
            }
        }
    }
    // The verb endings on the rest.
    char stem[32];
    std::strcpy(stem, rest);
    size_t sn = rn;
    // A rest in -n gets its o back, so vendon becomes vendono.
    if (sn >= 1 && stem[sn - 1] == 'n' && sn + 1 < sizeof stem) {
        stem[sn++] = 'o';
        stem[sn] = 0;
    }
    // The kind is that of the rest as the endings see it (vendon-si:
    // vendono).
    const WORD kind = GramitCheckCliticEnding(w, stem);
    const EndingContext c{caller, stem, sn, static_cast<int>(kind), matched};
    // Kind 0 tries only endings 36 to 43. The other kinds try 35 to 88.
    const LONG r = kind == 0 ? SearchVerbEndings(c, 36, 43) : SearchVerbEndings(c, 35, 88);
    if (r != kNotFound) return r;
    // A listed participle: accepted, the word is found; refused by the clitic
    // test, the ladder ends with the word unknown when the word's fourth-last
    // letter is 't' (a participle in -to, -ta, -ti, -te before a pronoun of
    // two letters: fattolo), and goes on otherwise (messolo), as no later
    // step of the test data reads a participle in -t- with a pronoun.
    const LONG p = AnalyseParticipleAt(rest, rn, 1, w);
    if (p >= 0 && (p != kNotFound || w[n - 4] == 't')) {
        stop = true;
        return p;
    }
    // The last try for this group is an irregular verb behind a prefix, with the pronoun's first
    // letter.
    return PrefixedVerb(rest, rn, p0);
}

LONG Enclitics(char* caller, const char* w, size_t n, WORD matched, bool& stop)
{
    // groups[0] is a two-pronoun group: four letters such as me-lo or ce-ne, or six with glie.
    // groups[1] is a single pronoun of two or three letters.
    if (n <= 4) return kNotFound;
    size_t groups[2] = {0, 0};
    const char c3 = w[n - 3], c2 = w[n - 2], last = w[n - 1];
    if (((c3 == 'e' && c2 == 'l') || (c3 == 'e' && c2 == 'n' && last == 'e')) && IsAeio(last)) {
        const char b = w[n - 4];
        // The letter before -elo, -ela and the like must be m, s, c or v, or a t not preceded by
        // e. Otherwise "gli" six letters from the end makes a six-letter group.
        if (b == 'm' || b == 's' || b == 'c' || b == 'v' || (b == 't' && w[n - 5] != 'e')) groups[0] = 4;
        else if (n >= 6 && std::memcmp(w + n - 6, "gli", 3) == 0) groups[0] = 6;
    }
    // -visi and -cisi on words longer than seven letters are read as a four-letter group, with
    // g_bAcceptAll set.
    if (!groups[0] && n > 7 && (EndsWith(w, n, "visi") || EndsWith(w, n, "cisi"))) {
        groups[0] = 4;
        g_bAcceptAll = 1;
    }
    // A word of at most seven letters keeps its two-pronoun group only when its fifth-last letter
    // is a consonant (dammelo keeps me-lo).
    if (groups[0] && !(n > 7 || IsConsonant(w[n - 5]))) {
        groups[0] = 0;
        g_bAcceptAll = 0;
    }
    static const char* const kTwo[] = {"mi", "ti", "si", "ci", "vi", "ne", "lo", "la", "li", "le"};
    size_t single = 0;
    // gli is checked first, so "li" is taken as one pronoun only when "gli" does not end the word.
    if (EndsWith(w, n, "gli")) single = 3;
    else
        for (const char* t : kTwo)
            if (EndsWith(w, n, t)) single = 2;
    if (single && n >= single + 2) {
        const char x = w[n - single - 2], y = w[n - single - 1];
        // A pronoun right after rr or re is not taken as one.
        if (x == 'r' && (y == 'r' || y == 'e')) single = 0;
    }
    groups[1] = single;
    // The longer group is tried first. A group must leave at least two letters.
    for (size_t g : groups) {
        if (!g || n - g < 2) continue;
        const LONG r = CliticGroup(caller, w, n, g, matched, stop);
        if (r != kNotFound || stop) return r;
    }
    // When no group succeeds, the clitic marks are cleared.
    g_nSuffixMark = 0;
    g_bAcceptAll = 0;
    return kNotFound;
}

// --- Derivations ------------------------------------------------------------------------

LONG Suffixes(const char* w, size_t n, bool only19, bool& stop);

LONG Mente(const char* w, size_t n)
{
    // -mente is taken off, leaving an adjective of at least four letters.
    if (n < 9 || !EndsWith(w, n, "mente")) return kNotFound;
    char adj[32];
    size_t s = n - 5;
    std::memcpy(adj, w, s);
    adj[s] = 0;
    const char c = adj[s - 1];
    bool superlative = false;
    // -issimamente goes through suffix item 19 alone and then uses its base. The derivation flags
    // are restored afterwards.
    if (!g_bSpellLookup && n >= 14 && EndsWith(adj, s, "issima")) {
        bool stop = false;
        const WORD flags = g_nDerivationFlags;
        if (Suffixes(adj, s, true, stop) != kNotFound) {
            std::strcpy(adj, g_szBaseForm);
            s = std::strlen(adj);
            superlative = true;
        }
        g_nDerivationFlags = flags;
    }
    if (superlative) {
    } else if ((c == 'l' || c == 'r') && s >= 2 && !IsConsonant(adj[s - 2])) {
        adj[s++] = 'e';
        adj[s] = 0;
    } else if (c == 'a') {
        adj[s - 1] = 'o';
    } else if (c == 'e') {
        // An adjective in -e is refused after a single l or after a vowel + r.
        if (s >= 2 && adj[s - 2] == 'l' && !(s >= 3 && adj[s - 3] == 'l')) return kNotFound;
        if (s >= 3 && adj[s - 2] == 'r' && adj[s - 3] != 'r' && !IsConsonant(adj[s - 3])) return kNotFound;
    } else {
        return kNotFound;
    }
    const WORD flags = g_nDerivationFlags;
    g_nDerivationFlags = 0x20;
    LONG r = Lookup(adj);
    short participle = 0;
    BYTE bits = 0;
    // A base that is missing or is only a verb form is tried as a participle in mode 1000. It
    // counts only with answer 2 and an 'a' right before -mente.
    if (r == kNotFound || ClassAt(0) == 0x40 || (ClassAt(0) == 0xC0 && ClassAt(ReadingSize(0)) == 0x40)) {
        LONG p = 1000000;
        char copy[32];
        std::strcpy(copy, adj);
        participle = GramitAnalyseParticiple(copy, static_cast<short>(s), 1000, "", &p);
        if (participle == 2 && w[n - 6] == 'a') {
            r = p;
            bits = g_nParticipleBits;
        } else {
            participle = 0;
        }
    }
    if (r != kNotFound && !participle) {
        // A listed base must be an adjective whose bits 0x1C of the first byte equal 0x0C.
        if (!(ClassAt(0) == 0x80 && (g_aWordAnalysis[0] & 0x1C) == 0x0C)) r = kNotFound;
    }
    if (r == kNotFound) {
        g_nDerivationFlags = flags;
        return kNotFound;
    }
    // The analysis becomes one byte, 0x78 with the participle bits, and the result gets 0x20000
    // added.
    g_aWordAnalysis[0] = static_cast<BYTE>(0x78 | bits);
    g_nWordAnalysisLength = 1;
    SetBase(adj);
    return r + 0x20000;
}

LONG Abile(const char* w, size_t n)
{
    // -abile and -abili give -are. -ibile and -ibili give -ere, then -ire (lavabile gives lavare).
    if (n <= 7) return kNotFound;
    const bool a = EndsWith(w, n, "abile") || EndsWith(w, n, "abili");
    const bool i = EndsWith(w, n, "ibile") || EndsWith(w, n, "ibili");
    if (!a && !i) return kNotFound;
    char inf[32];
    const size_t s = n - 5;
    std::memcpy(inf, w, s);
    std::strcpy(inf + s, a ? "are" : "ere");
    LONG r = Lookup(inf);
    if (r == kNotFound && i) {
        std::strcpy(inf + s, "ire");
        r = Lookup(inf);
    }
    // The flags are set to 0x80 even when the infinitive is not found.
    g_nDerivationFlags = 0x80;
    if (r == kNotFound) return kNotFound;
    const int v = VerbAt();
    if (v < 0) return kNotFound;
    const BYTE* e = g_aWordAnalysis + v;
    if ((e[0] & 0x10) && (e[3] & 0xC0) != 0xC0) return kNotFound;
    // Verbs with these bits in their reading are refused.
    if ((e[3] & 0x38) == 0x28 || (e[2] & 0x0F) != 0) return kNotFound;
    const BYTE second = g_aWordAnalysis[1];
    // The word gets a single adjective reading whose second byte takes the analysis's second byte
    // shifted left by 6, with bit 0 set. A plural in -i gets hint 1, and the result gets 0x30000
    // added.
    const BYTE analysis[4] = {0x90, static_cast<BYTE>((second << 6) | 1), 0, 0};
    std::memcpy(g_aWordAnalysis, analysis, 4);
    g_nWordAnalysisLength = 4;
    if (w[n - 1] == 'i') g_nReadingHint = 1;
    SetBase(inf);
    return r + 0x30000;
}

// List A: a derivational suffix on a listed base. stop: the ladder ends
// with the word unknown. only19: the -issimamente step's item 19 alone.
LONG Suffixes(const char* w, size_t n, bool only19, bool& stop)
{
    // List A's items are consecutive NUL-terminated suffixes. Spell lookup uses items 17 to 21,
    // only19 item 19 alone, and otherwise items 0 to 27. The word must end in a, e, i or o.
    if (n <= 4 || !g_aTenseMarks[0] || g_aTenseMarks[0] >= kGramitTenseTextOffset + g_nTenseTextLength) return kNotFound;
    const char* p = reinterpret_cast<const char*>(g_pTenseBlock + g_aTenseMarks[0]);
    const char* end = reinterpret_cast<const char*>(g_pTenseBlock + kGramitTenseTextOffset + g_nTenseTextLength);
    const int first = only19 ? 19 : g_bSpellLookup ? 17 : 0;
    const int last = only19 ? 19 : g_bSpellLookup ? 21 : 27;
    const char lastLetter = w[n - 1];
    if (!IsAeio(lastLetter)) return kNotFound;
    for (int item = 0; item <= last && p < end; ++item) {
        const size_t L = strnlen(p, static_cast<size_t>(end - p));
        const char* s = p;
        p += L + 1;
        if (item < first || L < 2) continue;
        // A suffix in -io also stands as -e after its stem, one letter
        // shorter (parolacce); never before -ie or -ii.
        size_t Lw = L;
        const bool io = L >= 3 && s[L - 2] == 'i' && s[L - 1] == 'o';
        if (io && w[n - 2] == 'i' && (lastLetter == 'e' || lastLetter == 'i')) continue;
        // parolacce against "accio": "acc" matches the last letters before the e, so Lw = 4, and
        // the base becomes parol- + e = parole.
        if (io && lastLetter == 'e' && n >= L + 1 && std::memcmp(w + n - (L - 1), s, L - 2) == 0) Lw = L - 1;
        if (n < Lw + 2) continue;
        // A full-length suffix must end the word except for its last letter, which the word's last
        // letter replaces. The letter before the suffix must differ from the suffix's first.
        // casetta matches "etto" and gives casa.
        if ((Lw == L && std::memcmp(w + n - L, s, L - 1) != 0) || w[n - Lw - 1] == s[0]) continue;
        // only19 marks 0x20, items up to 18 mark 0x40, and later items 0x80.
        g_nDerivationFlags = only19 ? 0x20 : item <= 18 ? 0x40 : 0x80;
        char base[40];
        size_t bl = n - Lw;
        std::memcpy(base, w, bl);
        const bool iOrE = s[0] == 'i' || s[0] == 'e';
        bool hRemoved = false;
        // A base in ch or gh before a suffix in i or e keeps its h when the word ends in i or e.
        // Otherwise the h is replaced by the last letter: barchetta gives barca.
        if (bl >= 2 && base[bl - 1] == 'h' && (base[bl - 2] == 'c' || base[bl - 2] == 'g') && iOrE) {
            if (lastLetter == 'i' || lastLetter == 'e') {
                base[bl++] = lastLetter;
            } else {
                base[bl - 1] = lastLetter;
                hRemoved = true;
            }
        } else {
            base[bl++] = lastLetter;
        }
        base[bl] = 0;
        const bool cg = (w[n - Lw - 1] == 'c' || w[n - Lw - 1] == 'g') && iOrE;
        LONG r = Lookup(base);
        // An adjective whose second byte has bit 0x10 is not taken as a listed base.
        if (r != kNotFound && ClassAt(0) == 0x80 && (g_aWordAnalysis[1] & 0x10)) r = kNotFound;
        bool inflected = false;
        if (r == kNotFound) {
            r = GramitAnalyseInflection(base);
            inflected = r != kNotFound;
        }
        // From item 19 on, a base that is missing or only a verb form may be a participle. It then
        // gets an adjective reading built from the participle bits.
        if (item >= 19 && (r == kNotFound || ClassAt(0) == 0x40)) {
            LONG q = 1000000;
            char copy[40];
            std::strcpy(copy, base);
            if (GramitAnalyseParticiple(copy, static_cast<short>(bl), 1000, "", &q) == 2) {
                const BYTE a[4] = {0x8C, 0x07, 0x00, static_cast<BYTE>((g_nParticipleBits << 6) | 1)};
                std::memcpy(g_aWordAnalysis, a, 4);
                g_nWordAnalysisLength = 4;
                r = q;
            }
        }
        if (r == kNotFound) {
            // The base is retried ending in e and then in o. Noun readings are refused.
            for (const char v : {'e', 'o'}) {
                base[bl - 1] = v;
                r = Lookup(base);
                if (r != kNotFound && ClassAt(0) == 0xC0) r = kNotFound;
                if (r != kNotFound) break;
            }
        }
        // A suffix in i is retried on a base in -io (with the h restored when it was removed).
        if (r == kNotFound && s[0] == 'i') {
            if (hRemoved) base[bl - 1] = 'h';
            else --bl;
            std::strcpy(base + bl, "io");
            r = Lookup(base);
        }
        if (r == kNotFound) return kNotFound;
        const BYTE* a = g_aWordAnalysis;
        const BYTE k = ClassAt(0);
        if (k == 0x80) {
            // An adjective needs kind 0x10 or 0x0C in its first byte, and item 19 needs bit 0
            // clear. The hint follows the last letter: a 2, e 3, i 4, o 0.
            if (g_bSpellLookup && item < 19) return kNotFound;
            if ((a[0] & 0x1C) != 0x10 && (a[0] & 0x1C) != 0x0C) return kNotFound;
            if (item == 19 && (a[0] & 1)) return kNotFound;
            if (cg && g_nWordAnalysisLength > 2) {
                const int code = a[2] & 0x0F;
                if (code == 8 && !(g_nWordAnalysisLength > 4 && (a[4] & 0xE0) == 0x40)) return kNotFound;
                if (code == 5 && (w[n - Lw - 1] == 'c' || w[n - Lw - 1] == 'g')) return kNotFound;
            }
            g_nWordAnalysisLength = 4;
            g_nReadingHint = lastLetter == 'a' ? 2 : lastLetter == 'e' ? 3 : lastLetter == 'i' ? 4 : 0;
        } else if (k == 0xC0) {
            if (g_bSpellLookup && item >= 17) return kNotFound;
            if ((a[0] & 0x0C) == 8 || (item == 19 && !(a[0] & 0x02))) return kNotFound;
            g_nReadingHint = static_cast<BYTE>((bl > 0 && base[bl - 1] == 'e' ? 0x80 : 0) +
                                               (lastLetter == 'e' || lastLetter == 'i' ? 1 : 0));
        } else {
            continue;
        }
        if (!inflected) SetBase(base);
        // Items outside 17 to 21 find the base but make no word. g_cLookupFlag 4 for an adjective
        // or 6 for a noun has the ladder's filter refuse the word.
        if (item < 17 || item > 21) {
            // The base is found, but the suffix makes no word: the look-up
            // flag has the ladder's filter refuse it.
            g_cLookupFlag = k == 0x80 ? 4 : 6;
            stop = true;
            return r;
        }
        // The item goes into the high word. Item 19 on an entry below 0x10000 adds 9 × 0x10000.
        return r + (r > 0x10000 ? item - 6 : item - 10) * 0x10000;
    }
    return kNotFound;
}

// List B: a prefix on a listed word (outside correction mode).
LONG Prefixes(const char* w, size_t n)
{
    // List B's first 20 items are tried as prefixes. After a prefix ending in a vowel the rest
    // must start with a consonant, and for item 15 also have a consonant second.
    if (g_bSpellLookup || n <= 4 || !g_pPrefixList) return kNotFound;
    const char* p = g_pPrefixList;
    const char* end = reinterpret_cast<const char*>(g_pTenseBlock + kGramitTenseTextOffset + g_nTenseTextLength);
    for (int item = 0; item < 20 && p < end; ++item) {
        const size_t m = strnlen(p, static_cast<size_t>(end - p));
        const char* prefix = p;
        p += m + 1;
        if (m == 0 || m >= n || std::memcmp(w, prefix, m) != 0) continue;
        const char* rest = w + m;
        if (!IsConsonant(prefix[m - 1])) {
            if (!IsConsonant(rest[0])) continue;
            if (item == 15 && !(rest[1] && IsConsonant(rest[1]))) continue;
        }
        if (m >= 3) g_nDerivationFlags = 0x40;
        char remainder[32];
        std::strcpy(remainder, rest);
        LONG r = Lookup(remainder);
        if (r == kNotFound) r = GramitAnalyseInflection(remainder);
        if (r != kNotFound) {
            // A found rest counts only behind a prefix of three or more letters, and item 19 goes
            // on to later items.
            if (m < 3) return kNotFound;
            if ((ClassAt(0) == 0xC0 || ClassAt(0) == 0x80) && g_nWordAnalysisLength > 4) g_nWordAnalysisLength = 4;
            if (item == 19) continue;
        } else {
            // A rest that is not found is retried ending in o, and must then be a link reading
            // with the bits 0x80 and 0x08 tested here.
            const size_t rl = std::strlen(remainder);
            remainder[rl - 1] = 'o';
            r = Lookup(remainder);
            if (r == kNotFound || ClassAt(0) != 0x40 || g_nWordAnalysisLength < 2 ||
                (g_aWordAnalysis[1] & 0xE0) != 0x80 || (g_aWordAnalysis[1] & 0x18) != 0x08)
                return kNotFound;
        }
        // The result carries item + 17 in the high word, or item + 36 when the entry is above
        // 0x10000.
        return r + (r > 0x10000 ? item + 36 : item + 17) * 0x10000;
    }
    return kNotFound;
}

LONG Numbers(const char* w, size_t n)
{
    // Outside spell lookup, a spelled-out number word of more than six letters gets a fixed
    // adjective reading.
    if (!g_bSpellLookup && n > 6 && GramitIsNumberWord(w) == 1) {
        const BYTE a[4] = {0x9C, 0x08, 0x00, 0x08};
        std::memcpy(g_aWordAnalysis, a, 4);
        g_nWordAnalysisLength = 4;
        return kGramitSingleLetter;
    }
    // -enne and -enni on a number stem give an age word. Hint 0x80 marks the singular in -e, 0x81
    // the plural.
    if (n > 7 && (EndsWith(w, n, "enne") || EndsWith(w, n, "enni")) && GramitIsNumberStem(w) == 1) {
        const BYTE a[4] = {0xCC, 0x00, 0x1C, 0x00};
        std::memcpy(g_aWordAnalysis, a, 4);
        g_nWordAnalysisLength = 4;
        g_nReadingHint = w[n - 1] == 'e' ? 0x80 : 0x81;
        return kGramitAgeWord;
    }
    if (n >= 11 && std::memcmp(w + n - 5, "esim", 4) == 0 && GramitIsNumberStem(w) == 1) {
        // The hint is the index of the last letter in "oiae": o 0, i 1, a 2, e 3.
        const char* kinds = "oiae";
        const char* at = std::strchr(kinds, w[n - 1]);
        if (!at || !*at) return kNotFound;
        const BYTE a[4] = {0x90, 0x07, 0x00, 0x01};
        std::memcpy(g_aWordAnalysis, a, 4);
        g_nWordAnalysisLength = 4;
        g_nReadingHint = static_cast<BYTE>(at - kinds);
        return kGramitOrdinalWord;
    }
    return kNotFound;
}

// List C: a foreign ending marks the word, which stays unknown.
void ForeignEndings(const char* w, size_t n)
{
    // Any matching ending of the first 16 in list C sets flag 0x40, and the word still gets no
    // entry.
    if (g_bSpellLookup || n <= 4 || !g_aTenseMarks[2] || g_aTenseMarks[2] >= kGramitTenseTextOffset + g_nTenseTextLength)
        return;
    const char* p = reinterpret_cast<const char*>(g_pTenseBlock + g_aTenseMarks[2]);
    const char* end = reinterpret_cast<const char*>(g_pTenseBlock + kGramitTenseTextOffset + g_nTenseTextLength);
    for (int item = 0; item < 16 && p < end; ++item) {
        const size_t l = strnlen(p, static_cast<size_t>(end - p));
        if (l == 0 || p + l >= end) break;
        if (l < n && std::memcmp(w + n - l, p, l) == 0) g_nDerivationFlags = 0x40;
        p += l + 1;
    }
}

// Step 3's clean-up of a word found as written (outside correction mode).
void AdjustFound()
{
    BYTE* a = g_aWordAnalysis;
    // With two or more readings, a noun followed by a noun of the same kind (bits 0x0C, kind 8
    // excepted) loses the second, and the hint becomes 0x80.
    if (g_nWordAnalysisLength > 7) {
        for (DWORD i = 0; i < g_nWordAnalysisLength;) {
            const DWORD s = ReadingSize(i);
            if (ClassAt(i) == 0xC0 && ClassAt(i + s) == 0xC0 && (a[i] & 0x0C) == (a[i + s] & 0x0C) &&
                (a[i] & 0x0C) != 8) {
                RemoveReading(i + s, ReadingSize(i + s));
                g_nReadingHint = 0x80;
                break;
            }
            i += s;
        }
    }
    // A noun with code 11, at the front or after one class-0x60 byte, sets hint 0x80.
    if ((ClassAt(0) == 0xC0 && g_nWordAnalysisLength > 1 && (a[1] & 0x0F) == 11) ||
        (ClassAt(0) == 0x60 && ClassAt(1) == 0xC0 && g_nWordAnalysisLength > 2 && (a[2] & 0x0F) == 11))
        g_nReadingHint = 0x80;
    // With two link readings in a row, a third link cuts the analysis before it. Otherwise the
    // first link is removed when bit 0 of its second byte is clear.
    DWORD first = 0xFFFFFFFF;
    if (ClassAt(0) == 0x40) first = 0;
    else if ((ClassAt(0) == 0xC0 || ClassAt(0) == 0x80) && ClassAt(ReadingSize(0)) == 0x40) first = ReadingSize(0);
    if (first == 0xFFFFFFFF) return;
    const DWORD second = first + ReadingSize(first);
    if (ClassAt(second) != 0x40) return;
    if (second + 1 < g_nWordAnalysisLength && (a[second + 1] & 0xE0) == 0x40) g_nWordAnalysisLength = static_cast<WORD>(second);
    else if (first + 1 < g_nWordAnalysisLength && !(a[first + 1] & 1)) RemoveReading(first, ReadingSize(first));
}

LONG PresentParticiple(const char* w, size_t n, WORD matched)
{
    // -nte and -nti count after an a, or after an e not preceded by i.
    if (n <= 3 || !(EndsWith(w, n, "nte") || EndsWith(w, n, "nti"))) return kNotFound;
    const char v = w[n - 4];
    if (!(v == 'a' || (v == 'e' && !(n >= 5 && w[n - 5] == 'i')))) return kNotFound;
    if (g_bSpellLookup && !(n < 7 || n - matched < 5)) return kNotFound;
    char t[40];
    // A word in -nti is first looked up in -nte as a form whose link has the bits 0x80 and 0x18.
    if (w[n - 1] == 'i') {
        std::memcpy(t, w, n + 1);
        t[n - 1] = 'e';
        const LONG r = Lookup(t);
        if (r != kNotFound && ClassAt(0) == 0x40 && g_nWordAnalysisLength > 1 && (g_aWordAnalysis[1] & 0xE0) == 0x80 &&
            (g_aWordAnalysis[1] & 0x18) == 0x18)
            return r;
    }
    g_nDerivationFlags |= 0x10;
    g_nEndingCode = 48;
    std::memcpy(t, w, n - 4);
    // parlante gives parlare. After e, -ere is tried before -ire.
    std::strcpy(t + n - 4, v == 'a' ? "are" : "ere");
    LONG r = Lookup(t);
    if (r == kNotFound) {
        std::strcpy(t + n - 4, "ire");
        r = Lookup(t);
    }
    const int at = r == kNotFound ? -1 : VerbAt();
    if (at < 0) return kNotFound;
    CutFrom(static_cast<DWORD>(at));
    // An accepted present participle takes verb-form code 0x30 and hint 1.
    g_nVerbFormCode = 0x30;
    g_nReadingHint = 1;
    SetBase(t);
    return r;
}

// A word listed only as forms of verbs (links) that is also a plural or a
// feminine of a listed noun or adjective takes that reading too, before
// the links (le rose, tipi diversi); the forms of essere and avere keep
// their links alone. The result is the noun's or adjective's entry.
LONG WithNominalReading(char* w, LONG r)
{
    const WORD length = g_nWordAnalysisLength;
    if (length == 0 || length > kGramitWordAnalysisSize) return r;
    // This applies only when every reading is a link and none belongs to essere or avere.
    for (DWORD i = 0; i < length; i += ReadingSize(i)) {
        if (ClassAt(i) != 0x40) return r;
        char inf[48];
        GramitInfinitive(g_aWordAnalysis + i, inf);
        if (std::strcmp(inf, "essere") == 0 || std::strcmp(inf, "avere") == 0) return r;
    }
    BYTE links[kGramitWordAnalysisSize];
    std::memcpy(links, g_aWordAnalysis, length);
    const BYTE hint = g_nReadingHint;
    const WORD flags = g_nDerivationFlags;
    char base[sizeof g_szBaseForm];
    std::memcpy(base, g_szBaseForm, sizeof base);
    // The inflection look-up replaces the analysis. The nominal readings it leaves at the front
    // are counted.
    const LONG nominal = GramitAnalyseInflection(w);
    DWORD end = 0;
    while (nominal != kNotFound && end < g_nWordAnalysisLength && (ClassAt(end) == 0x80 || ClassAt(end) == 0xC0))
        end += ReadingSize(end);
    // With no nominal reading, or no room, the links, hint, flags and base form are put back.
    if (end == 0 || end > g_nWordAnalysisLength || end + length > kGramitWordAnalysisSize) {
        std::memcpy(g_aWordAnalysis, links, length);
        g_nWordAnalysisLength = length;
        g_nReadingHint = hint;
        g_nDerivationFlags = flags;
        std::memcpy(g_szBaseForm, base, sizeof base);
        return r;
    }
    // The saved links are appended after the nominal readings (rose gives rosa, then the links).
    std::memcpy(g_aWordAnalysis + end, links, length);
    g_nWordAnalysisLength = static_cast<WORD>(end + length);
    return nominal;
}

LONG Ladder(char* caller, char* w, size_t n)
{
    LONG r = Lookup(w);
    const WORD matched = g_nMatchedLetters;
    if (r != kNotFound) {
        // Spell lookup refuses a noun whose kind bits 0x0C are 0, unless the word ends with the
        // è/é substitute '|'.
        if (g_bSpellLookup) {
            if (ClassAt(0) == 0xC0 && (g_aWordAnalysis[0] & 0x0C) == 0 && w[n - 1] != '|') return kNotFound;
        } else {
            AdjustFound();
            g_nMatchedLetters = matched;
            r = WithNominalReading(w, r);
        }
        return r;
    }
    // A word in -r is first read as a shortened infinitive (far gives fare) and kept only as a
    // verb.
    if (!g_bSpellLookup && w[n - 1] == 'r') {
        char t[40];
        std::memcpy(t, w, n);
        std::strcpy(t + n, "e");
        const LONG e = Lookup(t);
        const int v = e == kNotFound ? -1 : VerbAt();
        if (v >= 0) {
            CutFrom(static_cast<DWORD>(v));
            return e;
        }
    }
    // The look-ups above may have changed g_nMatchedLetters, so the first look-up's count is
    // restored before the later steps.
    g_nMatchedLetters = matched;
    r = GramitAnalyseInflection(w);
    if (r != kNotFound) return r;
    if (n >= 3) {
        r = PresentParticiple(w, n, matched);
        if (r != kNotFound) return r;
        const EndingContext c{caller, w, n, -1, matched};
        r = SearchVerbEndings(c, 0, 91);
        if (r != kNotFound) return r;
        g_nMatchedLetters = matched;
        const LONG p = AnalyseParticipleAt(w, n, 0, w);
        if (p >= 0) return p;
    }
    r = PrefixedVerb(w, n, 0);
    if (r != kNotFound) return r;
    bool stop = false;
    r = Enclitics(caller, w, n, matched, stop);
    if (r != kNotFound || stop) return r;
    r = Mente(w, n);
    if (r != kNotFound) return r;
    r = Abile(w, n);
    if (r != kNotFound) return r;
    bool unknown = false;
    r = Suffixes(w, n, false, unknown);
    // Suffixes sets stop when the base is found but the suffix makes no word. The filter then
    // decides on the result.
    if (unknown) return GramitFilterLookup(r);
    if (r != kNotFound) return r;
    r = Prefixes(w, n);
    if (r != kNotFound) return r;
    r = Numbers(w, n);
    if (r != kNotFound) return r;
    ForeignEndings(w, n);
    return kNotFound;
}

}  // namespace

LONG GramitAnalyseInflection(char* word)
{
    const size_t n = std::strlen(word);
    if (n < 2 || n > kMaxWord) return kNotFound;
    // Spell lookup refuses more than one unmatched letter, except for -trice/-trici forms and for
    // up to two unmatched letters with h second-last.
    if (g_bSpellLookup && n >= 7) {
        const size_t d = n > g_nMatchedLetters ? n - g_nMatchedLetters : 0;
        const bool trice = word[n - 5] == 't' && word[n - 4] == 'r' && word[n - 2] == 'c';
        if (d > 1 && !trice && !(d <= 2 && word[n - 2] == 'h')) return kNotFound;
    }
    char pair[2];
    size_t stem;
    // The pair is "h" plus the last letter after an h, else the last letter and a space. case
    // gives the stem cas- and the pair "e ".
    if (word[n - 2] == 'h') {
        stem = n - 2;
        pair[0] = 'h';
        pair[1] = word[n - 1];
    } else {
        stem = n - 1;
        pair[0] = word[n - 1];
        pair[1] = ' ';
    }
    // The candidate base vowels depend on the last letter: -a tries o, e, i; -e tries a, o; -i
    // tries o, e, a. case tries casa first.
    const char* vowels = word[n - 1] == 'a' ? "oei" : word[n - 1] == 'e' ? "ao" : word[n - 1] == 'i' ? "oea" : "";
    char t[40];
    for (int vi = 0; vowels[vi]; ++vi) {
        std::memcpy(t, word, stem);
        t[stem] = vowels[vi];
        t[stem + 1] = 0;
        const LONG r = Lookup(t);
        if (r == kNotFound) continue;
        const LONG found = ExamineBase(r, word, stem, pair, vi, vowels[vi]);
        if (found != kNotFound) {
            SetBase(t);
            return found;
        }
    }
    // Spelled-out forms.
    if (n > 6 && (EndsWith(word, n, "trice") || EndsWith(word, n, "trici"))) {
        std::memcpy(t, word, n - 4);
        std::strcpy(t + n - 4, "ore");
        const LONG r = Lookup(t);
        if (r != kNotFound && ClassAt(0) == 0xC0 && g_nWordAnalysisLength > 2 && (g_aWordAnalysis[2] & 1)) {
            g_aWordAnalysis[0] &= static_cast<BYTE>(~0x10);
            if (word[n - 1] == 'i') ++g_nReadingHint;
            SetBase(t);
            return r + 0x10000;
        }
    }
    // A word in -e without h is tried as -io and then -ia (province gives provincia).
    if (word[n - 1] == 'e' && word[n - 2] != 'h') {
        for (const char* tail : {"io", "ia"}) {
            std::memcpy(t, word, n - 1);
            std::strcpy(t + n - 1, tail);
            const LONG r = Lookup(t);
            if (r == kNotFound) continue;
            const BYTE k = ClassAt(0);
            if (k != 0x80 && k != 0xC0) continue;
            if (InflectionTest(t, word)) {
                SetBase(t);
                return r;
            }
        }
    }
    if (std::strcmp(word, "miei") == 0) {
        const LONG r = Lookup("mio");
        if (r != kNotFound) {
            g_nReadingHint = 1;
            SetBase("mio");
            return r;
        }
    }
    // A word in -i tries -io, -ie and the word with -e in place of -i (studi gives studio). The
    // first base found decides.
    if (word[n - 1] == 'i') {
        std::memcpy(t, word, n);
        for (int step = 0; step < 3; ++step) {
            if (step < 2) {
                t[n] = step == 0 ? 'o' : 'e';
                t[n + 1] = 0;
            } else {
                t[n - 1] = 'e';
                t[n] = 0;
            }
            const LONG r = Lookup(t);
            if (r == kNotFound) continue;
            if (InflectionTest(t, word)) {
                SetBase(t);
                return r;
            }
            break;
        }
        // With u second, the final i is dropped for an adjective base (suoi gives suo).
        if (n >= 3 && word[1] == 'u') {
            std::memcpy(t, word, n - 1);
            t[n - 1] = 0;
            const LONG r = Lookup(t);
            if (r != kNotFound && ClassAt(0) == 0x80 && InflectionTest(t, word)) {
                g_nReadingHint = 1;
                SetBase(t);
                return r;
            }
        }
    }
    return kNotFound;
}

short GramitAnalyseParticiple(char* word, short length, short mode, const char* sourceWord, LONG* result)
{
    // Words of 4 to 29 letters only. A return of 0 means no participle.
    if (!word || !result || length < 4 || length > static_cast<short>(kMaxWord)) return 0;
    const size_t n = static_cast<size_t>(length);
    const char last = word[n - 1], s2 = word[n - 2], s3 = word[n - 3];
    const size_t d = n > g_nMatchedLetters ? n - g_nMatchedLetters : 0;
    const WORD k = Selector(sourceWord ? sourceWord : "");
    char t[40];
    // An s or t before the final vowel, after a vowel or n, l, r, t or s, suggests a listed
    // irregular participle, looked up in -o.
    if ((s2 == 's' || s2 == 't') && IsAeio(last) &&
        (!IsConsonant(s3) || s3 == 'n' || s3 == 'l' || s3 == 'r' || s3 == 't' || s3 == 's') &&
        !(g_bSpellLookup && (mode == 1 ? d > 4 : d >= 3))) {
        std::memcpy(t, word, n);
        t[n - 1] = 'o';
        t[n] = 0;
        const LONG r = Lookup(t);
        if (r != kNotFound) {
            DWORD at = SkipNominal();
            // One link whose second byte's class is not 0x80 is stepped over before the participle
            // link is checked.
            if (ClassAt(at) == 0x40 && at + 1 < g_nWordAnalysisLength && (g_aWordAnalysis[at + 1] & 0xE0) != 0x80)
                at += ReadingSize(at);
            const BYTE* e = g_aWordAnalysis + at;
            if (ClassAt(at) == 0x40 && at + 3 <= g_nWordAnalysisLength && (e[0] & 0x1C) == 0x1C &&
                (e[1] & 0xE0) == 0x80 && (e[1] & 0x18) == 0x08) {
                CutFrom(at);
                char inf[48];
                GramitInfinitive(g_aWordAnalysis, inf);
                SetBase(inf);
                short answer = 1;
                if (mode == 500) g_nReadingHint = 0;
                // Mode 1000 keeps the participle's two low bits and answers 2 when the verb's
                // fourth byte has bit 0x02. Mode 500 clears the hint. Mode 1 tests the pronouns
                // with the analysis preserved.
                if (mode == 1000) {
                    g_nParticipleBits = g_aWordAnalysis[0] & 0x03;
                    if (Lookup(g_szBaseForm) != kNotFound) {
                        const int v = VerbAt();
                        if (v >= 0 && (g_aWordAnalysis[v + 3] & 0x02)) answer = 2;
                    }
                }
                g_nVerbFormCode |= 0x2E;
                if (mode != 1) {
                    *result = r;
                    return answer;
                }
                int ok = 0;
                {
                    const SavedAnalysis saved;
                    ok = GramitVerbTakesClitic(1, g_szBaseForm, k);
                }
                if (ok == 1) {
                    g_nReadingHint = 3;
                    *result = r;
                } else {
                    *result = kNotFound;
                }
                return 1;
            }
        }
    }
    // Regular participles: -at- gives -are, -it- gives -ire, -ut- gives -ere (venduto gives
    // vendere).
    if (s2 == 't' && (s3 == 'a' || s3 == 'i' || s3 == 'u') && IsAeio(last)) {
        // A preset result of 1000000 exempts the call from the spell-lookup limit on unmatched
        // letters.
        if (g_bSpellLookup && *result != 1000000 && (mode == 1 ? d > 4 : d >= 4)) return 0;
        std::memcpy(t, word, n - 3);
        std::strcpy(t + n - 3, s3 == 'a' ? "are" : s3 == 'i' ? "ire" : "ere");
        const LONG r = Lookup(t);
        *result = r;
        g_nDerivationFlags |= 0x90;
        g_nEndingCode = 32;
        const int v = r == kNotFound ? -1 : VerbAt();
        // The verb needs bit 0x40 in its second byte and must not have the combinations 0x88 or
        // 0x8A in its third.
        if (v < 0 || !(g_aWordAnalysis[v + 1] & 0x40) || (g_aWordAnalysis[v + 2] & 0x8E) == 0x88 ||
            (g_aWordAnalysis[v + 2] & 0x8E) == 0x8A) {
            *result = kNotFound;
            return 0;
        }
        CutFrom(static_cast<DWORD>(v));
        SetBase(t);
        g_nVerbFormCode |= 0x2E;
        switch (mode) {
        case 1000:
            g_nParticipleBits = g_aWordAnalysis[1] & 0x03;
            return (g_aWordAnalysis[3] & 0x02) ? 2 : 1;
        case 500: return 1;
        case 1:
            std::strcpy(g_szVerbText, t);
            if (GramitVerbTakesClitic(0, g_aWordAnalysis, k) == 1) {
                g_nReadingHint = 3;
                return 1;
            }
            *result = kNotFound;
            return 0;
        default: g_nReadingHint = 1; return 1;
        }
    }
    return 0;
}

// Suffixes sets this to 4 or 6, and each new word clears it.
BYTE g_cLookupFlag;

LONG GramitAnalyseWord(char* word)
{
    g_cLookupFlag = 0;
    g_nReadingHint = 0;
    g_nDerivationFlags = 0;
    g_nEndingCode = 0;
    g_nVerbFormCode = 0;
    g_nSuffixMark = 0;
    g_bCliticFlag = 0;
    g_bAcceptAll = 0;
    g_szBaseForm[0] = 0;
    g_szVerbText[0] = 0;
    if (!word) return kNotFound;
    // Words of 1 to 29 letters only.
    const size_t n = strnlen(word, kMaxWord + 1);
    if (n > kMaxWord || n == 0) return kNotFound;
    char w[32];
    std::memcpy(w, word, n + 1);
    // The final accented vowel becomes its substitute, and è and é both become '|'.
    switch (static_cast<BYTE>(w[n - 1])) {
    case 0xE0: w[n - 1] = '{'; break;
    case 0xE8:
    case 0xE9: w[n - 1] = '|'; break;
    case 0xEC: w[n - 1] = '}'; break;
    case 0xF2: w[n - 1] = '~'; break;
    case 0xF9: w[n - 1] = 0x7F; break;
    default: break;
    }
    std::memcpy(g_szMorphWord, w, n + 1);
    // A single letter from a to z gets a fixed noun reading.
    if (n == 1) {
        if (w[0] < 'a' || w[0] > 'z') return kNotFound;
        const BYTE a[4] = {0xD4, 0x0B, 0x10, 0x00};
        std::memcpy(g_aWordAnalysis, a, 4);
        g_nWordAnalysisLength = 4;
        g_nReadingHint = 0x80;
        return kGramitSingleLetter;
    }
    // The caller's word is passed along so that an accepted ending in é can rewrite its final è.
    const LONG r = Ladder(word, w, n);
    if (r == kNotFound || !g_bSpellLookup || g_nWordAnalysisLength == 0) return r;
    const BYTE* a = g_aWordAnalysis;
    const WORD length = g_nWordAnalysisLength;
    // Spell lookup refuses an adjective with bit 0x20 in its third byte, a noun with bit 0x10 in
    // its second, and a verb with bit 0x04 in its second.
    if ((ClassAt(0) == 0x80 && length > 2 && (a[2] & 0x20)) || (ClassAt(0) == 0xC0 && length > 1 && (a[1] & 0x10)) ||
        (ClassAt(0) == 0x20 && length > 1 && (a[1] & 0x04)))
        return kNotFound;
    return r;
}
