// The token table (the tokenizer's fourth step) and the token-record
// builders.
#include "GramitTokenTable.h"

#include <cstring>

#include "GramitDictionary.h"
#include "GramitLexicon.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTextCodes.h"
#include "GramitTokenizer.h"
#include "GramitVerbCodes.h"

// Set when GramitStoreRecord has no room for a record, or when GramitAddCodedWord finds the token
// limit reached. GramitBuildTokenTable clears it at the start, checks it after every token, and
// stops the whole table with outcome 1 once it is set.
BYTE g_bTokenRecordsFull;
// Cleared at the start of each table build and set as soon as a 'T' entry is met.
BYTE g_bGuessedWord;

namespace {

// All bits set. GramitTokenLexRef returns it for a token outside the table, and LexRef's spare
// slot is reset to it.
constexpr LONG kNoKey = static_cast<LONG>(0xFFFFFFFF);
// GramitTokenAnalysis points out.a here when a token has no readings, so callers can read through
// out.a without a null check.
BYTE s_aZeros[kGramitWordAnalysisSize + 16];

// ASCII only: bytes from 128 up pass through unchanged, so accented letters keep their case. For
// example 'Q' (81) becomes 'q' (113).
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }

// Only finished tokens, 0 through g_nLastToken, are accepted. The array bound is checked as well.
bool InTable(short t) { return t >= 0 && t <= g_nLastToken && t < kGramitSentenceWords; }

// Token t while the table is being built counts too.
bool Known(short t) { return t >= 0 && t < kGramitSentenceWords && (t <= g_nLastToken || t < g_nTokenCount); }

// Little-endian: p[0]=0x34 and p[1]=0x12 give 0x1234.
WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// The word record at offset of g_pWords: its text (NUL-ended) and length.
size_t WordAt(WORD offset, char* out)
{
    // out is emptied first, so a missing record yields "" and 0. out must hold Length()+1 bytes;
    // every caller here passes a 260-byte buffer.
    out[0] = 0;
    const GramitWordRecord r = GramitWordRecordAt(offset);
    if (!r) return 0;
    std::memcpy(out, r.Text(), r.Length());
    out[r.Length()] = 0;
    return r.Length();
}

// Builders change a token's lexicon number through this reference. For a word index past the
// sentence array, a static spare comes back instead, reset to kNoKey on each call, so writes
// through it are lost.
LONG& LexRef(WORD word)
{
    static LONG s_spare;
    if (word < kGramitSentenceWords) return g_aWordLexRef[word];
    s_spare = kNoKey;
    return s_spare;
}

// k indexes g_aFunctionWordCodes. A k out of range, or a slot holding kGramitNotFound, never
// matches, so a failed lookup's id cannot match an absent code.
bool LexIs(LONG id, int k)
{
    return k >= 0 && k < g_nFunctionWordCount && g_aFunctionWordCodes[k] != kGramitNotFound &&
           id == g_aFunctionWordCodes[k];
}

// "issim" in the five characters before the last one.
bool Superlative(const char* text, size_t n) { return n >= 6 && std::memcmp(text + n - 6, "issim", 5) == 0; }

// Compares text with "avere" or "essere" over the text's length.
bool IsAuxiliaryText(const char* text, size_t n)
{
    // An empty text must be rejected here, because strncmp over zero characters would report a
    // match.
    if (n == 0) return false;
    // This is a prefix test over the text's own length: "ave" (3) matches "avere" and "esse" (4)
    // matches "essere". Text longer than the word never matches.
    return (n <= 5 && std::strncmp(text, "avere", n) == 0) || (n <= 6 && std::strncmp(text, "essere", n) == 0);
}

// Bits 2-4 of e0 index a descending table. For example e0=0x14 gives index 5 and so '3'; index 0
// gives '8' and index 7 gives '1'.
BYTE PersonOf(BYTE e0)
{
    static const BYTE kPersons[8] = {'8', '7', '6', '5', '4', '3', '2', '1'};
    return kPersons[(e0 & 0x1C) >> 2];
}

}  // namespace

// The top three bits of e1 pick a letter. For example e1=0xA5 masks to 0xA0 and gives 'N'. The
// values 0x00 and 0x20 give 0.
BYTE GramitMoodOfForm(BYTE e1)
{
    switch (e1 & 0xE0) {
    case 0x40: return 'M';
    case 0x60: return 'G';
    case 0x80: return 'P';
    case 0xA0: return 'N';
    case 0xC0: return 'C';
    case 0xE0: return 'I';
    default: return 0;
    }
}

namespace {

// Auxiliary, pronoun-use and verb bits of a verb's base reading e.
void VerbBaseBits(BYTE* r, const BYTE* e)
{
    // Bits 2-3 of e[0] choose r[4], with 0 when both are clear. r[6] is assigned whole before
    // GramitSetVerbFlags runs, because that call ORs bits into r[6] and can clear its 0x80 bit;
    // calling it earlier would lose those changes.
    switch (e[0] & 0x0C) {
    case 12: r[4] = 'e'; break;
    case 8: r[4] = 'a'; break;
    case 4: r[4] = 't'; break;
    default: r[4] = 0; break;
    }
    r[5] = (e[0] & 0x02) ? 's' : 'n';
    r[6] = static_cast<BYTE>(((e[0] & 0x10) ? 0x80 : 0) | ((e[0] & 0x01) ? 0x40 : 0) | ((e[1] & 0x80) ? 0x20 : 0));
    if (e[2] & 0x01) r[2] |= 0x20;
    GramitSetVerbFlags(r, e);
}

// The base reading of the verb that g_aWordAnalysis holds (a leading 0x80
// reading and a 0xC0 one skipped); null when there is none.
const BYTE* VerbReadingOfLookup()
{
    // At most one leading 0x80-class reading (4 bytes) is skipped, then at most one 0xC0 reading
    // (6 bytes when bit 0 is set, else 4). For example, readings 0x81.. then 0xC1.. put at at 4,
    // then 10.
    WORD at = 0;
    const WORD n = g_nWordAnalysisLength;
    if (at < n && (g_aWordAnalysis[at] & 0xE0) == 0x80) at = static_cast<WORD>(at + 4);
    if (at < n && (g_aWordAnalysis[at] & 0xE0) == 0xC0) at = static_cast<WORD>(at + ((g_aWordAnalysis[at] & 1) ? 6 : 4));
    // At least four bytes must remain for a base reading; otherwise there is none.
    if (at + 4 > n) return nullptr;
    return g_aWordAnalysis + at;
}

// The infinitive's lexicon number; fills r[4..6] and the verb flags from
// its base reading, r[7] 'A' for avere and essere.
LONG VerbFromInfinitive(BYTE* r, const char* inf)
{
    // The base reading is read from g_aWordAnalysis after the lookup. Both callers save and
    // restore that buffer around this step.
    const LONG id = GramitLookupWord(inf);
    if (id != kGramitNotFound)
        if (const BYTE* v = VerbReadingOfLookup()) VerbBaseBits(r, v);
    // r[7] is set from the infinitive's exact spelling, whether or not the lookup found it.
    if (std::strcmp(inf, "avere") == 0 || std::strcmp(inf, "essere") == 0) r[7] = 'A';
    return id;
}

// At most room-at-1 characters are copied, then a NUL, so the terminator lands at room-1 or
// earlier. When room is at most at+1, only the NUL is written, at r[at].
void PutText(BYTE* r, size_t at, const char* text, size_t room)
{
    const size_t n = strnlen(text, room > at + 1 ? room - at - 1 : 0);
    std::memcpy(r + at, text, n);
    r[at + n] = 0;
}

// r[3] of a determiner-like reading.
BYTE DeterminerAgreement(const BYTE* e, const char* text, size_t n)
{
    // The last letter is lowercased for the ending tests below; an empty text gives 0, which
    // matches none of them.
    const BYTE last = n ? Lower(static_cast<BYTE>(text[n - 1])) : 0;
    // A reading hint from 1 to 4 decides r[3] outright, and the reading's own bits are then
    // ignored.
    switch (g_nReadingHint) {
    // 0x04 when the low nibbles of e[2] and e[3] are equal; otherwise 0x84.
    case 1: return ((e[2] ^ e[3]) & 0x0F) == 0 ? 0x04 : 0x84;
    case 2: return 0x48;
    case 3: return 0x44;
    case 4: return 0x84;
    default: break;
    }
    // With bit 4 of e[1] set, its low three bits index kCodes. For example e[1]=0x13 gives index 3
    // and so 0x48.
    if (e[1] & 0x10) {
        static const BYTE kCodes[8] = {0, 0x88, 0x84, 0x48, 0x44, 0x08, 0x04, 0x80};
        return kCodes[e[1] & 7];
    }
    // The default is 0x88, with three exceptions giving 0x08: low nibble 1 with a final 'e', low
    // three bits 5 (so nibbles 5 and 13), and low nibble 7 with a final 'a'.
    if ((e[1] & 0x0F) == 1 && last == 'e') return 0x08;
    if ((e[1] & 7) == 5) return 0x08;
    if ((e[1] & 0x0F) == 7 && last == 'a') return 0x08;
    return 0x88;
}

}  // namespace

// --- Reading the table ----------------------------------------------------------

BYTE GramitTokenKind(short t)
{
    // Unlike the other readers, this one accepts the padding cells on both sides of the table.
    // GramitCloseTokenTable fills them, so t may go as low as -kGramitTokenCellsBefore.
    if (t >= -kGramitTokenCellsBefore && t < kGramitSentenceWords + kGramitTokenCellsAfter) return g_aTokenKind[t];
    return 0;
}

// 0 for any token outside 0 through g_nLastToken.
BYTE GramitTokenSign(short t) { return InTable(t) ? g_aTokenPunct[t] : 0; }

LONG GramitTokenLexRef(short t) { return InTable(t) ? g_aWordLexRef[t] : kNoKey; }

// Returns a pointer to byte i of token t's record in g_pTokens. It is null for an unknown token, a
// missing area or record, a negative i, or a byte past kGramitTokenRecordRoom. The bound is the
// whole record area, not the length of this one record.
static BYTE* RecordOf(short t, int i)
{
    if (!Known(t) || !g_pTokens || i < 0) return nullptr;
    const DWORD at = g_aTokenRecord[t];
    if (at == kGramitNoRecord || at + static_cast<DWORD>(i) >= kGramitTokenRecordRoom) return nullptr;
    return g_pTokens + at + i;
}

// A byte out of reach reads as 0, the same as a stored zero.
BYTE GramitTokenByte(short t, int i)
{
    const BYTE* p = RecordOf(t, i);
    return p ? *p : 0;
}

void GramitSetTokenByte(short t, int i, BYTE v)
{
    if (BYTE* p = RecordOf(t, i)) *p = v;
}

// Copies from byte i until a zero byte, the end of the area, or n-1 characters, whichever comes
// first. out is always terminated when n is nonzero; n of 0 writes nothing.
void GramitTokenText(short t, int i, char* out, size_t n)
{
    size_t k = 0;
    for (; k + 1 < n; ++k) {
        const BYTE c = GramitTokenByte(t, i + static_cast<int>(k));
        if (!c || !RecordOf(t, i + static_cast<int>(k))) break;
        out[k] = static_cast<char>(c);
    }
    if (n) out[k] = 0;
}

// Text of the token's word record. out must have room for the word plus its NUL.
size_t GramitTokenWord(short t, char* out)
{
    out[0] = 0;
    if (!Known(t) || g_aTokenWord[t] == kGramitNoRecord) return 0;
    return WordAt(g_aTokenWord[t], out);
}

size_t GramitTokenWordLower(short t, char* out)
{
    const size_t n = GramitTokenWord(t, out);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(Lower(static_cast<BYTE>(out[i])));
    return n;
}

// The analysis entry starts with three bytes (kind, reading length, form kind), so the readings
// begin at offset +3. An entry without readings leaves out.a on the zero buffer.
GramitTokenEntry GramitTokenAnalysis(short t)
{
    GramitTokenEntry out;
    out.a = s_aZeros;
    if (!Known(t) || g_aTokenWord[t] == kGramitNoRecord) return out;
    const GramitWordRecord r = GramitWordRecordAt(g_aTokenWord[t]);
    if (!r) return out;
    const GramitAnalysisEntry e = GramitAnalysisAt(r.Analysis());
    if (!e) return out;
    out.kind = e.Kind();
    out.offset = r.Analysis();
    if (e.HasReadings()) {
        out.formKind = e.FormKind();
        out.a = g_pAnalyses + r.Analysis() + 3;
        out.n = e.ReadingLength();
    }
    return out;
}

// 1 only for a token in the table whose lexicon number equals function-word code k.
int GramitTokenIsKey(short t, int k) { return InTable(t) && LexIs(g_aWordLexRef[t], k) ? 1 : 0; }

// Returns the byte size of the reading at a[at], or 0 when it is cut short or its top three bits
// are 0x00 or 0xA0. For 0x40, the size is 3 plus ceil(5·count/8): a count of 3 gives 3+(15+7)/8 =
// 5.
WORD GramitReadingSize(const BYTE* a, WORD at, WORD n)
{
    if (at >= n) return 0;
    const WORD left = static_cast<WORD>(n - at);
    const BYTE b0 = a[at], b1 = left > 1 ? a[at + 1] : 0;
    WORD size = 0;
    switch (b0 & 0xE0) {
    // Size 4 when bit 6 of the second byte is set, else 8. If bits 3-5 are set, a NUL-ended tail
    // follows and counts too. For example, with a base of 4 and the NUL at at+9, the size is 10;
    // with no NUL before n, the size is 0.
    case 0x20:
        size = (b1 & 0x40) ? 4 : 8;
        if (left < size) return 0;
        if (b1 & 0x38) {
            WORD k = static_cast<WORD>(at + size);
            while (k < n && a[k]) ++k;
            if (k >= n) return 0;
            size = static_cast<WORD>(k - at + 1);
        }
        return size;
    case 0x40: size = left > 2 ? static_cast<WORD>(3 + (5 * a[at + 2] + 7) / 8) : 0; break;
    case 0x60: size = 1; break;
    case 0x80: size = 4; break;
    case 0xC0: size = (b0 & 1) ? 6 : 4; break;
    case 0xE0: size = 2; break;
    default: return 0;
    }
    return size && size <= left ? size : 0;
}

// The offset is kept both in the table and in the token's word record, so either can find the
// record. A token outside the sentence array is ignored.
void GramitSetTokenRecord(short t, WORD offset)
{
    if (t < 0 || t >= kGramitSentenceWords) return;
    g_aTokenRecord[t] = offset;
    if (g_aTokenWord[t] == kGramitNoRecord) return;
    if (const GramitWordRecord r = GramitWordRecordAt(g_aTokenWord[t])) r.SetTokenRecord(offset);
}

// All or nothing: when offset+n passes the area, or there is no area, nothing is copied, the full
// flag is set and 0 is returned. For example, offset room-3 with n=5 fails.
int GramitStoreRecord(WORD offset, const BYTE* record, DWORD n)
{
    if (!g_pTokens || static_cast<DWORD>(offset) + n > kGramitTokenRecordRoom) {
        g_bTokenRecordsFull = 1;
        return 0;
    }
    std::memcpy(g_pTokens + offset, record, n);
    return 1;
}

// --- Record builders ------------------------------------------------------------------

void GramitSetVerbFlags(BYTE* r, const BYTE* e)
{
    // Does nothing unless bit 7 of e[2] is set. It only adds bits, except that when the top two
    // bits of e[3] are both set, it sets 0x01 in r[6] and clears 0x80.
    if (!(e[2] & 0x80)) return;
    const BYTE k = e[3] & 0x38;
    if (k == 0x28 || k == 0x10 || k == 0x08) r[2] |= 0x08;
    if (e[2] & 0x40) r[6] |= 0x08;
    if ((e[2] & 0x30) == 0x30) r[6] |= 0x06;
    else if ((e[2] & 0x30) == 0x20) r[6] |= 0x04;
    if ((e[3] & 0xC0) == 0xC0) {
        r[6] |= 0x01;
        r[6] &= static_cast<BYTE>(~0x80);
    } else if ((e[3] & 0xC0) == 0x80) {
        r[6] |= 0x81;
    }
}

// Builds the record of reading e, whose class is kind, in r and stores it at recordOffset. r[1]
// receives the record's class number. The word's lexicon number may be rewritten through id, and e
// itself may be changed (class 0x60). The length is returned even when the store fails; the
// failure shows only in g_bTokenRecordsFull.
int GramitBuildWordAttr(BYTE kind, WORD recordOffset, BYTE* e, WORD tokenOffset, WORD word)
{
    BYTE r[kGramitLongestRecord] = {};
    char text[260];
    const size_t n = WordAt(tokenOffset, text);
    LONG& id = LexRef(word);
    // A marked reading sets bit 0x10 of r[2] in every class except 0x20 with hint 250.
    const BYTE mark = g_bMarkedReading ? 0x10 : 0;
    int len = 0;
    DWORD store = 0;
    switch (kind) {
    // Bits 2-4 of e[0] pick a letter, which is written back into e[0]. For example e[0]=0x68 gives
    // index 2, so e[0] and r[3] become 'a'. Indexes 0 and 5 keep the raw byte.
    case 0x60: {
        r[1] = 7;
        static const char kLetters[8] = {0, 'z', 'a', 'l', 't', 0, 'm', 'q'};
        const BYTE k = (e[0] & 0x1C) >> 2;
        if (kLetters[k]) e[0] = static_cast<BYTE>(kLetters[k]);
        r[3] = e[0];
        r[2] |= mark;
        len = 4;
        break;
    }
    case 0xE0: {
        r[1] = 8;
        r[6] = (e[1] & 0x20) ? 's' : 'n';
        // An 'r' suffix mark wins over bit 5 and is cleared here, so it reaches one record only.
        if (g_nSuffixMark == 'r') {
            r[6] = 'r';
            g_nSuffixMark = 0;
        }
        static const BYTE kPersons[8] = {0xE0, 0xE0, '6', '5', '4', '3', '2', '1'};
        r[4] = kPersons[(e[0] & 0x1C) >> 2];
        static const BYTE kGenders[4] = {0, 0, 0x40, 0x80};
        // When the low two bits of e[0] are 0, r[3] copies the person byte. Values 2 and 3 give
        // 0x40 and 0x80, and 1 gives 0. For example e[0]=0x0E gives r[4]='5' and r[3]=0x40.
        r[3] = (e[0] & 3) == 0 ? r[4] : kGenders[e[0] & 3];
        if ((e[1] & 0x18) == 0x10) r[3] |= 0x04;
        else if ((e[1] & 0x18) == 0x18) r[3] |= 0x08;
        static const BYTE kUses[8] = {0, 0, 0, 'a', 'v', 'u', 'p', 's'};
        // Low three bits of e[1] up to 2 copy r[3]; larger values index kUses.
        r[5] = (e[1] & 7) <= 2 ? r[3] : kUses[e[1] & 7];
        // Hints 1-3 override the agreement and, for 1 and 3, the person as well.
        switch (g_nReadingHint) {
        case 1: r[3] = 0x84; r[4] = '6'; break;
        case 2: r[3] = 0x48; break;
        case 3: r[3] = 0x44; r[4] = '6'; break;
        default: break;
        }
        r[2] |= mark;
        len = 7;
        break;
    }
    case 0x80: {
        r[3] = DeterminerAgreement(e, text, n);
        // The lexicon number is moved by an 11-bit signed delta, with bit 3 of e[2] as the sign.
        // For example e[2]=0x0A and e[3]=0x10 give delta 0x210, subtracted.
        if ((e[1] & 0x10) && id != kGramitNoLexRef && word < kGramitSentenceWords) {
            const LONG delta = ((e[2] & 7) << 8) | e[3];
            id += (e[2] & 0x08) ? -delta : delta;
        }
        // Unless class 4 is wanted, the reading becomes a 7-byte class-8 record instead.
        if (g_nWantedClass != 4) {
            r[1] = 8;
            r[6] = 'n';
            r[4] = (g_nReadingHint == 1 || g_nReadingHint == 3) ? '6' : '3';
            r[5] = 'a';
            if (e[2] & 0x40) r[2] |= 0x04;
            r[2] |= mark;
            len = 7;
            break;
        }
        r[1] = 4;
        static const BYTE kSubclasses[8] = {0, 'p', 'i', 'q', 'q', 'a', 'n', 'c'};
        r[4] = kSubclasses[(e[0] & 0x1C) >> 2];
        // When bits 2-4 of e[0] are all set, r[3] becomes 0x04, replacing the agreement code.
        if ((e[0] & 0x1C) == 28) r[3] = 0x04;
        if (e[0] & 0x01) r[3] |= 0x02;
        if (e[2] & 0x80) r[2] |= 0x08;
        if (e[2] & 0x40) r[2] |= 0x04;
        if (id >= 0x30000 && id < 0x40000) r[2] |= 0x20;
        r[2] |= mark;
        // A superlative ending sets bit 0 of r[3] and clears bit 1.
        if (Superlative(text, n)) r[3] = static_cast<BYTE>((r[3] | 0x01) & ~0x02);
        if (id >= 0x90000 && id < 0xA0000) r[3] |= 0x01;
        if (g_nReadingHint == 64) {
            r[2] |= 0x02;
            // When the text is just "1", bit 2 is dropped and 8 is added. For example r[3]=0x84
            // becomes 0x88.
            if (n == 1 && text[0] == '1') r[3] = static_cast<BYTE>((r[3] & 0xFB) + 8);
        }
        len = 5;
        break;
    }
    case 0xC0: {
        // g starts at 0x80 or 0x40 by bit 4 of e[0], and both are cleared when the low nibble of
        // e[1] is 11. A hint of 128 or more zeroes g and keeps its low seven bits. For example
        // e[0]=0x1C with hint 0 gives 0x88.
        BYTE g = (e[0] & 0x10) ? 0x80 : 0x40;
        if ((e[1] & 0x0F) == 11) g &= 0x3F;
        BYTE hint = g_nReadingHint;
        if (hint >= 128) {
            g = 0;
            hint &= 0x7F;
        }
        if (hint) g = static_cast<BYTE>(g + 4);
        else if ((e[0] & 0x0C) == 12) g = static_cast<BYTE>(g + 8);
        else if ((e[0] & 0x0C) == 8) g = static_cast<BYTE>(g + 4);
        r[3] = g;
        // Only 6-byte 0xC0 readings have bit 0 set, so bytes 4-5 exist. They hold the lexicon
        // number, little-endian.
        if ((e[0] & 0x01) && (e[0] & 0x0C) == 8 && word < kGramitSentenceWords) id = U16(e + 4);
        r[2] |= mark;
        if (e[3] & 0x20) r[2] |= 0x60;
        // Class 3 when asked for; any other wanted class builds the class-4 record.
        if (g_nWantedClass == 3) {
            r[1] = 3;
            r[4] = static_cast<BYTE>(((e[0] & 0x0C) == 0 ? 0x80 : 0) | ((e[2] & 0x02) ? 0x20 : 0) | (e[2] & 0x1C) |
                                     ((e[3] & 0xC0) == 0x40 ? 0x40 : 0));
            if (e[3] & 0xC0) r[2] |= 0x04;
        } else {
            r[1] = 4;
            r[4] = 'a';
            if ((e[0] & 0x0C) == 0) r[2] |= 0x08;
            if (id >= 0x30000 && id < 0x40000) r[2] |= 0x20;
            // The superlative test here applies only to texts longer than eight characters.
            if (n > 8 && Superlative(text, n)) r[3] = static_cast<BYTE>((r[3] | 0x01) & ~0x02);
        }
        len = 5;
        break;
    }
    case 0x20: {
        r[1] = 5;
        r[7] = 'S';
        r[2] |= mark;
        VerbBaseBits(r, e);
        // VerbToken sets hint 250 to receive just the 11-byte base part. It fills in the rest
        // itself, so 11 bytes are stored and 0 is returned.
        if (g_nReadingHint == 250) {
            store = 11;
            len = 0;
            break;
        }
        r[3] = '1';
        r[10] = 'N';
        // Hint 200 takes its lemma from g_szBaseForm; room 11+40 caps it at 39 characters.
        if (g_nReadingHint == 200) {
            r[8] = 'P';
            r[9] = 1;
            PutText(r, 11, g_szBaseForm, 11 + 40);
        } else {
            r[8] = 'F';
            r[9] = 0;
            if (IsAuxiliaryText(text, n)) r[7] = 'A';
            PutText(r, 11, text, sizeof r);
            r[11] = Lower(r[11]);
        }
        // 11 header bytes, plus the lemma, plus its NUL.
        len = static_cast<int>(12 + std::strlen(reinterpret_cast<char*>(r + 11)));
        break;
    }
    case 0x40: {
        r[1] = 5;
        r[10] = 'N';
        // The person, mood and r[9] come from the form reading's first two bytes.
        r[3] = PersonOf(e[0]);
        r[8] = GramitMoodOfForm(e[1]);
        switch (e[1] & 0x18) {
        case 0: r[9] = 6; break;
        case 8: r[9] = r[8] == 'P' ? 1 : 2; break;
        case 0x10: r[9] = 4; break;
        default: r[9] = 0; break;
        }
        if (e[1] & 0x01) r[2] |= 0x40;
        r[2] |= mark;
        // The verb counts as an auxiliary when its lexicon number matches function-word code 37.
        r[7] = LexIs(id, 37) ? 'A' : 'S';
        char inf[48];
        GramitInfinitive(e, inf);
        // The infinitive's lookup changes g_aWordAnalysis, so it is saved and restored around the
        // lookup for whoever reads it next.
        BYTE saved[kGramitWordAnalysisSize];
        const WORD savedLength = g_nWordAnalysisLength;
        std::memcpy(saved, g_aWordAnalysis, savedLength);
        const LONG infId = VerbFromInfinitive(r, inf);
        std::memcpy(g_aWordAnalysis, saved, savedLength);
        g_nWordAnalysisLength = savedLength;
        // Except for mood 'P', the token takes the infinitive's lexicon number.
        if (r[8] != 'P' && word < kGramitSentenceWords) id = infId;
        PutText(r, 11, inf, sizeof r);
        size_t at = 12 + std::strlen(inf);
        // Bits 4-6 of the hint count the clitic letters at the word's end. For example, hint 0x20
        // means 2, and those two letters are appended after the infinitive's NUL.
        const BYTE clitics = static_cast<BYTE>((g_nReadingHint & 0x70) >> 4);
        if (clitics) {
            // For a third-person form, an 's' at the first clitic letter sets 0x20 in r[6].
            // Otherwise an 'I' mood becomes 'M', and third person becomes second.
            if (r[3] == '3' && n > clitics && text[n - clitics] == 's') {
                r[6] |= 0x20;
            } else if (r[8] == 'I') {
                r[8] = 'M';
                if (r[3] == '3') r[3] = '2';
            }
            r[10] = 'S';
            if (word < kGramitSentenceWords) id = infId;
            for (size_t k = 0; k < clitics && k < n; ++k) r[at++] = static_cast<BYTE>(text[n - clitics + k]);
        }
        r[at] = 0;
        // Header 11, plus the infinitive, plus NUL, plus the clitics, plus a final NUL. For
        // example "amare" with two clitics gives 13+5+2 = 20.
        len = static_cast<int>(13 + std::strlen(inf) + (clitics < n ? clitics : n));
        break;
    }
    default:
        // A kind outside the table writes nothing.
        return 0;
    }
    // A store length of 0 means none was set, so the record's own length is used.
    if (!store) store = static_cast<DWORD>(len);
    if (!GramitStoreRecord(recordOffset, r, store)) return len;
    return len;
}

// Builds the same record shapes from coded text t: its first letter picks the family and the
// following characters supply the fields. Characters after a NUL are never read. Only 'z' analyses
// the word again or calls itself. The length is returned even when the store fails.
int GramitBuildWordAttrFromText(WORD recordOffset, const char* t, WORD tokenOffset, WORD word)
{
    BYTE r[kGramitLongestRecord] = {};
    char text[260];
    const size_t n = WordAt(tokenOffset, text);
    LONG& id = LexRef(word);
    int len = 0;
    switch (t[0]) {
    case 'a':
        // Class 1 when it is wanted. Otherwise a class-8 record is built whose person comes from
        // bits 2-3 of t[1], with those bits cleared in r[3]. For example t[1]=0x64 gives '6' and
        // 0x60.
        if (g_nWantedClass == 1) {
            r[1] = 1;
            r[3] = static_cast<BYTE>(t[1]);
            len = 4;
        } else {
            r[1] = 8;
            r[6] = 's';
            r[4] = (t[1] & 0x0C) == 0x04 ? '6' : '3';
            r[3] = static_cast<BYTE>(t[1] & 0xF3);
            r[5] = 't';
            len = 7;
        }
        break;
    case 'c':
        // As class 7, t[1] 'c' becomes 'a', 'g' and 'v' are kept, and anything else becomes 'z'.
        // As class 6, 'a' becomes 'c' with bit 0 set in r[2].
        if (g_nWantedClass != 6) {
            r[1] = 7;
            r[3] = t[1] == 'c' ? 'a' : (t[1] == 'g' || t[1] == 'v') ? static_cast<BYTE>(t[1]) : 'z';
        } else {
            r[1] = 6;
            if (t[1] == 'a') {
                r[3] = 'c';
                r[2] |= 0x01;
            } else {
                r[3] = static_cast<BYTE>(t[1]);
            }
        }
        len = 4;
        break;
    case 'o':
        r[1] = 2;
        r[3] = static_cast<BYTE>(t[1]);
        r[4] = static_cast<BYTE>(t[2]);
        len = 5;
        // After a t[2] of 'a', up to seven more characters (t[3]-t[9]) go to r[5]-r[11], stopping
        // after a NUL is copied. The length is then a fixed 12.
        if (t[1] && t[2] == 'a') {
            for (int k = 3; k <= 9 && t[k - 1]; ++k) r[k + 2] = static_cast<BYTE>(t[k]);
            len = 12;
        }
        // A word starting with 'v' takes the mini-word number of "verso", offset by 64000, as its
        // lexicon number.
        if (n && Lower(static_cast<BYTE>(text[0])) == 'v' && word < kGramitSentenceWords) {
            char verso[16] = "verso";
            const LONG mini = GramitLookupMiniWord(verso);
            if (mini != kGramitNotFound) id = mini + 64000;
        }
        break;
    case 'p':
        r[1] = 8;
        r[6] = static_cast<BYTE>(t[1]);
        if (g_nSuffixMark == 'r') {
            r[6] = 'r';
            g_nSuffixMark = 0;
        }
        // Each field is read only when the ones before it are non-NUL, so the reads stay inside t.
        // r[3] is 0x04 for a person above '3', else 0x08.
        r[4] = static_cast<BYTE>(t[1] ? t[2] : 0);
        r[5] = static_cast<BYTE>(t[1] && t[2] ? t[3] : 0);
        r[3] = r[4] > '3' ? 0x04 : 0x08;
        len = 7;
        break;
    case 'r':
        if (g_nWantedClass != 7) {
            r[1] = 4;
            r[3] = 0;
            // The class-4 record has 'n' in r[4] when t[1] is 'q', else 'a'.
            r[4] = t[1] == 'q' ? 'n' : 'a';
            len = 5;
        } else {
            r[1] = 7;
            r[3] = static_cast<BYTE>(t[1]);
            len = 4;
        }
        break;
    case 's':
        r[3] = static_cast<BYTE>(t[1]);
        if (g_nWantedClass != 3) {
            r[1] = 4;
            r[4] = 'a';
        } else {
            r[1] = 3;
            r[4] = 0x10;
        }
        len = 5;
        break;
    case 'v': {
        r[1] = 5;
        r[3] = static_cast<BYTE>(t[1]);
        r[7] = 'S';
        r[8] = static_cast<BYTE>(t[1] ? t[2] : 0);
        r[9] = static_cast<BYTE>(t[1] && t[2] ? t[3] : 0);
        r[10] = 'N';
        char inf[48] = {};
        // The infinitive starts at t+4, after the three field characters, and only when t[1] and
        // t[2] are present.
        if (t[1] && t[2]) std::strncpy(inf, t + 4, sizeof inf - 1);
        PutText(r, 11, inf, sizeof r);
        BYTE saved[kGramitWordAnalysisSize];
        const WORD savedLength = g_nWordAnalysisLength;
        std::memcpy(saved, g_aWordAnalysis, savedLength);
        const LONG infId = GramitLookupWord(inf);
        const BYTE* v = infId != kGramitNotFound ? VerbReadingOfLookup() : nullptr;
        if (word < kGramitSentenceWords) id = infId;
        // avere and essere get fixed auxiliary bits. Any other verb takes its bits from the base
        // reading found, and keeps zeros when none was found.
        if (std::strcmp(inf, "essere") == 0) {
            r[4] = 'e';
            r[5] = 'n';
            r[6] = 0x8E;
            r[7] = 'A';
        } else if (std::strcmp(inf, "avere") == 0) {
            r[4] = 'a';
            r[5] = 'n';
            r[6] = 0;
            r[7] = 'A';
        } else if (v) {
            VerbBaseBits(r, v);
        }
        std::memcpy(g_aWordAnalysis, saved, savedLength);
        g_nWordAnalysisLength = savedLength;
        len = static_cast<int>(12 + std::strlen(inf));
        break;
    }
    case 'z': {
        // For classes 2 and 6, the leading 'z' is dropped, and after an 'a' in third place a run
        // of digits is cut out. For example "zoca12x" becomes "oca12x" and then "ocax". A result
        // that still starts with 'z' returns 0 so the recursion stops.
        if (g_nWantedClass == 2 || g_nWantedClass == 6) {
            char d[24] = {};
            std::strncpy(d, t + 1, 20);
            if (d[0] && d[1] && d[2] == 'a') {
                size_t k = 3;
                while (k < 10 && d[k] >= '0' && d[k] <= '9') ++k;
                std::memmove(d + 3, d + k, sizeof d - k);
            }
            return d[0] == 'z' ? 0 : GramitBuildWordAttrFromText(recordOffset, d, tokenOffset, word);
        }
        char lower[32] = {};
        // Up to 29 characters are lowercased before analysis.
        for (size_t k = 0; k < n && k < 29; ++k) lower[k] = static_cast<char>(Lower(static_cast<BYTE>(text[k])));
        const LONG found = GramitAnalyseWord(lower);
        if (word < kGramitSentenceWords) id = found;
        if (found == kGramitNotFound || g_nWordAnalysisLength == 0) return 0;
        // Class 5 looks for a 0x40 reading, class 8 for 0xE0, and any other class for 0xC0.
        const BYTE wanted = g_nWantedClass == 5 ? 0x40 : g_nWantedClass == 8 ? 0xE0 : 0xC0;
        WORD at = 0;
        const WORD total = g_nWordAnalysisLength;
        // When the first reading is not of the wanted class, a leading 0x60 reading is skipped,
        // then a 0xC0 one unless 0xC0 is wanted. The record is built from whatever class is
        // reached.
        if ((g_aWordAnalysis[0] & 0xE0) != wanted) {
            if ((g_aWordAnalysis[at] & 0xE0) == 0x60) ++at;
            if (at < total && (g_aWordAnalysis[at] & 0xE0) == 0xC0 && wanted != 0xC0)
                at = static_cast<WORD>(at + ((g_aWordAnalysis[at] & 1) ? 6 : 4));
        }
        if (at >= total) return 0;
        // The reading is copied to a zero-padded local, because GramitBuildWordAttr may write into
        // e and its own lookups reuse g_aWordAnalysis.
        BYTE reading[kGramitWordAnalysisSize + 16] = {};
        std::memcpy(reading, g_aWordAnalysis + at, total - at);
        return GramitBuildWordAttr(reading[0] & 0xE0, recordOffset, reading, tokenOffset, word);
    }
    default:
        return 0;
    }
    GramitStoreRecord(recordOffset, r, static_cast<DWORD>(len));
    return len;
}

// Appends one token for coded text t and stores its record at *freeOffset. *freeOffset advances by
// the record's length only when the store succeeds. Unlike GramitBuildWordAttrFromText, a code
// that is not single becomes a list record of kind 100: a count byte, then class numbers.
void GramitAddCodedWord(const char* t, WORD* freeOffset, WORD tokenOffset)
{
    if (g_nTokenCount >= kGramitSentenceWords) {
        g_bTokenRecordsFull = 1;
        return;
    }
    // The token is counted before its record is built, so it stays counted even if the store
    // fails.
    const short token = static_cast<short>(g_nTokenCount++);
    const WORD at = *freeOffset;
    g_aTokenWord[token] = tokenOffset;
    GramitSetTokenRecord(token, at);
    BYTE r[kGramitLongestRecord] = {};
    int len = 0;
    BYTE kind = 0;
    // A code is single when its third character is 'n'. For example "axn" is single, while "ax"
    // gives a list such as 02 01 08, length 3.
    const bool single = t[0] && t[1] && t[2] == 'n';
    const auto list = [&](std::initializer_list<BYTE> kinds) {
        kind = 100;
        r[0] = static_cast<BYTE>(kinds.size());
        int k = 1;
        for (BYTE v : kinds) r[k++] = v;
        len = k;
    };
    switch (t[0]) {
    case 'a':
        if (single) {
            kind = 1;
            r[1] = 1;
            r[3] = static_cast<BYTE>(t[1]);
            len = 4;
        } else {
            list({1, 8});
        }
        break;
    case 'c':
        if (single) {
            kind = 6;
            r[1] = 6;
            if (t[1] == 'a') {
                r[3] = 'c';
                r[2] = 0x01;
            } else {
                r[3] = static_cast<BYTE>(t[1]);
            }
            len = 4;
        } else {
            list({7, 6});
        }
        break;
    case 'o':
        kind = 2;
        r[1] = 2;
        r[3] = static_cast<BYTE>(t[1]);
        r[4] = static_cast<BYTE>(t[1] ? t[2] : 0);
        len = 5;
        if (t[1] && t[2] == 'a') {
            for (int k = 3; k <= 9 && t[k - 1]; ++k) r[k + 2] = static_cast<BYTE>(t[k]);
            len = 12;
        }
        break;
    case 'p':
        kind = 8;
        r[1] = 8;
        r[4] = static_cast<BYTE>(t[1] ? t[2] : 0);
        r[3] = r[4] < '4' ? 0x08 : 0x04;
        r[5] = static_cast<BYTE>(t[1] && t[2] ? t[3] : 0);
        r[6] = static_cast<BYTE>(t[1]);
        len = 7;
        break;
    case 'r':
        if (single) {
            kind = 7;
            r[1] = 7;
            r[3] = static_cast<BYTE>(t[1]);
            len = 4;
        } else {
            list({4, 7});
        }
        break;
    case 's':
        if (single) {
            kind = 3;
            r[1] = 3;
            r[3] = static_cast<BYTE>(t[1]);
            r[4] = 0x10;
            len = 5;
        } else {
            list({3, 4});
        }
        break;
    case 'v': {
        // The kind is set before delegating. *freeOffset advances by the returned length even when
        // that store failed.
        g_aTokenKind[token] = 5;
        const int n = GramitBuildWordAttrFromText(at, t, tokenOffset, static_cast<WORD>(token));
        *freeOffset = static_cast<WORD>(at + n);
        return;
    }
    case 'z': {
        // The first digit counts the kinds that follow it.
        kind = 100;
        // Digits start after four characters for an 'o' code, else after three, and have stays 0
        // unless the characters before them exist. For example "zcx213" gives d=2, then r = 03 06
        // 01 03 and len 4.
        const char* digits = t[1] == 'o' ? t + 4 : t + 3;
        const size_t have = t[1] == 'o' ? (t[2] && t[3] ? std::strlen(digits) : 0) : (t[1] && t[2] ? std::strlen(digits) : 0);
        const auto digit = [&](size_t k) -> BYTE {
            return k < have && digits[k] >= '0' && digits[k] <= '9' ? static_cast<BYTE>(digits[k] - '0') : 0;
        };
        const BYTE d = digit(0);
        r[1] = t[1] == 'o' ? 2 : t[1] == 'c' ? 6 : 0;
        for (BYTE k = 1; k <= d; ++k) r[1 + k] = digit(k);
        r[0] = static_cast<BYTE>(d + 1);
        len = d + 2;
        break;
    }
    default:
        // No reading: an unknown noun.
        kind = 3;
        // All other bytes stay zero, so the record is a bare class-3 record of length 5.
        r[1] = 3;
        len = 5;
        break;
    }
    g_aTokenKind[token] = kind;
    // On failure *freeOffset is left where it was.
    if (GramitStoreRecord(at, r, static_cast<DWORD>(len))) *freeOffset = static_cast<WORD>(at + len);
}

// The first set bit wins, tested in the order 0x20, 0x10, 0x80, 0x40; with none of them set, q
// itself is returned. For example 0x30 gives 7.
BYTE GramitSpecialTokenClass(BYTE q)
{
    if (q & 0x20) return 7;
    if (q & 0x10) return 5;
    if (q & 0x80) return 4;
    if (q & 0x40) return 3;
    return q;
}

// --- The table ------------------------------------------------------------------------

namespace {

// The token's kinds for an ambiguous 'F' entry, into record r (count first);
// may cut a second unlisted 0x40 reading out of the entry.
DWORD ListKinds(BYTE* r, BYTE* entry)
{
    // Walks the readings of the entry, whose length is entry[1]. Each class adds its kind number
    // to r after the count byte, up to 40 of them. A 0x20 reading adds 5 and ends the walk. The
    // caller's 64-byte buffer holds the maximum of 1+40+1 bytes.
    BYTE* a = entry + 3;
    WORD n = entry[1];
    BYTE m = 0;
    bool marker = false;
    int seen40 = 0;
    BYTE previous = 0;
    for (WORD i = 0; i < n && m < 40;) {
        const BYTE cls = a[i] & 0xE0;
        WORD size = GramitReadingSize(a, i, n);
        if (!size) break;
        if (cls == 0x20) {
            r[1 + m++] = 5;
            break;
        }
        if (cls == 0x40) {
            // A 0x40 reading is listed when bit 0 of its second byte is clear.
            const bool listed = !(i + 1 < n && (a[i + 1] & 0x01));
            // A 0x40 reading right after a 0x80 or 0xC0 reading, when its own next byte is not of
            // class 0x80, adds the 0xC7 byte after the list. That byte is not counted in r[0].
            if ((previous == 0x80 || previous == 0xC0) && i + 1 < n && (a[i + 1] & 0xE0) != 0x80) marker = true;
            // The second unlisted 0x40 reading is removed from the entry in place and entry[1]
            // shrinks. i stays put because the next reading has moved into its place.
            if (++seen40 == 2 && !listed) {
                // Cut the unlisted reading out of the entry.
                std::memmove(a + i, a + i + size, n - i - size);
                n = static_cast<WORD>(n - size);
                entry[1] = static_cast<BYTE>(n);
                previous = cls;
                continue;
            }
            if (listed) r[1 + m++] = 5;
        } else if (cls == 0x60) {
            r[1 + m++] = 7;
        } else if (cls == 0x80) {
            r[1 + m++] = 4;
        } else if (cls == 0xC0) {
            r[1 + m++] = 3;
        } else if (cls == 0xE0) {
            r[1 + m++] = 8;
        }
        previous = cls;
        i = static_cast<WORD>(i + size);
    }
    r[0] = m;
    if (marker) r[1 + m] = 0xC7;
    // For example, readings 0xC0 then 0x60 give 02 03 07 and size 3.
    return 1u + m + (marker ? 1u : 0u);
}

// Whether an 'F' entry holds more than one reading.
bool Ambiguous(const BYTE* a, WORD n, BYTE formKind)
{
    // A reading is ambiguous when the entry's bytes go past its first reading. Class 0x40, and any
    // class not listed, never counts as ambiguous.
    if (n == 0) return false;
    switch (a[0] & 0xE0) {
    case 0x60: return n >= 2;
    case 0x80: return n >= 5;
    case 0xC0: return n > ((a[0] & 1) ? 6 : 4);
    case 0xE0: return n >= 3;
    case 0x20: {
        WORD base = 0;
        if (formKind == 3) return false;
        // Form kind 1 ends with a lemma, its length and a code byte; form kind 2 ends with one
        // count byte. That tail is excluded. For example, with n=20 and a[18]=6 the base is 8, and
        // an 8-byte verb reading within 12 bytes is ambiguous.
        if (formKind == 1 && n >= 2) base = static_cast<WORD>(a[n - 2] + 2);
        else if (formKind == 2) base = 1;
        if (base >= n) return false;
        const WORD verb = GramitReadingSize(a, 0, static_cast<WORD>(n - base));
        return verb && verb < n - base;
    }
    default: return false;
    }
}

// Mood and tense by the high bits of a verb-form code; false for the
// values the table leaves out.
bool MoodTense(BYTE code, BYTE* mood, BYTE* tense)
{
    // The high nibbles 0x00, 0x90, 0xB0 and 0xD0 are not handled.
    switch (code & 0xF0) {
    case 0x10: *mood = 'F'; *tense = 0; return true;
    case 0x20: *mood = 'P'; *tense = 1; return true;
    case 0x30: *mood = 'P'; *tense = 0; return true;
    case 0x40: *mood = 'G'; *tense = 0; return true;
    case 0x50: *mood = 'C'; *tense = 4; return true;
    case 0x60: *mood = 'C'; *tense = 0; return true;
    case 0x70: *mood = 'M'; *tense = 0; return true;
    case 0x80: *mood = 'I'; *tense = 0; return true;
    case 0xA0: *mood = 'I'; *tense = 2; return true;
    case 0xC0: *mood = 'I'; *tense = 4; return true;
    case 0xE0: *mood = 'I'; *tense = 6; return true;
    case 0xF0: *mood = 'N'; *tense = 0; return true;
    default: return false;
    }
}

// A verb base reading (class 0x20) read as a form: the builder's
// first part, then bytes 3 and 7 on by the entry's form kind. Its length.
DWORD VerbToken(short t, WORD at, BYTE* a, WORD n, BYTE formKind, GramitWordRecord word, bool firstRecord)
{
    // Hint 250 with class 5 makes GramitBuildWordAttr store only the 11-byte base part. That part
    // is read back from g_pTokens and completed here according to the form kind.
    g_nReadingHint = 250;
    g_nWantedClass = 5;
    (void)GramitBuildWordAttr(0x20, at, a, static_cast<WORD>(word.p - g_pWords), static_cast<WORD>(t));
    BYTE r[kGramitLongestRecord] = {};
    if (g_pTokens && at + 11u <= kGramitTokenRecordRoom) std::memcpy(r, g_pTokens + at, 11);
    char text[260];
    const size_t len = WordAt(static_cast<WORD>(word.p - g_pWords), text);
    char lemma[80] = {};
    char pronoun[32] = {};
    bool withLemma = true;
    BYTE k = 0;
    switch (formKind) {
    // The word itself is the lemma, with its first letter lowercased and an 'e' added after a
    // final 'r'. For example "amar" becomes "amare".
    case 0:
        r[3] = '1';
        r[8] = 'F';
        r[9] = 0;
        r[10] = 'N';
        std::memcpy(lemma, text, len < 70 ? len : 70);
        lemma[0] = static_cast<char>(Lower(static_cast<BYTE>(lemma[0])));
        if (len && len < 70 && lemma[len - 1] == 'r') lemma[len] = 'e';
        break;
    case 1: {
        // The tail is laid out as lemma, its length, then the code byte. r[8] and r[9] are set
        // only for codes that MoodTense knows.
        const BYTE code = n >= 1 ? a[n - 1] : 0;
        const BYTE baseLen = n >= 2 ? a[n - 2] : 0;
        BYTE c[3] = {code, 0, 0};
        GramitDecodeVerbFormCode(c);
        r[3] = c[1];
        BYTE mood, tense;
        if (MoodTense(code, &mood, &tense)) {
            r[8] = c[0];
            r[9] = c[2];
        }
        r[10] = 'N';
        if (baseLen + 2u <= n) std::memcpy(lemma, a + n - 2 - baseLen, baseLen < 70 ? baseLen : 70);
        break;
    }
    case 2:
        // The last byte counts pronoun letters at the word's end. For example "farlo" with 2 gives
        // lemma "fare" and pronoun "lo".
        k = n >= 1 ? a[n - 1] : 0;
        r[3] = '1';
        r[8] = 'F';
        r[9] = 0;
        r[10] = 'S';
        if (k < len && len < 70) {
            std::memcpy(lemma, text, len - k);
            lemma[0] = static_cast<char>(Lower(static_cast<BYTE>(lemma[0])));
            lemma[len - k] = 'e';
            std::memcpy(pronoun, text + len - k, k < 31 ? k : 31);
        }
        // Except for the first word of the text, the stored word text's first letter is lowercased
        // in place.
        if (!firstRecord && len) word.p[kGramitWordHeader] = Lower(word.p[kGramitWordHeader]);
        break;
    case 3: {
        // The tail is laid out as lemma, its length, the code byte, then the pronoun count. r[3]
        // is decoded only for codes 0x70 and 0x80.
        k = n >= 1 ? a[n - 1] : 0;
        const BYTE code = n >= 2 ? a[n - 2] : 0;
        const BYTE baseLen = n >= 3 ? a[n - 3] : 0;
        BYTE mood = 0, tense = 0;
        if (MoodTense(code, &mood, &tense)) {
            r[8] = mood;
            r[9] = tense;
        }
        if ((code & 0xF0) == 0x70 || (code & 0xF0) == 0x80) {
            BYTE c[3] = {code, 0, 0};
            GramitDecodeVerbFormCode(c);
            r[3] = c[1];
        }
        r[10] = 'S';
        if (baseLen + 3u <= n) std::memcpy(lemma, a + n - 3 - baseLen, baseLen < 70 ? baseLen : 70);
        if (k < len) std::memcpy(pronoun, text + len - k, k < 31 ? k : 31);
        break;
    }
    default:
        withLemma = false;
        break;
    }
    if (formKind <= 2) {
        // Form kind 0 tests the lemma as a prefix over the word's length; kinds 1 and 2 need an
        // exact match.
        const bool aux = formKind == 0 ? IsAuxiliaryText(lemma, len)
                                       : std::strcmp(lemma, "avere") == 0 || std::strcmp(lemma, "essere") == 0;
        if (aux) r[7] = 'A';
    }
    // 11 bytes, plus the lemma and its NUL, plus the pronoun and its NUL. Kinds 2 and 3 always add
    // the pronoun part, even when it is empty.
    DWORD size = 11;
    if (withLemma) {
        PutText(r, 11, lemma, sizeof r);
        size = 12 + std::strlen(lemma);
        if (pronoun[0] || formKind == 2 || formKind == 3) {
            PutText(r, size, pronoun, sizeof r);
            size += std::strlen(pronoun) + 1;
        }
    }
    // The hint is left at the form kind. The builders for classes 0x80, 0xC0 and 0x40 set it again
    // before use.
    g_nReadingHint = formKind;
    return GramitStoreRecord(at, r, size) ? size : 0;
}

// An unknown word's record (a 'V' entry).
DWORD UnknownToken(WORD at, const char* text, size_t len)
{
    // A 5-byte class-3 record whose r[3] starts at 1. At most one of r[3] and r[4] is changed from
    // its default below.
    BYTE r[5] = {0, 3, 0, 1, 0};
    // A word of 30 characters or more counts as special.
    bool special = len >= 30;
    bool stopOrDigit = false;
    for (size_t i = 0; i < len; ++i) {
        const BYTE c = static_cast<BYTE>(text[i]);
        if (c == '.' || (c >= '0' && c <= '9')) stopOrDigit = true;
        // strchr also finds the terminating NUL, so the check on c keeps NUL bytes from marking
        // the word special. High bytes count only when their character class is 255 and they are
        // not one of the six listed codes.
        if (c == '"' || std::strchr("`~=#$%^&*|\\<>+_@", c) || (c >= 128 && g_aCharClass[c] == 255 && c != 232 &&
                                                                c != 224 && c != 236 && c != 242 && c != 249 && c != 233))
            if (c) special = true;
    }
    // Special wins over a stop or digit, and both skip the dictionary.
    if (special) {
        r[3] = 3;
    } else if (stopOrDigit) {
        r[4] = 2;
    } else {
        char lower[64] = {};
        for (size_t i = 0; i < len && i < 63; ++i) lower[i] = static_cast<char>(Lower(static_cast<BYTE>(text[i])));
        // The lookup runs with selector 1, and the previous selector is restored afterwards.
        const BYTE saved = g_bDictionarySelector;
        g_bDictionarySelector = 1;
        const LONG found = GramitLookupDictionary(lower);
        g_bDictionarySelector = saved;
        if (found == kGramitNotFound) {
            r[3] = 2;
        } else {
            // Bits 2-5 of the first analysis byte pick r[4]; any other value gives r[3]=2.
            // Otherwise r[3] comes from bits 0-1. For example 0x12 gives r[4]=0 and r[3]=0x84.
            const BYTE bits = g_aWordAnalysis[0] & 0x3C;
            if (bits == 0) r[4] = 3;
            else if (bits == 0x10 || bits == 0x30) r[4] = 0;
            else if (bits == 0x20) r[4] = 1;
            else r[3] = 2;
            if (r[3] != 2) r[3] = static_cast<BYTE>(((g_aWordAnalysis[0] & 1) ? 0x40 : 0x80) | ((g_aWordAnalysis[0] & 2) ? 4 : 8));
        }
    }
    return GramitStoreRecord(at, r, 5) ? 5 : 0;
}

}  // namespace

// Clears the padding cells on both sides of the table. The cell right after the last token gets
// kind 255 as an end mark. With no tokens, last is -1, so that mark falls on cell 0.
void GramitCloseTokenTable()
{
    const short last = g_nLastToken;
    for (int k = -kGramitTokenCellsBefore; k < 0; ++k) {
        g_aTokenKind[k] = 0;
        g_aTokenPunct[k] = 0;
        g_aTokenRecord[k] = kGramitNoRecord;
        g_aTokenWord[k] = kGramitNoRecord;
    }
    for (int k = 1; k <= kGramitTokenCellsAfter; ++k) {
        g_aTokenKind[last + k] = k == 1 ? 255 : 0;
        g_aTokenPunct[last + k] = 0;
        g_aTokenRecord[last + k] = kGramitNoRecord;
        g_aTokenWord[last + k] = kGramitNoRecord;
    }
}

// Walks the word records in order and turns each analysed one into a token. The records are packed
// one after another from offset 0 in g_pTokens. A word record with no analysis only sets the sign
// of the token before it. Returns 1, or 0 with g_nTokenizerOutcome set to 1 when the tokens or the
// record area run out.
WORD GramitBuildTokenTable()
{
    g_nTokenCount = 0;
    g_nLastToken = -1;
    g_bTokenRecordsFull = 0;
    g_bGuessedWord = 0;
    g_bMarkedReading = 0;
    WORD r = 0;
    // True only for the first word record; VerbToken uses it to decide whether to lowercase.
    bool first = true;
    for (GramitWordRecord rec = GramitFirstWordRecord(); rec; first = false) {
        const WORD recOffset = static_cast<WORD>(rec.p - g_pWords);
        const GramitWordRecord next = GramitWordRecordAt(static_cast<DWORD>(rec.Next().p - g_pWords));
        // The sign slot of the token about to be made is cleared first, so following punctuation
        // can fill it.
        if (g_nTokenCount < kGramitSentenceWords) g_aTokenPunct[g_nTokenCount] = 0;
        if (rec.Analysis() == kGramitNoAnalysis) {
            const BYTE c = static_cast<BYTE>(rec.Text()[0]);
            // A visible character takes the previous token's slot when that slot is empty or holds
            // a bracket or quote, and a '.' never does. For example ')' followed by ';' leaves
            // ';'.
            if (g_nTokenCount > 0 && c > 32) {
                BYTE& slot = g_aTokenPunct[g_nTokenCount - 1];
                if ((slot == 0 || slot == ')' || slot == '(' || slot == '"') && c != '.') slot = c;
            }
            rec = next;
            continue;
        }
        // The limit is checked after the punctuation branch, so trailing punctuation past the
        // limit does not abort the build.
        if (g_nTokenCount >= kGramitSentenceWords) {
            g_nTokenizerOutcome = 1;
            return 0;
        }
        const short t = static_cast<short>(g_nTokenCount);
        g_aTokenWord[t] = recOffset;
        BYTE* entry = g_pAnalyses + rec.Analysis();
        const GramitAnalysisEntry e = GramitAnalysisAt(rec.Analysis());
        DWORD size = 0;
        BYTE kind = 3;
        char text[260];
        const size_t len = WordAt(recOffset, text);
        // A missing entry is treated as 'V' and handled by the default branch as an unknown word.
        switch (e ? e.Kind() : 'V') {
        case 'F':
        case 'E': {
            BYTE* a = entry + 3;
            const WORD n = entry[1];
            const BYTE formKind = entry[2];
            const BYTE cls = n ? a[0] & 0xE0 : 0;
            // The token is counted before its record is built, so Known accepts t during the
            // build.
            g_nTokenCount++;
            if (Ambiguous(a, n, formKind)) {
                BYTE list[64] = {};
                size = ListKinds(list, entry);
                kind = 100;
                if (!GramitStoreRecord(r, list, size)) size = 0;
                break;
            }
            // The wanted class and the token's kind are set together.
            const auto build = [&](BYTE wanted) {
                g_nWantedClass = wanted;
                kind = wanted;
                return static_cast<DWORD>(GramitBuildWordAttr(cls, r, a, recOffset, static_cast<WORD>(t)));
            };
            // Marks the entry 'E' and stores a list record: the count, then the kinds.
            const auto fixed = [&](std::initializer_list<BYTE> kinds) {
                entry[0] = 'E';
                kind = 100;
                BYTE list[4] = {static_cast<BYTE>(kinds.size())};
                int k = 1;
                for (BYTE v : kinds) list[k++] = v;
                size = static_cast<DWORD>(k);
                if (!GramitStoreRecord(r, list, size)) size = 0;
            };
            switch (cls) {
            case 0x60: size = build(7); break;
            case 0xE0: {
                // The hint is cleared and the entry's form kind is set to zero before building.
                g_nReadingHint = 0;
                entry[2] = 0;
                size = build(8);
                // For a two-letter word starting with 'L' or 'l', 't' goes into byte size-2 of the
                // stored record, which is r[5] of a 7-byte record.
                if (len == 2 && (text[0] == 'L' || text[0] == 'l') && size >= 2)
                    if (r + size <= kGramitTokenRecordRoom) g_pTokens[r + size - 2] = 't';
                break;
            }
            case 0x80:
                // Its own form kind: an earlier verb's must not set its number.
                g_nReadingHint = formKind;
                if (a[0] & 0x02) fixed({4, 8});
                else size = build(4);
                break;
            case 0xC0:
                g_nReadingHint = formKind;
                // Class 4 when a[3] has bit 4 and a[0] lacks it. Otherwise class 3, unless a[0]
                // bit 1 calls for the list {3,4}.
                if (n > 3 && (a[3] & 0x10) && !(a[0] & 0x10)) size = build(4);
                else if (!(a[0] & 0x02)) size = build(3);
                else fixed({3, 4});
                break;
            case 0x40:
                g_nReadingHint = formKind;
                size = build(5);
                break;
            case 0x20:
                kind = 5;
                size = VerbToken(t, r, a, n, formKind, rec, first);
                break;
            default:
                // A reading of no known class: an unknown noun.
                size = UnknownToken(r, text, len);
                kind = 3;
                break;
            }
            break;
        }
        case 'M': {
            char code[260] = {};
            const WORD n = entry[1];
            // At most 258 bytes are copied into a zeroed 260-byte buffer, so the code is always
            // NUL-ended.
            std::memcpy(code, entry + 3, n < 258 ? n : 258);
            WORD free = r;
            GramitAddCodedWord(code, &free, recOffset);
            // GramitAddCodedWord counts the token, sets its kind and reports the space used by
            // moving free.
            size = static_cast<DWORD>(free - r);
            kind = g_aTokenKind[t];
            break;
        }
        case 'T': {
            g_bGuessedWord = 1;
            g_nTokenCount++;
            const BYTE f = e.DerivationFlags();
            BYTE rr[kGramitLongestRecord] = {};
            const auto list = [&](std::initializer_list<BYTE> kinds) {
                kind = 100;
                rr[0] = static_cast<BYTE>(kinds.size());
                int k = 1;
                for (BYTE v : kinds) rr[k++] = v;
                size = static_cast<DWORD>(k);
            };
            // The derivation flags pick a list of kinds, a single verb or class-7 record, or a
            // one-kind list through GramitSpecialTokenClass.
            if (f == 0) list({3, 4, 5});
            else if (f == 0x40) list({3, 4});
            else if (f == 0x80) list({4, 3});
            else if (f == 0x10) {
                kind = 5;
                rr[1] = 5;
                rr[2] = 0x80;
                // The ending code is decoded into the person, mood and tense bytes.
                if (e.EndingCode()) {
                    BYTE c[3] = {e.EndingCode(), 0, 0};
                    GramitDecodeVerbFormCode(c);
                    rr[3] = c[1];
                    rr[8] = c[0];
                    rr[9] = c[2];
                }
                // Room for the infinitive its ending gives (GramitGuessUnknownWords).
                size = static_cast<DWORD>(len + 16);
            } else if (f == 0x20) {
                kind = 7;
                rr[1] = 7;
                rr[2] = 0x80;
                size = 5;
            } else {
                list({GramitSpecialTokenClass(f)});
            }
            // The reserved size is capped at the local record's size.
            if (size > sizeof rr) size = sizeof rr;
            if (!GramitStoreRecord(r, rr, size)) size = 0;
            break;
        }
        default:
            g_nTokenCount++;
            kind = 3;
            size = UnknownToken(r, text, len);
            break;
        }
        // Any failed store or token overflow during this word abandons the whole table.
        if (g_bTokenRecordsFull) {
            g_nTokenizerOutcome = 1;
            return 0;
        }
        g_aTokenKind[t] = kind;
        GramitSetTokenRecord(t, r);
        // The next record starts right after this one.
        r = static_cast<WORD>(r + size);
        rec = next;
    }
    // The end of the used record area becomes the first free offset.
    g_nWordAttrFree = r;
    g_nLastToken = static_cast<short>(g_nTokenCount - 1);
    GramitCloseTokenTable();
    // The shared builder state is reset so that the next use starts clean.
    g_bMarkedReading = 0;
    g_nWantedClass = 0;
    g_nReadingHint = 0;
    return 1;
}
