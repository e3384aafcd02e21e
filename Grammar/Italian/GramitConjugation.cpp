/*
 * Builds Italian verb forms for a lemma. GramitVerbForm looks the lemma up and follows derived
 * verbs to their base while keeping the prefix. It sets the shared stem, prefix, flags and
 * auxiliary, and reads the irregular tables from the attributes data. It then hands the verb to
 * BuildForm, which takes a form from a table or composes stem plus regular ending, with an
 * auxiliary and past participle for compound tenses. Endings, auxiliaries and pronouns come from
 * six '|'-separated string lists held under a use count, and Item gives null while no user holds
 * them. GramitTenseTable reuses the verb left by the last GramitVerbForm, so it must follow one
 * and needs the lists loaded by its caller.
 */
#include "GramitConjugation.h"

#include <cstring>

#include "GramitLookup.h"
#include "GramitServices.h"
#include "GramitState.h"

namespace {

constexpr int kLists = 6;  // pronouns, essere, avere, three conjugations
constexpr int kMaxItems = 64;
// Bytes of text per list; two resource strings may be appended into one list.
constexpr DWORD kListText = 520;
// Bytes of a verb table read; FindInTable never reads past them.
constexpr DWORD kTableRead = 550;
// Derivation steps followed before a lemma is given up.
constexpr int kMaxDerivations = 8;
// The longest lemma or name accepted, leaving room for the NUL in 32-byte buffers.
constexpr size_t kMaxLemma = 31;
constexpr char kMissing[] = "(mancante)";
// The first item of each mood; the end of the last.
constexpr int kMoodBase[8] = {0, 24, 36, 42, 44, 46, 48, 50};

// Use count of the lists: GramitLoadVerbLists loads the data when it goes from 0 to 1, and
// GramitFreeVerbLists frees it when it drops back to 0.
int s_nListUsers;
char* s_pListText;
// Pointers into s_pListText, valid while the use count is above 0.
const char* s_aItems[kLists][kMaxItems];
int s_aItemCount[kLists];

enum Mood { kIndicative, kSubjunctive, kConditional, kImperative, kInfinitive, kParticiple, kGerund };

// The item of a mood index, tense index and person; -1 outside the mood.
int ItemIndex(int mood, int tense, int person)
{
    if (mood < 0 || mood > 6 || tense < 0 || person < 0 || tense > 100) return -1;
    // Finite moods hold six persons per tense, the others one item per tense. Example: indicative
    // tense 2, person 3 is 0 + 12 + 3 = 15. Imperative person 2 gives 44, the first infinitive
    // item, so it is refused.
    const int at = kMoodBase[mood] + (mood < 4 ? tense * 6 + person : tense);
    return at < kMoodBase[mood + 1] ? at : -1;
}

const char* Item(int list, int at)
{
    return s_nListUsers > 0 && at >= 0 && at < s_aItemCount[list] ? s_aItems[list][at] : nullptr;
}

// The key of a form in a table of irregular forms.
BYTE TableKey(int mood, int tense, int person)
{
    // The top three bits hold the mood, two bits the tense (only 0, 1 and 2 or 5; all others 0),
    // and the low three the person counted down from 7. The imperative uses 6 for person 0 and 3
    // otherwise. Example: indicative present, person 0 is 0xE0 + 0x18 + 7 = 0xFF; the past
    // participle (mood 5, tense 5) is 0x8F. Forms 6 and 7 get person bits 1 and 0.
    static const BYTE kMoodBits[7] = {0xE0, 0xC0, 0xA0, 0x40, 0x00, 0x80, 0x60};
    BYTE tenseBits = 0;
    if (tense == 0) tenseBits = 0x18;
    else if (tense == 1) tenseBits = 0x10;
    else if (tense == 2 || tense == 5) tenseBits = 0x08;
    BYTE personBits = 7;
    if (mood == kImperative) personBits = person == 0 ? 6 : 3;
    else if (mood <= kConditional) personBits = static_cast<BYTE>((7 - person) & 7);
    return static_cast<BYTE>(kMoodBits[mood] + tenseBits + personBits);
}

// The form of key in a table (entries: key, letter count, 5-bit letters;
// ended by a key 0) into out (at least 32 bytes); false when absent.
bool FindInTable(const BYTE* table, BYTE key, char* out)
{
    static const char kAccented[] = "\xE0\xE8\xEC\xF2\xF9";
    if (!table) return false;
    // An entry is two header bytes plus ceil(5n/8) packed bytes; an entry running past 550 bytes
    // ends the search with false.
    for (DWORD at = 0; at + 2 <= kTableRead && table[at];) {
        const int n = table[at + 1];
        const DWORD bytes = (5u * static_cast<DWORD>(n) + 7u) / 8u;
        if (at + 2 + bytes > kTableRead) return false;
        if (table[at] == key && n > 0 && n < 32) {
            const BYTE* packed = table + at + 2;
            int length = 0;
            for (int i = 0; i < n; ++i) {
                const int bit = 5 * i;
                // Letters are 5-bit codes read from the most significant bit; a code starting past
                // bit 3 of a byte spans into the next byte. Example: letter 1 starts at bit 5, so
                // two bytes are joined and shifted right by 6.
                const unsigned pair = unsigned{packed[bit / 8]} << 8 | (bit % 8 > 3 ? packed[bit / 8 + 1] : 0u);
                const int code = static_cast<int>((pair >> (11 - bit % 8)) & 31);
                if (code == 0) break;
                // Codes 1-26 are a-z, codes 27-31 index kAccented, and code 0 ends the word early.
                out[length++] = code <= 26 ? static_cast<char>('a' + code - 1) : kAccented[code - 27];
            }
            out[length] = 0;
            if (length >= 2 && out[length - 1] == '\xE8') out[length - 1] = '\xE9';
            return true;
        }
        at += 2 + bytes;
    }
    return false;
}

// 1 from the derived table, 2 from the table, 0 when neither has the key.
int FindForm(const BYTE* table, const BYTE* derivedTable, int mood, int tense, int person, char* out)
{
    const BYTE key = TableKey(mood, tense, person);
    // The derived verb's own table is tried before the base verb's; a zero first byte means the
    // table is empty.
    if (derivedTable && derivedTable[0] && FindInTable(derivedTable, key, out)) return 1;
    return FindInTable(table, key, out) ? 2 : 0;
}

// Reads a verb's table: 550 bytes of ATTRIBUT.TXT at offset (what lies past
// its end reads as 0).
void ReadTable(DWORD offset, BYTE* table)
{
    // The zero fill also leaves an empty table when offset lies past the data.
    std::memset(table, 0, kGramitVerbTableSize);
    if (offset >= g_nAttributesLength || !g_pAttributes) return;
    const DWORD n = g_nAttributesLength - offset < kTableRead ? g_nAttributesLength - offset : kTableRead;
    std::memcpy(table, g_pAttributes + offset, n);
}

// The verb entry of the current analysis, its fixed size and its name
// (empty when it has none); null when there is none.
const BYTE* VerbEntry(DWORD& fixed, char* name)
{
    const BYTE* a = g_aWordAnalysis;
    const DWORD n = g_nWordAnalysisLength;
    // The item class is the top three bits of an item's first byte; reading past the analysis
    // gives 0xFF, which matches no class.
    const auto cls = [a, n](DWORD i) { return i < n ? a[i] & 0xE0 : 0xFF; };
    DWORD at = n;
    // The verb item (class 0x20) is taken first. Failing that, it is taken after a leading
    // four-byte 0x80 item, or after an optional 0x80 item and a 0xC0 item of six bytes (bit 0 set)
    // or four.
    if (cls(0) == 0x20) at = 0;
    else if (cls(0) == 0x80 && cls(4) == 0x20) at = 4;
    else {
        DWORD i = cls(0) == 0x80 ? 4 : 0;
        if (cls(i) == 0xC0) i += (a[i] & 1) ? 6 : 4;
        if (cls(i) == 0x20) at = i;
    }
    if (at + 2 > n) return nullptr;
    // Bit 0x40 of byte 1 marks the short four-byte entry, which has no table offset.
    fixed = (a[at + 1] & 0x40) ? 4 : 8;
    if (at + fixed > n) return nullptr;
    name[0] = 0;
    // A name of 32 characters or more stops the copy before its NUL and so is rejected as well.
    if (a[at + 1] & 0x38) {
        DWORD i = at + fixed, k = 0;
        while (i < n && a[i] && k < kMaxLemma) name[k++] = static_cast<char>(a[i++]);
        if (i >= n || a[i]) return nullptr;  // a name without its NUL
        name[k] = 0;
    }
    return a + at;
}

// Appends only when all of more fits with its NUL; otherwise text is left unchanged, never
// truncated.
void Append(char* text, size_t room, const char* more)
{
    const size_t n = std::strlen(text), m = std::strlen(more);
    if (n + m < room) std::memcpy(text + n, more, m + 1);
}

bool IsCG(char c) { return c == 'c' || c == 'g'; }

// What a form needs of the verb besides g_szStem and g_szPrefix.
struct Verb {
    // 0, 1 or 2, taken from the infinitive's ending in GramitVerbForm.
    int conjugation = 0;
    bool stemI = false;
    bool irregular = false;
    bool essere = false;
    // The letter from DefectClass, 0 for a verb lacking nothing; BuildForm maps each letter to the
    // forms it lacks.
    char defect = 0;
    // Borrowed tables, either the shared buffers or a caller's; the struct does not own them.
    const BYTE* table = nullptr;
    const BYTE* derivedTable = nullptr;
};

// The last verb conjugated: its infinitive (the base verb of a derived one).
char s_szVerb[32];

// prefix + stem + the spelling adjustments + the regular ending of the
// form number; false when the mood has no such item.
bool RegularForm(const Verb& v, int mood, int tense, int form, char* out, size_t room)
{
    // Null when the lists are not loaded or the mood has no such item.
    const char* ending = GramitRegularEnding(v.conjugation, mood, tense, form);
    if (!ending) return false;
    char text[64];
    std::strcpy(text, g_szStem);
    size_t n = std::strlen(text);
    const char e = ending[0];
    const bool eOrI = e == 'e' || e == 'i';
    // First conjugation: c or g before an ending in e or i takes h (cerc + i gives cerchi). With
    // the stem-i flag, a stem ending in ci or gi drops its i, so mangi before an ending in e
    // becomes mang.
    if (v.conjugation == 0 && n >= 1) {
        const char s = text[n - 1], s2 = n > 1 ? text[n - 2] : 0;
        if (IsCG(s) && eOrI) text[n++] = 'h', text[n] = 0;
        else if (IsCG(s2) && s == 'i' && eOrI && v.stemI) text[--n] = 0;
    }
    // Persons 1, 2, 3 and 6 of both presents: the subjunctive's first three
    // share form number 6.
    if (v.conjugation == 2 && v.stemI &&
        (((mood == kIndicative || mood == kSubjunctive) && tense == 0 &&
          (form == 0 || form == 1 || form == 2 || form == 5 || (mood == kSubjunctive && form == 6))) ||
         (mood == kImperative && form == 0))) {
        // Example: a stem fin becomes finisc before the ending.
        std::strcpy(text + n, "isc");
        n += 3;
    }
    // In the finite moods a stem i meets an ending i only once. With the stem-i flag, studi before
    // the ending i loses its i under the first test. Otherwise any stem i before a longer ending
    // in i goes, except in the present subjunctive's form 5 when the flag is clear.
    if (mood <= kConditional) {
        const size_t stem = std::strlen(g_szStem);
        if (v.conjugation == 0 && v.stemI && stem > 1 && !IsCG(g_szStem[stem - 2]) && n > 0 && text[n - 1] == 'i' &&
            e == 'i')
            text[--n] = 0;
        if (e == 'i' && ending[1] && n > 0 && text[n - 1] == 'i' &&
            !(mood == kSubjunctive && tense == 0 && form == 5 && !v.stemI))
            text[--n] = 0;
    }
    // The whole form goes after whatever out already holds, such as an auxiliary and blank.
    Append(out, room, g_szPrefix);
    Append(out, room, text);
    Append(out, room, ending);
    return true;
}

// The past participle (prefix, then the table's or the regular form).
bool PastParticiple(const Verb& v, char* out, size_t room)
{
    char form[32];
    // Tables key the past participle as tense 5, while the ending lists hold it at participle
    // tense 1.
    const int found = v.irregular ? FindForm(v.table, v.derivedTable, kParticiple, 5, 0, form) : 0;
    // A form from the derived table is used whole, with no prefix added.
    if (found == 1) {
        Append(out, room, form);
        return true;
    }
    Append(out, room, g_szPrefix);
    if (found == 2) {
        Append(out, room, form);
        return true;
    }
    const char* ending = GramitRegularEnding(v.conjugation, kParticiple, 1, 0);
    if (!ending) return false;
    Append(out, room, g_szStem);
    Append(out, room, ending);
    return true;
}

// A simple form: the table's for an irregular verb (a derived verb's own
// form whole, the base verb's after the prefix), else the regular one;
// false when the verb lacks it.
bool SimpleForm(const Verb& v, int mood, int tense, int form, char* out, size_t room)
{
    char found[32];
    const int where = v.irregular ? FindForm(v.table, v.derivedTable, mood, tense, form, found) : 0;
    if (where) {
        if (where == 2) Append(out, room, g_szPrefix);
        Append(out, room, found);
        return true;
    }
    // A verb of defect 's' has only its table forms.
    if (v.defect == 's') return false;
    return RegularForm(v, mood, tense, form, out, room);
}

// The form of a mood index, tense index and person 0-5 after text (the
// auxiliary and a blank first for a compound tense); false when the verb
// lacks it.
bool BuildForm(const Verb& v, const char* verb, int mi, int ti, int p, char* text, size_t room)
{
    const bool essere = v.essere;
    const bool compound = ti >= 5;
    bool missing = false;
    // Defect letters: 'p' and 'z' lack compound tenses; 's' has them only when its table holds a
    // past participle; 'i' and 'q' lack the imperative; 't' lacks the participle of tense 0; 'z'
    // lacks the indicative of tense 2; 'q' lacks tense 0 of indicative and subjunctive.
    if (mi < 0 || mi > 6) missing = true;
    else if ((v.defect == 'p' || v.defect == 'z') && compound) missing = true;
    else if (v.defect == 's' && compound) {
        char participle[32];
        missing = !FindForm(v.table, v.derivedTable, kParticiple, 5, 0, participle);
    } else if ((v.defect == 'i' || v.defect == 'q') && mi == kImperative) missing = true;
    else if (v.defect == 't' && mi == kParticiple && ti == 0) missing = true;
    else if (v.defect == 'z' && mi == kIndicative && ti == 2) missing = true;
    else if (v.defect == 'q' && ti == 0 && (mi == kIndicative || mi == kSubjunctive)) missing = true;

    if (missing) {
    } else if (mi == kInfinitive && ti == 0) {
        Append(text, room, g_szPrefix);
        Append(text, room, verb);
    } else if (mi == kImperative) {
        missing = !SimpleForm(v, mi, ti, p, text, room);
    } else if (mi <= kConditional && !compound) {
        int form = p;
        // Subjunctive tense 0's first three persons share form 6, and tense 1's first two share
        // form 7. GramitRegularEnding reads both as person 0, while the table keys keep them
        // apart.
        if (mi == kSubjunctive && ti == 0 && p < 3) form = 6;
        if (mi == kSubjunctive && ti == 1 && p < 2) form = 7;
        if (v.defect == 's' && mi == kSubjunctive && p == 2) form = 2;
        missing = !SimpleForm(v, mi, ti, form, text, room);
    } else if (mi <= kConditional) {
        // Compound finite tenses index the auxiliary with the simple tense ti - 5.
        const char* auxiliary = GramitAuxiliaryForm(essere, mi, ti - 5, p);
        if (!auxiliary) {
            missing = true;
        } else {
            Append(text, room, auxiliary);
            Append(text, room, " ");
            missing = !PastParticiple(v, text, room);
            // With essere and a plural person, the participle's last letter becomes i (andato
            // gives andati).
            if (!missing && essere && p > 2) text[std::strlen(text) - 1] = 'i';
        }
    } else if (!compound) {
        missing = !SimpleForm(v, mi, ti, 0, text, room) || (v.defect == 't' && mi == kParticiple && ti == 0);
    } else {
        // A compound participle gets no auxiliary; other compound non-finite forms take the
        // auxiliary's person-0 item.
        const char* auxiliary = mi == kParticiple ? "" : GramitAuxiliaryForm(essere, mi, ti - 5, 0);
        if (!auxiliary || ItemIndex(mi, ti - 5, 0) < 0) {
            missing = true;
        } else {
            Append(text, room, auxiliary);
            if (*auxiliary) Append(text, room, " ");
            missing = !PastParticiple(v, text, room);
        }
    }
    return !missing;
}

char DefectClass(BYTE third)
{
    // Bits 1-3 of the byte select the letter, so odd indexes are never reached.
    static const char kDefects[16] = {0, 0, 0, 0, 'q', 0, 't', 0, 'z', 0, 'p', 0, 'i', 0, 's', 0};
    return kDefects[third & 0x0E];
}

// Copied by GramitTenseTable, which overrides its tables, conjugation and defect.
Verb s_lastVerb;

}  // namespace

int GramitMoodIndex(int mood)
{
    // Mood letters I, C, N, M, F, P, G map to indexes 0-6 in the Mood order, and any other value
    // passes through unchanged. Example: 'N' gives 2.
    static const char kLetters[] = "ICNMFPG";
    const char* at = mood > 0 && mood < 256 ? std::strchr(kLetters, mood) : nullptr;
    return at ? static_cast<int>(at - kLetters) : mood;
}

int GramitMoodLetter(int index) { return index >= 0 && index < 7 ? "ICNMFPG"[index] : index; }

int GramitTenseIndex(int code)
{
    // An odd code is the compound of the even code below it, at index + 5. Codes 0, 2, 4, 6 give
    // 0, 2, 1, 3, and codes 1, 3, 5, 7 give 5, 7, 6, 8. Values outside 0-7 pass through.
    static const int kIndex[8] = {0, 5, 2, 7, 1, 6, 3, 8};
    return code >= 0 && code < 8 ? kIndex[code] : code;
}

int GramitTenseCode(int index)
{
    // The inverse of GramitTenseIndex; index 4 has no code and, like out-of-range values, passes
    // through.
    static const int kCode[9] = {0, 4, 2, 6, -1, 1, 5, 3, 7};
    return index >= 0 && index < 9 && index != 4 ? kCode[index] : index;
}

int GramitLoadVerbLists()
{
    // Nested loads only raise the count; the data is loaded once.
    if (s_nListUsers > 0) {
        ++s_nListUsers;
        return 1;
    }
    s_pListText = static_cast<char*>(GramitHeapAlloc(kLists * kListText));
    g_pVerbTable = static_cast<BYTE*>(GramitHeapAlloc(kGramitVerbTableSize));
    g_pDerivedTable = static_cast<BYTE*>(GramitHeapAlloc(kGramitVerbTableSize));
    // On any allocation failure, all three buffers are released and the count stays 0.
    if (!s_pListText || !g_pVerbTable || !g_pDerivedTable) {
        GramitHeapFree(s_pListText);
        GramitHeapFree(g_pVerbTable);
        GramitHeapFree(g_pDerivedTable);
        s_pListText = nullptr;
        g_pVerbTable = g_pDerivedTable = nullptr;
        return 0;
    }
    // Resource ids per list, 0 for none; the essere and avere lists each join two strings.
    static const DWORD kSources[kLists][2] = {{600, 0}, {601, 602}, {603, 604}, {605, 0}, {606, 0}, {607, 0}};
    for (int l = 0; l < kLists; ++l) {
        char* text = s_pListText + l * kListText;
        for (DWORD id : kSources[l]) {
            char part[256];
            if (id && GramitLoadString(nullptr, id, part)) Append(text, kListText, part);
        }
        s_aItemCount[l] = 0;
        // Splits the text in place at each '|'; a "." item or the 64th item ends the list.
        for (char* p = text; s_aItemCount[l] < kMaxItems;) {
            char* bar = std::strchr(p, '|');
            if (bar) *bar = 0;
            if (std::strcmp(p, ".") == 0) break;
            s_aItems[l][s_aItemCount[l]++] = p;
            if (!bar) break;
            p = bar + 1;
        }
    }
    s_nListUsers = 1;
    return 1;
}

void GramitFreeVerbLists()
{
    // Extra frees at count 0 are ignored, and the buffers go only when the last user leaves.
    if (s_nListUsers <= 0 || --s_nListUsers > 0) return;
    GramitHeapFree(s_pListText);
    GramitHeapFree(g_pVerbTable);
    GramitHeapFree(g_pDerivedTable);
    s_pListText = nullptr;
    g_pVerbTable = g_pDerivedTable = nullptr;
    std::memset(s_aItemCount, 0, sizeof s_aItemCount);
}

const char* GramitPronoun(int n) { return Item(0, n); }

const char* GramitAuxiliaryForm(int essere, int mood, int tense, int person)
{
    return Item(essere ? 1 : 2, ItemIndex(mood, tense, person));
}

const char* GramitRegularEnding(int conjugation, int mood, int tense, int person)
{
    if (conjugation < 0 || conjugation > 2) return nullptr;
    if (person == 6 || person == 7) person = 0;
    return Item(3 + conjugation, ItemIndex(mood, tense, person));
}

int GramitTableForm(const BYTE* table, const BYTE* derivedTable, char* text, int mood, int tense, int person)
{
    if (mood < 0 || mood > 6) return 0;
    char form[32];
    if (!FindForm(table, derivedTable, mood, tense, person, form)) return 0;
    // Replaces the word after the last blank, such as the participle after an auxiliary, or else
    // the whole text, with the table's form.
    char* blank = std::strrchr(text, ' ');
    std::strcpy(blank ? blank + 1 : text, form);
    return 1;
}

int GramitVerbForm(const char* lemma, char* out, int mood, int tense, int person)
{
    if (tense > 100) tense = 0;
    const size_t length = std::strlen(lemma);
    if (length > kMaxLemma) return 0;  // longer than any word of the lexicon
    char original[kMaxLemma + 1], verb[kMaxLemma + 1];
    std::memcpy(original, lemma, length + 1);
    std::memcpy(verb, lemma, length + 1);
    // The lists are held for the whole call, and each return after this point frees them once.
    if (!GramitLoadVerbLists()) return 0;
    // Emptied so that an earlier verb's tables are never read; only the first derived level with
    // an offset fills the derived table.
    g_pDerivedTable[0] = 0;
    g_pVerbTable[0] = 0;
    // Imperative persons 2 and 5 become 1 and 2, which are items 0 and 1 after the person - 1
    // below.
    if (mood == 'M') {
        if (person == 2) person = 1;
        else if (person == 5) person = 2;
    }
    if (!verb[0]) std::strcpy(verb, "aaa");
    if (!original[0]) std::strcpy(original, "aaa");
    g_szPrefix[0] = 0;
    g_nVerbFlags = 0;

    Verb v;
    const BYTE* entry = nullptr;
    for (int steps = 0;; ++steps) {
        char name[kMaxLemma + 1];
        DWORD fixed = 0;
        // Each step looks the current verb up anew. More than eight derivations, an unknown word,
        // or an analysis without a verb item gives 0.
        if (steps > kMaxDerivations || GramitLookupWord(verb) == kGramitNotFound || !(entry = VerbEntry(fixed, name))) {
            GramitFreeVerbLists();
            return 0;
        }
        g_nVerbFlags &= static_cast<WORD>(~(kGramitVerbEssere | kGramitVerbStemI));
        // The auxiliary comes from bits 0x0C: 0x0C gives essere, 0x08 avere, and 0x04 avere when
        // g_cPreferredAuxiliary is 'a', else 't' with the essere flag.
        switch (entry[0] & 0x0C) {
        case 0x0C:
            g_cAuxiliary = 'e';
            g_nVerbFlags |= kGramitVerbEssere;
            break;
        case 0x08: g_cAuxiliary = 'a'; break;
        case 0x04:
            if (g_cPreferredAuxiliary == 'a') {
                g_cAuxiliary = 'a';
            } else {
                g_cAuxiliary = 't';
                g_nVerbFlags |= kGramitVerbEssere;
            }
            break;
        default: break;
        }
        const size_t n = std::strlen(verb);
        const char third = n >= 3 ? verb[n - 3] : 0;
        // The conjugation comes from the third-last letter: i gives 2, e or r gives 1 (porre),
        // anything else 0. The stem is the lemma without its last three letters.
        v.conjugation = third == 'i' ? 2 : third == 'e' || third == 'r' ? 1 : 0;
        std::memcpy(g_szStem, verb, n >= 3 ? n - 3 : 0);
        g_szStem[n >= 3 ? n - 3 : 0] = 0;
        if (!(entry[1] & 0x40)) g_nVerbFlags |= kGramitVerbIrregular;
        // Only an eight-byte entry carries a table offset, stored little-endian in bytes 4-7.
        const DWORD offset = fixed == 8 ? DWORD{entry[4]} | DWORD{entry[5]} << 8 | DWORD{entry[6]} << 16 |
                                              DWORD{entry[7]} << 24
                                        : 0;
        const BYTE kind = entry[1] & 0x38;
        if (kind == 0x10) {
            // A derived verb: conjugated as its base, after its prefix.
            const size_t base = std::strlen(name);
            if (!base || base > std::strlen(original)) {
                GramitFreeVerbLists();
                return 0;
            }
            // The prefix is whatever the original lemma has beyond the base's length (rifare over
            // fare gives ri), measured against the original at every step.
            const size_t prefix = std::strlen(original) - base;
            std::memcpy(g_szPrefix, original, prefix);
            g_szPrefix[prefix] = 0;
            g_nVerbFlags |= kGramitVerbDerived;
            if (offset && !g_pDerivedTable[0]) ReadTable(offset, g_pDerivedTable);
            std::strcpy(verb, name);
            continue;
        }
        if (kind == 0x18 || kind == 0x20) g_nVerbFlags |= kGramitVerbStemI;
        // Kinds 0x28 and above give the stem directly and fix the conjugation: 0x28 gives 2, 0x30
        // gives 1, others 0.
        if (kind >= 0x28) {
            v.conjugation = kind == 0x28 ? 2 : kind == 0x30 ? 1 : 0;
            std::strcpy(g_szStem, name);
        }
        if (!(entry[1] & 0x40)) ReadTable(offset, g_pVerbTable);
        break;
    }
    v.stemI = (g_nVerbFlags & kGramitVerbStemI) != 0;
    v.irregular = (g_nVerbFlags & kGramitVerbIrregular) != 0;
    v.essere = (g_nVerbFlags & kGramitVerbEssere) != 0;
    v.defect = DefectClass(entry[2]);
    v.table = g_pVerbTable;
    v.derivedTable = g_pDerivedTable;
    // Kept for GramitTenseTable.
    std::strcpy(s_szVerb, verb);
    s_lastVerb = v;

    // Mood 4 writes the infinitive held in verb, which after a derivation is the base verb's,
    // without prefix.
    if (mood == 4) {
        std::strcpy(out, verb);
        GramitFreeVerbLists();
        return 1;
    }
    const int mi = GramitMoodIndex(mood), ti = GramitTenseIndex(tense);
    // Non-finite moods and persons outside 1-6 use person 1.
    if (mi >= kInfinitive || person < 1 || person > 6) person = 1;
    char text[64] = {};
    const bool found = BuildForm(v, verb, mi, ti, person - 1, text, sizeof text);
    // Returns 1 even when the form is lacking; out then holds kMissing.
    std::strcpy(out, found ? text : kMissing);
    GramitFreeVerbLists();
    return 1;
}

void GramitTenseTable(const BYTE* table, const BYTE* derivedTable, char* out, int conjugation, int mood, int tense,
                      int reflexive, int defect)
{
    out[0] = 0;
    // Starts from the last verb of GramitVerbForm, so the stem, prefix and s_szVerb all belong to
    // that verb.
    Verb v = s_lastVerb;
    v.table = table;
    v.derivedTable = derivedTable;
    v.conjugation = conjugation >= 0 && conjugation <= 2 ? conjugation : 0;
    v.defect = static_cast<char>(defect);
    if (tense > 100) tense = 0;
    const int mi = GramitMoodIndex(mood), ti = GramitTenseIndex(tense);
    const bool finite = mi >= kIndicative && mi <= kConditional;
    // Writes six lines for finite moods, two for the imperative and one otherwise; each ends in a
    // newline, and a lacking form prints (mancante).
    const int persons = finite ? 6 : mi == kImperative ? 2 : 1;
    for (int p = 0; p < persons; ++p) {
        char line[96] = {};
        // The imperative's tu and voi take the second persons' pronouns.
        const int pronoun = mi == kImperative ? (p == 0 ? 1 : 4) : p;
        if (mi == kSubjunctive) Append(line, sizeof line, "che ");
        if (finite && GramitPronoun(pronoun)) {
            Append(line, sizeof line, GramitPronoun(pronoun));
            Append(line, sizeof line, " ");
        }
        char form[64] = {};
        if (!BuildForm(v, s_szVerb, mi, ti, p, form, sizeof form)) {
            std::strcat(out, "(mancante)\n");
            continue;
        }
        // A reflexive infinitive drops its last letter before si (lavare gives lavarsi);
        // participle and gerund take si at the end. Finite and imperative forms get string 2500 +
        // pronoun before them.
        if (reflexive && mi == kInfinitive && ti == 0) {
            const size_t n = std::strlen(form);
            if (n > 0) form[n - 1] = 0;
            Append(form, sizeof form, "si");
        } else if (reflexive && (mi == kParticiple || mi == kGerund)) {
            Append(form, sizeof form, "si");
        } else if (reflexive && mi <= kImperative) {
            char pronounText[256];
            if (GramitLoadString(nullptr, 2500 + static_cast<DWORD>(pronoun), pronounText)) {
                Append(line, sizeof line, pronounText);
                Append(line, sizeof line, " ");
            }
        }
        Append(line, sizeof line, form);
        std::strcat(out, line);
        std::strcat(out, "\n");
    }
}
