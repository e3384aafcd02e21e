// Attributes of unknown words and their spelling report.
#include "GramitGuess.h"

#include <cstring>

#include "GramitLexicon.h"
#include "GramitServices.h"
#include "GramitState.h"
#include "GramitTokenTable.h"
#include "GramitTokenizer.h"
#include "GramitTokenizerSteps.h"

// Set for each reported word just before its findings are filed, so it describes only the word
// currently being reported.
BYTE g_bCapitalised;

namespace {

// GramitMatchVerbEnding returns this when no ending fits; a real position is below 50, so the two
// never clash.
constexpr WORD kNoEnding = 65535;

// Only 'A' to 'Z' change; every other byte, including those above 127, passes through unchanged.
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + 32) : c; }

// The 50 endings of built-in string id, into ends (each NUL-ended, room 16).
int Endings(DWORD id, char ends[50][16])
{
    // The buffer is zeroed so that the scan below stops at a NUL whatever the load writes.
    char text[1024] = {};
    if (!GramitLoadString(nullptr, id, text)) return 0;
    int n = 0;
    // Pieces are separated by '|'. A '.' ends the list only where it starts a piece, so
    // "ano|.rest" yields just "ano", while a '.' inside a piece is kept.
    for (const char* p = text; *p && *p != '.' && n < 50;) {
        const char* bar = std::strchr(p, '|');
        const size_t len = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
        std::memset(ends[n], 0, 16);
        // A piece longer than 15 characters is cut to 15; the memset leaves byte 15 zero.
        std::memcpy(ends[n], p, len < 15 ? len : 15);
        ++n;
        if (!bar) break;
        p = bar + 1;
    }
    return n;
}

}  // namespace

// Lists 605, 606 and 607 are tried in turn, and the longest ending that is shorter than the word
// wins. For example, if list 0 held "ava" at position 7, "parlava" would give stem "parl",
// infinitive "parlare" and result 7.
WORD GramitMatchVerbEnding(const char* word, char* infinitive)
{
    static const char* const kInfinitives[3] = {"are", "ere", "ire"};
    // The word is read to at most 60 characters, so infinitive needs room for the stem plus four
    // bytes.
    const size_t n = strnlen(word, 60);
    int bestList = -1;
    WORD bestPos = kNoEnding;
    size_t bestLen = 0;
    for (int list = 0; list < 3; ++list) {
        char ends[50][16];
        const int count = Endings(605 + static_cast<DWORD>(list), ends);
        for (int k = 0; k < count; ++k) {
            const size_t len = std::strlen(ends[k]);
            // Empty endings and endings as long as the word are skipped, so a stem of at least one
            // letter always remains.
            if (len == 0 || len >= n) continue;
            // The strict > keeps the first of equally long matches: the earlier list first, then
            // the earlier position.
            if (std::memcmp(word + n - len, ends[k], len) == 0 && len > bestLen) {
                bestLen = len;
                bestList = list;
                bestPos = static_cast<WORD>(k);
            }
        }
    }
    if (bestList < 0) {
        std::memcpy(infinitive, word, n);
        infinitive[n] = 0;
        return kNoEnding;
    }
    std::memcpy(infinitive, word, n - bestLen);
    std::strcpy(infinitive + n - bestLen, kInfinitives[bestList]);
    return bestPos;
}

// Only tokens whose record byte 2 has bit 0x80 are touched. Record byte 1 selects the treatment: 3
// and 4 OR agreement bits into byte 3, 7 sets byte 3 to 'a', and 5 rebuilds the record from a verb
// ending.
void GramitGuessUnknownWords()
{
    for (short w = 0; w <= g_nLastToken; ++w) {
        if (!(GramitTokenByte(w, 2) & 0x80)) continue;
        char text[64] = {};
        char word[260];
        const size_t len = GramitTokenWord(w, word);
        // The copy is lower-cased, holds at most 60 characters and is zero-padded, so text stays
        // NUL-ended.
        for (size_t i = 0; i < len && i < 60; ++i) text[i] = static_cast<char>(Lower(static_cast<BYTE>(word[i])));
        const size_t n = strnlen(text, 60);
        // An empty word gives c = 0, which matches none of the letter tests.
        const char c = n ? text[n - 1] : 0;
        const short p = static_cast<short>(w - 1);
        // The first word has no previous word: its kind and agreement read as 0, so no copy from a
        // neighbour happens.
        const BYTE prevKind = w > 0 ? GramitTokenKind(p) : 0;
        const BYTE prevAgr = w > 0 ? GramitTokenByte(p, 3) : 0;
        BYTE agr = GramitTokenByte(w, 3);
        switch (GramitTokenByte(w, 1)) {
        case 3:
            // After a word of kind 1, 2 or 4, that word's 0xCC bits are copied. Otherwise the last
            // letter decides: 'a' gives 0x48, 'o' 0x88, 'e' or 'i' only 0x04. Bits are ORed into
            // byte 3, never cleared.
            if (prevKind == 1 || prevKind == 4 || prevKind == 2) agr |= prevAgr & 0xCC;
            else if (c == 'a') agr |= 0x48;
            else if (c == 'o') agr |= 0x88;
            else if (c == 'e' || c == 'i') agr |= 0x04;
            GramitSetTokenByte(w, 3, agr);
            GramitSetTokenByte(w, 4, 0);
            break;
        case 4:
            // For 'e', a previous word of kind 1 or 2 decides: 0x44 if it has bit 0x40, else 0x88;
            // with no such word the value is 0x04. For 'i', 0x04 is set plus that word's 0xC0
            // bits.
            GramitSetTokenByte(w, 4, 'a');
            if (c == 'a') agr |= 0x48;
            else if (c == 'o') agr |= 0x88;
            else if (c == 'e') agr |= (prevKind == 1 || prevKind == 2) ? ((prevAgr & 0x40) ? 0x44 : 0x88) : 0x04;
            else if (c == 'i') agr |= static_cast<BYTE>(((prevKind == 1 || prevKind == 2) ? (prevAgr & 0xC0) : 0) | 0x04);
            GramitSetTokenByte(w, 3, agr);
            break;
        case 7:
            GramitSetTokenByte(w, 3, 'a');
            break;
        case 5: {
            // Bytes 3 to 9 are cleared, and byte 2 keeps only its 0x80 mark before the fixed codes
            // are written.
            for (int i = 3; i <= 9; ++i) GramitSetTokenByte(w, i, 0);
            GramitSetTokenByte(w, 2, GramitTokenByte(w, 2) & 0x80);
            GramitSetTokenByte(w, 4, 'a');
            GramitSetTokenByte(w, 5, 'n');
            GramitSetTokenByte(w, 10, 'N');
            // A word whose last character has char class 0 gets an 'a' appended. The n < 60 test
            // keeps this inside the zeroed 64-byte buffer.
            if (n && n < 60 && g_aCharClass[static_cast<BYTE>(text[n - 1])] == 0) text[n] = 'a';
            char inf[80] = {};
            const WORD pos = GramitMatchVerbEnding(text, inf);
            if (pos == kNoEnding) break;
            BYTE mood = 0, tense = 0;
            // 0-23 are 'I' in four groups of six (tenses 0, 4, 2, 6), and 24-35 are 'C' in two
            // groups (0, 4). Then 36-41 are 'N', 42-43 'M', 44 'F', 45-47 'P' (45 with tense 1),
            // and the rest 'G'. For example, position 13 gives 'I', tense 2 and person '2' (13 % 6
            // = 1).
            if (pos <= 23) {
                mood = 'I';
                tense = pos <= 5 ? 0 : pos <= 11 ? 4 : pos <= 17 ? 2 : 6;
            } else if (pos <= 35) {
                mood = 'C';
                tense = pos <= 29 ? 0 : 4;
            } else if (pos <= 41) {
                mood = 'N';
            } else if (pos <= 43) {
                mood = 'M';
            } else if (pos == 44) {
                mood = 'F';
            } else if (pos <= 47) {
                mood = 'P';
                tense = pos == 45 ? 1 : 0;
            } else {
                mood = 'G';
            }
            GramitSetTokenByte(w, 8, mood);
            GramitSetTokenByte(w, 9, tense);
            if (mood == 'I' || mood == 'C' || mood == 'N') GramitSetTokenByte(w, 3, static_cast<BYTE>('1' + pos % 6));
            // The record holds the word's length and 4 bytes more after byte 11.
            const size_t room = len + 4;
            // An infinitive longer than room is cut, so its closing zero lands no further than
            // byte 11 + room.
            size_t k = 0;
            for (; inf[k] && k < room; ++k) GramitSetTokenByte(w, 11 + static_cast<int>(k), static_cast<BYTE>(inf[k]));
            GramitSetTokenByte(w, 11 + static_cast<int>(k), 0);
            break;
        }
        default:
            break;
        }
    }
}

// Returns 0 when there is no list or the word is null or empty. The scan is bounded by
// g_nSpellListLen, so the list need not be NUL-ended.
short GramitCheckWrongForm(const char* word)
{
    if (!g_pSpellList || !word || !*word) return 0;
    const char* list = reinterpret_cast<const char*>(g_pSpellList);
    const size_t end = g_nSpellListLen;
    const size_t n = std::strlen(word);
    // Entries "|wrong|right;right|" one after the other: only a wrong form
    // at an entry's start is matched.
    for (size_t at = 0; at < end && list[at] == '|';) {
        const char* wrong = list + at + 1;
        const char* bar = static_cast<const char*>(std::memchr(wrong, '|', end - at - 1));
        if (!bar) break;
        const size_t wrongLen = static_cast<size_t>(bar - wrong);
        const size_t rightAt = static_cast<size_t>(bar - list) + 1;
        // The next entry starts right after close. For example, "|abc|x;y||def|z|" holds "abc" and
        // "def", and "abc" yields "[x|y]".
        const char* close = rightAt < end ? static_cast<const char*>(std::memchr(list + rightAt, '|', end - rightAt)) : nullptr;
        if (!close) break;
        if (wrongLen == n && std::memcmp(wrong, word, n) == 0) {
            size_t k = 0;
            g_szCorrection[k++] = '[';
            // The k + 2 bound leaves room for ']' and the NUL; a longer correction is cut.
            for (const char* c = list + rightAt; c < close && k + 2 < kGramitCorrectionSize; ++c) g_szCorrection[k++] = *c == ';' ? '|' : *c;
            g_szCorrection[k++] = ']';
            g_szCorrection[k] = 0;
            return 1;
        }
        at = static_cast<size_t>(close - list) + 1;
    }
    return 0;
}

// The loop re-reads switch 52 before each word, so reporting stops as soon as the switch is no
// longer 1. Each finding covers the record's start plus the word's length.
BYTE GramitReportUnknownWords()
{
    for (short w = 0; w <= g_nLastToken && g_aRuleSwitches[52] == 1; ++w) {
        if (!(GramitTokenByte(w, 2) & 0x80)) continue;
        char text[260];
        const size_t len = GramitTokenWord(w, text);
        const GramitWordRecord record = GramitWordRecordAt(g_aTokenWord[w]);
        if (!record || len == 0) continue;
        const DWORD from = record.Start(), to = from + len;
        int capitals = 0;
        for (size_t i = 0; i < len; ++i)
            if (text[i] >= 'A' && text[i] <= 'Z') ++capitals;
        // "Roma" gives 1, while "ROMA" and "rOma" give 0.
        g_bCapitalised = capitals == 1 && text[0] >= 'A' && text[0] <= 'Z' ? 1 : 0;
        // This one-byte word gets a fixed rule-52 finding without the lookups below.
        if (len == 1 && static_cast<BYTE>(text[0]) == 0xE9) {
            GramitReportFinding(52, 2644, 121, "[\xE8]", from, to);
            continue;
        }
        for (size_t i = 0; i < len; ++i) text[i] = static_cast<char>(Lower(static_cast<BYTE>(text[i])));
        int r = GramitCheckWrongForm(text);
        // The wrong-form check runs first and sets g_szCorrection, but a word with a lexicon
        // reference, or one found in the user lists, is not reported at all.
        if (GramitTokenLexRef(w) != kGramitNoLexRef) r = 2;
        if (r != 2 && g_bUserWordLists && GramitFindUserWord(text)) r = 2;
        if (r == 2) continue;
        // g_bSpellLookup is 1 only while a finding is being filed.
        g_bSpellLookup = 1;
        if (r == 0) {
            // r == 0 is an unknown word with no correction; r == 1 is filed under rule 34 with the
            // "[...]" corrections.
            GramitReportFinding(52, 2644, 121, "[]", from, to);
        } else {
            char correction[kGramitCorrectionSize];
            std::memcpy(correction, g_szCorrection, sizeof correction);
            GramitReportFinding(34, 2644, 122, correction, from, to);
        }
        g_bSpellLookup = 0;
    }
    return 0;
}
