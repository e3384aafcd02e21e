/*
 * Rebuilds text from the lexicon's packed data: 5-bit letter codes, verb stems with an ending
 * class, one-byte ending codes, and whole entries by number. GramitWordFromId takes the first four
 * letters from a FIRST3.DAT record found by bisection and the rest from the tail that the entry's
 * g_pParole pointer leads to. It then copies the entry's analysis into g_aWordAnalysis and uses it
 * to place a hyphen and a final accent. GramitResolveDerivedId maps provisional numbers to lexicon
 * numbers by looking up their MINI.DIC text.
 */
#include "GramitTextCodes.h"

#include <cstring>

#include "GramitLetters.h"
#include "GramitLookup.h"
#include "GramitMorphology.h"
#include "GramitState.h"
#include "GramitTextServices.h"
#include "GramitWordForms.h"

namespace {

constexpr int kMaxStemLetters = 24;
constexpr DWORD kFirstProvisional = 64000;
// Records 0 to 8 are never searched, so a file of 9 or fewer records makes every lookup fail.
constexpr DWORD kFirstPrefixRecord = 9;

WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
DWORD U32(const BYTE* at) { return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16 | DWORD{at[3]} << 24; }

// Code of letter i of a 5-bit packing, most significant bit first.
BYTE PackedCode(const BYTE* packed, int i)
{
    const int bit = 5 * i;
    // For i = 1, bit is 5: the pair holds bytes 0 and 1, and a right shift by 6 leaves bits 5 to 9
    // at the bottom. A code that starts at bit 0 to 3 ends inside its byte, so the next byte is
    // not read.
    const unsigned pair = unsigned{packed[bit / 8]} << 8 | (bit % 8 > 3 ? packed[bit / 8 + 1] : 0u);
    return static_cast<BYTE>((pair >> (11 - bit % 8)) & 31);
}

// FIRST3.DAT's record whose entry range holds id (records from 9 on); the
// record where the bisection stopped when none does.
DWORD PrefixRecordOf(WORD id)
{
    const DWORD count = g_nFirst3Length / 6;
    if (count <= kFirstPrefixRecord) return 0;
    DWORD low = kFirstPrefixRecord, high = count;
    while (low < high) {
        const DWORD mid = (low + high) / 2;
        // Bytes 4 and 5 of each 6-byte record give the first entry number of its range, which ends
        // where the next record's range begins.
        const WORD first = U16(g_pFirst3 + 6 * mid + 4);
        if (first > id) {
            high = mid;
        } else if (mid + 1 >= count || id < U16(g_pFirst3 + 6 * (mid + 1) + 4)) {
            return mid;
        } else {
            low = mid + 1;
        }
    }
    return low < count ? low : count - 1;
}

}  // namespace

void GramitUnpackLetters(const BYTE* packed, char* out, short count)
{
    std::memset(out, 0, 10);
    int i = 0;
    for (; i < count; ++i) out[i] = static_cast<char>(PackedCode(packed, i) + 0x60);
    out[i < 0 ? 0 : i] = 0;
}

void GramitInfinitive(const BYTE* entry, char* out)
{
    static const char* const kEndings[] = {"rre", "ire", "ere", "are"};
    const int n = entry[2] > kMaxStemLetters ? kMaxStemLetters : entry[2];
    GramitUnpackLetters(entry + 3, out, static_cast<short>(n));
    // Bits 0x06 of byte 1 pick the ending: 0x06 gives index 3, so a 2-letter stem "am" becomes
    // "amare".
    std::strcpy(out + n, kEndings[(entry[1] & 6) >> 1]);
}

void GramitSetEnding(char* word, short code)
{
    const size_t n = std::strlen(word);
    if (n == 0) return;
    char* last = word + n - 1;
    switch (code) {
    case 0: *last = 'i'; break;
    case 1: *last = 'e'; break;
    case 2: *last = 0; break;
    case 3:
    case 4:
        *last = 0;
        // In "casa", code 3 drops the a and turns the s into i, giving "cai"; a one-letter word
        // just becomes empty.
        if (n > 1) last[-1] = code == 3 ? 'i' : 'e';
        break;
    case 5: std::strcpy(last, "hi"); break;
    case 6: std::strcpy(last, "he"); break;
    case 7: *last = 'a'; break;
    case 9: *last = 'o'; break;
    case 10: std::strcpy(last, "oi"); break;
    case 12: std::strcpy(last, "ei"); break;
    default: break;
    }
}

short GramitWordFromId(WORD id, char* out, WORD mode)
{
    std::memset(out, 0, 5);
    // The pointer table starts at byte 126 of g_pParole, two bytes per entry; an id whose slot
    // lies past the file's end gives the empty word and length 0.
    if (!g_pFirst3 || !g_pParole || 126u + 2u * id + 2u > g_nParoleLength) return 0;
    int at = 0;
    if (mode != 1) {
        const DWORD r = PrefixRecordOf(id);
        if (r == 0) return 0;
        const DWORD v = U32(g_pFirst3 + 6 * r);
        // Below bit 15 lie three 5-bit codes; the first letter is everything from bit 15 up,
        // counted from 'a', and a zero fourth code leaves a three-letter prefix.
        out[0] = static_cast<char>((v >> 15) + 'a');
        out[1] = static_cast<char>(((v >> 10) & 31) + 0x60);
        out[2] = static_cast<char>(((v >> 5) & 31) + 0x60);
        out[3] = (v & 31) ? static_cast<char>((v & 31) + 0x60) : 0;
        out[4] = 0;
        at = 4;
    }
    const BYTE* pointer = g_pParole + 126 + 2 * id;
    if (pointer[0] >= 0x80) {
        // A word of four letters or fewer: its first-letters record cut.
        if (mode == 1) out[0] = 0;
        else if (pointer[1] < 4) out[pointer[1]] = 0;
    } else {
        int letters = 0, bytes = 0;
        // The tail's letter count includes the four prefix letters, hence letters - 4.
        const BYTE* tail = GramitStoredTail(unsigned{pointer[0]} << 8 | pointer[1], letters, bytes);
        if (!tail) {
            out[0] = 0;
            return 0;
        }
        GramitUnpackLetters(tail, out + at, static_cast<short>(letters - 4));
    }
    if (static_cast<BYTE>(out[2]) == 0x60) out[2] = 0;
    else if (static_cast<BYTE>(out[2]) && static_cast<BYTE>(out[3]) == 0x60) out[3] = 0;

    if (mode != 1 && out[0]) {
        WORD size = 0;
        const BYTE* analysis = GramitEntryAnalysis(id, &size);
        if (analysis) {
            // Each entry found overwrites these globals, so they describe the last word looked up.
            std::memcpy(g_aWordAnalysis, analysis, size);
            g_nWordAnalysisLength = size;
        }
        // Compound forms: a hyphen after the noun's first n + 1 letters.
        if (analysis && size >= 3 && (analysis[0] & 0xE0) == 0xC0 && (analysis[2] >> 5)) {
            const WORD n = static_cast<WORD>((analysis[2] >> 5) + 1);
            if (n <= std::strlen(out)) GramitInsertChar(out, out, '-', static_cast<short>(n));
        }
        const size_t n = std::strlen(out);
        // Only a final code above 'z' triggers the mapping of 0x7B to 0x7F onto à é ì ò ù; the
        // grave flag then turns a final é into è.
        if (n > 0 && static_cast<BYTE>(out[n - 1]) > 'z') {
            char grave = 0;
            // The lexicon's accent of a final e: bit 0x20 of the second byte.
            if (out[n - 1] == '|' && analysis && size >= 2 &&
                ((analysis[0] & 0xE0) == 0xC0 || (analysis[0] & 0xE0) == 0x80) && (analysis[1] & 0x20))
                grave = '\xE8';
            GramitTranslateChars(out, out, "{|}~\x7F", "\xE0\xE9\xEC\xF2\xF9");
            if (grave) out[n - 1] = grave;
        }
    }
    return static_cast<short>(std::strlen(out));
}

void GramitResolveDerivedId(DWORD* id)
{
    if (*id < kFirstProvisional || *id > 65535 || !g_pMiniDic) return;
    const DWORD k = *id - kFirstProvisional;
    if (k >= g_nMiniDicCount || 13 * (k + 1) > g_nMiniDicLength) return;
    // Record k is 13 bytes: 11 of text, then a little-endian offset whose byte in MINI.DIC must be
    // 's' or above; id 64002 reads bytes 26 to 38.
    const BYTE* record = g_pMiniDic + 13 * k;
    const WORD offset = U16(record + 11);
    if (offset >= g_nMiniDicLength || g_pMiniDic[offset] < 's') return;
    char text[12] = {};
    std::memcpy(text, record, 11);
    const size_t n = std::strlen(text);
    if (n == 0 || static_cast<BYTE>(text[n - 1]) >= 0x7F) return;
    *id = static_cast<DWORD>(GramitAnalyseWord(text));
}
