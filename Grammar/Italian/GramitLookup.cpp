/*
 * Looks up a word in the main lexicon and in MINI.DIC, using the blocks loaded by GramitLexicon.
 * GramitLookupWord pads the word to four letters and binary-searches FIRST3.DAT's 6-byte prefix
 * records (a 32-bit key and a 16-bit first entry) inside the range its first letter gives. It then
 * binary-searches the PAROLE.DIC entries of that prefix, comparing the word's packed tail with
 * stored tails that GramitStoredTail finds in RESTI.DIC. The entry number found indexes
 * POINTER.DIC, whose 24-bit offsets locate the analysis in ATTRIBUT.TXT through
 * GramitEntryAnalysis; it is copied to g_aWordAnalysis. GramitLookupMiniWord binary-searches
 * MINI.DIC's 13-byte records, whose last two bytes give analysis offsets.
 */
#include "GramitLookup.h"

#include <cstring>

#include "GramitLetters.h"
#include "GramitState.h"

namespace {

constexpr BYTE kGraveE = 232;  // è
constexpr BYTE kAcuteE = 233;  // é

// Little-endian readers of 16-, 24- and 32-bit values.
WORD U16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }
DWORD U24(const BYTE* at) { return DWORD{at[0]} | DWORD{at[1]} << 8 | DWORD{at[2]} << 16; }
LONG I32(const BYTE* at) { return static_cast<LONG>(U24(at) | DWORD{at[3]} << 24); }

// FIRST3.DAT's prefix record r: its key and first entry; false past the
// block (whose 16 zero bytes after the sub-file read as a record of 0s).
bool PrefixRecord(DWORD r, LONG& key, WORD& first)
{
    // Record r occupies bytes 6r to 6r + 5 and must lie within the sub-file plus the 16 zero bytes
    // after it.
    if (6u * r + 6u > g_nFirst3Length + 16u) return false;
    key = I32(g_pFirst3 + 6 * r);
    first = U16(g_pFirst3 + 6 * r + 4);
    return true;
}

// Tail letters that agree: e equal bytes, then the letters of the differing
// byte under the masks of its place in the 5-byte cycle.
int AgreeingLetters(int equal, BYTE searched, BYTE stored)
{
    // Letters are 5-bit codes packed from the most significant bit, so e equal bytes hold 8e / 5
    // whole letters. The two masks cover the rest of the next letter and then the letter after it.
    // For example, with e = 3, 24 bits hold 4 whole letters; mask 0x80 is the last bit of letter 5
    // and mask 0x7C is letter 6. Counting stops at the first mask that differs or is zero.
    static const BYTE kMasks[5][2] = {{0xF8, 0}, {0xC0, 0x3E}, {0xF0, 0}, {0x80, 0x7C}, {0xE0, 0}};
    int count = 8 * equal / 5;
    for (BYTE mask : kMasks[equal % 5]) {
        if (!mask || (searched & mask) != (stored & mask)) break;
        ++count;
    }
    return count;
}

}  // namespace

const BYTE* GramitStoredTail(unsigned code, int& letters, int& bytes)
{
    const BYTE* parole = g_pParole;
    // PAROLE.DIC begins with a table of 16-bit bounds T[0..17].
    const auto t = [parole](int k) { return unsigned{U16(parole + 2 * k)}; };
    DWORD offset;
    // A code at or below T[0] is a 5-letter tail, stored at offset code.
    if (code <= t(0)) {
        letters = 5;
        offset = code;
    } else {
        int k = 0;
        while (k < 16 && !(t(k) < code && code <= t(k + 1))) ++k;
        if (k == 16) return nullptr;
        letters = k + 6;
        offset = static_cast<DWORD>(U24(parole + 54 + 4 * (1 + k)) | DWORD{parole[54 + 4 * (1 + k) + 3]} << 24) +
                 (code - t(k) - 1) * parole[37 + k];
    }
    // The byte count is the packed tail rounded up to whole bytes; for example, 10 letters leave 6
    // codes, 30 bits, so 4 bytes.
    bytes = (5 * (letters - 4) + 7) / 8;
    // An offset of 60000 or more is moved back by 60000 and shifted by the value in byte 53.
    if (offset >= 60000) offset = offset - 60000 + parole[53];
    // Codes above T[17] lie in RESTI block 1, the others in block 0.
    int block = code > t(17) ? 1 : 0;
    // A tail that would reach 60000 is read from the start of block 1 instead.
    if (offset + static_cast<DWORD>(bytes) >= 60000) {
        block = 1;
        offset = 0;
    }
    if (!g_apResti[block] || offset + static_cast<DWORD>(bytes) > g_anRestiLength[block]) return nullptr;
    return g_apResti[block] + offset;
}

const BYTE* GramitEntryAnalysis(DWORD e, WORD* size)
{
    // POINTER.DIC's offsets of the entry and the next.
    if (!g_pPointerDic || !g_pAttributes || 3u * static_cast<unsigned long long>(e) + 6u > g_nPointerDicLength)
        return nullptr;
    const DWORD p1 = U24(g_pPointerDic + 3 * e);
    // An entry's analysis runs from its own 24-bit offset to the next entry's, so entry e needs
    // bytes 3e to 3e + 5. The length is taken mod 65536.
    const DWORD n = (U24(g_pPointerDic + 3 * e + 3) - p1) % 65536u;
    if (n > kGramitWordAnalysisSize || p1 + n > g_nAttributesLength) return nullptr;
    *size = static_cast<WORD>(n);
    return g_pAttributes + p1;
}

LONG GramitLookupWord(const char* word)
{
    // The count is reset first, so an early failure reports 0 matched letters.
    g_nMatchedLetters = 0;
    if (!word || !g_pFirst3 || !g_pParole || !g_pPointerDic || !g_pAttributes) return kGramitNotFound;
    const size_t length = std::strlen(word);
    if (length < 2 || length > 22) return kGramitNotFound;
    char padded[5];
    const BYTE* w = reinterpret_cast<const BYTE*>(word);
    size_t n = length;
    // Short words are padded with '`' (code 0): "ab" becomes "ab``" and "abc" becomes "abc`".
    if (n < 4) {
        std::memcpy(padded, word, n);
        padded[2] = n == 2 ? '`' : padded[2];
        padded[3] = '`';
        padded[4] = 0;
        w = reinterpret_cast<const BYTE*>(padded);
        n = 4;
    }
    if (w[0] < 'a' || w[0] > 'z') return kGramitNotFound;
    if (static_cast<WORD>((w[0] - 97) * 26 + (w[1] - 97)) > 674 ||
        static_cast<WORD>(((w[0] - 97) * 702 + (w[1] - 97) * 27 + (w[2] - 96)) * 3) > 54756)
        return kGramitNotFound;

    const LONG key = GramitPrefixKey(reinterpret_cast<const char*>(w));
    // FIRST3.DAT begins with 16-bit values indexed by first letter; the records for letter c are
    // searched from the value at c up to the value at c + 1.
    DWORD low = U16(g_pFirst3 + 2 * (w[0] - 97));
    DWORD high = U16(g_pFirst3 + 2 * (w[0] - 96));
    LONG probeKey = 0;
    WORD first = 0;
    DWORD record = 0;
    bool found = false;
    while (low < high && !found) {
        const DWORD mid = (low + high) / 2;
        if (!PrefixRecord(mid, probeKey, first)) return kGramitNotFound;
        if (probeKey == key) {
            found = true;
            record = mid;
        } else if (probeKey < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // After a miss, the record at the midpoint of the final empty range is tested once more, and a
    // key mismatch ends the look-up.
    if (!found) {
        record = (low + high) / 2;
        if (!PrefixRecord(record, probeKey, first) || probeKey != key) return kGramitNotFound;
    }
    LONG unusedKey;
    WORD end = 0;
    // The next record's first entry ends this prefix's entries; past the block, it reads as 0.
    if (!PrefixRecord(record + 1, unusedKey, end)) end = 0;

    const auto entry = [](DWORD e) -> const BYTE* {
        return 126u + 2u * e + 2u <= g_nParoleLength ? g_pParole + 126 + 2 * e : nullptr;
    };
    int best = 0;
    LONG result = kGramitNotFound;
    if (n <= 4) {
        const BYTE* e = entry(first);
        // A word of four letters or fewer has no tail, so only the prefix's first entry is tested,
        // on its first two bytes.
        if (e && e[0] >= 128 && e[1] <= 4) result = first;
    } else {
        BYTE tail[15];
        GramitPackLetters(reinterpret_cast<const char*>(w + 4), tail);
        // This is the byte length of the packed tail; for example, a 9-letter word leaves 5 codes,
        // 25 bits, so 4 bytes.
        const int t = static_cast<int>((5 * (n - 4) + 7) / 8);
        // With no end bound, the first entry is taken without comparing tails.
        if (end == 0) {
            result = first;
        } else {
            DWORD lo = first, hi = end;
            while (lo < hi) {
                const DWORD p = (lo + hi) >> 1;
                const BYTE* e = entry(p);
                if (!e) break;
                // Entries whose first byte is 128 or more hold no tail code and are skipped
                // upward.
                if (e[0] >= 128) {
                    lo = p + 1;
                    continue;
                }
                int letters = 0, u = 0;
                const BYTE* stored = GramitStoredTail(unsigned{e[0]} * 256 + e[1], letters, u);
                if (!stored) break;
                int i = 0;
                while (i < u && tail[i] == stored[i]) ++i;
                const int agree = i == u ? letters - 4 : AgreeingLetters(i, tail[i], stored[i]);
                if (agree > best) best = agree;
                // When every stored byte matches, the entry is the word only if both tails have
                // the same byte length; a shorter stored tail sorts below the word, so the search
                // moves up.
                if (i == u) {
                    if (u == t) {
                        result = static_cast<LONG>(p);
                        break;
                    }
                    lo = p + 1;
                } else if (tail[i] > stored[i]) {
                    lo = p + 1;
                } else {
                    hi = p;
                }
            }
        }
    }
    // This is set even when the word is not found; for example, a tail agreeing in 3 letters gives
    // 7.
    g_nMatchedLetters = static_cast<WORD>(4 + best);
    if (result == kGramitNotFound) return kGramitNotFound;

    WORD size = 0;
    const BYTE* analysis = GramitEntryAnalysis(static_cast<DWORD>(result), &size);
    if (!analysis) return kGramitNotFound;
    // A final '|' is an accent code. Analysis bits choose grave or acute è. In normal mode the
    // choice must equal g_cWordLastChar; in spelling mode it is written over g_szMorphWord's last
    // character.
    if (static_cast<BYTE>(word[length - 1]) == '|') {
        const BYTE kind = size > 0 ? analysis[0] & 0xE0 : 0;
        const BYTE accent = (kind == 0x80 || kind == 0xC0) && size > 1 && (analysis[1] & 0x20) ? kGraveE : kAcuteE;
        if (!g_bSpellLookup) {
            if (accent != g_cWordLastChar) return kGramitNotFound;
        } else if (const size_t m = std::strlen(g_szMorphWord)) {
            g_szMorphWord[m - 1] = static_cast<char>(accent);
        }
    }
    // The size is at most kGramitWordAnalysisSize, as GramitEntryAnalysis checked.
    std::memcpy(g_aWordAnalysis, analysis, size);
    g_nWordAnalysisLength = size;
    return result;
}

LONG GramitLookupMiniWord(char* word)
{
    if (!word || !g_pMiniDic) return kGramitNotFound;
    // The 10-byte name field is compared as if it had an eleventh byte of 0. A word longer than 10
    // characters therefore compares greater at i = 10, and the comparison stops at the word's NUL.
    const auto compare = [word](DWORD r) {
        const BYTE* field = g_pMiniDic + 13 * r;
        for (int i = 0; i < 11; ++i) {
            const BYTE a = static_cast<BYTE>(word[i]), b = i < 10 ? field[i] : 0;
            if (a != b || a == 0) return a - b;
        }
        return 0;
    };
    const DWORD count = g_nMiniDicCount;
    DWORD low = 0, high = count;
    bool found = false;
    DWORD r = 0;
    while (low < high && !found) {
        const DWORD mid = (low + high) / 2;
        const int c = compare(mid);
        if (c == 0) {
            found = true;
            r = mid;
        } else if (c > 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // After a miss, the record at the midpoint of the final empty range is tested once more.
    if (!found) {
        r = (low + high) / 2;
        if (r >= count) return kGramitNotFound;
        if (compare(r) == 0) {
            found = true;
        } else if (g_bSpellLookup) {
            // A final 'è' the record writes 'é'.
            const size_t n = std::strlen(word);
            const BYTE* field = g_pMiniDic + 13 * r;
            // Only the last character may differ, grave in the word and acute in the record, for a
            // word of 2 to 10 characters.
            if (n >= 2 && n <= 10 && static_cast<BYTE>(word[n - 1]) == kGraveE && field[n - 1] == kAcuteE &&
                std::memcmp(field, word, n - 1) == 0) {
                word[n - 1] = static_cast<char>(kAcuteE);
                found = true;
            }
        }
        if (!found) return kGramitNotFound;
    }
    const DWORD from = U16(g_pMiniDic + 13 * r + 11);
    // Record r + 1 always lies within the block, because LoadMiniDic required count + 1 records to
    // fit.
    const DWORD to = U16(g_pMiniDic + 13 * (r + 1) + 11);
    if (from > to || to > g_nMiniDicLength || to - from > kGramitWordAnalysisSize) return kGramitNotFound;
    std::memcpy(g_aWordAnalysis, g_pMiniDic + from, to - from);
    g_nWordAnalysisLength = static_cast<WORD>(to - from);
    return static_cast<LONG>(r);
}
